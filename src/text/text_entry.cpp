/*
 * Turns input-method results and key words into edits of a fixed text buffer and draws the fields
 * into their characters' surfaces. CmdIMMCtrl lays out a field, presets its text and makes it
 * current; its sub-command 0x92 then runs INPeditText, one step per call. A step commits a
 * finished result, then either places the composition caret or takes keys, and redraws last. Edits
 * only raise gPlatform.imeRedraw, so several changes in a step cost one drawing. The caret is kept
 * as column and line, and byte offsets are worked out from the text, limit and width when needed.
 */
#include "text/text_entry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/arith.h"
#include "common/cp932.h"
#include "compositor/blt.h"
#include "graphics/shared_state.h"
#include "graphics/surface.h"
#include "platform/input/ime.h"
#include "platform/input/input_services.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "script/args.h"
#include "script/char_table.h"
#include "script/command_table.h"
#include "script/runner.h"
#include "script/variables.h"
#include "text/text_print.h"
#include "text/text_state.h"

namespace {

constexpr uint32_t kLeft = 1u << 0, kRight = 1u << 1, kUp = 1u << 2, kDown = 1u << 3;
constexpr uint32_t kDelete = 1u << 24, kBackspace = 1u << 25;
constexpr uint32_t kEndTab = 1u << 26, kEndReturn = 1u << 27, kEndEscape = 1u << 28;

bool fieldOk(int32_t f) { return f >= 0 && f < kTextFields; }
int32_t unit() { return STRunitBytes(); }
// The byte limit, held to the buffer (room for the terminator).
int32_t limitOf(const TextEntryField& f) { return std::clamp(f.layout[1], 0, kFieldTextBytes - unit()); }
int32_t widthOf(const TextEntryField& f) { return f.layout[2]; }
// atEnd counts too, so a caret whose column and line stay but whose atEnd changes is still
// redrawn.
bool same(const TextLinePos& a, const TextLinePos& b) {
    return a.column == b.column && a.line == b.line && a.atEnd == b.atEnd;
}
int32_t textLen(const uint8_t* t) { return STRlength(t, kFieldTextBytes - unit()); }

// The inverse of at(). Both depend on the layout's limit and width, so a caret kept across a
// layout change may stand for another byte.
int32_t caretOffset(const TextEntryField& f) {
    return STRfindLinePos(f.text, limitOf(f), widthOf(f), f.caret.column, f.caret.line);
}
TextLinePos at(const TextEntryField& f, int32_t offset) {
    return STRcountLines(f.text, limitOf(f), widthOf(f), offset);
}

// Script text (CP932) in the text mode, terminated, at most cap bytes with the terminator.
std::vector<uint8_t> toMode(std::string_view cp932, int32_t cap) {
    std::vector<uint8_t> out;
    if (gPlatform.imeTextWide) {
        const std::u16string u = gsx::cp932ToUtf16(cp932);
        for (char16_t c : u) out.push_back(uint8_t(c & 0xFF)), out.push_back(uint8_t(c >> 8));
    } else {
        out.assign(cp932.begin(), cp932.end());
    }
    // The terminator goes on before the walk below, which needs it to find the end of the text.
    out.resize(out.size() + size_t(unit()), 0);
    // Cut by whole characters to the room.
    int32_t keep = 0;
    // In the narrow mode with cap 4096 the room is 4095 bytes: a two-byte character starting at
    // 4094 would end at 4096, so it is left out whole and keep stays 4094.
    for (int32_t pos = 0;;) {
        TextChar c;
        const int32_t next = STRnextChar(out.data(), pos, &c);
        if (c.size == 0 || next > cap - unit()) break;
        keep = pos = next;
    }
    // Two steps on purpose: one resize to keep + unit() could leave bytes of the first character
    // cut off where the terminator belongs.
    out.resize(size_t(keep));
    out.resize(size_t(keep + unit()), 0);
    return out;
}

// Text in the mode as CP932 bytes; what CP932 cannot hold becomes '?', or with `drop` is left out.
std::string toCp932(const uint8_t* t, int32_t len, bool drop = false) {
    if (!gPlatform.imeTextWide) return std::string(reinterpret_cast<const char*>(t), size_t(len));
    // len is in bytes, two to a unit, low byte first as toMode writes them.
    std::u16string u(size_t(len / 2), u'\0');
    for (size_t i = 0; i < u.size(); ++i) u[i] = char16_t(t[2 * i] | t[2 * i + 1] << 8);
    return drop ? gsx::utf16ToCp932Dropping(u) : gsx::utf16ToCp932(u);
}

// Inserts src's characters at `offset` one by one while each fits the limit; returns the end.
int32_t insertChars(uint8_t* text, int32_t offset, const uint8_t* src, int32_t limit) {
    for (int32_t pos = 0;;) {
        TextChar c;
        const int32_t next = STRnextChar(src, pos, &c);
        // Stops at the first character that does not fit, even if a narrower one follows: at
        // offset 9 with limit 10, a two-byte character ends the insertion at 9. No terminator is
        // written; the caller does that.
        if (c.size == 0 || offset + c.size > limit) break;
        std::memcpy(text + offset, src + pos, size_t(c.size));
        offset += c.size;
        pos = next;
    }
    return offset;
}

// Inserts the finished result at the caret, and the text behind it moves on or falls off at the
// limit. With one-byte text "ABCD", limit 5, the caret at 2 and the result "xy", after is 4, "C"
// still fits and "D" is lost: "ABxyC".
void commit(TextEntryField& f) {
    const int32_t u = unit();
    std::vector<uint8_t> in(gPlatform.imeComp.result.begin(),
                            gPlatform.imeComp.result.begin() + gPlatform.imeComp.resultLen);
    in.resize(in.size() + size_t(u), 0);
    if (gPlatform.imeTextWide) {
        // Through the code page and back: what it cannot hold is lost, at most 2,047 units.
        in = toMode(toCp932(in.data(), gPlatform.imeComp.resultLen, true), kFieldTextBytes);
    }
    STRfilterChars(in.data(), int32_t(in.size()), in.data());
    const int32_t limit = limitOf(f);
    // A caret past the limit (a preset longer than it) takes nothing: the text stays whole.
    const int32_t offset = caretOffset(f);
    // The tail is copied out first, because the insertion below writes over it in the same buffer.
    std::vector<uint8_t> rest(f.text + offset, f.text + textLen(f.text) + u);
    rest.resize(rest.size() + size_t(u), 0);
    const int32_t after = insertChars(f.text, offset, in.data(), limit);
    const int32_t end = insertChars(f.text, after, rest.data(), limit);
    // Clears all of the buffer behind the new end, so no old bytes remain; limitOf keeps room for
    // the terminator.
    std::memset(f.text + end, 0, size_t(kFieldTextBytes - end));
    INPimeClearResult();
    // Measured in the new text, since the insertion can change where lines wrap. The caret lands
    // behind the inserted characters and before the tail.
    f.caret = at(f, after);
    gPlatform.imeRedraw = 1;
    gPlatform.imeKeyClear = 1;
}

bool composing() {
    for (int32_t g = 0; g < 5; ++g)
        if (gPlatform.imeComp.groupLen[size_t(g)] > 0) return true;
    return false;
}

// Works out where the composition cursor appears without touching the field's text: f.caret stays
// the insertion point until commit, and only f.shown moves.
void showComposition(TextEntryField& f) {
    const int32_t u = unit();
    const int32_t offset = caretOffset(f);
    // The text before the caret followed by the five groups in order. The tail is not needed, as
    // it cannot affect a position before it. With the caret at byte 6 and the cursor at 4, byte 10
    // of this string is measured.
    std::vector<uint8_t> shown(f.text, f.text + offset);
    for (int32_t g = 0; g < 5; ++g)
        shown.insert(shown.end(), gPlatform.imeComp.group[size_t(g)].begin(),
                     gPlatform.imeComp.group[size_t(g)].begin() + gPlatform.imeComp.groupLen[size_t(g)]);
    shown.resize(shown.size() + size_t(u), 0);
    // The limit is the script's: held at the top of the integers rather than wrapped.
    const int32_t reach = int32_t(std::min<int64_t>(int64_t(gPlatform.imeRequests.limit) + textLen(f.text), INT32_MAX));
    const TextLinePos p = STRcountLines(shown.data(), reach, widthOf(f), offset + gPlatform.imeComp.cursor);
    if (!same(p, f.shown)) gPlatform.imeRedraw = 1;
    f.shown = p;
    // Keys used while composing belong to the input method; this makes the next step without a
    // composition reset the key state instead of reading it.
    gPlatform.imeKeyClear = 1;
}

void removeAt(TextEntryField& f, int32_t offset) {
    TextChar c;
    STRnextChar(f.text, offset, &c);
    // At the end of the text there is no character to take, so Delete there changes nothing.
    if (c.size == 0) return;
    const int32_t len = textLen(f.text);
    // Closes the gap and zeroes the bytes freed at the end. In "ABCD" at offset 1 with one-byte
    // characters, two bytes move down and byte 3 is cleared, giving "ACD".
    std::memmove(f.text + offset, f.text + offset + c.size, size_t(len - offset - c.size));
    std::memset(f.text + len - c.size, 0, size_t(c.size));
}

// Applies the edit keys in a fixed order, each starting from the caret the one before left, then
// reports an end key that keyMask allows.
int32_t keys(TextEntryField& f, int32_t keyMask) {
    const uint32_t fast = gPlatform.input.words.fastRepeat;
    auto moveTo = [&](int32_t offset) {
        const TextLinePos p = at(f, offset);
        if (!same(p, f.caret)) gPlatform.imeRedraw = 1;
        f.caret = p;
    };
    if (fast & kLeft) moveTo(STRprevChar(f.text, caretOffset(f)));
    if (fast & kRight) moveTo(STRnextChar(f.text, caretOffset(f)));
    // Up and Down start from where the keys before them in this pass left the caret.
    if (fast & kUp) {
        const TextLinePos from = f.caret;
        int32_t pos = caretOffset(f);
        // Walks back to the first place on an earlier line at or left of the old column: from
        // column 5, over a line with characters at 0, 2, 4 and 6, it stops at 4. On the first line
        // no place qualifies, so the caret goes to the start of the text.
        while (pos > 0) {
            pos = STRprevChar(f.text, pos);
            const TextLinePos p = at(f, pos);
            if (p.line < from.line && p.column <= from.column) break;
        }
        moveTo(pos);
    }
    if (fast & kDown) {
        const TextLinePos from = f.caret;
        int32_t pos = caretOffset(f);
        // The mirror of Up, but it stops at or right of the old column: from 5 over 0, 2, 4 and 6
        // it lands on 6. A next line too short is passed over, and the end of the text stops the
        // walk.
        for (;;) {
            const int32_t next = STRnextChar(f.text, pos);
            if (next == pos) break;
            pos = next;
            const TextLinePos p = at(f, pos);
            if (p.line > from.line && p.column >= from.column) break;
        }
        moveTo(pos);
    }
    if (fast & kDelete) {
        const int32_t pos = caretOffset(f);
        removeAt(f, pos);
        // The offset stays but its column and line may not, as the shorter text can wrap
        // differently.
        f.caret = at(f, pos);
        gPlatform.imeRedraw = 1;
    }
    if (fast & kBackspace) {
        const int32_t pos = caretOffset(f);
        const int32_t prev = STRprevChar(f.text, pos);
        // At the start of the text prev equals pos; without the test Backspace would delete the
        // character after the caret.
        if (prev != pos) removeAt(f, prev);
        f.caret = at(f, prev);
        gPlatform.imeRedraw = 1;
    }
    // Each end key returns the same value as its mask bit. With several pressed at once the later
    // test wins: Escape over Return over Tab.
    int32_t result = 0;
    const uint32_t pressed = gPlatform.input.words.pressed;
    if ((pressed & kEndTab) && (keyMask & 0x1)) result = 1, gPlatform.imeRedraw = 1;
    if ((pressed & kEndReturn) && (keyMask & 0x10)) result = 16, gPlatform.imeRedraw = 1;
    if ((pressed & kEndEscape) && (keyMask & 0x10000000)) result = 0x10000000, gPlatform.imeRedraw = 1;
    return result;
}

// The style words A, B, C of a style: chosen by its selectors.
void styleWords(const TextEntryField& f, const int32_t* s, int32_t& a, int32_t& b, int32_t& c) {
    // A selector of 0 counts as chosen, so only negative values in both turn these words off. The
    // three go to the printer as ringFirst, ringLast and shadowColour.
    if (s[3] >= 0) a = f.layout[10], b = f.layout[11], c = s[3];
    else if (s[2] >= 0) a = f.layout[8], b = f.layout[9], c = s[2];
    else a = b = c = -1;
}

void printRun(const TextEntryField& f, int32_t surface, const int32_t* s, const uint8_t* run, int32_t len,
              int32_t column, int32_t line) {
    // Empty runs are normal: a segment that starts on a full line wraps before its first
    // character.
    if (len <= 0) return;
    const int32_t u = unit();
    std::vector<uint8_t> plain(run, run + len);
    plain.resize(plain.size() + size_t(u), 0);
    std::vector<uint8_t> escaped(size_t(2 * len + 2 * u), 0);  // every character may take a '\'
    STRescapeText(escaped.data(), int32_t(escaped.size()), plain.data());
    int32_t a, b, c;
    styleWords(f, s, a, b, c);
    const int32_t* w = f.layout;
    // The order must match the seventeen words listed in text_print.h. Columns are half a
    // full-width character: with w[6] = 24, column 3 starts at pixel 36.
    const PrintRectWords words = {surface,
                                  0,
                                  0,
                                  gsx::safeDiv(gsx::wrapMul(w[6], column), 2),
                                  gsx::wrapMul(w[7], line),
                                  gsx::wrapMul(w[4], w[2]),
                                  w[5],
                                  0,
                                  w[3],
                                  w[6],
                                  w[7],
                                  gTextQuality == 0 ? 1 : 0,
                                  s[0],
                                  a,
                                  b,
                                  c,
                                  s[1]};
    if (gPlatform.imeTextWide) {
        std::u16string text;
        for (size_t i = 0; i + 1 < escaped.size() && (escaped[i] | escaped[i + 1]); i += 2)
            text.push_back(char16_t(escaped[i] | escaped[i + 1] << 8));
        // The text goes in as the argument and not as the format, so a percent sign the player
        // types is printed as it is.
        TXTprintRectW(words, u"%s", text.c_str());
    } else {
        TXTprintRectA(words, "%s", reinterpret_cast<const char*>(escaped.data()));
    }
}

// One segment from (column, line); returns where it ended.
void printSegment(const TextEntryField& f, int32_t surface, int32_t style, const uint8_t* text, int32_t len,
                  int32_t& column, int32_t& line) {
    const int32_t* s = f.style[style];
    // A run is the part of the segment on one line, printed in one call. column and line belong to
    // the caller, so the next segment goes on where this one stopped.
    int32_t runStart = 0, runColumn = column;
    for (int32_t pos = 0; pos < len;) {
        TextChar c;
        const int32_t next = STRnextChar(text, pos, &c);
        if (c.size == 0 || next > len) break;
        // Wraps before a character that would cross the edge: at width 20 and column 19, one two
        // columns wide goes to the next line. A line filled exactly wraps only when another
        // character comes. One wider than the whole line is still taken, so the loop moves on.
        if (column + c.width > widthOf(f)) {
            printRun(f, surface, s, text + runStart, pos - runStart, runColumn, line);
            ++line;
            column = 0;
            runStart = pos;
            runColumn = 0;
        }
        column += c.width;
        pos = next;
        if (pos >= len) break;
    }
    printRun(f, surface, s, text + runStart, len - runStart, runColumn, line);
}

void redraw() {
    for (int32_t i = 0; i < kTextFields; ++i) {
        const TextEntryField& f = gText.entry.fields[size_t(i)];
        // A cleared layout has character 0, which leaves the field out of the drawing.
        if (f.layout[0] <= 0) continue;
        CharRec* r = SCRcharAt(f.layout[0]);
        if (!r) continue;
        const int32_t surface = r->sourceSurface;
        // The character shows the field: a new drawing of it is shown at once.
        r->changed = 1;
        DXGLfillRect(surface, nullptr, 0xFF00FF00u);
        int32_t column = 0, line = 0;
        printSegment(f, surface, 7, f.text, textLen(f.text), column, line);
        if (i != gText.entry.curField) continue;
        // The composition starts at the committed caret and is drawn after the field's text, at
        // the same places as the text behind the caret, which is not moved aside.
        column = f.caret.column;
        line = f.caret.line;
        for (int32_t g = 0; g < 5; ++g)
            printSegment(f, surface, g, gPlatform.imeComp.group[size_t(g)].data(),
                         gPlatform.imeComp.groupLen[size_t(g)], column, line);
    }
    gPlatform.imeRedraw = 0;
}

}  // namespace

int32_t INPeditText(int32_t keyMask, int32_t* outX, int32_t* outY) {
    if (!fieldOk(gText.entry.curField)) return 0;
    TextEntryField& f = gText.entry.fields[size_t(gText.entry.curField)];
    int32_t result = 0;
    // Comes before the composition test: if a new composition is already under way, it is placed
    // behind the text just committed.
    if (gPlatform.imeComp.groupBits & 0x80) commit(f);
    if (composing()) {
        showComposition(f);
    } else {
        // One step is given up to reset the keys, so a key that ended a composition is not also
        // taken as an edit or an end key.
        if (gPlatform.imeKeyClear) {
            INPresetKeySts(3);
            gPlatform.imeKeyClear = 0;
        } else if (INPimeIsOpen() && keyMask >= 0) {
            // A negative mask skips the keys altogether but still lets a step commit and redraw;
            // sub-command 0x93 relies on this.
            result = keys(f, keyMask);
        }
        // With no composition the shown caret returns to the real one, also after a composition
        // that ended without a result.
        const TextLinePos p = at(f, caretOffset(f));
        if (!same(p, f.shown)) gPlatform.imeRedraw = 1;
        f.shown = p;
    }
    if (gPlatform.imeRedraw) redraw();
    const int32_t x = gsx::safeDiv(gsx::wrapMul(f.layout[6], f.shown.column), 2);
    const int32_t y = gsx::wrapMul(f.layout[7], f.shown.line);
    // The input method gets the caret in the character's coordinates: with r->x 100, hotX 10 and x
    // 36 it is at 126. outX and outY stay relative to the field.
    if (const CharRec* r = SCRcharAt(f.layout[0]); r && f.layout[0] > 0)
        INPimeSetCaretRect(gsx::wrapAdd(gsx::wrapSub(r->x, r->hotX), x), gsx::wrapAdd(gsx::wrapSub(r->y, r->hotY), y),
                           std::max(f.layout[6] / 2, 1), std::max(f.layout[7], 1));
    if (outX) *outX = x;
    if (outY) *outY = y;
    return result;
}

void CmdIMMCtrl(ArgCursor& c) {
    const int32_t resultVar = SCRargInt(c, -1), sub = SCRargSub(c, -1);
    // A guarded replay leaves at once, and the result variable is not written.
    if (SCRreplayGuarded()) return;
    int32_t result = 0;
    int32_t* words[] = {&gPlatform.imeRequests.enable,       &gPlatform.imeRequests.open,
                        &gPlatform.imeRequests.textEntry,    &gPlatform.imeRequests.conversionMask,
                        &gPlatform.imeRequests.sentenceMask, &gPlatform.imeRequests.limit};
    // The high digit picks the word and the low one the direction: 0x31 sets words[2], textEntry,
    // and 0x30 stores it in a variable. The range keeps the index within 0 to 5.
    if (sub >= 0x10 && sub <= 0x61 && (sub & 0xF) <= 1) {
        int32_t* w = words[(sub >> 4) - 1];
        const int32_t v = SCRargInt(c, -1);
        if (sub & 1) *w = v;
        else SCRsetVar(v, *w);
    } else {
        switch (sub) {
            case 0: INPimeResetRequests(); break;
            case 0x80: {
                const int32_t field = SCRargInt(c, -1);
                int32_t v[13];
                for (int32_t& x : v) x = SCRargInt(c, 0);
                // Lay out a field before presetting its text with 0x90, because the caret set
                // there is measured with this width and limit.
                if (fieldOk(field)) std::memcpy(gText.entry.fields[size_t(field)].layout, v, sizeof v);
                break;
            }
            case 0x81: {
                const int32_t field = SCRargInt(c, -1), style = SCRargInt(c, -1);
                int32_t v[5];
                for (int32_t& x : v) x = SCRargInt(c, 0);
                if (fieldOk(field) && style >= 0 && style < kFieldStyles)
                    std::memcpy(gText.entry.fields[size_t(field)].style[style], v, sizeof v);
                break;
            }
            case 0x90: {
                const int32_t field = SCRargInt(c, -1);
                const std::string text = SCRargStr(c, kFieldTextBytes);
                if (!fieldOk(field)) break;
                TextEntryField& f = gText.entry.fields[size_t(field)];
                const std::vector<uint8_t> t = toMode(text, kFieldTextBytes);
                std::memset(f.text, 0, sizeof f.text);
                // toMode has cut the text to the buffer with its terminator, so the copy fits. The
                // field's own byte limit is not applied to a preset.
                std::memcpy(f.text, t.data(), t.size());
                f.caret = f.shown = at(f, textLen(f.text));
                gPlatform.imeRedraw = 1;
                break;
            }
            case 0x91: {
                const int32_t field = SCRargInt(c, -1);
                if (!fieldOk(field)) break;
                gText.entry.curField = field;
                gPlatform.imeRequests.open = 1;
                // Keys from before the field became current are dropped by its first step without
                // a composition.
                gPlatform.imeRedraw = gPlatform.imeKeyClear = 1;
                break;
            }
            case 0x92: {
                const int32_t keyMask = SCRargInt(c, 0), vx = SCRargInt(c, -1), vy = SCRargInt(c, -1);
                int32_t x = 0, y = 0;
                result = INPeditText(keyMask, &x, &y);
                if (vx >= 0) SCRsetVar(vx, x);
                if (vy >= 0) SCRsetVar(vy, y);
                break;
            }
            case 0x93:
                // A last step with the top bit set, hence a negative mask: a waiting result is
                // still committed but no key is read. curField stays, so 0x94 can read the text
                // afterwards.
                INPeditText(int32_t(0x80000000u), nullptr, nullptr);
                gPlatform.imeRequests.open = 0;
                gPlatform.imeRedraw = gPlatform.imeKeyClear = 1;
                break;
            case 0x94: {
                const int32_t v = SCRargInt(c, -1), source = SCRargInt(c, 0);
                std::string out;
                // Sources 1 to 5 are composition groups 0 to 4; other values take the current
                // field's text.
                if (source >= 1 && source <= 5) {
                    const auto& g = gPlatform.imeComp.group[size_t(source - 1)];
                    out = toCp932(g.data(), gPlatform.imeComp.groupLen[size_t(source - 1)]);
                } else if (fieldOk(gText.entry.curField)) {
                    const TextEntryField& f = gText.entry.fields[size_t(gText.entry.curField)];
                    out = toCp932(f.text, textLen(f.text));
                }
                out.resize(gsx::safeCut(out, 1023));
                // The size passed is the count of variables from v to the end of the table.
                if (v >= 0 && v < kVarCount) SCRstoreText(v, kVarCount - v, out);
                break;
            }
            case 0xFF: {
                const int32_t field = SCRargInt(c, -1);
                for (int32_t i = 0; i < kTextFields; ++i) {
                    // A negative field number clears all fields. Their text and carets stay.
                    if (field >= 0 && i != field) continue;
                    std::memset(gText.entry.fields[size_t(i)].layout, 0, sizeof gText.entry.fields[0].layout);
                    std::memset(gText.entry.fields[size_t(i)].style, 0, sizeof gText.entry.fields[0].style);
                }
                break;
            }
            default: break;
        }
    }
    if (resultVar >= 0) SCRsetVar(resultVar, result);
}

void TXTbindTextEntryCommands() { SCRbindHandler("IMMCtrl", CmdIMMCtrl); }
