#pragma once
// The game's configuration files: JSON files under <content>/config/, written by hand.
#include <string>

#include "engine/core/schema.h"

namespace skyrook {

/// Path of the configuration file `name` ("links.json") in the content folder in use
/// (engine/scene/content_folder.h).
std::string configFilePath(const std::string& name);

/// Reads and parses configuration file `name`. On failure writes one error line per fault, naming
/// the file and the line and column or JSON path, and returns false with `out` untouched.
bool readConfigFile(const std::string& name, sky::Json& out);

/// Writes the error line "<file>: <pointer>: <message>" of a configuration value that is wrong.
void reportConfigError(const std::string& name, const std::string& pointer, const std::string& message);

}  // namespace skyrook
