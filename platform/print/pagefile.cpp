/* PBM and PNG page writers; see pagefile.h. */
#include "pagefile.h"

#include <png.h>

#include <csetjmp>

namespace lv {
namespace {

struct Pbm : PageWriter {
  FILE *f;
  size_t bytes;
  // The width is rounded up to whole bytes, so a row of 2550 pixels takes 319; Row reads exactly
  // that many from its caller.
  Pbm(FILE *file, int w, int h) : f(file), bytes(((size_t)w + 7) / 8) {
    fprintf(f, "P4\n%d %d\n", w, h);
  }
  bool Row(const uint8_t *row) override { return fwrite(row, 1, bytes, f) == bytes; }
  bool Finish() override { return fflush(f) == 0 && !ferror(f); }
};

struct Png : PageWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool failed = false;
  Png(FILE *f, int w, int h, int dpi) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to the latest setjmp, so an error in a call below
    // returns here a second time and marks the writer failed.
    if (!info || setjmp(png_jmpbuf(png))) {
      failed = true;
      return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG keeps density per metre, and adding 127 rounds to the nearest: 300 dpi gives 11811.
    png_uint_32 ppm = (png_uint_32)((dpi * 10000 + 127) / 254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
  }
  ~Png() override { png_destroy_write_struct(&png, &info); }
  bool Row(const uint8_t *row) override {
    // Each method sets its own jump point, because the constructor's became invalid when the
    // constructor returned. Once failed is set, no further row is written.
    if (failed || setjmp(png_jmpbuf(png)))
      return !(failed = true);
    png_write_row(png, row);
    return true;
  }
  bool Finish() override {
    if (failed || setjmp(png_jmpbuf(png)))
      return !(failed = true);
    png_write_end(png, nullptr);
    return true;
  }
};

} // namespace

std::unique_ptr<PageWriter> PbmWriter(FILE *f, int w, int h) {
  return std::make_unique<Pbm>(f, w, h);
}

std::unique_ptr<PageWriter> PngWriter(FILE *f, int w, int h, int dpi) {
  return std::make_unique<Png>(f, w, h, dpi);
}

} // namespace lv
