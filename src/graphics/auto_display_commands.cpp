// AutoDBCtrl: the tables, the slots, waiting and finishing, and the stand-picture sequences.
#include <array>
#include <cstdint>

#include "graphics/auto_display.h"
#include "graphics/cmd_util.h"
#include "graphics/effect_commands.h"
#include "graphics/graphics_state.h"
#include "script/command_table.h"
#include "script/script_state.h"

using namespace gcmd;

namespace {

// A variable number outside the table, such as the default of -1, means the script wants no
// result.
void storeResult(int32_t var, int32_t v) {
    if (var >= 0 && var < kVarCount) SCRsetVar(var, v);
}

bool selected(const AutoDBSlot& s, int32_t all) {
    if (!(s.state & kAdbActive)) return false;
    if (all != 0) return true;
    // The mask keeps the index within the eight entries whatever the position holds.
    const int32_t st = s.steps[size_t(s.position & 7)];
    const bool hold = st >= 0 && st < kAutoDBSteps && (gGraphics.autoDBSteps[size_t(st)].flags & kAdbHold);
    // A held step does not run out by itself, so waiting for it could last for ever. It counts
    // only when the script asks for all slots.
    return !hold;
}

// Slot n, or every slot when n < 0.
template <class F>
void forSlots(int32_t n, F f) {
    if (n >= kAutoDBSlots) return;
    for (int32_t i = n < 0 ? 0 : n; i < (n < 0 ? kAutoDBSlots : n + 1); ++i) f(gGraphics.autoDBSlots[size_t(i)]);
}

// The codes of subs 0x400 and 0x401: c sets word 1 + c / 100 to c % 100 (99 is -1).
void storeCodes(ArgCursor& c, AutoDBStep& rec) {
    // The record is laid out as 17 words, kind first, so that a code can address the flags and
    // parameters alike. Code 1207 sets word 13, which is p[11], to 7, and 1299 sets it to -1. Word
    // 0, the kind, is out of reach, and codes of 1600 and above are skipped.
    std::array<int32_t, 17> w{};
    w[0] = rec.kind, w[1] = int32_t(rec.flags);
    for (size_t i = 0; i < 15; ++i) w[i + 2] = rec.p[i];
    for (int k = 0; k < 16 && SCRhasArg(c); ++k) {
        const int32_t code = SCRargInt(c, -1);
        if (code < 0) break;
        const int32_t at = code / 100, v = code % 100;
        if (at <= 15) w[size_t(1 + at)] = v == 99 ? -1 : v;
    }
    rec.flags = uint32_t(w[1]);
    for (size_t i = 0; i < 15; ++i) rec.p[i] = w[i + 2];
}

void standPicture(ArgCursor& c, int32_t var, bool full) {
    const int32_t d = SCRargInt(c, -1), n = SCRargInt(c, -1);
    if (n < 0 || n >= kAutoDBSlots) {
        storeResult(var, -1);
        return;
    }
    // The step record with the picture's own number serves as its settings. They stay between
    // calls, so a script needs to pass only the codes that change.
    AutoDBStep& rec = gGraphics.autoDBSteps[size_t(n)];
    storeCodes(c, rec);
    // A negative duration stores the settings and starts nothing.
    if (d < 0) return;
    // Uses the word numbers of storeCodes: 1 is the flags, 2 and up are p[0] and up.
    auto word = [&](int32_t i) { return i == 1 ? int32_t(rec.flags) : rec.p[size_t(i - 2)]; };
    std::array<int32_t, 8> steps, durations{};
    steps.fill(-1);
    size_t k = 0;
    auto add = [&](int64_t step, int32_t dur = 0) {
        if (k >= steps.size()) return;
        // A negative number ends the list where it stands (the slot runs the first entry
        // whatever it holds); numbers past the table run as steps of no kind.
        steps[k] = step < INT32_MIN ? -1 : step > INT32_MAX ? kAutoDBSteps : int32_t(step);
        durations[k++] = dur;
    };
    // Digits make up the step number: words 2, 3 and 4 give 1000 + 200 + 30 + 4 = 1234. The sum is
    // 64-bit because the words can hold any value.
    const int64_t look = 1000 + 100 * int64_t(word(9)) + 10 * int64_t(word(10)) + word(11);
    if (full) {
        // Up to four leading steps, ended by the first negative word. With word 2 at 1, word 3 at
        // 0 and word 4 at 3 the first is 3 + 50 * 22 = 1103; each further one starts 100 higher.
        // Together with the four possible steps below they fill the eight entries exactly.
        for (int32_t i = 0; i < 4 && word(4 + i) >= 0; ++i)
            add(word(1) != 0 ? int64_t(word(4 + i)) + 50 * (20 * int64_t(word(2)) + word(3) + 2 * i + 2) : 2000);
        if (word(8) > 0) add(1000 + int64_t(word(8)));
        add(look);
        add(1900 + int64_t(word(12)));
        if (d > 0) add(1020, d);
    } else {
        add(look);
        add(1900 + int64_t(word(12)), d);
    }
    // Each picture has its own link, 50 above its number, which the script must have set. When no
    // slot is free nothing plays, and the result variable is not written.
    ADBstartSlot(n + 50, steps, durations);
}

void CmdAutoDBCtrl(ArgCursor& c) {
    const int32_t var = SCRargInt(c, -1), sub = SCRargInt(c, 0);
    switch (sub) {
        case 0: storeResult(var, ADBreset()); break;
        case 1: storeResult(var, ADBrefreshSlots()); break;
        case 0x100: {
            const int32_t n = SCRargInt(c, -1), kind = SCRargInt(c, -1), index = SCRargInt(c, -1);
            storeResult(var, ADBsetLink(n, kind, index));
            break;
        }
        case 0x110: {
            // Two variables are written, so var must leave room for both or nothing is stored. Sub
            // 0x210 does the same with 17.
            int32_t out[2];
            if (var >= 0 && var <= kVarCount - 2 && ADBgetLink(out, SCRargInt(c, -1)))
                SCRsetVar(var, out[0]), SCRsetVar(var + 1, out[1]);
            break;
        }
        case 0x200: {
            // Each declarator is evaluated in turn, so the arguments are read in script order; as
            // arguments of one call their order would be unspecified.
            const int32_t n = SCRargInt(c, -1), kind = SCRargInt(c, -1);
            std::array<int32_t, 16> v;
            for (auto& x : v) x = SCRargInt(c, -1);
            storeResult(var, ADBsetStep(n, kind, v));
            break;
        }
        case 0x210: {
            int32_t out[17];
            if (var >= 0 && var <= kVarCount - 17 && ADBgetStep(out, SCRargInt(c, -1)))
                for (int32_t i = 0; i < 17; ++i) SCRsetVar(var + i, out[i]);
            break;
        }
        case 0x300: {
            const int32_t d = SCRargInt(c, 0), link = SCRargInt(c, -1);
            std::array<int32_t, 8> steps, durations{};
            for (auto& s : steps) s = SCRargInt(c, -1);
            size_t last = 0;
            while (last < steps.size() && steps[last] >= 0) ++last;
            // The duration belongs to the last step before the first negative number: steps 5, 6,
            // -1 give it to step 6. The earlier ones keep zero and pass at once unless they are
            // held.
            if (last > 0) durations[last - 1] = d;
            storeResult(var, ADBstartSlot(link, steps, durations));
            break;
        }
        case 0x320: storeResult(var, ADBstopSlot(SCRargInt(c, -1))); break;
        case 0x340: {
            const int32_t n = SCRargInt(c, -1), all = SCRargInt(c, 0);
            bool busy = false;
            forSlots(n, [&](const AutoDBSlot& s) { busy = busy || selected(s, all); });
            if (busy) wait();
            storeResult(var, 1);
            break;
        }
        case 0x341: {
            const int32_t n = SCRargInt(c, -1), all = SCRargInt(c, 0);
            bool any = false;
            forSlots(n, [&](AutoDBSlot& s) {
                if (!selected(s, all)) return;
                // Only marks the step; the next update of the slot ends it and moves on. The
                // script yields only if at least one slot was marked.
                s.state |= kAdbFinished;
                any = true;
            });
            if (any) gScript.vmFlags |= kVmYield;
            storeResult(var, any ? 1 : 0);
            break;
        }
        case 0x400: standPicture(c, var, true); break;
        case 0x401: standPicture(c, var, false); break;
        case 0xFFFF:
            ADBclearTables();
            storeResult(var, 1);
            break;
        default: break;
    }
}

}  // namespace

void ADBbindCommands() { SCRbindHandler("AutoDBCtrl", CmdAutoDBCtrl); }
