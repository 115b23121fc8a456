// The SDL backend's game controllers, with SDL's virtual joysticks: plugging, axes and
// buttons in the engine's numbering, the direction pad and hat as the X and Y axes, the
// triggers as buttons 7 and 8, and the list made again after an unplug.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/sdl/sdl_host.h"

namespace {

class SdlPads : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        auto h = host::makeSdlHost(error);
        if (!h) GTEST_SKIP() << error;
        host::install(std::move(h));
    }
    void TearDown() override {
        if (host::installed()) host::uninstall();
    }
    // The controller events that arrive within a few pumps.
    std::vector<host::Event> events() {
        std::vector<host::Event> out;
        for (int i = 0; i < 5; ++i) {
            host::Event e;
            while (host::events().poll(e)) {
                if (e.type == host::EventType::JoyAxis || e.type == host::EventType::JoyButton ||
                    e.type == host::EventType::JoyDevice)
                    out.push_back(e);
            }
            SDL_Delay(2);
        }
        return out;
    }
    static bool has(const std::vector<host::Event>& v, host::EventType t, int device, int button, int value) {
        for (const auto& e : v)
            if (e.type == t && e.device == device && (t == host::EventType::JoyDevice || e.button == button) &&
                e.value == value)
                return true;
        return false;
    }
};

TEST_F(SdlPads, ControllersReachTheEngineInItsNumbering) {
    using T = host::EventType;
    const int padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    auto v = events();
    ASSERT_TRUE(has(v, T::JoyDevice, 0, 0, 1));
    const int rawIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 16, 1);
    ASSERT_GE(rawIndex, 0) << SDL_GetError();
    v = events();
    ASSERT_TRUE(has(v, T::JoyDevice, 1, 0, 1));
    SDL_Joystick* pad = SDL_JoystickOpen(padIndex);
    SDL_Joystick* raw = SDL_JoystickOpen(rawIndex);
    ASSERT_TRUE(pad && raw);

    // The mapped pad: left stick, A, the direction pad, a trigger.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    v = events();
    EXPECT_TRUE(has(v, T::JoyAxis, 0, 0, 0));
    EXPECT_TRUE(has(v, T::JoyButton, 0, 0, 1));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    events();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    v = events();
    EXPECT_TRUE(has(v, T::JoyAxis, 0, 1, 65535));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    v = events();
    EXPECT_TRUE(has(v, T::JoyAxis, 0, 1, 32768));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    v = events();
    EXPECT_TRUE(has(v, T::JoyButton, 0, 7, 1));
    EXPECT_TRUE(has(v, T::JoyButton, 0, 9, 1));

    // The raw joystick: its axes, buttons and hat as they are.
    SDL_JoystickSetVirtualAxis(raw, 3, 32767);
    SDL_JoystickSetVirtualButton(raw, 15, 1);
    SDL_JoystickSetVirtualHat(raw, 0, SDL_HAT_LEFTUP);
    v = events();
    EXPECT_TRUE(has(v, T::JoyAxis, 1, 3, 65535));
    EXPECT_TRUE(has(v, T::JoyButton, 1, 15, 1));
    EXPECT_TRUE(has(v, T::JoyAxis, 1, 0, 0));
    EXPECT_TRUE(has(v, T::JoyAxis, 1, 1, 0));

    // Unplugging the first: the second becomes controller 0.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(padIndex);
    v = events();
    EXPECT_TRUE(has(v, T::JoyDevice, 0, 0, 0));
    SDL_JoystickSetVirtualButton(raw, 2, 1);
    v = events();
    EXPECT_TRUE(has(v, T::JoyButton, 0, 2, 1));
    SDL_JoystickClose(raw);
}

}  // namespace
