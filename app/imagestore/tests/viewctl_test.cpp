/* The image-view controls, the Practice Pad and Pick Image on real views
 * of the shared view frame: the pad opened with and without an image, its
 * Apply button following the sampled buffer, its place against the bottom
 * of the MDI client, Apply, Undo and Redo checked against vips, the Pick
 * Image region against the image's right edge, a small image picked
 * without a dialog, and failed creations that free each buffer once; the
 * pad's Pick, Refresh, Sample and Clear, its cursor over the left part,
 * and the adjustment dialogs' form of Pick Image. */
#include "paint.h"
#include "internal/handles.h"
#include "color.h"
#include "appinit.h"
#include "appstate.h"
#include "bufint.h"
#include "docfixture.h"
#include "docrows.h"
#include "docstandins.h"
#include "kvui.h"
#include "mainloop.h"
#include "progstandins.h"
#include "shellfixture.h"
#include "storefixture.h"
#include "strslots.h"
#include "tooldisp.h"
#include "uihelpers.h"
#include "undo.h"
#include "view.h"
#include "viewctl.h"
#include "viewfixture.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

/* Bytes of an image, rows packed. */
std::vector<BYTE> ImageBytes(short image) {
  short w, h, bpp;
  BufGetSize(image, &w, &h, &bpp);
  std::vector<BYTE> out((size_t)w * h * bpp);
  WORD stride = (WORD)(w * bpp);
  for (short y = 0; y < h; y++)
    EXPECT_EQ(BufReadRectStride(image, 0, y, w, 1, out.data() + (size_t)y * stride, stride), 1);
  return out;
}

/* Writes rgb bytes as a binary PPM. */
void WritePpm(const std::string &path, int w, int h, const std::vector<BYTE> &rgb) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  f.write((const char *)rgb.data(), (std::streamsize)rgb.size());
}

/* The pixels of a PPM that vips wrote. */
std::vector<BYTE> ReadPpm(const std::string &path, int *w, int *h) {
  std::ifstream f(path, std::ios::binary);
  std::string magic, line;
  int max;
  f >> magic;
  f.get();
  while (f.peek() == '#')
    std::getline(f, line);
  f >> *w >> *h >> max;
  f.get();
  std::vector<BYTE> out((size_t)*w * *h * 3);
  f.read((char *)out.data(), (std::streamsize)out.size());
  return out;
}

class ViewCtlTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    UIREGISTER(AppInstance);
    UsePrivate("[UI]\r\n");
    DocStandinReset();
    /* A strip pool for the paged images of the tests. */
    VmResizePoolKb(4096, FALSE);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    ViewPad = ViewPadStateRec{};
    SetActive(0);
  }

  void TearDown() override {
    if (ViewPadWindow)
      DestroyWindow(ViewPadWindow);
    SetActive(0);
    ViewFrameTest::TearDown();
    DocStandinReset();
  }

  static void SetActive(HWND view) { ViewWnd.active = view; }

  /* An RGB image view of a new paged document whose image holds the
   * pattern. */
  HWND OpenView(short width, short height, short type = DOC_RGB) {
    short doc = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 1, 0, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    WritePatternRows(Image(doc), 1);
    HWND view = OpenDoc(doc);
    EXPECT_NE(view, 0);
    return view;
  }

  static short Image(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short image = d ? d->image : 0;
    DocUnlock(doc);
    return image;
  }

  static BOOL Enabled(int item) { return IsWindowEnabled(GetDlgItem(ViewPadWindow, item)); }

  static short PadImage() { return ViewGetInfo(ViewPadView, 4); }

  static void MarkPainted(short image) {
    WORD one = 1;
    BufTag(image, 1, &one);
  }
};

TEST_F(ViewCtlTest, PadWithoutImageShowsTheBackgroundColour) {
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, RGB(10, 200, 30));
  ViewPadToggle();
  ASSERT_TRUE(ViewPadIsOpen());
  ASSERT_NE(ViewPadView, 0);
  short image = PadImage();
  ASSERT_GT(image, 0);
  RECT client;
  GetClientRect(ViewPadView, &client);
  short w, h, bpp;
  BufGetSize(image, &w, &h, &bpp);
  EXPECT_EQ(w, client.right);
  EXPECT_EQ(h, client.bottom);
  std::vector<BYTE> bytes = ImageBytes(image);
  for (size_t i = 0; i < bytes.size(); i += 3)
    ASSERT_TRUE(bytes[i] == 10 && bytes[i + 1] == 200 && bytes[i + 2] == 30)
        << "pixel " << i / 3 << ": " << (int)bytes[i] << " " << (int)bytes[i + 1] << " " << (int)bytes[i + 2];
  EXPECT_TRUE(IsWindowVisible(ViewPad.canvas));
  EXPECT_FALSE(Enabled(PAD_APPLY));
  EXPECT_FALSE(Enabled(PAD_PICK));
  EXPECT_EQ(ModelessWindows.practicePad, ViewPadWindow) << "the main loop serves its keys";
  short doc = ViewGetDocId(ViewPadView);
  ViewPadToggle();
  EXPECT_FALSE(ViewPadIsOpen());
  EXPECT_EQ(ModelessWindows.practicePad, 0);
  EXPECT_NE(DocCheckId(doc), 0) << "the pad document is closed with the pad";
}

TEST_F(ViewCtlTest, ApplyFollowsTheSampledBuffer) {
  struct Case {
    const char *name;
    int change; /* 0 none, 1 replaced under the same id, 2 a new creation time */
    BOOL apply;
  } cases[] = {{"unchanged", 0, TRUE}, {"replaced", 1, FALSE}, {"recreated", 2, FALSE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HWND view = OpenView(400, 300);
    short doc = ViewGetDocId(view);
    SetActive(view);
    ViewPadToggle();
    ASSERT_TRUE(ViewPadIsOpen());
    MarkPainted(PadImage());
    ViewPadEnableApply(1);
    EXPECT_TRUE(Enabled(PAD_APPLY));
    short old = Image(doc);
    if (c.change == 1) {
      BufFree(old);
      short again = BufCreate(24, 400, 300, 1, 1, 0);
      EXPECT_EQ(again, old) << "the freed id comes back";
      TestDocs::Edit(doc, [&](DOCRECORD &d) { d.image = again; });
    } else if (c.change == 2) {
      BUFHEADER *hdr = BufLockHdr(old);
      hdr->created += 5;
      BufUnlockHdr(old);
    }
    ViewPadEnableApply(1);
    EXPECT_EQ(Enabled(PAD_APPLY), c.apply);
    ViewPadToggle();
    SetActive(0);
    Close(view);
  }
}

TEST_F(ViewCtlTest, PadReopensAgainstTheBottom) {
  RECT mdi;
  GetWindowRect(AppMdiClient, &mdi);
  struct Case {
    int gap; /* pixels between the pad's bottom and the MDI client's */
    bool snaps;
  } cases[] = {{0, true}, {10, true}, {16, true}, {17, false}, {60, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.gap);
    ViewPadToggle();
    ASSERT_TRUE(ViewPadIsOpen());
    RECT r;
    GetWindowRect(ViewPadWindow, &r);
    int height = r.bottom - r.top;
    SetWindowPos(ViewPadWindow, 0, 100, mdi.bottom - c.gap - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ViewPadToggle();
    ViewPadToggle();
    ASSERT_TRUE(ViewPadIsOpen());
    GetWindowRect(ViewPadWindow, &r);
    if (c.snaps)
      EXPECT_EQ(r.bottom, mdi.bottom);
    else
      EXPECT_EQ(r.bottom, mdi.bottom - c.gap) << "the stored position";
    ViewPadToggle();
  }
}

TEST_F(ViewCtlTest, ApplyUndoRedoAgainstVips) {
  const short W = 400, H = 300;
  HWND view = OpenView(W, H);
  short doc = ViewGetDocId(view);
  SetActive(view);
  ViewPadToggle();
  ASSERT_TRUE(ViewPadIsOpen());
  short pad = PadImage();
  short pw, ph, bpp;
  BufGetSize(pad, &pw, &ph, &bpp);
  RECT sample = ViewPad.sample;
  ASSERT_EQ(sample.left, (W - pw) / 2);
  ASSERT_EQ(sample.top, (H - ph) / 2);
  std::vector<BYTE> before = ImageBytes(Image(doc));
  std::string dir = home_ + "/vips";
  std::filesystem::create_directories(dir);
  WritePpm(dir + "/before.ppm", W, H, before);
  /* The sample is the centre of the image, as vips cuts it. */
  char cmd[512];
  snprintf(cmd, sizeof cmd, "vips extract_area %s/before.ppm %s/centre.ppm %d %d %d %d", dir.c_str(), dir.c_str(),
           (int)sample.left, (int)sample.top, pw, ph);
  ASSERT_EQ(system(cmd), 0) << "vips is needed: " << cmd;
  int cw, ch;
  EXPECT_EQ(ReadPpm(dir + "/centre.ppm", &cw, &ch), ImageBytes(pad));
  /* Painted on, applied. */
  WritePatternRows(pad, 7);
  MarkPainted(pad);
  ViewPadEnableApply(1);
  ASSERT_TRUE(Enabled(PAD_APPLY));
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_APPLY, 0);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  ASSERT_EQ(UndoRec.docId, doc);
  std::vector<BYTE> applied = ImageBytes(Image(doc));
  WritePpm(dir + "/applied.ppm", W, H, applied);
  snprintf(cmd, sizeof cmd, "vips extract_area %s/applied.ppm %s/part.ppm %d %d %d %d", dir.c_str(), dir.c_str(),
           (int)sample.left, (int)sample.top, pw, ph);
  ASSERT_EQ(system(cmd), 0);
  EXPECT_EQ(ReadPpm(dir + "/part.ppm", &cw, &ch), ImageBytes(pad)) << "the pad image lies at the sample";
  /* The sample moves (a pick or refresh) before Undo: Undo still puts the
   * saved pixels back where Apply wrote. */
  OffsetRect(&ViewPad.sample, -30, -20);
  DocUndoSwap();
  EXPECT_EQ(ImageBytes(Image(doc)), before);
  DocUndoSwap();
  EXPECT_EQ(ImageBytes(Image(doc)), applied) << "Redo";
  DocUndoSetState(UNDO_OP_BEGIN);
  ViewPadToggle();
  SetActive(0);
}

/* Bytes of a rectangle of an image, rows packed. */
std::vector<BYTE> RectBytes(short image, const RECT &r) {
  short w, h, bpp;
  BufGetSize(image, &w, &h, &bpp);
  std::vector<BYTE> all = ImageBytes(image), out;
  for (int y = r.top; y < r.bottom; y++)
    out.insert(out.end(), all.begin() + ((size_t)y * w + r.left) * bpp, all.begin() + ((size_t)y * w + r.right) * bpp);
  return out;
}

/* The Pick Image dialogs the pad runs: each one seen is answered by moving
 * the region to the preview's top-left corner and pressing OK. */
int gPicks;
void AnswerPick(HWND dialog) {
  HWND control = GetDlgItem(dialog, PICK_VIEW);
  PICKREGION r;
  if (control && ViewGetRegionData(control, &r) == 1) {
    gPicks++;
    r.right = (short)(r.right - r.left);
    r.bottom = (short)(r.bottom - r.top);
    r.left = r.top = 0;
    ViewSetRegionData(control, &r);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  }
}

TEST_F(ViewCtlTest, PickRefreshSampleAndClear) {
  const short W = 600, H = 420;
  HWND view = OpenView(W, H);
  short doc = ViewGetDocId(view);
  SetActive(view);
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, RGB(250, 5, 7));
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, RGB(1, 2, 3));
  ViewPadToggle();
  ASSERT_TRUE(ViewPadIsOpen());
  short pw, ph, bpp;
  BufGetSize(PadImage(), &pw, &ph, &bpp);
  DialogHook = AnswerPick;
  gPicks = 0;

  /* Pick: the region chosen at the image's corner becomes the pad image
   * and the sample; Refresh may take it again. */
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_PICK, 0);
  ASSERT_EQ(gPicks, 1) << LastBoxText();
  const RECT corner = {0, 0, pw, ph};
  EXPECT_TRUE(EqualRect(&ViewPad.sample, &corner));
  EXPECT_EQ(ViewPad.sampleView, view);
  EXPECT_EQ(ImageBytes(PadImage()), RectBytes(Image(doc), corner));
  EXPECT_TRUE(Enabled(PAD_REFRESH));

  /* Refresh: the image changed under the sample; the pad takes it again
   * without a dialog, and with Apply off Refresh stays on for the sample. */
  WritePatternRows(Image(doc), 5);
  short before = ViewGetDocId(ViewPadView);
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_REFRESH, 0);
  EXPECT_EQ(gPicks, 1);
  EXPECT_EQ(ImageBytes(PadImage()), RectBytes(Image(doc), corner));
  EXPECT_TRUE(Enabled(PAD_REFRESH));
  EXPECT_FALSE(Enabled(PAD_APPLY));
  EXPECT_NE(DocCheckId(before), 0) << "the replaced pad document is closed";

  /* Refresh once the sampled buffer is gone works as Pick. */
  short again = BufCreate(24, W, H, 1, 1, 0);
  WritePatternRows(again, 9);
  short old = Image(doc);
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.image = again; });
  BufFree(old);
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_REFRESH, 0);
  EXPECT_EQ(gPicks, 2) << "the pick dialog";
  EXPECT_EQ(ImageBytes(PadImage()), RectBytes(again, corner));

  /* Sample: the tool's test pattern on the pad (the paintbrush's bands:
   * white around, red first), the sample forgotten. */
  const short tool = ToolCurrent.tool;
  ToolCurrent.tool = TOOL_PAINTBRUSH;
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_SAMPLE, 0);
  ToolCurrent.tool = tool;
  std::vector<BYTE> bytes = ImageBytes(PadImage());
  ASSERT_EQ(bytes.size(), (size_t)pw * ph * 3);
  EXPECT_EQ(bytes[0], 255);
  const size_t inFirstBand = ((size_t)(ph / 10 + 1) * pw + pw / 10 + 1) * 3;
  EXPECT_EQ(bytes[inFirstBand], 255);
  EXPECT_EQ(bytes[inFirstBand + 1], 0);
  EXPECT_EQ(bytes[bytes.size() - 1], 255);
  EXPECT_TRUE(IsRectEmpty(&ViewPad.sample));
  EXPECT_FALSE(Enabled(PAD_APPLY));

  /* Clear: the background colour at the pad's size; a failure shows its
   * error and keeps the pad image. */
  short shown = PadImage();
  lv::HandleFailNew(1); /* the filled image cannot be made */
  size_t boxes = Shown().size();
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_CLEAR, 0);
  EXPECT_EQ(PadImage(), shown);
  EXPECT_EQ(Shown().size(), boxes + 1) << "the error was shown";
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_CLEAR, 0);
  bytes = ImageBytes(PadImage());
  ASSERT_EQ(bytes.size(), (size_t)pw * ph * 3);
  for (size_t i = 0; i < bytes.size(); i += 3)
    ASSERT_TRUE(bytes[i] == 1 && bytes[i + 1] == 2 && bytes[i + 2] == 3) << "pixel " << i / 3;
  DialogHook = nullptr;
  ViewPadToggle();
  SetActive(0);
}

/* A pad image smaller than the pad (taken from a small image) grows to the
 * largest pad size before Sample paints it. */
TEST_F(ViewCtlTest, SampleOnASmallPadImageFillsTheWholePad) {
  HWND view = OpenView(50, 40);
  SetActive(view);
  ViewPadToggle();
  ASSERT_TRUE(ViewPadIsOpen());
  short w, h, bpp;
  BufGetSize(PadImage(), &w, &h, &bpp);
  ASSERT_EQ(w, 50);
  ASSERT_EQ(h, 40);
  SendMessage(ViewPadWindow, WM_COMMAND, PAD_SAMPLE, 0);
  BufGetSize(PadImage(), &w, &h, &bpp);
  EXPECT_EQ(w, ViewPad.largestW);
  EXPECT_EQ(h, ViewPad.largestH);
  EXPECT_GT(w, 50);
  ViewPadToggle();
  SetActive(0);
}

/* Over the pad dialog's left part, a tool the pad cannot use shows cursor
 * 45 (a selection tool, the crop tool, the text tool); a usable one leaves
 * the cursor alone. */
TEST_F(ViewCtlTest, TheLeftPartShowsWhenThePadIsOff) {
  ViewPadToggle();
  ASSERT_TRUE(ViewPadIsOpen());
  const struct {
    short tool;
    bool off;
  } cases[] = {{3, true}, {20, true}, {TOOL_TEXT, true}, {TOOL_HAND, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tool);
    ToolCurrent.tool = c.tool;
    SetCursor(LoadCursor(0, IDC_ARROW));
    SendMessage(ViewPadWindow, WM_MOUSEMOVE, 0, MAKELONG(4, 4));
    EXPECT_EQ(GetCursor() == WndLoadCursorCached(45), c.off);
  }
  ToolCurrent.tool = 0;
  ViewPadToggle();
}

/* Every f-th pixel of every f-th row of a rectangle of an image. */
std::vector<BYTE> EveryNth(short image, const RECT &r, int f) {
  short w, h, bpp;
  BufGetSize(image, &w, &h, &bpp);
  std::vector<BYTE> all = ImageBytes(image), out;
  for (int y = r.top; y < r.bottom; y += f)
    for (int x = r.left; x < r.right; x += f)
      out.insert(out.end(), all.begin() + ((size_t)y * w + x) * bpp, all.begin() + ((size_t)y * w + x + 1) * bpp);
  return out;
}

/* The adjustment dialogs' Pick Image: the preview carries the image cut
 * to the selection rectangle, the mask and the floating image, each
 * reduced alike, with a copy of the merge settings naming the preview's
 * buffers; OK hands back the region's full-resolution parts of all three.
 * Without the flag the preview is the selection image alone. */
TEST_F(ViewCtlTest, AdjustmentPreviewCarriesMaskFloatingAndMerge) {
  const short W = 400, H = 300;
  const RECT sel = {50, 40, 150, 120};
  HWND view = OpenView(W, H);
  short doc = ViewGetDocId(view);
  short mask = BufCreate(8, 100, 80, 1, 1, 0), floating = BufCreate(24, 100, 80, 1, 1, 0);
  WritePatternRows(mask, 3);
  WritePatternRows(floating, 4);
  HGLOBAL merge = GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS));
  LPMERGESETTINGS m = (LPMERGESETTINGS)GlobalLock(merge);
  MergeSettingsInit(m);
  m->opacity = 40;
  m->madeFor[0] = floating;
  m->madeFor[1] = Image(doc);
  GlobalUnlock(merge);
  TestDocs::Edit(doc, [&](DOCRECORD &d) {
    d.mask = mask;
    d.floating = floating;
    d.selKind = 2;
    d.selX = (short)sel.left;
    d.selY = (short)sel.top;
    d.selWidth = 100;
    d.selHeight = 80;
    d.mergeSettings = merge;
  });

  short fx = 0, fy = 0;
  short plain = ViewPickPreview(doc, 50, 40, &fx, &fy);
  ASSERT_GT(plain, 0);
  EXPECT_EQ(ImageBytes(Image(plain)), EveryNth(floating, RECT{0, 0, 100, 80}, 2)) << "the selection image";
  DOCRECORD p;
  ASSERT_TRUE(DocCopyRecord(plain, &p));
  EXPECT_LE(p.mask, 0) << "no mask";
  DocClose(plain);

  TuneAdjustPreview = TRUE;
  short preview = ViewPickPreview(doc, 50, 40, &fx, &fy);
  ASSERT_GT(preview, 0);
  EXPECT_EQ(fx, 2);
  EXPECT_EQ(fy, 2);
  ASSERT_TRUE(DocCopyRecord(preview, &p));
  EXPECT_EQ(ImageBytes(p.image), EveryNth(Image(doc), sel, 2)) << "the image cut to the selection";
  ASSERT_GT(p.mask, 0);
  ASSERT_GT(p.floating, 0);
  EXPECT_EQ(ImageBytes(p.mask), EveryNth(mask, RECT{0, 0, 100, 80}, 2));
  EXPECT_EQ(ImageBytes(p.floating), EveryNth(floating, RECT{0, 0, 100, 80}, 2));
  EXPECT_EQ(p.selX, 0);
  EXPECT_EQ(p.selY, 0);
  EXPECT_EQ(p.selWidth, 50);
  EXPECT_EQ(p.selHeight, 40);
  ASSERT_NE(p.mergeSettings, (HGLOBAL)0);
  EXPECT_NE(p.mergeSettings, merge);
  m = (LPMERGESETTINGS)GlobalLock(p.mergeSettings);
  EXPECT_EQ(m->opacity, 40);
  EXPECT_EQ(m->madeFor[0], p.floating);
  EXPECT_EQ(m->madeFor[1], p.image);
  GlobalUnlock(p.mergeSettings);
  DocClose(preview);

  /* Through the dialog: the region at the preview's corner. */
  SetActive(view);
  DialogHook = AnswerPick;
  gPicks = 0;
  RECT rect = {0, 0, 0, 0};
  short result = 0;
  ASSERT_EQ(ViewPickImageRegion(frame_, doc, 50, 40, &rect, &result), 1) << LastBoxText();
  EXPECT_EQ(gPicks, 1);
  ASSERT_GT(result, 0);
  const RECT corner = {0, 0, 50, 40};
  EXPECT_TRUE(EqualRect(&rect, &corner));
  ASSERT_TRUE(DocCopyRecord(result, &p));
  EXPECT_EQ(ImageBytes(p.image), RectBytes(Image(doc), RECT{50, 40, 100, 80})) << "offset by the selection";
  EXPECT_EQ(ImageBytes(p.mask), RectBytes(mask, corner));
  EXPECT_EQ(ImageBytes(p.floating), RectBytes(floating, corner));
  DocClose(result);
  DialogHook = nullptr;
  TuneAdjustPreview = FALSE;
  SetActive(0);
}

/* A control of the class with the preview document of the supply, in a
 * window of the test. */
short gSupplyDoc;
short TestSupply(HWND, short FAR *doc, WNDPROC FAR *subclass) {
  *doc = gSupplyDoc;
  *subclass = nullptr;
  return gSupplyDoc > 0 ? 1 : 0;
}

TEST_F(ViewCtlTest, PickRegionAgainstTheRightEdge) {
  /* 1,003 x 600 reduced by 4 is a 251 x 150 preview. */
  short source = docs_->Make(DOC_GRAY, 1003, 600);
  short fx = 0, fy = 0;
  short preview = ViewPickPreview(source, 260, 200, &fx, &fy);
  ASSERT_GT(preview, 0);
  EXPECT_EQ(fx, 4);
  EXPECT_EQ(fy, 4);
  short pw, ph, bpp;
  BufGetSize(Image(preview), &pw, &ph, &bpp);
  EXPECT_EQ(pw, 251);
  EXPECT_EQ(ph, 150);
  gSupplyDoc = preview;
  ViewImageSupply = TestSupply;
  HWND control = CreateWindow(VIEW_CLASS_CONTROL, "", WS_CHILD | WS_VISIBLE, 0, 0, 260, 200, frame_, (HMENU)5,
                              AppInstance, nullptr);
  ASSERT_NE(control, 0);
  ASSERT_EQ(ViewGetDocId(control), preview);
  ViewPickSource = source;
  struct Case {
    short left, top;       /* the region in preview pixels, 100 x 50 */
    RECT expected;         /* in image pixels, 400 x 200 */
  } cases[] = {
      {151, 100, {603, 400, 1003, 600}}, /* against the right and bottom edges */
      {150, 99, {600, 396, 1000, 596}},  /* one pixel short of them */
      {10, 0, {40, 0, 440, 200}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.left);
    PICKREGION r{0, c.left, c.top, (short)(c.left + 100), (short)(c.top + 50), 4, 4, 400, 200};
    ASSERT_EQ(ViewSetRegionData(control, &r), 1);
    RECT got;
    ASSERT_EQ(ViewPickGetRegion(control, &got), 1);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
  }
  DestroyWindow(control);
  EXPECT_NE(DocCheckId(preview), 0) << "the control's end closes its document";
  ViewImageSupply = nullptr;
}

TEST_F(ViewCtlTest, SmallImagePickedWithoutDialog) {
  HWND view = OpenView(50, 40);
  short doc = ViewGetDocId(view);
  SetActive(view);
  ViewImageSupply = nullptr;
  RECT rect = {1, 2, 3, 4};
  short result = 0;
  ASSERT_EQ(ViewPickImageRegion(frame_, doc, 132, 100, &rect, &result), 1);
  EXPECT_EQ(ViewImageSupply, nullptr) << "no dialog was made";
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 40);
  ASSERT_GT(result, 0);
  EXPECT_NE(result, doc);
  EXPECT_EQ(ImageBytes(Image(result)), ImageBytes(Image(doc))) << "a full-size copy";
  DocClose(result);
  SetActive(0);
}

/* Buffers in the store now. */
short BufferCount() { return SlotBufTable ? SlotListUsed(SlotBufTable, nullptr) : 0; }

TEST_F(ViewCtlTest, FailedCreationsFreeEachBufferOnce) {
  short baseline = BufferCount();
  /* The pad's supply fails: no pad, nothing left over, and no late
   * release that could close a document made since with a reused id. */
  lv::HandleFailNew(1); /* the filled image cannot be made */
  ViewPadToggle();
  EXPECT_FALSE(ViewPadIsOpen());
  EXPECT_EQ(ViewPadWindow, 0);
  EXPECT_EQ(BufferCount(), baseline);
  short later = docs_->Make(DOC_RGB, 20, 20);
  lvt::RunUntilIdle();
  EXPECT_EQ(DocCheckId(later), 0) << "a document made afterwards survives";

  /* The paint child or record cannot be made: the document is closed
   * only when no other view shows it. */
  struct Case {
    const char *name;
    bool shownElsewhere;
  } cases[] = {{"alone", false}, {"shown in a view", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    short doc = DocCreateWithBuffer(24, 30, 30, 1, 1, 0, 72.0f, 72.0f, 0, DOC_RGB);
    ASSERT_GT(doc, 0);
    HWND other = c.shownElsewhere ? docs_->Window(doc) : 0;
    /* The paint child cannot be made: its class is gone for the while. */
    WNDCLASS paint;
    ASSERT_TRUE(GetClassInfo(AppInstance, VIEW_CLASS_CONTROLPAINT, &paint));
    paint.lpszClassName = VIEW_CLASS_CONTROLPAINT;
    ASSERT_TRUE(UnregisterClass(VIEW_CLASS_CONTROLPAINT, AppInstance));
    short before = BufferCount();
    gSupplyDoc = doc;
    ViewImageSupply = TestSupply;
    HWND control = CreateWindow(VIEW_CLASS_CONTROL, "", WS_CHILD, 0, 0, 60, 60, frame_, (HMENU)6, AppInstance,
                                nullptr);
    ASSERT_NE(control, 0);
    EXPECT_FALSE(IsWindowVisible(control)) << "a failed control stays empty";
    EXPECT_EQ(DocCheckId(doc) == 0, c.shownElsewhere);
    EXPECT_EQ(BufferCount(), c.shownElsewhere ? before : before - 1);
    ASSERT_TRUE(RegisterClass(&paint));
    short reused = DocCreateWithBuffer(24, 30, 30, 1, 1, 0, 72.0f, 72.0f, 0, DOC_RGB);
    DestroyWindow(control);
    lvt::RunUntilIdle();
    EXPECT_EQ(DocCheckId(reused), 0) << "the control's end frees nothing twice";
    DocClose(reused);
    if (other && DocCheckId(doc) == 0)
      DocClose(doc);
  }
  ViewImageSupply = nullptr;
}

} // namespace
