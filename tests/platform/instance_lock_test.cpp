// One headless run per game folder, however the folder is named: with a trailing slash, a
// "." step or through a link, a second run on a folder in use is refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/instance_lock.h"
#include "testkit/testkit.h"

namespace {

TEST(InstanceLock, FolderNamesResolveToOnePath) {
    testkit::TempDir dir;
    std::filesystem::create_directories(dir / "game");
    std::filesystem::create_directory_symlink(dir / "game", dir / "link");
    const std::string base = SYSresolvedFolder((dir / "game").string());
    EXPECT_FALSE(base.empty());
    for (const std::string& name : {(dir / "game").string() + "/", (dir / "game").string() + "//",
                                    (dir / "game").string() + "/.", (dir / "link").string() + "/"})
        EXPECT_EQ(SYSresolvedFolder(name), base) << name;
    EXPECT_NE(SYSresolvedFolder((dir / "other").string()), base);
    EXPECT_EQ(SYSresolvedFolder((dir / "other").string() + "/"), SYSresolvedFolder((dir / "other").string()));
}

TEST(InstanceLock, ASecondRunOnTheSameFolderByAnotherNameIsRefused) {
    testkit::TempDir game;
    testkit::writeFile(game / "_system.gks", ":loop\nWait 1\nJump \"loop\"\n");
    std::filesystem::create_directory_symlink(game.path(), game.path().string() + "-link");
    const std::string gsx = "'" + testkit::builtProgram("gsx").string() + "' ";
    const std::string folder = game.path().string();
    // The first run holds the folder once a run by the same name is refused (a run that wins
    // the race for the lock makes the first one exit: it is started again); then every other
    // name of the folder is refused too.
    const std::string first = gsx + "'" + folder + "' --headless --frames 2000000000";
    const std::string script =
        "pid=\nfor i in $(seq 200); do\n"
        "  if [ -z \"$pid\" ] || ! kill -0 $pid 2>/dev/null; then " +
        first + " & pid=$!; sleep 0.05; fi\n  " + gsx + "'" + folder +
        "' --headless --frames 1; [ $? -eq 3 ] && break\ndone\n"
        "for f in '" +
        folder + "/' '" + folder + "//' '" + folder + "/.' '" + folder + "-link'; do " + gsx +
        "\"$f\" --headless --frames 1; echo \"status $?\"; done\n"
        "kill -9 $pid; wait $pid 2>/dev/null\n";
    const auto r = testkit::run(script, 240);
    std::filesystem::remove(game.path().string() + "-link");
    size_t refused = 0;
    for (size_t at = r.output.find("status 3"); at != std::string::npos; at = r.output.find("status 3", at + 1))
        ++refused;
    EXPECT_EQ(refused, 4u) << r.output;
}

// The lock belongs to the process that took it: it is refused while that process runs (a
// fork of it letting go changes nothing, and a fork asking for it does not hold it), and free
// once it has ended, even when the fork runs on.
TEST(InstanceLock, ALockIsFreeOnceItsHolderEndedThoughAForkOfItRunsOn) {
    testkit::TempDir dir;
    SYSsetLockFolder(dir.path().string());
    int ready[2], stop[2], fork2[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(fork2), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char ok = SYSacquireInstanceLock("gsx-lock-test") == LockResult::Taken ? 'y' : 'n';
        const pid_t child = fork();
        if (child == 0) {
            // Its copy of the holder's file holds nothing: asked, the lock is held by another.
            const char held = SYSacquireInstanceLock("gsx-lock-test") == LockResult::Held ? 'h' : 't';
            SYSreleaseInstanceLock();  // a fork's way out leaves the holder's lock as it is
            [[maybe_unused]] const ssize_t n = write(ready[1], &held, 1);
            for (;;) pause();  // runs on until killed
        }
        [[maybe_unused]] ssize_t n = write(fork2[1], &child, sizeof child);
        n = write(ready[1], &ok, 1);
        char c;
        n = read(stop[0], &c, 1);
        _exit(0);  // ends holding the lock, as a killed or lost process would
    }
    char said[2] = {};
    ASSERT_EQ(read(ready[0], &said[0], 1), 1);
    ASSERT_EQ(read(ready[0], &said[1], 1), 1);
    const bool forkFirst = said[0] == 'h' || said[0] == 't';
    const char ok = forkFirst ? said[1] : said[0], forkSaw = forkFirst ? said[0] : said[1];
    EXPECT_EQ(forkSaw, 'h') << "the fork took the lock its parent holds";
    pid_t child = -1;
    ASSERT_EQ(read(fork2[0], &child, sizeof child), ssize_t(sizeof child));
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(SYSacquireInstanceLock("gsx-lock-test"), LockResult::Held) << "taken while its holder runs";
    ASSERT_EQ(write(stop[1], "x", 1), 1);  // the holder ends
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(kill(child, 0), 0) << "the fork still runs";
    EXPECT_EQ(SYSacquireInstanceLock("gsx-lock-test"), LockResult::Taken);
    SYSreleaseInstanceLock();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], stop[0], stop[1], fork2[0], fork2[1]}) close(fd);
    SYSsetLockFolder("");
}

// What stands at the lock's path decides nothing about another instance: a folder, a link
// (to a file or to nothing) or a folder the user cannot write is an error that names it.
TEST(InstanceLock, AnUnusableLockPathIsAnErrorSayingWhatIsWrongNotAnotherInstance) {
    struct Case {
        const char* what;
        const char* says;
    } cases[] = {
        {"folder", "is a folder"},
        {"link to a file", "is a link"},
        {"link to nothing", "is a link"},
        {"unwritable folder", "Permission denied"},
        {"old lock file", ""},
    };
    for (const Case& c : cases) {
        testkit::TempDir dir;
        const std::filesystem::path lock = dir / "gsx-lock-test.lock";
        const std::string what = c.what;
        if (what == "folder") std::filesystem::create_directory(lock);
        if (what == "link to a file") {
            testkit::writeFile(dir / "elsewhere", "x");
            std::filesystem::create_symlink(dir / "elsewhere", lock);
        }
        if (what == "link to nothing") std::filesystem::create_symlink(dir / "nothing", lock);
        if (what == "old lock file") testkit::writeFile(lock, "");
        if (what == "unwritable folder") std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
        // Run in a child: as the superuser, it gives up its rights first, as every folder
        // is writable to the superuser.
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && what == "unwritable folder" && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(9);
            SYSsetLockFolder(dir.path().string());
            std::string why;
            const LockResult r = SYSacquireInstanceLock("gsx-lock-test", &why);
            const std::string said = std::to_string(int(r)) + " " + why;
            [[maybe_unused]] const ssize_t n = write(out[1], said.data(), said.size());
            _exit(0);
        }
        close(out[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0700));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        if (!*c.says) {
            EXPECT_EQ(said.substr(0, 2), std::to_string(int(LockResult::Taken)) + " ") << c.what << ": " << said;
            continue;
        }
        EXPECT_EQ(said.substr(0, 2), std::to_string(int(LockResult::Unusable)) + " ") << c.what << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(lock.string()), std::string::npos) << c.what << ": " << said;
    }
}

// The lock does not follow the environment: a second start with another XDG_RUNTIME_DIR, or
// none, or another HOME, meets the first one's lock.
TEST(InstanceLock, TwoStartsWithDifferentRuntimeFoldersMeetOneLock) {
    testkit::TempDir game, runA, runB;
    // The first run says it has started by writing its global save.
    testkit::writeFile(game / "_system.gks", ":start\nISaveGbl\nISaveGbl\n:loop\nWait 1\nJump \"loop\"\n");
    const std::string gsx = "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() + "' --headless";
    const std::string script = "XDG_RUNTIME_DIR='" + runA.path().string() + "' " + gsx +
                               " --frames 2000000000 & pid=$!\n"
                               "for i in $(seq 600); do [ -f '" +
                               (testkit::saveHome(game.path()) / "ZN4P_gbl.dat").string() +
                               "' ] && break; sleep 0.1; done\n"
                               "for env in \"XDG_RUNTIME_DIR='" +
                               runB.path().string() + "'\" \"XDG_RUNTIME_DIR=\" \"HOME='" + runB.path().string() +
                               "'\"; do env $env " + gsx +
                               " --frames 1; echo \"status $?\"; done\n"
                               "kill -9 $pid; wait $pid 2>/dev/null\n";
    const auto r = testkit::run("unset XDG_RUNTIME_DIR\n" + script, 240);
    size_t refused = 0;
    for (size_t at = r.output.find("status 3"); at != std::string::npos; at = r.output.find("status 3", at + 1))
        ++refused;
    EXPECT_EQ(refused, 3u) << r.output;
}

}  // namespace
