/*
 * Takes the run from the instance lock through start-up to the pass loop, and hands back the exit
 * code. Start-up fills the hooks, prepares the environment, mounts the archives and loads the
 * global save before the window is created, because the window needs the saved screen mode. The
 * loop then turns host events and the frame pacer's decision into calls of SYSrunFrames, until
 * gEngine.quitPosted is set or beforePass refuses a pass. Passes of the loop and turns of a
 * message box share one counter.
 */
#include "engine/main_loop.h"

#include <cstdio>
#include <string>

#include "common/cp932.h"
#include "common/i18n.h"
#include "engine/frame_driver.h"
#include "engine/hooks.h"
#include "engine/window.h"
#include "host/host.h"
#include "platform/files/loose_files.h"
#include "platform/files/replace_file.h"
#include "platform/files/save_folder.h"
#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/frame_timer.h"
#include "platform/system/instance_lock.h"
#include "platform/files/mount.h"
#include "platform/system/step_trace.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "save/save_room.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {

// Bit 0x2000 of the exit code asks for the archives to be unmounted: kExitWindowFailed (0xE812)
// and kExitNormal (0x6820) carry it, kExitEnvironmentFailed (0xC011) does not, as nothing is
// mounted yet at that point.
int32_t finish(int32_t code) {
    if (code & 0x2000) {
        SYSstep("FPKunmountAll");
        SYSunmountArchives();
    }
    return code;
}

}  // namespace

int32_t WinMain(const LaunchOptions& options) {
    std::string lockWhy;
    switch (SYSacquireInstanceLock(options.lockName, &lockWhy)) {
        case LockResult::Taken: break;
        case LockResult::Held: return kExitAnotherInstance;
        case LockResult::Unusable:
            // Not another instance: the player is told what stands in the way.
            std::fputs(gsx::utf8ToLocale(gsx::trFill("gsx: the instance lock cannot be used: %s\n", {lockWhy})).c_str(),
                       stderr);
            return kExitLockUnusable;
    }
    // The lock's file goes with the run, however it ends, so that none pile up.
    struct LockRelease {
        // Declared after the switch, so the two early returns, which did not take the lock, never
        // release it.
        ~LockRelease() { SYSreleaseInstanceLock(); }
    } lockRelease;
    ENGinstallHooks();
    SYStimerInit(gPlatform.frameTimer);
    SYSstep("SYSinitEnvironment");
    // Finds the game's home too, and removes the temporary files no running instance can own.
    if (!SYSinitEnvironment(options.gameFolder)) return finish(kExitEnvironmentFailed);
    SYSstep("scramblerKeys");
    SYSsetupScramblerKeys();
    SYSstep("mountArchives");
    SYSmountArchives();
    SYSstep("appInfo");
    SYSinitAppInfo();
    gPlatform.screenWidth = 800;
    gPlatform.screenHeight = 600;
    SYSstep("SAVreadGlobal");
    SAVinit();
    // Defaults go in before SAVreadGlobal; set after it, they would overwrite what the save holds.
    SAVsetGlobalFlag(kGlobalFlagCursorAni);
    SAVsetGlobalValue(kGlobalValueTextCode, 0);
    SAVsetGlobalValue(kGlobalValueSmoothText, 1);
    SAVreadGlobal();
    gPlatform.fullScreen = SAVgetGlobalFlag(kGlobalFlagFullScreen);
    SCRsetVar(kVarSmoothText, SAVgetGlobalValue(kGlobalValueSmoothText));
    gText.noSmoothText = SAVgetGlobalValue(kGlobalValueSmoothText) == 0 ? 1 : 0;
    SCRsetVar(kVarTextCode, SAVgetGlobalValue(kGlobalValueTextCode));
    gText.configTextCode = SAVgetGlobalValue(kGlobalValueTextCode);
    SCRsetVar(kVarStartCleared, 0);
    gEngine.rememberWindowPos = options.rememberWindowPosition ? 1 : 0;
    if (!SYScreateWindow()) return finish(kExitWindowFailed);
    SYSstep("SYSgameStart");
    if (!SYSgameStart()) return finish(kExitGameStartFailed);
    gEngine.gameStarted = 1;
    gPlatform.engineRunning = 1;
    static_assert(kRunawayBound == kScrRunawayBoundDefault);
    gScript.runawayBound = options.passBound;
    gPlatform.paceLastTick = SYStimerNow(gPlatform.frameTimer);

    int64_t pass = 0;
    host::Clock& clock = host::clock();
    host::Events& events = host::events();
    // While a box is up the scripts stand still, but the passes go on (the headless host's
    // input is released by them, and a run's pass limit counts them); the run ends once the
    // box has gone.
    bool passesOver = false;
    host::dialogs().setModalTurn([&] {
        // The next number is offered first and counted only if accepted: after pass 7,
        // beforePass(8) must agree before pass becomes 8. A refusal sticks, so beforePass is not
        // asked again.
        if (!passesOver && options.beforePass && !options.beforePass(pass + 1)) passesOver = true;
        if (!passesOver) ++pass;
        return !passesOver;
    });
    struct TurnRelease {
        // The callback holds references to pass and passesOver; being declared after them, this is
        // destroyed first and clears it in time.
        ~TurnRelease() { host::dialogs().setModalTurn({}); }
    } turnRelease;
    for (;;) {
        if (gEngine.quitPosted) break;
        if (passesOver) {
            SYSdestroyWindow();
            break;
        }
        host::Event e;
        if (events.poll(e)) {
            SYSwindowProc(e);
            if (gEngine.quitPosted) break;
        }
        if (!events.pending()) host::dialogs().eventsTaken();
        const int32_t now = SYStimerNow(gPlatform.frameTimer);
        const PaceDecision d = SYSpaceTurn(now, SYSfastMode());
        if (!d.due) {
            // Not due yet: wait, then go round again so that events are still polled between
            // passes.
            if (d.sleepMs > 0) clock.sleepMs(d.sleepMs);
            else clock.idle();
            continue;
        }
        ++pass;
        if (options.beforePass && !options.beforePass(pass)) {
            SYSdestroyWindow();
            break;
        }
        // Runs after beforePass, so that events it queues reach this very pass.
        if (options.drainEventsBeforePass) {
            while (!gEngine.quitPosted && events.poll(e)) SYSwindowProc(e);
            if (gEngine.quitPosted) break;
        }
        SYSrunFrames(d.frames);
        if (options.afterPass) options.afterPass();
    }
    host::display().destroy();
    SYStimerExit(gPlatform.frameTimer);
    // A quit that left no code counts as a normal end.
    return finish(gEngine.quitCode ? gEngine.quitCode : kExitNormal);
}
