#pragma once
// The game's configuration files: JSON files under <content>/config/, written by hand.
#include <string>

#include "engine/core/schema.h"

namespace skyrook {

/// Path of the configuration file `name` ("links.json") in the content folder of the running
/// engine's scene list, or in the fallback content folder when no engine with a scene list runs.
std::string configFilePath(const std::string& name);
/// Sets the fallback content folder ("content" until set; tests point it at the game's content).
void setFallbackContentDir(std::string dir);

/// While it lives, configuration files are read from `<contentDir>/config` whatever engine runs:
/// the start-up check reads them with their own readers before any scene opens.
class ConfigFolderForCheck {
public:
    explicit ConfigFolderForCheck(std::string contentDir);
    ~ConfigFolderForCheck();
    ConfigFolderForCheck(const ConfigFolderForCheck&) = delete;
    ConfigFolderForCheck& operator=(const ConfigFolderForCheck&) = delete;

private:
    std::string before_;
};

/// Reads and parses configuration file `name`. On failure writes one error line per fault, naming
/// the file and the line and column or JSON path, and returns false with `out` untouched.
bool readConfigFile(const std::string& name, sky::Json& out);

/// Writes the error line "<file>: <pointer>: <message>" of a configuration value that is wrong.
void reportConfigError(const std::string& name, const std::string& pointer, const std::string& message);

}  // namespace skyrook
