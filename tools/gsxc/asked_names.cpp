#include "asked_names.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "common/path.h"
#include "platform/files/file_asks.h"
#include "script/command_args.h"
#include "script/command_table.h"
#include "simulation/evt_map.h"
#include "text/face_voice_names.h"
#include "text/menu_chars.h"

namespace {

// The file a letter of the argument kinds names.
bool fileKind(char k, AskKind& out) {
    switch (FileAsk(SCRplainFileKind(k))) {
        case FileAsk::Picture: out = AskKind::Picture; return true;
        case FileAsk::Sound: out = AskKind::Sound; return true;
        case FileAsk::Music: out = AskKind::Music; return true;
        case FileAsk::Movie: out = AskKind::Movie; return true;
        case FileAsk::DataTable: out = AskKind::DataTable; return true;
        case FileAsk::Palette: out = AskKind::Palette; return true;
        case FileAsk::LineTable: out = AskKind::LineTable; return true;
    }
    return false;
}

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

std::string_view argKindsOf(const ScrCommandUse& use) {
    const int32_t selector = SCRargSelector(use.index);
    int32_t sub = 0;
    return selector < 0                     ? SCRargKinds(use.index)
           : literalInt(use, selector, sub) ? SCRargKindsOf(use.index, sub)
                                            : SCRargKindsOf(use.index, INT32_MIN);
}

std::vector<Asked> askedNames(const ScrCommandUse& use) {
    std::vector<Asked> out;
    const std::string_view cmd = gScrCommands[size_t(use.index)].name;
    // Files, labels and scripts as the handlers ask for them: a file of a kind, a label of this
    // script, a script, a label of the script named before it; for a command with
    // sub-commands, as the sub-command written reads them (none when it is computed). A
    // command of any number of arguments repeats its last kind.
    const std::string_view kinds = argKindsOf(use);
    const bool repeats = gScrCommands[size_t(use.index)].most == 999 && !kinds.empty();
    std::string module;
    for (size_t i = 0; i < use.args.size(); ++i) {
        const char k = i < kinds.size() ? kinds[i] : repeats ? kinds.back() : '-';
        std::string name;
        const bool literal = literalText(use, int32_t(i), name) && !name.empty();
        int32_t number = 0;
        if (AskKind file; fileKind(k, file)) {
            if (literalInt(use, int32_t(i), number)) {
                out.push_back({file, std::to_string(number), "", false, std::string(cmd), true, int32_t(i), {}});
            } else if (literal) {
                // Asked for as the handler turns it: '/' and ':' read as '\\' for a capital.
                std::string asked = name;
                if (k != SCRplainFileKind(k)) STRpathSeparators(asked.data());
                out.push_back({file, asked, "", false, std::string(cmd), false, int32_t(i), name});
            }
            continue;
        }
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
        for (const CharMenuSound& s : {kMenuMoveSound, kMenuOkSound, kMenuCancelSound})
            if (uint32_t(flags) & s.flags)
                out.push_back({AskKind::Sound, s.name, "", false, std::string(cmd), false, 2, {}, true});
    }
    // The map, pointed at, plays the engine's own move sound.
    if (int32_t sub = 0; cmd == "EvtCtrl" && literalInt(use, 0, sub) && sub == kMapPointSub)
        out.push_back({AskKind::Sound, kMapPointSound, "", false, std::string(cmd), false, 0, {}, true});
    // The escapes name their files by number.
    int32_t a = 0, b = 0;
    if (cmd == "\\Face(" && literalInt(use, 0, a) && a >= 0)
        out.push_back({AskKind::Face, TXTfacePicture(a), "", false, "\\Face(", false, 0, {}});
    if (cmd == "\\Voice(" && literalInt(use, 1, a) && literalInt(use, 2, b) && a >= 0)
        out.push_back({AskKind::Voice, TXTvoiceName(a, b), "", false, "\\Voice(", false, 1, {}});
    return out;
}
