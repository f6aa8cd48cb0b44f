/*
 * Turns a window's place, size and full-screen flag into a small JSON file and back. Loading hands
 * the parsed JSON to field checks that yield a complete state or none, with an error text naming
 * the field at fault. Saving writes a neighbouring temporary file first and then renames it over
 * the real one, so the old settings stay in place until the new ones are complete.
 */
#include "desktop/window_state.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/scene/json_file.h"

namespace sky::desktop {
namespace {

// Far beyond any screen, yet small enough that sums of them stay in range.
constexpr long long kMostPlace = 1 << 20;
constexpr long long kLeastSize = 64, kMostSize = 1 << 15;

}  // namespace

std::filesystem::path WindowState::defaultFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value does not count: with XDG_CONFIG_HOME set to "conf", the path is built from
    // HOME instead.
    if (config != nullptr && *config == '/') return std::filesystem::path(config) / "skyrook" / "window.json";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "skyrook" / "window.json";
    return {};
}

std::optional<WindowState> WindowState::load(const std::filesystem::path& file, std::string& error) {
    return readJsonTable(file.string(), error, &WindowState::fromJson);
}

std::optional<WindowState> WindowState::fromJson(const Json& json, std::string& error) {
    if (!json.is_object()) {
        error = "expected {\"x\", \"y\", \"width\", \"height\": whole numbers, \"fullScreen\": true or false}";
        return std::nullopt;
    }
    WindowState state;
    struct Field {
        const char* name;
        int WindowState::*value;
        long long least, most;
    };
    for (const Field& f : {Field{"x", &WindowState::x, -kMostPlace, kMostPlace},
                           Field{"y", &WindowState::y, -kMostPlace, kMostPlace},
                           Field{"width", &WindowState::width, kLeastSize, kMostSize},
                           Field{"height", &WindowState::height, kLeastSize, kMostSize}}) {
        const auto it = json.find(f.name);
        // The kind is tested before get, which would throw on a text. 1280.0 is refused too, since
        // it is parsed as a floating-point number, and a width of 63 falls below the least of 64.
        if (it == json.end() || !it->is_number_integer() || it->get<long long>() < f.least ||
            it->get<long long>() > f.most) {
            error = std::string(f.name) + ": expected a whole number from " + std::to_string(f.least) + " to " +
                    std::to_string(f.most);
            return std::nullopt;
        }
        state.*(f.value) = static_cast<int>(it->get<long long>());
    }
    const auto full = json.find("fullScreen");
    if (full == json.end() || !full->is_boolean()) {
        error = "fullScreen: expected true or false";
        return std::nullopt;
    }
    state.fullScreen = full->get<bool>();
    return state;
}

bool WindowState::save(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    // A folder that could not be made shows up below, when the temporary file cannot be opened.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const Json json = {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"fullScreen", fullScreen}};
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump(2) << '\n';
        // Closing flushes the last buffered bytes, so a failed write sets the stream's state
        // before the test below.
        out.close();
        if (!out) {
            error = temporary.string() + ": cannot be written";
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is built before the removal, which overwrites ec.
        error = file.string() + ": cannot be written: " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace sky::desktop
