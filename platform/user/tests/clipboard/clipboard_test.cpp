/* The clipboard: who may open it, ownership and the handles it frees,
 * delayed rendering, and registered formats. */
#include "internal/clipboard.h"
#include "msglog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ut;

namespace {

class Clipboard : public ::testing::Test {
protected:
  Fixture f_;
  HWND a_ = 0, b_ = 0;
  void SetUp() override {
    a_ = CreateWindow("Log", "A", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    b_ = CreateWindow("Log", "B", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(a_ && b_);
    ASSERT_TRUE(OpenClipboard(a_));
    EmptyClipboard();
    CloseClipboard();
    Log().clear();
  }
  void TearDown() override {
    CloseClipboard();
    lv::ClipboardWindowDestroyed(a_);
    lv::ClipboardWindowDestroyed(b_);
  }
};

HGLOBAL Text(const char *s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::strlen(s) + 1);
  std::strcpy((char *)GlobalLock(h), s);
  GlobalUnlock(h);
  return h;
}

std::string Read(HGLOBAL h) {
  const char *p = (const char *)GlobalLock(h);
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

TEST_F(Clipboard, OneWindowHasItOpenAtATime) {
  EXPECT_FALSE(OpenClipboard((HWND)0x7777)) << "not a window";
  EXPECT_TRUE(OpenClipboard(a_));
  EXPECT_EQ(GetOpenClipboardWindow(), a_);
  EXPECT_TRUE(OpenClipboard(a_)) << "the same window again";
  EXPECT_FALSE(OpenClipboard(b_));
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetOpenClipboardWindow(), 0);
  EXPECT_TRUE(OpenClipboard(b_));
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, CallsThatNeedItOpenFailWhenClosed) {
  ASSERT_TRUE(OpenClipboard(a_));
  HGLOBAL h = Text("kept");
  ASSERT_EQ(SetClipboardData(CF_TEXT, h), h);
  ASSERT_TRUE(CloseClipboard());

  HGLOBAL other = Text("refused");
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_OEMTEXT, other), 0);
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0);
  EXPECT_EQ(EnumClipboardFormats(0), 0u);
  /* These look without opening. */
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_OEMTEXT));
  EXPECT_EQ(CountClipboardFormats(), 1);
  EXPECT_EQ(GetClipboardOwner(), a_);
  EXPECT_EQ(Read(h), "kept");
  GlobalFree(other);
}

TEST_F(Clipboard, DataPassesBetweenWindowsAndTheOldOwnerIsTold) {
  ASSERT_TRUE(OpenClipboard(a_));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL text = Text("hello");
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 40);
  SetClipboardData(CF_TEXT, text);
  SetClipboardData(CF_DIB, dib);
  ASSERT_TRUE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(b_));
  EXPECT_EQ(GetClipboardData(CF_TEXT), text);
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "hello");
  EXPECT_EQ(GetClipboardData(CF_PALETTE), 0);
  EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), (UINT)CF_DIB);
  EXPECT_EQ(EnumClipboardFormats(CF_DIB), 0u);

  Log().clear();
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(Count(Msgs(a_), WM_DESTROYCLIPBOARD), 1);
  EXPECT_EQ(GetClipboardOwner(), b_);
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_EQ(GlobalSize(text), 0u) << "freed by the clipboard";
  EXPECT_EQ(GlobalSize(dib), 0u);
  CloseClipboard();
}

TEST_F(Clipboard, ReplacingAFormatFreesTheOldHandle) {
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  HGLOBAL first = Text("one"), second = Text("two");
  SetClipboardData(CF_TEXT, first);
  SetClipboardData(CF_TEXT, second);
  EXPECT_EQ(GlobalSize(first), 0u);
  EXPECT_EQ(CountClipboardFormats(), 1);
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "two");
  CloseClipboard();
}

TEST_F(Clipboard, GdiHandlesAreFreedByTheirKind) {
  HBITMAP bmp = CreateBitmap(4, 4, 1, 1, nullptr);
  HDC mdc = CreateMetaFile(nullptr);
  ASSERT_TRUE(mdc);
  MoveTo(mdc, 0, 0);
  LineTo(mdc, 5, 5);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto *mfp = (METAFILEPICT *)GlobalLock(pict);
  *mfp = METAFILEPICT{MM_ANISOTROPIC, 100, 100, mf};
  GlobalUnlock(pict);

  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bmp);
  SetClipboardData(CF_METAFILEPICT, pict);
  EmptyClipboard();
  CloseClipboard();
  BITMAP bm;
  EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), 0) << "bitmap deleted";
  EXPECT_EQ(GlobalSize(pict), 0u);
  EXPECT_FALSE(DeleteMetaFile(mf)) << "metafile deleted with its picture";
}

/* A owns the clipboard and promises CF_TEXT and CF_DIB; it renders what
 * render says when asked. */
struct Promise {
  const char *render; /* text to render, or null to ignore the request */
  int asked = 0;
};

TEST_F(Clipboard, DelayedFormatsAreRenderedOnceWhenAsked) {
  for (const char *render : {"later", (const char *)nullptr}) {
    Promise p{render};
    Override() = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *r) {
      if (h != a_ || m != WM_RENDERFORMAT)
        return false;
      ++p.asked;
      EXPECT_EQ(wp, (WPARAM)CF_TEXT);
      if (p.render) {
        EXPECT_TRUE(SetClipboardData(CF_TEXT, Text(p.render)));
      }
      *r = 0;
      return true;
    };
    ASSERT_TRUE(OpenClipboard(a_));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0);
    SetClipboardData(CF_DIB, 0);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(p.asked, 0);

    ASSERT_TRUE(OpenClipboard(b_));
    HANDLE got = GetClipboardData(CF_TEXT);
    EXPECT_EQ(p.asked, 1);
    if (render) {
      EXPECT_EQ(Read(got), render);
      EXPECT_EQ(GetClipboardData(CF_TEXT), got);
      EXPECT_EQ(p.asked, 1) << "rendered once";
    } else {
      EXPECT_EQ(got, 0);
    }
    CloseClipboard();
    Override() = nullptr;
  }
}

TEST_F(Clipboard, OwnerGoingAwayRendersAllOrDropsThePromises) {
  Promise p{"all"};
  Override() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (h != a_ || m != WM_RENDERALLFORMATS)
      return false;
    ++p.asked;
    SetClipboardData(CF_TEXT, Text(p.render));
    *r = 0;
    return true;
  };
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, 0);
  SetClipboardData(CF_DIB, 0);
  HGLOBAL kept = GlobalAlloc(GMEM_MOVEABLE, 8);
  SetClipboardData(CF_PALETTE + 100, kept);
  EXPECT_TRUE(CloseClipboard());

  DestroyWindow(a_); /* the owner renders what it promised as it goes */
  EXPECT_EQ(p.asked, 1);
  EXPECT_EQ(GetClipboardOwner(), 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB)) << "never rendered";
  ASSERT_TRUE(OpenClipboard(b_));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "all");
  EXPECT_EQ(GetClipboardData(CF_PALETTE + 100), kept);
  CloseClipboard();

  lv::ClipboardWindowDestroyed(b_);
  EXPECT_TRUE(OpenClipboard(b_)) << "a window's end closes its clipboard";
  CloseClipboard();
  Override() = nullptr;
}

TEST_F(Clipboard, RegisteredFormatsAreNamedAtoms) {
  for (const char *name : {"Native", "OwnerLink", "ObjectLink"}) {
    UINT f = RegisterClipboardFormat(name);
    EXPECT_GE(f, 0xC000u) << name;
    EXPECT_EQ(RegisterClipboardFormat(name), f) << name;
    char buf[32];
    EXPECT_EQ(GetClipboardFormatName(f, buf, sizeof buf), (int)std::strlen(name));
    EXPECT_STREQ(buf, name);
    EXPECT_EQ(GetClipboardFormatName(f, buf, 4), 3);
    EXPECT_EQ(std::string(buf), std::string(name, 3));
  }
  char buf[32];
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT, buf, sizeof buf), 0) << "predefined";
  EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(GetClipboardFormatName(RegisterClipboardFormat("Native"), nullptr, 8), 0);
}

} // namespace

/* The text bridge to the Linux clipboard: ANSI with CR LF inside, UTF-8
 * with LF outside, and a serial that tells the backend when to pass the
 * desktop's text on. */
TEST_F(Clipboard, TextCrossesToAndFromTheLinuxClipboard) {
  unsigned before = lv::ClipboardTextSerial();
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Text("caf\xE9\r\nline \x80"));
  CloseClipboard();
  EXPECT_NE(lv::ClipboardTextSerial(), before);
  std::string out;
  ASSERT_TRUE(lv::ClipboardTextUtf8(&out));
  EXPECT_EQ(out, "caf\xC3\xA9\nline \xE2\x82\xAC");

  Log().clear();
  ASSERT_TRUE(lv::ClipboardSetOutsideText("na\xC3\xAFve\nok \xE2\x98\x83 \xFF"));
  EXPECT_EQ(Count(Msgs(a_), WM_DESTROYCLIPBOARD), 1) << "the old owner is told";
  EXPECT_EQ(GetClipboardOwner(), 0);
  ASSERT_TRUE(OpenClipboard(b_));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), "na\xEFve\r\nok ? ?");
  EXPECT_FALSE(lv::ClipboardSetOutsideText("x")) << "not while a window has it open";
  CloseClipboard();
}

TEST_F(Clipboard, APromisedTextIsNotPassedOn) {
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, 0);
  CloseClipboard();
  std::string out;
  EXPECT_FALSE(lv::ClipboardTextUtf8(&out));
}
