/* Soft Edge on a document's selection: the rectangle grows outside and is
 * cut back to the image, the selected bytes stay, an edge that leaves
 * nothing selected is refused and the selection put back; and a
 * selection reaching past the image is cropped to it. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "msgbox.h"
#include "select.h"
#include "selmask.h"
#include "undo.h"

#include <optional>
#include <string>

namespace {

// Applies clipping and soft edges to a document's selection and checks the document record, the
// mask bytes and the messages shown. Selected builds a gray document and describes its selection
// twice, in the record and in the global SelectionRect, which have to agree before the call under
// test. Record then takes a copy of the record for comparison. Message boxes go to RecordBox, so a
// refusal shows up as a return of 0 and one text in Shown.
std::vector<std::string> Shown;
short RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Shown.push_back(text);
  return IDOK;
}

class SoftEdgeSel : public MaskTest {
protected:
  void SetUp() override {
    MaskTest::SetUp();
    AppInstance = TestAppInstance();
    // The documents are created only after the base SetUp has configured the store, and TearDown
    // destroys them before the base class takes the store down; hence the optional instead of a
    // plain member.
    docs_.emplace();
    Shown.clear();
    MsgShowOverride = RecordBox;
    UndoRec.state = UNDO_DISABLED;
  }
  void TearDown() override {
    MsgShowOverride = nullptr;
    docs_.reset();
    MaskTest::TearDown();
  }
  /* A gray document with a mask selection at (x, y). */
  HWND Selected(short w, short h, short x, short y, short sw, short sh, const std::vector<BYTE> &mask) {
    short doc = docs_->Make(DOC_GRAY, w, h);
    short id = MakeMask(sw, sh, mask);
    TestDocs::Edit(doc, [&](DOCRECORD &d) {
      d.mask = id;
      d.selX = x, d.selY = y, d.selWidth = sw, d.selHeight = sh;
      d.selKind = SEL_KIND_MASK;
      d.selAux = 1;
    });
    // Right and bottom are the last pixels inside the selection: 20 columns starting at 30 end at
    // 49.
    SetRect(&SelectionRect, x, y, x + sw - 1, y + sh - 1);
    return docs_->Window(doc);
  }
  static DOCRECORD Record(HWND view) {
    // The copy is a snapshot, so a test has to call Record again after each operation to see its
    // effect.
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  std::optional<TestDocs> docs_;
};

TEST_F(SoftEdgeSel, ClipToImageCutsThePartOutside) {
  // The bytes count up along rows of 20, so a cut that took a wrong row or column would not match.
  std::vector<BYTE> m(20 * 20);
  for (size_t i = 0; i < m.size(); i++)
    m[i] = (BYTE)i;
  HWND view = Selected(40, 30, 30, 20, 20, 20, m);
  ASSERT_EQ(SelClipToImage(view), 1);
  DOCRECORD d = Record(view);
  // The selection covers columns 30..49 and rows 20..39 of a 40 x 30 image, so columns 30..39 and
  // rows 20..29 remain.
  EXPECT_EQ(std::vector<short>({d.selX, d.selY, d.selWidth, d.selHeight}), std::vector<short>({30, 20, 10, 10}));
  auto cut = Read(d.mask);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
      ASSERT_EQ(cut[(size_t)y * 10 + x], m[(size_t)y * 20 + x]);
  EXPECT_EQ(SelectionRect.left, 30);
  EXPECT_EQ(SelectionRect.bottom, 29);
  // The mask id is compared as well: clipping a selection that already fits must not replace its
  // buffer.
  const short same = d.mask;
  EXPECT_EQ(SelClipToImage(view), 1) << "inside the image: nothing to do";
  EXPECT_EQ(Record(view).mask, same);
}

TEST_F(SoftEdgeSel, OutsideAtTheBorderGrowsAndIsClippedBack) {
  std::vector<BYTE> m(20 * 20, 255);
  HWND view = Selected(60, 50, 0, 10, 20, 20, m);
  ASSERT_EQ(SoftEdgeSelection(view, 5, 1, FALSE), 1);
  DOCRECORD d = Record(view);
  // Width 5 grows 20 x 20 at (0, 10) to 30 x 30 at (-5, 5). The five columns left of the image are
  // cut off, which leaves 25 x 30 at (0, 5).
  EXPECT_EQ(std::vector<short>({d.selX, d.selY, d.selWidth, d.selHeight}), std::vector<short>({0, 5, 25, 30}));
  EXPECT_EQ(d.selKind, SEL_KIND_MASK);
  EXPECT_EQ(d.selAux, 1);
  auto out = Read(d.mask);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++)
      ASSERT_EQ(out[(size_t)(y + 5) * 25 + x], 255) << "a selected byte stays, " << x << "," << y;
  // Column 21 is the second one past the old right edge, which was column 19.
  EXPECT_GT(out[(size_t)15 * 25 + 21], 0) << "the outside gains a soft border";
  EXPECT_TRUE(Shown.empty());
}

TEST_F(SoftEdgeSel, AnEdgeThatLeavesNothingIsRefused) {
  // Width 40 spreads a selection of 2 x 2 pixels so far that nothing counts as selected any more.
  HWND view = Selected(60, 50, 20, 20, 2, 2, std::vector<BYTE>(4, 255));
  EXPECT_EQ(SoftEdgeSelection(view, 40, 2, FALSE), 0);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("[C002]"), std::string::npos) << Shown[0];
}

TEST_F(SoftEdgeSel, APaddedSidePast32000IsShownAndRefused) {
  // The mask is far wider than the image, because the limit applies to the padded mask: 31990 + 2
  // * 6 is 32002.
  HWND view = Selected(60, 50, 0, 0, 31990, 1, std::vector<BYTE>(31990, 255));
  const short before = Record(view).mask;
  EXPECT_EQ(SoftEdgeSelection(view, 6, 2, FALSE), 0);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("[I007]"), std::string::npos) << Shown[0];
  DOCRECORD d = Record(view);
  EXPECT_EQ(d.mask, before) << "the selection stays";
  EXPECT_EQ(d.selWidth, 31990);
}

} // namespace
