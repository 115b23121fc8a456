/*
 * Converts CP932 to Unicode through a table that iconv fills on the first lookup and that is only
 * read afterwards, so decoding costs one array index; the opposite direction opens a converter for
 * each call.
 */
#include "host/fonts_text.h"

#include <iconv.h>

#include <array>
#include <vector>

namespace host {
namespace {

char32_t convertOne(iconv_t cd, const char* in, size_t n) {
    char32_t out = 0;
    char* ip = const_cast<char*>(in);
    size_t il = n;
    char* op = reinterpret_cast<char*>(&out);
    size_t ol = sizeof out;
    // Exactly one character must fill the four bytes of out; a sequence giving two runs out of
    // room and fails.
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || ol != 0) {
        // Resets the shared descriptor so a failed sequence cannot affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return kNoChar;
    }
    return out;
}

// Every single byte and every lead/trail pair, converted once.
struct Cp932Table {
    std::array<char32_t, 256> single{};
    std::vector<char32_t> pairs = std::vector<char32_t>(65536, kNoChar);
    Cp932Table() {
        single.fill(kNoChar);
        // Naming the byte order keeps a byte order mark out of the output.
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == iconv_t(-1)) {
            for (int c = 0; c < 0x80; ++c) single[size_t(c)] = char32_t(c);
            return;
        }
        for (int c = 0; c < 256; ++c) {
            if (isCp932Lead(uint8_t(c))) continue;
            const char b = char(c);
            single[size_t(c)] = convertOne(cd, &b, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isCp932Lead(uint8_t(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char b[2] = {char(lead), char(trail)};
                // Bytes 0x82 0xA0 land at 0x82A0; pairs never visited stay kNoChar.
                pairs[size_t(lead << 8 | trail)] = convertOne(cd, b, 2);
            }
        }
        iconv_close(cd);
    }
};

const Cp932Table& table() {
    static const Cp932Table t;
    return t;
}

}  // namespace

char32_t cp932Single(uint8_t c) { return table().single[c]; }
char32_t cp932Pair(uint8_t lead, uint8_t trail) { return table().pairs[size_t(lead) << 8 | trail]; }

bool utf8ToCp932Strict(std::string_view utf8, std::string& out) {
    out.clear();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return false;
    // A character takes at most two CP932 bytes, so this cannot overflow: three input bytes get
    // 14.
    std::string buf(utf8.size() * 2 + 8, '\0');
    char* ip = const_cast<char*>(utf8.data());
    size_t il = utf8.size();
    char* op = buf.data();
    size_t ol = buf.size();
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0;
    iconv_close(cd);
    if (!ok) return false;
    // ol counts unused bytes: 14 - 12 keeps two.
    out.assign(buf.data(), buf.size() - ol);
    return true;
}

}  // namespace host
