#include "host/sdl/sdl_host.h"

#include <cstdlib>
#include <cstring>

#include "host/sdl/sdl_parts.h"
#include "host/sdl/sdl_x11.h"
#include "host/ui/modal_dialogs.h"

namespace host {
namespace {

struct SdlHost final : Host {
    std::unique_ptr<X11Desktop> x11;  // on the X11 driver only; outlives the display
    ~SdlHost() override {
        // A box left up holds a font and the display's overlay.
        dialogs.reset();
        if (display) display->setOverlay(nullptr);
        movies.reset();
        fonts.reset();
        events.reset();
        audio.reset();
        display.reset();
        SDL_Quit();
    }
};

// A window needs a desktop: left to itself SDL falls back to its offscreen driver when there
// is none, and the game runs unseen for ever. The desktop drivers are tried in SDL's order;
// a driver named in SDL_VIDEODRIVER is the user's choice and is kept whatever it is.
bool initVideo(std::string& error) {
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    if (named && *named) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        tried += std::string(tried.empty() ? "" : "; ") + SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    error = "no desktop to open the window on: " + (tried.empty() ? std::string("no X11 or Wayland support") : tried) +
            " (DISPLAY or WAYLAND_DISPLAY names one)";
    return false;
}

}  // namespace

std::unique_ptr<Host> makeSdlHost(std::string& error, void (*displayLost)()) {
    // The engine decides what closing means; SDL must not quit on the window's close box.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Long compositions come whole (SDL_TEXTEDITING_EXT) instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The window's class (X11's WM_CLASS, Wayland's app id) names the desktop entry, so that
    // docks show the entry's name and icon for it; one set by the player is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", GSX_DESKTOP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", GSX_DESKTOP_ID, 0);
    // Mesa writes its shader cache on a thread at the lowest priority, which stays for as long
    // as the process does (even after a GL renderer tried and put aside); the process cannot end
    // until that thread has run again, and on a busy machine that takes seconds, with the window
    // still up. The window's few shaders are made anew at each start instead. A player's own
    // setting, under either name, is kept.
    if (!std::getenv("MESA_SHADER_CACHE_DISABLE") && !std::getenv("MESA_GLSL_CACHE_DISABLE")) {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
    }
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!initVideo(error)) {
        SDL_Quit();
        return nullptr;
    }
    auto x11 = X11Desktop::open(displayLost);
    // Controllers are optional: without them the game still plays from keyboard and mouse.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    auto h = std::make_unique<SdlHost>();
    auto d = std::make_unique<SdlDisplay>();
    d->setX11(x11.get());
    h->x11 = std::move(x11);
    h->display = std::move(d);
    h->clock = std::make_unique<SdlClock>();
    const auto* shown = static_cast<const SdlDisplay*>(h->display.get());
    h->events = std::make_unique<SdlEvents>(shown);
    h->textInput = std::make_unique<SdlTextInput>(shown);
    h->audio = makeSdlAudio();
    h->fonts = makeFreeTypeFonts();
    h->dialogs = std::make_unique<ui::DrawnDialogs>(*h->display, *h->events, *h->clock, h->fonts.get());
    h->movies = makeFfmpegMovies(h->audio.get(), *h->clock);
    attachMovies(*h);
    return h;
}

}  // namespace host
