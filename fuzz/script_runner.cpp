// Compiled code from outside, run: whatever the instructions say, the interpreter and the
// flow commands stay inside their tables, and a loop that never yields ends its pass at the
// runner's own budget (kept small here, so such inputs stay quick).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

#include "engine/hooks.h"
#include "engine/window.h"
#include "fuzz_temp_dir.h"
#include "host/headless/headless_host.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/script_state.h"

// Scripts print text, which reaches fontconfig, whose own caches live until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

void setUp() {
    // Commands that ask the player (a confirmed GameEnd, MsgBox) reach the host's dialogs.
    host::install(host::makeHeadlessHost());
    SYSinitEnvironment(fuzztmp::folder("gsx-fuzz-runner"));
    ENGinstallHooks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    ScrImage img;
    std::string why;
    if (SCRparseImage(std::span<const uint8_t>(data, size), gScrSignature, img, why) != ScrImageStatus::Ok) return 0;
    SCRresetHandlers();
    gPlatform.engineRunning = 1;
    SCRvmInit();
    gScript.runawayBound = 20000;  // a loop that never waits ends its pass soon
    const int32_t s = SCRassignSlot(0, "fuzz.gks");
    SCRsetSlotImage(*SCRslot(s), std::move(img));
    CharRec* m = SCRcharAt(kMainTask);
    m->moduleSlot = s;
    m->pc = SCRfirstLabel(s) + 1;
    for (int frame = 0; frame < 3 && gPlatform.engineRunning; ++frame)
        if (SCRrunTasks()) break;
    SCRvmExit();
    gPlatform.engineRunning = 0;
    return 0;
}
