/* FileOpenByName and the open queue. An open runs inside one command and
 * pumps messages while it reads (the progress meter), so names can arrive
 * meanwhile: dropped files, partner messages. They wait in an 8,192-byte
 * block of NUL-terminated names and are opened after the running open, in
 * arrival order, each on its own from mode 0: queuing a name changes
 * nothing of the open that runs. */
#include "fopen.h"

#include "appstate.h"
#include "msgbox.h"

#include <cstring>

BOOL FileOpenBusy;
BOOL FileOpenListActive;

namespace {

constexpr UINT IDS_RESERVEDNAME = 6076;

struct OpenQueue {
  HGLOBAL block;
  WORD write, read; /* byte positions */
};
OpenQueue gQueue;

void Append(LPCSTR path) {
  size_t n = std::strlen(path) + 1;
  if (!gQueue.block) {
    gQueue.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, OPEN_QUEUE_BYTES);
    gQueue.write = gQueue.read = 0;
  }
  if (!gQueue.block || gQueue.write + n > OPEN_QUEUE_BYTES)
    return;
  LPSTR text = (LPSTR)GlobalLock(gQueue.block);
  std::memcpy(text + gQueue.write, path, n);
  GlobalUnlock(gQueue.block);
  gQueue.write = (WORD)(gQueue.write + n);
}

/* The next waiting name into name; false when none waits. */
bool TakeNext(char *name, size_t size) {
  if (!gQueue.block || gQueue.read >= gQueue.write)
    return false;
  LPCSTR text = (LPCSTR)GlobalLock(gQueue.block);
  lstrcpyn(name, text + gQueue.read, (int)size);
  gQueue.read = (WORD)(gQueue.read + std::strlen(text + gQueue.read) + 1);
  GlobalUnlock(gQueue.block);
  return true;
}

void FreeQueue(void) {
  if (gQueue.block)
    GlobalFree(gQueue.block);
  gQueue = OpenQueue{};
}

/* The name's last component, as the reserved-name check reads it. */
LPCSTR LastComponent(LPCSTR path) {
  LPCSTR name = path;
  for (LPCSTR p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':')
      name = p + 1;
  return name;
}

/* One name of a list: opened at once; the busy flag is back as it was
 * afterwards, so that a list run outside any open leaves it clear. */
short OpenListed(HWND owner, short road, LPCSTR path) {
  if (path && !FileNameNotReserved(LastComponent(path))) {
    MsgBoxById(owner, IDS_RESERVEDNAME, (LPARAM)path, 0);
    return 0;
  }
  BOOL was = FileOpenBusy;
  FileOpenBusy = TRUE;
  short result = FileOpenCommand(owner, road, path);
  FileOpenBusy = was;
  return result;
}

} // namespace

short FileOpenByName(HWND owner, short road, LPCSTR path) {
  if (FileOpenListActive)
    return OpenListed(owner, road, path);
  if (FileOpenBusy) {
    if (path && *path)
      Append(path);
    return 0;
  }
  FileOpenBusy = TRUE;
  short result = FileOpenCommand(owner, road, path);
  FileOpenBusy = FALSE;
  char name[OPEN_QUEUE_BYTES];
  while (!AppStopFlag && TakeNext(name, sizeof name)) {
    if (AppMdiClient)
      UpdateWindow(AppMdiClient);
    FileOpenBusy = TRUE;
    result = FileOpenCommand(owner, road, name);
    FileOpenBusy = FALSE;
  }
  FreeQueue();
  return result;
}
