#pragma once
// The reference tables committed in tests/data/calendar/ (tests/simulation/make_references.sh
// regenerates them).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reference {

// The lines of one reference file; fails the test with a clear message when it is missing.
inline std::vector<std::string> lines(const std::string& name) {
    const std::string path = std::string(GSX_CALENDAR_REFS) + "/" + name;
    std::vector<std::string> out;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "reference file " << path << " is missing (tests/simulation/make_references.sh makes it)";
        return out;
    }
    for (std::string s; std::getline(in, s);)
        if (!s.empty()) out.push_back(s);
    if (out.empty()) ADD_FAILURE() << "reference file " << name << " is empty";
    return out;
}

// Days since J2000.0 in universal time as a calendar day value (local days at UTC+9).
inline double dayValueOfUt(double ut) { return ut + 2451545.0 - 0.125; }

}  // namespace reference
