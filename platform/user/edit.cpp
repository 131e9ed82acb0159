/* The EDIT class: single- and multi-line text fields.
 *
 * Each window's record lives in a table by handle, made at WM_NCCREATE
 * and dropped at WM_NCDESTROY; a call holds its record while it runs, so
 * a parent that destroys the control from a notification leaves nothing
 * dangling. Notifications go to the parent as WM_COMMAND with the id in
 * wParam and MAKELONG(hwnd, code) in lParam. */
#include "internal/dialog.h"
#include "internal/edit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace lv {
namespace {

std::unordered_map<HWND, std::shared_ptr<Edit>> &Table() {
  static std::unordered_map<HWND, std::shared_ptr<Edit>> t;
  return t;
}

bool ReadOnly(const Edit *e) { return EditStyle(e) & ES_READONLY; }
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

/* Moves the caret; without extend the anchor follows it. */
void MoveTo(Edit *e, int pos, bool extend) {
  pos = std::clamp(pos, 0, (int)e->text.size());
  bool had = e->anchor != e->caret;
  e->caret = pos;
  if (!extend)
    e->anchor = pos;
  e->did = EditDid::Other;
  EditShowCaret(e);
  if (had || e->anchor != e->caret)
    InvalidateRect(e->h, nullptr, FALSE);
}

/* One character left or right, a line break counting as one. */
int Step(const Edit *e, int pos, int dir) {
  const std::string &t = e->text;
  if (dir < 0)
    return pos >= 2 && t.compare((size_t)pos - 2, 2, "\r\n") == 0 ? pos - 2 : std::max(0, pos - 1);
  return t.compare((size_t)pos, 2, "\r\n") == 0 ? pos + 2 : std::min((int)t.size(), pos + 1);
}

/* The position lines away from the caret, at the caret's x. */
int Vertical(const Edit *e, int lines) {
  POINT p = EditPosToPoint(e, e->caret);
  p.y += lines * e->lineHeight;
  int line = EditLineOf(e, e->caret) + lines;
  if (line < 0)
    return 0;
  if (line >= (int)e->lines.size())
    return (int)e->text.size();
  return EditPointToPos(e, p);
}

void SetText(Edit *e, const char *s) {
  HWND h = e->h;
  std::string t = s ? s : "";
  DWORD style = EditStyle(e);
  if (style & (ES_UPPERCASE | ES_LOWERCASE))
    t = EditFilter(e, t.c_str(), t.size());
  e->text.swap(t);
  e->anchor = e->caret = 0;
  e->top = e->xoff = 0;
  e->undo = EditUndo{};
  e->did = EditDid::Other;
  e->modified = false;
  EditLayout(e);
  if (!EditSyncHandle(e))
    EditNotify(e, EN_ERRSPACE);
  EditShowCaret(e);
  EditNotify(e, EN_UPDATE);
  if ((e = EditOf(h)))
    EditRedraw(e);
  if ((e = EditOf(h)))
    EditNotify(e, EN_CHANGE);
}

/* Selects the character before (dir -1) or after the caret and erases
 * the selection. */
void Erase(Edit *e, int dir) {
  if (ReadOnly(e)) {
    MessageBeep(0);
    return;
  }
  EditDid kind = EditDid::Other;
  int anchor = e->anchor, caret = e->caret;
  if (anchor == caret) {
    int to = Step(e, caret, dir);
    if (to == caret)
      return;
    e->anchor = to;
    kind = dir < 0 ? EditDid::Erasing : EditDid::Other;
  }
  if (!EditReplaceFrom(e, std::string(), kind, anchor, caret) && EditOf(e->h)) {
    e->anchor = anchor;
    e->caret = caret;
  }
}

bool Copy(Edit *e) {
  int a = EditSelStart(e), b = EditSelEnd(e);
  /* A password never leaves its field. */
  if (a == b || e->password || !OpenClipboard(e->h))
    return false;
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(b - a + 1));
  if (char *p = g ? (char *)GlobalLock(g) : nullptr) {
    memcpy(p, e->text.data() + a, (size_t)(b - a));
    p[b - a] = 0;
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
  } else if (g) {
    GlobalFree(g);
  }
  CloseClipboard();
  return true;
}

void Paste(Edit *e) {
  if (ReadOnly(e) || !OpenClipboard(e->h))
    return;
  std::string s;
  HANDLE g = GetClipboardData(CF_TEXT);
  if (const char *p = g ? (const char *)GlobalLock(g) : nullptr) {
    size_t n = strnlen(p, GlobalSize(g));
    s = EditFilter(e, p, n);
    GlobalUnlock(g);
  }
  CloseClipboard();
  if (!s.empty())
    EditReplace(e, s, EditDid::Other);
}

void Clear(Edit *e) {
  if (!ReadOnly(e) && e->anchor != e->caret)
    EditReplace(e, std::string(), EditDid::Other);
}

void OnChar(Edit *e, BYTE c) {
  switch (c) {
  case 0x03: /* Ctrl+C */
    Copy(e);
    return;
  case 0x16: /* Ctrl+V */
    Paste(e);
    return;
  case 0x18: /* Ctrl+X */
    if (!ReadOnly(e) && Copy(e))
      Clear(e);
    return;
  case 0x1A: /* Ctrl+Z */
    if (!ReadOnly(e))
      EditUndoLast(e);
    return;
  case '\b':
    Erase(e, -1);
    return;
  }
  std::string s;
  if (c == '\r' || c == '\n') {
    if (!EditMulti(e))
      return;
    s = "\r\n";
  } else if (c == '\t') {
    if (!EditMulti(e))
      return;
    s = "\t";
  } else if (c < 0x20) {
    return;
  } else {
    char ch = (char)c;
    s = EditFilter(e, &ch, 1);
  }
  if (ReadOnly(e)) {
    MessageBeep(0);
    return;
  }
  EditReplace(e, s, EditDid::Typing);
}

void OnKey(Edit *e, UINT vk) {
  bool shift = Shift(), ctrl = Ctrl(), multi = EditMulti(e);
  int line = EditLineOf(e, e->caret);
  const EditLine &l = e->lines[(size_t)line];
  int a = EditSelStart(e), b = EditSelEnd(e);
  switch (vk) {
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN: {
    int dir = vk == VK_LEFT || vk == VK_UP ? -1 : 1;
    if ((vk == VK_UP || vk == VK_DOWN) && multi) {
      MoveTo(e, Vertical(e, dir), shift);
    } else if (ctrl) {
      MoveTo(e, dir < 0 ? EditWordLeft(e, e->caret) : EditWordRight(e, e->caret), shift);
    } else if (!shift && a != b) {
      MoveTo(e, dir < 0 ? a : b, false);
    } else {
      MoveTo(e, Step(e, e->caret, dir), shift);
    }
    return;
  }
  case VK_HOME:
    MoveTo(e, ctrl ? 0 : l.start, shift);
    return;
  case VK_END:
    MoveTo(e, ctrl ? (int)e->text.size() : l.start + l.len, shift);
    return;
  case VK_PRIOR:
  case VK_NEXT:
    if (multi) {
      int page = std::max(1, EditVisibleLines(e) - 1) * (vk == VK_PRIOR ? -1 : 1);
      int pos = Vertical(e, page);
      EditScrollTo(e, e->top + page, e->xoff);
      MoveTo(e, pos, shift);
    }
    return;
  case VK_DELETE:
    if (shift)
      SendMessage(e->h, WM_CUT, 0, 0);
    else
      Erase(e, 1);
    return;
  case VK_INSERT:
    if (ctrl)
      SendMessage(e->h, WM_COPY, 0, 0);
    else if (shift)
      SendMessage(e->h, WM_PASTE, 0, 0);
    return;
  }
}

/* The scroll bars of a multi-line control, and EM_SCROLL. */
int Scroll(Edit *e, UINT msg, WORD code, int pos) {
  bool vert = msg == WM_VSCROLL;
  int page = vert ? std::max(1, EditVisibleLines(e) - 1)
                  : std::max(1, (int)(e->fmt.right - e->fmt.left) - e->aveChar);
  int unit = vert ? 1 : e->aveChar;
  int now = vert ? e->top : e->xoff, to = now;
  switch (code) {
  case SB_LINEUP: to -= unit; break;
  case SB_LINEDOWN: to += unit; break;
  case SB_PAGEUP: to -= page; break;
  case SB_PAGEDOWN: to += page; break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION: to = pos; break;
  case SB_TOP: to = 0; break;
  case SB_BOTTOM: to = vert ? (int)e->lines.size() - 1 : EditWidest(e); break;
  default: return 0;
  }
  if (vert)
    EditScrollTo(e, to, e->xoff);
  else
    EditScrollTo(e, e->top, to);
  return vert ? e->top - now : e->xoff - now;
}

LRESULT DlgCode(const Edit *e, const MSG *m) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!EditMulti(e))
    return code;
  /* A multi-line field takes every key but those that leave it: Tab, Esc,
   * and Enter unless it wants Enter or Ctrl is held. */
  if (m && m->message == WM_KEYDOWN) {
    if (m->wParam == VK_TAB || m->wParam == VK_ESCAPE)
      return code;
    if (m->wParam == VK_RETURN && !(EditStyle(e) & ES_WANTRETURN) && !Ctrl())
      return code;
  }
  return code | DLGC_WANTALLKEYS;
}

LRESULT Create(HWND h, const CREATESTRUCT *cs) {
  auto e = std::make_shared<Edit>();
  e->h = h;
  Table()[h] = e;
  DWORD style = EditStyle(e.get());
  if ((style & ES_PASSWORD) && !EditMulti(e.get()))
    e->password = '*';
  const char *text = cs && cs->lpszName && (uintptr_t)cs->lpszName >= 0x10000 ? cs->lpszName : "";
  e->text = text;
  if (style & (ES_UPPERCASE | ES_LOWERCASE))
    e->text = EditFilter(e.get(), e->text.c_str(), e->text.size());
  EditSetFont(e.get(), 0);
  return TRUE;
}

void SetFocused(Edit *e, bool on) {
  HWND h = e->h;
  e->focus = on;
  if (on) {
    CreateCaret(h, 0, 1, e->lineHeight);
    EditShowCaret(e, true);
    ShowCaret(h);
  } else {
    e->tracking = false;
    if (GetCapture() == h)
      ReleaseCapture();
    DestroyCaret();
  }
  if (e->anchor != e->caret && !(EditStyle(e) & ES_NOHIDESEL))
    InvalidateRect(h, nullptr, FALSE);
  EditNotify(e, on ? EN_SETFOCUS : EN_KILLFOCUS);
  if (on && IsWindow(h))
    if (HWND parent = GetParent(h); parent && DlgIsDialog(parent))
      DlgFocusChanged(parent, h);
}

LRESULT EditMessage(Edit *e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = e->h;
  int len = (int)e->text.size();
  switch (msg) {
  case EM_GETSEL:
    return MAKELONG(EditSelStart(e), EditSelEnd(e));
  case EM_SETSEL: {
    int a = (short)LOWORD(lp), b = (short)HIWORD(lp);
    if (a < 0) {
      a = b = e->caret; /* -1 takes the selection away */
    } else {
      a = std::min(a, len);
      b = b < 0 ? len : std::min(b, len);
    }
    bool had = e->anchor != e->caret;
    e->anchor = a;
    e->caret = b;
    e->did = EditDid::Other;
    EditShowCaret(e, wp != 0);
    if (had || a != b)
      InvalidateRect(h, nullptr, FALSE);
    return TRUE;
  }
  case EM_GETRECT:
    if (lp)
      *(RECT *)lp = e->fmt;
    return 0;
  case EM_SETRECT:
  case EM_SETRECTNP:
    if (lp) {
      RECT c;
      GetClientRect(h, &c);
      IntersectRect(&e->fmt, (const RECT *)lp, &c);
      e->fmtSet = true;
      EditLayout(e);
      EditShowCaret(e);
      if (msg == EM_SETRECT)
        InvalidateRect(h, nullptr, FALSE);
    }
    return 0;
  case EM_SCROLL:
    if (!EditMulti(e) || wp > SB_PAGEDOWN)
      return FALSE;
    return MAKELONG((WORD)(short)Scroll(e, WM_VSCROLL, (WORD)wp, 0), TRUE);
  case EM_LINESCROLL:
    if (!EditMulti(e))
      return FALSE;
    EditScrollTo(e, e->top + (short)LOWORD(lp), e->xoff + (short)HIWORD(lp) * e->aveChar);
    return TRUE;
  case EM_GETMODIFY:
    return e->modified;
  case EM_SETMODIFY:
    e->modified = wp != 0;
    return 0;
  case EM_GETLINECOUNT:
    return (LRESULT)e->lines.size();
  case EM_LINEINDEX: {
    int line = (short)wp;
    if (line < 0)
      line = EditLineOf(e, e->caret);
    return line < (int)e->lines.size() ? e->lines[(size_t)line].start : -1;
  }
  case EM_LINEFROMCHAR: {
    int pos = (short)wp;
    return EditLineOf(e, pos < 0 ? EditSelStart(e) : std::min(pos, len));
  }
  case EM_LINELENGTH: {
    int pos = (short)wp;
    if (pos < 0) {
      const EditLine &first = e->lines[(size_t)EditLineOf(e, EditSelStart(e))];
      const EditLine &last = e->lines[(size_t)EditLineOf(e, EditSelEnd(e))];
      return (EditSelStart(e) - first.start) + (last.start + last.len - EditSelEnd(e));
    }
    return e->lines[(size_t)EditLineOf(e, std::min(pos, len))].len;
  }
  case EM_GETLINE: {
    int line = EditMulti(e) ? (int)wp : 0;
    char *buf = (char *)lp;
    if (!buf || line >= (int)e->lines.size())
      return 0;
    WORD room;
    memcpy(&room, buf, sizeof room);
    const EditLine &l = e->lines[(size_t)line];
    int n = std::min((int)room, l.len);
    memcpy(buf, e->text.data() + l.start, (size_t)n);
    return n;
  }
  case EM_REPLACESEL: {
    const char *s = (const char *)lp;
    EditReplace(e, EditFilter(e, s ? s : "", s ? strlen(s) : 0), EditDid::Other);
    return 0;
  }
  case EM_GETHANDLE:
    if (!e->handle)
      e->handle = LocalAlloc(LMEM_MOVEABLE, (UINT)len + 1);
    if (!EditSyncHandle(e))
      EditNotify(e, EN_ERRSPACE);
    return (LRESULT)e->handle;
  case EM_SETHANDLE: {
    HLOCAL block = (HLOCAL)wp;
    const char *p = block ? (const char *)LocalLock(block) : nullptr;
    if (!p)
      return 0;
    /* The caller frees the block it replaces; this one is ours now. */
    e->text.assign(p, strnlen(p, LocalSize(block)));
    LocalUnlock(block);
    e->handle = block;
    e->anchor = e->caret = e->top = e->xoff = 0;
    e->undo = EditUndo{};
    e->did = EditDid::Other;
    e->modified = false;
    EditLayout(e);
    EditShowCaret(e);
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  }
  case EM_LIMITTEXT:
    e->limit = wp ? (UINT)wp : 0xFFFF;
    return 0;
  case EM_CANUNDO:
    return e->undo.valid;
  case EM_UNDO:
  case WM_UNDO:
    return EditUndoLast(e);
  case EM_EMPTYUNDOBUFFER:
    e->undo = EditUndo{};
    e->did = EditDid::Other;
    return 0;
  case EM_SETPASSWORDCHAR: {
    if (EditMulti(e))
      return 0;
    e->password = (char)wp;
    LONG style = GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE, wp ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
    EditLayout(e);
    EditShowCaret(e);
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  }
  case EM_GETPASSWORDCHAR:
    return (BYTE)e->password;
  case EM_GETFIRSTVISIBLELINE:
    if (EditMulti(e))
      return e->top;
    return EditPointToPos(e, POINT{e->fmt.left, e->fmt.top});
  case EM_SETREADONLY: {
    LONG style = GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
    InvalidateRect(h, nullptr, FALSE);
    return TRUE;
  }
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace

Edit *EditOf(HWND h) {
  auto it = Table().find(h);
  return it == Table().end() ? nullptr : it->second.get();
}

DWORD EditStyle(const Edit *e) {
  DWORD s = (DWORD)GetWindowLong(e->h, GWL_STYLE);
  /* A multi-line field with a scroll bar scrolls that way by itself. */
  if (s & ES_MULTILINE) {
    if (s & WS_VSCROLL)
      s |= ES_AUTOVSCROLL;
    if (s & WS_HSCROLL)
      s |= ES_AUTOHSCROLL;
  }
  return s;
}

bool EditMulti(const Edit *e) { return GetWindowLong(e->h, GWL_STYLE) & ES_MULTILINE; }

bool EditWraps(const Edit *e) { return EditMulti(e) && !(EditStyle(e) & ES_AUTOHSCROLL); }

void EditNotify(Edit *e, WORD code) {
  HWND parent = GetParent(e->h);
  if (parent)
    SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(e->h), MAKELONG(e->h, code));
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    Create(h, (const CREATESTRUCT *)lp);
    return DefWindowProc(h, msg, wp, lp);
  }
  auto it = Table().find(h);
  if (it == Table().end())
    return DefWindowProc(h, msg, wp, lp);
  std::shared_ptr<Edit> keep = it->second; /* alive until this call ends */
  Edit *e = keep.get();
  switch (msg) {
  case WM_NCDESTROY:
    if (e->handle)
      LocalFree(e->handle);
    Table().erase(h);
    break;
  case WM_SIZE:
    if (!e->fmtSet)
      EditResetRect(e);
    EditLayout(e);
    EditShowCaret(e);
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case WM_PAINT:
    EditPaint(e);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_GETDLGCODE:
    return DlgCode(e, (const MSG *)lp);
  case WM_SETFONT:
    EditSetFont(e, (HFONT)wp);
    if (e->focus) {
      CreateCaret(h, 0, 1, e->lineHeight);
      ShowCaret(h);
    }
    EditShowCaret(e);
    if (LOWORD(lp))
      InvalidateRect(h, nullptr, FALSE);
    return 0;
  case WM_GETFONT:
    return (LRESULT)e->font;
  case WM_SETTEXT:
    SetText(e, (const char *)lp);
    return TRUE;
  case WM_GETTEXT: {
    char *buf = (char *)lp;
    if (!buf || !wp)
      return 0;
    size_t n = std::min(e->text.size(), (size_t)wp - 1);
    memcpy(buf, e->text.data(), n);
    buf[n] = 0;
    return (LRESULT)n;
  }
  case WM_GETTEXTLENGTH:
    return (LRESULT)e->text.size();
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    SetFocused(e, msg == WM_SETFOCUS);
    return 0;
  case WM_ENABLE:
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case WM_CHAR:
    OnChar(e, (BYTE)wp);
    return 0;
  case WM_KEYDOWN:
    OnKey(e, wp);
    return 0;
  case WM_LBUTTONDOWN: {
    if (!e->focus)
      SetFocus(h);
    if (!EditOf(h) || !e->focus)
      return 0;
    MoveTo(e, EditPointToPos(e, MAKEPOINT(lp)), (wp & MK_SHIFT) != 0);
    e->tracking = true;
    SetCapture(h);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (e->tracking)
      MoveTo(e, EditPointToPos(e, MAKEPOINT(lp)), true);
    return 0;
  case WM_LBUTTONUP:
    if (e->tracking) {
      e->tracking = false;
      if (GetCapture() == h)
        ReleaseCapture();
    }
    return 0;
  case WM_LBUTTONDBLCLK: {
    int a, b;
    EditWordAt(e, EditPointToPos(e, MAKEPOINT(lp)), &a, &b);
    e->anchor = a;
    MoveTo(e, b, true);
    return 0;
  }
  case WM_HSCROLL:
  case WM_VSCROLL:
    if (EditMulti(e) && wp != SB_ENDSCROLL) {
      EditNotify(e, msg == WM_VSCROLL ? EN_VSCROLL : EN_HSCROLL);
      if (EditOf(h))
        Scroll(e, msg, (WORD)wp, (int)LOWORD(lp));
    }
    return 0;
  case WM_COPY:
    Copy(e);
    return 0;
  case WM_CUT:
    if (!ReadOnly(e) && Copy(e))
      Clear(e);
    return 0;
  case WM_PASTE:
    Paste(e);
    return 0;
  case WM_CLEAR:
    Clear(e);
    return 0;
  default:
    return EditMessage(e, msg, wp, lp);
  }
  return DefWindowProc(h, msg, wp, lp);
}

} // namespace lv
