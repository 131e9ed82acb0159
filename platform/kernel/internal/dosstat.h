/* How DOS sees Linux files: error codes, attributes and packed dates.
 *
 * Linux reports failures through errno; the old API reports DOS error codes
 * (in OFSTRUCT.nErrCode and as the result of the DOS services). The mappings
 * live here so that every file service answers alike.
 */
#pragma once

#include <windows.h>

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace lv {

/* The DOS error code for an errno value. ENOENT is "file not found"; a
 * caller that knows the directory is missing answers "path not found". */
WORD DosErrorFromErrno(int err);

/* The DOS error for a failed lookup of linuxPath with errno ENOENT or
 * ENOTDIR: "path not found" when its directory is missing, else "file not
 * found". */
WORD DosNotFoundError(const std::string &linuxPath);

/* The DOS attributes of a Linux entry: directory; read-only when the owner
 * may not write; hidden when the name starts with '.'; archive for every
 * file. */
BYTE DosAttributes(const std::string &name, const struct stat &st);

/* Local time as DOS packs it: date ((year - 1980) << 9 | month << 5 | day)
 * and time (hour << 11 | minute << 5 | second / 2). Times outside 1980 to
 * 2107 are clamped to that range. */
void DosDateTimeFromUnix(time_t t, WORD *date, WORD *time);
/* The Unix time of a DOS date and time in local time; -1 when they name no
 * valid moment (month 13, second 60, ...). */
time_t UnixFromDosDateTime(WORD date, WORD time);

} // namespace lv
