#pragma once
// Whether a folder holds a game, and the name it gives itself. A folder holds a game when the
// runtime's start-up would find its start script there: _system.gks in Script/ or at the top,
// _system.gkx in ScrBin/, or a pack the start-up mounts (whose contents are not read here).
// Names are matched as the runtime matches loose files: ASCII letter case does not count.
#include <string>

namespace launcher {

struct FolderCheck {
    bool isGame = false;
    std::string reason;  // why not, when not: a sentence for the player (UTF-8)
    std::string title;   // the game's own name, else the folder's name (UTF-8)
};

FolderCheck checkFolder(const std::string& path);

// The title a start script gives the game (SetAppInfo 0 with the text RegSetStr put in that
// variable), converted from CP932; empty when it gives none that can be read without running.
std::string titleFromSource(const std::string& cp932Source);

}  // namespace launcher
