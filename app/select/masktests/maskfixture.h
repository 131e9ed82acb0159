/* A store for the mask engines' tests and buffers made from and read back
 * into plain byte tables. */
#pragma once

#include "storefixture.h"

#include <vector>

class MaskTest : public StoreTest {
protected:
  void SetUp() override { Configure(4096); }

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
