/* What the active view changes in RenderRows: gray rows of a mask layer or
 * a tinted document go through the colour cube on 256 colours, and an
 * indexed image of the active view's document is drawn through that
 * view's display palette. */
#include "render.h"
#include "renderfixture.h"
#include "storefixture.h"

#include "doc.h"
#include "view.h"
#include "viewwnd.h"

namespace {

// Joins the document store with a simulated screen. ActiveDoc makes the one view and document a
// test works on; SetUp saves the globals these tests change and TearDown puts them back.
class RenderActive : public StoreTest {
protected:
  void SetUp() override {
    saved_ = {AppScreen, PrefsBlock, PrefsSettings, ViewWnd.active};
    // With the gamma and the system palette off, colours can be compared exactly; the palette test
    // turns the gamma on for itself.
    PrefsSettings.screenGamma = 0;
    PrefsBlock.systemPalette = 0;
    Configure(4096);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "RenderTestView";
      RegisterClass(&wc);
      registered = true;
    }
  }
  void TearDown() override {
    // The active view is reset before its record and window go, so ViewWnd never points at a
    // destroyed window. The record is freed while its window still exists, because the window is
    // the key to it.
    ViewWnd.active = saved_.active;
    if (view_) {
      ViewFreeRecord(view_);
      DestroyWindow(view_);
    }
    ForgetDocuments();
    DispFreeDisplay();
    AppScreen = saved_.screen;
    PrefsBlock = saved_.block;
    PrefsSettings = saved_.prefs;
    lv::ScreenSetFormat(1024, 768, 24);
    StoreTest::TearDown();
  }
  /* The active view, showing a new document of the type. */
  short ActiveDoc(short type) {
    short doc = DocCreateWithBuffer(8, 16, 8, 1, 4, 0, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    view_ = CreateWindow("RenderTestView", "", WS_POPUP, 0, 0, 20, 20, 0, 0, 0, nullptr);
    EXPECT_GT(ViewAllocRecord(view_), 0);
    LPVIEWRECORD v = ViewLock(view_);
    if (v) {
      v->doc = doc;
      ViewUnlock(view_);
    }
    ViewWnd.active = view_;
    return doc;
  }
  // The order of the fields has to match the braces in SetUp, which fill them by position.
  struct Saved {
    AppScreenRec screen;
    PrefsBlockRec block;
    PrefsSettingsRec prefs;
    HWND active;
  } saved_;
  HWND view_ = 0;
};

TEST_F(RenderActive, GrayOfAMaskLayerOrATintedDocumentGoesThroughTheCube) {
  ASSERT_TRUE(RenderScreen(32, 8, 8));
  short doc = ActiveDoc(DOC_GRAY);
  struct Case {
    // The plain document gives the usual 256-colour answer. Then owner and tintMode are set one at
    // a time, which shows that either alone is enough.
    short owner, tintMode, want;
  } cases[] = {{0, 0, RENDER_DIB8}, {3, 0, RENDER_DITHER_TO_CUBE}, {0, 2, RENDER_DITHER_TO_CUBE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " tint " << c.tintMode);
    LPDOCRECORD d = DocLock(doc);
    ASSERT_NE(d, nullptr);
    d->owner = c.owner;
    d->tintMode = c.tintMode;
    DocUnlock(doc);
    EXPECT_EQ(RenderChoose(DOC_GRAY), c.want);
  }
  // The document still has the tint of the last case, so the change back to DIB8 comes from the
  // missing view alone.
  ViewWnd.active = 0;
  EXPECT_EQ(RenderChoose(DOC_GRAY), RENDER_DIB8) << "no active view";
}

TEST_F(RenderActive, AnIndexedImageOfTheActiveDocumentShowsItsDisplayPalette) {
  ASSERT_TRUE(RenderScreen(16, 4, 24));
  short doc = ActiveDoc(DOC_INDEXED);
  // LOGPALETTE already holds one entry, so this is room for five and four are used.
  LOGPALETTE *lp = (LOGPALETTE *)calloc(1, sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  for (int i = 0; i < 4; i++)
    lp->palPalEntry[i] = PALETTEENTRY{(BYTE)(60 * i), 10, 20, 0};
  HPALETTE own = CreatePalette(lp);
  // CreatePalette copies the entries, so the same block can be filled again for the second palette
  // and freed after it. The two palettes differ in every channel.
  for (int i = 0; i < 4; i++)
    lp->palPalEntry[i] = PALETTEENTRY{7, (BYTE)(50 * i + 5), 99, 0};
  HPALETTE display = CreatePalette(lp);
  free(lp);
  LPDOCRECORD d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  d->palette = own;
  DocUnlock(doc);
  LPVIEWRECORD v = ViewLock(view_);
  ASSERT_NE(v, nullptr);
  v->displayPalette = display;
  ViewUnlock(view_);

  const BYTE px[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  struct Case {
    HPALETTE given;
    // Only labels the trace. The document's own palette is replaced by the view's, while the
    // display palette is used as given, so both cases expect the same colours: index 2 shows 7,
    // 105, 99.
    bool throughDisplay;
  } cases[] = {{own, true}, {display, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.throughDisplay);
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(RenderBands(dc, 0, 0, 16, 1, px, 0, 16, 1, 16, c.given, FALSE, DOC_INDEXED), 1);
    DeleteDC(dc);
    lvt::Pixels p = lvt::ScreenPixels();
    for (int x = 0; x < 16; x++)
      EXPECT_EQ(p.At(x, 0), (uint32_t)(7 << 16 | (50 * px[x] + 5) << 8 | 99)) << x;
  }
  /* Through the screen gamma the view shows the document's corrected
   * copy, kept with the document for the next drawing. */
  PrefsSettings.screenGamma = 1;
  PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = 180;
  PrefsBuildGammaTables();
  // The first round makes the corrected copy, the second draws when it already exists; both must
  // show the same colours.
  for (int round = 0; round < 2; round++) {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(RenderBands(dc, 0, 0, 16, 1, px, 0, 16, 1, 16, own, FALSE, DOC_INDEXED), 1);
    DeleteDC(dc);
    lvt::Pixels p = lvt::ScreenPixels();
    for (int x = 0; x < 16; x++)
      EXPECT_EQ(p.At(x, 0), (uint32_t)(ScreenGammaTables[0][7] << 16 | ScreenGammaTables[1][50 * px[x] + 5] << 8 |
                                       ScreenGammaTables[2][99]))
          << x;
  }
  d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  // The copy is kept with the palette it was made from, here the view's display palette.
  EXPECT_EQ(d->lutSource, display);
  HPALETTE corrected = d->lutPalette;
  // The document lets go of the copy before it is deleted below, so it keeps no handle to a dead
  // palette.
  d->lutPalette = d->lutSource = 0;
  DocUnlock(doc);
  EXPECT_NE(corrected, (HPALETTE)0);
  DeleteObject(corrected);
  PrefsSettings.screenGamma = 0;

  /* Another image's palette is its own. */
  d = DocLock(doc);
  // The call below passes the same palette as before, but it no longer belongs to the active
  // document. It is therefore drawn with its own colours: index 3 shows 180, 10, 20.
  d->palette = 0;
  DocUnlock(doc);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(RenderBands(dc, 0, 0, 16, 1, px, 0, 16, 1, 16, own, FALSE, DOC_INDEXED), 1);
  DeleteDC(dc);
  lvt::Pixels p = lvt::ScreenPixels();
  for (int x = 0; x < 16; x++)
    EXPECT_EQ(p.At(x, 0), (uint32_t)(60 * px[x] << 16 | 10 << 8 | 20)) << x;
  DeleteObject(own);
  DeleteObject(display);
}

} // namespace
