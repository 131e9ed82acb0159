/* DOS wrappers of the image memory (vmdos.h). */
#include "vmdos.h"

#include <dos.h>

VMDOSFREE VmDosFree;

WORD VmDosSetDrive(WORD drive) { return DosSelectDisk(drive); }

WORD VmDosGetDrive(void) { return (WORD)(DosGetCurrentDisk() + 1); }

WORD VmDosChangeDir(LPCSTR path) { return DosChangeDir(path); }

void VmDosGetDir(LPSTR out, BYTE drive) {
  if (DosGetCurrentDir(drive, out) != 0)
    out[0] = '\0';
}

short VmDosFreeSpace(BYTE drive) {
  DOSDISKFREE f;
  if (DosGetDiskFree(drive, &f) != 0)
    return -1;
  VmDosFree.availClusters = f.availClusters;
  VmDosFree.sectorsPerCluster = f.sectorsPerCluster;
  VmDosFree.bytesPerSector = f.bytesPerSector;
  return 1;
}
