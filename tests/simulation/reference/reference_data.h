#pragma once
// The reference data that fetch_references.sh puts into the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reference {

// The lines of one reference file; fails the test with a clear message when it is missing.
inline std::vector<std::string> lines(const std::string& name) {
    const char* dir = std::getenv("GSX_CALENDAR_REFS");
    std::vector<std::string> out;
    if (!dir) {
        ADD_FAILURE() << "GSX_CALENDAR_REFS is not set; run these tests through ctest, whose fixture "
                         "runs tests/simulation/fetch_references.sh (needs node and npm)";
        return out;
    }
    std::ifstream in(std::string(dir) + "/" + name);
    if (!in) {
        ADD_FAILURE() << "reference file " << dir << "/" << name
                      << " is missing: tests/simulation/fetch_references.sh did not run or failed (needs node, npm "
                         "and the npm registry)";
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
