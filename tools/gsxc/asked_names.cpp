#include "asked_names.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/path.h"
#include "script/command_args.h"
#include "script/command_table.h"

namespace {

struct NameArg {
    std::string_view command;
    int32_t arg;  // the name's argument; for labels in another script, the script's
    AskKind kind;
    int32_t whenArg = -1;  // asked only when this argument is the literal whenValue
    int32_t whenValue = 0;
    // The handler turns '/' and ':' into '\\' before it asks for the file.
    bool separators = false;
};

// The loaders' own arguments (see each command's handler); labels and scripts come from the
// command table's argument kinds.
constexpr NameArg kNameArgs[] = {
    {"LoadPic", 1, AskKind::Picture, -1, 0, true},
    {"LoadPicAdd", 3, AskKind::Picture, -1, 0, true},
    {"LoadPicAddA", 4, AskKind::Picture, -1, 0, true},
    {"LoadPicAddA", 5, AskKind::Picture, -1, 0, true},
    {"PcmPlay", 1, AskKind::Sound},
    {"PcmLoad", 1, AskKind::Sound},
    {"PcmLPlay", 1, AskKind::Sound},
    {"MLoad", 1, AskKind::Music},
    {"MLPlay", 1, AskKind::Music},
    {"MPlay", 1, AskKind::Music},
    {"IMPlay", 1, AskKind::Music},
    {"MovieS", 2, AskKind::Movie, 0, 0},
    {"MovieS", 2, AskKind::Movie, 0, 16},
    {"FreeDBCtrl", 3, AskKind::DataTable, 2, 1},
    {"PalLoad", 1, AskKind::Palette},
    {"LTblLoad", 1, AskKind::LineTable},
    // The cursor's and the picture glyphs' pictures, loaded when the sub-command sets them.
    {"CurCtrl", 2, AskKind::Picture, 1, 0x101},
    {"FontCtrl", 3, AskKind::Picture, 1, 0x200},
    // Labels looked up only in states no probe of the handler reaches: a key down, a count
    // run out.
    {"KeyJump", 2, AskKind::Label},
    {"Loop", 1, AskKind::Label},
};

bool literalText(const ScrCommandUse& u, int32_t i, std::string& out) {
    if (i < 0 || size_t(i) >= u.args.size() || u.args[size_t(i)].tag != kTagString) return false;
    out = u.args[size_t(i)].text;
    return true;
}

bool literalInt(const ScrCommandUse& u, int32_t i, int32_t& out) {
    if (i < 0 || size_t(i) >= u.args.size() || u.args[size_t(i)].tag != kTagInt) return false;
    out = u.args[size_t(i)].value;
    return true;
}

}  // namespace

const char* askKindName(AskKind k) {
    switch (k) {
        case AskKind::Picture: return "picture";
        case AskKind::Sound: return "sound";
        case AskKind::Music: return "music";
        case AskKind::Voice: return "voice";
        case AskKind::Face: return "face";
        case AskKind::Movie: return "movie";
        case AskKind::DataTable: return "data table";
        case AskKind::Palette: return "palette";
        case AskKind::LineTable: return "line table";
        case AskKind::Script: return "script";
        case AskKind::Label: return "label";
    }
    return "file";
}

std::vector<Asked> askedNames(const ScrCommandUse& use) {
    std::vector<Asked> out;
    const std::string_view cmd = gScrCommands[size_t(use.index)].name;
    for (const NameArg& a : kNameArgs) {
        if (a.command != cmd) continue;
        int32_t v = 0;
        if (a.whenArg >= 0 && (!literalInt(use, a.whenArg, v) || v != a.whenValue)) continue;
        std::string name;
        int32_t number = 0;
        if (a.kind != AskKind::Label && literalInt(use, a.arg, number)) {
            out.push_back({a.kind, std::to_string(number), "", false, std::string(cmd), true, a.arg, {}});
            continue;
        }
        if (!literalText(use, a.arg, name) || name.empty()) continue;
        std::string asked = name;
        if (a.separators) STRpathSeparators(asked.data());
        out.push_back({a.kind, asked, "", false, std::string(cmd), false, a.arg, name});
    }
    // Labels and scripts as the handlers look them up: a label of this script, a script, a
    // label of the script named before it. A command of any number of arguments repeats its
    // last kind.
    const std::string_view kinds = SCRargKinds(use.index);
    const bool repeats = gScrCommands[size_t(use.index)].most == 999 && !kinds.empty();
    std::string module;
    for (size_t i = 0; i < use.args.size(); ++i) {
        const char k = i < kinds.size() ? kinds[i] : repeats ? kinds.back() : '-';
        std::string name;
        const bool literal = literalText(use, int32_t(i), name) && !name.empty();
        int32_t number = 0;
        if ((k == 'm' || k == 'l' || k == 'L') && literalInt(use, int32_t(i), number)) {
            const AskKind kind = k == 'm' ? AskKind::Script : AskKind::Label;
            out.push_back({kind, std::to_string(number), "", false, std::string(cmd), true, int32_t(i), {}});
            if (k == 'm') module.clear();
            continue;
        }
        if (k == 'm') {
            module = literal ? name : "";
            if (literal) out.push_back({AskKind::Script, name, "", false, std::string(cmd), false, int32_t(i), {}});
        } else if (k == 'l' && literal) {
            out.push_back({AskKind::Label, name, "", false, std::string(cmd), false, int32_t(i), {}});
        } else if (k == 'L' && literal && !module.empty()) {
            out.push_back({AskKind::Label, name, module, true, std::string(cmd), false, int32_t(i), {}});
        }
    }
    // On's labels are every argument after its value (a probe finds only the one it takes).
    if (cmd == "On")
        for (size_t i = 1; i < use.args.size(); ++i) {
            std::string label;
            const bool found = std::any_of(out.begin(), out.end(), [&](const Asked& a) { return a.arg == int32_t(i); });
            if (!found && literalText(use, int32_t(i), label) && !label.empty())
                out.push_back({AskKind::Label, label, "", false, std::string(cmd), false, int32_t(i), {}});
        }
    // A character menu's flags ask for the engine's own system sounds (loaded at start if they
    // are there, played by the menu): the move, the decision and the cancels.
    int32_t flags = 0;
    if ((cmd == "Menu" || cmd == "SMenu") && literalInt(use, 2, flags)) {
        const std::pair<uint32_t, const char*> sounds[] = {{0x1, "SEcmove"}, {0x2, "SEok"}, {0xA8, "SEcancel"}};
        for (const auto& [bits, name] : sounds)
            if (uint32_t(flags) & bits)
                out.push_back({AskKind::Sound, name, "", false, std::string(cmd), false, 2, {}, true});
    }
    // The escapes name their files by number.
    int32_t a = 0, b = 0;
    char buf[32];
    if (cmd == "\\Face(" && literalInt(use, 0, a) && a >= 0) {
        std::snprintf(buf, sizeof buf, "face%02d.FBX", int(a));
        out.push_back({AskKind::Face, buf, "", false, "\\Face(", false, 0, {}});
    }
    if (cmd == "\\Voice(" && literalInt(use, 1, a) && literalInt(use, 2, b) && a >= 0) {
        std::snprintf(buf, sizeof buf, "%02d_%05d", int(a), int(b));
        out.push_back({AskKind::Voice, buf, "", false, "\\Voice(", false, 1, {}});
    }
    return out;
}
