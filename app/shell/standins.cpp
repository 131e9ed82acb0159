/* Least stand-ins; see standins.h. */
#include "standins.h"
#include "progstandins.h"

#include "bufstore.h"
#include "undo.h"
#include "viewwnd.h"

#include "appstate.h"
#include "docstandins.h"
#include "fopen.h"
#include "inihelpers.h"
#include "select.h"

#include "msgbox.h"
#include "render.h"
#include "tooldisp.h"
#include "view.h"
#include "color.h"
#include "prefsettings.h"
#include "status.h"
#include "../res/resource.h"

#include <cmath>
#include <commdlg.h>
#include <cstring>

StandinRecord Standins = {0};

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmCheckFileWritable(LPCSTR path) {
  HFILE f = _lopen(path, WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    MsgSetFileContext(path);
    MsgBoxById(0, IDS_CANNOTCREATE, 0, 0);
    MsgClearFileContext();
    return 0;
  }
  _lclose(f);
  return 1;
}

BOOL AppWindowsIsDebug(void) { return FALSE; }

void StandinReset(void) {
  Standins = StandinRecord{};
  VmFreeResourcesOverride = -1;
}

/* The menu state's stand-ins; see standins.h. */
StandinMenuRecord StandinMenu;

BOOL SelMarqueeShown(void) { return StandinMenu.marqueeShown; }

BOOL SelPreserveImage(void) { return StandinMenu.preserveImage; }

short ClipAvailable(short) { return StandinMenu.clipAvailable; }

short ClipImageType(void) { return StandinMenu.clipType; }

void OleUpdateFileMenu(void) { StandinMenu.oleMenuCalls++; }

void StandinMenuReset(void) {
  StandinMenu = StandinMenuRecord{};
  StandinMenu.marqueeShown = TRUE;
  StandinMenu.clipType = 1;
}

/* The modal dialog runner's and the user-interface helpers' stand-ins. */

ShellUiStandinRecord ShellUiStandins;

void ShellUiStandinReset(void) { ShellUiStandins = ShellUiStandinRecord{}; }

namespace {

short FileDialogCalled(int which, DLGPROC hook) {
  ShellUiStandins.fileDialog[which]++;
  ShellUiStandins.lastHook = hook;
  return 0;
}

} // namespace

short ClipLoadDialog(HWND, DLGPROC hook) { return FileDialogCalled(2, hook); }

short ClipSaveDialog(HWND, DLGPROC hook) { return FileDialogCalled(3, hook); }


short ToolGetCurrent(void) { return ShellUiStandins.tool; }

/* The scroll position is added, then the zoom undone, each clamped to
 * -32760..32760. */
short ToolClientToImage(HWND view, POINT canvas, POINT *image) {
  image->x = 0;
  image->y = 0;
  HWND owner = ToolViewOf(view);
  LPVIEWRECORD v = owner ? ViewLock(owner) : nullptr;
  if (!v)
    return 0;
  const long scroll[2] = {v->scrollX, v->scrollY}, at[2] = {canvas.x, canvas.y};
  const short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  ViewUnlock(owner);
  if (ViewGetInfo(owner, 4) <= 0)
    return 0;
  long xy[2];
  for (int k = 0; k < 2; k++) {
    long c = at[k] + scroll[k];
    c = c < -32760 ? -32760 : c > 32760 ? 32760 : c;
    c = mode == ZOOM_MAGNIFY ? c / factor : mode == ZOOM_REDUCE ? c * factor : c;
    xy[k] = c < -32760 ? -32760 : c > 32760 ? 32760 : c;
  }
  image->x = (int)xy[0];
  image->y = (int)xy[1];
  return 1;
}


/* The status bar's neighbours (see standins.h). */
HWND ColorPaletteWindow;
short SelFixedSizeReadout;
SelFixedReadoutRec SelFixedReadout;
short PrintJobActive;
void StatusStandinReset(void) {
  ColorPaletteWindow = 0;
  SelFixedSizeReadout = 0;
  SelFixedReadout = SelFixedReadoutRec{};
  PrintJobActive = 0;
}

short PrinterResX(void) { return 300; }

WORD ClipDibPaletteSize(const BITMAPINFOHEADER FAR *header) {
  if (!header)
    return 0;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const BITMAPCOREHEADER *core = (const BITMAPCOREHEADER *)header;
    return core->bcBitCount <= 8 ? (WORD)(3 * (1 << core->bcBitCount)) : (WORD)0;
  }
  DWORD entries = header->biClrUsed;
  if (!entries && header->biBitCount <= 8)
    entries = 1UL << header->biBitCount;
  if (header->biBitCount > 8 && !header->biClrUsed)
    entries = 0;
  return entries > 256 ? (WORD)1024 : (WORD)(4 * entries);
}

BOOL ClipWindowsHasImage(void) { return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP); }

short ClipRecordImageSize(short *, short *) { return 0; }

/* What opening and File > New call; see standins.h. */
short TuneDialogOpen;
short AutoBatchFlag;

void OpenStandinReset(void) {
  TuneDialogOpen = 0;
  AutoBatchFlag = 0;
}

short FillMakeBackgroundImage(short image, BOOL inPlace, short width, short height) {
  const BYTE white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  if (inPlace)
    return BufFill(image, white) > 0 ? image : (short)-52;
  short made = BufCreate(BufGetInfo(image, 0), width, height, 1, 4, 0);
  if (made > 0)
    BufFill(made, white);
  return made;
}

void SelDrawHandleFrame(HWND) {}

HPALETTE ConvMakeSystem16Palette(void) { return ConvMakeFixedPalette(5, 16); }

short AutoProcessNewDoc(void) { return 0; }

short EditReplaceImage(short buffer, WORD label) {
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  RECT sel;
  const RECT *area = nullptr;
  short replaced;
  if (d->floating > 0) {
    replaced = d->floating;
    d->floating = buffer;
    SetRect(&sel, d->selX, d->selY, d->selX + d->selWidth - 1, d->selY + d->selHeight - 1);
    area = &sel;
  } else {
    replaced = d->image;
    d->image = buffer;
  }
  short image = d->image;
  DocUnlock(doc);
  if (UndoRec.state == UNDO_DISABLED) {
    BufFree(replaced);
  } else {
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.label = label;
    UndoRec.kind = UNDO_KIND_BUFFER;
    UndoRec.saved = replaced;
    DocUndoUpdateMenu(doc, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
  }
  WORD modified = 1;
  BufTag(image, 1, &modified);
  ViewInvalidateDocRect(view, TRUE, FALSE, area, FALSE);
  return 1;
}

char ScanDriverHelpPath[260];

short ScanGetSourceInfo(short *kind, LPSTR name, short size) {
  *kind = -1;
  if (size > 0)
    name[0] = 0;
  return 0;
}

/* Saving's calls into later issues; see standins.h. */

short PrintResampleNearest(short source, short target, short) {
  short sw = 0, sh = 0, sb = 0, tw = 0, th = 0, tb = 0;
  if (BufGetSize(source, &sw, &sh, &sb) != 1 || BufGetSize(target, &tw, &th, &tb) != 1 ||
      BufGetInfo(source, 0) != BufGetInfo(target, 0) || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
    return 0;
  short bits = BufGetInfo(source, 0);
  ROWCURSOR in{}, out{};
  if (BufOpenRows(source, 0, BUF_READ, -1, &in) != 1)
    return 0;
  if (BufOpenRows(target, 0, BUF_WRITEONLY, -1, &out) != 1) {
    BufCloseRows(&in);
    return 0;
  }
  short r = 1;
  for (short y = 0; y < th && r == 1; y++) {
    LPBYTE dst = BufSeekRow(&out, y);
    LPBYTE src = dst ? BufSeekRow(&in, (short)((long)y * sh / th)) : nullptr;
    if (!src) {
      r = 0;
      break;
    }
    for (short x = 0; x < tw; x++) {
      long sx = (long)x * sw / tw;
      if (bits == 1) {
        BYTE bit = (BYTE)((src[sx / 8] >> (7 - sx % 8)) & 1);
        dst[x / 8] = (BYTE)((dst[x / 8] & ~(0x80 >> (x % 8))) | (bit << (7 - x % 8)));
      } else {
        std::memcpy(dst + (long)x * sb, src + sx * sb, (size_t)sb);
      }
    }
  }
  BufCloseRows(&out);
  BufCloseRows(&in);
  return r;
}

/* Geometry's resampling (see standins.h). */
BOOL ResampleQuick;

short ResampleImage(short source, short target, short type) {
  return PrintResampleNearest(source, target, type) > 0 ? 1 : -1;
}

/* "Lasso, floating selections, moving, the wand and the Select dialogs". */
BOOL SelDragInProgress;

short SelStartMove(HWND, UINT, WPARAM, LPARAM, LONG) {
  StandinNote("SelStartMove");
  return 1;
}

/* "Painting: tool slots and palette, tool settings, ...". */
SelShapeOptionsRec RibbonRectOptions, RibbonEllipseOptions;
SelLineOptionsRec RibbonLineOptions;
short RibbonDrawFromCenter, RibbonAntiAlias;

namespace {

/* The next number of a saved list: non-digits skipped, a '-' negates,
 * missing numbers read 0; the position after it. */
const char *NextNumber(const char *at, long *value) {
  *value = 0;
  while (*at && *at != '-' && (*at < '0' || *at > '9'))
    at++;
  BOOL negative = *at == '-';
  if (negative)
    at++;
  long v = 0;
  while (*at >= '0' && *at <= '9' && v < 100000000L)
    v = v * 10 + (*at++ - '0');
  while (*at >= '0' && *at <= '9')
    at++;
  if (*at)
    at++;
  *value = negative ? -v : v;
  return at;
}

float Size(long v) { return (float)(v < 0 ? 0 : v > 32000 ? 32000 : v); }
float Resolution(long v, float screen) { return v >= 1 && v <= 4800 ? (float)v : screen; }
short Flag(long v) { return (short)(v == 0 || v == 1 ? v : 0); }

void ReadShape(LPCSTR key, SelShapeOptionsRec &o) {
  o = SelShapeOptionsRec{0, 0, 0, 0, (float)DocScreenResX, (float)DocScreenResY};
  char text[121] = "";
  if (IniReadUiString(key, text, sizeof text) <= 0)
    return;
  long v[6];
  const char *at = text;
  for (long &n : v)
    at = NextNumber(at, &n);
  o = SelShapeOptionsRec{Flag(v[0]), Flag(v[1]), Size(v[4]), Size(v[5]), Resolution(v[2], (float)DocScreenResX),
                         Resolution(v[3], (float)DocScreenResY)};
}

} // namespace

void ToolLoadSelectionSettings(void) {
  char text[121] = "";
  long v = 0;
  ReadShape("Tool0", RibbonRectOptions);
  ReadShape("Tool2", RibbonEllipseOptions);
  RibbonLineOptions = SelLineOptionsRec{0, 0, 0, (float)DocScreenResX};
  if (IniReadUiString("Tool4", text, sizeof text) > 0) {
    long n[4];
    const char *at = text;
    for (long &k : n)
      at = NextNumber(at, &k);
    RibbonLineOptions = SelLineOptionsRec{Flag(n[0]), Flag(n[1]), Size(n[3]), Resolution(n[2], (float)DocScreenResX)};
  }
  auto key = [&](LPCSTR name, long missing, long outside, long high) {
    if (IniReadUiString(name, text, sizeof text) <= 0)
      return missing;
    NextNumber(text, &v);
    return v >= 0 && v <= high ? v : outside;
  };
  SelSetRibbonMode((short)key("SelectMode", 0, 0, 3));
  RibbonDrawFromCenter = (short)key("DrawFromCenter", 0, 0, 1);
  RibbonAntiAlias = (short)key("AntiAliasSelect", 0, 1, 1);
  if (key("CurClass", 0, -1, 100) == 0) {
    long tool = key("CurTool", -1, -1, 24);
    if (tool == 0 || tool == 2 || tool == 4)
      ShellUiStandins.tool = (short)(tool + 1);
  }
}

/* Colour choosers and the monitor transform (see standins.h). */
PickStateRec PickState;

short PickRunChooser(HWND owner, short imageType, HPALETTE palette, DWORD fg, DWORD bg, short which,
                     short single) {
  PickState = PickStateRec{owner, imageType, palette, which, single, 0, fg, bg};
  COLORREF custom[16];
  ColorAccessFgBg(COLOR_GET_CUSTOM, 0, 0, 0, (LPARAM)custom);
  for (int i = COLOR_CUSTOM_COUNT; i < 16; i++)
    custom[i] = RGB(255, 255, 255);
  CHOOSECOLOR cc{};
  cc.lStructSize = 32;
  cc.hwndOwner = owner;
  cc.rgbResult = which == 2 ? bg : fg;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColor(&cc))
    return 1;
  (which == 2 ? PickState.chosenBg : PickState.chosenFg) = cc.rgbResult & 0x00FFFFFF;
  PickState.result = which;
  return 1;
}

void CmsRowsToMonitor(LPBYTE, WORD, WORD, WORD) {}

/* The tool ribbon and the eyedropper (see standins.h). */
void EyedropSetColor(short target, DWORD color) {
  switch (target) {
  case 0: ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, (LPARAM)color); break;
  case 1: ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, (LPARAM)color); break;
  case 2:
    ColorState.custom[COLOR_CUSTOM_COUNT - 1] = color;
    ColorNotifyControls(COLOR_CHANGE_CUSTOM);
    break;
  default: break;
  }
}

void RibbonDraw3DFrame(HDC dc, const RECT *rect) {
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, rect, face);
  DeleteObject(face);
  HPEN shadow = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveTo(dc, rect->left, rect->bottom - 1);
  LineTo(dc, rect->left, rect->top);
  LineTo(dc, rect->right - 1, rect->top);
  SelectObject(dc, shadow);
  LineTo(dc, rect->right - 1, rect->bottom - 1);
  LineTo(dc, rect->left, rect->bottom - 1);
  SelectObject(dc, old);
  DeleteObject(shadow);
}

/* The tool palette's icons (see standins.h): black, white and restore at
 * the size of the colour window's icon rectangles (16 x 13 large, 12 x 10
 * small icons), then the swap icon, on row 0 of a bitmap of their own. */
namespace {

void IconBox(HDC dc, int x, int y, int w, int h, COLORREF fill) {
  HBRUSH b = CreateSolidBrush(fill);
  HGDIOBJ oldBrush = SelectObject(dc, b);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, x, y, x + w, y + h);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(b);
}

HBITMAP DrawIcons(int w, int h) {
  HDC screen = GetDC(0), dc = CreateCompatibleDC(screen);
  HBITMAP icons = CreateCompatibleBitmap(screen, 4 * w, h);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, icons);
  RECT all{0, 0, 4 * w, h};
  FillRect(dc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  const int bw = w * 5 / 8, bh = h * 2 / 3, bx = (w - bw) / 2, by = (h - bh) / 2;
  IconBox(dc, bx, by, bw, bh, RGB(0, 0, 0));
  IconBox(dc, w + bx, by, bw, bh, RGB(255, 255, 255));
  IconBox(dc, 2 * w + w / 3, h / 3, w / 2, h / 2 + 1, RGB(255, 255, 255));
  IconBox(dc, 2 * w + 2, 1, w / 2, h / 2 + 1, RGB(0, 0, 0));
  const int l = 3 * w + 2, r = 4 * w - 3, t = 2, b = h * 3 / 4;
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveTo(dc, l, t), LineTo(dc, r, t), LineTo(dc, r, b + 1);
  MoveTo(dc, l, t), LineTo(dc, l + 3, t - 2), MoveTo(dc, l, t), LineTo(dc, l + 3, t + 3);
  MoveTo(dc, r, b), LineTo(dc, r - 3, b - 3), MoveTo(dc, r, b), LineTo(dc, r + 3, b - 3);
  SelectObject(dc, pen);
  SelectObject(dc, old);
  DeleteDC(dc);
  return icons;
}

} // namespace

HBITMAP ToolPaletteIconBitmap(short *row) {
  static HBITMAP icons[2];
  const int small = PrefsBlock.icon ? 1 : 0;
  *row = 0;
  if (!icons[small])
    icons[small] = small ? DrawIcons(12, 10) : DrawIcons(16, 13);
  return icons[small];
}

/* Tone's look-up tables (see standins.h). */
void LutBuildGamma(double exponent, LPBYTE out) {
  for (int i = 0; i < 256; i++)
    out[i] = (BYTE)(std::pow(i / 255.0, exponent) * 255.0);
}

/* Printing (see standins.h). */
short PrintMode;
BOOL PrintCmykFourPages;

/* The Edit menu's row cursor (see standins.h). */
short EditOpenViewRows(short image, short firstRow, WORD mode, ROWCURSOR FAR *cursor, HWND) {
  WORD widen = BufGetInfo(image, 0) == 1 ? BUF_ROWS_WIDEN : 0;
  return BufOpenRows(image, firstRow, (WORD)(mode | widen), -1, cursor);
}

/* A new image of one colour (see standins.h). */
short FillMakeColorImage(short, short image, short, DWORD size) {
  return FillMakeBackgroundImage(image, FALSE, (short)HIWORD(size), (short)LOWORD(size));
}

/* Tone's preview tables (see standins.h). */
HGLOBAL WorkLut;
BOOL TunePreviewActive;
short TuneLutDoc;

/* The monitor transform of the views (see standins.h). */
BOOL CmsPaintToMonitor;
void CmsRowToMonitor(LPBYTE, WORD) {}

/* The plug-in hosts (see standins.h). */
StandinPluginHostRecord StandinPluginHost;
short PluginRunFilter(StandinPluginEntry) {
  StandinPluginHost.lastKind = 1;
  return StandinPluginHost.result;
}
short PluginRunAcquire(StandinPluginEntry) {
  StandinPluginHost.lastKind = 2;
  return StandinPluginHost.result;
}
short PluginRunExport(StandinPluginEntry) {
  StandinPluginHost.lastKind = 3;
  return StandinPluginHost.result;
}
