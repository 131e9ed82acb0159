/* The Select menu: Select All on 640 x 480 (kind 1, the whole image),
 * Inverse of it is no selection, Inverse twice gives the first mask back
 * (partial values included), commands needing a selection beep without
 * one, Hide/Show Marquee without a document only toggles, and the palette
 * buttons map to commands. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "select.h"
#include "undo.h"
#include "viewwnd.h"

#include "lvtest/desktop.h"

#include <optional>

namespace {

// Sends Select menu commands to SelOnCommand by number and checks the document's selection, the
// mask and the count of beeps. Open makes a gray document's window the active view, which the
// commands then work on; a test that skips Open has no document. Record returns a copy of the
// document record, so it must be called again after a command. TakeBeeps empties the list it
// returns, so a count covers only what happened since the last call.
class SelCmd : public MaskEngineTest {
protected:
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
    docs_.emplace();
    UndoRec.state = UNDO_DISABLED;
    lvt::TakeBeeps();
  }
  void TearDown() override {
    // The active view is cleared before the documents go, so that it does not name a window that
    // no longer exists.
    ViewWnd.active = 0;
    docs_.reset();
    MaskEngineTest::TearDown();
  }
  HWND Open(short w, short h) {
    HWND view = docs_->Window(docs_->Make(DOC_GRAY, w, h));
    ViewWnd.active = view;
    return view;
  }
  static DOCRECORD Record(HWND view) {
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  std::optional<TestDocs> docs_;
};

TEST_F(SelCmd, SelectAllAndInverse) {
  HWND view = Open(640, 480);
  EXPECT_EQ(SelOnCommand(0, 12336), 0);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << "Inverse without a selection beeps";
  SelOnCommand(0, 12304);
  DOCRECORD d = Record(view);
  EXPECT_EQ(std::vector<short>({d.selKind, d.selX, d.selY, d.selWidth, d.selHeight}),
            std::vector<short>({SEL_KIND_RECT, 0, 0, 640, 480}));
  EXPECT_EQ(BufGetInfo(d.mask, 1), 640);
  SelOnCommand(0, 12336);
  d = Record(view);
  EXPECT_EQ(d.selKind, SEL_KIND_NONE);
  EXPECT_EQ(d.mask, -1);
  EXPECT_TRUE(lvt::TakeBeeps().empty());
}

TEST_F(SelCmd, InverseTwiceGivesTheMaskBack) {
  HWND view = Open(8, 6);
  std::vector<BYTE> m(4 * 3);
  // The values run from 0 to 11 * 23 = 253, so they fit a byte, are all different and include
  // partly selected pixels.
  for (size_t i = 0; i < m.size(); i++)
    m[i] = (BYTE)(i * 23);
  const short id = MakeMask(4, 3, m);
  TestDocs::Edit(ViewGetInfo(view, 3), [&](DOCRECORD &d) {
    d.mask = id, d.selX = 2, d.selY = 1, d.selWidth = 4, d.selHeight = 3, d.selKind = SEL_KIND_MASK;
  });
  SelOnCommand(0, 12336);
  DOCRECORD d = Record(view);
  EXPECT_EQ(std::vector<short>({d.selKind, d.selX, d.selY, d.selWidth, d.selHeight}),
            std::vector<short>({SEL_KIND_MASK, 0, 0, 8, 6}));
  auto once = Read(d.mask);
  EXPECT_EQ(once[0], 255) << "outside the old frame is selected";
  // Column 3, row 1 of the image is column 1, row 0 of the old mask, which began at (2, 1): 255 -
  // 23 = 232.
  EXPECT_EQ(once[1 * 8 + 3], 255 - m[1]);
  // Outside the old frame 255 turns back to 0 and is trimmed off. The mask's corner is 0 too, but
  // its first row and column hold other values, so the frame stays 4 x 3.
  SelOnCommand(0, 12336);
  d = Record(view);
  EXPECT_EQ(std::vector<short>({d.selKind, d.selX, d.selY, d.selWidth, d.selHeight}),
            std::vector<short>({SEL_KIND_MASK, 2, 1, 4, 3}))
      << "the marquee trims the mask to what is selected";
  EXPECT_EQ(Read(d.mask), m);
}

TEST_F(SelCmd, WithoutADocument) {
  const BOOL shown = ShowMarquee;
  EXPECT_EQ(SelOnCommand(0, 12405), 0);
  EXPECT_EQ(ShowMarquee, !shown);
  EXPECT_TRUE(lvt::TakeBeeps().empty()) << "Hide/Show Marquee never beeps";
  // The second toggle puts the global back for later tests.
  SelOnCommand(0, 12405);
  struct Case {
    WORD command;
  } cases[] = {{12304}, {12320}, {12336}, {12392}, {12400}};
  for (const Case &c : cases) {
    SelOnCommand(0, c.command);
    EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << c.command;
  }
  EXPECT_EQ(SelPickCommand(0), 0);
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
}

TEST_F(SelCmd, PaletteButtons) {
  Open(20, 10);
  struct Case {
    short button;
    WORD command;
    size_t beeps;
  } cases[] = {{0, 12304, 0}, {-1, 12304, 0}, {1, 0, 1}, {2, 0, 1}};
  // Buttons 1 and 2 still beep after two picks of 12304, so a pick only names the command; the
  // selection appears when SelOnCommand runs it below.
  for (const Case &c : cases) {
    EXPECT_EQ(SelPickCommand(c.button), c.command) << c.button;
    EXPECT_EQ(lvt::TakeBeeps().size(), c.beeps) << c.button;
  }
  SelOnCommand(0, 12304);
  EXPECT_EQ(SelPickCommand(1), 12320);
  EXPECT_EQ(SelPickCommand(2), 12336);
  EXPECT_EQ(SelPickCommand(7), 12304);
}

} // namespace
