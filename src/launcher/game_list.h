#pragma once
// The launcher's list of games: the bundled games (the folders under the bundled games
// folder, by name) first, then the ones the player added, in the order added. What the
// player changed is kept in one text file (UTF-8, one folder a line; a line "-FOLDER" is a
// bundled game the player removed), replaced whole on each change so a kill never leaves half
// a list. A folder that has gone stays listed, marked missing, until the player removes it.
#include <string>
#include <vector>

namespace launcher {

struct Game {
    std::string path;   // absolute, as added
    std::string title;  // the game's own name, else the folder's
    bool bundled = false;
    bool missing = false;  // the folder is not there (or holds no game any more)
};

// $XDG_DATA_HOME/gsx/games.list, else ~/.local/share/gsx/games.list.
std::string defaultListFile();

class GameList {
public:
    GameList(std::string listFile, std::string bundledFolder);

    // Reads the file (none yet is an empty list) and looks at each folder again.
    void load();
    const std::vector<Game>& games() const { return games_; }
    // Adds a folder that holds a game (a removed bundled one comes back); false, with the
    // reason, for one that does not. Adding one already listed changes nothing.
    bool add(const std::string& folder, std::string& reason);
    void remove(size_t index);
    // Whether the last change reached the file.
    bool saved() const { return saved_; }

private:
    void rebuild();
    void save();

    std::string file_, bundled_;
    std::vector<std::string> added_, removed_;
    std::vector<Game> games_;
    bool saved_ = true;
    bool keep_ = false;  // a file is there that was not read: it is left as it is
};

// The absolute, normalised form of a folder path (a trailing slash taken off).
std::string normalFolder(const std::string& path);

}  // namespace launcher
