/* The document table: making it, allocating and creating documents, and
 * the lock pair through which every caller reaches a record. The unlock
 * also takes the floating snapshot when a selection was just lifted, and
 * keeps both resolutions at 1.0 or more. */
#include "bufstore.h"
#include "edit.h"
#include "doc.h"
#include "slottable.h"
#include "standins.h"
#include "undo.h"

#include <cmath>

short DocScreenResX = 72, DocScreenResY = 72;
short DocLastTint = 1;
short DocCurrent;

namespace {

/* A resolution of 1.0 or more; below it, or not a number, 1.0. */
float AtLeastOne(float r) { return r >= 1.0f ? r : 1.0f; }

void ReadScreenResolution(void) {
  HDC dc = GetDC(0);
  int x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  int y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc)
    ReleaseDC(0, dc);
  DocScreenResX = (short)(x > 0 ? x : 72);
  DocScreenResY = (short)(y > 0 ? y : 72);
}

/* Image, mask and floating image as they are now, with the selection. */
void TakeSnapshot(LPDOCRECORD d) {
  FLOATSNAPSHOT &s = d->floatSnapshot;
  const short ids[3] = {d->image, d->mask, d->floating};
  for (int i = 0; i < 3; i++) {
    s.buf[i].id = ids[i];
    s.buf[i].counter = 0;
    s.buf[i].created = 0;
    BufGetChangeInfo(ids[i], &s.buf[i].counter, &s.buf[i].created);
  }
  s.x = d->selX, s.y = d->selY, s.width = d->selWidth, s.height = d->selHeight;
}

} // namespace

short DocInitTable(void) {
  ReadScreenResolution();
  if (!SlotDocTable && !(SlotDocTable = SlotTableCreate(sizeof(DOCRECORD), 64)))
    return DOC_ERR_NOTMADE;
  UndoRec.state = UNDO_EMPTY;
  return 1;
}

short DocAllocRecord(void) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  return SlotAlloc(&SlotDocTable);
}

short DocCheckId(short doc) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  if (doc <= 0 || SlotGetRaw(SLOT_KIND_DOCUMENTS, doc) == SLOT_FREE ||
      !SlotGetHandle(SLOT_KIND_DOCUMENTS, doc))
    return DOC_ERR_INVALID;
  return 0;
}

LPDOCRECORD DocLock(short doc) {
  if (DocCheckId(doc))
    return nullptr;
  LPDOCRECORD d = (LPDOCRECORD)SlotLock(SlotDocTable, doc);
  if (d)
    d->floatingAtLock = d->floating;
  return d;
}

short DocUnlock(short doc) {
  short err = DocCheckId(doc);
  if (err)
    return err;
  LPDOCRECORD d = (LPDOCRECORD)SlotLock(SlotDocTable, doc);
  if (!d)
    return DOC_ERR_INVALID;
  /* A selection lifted with Preserve Image on since the lock: remember
   * where it came from, so that a merge can tell it never moved. */
  if (d->floatingAtLock < 1 && d->floating > 0 && SelPreserveImage() && BufTakeOrigin(d->floating) == d->image)
    TakeSnapshot(d);
  d->xRes = AtLeastOne(d->xRes);
  d->yRes = AtLeastOne(d->yRes);
  SlotUnlock(SlotDocTable, doc); /* the lock taken here */
  SlotUnlock(SlotDocTable, doc); /* the caller's DocLock */
  return 1;
}

short DocCreate(short image, float xRes, float yRes, short originMark, short type) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  short doc = SlotAlloc(&SlotDocTable);
  if (doc < 0)
    return doc;
  LPDOCRECORD d = (LPDOCRECORD)SlotLock(SlotDocTable, doc);
  if (!d) {
    SlotFree(SlotDocTable, doc);
    return DOC_ERR_NOMEM;
  }
  *d = DOCRECORD{};
  d->xRes = xRes <= 0.0f ? (float)DocScreenResX : AtLeastOne(xRes);
  d->yRes = yRes <= 0.0f ? (float)DocScreenResX : AtLeastOne(yRes);
  d->originMark = originMark;
  d->type = type;
  d->image = image;
  d->mask = d->floating = d->attachedBuffer2 = -1;
  d->layerFg = 0x00FFFFFF;
  d->layerBg = 0;
  SlotUnlock(SlotDocTable, doc);
  return doc;
}

short DocCreateWithBuffer(short bits, short width, short height, short planes, short align, WORD flags,
                          float xRes, float yRes, short originMark, short type) {
  short image = BufCreate(bits, width, height, planes, align, flags);
  if (image < 0)
    return image;
  short doc = DocCreate(image, xRes, yRes, originMark, type);
  if (doc < 0) {
    BufFree(image);
    return doc;
  }
  DocCurrent = doc;
  return doc;
}

short DocCreateDefaultRes(short image, short type) { return DocCreate(image, 1.0f, 1.0f, 1, type); }

short DocListIds(short FAR *ids) {
  if (!SlotDocTable)
    return DOC_ERR_NOTABLE;
  return SlotListUsed(SlotDocTable, ids);
}
