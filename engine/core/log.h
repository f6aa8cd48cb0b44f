#pragma once
// The game's log: plain lines with a level. Every line goes to every sink; by default the lines are
// echoed to stderr. Tests and the scenario runner attach a capturing sink to assert on what was said.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    /// Adds a sink that receives every later line; returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    /// Turns the stderr echo on or off (on by default).
    static void setEcho(bool on);
};

/// Records every line written while it lives. Not thread-safe, like the log itself.
class CapturingLog {
public:
    CapturingLog();
    ~CapturingLog();
    CapturingLog(const CapturingLog&) = delete;
    CapturingLog& operator=(const CapturingLog&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    /// Number of lines whose text contains `fragment`.
    int count(std::string_view fragment) const;
    bool contains(std::string_view fragment) const { return count(fragment) > 0; }
    int errors() const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int id_;
};

}  // namespace sky
