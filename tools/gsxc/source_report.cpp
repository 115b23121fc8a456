#include "source_report.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "asked_names.h"
#include "common/cp932.h"
#include "common/path.h"
#include "flow_check.h"
#include "range_check.h"
#include "text_check.h"
#include "script/char_table.h"
#include "script/command_args.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/variables.h"
#include "simulation/evt_map.h"
#include "text/face_voice_names.h"

void SourceReport::say(int32_t line, const std::string& message) { said_.push_back({line, message, where_}); }

void SourceReport::warn(int32_t line, const std::string& message) {
    ++warnings;
    say(line, "warning: " + message);
}

void SourceReport::lack(int32_t line, const std::string& message) {
    if (!check_) return warn(line, message);
    ++missing;
    say(line, "missing " + message);
}

namespace {

// A hint where the slip is plain: a statement that starts with a number is a variable
// without its "@" when a value is given to it.
std::string hintFor(const std::string& message) {
    const std::string head = "Script Compile Error:Invalid char. [";
    if (message.rfind(head, 0) != 0) return {};
    const std::string line = message.substr(head.size());
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || !std::isdigit(uint8_t(line[at]))) return {};
    size_t end = at;
    while (end < line.size() && std::isdigit(uint8_t(line[end]))) ++end;
    size_t op = line.find_first_not_of(" \t", end);
    const char c = op < line.size() ? line[op] : '\0';
    const char next = op + 1 < line.size() ? line[op + 1] : '\0';
    const bool assigns = (c == '=' && next != '=') || (c != '\0' && std::strchr("+-*/%&|^", c) && next == '=');
    if (assigns) return " did you mean @" + line.substr(at, end - at) + "?";
    return " a statement starts with a command or a label, not a number";
}

// The words of a script's message text: what its message blocks show, without the escapes.
int32_t wordsOfText(std::string_view text) {
    int32_t words = 0;
    bool inBlock = false, inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inBlock) {
            if (c == '{') {
                inBlock = true;
                i = std::min(text.find('\n', i), text.size());  // the window's number
            }
            continue;
        }
        if (c == '}') {
            inBlock = inWord = false;
            continue;
        }
        if (c == '\\') {
            // An escape: the longest of the table's names there, and its arguments when it
            // takes them; anything else escapes the one character after it.
            size_t longest = 0;
            for (const ScrCommandEntry& e : gScrCommands) {
                const std::string_view name = e.name;
                if (name.size() > longest && name.size() > 1 && name[0] == '\\' && text.substr(i, name.size()) == name)
                    longest = name.size();
            }
            size_t j = i + (longest ? longest : 2);
            if (longest && text[i + longest - 1] == '(') {
                const size_t close = text.find(')', j);
                j = close == std::string_view::npos ? text.size() : close + 1;
            }
            i = j - 1;
            inWord = false;
            continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

// The words of a compiled script's message text: each run of text its message blocks show
// (the escapes are commands of their own between the runs).
int32_t wordsOfImage(const ScrImage& img) {
    int32_t words = 0;
    const int32_t out = gScrSpecialIds[size_t(kSpMsgOut)];
    // Postfix: the run's text, then the command that shows it.
    for (size_t i = 1; i < img.tokens.size(); ++i) {
        const ScrToken& t = img.tokens[i];
        const ScrToken& run = img.tokens[i - 1];
        if (t.kind != kTokCommand || t.code != out || SCRtag(run) != kTagString) continue;
        if (run.value < 0 || size_t(run.value) >= img.data.size()) continue;
        bool inWord = false;
        for (const char* c = img.data.data() + run.value; c < img.data.data() + img.data.size() && *c; ++c) {
            const bool blank = *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n';
            if (!blank && !inWord) ++words;
            inWord = !blank;
        }
    }
    return words;
}

// The labels of a source by line, as its lines start them, folded.
SourceReport::PlacedLabels labelsByLine(const std::string& text) {
    SourceReport::PlacedLabels out;
    int32_t line = 1;
    for (size_t pos = 0; pos < text.size(); ++line) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const size_t at = text.find_first_not_of(" \t", pos);
        if (at < end && text[at] == ':') out.push_back({line, labelKey(text.substr(at + 1, end - at - 1))});
        pos = end + 1;
    }
    return out;
}

}  // namespace

void SourceReport::compile(const std::string& text, ScrImage& img) {
    std::vector<ScrCommandUse> uses;
    ScrCompileContext ctx;
    ctx.errorSink = [&](int32_t line, const std::string& msg) {
        std::string m = msg;
        while (!m.empty() && m.back() == '\n') m.pop_back();
        for (auto& ch : m)
            if (ch == '\n') ch = ' ';
        say(line, m + hintFor(m));
        said_.back().compileError = true;
        ++errors;
    };
    ctx.warningSink = [&](int32_t line, const std::string& msg) { warn(line, msg); };
    ctx.commandUseSink = [&](const ScrCommandUse& u) { uses.push_back(u); };
    SCRcompile(0, text, img, ctx);
    checkText(text);
    checkUses(uses, img);
    words += wordsOfText(text);
    const PlacedLabels labels = labelsByLine(text);
    if (start_ && !labels.empty()) checkStartReturns(uses, labels, 0);
    checkFlow(uses, labels, [&](size_t i) { return "line " + std::to_string(uses[i].line); });
    print();
}

// The game starts at the start script's first label and goes on down it; a Return or CallPop
// met on that way, before a jump or end and before a label something names, has no call to
// go back to: the runtime shows "Call stack under." and ends the game. Uses and labels are
// placed alike: by line in a source, by instruction in a compiled script.
void SourceReport::checkStartReturns(const std::vector<ScrCommandUse>& uses, const PlacedLabels& labels, size_t start,
                                     const std::vector<std::string>& wheres) {
    std::set<std::string> named;
    for (const ScrCommandUse& u : uses)
        for (const Asked& a : askedNames(u))
            if (a.kind == AskKind::Label && !a.otherModule) named.insert(labelKey(a.name));
    const int32_t first = labels[start].first;
    size_t next = 0;
    for (size_t i = 0; i < uses.size(); ++i) {
        const ScrCommandUse& u = uses[i];
        if (u.line < first) continue;
        // A label on the way that something names: what follows may be reached by a call.
        for (; next < labels.size() && labels[next].first <= u.line; ++next)
            if (next != start && labels[next].first >= first && named.count(labels[next].second)) return;
        const std::string_view cmd = gScrCommands[size_t(u.index)].name;
        if (cmd == "Return" || cmd == "CallPop") {
            where_ = i < wheres.size() ? wheres[i] : std::string();
            warn(u.line, std::string(cmd) +
                             " with no call to go back to: the game starts at this script's first label and comes "
                             "here without a call; the runtime shows \"Call stack under.\" and ends the game");
            where_.clear();
            return;
        }
        if (cmd == "Jump" || cmd == "ExtJump" || cmd == "Connect" || cmd == "GameEnd" || cmd == "Call" ||
            cmd == "CallSub" || cmd == "ExtCall" || cmd == "ExtCallSub")
            return;
    }
}

void SourceReport::checkImage(const ScrImage& img) {
    std::vector<ScrCommandUse> uses;
    std::vector<std::string> wheres;
    for (ImageUse& u : usesOfImage(img)) {
        uses.push_back(std::move(u.use));
        wheres.push_back(std::move(u.where));
    }
    // What the compiler warns of in a source, from the image: a label defined twice, a
    // variable's number outside the table.
    std::map<std::string, std::string> firstAt;
    for (const auto& [name, target] : labelsInOrder(img)) {
        const auto [it, fresh] = firstAt.emplace(labelKey(name), name);
        if (fresh) continue;
        where_ = name + "+0";
        warn(target, "label \"" + name + "\" is defined again (first as \"" + it->second +
                         "\"): a jump reaches only one of them");
    }
    where_.clear();
    for (size_t i = 0; i < uses.size(); ++i) {
        const ScrCommandUse& u = uses[i];
        const bool variable = u.index == SCRcmd("@") || u.index == SCRcmd("@@");
        if (!variable || u.args.size() != 1 || u.args[0].tag != kTagInt) continue;
        const int32_t v = u.args[0].value;
        if (v >= 0 && v < kVarCount) continue;
        where_ = wheres[i];
        warn(u.line, "variable @" + std::to_string(v) + " is outside @0 to @" + std::to_string(kVarCount - 1) +
                         ", the game's " + std::to_string(kVarCount) + " variables");
    }
    where_.clear();
    checkUses(uses, img, wheres);
    words += wordsOfImage(img);
    {
        PlacedLabels labels;
        for (const auto& [name, target] : labelsInOrder(img)) labels.push_back({target, labelKey(name)});
        checkFlow(
            uses, labels, [&](size_t i) { return wheres[i]; }, &wheres);
    }
    // The runtime starts at the first label of the table, wherever it points.
    const ScrLabel* front = img.labels.empty() ? nullptr : &img.labels.front();
    if (start_ && front && front->target >= 0 && front->nameOffset >= 0 &&
        size_t(front->nameOffset) < img.data.size()) {
        PlacedLabels labels;
        for (const auto& [name, target] : labelsInOrder(img)) labels.push_back({target, labelKey(name)});
        // labelsInOrder keeps the table's order among labels of one place: the first of the
        // table is the first of its place with its name.
        const std::pair<int32_t, std::string> first{front->target, labelKey(img.data.data() + front->nameOffset)};
        const size_t start = size_t(std::find(labels.begin(), labels.end(), first) - labels.begin());
        checkStartReturns(uses, labels, start, wheres);
    }
    print();
}

void SourceReport::checkText(const std::string& text) {
    for (const TextSlip& t : textSlips(text)) {
        size_t dropped = 0;
        if (t.replacesCompile) {
            const auto gone = std::remove_if(said_.begin(), said_.end(), [&](const Said& s) {
                return s.compileError && s.line == t.line && s.where.empty();
            });
            dropped = size_t(said_.end() - gone);
            said_.erase(gone, said_.end());
        }
        if (t.changesName) changedNames_.insert(t.line);
        if (dropped) {
            errors -= int32_t(dropped) - 1;
            say(t.line, "error: " + t.message);
            said_.back().compileError = true;
        } else {
            warn(t.line, t.message);
        }
    }
    // A file saved as UTF-8 is one slip, told once with what to do, not once a line.
    const std::string utf8 = "warning: the line reads as UTF-8";
    std::vector<size_t> lines;
    for (size_t i = 0; i < said_.size(); ++i)
        if (said_[i].text.rfind(utf8, 0) == 0) lines.push_back(i);
    if (lines.size() > 0) {
        // The compile tells the first lines and counts the rest.
        size_t count = lines.size();
        for (size_t i = 0; i < said_.size(); ++i) {
            const std::string& t = said_[i].text;
            if (t.rfind("warning: and ", 0) != 0 || t.find(" of text that is not CP932") == std::string::npos) continue;
            count += size_t(std::atoi(t.c_str() + 13));
            lines.push_back(i);
            break;
        }
        std::sort(lines.begin(), lines.end());
        Said& first = said_[lines.front()];
        first.text = "warning: the script reads as UTF-8, not CP932 (Shift JIS), from here on (" +
                     std::to_string(count) + " line" + (count == 1 ? "" : "s") +
                     "): its text would show garbled; convert the file: iconv -f UTF-8 -t CP932 " + shown_ +
                     " > converted.gks";
        for (size_t k = lines.size(); k-- > 1;) said_.erase(said_.begin() + ptrdiff_t(lines[k]));
        warnings -= int32_t(lines.size()) - 1;
    }
}

void SourceReport::checkFlow(const std::vector<ScrCommandUse>& uses, const PlacedLabels& labels, const PlaceOf& placeOf,
                             const std::vector<std::string>* wheres) {
    std::vector<FlowSlip> slips = blockSlips(uses, placeOf);
    for (auto& more : {pageSlips(uses, labels, placeOf), taskReturnSlips(uses, labels, placeOf), rangeSlips(uses)})
        slips.insert(slips.end(), more.begin(), more.end());
    for (const FlowSlip& f : slips) {
        where_ = wheres ? (*wheres)[f.use] : std::string();
        warn(uses[f.use].line, f.message);
    }
    where_.clear();
}

void SourceReport::print() {
    // In line order, as an author reads the file.
    std::stable_sort(said_.begin(), said_.end(), [](const Said& a, const Said& b) { return a.line < b.line; });
    // The messages quote the source, which is CP932; the path is the host's own.
    for (const Said& m : said_) {
        const std::string at = m.where.empty() ? std::to_string(m.line) : gsx::cp932ToLocale(m.where);
        std::fprintf(stderr, "%s:%s: %s\n", gsx::utf8ToLocale(shown_).c_str(), at.c_str(),
                     gsx::cp932ToLocale(m.text).c_str());
    }
    said_.clear();
}

void SourceReport::noteCharacters(const ScrCommandUse& u) {
    if (!game_) return;
    const std::string_view kinds = argKindsOf(u);
    for (size_t i = 0; i < u.args.size() && i < kinds.size(); ++i) {
        if (kinds[i] != 'k') continue;
        if (u.args[i].tag == kTagInt) game_->charsMade.insert(u.args[i].value);
        else game_->charsComputed = true;
    }
    const std::string name = gScrCommands[size_t(u.index)].name;
    if ((name != "CAnime" && name != "CExtAnime") || u.args.empty() || u.args[0].tag != kTagInt) return;
    // The main task's record is the engine's own.
    const int32_t n = u.args[0].value;
    if (n < 0 || n >= kMainTask) return;
    game_->taskStarts.push_back(
        {n, name, gsx::utf8ToLocale(shown_), where_.empty() ? std::to_string(u.line) : gsx::cp932ToLocale(where_)});
}

void SourceReport::noteFaceBox(const ScrCommandUse& u) {
    if (!game_ || std::string_view(gScrCommands[size_t(u.index)].name) != "\\FaceInit(") return;
    // A computed value may be any: the box may show faces.
    const auto valueOr = [&](int32_t i, int32_t computed) {
        return size_t(i) < u.args.size() && u.args[size_t(i)].tag == kTagInt ? u.args[size_t(i)].value : computed;
    };
    if (!TXTfaceBoxShows(valueOr(kFaceInitSurfaceArg, 0), valueOr(kFaceInitCharacterArg, 0),
                         valueOr(kFaceInitColumnsArg, 1)))
        return;
    if (!u.args.empty() && u.args[0].tag == kTagInt) game_->faceBoxes[size_t(TXTfaceInitPair(u.args[0].value))] = true;
    else game_->faceBoxes[0] = game_->faceBoxes[1] = true;
}

// A page's number keys its read mark and its place in the backlog: two statements starting
// the same page share them, and the later page shows as read once the first is.
void SourceReport::notePage(const ScrCommandUse& u) {
    if (u.index != SCRcmd("IPageStart") || u.args.empty() || u.args[0].tag != kTagInt) return;
    const std::string here = where_.empty() ? shown_ + ":" + std::to_string(u.line) : shown_ + ":" + where_;
    auto& pages = game_ ? game_->pages : pages_;
    const auto [it, fresh] = pages.emplace(u.args[0].value, here);
    if (!fresh)
        warn(u.line, "page " + std::to_string(u.args[0].value) + " is started again (first at " + it->second +
                         "): the two share one read mark and one place in the backlog");
}

void SourceReport::checkUses(const std::vector<ScrCommandUse>& uses, const ScrImage& img,
                             const std::vector<std::string>& wheres) {
    const std::set<std::string> own = labelsOfImage(img);
    // A number where a name belongs names the text stored from that variable on: fine when
    // the script stores text there (a command with text arguments given the number first).
    std::set<int32_t> textVars;
    for (const ScrCommandUse& u : uses) {
        if (u.args.empty() || u.args[0].tag != kTagInt) continue;
        const std::string_view kinds = SCRargKinds(u.index);
        if (kinds.size() > 1 && kinds.substr(1).find_first_of("s?") != std::string_view::npos)
            textVars.insert(u.args[0].value);
    }
    for (size_t i = 0; i < uses.size(); ++i) {
        const ScrCommandUse& u = uses[i];
        where_ = i < wheres.size() ? wheres[i] : std::string();
        notePage(u);
        noteCharacters(u);
        noteFaceBox(u);
        if (u.index == SCRcmd("ISelStart")) ++choices;
        for (const Asked& a : askedNames(u)) {
            if (game_ && !a.numeric) {
                const int group = a.kind == AskKind::Picture || a.kind == AskKind::Face  ? 0
                                  : a.kind == AskKind::Sound || a.kind == AskKind::Music ? 1
                                  : a.kind == AskKind::Voice                             ? 2
                                                                                         : -1;
                if (group >= 0) game_->media[size_t(group)].insert(labelKey(a.name));
            }
            ++asked;
            if (a.numeric) {
                if (!textVars.count(std::stoi(a.name)))
                    warn(u.line, a.command + ": argument " + std::to_string(a.arg + 1) +
                                     " is a number where a name belongs: the command takes the text stored from @" +
                                     a.name + " on, and this script stores none there");
                continue;
            }
            const std::string q =
                "\"" + (a.kind == AskKind::Face ? std::string(gsx::withoutExtension(a.name)) : a.shown()) + "\"";
            if (a.kind == AskKind::Label && !a.otherModule) {
                if (!own.count(labelKey(a.name)))
                    lack(u.line, "label " + q + " (" + a.command + "): this script has no such label");
            } else if (a.kind == AskKind::Label) {
                // The script itself is reported as missing by its own entry.
                if (!game_) continue;
                const ScriptLabels* labels = game_->labelsOf(a.module);
                if (labels && !labels->has(labelKey(a.name)))
                    lack(u.line, "label " + q + " (" + a.command + "): script \"" + a.module + "\" has no such label");
            } else if (where_.empty() && changedNames_.count(u.line)) {
                continue;  // told with the name's own slip
            } else if (a.kind == AskKind::Face && check_ && game_) {
                // Told once the game shows whether the box the face shows in is laid out.
                game_->faceAsks.push_back({TXTfacePair(u.args[0].value), a.name, gsx::utf8ToLocale(shown_),
                                           where_.empty() ? std::to_string(u.line) : gsx::cp932ToLocale(where_)});
            } else if (a.optional) {
                // The engine plays its own sounds only when the game holds them: told, not counted.
                if (check_ && game_ && !game_->holds(a.kind, a.name)) {
                    const bool map = a.command == "EvtCtrl";
                    say(u.line, "note: " +
                                    (map ? "EvtCtrl " + std::to_string(kMapPointSub) + ", the map pointed at, plays"
                                         : a.command + "'s flags play") +
                                    " the engine's system sound " + q + ", which the game does not hold (no " +
                                    GameIndex::lookedFor(a.kind, a.name) + "): the " + (map ? "map" : "menu") +
                                    " is silent there; add the file" + (map ? "" : ", or clear the flag"));
                }
            } else if ((check_ || a.kind == AskKind::Script) && game_ && !game_->holds(a.kind, a.name)) {
                // A script is looked for whenever the game is known; the other files with --check.
                lack(u.line, std::string(askKindName(a.kind)) + " " + q + " (" + a.command + "): the game has no " +
                                 GameIndex::lookedFor(a.kind, a.name) + game_->heldElsewhere(a.kind, a.name));
            } else if (check_ && game_) {
                if (const std::string why = game_->unusable(a.kind, a.name); !why.empty()) {
                    ++refused;
                    say(u.line, std::string(askKindName(a.kind)) + " " + q + " (" + a.command +
                                    ") cannot be played or shown: " + why);
                }
            }
        }
    }
    where_.clear();
}

int checkGame(const std::string& folder) {
    GameIndex game;
    if (!game.open(folder)) {
        std::fprintf(stderr, "gsxc: %s is not a folder\n", folder.c_str());
        return 2;
    }
    int32_t errors = 0, warnings = 0, missing = 0, refused = 0, count = 0, asked = 0, choices = 0, words = 0;
    bool start = false;
    for (const GameScript& s : game.scripts()) {
        if (s.module.empty()) {  // a folder of scripts that cannot be listed
            ++errors;
            std::fprintf(stderr, "%s: %s\n", s.shown.c_str(), s.unreadable.c_str());
            continue;
        }
        ++count;
        if (gsx::equalsNoCase(s.module, "_system.gks")) start = true;
        if (!s.unreadable.empty()) {
            ++errors;
            std::fprintf(stderr, "%s: %s\n", s.shown.c_str(), s.unreadable.c_str());
            continue;
        }
        SourceReport r(s.shown, &game, true);
        r.startScript(gsx::equalsNoCase(s.module, "_system.gks"));
        ScrImage img;
        if (s.compiled) {
            std::string why;
            if (SCRparseImage(s.image, gScrSignature, img, why) != ScrImageStatus::Ok) {
                ++errors;
                std::fprintf(stderr, "%s: a compiled script the runtime cannot read: %s\n",
                             gsx::utf8ToLocale(s.shown).c_str(), why.c_str());
                continue;
            }
            r.checkImage(img);
        } else {
            r.compile(s.source, img);
        }
        errors += r.errors;
        warnings += r.warnings;
        choices += r.choices;
        words += r.words;
        missing += r.missing;
        refused += r.refused;
        asked += r.asked;
    }
    // A task started on a character no command of the game makes never runs. A character
    // made by a computed number may be any: said so, where the game makes one.
    std::fflush(stderr);
    for (const GameIndex::TaskStart& t : game.taskStarts) {
        if (game.charsMade.contains(t.character)) continue;
        ++warnings;
        const std::string n = std::to_string(t.character);
        std::fprintf(stderr,
                     "%s:%s: warning: %s: character %s is never made, so its task never runs: make it first "
                     "(CMake %s, ...)%s\n",
                     t.shown.c_str(), t.at.c_str(), t.command.c_str(), n.c_str(), n.c_str(),
                     game.charsComputed ? ", unless a CMake of a computed number makes it" : "");
    }
    // A face is looked for only where some \FaceInit( lays out the box it shows in.
    for (const GameIndex::FaceAsk& f : game.faceAsks) {
        if (!game.faceBoxes[size_t(f.pair)]) continue;
        const std::string q = "\"" + std::string(gsx::withoutExtension(f.name)) + "\"";
        if (!game.holds(AskKind::Face, f.name)) {
            ++missing;
            const std::string says = "missing face " + q + " (\\Face(): the game has no " +
                                     GameIndex::lookedFor(AskKind::Face, f.name) +
                                     game.heldElsewhere(AskKind::Face, f.name);
            std::fprintf(stderr, "%s:%s: %s\n", f.shown.c_str(), f.at.c_str(), gsx::cp932ToLocale(says).c_str());
        } else if (const std::string why = game.unusable(AskKind::Face, f.name); !why.empty()) {
            ++refused;
            const std::string says = "face " + q + " (\\Face() cannot be played or shown: " + why;
            std::fprintf(stderr, "%s:%s: %s\n", f.shown.c_str(), f.at.c_str(), gsx::cp932ToLocale(says).c_str());
        }
    }
    for (const Shadowed& s : game.shadowed()) {
        ++warnings;
        std::fprintf(stderr,
                     "%s: warning: an archive holds another file of this name (%s), which the runtime reads "
                     "in its place\n",
                     gsx::utf8ToLocale(s.loose).c_str(), gsx::cp932ToLocale(s.packed).c_str());
    }
    if (!start && !game.holds(AskKind::Script, "_system")) {
        ++missing;
        std::fprintf(stderr, "%s: missing script \"_system\": the game starts there, and the game has no %s\n",
                     folder.c_str(), GameIndex::lookedFor(AskKind::Script, "_system").c_str());
    }
    // What authors like to see of their game, then the check's own count: on standard output,
    // where a pipe finds them; the reports go to standard error. The pictures, sounds and voice
    // lines are the names the scripts ask for; the files held are counted apart.
    const auto [heldPictures, heldSounds] = game.heldMedia();
    std::fflush(stderr);
    std::printf(
        "gsxc --check: the game has %d script%s, %d page%s, %d choice%s, %d word%s of text, %d picture%s, "
        "%d sound%s or music, %d voice line%s asked for; it holds %d picture file%s and %d sound file%s\n",
        int(count), count == 1 ? "" : "s", int(game.pages.size()), game.pages.size() == 1 ? "" : "s", int(choices),
        choices == 1 ? "" : "s", int(words), words == 1 ? "" : "s", int(game.media[0].size()),
        game.media[0].size() == 1 ? "" : "s", int(game.media[1].size()), game.media[1].size() == 1 ? "" : "s",
        int(game.media[2].size()), game.media[2].size() == 1 ? "" : "s", int(heldPictures),
        heldPictures == 1 ? "" : "s", int(heldSounds), heldSounds == 1 ? "" : "s");
    std::string end = missing ? std::to_string(missing) + " missing" : "nothing missing";
    if (refused) end += ", " + std::to_string(refused) + " the runtime cannot play or show";
    std::printf("gsxc --check: %d script%s, %d name%s asked for, %d error%s, %d warning%s, %s\n", int(count),
                count == 1 ? "" : "s", int(asked), asked == 1 ? "" : "s", int(errors), errors == 1 ? "" : "s",
                int(warnings), warnings == 1 ? "" : "s", end.c_str());
    return errors || missing || refused ? 1 : 0;
}
