// Starts beside a running game share its home: a headless start next to a windowed game
// that saves every frame removes nothing of a write in flight, while a temporary file whose
// writer has ended (a start killed mid-write) goes at the next start, and a start alone in the
// home removes every one.
#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/files/replace_file.h"
#include "testkit/game_run.h"

namespace {

namespace fs = std::filesystem;

// Writes the global save every frame, a new value each time.
const std::string kSaver =
    ":start\nISaveGbl\nISaveGbl\n:loop\n@2100 = @2100 + 1\nIGblValSet 100, 2100, 1\nWait 1\nJump \"loop\"\n";

// The temporary files in the home, wherever they lie in it.
int temps(const fs::path& home) {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
        n += FPKisLeftoverTemp(it->path().filename().string()) ? 1 : 0;
    return n;
}

// A temporary file in dir named as a writer that has ended names its own.
fs::path goneWritersTemp(const fs::path& dir) {
    int p[2];
    if (::pipe(p) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string made = FPKmakeTempFile(dir.string(), "ZN4P_s00.dat");
        (void)!::write(p[1], made.data(), made.size());
        ::_exit(0);
    }
    ::close(p[1]);
    std::string made;
    char buf[512];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) made.append(buf, size_t(n));
    ::close(p[0]);
    ::waitpid(child, nullptr, 0);
    return made;
}

bool waitFor(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(E2eHomesBeside, AHeadlessStartBesideAWindowedGameRemovesNothingOfItsWrites) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    testkit::Game g;
    g.source(kSaver);
    const fs::path home = g.home(), save = home / "ZN4P_gbl.dat";
    testkit::TempDir windowScratch, headlessScratch;
    // The windowed game, saving every frame until it is stopped.
    const std::string windowed = testkit::playCommand(
        g.dir.path(),
        {.frames = 0, .vars = false, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = windowScratch.path(), .headless = false});
    const fs::path out = windowScratch / "out.txt";
    const pid_t game = ::fork();
    if (game == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", (windowed + " >'" + out.string() + "' 2>&1").c_str(), nullptr);
        ::_exit(127);
    }
    ASSERT_TRUE(waitFor([&] { return fs::exists(save); }, 120)) << testkit::readFile(out);
    // A start killed on the way left a temporary file of a writer that is gone; a write in
    // flight, one of a writer still running (this test, as the windowed game might be).
    fs::create_directories(home / "Save");
    const fs::path gone = goneWritersTemp(home / "Save");
    ASSERT_FALSE(gone.empty());
    ASSERT_TRUE(fs::exists(gone));
    const fs::path live = FPKmakeTempFile((home / "Save").string(), "ZN4P_s01.dat");
    ASSERT_FALSE(live.empty());
    int removedTheGone = 0;
    for (int i = 0; i < 12; ++i) {
        const testkit::GameRun r =
            testkit::play(g.dir.path(), {.frames = 2, .prefix = "GSX_DEBUG_OUT=1 ", .scratch = headlessScratch.path()});
        EXPECT_EQ(r.status, 0) << r.output;
        if (r.output.find("Removed 1 temporary files") != std::string::npos) ++removedTheGone;
        EXPECT_EQ(r.output.find("Removed 2"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists(gone)) << "the gone writer's file stays";
    EXPECT_TRUE(fs::exists(live)) << "a write in flight was removed";
    EXPECT_EQ(removedTheGone, 1) << "only the gone writer's file was removed";
    EXPECT_EQ(::waitpid(game, nullptr, WNOHANG), 0) << "the windowed game ran all along\n" << testkit::readFile(out);
    ::kill(-game, SIGKILL);
    int status = 0;
    ::waitpid(game, &status, 0);
    // The shell is reaped at once; the game under it, and the home's lock it holds, may take
    // a moment longer to go.
    ASSERT_TRUE(waitFor([&] { return ::kill(-game, 0) != 0 && errno == ESRCH; }, 60)) << "the game stays";
    const std::string said = testkit::readFile(out);
    EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
    EXPECT_EQ(said.find("not written"), std::string::npos) << said;
    // Killed, the windowed game may have left a file in flight: the next start removes it.
    const testkit::GameRun next = testkit::play(g.dir.path(), {.frames = 2, .scratch = headlessScratch.path()});
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(temps(home), 0) << "alone in the home, a start removes every temporary file";
}

}  // namespace
