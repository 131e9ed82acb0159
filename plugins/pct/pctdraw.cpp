/* QuickDraw state and drawing: the opcodes 0x00 to 0x8F of a drawing run
 * as GDI calls on the run's metafile.
 *
 * The metafile's window is the picture frame, so QuickDraw coordinates
 * are logical coordinates as they stand. The pen, the fill and background
 * brushes and the font are GDI objects; the pen and the fill brush stay
 * selected between opcodes, and an object an opcode replaces is deleted
 * once it is no longer selected. */
#include "pct.h"

#include "plugfile.h"
#include "plugskel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

struct PICTSTATE {
  HPEN pen, bgPen, nullPen;
  LOGPEN penDesc;
  HBRUSH fillBrush, bgBrush, hiliteBrush, hollowBrush;
  HFONT font;
  LOGFONT fontDesc;
  HGDIOBJ firstPen, firstBrush, firstFont; /* the context's own */
  short textSize;
  WORD penMode;
  BOOL hilite;
  short x, y; /* pen and text location */
  COLORREF fore, back;
  short ovalW, ovalH;
  PICTRECT lastRect, lastRRect, lastOval, lastArc;
};

namespace {

COLORREF OldStyleColor(DWORD v) {
  switch (v) {
  case 33: return RGB(0, 0, 0);
  case 69: return RGB(255, 255, 0);
  case 137: return RGB(255, 0, 255);
  case 205: return RGB(255, 0, 0);
  case 273: return RGB(0, 255, 255);
  case 341: return RGB(0, 255, 0);
  case 409: return RGB(0, 0, 255);
  default: return RGB(255, 255, 255);
  }
}

/* The high bytes of three 16-bit components. */
COLORREF RgbOf(const BYTE FAR *p) { return RGB(p[0], p[2], p[4]); }

int RopOfPenMode(WORD mode) {
  switch (mode) {
  case 1: case 9: case 39: return R2_MASKPEN;
  case 2: case 10: case 35: return R2_XORPEN;
  case 3: case 11: case 32: return R2_MERGEPENNOT;
  case 4: case 12: return R2_NOTCOPYPEN;
  case 5: case 13: return R2_MASKPENNOT;
  case 6: case 14: return R2_NOTXORPEN;
  case 7: case 15: case 33: case 34: case 37: return R2_MERGEPEN;
  case 23: return R2_NOP;
  default: return R2_COPYPEN;
  }
}

struct FontMap {
  const char *face;
  BYTE pitch, charset;
};

FontMap FontOf(WORD number) {
  switch (number) {
  case 0: return {"System", 0x22, 0};
  case 1: case 3: case 21: return {"Arial", 0x22, 0};
  case 4: return {"Arial", 0x21, 0};
  case 22: return {"Courier New", 0x31, 0};
  case 23: return {"Symbol", 0x52, 2};
  default: return {"Times New Roman", 0x12, 0};
  }
}

/* Replacements of a first character from 167 to 216; characters not
 * listed keep their code. */
const BYTE kSymbolChars[][2] = {
    {167, 0x62}, {168, 0xE2}, {169, 0xE3}, {170, 0xE4}, {171, 0xA2}, {173, 0xB9}, {176, 0xA5},
    {178, 0xA3}, {181, 0x6D}, {183, 0x53}, {184, 0x50}, {185, 0x70}, {186, 0xF2}, {189, 0x57},
    {191, 0xD8}, {192, 0xBF}, {193, 0xA1}, {194, 0xAC}, {196, 0xA6}, {197, 0xBB}, {198, 0x44},
    {199, 0xAB}, {200, 0xBB}, {201, 0x85}, {208, 0x96}, {209, 0x97}, {214, 0xB8}, {215, 0xE0},
};

BYTE SymbolChar(BYTE c) {
  for (const BYTE *e : kSymbolChars)
    if (e[0] == c)
      return e[1];
  return c;
}

/* Characters of that range that stay in the current font. */
bool KeepsFont(BYTE c) { return (c >= 191 && c <= 194) || (c >= 199 && c <= 201) || c == 208 || c == 209; }

short Fail(WORD module, WORD place, WORD detail) {
  return PlugReportError(module, place, detail, PLUG_MSG_NOGLOBALMEM);
}

void Replace(HDC dc, HGDIOBJ *slot, HGDIOBJ obj, bool select) {
  HGDIOBJ old = *slot;
  *slot = obj;
  if (select)
    SelectObject(dc, obj);
  if (old)
    DeleteObject(old);
}

bool NewPen(PICTRUN *run) {
  PICTSTATE *s = run->state;
  HPEN p = CreatePenIndirect(&s->penDesc);
  if (!p)
    return false;
  Replace(run->dc, (HGDIOBJ *)&s->pen, p, true);
  return true;
}

bool NewFont(PICTRUN *run) {
  PICTSTATE *s = run->state;
  HFONT f = CreateFontIndirect(&s->fontDesc);
  if (!f)
    return false;
  Replace(run->dc, (HGDIOBJ *)&s->font, f, true);
  return true;
}

void SetFace(LOGFONT *lf, WORD number) {
  FontMap m = FontOf(number);
  lstrcpy(lf->lfFaceName, m.face);
  lf->lfPitchAndFamily = m.pitch;
  lf->lfCharSet = m.charset;
}

/* An 8 x 8 pattern, QuickDraw's first row first, as a brush whose clear
 * bits take the text colour (QuickDraw's set bits are the foreground). */
HBRUSH PatternBrush(const BYTE FAR *pat) {
  BYTE bits[16];
  for (int i = 0; i < 8; i++) {
    bits[2 * i] = (BYTE)~pat[i];
    bits[2 * i + 1] = 0;
  }
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  if (!bm)
    return 0;
  HBRUSH b = CreatePatternBrush(bm);
  DeleteObject(bm);
  return b;
}

bool SetFill(PICTRUN *run, HBRUSH b) {
  if (!b)
    return false;
  Replace(run->dc, (HGDIOBJ *)&run->state->fillBrush, b, true);
  return true;
}

bool SetForeground(PICTRUN *run, COLORREF c, bool pen, bool fill) {
  PICTSTATE *s = run->state;
  if (pen) {
    s->penDesc.lopnColor = c;
    if (!NewPen(run))
      return false;
  }
  if (fill && !SetFill(run, CreateSolidBrush(c)))
    return false;
  SetTextColor(run->dc, c);
  s->fore = c;
  return true;
}

bool SetBackground(PICTRUN *run, COLORREF c, bool pen) {
  PICTSTATE *s = run->state;
  if (pen) {
    HPEN p = CreatePen(PS_SOLID, 1, c);
    if (!p)
      return false;
    Replace(run->dc, (HGDIOBJ *)&s->bgPen, p, false);
  }
  HBRUSH b = CreateSolidBrush(c);
  if (!b)
    return false;
  Replace(run->dc, (HGDIOBJ *)&s->bgBrush, b, false);
  SetBkColor(run->dc, c);
  s->back = c;
  return true;
}

short StateOp(PICTRUN *run, WORD op, const BYTE FAR *d) {
  PICTSTATE *s = run->state;
  HDC dc = run->dc;
  WORD place = op < 0x10 ? 6 : 7;
  bool ok = true;
  switch (op) {
  case 0x02: {
    HBRUSH b = PatternBrush(d);
    if ((ok = b != 0))
      Replace(dc, (HGDIOBJ *)&s->bgBrush, b, false);
    break;
  }
  case 0x03:
    SetFace(&s->fontDesc, PlugBe16(d));
    if (!NewFont(run))
      return Fail(PICT_MOD_STATE, 12, 1);
    break;
  case 0x04:
    s->fontDesc.lfWeight = (d[0] & 1) ? 700 : 400;
    s->fontDesc.lfItalic = (d[0] & 2) ? 1 : 0;
    s->fontDesc.lfUnderline = (d[0] & 4) ? 1 : 0;
    ok = NewFont(run);
    break;
  case 0x06:
  case 0x16: SetTextCharacterExtra(dc, (short)PlugBe16(d)); break;
  case 0x07:
    s->penDesc.lopnWidth.x = (short)PlugBe16(d + 2);
    s->penDesc.lopnWidth.y = (short)PlugBe16(d);
    ok = NewPen(run);
    break;
  case 0x08:
    s->penMode = PlugBe16(d);
    SetROP2(dc, RopOfPenMode(s->penMode));
    break;
  case 0x09:
  case 0x0A: ok = SetFill(run, PatternBrush(d)); break;
  case 0x0B:
    s->ovalH = (short)PlugBe16(d);
    s->ovalW = (short)PlugBe16(d + 2);
    break;
  case 0x0D:
    s->textSize = (short)PlugBe16(d);
    s->fontDesc.lfHeight = (short)((s->textSize ? s->textSize : 12) * 7 / 6);
    s->fontDesc.lfWidth = 0;
    ok = NewFont(run);
    break;
  case 0x0E: ok = SetForeground(run, OldStyleColor(PlugBe32(d)), true, true); break;
  case 0x0F: ok = SetBackground(run, OldStyleColor(PlugBe32(d)), true); break;
  case 0x10: {
    short num = (short)PlugBe16(d), den = (short)PlugBe16(d + 4);
    int size = s->textSize ? s->textSize : 12;
    if (den != 0 && num > 0) {
      long long h = (long long)size * 7 / 6 * num / den;
      s->fontDesc.lfHeight = (short)(h > 32767 ? 32767 : h);
      long long t = (long long)size * num / den;
      s->textSize = (short)(t > 32767 ? 32767 : t);
    }
    s->fontDesc.lfWidth = 0;
    ok = NewFont(run);
    break;
  }
  case 0x12: ok = SetBackground(run, RgbOf(d + 10), false); break;
  case 0x13: ok = SetForeground(run, RgbOf(d + 10), true, false); break;
  case 0x14: ok = SetForeground(run, RgbOf(d + 10), false, true); break;
  case 0x1A: ok = SetForeground(run, RgbOf(d), true, true); break;
  case 0x1B: ok = SetBackground(run, RgbOf(d), true); break;
  case 0x1C: s->hilite = TRUE; break;
  case 0x1E: s->hilite = FALSE; break;
  case 0x1D: {
    HBRUSH b = CreateSolidBrush(RgbOf(d));
    if ((ok = b != 0))
      Replace(dc, (HGDIOBJ *)&s->hiliteBrush, b, false);
    break;
  }
  default: break;
  }
  return ok ? 1 : Fail(PICT_MOD_STATE, place, (WORD)(op & 0x0F) + 1);
}

/* A text string at the location, its first character mapped when it
 * stands for a symbol. */
short Text(PICTRUN *run, const BYTE FAR *chars, int count) {
  PICTSTATE *s = run->state;
  HDC dc = run->dc;
  if (count <= 0)
    return 1;
  char buf[256];
  memcpy(buf, chars, (size_t)count);
  BYTE first = (BYTE)buf[0];
  bool symbol = false;
  if (first >= 167 && first <= 216) {
    buf[0] = (char)SymbolChar(first);
    symbol = !KeepsFont(first);
  }
  int top = s->y - (s->textSize ? s->textSize : 12);
  if (!symbol)
    return TextOut(dc, s->x, top, buf, count) ? 1 : Fail(PICT_MOD_STATE, 8, 1);
  SetFace(&s->fontDesc, 23);
  if (!NewFont(run))
    return Fail(PICT_MOD_STATE, 8, 2);
  BOOL drawn = TextOut(dc, s->x, top, buf, count);
  SetFace(&s->fontDesc, 20);
  if (!NewFont(run))
    return Fail(PICT_MOD_STATE, 8, 3);
  return drawn ? 1 : Fail(PICT_MOD_STATE, 8, 4);
}

short LineOrTextOp(PICTRUN *run, WORD op, const BYTE FAR *d) {
  PICTSTATE *s = run->state;
  HDC dc = run->dc;
  switch (op) {
  case 0x20:
    MoveTo(dc, (short)PlugBe16(d + 2), (short)PlugBe16(d));
    s->x = (short)PlugBe16(d + 6), s->y = (short)PlugBe16(d + 4);
    LineTo(dc, s->x, s->y);
    break;
  case 0x21:
    s->x = (short)PlugBe16(d + 2), s->y = (short)PlugBe16(d);
    LineTo(dc, s->x, s->y);
    break;
  case 0x22: {
    short x = (short)PlugBe16(d + 2), y = (short)PlugBe16(d);
    MoveTo(dc, x, y);
    s->x = (short)(x + (signed char)d[4]), s->y = (short)(y + (signed char)d[5]);
    LineTo(dc, s->x, s->y);
    break;
  }
  case 0x23:
    s->x = (short)(s->x + (signed char)d[0]), s->y = (short)(s->y + (signed char)d[1]);
    LineTo(dc, s->x, s->y);
    break;
  case 0x28:
    s->y = (short)PlugBe16(d), s->x = (short)PlugBe16(d + 2);
    MoveTo(dc, s->x, s->y);
    return Text(run, d + 5, d[4]);
  case 0x29:
  case 0x2A:
    if (op == 0x29)
      s->x = (short)(s->x + d[0]);
    else
      s->y = (short)(s->y + d[0]);
    MoveTo(dc, s->x, s->y);
    return Text(run, d + 2, d[1]);
  case 0x2B:
    s->x = (short)(s->x + d[0]), s->y = (short)(s->y + d[1]);
    MoveTo(dc, s->x, s->y);
    return Text(run, d + 3, d[2]);
  case 0x2E: s->x = s->y = 0; break;
  default: break;
  }
  return 1;
}

enum Shape { kRect, kRRect, kOval, kArc, kPoly };

struct ShapeArgs {
  PICTRECT r;
  int xs, ys, xe, ye;     /* arc end points */
  const POINT *pts;
  int count;
};

void DrawOne(PICTRUN *run, Shape shape, bool frame, const ShapeArgs &a) {
  HDC dc = run->dc;
  const PICTRECT &r = a.r;
  switch (shape) {
  case kRect: Rectangle(dc, r.left, r.top, r.right, r.bottom); break;
  case kRRect: RoundRect(dc, r.left, r.top, r.right, r.bottom, run->state->ovalW, run->state->ovalH); break;
  case kOval: Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
  case kArc:
    (frame ? Arc : Pie)(dc, r.left, r.top, r.right, r.bottom, a.xs, a.ys, a.xe, a.ye);
    break;
  case kPoly: Polygon(dc, a.pts, a.count); break;
  }
}

/* A shape with the objects of its verb (the low three bits of the
 * opcode): frame, paint, erase, invert, fill. */
void DrawShape(PICTRUN *run, WORD verb, Shape shape, const ShapeArgs &a) {
  PICTSTATE *s = run->state;
  HDC dc = run->dc;
  switch (verb) {
  case 0:
    SelectObject(dc, s->hollowBrush);
    DrawOne(run, shape, true, a);
    SelectObject(dc, s->fillBrush);
    break;
  case 4:
    SetROP2(dc, R2_COPYPEN);
    [[fallthrough]];
  case 1:
    SelectObject(dc, s->nullPen);
    DrawOne(run, shape, false, a);
    SelectObject(dc, s->pen);
    break;
  case 2:
    SelectObject(dc, s->bgPen);
    SelectObject(dc, s->bgBrush);
    DrawOne(run, shape, false, a);
    SelectObject(dc, s->pen);
    SelectObject(dc, s->fillBrush);
    break;
  case 3:
    if (s->hilite) {
      SetROP2(dc, R2_NOTXORPEN);
      SelectObject(dc, s->hiliteBrush);
      DrawOne(run, shape, false, a);
      SelectObject(dc, s->fillBrush);
    } else {
      SetROP2(dc, R2_NOT);
      DrawOne(run, shape, false, a);
    }
    break;
  default: break;
  }
}

POINT ArcPoint(const PICTRECT &r, int degrees) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int rx = (r.right - r.left) / 2, ry = (r.bottom - r.top) / 2;
  double t = degrees * 0.017453333333333335;
  return POINT{(int)(cx + sin(t) * rx), (int)(cy - cos(t) * ry)};
}

short ShapeOp(PICTRUN *run, WORD op, const BYTE FAR *d) {
  PICTSTATE *s = run->state;
  WORD verb = op & 7;
  if (verb > 4)
    return 1;
  bool same = (op & 0x0F) >= 8;
  ShapeArgs a{};
  PICTRECT *last = op < 0x40 ? &s->lastRect : op < 0x50 ? &s->lastRRect : op < 0x60 ? &s->lastOval : &s->lastArc;
  if (!same)
    PictGetRect(d, last);
  a.r = *last;
  if (op >= 0x60) {
    const BYTE FAR *angles = same ? d : d + 8;
    int start = (short)PlugBe16(angles), extent = (short)PlugBe16(angles + 2);
    POINT from = ArcPoint(a.r, start + extent), to = ArcPoint(a.r, start);
    a.xs = from.x, a.ys = from.y, a.xe = to.x, a.ye = to.y;
    DrawShape(run, verb, kArc, a);
  } else {
    DrawShape(run, verb, op < 0x40 ? kRect : op < 0x50 ? kRRect : kOval, a);
  }
  return 1;
}

short PolygonOp(PICTRUN *run, WORD op, const BYTE FAR *d, WORD size) {
  if (size < 10)
    return 1;
  int count = (size - 10) / 4;
  if (count < 2)
    return 1;
  HGLOBAL h;
  POINT *pts = (POINT *)PictAlloc(&h, (DWORD)count * sizeof(POINT));
  if (!pts)
    return Fail(PICT_MOD_SHAPES, 6, 1);
  for (int i = 0; i < count; i++) {
    pts[i].y = (short)PlugBe16(d + 10 + 4 * i);
    pts[i].x = (short)PlugBe16(d + 12 + 4 * i);
  }
  ShapeArgs a{};
  a.pts = pts;
  a.count = count;
  DrawShape(run, op & 7, kPoly, a);
  PictFree(h);
  return 1;
}

/* A region's scan data as bands of rows with the spans [a, b) they hold.
 * Each scan line lists x values where the region's inside turns over from
 * that row down (QuickDraw's inversion points): the spans of a band are
 * what all the scan lines above it turned on and off. Every scan stays
 * inside the region's size word; the last band ends at the box's bottom. */
struct RegionBand {
  short top, bottom;
  std::vector<std::pair<short, short>> spans;
};

std::vector<RegionBand> RegionBands(const BYTE FAR *d, WORD size, short boxBottom) {
  std::vector<RegionBand> bands;
  std::vector<short> points; /* sorted inversion points in force */
  WORD at = 10;
  while (at + 2 <= size) {
    short y = (short)PlugBe16(d + at);
    at += 2;
    if (y == 0x7FFF)
      break;
    while (at + 2 <= size) {
      short x = (short)PlugBe16(d + at);
      at += 2;
      if (x == 0x7FFF)
        break;
      auto it = std::lower_bound(points.begin(), points.end(), x);
      if (it != points.end() && *it == x)
        points.erase(it);
      else
        points.insert(it, x);
    }
    if (!bands.empty())
      bands.back().bottom = std::max(bands.back().top, y);
    RegionBand b{y, y, {}};
    for (size_t i = 0; i + 1 < points.size(); i += 2)
      b.spans.push_back({points[i], points[i + 1]});
    bands.push_back(std::move(b));
  }
  if (!bands.empty())
    bands.back().bottom = std::max(bands.back().top, boxBottom);
  return bands;
}

/* What of spans a is not in spans b, both sorted and apart. */
std::vector<std::pair<short, short>> SpansMinus(const std::vector<std::pair<short, short>> &a,
                                                const std::vector<std::pair<short, short>> &b) {
  std::vector<std::pair<short, short>> out;
  for (auto [x1, x2] : a) {
    short from = x1;
    for (auto [y1, y2] : b) {
      if (y2 <= from || y1 >= x2)
        continue;
      if (y1 > from)
        out.push_back({from, y1});
      from = std::max(from, y2);
    }
    if (from < x2)
      out.push_back({from, x2});
  }
  return out;
}

/* A region: its box when it has no scan data, else its bands. Painting
 * verbs fill each band's spans; frame draws the pixels on the region's
 * edge with the pen. */
short RegionOp(PICTRUN *run, WORD op, const BYTE FAR *d, WORD size) {
  PICTSTATE *s = run->state;
  HDC dc = run->dc;
  WORD verb = op & 7;
  if (size < 10)
    return 1;
  ShapeArgs a{};
  PictGetRect(d + 2, &a.r);
  if (size == 10) {
    DrawShape(run, verb, kRect, a);
    return 1;
  }
  std::vector<RegionBand> bands = RegionBands(d, size, a.r.bottom);
  static const std::vector<std::pair<short, short>> kNone;
  for (size_t i = 0; i < bands.size(); ++i) {
    const RegionBand &b = bands[i];
    if (b.bottom <= b.top)
      continue;
    if (verb != 0) {
      /* Pen-less fills leave out their last row and column. */
      int grow = verb == 1 || verb == 4 ? 1 : 0;
      for (auto [x1, x2] : b.spans) {
        ShapeArgs band{};
        band.r = PICTRECT{b.top, x1, (short)(b.bottom + grow), (short)(x2 + grow)};
        DrawShape(run, verb, kRect, band);
      }
      continue;
    }
    const auto &above = i > 0 ? bands[i - 1].spans : kNone;
    const auto &below = i + 1 < bands.size() ? bands[i + 1].spans : kNone;
    for (auto [x1, x2] : SpansMinus(b.spans, above)) {
      MoveTo(dc, x1, b.top);
      LineTo(dc, x2, b.top);
    }
    for (auto [x1, x2] : SpansMinus(b.spans, below)) {
      MoveTo(dc, x1, b.bottom - 1);
      LineTo(dc, x2, b.bottom - 1);
    }
    for (auto [x1, x2] : b.spans) {
      MoveTo(dc, x1, b.top);
      LineTo(dc, x1, b.bottom);
      MoveTo(dc, x2 - 1, b.top);
      LineTo(dc, x2 - 1, b.bottom);
    }
  }
  MoveTo(dc, s->x, s->y);
  return 1;
}

} // namespace

short PictStateBegin(PICTRUN *run) {
  static PICTSTATE zero;
  PICTSTATE *s = new PICTSTATE(zero);
  run->state = s;
  HDC dc = run->dc;
  s->penDesc.lopnStyle = PS_SOLID;
  s->penDesc.lopnWidth.x = 1;
  s->penDesc.lopnColor = RGB(0, 0, 0);
  s->fore = RGB(0, 0, 0);
  s->back = RGB(255, 255, 255);
  char hl[40];
  int r = 0, g = 200, b = 200;
  GetProfileString("colors", "Hilight", "0 200 200", hl, sizeof hl);
  if (sscanf(hl, "%d %d %d", &r, &g, &b) != 3)
    r = 0, g = 200, b = 200;
  GetObject(GetStockObject(SYSTEM_FONT), sizeof s->fontDesc, &s->fontDesc);
  s->fontDesc.lfWidth = 0;
  s->fontDesc.lfWeight = 400;
  s->fontDesc.lfItalic = 0;
  s->fontDesc.lfUnderline = 0;
  s->pen = CreatePenIndirect(&s->penDesc);
  s->bgPen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  s->nullPen = (HPEN)GetStockObject(NULL_PEN);
  s->hollowBrush = (HBRUSH)GetStockObject(NULL_BRUSH);
  s->fillBrush = CreateSolidBrush(RGB(0, 0, 0));
  s->bgBrush = CreateSolidBrush(RGB(255, 255, 255));
  s->hiliteBrush = CreateSolidBrush(RGB(r & 255, g & 255, b & 255));
  s->font = CreateFontIndirect(&s->fontDesc);
  if (!s->pen || !s->bgPen || !s->fillBrush || !s->bgBrush || !s->hiliteBrush || !s->font) {
    PictStateEnd(run);
    return Fail(PICT_MOD_SHAPES, 1, 1);
  }
  s->firstPen = SelectObject(dc, s->pen);
  s->firstBrush = SelectObject(dc, s->fillBrush);
  s->firstFont = SelectObject(dc, s->font);
  SetROP2(dc, R2_COPYPEN);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  return 1;
}

void PictStateEnd(PICTRUN *run) {
  PICTSTATE *s = run->state;
  if (!s)
    return;
  HDC dc = run->dc;
  if (s->firstPen)
    SelectObject(dc, s->firstPen);
  if (s->firstBrush)
    SelectObject(dc, s->firstBrush);
  if (s->firstFont)
    SelectObject(dc, s->firstFont);
  for (HGDIOBJ o : {(HGDIOBJ)s->pen, (HGDIOBJ)s->bgPen, (HGDIOBJ)s->fillBrush, (HGDIOBJ)s->bgBrush,
                    (HGDIOBJ)s->hiliteBrush, (HGDIOBJ)s->font})
    if (o)
      DeleteObject(o);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, OPAQUE);
  delete s;
  run->state = nullptr;
}

short PictDrawOp(PICTRUN *run, WORD op, const BYTE FAR *data, WORD size) {
  if (op < 0x20)
    return StateOp(run, op, data);
  if (op < 0x30)
    return LineOrTextOp(run, op, data);
  if (op < 0x70)
    return ShapeOp(run, op, data);
  if (op < 0x80)
    return (op & 0x0F) <= 4 ? PolygonOp(run, op, data, size) : 1;
  if (op < 0x90)
    return (op & 0x0F) <= 4 ? RegionOp(run, op, data, size) : 1;
  return 1;
}
