#pragma once
// The process a message box is shown in. SDL shows a box in a child process of its own and
// waits for it: while it waits, a stop signal must still end the game, and the child must end
// with the game, however the game ends.

namespace host {

// Held while SDL shows one box. The child forked meanwhile dies with this process, and a stop
// signal (SIGTERM, SIGINT) kills it, so that the box closes and the signal goes on to the
// handler it was meant for (SDL's, which asks the game to end).
class BoxProcess {
public:
    BoxProcess();
    ~BoxProcess();
    BoxProcess(const BoxProcess&) = delete;
    BoxProcess& operator=(const BoxProcess&) = delete;
    // A stop signal came while the box was held, or the game was already asked to end: the box
    // is not to be shown, or was closed.
    bool stopped() const;
    // The box's process has been forked (and has got past the fork's own steps).
    static bool forked();
};

}  // namespace host
