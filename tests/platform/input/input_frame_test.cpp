// The per-frame input on the headless host: edges and held states, the key map, the
// repeats, the filters, the pointer rule, the wheel and the controllers.
#include <vector>

#include "host/key_codes.h"
#include "input_fixture.h"
#include "platform/input/input_devices.h"
#include "platform/input/key_map.h"
#include "platform/platform_state.h"

namespace {

using Input = InputTest;

constexpr int kReturn = host::kKeyReturn;  // "0x1C" in the scripts

TEST_F(Input, EdgesAndHeldStatesOverFrames) {
    script("1 key down 0x1C\n4 key up 0x1C\n");
    struct Want {
        uint8_t down, up, held, prev;
        uint32_t pressed, released, heldWord;
    };
    const Want want[] = {
        {0x80, 0, 0x80, 0, 0x8000110, 0, 0x8000110},  // frame 1: pressed
        {0, 0, 0x80, 0x80, 0, 0, 0x8000110},          // frames 2, 3: held
        {0, 0, 0x80, 0x80, 0, 0, 0x8000110},
        {0, 0x80, 0, 0x80, 0, 0x8000110, 0},  // frame 4: released
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const Want& w : want) {
        frame();
        SCOPED_TRACE(n);
        EXPECT_EQ(gPlatform.input.keys.down[kReturn], w.down);
        EXPECT_EQ(gPlatform.input.keys.up[kReturn], w.up);
        EXPECT_EQ(gPlatform.input.keys.held[kReturn], w.held);
        EXPECT_EQ(gPlatform.input.keys.prevHeld[kReturn], w.prev);
        EXPECT_EQ(gPlatform.input.words.pressed, w.pressed);
        EXPECT_EQ(gPlatform.input.words.released, w.released);
        EXPECT_EQ(gPlatform.input.words.held, w.heldWord);
    }
}

// A tap between two frames (its press and its release before the same frame) shows both
// edges in that frame and nothing in the next, for a key, a controller button and a click
// alike; a second key of the same buttons held meanwhile stays held.
TEST_F(Input, ATapBetweenTwoFramesShowsBothEdgesInTheNext) {
    struct Case {
        const char* what;
        std::string down, up;
        int code;
        uint32_t word, mouse;
    };
    const Case taps[] = {
        {"Space", "key down 0x39", "key up 0x39", 0x39, 0x110, 0},
        {"controller button 1", "joy 0 button 0 down", "joy 0 button 0 up", 0x130, 0x110, 0},
        {"left click", "button left down", "button left up", host::kKeyMouse1, 0x10110, 1},
    };
    constexpr uint32_t kZ = 0x110;  // Z: the same buttons as Space
    for (const Case& t : taps) {
        for (const bool withZ : {false, true}) {
            SCOPED_TRACE(std::string(t.what) + (withZ ? " with Z held" : ""));
            SetUp();
            script("1 joy 0 plug\n" + std::string(withZ ? "1 key down 0x2C\n" : "") + "2 " + t.down + "\n2 " + t.up +
                   "\n" + (withZ ? "4 key up 0x2C\n" : ""));
            const uint32_t z = withZ ? kZ : 0;
            struct Want {
                uint8_t down, up, held;
                uint32_t pressed, released, heldWord, mousePressed, mouseReleased, mouseDown;
            };
            const Want want[] = {
                {0, 0, 0, z, 0, z, 0, 0, 0},                                             // frame 1
                {0x80, 0x80, 0, t.word, t.word, t.word | z, t.mouse, t.mouse, t.mouse},  // frame 2: the tap
                {0, 0, 0, 0, 0, z, 0, 0, 0},                                             // frame 3: nothing more of it
            };
            for (const Want& w : want) {
                frame();
                SCOPED_TRACE(n);
                EXPECT_EQ(gPlatform.input.keys.down[size_t(t.code)], w.down);
                EXPECT_EQ(gPlatform.input.keys.up[size_t(t.code)], w.up);
                EXPECT_EQ(gPlatform.input.keys.held[size_t(t.code)], w.held);
                EXPECT_EQ(gPlatform.input.words.pressed, w.pressed);
                EXPECT_EQ(gPlatform.input.words.released, w.released);
                EXPECT_EQ(gPlatform.input.words.held, w.heldWord);
                EXPECT_EQ(gPlatform.input.mouse.pressed, w.mousePressed);
                EXPECT_EQ(gPlatform.input.mouse.released, w.mouseReleased);
                EXPECT_EQ(gPlatform.input.mouse.down, w.mouseDown);
            }
            TearDown();
            n = 0;
        }
    }
    SetUp();
}

TEST_F(Input, AutoRepeatOfTheKeyboardIsNotAPress) {
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.key = kReturn;
    dispatch(e);
    INPupdateFrame();
    e.button = 1;  // the keyboard's own repeat
    dispatch(e);
    INPupdateFrame();
    EXPECT_EQ(gPlatform.input.keys.down[kReturn], 0);
    EXPECT_EQ(gPlatform.input.keys.held[kReturn], 0x80);
}

// Each key alone, read in the unfiltered held word: the rows of the key map.
TEST_F(Input, KeyMapRows) {
    struct Case {
        const char* event;
        uint32_t held;
    };
    const Case cases[] = {
        {"key down 0xCB", 0x1},                         // Left
        {"key down 0x4B", 0x1},                         // keypad 4
        {"key down 0xCD", 0x2},                         // Right
        {"key down 0x48", 0x4},                         // keypad 8
        {"key down 0xD0", 0x8},                         // Down
        {"key down 0x1C", 0x10 | 0x100 | 0x8000000},    // Return
        {"key down 0x9C", 0x10 | 0x100 | 0x8000000},    // keypad Enter
        {"key down 0x39", 0x10 | 0x100},                // Space
        {"key down 0x2C", 0x10 | 0x100},                // Z
        {"key down 0x52", 0x20 | 0x200},                // keypad 0
        {"key down 0x2D", 0x20 | 0x200},                // X
        {"key down 0x3B", 0x40},                        // F1
        {"key down 0x01", 0x80 | 0x200 | 0x10000000},   // Escape
        {"key down 0x2E", 0x400},                       // C
        {"key down 0x1E", 0x800},                       // A
        {"key down 0xD2", 0x1000},                      // Insert
        {"key down 0xB5", 0x1000},                      // keypad /
        {"key down 0xD3", 0x2000 | 0x1000000},          // Delete
        {"key down 0x4A", 0x2000},                      // keypad -
        {"key down 0xC7", 0x4000},                      // Home
        {"key down 0x11", 0x4000 | 0x400000},           // W
        {"key down 0xCF", 0x8000},                      // End
        {"key down 0x12", 0x8000},                      // E
        {"key down 0x1D", 0x400000},                    // left Ctrl
        {"key down 0x9D", 0x400000},                    // right Ctrl
        {"key down 0x10", 0x800000},                    // Q
        {"key down 0x36", 0x800000},                    // right Shift
        {"key down 0x0E", 0x2000000},                   // Backspace
        {"key down 0x0F", 0x4000000},                   // Tab
        {"key down 0xC9", 0x40000000},                  // Page Up
        {"key down 0xD1", 0x80000000},                  // Page Down
        {"key down 0x30", 0},                           // B: no button
        {"button left down", 0x10 | 0x100 | 0x10000},   // mouse 1
        {"button right down", 0x20 | 0x200 | 0x20000},  // mouse 2
        {"button middle down", 0x8000 | 0x4000000},     // mouse 3
        {"button x1 down", 0x1000},                     // mouse 4
        {"button x2 down", 0x4000},                     // mouse 5
        {"wheel 120", 0x40000000},                      // wheel up
        {"wheel -120", 0x80000000},                     // wheel down
        {"joy 0 axis 0 0", 0x1},                        // controller 1 X-
        {"joy 0 axis 1 65535", 0x8},                    // Y+
        {"joy 0 button 0 down", 0x10 | 0x100},          // button 1
        {"joy 0 button 1 down", 0x20 | 0x200},          // button 2
        {"joy 0 button 2 down", 0x400 | 0x40000000},    // button 3
        {"joy 0 button 3 down", 0x800 | 0x80000000},    // button 4
        {"joy 0 button 7 down", 0x8000 | 0x4000000},    // button 8
        {"joy 0 button 8 down", 0x40},                  // button 9
        {"joy 0 button 9 down", 0x80},                  // button 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        PLTresetState();
        INPinit();
        n = 0;
        script(std::string("1 ") + c.event + "\n");
        frame();
        EXPECT_EQ(gPlatform.input.raw.held, c.held);
        EXPECT_EQ(gPlatform.input.raw.pressed, c.held);
    }
}

TEST_F(Input, RepeatTimings) {
    script("1 key down 0x1C\n");
    std::vector<int64_t> fast, slow;
    for (int i = 0; i < 125; ++i) {
        frame();
        if (gPlatform.input.words.fastRepeat & 0x110) fast.push_back(n);
        if (gPlatform.input.words.slowRepeat & 0x110) slow.push_back(n);
        EXPECT_EQ(gPlatform.input.words.pressed, n == 1 ? 0x8000110u : 0u);
        EXPECT_EQ(gPlatform.input.words.held & 0x110, 0x110u);
    }
    // 46 frames after the press, then every 6; slow 81 frames after, then every 20.
    EXPECT_EQ(fast, (std::vector<int64_t>{1, 47, 53, 59, 65, 71, 77, 83, 89, 95, 101, 107, 113, 119, 125}));
    EXPECT_EQ(slow, (std::vector<int64_t>{1, 82, 102, 122}));
}

TEST_F(Input, ARepeatAfterAChangeWaitsWhatTheSecondCounterHadLeft) {
    // Return held long enough to pulse, then Left joins: the change pulses at once, and the
    // next pulse comes 41 frames later plus what the second counter still had to count.
    script("1 key down 0x1C\n50 key down 0xCB\n");
    std::vector<int64_t> fast;
    for (int i = 0; i < 100; ++i) {
        frame();
        if (n >= 50 && gPlatform.input.words.fastRepeat) fast.push_back(n);
    }
    // The second counter restarted at 6 with the pulse of frame 47 and was at 4 after frame
    // 49; after the change the first counter runs out at 91 and the second counts 3, 2, 1, 0
    // on frames 91 to 94.
    ASSERT_FALSE(fast.empty());
    EXPECT_EQ(fast[0], 50);
    ASSERT_GE(fast.size(), 3u);
    EXPECT_EQ(fast[1], 94);
    EXPECT_EQ(fast[2], 100);
}

TEST_F(Input, MousePulseIsTheButtonsEverySixthFrameAfterTheFirstRunDown) {
    script("1 button left down\n");
    std::vector<int64_t> pulses;
    for (int i = 0; i < 60; ++i) {
        frame();
        EXPECT_EQ(gPlatform.input.mouse.down, 1u);
        if (gPlatform.input.mouse.pulse) pulses.push_back(n);
    }
    EXPECT_EQ(pulses, (std::vector<int64_t>{46, 52, 58}));
}

TEST_F(Input, FiltersRemoveTheWeakerButtons) {
    struct Case {
        const char* keys;
        uint32_t held;
    };
    const Case cases[] = {
        {"1 key down 0xC8\n1 key down 0xCF\n", 0x4},                               // Up + End: End gone
        {"1 key down 0xCF\n", 0x8000},                                             // End alone stays
        {"1 key down 0x1C\n1 key down 0x2D\n", 0x10 | 0x100 | 0x8000000 | 0x200},  // decide + X: cancel gone
        {"1 key down 0xC7\n1 key down 0x52\n", 0x20 | 0x200},                      // Home + keypad 0: Home gone
        {"1 key down 0xD1\n1 key down 0x11\n", 0x80000000 | 0x400000},             // Page Down + W
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PLTresetState();
        INPinit();
        n = 0;
        script(c.keys);
        frame();
        EXPECT_EQ(gPlatform.input.words.held, c.held);
        EXPECT_EQ(gPlatform.input.words.pressed, c.held);
        EXPECT_EQ(gPlatform.input.words.fastRepeat, c.held);
    }
}

TEST_F(Input, NothingReachesTheGameWhileThePointerIsOffThePage) {
    script("1 mouse 820 100\n1 key down 0x1C\n2 mouse 400 300\n3 pointer out\n4 pointer in\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 820);
    EXPECT_EQ(gPlatform.input.words.held, 0u);
    EXPECT_EQ(gPlatform.input.raw.held, 0u);
    EXPECT_EQ(INPasyncButtonMask(0xFFFFFFFF, 0x8001), 0u);
    frame();
    EXPECT_EQ(gPlatform.input.words.held, 0x8000110u);  // the key is still down: held, without its press
    EXPECT_EQ(gPlatform.input.words.pressed, 0u);
    frame();
    EXPECT_EQ(gPlatform.input.words.held, 0u);
    frame();
    EXPECT_EQ(gPlatform.input.words.held, 0x8000110u);
}

TEST_F(Input, WheelHoldsItsCodeForOneFrame) {
    script("2 wheel -120\n");
    frame();
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[host::kKeyWheelDown], 0x80);
    EXPECT_EQ(gPlatform.input.keys.down[host::kKeyWheelDown], 0x80);
    EXPECT_EQ(gPlatform.input.words.pressed, 0x80000000u);
    EXPECT_EQ(gPlatform.wheelDelta, 0);
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[host::kKeyWheelDown], 0);
    EXPECT_EQ(gPlatform.input.keys.up[host::kKeyWheelDown], 0x80);
    EXPECT_EQ(gPlatform.input.words.released, 0x80000000u);
}

TEST_F(Input, ControllerEdgesThresholdsAndTheFirstTwoOnly) {
    script(
        "1 joy 0 plug\n1 joy 1 plug\n1 joy 2 plug\n"
        "2 joy 0 axis 0 16000\n"                        // below the low threshold: X-
        "3 joy 0 axis 0 20000\n"                        // back inside: released
        "4 joy 0 button 4 down\n4 joy 0 button 4 up\n"  // a press shorter than a frame
        "5 joy 1 axis 3 60000\n"                        // controller 2, R+
        "5 joy 2 button 0 down\n");                     // controller 3 has no codes
    frame();
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x120], 0x80);
    EXPECT_EQ(gPlatform.input.keys.down[0x120], 0x80);
    EXPECT_EQ(gPlatform.input.words.held, 0x1u);
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x120], 0);
    EXPECT_EQ(gPlatform.input.keys.up[0x120], 0x80);
    frame();
    EXPECT_EQ(gPlatform.input.keys.down[0x134], 0x80);
    EXPECT_EQ(gPlatform.input.keys.up[0x134], 0x80);
    EXPECT_EQ(gPlatform.input.words.pressed, 0x1000u);
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x145], 0x80);
    for (int c = 0x120; c < 0x160; ++c) {
        if (c == 0x145) continue;
        EXPECT_EQ(gPlatform.input.keys.held[size_t(c)], 0) << std::hex << c;
    }
}

TEST_F(Input, UnpluggingMakesTheListAgain) {
    script("1 joy 0 plug\n1 joy 1 plug\n1 joy 1 button 0 down\n2 joy 0 unplug\n3 joy 0 button 1 down\n");
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x150], 0x80);
    frame();
    // The second controller is now the first, and still holds its button.
    EXPECT_EQ(gPlatform.input.keys.up[0x150], 0x80);
    for (int c = 0x120; c < 0x160; ++c)
        EXPECT_EQ(gPlatform.input.keys.held[size_t(c)], c == 0x130 ? 0x80 : 0) << std::hex << c;
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x130], 0x80);
    EXPECT_EQ(gPlatform.input.keys.held[0x131], 0x80);
}

// A controller plugged in or taken out makes the list again; the ones that stay keep what
// they hold, without a release or a second press.
TEST_F(Input, ChangingTheControllerListKeepsWhatTheOthersHold) {
    for (const char* change : {"joy 1 plug", "joy 1 unplug"}) {
        SCOPED_TRACE(change);
        PLTresetState();
        INPinit();
        n = 0;
        script(std::string("1 joy 0 plug\n1 joy 1 plug\n2 joy 0 axis 0 0\n2 joy 0 button 0 down\n4 ") + change + "\n");
        frames(2);
        EXPECT_EQ(gPlatform.input.words.held, 0x111u);
        for (int i = 0; i < 3; ++i) {
            frame();
            EXPECT_EQ(gPlatform.input.words.held, 0x111u);
            EXPECT_EQ(gPlatform.input.words.pressed, 0u);
            EXPECT_EQ(gPlatform.input.words.released, 0u);
        }
    }
}

// A button or direction held when its controller goes gives the release edge, as letting
// it go would.
TEST_F(Input, UnpluggingAHeldControllerReleasesWhatItHeld) {
    struct Case {
        const char* hold;
        const char* end;
        uint32_t released;
    } cases[] = {{"joy 0 button 0 down", "joy 0 button 0 up", 0x110},
                 {"joy 0 button 0 down", "joy 0 unplug", 0x110},
                 {"joy 0 axis 0 0", "joy 0 unplug", 0x1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hold) + ", " + c.end);
        PLTresetState();
        INPinit();
        n = 0;
        script(std::string("2 joy 0 plug\n3 ") + c.hold + "\n5 " + c.end + "\n");
        frames(4);
        EXPECT_EQ(gPlatform.input.words.released, 0u);
        frame();
        EXPECT_EQ(gPlatform.input.words.released, c.released);
        frame();
        EXPECT_EQ(gPlatform.input.words.released, 0u);
    }
}

TEST_F(Input, LosingTheForegroundReleasesEverything) {
    script("1 key down 0x1C\n2 activate 0\n3 key down 0x39\n4 activate 1\n5 key down 0x2C\n");
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[kReturn], 0x80);
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[kReturn], 0);
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x39], 0);
    frame();
    frame();
    EXPECT_EQ(gPlatform.input.keys.held[0x2C], 0x80);
}

TEST_F(Input, AsyncQueryCountsAPressSinceTheLastQuery) {
    script("1 key down 0x1C\n1 key up 0x1C\n");
    frame();  // the frame's own query took the press
    EXPECT_EQ(INPasyncButtonMask(0x10, 0x8001), 0u);
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.key = kReturn;
    INPhandleEvent(e);
    e.type = host::EventType::KeyUp;
    INPhandleEvent(e);
    EXPECT_EQ(INPasyncButtonMask(0x10, 0x8001), 0x10u);
    EXPECT_EQ(INPasyncButtonMask(0x10, 0x8001), 0u);  // the query cleared it
    e.type = host::EventType::KeyDown;
    INPhandleEvent(e);
    EXPECT_EQ(INPasyncButtonMask(0x10, 0x8000), 0x10u);  // down now
    EXPECT_EQ(INPasyncButtonMask(0x10, 0x8000), 0x10u);
}

TEST_F(Input, ClipHoldsThePointerInFullScreenOnly) {
    const host::Rect r{100, 100, 300, 200};
    INPsetMouseClip(&r, 1);
    script("1 mouse 50 500\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 50);  // in a window the clip does nothing
    gPlatform.fullScreen = 1;
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 100);
    EXPECT_EQ(gPlatform.input.mouseY, 199);
}

TEST_F(Input, AbsurdPointerPositionsStayWithinWhatAWindowMessageCarries) {
    // Screen positions add the window's place to the page position: that sum must not wrap.
    script("1 mouse 2147483647 -2147483648\n2 mouse -2147483648 2147483647\n");
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, 32767);
    EXPECT_EQ(gPlatform.input.mouseY, -32768);
    PointerRecord p;
    INPgetCursor(p);
    EXPECT_EQ(p.screenX, 32767 + 2);
    EXPECT_EQ(p.screenY, -32768 + 24);
    frame();
    EXPECT_EQ(gPlatform.input.mouseX, -32768);
    EXPECT_EQ(gPlatform.input.mouseY, 32767);
}

}  // namespace
