/* Test plug-ins of a tiny gray format: a magic word naming the format,
 * width and height as words, then the pixels row by row. KFTWO holds two
 * formats ("TWA" and "TWB", the second at ordinals 111 and up); KFDUP
 * one more "TWA" format, its description taken from KFDUP_DESC. Every
 * call is logged; KFTWO_FAIL makes "read" or "write" fail and "esc"
 * cancel a write half-way; KFTWO_ASK "1+8" writes row 0 whole and then
 * rows 1 to 8 from column 16 in one request, and nothing else; a
 * format-info call made while the progress meter holds the mouse says
 * so. */
#include "kfio.h"
#include "kmisc.h"
#include "testlog.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads and writes a small test format for a plug-in host and fails on request. Each exported
// entry point passes a fixed index into kFormats to one of four shared functions, so formats
// differ only in name, description and magic. FileData checks the magic and stores the size in a
// handle, which Read later takes its row length and row count from. Read hands rows to the host's
// callback, while Write asks the callback for them. Environment variables choose the failures.
struct Format {
  const char *ext, *desc, *magic;
};

#ifdef KF_DUP
const Format kFormats[] = {{"TWA", "Two Test A", "TWOA"}};
#else
// The position in this table is the index the exported functions pass on, so the order must match
// theirs. The format count is taken from its size.
const Format kFormats[] = {{"TWA", "Two Test A", "TWOA"}, {"TWB", "Two Test B", "TWOB"}};
#endif

// The variable is looked up on every call, so a test can change it while the library stays loaded.
// Unset means no failure.
bool Failing(const char *what) {
  const char *f = getenv("KFTWO_FAIL");
  return f && strcmp(f, what) == 0;
}

HGLOBAL Info(int k) {
  TestLog("info %s%s", kFormats[k].ext, GetCapture() ? " meter" : "");
  // Zeroed memory leaves every field not set below at 0. The handle goes back to the caller
  // unlocked.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FORMATINFO));
  LPFORMATINFO fi = (LPFORMATINFO)GlobalLock(h);
  fi->ReadMask = FIO_BIT_GRAY;
  fi->WriteMask = FIO_BIT_GRAY;
  lstrcpy(fi->Extension, kFormats[k].ext);
  const char *desc = kFormats[k].desc;
#ifdef KF_DUP
  if (const char *d = getenv("KFDUP_DESC"))
    desc = d;
#endif
  lstrcpy(fi->Description, desc);
  fi->Word68 = 1;
  GlobalUnlock(h);
  return h;
}

// Three outcomes: a handle for a file of this format, 0 for a file that is not, and
// FIO_FILE_REFUSED with an error text for one marked as bad. The bad mark is tested first, so each
// format refuses such a file.
HGLOBAL FileData(int k, HFILE file) {
  char magic[4] = {};
  WORD size[2] = {};
  _lread(file, magic, 4);
  TestLog("getfiledata %s", kFormats[k].ext);
  if (memcmp(magic, "BAD!", 4) == 0) {
    KXERRSETERRSTRING(1, 2, 3, 7014, "bad");
    return FIO_FILE_REFUSED;
  }
  // The size is read only once the magic matches, from right behind it. A file too short for
  // either gives 0.
  if (memcmp(magic, kFormats[k].magic, 4) != 0 || _lread(file, size, 4) != 4)
    return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(h);
  fd->HasMainImage = 1;
  fd->Image.Type = FIO_GRAY;
  fd->Image.Bits = 8;
  fd->Image.Width = size[0];
  fd->Image.Height = size[1];
  fd->ChannelLayout = -1;
  GlobalUnlock(h);
  return h;
}

// Returns 1 after the last row, 0 on a failure here, and otherwise hands back the callback's own
// value, which ends the reading early.
short Read(int k, HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback) {
  TestLog("read %s", kFormats[k].ext);
  if (Failing("read")) {
    KXERRSETERRSTRING(1, 2, 3, 7021, "read");
    return 0;
  }
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  WORD w = fd->Image.Width, h = fd->Image.Height;
  GlobalUnlock(fileData);
  // Widths are words, so 65536 bytes hold the longest possible row of 65535.
  static BYTE row[65536];
  // The pixels start at 8: four bytes of magic and two words of size. The seek makes the result
  // independent of where the file pointer was left.
  _llseek(file, 8, 0);
  for (WORD y = 0; y < h; y++) {
    if (_lread(file, row, w) != w)
      return 0;
    LPBYTE rows[1] = {row};
    short r = callback(request, 0, y, w, 1, rows, FIO_ROW_MAIN | (y == 0 ? FIO_ROW_FIRST : 0), -1, FIO_CH_COLOR);
    if (r != 1)
      return r;
  }
  return 1;
}

// Returns 1 when done, 0 on failure and -1 when cancelled. The header comes first, so a write that
// stops later leaves a partial file behind.
short Write(int k, HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback) {
  TestLog("write %s", kFormats[k].ext);
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  WORD size[2] = {fd->Image.Width, fd->Image.Height};
  GlobalUnlock(fileData);
  if (_lwrite(file, kFormats[k].magic, 4) != 4 || _lwrite(file, size, 4) != 4)
    return 0;
  const char *ask = getenv("KFTWO_ASK");
  if (ask && strcmp(ask, "1+8") == 0) {
    LPBYTE FAR *one = callback(request, 0, 0, size[0], 1, FIO_ROW_MAIN, -1, FIO_CH_COLOR);
    if (one == FIO_WRITE_FAILED || one == FIO_WRITE_CANCELLED || _lwrite(file, one[0], size[0]) != size[0])
      return 0;
    // Needs an image wider than 16 pixels with at least nine rows. A width of 40 gives 24 bytes a
    // row.
    WORD rest = (WORD)(size[0] - 16);
    LPBYTE FAR *eight = callback(request, 16, 1, rest, 8, FIO_ROW_MAIN, -1, FIO_CH_COLOR);
    if (eight == FIO_WRITE_FAILED || eight == FIO_WRITE_CANCELLED)
      return 0;
    // The callback returns one pointer per row, each already at column 16, so entry i is row 1 + i
    // and is written from its start.
    for (int i = 0; i < 8; i++)
      if (_lwrite(file, eight[i], rest) != rest)
        return 0;
    return 1;
  }
  for (WORD y = 0; y < size[1]; y++) {
    // With 10 rows this stops at row 5, after five rows were written. A single row gives 1 / 2 = 0
    // and stops before any.
    if (y == size[1] / 2 && Failing("esc"))
      return -1;
    if (y == size[1] / 2 && Failing("write")) {
      KXERRSETERRSTRING(1, 2, 3, 7022, "write");
      return 0;
    }
    LPBYTE FAR *rows = callback(request, 0, y, size[0], 1, FIO_ROW_MAIN, -1, FIO_CH_COLOR);
    // Both special results are compared before rows[0] is touched, since neither is a row list.
    if (rows == FIO_WRITE_CANCELLED)
      return -1;
    if (rows == FIO_WRITE_FAILED || _lwrite(file, rows[0], size[0]) != size[0])
      return 0;
  }
  return 1;
}

} // namespace

extern "C" {
int WINAPI WEP(int) { return 1; }
short WINAPI KFDLLGETFILEFMTNUM(void) { return (short)(sizeof kFormats / sizeof kFormats[0]); }
#ifdef KF_DUP
HGLOBAL WINAPI DUPGETFORMATINFO(void) { return Info(0); }
HGLOBAL WINAPI DUPGETFILEDATA(HFILE f, LPCSTR, HGLOBAL, LPCSTR) { return FileData(0, f); }
short WINAPI DUPFILEREAD(HFILE f, LPCSTR, HGLOBAL d, LPFILEREQUEST r, LPFNREADLINE c, HGLOBAL) { return Read(0, f, d, r, c); }
short WINAPI DUPFILEWRITE(HFILE f, HGLOBAL d, LPFILEREQUEST r, LPFNWRITELINE c) { return Write(0, f, d, r, c); }
#else
HGLOBAL WINAPI TWOAGETFORMATINFO(void) { return Info(0); }
HGLOBAL WINAPI TWOAGETFILEDATA(HFILE f, LPCSTR, HGLOBAL, LPCSTR) { return FileData(0, f); }
short WINAPI TWOAFILEREAD(HFILE f, LPCSTR, HGLOBAL d, LPFILEREQUEST r, LPFNREADLINE c, HGLOBAL) { return Read(0, f, d, r, c); }
short WINAPI TWOAFILEWRITE(HFILE f, HGLOBAL d, LPFILEREQUEST r, LPFNWRITELINE c) { return Write(0, f, d, r, c); }
HGLOBAL WINAPI TWOBGETFORMATINFO(void) { return Info(1); }
HGLOBAL WINAPI TWOBGETFILEDATA(HFILE f, LPCSTR, HGLOBAL, LPCSTR) { return FileData(1, f); }
short WINAPI TWOBFILEREAD(HFILE f, LPCSTR, HGLOBAL d, LPFILEREQUEST r, LPFNREADLINE c, HGLOBAL) { return Read(1, f, d, r, c); }
short WINAPI TWOBFILEWRITE(HFILE f, HGLOBAL d, LPFILEREQUEST r, LPFNWRITELINE c) { return Write(1, f, d, r, c); }
#endif
}
