// Linked into the game's program for the tests alone (gsx_slowed): every command handler, the
// script engine's own operators among them, first spins for GSX_SLOW_HANDLER_US microseconds
// (20 unless set), as a slower machine would take longer over each. What a game does must not
// change with it.
#include <array>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "script/command_table.h"
#include "script/script_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

std::array<ScrHandler, kScrCommandCount> gBound{};
Clock::duration gDelay = std::chrono::microseconds(20);

void spin() {
    const auto until = Clock::now() + gDelay;
    while (Clock::now() < until) {}
}

template <size_t I>
void slowed(ArgCursor& c) {
    spin();
    gBound[I](c);
}

template <size_t... I>
constexpr std::array<ScrHandler, sizeof...(I)> slowedAll(std::index_sequence<I...>) {
    return {slowed<I>...};
}

constexpr std::array<ScrHandler, kScrCommandCount> kSlowed = slowedAll(std::make_index_sequence<kScrCommandCount>{});

// Each bound handler behind its slowed stand-in (an entry already slowed stays as it is).
void slowEveryHandler() {
    for (size_t i = 0; i < kSlowed.size(); ++i) {
        if (gScrHandlers[i] == kSlowed[i]) continue;
        gBound[i] = gScrHandlers[i];
        gScrHandlers[i] = kSlowed[i];
    }
}

const bool gInstalled = [] {
    if (const char* us = std::getenv("GSX_SLOW_HANDLER_US"); us && *us)
        gDelay = std::chrono::microseconds(std::strtol(us, nullptr, 10));
    gScriptHooks.handlersBound = slowEveryHandler;
    return true;
}();

}  // namespace
