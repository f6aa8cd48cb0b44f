#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through CapturingLog; keep the run's own output short.
    sky::Log::setEcho(false);
    return RUN_ALL_TESTS();
}
