// A folder's listing is scanned again only when the folder may have changed: a folder dated
// ahead of the clock, or a clock set back, never makes every miss a scan; and whatever the
// dates, a file added later is found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "platform/files/loose_files.h"
#include "testkit/testkit.h"

namespace {

// The folder's time set seconds away from now.
void dateFolder(const std::string& dir, int64_t seconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, {now.tv_sec + time_t(seconds), now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0) << dir;
}

TEST(ListingCache, AMissCostsNoScanWhateverTheFolderOrClockSays) {
    struct Case {
        const char* what;
        int64_t folderShift;  // the folder's time against the clock, seconds
        int64_t clockShift;   // the clock the listings are judged by
    } cases[] = {
        {"dated an hour ago", -3600, 0},
        {"dated an hour ahead", 3600, 0},
        {"dated a day ahead", 86400, 0},
        {"under a clock set back a day", 0, -86400},
        {"under a clock set back a second", 0, -1},
    };
    for (const Case& c : cases) {
        testkit::TempDir dir;
        const std::string d = dir.path().string();
        for (int i = 0; i < 200; ++i) testkit::writeFile(dir / ("file" + std::to_string(i) + ".png"), "x");
        dateFolder(d, c.folderShift);
        FPKforgetAllFolders();
        FPKshiftListingClock(c.clockShift);
        const int64_t before = FPKfolderScans();
        for (int i = 0; i < 100; ++i) EXPECT_EQ(FPKfindInFolder(d, "nosuch", LooseKind::File), "") << c.what;
        EXPECT_EQ(FPKfindInFolder(d, "FILE7.PNG", LooseKind::File), "file7.png") << c.what;
        EXPECT_EQ(FPKfolderScans() - before, 1) << c.what << ": one scan for the first look, none for the misses";
        // A file added afterwards changes the folder's time (under a clock set back, to that
        // clock's time, as the file system stamps it), and is found.
        testkit::writeFile(dir / "late.png", "x");
        if (c.clockShift != 0) dateFolder(d, c.clockShift);
        EXPECT_EQ(FPKfindInFolder(d, "Late.png", LooseKind::File), "late.png") << c.what;
        FPKshiftListingClock(0);
    }
    FPKforgetAllFolders();
}

}  // namespace
