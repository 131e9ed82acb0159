/* The status bar's state and its picture: creation with the font, the
 * button bitmap and the readout formats; the three layouts and their
 * cells; painting a cell or the whole bar. */
#include "status.h"

#include "appinstance.h"
#include "appstate.h"
#include "inihelpers.h"
#include "bufint.h"
#include "localesettings.h"
#include "prefsettings.h"
#include "smallheap.h"
#include "standins.h"
#include "view.h"
#include "uisettings.h"
#include "units.h"
#include "viewwnd.h"

#include <cstdlib>

// Null while there is no bar. StatusCreate points it at the one static record, so StatusDestroy
// frees what the record holds but not the record.
StatusStateRec *StatusState;
int StatusBarHeight;

namespace {

/* The one record of the bar. It holds handles and pointers, so it lives in
 * storage aligned for them rather than in the small-block heap, whose
 * blocks are only word-aligned. */
StatusStateRec gState;

const UINT kIdsFace = 500;        /* "Helv" */
const UINT kIdsPercentCell = 1205; /* "5": percentage cell in characters */
const UINT kIdsCellWidths = 1206; /* "3,67,10,12,2" */
const UINT kIdsColorOffset = 1207; /* "16,30,30,40": the first is used */
const UINT kIdsUnitAbbrev = 1190; /* "Px" .. "mm" */
const UINT kIdsTypeNone = 1211;
const UINT kIdsRefreshOn = 1218, kIdsRefreshOff = 1219;
const int kButtonBitmap = 250;
const int kStatusMenu = 12;
const int kBorder = 3;
const int kFormatChars = 80;
const UINT kPosFormatIds[STATUS_POS_FORMATS] = {1220, 1221, 1222, 1223, 1224, 1225,
                                                1226, 1227, 1228, 1229, 1260, 1261};
const UINT kColorFormatIds[STATUS_COLOR_FORMATS] = {1072, 1073, 1074, 1075, 1076, 1077, 1084, 1085};

const COLORREF kWhite = RGB(255, 255, 255), kGray = RGB(128, 128, 128), kBlack = RGB(0, 0, 0);

/* Reads up to n comma-separated numbers of a string. */
void ReadNumbers(UINT id, short *out, int n) {
  char text[40];
  if (LoadString(AppInstance, id, text, sizeof text) <= 0)
    text[0] = 0;
  const char *p = text;
  for (int i = 0; i < n; i++) {
    // atoi stops at the comma, and the loops below step past it. When the string runs out, the
    // remaining numbers become 0.
    out[i] = (short)atoi(p);
    while (*p && *p != ',')
      p++;
    if (*p)
      p++;
  }
}

/* The formats in one block: each at most kFormatChars, packed, the block
 * shrunk to what they took and kept locked. */
bool LoadFormats(StatusStateRec *s) {
  const int count = STATUS_POS_FORMATS + STATUS_COLOR_FORMATS;
  // Room for the worst case, 20 formats of 81 bytes, or 1620 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count * (kFormatChars + 1));
  if (!block)
    return false;
  LPSTR base = (LPSTR)GlobalLock(block);
  WORD offset[count];
  int used = 0;
  for (int i = 0; i < count; i++) {
    UINT id = i < STATUS_POS_FORMATS ? kPosFormatIds[i] : kColorFormatIds[i - STATUS_POS_FORMATS];
    // Offsets are kept instead of pointers because the block may move when it is shrunk; the
    // pointers are made after the last lock.
    offset[i] = (WORD)used;
    int n = LoadString(AppInstance, id, base + used, kFormatChars + 1);
    // A missing string still takes one byte and becomes an empty format. Lengths of 10 and 0 put
    // the next two formats at offsets 11 and 12.
    used += (n > 0 ? n : 0) + 1;
    base[offset[i] + (n > 0 ? n : 0)] = 0;
  }
  GlobalUnlock(block);
  HGLOBAL shrunk = GlobalReAlloc(block, used, GMEM_MOVEABLE);
  // If shrinking fails the old block is still valid and is used at its full size.
  if (shrunk)
    block = shrunk;
  base = (LPSTR)GlobalLock(block);
  s->formatBlock = block;
  for (int i = 0; i < STATUS_POS_FORMATS; i++)
    s->posFormat[i] = base + offset[i];
  for (int i = 0; i < STATUS_COLOR_FORMATS; i++)
    s->colorFormat[i] = base + offset[STATUS_POS_FORMATS + i];
  return true;
}

// The zeroed handle makes a second call harmless. The format pointers in the record point into
// this block and are dead afterwards.
void FreeFormats(StatusStateRec *s) {
  if (!s->formatBlock)
    return;
  GlobalUnlock(s->formatBlock);
  GlobalFree(s->formatBlock);
  s->formatBlock = 0;
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void FillFace(HDC dc, int left, int top, int right, int bottom) {
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
}

/* A raised cell: light gray face, white top and left, gray bottom and
 * right. */
void DrawRaised(HDC dc, int left, int right) {
  StatusStateRec *s = StatusState;
  // The face starts at row 1; row 0 belongs to the black line that StatusPaint draws across the
  // bar.
  FillFace(dc, left, 1, right, s->height);
  Line(dc, left + 1, s->height - 2, left + 1, 2, kWhite);
  Line(dc, left + 1, 2, right - 1, 2, kWhite);
  Line(dc, left + 1, s->height - 2, right - 1, s->height - 2, kGray);
  Line(dc, right - 2, 2, right - 2, s->height - 1, kGray);
}

int TextWidth(HDC dc, LPCSTR text) {
  SIZE size{};
  GetTextExtentPoint(dc, text, lstrlen(text), &size);
  return size.cx;
}

void DrawCentred(HDC dc, int left, int right, LPCSTR text) {
  // The cell has just been redrawn whole, so there is no old tail to erase and the extent is
  // thrown away.
  short extent = 0;
  StatusDrawText(dc, left + (right - left - TextWidth(dc, text)) / 2, text, &extent);
}

/* The channel swatch of the type cell: the composite's bars or the one
 * channel's colour, 12 pixels wide. */
void DrawSwatch(HDC dc, int x, short type, short channel) {
  static const COLORREF kRgb[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  static const COLORREF kCmyk[] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)};
  StatusStateRec *s = StatusState;
  int top = s->textY + 1, bottom = s->textY + s->fontHeight - 1;
  auto bar = [&](int left, int width, COLORREF c) {
    RECT r = {left, top, left + width, bottom};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  // Channels 2 to 4 of type 1 and 11 to 14 of type 11 pick one colour: type 1 with channel 3 gives
  // kRgb[1], green. Any other channel shows the composite, three bars of 4 pixels or four of 3,
  // both 12 wide.
  if (type == 1 && channel >= 2 && channel <= 4)
    bar(x, 12, kRgb[channel - 2]);
  else if (type == 11 && channel >= 11 && channel <= 14)
    bar(x, 12, kCmyk[channel - 11]);
  else if (type == 1)
    for (int i = 0; i < 3; i++)
      bar(x + 4 * i, 4, kRgb[i]);
  else
    for (int i = 0; i < 4; i++)
      bar(x + 3 * i, 3, kCmyk[i]);
}

void DrawTypeCell(HDC dc, int left, int right) {
  short type;
  // Without a view the type is 0, which like any type not listed keeps the "none" text.
  HWND view = StatusActiveView(&type);
  UINT id = kIdsTypeNone;
  switch (type) {
  case 1: id = 1212; break;
  case 11: id = 1213; break;
  case 2: id = 1214; break;
  case 3: id = 1215; break;
  case 5: id = 1216; break;
  case 4: id = 1217; break;
  default: break;
  }
  char text[24];
  IniString(id, text, sizeof text);
  if (type != 1 && type != 11) {
    DrawCentred(dc, left, right, text);
    return;
  }
  // A third of the spare room goes to the left of the text. In a cell 100 wide with text of 40,
  // the text starts at 16 and the swatch covers 58 to 70.
  int w = TextWidth(dc, text), x = left + (right - left - w - 12) / 3;
  short extent = 0;
  StatusDrawText(dc, x, text, &extent);
  DrawSwatch(dc, x + w + 2, type, ViewGetInfo(view, 19));
}

void DrawButtonCell(HDC dc, int left, int right) {
  StatusStateRec *s = StatusState;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, s->button);
  BitBlt(dc, left + (right - left - s->buttonWidth) / 2, (s->height - s->buttonHeight + 1) / 2, s->buttonWidth,
         s->buttonHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

/* The memory circle and "Free: " with the free image memory. */
void DrawMemoryCell(HDC dc, int left) {
  StatusStateRec *s = StatusState;
  static const COLORREF kState[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
  int d = s->fontHeight, x = left + s->textX, y = s->textY;
  // StatusPaintCell does not redraw the face of this cell, so the old circle and its shadow are
  // wiped here, one pixel beyond their size.
  FillFace(dc, x, y, x + d + 2, y + d + 2);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH shadow = CreateSolidBrush(kGray);
  HGDIOBJ oldBrush = SelectObject(dc, shadow);
  Ellipse(dc, x + 1, y + 1, x + d + 1, y + d + 1);
  // A state outside 0 to 2 is drawn as 0, red, which keeps the index inside the table.
  short state = s->memoryState >= 0 && s->memoryState <= 2 ? s->memoryState : 0;
  HBRUSH fill = CreateSolidBrush(kState[state]);
  SelectObject(dc, fill);
  Ellipse(dc, x, y, x + d, y + d);
  // The original brush goes back before either of the two made here is deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(fill);
  DeleteObject(shadow);
  char text[STATUS_MESSAGE_CHARS + UNITS_TEXT_CHARS + 1], number[UNITS_TEXT_CHARS];
  DWORD freeBytes = (DWORD)VmFreeBlocks() * 65536u;
  // The message text serves as the label, and the figure is added only after a label. An empty
  // message draws nothing but still erases what stood there.
  lstrcpyn(text, s->messageText, sizeof text);
  if (text[0]) {
    UnitsFormatBytes(freeBytes, number, sizeof number);
    lstrcpyn(text + lstrlen(text), number, (int)sizeof text - lstrlen(text));
  }
  StatusDrawText(dc, x + d + 4, text, &s->messageExtent);
  // Noted so that StatusPaintCell can tell whether this cell needs painting again.
  s->drawnFree = freeBytes;
  s->drawnMemoryState = s->memoryState;
}

void DrawIdleCell(HDC dc, short cell) {
  StatusStateRec *s = StatusState;
  int left, right;
  StatusCellSpan(cell, &left, &right);
  char text[24];
  switch (cell) {
  case 0:
    // The abbreviations have consecutive ids, so unit 2 loads string 1192; a unit outside 0 to 5
    // uses the first.
    IniString(kIdsUnitAbbrev + (UiSettings.unit >= 0 && UiSettings.unit <= 5 ? UiSettings.unit : 0), text,
             sizeof text);
    DrawCentred(dc, left, right, text);
    break;
  case 1:
    // The two readouts share the cell but keep separate extents, so each can be redrawn and erase
    // its own tail.
    StatusDrawText(dc, left + s->textX, s->coordText, &s->coordExtent);
    StatusDrawText(dc, left + s->colorOffset, s->colorText, &s->colorExtent);
    break;
  case 2: DrawTypeCell(dc, left, right); break;
  case 3:
    IniString(PrefsSettings.refresh ? kIdsRefreshOn : kIdsRefreshOff, text, sizeof text);
    DrawCentred(dc, left, right, text);
    break;
  case 4: DrawButtonCell(dc, left, right); break;
  default: DrawMemoryCell(dc, left); break;
  }
}

/* The meter's picture: the percentage, the message and the inverted bar. */
void DrawProgress(HDC dc) {
  StatusStateRec *s = StatusState;
  StatusDrawText(dc, s->textX, s->percentText, &s->percentExtent);
  StatusDrawText(dc, s->percentWidth + s->textX, s->messageText, &s->messageExtent);
  // Inverting comes after the text so that the message stays readable under the bar. It needs a
  // freshly drawn background, since inverting the same pixels twice would undo it. Nothing is
  // inverted until the edge passes the start of the bar.
  if (s->progress.barEdge > s->percentWidth + 2) {
    RECT r = {s->percentWidth + 2, s->textY, s->progress.barEdge, s->height - 2};
    InvertRect(dc, &r);
  }
}

} // namespace

// Returns 0 with everything released if the font, the bitmap or the formats cannot be had. The
// measures that follow depend on each other: font and bitmap give the height, the average
// character width gives the cell edges.
short StatusCreate(HDC dc) {
  StatusStateRec *s = &gState;
  *s = StatusStateRec{};
  char face[LF_FACESIZE];
  IniString(kIdsFace, face, sizeof face);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  // The negative height asks for a character height instead of a cell height: 8 points at 96 dots
  // per inch give -10.
  s->font = CreateFont(-(LocaleSettings.fontPoints * dpi / 72), 0, 0, 0, 400, 0, 0, 0,
                       (BYTE)LocaleSettings.fontCharSet, 0, 0, PROOF_QUALITY, FF_SWISS, face);
  s->button = LoadBitmap(AppInstance, MAKEINTRESOURCE(kButtonBitmap));
  // Set before the check because StatusDestroy works through this pointer; the zeroed record tells
  // it which handles were never made.
  StatusState = s;
  if (!s->font || !s->button || !LoadFormats(s)) {
    StatusDestroy();
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, s->font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  s->aveWidth = (short)tm.tmAveCharWidth;
  s->fontHeight = (short)tm.tmHeight;
  BITMAP bm{};
  GetObject(s->button, sizeof bm, &bm);
  s->buttonWidth = (short)bm.bmWidth;
  s->buttonHeight = (short)bm.bmHeight;
  // The taller of bitmap and font decides. A bitmap of 16 and a font of 13 give a height of 22 and
  // put the text at y 5.
  s->height = (short)((bm.bmHeight > tm.tmHeight ? bm.bmHeight : tm.tmHeight) + 2 * kBorder);
  s->textX = 3;
  s->textY = (short)((s->height - tm.tmHeight + 1) / 2);
  StatusBarHeight = s->height;
  s->face = RGB(192, 192, 192);

  short percentChars = 0, colorChars = 0;
  ReadNumbers(kIdsPercentCell, &percentChars, 1);
  ReadNumbers(kIdsColorOffset, &colorChars, 1);
  // One width fewer than there are cells: the last one stays 0, because StatusCellSpan runs the
  // last cell to the end of the bar.
  ReadNumbers(kIdsCellWidths, s->cellWidth, STATUS_IDLE_CELLS - 1);
  s->percentWidth = (short)(percentChars * s->aveWidth + 8);
  s->colorOffset = (short)(colorChars * s->aveWidth + 8);
  int sum = 0;
  for (int i = 0; i < STATUS_IDLE_CELLS; i++) {
    sum += s->cellWidth[i];
    // Each cell adds 5 pixels to its characters. With widths 3 and 67 and an average character of
    // 6 pixels, the first two edges are 23 and 430.
    s->cellRight[i] = (short)(sum * s->aveWidth + 5 * (i + 1));
  }
  s->layout = STATUS_LAYOUT_IDLE;
  s->cells = STATUS_IDLE_CELLS;
  s->messageId = STATUS_IDLE_TEXT;
  s->memoryState = s->drawnMemoryState = 1;
  s->menu = LoadMenu(AppInstance, MAKEINTRESOURCE(kStatusMenu));
  UnitsSetUnit(UiSettings.unit);
  // The screen's recorded resolution is preferred; the device context is asked only when that is
  // not positive.
  s->resolution = (float)(AppScreen.logPixelsX > 0 ? AppScreen.logPixelsX : GetDeviceCaps(dc, LOGPIXELSX));
  return 1;
}

// Also cleans up after a StatusCreate that failed halfway, so each handle is tested. Clearing
// StatusState last makes later calls that check it do nothing.
void StatusDestroy(void) {
  StatusStateRec *s = StatusState;
  if (!s)
    return;
  if (s->menu)
    DestroyMenu(s->menu);
  FreeFormats(s);
  if (s->font)
    DeleteObject(s->font);
  if (s->button)
    DeleteObject(s->button);
  StatusState = nullptr;
}

// The bar must exist. The progress layout has two cells split at percentWidth; the others use the
// idle edges, with the last cell stretched to the bar's width. In the message layout, cell 2
// therefore runs from cellRight[1] to the end.
void StatusCellSpan(short cell, int *left, int *right) {
  StatusStateRec *s = StatusState;
  if (s->layout == STATUS_LAYOUT_PROGRESS) {
    *left = cell == 0 ? 0 : s->percentWidth;
    *right = cell == 0 ? s->percentWidth : s->width;
    return;
  }
  *left = cell == 0 ? 0 : s->cellRight[cell - 1];
  *right = cell == s->cells - 1 ? s->width : s->cellRight[cell];
}

void StatusSetLayout(short layout) {
  StatusStateRec *s = StatusState;
  if (!s || s->layout == layout)
    return;
  short from = s->layout;
  int left;
  switch (layout) {
  case STATUS_LAYOUT_PROGRESS:
    s->cells = 2;
    left = 2;
    break;
  case STATUS_LAYOUT_MESSAGE:
    s->cells = 3;
    // Coming from the idle layout, the unit and position cells stay as they are, so only the part
    // right of them is repainted. The progress layout had covered them, so the whole bar is.
    left = from == STATUS_LAYOUT_PROGRESS ? 0 : s->cellRight[1] + 2;
    break;
  default:
    // An unknown layout number is treated as idle.
    layout = STATUS_LAYOUT_IDLE;
    s->cells = STATUS_IDLE_CELLS;
    left = from == STATUS_LAYOUT_PROGRESS ? 0 : s->cellRight[0] + 2;
    break;
  }
  // The new layout is stored before the area is invalidated, so the paint that follows uses the
  // new cells.
  s->layout = layout;
  if (IsWindow(AppStatusWindow)) {
    RECT r = {left, 0, s->width, s->height};
    InvalidateRect(AppStatusWindow, &r, TRUE);
  }
}

void StatusDrawText(HDC dc, int x, LPCSTR text, short *extent) {
  StatusStateRec *s = StatusState;
  HGDIOBJ old = SelectObject(dc, s->font);
  SetBkColor(dc, s->face);
  SetTextColor(dc, kBlack);
  int n = lstrlen(text);
  TextOut(dc, x, s->textY, text, n);
  int end = x + TextWidth(dc, text);
  // If the old text ended at 120 and the new one ends at 90, the strip from 90 to 120 is filled
  // with the face colour. Text is drawn on an opaque background, so the part under the new text
  // needs no erasing.
  if (end < *extent)
    FillFace(dc, end, s->textY, *extent, s->textY + s->fontHeight);
  *extent = (short)end;
  SelectObject(dc, old);
}

HWND StatusActiveView(short *type) {
  HWND view = ViewActiveWindow();
  short t = view ? ViewGetInfo(view, 5) : 0;
  // A view without a positive type counts as none, so the window and the type are either both
  // given or both 0.
  if (t <= 0) {
    t = 0;
    view = 0;
  }
  if (type)
    *type = t;
  return view;
}

void StatusPaintCell(short cell, BOOL force) {
  StatusStateRec *s = StatusState;
  // In the other layouts these cells are covered or cut differently, so nothing is painted; the
  // next change back to idle invalidates them.
  if (!s || !IsWindow(AppStatusWindow) || s->layout != STATUS_LAYOUT_IDLE)
    return;
  // Unless forced, the memory cell is left alone while neither its state nor its free figure
  // differs from what was last drawn.
  if (cell == 5 && !force && s->drawnMemoryState == s->memoryState &&
      s->drawnFree == (DWORD)VmFreeBlocks() * 65536u)
    return;
  HDC dc = GetDC(AppStatusWindow);
  int left, right;
  StatusCellSpan(cell, &left, &right);
  // Position and memory erase their own old text through the extents. The other cells keep no
  // extent, so their face is drawn anew to clear them.
  if (cell != 1 && cell != 5) {
    DrawRaised(dc, left, right);
  }
  DrawIdleCell(dc, cell);
  ReleaseDC(AppStatusWindow, dc);
}

void StatusPaint(HDC dc) {
  StatusStateRec *s = StatusState;
  for (short i = 0; i < s->cells; i++) {
    int left, right;
    StatusCellSpan(i, &left, &right);
    DrawRaised(dc, left, right);
  }
  // The raised faces have just wiped all text, so the old right ends no longer apply. This must
  // come before the drawing below, which sets them again.
  s->coordExtent = s->percentExtent = s->messageExtent = s->colorExtent = 0;
  switch (s->layout) {
  case STATUS_LAYOUT_PROGRESS: DrawProgress(dc); break;
  case STATUS_LAYOUT_MESSAGE:
    DrawIdleCell(dc, 0);
    DrawIdleCell(dc, 1);
    // The message takes the third cell, which starts where the position cell ends.
    StatusDrawText(dc, s->cellRight[1] + s->textX, s->messageText, &s->messageExtent);
    break;
  default:
    for (short i = 0; i < STATUS_IDLE_CELLS; i++)
      DrawIdleCell(dc, i);
    break;
  }
  Line(dc, 0, 0, s->width, 0, kBlack);
}
