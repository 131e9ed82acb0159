/* File copy in 16 KB blocks through a global memory buffer. */
#include "filecopy.h"

#include <cstring>

namespace {

const UINT kBlock = 16384;
const char kCtrlZ = 26;

} // namespace

short AppCopyFile(LPCSTR destination, LPCSTR source, BOOL text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kBlock);
  char *buf = h ? (char *)GlobalLock(h) : nullptr;
  if (!buf) {
    if (h)
      GlobalFree(h);
    return -1;
  }
  short result = 0;
  OFSTRUCT ofIn, ofOut;
  HFILE in = OpenFile(source, &ofIn, OF_READ | OF_SHARE_DENY_WRITE);
  HFILE out = HFILE_ERROR;
  if (in == HFILE_ERROR)
    result = -8;
  else if ((out = OpenFile(destination, &ofOut, OF_CREATE | OF_WRITE)) == HFILE_ERROR)
    result = -7;
  else {
    bool shortWrite = false, readFailed = false;
    for (;;) {
      UINT got = _lread(in, buf, kBlock);
      if (got == (UINT)HFILE_ERROR) {
        readFailed = true;
        break;
      }
      UINT keep = got;
      bool eof = got < kBlock;
      if (text) {
        const char *z = (const char *)std::memchr(buf, kCtrlZ, got);
        if (z) {
          keep = (UINT)(z - buf);
          eof = true;
        }
      }
      if (keep && _lwrite(out, buf, keep) != keep)
        shortWrite = true;
      if (eof || shortWrite)
        break;
    }
    if (text && !shortWrite && !readFailed && _lwrite(out, &kCtrlZ, 1) != 1)
      shortWrite = true;
    _lclose(out);
    if (shortWrite || readFailed) {
      OpenFile(destination, &ofOut, OF_DELETE);
      result = shortWrite ? -2 : -8;
    }
  }
  if (in != HFILE_ERROR)
    _lclose(in);
  GlobalUnlock(h);
  GlobalFree(h);
  return result;
}
