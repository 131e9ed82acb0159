/* The Open dialog's name field as names: runs of non-blank characters,
 * each copied with its NUL to the front of the names block; and the test
 * that one name is a file that opens for reading. */
#include "fopendlg.h"

#include "fopen.h"

#include <cstring>

namespace {

BOOL Blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

short FileNameUsable(LPSTR name) {
  AnsiLower(name);
  if (!*name || *name == '*' || !FileNameNotReserved(name))
    return 0;
  int n = 0;
  for (; name[n]; n++) {
    if (n >= FOD_NAME_MAX)
      return 0;
    if (name[n] == '*' || name[n] == ';' || name[n] == '?')
      return 0;
  }
  OFSTRUCT of;
  HFILE file = OpenFile(name, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return 0;
  _lclose(file);
  return 1;
}

HGLOBAL FileSplitNames(HGLOBAL block, HWND dialog, int item, short *count, short *state) {
  if (!block && !(block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FOD_NAMES_BYTES)))
    return 0;
  *count = 0;
  *state = FOD_NAME_OK;
  LPSTR names = (LPSTR)GlobalLock(block);
  if (!names)
    return block;
  static char text[FOD_NAMES_CHARS + 1];
  int length = GetDlgItemText(dialog, item, text, sizeof text);
  memset(names, 0, FOD_NAMES_BYTES);
  if (length <= 0) {
    *state = FOD_NAME_REFUSED;
    GlobalUnlock(block);
    return block;
  }
  int out = 0;
  for (int i = 0; i < length;) {
    while (i < length && Blank(text[i]))
      i++;
    if (i >= length)
      break;
    while (i < length && !Blank(text[i]) && out < FOD_NAMES_BYTES - 2)
      names[out++] = text[i++];
    names[out++] = '\0';
    (*count)++;
  }
  if (*count == 0)
    *state = FOD_NAME_REFUSED;
  else if (*count == 1 && !FileNameUsable(names)) {
    *count = 0;
    *state = FOD_NAME_OTHER;
  }
  GlobalUnlock(block);
  return block;
}
