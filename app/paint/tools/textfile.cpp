/* The text files of the Enter Text dialog: plain bytes of at most 2,047
 * characters and 50 lines. Loading takes CR LF, a lone CR and a lone LF
 * each as one break and hands the edit CR LF; saving writes the edit's
 * text to a new file beside the old one and puts it in the old one's
 * place only when it is complete, so a full disk keeps the old file. */
#include "texttool.h"

#include "filedata.h"
#include "msgbox.h"

#include <dos.h>

short TextToEditLines(LPCSTR bytes, short length, LPSTR out) {
  short n = 0, lines = 1;
  for (short i = 0; i < length; i++) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n')
        i++;
      if (++lines > TEXT_MAX_LINES)
        return TEXT_ERR_FILELINES;
      out[n++] = '\r';
      out[n++] = '\n';
    } else {
      out[n++] = c;
    }
  }
  out[n] = 0;
  return n;
}

namespace {

short LoadInto(HWND edit, OFSTRUCT FAR *of, LPCSTR path) {
  HFILE f = OpenFile(path, of, OF_READ);
  if (f == HFILE_ERROR)
    return TEXT_ERR_OPEN;
  const LONG size = _llseek(f, 0, SEEK_END);
  if (size > TEXT_FILE_MAX) {
    _lclose(f);
    return TEXT_ERR_FILEBIG;
  }
  _llseek(f, 0, SEEK_SET);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, TEXT_FILE_MAX + 1 + 2 * TEXT_FILE_MAX + 1);
  LPSTR bytes = block ? (LPSTR)GlobalLock(block) : nullptr;
  if (!bytes) {
    if (block)
      GlobalFree(block);
    _lclose(f);
    return TEXT_ERR_NOMEM;
  }
  const UINT got = size > 0 ? _lread(f, bytes, (UINT)size) : 0;
  _lclose(f);
  short r = got == (UINT)size ? TextToEditLines(bytes, (short)size, bytes + TEXT_FILE_MAX + 1) : TEXT_ERR_OPEN;
  if (r >= 0) {
    SetWindowText(edit, bytes + TEXT_FILE_MAX + 1);
    r = 1;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

} // namespace

short TextLoadFile(HINSTANCE, HWND edit, OFSTRUCT FAR *of, LPCSTR path) {
  const short r = LoadInto(edit, of, path);
  if (r < 0)
    ErrShowCode(GetParent(edit), r, 0, 0);
  return r;
}

short TextSaveFile(HINSTANCE, HWND edit, OFSTRUCT FAR *of, LPCSTR path) {
  HWND owner = GetParent(edit);
  OpenFile(path, of, OF_PARSE);
  FileSafeWrite w;
  WORD dosError = 0;
  if (FileSafeBegin(&w, of->szPathName[0] ? of->szPathName : path, &dosError) == HFILE_ERROR) {
    ErrShowCode(owner, TEXT_ERR_CREATE, 0, 0);
    return 0;
  }
  char text[TEXT_BLOCK_BYTES];
  const int length = GetWindowText(edit, text, sizeof text);
  const UINT wrote = length > 0 ? _lwrite(w.file, text, (UINT)length) : 0;
  if (wrote != (UINT)length || FileSafeCommit(&w) != 0) {
    if (wrote != (UINT)length)
      FileSafeAbandon(&w);
    ErrShowCode(owner, TEXT_ERR_SHORTWRITE, 0, 0);
    return 0;
  }
  return 1;
}
