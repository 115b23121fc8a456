// Text stored into a text area never ends in half a double-byte character: every lead byte at
// the end of an area of every size, through every command that stores text there.
#include "script/script_fixture.h"

#include <cstring>

#include "common/cp932.h"
#include "script/script_state.h"

namespace {

using TextStore = ScriptVm;

// The text's bytes as RegSet words from variable var on, a zero word after them.
std::string regSet(int32_t var, const std::string& bytes) {
    std::string words = "RegSet " + std::to_string(var);
    for (size_t i = 0; i <= bytes.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) w |= uint32_t(uint8_t(bytes[i + k])) << (8 * k);
        words += ", " + std::to_string(int32_t(w));
    }
    return words + "\n";
}

struct Shape {
    const char* what;
    // The source text and what an area whose text room is `room` bytes keeps of it.
    std::string (*text)(size_t room, char lead);
    std::string (*kept)(size_t room, char lead);
};

const Shape kShapes[] = {
    {"the text ends in the lead byte at the area's last text byte",
     [](size_t room, char lead) { return std::string(room - 1, 'a') + lead; },
     [](size_t room, char) { return std::string(room - 1, 'a'); }},
    {"the lead byte's character runs past the area",
     [](size_t room, char lead) { return std::string(room - 1, 'a') + lead + '\x40'; },
     [](size_t room, char) { return std::string(room - 1, 'a'); }},
    // The byte at the end is a trail byte of the lead-byte range: the character is whole.
    {"a whole character ends the area",
     [](size_t room, char lead) { return std::string(room - 2, 'a') + '\x83' + lead + "z"; },
     [](size_t room, char lead) { return std::string(room - 2, 'a') + '\x83' + lead; }},
    // Bytes after the text's own terminator are no part of it: a shorter text is kept.
    {"a shorter text", [](size_t room, char lead) { return std::string(room - 2, 'a') + lead; },
     [](size_t room, char lead) { return std::string(room - 2, 'a') + lead; }},
};

const char* const kCommands[] = {"RegSetStr", "RegPrintf", "RegStrCut bytes", "RegStrCut characters",
                                 "RegCopy of the stored area"};
constexpr int32_t kSizes = 8, kShapeCount = 4, kCommandCount = 5;

// Where a case's source text and each command's area lie: ten variables each.
int32_t sourceVar(int32_t size, int32_t shape) { return 100 + ((size - 1) * kShapeCount + shape) * 12; }
int32_t area(int32_t size, int32_t shape, int32_t command) {
    return 1000 + (((size - 1) * kShapeCount + shape) * kCommandCount + command) * 10;
}
constexpr int32_t kSentinel = 0x5A5A5A5A;

TEST_F(TextStore, EveryLeadByteEndingEveryAreaSize) {
    std::vector<int> leads;
    for (int b = 0x81; b <= 0xFC; ++b)
        if (gsx::isLeadByte(uint8_t(b))) leads.push_back(b);
    ASSERT_EQ(leads.size(), size_t(31 + 29));
    int checked = 0;
    for (const int b : leads) {
        const char lead = char(b);
        gScript.vars.fill(0);
        std::string body;
        for (int32_t size = 1; size <= kSizes; ++size) {
            const size_t room = size_t(size) * 4 - 1;
            for (int32_t k = 0; k < kShapeCount; ++k) {
                const int32_t src = sourceVar(size, k);
                body += regSet(src, kShapes[k].text(room, lead));
                const std::string s = std::to_string(size), from = std::to_string(src);
                auto to = [&](int32_t m) { return std::to_string(area(size, k, m)); };
                body += "RegSetStr " + to(0) + ", " + s + ", " + from + "\n";
                body += "RegPrintf " + to(1) + ", " + s + ", \"%s\", " + from + "\n";
                body += "RegStrCut " + to(2) + ", " + s + ", " + from + ", 0, 0, 100\n";
                body += "RegStrCut " + to(3) + ", " + s + ", " + from + ", 1, 0, 100\n";
                body += "RegCopy " + to(4) + ", " + to(0) + ", " + s + "\n";
                for (int32_t m = 0; m < kCommandCount; ++m) SCRsetVar(area(size, k, m) + size, kSentinel);
            }
        }
        run(body);
        for (int32_t size = 1; size <= kSizes; ++size) {
            const size_t room = size_t(size) * 4 - 1;
            for (int32_t k = 0; k < kShapeCount; ++k)
                for (int32_t m = 0; m < kCommandCount; ++m) {
                    SCOPED_TRACE(testing::Message() << std::hex << "lead 0x" << b << std::dec << ", size " << size
                                                    << ", " << kShapes[k].what << ", " << kCommands[m]);
                    const int32_t at = area(size, k, m);
                    EXPECT_EQ(SCRvarString(at), kShapes[k].kept(room, lead));
                    EXPECT_EQ(var(at + size), kSentinel);  // nothing past the area
                    ++checked;
                }
        }
    }
    EXPECT_EQ(checked, 60 * kSizes * kShapeCount * kCommandCount);
}

}  // namespace
