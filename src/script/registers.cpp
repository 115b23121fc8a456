/*
 * Does the work behind the register commands: formatting numbers, cutting text, copying and
 * filling variables, calculating, and loading file bytes into the variable table. The command
 * handlers parse the arguments and call in here with plain values. Variables are 32-bit cells that
 * may hold an integer, the bits of a float or four bytes of text, so each function decides how to
 * read them. Ranges are clipped to the table before cells are written directly.
 */
#include "platform/files/file_asks.h"
#include "script/registers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/arith.h"
#include "common/cp932.h"
#include "common/index_range.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/resolver.h"
#include "script/variables.h"
#include "script/script_state.h"

std::string REGformatNumber(int32_t fullWidth, int32_t width, int32_t radix, int32_t isSigned, int32_t value) {
    if (radix < 2 || radix > 36) radix = 10;
    std::string digits;
    // A sign needs radix 10 and a width that does not ask for zero padding. With width -12 the
    // value -1 is therefore written as 004294967295.
    const bool asSigned = width >= 0 && isSigned != 0 && radix == 10;
    bool neg = false;
    uint32_t u = uint32_t(value);
    if (asSigned && value < 0) {
        neg = true;
        // Negated as unsigned, so INT32_MIN gives 2147483648 where a signed negation would
        // overflow.
        u = 0u - u;
    }
    // The body runs once even for 0, which gives "0" and not an empty text.
    do {
        const uint32_t d = u % uint32_t(radix);
        digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'A' + d - 10));
        u /= uint32_t(radix);
    } while (u);
    if (neg) digits.insert(digits.begin(), '-');
    if (width != 0) {
        const char pad = width < 0 ? '0' : ' ';
        const size_t w = width < 0 ? size_t(-int64_t(width)) : size_t(width);
        // The right end is kept: 12345 in width 3 becomes "345", and a minus sign is the first to
        // go.
        if (digits.size() > w) digits = digits.substr(digits.size() - w);
        else digits.insert(digits.begin(), w - digits.size(), pad);
    }
    if (fullWidth != 1) return digits;
    std::string out;
    for (char c : digits) {
        // Two-byte CP932 characters, so the text doubles in bytes: '7' becomes 0x82 0x56.
        if (c >= '0' && c <= '9') out += {char(0x82), char(0x4F + (c - '0'))};
        else if (c >= 'A' && c <= 'Z') out += {char(0x82), char(0x60 + (c - 'A'))};
        else if (c >= 'a' && c <= 'z') out += {char(0x82), char(0x81 + (c - 'a'))};
        else if (c == '-') out += {char(0x81), char(0x7C)};
        else if (c == ' ') out += {char(0x81), char(0x40)};
        else break;
    }
    return out;
}

std::string REGcutText(std::string_view src, int32_t mode, int32_t start, int32_t length, size_t room) {
    std::string out;
    auto add = [&](std::string_view unit) {
        // A unit that does not fit is passed over, but a shorter one after it may still go in:
        // with room 3, two double-byte characters and an "a" give the first character and the "a".
        if (out.size() + unit.size() <= room) out.append(unit);
    };
    // Summed in 64 bits so that a large start and length cannot overflow. A negative start uses up
    // length: start -2 with length 5 selects positions 0 to 2.
    const int64_t lo = start, hi = int64_t(start) + int64_t(length);  // [lo, hi)
    switch (mode) {
        case 0:
            for (size_t i = 0; i < src.size(); ++i)
                if (int64_t(i) >= lo && int64_t(i) < hi) add(src.substr(i, 1));
            break;
        case 1:
        case 2:
            for (size_t i = 0; i < src.size();) {
                const size_t l = gsx::charLen(src, i);
                // A character that straddles either end of the range is left out whole, so no half
                // of a double-byte character is copied.
                if (int64_t(i) >= lo && int64_t(i + l) <= hi) add(src.substr(i, l));
                i += l;
            }
            break;
        case 256: {
            int64_t n = 0;
            // Here n counts characters while i steps through bytes; the range is compared with n.
            for (size_t i = 0; i < src.size(); ++n) {
                const size_t l = gsx::charLen(src, i);
                if (n >= lo && n < hi) add(src.substr(i, l));
                i += l;
            }
            break;
        }
        case 512: {
            int64_t line = 0;
            for (size_t i = 0; i < src.size();) {
                const size_t l = gsx::charLen(src, i);
                if (l == 1 && src[i] == '\n') ++line;
                else if (line >= lo && line < hi) add(src.substr(i, l));
                i += l;
            }
            break;
        }
        default: break;
    }
    return out;
}

// Only the steps inside the table are walked, whatever the count. Forwards, one step at a
// time: a copy onto an overlapping block at a higher index repeats its first values.
void REGcopy(int32_t dst, int32_t src, int32_t count) {
    const gsx::IndexRange steps = gsx::copyStepsInside(count, dst, kVarCount, src, kVarCount);
    // With 7, 8, 9 in variables 0 to 2, copying two from 0 to 1 leaves 7, 7, 7; a block move would
    // give 7, 7, 8.
    for (int64_t i = steps.begin; i < steps.end; ++i) gScript.vars[size_t(dst + i)] = gScript.vars[size_t(src + i)];
}

void REGfill(int32_t dst, int32_t count, int32_t value) {
    const gsx::IndexRange vars = gsx::indicesInside(dst, count, kVarCount);
    for (int64_t i = vars.begin; i < vars.end; ++i) gScript.vars[size_t(i)] = value;
}

void REGstrLen(int32_t var, int32_t strvar) {
    if (var < 0 || var >= kVarCount || strvar < 0 || strvar >= kVarCount) return;
    // The length is taken before the write, so var may lie inside the text it measures.
    SCRsetVar(var, int32_t(SCRvarString(strvar).size()));
}

namespace {
float asFloat(int32_t v) {
    float f;
    // Copies the bits without converting: 0x3F800000 becomes 1.0.
    std::memcpy(&f, &v, 4);
    return f;
}
int32_t fromFloat(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}
// Truncation towards zero that never overflows (NaN gives 0).
int32_t truncInt(float f) {
    if (!(f == f)) return 0;
    // The float nearest to INT32_MAX is 2^31 itself, so the test is against that; converting a
    // float outside the int32_t range is undefined.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}
int32_t sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
}  // namespace

bool REGcalc(uint32_t flags, int32_t& d, int32_t s) {
    const uint32_t op = flags & 0xFF;
    const bool sf = (flags & 0x100000) != 0, df = (flags & 0x10000000) != 0;
    // Two integers stay out of the float path below, since a float holds whole numbers exactly
    // just up to 2^24.
    if (!sf && !df) {
        switch (op) {
            case 0: d = s; return true;
            case 1: d |= s; return true;
            // Clears in d the bits set in s: 7 with 2 gives 5.
            case 2: d &= ~s; return true;
            case 3: d &= s; return true;
            case 4: d ^= s; return true;
            case 16: d = gsx::wrapAdd(d, s); return true;
            case 17: d = gsx::wrapSub(d, s); return true;
            case 18:
            // The two codes differ once a float takes part: 2.5 by 2.5 gives 6.25 with 18, but 4
            // with 34, which truncates both operands first.
            case 34: d = gsx::wrapMul(d, s); return true;
            case 19: d = gsx::safeDiv(d, s); return true;
            case 20: d = gsx::safeRem(d, s); return true;
            case 35: d = int32_t(gsx::safeUDiv(uint32_t(d), uint32_t(s))); return true;
            case 128: d = sign(s); return true;
            default: return false;
        }
    }
    const float fd = df ? asFloat(d) : float(d);
    const float fs = sf ? asFloat(s) : float(s);
    const int32_t id = df ? truncInt(fd) : d, is = sf ? truncInt(fs) : s;
    // The result takes the kind of dst, whatever src is: integer 7 divided by float 2.5 is 2.8 and
    // is stored as 2.
    auto store = [&](float r) { d = df ? fromFloat(r) : truncInt(r); };
    auto storeInt = [&](int32_t r) { d = df ? fromFloat(float(r)) : r; };
    switch (op) {
        case 0: store(fs); return true;
        case 16: store(fd + fs); return true;
        case 17: store(fd - fs); return true;
        case 18: store(fd * fs); return true;
        // A float division by zero gives 0, as the integer rule does.
        case 19: store(fs == 0.0f ? 0.0f : fd / fs); return true;
        case 1: storeInt(id | is); return true;
        case 2: storeInt(id & ~is); return true;
        case 3: storeInt(id & is); return true;
        case 4: storeInt(id ^ is); return true;
        case 20: storeInt(gsx::safeRem(id, is)); return true;
        case 34: storeInt(gsx::wrapMul(id, is)); return true;
        case 35: storeInt(int32_t(gsx::safeUDiv(uint32_t(id), uint32_t(is)))); return true;
        case 128: storeInt(fs > 0 ? 1 : fs < 0 ? -1 : 0); return true;
        default: return false;
    }
}

int32_t SCRloadDataFile(int32_t dest, int32_t maxBytes, std::string_view file, uint32_t offset) {
    std::string path;
    uint32_t flags = 0, size = 0;
    uint8_t* bytes = nullptr;
    FPKasked(FileAsk::DataTable, file);
    if (FPKresolvePath(path, &flags, file, "Dat")) bytes = FPKload(path, 1, 1, 0, &size);
    if (!bytes) {
        SYSdebugOut("Data Load Error:[%s]\n", std::string(file).c_str());
        return 0;
    }
    int32_t copied = 0;
    // An offset at or past the end copies nothing and returns 0 without the error text; the test
    // also keeps the subtraction below from wrapping.
    if (dest >= 0 && dest < kVarCount && offset < size) {
        uint64_t n = size - offset;
        if (maxBytes > 0 && uint64_t(maxBytes) < n) n = uint64_t(maxBytes);
        const uint64_t room = uint64_t(kVarCount - dest) * 4;
        if (n > room) n = room;
        // The bytes go in as they are, with no conversion. If n is not a multiple of 4, the last
        // variable is changed in part: 6 bytes replace one variable and two bytes of the next.
        std::memcpy(reinterpret_cast<uint8_t*>(gScript.vars.data()) + size_t(dest) * 4, bytes + offset, size_t(n));
        copied = int32_t(n);
    }
    FPKfree(bytes);
    return copied;
}
