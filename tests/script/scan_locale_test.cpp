// The script scanner reads a name the same under every locale the runtime may be started in:
// in a Latin-1 locale the C library counts the bytes from 0xC0 up as letters, which are CP932
// lead bytes there, and a name must not run on into the character after it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "script/compiler.h"

namespace {

TEST(ScanLocale, ANameEndsAtACp932CharacterInALatin1Locale) {
    setenv("LOCPATH", (std::filesystem::path(GSX_BINARY_DIR) / "locales").c_str(), 1);
    const std::string was = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "en_US.ISO-8859-1"), nullptr) << "the tests' locales are made by the build";
    // "ab" then 0xE9 0x40, one CP932 character; "cd" then 0xFC 0x4B; a plain name to a space.
    struct Case {
        std::string text;
        size_t length;
    } cases[] = {{"ab\xE9\x40", 2}, {"cd\xFC\x4B x", 2}, {"Wait_1 2", 6}, {"x\xC0", 1}};
    for (const Case& c : cases) EXPECT_EQ(SCRtokenLength(c.text, 0), c.length) << c.text;
    std::setlocale(LC_CTYPE, was.c_str());
}

}  // namespace
