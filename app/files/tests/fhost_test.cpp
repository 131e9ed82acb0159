/* The plug-in host: freeing file records. */
#include "filedata.h"

#include <gtest/gtest.h>

namespace {

// Builds a file record around an image and a preview palette, frees it with FileDataFree and
// checks that neither the palettes nor the record's memory remain, and that a null handle answers
// 0.
HPALETTE TwoColours() {
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp = {0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  return CreatePalette((const LOGPALETTE *)&lp);
}

HGLOBAL NewFileData(HPALETTE image, HPALETTE preview) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
  LPFILEDATA f = (LPFILEDATA)GlobalLock(h);
  f->Image.Palette = image;
  f->Preview.Palette = preview;
  GlobalUnlock(h);
  return h;
}

/* Each palette goes once: two of their own, one shared, one the document
 * deleted already. */
TEST(FileDataFree, DeletesEachLivePaletteOnce) {
  struct Case {
    const char *name;
    bool shared, imageGone;
  } cases[] = {{"own", false, false}, {"shared", true, false}, {"image deleted before", false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HPALETTE image = TwoColours(), preview = c.shared ? image : TwoColours();
    // Both palettes exist before this one is deleted, so the preview cannot have been given the
    // dead handle's value.
    if (c.imageGone)
      DeleteObject(image);
    HGLOBAL h = NewFileData(image, preview);
    EXPECT_EQ(FileDataFree(h), 1);
    EXPECT_FALSE(IsGDIObject(image));
    EXPECT_FALSE(IsGDIObject(preview));
    // GlobalSize answers 0 for a handle already freed.
    EXPECT_EQ(GlobalSize(h), 0u);
  }
  EXPECT_EQ(FileDataFree(0), 0);
}

} // namespace
