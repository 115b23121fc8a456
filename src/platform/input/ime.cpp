// The input-method layer over the host's text input: its open and enable switches are the
// host's started and enabled. SDL has no readings and cannot take a composition back, so an
// over-long composition is ignored (the previous one stays) rather than rolled back.
#include "platform/input/ime.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "host/events.h"
#include "host/host.h"
#include "platform/input/input_services.h"
#include "platform/input/text_helpers.h"
#include "platform/platform_state.h"


namespace {

constexpr int32_t kNoChange = -1;

// Where one character of a composition goes and how the walk goes on: group is the index of the
// buffer it is added to, next the row of kGroupTable that is used for the following character.
struct Step {
    int8_t group, next;
};
// By state, then attribute 0-5: the group a character goes to and the next state.
constexpr Step kGroupTable[6][6] = {
    {{3, 4}, {2, 3}, {0, 1}, {1, 2}, {5, kNoChange}, {6, kNoChange}},
    {{3, 4}, {2, 3}, {0, kNoChange}, {1, 2}, {5, kNoChange}, {6, kNoChange}},
    {{3, 4}, {5, kNoChange}, {4, 5}, {1, kNoChange}, {5, kNoChange}, {6, kNoChange}},
    {{3, 4}, {2, kNoChange}, {4, 5}, {5, kNoChange}, {5, kNoChange}, {6, kNoChange}},
    {{3, kNoChange}, {5, kNoChange}, {5, kNoChange}, {5, kNoChange}, {5, kNoChange}, {6, kNoChange}},
    {{5, kNoChange}, {5, kNoChange}, {4, kNoChange}, {5, kNoChange}, {5, kNoChange}, {6, kNoChange}},
};

constexpr int32_t kConversionBits[8][2] = {{0x1, 0},    {0x2, 3},   {0x20, 19},   {0x100, 8},
                                           {0x200, 11}, {0x400, 9}, {0x2000, 27}, {0x4000, 25}};
constexpr int32_t kSentenceModes[5] = {0, 0x4, 0x10, 0x1,
                                       0x8};  // none, automatic, conversation, plural clause, predict

// Null without a host and when the host has no text input, so callers test it at each use.
host::TextInput* textInput() { return host::installed() ? host::current().textInput.get() : nullptr; }

// The longest whole-character prefix of text[0, len) no longer than `room` bytes.
int32_t wholeChars(const uint8_t* text, int32_t len, int32_t room) {
    // Never ends inside a character: with two-byte characters and a room of 5 it moves to 2 and 4,
    // sees that 6 is too far and returns 4.
    int32_t at = 0;
    while (at < len) {
        TextChar c;
        const int32_t next = STRnextChar(text, at, &c);
        if (c.size == 0 || next > len || next > room) break;
        at = next;
    }
    return at;
}

void clearComposition() {
    gPlatform.imeComp.compLen = gPlatform.imeComp.attrLen = gPlatform.imeComp.cursor = 0;
    gPlatform.imeComp.comp.fill(0);
    for (int32_t g = 0; g < kCompGroups; ++g) {
        gPlatform.imeComp.groupLen[size_t(g)] = 0;
        gPlatform.imeComp.group[size_t(g)].fill(0);
    }
    // Bit 0x80 belongs to committed text and outlives the composition; INPimeClearResult takes it
    // away.
    gPlatform.imeComp.groupBits &= 0x80;
}

// Splits the composition among the groups with a small state machine. It appends to groups and
// sets bits without clearing them, so clearComposition has to run first, and comp, compLen and
// attr have to be filled before the call.
void distribute() {
    int32_t state = 0;
    const int32_t u = STRunitBytes();
    for (int32_t pos = 0; pos < gPlatform.imeComp.compLen;) {
        TextChar c;
        const int32_t next = STRnextChar(gPlatform.imeComp.comp.data(), pos, &c);
        if (c.size == 0) break;
        // Attributes are kept one to a unit, not one to a byte: with 2-byte units, position 6 uses
        // attr[3].
        const uint8_t a = gPlatform.imeComp.attr[size_t(pos / u)];
        // Attributes 2, 1, 2 in a row go to group 0 (state 1), group 2 (state 3) and group 4
        // (state 5), so the same attribute lands in different groups before and after the 1. An
        // attribute above 5 goes to group 5 and leaves the state alone.
        const Step s = a < 6 ? kGroupTable[state][a] : Step{5, kNoChange};
        auto& g = gPlatform.imeComp.group[size_t(s.group)];
        int32_t& gl = gPlatform.imeComp.groupLen[size_t(s.group)];
        if (gl + c.size + u <= kImeBufferBytes) {
            std::memcpy(g.data() + gl, gPlatform.imeComp.comp.data() + pos, size_t(c.size));
            gl += c.size;
        }
        gPlatform.imeComp.groupBits |= 1 << s.group;
        if (s.next != kNoChange) state = s.next;
        pos = next;
    }
}

// The desktop's events in the text mode: cursor and selection come in characters.
void compositionEvent(const host::Event& e) {
    const std::u16string units = gsx::utf8ToUtf16(e.text);
    uint8_t text[kImeBufferBytes + 2] = {};
    uint8_t attr[kImeBufferBytes] = {};
    int32_t len = 0, cursor = -1, ch = 0;
    // First character after the selection: e.value 3 and e.button 2 select characters 3 and 4. A
    // negative length counts as 0.
    const int32_t selEnd = e.value + std::max(e.button, 0);
    if (gPlatform.imeTextWide) {
        for (size_t i = 0; i < units.size() && len + 2 <= kImeBufferBytes - 2; ++i) {
            const bool pairStart = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
            // A surrogate pair counts as one character but fills two units, so it is taken whole
            // or not at all.
            if (pairStart && len + 4 > kImeBufferBytes - 2) break;
            // Turns a character index into a byte offset: cursor 2 after a single unit and a pair
            // gives 2 + 4 = 6.
            if (ch == e.value) cursor = len;
            const uint8_t a = e.button <= 0                    ? kAttrInput
                              : (ch >= e.value && ch < selEnd) ? kAttrTargetConverted
                                                               : kAttrConverted;
            for (size_t k = 0; k < (pairStart ? 2u : 1u); ++k) {
                text[len] = uint8_t(units[i + k] & 0xFF);
                text[len + 1] = uint8_t(units[i + k] >> 8);
                attr[len / 2] = a;
                len += 2;
            }
            if (pairStart) ++i;
            ++ch;
        }
    } else {
        const std::string b = gsx::utf16ToCp932(units);
        for (size_t i = 0; i < b.size();) {
            const size_t n = gsx::charLen(b, i);
            if (len + int32_t(n) > kImeBufferBytes - 1) break;
            if (ch == e.value) cursor = len;
            const uint8_t a = e.button <= 0                    ? kAttrInput
                              : (ch >= e.value && ch < selEnd) ? kAttrTargetConverted
                                                               : kAttrConverted;
            for (size_t k = 0; k < n; ++k) {
                text[len] = uint8_t(b[i + k]);
                attr[len] = a;
                ++len;
            }
            i += n;
            ++ch;
        }
    }
    // The loops only meet positions in front of a character, so a cursor at the end, or one that
    // was cut off, is put after the last one.
    if (cursor < 0) cursor = len;
    INPimeOnComposition(text, attr, len, cursor);
    gPlatform.imeComp.commitBudget = gPlatform.imeRequests.limit;
}

void commitEvent(const host::Event& e) {
    if (gPlatform.imeTextWide) {
        const std::u16string units = gsx::utf8ToUtf16(e.text);
        std::string b(units.size() * 2 + 2, '\0');
        for (size_t i = 0; i < units.size(); ++i) {
            b[2 * i] = char(units[i] & 0xFF);
            b[2 * i + 1] = char(units[i] >> 8);
        }
        INPimeOnCommit(reinterpret_cast<const uint8_t*>(b.data()), int32_t(units.size() * 2));
    } else {
        const std::string b = gsx::utf8ToCp932(e.text);
        INPimeOnCommit(reinterpret_cast<const uint8_t*>(b.c_str()), int32_t(b.size()));
    }
}

}  // namespace

// For enable, open and textEntry, 0 is a request to switch off and 1 one to switch on; other
// values leave the switch to the callers. So this asks for all three off. The masks differ: 0
// keeps the current mode.
void INPimeResetRequests() {
    gPlatform.imeRequests.enable = gPlatform.imeRequests.open = gPlatform.imeRequests.textEntry = 0;
    gPlatform.imeRequests.conversionMask = gPlatform.imeRequests.sentenceMask = 0;
    gPlatform.imeRequests.limit = 200;
}

void INPimeAttach() {
    gPlatform.imeState = {};
    gPlatform.imeComp = {};
    gPlatform.imeRedraw = gPlatform.imeKeyClear = 0;
    gPlatform.imeState.attached = 1;
    if (host::TextInput* t = textInput()) t->stop();
    INPimeResetRequests();
}

void INPimeDetach() {
    if (host::TextInput* t = textInput(); t && gPlatform.imeState.attached) t->stop();
    gPlatform.imeState.attached = 0;
}

int32_t INPimeIsEnabled() {
    if (!gPlatform.imeState.attached) return 0;
    // The host's answer replaces the stored one; without a text input the stored one stands.
    if (host::TextInput* t = textInput()) gPlatform.imeState.enabled = t->enabled() ? 1 : 0;
    // Switched off, the input method can be neither open nor active, so a mere status read may
    // clear both.
    if (!gPlatform.imeState.enabled) gPlatform.imeState.open = gPlatform.imeState.active = 0;
    return gPlatform.imeState.enabled;
}

int32_t INPimeEnable(int32_t on) {
    if (!gPlatform.imeState.attached) return 0;
    // A standing request wins over the caller: 0 refuses switching on, 1 refuses switching off.
    if ((on && gPlatform.imeRequests.enable == 0) || (!on && gPlatform.imeRequests.enable == 1)) return 0;
    if (host::TextInput* t = textInput()) t->setEnabled(on != 0);
    else gPlatform.imeState.enabled = on ? 1 : 0;
    return INPimeIsEnabled() == (on ? 1 : 0);
}

int32_t INPimeIsOpen() {
    if (!gPlatform.imeState.attached) return 0;
    host::TextInput* t = textInput();
    gPlatform.imeState.open = (t && t->started()) ? 1 : 0;
    // Reading the status also ends text entry when the host has stopped.
    if (!gPlatform.imeState.open) gPlatform.imeState.active = 0;
    return gPlatform.imeState.open;
}

int32_t INPimeSetOpen(int32_t on) {
    if (!gPlatform.imeState.attached) return 0;
    if ((on && gPlatform.imeRequests.open == 0) || (!on && gPlatform.imeRequests.open == 1)) return 0;
    if (host::TextInput* t = textInput()) {
        if (on) t->start();
        else if (!on) t->stop();
    }
    if (!on) {
        // What the desktop was composing is gone with it.
        clearComposition();
        gPlatform.imeRedraw = 1;
    }
    return INPimeIsOpen() == (on ? 1 : 0);
}

int32_t INPimeSetActive(int32_t on) {
    if (!gPlatform.imeState.attached) return 0;
    // textEntry holds the flag the same way, but a refused call still returns 1: the result only
    // tells that the layer is attached.
    if (on && gPlatform.imeRequests.textEntry != 0) gPlatform.imeState.active = 1;
    if (!on && gPlatform.imeRequests.textEntry != 1) gPlatform.imeState.active = 0;
    return 1;
}

int32_t INPimeIsActive() { return gPlatform.imeState.attached ? gPlatform.imeState.active : 0; }

int32_t INPimeConversionOf(int32_t mask) {
    // Mask 0x102 has bits 0x2 and 0x100 and gives 3, the mode of 0x2. With no listed bit the
    // result is -1, which INPimeSetConversion takes as no change.
    for (const auto& [bit, mode] : kConversionBits)
        if (mask & bit) return mode;
    return -1;
}

int32_t INPimeSentenceOf(int32_t mask) {
    for (int32_t b = 0; b < 5; ++b)
        if (mask & (1 << b)) return kSentenceModes[b];
    return -1;
}

int32_t INPimeSetConversion(int32_t conversion, int32_t sentence) {
    if (!gPlatform.imeState.attached) return 0;
    if (conversion != -1) gPlatform.imeState.conversion = conversion;
    if (sentence != -1) gPlatform.imeState.sentence = sentence;
    return 1;
}

int32_t INPimeGetConversion(int32_t* conversion, int32_t* sentence) {
    if (!gPlatform.imeState.attached) return 0;
    if (conversion) *conversion = gPlatform.imeState.conversion;
    if (sentence) *sentence = gPlatform.imeState.sentence;
    return 1;
}

namespace {

void applyRequests() {
    // inFilter keeps a call that arrives while the requests are being applied from starting over
    // inside them.
    if (!gPlatform.imeState.attached || gPlatform.imeState.inFilter) return;
    gPlatform.imeState.inFilter = 1;
    // Enable comes before open, because INPimeIsEnabled clears open and active while the input
    // method is off.
    const int32_t enabled = INPimeIsEnabled();
    if (gPlatform.imeRequests.enable == 1 && !enabled) INPimeEnable(1);
    else if (gPlatform.imeRequests.enable == 0 && enabled) INPimeEnable(0);
    const int32_t open = INPimeIsOpen();
    if (gPlatform.imeRequests.open == 1 && !open) INPimeSetOpen(1);
    else if (gPlatform.imeRequests.open == 0 && open) INPimeSetOpen(0);
    if (gPlatform.imeRequests.textEntry == 1 && !INPimeIsActive()) {
        INPimeSetActive(1);
        // Asked without reading the status back, which would take the flag just set away.
        if (host::TextInput* t = textInput(); !t || !t->started()) INPimeSetOpen(1);
    } else if (gPlatform.imeRequests.textEntry == 0 && INPimeIsActive()) {
        INPimeSetActive(0);
    }
    int32_t conversion = 0, sentence = 0;
    INPimeGetConversion(&conversion, &sentence);
    const int32_t wantC =
        gPlatform.imeRequests.conversionMask ? INPimeConversionOf(gPlatform.imeRequests.conversionMask) : conversion;
    const int32_t wantS =
        gPlatform.imeRequests.sentenceMask ? INPimeSentenceOf(gPlatform.imeRequests.sentenceMask) : sentence;
    // A mask without a known bit gives -1, which differs from the current mode but changes nothing
    // in INPimeSetConversion.
    if (wantC != conversion || wantS != sentence) INPimeSetConversion(wantC, wantS);
    // The desktop's own windows may have drawn over the page: show it whole again. The redraw
    // request stays for the text-entry fields, which clear it when they have redrawn.
    if (gPlatform.imeRedraw && INPimeIsActive() && host::installed()) host::display().refresh();
    gPlatform.imeState.inFilter = 0;
}

}  // namespace

void INPimeUpdate() {
    applyRequests();
    // A new pass: the pieces of one commit arrive together, within a pass.
    gPlatform.imeComp.commitBudget = gPlatform.imeRequests.limit;
}

void INPimeOnComposition(const uint8_t* comp, const uint8_t* attr, int32_t len, int32_t cursor) {
    const int32_t u = STRunitBytes();
    // One unit of the buffer is kept for the closing zero, whatever limit was asked for.
    const int32_t limit = std::clamp(gPlatform.imeRequests.limit, 0, kImeBufferBytes - u);
    // Copies are needed because clearComposition and the attribute fill below wipe the very
    // buffers the kept text would be read from.
    uint8_t keptText[kImeBufferBytes] = {}, keptAttr[kImeBufferBytes] = {};
    int32_t keptCursor = gPlatform.imeComp.cursor;
    if (len > limit) {
        // Past the limit: the previous composition stays, cut when the limit was lowered since.
        len = wholeChars(gPlatform.imeComp.comp.data(), gPlatform.imeComp.compLen, limit);
        std::memcpy(keptText, gPlatform.imeComp.comp.data(), size_t(len));
        std::memcpy(keptAttr, gPlatform.imeComp.attr.data(), size_t(len / u));
        comp = keptText;
        attr = keptAttr;
        cursor = std::min(keptCursor, len);
    }
    len = wholeChars(comp, std::max(len, 0), limit);
    cursor = std::clamp(cursor, 0, len);
    // The old text goes first, then text, attributes and lengths are set, and only then can
    // distribute share them out.
    clearComposition();
    std::memcpy(gPlatform.imeComp.comp.data(), comp, size_t(len));
    gPlatform.imeComp.attr.fill(0);
    std::memcpy(gPlatform.imeComp.attr.data(), attr, size_t(len / u));
    gPlatform.imeComp.compLen = len;
    gPlatform.imeComp.attrLen = len / u;
    gPlatform.imeComp.cursor = cursor;
    distribute();
    gPlatform.imeRedraw = gPlatform.imeKeyClear = 1;
}

void INPimeOnCommit(const uint8_t* text, int32_t len) {
    const int32_t u = STRunitBytes();
    // One commit takes at most the composition limit; all of it at most the buffer.
    const int32_t room =
        std::min(kImeBufferBytes - u - gPlatform.imeComp.resultLen, std::max(gPlatform.imeComp.commitBudget, 0));
    // With a limit of 200 and two-byte characters, pieces of 150 and 100 bytes in one pass give
    // 150 and then 50, as the first leaves 200 - 150 of the budget.
    const int32_t n = wholeChars(text, std::max(len, 0), room);
    std::memcpy(gPlatform.imeComp.result.data() + gPlatform.imeComp.resultLen, text, size_t(n));
    gPlatform.imeComp.resultLen += n;
    gPlatform.imeComp.commitBudget -= n;
    std::memset(gPlatform.imeComp.result.data() + gPlatform.imeComp.resultLen, 0, size_t(u));
    clearComposition();
    gPlatform.imeComp.groupBits |= 0x80;
    gPlatform.imeRedraw = gPlatform.imeKeyClear = 1;
}

void INPimeClearResult() {
    gPlatform.imeComp.result.fill(0);
    gPlatform.imeComp.resultLen = 0;
    // Drops only the commit's bit, so a composition begun since keeps its group bits.
    gPlatform.imeComp.groupBits &= ~0x80;
}

void INPimeSetCaretRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (host::TextInput* t = textInput(); t && gPlatform.imeState.attached) t->setCaretRect(x, y, w, h);
}

int32_t INPimeMessage(const host::Event& e) {
    if (!gPlatform.imeState.attached) return 0;
    // Requests come first, so that the event and the returned value see the switches brought up to
    // date.
    applyRequests();
    if (e.type == host::EventType::TextEditing) compositionEvent(e);
    else if (e.type == host::EventType::TextInput) commitEvent(e);
    else return 0;
    // The text is stored in either case; 1 tells the caller that it was a text event with no text
    // entry active.
    return INPimeIsActive() ? 0 : 1;
}
