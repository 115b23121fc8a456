/*
 * Folds each name to lower case at the end of one buffer, then files its span's index in a hash
 * table unless slotOf finds the name there already. Spans hold offsets, so they stay good when the
 * buffer moves.
 */
#include "label_set.h"

#include <functional>

namespace {

size_t hashOf(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

void LabelSet::reserve(size_t count, size_t bytes) {
    names_.reserve(bytes);
    spans_.reserve(count);
    // For a count of 100 the slots go 64, 128, 256: the first power of two not below 200.
    size_t slots = 64;
    while (slots < count * 2) slots *= 2;
    if (slots > table_.size()) rehash(slots);
}

// Linear probing that ends only at a match or an empty slot, so the table must be neither empty
// nor full; the mask needs a power of two.
size_t LabelSet::slotOf(std::string_view key) const {
    const size_t mask = table_.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask)
        if (table_[i] < 0 || name(spans_[size_t(table_[i])]) == key) return i;
}

void LabelSet::rehash(size_t slots) {
    table_.assign(slots, -1);
    for (size_t n = 0; n < spans_.size(); ++n) table_[slotOf(name(spans_[n]))] = int32_t(n);
}

void LabelSet::add(std::string_view raw) {
    // Kept under half full, so that a probe ends soon at an empty slot.
    if ((spans_.size() + 1) * 2 > table_.size()) rehash(table_.empty() ? 64 : table_.size() * 2);
    const size_t at = names_.size();
    names_.append(raw);
    for (size_t i = at; i < names_.size(); ++i)
        if (names_[i] >= 'A' && names_[i] <= 'Z') names_[i] = char(names_[i] - 'A' + 'a');
    const std::string_view key = std::string_view(names_).substr(at);
    const size_t slot = slotOf(key);
    if (table_[slot] >= 0) {
        names_.resize(at);
        return;
    }
    table_[slot] = int32_t(spans_.size());
    spans_.push_back({uint32_t(at), uint32_t(raw.size())});
}

bool LabelSet::has(std::string_view key) const { return !table_.empty() && table_[slotOf(key)] >= 0; }
