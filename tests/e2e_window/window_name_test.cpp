// The window's name as every reader on the desktop sees it: WM_NAME (what twm and older tools
// read, Compound Text or UTF8_STRING) and _NET_WM_NAME (UTF-8) both carry a Japanese title
// whole, whatever the game's locale; xprop reads them under a Japanese locale, as a Japanese
// desktop's tools would.
#include <gtest/gtest.h>

#include <string>

#include "desktop_script.h"
#include "testkit/testkit.h"

namespace {

// "庭への散歩" in CP932, the game's title.
const std::string kTitle = "\x92\xEB\x82\xD6\x82\xCC\x8E\x55\x95\xE0";

TEST(WindowName, AJapaneseTitleIsWholeInBothNames) {
    if (testkit::run("command -v Xvfb && command -v xdotool && command -v xprop", 10).status != 0)
        GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
    testkit::TempDir scratch, game;
    testkit::writeFile(game / "_system.gks", ":start\nRegSetStr 100, 16, \"" + kTitle +
                                                 "\"\nSetAppInfo 0, 100\n:loop\nWait 1\nJump \"loop\"\n");
    const std::string dir = scratch.path().string();
    const std::string reader = testkit::localeWords("ja_JP.UTF-8");
    for (const std::string locale : {"ja_JP.UTF-8", "ja_JP.eucJP", "C"}) {
        SCOPED_TRACE(locale);
        // The names once the game has named its window (up to 20 s), then the game ends.
        const std::string script =
            desktopStartFunction(dir) + "export GSX_LOCK_DIR='" + dir + "/run' XDG_RUNTIME_DIR='" + dir +
            "/run' SDL_AUDIODRIVER=dummy\nmkdir -p \"$GSX_LOCK_DIR\"\nunset WAYLAND_DISPLAY\n"
            "desktop 800x700 bare || exit 1\n" +
            testkit::localeWords(locale) + "'" + testkit::builtProgram("gsx").string() + "' '" + game.path().string() +
            "' & pid=$!\n"
            "for i in $(seq 80); do\n"
            "  for w in $(xdotool search --pid $pid 2>/dev/null); do\n"
            "    " +
            reader +
            "xprop -id $w _NET_WM_NAME 2>/dev/null | grep -q '散歩' && break 2\n"
            "  done; w=; sleep 0.25\n"
            "done\n"
            "[ -n \"$w\" ] && " +
            reader + "xprop -id $w WM_NAME _NET_WM_NAME || echo unnamed\nkill $pid; wait $pid\n";
        const auto r = testkit::run(script, 120);
        EXPECT_EQ(r.output.find("unnamed"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("_NET_WM_NAME(UTF8_STRING) = \"庭への散歩\""), std::string::npos) << r.output;
        // Compound Text where the locale's converters hold the title; UTF-8 in the C locale.
        const std::string kind = locale == "C" ? "UTF8_STRING" : "COMPOUND_TEXT";
        EXPECT_NE(r.output.find("WM_NAME(" + kind + ") = \"庭への散歩\""), std::string::npos) << r.output;
    }
}

}  // namespace
