/* File copy in 16 KB blocks through a global memory buffer, the length of
 * an open file, and the temporary-and-rename replacement other savers use.
 *
 * The copy goes into a new temporary file beside the destination, which
 * replaces the destination only once it is complete: a failed copy leaves
 * the old destination as it was, and a destination that is the source
 * itself, under whatever name, is never emptied before it is read. */
#include "filecopy.h"

#include <dos.h>

#include <cstring>

namespace {

const UINT kBlock = 16384;
const char kCtrlZ = 26;
const int kTempTries = 64;

/* Results. */
const short kCopied = 0;
const short kErrNoMemory = -1;
const short kErrShortWrite = -2;
const short kErrDestination = -7;
const short kErrSource = -8;

/* How the destination stands before the copy. */
enum DestState { DEST_NONE, DEST_OTHER, DEST_SOURCE, DEST_LOCKED };

/* The source is open and denies writers, so a write open of the
 * destination fails with a sharing violation exactly when it is the
 * source's file or someone else holds it; a second try with the source
 * closed tells the two apart. */
DestState ProbeDestination(LPCSTR destination, HFILE *source) {
  OFSTRUCT of;
  HFILE f = OpenFile(destination, &of, OF_WRITE | OF_SHARE_DENY_NONE);
  if (f != HFILE_ERROR) {
    _lclose(f);
    return DEST_OTHER;
  }
  if (of.nErrCode == DOSERR_FILE_NOT_FOUND)
    return DEST_NONE;
  if (of.nErrCode != DOSERR_SHARING_VIOLATION)
    return DEST_LOCKED;
  _lclose(*source);
  *source = HFILE_ERROR;
  f = OpenFile(destination, &of, OF_WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR)
    return DEST_LOCKED;
  _lclose(f);
  return DEST_SOURCE;
}

/* The directory part of path, with its final backslash, into out. */
void DirectoryOf(LPCSTR path, LPSTR out, int size) {
  lstrcpyn(out, path, size);
  LPSTR cut = out;
  for (LPSTR p = out; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':')
      cut = p + 1;
  *cut = 0;
}

/* A new file "~LVCnnnn.TMP" in the destination's directory. */
HFILE CreateBeside(LPCSTR destination, LPSTR temp, int size) {
  char dir[260];
  DirectoryOf(destination, dir, sizeof dir);
  if (lstrlen(dir) + 13 >= size)
    return HFILE_ERROR;
  WORD seed = (WORD)GetTickCount();
  for (int i = 0; i < kTempTries; i++) {
    wsprintf(temp, "%s~LVC%04X.TMP", (LPSTR)dir, (WORD)(seed + i));
    HFILE f;
    WORD err = DosCreateNewFile(temp, &f);
    if (!err)
      return f;
    if (err != DOSERR_FILE_EXISTS)
      break;
  }
  return HFILE_ERROR;
}

/* Copies the open source into out; kCopied, kErrShortWrite or kErrSource. */
short CopyBlocks(HFILE in, HFILE out, char *buf, BOOL text) {
  for (;;) {
    UINT got = _lread(in, buf, kBlock);
    if (got == (UINT)HFILE_ERROR)
      return kErrSource;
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
      return kErrShortWrite;
    if (eof)
      break;
  }
  if (text && _lwrite(out, &kCtrlZ, 1) != 1)
    return kErrShortWrite;
  return kCopied;
}

/* The finished copy takes the destination's name: the old destination is
 * moved aside first and put back when the rename fails. */
short Replace(LPCSTR temp, LPCSTR destination, DestState state) {
  if (state == DEST_NONE)
    return DosRenameFile(temp, destination) ? kErrDestination : kCopied;
  char aside[260];
  HFILE f = CreateBeside(destination, aside, sizeof aside);
  if (f == HFILE_ERROR)
    return kErrDestination;
  _lclose(f);
  DosDeleteFile(aside);
  if (DosRenameFile(destination, aside))
    return kErrDestination;
  if (DosRenameFile(temp, destination)) {
    DosRenameFile(aside, destination);
    return kErrDestination;
  }
  DosDeleteFile(aside);
  return kCopied;
}

} // namespace

HFILE AppCreateTempBeside(LPCSTR destination, LPSTR temp, int size) {
  return CreateBeside(destination, temp, size);
}

short AppReplaceWithTemp(LPCSTR temp, LPCSTR destination) {
  WORD attrib;
  return Replace(temp, destination, DosGetFileAttributes(destination, &attrib) ? DEST_NONE : DEST_OTHER);
}

LONG AppFileLength(HFILE file) {
  LONG at = _llseek(file, 0, 1);
  LONG length = _llseek(file, 0, 2);
  _llseek(file, at, 0);
  return length;
}

short AppCopyFile(LPCSTR destination, LPCSTR source, BOOL text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kBlock);
  char *buf = h ? (char *)GlobalLock(h) : nullptr;
  if (!buf) {
    if (h)
      GlobalFree(h);
    return kErrNoMemory;
  }
  short result = kCopied;
  OFSTRUCT of;
  char temp[260];
  HFILE in = OpenFile(source, &of, OF_READ | OF_SHARE_DENY_WRITE);
  DestState state = in == HFILE_ERROR ? DEST_NONE : ProbeDestination(destination, &in);
  HFILE out = HFILE_ERROR;
  if (in == HFILE_ERROR && state != DEST_SOURCE)
    result = kErrSource;
  else if (state == DEST_SOURCE)
    result = kCopied;
  else if (state == DEST_LOCKED || (out = CreateBeside(destination, temp, sizeof temp)) == HFILE_ERROR)
    result = kErrDestination;
  else {
    result = CopyBlocks(in, out, buf, text);
    _lclose(out);
    if (result == kCopied)
      result = Replace(temp, destination, state);
    if (result != kCopied)
      DosDeleteFile(temp);
  }
  if (in != HFILE_ERROR)
    _lclose(in);
  GlobalUnlock(h);
  GlobalFree(h);
  return result;
}
