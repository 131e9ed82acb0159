/* Text rendering: the font at the image's resolution, one line drawn into
 * monochrome bitmaps with its outline and its extruded shadow, the line
 * breaks, and the whole text expanded into an 8-bit mask (255 text; with
 * a shadow 255 shadow and 128 text), trimmed to its content. */
#include "texttool.h"

#include "bufstore.h"
#include "msgbox.h"

#include <cstdlib>
#include <cstring>

// At 72 dots per inch one point is one pixel, so sizes convert unchanged until a real resolution
// is stored.
TextStateRec TextState = {{}, 0, 72.0f, FALSE};

namespace {

// With black glyphs as source (bits 0) this inverts the destination under each glyph pixel; white
// source pixels (bits 1) leave it alone.
constexpr DWORD kXnor = 0x00990066UL; /* destination XNOR source */
constexpr char kPlaceholder[] = "A";
constexpr short kMaskPad = 8;
// Each entry is eight mask bytes and a ninth that stays 0, so the table takes 9 x 256 = 2304
// bytes.
constexpr WORD kExpandEntry = 9, kExpandEntries = 256;

HLOCAL ExpandBlock;
LPBYTE ExpandTable;

long ResolutionInt(void) { return (long)TextState.resolution; }

/* Margins of a line for outline and shadow, and the shadow in pixels. */
struct Margins {
  int sx, sy, addW, addH, gx, gy;
};

// A shadow to the left (negative x) or upward (y of 0 or more) moves the glyphs right or down to
// make room. At 144 dpi, offsets -3 and 2 with an outline give sx 6, sy 4, then addW 8, addH 6 and
// glyphs at 7, 5.
Margins MarginsOf(const TextOptionsRec FAR *s) {
  Margins m{};
  m.sx = TextPointsToPixels((short)std::abs(s->shadowX));
  m.sy = TextPointsToPixels((short)std::abs(s->shadowY));
  const bool shadow = s->shadowX != 0 || s->shadowY != 0, outline = s->outline != 0;
  if (shadow) {
    m.gx = s->shadowX < 0 ? m.sx : 0;
    m.gy = s->shadowY >= 0 ? m.sy : 0;
    m.addW = m.sx, m.addH = m.sy;
  } else {
    m.sx = m.sy = 0;
  }
  if (outline) {
    m.addW += 2, m.addH += 2;
    m.gx++, m.gy++;
  }
  return m;
}

/* A monochrome bitmap in a memory DC of its own, filled white. */
BOOL MakeMono(HDC screen, int w, int h, HBITMAP &bitmap, HBITMAP &old, HDC &dc) {
  // On failure both dc and bitmap come back 0, so FreeMono can be called on them without effect.
  dc = CreateCompatibleDC(screen);
  bitmap = dc ? CreateBitmap(w, h, 1, 1, nullptr) : 0;
  if (!bitmap) {
    if (dc)
      DeleteDC(dc);
    dc = 0;
    return FALSE;
  }
  old = (HBITMAP)SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, w, h, WHITENESS);
  return TRUE;
}

// The old bitmap goes back first, because GDI will not delete a bitmap still selected into a DC.
// The handles are zeroed, so a second call does nothing.
void FreeMono(HBITMAP &bitmap, HBITMAP old, HDC &dc) {
  if (dc) {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap)
    DeleteObject(bitmap);
  dc = 0, bitmap = 0;
}

/* The extruded shadow: n copies of the glyphs one row shorter, the leading
 * offset advancing a pixel a step and the other by its share in
 * hundredths (32-bit: offsets pass 327 pixels). */
void Extrude(HDC result, HDC glyphs, int gx, int gy, int w, int h, int sx, int sy, int dirX, int dirY) {
  // For sx 6 and sy 3, x leads and step is 50, so dx runs 1 to 6 while dy runs 0, 1, 1, 2, 2, 3.
  // SRCAND only adds black, which lets the copies pile up into one solid shape.
  const long lead = sx > sy ? sx : sy;
  const bool yLeads = sy >= sx;
  const long other = yLeads ? sx : sy;
  // Both offsets can be 0 pixels though the points are not (1 point at 36 dpi); the test avoids
  // the division by zero and the loop then draws nothing.
  const long step = lead ? other * 100 / lead : 0;
  long hundredths = 0;
  for (long i = 1; i <= lead; i++) {
    hundredths += step;
    const long dx = yLeads ? hundredths / 100 : i, dy = yLeads ? i : hundredths / 100;
    BitBlt(result, (int)(gx + dirX * dx), (int)(gy + dirY * dy), w, h - 1, glyphs, 0, 0, SRCAND);
  }
}

/* Line breaks: a CR LF pair, a lone CR or a lone LF. */
short BreakLength(LPCSTR text, short at, short length) {
  // The caller must keep at below length; the second byte of a pair is read only if it lies inside
  // length.
  if (text[at] == '\r')
    return at + 1 < length && text[at + 1] == '\n' ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

/* Bytes below 32 other than the breaks read as spaces. */
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

} // namespace

short TextPointsToPixels(short points) { return (short)((long)points * ResolutionInt() / 72); }

// A negative height asks GDI for the character height instead of the cell height: 12 points at 300
// dpi give -50. A result of 0 would mean GDI's default size, hence the 1. On error *height is left
// unwritten.
short TextFontHeight(short points, float resolution, short FAR *height) {
  long h = (long)points * (long)resolution / -72;
  if (h == 0)
    h = 1;
  if (h <= -TEXT_MAX_PIXELS || h >= TEXT_MAX_PIXELS)
    return TEXT_ERR_TALL;
  *height = (short)h;
  return 1;
}

HFONT TextCreateFont(const LOGFONT FAR *face, const TextOptionsRec FAR *style) {
  LOGFONT lf = *face;
  if (TextFontHeight(style->size, TextState.resolution, &lf.lfHeight) < 0)
    return 0;
  lf.lfWeight = style->bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (BYTE)(style->italic != 0);
  lf.lfUnderline = (BYTE)(style->underline != 0);
  lf.lfStrikeOut = (BYTE)(style->strikeOut != 0);
  lf.lfQuality = PROOF_QUALITY;
  // An empty face in the options falls back to the name in the LOGFONT passed in.
  lstrcpyn(lf.lfFaceName, style->face[0] ? style->face : face->lfFaceName, LF_FACESIZE);
  return CreateFontIndirect(&lf);
}

// Only measures with dc, whose font is put back on every path; the drawing happens in memory DCs.
// On 1 the caller owns the handles in out and releases them with TextFreeBitmaps, before deleting
// the font, which may still be selected there. On 0 out holds no handles.
short TextRenderBitmaps(HDC dc, HFONT font, const TextOptionsRec FAR *style, LPCSTR str, short length,
                        TextBitmaps FAR *out) {
  std::memset(out, 0, sizeof *out);
  HFONT oldFont = (HFONT)SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // An empty line takes its height from the placeholder, which is measured but not drawn, so it
  // becomes a blank bitmap of normal height.
  const DWORD extent = length > 0 ? GetTextExtent(dc, str, length) : GetTextExtent(dc, kPlaceholder, 1);
  // LayOut adds the same half character and margins; change both together, or the lines no longer
  // fit the mask width it computed.
  long w = LOWORD(extent) + (length > 0 ? tm.tmAveCharWidth / 2 : 0), h = HIWORD(extent);
  const Margins m = MarginsOf(style);
  const bool shadow = style->shadowX != 0 || style->shadowY != 0, outline = style->outline != 0;
  // Checked in 32 bits before the sizes are cast to int and short.
  if (w >= TEXT_MAX_PIXELS || h >= TEXT_MAX_PIXELS || w + m.addW >= TEXT_MAX_PIXELS ||
      h + m.addH >= TEXT_MAX_PIXELS || w <= 0 || h <= 0) {
    SelectObject(dc, oldFont);
    return 0;
  }
  HBITMAP glyphs = 0, oldGlyphs = 0;
  HDC gdc = 0;
  if (!MakeMono(dc, (int)w, (int)h, glyphs, oldGlyphs, gdc)) {
    SelectObject(dc, oldFont);
    return 0;
  }
  SelectObject(gdc, font);
  SetTextColor(gdc, RGB(0, 0, 0));
  SetBkMode(gdc, TRANSPARENT);
  if (length > 0)
    TextOut(gdc, 0, 0, str, length);
  SelectObject(dc, oldFont);
  // With no effects the glyph bitmap itself is handed over, so it must not be freed here; x and y
  // stay 0.
  if (!outline && !shadow) {
    out->width = (short)w, out->height = (short)h;
    out->bitmap = glyphs, out->oldBitmap = oldGlyphs, out->dc = gdc;
    return 1;
  }
  const int rw = (int)(w + m.addW), rh = (int)(h + m.addH), gx = m.gx, gy = m.gy;
  // The second pair can fail after the first was made; out was zeroed at the start, so
  // TextFreeBitmaps releases just what exists.
  if (!MakeMono(dc, rw, rh, out->bitmap, out->oldBitmap, out->dc) ||
      (shadow && !MakeMono(dc, rw, rh, out->textBitmap, out->oldTextBitmap, out->textDc))) {
    TextFreeBitmaps(out);
    FreeMono(glyphs, oldGlyphs, gdc);
    return 0;
  }
  out->width = (short)rw, out->height = (short)rh, out->x = (short)gx, out->y = (short)gy;
  HDC r = out->dc;
  BitBlt(r, gx, gy, (int)w, (int)h, gdc, 0, 0, SRCCOPY);
  // Four copies shifted by one pixel and ANDed thicken the glyphs on each side, using the extra
  // pixel MarginsOf reserved.
  if (outline) {
    BitBlt(r, gx - 1, gy, (int)w, (int)h, gdc, 0, 0, SRCAND);
    BitBlt(r, gx + 1, gy, (int)w, (int)h, gdc, 0, 0, SRCAND);
    BitBlt(r, gx, gy - 1, (int)w, (int)h, gdc, 0, 0, SRCAND);
    BitBlt(r, gx, gy + 1, (int)w, (int)h, gdc, 0, 0, SRCAND);
  }
  if (shadow) {
    HDC t = out->textDc;
    // The text-only bitmap has to be taken before Extrude blackens r. With an outline, the XNOR
    // clears the glyphs from the thickened shape and leaves just the ring.
    if (outline) {
      BitBlt(t, 0, 0, rw, rh, r, 0, 0, SRCCOPY);
      BitBlt(t, gx, gy, (int)w, (int)h, gdc, 0, 0, kXnor);
    } else {
      BitBlt(t, gx, gy, (int)w, (int)h, gdc, 0, 0, SRCCOPY);
    }
    // The outline makes the shape a pixel larger, so the shadow runs one pixel further. The
    // directions mirror MarginsOf: a positive y goes up, towards row 0.
    const int grow = outline ? 1 : 0;
    Extrude(r, gdc, gx, gy, (int)w, (int)h, m.sx + grow, m.sy + grow, style->shadowX > 0 ? 1 : -1,
            style->shadowY > 0 ? -1 : 1);
  }
  // Every glyph pixel is black in r by now, so this turns exactly those white: the outline or
  // shadow remains with the glyphs cut out.
  BitBlt(r, gx, gy, (int)w, (int)h, gdc, 0, 0, kXnor);
  FreeMono(glyphs, oldGlyphs, gdc);
  return 1;
}

void TextFreeBitmaps(TextBitmaps FAR *b) {
  FreeMono(b->bitmap, b->oldBitmap, b->dc);
  FreeMono(b->textBitmap, b->oldTextBitmap, b->textDc);
}

// A break at the end opens one more, empty line: "a", CR LF, "b", CR LF counts 3.
short TextCountLines(LPCSTR text, short length) {
  short lines = 1;
  for (short i = 0; i < length;) {
    const short b = BreakLength(text, i, length);
    if (b) {
      lines++;
      i = (short)(i + b);
    } else {
      i++;
    }
  }
  return lines;
}

short TextLineAt(LPCSTR text, short length, short line, short FAR *start) {
  short at = 0;
  for (short n = 0; n < line && at <= length; n++) {
    while (at < length && !IsBreak(text[at]))
      at++;
    at = (short)(at + (at < length ? BreakLength(text, at, length) : 1));
  }
  if (at > length) {
    *start = length;
    return 0;
  }
  short end = at;
  while (end < length && !IsBreak(text[end]))
    end++;
  *start = at;
  return (short)(end - at);
}

// Must succeed before TextExpandRow is used; a repeated call keeps the existing table.
short TextExpandInit(void) {
  if (ExpandTable)
    return 1;
  ExpandBlock = LocalAlloc(LMEM_FIXED, kExpandEntry * kExpandEntries);
  ExpandTable = ExpandBlock ? (LPBYTE)LocalLock(ExpandBlock) : nullptr;
  if (!ExpandTable) {
    if (ExpandBlock)
      LocalFree(ExpandBlock);
    ExpandBlock = 0;
    return TEXT_ERR_NOMEM;
  }
  // The highest bit is the leftmost pixel: 0xA0 expands to 255, 0, 255 and then zeros.
  for (WORD v = 0; v < kExpandEntries; v++)
    for (WORD j = 0; j < kExpandEntry; j++)
      ExpandTable[v * kExpandEntry + j] = j < 8 && (v & (0x80 >> j)) ? 255 : 0;
  return 1;
}

void TextExpandFree(void) {
  if (!ExpandBlock)
    return;
  LocalUnlock(ExpandBlock);
  LocalFree(ExpandBlock);
  ExpandBlock = 0;
  ExpandTable = nullptr;
}

// Writes exactly count bytes: for 19, two whole entries and the first 3 bytes of a third.
void TextExpandRow(LPBYTE row, const BYTE FAR *bits, WORD count) {
  WORD x = 0;
  for (; x + 8 <= count; x += 8)
    std::memcpy(row + x, ExpandTable + bits[x / 8] * kExpandEntry, 8);
  if (x < count)
    std::memcpy(row + x, ExpandTable + bits[x / 8] * kExpandEntry, count - x);
}

// Sets the text value where a bit is set and leaves the other bytes, so it has to run after
// TextExpandRow, which overwrites the whole row.
void TextMarkShadowRow(LPBYTE row, const BYTE FAR *bits, WORD count) {
  for (WORD x = 0; x < count; x++)
    if (bits[x / 8] & (0x80 >> (x % 8)))
      row[x] = TEXT_MASK_TEXT;
}

namespace {

/* The text's lines laid out: the width of each, the rows each starts at. */
struct Layout {
  short count;
  short start[TEXT_MAX_LINES], length[TEXT_MAX_LINES];
  long width[TEXT_MAX_LINES], top[TEXT_MAX_LINES];
  long maskW, maskH;
};

/* Splits and measures; 1 or an error. */
short LayOut(HDC dc, LPSTR text, short length, const TextOptionsRec FAR *style, Layout &l) {
  // Replaced in place, one byte for one, so the offsets stored in the layout stay valid for
  // RenderLines.
  for (short i = 0; i < length; i++)
    if ((BYTE)text[i] < 32 && !IsBreak(text[i]))
      text[i] = ' ';
  short lines = TextCountLines(text, length);
  if (lines > TEXT_MAX_LINES)
    return TEXT_ERR_LINES;
  for (l.count = 0; l.count < lines; l.count++)
    l.length[l.count] = TextLineAt(text, length, l.count, &l.start[l.count]);
  // Only trailing empty lines are dropped, after the line limit was tested; those between text
  // keep their rows. Text made of breaks alone ends in the internal error.
  while (l.count > 0 && l.length[l.count - 1] == 0)
    l.count--;
  if (!l.count) {
    MsgLastInternalError = TEXT_INTERNAL_NOLINES;
    return TEXT_ERR_INTERNAL;
  }
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const Margins m = MarginsOf(style);
  long y = 0, advance = 0, widest = 0;
  for (short i = 0; i < l.count; i++) {
    const DWORD e = l.length[i] ? GetTextExtent(dc, text + l.start[i], l.length[i]) : GetTextExtent(dc, kPlaceholder, 1);
    l.width[i] = LOWORD(e) + m.addW + (l.length[i] ? tm.tmAveCharWidth / 2 : 0);
    const long lineAdvance = HIWORD(e) + m.addH + tm.tmExternalLeading;
    // The advance never shrinks from one line to the next. With a 20-pixel cell, leading 2 and no
    // margins, the tops are 2 and 24 and the mask is 44 high.
    advance = lineAdvance > advance ? lineAdvance : advance;
    l.top[i] = y + tm.tmExternalLeading;
    y += advance;
    widest = l.width[i] > widest ? l.width[i] : widest;
  }
  l.maskW = widest + kMaskPad;
  l.maskH = y;
  if (l.maskW >= TEXT_MAX_PIXELS)
    return TEXT_ERR_WIDE;
  if (l.maskH >= TEXT_MAX_PIXELS)
    return TEXT_ERR_TALL;
  return 1;
}

/* One line's bitmap rows expanded into the mask. */
short ExpandLine(ROWCURSOR &cursor, const TextBitmaps &b, long top, long left, long maskH) {
  // GetBitmapBits delivers rows padded to 16 bits: a width of 17 needs 4 bytes.
  const WORD stride = (WORD)(((b.width + 15) / 16) * 2);
  const long bytes = (long)stride * b.height;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)bytes * (b.textBitmap ? 2 : 1));
  LPBYTE bits = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!bits) {
    if (block)
      GlobalFree(block);
    return TEXT_ERR_NOMEM;
  }
  // Black glyphs are 0 bits, while the expansion turns 1 bits into 255, so the bitmap is inverted
  // first. This changes it in place, so a line can be expanded only once.
  PatBlt(b.dc, 0, 0, b.width, b.height, DSTINVERT);
  GetBitmapBits(b.bitmap, bytes, bits);
  if (b.textBitmap) {
    PatBlt(b.textDc, 0, 0, b.width, b.height, DSTINVERT);
    GetBitmapBits(b.textBitmap, bytes, bits + bytes);
  }
  short r = 1;
  for (long y = 0; y < b.height && top + y < maskH; y++) {
    LPBYTE row = BufSeekRow(&cursor, (short)(top + y));
    if (!row) {
      r = TEXT_ERR_NOMEM;
      break;
    }
    TextExpandRow(row + left, bits + y * stride, (WORD)b.width);
    if (b.textBitmap)
      TextMarkShadowRow(row + left, bits + bytes + y * stride, (WORD)b.width);
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

/* The mask cut to its non-zero bytes and one pixel around them. */
short TrimWithMargin(short mask) {
  // Returns the mask itself when it is blank or nothing can be cut, otherwise a new buffer after
  // freeing the old one. On an error the mask is still the caller's to free.
  short w, h;
  BufGetSize(mask, &w, &h, nullptr);
  ROWCURSOR c;
  short r = BufOpenRows(mask, 0, BUF_READ, -1, &c);
  if (r < 0)
    return r;
  int left = w, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < h; y++) {
    const BYTE FAR *row = BufNextRow(&c);
    if (!row) {
      BufCloseRows(&c);
      return TEXT_ERR_NOMEM;
    }
    for (int x = 0; x < w; x++)
      if (row[x]) {
        left = x < left ? x : left;
        right = x > right ? x : right;
        top = top < 0 ? y : top;
        bottom = y;
      }
  }
  BufCloseRows(&c);
  if (right < 0)
    return mask;
  left = left > 0 ? left - 1 : 0, top = top > 0 ? top - 1 : 0;
  right = right < w - 1 ? right + 1 : right, bottom = bottom < h - 1 ? bottom + 1 : bottom;
  if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1)
    return mask;
  short cut = BufShareRect(mask, 0, (short)left, (short)top, (short)(right - left + 1), (short)(bottom - top + 1));
  if (cut < 0)
    return cut;
  BufFree(mask);
  return cut;
}

short RenderLines(HDC dc, HFONT font, LPCSTR text, const Layout &l, const TextOptionsRec FAR *style, short mask) {
  ROWCURSOR cursor;
  short r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &cursor);
  if (r < 0)
    return r;
  for (short i = 0; i < l.count && r > 0; i++) {
    TextBitmaps b;
    if (!TextRenderBitmaps(dc, font, style, text + l.start[i], l.length[i], &b)) {
      r = TEXT_ERR_NOMEM;
      break;
    }
    // The widest line still has kMaskPad to spare: 8 pixels on its left when aligned right, 4 when
    // centred.
    const long spare = l.maskW - b.width;
    const long left = style->align == TEXT_ALIGN_RIGHT ? spare : style->align == TEXT_ALIGN_CENTER ? spare / 2 : 0;
    r = ExpandLine(cursor, b, l.top[i], left < 0 ? 0 : left, l.maskH);
    TextFreeBitmaps(&b);
  }
  BufCloseRows(&cursor);
  return r;
}

} // namespace

short TextRenderMask(HWND, short) {
  const TextOptionsRec FAR *style = &RibbonTextOptions;
  LPSTR block = TextState.text ? (LPSTR)GlobalLock(TextState.text) : nullptr;
  if (!block) {
    MsgLastInternalError = TEXT_INTERNAL_NOTEXT;
    return TEXT_ERR_INTERNAL;
  }
  char text[TEXT_BLOCK_BYTES];
  // LayOut overwrites control characters, so it works on a copy and the stored text stays as
  // entered. The copy also lets the block be unlocked at once.
  lstrcpyn(text, block, TEXT_MAX_CHARS + 1);
  GlobalUnlock(TextState.text);
  const short length = (short)lstrlen(text);
  short height;
  // Tested separately because TextCreateFont returns 0 for any failure; here a size too tall gets
  // its own error.
  if (TextFontHeight(style->size, TextState.resolution, &height) < 0)
    return TEXT_ERR_TALL;
  HFONT font = TextCreateFont(&TextState.font, style);
  if (!font) {
    MsgLastInternalError = TEXT_INTERNAL_NOFONT;
    return TEXT_ERR_INTERNAL;
  }
  HDC dc = GetDC(AppFrameWindow);
  HFONT oldFont = (HFONT)SelectObject(dc, font);
  Layout l{};
  short r = LayOut(dc, text, length, style, l);
  SelectObject(dc, oldFont);
  short mask = 0;
  if (r > 0) {
    // Has to start zeroed: ExpandLine writes only the pixels of the lines, and TrimWithMargin
    // takes any other non-zero byte for content.
    mask = BufCreate(8, (short)l.maskW, (short)l.maskH, 1, 4, BUF_CREATE_ZERO);
    r = mask > 0 ? TextExpandInit() : TEXT_ERR_NOMEM;
  }
  if (r > 0)
    r = RenderLines(dc, font, text, l, style, mask);
  // Runs on success and failure alike, and does nothing if the table was never made.
  TextExpandFree();
  ReleaseDC(AppFrameWindow, dc);
  DeleteObject(font);
  if (r > 0) {
    r = TrimWithMargin(mask);
    if (r > 0)
      return r;
  }
  if (mask > 0)
    BufFree(mask);
  return r;
}
