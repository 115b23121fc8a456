// The filling of a translated text: words put in order, or where a translation's %N$s puts them.
#include "common/i18n.h"

#include <gtest/gtest.h>

namespace {

TEST(I18n, FillsTheWordsWhereTheTextSays) {
    struct Case {
        const char* pattern;
        const char* want;
    } cases[] = {
        {"%s ended.", "Story ended."},
        {"%s: %s", "Story: 3"},
        {"%2$s, %1$s", "3, Story"},
        {"100%% of %s", "100% of Story"},
        {"%d %s %", "%d Story %"},                            // anything but %s, %N$s and %% stays as written
        {"%s %s %s", "Story 3 "},                             // a word not given is left out
        {"%9$s|%0$s", "|%0$s"},                               // so is one out of range; %0$s names none
        {"\x83Q\x81[\x83\x80%s", "\x83Q\x81[\x83\x80Story"},  // CP932 text around it
    };
    for (const Case& c : cases) EXPECT_EQ(gsx::fillText(c.pattern, {"Story", "3"}), c.want) << c.pattern;
}

}  // namespace
