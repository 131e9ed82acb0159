/* Menu objects and the calls that build and query them: CreateMenu,
 * LoadMenu and LoadMenuIndirect from the 16-bit template, Append, Insert,
 * Modify, Delete and RemoveMenu, item states and texts.
 *
 * An item is named by position (MF_BYPOSITION) or by command; a command is
 * looked for in the menu and then, depth first, in its popups, so a call on
 * a menu bar reaches the items of its drop-downs as the old one did. */
#include "internal/handles.h"
#include "internal/menu.h"
#include "internal/resource.h"

#include <windows.h>

#include <cstring>
#include <span>

namespace lv {
namespace {

/* The bits an item keeps; the rest of a flags word says what to do. */
constexpr UINT kItemBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW | MF_POPUP |
                           MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_HELP;
constexpr int kMaxDepth = 32; /* nesting a template may have */

struct Found {
  Menu *menu = nullptr;
  size_t pos = 0;
};

Found FindCommand(Menu *m, UINT id, int depth) {
  if (depth > kMaxDepth)
    return {};
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem &it = m->items[i];
    if (it.flags & MF_POPUP) {
      if (it.sub == id)
        return Found{m, i};
      if (Menu *sub = MenuGet(it.sub)) {
        Found f = FindCommand(sub, id, depth + 1);
        if (f.menu)
          return f;
      }
    } else if (it.id == id && !(it.flags & MF_SEPARATOR)) {
      return Found{m, i};
    }
  }
  return {};
}

Found Find(HMENU h, UINT where, UINT flags) {
  Menu *m = MenuGet(h);
  if (!m)
    return {};
  if (flags & MF_BYPOSITION)
    return where < m->items.size() ? Found{m, where} : Found{};
  return FindCommand(m, where, 0);
}

void Destroy(HMENU h, int depth) {
  Menu *m = MenuGet(h);
  if (!m || depth > kMaxDepth)
    return;
  HandleFree(h, HandleKind::Menu);
  for (MenuItem &it : m->items)
    if (it.flags & MF_POPUP)
      Destroy(it.sub, depth + 1);
  delete m;
}

/* Fills an item from the arguments the building calls share; false when
 * they do not make an item (a popup that is no menu). */
bool MakeItem(MenuItem &it, UINT flags, UINT idNew, LPCSTR item) {
  it.flags = flags & kItemBits;
  it.id = idNew;
  it.sub = 0;
  it.text.clear();
  it.bitmap = 0;
  it.data = 0;
  if (flags & MF_POPUP) {
    if (!MenuGet(idNew))
      return false;
    it.sub = idNew;
    it.id = 0;
  }
  if (flags & MF_SEPARATOR) {
    it.flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
    it.id = 0;
  } else if (flags & MF_BITMAP) {
    it.bitmap = (HBITMAP)LOWORD((uintptr_t)item);
  } else if (flags & MF_OWNERDRAW) {
    it.data = (DWORD)(uintptr_t)item;
  } else if (item) {
    it.text = item;
  }
  return true;
}

/* One level of a menu template; the cursor moves past it. */
bool ParseLevel(std::span<const BYTE> b, size_t &at, Menu *m, int depth) {
  if (depth > kMaxDepth)
    return false;
  for (;;) {
    if (at + 2 > b.size())
      return false;
    UINT flags = (UINT)(b[at] | b[at + 1] << 8);
    at += 2;
    UINT id = 0;
    if (!(flags & MF_POPUP)) {
      if (at + 2 > b.size())
        return false;
      id = (UINT)(b[at] | b[at + 1] << 8);
      at += 2;
    }
    const void *nul = memchr(b.data() + at, 0, b.size() - at);
    if (!nul)
      return false;
    std::string text((const char *)b.data() + at, (const char *)nul);
    at += text.size() + 1;
    MenuItem it;
    it.flags = flags & kItemBits & ~(MF_BITMAP | MF_OWNERDRAW);
    it.id = id;
    it.text = text;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!sub)
        return false;
      it.sub = sub;
      it.id = 0;
      m->items.push_back(it);
      if (!ParseLevel(b, at, MenuGet(sub), depth + 1))
        return false;
    } else {
      if (id == 0 && text.empty() && !(flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)))
        it.flags |= MF_SEPARATOR;
      m->items.push_back(it);
    }
    if (flags & MF_END)
      return true;
  }
}

HMENU FromTemplate(std::span<const BYTE> b) {
  if (b.size() < 4)
    return 0;
  size_t at = 4 + (size_t)(b[2] | b[3] << 8);
  HMENU h = CreateMenu();
  if (!h)
    return 0;
  if (!ParseLevel(b, at, MenuGet(h), 0)) {
    DestroyMenu(h);
    return 0;
  }
  return h;
}

HMENU NewMenu() {
  auto *m = new Menu;
  HMENU h = HandleNew(HandleKind::Menu, m);
  if (!h)
    delete m;
  return h;
}

} // namespace

Menu *MenuGet(HMENU h) { return HandleAs<Menu>(h, HandleKind::Menu); }

} // namespace lv

using namespace lv;

extern "C" {

HMENU CreateMenu(void) { return NewMenu(); }
HMENU CreatePopupMenu(void) { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  if (!MenuGet(menu))
    return FALSE;
  Destroy(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuGet(menu) != nullptr; }

HMENU LoadMenu(HINSTANCE inst, LPCSTR name) { return FromTemplate(ResourceBytes(inst, name, RT_MENU)); }

HMENU LoadMenuIndirect(const void *tmpl) {
  if (!tmpl)
    return 0;
  /* A template in a global block is read no further than the block. */
  size_t size = 0xFFFF;
  if (HGLOBAL g = (HGLOBAL)LOWORD(GlobalHandle(tmpl))) {
    const BYTE *base = (const BYTE *)GlobalLock(g);
    GlobalUnlock(g);
    if (base && (const BYTE *)tmpl >= base && (const BYTE *)tmpl < base + GlobalSize(g))
      size = GlobalSize(g) - (size_t)((const BYTE *)tmpl - base);
  }
  return FromTemplate(std::span<const BYTE>((const BYTE *)tmpl, size));
}

BOOL InsertMenu(HMENU menu, UINT where, UINT flags, UINT idNew, LPCSTR item) {
  Menu *m = MenuGet(menu);
  if (!m)
    return FALSE;
  MenuItem it;
  if (!MakeItem(it, flags, idNew, item))
    return FALSE;
  if ((flags & MF_BYPOSITION) && where == 0xFFFF) {
    m->items.push_back(it);
    return TRUE;
  }
  Found f = Find(menu, where, flags);
  if (!f.menu) {
    if (!(flags & MF_BYPOSITION))
      return FALSE;
    m->items.push_back(it); /* a position past the end appends */
    return TRUE;
  }
  f.menu->items.insert(f.menu->items.begin() + (long)f.pos, it);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNew, LPCSTR item) {
  return InsertMenu(menu, 0xFFFF, (UINT)(flags | MF_BYPOSITION), idNew, item);
}

BOOL ModifyMenu(HMENU menu, UINT where, UINT flags, UINT idNew, LPCSTR item) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return FALSE;
  MenuItem it = f.menu->items[f.pos];
  if (!MakeItem(it, flags, idNew, item))
    return FALSE;
  f.menu->items[f.pos] = it;
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT where, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return FALSE;
  f.menu->items.erase(f.menu->items.begin() + (long)f.pos);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT where, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return FALSE;
  HMENU sub = (f.menu->items[f.pos].flags & MF_POPUP) ? f.menu->items[f.pos].sub : 0;
  f.menu->items.erase(f.menu->items.begin() + (long)f.pos);
  if (sub)
    DestroyMenu(sub);
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT where, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return -1;
  UINT &state = f.menu->items[f.pos].flags;
  UINT old = state & (MF_GRAYED | MF_DISABLED);
  state = (UINT)((state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED)));
  return old;
}

BOOL CheckMenuItem(HMENU menu, UINT where, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return -1;
  UINT &state = f.menu->items[f.pos].flags;
  UINT old = state & MF_CHECKED;
  state = (UINT)((state & ~MF_CHECKED) | (flags & MF_CHECKED));
  return old;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT where, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return FALSE;
  f.menu->items[f.pos].unchecked = unchecked;
  f.menu->items[f.pos].checked = checked;
  return TRUE;
}

/* The check mark's box: the width in the low word, the height in the high. */
DWORD GetMenuCheckMarkDimensions(void) {
  return MAKELONG(kCheckMark, kCheckMark);
}

UINT GetMenuState(HMENU menu, UINT where, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu)
    return 0xFFFF;
  const MenuItem &it = f.menu->items[f.pos];
  UINT state = it.flags & (kItemBits | MF_HILITE);
  if (it.flags & MF_POPUP) {
    Menu *sub = MenuGet(it.sub);
    return (UINT)(((sub ? sub->items.size() : 0) & 0xFF) << 8 | (state & 0xFF));
  }
  return state;
}

int GetMenuString(HMENU menu, UINT where, LPSTR buf, int cch, UINT flags) {
  Found f = Find(menu, where, flags);
  if (!f.menu || !buf || cch <= 0)
    return 0;
  const MenuItem &it = f.menu->items[f.pos];
  if (it.flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) {
    buf[0] = 0;
    return 0;
  }
  size_t n = std::min(it.text.size(), (size_t)cch - 1);
  memcpy(buf, it.text.data(), n);
  buf[n] = 0;
  return (int)n;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  Menu *m = MenuGet(menu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size() || (m->items[(size_t)pos].flags & MF_POPUP))
    return 0xFFFF;
  return m->items[(size_t)pos].id;
}

int GetMenuItemCount(HMENU menu) {
  Menu *m = MenuGet(menu);
  return m ? (int)m->items.size() : -1;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  Menu *m = MenuGet(menu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size() || !(m->items[(size_t)pos].flags & MF_POPUP))
    return 0;
  return m->items[(size_t)pos].sub;
}

} // extern "C"
