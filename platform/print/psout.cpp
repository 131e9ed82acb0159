/* The PostScript job file's buffered writer. See psout.h. */
#include "psout.h"

#include "internal/filetable.h"

namespace lv {
namespace {

/* Bytes gathered before a write; a pass-through of 32 KB fits twice. */
constexpr size_t kBuffer = 64 * 1024;

} // namespace

bool PsFile::Open(const std::string &linuxPath) {
  Close();
  WORD err = 0;
  file_ = FileTableOpen(linuxPath, WRITE, OF_SHARE_EXCLUSIVE, FileCreate::No, 0600, &err);
  failed_ = file_ == HFILE_ERROR;
  buf_.clear();
  buf_.reserve(kBuffer);
  return !failed_;
}

bool PsFile::Put(std::string_view bytes) {
  if (failed_ || file_ == HFILE_ERROR)
    return false;
  // Emptying the buffer first keeps the bytes in order: when a piece of 64 KB or more arrives
  // while anything is buffered, the sum exceeds kBuffer, so the direct write below starts with an
  // empty buffer.
  if (buf_.size() + bytes.size() > kBuffer && !Flush())
    return false;
  if (bytes.size() >= kBuffer) {
    LONG n = _hwrite(file_, bytes.data(), (LONG)bytes.size());
    failed_ = n != (LONG)bytes.size();
    return !failed_;
  }
  buf_.append(bytes);
  return true;
}

bool PsFile::Flush() {
  if (failed_ || file_ == HFILE_ERROR)
    return false;
  if (!buf_.empty()) {
    LONG n = _hwrite(file_, buf_.data(), (LONG)buf_.size());
    // A short count is a failure just like an error, and the buffer is emptied either way, so no
    // byte is written twice.
    failed_ = n != (LONG)buf_.size();
    buf_.clear();
  }
  return !failed_;
}

bool PsFile::Close() {
  // The failure flag outlives the handle, so a second Close still reports it.
  if (file_ == HFILE_ERROR)
    return !failed_;
  bool ok = Flush();
  _lclose(file_);
  file_ = HFILE_ERROR;
  return ok;
}

} // namespace lv
