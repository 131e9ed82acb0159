/* Least stand-ins; see standins.h. */
#include "standins.h"

#include "bufstore.h"
#include "undo.h"
#include "viewwnd.h"

#include "appstate.h"
#include "docstandins.h"
#include "fopen.h"

#include "msgbox.h"
#include "render.h"
#include "tooldisp.h"
#include "view.h"
#include "status.h"
#include "../res/resource.h"

#include <cstring>
#include <initializer_list>

StandinRecord Standins = {0, 0, 0};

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

short MarqueeMarkHidden(HWND, short) {
  Standins.marqueeHidden++;
  return 0;
}

short MarqueeMarkShown(HWND) {
  Standins.marqueeShown++;
  return 0;
}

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

short PluginGetKind(WORD id) {
  for (short i = 0; i < StandinMenu.pluginCount && i < STANDIN_PLUGINS; i++)
    if (StandinMenu.plugins[i].id == id)
      return StandinMenu.plugins[i].kind;
  return -1;
}

WORD PluginModeMask(WORD id) {
  for (short i = 0; i < StandinMenu.pluginCount && i < STANDIN_PLUGINS; i++)
    if (StandinMenu.plugins[i].id == id)
      return StandinMenu.plugins[i].modeMask;
  return 0;
}

WORD PluginNextCommand(void) {
  return (WORD)(0x7F00 + (StandinMenu.pluginCount < STANDIN_PLUGINS ? StandinMenu.pluginCount : STANDIN_PLUGINS));
}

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

void SelUpdateCursor(HWND, UINT message, POINT) {
  ShellUiStandins.selCursorCalls++;
  ShellUiStandins.selCursorMessage = message;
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

namespace {

/* Hue in degrees of an RGB colour with its largest and smallest byte. */
short HueOf(const BYTE *rgb, int max, int min) {
  int d = max - min, h;
  if (max == rgb[0])
    h = 60 * (rgb[1] - rgb[2]) / d;
  else if (max == rgb[1])
    h = 120 + 60 * (rgb[2] - rgb[0]) / d;
  else
    h = 240 + 60 * (rgb[0] - rgb[1]) / d;
  return (short)((h + 360) % 360);
}

} // namespace

void ColorRgbToHsbScaled(const BYTE *rgb, short *hsb, short scale) {
  int max = rgb[0] > rgb[1] ? rgb[0] : rgb[1], min = rgb[0] < rgb[1] ? rgb[0] : rgb[1];
  max = rgb[2] > max ? rgb[2] : max;
  min = rgb[2] < min ? rgb[2] : min;
  hsb[0] = max == min ? (short)0x7FFF : HueOf(rgb, max, min);
  hsb[1] = max == 0 ? 0 : (short)(((max - min) * scale + max / 2) / max);
  hsb[2] = (short)((max * scale + 127) / 255);
}

void ColorRgbToHls(const BYTE *rgb, short *hls) {
  int max = rgb[0] > rgb[1] ? rgb[0] : rgb[1], min = rgb[0] < rgb[1] ? rgb[0] : rgb[1];
  max = rgb[2] > max ? rgb[2] : max;
  min = rgb[2] < min ? rgb[2] : min;
  int sum = max + min, d = max - min;
  hls[0] = d == 0 ? (short)0x7FFF : HueOf(rgb, max, min);
  hls[1] = (short)(sum / 2);
  if (d == 0)
    hls[2] = 0;
  else
    hls[2] = (short)(255 * d / (sum <= 255 ? sum : 510 - sum));
}

WORD ResampleQuiet;
DialogStandinRecord DialogStandins;

short PrinterResX(void) { return 300; }

short CmsRunSourceDialog(HWND) {
  DialogStandins.sourceDialogs++;
  return 0;
}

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
OpenStandinRecord OpenStandins;
short TuneDialogOpen;
short AutoBatchFlag;

void OpenStandinReset(void) {
  OpenStandins = OpenStandinRecord{};
  TuneDialogOpen = 0;
  AutoBatchFlag = 0;
}

short SelTrimMask(short doc) {
  OpenStandins.trims++;
  OpenStandins.lastTrimDoc = doc;
  return 1;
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

short CmsGetOutputXformData(HGLOBAL FAR *data, DWORD FAR *size, LPSTR deviceName) {
  if (data)
    *data = 0;
  if (size)
    *size = 0;
  if (deviceName)
    *deviceName = '\0';
  return 0;
}

/* Geometry's resampling (see standins.h). */
BOOL ResampleQuick;

short ResampleImage(short source, short target, short type) {
  return PrintResampleNearest(source, target, type) > 0 ? 1 : -1;
}

/* The Edit menu's row cursor (see standins.h). */
short EditOpenViewRows(short image, short firstRow, WORD mode, ROWCURSOR FAR *cursor, HWND) {
  WORD widen = BufGetInfo(image, 0) == 1 ? BUF_ROWS_WIDEN : 0;
  return BufOpenRows(image, firstRow, (WORD)(mode | widen), -1, cursor);
}

/* The current colours (see standins.h): bytes out for operations 3 and
 * 22, white either way. */
short ColorAccessFgBg(short op, LPARAM a, LPARAM b, LPARAM c, LPARAM p) {
  if (op == 3 || op == 22) {
    for (LPARAM q : {a, b, c})
      if (q)
        *reinterpret_cast<BYTE *>(q) = 0xFF;
    if (p)
      std::memset(reinterpret_cast<BYTE *>(p), 0xFF, 3);
  }
  return 1;
}

/* A new image of one colour (see standins.h). */
short FillMakeColorImage(short, short image, short, DWORD size) {
  return FillMakeBackgroundImage(image, FALSE, (short)HIWORD(size), (short)LOWORD(size));
}
