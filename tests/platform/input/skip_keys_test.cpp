// The skip and auto keys with the default message key masks, the Key commands and the
// pointer moved by keys.
#include "input_fixture.h"
#include "platform/input/key_commands.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"

namespace {

using SkipKeys = InputTest;

constexpr uint32_t kSkipKeys = 0x100, kAutoKey = 0x1000000;

TEST_F(SkipKeys, ReleasingEndSkipsAllPages) {
    gScriptModeFlags = kSkipKeys | 0x20000 | 0x200000;
    script("1 key down 0xCF\n2 key up 0xCF\n");
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x400, 0u);  // on the press nothing yet
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x400, 0x400u);
    EXPECT_EQ(gScriptModeFlags & 0x800, 0x800u);  // derived: skipping
    EXPECT_EQ(gScriptModeFlags & 0x60000, 0u);    // mask 4: both filters off
    EXPECT_EQ(gScriptModeFlags & 0x200000, 0u);
    // The no-wait bit lasts only while a key of an enabled mask is down: none is.
    EXPECT_EQ(gScriptModeFlags & 0x8, 0u);
}

TEST_F(SkipKeys, HoldingCtrlSkipsWhileHeld) {
    gScriptModeFlags = kSkipKeys;
    script("1 key down 0x1D\n5 key up 0x1D\n");
    frame();
    EXPECT_EQ(gScriptModeFlags & (0x4 | 0x400), 0x4u | 0x400u);
    frames(3);
    EXPECT_EQ(gScriptModeFlags & 0x1000, 0u);
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x4, 0u);
    EXPECT_EQ(gScriptModeFlags & 0x1000, 0x1000u);  // the end of skipping is requested
}

TEST_F(SkipKeys, AKeyOfMaskSevenStopsSkipping) {
    gScriptModeFlags = kSkipKeys;
    SYSsetModeFlags(0x400, ModeOp::Set, ModeBy::Request);
    script("2 key down 0x1C\n");
    frame();  // no key down: the no-wait bit goes
    EXPECT_EQ(gScriptModeFlags & 0x8, 0u);
    EXPECT_EQ(gScriptModeFlags & 0x1000, 0u);
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x1000, 0x1000u);
}

TEST_F(SkipKeys, NoStopWhileTheSkipKeyItselfIsInUse) {
    gScriptModeFlags = kSkipKeys;
    SYSsetModeFlags(0x400, ModeOp::Set, ModeBy::Request);
    gScriptModeFlags &= ~0x8u;
    script("1 key down 0xCF\n");  // End: mask 7 and mask 4 alike
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x1000, 0u);
}

TEST_F(SkipKeys, NothingWithoutTheEnableBitOrWhileTheMessageWindowIsHidden) {
    EXPECT_EQ(gScriptModeFlags, 0x01000100u);  // the start value enables the skip and auto keys
    gScriptModeFlags = 0;
    script("1 key down 0xCF\n2 key up 0xCF\n");
    frames(2);
    EXPECT_EQ(gScriptModeFlags & 0x400, 0u);
    gScriptModeFlags = kSkipKeys;
    gMsgHidden = 1;
    script("3 key down 0xCF\n4 key up 0xCF\n");
    frames(2);
    EXPECT_EQ(gScriptModeFlags & 0x400, 0u);
    gMsgHidden = 0;
    gCursorHide = 0x10000;  // byte 2: a popup menu is open
    script("5 key down 0xCF\n6 key up 0xCF\n");
    frames(2);
    EXPECT_EQ(gScriptModeFlags & 0x400, 0u);
}

TEST_F(SkipKeys, ReleasingDeleteStartsAutoModeOrEndsSkipping) {
    gScriptModeFlags = kAutoKey;
    script("1 key down 0xD3\n2 key up 0xD3\n");
    frames(2);
    EXPECT_EQ(gScriptModeFlags & 0x4000000, 0x4000000u);
    EXPECT_EQ(gScriptModeFlags & 0x8000000, 0x8000000u);

    gScriptModeFlags = kAutoKey;
    SYSsetModeFlags(0x400, ModeOp::Set, ModeBy::Request);
    script("3 key down 0x20\n4 key up 0x20\n");  // D
    frames(2);
    EXPECT_EQ(gScriptModeFlags & (0x400 | 0x800 | 0x4000000), 0u);
}

TEST_F(SkipKeys, AKeyOfMaskNineStopsAutoMode) {
    gScriptModeFlags = kAutoKey;
    SYSsetModeFlags(0x4000000, ModeOp::Set, ModeBy::Request);
    script("2 key down 0xCB\n");  // Left
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x8, 0u);
    frame();
    EXPECT_EQ(gScriptModeFlags & 0x10000000, 0x10000000u);
}

TEST_F(SkipKeys, KeyStatusCommands) {
    script("1 key down 0x1C\n");
    frame();
    struct Case {
        int kind;
        uint32_t want;
    };
    const Case get[] = {{1, 0x8000110}, {2, 0x8000110},   {3, 0},           {4, 0x8000110}, {0, 0x8000110},
                        {7, 0x8000110}, {128, 0x8000110}, {130, 0x8000110}, {131, 0}};
    for (const Case& c : get) EXPECT_EQ(INPkeyStsGet(c.kind), c.want) << c.kind;
    INPkeyStsSet(3, 0x10, 1);
    EXPECT_EQ(INPkeyStsGet(3), 0x10u);
    INPkeyStsSet(2, 0x100, 2);
    EXPECT_EQ(INPkeyStsGet(2), 0x8000010u);
    INPkeyStsSet(9, 5, 0);
    EXPECT_EQ(INPkeyStsGet(0), 5u);
    EXPECT_EQ(INPkeyStsGet(128), 0x8000110u);  // the unfiltered copy is not touched
    EXPECT_EQ(INPkeyJumpDue(0x10, 0), 1);
    EXPECT_EQ(INPkeyJumpDue(0x10, 1), 0);  // held is 5 now
    frame();
    EXPECT_EQ(INPkeyJumpDue(0x10, 0), 0);
    EXPECT_EQ(INPkeyJumpDue(0x10, 1), 1);
    INPkeyReset();
    EXPECT_EQ(INPkeyStsGet(0), 0u);
    EXPECT_EQ(INPkeyStsGet(128), 0u);
    EXPECT_EQ(gPlatform.input.prevWords.held, 0u);
}

TEST_F(SkipKeys, KeyStsSetShowsAButtonForTheRestOfTheFrame) {
    frame();
    INPkeyStsSet(2, 0x10, 1);
    EXPECT_EQ(gPlatform.input.words.pressed, 0x10u);
    frame();
    EXPECT_EQ(gPlatform.input.words.pressed, 0u);
}

TEST_F(SkipKeys, PointerMovedByKeys) {
    INPkeyMouse(1);
    script(
        "1 mouse 400 300\n1 key down 0xCD\n2 key up 0xCD\n3 key down 0x2A\n3 key down 0xD0\n"
        "4 key up 0xD0\n4 key up 0x2A\n5 key down 0x1D\n5 key down 0xCB\n6 key up 0xCB\n6 key up 0x1D\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 412);  // Right: 12
    EXPECT_EQ(hh->capture->warpX(), 412);
    frame();
    frame();
    EXPECT_EQ(gPlatform.input.mouseY, 304);  // Shift + Down: 4
    frame();
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 376);  // Ctrl + Left: 36
    frame();
}

// In a window the keys move the pointer as far as the desktop's edge, past the page; in full
// screen the page is the desktop.
TEST_F(SkipKeys, PointerMovedByKeysStopsAtTheDesktopsEdge) {
    struct Case {
        int32_t full, x, y, wantX, wantY;
    } cases[] = {{0, 790, 590, 826, 626}, {0, 1900, 1070, 1919, 1079}, {1, 790, 590, 799, 599}};
    gPlatform.desktopWidth = 1920;
    gPlatform.desktopHeight = 1080;
    INPkeyMouse(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        gPlatform.fullScreen = c.full;
        const std::string p = std::to_string(n + 1), q = std::to_string(n + 2);
        script(p + " mouse " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n" + p + " key down 0x1D\n" + q +
               " key down 0xCD\n" + q + " key down 0xD0\n");
        frames(2);
        EXPECT_EQ(gPlatform.input.mouseX, c.wantX);
        EXPECT_EQ(gPlatform.input.mouseY, c.wantY);
        script(std::to_string(n + 1) + " key up 0xCD\n" + std::to_string(n + 1) + " key up 0xD0\n" +
               std::to_string(n + 1) + " key up 0x1D\n");
        frame();
    }
    gPlatform.fullScreen = 0;
    gPlatform.desktopWidth = gPlatform.desktopHeight = 0;
}

}  // namespace
