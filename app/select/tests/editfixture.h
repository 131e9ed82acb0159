/* Real image views for the Edit menu's tests: documents of any type made
 * from pixel bytes, selections placed on them (a mask of one value or of
 * given bytes), the pixels of a buffer read back packed, and images carried
 * to netpbm's tools and back. Undo starts empty, Preserve Image on, the
 * background colour (30, 160, 70) and the foreground (250, 20, 20). */
#pragma once

#include "edit.h"
#include "fill.h"

#include "color.h"
#include "docrows.h"
#include "files.h"
#include "geomfixture.h"
#include "select.h"
#include "viewfixture.h"
#include "filesettings.h"

#include <functional>
#include <string>
#include <vector>

class EditTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    EditFlags = EditFlagsRec{TRUE, FALSE, FALSE, FALSE};
    FileSettings.clipTarget = 1;
    FillStateInit();
    SetColors(RGB(250, 20, 20), RGB(30, 160, 70));
  }
  void TearDown() override {
    if (UndoRec.state == UNDO_AVAILABLE || UndoRec.state == UNDO_REDO)
      DocUndoSetState(UNDO_OP_BEGIN);
    ViewFrameTest::TearDown();
  }

  static void SetColors(DWORD fg, DWORD bg) {
    ColorState.fg = fg;
    ColorState.bg = bg;
    BYTE f[3] = {GetRValue(fg), GetGValue(fg), GetBValue(fg)}, b[3] = {GetRValue(bg), GetGValue(bg), GetBValue(bg)};
    ColorRgbToGray(f, &ColorState.fgGray, 0, nullptr);
    ColorRgbToGray(b, &ColorState.bgGray, 0, nullptr);
  }

  static short Bytes(short type) { return type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1; }

  /* A document of the type whose pixels are px (one byte a pixel for 1-bit
   * images: 0 black, else white), shown in a view made active. */
  HWND Open(short type, short w, short h, const std::vector<BYTE> &px, HPALETTE palette = 0) {
    short doc = DocCreateWithBuffer(DocTypeBits(type), w, h, 1, 4, 0, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    if (palette)
      DocSetPalette(doc, palette);
    Write(DocGetAttr(doc, 16), px);
    HWND view = OpenDoc(doc);
    ViewWnd.active = view;
    return view;
  }

  /* Rows written through a cursor, 1-bit rows widened. */
  static void Write(short id, const std::vector<BYTE> &px) {
    short w, h;
    BufGetSize(id, &w, &h, nullptr);
    int bpp = BufGetInfo(id, 0) == 1 ? 1 : BufGetInfo(id, 0) / 8;
    ROWCURSOR c;
    ASSERT_EQ(EditOpenViewRows(id, 0, BUF_READWRITE, &c, 0), 1);
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&c), px.data() + (size_t)y * w * bpp, (size_t)w * bpp);
    BufCloseRows(&c);
  }

  /* Every pixel's bytes, row after row; 1-bit rows one byte a pixel. */
  static std::vector<BYTE> Read(short id) {
    short w, h;
    if (BufGetSize(id, &w, &h, nullptr) != 1)
      return {};
    int bpp = BufGetInfo(id, 0) == 1 ? 1 : BufGetInfo(id, 0) / 8;
    std::vector<BYTE> out((size_t)w * h * bpp);
    ROWCURSOR c;
    if (EditOpenViewRows(id, 0, BUF_READ, &c, 0) != 1)
      return {};
    for (int y = 0; y < h; y++)
      memcpy(out.data() + (size_t)y * w * bpp, BufNextRow(&c), (size_t)w * bpp);
    BufCloseRows(&c);
    return out;
  }

  static short Doc(HWND view) { return ViewGetDocId(view); }
  static DOCRECORD Rec(HWND view) {
    DOCRECORD d{};
    DocCopyRecord(Doc(view), &d);
    return d;
  }
  static std::vector<BYTE> Image(HWND view) { return Read(Rec(view).image); }

  /* A selection of w x h at (x, y): a mask of value 255, or of the bytes
   * given; the marquee built so that SelectionRect follows. */
  static void Select(HWND view, short x, short y, short w, short h, const std::vector<BYTE> &mask = {}) {
    short m = BufCreate(8, w, h, 1, 4, 0);
    if (mask.empty()) {
      const BYTE full = 255;
      BufFill(m, &full);
    } else {
      Write(m, mask);
    }
    short doc = Doc(view);
    LPDOCRECORD d = DocLock(doc);
    d->mask = m;
    d->selX = x, d->selY = y, d->selWidth = w, d->selHeight = h;
    d->selKind = mask.empty() ? SEL_KIND_RECT : SEL_KIND_MASK;
    DocUnlock(doc);
    MarqueeBuild(view, FALSE);
  }

  /* Test pixels: a different value in every byte position. */
  static std::vector<BYTE> Picture(short w, short h, int bpp, int seed = 7) {
    std::vector<BYTE> px((size_t)w * h * bpp);
    for (size_t i = 0; i < px.size(); i++)
      px[i] = (BYTE)((i * 37 + seed * 11 + (i / 5) * 3) & 0xFF);
    return px;
  }

  /* The pixels of a rectangle of a packed image. */
  static std::vector<BYTE> Crop(const std::vector<BYTE> &px, int w, int bpp, int x, int y, int cw, int ch) {
    std::vector<BYTE> out;
    for (int r = y; r < y + ch; r++)
      out.insert(out.end(), px.begin() + ((size_t)r * w + x) * bpp, px.begin() + ((size_t)r * w + x + cw) * bpp);
    return out;
  }
  static void Paste(std::vector<BYTE> &px, int w, int bpp, int x, int y, int cw, const std::vector<BYTE> &part) {
    int ch = (int)(part.size() / ((size_t)cw * bpp));
    for (int r = 0; r < ch; r++)
      std::copy(part.begin() + (size_t)r * cw * bpp, part.begin() + (size_t)(r + 1) * cw * bpp,
                px.begin() + ((size_t)(y + r) * w + x) * bpp);
  }

  /* The pixels run through a netpbm tool (pamflip for PAM, pnmflip for
   * the others) with its arguments, as netpbm writes them back. */
  static std::vector<BYTE> Netpbm(const std::vector<std::string> &tool, const std::vector<BYTE> &px, int w, int h,
                                  int bpp, bool bits) {
    if (!NeedTool(tool[0]))
      return {};
    std::string dir = ScratchDir("netpbm");
    Pnm in;
    in.w = w, in.h = h, in.ch = bits ? 1 : bpp, in.bits = bits;
    in.px = px;
    if (bits)
      for (BYTE &b : in.px)
        b = b ? 0 : 1; /* netpbm: 1 is black */
    WritePnm(dir + "/in.pnm", in);
    std::vector<std::string> argv = tool;
    argv.push_back(dir + "/in.pnm");
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    WriteBytes(dir + "/out.pnm", r.out);
    Pnm out = ReadPnm(dir + "/out.pnm");
    if (bits)
      for (BYTE &b : out.px)
        b = b ? 0 : 1;
    return out.px;
  }
};

/* A view test whose modal dialog of the caption is answered once by
 * answer; a posted command ends it (the modal loop waits for a message),
 * and one still open after its answer is cancelled as a failure. */
class EditDialogTest : public EditTest {
protected:
  static inline std::function<void(HWND)> answer;
  static inline std::string caption;
  static void Hook(HWND dialog) {
    if (WindowText(dialog) != caption)
      return;
    if (!answer) {
      ADD_FAILURE() << "the dialog stayed open: " << LastBoxText();
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    auto a = answer;
    answer = nullptr;
    a(dialog);
  }
  void SetUp() override {
    EditTest::SetUp();
    DialogHook = Hook;
    FileTitleCounter = 0;
  }
  void TearDown() override {
    answer = nullptr;
    EditTest::TearDown();
  }
};
