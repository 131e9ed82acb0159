/* Reading one field of a document by selector, and the resolution access
 * through which dialogs read and set a document's dots per inch. */
#include "doc.h"

#include <cmath>

namespace {

/* A whole number of dots per inch; the screen's when not above 0. */
short WholeRes(float r, short screen) { return r > 0.0f ? (short)r : screen; }

// Values are narrowed to a short, and buffer ids and handles come back as the record holds them,
// not as copies, so DocClose still frees them. A selector with no case, such as 25, yields
// DOC_ERR_INVALID.
short Field(const DOCRECORD &d, short selector) {
  switch (selector) {
  // The fraction is cut off, not rounded: a stored 299.9 reads as 299.
  case 6: return WholeRes(d.xRes, DocScreenResX);
  case 7: return WholeRes(d.yRes, DocScreenResY);
  case 10: return (short)d.fileData;
  case 11: return d.originMark;
  case 12: return d.userWord1;
  case 13: return (short)d.keptFile;
  case 14: return d.attachedBuffer1;
  case 15: return (short)d.palette;
  case 16: return d.image;
  case 17: return d.attachedBuffer2;
  case 18: return d.mask;
  case 19: return d.selX;
  case 20: return d.selY;
  case 21: return d.selWidth;
  case 22: return d.selHeight;
  case 23: return d.floating;
  case 24: return d.selKind;
  case 26: return d.floatingLifted;
  case 27: return (short)d.overlayView;
  case 28: return d.overlayX;
  case 29: return d.overlayY;
  // Folds DOC_INDEXED16 into DOC_INDEXED for callers that treat both alike; selector 35 keeps them
  // apart.
  case 30: return d.overlayWidth;
  case 31: return d.overlayHeight;
  case 32: return d.tintMode;
  case 33: return d.userWord2;
  case 34: return d.userWord3;
  case 35: return d.type;
  case 36: return d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  // The record keeps edges, so the size is derived: left 10 and right 50 give a width of 40.
  case 37: return d.userWord4;
  case 38: return d.userWord5;
  case 39: return d.userWord6;
  case 40: return d.partialWhole;
  case 41: return d.partialLeft;
  case 42: return d.partialTop;
  case 43: return (short)(d.partialRight - d.partialLeft);
  case 44: return (short)(d.partialBottom - d.partialTop);
  // Above 0 only for a mask layer, which is how DocMaskLayer tells a layer from an ordinary
  // document.
  case 45: return (short)d.mergeSettings;
  case 46: return d.attachedBuffer3;
  case 47: return d.marqueeState;
  case 48: return (short)d.lutPalette;
  case 49: return d.albumLinked;
  case 50: return (short)d.tintCustom;
  case 51: return d.owner;
  default: return DOC_ERR_INVALID;
  }
}

} // namespace

short DocGetAttr(short doc, short selector) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  short value = Field(*d, selector);
  DocUnlock(doc);
  return value;
}

// Operations 1 and 3 set the horizontal and vertical resolution, 2 and 4 read them. Setting, or an
// unknown operation, returns 1.0 and leaves *result untouched, as does a document that cannot be
// locked, which returns DOC_ERR_INVALID as a float.
float DocAccessResolution(short doc, short operation, float value, float FAR *result) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return (float)DOC_ERR_INVALID;
  float answer = 1.0f;
  /* A stored resolution is never below 1.0, so that nothing divides by
   * it wrongly later. */
  float stored = value >= 1.0f ? value : 1.0f;
  switch (operation) {
  case 1: d->xRes = stored; break;
  case 3: d->yRes = stored; break;
  // Zero means no resolution was recorded, so the screen's stands in. Unlike selector 6, the
  // fraction survives here.
  case 2: answer = d->xRes != 0.0f ? d->xRes : (float)DocScreenResX; break;
  case 4: answer = d->yRes != 0.0f ? d->yRes : (float)DocScreenResX; break;
  default: break;
  }
  DocUnlock(doc);
  if (result && (operation == 2 || operation == 4))
    *result = answer;
  return answer;
}
