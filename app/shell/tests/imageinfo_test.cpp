/* Image Information: the image fields shared with the status bar's panel
 * for a plain image, one with a selection and one with a floating image;
 * the file group with and without a file record; the thumbnail's size
 * (its pixels are checked in the played case); the
 * album button's place; Prev and Next over a list; F12's command. */
#include "dlgfixture.h"

#include "imageinfo.h"

#include "disp.h"
#include "docfixture.h"
#include "kfio.h"
#include "viewwnd.h"

#include <map>

namespace {

class ImageInfoTest : public DialogTest {
protected:
  void TearDown() override {
    if (dialog_)
      DestroyWindow(dialog_);
    ViewWnd.active = 0;
    DialogTest::TearDown();
  }
  void Open(std::vector<HWND> views, short index = 0) {
    views_ = std::move(views);
    list_ = {views_.data(), (short)views_.size(), index};
    dialog_ = CreateDialogParam(AppInstance, MAKEINTRESOURCE(821), frame_, DlgProcImageInfo, (LPARAM)&list_);
    ASSERT_NE(dialog_, 0);
  }
  std::string Field(int id) {
    char t[200] = "";
    GetDlgItemText(dialog_, id, t, sizeof t);
    return t;
  }
  bool Visible(int id) { return (GetWindowLong(GetDlgItem(dialog_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)); }
  POINT Place(int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog_, id), &r);
    return {r.left, r.top};
  }
  static HGLOBAL FileRecord(LPCSTR path, LONG size, WORD compression) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
    LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
    lstrcpy(fd->Path, path);
    fd->FileSize = size;
    fd->Compression = compression;
    GlobalUnlock(h);
    return h;
  }
  TestDocs docs_;
  std::vector<HWND> views_;
  ImageInfoList list_{};
  HWND dialog_ = 0;
};

TEST_F(ImageInfoTest, TheImageFieldsOfAPlainImageOneWithASelectionAndOneFloating) {
  const struct {
    const char *name;
    short maskSize, floatSize; /* square buffers, 0 none */
    std::map<int, std::string> fields;
  } cases[] = {
      {"plain", 0, 0,
       {{121, "RGB True Color (24-bit)"}, {122, "3,600 Bytes"}, {123, "40 Pixels"}, {124, "30 Pixels"},
        {126, "No"}, {127, "None"}, {128, "4,096 Bytes"}, {129, "100% in Memory, 0% in File"}, {131, "1"},
        {132, "None"}, {133, "None"}}},
      {"selection", 30, 0, {{123, "40 Pixels"}, {128, "5,120 Bytes"}, {131, "1"}}},
      {"floating", 30, 20, {{126, "Yes"}, {128, "6,144 Bytes"}}},
  };
  for (const auto &c : cases) {
    short doc = docs_.Make(DOC_RGB, 40, 30);
    short mask = c.maskSize ? BufCreate(8, c.maskSize, c.maskSize, 1, 4, BUF_CREATE_UNIFORM) : (short)-1;
    short floating = c.floatSize ? BufCreate(24, c.floatSize, c.floatSize, 1, 4, BUF_CREATE_UNIFORM) : (short)-1;
    WORD modified = 1;
    if (floating > 0)
      BufTag(floating, 1, &modified);
    TestDocs::Edit(doc, [&](DOCRECORD &d) {
      d.mask = mask;
      d.floating = floating;
      d.selKind = mask > 0 ? 1 : 0;
      d.selWidth = d.selHeight = c.maskSize;
    });
    Open({docs_.Window(doc)});
    for (const auto &[id, text] : c.fields)
      EXPECT_EQ(Field(id), text) << c.name << " field " << id;
    EXPECT_FALSE(Visible(101) || Visible(102)) << "one image: no Prev and Next";
    EXPECT_FALSE(Visible(103)) << "no album data";
    EXPECT_EQ(Place(IDOK).x, Place(111).x);
    DestroyWindow(dialog_);
    dialog_ = 0;
    TestDocs::Edit(doc, [&](DOCRECORD &d) { d.mask = d.floating = -1; });
    for (short b : {mask, floating})
      if (b > 0)
        BufFree(b);
  }
}

TEST_F(ImageInfoTest, TheFileGroupWithAndWithoutAFileRecord) {
  short doc = docs_.Make(DOC_GRAY, 40, 30);
  Open({docs_.Window(doc)});
  for (int id : {181, 182, 183})
    EXPECT_EQ(Field(id), "") << id;
  for (int id : {170, 171, 172, 173})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(Visible(184) || Visible(185)) << "no mask line";
  DestroyWindow(dialog_);
  HGLOBAL fd = FileRecord("C:\\PICTURES\\1994\\SUMMER\\HOLIDAY\\BEACH\\SAND\\TOWEL.TIF", 123456, 1);
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.fileData = fd; });
  Open({docs_.Window(doc)});
  EXPECT_EQ(Field(182), "C:\\...\\HOLIDAY\\BEACH\\SAND\\TOWEL.TIF") << "shortened to 40 characters";
  EXPECT_EQ(Field(183), "120 K");
  EXPECT_NE(Field(181).find("(LZW Compression)"), std::string::npos) << Field(181);
  for (int id : {170, 171, 172, 173})
    EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Visible(185)) << "the format keeps no mask channel";
  TestDocs::Edit(doc, [&](DOCRECORD &d) { d.fileData = 0; });
  GlobalFree(fd);
}

TEST_F(ImageInfoTest, ThePaintAsksForTheThumbnailOfTheIconSize) {
  AppScreen.cxIcon = AppScreen.cyIcon = 32;
  ASSERT_EQ(AppInitDisplayClass(), 1);
  short doc = docs_.Make(DOC_GRAY, 40, 30);
  Open({docs_.Window(doc)});
  ShowWindow(dialog_, SW_SHOW);
  UpdateWindow(dialog_);
  short thumb = 0;
  TestDocs::Edit(doc, [&](DOCRECORD &d) { thumb = d.attachedBuffer1; });
  EXPECT_GT(thumb, 0);
  EXPECT_EQ(BufGetInfo(thumb, 1), 32);
  EXPECT_EQ(BufGetInfo(thumb, 2), 32);
  DispFreeDisplay();
}

TEST_F(ImageInfoTest, AlbumDataShowsTheAlbumButtonAndPrevAndNextStepThroughTheList) {
  short a = docs_.Make(DOC_GRAY, 40, 30), b = docs_.Make(DOC_RGB, 20, 10);
  TestDocs::Edit(b, [](DOCRECORD &d) { d.albumLinked = 1; });
  Open({docs_.Window(a), docs_.Window(b)});
  EXPECT_TRUE(Visible(101) && Visible(102));
  EXPECT_FALSE(Enabled(101));
  EXPECT_TRUE(Enabled(102));
  EXPECT_FALSE(Enabled(103));
  PressItem(dialog_, 102);
  EXPECT_EQ(list_.index, 1);
  EXPECT_EQ(Field(123), "20 Pixels");
  EXPECT_TRUE(Enabled(101));
  EXPECT_FALSE(Enabled(102));
  EXPECT_TRUE(Enabled(103));
  PressItem(dialog_, 102);
  EXPECT_EQ(list_.index, 1) << "no step beyond the last";
  PressItem(dialog_, 101);
  EXPECT_EQ(Field(123), "40 Pixels");
  DestroyWindow(dialog_);
  Open({docs_.Window(b)});
  EXPECT_TRUE(Visible(103));
  EXPECT_EQ(Place(IDOK).x, Place(112).x);
  EXPECT_EQ(Place(103).x, Place(113).x);
  PressItem(dialog_, 103);
  EXPECT_TRUE(IsWindow(dialog_)) << "Album Info does nothing";
}

TEST_F(ImageInfoTest, TheCommandShowsTheActiveImage) {
  ViewWnd.active = docs_.Window(docs_.Make(DOC_GRAY, 40, 30));
  Play({[](HWND d) {
    char t[40] = "";
    GetDlgItemText(d, 123, t, sizeof t);
    EXPECT_STREQ(t, "40 Pixels");
    PressItem(d, IDOK);
  }});
  EXPECT_EQ(CmdImageInfo(frame_), 1);
  ExpectAllPlayed();
  ViewWnd.active = 0;
  EXPECT_EQ(CmdImageInfo(frame_), 0) << "nothing without an image";
}

} // namespace
