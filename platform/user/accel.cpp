/* Accelerator tables: LoadAccelerators reads a table from a module's
 * resources (entries of flags BYTE, key WORD and command WORD; 0x80 in
 * the flags ends it), TranslateAccelerator turns a matching key into
 * WM_COMMAND, or WM_SYSCOMMAND for a system-menu command.
 *
 * A virtual-key entry matches WM_KEYDOWN or WM_SYSKEYDOWN of its key with
 * exactly its Shift, Ctrl and Alt; a character entry matches WM_CHAR, or
 * WM_SYSCHAR when it asks for Alt.
 *
 * As on Windows 3.1, a command that is an item of the window's menu first
 * gets the menu its WM_INITMENU and the popups on the way to the item their
 * WM_INITMENUPOPUP, so that the item's state is current; a greyed or
 * disabled item then sends no command, though the key counts as
 * translated. */
#include "internal/accel.h"
#include "internal/handles.h"
#include "internal/resource.h"
#include "internal/wnd.h"

#include <windows.h>

#include <vector>

namespace lv {
namespace {

struct AccelEntry {
  BYTE flags;
  WORD key;
  WORD cmd;
};

struct AccelTable {
  std::vector<AccelEntry> entries;
};

/* Alt+letter comes as either case. */
WORD Upper(WORD c) { return c >= 'a' && c <= 'z' ? (WORD)(c - 32) : c; }

bool Down(int vk) { return GetKeyState(vk) < 0; }

bool Matches(const AccelEntry &a, const MSG &m) {
  bool alt = Down(VK_MENU);
  if (a.flags & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
      return false;
    return a.key == m.wParam && !!(a.flags & FSHIFT) == Down(VK_SHIFT) &&
           !!(a.flags & FCONTROL) == Down(VK_CONTROL) && !!(a.flags & FALT) == alt;
  }
  if (m.message == WM_CHAR)
    return !(a.flags & FALT) && a.key == m.wParam;
  if (m.message == WM_SYSCHAR)
    return (a.flags & FALT) && Upper(a.key) == Upper(m.wParam);
  return false;
}

/* The popups from the bar down to the item cmd, outermost first, with
 * each one's position in its parent; false when cmd is no item of menu. */
bool PathTo(HMENU menu, WORD cmd, std::vector<std::pair<HMENU, int>> &path, int depth = 0) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n && depth < 8; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      path.emplace_back(sub, i);
      if (PathTo(sub, cmd, path, depth + 1))
        return true;
      path.pop_back();
    } else if (GetMenuItemID(menu, i) == cmd) {
      return true;
    }
  }
  return false;
}

/* Brings the item's menu up to date as a user opening it would; true when
 * the item can be chosen (or is no menu item). */
bool ItemChoosable(HWND hwnd, WORD cmd) {
  HMENU bar = GetMenu(hwnd);
  std::vector<std::pair<HMENU, int>> path;
  if (!bar || !PathTo(bar, cmd, path))
    return true;
  SendMessage(hwnd, WM_INITMENU, (WPARAM)bar, 0);
  for (const auto &[popup, pos] : path)
    SendMessage(hwnd, WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(pos, FALSE));
  HMENU owner = path.empty() ? bar : path.back().first;
  return !(GetMenuState(owner, cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
}

} // namespace

HACCEL AccelFromBytes(std::span<const BYTE> bytes) {
  auto *t = new AccelTable;
  for (size_t i = 0; i + 5 <= bytes.size(); i += 5) {
    BYTE f = bytes[i];
    t->entries.push_back(AccelEntry{(BYTE)(f & 0x7F), (WORD)(bytes[i + 1] | bytes[i + 2] << 8),
                                    (WORD)(bytes[i + 3] | bytes[i + 4] << 8)});
    if (f & 0x80)
      break;
  }
  if (t->entries.empty()) {
    delete t;
    return 0;
  }
  HACCEL h = HandleNew(HandleKind::Accel, t);
  if (!h)
    delete t;
  return h;
}

} // namespace lv

using namespace lv;

extern "C" {

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) {
  return AccelFromBytes(ResourceBytes(inst, name, RT_ACCELERATOR));
}

int TranslateAccelerator(HWND hwnd, HACCEL haccel, MSG *msg) {
  AccelTable *t = HandleAs<AccelTable>(haccel, HandleKind::Accel);
  if (!t || !msg || !WndGet(hwnd))
    return 0;
  for (const AccelEntry &a : t->entries)
    if (Matches(a, *msg)) {
      if (a.cmd >= 0xF000)
        SendMessage(hwnd, WM_SYSCOMMAND, a.cmd, 0);
      else if (ItemChoosable(hwnd, a.cmd))
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
      return 1;
    }
  return 0;
}

} // extern "C"
