/* The CMYK table and the conversions between RGB and CMYK rows. CMYK to
 * RGB never calls the kit per pixel: the grid holds each cell's lower and
 * upper corner, Faster takes the upper corner and Smoother interpolates
 * along the diagonal, and black comes from the dark-tone and paper
 * tables. RGB to CMYK calls the kit for each row. */
#include "cmstable.h"

#include "appinstance.h"
#include "inipaths.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progress.h"

#include <cstring>

// Converts pixel rows between RGB and CMYK and keeps the shared record, CmykTable, that both
// directions work from. CmsLoadCmykTable prepares it: it rebuilds the black curves, then takes the
// grid from the cache file or runs sample points through the kit. The CMYK to RGB functions read
// that grid and fall back to plain arithmetic while it is not valid. The opposite direction opens
// its transforms on first use and keeps them in the same record. Stamps tie the grid and the black
// curves to the ink tables they were built with.
CmykTableRec CmykTable = {0, FALSE, INK_DEFAULT_STAMP, {}, INK_DEFAULT_STAMP, 0, 0, 0, FALSE};

namespace {

const WORD kIdsCreating = 5763;
const UINT kMsgKitText = 730;
// One plane needs 33 x 33 cells of two 4-byte pixels, 8712 bytes.
const DWORD kScratchBytes = 10000;
const WORD kPlane = CMYK_GRID * CMYK_GRID;

// Level 32 would be 256, which does not fit a byte, and becomes 255.
BYTE Level(int n) { return (BYTE)(n >= 32 ? 255 : 8 * n); }
// The upper corner is one level on: cell 30 runs from 240 to 248, cell 31 from 248 to 255.
BYTE Neighbour(int n) { return (BYTE)(n >= 31 ? 255 : 8 * (n + 1)); }

KCMLAYOUT Layout(LONG channels, LONG pixelStride, LONG lines, LONG perLine, LONG lineStride, BYTE FAR *first) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8, l.channels = channels, l.bitsPerSample = 8;
  // A zero lineStride means packed lines. The channel pointers set below assume interleaved bytes;
  // callers with separate planes replace them.
  l.pixelStride = pixelStride, l.lineStride = lineStride ? lineStride : pixelStride * perLine;
  l.lineCount = lines, l.pixelsPerLine = perLine;
  for (LONG c = 0; c < channels; c++)
    l.channel[c].data = first + c;
  return l;
}

KCMSTATUS Evaluate(KCMXFORM x, const KCMLAYOUT &in, const KCMLAYOUT &out) {
  return x ? _KCMEVALUATEXFORM(x, &in, &out) : KCM_ERR_BAD_HANDLE;
}

void ShowKitTextOnce(KCMSTATUS code) {
  // Conversion goes row by row, so without the flag one kit error could bring up a message for
  // each row. CmsLoadCmykTable clears it.
  if (CmykTable.errorShown)
    return;
  CmykTable.errorShown = TRUE;
  char text[KCM_TEXT_BYTES] = "";
  _KCMGETERRORTEXT(code, text);
  MsgBoxById(0, kMsgKitText, (LPARAM)text, 0);
}

void Drop(KCMXFORM *x) {
  if (*x) {
    _KCMDEACTIVATEXFORM(*x);
    _KCMFREEXFORM(*x);
  }
  *x = 0;
}

KCMSTATUS Configured(DWORD kind, short device, KCMXFORM *x) {
  KCMSTATUS r = _KCMGETCONFIGUREDXFORM(kind, (DWORD)device, x);
  if (r == KCM_SUCCESS)
    r = _KCMACTIVATEXFORM(*x);
  // Callers start with *x at 0, so Drop has nothing to release if the kit gave no handle.
  if (r != KCM_SUCCESS)
    Drop(x);
  return r;
}

// A non-null result holds a lock that the caller must release with GlobalUnlock.
LPBYTE TableBytes(void) { return CmykTable.block ? (LPBYTE)GlobalLock(CmykTable.block) : nullptr; }

// A cell is 8 bytes, the lower corner at 0 to 2 and the upper at 4 to 6. Cyan varies fastest: c =
// 1, m = 2, y = 3 is cell (3 * 33 + 2) * 33 + 1 = 3334, at byte 26672.
const BYTE *Entry(LPBYTE t, int c, int m, int y) { return t + 8L * ((y * CMYK_GRID + m) * CMYK_GRID + c); }

/* One pixel to red, green, blue by the chosen method. */
void Lookup(LPBYTE t, const BYTE FAR *p, BYTE out[3], BOOL smoother) {
  const BYTE *e = Entry(t, p[0] >> 3, p[1] >> 3, p[2] >> 3);
  BYTE k = p[3];
  if (!smoother) {
    // The product is at most 65025 and fits a WORD; 200 with a paper value of 255 gives 51000 >> 8
    // = 199.
    for (int i = 0; i < 3; i++)
      out[i] = (BYTE)((WORD)(e[4 + i] * CmykTable.black[3 + i][k]) >> 8);
    return;
  }
  // h adds the three remainders, 0 to 21, out of 24 for the whole diagonal. Bytes 12, 20 and 4
  // give 4 + 4 + 4 = 12, so corner values 100 and 148 give 100 + 12 * 48 / 24 = 124.
  int h = (p[0] & 7) + (p[1] & 7) + (p[2] & 7);
  for (int i = 0; i < 3; i++) {
    WORD x = h ? (WORD)(e[i] + (h * (e[i + 4] - e[i])) / 24) : e[i];
    // x weighs the paper curve against the dark one, and the weights add to 255, which keeps the
    // sum within a WORD. With x = 124, paper 200 and dark 80, mix is (24800 + 10480) >> 8 = 137
    // and the result 124 * 137 >> 8 = 66.
    WORD mix = (WORD)(((WORD)(x * CmykTable.black[3 + i][k]) + (WORD)((255 - x) * CmykTable.black[i][k])) >> 8);
    out[i] = (BYTE)((WORD)(x * (mix & 255)) >> 8);
  }
}

/* Rows share this: a pixel like the one before (by cell and black for
 * Faster, whole for Smoother) repeats its result. */
void CmykRow(const BYTE FAR *cmyk, LPBYTE out, WORD count, BOOL bgr) {
  LPBYTE t = CmykTable.valid ? TableBytes() : nullptr;
  if (!t) {
    /* No table (the kit refused it): each ink darkens its channel with the
     * black, so CMYK documents still show rather than leave rows unwritten. */
    for (WORD i = 0; i < count; i++, cmyk += 4, out += 3)
      for (int c = 0; c < 3; c++)
        out[bgr ? 2 - c : c] = (BYTE)((cmyk[c] * cmyk[3] + 127) / 255);
    return;
  }
  BOOL smoother = PrefsSettings.cmykPreview != 0;
  BYTE rgb[3] = {0, 0, 0};
  DWORD lastKey = 0;
  for (WORD i = 0; i < count; i++, cmyk += 4, out += 3) {
    // Faster ignores the low three bits, so cyan 16 and 23 share a key; Smoother interpolates with
    // them and needs whole bytes.
    DWORD key = smoother ? (DWORD)cmyk[0] | ((DWORD)cmyk[1] << 8) | ((DWORD)cmyk[2] << 16) | ((DWORD)cmyk[3] << 24)
                         : (DWORD)(cmyk[0] >> 3) | ((DWORD)(cmyk[1] >> 3) << 8) | ((DWORD)(cmyk[2] >> 3) << 16) |
                               ((DWORD)cmyk[3] << 24);
    // A first pixel of four zero bytes has key 0, the same as the initial lastKey, hence the test
    // on i.
    if (i == 0 || key != lastKey)
      Lookup(t, cmyk, rgb, smoother);
    lastKey = key;
    out[bgr ? 2 : 0] = rgb[0], out[1] = rgb[1], out[bgr ? 0 : 2] = rgb[2];
  }
  GlobalUnlock(CmykTable.block);
}

BOOL DefaultInk(void) { return InkTablesStamp == INK_DEFAULT_STAMP; }

BOOL ReadTableFile(LPBYTE t) {
  char path[260];
  CmsTablePath(path, sizeof path);
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_READ);
  if (f == HFILE_ERROR)
    return FALSE;
  long got = _hread(f, t, CMYK_TABLE_BYTES);
  BYTE extra;
  // A further byte must not be readable, so both a shorter and a longer file are refused. The
  // block may then be partly overwritten, and the caller builds the grid over it.
  BOOL exact = got == CMYK_TABLE_BYTES && _lread(f, &extra, 1) == 0;
  _lclose(f);
  return exact;
}

void WriteTableFile(LPBYTE t) {
  char path[260];
  CmsTablePath(path, sizeof path);
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (f == HFILE_ERROR)
    return;
  _hwrite(f, (LPCSTR)t, CMYK_TABLE_BYTES);
  _lclose(f);
}

/* Both corners of every cell of the plane, through the inverse ink curves
 * unless they are the default. */
void FillPlane(LPBYTE scratch, int y, LPBYTE ink) {
  LPBYTE p = scratch;
  for (int m = 0; m < CMYK_GRID; m++)
    for (int c = 0; c < CMYK_GRID; c++, p += 8) {
      // Black is 255, no ink, in both corners; its effect is added from CmykTable.black in Lookup.
      p[0] = Level(c), p[1] = Level(m), p[2] = Level(y), p[3] = 255;
      p[4] = Neighbour(c), p[5] = Neighbour(m), p[6] = Neighbour(y), p[7] = 255;
      // Bytes are inverted to ink amounts for the table and back again. b % 4 sends bytes 4 to 6
      // to plates 0 to 2. This reads the first 256 entries of a plate, while ColorApplyInkRow
      // reads the next 256.
      if (ink)
        for (int b = 0; b < 7; b++)
          if (b != 3)
            p[b] = (BYTE)(255 - ink[(b % 4) * INK_PLATE_BYTES + 255 - p[b]]);
    }
}

/* The grid through the kind-8 transform; FALSE after a kit error. */
BOOL BuildGrid(LPBYTE t, LPBYTE scratch) {
  KCMSTATUS r = KCM_ERR_NOT_CONFIGURED;
  Drop(&CmykTable.reverseXform);
  if (CmsDeviceSlots.cmyk < CMS_DEVICES)
    r = Configured(KCM_KIND_OUTPUT_TO_STORAGE, CmsDeviceSlots.cmyk, &CmykTable.reverseXform);
  if (r != KCM_SUCCESS) {
    ShowKitTextOnce(r);
    return FALSE;
  }
  ProgressBegin(MAKEINTRESOURCE(kIdsCreating), 1088, FALSE);
  // The curves are skipped only if the ink is the default now and was at the last build. A return
  // to the default still locks the tables once, which is what brings the stamp up to date below.
  LPBYTE ink = DefaultInk() && CmykTable.stamp == INK_DEFAULT_STAMP ? nullptr : (LPBYTE)GlobalLock(InkTables);
  for (int y = 0; y < CMYK_GRID && r == KCM_SUCCESS; y++) {
    ProgressStep(33L * (y + 1));
    FillPlane(scratch, y, ink);
    // The corners of a cell are consecutive pixels, so a line is 2 * 1089 = 2178 pixels of 4
    // bytes, 8712 in all. The output has three channels but keeps the 4-byte stride, which gives
    // the cell layout Entry expects.
    KCMLAYOUT in = Layout(4, 4, 1, 2 * kPlane, 8712, scratch);
    KCMLAYOUT out = Layout(3, 4, 1, 2 * kPlane, 8712, t + 8L * kPlane * y);
    r = Evaluate(CmykTable.reverseXform, in, out);
  }
  if (ink) {
    GlobalUnlock(InkTables);
    // The stored stamp lacks DOTGAIN_EDITED, so while InkTablesStamp carries that bit the two
    // differ and CmsLoadCmykTable builds the grid again.
    CmykTable.stamp = (WORD)(InkTablesStamp & ~DOTGAIN_EDITED);
  }
  ProgressEnd(TRUE);
  Drop(&CmykTable.reverseXform);
  if (r != KCM_SUCCESS)
    ShowKitTextOnce(r);
  return r == KCM_SUCCESS;
}

}  // namespace

void CmsTablePath(LPSTR path, int size) {
  char dir[INI_PATH_MAX];
  lstrcpyn(dir, IniPaths.privateIni, sizeof dir);
  char *slash = std::strrchr(dir, '\\');
  if (slash)
    *slash = '\0';
  wsprintf(path, "%s\\KVSEP.TBL", dir);
  path[size - 1] = '\0';
}

// A later load that would have read the file has to build the grid; a valid grid in memory is not
// touched.
void CmsDeleteTableFile(void) {
  char path[260];
  CmsTablePath(path, sizeof path);
  OFSTRUCT of;
  OpenFile(path, &of, OF_DELETE);
}

const CmsDeviceRecord FAR *CmsCmykDeviceRecord(short device) {
  if (device < 0 || device >= CMS_DEVICES || !CmsSession.slots)
    return nullptr;
  const CmsSlotRecord FAR *s = CmsSlot(device, KCM_KIND_OUTPUT_TO_STORAGE);
  return s->inFound ? &CmsSession.devices[s->inRecord] : nullptr;
}

void CmsSaveCmykDeviceKeys(void) {
  const CmsDeviceRecord FAR *r = CmsCmykDeviceRecord(CmsDeviceSlots.cmyk);
  if (!r)
    return;
  char key[16];
  LoadString(AppInstance, CMS_IDS_KEY_MFG, key, sizeof key);
  WritePrivateProfileString("UI", key, r->brand, IniPaths.privateIni);
  LoadString(AppInstance, CMS_IDS_KEY_MDL, key, sizeof key);
  WritePrivateProfileString("UI", key, r->model, IniPaths.privateIni);
}

KCMXFORM CmsGetOutputXform(BOOL cmykDevice) {
  // The print device is taken only when the caller does not ask for the CMYK device and one is
  // set.
  BYTE device = cmykDevice || CmsDeviceSlots.print == CMS_NO_DEVICE ? CmsDeviceSlots.cmyk : CmsDeviceSlots.print;
  KCMXFORM x = 0;
  KCMSTATUS r = _KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, device, &x);
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_NUMBER;
  // Callers lay out four output channels, so a transform to another space is released and the CMYK
  // device's is taken instead.
  if (r == KCM_SUCCESS && (_KCMGETATTRIBUTE(x, KCM_ATTR_OUT_SPACE, &v) != KCM_SUCCESS || v.u.number != KCM_SPACE_CMYK)) {
    _KCMFREEXFORM(x);
    x = 0;
    r = _KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, CmsDeviceSlots.cmyk, &x);
  }
  if (r != KCM_SUCCESS) {
    char text[KCM_TEXT_BYTES];
    _KCMGETERRORTEXT(r, text);
    MessageBeep(0);
  }
  return x;
}

void ColorCmykRowToRgb(const BYTE FAR *cmyk, LPBYTE rgb, WORD count) { CmykRow(cmyk, rgb, count, FALSE); }

void ColorCmykRowToBgr(const BYTE FAR *cmyk, LPBYTE bgr, WORD count) { CmykRow(cmyk, bgr, count, TRUE); }

void ColorRgbRowToCmyk(const BYTE FAR *rgb, LPBYTE cmyk, WORD count) {
  // Opened on first use and kept until CmsBuildBlackTables drops it. A failed activation sets it
  // back to 0, so Evaluate reports an error and the next row tries again.
  if (!CmykTable.cmykXform && (CmykTable.cmykXform = CmsGetOutputXform(TRUE)) != 0 &&
      _KCMACTIVATEXFORM(CmykTable.cmykXform) != KCM_SUCCESS)
    Drop(&CmykTable.cmykXform);
  KCMLAYOUT in = Layout(3, 3, 1, count, 0, (BYTE FAR *)rgb), out = Layout(4, 4, 1, count, 0, cmyk);
  KCMSTATUS r = Evaluate(CmykTable.cmykXform, in, out);
  if (r != KCM_SUCCESS) {
    // 255 is no ink, so a failed row comes out blank instead of keeping old bytes.
    std::memset(cmyk, 255, 4L * count);
    ShowKitTextOnce(r);
    return;
  }
  if (!DefaultInk())
    ColorApplyInk(cmyk, count);
}

void ColorRgbRowToCmykPlanes(const BYTE FAR *rgb, const CmykPlanes *planes, WORD count) {
  if (!CmykTable.plateXform && (CmykTable.plateXform = CmsGetOutputXform(FALSE)) != 0 &&
      _KCMACTIVATEXFORM(CmykTable.plateXform) != KCM_SUCCESS)
    Drop(&CmykTable.plateXform);
  // Pixel stride 1 makes each channel a separate run of count bytes; the loop below gives each its
  // own plane.
  KCMLAYOUT in = Layout(3, 3, 1, count, 0, (BYTE FAR *)rgb), out = Layout(4, 1, 1, count, count, planes->plane[0]);
  for (int p = 0; p < 4; p++)
    out.channel[p].data = planes->plane[p];
  KCMSTATUS r = Evaluate(CmykTable.plateXform, in, out);
  if (r != KCM_SUCCESS) {
    for (int p = 0; p < 4; p++)
      std::memset(planes->plane[p], 255, count);
    ShowKitTextOnce(r);
    return;
  }
  if (!DefaultInk())
    ColorApplyInkPlanes(planes, count);
}

void ColorApplyInkPlanes(const CmykPlanes *planes, WORD count) {
  LPBYTE ink = InkTables ? (LPBYTE)GlobalLock(InkTables) : nullptr;
  if (!ink)
    return;
  // 511 - v is 256 plus the ink amount 255 - v: stored 200 is ink 55, read at entry 311 of the
  // plate.
  for (int p = 0; p < 4; p++)
    for (WORD i = 0; i < count; i++)
      planes->plane[p][i] = (BYTE)(255 - ink[p * INK_PLATE_BYTES + 511 - planes->plane[p][i]]);
  GlobalUnlock(InkTables);
}

// A remainder of fewer than four bytes is left unchanged.
void ColorApplyInkBuffer(LPBYTE cmyk, DWORD bytes) { ColorApplyInkRow(cmyk, bytes / 4); }

void ColorApplyInk(LPBYTE cmyk, WORD count) { ColorApplyInkRow(cmyk, count); }

void ColorApplyInkRow(LPBYTE cmyk, DWORD count) {
  LPBYTE ink = InkTables ? (LPBYTE)GlobalLock(InkTables) : nullptr;
  if (!ink)
    return;
  for (DWORD i = 0; i < count; i++, cmyk += 4)
    for (int p = 0; p < 4; p++)
      cmyk[p] = (BYTE)(255 - ink[p * INK_PLATE_BYTES + 511 - cmyk[p]]);
  GlobalUnlock(InkTables);
}

void ColorRgbToCmykInk(const BYTE *rgb, WORD *ink) {
  BYTE cmyk[4];
  ColorRgbRowToCmyk(rgb, cmyk, 1);
  for (int p = 0; p < 4; p++)
    ink[p] = (WORD)(255 - cmyk[p]);
}

void ColorCmykInkToRgb(const WORD *ink, LPBYTE rgb) {
  BYTE cmyk[4];
  // Only the low byte of the ink word counts; ink 55 becomes the stored byte 200.
  for (int p = 0; p < 4; p++)
    cmyk[p] = (BYTE)~(BYTE)ink[p];
  ColorCmykRowToRgb(cmyk, rgb, 1);
}

short CmsBuildBlackTables(void) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4200);
  LPBYTE a = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!a) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  LPBYTE area0 = a, area1 = a + 1024, area2 = a + 2048, area3 = a + 3072;
  KCMXFORM to = 0, back = 0;
  // Dropping cmykXform makes the next ColorRgbRowToCmyk fetch the transform configured by then.
  Drop(&CmykTable.reverseXform);
  Drop(&CmykTable.cmykXform);
  KCMSTATUS r = Configured(KCM_KIND_OUTPUT_TO_STORAGE, CmsDeviceSlots.cmyk, &back);
  if (r == KCM_SUCCESS)
    r = Configured(KCM_KIND_STORAGE_TO_OUTPUT, CmsDeviceSlots.cmyk, &to);
  // 768 bytes are 256 equal pixels of gray 63. Their CMYK mix, with black replaced by a ramp of 0
  // to 255, goes back to RGB and shows how a dark tone changes with black.
  std::memset(area0, 63, 768);
  if (r == KCM_SUCCESS)
    r = Evaluate(to, Layout(3, 3, 1, 256, 0, area0), Layout(4, 4, 1, 256, 0, area1));
  std::memcpy(area2, area1, 1024);
  for (int i = 0; i < 256; i++)
    area2[4 * i + 3] = (BYTE)i;
  if (r == KCM_SUCCESS)
    r = Evaluate(back, Layout(4, 4, 1, 256, 0, area2), Layout(3, 3, 1, 256, 0, area3));
  // The same black ramp with no other ink gives the paper curves, written straight into black[3]
  // to black[5].
  std::memset(area2, 255, 1024);
  for (int i = 0; i < 256; i++)
    area2[4 * i + 3] = (BYTE)i;
  KCMLAYOUT paper = Layout(3, 1, 1, 256, 256, CmykTable.black[3]);
  for (int c = 0; c < 3; c++)
    paper.channel[c].data = CmykTable.black[3 + c];
  if (r == KCM_SUCCESS)
    r = Evaluate(back, Layout(4, 4, 1, 256, 0, area2), paper);
  Drop(&to);
  Drop(&back);
  if (r != KCM_SUCCESS) {
    ShowKitTextOnce(r);
    GlobalUnlock(block), GlobalFree(block);
    return 0;
  }
  for (int c = 0; c < 3; c++) {
    for (int i = 1; i < 255; i++) {
      BYTE v = area3[3 * i + c];
      // Scales so that the starting gray, 63, means full brightness: 62 gives 62 * 256 / 63 = 251,
      // and 63 or more gives 255.
      CmykTable.black[c][i] = (BYTE)(v < 63 ? (v * 256) / 63 : 255);
    }
    CmykTable.black[c][255] = 255;
    CmsTableMakeMonotone(CmykTable.black[c], 40, 255);
  }
  if (!(DefaultInk() && CmykTable.blackStamp == INK_DEFAULT_STAMP) && InkTables) {
    LPBYTE inverse = (LPBYTE)GlobalLock(InkTables) + 3 * INK_PLATE_BYTES;
    for (auto &table : CmykTable.black) {
      // The copy is needed because the loop would otherwise read entries it has already replaced.
      // Entry 255 - w stands for ink w and takes the value at the ink amount the inverse curve
      // gives for w.
      BYTE old[256];
      std::memcpy(old, table, 256);
      for (int w = 0; w < 256; w++)
        table[255 - w] = old[255 - inverse[w]];
      CmsTableMakeMonotone(table, 0, 255);
    }
    GlobalUnlock(InkTables);
    CmykTable.blackStamp = (WORD)(InkTablesStamp & ~DOTGAIN_EDITED);
  }
  GlobalUnlock(block), GlobalFree(block);
  return 1;
}

short CmsLoadCmykTable(BOOL force) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  // The grid block is allocated once and kept for later loads; the scratch block lasts for this
  // call.
  if (!CmykTable.block)
    CmykTable.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, CMYK_TABLE_BYTES);
  HGLOBAL scratchBlock = CmykTable.block ? GlobalAlloc(GMEM_MOVEABLE, kScratchBytes) : 0;
  if (!scratchBlock) {
    SetCursor(cursor);
    return 0;
  }
  short r = 1;
  CmykTable.errorShown = FALSE;
  if (!force && InkTablesStamp == CmykTable.stamp && CmykTable.valid) {
    r = 2;
  } else {
    // ReadTableFile fills only the grid block, so the black curves are computed here whether the
    // grid is then read or built.
    CmsBuildBlackTables();
    LPBYTE t = TableBytes();
    if (!force && InkTablesStamp == CmykTable.stamp && ReadTableFile(t)) {
      CmykTable.valid = TRUE;
    } else {
      LPBYTE scratch = (LPBYTE)GlobalLock(scratchBlock);
      CmykTable.valid = BuildGrid(t, scratch);
      GlobalUnlock(scratchBlock);
      if (CmykTable.valid) {
        WriteTableFile(t);
        CmsSaveCmykDeviceKeys();
      } else {
        r = 0;
      }
    }
    GlobalUnlock(CmykTable.block);
  }
  GlobalFree(scratchBlock);
  SetCursor(cursor);
  return r;
}
