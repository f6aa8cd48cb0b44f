#pragma once
// The game's log: plain lines with a level. Every line goes to every sink, as it was written; by
// default the lines are also echoed to stderr. Tests and the scenario runner attach a capturing sink
// to assert on what was said.
//
// The echo is buffered: it reaches stderr at the end of every frame (Log::flush), when an error line
// is written, when the buffer fills and at exit, so nothing is lost on an orderly exit and an error
// shows at once. Repeats of the same line, one after another, are folded on the echo only: the line
// shows once, and when something else is written (or at exit) one more line tells how many times
// it was written in all, as "fastfly ×120". The sinks still get every line.
#include <cstdio>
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
    /// True while the echo is on.
    static bool echoing();
    /// Writes the echo's buffer to stderr now (the engine calls it at the end of every frame).
    static void flush();
    /// Where the echo goes (stderr unless set; null: stderr again), for tests of the echo.
    static void setEchoStream(std::FILE* stream);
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
