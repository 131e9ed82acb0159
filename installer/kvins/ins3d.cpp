/* The installer's own raised-grey controls: push buttons, check boxes and
 * radio buttons (F_BUTTONPROC), static texts (F_STATICPROC) and group
 * boxes (F_GROUPBOXPROC). The classes, pens and bitmaps are registered by
 * the first InsRegisterControls and removed when the count falls back. An
 * "&" underlines the next character of a caption; "&&" draws one "&". */
#include "insint.h"

#include <cstring>
#include <initializer_list>

namespace {

/* Button window words. */
enum {
  // Byte offsets into the extra bytes of each button window. Handles and flags take one 16-bit
  // word each, and the rectangle ends at 24, within the 28 bytes the button classes register; a
  // new word must stay below that.
  BW_FONT = 0, BW_ULFONT = 2, BW_ENABLED = 4, BW_CHECKED = 6, BW_PRESSED = 8, BW_FOCUS = 10, BW_KIND = 12,
  BW_CAPTURED = 14, BW_TEXT = 16 /* four words: the text rectangle */
};
// Values of the low four bits of the window style. The check box kinds, 2 and 3, are tested in
// IsCheck.
enum { BTN_PUSH = 0, BTN_DEFPUSH = 1, BTN_RADIO = 4, BTN_AUTORADIO = 9 };

// Number of InsRegisterControls calls not yet undone. The pen and bitmaps below are shared by all
// controls and exist only while it is above zero.
int registrations;
HPEN grayPen;
// radioD and checkD show the unchecked state, radioU and checkU the checked one, and radioUS a
// radio button while it is pressed.
HBITMAP radioD, radioU, radioUS, checkD, checkU;
HINSTANCE module;

WORD W(HWND w, int at) { return GetWindowWord(w, at); }
void SetW(HWND w, int at, WORD v) { SetWindowWord(w, at, v); }

BOOL IsCheck(int kind) { return kind == 2 || kind == 3; }
BOOL IsRadio(int kind) { return kind == BTN_RADIO || kind == BTN_AUTORADIO; }

/* Draws a caption with its mnemonic; returns the width. */
int DrawCaption(HDC dc, int x, int y, const char *text, HFONT font, HFONT ul, BOOL draw) {
  // Copies the caption without its marks and notes where the underlined character stands, then
  // puts it out in up to three pieces. "S&ave && Go" becomes "Save & Go" with the mnemonic at 1,
  // drawn as "S", "a" and "ve & Go". With draw FALSE it only measures, so the width always matches
  // what would be drawn.
  char plain[256];
  int n = 0, mnemonic = -1;
  for (const char *p = text; *p && n < 255; ++p) {
    // The pair has to be tested first, or its first "&" would be taken as marking the second. A
    // single "&" at the very end marks nothing and is kept as text.
    if (*p == '&' && p[1] == '&') {
      plain[n++] = '&';
      ++p;
    } else if (*p == '&' && p[1]) {
      // The next character copied lands at this index. If a caption has several marks, the last
      // one counts.
      mnemonic = n;
    } else {
      plain[n++] = *p;
    }
  }
  plain[n] = 0;
  int cx = x;
  // Puts out one run of text and moves cx on by its width. The font is selected before measuring,
  // since the extent depends on it.
  auto piece = [&](const char *s, int len, HFONT f, BOOL underline) {
    if (len <= 0)
      return;
    HGDIOBJ old = f ? SelectObject(dc, f) : 0;
    SIZE sz{};
    GetTextExtentPoint(dc, s, len, &sz);
    if (draw) {
      TextOut(dc, cx, y, s, len);
      // The pen takes the current text colour, so the line of a disabled caption is grey too. It
      // must be deselected before it is deleted.
      if (underline) { /* the mnemonic's line, whatever the font draws */
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveTo(dc, cx, y + tm.tmAscent + 1);
        LineTo(dc, cx + sz.cx, y + tm.tmAscent + 1);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
      }
    }
    cx += sz.cx;
    if (old)
      SelectObject(dc, old);
  };
  if (mnemonic < 0) {
    piece(plain, n, font, FALSE);
  } else {
    piece(plain, mnemonic, font, FALSE);
    // Without an underlined font the plain one is used, and the line drawn by piece still marks
    // the character.
    piece(plain + mnemonic, 1, ul ? ul : font, TRUE);
    piece(plain + mnemonic + 1, n - mnemonic - 1, font, FALSE);
  }
  return cx - x;
}

// Draws nested one-pixel frames, each one further in. Raised means white on the left and top and
// grey on the right and bottom; sunken swaps them. The rectangle's right and bottom lie outside
// it, hence the - 1: for 20 by 10 the first frame runs from 0,0 to 19,9 and the second from 1,1 to
// 18,8.
void Frame(HDC dc, const RECT &r, BOOL raised, int width) {
  for (int i = 0; i < width; ++i) {
    HGDIOBJ old = SelectObject(dc, raised ? GetStockObject(WHITE_PEN) : (HGDIOBJ)grayPen);
    MoveTo(dc, r.left + i, r.bottom - 1 - i);
    LineTo(dc, r.left + i, r.top + i);
    LineTo(dc, r.right - 1 - i, r.top + i);
    // Changing the pen does not move the current position, so the second half goes on from the top
    // right corner.
    SelectObject(dc, raised ? (HGDIOBJ)grayPen : GetStockObject(WHITE_PEN));
    LineTo(dc, r.right - 1 - i, r.bottom - 1 - i);
    // LineTo leaves out its end point, but that corner was already drawn as the start of the first
    // line.
    LineTo(dc, r.left + i, r.bottom - 1 - i);
    SelectObject(dc, old);
  }
}

void PaintButton(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  int kind = W(w, BW_KIND);
  BOOL pressed = W(w, BW_PRESSED), checked = W(w, BW_CHECKED);
  char text[256];
  GetWindowText(w, text, sizeof text);
  HFONT font = (HFONT)(uintptr_t)W(w, BW_FONT), ul = (HFONT)(uintptr_t)W(w, BW_ULFONT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, W(w, BW_ENABLED) ? RGB(0, 0, 0) : RGB(128, 128, 128));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  SIZE sz{};
  // The height comes from a fixed sample, so the vertical position does not depend on the caption,
  // even an empty one.
  GetTextExtentPoint(dc, "Ag", 2, &sz);
  int tx, ty = (rc.bottom - sz.cy) / 2;
  if (kind == BTN_PUSH || kind == BTN_DEFPUSH) {
    // A pressed button is drawn sunken with its caption one pixel right and down. A caption 30
    // wide in a button of 80 starts at 25, or at 26 when pressed. The default button has a frame
    // two pixels wide.
    Frame(dc, rc, !pressed, kind == BTN_DEFPUSH ? 2 : 1);
    int width = DrawCaption(dc, 0, 0, text, font, ul, FALSE);
    tx = (rc.right - width) / 2 + (pressed ? 1 : 0);
    ty += pressed ? 1 : 0;
  } else {
    // Pressing changes the picture of a radio button only; a check box changes when its state
    // does.
    HBITMAP bm = IsCheck(kind) ? (checked ? checkU : checkD) : (pressed ? radioUS : checked ? radioU : radioD);
    BITMAP info{};
    GetObject(bm, sizeof info, &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(dc, 0, (rc.bottom - info.bmHeight) / 2, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap is shared by all buttons and can be selected into only one memory context at a
    // time, so it is taken out before the context goes.
    SelectObject(mem, old);
    DeleteDC(mem);
    tx = info.bmWidth + 2;
  }
  int width = DrawCaption(dc, tx, ty, text, font, ul, TRUE);
  if (GetFocus() == w) {
    RECT f = {tx - 1, ty - 1, tx + width + 1, ty + sz.cy + 1};
    DrawFocusRect(dc, &f);
  }
  if (oldFont)
    SelectObject(dc, oldFont);
  EndPaint(w, &ps);
}

// Asked before a sibling's window words are read: in a window of another class those offsets may
// mean something else or not exist.
BOOL IsRadioClass(HWND w) {
  char name[32];
  GetClassName(w, name, sizeof name);
  return lstrcmpi(name, "F_RADIOBUTTON") == 0;
}

// Sets the state and, for an automatic radio button switched on, clears the other automatic ones
// under the same parent. Group borders play no part, so all of them under one parent share a
// single choice.
void SetChecked(HWND w, BOOL on) {
  SetW(w, BW_CHECKED, (WORD)on);
  if (on && W(w, BW_KIND) == BTN_AUTORADIO) {
    HWND parent = GetParent(w);
    for (HWND s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT))
      if (s != w && IsRadioClass(s) && W(s, BW_KIND) == BTN_AUTORADIO && W(s, BW_CHECKED)) {
        // Written directly, without a message to the parent: only the button clicked reports
        // itself.
        SetW(s, BW_CHECKED, 0);
        InvalidateRect(s, nullptr, TRUE);
      }
  }
  InvalidateRect(w, nullptr, TRUE);
}

// The common end of a mouse click, a space key and WM_USER + 99. A check box toggles, a radio
// button can only be switched on, and a push button has no state to change.
void Click(HWND w) {
  int kind = W(w, BW_KIND);
  if (IsCheck(kind))
    SetChecked(w, !W(w, BW_CHECKED));
  else if (IsRadio(kind))
    SetChecked(w, TRUE);
  // Posted after the state has changed, so the parent finds the new state when it asks. The low
  // word carries the window and the high word the code 0 for a click.
  PostMessage(GetParent(w), WM_COMMAND, (WPARAM)GetDlgCtrlID(w), MAKELONG(w, 0));
}

void Press(HWND w, BOOL on) {
  // Repeated mouse moves and key repeats change nothing and so cause no repainting.
  if ((BOOL)W(w, BW_PRESSED) != on) {
    SetW(w, BW_PRESSED, (WORD)on);
    InvalidateRect(w, nullptr, TRUE);
  }
}

// The control owns the underlined copy but not the font it was given. An earlier copy is deleted
// here, while the caller's font is only remembered. Font 0 clears both words.
void MakeUnderline(HWND w, HFONT font) {
  HFONT old = (HFONT)(uintptr_t)W(w, BW_ULFONT);
  if (old)
    DeleteObject(old);
  LOGFONT lf{};
  HFONT ul = 0;
  if (font && GetObject(font, sizeof lf, &lf)) {
    lf.lfUnderline = 1;
    ul = CreateFontIndirect(&lf);
  }
  SetW(w, BW_FONT, (WORD)(uintptr_t)font);
  SetW(w, BW_ULFONT, (WORD)(uintptr_t)ul);
}

} // namespace

// One procedure serves push buttons, radio buttons and check boxes, and the kind word, not the
// class, decides how each behaves. The messages from WM_USER up read and set the checked and
// pressed states, change the kind and trigger a click.
extern "C" LRESULT CALLBACK F_BUTTONPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_CREATE:
    // The kind is kept from creation on. A later change of the window style has no effect here;
    // WM_USER + 4 changes the kind.
    SetW(w, BW_KIND, (WORD)(GetWindowLong(w, GWL_STYLE) & 15));
    SetW(w, BW_ENABLED, IsWindowEnabled(w) ? 1 : 0);
    SetW(w, BW_FOCUS, 2);
    return 0;
  case WM_GETDLGCODE: {
    int kind = W(w, BW_KIND);
    return kind == BTN_DEFPUSH ? DLGC_DEFPUSHBUTTON : kind == BTN_PUSH ? DLGC_UNDEFPUSHBUTTON
                                                   : IsRadio(kind)    ? DLGC_RADIOBUTTON
                                                                      : DLGC_BUTTON;
  }
  case WM_PAINT:
    PaintButton(w);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_LBUTTONDOWN:
    // With the mouse captured the button sees the release even when it happens outside, so the
    // press cannot get stuck.
    SetCapture(w);
    SetW(w, BW_CAPTURED, 1);
    Press(w, TRUE);
    return 0;
  case WM_MOUSEMOVE:
    if (W(w, BW_CAPTURED)) {
      RECT r;
      GetClientRect(w, &r);
      // While captured the coordinates can be negative; without the cast to short, -1 would read
      // as 65535.
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      Press(w, PtInRect(&r, p));
    }
    return 0;
  case WM_LBUTTONUP:
    if (W(w, BW_CAPTURED)) {
      ReleaseCapture();
      SetW(w, BW_CAPTURED, 0);
      // Read before the press is cleared. Moving out of the button has already cleared the word,
      // so letting go outside cancels the click.
      BOOL inside = W(w, BW_PRESSED);
      Press(w, FALSE);
      if (inside)
        Click(w);
    }
    return 0;
  case WM_LBUTTONDBLCLK:
    // The second press of a double click arrives as this message, not as WM_LBUTTONDOWN. Nothing
    // is captured, so the release that follows does not click; the parent gets code 5 instead.
    PostMessage(GetParent(w), WM_COMMAND, (WPARAM)GetDlgCtrlID(w), MAKELONG(w, 5));
    return 0;
  case WM_KEYDOWN:
    if (wParam == VK_SPACE)
      Press(w, TRUE);
    return 0;
  case WM_KEYUP:
    // Clicks only if the press is still on, so a space key let go after the focus was lost and
    // regained does nothing.
    if (wParam == VK_SPACE && W(w, BW_PRESSED)) {
      Press(w, FALSE);
      Click(w);
    }
    return 0;
  case WM_SETFOCUS:
    SetW(w, BW_FOCUS, 1);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_KILLFOCUS:
    SetW(w, BW_FOCUS, 0);
    // Losing the focus drops a press under way, by mouse or key, without a click.
    if (W(w, BW_CAPTURED)) {
      ReleaseCapture();
      SetW(w, BW_CAPTURED, 0);
    }
    Press(w, FALSE);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_SETFONT:
    MakeUnderline(w, (HFONT)wParam);
    if (lParam)
      InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return (LRESULT)W(w, BW_FONT);
  case WM_ENABLE:
    SetW(w, BW_ENABLED, (WORD)(wParam != 0));
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_SETTEXT: {
    // The default procedure stores the text first, so the repaint reads the new caption.
    LRESULT r = DefWindowProc(w, msg, wParam, lParam);
    InvalidateRect(w, nullptr, TRUE);
    return r;
  }
  case WM_DESTROY:
    // Frees the underlined font copy with the window; the caller's font stays the caller's.
    MakeUnderline(w, 0);
    return 0;
  case WM_USER:
    return W(w, BW_CHECKED);
  case WM_USER + 1:
    SetChecked(w, wParam != 0);
    return 0;
  case WM_USER + 2:
    return W(w, BW_PRESSED);
  case WM_USER + 3:
    Press(w, wParam != 0);
    // Painted at once, so the change shows even if the caller does not return to its message loop
    // soon.
    UpdateWindow(w);
    return 0;
  case WM_USER + 4:
    SetW(w, BW_KIND, (WORD)(wParam & 15));
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_USER + 99:
    // Takes the same way as a user's click, so the state changes and the parent is told.
    Press(w, TRUE);
    Press(w, FALSE);
    Click(w);
    return 0;
  default:
    return DefWindowProc(w, msg, wParam, lParam);
  }
}

// Window word 0 holds the caller's font, which is neither copied nor deleted. The class brush
// erases the background, so the transparent text does not run over an older one.
extern "C" LRESULT CALLBACK F_STATICPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    char text[256];
    GetWindowText(w, text, sizeof text);
    HFONT font = (HFONT)(uintptr_t)GetWindowWord(w, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(w) ? RGB(0, 0, 0) : RGB(128, 128, 128));
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    DrawCaption(dc, 0, 0, text, font, 0, TRUE);
    if (old)
      SelectObject(dc, old);
    EndPaint(w, &ps);
    return 0;
  }
  case WM_SETFONT:
    SetWindowWord(w, 0, (WORD)wParam);
    return 0;
  case WM_GETFONT:
    return (LRESULT)GetWindowWord(w, 0);
  case WM_SETTEXT: {
    LRESULT r = DefWindowProc(w, msg, wParam, lParam);
    InvalidateRect(w, nullptr, TRUE);
    return r;
  }
  case WM_ENABLE:
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_NCHITTEST:
    // Lets mouse messages pass to the window underneath, as labels take no input.
    return HTTRANSPARENT;
  default:
    return DefWindowProc(w, msg, wParam, lParam);
  }
}

extern "C" LRESULT CALLBACK F_GROUPBOXPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT rc;
    GetClientRect(w, &rc);
    char text[256];
    GetWindowText(w, text, sizeof text);
    HFONT font = (HFONT)(uintptr_t)GetWindowWord(w, 0);
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    SIZE sz{};
    GetTextExtentPoint(dc, "Ag", 2, &sz);
    int width = text[0] ? DrawCaption(dc, 0, 0, text, font, 0, FALSE) : 0;
    // Puts the frame's top line at half the text height, so it runs through the middle of the
    // caption.
    int top = sz.cy / 2, cx = (rc.right - width) / 2;
    // A sunken frame with a raised one a pixel further in looks like a groove. Both share the
    // right and bottom edges, so the order decides which colour stays there.
    RECT outer = {0, top, rc.right, rc.bottom};
    RECT inner = {1, top + 1, rc.right, rc.bottom};
    Frame(dc, outer, FALSE, 1);
    Frame(dc, inner, TRUE, 1);
    if (width) {
      // Clears both lines of the groove behind the caption, one pixel wider on each side. With a
      // text height of 16, a width of 200 and a caption of 50, that is rows 8 and 9 from column 74
      // up to 126.
      RECT gap = {cx - 1, top, cx + width + 1, top + 2};
      FillRect(dc, &gap, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      DrawCaption(dc, cx, 0, text, font, 0, TRUE);
    }
    if (old)
      SelectObject(dc, old);
    EndPaint(w, &ps);
    return 0;
  }
  case WM_SETFONT:
    SetWindowWord(w, 0, (WORD)wParam);
    return 0;
  case WM_NCHITTEST:
    return HTTRANSPARENT;
  default:
    return DefWindowProc(w, msg, wParam, lParam);
  }
}

// Only the first call registers anything; later ones raise the count, and their instance is not
// used. Each successful call needs one InsUnregisterControls.
BOOL InsRegisterControls(HINSTANCE instance) {
  if (registrations++ > 0)
    return TRUE;
  module = instance;
  // The last number is the extra bytes per window. The button classes must cover every BW_ offset;
  // the other two procedures use only the font word at 0.
  static const struct {
    const char *name;
    WNDPROC proc;
    int extra;
  } classes[] = {{"F_PUSHBUTTON", F_BUTTONPROC, 28}, {"F_RADIOBUTTON", F_BUTTONPROC, 28},
                 {"F_CHECKBOX", F_BUTTONPROC, 28},   {"F_GROUPBOX", F_GROUPBOXPROC, 6},
                 {"F_STATIC", F_STATICPROC, 10}};
  for (const auto &c : classes) {
    WNDCLASS wc{};
    // CS_GLOBALCLASS lets other modules create these controls. Double clicks are reported only to
    // classes with CS_DBLCLKS.
    wc.style = CS_GLOBALCLASS | (c.proc == F_BUTTONPROC ? CS_DBLCLKS : 0);
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = c.proc == F_BUTTONPROC ? 2 : 0;
    wc.cbWndExtra = c.extra;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = c.name;
    if (!RegisterClass(&wc)) {
      // A count of 1 sends the cleanup all the way through instead of only counting down. It copes
      // with a half-done start, as handles not yet made are still 0.
      registrations = 1;
      InsUnregisterControls();
      return FALSE;
    }
  }
  grayPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  radioD = LoadBitmap(instance, "RADIOD");
  radioU = LoadBitmap(instance, "RADIOU");
  radioUS = LoadBitmap(instance, "RADIOUS");
  checkD = LoadBitmap(instance, "CHECKD");
  checkU = LoadBitmap(instance, "CHECKU");
  // One missing picture undoes the whole registration, so painting can rely on all of them.
  if (!grayPen || !radioD || !radioU || !radioUS || !checkD || !checkU) {
    registrations = 1;
    InsUnregisterControls();
    return FALSE;
  }
  return TRUE;
}

// Counts down while other users remain; the last call removes everything. The windows must be gone
// by then, since Windows does not unregister a class that still has any.
void InsUnregisterControls(void) {
  if (registrations >= 2) {
    --registrations;
    return;
  }
  registrations = 0;
  for (const char *name : {"F_PUSHBUTTON", "F_RADIOBUTTON", "F_CHECKBOX", "F_GROUPBOX", "F_STATIC"})
    UnregisterClass(name, module);
  for (HGDIOBJ *o : {(HGDIOBJ *)&grayPen, (HGDIOBJ *)&radioD, (HGDIOBJ *)&radioU, (HGDIOBJ *)&radioUS,
                     (HGDIOBJ *)&checkD, (HGDIOBJ *)&checkU}) {
    // Handles are skipped when 0 and set to 0 afterwards, so a second cleanup deletes nothing
    // twice.
    if (*o)
      DeleteObject(*o);
    *o = 0;
  }
}
