// Compiled code from outside, run: whatever the instructions say, the interpreter and the
// flow commands stay inside their tables. A step budget stands in for the frame's end, so
// a loop that never yields cannot stall the fuzzer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

#include "engine/hooks.h"
#include "engine/window.h"
#include "fuzz_temp_dir.h"
#include "platform/system/environment.h"
#include "script/char_table.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/flow.h"
#include "script/runner.h"
#include "script/slots.h"

namespace {

std::array<ScrHandler, kScrCommandCount> gReal;
int gSteps = 0;

void counted(ArgCursor& c) {
    if (++gSteps > 20000) gEngineRunning = 0;
    if (c.command >= 0 && c.command < kScrCommandCount && gReal[size_t(c.command)]) gReal[size_t(c.command)](c);
}

void setUp() {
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
    gEngineRunning = 1;
    SCRvmInit();  // binds every room's handlers: wrap them after it
    gReal = gScrHandlers;
    for (auto& h : gScrHandlers)
        if (h) h = counted;
    gSteps = 0;
    const int32_t s = SCRassignSlot(0, "fuzz.gks");
    SCRsetSlotImage(*SCRslot(s), std::move(img));
    CharRec* m = SCRcharAt(kMainTask);
    m->moduleSlot = s;
    m->pc = SCRfirstLabel(s) + 1;
    for (int frame = 0; frame < 3 && gEngineRunning; ++frame)
        if (SCRrunTasks()) break;
    SCRvmExit();
    gEngineRunning = 0;
    return 0;
}
