// The Alt watch over the event orders desktops deliver around Alt+F4: the window system's own
// events (as SDL hands them on) and SDL's key events, in queue order, then the close request.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "host/sdl/sdl_alt_watch.h"

namespace {

constexpr unsigned kAltCode = 64;  // the X key code of the left Alt
constexpr uint32_t T = 500000;     // the server's time when Alt goes down

struct Step {
    enum Kind { RawKey, SdlKey, Focus, Keymap, Motion, Leave, Request, Close } kind;
    bool down = false;  // RawKey, SdlKey: press or release; Focus: in or out
    uint32_t time = 0;  // RawKey, Motion, Leave: the event's; Request: the stamp on it
    int mode = NotifyNormal;
};

// Plays the steps to a fresh watch; whether Alt was down for the last close request.
bool play(const std::vector<Step>& steps) {
    host::AltWatch watch;
    bool alt = false;
    for (const Step& s : steps) {
        SDL_Event e{};
        XEvent x{};
        SDL_SysWMmsg msg{};
        SDL_VERSION(&msg.version);
        msg.subsystem = SDL_SYSWM_X11;
        bool raw = true;
        switch (s.kind) {
            case Step::RawKey:
                x.type = s.down ? KeyPress : KeyRelease;
                x.xkey.keycode = kAltCode;
                x.xkey.time = s.time;
                break;
            case Step::Focus:
                x.type = s.down ? FocusIn : FocusOut;
                x.xfocus.mode = s.mode;
                break;
            case Step::Keymap: x.type = KeymapNotify; break;  // every key up
            case Step::Motion:
                x.type = MotionNotify;
                x.xmotion.time = s.time;
                break;
            case Step::Leave:
                x.type = LeaveNotify;
                x.xcrossing.time = s.time;
                break;
            case Step::Request:
                x.type = ClientMessage;
                x.xclient.format = 32;
                x.xclient.data.l[1] = long(s.time);
                break;
            case Step::SdlKey:
                raw = false;
                e.type = s.down ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = SDL_SCANCODE_LALT;
                e.key.keysym.mod = s.down ? KMOD_LALT : KMOD_NONE;
                break;
            case Step::Close:
                raw = false;
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_CLOSE;
                break;
        }
        if (raw) {
            msg.msg.x11.event = x;
            e.type = SDL_SYSWMEVENT;
            e.syswm.msg = &msg;
        }
        watch.see(e);
        if (s.kind == Step::Close) alt = watch.atClose();
    }
    return alt;
}

TEST(AltWatch, AltF4IsReadAsAltF4InEveryOrderADesktopSendsItAndAPlainCloseIsNot) {
    const Step altDown[] = {{Step::RawKey, true, T}, {Step::SdlKey, true}};
    // The desktop takes the keyboard for F4 and lets it go; Alt's real release goes to the
    // desktop, the window sees the keyboard's state with Alt up and SDL makes up a release.
    const Step grabbed[] = {{Step::Focus, false, 0, NotifyGrab},
                            {Step::Focus, false, 0, NotifyUngrab},
                            {Step::Focus, true, 0, NotifyUngrab},
                            {Step::Keymap},
                            {Step::SdlKey, false}};
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool alt;
    };
    auto join = [](std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Step> down(std::begin(altDown), std::end(altDown));
    const std::vector<Step> grab(std::begin(grabbed), std::end(grabbed));
    const std::vector<Step> closeAt{{Step::Request, false, T}, {Step::Close}};
    const Case cases[] = {
        {"openbox: the request after the ungrab, stamped with F4's press", join({down, grab, closeAt}), true},
        {"the request while the desktop holds the keyboard",
         join({down, {{Step::Focus, false, 0, NotifyGrab}}, closeAt}), true},
        {"a desktop whose Alt release reaches the window",
         join({down, {{Step::RawKey, false, T + 40}, {Step::SdlKey, false}}, closeAt}), true},
        {"the request after the ungrab and a stamped event",
         join({down, grab, {{Step::Motion, false, T + 300}}, closeAt}), true},
        {"the close box later, the pointer gone to it",
         join({down,
               grab,
               {{Step::Motion, false, T + 300}, {Step::Leave, false, T + 400}},
               {{Step::Request, false, T + 900}, {Step::Close}}}),
         false},
        {"the close box after a tap of Alt",
         join({down,
               {{Step::RawKey, false, T + 40}, {Step::SdlKey, false}},
               {{Step::Request, false, T + 900}, {Step::Close}}}),
         false},
        {"a request without a time after the ungrab", join({down, grab, {{Step::Request, false, 0}, {Step::Close}}}),
         false},
        {"Alt still held", join({down, {{Step::Request, false, T + 900}, {Step::Close}}}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(play(c.steps), c.alt) << c.name;
}

}  // namespace
