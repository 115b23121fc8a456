#include "host/sdl/sdl_box_place.h"

#include <SDL.h>

#include "host/sdl/sdl_x11.h"

// X last: its macros (None, Bool, Status) would break headers included after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace host {

namespace {

// The box's outer rectangle in root coordinates: with the frame the desktop reports around it.
bool outerRect(::Display* d, ::Window w, ::Window root, Rect& out) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) return false;
    long frame[4] = {0, 0, 0, 0};
    x11FrameExtents(d, w, frame);
    out = Rect{int32_t(x - frame[0]), int32_t(y - frame[2]), int32_t(x + a.width + frame[1]),
               int32_t(y + a.height + frame[3])};
    return true;
}

// The shown windows that are boxes of the owner: transient for it, at the top or one level
// down (inside a desktop's frame).
void findBoxes(::Display* d, ::Window root, ::Window owner, std::vector<::Window>& out) {
    out.clear();
    ::Window r = 0, parent = 0, *tops = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &r, &parent, &tops, &n)) return;
    auto check = [&](::Window w) {
        ::Window t = 0;
        if (XGetTransientForHint(d, w, &t) && t == owner) out.push_back(w);
    };
    for (unsigned i = 0; i < n; ++i) {
        check(tops[i]);
        ::Window* kids = nullptr;
        unsigned k = 0;
        if (XQueryTree(d, tops[i], &r, &parent, &kids, &k)) {
            for (unsigned j = 0; j < k; ++j) check(kids[j]);
            if (kids) XFree(kids);
        }
    }
    if (tops) XFree(tops);
}

int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

void boxPosition(const Rect& owner, const Rect& area, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    auto fit = [](int32_t p, int32_t size, int32_t lo, int32_t hi) {
        return size > hi - lo ? lo : std::clamp(p, lo, hi - size);
    };
    x = fit(owner.left + (owner.width() - width) / 2, width, area.left, area.right);
    y = fit(owner.top + (owner.height() - height) / 2, height, area.top, area.bottom);
}

std::unique_ptr<BoxPlacer> BoxPlacer::over(SDL_Window* window, std::function<bool()> shown) {
    ::Display* d = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(window, d, xwindow)) return nullptr;
    int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const Rect owner{x - left, y - top, x + w + right, y + h + bottom};
    // The work area of the screen that holds the window.
    SDL_Rect u{};
    const int screen = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayUsableBounds(screen < 0 ? 0 : screen, &u) != 0) return nullptr;
    const char* name = XDisplayString(d);
    return std::make_unique<BoxPlacer>(name ? name : "", (unsigned long)xwindow, owner,
                                       Rect{u.x, u.y, u.x + u.w, u.y + u.h}, std::move(shown));
}

BoxPlacer::BoxPlacer(std::string display, unsigned long owner, Rect ownerRect, Rect area, std::function<bool()> shown)
    : display_(std::move(display)), owner_(owner), ownerRect_(ownerRect), area_(area), shown_(std::move(shown)) {
    // The thread is waiting before the box's process is forked: one still starting up may hold
    // the allocator's or the loader's locks that the child would then never get.
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this] { run(); });
    wake_.wait(lock, [this] { return started_; });
}

BoxPlacer::~BoxPlacer() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BoxPlacer::run() {
    {
        std::unique_lock lock(mutex_);
        started_ = true;
        wake_.notify_all();
        while (!done_ && !shown_()) wake_.wait_for(lock, std::chrono::milliseconds(5));
        if (done_) return;
    }
    ::Display* d = XOpenDisplay(display_.c_str());
    if (!d) return;
    // A box may go away between two requests: its errors are no one's concern here.
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const ::Window root = DefaultRootWindow(d);
    // Each box is moved until it is seen where it belongs, then left to the player (who may drag
    // it); a desktop that keeps putting it elsewhere has the last word after a few tries.
    struct Placed {
        ::Window w;
        int tries;
        bool settled;
    };
    std::vector<Placed> placed;
    std::vector<::Window> boxes;
    std::unique_lock lock(mutex_);
    while (!done_) {
        lock.unlock();
        findBoxes(d, root, ::Window(owner_), boxes);
        for (::Window w : boxes) {
            auto it = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.w == w; });
            if (it == placed.end()) it = placed.insert(placed.end(), Placed{w, 0, false});
            Rect r;
            if (it->settled || !outerRect(d, w, root, r)) continue;
            int32_t x = 0, y = 0;
            boxPosition(ownerRect_, area_, r.width(), r.height(), x, y);
            if ((r.left == x && r.top == y) || it->tries >= 20) {
                it->settled = true;
                continue;
            }
            // The position asked for is the frame's corner (the north-west gravity of the box).
            XMoveWindow(d, w, x, y);
            XFlush(d);
            ++it->tries;
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
    }
    lock.unlock();
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
}

}  // namespace host
