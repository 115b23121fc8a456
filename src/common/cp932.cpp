#include "common/cp932.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// Bytes of the character that starts at p (at most `left`): a UTF-8 sequence or a UTF-16 unit
// (a surrogate pair whole), so that a character the target cannot hold becomes one '?'.
size_t badCharLen(const char* from, const char* p, size_t left) {
    const uint8_t c = uint8_t(*p);
    size_t n = 1;
    if (std::strcmp(from, "UTF-8") == 0) {
        n = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c > 0xF7) n = 1;
        for (size_t i = 1; i < n; ++i)
            if (i >= left || (uint8_t(p[i]) & 0xC0) != 0x80) return i;
    } else if (std::strcmp(from, "CP932") == 0) {
        // A double-byte character the target has not is one mark; a lead byte without its
        // trail byte is one byte.
        const uint8_t t = left >= 2 ? uint8_t(p[1]) : 0;
        n = isLeadByte(c) && isTrailByte(t) ? 2 : 1;
    } else if (std::strcmp(from, "UTF-16LE") == 0) {
        n = left >= 4 && (uint8_t(p[1]) & 0xFC) == 0xD8 && (uint8_t(p[3]) & 0xFC) == 0xDC ? 4 : 2;
    }
    return n < left ? n : left;
}

// Doubles iconv's output buffer, keeping what was written and where it goes on.
void grow(std::string& out, char*& op, size_t& ol) {
    const size_t used = size_t(op - out.data());
    out.resize(out.size() * 2);
    op = out.data() + used;
    ol = out.size() - used;
}

constexpr int kStopAtBad = -1;

// Runs s through cd into out. A character that does not convert stands as `mark` (0 leaves it
// out); with kStopAtBad it ends the run, false and out empty.
bool run(iconv_t cd, const char* from, std::string_view s, int mark, std::string& out) {
    std::string in(s);
    char* ip = in.data();
    size_t il = in.size();
    out.resize(in.size() * 4 + 8);
    char* op = out.data();
    size_t ol = out.size();
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1)) continue;
        if (errno == E2BIG) {
            grow(out, op, ol);
            continue;
        }
        if (mark == kStopAtBad) {
            out.clear();
            return false;
        }
        // Invalid input or a character the target has not: one mark for it, then go on.
        const size_t bad = badCharLen(from, ip, il);
        ip += bad;
        il -= bad;
        if (!mark) continue;
        if (ol == 0) grow(out, op, ol);
        *op++ = char(mark);
        --ol;
    }
    // A converter may hold back a shift state or a half character until flushed.
    while (iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1)) {
        if (errno == E2BIG) {
            grow(out, op, ol);
            continue;
        }
        if (mark == kStopAtBad) {
            out.clear();
            return false;
        }
        break;
    }
    out.resize(size_t(op - out.data()));
    return true;
}

// `mark` stands for each character that does not convert; 0 leaves it out.
std::string convert(const char* to, const char* from, std::string_view s, char mark = '?') {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        // No converter: keep ASCII, mark the rest.
        for (const char c : s)
            if (uint8_t(c) < 0x80 || mark) out.push_back(uint8_t(c) < 0x80 ? c : mark);
        return out;
    }
    run(cd, from, s, mark, out);
    iconv_close(cd);
    return out;
}

}  // namespace

// Each lead byte followed by as many continuation bytes as it says.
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

std::string cp932ToUtf8(std::string_view s) { return convert("UTF-8", "CP932", s); }
std::string utf8ToCp932(std::string_view s) { return convert("CP932", "UTF-8", s); }

namespace {
std::u16string units(const std::string& b) {
    std::u16string out(b.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = char16_t(uint8_t(b[2 * i]) | uint8_t(b[2 * i + 1]) << 8);
    return out;
}
}  // namespace

std::u16string cp932ToUtf16(std::string_view s) { return units(convert("UTF-16LE", "CP932", s)); }
std::u16string utf8ToUtf16(std::string_view s) { return units(convert("UTF-16LE", "UTF-8", s)); }

namespace {
std::string bytesOf(std::u16string_view s) {
    std::string b(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = char(s[i] & 0xFF);
        b[2 * i + 1] = char(s[i] >> 8);
    }
    return b;
}
}  // namespace

std::string utf16ToCp932(std::u16string_view s) { return convert("CP932", "UTF-16LE", bytesOf(s)); }
std::string utf16ToCp932Dropping(std::u16string_view s) { return convert("CP932", "UTF-16LE", bytesOf(s), 0); }

bool convertExactly(const char* to, const char* from, std::string_view s, std::string& out) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    const bool ok = run(cd, from, s, kStopAtBad, out);
    iconv_close(cd);
    return ok;
}

bool cp932ReadsAs(std::string_view s, std::string& utf8) { return convertExactly("UTF-8", "CP932", s, utf8); }

namespace {

// The locale's character set, asked once of the locale the environment names: the one the
// runtime takes at start, and the one a tool that sets none would print for.
const std::string& localeCharset() {
    static const std::string charset = [] {
        std::string cs;
        // A program that took the environment's locale at start reads its own; one that set
        // none asks for the environment's (newlocale keeps a little memory each time LOCPATH
        // is set, so it is asked only where it must be).
        const auto plain = [](const char* name) {
            return !name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
        };
        const char* named = nullptr;
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
            if (const char* v = std::getenv(var); v && *v) {
                named = v;
                break;
            }
        const char* taken = setlocale(LC_CTYPE, nullptr);
        if (!plain(taken)) {
            cs = nl_langinfo(CODESET);
        } else if (plain(named)) {
            cs = "ASCII";
        } else if (locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
            cs = nl_langinfo_l(CODESET, l);
            freelocale(l);
        }
        std::string upper;
        for (const char c : cs)
            if (c != '-' && c != '_') upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
        return upper.empty() || upper == "UTF8" || upper == "ANSIX3.41968" || upper == "ASCII" ? std::string("UTF-8")
                                                                                               : cs;
    }();
    return charset;
}

}  // namespace

std::string cp932ToLocale(std::string_view s) { return convert(localeCharset().c_str(), "CP932", s); }

std::string utf8ToLocale(std::string_view s) {
    const std::string& cs = localeCharset();
    return cs == "UTF-8" ? std::string(s) : convert(cs.c_str(), "UTF-8", s);
}

std::string localeToUtf8(std::string_view s) {
    const std::string& cs = localeCharset();
    return cs == "UTF-8" ? std::string(s) : convert("UTF-8", cs.c_str(), s);
}

std::string escapedHighBytes(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (uint8_t(c) < 0x80) {
            out += c;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
        out += hex;
    }
    return out;
}

}  // namespace gsx
