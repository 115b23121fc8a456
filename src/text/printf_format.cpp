#include "text/printf_format.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "script/args.h"

namespace {

// Width and precision past the cap only fill the cap.
constexpr size_t kFieldMax = kFmtConversionCap + 1;

struct Spec {
    bool minus = false, alt = false, zero = false, hasPrec = false;
    size_t width = 0, prec = 0;
    char conv = 0;
    size_t rest = 0;  // where the text after the conversion character starts
};

size_t digitsAt(std::string_view s, size_t& i) {
    size_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = std::min(kFieldMax, n * 10 + size_t(s[i++] - '0'));
    return n;
}

Spec parse(std::string_view seg) {
    Spec p;
    size_t i = 1;
    if (i < seg.size() && seg[i] == '-') p.minus = true, ++i;
    if (i < seg.size() && seg[i] == '#') p.alt = true, ++i;
    if (i < seg.size() && seg[i] == '0') p.zero = true, ++i;
    p.width = digitsAt(seg, i);
    if (i < seg.size() && seg[i] == '.') {
        ++i;
        p.hasPrec = true;
        p.prec = digitsAt(seg, i);
    }
    p.conv = i < seg.size() ? seg[i] : 0;
    p.rest = i < seg.size() ? i + 1 : i;
    return p;
}

void pad(std::string& out, const Spec& p, std::string_view prefix, std::string_view body, bool zeroFill) {
    const size_t len = prefix.size() + body.size();
    const size_t fill = p.width > len ? p.width - len : 0;
    if (!p.minus && !zeroFill) out.append(fill, ' ');
    out.append(prefix);
    if (!p.minus && zeroFill) out.append(fill, '0');
    out.append(body);
    if (p.minus) out.append(fill, ' ');
}

void integer(std::string& out, const Spec& p, int32_t value) {
    const bool sign = p.conv == 'd' || p.conv == 'i';
    const bool neg = sign && value < 0;
    uint32_t mag = neg ? 0u - uint32_t(value) : uint32_t(value);
    const bool hex = p.conv == 'x' || p.conv == 'X';
    const char* digitSet = p.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[16];
    size_t n = 0;
    const uint32_t base = hex ? 16 : 10;
    const bool zeroValue = mag == 0;
    while (mag) {
        tmp[n++] = digitSet[mag % base];
        mag /= base;
    }
    if (n == 0 && !(p.hasPrec && p.prec == 0)) tmp[n++] = '0';
    std::string body;
    if (p.prec > n) body.append(p.prec - n, '0');
    for (size_t k = n; k > 0; --k) body += tmp[k - 1];
    std::string_view prefix = neg ? "-" : "";
    if (hex && p.alt && !zeroValue) prefix = p.conv == 'X' ? "0X" : "0x";
    pad(out, p, prefix, body, p.zero && !p.minus && !p.hasPrec);
}

// The literal tail of a segment: a doubled '%' gives one.
void literal(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
    }
}

// Appends one segment's result as the system's formatter hands it on: up to its first zero
// byte, and never past the buffer.
void append(std::string& out, const std::string& seg) {
    std::string_view s(seg.data(), std::min(seg.size(), seg.find('\0')));
    const size_t room = kFmtBufferCap - 1 - std::min(out.size(), kFmtBufferCap - 1);
    if (s.size() > room) s = s.substr(0, gsx::safeCut(s, room));
    out.append(s);
}

std::string_view bounded(const char* p) { return p ? std::string_view(p, strnlen(p, kFmtBufferCap)) : ""; }

template <class Arg>
const Arg* take(std::span<const Arg> args, size_t& next) {
    return next < args.size() ? &args[next++] : nullptr;
}

bool isIntConv(char32_t c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X'; }

std::string cutSegment(std::string_view seg) {
    return std::string(seg.substr(0, gsx::safeCut(seg, kFmtBufferCap - 1)));
}

}  // namespace

std::string TXTwsprintf(std::string_view segment, int32_t value, std::string_view text) {
    std::string out;
    if (segment.empty() || segment[0] != '%') {
        literal(out, segment);
    } else if (segment.size() > 1 && segment[1] == '%') {
        literal(out, segment);
    } else {
        const Spec p = parse(segment);
        if (isIntConv(char32_t(p.conv))) {
            integer(out, p, value);
        } else if (p.conv == 'c') {
            pad(out, p, "", std::string(1, char(uint8_t(value))), false);
        } else if (p.conv == 's') {
            if (p.hasPrec && text.size() > p.prec) text = text.substr(0, gsx::safeCut(text, p.prec));
            pad(out, p, "", text, false);
        } else {
            return {};
        }
        literal(out, segment.substr(p.rest));
    }
    if (out.size() > kFmtConversionCap) {
        const size_t z = out.find('\0');
        out.resize(z < kFmtConversionCap ? z : gsx::safeCut(out, kFmtConversionCap));
    }
    return out;
}

namespace {

// The segments of fmt, each conversion taking the next argument: text(a) for %s, value(a) for
// the number conversions, a null a when the arguments have run out.
template <class Arg, class Text, class Value>
std::string formatWith(std::string_view fmt, std::span<const Arg> args, Text text, Value value) {
    std::string out;
    size_t next = 0;
    TXTforEachSegment(fmt, [&](std::string_view raw) {
        const std::string seg = cutSegment(raw);
        const bool conversion = seg[0] == '%' && !(seg.size() > 1 && seg[1] == '%');
        if (!conversion) return append(out, TXTwsprintf(seg, 0));
        const char32_t c = TXTfindConversion(std::string_view(seg)).conv;
        if (!isIntConv(c) && c != 'c' && c != 's') return;
        const Arg* a = take(args, next);
        if (c == 's') append(out, TXTwsprintf(seg, 0, text(a)));
        else append(out, TXTwsprintf(seg, value(a)));
    });
    return out;
}

}  // namespace

std::string TXTformatA(std::string_view fmt, std::span<const TxtArgA> args) {
    return formatWith(
        fmt, args, [](const TxtArgA* a) { return a ? bounded(a->text) : std::string_view(); },
        [](const TxtArgA* a) { return a && !a->text ? a->value : 0; });
}

std::string TXTformatEntries(std::string_view fmt, std::span<const ScrToken> args) {
    return formatWith(
        fmt, args,
        [](const ScrToken* a) {
            char text[kFmtBufferCap] = {};
            if (a) SCRtokenText(*a, text, sizeof text);
            return std::string(text);
        },
        [](const ScrToken* a) { return a ? SCRtokenInt(*a, 0) : 0; });
}

int32_t STRsprintfWide(std::span<char16_t> out, std::u16string_view segment, int32_t value) {
    if (out.empty()) return 0;
    std::string narrow = gsx::utf16ToCp932(segment);
    narrow.resize(gsx::safeCut(narrow, kFmtWideSegmentCap - 1));
    std::string s = TXTwsprintf(narrow, value);
    s.resize(gsx::safeCut(s.substr(0, std::min(s.size(), s.find('\0'))), kFmtWideSegmentCap - 1));
    const std::u16string w = gsx::cp932ToUtf16(s);
    size_t n = std::min(w.size(), out.size() - 1);
    if (n < w.size() && n > 0 && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) --n;
    std::copy_n(w.begin(), n, out.begin());
    out[n] = 0;
    return int32_t(n);
}

namespace {

// At most n units of s, a surrogate pair never split: its first half does not go without its second.
std::u16string_view cutW(std::u16string_view s, size_t n) {
    if (n >= s.size()) return s;
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] < 0xDC00) --n;
    return s.substr(0, n);
}

void appendW(std::u16string& out, std::u16string_view s) {
    s = s.substr(0, std::min(s.size(), s.find(u'\0')));
    out.append(cutW(s, kFmtBufferCap - 1 - std::min(out.size(), kFmtBufferCap - 1)));
}

std::u16string_view boundedW(const char16_t* p) {
    if (!p) return {};
    size_t n = 0;
    while (n < kFmtBufferCap && p[n]) ++n;
    return {p, n};
}

}  // namespace

std::u16string TXTformatW(std::u16string_view fmt, std::span<const TxtArgW> args) {
    std::u16string out;
    size_t next = 0;
    TXTforEachSegment(fmt, [&](std::u16string_view seg) {
        seg = cutW(seg, kFmtBufferCap - 1);
        if (seg[0] != u'%') return appendW(out, seg);
        if (seg.size() > 1 && seg[1] == u'%') {
            std::u16string lit;
            for (size_t i = 0; i < seg.size(); ++i) {
                lit += seg[i];
                if (seg[i] == u'%' && i + 1 < seg.size() && seg[i + 1] == u'%') ++i;
            }
            return appendW(out, lit);
        }
        const FmtConversion fc = TXTfindConversion(seg);
        const char32_t c = fc.conv;
        if (!isIntConv(c) && c != 'c' && c != 's') return;
        const TxtArgW* a = take(args, next);
        const std::u16string_view tail = seg.substr(std::min(seg.size(), fc.pos + 1));
        if (c == 's') {
            appendW(out, a ? boundedW(a->text) : u"");
            appendW(out, tail);
        } else if (c == 'c') {
            const char16_t unit = a && !a->text ? char16_t(a->value) : 0;
            appendW(out, std::u16string_view(&unit, 1));
            appendW(out, tail);
        } else {
            char16_t buf[kFmtWideSegmentCap];
            const int32_t n = STRsprintfWide(buf, seg, a && !a->text ? a->value : 0);
            appendW(out, std::u16string_view(buf, size_t(n)));
        }
    });
    return out;
}
