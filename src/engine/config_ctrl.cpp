// CfgCtrl: the configuration pages, the font query and the system settings.
#include <cmath>
#include <cstring>

#include "engine/system_commands.h"
#include "engine/window.h"
#include "platform/input/cursor.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "script/args.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/sound_manager.h"
#include "text/fonts.h"
#include "text/msg_state.h"
#include "text/text_services.h"
#include "text/text_window.h"
#include "engine/engine_state.h"
#include "text/text_state.h"

namespace {

constexpr int32_t kVarCursorScheme = 4;
// First of eight consecutive variables, 15 to 22; the block ends just before kVarPageHookMask.
constexpr int32_t kVarMsgSettings = 15;
constexpr int32_t kVarPageHookMask = 23;

bool pageOk(int32_t p) { return p >= 0 && p < kCfgPages; }
bool indexOk(int32_t i) { return i >= 0 && i < 16; }
bool varOk(int32_t v) { return v >= 0 && v < kVarCount; }

// Entry k: 1000 * log2(k / 100) rounded, -10,000 for 0.
std::array<int32_t, 101> volumeCurve() {
    std::array<int32_t, 101> t{};
    // Set by hand because log2(0) has no finite value to round; the loop therefore starts at 1.
    t[0] = -10000;
    // Entry 100 is 0, entry 50 is -1000 and entry 1 is -6644, so halving k costs 1000.
    for (int32_t k = 1; k <= 100; ++k) t[size_t(k)] = int32_t(std::lround(1000.0 * std::log2(k / 100.0)));
    return t;
}

// Code 2 and any code not listed give 8. 255 is -1 seen as an unsigned byte, so both share the
// result of 0.
int32_t frameCapOf(int32_t code) {
    switch (code) {
        case 0:
        case 255:
        case -1: return 1;
        case 1: return 4;
        case 3: return 16;
        default: return 8;
    }
}

// Applies one setting chosen by number. Arguments are read before the replay check, so a guarded
// replay still consumes them but changes nothing.
void systemSetting(ArgCursor& c) {
    const int32_t setting = SCRargInt(c, -1);
    // Handled ahead of the switch because it takes eight values, where the other settings take
    // one.
    if (setting == 18) {
        std::array<int32_t, 8> v{};
        for (int32_t& x : v) x = SCRargInt(c, 0);
        if (SCRreplayGuarded()) return;
        std::array<int32_t, 8> vars{};
        for (int32_t i = 0; i < 8; ++i) {
            SCRsetVar(kVarMsgSettings + i, v[size_t(i)]);
            vars[size_t(i)] = kVarMsgSettings + i;
        }
        // The call receives the variable numbers 15 to 22, not the values, so the variables have
        // to be filled first.
        TXTmsgSettingsIO(1, vars);
        return;
    }
    const int32_t value = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    switch (setting) {
        case 0:
            // Switches only when the mode differs from the one asked for; values other than 0 and
            // 1 do nothing.
            if (value == 0 && gPlatform.fullScreen) SYSswitchToWindow();
            else if (value == 1 && !gPlatform.fullScreen) SYSswitchToFullScreen();
            break;
        case 1: gPlatform.frameCap = frameCapOf(value); break;
        case 2: {
            SCRsetVar(kVarCursorScheme, value);
            char path[sizeof gPlatform.cursorPath];
            // The path itself does not change. The local copy is terminated in its last byte, so
            // the loader gets a string that ends inside its buffer.
            std::memcpy(path, gPlatform.cursorPath, sizeof path);
            path[sizeof path - 1] = 0;
            INPloadCursor(path);
            break;
        }
        case 16:
            gText.configTextCode = value;
            gText.defaultTextCode = value;
            break;
        // The sense is inverted: 0 turns smoothing off by setting the flag, and any other value
        // clears it.
        case 17: gText.noSmoothText = value == 0 ? 1 : 0; break;
        case 32:
        case 33:
        case 34: {
            const int32_t p = SYSvolumePercent(value);
            // Settings 32, 33 and 34 map to variables 1, 2 and 3. The variable keeps the raw level
            // as given, while the mixer gets the converted percentage.
            SCRsetVar(setting - 31, value);
            if (setting == 32) SNDsetBgmMaster(p, p);
            else if (setting == 33) SNDsetSeMaster(p, p);
            else SNDsetVoiceMaster(p, p);
            break;
        }
        case 48:
            // The mask is held twice, in the script variable and in the saved progress, and both
            // must change together.
            SCRsetVar(kVarPageHookMask, value);
            gSave.progress.pageHookMask = value;
            break;
        case 64: gSave.progress.skipPresentInterval = value; break;
        default: break;
    }
}

}  // namespace

// Clamps the level to 0-100, then shifts the curve from -10,000..0 up to 0..100, dropping the
// remainder. Level 100 gives 100, 50 gives 90, 1 gives 33 and 0 gives 0. The table is built once,
// on the first call.
int32_t SYSvolumePercent(int32_t level) {
    static const std::array<int32_t, 101> curve = volumeCurve();
    const int32_t k = level < 0 ? 0 : level > 100 ? 100 : level;
    return (curve[size_t(k)] + 10000) / 100;
}

// Packs four bytes: the default text code on top, and below it one byte for each s, with s = 0
// lowest. With code 1, s = 0 using its own face, s = 1 falling back to 0 and s = 2 having no
// choice, the word is 0x01FF0000.
int32_t SYSfontQuery() {
    uint32_t word = uint32_t(gText.defaultTextCode & 0xFF) << 24;
    for (int32_t s = 0; s < 3; ++s) {
        int32_t from = -1;
        for (int32_t k = 0; k < kFontSizeEntries; ++k) {
            if (gText.fontFaceChoice[size_t(s)][size_t(k)] < 0) continue;
            const int32_t used = gText.fontFallbackUsed[size_t(s)][size_t(k)];
            // A negative entry means no fallback, so s reports itself; 0 to 15 selects from the
            // fallback list, and 16 or more reports -1.
            from = used < 0 ? s : used < 16 ? gText.fontFallback[size_t(s)][size_t(used)] : -1;
            // The first size entry with a face chosen decides for this s; later sizes are not
            // looked at.
            break;
        }
        // The mask keeps -1 to a single 0xFF byte; without it the sign bits would overwrite the
        // bytes above.
        word |= uint32_t(from & 0xFF) << (8 * s);
    }
    return int32_t(word);
}

// The first argument selects the operation: 1, 2 and 3 fill a page, 17, 18 and 19 read one entry
// back into a variable, and the two high codes serve the font query and the system settings. An
// unknown code returns without reading further arguments.
void CmdCfgCtrl(ArgCursor& c) {
    const int32_t sub = SCRargInt(c, -1);
    switch (sub) {
        case 1:
        case 3: {
            const int32_t page = SCRargInt(c, -1);
            int32_t v[16];
            for (int32_t& x : v) x = SCRargInt(c, 0);
            // Tested only after all sixteen values are read, so a bad page number still consumes
            // the whole argument list.
            if (SCRreplayGuarded() || !pageOk(page)) return;
            std::memcpy(sub == 1 ? gEngine.cfgPages[size_t(page)].first : gEngine.cfgPages[size_t(page)].second, v,
                        sizeof v);
            return;
        }
        case 2: {
            const int32_t page = SCRargInt(c, -1);
            // Zeroed first, because the copy below takes all 256 bytes of each string, including
            // those past its end.
            char s[16][256] = {};
            for (auto& x : s) SCRgetStr(c, x);
            if (SCRreplayGuarded() || !pageOk(page)) return;
            std::memcpy(gEngine.cfgPages[size_t(page)].strings, s, sizeof s);
            return;
        }
        case 17:
        case 18:
        case 19: {
            const int32_t var = SCRargInt(c, -1);
            const int32_t page = SCRargInt(c, -1);
            const int32_t index = SCRargInt(c, -1);
            if (SCRreplayGuarded() || !varOk(var) || !pageOk(page) || !indexOk(index)) return;
            const CfgPage& p = gEngine.cfgPages[size_t(page)];
            // 17, 19 and 18 undo 1, 3 and 2 for one entry. The text form also passes the number of
            // variables from var to the end of the table.
            if (sub == 17) SCRsetVar(var, p.first[index]);
            else if (sub == 19) SCRsetVar(var, p.second[index]);
            else SCRstoreText(var, kVarCount - var, p.strings[index]);
            return;
        }
        case 0xFE00: {
            const int32_t var = SCRargInt(c, -1);
            const int32_t check = SCRargInt(c, 0);
            // The query answers only when the second argument is exactly 16.
            if (SCRreplayGuarded() || check != 16 || !varOk(var)) return;
            SCRsetVar(var, SYSfontQuery());
            return;
        }
        case 0xFF00: systemSetting(c); return;
        default: return;
    }
}
