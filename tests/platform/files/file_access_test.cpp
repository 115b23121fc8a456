/*
 * Drives the FPK and FBX file calls against a real folder on disk and checks the bytes, sizes and
 * error codes that come back. Most tests write loose files or build archives under the fixture's
 * folder, mount the archives into slots, then read by game-style names through load, FPKload or
 * FPKreadInto. Mounting has to come before any lookup of a packed name, and the scrambling key in
 * force when an archive is built has to match the one in force when it is read. gFileError carries
 * the outcome of the last call on the current thread, so it is checked right after the call it
 * belongs to.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "files_fixture.h"
#include "host/headless/headless_host.h"
#include "platform/files/fbx.h"

// Under AddressSanitizer an impossible allocation must fail as it does without it, so that
// the failed-reallocation test can see the null.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using Files = GameFolder;

// Copies the text byte for byte into an archive entry. With scramble set, the entry is flagged and
// stored scrambled, while the tests still compare against the readable text.
PackItem item(std::string name, std::string data, bool scramble = false) {
    return {std::move(name), std::vector<uint8_t>(data.begin(), data.end()), scramble};
}

// Packs the text behind the FBX header, whose unpacked size is a little-endian number at byte 12.
// The corruption tests patch that number in the result.
std::vector<uint8_t> fbxOf(const std::string& s) { return FBXencode(std::vector<uint8_t>(s.begin(), s.end()), "TXT"); }

// The same name holds different text in each place, so the returned text tells which source won:
// slot 0, then slot 1, then the folder.
TEST_F(Files, ArchivesBeforeLooseFilesAndLowerSlotsFirst) {
    writeArchive("a.fpk", {item("both.txt", "from a")});
    writeArchive("b.fpk", {item("both.txt", "from b"), item("onlyb.txt", "b")});
    testkit::writeFile(dir / "both.txt", "loose");
    testkit::writeFile(dir / "loose.txt", "just loose");
    ASSERT_EQ(FPKmount("a.fpk", 0, 0), 1);
    ASSERT_EQ(FPKmount("b.fpk", 0, 1), 1);
    FileOpenInfo info;
    ASSERT_EQ(FPKexists("both.txt", 1, 1, &info), 1);
    EXPECT_EQ(info.inArchive, 1);
    // Six bytes is "from a"; the loose file of that name has five, so the size alone shows that
    // the archive was measured.
    EXPECT_EQ(info.size, 6u);
    EXPECT_EQ(load("both.txt"), "from a");
    EXPECT_EQ(load("onlyb.txt"), "b");
    ASSERT_EQ(FPKexists("loose.txt", 1, 1, &info), 1);
    EXPECT_EQ(info.inArchive, 0);
    EXPECT_EQ(info.altFolder, -1);
    EXPECT_EQ(info.size, 10u);
    uint32_t n = 0;
    // The first 0 turns archives off for this call although both stay mounted, so the loose file
    // shows through.
    uint8_t* p = FPKload("both.txt", 0, 1, 0, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(str(p, n), "loose") << "archives off";
    FPKfree(p);
}

// An existence test answers from the archive's directory and the folder's listing: it opens
// neither the archive nor the loose file, and reports what an open would.
TEST_F(Files, AnExistenceTestOpensNoFile) {
    // Mounting comes before the watches are set, so any open it makes is not counted against the
    // existence tests.
    writeArchive("a.fpk", {item("packed.txt", "in the pack", true)});
    testkit::writeFile(dir / "loose.txt", "just loose");
    ASSERT_EQ(FPKmount("a.fpk", 0, 0), 1);
    // Non-blocking, because in the passing case no event is queued and a blocking read below would
    // hang the test.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const char* f : {"a.fpk", "loose.txt"}) ASSERT_GE(inotify_add_watch(fd, (dir / f).c_str(), IN_OPEN), 0);
    // A size of 0 in the table means "not compared". It is used for the scrambled entry and for
    // the missing name; the loose file must report its 10 bytes.
    const struct {
        const char* name;
        int32_t exists, inArchive, scrambled;
        uint32_t size;
    } cases[] = {{"packed.txt", 1, 1, 1, 0}, {"LOOSE.TXT", 1, 0, 0, 10}, {"missing.txt", 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileOpenInfo info;
        EXPECT_EQ(FPKexists(c.name, 1, 1, &info), c.exists);
        EXPECT_EQ(info.inArchive, c.inArchive);
        EXPECT_EQ(info.scrambled, c.scrambled);
        if (c.size) {
            EXPECT_EQ(info.size, c.size);
        }
    }
    char events[4096];
    // With nothing queued the read gives -1. A single open of either watched file would queue an
    // event and make the result positive.
    EXPECT_LT(read(fd, events, sizeof events), 0) << "a file was opened";
    close(fd);
    // Runs after the watch is closed, since loading does need the archive's contents. It shows
    // that the entry found by the existence test is also readable.
    EXPECT_EQ(load("packed.txt"), "in the pack");
}

// Covers the combinations of scrambled and FBX-packed, at the top level and in a nested archive.
// An entry that is both was packed first and scrambled second, so reading has to unscramble before
// it unpacks.
TEST_F(Files, RoundTripsOfPlainScrambledAndFbxEntries) {
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i % 37) + "\n";
    const auto packed = fbxOf(big);
    // The nested archive is built with the prefix n\, which is why its entries are looked up as
    // n\deep.txt and n\n.fbx.
    const auto nested =
        FPKbuildArchive({item("deep.txt", "nested and scrambled", true), {"N.FBX", fbxOf("nested fbx"), true}}, "n\\");
    writeArchive("pack.fpk", {item("plain.txt", "plain bytes"),
                              item("secret.txt", "scrambled bytes", true),
                              {"pic.FBX", packed, false},
                              {"spic.fbx", packed, true},
                              {"inner.fpk", nested, false}});
    // The result counts the archive inside as well: pack.fpk and inner.fpk make 2, where a mount
    // without nesting gives 1.
    ASSERT_EQ(FPKmount("pack.fpk", 0, 0), 2);
    struct Case {
        const char* name;
        std::string data;
        int scrambled;
    } cases[] = {
        {"plain.txt", "plain bytes", 0},
        {"secret.txt", "scrambled bytes", 1},
        {"pic.FBX", big, 0},
        {"SPIC.FBX", big, 1},
        {"n\\deep.txt", "nested and scrambled", 1},
        {"n\\n.fbx", "nested fbx", 1},
    };
    for (const auto& c : cases) {
        FileOpenInfo info;
        ASSERT_EQ(FPKexists(c.name, 1, 1, &info), 1) << c.name;
        EXPECT_EQ(info.scrambled, c.scrambled) << c.name;
        EXPECT_EQ(load(c.name), c.data) << c.name;
        EXPECT_EQ(gFileError, 0) << c.name;
        // The buffer is 16 bytes longer than the data, so the length has to come from n and not
        // from the capacity.
        std::vector<uint8_t> buf(c.data.size() + 16);
        uint32_t n = 0;
        FPKreadInto(c.name, 1, 1, 0, buf.data(), buf.size(), &n);
        EXPECT_EQ(gFileError, 0) << c.name;
        EXPECT_EQ(str(buf.data(), n), c.data) << c.name;
    }
}

// Offsets and lengths count unpacked bytes, so the loose file and the FBX entry must give the same
// answers. A length past the end is cut: offset 100 with length 50 in 120 bytes gives 20.
TEST_F(Files, OffsetAndLength) {
    std::string data;
    for (int i = 0; i < 120; ++i) data += char('a' + i % 26);
    testkit::writeFile(dir / "f.bin", data);
    writeArchive("p.fpk", {{"f.fbx", fbxOf(data), false}});
    ASSERT_EQ(FPKmount("p.fpk", 0, 0), 1);
    for (const char* name : {"f.bin", "f.fbx"}) {
        EXPECT_EQ(load(name, 0, 0), data) << name;
        EXPECT_EQ(load(name, 100, 50), data.substr(100, 20)) << name;
        EXPECT_EQ(load(name, 10, 5), data.substr(10, 5)) << name;
        EXPECT_EQ(load(name, 110, 0), data.substr(110)) << name << ": length 0 reads to the end";
        // 120 is the first offset past the data, so it already fails. 0xFFFFFFFF plus the length 1
        // wraps to 0 in 32 bits, so a check on that sum alone would let it through.
        for (uint32_t off : {120u, 121u, 0xFFFFFFFFu}) {
            EXPECT_EQ(load(name, off, 1), "") << name << " offset " << off;
            EXPECT_EQ(gFileError, kFileBadOffset) << name << " offset " << off;
        }
        std::vector<uint8_t> buf(200, 0);
        uint32_t n = 0;
        FPKreadInto(name, 1, 1, 0, buf.data(), buf.size(), &n, 100, 50);
        EXPECT_EQ(str(buf.data(), n), data.substr(100, 20)) << name;
    }
}

TEST_F(Files, ReadIntoRefusesDataLargerThanTheBuffer) {
    testkit::writeFile(dir / "f.bin", std::string(100, 'x'));
    writeArchive("p.fpk", {{"f.fbx", fbxOf(std::string(100, 'y')), false}});
    ASSERT_EQ(FPKmount("p.fpk", 0, 0), 1);
    for (const char* name : {"f.bin", "f.fbx"}) {
        // The buffer really holds 120 bytes while the call is told 99, so a stray write at index
        // 99 lands in owned memory and can be seen.
        std::vector<uint8_t> buf(120, 0);
        // Starts at 7 so that the 0 expected after the refusal must have been written by the call.
        uint32_t n = 7;
        FPKreadInto(name, 1, 1, 0, buf.data(), 99, &n);
        EXPECT_EQ(gFileError, kFileTooLarge) << name;
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(buf[99], 0) << name << ": nothing written past the capacity";
        FPKreadInto(name, 1, 1, 0, buf.data(), 100, &n);
        EXPECT_EQ(gFileError, 0) << name;
        EXPECT_EQ(n, 100u);
    }
    uint32_t n = 0;
    std::vector<uint8_t> buf(10);
    // The capacity is held against the part asked for, not the whole file: 100 bytes from offset
    // 95 leave 5, which fit in 10.
    FPKreadInto("f.bin", 1, 1, 0, buf.data(), buf.size(), &n, 95, 0);
    EXPECT_EQ(gFileError, 0) << "the part fits";
    EXPECT_EQ(n, 5u);
}

TEST_F(Files, BadFbxAndFailedUnscrambling) {
    testkit::writeFile(dir / "notfbx.FBX", "plain text, not packed");
    auto lying = fbxOf("short");
    // Byte 12 is the lowest byte of the size, so the true 5 becomes 255 while the body still
    // yields 5 bytes.
    lying[12] = 0xFF;  // unpacked size 255: the body ends early
    testkit::writeFile(dir / "lying.fbx", std::string(lying.begin(), lying.end()));
    auto huge = fbxOf("x");
    // Byte 15 is the highest byte of the size: 1 becomes 0x7F000001.
    huge[15] = 0x7F;  // claims 2 GiB from a few bytes
    testkit::writeFile(dir / "huge.fbx", std::string(huge.begin(), huge.end()));
    // An unpacked size of 0 is a failed load, loose or in an archive.
    const auto empty = fbxOf("");
    // FPKfbxSize also gives 0 for a header it refuses, so a packed empty file looks the same as a
    // bad one to its caller.
    ASSERT_EQ(FPKfbxSize(empty), 0u);
    testkit::writeFile(dir / "empty.fbx", std::string(empty.begin(), empty.end()));
    writeArchive("z.fpk", {{"zero.FBX", empty, false}, {"szero.fbx", empty, true}});
    ASSERT_EQ(FPKmount("z.fpk", 0, 0), 1);
    for (const char* name : {"notfbx.fbx", "lying.FBX", "huge.fbx", "empty.fbx", "zero.fbx", "szero.fbx"}) {
        uint32_t n = 9;
        // Owns the result so that a load that unexpectedly succeeds is still freed.
        const std::unique_ptr<uint8_t, FpkFree> p(FPKload(name, 1, 1, 0, &n));
        EXPECT_EQ(p.get(), nullptr) << name;
        EXPECT_EQ(gFileError, kFileFbxFailed) << name;
        EXPECT_EQ(n, 0u) << name;
    }
    // Frees slot 0, which the next archive is mounted into.
    FPKunmountAll();

    // A flagged entry scrambled with another key comes back as stored, without an error.
    FPKsetKey(1);
    // Built while key 1 is set; the archive key is put back before mounting, so the entry is read
    // with a key that does not fit it.
    writeArchive("p.fpk", {item("s.txt", "data!", true)});
    FPKsetKey(FPKarchiveKey());
    ASSERT_EQ(FPKmount("p.fpk", 0, 0), 1);
    const std::string got = load("s.txt");
    EXPECT_EQ(gFileError, 0);
    // Five bytes went in and 16 come back: the stored form is longer than the text and is handed
    // over whole, because the true length could not be recovered.
    EXPECT_EQ(got.size(), 16u);
    EXPECT_NE(got.substr(0, 5), "data!");
}

TEST_F(Files, LooseFilesAreFoundCaseInsensitively) {
    testkit::writeFile(dir / "Graph/Sub/BG01.Png", "pic");
    testkit::writeFile(dir / "\xe8\xa1\xa8/x.txt", "cp932 folder");  // U+8868, CP932 0x95 0x5C
    EXPECT_EQ(load("graph\\sub\\bg01.PNG"), "pic");
    EXPECT_EQ(load("GRAPH/SUB/bg01.png"), "pic");
    EXPECT_EQ(load("\x95\x5C\\x.txt"), "cp932 folder") << "the trail byte 0x5C is not a separator";
    EXPECT_EQ(load("graph\\sub"), "") << "a folder is not a file";
    EXPECT_EQ(gFileError, kFileOpenFailed);
    // A file added after the folder was listed is still found.
    EXPECT_EQ(load("graph\\late.txt"), "");
    // The miss above has already listed Graph, so finding the file now takes a fresh look at the
    // folder.
    testkit::writeFile(dir / "Graph/LATE.txt", "late");
    EXPECT_EQ(load("graph\\late.txt"), "late");
}

// Reading, saving and making folders must each refuse the same names, since any one of them could
// otherwise leave the game folder.
TEST_F(Files, NamesThatReachOutsideTheGameFolderAreRefused) {
    testkit::writeFile(dir / "inside/x.txt", "x");
    // The outside file really exists, so the failure comes from the name being refused and not
    // from a missing file.
    testkit::writeFile(dir.path().parent_path() / (dir.path().filename().string() + "-outside.txt"), "outside");
    const std::string outsideRel = "..\\" + dir.path().filename().string() + "-outside.txt";
    const std::string absolute = (dir / "inside/x.txt").string();
    // The second name would resolve back inside, yet ".." is refused wherever it leads. The
    // explicit length 14 keeps the zero byte and the "a" after the 12 characters of inside\x.txt;
    // without it the string would end there and be a valid name.
    for (const std::string& name :
         {outsideRel, std::string("inside\\..\\inside\\x.txt"), absolute, std::string("\\inside\\x.txt"),
          std::string("C:inside\\x.txt"), std::string("C:\\inside\\x.txt"), std::string("inside\\x.txt\0a", 14),
          std::string(300, 'a')}) {
        EXPECT_EQ(FPKexists(name, 1, 1), 0) << name;
        EXPECT_EQ(load(name), "") << name;
        EXPECT_EQ(gFileError, kFileOpenFailed) << name;
        FPKsave(name, "evil", 4);
        EXPECT_EQ(gFileError, kFileCreateFailed) << name;
        // The added \f makes the refused name a folder part, as the text after the last separator
        // is not created.
        EXPECT_EQ(FPKmakeDirs(name + "\\f"), 0) << name;
    }
    // This file stands beside the test folder, not in it, so the test removes it itself.
    std::filesystem::remove(dir.path().parent_path() / (dir.path().filename().string() + "-outside.txt"));
    EXPECT_EQ(load(".\\inside\\\\x.txt"), "x") << "'.' and doubled separators stay inside";
}

TEST_F(Files, SaveReplacesThroughATemporaryFile) {
    testkit::writeFile(dir / "Save/old.dat", "old contents");
    FPKsave("save\\OLD.DAT", "new", 3);
    EXPECT_EQ(gFileError, 0);
    EXPECT_EQ(testkit::readFile(dir / "Save/old.dat"), "new") << "the existing file is replaced in its own case";
    EXPECT_EQ(load("save\\old.dat"), "new");
    FPKsave("save\\fresh.dat", "f", 1);
    EXPECT_EQ(testkit::readFile(dir / "Save/fresh.dat"), "f");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Save")) files += e.is_regular_file();
    // The two are old.dat and fresh.dat; a leftover temporary file would make three.
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
    FPKsave("nofolder\\x.dat", "x", 1);
    EXPECT_EQ(gFileError, kFileCreateFailed) << "FPKsave creates no folders";

    // A folder that cannot be written keeps the old file whole.
    if (geteuid() != 0) {
        // Without write permission no new file can be made in the folder, so the save stops before
        // old.dat is touched. Root is not held by these bits, hence the check around this step.
        chmod((dir / "Save").c_str(), 0555);
        FPKsave("save\\old.dat", "lost?", 5);
        EXPECT_EQ(gFileError, kFileCreateFailed);
        EXPECT_EQ(testkit::readFile(dir / "Save/old.dat"), "new");
        // Write permission has to return before the next step creates a folder here.
        chmod((dir / "Save").c_str(), 0755);
    }
    // A folder where the file should be: the write fails and the temporary file goes.
    std::filesystem::create_directories(dir / "Save/taken.dat/x");
    // Here the temporary file can be created and only putting it in place fails, as a file cannot
    // replace a folder. That is why the code is a write failure and not a create failure.
    FPKsave("save\\taken.dat", "x", 1);
    EXPECT_EQ(gFileError, kFileWriteFailed);
    files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Save")) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// Only parts followed by a separator become folders: ScrBin\sub\a.gkx makes ScrBin and sub, while
// a trailing separator makes the last part a folder too.
TEST_F(Files, MakeDirsAndFileTime) {
    EXPECT_EQ(FPKmakeDirs("ScrBin\\sub\\a.gkx"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ScrBin/sub"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ScrBin/sub/a.gkx"));
    EXPECT_EQ(FPKmakeDirs("scrbin\\SUB\\other\\"), 1) << "existing folders are reused in their case";
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ScrBin/sub/other"));
    FPKsave("scrbin\\sub\\a.gkx", "gkx", 3);
    EXPECT_EQ(load("ScrBin\\sub\\a.gkx"), "gkx") << "the new folder's listing was refreshed";
    EXPECT_EQ(FPKmakeDirs("scrbin\\sub\\a.gkx\\b.txt"), 0) << "a file stands where a folder should be";

    uint64_t t = 0;
    ASSERT_EQ(FPKfileTime(t, "scrbin\\sub\\a.gkx"), 1);
    struct stat st {};
    stat((dir / "ScrBin/sub/a.gkx").c_str(), &st);
    // Windows file time counts 100-nanosecond ticks from 1601. The seconds from 1601 to 1970 are
    // added first, then seconds become ticks, so a file stamped at Unix time 0 gives
    // 116444736000000000.
    EXPECT_EQ(t, (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100);
    EXPECT_EQ(FPKfileTime(t, "missing.txt"), 0);
    EXPECT_EQ(gFileError, kFileOpenFailed);
}

TEST_F(Files, OpenFailureBoxRetryAndCancel) {
    auto h = host::makeHeadlessHost();
    // Taken before the move, because h is empty once the host is installed; this pointer is how
    // the test queues answers and reads the boxes shown.
    auto* answers = h->answers;
    host::install(std::move(h));
    uint32_t n = 0;
    // Cancel: code 16.
    EXPECT_EQ(FPKload("Graph\\missing.png", 1, 1, 1, &n), nullptr);
    EXPECT_EQ(gFileError, kFileCancelled);
    ASSERT_EQ(answers->shown().size(), 1u);
    EXPECT_EQ(answers->shown()[0].text, "Cannot open file 'Graph\\missing.png'");
    EXPECT_EQ(answers->shown()[0].buttons, host::Buttons::RetryCancel);
    // Retry, Retry: the file is put in place while the second box is up, so the second Retry
    // finds it (the folder was already listed without it).
    answers->queueAnswer(host::AnswerRetry);
    answers->queueAnswer(host::AnswerRetry);
    FPKexists("Graph\\missing.png", 1, 1);
    // Writes the file just before the second box is answered, then passes the box on to the
    // headless dialogs, which supply the queued Retry.
    struct PlaceOnSecondBox : host::Dialogs {
        host::Dialogs* inner;
        std::filesystem::path file;
        int shown = 0;
        int32_t messageBox(std::string_view t, std::string_view c, host::Buttons b, host::Icon i, int32_t d) override {
            if (++shown == 2) testkit::writeFile(file, "found");
            return inner->messageBox(t, c, b, i, d);
        }
    };
    auto wrapper = std::make_unique<PlaceOnSecondBox>();
    wrapper->inner = answers;
    wrapper->file = dir / "Graph/missing.png";
    auto* w = wrapper.get();
    // The installed dialogs are set aside rather than dropped, so they can be put back after the
    // load.
    std::unique_ptr<host::Dialogs> original = std::move(host::current().dialogs);
    host::current().dialogs = std::move(wrapper);
    uint8_t* p = FPKload("Graph\\missing.png", 1, 1, 1, &n);
    // Read before the original dialogs return, because that assignment destroys the wrapper w
    // points to.
    const int boxes = w->shown;
    host::current().dialogs = std::move(original);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(str(p, n), "found");
    EXPECT_EQ(gFileError, 0);
    FPKfree(p);
    // The first Retry still finds nothing and brings up the second box; the Retry after that
    // succeeds, so there is no third.
    EXPECT_EQ(boxes, 2);

    // On a worker thread no box is shown: the call acts as Cancel.
    const size_t before = answers->shown().size();
    // The worker's code is copied out inside the thread, since gFileError read here would be this
    // thread's own.
    int32_t workerError = 0;
    uint8_t* wp = nullptr;
    std::thread([&] {
        wp = FPKload("nothing.txt", 1, 1, 1, nullptr);
        workerError = gFileError;
    }).join();
    EXPECT_EQ(wp, nullptr);
    EXPECT_EQ(workerError, kFileCancelled);
    EXPECT_EQ(answers->shown().size(), before);
    EXPECT_EQ(gFileError, 0) << "each thread has its own error code";
}

// A dot counts as an extension only after the last separator and not as the first character of the
// name, so a.b\c and .gks have none.
TEST_F(Files, PathHelpers) {
    EXPECT_EQ(FPKext("a.b\\c"), "");
    EXPECT_EQ(FPKext("Graph\\abc.png"), "png");
    EXPECT_EQ(FPKext(".gks"), "");
    EXPECT_EQ(FPKext("a.tar.FBX"), "FBX");
    EXPECT_EQ(FPKext("x\x95\x5C.txt"), "txt");
    EXPECT_EQ(FPKfileName("Graph\\abc.png"), "abc.png");
    EXPECT_EQ(FPKfileName("C:abc"), "abc");
    EXPECT_EQ(FPKfileName("dir\\"), "");
    EXPECT_EQ(FPKfileName("\x95\x5C"
                          "abc"),
              "\x95\x5C"
              "abc")
        << "a trail byte 0x5C is no separator";
    // The dots stand at 1 and 2 and the result is 2; a name without one gives 0.
    EXPECT_EQ(FPKfindSep("a..b"), 2u);
    EXPECT_EQ(FPKfindSep("abc"), 0u);
    EXPECT_EQ(FPKdriveType("x"), kDriveFixed);
}

TEST_F(Files, ReallocKeepsTheOldBlockOnFailure) {
    // A null old block of size 0 makes this a plain allocation, and the zero flag clears it.
    auto* b = static_cast<uint8_t*>(MEMrealloc(kReallocZero, nullptr, 0, 10));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[9], 0);
    for (int i = 0; i < 10; ++i) b[i] = uint8_t(i + 1);
    // The block may move, so b is not used after this call; the first 4 of its 10 bytes carry
    // over.
    auto* s = static_cast<uint8_t*>(MEMrealloc(0, b, 10, 4));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(s, s + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(MEMrealloc(kReallocInPlaceOnly, s, 4, 2), s) << "a shrink in place keeps the block";
    // A null result leaves s valid and still owned by the caller, so it can be read below and is
    // freed once at the end.
    EXPECT_EQ(MEMrealloc(kReallocInPlaceOnly, s, 4, 8), nullptr);
    EXPECT_EQ(s[3], 4) << "the block stays after a failed growth";
    // Half the address range cannot be allocated, which forces the failure path.
    EXPECT_EQ(MEMrealloc(0, s, 4, SIZE_MAX / 2), nullptr);
    EXPECT_EQ(s[3], 4) << "and after a failed allocation";
    FPKfree(s);
}

}  // namespace
