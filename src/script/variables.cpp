#include "script/variables.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "platform/system/work_meter.h"
#include "script/script_state.h"


namespace {
uint8_t* tableBytes() { return reinterpret_cast<uint8_t*>(gScript.vars.data()); }
constexpr size_t kTableBytes = size_t(kVarCount) * 4;
}  // namespace

std::string SCRvarString(int32_t var) {
    if (var < 0 || var >= kVarCount) return {};
    const uint8_t* b = tableBytes() + size_t(var) * 4;
    const size_t room = kTableBytes - size_t(var) * 4;
    const void* nul = std::memchr(b, 0, room);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - b) : room;
    return std::string(reinterpret_cast<const char*>(b), n);
}

namespace {
// The bytes of text kept in an area of room text bytes. A text that reaches the area's last
// text byte keeps whole characters only: a lead byte whose trail byte would lie past the area,
// or that ends the text there, goes. A shorter text is kept as it stands.
size_t keptBytes(std::string_view text, size_t room) {
    if (text.size() < room) return text.size();
    size_t i = 0;
    while (i < room) {
        if (!gsx::isLeadByte(uint8_t(text[i]))) ++i;
        else if (i + 1 < room) i += 2;
        else break;
    }
    return i;
}
}  // namespace

size_t SCRstoreText(int32_t var, int32_t size, std::string_view text) {
    if (var < 0 || var >= kVarCount || size <= 0) return 0;
    const size_t areaVars = std::min<size_t>(size_t(size), size_t(kVarCount - var));
    const size_t n = keptBytes(text, areaVars * 4 - 1);
    uint8_t* b = tableBytes() + size_t(var) * 4;
    // The text was made to be stored: as many bytes written.
    work::chargeBytes(int64_t(text.size()));
    if (n) std::memcpy(b, text.data(), n);
    b[n] = 0;
    return n;
}
