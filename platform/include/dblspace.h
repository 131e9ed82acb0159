/* The DoubleSpace driver's drive-map query, as the old programs made it
 * with interrupt 2Fh, function 4A11h, subfunction 1. No drive here is
 * compressed.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bit 7 of the mapping byte: the drive is a compressed volume; bits 0-6
 * then name its host drive. */
#define DBLSPACE_COMPRESSED 0x80

/* For a drive 0 (A:) to 25 (Z:): TRUE and the mapping byte, which names
 * the drive itself with bit 7 clear. FALSE for any other drive number. */
BOOL DblSpaceGetDriveMap(int nDrive, LPBYTE lpbMap);

#ifdef __cplusplus
}
#endif
