/* The palette files: opening and telling the binary palette image file
 * ("ZW_PALETTE") from the text colour list ("ZWPAL"), reading and writing
 * the text list, writing the binary file, and the palette file names the
 * Color Palette's title and save questions show. */
#include "pal.h"

#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "palwin.h"

#include <cstring>

namespace {

const UINT kTextBytes = 16384;
const short kMaxLines = 1029;
const short kMaxCount = 256;

char gNames[3][PAL_NAME_BYTES]; /* RGB, gray, CMYK: full paths */
char gIndexedNames[2][PAL_NAME_BYTES]; /* 256 and 16 colours: file parts */

// Null for a class without a slot; PalSetFileName and PalGetFileName both test for it.
LPSTR NameSlot(short cls) {
  switch (cls) {
  case PAL_CLASS_RGB: return gNames[0];
  case PAL_CLASS_GRAY: return gNames[1];
  case PAL_CLASS_CMYK: return gNames[2];
  case PAL_CLASS_INDEXED: return gIndexedNames[0];
  case PAL_CLASS_INDEXED16: return gIndexedNames[1];
  default: return nullptr;
  }
}

/* One number of a line: blanks skipped, a run of 1 to 4 digits (any other
 * length reads 0); the character after the run ends it and is passed. */
long ReadNumber(const char *&p, const char *end) {
  while (p < end && *p == ' ')
    p++;
  long value = 0;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    digits++;
    p++;
  }
  // Passing the separator lets "10,20,30" be read by three calls; otherwise the second call would
  // stop at the comma and read 0. At the end of the line a call finds no digits, so a missing
  // number also reads 0.
  if (p < end)
    p++;
  return digits >= 1 && digits <= 4 ? value : 0;
}

BYTE ReadByte(const char *&p, const char *end) {
  long v = ReadNumber(p, end);
  // 300 reads as 255, but 12345 reads as 0, because ReadNumber has already refused its five
  // digits.
  return (BYTE)(v > 255 ? 255 : v);
}

struct Line {
  const char *text;
  short length;
};

BOOL Blank(const Line &l) {
  for (short i = 0; i < l.length; i++)
    if (l.text[i] != ' ')
      return FALSE;
  return TRUE;
}

/* Splits the text into lines at CR or LF, a CR LF pair ending one line. */
short SplitLines(char *text, UINT size, Line *lines) {
  short n = 0;
  UINT at = 0;
  while (at < size && n < kMaxLines) {
    UINT start = at;
    while (at < size && text[at] != '\r' && text[at] != '\n')
      at++;
    // The entry points into text, so the text must stay locked while the lines are in use. A
    // length fits a short because PalReadTextFile reads at most 16384 bytes.
    lines[n++] = Line{text + start, (short)(at - start)};
    if (at < size && text[at] == '\r')
      at++;
    if (at < size && text[at] == '\n')
      at++;
  }
  while (n > 0 && lines[n - 1].length == 0)
    n--;
  return n;
}

void RemoveFile(LPCSTR name) {
  OFSTRUCT of;
  OpenFile(name, &of, OF_DELETE);
}

/* The written text's lines into the file; -4 on a short write. */
short WriteText(HFILE file, LPCSTR text) {
  UINT length = (UINT)lstrlen(text);
  return _lwrite(file, text, length) == length ? 1 : PAL_ERR_SHORTWRITE;
}

// The heading carries the count without columns and rows, so PalReadTextFile returns 0 for both
// and PalFillFromColours lets PalMakeSquareSwatch lay out the grid. Writing stops at the first
// failure.
short WriteColours(HFILE file, short count, const BYTE FAR *rgb) {
  char line[32];
  wsprintf(line, "ZWPAL\r\n100\r\n%d\r\n", count);
  short r = WriteText(file, line);
  for (short i = 0; i < count && r == 1; i++) {
    wsprintf(line, "%d %d %d\r\n", rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    r = WriteText(file, line);
  }
  return r;
}

/* The palette's entries as R, G, B bytes in a new block. */
HGLOBAL PaletteColours(HPALETTE palette, short *count) {
  WORD n = 0;
  // For a palette, GetObject fills in just a WORD, the number of entries.
  GetObject(palette, sizeof n, &n);
  *count = (short)n;
  // Seven bytes an entry: three for the result and four for the PALETTEENTRY it is made from. With
  // 256 entries the block has 1792 bytes and the entries start at byte 768. An empty palette still
  // gets a block of 7 bytes, so it is not taken for a lack of memory.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)(n ? n : 1) * 7);
  LPBYTE out = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (!out) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  PALETTEENTRY *entries = (PALETTEENTRY *)(out + (DWORD)n * 3);
  GetPaletteEntries(palette, 0, n, entries);
  for (WORD i = 0; i < n; i++) {
    PALETTEENTRY e = entries[i];
    out[i * 3] = e.peRed;
    out[i * 3 + 1] = e.peGreen;
    out[i * 3 + 2] = e.peBlue;
  }
  GlobalUnlock(block);
  // The block is handed over unlocked, and the caller must free it.
  return block;
}

short BytesPerPixel(short type) {
  return type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
}

short WriteImage(HFILE file, short image, short type) {
  short width, height;
  if (BufGetSize(image, &width, &height, nullptr) != 1)
    return PAL_ERR_INVALID;
  BYTE header[PAL_HEADER_BYTES] = {};
  // Both indexed types are written with the same class, so the file does not tell them apart.
  short cls = type == DOC_INDEXED16 ? DOC_INDEXED : type;
  header[0] = 1;
  memcpy(header + PAL_HDR_MAGIC, PAL_MAGIC, sizeof PAL_MAGIC);
  // The 16-bit fields are stored low byte first, as Word in palload.cpp reads them: a width of 300
  // becomes 44, 1.
  header[PAL_HDR_CLASS] = (BYTE)cls;
  header[PAL_HDR_CLASS + 1] = (BYTE)(cls >> 8);
  header[PAL_HDR_WIDTH] = (BYTE)width;
  header[PAL_HDR_WIDTH + 1] = (BYTE)(width >> 8);
  header[PAL_HDR_HEIGHT] = (BYTE)height;
  header[PAL_HDR_HEIGHT + 1] = (BYTE)(height >> 8);
  if (_lwrite(file, header, PAL_HEADER_BYTES) != PAL_HEADER_BYTES)
    return PAL_ERR_SHORTWRITE;
  // Rows are padded to a multiple of four bytes, which ReadRows in palload.cpp relies on: 10 RGB
  // pixels take 30 bytes and are written as 32.
  UINT rowBytes = ((UINT)width * BytesPerPixel(type) + 3) & ~3u;
  ROWCURSOR in;
  if (BufOpenRows(image, 0, BUF_READ, -1, &in) < 1)
    return PAL_ERR_NOMEM;
  // Only pixelBytes are copied into this block for a row, so the zeros it starts with remain as
  // the padding.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rowBytes);
  LPBYTE row = block ? (LPBYTE)GlobalLock(block) : nullptr;
  // Without the row block the loop is skipped, but the row cursor opened above is still closed
  // below.
  short r = row ? 1 : PAL_ERR_NOMEM;
  UINT pixelBytes = (UINT)width * BytesPerPixel(type);
  for (short y = 0; y < height && r == 1; y++) {
    const BYTE *s = BufNextRow(&in);
    if (!s) {
      r = PAL_ERR_NOMEM;
      break;
    }
    memcpy(row, s, pixelBytes);
    if (_lwrite(file, row, rowBytes) != rowBytes)
      r = PAL_ERR_SHORTWRITE;
  }
  BufCloseRows(&in);
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return r;
}

} // namespace

// The file is left open on two results: 1, with the position just after the header, and
// PAL_ERR_UNKNOWN, rewound for the text reader. The caller must therefore close it whenever *file
// is not HFILE_ERROR, not just on success.
short PalOpenFile(LPCSTR name, HFILE FAR *file, OFSTRUCT FAR *of, LPBYTE header) {
  *file = HFILE_ERROR;
  if (OpenFile(name, of, OF_EXIST) == HFILE_ERROR)
    return PAL_ERR_NOTFOUND;
  HFILE f = OpenFile(name, of, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR)
    return PAL_ERR_OPEN;
  *file = f;
  BYTE head[PAL_HEADER_BYTES];
  UINT got = _lread(f, head, PAL_HEADER_BYTES);
  // A file shorter than the header cannot be the binary kind, so a small text list goes on to the
  // rewind.
  if (got == PAL_HEADER_BYTES && memcmp(head + PAL_HDR_MAGIC, PAL_MAGIC, sizeof PAL_MAGIC) == 0) {
    if (header)
      memcpy(header, head, PAL_HEADER_BYTES);
    return 1;
  }
  _llseek(f, 0, SEEK_SET);
  return PAL_ERR_UNKNOWN;
}

short PalReadTextFile(HFILE file, short FAR *columns, short FAR *rows, HGLOBAL FAR *colours,
                      short FAR *count) {
  *colours = 0;
  *count = 0;
  *columns = *rows = 0;
  // One block holds both the text and, from byte 16384 on, the table of its lines.
  HGLOBAL textBlock = GlobalAlloc(GMEM_MOVEABLE, kTextBytes + (DWORD)kMaxLines * sizeof(Line));
  char *text = textBlock ? (char *)GlobalLock(textBlock) : nullptr;
  if (!text) {
    if (textBlock)
      GlobalFree(textBlock);
    return PAL_ERR_NOMEM;
  }
  Line *lines = (Line *)(text + kTextBytes);
  _llseek(file, 0, SEEK_SET);
  UINT size = _lread(file, text, kTextBytes);
  // A failed read counts as an empty file and ends as PAL_ERR_UNKNOWN through the line count.
  if (size == (UINT)HFILE_ERROR)
    size = 0;
  for (UINT i = 0; i < size; i++)
    if ((BYTE)text[i] < 32 && text[i] != '\r' && text[i] != '\n')
      text[i] = ' ';
  short n = SplitLines(text, size, lines);
  short r = 1;
  long wanted = 0;
  if (n < 4 || lines[0].length != 5 || memcmp(lines[0].text, "ZWPAL", 5) != 0) {
    r = PAL_ERR_UNKNOWN;
  } else {
    const char *p = lines[2].text, *end = p + lines[2].length;
    wanted = ReadNumber(p, end);
    if (wanted > kMaxCount)
      wanted = kMaxCount;
    // The third line may give columns and rows after the count. "256 32 8" keeps 32 by 8, while
    // "256 30 8" makes 240 cells and drops both to 0. A side above 255 is cut to 255, so "256 256
    // 1" drops both as well.
    short c = ReadByte(p, end), k = ReadByte(p, end);
    if (c < 1 || k < 1 || (long)c * k != wanted)
      c = k = 0;
    *columns = c;
    *rows = k;
    if (wanted <= 0)
      r = PAL_ERR_ILLEGAL;
  }
  // The zeros matter when the file lists fewer colours than it announces: the rest stay black and
  // the count remains the announced one.
  HGLOBAL block = r == 1 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)wanted * 3) : 0;
  LPBYTE out = block ? (LPBYTE)GlobalLock(block) : nullptr;
  if (r == 1 && !out) {
    if (block)
      GlobalFree(block);
    r = PAL_ERR_NOMEM;
  }
  if (r == 1) {
    long got = 0;
    for (short i = 3; i < n && got < wanted; i++) {
      if (Blank(lines[i]))
        continue;
      const char *p = lines[i].text, *end = p + lines[i].length;
      // Numbers missing from a line read as 0, so a line with just "255" is pure red.
      for (int k = 0; k < 3; k++)
        out[got * 3 + k] = ReadByte(p, end);
      got++;
    }
    // On success the block passes to the caller, who must free it.
    GlobalUnlock(block);
    *colours = block;
    *count = (short)wanted;
  }
  GlobalUnlock(textBlock);
  GlobalFree(textBlock);
  return r;
}

short PalSaveFile(short count, HPALETTE palette, const BYTE FAR *colours, LPCSTR name, HWND owner) {
  HGLOBAL block = 0;
  const BYTE FAR *rgb = colours;
  if (palette) {
    // With a palette given, the count and colours passed in are not used; the count is replaced by
    // the palette's own.
    block = PaletteColours(palette, &count);
    if (!block) {
      ErrShowCode(owner, PAL_ERR_NOMEM, 0, 0);
      return PAL_ERR_NOMEM;
    }
    rgb = (const BYTE *)GlobalLock(block);
  }
  short r = 1;
  // Without colours the file is not created, so an existing file of that name keeps its contents.
  HFILE file = rgb ? _lcreat(name, 0) : HFILE_ERROR;
  if (!rgb)
    r = PAL_ERR_INVALID;
  else if (file == HFILE_ERROR)
    r = PAL_ERR_CREATE;
  else {
    r = WriteColours(file, count, rgb);
    _lclose(file);
    // A partly written file is deleted, after the close because an open file cannot be.
    if (r != 1)
      RemoveFile(name);
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  if (r != 1)
    ErrShowCode(owner, r, 0, 0);
  return r;
}

short PalSaveImageFile(HWND owner, LPCSTR name, short doc, WORD) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return PAL_ERR_INVALID;
  // Copying the two fields lets the document be unlocked before the slow file work.
  short image = d->image, type = d->type;
  DocUnlock(doc);
  HFILE file = _lcreat(name, 0);
  if (file == HFILE_ERROR) {
    ErrShowCode(owner, PAL_ERR_CREATE, 0, 0);
    return PAL_ERR_CREATE;
  }
  short r = WriteImage(file, image, type);
  _lclose(file);
  if (r != 1) {
    RemoveFile(name);
    ErrShowCode(owner, r, 0, 0);
    return r;
  }
  PalSetFileName(name, type);
  // Clears the tag that PalPasteClipboard sets to 1, now that image and file agree.
  WORD unmodified = 0;
  BufTag(image, 1, &unmodified);
  return 1;
}

short PalSetFileName(LPCSTR name, short cls) {
  LPSTR slot = NameSlot(cls);
  if (!slot)
    return 0;
  LPCSTR from = name ? name : "";
  // Indexed classes keep what follows the last backslash or colon: "C:\PAL\WARM.PAL" is stored as
  // "warm.pal". The other classes keep the full path.
  if (cls == PAL_CLASS_INDEXED || cls == PAL_CLASS_INDEXED16)
    for (LPCSTR p = from; *p; p++)
      if (*p == '\\' || *p == ':')
        from = p + 1;
  lstrcpyn(slot, from, PAL_NAME_BYTES);
  AnsiLower(slot);
  PalUpdateTitle();
  return 1;
}

// Points into the slot itself, so a later PalSetFileName for the class changes the text. An unset
// name is an empty string; null means an unknown class.
LPCSTR PalGetFileName(short cls) {
  LPCSTR slot = NameSlot(cls);
  return slot ? slot : nullptr;
}
