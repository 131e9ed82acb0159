/* gdiscene: draws one scene of every drawing primitive, font kind, DIB
 * depth and raster-operation family on the screen surface, and saves the
 * screen as PNG.
 *
 *   gdiscene --depth N --out FILE.png     (N = 1, 4, 8, 16 or 24)
 */
#include <windows.h>

#include "internal/screen.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

void Label(HDC dc, int x, int y, const char *s) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TextOut(dc, x, y, s, (int)strlen(s));
  SelectObject(dc, old);
}

void Primitives(HDC dc) {
  Label(dc, 10, 4, "Primitives");
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HPEN thick = CreatePen(PS_SOLID, 4, RGB(0, 0, 200));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  HGDIOBJ oldPen = SelectObject(dc, thick);
  Rectangle(dc, 10, 20, 70, 60);
  RoundRect(dc, 80, 20, 140, 60, 16, 16);
  Ellipse(dc, 150, 20, 210, 60);
  Pie(dc, 220, 20, 280, 70, 280, 45, 250, 20);
  Chord(dc, 290, 20, 350, 70, 350, 45, 320, 20);
  Arc(dc, 360, 20, 420, 70, 420, 45, 390, 20);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  POINT star[5] = {{460, 20}, {485, 70}, {430, 38}, {490, 38}, {435, 70}};
  SetPolyFillMode(dc, ALTERNATE);
  Polygon(dc, star, 5);
  POINT star2[5] = {{530, 20}, {555, 70}, {500, 38}, {560, 38}, {505, 70}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star2, 5);
  POINT zig[6] = {{570, 70}, {585, 20}, {600, 70}, {615, 20}, {630, 70}, {645, 20}};
  Polyline(dc, zig, 6);
  int y = 80;
  for (int style = PS_SOLID; style <= PS_DASHDOTDOT; ++style, y += 6) {
    HPEN p = CreatePen(style, 1, RGB(150, 0, 0));
    SelectObject(dc, p);
    MoveTo(dc, 10, y);
    LineTo(dc, 200, y);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
  for (int w = 1; w <= 7; w += 2) {
    HPEN p = CreatePen(PS_SOLID, w, RGB(0, 120, 0));
    SelectObject(dc, p);
    MoveTo(dc, 220 + w * 12, 80);
    LineTo(dc, 250 + w * 12, 110);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
  /* Hatched and pattern brushes, a flood fill, regions. */
  SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
    HBRUSH b = CreateHatchBrush(h, RGB(128, 0, 128));
    SelectObject(dc, b);
    Rectangle(dc, 350 + h * 35, 80, 380 + h * 35, 110);
    SelectObject(dc, yellow);
    DeleteObject(b);
  }
  const BYTE bricks[16] = {0xFF, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0xFF, 0, 0x08, 0, 0x08, 0, 0x08, 0};
  HBITMAP pbm = CreateBitmap(8, 8, 1, 1, bricks);
  HBRUSH brick = CreatePatternBrush(pbm);
  SetTextColor(dc, RGB(160, 40, 0));
  SetBkColor(dc, RGB(255, 230, 200));
  SelectObject(dc, brick);
  Rectangle(dc, 570, 80, 650, 110);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 660, 20, 780, 110);
  SelectObject(dc, yellow);
  FloodFill(dc, 720, 65, RGB(0, 0, 0));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brick);
  DeleteObject(pbm);
  DeleteObject(yellow);
  DeleteObject(thick);

  HRGN a = CreateEllipticRgn(10, 120, 90, 170), b = CreateRectRgn(50, 130, 130, 160);
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, a, b, RGN_XOR);
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  FillRgn(dc, x, teal);
  FrameRgn(dc, x, (HBRUSH)GetStockObject(BLACK_BRUSH), 1, 1);
  OffsetRgn(a, 130, 0);
  SelectObject(dc, teal);
  PaintRgn(dc, a);
  InvertRgn(dc, b);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {(HGDIOBJ)a, (HGDIOBJ)b, (HGDIOBJ)x, (HGDIOBJ)teal})
    DeleteObject(o);
  RECT fr{270, 125, 340, 165};
  DrawFocusRect(dc, &fr);
  InvertRect(dc, &fr);
}

void Fonts(HDC dc) {
  Label(dc, 10, 180, "Fonts: raster and scalable");
  struct F {
    int h;
    const char *face;
    int weight;
    BYTE italic, under, strike, charset;
  } fonts[] = {{16, "System", FW_BOLD, 0, 0, 0, ANSI_CHARSET},
               {13, "Helv", FW_NORMAL, 0, 0, 0, ANSI_CHARSET},
               {20, "Tms Rmn", FW_NORMAL, 0, 0, 0, ANSI_CHARSET},
               {16, "Courier", FW_NORMAL, 0, 0, 0, ANSI_CHARSET},
               {12, "Terminal", FW_NORMAL, 0, 0, 0, OEM_CHARSET},
               {-18, "Arial", FW_BOLD, 1, 0, 0, ANSI_CHARSET},
               {-18, "Times New Roman", FW_NORMAL, 1, 1, 0, ANSI_CHARSET},
               {-16, "Courier New", FW_NORMAL, 0, 0, 1, ANSI_CHARSET},
               {-18, "Symbol", FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET}};
  int y = 196;
  for (const F &f : fonts) {
    HFONT h = CreateFont(f.h, 0, 0, 0, f.weight, f.italic, f.under, f.strike, f.charset, 0, 0,
                         PROOF_QUALITY, 0, f.face);
    HGDIOBJ old = SelectObject(dc, h);
    char name[LF_FACESIZE];
    GetTextFace(dc, sizeof name, name);
    std::string s = std::string(name) + (f.charset == SYMBOL_CHARSET ? ": abgdp" : ": Quick brown fox \xC4\xF6\xFC");
    if (f.charset == OEM_CHARSET)
      s += " \xC9\xCD\xBB";
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 120));
    TextOut(dc, 10, y, s.c_str(), (int)s.size());
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    y += tm.tmHeight + 2;
    SelectObject(dc, old);
    DeleteObject(h);
  }
  HFONT body = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, body);
  RECT box{340, 196, 495, 290};
  FrameRect(dc, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
  RECT inner{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
  SetTextColor(dc, RGB(0, 0, 0));
  DrawText(dc, "DrawText breaks long lines at word boundaries and centres them.\n&Mnemonic", -1,
           &inner, DT_WORDBREAK | DT_CENTER);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(220, 220, 255));
  RECT one{340, 295, 495, 320};
  DrawText(dc, "Single line, centred", -1, &one, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  GrayString(dc, (HBRUSH)GetStockObject(GRAY_BRUSH), nullptr, (LPARAM) "GrayString (disabled)", 0,
             340, 325, 0, 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  TextOut(dc, 417, 360, "TA_CENTER | TA_BASELINE", 23);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  MoveTo(dc, 340, 360);
  LineTo(dc, 495, 360);
  SelectObject(dc, old);
  DeleteObject(body);
}

void Dibs(HDC dc) {
  Label(dc, 500, 180, "DIBs: 1, 4, 8 and 24 bits");
  constexpr int N = 16;
  for (int depth : {1, 4, 8, 24}) {
    int colors = depth <= 8 ? 1 << depth : 0;
    int stride = (N * depth + 31) / 32 * 4;
    std::vector<BYTE> buf(40 + 4 * colors + stride * N, 0);
    auto *bi = (BITMAPINFO *)buf.data();
    bi->bmiHeader = {40, N, N, 1, (WORD)depth, BI_RGB, 0, 0, 0, 0, 0};
    auto *table = (RGBQUAD *)(buf.data() + 40);
    for (int i = 0; i < colors; ++i)
      table[i] = RGBQUAD{(BYTE)(i * 255 / (colors - 1)), (BYTE)(255 - i * 255 / (colors - 1)),
                         (BYTE)((i * 97) & 0xFF), 0};
    BYTE *bits = buf.data() + 40 + 4 * colors;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        BYTE *row = bits + y * stride;
        switch (depth) {
        case 1: row[x / 8] |= (BYTE)(((x ^ y) & 1) << (7 - x % 8)); break;
        case 4: {
          int v = (x + y * 3) % 16;
          row[x / 2] |= (BYTE)(x % 2 ? v : v << 4);
          break;
        }
        case 8: row[x] = (BYTE)(x * 16 + y); break;
        default:
          row[3 * x] = (BYTE)(x * 16);
          row[3 * x + 1] = (BYTE)(y * 16);
          row[3 * x + 2] = (BYTE)(255 - x * 8);
        }
      }
    int i = depth == 24 ? 3 : depth / 4;
    StretchDIBits(dc, 500 + i * 70, 196, 64, 64, 0, 0, N, N, bits, bi, DIB_RGB_COLORS, SRCCOPY);
  }
  /* A palette ramp through DIB_PAL_COLORS, realised first. */
  std::vector<BYTE> lp(sizeof(LOGPALETTE) + 64 * sizeof(PALETTEENTRY));
  auto *pal = (LOGPALETTE *)lp.data();
  pal->palVersion = 0x300;
  pal->palNumEntries = 64;
  for (int i = 0; i < 64; ++i)
    pal->palPalEntry[i] = PALETTEENTRY{(BYTE)(i * 4), (BYTE)(i * 2), (BYTE)(255 - i * 4), 0};
  HPALETTE hpal = CreatePalette(pal);
  HPALETTE old = SelectPalette(dc, hpal, FALSE);
  RealizePalette(dc);
  struct {
    BITMAPINFOHEADER h{40, 64, 1, 1, 8, BI_RGB, 0, 0, 0, 64, 0};
    WORD idx[64];
  } ramp;
  for (int i = 0; i < 64; ++i)
    ramp.idx[i] = (WORD)i;
  BYTE row[64];
  for (int i = 0; i < 64; ++i)
    row[i] = (BYTE)i;
  StretchDIBits(dc, 500, 270, 270, 20, 0, 0, 64, 1, row, (BITMAPINFO *)&ramp, DIB_PAL_COLORS,
                SRCCOPY);
  SelectPalette(dc, old, FALSE);
  DeleteObject(hpal);
}

void RasterOps(HDC dc) {
  Label(dc, 10, 390, "Raster operations");
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP src = CreateCompatibleBitmap(dc, 40, 40);
  HGDIOBJ oldBm = SelectObject(mem, src);
  PatBlt(mem, 0, 0, 40, 40, WHITENESS);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(mem, red);
  SelectObject(mem, GetStockObject(NULL_PEN));
  Ellipse(mem, 0, 0, 41, 41);
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  HBRUSH blue = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  const DWORD rops[] = {SRCCOPY,   SRCPAINT, SRCAND,   SRCINVERT, SRCERASE,   NOTSRCCOPY,
                        MERGECOPY, PATCOPY,  PATINVERT, DSTINVERT, 0x990066UL, 0x00B8074AUL};
  for (int i = 0; i < 12; ++i) {
    int x = 10 + (i % 6) * 50, y = 406 + (i / 6) * 50;
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    RECT back{x, y, x + 40, y + 20};
    FillRect(dc, &back, green);
    DeleteObject(green);
    BitBlt(dc, x, y, 40, 40, mem, 0, 0, rops[i]);
  }
  SelectObject(dc, oldBrush);
  DeleteObject(blue);
  /* Monochrome to colour, stretch modes, binary operations. */
  HDC mono = CreateCompatibleDC(dc);
  HBITMAP mbm = CreateBitmap(40, 40, 1, 1, nullptr);
  HGDIOBJ oldMono = SelectObject(mono, mbm);
  PatBlt(mono, 0, 0, 40, 40, WHITENESS);
  for (int k = 0; k < 40; k += 4)
    PatBlt(mono, k, 0, 1, 40, BLACKNESS);
  SetTextColor(dc, RGB(200, 0, 0));
  SetBkColor(dc, RGB(255, 255, 160));
  BitBlt(dc, 320, 406, 40, 40, mono, 0, 0, SRCCOPY);
  SetStretchBltMode(dc, BLACKONWHITE);
  StretchBlt(dc, 370, 406, 10, 40, mono, 0, 0, 40, 40, SRCCOPY);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 390, 406, 10, 40, mono, 0, 0, 40, 40, SRCCOPY);
  StretchBlt(dc, 410, 406, 80, 40, mem, 39, 0, -40, 40, SRCCOPY);
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    HPEN p = CreatePen(PS_SOLID, 3, RGB(0, 90, 200));
    SelectObject(dc, p);
    SetROP2(dc, mode);
    MoveTo(dc, 320 + mode * 10, 460);
    LineTo(dc, 320 + mode * 10, 500);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
  SelectObject(mono, oldMono);
  DeleteObject(mbm);
  DeleteDC(mono);
  SelectObject(mem, oldBm);
  DeleteObject(src);
  DeleteObject(red);
  DeleteDC(mem);
}

void Metafile(HDC dc) {
  Label(dc, 520, 390, "Metafile, scaled");
  HDC meta = CreateMetaFile(nullptr);
  HBRUSH b = CreateSolidBrush(RGB(255, 128, 0));
  SelectObject(meta, b);
  Ellipse(meta, 0, 0, 100, 100);
  Rectangle(meta, 25, 25, 75, 75);
  TextOut(meta, 30, 40, "WMF", 3);
  DeleteObject(b);
  HMETAFILE hmf = CloseMetaFile(meta);
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 100, 100);
  SetViewportExt(dc, 200, 150);
  SetViewportOrg(dc, 540, 410);
  PlayMetaFile(dc, hmf);
  RestoreDC(dc, -1);
  DeleteMetaFile(hmf);
}

bool SavePng(const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<BYTE> row(kW * 3);
  for (int y = 0; y < kH; ++y) {
    lv::ScreenRowRgb(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv) {
  int depth = 24;
  const char *out = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--depth"))
      depth = atoi(argv[i + 1]);
    else if (!strcmp(argv[i], "--out"))
      out = argv[i + 1];
  }
  if (!out || !lv::ScreenSetFormat(kW, kH, depth)) {
    fprintf(stderr, "usage: gdiscene --depth 1|4|8|16|24 --out FILE.png\n");
    return 2;
  }
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  PatBlt(dc, 0, 0, kW, kH, WHITENESS);
  Primitives(dc);
  Fonts(dc);
  Dibs(dc);
  RasterOps(dc);
  Metafile(dc);
  DeleteDC(dc);
  if (!SavePng(out)) {
    fprintf(stderr, "gdiscene: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
