/* One INI file in memory: parse, look up, edit and write it back.
 *
 * The file is held as its lines, each with the line ending it had, so that a
 * rewrite keeps comments, blank lines, the order of sections and keys and
 * the file's CRLF or LF endings; only the lines an edit touches change.
 * Reading stops at Ctrl-Z, the DOS end-of-file mark; whatever follows it is
 * kept untouched after the last line. Section and key names compare without
 * regard to case. The profile functions (profile.cpp) sit on top of this.
 */
#pragma once

#include <string>
#include <vector>

namespace lv {

class IniFile {
public:
  /* Parses the bytes of a file; an empty string gives an empty file that
   * will be written with CRLF endings. */
  static IniFile Parse(const std::string &bytes);

  /* The bytes to write back. */
  std::string Serialize() const;

  /* The value of key in section, trimmed of blanks and of one pair of
   * matching quotes; false when the section or key is missing. */
  bool Get(const std::string &section, const std::string &key, std::string *value) const;

  /* The key names of the first section of that name, in file order. */
  std::vector<std::string> KeyNames(const std::string &section) const;

  /* The names of all sections, in file order. */
  std::vector<std::string> SectionNames() const;

  /* Sets key to value, adding the key at the end of its section and the
   * section at the end of the file when missing. Answers whether anything
   * changed. */
  bool Set(const std::string &section, const std::string &key, const std::string &value);

  /* Removes the key from the section; whether anything changed. */
  bool DeleteKey(const std::string &section, const std::string &key);

  /* Removes every section of that name with its lines; whether anything
   * changed. */
  bool DeleteSection(const std::string &section);

private:
  struct Line {
    std::string text;   /* the line without its ending */
    std::string eol;    /* "\r\n", "\n" or "" for a last line without one */
  };

  /* Index of the first header of section, or -1. */
  long FindSection(const std::string &section) const;
  /* One past the last line of the section whose header is at index h. */
  size_t SectionEnd(size_t h) const;
  /* Index of key's line in the section whose header is at h, or -1. */
  long FindKey(size_t h, const std::string &key) const;
  /* Adds a line at index i with the file's line ending. */
  void InsertLine(size_t i, const std::string &text);

  std::vector<Line> lines_;
  std::string newEol_ = "\r\n"; /* ending given to added lines */
  std::string tail_;            /* Ctrl-Z and the bytes after it */
};

/* Replaces the file at path by bytes atomically: a temporary file in the
 * same directory is written, synced and renamed over it, taking the old
 * file's permission bits. On any failure the old file is left as it was and
 * the temporary file is removed. With noReplace an existing file is never
 * replaced (false then). */
bool WriteFileAtomic(const std::string &path, const std::string &bytes, bool noReplace);

/* Whether the permission bits let this process write the file (when it
 * exists) and create files in its directory. Decided from the bits, not by
 * trying, so that a read-only file counts as read-only for root as well. */
bool IsWritableByBits(const std::string &path);

/* The keys and values of a section of the INI file at a Linux path, in
 * file order, through the profile cache; for the kernel's own settings,
 * read before DOS paths can be resolved (the drive letters themselves). */
std::vector<std::pair<std::string, std::string>> ProfileSectionAt(const std::string &path,
                                                                  const std::string &section);

/* A count that moves whenever the profile functions write a file or drop
 * their cache, so that what is kept from an INI file can be read again. */
unsigned long ProfileWriteCount();

} // namespace lv
