/* Remove Holes: every region filled to its outer contour, checked exactly
 * against an outside flood by Pillow on rings, an island in a hole, two
 * rings, blobs and noise; partial values binarised; rectangles left alone;
 * and a failure that leaves the selection and the undo record as they
 * were. */
#include "appinstance.h"
#include "appmodule.h"
#include "docfixture.h"
#include "maskfixture.h"
#include "select.h"
#include "undo.h"
#include "viewwnd.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace {

// Draws masks by formula or from random numbers, has SelFillHoles or SelRemoveHoles fill them, and
// compares the pixels with what holesref.py returns for the same mask. Masks travel to the script
// and back as binary PGM files in a temporary directory named after the process. SelFillHoles is
// tested on bare buffers; SelRemoveHoles takes no arguments, so its tests first put the mask into
// a document record and make that document's view active. The last fixture rebuilds the buffer
// store without swapping, so that filling it makes the operation fail.
std::vector<BYTE> Reference(int w, int h, const std::vector<BYTE> &mask) {
  const auto dir = std::filesystem::temp_directory_path() / ("lvholes" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.pgm").string(), out = (dir / "out.pgm").string();
  {
    // The inner block closes the stream, so the whole file is on disk before the script opens it.
    std::ofstream f(in, std::ios::binary);
    f << "P5\n" << w << " " << h << "\n255\n";
    f.write((const char *)mask.data(), (std::streamsize)mask.size());
  }
  const std::string cmd = "/usr/bin/python3 " LV_SELECT_SCRIPTS "/holesref.py " + in + " " + out;
  EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out, std::ios::binary);
  std::string magic;
  int rw, rh, max;
  f >> magic >> rw >> rh >> max;
  // Reading the maximum stops in front of the single whitespace byte that ends the header; without
  // this call the pixels would be shifted by one.
  f.get();
  std::vector<BYTE> px((size_t)rw * rh);
  f.read((char *)px.data(), (std::streamsize)px.size());
  std::filesystem::remove_all(dir);
  return px;
}

/* Masks drawn by formula. */
std::vector<BYTE> Ring(int w, int h, double cx, double cy, double r0, double r1, std::vector<BYTE> m = {}) {
  // A mask that is passed in is drawn onto, not cleared, so nested calls add up to one picture.
  if (m.empty())
    m.assign((size_t)w * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const double d = std::hypot(x - cx, y - cy);
      // Both radii are inclusive. With radii 6 and 12 around (20, 20), the pixel at (26, 20) is
      // set and (25, 20) belongs to the hole; an inner radius of 0 draws a full disc.
      if (d >= r0 && d <= r1)
        m[(size_t)y * w + x] = 255;
    }
  return m;
}

class Holes : public MaskEngineTest {
protected:
  void SetUp() override {
    MaskEngineTest::SetUp();
    AppInstance = TestAppInstance();
    docs_.emplace();
  }
  // The documents go before the base fixture is torn down, the reverse of the order in SetUp.
  void TearDown() override {
    docs_.reset();
    MaskEngineTest::TearDown();
  }
  // Makes the mask a selection covering the whole document. selAux starts at 1 so that a test can
  // see it being cleared.
  HWND Selected(short w, short h, short kind, const std::vector<BYTE> &mask) {
    short doc = docs_->Make(DOC_GRAY, w, h);
    short id = MakeMask(w, h, mask);
    TestDocs::Edit(doc, [&](DOCRECORD &d) {
      d.mask = id;
      d.selX = 0, d.selY = 0, d.selWidth = w, d.selHeight = h;
      d.selKind = kind;
      d.selAux = 1;
    });
    // Right and bottom are inclusive here: a width of 40 gives 0 to 39.
    SetRect(&SelectionRect, 0, 0, w - 1, h - 1);
    HWND view = docs_->Window(doc);
    ViewWnd.active = view;
    return view;
  }
  // Returns a copy, so the lock is released before a test looks at the fields.
  static DOCRECORD Record(HWND view) {
    LPDOCRECORD d = DocLock(ViewGetInfo(view, 3));
    DOCRECORD copy = *d;
    DocUnlock(ViewGetInfo(view, 3));
    return copy;
  }
  std::optional<TestDocs> docs_;
};

TEST_F(Holes, FilledMasksEqualTheOutsideFlood) {
  const int w = 64, h = 48;
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<BYTE> noise((size_t)w * h), blobs((size_t)w * h, 0), partial = Ring(w, h, 30, 24, 8, 14);
  for (BYTE &v : noise)
    v = rng() % 3 ? 0 : 255;
  for (int i = 0; i < 12; i++)
    blobs = Ring(w, h, rng() % w, rng() % h, 2 + rng() % 4, 5 + rng() % 5, blobs);
  // Ring pixels get 128 to 227 and the others 0 to 127, so a threshold at 128 gives back the plain
  // ring. Index 250 becomes 178 on the ring and 122 off it.
  for (size_t i = 0; i < partial.size(); i++)
    partial[i] = partial[i] ? (BYTE)(128 + i % 100) : (BYTE)(i % 128);
  struct Case {
    const char *name;
    std::vector<BYTE> mask;
  } cases[] = {
      {"ring", Ring(w, h, 30, 24, 10, 16)},
      {"island in a hole", Ring(w, h, 30, 24, 0, 3, Ring(w, h, 30, 24, 10, 16))},
      {"two rings", Ring(w, h, 50, 30, 4, 8, Ring(w, h, 14, 14, 5, 10))},
      {"ring at the edges", Ring(w, h, 0, 0, 20, 30)},
      {"blobs", blobs},
      {"noise", noise},
      {"partial values", partial},
  };
  for (const Case &c : cases) {
    short id = MakeMask(w, h, c.mask), filled = -1;
    // The filled mask comes back as a second buffer and the input stays allocated, so both are
    // freed below.
    ASSERT_EQ(SelFillHoles(id, &filled), 1) << c.name;
    EXPECT_EQ(Read(filled), Reference(w, h, c.mask)) << c.name;
    BufFree(filled);
    BufFree(id);
  }
}

TEST_F(Holes, RemoveHolesInstallsTheFilledMask) {
  UndoRec.state = UNDO_DISABLED;
  const auto ring = Ring(40, 40, 20, 20, 6, 12);
  HWND view = Selected(40, 40, SEL_KIND_MASK, ring);
  SelRemoveHoles();
  DOCRECORD d = Record(view);
  const auto ref = Reference(40, 40, ring);
  std::vector<BYTE> crop;
  // The mask is read by the rectangle in the record, which need not be the whole image any more,
  // so the reference is cropped to the same pixels. The ring itself spans 8 to 32 in both
  // directions.
  for (int y = d.selY; y < d.selY + d.selHeight; y++)
    for (int x = d.selX; x < d.selX + d.selWidth; x++)
      crop.push_back(ref[(size_t)y * 40 + x]);
  EXPECT_EQ(Read(d.mask), crop);
  EXPECT_EQ(d.selAux, 0) << "the soft-mask flag is cleared";
}

TEST_F(Holes, RectanglesAreLeftAlone) {
  UndoRec.state = UNDO_DISABLED;
  HWND view = Selected(20, 10, SEL_KIND_RECT, std::vector<BYTE>(200, 255));
  const short before = Record(view).mask;
  SelRemoveHoles();
  // Compares the buffer's number, not its contents: a rectangle must keep the very same mask
  // buffer.
  EXPECT_EQ(Record(view).mask, before);
}

/* A store without swapping, so that a full pool refuses buffers. */
class HolesNoSwap : public Holes {
protected:
  // The order matters: the base class has already made documents in the old store, so they are
  // released and closed before Configure replaces it, and the tables and the document helper are
  // then set up anew.
  void SetUp() override {
    Holes::SetUp();
    docs_.reset();
    for (short id : DocIds())
      DocClose(id);
    Configure(2048, false);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    docs_.emplace();
  }
};

TEST_F(HolesNoSwap, AFailureLeavesTheUndoRecord) {
  const auto ring = Ring(300, 300, 150, 150, 40, 90);
  // The selection is made before the pool is filled, as it needs buffers of its own.
  HWND view = Selected(300, 300, SEL_KIND_MASK, ring);
  std::vector<short> filler;
  // Stops at the first refusal. The limit of 400 buffers of 90,000 pixels only keeps the loop
  // finite; the assertion after it proves that the pool really is full.
  for (int i = 0; i < 400; i++) {
    short id = BufCreate(8, 300, 300, 1, 4, 0);
    if (id <= 0)
      break;
    filler.push_back(id);
  }
  ASSERT_LT(BufCreate(8, 300, 300, 1, 4, 0), 0) << "the pool is full";
  // The fields hold recognisable values, so a reset or a partly written record shows up when all
  // its bytes are compared.
  const UNDORECORD before{7, UNDO_AVAILABLE, 8273, UNDO_KIND_NONE, 3, 1, 2, 3, 4, 5, nullptr};
  UndoRec = before;
  const short mask = Record(view).mask;
  SelRemoveHoles();
  EXPECT_EQ(memcmp(&UndoRec, &before, sizeof before), 0) << "the previous step keeps its record";
  EXPECT_EQ(Record(view).mask, mask);
  EXPECT_FALSE(Boxes().empty()) << "the error is shown";
  for (short id : filler)
    BufFree(id);
}

} // namespace
