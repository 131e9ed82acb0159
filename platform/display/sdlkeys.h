/* SDL key codes to the old platform's virtual keys. */
#pragma once

#include <SDL.h>
#include <windows.h>

namespace lvd {

/* 0 for a key the old keyboard did not have. */
UINT VirtualKeyOf(SDL_Keycode k);

} // namespace lvd
