/* Block-transfer speed on large images: the paths the editor's views use
 * (SetDIBitsToDevice, StretchDIBits, BitBlt, StretchBlt, PatBlt), on the
 * 24- and 8-bit screens, beside ImageMagick's nearest-neighbour resize of
 * the same image. Prints milliseconds per call and megapixels a second,
 * with the rate each path is meant to reach. */
#include <windows.h>

#include "internal/screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// At this width both strides come out without padding: 2048 * 3 = 6144 and 2048 bytes.
constexpr int W = 2048, H = 1536;

// The mean over `reps` calls, with no warm-up call: the first call's cost is part of the result.
template <class F> double Millis(int reps, F f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i)
    f();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / reps;
}

// Pixels per millisecond divided by 1000 is megapixels per second: 3,145,728 pixels in 2 ms give
// 1572.9. A target of 0 prints the rate without a verdict.
void Report(const char *what, double ms, long long pixels, double target = 0) {
  double rate = pixels / ms / 1000.0;
  if (target > 0)
    printf("%-44s %8.2f ms  %8.1f Mpix/s  target %6.0f %s\n", what, ms, rate, target,
           rate >= target ? "met" : "NOT MET");
  else
    printf("%-44s %8.2f ms  %8.1f Mpix/s\n", what, ms, rate);
}

// A packed DIB in one buffer: header, colour table, then pixels. bits() finds the pixels from
// biClrUsed, so the header must be filled in first and must state the table's size outright:
// offset 40 at 24 bits, 40 + 4 * 256 = 1064 at 8.
struct Dib {
  std::vector<BYTE> buf;
  BITMAPINFO *info() { return (BITMAPINFO *)buf.data(); }
  BYTE *bits() { return buf.data() + info()->bmiHeader.biSize + 4 * info()->bmiHeader.biClrUsed; }
};

Dib MakeDib(int bpp) {
  // Rows are rounded up to a multiple of four bytes, as DIBs require.
  int colors = bpp == 8 ? 256 : 0, stride = (W * bpp / 8 + 3) / 4 * 4;
  Dib d;
  d.buf.resize(40 + 4 * colors + (size_t)stride * H);
  d.info()->bmiHeader = {40, W, H, 1, (WORD)bpp, BI_RGB, 0, 0, 0, (DWORD)colors, 0};
  auto *q = (RGBQUAD *)(d.buf.data() + 40);
  // Blue differs in each entry, so no two of the 256 colours are equal.
  for (int i = 0; i < colors; ++i)
    q[i] = RGBQUAD{(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 7), 0};
  // i * 31 alone repeats every 256 bytes, which would make all rows alike; i / 4096 shifts the
  // pattern every 4096 bytes.
  for (size_t i = 0; i < (size_t)stride * H; ++i)
    d.bits()[i] = (BYTE)(i * 31 + i / 4096);
  return d;
}

} // namespace

int main() {
  const long long px = (long long)W * H;
  for (int depth : {24, 8}) {
    lv::ScreenSetFormat(W, H, depth);
    HDC scr = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    printf("screen %dx%d at %d bits\n", W, H, depth);
    for (int bpp : {24, 8}) {
      Dib d = MakeDib(bpp);
      std::string name = "SetDIBitsToDevice " + std::to_string(bpp) + "-bit DIB";
      Report(name.c_str(), Millis(5, [&] {
               SetDIBitsToDevice(scr, 0, 0, W, H, 0, 0, 0, H, d.bits(), d.info(), DIB_RGB_COLORS);
             }), px, bpp == 24 && depth == 8 ? 400 : 1500);
      name = "StretchDIBits " + std::to_string(bpp) + "-bit, zoom 2:1 of a quarter";
      // The rate counts pixels written, four for each source pixel read.
      Report(name.c_str(), Millis(5, [&] {
               StretchDIBits(scr, 0, 0, W, H, 0, 0, W / 2, H / 2, d.bits(), d.info(),
                             DIB_RGB_COLORS, SRCCOPY);
             }), px, 500);
      name = "StretchDIBits " + std::to_string(bpp) + "-bit, reduce 1:2";
      // The result is 1024 x 768, hence px / 4, though the source spans all px pixels.
      Report(name.c_str(), Millis(5, [&] {
               StretchDIBits(scr, 0, 0, W / 2, H / 2, 0, 0, W, H, d.bits(), d.info(),
                             DIB_RGB_COLORS, SRCCOPY);
             }), px / 4, 500);
    }
    HDC mem = CreateCompatibleDC(scr);
    HBITMAP bm = CreateCompatibleBitmap(scr, W, H);
    HGDIOBJ old = SelectObject(mem, bm);
    Report("BitBlt SRCCOPY, same format", Millis(5, [&] {
             BitBlt(scr, 0, 0, W, H, mem, 0, 0, SRCCOPY);
           }), px);
    Report("BitBlt SRCINVERT",
           Millis(5, [&] { BitBlt(scr, 0, 0, W, H, mem, 0, 0, SRCINVERT); }), px, 2000);
    Report("BitBlt SRCAND", Millis(5, [&] { BitBlt(scr, 0, 0, W, H, mem, 0, 0, SRCAND); }), px,
           2000);
    /* A table the general path evaluates minterm by minterm. */
    Report("BitBlt 0x96 (pattern ^ source ^ destination)",
           Millis(5, [&] { BitBlt(scr, 0, 0, W, H, mem, 0, 0, 0x960169); }), px, 2000);
    Report("StretchBlt 2:1", Millis(5, [&] {
             StretchBlt(scr, 0, 0, W, H, mem, 0, 0, W / 2, H / 2, SRCCOPY);
           }), px, 500);
    Report("PatBlt PATINVERT", Millis(5, [&] { PatBlt(scr, 0, 0, W, H, PATINVERT); }), px, 2000);
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    DeleteDC(scr);
  }
  /* The same 2:1 zoom of a quarter by ImageMagick, for scale. */
  Dib d = MakeDib(24);
  std::string path = "/tmp/gdi_blit_bench.bmp";
  if (FILE *f = fopen(path.c_str(), "wb")) {
    DWORD size = 14 + (DWORD)d.buf.size();
    // The size is stored low byte first. The pixels start at 54 = 14 + 40, which holds only
    // because a 24-bit DIB has no colour table.
    BYTE fh[14] = {'B', 'M', (BYTE)size, (BYTE)(size >> 8), (BYTE)(size >> 16), (BYTE)(size >> 24),
                   0, 0, 0, 0, 54, 0, 0, 0};
    fwrite(fh, 1, 14, f);
    fwrite(d.buf.data(), 1, d.buf.size(), f);
    fclose(f);
    // The crop is W / 2 x H / 2 written out, so it must change with them.
    std::string cmd = "convert " + path + " -crop 1024x768+0+0 -sample 200% bmp:/dev/null";
    // A single run, whose time includes starting the process and reading the file.
    double ms = Millis(1, [&] {
      if (system(cmd.c_str()) != 0)
        printf("ImageMagick is not installed\n");
    });
    Report("ImageMagick -sample 200% of a quarter", ms, px);
  }
  return 0;
}
