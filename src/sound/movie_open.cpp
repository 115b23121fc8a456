// Opening a movie by name: resolved in the "Movie" kind; one inside an archive is read where
// it lies in the archive, with no copy of it written anywhere.
#include "platform/files/file_asks.h"
#include "sound/movie_open.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/loose_files.h"
#include "platform/files/path_safety.h"
#include "platform/files/resolver.h"
#include "platform/platform_state.h"
#include "script/asker.h"
#include "sound/movie_archive.h"
#include "sound/movie_layer.h"
#include "sound/sound_state.h"

namespace {

// Asks that a movie inside an archive be played (read in place); without it the slot stays empty.
constexpr int32_t kFlagArchived = 0x20000;

// The on-disk file of a loose resolved path, "" when there is none.
std::string looseHostPath(const std::string& resolved) {
    std::vector<std::string_view> parts;
    std::string host;
    if (!FPKsplitSafe(resolved, parts)) return {};
    if (FPKfindLoose(FPKgameRoot(), parts, LooseKind::File, host)) return host;
    if (!gPlatform.altDir.empty() && FPKfindLoose(gPlatform.altDir, parts, LooseKind::File, host)) return host;
    return {};
}

// Steps 1 and 2 of an open: the resolved path (for the requested name) and the file to open,
// or for an archived movie its bytes. False: nothing to open.
bool resolveMovie(const char* name, int32_t flags, std::string& resolved, std::string& file,
                  std::shared_ptr<host::MovieBytes>& bytes) {
    uint32_t where = 0;
    FPKasked(FileAsk::Movie, name ? name : "");
    if (!FPKresolvePath(resolved, &where, name ? name : "", "Movie", kResolveStandard)) {
        SYSdebugMissing("Movie Load Error", name ? name : "", SCRaskedAt);
        return false;
    }
    if (!(where & kResolvedInArchive)) {
        file = looseHostPath(resolved);
        return true;  // a loose name that will not open leaves the slot empty later
    }
    if (!(flags & kFlagArchived)) {
        file.clear();  // not a real file: the slot stays empty
        return true;
    }
    bytes = MOVarchiveBytes(resolved.c_str(), 1);
    if (!bytes) return false;
    file = resolved;
    return true;
}

// The source flags of an open: its high half, where the archived bit stays only on an entry
// of an archive (a loose movie opened with it is a loose file all the same).
int32_t sourceFlags(int32_t flags, bool archived) {
    const int32_t f = int32_t(uint32_t(flags) >> 16);
    return archived ? f : f & ~kMovieSourceArchived;
}

void setRequested(int32_t s, int32_t k, const std::string& resolved) {
    char(&out)[260] = gSound.movieSlots[size_t(s)].requested[size_t(k)];
    const size_t n = std::min(resolved.size(), sizeof out - 1);
    std::memcpy(out, resolved.data(), n);
    out[n] = 0;
}

// The first source of a slot: graph, requested name, parameters and loop value.
void openFirst(int32_t s, const std::string& resolved, const std::string& file, std::shared_ptr<host::MovieBytes> bytes,
               int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags, int32_t loop) {
    const int32_t f = sourceFlags(flags, bytes != nullptr);
    MOVcreateGraph(s, file.c_str(), f, std::move(bytes));
    if (!gSound.movieSlots[size_t(s)].hasGraph) return;
    setRequested(s, 0, resolved);
    MOVsetParams(s, surface, x, y, w, h, flags & 0xFFFF);
    MOVsetUserValue(s, loop);
}

// Finds the movie an open into slot s plays: -1 when the open goes on, else what it returns
// (a slot out of range takes nothing).
int32_t resolveForSlot(int32_t s, const char* name, int32_t flags, std::string& resolved, std::string& file,
                       std::shared_ptr<host::MovieBytes>& bytes) {
    if (!resolveMovie(name, flags, resolved, file, bytes)) return 0;
    return s < 0 || s >= kMovieSlots ? 1 : -1;
}

}  // namespace

int32_t MOVopen(int32_t s, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
                int32_t loop) {
    std::string resolved, file;
    std::shared_ptr<host::MovieBytes> bytes;
    if (const int32_t done = resolveForSlot(s, name, flags, resolved, file, bytes); done >= 0) return done;
    openFirst(s, resolved, file, std::move(bytes), surface, x, y, w, h, flags, loop);
    MOVplay(s);
    return 1;
}

int32_t MOVopenLayer(int32_t s, const char* name, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t flags, int32_t loop, float alpha) {
    std::string resolved, file;
    std::shared_ptr<host::MovieBytes> bytes;
    if (const int32_t done = resolveForSlot(s, name, flags, resolved, file, bytes); done >= 0) return done;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    if (m.streamCount == 0) {
        openFirst(s, resolved, file, std::move(bytes), surface, x, y, w, h, flags, loop);
        return 1;
    }
    if (m.streamCount < kMovieSources) setRequested(s, m.streamCount, resolved);
    const int32_t f = sourceFlags(flags, bytes != nullptr);
    MOVaddSource(s, file.c_str(), f, x, y, w, h, alpha, std::move(bytes));
    return 1;
}
