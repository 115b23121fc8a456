#pragma once
// The host: the engine's door to what a backend provides, the clock, display, events,
// dialogs, sound, fonts, movies and text input. A backend (SDL or headless) assembles it from
// the interfaces below and installs it before the engine starts; the rooms above src/host
// reach those only through it, so a headless run replaces each of them.
//
// What is the same under every backend goes to the system directly, since a headless run
// needs it real: the file layer's POSIX reads and durable writes (platform/files,
// common/regular_file.h), the account's folders, the environment and the program's own
// path, the instance lock (platform/system/instance_lock.h), the launcher's folder browser
// and its posix_spawn of a game, the image cache's look at /proc/meminfo for its budget,
// the local time (common/local_time.h), and the worker threads. Movies inside archives are
// read through Movies' MovieBytes, never copied to a file.
#include <memory>

#include "host/audio.h"
#include "host/clock.h"
#include "host/dialogs.h"
#include "host/display.h"
#include "host/events.h"
#include "host/fonts.h"
#include "host/movies.h"
#include "host/text_input.h"

namespace host {

struct Host {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Display> display;
    std::unique_ptr<Events> events;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Audio> audio;    // may be null: no sound device
    std::unique_ptr<Fonts> fonts;    // may be null: text draws nothing
    std::unique_ptr<Movies> movies;  // may be null: no movie support
    std::unique_ptr<TextInput> textInput;
    virtual ~Host() = default;
};

// Installs the host (replacing any earlier one) and returns it.
Host& install(std::unique_ptr<Host> h);
// The installed host; aborts when none is installed.
Host& current();
bool installed();
void uninstall();

// Draws the host's movie windows over its display's screen (both backends call it).
void attachMovies(Host& h);

inline Clock& clock() { return *current().clock; }
inline Display& display() { return *current().display; }
inline Events& events() { return *current().events; }
inline Dialogs& dialogs() { return *current().dialogs; }

}  // namespace host
