#include "engine/frame_driver.h"

#include "common/i18n.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "engine/ex_menus.h"
#include "engine/main_loop.h"
#include "engine/window.h"
#include "graphics/frame_services.h"
#include "graphics/present.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "platform/input/cursor.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/frame_timer.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_services.h"
#include "platform/system/environment.h"
#include "platform/system/random.h"
#include "platform/system/step_trace.h"
#include "platform/platform_state.h"
#include "save/global_save.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/snapshot_services.h"
#include "script/runner.h"
#include "script/runner_services.h"
#include "script/variables.h"
#include "simulation/sim_state.h"
#include "sound/sound_services.h"
#include "sound/sound_state.h"
#include "text/text_entry.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {
const char* gStartFailure = "";
// The exit voice may hold shutdown this long at most, whatever the sound layer reports.
constexpr int32_t kExitVoiceWaitMs = 2000;
}

const char* SYSgameStartFailure() { return gStartFailure; }

int32_t SYSgameStart() {
    gStartFailure = "";
    SYSstep("DSLcreate");
    gEngine.soundReady = DSLcreate(&host::display(), 0x800) ? 1 : 0;
    SYSstep("DSLstreamInit");
    DSLstreamInit();
    SNDresetState();
    SYSstep("DXGLinit");
    if (!DXGLinit(800, 600, 32, gPlatform.fullScreen ? 0x304 : 0x300)) {
        gStartFailure = gsx::trMark("the graphics device could not be set up");
        return 0;
    }
    SYSstep("DXGLsetCamera");
    DXGLresetCamera();  // the viewport and far plane a game's emitters set are not the next game's
    DXGLsetFov(0.25f);
    DXGLsetCamera(0.0f, 0.0f, 0.0f, 20.0f, 0.5235988f, 0.7853982f, 0.0f);
    SYSstep("BLTinit");
    BLTinit();
    SYSstep("showWindow");
    SYSshowWindow();
    SYSstep("INPinit");
    INPinit();
    INPsetMousePos(400, 300);  // the pointer starts at the centre of the game area
    SYSstep("MOVinit");
    MOVinit();
    SYSstep("INPimeAttach");
    INPimeAttach();
    gEngine.exMenus = {};
    gText.entry = {};
    // A game started again in this process meets no emitter or particle of the last one, nor
    // its calendar, events or actions.
    CHIPreset();
    SLGresetState();
    SYSstep("SCRvmInit");
    SCRvmInit();
    SYSstep("SCRloadMainScript");
    if (!SCRloadMainScript("_system.gks")) {
        gStartFailure = gsx::trMark("the start script _system.gks is missing or does not compile");
        return 0;
    }
    SYSstep("seedRandom");
    SYSseedRandom(SYSclockSeed());
    SYSmtSeedTime();
    {
        // The cursor picture and the system sounds are the engine's own, and optional.
        const SYSquietMissing quiet;
        SYSstep("DXGLloadSurf");
        DXGLloadSurf(998, "cur.fbx", 0, 0);
        DXGLloadSurf(999, "cur.fbx", 0, 0);
        SYSstep("DXGLcreateSurf");
        DXGLcreateSurf(997, 800, 600, 0);
        SYSstep("SNDloadPcm");
        SNDloadPcm("SEcmove", 31);
        SNDloadPcm("SEok", 30);
        SNDloadPcm("SEcancel", 29);
    }
    INPflushAsyncKeys();  // keys pressed while starting do not count as pressed
    gGraphics.draw.redrawAll = 1;
    return 1;
}

int32_t SYSrunFrames(int32_t frames) {
    FrameTimer timer;
    SYStimerInit(timer);
    const int32_t t0 = SYStimerNow(timer);
    // Another run of the game reading the global save gets the marks this one keeps waiting.
    SAVflushReadMarksIfAsked();
    SYSstep("INPimeUpdate");
    INPimeUpdate();
    if (gPlatform.imeKeyClear) INPresetKeySts(3);
    gPlatform.logicFramesRun = 0;
    gPlatform.framesThisPass = frames;
    int32_t remaining = frames;
    while (remaining > 0) {
        --remaining;
        if (SCRgetVar(kVarGameEnd) == 1) {
            gEngine.shuttingDown = 1;
            SYSdestroyWindow();
            SYStimerExit(timer);
            return 1;
        }
        if (!gPlatform.engineRunning) {
            SYStimerExit(timer);
            return 1;
        }
        SYSstep("INPupdateFrame");
        INPupdateFrame();
        // The window's first activation is the start's own, covered by its settle run.
        const bool rise = gEngine.appActive && !gEngine.appActivePrev && !gEngine.firstActivation;
        gEngine.firstActivation = 0;
        if (rise || gEngine.settleRequest) {
            gEngine.settleRequest = 0;
            gEngine.settleFrames = 1000 / gPlatform.framePeriodMs;
        }
        if (gEngine.settleFrames > 0) {
            INPresetKeySts(3);
            remaining = 1;
            --gEngine.settleFrames;
        }
        gEngine.appActivePrev = gEngine.appActive;
        if (gGraphics.presentFailed) {
            SYSresetDisplay();
            gGraphics.draw.redrawAll = 1;
            gGraphics.presentFailed = 0;
            INPresetKeySts(3);
        }
        // Pictures the loader thread finished go into their slots on this thread.
        DXGLloaderFrame();
        SYSstep("SYSrunExCmd");
        if (!(SYSrunExCmd() & 1)) {
            SYSstep("SCRrunTasks");
            if (SCRrunTasks()) {
                if (gScript.runaway.met) {
                    // A pass that never ends: the run ends where it stands, with no shutdown
                    // writes from the middle of the pass.
                    SYSabruptEnd(kExitRunaway);
                    SYStimerExit(timer);
                    return 1;
                }
                gEngine.shuttingDown = 1;
                SYSdestroyWindow();
                SYStimerExit(timer);
                return 1;
            }
            SYSstep("MNUupdateFrame");
            MNUupdateFrame();
            SYSstep("CHIPupdateAll");
            CHIPupdateAll();
            SYSstep("ADBupdate");
            ADBupdate(-1);
        }
        ++gPlatform.logicFramesRun;
        gPlatform.framePresented = 0;
        if (gSave.progress.presentRequest) {
            gSave.progress.presentRequest = 0;
            break;
        }
    }
    gPlatform.logicMs = SYStimerNow(timer) - t0;
    if (!gPlatform.engineRunning) {
        SYStimerExit(timer);
        return 1;
    }
    SYSstep("draw");
    gGraphics.backPage = 0;
    DXGLbuildDrawList();
    DXGLsortDrawList();
    if (MOVpollEvents()) gGraphics.draw.redrawAll = 1;
    DXGLpaintBackMarks();
    // A base pass is always presented: its last bands go to the screen as they are composed.
    const int32_t baseRedrawn = DXGLdrawBaseLayers(true);
    gGraphics.presentRectCount = 0;
    const int32_t layersDrew = DXGLdrawLayers(baseRedrawn ? 0x80000000u : 0u);
    const int32_t cursorDrew = DXGLdrawCursor((baseRedrawn ? 0x80000000u : 0u) | (layersDrew ? 1u : 0u));
    DXGLclearDirty();
    gPlatform.renderMs = SYStimerNow(timer) - t0 - gPlatform.logicMs;
    if (baseRedrawn) {
        SYSstep("present");
        DXGLpresent(gGraphics.backPage, nullptr, 1);
    } else if (layersDrew || cursorDrew) {
        SYSstep("present");
        if (gGraphics.presentRectCount > 0)
            DXGLpresent(gGraphics.backPage, gGraphics.presentRects, gGraphics.presentRectCount);
        else DXGLpresent(gGraphics.backPage, nullptr, 1);
    }
    gPlatform.framePresented = 1;
    gGraphics.draw.redrawAll = DXGLtakeRedrawRequest();
    SYStimerExit(timer);
    return 0;
}

void SYSgameEnd(bool writes) {
    // Bit 0x10000 of the hook classes also keeps the last page in the quick-save ring at exit.
    if (writes && (SCRgetVar(kVarPageHookClasses) & 0x10000)) {
        SAVrefreshThumbnail();
        SAVpushQuickSave();
    }
    if (!writes) gEngine.exitVoiceGroup = 0;
    if (gEngine.exitVoiceGroup != 0) {
        SYSstep("exitVoice");
        SYSplayMenuVoice(gEngine.exitVoiceGroup);
    }
    SYSstep("SCRvmExit");
    SCRvmExit();
    SYSstep("INPimeDetach");
    INPimeDetach();
    SYSstep("MOVreleaseAll");
    MOVreleaseAtGameEnd();
    SYSstep("DXGLrelease");
    DXGLrelease();
    host::display().show(false);
    if (gEngine.exitVoiceGroup != 0) {
        for (int32_t waited = 0; SNDisChannel7Playing(0) && waited < kExitVoiceWaitMs; waited += 8)
            host::clock().sleepMs(8);
    }
    SYSstep("DSLstreamExit");
    DSLstreamExit();
    SYSstep("DSLrelease");
    DSLrelease();
    SYSstep("INPshutdown");
    INPshutdown();
}
