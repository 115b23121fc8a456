// Statement end, operators and built-in functions. They touch nothing but their arguments,
// their result and read-only inputs, since the compiler runs them to fold constants.
#include <cfenv>
#include <cmath>
#include <cstring>

#include "common/arith.h"
#include "platform/system/random.h"
#include "script/args.h"
#include "script/builtin_input.h"
#include "script/handlers.h"
#include "script/operator_formulas.h"
#include "script/runner.h"
#include "script/variables.h"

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

}  // namespace

void OpStatementEnd(ArgCursor&) { gArgs->depth = 0; }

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
void FnBitMask(ArgCursor& c) {
    binary(c, [](int32_t a, int32_t b) { return a & ~b; });
}
void FnSinMul(ArgCursor& c) {
    binary(c, [](int32_t a, int32_t m) { return mulShift16(SYSsin16(a), m); });
}
void FnCosMul(ArgCursor& c) {
    binary(c, [](int32_t a, int32_t m) { return mulShift16(SYScos16(a), m); });
}

void FnAng(ArgCursor& c) {
    binary(c, [](int32_t x, int32_t y) { return truncDouble(std::atan2(double(y), double(x)) * 32768.0 / M_PI); });
}
void FnDist(ArgCursor& c) {
    binary(c, [](int32_t x, int32_t y) { return truncDouble(std::sqrt(double(x) * x + double(y) * y)); });
}
void FnSqrt(ArgCursor& c) {
    unary(c, [](int32_t a) { return a < 0 ? 0 : truncDouble(std::sqrt(double(a))); });
}
void FnBitSHR(ArgCursor& c) { binary(c, gsx::shr32); }
