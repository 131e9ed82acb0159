/* Dropping a document's floating image and its selection: the floating
 * and mask buffers and the selection's blocks go, the selection words
 * become empty. */
#include "bufstore.h"
#include "doc.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

short DocDropFloating(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DocCheckId(doc);
  if (d->floating > 0)
    BufFree(d->floating);
  if (d->mask > 0)
    BufFree(d->mask);
  for (HGLOBAL *block : {&d->mergeSettings, &d->selBlockA, &d->selBlockB}) {
    if (*block)
      GlobalFree(*block);
    *block = 0;
  }
  d->mergeChannel = 0;
  d->mask = d->floating = -1;
  d->selX = d->selY = d->selWidth = d->selHeight = 0;
  d->floatingLifted = 0;
  /* The marquee of a selection that is gone stops where it is shown. */
  if (d->selKind && d->marqueeState && ViewGetDocId(ViewActiveWindow()) == doc)
    d->marqueeState = 0;
  d->selKind = 0;
  DocUnlock(doc);
  return 1;
}
