// The desktop loop: how long it runs and the screenshot it leaves.
#include <filesystem>
#include <fstream>

#include "tests/desktop/desktop_fixture.h"

using namespace sky;
using namespace sky::desktop::testing;

namespace {

// Asks the platform to quit at a given frame.
struct QuitAt : Component {
    // Compared with >=, so the default 0 asks to quit on the first frame this component sees, and
    // a frame number already passed still counts.
    long long frame = 0;
    void onFrame() override {
        if (Time::frame() >= frame) Platform::quit();
    }
};

// Returns at most `bytes` bytes. gcount() cuts the result to what was really read, so a missing
// file gives an empty string, not a run of zeros.
std::string fileStart(const std::filesystem::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string s(bytes, '\0');
    in.read(s.data(), static_cast<std::streamsize>(bytes));
    return s.substr(0, static_cast<size_t>(in.gcount()));
}

}  // namespace

TEST_F(DesktopTest, RunWritesTheScreenshotOfItsLastFrame) {
    camera({0, 2, -6}, {0, 0.5f, 0});
    mesh("Box", MeshShape::Box, {0, 0.5f, 0}, {1, 0, 0, 1});
    const auto file = std::filesystem::path(::testing::TempDir()) / "desktop_run_test.png";
    // A picture left by an earlier run would otherwise satisfy the checks below.
    std::filesystem::remove(file);

    // The values are the time per frame, the number of frames and the picture's path.
    EXPECT_EQ(desktop->run({kFrame, 3, file.string()}), 0);
    EXPECT_EQ(engine.frame(), 3);
    const std::string head = fileStart(file, 24);
    // Must stop here on a short file: be32(20) reads up to head[23].
    ASSERT_EQ(head.size(), 24u);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // The image header: width and height, big-endian, after the signature and the chunk's name.
    auto be32 = [&](size_t at) {
        // Through unsigned char, as a plain char may be signed: 720 is stored as 00 00 02 D0, and
        // D0 taken as negative would set the upper bits. Here it gives 512 + 208.
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 1280);
    EXPECT_EQ(be32(20), 720);
}

TEST_F(DesktopTest, ScreenshotThatCannotBeWrittenEndsTheRunWithStatusTwo) {
    EXPECT_EQ(desktop->run({kFrame, 2, "/nonexistent/folder/shot.png"}), 2);
}

TEST_F(DesktopTest, RunEndsWhenTheGameQuitsOrTheWindowCloses) {
    engine.scene().create("Quitter").add<QuitAt>().frame = 5;
    // No frame limit is given, so the run lasts until the component asks to quit.
    EXPECT_EQ(desktop->run({kFrame, std::nullopt, ""}), 0);
    EXPECT_EQ(engine.frame(), 5);

    Platform::reset();
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    const long long before = engine.frame();
    EXPECT_EQ(desktop->run({kFrame, 1000, ""}), 0);
    EXPECT_EQ(engine.frame(), before + 1);
}
