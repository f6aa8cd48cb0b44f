/*
 * Passes each log line first to a buffered console echo and then to the registered sinks. All of
 * it hangs on one LogState, made at first use, whose destruction at exit writes out what the echo
 * still holds. The echo compares each line with the one before it and only counts repeats, while
 * sinks get every line. CapturingLog is such a sink, tied to its own lifetime.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace sky {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

// The echo on the console: lines gather in a buffer, and a run of the same line shows once with
// its count when the run ends. Lines may come from a loading thread, hence the lock.
class ConsoleEcho {
public:
    ~ConsoleEcho() { flush(true); }

    // Three equal writes append the line once and raise repeats_ to 2; the next different line
    // then makes endRun add the same text with ×3.
    void write(LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex_);
        if (hasLast_ && level == lastLevel_ && text == lastText_) {
            ++repeats_;
            return;
        }
        // Must come before the last line is replaced, since endRun builds the count line from
        // lastLevel_ and lastText_.
        endRun();
        append(level, text);
        hasLast_ = true;
        lastLevel_ = level;
        lastText_ = text;
        // The size is checked after appending, so the buffer may pass kBufferSize by the last
        // line's length.
        if (level == LogLevel::Error || buffer_.size() >= kBufferSize) out();
    }

    /// `ending`: the run of repeats ends here too (exit, echo turned off, another stream).
    void flush(bool ending) {
        std::lock_guard lock(mutex_);
        // Without `ending` the run stays open, so repeats spread over several frames still fold
        // into one count.
        if (ending) {
            endRun();
            hasLast_ = false;
        }
        out();
    }

    void setStream(std::FILE* stream) {
        // Sends what is pending to the old stream. It has to run before the lock below, because
        // flush takes the same mutex, which is not recursive.
        flush(true);
        std::lock_guard lock(mutex_);
        stream_ = stream;
    }

private:
    static constexpr size_t kBufferSize = 16 * 1024;

    void append(LogLevel level, const std::string& text) {
        buffer_ += prefix(level);
        buffer_ += text;
        buffer_ += '\n';
    }
    // Appends through the buffer only; the callers decide when it is written out.
    void endRun() {
        if (repeats_ == 0) return;
        append(lastLevel_, lastText_ + " \u00d7" + std::to_string(repeats_ + 1));
        repeats_ = 0;
    }
    void out() {
        if (buffer_.empty()) return;
        std::FILE* to = stream_ != nullptr ? stream_ : stderr;
        std::fwrite(buffer_.data(), 1, buffer_.size(), to);
        std::fflush(to);
        buffer_.clear();
    }

    std::mutex mutex_;
    std::string buffer_;
    std::FILE* stream_ = nullptr;
    bool hasLast_ = false;
    LogLevel lastLevel_ = LogLevel::Info;
    std::string lastText_;
    long long repeats_ = 0;  // writes of lastText_ after the one shown
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
    ConsoleEcho console;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    auto& s = state();
    if (s.echo) s.console.write(level, line.text);
    // A sink may add or remove sinks; walk a copy so that the walk stays valid.
    auto sinks = s.sinks;
    // A sink added during the walk first hears the next line, and one removed during it still gets
    // this line.
    for (auto& entry : sinks) entry.sink(line);
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer sink.
int Log::addSink(Sink sink) {
    auto& s = state();
    s.sinks.push_back({s.nextId, std::move(sink)});
    return s.nextId++;
}

void Log::removeSink(int id) {
    auto& sinks = state().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const SinkEntry& e) { return e.id == id; }),
                sinks.end());
}

void Log::setEcho(bool on) {
    auto& s = state();
    // Ends the run as well, so that a line written after the echo is turned on again shows in full
    // instead of counting as a repeat.
    if (s.echo && !on) s.console.flush(true);
    s.echo = on;
}

void Log::flush() { state().console.flush(false); }

bool Log::echoing() { return state().echo; }

void Log::setEchoStream(std::FILE* stream) { state().console.setStream(stream); }

// The sink holds `this`, so the object must stay in place while registered; the destructor
// unregisters it before lines_ goes away.
CapturingLog::CapturingLog() : id_(Log::addSink([this](const LogLine& line) { lines_.push_back(line); })) {}

CapturingLog::~CapturingLog() { Log::removeSink(id_); }

// Counts lines, not occurrences: a line holding the fragment twice counts once, and an empty
// fragment matches every line.
int CapturingLog::count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

int CapturingLog::errors() const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

}  // namespace sky
