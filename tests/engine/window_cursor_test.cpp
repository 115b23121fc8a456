// The game's cursor across a display switch made by the window procedure's Alt+Return.
#include <filesystem>
#include <string>

#include "platform/files/files.h"
#include "platform/input/cursor_bytes.h"
#include "platform/system/environment.h"
#include "testkit/testkit.h"
#include "window_input_fixture.h"

namespace {

namespace cb = cursorbytes;

class Cursor : public WindowInputTest {
protected:
    void SetUp() override {
        WindowInputTest::SetUp();
        ASSERT_TRUE(SYSinitEnvironment(game.path().string()));
        FPKinitFiles();
        SAVsetGlobalFlag(11);
    }
    void put(const std::string& name, const std::string& bytes) { cb::putGameFile(game.path(), name, bytes); }
    // Lives as long as the test, so the cursor file is still on disk when the display switch loads
    // it again.
    testkit::TempDir game;
};

TEST_F(Cursor, DisplaySwitchReloadsTheCursor) {
    gEngine.gameStarted = gPlatform.engineRunning = 1;
    put("hand.cur", cb::cur32(32, 32, 0, 0, 0xFFFFFFFF));
    // The file must exist before this call. The name is given without an extension, and the path
    // recorded ends in .CUR although the file was written as .cur.
    INPmouseCmd(255, "hand");
    script("1 key down 0x1C alt\n");
    frame();
    EXPECT_EQ(gPlatform.fullScreen, 1);
    EXPECT_EQ(gPlatform.cursorHandle, 1);
    EXPECT_STREQ(gPlatform.cursorPath, "hand.CUR");
    // Exactly one live cursor after the switch shows that the reload did not leave the earlier one
    // behind.
    EXPECT_EQ(hh->capture->liveCursors(), 1);
    EXPECT_NE(hh->capture->cursor(), host::Display::kCursorHidden);
}

}  // namespace
