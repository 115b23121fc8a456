// Statement end, operators and built-in functions. The pure ones have a fold form, the same
// operation on a stack the caller names, which the compiler runs to fold constants.
#include <array>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "common/arith.h"
#include "platform/system/random.h"
#include "script/args.h"
#include "script/builtin_input.h"
#include "script/fold.h"
#include "script/handlers.h"
#include "script/operator_formulas.h"
#include "script/runner.h"
#include "script/variables.h"
#include "script/script_state.h"

namespace {

// Operands that are not numbers read as 0.
template <class F>
void unary(ArgCursor& c, F f) {
    const int32_t a = SCRargInt(c);
    SCRpushInt(f(a));
}

template <class F>
void binary(ArgCursor& c, F f) {
    const int32_t a = SCRargInt(c);
    const int32_t b = SCRargInt(c);
    SCRpushInt(f(a, b));
}

template <uint16_t Tag>
void reference(ArgCursor& c) {
    SCRpushArg(SCRmakeOperand(Tag, SCRargInt(c)));
}

// A double to an integer through 64 bits, truncated; NaN and values past 64 bits give 0.
int32_t truncDouble(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(v))));
}

int32_t mulShift16(int32_t s, int32_t m) { return gsx::safeDiv(gsx::wrapMul(s, m), 65536); }

int32_t bitMask(int32_t a, int32_t b) { return a & ~b; }
int32_t sinMul(int32_t a, int32_t m) { return mulShift16(SYSsin16(a), m); }
int32_t cosMul(int32_t a, int32_t m) { return mulShift16(SYScos16(a), m); }
int32_t angle(int32_t x, int32_t y) { return truncDouble(std::atan2(double(y), double(x)) * 32768.0 / M_PI); }
int32_t distance(int32_t x, int32_t y) { return truncDouble(std::sqrt(double(x) * x + double(y) * y)); }
int32_t squareRoot(int32_t a) { return a < 0 ? 0 : truncDouble(std::sqrt(double(a))); }

// The fold forms: the handlers' operations, fetching and pushing on the stack given.
template <auto F>
void unaryOn(ScrArgStack& s, ArgCursor& c) {
    const int32_t a = SCRargIntOn(s, c);
    SCRpushArgOn(s, SCRmakeOperand(kTagInt, F(a)));
}

template <auto F>
void binaryOn(ScrArgStack& s, ArgCursor& c) {
    const int32_t a = SCRargIntOn(s, c);
    const int32_t b = SCRargIntOn(s, c);
    SCRpushArgOn(s, SCRmakeOperand(kTagInt, F(a, b)));
}

template <uint16_t Tag>
void referenceOn(ScrArgStack& s, ArgCursor& c) {
    SCRpushArgOn(s, SCRmakeOperand(Tag, SCRargIntOn(s, c)));
}

}  // namespace

void OpStatementEnd(ArgCursor&) { gScript.args->depth = 0; }

// The pure operators and functions, from their table.
#define GSX_UNARY(handler, formula) \
    void handler(ArgCursor& c) { unary(c, formula); }
#define GSX_BINARY(handler, formula) \
    void handler(ArgCursor& c) { binary(c, formula); }
#define GSX_REF(handler, tag) \
    void handler(ArgCursor& c) { reference<tag>(c); }
#include "script/operator_table.inc"

void OpAssign(ArgCursor& c) {
    ScrToken target{0, 0, int16_t(kTagRuntime), 0};
    SCRgetArg(c, target);
    const int32_t v = SCRargInt(c);
    SCRassignToken(target, v);
    SCRpushInt(v);
}

void FnMouseX(ArgCursor&) { SCRpushInt(SCRinputView().mouseX); }
void FnMouseY(ArgCursor&) { SCRpushInt(SCRinputView().mouseY); }
void FnMouseBL(ArgCursor&) { SCRpushInt(SCRinputView().mouseBL); }
void FnMouseBR(ArgCursor&) { SCRpushInt(SCRinputView().mouseBR); }
void FnRandom(ArgCursor& c) { SCRpushInt(int32_t(SYSrandom(uint32_t(SCRargInt(c))))); }
void FnRandom2(ArgCursor& c) { SCRpushInt(int32_t(SYSmtRandom(uint32_t(SCRargInt(c))))); }

void FnAINBOX(ArgCursor& c) {
    const int32_t x = SCRargInt(c), y = SCRargInt(c), w = SCRargInt(c), h = SCRargInt(c);
    const ScrInputView in = SCRinputView();
    // Compared in 64 bits: x + w must not wrap.
    const bool inside = int64_t(x) <= in.mouseX && int64_t(in.mouseX) < int64_t(x) + w && int64_t(y) <= in.mouseY &&
                        int64_t(in.mouseY) < int64_t(y) + h;
    SCRpushInt(inside ? 1 : 0);
}

void FnFileFlag(ArgCursor&) { SCRpushInt(0); }
void FnPADALL(ArgCursor&) { SCRpushInt(int32_t(SCRinputView().padAll)); }

namespace {

struct FoldForm {
    ScrHandler handler;
    ScrFoldFn fold;
};

// Each pure handler beside its fold form; what is not here the compiler leaves to run time.
constexpr FoldForm kFoldForms[] = {
#define GSX_UNARY(handler, formula) {handler, unaryOn<formula>},
#define GSX_BINARY(handler, formula) {handler, binaryOn<formula>},
#define GSX_REF(handler, tag) {handler, referenceOn<tag>},
#include "script/operator_table.inc"
};

constexpr ScrFoldFn foldOf(ScrHandler h) {
    for (const FoldForm& f : kFoldForms)
        if (f.handler == h) return f.fold;
    return nullptr;
}

// Each entry's form under the engine's own binding, looked up once per reduction.
constexpr std::array<FoldForm, kScrCommandCount> kFoldAt = [] {
    std::array<FoldForm, kScrCommandCount> at{};
    for (const auto& b : kScriptHandlerBindings) at[size_t(b.index)] = {b.fn, foldOf(b.fn)};
    return at;
}();

}  // namespace

ScrFoldFn SCRfoldFor(ScrHandler h) { return foldOf(h); }

ScrFoldFn SCRfoldAt(int32_t index) {
    if (index < 0 || index >= kScrCommandCount) return nullptr;
    const FoldForm& f = kFoldAt[size_t(index)];
    return f.fold && gScrHandlers[size_t(index)] == f.handler ? f.fold : nullptr;
}
