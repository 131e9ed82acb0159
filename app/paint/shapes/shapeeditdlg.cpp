/* Dialog 465 "Edit User-Defined Shape" around the editor window: the pen
 * buttons, the shape at its real size, New (dialog 464), Load, Save and
 * Undo; and dialog 464 "New User-Defined Shape". */
#include "shapeedit.h"

#include "ribbon.h"
#include "stroke.h"

#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "filecommon.h"
#include "files.h"
#include "kvui.h"
#include "msgbox.h"
#include "pal.h"
#include "ruler.h"

#include <initializer_list>

namespace {

// The two dialogs share some numbers: 31 is the black pen in 465 but Resample in 464, and 121 and
// 122 also name different items in each.
enum : int {
  ID_COLOR = 31, /* 31 black, 32 white */
  ID_SIZE = 33,  /* 33, 34, 35: 1, 3, 5 pixels */
  ID_NEW = 101,
  ID_LOAD = 102,
  ID_SAVE = 103,
  ID_UNDO = 104,
  ID_AREA = 111,
  ID_PANEL = 121,
  ID_REAL = 122,
  ID_SHOWNWIDTH = 125,
  ID_SHOWNHEIGHT = 126,
  ID_NEWWIDTH = 71,
  ID_NEWHEIGHT = 72,
  ID_OPTION = 31, /* dialog 464: 31 Resample, 32 Fill White, 33 Fill Black */
  ID_OLDFRAME = 121,
  ID_NEWFRAME = 122,
};
constexpr UINT kMsgInvalid = 2003, kMsgRange = 2004;
constexpr short kMin = 1, kMax = 80;

ShapeEditStateRec &E = ShapeEditState;

// The result is in the dialog's client coordinates, ready for drawing or placing children. A
// missing item gives an empty rectangle at 0, 0.
RECT ItemRect(HWND dialog, int id) {
  RECT r = {0, 0, 0, 0};
  if (HWND item = GetDlgItem(dialog, id)) {
    GetWindowRect(item, &r);
    MapWindowPoints(0, dialog, (LPPOINT)&r, 2);
  }
  return r;
}

RECT InnerRect(HWND dialog, int id) {
  RECT r = ItemRect(dialog, id);
  InflateRect(&r, -1, -1);
  return r;
}

RECT Placement(HWND dialog) {
  short w = 0, h = 0, cell = 0;
  BufGetSize(E.image, &w, &h, nullptr);
  return ShapeEditGridPlacement(ItemRect(dialog, ID_AREA), w, h, &cell);
}

void ShowSize(HWND dialog) {
  short w = 0, h = 0;
  BufGetSize(E.image, &w, &h, nullptr);
  SetDlgItemInt(dialog, ID_SHOWNWIDTH, (UINT)w, FALSE);
  SetDlgItemInt(dialog, ID_SHOWNHEIGHT, (UINT)h, FALSE);
}

// Colour 0 or 1 maps to buttons 31 or 32, and size 1 to 3 maps to 33 to 35. With penSize 3, k = 3
// gives 33 - 1 + 3 = 35, the 5 pixel button. The others are released in the same pass.
void PressButtons(HWND dialog) {
  for (int k = 0; k < 2; k++)
    SendDlgItemMessage(dialog, ID_COLOR + k, KVIBM_SETSTATE2, k == E.penColor ? 1 : 0, 0);
  for (int k = 1; k <= 3; k++)
    SendDlgItemMessage(dialog, ID_SIZE - 1 + k, KVIBM_SETSTATE2, k == E.penSize ? 1 : 0, 0);
}

BOOL Init(HWND dialog) {
  const RECT at = Placement(dialog);
  // CreateWindow runs the child's WM_CREATE before it returns, and that locks the strip and sets
  // E.window. If it fails, the dialog ends with 0, which ShapeEditRun handles like Cancel.
  HWND editor = CreateWindow(SHAPEEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER,
                             at.left, at.top, at.right - at.left, at.bottom - at.top, dialog,
                             (HMENU)SHAPEEDIT_WINDOW_ID, AppInstance, nullptr);
  if (!editor) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  BringWindowToTop(editor);
  ShowWindow(editor, SW_SHOW);
  UpdateWindow(editor);
  WndCenterPopup(dialog, POPUP_CENTRE);
  PressButtons(dialog);
  ShowSize(dialog);
  // There is nothing to undo until the first stroke, whose button press fills the undo copy and
  // enables this button.
  EnableWindow(GetDlgItem(dialog, ID_UNDO), FALSE);
  return TRUE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT panel = ItemRect(dialog, ID_PANEL);
  RibbonDraw3DFrame(dc, &panel, 1);
  if (E.window) {
    RECT frame;
    GetWindowRect(E.window, &frame);
    MapWindowPoints(0, dialog, (LPPOINT)&frame, 2);
    // The frame goes one pixel outside the child window, because WS_CLIPCHILDREN or not, the child
    // paints its own area.
    InflateRect(&frame, 1, 1);
    PalDrawSunkenFrame(&frame, dc);
  }
  if (E.image > 0) {
    RECT real = InnerRect(dialog, ID_REAL);
    ShapeDrawImage(FALSE, dc, E.image, &real);
  }
  EndPaint(dialog, &ps);
}

/* The new image takes the old one's place, its strip locked for the
 * editor window. */
void Replace(HWND dialog, short image) {
  // The strip has to be unlocked while E.image still names the old image, and before that is
  // freed. New arrives here with E.pixels already null, Load with the strip still locked; the test
  // serves both.
  if (E.window && E.pixels)
    BufUnlockStrip(E.image, 0);
  E.pixels = nullptr;
  BufFree(E.image);
  E.image = image;
  // The editor paints straight from E.pixels. After a failed lock it is null, which the window's
  // paint, pen and undo code each test before use.
  LPBYTE strip = BufLockStrip(image, 0, BUF_READWRITE);
  E.pixels = BufLockError(strip) ? nullptr : strip;
  UpdateWindow(dialog);
  // The undo copy holds the bytes of the replaced image, perhaps of another size, so it must not
  // be swapped into this one.
  EnableWindow(GetDlgItem(dialog, ID_UNDO), FALSE);
  if (E.window) {
    // Another shape size gives another cell size, so the child is moved and resized to a whole
    // number of cells again.
    const RECT at = Placement(dialog);
    MoveWindow(E.window, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
    InvalidateRect(E.window, nullptr, TRUE);
  }
  // The whole dialog is erased because the sunken frame follows the child, and the old frame would
  // otherwise remain around it.
  InvalidateRect(dialog, nullptr, TRUE);
  ShowSize(dialog);
}

void New(HWND dialog) {
  if (DlgRunModalEx(AppInstance, IDD_SHAPENEWSIZE, dialog, ShapeNewSizeProc, 0) != 1)
    return;
  short image = BufCreateTemp(8, E.newWidth, E.newHeight, 1, 1, 0);
  if (image <= 0)
    return;
  // The lock is given up before ShapeResampleInto reads E.image, and E.pixels is cleared so that
  // nothing uses the released pointer.
  if (E.pixels)
    BufUnlockStrip(E.image, 0);
  E.pixels = nullptr;
  short r = E.newOption == SHAPENEW_RESAMPLE ? ShapeResampleInto(E.image, image)
                                             : BufFillByte(image, E.newOption == SHAPENEW_WHITE ? 255 : 0);
  // The current image is still intact, so it is locked again and editing goes on with it.
  if (r < 0) {
    BufFree(image);
    LPBYTE strip = BufLockStrip(E.image, 0, BUF_READWRITE);
    E.pixels = BufLockError(strip) ? nullptr : strip;
    return;
  }
  Replace(dialog, image);
}

BOOL FileDialog(HWND dialog, BOOL save) {
  const FileDialogDesc &desc = FileDialogDescs[save ? FILE_DESC_SAVESHAPE : FILE_DESC_LOADSHAPE];
  return DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, nullptr, (LPARAM)&desc) == 1;
}

void Load(HWND dialog) {
  if (!FileDialog(dialog, FALSE))
    return;
  // The loaded image passes to Replace, which makes it E.image. On failure the image being edited
  // stays, still locked.
  short image = BrushShapeLoad(dialog, FileDialogName);
  if (image <= 0)
    return;
  Replace(dialog, image);
}

void Save(HWND dialog) {
  if (!FileDialog(dialog, TRUE))
    return;
  // The strip is unlocked for the save and locked again afterwards, whatever the save returned,
  // since the editor window needs E.pixels to go on.
  if (E.pixels)
    BufUnlockStrip(E.image, 0);
  E.pixels = nullptr;
  BrushShapeSave(dialog, FileDialogName, E.image);
  LPBYTE strip = BufLockStrip(E.image, 0, BUF_READWRITE);
  E.pixels = BufLockError(strip) ? nullptr : strip;
}

BOOL Command(HWND dialog, WORD id) {
  // Button numbers become state values by subtraction: 32 - 31 = 1 for white, and 34 - 33 + 1 = 2
  // for the 3 pixel pen.
  if (id == ID_COLOR || id == ID_COLOR + 1) {
    E.penColor = (short)(id - ID_COLOR);
    PressButtons(dialog);
    return TRUE;
  }
  if (id >= ID_SIZE && id <= ID_SIZE + 2) {
    E.penSize = (short)(id - ID_SIZE + 1);
    PressButtons(dialog);
    return TRUE;
  }
  switch (id) {
  case ID_UNDO:
    if (E.window)
      SendMessage(E.window, WM_COMMAND, SHAPEEDIT_CMD_UNDO, 0);
    return TRUE;
  case IDOK: EndDialog(dialog, 1); return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case ID_NEW: New(dialog); return TRUE;
  case ID_LOAD: Load(dialog); return TRUE;
  case ID_SAVE: Save(dialog); return TRUE;
  default: return FALSE;
  }
}

/* A size field of dialog 464: the value, or 0 after its message. */
short ReadSize(HWND dialog, int id) {
  char text[16] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  BOOL digits = text[0] != 0;
  long value = 0;
  // Digits stop being added once the value exceeds 80, so a long entry cannot overflow: "12345"
  // stops at 123 and gets the range message. The scan still goes on to the end, so "123x" counts
  // as invalid, as do an empty field and "-5".
  for (const char *p = text; *p && digits; p++) {
    digits = *p >= '0' && *p <= '9';
    if (digits && value <= kMax)
      value = value * 10 + (*p - '0');
  }
  if (digits && value >= kMin && value <= kMax)
    return (short)value;
  if (!digits)
    MsgBoxById(dialog, kMsgInvalid, 0, 0);
  else
    MsgBoxById(dialog, kMsgRange, kMin, kMax);
  DlgFocusItem(dialog, id);
  return 0;
}

// Each field is checked in turn. A bad one has already shown its message and taken the focus, and
// the dialog stays open. The width is stored before the height is read.
void NewSizeOk(HWND dialog) {
  short w = ReadSize(dialog, ID_NEWWIDTH);
  if (!w)
    return;
  E.oldWidth = E.newWidth = w;
  short h = ReadSize(dialog, ID_NEWHEIGHT);
  if (!h)
    return;
  E.oldHeight = E.newHeight = h;
  EndDialog(dialog, 1);
}

void NewSizePaint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  for (int id : {ID_OLDFRAME, ID_NEWFRAME}) {
    RECT r = InnerRect(dialog, id);
    PalDrawSunkenFrame(&r, dc);
  }
  EndPaint(dialog, &ps);
}

} // namespace

RECT ShapeEditGridPlacement(const RECT &area, short w, short h, short *cell) {
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  int c = 1;
  if (w > 0 && h > 0) {
    // The smaller quotient lets the whole grid fit both ways with square cells. For a 24 x 24
    // shape in a 200 x 150 area, 192 / 24 = 8 and 142 / 24 = 5, so a cell is 5 pixels.
    const int cw = (aw - 8) / w, ch = (ah - 8) / h;
    c = cw < ch ? cw : ch;
    if (c < 1)
      c = 1;
  }
  *cell = (short)c;
  // The grid is centred, and the 2 extra pixels hold the child's one pixel border on each side. In
  // the 200 x 150 example the offset is 40, 15 and the window 122 x 122, leaving a client of
  // exactly 24 cells of 5.
  const int x = area.left + (aw - w * c) / 2, y = area.top + (ah - h * c) / 2;
  return RECT{x, y, x + w * c + 2, y + h * c + 2};
}

BOOL CALLBACK ShapeEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_COMMAND: return Command(dialog, (WORD)wParam);
  default: return FALSE;
  }
}

BOOL CALLBACK ShapeNewSizeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    SetDlgItemInt(dialog, 125, (UINT)E.oldWidth, FALSE);
    SetDlgItemInt(dialog, 126, (UINT)E.oldHeight, FALSE);
    SetDlgItemInt(dialog, ID_NEWWIDTH, (UINT)E.newWidth, FALSE);
    SetDlgItemInt(dialog, ID_NEWHEIGHT, (UINT)E.newHeight, FALSE);
    // The option values 0 to 2 follow the order of buttons 31 to 33. E.newOption is not reset
    // between openings, so the last choice is shown again.
    CheckRadioButton(dialog, ID_OPTION, ID_OPTION + 2, ID_OPTION + E.newOption);
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  case WM_PAINT: NewSizePaint(dialog); return TRUE;
  case WM_COMMAND:
    switch ((WORD)wParam) {
    case IDOK: NewSizeOk(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case ID_OPTION:
    case ID_OPTION + 1:
    case ID_OPTION + 2:
      E.newOption = (short)((WORD)wParam - ID_OPTION);
      CheckRadioButton(dialog, ID_OPTION, ID_OPTION + 2, (int)wParam);
      return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
