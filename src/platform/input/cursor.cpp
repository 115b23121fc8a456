#include "platform/input/cursor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "host/host.h"
#include "platform/input/cursor_file.h"
#include "platform/shared_state.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_state.h"
#include "platform/platform_state.h"
#include "common/well_known.h"
#include "platform/platform_hooks.h"


namespace {

// The loaded cursor file: one desktop cursor per frame, shown step by step.
struct LoadedCursor {
    std::vector<int32_t> ids;
    std::vector<int32_t> sequence, jiffies;
    size_t step = 0;
    double nextMs = 0;
    ~LoadedCursor() {
        if (host::installed())
            for (int32_t id : ids) host::display().destroyCursor(id);
    }
};

std::unique_ptr<LoadedCursor> gLoaded;
// The file behind the cursor now loaded: a game load writes the saved path into gPlatform.cursorPath
// before it asks for that file, so the path alone cannot tell what is loaded.
std::string gLoadedPath;
int32_t gLastShown = -1, gLastOverFrame = -1;  // -1: no choice made yet
int32_t gHostCursor = 1 << 30;                 // what the desktop shows now (none known)

void setHostCursor(int32_t id) {
    if (id == gHostCursor || !host::installed()) return;
    gHostCursor = id;
    host::display().setCursor(id);
}

int32_t currentFrameId() {
    if (gPlatform.cursorHandle == kCursorArrowHandle) return host::Display::kCursorArrow;
    if (!gLoaded || gLoaded->ids.empty()) return host::Display::kCursorHidden;
    return gLoaded->ids[size_t(gLoaded->sequence[gLoaded->step])];
}

void forget() {
    gLoaded.reset();
    gPlatform.cursorHandle = 0;
    gPlatform.cursorPath[0] = 0;
    gLoadedPath.clear();
}

void setPath(std::string_view p) {
    gsx::copyText(gPlatform.cursorPath, p);
    gLoadedPath = gPlatform.cursorPath;
}

std::string withExtension(std::string_view name, const char* ext) {
    const std::string_view old = FPKext(name);
    std::string s(name);
    if (!old.empty()) s.resize(name.size() - old.size());
    else s += '.';
    return s + ext;
}

// Where a candidate is: 1 under the game folder, 2 through the alternate folder, 0 nowhere.
int32_t findLoose(const std::string& candidate, std::string& found) {
    const std::string inFolder = "Cursor\\" + candidate;
    if (FPKexists(candidate, 0, 0)) return found = candidate, 1;
    if (FPKexists(inFolder, 0, 0)) return found = inFolder, 1;
    if (FPKexists(candidate, 0, 1)) return found = candidate, 2;
    if (FPKexists(inFolder, 0, 1)) return found = inFolder, 2;
    return 0;
}

// Reads and parses a cursor file into desktop cursors; null when it is not one.
std::unique_ptr<LoadedCursor> loadFile(const std::string& path, int32_t where) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t, FpkFree> data(FPKload(path, 0, where == 2 ? 1 : 0, 0, &size));
    if (!data) return nullptr;
    CursorFile file;
    std::string error;
    if (!INPparseCursorFile({data.get(), size}, file, error)) {
        SYSdebugOut("Cursor file '%s': %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    if (!host::installed()) return nullptr;
    auto c = std::make_unique<LoadedCursor>();
    for (const CursorImage& f : file.frames) {
        const int32_t id = host::display().createCursor(f.bgra.data(), f.width, f.height, f.hotX, f.hotY);
        if (id == 0) return nullptr;
        c->ids.push_back(id);
    }
    c->sequence = std::move(file.sequence);
    c->jiffies = std::move(file.jiffies);
    c->nextMs = host::clock().nowMs() + c->jiffies[0] * 1000.0 / 60.0;
    return c;
}

// Moves an animated cursor on by the clock; true when the frame changed.
bool animate() {
    if (!gLoaded || gLoaded->sequence.size() < 2 || !host::installed()) return false;
    const double now = host::clock().nowMs();
    if (now < gLoaded->nextMs) return false;
    // After a long pause the animation goes on from now, without racing through the steps.
    const size_t before = gLoaded->step;
    for (int32_t i = 0; i < 1024 && now >= gLoaded->nextMs; ++i) {
        gLoaded->step = (gLoaded->step + 1) % gLoaded->sequence.size();
        gLoaded->nextMs += gLoaded->jiffies[gLoaded->step] * 1000.0 / 60.0;
    }
    if (now >= gLoaded->nextMs) gLoaded->nextMs = now + gLoaded->jiffies[gLoaded->step] * 1000.0 / 60.0;
    return gLoaded->step != before;
}

}  // namespace

void INPforgetCursorFile() {
    gLoaded.reset();
    gLoadedPath.clear();
    gLastShown = gLastOverFrame = -1;
    gHostCursor = 1 << 30;
}

void INPloadCursor(const char* name) {
    if (!name || !*name) {
        forget();
        return;
    }
    const std::string given(name);  // a copy: the name may be gPlatform.cursorPath itself
    std::string candidate = withExtension(given, SYSglobalFlag(kGlobalFlagCursorAni) ? "ANI" : "OVL");
    std::string found;
    int32_t where = 0;
    for (;;) {
        where = findLoose(candidate, found);
        if (where) break;
        const std::string_view ext = FPKext(candidate);
        if (gsx::equalsNoCase(ext, "ANI")) candidate = withExtension(candidate, "CUR");
        else if (gsx::equalsNoCase(ext, "CUR")) candidate = withExtension(candidate, "OVL");
        else break;
    }
    if (where) candidate = found;
    if (gPlatform.cursorHandle != 0 && gsx::equalsNoCase(candidate, gLoadedPath)) return;  // already loaded
    std::unique_ptr<LoadedCursor> c;
    // The path is kept in a 32-byte field: a longer one could not be found again.
    if (where && candidate.size() < sizeof gPlatform.cursorPath) c = loadFile(candidate, where);
    else if (where) SYSdebugOut("Cursor file '%s': path longer than 31 bytes\n", candidate.c_str());
    if (c) {
        gLoaded = std::move(c);
        gPlatform.cursorHandle = 1;
        setPath(candidate);
    } else if (gsx::equalsNoCase(given, "_arrow_")) {
        gLoaded.reset();
        gPlatform.cursorHandle = kCursorArrowHandle;
        setPath("_arrow_");
    } else {
        gLoaded.reset();
        gPlatform.cursorHandle = 0;
        setPath(candidate);
    }
    // The desktop's pointer may be showing a cursor that is gone now.
    gHostCursor = 1 << 30;
    gLastShown = -1;
}

void INPupdateCursor(int32_t force) {
    const bool frameChanged = animate();
    // The window manager owns the frame and shows its own pointer there.
    const int32_t overFrame = 0;
    const int32_t shown =
        gPlatform.cursorHandle != 0 &&
        (gPlatform.cursorShown == 1 || (gPlatform.cursorMode != 0 && (gCursorHide & 0xFF) == 0 && gMsgHidden == 0));
    if (!force && shown == gLastShown && overFrame == gLastOverFrame && !(shown && frameChanged)) return;
    gLastShown = shown;
    gLastOverFrame = overFrame;
    if (overFrame) setHostCursor(host::Display::kCursorArrow);
    else if (shown) setHostCursor(currentFrameId());
    else setHostCursor(host::Display::kCursorHidden);
}

int32_t INPsetCursorPos(int32_t x, int32_t y) {
    INPdevicePointerMoved(x, y);
    if (host::installed()) host::display().warpPointer(x, y);
    return 1;
}

int32_t INPsetMousePos(int32_t x, int32_t y) {
    INPsetCursorPos(x, y);
    return 1;
}

const WaitCursorFrame& INPadvanceWaitCursor(int32_t kind, int32_t frames) {
    if (kind < 0 || kind >= kWaitCursorKinds) kind = 0;
    int32_t& index = gPlatform.waitCursorFrame[kind];
    int32_t& counter = gPlatform.waitCursorCounter[kind];
    if (index < 0 || index >= kWaitCursorFramesPerKind) index = 0;
    counter += frames > 0 ? frames : 0;
    for (int32_t guard = 0; guard < kWaitCursorFramesPerKind + 1; ++guard) {
        const WaitCursorFrame& f = gPlatform.waitCursorFrames[kind][index];
        if (f.duration <= 0) {  // a frame without a duration stays
            counter = 0;
            break;
        }
        if (counter < f.duration) break;
        counter -= f.duration;
        const int64_t next = int64_t(index) + int64_t(f.step) + 1;
        index = (next >= 0 && next < kWaitCursorFramesPerKind) ? int32_t(next) : 0;
    }
    // A counter that could not be spent in one round of the frames is dropped.
    if (gPlatform.waitCursorFrames[kind][index].duration > 0 &&
        counter >= gPlatform.waitCursorFrames[kind][index].duration)
        counter = 0;
    return gPlatform.waitCursorFrames[kind][index];
}

void INPmouseCmd(int32_t value, const char* file) {
    if (value == 255) gPlatform.cursorShown = 1;
    else if (value == -255) gPlatform.cursorShown = 0;
    else gPlatform.cursorMode = value;
    if (file) INPloadCursor(file);
    INPupdateCursor(0);
}

void INPmPos(int32_t x, int32_t y) { INPsetMousePos(x, y); }

void INPmClip(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!gPlatform.fullScreen) return;
    // Script values: the sums are made in 64 bits; the edges are held well inside 32 bits, so
    // that the rectangle's own width and height cannot wrap either.
    auto edge = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
    auto place = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const host::Rect r{edge(x), edge(y), edge(int64_t(x) + width), edge(int64_t(y) + height)};
    INPsetMouseClip(&r, 1);
    INPsetMousePos(place(int64_t(x) + width / 2), place(int64_t(y) + 8));
}

void INPmouseReset() {
    forget();
    gPlatform.cursorMode = 0;
    gPlatform.cursorShown = 0;
    setHostCursor(host::Display::kCursorHidden);
    gLastShown = -1;
}

void INPcurCtrl(int32_t sub, std::span<const int32_t> a, const char* file) {
    switch (sub) {
        case 0x101:
            INPmouseReset();
            // The cursor's own surfaces: a picture that does not load leaves them empty.
            gPlatformHooks.freeSurf(998);
            gPlatformHooks.freeSurf(999);
            if (file) {
                gPlatformHooks.loadSurf(998, file, 0, 0);
                gPlatformHooks.loadSurf(999, file, 0, 0);
            }
            INPupdateCursor(1);
            return;
        case 0x103: {
            if (a.size() < 10) return;
            const int32_t kind = a[0], frame = a[1];
            // Script values index the table: out of range, nothing is stored.
            if (kind < 0 || kind >= kWaitCursorKinds || frame < 0 || frame >= kWaitCursorFramesPerKind) return;
            gPlatform.waitCursorFrames[kind][frame] = WaitCursorFrame{a[8], a[9], a[2], a[3], a[4], a[5], a[6], a[7]};
            INPupdateCursor(1);
            return;
        }
        case 0x203:
            if (a.size() < 2) return;
            if (a[0] < 0 || a[0] >= 8 || a[1] < 0 || a[1] >= kWaitCursorKinds) return;
            gPlatform.waitCursorKind[a[0]] = a[1];
            return;
        default: return;
    }
}
