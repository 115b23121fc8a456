#pragma once
// The work a command did beyond being run, in plain commands' worth (a jump or an addition is
// one): file look-ups and the bytes read or written, pixels made or decoded, calls and module
// switches. The script runner takes it with its command count, so a never-waiting loop of
// costly commands is cut after about as much work as one of cheap ones. The count is per
// thread: what a loader or stream thread does is not the running script's.
#include <cstdint>

namespace work {

// What one step of each kind costs, in plain commands.
inline constexpr int64_t kLookup = 1500;       // a name looked for in a folder or the archives
inline constexpr int64_t kFileOpen = 1500;     // a file opened, stated or created
inline constexpr int64_t kSync = 250000;       // a written file flushed to the disk
inline constexpr int64_t kBytesPerUnit = 2;    // bytes read or written (and then parsed or made)
inline constexpr int64_t kCopyPerUnit = 16;    // bytes copied in memory
inline constexpr int64_t kPixelsPerUnit = 1;   // pixels made, filled or decoded
inline constexpr int64_t kDecodePerPixel = 8;  // a pixel decoded from a picture file, in pixels made
// A command run by its handler (not an operator, jump or If): what a handler that does much
// beside the counted work, such as walking a table or stopping every channel, costs at most.
inline constexpr int64_t kCommand = 512;
inline constexpr int64_t kLabelLookup = 48;     // a label looked for by its name
inline constexpr int64_t kCall = 8;             // a return position pushed
inline constexpr int64_t kModuleSwitch = 200;   // a module looked for by its name (a call into it, a return)
inline constexpr int64_t kModuleLoad = 100000;  // a module read into a slot (compiled first or not)
inline constexpr int64_t kTableByte = 1;        // a byte of a data table made or filled by a builder
inline constexpr int64_t kEffectPixel = 4;      // a pixel an extended effect draws (or a cell it walks)
inline constexpr int64_t kMosaicCell = 24;      // a pixel a mosaic covers or a cell it walks
inline constexpr int64_t kBlurCell = 16;        // a pixel the blur effect draws
inline constexpr int64_t kBlurPixel = 12;       // a pixel a blur averages
inline constexpr int64_t kFilterPixel = 2;      // a pixel a colour filter or a thumbnail reads
inline constexpr int64_t kMessageBox = 100000;  // a message box laid out, shown and answered
inline constexpr int64_t kCharFree = 256;       // a character record freed (its task stopped)
inline constexpr int64_t kChipStep = 256;       // a particle chip stepped, spawned or drawn
inline constexpr int64_t kSampleDecoded = 5;    // a 16-bit sample decoded from a compressed stream
inline constexpr int64_t kFontList = 1000000;   // the installed faces listed for a rebuild of the fonts
inline constexpr int64_t kFontCreate = 20000;   // a font made from its face and measured
inline constexpr int64_t kMovieOpen = 2000000;  // a movie file opened and its first picture decoded

inline thread_local int64_t tCharged = 0;

inline void charge(int64_t units) { tCharged += units; }
inline void chargeBytes(int64_t bytes) { tCharged += bytes / kBytesPerUnit; }
inline void chargeCopy(int64_t bytes) { tCharged += bytes / kCopyPerUnit; }
inline void chargePixels(int64_t pixels) { tCharged += pixels / kPixelsPerUnit; }
inline void chargeDecoded(int64_t pcmBytes) { tCharged += kSampleDecoded * (pcmBytes / 2); }

// What was charged since the last take, cleared.
inline int64_t take() {
    const int64_t w = tCharged;
    tCharged = 0;
    return w;
}

// Counts what is done in its scope as a set amount, whatever that charged: for work whose way
// depends on what earlier runs left behind (a folder made, a module compiled), so that a run
// counts as the one before it.
class Fixed {
public:
    explicit Fixed(int64_t units) : before_(take()), units_(units) {}
    ~Fixed() { tCharged = before_ + units_; }
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;

private:
    int64_t before_, units_;
};

// Counts what is done in its scope as nothing: for what only reports (the debug output and the
// reading done to word it), so that a run with it shown stops where one without it does.
class Uncounted : public Fixed {
public:
    Uncounted() : Fixed(0) {}
};

}  // namespace work
