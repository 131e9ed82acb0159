/* The PostScript job file: a buffered writer over a kernel file handle.
 *
 * The file is written through the desktop's file table, so a disk that
 * fills (or the kernel's test hook that fails writes after N bytes) shows
 * here like any write. The first failed write is remembered: from then on
 * nothing more is written and Failed() stays true for the rest of the job,
 * so that every later escape can answer SP_OUTOFDISK. */
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace lv {

class PsFile {
public:
  PsFile() = default;
  ~PsFile() { Close(); }
  PsFile(const PsFile &) = delete;
  PsFile &operator=(const PsFile &) = delete;

  /* Opens an existing empty file (the spooler's temporary) for writing. */
  bool Open(const std::string &linuxPath);
  /* Appends bytes; false once any write has failed. */
  bool Put(std::string_view bytes);
  bool Put(const void *bytes, size_t n) { return Put(std::string_view(static_cast<const char *>(bytes), n)); }
  /* Writes what is buffered; false once any write has failed. */
  bool Flush();
  /* Flushes and closes; false when anything failed. */
  bool Close();
  bool Failed() const { return failed_; }
  bool IsOpen() const { return file_ != HFILE_ERROR; }

private:
  HFILE file_ = HFILE_ERROR;
  std::string buf_;
  bool failed_ = false;
};

} // namespace lv
