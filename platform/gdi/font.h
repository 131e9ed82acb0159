/* Font objects: the logical font a handle stands for. */
#pragma once

#include "gdiobj.h"

namespace lv {

struct FontObj : GdiObj {
  FontObj() : GdiObj(ObjType::Font) {}
  LOGFONT lf{};
};

/* The stock font of a GetStockObject index (OEM_FIXED_FONT ..
 * SYSTEM_FIXED_FONT), or 0 for an index that is not a font. */
HGDIOBJ StockFont(int index);

} // namespace lv
