#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace gsx {

size_t findByte(std::string_view s, char c, size_t pos) {
    for (size_t i = pos; i < s.size(); i += charLen(s, i))
        if (s[i] == c) return i;
    return std::string_view::npos;
}

size_t findLastByte(std::string_view s, char c) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); i += charLen(s, i))
        if (s[i] == c) found = i;
    return found;
}

size_t findLastSeparator(std::string_view s) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); i += charLen(s, i))
        if (s[i] == '\\' || s[i] == '/' || s[i] == ':') found = i;
    return found;
}

size_t safeCut(std::string_view s, size_t n) {
    if (s.size() <= n) return s.size();
    size_t i = 0;
    while (i < s.size()) {
        const size_t l = charLen(s, i);
        if (i + l > n) break;
        i += l;
    }
    return i;
}

size_t copyText(char* dst, size_t cap, std::string_view src) {
    if (!dst || cap == 0) return 0;
    const size_t nul = src.find('\0');
    if (nul != std::string_view::npos) src = src.substr(0, nul);
    const size_t n = safeCut(src, cap - 1);
    if (n) std::memmove(dst, src.data(), n);
    dst[n] = 0;
    return n;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        const size_t l = charLen(a, i);
        if (l == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = char(x - 32);
            if (y >= 'a' && y <= 'z') y = char(y - 32);
            if (x != y) return false;
        }
        i += l;
    }
    return true;
}

namespace {

std::string convert(const char* to, const char* from, std::string_view s) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        // No converter: keep ASCII, mark the rest.
        for (const char c : s) out.push_back(uint8_t(c) < 0x80 ? c : '?');
        return out;
    }
    std::string in(s);
    char* ip = in.data();
    size_t il = in.size();
    out.resize(in.size() * 4 + 8);
    char* op = out.data();
    size_t ol = out.size();
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
            if (errno == E2BIG) {
                const size_t used = size_t(op - out.data());
                out.resize(out.size() * 2);
                op = out.data() + used;
                ol = out.size() - used;
                continue;
            }
            // Invalid or incomplete input: one '?' for the byte, then go on.
            ++ip;
            --il;
            if (ol == 0) {
                const size_t used = size_t(op - out.data());
                out.resize(out.size() * 2);
                op = out.data() + used;
                ol = out.size() - used;
            }
            *op++ = '?';
            --ol;
        }
    }
    out.resize(size_t(op - out.data()));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string cp932ToUtf8(std::string_view s) { return convert("UTF-8", "CP932", s); }
std::string utf8ToCp932(std::string_view s) { return convert("CP932", "UTF-8", s); }

}  // namespace gsx
