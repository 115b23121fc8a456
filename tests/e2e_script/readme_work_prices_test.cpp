// The README's prices of work are work_meter.h's: every row of its price tables names a
// constant and states that constant's value, every constant the header defines has a row, and
// the pass bound it states is the runner's.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/system/work_meter.h"
#include "script/runner.h"
#include "testkit/testkit.h"

namespace {

// Every constant of the header, by name. The header's own count of them (below) keeps this
// list whole.
const std::map<std::string, int64_t> kPrices = {
    {"kLookup", work::kLookup},
    {"kFileOpen", work::kFileOpen},
    {"kSync", work::kSync},
    {"kBytesPerUnit", work::kBytesPerUnit},
    {"kCopyPerUnit", work::kCopyPerUnit},
    {"kPixelsPerUnit", work::kPixelsPerUnit},
    {"kDecodePerPixel", work::kDecodePerPixel},
    {"kCommand", work::kCommand},
    {"kLabelLookup", work::kLabelLookup},
    {"kCall", work::kCall},
    {"kModuleSwitch", work::kModuleSwitch},
    {"kModuleLoad", work::kModuleLoad},
    {"kTableByte", work::kTableByte},
    {"kEffectPixel", work::kEffectPixel},
    {"kMosaicCell", work::kMosaicCell},
    {"kBlurCell", work::kBlurCell},
    {"kBlurPixel", work::kBlurPixel},
    {"kFilterPixel", work::kFilterPixel},
    {"kMessageBox", work::kMessageBox},
    {"kCharFree", work::kCharFree},
    {"kChipStep", work::kChipStep},
    {"kSampleDecoded", work::kSampleDecoded},
    {"kFontList", work::kFontList},
    {"kFontCreate", work::kFontCreate},
    {"kMovieOpen", work::kMovieOpen},
};

// Drops the thousands commas before parsing, so "1,500" becomes "1500" and then 1500. Both
// patterns that feed it demand a leading digit, so std::stoll, which throws on an empty string,
// gets at least one.
int64_t number(std::string text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return std::stoll(digits);
}

TEST(ReadmeWorkPrices, EachPriceTheReadmeStatesIsTheWorkMetersConstant) {
    const std::string header = testkit::readFile(testkit::sourceDir() / "src/platform/system/work_meter.h");
    // Matches the header's text, not its compiled meaning: a constant declared with other spacing
    // or another type is not found here.
    const std::regex defined(R"(inline constexpr int64_t (k\w+) = )");
    std::set<std::string> inHeader;
    for (std::sregex_iterator it(header.begin(), header.end(), defined), end; it != end; ++it)
        inHeader.insert((*it)[1]);
    std::set<std::string> listed;
    for (const auto& [name, value] : kPrices) listed.insert(name);
    // Compares whole sets, so a constant added to the header but not to kPrices fails here instead
    // of going unchecked below.
    EXPECT_EQ(inHeader, listed) << "the list above is work_meter.h's constants";

    // A table row: | what | 1,500 | `kFileOpen` |
    const std::regex row(R"(^\| [^|]+ \| ([0-9][0-9,]*) \| `(k\w+)` \|$)");
    std::ifstream in(testkit::sourceDir() / "README.md");
    ASSERT_TRUE(in) << "README.md";
    std::map<std::string, int64_t> stated;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The pattern has to take the whole line, so headings, prose and rows with anything after
        // the last bar are passed over.
        if (!std::regex_match(line, m, row)) continue;
        // emplace keeps the first value and returns false for a name already present, so a second
        // row fails even if it repeats the same price.
        EXPECT_TRUE(stated.emplace(m[2], number(m[1])).second) << "stated twice: " << m[2];
    }
    for (const auto& [name, value] : kPrices) {
        SCOPED_TRACE(name);
        // Has to come before stated[name], which would insert a zero for a missing name and upset
        // the size compared after the loop.
        ASSERT_TRUE(stated.count(name)) << "the README has no row for it";
        EXPECT_EQ(stated[name], value);
    }
    // Each name in kPrices has been found by now, so a larger size means a row with a name outside
    // the list.
    EXPECT_EQ(stated.size(), kPrices.size()) << "a row names no constant of work_meter.h";

    // Kept in a named string because the match results point into it.
    const std::string readme = testkit::readFile(testkit::sourceDir() / "README.md");
    std::smatch bound;
    ASSERT_TRUE(std::regex_search(readme, bound, std::regex(R"(\(([0-9][0-9,]*) million plain commands\))")));
    // The README gives the bound in millions: "(1,500 million plain commands)" would read as 1500
    // * 1000000 = 1500000000. Only the first such phrase is compared.
    EXPECT_EQ(number(bound[1]) * 1000000, kScrRunawayBoundDefault);
    // std::to_string writes no commas, so the README must give this frame count without them.
    EXPECT_NE(readme.find("ran the work of " + std::to_string(kScrRunawayFrames) + " frames"), std::string::npos);
}

}  // namespace
