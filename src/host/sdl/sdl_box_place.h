#pragma once
// Puts a message box where it belongs: centred on the game window and wholly on the work area
// of the screen that holds the window. SDL's own box (shown by a child process) lands at twice
// the window's position, so it is moved once it is up.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/types.h"

struct SDL_Window;

namespace host {

class BoxPlacer {
public:
    // A placer for the boxes of window while it lives; none where SDL places boxes itself.
    // It touches the display only once shown() says the box's process is there: a fork while
    // this thread holds a lock of the window system's library would leave the child stuck.
    static std::unique_ptr<BoxPlacer> over(SDL_Window* window, std::function<bool()> shown);
    // display: the X display's name; owner: the game window's X id; ownerRect: the window with its
    // frame, and area: the work area, both in root coordinates.
    BoxPlacer(std::string display, unsigned long owner, Rect ownerRect, Rect area, std::function<bool()> shown);
    ~BoxPlacer();
    BoxPlacer(const BoxPlacer&) = delete;
    BoxPlacer& operator=(const BoxPlacer&) = delete;

private:
    void run();
    std::string display_;
    unsigned long owner_;
    Rect ownerRect_, area_;
    std::function<bool()> shown_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool done_ = false;
    std::thread thread_;
};

// Where a box of the given outer size goes: centred on owner, then moved inside area (to its
// left or top edge along an axis where it is larger).
void boxPosition(const Rect& owner, const Rect& area, int32_t width, int32_t height, int32_t& x, int32_t& y);

}  // namespace host
