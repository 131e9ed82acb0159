/* Thin wrappers over the DOS services for drives, directories and free
 * space, as the image memory and the file dialogs use them. */
#pragma once

#include <windows.h>

/* The last successful free-space answer. */
typedef struct tagVMDOSFREE {
  WORD availClusters;
  WORD sectorsPerCluster;
  WORD bytesPerSector;
} VMDOSFREE;
extern VMDOSFREE VmDosFree;

/* Select disk (0 = A:); answers the number of logical drives. */
WORD VmDosSetDrive(WORD drive);
/* The current disk, 1 = A:. */
WORD VmDosGetDrive(void);
/* 0, else the DOS error code. */
WORD VmDosChangeDir(LPCSTR path);
/* The directory of drive (0 = current, 1 = A:) into 64 bytes, without
 * drive and leading backslash; "" when DOS refuses. */
void VmDosGetDir(LPSTR out, BYTE drive);
/* 1 with VmDosFree filled in; -1 for an invalid drive (VmDosFree kept). */
short VmDosFreeSpace(BYTE drive);
