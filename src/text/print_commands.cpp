// SPrintf: a formatted line of script values onto a surface.
#include <array>

#include "script/args.h"
#include "script/runner.h"
#include "text/print_rect.h"
#include "text/text_commands.h"

void CmdSPrintf(ArgCursor& c) {
    int32_t surface = 0;
    std::array<int32_t, 12> a{};
    SCRgetInt(c, surface);
    for (int32_t& v : a) SCRgetInt(c, v);
    char fmt[kFmtBufferCap];  // the copy ends the text; only a missing one needs the end here
    fmt[0] = 0;
    SCRgetStr(c, fmt);
    // The values go on raw, so that each formats by its own tag.
    std::array<ScrToken, 16> values{};
    size_t n = 0;
    while (SCRhasArg(c) && n < values.size()) SCRgetArg(c, values[n++]);
    if (SCRreplayGuarded()) return;
    const TxtPrintBox box{surface, 0,    0, a[2], a[3], a[0], a[1],  1,    a[4],
                          a[5],    a[6], 1, a[7], a[8], a[9], a[10], a[11]};
    TXTprintf(box, fmt, std::span<const ScrToken>(values.data(), n));
}
