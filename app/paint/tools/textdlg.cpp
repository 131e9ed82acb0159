/* The Enter Text dialog (116): the text to place, a live sample of up to
 * three characters in the current font, style, shadow and colours, and a
 * menu button with Copy, Paste, Load and Save of the text. */
#include "texttool.h"

#include "appinstance.h"
#include "color.h"
#include "dlgrun.h"
#include "filecommon.h"
#include "files.h"
#include "msgbox.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>
#include <cstring>

namespace {

// Runs the modal dialog in which the user types the text to place. OnInit takes the places of the
// sample and the menu button from template controls, hides those and fills State, which the paint,
// mouse and command handlers share, so one dialog can run at a time. Load and Save work directly
// on the edit control. OK goes through TakeText, which replaces TextState.text for the placement
// code to read; Cancel leaves the earlier text as it was.
enum : int {
  ID_TEXT = 408, ID_SAMPLE_FRAME = 409, ID_SAMPLE = 410, ID_MENU_PLACE = 121,
  CMD_COPY = 771, CMD_PASTE = 772, CMD_LOAD = 773, CMD_SAVE = 774,
};
enum : WORD {
  IDS_SAMPLE_DEFAULT = 385, IDS_NEWLINE_HINT = 194, IDS_FONT_TOO_LARGE = 5665,
  IDB_MENU_LARGE = 181, IDB_MENU_SMALL = 81, HELP_TEXT = 155,
  IDS_LOAD_TITLE = 731, IDS_SAVE_TITLE = 732, IDS_TEXT_FILTER = 733,
};
constexpr short kMenuPopup = 18;
constexpr int kSampleChars = 3, kSlopX = 8, kSlopY = 9;

// lastPath must stay the last field: OnInit clears only what lies before it, so the path of the
// last load or save is still there when the dialog opens again.
struct DialogState {
  char sample[kSampleChars + 1];
  RECT sampleRect;
  HRGN sampleClip;
  RECT menuRect;
  HBITMAP menuBitmap;
  HMENU menus, popup;
  BOOL pressed, tracking;
  POINT pressAt;
  char lastPath[260];
} State;

// Keeps at most three characters of the sample field. An empty field falls back to the default
// string from the resources, which lstrcpyn cuts to the same length.
void ReadSample(HWND dialog) {
  char text[16];
  GetDlgItemText(dialog, ID_SAMPLE, text, sizeof text);
  text[kSampleChars] = 0;
  if (!text[0])
    LoadString(AppInstance, IDS_SAMPLE_DEFAULT, text, sizeof text);
  lstrcpyn(State.sample, text, sizeof State.sample);
}

/* The colour as the active view shows it. */
COLORREF Shown(DWORD color) {
  HWND view = ViewActiveWindow();
  const short display = view ? ViewGetDisplayType(view) : DOC_RGB;
  if (display != DOC_GRAY && display != DOC_BW)
    return color & 0xFFFFFF;
  // On a grey or black-and-white view the first byte of the converted colour serves for red, green
  // and blue alike.
  BYTE form[4];
  ColorFormForDisplay(color, display, 0, form);
  return RGB(form[0], form[0], form[0]);
}

/* Draws the sample; FALSE when the font cannot be made or rendered. */
BOOL PaintSample(HDC dc) {
  // The font is made anew for each paint and belongs to this function, so every way out after this
  // point must delete it.
  HFONT font = TextCreateFont(&TextState.font, &RibbonTextOptions);
  if (!font)
    return FALSE;
  TextBitmaps b;
  const short ok = TextRenderBitmaps(dc, font, &RibbonTextOptions, State.sample, (short)lstrlen(State.sample), &b);
  if (!ok) {
    DeleteObject(font);
    return FALSE;
  }
  TEXTMETRIC tm;
  HFONT old = (HFONT)SelectObject(dc, font);
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  const RECT &r = State.sampleRect;
  // Centres the sample, moved right by a quarter of the average character width: in a frame from
  // 10 to 110 with an average of 8 and a bitmap 40 wide, x is (10 + 110 + 4 - 40) / 2 = 42. A
  // sample too large for the frame may start outside it, but not left of or above the dialog; the
  // clip region cuts off what sticks out.
  int x = (r.left + r.right + tm.tmAveCharWidth / 2 - b.width) / 2, y = (r.top + r.bottom - b.height) / 2;
  x = x < 0 ? 0 : x, y = y < 0 ? 0 : y;
  SelectClipRgn(dc, State.sampleClip);
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetBkColor(dc, RGB(255, 255, 255));
  if (b.textBitmap) {
    SetTextColor(dc, Shown(RibbonTextOptions.shadowColor));
    BitBlt(dc, x, y, b.width, b.height, b.dc, 0, 0, SRCCOPY);
    // The second bitmap is combined with AND, so its white background leaves the pixels of the
    // first one standing.
    SetTextColor(dc, Shown(RibbonTextOptions.color));
    BitBlt(dc, x, y, b.width, b.height, b.textDc, 0, 0, SRCAND);
  } else {
    SetTextColor(dc, Shown(RibbonTextOptions.color));
    BitBlt(dc, x, y, b.width, b.height, b.dc, 0, 0, SRCCOPY);
  }
  SelectClipRgn(dc, 0);
  TextFreeBitmaps(&b);
  DeleteObject(font);
  return TRUE;
}

// The bitmap lies one pixel inside the rectangle to leave room for the black frame, and is drawn
// inverted while the button is pressed.
void PaintMenuButton(HDC dc) {
  if (!State.menuBitmap)
    return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP old = (HBITMAP)SelectObject(mem, State.menuBitmap);
  const RECT &r = State.menuRect;
  BitBlt(dc, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, mem, 0, 0,
         State.pressed ? NOTSRCCOPY : SRCCOPY);
  // The bitmap must be out of the memory DC before that is deleted; State keeps it for the next
  // paint until OnDestroy.
  SelectObject(mem, old);
  DeleteDC(mem);
  FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void OnInit(HWND dialog) {
  std::memset(&State, 0, sizeof State - sizeof State.lastPath);
  SendDlgItemMessage(dialog, ID_TEXT, EM_LIMITTEXT, TEXT_MAX_CHARS, 0);
  RECT r;
  HWND frame = GetDlgItem(dialog, ID_SAMPLE_FRAME);
  GetClientRect(frame, &r);
  MapWindowPoints(frame, dialog, (POINT *)&r, 2);
  InflateRect(&r, -1, -1);
  State.sampleRect = r;
  ShowWindow(frame, SW_HIDE);
  State.sampleClip = CreateRectRgnIndirect(&r);
  ReadSample(dialog);
  SetDlgItemText(dialog, ID_SAMPLE, State.sample);
  HWND place = GetDlgItem(dialog, ID_MENU_PLACE);
  GetWindowRect(place, &r);
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  // A place less than 25 pixels high gets the small bitmap. The button then takes its size from
  // the bitmap plus the frame, not from the place; without a bitmap the rectangle shrinks to 2 by
  // 2 and nothing is drawn in it.
  State.menuBitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(r.bottom - r.top < 25 ? IDB_MENU_SMALL : IDB_MENU_LARGE));
  BITMAP bm{};
  if (State.menuBitmap)
    GetObject(State.menuBitmap, sizeof bm, &bm);
  State.menuRect = RECT{r.left, r.top, r.left + bm.bmWidth + 2, r.top + bm.bmHeight + 2};
  ShowWindow(place, SW_HIDE);
  State.menus = LoadMenu(AppInstance, MAKEINTRESOURCE(11));
  State.popup = State.menus ? GetSubMenu(State.menus, kMenuPopup) : 0;
  if (TextState.text) {
    LPSTR text = (LPSTR)GlobalLock(TextState.text);
    if (text)
      SetDlgItemText(dialog, ID_TEXT, text);
    GlobalUnlock(TextState.text);
  }
  // Sets the state of Save for the start, since an edit that has not been filled sends no
  // EN_CHANGE; after this OnCommand keeps it up to date.
  if (State.popup)
    EnableMenuItem(State.popup, CMD_SAVE, MF_BYCOMMAND | (GetWindowTextLength(GetDlgItem(dialog, ID_TEXT)) ? MF_ENABLED : MF_GRAYED));
  RECT fr, dr;
  GetWindowRect(AppFrameWindow ? AppFrameWindow : GetDesktopWindow(), &fr);
  GetWindowRect(dialog, &dr);
  // Centres the dialog over the application frame, or over the desktop when there is none: a
  // dialog 300 wide over a frame from 0 to 800 starts at 250.
  SetWindowPos(dialog, 0, (fr.left + fr.right - (dr.right - dr.left)) / 2, (fr.top + fr.bottom - (dr.bottom - dr.top)) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER);
  char hint[80];
  LoadString(AppInstance, IDS_NEWLINE_HINT, hint, sizeof hint);
  StatusShowText(hint);
}

void OnDestroy(void) {
  if (State.sampleClip)
    DeleteObject(State.sampleClip);
  if (State.menuBitmap)
    DeleteObject(State.menuBitmap);
  if (State.menus)
    DestroyMenu(State.menus);
  // The popup is a submenu of the loaded menu and went with it, so its handle is cleared here
  // without a destroy of its own.
  State.sampleClip = 0, State.menuBitmap = 0, State.menus = 0, State.popup = 0;
}

/* OK: the edit's text becomes the text to place; none when it has no
 * visible character. */
void TakeText(HWND dialog) {
  // The old text goes first, so an edit holding only blanks leaves no text at all, and
  // TextPlaceRun then places nothing.
  if (TextState.text)
    GlobalFree(TextState.text);
  TextState.text = 0;
  char text[TEXT_BLOCK_BYTES];
  GetDlgItemText(dialog, ID_TEXT, text, TEXT_MAX_CHARS + 1);
  BOOL visible = FALSE;
  // Codes from 33 up count as visible, which leaves out spaces, tabs and line breaks. The cast to
  // BYTE keeps characters from 128 up from turning negative and being taken for blanks.
  for (const char *c = text; *c && !visible; c++)
    visible = (BYTE)*c >= 33;
  if (!visible)
    return;
  TextState.text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TEXT_BLOCK_BYTES);
  LPSTR block = TextState.text ? (LPSTR)GlobalLock(TextState.text) : nullptr;
  if (block) {
    lstrcpyn(block, text, TEXT_MAX_CHARS + 1);
    GlobalUnlock(TextState.text);
  }
}

void FileCommand(HWND dialog, BOOL save) {
  // A copy of the table's entry is changed, so the shared one keeps its own title and filter.
  // FileDialogName carries the path both ways: the last path in, the chosen one out.
  FileDialogDesc desc = FileDialogDescs[save ? FILE_DESC_SAVETEXT : FILE_DESC_LOADTEXT];
  desc.title = save ? IDS_SAVE_TITLE : IDS_LOAD_TITLE;
  desc.filter = IDS_TEXT_FILTER;
  lstrcpyn(FileDialogName, State.lastPath, sizeof FileDialogName);
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, nullptr, (LPARAM)&desc) != 1)
    return;
  lstrcpyn(State.lastPath, FileDialogName, sizeof State.lastPath);
  OFSTRUCT of;
  HWND edit = GetDlgItem(dialog, ID_TEXT);
  // The results need no check here, since both functions show their own error message.
  if (save)
    TextSaveFile(AppInstance, edit, &of, State.lastPath);
  else
    TextLoadFile(AppInstance, edit, &of, State.lastPath);
}

// Drops the capture before the menu starts tracking the mouse itself. The button stays inverted
// while the menu is open and is repainted once TrackPopupMenu returns; the chosen item reaches
// OnCommand as a WM_COMMAND.
void OpenMenu(HWND dialog) {
  State.tracking = FALSE;
  ReleaseCapture();
  POINT at = {State.menuRect.left, State.menuRect.bottom};
  ClientToScreen(dialog, &at);
  if (State.popup)
    TrackPopupMenu(State.popup, TPM_LEFTBUTTON, at.x, at.y, 0, dialog, nullptr);
  State.pressed = FALSE;
  InvalidateRect(dialog, &State.menuRect, FALSE);
}

BOOL OnCommand(HWND dialog, WORD id, WORD notify) {
  switch (id) {
  case IDOK:
    TakeText(dialog);
    StatusShowText(nullptr);
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL:
    StatusShowText(nullptr);
    EndDialog(dialog, 0);
    return TRUE;
  case ID_TEXT:
    if (notify == EN_CHANGE && State.popup)
      EnableMenuItem(State.popup, CMD_SAVE,
                     MF_BYCOMMAND | (GetWindowTextLength(GetDlgItem(dialog, ID_TEXT)) ? MF_ENABLED : MF_GRAYED));
    return TRUE;
  case ID_SAMPLE:
    if (notify == EN_CHANGE) {
      ReadSample(dialog);
      // No erase is needed, because PaintSample fills the whole rectangle with white first.
      InvalidateRect(dialog, &State.sampleRect, FALSE);
    }
    return TRUE;
  case CMD_COPY: SendDlgItemMessage(dialog, ID_TEXT, WM_COPY, 0, 0); return TRUE;
  case CMD_PASTE: SendDlgItemMessage(dialog, ID_TEXT, WM_PASTE, 0, 0); return TRUE;
  case CMD_LOAD: FileCommand(dialog, FALSE); return TRUE;
  case CMD_SAVE: FileCommand(dialog, TRUE); return TRUE;
  default: return FALSE;
  }
}

void OnPaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  PaintMenuButton(dc);
  RECT edge = State.sampleRect;
  ColorDrawSunkenEdge(dc, &edge);
  const BOOL ok = PaintSample(dc);
  EndPaint(dialog, &ps);
  // The message waits until EndPaint has closed the paint cycle, since a message box runs its own
  // message loop. The dialog then ends with 0, just as for Cancel.
  if (!ok) {
    MsgBoxById(dialog, IDS_FONT_TOO_LARGE, 0, 0);
    EndDialog(dialog, 0);
  }
}

} // namespace

BOOL CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  switch (message) {
  case WM_INITDIALOG: OnInit(dialog); return TRUE;
  case WM_DESTROY: OnDestroy(); return FALSE;
  case WM_PAINT: OnPaint(dialog); return TRUE;
  // Reads the 16-bit packing of WM_COMMAND: the id in wParam, the notification code in the high
  // word of lParam.
  case WM_COMMAND: return OnCommand(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_LBUTTONDOWN:
    if (!PtInRect(&State.menuRect, at))
      return FALSE;
    State.pressed = State.tracking = TRUE;
    State.pressAt = at;
    SetCapture(dialog);
    InvalidateRect(dialog, &State.menuRect, FALSE);
    return TRUE;
  case WM_MOUSEMOVE:
    // The menu opens on release or as soon as the drag leaves the slop around the press point: 8
    // pixels sideways still count as a click, 9 open the menu.
    if (State.tracking && (std::abs(at.x - State.pressAt.x) > kSlopX || std::abs(at.y - State.pressAt.y) > kSlopY))
      OpenMenu(dialog);
    return State.tracking;
  case WM_LBUTTONUP:
    if (!State.tracking)
      return FALSE;
    OpenMenu(dialog);
    return TRUE;
  default: return FALSE;
  }
}

// Returns 1 only for OK; the caller takes any other value as no text to place. The help context is
// put back afterwards.
short TextDialogRun(HWND owner) {
  const WORD help = HelpContext;
  HelpContext = HELP_TEXT;
  const int r = DlgRunModal(AppInstance, TEXT_DIALOG, owner, (DLGPROC)TextDialogProc);
  HelpContext = help;
  return (short)r;
}
