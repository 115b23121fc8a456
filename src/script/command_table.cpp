/*
 * Holds the command descriptors and the handler array that runs beside them, both indexed by
 * command number. The descriptors are constant and checked at compile time for order, while
 * handlers start from a default set and can be replaced by index or name. The special-id map and
 * the signature are computed from the descriptors, so gScrCommands has to stay defined above them:
 * definitions in one file initialise in order.
 */
#include "script/command_table.h"

#include "script/handlers.h"

const std::array<ScrCommandEntry, kScrCommandCount> gScrCommands = {{
#define GSX_CMD(i, name, w0, w1, w2, w3, w4, w5, w6, w7) {name, w0, w1, w2, w3, w4, w5, w6, w7},
#include "script/command_table.inc"
#undef GSX_CMD
}};

namespace {

// Every line of the table carries its index: the lines are in index order, one per entry.
constexpr bool linesInOrder() {
    constexpr int32_t indices[] = {
#define GSX_CMD(i, name, w0, w1, w2, w3, w4, w5, w6, w7) i,
#include "script/command_table.inc"
#undef GSX_CMD
    };
    if (std::size(indices) != size_t(kScrCommandCount)) return false;
    for (size_t i = 0; i < std::size(indices); ++i)
        if (indices[i] != int32_t(i)) return false;
    return true;
}
static_assert(linesInOrder());
// Compiled scripts name these entries by index: moving one changes the compiled format.
static_assert(kScrStatementEnd == 3 && kScrClose == 6 && kScrEscSemicolon == 8 && kScrComma == 9);
// "+" is in the table twice, and SCRcmd tells the two apart by order alone: the first is entry 10,
// the second 19. The numbers are pinned here because the names would still resolve after a move.
static_assert(kScrOpPlus == 10 && kScrOpAdd == 19 && kScrOpSub == 20 && kScrOpAssign == 34);
static_assert(kScrFnMouseX == 35 && kScrFnBitSHR == 51 && kScrConnect == 106 && kScrIf == 123);
static_assert(kScrIf2 == 125 && kScrSwitch == 128 && kScrCase == 129 && kScrBreak == 132);

// The order matters: every entry gets the empty routine, four are cleared to null, and the
// engine's own bindings go in last, so they win.
constexpr std::array<ScrHandler, kScrCommandCount> defaultHandlers() {
    std::array<ScrHandler, kScrCommandCount> h{};
    for (auto& f : h) f = SCRemptyRoutine;
    // Entries that only make the compiler reduce have no handler at all.
    h[kScrClose] = h[kScrCloseIndex] = h[kScrEscSemicolon] = h[kScrComma] = nullptr;
    for (const auto& b : kScriptHandlerBindings) h[size_t(b.index)] = b.fn;
    return h;
}

// An id that no entry carries stays -1; if two entries shared one, the higher index would be kept.
std::array<int32_t, kScrSpecialIdCount> specialIds() {
    std::array<int32_t, kScrSpecialIdCount> ids{};
    ids.fill(-1);
    for (int32_t i = 0; i < kScrCommandCount; ++i) {
        const int32_t s = gScrCommands[size_t(i)].specialId;
        if (s >= 0 && s < kScrSpecialIdCount) ids[size_t(s)] = i;
    }
    return ids;
}

}  // namespace

std::array<ScrHandler, kScrCommandCount> gScrHandlers = defaultHandlers();
const std::array<int32_t, kScrSpecialIdCount> gScrSpecialIds = specialIds();

uint32_t SCRtableSignature(const ScrCommandEntry* entries, int32_t n) {
    uint32_t h = 0;
    // Bytes are added as signed values, so 0x82 in a name counts as -126 modulo 2^32. Changing the
    // signedness would change the signature and make existing compiled scripts fail their check.
    auto add = [&h](uint8_t byte) { h = h * 137u + uint32_t(int32_t(int8_t(byte))); };
    for (int32_t i = 0; i < n; ++i) {
        const ScrCommandEntry& e = entries[i];
        for (const char* p = e.name; *p; ++p) add(uint8_t(*p));
        const uint32_t words[8] = {e.flags,          uint32_t(e.specialId), e.context,        uint32_t(e.prec),
                                   uint32_t(e.left), uint32_t(e.least),     uint32_t(e.most), uint32_t(e.results)};
        for (uint32_t w : words)
            for (int b = 0; b < 4; ++b) add(uint8_t(w >> (8 * b)));
    }
    return h % 4014u;
}

// The hash is at most 4013, so it fits the upper 16 bits and the entry count the lower: a hash of
// 1 gives 65536 + 408 = 65944.
const uint32_t gScrSignature =
    uint32_t(kScrCommandCount) + (SCRtableSignature(gScrCommands.data(), kScrCommandCount) << 16);

void SCRemptyRoutine(ArgCursor&) {}

int32_t SCRbindHandler(int32_t index, ScrHandler fn) {
    if (index < 0 || index >= kScrCommandCount) return 0;
    gScrHandlers[size_t(index)] = fn;
    return 1;
}

int32_t SCRcommandIndex(std::string_view name) {
    for (int32_t i = 0; i < kScrCommandCount; ++i)
        if (name == gScrCommands[size_t(i)].name) return i;
    return -1;
}

// An unknown name becomes index -1, which the overload by index refuses with 0.
int32_t SCRbindHandler(std::string_view name, ScrHandler fn) { return SCRbindHandler(SCRcommandIndex(name), fn); }

void SCRresetHandlers() { gScrHandlers = defaultHandlers(); }
