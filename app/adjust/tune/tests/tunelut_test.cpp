/* The tables and their application: the sizes of the forms, the master
 * folded into the channels, ApplyTuneLut on RGB against libvips' maplut
 * with the same tables, the identity as an undoable step, palettes and
 * their undo; the previews: palette animation on a 256-colour screen
 * recolours the view without touching a pixel, the redraw preview
 * invalidates only the selection, shows what the mapped image would show
 * and, on a true-colour screen, stays until LutFreeWork. */
#include "tunefixture.h"

#include "disp.h"
#include "renderfixture.h"

#include <lvtest/desktop.h>

namespace {

// The tests share the global TuneContext and WorkLut. OpenContext fills the context, LutAllocWork
// sizes the tables by its type, SetWork writes them, and only then are they applied or previewed.
// The base TearDown frees the tables.
class LutTest : public TuneTest {
protected:
  // The caller unlocks the handle again.
  static LPBYTE Lock(HGLOBAL h) { return (LPBYTE)GlobalLock(h); }
  HWND OpenContext(short type, short w, short h, const std::vector<BYTE> &px, HPALETTE palette = 0) {
    HWND view = Open(type, w, h, px, palette);
    EXPECT_EQ(GetTuneContext(view, &TuneContext), 0);
    return view;
  }
  /* WorkLut's channel tables as f(channel, v). */
  template <class F> static void SetWork(F f) {
    LPBYTE t = Lock(WorkLut);
    // The block is 256 bytes per table plus 4, so 1028 bytes give 4 tables. The last table of a
    // form with several is the master, so f is called for it too, with k = 3 for RGB.
    short n = (short)((GlobalSize(WorkLut) - 4) / 256);
    for (short k = 0; k < n; k++)
      for (int v = 0; v < 256; v++)
        t[256 * k + v] = f(k, v);
    GlobalUnlock(WorkLut);
  }
};

TEST_F(LutTest, FormsBySizeAndTheSecondSet) {
  // Sizes are 256 bytes per table plus 4. Gray has a single table, RGB and indexed have three
  // channels and a master, CMYK four and a master. The preview leaves the master out, hence 772 =
  // 3 * 256 + 4 for RGB.
  struct Case {
    short type;
    BOOL single;
    DWORD map, work, preview;
  } cases[] = {{DOC_GRAY, TRUE, 260, 260, 260},
               {DOC_RGB, FALSE, 1028, 1028, 772},
               {DOC_INDEXED, FALSE, 1028, 1028, 772},
               {DOC_CMYK, FALSE, 1284, 1284, 1028}};
  for (const Case &c : cases) {
    TuneContext.type = c.type;
    ASSERT_EQ(LutAllocMap(c.single), 1);
    ASSERT_EQ(LutAllocWork(c.single), 1);
    EXPECT_EQ(GlobalSize(MapLutSet), c.map) << c.type;
    EXPECT_EQ(GlobalSize(WorkLut), c.work) << c.type;
    EXPECT_EQ(GlobalSize(PreviewLut), c.preview) << c.type;
    // A newly allocated table is the identity.
    EXPECT_EQ(Lock(WorkLut)[200], 200);
    GlobalUnlock(WorkLut);
  }
  LutKeepSecondSet = TRUE;
  TuneContext.type = DOC_RGB;
  ASSERT_EQ(LutAllocMap(FALSE), 1);
  // The flag is global, so it is cleared before the checks and cannot reach later allocations.
  LutKeepSecondSet = FALSE;
  EXPECT_EQ(GlobalSize(MapLutSet), 2052u);
  // The first set takes four tables, 1024 bytes; 256 more skips the master of the second set and
  // lands in its red table.
  EXPECT_EQ(Lock(MapLutSet)[1024 + 256 + 77], 77) << "identity in the second set too";
  GlobalUnlock(MapLutSet);
}

TEST_F(LutTest, SyncFoldsTheMasterIntoEveryChannel) {
  TuneContext.type = DOC_RGB;
  ASSERT_EQ(LutAllocMap(FALSE), 1);
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  LPBYTE m = Lock(MapLutSet);
  for (int v = 0; v < 256; v++) {
    // MapLutSet has the master first and the channels after it, while WorkLut has the channels
    // first and the master last. Green and blue keep the identity from the allocation.
    m[v] = (BYTE)(v / 2);              /* master */
    m[256 + v] = (BYTE)(255 - v);      /* red */
  }
  GlobalUnlock(MapLutSet);
  SyncWorkLut(FALSE);
  const BYTE *w = Lock(WorkLut);
  for (int v = 0; v < 256; v += 17) {
    // The channel's table comes first and the master works on its result: 17 becomes 238 and then
    // 119. The other order would give 255 - 8 = 247.
    EXPECT_EQ(w[v], (255 - v) / 2) << "red " << v;
    EXPECT_EQ(w[256 + v], v / 2) << "green " << v;
    EXPECT_EQ(w[512 + v], v / 2) << "blue " << v;
    EXPECT_EQ(w[768 + v], v / 2) << "master last " << v;
  }
  GlobalUnlock(WorkLut);
}

TEST_F(LutTest, ApplyEqualsVipsMaplut) {
  if (!NeedTool("vips"))
    GTEST_SKIP() << "no libvips";
  const short w = 31, h = 17;
  std::vector<BYTE> px = Picture(w, h, 3);
  HWND view = OpenContext(DOC_RGB, w, h, px);
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  // Each channel has a curve of its own, so swapped channels would show. The master, k = 3, is the
  // identity and needs no place in the table given to vips.
  auto f = [](short k, int v) { return (BYTE)(k == 0 ? 255 - v : k == 1 ? (v * v) / 255 : k == 2 ? v / 3 + 40 : v); };
  SetWork(f);
  ApplyTuneLut(1014, 16448, &TuneContext);
  std::string dir = ScratchDir("tune-maplut");
  Pnm in, lut;
  in.w = w, in.h = h, in.ch = 3, in.px = px;
  lut.w = 256, lut.h = 1, lut.ch = 3;
  // The table for maplut is an image 256 pixels wide and one high, in which pixel v holds the red,
  // green and blue results for v.
  for (int v = 0; v < 256; v++)
    for (short k = 0; k < 3; k++)
      lut.px.push_back(f(k, v));
  WritePnm(dir + "/in.ppm", in);
  WritePnm(dir + "/lut.ppm", lut);
  RunResult r = RunTool({"vips", "maplut", dir + "/in.ppm", dir + "/out.ppm", dir + "/lut.ppm"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Image(view), ReadPnm(dir + "/out.ppm").px);
  EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
  // The second argument of ApplyTuneLut comes back as the undo label.
  EXPECT_EQ(UndoRec.label, 16448);
  Close(view);
}

TEST_F(LutTest, TheIdentityGivesAnEqualImageAsANewStep) {
  std::vector<BYTE> px = Picture(3, 5, 4);
  HWND view = OpenContext(DOC_CMYK, 3, 5, px);
  short before = Rec(view).image;
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  ApplyTuneLut(1014, 16448, &TuneContext);
  // The buffer must be a new one even though its pixels are equal, and undo must bring back the
  // old buffer itself, not a copy.
  EXPECT_NE(Rec(view).image, before);
  EXPECT_EQ(Image(view), px);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  DocUndoSwap();
  EXPECT_EQ(Rec(view).image, before);
  Close(view);
}

TEST_F(LutTest, AnIndexedImageGetsAMappedPaletteWithUndo) {
  HPALETTE palette = Palette16();
  std::vector<PALETTEENTRY> e = Entries(palette);
  // All pixels use index 3, whose entry is (48, 216, 21); inverting green makes it 39.
  HWND view = OpenContext(DOC_INDEXED16, 4, 4, std::vector<BYTE>(16, 3), palette);
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  SetWork([](short k, int v) { return (BYTE)(k == 1 ? 255 - v : v); });
  ApplyTuneLut(1014, 16448, &TuneContext);
  std::vector<PALETTEENTRY> now = Entries(Rec(view).palette);
  EXPECT_EQ(now[3].peRed, e[3].peRed);
  EXPECT_EQ(now[3].peGreen, 255 - e[3].peGreen);
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  EXPECT_EQ(UndoRec.ownerProc, (UNDOPROC)TunePaletteUndoProc);
  DocUndoSwap();
  EXPECT_EQ(Entries(Rec(view).palette)[3].peGreen, e[3].peGreen);
  // A second swap works as redo, so the undo step must keep the mapped palette while the old one
  // is shown.
  DocUndoSwap();
  EXPECT_EQ(Entries(Rec(view).palette)[3].peGreen, 255 - e[3].peGreen);
  /* With TuneStoreOnly the palette only comes back in the context. */
  TUNECONTEXT c = TuneContext;
  TuneStoreOnly = TRUE;
  HPALETTE shown = Rec(view).palette;
  ApplyTuneLut(1014, 16448, &c);
  // Cleared at once, since the flag is global and TuneTest's own SetUp does not reset it.
  TuneStoreOnly = FALSE;
  EXPECT_EQ(Rec(view).palette, shown);
  EXPECT_NE(c.palette, TuneContext.palette);
  // The view never took this palette, so the test has to delete it.
  DeleteObject(c.palette);
  Close(view);
}

TEST_F(LutTest, PaletteAnimationRecoloursAndTouchesNoPixel) {
  // Palette animation needs a palette display, hence 8 bits per pixel.
  ASSERT_TRUE(RenderScreen(1024, 768, 8));
  ASSERT_EQ(DisplayClass, DISP_PALETTE);
  ASSERT_TRUE(DispAnim[DISP_ANIM_CUBE].palette);
  std::vector<BYTE> px(120 * 80 * 3, 0);
  // The left 60 columns are red and the right 60 green; the point sampled at 10, 10 lies in the
  // red half.
  for (size_t i = 0; i < px.size(); i += 3)
    px[i] = (i / 3) % 120 < 60 ? 255 : 0, px[i + 1] = (i / 3) % 120 < 60 ? 0 : 255;
  HWND view = OpenContext(DOC_RGB, 120, 80, px);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  // The first paint must be finished before the colour is sampled.
  UpdateWindow(canvas);
  lvt::RunUntilIdle();
  COLORREF before = lvt::PixelAt(canvas, 10, 10);
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  // Red and blue are inverted and green is kept, so (255, 0, 0) becomes (0, 0, 255).
  SetWork([](short k, int v) { return (BYTE)(k == 0 ? 255 - v : k == 2 ? 255 - v : v); });
  std::string dir = ScratchDir("tune-anim");
  lvt::SaveWindowPng(view, dir + "/before.png");
  AnimateTunePalette();
  lvt::SaveWindowPng(view, dir + "/animated.png");
  COLORREF after = lvt::PixelAt(canvas, 10, 10);
  EXPECT_NE(after, before) << "red became blue";
  EXPECT_EQ(GetBValue(after), 255);
  EXPECT_EQ(Image(view), px) << "no pixel written";
  // The old colour must return without a repaint being asked for here.
  TuneResetAnimation();
  EXPECT_EQ(lvt::PixelAt(canvas, 10, 10), before);
  Close(view);
}

TEST_F(LutTest, TheRedrawPreviewInvalidatesOnlyTheSelection) {
  std::vector<BYTE> px = Picture(40, 30, 3);
  HWND view = Open(DOC_RGB, 40, 30, px);
  Select(view, 5, 6, 10, 8);
  // Taken after Select so that the context describes the selection; OpenContext would have read it
  // too early.
  ASSERT_EQ(GetTuneContext(view, &TuneContext), 0);
  HWND canvas = (HWND)ViewGetInfo(view, 7);
  // Pending paints are flushed first, otherwise the update rectangle below could still hold the
  // area of the first paint.
  UpdateWindow(canvas);
  lvt::RunUntilIdle();
  ASSERT_EQ(LutAllocWork(FALSE), 1);
  SetWork([](short, int v) { return (BYTE)(255 - v); });
  BeginTunePreview();
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(canvas, &update, FALSE));
  RECT client;
  GetClientRect(canvas, &client);
  // The selection runs from 5, 6 to 15, 14. The invalid area must cover it and may be somewhat
  // larger, but must stay under half the client area each way.
  EXPECT_LE(update.left, 5);
  EXPECT_LE(update.top, 6);
  EXPECT_GE(update.right, 15);
  EXPECT_GE(update.bottom, 14);
  EXPECT_LT(update.right - update.left, client.right / 2) << "the selection, not the image";
  EXPECT_LT(update.bottom - update.top, client.bottom / 2);
  EXPECT_TRUE(TunePreviewActive);
  UpdateWindow(canvas);
  COLORREF shown = lvt::PixelAt(canvas, 7, 8);
  // The source bytes of the sampled point 7, 8, which lies inside the selection: offset (8 * 40 +
  // 7) * 3 = 981.
  BYTE *p = &px[(8 * 40 + 7) * 3];
  EXPECT_EQ(shown, RGB(255 - p[0], 255 - p[1], 255 - p[2])) << "drawn through PreviewLut";
  EndTunePreview();
  EXPECT_TRUE(TunePreviewActive) << "a true-colour screen keeps the redraw preview";
  LutFreeWork();
  EXPECT_FALSE(TunePreviewActive);
  // UpdateWindow paints only what is invalid, so the old colours return only if ending the preview
  // has also invalidated the selection.
  UpdateWindow(canvas);
  EXPECT_EQ(lvt::PixelAt(canvas, 7, 8), RGB(p[0], p[1], p[2]));
  Close(view);
}

/* The redraw preview of an image shows what the plain repaint of the
 * image mapped through the tables shows, whichever of the band renderer
 * and the compositor applies them: each zoom, a shown channel, a floating
 * image (previewed alone), the screen gamma and the hi-colour dither. */
TEST_F(LutTest, TheRedrawPreviewShowsTheMappedImage) {
  const short kW = 45, kH = 36;
  struct Case {
    const char *name;
    short type, bits, zoomMode, factor, channel, gamma;
    bool floating;
  } cases[] = {
      {"RGB 1:1", DOC_RGB, 24, ZOOM_ACTUAL, 1, VIEW_CH_COMPOSITE, 160, false},
      {"RGB 1:3", DOC_RGB, 24, ZOOM_REDUCE, 3, VIEW_CH_COMPOSITE, 160, false},
      {"RGB 3:1", DOC_RGB, 24, ZOOM_MAGNIFY, 3, VIEW_CH_COMPOSITE, 100, false},
      {"gray 1:1", DOC_GRAY, 24, ZOOM_ACTUAL, 1, VIEW_CH_COMPOSITE, 160, false},
      {"gray 1:2", DOC_GRAY, 24, ZOOM_REDUCE, 2, VIEW_CH_COMPOSITE, 100, false},
      {"green 1:1", DOC_RGB, 24, ZOOM_ACTUAL, 1, VIEW_CH_RED + 1, 160, false},
      {"floating RGB 1:1", DOC_RGB, 24, ZOOM_ACTUAL, 1, VIEW_CH_COMPOSITE, 160, true},
      {"hi-colour dither RGB", DOC_RGB, 16, ZOOM_ACTUAL, 1, VIEW_CH_COMPOSITE, 160, false},
  };
  // The cases change these globals, so they are saved here and put back after the loop.
  const PrefsSettingsRec prefs = PrefsSettings;
  const PrefsBlockRec block = PrefsBlock;
  auto table = [](short k, int v) { return (BYTE)(k == 0 ? 255 - v : k == 1 ? v / 2 + 60 : v * v / 255); };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RenderScreen(800, 600, c.bits));
    PrefsBlock.dither = 1;
    PrefsSettings.screenGamma = 1;
    PrefsSettings.gamma[0] = PrefsSettings.gamma[1] = PrefsSettings.gamma[2] = c.gamma;
    // The gamma tables are built from the settings and must be rebuilt after each change.
    PrefsBuildGammaTables();
    const short bpp = Bytes(c.type);
    const std::vector<BYTE> px = Picture(kW, kH, bpp);
    std::vector<BYTE> mapped = px;
    // The bytes are interleaved, so i % bpp is the channel: in RGB, byte 4 is the green of pixel
    // 1. Gray uses table 0 throughout.
    for (size_t i = 0; i < mapped.size(); i++)
      mapped[i] = table((short)(i % bpp), mapped[i]);
    /* A floating image is the selection: only it is previewed. */
    if (c.floating) {
      // Cuts the mapped 20 by 12 block out, goes back to the original pixels and pastes the block
      // in, so that only the floating area is mapped.
      std::vector<BYTE> part = Crop(mapped, kW, bpp, 4, 3, 20, 12);
      mapped = px;
      Paste(mapped, kW, bpp, 4, 3, 20, part);
    }
    // Both views go through the same steps. The zoom and channel are written straight into the
    // record, so the scroll ranges are set again and the whole canvas is repainted before it is
    // read.
    auto shown = [&](HWND view) {
      LPVIEWRECORD v = ViewLock(view);
      v->zoomMode = c.zoomMode;
      v->zoomFactor = c.factor;
      v->channel = c.channel;
      ViewUnlock(view);
      ViewSetScrollRanges(view);
      HWND canvas = (HWND)ViewGetInfo(view, 7);
      InvalidateRect(canvas, nullptr, FALSE);
      UpdateWindow(canvas);
      return lvt::WindowPixels(canvas);
    };
    HWND previewed = OpenContext(c.type, kW, kH, px);
    if (c.floating) {
      // The floating image and its mask have the size of the selection set below; the mask is 255
      // throughout, so no pixel is left out.
      const short f = BufCreate((short)(8 * bpp), 20, 12, 1, 4, 0), m = BufCreate(8, 20, 12, 1, 4, 0);
      const BYTE full = 255;
      BufFill(m, &full);
      LPDOCRECORD d = DocLock(Doc(previewed));
      d->floating = f, d->mask = m, d->selKind = 5;
      d->selX = 4, d->selY = 3, d->selWidth = 20, d->selHeight = 12;
      DocUnlock(Doc(previewed));
      // The original pixels go in, so any mapping seen there must come from the preview.
      ASSERT_EQ(BufWriteRect(f, 0, 0, Crop(px, kW, bpp, 4, 3, 20, 12).data(), 20, 12, 1), 1);
    }
    ASSERT_EQ(LutAllocWork(c.type == DOC_GRAY), 1);
    SetWork(table);
    BeginTunePreview();
    const lvt::Pixels got = shown(previewed);
    // Opened while the preview is on, and without changing TuneContext. It must be painted without
    // the tables, or its pixels would be mapped twice.
    HWND plain = Open(c.type, kW, kH, mapped);
    const lvt::Pixels want = shown(plain);
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    // Reducing drops the remainder, 45 / 2 = 22, so a partial last column or row is not compared.
    const int zw = c.zoomMode == ZOOM_REDUCE ? kW / c.factor : kW * c.factor;
    const int zh = c.zoomMode == ZOOM_REDUCE ? kH / c.factor : kH * c.factor;
    /* The marquee's ants lie on the edge of the floating image. */
    auto ants = [&](int x, int y) {
      // Columns 4 to 23 and rows 3 to 14 are the floating area. Its border is skipped because the
      // plain view has no selection and so no marquee there.
      return c.floating && x >= 4 && x < 24 && y >= 3 && y < 15 && (x == 4 || x == 23 || y == 3 || y == 14);
    };
    for (int y = 0; y < zh && y < got.h; y++)
      for (int x = 0; x < zw && x < got.w; x++)
        if (!ants(x, y)) {
          ASSERT_EQ(got.At(x, y), want.At(x, y)) << x << ", " << y;
        }
    // Ends the preview while its view still exists, and lets the next case allocate tables for its
    // own type.
    LutFreeWork();
    Close(plain);
    Close(previewed);
  }
  PrefsSettings = prefs;
  PrefsBlock = block;
  PrefsBuildGammaTables();
}

} // namespace
