#pragma once
// Where the script loader gets its files: the compiled form through the resource kind
// "ScrBin", the source through the kind "Script", and the runtime's own compiles kept under
// ScrBin in the game's cache home with a stamp of their source beside them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file name itself resolves to, when it is a compiled script (a game shipped compiled
// under its source names); time, when given, receives its last-write time.
std::optional<std::vector<uint8_t>> SCRreadShippedImage(std::string_view name, uint64_t* time = nullptr);
// The compiled form of name: the runtime's own compile in the cache home while its stamp
// speaks for the source as it is, else what the game has; time, when given, receives its
// last-write time.
std::optional<std::vector<uint8_t>> SCRreadCompiled(std::string_view name, uint64_t* time = nullptr);
std::optional<std::vector<char>> SCRreadSource(std::string_view name);
// The last-write time of the source of name, when it exists and its time can be read.
std::optional<uint64_t> SCRsourceTime(std::string_view name);
// Writes "ScrBin\" + name with its extension replaced by "gkx". Refuses names that would
// leave the ScrBin folder (absolute, drive, ".."). 1 written, 0 not.
int32_t SCRwriteCompiled(std::string_view name, const std::vector<uint8_t>& bytes);
// The path under the cache home the compiled form of name is written to, or "" when the name
// is refused.
std::string SCRcompiledPath(std::string_view name);

// Whether a compiled file found for name stands for its source. Without a source, always (a
// game shipped compiled). When the stamp beside the compiled file written under ScrBin speaks
// for these bytes: when the source's size and content are the stamped ones, whatever the
// times. Otherwise, as for a file another tool made: when the source is not newer.
bool SCRcompiledIsCurrent(std::string_view name, std::span<const uint8_t> compiled, uint64_t compiledTime);
// Writes the stamp of source beside the compiled file of name just written. 1 written, 0 not.
int32_t SCRwriteStamp(std::string_view name, std::span<const uint8_t> source, std::span<const uint8_t> compiled);
// The path of that stamp under the cache home, or "" when the name is refused.
std::string SCRstampPath(std::string_view name);
