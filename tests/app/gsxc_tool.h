/*
 * Single-quotes paths so they can be joined into shell commands, and counts text matches.
 */
#pragma once
// Running gsxc from the tests of its checks.
#include <cstddef>
#include <filesystem>
#include <string>

#include "testkit/testkit.h"

namespace gsxctest {

inline std::string gsxc() { return "'" + testkit::builtProgram("gsxc").string() + "'"; }
// Ends in a space, so arguments can be appended directly; gsxc() does not.
inline std::string gsxpack() { return "'" + testkit::builtProgram("gsxpack").string() + "' create "; }
inline std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

inline size_t countOf(const std::string& s, const std::string& what) {
    size_t n = 0;
    // Moving on by one character counts overlapping matches: "aa" in "aaa" gives 2.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace gsxctest
