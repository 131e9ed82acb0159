/* The palette picker, dialog 520: the colours of a gray, indexed or
 * black-and-white image as a grid of swatches, from which the new
 * foreground or background is picked with the mouse. */
#include "pick.h"

#include "appinstance.h"
#include "bufstore.h"
#include "color.h"
#include "convert.h"
#include "dlgutil.h"
#include "doc.h"
#include "eyedrop.h"
#include "msgbox.h"
#include "pal.h"
#include "render.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <initializer_list>

namespace {

enum { kArea = 351, kWellFrame = 367, kOldBg = 111, kOldFg = 112, kNewBg = 113, kNewFg = 114,
       kArrowBg = 123, kArrowFg = 124 };
enum { kIdsBw = 10, kIdsGray = 11, kIdsIndexed16 = 12, kIdsIndexed = 13 };
const WORD kWellStyle = 0xFF01;

// Init fills this state and End releases what it holds; painting, hit testing and well changes in
// between work from it.
struct PalPickerRec {
  short kind;          /* the type the swatches are for */
  short drawType;      /* 2 for gray, else 3 */
  short count;
  short columns, rows;
  HPALETTE palette;
  BOOL ownPalette;     /* made here, deleted at the end */
  short image;         /* the swatch image, 0 none */
  short selected;      /* the edited colour's entry */
  RECT area;           /* area 351's inside, dialog client coordinates */
};
// A single shared record, so only one palette picker can run at a time.
PalPickerRec Picker;

// Entry 0 is black and entry 1 white, matching the 0 and 1 that PickToImageForm gives for
// black-and-white images.
HPALETTE MakeBwPalette(void) {
  // LOGPALETTE declares room for one entry only, so this struct repeats its layout with two.
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp = {0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  return CreatePalette((LOGPALETTE *)&lp);
}

// A gray entry is its own level, so entry 128 gives RGB(128, 128, 128) without a palette. For the
// other kinds a missing palette or an entry beyond its end gives black.
DWORD EntryColor(short entry) {
  if (Picker.kind == DOC_GRAY)
    return RGB(entry, entry, entry);
  PALETTEENTRY e{};
  if (!Picker.palette || !GetPaletteEntries(Picker.palette, (UINT)entry, 1, &e))
    return 0;
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

/* The edited colour's image-form byte. */
short EditedEntry(void) {
  BYTE form[4] = {};
  DWORD c = PickState.edited ? PickState.chosenBg : PickState.chosenFg;
  // A 16-colour image also goes through the DOC_INDEXED conversion, which looks up the nearest
  // palette entry.
  PickToImageForm(form, c, Picker.kind == DOC_GRAY ? DOC_GRAY : Picker.kind == DOC_BW ? DOC_BW : DOC_INDEXED,
                  Picker.palette);
  // Clamped to the last swatch so that CellRect stays inside the grid: with 16 entries, a form
  // byte of 40 selects entry 15.
  return form[0] < Picker.count ? form[0] : (short)(Picker.count - 1);
}

// Entries run left to right, then down: with 16 columns, entry 35 is column 3, row 2. The
// divisions drop the remainder, so an area 200 pixels wide gets 12-pixel cells and 8 pixels at the
// right belong to no cell.
RECT CellRect(short entry) {
  short w = (short)(Picker.area.right - Picker.area.left), h = (short)(Picker.area.bottom - Picker.area.top);
  short cw = (short)(w / Picker.columns), ch = (short)(h / Picker.rows);
  short col = (short)(entry % Picker.columns), row = (short)(entry / Picker.columns);
  RECT r = {Picker.area.left + col * cw, Picker.area.top + row * ch, 0, 0};
  r.right = r.left + cw, r.bottom = r.top + ch;
  return r;
}

void InvalidateCell(HWND dialog, short entry) {
  RECT r = CellRect(entry);
  InflateRect(&r, 2, 2);
  InvalidateRect(dialog, &r, FALSE);
}

void ShowWells(HWND dialog) {
  ColorWellSet(GetDlgItem(dialog, kNewFg), kWellStyle, PickState.chosenFg);
  ColorWellSet(GetDlgItem(dialog, kNewBg), kWellStyle, PickState.chosenBg);
  RECT r;
  // Paint draws the arrow under the edited well only, so both arrow places are erased to remove
  // the one left at the other well.
  for (int id : {kArrowBg, kArrowFg}) {
    PickItemRect(dialog, id, &r);
    InvalidateRect(dialog, &r, TRUE);
  }
}

/* Chooses what the kind, entries and palette are for the active view. */
BOOL ReadKind(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return FALSE;
  short kind = ViewGetDisplayType(view);
  Picker.kind = kind;
  Picker.palette = (HPALETTE)ViewGetInfo(view, 17);
  // A palette from the view is borrowed. The flag turns TRUE only where a palette is made below,
  // and End deletes on that flag alone.
  Picker.ownPalette = FALSE;
  switch (kind) {
  case DOC_INDEXED16:
    Picker.count = 16;
    if (!Picker.palette)
      Picker.palette = ConvMakeSystem16Palette(), Picker.ownPalette = TRUE;
    break;
  case DOC_INDEXED:
  case DOC_GRAY: Picker.count = 256; break;
  // Types not listed above are also offered just black and white.
  default:
    Picker.kind = DOC_BW;
    Picker.count = 2;
    if (!Picker.palette)
      Picker.palette = MakeBwPalette(), Picker.ownPalette = TRUE;
    break;
  }
  // The swatch pixels are entry numbers, so black-and-white swatches are drawn as indexed ones
  // through their two-entry palette.
  Picker.drawType = Picker.kind == DOC_GRAY ? DOC_GRAY : DOC_INDEXED;
  return TRUE;
}

// Appends the kind's name to the title the dialog already has. At most 63 characters come from
// each part, so 126 and the terminator fit the 128 bytes.
void SetCaption(HWND dialog) {
  const short ids[] = {kIdsBw, kIdsGray, kIdsIndexed16, kIdsIndexed};
  short which = Picker.kind == DOC_GRAY ? 1 : Picker.kind == DOC_INDEXED16 ? 2 : Picker.kind == DOC_INDEXED ? 3 : 0;
  char caption[128], kind[64];
  GetWindowText(dialog, caption, 64);
  LoadString(AppInstance, (UINT)ids[which], kind, sizeof kind);
  std::strncat(caption, kind, sizeof caption - std::strlen(caption) - 1);
  SetWindowText(dialog, caption);
}

BOOL Init(HWND dialog) {
  // Cleared before the first possible failure, because the dialog procedure then calls End, which
  // frees a positive image number.
  Picker.image = 0;
  if (!ReadKind())
    return FALSE;
  PalSquareGrid(Picker.count, &Picker.columns, &Picker.rows);
  PickItemRect(dialog, kArea, &Picker.area);
  // Made exactly as large as the area's inside, so that a mouse offset in the area is also a pixel
  // position in the image, as EntryAt assumes.
  short image = PalMakeSwatchImage((short)(Picker.area.right - Picker.area.left),
                                   (short)(Picker.area.bottom - Picker.area.top), Picker.count, Picker.columns,
                                   Picker.rows);
  // A negative result is itself the error code to show; 0 carries none and is reported as lack of
  // memory.
  if (image <= 0) {
    ErrShowCode(dialog, image < 0 ? image : (short)PAL_ERR_NOMEM, 0, 0);
    return FALSE;
  }
  Picker.image = image;
  SetCaption(dialog);
  // The old wells are set only here and keep the starting colours for comparison while ShowWells
  // updates the new ones.
  ColorWellSet(GetDlgItem(dialog, kOldFg), kWellStyle, PickState.chosenFg);
  ColorWellSet(GetDlgItem(dialog, kOldBg), kWellStyle, PickState.chosenBg);
  if (PickState.single) {
    ShowWindow(GetDlgItem(dialog, kOldBg), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kNewBg), SW_HIDE);
    // With the background wells hidden, edits must go to the foreground. This has to be settled
    // before ShowWells and EditedEntry, which depend on the edited well.
    PickState.edited = 0;
  }
  ShowWells(dialog);
  Picker.selected = EditedEntry();
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

// Serves OK, Cancel and a failed Init alike, so each resource is tested before it is released and
// its field is then cleared.
void End(HWND dialog, int result) {
  if (Picker.image > 0)
    BufFree(Picker.image);
  Picker.image = 0;
  if (Picker.ownPalette && Picker.palette)
    DeleteObject(Picker.palette);
  Picker.palette = 0, Picker.ownPalette = FALSE;
  EndDialog(dialog, result);
}

void DrawArrow(HWND dialog, HDC dc) {
  RECT r;
  PickItemRect(dialog, PickState.edited ? kArrowBg : kArrowFg, &r);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  short mid = (short)((r.left + r.right) / 2);
  // LineTo leaves out its end point, hence the extra 1: the four rows are 1, 3, 5 and 7 pixels
  // wide and form a triangle pointing up.
  for (short i = 0; i < 4; i++) {
    MoveTo(dc, mid - i, r.top + i);
    LineTo(dc, mid + i + 1, r.top + i);
  }
  SelectObject(dc, oldPen);
}

void DrawGrid(HDC dc) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  // Entries 1 to columns - 1 lie in the top row, so a column number serves directly as the entry
  // whose left edge is wanted.
  for (short c = 1; c < Picker.columns; c++) {
    short x = (short)CellRect(c).left;
    MoveTo(dc, x, Picker.area.top);
    LineTo(dc, x, Picker.area.bottom);
  }
  for (short r = 1; r < Picker.rows; r++) {
    short y = (short)CellRect((short)(r * Picker.columns)).top;
    MoveTo(dc, Picker.area.left, y);
    LineTo(dc, Picker.area.right, y);
  }
  RECT cell = CellRect(Picker.selected);
  // The null brush keeps Rectangle from filling the swatch. A black frame with a white one just
  // inside it stays visible on both dark and light colours.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, cell.left + 2, cell.top + 1, cell.right - 1, cell.bottom - 1);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  Rectangle(dc, cell.left + 3, cell.top + 2, cell.right - 2, cell.bottom - 2);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (Picker.image > 0) {
    HPALETTE old = Picker.palette ? SelectPalette(dc, Picker.palette, FALSE) : 0;
    if (old)
      RealizePalette(dc);
    RenderBuffer(dc, (short)Picker.area.left, (short)Picker.area.top, (short)Picker.area.right,
                 (short)Picker.area.bottom, Picker.drawType, Picker.image, Picker.palette, FALSE);
    if (old)
      SelectPalette(dc, old, FALSE);
    // With only two swatches, neither the grid lines nor the selection frame is drawn.
    if (Picker.count > 2)
      DrawGrid(dc);
  }
  for (int id : {kArea, kWellFrame}) {
    RECT r;
    PickItemRect(dialog, id, &r);
    PalDrawSunkenFrame(&r, dc);
  }
  DrawArrow(dialog, dc);
  EndPaint(dialog, &ps);
}

/* The entry under a dialog point inside the area, -1 outside. */
short EntryAt(POINT at) {
  if (!PtInRect(&Picker.area, at))
    return -1;
  // The entry is read back from the swatch image instead of being computed from the cell size, so
  // the hit matches what is drawn there.
  ColorSample s{};
  short x = (short)(at.x - Picker.area.left), y = (short)(at.y - Picker.area.top);
  if (EyedropSampleImagePixel(Picker.image, Picker.drawType, Picker.palette, x, y, &s) != 1)
    return -1;
  short entry = (short)(s.value & 0xFF);
  return entry < Picker.count ? entry : -1;
}

void Mouse(HWND dialog, UINT message, LPARAM lParam) {
  // The casts to short keep the sign, so a position left of or above the client area stays
  // negative and fails the area test.
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  short entry = EntryAt(at);
  if (entry < 0 || message != WM_LBUTTONDOWN)
    return;
  (PickState.edited ? PickState.chosenBg : PickState.chosenFg) = EntryColor(entry);
  // The old cell must be invalidated before selected changes, or its frame would remain on screen.
  InvalidateCell(dialog, Picker.selected);
  Picker.selected = entry;
  InvalidateCell(dialog, entry);
  ShowWells(dialog);
}

void SelectWell(HWND dialog, short edited) {
  if (PickState.single && edited)
    return;
  // Set first, since EditedEntry reads it to find the swatch of the newly edited well.
  PickState.edited = edited;
  InvalidateCell(dialog, Picker.selected);
  Picker.selected = EditedEntry();
  InvalidateCell(dialog, Picker.selected);
  ShowWells(dialog);
}

} // namespace

BOOL CALLBACK PickPaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    // Ending with 0 makes PickRunChooser treat a failed start like a cancel.
    if (!Init(dialog))
      End(dialog, 0);
    return TRUE;
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP: Mouse(dialog, message, lParam); return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    // Clicking an old well only chooses which colour is edited; it does not bring the old colour
    // back.
    case kOldBg:
    case kNewBg: SelectWell(dialog, 1); return TRUE;
    case kOldFg:
    case kNewFg: SelectWell(dialog, 0); return TRUE;
    // The picks are already in PickState, so only the end code differs. After Cancel the changed
    // colours stay there, but PickState.result remains 0.
    case IDOK: End(dialog, 1); return TRUE;
    case IDCANCEL: End(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
