/* The image a colour dialog previews: a buffer put into the active
 * document's image place (its floating place when the context has a
 * mask), the context's rectangle repainted. Hue & Saturation and Balance
 * to Sample compute whole preview images this way. */
#include "tunedlgs.h"
#include "tuneint.h"

#include "doc.h"
#include "view.h"
#include "viewwnd.h"

short TuneSetPreviewImage(short buffer) {
  HWND view = ViewActiveWindow();
  const short doc = ViewGetDocId(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return 0;
  short *place = TuneContext.mask > 0 ? &d->floating : &d->image;
  const short previous = *place;
  *place = buffer;
  DocUnlock(doc);
  TuneInvalidateContext(FALSE);
  return previous;
}
