/* The brush-shape editor's shape files, read and written field by field:
 *   0-1 signature 0xAABB, 2-3 version 68, 4-5 width, 6-7 height (1 to 80),
 *   8-15 reserved (written as 0, ignored on reading), then height rows of
 *   width coverage bytes, top row first.
 * A loaded shape is black and white: a byte above 127 becomes 255, any
 * other 0. A save goes to a temporary file beside the target, which takes
 * the target's name only once it is complete, so that a failed save keeps
 * the old file. */
#include "ruler.h"

#include "bufstore.h"
#include "filecopy.h"
#include "msgbox.h"

#include <dos.h>

namespace {

const WORD kSignature = 0xAABB;
const WORD kVersion = 68;
const UINT kHeaderBytes = 16;
const UINT kMsgTooLarge = 2006; /* "... must be %d x %d pixels or smaller" */

/* Errors shown. */
const short kErrRead = -3;
const short kErrWrite = -4;
const short kErrCreate = -7;
const short kErrOpen = -8;
const short kErrFormat = -9;

WORD GetWord(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }

void PutWord(BYTE *p, WORD value) {
  p[0] = LOBYTE(value);
  p[1] = HIBYTE(value);
}

/* Reads the rows after the header into a new buffer; its id, or 0 once
 * the failure is shown. */
short ReadShape(HWND owner, HFILE file, const BYTE *header) {
  if (GetWord(header) != kSignature || GetWord(header + 2) != kVersion) {
    ErrShowCode(owner, kErrFormat, 0, 0);
    return 0;
  }
  short width = (short)GetWord(header + 4), height = (short)GetWord(header + 6);
  if (width < 1 || width > BRUSH_SHAPE_MAX || height < 1 || height > BRUSH_SHAPE_MAX) {
    MsgBoxById(owner, kMsgTooLarge, BRUSH_SHAPE_MAX, BRUSH_SHAPE_MAX);
    return 0;
  }
  short id = BufCreate(8, width, height, 1, 1, 0);
  if (id <= 0) {
    ErrShowCode(owner, id, 0, 0);
    return 0;
  }
  ROWCURSOR rows;
  BOOL read = BufOpenRows(id, 0, BUF_WRITEONLY, -1, &rows) == 1;
  for (short y = 0; read && y < height; y++) {
    LPBYTE row = BufNextRow(&rows);
    read = row && _lread(file, row, (UINT)width) == (UINT)width;
    for (short x = 0; read && x < width; x++)
      row[x] = row[x] > 127 ? 255 : 0;
  }
  if (rows.id >= 0)
    BufCloseRows(&rows);
  if (!read) {
    ErrShowCode(owner, kErrRead, 0, 0);
    BufFree(id);
    return 0;
  }
  return id;
}

/* Writes header and rows to the open file; 1 or kErrWrite. */
short WriteShape(HFILE file, short buffer, short width, short height) {
  BYTE header[kHeaderBytes] = {};
  PutWord(header, kSignature);
  PutWord(header + 2, kVersion);
  PutWord(header + 4, (WORD)width);
  PutWord(header + 6, (WORD)height);
  if (_lwrite(file, header, kHeaderBytes) != kHeaderBytes)
    return kErrWrite;
  ROWCURSOR rows;
  if (BufOpenRows(buffer, 0, BUF_READ, -1, &rows) != 1)
    return kErrWrite;
  short r = 1;
  for (short y = 0; r == 1 && y < height; y++) {
    LPBYTE row = BufNextRow(&rows);
    if (!row || _lwrite(file, row, (UINT)width) != (UINT)width)
      r = kErrWrite;
  }
  BufCloseRows(&rows);
  return r;
}

} // namespace

short BrushShapeLoad(HWND owner, LPCSTR path) {
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) {
    ErrShowCode(owner, kErrOpen, 0, 0);
    return 0;
  }
  BYTE header[kHeaderBytes];
  short id = 0;
  if (_lread(file, header, kHeaderBytes) == kHeaderBytes)
    id = ReadShape(owner, file, header);
  _lclose(file);
  return id;
}

short BrushShapeSave(HWND owner, LPCSTR path, short buffer) {
  short width, height, bytesPerPixel;
  if (buffer <= 0 || BufGetSize(buffer, &width, &height, &bytesPerPixel) != 1 || bytesPerPixel != 1 ||
      width < 1 || width > BRUSH_SHAPE_MAX || height < 1 || height > BRUSH_SHAPE_MAX)
    return 0;
  char temp[260];
  HFILE file = AppCreateTempBeside(path, temp, sizeof temp);
  if (file == HFILE_ERROR) {
    ErrShowCode(owner, kErrCreate, 0, 0);
    return 0;
  }
  short r = WriteShape(file, buffer, width, height);
  if (_lclose(file) == HFILE_ERROR && r == 1)
    r = kErrWrite;
  if (r == 1 && AppReplaceWithTemp(temp, path) != 0)
    r = kErrCreate;
  if (r == 1)
    return 1;
  DosDeleteFile(temp);
  ErrShowCode(owner, r, 0, 0);
  return 0;
}
