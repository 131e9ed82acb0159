/* Photo YCC to display values.
 *
 * Photo YCC keeps luma Y and the two colour differences C1 (blue) and C2
 * (red) in a byte each, the differences about the neutral values 156 and
 * 137. With L = 1.3584 Y, C1' = 2.2179 (C1 - 156), C2' = 1.8215 (C2 - 137):
 *   R = L + C2',  G = L - 0.194 C1' - 0.509 C2',  B = L + C1'
 * on a scale where 255 is reference white; film highlights reach about
 * 1.35 times that. Display values clip them; the whole-range form divides
 * by 1.3584 instead, so that the brightest code is full scale. */
#pragma once

#include <cstdint>

namespace lv::pcd {

/* Red, green, blue of one pixel. */
void YccToRgb(int y, int c1, int c2, bool clipWhite, uint8_t rgb[3]);
/* The display luma. */
uint8_t YccToGray(int y);

/* The indexed format: 3 bits red, 3 green, 2 blue, nearest level each. */
uint8_t RgbToIndex(const uint8_t rgb[3]);
void IndexToRgb(int index, uint8_t rgb[3]);

} // namespace lv::pcd
