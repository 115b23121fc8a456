#pragma once
// A game's home: the player's own folders where the runtime keeps what it writes for one game.
// The saves, the global save and the place records lie in the player's data folder, the
// compiled scripts the runtime makes in the player's cache folder, each in a folder named
// after the game's identity: its folder with every link resolved, so that two paths to one
// game meet and two games never do. The home is the same whoever may write the game folder
// today (root is a player like any other): nothing is ever written into a game folder.
#include <string>

enum class PlayerFolder { Data, Cache };

// The runtime's folder in the player's data or cache folder: $XDG_DATA_HOME/gsx or
// $XDG_CACHE_HOME/gsx when absolute, else under ~/.local/share or ~/.cache of $HOME, else of
// the account's home. Each is taken only when it is, or can be made, a folder of the player's
// own: HOME unset, a file, unwritable or another's gives way to the next. "" with why when
// there is none.
std::string FPKplayerFolder(PlayerFolder kind, std::string* why = nullptr);
// The runtime's folder in the player's data folder (as FPKplayerFolder); with none, a path
// under which nothing can be made, never a relative one.
std::string FPKuserDataFolder();

// The identity of the game in a folder: the folder with every link and "." or ".." resolved.
std::string FPKgameIdentity(const std::string& gameFolder);
// The name of a game's home: the last name of its identity, cut at a character so that the
// whole fits 255 bytes, "-" and 16 hex digits of a hash of the identity.
std::string FPKhomeName(const std::string& identity);

struct GameHome {
    std::string identity;
    std::string data, cache;  // "" when there is none: why says so
    std::string why;
};
// Where the home of the game in a folder lies; nothing is made.
GameHome FPKgameHome(const std::string& gameFolder);
