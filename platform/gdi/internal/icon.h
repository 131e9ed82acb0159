/* Icons as GDI draws them: an AND mask and an XOR image, behind a handle
 * of kind Icon. The resource and windowing layers make icons from their
 * resources with IconNew; DrawIcon draws them. */
#pragma once

#include <windows.h>

namespace lv {

/* An icon from a monochrome AND mask and an XOR image of the same size;
 * the icon owns both bitmaps from then on. 0 when either is not a bitmap
 * or the sizes differ. */
HICON IconNew(HBITMAP andMask, HBITMAP xorImage);
/* Frees an icon and its bitmaps; false for anything else. */
bool IconFree(HICON icon);

} // namespace lv
