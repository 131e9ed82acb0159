/* The Open dialog's thumbnail: the host's preview block (a DIB header, a
 * colour table for 1 and 8 bits, then the image buffer id), fitted into
 * the panel at a scale cut to one decimal, resampled once to the canvas
 * size and drawn with a black frame. A thin image still gets a canvas of
 * at least one pixel a side. */
#include "fopendlg.h"
#include "clip.h"

#include "appinit.h"
#include "appstate.h"
#include "bufstore.h"
#include "fhost.h"
#include "fiotype.h"
#include "kmisc.h"
#include "msgbox.h"
#include "render.h"
#include "resample.h"
#include "print.h"

#include <cmath>

namespace {

// Loads a file's preview, sizes the canvas for it and paints it from a cached copy.
// FileLoadPreview puts the new block into gShown, sets the crop geometry and only marks the copy
// for rebuilding; the next FilePreviewPaint makes it through Rebuild, and later paints reuse it.
// The block and the copy have separate lifetimes: FileFreeLoadedPreview releases the block with
// its image buffer, while FreeDisplay releases the copy and palette, at a rebuild or when a paint
// call carries freeFlag.
const int kHeaderBytes = 40, kTableBytes = 1024;
const int kErrCannotOpen = -8;

/* The display copy of the loaded preview. */
struct PreviewDisplayRec {
  HGLOBAL block;      /* the preview block, owned here */
  short type;         /* its FioType */
  BOOL rebuild;       /* the display copy is made again at the next paint */
  short buffer;       /* the display copy, canvas-sized */
  HPALETTE palette;   /* for indexed previews */
  short docType;      /* what the renderer is told */
} gShown;

struct PreviewFacts {
  LONG width, height;
  WORD bits;
  short buffer;       /* the preview's image buffer */
};

BOOL ReadFacts(HGLOBAL block, PreviewFacts *facts) {
  LPBYTE p = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!p)
    return FALSE;
  const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)p;
  facts->width = h->biWidth;
  facts->height = h->biHeight;
  facts->bits = h->biBitCount;
  // The buffer id lies at byte 40 for 24-bit previews and at 40 + 1024 = 1064 for 8-bit ones;
  // 1-bit previews carry the full-size table too.
  int at = kHeaderBytes + (facts->bits == 1 || facts->bits == 8 ? kTableBytes : 0);
  facts->buffer = *(const short *)(p + at);
  GlobalUnlock(block);
  return TRUE;
}

void FreeDisplay() {
  if (gShown.buffer > 0)
    BufFree(gShown.buffer);
  gShown.buffer = 0;
  if (gShown.palette)
    DeleteObject(gShown.palette);
  gShown.palette = 0;
}

void ShowReadError() {
  ERRINFO info = {};
  KXERRGETERRINFO(&info);
  if (info.Text[0])
    MsgBoxById(AppFrameWindow, 0, (LPARAM)(LPSTR)info.Text, 0);
  else
    ErrShowCode(AppFrameWindow, kErrCannotOpen, 0, 0);
}

/* Makes the display copy of the canvas's size. */
short Rebuild(HWND canvas) {
  // Cleared before anything can fail, so a failed build is not repeated at every paint; the next
  // load sets it again.
  gShown.rebuild = FALSE;
  FreeDisplay();
  PreviewFacts facts;
  if (!ReadFacts(gShown.block, &facts))
    return -1;
  if (gShown.type == FIO_INDEX16 || gShown.type == FIO_INDEX256)
    gShown.palette = FilePreviewPalette(gShown.block);
  RECT client;
  GetClientRect(canvas, &client);
  short docType = FioTypeToDocType(gShown.type);
  // Type 5 is drawn as type 3, but the resampler below still gets the unchanged docType.
  gShown.docType = docType == 5 ? (short)3 : docType;
  gShown.buffer = BufCreate((short)facts.bits, (short)client.right, (short)client.bottom, 1, 4, 0);
  if (gShown.buffer <= 0) {
    gShown.buffer = 0;
    return -1;
  }
  // The quiet mode is a global shared with other resampling, so the previous value is put back
  // whatever the result.
  WORD quiet = ResampleQuietMode;
  ResampleQuietMode = 1;
  short r = PrintResampleNearest(facts.buffer, gShown.buffer, docType);
  ResampleQuietMode = quiet;
  if (r <= 0) {
    FreeDisplay();
    return -1;
  }
  return 1;
}

void BlackFrame(HDC dc, const RECT &r) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Right and bottom lie outside the client area, hence the - 1: a 60 by 40 canvas gets its lines
  // at x 0 and 59, y 0 and 39.
  MoveTo(dc, r.left, r.top);
  LineTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.right - 1, r.top);
  LineTo(dc, r.left, r.top);
  SelectObject(dc, pen);
}

} // namespace

void FileFitPreview(short panelWidth, short panelHeight, short previewWidth, short previewHeight,
                    FilePreviewFit *fit) {
  short pw = previewWidth > 0 ? previewWidth : (short)1, ph = previewHeight > 0 ? previewHeight : (short)1;
  float sx = (float)panelWidth / (float)pw, sy = (float)panelHeight / (float)ph;
  // A 256 by 200 preview in a 120 by 90 panel: the smaller ratio 0.45 is cut to 0.4, giving 102 by
  // 80 at offset 9, 5. A ratio below 0.1 is cut to 0, which is why both sides are raised to 1
  // below.
  float scale = (float)std::floor(10.0f * (sx < sy ? sx : sy)) * 0.1f;
  fit->width = (short)(scale * (float)pw);
  fit->height = (short)(scale * (float)ph);
  if (fit->width < 1)
    fit->width = 1;
  if (fit->height < 1)
    fit->height = 1;
  fit->x = (short)((panelWidth - fit->width) / 2);
  fit->y = (short)((panelHeight - fit->height) / 2);
}

short FileLoadPreview(HWND dialog, HWND canvas, HWND panel, BOOL hasPreview, HGLOBAL fileData) {
  // The old block goes first, so a failed load leaves no preview rather than the previous file's.
  FileFreeLoadedPreview();
  HGLOBAL block = 0;
  short r = FioReadPreview(fileData, &block);
  if (r <= 0 || !block) {
    ShowReadError();
    return 0;
  }
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  if (!f) {
    // gShown does not own the block yet, so it has to be freed here.
    FilePreviewFree(block);
    return 0;
  }
  FioType type = hasPreview ? f->Preview.Type : f->Image.Type;
  LONG imageWidth = f->Image.Width, imageHeight = f->Image.Height;
  GlobalUnlock(fileData);
  PreviewFacts facts;
  ReadFacts(block, &facts);
  gShown.block = block;
  gShown.type = type;
  gShown.rebuild = TRUE;
  FilePreviewState.loaded = TRUE;

  RECT area;
  GetClientRect(panel, &area);
  FilePreviewFit fit;
  FileFitPreview((short)area.right, (short)area.bottom, (short)facts.width, (short)facts.height, &fit);
  FileCropGeom.canvasWidth = fit.width;
  FileCropGeom.canvasHeight = fit.height;
  // File pixels per canvas pixel, from the full image even when a separate preview is shown: 1020
  // over 102 gives 10. The fit's minimum of 1 keeps the divisor from being zero.
  FileCropGeom.scaleX = (float)imageWidth / (float)fit.width;
  FileCropGeom.scaleY = (float)imageHeight / (float)fit.height;
  FileCropFromFields(dialog);
  FilePreviewState.messageMode = FALSE;
  FilePreviewState.ready = TRUE;
  EnableWindow(panel, TRUE);
  // Erasing the panel removes the message text, which messageMode now keeps from being painted
  // again.
  InvalidateRect(panel, nullptr, TRUE);
  SetWindowPos(canvas, 0, fit.x, fit.y, fit.width, fit.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(canvas, nullptr, FALSE);
  return 1;
}

void FilePreviewFree(HGLOBAL preview) {
  PreviewFacts facts;
  if (!ReadFacts(preview, &facts))
    return;
  // The id is stored inside the block, so the image buffer must be released before the block is.
  if (facts.buffer > 0)
    BufFree(facts.buffer);
  GlobalFree(preview);
}

void FileFreeLoadedPreview(void) {
  if (gShown.block)
    FilePreviewFree(gShown.block);
  gShown.block = 0;
  FilePreviewState.loaded = FALSE;
  FilePreviewState.ready = FALSE;
}

// The caller owns the palette returned and must delete it; 0 means no block, no colour table or a
// failed allocation.
HPALETTE FilePreviewPalette(HGLOBAL preview) {
  LPBYTE p = preview ? (LPBYTE)GlobalLock(preview) : nullptr;
  if (!p)
    return 0;
  int entries = ClipDibPaletteSize((LPBITMAPINFOHEADER)p) / 4;
  HPALETTE palette = 0;
  if (entries > 0) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(LOGPALETTE) + (DWORD)entries * sizeof(PALETTEENTRY));
    LOGPALETTE *log = h ? (LOGPALETTE *)GlobalLock(h) : nullptr;
    if (log) {
      log->palVersion = 0x300;
      log->palNumEntries = (WORD)entries;
      const BYTE *table = p + kHeaderBytes;
      // DIB entries are stored blue, green, red, so bytes 2, 1, 0 become the palette's red, green,
      // blue.
      for (int i = 0; i < entries; i++)
        log->palPalEntry[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
      palette = CreatePalette(log);
      GlobalUnlock(h);
    }
    if (h)
      GlobalFree(h);
  }
  GlobalUnlock(preview);
  return palette;
}

short FilePreviewPaint(HWND canvas, HGLOBAL preview, HDC dc, short, BOOL freeFlag) {
  // Tested first because the panel's WM_DESTROY passes neither a preview nor a device context.
  if (freeFlag) {
    FreeDisplay();
    return 1;
  }
  // The handle only tells whether there is a preview; the pixels come from gShown.
  if (!preview)
    return -1;
  if (gShown.rebuild) {
    HCURSOR old = SetCursor(AppCursors.wait);
    short r = Rebuild(canvas);
    SetCursor(old);
    if (r < 0)
      return -1;
  }
  if (gShown.buffer <= 0)
    return -1;
  RECT client;
  GetClientRect(canvas, &client);
  RenderBuffer(dc, 0, 0, (short)client.right, (short)client.bottom, gShown.docType, gShown.buffer, gShown.palette,
               FALSE);
  BlackFrame(dc, client);
  return 1;
}

// Ownership stays with gShown: the handle is valid only until the next load or
// FileFreeLoadedPreview.
HGLOBAL FilePreviewBlock(void) { return gShown.block; }

short FilePreviewType(void) { return gShown.type; }
