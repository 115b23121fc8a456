#pragma once
// The save folder: save files are loose files under the game folder, where players keep
// them. Only when the game folder cannot be written (found once at start-up) are they
// written to $XDG_DATA_HOME/gsx/NAME (default ~/.local/share), NAME being the game folder's
// name, cut at a character so that NAME fits 255 bytes, and a hash of its path; reads then look there first and, for a
// file not there, in the game folder, where saves made while it could be written still lie. Names are game-style ('\'
// separated, matched case-insensitively) and pass the same checks as game data. Only a regular file is a save; reads
// never move or change a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/replace_file.h"

// Picks the folder for the current game folder; says so once on standard error when it is
// not the game folder itself (and that no save can be kept when that folder cannot be made).
void FPKinitSaveFolder();
// The runtime's folder in the player's data folder: $XDG_DATA_HOME/gsx (an absolute one), else
// ~/.local/share/gsx.
std::string FPKuserDataFolder();
// The host path of the folder saves are written to.
const std::string& FPKsaveRoot();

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
