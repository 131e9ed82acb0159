/* lvdoc channel: the work buffer an operation gets for one channel (or
 * the whole image for -1), with the floating image composited when one is
 * given; tells whether the image was put back byte for byte. */
#include "lvdoc.h"

#include "docrows.h"

#include <cstdio>

int LvdocChannel(const LvdocArgs &a) {
  long channel, x = 0, y = 0;
  if (!LvdocNumber(a[1], -1, 3, &channel))
    return LvdocFail("C is -1 to 3");
  if (a.size() != 3 && a.size() != 7)
    return LvdocFail("FLOAT MASK X Y go together");
  std::string error;
  short doc = LvdocLoadDoc(a[0], &error);
  if (doc <= 0)
    return LvdocFail(error);
  if (a.size() == 7) {
    if (!LvdocNumber(a[5], -32000, 32000, &x) || !LvdocNumber(a[6], -32000, 32000, &y))
      return LvdocFail("X and Y are whole numbers");
    if (!LvdocSetFloating(doc, a[3], a[4], x, y, &error))
      return LvdocFail(error);
  }
  LPDOCRECORD d = DocLock(doc);
  const short image = d->image, type = d->type;
  DocUnlock(doc);
  LvdocRows before, work;
  if (!LvdocReadBuffer(image, type, &before))
    return LvdocFail("the image cannot be read");
  WORKCOPY copy;
  short buffer = 0;
  short r = DocWorkBegin(&copy, doc, (short)channel, &buffer);
  if (r < 0)
    return LvdocFail("no work copy (" + std::to_string(r) + ")");
  bool read = LvdocReadBuffer(buffer, channel < 0 ? type : DOC_GRAY, &work);
  DocWorkEnd(&copy);
  LvdocRows after;
  if (!read || !LvdocReadBuffer(image, type, &after))
    return LvdocFail("the work buffer cannot be read");
  printf("restored: %s\n", after.rows == before.rows ? "yes" : "no");
  return LvdocWriteRows(a[2], work, &error) ? 0 : LvdocFail(error);
}
