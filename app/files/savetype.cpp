/* What a save writes about the document: its image type in the plug-ins'
 * terms and the Image descriptor of the target FileData. Image and
 * Preview each get their own copy of the document's palette, so that
 * freeing the FileData deletes each once. */
#include "fsave.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "kfio.h"

short FileTypeOfDoc(short docType) {
  switch (docType) {
  case DOC_RGB: return FIO_TRUECOLOR;
  case DOC_GRAY: return FIO_GRAY;
  case DOC_INDEXED: return FIO_INDEX256;
  case DOC_BW: return FIO_BW;
  case DOC_INDEXED16: return FIO_INDEX16;
  case DOC_CMYK: return FIO_CMYK;
  default: return FIO_UNSUPPORTED;
  }
}

WORD FileMaskBitOfDoc(short docType) { return FioTypeBit(FileTypeOfDoc(docType)); }

void FileFillImageDesc(HGLOBAL fileData, short doc, short bits, BOOL singleChannel) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  DOCRECORD r = *d;
  DocUnlock(doc);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  if (!fd)
    return;
  short w = 0, h = 0, bpp = 0;
  BufGetSize(r.image, &w, &h, &bpp);
  fd->Image.Bits = (WORD)bits;
  fd->Image.Width = (WORD)w;
  fd->Image.Height = (WORD)h;
  fd->Image.XResolution = (LONG)(r.xRes * 10000.0f);
  fd->Image.YResolution = (LONG)(r.yRes * 10000.0f);
  fd->Image.Type = singleChannel ? FIO_GRAY : FileTypeOfDoc(r.type);
  fd->Image.Palette = r.palette && !singleChannel ? DispDuplicatePalette(r.palette) : 0;
  fd->Preview.Palette = r.palette && !singleChannel ? DispDuplicatePalette(r.palette) : 0;
  GlobalUnlock(fileData);
}
