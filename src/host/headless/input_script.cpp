/*
 * Turns the text of an input script into entries scheduled on the host's scripted events. The text
 * is split into lines, comments are cut off, and parseLine() checks the pass number, picks the
 * event by its keyword and word count, and schedules it. An empty string from parseLine() means
 * success; anything else is the problem, to which parseInputScript() adds the line number. Parsing
 * stops at the first bad line, with the entries of the lines before it already scheduled.
 */
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/headless/headless_host.h"

namespace host {
namespace {

// Reads a whole word as a decimal or 0x number with an optional sign: "-0x10" gives -16 and "010"
// gives 10. Sign and prefix are taken off by hand because from_chars accepts neither '+' nor 0x.
bool toInt(const std::string& s, int64_t& v) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    bool neg = false;
    if (b != e && (*b == '-' || *b == '+')) {
        neg = *b == '-';
        ++b;
    }
    int base = 10;
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        b += 2;
        base = 16;
    }
    uint64_t u = 0;
    auto r = std::from_chars(b, e, u, base);
    // The whole word must be used up: "12ab" stops at the 'a' and is refused, and so is a bare
    // "0x", which reads as a decimal 0 followed by x.
    if (r.ec != std::errc() || r.ptr != e || b == e) return false;
    v = neg ? -int64_t(u) : int64_t(u);
    return true;
}

bool answerByName(const std::string& w, int32_t& a) {
    static const std::pair<const char*, int32_t> names[] = {
        {"ok", AnswerOk},         {"cancel", AnswerCancel}, {"abort", AnswerAbort}, {"retry", AnswerRetry},
        {"ignore", AnswerIgnore}, {"yes", AnswerYes},       {"no", AnswerNo}};
    for (auto& [n, v] : names)
        if (w == n) {
            a = v;
            return true;
        }
    return false;
}

bool buttonByName(const std::string& w, int32_t& b) {
    if (w == "left") b = 0;
    else if (w == "right") b = 1;
    else if (w == "middle") b = 2;
    else if (w == "x1") b = 3;
    else if (w == "x2") b = 4;
    else return false;
    return true;
}

bool downUp(const std::string& w, int32_t& v) {
    if (w == "down") v = 1;
    else if (w == "up") v = 0;
    else return false;
    return true;
}

// One line: PASS WHAT ARGS. Returns an empty string on success, else the problem. `last` is
// the pass of the latest line so far: the events are handed over in the order of the lines,
// so a line for an earlier pass would come late, at the pass of the line before it.
std::string parseLine(HeadlessHost& h, const std::string& line, int64_t& last) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    // A blank line, or one that held only a comment, succeeds and schedules nothing.
    if (w.empty()) return {};
    int64_t pass;
    if (!toInt(w[0], pass) || pass < 0) return "bad pass number '" + w[0] + "'";
    if (pass < last)
        return "pass " + std::to_string(pass) + " after a line of pass " + std::to_string(last) +
               " (lines go in the order of their passes)";
    last = pass;
    if (w.size() < 2) return "missing event";
    const std::string& what = w[1];
    // Also false for a missing word, so a short line fails its branch's condition instead of
    // reading past the end of w.
    auto num = [&](size_t i, int64_t& v) { return i < w.size() && toInt(w[i], v); };
    Event e;
    int64_t a = 0, b = 0, c = 0;
    // The conditions below fill a, b, c and parts of e as they are tested. The word count tells
    // forms of one keyword apart: a "joy" line of 4 words plugs or unplugs, one of 6 is an axis or
    // a button.
    if (what == "close" && w.size() == 2) {
        e.type = EventType::CloseRequest;
    } else if (what == "destroy" && w.size() == 2) {
        e.type = EventType::Destroy;
    } else if (what == "activate" && w.size() == 3 && num(2, a)) {
        e.type = EventType::Activate;
        e.value = int32_t(a != 0);
    } else if (what == "key" && w.size() >= 4 && downUp(w[2], e.value) && num(3, a)) {
        e.type = e.value ? EventType::KeyDown : EventType::KeyUp;
        // Until here e.value held down or up; from now on it collects the modifiers. "5 key down
        // 0x41 ctrl" becomes KeyDown with key 65 and value ModCtrl.
        e.value = 0;
        e.key = int32_t(a);
        for (size_t i = 4; i < w.size(); ++i) {
            if (w[i] == "alt") e.value |= ModAlt;
            else if (w[i] == "ctrl") e.value |= ModCtrl;
            else if (w[i] == "shift") e.value |= ModShift;
            else return "bad key modifier '" + w[i] + "'";
        }
    } else if (what == "mouse" && w.size() == 4 && num(2, a) && num(3, b)) {
        e.type = EventType::MouseMove;
        e.x = int32_t(a);
        e.y = int32_t(b);
    } else if (what == "button" && w.size() == 4 && buttonByName(w[2], e.button) && downUp(w[3], e.value)) {
        e.type = EventType::MouseButton;
    } else if (what == "pointer" && w.size() == 3 && (w[2] == "in" || w[2] == "out")) {
        e.type = EventType::MouseFocus;
        e.value = w[2] == "in";
    } else if (what == "joy" && w.size() == 4 && num(2, a) && (w[3] == "plug" || w[3] == "unplug")) {
        e.type = EventType::JoyDevice;
        e.device = int32_t(a);
        e.value = w[3] == "plug";
    } else if (what == "wheel" && w.size() == 3 && num(2, a)) {
        e.type = EventType::Wheel;
        e.value = int32_t(a);
    } else if (what == "joy" && w.size() == 6 && num(2, a) && w[3] == "axis" && num(4, b) && num(5, c)) {
        e.type = EventType::JoyAxis;
        e.device = int32_t(a);
        e.button = int32_t(b);
        e.value = int32_t(c);
    } else if (what == "joy" && w.size() == 6 && num(2, a) && w[3] == "button" && num(4, b) && downUp(w[5], e.value)) {
        e.type = EventType::JoyButton;
        e.device = int32_t(a);
        e.button = int32_t(b);
    } else if (what == "drop" && w.size() >= 3) {
        // The rest of the line, as a desktop hands over the dropped path.
        e.type = EventType::Drop;
        // The first "drop" is the keyword, since only a number stands before it. The 5 covers the
        // word and one separator; taking the raw line keeps the spaces inside the path.
        e.text = line.substr(line.find("drop") + 5);
        while (!e.text.empty() && (e.text.back() == '\r' || e.text.back() == ' ')) e.text.pop_back();
    } else if (what == "text" && w.size() >= 3) {
        e.type = EventType::TextInput;
        e.text = line.substr(line.find("text") + 5);
    } else if (what == "compose" && w.size() >= 4 && num(2, a) && num(3, b) && a >= 0 && b >= 0) {
        // The composition: cursor (start of the selected clause) and its length in characters,
        // then its text; no text ends it.
        e.type = EventType::TextEditing;
        // Capped at 1048576 before the cast, so that a huge number cannot wrap in 32 bits.
        e.value = int32_t(std::min<int64_t>(a, 1 << 20));
        e.button = int32_t(std::min<int64_t>(b, 1 << 20));
        // Steps over the keyword and the two numbers in the raw line, so that spaces within the
        // text survive. For "3 compose 0 2 ab c" the loop ends just after the 2 and the text is
        // "ab c"; when the line ends at the 2, at becomes npos and the text stays empty.
        size_t at = line.find("compose") + 7;
        for (int k = 0; k < 2; ++k) {
            at = line.find_first_not_of(" \t", at);
            at = line.find_first_of(" \t", at);
        }
        if (at != std::string::npos) {
            at = line.find_first_not_of(" \t", at);
            if (at != std::string::npos) e.text = line.substr(at);
        }
        while (!e.text.empty() && (e.text.back() == ' ' || e.text.back() == '\t' || e.text.back() == '\r'))
            e.text.pop_back();
    } else if (what == "dialog" && w.size() == 3) {
        int32_t ans;
        if (!answerByName(w[2], ans)) return "bad dialog answer '" + w[2] + "'";
        h.scripted->scheduleAnswer(pass, ans);
        // The answer is scheduled already; going on to the end would queue an empty event as well.
        return {};
    } else if (what == "advance" && w.size() == 3 && num(2, a) && a >= 0) {
        // Every virtual millisecond is mixed; beyond an hour a jump only costs time.
        h.scripted->scheduleAdvance(pass, double(std::min<int64_t>(a, kMaxAdvanceMs)));
        return {};
    } else {
        return "bad event '" + line + "'";
    }
    h.scripted->schedule(pass, e);
    return {};
}

}  // namespace

bool parseInputScript(HeadlessHost& h, std::string_view text, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    int64_t last = 0;
    while (std::getline(in, line)) {
        ++n;
        // Cut before parsing, wherever it stands, so a text or a path in the script cannot contain
        // '#'.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::string problem = parseLine(h, line, last);
        if (!problem.empty()) {
            error = "line " + std::to_string(n) + ": " + problem;
            return false;
        }
    }
    return true;
}

bool loadInputScript(HeadlessHost& h, const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file leaves an empty string, which parses successfully into no events.
    ss << f.rdbuf();
    return parseInputScript(h, ss.str(), error);
}

}  // namespace host
