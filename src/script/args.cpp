/*
 * Turns the argument tokens of the running command into integers, texts or raw tokens. A fetch
 * takes the next token through nextArg, which moves the cursor, then converts it by its tag,
 * reading globals, the current task's locals or the string area as needed. While gScrFetchProbe is
 * set, the fetches also record positions and values, and SCRprobeName later matches a looked-up
 * name against those texts. The stack and the string area are shared through gScript and are
 * switched together by SCRuseArgStack.
 */
#include "script/args.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "platform/system/work_meter.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

// Single-precision bits to an integer, truncated; a value that has no integer (NaN, out
// of range) gives INT_MIN, as the processor's conversion does.
int32_t floatBitsToInt(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    // Floats at this size lie 256 apart below -2^31, so the lower bound is the first one too small
    // and -2^31 itself still converts. The test is negated so that NaN, which fails both
    // comparisons, takes the INT32_MIN path.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
    return int32_t(f);
}

// Text stored inline from a variable on, up to its terminator or the table's end.
std::span<const char> SCRvarText(int32_t index) {
    if (index < 0 || index >= kVarCount) return {};
    const char* p = reinterpret_cast<const char*>(gScript.vars.data()) + size_t(index) * 4;
    const size_t room = size_t(kVarCount - index) * 4;
    const void* nul = std::memchr(p, 0, room);
    return {p, nul ? size_t(static_cast<const char*>(nul) - p) : room};
}

const ScrToken kNoArg{0, 0, int16_t(kTagRuntime), 0};

// Null means that no argument was left and the cursor stayed. A position outside the stack gives
// kNoArg instead: the cursor has moved, and the tag converts to nothing, so the caller's preset
// stands.
const ScrToken* nextArgOn(const ScrArgStack& s, ArgCursor& c) {
    if (c.next >= c.count) return nullptr;
    const int32_t pos = s.depth + c.next;
    ++c.next;
    if (pos < 0 || pos >= kArgStackSize) return &kNoArg;
    return &s.e[size_t(pos)];
}
const ScrToken* nextArg(ArgCursor& c) { return nextArgOn(*gScript.args, c); }

}  // namespace

// Float variables hold their bits in an integer cell, hence the second conversion. Locals are read
// for gScript.curTaskNo, so the same token can give different numbers in different tasks.
int32_t SCRtokenIntSlow(const ScrToken& a, int32_t preset) {
    switch (SCRtag(a)) {
        case kTagInt: return a.value;
        case kTagFloat: return floatBitsToInt(a.value);
        case kTagGlobal: return SCRgetVar(a.value);
        case kTagGlobalFloat: return floatBitsToInt(SCRgetVar(a.value));
        case kTagLocal: return SCRgetLocal(gScript.curTaskNo, a.value);
        case kTagLocalFloat: return floatBitsToInt(SCRgetLocal(gScript.curTaskNo, a.value));
        default: return preset;
    }
}

ScrFetchProbe* gScrFetchProbe = nullptr;

namespace {
// Must run before nextArg, since it marks the position the cursor is still on. Gaps fill with '-':
// a first mark 'n' at position 2 gives "--n".
void probe(const ArgCursor& c, char kind) {
    if (c.next < 0 || c.next >= c.count) return;
    std::string& p = gScrFetchProbe->kinds;
    if (p.size() <= size_t(c.next)) p.resize(size_t(c.next) + 1, '-');
    char& k = p[size_t(c.next)];
    // Reading one argument as two kinds, say 'n' then 's', turns its mark into '?', and later
    // number or text reads leave it so.
    k = k == '-' || k == kind ? kind : '?';
}

void keepText(int32_t position, const ScrToken& a) {
    char text[64];
    SCRtokenText(a, text, sizeof text);
    gScrFetchProbe->texts.push_back({position, text});
}
}  // namespace

void SCRprobeName(std::string_view name, char kind) {
    if (!gScrFetchProbe) return;
    int32_t position = -1;
    // A script's name reaches the loader with ".gks" put after it.
    const bool script = kind == 'm';
    for (const auto& [at, text] : gScrFetchProbe->texts) {
        // For a script, "start.gks" matches the fetched text "start": 9 characters are 5 + 4, and
        // the rest equals the extension in any case.
        if (text != name && !(script && name.size() == text.size() + 4 && name.starts_with(text) &&
                              gsx::equalsNoCase(name.substr(text.size()), ".gks")))
            continue;
        if (position >= 0 && position != at) return;  // two arguments read alike: no telling
        position = at;
    }
    if (position < 0) return;
    std::string& p = gScrFetchProbe->kinds;
    if (p.size() <= size_t(position)) p.resize(size_t(position) + 1, '-');
    char& k = p[size_t(position)];
    // A looked-up name refines only an unread or plain text mark; 'n', '?' and an earlier lookup's
    // mark stay.
    if (k == '-' || k == 's') k = kind;
}

ArgCursor& SCRgetIntSlow(ArgCursor& c, int32_t& out) {
    const int32_t at = c.next;
    if (gScrFetchProbe) probe(c, 'n');
    if (const ScrToken* a = nextArg(c)) {
        out = SCRtokenIntSlow(*a, out);
        // Records what the handler received, which is the preset when the tag did not fit.
        if (gScrFetchProbe) gScrFetchProbe->ints.push_back({at, out});
    }
    return c;
}

// A float variable gets the bit pattern of the converted number, so 1 is stored as 0x3F800000.
// Integers beyond 24 bits may round on the way: 16777217 becomes 16777216.
void SCRassignToken(const ScrToken& target, int32_t v) {
    const float f = float(v);
    int32_t fbits;
    std::memcpy(&fbits, &f, 4);
    switch (SCRtag(target)) {
        case kTagGlobal: SCRsetVar(target.value, v); break;
        case kTagGlobalFloat: SCRsetVar(target.value, fbits); break;
        case kTagLocal: SCRsetLocal(gScript.curTaskNo, target.value, v); break;
        case kTagLocalFloat: SCRsetLocal(gScript.curTaskNo, target.value, fbits); break;
        default: break;
    }
}

// The value is a byte offset into the string area. The result is a view, good only while that area
// lives.
std::span<const char> SCRstringOperand(int32_t value) {
    if (value < 0 || size_t(value) >= gScript.argStrings.size()) return {};
    const char* p = gScript.argStrings.data() + value;
    const size_t room = gScript.argStrings.size() - size_t(value);
    const void* nul = std::memchr(p, 0, room);
    return {p, nul ? size_t(static_cast<const char*>(nul) - p) : room};
}

// A numeric operand gives the index of the variable where the text starts, not the text itself: if
// global 5 holds 40, the text is read from variable 40 on. When it returns false, out is
// untouched.
bool SCRtokenText(const ScrToken& a, char* out, size_t cap) {
    if (cap == 0) return false;
    std::span<const char> text;
    switch (SCRtag(a)) {
        case kTagString: text = SCRstringOperand(a.value); break;
        case kTagInt: text = SCRvarText(a.value); break;
        case kTagFloat: text = SCRvarText(floatBitsToInt(a.value)); break;
        case kTagGlobal: text = SCRvarText(SCRgetVar(a.value)); break;
        case kTagGlobalFloat: text = SCRvarText(floatBitsToInt(SCRgetVar(a.value))); break;
        case kTagLocal: text = SCRvarText(SCRgetLocal(gScript.curTaskNo, a.value)); break;
        case kTagLocalFloat: text = SCRvarText(floatBitsToInt(SCRgetLocal(gScript.curTaskNo, a.value))); break;
        default: return false;
    }
    gsx::copyText(out, cap, std::string_view(text.data(), text.size()));
    return true;
}

ArgCursor& SCRgetStr(ArgCursor& c, char* out, size_t cap) {
    const int32_t at = c.next;
    if (gScrFetchProbe) probe(c, 's');
    const ScrToken* a = nextArg(c);
    if (a) SCRtokenText(*a, out, cap);
    if (a && gScrFetchProbe) keepText(at, *a);
    return c;
}

void SCRprobeNext(const ArgCursor& c, char kind) {
    if (gScrFetchProbe) probe(c, kind);
}

int32_t SCRargSub(ArgCursor& c, int32_t preset) {
    // Noted before the fetch, which moves the cursor on.
    if (gScrFetchProbe && c.next < c.count) gScrFetchProbe->selector = c.next;
    return SCRargInt(c, preset);
}

std::string SCRargStr(ArgCursor& c, size_t cap) {
    // At least one zeroed byte, so a missing argument, or a cap of 0, still ends as an empty
    // string.
    std::string buf(cap ? cap : 1, '\0');
    SCRgetStr(c, buf.data(), buf.size());
    buf.resize(std::strlen(buf.c_str()));
    // Made, cleared and read through: a command's text is work as it is long.
    work::chargeCopy(int64_t(cap));
    work::chargeBytes(int64_t(buf.size()));
    return buf;
}

// Marks no kind, as a raw token shows none; the text is kept so that a later name lookup can mark
// the position.
ArgCursor& SCRgetArgSlow(ArgCursor& c, ScrToken& out) {
    const int32_t at = c.next;
    const ScrToken* a = nextArg(c);
    if (a && gScrFetchProbe) keepText(at, *a);
    if (a) out = *a;
    return c;
}

void SCRpushGlobalRef(int32_t index) { SCRpushArg(SCRmakeOperand(kTagGlobal, index)); }
void SCRpushLocalRef(int32_t index) { SCRpushArg(SCRmakeOperand(kTagLocal, index)); }

// Neither the stack nor the strings are copied, so both must outlive their use here. The caller
// restores the returned pair afterwards; string operands are offsets that only fit their own area.
ScrArgContext SCRuseArgStack(ScrArgStack* s, std::span<const char> strings) {
    ScrArgContext old{gScript.args, gScript.argStrings};
    gScript.args = s;
    gScript.argStrings = strings;
    return old;
}
