/* TranslateMessage: the characters of key presses on a United States
 * keyboard. A key down that makes a character posts WM_CHAR, or
 * WM_SYSCHAR with Alt; the character's lParam is the key's. */
#include <windows.h>

namespace {

char Shifted(char c) {
  static const char kFrom[] = "1234567890-=[]\\;',./`";
  static const char kTo[] = "!@#$%^&*()_+{}|:\"<>?~";
  for (int i = 0; kFrom[i]; ++i)
    if (kFrom[i] == c)
      return kTo[i];
  return c;
}

/* The character of a virtual key, 0 for none. */
int CharOf(UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl)
      return (int)(vk - 'A' + 1);
    return (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
  }
  if (ctrl)
    return vk == VK_RETURN ? '\n' : vk == VK_BACK ? 0x7F : vk == VK_ESCAPE ? 0x1B : 0;
  char base = 0;
  if (vk >= '0' && vk <= '9')
    base = (char)vk;
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    return (int)('0' + vk - VK_NUMPAD0);
  switch (vk) {
  case VK_SPACE: return ' ';
  case VK_RETURN: return '\r';
  case VK_BACK: return '\b';
  case VK_TAB: return '\t';
  case VK_ESCAPE: return 0x1B;
  case VK_MULTIPLY: return '*';
  case VK_ADD: return '+';
  case VK_SUBTRACT: return '-';
  case VK_DECIMAL: return '.';
  case VK_DIVIDE: return '/';
  case 0xBA: base = ';'; break;
  case 0xBB: base = '='; break;
  case 0xBC: base = ','; break;
  case 0xBD: base = '-'; break;
  case 0xBE: base = '.'; break;
  case 0xBF: base = '/'; break;
  case 0xC0: base = '`'; break;
  case 0xDB: base = '['; break;
  case 0xDC: base = '\\'; break;
  case 0xDD: base = ']'; break;
  case 0xDE: base = '\''; break;
  }
  if (!base)
    return 0;
  return (unsigned char)(shift ? Shifted(base) : base);
}

} // namespace

extern "C" {

BOOL TranslateMessage(const MSG *msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
    return FALSE;
  int c = CharOf(msg->wParam);
  if (!c)
    return FALSE;
  PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (WPARAM)c, msg->lParam);
  return TRUE;
}

} // extern "C"
