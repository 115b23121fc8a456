#pragma once
// The environment probe, the debug output and the message box.
#include <cstdint>
#include <string>
#include <string_view>

// Fills the globals above for the game folder; 0 when the folder does not exist.
int32_t SYSinitEnvironment(const std::string& gameFolder);
int32_t SYSclearSearchDirs();

// Load and compile errors are handed here. They are discarded, unless GSX_DEBUG_OUT is set
// in the environment, which prints them to stderr for game authors. The text is CP932, as the
// game's names are; it is written in the locale's character set (UTF-8).
void SYSdebugOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for text of the host (its file paths, a library's messages), which is UTF-8 already.
void SYSdebugOutHost(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether the debug output is shown, so that a caller can skip working out what nobody reads.
bool SYSdebugShown();
// A file the game asked for and that is not there: "WHAT:[NAME] not found", then ", asked at
// WHERE" when askedAt gives a place. Left out while a SYSquietMissing lives. askedAt is called
// only when the line is shown: finding the line that asked may read a script's source.
void SYSdebugMissing(std::string_view what, std::string_view name, std::string (*askedAt)() = nullptr);
// The engine's own optional files (the archives, the cursor picture, the system sounds) are
// looked for under one of these: a correct game may lack every one of them.
class SYSquietMissing {
public:
    SYSquietMissing();
    ~SYSquietMissing();
    SYSquietMissing(const SYSquietMissing&) = delete;
    SYSquietMissing& operator=(const SYSquietMissing&) = delete;
};
bool SYSmissingIsQuiet();

// Message-box type words, as the callers pass them.
enum : uint32_t {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};
// Shows a message box (text and caption in CP932; an empty caption means the window title)
// and returns the answer (host::Answer numbering: 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No).
int32_t SYSmessageBox(std::string_view text, std::string_view caption, uint32_t type);
