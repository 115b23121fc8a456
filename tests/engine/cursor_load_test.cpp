// A game that saves with one cursor file, shows another, then loads: the pointer the desktop
// shows is the saved one again. The game runs in this process on the headless host, so the
// pointer's picture can be looked at pass by pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/cursor_bytes.h"
#include "engine/main_loop.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "testkit/fresh_game.h"
#include "testkit/testkit.h"

namespace {

namespace cb = cursorbytes;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// The top-left pixel of the pointer the desktop shows, 0 when none is shown.
uint32_t shownPointer(const host::CaptureDisplay& d) {
    const host::CaptureDisplay::CursorShape* s = d.cursorShape(d.cursor());
    if (!s || s->bgra.size() < 4) return 0;
    const uint8_t* p = s->bgra.data();
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

TEST(CursorLoad, ALoadShowsThePointerOfTheSavedPage) {
    testkit::TempDir game;
    testkit::writeFile(game / "Cursor" / "a.cur", cb::cur32(32, 32, 0, 0, kRed));
    testkit::writeFile(game / "Cursor" / "b.cur", cb::cur32(32, 32, 0, 0, kBlue));
    // Variables from 2,000 on are not saved: @2100 tells the load apart from the first run.
    testkit::writeFile(game / "_system.gks",
                       ":start\nIFileSet 0, \"_system.gks\"\nIPageInit\n"
                       "Mouse 255, \"b\"\nIPageStart 1\nIf @2100 > 0 \"loaded\"\nISave 1\n"
                       "Mouse 1, \"a\"\n@2100 = 1\nWait 80\nILoad 1\nJump \"idle\"\n"
                       ":loaded\n@2102 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    host::HeadlessHost* hh = testkit::freshHeadlessGame();
    std::vector<uint32_t> before, after;  // the pointer shown in each pass before and after the load
    LaunchOptions o;
    o.gameFolder = game.path().string();
    o.lockName = "gsx-cursor-load-test-" + std::to_string(getpid());
    o.drainEventsBeforePass = true;
    o.beforePass = [&](int64_t p) {
        if (SCRgetVar(2102)) after.push_back(shownPointer(*hh->capture));
        else if (SCRgetVar(2100)) before.push_back(shownPointer(*hh->capture));
        hh->scripted->beginPass(p);
        return p < 60;
    };
    EXPECT_EQ(WinMain(o), kExitNormal);
    host::uninstall();
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(before.back(), kRed);
    for (uint32_t c : after) EXPECT_EQ(c, kBlue);
}

}  // namespace
