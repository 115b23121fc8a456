#include "host/sdl/sdl_host.h"

#include "host/sdl/sdl_parts.h"

namespace host {
namespace {

struct SdlHost final : Host {
    ~SdlHost() override {
        if (display) display->setOverlay(nullptr);
        movies.reset();
        fonts.reset();
        events.reset();
        audio.reset();
        dialogs.reset();
        display.reset();
        SDL_Quit();
    }
};

}  // namespace

std::unique_ptr<Host> makeSdlHost(std::string& error) {
    // The engine decides what closing means; SDL must not quit on the window's close box.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Long compositions come whole (SDL_TEXTEDITING_EXT) instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Controllers are optional: without them the game still plays from keyboard and mouse.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    auto h = std::make_unique<SdlHost>();
    auto d = std::make_unique<SdlDisplay>();
    h->dialogs = std::make_unique<SdlDialogs>(d.get());
    h->display = std::move(d);
    h->clock = std::make_unique<SdlClock>();
    h->events = std::make_unique<SdlEvents>();
    h->textInput = std::make_unique<SdlTextInput>(static_cast<const SdlDisplay*>(h->display.get()));
    h->audio = makeSdlAudio();
    h->fonts = makeFreeTypeFonts();
    h->movies = makeFfmpegMovies(h->audio.get(), *h->clock);
    attachMovies(*h);
    return h;
}

}  // namespace host
