/* Documents: creating them and reading their fields, the lock pair's
 * floating snapshot and resolution rule, closing (everything freed once,
 * links cut, owners closed, undo data dropped), paths and names, the
 * memory fit, palettes and the mask-layer colours. */
#include "storefixture.h"

#include "doc.h"
#include "docstandins.h"
#include "kfio.h"
#include "msgbox.h"
#include "standins.h"
#include "undo.h"
#include "view.h"

#include "internal/handles.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class DocTest : public StoreTest {
protected:
  void SetUp() override {
    Configure(512);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    StandinReset();
    StandinMenuReset();
    DocStandinReset();
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    MsgShowOverride = RecordBox;
    Boxes().clear();
  }

  void TearDown() override {
    short ids[256];
    short n = DocListIds(ids);
    for (short i = 0; i < n && i < 256; i++)
      DocClose(ids[i]);
    MsgShowOverride = nullptr;
    StoreTest::TearDown();
  }

  /* A gray document of width by height filled with value. */
  static short GrayDoc(short width, short height, BYTE value = 0, short type = DOC_GRAY) {
    short image = BufCreate(8, width, height, 1, 4, 0);
    EXPECT_GT(image, 0);
    BufFill(image, &value);
    return DocCreate(image, 72.0f, 72.0f, 0, type);
  }

  static short LiveBuffers() { return SlotListUsed(SlotBufTable, nullptr); }

  /* A copy of the record. */
  static DOCRECORD Rec(short doc) {
    DOCRECORD r{};
    LPDOCRECORD d = DocLock(doc);
    EXPECT_NE(d, nullptr) << doc;
    if (d) {
      r = *d;
      DocUnlock(doc);
    }
    return r;
  }

  template <class F> static void Edit(short doc, F f) {
    LPDOCRECORD d = DocLock(doc);
    ASSERT_NE(d, nullptr) << doc;
    f(*d);
    DocUnlock(doc);
  }

  static HPALETTE Palette(BYTE seed) {
    struct {
      WORD version, count;
      PALETTEENTRY e[4];
    } lp{0x300, 4, {}};
    for (int i = 0; i < 4; i++)
      lp.e[i] = PALETTEENTRY{(BYTE)(seed + i), (BYTE)(seed * 2 + i), (BYTE)(seed * 3 + i), 0};
    return CreatePalette((const LOGPALETTE *)&lp);
  }

  static bool PaletteAlive(HPALETTE p) {
    WORD n = 0;
    return GetObject(p, sizeof n, &n) == sizeof n;
  }

  static HGLOBAL FileData(const char *path, size_t bytes = 0) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(FILEDATA));
    LPFILEDATA f = (LPFILEDATA)GlobalLock(h);
    std::memcpy(f->Path, path, bytes ? bytes : std::strlen(path) + 1);
    GlobalUnlock(h);
    return h;
  }
};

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
    EXPECT_EQ(r.mask, -1);
    EXPECT_EQ(r.floating, -1);
    EXPECT_EQ(r.attachedBuffer2, -1);
    EXPECT_EQ(r.layerFg, 0x00FFFFFFu);
    EXPECT_EQ(r.layerBg, 0u);
    DocClose(doc);
  }
}

/* Each resolution is kept at 1.0 or more by the unlock, the other one
 * left as it is. */
TEST_F(DocTest, UnlockMendsEachResolutionAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {0.0f, 300.0f, 1.0f, 300.0f}, {300.0f, 0.0f, 300.0f, 1.0f}, {nan, 150.0f, 1.0f, 150.0f},
      {150.0f, nan, 150.0f, 1.0f},  {0.25f, -1.0f, 1.0f, 1.0f},   {72.0f, 96.0f, 72.0f, 96.0f},
  };
  short doc = GrayDoc(4, 4);
  for (const Case &c : cases) {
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
  for (const Case &c : cases) {
    StandinMenu.preserveImage = c.preserve;
    short doc = GrayDoc(16, 8);
    short image = Rec(doc).image;
    short floating = BufCreate(8, 4, 4, 1, 4, 0);
    if (c.marked)
      BufSetOrigin(floating, image);
    Edit(doc, [&](DOCRECORD &d) {
      d.floating = floating;
      d.selX = 3, d.selY = 2, d.selWidth = 4, d.selHeight = 4;
    });
    DOCRECORD r = Rec(doc);
    if (c.want) {
      WORD counter = 0;
      DWORD created = 0;
      BufGetChangeInfo(floating, &counter, &created);
      EXPECT_EQ(r.floatSnapshot.buf[0].id, image);
      EXPECT_EQ(r.floatSnapshot.buf[1].id, -1);
      EXPECT_EQ(r.floatSnapshot.buf[2].id, floating);
      EXPECT_EQ(r.floatSnapshot.buf[2].created, created);
      EXPECT_EQ(r.floatSnapshot.x, 3);
      EXPECT_EQ(r.floatSnapshot.width, 4);
    } else {
      EXPECT_EQ(r.floatSnapshot.buf[2].id, 0) << c.preserve << c.marked;
    }
    /* A later pair that finds the same floating buffer keeps the first. */
    Edit(doc, [&](DOCRECORD &d) { d.selX = 9; });
    EXPECT_EQ(Rec(doc).floatSnapshot.x, c.want ? 3 : 0);
    DocClose(doc);
  }
}

/* Every buffer, block and GDI object the record names is freed exactly
 * once, palettes shared between fields and the file data included; a
 * bystander survives. */
TEST_F(DocTest, CloseFreesEverythingOnce) {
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
  std::string keptPath = swapLinux_ + "/kept.bin";
  FILE *kf = fopen(keptPath.c_str(), "wb");
  ASSERT_NE(kf, nullptr);
  fclose(kf);
  const std::string keptDos = swapDos_ + "\\KEPT.BIN";

  short bystander = BufCreate(8, 8, 8, 1, 4, 0);
  HPALETTE bystanderPalette = Palette(200);
  for (const Case &c : cases) {
    const int handles = lv::HandleCount();
    const short buffers = LiveBuffers();
    short doc = GrayDoc(32, 16, 0, DOC_INDEXED);
    ASSERT_GT(doc, 0);
    HPALETTE pal = Palette(1);
    HPALETTE fileImage = c.fileImage == PAL ? pal : Palette(2);
    HPALETTE filePreview = c.filePreview == PAL ? pal : c.filePreview == FILEIMG ? fileImage : Palette(3);
    HPALETTE lut = c.lut == PAL ? pal : c.lut == FILEIMG ? fileImage : Palette(4);
    HGLOBAL fd = FileData("C:\\PHOTOS\\CAT.TIF");
    LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
    f->Image.Palette = fileImage;
    f->Preview.Palette = filePreview;
    GlobalUnlock(fd);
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
      short *attached[] = {&d.attachedBuffer1, &d.attachedBuffer2, &d.attachedBuffer3, &d.attachedBuffer4,
                           &d.attachedBuffer5, &d.attachedBuffer6, &d.attachedBuffer7, &d.attachedBuffer8};
      for (short *a : attached)
        *a = BufCreate(8, 2, 2, 1, 4, 0);
      d.mergeSettings = GlobalAlloc(GHND, 532);
      d.selBlockA = GlobalAlloc(GHND, 16);
      d.selBlockB = d.selBlockA;
    });
    EXPECT_EQ(LiveBuffers(), buffers + 12) << c.name;
    EXPECT_EQ(DocClose(doc), 1);
    EXPECT_EQ(LiveBuffers(), buffers) << c.name;
    EXPECT_EQ(lv::HandleCount(), handles) << c.name;
    EXPECT_FALSE(PaletteAlive(pal)) << c.name;
    EXPECT_EQ(_lclose(kept), HFILE_ERROR) << c.name << ": the kept file is closed";
    EXPECT_EQ(DocCheckId(doc), DOC_ERR_INVALID);
  }
  EXPECT_EQ(BufGetInfo(bystander, 1), 8);
  EXPECT_TRUE(PaletteAlive(bystanderPalette));
  DeleteObject(bystanderPalette);
}

TEST_F(DocTest, CloseAnswersForBadIds) {
  for (short id : {(short)-1, (short)0, (short)63})
    EXPECT_EQ(DocClose(id), DOC_ERR_INVALID) << id;
}

/* Closing a mask layer closes its owner; closing a document cuts the
 * links of the layers tinted over it, and lets the stroke and the clone
 * tool go. */
TEST_F(DocTest, CloseTakesTheOwnerAndCutsLinks) {
  short owner = GrayDoc(8, 8);
  short layer = GrayDoc(8, 8);
  Edit(layer, [&](DOCRECORD &d) {
    d.owner = owner;
    d.selfId = layer;
  });
  EXPECT_EQ(DocClose(layer), 1);
  EXPECT_EQ(DocCheckId(owner), DOC_ERR_INVALID);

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
  EXPECT_EQ(DocClose(base), 1);
  DOCRECORD t = Rec(tinted);
  EXPECT_EQ(t.overlaidDoc, 0);
  EXPECT_EQ(t.overlayView, 0);
  EXPECT_EQ(t.tintMode, 0);
  EXPECT_EQ(Rec(other).overlaidDoc, tinted);
  EXPECT_EQ(StrokeDoc, 0);
  EXPECT_EQ(DocStandins.lastCloneDoc, base);
}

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
  full[0] = 'C', full[1] = ':', full[2] = '\\';
  short doc = GrayDoc(2, 2);
  Edit(doc, [&](DOCRECORD &d) { d.fileData = FileData(full.c_str(), 128); });
  char place[DOC_PATH_BYTES + 8];
  std::memset(place, 'x', sizeof place);
  EXPECT_EQ(DocGetPath(place, doc), DOC_PATH_BYTES - 1);
  EXPECT_EQ(std::string(place), full.substr(0, DOC_PATH_BYTES - 1));
  EXPECT_EQ(place[DOC_PATH_BYTES], 'x');
  EXPECT_EQ(DocGetBaseName(place, doc), DOC_PATH_BYTES - 4);
  EXPECT_EQ(place[DOC_PATH_BYTES], 'x');

  /* Untitled and bad ids. */
  short untitled = GrayDoc(2, 2);
  place[0] = 'x';
  EXPECT_EQ(DocGetPath(place, untitled), 0);
  EXPECT_STREQ(place, "");
  EXPECT_EQ(DocGetBaseName(place, untitled), 0);
  place[0] = 'x';
  EXPECT_EQ(DocGetPath(place, 60), DOC_ERR_INVALID);
  EXPECT_STREQ(place, "");
}

/* The strips of image, floating image and mask against the pool of 8
 * blocks: twice, once, not. */
TEST_F(DocTest, MemoryFitCountsTheDocumentsStrips) {
  /* 1000-byte rows: 65 rows to a strip. */
  struct Case {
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
    long strips = BufGetInfo(r.image, 7) + (r.mask > 0 ? BufGetInfo(r.mask, 7) : 0) +
                  (r.floating > 0 ? BufGetInfo(r.floating, 7) : 0);
    EXPECT_EQ(strips, (c.imageRows + c.maskRows + c.floatRows) / 65);
    EXPECT_EQ(DocCheckMemoryFit(doc), c.want) << c.imageRows << "+" << c.maskRows << "+" << c.floatRows;
    DocClose(doc);
  }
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
  for (short id : {r.image, r.mask, r.floating}) {
    BUFHEADER *h = BufLockHdr(id);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->keep) << id;
    BufUnlockHdr(id);
  }
  EXPECT_EQ(DocKeepResident(61), 0);
  EXPECT_EQ(DocPrepareBuffers(doc), 1);
  EXPECT_EQ(DocPrepareBuffers(0), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocPrepareBuffers(-4), DOC_ERR_NOIMAGE);
  EXPECT_EQ(DocPrepareBuffers(61), DOC_ERR_INVALID);
}

/* An indexed document's palette is replaced and its corrected copy made
 * anew from it, the old copy freed; other types refuse. */
TEST_F(DocTest, SetPaletteRebuildsTheCorrectedCopy) {
  short doc = GrayDoc(4, 4, 0, DOC_INDEXED16);
  HPALETTE first = Palette(10);
  EXPECT_EQ(DocSetPalette(doc, first), 0);
  const int handles = lv::HandleCount();
  HPALETTE second = Palette(20);
  EXPECT_EQ(DocSetPalette(doc, second), first);
  DOCRECORD r = Rec(doc);
  EXPECT_EQ(r.palette, second);
  EXPECT_EQ(r.lutSource, second);
  PALETTEENTRY want[4], got[4];
  ASSERT_EQ(GetPaletteEntries(second, 0, 4, want), 4u);
  ASSERT_EQ(GetPaletteEntries(r.lutPalette, 0, 4, got), 4u);
  EXPECT_EQ(std::memcmp(want, got, sizeof want), 0);
  /* The new palette came in, the old corrected copy went. */
  EXPECT_EQ(lv::HandleCount(), handles + 1);
  DeleteObject(first);

  for (short type : {DOC_RGB, DOC_GRAY, DOC_BW, DOC_CMYK}) {
    short other = GrayDoc(4, 4, 0, type);
    HPALETTE p = Palette(30);
    EXPECT_EQ((short)DocSetPalette(other, p), DOC_ERR_INVALID) << type;
    EXPECT_EQ(Rec(other).palette, 0);
    DeleteObject(p);
  }
  EXPECT_EQ((short)DocSetPalette(62, first), DOC_ERR_INVALID);
}

TEST_F(DocTest, MaskColorsSwapBothWays) {
  short doc = GrayDoc(4, 4);
  DocStandins.fg = 0x00112233;
  DocStandins.bg = 0x00445566;
  EXPECT_EQ(DocSwapMaskColors(doc, 0), 1);
  EXPECT_EQ(DocStandins.fg, 0x00FFFFFFu);
  EXPECT_EQ(DocStandins.bg, 0u);
  DOCRECORD r = Rec(doc);
  EXPECT_EQ(r.savedFg, 0x00112233u);
  EXPECT_EQ(r.savedBg, 0x00445566u);
  DocStandins.fg = 0x00808080;
  EXPECT_EQ(DocSwapMaskColors(doc, 1), 1);
  EXPECT_EQ(DocStandins.fg, 0x00112233u);
  EXPECT_EQ(DocStandins.bg, 0x00445566u);
  r = Rec(doc);
  EXPECT_EQ(r.layerFg, 0x00808080u);
  EXPECT_EQ(r.layerBg, 0u);
  EXPECT_EQ(DocSwapMaskColors(doc, 2), DOC_ERR_INVALID);
  EXPECT_EQ(DocStandins.fg, 0x00112233u);
}

} // namespace
