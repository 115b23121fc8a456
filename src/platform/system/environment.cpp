/*
 * Sets up the game folder and platform words at start, and gives the rest of the program its debug
 * output and message box. Both debug printers share one formatter and differ only in the character
 * set they convert from. Reports of missing files pass through SYSdebugOut, unless a quiet scope
 * is alive on whichever thread. The message box translates type words for the host and re-bases
 * the frame clock once it is answered.
 */
#include "platform/system/environment.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/cp932.h"
#include "host/host.h"
#include "platform/files/save_folder.h"
#include "platform/input/text_helpers.h"
#include "platform/system/app_info.h"
#include "platform/system/frame_pacer.h"
#include "platform/system/frame_timer.h"
#include "platform/system/work_meter.h"
#include "platform/platform_state.h"


int32_t SYSclearSearchDirs() {
    gPlatform.altDir.clear();
    return 1;
}

// On a bad folder the two platform words are already set, but moduleDir keeps its old value.
// Without a host the desktop size is left as it was.
int32_t SYSinitEnvironment(const std::string& gameFolder) {
    gPlatform.osVersion = 0x30501;
    gPlatform.imeTextWide = 1;  // the NT family: 16-bit input-method text
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(gameFolder, ec);
    if (ec || !std::filesystem::is_directory(p, ec)) return 0;
    // Normalising can leave a trailing slash, which the loop strips; the size test keeps the root
    // folder "/" from becoming empty.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    gPlatform.moduleDir = s;  // any length: nothing is cut
    if (!SYSclearSearchDirs()) return 0;
    if (host::installed()) host::display().desktopSize(gPlatform.desktopWidth, gPlatform.desktopHeight);
    FPKinitSaveFolder();
    return 1;
}

bool SYSdebugShown() {
    // The environment is read once, at the first call; setting the variable later has no effect.
    static const bool print = std::getenv("GSX_DEBUG_OUT") != nullptr;
    return print;
}

namespace {

std::string formatted(const char* format, va_list ap) {
    va_list again;
    // The measuring pass below uses up ap, so the writing pass needs a copy taken beforehand.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    // The extra byte is for the closing zero, which lands on the string's own terminator. A format
    // error (n below 0) gives an empty string.
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, again);
    va_end(again);
    return s;
}

}  // namespace

void SYSdebugOut(const char* format, ...) {
    if (!SYSdebugShown()) return;
    const work::Uncounted reporting;
    va_list ap;
    va_start(ap, format);
    const std::string text = formatted(format, ap);
    va_end(ap);
    // The game's names are CP932: a UTF-8 terminal shows their raw bytes as nothing readable.
    std::fputs(gsx::cp932ToLocale(text).c_str(), stderr);
}

void SYSdebugOutHost(const char* format, ...) {
    if (!SYSdebugShown()) return;
    const work::Uncounted reporting;
    va_list ap;
    va_start(ap, format);
    const std::string text = formatted(format, ap);
    va_end(ap);
    std::fputs(gsx::utf8ToLocale(text).c_str(), stderr);
}

namespace {
// A count, so scopes may nest; atomic, as the picture loader's thread may ask.
std::atomic<int32_t> gQuietMissing{0};
}  // namespace

SYSquietMissing::SYSquietMissing() { ++gQuietMissing; }
SYSquietMissing::~SYSquietMissing() { --gQuietMissing; }
bool SYSmissingIsQuiet() { return gQuietMissing > 0; }

void SYSdebugMissing(std::string_view what, std::string_view name, std::string (*askedAt)()) {
    if (!SYSdebugShown() || SYSmissingIsQuiet()) return;
    const work::Uncounted reporting;
    const std::string where = askedAt ? askedAt() : std::string();
    // The views need not end in a zero, so each is printed with an explicit length.
    SYSdebugOut("%.*s:[%.*s] not found%s%.*s\n", int(what.size()), what.data(), int(name.size()), name.data(),
                where.empty() ? "" : ", asked at ", int(where.size()), where.data());
}

int32_t SYSmessageBox(std::string_view text, std::string_view caption, uint32_t type) {
    work::charge(work::kMessageBox);
    using host::Buttons;
    Buttons b = Buttons::Ok;
    // The type word packs three fields. Example: 0x124 has 4 in the low digit (YesNo), 0x20
    // (Question) and 0x100, so the second button, index 1, is the default.
    switch (type & 0xF) {
        case MB_OKCANCEL: b = Buttons::OkCancel; break;
        case MB_ABORTRETRYIGNORE: b = Buttons::AbortRetryIgnore; break;
        case MB_YESNOCANCEL: b = Buttons::YesNoCancel; break;
        case MB_YESNO: b = Buttons::YesNo; break;
        case MB_RETRYCANCEL: b = Buttons::RetryCancel; break;
        default: break;
    }
    host::Icon icon = host::Icon::None;
    switch (type & 0xF0) {
        case MB_ICONERROR: icon = host::Icon::Error; break;
        case MB_ICONQUESTION: icon = host::Icon::Question; break;
        case MB_ICONWARNING: icon = host::Icon::Warning; break;
        case MB_ICONINFORMATION: icon = host::Icon::Information; break;
        default: break;
    }
    const std::string cap = gsx::cp932ToUtf8(caption.empty() ? std::string_view(gPlatform.appTitle) : caption);
    const int32_t defaultButton = (type & 0x300) == MB_DEFBUTTON2 ? 1 : (type & 0x300) == MB_DEFBUTTON3 ? 2 : 0;
    const int32_t answer = host::dialogs().messageBox(gsx::cp932ToUtf8(text), cap, b, icon, defaultButton);
    // The scripts and the frame clock stood still while the box was up: the main loop does
    // not make that time up afterwards.
    gPlatform.paceLastTick = SYStimerNow(gPlatform.frameTimer);
    return answer;
}
