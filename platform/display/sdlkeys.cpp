/* SDL key codes to virtual keys. */
#include "sdlkeys.h"

#include <windows.h>

namespace lvd {

UINT VirtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z)
    return (UINT)('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return (UINT)('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return (UINT)(VK_F1 + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return (UINT)(VK_NUMPAD1 + (k - SDLK_KP_1));
  switch (k) {
  case SDLK_KP_0: return VK_NUMPAD0;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return VK_RETURN;
  case SDLK_ESCAPE: return VK_ESCAPE;
  case SDLK_BACKSPACE: return VK_BACK;
  case SDLK_TAB: return VK_TAB;
  case SDLK_SPACE: return VK_SPACE;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return VK_SHIFT;
  case SDLK_LCTRL:
  case SDLK_RCTRL: return VK_CONTROL;
  case SDLK_LALT:
  case SDLK_RALT: return VK_MENU;
  case SDLK_CAPSLOCK: return VK_CAPITAL;
  case SDLK_PAUSE: return VK_PAUSE;
  case SDLK_PAGEUP: return VK_PRIOR;
  case SDLK_PAGEDOWN: return VK_NEXT;
  case SDLK_END: return VK_END;
  case SDLK_HOME: return VK_HOME;
  case SDLK_LEFT: return VK_LEFT;
  case SDLK_UP: return VK_UP;
  case SDLK_RIGHT: return VK_RIGHT;
  case SDLK_DOWN: return VK_DOWN;
  case SDLK_INSERT: return VK_INSERT;
  case SDLK_DELETE: return VK_DELETE;
  case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
  case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
  case SDLK_SCROLLLOCK: return VK_SCROLL;
  case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
  case SDLK_KP_PLUS: return VK_ADD;
  case SDLK_KP_MINUS: return VK_SUBTRACT;
  case SDLK_KP_PERIOD: return VK_DECIMAL;
  case SDLK_KP_DIVIDE: return VK_DIVIDE;
  case SDLK_SEMICOLON: return 0xBA;
  case SDLK_EQUALS: return 0xBB;
  case SDLK_COMMA: return 0xBC;
  case SDLK_MINUS: return 0xBD;
  case SDLK_PERIOD: return 0xBE;
  case SDLK_SLASH: return 0xBF;
  case SDLK_BACKQUOTE: return 0xC0;
  case SDLK_LEFTBRACKET: return 0xDB;
  case SDLK_BACKSLASH: return 0xDC;
  case SDLK_RIGHTBRACKET: return 0xDD;
  case SDLK_QUOTE: return 0xDE;
  }
  return 0;
}

} // namespace lvd
