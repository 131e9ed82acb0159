/* Metafiles in the standard record format: recording on metafile DCs and
 * the records' numbers and layouts shared with playback.
 *
 * A metafile is an 18-byte header (type, header size 9, version 0x300,
 * size in words, object count, largest record, 0) and records of a DWORD
 * size in words, a WORD function and WORD parameters in the reverse order
 * of the call's arguments, ended by a record of function 0. Objects are
 * created into numbered slots (the lowest free one) and selected by slot. */
#pragma once

#include "dc.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace lv {

enum MetaFn : WORD {
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaRealizePalette = 0x0035,
  kMetaSetPalEntries = 0x0037,
  kMetaCreatePalette = 0x00F7,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetRop2 = 0x0104,
  kMetaSetPolyFillMode = 0x0106,
  kMetaSetStretchBltMode = 0x0107,
  kMetaSetTextCharExtra = 0x0108,
  kMetaRestoreDc = 0x0127,
  kMetaInvertRegion = 0x012A,
  kMetaPaintRegion = 0x012B,
  kMetaSelectClipRegion = 0x012C,
  kMetaSelectObject = 0x012D,
  kMetaSetTextAlign = 0x012E,
  kMetaDibCreatePatternBrush = 0x0142,
  kMetaDeleteObject = 0x01F0,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaSetViewportOrg = 0x020D,
  kMetaSetViewportExt = 0x020E,
  kMetaOffsetWindowOrg = 0x020F,
  kMetaOffsetViewportOrg = 0x0211,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaOffsetClipRgn = 0x0220,
  kMetaFillRegion = 0x0228,
  kMetaSelectPalette = 0x0234,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaExcludeClipRect = 0x0415,
  kMetaIntersectClipRect = 0x0416,
  kMetaEllipse = 0x0418,
  kMetaFloodFill = 0x0419,
  kMetaRectangle = 0x041B,
  kMetaSetPixel = 0x041F,
  kMetaFrameRegion = 0x0429,
  kMetaTextOut = 0x0521,
  kMetaPolyPolygon = 0x0538,
  kMetaExtFloodFill = 0x0548,
  kMetaRoundRect = 0x061C,
  kMetaPatBlt = 0x061D,
  kMetaCreateRegion = 0x06FF,
  kMetaArc = 0x0817,
  kMetaPie = 0x081A,
  kMetaChord = 0x0830,
  kMetaDibBitBlt = 0x0940,
  kMetaExtTextOut = 0x0A32,
  kMetaDibStretchBlt = 0x0B41,
  kMetaSetDibToDev = 0x0D33,
  kMetaStretchDib = 0x0F43,
};

/* A closed metafile, behind a handle of kind Metafile. */
struct MetaFileObj {
  std::vector<BYTE> bits; /* header and records, memory type */
};

/* Low and high words of a DWORD parameter. */
inline int Lo(DWORD v) { return (int)(v & 0xFFFF); }
inline int Hi(DWORD v) { return (int)(v >> 16); }

/* Records a call on a metafile DC; the parameters are given in record
 * order. */
void MetaRec(Dc *dc, WORD fn, std::initializer_list<int> params);
void MetaRecWords(Dc *dc, WORD fn, const std::vector<WORD> &params);
/* Records an attribute: one word, or a DWORD (colours) as two. */
inline void MetaRecAttr(Dc *dc, WORD fn, DWORD v, bool dword) {
  if (dword)
    MetaRec(dc, fn, {Lo(v), Hi(v)});
  else
    MetaRec(dc, fn, {Lo(v)});
}
/* Records the selection of an object, creating it in the metafile first
 * when it is not there yet. */
void MetaSelect(Dc *dc, HGDIOBJ obj, WORD fn = kMetaSelectObject);
/* The slot of an object, its creation recorded on first use. */
int MetaSlot(Dc *dc, HGDIOBJ obj);
/* Appends a packed DIB of a device area (for blits from a source DC). */
void MetaAppendDib(std::vector<WORD> &w, const Surface &s, RECT area);
/* Appends a packed DIB as given by a caller. */
bool MetaAppendPackedDib(std::vector<WORD> &w, const BITMAPINFO *bi, const void *bits,
                         UINT usage, int lines);
/* An object is being deleted: open metafiles that hold it record that. */
void MetaObjectDeleted(HGDIOBJ obj);

/* A checked metafile image: header and records within their sizes. */
bool MetaValid(const std::vector<BYTE> &bits);
HMETAFILE MetaNew(std::vector<BYTE> bits);
MetaFileObj *MetaGet(HMETAFILE h);

} // namespace lv
