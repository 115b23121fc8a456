#include "platform/text_escape.h"

#include "common/cp932.h"

std::string STRescapeTextA(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (size_t i = 0; i < s.size() && s[i] != '\0';) {
        const size_t n = gsx::charLen(s, i);
        if (n == 1 && (s[i] == '#' || s[i] == '\\')) out += '\\';
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}
