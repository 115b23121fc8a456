#pragma once
// Path helpers over CP932 names as the game data writes them. '\', '/' and ':' separate;
// double-byte characters are stepped over whole, so a trail byte 0x5C never splits a name.
#include <cstddef>
#include <string>
#include <string_view>

namespace gsx {

// Where the file-name part begins: after the last separator, or 0.
size_t fileNameStart(std::string_view path);
// The file-name part: what follows the last separator.
std::string_view fileNamePart(std::string_view path);
// The extension: what follows the last '.' of the file-name part; "" when it has none.
std::string_view extensionOf(std::string_view path);
// The path without its extension and that '.'.
std::string_view withoutExtension(std::string_view path);
// The path without its extension, with suffix appended as given (".gks", or "" to drop it).
std::string replaceExtension(std::string_view path, std::string_view suffix);

}  // namespace gsx

// Every ':' and '/' becomes '\'. Changes the text in place (up to its NUL).
void STRpathSeparators(char* path);
