#pragma once
// The launcher's own loop, in the runtime's window (or on the headless host, driven by its
// scripted input pass by pass and dumped as a game's frames are): it shows the games, takes
// the player's input and, for Play, runs the game as its own process and shows the list again
// once the game has ended.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>


namespace launcher {

struct RunOptions {
    std::string program;                // the runtime itself, run for Play
    std::vector<std::string> gameArgs;  // given to the game after its folder (--headless)
    std::string listFile;               // where the list is kept
    std::string bundledFolder;          // the bundled games, "" for none
    std::string browseFrom;             // where the browser opens first
    // A folder the runtime was given that holds no game, and why: said as the launcher opens.
    std::string refusedFolder, refusedReason;
    // Called before each pass (1 is the first); false ends the launcher as Quit would.
    std::function<bool(int64_t pass)> beforePass;
    bool waitForEvents = true;  // a window sleeps between its passes; the headless host does not
    // Where each new status line goes as well (the headless host's, as its boxes are echoed).
    FILE* echo = nullptr;
};

// Exit codes of the launcher itself, as the runtime's statuses: 0 Quit, 5 no window.
int runLauncher(const RunOptions& o);

}  // namespace launcher
