// Every handler is run over probe arguments with a few sets of values (so that a sub-command
// or mode reads its branch): the kind each position was read as, whether a label or script was
// looked up by its text, and which file the loaders were asked for by it. A handler that picks
// a sub-command is run over each sub-command apart.
#include "probe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/path.h"
#include "platform/files/file_asks.h"
#include "script/args.h"
#include "script/command_args.h"
#include "script/command_table.h"
#include "script/script_state.h"

namespace cmdargs {

namespace {

constexpr int32_t kProbeVars = 4900;
constexpr int32_t kMaxProbed = 24;
// The variables a probe value names hold texts of their own, so that a file asked for is placed
// by its name: three characters with a '/' in the middle (which a handler may turn into '\\').
constexpr int32_t kTextVars = 0x400;

// The files the loaders were asked for in one run.
std::vector<std::pair<FileAsk, std::string>> gAsked;
void watchAsk(FileAsk kind, std::string_view name) { gAsked.push_back({kind, std::string(name)}); }

void writeTexts() {
    constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int32_t v = 0; v < kTextVars; ++v) {
        const char t[4] = {kChars[size_t(v) / kChars.size()], '/', kChars[size_t(v) % kChars.size()], '\0'};
        int32_t word = 0;
        std::memcpy(&word, t, 4);
        SCRsetVar(v, word);
    }
}

// Merges what two runs read at one place: a file or label named in one run is one in all (in
// others its text was read alike with another argument's, or the request was not reached).
char mergeKind(char m, char o) {
    const auto named = [](char k) { return std::string_view("lmL").find(k) != std::string_view::npos; };
    if (o == '-' || m == o) return m;
    if (m == '-') return o;
    if (SCRisFileKind(m) && SCRisFileKind(o))
        return SCRplainFileKind(m) == SCRplainFileKind(o) ? char(SCRplainFileKind(m) - 'a' + 'A') : '?';
    if (SCRisFileKind(o) || (o == 'k' && m == 'n')) return o;
    if (SCRisFileKind(m) || (m == 'k' && o == 'n')) return m;
    if (m == 's' && named(o)) return o;
    if (o == 's' && named(m)) return m;
    return '?';
}

struct Once {
    std::string kinds;
    int32_t selector = -1;
};

// The kinds one run of the handler read, position by position. Without values, each argument
// is a text of its own ("A", "B", ...), so that a label or script looked up by it is placed.
Once probeOnce(int32_t index, int32_t count, const std::function<int32_t(int32_t)>& value) {
    ScrFetchProbe seen;
    static std::string texts;
    texts.clear();
    if (value) writeTexts();
    for (int32_t i = 0; i < count; ++i) {
        if (value) SCRsetVar(kProbeVars + i, value(i));
        texts += char('A' + i);
        texts += '\0';
    }
    gScript.argStack.depth = 0;
    const ScrArgContext old =
        SCRuseArgStack(&gScript.argStack, value ? gScript.argStrings : std::span<const char>(texts));
    // References to variables: every fetch takes its slow path, where the probe sees it.
    for (int32_t i = 0; i < count; ++i)
        gScript.argStack.e[size_t(i)] =
            value ? SCRmakeOperand(kTagGlobal, kProbeVars + i) : SCRmakeOperand(kTagString, 2 * i, kTokString);
    ArgCursor c{0, int8_t(count), int16_t(index), 0};
    gAsked.clear();
    const FileAskWatch before = FPKwatchAsks(watchAsk);
    gScrFetchProbe = &seen;
    gScrHandlers[size_t(index)](c);
    gScrFetchProbe = nullptr;
    FPKwatchAsks(before);
    gScript.argStack.depth = 0;
    SCRuseArgStack(old.args, old.strings);
    // Each file asked for marks the one argument its name was read from, as written or with its
    // separators turned.
    for (const auto& [kind, name] : gAsked) {
        std::string turned = name;
        int32_t at = -1;
        bool changed = false, twice = false;
        for (const auto& [position, text] : seen.texts) {
            std::string t = text;
            STRpathSeparators(t.data());
            if (text != name && t != name) continue;
            if (at >= 0 && at != position) twice = true;
            at = position;
            changed = text != name;
        }
        if (at < 0 || twice) continue;
        if (seen.kinds.size() <= size_t(at)) seen.kinds.resize(size_t(at) + 1, '-');
        const char k = char(kind);
        seen.kinds[size_t(at)] = changed ? char(k - 'a' + 'A') : k;
    }
    // Each character made marks the one argument its number was read from.
    for (const int32_t n : seen.made) {
        int32_t at = -1;
        bool twice = false;
        for (const auto& [position, v] : seen.ints) {
            if (v != n) continue;
            if (at >= 0 && at != position) twice = true;
            at = position;
        }
        if (at >= 0 && !twice && seen.kinds[size_t(at)] == 'n') seen.kinds[size_t(at)] = 'k';
    }
    return {seen.kinds, seen.selector};
}

std::string merged(const std::vector<std::string>& runs) {
    std::string m;
    for (const std::string& once : runs) {
        if (m.size() < once.size()) m.resize(once.size(), '-');
        for (size_t p = 0; p < once.size(); ++p) m[p] = mergeKind(m[p], once[p]);
    }
    while (!m.empty() && m.back() == '-') m.pop_back();
    return m;
}

struct Probed {
    std::string kinds;
    int32_t selector = -1;
    std::string otherKinds;  // a value that picks no sub-command of its own
    std::map<int32_t, std::string> subs;
};

int32_t probeCount(int32_t index) {
    const ScrCommandEntry& e = gScrCommands[size_t(index)];
    return std::min(e.most == 999 ? kMaxProbed : e.most, kMaxProbed);
}

Probed probe(int32_t index) {
    const int32_t count = probeCount(index);
    if (count <= 0) return {};
    static const std::function<int32_t(int32_t)> kValues[] = {
        [](int32_t) { return 0; },
        [](int32_t) { return 1; },
        [](int32_t) { return 2; },
        [](int32_t) { return 3; },
        [](int32_t) { return -1; },
        [](int32_t) { return 0x100; },
        [](int32_t) { return 0x101; },
        [](int32_t) { return 0x200; },
        [](int32_t i) { return i; },
        [](int32_t) { return 128; },
        [](int32_t) { return 16; },
        [](int32_t) { return 4; },
        // A sub-command in the second argument, the rest zero: the field commands of text entry
        // read a text after the field.
        [](int32_t i) { return i == 1 ? 0x90 : 0; },
        nullptr,
    };
    Probed out;
    std::vector<std::string> runs;
    for (const auto& v : kValues) {
        const Once once = probeOnce(index, count, v);
        runs.push_back(once.kinds);
        if (once.selector >= 0) out.selector = once.selector;
    }
    out.kinds = merged(runs);
    if (out.selector < 0) return out;
    // Each sub-command apart, the other arguments a few ways.
    const int32_t at = out.selector;
    auto kindsAt = [&](int32_t sub) {
        std::vector<std::string> r;
        for (int32_t rest : {0, 1, -1, kTextVars - 1})
            r.push_back(probeOnce(index, count, [=](int32_t i) { return i == at ? sub : rest; }).kinds);
        r.push_back(probeOnce(index, count, [=](int32_t i) { return i == at ? sub : i; }).kinds);
        return merged(r);
    };
    out.otherKinds = kindsAt(0x40000000);
    for (int32_t sub = -1; sub < kTextVars; ++sub) {
        std::string k = kindsAt(sub);
        if (k != out.otherKinds) out.subs[sub] = std::move(k);
    }
    return out;
}

std::string hex(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, v < 0 ? "%d" : "0x%X", int(v));
    return b;
}

}  // namespace

ProbedTable probeCommandArgs() {
    ProbedTable out;
    std::string& table = out.text;
    table =
        "// Made from the command handlers by `cmake --build build --target command_args` (the test\n"
        "// CommandArgs.TheTableMatchesTheHandlers fails while it is stale): index, the kind each\n"
        "// argument is read as ('n' number, 's' text, '?' either, '-' none, 'l' a label of the running\n"
        "// script, 'm' a script, 'L' a label of the script its 'm' names, a file's letter, in capitals\n"
        "// with '/' read as '\\', 'k' the number of a character made); for a command with\n"
        "// sub-commands, the argument that picks one and what a value of none reads, then each\n"
        "// sub-command's kinds.\n";
    // Each place the table built in says otherwise than the handler.
    const auto differ = [&out](const std::ostringstream& m) { out.differences.push_back(m.str()); };
    for (int32_t i = kScrFnMouseX; i < kScrCommandCount; ++i) {
        if (!gScrHandlers[size_t(i)]) continue;
        const Probed p = probe(i);
        const std::string name = gScrCommands[size_t(i)].name;
        if (!p.kinds.empty()) table += "GSX_ARGS(" + std::to_string(i) + ", \"" + p.kinds + "\")  // " + name + "\n";
        if (p.kinds != SCRargKinds(i)) {
            differ(std::ostringstream() << name << ": the handler reads \"" << p.kinds << "\", the table says \""
                                        << SCRargKinds(i) << "\"");
        }
        if (p.selector != SCRargSelector(i)) {
            differ(std::ostringstream() << name << ": the handler picks its sub-command by argument " << p.selector
                                        << ", the table says " << SCRargSelector(i));
        }
        if (p.selector < 0) continue;
        table += "GSX_SELECT(" + std::to_string(i) + ", " + std::to_string(p.selector) + ", \"" + p.otherKinds +
                 "\")  // " + name + "\n";
        if (p.otherKinds != SCRargKindsOf(i, 0x40000000)) {
            differ(std::ostringstream() << name << " with no sub-command: the handler reads \"" << p.otherKinds
                                        << "\", the table says \"" << SCRargKindsOf(i, 0x40000000) << "\"");
        }
        for (int32_t sub = -1; sub < kTextVars; ++sub) {
            const auto it = p.subs.find(sub);
            const std::string kinds = it == p.subs.end() ? p.otherKinds : it->second;
            if (it != p.subs.end())
                table += "GSX_SUB(" + std::to_string(i) + ", " + hex(sub) + ", \"" + kinds + "\")  // " + name + "\n";
            if (kinds != SCRargKindsOf(i, sub)) {
                differ(std::ostringstream() << name << " " << hex(sub) << ": the handler reads \"" << kinds
                                            << "\", the table says \"" << SCRargKindsOf(i, sub) << "\"");
            }
        }
    }
    return out;
}

}  // namespace cmdargs
