/* The clipboard dialogs: Clipboard Content (121) with its choice between
 * the program's own and the Windows clipboard, Pattern Content (122), the
 * preview windows that show content inside them with its marching ants,
 * and the clipboard Load and Save file dialogs. */
#include "clip.h"
#include "clipint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "disp.h"
#include "dlgrun.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "filecommon.h"
#include "files.h"
#include "fopendlg.h"
#include "fsaveas.h"
#include "inipaths.h"
#include "msgbox.h"
#include "renderband.h"
#include "select.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"
#include "filesettings.h"
#include "lvhelp.h"
#include "appstate.h"
#include "prefsettings.h"
#include "stroke.h"
#include "uihelpers.h"
#include "wndlayout.h"
#include "zoom.h"
#include "zoomcmd.h"

#include <commdlg.h>

#include <cstring>

// The dialog and its preview frame while one is shown. PreviewCreate sets the view and
// PreviewClose clears it, so a null view means there is nothing to draw ants on.
HWND ClipPreviewDialog, ClipPreviewView;
BOOL ClipContentOpen;
// When set, this takes over the preview's mouse messages in place of zooming; its result is not
// used.
short (*ClipPickMouse)(HWND canvas, UINT message, LPARAM lParam);

namespace {

constexpr int IDD_CLIPCONTENT = 121, IDD_PATTERNCONTENT = 122;
// Some numbers occur twice, such as 101 for Info and Save Options, because they belong to
// different dialogs. LoadCommand and SaveCommand must therefore stay separate.
constexpr int kItemLoad = 23, kItemSave = 24, kItemClear = 25, kItemArea = 26, kItemWindows = 90, kItemOwn = 91,
              kItemWidth = 121, kItemHeight = 122, kItemSize = 123, kItemType = 124, kItemFormat = 51,
              kItemWithMask = 52, kItemInfo = 101, kItemSaveOptions = 101, kItemBrowse = 102, kItemOptions = 104;
constexpr int kCanvasId = 131, kAntsTimer = 5;
/* The directories kept for the run are 128-byte buffers. */
constexpr int kDirBytes = 128;
/* [UI] MDIBackgnd's diagonal pattern; below it plain colours. */
constexpr short kPatternBackground = 6;
constexpr short kErrNoWindow = -64;
const char kFrameClass[] = "ZW_MDICLIP", kCanvasClass[] = "ZW_PCLIP";
constexpr UINT IDS_OWNPATTERN = 125, IDS_WINDOWSPATTERN = 134;

/* The preview: its document, the dialog's mode, what the dialog started
 * with, and the Windows clipboard to be emptied at the end. */
short PreviewDoc;

/* The preview stands in for the active view while its marquee is built
 * and drawn. */
struct AsActiveView {
  // The destructor puts the earlier active view back on every way out, so an early return cannot
  // leave the preview as the program's active view.
  HWND saved;
  explicit AsActiveView(HWND view) : saved(ViewWnd.active) { ViewWnd.active = view; }
  ~AsActiveView() { ViewWnd.active = saved; }
};
void PaintAnts(HWND canvas, short whole) {
  // ClipContentOpen is false for the Pattern dialog and for previews made by ClipPreviewOver
  // alone, so those show no marching ants.
  if (!ClipContentOpen || !ClipPreviewView)
    return;
  AsActiveView standIn(ClipPreviewView);
  MarqueePaint(canvas, 0, whole);
}
// Starting is the own content the dialog can return to. While the Windows clipboard is shown it
// keeps the own record's objects alive, so they must not be freed through ClipShown.
CLIPRECORD Starting;
BOOL EmptyWindowsAtEnd;
char ChosenPath[260];

/* The help-key library copies the keys pressed in the dialog to the
 * preview's canvas: 1 names the window, 2 forgets it, 3 suspends the
 * copying (a file dialog runs), 4 names it again when it still exists. */
enum { kHelpName = 1, kHelpForget, kHelpSuspend, kHelpResume };
// Kept during a suspension, so that resuming knows which canvas to name again.
HWND HelpWindow;

void ClipHelpHook(HWND window, short operation) {
  switch (operation) {
  case kHelpName:
    HelpWindow = window;
    LVMISC(LVM_FORWARD, 1, (WORD)window, 0);
    break;
  case kHelpForget:
    // Only the canvas named last may end the copying; the destruction of an older one leaves the
    // newer one's keys alone.
    if (window == HelpWindow) {
      LVMISC(LVM_FORWARD, 0, 0, 0);
      HelpWindow = 0;
    }
    break;
  case kHelpSuspend:
    LVMISC(LVM_FORWARD, 0, 0, 0);
    break;
  case kHelpResume:
    if (HelpWindow && IsWindow(HelpWindow))
      LVMISC(LVM_FORWARD, 1, (WORD)HelpWindow, 0);
    break;
  }
}

/* Keys over the preview: Shift shows the zoom direction, Page Up, Page
 * Down, End and Home scroll it (with Ctrl across). */
LRESULT PreviewKey(HWND canvas, WPARAM key) {
  WORD code;
  switch (key) {
  case VK_SHIFT: WndSetCursorByShift(); return 0;
  case VK_PRIOR: code = SB_PAGEUP; break;
  case VK_NEXT: code = SB_PAGEDOWN; break;
  case VK_END: code = SB_BOTTOM; break;
  case VK_HOME: code = SB_TOP; break;
  default: return 0;
  }
  // Posted to the frame, the canvas's parent, because the scroll bars and the view record belong
  // to it.
  PostMessage(GetParent(canvas), GetKeyState(VK_CONTROL) < 0 ? WM_HSCROLL : WM_VSCROLL, code, 0);
  return 0;
}

/* The mouse over the preview zooms it, while the program is active. */
LRESULT PreviewMouse(HWND canvas, UINT message, WPARAM keys, LPARAM lParam) {
  if (!AppIsActive)
    return 0;
  // A picker gets the raw message and client position and has priority over the zoom.
  if (ClipPickMouse) {
    ClipPickMouse(canvas, message, lParam);
    return 0;
  }
  // The casts to short keep the sign, so a position left of or above the canvas stays negative
  // instead of becoming a large number.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)}, image;
  ToolClientToImage(canvas, at, &image);
  ZoomToolMouse(canvas, message, keys, lParam, MAKELONG(image.x, image.y));
  return 0;
}

// The canvas, a child that fills the frame and draws the image. A timer moves the ants four times
// a second, and the window takes the copied help keys for as long as it exists.
LRESULT CALLBACK WNDPROCPAINTCLIPBOARD(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    SetTimer(hwnd, kAntsTimer, 250, nullptr);
    ClipHelpHook(hwnd, kHelpName);
    return 0;
  case WM_DESTROY:
    KillTimer(hwnd, kAntsTimer);
    ClipHelpHook(hwnd, kHelpForget);
    return 0;
  case WM_PAINT:
    ViewPaintScrolled(hwnd, VIEW_PAINT_CANVAS);
    // The image has just been painted over the ants, so the whole marquee is drawn again; the
    // timer's calls pass 0 instead.
    PaintAnts(hwnd, 1);
    return 0;
  case WM_TIMER:
    if (wParam == kAntsTimer)
      PaintAnts(hwnd, 0);
    return 0;
  case WM_SETCURSOR:
    WndSetCursorByShift();
    return TRUE;
  // Key releases come here as well, so that the cursor is set again when Shift goes up.
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYUP:
    return AppIsActive ? PreviewKey(hwnd, wParam) : 0;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    return PreviewMouse(hwnd, message, wParam, lParam);
  case WM_PALETTECHANGED:
    // A change this window caused itself is skipped, as repainting for it could set off the next
    // change.
    if ((HWND)wParam != hwnd)
      InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The frame around the canvas, which holds the view record and the scroll bars. PreviewDoc must
// name the document before the window is created, because WM_CREATE reads it.
LRESULT CALLBACK WNDPROCMDICLIPBOARD(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: {
    RECT r;
    GetClientRect(hwnd, &r);
    HWND canvas = CreateWindow(kCanvasClass, "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, hwnd,
                               (HMENU)kCanvasId, AppInstance, nullptr);
    // Returning -1 makes CreateWindow fail, which PreviewCreate reports as a missing window.
    if (!canvas || ViewAllocRecord(hwnd) <= 0)
      return -1;
    DOCRECORD d{};
    DocCopyRecord(PreviewDoc, &d);
    short maxMagnify = 1, maxReduce = 1, width = 0, height = 0, bits = 0;
    BufGetSize(d.image, &width, &height, &bits);
    // The zoom range depends on the image's size, so it is worked out before the record is filled.
    ZoomLimits(width, height, &maxMagnify, &maxReduce);
    if (LPVIEWRECORD v = ViewLock(hwnd)) {
      v->doc = PreviewDoc;
      // The preview is marked as an auxiliary view and starts at actual size, scrolled to the top
      // left corner.
      v->viewKind = VIEW_AUX;
      v->zoomMode = ZOOM_ACTUAL;
      v->zoomFactor = 1;
      v->maxMagnify = maxMagnify;
      v->maxReduce = maxReduce;
      v->canvas = canvas;
      v->window = hwnd;
      v->scrollX = v->scrollY = 0;
      v->displayPalette = DispSelectPalette(d.type, d.palette);
      ViewUnlock(hwnd);
    }
    SetScrollPos(hwnd, SB_HORZ, 0, FALSE);
    SetScrollPos(hwnd, SB_VERT, 0, FALSE);
    /* On a VGA a gray preview shows through the gray colour page, as gray
     * image views do. */
    if (ViewUsesGrayDac(hwnd) == 1)
      DispVgaDacEnter();
    return 0;
  }
  case WM_SIZE:
    // The canvas is laid out first, then the scroll code handles the same message with the new
    // layout in place.
    WndLayoutView(hwnd, wParam, HIWORD(lParam), LOWORD(lParam));
    return ViewScrollProc(hwnd, WM_SIZE, wParam, lParam);
  case WM_HSCROLL:
  case WM_VSCROLL:
    return ViewScrollProc(hwnd, message, wParam, lParam);
  case WM_ERASEBKGND: {
    /* The workspace's plain colours; its pattern is the class's brush. */
    if (PrefsBlock.mdiBackground >= kPatternBackground)
      return DefWindowProc(hwnd, message, wParam, lParam);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect((HDC)wParam, &r, WndMdiBackgroundBrush());
    return 1;
  }
  case WM_DESTROY:
    // Asked while the view record still exists, since freeing it removes what the test looks at.
    // It balances the call made in WM_CREATE.
    if (ViewUsesGrayDac(hwnd) == 1)
      DispVgaDacLeave();
    ViewFreeRecord(hwnd);
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

short RegisterClasses(void) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.cbWndExtra = 2;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpfnWndProc = WNDPROCMDICLIPBOARD;
  HBRUSH pattern = WndPatternBrush();
  wc.hbrBackground = pattern ? pattern : (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = kFrameClass;
  BOOL frame = RegisterClass(&wc);
  wc.lpfnWndProc = WNDPROCPAINTCLIPBOARD;
  // The canvas has no background brush, so it is not erased before painting and does not flicker
  // with each repaint.
  wc.hbrBackground = 0;
  wc.lpszClassName = kCanvasClass;
  BOOL canvas = RegisterClass(&wc);
  // Both classes are needed, so if one fails the other is removed as well. Unregistering a class
  // that was not registered merely fails.
  if (!frame || !canvas) {
    UnregisterClass(kFrameClass, AppInstance);
    UnregisterClass(kCanvasClass, AppInstance);
    ErrShowCode(AppFrameWindow, kErrNoWindow, 0, 0);
    return 0;
  }
  return 1;
}

void UnregisterClasses(void) {
  UnregisterClass(kFrameClass, AppInstance);
  UnregisterClass(kCanvasClass, AppInstance);
}

/* The preview document gives the record's objects back, then goes with
 * its windows. */
void PreviewClose(const CLIPRECORD *record) {
  // ClipMakeDocument lent the record's mask, image and palette to the document. They are taken out
  // before it is closed, as they would otherwise go with it. An object that is no longer the
  // record's stays in and goes with the document.
  if (PreviewDoc > 0) {
    if (LPDOCRECORD d = DocLock(PreviewDoc)) {
      if (d->mask == record->mask)
        d->mask = -1;
      if (d->floating == record->image)
        d->floating = -1;
      if (d->palette == record->palette)
        d->palette = 0;
      DocUnlock(PreviewDoc);
    }
  }
  // The windows go before the document they show, so no paint or timer message can meet a closed
  // document.
  if (ClipPreviewView && IsWindow(ClipPreviewView))
    DestroyWindow(ClipPreviewView);
  if (PreviewDoc > 0)
    DocClose(PreviewDoc);
  PreviewDoc = 0;
  ClipPreviewView = 0;
}

short PreviewCreate(CLIPRECORD *record, HWND dialog) {
  // Empty content gives 0, which Rebuild treats as nothing to show and not as an error.
  if (record->mask <= 0)
    return 0;
  // Borrows the record's objects and puts them on a blank background. From here on, PreviewClose
  // has to run with the same record before that record is freed or replaced.
  short doc = ClipMakeDocument(record, FALSE, TRUE);
  if (doc <= 0)
    return doc;
  // Set before the window is created, because the frame's WM_CREATE takes its document from here.
  PreviewDoc = doc;
  /* Control 26 only marks the place; the preview covers it. */
  HWND area = GetDlgItem(dialog, kItemArea);
  RECT r;
  GetWindowRect(area, &r);
  // The control's rectangle is in screen coordinates, while a child window is placed in those of
  // the dialog.
  MapWindowPoints(0, dialog, (POINT *)&r, 2);
  ShowWindow(area, SW_HIDE);
  ClipPreviewView = CreateWindow(kFrameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_HSCROLL | WS_VSCROLL, r.left + 1,
                                 r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, dialog, (HMENU)1, AppInstance,
                                 nullptr);
  if (!ClipPreviewView) {
    PreviewClose(record);
    return kErrNoWindow;
  }
  // The marquee is built for whichever view is active, so the preview takes that place for this
  // call. This overwrites SelectionRect, which ClipShowContentCommand saves and restores.
  AsActiveView standIn(ClipPreviewView);
  ClipSelectionFromDoc(ClipPreviewView);
  return 1;
}

void SetText(HWND dialog, int id, LPCSTR text) { SetDlgItemText(dialog, id, text); }

/* Width, height, size in bytes and type of the shown content. */
void PreviewInfo(HWND dialog, const CLIPRECORD *record) {
  // The texts are made even without a preview, but then empty strings are shown, which clears
  // figures left from earlier content.
  char text[64] = "";
  bool shown = PreviewDoc > 0;
  wsprintf(text, "%d", (int)record->width);
  SetText(dialog, kItemWidth, shown ? text : "");
  wsprintf(text, "%d", (int)record->height);
  SetText(dialog, kItemHeight, shown ? text : "");
  // Whole bytes per pixel: 100 x 50 pixels of 24 bits make 15000 bytes, shown as 14 K.
  long bytes = (long)record->width * record->height * (DocTypeBits(record->type) >= 8 ? DocTypeBits(record->type) / 8 : 1);
  // Black and white packs eight pixels to a byte, each row rounded up: 10 x 5 pixels take 2 * 5 =
  // 10 bytes.
  if (record->type == DOC_BW)
    bytes = ((long)record->width + 7) / 8 * record->height;
  if (bytes < 1024)
    wsprintf(text, "%ld Bytes", bytes);
  else if (bytes < 1024L * 1024)
    wsprintf(text, "%ld K", bytes / 1024);
  else
    wsprintf(text, "%ld M Bytes", bytes / (1024L * 1024));
  SetText(dialog, kItemSize, shown ? text : "");
  UINT id = record->type == DOC_RGB ? 15 : record->type == DOC_GRAY ? 11 : record->type == DOC_INDEXED ? 13
          : record->type == DOC_BW ? 10 : record->type == DOC_INDEXED16 ? 12 : record->type == DOC_CMYK ? 18 : 143;
  text[0] = 0;
  LoadString(AppInstance, id, text, sizeof text);
  // Only the part of the string before a bracket is shown.
  if (char *cut = strchr(text, '('))
    *cut = 0;
  SetText(dialog, kItemType, shown ? text : "");
}

void Rebuild(HWND dialog) {
  // Any earlier preview must be closed already, since this overwrites PreviewDoc and
  // ClipPreviewView.
  short r = PreviewCreate(&ClipShown, dialog);
  if (r < 0)
    ErrShowCode(dialog, r, 0, 0);
  // The buttons follow the preview itself and not the return code, so empty and failed content
  // disable them alike.
  EnableWindow(GetDlgItem(dialog, kItemSave), PreviewDoc > 0);
  EnableWindow(GetDlgItem(dialog, kItemClear), PreviewDoc > 0);
  PreviewInfo(dialog, &ClipShown);
}

// Stores the choice and moves the check mark between the two menu items. The rest of the program
// sees it at once, so a temporary change has to be set back by the caller.
void SetChoice(short own) {
  FileSettings.clipTarget = own;
  HMENU menu = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  if (menu) {
    CheckMenuItem(menu, 8216, own ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, 8215, own ? MF_UNCHECKED : MF_CHECKED);
  }
}

/* The other clipboard chosen inside the dialog. */
void SwitchTo(HWND dialog, short own) {
  // Both sides are reduced to true or false first, so any non-zero setting counts as the own
  // clipboard and choosing the same one again does nothing.
  if ((FileSettings.clipTarget != 0) == (own != 0))
    return;
  // The preview has to give the objects back before ClipShown is freed or overwritten below.
  PreviewClose(&ClipShown);
  // Leaving the own clipboard puts its content aside in Starting; leaving the Windows one frees
  // what was read from it, unless Starting holds the same image.
  if (!own)
    Starting = ClipShown;
  else if (ClipShown.image > 0 && ClipShown.image != Starting.image)
    ClipRecordFree(&ClipShown, FALSE);
  // Cleared without freeing, as the objects were put aside or freed just above. If the read fails,
  // the dialog shows empty content.
  ClipShown = CLIPRECORD{};
  SetChoice(own);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = 1;
  if (own)
    ClipShown = Starting;
  else
    r = ClipReadWindowsClipboard(&ClipShown);
  SetCursor(old);
  if (r < 0)
    ErrShowCode(dialog, r, 0, 0);
  Rebuild(dialog);
}

void Clear(HWND dialog, bool pattern) {
  // Nothing is shown, so there is nothing to clear.
  if (PreviewDoc <= 0)
    return;
  PreviewClose(&ClipShown);
  // Content read from the Windows clipboard is a private copy and can go now; the clipboard itself
  // is emptied after the dialog, so Cancel can still prevent it.
  if (!pattern && !ClipOwnInUse()) {
    ClipRecordFree(&ClipShown, FALSE);
    EmptyWindowsAtEnd = TRUE;
  }
  // Own and pattern content is only forgotten here. Its objects may still belong to the record the
  // dialog began with, which Cancel must keep; after OK, Settle frees them.
  ClipShown = CLIPRECORD{};
  PreviewInfo(dialog, &ClipShown);
  // The focus moves before the buttons are disabled, because a disabled control that keeps it
  // would leave the dialog deaf to the keyboard.
  SetFocus(GetDlgItem(dialog, IDOK));
  EnableWindow(GetDlgItem(dialog, kItemSave), FALSE);
  EnableWindow(GetDlgItem(dialog, kItemClear), FALSE);
}

/* Load or Save through the clipboard's or the pattern's file dialog. */
void LoadOrSave(HWND dialog, bool save, bool pattern) {
  WORD command = pattern ? CMD_CLIP_PATTERNCONTENT : CMD_CLIP_CONTENT;
  short got;
  // Keys typed in the file dialog must not scroll the preview behind it.
  ClipHelpHook(0, kHelpSuspend);
  if (pattern) {
    got = (short)DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, nullptr,
                               (LPARAM)&FileDialogDescs[save ? FILE_DESC_SAVEPATTERN : FILE_DESC_LOADPATTERN]);
    // The pattern's file dialog returns its name elsewhere, so it is copied to ChosenPath, where
    // RunFileDialog leaves the clipboard's.
    lstrcpyn(ChosenPath, FileDialogName, sizeof ChosenPath);
    /* The directory chosen becomes the patterns' one, kept at exit. */
    if (got == 1 && FileSettings.patternDir && FileDialogDir)
      lstrcpyn(FileSettings.patternDir, FileDialogDir, kDirBytes);
  } else {
    got = (short)DlgRunModalEx(AppInstance, save ? DLG_CLIPSAVE : DLG_CLIPLOAD, dialog, nullptr, 0);
  }
  /* Named again also after Cancel: the preview still takes the keys. */
  ClipHelpHook(0, kHelpResume);
  if (got != 1)
    return;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = save ? ClipSaveFile(command, ChosenPath) : ClipLoadFile(command, ChosenPath);
  SetCursor(old);
  // Newly loaded content replaces an earlier Clear, so the Windows clipboard is no longer to be
  // emptied at the end.
  if (r == 1 && !save && !pattern && !ClipOwnInUse())
    EmptyWindowsAtEnd = FALSE;
  // Checked after the file work, since a load into an empty dialog can have created a preview.
  if (PreviewDoc > 0) {
    EnableWindow(GetDlgItem(dialog, kItemSave), TRUE);
    EnableWindow(GetDlgItem(dialog, kItemClear), TRUE);
    PreviewInfo(dialog, &ClipShown);
  }
}

void Finish(HWND dialog, int result) {
  // The record gets its objects back before the dialog ends, because ClipShowContentCommand then
  // decides which of them to keep or free.
  PreviewClose(&ClipShown);
  /* The active view's colour page comes back. */
  if (HWND active = ViewActiveWindow())
    if (ViewUsesGrayDac(active) == 1)
      DispVgaDacEnter();
  EndDialog(dialog, result);
}

BOOL CALLBACK ClipContentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: {
    ClipPreviewDialog = dialog;
    EmptyWindowsAtEnd = FALSE;
    /* A gray view's colour page is let go while the dialog shows colours. */
    DispVgaDacLeave();
    // Own content was put into ClipShown before the dialog started; the Windows clipboard is read
    // only now, when there is a dialog to show an error over.
    if (!ClipOwnInUse()) {
      short r = ClipReadWindowsClipboard(&ClipShown);
      if (r < 0) {
        ErrShowCode(dialog, r, 0, 0);
        EndDialog(dialog, 0);
        return TRUE;
      }
    }
    CheckRadioButton(dialog, kItemWindows, kItemOwn, ClipOwnInUse() ? kItemOwn : kItemWindows);
    Rebuild(dialog);
    return TRUE;
  }
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kItemOwn:
    case kItemWindows:
      CheckRadioButton(dialog, kItemWindows, kItemOwn, LOWORD(wParam));
      SwitchTo(dialog, LOWORD(wParam) == kItemOwn);
      return TRUE;
    case kItemClear:
      Clear(dialog, false);
      return TRUE;
    case kItemLoad:
      LoadOrSave(dialog, false, false);
      return TRUE;
    case kItemSave:
      LoadOrSave(dialog, true, false);
      return TRUE;
    case IDOK:
      Finish(dialog, 1);
      return TRUE;
    case IDCANCEL:
      // Cancel also takes back a Clear of the Windows clipboard, which so far was only noted.
      EmptyWindowsAtEnd = FALSE;
      Finish(dialog, 0);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

// The pattern has no second source, so there is no switching here. OK and Cancel differ only in
// the result, on which Settle then acts.
BOOL CALLBACK PatternContentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    ClipPreviewDialog = dialog;
    DispVgaDacLeave();
    Rebuild(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case kItemClear:
      Clear(dialog, true);
      return TRUE;
    case kItemLoad:
      LoadOrSave(dialog, false, true);
      return TRUE;
    case kItemSave:
      LoadOrSave(dialog, true, true);
      return TRUE;
    case IDOK:
    case IDCANCEL:
      Finish(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

/* After the dialog: the record it ends with replaces the one it began
 * with (OK), or goes (Cancel); objects neither uses are let go. */
void Settle(CLIPRECORD *target, const CLIPRECORD &start, int result) {
  // Records are compared by their buffer ids. If image and mask are both the target's, the content
  // is unchanged and nothing may be freed, since ClipShown and the target share their objects.
  bool changed = ClipShown.image != target->image || ClipShown.mask != target->mask;
  // Starting can differ from the target after a load followed by a switch. It is freed only if
  // neither record uses its image, as otherwise the image would be freed twice.
  if (start.image > 0 && start.image != target->image && start.image != ClipShown.image) {
    CLIPRECORD gone = start;
    ClipRecordFree(&gone, FALSE);
  }
  if (!changed)
    return;
  // After OK the target's old objects go and it takes over the shown ones. With target image 5 and
  // shown image 9, 5 is freed and 9 kept; after a Clear the target ends up empty.
  if (result == 1) {
    ClipRecordFree(target, FALSE);
    *target = ClipShown;
  } else {
    ClipRecordFree(&ClipShown, FALSE);
  }
}

/* The generic hook of the clipboard file dialogs: "Clipboard Format" turns
 * the name into the clipboard files' pattern and, on saving, greys the
 * image types and the mask choice; the Save dialog's OK checks the name. */
DLGPROC FileHookTarget;
// Points to the load or the save setting while a file dialog runs, so one hook serves both and the
// tick is remembered for the next time.
BOOL *FileHookTick;
// Set by RunFileDialog before the dialog opens, so that the hook knows which dialog it serves and
// what is being saved.
struct SaveContent {
  bool active;  /* the Save dialog runs */
  bool images;  /* image formats are offered */
  short type, width, height, bits;
};
SaveContent Saving;
// Filled through ClipSaveOnOk. While it is empty, RunFileDialog uses the name the common dialog
// returned.
char SavePath[256];
/* The formats of the Load dialog's filter list. */
short LoadFormats;

void ShowTick(HWND dialog) {
  // The program's own format leaves no image type to choose, so the type list and its label are
  // usable only while the box is unticked.
  bool ticked = *FileHookTick != 0;
  EnableWindow(GetDlgItem(dialog, cmb1), !ticked);
  EnableWindow(GetDlgItem(dialog, stc2), !ticked);
  if (Saving.active) {
    EnableWindow(GetDlgItem(dialog, kItemWithMask), !ticked);
    ClipSaveTypeChanged(dialog);
  }
}

/* The Load dialog's own controls; TRUE when the message was one of theirs. */
BOOL LoadCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  // The name field and the type list return FALSE even when handled, so that the common dialog
  // also acts on them; the buttons belong to this program and return TRUE.
  switch (LOWORD(wParam)) {
  case edt1:
    if (HIWORD(lParam) == EN_CHANGE)
      ClipLoadNameChanged(dialog);
    return FALSE;
  case cmb1:
    if (HIWORD(lParam) == CBN_SELCHANGE)
      ClipLoadTypeChanged(dialog);
    return FALSE;
  case kItemInfo:
    ClipLoadInfo(dialog);
    return TRUE;
  case kItemOptions:
    ClipLoadOptions(dialog);
    return TRUE;
  case kItemBrowse:
    ClipLoadBrowse(dialog);
    return TRUE;
  default:
    return FALSE;
  }
}

/* The Save dialog's own buttons and its type list. */
BOOL SaveCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
  case cmb1:
    if (HIWORD(lParam) == CBN_SELCHANGE)
      ClipSaveTypeChanged(dialog);
    return FALSE;
  case kItemSaveOptions:
    // The options depend on the content being saved, so its type, size and depth are passed along
    // from Saving.
    ClipSaveOptions(dialog, Saving.type, Saving.width, Saving.height, Saving.bits);
    return TRUE;
  case kItemBrowse:
    ClipSaveBrowse(dialog);
    return TRUE;
  default:
    return FALSE;
  }
}

UINT CALLBACK FileHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CheckDlgButton(dialog, kItemFormat, *FileHookTick ? 1 : 0);
    // If no image format can take the content, the box stays ticked and cannot be changed.
    EnableWindow(GetDlgItem(dialog, kItemFormat), !Saving.active || Saving.images);
    if (Saving.active) {
      CheckDlgButton(dialog, kItemWithMask, ClipSaveWithMask ? 1 : 0);
      ClipSaveStart(dialog, Saving.images);
    } else
      ClipLoadStart(dialog, LoadFormats);
    ShowTick(dialog);
  }
  // These calls come first because the same control numbers mean different things in the two
  // dialogs; a return of 1 keeps the common dialog from handling the message.
  if (message == WM_COMMAND && !Saving.active && LoadCommand(dialog, wParam, lParam))
    return 1;
  if (message == WM_COMMAND && Saving.active && SaveCommand(dialog, wParam, lParam))
    return 1;
  if (message == WM_COMMAND && LOWORD(wParam) == kItemFormat) {
    *FileHookTick = !IsDlgButtonChecked(dialog, kItemFormat);
    // The new state is the reverse of the one read and is set by hand, so the check box must not
    // be one that toggles itself.
    CheckDlgButton(dialog, kItemFormat, *FileHookTick ? 1 : 0);
    ShowTick(dialog);
    if (!Saving.active)
      ClipLoadTickState(dialog, *FileHookTick);
    /* Unticked, the list shows the chosen type's files again. */
    if (!*FileHookTick)
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELONG(GetDlgItem(dialog, cmb1), CBN_SELCHANGE));
    // Entering a pattern and sending OK makes the common dialog list the matching files. That OK
    // passes through this hook again, where a name with a wildcard skips the save check.
    if (*FileHookTick) {
      char pattern[16] = "";
      LoadString(AppInstance, ClipOwnInUse() ? IDS_OWNPATTERN : IDS_WINDOWSPATTERN, pattern, sizeof pattern);
      SetDlgItemText(dialog, edt1, pattern);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && Saving.active) {
    char name[256];
    GetDlgItemText(dialog, edt1, name, sizeof name);
    /* A pattern lists its files; the dialog itself handles it. */
    if (!strchr(name, '*') && !strchr(name, '?')) {
      // When the check refuses the name, returning 1 holds the OK back and the dialog stays open.
      if (!ClipSaveOnOk(dialog, *FileHookTick, Saving.width, Saving.height, Saving.bits, SavePath, sizeof SavePath))
        return 1;
      // The mask choice applies to image files only, so with the clipboard format ticked it is
      // stored as off.
      ClipSaveWithMask = !*FileHookTick && IsDlgButtonChecked(dialog, kItemWithMask) == 1;
    }
  }
  // Everything not handled above goes on to the hook the caller supplied, if there is one.
  return FileHookTarget ? (UINT)FileHookTarget(dialog, message, wParam, lParam) : 0;
}

/* A name without extension gets the clipboard files' one when ticked. */
void AddExtension(LPSTR path, BOOL ticked) {
  // Only the part after the last backslash is searched for a dot: in C:\A.B\PIC the directory's
  // dot must not count as an extension.
  LPSTR last = strrchr(path, '\\');
  last = last ? last + 1 : path;
  // The path must be in a buffer as large as ChosenPath. The extension's four characters and the
  // end mark have to fit, or the name stays as it is.
  if (ticked && !strchr(last, '.') && lstrlen(path) + 4 < (int)sizeof ChosenPath)
    lstrcat(path, ClipOwnInUse() ? ".CLI" : ".CLP");
}

/* The format last chosen for each type (RGB, gray, indexed, black and
 * white, 16 colours, CMYK), TIFF until then. */
short LastFormats[6];

short *LastFormatOf(short type) {
  static const short types[6] = {DOC_RGB, DOC_GRAY, DOC_INDEXED, DOC_BW, DOC_INDEXED16, DOC_CMYK};
  // The first call fills all six slots. The defaults are above zero and only positive formats are
  // stored later, so the first slot is zero only before that.
  if (!LastFormats[0])
    for (short &f : LastFormats)
      f = FileTiffFormat > 0 ? FileTiffFormat : 1;
  for (int i = 0; i < 6; i++)
    if (types[i] == type)
      return &LastFormats[i];
  // A type without a slot gives null, so callers have to check before reading or storing a format.
  return nullptr;
}

/* The content the Save dialog saves: the Clipboard Content dialog's, the
 * own clipboard (loaded from its file when needed), else the desktop
 * clipboard's, read before the dialog. */
CLIPRECORD *SaveContentRecord(void) {
  // For the Windows clipboard, ClipShown must have been filled before the dialog opens;
  // ClipLoadSaveCommand does this when no content dialog is up.
  if (ClipContentOpen || !ClipOwnInUse())
    return &ClipShown;
  if (ClipBoard.image <= 0)
    ClipGetImage(1, &ClipBoard);
  return &ClipBoard;
}

// Runs the common Load or Save dialog and returns 1 with the full path in ChosenPath, or 0 after
// Cancel or a failure. Its state is in globals, so only one such dialog can run at a time.
short RunFileDialog(HWND owner, DLGPROC hook, bool save) {
  BOOL *tick = save ? &ClipSaveFormatTicked : &ClipLoadFormatTicked;
  short formats = 0;
  LPSTR filter = save ? nullptr : FileBuildFilterList(&formats);
  // The value -1 is the list builders' failure mark, not an address, and has to be caught before
  // the filter is used.
  if (filter == (LPSTR)-1)
    return 0;
  LoadFormats = formats;
  char saveFilter[64];
  const CLIPRECORD *content = save ? SaveContentRecord() : nullptr;
  Saving = SaveContent{};
  // Loading starts at the entry after the counted formats, which is also the first one that adds
  // no extension below.
  DWORD start = (DWORD)formats + 1;
  if (save) {
    Saving.active = true;
    Saving.type = content->type;
    Saving.width = content->width;
    Saving.height = content->height;
    Saving.bits = (short)DocTypeBits(content->type);
    filter = content->image > 0 ? FileSaveFilterList(&formats, content->type) : nullptr;
    if (filter == (LPSTR)-1)
      return 0;
    Saving.images = filter && formats > 0;
    // The list opens at the format last used for this type of content, or at the first entry if
    // that format is not offered.
    short *last = LastFormatOf(content->type);
    short index = last ? FileSaveFormatFilter(*last) : 0;
    start = index > 0 ? (DWORD)index : 1;
  }
  if (save && !Saving.images) {
    /* Nothing writes the content as an image: the clipboards' own format. */
    *tick = TRUE;
    lstrcpy(saveFilter, ClipOwnInUse() ? "Clipboard (*.CLI)|*.CLI|" : "Windows Clipboard (*.CLP)|*.CLP|");
    // The common dialog wants strings that end in a zero, with one more zero after the last.
    // Replacing the bars gives this, because the text ends with a bar and has its own end mark
    // behind it.
    for (char *p = saveFilter; *p; p++)
      if (*p == '|')
        *p = 0;
    filter = saveFilter;
    start = 1;
  }
  char file[256] = "", title[256] = "", dir[100] = "";
  // The kept directory is cut to the local buffer's size; an empty one is passed as null, so
  // Windows chooses where to start.
  if (FileSettings.clipboardDir)
    lstrcpyn(dir, FileSettings.clipboardDir, sizeof dir);
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = start;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = dir[0] ? dir : nullptr;
  ofn.lpstrTitle = save ? "Save Clipboard File" : "Load Clipboard File";
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = FileHook;
  ofn.lpTemplateName = save ? "CLIPSAVE" : "CLIPLOAD";
  // The hook receives messages as soon as the dialog is created, so its target, its tick and the
  // empty SavePath have to be in place before the call.
  FileHookTarget = hook;
  FileHookTick = tick;
  SavePath[0] = 0;
  BOOL ok = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  FileHookTarget = nullptr;
  // The rest of Saving stays set, but the hook no longer takes messages for the Save dialog.
  Saving.active = false;
  if (!ok) {
    // Options chosen for a save that was cancelled must not carry over to the next one.
    if (save)
      ClipSaveDropOptions();
    return 0;
  }
  lstrcpyn(ChosenPath, save && SavePath[0] ? SavePath : file, sizeof ChosenPath);
  AddExtension(ChosenPath, *tick);
  LPSTR last = strrchr(ChosenPath, '\\');
  last = last ? last + 1 : ChosenPath;
  // A typed name without an extension gets that of the chosen filter, when loading image files
  // only. The entry after the formats stands for no single type and adds nothing.
  LPSTR ext = !save && !*tick && (short)ofn.nFilterIndex <= formats ? FileFilterExt((short)ofn.nFilterIndex) : nullptr;
  if (ext && !strchr(last, '.') && lstrlen(ChosenPath) + lstrlen(ext) < (int)sizeof ChosenPath)
    lstrcat(ChosenPath, ext);
  if (save) {
    AnsiLower(ChosenPath);
    // Zero stands for the clipboards' own format. Only a real image format is remembered for this
    // type of content.
    ClipSaveFormat = *tick ? 0 : FileSaveFilterFormat((short)ofn.nFilterIndex);
    if (short *slot = ClipSaveFormat > 0 ? LastFormatOf(content->type) : nullptr)
      *slot = ClipSaveFormat;
  }
  char chosenDir[100];
  // The name's offset less one leaves out the backslash: in C:\PICS\A.CLP the name starts at 8, so
  // 7 characters are kept, C:\PICS. A directory too long for the buffer gives 0 and is not stored.
  int cut = ofn.nFileOffset > 0 && ofn.nFileOffset < sizeof chosenDir ? ofn.nFileOffset - 1 : 0;
  lstrcpyn(chosenDir, file, cut + 1);
  /* Kept for the run and written with the other directories at exit. */
  if (cut > 0 && FileSettings.clipboardDir)
    lstrcpyn(FileSettings.clipboardDir, chosenDir, kDirBytes);
  return 1;
}

} // namespace

// Takes over the objects of the given record, so the caller must not free them afterwards. The
// preview is rebuilt only while a content dialog is open.
void ClipDialogReplaceShown(CLIPRECORD *record) {
  HWND dialog = ClipPreviewDialog;
  PreviewClose(&ClipShown);
  // The old content is freed only if no other record holds its image: Starting, the clipboard and
  // the pattern may each share it.
  if (ClipShown.image > 0 && ClipShown.image != Starting.image && ClipShown.image != ClipBoard.image &&
      ClipShown.image != ClipPattern.image)
    ClipRecordFree(&ClipShown, FALSE);
  ClipShown = *record;
  if (dialog && IsWindow(dialog))
    Rebuild(dialog);
}

short ClipRegisterClasses(void) { return RegisterClasses(); }

void ClipUnregisterClasses(void) { UnregisterClasses(); }

// Puts a preview of any document into another dialog. The window classes must be registered first,
// and the caller keeps both the window and the document.
HWND ClipPreviewOver(HWND dialog, short doc, const RECT FAR *area) {
  const short kept = PreviewDoc;
  // CreateWindow runs WM_CREATE before it returns, and that is where PreviewDoc is read. The swap
  // is therefore needed for this one call only, and the earlier value can be put back at once.
  PreviewDoc = doc;
  HWND preview = CreateWindow(kFrameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                              area->left, area->top, area->right - area->left, area->bottom - area->top, dialog,
                              (HMENU)1, AppInstance, nullptr);
  PreviewDoc = kept;
  return preview;
}

short ClipLoadDialog(HWND owner, DLGPROC hook) { return RunFileDialog(owner, hook, false); }

short ClipSaveDialog(HWND owner, DLGPROC hook) { return RunFileDialog(owner, hook, true); }

// Runs either content dialog on a shallow copy of the target record and settles ownership
// afterwards. Returns 1 only after OK.
short ClipShowContentCommand(WORD command) {
  if (!RegisterClasses())
    return 0;
  bool pattern = command == CMD_CLIP_PATTERNCONTENT;
  CLIPRECORD *target = pattern ? &ClipPattern : &ClipBoard;
  short before = FileSettings.clipTarget;
  if (!pattern) {
    // The own choice is set just for this call, so that the own image is fetched even while the
    // Windows clipboard is chosen, and is put back before an error is shown.
    SetChoice(1);
    short r = ClipGetImage(1, &ClipBoard);
    SetChoice(before);
    if (r < 0) {
      ErrShowCode(AppFrameWindow, r, 0, 0);
      UnregisterClasses();
      return 0;
    }
  }
  Starting = *target;
  // ClipShown shares its objects with the target at first, which is why Settle compares ids before
  // it frees. For the Windows clipboard it starts empty and the dialog fills it.
  ClipShown = pattern || ClipOwnInUse() ? *target : CLIPRECORD{};
  // The preview builds its marquee in the same global rectangle, so the active view's selection is
  // saved here and rebuilt afterwards.
  RECT selection = SelectionRect;
  ClipContentOpen = !pattern;
  ClipPatternDialogOpen = pattern;
  int result = DlgRunModalEx(AppInstance, pattern ? IDD_PATTERNCONTENT : IDD_CLIPCONTENT, AppFrameWindow,
                             pattern ? PatternContentDlgProc : ClipContentDlgProc, 0);
  ClipContentOpen = ClipPatternDialogOpen = FALSE;
  ClipPreviewDialog = 0;
  SelectionRect = selection;
  if (HWND active = ViewActiveWindow())
    if (DocGetAttr(ViewGetDocId(active), 24) > 0)
      MarqueeBuild(active, FALSE);
  // Tests the choice as the dialog left it. Setting the earlier choice back after Cancel has to
  // wait until below, or the wrong record would be settled.
  if (pattern || ClipOwnInUse()) {
    Settle(target, Starting, result);
  } else if (ClipShown.image > 0) {
    ClipRecordFree(&ClipShown, FALSE);
  }
  // Cleared without freeing, because the objects have been passed on or freed by now.
  ClipShown = CLIPRECORD{};
  Starting = CLIPRECORD{};
  if (result != 1 && !pattern)
    SetChoice(before);
  // Set only by a Clear that neither Cancel nor a later load took back. Windows lets a program
  // empty the clipboard only while it has it open.
  if (EmptyWindowsAtEnd && OpenClipboard(AppFrameWindow)) {
    EmptyClipboard();
    CloseClipboard();
  }
  EmptyWindowsAtEnd = FALSE;
  UnregisterClasses();
  return result == 1 ? 1 : 0;
}

short ClipLoadSaveCommand(WORD command) {
  bool save = command == CMD_CLIP_SAVE;
  // Read before the dialog opens, since the Save dialog takes the type and size it offers formats
  // for from ClipShown.
  if (save && !ClipOwnInUse())
    ClipReadWindowsClipboard(&ClipShown);
  if (DlgRunModalEx(AppInstance, save ? DLG_CLIPSAVE : DLG_CLIPLOAD, AppFrameWindow, nullptr, 0) != 1) {
    if (save && !ClipOwnInUse())
      ClipRecordFree(&ClipShown, FALSE);
    return 0;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = save ? ClipSaveFile(command, ChosenPath) : ClipLoadFile(command, ChosenPath);
  // The content read for saving was a temporary copy, so it goes whether or not the file was
  // written. The Cancel path above does the same.
  if (save && !ClipOwnInUse())
    ClipRecordFree(&ClipShown, FALSE);
  SetCursor(old);
  return r;
}
