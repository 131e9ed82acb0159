/* Separation plates through the colour kit: the four planes against
 * LittleCMS as Pillow drives it with the kit's own press profile, the
 * complement of ink 0, the rows copied across strips, and a kit that
 * fails part-way (its text shown, no document left). */
#include "halftone.h"

#include "convfixture.h"

#include "cms.h"
#include "cmstable.h"
#include "inipaths.h"
#include "msgbox.h"

#include "appinstance.h"
#include "appmodule.h"

#include "kitfail.h"

namespace {

const char *kToCmyk = "import sys\nfrom PIL import Image, ImageCms\n"
                      "t=ImageCms.buildTransform(ImageCms.createProfile('sRGB'),ImageCms.getOpenProfile(sys.argv[3]),"
                      "'RGB','CMYK',0,0)\n"
                      "open(sys.argv[2],'wb').write(ImageCms.applyTransform(Image.open(sys.argv[1]),t).tobytes())";

class HtSep : public KitTest {
protected:
  static short Plane(short doc, int j) {
    LPDOCRECORD d = DocLock(doc);
    const short words[4] = {d->attachedBuffer3, d->attachedBuffer4, d->attachedBuffer5, d->attachedBuffer6};
    DocUnlock(doc);
    return words[j];
  }
};

TEST_F(HtSep, PlatesAgreeWithLittleCms) {
  /* Tall enough for several strips of the plates. */
  Pnm src = Photo(301, 500);
  std::string in = Dir() + "/s.ppm", out = Dir() + "/s.raw";
  WritePnm(in, src);
  RunResult run = RunTool({"/usr/bin/python3", "-c", kToCmyk, in, out,
                           std::string(getenv("LUMIVEX_HOME")) + "/kcms/LVPRESS.ICC"});
  ASSERT_EQ(run.status, 0) << "Pillow with ImageCms is needed: " << run.err;
  std::string inks = ReadBytes(out);
  ASSERT_EQ(inks.size(), (size_t)301 * 500 * 4);
  short doc = Doc(src, DOC_RGB);
  LPDOCRECORD d = DocLock(doc);
  d->xRes = 150, d->yRes = 120;
  DocUnlock(doc);
  short kept = SepRgbToPlates(doc, 1), complemented = SepRgbToPlates(doc, 0);
  ASSERT_GT(kept, 0);
  ASSERT_GT(complemented, 0);
  ASSERT_GT(BufGetInfo(Plane(kept, 0), 7), 2) << "several strips";
  d = DocLock(kept);
  EXPECT_EQ(d->type, HT_DOC_PLATES);
  EXPECT_EQ(d->image, 0);
  EXPECT_EQ(d->xRes, 150.0f);
  EXPECT_EQ(d->yRes, 120.0f);
  DocUnlock(kept);
  int worst = 0;
  for (int j = 0; j < 4; j++) {
    Pnm a = Save(Plane(kept, j)), b = Save(Plane(complemented, j));
    ASSERT_EQ(a.w, 301);
    for (size_t i = 0; i < a.px.size(); i++) {
      ASSERT_EQ(a.px[i] + b.px[i], 255) << j << " " << i;
      /* The kit stores 255 for no ink, Pillow 0. */
      int diff = std::abs((255 - a.px[i]) - (BYTE)inks[4 * i + (size_t)j]);
      worst = std::max(worst, diff);
    }
    WORD tag = 0;
    BufTag(Plane(kept, j), 2, &tag);
    EXPECT_EQ(tag, 1) << "tagged modified";
  }
  EXPECT_LE(worst, 1);
  std::printf("separation against LittleCMS: largest difference %d\n", worst);
  /* White: no ink kept as 255, complemented 0. */
  short white = SepRgbToPlates(Doc(Solid(20, 10, 3, 255), DOC_RGB), 0);
  ASSERT_GT(white, 0);
  for (int j = 0; j < 4; j++)
    for (BYTE v : Save(Plane(white, j)).px)
      ASSERT_EQ(v, 0) << j;
}

TEST_F(HtSep, AFailingKitShowsItsTextAndLeavesNothing) {
  /* Four strips of plates: the first and the third evaluation fail. */
  short doc = Doc(Photo(300, 800), DOC_RGB);
  for (int nth : {1, 3}) {
    size_t before = DocIds().size();
    evaluationsLeft = nth;
    Shown().clear();
    EXPECT_EQ(SepRgbToPlates(doc, 0), HT_ERR_KIT) << nth;
    EXPECT_EQ(DocIds().size(), before) << "the plates are closed";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("layout"), std::string::npos) << Shown()[0];
  }
}

/* Rows of a buffer with small strips copied in pieces of any length: the
 * place carries over the strip boundaries. */
TEST_F(HtSep, StripRowsCopyAcrossStrips) {
  Pnm src = Photo(700, 300);
  short id = Load(src, 24);
  short strips = BufGetInfo(id, 7), perStrip = BufGetInfo(id, 8);
  WORD stride = (WORD)BufGetInfo(id, 10);
  ASSERT_GT(strips, 2);
  std::vector<BYTE> all((size_t)stride * 300);
  HTSTRIPPLACE place{};
  short done = 0;
  for (short n : {1, 7, 0, 30, 55, 100, 107})
    if (done + n <= 300) {
      ASSERT_EQ(HtCopyStripRows(all.data() + (size_t)stride * done, id, (short)(strips - 1), perStrip,
                                (DWORD)stride * perStrip, stride, n, &place),
                1);
      done = (short)(done + n);
    }
  ASSERT_EQ(done, 300);
  for (int y = 0; y < 300; y++)
    ASSERT_EQ(std::memcmp(all.data() + (size_t)stride * y, src.At(0, y), 700 * 3), 0) << y;
  EXPECT_EQ(HtCopyStripRows(all.data(), id, (short)(strips - 1), perStrip, (DWORD)stride * perStrip, stride, 1,
                            &place),
            HT_ERR_READ)
      << "no rows beyond the last strip";
  BufFree(id);
}

} // namespace
