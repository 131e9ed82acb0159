/* Real documents and view records for the shell's tests: a uniform image
 * of a type in the document table, and a window bound to it as an image
 * view, all let go when the fixture ends. */
#pragma once

#include "bufstore.h"
#include "doc.h"
#include "slottable.h"
#include "view.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class TestDocs {
public:
  TestDocs() {
    EXPECT_EQ(VmInitTables(), 1);
    EXPECT_EQ(DocInitTable(), 1);
    EXPECT_EQ(ViewInitTable(), 1);
  }
  ~TestDocs() {
    for (auto [w, slot] : views_)
      if (!IsWindow(w) || ViewFreeRecord(w) != 1)
        SlotFree(SlotViewTable, slot);
    for (HWND w : windows_)
      if (IsWindow(w))
        DestroyWindow(w);
    for (short doc : docs_) {
      LPDOCRECORD d = DocLock(doc);
      if (!d)
        continue;
      short buffers[4] = {d->image, d->mask, d->floating, d->attachedBuffer1};
      DocUnlock(doc);
      for (short b : buffers)
        if (b > 0)
          BufFree(b);
      SlotFree(SlotDocTable, doc);
    }
  }

  /* A document of the type, its image uniform. */
  short Make(short type, short width = 16, short height = 16) {
    short doc = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    docs_.push_back(doc);
    return doc;
  }

  /* The window as an image view of the document (its class keeps a word
   * for the view slot). */
  void Bind(HWND window, short doc, short channel = VIEW_CH_COMPOSITE) {
    short slot = ViewAllocRecord(window);
    ASSERT_GT(slot, 0);
    LPVIEWRECORD v = ViewLock(window);
    ASSERT_NE(v, nullptr);
    v->doc = doc;
    v->channel = channel;
    ViewUnlock(window);
    views_.push_back({window, slot});
  }

  /* A hidden window with room for the view slot, bound to the document
   * when one is given. */
  HWND Window(short doc = 0, short channel = VIEW_CH_COMPOSITE) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.cbWndExtra = 2;
      wc.lpszClassName = "TestDocView";
      RegisterClass(&wc);
      registered = true;
    }
    HWND w = CreateWindow("TestDocView", "view", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_NE(w, 0);
    windows_.push_back(w);
    if (doc)
      Bind(w, doc, channel);
    return w;
  }

  /* Changes one field of a document. */
  template <typename F> static void Edit(short doc, F change) {
    LPDOCRECORD d = DocLock(doc);
    ASSERT_NE(d, nullptr);
    change(*d);
    DocUnlock(doc);
  }

private:
  std::vector<short> docs_;
  std::vector<std::pair<HWND, short>> views_;
  std::vector<HWND> windows_;
};
