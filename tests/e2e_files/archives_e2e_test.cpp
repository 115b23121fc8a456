// Games whose packs are damaged or were made by another packer: the runtime binary reads what
// they still hold, and finds the page-table cache at the top of the game folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/le.h"
#include "platform/files/archive_write.h"
#include "platform/files/fbx.h"
#include "save/page_table.h"
#include "testkit/game_run.h"
#include "testkit/idle_loop.h"

namespace {

using testkit::kIdle;

// The little-endian words first, first + 1, ... as a data file.
std::string words(int32_t first, int count) {
    std::string s(size_t(count) * 4, '\0');
    for (int i = 0; i < count; ++i) gsx::writeLE32(reinterpret_cast<uint8_t*>(&s[size_t(i) * 4]), uint32_t(first + i));
    return s;
}

PackItem item(std::string name, const std::string& data) {
    return {std::move(name), std::vector<uint8_t>(data.begin(), data.end()), false};
}

std::string pack(std::vector<PackItem> items) {
    std::string error;
    const std::vector<uint8_t> image = FPKbuildArchive(std::move(items), "", &error);
    EXPECT_FALSE(image.empty()) << error;
    return std::string(image.begin(), image.end());
}

void expectWords(const testkit::GameRun& r, size_t at, int32_t first, int count) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(r.vars[at + size_t(i)], first + i) << "variable " << at + size_t(i);
}

// The system pack's directory sorted by byte value, as another packer sorts it ('A' before
// '_'): every name in it is read.
TEST(E2eArchives, APackSortedByAnotherPackerIsRead) {
    testkit::Game g;
    std::string sys = pack({item("BGA.DAT", words(10, 2)), item("BG_.DAT", words(20, 2)), item("C.DAT", words(30, 2))});
    const size_t dir0 = gsx::readLE32(reinterpret_cast<const uint8_t*>(&sys[8]));
    ASSERT_EQ(sys.substr(dir0 + 12, 7), "BG_.DAT");
    std::swap_ranges(sys.begin() + ptrdiff_t(dir0), sys.begin() + ptrdiff_t(dir0 + 24),
                     sys.begin() + ptrdiff_t(dir0 + 24));
    g.file("ZN4P_Sys.fpk", sys);
    g.source(":start\nRegLoad 100, 0, \"BGA\"\nRegLoad 110, 0, \"BG_\"\nRegLoad 120, 0, \"C\"\n@130 = 1\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[130], 1);
    expectWords(r, 100, 10, 2);
    expectWords(r, 110, 20, 2);
    expectWords(r, 120, 30, 2);
}

// The system pack cut 32 bytes short, as an interrupted copy leaves it: the whole entry is
// read whole, the cut one gives the bytes present.
TEST(E2eArchives, APackCutShortGivesWhatItStillHas) {
    testkit::Game g;
    const std::string sys = pack({item("A.DAT", words(1, 4)), item("B.DAT", words(11, 16))});
    g.file("ZN4P_Sys.fpk", sys.substr(0, sys.size() - 32));
    g.source(":start\nRegFill 200, 16, -1\nRegLoad 100, 0, \"A\"\nRegLoad 200, 0, \"B\"\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    expectWords(r, 100, 1, 4);
    expectWords(r, 200, 11, 8);
    for (size_t v = 208; v < 216; ++v) EXPECT_EQ(r.vars[v], -1) << "variable " << v;
}

// A nested archive that is not one: the system pack's own entries are read, and so is the
// pack mounted after it.
TEST(E2eArchives, ANestedArchiveThatIsNotOneKeepsItsPack) {
    testkit::Game g;
    g.file("ZN4P_Sys.fpk", pack({item("A.DAT", words(5, 2)), item("BAD.FPK", "notes, not an archive")}));
    g.file("ZN4P_Grp.fpk", pack({item("G.DAT", words(50, 2))}));
    g.source(":start\nRegLoad 100, 0, \"A\"\nRegLoad 110, 0, \"G\"\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3});
    ASSERT_EQ(r.status, 0) << r.output;
    expectWords(r, 100, 5, 2);
    expectWords(r, 110, 50, 2);
}

// Entry names with ':' that the packer stores are found by the script's existence test and
// its data load.
TEST(E2eArchives, EntryNamesWithAColonAreFound) {
    testkit::Game g;
    g.file("ZN4P_Sys.fpk", pack({item("a:b.DAT", words(10, 2)), item("C:abc", words(20, 2))}));
    g.source(
        ":start\nFileExist 300 1 \"Dat\" \"a:b.DAT\"\nFileExist 301 0 \"Dat\" \"C:abc\"\n"
        "RegLoad 100, 0, \"a:b.DAT\"\nRegLoad 110, 0, \"C:abc\"\n" +
        kIdle);
    const testkit::GameRun r = g.play({.frames = 3, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[300], 0x100);
    EXPECT_EQ(r.vars[301], 1);
    expectWords(r, 100, 10, 2);
    expectWords(r, 110, 20, 2);
    EXPECT_EQ(r.output.find("Data Load Error"), std::string::npos) << r.output;
}

// A data file packed as an FBX image of nothing does not load: the script's load reports it.
TEST(E2eArchives, AnFbxDataFileOfNothingIsALoadError) {
    testkit::Game g;
    const std::vector<uint8_t> empty = FBXencode({}, "DAT");
    g.file("E.FBX", std::string(empty.begin(), empty.end()));
    const std::vector<uint8_t> two = FBXencode(std::vector<uint8_t>(8, 7), "DAT");
    g.file("T.FBX", std::string(two.begin(), two.end()));
    g.source(":start\nRegLoad 100, 0, \"E\"\nRegLoad 110, 0, \"T\"\n" + kIdle);
    const testkit::GameRun r = g.play({.frames = 3, .prefix = "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Data Load Error:[E]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Data Load Error:[T]"), std::string::npos) << r.output;
    EXPECT_EQ(r.vars[110], 0x07070707);
}

// The page-table cache is the compiled file PageInfo: one at the top of the game folder comes
// before one in ScrBin. Its flags reach the script through the page history.
TEST(E2eArchives, ThePageTableCacheAtTheTopOfTheGameFolderIsUsed) {
    const auto cache = [](int32_t flags) {
        std::string s(kPageInfoSize, '\0');
        auto* b = reinterpret_cast<uint8_t*>(s.data());
        gsx::writeLE32(b + 8 + 4 * 5, 1);
        gsx::writeLE32(b + 160008 + 4 * 5, uint32_t(flags));
        return s;
    };
    const std::string script =
        ":start\nIFileSet 0, \"_system.gks\"\nIPageInit\nIPageStart 5\nIPageEnd 0, 0\n"
        "IHistGet 0, 301, 302\n@303 = 1\n" +
        kIdle;
    struct Case {
        const char* what;
        const char* top;  // the cache at the top, or none
        int32_t flags;
    } cases[] = {
        {"no extension", "PageInfo", 0x01000000},
        {"compiled file extension", "pageinfo.ipt", 0x01000000},
        {"none at the top", nullptr, 0x02000000},
    };
    for (const auto& c : cases) {
        testkit::Game g;
        g.source(script);
        if (c.top) g.file(c.top, cache(0x01000000));
        g.file("ScrBin/PageInfo.IPT", cache(0x02000000));
        const testkit::GameRun r = g.play({.frames = 3});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.vars[303], 1) << c.what;
        EXPECT_EQ(r.vars[301], 5) << c.what;
        EXPECT_EQ(r.vars[302], c.flags) << c.what;
    }
}

}  // namespace
