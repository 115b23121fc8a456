/*
 * Escapes the text up to its first NUL, then trims an overlong result in a second pass over whole
 * units.
 */
#include "platform/text_escape.h"

#include "common/cp932.h"

std::string STRescapeTextA(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (size_t i = 0; i < s.size() && s[i] != '\0';) {
        const size_t n = gsx::charLen(s, i);
        // Only one-byte characters are escaped: for 0x83 0x5C n is 2, so the pair is copied
        // unchanged.
        if (n == 1 && (s[i] == '#' || s[i] == '\\')) out += '\\';
        out.append(s.substr(i, n));
        i += n;
    }
    // At most 1,023 bytes, never half a character (nor an escape without its character).
    if (out.size() > 1023) {
        size_t keep = 0;
        for (size_t i = 0; i < out.size();) {
            const size_t n =
                (out[i] == '\\' && i + 1 < out.size()) ? 1 + gsx::charLen(out, i + 1) : gsx::charLen(out, i);
            // An escaped '#' starting at 1,022 would end at 1,024, so the cut falls before its
            // backslash.
            if (i + n > 1023) break;
            i += n;
            keep = i;
        }
        out.resize(keep);
    }
    return out;
}
