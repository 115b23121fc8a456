#include <gtest/gtest.h>

#include <filesystem>

#include "common/cp932.h"
#include "files_fixture.h"
#include "platform/files/fbx.h"
#include "platform/platform_state.h"

namespace {

using Gsxpack = GameFolder;

std::string tool() { return testkit::builtProgram("gsxpack").string(); }

// Packs nested, scrambled and FBX entries with the tool; the game reads them back.
TEST_F(Gsxpack, PacksWhatTheGameReads) {
    const auto src = dir / "src";
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "row " + std::to_string(i % 17) + ";";
    testkit::writeFile(src / "inner/deep.txt", "deep");
    testkit::writeFile(src / "inner/key.txt", "secret");
    testkit::writeFile(src / "top/plain.txt", "plain");
    testkit::writeFile(src / "big.txt", big);
    auto r = testkit::run(tool() + " fbx " + (src / "big.txt").string() + " " + (src / "top/BIG.FBX").string());
    ASSERT_EQ(r.status, 0) << r.output;
    r = testkit::run(tool() + " create " + (src / "top/inner.fpk").string() +
                     " --prefix 'Graph\\' --scramble key.txt " + (src / "inner").string());
    ASSERT_EQ(r.status, 0) << r.output;
    r = testkit::run(tool() + " create " + (dir / "ZN4P_Sys.fpk").string() + " --scramble BIG.FBX " +
                     (src / "top").string());
    ASSERT_EQ(r.status, 0) << r.output;

    ASSERT_EQ(SYSmountArchives(), 2);
    EXPECT_EQ(load("plain.txt"), "plain");
    EXPECT_EQ(load("big.fbx"), big);
    EXPECT_EQ(load("graph\\deep.txt"), "deep");
    EXPECT_EQ(load("Graph\\key.txt"), "secret");
    FileOpenInfo info;
    ASSERT_EQ(FPKexists("Graph\\key.txt", 1, 0, &info), 1);
    EXPECT_EQ(info.scrambled, 1);

    r = testkit::run(tool() + " list " + (dir / "ZN4P_Sys.fpk").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("slot 1: 2 entries, prefix 'Graph\\'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("S"), std::string::npos);
    EXPECT_NE(r.output.find("Graph\\key.txt"), std::string::npos) << r.output;

    r = testkit::run(tool() + " unfbx " + (src / "top/BIG.FBX").string() + " " + (src / "back.txt").string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(testkit::readFile(src / "back.txt"), big);
}

// Nested archives are stored as they are whatever the scrambling flags, since a mount reads
// their headers unscrambled; an entry named .fpk that is no archive is refused, nothing written.
TEST_F(Gsxpack, NestedArchivesAreStoredSoTheGameCanMountThem) {
    const auto src = dir / "src";
    testkit::writeFile(src / "inner/deep.txt", "deep");
    testkit::writeFile(src / "top/a.txt", "top");
    auto r = testkit::run(tool() + " create " + (src / "top/SUB.FPK").string() + " --prefix 'Sub\\' " +
                          (src / "inner").string());
    ASSERT_EQ(r.status, 0) << r.output;
    for (const std::string flags : {"--scramble-all", "--scramble SUB.FPK", "--scramble-all --scramble SUB.FPK"}) {
        FPKinitFiles();
        r = testkit::run(tool() + " create " + (dir / "ZN4P_Sys.fpk").string() + " " + flags + " " +
                         (src / "top").string());
        ASSERT_EQ(r.status, 0) << flags << r.output;
        EXPECT_EQ(SYSmountArchives(), 2) << flags;
        EXPECT_EQ(load("Sub\\deep.txt"), "deep") << flags;
        if (flags != "--scramble SUB.FPK") {
            FileOpenInfo info;
            ASSERT_EQ(FPKexists("a.txt", 1, 0, &info), 1) << flags;
            EXPECT_EQ(info.scrambled, 1) << flags << ": the other entries are scrambled as asked";
            EXPECT_EQ(load("a.txt"), "top") << flags;
        }
        r = testkit::run(tool() + " list " + (dir / "ZN4P_Sys.fpk").string());
        EXPECT_EQ(r.status, 0) << flags << r.output;
        EXPECT_NE(r.output.find("Sub\\deep.txt"), std::string::npos) << flags << r.output;
    }

    testkit::writeFile(src / "top/notes.fpk", "notes, not an archive");
    std::filesystem::remove(dir / "ZN4P_Sys.fpk");
    r = testkit::run(tool() + " create " + (dir / "ZN4P_Sys.fpk").string() + " " + (src / "top").string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("notes.fpk"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "ZN4P_Sys.fpk"));
}

// A file name is stored as the game names it: UTF-8 converted to CP932, CP932 bytes kept as
// they are (a trail byte '\' included); a name that is neither, or that CP932 cannot hold, is
// refused by name and nothing is written.
TEST_F(Gsxpack, FileNamesKeepTheirCharacters) {
    const auto src = dir / "src";
    testkit::writeFile(src / "ok/\x83\x5C.bin", "raw cp932");
    testkit::writeFile(src / "ok/\xE3\x83\x86.bin", "utf-8");  // テ
    auto r = testkit::run(tool() + " create " + (dir / "ZN4P_Sys.fpk").string() + " " + (src / "ok").string());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(SYSmountArchives(), 1);
    EXPECT_EQ(load("\x83\x5C.bin"), "raw cp932");
    EXPECT_EQ(load("\x83\x65.bin"), "utf-8");
    EXPECT_EQ(gPlatform.archiveSlots[0].entryCount, 2u);

    struct Case {
        std::string file, shown;
    } cases[] = {
        {"\xFF.bin", "\\xFF.bin"},
        {"ab\x83", "ab\\x83"},
        {"\xF0\x9F\x98\x80.bin", "\xF0\x9F\x98\x80.bin"},  // an emoji: no CP932 character
    };
    for (const auto& c : cases) {
        const auto bad = src / ("bad" + std::to_string(&c - cases));
        testkit::writeFile(bad / c.file, "x");
        testkit::writeFile(bad / "fine.txt", "fine");
        r = testkit::run(tool() + " create " + (dir / "o.fpk").string() + " " + bad.string());
        EXPECT_EQ(r.status, 1) << c.shown << r.output;
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << c.shown << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "o.fpk")) << c.shown;
    }
}

// Names that reached this disk through a Mac (decomposed), a JIS-table converter or without
// conversion are stored as the game asks for them; a refused name says which character CP932
// lacks; the compile stamps the runtime writes beside its scripts are no entries.
TEST_F(Gsxpack, NamesAreStoredAsTheGameAsksForThem) {
    const auto src = dir / "src";
    testkit::writeFile(src / "ホ\xE3\x82\x99イス.bin", "decomposed");  // ボイス as a Mac stores it
    testkit::writeFile(src / "波〜.bin", "jis");
    testkit::writeFile(src / "\xC3\xBD.bin", "raw half-width");  // ﾃｽ, which is also UTF-8 for ý
    testkit::writeFile(src / "_system.gkx", "compiled");
    testkit::writeFile(src / "_system.gkx.stamp", "stamp");
    auto r =
        testkit::run(tool() + " create " + (dir / "ZN4P_Sys.fpk").string() + " --prefix 'ScrBin\\' " + src.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("stored as its CP932 reading 'ﾃｽ.bin'"), std::string::npos) << r.output;
    ASSERT_EQ(SYSmountArchives(), 1);
    EXPECT_EQ(load(gsx::utf8ToCp932("ScrBin\\ボイス.bin")), "decomposed");
    EXPECT_EQ(load(gsx::utf8ToCp932("ScrBin\\波～.bin")), "jis");
    EXPECT_EQ(load(gsx::utf8ToCp932("ScrBin\\ﾃｽ.bin")), "raw half-width");
    EXPECT_EQ(load("ScrBin\\_system.gkx"), "compiled");
    EXPECT_EQ(gPlatform.archiveSlots[0].entryCount, 4u) << "the stamp stays out";

    const auto bad = dir / "bad";
    testkit::writeFile(bad / "ボイス\xF0\x9F\x98\x80.bin", "x");
    r = testkit::run(tool() + " create " + (dir / "o.fpk").string() + " " + bad.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("CP932 cannot hold, U+1F600 '\xF0\x9F\x98\x80'"), std::string::npos) << r.output;
}

// A prefix is a folder name ending in '\': any other still packs, with a warning naming it.
TEST_F(Gsxpack, APrefixThatIsNoFolderNameIsWarnedAbout) {
    testkit::writeFile(dir / "a.txt", "a");
    struct Case {
        std::string prefix;
        bool warned;
    } cases[] = {
        {"", false},      {"Graph\\", false}, {"Graph\\Sub\\", false}, {"\x83\x5C\\", false},
        {"Graph/", true}, {"Graph", true},    {"\\Graph\\", true},     {"Graph\\\\", true},
        {"..\\", true},   {"C:\\", true},     {"Graph\\Sub", true},    {"\x83\x5C", true},
    };
    for (const auto& c : cases) {
        const auto r = testkit::run(tool() + " create " + (dir / "o.fpk").string() + " --prefix '" + c.prefix + "' " +
                                    (dir / "a.txt").string());
        EXPECT_EQ(r.status, 0) << c.prefix << r.output;
        EXPECT_TRUE(std::filesystem::exists(dir / "o.fpk")) << c.prefix;
        EXPECT_EQ(r.output.find("warning") != std::string::npos, c.warned) << c.prefix << r.output;
        if (c.warned) {
            EXPECT_NE(r.output.find("'" + gsx::cp932ToUtf8(c.prefix) + "'"), std::string::npos) << c.prefix << r.output;
        }
        std::filesystem::remove(dir / "o.fpk");
    }
}

TEST_F(Gsxpack, UsageAndErrors) {
    auto r = testkit::run(tool() + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("gsxpack create OUT.fpk"), std::string::npos);
    EXPECT_EQ(testkit::run(tool()).status, 2);
    EXPECT_EQ(testkit::run(tool() + " frobnicate").status, 2);
    testkit::writeFile(dir / "a_very_long_name.txt", "x");
    r = testkit::run(tool() + " create " + (dir / "o.fpk").string() + " " + (dir / "a_very_long_name.txt").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("12 bytes"), std::string::npos) << r.output;
    testkit::writeFile(dir / "ok.txt", "x");
    r = testkit::run(tool() + " create " + (dir / "o.fpk").string() + " --scramble nope.txt " +
                     (dir / "ok.txt").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("nope.txt"), std::string::npos) << r.output;
    testkit::writeFile(dir / "bad.fpk", "FPK");
    r = testkit::run(tool() + " list " + (dir / "bad.fpk").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("error 241"), std::string::npos) << r.output;
    // A nested archive that cannot be mounted: what can is listed, and the listing fails.
    writeArchive("part.fpk", {{"a.txt", bytes("a")}, {"in.fpk", bytes("not an archive at all"), false}});
    r = testkit::run(tool() + " list " + (dir / "part.fpk").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("a.txt"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("error 243"), std::string::npos) << r.output;
}

}  // namespace
