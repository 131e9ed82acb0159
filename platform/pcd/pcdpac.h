/* The image pac: the layout of a Photo CD image file and the loading of
 * one resolution's luma and chroma.
 *
 * The file is a run of 0x800-byte sectors. Sector 1 begins with the image
 * pack information ("PCD_IPI"), whose byte 0x602 holds in its low two bits
 * the quarter turns anticlockwise that show the picture upright. The three
 * small resolutions follow uncompressed, each at a fixed sector: for every
 * pair of luma rows the two rows, then one row of each chroma channel at
 * half the width (the chroma has half the resolution both ways). 4Base and
 * 16Base are Huffman-coded residuals over the Base picture; they are not
 * decoded here. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::pcd {

constexpr int kSectorBytes = 0x800;
constexpr int kResolutions = 6; /* numbers 0 (Base/64) to 5 (16Base) */

/* One resolution's planes as stored, before any turn. */
struct Plane {
  int width = 0, height = 0;          /* luma; the chroma is half of each */
  std::vector<uint8_t> luma, c1, c2;  /* row after row */
};

struct Pac {
  int fd = -1;
  long long size = 0;
  int quarterTurns = 0; /* anticlockwise turns that show it upright, 0 to 3 */
};

/* Opens the file at a Linux path and checks that it is an image pac
 * holding at least Base/16; false (nothing left open) otherwise. */
bool PacOpen(const std::string &path, Pac *pac);
void PacClose(Pac *pac);

/* Bit n set when the file holds resolution number n. */
uint32_t PacResolutionMask(const Pac &pac);

/* The stored size of a resolution, 0 x 0 for a number out of range. */
void PacSize(int resolution, int *width, int *height);

/* Reads one held resolution; false when the file cannot be read. */
bool PacLoad(const Pac &pac, int resolution, Plane *plane);

} // namespace lv::pcd
