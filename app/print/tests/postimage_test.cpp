/* The hexadecimal image senders on the PostScript printer: every form's
 * samples as Ghostscript renders them (also under the Level 1 trap), the
 * byte maps of calibration by the program and dot gain, rows too wide
 * for one pass-through, and the failures that leave no job. */
#include "postimagefixture.h"

#include "cms.h"

namespace {

enum Form { kGray, kRgb, kPlanes, kCmyk8, kCmyk1 };

const char *Name(Form f) {
  static const char *names[] = {"gray", "RGB", "eight-colour planes", "8-bit plates", "one-bit plates"};
  return names[f];
}

class PostImageSend : public PostTest {
protected:
  static constexpr int kX = 10, kY = 20;

  static int Planes(Form f) { return f == kPlanes ? 3 : f == kCmyk8 || f == kCmyk1 ? 4 : 1; }
  static short Bits(Form f) { return f == kRgb ? 24 : f == kPlanes || f == kCmyk1 ? 1 : 8; }
  /* Plane k's value at (x, y): random bits of the seed. */
  static DWORD Value(Form f, unsigned seed, int k, int x, int y) {
    DWORD v = Random(seed + 17 * k, x, y);
    short bits = Bits(f);
    return bits == 1 ? v & 1 : bits == 24 ? v & 0xFFFFFF : v & 0xFF;
  }
  std::vector<short> Make(Form f, int w, int h, unsigned seed) {
    std::vector<short> ids;
    for (int k = 0; k < Planes(f); k++)
      ids.push_back(Buffer(Bits(f), w, h, [=](int x, int y) { return Value(f, seed, k, x, y); }));
    return ids;
  }
  /* Sends the form's buffers of width w, rows rows of them (more than
   * they have: a row the store cannot deliver), at one device pixel a
   * pixel. */
  short Send(HDC dc, Form f, const std::vector<short> &ids, int w, int rows) {
    std::vector<ROWCURSOR *> c;
    for (short id : ids)
      c.push_back(Rows(id));
    switch (f) {
    case kGray:
    case kRgb:
      return PostSendImageRows(dc, kX, kY, w, rows, w, rows, c[0], f == kRgb);
    case kPlanes:
      return PostSendPlaneRows(dc, kX, kY, w, rows, c[0], c[1], c[2]);
    case kCmyk8:
      return PostSendCmykRows(dc, kX, kY, w, rows, w, rows, c[0], c[1], c[2], c[3]);
    case kCmyk1:
      return PostSendCmykPlaneRows(dc, kX, kY, w, rows, c[0], c[1], c[2], c[3]);
    }
    return 0;
  }
  /* What the page shows at image pixel (x, y): 0xRRGGBB for the
   * rendered forms, the plate value (255 - ink) of plate k for plates. */
  static DWORD Expected(Form f, unsigned seed, int k, int x, int y) {
    switch (f) {
    case kGray:
      return Value(f, seed, 0, x, y) * 0x010101u;
    case kRgb:
      return Value(f, seed, 0, x, y);
    case kPlanes:
      return (Value(f, seed, 0, x, y) ? 0xFF0000u : 0) | (Value(f, seed, 1, x, y) ? 0xFF00u : 0) |
             (Value(f, seed, 2, x, y) ? 0xFFu : 0);
    case kCmyk8:
      return 255 - Value(f, seed, k, x, y);
    case kCmyk1:
      return Value(f, seed, k, x, y) ? 0 : 255;
    }
    return 0;
  }
  /* Counts the pixels of a w x h image that differ from want. */
  static int Mismatches(Form f, const std::string &file, int w, int h,
                        const std::function<DWORD(int k, int x, int y)> &want) {
    POINT o = Offset();
    int bad = 0;
    if (f == kCmyk8 || f == kCmyk1) {
      Plates p = Separations(file);
      if (p.w < o.x + kX + w || p.h < o.y + kY + h)
        return -1;
      for (int k = 0; k < 4; k++)
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++)
            bad += p.At(k, o.x + kX + x, o.y + kY + y) != want(k, x, y);
      return bad;
    }
    ps::Render r = Render(file);
    if (r.w < o.x + kX + w || r.h < o.y + kY + h)
      return -1;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        bad += r.At(o.x + kX + x, o.y + kY + y) != want(0, x, y);
    return bad;
  }
};

TEST_F(PostImageSend, EveryFormRendersItsSamplesExactly) {
  for (Form f : {kGray, kRgb, kPlanes, kCmyk8, kCmyk1}) {
    SCOPED_TRACE(Name(f));
    const int w = 37, h = 23;
    std::vector<short> ids = Make(f, w, h, 5);
    short result = 1;
    std::string file = Job([&](HDC dc) { return Send(dc, f, ids, w, h); }, &result);
    CloseRows();
    ASSERT_EQ(result, 0);
    ASSERT_FALSE(file.empty());
    std::vector<size_t> lines = HexLines(file);
    size_t perRow = f == kGray ? w * 2 : f == kRgb ? w * 6 : f == kCmyk8 ? w * 2 : (w + 7) / 8 * 2;
    EXPECT_EQ(lines, std::vector<size_t>((size_t)h * Planes(f), perRow))
        << "one line per row and plane";
    EXPECT_EQ(Mismatches(f, file, w, h, [&](int k, int x, int y) { return Expected(f, 5, k, x, y); }), 0);
  }
}

TEST_F(PostImageSend, CurvesAndDotGainMapTheBytes) {
  /* Curve k of five: gray, then cyan (or red), magenta (green), yellow
   * (blue), black, each its own map. */
  auto curve = [](int k, int v) { return (BYTE)(k == 0 ? 255 - v : (v * (k + 1) / 6 + 7 * k) & 0xFF); };
  HGLOBAL savedInk = InkTables;
  WORD savedStamp = InkTablesStamp;
  HGLOBAL ink = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * 512);
  LPBYTE t = (LPBYTE)GlobalLock(ink);
  for (int p = 0; p < 4; p++)
    for (int v = 0; v < 256; v++)
      t[512 * p + 256 + v] = (BYTE)(v * (p + 1) / 5); /* plate p's compensation */
  GlobalUnlock(ink);
  auto comp = [](int p, int v) { return v * (p + 1) / 5; };

  struct Case {
    const char *what;
    Form form;
    int width;
    bool calibrate, dotGain, four, cmykView;
    std::function<DWORD(int k, DWORD v)> want; /* plate k's (or the pixel's) value for v */
  } cases[] = {
      {"gray by the gray curve", kGray, 40, true, false, false, false, [&](int, DWORD v) { return curve(0, v) * 0x010101u; }},
      {"gray with dot gain of black", kGray, 40, false, true, false, false,
       [&](int, DWORD v) { return (DWORD)(255 - comp(3, 255 - v)) * 0x010101u; }},
      /* The plates of a view that shows a CMYK image were made for the
       * press already. */
      {"gray while a CMYK view is active", kGray, 40, false, true, false, true,
       [&](int, DWORD v) { return v * 0x010101u; }},
      /* A plate of CMYK four pages (magenta): dot gain of its own plate,
       * then its own curve, in the normal and the wide form alike. */
      {"magenta plate", kGray, 40, true, true, true, false,
       [&](int, DWORD v) { return curve(2, 255 - comp(1, 255 - v)) * 0x010101u; }},
      {"magenta plate, wide rows", kGray, 16001, true, true, true, false,
       [&](int, DWORD v) { return curve(2, 255 - comp(1, 255 - v)) * 0x010101u; }},
      /* RGB: each channel's curve, then the gray curve; never dot gain. */
      {"RGB", kRgb, 40, true, true, false, false,
       [&](int, DWORD v) {
         DWORD out = 0;
         for (int c = 0; c < 3; c++)
           out = out << 8 | curve(0, curve(c + 1, (v >> (16 - 8 * c)) & 0xFF));
         return out;
       }},
      /* Plates hold ink, the curves work on gray: 255 - curve[255 - ink],
       * which tiffsep shows as 255 - that. */
      {"8-bit plates", kCmyk8, 40, true, false, false, false, [&](int k, DWORD v) { return (DWORD)curve(k + 1, 255 - v); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Curves(5, curve);
    PrintJob.calibrate = c.calibrate;
    PrintLayout.cmykFourPages = c.four;
    PrintJob.plate = c.four ? PRINT_PLATE_M : PRINT_PLATE_K;
    InkTables = c.dotGain ? ink : savedInk;
    InkTablesStamp = c.dotGain ? 1 : INK_DEFAULT_STAMP;
    HWND view = c.cmykView ? View(BufCreate(32, 8, 8, 1, 4, 0), DOC_CMYK, "cmyk.tif") : 0;
    const int h = 3;
    std::vector<short> ids = Make(c.form, c.width, h, 9);
    short result = 1;
    std::string file = Job([&](HDC dc) { return Send(dc, c.form, ids, c.width, h); }, &result);
    CloseRows();
    InkTables = savedInk;
    InkTablesStamp = savedStamp;
    if (view)
      SendMessage(view, WM_CLOSE, 0, 0);
    ASSERT_EQ(result, 0);
    int shown = std::min(c.width, 400);
    EXPECT_EQ(Mismatches(c.form, file, shown, h,
                         [&](int k, int x, int y) { return c.want(k, Value(c.form, 9, k, x, y)); }),
              0);
  }
  GlobalFree(ink);
}

TEST_F(PostImageSend, WideRowsGoInPiecesOfAtMost32002Bytes) {
  struct Case {
    Form form;
    int width;
    std::vector<size_t> row; /* the digits of each line of one row */
  } cases[] = {
      {kGray, 16000, {32000}},
      {kGray, 16001, {16001, 16001}},
      {kRgb, 5300, {31800}},
      {kRgb, 5301, {15903, 15903}},
      {kRgb, 12000, {24000, 24000, 24000}},
      {kGray, 32767, {21844, 21845, 21845}},
      /* Each plate's row in halves too: a 32,767-pixel plate would have
       * overflowed the 16-bit count. */
      {kCmyk8, 16001, {16001, 16001, 16001, 16001, 16001, 16001, 16001, 16001}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.form) << " " << c.width);
    const int h = 2;
    std::vector<short> ids = Make(c.form, c.width, h, 3);
    short result = 1;
    std::string file = Job([&](HDC dc) { return Send(dc, c.form, ids, c.width, h); }, &result);
    CloseRows();
    ASSERT_EQ(result, 0);
    std::vector<size_t> want;
    for (int y = 0; y < h; y++)
      want.insert(want.end(), c.row.begin(), c.row.end());
    EXPECT_EQ(HexLines(file), want);
    /* The rows still start where they should: the visible part of both. */
    EXPECT_EQ(Mismatches(c.form, file, 400, h, [&](int k, int x, int y) { return Expected(c.form, 3, k, x, y); }),
              0);
  }
}

TEST_F(PostImageSend, AFailedRowOrACancelLeavesNoJob) {
  for (Form f : {kGray, kRgb, kPlanes, kCmyk8, kCmyk1}) {
    for (bool cancel : {false, true}) {
      SCOPED_TRACE(testing::Message() << Name(f) << (cancel ? " cancelled" : " with a missing row"));
      const int w = 20, h = 4;
      std::vector<short> ids = Make(f, w, h, 1);
      short result = 1;
      std::string file = Job(
          [&](HDC dc) {
            /* Cancelled at once: the first row is the last sent. */
            PrintJob.abort = cancel;
            short r = Send(dc, f, ids, w, cancel ? h : h + 1);
            PrintJob.abort = FALSE;
            return r;
          },
          &result);
      CloseRows();
      EXPECT_EQ(result, cancel ? PRINT_ERR_CANCEL : PRINT_ERR_ROW);
      EXPECT_TRUE(file.empty()) << "the spooler dropped the job";
    }
  }
}

} // namespace
