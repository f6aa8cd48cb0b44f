#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sky {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    auto& s = state();
    if (s.echo) std::fprintf(stderr, "%s%s\n", prefix(level), line.text.c_str());
    // A sink may add or remove sinks; walk a copy so that the walk stays valid.
    auto sinks = s.sinks;
    for (auto& entry : sinks) entry.sink(line);
}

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

void Log::setEcho(bool on) { state().echo = on; }

CapturingLog::CapturingLog() : id_(Log::addSink([this](const LogLine& line) { lines_.push_back(line); })) {}

CapturingLog::~CapturingLog() { Log::removeSink(id_); }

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
