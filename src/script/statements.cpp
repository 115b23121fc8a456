/*
 * Cuts a module's instructions into label and statement records whose hashes do not depend on
 * position, and tells where execution may stand between them. SCRstatements walks the tokens once
 * beside the labels sorted by target, running hash and shape along and closing a record at each
 * label and statement end. Labels named in texts are gathered as targets and become record indices
 * after the walk, since they may stand further on. Names are looked up in the slot's labelHash, so
 * SCRsetSlotImage must have filled the slot.
 */
#include "script/statements.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "script/command_table.h"
#include "script/slots.h"

namespace {

constexpr uint64_t kBasis = 0xCBF29CE484222325ull, kPrime = 0x100000001B3ull;

uint64_t mix(uint64_t h, const void* data, size_t n) {
    for (const auto* b = static_cast<const uint8_t*>(data); n > 0; --n, ++b) h = (h ^ *b) * kPrime;
    return h;
}

// Low byte first, so the hash is the same on any byte order.
uint64_t mixWord(uint64_t h, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return mix(h, b, 4);
}

bool isCommand(const ScrToken& t) { return t.kind == kTokCommand; }

bool isSpecial(const ScrToken& t, int32_t which) { return isCommand(t) && t.code == gScrSpecialIds[size_t(which)]; }

// A statement ends at its statement end, or at the close of a message block that has none.
bool endsStatement(const ScrToken& t) { return isSpecial(t, kSpStatementEnd) || isSpecial(t, kSpCloseMsg); }

// Leaves value out, as for a command it is the source position; operands have theirs mixed in by
// the caller. Kind 8, count 2, code 5 gives 0x00050208.
uint64_t tokenHead(uint64_t h, const ScrToken& t) {
    return mixWord(h, uint32_t(t.kind) | uint32_t(t.count) << 8 | uint32_t(uint16_t(t.code)) << 16);
}

uint64_t textHash(uint64_t h, std::string_view text) {
    h = mixWord(h, uint32_t(text.size()));
    return mix(h, text.data(), text.size());
}

// Where the whole text names a label of the module, its target; else -1.
int32_t labelNamed(const ScriptSlot& s, std::string_view text) {
    // SCRhashLookup reads only the leading identifier, so without the length test "foo bar" would
    // pass for the label foo.
    if (text.empty() || s.labelHash.entries.empty() || SCRidentLength(text) != text.size()) return -1;
    const int32_t target = SCRhashLookup(s, text);
    return target >= 0 ? target : -1;
}

// What a label's name gives the shape in its place.
constexpr uint32_t kNamedLabel = 0x4C424C3Au;

}  // namespace

uint64_t SCRlabelShape() { return mix(kBasis, ":", 1); }

std::vector<ScrStatement> SCRstatements(const ScriptSlot& s, std::vector<int32_t>* refs) {
    const auto& t = s.image.tokens;
    std::vector<ScrLabel> labels;
    // A target equal to the token count is kept: that label stands at the module's end.
    for (const ScrLabel& l : s.image.labels)
        if (l.target >= 0 && size_t(l.target) <= t.size()) labels.push_back(l);
    std::stable_sort(labels.begin(), labels.end(),
                     [](const ScrLabel& a, const ScrLabel& b) { return a.target < b.target; });
    std::vector<ScrStatement> out;
    out.reserve(t.size() / 3 + labels.size() + 1);
    // The targets each statement's texts name, made label statements once all are listed.
    std::vector<int32_t> named;
    size_t next = 0;
    int32_t start = 0;
    // The shape is the hash until a text names a label, and only then kept apart.
    uint64_t h = kBasis, shape = kBasis;
    bool apart = false;
    auto first = int32_t(named.size());
    bool page = false;
    // Ends the running statement before instruction end and starts the next there. An empty range,
    // as at a label right after a statement end, makes no record.
    const auto close = [&](int32_t end) {
        if (end > start) out.push_back({h, apart ? shape : h, start, end - start, first, page});
        else named.resize(size_t(first));
        start = end;
        h = kBasis;
        apart = false;
        first = int32_t(named.size());
        page = false;
    };
    std::vector<std::pair<int32_t, int32_t>> labelAt;  // target, the first label statement there
    const auto listed = [&](int32_t target) {
        const auto at = std::lower_bound(labels.begin(), labels.end(), target,
                                         [](const ScrLabel& l, int32_t x) { return l.target < x; });
        return at != labels.end() && at->target == target;
    };
    // Runs one past the last token to reach labels at the end.
    for (int32_t i = 0; size_t(i) <= t.size(); ++i) {
        if (next < labels.size() && labels[next].target == i) {
            close(i);
            // Labels with one target get records in a row; references go to the first of them.
            labelAt.emplace_back(i, int32_t(out.size()));
            for (; next < labels.size() && labels[next].target == i; ++next) {
                const std::string_view name = s.text(labels[next].nameOffset);
                out.push_back({mix(SCRlabelShape(), name.data(), name.size()), SCRlabelShape(), i, 0,
                               int32_t(named.size()), false});
            }
        }
        if (size_t(i) == t.size()) break;
        const ScrToken& k = t[size_t(i)];
        // Taken before this token is mixed into h, so the shape can still part from the hash here
        // if the text names a label.
        if (!apart) shape = h;
        h = tokenHead(h, k);
        if (apart) shape = tokenHead(shape, k);
        if (!isCommand(k) && SCRtag(k) == kTagString) {
            const std::string_view text = s.text(k.value);
            if (const int32_t target = labelNamed(s, text); target >= 0 && listed(target)) {
                // At the first named label the shape lacks this token's head; once apart, it was
                // added above.
                if (!apart) shape = tokenHead(shape, k);
                apart = true;
                // A fixed word replaces the name, so two jumps differing only in their label share
                // a shape but not a hash.
                shape = mixWord(shape, kNamedLabel);
                named.push_back(target);
            } else if (apart) {
                shape = textHash(shape, text);
            }
            h = textHash(h, text);
        } else if (!isCommand(k)) {
            h = mixWord(h, uint32_t(k.value));
            if (apart) shape = mixWord(shape, uint32_t(k.value));
        }
        page = page || isSpecial(k, kSpPageStart);
        if (endsStatement(k)) close(i + 1);
    }
    // Instructions left without a statement end still make a last record.
    close(int32_t(t.size()));
    if (refs) {
        refs->resize(named.size());
        for (size_t r = 0; r < named.size(); ++r) {
            // labelAt was filled in rising target order, as the search needs. INT32_MIN sorts
            // before any index, so the search lands on the pair for that target.
            const auto at = std::lower_bound(labelAt.begin(), labelAt.end(), std::pair{named[r], INT32_MIN});
            (*refs)[r] = at != labelAt.end() && at->first == named[r] ? at->second : -1;
        }
    }
    return out;
}

bool SCRisStatementBoundary(const ScriptSlot& s, int32_t ip) {
    const auto& t = s.image.tokens;
    if (ip < 0 || size_t(ip) > t.size()) return false;
    if (ip == 0 || size_t(ip) == t.size()) return true;
    const ScrToken& before = t[size_t(ip - 1)];
    if (endsStatement(before)) return true;
    // For operand, command, statement end at 0 to 2, ip 2 passes here, but ip 1 would part the
    // operand from its command.
    if (isCommand(before) && isSpecial(t[size_t(ip)], kSpStatementEnd)) return true;
    return std::any_of(s.image.labels.begin(), s.image.labels.end(), [&](const ScrLabel& l) { return l.target == ip; });
}
