#include "gsxpack/pack_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/cp932.h"

namespace pack {

namespace {

// The conversions mark each character they cannot convert with one '?', and '?' is never part
// of a double-byte character: a conversion kept every character when it has as many '?' as
// its input.
bool keptEveryCharacter(std::string_view in, std::string_view out) {
    return std::count(in.begin(), in.end(), '?') == std::count(out.begin(), out.end(), '?');
}

}  // namespace

bool gameName(std::string_view host, std::string& out, std::string& why) {
    if (gsx::isUtf8(host)) {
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
    if (gsx::isUtf8(host)) return std::string(host);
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
