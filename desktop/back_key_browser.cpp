// The page's on-screen back control, for phones whose browser has no back key: a tap on it is a
// press of the back key (Escape), so it does what the key map gives the back key.
#include <SDL2/SDL.h>
#include <emscripten.h>

#include <initializer_list>

extern "C" EMSCRIPTEN_KEEPALIVE void skyrook_back() {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&event);
    }
}
