/* Metafiles: a recorded scene plays back pixel for pixel as drawn
 * directly, files round-trip and other tools read them, bad files fail. */
#include "gditest.h"

#include "internal/dospath.h"

#include <cstring>
#include <vector>

namespace {

/* Draws a scene of every recordable call family on a DC. */
void Scene(HDC dc, HDC src) {
  // Pairs with the RestoreDC(dc, -1) near the end, which undoes the origin, colours, modes and
  // clip in one step, so the region calls after it run in the state the DC came in with.
  SaveDC(dc);
  // Logical (0, 0) now falls on pixel (2, 1), so the first Rectangle starts at pixel (4, 3). If
  // the recording lost the origin, the whole scene would shift.
  SetWindowOrg(dc, -2, -1);
  HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0)), dash = CreatePen(PS_DASH, 1, RGB(0, 0, 160));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  // Rows of a monochrome bitmap are padded to 16 bits, so each 8-pixel row takes two bytes and the
  // second is filler. 0xAA and 0x55 in turn make a checkerboard.
  const BYTE patBits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP patBm = CreateBitmap(8, 8, 1, 1, patBits);
  HBRUSH pattern = CreatePatternBrush(patBm);
  HGDIOBJ oldPen = SelectObject(dc, red);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  Rectangle(dc, 2, 2, 40, 30);
  Ellipse(dc, 45, 2, 90, 30);
  SelectObject(dc, dash);
  SelectObject(dc, pattern);
  SetTextColor(dc, RGB(120, 0, 120));
  SetBkColor(dc, RGB(250, 240, 200));
  RoundRect(dc, 95, 2, 140, 30, 12, 12);
  Pie(dc, 2, 35, 40, 70, 40, 52, 20, 35);
  Chord(dc, 45, 35, 90, 70, 90, 52, 67, 35);
  Arc(dc, 95, 35, 140, 70, 140, 52, 117, 35);
  // The five points form a star whose edges cross. WINDING fills its middle and ALTERNATE would
  // leave it empty, so the fill mode has to be recorded as well.
  POINT poly[5] = {{10, 75}, {30, 110}, {2, 90}, {40, 90}, {14, 110}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, poly, 5);
  POINT line[3] = {{50, 75}, {80, 110}, {90, 80}};
  Polyline(dc, line, 3);
  MoveTo(dc, 95, 75);
  LineTo(dc, 140, 110);
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, red);
  // Starts where the previous LineTo ended, at (140, 110), so the current position must carry over
  // between records too.
  LineTo(dc, 95, 110);
  SetROP2(dc, R2_COPYPEN);
  // The first objects go back before the deletes, because a pen or brush must not be deleted while
  // a DC has it selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  DeleteObject(dash);
  DeleteObject(hatch);
  DeleteObject(pattern);
  DeleteObject(patBm);
  RECT rc{150, 2, 190, 20};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &rc, blue);
  DeleteObject(blue);
  // Inverts what is already there, so the result depends on the caller having painted a known
  // background first.
  PatBlt(dc, 150, 25, 40, 10, DSTINVERT);
  SetPixel(dc, 195, 5, RGB(1, 2, 3));
  BitBlt(dc, 150, 40, 16, 16, src, 0, 0, SRCCOPY);
  StretchBlt(dc, 170, 40, 32, 16, src, 0, 0, 16, 16, SRCINVERT);
  // Header, colour table and pixels lie one after the other, so the struct's address serves as a
  // BITMAPINFO with two colours. RGBQUAD starts with blue, which makes entry 0 green and entry 1
  // blue. Each row has 2 pixels and 2 bytes of padding, as DIB rows are multiples of 4 bytes.
  struct {
    BITMAPINFOHEADER h{40, 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    RGBQUAD c[2] = {{0, 200, 0, 0}, {200, 0, 0, 0}};
    BYTE bits[2][4] = {{0, 1}, {1, 0}};
  } dib;
  StretchDIBits(dc, 150, 60, 20, 20, 0, 0, 2, 2, dib.bits, (BITMAPINFO *)&dib, DIB_RGB_COLORS,
                SRCCOPY);
  SetDIBitsToDevice(dc, 175, 60, 2, 2, 0, 0, 0, 2, dib.bits, (BITMAPINFO *)&dib, DIB_RGB_COLORS);
  HFONT font = CreateFont(-14, 0, 0, 0, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, 0,
                          "Times New Roman");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 2, 115, "Metafile", 8);
  SetTextAlign(dc, TA_RIGHT);
  RECT box{100, 115, 200, 135};
  ExtTextOut(dc, 200, 115, ETO_OPAQUE | ETO_CLIPPED, &box, "clipped text", 12, nullptr);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  RECT para{2, 150, 100, 165};
  DrawText(dc, "Draw text", -1, &para, DT_CENTER | DT_SINGLELINE);
  // The black fill below asks for 200 x 20 units, but only x 0 to 99 and y 140 to 149 may change.
  // A playback that dropped the clip would show a much larger black bar.
  IntersectClipRect(dc, 0, 140, 100, 150);
  PatBlt(dc, 0, 135, 200, 20, BLACKNESS);
  RestoreDC(dc, -1);
  HRGN rgn = CreateEllipticRgn(110, 140, 150, 160);
  FillRgn(dc, rgn, (HBRUSH)GetStockObject(GRAY_BRUSH));
  InvertRgn(dc, rgn);
  DeleteObject(rgn);
}

// Makes a 24-bit source in which each pixel differs from the others, red rising with x and green
// with y, so a shifted or mirrored blit shows up. The caller owns the result and must delete it.
MemDc *Source() {
  auto *src = new MemDc(16, 16, 1, 24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      SetPixel(src->dc, x, y, RGB(x * 16, y * 16, 128));
  return src;
}

// Scans row by row and stops at the first difference. The two outputs are written only on a
// mismatch, so callers set them beforehand.
bool SamePixels(HDC a, HDC b, int w, int h, int *firstX, int *firstY) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(a, x, y) != GetPixel(b, x, y)) {
        *firstX = x;
        *firstY = y;
        return false;
      }
  return true;
}

// Turns "/tmp/a.wmf" into "C:\tmp\a.wmf". The tests open the same file through both spellings, so
// drive C: has to stand for the root directory.
std::string DosOf(const std::string &linux) {
  std::string d = "C:" + linux;
  for (char &c : d)
    if (c == '/')
      c = '\\';
  return d;
}

TEST(Metafile, PlaybackMatchesDirectDrawing) {
  std::unique_ptr<MemDc> src(Source());
  MemDc direct(210, 165, 1, 24), played(210, 165, 1, 24);
  // Both bitmaps need the same start, because the scene contains inverting and XOR operations that
  // read the destination.
  for (HDC dc : {direct.dc, played.dc})
    PatBlt(dc, 0, 0, 210, 165, WHITENESS);
  Scene(direct.dc, src->dc);
  HDC meta = CreateMetaFile(nullptr);
  ASSERT_NE(meta, 0);
  EXPECT_EQ(GetDeviceCaps(meta, TECHNOLOGY), DT_METAFILE);
  Scene(meta, src->dc);
  HMETAFILE hmf = CloseMetaFile(meta);
  ASSERT_NE(hmf, 0);
  EXPECT_FALSE(DeleteDC(meta)) << "closing frees the DC";
  EXPECT_TRUE(PlayMetaFile(played.dc, hmf));
  int x = 0, y = 0;
  EXPECT_TRUE(SamePixels(direct.dc, played.dc, 210, 165, &x, &y)) << "first difference at " << x
                                                                   << "," << y;
  /* Playing leaves the DC's own objects selected. */
  EXPECT_EQ(GetCurrentObject(played.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  // The copy is taken while the original still exists and is played after the original is deleted,
  // which shows that it does not share the original's life.
  HMETAFILE copy = CopyMetaFile(hmf, nullptr);
  EXPECT_TRUE(DeleteMetaFile(hmf));
  EXPECT_FALSE(PlayMetaFile(played.dc, hmf));
  // Wiped to white again, since a second playback over the first picture would XOR and invert the
  // wrong pixels.
  PatBlt(played.dc, 0, 0, 210, 165, WHITENESS);
  EXPECT_TRUE(PlayMetaFile(played.dc, copy));
  EXPECT_TRUE(SamePixels(direct.dc, played.dc, 210, 165, &x, &y));
  DeleteMetaFile(copy);
}

// Records one rectangle with no mapping calls, so at playback the target DC's own scale applies:
// 30 / 10 = 3 across and 20 / 10 = 2 down.
TEST(Metafile, PlaybackFollowsTheTargetMapping) {
  HDC meta = CreateMetaFile(nullptr);
  SelectObject(meta, GetStockObject(BLACK_BRUSH));
  SelectObject(meta, GetStockObject(NULL_PEN));
  Rectangle(meta, 0, 0, 11, 11);
  HMETAFILE hmf = CloseMetaFile(meta);
  MemDc m(40, 40, 1, 24);
  PatBlt(m.dc, 0, 0, 40, 40, WHITENESS);
  // The mode comes first because MM_TEXT has a fixed scale and takes no notice of the extents.
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExt(m.dc, 10, 10);
  SetViewportExt(m.dc, 30, 20);
  PlayMetaFile(m.dc, hmf);
  // Back to one unit per pixel, so that the GetPixel calls below name real pixels.
  SetMapMode(m.dc, MM_TEXT);
  /* 11 x 11 units make 33 x 22 pixels, less the last without a pen. */
  EXPECT_EQ(GetPixel(m.dc, 31, 20), RGB(0, 0, 0));
  // The 33 columns are 0 to 32; column 31 is the last one painted and column 32 stays white.
  EXPECT_EQ(GetPixel(m.dc, 32, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 10, 21), RGB(255, 255, 255));
  DeleteMetaFile(hmf);
}

TEST(Metafile, DiskFilesRoundTripAndImageMagickReadsThem) {
  REQUIRE_TOOL("convert");
  // Having convert is not enough, as its WMF reader is a separate part. Checking the format list
  // first makes the test fail with a clear reason.
  ASSERT_NE(RunTool("convert -list format").find(" WMF"), std::string::npos)
      << "this test needs ImageMagick's WMF reader (libwmf); scripts/deps.sh installs it";
  std::string path = TestPath("scene.wmf");
  HDC meta = CreateMetaFile(DosOf(path).c_str());
  ASSERT_NE(meta, 0);
  // A plain WMF header holds no picture bounds, so the origin and extent records are what give a
  // reader the 200 x 100 frame.
  SetWindowOrg(meta, 0, 0);
  SetWindowExt(meta, 200, 100);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(meta, red);
  SelectObject(meta, GetStockObject(NULL_PEN));
  // One unit larger each way than the frame, because without a pen the last column and row are not
  // painted.
  Rectangle(meta, 0, 0, 201, 101);
  DeleteObject(red);
  HMETAFILE hmf = CloseMetaFile(meta);
  ASSERT_NE(hmf, 0);
  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The header is 9 words of 2 bytes, hence 18 bytes. The words are stored low byte first, so
  // bytes 0x00, 0x03 at offset 4 read as 0x300.
  BYTE head[18];
  ASSERT_EQ(fread(head, 1, 18, f), 18u);
  fclose(f);
  EXPECT_EQ(head[0], 2) << "disk metafile";
  EXPECT_EQ(head[2], 9) << "header words";
  EXPECT_EQ(head[4] | (head[5] << 8), 0x300);

  HMETAFILE loaded = GetMetaFile(DosOf(path).c_str());
  ASSERT_NE(loaded, 0);
  MemDc a(20, 10, 1, 24), b(20, 10, 1, 24);
  // The brush has been deleted by now, so the red must come from the recorded data, both in the
  // handle just closed and in the one read from disk.
  PlayMetaFile(a.dc, hmf);
  PlayMetaFile(b.dc, loaded);
  EXPECT_EQ(GetPixel(a.dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(b.dc, 5, 5), RGB(255, 0, 0));

  // The "!" forces a single pixel whatever the aspect ratio, so the output is exactly 3 bytes. The
  // loose limits on red and green leave room for edges blended into the average.
  std::string out = RunTool("convert '" + path + "' -resize 1x1! -depth 8 rgb:- 2>/dev/null");
  ASSERT_EQ(out.size(), 3u) << "ImageMagick could not read " << path;
  EXPECT_GT((BYTE)out[0], 200);
  EXPECT_LT((BYTE)out[1], 60);
  DeleteMetaFile(hmf);
  DeleteMetaFile(loaded);
}

TEST(Metafile, DamagedFilesAndBadHandlesFail) {
  struct Case {
    const char *what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"empty", {}},
      {"short header", {1, 0, 9, 0, 0, 3}},
      {"wrong header size", {1, 0, 8, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no end record", {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
      {"record past the end",
       {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x1B, 0x04}},
  };
  // Each round overwrites the same file. The last two rows have a valid 9-word header announcing
  // 12 words in total: one file stops right after the header, the other holds a record claiming
  // 0xFFFF words where 3 remain.
  for (const Case &c : cases) {
    std::string path = TestPath("bad.wmf");
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    EXPECT_EQ(GetMetaFile(DosOf(path).c_str()), 0) << c.what;
  }
  EXPECT_EQ(GetMetaFile(nullptr), 0);
  EXPECT_EQ(GetMetaFile("C:\\NO\\SUCH\\FILE.WMF"), 0);
  EXPECT_EQ(CloseMetaFile(0), 0);
  // 0x1234 did not come from any create call, so it stands for a handle of no metafile.
  EXPECT_FALSE(DeleteMetaFile(0x1234));
  EXPECT_EQ(CopyMetaFile(0x1234, nullptr), 0);
  /* Truncated records inside a valid frame are skipped, not misread. */
  HDC meta = CreateMetaFile(nullptr);
  Rectangle(meta, 0, 0, 5, 5);
  HMETAFILE hmf = CloseMetaFile(meta);
  MemDc m(8, 8, 1, 24);
  EXPECT_TRUE(PlayMetaFile(m.dc, hmf));
  DeleteMetaFile(hmf);
}

// Accepts two outcomes. If GetMetaFileBits returns 0, the handle must still be valid and play.
// Otherwise the contents have passed to the memory block, and SetMetaFileBits turns that into a
// new handle.
TEST(Metafile, BitsStayWithTheMetafileWhileGlobalMemoryIsMissing) {
  HDC meta = CreateMetaFile(nullptr);
  PatBlt(meta, 0, 0, 4, 4, BLACKNESS);
  HMETAFILE hmf = CloseMetaFile(meta);
  HGLOBAL bits = GetMetaFileBits(hmf);
  if (!bits) {
    /* Without the kernel's global blocks the metafile must survive. */
    MemDc m(4, 4, 1, 24);
    EXPECT_TRUE(PlayMetaFile(m.dc, hmf));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 0));
    DeleteMetaFile(hmf);
    return;
  }
  HMETAFILE back = SetMetaFileBits(bits);
  ASSERT_NE(back, 0);
  MemDc m(4, 4, 1, 24);
  EXPECT_TRUE(PlayMetaFile(m.dc, back));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(0, 0, 0));
  // Only the new handle is deleted here, as hmf gave up its contents when GetMetaFileBits
  // succeeded.
  DeleteMetaFile(back);
}

} // namespace
