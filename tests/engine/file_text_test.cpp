// Reading whole files: regular files and FIFOs up to a size, everything else refused with a reason.
#include "engine/core/file_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/under_node.h"

namespace fs = std::filesystem;

// Fills a temporary folder with files, a link to a device and a FIFO, then runs readWholeFile over
// a table of paths and limits, comparing the text on success and the reason on refusal.
TEST(FileText, RegularFilesAndWrittenFifosAreReadUpToTheLimitAndEverythingElseIsRefused) {
    SKY_SKIP_UNDER_NODE("no thread can start to write the FIFO while it is read");
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("skyrook-file-text-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ten") << "0123456789";
    std::ofstream(dir / "empty");
    fs::create_symlink("/dev/zero", dir / "zero");
    mkfifo((dir / "written").c_str(), 0600);
    struct Case {
        const char* name;
        std::size_t limit;
        bool read;
        const char* result;  // the text read, or the reason
    };
    // The limit is inclusive: ten bytes pass at 10 and are refused at 9.
    const Case cases[] = {
        {"ten", 10, true, "0123456789"},
        {"ten", 9, false, "is larger than 9 bytes"},
        {"empty", 0, true, ""},
        {"zero", 1 << 20, false, "is not a regular file (a character device)"},
        {"", 100, false, "is a folder"},
        {"missing", 100, false, "cannot be read (No such file or directory)"},
        {"written", 100, true, "through the pipe"},
    };
    // Opening a FIFO for writing blocks until a reader opens it, so this needs its own thread,
    // which waits until the loop reaches "written".
    std::thread writer([&] { std::ofstream(dir / "written") << "through the pipe"; });
    for (const Case& c : cases) {
        // The marker shows whether a refused read left the output alone.
        std::string out = "untouched", why;
        const bool read = sky::readWholeFile((dir / c.name).string(), c.limit, out, why);
        EXPECT_EQ(read, c.read) << c.name << ": " << why;
        EXPECT_EQ(read ? out : why, c.result) << c.name;
        if (!read) EXPECT_EQ(out, "untouched") << c.name;
    }
    writer.join();
    fs::remove_all(dir);
}
