/*
 * Reads a sign, a base prefix and digits into a 64-bit magnitude, then picks the signed or
 * unsigned 32-bit reading. A local index does the scanning, so a failed parse leaves pos and value
 * untouched.
 */
#include "common/number_text.h"

namespace gsx {

namespace {
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}
}  // namespace

bool parseAutoInt32(const char* text, size_t size, size_t& pos, int32_t& value) {
    size_t i = pos;
    bool neg = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < size && text[i] == '0') {
        // Without a hex digit after it, "0x" is octal 0 and the scan stops at the x.
        if (i + 2 < size && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    const size_t digitsStart = i;
    uint64_t mag = 0;
    bool overflow = false;
    while (i < size && digitValue(text[i]) < base) {
        // Past 32 bits mag is frozen so it cannot wrap, but the remaining digits are still
        // consumed.
        if (!overflow) {
            mag = mag * uint64_t(base) + uint64_t(digitValue(text[i]));
            if (mag > 0xFFFFFFFFull) overflow = true;
        }
        ++i;
    }
    if (i == digitsStart) return false;
    int64_t s;
    if (!overflow && (neg ? mag <= 0x80000000ull : mag <= 0x7FFFFFFFull)) {
        s = neg ? -int64_t(mag) : int64_t(mag);
        value = int32_t(s);
    } else {
        // The unsigned reading: too large saturates, a sign negates modulo 2^32.
        const uint32_t u = overflow ? 0xFFFFFFFFu : uint32_t(mag);
        // "4294967295" gives -1 and "-4294967295" gives 1; an overflow gives -1 with either sign.
        value = int32_t(neg && !overflow ? uint32_t(0u - u) : u);
    }
    pos = i;
    return true;
}

}  // namespace gsx
