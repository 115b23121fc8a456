// The popup menus' frame step: the queued requests first, then every open menu's highlight,
// keys and sounds.
#include <algorithm>

#include "compositor/ext_prm.h"
#include "engine/ex_menus.h"
#include "engine/frame_driver.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_state.h"
#include "platform/input/cursor.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "save/snapshot_services.h"
#include "script/char_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "sound/movie_layer.h"
#include "sound/sound_manager.h"
#include "sound/sys_voice.h"
#include "text/text_services.h"
#include "script/script_state.h"
#include "engine/engine_state.h"

namespace {

using namespace exm;

// Turns queued requests into opened and closed menus, then lets the open ones react to the pointer
// and buttons. SYSrunExCmd drives both: runRequests hands each request to carryOut, and runMenu
// steps menus in rising number, so a lower menu can hide or dim the later ones. A decision in
// runMenu only queues a request, which is carried out on a later call. Opening saves the cursor
// and overlay state in the menu's own record, and closing restores it from there.
constexpr int32_t kChSelMove = 31, kChOk = 30, kChCancel = 29;
constexpr uint32_t kButtonDecide = 0x10, kButtonCancel = 0x20;
// Escape backs out of a menu's question as the cancel button does: a player reaches for it
// first, and the close menu holds the game, so no script could take it instead.
constexpr uint32_t kButtonEscape = 0x10000000u;
constexpr uint32_t kButtonsPrev = 0x40000005u, kButtonsNext = 0x8000000Au;
constexpr uint32_t kCursorHideMenu = 0x808000u;
constexpr uint32_t kEventRequest = 0x2000000u;
// Appearance fields after the surface and mask: x, y, w, h, hot x, hot y.
constexpr int32_t kSrc = 0, kMask = 1, kChar = 2, kRect = 3, kHighlight = 32;

ExCmdMenu& menuRec(int32_t m) { return gEngine.exMenus.menus[size_t(m)]; }
// A reference to the signed word itself, so changes to the flags land in the record.
uint32_t& flagsOf(ExCmdMenu& r) { return reinterpret_cast<uint32_t&>(r.w[kFlags]); }
// Scripts write this word, so it is clamped before use: item 6 fills words 448 to 511, and an item
// 7 would start past the record.
int32_t itemCount(const ExCmdMenu& r) { return std::clamp(r.w[kItemCount], 0, kExMenuMaxItems); }
const int32_t* itemAt(const ExCmdMenu& r, int32_t j) { return &r.w[kItems + kItemStride * j]; }

// Character numbers a menu may take: never the main task's record.
CharRec* menuChar(int32_t n) { return n >= 0 && n < kMainTask ? SCRcharAt(n) : nullptr; }

void playSound(const char* name, int32_t ch) { SNDplayLoadedPcm(name, ch, -1, -1, 100, 100); }

// Position counts among the menu's own requests: 0 goes ahead of its first, 1 goes behind it.
int32_t queueInsert(int32_t menu, int32_t position, int32_t request) {
    return SYSexCmdQueue(19, menu, position, &request);
}

// Frame and items are one appearance: source, mask, then the rectangle and hot spot at `rect`.
CharRec* createPart(int32_t n, const int32_t* look, int32_t rect) {
    if (n < 0 || n >= kMainTask) return nullptr;
    // The old record holds the number of its extension block, so the block is freed before the
    // record is taken anew.
    if (CharRec* old = SCRcharAt(n)) BLTfreeExtPrm(old->extBlock);
    CharRec* r = SCRcharAlloc(n);
    r->drawFlags = 0x7030301;
    r->groupMask1 = r->groupMask2 = 0xFFFFFFFFu;
    r->sourceSurface = look[kSrc];
    r->srcX = look[rect];
    r->srcY = look[rect + 1];
    r->srcW = look[rect + 2];
    r->srcH = look[rect + 3];
    r->hotX = look[rect + 4];
    r->hotY = look[rect + 5];
    // A negative mask word means no mask, and the part is drawn with a colour key instead.
    if (look[kMask] >= 0) {
        r->extMode = 3;  // the mask effect
        r->extBlock = BLTallocExtPrm(n);
        if (ExtPrmBlock* b = BLTextPrm(r->extBlock)) {
            b->p[0] = look[kMask];
            b->p[1] = 1;
            b->p[2] = b->p[3] = b->p[4] = 0;
        }
    } else {
        r->extMode = 0;
        r->colourKey = 0xFF00FF00u;
    }
    return r;
}

void freePart(int32_t n) {
    CharRec* r = menuChar(n);
    if (!r) return;
    BLTfreeExtPrm(r->extBlock);
    SCRcharFree(n);
}

// Aims at the centre of the drawn rectangle, whose left edge is x - hotX: x 300, width 80 and hot
// x 10 give 330.
void movePointerTo(const CharRec& c) { INPsetMousePos(c.x + c.srcW / 2 - c.hotX, c.y + c.srcH / 2 - c.hotY); }

void closeMenu(int32_t m) {
    ExCmdMenu& r = menuRec(m);
    uint32_t& f = flagsOf(r);
    // Closing a menu that is not open must do nothing, or MOVpopState would run without its push
    // and stale cursor words would be restored.
    if (!(f & kOpen)) return;
    freePart(r.w[kFrame + kChar]);
    // Count and character numbers are read from the record as it stands now, so they must not
    // change while the menu is open, or other characters are freed than were created.
    for (int32_t j = 0; j < itemCount(r); ++j) freePart(itemAt(r, j)[kChar]);
    MOVpopState();
    gPlatform.cursorShown = (f & kSavedCursorShown) ? 1 : 0;
    INPupdateCursor(1);
    gCursorHide = uint32_t(r.w[kSavedCursorHide]);
    gGraphics.draw.overlayHidden = (f & kSavedOverlayHidden) ? 1 : 0;
    gGraphics.draw.redrawAll = 1;
    f &= ~kOpen;
}

void openMenu(int32_t m) {
    ExCmdMenu& r = menuRec(m);
    uint32_t& f = flagsOf(r);
    // A second open would save the menu's own cursor state over the state from before it.
    if (f & kOpen) return;
    const int32_t* frame = &r.w[kFrame];
    const int32_t* def = itemAt(r, std::clamp(r.w[kDefaultItem], 0, kExMenuMaxItems - 1));
    int32_t x = r.w[kFixedX], y = r.w[kFixedY];
    if (f & kAtPointer) {
        // Centres the default item on the pointer. With the frame's hot x 0, pointer 400, item
        // width 80 and item hot x -20, x is 340; the item then spans 360 to 439.
        x = gPlatform.input.mouseX - def[kRect + 2] / 2 + def[kRect + 4] - frame[kRect + 4];
        y = gPlatform.input.mouseY - def[kRect + 3] / 2 + def[kRect + 5] - frame[kRect + 5];
    }
    // The frame stays inside the 800 x 600 page.
    const int32_t w = frame[kRect + 2], h = frame[kRect + 3], hx = frame[kRect + 4], hy = frame[kRect + 5];
    x = std::max(x, hx);
    y = std::max(y, hy);
    // A frame 300 wide with hot x 0 asked for at 600 moves to 500. This comes after the left limit
    // and wins, so a frame wider than the page sticks out on the left. The 64-bit sum keeps large
    // script values from overflowing.
    if (int64_t(x) + w - hx > 799) x = hx - w + 800;
    if (int64_t(y) + h - hy > 599) y = hy - h + 600;
    if (CharRec* c = createPart(frame[kChar], frame, kRect)) {
        c->x = x;
        c->y = y;
        c->z = r.w[kFrameZ];
        c->orderKey = r.w[kFrameOrder];
        c->shown = c->changed = 1;
    }
    for (int32_t j = 0; j < itemCount(r); ++j) {
        const int32_t* it = itemAt(r, j);
        // An item may share the frame's character; creating it again would replace the frame just
        // built.
        if (it[kChar] == frame[kChar]) continue;
        if (CharRec* c = createPart(it[kChar], it, kRect)) {
            c->x = x;
            c->y = y;
            // Words 9 and 10 follow the item's nine appearance words and give its depth and order
            // key.
            c->z = it[9];
            c->orderKey = it[10];
            c->shown = c->changed = 1;
        }
    }
    MOVpushState();
    // The highlighted bits stay from the last frame the menu ran: a pointer resting on the same
    // item is no move.
    f = (f & ~(kSavedCursorShown | kSavedOverlayHidden)) | (gPlatform.cursorShown ? kSavedCursorShown : 0u) |
        (gGraphics.draw.overlayHidden ? kSavedOverlayHidden : 0u);
    gPlatform.cursorShown = 1;
    INPupdateCursor(1);
    // Saved before the menu's bits are added. A menu opened over another saves the word the first
    // one changed, so closing in reverse order unwinds them.
    r.w[kSavedCursorHide] = int32_t(gCursorHide);
    gCursorHide |= kCursorHideMenu;  // the wait cursor hides and the skip and auto keys rest
    if (f & kPointerToDefault)
        if (const CharRec* c = menuChar(def[kChar])) movePointerTo(*c);
    gGraphics.draw.overlayHidden = 1;
    gGraphics.draw.redrawAll = 1;
    SYSplayMenuVoice(r.w[kOpenVoice]);
    f |= kOpen;
}

// Queues a close for each open menu from 15 down to m, after m's current request.
void closeFrom(int32_t m) {
    // Each close lands before m's second request, or at the end if there is none, so higher menus
    // close first. With menus 1 to 3 open, 0x1F0 leaves 0x1F0, 0x300, 0x200, 0x100 in the queue.
    for (int32_t k = kExMenuCount - 1; k >= m; --k)
        if (SYSexMenuIsOpen(k)) queueInsert(m, 1, k << 8);
}

void carryOut(int32_t action, int32_t m) {
    if (m >= kExMenuCount) return;
    switch (action) {
        case 0: closeMenu(m); break;
        case 1: openMenu(m); break;  // defined or not: only defined menus are run
        case 240: closeFrom(m); break;
        case 241:
            // Taken from menu 15 whichever menu the request names; SYSgameEnd plays it during
            // shutdown.
            gEngine.exitVoiceGroup = menuRec(15).w[kExitVoice];
            SCRsetVar(kVarGameEnd, 1);
            closeFrom(m);
            break;
        case 242:
            SAVrefreshThumbnail();
            gScript.requests |= kEventRequest;
            closeFrom(m);
            break;
        // Ends the game as 241 does, but leaves the exit voice as it was.
        case 255:
            SCRsetVar(kVarGameEnd, 1);
            closeFrom(m);
            break;
        default: break;
    }
}

void runRequests() {
    // Each turn removes one request, and a close-all adds at most 16: bounded either way.
    for (int32_t turns = 0; gEngine.exMenus.queue.count > 0 && turns < 4 * kExQueueSize; ++turns) {
        const int32_t request = gEngine.exMenus.queue.req[0];
        const int32_t action = request & 0xFF, m = (request >> 8) & 0xFF;
        carryOut(action, m);
        // Removed only after carryOut, because closeFrom counts its position from this request,
        // which must still be the menu's first.
        SYSexRemoveFirstOf(m);
        // The rest of the queue waits for the next call. Closing a menu leaves this flag set, so
        // its close request stops the queue too.
        if (m < kExMenuCount && (flagsOf(menuRec(m)) & kStopsQueue)) break;
    }
}

void setShown(int32_t n, bool hidden) {
    CharRec* c = menuChar(n);
    if (!c) return;
    if (hidden && c->shown) c->shown = 0, c->changed = 1;
    else if (!hidden && !c->shown) c->shown = 1, c->changed = 1;
}

bool under(const CharRec& c, int32_t px, int32_t py) {
    // The right and bottom edges are outside: left 100 and width 50 cover 100 to 149.
    const int64_t l = int64_t(c.x) - c.hotX, t = int64_t(c.y) - c.hotY;
    return l <= px && px < l + c.srcW && t <= py && py < t + c.srcH;
}

// The item's character takes the normal or the highlighted appearance.
void showLook(CharRec& c, const int32_t* item, bool lit) {
    // The highlighted look lies 32 words after the normal one, in the same layout.
    const int32_t* src = lit ? item + kHighlight : item;
    const int32_t look[6] = {src[kRect],     src[kRect + 1], src[kRect + 2],
                             src[kRect + 3], src[kRect + 4], src[kRect + 5]};
    if (c.sourceSurface != src[kSrc] || c.srcX != look[0] || c.srcY != look[1] || c.srcW != look[2] ||
        c.srcH != look[3] || c.hotX != look[4] || c.hotY != look[5]) {
        c.sourceSurface = src[kSrc];
        c.srcX = look[0];
        c.srcY = look[1];
        c.srcW = look[2];
        c.srcH = look[3];
        c.hotX = look[4];
        c.hotY = look[5];
        c.changed = 1;
    }
    // The normal look's mask decides, as it did in createPart when the extension block was
    // allocated.
    if (item[kMask] >= 0)
        if (ExtPrmBlock* b = BLTextPrm(c.extBlock)) {
            if (b->p[0] != src[kMask]) c.changed = 1;
            b->p[0] = src[kMask];
        }
}

int32_t firstLit(uint32_t bits) {
    // Where items overlap, the lowest-numbered one wins: bits 0x06 give 1.
    for (int32_t j = 0; j < kExMenuMaxItems; ++j)
        if (bits & (1u << j)) return j;
    return -1;
}

void decide(ExCmdMenu& r, int32_t m, int32_t request, int32_t voice, uint32_t soundFlag, const char* sound,
            int32_t ch) {
    if (flagsOf(r) & soundFlag) playSound(sound, ch);
    SYSplayMenuVoice(voice);
    queueInsert(m, 0, request);
    // Scripts can read this back with code 2, block 0, word 31.
    r.w[kLastRequest] = request;
}

// One open menu's frame; the two words carry over to the menus after it.
void runMenu(int32_t m, bool& noHighlight, bool& hidden, int32_t& result) {
    ExCmdMenu& r = menuRec(m);
    uint32_t& f = flagsOf(r);
    const int32_t n = itemCount(r);
    setShown(r.w[kFrame + kChar], hidden);
    for (int32_t j = 0; j < n; ++j) setShown(itemAt(r, j)[kChar], hidden);

    // The old bits are kept for the sound test below, then rebuilt from the pointer's position.
    const uint32_t before = f & kHighlightBits;
    f &= ~kHighlightBits;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t* item = itemAt(r, j);
        CharRec* c = menuChar(item[kChar]);
        if (!c) continue;
        const bool lit = !noHighlight && under(*c, gPlatform.input.mouseX, gPlatform.input.mouseY);
        showLook(*c, item, lit);
        if (lit) f |= 1u << j;
    }

    const uint32_t word = (f & kOnPress) ? gPlatform.input.words.pressed : gPlatform.input.words.released;
    const int32_t lit = firstLit(f & kHighlightBits);
    if ((word & kButtonDecide) && lit >= 0) {
        // Each item has a request and a voice word: item 2 uses words 10 and 11.
        const int32_t* item = &r.w[kItemRequests + 2 * lit];
        decide(r, m, item[0], item[1], kDecideSound, "SEok", kChOk);
    } else if (word & (kButtonCancel | kButtonEscape)) {
        decide(r, m, r.w[kCancelRequest], r.w[kCancelVoice], kCancelSound, "SEcancel", kChCancel);
    } else if (n > 0 && (gPlatform.input.words.fastRepeat & (kButtonsPrev | kButtonsNext))) {
        // Buttons move the pointer, not the highlight; the next frame's hit test lights the item.
        // With nothing lit the default item is the target, and its number is checked below because
        // it comes from the record.
        int32_t to = r.w[kDefaultItem];
        // Wraps at both ends: with 4 items, previous from 0 gives 3 and next from 3 gives 0.
        if (lit >= 0) to = (gPlatform.input.words.fastRepeat & kButtonsPrev) ? (n + lit - 1) % n : (lit + 1) % n;
        if (to >= 0 && to < n)
            if (const CharRec* c = menuChar(itemAt(r, to)[kChar])) movePointerTo(*c);
    }

    const uint32_t now = f & kHighlightBits;
    if ((f & kMoveSound) && now != before && now != 0) playSound("SEcmove", kChSelMove);
    // Set after this menu's own work, so only higher-numbered menus are affected, and only for
    // this frame.
    if (f & kNoHighlightLater) noHighlight = true;
    if (f & kHideLater) hidden = true;
    // SYSrunFrames skips the script tasks and the updates after them while this is 1.
    if (f & kModal) result = 1;
}

}  // namespace

bool SYSdecodeMenuVoice(int32_t value, int32_t& group, int32_t& entry) {
    if (value == 0) return false;
    group = value;
    if (value >= 100) {
        // 305 means group 5, entry 3.
        group = value % 100;
        entry = value / 100;
    } else {
        entry = SAVgetGlobalValue(kGlobalValueVoiceEntry);
        // With the global value at 1, the sign picks the entry: 7 gives group 7, entry -1, and -7
        // gives group 7, entry -3. INT32_MIN has no positive counterpart, hence the special case.
        if (entry == 1) {
            entry = value > 0 ? -1 : -3;
            if (group < 0) group = group == INT32_MIN ? INT32_MAX : -group;
        }
    }
    return true;
}

void SYSplayMenuVoice(int32_t value) {
    int32_t group = 0, entry = 0;
    if (SYSdecodeMenuVoice(value, group, entry)) SNDplaySysVoice(7, group, entry);
}

int32_t SYSrunExCmd() {
    gEngine.exMenus.closeMenuAsked = false;
    runRequests();
    bool noHighlight = false, hidden = false;
    int32_t result = 0;
    // Menu 0 takes requests but is not stepped. Flags are read after the requests, so a menu
    // opened in this call runs at once.
    for (int32_t m = 1; m < kExMenuCount; ++m) {
        const uint32_t f = flagsOf(menuRec(m));
        if ((f & kDefined) && (f & kOpen)) runMenu(m, noHighlight, hidden, result);
    }
    return result;
}
