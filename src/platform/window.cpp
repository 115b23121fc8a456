/*
 * Turns host events into changes of the shared window words and calls to input, movies, sound and
 * drawing. Closing by the box or Alt+F4 only sets script variable 10, while a Destroy event runs
 * the shutdown block at once and posts the quit. Each change between window and full screen goes
 * through one routine, which holds gModeSwitchPending so that a second change cannot start inside
 * it.
 */
#include "platform/window.h"

#include "common/cp932.h"
#include "graphics/frame_services.h"
#include "host/host.h"
#include "platform/app_info.h"
#include "platform/frame_driver.h"
#include "platform/input_services.h"
#include "platform/step_trace.h"
#include "save/progress_state.h"
#include "script/variables.h"
#include "sound/sound_services.h"

int32_t gGameStarted = 0;
int32_t gEngineRunning = 0;
int32_t gShuttingDown = 0;
int32_t gFullScreen = 0;
int32_t gAppActive = 0;
int32_t gWheelDelta = 0;
int32_t gModeSwitchPending = 0;
int32_t gScreenWidth = 800, gScreenHeight = 600;
int32_t gQuitPosted = 0;

namespace {

constexpr int32_t kKeyReturn = 0x1C;
constexpr int32_t kKeyF4 = 0x3E;

void postQuit() { gQuitPosted = 1; }

// The shutdown block: runs once, while the game has started.
void shutdownBlock() {
    SYSstep("shutdown");
    gEngineRunning = 0;
    // Set before the switch to a window, so that switchDisplay leaves global flag 21 and variable
    // 31 alone; gGameStarted stays set until the end, so the switch still presents the picture.
    gShuttingDown = 1;
    if (gFullScreen) {
        SYSswitchToWindow();
        SAVsetGlobalFlag(21);  // the next start is full screen again
    }
    SYSgameEnd();
    gGameStarted = 0;
}

// Movie state is pushed before the display changes and popped on both ways out. When the host
// refuses, gFullScreen, flag 21 and variable 31 keep their values and the pending mark is cleared,
// so a later try can run.
void switchDisplay(bool toFull) {
    gModeSwitchPending = 1;
    MOVpushState();
    if (!host::display().setFullScreen(toFull)) {
        MOVpopState();
        gModeSwitchPending = 0;
        return;
    }
    gFullScreen = toFull ? 1 : 0;
    MOVpopState();
    INPreinit();
    DSLstreamSetOwner();
    if (!gShuttingDown) {
        if (toFull) SAVsetGlobalFlag(21);
        else SAVclearGlobalFlag(21);
        SCRsetVar(31, 1);
    }
    if (gGameStarted) DXGLpresentRect(nullptr);
    gModeSwitchPending = 0;
}

}  // namespace

void SYSwindowInit() {
    gGameStarted = gEngineRunning = gShuttingDown = gFullScreen = 0;
    gAppActive = gWheelDelta = gModeSwitchPending = gQuitPosted = 0;
    gScreenWidth = 800;
    gScreenHeight = 600;
}

int32_t SYScreateWindow() {
    // Hidden until the game starts; the graphics layer draws into it.
    SYSstep("SYScreateWindow");
    if (!host::display().create(gScreenWidth, gScreenHeight, gFullScreen != 0)) return 0;
    host::display().setTitle(gsx::cp932ToUtf8(gAppTitle));
    return 1;
}

// Returns 1 even when nothing was done or the host refused; gFullScreen tells which mode is in
// force.
int32_t SYSswitchToWindow() {
    if (!gFullScreen || gModeSwitchPending) return 1;
    switchDisplay(false);
    return 1;
}

int32_t SYSswitchToFullScreen() {
    if (gFullScreen || gModeSwitchPending) return 1;
    switchDisplay(true);
    return 1;
}

int32_t SYSresetDisplay() {
    gModeSwitchPending = 1;
    MOVpushState();
    MOVpopState();
    DXGLpresentRect(nullptr);
    gModeSwitchPending = 0;
    return 1;
}

void SYSdestroyWindow() {
    // shutdownBlock clears gGameStarted as it finishes, so a later call only posts the quit again.
    if (gGameStarted) shutdownBlock();
    postQuit();
}

void SYSwindowProc(const host::Event& e) {
    using host::EventType;
    switch (e.type) {
        case EventType::Destroy:
            SYSdestroyWindow();
            break;
        case EventType::CloseRequest:
            // The close box asks the game to end; with no popup menu to confirm it, the
            // game ends at its next logic frame, as a quit request would.
            if (SCRgetVar(10) == 0) {
                if (MOVanyActive()) MOVclose(-1);
                SCRsetVar(10, 1);
            }
            break;
        case EventType::Activate:
            gAppActive = e.value;
            INPacquire(e.value);
            // Losing activation leaves full screen, except during a mode switch, whose own
            // activation events must not undo it, or during shutdown, which makes the switch
            // itself.
            if (!e.value && gFullScreen && !gModeSwitchPending && !gShuttingDown) SYSswitchToWindow();
            break;
        case EventType::Expose:
            if (gEngineRunning) DXGLpresentRect(nullptr);
            break;
        case EventType::Wheel:
            gWheelDelta += e.value;
            INPhandleEvent(e);
            break;
        case EventType::KeyDown:
            if ((e.value & host::ModAlt) && e.key == kKeyReturn) {
                // With the engine marked stopped, an Expose event handled during the switch
                // presents nothing. The key itself is not passed to INPhandleEvent.
                gEngineRunning = 0;
                if (gFullScreen) SYSswitchToWindow();
                else SYSswitchToFullScreen();
                INPresetKeySts(3);
                gSettleRequest = 1;
                gEngineRunning = 1;
                break;
            }
            if ((e.value & host::ModAlt) && e.key == kKeyF4) {
                SCRsetVar(10, 1);
                break;
            }
            INPhandleEvent(e);
            break;
        default:
            INPhandleEvent(e);
            break;
    }
}
