/* Documents with a floating image for the compositor's tests: the image,
 * the floating image and its mask from byte tables, merge settings, and
 * the rows a composite reader hands out. */
#pragma once

#include "maskfixture.h"

#include "docrows.h"
#include "merge.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

class MergeTest : public MaskTest {
protected:
  long PoolK() const override { return 2048; }

  static int Bytes(short type) { return type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1; }

  /* A buffer of w x h pixels of n bytes from the table. */
  static short Buffer(int n, int w, int h, const std::vector<BYTE> &px) {
    short id = BufCreate((short)(n * 8), (short)w, (short)h, 1, 4, BUF_CREATE_ZERO);
    EXPECT_GT(id, 0);
    ROWCURSOR c;
    EXPECT_GE(BufOpenRows(id, 0, BUF_READWRITE, -1, &c), 0);
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&c), &px[(size_t)y * w * n], (size_t)w * n);
    BufCloseRows(&c);
    return id;
  }

  static std::vector<BYTE> ReadBuffer(short id) {
    const int w = BufGetInfo(id, 1), h = BufGetInfo(id, 2), n = BufGetInfo(id, 0) / 8;
    std::vector<BYTE> out;
    ROWCURSOR c;
    EXPECT_GE(BufOpenRows(id, 0, BUF_READ, -1, &c), 0);
    for (int y = 0; y < h; y++) {
      const BYTE *r = BufNextRow(&c);
      out.insert(out.end(), r, r + (size_t)w * n);
    }
    BufCloseRows(&c);
    return out;
  }

  /* A document of type over the image table with a floating image of
   * fw x fh at (x, y) and its mask (tables of their own size). */
  static short FloatDoc(short type, int w, int h, const std::vector<BYTE> &image, int x, int y, int fw, int fh,
                        const std::vector<BYTE> &floating, const std::vector<BYTE> &mask) {
    const int n = Bytes(type);
    short doc = DocCreate(Buffer(n, w, h, image), 72.0f, 72.0f, 0, type);
    EXPECT_GT(doc, 0);
    short f = Buffer(n, fw, fh, floating), m = Buffer(1, fw, fh, mask);
    LPDOCRECORD d = DocLock(doc);
    d->floating = f, d->mask = m, d->selKind = 5;
    d->selX = (short)x, d->selY = (short)y, d->selWidth = (short)fw, d->selHeight = (short)fh;
    DocUnlock(doc);
    return doc;
  }

  /* The document's merge settings, made with their defaults. */
  static LPMERGESETTINGS Settings(short doc) {
    LPDOCRECORD d = DocLock(doc);
    if (!d->mergeSettings) {
      d->mergeSettings = GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS));
      MergeSettingsInit((LPMERGESETTINGS)GlobalLock(d->mergeSettings));
      GlobalUnlock(d->mergeSettings);
    }
    HGLOBAL h = d->mergeSettings;
    DocUnlock(doc);
    LPMERGESETTINGS s = (LPMERGESETTINGS)GlobalLock(h);
    GlobalUnlock(h);
    return s;
  }

  /* The whole image as a composite reader hands it out. */
  static std::vector<BYTE> Shown(short doc) {
    DOCRECORD d{};
    DocCopyRecord(doc, &d);
    const int w = BufGetInfo(d.image, 1), h = BufGetInfo(d.image, 2), n = Bytes(d.type);
    std::vector<BYTE> out;
    DOCROWREADER r;
    EXPECT_EQ(DocRowsOpen(doc, 0, 0, (short)w, FALSE, BUF_READ, &r), 1);
    for (int y = 0; y < h; y++) {
      const BYTE *p = DocRowsNext(&r, FALSE);
      out.insert(out.end(), p, p + (size_t)w * n);
    }
    DocRowsClose(&r);
    return out;
  }

  /* Runs a command; its exit status. */
  static int Run(const std::string &cmd) { return system(cmd.c_str()); }

  static std::vector<BYTE> ReadPnm(const std::string &path, int &w, int &h) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max = 0;
    w = h = 0;
    f >> magic >> w >> h >> max;
    f.get();
    std::vector<BYTE> px((size_t)w * h * (magic == "P6" ? 3 : 1));
    f.read(reinterpret_cast<char *>(px.data()), (std::streamsize)px.size());
    return px;
  }

  static void WritePnm(const std::string &path, int w, int h, int n, const std::vector<BYTE> &px) {
    std::ofstream f(path, std::ios::binary);
    f << (n == 3 ? "P6" : "P5") << "\n" << w << " " << h << "\n255\n";
    f.write(reinterpret_cast<const char *>(px.data()), (std::streamsize)px.size());
  }

  std::string Temp(const char *name) const { return home_ + "/" + name; }
};
