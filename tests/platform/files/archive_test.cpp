/*
 * Builds packed archives, mounts them and checks which names can then be loaded, with which bytes,
 * and which code is left in gFileError. An image is put together in memory, often patched at fixed
 * offsets, and written to the fixture's folder; FPKmount then fills a slot for it and further
 * slots for the archives nested in it, and load reads entries back by name. The slots and the file
 * state are globals, so a loop that rewrites one archive under the same name resets them with
 * FPKinitFiles or FPKresetFileCache before it mounts again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "common/le.h"
#include "files_fixture.h"
#include "platform/files/archive.h"
#include "platform/platform_state.h"

namespace {

using Archives = GameFolder;

// The packer puts the entries in lookup order itself, so the order given here need not be the
// order in the image. Input it refuses comes back as an empty image.
std::vector<uint8_t> build(std::vector<PackItem> items, std::string_view prefix = "") {
    return FPKbuildArchive(std::move(items), prefix);
}

PackItem item(std::string name, std::string data, bool scramble = false) {
    return {std::move(name), std::vector<uint8_t>(data.begin(), data.end()), scramble};
}

bool anySlotFilled() {
    // A slot counts as filled if it has entries or a path, so one that a failed mount left half
    // set is noticed too.
    for (const auto& s : gPlatform.archiveSlots)
        if (s.entryCount != 0 || !s.path.empty()) return true;
    return false;
}

TEST_F(Archives, LookupIsCaseInsensitiveWithPrefixAndFolder) {
    testkit::writeFile(dir / "sub/pack.fpk", "");
    writeArchive("sub/pack.fpk",
                 {item("ABC.PNG", "png"), item("zeta.txt", "z"), item("twelve_chars", "12"), item("m.dat", "m")},
                 "Graph\\");
    ASSERT_EQ(FPKmount("sub\\pack.fpk", 0, 0), 1);
    // The slot's prefix is the folder in the mounted name followed by the prefix stored in the
    // archive: "sub\" and "Graph\". An entry is found only under the whole of it, which is why
    // "Graph\abc.png" fails below.
    EXPECT_EQ(gPlatform.archiveSlots[0].prefix, "sub\\Graph\\");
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
        // No entry has the index 99, so a lookup that reports success without setting the index is
        // caught when the entry is compared with the name.
        uint32_t index = 99;
        EXPECT_EQ(FPKlookup(c.name, &index, 0), c.found) << c.name;
        if (c.found) {
            const auto& e = gPlatform.archiveSlots[0].entries[index];
            EXPECT_EQ(FPKcompareNames(gPlatform.archiveSlots[0].prefix + std::string(FPKentryName(e)), c.name), 0);
        }
    }
    EXPECT_EQ(load("sub\\Graph\\abc.png"), "png");
    EXPECT_EQ(FPKlookup("abc.png", nullptr, 1), 0) << "an empty slot finds nothing";
    // Slots run from 0 to 63, so 64 is the first number past the end and has to find nothing
    // instead of reading beyond the array.
    EXPECT_EQ(FPKlookup("abc.png", nullptr, 64), 0);
}

TEST_F(Archives, OneEntryDirectory) {
    writeArchive("one.fpk", {item("only.bin", "1")});
    ASSERT_EQ(FPKmount("one.fpk", 0, 0), 1);
    EXPECT_EQ(FPKlookup("only.bin", nullptr, 0), 1);
    // With a single entry, a name sorting before it and one sorting after it each have to end the
    // search at once.
    EXPECT_EQ(FPKlookup("a.bin", nullptr, 0), 0);
    EXPECT_EQ(FPKlookup("z.bin", nullptr, 0), 0);
}

TEST_F(Archives, NestedArchivesFillSlotsBreadthFirst) {
    // Slot 0 takes the outer archive, then A and B as its direct children, and only then C from
    // inside A. Going down into A first would have put C in slot 2. The prefixes add up on the
    // way, so C's entries are found under "A\C\".
    const auto c = build({item("c.txt", "in C", true)}, "C\\");
    const auto a = build({{"C.FPK", c, false}, item("a.txt", "in A")}, "A\\");
    const auto b = build({item("b.txt", "in B")}, "B\\");
    writeArchive("outer.fpk", {{"A.FPK", a, false}, {"b.fpk", b, false}, item("o.txt", "outer")});
    ASSERT_EQ(FPKmount("outer.fpk", 0, 0), 4);
    EXPECT_EQ(gPlatform.archiveSlots[1].prefix, "A\\");
    EXPECT_EQ(gPlatform.archiveSlots[2].prefix, "B\\");
    EXPECT_EQ(gPlatform.archiveSlots[3].prefix, "A\\C\\");
    EXPECT_EQ(gPlatform.archiveSlots[3].hostPath, gPlatform.archiveSlots[0].hostPath)
        << "nested bytes are read from the outer file";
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
    // Five slots for four files, because the archive nested in the Bgm pack takes one of its own.
    // It has no prefix, so its entry loads by its bare name.
    EXPECT_EQ(SYSmountArchives(), 5) << "missing packs take no slot";
    EXPECT_EQ(gPlatform.mountedSlots, 5);
    // The path kept is the name start-up asks for, not the spelling on disk: the file written as
    // zn4p_ad1.fpk appears as ZN4P_AD1.fpk.
    EXPECT_EQ(gPlatform.archiveSlots[0].path, "ZN4P_AD3.fpk");
    EXPECT_EQ(gPlatform.archiveSlots[1].path, "ZN4P_AD1.fpk");
    EXPECT_EQ(gPlatform.archiveSlots[2].path, "ZN4P_Sys.fpk");
    EXPECT_EQ(gPlatform.archiveSlots[3].path, "ZN4P_Bgm.fpk");
    EXPECT_EQ(load("both.txt"), "add-on 3") << "the higher add-on shadows the lower one and the base";
    EXPECT_EQ(load("ad1.txt"), "1");
    EXPECT_EQ(load("sys.txt"), "sys");
    EXPECT_EQ(load("bgm.ogg"), "ogg");
    SYSunmountArchives();
    EXPECT_FALSE(anySlotFilled());
    // The loose file was there all along, but a mounted pack comes before it; it is reached only
    // now that the slots are empty.
    EXPECT_EQ(load("both.txt"), "loose");
}

TEST_F(Archives, NoPacksAtAll) {
    EXPECT_EQ(SYSmountArchives(), 0);
    EXPECT_FALSE(anySlotFilled());
}

// Each archive whose header or directory cannot be read is refused with its code, and
// leaves nothing searchable.
TEST_F(Archives, MalformedArchivesAreRefused) {
    const auto good = build({item("a.txt", "aaaa"), item("b.txt", "bbbb")});
    const auto patched = [&](size_t at, uint32_t v) {
        auto x = good;
        gsx::writeLE32(&x[at], v);
        return x;
    };
    auto noTerm = good;
    // Twenty bytes of fixed fields, then 40 bytes of prefix all set to 'p', with the header size
    // at offset 8 saying 60. The entry count at offset 12 is made 0, so nothing in a directory can
    // be the cause of the refusal.
    noTerm.resize(20 + 40 + 8);
    gsx::writeLE32(&noTerm[8], 60);
    std::fill(noTerm.begin() + 20, noTerm.begin() + 60, 'p');
    gsx::writeLE32(&noTerm[12], 0);
    // The directory follows the header directly, so the header size is also the offset of the
    // first entry.
    const uint32_t dir0 = gsx::readLE32(&good[8]);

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
        {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + dir0 + 30), kArchiveReadError},
    };
    for (const auto& c : cases) {
        testkit::writeFile(dir / "bad.fpk", std::string(c.image.begin(), c.image.end()));
        // Each case writes different bytes under the same name, so what was remembered of the
        // previous file has to go before the mount.
        FPKresetFileCache();
        EXPECT_EQ(FPKmount("bad.fpk", 0, 0), 0) << c.what;
        EXPECT_EQ(gFileError, c.code) << c.what;
        EXPECT_FALSE(anySlotFilled()) << c.what;
        EXPECT_EQ(load("a.txt"), "") << c.what;
    }
    EXPECT_EQ(FPKmount("missing.fpk", 0, 0), 0);
    EXPECT_EQ(gFileError, kArchiveNotFound);
}

// A directory in another order than the lookups' is put in their order at mount, so every
// name in it is found.
TEST_F(Archives, ADirectoryInAnotherOrderIsOrderedAtMount) {
    // Names are compared in lower case: '_' is 0x5F and comes before 'a' at 0x61, but after 'A' at
    // 0x41. That is why a packer sorting by raw bytes puts BGA.DAT and BG_.DAT the other way
    // round.
    const auto image = build({item("BGA.DAT", "bga"), item("BG_.DAT", "bg_"), item("C.DAT", "c")});
    const uint32_t dir0 = gsx::readLE32(&image[8]);
    const auto entryAt = [&](const std::vector<uint8_t>& x, size_t i) {
        // An entry is 24 bytes with its name in the last 12. Reading it as a C string works here
        // because these names are shorter than the field and end in a zero.
        return std::string(reinterpret_cast<const char*>(&x[dir0 + 24 * i + 12]));
    };
    ASSERT_EQ(entryAt(image, 0), "BG_.DAT") << "'_' sorts before 'a'";
    // Sorted by byte value as another packer does: 'A' before '_'.
    auto byBytes = image;
    // Only directory entries change places. Each carries its own data offset and size, so the data
    // behind them can stay where it is.
    std::swap_ranges(byBytes.begin() + dir0, byBytes.begin() + dir0 + 24, byBytes.begin() + dir0 + 24);
    ASSERT_EQ(entryAt(byBytes, 0), "BGA.DAT");
    // Every entry in reverse order.
    auto reversed = image;
    // Swapping the first and third entries is enough to reverse three.
    std::swap_ranges(reversed.begin() + dir0, reversed.begin() + dir0 + 24, reversed.begin() + dir0 + 48);
    for (const auto& x : {byBytes, reversed}) {
        testkit::writeFile(dir / "ZN4P_Sys.fpk", std::string(x.begin(), x.end()));
        FPKinitFiles();
        ASSERT_EQ(FPKmount("ZN4P_Sys.fpk", 0, 0), 1);
        EXPECT_EQ(gFileError, kFileOk);
        EXPECT_EQ(load("bga.dat"), "bga");
        EXPECT_EQ(load("BG_.DAT"), "bg_");
        EXPECT_EQ(load("c.dat"), "c");
        EXPECT_EQ(load("bg.dat"), "");
        const auto& entries = gPlatform.archiveSlots[0].entries;
        for (size_t i = 1; i < entries.size(); ++i)
            EXPECT_LT(FPKcompareNames(FPKentryName(entries[i - 1]), FPKentryName(entries[i])), 0) << i;
    }
}

// A pack cut short keeps every entry; an entry reads the bytes the file still has.
TEST_F(Archives, APackCutShortKeepsWhatItStillHas) {
    const std::string b(64, 'b');
    // The data lies at the end of the image, 16 bytes of A and then 64 of B, so a cut eats into B
    // first. Cutting 72 bytes takes all of B and 8 of A; cutting 80 leaves the header and
    // directory alone.
    const auto image = build({item("A.DAT", std::string(16, 'a')), item("B.DAT", b)});
    struct Case {
        size_t cut;
        std::string a, b;
    } cases[] = {
        {0, std::string(16, 'a'), b},
        {32, std::string(16, 'a'), std::string(32, 'b')},
        {64, std::string(16, 'a'), ""},
        {72, std::string(8, 'a'), ""},
        {80, "", ""},
    };
    for (const auto& c : cases) {
        testkit::writeFile(dir / "cut.fpk", std::string(image.begin(), image.end() - ptrdiff_t(c.cut)));
        FPKinitFiles();
        ASSERT_EQ(FPKmount("cut.fpk", 0, 0), 1) << c.cut;
        EXPECT_EQ(gFileError, kFileOk) << c.cut;
        for (const auto& [name, want] : {std::pair{"a.dat", c.a}, std::pair{"b.dat", c.b}}) {
            FileOpenInfo info;
            ASSERT_EQ(FPKexists(name, 1, 0, &info), 1) << c.cut << name;
            EXPECT_EQ(info.inArchive, 1) << c.cut << name;
            // The size reported is what can be read, not what the directory records, so a caller
            // that allocates by it gets no unfilled tail.
            EXPECT_EQ(info.size, want.size()) << c.cut << name;
            uint32_t n = 99;
            uint8_t* p = FPKload(name, 1, 0, 0, &n);
            // An entry with no bytes left still gives a pointer, which has to be freed like the
            // others; null is not how an empty entry is told.
            ASSERT_NE(p, nullptr) << c.cut << name;
            EXPECT_EQ(gFileError, kFileOk) << c.cut << name;
            EXPECT_EQ(str(p, n), want) << c.cut << name;
            FPKfree(p);
            std::vector<uint8_t> buf(64, 0);
            FPKreadInto(name, 1, 0, 0, buf.data(), buf.size(), &n);
            EXPECT_EQ(gFileError, kFileOk) << c.cut << name;
            EXPECT_EQ(str(buf.data(), n), want) << c.cut << name;
        }
    }
}

// A nested archive is read from its entry's offset whatever size its entry records: its
// directory and its entries alike take the bytes the file has, as a loose entry does.
TEST_F(Archives, ANestedArchiveIsReadWhateverSizeItsEntryRecords) {
    const auto inner = build({item("x.txt", "inner bytes")}, "N\\");
    const auto outer = build({item("a.txt", "a"), {"n.fpk", inner, false}, item("z.txt", "after")});
    const uint32_t dir0 = gsx::readLE32(&outer[8]);
    // The second entry starts 24 bytes into the directory and its size field lies 8 bytes into the
    // entry. The assertion below confirms the place before it is overwritten.
    const size_t nEntry = dir0 + 24 + 8;  // n.fpk sorts second: its size field
    ASSERT_EQ(gsx::readLE32(&outer[nEntry]), inner.size());
    // The values run from nothing, through less than a header, to one byte short and to 100 too
    // many, which reaches beyond the nested archive's own bytes. None may change what is mounted
    // or loaded.
    for (const uint32_t recorded : {0u, 12u, 20u, uint32_t(inner.size() - 1), uint32_t(inner.size() + 100)}) {
        auto image = outer;
        gsx::writeLE32(&image[nEntry], recorded);
        testkit::writeFile(dir / "p.fpk", std::string(image.begin(), image.end()));
        FPKinitFiles();
        EXPECT_EQ(FPKmount("p.fpk", 0, 0), 2) << recorded;
        EXPECT_EQ(gFileError, kFileOk) << recorded;
        EXPECT_EQ(load("N\\x.txt"), "inner bytes") << recorded;
        EXPECT_EQ(load("z.txt"), "after") << recorded;
        EXPECT_EQ(FPKcheckArchive(image), kFileOk) << recorded;
    }
}

// A nested archive that cannot be mounted ends the descent; the slots filled before it stay
// filled and are counted, so the next pack goes after them.
TEST_F(Archives, ANestedArchiveThatFailsKeepsTheSlotsFilledBeforeIt) {
    // The header size of an archive without a prefix, which also holds for the images patched
    // below, as they have none either.
    const uint32_t dir0 = gsx::readLE32(&build({item("x.fpk", "")})[8]);
    auto badInner = build({item("i.txt", "i")});
    badInner[5] = '2';
    // A nested entry at its own archive's start, and one inside the outer directory.
    auto selfNest = build({item("a.txt", "a"), item("x.fpk", "not yet")});
    // The data offset is 4 bytes into the entry and x.fpk is the second entry. Offset 0 makes it
    // point at the archive that contains it, which would nest without end if it were followed.
    gsx::writeLE32(&selfNest[dir0 + 24 + 4], 0);
    gsx::writeLE32(&selfNest[dir0 + 24 + 8], uint32_t(selfNest.size()));
    auto dirNest = selfNest;
    // Here the nested archive would start at the outer directory's first entry. It is refused with
    // the self-nesting code, not as a bad header, so the offset is judged before the bytes there
    // are.
    gsx::writeLE32(&dirNest[dir0 + 24 + 4], dir0);
    gsx::writeLE32(&dirNest[dir0 + 24 + 8], uint32_t(selfNest.size()) - dir0);
    const auto good = build({item("g.txt", "g")}, "G\\");
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t slots, code;
        std::vector<std::pair<std::string, std::string>> found;  // name, bytes
    } cases[] = {
        {"not an archive",
         build({item("A.DAT", "a"), item("BAD.FPK", "plain notes, not packed")}),
         1,
         kArchiveBadHeader,
         {{"a.dat", "a"}}},
        {"wrong version",
         build({item("a.txt", "a"), {"in.fpk", badInner, false}}),
         1,
         kArchiveBadHeader,
         {{"a.txt", "a"}}},
        {"after a good one",
         build({item("a.txt", "a"), {"g.fpk", good, false}, item("z.fpk", "")}),
         2,
         kArchiveReadError,
         {{"a.txt", "a"}, {"G\\g.txt", "g"}}},
        {"nests its own archive", selfNest, 1, kArchiveSelfNest, {{"a.txt", "a"}}},
        {"nests into its own directory", dirNest, 1, kArchiveSelfNest, {{"a.txt", "a"}}},
    };
    for (const auto& c : cases) {
        testkit::writeFile(dir / "ZN4P_Sys.fpk", std::string(c.image.begin(), c.image.end()));
        FPKinitFiles();
        EXPECT_EQ(FPKmount("ZN4P_Sys.fpk", 0, 0), c.slots) << c.what;
        EXPECT_EQ(gFileError, c.code) << c.what;
        for (const auto& [name, bytes] : c.found) EXPECT_EQ(load(name), bytes) << c.what << name;
        // The slot after the last one counted must be empty, or the next pack would be placed
        // behind something half mounted.
        EXPECT_EQ(gPlatform.archiveSlots[size_t(c.slots)].entryCount, 0u) << c.what;

        // Start-up mounts the next pack after the slots that stay filled.
        writeArchive("ZN4P_Grp.fpk", {item("p.txt", "p")});
        FPKinitFiles();
        // One more slot than before: the failure inside the first pack neither stops start-up nor
        // costs the slots that were filled.
        EXPECT_EQ(SYSmountArchives(), c.slots + 1) << c.what;
        for (const auto& [name, bytes] : c.found) EXPECT_EQ(load(name), bytes) << c.what << name;
        EXPECT_EQ(load("p.txt"), "p") << c.what;
        std::filesystem::remove(dir / "ZN4P_Grp.fpk");
    }
}

TEST_F(Archives, NestingNeverWritesBeyondSlot63) {
    // 64 levels of nesting need 65 slots: the 64 that fit stay.
    std::vector<uint8_t> chain = build({item("deep.txt", "deep")});
    // Each round wraps the chain in one more archive, so deep.txt sits in the 65th, and slot 63
    // holds an archive whose single entry is the nested one that found no slot.
    for (int i = 0; i < 64; ++i) chain = build({{"n.fpk", chain, false}});
    testkit::writeFile(dir / "deep.fpk", std::string(chain.begin(), chain.end()));
    EXPECT_EQ(FPKmount("deep.fpk", 0, 0), 64);
    EXPECT_EQ(gFileError, kArchiveNoSlot);
    EXPECT_EQ(gPlatform.archiveSlots[63].entryCount, 1u);
    EXPECT_EQ(load("deep.txt"), "");

    writeArchive("one.fpk", {{"n.fpk", build({item("x.txt", "x")}), false}});
    // The outer archive stays mounted and is counted even though its nested one has no slot, so a
    // result above 0 does not mean that all went well; gFileError tells the two apart.
    EXPECT_EQ(FPKmount("one.fpk", 0, 63), 1) << "a nested archive in slot 63 has nowhere to go";
    EXPECT_EQ(gFileError, kArchiveNoSlot);
    EXPECT_EQ(FPKmount("one.fpk", 0, 64), 0);
    EXPECT_EQ(gFileError, kArchiveNoSlot);
    // The long chain still fills the slots at this point. Mounting from 62 replaces what slots 62
    // and 63 held, and x.txt is then found in the last one.
    EXPECT_EQ(FPKmount("one.fpk", 0, 62), 2);
    EXPECT_EQ(gFileError, kFileOk);
    EXPECT_EQ(load("x.txt"), "x");
}

// The packer's check of an image in memory gives the verdict of a mount of the same bytes.
TEST_F(Archives, ACheckInMemoryGivesTheMountsVerdict) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t code;
        std::string failed;
    } cases[] = {
        {"flat", build({item("a.txt", "a")}), kFileOk, ""},
        {"no entries", build({}), kFileOk, ""},
        {"nested", build({{"n.fpk", build({item("x.txt", "x")}, "N\\"), false}}, "P\\"), kFileOk, ""},
        {"nested, not an archive", build({item("a.txt", "a"), item("n.fpk", "plain text, no archive")}, "P\\"),
         kArchiveBadHeader, "P\\n.fpk"},
        {"nested, empty", build({item("Z.FPK", "")}), kArchiveReadError, "Z.FPK"},
        {"not an archive", bytes("plain text, no archive"), kArchiveBadHeader, ""},
    };
    for (const auto& c : cases) {
        // The mark shows that the name is written on success as well, where it becomes empty. It
        // is also empty when the outer archive itself is at fault; otherwise it is the nested
        // entry's name with the prefix in front.
        std::string failed = "?";
        gFileError = 77;
        EXPECT_EQ(FPKcheckArchive(c.image, &failed), c.code) << c.what;
        EXPECT_EQ(failed, c.failed) << c.what;
        EXPECT_EQ(gFileError, 77) << c.what << ": the check leaves the caller's error code alone";
        testkit::writeFile(dir / "p.fpk", std::string(c.image.begin(), c.image.end()));
        FPKinitFiles();
        FPKmount("p.fpk", 0, 0);
        EXPECT_EQ(gFileError, c.code) << c.what;
    }
}

TEST_F(Archives, PackerRefusesBadNames) {
    std::string error;
    // A name has to fit the 12 bytes of its field, and this one has 13.
    EXPECT_TRUE(FPKbuildArchive({item("thirteen_char", "")}, "", &error).empty());
    // These two differ only in case, so a lookup could not tell them apart.
    EXPECT_TRUE(FPKbuildArchive({item("a.txt", ""), item("A.TXT", "")}, "", &error).empty());
    EXPECT_NE(error.find("repeated"), std::string::npos);
    EXPECT_TRUE(FPKbuildArchive({item("", "")}, "", &error).empty());
    // A prefix of 300 bytes alone is more than the 280 a whole header may have, so the archive
    // could never be mounted.
    EXPECT_TRUE(FPKbuildArchive({}, std::string(300, 'p'), &error).empty());
}

}  // namespace
