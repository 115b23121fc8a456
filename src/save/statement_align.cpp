/*
 * Pairs the statements of two listings, a and b, so that a position in one can be carried over to
 * the other; the result holds, for each statement of a, its index in b or -1. SAValignStatements
 * matches equal values in order, splitting the listings at statements that occur once on both
 * sides, and then lets matchMoved pair blocks that changed place. SAVmatchRenamed is a later pass
 * over such a result: it aligns the remaining gaps by shape and accepts a pair when the statements
 * it refers to are matched as well.
 */
#include "save/statement_align.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Half-open stretches of a and b still to be aligned with each other: a0 up to but not including
// a1, and likewise for b.
struct Range {
    size_t a0, a1, b0, b1;
};

// How often a value occurs on each side and where it was last met; the positions identify a
// statement only when the matching count is 1.
struct Seen {
    int32_t inA = 0, inB = 0;
    size_t atA = 0, atB = 0;
};

struct Anchor {
    size_t a, b;
};

// The longest chain of anchors (in a's order) whose b positions rise: patience sorting.
std::vector<Anchor> longestRising(const std::vector<Anchor>& anchors) {
    // The b positions of the pile tops rise from left to right, which the binary search relies on.
    // For b positions 3, 1, 2 the 1 replaces the 3 on the first pile, the 2 opens a second pile,
    // and the chain is 1, 2.
    std::vector<size_t> tops;  // index of the anchor on top of each pile
    std::vector<int64_t> back(anchors.size(), -1);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const auto pile = std::lower_bound(tops.begin(), tops.end(), anchors[i].b,
                                           [&](size_t top, size_t b) { return anchors[top].b < b; });
        // Links to the top of the pile on the left at this moment, the end of the best chain this
        // anchor can extend; that top may be replaced later, so the link has to be kept now.
        if (pile != tops.begin()) back[i] = int64_t(*(pile - 1));
        if (pile == tops.end()) tops.push_back(i);
        else *pile = i;
    }
    std::vector<Anchor> chain;
    for (int64_t i = tops.empty() ? -1 : int64_t(tops.back()); i >= 0; i = back[size_t(i)])
        chain.push_back(anchors[size_t(i)]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Blocks an edit moved, which the order both keep leaves out: statements still unmatched that
// occur once among those on each side are matched, and each such match grows over the equal
// neighbours still unmatched on both sides.
void matchMoved(std::span<const uint64_t> a, std::span<const uint64_t> b, std::vector<int32_t>& match) {
    // The view of match from b's side; both are updated together so that no statement of b is
    // given out twice.
    std::vector<bool> taken(b.size(), false);
    for (const int32_t j : match)
        if (j >= 0) taken[size_t(j)] = true;
    std::unordered_map<uint64_t, Seen> seen;
    for (size_t i = 0; i < a.size(); ++i)
        if (match[i] < 0) {
            Seen& s = seen[a[i]];
            ++s.inA;
            s.atA = i;
        }
    for (size_t j = 0; j < b.size(); ++j)
        if (!taken[j])
            if (const auto it = seen.find(b[j]); it != seen.end()) {
                ++it->second.inB;
                it->second.atB = j;
            }
    std::vector<Anchor> pairs;
    for (size_t i = 0; i < a.size(); ++i)
        if (match[i] < 0)
            if (const Seen& s = seen[a[i]]; s.inA == 1 && s.inB == 1) pairs.push_back({i, s.atB});
    for (const Anchor& p : pairs) {
        // An earlier pair's growth may already have used either end of this one.
        if (match[p.a] >= 0 || taken[p.b]) continue;
        match[p.a] = int32_t(p.b);
        taken[p.b] = true;
        // Growth takes in repeated statements that could not be anchors: in a moved block P Q Q, P
        // occurs once and brings both Qs along.
        for (size_t i = p.a, j = p.b; i > 0 && j > 0 && match[i - 1] < 0 && !taken[j - 1] && a[i - 1] == b[j - 1];) {
            --i, --j;
            match[i] = int32_t(j);
            taken[j] = true;
        }
        for (size_t i = p.a + 1, j = p.b + 1; i < a.size() && j < b.size() && match[i] < 0 && !taken[j] && a[i] == b[j];
             ++i, ++j) {
            match[i] = int32_t(j);
            taken[j] = true;
        }
    }
}

}  // namespace

std::vector<int32_t> SAValignStatements(std::span<const uint64_t> a, std::span<const uint64_t> b) {
    std::vector<int32_t> match(a.size(), -1);
    // An explicit stack in place of recursion, so a long listing cannot exhaust the call stack.
    // The order of the ranges does not matter, as they do not overlap.
    std::vector<Range> work{{0, a.size(), 0, b.size()}};
    std::unordered_map<uint64_t, Seen> seen;
    while (!work.empty()) {
        Range r = work.back();
        work.pop_back();
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a0] == b[r.b0]) match[r.a0++] = int32_t(r.b0++);
        while (r.a0 < r.a1 && r.b0 < r.b1 && a[r.a1 - 1] == b[r.b1 - 1]) match[--r.a1] = int32_t(--r.b1);
        // Equal heads and tails are already matched here. For a = A B C B and b = A C B that
        // settles everything: the result is 0, -1, 1, 2.
        if (r.a0 == r.a1 || r.b0 == r.b1) continue;
        // Counts start afresh for each range, so a statement repeated in the whole listing can
        // still be an anchor where it occurs once within the smaller range.
        seen.clear();
        for (size_t i = r.a0; i < r.a1; ++i) {
            Seen& s = seen[a[i]];
            ++s.inA;
            s.atA = i;
        }
        for (size_t j = r.b0; j < r.b1; ++j) {
            const auto it = seen.find(b[j]);
            if (it == seen.end()) continue;
            ++it->second.inB;
            it->second.atB = j;
        }
        std::vector<Anchor> anchors;
        for (size_t i = r.a0; i < r.a1; ++i) {
            const Seen& s = seen[a[i]];
            if (s.inA == 1 && s.inB == 1) anchors.push_back({i, s.atB});
        }
        const std::vector<Anchor> chain = longestRising(anchors);
        size_t a0 = r.a0, b0 = r.b0;
        for (const Anchor& k : chain) {
            match[k.a] = int32_t(k.b);
            // A gap with nothing on one side has nothing to pair, so it is not queued and its
            // statements stay at -1.
            if (k.a > a0 && k.b > b0) work.push_back({a0, k.a, b0, k.b});
            a0 = k.a + 1;
            b0 = k.b + 1;
        }
        // Without an anchor the range is given up; queuing it again unchanged would loop forever.
        if (!chain.empty() && r.a1 > a0 && r.b1 > b0) work.push_back({a0, r.a1, b0, r.b1});
    }
    // Runs after the ordered matches are complete and fills just the entries still at -1, so the
    // final indices need not rise.
    matchMoved(a, b, match);
    return match;
}

void SAVmatchRenamed(const NamedStatements& a, const NamedStatements& b, std::vector<int32_t>& match) {
    const size_t n = match.size(), m = b.shapes.size();
    // Tables whose sizes do not agree leave match untouched; refStart needs one extra entry to
    // mark the end of the last statement's names.
    if (a.shapes.size() != n || a.lengths.size() != n || a.refStart.size() != n + 1 || b.lengths.size() != m ||
        b.refStart.size() != m + 1)
        return;
    bool lost = false;
    // The pass is worth running only when a label, a statement of length 0, has lost its match.
    for (size_t i = 0; i < n && !lost; ++i) lost = a.lengths[i] == 0 && match[i] < 0;
    if (!lost) return;
    std::vector<bool> taken(m, false);
    for (const int32_t j : match)
        if (j >= 0 && size_t(j) < m) taken[size_t(j)] = true;
    std::vector<Anchor> met;
    for (size_t i = 0; i < n;) {
        if (match[i] >= 0) {
            ++i;
            continue;
        }
        const size_t a0 = i;
        while (i < n && match[i] < 0) ++i;
        // The matches on either side of the gap bound its place in b, with -1 and m standing in at
        // the ends. Neighbours matched to 4 and 7 leave 5 and 6; a difference below 2 means no
        // room, or neighbours whose order is reversed.
        const int64_t before = a0 > 0 ? match[a0 - 1] : -1, after = i < n ? match[i] : int64_t(m);
        if (after - before < 2) continue;
        const auto b0 = size_t(before + 1), b1 = size_t(after);
        // A stretch of b partly used by a moved block is no longer a plain counterpart of this
        // gap.
        if (std::any_of(taken.begin() + int64_t(b0), taken.begin() + int64_t(b1), [](bool t) { return t; })) continue;
        const std::vector<int32_t> sub =
            SAValignStatements(a.shapes.subspan(a0, i - a0), b.shapes.subspan(b0, b1 - b0));
        for (size_t k = 0; k < sub.size(); ++k)
            if (sub[k] >= 0) met.push_back({a0 + k, b0 + size_t(sub[k])});
    }
    // Labels first: what the statements name is told by them.
    for (const Anchor& p : met)
        if (a.lengths[p.a] == 0 && b.lengths[p.b] == 0) match[p.a] = int32_t(p.b);
    // Positions of the statements that statement i refers to; bounds that do not fit the table
    // give an empty list, which is rejected below.
    const auto names = [](const NamedStatements& s, size_t i) {
        const auto from = size_t(s.refStart[i]), to = size_t(s.refStart[i + 1]);
        return to >= from && to <= s.refs.size() ? s.refs.subspan(from, to - from) : std::span<const int32_t>{};
    };
    for (const Anchor& p : met) {
        if (a.lengths[p.a] == 0 || b.lengths[p.b] == 0) continue;
        const std::span<const int32_t> was = names(a, p.a), now = names(b, p.b);
        // Equal shape alone is not enough, so a statement that names nothing stays unmatched.
        bool same = was.size() == now.size() && !was.empty();
        for (size_t k = 0; k < was.size() && same; ++k)
            same = was[k] >= 0 && size_t(was[k]) < n && match[size_t(was[k])] >= 0 && match[size_t(was[k])] == now[k];
        if (same) match[p.a] = int32_t(p.b);
    }
}
