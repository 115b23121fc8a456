/*
 * Keeps a fixed table of ids, each holding either a string or an integer. Two arrays run parallel
 * to kIds, and the low byte of an id decides which of them counts. The public setters check the
 * kind before they store. Entry 0 is also copied to gPlatform.appTitle, which reaches the window
 * only when SYSapplyAppTitle is called.
 */
#include "platform/system/app_info.h"

#include <array>

#include "common/cp932.h"
#include "host/host.h"
#include "platform/platform_state.h"


namespace {

// 27 entries; within a group of 256 ids, k = 0 and 1 are strings and k = 2 and 3 integers.
constexpr std::array<int32_t, 27> kIds = {0,    256,  257,  258,  259,  512,  513,  514,  515,
                                          768,  769,  770,  771,  1024, 1025, 1026, 1027, 1280,
                                          1281, 1536, 1537, 1792, 4096, 4352, 4608, 4864, 5120};
std::array<std::string, 27> gStrings;
std::array<int32_t, 27> gInts{};

int32_t indexOf(int32_t id) {
    for (size_t i = 0; i < kIds.size(); ++i)
        if (kIds[i] == id) return int32_t(i);
    return -1;
}

// Example: 257 & 0xFF is 1, a string; 258 gives 2, an integer; 4096 gives 0, a string again.
bool isStringId(int32_t id) { return (id & 0xFF) < 2; }

void setString(int32_t id, std::string_view s) {
    const int32_t i = indexOf(id);
    if (i < 0) return;
    gStrings[size_t(i)] = std::string(s.substr(0, gsx::safeCut(s, 255)));
    if (id == 0) gPlatform.appTitle = gStrings[size_t(i)];
}

void setInt(int32_t id, int32_t v) {
    const int32_t i = indexOf(id);
    if (i >= 0) gInts[size_t(i)] = v;
}

}  // namespace

void SYSinitAppInfo() {
    // Ids without a default below end up empty or 0, and a repeated call also undoes what scripts
    // changed.
    for (auto& s : gStrings) s.clear();
    gInts.fill(0);
    setString(0, product::kTitle);
    setString(256, product::kVersionFormat);
    setString(257, product::kShortName);
    setInt(258, product::kMajorVersion);
    setInt(259, product::kMinorVersion);
    setString(1280, product::kCopyrightFormat);
    setString(1281, product::kCopyrightLine);
    setString(1536, product::kWebFormat);
    setString(1537, product::kWebAddress);
}

int32_t SYSappInfoKind(int32_t id) {
    if (indexOf(id) < 0) return 0;
    return isStringId(id) ? 1 : 2;
}

std::string SYSappInfoString(int32_t id) {
    const int32_t i = indexOf(id);
    return (i >= 0 && isStringId(id)) ? gStrings[size_t(i)] : std::string();
}

// An unknown id, a string id and a stored 0 all give 0; SYSappInfoKind tells them apart.
int32_t SYSappInfoInt(int32_t id) {
    const int32_t i = indexOf(id);
    return (i >= 0 && !isStringId(id)) ? gInts[size_t(i)] : 0;
}

void SYSsetAppInfoString(int32_t id, std::string_view s) {
    if (SYSappInfoKind(id) == 1) setString(id, s);
}

void SYSsetAppInfoInt(int32_t id, int32_t v) {
    if (SYSappInfoKind(id) == 2) setInt(id, v);
}

void SYSapplyAppTitle() {
    if (host::installed()) host::display().setTitle(gsx::cp932ToUtf8(gPlatform.appTitle));
}
