// The log's console echo: buffered until a frame ends, an error comes or the echo ends, with runs
// of the same line folded into one count, while the sinks hear every line as it was written.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "tests/support/under_node.h"

using namespace sky;

namespace {

// Points the echo at a temporary file for the test's life, and reads back what reached it.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        Log::setEchoStream(file_);
        Log::setEcho(true);
    }
    void TearDown() override {
        Log::setEcho(false);  // as the test runner keeps it
        Log::setEchoStream(nullptr);
        std::fclose(file_);
    }
    std::string shown() const {
        std::string out;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) out += static_cast<char>(c);
        return out;
    }

    std::FILE* file_ = nullptr;
};

}  // namespace

TEST_F(Console, LinesWaitForTheEndOfTheFrameAndErrorsGoOutAtOnce) {
    CapturingLog capture;
    Engine engine;
    Log::info("hero spawned");
    Log::warning("no save yet");
    EXPECT_EQ(shown(), "");
    engine.tick(0.01f);
    EXPECT_EQ(shown(), "hero spawned\nwarning: no save yet\n");
    Log::info("level 1");
    Log::error("Boss AudioSource.play: empty reference");
    EXPECT_EQ(shown(), "hero spawned\nwarning: no save yet\nlevel 1\nerror: Boss AudioSource.play: empty reference\n");
    EXPECT_EQ(capture.lines().size(), 4u);
}

TEST_F(Console, RepeatsFoldOnTheConsoleOnlyAndEveryRunEndsWithItsCount) {
    CapturingLog capture;
    Engine engine;
    for (int frame = 0; frame < 120; ++frame) {
        Log::info("fastfly");
        engine.tick(0.01f);  // a run goes on across frames
    }
    EXPECT_EQ(shown(), "fastfly\n");
    Log::warning("fastfly");  // another level is another line
    Log::info("landed");
    Log::info("landed");
    Log::info("fastfly");
    Log::flush();
    EXPECT_EQ(shown(), "fastfly\nfastfly \u00d7120\nwarning: fastfly\nlanded\nlanded \u00d72\nfastfly\n");
    EXPECT_EQ(capture.count("fastfly"), 122);
    EXPECT_EQ(capture.count("landed"), 2);

    Log::info("fastfly");
    Log::setEcho(false);  // the end of the echo ends the run and writes what is left
    EXPECT_EQ(shown(), "fastfly\nfastfly \u00d7120\nwarning: fastfly\nlanded\nlanded \u00d72\nfastfly\nfastfly \u00d72\n");
    Log::info("unseen");
    Log::flush();
    EXPECT_EQ(capture.count("unseen"), 1);
    EXPECT_EQ(shown().find("unseen"), std::string::npos);
}

TEST(ConsoleAtExit, WhatWaitsInTheBufferReachesStderrOnAnOrderlyExit) {
    SKY_EXPECT_EXIT(
        {
            Log::setEchoStream(nullptr);
            Log::setEcho(true);
            Log::info("progress saved");
            Log::info("fastfly");
            Log::info("fastfly");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^progress saved\nfastfly\nfastfly \u00d72\n$");
}
