// The keyboard side of the skip and auto modes: which keys start, hold and stop skipping
// and auto mode, by the message key masks. The first rule that acts ends the frame's step.
#include "platform/input/input_frame.h"
#include "platform/input/input_state.h"
#include "common/well_known.h"
#include "platform/platform_hooks.h"
#include "platform/shared_state.h"
#include "platform/platform_state.h"

namespace {

void setBits(uint32_t b) { SYSsetModeFlags(b, ModeOp::Set, ModeBy::Request); }
void clearBits(uint32_t b) { SYSsetModeFlags(b, ModeOp::Clear, ModeBy::Request); }

// A mask's fixed action word, on the skip-filter bits and mode bit 0x200000.
void applyAction(uint32_t action) {
    if (action & 0x10000) clearBits(0x20000 | 0x40000);
    if (action & 0x20000) {
        setBits(0x20000);
        clearBits(0x40000);
    }
    if (action & 0x40000) {
        clearBits(0x20000);
        setBits(0x40000);
    }
    if (action & 0x100000) clearBits(0x200000);
}

}  // namespace

void INPskipAutoKeys(uint32_t a) {
    const uint32_t m = gScriptModeFlags;
    const MsgKeyMasks& k = gMsgKeyMasks;
    const uint32_t status = k.status;
    const uint32_t held = gPlatform.input.words.held, released = gPlatform.input.words.released;
    const bool quiet = (gMsgHidden & 0xFF) == 0 && ((gCursorHide >> 16) & 0xFF) == 0;
    const bool keysMayStop = gPlatformHooks.getVar(kVarNoFastSkip) == 0;
    const bool skipKeys = (m & 0x100) && !(m & 0x200);

    // Skip stop by key, unless a skip-start or auto key is in use this frame.
    if ((m & 0x400) && !(m & 0x1000) && (status & 0x8) && keysMayStop && !(m & 0x8) && (a & k.mask[7])) {
        const bool skipStartInUse = skipKeys && !(m & 0x4) && (status & 0x4) && quiet &&
                                    ((held | released) & (k.mask[4] | k.mask[5] | k.mask[6]));
        const bool autoInUse = (m & 0x1000000) && (m & 0x4000000) && !(m & 0x2000000) && (status & 0x40) && quiet &&
                               ((held | released) & k.mask[8]);
        if (!skipStartInUse && !autoInUse) {
            setBits(0x1000);
            return;
        }
    }
    const bool skipRules = skipKeys && (status & 0x4) && quiet;
    // Hold-skip start.
    if (skipRules && !(m & 0x400) && !(m & 0x4) && (held & k.mask[3])) {
        clearBits(0x4000000 | 0x8000000);
        applyAction(k.action[0]);
        setBits(0x4);
        setBits(0x400);
        return;
    }
    // Hold-skip end.
    if (skipRules && (m & 0x400) && (m & 0x4) && !(held & k.mask[3])) {
        clearBits(0x4);
        setBits(0x1000);
        return;
    }
    // Skip toggles.
    if (skipRules && !(m & 0x400)) {
        for (int32_t i = 4; i <= 6; ++i) {
            if (!(released & k.mask[i])) continue;
            clearBits(0x4000000 | 0x8000000);
            applyAction(k.action[i - 3]);
            clearBits(0x200000);
            setBits(0x400);
            return;
        }
    }
    // Auto stop by key.
    if ((m & 0x4000000) && !(m & 0x10000000) && !(m & (0x4 | 0x8)) && (status & 0x80) && keysMayStop &&
        (a & k.mask[9])) {
        setBits(0x10000000);
        return;
    }
    // Auto key: starts auto mode, or ends skipping.
    if ((m & 0x1000000) && !(m & 0x4000000) && (status & 0x40) && quiet && (released & k.mask[8])) {
        if (m & 0x800) {
            clearBits(0x400);
            clearBits(0x800);
        } else {
            setBits(0x4000000);
        }
    }
}
