// One headless run per game folder, however the folder is named: with a trailing slash, a
// "." step or through a link, a second run on a folder in use is refused.
#include <gtest/gtest.h>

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

}  // namespace
