/* Select Border: rectangles get their band geometrically (sizes, holes,
 * offsets and kinds of the table below); a rectangle given as a mask is
 * traced to the same band; a one-pixel hole gets a band of its own; the
 * menu's dialog 320 runs it, keeps a preview on OK and puts the selection
 * back on Cancel. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "select.h"
#include "undo.h"
#include "viewwnd.h"

#include "dlgfixture.h"

#include <optional>

namespace {

// Base fixture: each selection is written straight into a new document's record, and the result is
// read back from that record.
class Border : public MaskEngineTest {
protected:
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
    // Built after the base set-up and reset before the base tear-down, so the documents do not
    // outlive what MaskEngineTest provides.
    docs_.emplace();
    UndoRec.state = UNDO_DISABLED;
  }
  void TearDown() override {
    docs_.reset();
    MaskEngineTest::TearDown();
  }
  // The mask must hold w * h bytes, even for a rectangle. SelectionRect is global, so with several
  // views it describes the last one made.
  HWND Selected(short kind, short x, short y, short w, short h, const std::vector<BYTE> &mask) {
    short doc = docs_->Make(DOC_GRAY, 200, 200);
    short id = MakeMask(w, h, mask);
    TestDocs::Edit(doc, [&](DOCRECORD &d) {
      d.mask = id, d.selX = x, d.selY = y, d.selWidth = w, d.selHeight = h, d.selKind = kind;
    });
    SetRect(&SelectionRect, x, y, x + w - 1, y + h - 1);
    return docs_->Window(doc);
  }
  // A snapshot by value: later edits do not change its fields, but its handles still name the
  // document's own buffers.
  static DOCRECORD Record(HWND view) {
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  /* 255 everywhere but the hole. */
  static std::vector<BYTE> Band(int w, int h, int hx, int hy, int hw, int hh) {
    // A hole of 0 by 0 leaves the whole mask at 255, which is how the table describes a band that
    // has closed up.
    std::vector<BYTE> m((size_t)w * h, 255);
    for (int y = hy; y < hy + hh; y++)
      for (int x = hx; x < hx + hw; x++)
        m[(size_t)y * w + x] = 0;
    return m;
  }
  std::optional<TestDocs> docs_;
};

TEST_F(Border, RectangleTable) {
  // The n fields are the expected rectangle in the image, the h fields the hole relative to that
  // rectangle. Direction 0 stays inside: width 3 leaves 20 - 6 by 10 - 6, while width 5 uses up
  // all 10 rows and the kind stays a rectangle. Direction 1 grows outwards around the old area.
  // Direction 2 splits the width, and an odd one puts the extra pixel inside: width 5 goes 2 out
  // and 3 in, so 20x12 becomes 24x16 with a 14x6 hole.
  struct Case {
    short w, h, width, direction;
    short nx, ny, nw, nh, hx, hy, hw, hh, kind;
  } cases[] = {
      {20, 10, 3, 0, 50, 50, 20, 10, 3, 3, 14, 4, SEL_KIND_MASK},
      {20, 10, 5, 0, 50, 50, 20, 10, 0, 0, 0, 0, SEL_KIND_RECT},
      {4, 4, 2, 1, 48, 48, 8, 8, 2, 2, 4, 4, SEL_KIND_MASK},
      {20, 12, 4, 2, 48, 48, 24, 16, 4, 4, 16, 8, SEL_KIND_MASK},
      {20, 12, 5, 2, 48, 48, 24, 16, 5, 5, 14, 6, SEL_KIND_MASK},
  };
  for (const Case &c : cases) {
    HWND view = Selected(SEL_KIND_RECT, 50, 50, c.w, c.h, std::vector<BYTE>((size_t)c.w * c.h, 255));
    ASSERT_EQ(BorderSelection(view, 0, c.width, 0, c.direction), 1);
    DOCRECORD d = Record(view);
    EXPECT_EQ(std::vector<short>({d.selX, d.selY, d.selWidth, d.selHeight, d.selKind}),
              std::vector<short>({c.nx, c.ny, c.nw, c.nh, c.kind}))
        << c.w << "x" << c.h << " width " << c.width << " direction " << c.direction;
    EXPECT_EQ(Read(d.mask), Band(c.nw, c.nh, c.hx, c.hy, c.hw, c.hh)) << c.width << " " << c.direction;
  }
}

// The two selections differ only in kind, which decides between the geometric and the traced way.
// Even width 6 inside leaves 20 - 12 = 8 clear rows, so the hole is there to compare in every
// round.
TEST_F(Border, ATracedRectangleMatchesTheGeometricBand) {
  for (short direction = 0; direction <= 2; direction++)
    for (short width = 1; width <= 6; width++) {
      // Both views are made before either border runs. That works with the one global
      // SelectionRect because their rectangles are equal.
      HWND rect = Selected(SEL_KIND_RECT, 60, 60, 30, 20, std::vector<BYTE>(600, 255));
      HWND mask = Selected(SEL_KIND_MASK, 60, 60, 30, 20, std::vector<BYTE>(600, 255));
      ASSERT_EQ(BorderSelection(rect, 0, width, 0, direction), 1);
      ASSERT_EQ(BorderSelection(mask, 0, width, 0, direction), 1);
      DOCRECORD a = Record(rect), b = Record(mask);
      EXPECT_EQ(std::vector<short>({a.selX, a.selY, a.selWidth, a.selHeight}),
                std::vector<short>({b.selX, b.selY, b.selWidth, b.selHeight}))
          << "width " << width << " direction " << direction;
      EXPECT_EQ(Read(a.mask), Read(b.mask)) << "width " << width << " direction " << direction;
    }
}

TEST_F(Border, AOnePixelHoleGetsABand) {
  std::vector<BYTE> m(81, 255);
  // Index 40 is row 4, column 4, the centre of the 9x9 mask.
  m[40] = 0;
  HWND view = Selected(SEL_KIND_MASK, 10, 10, 9, 9, m);
  ASSERT_EQ(BorderSelection(view, 0, 1, 0, 0), 1);
  // Beside the outer ring, only the four pixels sharing a side with the hole are selected. The
  // diagonal ones and the hole itself stay clear.
  EXPECT_EQ(ReadMask(Record(view).mask), (std::vector<std::string>{
                                             "999999999",
                                             "900000009",
                                             "900000009",
                                             "900090009",
                                             "900909009",
                                             "900090009",
                                             "900000009",
                                             "900000009",
                                             "999999999",
                                         }));
}

// Runs the same selections through the menu command, with scripted steps working the dialog's
// controls.
class BorderDialog : public Border {
protected:
  void SetUp() override {
    Border::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogFrameProc;
    wc.lpszClassName = "BorderTestFrame";
    RegisterClass(&wc);
    frame_ = CreateWindow("BorderTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                          nullptr);
    AppSetFrameWindow(frame_);
    // Saved because OK writes the dialog's values into the global BorderSettings, which would
    // carry over into later tests.
    saved_ = BorderSettings;
  }
  void TearDown() override {
    BorderSettings = saved_;
    ViewWnd.active = 0;
    DestroyWindow(frame_);
    AppSetFrameWindow(0);
    // The steps are global and may hold references to a test's locals, so they are dropped before
    // the next test.
    DialogSteps().clear();
    Border::TearDown();
  }
  HWND Rect20x10() {
    HWND view = Selected(SEL_KIND_RECT, 50, 50, 20, 10, std::vector<BYTE>(200, 255));
    // The menu command is sent to the frame and names no view, so the view has to be made the
    // active one.
    ViewWnd.active = view;
    return view;
  }
  // The steps must be in place before the command is sent, since the dialog runs inside that call.
  // The count at the end also fails the test if the dialog did not open.
  void Run(std::vector<DialogStep> steps) {
    DialogSteps() = std::move(steps);
    DialogNext() = 0;
    SelOnCommand(frame_, 12352);
    EXPECT_EQ(DialogNext(), DialogSteps().size()) << "every step ran";
  }
  HWND frame_ = 0;
  BORDERSETTINGS saved_{};
};

// Both cases expect the same band, 20 - 2 * 3 by 10 - 2 * 3 clear, so OK after a preview must not
// border the previewed band a second time.
TEST_F(BorderDialog, InsideThreeLeavesAFourteenByFourHole) {
  struct Case {
    const char *name;
    bool preview;
  } cases[] = {{"OK", false}, {"OK after a preview", true}};
  for (const Case &c : cases) {
    HWND view = Rect20x10();
    Run({[&](HWND d) {
      SetDlgItemText(d, 71, "3");
      CheckRadioButton(d, 31, 33, 31);
      if (c.preview)
        PressItem(d, 101);
      PressItem(d, IDOK);
    }});
    DOCRECORD r = Record(view);
    EXPECT_EQ(std::vector<short>({r.selX, r.selY, r.selWidth, r.selHeight, r.selKind}),
              std::vector<short>({50, 50, 20, 10, SEL_KIND_MASK}))
        << c.name;
    EXPECT_EQ(Read(r.mask), Band(20, 10, 3, 3, 14, 4)) << c.name;
    EXPECT_EQ(BorderSettings.width, 3);
    EXPECT_EQ(BorderSettings.direction, 0);
  }
}

// Two previews of different widths come before Cancel, so going back to the first preview instead
// of the starting selection would fail.
TEST_F(BorderDialog, CancelAfterPreviewsPutsTheSelectionBack) {
  HWND view = Rect20x10();
  const DOCRECORD before = Record(view);
  Run({[](HWND d) {
    SetDlgItemText(d, 71, "2");
    CheckRadioButton(d, 31, 33, 32);
    PressItem(d, 101);
    SetDlgItemText(d, 71, "4");
    PressItem(d, 101);
    PressItem(d, IDCANCEL);
  }});
  // The mask handle is compared too: the record must hold the very buffer it started with, not an
  // equal copy. The bytes are then read, since the same buffer could have been changed in place.
  DOCRECORD r = Record(view);
  EXPECT_EQ(std::vector<short>({r.selX, r.selY, r.selWidth, r.selHeight, r.selKind, r.mask}),
            std::vector<short>({before.selX, before.selY, before.selWidth, before.selHeight, before.selKind, before.mask}));
  EXPECT_EQ(Read(r.mask), std::vector<BYTE>(200, 255));
}

} // namespace
