/*
 * Builds the printers' text from a format and its arguments, in an 8-bit and a UTF-16 version.
 * TXTforEachSegment cuts the format so that each segment holds at most one conversion; a segment
 * is formatted alone and appended until the buffer limit is reached. The 8-bit entry points share
 * formatWith and differ only in how they read an argument, while TXTformatW handles text itself
 * and sends integers through STRsprintfWide.
 */
#include "text/printf_format.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "common/print_piece.h"
#include "script/args.h"

namespace {

// Appends one segment's result, never past the buffer.
void append(std::string& out, std::string_view s) {
    // The inner min keeps the unsigned subtraction from wrapping. With 4090 bytes in out, room is
    // 4095 - 4090 = 5.
    const size_t room = kFmtBufferCap - 1 - std::min(out.size(), kFmtBufferCap - 1);
    if (s.size() > room) s = s.substr(0, gsx::safeCut(s, room));
    out.append(s);
}

// Null gives an empty text, and strnlen stops an unterminated one after kFmtBufferCap bytes.
std::string_view bounded(const char* p) { return p ? std::string_view(p, strnlen(p, kFmtBufferCap)) : ""; }

template <class Arg>
const Arg* take(std::span<const Arg> args, size_t& next) {
    // Once the arguments run out, next stays put and the callers put an empty text or 0 in place
    // of the null.
    return next < args.size() ? &args[next++] : nullptr;
}

std::string cutSegment(std::string_view seg) {
    return std::string(seg.substr(0, gsx::safeCut(seg, kFmtBufferCap - 1)));
}

// The segments of fmt, each conversion taking the next argument: text(a) for %s, value(a) for
// the number conversions, a null a when the arguments have run out.
template <class Arg, class Text, class Value>
std::string formatWith(std::string_view fmt, std::span<const Arg> args, Text text, Value value) {
    std::string out;
    size_t next = 0;
    TXTforEachSegment(fmt, [&](std::string_view raw) {
        const std::string seg = cutSegment(raw);
        // TXTforEachSegment passes no empty segment, so there is a first character to test. "%5d"
        // is a conversion; "%%d" is literal text.
        const bool conversion = seg[0] == '%' && !(seg.size() > 1 && seg[1] == '%');
        if (!conversion) return append(out, gsx::formatPiece(seg, 0));
        const char32_t c = TXTfindConversion(std::string_view(seg)).conv;
        // Any other letter drops the whole segment, the literal text behind the conversion
        // included, and leaves the argument for the next conversion.
        if (!gsx::isIntegerLetter(c) && c != 'c' && c != 's') return;
        const Arg* a = take(args, next);
        if (c == 's') append(out, gsx::formatPiece(seg, 0, text(a)));
        else append(out, gsx::formatPiece(seg, value(a)));
    });
    return out;
}

}  // namespace

// An argument of the wrong kind is not reinterpreted: %s with an integer gives an empty text, and
// %d with a string formats 0.
std::string TXTformatA(std::string_view fmt, std::span<const TxtArgA> args) {
    return formatWith(
        fmt, args, [](const TxtArgA* a) { return a ? bounded(a->text) : std::string_view(); },
        [](const TxtArgA* a) { return a && !a->text ? a->value : 0; });
}

std::string TXTformatEntries(std::string_view fmt, std::span<const ScrToken> args) {
    // The text comes back as a std::string because the buffer ends with the lambda; the temporary
    // lives until append has copied the result.
    return formatWith(
        fmt, args,
        [](const ScrToken* a) {
            char text[kFmtBufferCap];  // the copy ends the text; only a missing one needs the end here
            text[0] = 0;
            if (a) SCRtokenText(*a, text, sizeof text);
            return std::string(text);
        },
        [](const ScrToken* a) { return a ? SCRtokenInt(*a, 0) : 0; });
}

int32_t STRsprintfWide(std::span<char16_t> out, std::u16string_view segment, int32_t value) {
    if (out.empty()) return 0;
    std::string narrow = gsx::utf16ToCp932(segment);
    narrow.resize(gsx::safeCut(narrow, kFmtWideSegmentCap - 1));
    std::string s = gsx::formatPiece(narrow, value);
    // The result is cut a second time, because a width can make it longer than the segment:
    // "%300d" still leaves at most 255 bytes.
    s.resize(gsx::safeCut(s, kFmtWideSegmentCap - 1));
    const std::u16string w = gsx::cp932ToUtf16(s);
    size_t n = std::min(w.size(), out.size() - 1);
    // Only a shortened text can lose the second half of a pair here; the n > 0 test covers an out
    // with room for the terminator alone.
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
    // A zero unit ends the piece. Without one, find returns npos and min keeps the full length.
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
            // Each doubled sign becomes one: "%%a%%" gives "%a%".
            std::u16string lit;
            for (size_t i = 0; i < seg.size(); ++i) {
                lit += seg[i];
                if (seg[i] == u'%' && i + 1 < seg.size() && seg[i + 1] == u'%') ++i;
            }
            return appendW(out, lit);
        }
        const FmtConversion fc = TXTfindConversion(seg);
        const char32_t c = fc.conv;
        if (!gsx::isIntegerLetter(c) && c != 'c' && c != 's') return;
        const TxtArgW* a = take(args, next);
        const std::u16string_view tail = seg.substr(std::min(seg.size(), fc.pos + 1));
        if (c == 's') {
            appendW(out, a ? boundedW(a->text) : u"");
            appendW(out, tail);
        } else if (c == 'c') {
            // A zero unit, as from a missing argument, is cut away by appendW, but the tail still
            // follows.
            const char16_t unit = a && !a->text ? char16_t(a->value) : 0;
            appendW(out, std::u16string_view(&unit, 1));
            appendW(out, tail);
        } else {
            // The tail goes through the formatter with the number, so it is not appended
            // separately as for s and c.
            char16_t buf[kFmtWideSegmentCap];
            const int32_t n = STRsprintfWide(buf, seg, a && !a->text ? a->value : 0);
            appendW(out, std::u16string_view(buf, size_t(n)));
        }
    });
    return out;
}
