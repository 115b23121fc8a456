#include <gtest/gtest.h>

#include "common/le.h"
#include "files_fixture.h"
#include "platform/files/archive.h"

namespace {

using Archives = GameFolder;

std::vector<uint8_t> build(std::vector<PackItem> items, std::string_view prefix = "") {
    return FPKbuildArchive(std::move(items), prefix);
}

PackItem item(std::string name, std::string data, bool scramble = false) {
    return {std::move(name), std::vector<uint8_t>(data.begin(), data.end()), scramble};
}

bool anySlotFilled() {
    for (const auto& s : gArchiveSlots)
        if (s.entryCount != 0 || !s.path.empty()) return true;
    return false;
}

TEST_F(Archives, LookupIsCaseInsensitiveWithPrefixAndFolder) {
    testkit::writeFile(dir / "sub/pack.fpk", "");
    writeArchive("sub/pack.fpk",
                 {item("ABC.PNG", "png"), item("zeta.txt", "z"), item("twelve_chars", "12"), item("m.dat", "m")},
                 "Graph\\");
    ASSERT_EQ(FPKmount("sub\\pack.fpk", 0, 0), 1);
    EXPECT_EQ(gArchiveSlots[0].prefix, "sub\\Graph\\");
    struct Case {
        const char* name;
        int found;
    } cases[] = {
        {"sub\\graph\\abc.png", 1},
        {"SUB\\GRAPH\\ZETA.TXT", 1},
        {"sub\\Graph\\twelve_chars", 1},
        {"sub\\Graph\\M.DAT", 1},
        {"sub\\Graph\\a", 0},
        {"sub\\Graph\\zzz", 0},  // before every entry, after every entry
        {"Graph\\abc.png", 0},
        {"sub\\Graph\\abc.pn", 0},
        {"sub\\Graph\\twelve_charsX", 0},
    };
    for (const auto& c : cases) {
        uint32_t index = 99;
        EXPECT_EQ(FPKlookup(c.name, &index, 0), c.found) << c.name;
        if (c.found) {
            const auto& e = gArchiveSlots[0].entries[index];
            EXPECT_EQ(FPKcompareNames(gArchiveSlots[0].prefix + std::string(FPKentryName(e)), c.name), 0);
        }
    }
    EXPECT_EQ(load("sub\\Graph\\abc.png"), "png");
    EXPECT_EQ(FPKlookup("abc.png", nullptr, 1), 0) << "an empty slot finds nothing";
    EXPECT_EQ(FPKlookup("abc.png", nullptr, 64), 0);
}

TEST_F(Archives, OneEntryDirectory) {
    writeArchive("one.fpk", {item("only.bin", "1")});
    ASSERT_EQ(FPKmount("one.fpk", 0, 0), 1);
    EXPECT_EQ(FPKlookup("only.bin", nullptr, 0), 1);
    EXPECT_EQ(FPKlookup("a.bin", nullptr, 0), 0);
    EXPECT_EQ(FPKlookup("z.bin", nullptr, 0), 0);
}

TEST_F(Archives, NestedArchivesFillSlotsBreadthFirst) {
    const auto c = build({item("c.txt", "in C", true)}, "C\\");
    const auto a = build({{"C.FPK", c, false}, item("a.txt", "in A")}, "A\\");
    const auto b = build({item("b.txt", "in B")}, "B\\");
    writeArchive("outer.fpk", {{"A.FPK", a, false}, {"b.fpk", b, false}, item("o.txt", "outer")});
    ASSERT_EQ(FPKmount("outer.fpk", 0, 0), 4);
    EXPECT_EQ(gArchiveSlots[1].prefix, "A\\");
    EXPECT_EQ(gArchiveSlots[2].prefix, "B\\");
    EXPECT_EQ(gArchiveSlots[3].prefix, "A\\C\\");
    EXPECT_EQ(gArchiveSlots[3].hostPath, gArchiveSlots[0].hostPath) << "nested bytes are read from the outer file";
    EXPECT_EQ(load("o.txt"), "outer");
    EXPECT_EQ(load("A\\a.txt"), "in A");
    EXPECT_EQ(load("B\\b.txt"), "in B");
    EXPECT_EQ(load("A\\C\\c.txt"), "in C") << "C's offsets count from the outer file, and the entry is unscrambled";
}

TEST_F(Archives, StartUpMountsAddOnsBeforeBasePacks) {
    writeArchive("ZN4P_Sys.fpk", {item("both.txt", "base"), item("sys.txt", "sys")});
    writeArchive("zn4p_ad1.fpk", {item("both.txt", "add-on 1"), item("ad1.txt", "1")});
    writeArchive("ZN4P_AD3.FPK", {item("both.txt", "add-on 3")});
    writeArchive("ZN4P_Bgm.fpk", {{"in.fpk", build({item("bgm.ogg", "ogg")}), false}});
    testkit::writeFile(dir / "both.txt", "loose");
    EXPECT_EQ(SYSmountArchives(), 5) << "missing packs take no slot";
    EXPECT_EQ(gMountedSlots, 5);
    EXPECT_EQ(gArchiveSlots[0].path, "ZN4P_AD3.fpk");
    EXPECT_EQ(gArchiveSlots[1].path, "ZN4P_AD1.fpk");
    EXPECT_EQ(gArchiveSlots[2].path, "ZN4P_Sys.fpk");
    EXPECT_EQ(gArchiveSlots[3].path, "ZN4P_Bgm.fpk");
    EXPECT_EQ(load("both.txt"), "add-on 3") << "the higher add-on shadows the lower one and the base";
    EXPECT_EQ(load("ad1.txt"), "1");
    EXPECT_EQ(load("sys.txt"), "sys");
    EXPECT_EQ(load("bgm.ogg"), "ogg");
    SYSunmountArchives();
    EXPECT_FALSE(anySlotFilled());
    EXPECT_EQ(load("both.txt"), "loose");
}

TEST_F(Archives, NoPacksAtAll) {
    EXPECT_EQ(SYSmountArchives(), 0);
    EXPECT_FALSE(anySlotFilled());
}

// Each malformed archive is refused with its code, and leaves nothing searchable.
TEST_F(Archives, MalformedArchivesAreRefused) {
    const auto good = build({item("a.txt", "aaaa"), item("b.txt", "bbbb")});
    const auto patched = [&](size_t at, uint32_t v) {
        auto x = good;
        gsx::writeLE32(&x[at], v);
        return x;
    };
    const uint32_t dir0 = gsx::readLE32(&good[8]);
    auto unsorted = good;
    std::swap_ranges(unsorted.begin() + dir0 + 12, unsorted.begin() + dir0 + 24, unsorted.begin() + dir0 + 36);
    auto noTerm = good;
    noTerm.resize(20 + 40 + 8);
    gsx::writeLE32(&noTerm[8], 60);
    std::fill(noTerm.begin() + 20, noTerm.begin() + 60, 'p');
    gsx::writeLE32(&noTerm[12], 0);
    // A nested entry at its own archive's start, and one inside the outer directory.
    auto selfNest = build({item("x.fpk", "not yet")});
    gsx::writeLE32(&selfNest[dir0 + 4], 0);
    gsx::writeLE32(&selfNest[dir0 + 8], uint32_t(selfNest.size()));
    auto dirNest = selfNest;
    gsx::writeLE32(&dirNest[dir0 + 4], dir0);
    gsx::writeLE32(&dirNest[dir0 + 8], uint32_t(selfNest.size()) - dir0);
    // A good outer archive whose nested archive is broken: nothing of the outer stays.
    auto badInner = build({item("i.txt", "i")});
    badInner[5] = '2';
    const auto partWay = build({item("a.txt", "a"), {"in.fpk", badInner, false}});

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t code;
    } cases[] = {
        {"wrong magic",
         [&] {
             auto x = good;
             x[0] = 'G';
             return x;
         }(),
         kArchiveBadHeader},
        {"wrong version",
         [&] {
             auto x = good;
             x[7] = '1';
             return x;
         }(),
         kArchiveBadHeader},
        {"header size below the fixed fields", patched(8, 20), kArchiveBadHeader},
        {"header size above 280", patched(8, 300), kArchiveBadHeader},
        {"prefix without its zero", noTerm, kArchiveBadHeader},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), kArchiveReadError},
        {"directory past the end", patched(12, 1000), kArchiveReadError},
        {"directory of 4G entries", patched(12, 0xFFFFFFFF), kArchiveReadError},
        {"entry offset past the end", patched(dir0 + 4, uint32_t(good.size())), kArchiveEntryRange},
        {"entry size past the end", patched(dir0 + 8, 0xFFFFFFF0), kArchiveEntryRange},
        {"unsorted directory", unsorted, kArchiveUnsorted},
        {"entry nests its own archive", selfNest, kArchiveSelfNest},
        {"entry nests into its own directory", dirNest, kArchiveSelfNest},
        {"nested archive broken part-way", partWay, kArchiveBadHeader},
    };
    for (const auto& c : cases) {
        testkit::writeFile(dir / "bad.fpk", std::string(c.image.begin(), c.image.end()));
        FPKresetFileCache();
        EXPECT_EQ(FPKmount("bad.fpk", 0, 0), 0) << c.what;
        EXPECT_EQ(gFileError, c.code) << c.what;
        EXPECT_FALSE(anySlotFilled()) << c.what;
        EXPECT_EQ(load("a.txt"), "") << c.what;
    }
    EXPECT_EQ(FPKmount("missing.fpk", 0, 0), 0);
    EXPECT_EQ(gFileError, kArchiveNotFound);
}

TEST_F(Archives, NestingNeverWritesBeyondSlot63) {
    // 64 levels of nesting need 65 slots.
    std::vector<uint8_t> chain = build({item("deep.txt", "deep")});
    for (int i = 0; i < 64; ++i) chain = build({{"n.fpk", chain, false}});
    testkit::writeFile(dir / "deep.fpk", std::string(chain.begin(), chain.end()));
    EXPECT_EQ(FPKmount("deep.fpk", 0, 0), 0);
    EXPECT_EQ(gFileError, kArchiveNoSlot);
    EXPECT_FALSE(anySlotFilled());

    writeArchive("one.fpk", {{"n.fpk", build({item("x.txt", "x")}), false}});
    EXPECT_EQ(FPKmount("one.fpk", 0, 63), 0) << "a nested archive in slot 63 has nowhere to go";
    EXPECT_EQ(gFileError, kArchiveNoSlot);
    EXPECT_EQ(FPKmount("one.fpk", 0, 64), 0);
    EXPECT_EQ(FPKmount("one.fpk", 0, 62), 2);
}

TEST_F(Archives, PackerRefusesBadNames) {
    std::string error;
    EXPECT_TRUE(FPKbuildArchive({item("thirteen_char", "")}, "", &error).empty());
    EXPECT_TRUE(FPKbuildArchive({item("a.txt", ""), item("A.TXT", "")}, "", &error).empty());
    EXPECT_NE(error.find("repeated"), std::string::npos);
    EXPECT_TRUE(FPKbuildArchive({item("", "")}, "", &error).empty());
    EXPECT_TRUE(FPKbuildArchive({}, std::string(300, 'p'), &error).empty());
}

}  // namespace
