#include "script/source_check.h"

#include <algorithm>
#include <cstdio>

#include "common/cp932.h"

namespace {

// Lines warned of one by one; the rest are counted in one more warning.
constexpr int32_t kLinesWarned = 10;

// Bytes that stand alone in CP932: ASCII and the half-width katakana.
bool isSingleByte(uint8_t c) { return c < 0x80 || (c >= 0xA1 && c <= 0xDF); }

// The first byte of the line that CP932 text cannot hold, or npos.
size_t firstBadByte(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
        const uint8_t c = uint8_t(line[i]);
        if (isSingleByte(c)) {
            ++i;
        } else if (gsx::isLeadByte(c) && i + 1 < line.size() && gsx::isTrailByte(uint8_t(line[i + 1]))) {
            i += 2;
        } else {
            return i;
        }
    }
    return std::string_view::npos;
}

// Whether the line is UTF-8 text with at least one character past ASCII. Real CP932 text
// almost never is: its kana and punctuation lead bytes are UTF-8 continuation bytes.
bool readsAsUtf8(std::string_view line) {
    return gsx::isUtf8(line) && std::any_of(line.begin(), line.end(), [](char c) { return uint8_t(c) >= 0x80; });
}

}  // namespace

void SCRcheckSourceText(std::string_view source, const std::function<void(int32_t, const std::string&)>& warn) {
    if (!warn) return;
    std::string_view rest = source;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
        warn(1, "a UTF-8 byte-order mark (skipped): scripts are CP932 (Shift JIS) text; convert the file with iconv");
        rest.remove_prefix(3);
    }
    int32_t line = 1, warned = 0, more = 0, firstMore = 0;
    for (;;) {
        const size_t end = rest.find('\n');
        const std::string_view text = rest.substr(0, end);
        std::string message;
        // UTF-8 first: its bytes often look like a CP932 pair cut short, which says less.
        if (readsAsUtf8(text)) {
            message = "the line reads as UTF-8, not CP932 (Shift JIS): its text would show garbled";
        } else if (const size_t bad = firstBadByte(text); bad != std::string_view::npos) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", unsigned(uint8_t(text[bad])));
            message = std::string("byte ") + hex + " is no CP932 (Shift JIS) text";
        }
        if (!message.empty()) {
            if (warned < kLinesWarned) {
                warn(line, message);
                ++warned;
            } else if (more++ == 0) {
                firstMore = line;
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
        ++line;
    }
    if (more > 0)
        warn(firstMore,
             "and " + std::to_string(more) + " more line" + (more == 1 ? "" : "s") + " of text that is not CP932");
}
