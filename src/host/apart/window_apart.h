#pragma once
// The window served apart from the game. The thread that made the window (the main thread, as
// the desktop's library wants) keeps it: it takes the desktop's events, shows the last frame
// the game handed over, repaints it when the desktop asks, and watches how long the game's
// pass has run. The game runs on a thread of its own against stand-ins for the display, the
// events and the text input: a present copies the finished frame into the hand-over whole,
// under its lock; the events wait in a queue of the game's own, which the game's loop reads as
// it always did; everything else the game asks of the window is done by the window's thread
// in the order asked (what returns an answer waits for it).
//
// A pass that runs on for more than kNotAnsweringMs without its game thread coming back is
// shown as a game not answering: a box of the window's own over the last frame, saying where
// the pass is, with a button to wait and one to end the game. While it is up the close box,
// Alt+F4 and a stop signal end the game at once (endNow), and so does a stop signal or Alt+F4
// the game has not read within kStopGraceMs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/host.h"

namespace host {

struct ApartHooks {
    // Ends the process at once (the window's thread calls it; it does not return).
    std::function<void()> endNow;
    // Where the game's pass stands now, in UTF-8 ("NAME.gks:LINE: STATEMENT"); "" when it
    // cannot say. Asked on the window's thread while the game's runs on.
    std::function<std::string()> wherePass;
};

class ApartWindow {
public:
    static constexpr int32_t kNotAnsweringMs = 5000;
    static constexpr int32_t kStopGraceMs = 500;

    virtual ~ApartWindow() = default;
    virtual void setHooks(ApartHooks hooks) = 0;
    // The game's thread: a pass (or a turn of a box the game shows) begins, and ends.
    virtual void passBegins() = 0;
    virtual void passEnds() = 0;
    // The game's thread is done: serve() returns once what it asked has been done.
    virtual void gameEnded() = 0;
    // Serves the window on this thread until gameEnded().
    virtual void serve() = 0;
    // Whether the not-answering box is up now (tests).
    virtual bool notAnsweringShown() const = 0;
};

// Splits a host whose window must be used by the thread calling this: the host returned is
// the game's (its display, events, text input and message boxes the stand-ins; clock, audio,
// fonts and movies the host's own), window the part that serve()s. The host given is kept
// inside and taken down last.
std::unique_ptr<Host> splitWindow(std::unique_ptr<Host> real, ApartWindow*& window);

}  // namespace host
