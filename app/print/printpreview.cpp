/* The Print dialog's page preview: set up once from a copy of the image
 * reduced to the frame (step 0), laid out after every change of the page
 * (step 1) by scaling the layout's rectangles to the frame and resampling
 * the reduced copy to the image's size there, painted (step 2) and
 * cleared (step 3). A lack of memory switches it off; the dialog goes on
 * without it. */
#include "printdlgint.h"

#include "bufstore.h"
#include "kmisc.h"
#include "msgbox.h"
#include "render.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <initializer_list>

// A lambda sets it up so that shown starts TRUE and the other members take their defaults.
PrintPreviewState PrintPreviewData = [] {
  PrintPreviewState p{};
  p.shown = TRUE;
  return p;
}();

namespace {

// Takes the id by reference and zeroes it, so freeing the same member again does nothing.
void Free(short &buffer) {
  if (buffer > 0)
    BufFree(buffer);
  buffer = 0;
}

LONG Width(const RECT &r) { return r.right - r.left; }
LONG Height(const RECT &r) { return r.bottom - r.top; }

void Move(RECT &r, LONG dx, LONG dy) { OffsetRect(&r, (int)dx, (int)dy); }

/* The buffer has that size (at least one pixel a side). */
BOOL SameSize(short buffer, LONG width, LONG height) {
  // The wanted size is raised to 1 just as Resampled does; otherwise a side that rounds to 0 would
  // never match and the image would be rebuilt at each layout.
  return buffer > 0 && BufGetInfo(buffer, 1) == (width < 1 ? 1 : width) &&
         BufGetInfo(buffer, 2) == (height < 1 ? 1 : height);
}

/* The source at the wanted size: the visible part of it when the layout
 * clips the image (the page shows only that part). */
short Resampled(LONG width, LONG height, BOOL visibleOnly) {
  PrintPreviewState &p = PrintPreviewData;
  short sw = BufGetInfo(p.source, 1), sh = BufGetInfo(p.source, 2);
  short from = p.source, part = 0;
  const PrintGeometryRec &g = PrintGeometry;
  // The share of the source shown is the share of the image that is not clipped: with clipW 1000
  // of fullW 2000, a source 400 pixels wide gives 200. Sizes of 0 in the layout would divide by
  // zero, so they mean no clipping.
  if (visibleOnly && g.fullW > 0 && g.fullH > 0 &&
      (g.clipW < g.fullW || g.clipH < g.fullH)) {
    short vw = (short)((double)sw * g.clipW / g.fullW);
    short vh = (short)((double)sh * g.clipH / g.fullH);
    part = BufShareRect(p.source, 0, 0, 0, vw < 1 ? 1 : vw, vh < 1 ? 1 : vh);
    if (part < 0)
      return part;
    from = part;
  }
  short made = BufCreate(p.bits, (short)(width < 1 ? 1 : width), (short)(height < 1 ? 1 : height), 1, 4, 0);
  if (made > 0) {
    short r = PrintResampleNearest(from, made, p.type);
    if (r < 0) {
      BufFree(made);
      made = r;
    }
  }
  // The part is needed only for the resampling and is freed on success and failure alike.
  if (part > 0)
    BufFree(part);
  return made;
}

/* A new preview image: resampled, then mirrored and complemented as the
 * switches say. */
short RebuildImage(LONG width, LONG height, BOOL visibleOnly) {
  PrintPreviewState &p = PrintPreviewData;
  // The old image goes first, so after a failure p.image is 0 and cannot be taken for a current
  // one.
  Free(p.image);
  short made = Resampled(width, height, visibleOnly);
  if (made < 0)
    return made;
  p.image = made;
  short r = 1;
  // Both helpers change p.image in place, so it must be set before them. The complement is skipped
  // if mirroring did not succeed.
  if (PrintLayout.emulsionDown)
    r = PrintPreviewMirror(0, FALSE);
  if (r > 0 && PrintLayout.negative)
    r = PrintPreviewNegate(0, FALSE);
  return r;
}

// Returns 1 or a negative error. The old buffers are released before the state is reset, since the
// reset wipes their ids; shown is carried across it, while off is cleared.
short SetUp(HWND dialog) {
  PrintPreviewState &p = PrintPreviewData;
  BOOL shown = p.shown;
  PrintPreviewFree();
  p = PrintPreviewState{};
  p.shown = shown;
  HWND view = ViewActiveWindow();
  if (!view)
    return -52;
  p.width = ViewGetInfo(view, 1);
  p.height = ViewGetInfo(view, 2);
  p.type = ViewGetDisplayType(view);
  // The preview has a palette of its own for these types, so complementing it for Negative leaves
  // the view's colours alone. PrintPreviewFree deletes it.
  if (p.type == 3 || p.type == 5) {
    p.palette = KXMISCPALDUPLICATE((HPALETTE)ViewGetInfo(view, 17));
    if (!p.palette)
      return -1;
    if (PrintLayout.negative)
      PrintNegatePalette(p.palette);
  }
  HWND frame = GetDlgItem(dialog, PRINT_ID_FRAME);
  // The frame comes in screen coordinates and is turned into the dialog's, in which the painting
  // is done. The inset keeps the drawing one pixel inside the control's edge.
  GetWindowRect(frame, &p.frame);
  MapWindowPoints(0, dialog, (POINT *)&p.frame, 2);
  InflateRect(&p.frame, -1, -1);
  short doc = ViewGetDocId(view);
  p.resolution = PrintDlgState.resolution;
  short buffer = 0;
  short r = DocWorkBegin(&p.work, doc, ViewGetChannel(view), &buffer);
  if (r < 0)
    return r;
  // A positive result means a working copy was begun and must be ended by PrintPreviewFree. With 0
  // the buffer is asked from the view instead.
  p.haveWork = r > 0;
  if (!p.haveWork)
    buffer = ViewGetInfo(view, 4);
  p.bits = BufGetInfo(buffer, 0);
  LONG fw = Width(p.frame), fh = Height(p.frame);
  // An image smaller than the frame is copied and not enlarged. Otherwise the smaller of the two
  // ratios is used: 1000 x 800 in a frame of 200 x 100 has ratios 0.2 and 0.125 and becomes 125 x
  // 100.
  if (p.width < fw && p.height < fh) {
    r = BufDuplicate(buffer, 0);
  } else {
    double f = (double)fw / p.width < (double)fh / p.height ? (double)fw / p.width : (double)fh / p.height;
    short w = (short)(p.width * f), h = (short)(p.height * f);
    r = BufCreate(p.bits, w < 1 ? 1 : w, h < 1 ? 1 : h, 1, 4, 0);
    if (r > 0) {
      short made = r;
      r = PrintResampleNearest(buffer, made, p.type);
      if (r < 0)
        BufFree(made);
      else
        r = made;
    }
  }
  if (r < 0)
    return r;
  p.source = r;
  // Makes the first layout build an image even if the sizes happen to agree.
  p.layoutChanged = TRUE;
  return 1;
}

/* Tile on: the whole printed image fitted into the frame. */
short LayOutTiles(void) {
  PrintPreviewState &p = PrintPreviewData;
  const PrintGeometryRec &g = PrintGeometry;
  LONG fw = Width(p.frame), fh = Height(p.frame);
  // Sizes of 0 are raised to 1, as they are divided by below.
  LONG iw = g.fullW > 0 ? g.fullW : 1, ih = g.fullH > 0 ? g.fullH : 1;
  LONG w, h;
  if ((double)fw / iw < (double)fh / ih) {
    w = fw;
    h = (LONG)((double)ih * fw / iw);
  } else {
    h = fh;
    w = (LONG)((double)iw * fh / ih);
  }
  if (w < 1)
    w = 1;
  if (h < 1)
    h = 1;
  // Centred in the frame: an image 125 wide in a frame of 200 starts 37 pixels from the left.
  p.tileImage = {(int)(p.frame.left + (fw - w) / 2), (int)(p.frame.top + (fh - h) / 2), 0, 0};
  p.tileImage.right = p.tileImage.left + (int)w;
  p.tileImage.bottom = p.tileImage.top + (int)h;
  // Nothing but the position can have changed, so the image already made is used again.
  if (!p.layoutChanged && SameSize(p.image, w, h))
    return 1;
  p.layoutChanged = FALSE;
  return RebuildImage(w, h, FALSE);
}

// Uses two scales. Paper and offsets are in twips, the layout's rectangles in device pixels.
// Letter paper, 12240 x 15840 twips, in a frame of 306 x 396 gives 0.025 a twip; at 300 dpi that
// is 0.025 x 1440 / 300 = 0.12 a device pixel.
short LayOutPage(void) {
  PrintPreviewState &p = PrintPreviewData;
  const PrintGeometryRec &g = PrintGeometry;
  const PrinterFactsRec &m = PrintFacts;
  LONG fw = Width(p.frame), fh = Height(p.frame);
  LONG pw = m.paperW > 0 ? m.paperW : 1, ph = m.paperH > 0 ? m.paperH : 1;
  double twips = (double)fw / pw < (double)fh / ph ? (double)fw / pw : (double)fh / ph;
  double device = twips * PRINT_TWIPS_INCH / (PrintFacts.resX > 0 ? PrintFacts.resX : 300);
  PrintPreviewGeometry &s = p.geo;
  s = PrintPreviewGeometry{};
  RECT paper = {0, 0, (int)pw, (int)ph};
  PrintScaleRect(twips, &paper, &s.paper);
  Move(s.paper, p.frame.left, p.frame.top);
  // The layout's rectangles start at the printer's offset from the paper's corner, so they are
  // moved by that offset as well as by the frame's position.
  LONG dx = (LONG)(m.offsetX * twips) + p.frame.left, dy = (LONG)(m.offsetY * twips) + p.frame.top;
  PrintScaleRect(device, &g.image, &s.image);
  Move(s.image, dx, dy);
  PrintScaleRect(device, &g.caption, &s.caption);
  Move(s.caption, dx, dy);
  if (PrintLayout.marks) {
    for (int i = 0; i < 4; i++) {
      PrintScaleRect(device, &g.crop[i], &s.crop[i]);
      Move(s.crop[i], dx, dy);
      PrintScaleRect(device, &g.reg[i], &s.reg[i]);
      Move(s.reg[i], dx, dy);
    }
    PrintScaleRect(device, &g.grayBar, &s.grayBar);
    PrintScaleRect(device, &g.stepBar, &s.stepBar);
    PrintScaleRect(device, &g.patchBar, &s.patchBar);
    // The heights are cut to a multiple of the number of fields, so that each field gets the same
    // whole number of rows: a step bar 57 high becomes 50, five rows a step.
    s.stepBar.bottom = s.stepBar.top + Height(s.stepBar) / 10 * 10;
    if (g.patchCount > 0)
      s.patchBar.bottom = s.patchBar.top + Height(s.patchBar) / g.patchCount * g.patchCount;
    for (RECT *r : {&s.grayBar, &s.stepBar, &s.patchBar})
      Move(*r, dx, dy);
    s.gap = (int)(g.gap * device);
  }
  LONG w = (LONG)(g.clipW * device), h = (LONG)(g.clipH * device);
  // The bars are rebuilt only together with the image, so a change that affects them alone must
  // set layoutChanged.
  if (!p.layoutChanged && SameSize(p.image, w, h))
    return 1;
  p.layoutChanged = FALSE;
  short r = RebuildImage(w, h, TRUE);
  if (r > 0 && PrintLayout.marks)
    r = PrintPreviewBars();
  return r;
}

/* With Tile: the image and the tile borders in yellow, drawn by XOR. */
void PaintTiles(HDC dc) {
  PrintPreviewState &p = PrintPreviewData;
  const PrintGeometryRec &g = PrintGeometry;
  const RECT &r = p.tileImage;
  RenderBuffer(dc, (short)r.left, (short)r.top, (short)r.right, (short)r.bottom, p.type, p.image, p.palette, FALSE);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  // XOR with yellow flips the red and green under the line, so the borders show on light and dark
  // parts alike.
  int rop = SetROP2(dc, R2_XORPEN);
  LONG w = Width(r), h = Height(r);
  // Tile and overlap are brought to preview pixels by the ratio to the full image: with w 200,
  // fullW 2000 and clipW 1000 a tile is 100 wide.
  LONG tw = g.fullW > 0 ? w * g.clipW / g.fullW : w;
  LONG th = g.fullH > 0 ? h * g.clipH / g.fullH : h;
  LONG ow = PrintLayout.width > 0 ? w * PrintLayout.tileOverlap / PrintLayout.width : 0;
  LONG oh = PrintLayout.height > 0 ? h * PrintLayout.tileOverlap / PrintLayout.height : 0;
  // The step is at least 1, as the loops below would not end with 0 or less.
  LONG stepX = tw - ow > 0 ? tw - ow : 1, stepY = th - oh > 0 ? th - oh : 1;
  // Each border is drawn in the middle of an overlap. With w 200, tiles of 100 and an overlap of
  // 10 the lines fall at 95 and 185.
  for (LONG x = tw - ow / 2; x < w; x += stepX) {
    MoveTo(dc, (int)(r.left + x), r.top);
    LineTo(dc, (int)(r.left + x), r.bottom);
  }
  for (LONG y = th - oh / 2; y < h; y += stepY) {
    MoveTo(dc, r.left, (int)(r.top + y));
    LineTo(dc, r.right, (int)(r.top + y));
  }
  SetROP2(dc, rop);
  // Selecting the old pen back returns the yellow one, which can be deleted only once it is out of
  // the DC.
  DeleteObject(SelectObject(dc, old));
}

/* Message 6082 for a title wider than the printable area, once for each
 * title, with the title selected. */
void CheckTitleWidth(HWND dialog) {
  PrintDlgStateRec &s = PrintDlgState;
  const PrintGeometryRec &g = PrintGeometry;
  // A title that fits, or none, forgets the last warning, so going back to the wide title warns
  // again.
  if (!PrintPageTitle[0] || g.caption.right - g.caption.left <= g.printableW) {
    s.warnedTitle[0] = 0;
    return;
  }
  if (!lstrcmp(s.warnedTitle, PrintPageTitle))
    return;
  // Noted before the message opens, so a repaint while it is on the screen does not bring up a
  // second one.
  lstrcpyn(s.warnedTitle, PrintPageTitle, sizeof s.warnedTitle);
  MsgBoxById(dialog, PRINT_IDS_TOOWIDE, 0, 0);
  SendDlgItemMessage(dialog, PRINT_ID_TITLE, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

void PaintPage(HWND dialog, HDC dc) {
  PrintPreviewState &p = PrintPreviewData;
  HBRUSH paper = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &p.geo.paper, paper);
  DeleteObject(paper);
  FrameRect(dc, &p.geo.paper, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // Keeps what follows on the paper. PrintPreview undoes this clipping with RestoreDC.
  IntersectClipRect(dc, p.geo.paper.left, p.geo.paper.top, p.geo.paper.right, p.geo.paper.bottom);
  PrintPreviewDraw(dc, p.geo.gap);
  if (PrintPageTitle && PrintPageTitle[0])
    PrintPreviewCaption(dialog, dc, FALSE);
}

} // namespace

// The one entry for the dialog. Step 0 must come first, since it fills in the frame and source
// that the others use. Failures come back negative; 0 means nothing was done.
short PrintPreview(HWND dialog, short step) {
  PrintPreviewState &p = PrintPreviewData;
  switch (step) {
  case 0: {
    short r = SetUp(dialog);
    if (r < 0) {
      // Switched off before the message is shown, so a repaint behind it does not draw from a
      // state half set up.
      p.off = TRUE;
      ErrShowCode(dialog, r, 0, 0);
      PrintPreviewOff(dialog);
    }
    return r;
  }
  case 1: {
    // Once off, the preview stays off until step 0 sets it up anew.
    if (p.off)
      return 0;
    short r = PrintLayout.tile ? LayOutTiles() : LayOutPage();
    if (r < 0)
      PrintPreviewOff(dialog);
    return r;
  }
  case 2: {
    if (p.off || !dialog)
      return 0;
    HDC dc = GetDC(dialog);
    SaveDC(dc);
    IntersectClipRect(dc, p.frame.left, p.frame.top, p.frame.right, p.frame.bottom);
    FillRect(dc, &p.frame, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    if (PrintLayout.tile)
      PaintTiles(dc);
    else
      PaintPage(dialog, dc);
    // Drops both clippings, the one to the frame above and the one PaintPage adds.
    RestoreDC(dc, -1);
    ReleaseDC(dialog, dc);
    // Comes after the DC is released, because it may open a message box.
    if (!PrintLayout.tile)
      CheckTitleWidth(dialog);
    return 1;
  }
  case 3: {
    if (!dialog)
      return 0;
    HDC dc = GetDC(dialog);
    FillRect(dc, &p.frame, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    ReleaseDC(dialog, dc);
    return 1;
  }
  }
  return 0;
}

// Frees what was built for the layout; source, palette and working copy stay until
// PrintPreviewFree. Without a dialog nothing is drawn.
void PrintPreviewOff(HWND dialog) {
  PrintPreviewState &p = PrintPreviewData;
  p.off = TRUE;
  Free(p.image);
  Free(p.grayBar);
  Free(p.stepBar);
  Free(p.patchBar);
  if (!dialog)
    return;
  // Step 3 does not look at off, so it can still clear the frame here.
  PrintPreview(dialog, 3);
  ShowWindow(GetDlgItem(dialog, PRINT_ID_NOPREVIEW), SW_SHOW);
}

// Can be called repeatedly, and before anything was set up: each id or flag is cleared once its
// object is released.
void PrintPreviewFree(void) {
  PrintPreviewState &p = PrintPreviewData;
  Free(p.image);
  Free(p.grayBar);
  Free(p.stepBar);
  Free(p.patchBar);
  Free(p.source);
  if (p.haveWork)
    DocWorkEnd(&p.work);
  p.haveWork = FALSE;
  if (p.palette)
    DeleteObject(p.palette);
  p.palette = 0;
}

void PrintPreviewCaption(HWND dialog, HDC dc, BOOL relayout) {
  PrintPreviewState &p = PrintPreviewData;
  if (relayout) {
    // Copied, not referenced, because the relayout writes new rectangles into p.geo. The frame is
    // repainted only if the image moved or changed size.
    RECT before = p.geo.image;
    PrintRelayout(dialog, FALSE);
    if (!EqualRect(&before, &p.geo.image))
      InvalidateRect(dialog, &p.frame, FALSE);
  }
  const RECT &to = p.geo.caption;
  int length = lstrlen(PrintPageTitle);
  if (!length || to.right <= to.left || to.bottom <= to.top)
    return;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory)
    return;
  HGDIOBJ font = PrintDlgState.captionFont ? SelectObject(memory, PrintDlgState.captionFont) : 0;
  // The text is drawn at the font's own size into a one-bit bitmap and then stretched to the
  // caption's rectangle, so its width on the preview follows the layout and not the screen font.
  DWORD extent = GetTextExtent(memory, PrintPageTitle, length);
  int w = LOWORD(extent), h = HIWORD(extent);
  HBITMAP bitmap = w > 0 && h > 0 ? CreateBitmap(w, h, 1, 1, nullptr) : 0;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkColor(memory, GetSysColor(COLOR_WINDOW));
    SetBkMode(memory, OPAQUE);
    RECT all = {0, 0, w, h};
    ExtTextOut(memory, 0, 0, ETO_OPAQUE, &all, PrintPageTitle, (UINT)length, nullptr);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, w, h, SRCCOPY);
    // The bitmap must be out of the memory DC before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  // The caption font belongs to the dialog's state, so it is only taken out of the DC and not
  // deleted.
  if (font)
    SelectObject(memory, font);
  DeleteDC(memory);
}
