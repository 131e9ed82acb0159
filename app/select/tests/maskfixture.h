/* Masks written and read as rows of digits: a digit d is the byte
 * 25 x d, 9 is 255 (and reads back as 9). MaskTest gives a fresh store of
 * 512 K with the document and view tables and an empty undo record. */
#pragma once

#include "storefixture.h"
#include "undo.h"
#include "view.h"

#include "msgbox.h"

#include <cstring>
#include <string>
#include <vector>

inline BYTE MaskLevel(char c) { return c == '9' ? 255 : (BYTE)((c - '0') * 25); }

inline short MakeMask(const std::vector<const char *> &rows) {
  short w = (short)strlen(rows[0]), h = (short)rows.size();
  short id = BufCreate(8, w, h, 1, 4, 0);
  ROWCURSOR c;
  EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c), 1);
  for (short y = 0; y < h; y++) {
    LPBYTE r = BufNextRow(&c);
    for (short x = 0; x < w; x++)
      r[x] = MaskLevel(rows[y][x]);
  }
  BufCloseRows(&c);
  return id;
}

inline std::vector<std::string> ReadMask(short id) {
  short w, h;
  BufGetSize(id, &w, &h, nullptr);
  std::vector<std::string> out;
  ROWCURSOR c;
  EXPECT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  for (short y = 0; y < h; y++) {
    const BYTE *r = BufNextRow(&c);
    std::string s;
    for (short x = 0; x < w; x++)
      s += r[x] == 255 ? '9' : (char)('0' + r[x] / 25);
    out.push_back(s);
  }
  BufCloseRows(&c);
  return out;
}

class MaskTest : public StoreTest {
protected:
  void SetUp() override {
    Configure(512);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    UndoRec = UNDORECORD{0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
    MsgShowOverride = RecordStoreBox;
    Boxes().clear();
  }
  void TearDown() override {
    for (short id : DocIds())
      DocClose(id);
    MsgShowOverride = nullptr;
    StoreTest::TearDown();
  }
  static short Make(const std::vector<const char *> &rows) { return MakeMask(rows); }
  static std::vector<std::string> Read(short id) { return ReadMask(id); }
};
