#include "app/content_location.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ContentLocation, AnInstalledGameReadsTheContentBesideItsBinFolderElseTheBuiltInOne) {
    const skyrook::testing::TempFolder folder("skyrook-prefix");
    const fs::path& prefix = folder.path();
    fs::create_directories(prefix / "bin");
    const fs::path executable = prefix / "bin" / "skyrook";

    // Nothing installed beside it (a build tree): the source tree's content.
    EXPECT_EQ(skyrook::defaultContentDir(executable, "/src/content"), "/src/content");
    // A share/skyrook/content without scenes is not a content folder either.
    fs::create_directories(prefix / "share" / "skyrook" / "content");
    EXPECT_EQ(skyrook::defaultContentDir(executable, "/src/content"), "/src/content");

    fs::create_directories(prefix / "share" / "skyrook" / "content" / "scenes");
    EXPECT_EQ(fs::path(skyrook::defaultContentDir(executable, "/src/content")),
              prefix / "share" / "skyrook" / "content");
    EXPECT_EQ(skyrook::defaultContentDir({}, "/src/content"), "/src/content");
}
