#include "script/statements.h"

#include <algorithm>
#include <string_view>

#include "script/command_table.h"
#include "script/slots.h"

namespace {

constexpr uint64_t kBasis = 0xCBF29CE484222325ull, kPrime = 0x100000001B3ull;

uint64_t mix(uint64_t h, const void* data, size_t n) {
    for (const auto* b = static_cast<const uint8_t*>(data); n > 0; --n, ++b) h = (h ^ *b) * kPrime;
    return h;
}

uint64_t mixWord(uint64_t h, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return mix(h, b, 4);
}

bool isCommand(const ScrToken& t) { return t.kind == kTokCommand; }

bool isSpecial(const ScrToken& t, int32_t which) { return isCommand(t) && t.code == gScrSpecialIds[size_t(which)]; }

// A statement ends at its statement end, or at the close of a message block that has none.
bool endsStatement(const ScrToken& t) { return isSpecial(t, kSpStatementEnd) || isSpecial(t, kSpCloseMsg); }

uint64_t tokenHash(const ScriptSlot& s, uint64_t h, const ScrToken& t) {
    h = mixWord(h, uint32_t(t.kind) | uint32_t(t.count) << 8 | uint32_t(uint16_t(t.code)) << 16);
    if (isCommand(t)) return h;
    if (SCRtag(t) == kTagString) {
        const std::string_view text = s.text(t.value);
        h = mixWord(h, uint32_t(text.size()));
        return mix(h, text.data(), text.size());
    }
    return mixWord(h, uint32_t(t.value));
}

}  // namespace

std::vector<ScrStatement> SCRstatements(const ScriptSlot& s) {
    const auto& t = s.image.tokens;
    std::vector<ScrLabel> labels;
    for (const ScrLabel& l : s.image.labels)
        if (l.target >= 0 && size_t(l.target) <= t.size()) labels.push_back(l);
    std::stable_sort(labels.begin(), labels.end(),
                     [](const ScrLabel& a, const ScrLabel& b) { return a.target < b.target; });
    std::vector<ScrStatement> out;
    out.reserve(t.size() / 3 + labels.size() + 1);
    size_t next = 0;
    int32_t start = 0;
    uint64_t h = kBasis;
    bool page = false;
    const auto close = [&](int32_t end) {
        if (end > start) out.push_back({h, start, end - start, page});
        start = end;
        h = kBasis;
        page = false;
    };
    for (int32_t i = 0; size_t(i) <= t.size(); ++i) {
        if (next < labels.size() && labels[next].target == i) {
            close(i);
            for (; next < labels.size() && labels[next].target == i; ++next) {
                const std::string_view name = s.text(labels[next].nameOffset);
                uint64_t lh = mix(kBasis, ":", 1);
                out.push_back({mix(lh, name.data(), name.size()), i, 0, false});
            }
        }
        if (size_t(i) == t.size()) break;
        h = tokenHash(s, h, t[size_t(i)]);
        page = page || isSpecial(t[size_t(i)], kSpPageStart);
        if (endsStatement(t[size_t(i)])) close(i + 1);
    }
    close(int32_t(t.size()));
    return out;
}

bool SCRisStatementBoundary(const ScriptSlot& s, int32_t ip) {
    const auto& t = s.image.tokens;
    if (ip < 0 || size_t(ip) > t.size()) return false;
    if (ip == 0 || size_t(ip) == t.size()) return true;
    const ScrToken& before = t[size_t(ip - 1)];
    if (endsStatement(before)) return true;
    if (isCommand(before) && isSpecial(t[size_t(ip)], kSpStatementEnd)) return true;
    return std::any_of(s.image.labels.begin(), s.image.labels.end(), [&](const ScrLabel& l) { return l.target == ip; });
}
