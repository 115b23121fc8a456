#include "image_uses.h"

#include <algorithm>
#include <utility>

#include "script/command_table.h"

std::vector<std::pair<std::string, int32_t>> labelsInOrder(const ScrImage& img) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const ScrLabel& l : img.labels) {
        if (l.nameOffset < 0 || size_t(l.nameOffset) >= img.data.size() || l.target < 0) continue;
        out.push_back({std::string(img.data.data() + l.nameOffset), l.target});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

std::vector<ImageUse> usesOfImage(const ScrImage& img) {
    const auto labels = labelsInOrder(img);
    std::vector<ImageUse> out;
    // The instructions are postfix: a command takes its count of the operands and results
    // before it and leaves its own results; a nested command's result is known only at run time.
    std::vector<ScrCommandUse::Arg> stack;
    size_t label = 0;
    for (size_t i = 0; i < img.tokens.size(); ++i) {
        const ScrToken& t = img.tokens[i];
        while (label < labels.size() && labels[label].second <= int32_t(i)) ++label;
        // The label at or before the instruction, so its name places it.
        const auto whereNow = [&] {
            const std::string name = label ? labels[label - 1].first : std::string();
            return name + "+" + std::to_string(int32_t(i) - (label ? labels[label - 1].second : 0));
        };
        if (t.kind != kTokCommand) {
            // A variable the compiler made an operand of: given as the "@" it was written as.
            const uint16_t tag = SCRtag(t);
            if (tag == kTagGlobal || tag == kTagGlobalFloat || tag == kTagGlobalText)
                out.push_back({{SCRcmd("@"), int32_t(i), {{kTagInt, t.value, {}}}}, whereNow()});
            ScrCommandUse::Arg a{SCRtag(t), t.value, {}};
            if (SCRtag(t) == kTagString && t.value >= 0 && size_t(t.value) < img.data.size())
                a.text = std::string(img.data.data() + t.value);
            stack.push_back(std::move(a));
            continue;
        }
        if (t.code < 0 || t.code >= kScrCommandCount) {
            stack.clear();
            continue;
        }
        const size_t n = std::min<size_t>(t.count, stack.size());
        ScrCommandUse use{t.code, int32_t(i), {}};
        use.args.assign(std::make_move_iterator(stack.end() - ptrdiff_t(n)), std::make_move_iterator(stack.end()));
        stack.resize(stack.size() - n);
        for (int32_t r = 0; r < gScrCommands[size_t(t.code)].results; ++r) stack.push_back({kTagRuntime, 0, {}});
        std::string where = whereNow();
        const bool variable = t.code == SCRcmd("@") || t.code == SCRcmd("@@");
        if (t.code >= kScrFnMouseX || variable) out.push_back({std::move(use), std::move(where)});
        if (t.code == kScrStatementEnd) stack.clear();
    }
    return out;
}
