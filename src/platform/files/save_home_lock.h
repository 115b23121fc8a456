#pragma once
// The lock of a game's home, which every running instance of the game holds shared for its
// whole run, whatever its instance lock's name (a headless run beside a windowed one): a start
// that gets it alone knows that no running instance can own a file in the home. The system
// releases it when the process ends, crashed or not.
#include <string>

// The lock file's name in the home.
const char* FPKhomeLockName();
// Takes the lock of the home folder home, alone when it can (true), else shared once the one
// that holds it alone lets go (false). Until FPKshareHome the start is alone in the home.
bool FPKtakeHome(const std::string& home);
// From alone to shared: other starts may go on.
void FPKshareHome();
// Lets go of the home (a start on another game folder).
void FPKreleaseHome();

// A writer that keeps changes waiting (read marks) and a reader in another instance meet here,
// so that the reader reads the file with them. The writer says whenever it starts and stops
// keeping some waiting; it writes them when a reader asks (asked each frame and at each change).
void FPKkeepingWaiting(bool waiting);
bool FPKreaderWaits();
// Before reading a file that another running instance of the game may hold changes of waiting:
// asks them to write, and waits until none holds any (at most kFreshReadWaitMs: one whose frames
// stand still, behind a modal box, is not waited for longer).
inline constexpr int kFreshReadWaitMs = 5000;
void FPKaskOthersToWrite();
