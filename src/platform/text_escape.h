#pragma once
// Text that text drawing must print as it stands: a '\' before every '#' and every '\',
// stepping over double-byte characters (a trail byte 0x5C is not a backslash); at most
// 1,023 bytes, cut by whole characters.
#include <string>
#include <string_view>

std::string STRescapeTextA(std::string_view cp932);
