/*
 * Checks how a resource name and a kind become the path the game opens, and which flag bits come
 * back with it. Tests put loose files in a throwaway game folder or mount an archive there, call
 * FPKresolvePath, and often load the result to prove which copy was found. In the flags, 0x10000
 * marks a name completed from the kind's rows, 0x100 an archive entry and 0x200 a scrambled one.
 * The lookup works from gPlatform.moduleDir, so it must name a folder that still exists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files_fixture.h"
#include "platform/files/fbx.h"
#include "platform/files/resolver.h"
#include "platform/platform_state.h"

#include <atomic>
#include <thread>

namespace {

using Resolver = GameFolder;

PackItem item(std::string name, std::string data, bool scramble = false) {
    return {std::move(name), std::vector<uint8_t>(data.begin(), data.end()), scramble};
}

// Host path of a candidate ('\' to '/').
std::string hostName(std::string s) {
    // Works byte by byte, so a CP932 trail byte 0x5C would be turned too; the candidate names here
    // are ASCII.
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

TEST_F(Resolver, KindTableShape) {
    EXPECT_STREQ(gResourceKindTable[44].kind, "Dat");
    EXPECT_STREQ(gResourceKindTable[44].ext, ".CPD");
    EXPECT_STREQ(gResourceKindTable[45].kind, "");
    EXPECT_EQ(gResourceKindTable[46].kind, nullptr);
    int graph = 0;
    // The null test must come first: row 46 has a null kind, and a string_view cannot be built
    // from a null pointer.
    for (const auto& r : gResourceKindTable) graph += r.kind && std::string_view(r.kind) == "Graph";
    EXPECT_EQ(graph, 6);
}

// For each kind the candidates in order: with every later candidate present too, each one is
// the one found, with its flags.
TEST_F(Resolver, CandidateOrderByKind) {
    struct Case {
        const char* name;
        const char* kind;
        // Candidates in the order they must win, each with its expected flags: 0 for the name as
        // given, 0x10000 for one built from the rows. A row's extension replaces the one given, so
        // x.gks leads to x.GKX.
        std::vector<std::pair<std::string, uint32_t>> order;
    } cases[] = {
        {"bg01",
         "Graph",
         {{"bg01", 0},
          {"bg01.FBX", 0x10000},
          {"bg01.BMP", 0x10000},
          {"bg01.PNG", 0x10000},
          {"bg01.DDS", 0x10000},
          {"Graph\\bg01", 0x10000},
          {"Graph\\bg01.FBX", 0x10000},
          {"Graph\\bg01.BMP", 0x10000},
          {"Graph\\bg01.PNG", 0x10000},
          {"Graph\\bg01.DDS", 0x10000}}},
        {"x.gks",
         "scrbin",
         {{"x.gks", 0},
          {"x.FBX", 0x10000},
          {"x.GKX", 0x10000},
          {"x.IPT", 0x10000},
          {"ScrBin\\x.FBX", 0x10000},
          {"ScrBin\\x.GKX", 0x10000},
          {"ScrBin\\x.IPT", 0x10000}}},
        {"se\\hit.wav",
         "Voice",
         {{"se\\hit.wav", 0},
          {"se\\hit.OGG", 0x10000},
          {"Sound\\se\\hit.wav", 0x10000},
          {"Sound\\se\\hit.OGG", 0x10000}}},
        {"op",
         "Movie",
         {{"op", 0}, {"op.MPG", 0x10000}, {"op.MPEG", 0x10000}, {"op.WMV", 0x10000}, {"Movie\\op.AVI", 0x10000}}},
        {"plan",
         "Dat",
         {{"plan.FBX", 0x10000}, {"plan.CPD", 0x10000}, {"Dat\\plan", 0x10000}, {"Dat\\plan.TXT", 0x10000}}},
        {"a.txt", "NoSuchKind", {{"a.txt", 0}}},
    };
    for (const auto& c : cases) {
        // Each round leaves out the candidates before first and writes the rest, so the winner
        // must be order[first]. For bg01 with first = 3, bg01.PNG and the six after it exist, and
        // bg01.PNG must be found.
        for (size_t first = 0; first < c.order.size(); ++first) {
            testkit::TempDir game;
            gPlatform.moduleDir = game.path().string();
            for (size_t k = first; k < c.order.size(); ++k)
                testkit::writeFile(game / hostName(c.order[k].first), c.order[k].first);
            std::string out;
            // A value no case expects, so flags left unwritten would show up.
            uint32_t flags = 0xDEAD;
            ASSERT_EQ(FPKresolvePath(out, &flags, c.name, c.kind), 1) << c.name << " " << first;
            EXPECT_EQ(out, c.order[first].first) << c.name << " " << c.kind;
            EXPECT_EQ(flags, c.order[first].second) << out;
        }
    }
    // The last round's folder is gone by now; the rest of the test needs the fixture's own, which
    // is still empty.
    gPlatform.moduleDir = dir.path().string();
    std::string out;
    uint32_t flags = 1;
    EXPECT_EQ(FPKresolvePath(out, &flags, "a.txt", "NoSuchKind"), 0);
    EXPECT_EQ(flags, 0u);
    // An unknown kind tries only the name as given.
    testkit::writeFile(dir / "Graph/a.txt", "");
    EXPECT_EQ(FPKresolvePath(out, &flags, "a", "NoSuchKind"), 0);
}

TEST_F(Resolver, ArchivesAndFlags) {
    // The prefix goes before each entry name, so the first entry answers to Graph\bg01.PNG.
    writeArchive("g.fpk",
                 {item("bg01.PNG", "archive png"), item("sec.png", "s", true), item("given.png", "in archive")},
                 "Graph\\");
    ASSERT_EQ(FPKmount("g.fpk", 0, 0), 1);
    testkit::writeFile(dir / "Graph/given.png", "loose");
    std::string out;
    uint32_t flags = 0;
    ASSERT_EQ(FPKresolvePath(out, &flags, "bg01", "Graph"), 1);
    EXPECT_EQ(out, "Graph\\bg01.PNG");
    // 0x10000 for the name completed from the rows plus 0x100 for the archive; the scrambled entry
    // below adds 0x200.
    EXPECT_EQ(flags, 0x10100u);
    EXPECT_EQ(load(out), "archive png");
    ASSERT_EQ(FPKresolvePath(out, &flags, "sec", "Graph"), 1);
    EXPECT_EQ(flags, 0x10300u) << "a scrambled entry";
    ASSERT_EQ(FPKresolvePath(out, &flags, "Graph\\given.png", "Graph"), 1);
    EXPECT_EQ(flags, 0x100u) << "archives before loose files, found as given";
    EXPECT_EQ(load(out), "in archive");
    // The fifth argument replaces the default choice of places to search, so the same name now
    // leads to the loose copy with no flag set.
    ASSERT_EQ(FPKresolvePath(out, &flags, "Graph\\given.png", "Graph", 0x1010000), 1);
    EXPECT_EQ(flags, 0u) << "without the archive bit only loose files";
    EXPECT_EQ(out, "Graph\\given.png");

    // A loose bg01.bmp in the game folder is found by the extension rows before the archive's
    // Graph\bg01.PNG, which needs the folder rows; it comes back in the table's spelling.
    testkit::writeFile(dir / "bg01.bmp", "loose bmp");
    ASSERT_EQ(FPKresolvePath(out, &flags, "bg01", "Graph"), 1);
    EXPECT_EQ(out, "bg01.BMP");
    EXPECT_EQ(flags, 0x10000u);
    EXPECT_EQ(load(out), "loose bmp");

    char buf[8];
    // bg01.BMP needs nine bytes with its terminator; the eight here hold seven characters and the
    // zero, and the call still succeeds. With size 0 not even the terminator fits, so the next
    // call fails.
    ASSERT_EQ(FPKresolve(buf, sizeof buf, &flags, "bg01", "Graph"), 1);
    EXPECT_STREQ(buf, "bg01.BM") << "cut to the buffer";
    EXPECT_EQ(FPKresolve(buf, 0, &flags, "bg01", "Graph"), 0);
}

TEST_F(Resolver, NamesOutsideTheGameFolderAreRefused) {
    // The file exists, so the refusals below come from the form of the name; the plain name x at
    // the end finds it.
    testkit::writeFile(dir / "x.png", "x");
    std::string out;
    uint32_t flags = 7;
    for (const char* name : {"C:x.png", "C:\\x.png", "\\x.png", "/x.png", "..\\x.png", "Graph\\..\\..\\x.png", ""}) {
        EXPECT_EQ(FPKresolvePath(out, &flags, name, "Graph"), 0) << name;
        EXPECT_EQ(flags, 0u) << name;
    }
    EXPECT_EQ(FPKresolvePath(out, &flags, "x", "Graph"), 1);
}

// A name with ':' is looked up in the archives like any other: a name with a drive as given
// only, any other through the kind's rows too. No loose file is opened by such a name.
TEST_F(Resolver, NamesWithAColonAreFoundInTheArchives) {
    writeArchive("d.fpk", {item("a:b.DAT", "ab"), item("C:abc", "c"), item("ab:c.DAT", "abc")});
    ASSERT_EQ(FPKmount("d.fpk", 0, 0), 1);
    // A colon is legal in a file name on this host, so both files really exist and only the lookup
    // rule keeps them from being found.
    testkit::writeFile(dir / "C:x.DAT", "loose");
    testkit::writeFile(dir / "Dat/ab:x.DAT", "loose");
    // One character before the colon counts as a drive: a:b fails although a:b.DAT is packed,
    // because the rows are not tried. In ab:c the colon comes third, so .DAT is added and the
    // entry is found with 0x10100.
    struct Case {
        const char* name;
        int32_t found;
        uint32_t flags;
        const char* bytes;
    } cases[] = {
        {"a:b.DAT", 1, 0x100, "ab"}, {"C:abc", 1, 0x100, "c"}, {"c:ABC", 1, 0x100, "c"}, {"ab:c", 1, 0x10100, "abc"},
        {"a:b", 0, 0, ""},           {"C:x.DAT", 0, 0, ""},    {"ab:x", 0, 0, ""},       {"C:\\abc", 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        uint32_t flags = 7;
        EXPECT_EQ(FPKresolvePath(out, &flags, c.name, "Dat"), c.found) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        if (c.found) {
            EXPECT_EQ(load(out), c.bytes) << c.name;
        }
        // A plain load adds no extension or folder, so only names found as given, flags exactly
        // 0x100, give data; ab:c must give nothing.
        EXPECT_EQ(load(c.name), c.found && c.flags == 0x100 ? c.bytes : "") << c.name;
    }
}

// The main thread and the loader resolve and load at once: loose files, scrambled FBX entries
// of an archive, and misses, each thread with its own error code.
TEST_F(Resolver, ResolvesAndLoadsFromTwoThreadsAtOnce) {
    std::vector<PackItem> packed;
    for (int i = 0; i < 50; ++i) {
        testkit::writeFile(dir / ("Graph/p" + std::to_string(i) + ".png"), "loose " + std::to_string(i));
        const std::string text = "packed " + std::to_string(i);
        // Encoded first and scrambled when packed, so a load has to undo both to return the text.
        packed.push_back(
            {"a" + std::to_string(i) + ".fbx", FBXencode(std::vector<uint8_t>(text.begin(), text.end())), true});
    }
    writeArchive("ZN4P_Grp.fpk", std::move(packed), "Graph\\");
    ASSERT_EQ(SYSmountArchives(), 1);
    // Both threads count into it, hence atomic; it is judged once, after the joins.
    std::atomic<int> wrong{0};
    auto work = [&] {
        for (int round = 0; round < 10; ++round)
            for (int i = 0; i < 50; ++i) {
                const std::string n = std::to_string(i);
                std::string out;
                uint32_t flags = 0;
                if (!FPKresolvePath(out, &flags, "p" + n, "Graph") || out != "Graph\\p" + n + ".PNG" ||
                    load(out) != "loose " + n)
                    ++wrong;
                // gFileError is read last, after the load on the same thread, so it must be 0 even
                // while the other thread is failing a lookup.
                if (!FPKresolvePath(out, &flags, "a" + n, "Graph") || out != "Graph\\a" + n + ".FBX" ||
                    flags != 0x10300 || load(out) != "packed " + n || gFileError != 0)
                    ++wrong;
                // The reverse case: the failed load's code must still be there when read, whatever
                // the other thread has loaded meanwhile.
                if (FPKresolvePath(out, &flags, "none" + n, "Graph") || !load("none").empty() ||
                    gFileError != kFileOpenFailed)
                    ++wrong;
            }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
