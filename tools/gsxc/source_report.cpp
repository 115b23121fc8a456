#include "source_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "asked_names.h"
#include "common/cp932.h"
#include "common/path.h"
#include "script/compiler.h"

void SourceReport::say(int32_t line, const std::string& message) { said_.push_back({line, message}); }

void SourceReport::warn(int32_t line, const std::string& message) {
    ++warnings;
    say(line, "warning: " + message);
}

void SourceReport::lack(int32_t line, const std::string& message) {
    if (!check_) return warn(line, message);
    ++missing;
    say(line, "missing " + message);
}

void SourceReport::compile(const std::string& text, ScrImage& img) {
    std::vector<ScrCommandUse> uses;
    gScrCompileErrorSink = [&](int32_t line, const std::string& msg) {
        std::string m = msg;
        while (!m.empty() && m.back() == '\n') m.pop_back();
        for (auto& ch : m)
            if (ch == '\n') ch = ' ';
        say(line, m);
        ++errors;
    };
    gScrCompileWarningSink = [&](int32_t line, const std::string& msg) { warn(line, msg); };
    gScrCommandUseSink = [&](const ScrCommandUse& u) { uses.push_back(u); };
    SCRcompile(0, text, img);
    gScrCompileErrorSink = nullptr;
    gScrCompileWarningSink = nullptr;
    gScrCommandUseSink = nullptr;
    checkUses(uses, img);
    // In line order, as an author reads the file.
    std::stable_sort(said_.begin(), said_.end(), [](const Said& a, const Said& b) { return a.line < b.line; });
    // The messages quote the source, which is CP932; the path is the host's own.
    for (const Said& m : said_)
        std::fprintf(stderr, "%s:%d: %s\n", gsx::utf8ToLocale(shown_).c_str(), int(m.line),
                     gsx::cp932ToLocale(m.text).c_str());
    said_.clear();
}

void SourceReport::checkUses(const std::vector<ScrCommandUse>& uses, const ScrImage& img) {
    const std::set<std::string> own = labelsOfImage(img);
    for (const ScrCommandUse& u : uses) {
        for (const Asked& a : askedNames(u)) {
            ++asked;
            const std::string q =
                "\"" + (a.kind == AskKind::Face ? std::string(gsx::withoutExtension(a.name)) : a.name) + "\"";
            if (a.kind == AskKind::Label && !a.otherModule) {
                if (!own.count(labelKey(a.name)))
                    lack(u.line, "label " + q + " (" + a.command + "): this script has no such label");
            } else if (a.kind == AskKind::Label) {
                // The script itself is reported as missing by its own entry.
                if (!game_) continue;
                const std::set<std::string>* labels = game_->labelsOf(a.module);
                if (labels && !labels->count(labelKey(a.name)))
                    lack(u.line, "label " + q + " (" + a.command + "): script \"" + a.module + "\" has no such label");
            } else if ((check_ || a.kind == AskKind::Script) && game_ && !game_->holds(a.kind, a.name)) {
                // A script is looked for whenever the game is known; the other files with --check.
                lack(u.line, std::string(askKindName(a.kind)) + " " + q + " (" + a.command + "): the game has no " +
                                 GameIndex::lookedFor(a.kind, a.name));
            }
        }
    }
}

int checkGame(const std::string& folder) {
    GameIndex game;
    if (!game.open(folder)) {
        std::fprintf(stderr, "gsxc: %s is not a folder\n", folder.c_str());
        return 2;
    }
    int32_t errors = 0, warnings = 0, missing = 0, count = 0, asked = 0;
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
        ScrImage img;
        r.compile(s.source, img);
        errors += r.errors;
        warnings += r.warnings;
        missing += r.missing;
        asked += r.asked;
    }
    if (!start && !game.holds(AskKind::Script, "_system")) {
        ++missing;
        std::fprintf(stderr, "%s: missing script \"_system\": the game starts there, and the game has no %s\n",
                     folder.c_str(), GameIndex::lookedFor(AskKind::Script, "_system").c_str());
    }
    std::fprintf(stderr, "gsxc --check: %d script%s, %d name%s asked for, %d error%s, %d warning%s, %s\n", int(count),
                 count == 1 ? "" : "s", int(asked), asked == 1 ? "" : "s", int(errors), errors == 1 ? "" : "s",
                 int(warnings), warnings == 1 ? "" : "s",
                 missing ? (std::to_string(missing) + " missing").c_str() : "nothing missing");
    return errors || missing ? 1 : 0;
}
