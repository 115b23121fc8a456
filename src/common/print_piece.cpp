#include "common/print_piece.h"

#include <algorithm>

#include "common/cp932.h"

namespace gsx {
namespace {

// Width and precision past the cap only fill the cap.
constexpr size_t kFieldMax = kPieceCap + 1;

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

// Pads to the width: on the right with blanks after '-', else on the left, with zeros (after
// any sign or prefix) under the '0' flag.
void pad(std::string& out, const Spec& p, std::string_view prefix, std::string_view body) {
    const size_t len = prefix.size() + body.size();
    const size_t fill = p.width > len ? p.width - len : 0;
    const bool zeros = p.zero && !p.minus;
    if (!p.minus && !zeros) out.append(fill, ' ');
    out.append(prefix);
    if (zeros) out.append(fill, '0');
    out.append(body);
    if (p.minus) out.append(fill, ' ');
}

void integer(std::string& out, const Spec& p, int32_t value) {
    const bool sign = p.conv == 'd' || p.conv == 'i';
    const bool neg = sign && value < 0;
    uint32_t mag = neg ? 0u - uint32_t(value) : uint32_t(value);
    const bool hex = p.conv == 'x' || p.conv == 'X';
    const char* digitSet = p.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const uint32_t base = hex ? 16 : 10;
    char tmp[16];
    size_t n = 0;
    do {
        tmp[n++] = digitSet[mag % base];
        mag /= base;
    } while (mag);
    // A precision of 0 (or a period alone) is 1: a zero still shows its digit.
    const size_t prec = p.hasPrec ? std::max<size_t>(p.prec, 1) : 1;
    std::string body;
    if (prec > n) body.append(prec - n, '0');
    for (size_t k = n; k > 0; --k) body += tmp[k - 1];
    std::string_view prefix = neg ? "-" : "";
    if (hex && p.alt) prefix = p.conv == 'X' ? "0X" : "0x";
    pad(out, p, prefix, body);
}

// The literal tail of a piece: a doubled '%' gives one.
void literal(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
    }
}

}  // namespace

size_t pieceLetterAt(std::string_view piece) {
    const Spec p = parse(piece);
    return p.conv ? p.rest - 1 : piece.size();
}

std::string formatPiece(std::string_view piece, int32_t value, std::string_view text) {
    std::string out;
    if (piece.empty() || piece[0] != '%' || (piece.size() > 1 && piece[1] == '%')) {
        literal(out, piece);
    } else {
        const Spec p = parse(piece);
        if (isIntegerLetter(char32_t(p.conv))) {
            integer(out, p, value);
        } else if (p.conv == 'c') {
            pad(out, p, "", std::string(1, char(uint8_t(value))));
        } else if (p.conv == 's') {
            if (p.hasPrec && text.size() > p.prec) text = text.substr(0, safeCut(text, p.prec));
            pad(out, p, "", text);
        } else {
            return {};
        }
        literal(out, piece.substr(p.rest));
    }
    // The text as the formatter's buffer holds it: up to its first zero byte, within the buffer.
    out.resize(std::min(out.size(), out.find('\0')));
    if (out.size() > kPieceCap) out.resize(safeCut(out, kPieceCap));
    return out;
}

}  // namespace gsx
