/* Strokes of the paintbrush through the engine against the reference of
 * strokefixture.h, over every image type, a single-channel view, 1:1 and
 * 1:4 views, round, square and custom tips and the three kinds of
 * spacing; undo and redo byte-exact, continued strokes, Undo Last Stroke,
 * a lifted selection and a stroke area of more than 65,535 tiles. */
#include "strokefixture.h"

#include "docstandins.h"

namespace {

// One run of the parameterised test. Shape 4 is square, 5 round and 7 custom; reduce n asks for a
// 1:n view.
struct StrokeCase {
  const char *name;
  short type;
  short channel;   /* -1 composite, else the view's channel index */
  short reduce;
  short shape, width, height, spacing, opacity;
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
const StrokeCase kCases[] = {
    {"rgb_round", DOC_RGB, -1, 1, 5, 24, 24, 1, 100},
    {"rgb_square_sp7", DOC_RGB, -1, 1, 4, 10, 6, 7, 60},
    {"gray_round_sp0", DOC_GRAY, -1, 1, 5, 17, 17, 0, 100},
    {"indexed_round", DOC_INDEXED, -1, 1, 5, 24, 24, 1, 100},
    {"bw_square", DOC_BW, -1, 1, 4, 8, 8, 1, 100},
    {"indexed16_round_sp7", DOC_INDEXED16, -1, 1, 5, 12, 9, 7, 100},
    {"cmyk_round_sp7", DOC_CMYK, -1, 1, 5, 24, 24, 7, 80},
    {"rgb_green_channel", DOC_RGB, 1, 1, 5, 20, 20, 1, 100},
    {"gray_quarter", DOC_GRAY, -1, 4, 5, 24, 24, 1, 100},
    {"rgb_custom", DOC_RGB, -1, 1, 7, 16, 16, 1, 100},
    {"cmyk_quarter_square", DOC_CMYK, -1, 4, 4, 30, 30, 0, 100},
};

class PaintbrushStrokes : public StrokeTest, public ::testing::WithParamInterface<StrokeCase> {};

/* A custom shape: a ring of 0 (painted) in 255, 20 x 20. */
short MakeRingShape(void) {
  // Squared distances 25 to 81 from (10, 10) are painted, that is radii 5 to 9: (15, 10) gives 25
  // and becomes 0, while the centre gives 0 and stays 255.
  short id = BufCreate(8, 20, 20, 1, 1, 0);
  BYTE px[400];
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      const int d = (x - 10) * (x - 10) + (y - 10) * (y - 10);
      px[y * 20 + x] = d >= 25 && d <= 81 ? 0 : 255;
    }
  BufWriteRect(id, 0, 0, px, 20, 20, 1);
  return id;
}

TEST_P(PaintbrushStrokes, MatchesTheReference) {
  const StrokeCase &c = GetParam();
  // The 1:4 view needs the larger image: four times its last point (100, 90) is (400, 360).
  const short iw = c.reduce > 1 ? 480 : 200, ih = c.reduce > 1 ? 400 : 150;
  HWND view = OpenPattern(c.type, iw, ih, c.reduce);
  if (c.channel >= 0) {
    ViewSetChannel(view, (short)(VIEW_CH_RED + c.channel));
    ASSERT_EQ(ViewGetChannel(view), c.channel);
  }
  if (c.shape == 7)
    ToolShapeImage = MakeRingShape();
  brush_.brush.shape = c.shape;
  brush_.brush.width = c.width;
  brush_.brush.height = c.height;
  brush_.brush.spacing = c.spacing;
  brush_.brush.opacity = c.opacity;
  const short image = Image(view);
  const std::vector<BYTE> before = ReadAll(image);
  // Between two long moves lies one of a single client pixel. At 1:1 that is shorter than a
  // spacing of 7, so the spacing has to run on across mouse messages.
  const std::vector<POINT> client = c.reduce > 1 ? std::vector<POINT>{{10, 12}, {60, 40}, {61, 41}, {100, 90}}
                                                 : std::vector<POINT>{{20, 30}, {90, 70}, {91, 70}, {150, 120}};
  Stroke(view, PaintbrushToolMouse, client);
  ASSERT_FALSE(ToolDragActive);

  // The dab and the strength are borrowed from the engine's own work block. The comparison thus
  // covers where dabs fall and how they are mixed, while the dab itself is taken as given.
  PAINTWORKBLOCK *w = PaintWork();
  short bpp = 0;
  BufGetSize(image, nullptr, nullptr, &bpp);
  // A byte count below 1 is raised to 1, so such images are compared as one byte a pixel.
  const int p = bpp < 1 ? 1 : bpp;
  StrokeReference ref(iw, ih, p, w->dab, w->width, w->height, StrokeState.strength);
  // The division drops the remainder: opacity 60 gives 15300 / 100 = 153, and 50 would give 127.
  EXPECT_EQ(ref.strength, c.opacity * 255 / 100);
  std::vector<POINT> pts;
  for (POINT q : client)
    pts.push_back(ToImage(view, q));
  ref.Stroke(pts, c.spacing, std::max<int>(StrokeSpacing(c.width, c.height), c.spacing));
  if (c.type == DOC_RGB && c.channel < 0) {
    EXPECT_EQ(0, memcmp(w->color, "\xC8\x28\x5A", 3));
  }
  const std::vector<BYTE> expect = ref.Apply(before, w->color, c.channel, c.type == DOC_BW);
  const std::vector<BYTE> after = ReadAll(image);
  // The loop indexes both vectors by the length of one, so their sizes have to match first.
  ASSERT_EQ(after.size(), expect.size());
  // differ counts the mismatches, and the post-increment lets first be set at the first of them
  // alone.
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < after.size(); i++)
    if (after[i] != expect[i] && !differ++)
      first = i;
  EXPECT_EQ(differ, 0u) << "first at byte " << first << " got " << (int)after[first] << " want "
                        << (int)expect[first];
  // Rules out that engine and reference agree because neither painted anything.
  EXPECT_NE(after, before);
  WORD tag = 0;
  BufTag(image, 2, &tag);
  EXPECT_EQ(tag, 1);

  /* Undo gives the original bytes, redo the stroke. */
  ASSERT_EQ(UndoRec.state, UNDO_AVAILABLE);
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), before);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), after);
}

INSTANTIATE_TEST_SUITE_P(Types, PaintbrushStrokes, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StrokeTest, RightButtonTakesCoverageBack) {
  HWND view = OpenPattern(DOC_RGB, 200, 150);
  const short image = Image(view);
  const std::vector<BYTE> before = ReadAll(image);
  brush_.brush.opacity = 50;
  Stroke(view, PaintbrushToolMouse, {{30, 40}, {150, 40}});
  Stroke(view, PaintbrushToolMouse, {{90, 40}, {150, 40}}, TRUE);
  PAINTWORKBLOCK *w = PaintWork();
  // One reference takes both strokes and is applied once to the untouched image: the right button
  // lowers the coverage gathered so far and does not paint over the first result.
  StrokeReference ref(200, 150, 3, w->dab, w->width, w->height, StrokeState.strength);
  const int s = StrokeSpacing(24, 24);
  ref.Stroke({{30, 40}, {150, 40}}, 1, s);
  ref.Stroke({{90, 40}, {150, 40}}, 1, s, true);
  EXPECT_EQ(ReadAll(image), ref.Apply(before, w->color));
  /* Both strokes are one undo step. */
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), before);
}

TEST_F(StrokeTest, RightButtonAloneDoesNothing) {
  HWND view = OpenPattern(DOC_GRAY, 100, 80);
  const std::vector<BYTE> before = ReadAll(Image(view));
  // No earlier stroke has left coverage that could be taken back.
  Stroke(view, PaintbrushToolMouse, {{30, 40}, {70, 40}}, TRUE);
  EXPECT_EQ(ReadAll(Image(view)), before);
  EXPECT_FALSE(ToolDragActive);
}

TEST_F(StrokeTest, ContinuedStrokesShareOneStepAndUndoLastTakesTheLast) {
  HWND view = OpenPattern(DOC_RGB, 200, 150);
  const short image = Image(view);
  const std::vector<BYTE> before = ReadAll(image);
  brush_.brush.continuous = 1;
  Stroke(view, PaintbrushToolMouse, {{20, 20}, {120, 20}});
  const std::vector<BYTE> first = ReadAll(image);
  UNDOPROC owner = UndoRec.ownerProc;
  // The second stroke crosses the first at (60, 20), so taking it back has to leave the first
  // stroke's paint there.
  Stroke(view, PaintbrushToolMouse, {{60, 10}, {60, 110}});
  EXPECT_NE(ReadAll(image), first);
  EXPECT_EQ(UndoRec.ownerProc, owner);
  StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
  EXPECT_EQ(ReadAll(image), first);
  /* Once only. */
  StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
  EXPECT_EQ(ReadAll(image), first);
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), before);
}

TEST_F(StrokeTest, StrokesWithoutTheKeyTakeTheirOwnStep) {
  HWND view = OpenPattern(DOC_GRAY, 120, 90);
  const short image = Image(view);
  Stroke(view, PaintbrushToolMouse, {{20, 20}, {100, 20}});
  const std::vector<BYTE> first = ReadAll(image);
  Stroke(view, PaintbrushToolMouse, {{20, 60}, {100, 60}});
  ViewActivate(view, VIEW_ACTIVATE);
  // One undo gives back the first stroke's result, not the blank pattern: the second stroke opened
  // a step of its own.
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), first);
  /* No tiles were kept for a stroke that starts afresh. */
  const std::vector<BYTE> undone = ReadAll(image);
  StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
  EXPECT_EQ(ReadAll(image), undone);
}

TEST_F(StrokeTest, UndoLastStrokeIsRefusedAfterEditUndoAndWorksAfterRedo) {
  HWND view = OpenPattern(DOC_RGB, 160, 120);
  const short image = Image(view);
  brush_.brush.continuous = 1;
  Stroke(view, PaintbrushToolMouse, {{20, 20}, {120, 20}});
  const std::vector<BYTE> first = ReadAll(image);
  Stroke(view, PaintbrushToolMouse, {{20, 80}, {120, 80}});
  const std::vector<BYTE> second = ReadAll(image);
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  const std::vector<BYTE> undone = ReadAll(image);
  // Edit Undo has already taken both strokes off the image, so there is no last stroke to remove
  // until the redo below puts them back.
  StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
  EXPECT_EQ(ReadAll(image), undone);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(image), second);
  StrokeUndoLastStroke(STROKE_CMD_UNDO_LAST);
  EXPECT_EQ(ReadAll(image), first);
}

TEST_F(StrokeTest, ALiftedSelectionKeepsTheImageAndUndoRestoresTheFloatingImage) {
  HWND view = OpenPattern(DOC_RGB, 200, 150);
  const short doc = ViewGetDocId(view), image = Image(view);
  // The rectangle covers columns 40 to 99 and rows 30 to 79. The stroke starts inside it and runs
  // on to 180, where the image must stay as it was.
  TestDocs::Edit(doc, [](DOCRECORD &d) {
    d.selKind = 1;
    d.selX = 40;
    d.selY = 30;
    d.selWidth = 60;
    d.selHeight = 50;
  });
  const std::vector<BYTE> imageBefore = ReadAll(image);
  Stroke(view, PaintbrushToolMouse, {{50, 50}, {180, 50}});
  LPDOCRECORD d = DocLock(doc);
  const short floating = d->floating;
  DocUnlock(doc);
  ASSERT_GT(floating, 0);
  EXPECT_EQ(ReadAll(image), imageBefore);
  const std::vector<BYTE> painted = ReadAll(floating);
  /* The floating image was lifted from the selection rectangle. */
  std::vector<BYTE> lifted;
  // The expected lift is cut row by row from the copy of the 200-wide image: 50 rows of 60 pixels
  // at 3 bytes, 9,000 bytes in all.
  for (int y = 30; y < 80; y++)
    lifted.insert(lifted.end(), imageBefore.begin() + ((size_t)y * 200 + 40) * 3,
                  imageBefore.begin() + ((size_t)y * 200 + 100) * 3);
  EXPECT_NE(painted, lifted);
  ViewActivate(view, VIEW_ACTIVATE);
  DocUndoSwap();
  EXPECT_EQ(ReadAll(floating), lifted);
  EXPECT_EQ(ReadAll(image), imageBefore);
  /* A press outside the selection beeps and paints nothing. */
  lvt::TakeBeeps();
  Stroke(view, PaintbrushToolMouse, {{150, 120}, {160, 120}});
  // Earlier beeps were drained just before, so this counts the one press alone.
  EXPECT_EQ(lvt::TakeBeeps().size(), 1u);
}

TEST_F(StrokeTest, TileIdsAboveSixteenBitsFlushInPlace) {
  /* At 1:16 the area covers 8000 x 7000 and more pixels: over 98,000
   * tiles; a 16-bit id would wrap into the top rows. */
  short doc = docs_->Make(DOC_GRAY, 8000, 8200);
  HWND view = OpenDoc(doc);
  SetZoom(view, ZOOM_REDUCE, 16);
  MoveWindow(view, 0, 0, kClientW, kClientH, TRUE);
  ViewSetScrollPos(view, 0, 0);
  ViewSetScrollRanges(view);
  lvt::RunUntilIdle();
  const short image = Image(view);
  // White on an image that starts at 0, so a painted pixel differs from an untouched one.
  SetForeground(RGB(255, 255, 255));
  brush_.brush.spacing = 0;
  // At 1:16 this is near image point (6400, 6720), far enough down for a tile id above 65,535.
  const POINT at = ToImage(view, POINT{400, 420});
  Stroke(view, PaintbrushToolMouse, {{400, 420}});
  // This and the check of the id make sure the large case is really reached; with fewer tiles the
  // rest would prove nothing.
  ASSERT_GT(StrokeTiles.columns * StrokeTiles.rows, 65535);
  const DWORD id = StrokeTileId(at.x - StrokeState.areaX, at.y - StrokeState.areaY, nullptr, nullptr);
  ASSERT_GT(id, 65535u);
  // Both start at values the final checks refuse, so a read that fills in nothing cannot pass.
  BYTE centre = 0, wrapped = 1;
  StrokeReadPixels(image, (short)at.x, (short)at.y, 1, 1, &centre);
  // This is the tile a 16-bit id would name: 80,000, for instance, would become 80,000 - 65,536 =
  // 14,464. The remainder by the column count is its column and the quotient its row; the 5 moves
  // the probe in from the tile's corner.
  const DWORD w16 = id & 0xFFFF;
  const long wx = (long)(w16 % StrokeTiles.columns) * STROKE_TILE + StrokeState.areaX + 5;
  const long wy = (long)(w16 / StrokeTiles.columns) * STROKE_TILE + StrokeState.areaY + 5;
  StrokeReadPixels(image, (short)wx, (short)wy, 1, 1, &wrapped);
  EXPECT_EQ(centre, 255);
  EXPECT_EQ(wrapped, 0);
}

} // namespace
