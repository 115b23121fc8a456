#pragma once
// Playing a game from the launcher: the runtime again, as its own process, given the folder as
// `gsx FOLDER` would be (and the extra arguments, --headless under a headless launcher). The
// game keeps everything a game started from a shell has: its one-instance lock, its saves and
// its exit status, which the launcher gets back when it ends.
#include <string>
#include <vector>

namespace launcher {

// Runs program with the arguments and waits for it; its exit status, 128 + the signal when a
// signal ended it, or -1 when it could not be started.
int runGame(const std::string& program, const std::string& folder, const std::vector<std::string>& extra);

}  // namespace launcher
