#pragma once
// Names as the packer stores them: file names, the prefix and --scramble names are turned into
// the CP932 bytes the game looks up, and never changed on the way.
#include <string>
#include <string_view>

namespace pack {

// The CP932 name for a host name: UTF-8 converted (composed first: a Mac stores names
// decomposed), CP932 bytes kept as they are. A UTF-8 name CP932 cannot hold whose bytes read
// as CP932 text is kept as those bytes, and readAsCp932 (may be null) says so. False with why
// set when it is neither, or holds a character CP932 has not (named by its code point).
bool gameName(std::string_view host, std::string& out, std::string& why, bool* readAsCp932 = nullptr);

// The host name for a message: as it is when it is UTF-8, else with each byte from 0x80 up
// written as \xNN.
std::string shownName(std::string_view host);

// Whether a prefix is empty or one or more folder names each ending in '\', as the game puts
// a folder before an entry's name ("Graph\", "Graph\Sub\"); "Graph", "Graph/" are not.
bool isFolderPrefix(std::string_view prefix);

}  // namespace pack
