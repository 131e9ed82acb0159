/* What a document tells about itself and the services on all its buffers:
 * the source file's path and base name, whether it fits the strip pool,
 * keeping its buffers resident, settling their lazy fills, and its palette.
 *
 * Paths come from the file data record, DOS-style ("C:\PHOTOS\CAT.TIF") in
 * a 128-byte field that a damaged record may leave unterminated: the copy
 * stops at the field's end and at the caller's place alike. */
#include "bufstore.h"
#include "doc.h"
#include "docstandins.h"
#include "kfio.h"
#include "renderband.h"

#include <cstring>

namespace {

/* The file data's path, at most DOC_PATH_BYTES - 1 characters and ended;
 * empty without file data. Its length, or the id's error. */
short ReadPath(short doc, char (&path)[DOC_PATH_BYTES]) {
  path[0] = 0;
  short err = DocCheckId(doc);
  LPDOCRECORD d = err ? nullptr : DocLock(doc);
  if (!d)
    return err ? err : DOC_ERR_INVALID;
  HGLOBAL fileData = d->fileData;
  DocUnlock(doc);
  if (!fileData)
    return 0;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  if (!f)
    return 0;
  size_t n = strnlen(f->Path, sizeof f->Path);
  if (n > DOC_PATH_BYTES - 1)
    n = DOC_PATH_BYTES - 1;
  std::memcpy(path, f->Path, n);
  path[n] = 0;
  GlobalUnlock(fileData);
  return (short)n;
}

} // namespace

short DocGetPath(LPSTR out, short doc) {
  char path[DOC_PATH_BYTES];
  short n = ReadPath(doc, path);
  std::memcpy(out, path, n > 0 ? n + 1 : 1);
  return n;
}

short DocGetBaseName(LPSTR out, short doc) {
  char path[DOC_PATH_BYTES];
  out[0] = 0;
  short n = ReadPath(doc, path);
  if (n <= 0)
    return n;
  const char *name = path;
  for (const char *p = path; *p; p++)
    if (*p == '\\' || *p == ':')
      name = p + 1;
  short len = 0;
  while (name[len] && name[len] != '.')
    len++;
  std::memcpy(out, name, len);
  out[len] = 0;
  return len;
}

short DocCheckMemoryFit(short doc) {
  if (doc <= 0)
    return 1;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DocCheckId(doc);
  const short ids[3] = {d->image, d->floating, d->mask};
  DocUnlock(doc);
  long strips = 0;
  for (short id : ids)
    if (id > 0) {
      short n = BufGetInfo(id, 7);
      strips += n > 0 ? n : 0;
    }
  return VmMemoryFit(strips);
}

short DocKeepResident(short doc) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  const short ids[3] = {d->image, d->mask, d->floating};
  DocUnlock(doc);
  for (short id : ids)
    if (id > 0)
      BufSetKeep(id, 1);
  return 1;
}

short DocPrepareBuffers(short doc) {
  if (doc <= 0)
    return DOC_ERR_NOIMAGE;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DocCheckId(doc);
  const short image = d->image, mask = d->mask, floating = d->floating;
  DocUnlock(doc);
  return VmSettleHandles(image, mask, floating);
}

HPALETTE DocSetPalette(short doc, HPALETTE palette) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return (HPALETTE)DOC_ERR_INVALID;
  if (d->type != DOC_INDEXED && d->type != DOC_INDEXED16) {
    DocUnlock(doc);
    return (HPALETTE)DOC_ERR_INVALID;
  }
  HPALETTE old = d->palette, oldLut = d->lutPalette;
  d->palette = palette;
  d->lutPalette = DispLutPalette(palette);
  d->lutSource = d->lutPalette ? palette : 0;
  DocUnlock(doc);
  /* The corrected copy is the document's own; the old palette goes back
   * to the caller. */
  if (oldLut && oldLut != old && oldLut != palette)
    DeleteObject(oldLut);
  return old;
}
