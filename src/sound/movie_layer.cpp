// The movie slots over the host's movie sources. A slot's record is plain data (the state
// stack copies it); its sources and its lock live beside it, by slot number.
#include "sound/movie_layer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "common/cp932.h"
#include "graphics/draw_list.h"
#include "graphics/movie_lock.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "sound/movie_archive.h"
#include "sound/sound_manager.h"
#include "sound/sound_state.h"


namespace {

// Indexed by slot, then source. Source 0 is the main video: its size and position stand for the
// slot.
std::array<std::array<std::unique_ptr<host::MovieSource>, kMovieSources>, kMovieSlots> gMovieSources;
// Lent to the graphics code through gMovieLockHooks; MOVclose takes a slot's lock while it
// destroys the sources.
std::array<std::mutex, kMovieSlots> gMovieLocks;
std::array<std::array<MovieSlot, kMovieSlots>, kMovieStackDepth> gMovieStack{};
// Index of the next free level of gMovieStack; 0 is empty.
int32_t gMovieStackDepth = 0;
// While the layer is released at the game's end the screen keeps its last picture.
bool gMovieGameEnding = false;

// MOVclose, MOVstop and MOVpause read a negative number as all slots, before they get to this
// test.
bool validSlot(int32_t s) { return s >= 0 && s < kMovieSlots; }

host::Movies* hostMovies() { return host::installed() ? host::current().movies.get() : nullptr; }

void copyName(char (&out)[260], const char* in) {
    const std::string_view v = in ? std::string_view(in) : std::string_view();
    // At most 259 bytes, which leaves room for the terminating zero.
    const size_t n = gsx::safeCut(v, sizeof out - 1);
    std::memcpy(out, v.data(), n);
    out[n] = 0;
}

// The line is passed as an argument, so a percent sign in it is not read as a format.
void debugLine(const char* line) { SYSdebugOutHost("%s\n", line); }

// The size a slot shows: its own width and height, or the video's where they are below 0.
void shownSize(int32_t s, int32_t& w, int32_t& h) {
    const MovieSlot& m = gSound.movieSlots[size_t(s)];
    const host::MovieSource* src = gMovieSources[size_t(s)][0].get();
    // With width -1 a 640 pixel wide video shows 640; a width of 0 is taken as it stands. Without
    // a first source a negative size becomes 0.
    w = m.width >= 0 ? m.width : (src ? src->width() : 0);
    h = m.height >= 0 ? m.height : (src ? src->height() : 0);
}

// Puts the slot's window on the screen (or takes it off) as the record says.
void showWindow(int32_t s) {
    host::Movies* movies = hostMovies();
    if (!movies) return;
    const MovieSlot& m = gSound.movieSlots[size_t(s)];
    if (!m.windowShown) {
        movies->hideWindow(s);
        return;
    }
    int32_t w, h;
    shownSize(s, w, h);
    std::array<host::MovieLayer, kMovieSources> layers{};
    int32_t n = 0;
    for (int32_t k = 0; k < m.streamCount && k < kMovieSources; ++k) {
        host::MovieSource* src = gMovieSources[size_t(s)][size_t(k)].get();
        if (!src) continue;
        const MovieRectF& r = m.rects[size_t(k)];
        // n grows for sources that exist, so the layers are packed without gaps and keep the order
        // of the sources.
        layers[size_t(n++)] = host::MovieLayer{src, r.left, r.top, r.right, r.bottom, m.alphas[size_t(k)]};
    }
    // The right and bottom edges are summed in 64 bits and clamped: x 2147483647 plus width 640
    // stays 2147483647 and does not wrap to a negative edge.
    auto edge = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    movies->setWindow(s, host::Rect{m.x, m.y, edge(int64_t(m.x) + w), edge(int64_t(m.y) + h)},
                      {layers.data(), size_t(n)});
}

template <typename F>
void eachSource(int32_t s, F&& f) {
    for (auto& src : gMovieSources[size_t(s)])
        if (src) f(*src);
}

bool completed(int32_t s) {
    bool all = true;
    // The slot is complete when all its sources are. The call stands left of the &&, so each
    // source is asked even after one said no.
    eachSource(s, [&](host::MovieSource& src) { all = src.completed() && all; });
    return all;
}

// A new source for path: a loose file, or an archive's entry read in place.
std::unique_ptr<host::MovieSource> openSource(host::Movies& movies, const char* path, int32_t flags,
                                              std::shared_ptr<host::MovieBytes> bytes, std::string& error) {
    const std::string name = path ? path : "";
    work::charge(work::kMovieOpen);
    if (!(flags & kMovieSourceArchived)) return movies.open(name, error);
    // MOVpopState passes no bytes when it rebuilds a slot, so the entry is fetched again by its
    // name.
    if (!bytes) {
        // A rebuild reads the entry again; counted as nothing, as reopening its copy was.
        work::Uncounted again;
        bytes = MOVarchiveBytes(name.c_str(), 0);
    }
    if (!bytes) {
        error = "cannot read the archive's entry";
        return nullptr;
    }
    return movies.open(std::move(bytes), name, error);
}

// Does nothing when there is no host or no display.
void refreshScreen() {
    if (host::installed() && host::current().display) host::display().refresh();
}

}  // namespace

int32_t MOVinit() {
    // Starts from empty slots and an empty state stack, closing whatever was open.
    MOVreleaseAll();
    host::Movies::setLog(&debugLine);
    // Through these hooks the graphics code finds the movie drawn to a surface and holds its slot
    // while it uses the sources.
    gMovieLockHooks.findBySurface = &MOVfindBySurface;
    gMovieLockHooks.lock = [](int32_t s) {
        // A bad number, such as the -1 MOVfindBySurface returns for no match, is ignored here and
        // in unlock alike, so the pair stays balanced.
        if (validSlot(s)) gMovieLocks[size_t(s)].lock();
    };
    gMovieLockHooks.unlock = [](int32_t s) {
        if (validSlot(s)) gMovieLocks[size_t(s)].unlock();
    };
    return 1;
}

int32_t MOVreleaseAll() {
    // Has to come before the records are cleared: MOVclose skips slots whose hasGraph is 0, and
    // their sources and windows would stay.
    MOVclose(-1);
    gSound.movieSlots = {};
    gMovieStack = {};
    gMovieStackDepth = 0;
    return 1;
}

int32_t MOVreleaseAtGameEnd() {
    // Makes MOVclose leave out the redraw and refresh; set back once all slots are closed.
    gMovieGameEnding = true;
    MOVreleaseAll();
    gMovieGameEnding = false;
    return 1;
}

int32_t MOVcreateGraph(int32_t s, const char* path, int32_t flags, std::shared_ptr<host::MovieBytes> bytes) {
    if (!validSlot(s)) return 0;
    // The old movie goes before the new one opens, so a failed open leaves the slot empty.
    MOVclose(s);
    host::Movies* movies = hostMovies();
    if (!movies) return 0;
    std::string error;
    auto src = openSource(*movies, path, flags, std::move(bytes), error);
    if (!src) {
        SYSdebugOutHost("Movie Open Error:[%s] %s\n", path ? path : "", error.c_str());
        return 0;
    }
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    gMovieSources[size_t(s)][0] = std::move(src);
    // Set after the source has opened. The other functions take this field as the sign that the
    // slot is in use.
    m.hasGraph = 1;
    m.streamCount = 1;
    m.x = m.y = 0;
    m.loop = m.playing = m.paused = 0;
    copyName(m.opened[0], path);
    m.sourceFlags[0] = flags;
    m.windowShown = 1;
    // Rectangles are fractions of the shown size, so 0, 0, 1, 1 fills the window.
    m.rects[0] = {0, 0, 1, 1};
    m.alphas[0] = 1.0f;
    m.lockCreated = 1;
    return 1;
}

// Returns 1 on every path; whether a source was added shows in streamCount. x, y, w and h are
// pixels within the slot's shown size.
int32_t MOVaddSource(int32_t s, const char* path, int32_t flags, int32_t x, int32_t y, int32_t w, int32_t h,
                     float alpha, std::shared_ptr<host::MovieBytes> bytes) {
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 1;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    const int32_t k = m.streamCount;
    if (k >= kMovieSources) {
        SYSdebugOutHost("Movie Source Error:[%s] slot %d has %d sources\n", path ? path : "", s, kMovieSources);
        return 1;
    }
    // Name and flags are written before the open. If it fails, streamCount stays as it was and the
    // next call overwrites this entry.
    copyName(m.opened[size_t(k)], path);
    m.sourceFlags[size_t(k)] = flags;
    // Relative to the size the slot shows; a slot that shows nothing gives nothing.
    int32_t W, H;
    shownSize(s, W, H);
    // In a 640x480 slot, x 160, y 120, w 320, h 240 becomes 0.25, 0.25, 0.75, 0.75.
    MovieRectF r{0, 0, 0, 0};
    if (W > 0 && H > 0)
        r = {float(x) / float(W), float(y) / float(H), float(int64_t(x) + w) / float(W),
             float(int64_t(y) + h) / float(H)};
    m.rects[size_t(k)] = r;
    m.alphas[size_t(k)] = alpha;
    host::Movies* movies = hostMovies();
    std::string error;
    auto src = movies ? openSource(*movies, path, flags, std::move(bytes), error) : nullptr;
    if (!src) {
        SYSdebugOutHost("Movie Open Error:[%s] %s\n", path ? path : "", error.c_str());
        return 1;
    }
    gMovieSources[size_t(s)][size_t(k)] = std::move(src);
    m.streamCount = k + 1;
    // A source joining a running movie starts at once, or waits for the resume if the movie is
    // paused. Otherwise MOVplay starts it and shows the window.
    if (m.playing) {
        host::MovieSource& added = *gMovieSources[size_t(s)][size_t(k)];
        if (!m.paused) added.run();
        showWindow(s);
    }
    return 1;
}

int32_t MOVclose(int32_t s) {
    if (s < 0) {
        for (int32_t i = 0; i < kMovieSlots; ++i) MOVclose(i);
        return 1;
    }
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    // Stays 1 until the end of the close.
    gSound.movieClosing = 1;
    MOVstop(s);
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    // Kept aside because the record is cleared before it is needed.
    const bool wasShown = m.windowShown != 0;
    // The window's layers hold plain pointers to the sources, so it is taken down before they are
    // destroyed.
    if (host::Movies* movies = hostMovies()) movies->hideWindow(s);
    {
        // The sources' threads end here, before the record is cleared.
        std::lock_guard g(gMovieLocks[size_t(s)]);
        for (auto& src : gMovieSources[size_t(s)]) src.reset();
    }
    m = MovieSlot{};
    // Undoes the drawing stop that MOVplay sets for a shown window.
    gGraphics.draw.noDraw = 0;
    if (wasShown && !gMovieGameEnding) {
        // The page under the window shows again.
        gGraphics.draw.redrawAll = 1;
        refreshScreen();
    }
    gSound.movieClosing = 0;
    return 1;
}

// Changes the record alone; the window follows when showWindow next runs, from MOVplay or from
// MOVaddSource during play. A negative w or h means the video's own size.
int32_t MOVsetParams(int32_t s, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t shown) {
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    m.targetSurface = surface;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.windowShown = shown;
    return 1;
}

int32_t MOVsetUserValue(int32_t s, int32_t loop) {
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    // Read by MOVpollEvents when the movie ends: any value but 0 starts it again.
    gSound.movieSlots[size_t(s)].loop = loop;
    return 1;
}

int32_t MOVplay(int32_t s) {
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    // "ef..." movies follow the sound-effect masters, every other the music masters.
    std::string_view file(m.requested[0]);
    if (const size_t sep = gsx::findLastSeparator(file); sep != std::string_view::npos) file.remove_prefix(sep + 1);
    // Setting bit 0x20 folds upper case to lower, so "EF01" and "ef01" both count as effects. The
    // directory was cut off above, so a folder's name has no say.
    const bool effect = file.size() >= 2 && (file[0] | 0x20) == 'e' && (file[1] | 0x20) == 'f';
    // Worked out wide: a script's master far above 100 must not wrap into a silent level.
    const int64_t L = gSound.masterVolumes[effect ? 2 : 4], R = gSound.masterVolumes[effect ? 3 : 5];
    const auto word = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The louder side sets the volume and the difference sets the pan: left 80 and right 50 give
    // volume -2000 and balance -3000.
    const int32_t volume = word(std::max(L, R) * 100 - 10000), balance = word((R - L) * 100);
    eachSource(s, [&](host::MovieSource& src) {
        src.setVolume(volume);
        src.setPan(balance);
    });
    // The window is set up before the sources run, so it is in place for the first pictures.
    showWindow(s);
    if (m.windowShown) gGraphics.draw.noDraw = 1;
    m.playing = 1;
    eachSource(s, [](host::MovieSource& src) { src.run(); });
    refreshScreen();
    return 1;
}

// Leaves the sources open and the window up; MOVclose removes them.
int32_t MOVstop(int32_t s) {
    if (s < 0) {
        for (int32_t i = 0; i < kMovieSlots; ++i) MOVstop(i);
        return 1;
    }
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    eachSource(s, [](host::MovieSource& src) { src.stop(); });
    gSound.movieSlots[size_t(s)].playing = 0;
    return 1;
}

int32_t MOVpause(int32_t s, int32_t on) {
    if (s < 0) {
        for (int32_t i = 0; i < kMovieSlots; ++i) MOVpause(i, on);
        return 1;
    }
    if (!validSlot(s) || !gSound.movieSlots[size_t(s)].hasGraph) return 0;
    MovieSlot& m = gSound.movieSlots[size_t(s)];
    // Both directions need a playing movie and a real change of state, so a repeated pause or
    // resume does nothing.
    if (on && m.playing && !m.paused) {
        // The picture held is the one of the moment paused.
        eachSource(s, [](host::MovieSource& src) {
            src.pause();
            src.update();
        });
        m.paused = 1;
        if (m.windowShown) refreshScreen();
    } else if (!on && m.playing && m.paused) {
        eachSource(s, [](host::MovieSource& src) { src.run(); });
        m.paused = 0;
    }
    return 1;
}

// A paused movie still counts, since pausing leaves playing at 1.
int32_t MOVanyActive() {
    return std::any_of(gSound.movieSlots.begin(), gSound.movieSlots.end(),
                       [](const MovieSlot& m) { return m.playing != 0; })
               ? 1
               : 0;
}

int32_t MOVpollEvents() {
    // Becomes 1 for a movie that was running when this call reached it, even if it ends and closes
    // here.
    int32_t any = 0;
    bool changed = false;
    for (int32_t s = 0; s < kMovieSlots; ++s) {
        MovieSlot& m = gSound.movieSlots[size_t(s)];
        if (!m.hasGraph || !m.playing || m.paused) continue;
        any = 1;
        // update() stands left of the ||, so each source advances even after another has reported
        // a new picture.
        eachSource(s, [&](host::MovieSource& src) { changed = src.update() || changed; });
        if (!completed(s)) continue;
        if (m.loop) {
            eachSource(s, [](host::MovieSource& src) {
                src.seek(0);
                src.run();
            });
            changed = true;
        } else {
            MOVstop(s);
            // Clears the record behind m, so nothing of the movie may be read after this.
            MOVclose(s);
        }
    }
    host::Movies* movies = hostMovies();
    // One refresh serves all slots.
    if (changed && movies && movies->anyWindow()) refreshScreen();
    return any;
}

int32_t MOVfindBySurface(int32_t n) {
    for (int32_t s = 0; s < kMovieSlots; ++s) {
        const MovieSlot& m = gSound.movieSlots[size_t(s)];
        // The lowest matching slot wins when several movies share a surface.
        if (m.hasGraph && m.playing && m.targetSurface == n) return s;
    }
    return -1;
}

// Returns -1 for a bad slot or one without a first source. MOVpushState stores the value and
// MOVpopState hands it back to seek.
int64_t MOVposition(int32_t s) {
    if (!validSlot(s) || !gMovieSources[size_t(s)][0]) return -1;
    return gMovieSources[size_t(s)][0]->position();
}

int32_t MOVpushState() {
    // A full stack saves nothing and pauses nothing, yet still returns 1.
    if (gMovieStackDepth >= kMovieStackDepth) return 1;
    for (int32_t s = 0; s < kMovieSlots; ++s) {
        MovieSlot& m = gSound.movieSlots[size_t(s)];
        if (!m.hasGraph || !m.playing) continue;
        // A slot already saved and not restored since keeps its first position when states are
        // pushed on top of each other.
        if (!m.positionSaved) m.savedPosition = MOVposition(s);
        // Must be read before MOVpause sets paused. With two pushes over a running movie, the
        // first level stores 0 and the second 1, so the inner pop restores it paused and the outer
        // one running.
        m.pausedWhenSaved = m.paused;
        MOVpause(s, 1);
        m.positionSaved = 1;
    }
    // The whole slot array is copied, but no sources: popping opens them again from the stored
    // names and flags.
    gMovieStack[size_t(gMovieStackDepth++)] = gSound.movieSlots;
    return 1;
}

int32_t MOVpopState() {
    if (gMovieStackDepth <= 0) return 1;
    std::array<MovieSlot, kMovieSlots>& saved = gMovieStack[size_t(--gMovieStackDepth)];
    for (int32_t s = 0; s < kMovieSlots; ++s) {
        const MovieSlot& v = saved[size_t(s)];
        // Slots that held no playing movie at the push are left as they are now.
        if (!v.hasGraph || !v.playing || !v.positionSaved) continue;
        MovieSlot& m = gSound.movieSlots[size_t(s)];
        MOVclose(s);
        for (int32_t k = 0; k < v.streamCount && k < kMovieSources; ++k) {
            if (k == 0) {
                // Without the main video the further sources are not tried, and the hasGraph test
                // after the loop skips the slot.
                if (!MOVcreateGraph(s, v.opened[0], v.sourceFlags[0])) break;
                // The size has to be back before further sources are added, because their
                // rectangles are worked out from it.
                MOVsetParams(s, v.targetSurface, v.x, v.y, v.width, v.height, v.windowShown);
                MOVsetUserValue(s, v.loop);
                // Restored before MOVplay, which picks the master volumes by this name.
                std::memcpy(m.requested, v.requested, sizeof m.requested);
                continue;
            }
            int32_t W, H;
            shownSize(s, W, H);
            const MovieRectF& r = v.rects[size_t(k)];
            // MOVaddSource wants pixels, so the fractions are turned back: width 640 with left
            // 0.25 and right 0.75 gives x 160 and w 320.
            MOVaddSource(s, v.opened[size_t(k)], v.sourceFlags[size_t(k)], int32_t(float(W) * r.left),
                         int32_t(float(H) * r.top), int32_t(float(W) * (r.right - r.left)),
                         int32_t(float(H) * (r.bottom - r.top)), v.alphas[size_t(k)]);
        }
        if (!m.hasGraph) continue;
        MOVplay(s);
        // All sources of the slot go to the one position saved from the first.
        eachSource(s, [&](host::MovieSource& src) { src.seek(v.savedPosition); });
        // Paused after the seek, so the picture held is the one at the saved position.
        if (v.pausedWhenSaved) MOVpause(s, 1);
        // Lets the next push record a fresh position.
        m.positionSaved = 0;
        refreshScreen();  // the picture of the saved position, also when paused
    }
    saved = {};
    return 1;
}
