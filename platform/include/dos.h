/* The DOS services the system's code calls through the platform's DOS call:
 * drives, directories, free space, file attributes and dates, deleting and
 * renaming, and the directory search. Each function names the DOS function
 * it stands for. Paths are DOS paths ("C:\PHOTOS\*.TIF"), resolved as every
 * kernel file function resolves them; results are 0 for success or a DOS
 * error code (DOSERR_...), unless said otherwise.
 */
#pragma once

#include "win/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* DOS error codes. */
#define DOSERR_INVALID_FUNCTION 1
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_NOT_ENOUGH_MEMORY 8
#define DOSERR_INVALID_ACCESS 12
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_CURRENT_DIRECTORY 16
#define DOSERR_NOT_SAME_DEVICE 17
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_SEEK 25
#define DOSERR_GENERAL_FAILURE 31
#define DOSERR_SHARING_VIOLATION 32
#define DOSERR_DISK_FULL 39
#define DOSERR_FILE_EXISTS 80
#define DOSERR_INVALID_PARAMETER 87

/* File attributes. Read-only is the file's owner write bit cleared; hidden
 * is a name that starts with '.'; every file carries the archive bit; no
 * file is a system file. */
#define DOSATTR_NORMAL 0x00
#define DOSATTR_READONLY 0x01
#define DOSATTR_HIDDEN 0x02
#define DOSATTR_SYSTEM 0x04
#define DOSATTR_VOLUME 0x08
#define DOSATTR_DIRECTORY 0x10
#define DOSATTR_ARCHIVE 0x20

/* The directory search record (the DOS disk transfer area of find first and
 * find next), 43 bytes at the old offsets. The reserved bytes carry the
 * search between calls; a copy of the record continues the search from
 * where the copy was made. The 64 most recent searches are kept; an older
 * record answers "no more files". Names are 8.3, upper case; a Linux name that does
 * not fit 8.3 is reported by a short form ("LONGNA~1.TIF") that every file
 * function accepts in its place. */
#pragma pack(push, 1)
typedef struct tagDOSFINDDATA {
  BYTE reserved[21]; /* search state */
  BYTE attrib;       /* DOSATTR_... */
  WORD time;         /* last write, DOS packed time */
  WORD date;         /* last write, DOS packed date */
  DWORD size;        /* bytes; 0xFFFFFFFF for a larger file */
  char name[13];     /* 8.3 name, NUL-terminated */
} DOSFINDDATA;
#pragma pack(pop)

/* Free-space answer of DosGetDiskFree. */
typedef struct tagDOSDISKFREE {
  WORD availClusters;
  WORD totalClusters;
  WORD sectorsPerCluster;
  WORD bytesPerSector;
} DOSDISKFREE;

/* Function 0Eh, select disk: makes drive (0 = A:) the current drive when
 * it is mapped; answers the number of logical drives, 26. */
WORD DosSelectDisk(WORD drive);
/* Function 19h, current disk: 0 = A:. */
WORD DosGetCurrentDisk(void);
/* Function 3Bh, change directory: the path's drive (the current one when
 * the path names none) gets that directory as its current directory; the
 * current drive stays. */
WORD DosChangeDir(LPCSTR path);
/* Function 47h, current directory of a drive (0 = current, 1 = A:) into a
 * 64-byte buffer, without drive and leading backslash ("PHOTOS\CATS").
 * DOSERR_INVALID_DRIVE for an unmapped drive; DOSERR_PATH_NOT_FOUND when the
 * directory does not fit in 64 bytes (the buffer then holds ""). */
WORD DosGetCurrentDir(BYTE drive, LPSTR dir);
/* Function 36h, free disk space of a drive (0 = current, 1 = A:), from the
 * file system below it. Clusters are counted in 16 bits as DOS counts them:
 * a larger disk is reported as 65,535 clusters of 32 KB (just under 2 GB).
 * DOSERR_INVALID_DRIVE for an unmapped drive. */
WORD DosGetDiskFree(BYTE drive, DOSDISKFREE FAR *free);
/* Function 39h, make directory. DOSERR_ACCESS_DENIED when it exists. */
WORD DosMakeDir(LPCSTR path);
/* Makes a new directory private to the user (mode 0700) for a program's
 * work files; a name already taken by any entry, a link included, answers
 * DOSERR_FILE_EXISTS and touches nothing. */
WORD DosMakePrivateDir(LPCSTR path);
/* Function 3Ah, remove directory: DOSERR_ACCESS_DENIED when it is not
 * empty, DOSERR_CURRENT_DIRECTORY when it is the task's current directory
 * of its drive. */
WORD DosRemoveDir(LPCSTR path);
/* Function 41h, delete file: a read-only file or a directory is refused
 * with DOSERR_ACCESS_DENIED. */
WORD DosDeleteFile(LPCSTR path);

/* DOS function 5Bh, create new file: a new file at path, opened for reading
 * and writing and private to the user (mode 0600). A name already taken by
 * any entry, a link included, answers DOSERR_FILE_EXISTS and touches
 * nothing; for work files in shared directories. */
WORD DosCreateNewFile(LPCSTR path, HFILE FAR *file);

/* Gives an open file room for bytes on the disk (its length grows to at
 * least bytes), so that writes within them cannot find the disk full
 * later; DOSERR_DISK_FULL when the disk has not that room. */
WORD DosReserveFileSpace(HFILE file, DWORD bytes);

/* Whether path names a regular file, not a link, that belongs to the user
 * running the desktop. */
BOOL DosIsOwnFile(LPCSTR path);
/* Function 56h, rename or move a file on one drive: an existing target is
 * refused with DOSERR_ACCESS_DENIED, another drive with
 * DOSERR_NOT_SAME_DEVICE. */
WORD DosRenameFile(LPCSTR from, LPCSTR to);
/* Puts the complete file from in the place of to, in one step: from is
 * flushed to the disk and given to's permission bits (0666 less the umask
 * when to does not exist), renamed over to, and the directory synced. A
 * to that is a symbolic link is followed, so that the link stays and its
 * file is replaced. On failure to is untouched and from stays. */
WORD DosReplaceFile(LPCSTR from, LPCSTR to);
/* Function 4300h, get file attributes. */
WORD DosGetFileAttributes(LPCSTR path, WORD FAR *attrib);
/* Function 4301h, set file attributes: only read-only changes the file;
 * hidden, system and archive are accepted and have no effect; the
 * directory and volume bits are refused with DOSERR_ACCESS_DENIED. */
WORD DosSetFileAttributes(LPCSTR path, WORD attrib);
/* Function 5700h, date and time of last write of an open file. */
WORD DosGetFileTime(HFILE file, WORD FAR *date, WORD FAR *time);
/* Function 5701h, set them; DOSERR_INVALID_PARAMETER for an impossible
 * date or time. */
WORD DosSetFileTime(HFILE file, WORD date, WORD time);
/* Function 4Eh, find first: the first entry of the pattern's directory
 * whose 8.3 name matches the pattern's last component (DOS wild cards:
 * '?' any one character or none, '*' the rest of the name or extension).
 * Normal files are always found; hidden, system and directory entries only
 * when attrib includes them; with DOSATTR_VOLUME only the volume label is
 * searched for, and drives mapped to Linux directories have none. Entries
 * come in order of their 8.3 names, "." and ".." first (every directory but
 * a drive's root has them). DOSERR_PATH_NOT_FOUND when the directory is
 * missing, DOSERR_NO_MORE_FILES when nothing matches. */
WORD DosFindFirst(LPCSTR pattern, WORD attrib, DOSFINDDATA FAR *find);
/* Function 4Fh, find next; DOSERR_NO_MORE_FILES at the end, and for a
 * record that no find first filled. */
WORD DosFindNext(DOSFINDDATA FAR *find);

/* Function 2Ch, get time: the local time of day. */
typedef struct tagDOSTIME {
  BYTE hour;       /* 0..23 */
  BYTE minute;     /* 0..59 */
  BYTE second;     /* 0..59 */
  BYTE hundredths; /* 0..99 */
} DOSTIME;
void DosGetTime(DOSTIME FAR *time);

#ifdef __cplusplus
}
#endif
