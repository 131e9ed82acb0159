/* Images with pixels of the test's choosing in real documents, their
 * pixels read back, and an active view on a document, for the tests of
 * the Tune engines and settings. */
#pragma once

#include "dlgfixture.h"
#include "docfixture.h"

#include "tuneeng.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "viewwnd.h"

#include <vector>

class TuneEngTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    TuneContext = TUNECONTEXT{};
    TuneTestActive = 0;
    TuneStoreOnly = FALSE;
  }
  void TearDown() override {
    ViewWnd.active = 0;
    DialogTest::TearDown();
  }

  /* Bytes per pixel of a DocType's image. */
  static int Bytes(short type) { return type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1; }

  static void Fill(short buffer, const std::vector<BYTE> &px) {
    short w, h, b;
    ASSERT_EQ(BufGetSize(buffer, &w, &h, &b), 1);
    ASSERT_EQ(px.size(), (size_t)w * h * b);
    ROWCURSOR c;
    ASSERT_GE(BufOpenRows(buffer, 0, BUF_WRITEONLY, -1, &c), 0);
    for (int y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      ASSERT_NE(row, nullptr);
      std::copy_n(px.begin() + (size_t)y * w * b, (size_t)w * b, row);
    }
    BufCloseRows(&c);
  }

  static std::vector<BYTE> Pixels(short buffer) {
    short w = 0, h = 0, b = 0;
    std::vector<BYTE> v;
    if (BufGetSize(buffer, &w, &h, &b) != 1)
      return v;
    ROWCURSOR c;
    if (BufOpenRows(buffer, 0, BUF_READ, -1, &c) < 0)
      return v;
    for (int y = 0; y < h; y++)
      if (LPBYTE row = BufNextRow(&c))
        v.insert(v.end(), row, row + (size_t)w * b);
    BufCloseRows(&c);
    return v;
  }

  /* A document of the type holding the pixels; its image in image. */
  short MakeDoc(short type, int w, int h, const std::vector<BYTE> &px, short *image = nullptr) {
    short doc = docs_.Make(type, (short)w, (short)h);
    short buffer = DocGetAttr(doc, 16);
    Fill(buffer, px);
    if (image)
      *image = buffer;
    return doc;
  }

  /* The document shown in a view made the active one; the view. */
  HWND Activate(short doc) {
    HWND view = docs_.Window(doc);
    ViewWnd.active = view;
    return view;
  }

  /* A context naming the document's whole image. */
  static TUNECONTEXT WholeContext(short doc) {
    TUNECONTEXT c{};
    c.image = DocGetAttr(doc, 16);
    c.type = DocGetAttr(doc, 36);
    c.palette = (HPALETTE)DocGetAttr(doc, 15);
    return c;
  }

  /* Pseudo-random bytes, the same for every run. */
  static std::vector<BYTE> Noise(size_t n, unsigned seed = 1) {
    std::vector<BYTE> v(n);
    for (BYTE &b : v) {
      seed = seed * 1103515245u + 12345u;
      b = (BYTE)(seed >> 16);
    }
    return v;
  }

  TestDocs docs_;
};
