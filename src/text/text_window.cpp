#include "text/text_window.h"

#include <algorithm>

#include "common/arith.h"
#include "script/args.h"
#include "script/runner.h"
#include "text/text_services.h"

std::array<TextWindow, kTextWindows> gTextWindows{};
TextWindow* gCurWindow = nullptr;
int32_t gCurWindowId = 0;
int32_t gDefaultTextCode = 0;
// The default code the configuration chose; the page start and rectangle printing go back to it.
int32_t gConfigTextCode = 0;

namespace {
// Codes come in threes of one size.
constexpr CellSize kDefaultCellSizes[13] = {{6, 3},   {8, 4},   {10, 5},  {12, 6},  {16, 8},  {20, 10}, {24, 12},
                                            {30, 15}, {40, 20}, {60, 30}, {80, 40}, {90, 45}, {120, 60}};
}

TextWindow& TXTfindWindow(int32_t id) {
    for (TextWindow& w : gTextWindows)
        if (w.id == id) return w;
    return gTextWindows[0];
}

int32_t TXTresolveCode(int32_t code) {
    if (code >= 0) return code;
    return gsx::wrapSub(gDefaultTextCode, gsx::wrapMul(3, code / 3));
}

CellSize TXTdefaultCellSize(int32_t code) { return kDefaultCellSizes[std::clamp(code / 3, 0, 12)]; }

void TXTwindowsInit() {
    gTextWindows.fill(TextWindow{});
    gCurWindow = nullptr;
    gCurWindowId = 0;
    gDefaultTextCode = 0;
}

void CmdTSet(ArgCursor& c) {
    int32_t a[8] = {};
    for (int32_t& v : a) v = SCRargInt(c, 0);
    if (SCRreplayGuarded()) return;
    const int32_t id = a[0], code = a[1], colour = a[5], flags = a[7];
    TextWindow* w = nullptr;
    for (TextWindow& t : gTextWindows)
        if (t.id == id) {
            w = &t;
            break;
        }
    for (size_t i = 0; !w && i < gTextWindows.size(); ++i)
        if (gTextWindows[i].id == 0) w = &gTextWindows[i];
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
    w->cur.charW = w->decl.charW > 0 ? w->decl.charW : d.width;
    w->cur.charH = w->decl.charH > 0 ? w->decl.charH : d.height;
    w->cur.cellW = w->decl.cellW > 0 ? w->decl.cellW : d.width;
    w->cur.lineH = w->decl.lineH > 0 ? w->decl.lineH : d.height;
    w->style = style;
}
