/* Documents: creating them and reading their fields, the lock pair's
 * floating snapshot and resolution rule, closing (everything freed once,
 * links cut, owners closed, undo data dropped), paths and names, the
 * memory fit, palettes and the mask-layer colours. */
#include "edit.h"
#include "color.h"
#include "storefixture.h"

#include "doc.h"
#include "clone.h"
#include "docstandins.h"
#include "prefs.h"
#include "kfio.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "standins.h"
#include "undo.h"
#include "view.h"

#include "docfixture.h"

#include "internal/handles.h"
#include "viewwnd.h"
#include "stroke.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

class DocTest : public StoreTest {
protected:
  void SetUp() override {
    Configure(512);
    // A fatal failure here skips the test body, so no test runs on tables that did not come up.
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    StandinReset();
    StandinMenuReset();
    DocStandinReset();
    // UndoRec is a global that several tests fill by hand, so it starts from the empty state here.
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    MsgShowOverride = RecordStoreBox;
    Boxes().clear();
  }

  void TearDown() override {
    // Closing a mask layer closes its owner too, so an id later in the list may already be gone.
    // DocClose answers DOC_ERR_INVALID for it, and the result is ignored here.
    for (short id : DocIds())
      DocClose(id);
    MsgShowOverride = nullptr;
    StoreTest::TearDown();
  }

  /* A gray document of width by height filled with value. */
  static short GrayDoc(short width, short height, BYTE value = 0, short type = DOC_GRAY) {
    // The buffer has 8 bits and one channel whatever type is asked for. A DOC_RGB or DOC_INDEXED
    // document made here differs only in its type field, which is enough for tests of choices made
    // by type.
    short image = BufCreate(8, width, height, 1, 4, 0);
    // EXPECT and not ASSERT, because ASSERT needs a void function and this one returns an id.
    EXPECT_GT(image, 0);
    BufFill(image, &value);
    // The image buffer passes to the document. The 72.0 resolutions are what the resolution access
    // test expects for the side it does not set.
    return DocCreate(image, 72.0f, 72.0f, 0, type);
  }

  // With no list to fill, SlotListUsed only counts the used slots. Tests compare the count before
  // and after an operation to find lost buffers.
  static short LiveBuffers() { return SlotListUsed(SlotBufTable, nullptr); }

  /* A copy of the record. */
  static DOCRECORD Rec(short doc) {
    // Starts zeroed, so a failed lock gives the test a record of zeros besides the reported
    // failure.
    DOCRECORD r{};
    LPDOCRECORD d = DocLock(doc);
    EXPECT_NE(d, nullptr) << doc;
    if (d) {
      // Copied before the unlock, so the copy shows the record as the previous call left it,
      // before this unlock mends anything. The ids and handles in the copy are still the
      // document's and die with it.
      r = *d;
      DocUnlock(doc);
    }
    return r;
  }

  template <class F> static void Edit(short doc, F f) {
    LPDOCRECORD d = DocLock(doc);
    // A fatal failure returns from Edit only. The calling test goes on, without its change having
    // been made.
    ASSERT_NE(d, nullptr) << doc;
    // The record stays locked while f runs, and the unlock below sees all of its changes at once.
    // Fields that belong together should therefore be set in one Edit.
    f(*d);
    DocUnlock(doc);
  }

  static HPALETTE Palette(BYTE seed) {
    // LOGPALETTE declares room for one entry only, so this struct repeats its layout with four.
    struct {
      WORD version, count;
      PALETTEENTRY e[4];
    } lp{0x300, 4, {}};
    // Each seed gives its own colours: entry 1 of seed 10 is (11, 21, 31). The casts wrap at 256,
    // so seed 200 starts at (200, 144, 88).
    for (int i = 0; i < 4; i++)
      lp.e[i] = PALETTEENTRY{(BYTE)(seed + i), (BYTE)(seed * 2 + i), (BYTE)(seed * 3 + i), 0};
    return CreatePalette((const LOGPALETTE *)&lp);
  }

  static bool PaletteAlive(HPALETTE p) {
    // For a palette, GetObject writes its entry count as a WORD and returns the bytes written. For
    // a deleted handle it returns 0, so the comparison fails.
    WORD n = 0;
    return GetObject(p, sizeof n, &n) == sizeof n;
  }

  static HGLOBAL FileData(const char *path, size_t bytes = 0) {
    // GHND gives zeroed memory, so fields not set by the test, the two palettes among them, read
    // as 0.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(FILEDATA));
    LPFILEDATA f = (LPFILEDATA)GlobalLock(h);
    // With bytes left at 0 the text is copied together with its end. A given count copies exactly
    // that many bytes and no end, which is how the test of an unterminated path field is built.
    std::memcpy(f->Path, path, bytes ? bytes : std::strlen(path) + 1);
    GlobalUnlock(h);
    return h;
  }
};

// Zero or a negative value takes the screen resolution, while a value between 0 and 1 and a NaN
// become 1.0. So (-3.0, 0.5) gives the screen resolution for x and 1.0 for y, and a good value
// such as 299.9 is kept with its fraction.
TEST_F(DocTest, CreateTakesEachResolutionOnItsOwn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float screen = (float)DocScreenResX;
  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {0.0f, 300.0f, screen, 300.0f}, {300.0f, 0.0f, 300.0f, screen}, {0.5f, 0.5f, 1.0f, 1.0f},
      {-3.0f, 0.5f, screen, 1.0f},    {nan, 300.0f, 1.0f, 300.0f},    {299.9f, 72.0f, 299.9f, 72.0f},
  };
  for (const Case &c : cases) {
    short doc = DocCreate(BufCreate(8, 4, 4, 1, 4, 0), c.x, c.y, 0, DOC_GRAY);
    ASSERT_GT(doc, 0);
    DOCRECORD r = Rec(doc);
    EXPECT_EQ(r.xRes, c.wantX) << c.x << " " << c.y;
    EXPECT_EQ(r.yRes, c.wantY) << c.x << " " << c.y;
    // -1 means no buffer in these fields.
    EXPECT_EQ(r.mask, -1);
    EXPECT_EQ(r.floating, -1);
    EXPECT_EQ(r.attachedBuffer2, -1);
    // A new document's mask layer colours are white over black. The colour swap test relies on
    // these same values.
    EXPECT_EQ(r.layerFg, 0x00FFFFFFu);
    EXPECT_EQ(r.layerBg, 0u);
    DocClose(doc);
  }
}

/* Each resolution is kept at 1.0 or more by the unlock, the other one
 * left as it is. */
TEST_F(DocTest, UnlockMendsEachResolutionAlone) {
  // Unlike creation, the unlock does not bring in the screen resolution: zero, negative and NaN
  // values all end at 1.0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {0.0f, 300.0f, 1.0f, 300.0f}, {300.0f, 0.0f, 300.0f, 1.0f}, {nan, 150.0f, 1.0f, 150.0f},
      {150.0f, nan, 150.0f, 1.0f},  {0.25f, -1.0f, 1.0f, 1.0f},   {72.0f, 96.0f, 72.0f, 96.0f},
  };
  short doc = GrayDoc(4, 4);
  for (const Case &c : cases) {
    // The unlock at the end of this Edit does the mending, and the Rec below reads its result. One
    // document serves all cases because each case writes both fields.
    Edit(doc, [&](DOCRECORD &d) {
      d.xRes = c.x;
      d.yRes = c.y;
    });
    DOCRECORD r = Rec(doc);
    EXPECT_EQ(r.xRes, c.wantX) << c.x << " " << c.y;
    EXPECT_EQ(r.yRes, c.wantY) << c.x << " " << c.y;
  }
}

/* A lift is a floating buffer whose origin the store marked as the image;
 * only a lift with Preserve Image on is remembered, and only once. */
TEST_F(DocTest, SnapshotOfALiftIsTakenOnce) {
  struct Case {
    bool preserve, marked, want;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  // The three cases show that both conditions are needed: with either the option or the origin
  // mark missing, no snapshot is taken.
  for (const Case &c : cases) {
    EditFlags.preserveImage = c.preserve;
    short doc = GrayDoc(16, 8);
    short image = Rec(doc).image;
    short floating = BufCreate(8, 4, 4, 1, 4, 0);
    if (c.marked)
      BufSetOrigin(floating, image);
    // The floating buffer and its rectangle are set in the same pair, so the snapshot cannot catch
    // the buffer with an older selection.
    Edit(doc, [&](DOCRECORD &d) {
      d.floating = floating;
      d.selX = 3, d.selY = 2, d.selWidth = 4, d.selHeight = 4;
    });
    DOCRECORD r = Rec(doc);
    if (c.want) {
      WORD counter = 0;
      DWORD created = 0;
      // The snapshot keeps the creation stamp of the floating buffer beside its id, so the stamp
      // is fetched here to compare with.
      BufGetChangeInfo(floating, &counter, &created);
      EXPECT_EQ(r.floatSnapshot.buf[0].id, image);
      EXPECT_EQ(r.floatSnapshot.buf[1].id, -1);
      EXPECT_EQ(r.floatSnapshot.buf[2].id, floating);
      EXPECT_EQ(r.floatSnapshot.buf[2].created, created);
      EXPECT_EQ(r.floatSnapshot.x, 3);
      EXPECT_EQ(r.floatSnapshot.width, 4);
    } else {
      // The snapshot of a new document is all zeros here, so an id of 0 shows that nothing was
      // remembered.
      EXPECT_EQ(r.floatSnapshot.buf[2].id, 0) << c.preserve << c.marked;
    }
    /* A later pair that finds the same floating buffer keeps the first. */
    Edit(doc, [&](DOCRECORD &d) { d.selX = 9; });
    // The selection has moved to 9, but a snapshot already taken stays at 3. Without one, x is
    // still 0.
    EXPECT_EQ(Rec(doc).floatSnapshot.x, c.want ? 3 : 0);
    DocClose(doc);
  }
}

/* Every buffer, block and GDI object the record names is freed exactly
 * once, palettes shared between fields and the file data included; a
 * bystander survives. */
TEST_F(DocTest, CloseFreesEverythingOnce) {
  // OWN stands for a palette made for that field alone, PAL for the document's own palette and
  // FILEIMG for the image palette in the file data.
  enum { OWN, PAL, FILEIMG };
  struct Case {
    const char *name;
    int lut, fileImage, filePreview; /* which palette each field holds */
  } cases[] = {
      {"distinct", OWN, OWN, OWN},
      {"lut is the palette", PAL, OWN, OWN},
      {"file image is the palette", OWN, PAL, OWN},
      {"all one", PAL, PAL, PAL},
      {"lut is the file's", FILEIMG, OWN, FILEIMG},
  };
  // The file is created through the host path and opened later through the DOS path of the same
  // directory. It must exist before the first _lopen.
  std::string keptPath = swapLinux_ + "/kept.bin";
  FILE *kf = fopen(keptPath.c_str(), "wb");
  ASSERT_NE(kf, nullptr);
  fclose(kf);
  const std::string keptDos = swapDos_ + "\\KEPT.BIN";

  // The bystanders belong to no document. They catch a close that frees by a wrong id or handle.
  short bystander = BufCreate(8, 8, 8, 1, 4, 0);
  HPALETTE bystanderPalette = Palette(200);
  /* Pool blocks are taken from the system on first use and stay in the
   * pool: buffers made and freed first take the blocks each case uses, so
   * that the handle count sees only what a document owns. */
  short warm[16];
  for (short &w : warm)
    w = BufCreate(8, 32, 16, 1, 4, 0);
  for (short w : warm)
    BufFree(w);
  for (const Case &c : cases) {
    // Both counts are taken before the case makes anything, so coming back to them after the close
    // means that nothing was left behind.
    const int handles = lv::HandleCount();
    const short buffers = LiveBuffers();
    short doc = GrayDoc(32, 16, 0, DOC_INDEXED);
    ASSERT_GT(doc, 0);
    HPALETTE pal = Palette(1);
    // The file image palette is settled before the preview and the lut, because either may be the
    // same handle. In the last case all three fields hold one palette, and in "all one" the
    // document's palette sits in four fields.
    HPALETTE fileImage = c.fileImage == PAL ? pal : Palette(2);
    HPALETTE filePreview = c.filePreview == PAL ? pal : c.filePreview == FILEIMG ? fileImage : Palette(3);
    HPALETTE lut = c.lut == PAL ? pal : c.lut == FILEIMG ? fileImage : Palette(4);
    HGLOBAL fd = FileData("C:\\PHOTOS\\CAT.TIF");
    LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
    f->Image.Palette = fileImage;
    f->Preview.Palette = filePreview;
    GlobalUnlock(fd);
    // Opened anew for each case, since DocClose closes it.
    HFILE kept = _lopen(keptDos.c_str(), OF_READ);
    ASSERT_NE(kept, HFILE_ERROR);
    Edit(doc, [&](DOCRECORD &d) {
      d.palette = pal;
      d.lutPalette = lut;
      d.fileData = fd;
      d.keptFile = kept;
      d.mask = BufCreate(8, 32, 16, 1, 4, 0);
      d.floating = BufCreate(8, 4, 4, 1, 4, 0);
      d.partialWhole = BufCreate(8, 32, 16, 1, 4, 0);
      // The list takes the attached fields by address, so that each gets a live buffer of its own.
      short *attached[] = {&d.attachedBuffer1, &d.attachedBuffer2, &d.attachedBuffer3, &d.attachedBuffer4,
                           &d.attachedBuffer5, &d.attachedBuffer6, &d.attachedBuffer7, &d.attachedBuffer8};
      for (short *a : attached)
        *a = BufCreate(8, 2, 2, 1, 4, 0);
      d.mergeSettings = GlobalAlloc(GHND, 532);
      d.selBlockA = GlobalAlloc(GHND, 16);
      // Both selection fields name the same block, so the close has to notice this and free it
      // once.
      d.selBlockB = d.selBlockA;
    });
    // Twelve buffers: the image, the mask, the floating image, the partial image and the eight
    // attached ones.
    EXPECT_EQ(LiveBuffers(), buffers + 12) << c.name;
    EXPECT_EQ(DocClose(doc), 1);
    EXPECT_EQ(LiveBuffers(), buffers) << c.name;
    // The handle count covers the palettes and memory blocks that are not checked one by one. A
    // shared handle counts once, so the balance holds for each sharing pattern.
    EXPECT_EQ(lv::HandleCount(), handles) << c.name;
    EXPECT_FALSE(PaletteAlive(pal)) << c.name;
    // A second close of the handle has to fail, which shows that DocClose closed it.
    EXPECT_EQ(_lclose(kept), HFILE_ERROR) << c.name << ": the kept file is closed";
    EXPECT_EQ(DocCheckId(doc), DOC_ERR_INVALID);
  }
  // Selector 1 gives the buffer's depth, so 8 also shows that the buffer is still alive.
  EXPECT_EQ(BufGetInfo(bystander, 1), 8);
  EXPECT_TRUE(PaletteAlive(bystanderPalette));
  DeleteObject(bystanderPalette);
}

/* Every selector reads its own field: each field holds a value of its
 * own, so that a selector reading a neighbour shows. */
TEST_F(DocTest, AttrReadsEachFieldBySelector) {
  short doc = GrayDoc(8, 8, 0, DOC_INDEXED16);
  Edit(doc, [&](DOCRECORD &d) {
    d.xRes = 299.9f, d.yRes = 150.5f;
    // The numbers here and below are no real handles or buffers. They only have to differ from
    // each other, and they must be out of the record before the document is closed.
    d.fileData = 1010, d.originMark = 1, d.userWord1 = 1012, d.keptFile = 1013, d.attachedBuffer1 = 1014;
    d.palette = 1015, d.attachedBuffer2 = 1017, d.mask = 1018;
    d.selX = 1019, d.selY = 1020, d.selWidth = 1021, d.selHeight = 1022, d.floating = 1023, d.selKind = 1024;
    d.selChanged = 1025, d.floatingLifted = 1026, d.overlayView = 1027;
    d.overlayX = 1028, d.overlayY = 1029, d.overlayWidth = 1030, d.overlayHeight = 1031, d.tintMode = 1032;
    d.userWord2 = 1033, d.userWord3 = 1034, d.userWord4 = 1037, d.userWord5 = 1038, d.userWord6 = 1039;
    // Selectors 43 and 44 give sizes and not the stored edges: 1141 - 1041 = 100 and 1242 - 1042 =
    // 200. The edges are chosen so that a size cannot be mistaken for a field.
    d.partialWhole = 1040, d.partialLeft = 1041, d.partialTop = 1042, d.partialRight = 1141, d.partialBottom = 1242;
    d.mergeSettings = 1045, d.attachedBuffer3 = 1046, d.marqueeState = 1047, d.lutPalette = 1048;
    d.albumLinked = 1049, d.tintCustom = 1050, d.owner = 1051;
  });
  // The image id is given out by the store, so it is read from the record and not made up like the
  // rest.
  const short image = Rec(doc).image;
  // Resolutions come back without their fraction: 299.9 as 299 and 150.5 as 150. Selector 25 is
  // refused with -52 although selChanged holds 1025, and so are the numbers outside the known
  // range.
  struct Case {
    short selector, want;
  } cases[] = {
      {6, 299},   {7, 150},   {10, 1010}, {11, 1},    {12, 1012}, {13, 1013}, {14, 1014}, {15, 1015},
      {16, image}, {17, 1017}, {18, 1018}, {19, 1019}, {20, 1020}, {21, 1021}, {22, 1022}, {23, 1023},
      {24, 1024}, {25, -52},  {26, 1026}, {27, 1027}, {28, 1028}, {29, 1029}, {30, 1030}, {31, 1031},
      {32, 1032}, {33, 1033}, {34, 1034}, {35, 5},    {36, 3},    {37, 1037}, {38, 1038}, {39, 1039},
      {40, 1040}, {41, 1041}, {42, 1042}, {43, 100},  {44, 200},  {45, 1045}, {46, 1046}, {47, 1047},
      {48, 1048}, {49, 1049}, {50, 1050}, {51, 1051}, {52, -52},  {5, -52},   {0, -52},   {-1, -52},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DocGetAttr(doc, c.selector), c.want) << c.selector;
  EXPECT_EQ(DocGetAttr(0, 35), DOC_ERR_INVALID);
  EXPECT_EQ(DocGetAttr(40, 35), DOC_ERR_INVALID);
  // Takes the made-up values out again, or the DocClose in TearDown would try to free them.
  // Handles go back to 0 and buffer ids to -1, their empty values.
  Edit(doc, [&](DOCRECORD &d) {
    d.fileData = 0, d.keptFile = 0, d.palette = 0, d.lutPalette = 0, d.mergeSettings = 0;
    d.mask = d.floating = d.attachedBuffer1 = d.attachedBuffer2 = d.attachedBuffer3 = d.partialWhole = -1;
    d.owner = 0;
  });
}

/* A resolution stored through the access is kept at 1.0 or more, each on
 * its own. */
TEST_F(DocTest, ResolutionAccessStoresAtLeastOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    // Selectors 1 and 3 store x and y, and 2 and 4 read them. A stored zero becomes 1.0 here, not
    // the screen resolution that creation would choose.
    short set;
    float value, wantX, wantY;
  } cases[] = {{1, 0.0f, 1.0f, 72.0f}, {3, 0.0f, 72.0f, 1.0f},   {3, nan, 72.0f, 1.0f},
               {1, 0.5f, 1.0f, 72.0f}, {1, 300.0f, 300.0f, 72.0f}, {3, 299.9f, 72.0f, 299.9f}};
  for (const Case &c : cases) {
    short doc = GrayDoc(4, 4);
    DocAccessResolution(doc, c.set, c.value, nullptr);
    float x = 0, y = 0;
    // A read gives the value twice, as the result and through the pointer, and both are checked.
    EXPECT_EQ(DocAccessResolution(doc, 2, 0, &x), c.wantX);
    EXPECT_EQ(DocAccessResolution(doc, 4, 0, &y), c.wantY);
    EXPECT_EQ(x, c.wantX) << c.set << " " << c.value;
    EXPECT_EQ(y, c.wantY) << c.set << " " << c.value;
    DocClose(doc);
  }
}

/* The undo data of a closing document goes with it, so that the next
 * document in its slot cannot be undone into; another's stays. */
TEST_F(DocTest, CloseDropsItsOwnUndoData) {
  for (bool own : {true, false}) {
    short keep = GrayDoc(8, 8);
    short doc = GrayDoc(8, 8);
    short saved = BufCreate(8, 8, 8, 1, 4, 0);
    // In the first pass the undo data belongs to the document being closed, in the second to the
    // one that stays open.
    UndoRec.docId = own ? doc : keep;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.kind = UNDO_KIND_BUFFER;
    UndoRec.saved = saved;
    ASSERT_EQ(DocClose(doc), 1);
    EXPECT_EQ(UndoRec.state, own ? UNDO_EMPTY : UNDO_AVAILABLE) << own;
    EXPECT_EQ(UndoRec.docId, own ? 0 : keep);
    // A freed buffer no longer answers with its depth of 8, so the comparison is true only while
    // the saved buffer lives.
    EXPECT_EQ(BufGetInfo(saved, 1) == 8, !own) << "the saved buffer";
    short next = GrayDoc(8, 8);
    // keep was made first and holds the lower slot, so the slot just freed is the lowest free one.
    // Getting the same id back is what makes leftover undo data dangerous.
    EXPECT_EQ(next, doc) << "slots are reused lowest-first";
    EXPECT_NE(UndoRec.docId, next);
    DocClose(next);
    DocClose(keep);
    if (!own)
      BufFree(saved);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
  }
}

TEST_F(DocTest, CloseAnswersForBadIds) {
  // None of the three names an open document. The casts give the list one type, since a bare -1
  // would be an int.
  for (short id : {(short)-1, (short)0, (short)63})
    EXPECT_EQ(DocClose(id), DOC_ERR_INVALID) << id;
}

/* Closing a mask layer closes its owner; closing a document cuts the
 * links of the layers tinted over it, and lets the stroke and the clone
 * tool go. */
TEST_F(DocTest, CloseTakesTheOwnerAndCutsLinks) {
  short owner = GrayDoc(8, 8);
  short layer = GrayDoc(8, 8);
  // The owner link alone makes the close go on to the owner.
  Edit(layer, [&](DOCRECORD &d) {
    d.owner = owner;
    d.selfId = layer;
  });
  EXPECT_EQ(DocClose(layer), 1);
  EXPECT_EQ(DocCheckId(owner), DOC_ERR_INVALID);

  // A chain of two links: tinted lies over base, and other lies over tinted. Closing base may cut
  // only the first.
  short base = GrayDoc(8, 8);
  short tinted = GrayDoc(8, 8);
  short other = GrayDoc(8, 8);
  Edit(tinted, [&](DOCRECORD &d) {
    d.overlaidDoc = base;
    d.overlayView = 0x1234;
    d.tintMode = 2;
  });
  Edit(other, [&](DOCRECORD &d) { d.overlaidDoc = tinted; d.tintMode = 1; });
  StrokeDoc = base;
  // Cleared first, so that only the two fields set below tie the clone tool to base. Selector 16
  // gives the image id.
  CloneSource = CloneSourceRec{};
  CloneSource.doc = base, CloneSource.image = (short)DocGetAttr(base, 16);
  EXPECT_EQ(DocClose(base), 1);
  DOCRECORD t = Rec(tinted);
  EXPECT_EQ(t.overlaidDoc, 0);
  EXPECT_EQ(t.overlayView, 0);
  EXPECT_EQ(t.tintMode, 0);
  // This link names tinted, which is still open, so it has to survive.
  EXPECT_EQ(Rec(other).overlaidDoc, tinted);
  EXPECT_EQ(StrokeDoc, 0);
  EXPECT_EQ(CloneSource.image, 0) << "the clone tool let go of the closed document";
}

// The base name starts after the last backslash or colon and ends at the first dot after that. So
// X.Y.Z gives X, .PROFILE gives nothing, and the dot in the directory A.B does not count.
TEST_F(DocTest, PathAndBaseName) {
  struct Case {
    const char *path, *base;
  } cases[] = {
      {"C:\\PHOTOS\\CAT.TIF", "CAT"}, {"C:CAT.TIF", "CAT"},         {"CAT", "CAT"},
      {"C:\\PHOTOS\\", ""},          {"C:\\A.B\\NAME", "NAME"},    {"\\\\SRV\\SHARE\\X.Y.Z", "X"},
      {"D:\\.PROFILE", ""},          {"", ""},
  };
  for (const Case &c : cases) {
    short doc = GrayDoc(2, 2);
    Edit(doc, [&](DOCRECORD &d) { d.fileData = FileData(c.path); });
    // Eight bytes more than the path functions may use. Filled with 'x', they show a missing end
    // or a write past the limit.
    char place[DOC_PATH_BYTES + 8];
    std::memset(place, 'x', sizeof place);
    EXPECT_EQ(DocGetPath(place, doc), (short)std::strlen(c.path));
    EXPECT_STREQ(place, c.path);
    std::memset(place, 'x', sizeof place);
    EXPECT_EQ(DocGetBaseName(place, doc), (short)std::strlen(c.base)) << c.path;
    EXPECT_STREQ(place, c.base);
    DocClose(doc);
  }

  /* A path field without its end is cut at the place's size. */
  std::string full(128, 'A');
  // The root takes three characters, so the base name is everything from the fourth on.
  full[0] = 'C', full[1] = ':', full[2] = '\\';
  short doc = GrayDoc(2, 2);
  Edit(doc, [&](DOCRECORD &d) { d.fileData = FileData(full.c_str(), 128); });
  char place[DOC_PATH_BYTES + 8];
  std::memset(place, 'x', sizeof place);
  // One byte of the place is kept for the end of the string.
  EXPECT_EQ(DocGetPath(place, doc), DOC_PATH_BYTES - 1);
  EXPECT_EQ(std::string(place), full.substr(0, DOC_PATH_BYTES - 1));
  EXPECT_EQ(place[DOC_PATH_BYTES], 'x');
  // The three characters of "C:\" are gone as well as the byte for the end, hence 4 less.
  EXPECT_EQ(DocGetBaseName(place, doc), DOC_PATH_BYTES - 4);
  EXPECT_EQ(place[DOC_PATH_BYTES], 'x');

  /* Untitled and bad ids. */
  short untitled = GrayDoc(2, 2);
  // Spoils the first byte, so that the empty string checked below must come from the call.
  place[0] = 'x';
  EXPECT_EQ(DocGetPath(place, untitled), 0);
  EXPECT_STREQ(place, "");
  EXPECT_EQ(DocGetBaseName(place, untitled), 0);
  place[0] = 'x';
  // Even with an error for the id the place is made an empty string, so a caller that ignores the
  // result does not read old text.
  EXPECT_EQ(DocGetPath(place, 60), DOC_ERR_INVALID);
  EXPECT_STREQ(place, "");
}

/* The strips of image, floating image and mask against the pool of 8
 * blocks: twice, once, not. */
TEST_F(DocTest, MemoryFitCountsTheDocumentsStrips) {
  /* 1000-byte rows: 65 rows to a strip. */
  struct Case {
    // The result is 1 when twice the strips fit in the 8 blocks, 2 when they fit once and 0 when
    // they do not. So 260 rows are 4 strips and give 1, 325 rows are 5 and give 2, 520 rows are 8
    // and still give 2, and 585 rows are 9 and give 0. The split between image, mask and floating
    // image makes no difference.
    short imageRows, maskRows, floatRows, want;
  } cases[] = {{65, 0, 0, 1}, {130, 65, 65, 1}, {260, 0, 0, 1}, {325, 0, 0, 2},
               {260, 130, 130, 2}, {520, 0, 0, 2}, {585, 0, 0, 0}, {260, 260, 65, 0}};
  for (const Case &c : cases) {
    short doc = GrayDoc(1000, c.imageRows);
    Edit(doc, [&](DOCRECORD &d) {
      if (c.maskRows)
        d.mask = BufCreate(8, 1000, c.maskRows, 1, 4, 0);
      if (c.floatRows)
        d.floating = BufCreate(8, 1000, c.floatRows, 1, 4, 0);
    });
    DOCRECORD r = Rec(doc);
    // Selector 7 gives a buffer's strips. Absent buffers are -1 and must not be asked.
    long strips = BufGetInfo(r.image, 7) + (r.mask > 0 ? BufGetInfo(r.mask, 7) : 0) +
                  (r.floating > 0 ? BufGetInfo(r.floating, 7) : 0);
    // All row counts are multiples of 65, so each buffer fills its strips exactly and the sum can
    // be divided as one number.
    EXPECT_EQ(strips, (c.imageRows + c.maskRows + c.floatRows) / 65);
    EXPECT_EQ(DocCheckMemoryFit(doc), c.want) << c.imageRows << "+" << c.maskRows << "+" << c.floatRows;
    DocClose(doc);
  }
  // With no document at all the answer is 1, as for one that fits twice.
  EXPECT_EQ(DocCheckMemoryFit(0), 1);
}

TEST_F(DocTest, KeepResidentAndPrepareReachEveryBuffer) {
  short doc = GrayDoc(64, 64);
  Edit(doc, [&](DOCRECORD &d) {
    d.mask = BufCreate(8, 64, 64, 1, 4, 0);
    d.floating = BufCreate(8, 8, 8, 1, 4, 0);
  });
  DOCRECORD r = Rec(doc);
  EXPECT_EQ(DocKeepResident(doc), 1);
  // The keep flag sits in the buffer header, so each header is locked just long enough to read it.
  for (short id : {r.image, r.mask, r.floating}) {
    BUFHEADER *h = BufLockHdr(id);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->keep) << id;
    BufUnlockHdr(id);
  }
  EXPECT_EQ(DocKeepResident(61), 0);
  EXPECT_EQ(DocPrepareBuffers(doc), 1);
  // Zero and negative ids answer that there is no image, while a positive id without a document
  // answers that it is invalid.
  EXPECT_EQ(DocPrepareBuffers(0), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocPrepareBuffers(-4), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocPrepareBuffers(61), DOC_ERR_INVALID);
}

/* An indexed document's palette is replaced and its corrected copy made
 * anew from it, the old copy freed; other types refuse. */
TEST_F(DocTest, SetPaletteRebuildsTheCorrectedCopy) {
  short doc = GrayDoc(4, 4, 0, DOC_INDEXED16);
  HPALETTE first = Palette(10);
  // The result is the palette replaced, and 0 here because there was none.
  EXPECT_EQ(DocSetPalette(doc, first), 0);
  // Counted once the first palette and its corrected copy both exist, so that the replacement
  // below is all that changes the count.
  const int handles = lv::HandleCount();
  HPALETTE second = Palette(20);
  EXPECT_EQ(DocSetPalette(doc, second), first);
  DOCRECORD r = Rec(doc);
  EXPECT_EQ(r.palette, second);
  // lutSource records which palette the corrected copy was made from.
  EXPECT_EQ(r.lutSource, second);
  PALETTEENTRY want[4], got[4];
  ASSERT_EQ(GetPaletteEntries(second, 0, 4, want), 4u);
  ASSERT_EQ(GetPaletteEntries(r.lutPalette, 0, 4, got), 4u);
  for (int i = 0; i < 4; i++) {
    // Each channel goes through its own table, red, green and blue in that order.
    EXPECT_EQ(got[i].peRed, ScreenGammaTables[0][want[i].peRed]) << i;
    EXPECT_EQ(got[i].peGreen, ScreenGammaTables[1][want[i].peGreen]) << i;
    EXPECT_EQ(got[i].peBlue, ScreenGammaTables[2][want[i].peBlue]) << i;
  }
  /* The new palette came in, the old corrected copy went. */
  EXPECT_EQ(lv::HandleCount(), handles + 1);
  DeleteObject(first);

  for (short type : {DOC_RGB, DOC_GRAY, DOC_BW, DOC_CMYK}) {
    short other = GrayDoc(4, 4, 0, type);
    HPALETTE p = Palette(30);
    // Errors come back in the palette handle itself, so the result is cut to a short before the
    // comparison.
    EXPECT_EQ((short)DocSetPalette(other, p), DOC_ERR_INVALID) << type;
    EXPECT_EQ(Rec(other).palette, 0);
    // A refused palette was not taken over, so the test still has to delete it.
    DeleteObject(p);
  }
  EXPECT_EQ((short)DocSetPalette(62, first), DOC_ERR_INVALID);
}

TEST_F(DocTest, MaskColorsSwapBothWays) {
  short doc = GrayDoc(4, 4);
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00112233);
  ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00445566);
  // Direction 0 saves the current colours in savedFg and savedBg and brings in the layer's.
  // Direction 1 stores the current ones as the layer's and brings the saved ones back. So
  // 0x00112233 waits in savedFg, and the 0x00808080 set meanwhile ends up in layerFg.
  EXPECT_EQ(DocSwapMaskColors(doc, 0), 1);
  EXPECT_EQ(ColorState.fg, 0x00FFFFFFu);
  EXPECT_EQ(ColorState.bg, 0u);
  DOCRECORD r = Rec(doc);
  EXPECT_EQ(r.savedFg, 0x00112233u);
  EXPECT_EQ(r.savedBg, 0x00445566u);
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00808080);
  EXPECT_EQ(DocSwapMaskColors(doc, 1), 1);
  EXPECT_EQ(ColorState.fg, 0x00112233u);
  EXPECT_EQ(ColorState.bg, 0x00445566u);
  r = Rec(doc);
  EXPECT_EQ(r.layerFg, 0x00808080u);
  EXPECT_EQ(r.layerBg, 0u);
  // Another direction is refused, and the current colours stay as they are.
  EXPECT_EQ(DocSwapMaskColors(doc, 2), DOC_ERR_INVALID);
  EXPECT_EQ(ColorState.fg, 0x00112233u);
}

/* Mask layers, their links and the views that change documents, over
 * real view records bound to hidden windows. */
class LayerTest : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    views_.emplace();
    DocLastTint = 1;
  }

  void TearDown() override {
    // The documents are closed while the windows and view records still exist, and only then are
    // the views destroyed.
    DocTest::TearDown();
    views_.reset();
  }

  /* A hidden window with a view record of doc, showing the green channel
   * so that a change to composite shows. */
  HWND View(short doc, short kind = VIEW_IMAGE) {
    HWND w = views_->Window(doc, VIEW_CH_RED + 1);
    LPVIEWRECORD v = ViewLock(w);
    v->viewKind = kind;
    ViewUnlock(w);
    return w;
  }

  static std::vector<BYTE> Bytes(short id) {
    short w = 0, h = 0, bpp = 0;
    BufGetSize(id, &w, &h, &bpp);
    std::vector<BYTE> out((size_t)w * h * bpp);
    // Rows are packed without padding, so the result can be compared byte for byte with an
    // expected vector.
    WORD stride = (WORD)(w * bpp);
    EXPECT_EQ(BufReadRectStride(id, 0, 0, w, h, out.data(), stride), 1);
    return out;
  }

  /* A selection of the document: a mask of width by height at (x, y)
   * holding 0 and 255 in a pattern. */
  static std::vector<BYTE> Select(short doc, short x, short y, short width, short height) {
    // The first row begins 255, 0, 0, 255. The top left byte is 255 at any size, so even a
    // selection of 1 by 1 is not empty.
    std::vector<BYTE> m((size_t)width * height);
    for (int r = 0; r < height; r++)
      for (int c = 0; c < width; c++)
        m[(size_t)r * width + c] = ((c * 3 + r * 5) % 7) < 3 ? 255 : 0;
    short mask = BufCreate(8, width, height, 1, 4, 0);
    EXPECT_EQ(BufWriteRect(mask, 0, 0, m.data(), width, height, 1), 1);
    Edit(doc, [&](DOCRECORD &d) {
      d.mask = mask;
      d.selX = x, d.selY = y, d.selWidth = width, d.selHeight = height;
      d.selKind = 2;
    });
    return m;
  }

  /* An undo step of doc holding a saved buffer. */
  static short PendingUndo(short doc) {
    // The saved buffer belongs to the undo record. A test in which the step survives frees the
    // buffer itself.
    short saved = BufCreate(8, 4, 4, 1, 4, 0);
    UndoRec.docId = doc;
    UndoRec.state = UNDO_AVAILABLE;
    UndoRec.kind = UNDO_KIND_BUFFER;
    UndoRec.saved = saved;
    return saved;
  }

  std::optional<TestDocs> views_;
};

/* Added over a partial selection and removed again, the layer hands the
 * owner back the selection it had, placed in an image-sized mask. */
TEST_F(LayerTest, AddAndRemoveGiveTheMaskBack) {
  // A selection inside the image, one covering all of it, and a single pixel in the far corner,
  // where an error of one in the offsets would show.
  struct Case {
    short x, y, width, height;
  } cases[] = {{5, 6, 10, 8}, {0, 0, 32, 24}, {31, 23, 1, 1}};
  for (const Case &c : cases) {
    short doc = GrayDoc(32, 24, 77);
    HWND view = View(doc);
    // A second view of the same document shows that the change reaches all its image views and not
    // just the one passed in.
    HWND other = View(doc);
    ViewWnd.active = view;
    std::vector<BYTE> sel = Select(doc, c.x, c.y, c.width, c.height);
    short maskId = Rec(doc).mask;
    // The expected layer is black outside the selection, with the mask bytes at their place: byte
    // (0, 0) of a mask at (5, 6) lands at 6 * 32 + 5 = 197.
    std::vector<BYTE> want(32 * 24, 0);
    for (int r = 0; r < c.height; r++)
      for (int k = 0; k < c.width; k++)
        want[(size_t)(c.y + r) * 32 + c.x + k] = sel[(size_t)r * c.width + k];
    ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00123456);
    ColorAccessFgBg(COLOR_SET_BG, 0, 0, 0, 0x00654321);
    // Counted after the mask is made, so the image and its mask are already in the number.
    const short buffers = LiveBuffers();

    // Operation 2 shows the layer tinted over its owner, and operation 1 shows it on its own with
    // tintMode 0.
    ASSERT_EQ(DocMaskLayer(view, 2), 1);
    short layer = ViewGetDocId(view);
    ASSERT_NE(layer, doc);
    EXPECT_EQ(ViewGetDocId(other), layer);
    EXPECT_EQ(ViewGetInfo(other, 19), VIEW_CH_COMPOSITE);
    DOCRECORD l = Rec(layer);
    EXPECT_EQ(l.type, DOC_GRAY);
    EXPECT_EQ(l.selfId, layer);
    EXPECT_EQ(l.owner, doc);
    EXPECT_EQ(l.overlaidDoc, doc);
    EXPECT_EQ(l.overlayView, view);
    EXPECT_EQ(l.tintMode, 1);
    EXPECT_EQ(l.overlayWidth, 32);
    EXPECT_EQ(l.overlayHeight, 24);
    EXPECT_EQ(Bytes(l.image), want);
    // Only a mask as large as the image can become the layer without a new buffer. The other cases
    // copy it into an image-sized one.
    const bool whole = c.width == 32 && c.height == 24;
    EXPECT_EQ(l.image == maskId, whole) << "a whole-image mask is the layer itself";
    DOCRECORD d = Rec(doc);
    EXPECT_EQ(d.mask, -1);
    EXPECT_EQ(d.selKind, 0);
    EXPECT_EQ(d.savedFg, 0x00123456u);
    EXPECT_EQ(ColorState.fg, 0x00FFFFFFu) << "the layer's colours";
    EXPECT_EQ(LiveBuffers(), buffers) << "the partial mask went, the layer image came";

    // Operation 0 removes the layer. Its image becomes the owner's mask, which is why the buffer
    // count at the end is the same again.
    ASSERT_EQ(DocMaskLayer(view, 0), 1);
    EXPECT_EQ(ViewGetDocId(view), doc);
    EXPECT_EQ(ViewGetDocId(other), doc);
    EXPECT_EQ(DocCheckId(layer), DOC_ERR_INVALID);
    d = Rec(doc);
    EXPECT_EQ(d.selKind, 5);
    /* The marquee of the active view trims the mask to its non-zero bytes. */
    int left = 32, top = 24, right = -1, bottom = -1;
    // The bounds start inside out, so the first non-zero byte sets all four. Rows are visited from
    // the top down, so the latest row found is the bottom.
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 32; x++)
        if (want[(size_t)y * 32 + x]) {
          left = x < left ? x : left;
          right = x > right ? x : right;
          top = y < top ? y : top;
          bottom = y;
        }
    std::vector<BYTE> kept;
    for (int y = top; y <= bottom; y++)
      for (int x = left; x <= right; x++)
        kept.push_back(want[(size_t)y * 32 + x]);
    EXPECT_EQ(d.selX, left);
    EXPECT_EQ(d.selY, top);
    EXPECT_EQ(d.selWidth, right - left + 1);
    EXPECT_EQ(d.selHeight, bottom - top + 1);
    EXPECT_EQ(Bytes(d.mask), kept);
    EXPECT_EQ(ColorState.fg, 0x00123456u) << "the image's colours are back";
    EXPECT_EQ(ColorState.bg, 0x00654321u);
    EXPECT_EQ(DocLastTint, 1);
    EXPECT_EQ(LiveBuffers(), buffers);
    EXPECT_EQ(DocMaskLayer(view, 0), 0) << "no layer to remove";
  }
}

/* The floating image goes into the image before the selection becomes a
 * layer, and a layer's own floating image into the layer before it goes
 * back. */
TEST_F(LayerTest, FloatingImagesAreCommittedOnTheWay) {
  short doc = GrayDoc(32, 24, 77);
  HWND view = View(doc);
  ViewWnd.active = view;
  short mask = BufCreate(8, 8, 8, 1, 4, 0);
  BYTE full = 255, lifted = 200;
  // A mask of 255 throughout lets the floating image replace the pixels under it completely, so
  // the expected values are plain 200 and, in the layer, 9.
  BufFill(mask, &full);
  short floating = BufCreate(8, 8, 8, 1, 4, 0);
  BufFill(floating, &lifted);
  Edit(doc, [&](DOCRECORD &d) {
    d.mask = mask, d.floating = floating;
    d.selX = 4, d.selY = 6, d.selWidth = 8, d.selHeight = 8, d.selKind = 2;
  });
  ASSERT_EQ(DocMaskLayer(view, 2), 1);
  DOCRECORD d = Rec(doc);
  EXPECT_EQ(d.floating, -1);
  // The selection covers x from 4 to 11 and y from 6 to 13. The rest keeps the 77 of the document.
  std::vector<BYTE> want(32 * 24, 77);
  for (int y = 6; y < 14; y++)
    for (int x = 4; x < 12; x++)
      want[(size_t)y * 32 + x] = 200;
  EXPECT_EQ(Bytes(d.image), want);

  short layer = ViewGetDocId(view);
  short layerMask = BufCreate(8, 2, 2, 1, 4, 0);
  BufFill(layerMask, &full);
  short layerFloat = BufCreate(8, 2, 2, 1, 4, 0);
  BYTE gray = 9;
  BufFill(layerFloat, &gray);
  Edit(layer, [&](DOCRECORD &l) {
    l.mask = layerMask, l.floating = layerFloat;
    l.selX = 0, l.selY = 0, l.selWidth = 2, l.selHeight = 2, l.selKind = 1;
  });
  ASSERT_EQ(DocMaskLayer(view, 0), 1);
  /* Trimmed to its non-zero bytes by the active view's marquee: it still
   * starts at (0, 0). */
  std::vector<BYTE> mask0 = Bytes(Rec(doc).mask);
  // The trimmed mask reaches from (0, 0) to the end of the old selection, so its rows are w bytes
  // long and not 32. Index w + 1 is the pixel (1, 1) of the layer's floating image, and 6 * w + 4
  // is the first pixel of the old selection.
  const int w = Rec(doc).selWidth;
  EXPECT_EQ(Rec(doc).selX, 0);
  EXPECT_EQ(mask0[0], 9);
  EXPECT_EQ(mask0[(size_t)w + 1], 9);
  EXPECT_EQ(mask0[2], 0);
  EXPECT_EQ(mask0[(size_t)6 * w + 4], 255);
}

/* A layer already shown the asked way changes nothing and keeps the undo
 * data; a change of showing starts a new undoable operation. */
TEST_F(LayerTest, ShowingAgainStartsAnUndoStepOnlyForAChange) {
  short doc = GrayDoc(16, 16);
  HWND view = View(doc);
  ViewWnd.active = view;
  ASSERT_EQ(DocMaskLayer(view, 1), 1);
  short layer = ViewGetDocId(view);
  EXPECT_EQ(Rec(layer).tintMode, 0);
  // The order matters, since each case starts from the showing the one before it left. Operation 7
  // is unknown and counts as no change.
  struct Case {
    short operation, result, tint;
    bool newStep;
  } cases[] = {{1, 0, 0, false}, {2, 1, 1, true}, {2, 0, 1, false}, {1, 1, 0, true}, {7, 0, 0, false}};
  for (const Case &c : cases) {
    // A new pending step for each case, because a change of showing drops it together with its
    // buffer.
    short saved = PendingUndo(layer);
    EXPECT_EQ(DocMaskLayer(view, c.operation), c.result) << c.operation;
    EXPECT_EQ(Rec(layer).tintMode, c.tint) << c.operation;
    EXPECT_EQ(UndoRec.state, c.newStep ? UNDO_EMPTY : UNDO_AVAILABLE) << c.operation;
    EXPECT_EQ(BufGetInfo(saved, 1) > 0, !c.newStep) << c.operation;
    if (!c.newStep)
      BufFree(saved);
  }
  /* Only gray, RGB and CMYK images get a layer. */
  for (short type : {DOC_INDEXED, DOC_BW, DOC_INDEXED16}) {
    short other = GrayDoc(8, 8, 0, type);
    HWND v = View(other);
    EXPECT_EQ(DocMaskLayer(v, 2), 0) << type;
    EXPECT_EQ(ViewGetDocId(v), other);
  }
}

/* A layer image that cannot be made leaves the document with its mask,
 * selection, floating image and colours, and shows the error. */
TEST_F(LayerTest, AFailingLayerImageLeavesTheDocumentAsItWas) {
  short doc = GrayDoc(32, 24);
  HWND view = View(doc);
  ViewWnd.active = view;
  std::vector<BYTE> sel = Select(doc, 4, 4, 8, 8);
  short floating = BufCreate(8, 8, 8, 1, 4, 0);
  Edit(doc, [&](DOCRECORD &d) { d.floating = floating; });
  ColorAccessFgBg(COLOR_SET_FG, 0, 0, 0, 0x00ABCDEF);
  // Taken after the whole set-up, as the state that the failed call has to leave behind.
  const DOCRECORD before = Rec(doc);
  const short buffers = LiveBuffers();
  // Armed last, so that it hits the call under test and not an allocation of the set-up.
  lv::HandleFailNew(1); /* the filled image cannot be made */
  EXPECT_EQ(DocMaskLayer(view, 2), DOC_ERR_NOMEM);
  DOCRECORD after = Rec(doc);
  EXPECT_EQ(after.mask, before.mask);
  EXPECT_EQ(after.floating, floating);
  EXPECT_EQ(after.selKind, before.selKind);
  EXPECT_EQ(after.selX, 4);
  EXPECT_EQ(after.selWidth, 8);
  EXPECT_EQ(Bytes(after.mask), sel);
  EXPECT_EQ(ColorState.fg, 0x00ABCDEFu);
  EXPECT_EQ(ViewGetDocId(view), doc);
  EXPECT_EQ(LiveBuffers(), buffers);
  // Only the document itself is open, so no half-made layer stays in the table.
  EXPECT_EQ(DocListIds(nullptr), 1);
  EXPECT_EQ(Boxes().size(), 1u) << "the error is shown";
}

TEST_F(LayerTest, ReplaceChoosesTheDisplayPaletteByType) {
  // These numbers are never used as palettes, only compared, so that each choice can be told
  // apart. They are set back to 0 at the end.
  Gray16Palette = (HPALETTE)0x7001;
  GrayRampPalette = (HPALETTE)0x7002;
  HalftonePalette = (HPALETTE)0x7003;
  struct Case {
    // Gray documents get the 16-gray palette only with class 3 and the system palette on, and
    // otherwise the gray ramp. Other types get the halftone palette in both classes 0 and 3. With
    // class 5 no palette is chosen at all.
    int displayClass;
    short systemPalette, type;
    HPALETTE want;
  } cases[] = {
      {3, 1, DOC_GRAY, (HPALETTE)0x7001},      {3, 0, DOC_GRAY, (HPALETTE)0x7002},
      {0, 0, DOC_GRAY, (HPALETTE)0x7002},      {3, 0, DOC_RGB, (HPALETTE)0x7003},
      {3, 1, DOC_INDEXED16, (HPALETTE)0x7003}, {0, 0, DOC_CMYK, (HPALETTE)0x7003},
      {5, 1, DOC_GRAY, 0},                     {5, 0, DOC_RGB, 0},
  };
  // Both settings are globals shared with other tests, so they are kept here and put back after
  // the loop.
  const int keepClass = DisplayClass;
  const short keepSystem = PrefsBlock.systemPalette;
  for (const Case &c : cases) {
    DisplayClass = (short)c.displayClass;
    PrefsBlock.systemPalette = c.systemPalette;
    short from = GrayDoc(4, 4);
    short to = GrayDoc(4, 4, 0, c.type);
    short bystander = GrayDoc(4, 4);
    HWND a = View(from), b = View(from), aux = View(from, VIEW_AUX), c2 = View(bystander);
    // The result counts the views moved: a and b, but not the auxiliary view of the same document.
    EXPECT_EQ(ViewReplaceDoc(from, to), 2);
    for (HWND v : {a, b}) {
      LPVIEWRECORD r = ViewLock(v);
      EXPECT_EQ(r->doc, to);
      EXPECT_EQ(r->channel, VIEW_CH_COMPOSITE);
      EXPECT_EQ(r->displayPalette, c.want) << c.displayClass << " " << c.systemPalette << " " << c.type;
      ViewUnlock(v);
    }
    EXPECT_EQ(ViewGetDocId(aux), from) << "auxiliary views keep their document";
    EXPECT_EQ(ViewGetDocId(c2), bystander);
  }
  DisplayClass = (short)keepClass;
  PrefsBlock.systemPalette = keepSystem;
  Gray16Palette = GrayRampPalette = HalftonePalette = 0;
}

/* The layers over a document are saved with their views, cleared and put
 * back. */
TEST_F(LayerTest, OverlayLinksSaveAndRestore) {
  short base = GrayDoc(8, 8), elsewhere = GrayDoc(8, 8);
  short tinted = GrayDoc(8, 8), alone = GrayDoc(8, 8), foreign = GrayDoc(8, 8);
  // Only tinted has a window, so its saved link names a view while that of alone holds 0.
  HWND tintedView = View(tinted);
  Edit(tinted, [&](DOCRECORD &d) { d.overlaidDoc = base, d.overlayView = 0x55, d.tintMode = 3; });
  Edit(alone, [&](DOCRECORD &d) { d.overlaidDoc = base, d.overlayView = 0x56; });
  Edit(foreign, [&](DOCRECORD &d) { d.overlaidDoc = elsewhere, d.tintMode = 2; });
  // Without a list the call only counts, so a caller can learn the size first.
  EXPECT_EQ(DocSaveOverlayLinks(base, nullptr), 2);
  DOCOVERLAYLINK links[4];
  ASSERT_EQ(DocSaveOverlayLinks(base, links), 2);
  EXPECT_EQ(links[0].doc, tinted);
  EXPECT_EQ(links[0].view, tintedView);
  EXPECT_EQ(links[0].overlaidDoc, base);
  EXPECT_EQ(links[0].overlayView, (HWND)0x55);
  EXPECT_EQ(links[0].tintMode, 3);
  EXPECT_EQ(links[1].doc, alone);
  EXPECT_EQ(links[1].view, 0);

  // A last argument of 0 clears the links of the listed documents, and 4 below puts the saved
  // values back.
  EXPECT_EQ(DocRestoreOverlayLinks(links, 2, 0), 1);
  for (short doc : {tinted, alone}) {
    DOCRECORD r = Rec(doc);
    EXPECT_EQ(r.overlaidDoc, 0);
    EXPECT_EQ(r.overlayView, 0);
    EXPECT_EQ(r.tintMode, 0);
  }
  EXPECT_EQ(DocRestoreOverlayLinks(links, 2, 4), 1);
  DOCRECORD r = Rec(tinted);
  EXPECT_EQ(r.overlaidDoc, base);
  EXPECT_EQ(r.overlayView, (HWND)0x55);
  EXPECT_EQ(r.tintMode, 3);
  EXPECT_EQ(Rec(alone).overlayView, (HWND)0x56);
  // The link of foreign leads to another document, so it was neither saved nor cleared.
  EXPECT_EQ(Rec(foreign).overlaidDoc, elsewhere);
}

} // namespace

