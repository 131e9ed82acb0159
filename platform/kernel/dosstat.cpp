/* errno to DOS error codes, DOS attributes, DOS packed dates and times. */
#include "internal/dosstat.h"

#include <dos.h>

#include <sys/stat.h>

#include <cerrno>

namespace lv {

// The general mapping. ENOENT becomes a file error here, so callers for which it means a missing
// directory test for it first, as DosMakeDir does.
WORD DosErrorFromErrno(int err) {
  switch (err) {
  case 0:
    return 0;
  case ENOENT:
    return DOSERR_FILE_NOT_FOUND;
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP:
    return DOSERR_PATH_NOT_FOUND;
  case EMFILE:
  case ENFILE:
    return DOSERR_TOO_MANY_OPEN_FILES;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
  case ENOTEMPTY:
  case EBUSY:
  case ENXIO:
  case ENODEV:
    return DOSERR_ACCESS_DENIED;
  case EBADF:
    return DOSERR_INVALID_HANDLE;
  case ENOMEM:
    return DOSERR_NOT_ENOUGH_MEMORY;
  case EXDEV:
    return DOSERR_NOT_SAME_DEVICE;
  case ESPIPE:
    return DOSERR_SEEK;
  case ETXTBSY:
    return DOSERR_SHARING_VIOLATION;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return DOSERR_DISK_FULL;
  case EEXIST:
    return DOSERR_FILE_EXISTS;
  case EINVAL:
    return DOSERR_INVALID_PARAMETER;
  default:
    return DOSERR_GENERAL_FAILURE;
  }
}

WORD DosNotFoundError(const std::string &linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  std::string dir = slash == std::string::npos || slash == 0 ? "/" : linuxPath.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return DOSERR_PATH_NOT_FOUND;
  return DOSERR_FILE_NOT_FOUND;
}

BYTE DosAttributes(const std::string &name, const struct stat &st) {
  BYTE a = S_ISDIR(st.st_mode) ? DOSATTR_DIRECTORY : DOSATTR_ARCHIVE;
  // The owner's write bit alone decides, the same bit that DosDeleteFile tests and
  // DosSetFileAttributes gives back.
  if (!(st.st_mode & S_IWUSR))
    a |= DOSATTR_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    a |= DOSATTR_HIDDEN;
  return a;
}

// The date packs years from 1980, month and day in 7, 4 and 5 bits; the time packs hours, minutes
// and two-second units in 5, 6 and 5. 15 March 1994 14:30:10 gives 7279 and 29637.
void DosDateTimeFromUnix(time_t t, WORD *date, WORD *time) {
  struct tm tm {};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  // tm_year counts from 1900 and 7 bits reach 127 years past 1980, so a later date than 2107 is
  // held at that year's end, 31 December 23:59:58.
  if (tm.tm_year > 207) {
    *date = (127 << 9) | (12 << 5) | 31;
    *time = (23 << 11) | (59 << 5) | 29;
    return;
  }
  *date = (WORD)(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = (WORD)((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

time_t UnixFromDosDateTime(WORD date, WORD time) {
  struct tm tm {};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  // Lets mktime work out whether summer time applied on that date.
  tm.tm_isdst = -1;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 58)
    return -1;
  // mktime rewrites tm in normal form, so the day asked for is kept to compare: 31 February comes
  // back as 2 or 3 March.
  int day = tm.tm_mday;
  time_t t = mktime(&tm);
  return tm.tm_mday == day ? t : -1; /* 31 February rolls over: refused */
}

} // namespace lv
