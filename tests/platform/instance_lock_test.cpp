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
// fork of it letting go changes nothing), and free once it has ended, even when the fork (a
// message box's, say) runs on.
TEST(InstanceLock, ALockIsFreeOnceItsHolderEndedThoughAForkOfItRunsOn) {
    testkit::TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    int ready[2], stop[2], fork2[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(fork2), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char ok = SYSacquireInstanceLock("gsx-lock-test") ? 'y' : 'n';
        const pid_t child = fork();
        if (child == 0) {
            SYSreleaseInstanceLock();  // a fork's way out leaves the holder's lock as it is
            [[maybe_unused]] const ssize_t n = write(ready[1], "g", 1);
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
    const char ok = said[0] == 'g' ? said[1] : said[0];
    pid_t child = -1;
    ASSERT_EQ(read(fork2[0], &child, sizeof child), ssize_t(sizeof child));
    EXPECT_EQ(ok, 'y');
    EXPECT_FALSE(SYSacquireInstanceLock("gsx-lock-test")) << "taken while its holder runs";
    ASSERT_EQ(write(stop[1], "x", 1), 1);  // the holder ends
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(kill(child, 0), 0) << "the fork still runs";
    EXPECT_TRUE(SYSacquireInstanceLock("gsx-lock-test"));
    SYSreleaseInstanceLock();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], stop[0], stop[1], fork2[0], fork2[1]}) close(fd);
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
