// Opening a movie by name: resolved in the "Movie" kind; one inside an archive is copied to
// a temporary file first, since the decoder reads only real files.
#include "platform/files/file_asks.h"
#include "sound/movie_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/resolver.h"
#include "platform/platform_state.h"
#include "script/asker.h"
#include "sound/movie_layer.h"
#include "sound/sound_state.h"

namespace {

constexpr int32_t kFlagTempCopy = 0x20000;

// The movie's extension as a temporary name's: letters and digits only, at most 8.
std::string safeExtension(std::string_view path) {
    std::string ext;
    for (char ch : FPKext(path)) {
        if (ext.size() == 8) break;
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!ok) return {};
        ext += ch;
    }
    return ext;
}

// A new file in the temporary folder, made exclusively and owner-only, holding the whole
// entry; "" when it cannot be made (nothing is left behind then).
std::string writeTempCopy(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty()) return {};
    const std::string ext = safeExtension(path);
    std::string name = (folder / "ZN4XXXXXX").string();
    if (!ext.empty()) name += "." + ext;
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    // mkstemps: O_CREAT | O_EXCL, mode 0600; it gives up on its own instead of trying forever.
    const int fd = mkstemps(buf.data(), ext.empty() ? 0 : int(ext.size() + 1));
    if (fd < 0) return {};
    const std::string made(buf.data());
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool whole = done == size && ::close(fd) == 0;
    if (!whole || made.size() >= 260) {
        if (done != size) ::close(fd);
        std::filesystem::remove(made, ec);
        return {};
    }
    return made;
}

// The on-disk file of a loose resolved path, "" when there is none.
std::string looseHostPath(const std::string& resolved) {
    std::vector<std::string_view> parts;
    std::string host;
    if (!FPKsplitSafe(resolved, parts)) return {};
    if (FPKfindLoose(FPKgameRoot(), parts, LooseKind::File, host)) return host;
    if (!gPlatform.altDir.empty() && FPKfindLoose(gPlatform.altDir, parts, LooseKind::File, host)) return host;
    return {};
}

// Steps 1 and 2 of an open: the resolved path (for the requested name) and the file to open.
// tempCopy says the file is a listed temporary copy. False: nothing to open.
bool resolveMovie(const char* name, int32_t flags, std::string& resolved, std::string& file, bool& tempCopy) {
    uint32_t where = 0;
    tempCopy = false;
    FPKasked(FileAsk::Movie, name ? name : "");
    if (!FPKresolvePath(resolved, &where, name ? name : "", "Movie", kResolveStandard)) {
        SYSdebugMissing("Movie Load Error", name ? name : "", SCRaskedAt);
        return false;
    }
    if (!(where & kResolvedInArchive)) {
        file = looseHostPath(resolved);
        return true;  // a loose name that will not open leaves the slot empty later
    }
    if (!(flags & kFlagTempCopy)) {
        file.clear();  // not a real file: the slot stays empty
        return true;
    }
    uint32_t size = 0;
    std::unique_ptr<uint8_t, FpkFree> data(FPKload(resolved, 1, 1, 1, &size));
    if (!data) return false;
    file = writeTempCopy(resolved, data.get(), size);
    if (file.empty()) {
        SYSdebugOut("Movie Copy Error:[%s]\n", resolved.c_str());
        return false;
    }
    if (!MOVtempListAdd(file.c_str())) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        SYSdebugOut("Movie Copy Error:[%s] too many copies\n", resolved.c_str());
        return false;
    }
    tempCopy = true;
    return true;
}

void setRequested(int32_t s, int32_t k, const std::string& resolved) {
    char(&out)[260] = gSound.movieSlots[size_t(s)].requested[size_t(k)];
    const size_t n = std::min(resolved.size(), sizeof out - 1);
    std::memcpy(out, resolved.data(), n);
    out[n] = 0;
}

// The first source of a slot: graph, requested name, parameters and loop value.
void openFirst(int32_t s, const std::string& resolved, const std::string& file, int32_t surface, int32_t x, int32_t y,
               int32_t w, int32_t h, int32_t flags, int32_t loop) {
    MOVcreateGraph(s, file.c_str(), int32_t(uint32_t(flags) >> 16));
    // A copy whose graph failed belongs to no slot: it goes now.
    if (!gSound.movieSlots[size_t(s)].hasGraph) {
        if ((uint32_t(flags) >> 16) & kMovieSourceTempCopy) MOVtempListRemove(file.c_str());
        return;
    }
    setRequested(s, 0, resolved);
    MOVsetParams(s, surface, x, y, w, h, flags & 0xFFFF);
    MOVsetUserValue(s, loop);
}

// Finds the movie an open into slot s plays: -1 when the open goes on, else what it returns
// (a slot out of range takes nothing, and the movie's temporary file goes).
int32_t resolveForSlot(int32_t s, const char* name, int32_t flags, std::string& resolved, std::string& file) {
    bool temp;
    if (!resolveMovie(name, flags, resolved, file, temp)) return 0;
    if (s < 0 || s >= kMovieSlots) {
        if (temp) MOVtempListRemove(file.c_str());
        return 1;
    }
    return -1;
}

}  // namespace

int32_t MOVopen(int32_t s, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
                int32_t loop) {
    std::string resolved, file;
    if (const int32_t done = resolveForSlot(s, name, flags, resolved, file); done >= 0) return done;
    openFirst(s, resolved, file, surface, x, y, w, h, flags, loop);
    MOVplay(s);
    return 1;
}

int32_t MOVopenLayer(int32_t s, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t flags, int32_t loop, float alpha) {
    std::string resolved, file;
    if (const int32_t done = resolveForSlot(s, name, flags, resolved, file); done >= 0) return done;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    if (m.streamCount == 0) {
        openFirst(s, resolved, file, surface, x, y, w, h, flags, loop);
        return 1;
    }
    if (m.streamCount < kMovieSources) setRequested(s, m.streamCount, resolved);
    MOVaddSource(s, file.c_str(), int32_t(uint32_t(flags) >> 16), x, y, w, h, alpha);
    return 1;
}
