#pragma once
// Reading hand-written JSON files (scenes, prefabs, the scene list, configuration and content
// descriptions), for the scene loader and for any layer that reads such a file: comments
// are allowed; a syntax error is reported with its line and column, a key written twice in one
// object, a number too large for a double and a nesting deeper than kMaxJsonDepth with its JSON
// pointer (the parser alone would silently keep the last of two keys).
#include <optional>
#include <string>
#include <utility>

// The whole JSON type, not the forward declaration: readJsonTable below holds a parsed file.
#include <nlohmann/json.hpp>

#include "engine/core/schema.h"
#include "engine/scene/scene_errors.h"

namespace sky {

/// Lists and objects nest at most this deep in a file (the content needs about 20); anything deeper
/// is refused while parsing, before any reader walks it.
constexpr size_t kMaxJsonDepth = 128;

/// Parses `text`; on failure records the faults under the name `file` and returns false.
bool parseJsonText(const std::string& text, const std::string& file, Json& out, SceneErrors& errors);
/// A content file (scene, prefab, configuration, description) is at most this long: the largest
/// scene is about 170 KB.
constexpr size_t kMaxContentFileBytes = 16u << 20;

/// Reads the whole regular file at `path` (at most kMaxContentFileBytes); on failure records why
/// under the name `path`.
bool readTextFile(const std::string& path, std::string& out, SceneErrors& errors);
/// Reads and parses the file at `path`; errors name it `path`.
bool readJsonFile(const std::string& path, Json& out, SceneErrors& errors);
/// Reads the table at `path` for a reader with one error text: the file is read and parsed as
/// readJsonFile does, then turned into a T by `fromJson(json, error)`, which names the place and the
/// fault ("keys[2]: ..."). On any fault returns nothing with `error` = "<path>: <where>: <what>"
/// (several faults of the file joined by "; ").
template <class FromJson>
auto readJsonTable(const std::string& path, std::string& error, FromJson fromJson)
    -> decltype(fromJson(std::declval<const Json&>(), error)) {
    SceneErrors errors;
    Json json;
    if (!readJsonFile(path, json, errors)) {
        error.clear();
        for (const auto& line : errors.lines()) error += (error.empty() ? "" : "; ") + line;
        return std::nullopt;
    }
    auto table = fromJson(json, error);
    if (!table) error = path + ": " + error;
    return table;
}

/// `dir` and `file` joined with '/', as error lines name files ("content/scenes/menu.json").
std::string joinPath(const std::string& dir, const std::string& file);

}  // namespace sky
