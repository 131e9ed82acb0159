/* ResampleImage picks the engine of the Interpolation Quality preference,
 * Fair while quiet or for indexed and black-and-white images, and copies
 * an image of the same size. */
#include "convfixture.h"

#include "prefsettings.h"

namespace {

class ResampleEntry : public ConvTest {};

TEST_F(ResampleEntry, EngineByPreference) {
  Pnm src = Photo(40, 30), gray = Photo(40, 30, true);
  short s = Load(src, 24), g = Load(gray, 8);
  struct Case {
    short quality;
    WORD quiet;
    short type;
    int engine; /* 0 Fair, 1 Good, 2 Best */
  };
  const Case cases[] = {{1011, 0, 1, 0}, {1010, 0, 1, 1}, {1009, 0, 1, 2}, {1009, 1, 1, 0}, {1010, 0, 3, 0}};
  const short saved = PrefsBlock.quality;
  for (const Case &c : cases) {
    PrefsBlock.quality = c.quality;
    ResampleQuietMode = c.quiet;
    short bits = c.type == 1 ? 24 : 8, from = c.type == 1 ? s : g;
    short d = BufCreate(bits, 17, 23, 1, 4, 0), want = BufCreate(bits, 17, 23, 1, 4, 0);
    ASSERT_EQ(ResampleImage(from, d, c.type), 1);
    short r = c.engine == 0   ? ResampleFair(from, want, 0, (WORD)c.type)
              : c.engine == 1 ? ResampleGood(from, want, 0, (WORD)c.type)
                              : ResampleBest(from, want, 0, (WORD)c.type);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(Save(d).px, Save(want).px) << c.quality << " quiet " << c.quiet << " type " << c.type;
  }
  ResampleQuietMode = 0;
  PrefsBlock.quality = saved;
  short same = BufCreate(24, 40, 30, 1, 4, 0);
  ASSERT_EQ(ResampleImage(s, same, 1), 1);
  EXPECT_EQ(Save(same).px, src.px);
}

} // namespace
