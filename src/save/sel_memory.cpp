// Choices: each option's palette from what was taken before, the pick kept in the history
// and, across play-throughs, in the global save's selection memory.
#include "common/arith.h"
#include "save/global_save.h"
#include "save/mode_flags.h"
#include "save/page_state.h"
#include "save/progress_state.h"
#include "save/save_state.h"
#include "save/sel_memory.h"
#include "script/args.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/palettes.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kMarks = 0xFFFF0000u;

// Each page has 16 taken bits and 16 marks, so a larger option would shift out of its own half of
// the word.
bool optionOk(int32_t c) { return c >= 0 && c < 16; }
// Bounded by the array's size as well as the count, since the index goes straight into ids and
// choices.
bool historyOk(int32_t i) { return i >= 0 && i < gSave.histCount && i < kHistoryEntries; }
// Callers go on only with a page above 0: -1 means no entry, and 0 would make SAVselFind return a
// free one.
int32_t pageOfEntry(int32_t i) { return historyOk(i) ? SAVpageNumber(gSave.history.ids[size_t(i)]) : -1; }

void CmdSelStart(ArgCursor& c) {
    // Read only to move the cursor on to the option.
    SCRargInt(c, 0);
    const int32_t option = SCRargInt(c, 0);
    if (SCRreplayGuarded()) {
        // In a replay it is the options not picked at this entry that change colour; the picked
        // one keeps its palette.
        if (historyOk(gSave.histIndex) && option != gSave.history.choices[size_t(gSave.histIndex)])
            gText.curPalette = TXTisReplayTarget() ? 6 : 4;
        return;
    }
    if (gPageId == -1 || (SAVpageFlagsOf(gPageId) & kPageNoHistory) || !optionOk(option)) return;
    const int32_t page = pageOfEntry(gSave.histIndex - 1);
    const SelMemEntry* e = page > 0 ? SAVselFind(uint32_t(page)) : nullptr;
    if (!e) return;
    // A mark outranks an earlier pick: for option 3, bit 19 is tested before bit 3.
    if (e->bits & (0x10000u << option)) gText.curPalette = 2;
    else if (e->bits & (1u << option)) gText.curPalette = 1;
}

void CmdSelEnd(ArgCursor&) {
    if (SCRreplayGuarded()) SAVreplayPalette();
    else gText.curPalette = 0;
}

void CmdSelect(ArgCursor& c) {
    SCRargInt(c, 0);
    SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    SAVapplyStopRequests();
    if (gScriptModeFlags & kModeStopAtChoice)
        SYSsetModeFlags(kModeSkipRequested | kModeSkipping | kModeAutoRequested | kModeAuto, ModeOp::Clear,
                        ModeBy::Direct);
}

void CmdSelSet(ArgCursor& c) {
    const int32_t option = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    if (gSave.histCount > 0 && gSave.histCount <= kHistoryEntries) {
        const int32_t last = gSave.histCount - 1;
        // The history keeps the low byte of whatever option comes, while the selection memory
        // below takes only 0 to 15, because SAVselTake shifts by it unchecked.
        gSave.history.choices[size_t(last)] = uint8_t(option);
        const int32_t page = pageOfEntry(last);
        if (page > 0 && optionOk(option)) SAVselTake(uint32_t(page), option);
    }
    SYSsetModeFlags(kModeStopAuto | kModeStopSkip, ModeOp::Clear, ModeBy::Direct);
}

// Combines the page's word with v as op says and stores the result: word 5 with op 2 and v 1
// becomes 4. A page with no entry counts as 0. An op not listed stores nothing and copies the word
// to variable v instead.
void CmdGblSelSet(ArgCursor& c) {
    const int32_t page = SCRargInt(c, 0), op = SCRargInt(c, 0), v = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    SelMemEntry* e = page != 0 ? SAVselFind(uint32_t(page)) : nullptr;
    const int32_t w = e ? int32_t(e->bits) : 0;
    int32_t r;
    switch (op) {
        case 0: r = v; break;
        case 1: r = w | v; break;
        case 2: r = w & ~v; break;
        case 3: r = w & v; break;
        case 4: r = w ^ v; break;
        case 16: r = gsx::wrapAdd(w, v); break;
        case 17: r = gsx::wrapSub(w, v); break;
        case 18:
        // One case serves both codes, as the low 32 bits of a product are the same signed or
        // unsigned; division needs 19 and 35 apart.
        case 34: r = gsx::wrapMul(w, v); break;
        case 19: r = gsx::safeDiv(w, v); break;
        case 20: r = gsx::safeRem(w, v); break;
        case 35: r = int32_t(gsx::safeUDiv(uint32_t(w), uint32_t(v))); break;
        default:
            if (v >= 0) SCRsetVar(v, w);
            return;
    }
    // A new page takes a free entry. With none left nothing is stored, nor for page 0, the number
    // that marks an entry free.
    if (!e) e = SAVselFind(0);
    if (!e || page == 0) return;
    e->page = uint32_t(page);
    e->bits = uint32_t(r);
    SAVwriteGlobal();
}

void CmdGblSelDel(ArgCursor& c) {
    const int32_t page = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    // Page 0 is refused because the search would then return a free entry.
    if (SelMemEntry* e = SAVselFind(uint32_t(page)); e && page != 0) {
        *e = SelMemEntry{0, 0};
        SAVwriteGlobal();
    }
}

}  // namespace

// The pointer leads into the global save's own table: callers change the entry in place, then call
// SAVwriteGlobal.
SelMemEntry* SAVselFind(uint32_t page) {
    for (SelMemEntry& e : gSave.global.data.selMem)
        if (page == 0 ? e.page == 0 : e.page == page) return &e;
    return nullptr;
}

void SAVselTake(uint32_t page, int32_t option) {
    bool changed = false;
    SelMemEntry* e = SAVselFind(page);
    if (!e) {
        e = SAVselFind(0);
        // With the table full, the pick is not remembered.
        if (!e) return;
        *e = SelMemEntry{page, 0};
        changed = true;
    }
    // Taking an option clears the marks of all sixteen but keeps the earlier picks: 0x00040001
    // with option 1 becomes 0x00000003.
    if (e->bits & kMarks) {
        e->bits &= ~kMarks;
        changed = true;
    }
    if (!(e->bits & (1u << option))) {
        e->bits |= 1u << option;
        changed = true;
    }
    if (changed) SAVwriteGlobal();
}

void SAVbindChoiceCommands() {
    SCRbindHandler("ISelStart", CmdSelStart);
    SCRbindHandler("ISelEnd", CmdSelEnd);
    SCRbindHandler("ISelect", CmdSelect);
    SCRbindHandler("ISelSet", CmdSelSet);
    SCRbindHandler("IGblSelSet", CmdGblSelSet);
    SCRbindHandler("IGblSelDel", CmdGblSelDel);
}
