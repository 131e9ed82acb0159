/* The command line's two passes. A word is taken by its first character
 * (see cmdline.h); each pass skips the words of the other. "/p" runs on
 * over the blanks behind it and the next word, and the whole text goes to
 * the opening code, which opens, prints and closes the file. A word too
 * long for a path buffer is refused with error -8, never opened cut. */
#include "cmdline.h"

#include "appstate.h"
#include "fopen.h"
#include "inipaths.h"
#include "memguard.h"
#include "msgbox.h"
#include "smallheap.h"

#include <cstring>

namespace {

constexpr int kWordMax = 262;

BOOL IsEmbedding(LPCSTR w) { return (w[0] == '-' || w[0] == '/') && lstrcmpi(w + 1, "Embedding") == 0; }

BOOL IsPrintWord(LPCSTR w) { return w[0] == '/' && (w[1] == 'p' || w[1] == 'P') && w[2] == 0; }

/* Pass 0: the private INI file and the splash switch. */
void FirstPassWord(LPCSTR word) {
  if (word[0] == '#') {
    if (word[1])
      IniSelectPrivate(word + 1);
  } else if (word[0] == '-' && (word[1] == 'K' || (word[1] && word[2] == 'V'))) {
    AppSplashEnabled = FALSE;
  }
}

/* Pass 1, an image file: FALSE when the parse must stop. */
BOOL OpenWord(LPCSTR word, BOOL minimise) {
  if (!AppCheckMemory(TRUE))
    return FALSE;
  BOOL was = FileOpenListActive;
  FileOpenListActive = TRUE;
  short opened = FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, word);
  FileOpenListActive = was;
  if (AppStopFlag) {
    AppStopFlag = FALSE;
    return FALSE;
  }
  if (minimise && IsWindow((HWND)opened))
    ShowWindow((HWND)opened, SW_SHOWMINIMIZED);
  return TRUE;
}

/* Pass 1: FALSE when the parse must stop. */
BOOL SecondPassWord(LPCSTR word) {
  if (word[0] == '@')
    return !word[1] || AppRunBatchList(word + 1) >= 0;
  if (word[0] == '#' || word[0] == '-' || IsEmbedding(word))
    return TRUE;
  if (word[0] == '!')
    return OpenWord(word + 1, TRUE);
  return OpenWord(word, FALSE);
}

} // namespace

BOOL AppSplashEnabled = TRUE;

LPCSTR AppNextWord(LPCSTR s, LPSTR word, int n, BOOL *cut) {
  while (*s == ' ')
    s++;
  int i = 0;
  *cut = FALSE;
  while (*s && *s != ' ') {
    if (i < n - 1)
      word[i++] = *s;
    else
      *cut = TRUE;
    s++;
  }
  word[i] = 0;
  return s;
}

BOOL AppWordTooLong(BOOL cut, LPCSTR word) {
  if (cut)
    ErrShowFileCode(AppFrameWindow, -8, word);
  return cut;
}

short AppParseCommandLine(LPCSTR cmdLine, short pass) {
  size_t length = std::strlen(cmdLine);
  if (length + 4 > 0xFFFF)
    return -1;
  LPSTR copy = (LPSTR)AppHeapAlloc((WORD)(length + 4));
  if (!copy)
    return -1;
  lstrcpy(copy, cmdLine);
  char word[kWordMax + 4];
  LPCSTR s = copy;
  BOOL cut;
  for (;;) {
    s = AppNextWord(s, word, kWordMax, &cut);
    if (!word[0])
      break;
    if (IsPrintWord(word) && *s == ' ') {
      char file[kWordMax];
      s = AppNextWord(s, file, kWordMax, &cut);
      if (!file[0])
        break;
      wsprintf(word + 2, " %s", (LPSTR)file);
    }
    if (AppWordTooLong(cut, word))
      continue;
    if (pass == 0)
      FirstPassWord(word);
    else if (!SecondPassWord(word))
      break;
  }
  AppHeapFree(copy);
  return 1;
}
