#pragma once
// What the web build's tests, run under node, cannot have: a process of their own to fork (death
// tests), other processes, threads, or disk limits (a full disk is a child process's file size
// limit). Such a test is skipped there, with the reason.
#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
/// Skips the test under node, saying why; nothing elsewhere.
#define SKY_SKIP_UNDER_NODE(why) GTEST_SKIP() << "skipped under node: " << (why)
#else
#define SKY_SKIP_UNDER_NODE(why) static_cast<void>(0)
#endif

#if GTEST_HAS_DEATH_TEST
/// EXPECT_EXIT where a death test can fork its process; a skipped test under node.
#define SKY_EXPECT_EXIT(statement, predicate, regex) EXPECT_EXIT(statement, predicate, regex)
#else
#define SKY_EXPECT_EXIT(statement, predicate, regex) \
    SKY_SKIP_UNDER_NODE("an exiting process of its own (a death test) cannot be forked")
#endif
