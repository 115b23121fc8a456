#pragma once
// The save folder: the game's home in the player's data folder (game_home.h) holds its save
// files, the global save and the place records as loose files; the home in the player's cache
// folder holds the compiled scripts the runtime makes. Nothing is written into the game
// folder. Saves that came with the game folder (a game copied with its Save/ and
// ZN4P_gbl.dat) are taken in once, at the first start that finds the home empty. Names are
// game-style ('\' separated, matched case-insensitively) and pass the same checks as game
// data. Only a regular file is a save; reads never move or change a file. A link inside the
// home (a Save/ moved to another disk) is followed to a folder of the player's own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/game_home.h"
#include "platform/files/replace_file.h"

// Finds and makes the current game folder's home, takes in the game folder's own saves when
// it is empty, and removes the temporary files no running instance can own. Says on standard
// error when no save can be kept, and why.
void FPKinitSaveFolder();
// The host path of the folder saves are written to; "" when no save can be kept.
const std::string& FPKsaveRoot();
// The host path of the folder compiled scripts are written to; "" when none can be kept.
const std::string& FPKcacheRoot();

enum class SaveRead { Ok, Missing, WrongSize, Refused };
// Reads a save file that must be exactly `size` bytes into buffer; actual gets the file's
// size. Never reads archives; anything but a regular file is Missing, and never waited on.
SaveRead FPKreadSave(std::string_view name, uint8_t* buffer, size_t size, uint64_t* actual = nullptr);
bool FPKsaveExists(std::string_view name);
// Replaces a save file whole: a temporary file beside it, synced, renamed over it, and the
// folder synced. Folders on the way are made (each synced into its parent) when makeDirs.
// A kill at any instant leaves the old file or the new one. why, when given, gets where and
// why a failed write failed.
bool FPKwriteSave(std::string_view name, const void* data, size_t size, bool makeDirs, WriteResult* why = nullptr);
// Removes a save from the folder saves are written to.
bool FPKremoveSave(std::string_view name);
enum class KeepCopy { Kept, Nothing, Failed };
// For a writer about to replace a save: keeps the save in the write folder as it is under
// name + suffix too (replacing what was there), as a second link to the same file where the
// file system allows it, else by moving it there. Nothing when no save is there to replace.
KeepCopy FPKkeepCopy(std::string_view name, std::string_view suffix);

// A file of the game's cache home (a compiled script), read whole; time, when given, gets its
// last-write time (FILETIME units). Nothing when it is not there or not a regular file.
std::optional<std::vector<uint8_t>> FPKreadCacheFile(std::string_view name, uint64_t* time = nullptr);
// Replaces a file of the game's cache home as a save is, its folders made.
bool FPKwriteCacheFile(std::string_view name, const void* data, size_t size, WriteResult* why = nullptr);
