/* The drives of the Save As dialog: the drive a typed path names becomes
 * current when it is a fixed or network drive, and after a file dialog a
 * floppy-disk directory is left for the program directory. */
#include "fsaveas.h"

#include "appinstance.h"
#include "inipaths.h"
#include "kmisc.h"

#include <dos.h>

namespace {

const UINT kIdsRootC = 6075; /* "c:\" */

/* The drive index (0 for A:) of a path beginning "x:", else -1. */
int DriveOf(LPCSTR path) {
  if (!path || !path[0] || path[1] != ':')
    return -1;
  char letter = (char)(path[0] & ~0x20);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

BOOL FixedOrNetwork(int drive) {
  UINT type = GetDriveType(drive);
  return type == DRIVE_FIXED || type == DRIVE_REMOTE;
}

} // namespace

void FileSelectPathDrive(LPCSTR path) {
  int drive = DriveOf(path);
  if (drive >= 0 && FixedOrNetwork(drive))
    DosSelectDisk((WORD)drive);
}

void FileLeaveRemovableDir(LPCSTR dir) {
  char upper[8] = "";
  if (dir)
    lstrcpyn(upper, dir, sizeof upper);
  AnsiUpper(upper);
  int drive = DriveOf(upper);
  if (drive < 0 || drive > 1 || FixedOrNetwork(drive))
    return;
  if (KXMISCDOSCHANGEDRVDIR(0, IniPaths.programDir) >= 0)
    return;
  char root[8];
  if (LoadString(AppInstance, kIdsRootC, root, sizeof root) > 0)
    KXMISCDOSCHANGEDRVDIR(3, root);
}
