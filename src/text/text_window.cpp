/*
 * Sets up text windows in the shared gText.windows: CmdTSet claims a record, stores what the
 * script declared, then resolves the font code, which must come before the default sizes looked up
 * from it.
 */
#include "text/text_window.h"

#include <algorithm>

#include "common/arith.h"
#include "script/args.h"
#include "script/runner.h"
#include "text/text_services.h"
#include "text/text_state.h"

namespace {
// Codes come in threes of one size.
constexpr CellSize kDefaultCellSizes[13] = {{6, 3},   {8, 4},   {10, 5},  {12, 6},  {16, 8},  {20, 10}, {24, 12},
                                            {30, 15}, {40, 20}, {60, 30}, {80, 40}, {90, 45}, {120, 60}};
}

TextWindow& TXTfindWindow(int32_t id) {
    for (TextWindow& w : gText.windows)
        if (w.id == id) return w;
    return gText.windows[0];
}

int32_t TXTresolveCode(int32_t code) {
    if (code >= 0) return code;
    // Division truncates toward zero, so -1 and -2 give the default code itself, while -7 gives
    // the default plus 6, two sizes up.
    return gsx::wrapSub(gText.defaultTextCode, gsx::wrapMul(3, code / 3));
}

// Code 7 picks row 2, height 10 and width 5; a code still negative after resolving takes row 0.
CellSize TXTdefaultCellSize(int32_t code) { return kDefaultCellSizes[std::clamp(code / 3, 0, 12)]; }

void CmdTSet(ArgCursor& c) {
    int32_t a[8] = {};
    for (int32_t& v : a) v = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    const int32_t id = a[0], code = a[1], colour = a[5], flags = a[7];
    TextWindow* w = nullptr;
    for (TextWindow& t : gText.windows)
        if (t.id == id) {
            w = &t;
            break;
        }
    // Only an id without a record claims the first free one; with all taken, the command does
    // nothing.
    for (size_t i = 0; !w && i < gText.windows.size(); ++i)
        if (gText.windows[i].id == 0) w = &gText.windows[i];
    if (!w) return;
    w->id = id;
    w->declCode = code;
    w->tsetAB[0] = a[2];
    w->tsetAB[1] = a[3];
    w->choiceLineH = a[4];
    const TextStyle style{colour, -1, 0, -1, -1, 0, 0};
    w->declStyle = style;
    w->flags = flags;
    w->code = TXTresolveCode(code);
    const CellSize d = TXTdefaultCellSize(w->code);
    // Each size falls back separately, and decl is not written here, so sizes already in the
    // record win.
    w->cur.charW = w->decl.charW > 0 ? w->decl.charW : d.width;
    w->cur.charH = w->decl.charH > 0 ? w->decl.charH : d.height;
    w->cur.cellW = w->decl.cellW > 0 ? w->decl.cellW : d.width;
    w->cur.lineH = w->decl.lineH > 0 ? w->decl.lineH : d.height;
    w->style = style;
}
