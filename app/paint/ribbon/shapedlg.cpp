/* Change Brush Shape: the kind buttons, the size fields with their
 * sliders and lock, the preview of the brush, and the strip of the
 * current library (square sizes, round sizes or user shapes) with its
 * scroll bar and its menu (Set to Active, Add, Replace, Insert, Delete).
 * The preset lists live in the system shape database's header, the user
 * shapes in the user database; both are written when the program ends. */
#include "shapedlg.h"

#include "brushpage.h"
#include "paint.h"
#include "ribbon.h"
#include "shapedb.h"
#include "shapeedit.h"
#include "stroke.h"
#include "toolopts.h"

#include "appinstance.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "lvhelp.h"
#include "msgbox.h"
#include "uihelpers.h"

#include <algorithm>

// Runs the modal dialog that picks a brush kind and size and edits the lists of presets and user
// shapes. ShapeDialogRun copies the caller's shape word and sizes into this one global record, the
// message handlers change the record and invalidate what they touched, and Paint draws the strip
// and the preview from the record and the shape databases. Sizes come in through the edit fields'
// change notifications, and the library menu sends its choices back as ordinary commands. Layout
// has to run before the strip is drawn or hit-tested, since it sets the cell geometry. The scroll
// positions and selections outlive the dialog because the record is global.
ShapeDialogStateRec ShapeDialog = {4, FALSE, 0, {1, 1, 1, 1, 1}, {}, {1, 1, 1, 1, 1}, 24, 8, 40, 0, {0, 0}, {0, 0, 0, 0},
                                   FALSE, {0, 0}, 24, 24};

namespace {

enum : int {
  ID_KIND = 31, /* 31 + kind: 35 square, 36 round, 38 custom */
  ID_EDIT = 101,
  ID_LOCK = 107,
  ID_WIDTH = 71,
  ID_HEIGHT = 72,
  ID_WSPIN = 111,
  ID_HSPIN = 112,
  ID_PREVIEW = 121,
  ID_FRAME = 122,
  ID_LIBRARY = 123,
  ID_STRIP = 124,
  ID_HEIGHTICON = 125,
  ID_SHOWNHEIGHT = 126,
  ID_WIDTHICON = 127,
  ID_SHOWNWIDTH = 128,
  ID_WSLIDER = 155,
  ID_HSLIDER = 156,
  ID_SCROLL = 161,
};
constexpr WORD kHelpContext = 45070;
// These numbers serve twice: as the kind bits of the shape word and, added to ID_KIND, as the
// button ids. PressKind and Command both rely on that sum, so square is 31 + 4 = 35.
constexpr short kKindSquare = 4, kKindRound = 5, kKindCustom = 7;
constexpr short kDefaultSize = 24, kPreviewSide = 80, kLibraryW = 16, kLibraryH = 16;
// Pixels the mouse may travel from the press before the library menu opens without waiting for the
// button to come up.
constexpr int kOpenDistance = 9;

ShapeDialogStateRec &S = ShapeDialog;
HMENU gLibraryMenu;

// Any kind other than square and round maps to the user list. S.list should follow S.kind through
// this function, since drawing, scrolling and the list commands look only at S.list.
short ListOfKind(short kind) { return kind == kKindSquare ? 0 : kind == kKindRound ? 1 : SHAPEDLG_LIST_USER; }

// Finds a control's rectangle in the dialog's client coordinates by converting both corners from
// the screen. A missing control gives an empty rectangle at 0, 0, so callers need no check of
// their own.
RECT ItemRect(HWND dialog, int id) {
  RECT r = {0, 0, 0, 0};
  if (HWND item = GetDlgItem(dialog, id)) {
    GetWindowRect(item, &r);
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    r = RECT{a.x, a.y, b.x, b.y};
  }
  return r;
}

/* The selected entry's size (0, 0 when the list is empty). */
void SelectedSize(short *w, short *h) {
  *w = *h = 0;
  const short list = S.list, n = ShapeDialogCount(list);
  // A list's count is one more than its entries, so a count of 1 (or 0 when the user table has no
  // block) means empty.
  if (n <= 1)
    return;
  if (list == SHAPEDLG_LIST_USER) {
    // User shapes are indexed from 1, so first + selected is the table index itself. With first 3
    // and the second cell selected, that is 3 + 1 = 4.
    const short i = (short)(S.first[list] + S.selected[list]);
    if (i < ShapeUserTable.count && ShapeUserTable.entries) {
      *w = ShapeUserTable.entries[i].width;
      *h = ShapeUserTable.entries[i].height;
    }
    return;
  }
  // Preset arrays are indexed from 0, hence the extra - 1 compared with the user table. First 3
  // and selected 1 give element 3, which is the fourth preset.
  const short p = (short)(S.first[list] + S.selected[list] - 1);
  if (p >= 0 && p < n - 1) {
    *w = ShapePresets.width[list][p];
    *h = ShapePresets.height[list][p];
  }
}

// Shows the size of the selected library entry, not of the brush being chosen. The two differ
// until Set to Active copies the entry over.
void ShowPresetSize(HWND dialog) {
  short w, h;
  SelectedSize(&w, &h);
  SetDlgItemInt(dialog, ID_SHOWNWIDTH, (UINT)w, FALSE);
  SetDlgItemInt(dialog, ID_SHOWNHEIGHT, (UINT)h, FALSE);
}

void PressKind(HWND dialog) {
  for (short k : {kKindSquare, kKindRound, kKindCustom})
    SendDlgItemMessage(dialog, ID_KIND + k, KVIBM_SETSTATE2, k == S.kind ? 1 : 0, 0);
}

// Depends on the origin, pitch and visible count that Layout computes. Before Layout has run in a
// session the visible count is 0 and the rectangle has no width.
RECT StripRect(void) {
  return RECT{S.origin.x, S.origin.y, S.origin.x + S.visible * S.pitch, S.origin.y + S.pitch};
}

void InvalidateStrip(HWND dialog) {
  RECT r = StripRect();
  // The extra 3 pixels take in the two outlines that Paint draws just outside the strip.
  InflateRect(&r, 3, 3);
  InvalidateRect(dialog, &r, FALSE);
  // The scroll bar is brought into step here as well, because each list keeps its own position and
  // the current list may just have changed.
  SetScrollPos(GetDlgItem(dialog, ID_SCROLL), SB_CTL, S.position[S.list], TRUE);
}

// Invalidates the square that DrawBrush fills, centred on the control in the same way, so the two
// computations must stay alike.
void InvalidatePreview(HWND dialog) {
  RECT a = ItemRect(dialog, ID_PREVIEW);
  const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
  RECT r = {cx - kPreviewSide / 2, cy - kPreviewSide / 2, cx + kPreviewSide / 2, cy + kPreviewSide / 2};
  InvalidateRect(dialog, &r, FALSE);
  ShowPresetSize(dialog);
}

// Derives the strip's geometry from the placeholder controls of the dialog template, then moves
// the scroll bar and the size read-outs to fit. Init calls it once per opening, before anything is
// painted.
void Layout(HWND dialog) {
  RECT lib = ItemRect(dialog, ID_LIBRARY), ok = ItemRect(dialog, IDOK), strip = ItemRect(dialog, ID_STRIP);
  S.library = RECT{lib.left, lib.top, lib.left + kLibraryW, lib.top + kLibraryH};
  const int okWidth = ok.right - ok.left;
  // The button keeps its fixed 16 pixels and is pushed right to line up with the width of the OK
  // button. With OK 60 wide the shift is 60 - 16 - 1 = 43, so its right edge lies 59 pixels from
  // the placeholder's left.
  if (kLibraryW < okWidth)
    OffsetRect(&S.library, okWidth - kLibraryW - 1, 0);
  const int a = strip.bottom - strip.top;
  // The cell is chosen with the margin still in the record, and only then is the margin
  // recomputed, so these lines must keep their order. With a height of 40 and margin 8, 40 is less
  // than 48, so the cell is 24, the margin (40 - 24) / 2 = 8 and the pitch 40.
  S.cell = (short)(a < 2 * (S.margin + 16) ? 24 : 32);
  S.margin = (short)std::max(1, (a - S.cell) / 2);
  S.pitch = (short)(S.cell + 2 * S.margin);
  // One cell fewer than would fit is shown, which leaves room at the right for the icons and
  // numbers placed below. A strip 400 wide with pitch 40 shows 9 cells, and there is never less
  // than one.
  S.visible = (short)std::max(1, (int)(strip.right - strip.left) / S.pitch - 1);
  S.origin = POINT{strip.left + 2, strip.top + 1};
  HWND bar = GetDlgItem(dialog, ID_SCROLL);
  RECT b = ItemRect(dialog, ID_SCROLL);
  // SWP_NOMOVE makes the zero coordinates count for nothing, so the bar keeps its place and
  // changes only its length.
  if (bar)
    SetWindowPos(bar, 0, 0, 0, S.visible * S.pitch + 4, b.bottom - b.top, SWP_NOMOVE | SWP_NOZORDER);
  RECT i125 = ItemRect(dialog, ID_HEIGHTICON), i126 = ItemRect(dialog, ID_SHOWNHEIGHT);
  // The read-outs start 2 pixels past the end of the resized scroll bar, which is visible * pitch
  // + 4 long. They are stacked in two rows, height above width.
  const int x125 = b.left + S.visible * S.pitch + 6, y125 = S.origin.y + 4;
  const int w125 = i125.right - i125.left, h125 = i125.bottom - i125.top;
  const int w126 = i126.right - i126.left, h126 = i126.bottom - i126.top;
  auto place = [&](int id, int x, int y, int w, int h) {
    if (HWND item = GetDlgItem(dialog, id))
      SetWindowPos(item, 0, x, y, w, h, SWP_NOZORDER);
  };
  place(ID_HEIGHTICON, x125, y125, w125, h125);
  place(ID_SHOWNHEIGHT, x125 + w125 + 2, y125 + 2, w126, h126);
  place(ID_WIDTHICON, x125, y125 + h125 + 2, w125, h125);
  place(ID_SHOWNWIDTH, x125 + w125 + 2, y125 + h125 + 4, w126, h126);
}

/* A black rectangle or ellipse of the preset's size scaled to the cell,
 * centred on a white square. */
void DrawPreset(HDC dc, const RECT &interior, short list, short preset) {
  RibbonDraw3DFrame(dc, &interior, 0);
  RECT inside = interior;
  InflateRect(&inside, -1, -1);
  FillRect(dc, &inside, (HBRUSH)GetStockObject(WHITE_BRUSH));
  const int side = S.cell - 4;
  // Scales so that a size of 80 fills the cell's inner side, rounding to nearest through the + 40.
  // In a 24 pixel cell the side is 20, so a width of 24 becomes (480 + 40) / 80 = 6. A width of 1
  // would round to 0 and is raised to one pixel, so that every preset leaves a mark.
  const int w = std::max(1, (ShapePresets.width[list][preset] * side + 40) / 80);
  const int h = std::max(1, (ShapePresets.height[list][preset] * side + 40) / 80);
  const int cx = (interior.left + interior.right) / 2, cy = (interior.top + interior.bottom) / 2;
  RECT r = {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
  if (list == 1 || list == 3) {
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The null pen draws no outline, which makes the figure one pixel smaller at the right and
    // bottom, so one is added to each to match the rectangle.
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
  } else {
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

/* A shape image drawn black on white into area, fitted when larger. */
void DrawShape(HDC dc, short image, const RECT &area) {
  short w = 0, h = 0;
  BufGetSize(image, &w, &h, nullptr);
  const short aw = (short)(area.right - area.left), ah = (short)(area.bottom - area.top);
  // Only an image that reaches or passes the area in either direction is fitted, so smaller shapes
  // appear at their true size. The fitted size is then held to the area, whatever ShapeFitSize
  // hands back.
  if (w >= aw || h >= ah) {
    short bw = aw, bh = ah;
    ShapeFitSize(image, &bw, &bh);
    w = std::min(bw, aw), h = std::min(bh, ah);
  }
  HBITMAP bitmap = ShapeMakeBitmap(image, w, h);
  if (!bitmap)
    return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // When a monochrome bitmap is copied to a colour device, BitBlt paints 0 bits in the text colour
  // and 1 bits in the background colour, so both must be set before the copy.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, w, h, mem, 0, 0, SRCCOPY);
  // The bitmap has to be selected out of the memory DC before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

/* The ring of a cell: gray for the selected one, light gray otherwise. */
void DrawCellFrame(HDC dc, int left, int top, BOOL selected) {
  HBRUSH brush = (HBRUSH)GetStockObject(selected ? GRAY_BRUSH : LTGRAY_BRUSH);
  // The ring starts 1 pixel inside the cell and ends 2 pixels short of the margin. With margin 8
  // it covers pixels 1 to 5 and leaves a gap before the interior at 8. Narrow margins still get a
  // ring one pixel thick.
  const int outer = 1, inner = std::max(outer + 1, (int)S.margin - 2);
  RECT o = {left + outer, top + outer, left + S.pitch - outer, top + S.pitch - outer};
  RECT i = {left + inner, top + inner, left + S.pitch - inner, top + S.pitch - inner};
  // The ring is filled as four separate bars because it is drawn after the cell's picture, which a
  // single filled rectangle would wipe out.
  RECT parts[4] = {{o.left, o.top, o.right, i.top},
                   {o.left, i.bottom, o.right, o.bottom},
                   {o.left, i.top, i.left, i.bottom},
                   {i.right, i.top, o.right, i.bottom}};
  for (const RECT &p : parts)
    FillRect(dc, &p, brush);
}

/* The current brush as a shape image; kind 7 the custom shape itself. */
void DrawBrush(HDC dc, const RECT &area) {
  const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  RECT square = {cx - kPreviewSide / 2, cy - kPreviewSide / 2, cx + kPreviewSide / 2, cy + kPreviewSide / 2};
  RibbonDraw3DFrame(dc, &square, 0);
  RECT inside = square;
  InflateRect(&inside, -1, -1);
  FillRect(dc, &inside, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // The custom shape is resampled to the chosen width and height rather than shown at its stored
  // size. With no shape loaded the square stays blank.
  if (S.kind == kKindCustom) {
    if (ToolShapeImage > 0) {
      HBITMAP bitmap = ShapeMakeBitmap(ToolShapeImage, S.width, S.height);
      if (bitmap) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bitmap);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        BitBlt(dc, cx - S.width / 2, cy - S.height / 2, S.width, S.height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bitmap);
      }
    }
    return;
  }
  // The brush is drawn at its real size, unlike the scaled presets in the strip. Adding the full
  // width to the left edge keeps odd sizes exact: 5 wide runs from cx - 2 to cx + 3.
  RECT r = {cx - S.width / 2, cy - S.height / 2, cx - S.width / 2 + S.width, cy - S.height / 2 + S.height};
  // A round brush only one pixel wide or high is filled as a rectangle, since an ellipse that thin
  // has no inside to fill.
  if (S.kind == kKindRound && S.width > 1 && S.height > 1) {
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
  } else {
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

void DrawLibraryButton(HDC dc) {
  RECT r = S.library;
  RibbonDraw3DFrame(dc, &r, S.libraryPressed ? 0 : 1);
  WndDrawRectOutside(dc, &r);
  /* a small down arrow */
  const int cx = (r.left + r.right) / 2, top = r.top + 6;
  for (int i = 0; i < 4; i++) {
    // Each row loses a pixel at both ends, so the four rows are 7, 5, 3 and 1 pixels wide.
    RECT line = {cx - 3 + i, top + i, cx + 4 - i, top + i + 1};
    FillRect(dc, &line, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

// Repaints the dialog's own drawing from the state record. The outlines and cell frames go first,
// then the entries inside them, and the selection ring last so that nothing covers it.
void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT frame = ItemRect(dialog, ID_FRAME);
  RibbonDraw3DFrame(dc, &frame, 1);
  DrawBrush(dc, ItemRect(dialog, ID_PREVIEW));
  for (short c = 0; c < S.visible; c++) {
    RECT cell = {S.origin.x + c * S.pitch, S.origin.y, S.origin.x + (c + 1) * S.pitch, S.origin.y + S.pitch};
    RibbonDraw3DFrame(dc, &cell, 1);
  }
  RECT strip = StripRect();
  WndDrawRectOutside(dc, &strip);
  InflateRect(&strip, 1, 1);
  WndDrawRectOutside(dc, &strip);
  DrawLibraryButton(dc);
  const short list = S.list, n = ShapeDialogCount(list), first = S.first[list];
  // Because the count is entries + 1 and first starts at 1, the last entry is still included.
  // Three entries give n = 4, and cells 0 to 2 show entries 1 to 3.
  for (short c = 0; c < S.visible && first + c < n; c++) {
    const int left = S.origin.x + c * S.pitch, top = S.origin.y;
    RECT interior = {left + S.margin, top + S.margin, left + S.pitch - S.margin, top + S.pitch - S.margin};
    if (list == SHAPEDLG_LIST_USER) {
      short image = ShapeUserGetImage((short)(first + c));
      if (image > 0) {
        DrawShape(dc, image, interior);
        // The image fetched for a cell belongs to this loop and is freed once drawn. SetToActive
        // fetches one the same way but hands it on to TakeCustom, which keeps it.
        BufFree(image);
      }
    } else {
      // The - 1 turns the entry number, counted from 1, into an index of the preset arrays.
      DrawPreset(dc, interior, list, (short)(first + c - 1));
    }
  }
  if (n > 0)
    DrawCellFrame(dc, S.origin.x + S.selected[list] * S.pitch, S.origin.y, TRUE);
  EndPaint(dialog, &ps);
}

void SetSizeFields(HWND dialog) {
  RibbonSetSliderField(dialog, ID_WIDTH, ID_WSLIDER, 1, BRUSH_SIZE_MAX, S.width, ID_WSPIN);
  RibbonSetSliderField(dialog, ID_HEIGHT, ID_HSLIDER, 1, BRUSH_SIZE_MAX, S.height, ID_HSPIN);
}

/* A new custom shape: kind 7 with the shape's size, the databases told. */
void TakeCustom(HWND dialog, short image) {
  // ToolShapeImage owns its buffer, so the former one is freed before being replaced. The
  // comparison keeps a shape that is handed in again from being freed while still in use.
  if (ToolShapeImage > 0 && ToolShapeImage != image)
    BufFree(ToolShapeImage);
  ToolShapeImage = image;
  BufGetSize(image, &S.width, &S.height, nullptr);
  // This must be read before S.kind changes, or the comparison would always find the user list.
  const BOOL listChanged = ListOfKind(S.kind) != SHAPEDLG_LIST_USER;
  S.kind = kKindCustom;
  S.list = SHAPEDLG_LIST_USER;
  ShapeCustomChanged = TRUE;
  SetSizeFields(dialog);
  PressKind(dialog);
  if (listChanged)
    InvalidateStrip(dialog);
  InvalidatePreview(dialog);
}

// Makes the selected library entry the current brush. A user shape replaces the custom shape and
// its size, while a preset only fills in the two size fields and leaves the kind alone.
void SetToActive(HWND dialog) {
  const short list = S.list;
  if (ShapeDialogCount(list) <= 1) {
    MessageBeep(0);
    return;
  }
  if (list == SHAPEDLG_LIST_USER) {
    short image = ShapeUserGetImage((short)(S.first[list] + S.selected[list]));
    if (image > 0)
      TakeCustom(dialog, image);
    return;
  }
  short w, h;
  SelectedSize(&w, &h);
  // The height goes in under the guard, so that its change notification does not copy it into the
  // width. The width follows without the guard, so an active lock carries it over: a 10 by 20
  // preset ends as 10 by 10 when locked and stays 10 by 20 otherwise.
  RibbonEchoGuard = TRUE;
  SetDlgItemInt(dialog, ID_HEIGHT, (UINT)h, FALSE);
  RibbonEchoGuard = FALSE;
  SetDlgItemInt(dialog, ID_WIDTH, (UINT)w, FALSE);
}

void KindClicked(HWND dialog, short kind) {
  if (kind == S.kind)
    return;
  const short before = S.list;
  S.kind = kind;
  S.list = ListOfKind(kind);
  // Choosing the custom kind needs a shape to draw, so the default one is loaded when none is held
  // yet. The chosen width and height stay as they are.
  if (kind == kKindCustom && ToolShapeImage <= 0) {
    short standard = ShapeGetDefaultCustom();
    if (standard > 0)
      ToolShapeImage = standard;
  }
  PressKind(dialog);
  if (S.list != before)
    InvalidateStrip(dialog);
  InvalidatePreview(dialog);
}

void SizeTyped(HWND dialog, int id) {
  // A reference into the state record, so RibbonCheckSpinField writes the checked number straight
  // to S.width or S.height.
  short &value = id == ID_WIDTH ? S.width : S.height;
  const short before = value;
  RibbonCheckSpinField(dialog, id, id == ID_WIDTH ? ID_WSLIDER : ID_HSLIDER, 1, BRUSH_SIZE_MAX, kDefaultSize, &value,
                       TRUE, TRUE);
  // Setting the other field raises its own change notification and re-enters this function. The
  // guard stops that inner call from copying back and forth without end. The branch is entered
  // only while the guard is off, so clearing it afterwards restores what it was.
  if (S.lock && !RibbonEchoGuard) {
    RibbonEchoGuard = TRUE;
    SetDlgItemInt(dialog, id == ID_WIDTH ? ID_HEIGHT : ID_WIDTH, (UINT)value, FALSE);
    RibbonEchoGuard = FALSE;
    (id == ID_WIDTH ? S.height : S.width) = value;
  }
  if (value != before)
    InvalidatePreview(dialog);
}

void OpenLibraryMenu(HWND dialog) {
  HMENU popup = gLibraryMenu ? GetSubMenu(gLibraryMenu, 0) : 0;
  if (!popup)
    return;
  ShapeDialogPrepareMenu(popup);
  POINT at = {S.library.left, S.library.bottom};
  ClientToScreen(dialog, &at);
  // The choice is not returned here but reaches the dialog as WM_COMMAND, where Command passes it
  // to ListCommand.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, dialog, nullptr);
}

void ReleaseLibrary(HWND dialog) {
  S.libraryPressed = FALSE;
  ReleaseCapture();
  InvalidateRect(dialog, &S.library, FALSE);
}

void StripClick(HWND dialog, POINT p, BOOL doubleClick) {
  const short list = S.list, n = ShapeDialogCount(list);
  // The hit area reaches 6 pixels below the cells, so a click just under the strip still counts.
  const RECT strip = {S.origin.x, S.origin.y, S.origin.x + S.visible * S.pitch, S.origin.y + S.pitch + 6};
  if (!PtInRect(&strip, p))
    return;
  if (n <= 1) {
    MessageBeep(0);
    return;
  }
  // With pitch 40, a click 95 pixels from the origin falls in cell 2. Cells past the last entry
  // beep and leave the selection alone.
  const short cell = (short)((p.x - S.origin.x) / S.pitch);
  if (S.first[list] + cell >= n) {
    MessageBeep(0);
    return;
  }
  if (doubleClick) {
    S.selected[list] = cell;
    SetToActive(dialog);
  } else if (cell != S.selected[list]) {
    S.selected[list] = cell;
    InvalidateStrip(dialog);
    ShowPresetSize(dialog);
  }
}

void ButtonDown(HWND dialog, POINT p, BOOL doubleClick) {
  if (!doubleClick && PtInRect(&S.library, p)) {
    S.libraryPressed = TRUE;
    S.pressedAt = p;
    // Capture keeps the mouse messages coming when the pointer leaves the dialog, so the release
    // is seen and ReleaseLibrary can end the press.
    SetCapture(dialog);
    InvalidateRect(dialog, &S.library, FALSE);
    return;
  }
  if (!S.libraryPressed)
    StripClick(dialog, p, doubleClick);
}

void ListCommand(HWND dialog, WORD id) {
  if (id == SHAPEDLG_SET_ACTIVE) {
    SetToActive(dialog);
    return;
  }
  // The strip is repainted whatever the operation returns, and the size shown is read again
  // because another entry may now stand in the selected cell.
  ShapeDialogListOp(id);
  InvalidateStrip(dialog);
  ShowPresetSize(dialog);
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  if (id >= ID_KIND + kKindSquare && id <= ID_KIND + kKindCustom) {
    KindClicked(dialog, (short)(id - ID_KIND));
    return TRUE;
  }
  switch (id) {
  case ID_WIDTH:
  case ID_HEIGHT:
    if (code == EN_CHANGE)
      SizeTyped(dialog, id);
    return TRUE;
  case ID_LOCK:
    S.lock = !S.lock;
    SendDlgItemMessage(dialog, ID_LOCK, KVIBM_SETSTATE2, S.lock ? 1 : 0, 0);
    // Switching the lock on makes the two sizes equal at once, with the width winning. The change
    // notification of the height field does the rest through SizeTyped.
    if (S.lock)
      SetDlgItemInt(dialog, ID_HEIGHT, (UINT)S.width, FALSE);
    return TRUE;
  case ID_EDIT: ShapeEditForDialog(dialog); return TRUE;
  case SHAPEDLG_SET_ACTIVE:
  case SHAPE_CMD_ADD:
  case SHAPE_CMD_REPLACE:
  case SHAPE_CMD_INSERT:
  case SHAPE_CMD_DELETE: ListCommand(dialog, id); return TRUE;
  case IDOK:
  case IDCANCEL:
    // The preview button on the ribbon page is put back to its normal state before the dialog
    // closes, and redrawn at once instead of at the next paint.
    if (RibbonPageWindow)
      if (HWND preview = GetDlgItem(RibbonPageWindow, BRUSH_PREVIEW_BUTTON)) {
        SendMessage(preview, KVIBM_SETSTATE2, 0, 0);
        UpdateWindow(preview);
      }
    EndDialog(dialog, id == IDOK ? 1 : 0);
    return TRUE;
  default: return FALSE;
  }
}

void Init(HWND dialog) {
  PressKind(dialog);
  SetSizeFields(dialog);
  // The custom shape is loaded whatever the kind, because the user list operations refuse to work
  // without one.
  if (ToolShapeImage <= 0) {
    short standard = ShapeGetDefaultCustom();
    if (standard > 0)
      ToolShapeImage = standard;
  }
  Layout(dialog);
  HWND bar = GetDlgItem(dialog, ID_SCROLL);
  // The range matches the stored positions of 1 to 100, which are percentages and not entry
  // numbers.
  SetScrollRange(bar, SB_CTL, 1, 100, FALSE);
  S.list = ListOfKind(S.kind);
  SetScrollPos(bar, SB_CTL, S.position[S.list], TRUE);
  WndCenterPopup(dialog, POPUP_CENTRE);
  ShowPresetSize(dialog);
  SendDlgItemMessage(dialog, ID_LOCK, KVIBM_SETSTATE2, S.lock ? 1 : 0, 0);
}

} // namespace

short ShapeDialogCount(short list) {
  if (list == SHAPEDLG_LIST_USER)
    return ShapeUserTable.block ? ShapeUserTable.count : (short)0;
  return list >= 0 && list < SHAPE_PRESET_LISTS ? ShapePresets.count[list] : (short)0;
}

// Moves the first shown entry of the current list, holds it within its limits and works out the
// scroll position to match. It draws nothing; the callers repaint when it returns TRUE.
BOOL ShapeDialogScroll(short code, short thumb) {
  if (code == SB_THUMBTRACK)
    return FALSE;
  const short list = S.list;
  // This is the largest value first may take, the one that puts the last entry in the last cell.
  // With 20 entries and 8 cells it is 21 - 8 = 13, showing 13 to 20.
  const short a = (short)(ShapeDialogCount(list) - S.visible);
  short &first = S.first[list], &selected = S.selected[list];
  const short firstWas = first, selectedWas = selected;
  if (a <= 1) {
    S.position[list] = 1;
    MessageBeep(0);
    return FALSE;
  }
  switch (code) {
  case SB_LINEUP: first--; break;
  case SB_LINEDOWN: first++; break;
  case SB_PAGEUP: first = (short)(first - S.visible); break;
  case SB_PAGEDOWN: first = (short)(first + S.visible); break;
  // Turns the percentage back into an entry number: thumb 50 with a limit of 13 gives 650 / 100 =
  // 6.
  case SB_THUMBPOSITION: first = (short)((long)thumb * a / 100); break;
  case SB_TOP: first = 1; break;
  case SB_BOTTOM: first = a; break;
  default: break;
  }
  if (first <= 0)
    first = 1;
  if (first > a)
    first = a;
  selected = std::clamp<short>(selected, 0, (short)std::max(0, S.visible - 1));
  short pos;
  if (first == a)
    pos = 100;
  else if (first == 1)
    pos = 1;
  else
    pos = (short)std::clamp<long>(((long)first * 100 + a - 1) / a, 1, 100);
  S.position[list] = pos;
  return first != firstWas || selected != selectedWas;
}

short ShapeDialogListOp(WORD command) {
  const short list = S.list, n = ShapeDialogCount(list);
  short &first = S.first[list], &selected = S.selected[list];
  ShapeListChanged = TRUE;
  if (list == SHAPEDLG_LIST_USER) {
    if (ToolShapeImage <= 0)
      return -52;
    const short index = (short)(first + selected);
    if (n > 1 && index < n)
      ShapeUserEnsurePixels(index);
    // The stored shape takes the width and height chosen in the dialog, so the custom shape is
    // resampled into a temporary image first. That image is freed here whether or not the
    // operation succeeds.
    short image = BufCreateTemp(8, S.width, S.height, 1, 1, 0);
    if (image < 0)
      return image;
    short r = ShapeResampleInto(ToolShapeImage, image);
    if (r > 0)
      r = ShapeUserListOp(image, index, command);
    BufFree(image);
    if (r < 0)
      return r;
  } else {
    const short entries = (short)(n - 1);
    const short p = (short)(first + selected - 1);
    short *widths = ShapePresets.width[list], *heights = ShapePresets.height[list];
    switch (command) {
    case SHAPE_CMD_ADD:
    case SHAPE_CMD_INSERT: {
      if (entries >= SHAPE_PRESET_MAX)
        return 0;
      // Add places the new size after the selected entry, Insert in front of it, and an empty list
      // starts at 0. With element 1 of three selected, Add writes element 2 and the old element 2
      // moves to 3.
      const short at = entries == 0 ? (short)0 : command == SHAPE_CMD_ADD ? (short)(p + 1) : p;
      // The shift runs from the end down, since going upwards would overwrite entries before they
      // were moved.
      for (short i = entries; i > at; i--) {
        widths[i] = widths[i - 1];
        heights[i] = heights[i - 1];
      }
      widths[at] = S.width;
      heights[at] = S.height;
      ShapePresets.count[list]++;
      break;
    }
    case SHAPE_CMD_REPLACE:
      if (entries < 1)
        return 0;
      widths[p] = S.width;
      heights[p] = S.height;
      return 1;
    case SHAPE_CMD_DELETE:
      if (entries < 1)
        return 0;
      for (short i = p; i < entries - 1; i++) {
        widths[i] = widths[i + 1];
        heights[i] = heights[i + 1];
      }
      ShapePresets.count[list]--;
      break;
    default: return 0;
    }
  }
  const short count = ShapeDialogCount(list);
  if (command == SHAPE_CMD_DELETE) {
    // After a deletion the strip steps back so it does not run past the end, and the selection
    // follows if it pointed at the entry that went. With three entries and the last selected, the
    // count drops to 3, 1 + 2 reaches it, and the selection moves to cell 1.
    if (first + S.visible >= count && first > 1)
      first--;
    if (first + selected >= count && selected > 0)
      selected--;
  }
  // No scroll code equals -1, so nothing is moved on purpose; the call only applies the limits and
  // recomputes the position for the new count.
  ShapeDialogScroll(-1, 0);
  return 1;
}

void ShapeDialogPrepareMenu(HMENU menu) {
  const short n = ShapeDialogCount(S.list);
  const BOOL entries = n > 1;
  /* A full list has no room for another entry. */
  const BOOL room = S.list == SHAPEDLG_LIST_USER || n - 1 < SHAPE_PRESET_MAX;
  for (WORD id : {(WORD)SHAPEDLG_SET_ACTIVE, (WORD)SHAPE_CMD_REPLACE, (WORD)SHAPE_CMD_DELETE})
    EnableMenuItem(menu, id, MF_BYCOMMAND | (entries ? MF_ENABLED : MF_GRAYED));
  for (WORD id : {(WORD)SHAPE_CMD_ADD, (WORD)SHAPE_CMD_INSERT})
    EnableMenuItem(menu, id, MF_BYCOMMAND | (room ? MF_ENABLED : MF_GRAYED));
}

BOOL CALLBACK ShapeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_PAINT: Paint(dialog); return TRUE;
  // The parameters are taken in the 16-bit Windows layout: the notification code is in the high
  // word of lParam, and for WM_HSCROLL the thumb position is in its low word.
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), HIWORD(lParam));
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    ButtonDown(dialog, POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}, message == WM_LBUTTONDBLCLK);
    return TRUE;
  case WM_MOUSEMOVE:
    if (S.libraryPressed) {
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      // A drag far enough in either direction opens the menu at once. ReleaseLibrary clears the
      // pressed flag afterwards, so the later button release does not open it again.
      if (std::abs(p.x - S.pressedAt.x) >= kOpenDistance || std::abs(p.y - S.pressedAt.y) >= kOpenDistance) {
        OpenLibraryMenu(dialog);
        ReleaseLibrary(dialog);
      }
    }
    return TRUE;
  case WM_LBUTTONUP:
    if (S.libraryPressed) {
      OpenLibraryMenu(dialog);
      ReleaseLibrary(dialog);
    }
    return TRUE;
  case WM_HSCROLL:
    if (ShapeDialogScroll((short)wParam, (short)LOWORD(lParam))) {
      InvalidateStrip(dialog);
      ShowPresetSize(dialog);
    } else {
      // Nothing moved, so the bar is set back to the stored position.
      SetScrollPos(GetDlgItem(dialog, ID_SCROLL), SB_CTL, S.position[S.list], TRUE);
    }
    return TRUE;
  default: return FALSE;
  }
}

int ShapeDialogRun(short FAR *shape, short FAR *width, short FAR *height) {
  const short shapeWas = *shape, widthWas = *width, heightWas = *height;
  const short kind = (short)(*shape & SHAPE_CODE_MASK);
  // The shape word also carries the lock bit, so the kind is masked out first. A kind the dialog
  // has no button for falls back to square.
  S.kind = kind == kKindRound || kind == kKindCustom ? kind : kKindSquare;
  S.lock = (*shape & SHAPE_LOCKED) != 0;
  S.width = *width;
  S.height = *height;
  gLibraryMenu = LoadMenu(AppInstance, MAKEINTRESOURCE(IDM_SHAPELIBRARY));
  // The help context is swapped only while the dialog runs and is put back whatever the result.
  const WORD help = HelpContext;
  HelpContext = kHelpContext;
  const int result = DlgRunModal(AppInstance, IDD_CHANGESHAPE, AppFrameWindow, ShapeDialogProc);
  HelpContext = help;
  if (gLibraryMenu)
    DestroyMenu(gLibraryMenu);
  gLibraryMenu = 0;
  // Only OK packs the kind and lock into the caller's word. Cancel restores the three caller
  // values, but edits made to the libraries stay, as they were written directly to the databases.
  if (result == 1) {
    *shape = (short)(S.kind | (S.lock ? SHAPE_LOCKED : 0));
    *width = S.width;
    *height = S.height;
  } else {
    *shape = shapeWas;
    *width = widthWas;
    *height = heightWas;
  }
  ToolShapeCode = *shape;
  return result;
}
