/* The hue and brightness spectrum of the colour pickers as an RGB image,
 * row by row through a row cursor. */
#include "huebright.h"

#include "bufstore.h"
#include "rowhsb.h"

short TuneBuildSpectrumImage(short image, short width, short height, BOOL) {
  if (!image) {
    if (width <= 0 || height <= 0)
      return -52;
    image = BufCreate(24, width, height, 1, 4, 0);
    if (image < 0)
      return image;
  }
  if (BufGetInfo(image, 0) != 24)
    return -52;
  short fullWidth = BufGetInfo(image, 1), fullHeight = BufGetInfo(image, 2);
  if (width <= 0 || width > fullWidth)
    width = fullWidth;
  if (height <= 0 || height > fullHeight)
    height = fullHeight;
  ROWCURSOR c;
  short r = BufOpenRows(image, 0, BUF_WRITEONLY, -1, &c);
  if (r < 0)
    return r;
  for (int y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row)
      break;
    HSBPIXEL p = {0, 255, (short)(height > 1 ? 255 - 255L * y / (height - 1) : 255)};
    for (int x = 0; x < width; x++) {
      p.hue = (short)(360L * x / width);
      RowPixelFromHsb(row + 3 * x, &p);
    }
  }
  BufCloseRows(&c);
  return image;
}
