#pragma once
// The argument stack and the fetch helpers every command handler uses.
//
// While a handler runs, argument i of its cursor lies at stack position depth + i. The
// compiler folds constants on a stack of its own through the On forms below, so a compile
// started from inside a handler never disturbs the arguments that handler is still reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/script_state.h"
#include "script/script_types.h"
#include "script/variables.h"

// Pushes an operand; dropped when the stack is full.
inline void SCRpushArgOn(ScrArgStack& s, const ScrToken& t) {
    if (s.depth < kArgStackSize) s.e[size_t(s.depth++)] = t;
}
inline void SCRpushArg(const ScrToken& t) { SCRpushArgOn(*gScript.args, t); }

// One argument token as an integer, as SCRgetInt reads it; preset for a tag without one.
int32_t SCRtokenIntSlow(const ScrToken& a, int32_t preset);
inline int32_t SCRtokenInt(const ScrToken& a, int32_t preset) {
    if (uint16_t(a.code) == kTagInt) return a.value;
    if (uint16_t(a.code) == kTagGlobal) return SCRgetVar(a.value);
    return SCRtokenIntSlow(a, preset);
}
// Stores v where an assignment target token names (nothing for a tag that names no variable).
void SCRassignToken(const ScrToken& target, int32_t v);

// When set, each integer and text fetch that leaves the inline paths marks its argument's
// position with 'n' or 's' (how the command table's argument kinds are worked out), and the
// texts fetched are kept, so that a label or script looked up by name marks the argument it
// came from (SCRprobeName).
struct ScrFetchProbe {
    std::string kinds;
    std::vector<std::pair<int32_t, std::string>> texts;  // position, text as fetched
    int32_t selector = -1;                               // the argument read as the sub-command, if one was
    std::vector<std::pair<int32_t, int32_t>> ints;       // position, number as fetched
    std::vector<int32_t> made;                           // the characters made
};
extern ScrFetchProbe* gScrFetchProbe;
// While probing: marks the one argument fetched with the text name as kind ('l' a label of
// the running script, 'm' a script, 'L' a label of the script its 'm' argument names).
// A character made is placed by the number it was fetched as ('k').
void SCRprobeName(std::string_view name, char kind);

// Each fetch takes the cursor's next argument. With no argument left the output keeps its
// preset and the cursor stays; otherwise the cursor advances even when the argument's tag
// does not fit (the output then keeps its preset).
ArgCursor& SCRgetIntSlow(ArgCursor& c, int32_t& out);
// Plain integers and global variables inline; everything else through the slow path.
inline ArgCursor& SCRgetInt(ArgCursor& c, int32_t& out) {
    if (c.next < c.count) {
        const int32_t pos = gScript.args->depth + c.next;
        if (pos >= 0 && pos < kArgStackSize) {
            const ScrToken& a = gScript.args->e[size_t(pos)];
            if (uint16_t(a.code) == kTagInt) {
                ++c.next;
                out = a.value;
                return c;
            }
        }
    }
    return SCRgetIntSlow(c, out);
}
// Copies the text with its terminator, cut to cap - 1 bytes (never half a double-byte
// character). Text stored in variables ends at the end of the variable table.
ArgCursor& SCRgetStr(ArgCursor& c, char* out, size_t cap);
// The text one argument token stands for, as SCRgetStr reads it; false for a token with none.
bool SCRtokenText(const ScrToken& a, char* out, size_t cap);
template <size_t N>
ArgCursor& SCRgetStr(ArgCursor& c, char (&out)[N]) {
    return SCRgetStr(c, out, N);
}
ArgCursor& SCRgetArgSlow(ArgCursor& c, ScrToken& out);
inline ArgCursor& SCRgetArg(ArgCursor& c, ScrToken& out) {
    if (c.next < c.count && !gScrFetchProbe) {
        const int32_t pos = gScript.args->depth + c.next;
        if (pos >= 0 && pos < kArgStackSize) {
            ++c.next;
            out = gScript.args->e[size_t(pos)];
            return c;
        }
    }
    return SCRgetArgSlow(c, out);
}
inline bool SCRhasArg(const ArgCursor& c) { return c.next < c.count; }
// The next argument as an integer, or preset when there is none (or its tag does not fit).
inline int32_t SCRargInt(ArgCursor& c, int32_t preset = 0) {
    SCRgetInt(c, preset);
    return preset;
}
// While probing: the next argument, which the handler reads only in a state no probe reaches
// (a key down, a loop running), is of this kind.
void SCRprobeNext(const ArgCursor& c, char kind);
// SCRargInt of the argument that picks the command's sub-command: what the other arguments
// are read as depends on it (the probe of argument kinds reads each sub-command's apart).
int32_t SCRargSub(ArgCursor& c, int32_t preset = 0);
// The next argument as text of at most cap - 1 bytes ("" when there is none).
std::string SCRargStr(ArgCursor& c, size_t cap = 260);
// SCRargInt on the stack given (the compiler folding constants: never probed). A place past
// the stack reads as no argument of any kind: the preset.
inline int32_t SCRargIntOn(const ScrArgStack& s, ArgCursor& c, int32_t preset = 0) {
    if (c.next >= c.count) return preset;
    const int32_t pos = s.depth + c.next++;
    if (pos < 0 || pos >= kArgStackSize) return preset;
    return SCRtokenInt(s.e[size_t(pos)], preset);
}

inline void SCRpushInt(int32_t v) { SCRpushArg(SCRmakeOperand(kTagInt, v)); }
void SCRpushGlobalRef(int32_t index);
void SCRpushLocalRef(int32_t index);

// The text that a string operand value names in gScript.argStrings ("" when outside it), and its
// length bounded by the end of the area.
std::span<const char> SCRstringOperand(int32_t value);
// Switches the stack and string area the helpers use; returns the previous ones.
struct ScrArgContext {
    ScrArgStack* args;
    std::span<const char> strings;
};
ScrArgContext SCRuseArgStack(ScrArgStack* s, std::span<const char> strings);
