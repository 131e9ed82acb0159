/* The DoubleSpace drive map: no drive is a compressed volume. */
#include <dblspace.h>

extern "C" BOOL DblSpaceGetDriveMap(int nDrive, LPBYTE lpbMap) {
  if (nDrive < 0 || nDrive > 25 || !lpbMap)
    return FALSE;
  *lpbMap = BYTE(nDrive);
  return TRUE;
}
