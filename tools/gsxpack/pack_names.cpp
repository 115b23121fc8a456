#include "gsxpack/pack_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/cp932.h"

namespace pack {

namespace {

// Well-formed UTF-8: each lead byte followed by as many continuation bytes as it says, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) n = 0, cp = c;
        else if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        if (s.size() - i - 1 < n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const uint8_t t = uint8_t(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The conversions mark each character they cannot convert with one '?', and '?' is never part
// of a double-byte character: a conversion kept every character when it has as many '?' as
// its input.
bool keptEveryCharacter(std::string_view in, std::string_view out) {
    return std::count(in.begin(), in.end(), '?') == std::count(out.begin(), out.end(), '?');
}

}  // namespace

bool gameName(std::string_view host, std::string& out, std::string& why) {
    if (isUtf8(host)) {
        out = gsx::utf8ToCp932(host);
        if (keptEveryCharacter(host, out)) return true;
        why = "has a character that CP932 cannot hold";
        return false;
    }
    if (keptEveryCharacter(host, gsx::cp932ToUtf8(host))) {
        out = std::string(host);
        return true;
    }
    why = "is neither UTF-8 nor CP932";
    return false;
}

std::string shownName(std::string_view host) {
    if (isUtf8(host)) return std::string(host);
    std::string s;
    for (const char c : host) {
        if (uint8_t(c) < 0x80) {
            s += c;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
        s += hex;
    }
    return s;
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
