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

void OpIdentity(ArgCursor& c) { unary(c, scr::opIdentity); }
void OpNot(ArgCursor& c) { unary(c, scr::opNot); }
void OpLogNot(ArgCursor& c) { unary(c, scr::opLogNot); }
void OpNeg(ArgCursor& c) { unary(c, gsx::wrapNeg); }
void OpGlobalRef(ArgCursor& c) { SCRpushGlobalRef(SCRargInt(c)); }
void OpLocalRef(ArgCursor& c) { SCRpushLocalRef(SCRargInt(c)); }

void OpMul(ArgCursor& c) { binary(c, gsx::wrapMul); }
void OpDiv(ArgCursor& c) { binary(c, gsx::safeDiv); }
void OpMod(ArgCursor& c) { binary(c, gsx::safeRem); }
void OpAdd(ArgCursor& c) { binary(c, gsx::wrapAdd); }
void OpSub(ArgCursor& c) { binary(c, gsx::wrapSub); }
void OpShl(ArgCursor& c) { binary(c, gsx::shl32); }
void OpShr(ArgCursor& c) { binary(c, gsx::sar32); }
void OpLe(ArgCursor& c) { binary(c, scr::opLe); }
void OpLt(ArgCursor& c) { binary(c, scr::opLt); }
void OpGe(ArgCursor& c) { binary(c, scr::opGe); }
void OpGt(ArgCursor& c) { binary(c, scr::opGt); }
void OpEq(ArgCursor& c) { binary(c, scr::opEq); }
void OpNe(ArgCursor& c) { binary(c, scr::opNe); }
void OpAnd(ArgCursor& c) { binary(c, scr::opAnd); }
void OpXor(ArgCursor& c) { binary(c, scr::opXor); }
void OpOr(ArgCursor& c) { binary(c, scr::opOr); }
void OpLogAnd(ArgCursor& c) { binary(c, scr::opLogAnd); }
void OpLogOr(ArgCursor& c) { binary(c, scr::opLogOr); }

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
void FnBitMask(ArgCursor& c) { binary(c, bitMask); }
void FnSinMul(ArgCursor& c) { binary(c, sinMul); }
void FnCosMul(ArgCursor& c) { binary(c, cosMul); }
void FnAng(ArgCursor& c) { binary(c, angle); }
void FnDist(ArgCursor& c) { binary(c, distance); }
void FnSqrt(ArgCursor& c) { unary(c, squareRoot); }
void FnBitSHR(ArgCursor& c) { binary(c, gsx::shr32); }

namespace {

struct FoldForm {
    ScrHandler handler;
    ScrFoldFn fold;
};

// Each pure handler beside its fold form; what is not here the compiler leaves to run time.
constexpr FoldForm kFoldForms[] = {
    {OpIdentity, unaryOn<scr::opIdentity>},
    {OpNot, unaryOn<scr::opNot>},
    {OpLogNot, unaryOn<scr::opLogNot>},
    {OpNeg, unaryOn<gsx::wrapNeg>},
    {OpGlobalRef, referenceOn<kTagGlobal>},
    {OpLocalRef, referenceOn<kTagLocal>},
    {OpMul, binaryOn<gsx::wrapMul>},
    {OpDiv, binaryOn<gsx::safeDiv>},
    {OpMod, binaryOn<gsx::safeRem>},
    {OpAdd, binaryOn<gsx::wrapAdd>},
    {OpSub, binaryOn<gsx::wrapSub>},
    {OpShl, binaryOn<gsx::shl32>},
    {OpShr, binaryOn<gsx::sar32>},
    {OpLe, binaryOn<scr::opLe>},
    {OpLt, binaryOn<scr::opLt>},
    {OpGe, binaryOn<scr::opGe>},
    {OpGt, binaryOn<scr::opGt>},
    {OpEq, binaryOn<scr::opEq>},
    {OpNe, binaryOn<scr::opNe>},
    {OpAnd, binaryOn<scr::opAnd>},
    {OpXor, binaryOn<scr::opXor>},
    {OpOr, binaryOn<scr::opOr>},
    {OpLogAnd, binaryOn<scr::opLogAnd>},
    {OpLogOr, binaryOn<scr::opLogOr>},
    {FnBitMask, binaryOn<bitMask>},
    {FnSinMul, binaryOn<sinMul>},
    {FnCosMul, binaryOn<cosMul>},
    {FnAng, binaryOn<angle>},
    {FnDist, binaryOn<distance>},
    {FnSqrt, unaryOn<squareRoot>},
    {FnBitSHR, binaryOn<gsx::shr32>},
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
