// The compiler's scanning routines.
#include <cctype>
#include <cstring>

#include "common/cp932.h"
#include "script/command_table.h"
#include "script/compiler.h"

namespace {
// ASCII only, whatever the locale: from 0x80 up the bytes are CP932's, never letters of a name.
bool asciiLetter(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// Digits count here, but SCRtokenLength returns 0 for a token that starts with one.
bool identChar(uint8_t c) { return asciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
bool punct(uint8_t c) { return c < 0x80 && std::ispunct(c); }
// Reads past the end give '\0', so lookahead needs no bounds check and the end of the text looks
// like an embedded NUL.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }
}  // namespace

// Returns the first position the flags don't cover. A skipped comment takes its line breaks along
// even without kSkipBreaks.
size_t SCRskipBlanks(std::string_view s, size_t pos, uint32_t flags) {
    while (pos < s.size()) {
        const char c = s[pos];
        if ((c == ',' && (flags & kSkipCommas)) || (c == ' ' && (flags & kSkipSpaces)) ||
            (c == '\t' && (flags & kSkipTabs)) || ((c == '\r' || c == '\n') && (flags & kSkipBreaks))) {
            ++pos;
        } else if (c == '/' && at(s, pos + 1) == '/' && (flags & kSkipComments)) {
            while (pos < s.size() && s[pos] != '\r' && s[pos] != '\n' && s[pos] != '\0') pos += SCRcharLen(s, pos);
            while (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n')) ++pos;
        } else {
            break;
        }
    }
    return pos;
}

// A lead byte without a valid trail byte, or at the very end, counts as 1, so a scan neither
// stalls nor steps past the end.
size_t SCRcharLen(std::string_view s, size_t pos) {
    return pos + 1 < s.size() && gsx::isLeadByte(uint8_t(s[pos])) && gsx::isTrailByte(uint8_t(s[pos + 1])) ? 2 : 1;
}

// Measures one token without moving: "%ab(" gives 4, one for the sign, two for the name, one for
// the bracket. Blanks, digits and lead bytes give 0.
size_t SCRtokenLength(std::string_view s, size_t pos) {
    const uint8_t c = uint8_t(at(s, pos));
    if (c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || gsx::isLeadByte(c) || std::isdigit(c)) return 0;
    size_t i = pos;
    if (asciiLetter(c) || c == '_') {
        while (identChar(uint8_t(at(s, i)))) ++i;
    } else if (c == '%' || c == '\\') {
        while (punct(uint8_t(at(s, i))) && at(s, i) != '_') ++i;
        while (identChar(uint8_t(at(s, i)))) ++i;
    } else if (punct(c)) {
        while (punct(uint8_t(at(s, i))) && at(s, i) != '_') ++i;
    } else {
        return 0;
    }
    if (at(s, i) == '(') ++i;
    return i - pos;
}

// An exact match wins at once; otherwise the longest entry that begins the token does, so "+=-"
// would pick "+=" over "+". Names match by prefix too, and the caller gets only the index, not the
// matched length.
int32_t SCRfindCommand(uint32_t context, std::string_view s, size_t pos) {
    const size_t n = SCRtokenLength(s, pos);
    if (n == 0) return -1;
    const std::string_view tok = s.substr(pos, n);
    int32_t best = -1;
    size_t bestLen = 0;
    for (int32_t i = 0; i < kScrCommandCount; ++i) {
        const ScrCommandEntry& e = gScrCommands[size_t(i)];
        if (!(e.context & context)) continue;
        const size_t len = std::strlen(e.name);
        if (len == n && gsx::equalsNoCase(tok, e.name)) return i;
        if (len < n && len > bestLen && gsx::equalsNoCase(tok.substr(0, len), e.name)) {
            best = i;
            bestLen = len;
        }
    }
    return best;
}

int32_t SCRreadLine(std::string_view s, size_t& pos, std::string& line, bool& overflow) {
    overflow = false;
    line.clear();
    pos = SCRskipBlanks(s, pos, kSkipSpaces | kSkipTabs | kSkipBreaks | kSkipComments);
    int32_t kind = kLineOther;
    const char c = at(s, pos);
    if (c == '\0') {
        kind = kLineEnd;
    } else if (c == '#') {
        kind = kLineDirective;
        static const char* const words[3] = {"include", "incdef", "define"};
        for (int k = 0; k < 3; ++k) {
            const size_t len = std::strlen(words[k]);
            const char after = at(s, pos + 1 + len);
            if (pos + 1 + len <= s.size() && gsx::equalsNoCase(s.substr(pos + 1, len), words[k]) &&
                (after == ' ' || after == '\t' || after == '\r' || after == '\n')) {
                // Relies on the line kinds following the order of words. "#defined" stays
                // kLineDirective, because a blank or line break must follow the word.
                kind = kLineInclude + k;
                break;
            }
        }
    } else if (c == ':') {
        kind = kLineLabel;
    } else if (c == '@') {
        kind = kLineAt;
    } else if (c == '{') {
        kind = kLineMessage;
    }
    // A NUL also ends the line; pos then stays on it, and the next call returns kLineEnd.
    size_t end = pos;
    while (end < s.size() && s[end] != '\r' && s[end] != '\n' && s[end] != '\0') end += SCRcharLen(s, end);
    end = std::min(end, s.size());
    std::string_view body = s.substr(pos, end - pos);
    if (body.size() > kLineBufferSize - 1) {
        overflow = true;
        body = body.substr(0, gsx::safeCut(body, kLineBufferSize - 1));
    }
    line.assign(body);
    // Uses the uncut end, so the tail of an overlong line is dropped rather than read as the next
    // line.
    pos = end;
    while (pos < s.size() && (s[pos] == '\r' || s[pos] == '\n')) ++pos;
    return kind;
}
