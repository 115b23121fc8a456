#include "script/decoded.h"

#include <array>
#include <vector>

#include "script/command_table.h"
#include "script/handlers.h"

namespace {

// Stands for "no fast operator": bound to no command, so no handler ever equals it.
void notAnOperator(ArgCursor&) {}

}  // namespace

constexpr ScrHandler kScrFastHandlers[kFastOpCount] = {
    notAnOperator,
#define GSX_FAST(name, handler, arity, number) handler,
#include "script/operator_table.inc"
};

namespace {

// Each kind's handler at its own place. That every handler stands for one kind only and is
// bound to a command is the operator table's test: with the sanitizers on, the compiler cannot
// compare the addresses of two different functions in a constant.
#define GSX_FAST(name, handler, arity, number) \
    static_assert(kScrFastHandlers[kFast##name] == handler, "kFast" #name " stands for " #handler);
#include "script/operator_table.inc"

// The fast operator of each entry, from the script engine's own binding.
std::array<uint8_t, kScrCommandCount> fastKinds() {
    std::array<uint8_t, kScrCommandCount> k{};
    k[size_t(kScrJump)] = kFastJump;
    k[size_t(kScrIf)] = kFastIf;
    for (const auto& b : kScriptHandlerBindings)
        for (uint8_t f = 1; f < kFastOpCount; ++f)
            if (b.fn == kScrFastHandlers[f]) k[size_t(b.index)] = f;
    return k;
}

const std::array<uint8_t, kScrCommandCount> kFastKinds = fastKinds();

// The commands that have a fast operator.
std::vector<int16_t> fastCommands() {
    std::vector<int16_t> v;
    for (int32_t c = 0; c < kScrCommandCount; ++c)
        if (kFastKinds[size_t(c)] != kFastNone) v.push_back(int16_t(c));
    return v;
}

const std::vector<int16_t> kFastCommands = fastCommands();

}  // namespace

void SCRdecode(const ScrImage& img, ScrDecoded& decoded) {
    const int32_t n = int32_t(img.tokens.size());
    decoded.code = img.tokens;
    decoded.code.resize(size_t(n) + kScrCodePad, ScrToken{0, 0, int16_t(kTagRuntime), 0});
    std::vector<ScrOp>& out = decoded.ops;
    // One more than the tokens: the end, where the loop finds no command left.
    out.assign(size_t(n) + 1, ScrOp{n, 0, kFastNone, 0});
    int32_t next = n;
    for (int32_t i = n - 1; i >= 0; --i) {
        const ScrToken& t = img.tokens[size_t(i)];
        ScrOp& o = out[size_t(i)];
        if (!SCRisOperand(t)) {
            next = i;
            // The loader checked the index; a token outside the table stays a plain command.
            if (t.code >= 0 && t.code < kScrCommandCount) {
                o.count = int8_t(uint8_t(t.count + uint8_t(gScrCommands[size_t(t.code)].left)));
                const uint8_t kind = kFastKinds[size_t(t.code)];
                // Any other count runs through the handler itself.
                if (kind != kFastNone && o.count == SCRfastArity(kind)) {
                    o.fast = kind;
                    const bool endNext = i + 1 < n && !SCRisOperand(img.tokens[size_t(i) + 1]) &&
                                         img.tokens[size_t(i) + 1].code == kScrStatementEnd &&
                                         img.tokens[size_t(i) + 1].count == 0;
                    if (endNext && kind != kFastStatementEnd) o.fast |= kFastEndsStatement;
                    const bool numberResult = SCRfastNumberResult(kind);
                    const bool assignNext =
                        i + 1 < n && img.tokens[size_t(i) + 1].code == kScrOpAssign &&
                        int8_t(uint8_t(img.tokens[size_t(i) + 1].count + uint8_t(gScrCommands[kScrOpAssign].left))) ==
                            2;
                    if (numberResult && assignNext) o.fast |= kFastThenAssign;
                    const bool ifNext =
                        i + 2 < n && uint16_t(img.tokens[size_t(i) + 1].code) == kTagString &&
                        img.tokens[size_t(i) + 2].code == kScrIf &&
                        int8_t(uint8_t(img.tokens[size_t(i) + 2].count + uint8_t(gScrCommands[kScrIf].left))) == 2;
                    if (numberResult && ifNext) o.fast |= kFastThenIf;
                }
            }
            o.code = t.code;
        }
        o.cmdAt = next;
    }
    SCRfuseStatements(img, decoded);
}

uint32_t SCRownFastKinds() {
    uint32_t own = ~uint32_t(0);
    for (const int16_t c : kFastCommands) {
        const uint8_t k = kFastKinds[size_t(c)];
        if (gScrHandlers[size_t(c)] != kScrFastHandlers[k]) own &= ~(uint32_t(1) << k);
    }
    return own;
}
