/* Text rendering and the text files: line breaks of every kind, the font
 * height in 32 bits with its refusal, masks against the same string drawn
 * here through the platform's GDI, outline and shadow sizes (shadow
 * offsets beyond 327 pixels among them), alignment, the line limit, and
 * loading and saving text files. Faces are the ones the platform offers,
 * found by enumeration. */
#include "shellfixture.h"

#include "bufstore.h"
#include "paint.h"
#include "texttool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// first of the pair says whether a raster face is wanted, and second keeps the first matching name
// while the enumeration runs on.
int CALLBACK PickFace(const LOGFONT *lf, const TEXTMETRIC *, int type, LPARAM data) {
  auto *want = (std::pair<bool, std::string> *)data;
  if (want->second.empty() && ((type & RASTER_FONTTYPE) != 0) == want->first)
    want->second = lf->lfFaceName;
  return 1;
}

/* The first face of the kind the platform enumerates. */
std::string FirstFace(bool raster) {
  std::pair<bool, std::string> want{raster, ""};
  HDC dc = GetDC(0);
  EnumFontFamilies(dc, nullptr, PickFace, (LPARAM)&want);
  ReleaseDC(0, dc);
  return want.second;
}

// A picture with one byte a pixel and the inclusive box around its ink. The box is valid only
// after Bound, and only if ink was found.
struct Ink {
  int w = 0, h = 0;
  std::vector<BYTE> px; /* one byte a pixel */
  int left = 0, top = 0, right = -1, bottom = -1;
  // Takes every pixel of value at or more, so 1 finds all ink, 128 finds text and shadow, and 255
  // leaves out the text of a shadowed mask. Without a match right and bottom stay -1 and the width
  // comes out negative, so test right before using the box.
  void Bound(BYTE at) {
    left = w, top = h, right = bottom = -1;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (px[(size_t)y * w + x] >= at) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
  }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// Copies the mask and leaves the buffer to the caller, who still has to free it.
Ink ReadMask(short mask) {
  Ink ink;
  short w = 0, h = 0;
  BufGetSize(mask, &w, &h, nullptr);
  ink.w = w, ink.h = h;
  ink.px.resize((size_t)w * h);
  ROWCURSOR c;
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns one.
  EXPECT_EQ(BufOpenRows(mask, 0, BUF_READ, -1, &c), 1);
  for (int y = 0; y < h; y++)
    std::copy_n(BufNextRow(&c), w, ink.px.begin() + (long)y * w);
  BufCloseRows(&c);
  return ink;
}

/* The string drawn here with the platform's GDI: 255 where ink is. */
Ink DrawReference(const std::string &face, short points, float dpi, const std::string &text) {
  LOGFONT lf{};
  // A negative height asks for the character height rather than the cell height. The division
  // truncates: 12 points at 100 dpi give 1200 / 72 = 16 pixels, and 36 points give 50.
  lf.lfHeight = (short)(-(long)points * (long)dpi / 72);
  lf.lfWeight = FW_NORMAL;
  lstrcpyn(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirect(&lf);
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  HFONT old = (HFONT)SelectObject(dc, font);
  DWORD e = GetTextExtent(dc, text.c_str(), (int)text.size());
  Ink ink;
  // The extent packs the width in the low word and the height in the high word. The 16 extra
  // columns leave room for a glyph that reaches past its advance width.
  ink.w = LOWORD(e) + 16, ink.h = HIWORD(e);
  HBITMAP bm = CreateBitmap(ink.w, ink.h, 1, 1, nullptr);
  HBITMAP oldBm = (HBITMAP)SelectObject(dc, bm);
  // In the one-bit bitmap white is 1, so the black text clears bits; that is why a set bit is read
  // as 0 and a clear one as 255 below.
  PatBlt(dc, 0, 0, ink.w, ink.h, WHITENESS);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 0, 0, text.c_str(), (int)text.size());
  // Bitmap rows are padded to whole 16-bit words: a width of 17 gives 32 / 16 x 2 = 4 bytes.
  const int stride = (ink.w + 15) / 16 * 2;
  std::vector<BYTE> bits((size_t)stride * ink.h);
  GetBitmapBits(bm, (LONG)bits.size(), bits.data());
  ink.px.resize((size_t)ink.w * ink.h);
  // The leftmost pixel is the high bit of its byte: x = 10 is tested in byte 1 with 0x80 >> 2 =
  // 0x20.
  for (int y = 0; y < ink.h; y++)
    for (int x = 0; x < ink.w; x++)
      ink.px[(size_t)y * ink.w + x] = (bits[(size_t)y * stride + x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
  // The old objects go back into the device context first, because GDI objects should not be
  // deleted while they are selected.
  SelectObject(dc, oldBm);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteObject(font);
  DeleteDC(dc);
  ReleaseDC(0, screen);
  return ink;
}

class TextRenderTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    VmInit();
    // Taken before the assertion on the face, so TearDown has valid options to restore even when
    // SetUp stops early.
    saved_ = RibbonTextOptions;
    face_ = FirstFace(false);
    ASSERT_FALSE(face_.empty()) << "the platform offers no scalable face";
    RibbonTextOptions = TextOptionsRec{};
    RibbonTextOptions.align = TEXT_ALIGN_LEFT;
    RibbonTextOptions.entry = TEXT_ENTRY_MASK;
    RibbonTextOptions.size = 24;
    lstrcpyn(RibbonTextOptions.face, face_.c_str(), TEXT_FACE_SIZE);
    TextState.font = LOGFONT{};
    lstrcpyn(TextState.font.lfFaceName, face_.c_str(), LF_FACESIZE);
    TextState.resolution = 72.0f;
  }
  void TearDown() override {
    if (TextState.text)
      GlobalFree(TextState.text);
    // The handle is cleared after the free, otherwise the next SetText would free the same block
    // again.
    TextState.text = 0;
    RibbonTextOptions = saved_;
    VmShutdown();
    ShellTest::TearDown();
  }
  // Replaces the stored text and cuts it at TEXT_MAX_CHARS characters; the 1 added is for the
  // terminator.
  static void SetText(const std::string &s) {
    if (TextState.text)
      GlobalFree(TextState.text);
    TextState.text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TEXT_BLOCK_BYTES);
    lstrcpyn((LPSTR)GlobalLock(TextState.text), s.c_str(), TEXT_MAX_CHARS + 1);
    GlobalUnlock(TextState.text);
  }
  /* The mask of s with the current options, or the error. */
  static short Render(const std::string &s, Ink *ink = nullptr) {
    SetText(s);
    short mask = TextRenderMask(0, 0);
    if (mask > 0) {
      if (ink)
        *ink = ReadMask(mask);
      BufFree(mask);
    }
    // On success the buffer has already been freed, so callers may test the sign of this number
    // but not use it as a buffer. The pixels come back through ink.
    return mask;
  }
  TextOptionsRec saved_;
  std::string face_;
};

TEST_F(TextRenderTest, EachBreakKindEndsOneLine) {
  // CR LF counts as one break, but LF CR as two, which leaves an empty line between. A break at
  // the end opens a last empty line, and an empty text still has one line.
  struct Case {
    const char *text;
    short lines;
    std::vector<std::string> parts;
  } cases[] = {
      {"ab\r\ncd", 2, {"ab", "cd"}},      {"ab\rcd", 2, {"ab", "cd"}},
      {"ab\ncd", 2, {"ab", "cd"}},        {"ab\r\n\r\ncd", 3, {"ab", "", "cd"}},
      {"ab\n\rcd", 3, {"ab", "", "cd"}},  {"ab\r\n", 2, {"ab", ""}},
      {"", 1, {""}},                      {"\n\nx", 3, {"", "", "x"}},
  };
  for (const Case &c : cases) {
    const short n = (short)strlen(c.text);
    ASSERT_EQ(TextCountLines(c.text, n), c.lines) << c.text;
    for (short i = 0; i < c.lines; i++) {
      // Starts at an impossible position so that a call that fails to set it does not pass as a
      // line at 0.
      short start = -1;
      const short len = TextLineAt(c.text, n, i, &start);
      EXPECT_EQ(std::string(c.text + start, len), c.parts[i]) << c.text << " line " << i;
    }
  }
}

TEST_F(TextRenderTest, FontHeightIn32BitsAndRefusedFromSixteenThousand) {
  // The height is points x dpi / 72, truncated and negated: 3839 at 300 dpi is 15995.8 and gives
  // -15995, while 3840 reaches 16,000 and is refused. One point at 10 dpi would truncate to 0, and
  // the result is 1 instead.
  struct Case {
    short points;
    float dpi;
    short result, height;
  } cases[] = {
      {12, 300.0f, 1, -50},   {1, 10.0f, 1, 1},       {36, 100.0f, 1, -50},
      {3839, 300.0f, 1, -15995}, {3840, 300.0f, TEXT_ERR_TALL, 0}, {15000, 300.0f, TEXT_ERR_TALL, 0},
  };
  for (const Case &c : cases) {
    short h = 0;
    EXPECT_EQ(TextFontHeight(c.points, c.dpi, &h), c.result) << c.points << " at " << c.dpi;
    // After a refusal the height is not checked, only the error code.
    if (c.result == 1) {
      EXPECT_EQ(h, c.height) << c.points << " at " << c.dpi;
    }
  }
  /* 15,000 points at 300 dpi wrapped to a 3,036-pixel cell in 16 bits. */
  RibbonTextOptions.size = 15000;
  // The true height is 62,500 pixels; taken as a signed 16-bit number that is 62,500 - 65,536 =
  // -3,036. Here the refusal has to come through the whole rendering.
  TextState.resolution = 300.0f;
  EXPECT_EQ(Render("A"), TEXT_ERR_TALL);
}

TEST_F(TextRenderTest, MaskMatchesTheStringDrawnThroughTheGdi) {
  for (short points : {12, 36}) {
    for (const char *s : {"Lumivex", "Ag7#"}) {
      RibbonTextOptions.size = points;
      TextState.resolution = 100.0f;
      Ink mask;
      ASSERT_GT(Render(s, &mask), 0);
      Ink ref = DrawReference(face_, points, 100.0f, s);
      // Both pictures are reduced to their ink boxes, and the pixels are compared from the box
      // corners, so different margins do not matter.
      mask.Bound(1);
      ref.Bound(1);
      // The sizes are asserted, not just expected, because the loops below index both pictures by
      // the reference's size.
      ASSERT_EQ(mask.Width(), ref.Width()) << s << " " << points;
      ASSERT_EQ(mask.Height(), ref.Height()) << s << " " << points;
      /* The mask keeps one pixel around the ink where there is room. */
      EXPECT_EQ(mask.w, mask.Width() + (mask.left > 0 ? 1 : 0) + 1);
      for (int y = 0; y < ref.Height(); y++)
        for (int x = 0; x < ref.Width(); x++)
          ASSERT_EQ(mask.px[(size_t)(mask.top + y) * mask.w + mask.left + x],
                    ref.px[(size_t)(ref.top + y) * ref.w + ref.left + x])
              << s << " at " << x << "," << y;
    }
  }
}

TEST_F(TextRenderTest, OutlineAndShadowSizes) {
  TextState.resolution = 72.0f;
  RibbonTextOptions.size = 30;
  // The plain text is the baseline; each row below states how much its ink box grows from this
  // one.
  Ink plain;
  ASSERT_GT(Render("HI", &plain), 0);
  plain.Bound(1);
  // At 72 dpi the offsets are pixels. A positive x goes right and a positive y goes up, so (-8,
  // -6) lies left and below. An outline adds one pixel on every side, hence 2 and 2. In the last
  // row 700 / 9 truncates to 77 hundredths a step, and 9 steps make 693, which is 6 whole pixels.
  struct Case {
    const char *what;
    short outline, x, y;
    int addW, addH; /* the ink grows by */
    BOOL shadowRight, shadowBelow;
  } cases[] = {
      /* The trailing offset advances in truncated hundredths: 7 pixels
       * over 9 steps reach 6. */
      {"outline", 1, 0, 0, 2, 2, FALSE, FALSE},
      {"shadow right", 0, 10, 0, 10, 0, TRUE, FALSE},
      {"shadow left below", 0, -8, -6, 8, 6, FALSE, TRUE},
      {"outline shadow", 1, 8, 6, 10, 7, TRUE, FALSE},
  };
  for (const Case &c : cases) {
    RibbonTextOptions.outline = c.outline;
    RibbonTextOptions.shadowX = c.x, RibbonTextOptions.shadowY = c.y;
    Ink ink;
    ASSERT_GT(Render("HI", &ink), 0) << c.what;
    ink.Bound(1);
    EXPECT_EQ(ink.Width(), plain.Width() + c.addW) << c.what;
    EXPECT_EQ(ink.Height(), plain.Height() + c.addH) << c.what;
    // Without a shadow the ink is not stored as the text value, so there is nothing to separate
    // and the checks on sides are skipped.
    if (c.x == 0 && c.y == 0) {
      EXPECT_EQ(std::count(ink.px.begin(), ink.px.end(), TEXT_MASK_TEXT), 0) << c.what;
      continue;
    }
    /* Text 128, shadow 255; the shadow reaches past the text on its side. */
    Ink text = ink, shadow = ink;
    text.Bound(TEXT_MASK_TEXT);
    // Bound takes every value from its threshold up, so 128 would include the shadow's 255.
    // Mapping text to 255 and the rest to 0 lets the next Bound find the text alone.
    for (BYTE &b : text.px)
      b = b == TEXT_MASK_TEXT ? 255 : 0;
    text.Bound(255);
    shadow.Bound(TEXT_MASK_SHADOW);
    // right is still -1 when no text pixel was found, which would make the side checks below
    // meaningless.
    ASSERT_GE(text.right, 0) << c.what;
    if (c.shadowRight) {
      EXPECT_GT(shadow.right, text.right) << c.what;
    } else {
      EXPECT_LT(shadow.left, text.left) << c.what;
    }
    // Only a shadow below is checked vertically; a FALSE here makes no claim about the upper side.
    if (c.shadowBelow) {
      EXPECT_GT(shadow.bottom, text.bottom) << c.what;
    }
  }
}

TEST_F(TextRenderTest, ShadowBeyondThreeHundredTwentySevenPixels) {
  /* 100 by 90 points at 300 dpi: 416 by 375 pixels, whose 37,500
   * hundredths passed 16 bits and sent the extrusion backwards. */
  TextState.resolution = 300.0f;
  RibbonTextOptions.size = 100;
  Ink plain, ink;
  ASSERT_GT(Render(".", &plain), 0);
  RibbonTextOptions.shadowX = 100, RibbonTextOptions.shadowY = 90;
  ASSERT_GT(Render(".", &ink), 0);
  plain.Bound(1);
  ink.Bound(1);
  // 37,500 / 416 truncates to 90 hundredths of a pixel down for each column. Over 416 columns that
  // makes 374 rows, one short of the full 375, so the expected height is computed from the step.
  const long step = 375L * 100 / 416;
  EXPECT_EQ(ink.Width(), plain.Width() + 416);
  EXPECT_EQ(ink.Height(), plain.Height() + step * 416 / 100);
  /* The trail is unbroken: every column between text and shadow end has
   * shadow. */
  for (int x = ink.left; x <= ink.right; x++) {
    // One inked pixel anywhere in the column is enough; the scan stops at the first.
    bool any = false;
    for (int y = 0; y < ink.h && !any; y++)
      any = ink.px[(size_t)y * ink.w + x] != 0;
    ASSERT_TRUE(any) << "gap at column " << x;
  }
}

TEST_F(TextRenderTest, AlignmentOfLinesOfDifferentWidth) {
  RibbonTextOptions.size = 20;
  for (short align : {TEXT_ALIGN_LEFT, TEXT_ALIGN_RIGHT, TEXT_ALIGN_CENTER}) {
    RibbonTextOptions.align = align;
    Ink ink;
    ASSERT_GT(Render("I\r\nIIIIIIII", &ink), 0);
    /* The ink of each line: rows split at the empty band between them. */
    std::vector<std::pair<int, int>> spans;
    int first = -1, last = -1;
    bool inLine = false;
    // Runs one row past the end: that pass scans no columns, so any stays false and the last line
    // is closed like the others.
    for (int y = 0; y <= ink.h; y++) {
      bool any = false;
      for (int x = 0; y < ink.h && x < ink.w; x++)
        if (ink.px[(size_t)y * ink.w + x]) {
          any = true;
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
        }
      // The first empty row after ink ends a line; its left and right ends are stored and reset
      // for the next.
      if (!any && inLine) {
        spans.push_back({first, last});
        first = last = -1;
      }
      inLine = any;
    }
    ASSERT_EQ(spans.size(), 2u) << align;
    if (align == TEXT_ALIGN_LEFT) {
      EXPECT_NEAR(spans[0].first, spans[1].first, 2);
    } else if (align == TEXT_ALIGN_RIGHT) {
      EXPECT_NEAR(spans[0].second, spans[1].second, 2);
    } else {
      // The sum of both ends is twice the middle, which avoids halves; a tolerance of 3 therefore
      // means 1.5 pixels.
      EXPECT_NEAR(spans[0].first + spans[0].second, spans[1].first + spans[1].second, 3);
    }
  }
}

TEST_F(TextRenderTest, FiftyLinesAndNoMore) {
  for (const char *brk : {"\r\n", "\n", "\r"}) {
    std::string fifty = "x";
    // One x is there already, so 49 breaks make 50 lines.
    for (int i = 1; i < 50; i++)
      fifty += std::string(brk) + "x";
    EXPECT_GT(Render(fifty), 0) << "50 lines";
    EXPECT_EQ(Render(fifty + brk + "x"), TEXT_ERR_LINES) << "51 lines";
  }
  // Cleared first so that the code read below must come from this rendering. Text made only of
  // breaks has no line to draw and is an internal error, not an empty mask.
  MsgLastInternalError = 0;
  EXPECT_EQ(Render("\r\n\r\n"), TEXT_ERR_INTERNAL);
  EXPECT_EQ(MsgLastInternalError, TEXT_INTERNAL_NOLINES);
}

TEST_F(TextRenderTest, LineBreaksKeepTheFirstCharacterOfEveryLine) {
  /* The same text with each kind of break renders the same mask. */
  Ink crlf, lf, cr;
  ASSERT_GT(Render("W\r\nWW\r\nW", &crlf), 0);
  ASSERT_GT(Render("W\nWW\nW", &lf), 0);
  ASSERT_GT(Render("W\rWW\rW", &cr), 0);
  // The pixel vectors hold width x height bytes, so their equality together with equal widths also
  // settles the height.
  EXPECT_EQ(lf.px, crlf.px);
  EXPECT_EQ(cr.px, crlf.px);
  EXPECT_EQ(lf.w, crlf.w);
}

TEST_F(TextRenderTest, RasterSizesInPointsSortedWithoutRepeats) {
  // At 96 dpi a height in pixels becomes points by x 72 / 96, truncated: 16 gives 12, 13 gives 9,
  // 11 gives 8 and 1 gives 0.
  TextState.resolution = 96.0f;
  TextSizes.count = 0;
  TextSizes.raster = TRUE;
  for (short height : {16, 11, 13, 11, 1}) {
    LOGFONT lf{};
    lf.lfHeight = height;
    // The callback is called directly with made-up fonts, so the result does not depend on the
    // platform's faces. Its 1 asks the enumeration to go on.
    EXPECT_EQ(ENUMALLSIZE(&lf, nullptr, RASTER_FONTTYPE, 0), 1);
  }
  ASSERT_EQ(TextSizes.count, 3) << "a repeated size and size 0 add nothing";
  LPLOGFONT e = (LPLOGFONT)GlobalLock(TextSizes.block);
  EXPECT_EQ(e[0].lfHeight, 8);
  EXPECT_EQ(e[1].lfHeight, 9);
  EXPECT_EQ(e[2].lfHeight, 12);
  GlobalUnlock(TextSizes.block);
  EXPECT_TRUE(TextSizes.raster);
  // An entry without the raster flag marks the face as scalable by clearing TextSizes.raster.
  LOGFONT scalable{};
  scalable.lfHeight = 20;
  ENUMALLSIZE(&scalable, nullptr, 0, 0);
  EXPECT_FALSE(TextSizes.raster);
  GlobalFree(TextSizes.block);
  // The block was just freed, so the record is reset to keep its handle from being used again.
  TextSizes = TextSizeListRec{0, 0, TRUE, 0};
}

TEST_F(TextRenderTest, HalvingTheResolutionDoublesTheSize) {
  // The current tool is shared state: it is set to the text tool for the two calls and put back at
  // the end.
  const short tool = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_TEXT;
  RibbonTextOptions.size = 12;
  // 12 x 300 / 150 = 24, so the text keeps its size in pixels. The second call would give 24 x 10
  // / 300 = 0.8, which is raised to 1.
  TextRescaleForResolution(300.0f, 150.0f);
  EXPECT_EQ(RibbonTextOptions.size, 24);
  TextRescaleForResolution(10.0f, 300.0f);
  EXPECT_EQ(RibbonTextOptions.size, 1) << "at least 1";
  ToolCurrent.tool = tool;
}

// Adds a directory for text files and a multiline edit to the rendering fixture; loading fills
// this edit and saving reads it.
class TextFileTest : public TextRenderTest {
protected:
  void SetUp() override {
    TextRenderTest::SetUp();
    dir_ = home_ + "/texts";
    std::filesystem::create_directories(dir_);
    edit_ = CreateWindow("EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 100, 100, Frame(), 0, 0, nullptr);
    ASSERT_NE(edit_, 0);
    Shown().clear();
  }
  void TearDown() override {
    // The edit is a child of the frame, and destroying the frame first would destroy it too and
    // leave a dead handle here.
    DestroyWindow(edit_);
    DestroyWindow(frame_);
    TextRenderTest::TearDown();
  }
  // Creates the parent on first use. It is never shown, and the EDIT class serves because the
  // platform has it registered already.
  HWND Frame() {
    if (!frame_)
      frame_ = CreateWindow("EDIT", "", WS_OVERLAPPED, 0, 0, 200, 200, 0, 0, 0, nullptr);
    return frame_;
  }
  std::string Put(const std::string &name, const std::string &bytes) {
    // Binary mode keeps the line breaks exactly as given. The stream is a temporary, so the file
    // is closed and complete before the path is returned.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return Dos(dir_ + "/" + name);
  }
  std::string EditText() {
    char text[TEXT_BLOCK_BYTES * 2];
    GetWindowText(edit_, text, sizeof text);
    return text;
  }
  std::string dir_;
  HWND edit_ = 0, frame_ = 0;
};

TEST_F(TextFileTest, LoadSizesLinesAndBreaks) {
  // 2,047 bytes is the largest file accepted. Whatever break the file uses, the edit receives CR
  // LF, also for a break at the very end.
  struct Case {
    const char *what;
    std::string bytes;
    short result;
    std::string edit;
  } cases[] = {
      {"2,047 bytes", std::string(2047, 'a'), 1, std::string(2047, 'a')},
      {"2,048 bytes", std::string(2048, 'a'), TEXT_ERR_FILEBIG, ""},
      {"CR LF", "one\r\ntwo\r\nthree", 1, "one\r\ntwo\r\nthree"},
      {"LF", "one\ntwo\nthree\n", 1, "one\r\ntwo\r\nthree\r\n"},
      {"CR", "one\rtwo\rthree", 1, "one\r\ntwo\r\nthree"},
      {"tab", "a\tb", 1, "a\tb"},
  };
  for (const Case &c : cases) {
    // Emptied before each load, so the refused file's expected "" shows that nothing of it reached
    // the edit.
    SetWindowText(edit_, "");
    OFSTRUCT of;
    EXPECT_EQ(TextLoadFile(AppInstance, edit_, &of, Put("t.txt", c.bytes).c_str()), c.result) << c.what;
    EXPECT_EQ(EditText(), c.edit) << c.what;
  }
  for (const char *brk : {"\r\n", "\n", "\r"}) {
    std::string fifty = "x";
    for (int i = 1; i < 50; i++)
      fifty += std::string(brk) + "x";
    OFSTRUCT of;
    EXPECT_EQ(TextLoadFile(AppInstance, edit_, &of, Put("l.txt", fifty).c_str()), 1);
    // A 51st line is refused with a code of its own, different from the one for size, although the
    // file is far below the byte limit.
    EXPECT_EQ(TextLoadFile(AppInstance, edit_, &of, Put("l.txt", fifty + brk + "x").c_str()), TEXT_ERR_FILELINES);
  }
  OFSTRUCT of;
  EXPECT_EQ(TextLoadFile(AppInstance, edit_, &of, Dos(dir_ + "/missing.txt").c_str()), TEXT_ERR_OPEN);
}

TEST_F(TextFileTest, SaveReplacesTheFileWhole) {
  // The old contents are longer than the new text, so any tail left from them would show in the
  // comparison.
  const std::string path = Put("s.txt", "old contents that are longer");
  SetWindowText(edit_, "new\r\ntext");
  OFSTRUCT of;
  EXPECT_EQ(TextSaveFile(AppInstance, edit_, &of, path.c_str()), 1);
  std::ifstream in(dir_ + "/s.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new\r\ntext");
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir_))
    files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file left";
  /* A missing directory is a creation error; a target that cannot be
   * replaced stays, and the finished temporary file goes. */
  EXPECT_EQ(TextSaveFile(AppInstance, edit_, &of, Dos(dir_ + "/none/n.txt").c_str()), 0);
  EXPECT_NE(LastBoxText().find("[F002]"), std::string::npos) << LastBoxText();
  // A directory that is not empty stands where the file should go, so the final replacement fails
  // after the text has been written out.
  std::filesystem::create_directories(dir_ + "/busy/inner");
  EXPECT_EQ(TextSaveFile(AppInstance, edit_, &of, Dos(dir_ + "/busy").c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/busy/inner"));
  files = 0;
  // Only regular files count, so the busy directory is left out and the one file is s.txt from the
  // first save.
  for (const auto &e : std::filesystem::directory_iterator(dir_))
    files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "the temporary file is removed";
}

} // namespace
