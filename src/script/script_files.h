#pragma once
// Where the script loader gets its files: the compiled form through the resource kind
// "ScrBin", the source through the kind "Script", and the compiled cache written back under
// the game's ScrBin folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The compiled form of name; time, when given, receives its last-write time.
std::optional<std::vector<uint8_t>> SCRreadCompiled(std::string_view name, uint64_t* time = nullptr);
std::optional<std::vector<char>> SCRreadSource(std::string_view name);
// The last-write time of the source of name, when it exists and its time can be read.
std::optional<uint64_t> SCRsourceTime(std::string_view name);
// Writes "ScrBin\" + name with its extension replaced by "gkx". Refuses names that would
// leave the ScrBin folder (absolute, drive, ".."). 1 written, 0 not.
int32_t SCRwriteCompiled(std::string_view name, const std::vector<uint8_t>& bytes);
// The path under the game folder the compiled form of name is written to, or "" when the
// name is refused.
std::string SCRcompiledPath(std::string_view name);
