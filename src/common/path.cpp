/*
 * Cuts a path at its last separator and looks for the '.' only after it, so a dot in a folder name
 * is not taken for an extension. The views returned point into the caller's text.
 */
#include "common/path.h"

#include "common/cp932.h"

namespace gsx {

size_t fileNameStart(std::string_view path) {
    const size_t sep = findLastSeparator(path);
    return sep == std::string_view::npos ? 0 : sep + 1;
}

std::string_view fileNamePart(std::string_view path) { return path.substr(fileNameStart(path)); }

std::string_view extensionOf(std::string_view path) {
    const size_t from = fileNameStart(path);
    const size_t dot = findLastByte(path.substr(from), '.');
    // dot counts from the name's start: in "d.x\ab.gks" from is 4 and dot 2, so the extension
    // begins at 7.
    return dot == std::string_view::npos ? std::string_view() : path.substr(from + dot + 1);
}

std::string_view withoutExtension(std::string_view path) {
    const size_t from = fileNameStart(path);
    const size_t dot = findLastByte(path.substr(from), '.');
    return dot == std::string_view::npos ? path : path.substr(0, from + dot);
}

std::string replaceExtension(std::string_view path, std::string_view suffix) {
    std::string s(withoutExtension(path));
    s += suffix;
    return s;
}

}  // namespace gsx

void STRpathSeparators(char* path) {
    if (!path) return;
    // ':' and '/' are never trail bytes, so a plain byte scan is safe here.
    for (char* p = path; *p; ++p)
        if (*p == ':' || *p == '/') *p = '\\';
}
