/*
 * Finds slips in a script's flow by walking its list of command uses, without running anything.
 * The three checks are independent: one keeps a stack of open blocks, one carries the state of the
 * current page down the script and along its jumps until the states at the labels settle, and one
 * goes down from each label a character task starts at. They match labels by the folded key of
 * labelKey and expect them sorted by place, since each walk moves through labels and uses side by
 * side. A slip holds an index into uses, so it is valid only for the list it was made from.
 */
#include "flow_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "asked_names.h"
#include "game_index.h"
#include "script/command_table.h"

namespace {

std::string_view nameOf(const ScrCommandUse& u) { return gScrCommands[size_t(u.index)].name; }

// On failure out is left as it was, so callers use it only after a true result.
bool literalInt(const ScrCommandUse& u, size_t i, int32_t& out) {
    if (i >= u.args.size() || u.args[i].tag != kTagInt) return false;
    out = u.args[i].value;
    return true;
}

// The commands after which the script does not go on to the next statement.
bool leaves(std::string_view cmd) {
    // Both pageSlips and taskReturnSlips rest on this list: the first treats what follows as
    // unreached, the second ends its walk. CAStop is not in it, so taskReturnSlips names it
    // itself.
    return cmd == "Jump" || cmd == "ExtJump" || cmd == "Connect" || cmd == "GameEnd" || cmd == "Return" ||
           cmd == "ForceJump";
}

}  // namespace

// Only the innermost open block can be closed. A closer that does not fit it is reported and
// dropped with the stack untouched, so one slip does not set off more: in If2, Switch, EndIf,
// EndSwitch, EndIf only the first EndIf is reported, and the last two still close their blocks.
std::vector<FlowSlip> blockSlips(const std::vector<ScrCommandUse>& uses, const PlaceOf& placeOf) {
    std::vector<FlowSlip> out;
    struct Open {
        bool isIf;
        size_t at;
        bool hadElse;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < uses.size(); ++i) {
        const std::string_view cmd = nameOf(uses[i]);
        if (cmd == "If2" || cmd == "Switch") {
            open.push_back({cmd == "If2", i, false});
        } else if (cmd == "Else" || cmd == "EndIf") {
            if (open.empty() || !open.back().isIf) {
                const std::string inside =
                    open.empty() ? "" : " (inside the Switch at " + placeOf(open.back().at) + ", not yet ended)";
                out.push_back({i, std::string(cmd) + " with no If2 open" + inside +
                                      ": the runtime takes it for the end of another block; open it with If2 or "
                                      "remove it"});
                continue;
            }
            if (cmd == "Else" && open.back().hadElse) {
                out.push_back({i, "a second Else for the If2 at " + placeOf(open.back().at) +
                                      ": one If2 takes one Else before its EndIf"});
                continue;
            }
            if (cmd == "Else") open.back().hadElse = true;
            else open.pop_back();
        } else if (cmd == "Case" || cmd == "EndSwitch") {
            if (open.empty() || open.back().isIf) {
                const std::string inside =
                    open.empty() ? "" : " (inside the If2 at " + placeOf(open.back().at) + ", not yet ended)";
                out.push_back({i, std::string(cmd) + " with no Switch open" + inside +
                                      ": open the block with Switch, or remove it"});
                continue;
            }
            if (cmd == "EndSwitch") open.pop_back();
        }
    }
    // What is left on the stack was never closed. These slips come after the others though their
    // openers stand earlier, so the result is not in order of use.
    for (const Open& o : open)
        out.push_back({o.at, o.isIf ? "If2 with no EndIf by the end of the script: when its test is false the "
                                      "runtime finds no end to skip to and runs the body; close it with EndIf"
                                    : "Switch with no EndSwitch by the end of the script: close it with EndSwitch"});
    return out;
}

std::vector<FlowSlip> pageSlips(const std::vector<ScrCommandUse>& uses, const FlowLabels& labels,
                                const PlaceOf& placeOf) {
    enum class Page { Unreached, Unknown, None, Open };
    struct State {
        Page page = Page::None;
        size_t at = 0;  // the IPageStart of an open page
        // The start index counts only for an open page; elsewhere a leftover value must not make
        // two equal states look changed.
        bool operator==(const State& o) const { return page == o.page && (page != Page::Open || at == o.at); }
    };
    // Ways that meet where one holds a page open and another none: that page is not ended on
    // its way (reported after the walk, by its start).
    std::set<size_t> openAtJoin;
    // Unreached adds nothing, equal states stay, and any other pair becomes Unknown: a page opened
    // at use 3 meeting None gives Unknown and notes 3, while pages opened at 3 and 7 give Unknown
    // and note neither. Unknown joined with any reached state stays Unknown, so the state at a
    // label can change only twice, which lets the walk settle.
    const auto join = [&](const State& a, const State& b) {
        if (a.page == Page::Unreached) return b;
        if (b.page == Page::Unreached || a == b) return a;
        if (a.page == Page::Open && b.page == Page::None) openAtJoin.insert(a.at);
        if (b.page == Page::Open && a.page == Page::None) openAtJoin.insert(b.at);
        return State{Page::Unknown, 0};
    };
    struct Block {
        State atStart;
        State thenEnd;
        bool hadElse = false;
    };
    // The labels this script jumps or calls to: the state each is reached in, joined over the
    // ways to it. One reached only from elsewhere holds no page.
    std::map<std::string, State> in;
    // Only labels this script names get an entry in the map, so finding one there is also the test
    // for whether a jump or call of its own leads to it.
    std::vector<std::vector<std::string>> targets(uses.size());
    for (size_t i = 0; i < uses.size(); ++i)
        for (const Asked& a : askedNames(uses[i]))
            // A character task's label is no way of this script's own.
            if (a.kind == AskKind::Label && !a.otherModule && !a.numeric && nameOf(uses[i]) != "CAnime") {
                targets[i].push_back(labelKey(a.name));
                in.emplace(targets[i].back(), State{Page::Unreached, 0});
            }
    std::vector<FlowSlip> out;
    // Until the states at the labels settle; the last walk tells.
    for (int pass = 0; pass < 16; ++pass) {
        bool changed = false;
        out.clear();
        std::set<size_t> told;  // each page start reported once
        State s;
        std::vector<Block> blocks;
        // Reads s as it is at the moment of the call, so it must be called before s is replaced.
        // It does nothing unless a page is known to be open.
        const auto notEnded = [&](const std::string& before) {
            if (s.page == Page::Open && told.insert(s.at).second)
                out.push_back({s.at, "this page is never ended: " + before +
                                         " comes first; end it with IPageEnd, or its read mark and its place in the "
                                         "backlog go wrong"});
        };
        size_t label = 0;
        // A Return is reported only for a page started at or after this use. With since at 10, a
        // page started at 12 is told of, but one carried in from 4 is not, as it was open before
        // the label.
        size_t since = 0;  // the first use after the last label
        for (size_t i = 0; i < uses.size(); ++i) {
            const ScrCommandUse& u = uses[i];
            for (; label < labels.size() && labels[label].first <= u.line; ++label) {
                since = i;
                // A label no way of this script names is reached from elsewhere, holding no page,
                // or by going on down.
                const auto it = in.find(labels[label].second);
                if (it != in.end()) s = join(s, it->second);
                else if (s.page == Page::Unreached) s = State{};
            }
            const std::string_view cmd = nameOf(u);
            // The targets get the state held before this command has its own effect. An unreached
            // command changes nothing here, because its state is neutral in the join.
            for (const std::string& t : targets[i]) {
                State& at = in[t];
                const State joined = join(at, s);
                if (!(joined == at)) {
                    at = joined;
                    changed = true;
                }
            }
            if (s.page == Page::Unreached) continue;
            if (cmd == "If2" || cmd == "Switch") {
                blocks.push_back({s, {}, false});
            } else if ((cmd == "Else" || cmd == "Case") && !blocks.empty()) {
                if (cmd == "Else") {
                    // Kept before s goes back to the state at the opener, or the end of the first
                    // branch would be lost.
                    blocks.back().thenEnd = s;
                    blocks.back().hadElse = true;
                }
                s = blocks.back().atStart;
            } else if ((cmd == "EndIf" || cmd == "EndSwitch") && !blocks.empty()) {
                // Copied, since a reference would dangle after pop_back.
                const Block b = blocks.back();
                blocks.pop_back();
                s = join(s, b.hadElse ? b.thenEnd : b.atStart);
            } else if (cmd == "IPageStart") {
                int32_t n = 0;
                notEnded("the page started at " + placeOf(i) +
                         (literalInt(u, 0, n) ? " (page " + std::to_string(n) + ")" : ""));
                s = State{Page::Open, i};
            } else if (cmd == "IPageEnd") {
                if (s.page == Page::None)
                    out.push_back({i,
                                   "IPageEnd with no page started: start the page with IPageStart before its "
                                   "text, or remove this end"});
                // This also clears an Unknown state, which is not reported because a page may well
                // be open on one of the ways.
                s = State{};
            } else if (cmd == "GameEnd") {
                notEnded("the game's end at " + placeOf(i));
            } else if (cmd == "Return" && s.page == Page::Open && s.at >= since) {
                // A routine that starts a page goes back with it open.
                notEnded("the Return at " + placeOf(i));
            }
            // Comes last, as the tests above still need the state the command was reached in.
            if (leaves(cmd)) s = State{Page::Unreached, 0};
        }
        notEnded("the end of the script");
        if (!changed) {
            for (size_t at : openAtJoin)
                if (told.insert(at).second)
                    out.push_back({at,
                                   "this page is never ended on one of its ways: where it meets another way "
                                   "(a label or the end of a block) no page is open there; end it with "
                                   "IPageEnd, or its read mark and its place in the backlog go wrong"});
            break;
        }
        openAtJoin.clear();
    }
    // An unended page is found later than the use it is filed under, so the slips need sorting.
    std::sort(out.begin(), out.end(), [](const FlowSlip& a, const FlowSlip& b) { return a.use < b.use; });
    return out;
}

// Only a CAnime whose second argument is a literal label of this script is followed. The walk goes
// straight down and does not tell branches apart, so a Return inside an If2 counts too.
std::vector<FlowSlip> taskReturnSlips(const std::vector<ScrCommandUse>& uses, const FlowLabels& labels,
                                      const PlaceOf& placeOf) {
    std::vector<FlowSlip> out;
    std::set<std::string> named;
    for (const ScrCommandUse& u : uses)
        for (const Asked& a : askedNames(u))
            if (a.kind == AskKind::Label && !a.otherModule) named.insert(labelKey(a.name));
    std::set<size_t> told;
    for (size_t c = 0; c < uses.size(); ++c) {
        if (nameOf(uses[c]) != "CAnime" || uses[c].args.size() < 2 || uses[c].args[1].tag != kTagString) continue;
        const std::string key = labelKey(uses[c].args[1].text);
        const auto start = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.second == key; });
        if (start == labels.end()) continue;
        // Starts past the task's own label: CAnime itself may have put that one among the named
        // labels, and it would end the walk at once.
        size_t next = size_t(start - labels.begin()) + 1;
        for (size_t i = 0; i < uses.size(); ++i) {
            const ScrCommandUse& u = uses[i];
            if (u.line < start->first) continue;
            bool stop = false;
            for (; next < labels.size() && labels[next].first <= u.line; ++next)
                if (named.count(labels[next].second)) stop = true;
            if (stop) break;
            const std::string_view cmd = nameOf(u);
            if (cmd == "Return" || cmd == "CallPop") {
                // Two tasks can run down into the same Return; it is reported once, for the CAnime
                // that comes first.
                if (told.insert(i).second)
                    out.push_back({i, std::string(cmd) + " in the character task CAnime starts at " + placeOf(c) +
                                          " with no call to go back to: a task is not a call; the runtime shows "
                                          "\"Call stack under.\" End the task with CAStop, or loop with Jump"});
                break;
            }
            // Calls end the walk as well, since it does not follow them.
            if (leaves(cmd) || cmd == "CAStop" || cmd == "Call" || cmd == "CallSub" || cmd == "ExtCall" ||
                cmd == "ExtCallSub")
                break;
        }
    }
    return out;
}
