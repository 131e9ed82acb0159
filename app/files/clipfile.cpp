/* Clipboard and pattern files ("ZWIMAGE"): a 1786-byte header (the
 * content's description, the image and mask buffer headers, the palette)
 * followed by the image rows and then the mask rows, each stored row as
 * long as its buffer's row stride. The files come from earlier runs and
 * from users, so the reader checks every header word it uses against the
 * file and the buffers it makes before it reads a row. A named file is
 * written beside its target and put in its place once complete; the
 * clipboard file kept between runs goes to the Windows directory. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "filedata.h"
#include "progress.h"

#include <dos.h>

#include <cstring>

namespace {

// All failures are negative, so a caller can tell them from 1 for done and 0 for nothing to do;
// ClipAskSavePattern, for one, shows a message only when the result is below zero.
constexpr short kErrMemory = -1, kErrShortWrite = -2, kErrShortRead = -3, kErrOpen = -7, kErrForeign = -9,
                kErrCancel = -10;

constexpr UINT IDS_PROCESSING = 142;
// The writer stamps 200 on every file. 100 is only read, and then the header's own width, height,
// position and selection kind are not consulted.
constexpr WORD kVersion = 200, kOldVersion = 100;
constexpr WORD kKindClipboard = 1, kKindPattern = 3;
// Byte offsets into the header. The blocks sit close together: the image header's fourteen words
// fill 218 to 245 and the mask header begins at 246, while 256 palette entries of three bytes run
// from 986 to 1753, still inside the 1786 bytes.
constexpr WORD kOffVersion = 16, kOffKind = 18, kOffXRes = 20, kOffYRes = 22, kOffType = 150, kOffX = 158,
               kOffY = 160, kOffWidth = 162, kOffHeight = 164, kOffMaskFlag = 166, kOffSelKind = 168,
               kOffFullType = 172, kOffImageHeader = 218, kOffMaskHeader = 246, kOffImageData = 890,
               kOffMaskData = 894, kOffPalette = 986;
const char kMagic[] = "ZWIMAGE";

// Words are put together byte by byte, low byte first, so an odd offset or the machine's alignment
// does not matter: the bytes C8 00 give 200.
WORD GetW(const BYTE *p, WORD at) { return (WORD)(p[at] | p[at + 1] << 8); }
DWORD GetL(const BYTE *p, WORD at) { return GetW(p, at) | (DWORD)GetW(p, at + 2) << 16; }
void PutW(BYTE *p, WORD at, WORD v) {
  p[at] = (BYTE)v;
  p[at + 1] = (BYTE)(v >> 8);
}
void PutL(BYTE *p, WORD at, DWORD v) {
  PutW(p, at, (WORD)v);
  PutW(p, at + 2, (WORD)(v >> 16));
}

/* A buffer header as stored: the fourteen words of BufGetHeader, of
 * which the strip's bytes count by their low word. */
struct Stored {
  WORD bits, width, height, planes, align;
  DWORD stripBytes;
  WORD strips, rowsPerStrip, rowsLast, stride;
};

// The word at offset 12 is passed over on purpose; it is the same h[6] that WriteRows leaves out,
// so both directions compute row positions from the same values.
Stored ReadStored(const BYTE *h, WORD at) {
  Stored s;
  s.bits = GetW(h, at);
  s.width = GetW(h, at + 2);
  s.height = GetW(h, at + 4);
  s.planes = GetW(h, at + 6);
  s.align = GetW(h, at + 8);
  s.stripBytes = GetW(h, at + 10);
  s.strips = GetW(h, at + 14);
  s.rowsPerStrip = GetW(h, at + 16);
  s.rowsLast = GetW(h, at + 18);
  s.stride = GetW(h, at + 20);
  return s;
}

/* Where row lies after the data offset, and how far the data reach: the
 * full strips whole, then the rows of an incomplete last strip. */
long long RowAt(const Stored &s, WORD row) {
  // With 10 rows per strip, a stride of 100 and strips of 1024 bytes, row 23 lies at 2 * 1024 + 3
  // * 100 = 2348. rowsPerStrip must not be zero; StoredFits rejects that before anything read from
  // a file gets here.
  return (long long)(row / s.rowsPerStrip) * s.stripBytes + (long long)(row % s.rowsPerStrip) * s.stride;
}
long long DataSpan(const Stored &s) {
  return (long long)(s.height / s.rowsPerStrip) * s.stripBytes + (long long)(s.height % s.rowsPerStrip) * s.stride;
}

/* The stored buffer describes rows that a buffer of bits per pixel can
 * hold and that lie inside the file from offset on. */
bool StoredFits(const Stored &s, WORD bits, DWORD offset, long long fileSize) {
  // The limits keep later narrowing lossless: height and width stay positive as short, and the
  // pixel bytes of a row fit a WORD. At 32 bits the widest row is 16383 * 4 = 65532 bytes.
  if (s.bits != bits || s.width == 0 || s.height == 0 || s.height > 0x7FFF ||
      s.width > (bits >= 24 ? 0x3FFF : 0x7FFF))
    return false;
  long long rowBytes = ((long long)s.width * bits + 7) / 8;
  // The strips must cover the height with none left empty: for 25 rows at 10 per strip only 3
  // strips pass, since 2 hold just 20 rows and a fourth would start past the end. A strip must
  // also hold all its rows, or neighbouring strips would overlap.
  if (s.stride < rowBytes || s.rowsPerStrip == 0 || s.strips == 0 ||
      (long long)s.strips * s.rowsPerStrip < s.height || (long long)(s.strips - 1) * s.rowsPerStrip >= s.height ||
      s.stripBytes < (DWORD)s.rowsPerStrip * s.stride)
    return false;
  // The sum is taken in 64 bits, so a huge stored offset cannot wrap round and appear to lie
  // within the file.
  return offset >= kClipHeaderSize && (long long)offset + DataSpan(s) <= fileSize;
}

bool TypeFits(short type) {
  return type == DOC_RGB || type == DOC_GRAY || type == DOC_INDEXED || type == DOC_BW || type == DOC_INDEXED16 ||
         type == DOC_CMYK;
}

/* Reads the stored rows into a new buffer: each stored row of stride bytes,
 * of which only the row's pixel bytes go into the buffer. */
short ReadRows(HFILE f, const Stored &s, DWORD offset, short *out, LONG *done) {
  short id = BufCreate((short)s.bits, (short)s.width, (short)s.height, 1, 4, 0);
  if (id <= 0)
    return id < 0 ? id : kErrMemory;
  // Rows go through a scratch block because the stored stride may differ from that of the new
  // buffer; reading straight into the buffer's row could run past its end.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, s.stride);
  LPBYTE scratch = block ? static_cast<LPBYTE>(GlobalLock(block)) : nullptr;
  ROWCURSOR c{};
  short r = scratch ? BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) : kErrMemory;
  if (r == 1) {
    WORD rowBytes = (WORD)(((DWORD)s.width * s.bits + 7) / 8);
    for (WORD y = 0; y < s.height && r == 1; y++) {
      LPBYTE row = BufNextRow(&c);
      // The cast to LONG loses nothing, as StoredFits has already held the whole span within the
      // file size.
      LONG at = (LONG)(offset + RowAt(s, y));
      if (!row) {
        r = kErrMemory;
      } else if (_llseek(f, at, 0) != at || _lread(f, scratch, s.stride) != s.stride) {
        r = kErrShortRead;
      } else {
        memcpy(row, scratch, rowBytes);
        // The count belongs to the caller and runs on from the image to the mask, which is why the
        // progress total is twice the height.
        if (ProgressStep(++*done))
          r = kErrCancel;
      }
    }
    BufCloseRows(&c);
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  // On failure the buffer is freed here and *out stays untouched, so the caller's id remains 0 and
  // is not freed a second time.
  if (r != 1) {
    BufFree(id);
    return r;
  }
  *out = id;
  return 1;
}

/* Writes a buffer's rows from the file's position: each row its stride,
 * a seek to the next strip's place after a strip's last row. The position
 * after the data in *end. */
short WriteRows(HFILE f, short id, LONG start, LONG *end, LONG *done) {
  WORD h[14];
  if (BufGetHeader(id, h) != 1)
    return kErrMemory;
  Stored s{h[0], h[1], h[2], h[3], h[4], h[5], h[7], h[8], h[9], h[10]};
  ROWCURSOR c{};
  short r = BufOpenRows(id, 0, BUF_READ, -1, &c);
  if (r != 1)
    return r < 0 ? r : kErrMemory;
  for (WORD y = 0; y < s.height && r == 1; y++) {
    LPBYTE row = BufNextRow(&c);
    // Each row is placed by its own seek, so any gap between a strip's last row and the next strip
    // is stepped over.
    LONG at = start + (LONG)RowAt(s, y);
    if (!row)
      r = kErrMemory;
    else if (_llseek(f, at, 0) != at || _lwrite(f, row, s.stride) != s.stride)
      r = kErrShortWrite;
    else if (ProgressStep(++*done))
      r = kErrCancel;
  }
  BufCloseRows(&c);
  *end = start + (LONG)DataSpan(s);
  return r;
}

// The header was zeroed beforehand, so a missing palette or one with fewer than 256 colours leaves
// the remaining entries black.
void PutPalette(BYTE *header, HPALETTE palette) {
  PALETTEENTRY e[256];
  UINT n = palette ? GetPaletteEntries(palette, 0, 256, e) : 0;
  for (UINT i = 0; i < n && i < 256; i++) {
    header[kOffPalette + 3 * i] = e[i].peRed;
    header[kOffPalette + 3 * i + 1] = e[i].peGreen;
    header[kOffPalette + 3 * i + 2] = e[i].peBlue;
  }
}

// The caller owns the returned palette and must delete it. The zeroed block leaves every entry's
// flags at 0, and count must not exceed 256, the room allocated.
HPALETTE MakePalette(const BYTE *header, short count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = block ? static_cast<LOGPALETTE *>(GlobalLock(block)) : nullptr;
  if (!lp)
    return 0;
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  for (short i = 0; i < count; i++) {
    lp->palPalEntry[i].peRed = header[kOffPalette + 3 * i];
    lp->palPalEntry[i].peGreen = header[kOffPalette + 3 * i + 1];
    lp->palPalEntry[i].peBlue = header[kOffPalette + 3 * i + 2];
  }
  HPALETTE p = CreatePalette(lp);
  GlobalUnlock(block);
  GlobalFree(block);
  return p;
}

/* The whole write into an open file; 1 or the error. */
short WriteContent(HFILE f, const CLIPRECORD *record, BYTE *header, LONG *done) {
  // The header is written twice. This first pass holds its place ahead of the rows; the mask's
  // header and offset are filled in once the image's end is known, and the last step writes the
  // header again.
  if (_lwrite(f, header, kClipHeaderSize) != kClipHeaderSize)
    return kErrShortWrite;
  LONG end = kClipHeaderSize;
  short r = WriteRows(f, record->image, kClipHeaderSize, &end, done);
  if (r == 1 && record->mask > 0) {
    WORD mh[14];
    if (BufGetHeader(record->mask, mh) != 1)
      return kErrMemory;
    for (int i = 0; i < 14; i++)
      PutW(header, (WORD)(kOffMaskHeader + 2 * i), mh[i]);
    // The mask follows directly on the image data. Without a mask this offset stays 0, which
    // ClipFileRead accepts only for a pattern, where it stands for a full mask.
    PutL(header, kOffMaskData, (DWORD)end);
    r = WriteRows(f, record->mask, end, &end, done);
  }
  if (r == 1 && (_llseek(f, 0, 0) != 0 || _lwrite(f, header, kClipHeaderSize) != kClipHeaderSize))
    r = kErrShortWrite;
  return r;
}

} // namespace

// Returns 1 when written, 0 when there is no image to write, or a negative error. A null name
// selects the clipboard file kept between runs.
short ClipFileWrite(LPCSTR name, const CLIPRECORD *record, WORD command) {
  if (!record || record->image <= 0)
    return 0;
  BYTE header[kClipHeaderSize];
  memset(header, 0, sizeof header);
  memcpy(header, kMagic, sizeof kMagic);
  PutW(header, kOffVersion, kVersion);
  PutW(header, kOffKind, command == CMD_CLIP_PATTERNCONTENT ? kKindPattern : kKindClipboard);
  PutW(header, kOffXRes, (WORD)record->resolution);
  PutW(header, kOffYRes, (WORD)record->resolution);
  // A DOC_INDEXED16 image is stored as DOC_INDEXED here, with its real type at kOffFullType; the
  // reader and ClipFilePeek combine the two words to get it back.
  PutW(header, kOffType, (WORD)(record->type == DOC_INDEXED16 ? DOC_INDEXED : record->type));
  PutW(header, kOffX, (WORD)record->x);
  PutW(header, kOffY, (WORD)record->y);
  PutW(header, kOffWidth, (WORD)record->width);
  PutW(header, kOffHeight, (WORD)record->height);
  PutW(header, kOffMaskFlag, 1);
  PutW(header, kOffSelKind, (WORD)record->kind);
  PutW(header, kOffFullType, (WORD)record->type);
  if (record->type == DOC_INDEXED || record->type == DOC_INDEXED16)
    PutPalette(header, record->palette);
  WORD ih[14];
  if (BufGetHeader(record->image, ih) != 1)
    return kErrMemory;
  for (int i = 0; i < 14; i++)
    PutW(header, (WORD)(kOffImageHeader + 2 * i), ih[i]);
  PutL(header, kOffImageData, kClipHeaderSize);

  char temp[260];
  FileSafeWrite safe;
  HFILE f;
  if (name) {
    WORD dosError;
    f = FileSafeBegin(&safe, name, &dosError);
  } else {
    LONG data = BufGetDataSize(record->image) + (record->mask > 0 ? BufGetDataSize(record->mask) : 0);
    f = ClipCreateKeptFile(temp, sizeof temp, (DWORD)kClipHeaderSize + (DWORD)(data > 0 ? data : 0));
  }
  if (f == HFILE_ERROR)
    return kErrOpen;
  LONG done = 0;
  ProgressBegin(MAKEINTRESOURCE(IDS_PROCESSING), 2L * record->height, TRUE);
  short r = WriteContent(f, record, header, &done);
  ProgressEnd(TRUE);
  // On the named path the open file is left to FileSafeCommit or FileSafeAbandon; only the kept
  // file is closed below.
  if (name) {
    if (r == 1 && FileSafeCommit(&safe))
      r = kErrShortWrite;
    else if (r != 1)
      FileSafeAbandon(&safe);
    return r;
  }
  // A failed close counts as a failed write, but it does not replace an earlier error.
  if (_lclose(f) == HFILE_ERROR && r == 1)
    r = kErrShortWrite;
  if (r != 1) {
    DosDeleteFile(temp);
    return r;
  }
  // The entry is set only after the file is complete and closed, so it never names a half-written
  // one.
  ClipEntrySet(1, temp, FALSE);
  return 1;
}

short ClipFileRead(LPCSTR name, CLIPRECORD *record, WORD command) {
  char path[260];
  if (!name) {
    if (ClipEntryGet(1, path, sizeof path) != 1)
      return 0;
    name = path;
  }
  OFSTRUCT of;
  HFILE f = OpenFile(name, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return kErrOpen;
  // A failed seek gives -1, which the size test below turns away along with files too short for a
  // header.
  LONG fileSize = _llseek(f, 0, 2);
  BYTE h[kClipHeaderSize];
  if (fileSize < (LONG)kClipHeaderSize || _llseek(f, 0, 0) != 0 || _lread(f, h, kClipHeaderSize) != kClipHeaderSize) {
    _lclose(f);
    return kErrForeign;
  }
  WORD version = GetW(h, kOffVersion), kind = GetW(h, kOffKind);
  WORD wantKind = command == CMD_CLIP_PATTERNCONTENT ? kKindPattern : kKindClipboard;
  short type = (short)GetW(h, kOffType), full = (short)GetW(h, kOffFullType);
  if (type == DOC_INDEXED && (full == DOC_INDEXED || full == DOC_INDEXED16))
    type = full;
  else if (type == DOC_INDEXED && version != kOldVersion)
    type = 0;
  Stored image = ReadStored(h, kOffImageHeader), mask = ReadStored(h, kOffMaskHeader);
  DWORD imageAt = GetL(h, kOffImageData), maskAt = GetL(h, kOffMaskData);
  bool fullMask = command == CMD_CLIP_PATTERNCONTENT && maskAt == 0;
  // The order matters: the type is checked before DocTypeBits is asked about it, and the image
  // layout before the mask is compared with it. The mask must have 8 bits per pixel and the
  // image's exact size.
  bool ok = memcmp(h, kMagic, sizeof kMagic) == 0 && (version == kVersion || version == kOldVersion) &&
            kind == wantKind && TypeFits(type) && StoredFits(image, (WORD)DocTypeBits(type), imageAt, fileSize) &&
            (version == kOldVersion || (GetW(h, kOffWidth) == image.width && GetW(h, kOffHeight) == image.height)) &&
            (fullMask || (StoredFits(mask, 8, maskAt, fileSize) && mask.width == image.width &&
                          mask.height == image.height));
  if (!ok) {
    _lclose(f);
    return kErrForeign;
  }
  DOCRECORD d{};
  d.type = type;
  d.xRes = (float)GetW(h, kOffXRes);
  if (version == kOldVersion) {
    d.selKind = 1;
    d.selWidth = (short)image.width;
    d.selHeight = (short)image.height;
  } else {
    d.selX = (short)GetW(h, kOffX);
    d.selY = (short)GetW(h, kOffY);
    d.selWidth = (short)image.width;
    d.selHeight = (short)image.height;
    d.selKind = (short)GetW(h, kOffMaskFlag) > 0 ? (short)GetW(h, kOffSelKind) : 0;
  }
  // The palette length follows the raw stored word, not the restored type. ClipFileWrite stores
  // DOC_INDEXED for both indexed types, so its files yield 256 entries; 16 are taken only where
  // the word itself is DOC_INDEXED16.
  WORD stored = GetW(h, kOffType);
  if (stored == DOC_INDEXED || stored == DOC_INDEXED16) {
    d.palette = MakePalette(h, stored == DOC_INDEXED16 ? 16 : 256);
    if (!d.palette) {
      _lclose(f);
      return kErrMemory;
    }
  }
  LONG done = 0;
  ProgressBegin(MAKEINTRESOURCE(IDS_PROCESSING), 2L * image.height, TRUE);
  short imageId = 0, maskId = 0;
  short r = ReadRows(f, image, imageAt, &imageId, &done);
  if (r == 1 && fullMask) {
    maskId = ClipFullMask((short)image.width, (short)image.height);
    r = maskId > 0 ? 1 : maskId;
  } else if (r == 1) {
    r = ReadRows(f, mask, maskAt, &maskId, &done);
  }
  ProgressEnd(TRUE);
  _lclose(f);
  if (r == 1)
    r = ClipRecordFromDoc(record, &d, imageId, maskId);
  // The palette is deleted on success and failure alike, so this must come after ClipRecordFromDoc
  // has used it.
  if (d.palette)
    DeleteObject(d.palette);
  if (r != 1) {
    // The buffers are freed only on failure; after success their ids have been handed to the
    // record.
    if (imageId > 0)
      BufFree(imageId);
    if (maskId > 0)
      BufFree(maskId);
    return r;
  }
  return 1;
}

// Reads the header alone. A result of 1 means the magic and type were recognised; ClipFileRead may
// still refuse the file over its version, kind or row layout.
short ClipFilePeek(LPCSTR path, short *type, short *width, short *height) {
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return 0;
  BYTE h[kClipHeaderSize];
  bool ok = _lread(f, h, kClipHeaderSize) == kClipHeaderSize && memcmp(h, kMagic, sizeof kMagic) == 0;
  _lclose(f);
  if (!ok)
    return 0;
  short t = (short)GetW(h, kOffType), full = (short)GetW(h, kOffFullType);
  *type = t == DOC_INDEXED && full == DOC_INDEXED16 ? DOC_INDEXED16 : t;
  *width = (short)GetW(h, kOffImageHeader + 2);
  *height = (short)GetW(h, kOffImageHeader + 4);
  return TypeFits(*type) ? 1 : 0;
}
