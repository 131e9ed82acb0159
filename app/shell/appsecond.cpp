/* A second instance: it reads the first instance's busy state straight
 * from that instance's data, brings it forward, hands it each image file
 * of its command line (and of each batch list named with "@") as command
 * 4354 with a global block holding the full path, and ends. */
#include "appinit.h"

#include "appstate.h"
#include "cmdline.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "strslots.h"

#include <cstring>

namespace {

constexpr WORD CMD_OPENFILE = 4354;
constexpr int kPathBlock = 260; /* full path, with "/P " before a print request */
constexpr int kEntryMax = 260;
constexpr UINT IDS_BADLIST = 422, IDS_FILENOTFOUND = 423;

/* Copies the first instance's value of a variable over this instance's
 * own copy, which this instance does not use otherwise. */
template <typename T> void TakeFromFirst(HINSTANCE first, T &value) {
  GetInstanceData(first, reinterpret_cast<BYTE *>(&value), (int)sizeof value);
}

BOOL FirstInstanceBusy(void) { return MsgBoxDepth > 0 || ModalDepth > 0 || CompanionBusy || ModuleBusy; }

} // namespace

int AppRunSecondInstance(HINSTANCE prevInstance, LPSTR cmdLine) {
  /* The boxes 422 and 423 need the message buffers and the string slots. */
  AppLoadStringSlots();
  MsgInit();
  TakeFromFirst(prevInstance, AppFrameWindow);
  TakeFromFirst(prevInstance, ModalDepth);
  TakeFromFirst(prevInstance, MsgBoxDepth);
  TakeFromFirst(prevInstance, ModuleBusy);
  TakeFromFirst(prevInstance, CompanionBusy);
  TakeFromFirst(prevInstance, MsgPendingActive);
  TakeFromFirst(prevInstance, ModalSlot);
  HWND first = AppFrameWindow;
  WndActivateTopModal();
  if (IsIconic(first))
    ShowWindow(first, SW_SHOWNORMAL);
  if (!FirstInstanceBusy() && cmdLine && *cmdLine)
    AppPassCommandLine(first, cmdLine);
  PostMessage(HWND_BROADCAST, AppIacMessage, 1, MAKELONG(first, prevInstance));
  AppSetFrameWindow(0);
  MsgRelease();
  return 0;
}

short AppPassCommandLine(HWND frame, LPCSTR cmdLine) {
  char word[kEntryMax + 4], file[kEntryMax + 4];
  LPCSTR s = cmdLine;
  BOOL cut;
  for (;;) {
    s = AppNextWord(s, word, sizeof word, &cut);
    if (!word[0])
      return 1;
    if (AppWordTooLong(cut, word))
      continue;
    if (lstrcmpi(word, "/p") == 0) {
      s = AppNextWord(s, file, sizeof file, &cut);
      if (!file[0] || AppWordTooLong(cut, file))
        continue;
      char both[2 * kEntryMax + 8];
      wsprintf(both, "%s %s", word, file);
      AppSendOpenFile(frame, both);
    } else if (word[0] == '!') {
      AppSendOpenFile(frame, word + 1);
    } else if (word[0] == '@') {
      AppPassBatchList(frame, word + 1);
    } else if (word[0] != '#' && word[0] != '-') {
      AppSendOpenFile(frame, word);
    }
  }
}

short AppSendOpenFile(HWND frame, LPCSTR word) {
  BOOL print = (word[0] == '/' && (word[1] == 'p' || word[1] == 'P'));
  LPCSTR name = word;
  if (print) {
    name += 2;
    while (*name == ' ')
      name++;
    if (!*name)
      return 0;
  }
  OFSTRUCT of;
  if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) {
    MsgBoxById(0, IDS_FILENOTFOUND, (LPARAM)name, 0);
    return 0;
  }
  const char *prefix = print ? "/P " : "";
  if (std::strlen(prefix) + std::strlen(of.szPathName) >= (size_t)kPathBlock) {
    ErrShowFileCode(0, -8, name);
    return 0;
  }
  HGLOBAL block = GlobalAlloc(GHND, kPathBlock);
  LPSTR path = block ? (LPSTR)GlobalLock(block) : nullptr;
  if (!path) {
    if (block)
      GlobalFree(block);
    return -1;
  }
  wsprintf(path, "%s%s", prefix, of.szPathName);
  SendMessage(frame, WM_COMMAND, CMD_OPENFILE, (LPARAM)path);
  GlobalUnlock(block);
  GlobalFree(block);
  return 1;
}

short AppPassBatchList(HWND frame, LPCSTR listFile) {
  OFSTRUCT of;
  if (OpenFile(listFile, &of, OF_EXIST) == HFILE_ERROR) {
    MsgBoxById(0, IDS_BADLIST, (LPARAM)listFile, 0);
    return 0;
  }
  for (int n = 1;; n++) {
    char key[16], entry[kEntryMax + 2];
    wsprintf(key, "File%d", n);
    int len = GetPrivateProfileString("ImageFiles", key, "", entry, sizeof entry, of.szPathName);
    if (len <= 0)
      return 1;
    if (len >= kEntryMax) {
      ErrShowFileCode(0, -8, entry);
      continue;
    }
    if (entry[0] == ';')
      continue;
    AppSendOpenFile(frame, entry[0] == '!' ? entry + 1 : entry);
  }
}
