// The plan-file lexer: blanks and comments, words, quoted strings with their escapes, and
// C-notation integers read into 32 bits (the file's integers are 32-bit whatever the
// host's long is).
#include <cstring>

#include "common/cp932.h"
#include "simulation/plan_file.h"

namespace {

bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isWordByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Bytes of the character at pos: a lead byte pairs with any following byte but the end.
size_t charLen(const PlanText& t, size_t pos) { return (gsx::isLeadByte(t.at(pos)) && t.at(pos + 1) != 0) ? 2 : 1; }

// Calls unit(bytes, n) for each translated unit of the token at pos (word or quoted
// string); returns the position just after the token.
template <class Unit>
size_t walkToken(const PlanText& t, size_t pos, Unit&& unit) {
    const uint8_t first = t.at(pos);
    if (first == 0) return pos;
    if (first != '"') {
        const size_t n = charLen(t, pos);
        const size_t start = pos;
        pos += n;
        while (isWordByte(t.at(pos))) ++pos;
        // A word goes out whole; the caller cuts it.
        unit(&t.bytes[start], pos - start);
        return pos;
    }
    ++pos;
    static const uint8_t kLineBreak[2] = {'\r', '\n'};
    static const uint8_t kTab[1] = {'\t'};
    for (;;) {
        const uint8_t c = t.at(pos);
        if (c == 0) return pos;  // no closing quote: the string runs to the end
        if (c == '"') return pos + 1;
        if (c == '\\') {
            const uint8_t e = t.at(pos + 1);
            if (e == 0) return pos + 1;
            if (e == 'n' || e == 'N') {
                unit(kLineBreak, 2);
                pos += 2;
            } else if (e == 't' || e == 'T') {
                unit(kTab, 1);
                pos += 2;
            } else {
                const size_t n = charLen(t, pos + 1);
                unit(&t.bytes[pos + 1], n);
                pos += 1 + n;
            }
            continue;
        }
        const size_t n = charLen(t, pos);
        unit(&t.bytes[pos], n);
        pos += n;
    }
}

bool isWord(const PlanText& t, size_t pos) { return t.at(pos) != '"'; }

}  // namespace

size_t CALskipBlanks(const PlanText& t, size_t pos) {
    for (;;) {
        const uint8_t c = t.at(pos);
        if (isBlank(c)) {
            ++pos;
        } else if (c == '/' && t.at(pos + 1) == '/') {
            pos += 2;
            while (t.at(pos) != 0 && t.at(pos) != '\r' && t.at(pos) != '\n') pos += charLen(t, pos);
        } else {
            return pos;
        }
    }
}

size_t CALskipToken(const PlanText& t, size_t pos) {
    return CALskipBlanks(t, walkToken(t, pos, [](const uint8_t*, size_t) {}));
}

size_t CALreadToken(const PlanText& t, size_t pos, std::string& out) {
    out.clear();
    const size_t end =
        walkToken(t, pos, [&](const uint8_t* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); });
    return CALskipBlanks(t, end);
}

size_t CALreadTokenMax(const PlanText& t, size_t pos, char* out, size_t size) {
    if (size == 0) return CALskipToken(t, pos);
    const size_t room = size - 1;
    size_t used = 0;
    bool full = false;
    const bool word = isWord(t, pos);
    const size_t end = walkToken(t, pos, [&](const uint8_t* p, size_t n) {
        if (word) {
            // A long word keeps what fits, less a lead byte that would lose its pair.
            size_t keep = n < room ? n : room;
            if (keep < n && keep > 0 && gsx::isLeadByte(p[keep - 1])) {
                // Count lead bytes from the start: only a real lead byte is dropped.
                size_t i = 0;
                while (i + 1 < keep) i += gsx::isLeadByte(p[i]) ? 2 : 1;
                if (i == keep - 1 && gsx::isLeadByte(p[i])) --keep;
            }
            std::memcpy(out, p, keep);
            used = keep;
            return;
        }
        if (full || used + n > room) {
            full = true;
            return;
        }
        std::memcpy(out + used, p, n);
        used += n;
    });
    out[used] = 0;
    return CALskipBlanks(t, end);
}

size_t CALtokenSize(const PlanText& t, size_t pos) {
    size_t n = 1;
    walkToken(t, pos, [&](const uint8_t*, size_t k) { n += k; });
    return n;
}

size_t CALreadInt(const PlanText& t, size_t pos, int32_t& value) {
    while (isBlank(t.at(pos))) ++pos;
    bool negative = false;
    if (t.at(pos) == '+' || t.at(pos) == '-') {
        negative = t.at(pos) == '-';
        ++pos;
    }
    uint32_t base = 10;
    if (t.at(pos) == '0') {
        const uint8_t x = t.at(pos + 1);
        const uint8_t h = t.at(pos + 2);
        const bool hexDigit = (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
        if ((x == 'x' || x == 'X') && hexDigit) {
            base = 16;
            pos += 2;
        } else {
            base = 8;
        }
    }
    auto digit = [base](uint8_t c) -> int {
        int d = 99;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
        return d < int(base) ? d : -1;
    };
    // The magnitude saturates just above 32 bits; that is all the range rules need.
    constexpr uint64_t kSaturated = 0x100000000ull;
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (int d; (d = digit(t.at(pos))) >= 0; ++pos, ++digits) {
        magnitude = magnitude * base + uint64_t(d);
        if (magnitude > kSaturated) magnitude = kSaturated;
    }
    if (digits == 0) return std::string_view::npos;

    uint32_t bits;
    if (!negative && magnitude <= 0x7FFFFFFF) {
        bits = uint32_t(magnitude);
    } else if (negative && magnitude <= 0x80000000ull) {
        bits = uint32_t(0u - uint32_t(magnitude));
    } else if (magnitude <= 0xFFFFFFFFull) {
        // Out of the signed range: the unsigned reading, negated modulo 2^32 after a minus.
        bits = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    } else {
        bits = 0xFFFFFFFFu;
    }
    value = int32_t(bits);
    return pos;
}
