/* DIBs of the Windows clipboard. In: BMP files that ImageMagick writes,
 * read back pixel for pixel against Pillow, and foreign blocks that are
 * refused before a row is read. Out: the depth, table and formats a
 * document gives on 8- and 24-bit screens, the pixels read by ImageMagick. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "docfixture.h"
#include "docrows.h"
#include "edit.h"
#include "kfio.h"
#include "oleserver.h"
#include "shellfixture.h"
#include "filesettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// True only when the shell reports exit status 0, so a missing program and a failed conversion
// look the same. The redirection discards the tool's own messages.
bool Tool(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

/* Pixels of a buffer as RGB bytes, through the palette for indexed types. */
std::vector<BYTE> Rgb(short id, short type, HPALETTE palette) {
  // Rows are read in cursor order and appended without padding, three bytes a pixel from row 0 on.
  // The tests compare this directly with Pillow's and ImageMagick's raw output, so row 0 has to be
  // the top of the picture.
  short w = BufGetInfo(id, 1), h = BufGetInfo(id, 2);
  // Zeroed first, because a palette may hold fewer than 256 entries. An index beyond them, or any
  // index when no palette is given, then comes out black instead of undefined.
  PALETTEENTRY e[256] = {};
  if (palette)
    GetPaletteEntries(palette, 0, 256, e);
  std::vector<BYTE> out;
  ROWCURSOR c{};
  EXPECT_EQ(BufOpenRows(id, 0, BUF_READ, -1, &c), 1);
  for (short y = 0; y < h; y++) {
    const BYTE *r = BufNextRow(&c);
    for (short x = 0; x < w; x++) {
      if (type == DOC_RGB) {
        out.insert(out.end(), r + 3 * x, r + 3 * x + 3);
      } else if (type == DOC_BW) {
        // The leftmost pixel is the highest bit and a set bit is white: x = 10 looks at byte 1
        // with mask 0x20.
        BYTE v = (r[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        out.insert(out.end(), {v, v, v});
      } else if (type == DOC_GRAY) {
        out.insert(out.end(), {r[x], r[x], r[x]});
      } else {
        // Both indexed types land here, as a 16-colour buffer also keeps one index per byte.
        out.insert(out.end(), {e[r[x]].peRed, e[r[x]].peGreen, e[r[x]].peBlue});
      }
    }
  }
  BufCloseRows(&c);
  return out;
}

// Fixture for blocks coming in. Buffers and palettes that ReadDib returns are collected here and
// released in TearDown, so a test can stop at a failed ASSERT without freeing them itself.
class ClipDibTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Built only after the shell is set up, and reset in TearDown before the shell goes. The
    // optional is what allows this order.
    docs_.emplace();
    dir_ = home_ + "/dib";
    std::filesystem::create_directories(dir_);
    FileSettings.clipTarget = 0;
    // Fixed so that results do not depend on the machine. The resolution test expects this same 96
    // when the header gives no usable value.
    DocScreenResX = 96;
  }
  void TearDown() override {
    ClipCloseDocument();
    for (short id : buffers_)
      BufFree(id);
    for (HPALETTE p : palettes_)
      DeleteObject(p);
    docs_.reset();
    ShellTest::TearDown();
  }
  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  /* A picture of w x h as PPM: red 9x, green 5y, blue (x ^ y) * 7. */
  void Picture(const std::string &name, int w, int h) {
    // Red and blue wrap at 256 through the cast to char: column 30 has red 270, stored as 14.
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        ppm += {(char)(x * 9), (char)(y * 5), (char)((x ^ y) * 7)};
    Put(Path(name), ppm);
  }
  /* The packed DIB of a BMP file: its bytes after the 14-byte file header. */
  std::string Dib(const std::string &bmp) { return Bytes(Path(bmp)).substr(14); }
  /* Pillow's RGB bytes of an image file. */
  std::vector<BYTE> Pillow(const std::string &file) {
    // Converting to RGB resolves any palette, and the raw bytes come top row first without row
    // padding, the same layout Rgb builds.
    std::string out = Path(file + ".rgb");
    EXPECT_TRUE(Tool("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                    "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" " +
                    Path(file) + " " + out));
    std::string b = Bytes(out);
    return std::vector<BYTE>(b.begin(), b.end());
  }

  // What one read gave. A refused block leaves the negative error code in id.
  struct Read {
    short id = 0, type = 0, resolution = 0;
    HPALETTE palette = 0;
  };
  Read ReadDib(const std::string &dib, BOOL marked16 = FALSE) {
    Read r;
    r.id = ClipDibRead((const BYTE *)dib.data(), (DWORD)dib.size(), marked16, &r.type, &r.palette, &r.resolution);
    // Only a positive id is a buffer. Zero or an error code must not reach BufFree in TearDown.
    if (r.id > 0)
      buffers_.push_back(r.id);
    if (r.palette)
      palettes_.push_back(r.palette);
    return r;
  }

  std::optional<TestDocs> docs_;
  std::string dir_;
  std::vector<short> buffers_;
  std::vector<HPALETTE> palettes_;
};

// Writes low byte first, as DIB header fields are stored, whatever the machine's own order. The
// string must already reach to at + 4, as nothing grows it.
void PutL(std::string &b, size_t at, DWORD v) {
  for (int i = 0; i < 4; i++)
    b[at + i] = (char)(v >> (8 * i));
}
void PutW(std::string &b, size_t at, WORD v) {
  b[at] = (char)v;
  b[at + 1] = (char)(v >> 8);
}

TEST_F(ClipDibTest, ImageMagicksBitmapsReadAsPillowSeesThem) {
  // Three of the widths force padding to a multiple of 4: 33 pixels at 24 bits are 99 bytes in a
  // row of 100, 37 at 4 bits are 19 in 20, and 45 at 1 bit are 6 in 8. At 8 bits, 40 pixels fill
  // the row exactly. A wrong row length would shear the picture.
  struct Case {
    const char *what;
    int width;
    const char *options;
    WORD bits;
    short type;
  } cases[] = {
      {"24 bits", 33, "-type truecolor", 24, DOC_RGB},
      {"256 colours", 40, "-colors 200 -type palette", 8, DOC_INDEXED},
      {"16 colours, odd width", 37, "-colors 16 -type palette", 4, DOC_INDEXED16},
      {"black and white", 45, "-monochrome", 1, DOC_BW},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Picture("p.ppm", c.width, 23);
    // The bmp3 prefix asks for the 40-byte header and "-compress none" for plain rows. The reader
    // is expected to refuse core headers and RLE8.
    ASSERT_TRUE(Tool(std::string("/usr/bin/convert ") + Path("p.ppm") + " " + c.options + " -compress none bmp3:" + Path("p.bmp")))
        << "ImageMagick's convert is needed";
    std::string dib = Dib("p.bmp");
    BITMAPINFOHEADER h;
    memcpy(&h, dib.data(), sizeof h);
    // Makes sure convert really wrote the depth this case is about; otherwise the test could pass
    // on another path.
    ASSERT_EQ(h.biBitCount, c.bits);
    Read r = ReadDib(dib);
    ASSERT_GT(r.id, 0);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(BufGetInfo(r.id, 1), c.width);
    EXPECT_EQ(Rgb(r.id, r.type, r.palette), Pillow("p.bmp"));
  }
}

TEST_F(ClipDibTest, TablesDecideTheType) {
  /* A 16-colour file from ImageMagick, its table and rows changed. */
  Picture("p.ppm", 8, 4);
  ASSERT_TRUE(Tool("/usr/bin/convert " + Path("p.ppm") + " -colors 16 -type palette -compress none bmp3:" + Path("p.bmp")));
  std::string four = Dib("p.bmp");
  /* The same pixels at 8 bits with the 16-entry table. */
  std::string eight = four.substr(0, 40 + 64);
  // Offset 14 is the bit count and 32 the number of colours used. The image size field keeps its
  // 4-bit value, and the read is expected to succeed all the same.
  PutW(eight, 14, 8);
  PutL(eight, 32, 16);
  for (int y = 0; y < 4; y++) {
    // Eight pixels take 4 bytes at 4 bits and 8 bytes at 8 bits, so neither row needs padding. The
    // left pixel of a pair is the high nibble: a byte 0x3A gives 3 for even x and 10 for odd x.
    // Row order is kept.
    for (int x = 0; x < 8; x++)
      eight += (char)((BYTE)four[40 + 64 + y * 4 + x / 2] >> ((x & 1) ? 0 : 4) & 15);
  }
  // The same 8-bit block is read twice; only the last argument differs, and it alone turns the
  // result into the 16-colour type.
  Read r16 = ReadDib(four), r8 = ReadDib(eight), marked = ReadDib(eight, TRUE);
  EXPECT_EQ(r16.type, DOC_INDEXED16);
  // With no output array, GetPaletteEntries returns the number of entries.
  EXPECT_EQ(GetPaletteEntries(r16.palette, 0, 0, nullptr), 16u);
  EXPECT_EQ(r8.type, DOC_INDEXED);
  // The table names 16 colours, yet a full 256-entry palette is expected for this type.
  EXPECT_EQ(GetPaletteEntries(r8.palette, 0, 0, nullptr), 256u);
  EXPECT_EQ(marked.type, DOC_INDEXED16);
  EXPECT_EQ(Rgb(r8.id, r8.type, r8.palette), Pillow("p.bmp"));
  EXPECT_EQ(Rgb(r16.id, r16.type, r16.palette), Pillow("p.bmp"));
}

TEST_F(ClipDibTest, AWhiteThenBlackTableStillPastesUpright) {
  Picture("p.ppm", 20, 6);
  ASSERT_TRUE(Tool("/usr/bin/convert " + Path("p.ppm") + " -monochrome -compress none bmp3:" + Path("p.bmp")));
  std::string dib = Dib("p.bmp"), swapped = dib;
  /* Entries swapped and every bit inverted: the same picture. */
  for (int i = 0; i < 4; i++)
    std::swap(swapped[40 + i], swapped[44 + i]);
  // The rows start at 48, after the header and two 4-byte entries. Row padding is inverted too,
  // which does not matter, as it holds no pixels.
  for (size_t i = 48; i < swapped.size(); i++)
    swapped[i] = (char)~swapped[i];
  // Proves the swap put a colour other than black first. Had convert written white first, the
  // swapped copy would be the ordinary case.
  ASSERT_NE((BYTE)swapped[40], 0);
  Read a = ReadDib(dib), b = ReadDib(swapped);
  EXPECT_EQ(b.type, DOC_BW);
  EXPECT_EQ(Rgb(b.id, b.type, 0), Rgb(a.id, a.type, 0));
  EXPECT_EQ(Rgb(a.id, a.type, 0), Pillow("p.bmp"));
}

TEST_F(ClipDibTest, ForeignBlocksAreRefused) {
  Picture("p.ppm", 16, 8);
  ASSERT_TRUE(Tool("/usr/bin/convert " + Path("p.ppm") + " -colors 200 -type palette -compress none bmp3:" + Path("p.bmp")));
  const std::string good = Dib("p.bmp");
  // Each case changes one header field of a good block, given by its byte offset and width. 0x8000
  // is one more than a short can hold. Such a size also runs past the block, but its own codes -35
  // and -36 are expected, so the size limits must be tested before the block length. Height 9 asks
  // for one 16-byte row more than the 8 present.
  struct Case {
    const char *what;
    size_t at;
    int width;
    DWORD value;
    short result;
  } cases[] = {
      {"core header", 0, 4, 12, -68},
      {"RLE8", 16, 4, 1, -13},
      {"16 bits", 14, 2, 16, -13},
      {"two planes", 12, 2, 2, -13},
      {"top-down", 8, 4, (DWORD)-8, -13},
      {"height 0", 8, 4, 0, -13},
      {"width 0", 4, 4, 0, -13},
      {"300 entries", 32, 4, 300, -13},
      {"too wide", 4, 4, 0x8000, -35},
      {"too tall", 8, 4, 0x8000, -36},
      {"rows past the block", 8, 4, 9, -13},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    if (c.width == 2)
      PutW(b, c.at, (WORD)c.value);
    else
      PutL(b, c.at, c.value);
    Read r = ReadDib(b);
    EXPECT_EQ(r.id, c.result);
    // A refusal must not hand out a palette, or a caller that looks only at the id would leak it.
    EXPECT_EQ(r.palette, (HPALETTE)0);
  }
  // Thirty bytes are less than the header itself, so its later fields must not be read. The next
  // check removes a single byte from the end of the rows.
  EXPECT_EQ(ReadDib(good.substr(0, 30)).id, -13);
  EXPECT_EQ(ReadDib(good.substr(0, good.size() - 1)).id, -13);
}

TEST_F(ClipDibTest, PelsPerMetreGiveTheResolution) {
  Picture("p.ppm", 4, 4);
  ASSERT_TRUE(Tool("/usr/bin/convert " + Path("p.ppm") + " -type truecolor -compress none bmp3:" + Path("p.bmp")));
  const std::string good = Dib("p.bmp");
  // Dots per inch are pixels per metre times 0.0254, rounded: 11811 gives 299.9994, so 300. A
  // value of 1 gives 0.0254, which would round to 0 and is raised to 1. 500000 would be 12700 and
  // falls back to 96, as does a zero on either axis or a negative value.
  struct Case {
    LONG x, y;
    short dpi;
  } cases[] = {{11811, 11811, 300}, {0, 11811, 96}, {11811, 0, 96}, {500000, 500000, 96}, {-5, -5, 96}, {1, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    std::string b = good;
    PutL(b, 24, (DWORD)c.x);
    PutL(b, 28, (DWORD)c.y);
    EXPECT_EQ(ReadDib(b).resolution, c.dpi);
  }
}

/* Out. */

/* The frame's part of the clipboard: rendering and release. */
LRESULT CALLBACK ClipFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Sent to the owner when a format promised without data is asked for. The program asking has the
  // clipboard open at that moment, so rendering must not open it again.
  if (m == WM_RENDERFORMAT) {
    ClipRenderFormat(h, w);
    return 0;
  }
  // Sent by EmptyClipboard to the current owner. The tests depend on this path to make the program
  // let go of what it copied.
  if (m == WM_DESTROYCLIPBOARD) {
    ClipDestroyWindowsData();
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Fixture for content going out. It adds a window that can own the clipboard and answer its
// messages, and restores the screen class that tests change.
class ClipDibOutTest : public ClipDibTest {
protected:
  void SetUp() override {
    ClipDibTest::SetUp();
    // The window class outlives each test, and registering the same name twice fails.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ClipFrameProc;
      wc.lpszClassName = "ClipTestFrame";
      RegisterClass(&wc);
      registered = true;
    }
    frame_ = CreateWindow("ClipTestFrame", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    AppFrameWindow = frame_;
    savedClass_ = DisplayClass;
  }
  void TearDown() override {
    ClipDibTest::TearDown();
    // Emptied while the frame still exists, so that WM_DESTROYCLIPBOARD can reach its window
    // procedure.
    if (OpenClipboard(frame_)) {
      EmptyClipboard();
      CloseClipboard();
    }
    DisplayClass = savedClass_;
    DestroyWindow(frame_);
    AppFrameWindow = 0;
  }
  /* A document of the type with a picture; its RGB pixels. */
  short Document(short type, short width, short height, std::vector<BYTE> *rgb) {
    short doc = docs_->Make(type, width, height);
    LPDOCRECORD d = DocLock(doc);
    short image = BufCreate(DocTypeBits(type), width, height, 1, 4, 0);
    ROWCURSOR c{};
    EXPECT_EQ(BufOpenRows(image, 0, BUF_WRITEONLY, -1, &c), 1);
    // Bits rounded up to whole bytes: 13 black and white pixels take 2 bytes, 13 RGB pixels 39.
    WORD rowBytes = (WORD)((width * DocTypeBits(type) + 7) / 8);
    for (short y = 0; y < height; y++) {
      LPBYTE r = BufNextRow(&c);
      for (WORD i = 0; i < rowBytes; i++)
        r[i] = (BYTE)(i * 11 + y * 17);
    }
    BufCloseRows(&c);
    // The document's first image is freed before its id is overwritten. From here the new buffer
    // belongs to the document and the test must not free it.
    BufFree(d->image);
    d->image = image;
    if (type == DOC_INDEXED) {
      RGBQUAD q[256];
      // The members of RGBQUAD run blue, green, red, so red rises with the index while blue falls.
      // All 256 colours differ, and a wrong index or swapped channels show up in the pixels.
      for (int i = 0; i < 256; i++)
        q[i] = RGBQUAD{(BYTE)(255 - i), (BYTE)(i / 2), (BYTE)i, 0};
      d->palette = ClipPaletteFromQuads(q, 256);
    }
    // Taken while the record is locked, since d may not be used after DocUnlock.
    HPALETTE palette = d->palette;
    DocUnlock(doc);
    *rgb = type == DOC_CMYK ? std::vector<BYTE>{} : Rgb(image, type, palette);
    return doc;
  }
  /* The DIB as a BMP file, read by ImageMagick as RGB bytes. */
  std::vector<BYTE> Magick(HGLOBAL dib) {
    const BYTE *p = (const BYTE *)GlobalLock(dib);
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    // The DIB's length comes from its own header, so the exporter must have filled in biSizeImage;
    // with 0 the rows would be cut off. For 13 x 7 at 24 bits without a table, offBits is 54 and
    // size is 40 + 7 * 40 = 320.
    DWORD offBits = 14 + 40 + ClipDibPaletteSize(&h), size = offBits - 14 + h.biSizeImage;
    std::string file = "BM";
    // With "BM" this makes the 14-byte file header: the file size goes in at 2 and the offset of
    // the rows at 10, and the reserved words stay 0.
    file += std::string(12, '\0');
    PutL(file, 2, 14 + size);
    PutL(file, 10, offBits);
    file.append((const char *)p, size);
    GlobalUnlock(dib);
    Put(Path("out.bmp"), file);
    EXPECT_TRUE(Tool("/usr/bin/convert " + Path("out.bmp") + " -depth 8 rgb:" + Path("out.rgb")));
    std::string b = Bytes(Path("out.rgb"));
    return std::vector<BYTE>(b.begin(), b.end());
  }
  std::vector<UINT> Formats() {
    std::vector<UINT> out;
    EXPECT_TRUE(OpenClipboard(frame_));
    // Formats are listed in the order they were put on the clipboard, so comparing the vectors
    // checks the order as well.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
      out.push_back(f);
    CloseClipboard();
    return out;
  }
  HWND frame_ = 0;
  short savedClass_ = 0;
};

TEST_F(ClipDibOutTest, DepthTableAndFormatsFollowTypeAndScreen) {
  struct Case {
    const char *what;
    short type, display;
    WORD bits;
    bool palette;
  } cases[] = {
      {"black and white", DOC_BW, DISP_TRUECOLOR, 1, false},
      {"gray", DOC_GRAY, DISP_TRUECOLOR, 8, true},
      {"indexed", DOC_INDEXED, DISP_PALETTE, 8, true},
      {"RGB on 24 bits", DOC_RGB, DISP_TRUECOLOR, 24, false},
      {"RGB on 8 bits", DOC_RGB, DISP_PALETTE, 8, true},
      {"CMYK on 24 bits", DOC_CMYK, DISP_TRUECOLOR, 24, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DisplayClass = c.display;
    std::vector<BYTE> rgb;
    short doc = Document(c.type, 13, 7, &rgb);
    DOCRECORD d{};
    DocCopyRecord(doc, &d);
    // ClipCopyToWindows gets a copy, so the document keeps its own image. The test does not free
    // the copy afterwards.
    short copy = BufCopy(0, d.image, 0);
    ASSERT_EQ(ClipCopyToWindows(doc, copy, CMD_CLIP_COPY, 0, 0, 13, 7, -1), 1);
    std::vector<UINT> formats = Formats();
    std::vector<UINT> want = {CF_DIB, CF_BITMAP};
    if (c.palette)
      want.push_back(CF_PALETTE);
    EXPECT_EQ(formats, want);
    ASSERT_TRUE(OpenClipboard(frame_));
    HGLOBAL dib = (HGLOBAL)GetClipboardData(CF_DIB);
    HPALETTE palette = (HPALETTE)GetClipboardData(CF_PALETTE);
    ASSERT_NE(dib, (HGLOBAL)0);
    const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)GlobalLock(dib);
    EXPECT_EQ(h->biBitCount, c.bits);
    // 2835 pixels per metre is 72 dots per inch: 72 / 0.0254 is 2834.6.
    EXPECT_EQ(h->biXPelsPerMeter, 2835);
    if (c.type == DOC_BW) {
      const RGBQUAD *q = (const RGBQUAD *)(h + 1);
      EXPECT_EQ(q[0].rgbRed, 0);
      EXPECT_EQ(q[1].rgbRed, 255);
    }
    GlobalUnlock(dib);
    EXPECT_EQ(palette != 0, c.palette);
    // Done before CloseClipboard, because the handle belongs to the clipboard and may be used only
    // while it is open.
    std::vector<BYTE> magick = Magick(dib);
    CloseClipboard();
    // CMYK has no reference pixels, as Document returns none for it. The cases on a palette screen
    // are checked for depth and formats only.
    if (c.display != DISP_PALETTE && c.type != DOC_CMYK) {
      EXPECT_EQ(magick, rgb);
    }
    /* Another owner empties the clipboard: the document goes. */
    ASSERT_TRUE(OpenClipboard(frame_));
    EmptyClipboard();
    CloseClipboard();
    // The frame is still the clipboard's owner window after emptying it, so the answer has to
    // follow from the released data, not from the window alone.
    EXPECT_FALSE(ClipOwnsWindowsClipboard());
  }
}

/* Two-colour 8-bit content goes out as a monochrome bitmap made by hand
 * (a bit for every byte not 0, rows of whole words from the top); a
 * monochrome bitmap alone on the clipboard gets its black and white
 * palette when asked whether there is an image, and reads back as black
 * and white. */
TEST_F(ClipDibOutTest, TwoColoursMakeAMonochromeBitmap) {
  const LONG w = 19, h = 3;
  // Rows of 8-bit pixels are padded to a multiple of 4: 19 becomes 20.
  const LONG stride = (w + 3) & ~3L;
  // Zero filling supplies the black first table entry and the all-clear bottom row; only what
  // differs is written below.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 8 + stride * h);
  BYTE *p = (BYTE *)GlobalLock(dib);
  BITMAPINFOHEADER head{};
  head.biSize = sizeof head;
  head.biWidth = w;
  head.biHeight = h;
  head.biPlanes = 1;
  head.biBitCount = 8;
  head.biClrUsed = 2;
  memcpy(p, &head, sizeof head);
  // Blue, green and red of the second table entry, making it white.
  p[sizeof head + 4] = p[sizeof head + 5] = p[sizeof head + 6] = 255;
  BYTE *bits = p + sizeof head + 8;
  /* Top row (the DIB's last): every third pixel set; then all; then none. */
  for (LONG x = 0; x < w; x++) {
    // Rows are stored bottom up, so row 2 is the top of the picture.
    bits[2 * stride + x] = x % 3 == 0 ? 1 : 0;
    bits[1 * stride + x] = 1;
  }
  GlobalUnlock(dib);
  HPALETTE two = DispPaletteMono();
  ASSERT_NE(two, (HPALETTE)0);
  HBITMAP mono = ClipDibToBitmap(dib, two);
  ASSERT_NE(mono, (HBITMAP)0);
  BITMAP bm{};
  ASSERT_TRUE(GetObject(mono, sizeof bm, &bm));
  EXPECT_EQ(bm.bmPlanes * bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, w);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  BYTE got[12] = {};
  ASSERT_EQ(GetBitmapBits(mono, sizeof got, got), (LONG)sizeof got);
  // Nineteen bits take 3 bytes, padded to 4 for whole words. Bits 0, 3 and 6 give 0x92, bits 9, 12
  // and 15 give 0x49, and bit 18 gives 0x20. The full row ends in 0xE0, its last three pixels.
  const BYTE want[12] = {0x92, 0x49, 0x20, 0, 0xFF, 0xFF, 0xE0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(got, want, sizeof want), 0);
  GlobalFree(dib);
  DeleteObject(two);

  ASSERT_TRUE(OpenClipboard(frame_));
  EmptyClipboard();
  // The clipboard owns the bitmap from here, so it is not deleted by the test.
  SetClipboardData(CF_BITMAP, mono);
  CloseClipboard();
  EXPECT_TRUE(ClipWindowsHasImage());
  EXPECT_EQ(Formats(), (std::vector<UINT>{CF_BITMAP, CF_PALETTE}));
  short resolution = 0, type = 0;
  HPALETTE palette = 0;
  short image = ClipReadImage(frame_, &resolution, &type, &palette);
  ASSERT_GT(image, 0);
  EXPECT_EQ(type, DOC_BW);
  std::vector<BYTE> rgb = Rgb(image, DOC_BW, 0);
  // Guards the indexing in the loop below, which checks the top row only.
  ASSERT_EQ(rgb.size(), (size_t)(w * h * 3));
  for (LONG x = 0; x < w; x++)
    EXPECT_EQ(rgb[3 * x], x % 3 == 0 ? 255 : 0) << "white where the byte was not 0, at " << x;
  BufFree(image);
  if (palette)
    DeleteObject(palette);
  ASSERT_TRUE(OpenClipboard(frame_));
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(ClipDibOutTest, PastingOwnContentKeepsItsType) {
  std::vector<BYTE> rgb;
  short doc = Document(DOC_INDEXED, 9, 5, &rgb);
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  ASSERT_EQ(ClipCopyToWindows(doc, BufCopy(0, d.image, 0), CMD_CLIP_COPY, 0, 0, 9, 5, -1), 1);
  CLIPRECORD r{};
  ASSERT_EQ(ClipReadWindowsClipboard(&r), 1);
  EXPECT_EQ(r.type, DOC_INDEXED);
  EXPECT_EQ(Rgb(r.image, r.type, r.palette), rgb);
  EXPECT_EQ(r.kind, 1);
  ClipRecordFree(&r, FALSE);
  /* From another program's DIB the same pixels come back. */
  ASSERT_TRUE(OpenClipboard(frame_));
  HGLOBAL dib = (HGLOBAL)GetClipboardData(CF_DIB);
  DWORD size = (DWORD)GlobalSize(dib);
  // The copy has to be made before EmptyClipboard, which frees the blocks the clipboard holds, dib
  // among them.
  HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(mine), GlobalLock(dib), size);
  GlobalUnlock(dib);
  GlobalUnlock(mine);
  // Emptying also makes the program drop its own copy, so the second read has to rebuild the
  // pixels and palette from the DIB alone.
  EmptyClipboard();
  SetClipboardData(CF_DIB, mine);
  CloseClipboard();
  EXPECT_FALSE(ClipOwnsWindowsClipboard());
  ASSERT_EQ(ClipReadWindowsClipboard(&r), 1);
  EXPECT_EQ(r.type, DOC_INDEXED);
  EXPECT_EQ(Rgb(r.image, r.type, r.palette), rgb);
  ClipRecordFree(&r, FALSE);
}

} // namespace

namespace {

TEST_F(ClipDibOutTest, CopyOfAFileOffersLinksAndCutOnlyTheOwner) {
  // The tests set these ids themselves and clear them at the end, so that other tests run without
  // link formats.
  OleFormatNative = (OLECLIPFORMAT)RegisterClipboardFormat("Native");
  OleFormatOwnerLink = (OLECLIPFORMAT)RegisterClipboardFormat("OwnerLink");
  OleFormatObjectLink = (OLECLIPFORMAT)RegisterClipboardFormat("ObjectLink");
  DisplayClass = DISP_TRUECOLOR;
  for (WORD command : {CMD_CLIP_COPY, CMD_CLIP_CUT}) {
    SCOPED_TRACE(command);
    std::vector<BYTE> rgb;
    short doc = Document(DOC_GRAY, 8, 8, &rgb);
    HGLOBAL fileData = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 542);
    lstrcpy(((LPFILEDATA)GlobalLock(fileData))->Path, "C:\\PICS\\A.TIF");
    GlobalUnlock(fileData);
    DOCRECORD d{};
    // The file data is attached and the record copied under one lock, so d holds the image id as
    // well as the new handle.
    if (LPDOCRECORD p = DocLock(doc)) {
      p->fileData = fileData;
      d = *p;
      DocUnlock(doc);
    }
    ASSERT_EQ(ClipCopyToWindows(doc, BufCopy(0, d.image, 0), command, 2, 3, 4, 5, -1), 1);
    std::vector<UINT> want = {OleFormatNative, OleFormatOwnerLink, CF_DIB, CF_BITMAP, CF_PALETTE};
    if (command == CMD_CLIP_COPY)
      want.push_back(OleFormatObjectLink);
    EXPECT_EQ(Formats(), want);
    ASSERT_TRUE(OpenClipboard(frame_));
    HGLOBAL link = (HGLOBAL)GetClipboardData(OleFormatOwnerLink);
    ASSERT_NE(link, (HGLOBAL)0);
    const char *p = (const char *)GlobalLock(link);
    // The link is three zero-terminated strings in a row. The first is skipped, the second is the
    // file's path and the third the copied rectangle as "2 3 4 5". The item's position uses
    // path.size(), so path must be initialised first.
    std::string path = p + strlen(p) + 1, item = p + strlen(p) + 1 + path.size() + 1;
    GlobalUnlock(link);
    CloseClipboard();
    EXPECT_EQ(path, "C:\\PICS\\A.TIF");
    EXPECT_EQ(item, "2 3 4 5");
    ASSERT_TRUE(OpenClipboard(frame_));
    EmptyClipboard();
    CloseClipboard();
  }
  OleFormatNative = OleFormatOwnerLink = OleFormatObjectLink = 0;
}

} // namespace
