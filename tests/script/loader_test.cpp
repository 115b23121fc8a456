// Compiled scripts: loading, checking, the source fallback, the cache slots and the write-back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/le.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/script_files.h"
#include "script/source_stamp.h"
#include "script_fixture.h"
#include "script/script_state.h"

namespace {

namespace fs = std::filesystem;

// Checks which form of a script is run, the compiled file or its source, and how loaded scripts
// share the cache slots. The tests plant compiled bytes in the game's ScrBin folder, or a source
// beside it, then load and run the script and tell from a variable which of the two was used. In
// the tests that compare ages, the compiled file sets @1 to 1 and the source sets it to 2. What
// the loader compiles itself goes to ScrBin under the cache folder, and the game folder must stay
// as it was. Corrupt files and names that lead out of the folder must be refused.
std::vector<uint8_t> compiled(const std::string& src) {
    ScrImage img;
    SCRcompile(0, src, img);
    return SCRbuildImage(img, gScrSignature);
}

using Loader = ScriptVm;

TEST_F(Loader, SourceIsCompiledAndWrittenUnderScrBin) {
    const std::string src = ":start\n@1 = 3\n";
    source("_system.gks", src);
    ASSERT_TRUE(SCRloadMainScript("_system.gks"));
    // Into the game's cache home, never into the game folder.
    const auto written = testkit::readFile(cache() / "ScrBin" / "_system.gkx");
    // The file written must match a direct compile of the same source byte for byte, signature
    // included.
    const auto want = compiled(src);
    EXPECT_EQ(written, std::string(want.begin(), want.end()));
    EXPECT_FALSE(fs::exists(game / "ScrBin"));
}

// There is no source here, so 42 can only come from the compiled file in the game folder.
TEST_F(Loader, CompiledFileAloneRuns) {
    const auto bin = compiled("@1 = 41 + 1\n");
    fs::create_directories(game / "ScrBin");
    testkit::writeFile(game / "ScrBin" / "_system.gkx", std::string(bin.begin(), bin.end()));
    frames(1);
    EXPECT_EQ(var(1), 42);
}

TEST_F(Loader, SignatureOffByOneIsNotUsed) {
    auto bin = compiled("@1 = 1\n");
    // The signature is the second header word, at byte 4. The rest of the file stays valid, so
    // only this word can cause the fall back to the source.
    gsx::writeLE32(bin.data() + 4, gScrSignature + 1);
    fs::create_directories(game / "ScrBin");
    testkit::writeFile(game / "ScrBin" / "_system.gkx", std::string(bin.begin(), bin.end()));
    source("_system.gks", "@1 = 2\n");
    frames(1);
    EXPECT_EQ(var(1), 2);  // compiled again from the source
}

// The compiled file against the source's time: an edit after the compile runs the new code.
TEST_F(Loader, SourceNewerThanItsCompiledFileIsCompiledAgain) {
    // Base time an hour back, so that the times set from it, up to 100 seconds either way, all lie
    // in the past.
    const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* what;
        int sourceAge;  // seconds before t0 + 100; the compiled file is at t0
        bool scrBinBlocked;
        int32_t want;
    } cases[] = {
        {"source edited after the compile", 0, false, 2},
        {"source older than the compile", 200, false, 1},
        {"ScrBin cannot be written", 0, true, 2},
    };
    for (const auto& c : cases) {
        // Each case starts with a fresh machine, zeroed variables and no ScrBin folder on either
        // side; otherwise the script or file left by the case before could decide the result.
        SCRvmInit();
        gScript.vars.fill(0);
        fs::remove_all(game / "ScrBin");
        fs::remove_all(cache() / "ScrBin");
        const auto bin = compiled("@1 = 1\n");
        const auto binPath = game / "ScrBin" / "_system.gkx";
        fs::create_directories(game / "ScrBin");
        testkit::writeFile(binPath, std::string(bin.begin(), bin.end()));
        // Writing the file stamps it with the present time, so its time has to be set after the
        // write.
        fs::last_write_time(binPath, t0);
        source("_system.gks", "@1 = 2\n");
        // An age of 0 puts the source 100 seconds after the compiled file, an age of 200 puts it
        // 100 seconds before.
        fs::last_write_time(game / "_system.gks", t0 + std::chrono::seconds(100 - c.sourceAge));
        if (c.scrBinBlocked) {
            // A plain file where the cache's folder should be: nothing can be written under it.
            testkit::writeFile(cache() / "ScrBin", "x");
        }
        ASSERT_TRUE(SCRloadMainScript("_system.gks")) << c.what;
        SCRrunTasks();
        // With ScrBin blocked the answer is still 2: the freshly compiled code runs even though it
        // cannot be saved.
        EXPECT_EQ(var(1), c.want) << c.what;
        // The game's own compiled file is left alone in every case, even when it is out of date.
        EXPECT_EQ(testkit::readFile(binPath), std::string(bin.begin(), bin.end())) << c.what;
        if (c.scrBinBlocked) {
            EXPECT_EQ(testkit::readFile(cache() / "ScrBin"), "x") << c.what;
            fs::remove(cache() / "ScrBin");
        } else if (c.want == 2) {
            const auto fresh = compiled("@1 = 2\n");
            EXPECT_EQ(testkit::readFile(cache() / "ScrBin" / "_system.gkx"), std::string(fresh.begin(), fresh.end()))
                << c.what;
        }
    }
}

// The stamp the loader writes beside its compiled file decides by the source's content when
// it speaks for the compiled bytes found; a compiled file it does not speak for (another
// tool's, or a damaged stamp) falls back to the times.
TEST_F(Loader, TheSourceStampDecidesWhenItSpeaksForTheCompiledFile) {
    const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Only newSrc is put on disk as the source. The planted compiled file comes from oldSrc, so 1
    // means that it was used and 2 that the source was compiled again.
    const std::string oldSrc = "@1 = 1\n", newSrc = "@1 = 2\n";
    const auto bytes = [](const std::string& t) {
        return std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    };
    // The stamp file is the raw bytes of the struct, so a change to its layout changes what is on
    // disk.
    const auto stampOf = [](const ScrSourceStamp& st) {
        return std::string(reinterpret_cast<const char*>(&st), sizeof st);
    };
    const auto bin = compiled(oldSrc);
    const std::string other = stampOf(SCRmakeStamp(bytes(oldSrc), bytes("not these bytes")));
    // This stamp pairs the new source with the bytes built from the old one. A result of 1 then
    // shows that the stamp was believed over the newer time of the source.
    const std::string forNew = stampOf(SCRmakeStamp(bytes(newSrc), bin));
    const std::string forOld = stampOf(SCRmakeStamp(bytes(oldSrc), bin));
    // A stamp cut to 31 bytes and one with its first four bytes overwritten both count as damaged,
    // and the times decide. With equal times and no stamp the compiled file is kept, so the source
    // must be strictly newer to win.
    struct Case {
        const char* what;
        std::string stamp;  // empty: none
        int sourceAfter;    // seconds the source's time lies after the compiled file's
        int32_t want;
    } cases[] = {
        {"stamped with this source, source newer", forNew, 100, 1},
        {"stamped with another source, source older", forOld, -100, 2},
        {"stamped with another source, same time", forOld, 0, 2},
        {"stamp of other compiled bytes, source older", other, -100, 1},
        {"stamp of other compiled bytes, source newer", other, 100, 2},
        {"damaged stamp, source older", forNew.substr(0, 31), -100, 1},
        {"damaged stamp, source newer", "XXXX" + forNew.substr(4), 100, 2},
        {"no stamp, same time", "", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SCRvmInit();
        gScript.vars.fill(0);
        fs::remove_all(game / "ScrBin");
        fs::remove_all(cache() / "ScrBin");
        fs::create_directories(game / "ScrBin");
        const auto binPath = game / "ScrBin" / "_system.gkx";
        testkit::writeFile(binPath, std::string(bin.begin(), bin.end()));
        fs::last_write_time(binPath, t0);
        // The stamp lies beside the compiled file, under its full name with .stamp added.
        if (!c.stamp.empty()) testkit::writeFile(game / "ScrBin" / "_system.gkx.stamp", c.stamp);
        source("_system.gks", newSrc);
        fs::last_write_time(game / "_system.gks", t0 + std::chrono::seconds(c.sourceAfter));
        ASSERT_TRUE(SCRloadMainScript("_system.gks"));
        SCRrunTasks();
        EXPECT_EQ(var(1), c.want);
        if (c.want == 2) {
            // Compiled again: the new compiled file and the stamp that speaks for it.
            const auto fresh = compiled(newSrc);
            EXPECT_EQ(testkit::readFile(cache() / "ScrBin" / "_system.gkx"), std::string(fresh.begin(), fresh.end()));
            // The new stamp must cover the fresh bytes. One made for the old bytes would not speak
            // for this file at the next load.
            EXPECT_EQ(testkit::readFile(cache() / "ScrBin" / "_system.gkx.stamp"),
                      stampOf(SCRmakeStamp(bytes(newSrc), fresh)));
        }
    }
}

// A failed load returns 0 and must leave no ScrBin folder behind on either side.
TEST_F(Loader, NeitherCompiledNorSourceFailsAndWritesNothing) {
    EXPECT_EQ(SCRloadMainScript("_system.gks"), 0);
    EXPECT_FALSE(fs::exists(game / "ScrBin"));
    EXPECT_FALSE(fs::exists(cache() / "ScrBin"));
    EXPECT_EQ(SCRloadScript(-1, "other.gks"), 0);
    EXPECT_EQ(gScript.mru[0], 0);  // the slot taken for it was given back
}

TEST_F(Loader, NamesCaseAndExtensionShareASlotFoldersDoNot) {
    source("a.gks", "Wait 1\n");
    fs::create_directories(game / "sub");
    source("sub/a.gks", "Wait 2\n");
    // A loaded script is named by a negative number, while the mru list holds the same slot as a
    // positive one, hence the sign changes below. 0 means failure.
    const int32_t s = SCRloadScript(-1, "a.gks");
    ASSERT_LT(s, 0);
    // Both the source and the compiled copy are removed, so the next two loads can succeed only by
    // finding the slot again.
    fs::remove(game / "a.gks");
    fs::remove(cache() / "ScrBin" / "a.gkx");
    // Already loaded: no file is read.
    EXPECT_EQ(SCRloadScript(-1, "A.GKS"), s);
    EXPECT_EQ(SCRloadScript(-1, "a"), s);
    const int32_t t = SCRloadScript(-1, "sub\\a.gks");
    EXPECT_NE(t, 0);
    EXPECT_NE(t, s);
    EXPECT_EQ(gScript.mru[0], -t);
    EXPECT_EQ(SCRloadScript(-1, "a.gks"), s);
    EXPECT_EQ(gScript.mru[0], -s);  // moved to the front
}

// The main script and m1 to m62 make 63 loaded scripts, which fills the cache; the 64th has to
// push one out.
TEST_F(Loader, FullCacheReusesTheLeastRecentlyUsedSlotNoTaskRuns) {
    source("_system.gks", "Wait 1\n");
    ASSERT_TRUE(SCRloadMainScript("_system.gks"));  // the main task's slot, used first
    std::vector<int32_t> slots;
    for (int i = 1; i < 63; ++i) {
        source("m" + std::to_string(i) + ".gks", "Wait 1\n");
        slots.push_back(SCRloadScript(-1, "m" + std::to_string(i) + ".gks"));
        ASSERT_NE(slots.back(), 0);
    }
    source("extra.gks", "Wait 1\n");
    const int32_t e = SCRloadScript(-1, "extra.gks");
    // The main task's slot is older but in use: m1's slot is taken.
    EXPECT_EQ(e, slots[0]);
    // Once its slot is reused, m1 must no longer be found by name, or a later load would get the
    // code of extra.gks.
    EXPECT_EQ(SCRfindLoadedScript(-1, "m1.gks"), 0);
    EXPECT_NE(SCRfindLoadedScript(-1, "_system.gks"), 0);
}

// Lookup returns the index of the labelled instruction, not a byte offset. Wait 1 takes three
// instructions (the number, the command and the closing ;), so the second label is at 3. The name
// is read up to the first character that cannot belong to an identifier, and it must match whole:
// "second" does not find second_2 and gives -2.
TEST_F(Loader, LabelsByIdentifierWithoutCase) {
    source("_system.gks", ":First\nWait 1\n:second_2\n@1 = 1\n");
    ASSERT_TRUE(SCRloadMainScript("_system.gks"));
    const int32_t s = SCRcharAt(kMainTask)->moduleSlot;
    const ScriptSlot* slot = SCRslot(s);
    EXPECT_EQ(SCRhashLookup(*slot, "first"), 0);
    EXPECT_EQ(SCRhashLookup(*slot, "SECOND_2 trailing"), 3);  // after Wait 1 ;
    EXPECT_EQ(SCRhashLookup(*slot, "second"), -2);
}

// A jump's label is found once per module image: a new image in the slot finds it again, and
// a missing label still shows its message each time.
TEST_F(Loader, JumpTargetsFollowTheImageInTheSlot) {
    source("_system.gks",
           ":start\n@1 = @1 + 1\nJump \"x\"\n@2 = 99\n@2 = 98\n:x\n@3 = @3 + 1\nWait 1\nJump \"start\"\n");
    // Each frame runs up to Wait. The first leaves @1 and @3 at 1; the second jumps back to start
    // and leaves both at 2. The jump to x skips the two assignments to @2.
    frames(2);
    EXPECT_EQ(var(1), 2);
    EXPECT_EQ(var(2), 0);
    EXPECT_EQ(var(3), 2);
    const int32_t slot = SCRcharAt(kMainTask)->moduleSlot;
    // The slot is freed and then filled with a different script, so a jump target remembered from
    // the old image would point at the wrong instruction.
    SCRfreeSlot(slot);
    source("_system.gks", ":start\n@1 = @1 + 1\nJump \"x\"\n:x\n@4 = 7\nJump \"nowhere\"\nWait 1\nJump \"start\"\n");
    // Without this the file compiled from the first source could be loaded in place of the new
    // text.
    fs::remove(cache() / "ScrBin" / "_system.gkx");
    ASSERT_TRUE(SCRloadMainScript("_system.gks"));
    frames(2);
    EXPECT_EQ(var(4), 7);
    // The new script does not touch @3, so it keeps the 2 from the old one.
    EXPECT_EQ(var(3), 2);
    // "nowhere" is reported on every pass through the new image.
    EXPECT_GE(var(1), 4);
    // @1 was 2 when the new script began and grows by one on each pass, and each pass shows one
    // message, so there are @1 - 2 boxes. The jump that fails does not end the task: it goes on to
    // Wait and round again.
    EXPECT_EQ(boxes().size(), size_t(var(1) - 2));
}

// Every case damages one thing in a file that parses. The header is ten 32-bit words, 40 bytes,
// with the offset and size of the data at bytes 8 and 12, labels at 16 and 20, control entries at
// 24 and 28, and code at 32 and 36. Label entries take 16 bytes, with the name offset at +4 and
// the target at +12; instructions take 8. A label target of 4 therefore falls inside the first
// instruction, and 15 bytes cannot hold a whole label.
TEST(CompiledFile, CorruptFilesAreUnusable) {
    const auto good = compiled(":a\nJump \"a\"\nIf2 1\nEndIf\n");
    ScrImage img;
    std::string why;
    // The undamaged file has to pass first, or the failures below would prove nothing about the
    // mutations.
    ASSERT_EQ(SCRparseImage(good, gScrSignature, img, why), ScrImageStatus::Ok) << why;
    struct Mutation {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    } cases[] = {
        {"shorter than its header", [](auto& f) { f.resize(39); }},
        {"data area beyond the end", [](auto& f) { gsx::writeLE32(f.data() + 12, 0x10000); }},
        {"offset wraps", [](auto& f) { gsx::writeLE32(f.data() + 32, 0xFFFFFFF8u); }},
        {"label table not whole", [](auto& f) { gsx::writeLE32(f.data() + 20, 15); }},
        {"label target beyond the code",
         [&](auto& f) { gsx::writeLE32(f.data() + gsx::readLE32(f.data() + 16) + 12, 0x1000); }},
        {"label target not an instruction",
         [&](auto& f) { gsx::writeLE32(f.data() + gsx::readLE32(f.data() + 16) + 12, 4); }},
        {"label name outside the data",
         [&](auto& f) { gsx::writeLE32(f.data() + gsx::readLE32(f.data() + 16) + 4, 999); }},
        {"control target beyond the code",
         [&](auto& f) { gsx::writeLE32(f.data() + gsx::readLE32(f.data() + 24) + 4, 0x7FFFFFF8); }},
        {"command index outside the table",
         [&](auto& f) { gsx::writeLE16(f.data() + gsx::readLE32(f.data() + 32) + 8 + 2, 408); }},
        {"string outside the data area",
         [&](auto& f) { gsx::writeLE32(f.data() + gsx::readLE32(f.data() + 32) + 4, 8); }},
    };
    for (const auto& m : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        auto f = good;
        m.apply(f);
        EXPECT_EQ(SCRparseImage(f, gScrSignature, img, why), ScrImageStatus::Corrupt) << m.what;
    }
    // A file too short to hold the opening mark is reported as not compiled, which is a different
    // answer from a compiled file that is damaged.
    EXPECT_EQ(SCRparseImage(std::vector<uint8_t>{'G', 'S'}, gScrSignature, img, why), ScrImageStatus::NotCompiled);
}

TEST_F(Loader, ACorruptFileWithoutSourceIsNeverRun) {
    auto bin = compiled("@1 = 5\n");
    // This source has no data, labels or control entries, so its code starts right after the 40
    // header bytes. The next 8 skip the reference to @1, and +2 is the tag of the constant 5,
    // which becomes an unknown one.
    gsx::writeLE16(bin.data() + 40 + 8 + 2, 999);
    fs::create_directories(game / "ScrBin");
    testkit::writeFile(game / "ScrBin" / "_system.gkx", std::string(bin.begin(), bin.end()));
    EXPECT_EQ(SCRloadMainScript("_system.gks"), 0);
    EXPECT_EQ(var(1), 0);
}

// Only the last extension is replaced, so a.b.gks keeps its inner dot, and forward slashes become
// backslashes. A name that climbs with "..", starts at a root, carries a drive letter or is empty
// gives an empty path.
TEST(CompiledFile, CacheIsWrittenOnlyInsideScrBin) {
    EXPECT_EQ(SCRcompiledPath("a.gks"), "ScrBin\\a.gkx");
    EXPECT_EQ(SCRcompiledPath("sub\\a.b.gks"), "ScrBin\\sub\\a.b.gkx");
    EXPECT_EQ(SCRcompiledPath("sub/x"), "ScrBin\\sub\\x.gkx");
    for (const char* bad : {"..\\a.gks", "sub\\..\\..\\a.gks", "\\abs.gks", "/abs.gks", "C:\\a.gks", "C:a.gks", ""})
        EXPECT_EQ(SCRcompiledPath(bad), "") << bad;
}

TEST_F(Loader, WriteBackRefusesNamesOutsideTheFolder) {
    EXPECT_EQ(SCRwriteCompiled("..\\evil.gks", {1, 2, 3}), 0);
    EXPECT_FALSE(fs::exists(cache().parent_path() / "evil.gkx"));
    // The subfolder does not exist beforehand and is made by the write.
    EXPECT_EQ(SCRwriteCompiled("deep\\ok.gks", {1, 2, 3}), 1);
    EXPECT_EQ(testkit::readFile(cache() / "ScrBin" / "deep" / "ok.gkx"), std::string("\1\2\3"));
    EXPECT_FALSE(fs::exists(game / "ScrBin"));
}

}  // namespace
