/* JFIF stream writer and marker parser. The writer puts the fixed
 * sequence of marker segments before the first band and EOI after the
 * last; the parser reads the segments up to the start of scan, fills the
 * session block and its table areas, and leaves the stream at the first
 * entropy-coded byte. */
#include "jepstate.h"

#include <cstring>

static const char kCompany[] = "Korva Software Corp.";

/* ---- writing ---- */

/* Numbers the distinct tables of one kind in order of first use. */
static short NumberTables(int n, int kind, const BYTE *const *tables, WORD number[4], int *distinct) {
  WORD count = (WORD)n, map[4];
  short rc = XUJEPGETUNIQUETABLES(&count, kind, tables, map);
  if (rc)
    return rc;
  int next = 0;
  for (int c = 0; c < n; c++)
    number[c] = map[c] == c ? (WORD)next++ : number[map[c]];
  *distinct = next;
  return JEP_OK;
}

static short Marker(BYTE code, DWORD length) {
  BYTE head[4] = {0xFF, code, (BYTE)(length >> 8), (BYTE)length};
  return JepWriteBytes(head, length ? 4 : 2, JEP_POS_CURRENT);
}

static short HuffmanTable(BYTE classId, const BYTE *table) {
  WORD size;
  short rc = JepTableBytes((classId & 0x10) ? JEPTABLE_AC : JEPTABLE_DC, table, &size);
  if (rc)
    return rc;
  if ((rc = JepWriteBytes(&classId, 1, JEP_POS_CURRENT)) != 0)
    return rc;
  return JepWriteBytes(table, size, JEP_POS_CURRENT);
}

/* APP1 or COM segment supplied by the write-marker call-back; a segment
 * never claims more bytes than the call-back makes available. */
static short ExtraSegment(BYTE code) {
  WORD a = 0, b = 0;
  LPBYTE data = nullptr;
  short rc = gJep.procs.writeMarker(code, &a, &b, &data);
  if (rc || a < 2)
    return rc;
  WORD payload = a - 2;
  if (!data)
    payload = 0;
  else if (payload > b)
    payload = b;
  if ((rc = Marker(code, payload + 2u)) != 0)
    return rc;
  return payload ? JepWriteBytes(data, payload, JEP_POS_CURRENT) : JEP_OK;
}

static short App0(void) {
  const JpegParams &b = gJep.blk;
  WORD tw = 0, th = 0;
  LPBYTE thumb = nullptr;
  if (gJep.procs.writeMarker) {
    WORD a = 0, avail = 0;
    short rc = gJep.procs.writeMarker(0xE0, &a, &avail, &thumb);
    if (rc)
      return rc;
    tw = a >> 8;
    th = a & 0xFF;
    /* A thumbnail the segment cannot hold, or the call-back does not
     * supply in full, is left out. */
    DWORD bytes = 3ul * tw * th;
    if (!thumb || bytes > avail || 16 + bytes > 65535)
      tw = th = 0;
  }
  DWORD bytes = 3ul * tw * th;
  BYTE payload[14] = {'J', 'F', 'I', 'F', 0, 1, 0, (BYTE)b.densityUnits,
                      (BYTE)(b.xDensity >> 8), (BYTE)b.xDensity, (BYTE)(b.yDensity >> 8), (BYTE)b.yDensity,
                      (BYTE)tw, (BYTE)th};
  short rc = Marker(0xE0, 16 + bytes);
  if (rc == JEP_OK)
    rc = JepWriteBytes(payload, sizeof payload, JEP_POS_CURRENT);
  if (rc == JEP_OK && bytes)
    rc = JepWriteBytes(thumb, bytes, JEP_POS_CURRENT);
  return rc;
}

short JfifWriteHeaders(void) {
  const JpegParams &b = gJep.blk;
  int n;
  switch (b.colourModel) {
  case 0: n = 3; break;
  case 1: n = 1; break;
  case 3: n = 4; break;
  default: return JEPERR_MODEL;
  }
  WORD qNum[4], dcNum[4], acNum[4];
  int qCount, dcCount, acCount;
  short rc = NumberTables(n, JEPTABLE_QUANT, gJep.quant, qNum, &qCount);
  if (rc == JEP_OK)
    rc = NumberTables(n, JEPTABLE_DC, gJep.dc, dcNum, &dcCount);
  if (rc == JEP_OK)
    rc = NumberTables(n, JEPTABLE_AC, gJep.ac, acNum, &acCount);
  if (rc)
    return rc;
  if ((rc = Marker(0xD8, 0)) != 0 || (rc = App0()) != 0)
    return rc;
  if ((rc = Marker(0xFE, sizeof kCompany + 2)) != 0 || (rc = JepWriteBytes(kCompany, sizeof kCompany, JEP_POS_CURRENT)) != 0)
    return rc;
  if ((rc = Marker(0xDB, 65ul * qCount + 2)) != 0)
    return rc;
  for (int c = 0; c < n; c++) {
    bool first = true;
    for (int k = 0; k < c; k++)
      first = first && qNum[k] != qNum[c];
    BYTE id = (BYTE)qNum[c];
    if (first && ((rc = JepWriteBytes(&id, 1, JEP_POS_CURRENT)) != 0 || (rc = JepWriteBytes(gJep.quant[c], 64, JEP_POS_CURRENT)) != 0))
      return rc;
  }
  if (b.restartInterval) {
    BYTE dri[2] = {(BYTE)(b.restartInterval >> 8), (BYTE)b.restartInterval};
    if ((rc = Marker(0xDD, 4)) != 0 || (rc = JepWriteBytes(dri, 2, JEP_POS_CURRENT)) != 0)
      return rc;
  }
  if (gJep.procs.writeMarker && ((rc = ExtraSegment(0xE1)) != 0 || (rc = ExtraSegment(0xFE)) != 0))
    return rc;
  if (acCount > 2)
    return JEPERR_ACTABLE;
  if (dcCount > 2)
    return JEPERR_DCTABLE;
  DWORD length = 2;
  for (int c = 0; c < n; c++) {
    WORD size;
    bool firstDc = true, firstAc = true;
    for (int k = 0; k < c; k++) {
      firstDc = firstDc && dcNum[k] != dcNum[c];
      firstAc = firstAc && acNum[k] != acNum[c];
    }
    if (firstDc && JepTableBytes(JEPTABLE_DC, gJep.dc[c], &size) == 0)
      length += 1 + size;
    if (firstAc && JepTableBytes(JEPTABLE_AC, gJep.ac[c], &size) == 0)
      length += 1 + size;
  }
  if ((rc = Marker(0xC4, length)) != 0)
    return rc;
  for (int pass = 0; pass < 2; pass++)
    for (int c = 0; c < n; c++) {
      const WORD *num = pass ? acNum : dcNum;
      bool first = true;
      for (int k = 0; k < c; k++)
        first = first && num[k] != num[c];
      if (first && (rc = HuffmanTable((BYTE)((pass ? 0x10 : 0) | num[c]), pass ? gJep.ac[c] : gJep.dc[c])) != 0)
        return rc;
    }
  BYTE sof[6 + 12] = {8, (BYTE)(b.height >> 8), (BYTE)b.height, (BYTE)(b.width >> 8), (BYTE)b.width, (BYTE)n};
  for (int c = 0; c < n; c++) {
    sof[6 + 3 * c] = (BYTE)(c + 1);
    sof[7 + 3 * c] = (BYTE)((b.hSampling[c] << 4) | (b.vSampling[c] & 15));
    sof[8 + 3 * c] = (BYTE)qNum[c];
  }
  if ((rc = Marker(0xC0, 8 + 3ul * n)) != 0 || (rc = JepWriteBytes(sof, 6 + 3 * n, JEP_POS_CURRENT)) != 0)
    return rc;
  BYTE sos[1 + 8 + 3] = {(BYTE)n};
  for (int c = 0; c < n; c++) {
    sos[1 + 2 * c] = (BYTE)(c + 1);
    sos[2 + 2 * c] = (BYTE)((dcNum[c] << 4) | acNum[c]);
  }
  sos[1 + 2 * n] = 0;
  sos[2 + 2 * n] = 63;
  sos[3 + 2 * n] = 0;
  if ((rc = Marker(0xDA, 6 + 2ul * n)) != 0)
    return rc;
  return JepWriteBytes(sos, 4 + 2 * n, JEP_POS_CURRENT);
}

short JfifWriteTrailer(void) { return Marker(0xD9, 0); }

/* ---- parsing ---- */

namespace {

struct ParseState {
  bool noApp0;         /* the stream did not start with SOI then APP0 */
  bool jfifTaken;      /* a JFIF header has been taken */
  int components;      /* of SOF0; 0 before it */
  int adobeTransform;  /* of an Adobe APP14 segment; -1 without one */
  int qSel[4], dcSel[4], acSel[4];
  bool qDefined[4], dcDefined[2], acDefined[2];
};

ParseState gParse;

/* Reads exactly n bytes or reports what arrived. */
short ReadFull(BYTE *dst, WORD n, short shortCode) {
  WORD got;
  short rc = JepReadBytes(dst, n, &got);
  if (rc)
    return rc;
  return got == n ? JEP_OK : shortCode;
}

short ReadLength(WORD *payload) {
  BYTE len[2];
  short rc = ReadFull(len, 2, JEPERR_STREAM);
  if (rc)
    return rc;
  WORD length = (WORD)((len[0] << 8) | len[1]);
  if (length < 2)
    return JEPERR_STREAM;
  *payload = length - 2;
  return JEP_OK;
}

short ReadFrame(WORD length) {
  BYTE s[20];
  JpegParams &b = gJep.blk;
  if (length > 20 || length < 6)
    return JEPERR_STREAM;
  short rc = ReadFull(s, length, JEPERR_SHORTSEGMENT);
  if (rc)
    return rc;
  if (s[0] != 8)
    return JEPERR_STREAM;
  int n = s[5];
  if ((n != 1 && n != 3 && n != 4) || length < 6 + 3 * n)
    return JEPERR_STREAM;
  b.height = (WORD)((s[1] << 8) | s[2]);
  b.width = (WORD)((s[3] << 8) | s[4]);
  if (n == 1) {
    b.colourModel = 1;
    b.pixelLayout = 1;
    for (int i = 0; i < 4; i++) {
      b.componentBits[i] = i == 0 ? 8 : 0;
      b.componentPadBits[i] = 0;
    }
  } else if (n == 3) {
    b.colourModel = 0;
  } else {
    b.colourModel = 3;
    b.pixelLayout = 2;
    for (int i = 0; i < 4; i++) {
      b.componentBits[i] = 8;
      b.componentPadBits[i] = 0;
    }
  }
  for (int c = 0; c < 4; c++) {
    if (c < n) {
      const BYTE *e = s + 6 + 3 * c;
      b.hSampling[c] = e[1] >> 4;
      b.vSampling[c] = e[1] & 15;
      if (e[2] > 3)
        return JEPERR_STREAM;
      gParse.qSel[c] = e[2];
    } else {
      b.hSampling[c] = b.vSampling[c] = 0;
    }
  }
  gParse.components = n;
  return JEP_OK;
}

short ReadScan(WORD length) {
  BYTE s[12];
  if (length > 12)
    return JEPERR_STREAM;
  short rc = ReadFull(s, length, JEPERR_SHORTSEGMENT);
  if (rc)
    return rc;
  int n = length ? s[0] : 0;
  if (gParse.components == 0 || n != gParse.components || length < 4 + 2 * n)
    return JEPERR_STREAM;
  for (int c = 0; c < n; c++) {
    int td = s[2 + 2 * c] >> 4, ta = s[2 + 2 * c] & 15;
    if (td > 1 || ta > 1)
      return JEPERR_STREAM;
    gParse.dcSel[c] = td;
    gParse.acSel[c] = ta;
  }
  return JEP_OK;
}

short ReadQuant(WORD length) {
  if (length > 260 || length % 65)
    return JEPERR_STREAM;
  for (; length; length -= 65) {
    BYTE pq;
    short rc = ReadFull(&pq, 1, JEPERR_SHORTSEGMENT);
    if (rc)
      return rc;
    if (pq > 3)
      return JEPERR_STREAM;
    if ((rc = ReadFull(gJep.quantArea[pq], 64, JEPERR_SHORTSEGMENT)) != 0)
      return rc;
    gParse.qDefined[pq] = true;
  }
  return JEP_OK;
}

short ReadHuffman(WORD length) {
  if (length > 416)
    return JEPERR_STREAM;
  bool seen[4] = {};
  long rest = length;
  while (rest > 0) {
    BYTE head[17];
    short rc = ReadFull(head, 17, JEPERR_SHORTSEGMENT);
    if (rc)
      return rc;
    BYTE tc = head[0];
    if (tc != 0x00 && tc != 0x01 && tc != 0x10 && tc != 0x11)
      return JEPERR_STREAM;
    bool ac = tc & 0x10;
    int slot = tc & 1, which = (ac ? 2 : 0) + slot;
    if (seen[which])
      return JEPERR_STREAM;
    seen[which] = true;
    int sum = 0;
    for (int i = 1; i <= 16; i++)
      sum += head[i];
    if (sum > (ac ? 162 : 12) || !JepHuffmanFits(head + 1))
      return JEPERR_STREAM;
    rest -= 17 + sum;
    if (rest < 0)
      return JEPERR_STREAM;
    BYTE *area = ac ? gJep.acArea[slot] : gJep.dcArea[slot];
    std::memcpy(area, head + 1, 16);
    if ((rc = ReadFull(area + 16, (WORD)sum, JEPERR_SHORTSEGMENT)) != 0)
      return rc;
    (ac ? gParse.acDefined : gParse.dcDefined)[slot] = true;
  }
  return JEP_OK;
}

short ReadValue(WORD length, WORD *value) {
  BYTE s[32];
  if (length > 32 || length < 2)
    return JEPERR_STREAM;
  short rc = ReadFull(s, length, JEPERR_SHORTSEGMENT);
  if (rc)
    return rc;
  *value = (WORD)((s[0] << 8) | s[1]);
  return JEP_OK;
}

/* APPn and COM: the payload in in-place chunks, to the read-marker
 * call-back or skipped. */
short ReadApplication(BYTE marker, WORD length) {
  JpegParams &b = gJep.blk;
  WORD rest = length;
  bool first = true, several = false, thumbnail = false;
  short result = JEP_OK;
  while (rest) {
    LPBYTE chunk;
    WORD n = rest, mode = XUSTREAM_INPLACE_REQUEST;
    short rc = XUJEPGETCOMPRESSED(&chunk, JEP_POS_CURRENT, &n, &mode);
    if (rc)
      return rc;
    if (n == 0)
      return JEPERR_SHORTSEGMENT;
    rest -= n;
    LPBYTE give = chunk;
    WORD giveCount = n;
    if (first && marker == 0xE0 && n >= 14 && std::memcmp(chunk, "JFIF", 5) == 0) {
      b.densityUnits = chunk[7];
      b.xDensity = (WORD)((chunk[8] << 8) | chunk[9]);
      b.yDensity = (WORD)((chunk[10] << 8) | chunk[11]);
      if (n > 16 && !gParse.noApp0 && !gParse.jfifTaken) {
        gParse.jfifTaken = true;
        if (chunk[5] != 1)
          return JEPERR_STREAM;
        thumbnail = true;
        give = chunk + 14;
        giveCount = n - 14;
      }
    }
    if (first && marker == 0xEE && n >= 12 && std::memcmp(chunk, "Adobe", 5) == 0)
      gParse.adobeTransform = chunk[11];
    if (!first)
      several = true;
    first = false;
    if (gJep.procs.readMarker) {
      short cb = gJep.procs.readMarker(marker, length, giveCount, &give);
      if (marker == 0xFE && cb && !result)
        result = cb;
    }
  }
  if (gJep.procs.readMarker && (several || thumbnail)) {
    LPBYTE none = nullptr;
    short cb = gJep.procs.readMarker(marker, length, 0, &none);
    if (marker == 0xFE && cb && !result)
      result = cb;
  }
  return result;
}

/* Each component's tables by its selectors; every selected table must
 * have been defined by the stream. */
short ChooseTables(void) {
  JpegParams &b = gJep.blk;
  for (int c = 0; c < 4; c++) {
    if (c >= gParse.components) {
      b.quantTables[c] = b.dcTables[c] = b.acTables[c] = 0;
      continue;
    }
    if (!gParse.qDefined[gParse.qSel[c]] || !gParse.dcDefined[gParse.dcSel[c]] || !gParse.acDefined[gParse.acSel[c]])
      return JEPERR_STREAM;
    b.quantTables[c] = JepFarRef(gJep.quantArea[gParse.qSel[c]]);
    b.dcTables[c] = JepFarRef(gJep.dcArea[gParse.dcSel[c]]);
    b.acTables[c] = JepFarRef(gJep.acArea[gParse.acSel[c]]);
  }
  return JEP_OK;
}

} // namespace

short JfifParse(void) {
  gParse = ParseState{};
  gParse.adobeTransform = -1;
  BYTE m[2];
  short rc = ReadFull(m, 2, JEPERR_STREAM);
  if (rc)
    return rc;
  if (m[0] != 0xFF || (m[1] != 0xD8 && m[1] != 0xFE))
    return JEPERR_STREAM;
  if (m[1] == 0xD8) {
    if ((rc = ReadFull(m, 2, JEPERR_STREAM)) != 0)
      return rc;
    gParse.noApp0 = !(m[0] == 0xFF && m[1] == 0xE0);
  } else {
    gParse.noApp0 = true;
  }
  for (;;) {
    if (m[0] != 0xFF)
      return JEPERR_STREAM;
    BYTE code = m[1];
    if (code == 0xD8) {
      if ((rc = ReadFull(m, 2, JEPERR_STREAM)) != 0)
        return rc;
      continue;
    }
    if (code == 0xD9)
      return JEP_OK;
    WORD length;
    if ((rc = ReadLength(&length)) != 0)
      return rc;
    WORD value;
    switch (code) {
    case 0xC0: rc = ReadFrame(length); break;
    case 0xC4: rc = ReadHuffman(length); break;
    case 0xDB: rc = ReadQuant(length); break;
    case 0xDA:
      if ((rc = ReadScan(length)) != 0)
        return rc;
      gJep.ycck = gParse.components == 4 && gParse.adobeTransform == 2;
      return ChooseTables();
    case 0xDC:
      if ((rc = ReadValue(length, &value)) == 0)
        gJep.blk.height = value;
      break;
    case 0xDD:
      if ((rc = ReadValue(length, &value)) == 0)
        gJep.blk.restartInterval = value;
      break;
    case 0xFE: rc = ReadApplication(code, length); break;
    default:
      if (code >= 0xE0 && code <= 0xEF)
        rc = ReadApplication(code, length);
      else
        rc = JEPERR_STREAM;
      break;
    }
    if (rc)
      return rc;
    if ((rc = ReadFull(m, 2, JEPERR_STREAM)) != 0)
      return rc;
  }
}
