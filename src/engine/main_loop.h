#pragma once
// The executable's entry: single instance, start-up, the main loop and the end.
#include <cstdint>
#include <functional>
#include <string>

// Exit codes: the low byte names the outcome, the second byte the clean-up done.
enum : int32_t {
    kExitAnotherInstance = 1,
    kExitLockUnusable = 2,
    kExitComFailed = 0x8010,
    kExitEnvironmentFailed = 0xC011,
    kExitWindowFailed = 0xE812,
    kExitGameStartFailed = 0xE813,
    kExitNormal = 0x6820,
    // A pass that met the runaway bound ended the run (a run without a player).
    kExitRunaway = 0x6830,
};

// A thousand frames' work of the busiest honest pass (kScrRunawayBoundDefault).
inline constexpr int64_t kRunawayBound = int64_t(50000000) * 1000;

struct LaunchOptions {
    std::string gameFolder;
    // Name of the single-instance lock.
    std::string lockName = "BRELLAN_GAMES_CLASS";
    // Called at the start of each pass of the frame driver with the pass number (from 1);
    // returning false ends the game as the window's destruction would.
    // Called too at each turn of a message box the game shows (the game is answering then).
    std::function<bool(int64_t pass)> beforePass;
    // Called after each pass of the frame driver.
    std::function<void()> afterPass;
    // Take every waiting event before each pass instead of one per turn (scripted input,
    // where an event is meant for one exact pass).
    bool drainEventsBeforePass = false;
    // A run without a window (headless) has no position of its own to remember: the global
    // save keeps the one it held.
    bool rememberWindowPosition = true;
    // A run nobody watches (headless): a pass is never cut, and one whose counted work reaches
    // this bound ends the run with kExitRunaway. 0 (a window): a player ends such a pass.
    int64_t passBound = kRunawayBound;
};

int32_t WinMain(const LaunchOptions& options);
