/* Pick a Color, dialog 499: the fill and tone dialogs let the user take a
 * colour from the active image. The image shows in the clipboard's
 * preview window, which zooms in or out or picks by the mode buttons;
 * five remembered colours sit in wells 111 to 115, and a pick goes into
 * the selected one. OK returns that colour, for an indexed image the
 * nearest entry of its palette. The remembered colours, the selected
 * well and the mode are kept for the program's run. */
#include "pick.h"

#include "appinstance.h"
#include "bufstore.h"
#include "clip.h"
#include "color.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "docrows.h"
#include "eyedrop.h"
#include "kvui.h"
#include "msgbox.h"
#include "pal.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include <algorithm>

namespace {

enum { kArea = 121, kZoomIn = 31, kZoomOut = 32, kPickMode = 33, kFirstWell = 111, kLastWell = 115 };
enum { kModeZoomIn = 0, kModeZoomOut = 1, kModePick = 2 };
constexpr short kWells = kLastWell - kFirstWell + 1;
constexpr WORD kWellStyle = 0xFF00, kHelpPickColor = 45067;
/* The custom colours the remembered ones start from: 3 to 7. */
constexpr short kFirstCustom = 3;
constexpr int kHandleGap = 2;

/* What is kept for the run, and the dialog's own state. */
struct PickSourceRec {
  BOOL started;            /* the wells were taken from the custom colours */
  DWORD wells[kWells];      /* kept on OK */
  DWORD working[kWells];    /* the wells while the dialog runs */
  short selected;          /* 0..4 */
  short mode;              /* kModeZoomIn, kModeZoomOut, kModePick */
  DWORD picked;
  short doc;               /* the preview's document */
  BOOL temporary;          /* doc made here, its borrowed buffers detached at the end */
  short type;              /* the source image's type */
  short channel;           /* the active view's channel, -1 the composite */
  HWND preview;            /* the ZW_MDICLIP window */
};
PickSourceRec Source = {FALSE, {}, {}, 0, kModePick, 0, 0, FALSE, DOC_RGB, -1, 0};
HWND SourceDialog;

/* The colour as the preview's image gives it: a gray of its luminance
 * for a one-channel view, CMYK bytes there and back for a stand-in
 * document of a CMYK image. */
DWORD Adjusted(DWORD color) {
  BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  if (Source.channel >= 0) {
    BYTE gray = 0;
    ColorRgbToGray(rgb, &gray, 0, nullptr);
    return RGB(gray, gray, gray);
  }
  if (PickSourceKind != 0 && Source.type == DOC_CMYK) {
    BYTE cmyk[4];
    ColorRgbToCmykBytes(cmyk, rgb);
    ColorCmykToRgbBytes(cmyk, rgb);
  }
  return RGB(rgb[0], rgb[1], rgb[2]);
}

RECT WellRect(HWND dialog, short well) {
  RECT r = {0, 0, 0, 0};
  PickItemRect(dialog, kFirstWell + well, &r);
  return r;
}

/* The band under the wells where the handle sits. */
void InvalidateHandle(HWND dialog, short well) {
  RECT r = WellRect(dialog, well);
  r.top = r.bottom;
  r.bottom += 12;
  InflateRect(&r, 4, 0);
  InvalidateRect(dialog, &r, TRUE);
}

void SelectWell(HWND dialog, short well) {
  if (well < 0 || well >= kWells)
    return;
  InvalidateHandle(dialog, Source.selected);
  Source.selected = well;
  Source.picked = Source.working[well];
  InvalidateHandle(dialog, well);
}

void ShowWell(HWND dialog, short well) {
  ColorWellSet(GetDlgItem(dialog, kFirstWell + well), kWellStyle, Source.working[well]);
}

void PressMode(HWND dialog) { CheckRadioButton(dialog, kZoomIn, kPickMode, kZoomIn + Source.mode); }

/* The document the preview shows: the active one, or for source kind 1
 * the floating selection on the background colour, for kind 2 the active
 * image alone. */
short MakePreviewDoc(short active) {
  DOCRECORD d{};
  DocCopyRecord(active, &d);
  Source.temporary = FALSE;
  if (PickSourceKind == 0)
    return active;
  if (PickSourceKind == 2) {
    short doc = DocCreate(d.image, d.xRes, d.yRes, 0, d.type);
    if (doc > 0) {
      if (LPDOCRECORD t = DocLock(doc)) {
        t->palette = d.palette;
        DocUnlock(doc);
      }
      Source.temporary = TRUE;
    }
    return doc;
  }
  if (d.floating <= 0 || d.mask <= 0 || d.selWidth <= 0 || d.selHeight <= 0)
    return PAL_ERR_INVALID;
  /* One value for every pixel: only a uniform buffer takes it. */
  short image = BufCreate(DocTypeBits(d.type), d.selWidth, d.selHeight, 1, 4, BUF_CREATE_UNIFORM);
  if (image <= 0)
    return image < 0 ? image : (short)PAL_ERR_NOMEM;
  BYTE fill[4] = {};
  ColorGetForImageType(FALSE, d.type, d.palette, fill);
  short r = BufUniformColor(image, 0, fill);
  if (r != 1) {
    BufFree(image);
    return r < 0 ? r : (short)PAL_ERR_INVALID;
  }
  short doc = DocCreate(image, d.xRes, d.yRes, 0, d.type);
  if (doc <= 0) {
    BufFree(image);
    return doc;
  }
  if (LPDOCRECORD t = DocLock(doc)) {
    t->palette = d.palette;
    t->floating = d.floating;
    t->mask = d.mask;
    t->selX = t->selY = 0;
    t->selWidth = d.selWidth;
    t->selHeight = d.selHeight;
    t->selKind = d.selKind;
    DocUnlock(doc);
  }
  Source.temporary = TRUE;
  return doc;
}

/* The stand-in document gives back what it borrowed, then goes. */
void FreePreviewDoc(short active) {
  if (!Source.temporary || Source.doc <= 0)
    return;
  DOCRECORD a{};
  DocCopyRecord(active, &a);
  if (LPDOCRECORD t = DocLock(Source.doc)) {
    if (t->image == a.image)
      t->image = -1;
    if (t->floating == a.floating)
      t->floating = -1;
    if (t->mask == a.mask)
      t->mask = -1;
    if (t->palette == a.palette)
      t->palette = 0;
    DocUnlock(Source.doc);
  }
  DocClose(Source.doc);
  Source.temporary = FALSE;
}

BOOL Init(HWND dialog, short active) {
  if (!Source.started) {
    for (short i = 0; i < kWells; i++)
      Source.wells[i] = ColorState.custom[kFirstCustom + i];
    Source.started = TRUE;
  }
  HWND view = ViewActiveWindow();
  Source.channel = view ? ViewGetChannel(view) : (short)-1;
  DOCRECORD d{};
  DocCopyRecord(active, &d);
  Source.type = d.type;
  SourceDialog = dialog;
  PressMode(dialog);
  for (short i = 0; i < kWells; i++) {
    Source.working[i] = Source.wells[i];
    ShowWell(dialog, i);
  }
  Source.picked = Adjusted(Source.wells[Source.selected]);
  Source.doc = MakePreviewDoc(active);
  if (Source.doc <= 0) {
    ErrShowCode(dialog, Source.doc < 0 ? Source.doc : (short)PAL_ERR_NOMEM, 0, 0);
    return FALSE;
  }
  RECT area;
  PickItemRect(dialog, kArea, &area);
  InflateRect(&area, -1, -1);
  Source.preview = ClipPreviewOver(dialog, Source.doc, &area);
  if (!Source.preview) {
    ErrShowCode(dialog, -64, 0, 0);
    return FALSE;
  }
  /* The preview shows the active view's channel. */
  LPVIEWRECORD shown = view ? ViewLock(view) : nullptr;
  const short channel = shown ? shown->channel : (short)VIEW_CH_COMPOSITE;
  if (shown)
    ViewUnlock(view);
  if (LPVIEWRECORD v = ViewLock(Source.preview)) {
    v->channel = channel;
    ViewUnlock(Source.preview);
  }
  WndCenterPopup(dialog, POPUP_CENTRE);
  return TRUE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT r;
  PickItemRect(dialog, kArea, &r);
  PalDrawSunkenFrame(&r, dc);
  for (short i = 0; i < kWells; i++) {
    r = WellRect(dialog, i);
    PalDrawSunkenFrame(&r, dc);
  }
  r = WellRect(dialog, Source.selected);
  SLIDERDRAWHANDLE(dc, (short)((r.left + r.right) / 2), (short)(r.bottom + kHandleGap),
                   MAKELONG(KVSLH_BLACK, KVSLD_UP));
  EndPaint(dialog, &ps);
}

void End(HWND dialog, int result) {
  if (result == 1)
    std::copy(Source.working, Source.working + kWells, Source.wells);
  if (Source.preview && IsWindow(Source.preview))
    DestroyWindow(Source.preview);
  Source.preview = 0;
  SourceDialog = 0;
  EndDialog(dialog, result);
}

BOOL CALLBACK PickColorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    if (!Init(dialog, (short)lParam))
      End(dialog, 0);
    return TRUE;
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_COMMAND: {
    const WORD id = (WORD)wParam;
    if (id >= kZoomIn && id <= kPickMode) {
      Source.mode = (short)(id - kZoomIn);
      PressMode(dialog);
      return TRUE;
    }
    if (id >= kFirstWell && id <= kLastWell) {
      SelectWell(dialog, (short)(id - kFirstWell));
      return TRUE;
    }
    if (id == IDOK || id == IDCANCEL) {
      End(dialog, id == IDOK ? 1 : 0);
      return TRUE;
    }
    return FALSE;
  }
  default: return FALSE;
  }
}

/* The clipboard preview's mouse, in the Pick a Color mode. */
short PreviewMouseHook(HWND canvas, UINT message, LPARAM lParam) { return PickPreviewMouse(canvas, message, lParam); }

} // namespace

short PickSourceKind;

short PickPreviewMouse(HWND canvas, UINT message, LPARAM lParam) {
  if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP)
    return 0;
  if (!Source.preview || !SourceDialog)
    return 1;
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (Source.mode != kModePick) {
    if (message == WM_LBUTTONDOWN) {
      ZoomAtPoint(&at, at, canvas, Source.mode == kModeZoomIn ? ZOOM_STEP_IN : ZOOM_STEP_OUT);
      InvalidateRect(Source.preview, nullptr, TRUE);
    }
    return 1;
  }
  if (message == WM_LBUTTONUP)
    return 1;
  LPVIEWRECORD v = ViewLock(Source.preview);
  if (!v)
    return 1;
  long x = at.x + v->scrollX, y = at.y + v->scrollY;
  const short mode = v->zoomMode, factor = v->zoomFactor < 1 ? (short)1 : v->zoomFactor;
  ViewUnlock(Source.preview);
  if (mode == ZOOM_MAGNIFY)
    x /= factor, y /= factor;
  else if (mode == ZOOM_REDUCE)
    x *= factor, y *= factor;
  ColorSample s{};
  if (x > 32767 || y > 32767 ||
      EyedropSampleViewPixel(Source.preview, Source.type, (short)x, (short)y, &s) != 1 || message != WM_LBUTTONDOWN)
    return 1;
  Source.picked = Adjusted(RGB(s.color[0], s.color[1], s.color[2]));
  Source.working[Source.selected] = Source.picked;
  ShowWell(SourceDialog, Source.selected);
  return 1;
}

short PickColorFromSource(short doc, DWORD FAR *color) {
  if (DocCheckId(doc) || !ClipRegisterClasses())
    return 0;
  ClipPickMouse = PreviewMouseHook;
  const WORD help = HelpContext;
  HelpContext = kHelpPickColor;
  const int r = DlgRunModalEx(AppInstance, PICK_DLG_SOURCE, GetActiveWindow(), (DLGPROC)PickColorDlgProc, doc);
  HelpContext = help;
  ClipPickMouse = nullptr;
  FreePreviewDoc(doc);
  Source.doc = 0;
  ClipUnregisterClasses();
  if (r != 1)
    return 0;
  DWORD picked = Source.picked;
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  if ((d.type == DOC_INDEXED || d.type == DOC_INDEXED16) && d.palette) {
    BYTE index[4] = {};
    PickToImageForm(index, picked, DOC_INDEXED, d.palette);
    PALETTEENTRY e{};
    if (GetPaletteEntries(d.palette, index[0], 1, &e))
      picked = RGB(e.peRed, e.peGreen, e.peBlue);
  }
  *color = picked;
  return 1;
}
