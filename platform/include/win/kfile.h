/* Files, OpenFile, temporary files, directories and the DOS services.
 *
 * HFILE values are small numbers of the platform's own file table (5 and
 * up, as DOS handed them out), each backed by a Linux descriptor. Paths are
 * DOS paths, resolved as the kernel resolves them: drive letter, backslashes,
 * each component matched ignoring case when the exact name is missing. Only
 * regular files open as files: a directory or a device is refused as access
 * denied. Failures answer HFILE_ERROR.
 */
#pragma once

/* _lopen access and sharing modes. */
#define READ 0x0000
#define WRITE 0x0001
#define READ_WRITE 0x0002

/* OpenFile styles. */
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

/* _llseek origins, the same as the C library's. */
#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

/* GetTempFileName: the drive byte names the drive itself. */
#define TF_FORCEDRIVE 0x80

/* GetDriveType results. */
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4

#define OFS_MAXPATHNAME 128

/* What OpenFile reports about a file; 136 bytes at the old offsets. */
typedef struct tagOFSTRUCT {
  BYTE cBytes;                      /* sizeof(OFSTRUCT) */
  BYTE fFixedDisk;                  /* nonzero when the file is on a fixed drive */
  UINT nErrCode;                    /* DOS error code of a failed call, else 0 */
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME]; /* full DOS path of the file */
} OFSTRUCT, *POFSTRUCT, *NPOFSTRUCT, *LPOFSTRUCT;

/* Opens an existing file; mode is READ, WRITE or READ_WRITE with an
 * OF_SHARE_ mode. */
HFILE _lopen(LPCSTR path, int mode);
/* Creates a file or truncates an existing one, opened for reading and
 * writing; attribute 1 makes a new file read-only. */
HFILE _lcreat(LPCSTR path, int attribute);
HFILE _lclose(HFILE file);
/* Bytes read or written, HFILE_ERROR (as UINT) on failure. A write of 0
 * bytes truncates the file at the current position. */
UINT _lread(HFILE file, void FAR *buffer, UINT count);
UINT _lwrite(HFILE file, const void FAR *buffer, UINT count);
LONG _hread(HFILE file, void FAR *buffer, LONG count);
LONG _hwrite(HFILE file, const void FAR *buffer, LONG count);
/* New position from the start, HFILE_ERROR on failure. Seeking past the end
 * is allowed; a write there extends the file. */
LONG _llseek(HFILE file, LONG offset, int origin);

/* Creates, opens, tests, deletes or parses a file by style (OF_...). A bare
 * name that is to be opened is looked for in the current directory, the
 * Windows directory, the system directory, the program's directory and the
 * directories of PATH, in that order. The OFSTRUCT gets the full DOS path
 * and, on failure, the DOS error code; a full path longer than
 * szPathName holds fails with DOSERR_PATH_NOT_FOUND. */
HFILE OpenFile(LPCSTR path, OFSTRUCT FAR *of, UINT style);

/* Makes "~PPPNNNN.TMP" (prefix of up to 3 characters, hexadecimal number)
 * in the temporary directory ($TMPDIR, else /tmp), or with TF_FORCEDRIVE in
 * the current directory of the drive the low bits name. A unique number of
 * 0 picks an unused one and creates the file (owner-only); another number
 * only makes the name. Answers the number, 0 on failure. */
int GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFileName);
/* The letter of the temporary directory's drive. */
BYTE GetTempDrive(char driveLetter);

/* The Windows directory and its SYSTEM subdirectory: the length copied
 * without the NUL, the size needed when the buffer is too small, 0 on
 * failure. */
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

/* DRIVE_FIXED for a mapped drive (0 = A:), DRIVE_REMOVABLE for A: and B:
 * when mapped, 0 for a drive that is not mapped. */
UINT GetDriveType(int drive);
