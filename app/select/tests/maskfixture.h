/* Masks written and read as rows of digits (a digit d is the byte 25 x d,
 * 9 is 255 and reads back as 9) or as plain byte tables. MaskTest gives a
 * fresh store of 512 K with the document and view tables and an empty undo
 * record; MaskEngineTest the same in 4 MB, room for the engines' images. */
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
    Configure(PoolK());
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
  virtual long PoolK() const { return 512; }
  static short Make(const std::vector<const char *> &rows) { return MakeMask(rows); }
  static std::vector<std::string> Read(short id) { return ReadMask(id); }
};

class MaskEngineTest : public MaskTest {
protected:
  long PoolK() const override { return 4096; }

  /* An 8-bit buffer of w x h bytes, rows aligned to 4. */
  static short MakeMask(int w, int h, const std::vector<BYTE> &bytes) {
    short id = BufCreate(8, (short)w, (short)h, 1, 4, BUF_CREATE_ZERO);
    if (id <= 0)
      return id;
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READWRITE, -1, &c) < 0)
      return -1;
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&c), bytes.data() + (size_t)y * w, (size_t)w);
    BufCloseRows(&c);
    return id;
  }

  /* Every pixel's bytes, row after row. */
  static std::vector<BYTE> Read(short id) {
    const int w = BufGetInfo(id, 1), h = BufGetInfo(id, 2), bpp = (BufGetInfo(id, 0) + 7) / 8;
    std::vector<BYTE> out((size_t)w * h * bpp);
    ROWCURSOR c;
    if (BufOpenRows(id, 0, BUF_READ, -1, &c) < 0)
      return {};
    for (int y = 0; y < h; y++)
      memcpy(out.data() + (size_t)y * w * bpp, BufNextRow(&c), (size_t)w * bpp);
    BufCloseRows(&c);
    return out;
  }
};
