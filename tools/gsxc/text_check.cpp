#include "text_check.h"

#include <algorithm>
#include <cctype>

#include "common/cp932.h"
#include "script/command_table.h"

namespace {

char lower(char c) { return char(std::tolower(uint8_t(c))); }

// The edit distance of two names, letters compared without case (a swap of two neighbours
// counts one).
size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

bool isEscapeWithArguments(std::string_view name) { return name.size() > 2 && name[0] == '\\' && name.back() == '('; }

// The longest escape of the table at text[i] (a backslash), compared without case, or "".
std::string_view escapeAt(std::string_view text, size_t i) {
    std::string_view best;
    for (const ScrCommandEntry& e : gScrCommands) {
        const std::string_view name = e.name;
        if (name.size() < 2 || name[0] != '\\' || name.size() <= best.size() || i + name.size() > text.size()) continue;
        if (gsx::equalsNoCase(text.substr(i, name.size()), name)) best = name;
    }
    return best;
}

bool nameChar(char c) { return std::isalnum(uint8_t(c)) != 0; }

// Where c first stands as a character of its own in a CP932 line (never a trail byte), or npos.
size_t findChar(std::string_view line, char c, size_t from = 0) {
    for (size_t i = from; i < line.size(); i += gsx::charLen(line, i))
        if (line[i] == c) return i;
    return std::string_view::npos;
}

// One line of message text.
void messageLine(std::string_view line, int32_t number, std::vector<TextSlip>& out) {
    for (size_t i = 0; i < line.size(); i += gsx::charLen(line, i)) {
        if (line[i] != '\\') continue;
        if (i + 1 < line.size() && line[i + 1] == '\\') {
            ++i;  // an escaped backslash
            continue;
        }
        // A name of letters right before "(": what the author meant to be an escape.
        size_t end = i + 1;
        while (end < line.size() && nameChar(line[end])) ++end;
        const std::string_view written = line.substr(i, end + 1 - i);
        const std::string_view known = escapeAt(line, i);
        if (end < line.size() && line[end] == '(' && end > i + 1 && !gsx::equalsNoCase(known, written)) {
            const std::string near = nearestEscape(written);
            std::string m =
                std::string(written) + " is no escape: the runtime takes " +
                (known.empty() ? std::string("it for text") : "\"" + std::string(known) + "\" and the rest for text");
            m += near.empty() ? "; see the escapes the README lists" : "; did you mean " + near + "?";
            out.push_back({number, m, true});
            i = end;
            continue;
        }
        if (isEscapeWithArguments(known)) {
            // Its arguments end on its line, outside the texts in quotes.
            bool quoted = false, closed = false;
            size_t j = i + known.size();
            for (; j < line.size(); j += gsx::charLen(line, j)) {
                if (line[j] == '"') quoted = !quoted;
                else if (line[j] == ')' && !quoted) {
                    closed = true;
                    break;
                }
            }
            if (!closed) {
                out.push_back({number,
                               std::string(known) + " is not closed: its arguments run to the end of the line; put " +
                                   "\")\" after its last argument",
                               true});
                return;
            }
            i = j;
        }
    }
}

// One statement line: a backslash in a text in quotes other than \\, \" and \n is
// dropped by the compile, so "Sound\tune" names "Soundtune".
void statementLine(std::string_view line, int32_t number, std::vector<TextSlip>& out) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); i += gsx::charLen(line, i)) {
        const char c = line[i];
        if (!quoted && c == '/' && i + 1 < line.size() && line[i + 1] == '/') return;
        if (c == '"') {
            quoted = !quoted;
            start = i;
            continue;
        }
        if (!quoted || c != '\\' || i + 1 >= line.size()) continue;
        const char next = line[i + 1];
        // "\\n" is a new line of the text.
        if (next == '\\' || next == '"' || next == 'n') {
            ++i;
            continue;
        }
        size_t close = findChar(line, '"', i);
        if (close == std::string_view::npos) close = line.size();
        const std::string_view text = line.substr(start, close + 1 - start);
        std::string meant(text);
        std::string kept(text);
        const size_t at = i - start;
        meant.insert(at, "\\");
        kept.erase(at, 1);
        out.push_back({number,
                       "a lone backslash in " + std::string(text) + " escapes the \"" + std::string(1, next) +
                           "\" after it and is dropped, so the command is given " + kept + "; write " + meant +
                           " or a '/' for a folder",
                       false, true});
        return;
    }
}

}  // namespace

std::string nearestEscape(std::string_view name) {
    std::string best;
    size_t bestDistance = 3;  // near: at most two edits
    for (const ScrCommandEntry& e : gScrCommands) {
        const std::string_view n = e.name;
        if (!isEscapeWithArguments(n)) continue;
        const size_t d = distance(name, n);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

std::vector<TextSlip> textSlips(std::string_view source) {
    std::vector<TextSlip> out;
    bool inBlock = false;
    int32_t number = 1;
    for (size_t pos = 0; pos <= source.size(); ++number) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t at = line.find_first_not_of(" \t");
        const char first = at == std::string_view::npos ? '\0' : line[at];
        if (!inBlock && first == '{') {
            // The window's number, then the block's text from the next line (or on this one).
            size_t text = at + 1;
            while (text < line.size() && std::isdigit(uint8_t(line[text]))) ++text;
            const size_t close = findChar(line, '}', text);
            messageLine(line.substr(text, close == std::string_view::npos ? std::string_view::npos : close - text),
                        number, out);
            inBlock = close == std::string_view::npos;
        } else if (inBlock) {
            const size_t close = findChar(line, '}');
            messageLine(line.substr(0, close), number, out);
            if (close != std::string_view::npos) inBlock = false;
        } else if (first != ':') {
            statementLine(line, number, out);
        }
        if (end == source.size()) break;
        pos = end + 1;
    }
    return out;
}
