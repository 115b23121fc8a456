/*
 * Checks how paths are split into file name, extension and stem, how extensions and separators are
 * rewritten, and how text is copied into a fixed buffer, all without cutting a double-byte
 * character.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/cp932.h"
#include "common/path.h"

namespace {

TEST(Path, PartsStepOverTrailBytes) {
    // 0x95 0x5C is one character whose trail byte is '\'; 0x83 0x5C likewise.
    struct Case {
        const char* path;
        const char* file;
        const char* ext;
        // The path without its last dot and extension, folders included. A dot before the last
        // separator does not count, so "a.b\c" stays whole.
        const char* stem;
    } cases[] = {
        {"Graph\\abc.png", "abc.png", "png", "Graph\\abc"},
        {"a.b\\c", "c", "", "a.b\\c"},
        {"a.b/c", "c", "", "a.b/c"},
        {"C:x.y.z", "x.y.z", "z", "C:x.y"},
        {"dir\\", "", "", "dir\\"},
        {"s.\x95\x5C", "s.\x95\x5C", "\x95\x5C", "s"},
        {"\x83\x5C"
         "a.gks",
         "\x83\x5C"
         "a.gks",
         "gks",
         "\x83\x5C"
         "a"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gsx::fileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(gsx::extensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(gsx::withoutExtension(c.path), c.stem) << c.path;
    }
    EXPECT_EQ(gsx::replaceExtension("Scr\\a.gks", ".gkx"), "Scr\\a.gkx");
    EXPECT_EQ(gsx::replaceExtension("Scr\\a", ".gkx"), "Scr\\a.gkx");
    // A writable array, since the separators are replaced in place: both '/' and ':' become '\'.
    char p[] = "Graph/a:b";
    STRpathSeparators(p);
    EXPECT_STREQ(p, "Graph\\a\\b");
}

TEST(Cp932, BoundedCopyNeverSplitsACharacter) {
    // Room for four bytes and the terminator.
    char d[5];
    EXPECT_EQ(gsx::copyText(d, "abc\x95\x5C"), 3u);  // the character would end past the room
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(gsx::copyText(d,
                            "ab\x95\x5C"
                            "c"),
              4u);
    EXPECT_STREQ(d, "ab\x95\x5C");
    // A size of 1 holds only the terminator, so nothing is copied and the old text is gone.
    EXPECT_EQ(gsx::copyText(d, 1, "abc"), 0u);
    EXPECT_STREQ(d, "");
}

}  // namespace
