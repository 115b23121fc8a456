/*
 * Checks how IPageInit fills gSave.pageTable, which holds a script key, an offset and flags for
 * each page number. The table comes either from a PageInfo cache file or from a scan of the
 * registered scripts for IPageStart. The tests tell the two sources apart by planting page 19999
 * only in the cache and page 5 only in a script. Since the table and mounted archives are shared
 * state, the looping tests clear the table before each row, and the last one also clears its files
 * and mounts.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/files/fbx.h"
#include "platform/files/files.h"
#include "save/page_table.h"
#include "save/save_state.h"
#include "save_fixture.h"

using PageTable = SaveVm;

namespace {

// Builds a cache image with one page filled in. Three tables of 32-bit little-endian values start
// at 8, 80008 and 160008, so each of the first two has room for 20000 pages; the key of page 19999
// sits at 80004, the last slot before the offsets.
std::string pageInfo(size_t size, int32_t page, int32_t key, int32_t offset, int32_t flags) {
    std::string s(size, '\0');
    auto* b = reinterpret_cast<uint8_t*>(s.data());
    // A shorter image stays all zero, because the flags of a high page would be written past its
    // end.
    if (size >= kPageInfoSize) {
        gsx::writeLE32(b + 8 + 4 * size_t(page), uint32_t(key));
        gsx::writeLE32(b + 80008 + 4 * size_t(page), uint32_t(offset));
        gsx::writeLE32(b + 160008 + 4 * size_t(page), uint32_t(flags));
    }
    return s;
}

}  // namespace

TEST_F(PageTable, ScanFindsPagesAndTheirFlags) {
    // Page 20000 is one past the last valid number, 19999, and page 8 has no flags argument, so
    // its flags must read 0.
    testkit::writeFile(game / "a.gks", ":x\n@1 = 2\nIPageStart 7, 0x10001\nIPageStart 8\nIPageStart 20000, 3\n");
    testkit::writeFile(game / "b.gks", ":y\nIPageStart 7, 2\n");
    // The keys are index plus one: a.gks is 1 and b.gks is 2. The list also names files that were
    // not written, which must not stop the scan.
    run("IFileSet 0, \"a.gks\"\nIFileSet 1, \"b.gks\"\nIFileSet 2, \"missing.gks\"\nIFileSet 3, \"a.txt\"\nIPageInit\n");
    EXPECT_EQ(gSave.pageTable.scriptKeys[7], 2);  // the later script wins
    // The flags are replaced, not merged: 0x10001 from a.gks leaves no bits behind.
    EXPECT_EQ(gSave.pageTable.flags[7], 2);
    EXPECT_EQ(gSave.pageTable.offsets[7] % 8, 0);
    EXPECT_EQ(gSave.pageTable.scriptKeys[8], 1);
    EXPECT_EQ(gSave.pageTable.flags[8], 0);
    EXPECT_GT(gSave.pageTable.offsets[8], 0);
    // Starts at -1 so that the 0 expected below proves the call wrote the flags.
    int32_t flags = -1;
    EXPECT_EQ(SAVgetPageOffset(int32_t(0x30000008), &flags),
              gSave.pageTable.offsets[8]);  // the page kind is not part of the index
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(SAVgetPageOffset(20000), -1);
    EXPECT_EQ(SAVgetPageOffset(-1), -1);
    // Dropping the top four bits leaves 0x4E1F, which is 19999, the highest page.
    EXPECT_EQ(SAVpageIndex(int32_t(0xF0004E1F)), 19999);
}

TEST_F(PageTable, CacheFileOfTheExactSizeIsUsed) {
    testkit::writeFile(game / "a.gks", ":x\nIPageStart 5, 9\n");
    const struct {
        size_t size;
        // The image one byte too long carries the same entries as the exact one, so only its size
        // can be the reason it is passed over.
        bool fromCache;
    } cases[] = {{kPageInfoSize, true}, {kPageInfoSize - 1, false}, {kPageInfoSize + 1, false}, {0, false}};
    for (const auto& c : cases) {
        testkit::writeFile(game / "PageInfo", pageInfo(c.size, 19999, 44, 16, 0x20000));
        // Without this, entries loaded by the previous row could satisfy the checks of this one.
        gSave.pageTable = {};
        run("IFileSet 0, \"a.gks\"\nIPageInit\nIFileReset -1\n");
        EXPECT_EQ(gSave.pageTable.scriptKeys[19999], c.fromCache ? 44 : 0) << c.size;
        EXPECT_EQ(gSave.pageTable.flags[19999], c.fromCache ? 0x20000 : 0) << c.size;
        // Page 5 gets key 1 only from a scan, so a 0 here shows that a usable cache replaces the
        // scan altogether.
        EXPECT_EQ(gSave.pageTable.scriptKeys[5], c.fromCache ? 0 : 1) << c.size;
        EXPECT_EQ(gSave.pageTable.flags[5], c.fromCache ? 0 : 9) << c.size;
    }
}

// The cache is found as compiled scripts are: in an archive before the game folder, as named
// at the top of the game folder, under the compiled files' extensions and folder, packed as FBX.
TEST_F(PageTable, CacheFileIsResolvedAsACompiledFile) {
    testkit::writeFile(game / "a.gks", ":x\nIPageStart 5, 9\n");
    const std::string cache = pageInfo(kPageInfoSize, 19999, 44, 16, 0x20000);
    // Differs from the first image only in its key, 55 instead of 44, so the key that ends up in
    // the table tells which of two competing files was read.
    const std::string other = pageInfo(kPageInfoSize, 19999, 55, 16, 0x20000);
    const std::vector<uint8_t> bytes(cache.begin(), cache.end());
    // The packed form must be unpacked before its tables can be read; finding key 44 through it
    // shows that this happened.
    const std::vector<uint8_t> fbx = FBXencode(bytes, "DAT");
    const struct {
        const char* what;
        const char* loose;  // a file of the game folder, or none
        std::string looseBytes;
        std::vector<PackItem> archive;  // the items of a mounted archive under ScrBin\, or none
    } cases[] = {
        {"loose at the top, no extension", "PageInfo", cache, {}},
        {"loose at the top, IPT", "pageinfo.ipt", cache, {}},
        {"loose GKX", "ScrBin/PageInfo.GKX", cache, {}},
        {"loose IPT", "ScrBin/pageinfo.ipt", cache, {}},
        {"loose FBX, packed", "ScrBin/PageInfo.FBX", std::string(fbx.begin(), fbx.end()), {}},
        {"in an archive", nullptr, "", {{"PageInfo.GKX", bytes}}},
        {"in an archive, packed and scrambled", nullptr, "", {{"PageInfo.FBX", fbx, true}}},
        {"an archive before a loose file", "ScrBin/PageInfo.GKX", other, {{"PageInfo.GKX", bytes}}},
        {"the top before the folder", "PageInfo", cache, {{"PageInfo.GKX", std::vector<uint8_t>(16, 0)}}},
    };
    // In the last row the archive item has only 16 bytes. If it were chosen over the file at the
    // top, its size would not fit, the scan would run and page 5 would get key 1.
    for (const auto& c : cases) {
        // The old archive is unmounted before its file is removed, and the files other rows may
        // have left go too, so a row finds only what it sets up itself.
        FPKunmountAll();
        std::filesystem::remove_all(game / "ScrBin");
        std::filesystem::remove(game / "PageInfo");
        std::filesystem::remove(game / "pageinfo.ipt");
        std::filesystem::remove(game / "ZN4P_Sys.fpk");
        if (c.loose) testkit::writeFile(game / c.loose, c.looseBytes);
        if (!c.archive.empty()) {
            const std::vector<uint8_t> image = FPKbuildArchive(c.archive, "ScrBin\\");
            ASSERT_FALSE(image.empty()) << c.what;
            testkit::writeFile(game / "ZN4P_Sys.fpk", std::string(image.begin(), image.end()));
            ASSERT_EQ(FPKmount("ZN4P_Sys.fpk", 0, 0), 1) << c.what;
        }
        // The files have just changed on disk, so results remembered from the previous row must
        // not answer this lookup.
        FPKresetFileCache();
        gSave.pageTable = {};
        run("IFileSet 0, \"a.gks\"\nIPageInit\nIFileReset -1\n");
        EXPECT_EQ(gSave.pageTable.scriptKeys[19999], 44) << c.what;
        EXPECT_EQ(gSave.pageTable.flags[19999], 0x20000) << c.what;
        EXPECT_EQ(gSave.pageTable.scriptKeys[5], 0) << c.what;  // no scan
    }
    // The mount from the last row would otherwise outlive the loop.
    FPKunmountAll();
}
