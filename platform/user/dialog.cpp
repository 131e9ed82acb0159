/* Dialogs: templates read from the 16-bit DLGTEMPLATE layout, the dialog
 * window and its controls made from them, the modal loop, EndDialog and
 * DefDlgProc.
 *
 * Dialog units are a quarter of the template font's average character
 * width and an eighth of its height. Each dialog keeps its procedure, its
 * font and its default button in a record of its own; DWL_MSGRESULT and
 * DWL_USER live in the window's extra bytes as programs expect. */
#include "internal/dialog.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv {

namespace {

struct Item {
  int x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  DWORD style = 0;
  std::string cls, text;
};

struct Template {
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, caption, face; /* menu: a name, or "#n" for an ordinal */
  int points = 0;
  std::vector<Item> items;
};

/* Reads a template; false when it runs past its end. */
class Reader {
public:
  Reader(const BYTE *p, size_t n) : p_(p), n_(n) {}
  bool Byte(BYTE *v) {
    if (i_ + 1 > n_)
      return false;
    *v = p_[i_++];
    return true;
  }
  bool Word(WORD *v) {
    if (i_ + 2 > n_)
      return false;
    *v = (WORD)(p_[i_] | p_[i_ + 1] << 8);
    i_ += 2;
    return true;
  }
  bool Dword(DWORD *v) {
    WORD lo, hi;
    if (!Word(&lo) || !Word(&hi))
      return false;
    *v = (DWORD)lo | (DWORD)hi << 16;
    return true;
  }
  bool Sz(std::string *s) {
    s->clear();
    while (i_ < n_ && p_[i_])
      s->push_back((char)p_[i_++]);
    if (i_ >= n_)
      return false;
    ++i_;
    return true;
  }
  /* A string, or 0xFF and an ordinal given as "#n". */
  bool Name(std::string *s) {
    if (i_ < n_ && p_[i_] == 0xFF) {
      ++i_;
      WORD id;
      if (!Word(&id))
        return false;
      *s = "#" + std::to_string(id);
      return true;
    }
    return Sz(s);
  }

private:
  const BYTE *p_;
  size_t n_, i_ = 0;
};

const char *const kOrdinalClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                                       "COMBOBOX"};

bool ParseTemplate(const BYTE *p, size_t n, Template *t) {
  Reader r(p, n);
  BYTE count;
  WORD box[4];
  if (!r.Dword(&t->style) || !r.Byte(&count))
    return false;
  for (WORD &v : box)
    if (!r.Word(&v))
      return false;
  t->x = (short)box[0], t->y = (short)box[1], t->cx = (short)box[2], t->cy = (short)box[3];
  if (!r.Name(&t->menu) || !r.Sz(&t->cls) || !r.Sz(&t->caption))
    return false;
  if (t->style & DS_SETFONT) {
    WORD pts;
    if (!r.Word(&pts) || !r.Sz(&t->face))
      return false;
    t->points = pts;
  }
  for (int i = 0; i < count; ++i) {
    Item it;
    WORD v[5];
    for (WORD &w : v)
      if (!r.Word(&w))
        return false;
    it.x = (short)v[0], it.y = (short)v[1], it.cx = (short)v[2], it.cy = (short)v[3], it.id = v[4];
    BYTE cls, extra;
    if (!r.Dword(&it.style) || !r.Byte(&cls))
      return false;
    if (cls & 0x80) {
      if (cls > 0x85)
        return false;
      it.cls = kOrdinalClasses[cls - 0x80];
    } else {
      std::string rest;
      if (!r.Sz(&rest))
        return false;
      it.cls = std::string(1, (char)cls) + rest;
      if (!cls)
        return false;
    }
    if (!r.Name(&it.text) || !r.Byte(&extra))
      return false;
    for (int k = 0; k < extra; ++k) {
      BYTE skip;
      if (!r.Byte(&skip))
        return false;
    }
    t->items.push_back(std::move(it));
  }
  return true;
}

struct Dlg {
  DLGPROC proc = nullptr;
  HFONT font = 0;       /* the template's font, owned by the dialog */
  bool ownFont = false;
  int cxChar = 0, cyChar = 0;
  WORD defId = IDOK;
  bool ended = false;
  int result = 0;
  HWND focus = 0;       /* the control that had the focus when it went away */
};

std::unordered_map<HWND, Dlg> &Dlgs() {
  static std::unordered_map<HWND, Dlg> m;
  return m;
}

Dlg *DlgOf(HWND h) {
  auto it = Dlgs().find(h);
  return it == Dlgs().end() ? nullptr : &it->second;
}

void CharSize(HFONT font, int *cx, int *cy) {
  TEXTMETRIC tm = FontMetricsOf(font);
  *cx = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  *cy = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

RECT ToPixels(const Dlg &d, int x, int y, int cx, int cy) {
  return RECT{MulDiv(x, d.cxChar, 4), MulDiv(y, d.cyChar, 8), MulDiv(x + cx, d.cxChar, 4),
              MulDiv(y + cy, d.cyChar, 8)};
}

HWND FirstTabStop(HWND hDlg) {
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if ((GetWindowLong(c, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) ==
        (WS_TABSTOP | WS_VISIBLE))
      return c;
  return 0;
}

HWND CreateFromTemplate(HINSTANCE inst, const BYTE *p, size_t n, HWND owner, DLGPROC proc,
                        LPARAM init) {
  Template t;
  if (!p || !ParseTemplate(p, n, &t))
    return 0;
  Dlg d;
  d.proc = proc;
  if (t.style & DS_SETFONT) {
    HDC dc = GetDC(0);
    int height = -MulDiv(t.points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(0, dc);
    d.font = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                        t.face.c_str());
    d.ownFont = d.font != 0;
  }
  CharSize(d.font, &d.cxChar, &d.cyChar);
  RECT rc = ToPixels(d, t.x, t.y, t.cx, t.cy);
  DWORD style = t.style & ~(DWORD)WS_VISIBLE;
  DWORD ex = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  /* A template's menu bar, for dialogs that are not children. */
  HMENU menu = 0;
  if (!t.menu.empty() && !(style & WS_CHILD)) {
    menu = t.menu[0] == '#' ? LoadMenu(inst, MAKEINTRESOURCE(std::atoi(t.menu.c_str() + 1)))
                            : LoadMenu(inst, t.menu.c_str());
    if (!menu) {
      if (d.ownFont)
        DeleteObject(d.font);
      return 0;
    }
  }
  AdjustWindowRectEx(&rc, (LONG)style, menu != 0, ex);
  if (!(style & WS_CHILD) && owner && !(t.style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    OffsetRect(&rc, o.x, o.y);
  }
  HWND h = CreateWindowEx(ex, t.cls.empty() ? "#32770" : t.cls.c_str(), t.caption.c_str(), style,
                          rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, owner, menu, inst,
                          nullptr);
  if (!h) {
    if (menu)
      DestroyMenu(menu);
    if (d.ownFont)
      DeleteObject(d.font);
    return 0;
  }
  Dlgs()[h] = d;
  if (d.font)
    SendMessage(h, WM_SETFONT, (WPARAM)d.font, FALSE);
  for (const Item &it : t.items) {
    RECT r = ToPixels(d, it.x, it.y, it.cx, it.cy);
    HWND c = CreateWindowEx(0, it.cls.c_str(), it.text.c_str(), it.style | WS_CHILD, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, h, (HMENU)it.id, inst,
                            nullptr);
    if (!c) {
      DestroyWindow(h);
      return 0;
    }
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (d.font)
      SendMessage(c, WM_SETFONT, (WPARAM)d.font, FALSE);
    if ((it.style & 0x0F) == BS_DEFPUSHBUTTON && it.cls == "BUTTON")
      DlgOf(h)->defId = it.id;
  }
  if (t.style & DS_SYSMODAL)
    SetSysModalWindow(h);
  HWND first = FirstTabStop(h);
  if (SendMessage(h, WM_INITDIALOG, (WPARAM)first, init) && IsWindow(h) && first)
    DlgFocusControl(h, first);
  if (IsWindow(h) && (t.style & WS_VISIBLE))
    ShowWindow(h, SW_SHOWNORMAL);
  return IsWindow(h) ? h : 0;
}

int RunModal(HINSTANCE inst, const BYTE *p, size_t n, HWND owner, DLGPROC proc, LPARAM init) {
  HWND top = owner;
  while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
    top = GetParent(top);
  HWND h = CreateFromTemplate(inst, p, n, top, proc, init);
  if (!h)
    return -1;
  bool enabled = top && IsWindowEnabled(top);
  if (enabled)
    EnableWindow(top, FALSE);
  Dlg *d = DlgOf(h);
  if (d && !d->ended) {
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
  }
  bool idle = !(GetWindowLong(h, GWL_STYLE) & DS_NOIDLEMSG);
  MSG msg;
  while ((d = DlgOf(h)) && !d->ended) {
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
      if (idle && top)
        SendMessage(top, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELONG(h, 0));
      if ((d = DlgOf(h)) && d->ended)
        break;
    }
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (!CallMsgFilter(&msg, MSGF_DIALOGBOX) && !IsDialogMessage(h, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  /* The record is looked up again: a message sent while the loop waited
   * may have destroyed the dialog and freed it. */
  d = DlgOf(h);
  int result = d ? d->result : 0;
  if (enabled)
    EnableWindow(top, TRUE);
  if (IsWindow(h)) {
    if (top && GetActiveWindow() == h)
      SetActiveWindow(top);
    DestroyWindow(h);
  }
  return result;
}

/* A template from a module's resources. */
bool ByName(HINSTANCE inst, LPCSTR name, std::vector<BYTE> *out) {
  HRSRC r = FindResource(inst, name, RT_DIALOG);
  HGLOBAL g = r ? LoadResource(inst, r) : 0;
  const BYTE *p = g ? (const BYTE *)LockResource(g) : nullptr;
  if (!p)
    return false;
  out->assign(p, p + SizeofResource(inst, r));
  UnlockResource(g);
  FreeResource(g);
  return true;
}

/* Templates given by pointer carry no size: read up to what a 16-bit
 * segment could hold. */
constexpr size_t kMaxTemplate = 0xFFFF;

} // namespace

bool DlgIsDialog(HWND h) { return DlgOf(h) != nullptr; }

void DlgFocusControl(HWND hDlg, HWND ctl) {
  if (!ctl)
    return;
  SetFocus(ctl);
  if (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(ctl, WM_USER + 1 /* EM_SETSEL */, 0, MAKELONG(0, 0x7FFF));
  DlgFocusChanged(hDlg, ctl);
}

void DlgFocusChanged(HWND hDlg, HWND ctl) {
  Dlg *d = DlgOf(hDlg);
  if (!d)
    return;
  LRESULT code = SendMessage(ctl, WM_GETDLGCODE, 0, 0);
  bool push = code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  HWND def = push ? ctl : GetDlgItem(hDlg, d->defId);
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT cc = SendMessage(c, WM_GETDLGCODE, 0, 0);
    if ((cc & DLGC_DEFPUSHBUTTON) && c != def)
      SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((cc & DLGC_UNDEFPUSHBUTTON) && c == def)
      SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

} // namespace lv

using namespace lv;

HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(hInstance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  std::vector<BYTE> t;
  if (!ByName(hInstance, name, &t))
    return 0;
  return CreateFromTemplate(hInstance, t.data(), t.size(), owner, proc, init);
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const void *tmpl, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(hInstance, tmpl, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void *tmpl, HWND owner, DLGPROC proc,
                               LPARAM init) {
  return CreateFromTemplate(hInstance, (const BYTE *)tmpl, kMaxTemplate, owner, proc, init);
}

int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(hInstance, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init) {
  std::vector<BYTE> t;
  if (!ByName(hInstance, name, &t))
    return -1;
  return RunModal(hInstance, t.data(), t.size(), owner, proc, init);
}

int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL tmpl, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(hInstance, tmpl, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL tmpl, HWND owner, DLGPROC proc,
                           LPARAM init) {
  const BYTE *p = tmpl ? (const BYTE *)GlobalLock(tmpl) : nullptr;
  if (!p)
    return -1;
  std::vector<BYTE> t(p, p + GlobalSize(tmpl));
  GlobalUnlock(tmpl);
  return RunModal(hInstance, t.data(), t.size(), owner, proc, init);
}

void EndDialog(HWND hDlg, int result) {
  if (Dlg *d = DlgOf(hDlg)) {
    d->ended = true;
    d->result = result;
    PostMessage(hDlg, WM_NULL, 0, 0);
  }
}

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp) {
  Dlg *d = DlgOf(hDlg);
  if (d && d->proc) {
    SetWindowLong(hDlg, DWL_MSGRESULT, 0);
    BOOL r = d->proc(hDlg, msg, wp, lp);
    switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      if (r || msg == WM_INITDIALOG)
        return r;
      break;
    default:
      if (r)
        return GetWindowLong(hDlg, DWL_MSGRESULT);
    }
    d = DlgOf(hDlg);
  }
  switch (msg) {
  case WM_INITDIALOG:
    return FALSE;
  case WM_CLOSE: {
    HWND cancel = GetDlgItem(hDlg, IDCANCEL);
    if (!cancel || IsWindowEnabled(cancel))
      PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
    return 0;
  }
  case DM_GETDEFID:
    return d && d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
  case DM_SETDEFID:
    if (d) {
      d->defId = wp;
      if (HWND f = GetFocus(); f && IsChild(hDlg, f))
        DlgFocusChanged(hDlg, f);
    }
    return TRUE;
  case WM_NEXTDLGCTL: {
    HWND to = LOWORD(lp) ? (HWND)wp : GetNextDlgTabItem(hDlg, GetFocus(), wp != 0);
    DlgFocusControl(hDlg, to);
    return 0;
  }
  case WM_SETFOCUS:
    if (d) {
      HWND to = d->focus && IsWindow(d->focus) && IsChild(hDlg, d->focus) ? d->focus
                                                                         : FirstTabStop(hDlg);
      if (to)
        DlgFocusControl(hDlg, to);
    }
    return 0;
  case WM_ACTIVATE:
    if (d && wp == WA_INACTIVE) {
      HWND f = GetFocus();
      if (f && IsChild(hDlg, f))
        d->focus = f;
    } else if (d && d->focus && IsWindow(d->focus)) {
      DlgFocusControl(hDlg, d->focus);
      return 0;
    }
    break;
  case WM_SETFONT:
    if (d)
      d->font = (HFONT)wp;
    return 0;
  case WM_GETFONT:
    return d ? (LRESULT)d->font : 0;
  case WM_ERASEBKGND: {
    RECT rc;
    GetClientRect(hDlg, &rc);
    HBRUSH b = (HBRUSH)SendMessage(hDlg, WM_CTLCOLOR, wp, MAKELONG(hDlg, CTLCOLOR_DLG));
    FillRect((HDC)wp, &rc, b ? b : (HBRUSH)GetStockObject(WHITE_BRUSH));
    return 1;
  }
  case WM_NCDESTROY:
    if (d) {
      if (d->ownFont)
        DeleteObject(d->font);
      Dlgs().erase(hDlg);
    }
    break;
  }
  return DefWindowProc(hDlg, msg, wp, lp);
}
