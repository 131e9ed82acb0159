/* Row kernels of the block transfers on surfaces stored a byte or more a
 * pixel (8, 16 and 24 bits). Raster operations are bitwise, so on these
 * formats they work on the stored bytes directly, many at a time, with
 * the same results as the device-value rows of the general path. */
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv {

/* Whether the block transfers take these kernels: yes unless the
 * environment variable LV_GDI_KERNELS is "scalar", which the tests set to
 * run the general path as the reference. */
bool BltRowKernels();

/* d[i] = table(p[i], s[i], d[i]) over n bytes; p and s are read only when
 * the table uses them. */
void RopBytes(unsigned table, const uint8_t *p, const uint8_t *s, uint8_t *d, size_t n);

/* Fills n pixels of bpp bytes with the low bytes of a device value. */
void FillValueBytes(uint8_t *d, size_t n, int bpp, uint32_t v);
/* Repeats the first filled bytes of d until total bytes are filled. */
void RepeatBytes(uint8_t *d, size_t filled, size_t total);

/* Combines row b into a bytewise: AND when conjunctive, else OR. */
void CombineBytes(uint8_t *a, const uint8_t *b, size_t n, bool conjunctive);

/* The number of columns every pixel of a column map combines, b[i] -
 * a[i] when it is the same for all, else 0. */
int UniformWidth(const int *a, const int *b, int n);
/* out pixel i = combination (AND or OR) of in pixels [a[i], b[i]) of bpp
 * bytes, cols their UniformWidth; in must have one byte readable past its
 * last pixel and out one byte writable past its last. */
void GatherPixels(const uint8_t *in, const int *a, const int *b, int n, int cols, int bpp,
                  bool conjunctive, uint8_t *out);

/* Stores n pixels of bpp bytes: the low bytes of lut[index] for each
 * byte of in. */
void IndexRowToBytes(const uint8_t *in, int n, const uint32_t *lut, int bpp, uint8_t *out);

} // namespace lv
