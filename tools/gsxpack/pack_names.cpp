#include "gsxpack/pack_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/cp932.h"
#include "common/name_key.h"

namespace pack {

namespace {

// The conversions mark each character they cannot convert with one '?', and '?' is never part
// of a double-byte character: a conversion kept every character when it has as many '?' as
// its input.
bool keptEveryCharacter(std::string_view in, std::string_view out) {
    return std::count(in.begin(), in.end(), '?') == std::count(out.begin(), out.end(), '?');
}

// Whether UTF-8 text holds a character of the private use area U+E000-U+F8FF, where CP932's
// user-defined characters go.
bool hasUserDefined(std::string_view utf8) {
    for (size_t i = 0; i + 2 < utf8.size(); ++i)
        if (uint8_t(utf8[i]) == 0xEE || (uint8_t(utf8[i]) == 0xEF && uint8_t(utf8[i + 1]) < 0xA4)) return true;
    return false;
}

// The first character of a UTF-8 name that CP932 cannot hold, as U+XXXX and itself.
std::string firstUnheld(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = uint8_t(utf8[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string_view ch = utf8.substr(i, n);
        if (!keptEveryCharacter(ch, gsx::utf8ToCp932(ch))) {
            uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
            for (size_t k = 1; k < ch.size(); ++k) cp = cp << 6 | (uint8_t(ch[k]) & 0x3F);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
            return std::string(code) + " '" + std::string(ch) + "'";
        }
        i += n;
    }
    return {};
}

}  // namespace

bool gameName(std::string_view host, std::string& out, std::string& why, bool* readAsCp932) {
    if (readAsCp932) *readAsCp932 = false;
    const bool utf8 = gsx::isUtf8(host);
    // A name that came through a Mac is decomposed: its marks join their letters again.
    const std::string composed = utf8 ? gsx::composeForCp932(host) : std::string();
    if (utf8) {
        out = gsx::utf8ToCp932(composed);
        if (keptEveryCharacter(composed, out)) return true;
    }
    // Raw CP932 bytes, or half-width katakana that happen to be UTF-8 as well (ﾃｽ is C3 BD, ý).
    // A UTF-8 name read so lands in the user-defined area only by accident (an emoji does).
    std::string reading;
    if (gsx::cp932ReadsAs(host, reading) && !(utf8 && hasUserDefined(reading))) {
        out = std::string(host);
        if (readAsCp932) *readAsCp932 = utf8;
        return true;
    }
    why = utf8 ? "has a character that CP932 cannot hold, " + firstUnheld(composed) : "is neither UTF-8 nor CP932";
    return false;
}

std::string shownName(std::string_view host) {
    if (gsx::isUtf8(host)) return std::string(host);
    return gsx::escapedHighBytes(host);
}

bool isFolderPrefix(std::string_view prefix) {
    size_t start = 0;
    for (size_t i = 0; i < prefix.size(); i += gsx::charLen(prefix, i)) {
        const char c = prefix[i];
        if (c == '/' || c == ':') return false;
        if (c != '\\') continue;
        const std::string_view folder = prefix.substr(start, i - start);
        if (folder.empty() || folder == "." || folder == "..") return false;
        start = i + 1;
    }
    return start == prefix.size();
}

}  // namespace pack
