/* The command line's passes (see cmdline.h), as far as start-up needs
 * them until batch lists and the image window layout land: pass 1 opens
 * each file word in turn, as a list (each name opens at once). */
#include "cmdline.h"

#include "inipaths.h"
#include "fopen.h"

#include "appstate.h"
#include "msgbox.h"

namespace {

constexpr int kWordMax = 262;

BOOL IsEmbedding(LPCSTR w) { return (w[0] == '-' || w[0] == '/') && lstrcmpi(w + 1, "Embedding") == 0; }

} // namespace

BOOL AppSplashOff;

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


namespace {

void ParseWords(LPCSTR cmdLine, short pass) {
  char word[kWordMax];
  LPCSTR s = cmdLine;
  BOOL cut;
  for (;;) {
    s = AppNextWord(s, word, sizeof word, &cut);
    if (!word[0])
      return;
    if (AppWordTooLong(cut, word))
      continue;
    if (pass == 0) {
      if (word[0] == '#')
        IniSelectPrivate(word + 1);
      else if (word[0] == '-' && (word[1] == 'K' || (word[1] && word[2] == 'V')))
        AppSplashOff = TRUE;
      continue;
    }
    if (word[0] == '#' || word[0] == '-' || IsEmbedding(word))
      continue;
    if (lstrcmpi(word, "/p") == 0) {
      char file[kWordMax + 3] = "/p ";
      s = AppNextWord(s, file + 3, kWordMax, &cut);
      if (file[3] && !AppWordTooLong(cut, file + 3))
        FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, file);
      continue;
    }
    FileOpenByName(AppFrameWindow, OPEN_ROAD_WINDOW, word[0] == '!' ? word + 1 : word);
    if (AppStopFlag)
      return;
  }
}

} // namespace

void AppParseCommandLine(LPCSTR cmdLine, short pass) {
  BOOL was = FileOpenListActive;
  FileOpenListActive = pass != 0;
  ParseWords(cmdLine, pass);
  FileOpenListActive = was;
}
