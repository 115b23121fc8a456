/*
 * Checks how calendar plan text becomes entries, from single numbers and tokens up to files found
 * on disk or in an archive. The in-memory tests go through parse, which fills a fresh
 * CalendarState, and then look at the entries kept. The lexer tests call the reading functions
 * directly and compare both the result and the position where reading resumes. The loading tests
 * use a fixture that points the platform's module folder at a temporary directory; the plan
 * folders they search are in the global gSim, which outlives each test and so has to be set before
 * use.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/system/environment.h"
#include "platform/files/fbx.h"
#include "platform/files/files.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"
#include "simulation/calendar.h"
#include "simulation/sim_state.h"
#include "testkit/testkit.h"

namespace {

// The span only views the string's storage, so the string must outlive its use. The terminating
// zero is not part of the span, so a reader has to stop at the span's end.
std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The result of CALparsePlans is dropped, so tests using this helper judge a text by the entries
// it leaves: a rejected record shows up as a lower count.
CalendarState parse(const std::string& text, uint32_t tag = kPlanFromGameFile) {
    CalendarState st;
    CALparsePlans(st, bytesOf(text), tag);
    return st;
}

// Reads the title up to its first zero byte, so it relies on the array being terminated even when
// the title was cut to fit.
std::string title(const PlanEntry& e) { return std::string(e.title.data()); }

const std::string kZeros = ",0,0,0,0,0,0,0,0,";

TEST(PlanFile, NewYearRecord) {
    const CalendarState st = parse("16, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, NewYear, \"\"\n");
    ASSERT_EQ(st.entries.size(), 1u);
    const PlanEntry& e = st.entries[0];
    // The stored kind is the number from the file with the caller's tag bits joined in, here 16
    // and the default tag.
    EXPECT_EQ(e.kind, 16u | kPlanFromGameFile);
    EXPECT_EQ(e.date.year, 2005);
    EXPECT_EQ(e.date.month, 1);
    EXPECT_EQ(e.date.day, 1);
    EXPECT_EQ(title(e), "NewYear");
    // The record's text field is a pair of quotes with nothing between them, so the title is used
    // as the text.
    EXPECT_EQ(e.text, "NewYear");
}

TEST(PlanFile, AllFieldsAndSeparators) {
    // Fields separated by blanks, line breaks and commas alike; a record across lines with
    // comments between its fields; two records on one line.
    const CalendarState st = parse(
        "  // leading comment\r\n"
        "0x30 2006\n// between fields\n 7 31 5 -1 65537 59 999 -5 7 0x7fffffff T \"a\\nb\\tc\\\\d\\\"e\\qf\"\n"
        "0,2004,2,29,0,0,0,0,0,1,2,3,x,y 0,2004,3,1,0,0,0,0,0,1,2,3,x,y");
    ASSERT_EQ(st.entries.size(), 3u);
    const PlanEntry& e = st.entries[0];
    // The mask leaves only the low byte of the kind, which keeps the tag's higher bits out of the
    // comparison.
    EXPECT_EQ(e.kind & 0xFF, 0x30u);
    EXPECT_EQ(e.date.year, 2006);
    EXPECT_EQ(e.date.month, 7);
    EXPECT_EQ(e.date.day, 31);
    EXPECT_EQ(e.date.weekday, 5);
    EXPECT_EQ(e.date.hour, 0xFFFF);  // low 16 bits
    // 65537 is 0x10001, and its low 16 bits are 1. The hour of 0xFFFF above is kept too: time
    // fields are cut to 16 bits, not checked against a clock's range.
    EXPECT_EQ(e.date.minute, 1);
    EXPECT_EQ(e.date.second, 59);
    EXPECT_EQ(e.date.millisecond, 999);
    EXPECT_EQ(e.values[0], -5);
    EXPECT_EQ(e.values[1], 7);
    EXPECT_EQ(e.values[2], 0x7fffffff);
    EXPECT_EQ(title(e), "T");
    // In quotes, \n turns into a carriage return and a line feed, a doubled backslash into one,
    // and \" into a quote. The unknown escape \q loses its backslash and keeps the q. The tab is a
    // real tab character in the input and passes through unchanged.
    EXPECT_EQ(e.text, "a\r\nb\tc\\d\"eqf");
    EXPECT_EQ(st.entries[1].date.day, 29);
    EXPECT_EQ(st.entries[2].date.month, 3);
}

TEST(PlanFile, FieldChecks) {
    // Each text holds one record with one property varied. The limits shown are years 1 to 9999 (0
    // and 10000 fail), a day that exists in that month and year, and a weekday from 0 to 7. The
    // weekday is not matched against the date, since 0 and 7 are both accepted for 1 January 2005.
    // In the first case the split number gives month 0 and day 8.
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {"16,2005,08,1,0,0,0,0,0,0,0,0,t,x", false},  // octal 0, then the 8 starts the next field
        {"16,2005,8,1,0,0,0,0,0,0,0,0,t,x", true},
        {"16,2005,0x8,1,0,0,0,0,0,0,0,0,t,x", true},
        {"16,2005,010,1,0,0,0,0,0,0,0,0,t,x", true},  // octal 8
        {"16,2004,2,29,0,0,0,0,0,0,0,0,t,x", true},
        {"16,2005,2,29,0,0,0,0,0,0,0,0,t,x", false},
        {"16,2005,2,0,0,0,0,0,0,0,0,0,t,x", false},
        {"16,2005,1,1,7,0,0,0,0,0,0,0,t,x", true},
        {"16,2005,1,1,8,0,0,0,0,0,0,0,t,x", false},
        {"16,2005,1,1,-1,0,0,0,0,0,0,0,t,x", false},
        {"16,0,1,1,0,0,0,0,0,0,0,0,t,x", false},
        {"16,9999,1,1,0,0,0,0,0,0,0,0,t,x", true},
        {"16,10000,1,1,0,0,0,0,0,0,0,0,t,x", false},
        {"16,2005,13,1,0,0,0,0,0,0,0,0,t,x", false},
        {"16,2005,1,1,0,zz,0,0,0,0,0,0,t,x", false},  // no digits
        {"16,2005,1,1,0,-,0,0,0,0,0,0,t,x", false},
        {"16,2005,1,1,0,0,0,0,0,0,0,0,t", false},  // 13 fields, then the end
        {"16,2005,1,1,0,0,0,0,0,0,0,0", false},
    };
    for (auto c : cases) EXPECT_EQ(parse(c.text).entries.size(), c.kept ? 1u : 0u) << c.text;
}

// After a record fails, reading resumes at the next line. Record b has 30 February, so the valid
// record c behind it on the same line is lost as well, while d on the following line is read.
TEST(PlanFile, BadRecordDropsItsLineOnly) {
    const CalendarState st = parse(
        "16,2005,1,1,0,0,0,0,0,0,0,0,a,x\n"
        "16,2005,2,30,0,0,0,0,0,0,0,0,b,x 16,2005,3,1,0,0,0,0,0,0,0,0,c,x\n"
        "16,2005,4,1,0,0,0,0,0,0,0,0,d,x\n");
    ASSERT_EQ(st.entries.size(), 2u);
    EXPECT_EQ(title(st.entries[0]), "a");
    EXPECT_EQ(title(st.entries[1]), "d");
}

// The base follows the C prefixes: 0x for hexadecimal, a leading 0 for octal. Values past the
// signed range wrap to 32 bits: -2147483649 is read as 0x80000001 and negated to 0x7FFFFFFF. Once
// the digits exceed 32 bits the result is -1 whatever the sign, so -4294967296 gives -1 and not 0.
TEST(PlanFile, Integers) {
    const struct {
        const char* text;
        int32_t value;
        // Position just after the last digit used, counting leading blanks and the sign: " \t 9"
        // ends at 4.
        size_t end;  // npos: no digits
    } cases[] = {
        {"123", 123, 3},
        {"-123x", -123, 4},
        {"+7", 7, 2},
        {" \t 9", 9, 4},
        {"0x1F", 31, 4},
        {"0XfF", 255, 4},
        {"0x", 0, 1},  // no hex digits: the 0 alone
        {"0xg", 0, 1},
        {"017", 15, 3},
        {"09", 0, 1},
        {"0", 0, 1},
        {"2147483647", 2147483647, 10},
        {"2147483648", int32_t(0x80000000u), 10},  // read again unsigned
        {"0x80000001", int32_t(0x80000001u), 10},
        {"4294967295", -1, 10},
        {"4294967296", -1, 10},  // too large: all ones
        {"99999999999999999999999", -1, 23},
        {"-2147483648", int32_t(0x80000000u), 11},
        {"-2147483649", int32_t(0x7FFFFFFFu), 11},  // negated modulo 2^32
        {"-4294967295", 1, 11},
        {"-4294967296", -1, 11},
        {"", 0, std::string_view::npos},
        {"-", 0, std::string_view::npos},
        {"x1", 0, std::string_view::npos},
        {",1", 0, std::string_view::npos},
    };
    for (auto c : cases) {
        const std::string s = c.text;
        int32_t v = 0;
        const size_t end = CALreadInt(PlanText{bytesOf(s)}, 0, v);
        EXPECT_EQ(end, c.end) << c.text;
        // Without digits only the npos result matters, so the output value is left unchecked.
        if (c.end != std::string_view::npos) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// The low tag bit is joined to the kind: 0x110 with tag bit 2 gives 0x112. Bit 31 of the tag is an
// option for loading, as BaseFolderFirstAndTagBit31 shows, so it has to be masked off before the
// join or entries would carry it.
TEST(PlanFile, KindBitsAndTag) {
    CalendarState st = parse("0x80000110,2005,1,1,0,0,0,0,0,0,0,0,t,x", 0x80000002);
    ASSERT_EQ(st.entries.size(), 1u);
    EXPECT_EQ(st.entries[0].kind, 0x80000112u);  // bit 31 from the file, never from the tag
    st = parse("0x110,2005,1,1,0,0,0,0,0,0,0,0,t,x", 0x80000002);
    EXPECT_EQ(st.entries[0].kind, 0x112u);
}

// A title has room for 31 bytes and a terminator, and neither a double-byte character nor a line
// break pair is split to fill it. With 30 bytes used, a pair would need 32 and is left out; with
// 29 used it fits exactly.
TEST(PlanFile, Titles) {
    const std::string a40(40, 'a');
    const std::string sjis = "\x82\xA0";  // a double-byte character
    const std::string thirty(30, 'b');
    std::string breaks;
    for (int i = 0; i < 20; ++i) breaks += "\\n";
    const struct {
        std::string field;
        std::string title;
    } cases[] = {
        {"\"" + a40 + "\"", std::string(31, 'a')},
        {"\"" + thirty + sjis + "c\"", thirty},  // the pair would not fit whole
        {"\"" + std::string(29, 'b') + sjis + "c\"", std::string(29, 'b') + sjis},
        {"\"" + breaks + "\"",
         [] {
             std::string s;
             // Each escaped break becomes two bytes, so 15 of the 20 take 30 bytes and a sixteenth
             // would need 32.
             for (int i = 0; i < 15; ++i) s += "\r\n";
             return s;
         }()},
        {a40, std::string(31, 'a')},  // a bare word keeps 31 bytes
        {sjis + std::string(35, 'z'), sjis + std::string(29, 'z')},
        {sjis + "\x82\xA2", sjis},  // a word ends at a double-byte character
        {",", ","},                 // a comma as the whole word
        {"a-b", "a"},
        {"\"\\\x82\\\"", "\x82\\"},  // an escaped pair whose trail byte is '\'
    };
    for (const auto& c : cases) {
        // Where a bare word ends early, as in a-b, the remainder is taken as the text. What
        // follows cannot start a record because it has no digits, so the count stays at one.
        const std::string text = "16,2005,1,1,0,0,0,0,0,0,0,0," + c.field + " \"t\"";
        const CalendarState st = parse(text);
        ASSERT_EQ(st.entries.size(), 1u) << text;
        EXPECT_EQ(title(st.entries[0]), c.title) << text;
    }
}

// Unlike the title, the text has no 31-byte limit. A quoted text with no closing quote runs to the
// end of the input, and a lone backslash there is dropped.
TEST(PlanFile, Texts) {
    const struct {
        std::string field;
        std::string text;
    } cases[] = {
        {"\"\"", "ttl"},  // nothing: the title stands in
        {"\"" + std::string(300, 'q') + "\"", std::string(300, 'q')},
        {"\"\x95\\x\"", "\x95\\x"},  // the trail byte 0x5C is no escape
        {"\"open to the end", "open to the end"},
        {"\"ends in a backslash\\", "ends in a backslash"},
        {"word_1+", "word_1"},
    };
    for (const auto& c : cases) {
        const std::string text = "16,2005,1,1,0,0,0,0,0,0,0,0,ttl," + c.field;
        const CalendarState st = parse(text);
        ASSERT_EQ(st.entries.size(), 1u) << text;
        EXPECT_EQ(st.entries[0].text, c.text) << text;
    }
    // An empty title and no text: no text at all.
    const CalendarState st = parse("16,2005,1,1,0,0,0,0,0,0,0,0,\"\",\"\"");
    ASSERT_EQ(st.entries.size(), 1u);
    EXPECT_EQ(st.entries[0].text, "");
}

TEST(PlanFile, LexerSizes) {
    const struct {
        std::string token;
        // Bytes needed for the decoded token with its terminator: "a\nb" in quotes decodes to four
        // bytes, since the break counts as two, and so needs 5.
        size_t size;
        // A comment counts as blank, so abc_9 is followed by a skip to the x at 12. A comma does
        // not: the second case stops at 7, on the comma.
        size_t end;  // position after the token and its blanks
    } cases[] = {
        {"\"\"  x", 1, 4},     {"\"a\\nb\" ,", 5, 7}, {"abc_9 // c\n x", 6, 12},
        {"\x82\xA0xyz", 6, 5}, {"\x82", 2, 1},  // a lead byte at the end stands alone
        {"\"\x82", 2, 2},
    };
    for (const auto& c : cases) {
        const PlanText t{bytesOf(c.token)};
        EXPECT_EQ(CALtokenSize(t, 0), c.size) << c.token;
        std::string out;
        EXPECT_EQ(CALreadToken(t, 0, out), c.end) << c.token;
        EXPECT_EQ(out.size() + 1, c.size) << c.token;
        EXPECT_EQ(CALskipToken(t, 0), c.end) << c.token;
        // Too small for most of the tokens, to show that a cut copy is still terminated and that
        // reading resumes at the same place as for a full read.
        char small[3];
        EXPECT_EQ(CALreadTokenMax(t, 0, small, sizeof small), c.end) << c.token;
        EXPECT_LE(strlen(small), 2u);
    }
}

TEST(PlanFile, EndsAndZeros) {
    EXPECT_TRUE(parse("").entries.empty());
    EXPECT_TRUE(parse("// only a comment\n  \t\r\n// and another").entries.empty());
    // A zero byte ends the text, whatever follows.
    std::string z = "16,2005,1,1,0,0,0,0,0,0,0,0,a,b";
    // The zero is added as a single character because appending a C string would stop at it. The
    // record behind it is valid, so only the zero can keep the count at one.
    z += '\0';
    z += "16,2005,1,2,0,0,0,0,0,0,0,0,a,b";
    EXPECT_EQ(parse(z).entries.size(), 1u);
    // A comment's double-byte character with 0x0A as second byte does not end the comment.
    EXPECT_EQ(parse("// \x81\n16,2005,1,1,0,0,0,0,0,0,0,0,a,b\n16,2005,1,2,0,0,0,0,0,0,0,0,a,b").entries.size(), 1u);
}

// The search order is folder with the base first, then without it; within each, the plain folder
// before the alternative one; within those, the name as given, then .FBX, then .CPD. The name as
// given is tried only if it has an extension, so p.txt with a base yields 2 * 2 * 3 = 12
// candidates.
TEST(PlanFile, Candidates) {
    gSim.planBaseFolder.fill(0);
    gSim.planFolder.fill(0);
    std::strcpy(gSim.planFolder.data(), "Dat");
    auto names = [](const std::vector<PlanCandidate>& v) {
        std::string s;
        for (const auto& c : v) s += c.path + (c.useAltFolder ? "+alt " : " ");
        return s;
    };
    EXPECT_EQ(names(CALplanCandidates("", "AS_PlanS")),
              "Dat\\AS_PlanS.FBX Dat\\AS_PlanS.CPD Dat\\AS_PlanS.FBX+alt Dat\\AS_PlanS.CPD+alt ");
    EXPECT_EQ(names(CALplanCandidates("Base", "p.txt")),
              "Base\\Dat\\p.txt Base\\Dat\\p.FBX Base\\Dat\\p.CPD Base\\Dat\\p.txt+alt Base\\Dat\\p.FBX+alt "
              "Base\\Dat\\p.CPD+alt Dat\\p.txt Dat\\p.FBX Dat\\p.CPD Dat\\p.txt+alt Dat\\p.FBX+alt Dat\\p.CPD+alt ");
    // With no plan folder the path gets no leading backslash. A name ending in a dot counts as
    // having no extension, and the dot is not doubled.
    gSim.planFolder.fill(0);
    EXPECT_EQ(names(CALplanCandidates("", "x.")), "x.FBX x.CPD x.FBX+alt x.CPD+alt ");
}

class PlanFileLoad : public testing::Test {
protected:
    // Both gSim folders are written here, because values left by an earlier test would change
    // which paths are searched.
    void SetUp() override {
        gPlatform.moduleDir = dir.path().string();
        FPKinitFiles();
        FPKinitScrambler();
        FPKsetKey(FPKarchiveKey());
        std::filesystem::create_directories(dir / "Dat");
        gSim.planBaseFolder.fill(0);
        gSim.planFolder.fill(0);
        std::strcpy(gSim.planFolder.data(), "Dat");
    }
    // Runs while dir still exists, and clears the module folder so that later tests do not keep a
    // path into this test's directory.
    void TearDown() override {
        gPlatform.moduleDir.clear();
        FPKinitFiles();
        FPKinitScrambler();
    }
    testkit::TempDir dir;
};

// The same name exists loose and in the mounted archive with different titles, so the title loaded
// tells which source won. The archive copy holds two records, which shows that the decoded text is
// read to its end.
TEST_F(PlanFileLoad, ArchiveBeforeLooseFileScrambledAndPacked) {
    testkit::writeFile(dir / "Dat" / "AS_PlanS.FBX", "16,2005,1,1,0,0,0,0,0,0,0,0,loose,x");
    const std::string text = "16,2005,1,1,0,0,0,0,0,0,0,0,packed,x 16,2005,1,2,0,0,0,0,0,0,0,0,second,x";
    const std::vector<uint8_t> fbx = FBXencode(bytesOf(text), "CPD");
    const std::vector<uint8_t> image = FPKbuildArchive({{"AS_PlanS.FBX", fbx, true}}, "Dat\\");
    ASSERT_FALSE(image.empty());
    testkit::writeFile(dir / "ZN4P_Sys.fpk", std::string(image.begin(), image.end()));
    ASSERT_EQ(FPKmount("ZN4P_Sys.fpk", 0, 0), 1);
    CalendarState st;
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", kPlanFromGameFile), 1);
    ASSERT_EQ(st.entries.size(), 2u);
    EXPECT_EQ(title(st.entries[0]), "packed");
    EXPECT_EQ(title(st.entries[1]), "second");
}

TEST_F(PlanFileLoad, FindsTheFbxBeforeTheCpd) {
    CalendarState st;
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", kPlanFromGameFile), 0);
    testkit::writeFile(dir / "Dat" / "AS_PlanS.CPD", "16,2005,1,1,0,0,0,0,0,0,0,0,cpd,x");
    // The load above already searched for this name and failed, so the file cache is reset to let
    // the next load see the new file.
    FPKresetFileCache();
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", kPlanFromGameFile), 1);
    ASSERT_EQ(st.entries.size(), 1u);
    EXPECT_EQ(title(st.entries[0]), "cpd");

    const std::string text = "16,2005,1,1,0,0,0,0,0,0,0,0,fbx,x";
    const std::vector<uint8_t> packed = FBXencode(bytesOf(text), "CPD");
    // The lower-case name also checks that the search ignores case. The .CPD file stays in place,
    // so the result depends on the order of extensions.
    testkit::writeFile(dir / "Dat" / "as_plans.fbx", std::string(packed.begin(), packed.end()));
    FPKresetFileCache();
    CalendarState st2;
    EXPECT_EQ(CALloadPlans(st2, "AS_PlanS", kPlanFromGameFile), 1);
    ASSERT_EQ(st2.entries.size(), 1u);
    EXPECT_EQ(title(st2.entries[0]), "fbx");
}

TEST_F(PlanFileLoad, CommentsOnlyFileLoadsEmpty) {
    testkit::writeFile(dir / "Dat" / "AS_PlanS.CPD", "// nothing\n");
    FPKresetFileCache();
    CalendarState st;
    // The return value reports that a file was found and read, not that it held any records.
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", kPlanFromGameFile), 1);
    EXPECT_TRUE(st.entries.empty());
}

TEST_F(PlanFileLoad, BaseFolderFirstAndTagBit31) {
    std::strcpy(gSim.planBaseFolder.data(), "Mod");
    testkit::writeFile(dir / "Dat" / "AS_PlanS.CPD", "16,2005,1,1,0,0,0,0,0,0,0,0,plain,x");
    FPKresetFileCache();
    CalendarState st;
    // Tag bit 31 limits the search to the base folder. Mod\Dat does not exist yet, so this fails
    // even though Dat holds the file; the next call, without the bit, falls back to it.
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", 0x80000000u), 0);  // only the base folder
    EXPECT_EQ(CALloadPlans(st, "AS_PlanS", 0), 1);
    ASSERT_EQ(st.entries.size(), 1u);
    EXPECT_EQ(title(st.entries[0]), "plain");

    std::filesystem::create_directories(dir / "Mod" / "Dat");
    testkit::writeFile(dir / "Mod" / "Dat" / "AS_PlanS.CPD", "16,2005,1,1,0,0,0,0,0,0,0,0,mod,x");
    FPKresetFileCache();
    CalendarState st2;
    EXPECT_EQ(CALloadPlans(st2, "AS_PlanS", 0x80000000u), 1);
    ASSERT_EQ(st2.entries.size(), 1u);
    EXPECT_EQ(title(st2.entries[0]), "mod");
    // TearDown does not touch gSim, so the base folder is cleared here for the tests that run
    // afterwards.
    gSim.planBaseFolder.fill(0);
}

TEST(PlanFile, AddAndFree) {
    CalendarState st;
    PlanEntry e;
    std::strcpy(e.title.data(), "Title");
    int32_t index = -1;
    EXPECT_EQ(CALaddPlan(&index, st, e), 1);
    EXPECT_EQ(index, 0);
    // Changing e after the first add shows that the stored entry is a copy: entry 0 keeps the text
    // it took from its title.
    e.text = "own";
    EXPECT_EQ(CALaddPlan(&index, st, e), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(st.entries[0].text, "Title");
    EXPECT_EQ(st.entries[1].text, "own");
    EXPECT_EQ(CALfreePlans(st), 1);
    EXPECT_TRUE(st.entries.empty());
}

}  // namespace
