#pragma once
// A script's label names as jumps match them (folded to lower case), in one buffer with an
// open-addressed table over it: a game's scripts hold tens of thousands of labels, and a plain
// compile inside a game folder learns them all from the scripts its jumps name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LabelSet {
public:
    // Adds the name, folded; a name already there is kept once.
    void add(std::string_view name);
    // Whether a name of that folded key is there.
    bool has(std::string_view key) const;
    size_t size() const { return spans_.size(); }
    // Room for about count names of bytes in all, so that adding them moves nothing.
    void reserve(size_t count, size_t bytes);

private:
    struct Span {
        uint32_t at, size;
    };
    std::string_view name(const Span& s) const { return std::string_view(names_).substr(s.at, s.size); }
    // The table's slot of key: the one holding it, or the empty one where it goes.
    size_t slotOf(std::string_view key) const;
    // The table at that many slots (a power of two), every name placed again.
    void rehash(size_t slots);
    std::string names_;
    std::vector<Span> spans_;
    std::vector<int32_t> table_;  // an index into spans_, or -1; its size a power of two
};
