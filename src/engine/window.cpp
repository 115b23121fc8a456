#include "engine/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/cp932.h"
#include "engine/ex_menus.h"
#include "engine/frame_driver.h"
#include "engine/main_loop.h"
#include "engine/window_size.h"
#include "graphics/display_reset.h"
#include "graphics/frame_services.h"
#include "graphics/rebuild_log.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "host/key_codes.h"
#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/input/cursor.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/system/step_trace.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "sound/sound_services.h"
#include "engine/engine_state.h"
#include "sound/sound_state.h"

namespace {

void postQuit() {
    if (!gEngine.quitPosted) gEngine.quitCode = kExitNormal;
    gEngine.quitPosted = 1;
}

// The shutdown block: runs once, while the game has started.
void shutdownBlock() {
    SYSstep("shutdown");
    gPlatform.engineRunning = 0;
    gEngine.shuttingDown = 1;
    if (gPlatform.fullScreen) {
        SYSswitchToWindow();
        SAVsetGlobalFlag(kGlobalFlagFullScreen);  // the next start is full screen again
    }
    SYSkeepWindowSize();
    gPlatform.cursorHandle = 0;
    SAVflushReadMarks();
    SYSgameEnd();
    gEngine.gameStarted = 0;
}

// The first steps of a switch or a reset: what must survive it is put aside.
void saveAcrossSwitch(char* cursorPath, size_t size) {
    gEngine.modeSwitchPending = 1;
    gGraphics.displayRebuild = 1;
    MOVpushState();
    // The page and the surfaces live in memory and survive the switch as they are.
    gsx::copyText(cursorPath, size, gPlatform.cursorPath);
    gEngine.savedMouseX = gPlatform.input.cursor.clientX;
    gEngine.savedMouseY = gPlatform.input.cursor.clientY;
    INPloadCursor(nullptr);
}

void switchDisplay(bool toFull) {
    saveAcrossSwitch(gEngine.savedCursorPath, sizeof gEngine.savedCursorPath);
    // The desktop keeps its mode: full screen is a borderless window over the whole desktop
    // with the page scaled to fit, so the window stays shown through the switch (hiding it
    // would lose the focus, and losing the focus in full screen means going back to a window).
    host::display().setFullScreen(toFull);
    gPlatform.fullScreen = toFull ? 1 : 0;
    SYSsetWindowStyle(gPlatform.fullScreen);
    MOVpopState();
    INPreinit();
    DSLstreamSetOwner();
    INPsetMousePos(gEngine.savedMouseX, gEngine.savedMouseY);
    host::Event done;
    done.type = host::EventType::ModeSwitchDone;
    done.value = gPlatform.fullScreen;
    host::events().post(done);
}

// The end of a switch, when its message comes back.
void endOfSwitch(int32_t toFull) {
    if (!gEngine.shuttingDown) host::display().show(true);
    SYSplaceWindow(0);
    INPloadCursor(gEngine.savedCursorPath);
    INPsetMousePos(gEngine.savedMouseX, gEngine.savedMouseY);
    INPupdateCursor(1);
    if (!gEngine.shuttingDown) {
        if (toFull == 1) SAVsetGlobalFlag(kGlobalFlagFullScreen);
        else if (toFull == 0) SAVclearGlobalFlag(kGlobalFlagFullScreen);
        SCRsetVar(kVarDisplaySwitched, 1);  // scripts can see that a switch happened
    }
    gGraphics.displayRebuild = 0;
    if (gEngine.gameStarted) DXGLpresentRect(nullptr);
    gEngine.modeSwitchPending = 0;
}

// Alt+Return: full screen from a window, a window from full screen.
void switchByKey() {
    gPlatform.engineRunning = 0;
    if (gPlatform.fullScreen) SYSswitchToWindow();
    else SYSswitchToFullScreen();
    INPresetKeySts(3);
    gEngine.settleRequest = 1;
    gPlatform.engineRunning = 1;
}

void outerSize(int32_t& w, int32_t& h) {
    int32_t l, t, r, b, cw, ch;
    host::display().frameBorders(l, t, r, b);
    host::display().clientSize(cw, ch);
    w = cw + l + r;
    h = ch + t + b;
}

void centred(int32_t& x, int32_t& y) {
    int32_t w, h, dw, dh;
    outerSize(w, h);
    host::display().desktopSize(dw, dh);
    x = (dw - w) / 2;
    y = (dh - h) / 2;
}

}  // namespace

int32_t SYScreateWindow() {
    // Hidden until the game starts; the graphics layer draws into it.
    SYSstep("SYScreateWindow");
    if (!host::display().create(gPlatform.screenWidth, gPlatform.screenHeight, gPlatform.fullScreen != 0)) return 0;
    // A box up takes Alt+Return for the same switch.
    host::dialogs().setDisplaySwitch(switchByKey);
    host::display().setTitle(gsx::cp932ToUtf8(gPlatform.appTitle));
    SYSsizeWindow();
    SYSplaceWindow(0);
    SYSsetWindowStyle(gPlatform.fullScreen);
    return 1;
}

void SYSshowWindow() {
    host::display().show(true);
    // Placed once shown: a desktop may place a window itself as it maps it, and it knows the
    // frame's size only then.
    const bool centre = gEngine.centredUnframed;
    gEngine.centredUnframed = false;
    SYSfitWindowSize();
    SYSplaceWindow(centre ? 1 : 0);
}

// The desktop draws the frame: a window with a caption, a close box, sizing edges and a
// maximise button, or none
// over the whole desktop in full screen; nothing to change here.
int32_t SYSsetWindowStyle(int32_t fullScreen) { return fullScreen; }

int32_t SYSsaveWindowPos(int32_t x, int32_t y) {
    if (!gEngine.rememberWindowPos) return 1;
    // A position at the far end of the range is remembered as far as a value reaches.
    auto stored = [](int32_t v) { return int32_t(std::min<int64_t>(int64_t(v) + 0x10000, INT32_MAX)); };
    SAVsetGlobalValue(kGlobalValueWindowX, stored(x));
    SAVsetGlobalValue(kGlobalValueWindowY, stored(y));
    return 1;
}

int32_t SYSfitWindowToWorkArea(int32_t& x, int32_t& y) {
    const int32_t sx = SAVgetGlobalValue(kGlobalValueWindowX), sy = SAVgetGlobalValue(kGlobalValueWindowY);
    gEngine.centredUnframed = (sx == 0 || sy == 0) && !host::display().visible();
    if (sx == 0 || sy == 0) {
        centred(x, y);
        SYSsaveWindowPos(x, y);
        return 1;
    }
    // The saved values come from the global save: the position is worked out in 64 bits. A
    // window wholly on the screen, its frame included, stays where the player left it, over a
    // task bar too (the desktop let it go there). One that would reach past any edge of the
    // screen (a position remembered on a larger or another screen) is moved just inside the
    // work area, or centred on an axis along which it is larger than the work area.
    int64_t px = int64_t(sx) - 0x10000, py = int64_t(sy) - 0x10000;
    int32_t w, h;
    outerSize(w, h);
    const host::Rect sc = host::display().screenArea();
    if (px >= sc.left && py >= sc.top && px + w <= sc.right && py + h <= sc.bottom) {
        x = int32_t(px);
        y = int32_t(py);
        return 1;
    }
    const host::Rect wa = host::display().workArea();
    auto fit = [](int64_t p, int64_t size, int64_t lo, int64_t hi) {
        if (size > hi - lo) return lo + (hi - lo - size) / 2;
        return std::clamp(p, lo, hi - size);
    };
    const int64_t fx = fit(px, w, wa.left, wa.right), fy = fit(py, h, wa.top, wa.bottom);
    const bool corrected = fx != px || fy != py;
    px = fx;
    py = fy;
    x = int32_t(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX));
    y = int32_t(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX));
    if (corrected) SYSsaveWindowPos(x, y);
    return 1;
}

void SYSplaceWindow(int32_t centre) {
    // In full screen the desktop places the window over itself.
    if (gPlatform.fullScreen) return;
    int32_t x, y;
    if (centre) {
        centred(x, y);
        SYSsaveWindowPos(x, y);
    } else {
        SYSfitWindowToWorkArea(x, y);
    }
    host::display().setWindowPosition(x, y);
}

int32_t SYSswitchToWindow() {
    if (!gPlatform.fullScreen || gEngine.modeSwitchPending) return 1;
    switchDisplay(false);
    return 1;
}

int32_t SYSswitchToFullScreen() {
    if (gPlatform.fullScreen || gEngine.modeSwitchPending) return 1;
    int32_t x, y;
    host::display().windowPosition(x, y);
    SYSsaveWindowPos(x, y);
    switchDisplay(true);
    return 1;
}

int32_t SYSresetDisplay() {
    char path[sizeof gEngine.savedCursorPath];
    saveAcrossSwitch(path, sizeof path);
    // A lost screen is made again in the same mode; every surface keeps its pixels.
    DXGLresetDevice(gPlatform.screenWidth, gPlatform.screenHeight, 32, gPlatform.fullScreen ? 0x304 : 0x300);
    host::display().setFullScreen(gPlatform.fullScreen != 0);
    SYSplaceWindow(0);
    MOVpopState();
    INPloadCursor(path);
    INPsetMousePos(gEngine.savedMouseX, gEngine.savedMouseY);
    INPupdateCursor(1);
    gGraphics.displayRebuild = 0;
    DXGLpresentRect(nullptr);
    gEngine.modeSwitchPending = 0;
    return 1;
}

void SYSdestroyWindow() {
    if (gEngine.gameStarted) shutdownBlock();
    postQuit();
}

void SYSabruptEnd(int32_t code) {
    SYSstep("abruptEnd");
    gPlatform.engineRunning = 0;
    gEngine.shuttingDown = 1;
    gPlatform.cursorHandle = 0;
    if (gEngine.gameStarted) SYSgameEnd(false);
    gEngine.gameStarted = 0;
    gEngine.quitCode = code;
    gEngine.quitPosted = 1;
}

namespace {
// Where menu 1's first request stands in the queue when it is its open, else -1.
int32_t queuedOpen() {
    for (int32_t i = 0; i < gEngine.exMenus.queue.count; ++i)
        if (((gEngine.exMenus.queue.req[i] >> 8) & 0xFF) == 1)
            return gEngine.exMenus.queue.req[i] == (0x100 | 1) ? i : -1;
    return -1;
}
}  // namespace

void SYScloseBox() {
    SAVflushReadMarks();
    if (SCRgetVar(kVarGameEnd) != 0) return;
    if (MOVanyActive()) MOVclose(-1);
    // Menu 1 opens even when no script defined it; pressed again, the close box quits.
    const int32_t quit = 0x100 | 241, open = 0x100 | 1;
    if (SYSexMenuIsOpen(1)) {
        SYSexCmdQueue(19, -1, -1, &quit);
        SYSexCmdQueue(19, -1, -1, &open);
    } else if (const int32_t at = queuedOpen(); gEngine.exMenus.closeMenuAsked && at >= 0) {
        // Pressed again before the menus ran: the quit goes right after the open still queued.
        SYSexCmdQueue(19, -1, at + 1, &quit);
    } else {
        SYSexCmdQueue(19, -1, -1, &open);
        gEngine.exMenus.closeMenuAsked = true;
    }
}

void SYSwindowProc(const host::Event& e) {
    using host::EventType;
    switch (e.type) {
        case EventType::Destroy: SYSdestroyWindow(); break;
        case EventType::CloseRequest:
            // A desktop that keeps Alt+F4 for its own Close sends this instead of the key:
            // with Alt held it is Alt+F4. Otherwise the close box: the close menu, not the end.
            if ((e.value & host::ModAlt) || INPaltHeld()) SCRsetVar(kVarGameEnd, 1);
            else SYScloseBox();
            break;
        case EventType::Activate: {
            if (!gEngine.everActivated && e.value) gEngine.firstActivation = 1;
            gEngine.everActivated = true;
            gEngine.appActive = e.value;
            INPwindowEvent(e);
            if (!e.value && gPlatform.fullScreen && !gGraphics.displayRebuild && !gEngine.modeSwitchPending &&
                !gSound.movieClosing && !gEngine.shuttingDown)
                SYSswitchToWindow();
            break;
        }
        case EventType::Moved:
            if (gPlatform.engineRunning && !gPlatform.fullScreen && !gEngine.modeSwitchPending) {
                // A maximised window's corner is the desktop's, not a place to come back to.
                if (host::display().maximised()) break;
                int32_t x, y;
                host::display().windowPosition(x, y);
                SYSsaveWindowPos(x, y);
            }
            break;
        case EventType::Expose:
            if (gPlatform.engineRunning) DXGLpresentRect(nullptr);
            break;
        case EventType::ModeSwitchDone: endOfSwitch(e.value); break;
        case EventType::KeyDown:
            // The keyboard device sees every key, the system keys included.
            INPwindowEvent(e);
            if ((e.value & host::ModAlt) && e.key == host::kKeyReturn) {
                if (e.button) break;  // held down: one switch per press
                switchByKey();
            } else if ((e.value & host::ModAlt) && e.key >= host::kKey1 && e.key <= host::kKey3) {
                if (e.button) break;
                SYSsetWindowMultiple(e.key - host::kKey1 + 1);
                INPresetKeySts(3);
            } else if ((e.value & host::ModAlt) && e.key == host::kKeyF4) {
                SCRsetVar(kVarGameEnd, 1);  // the game ends at the next logic frame
            }
            break;
        default: INPwindowEvent(e); break;
    }
}
