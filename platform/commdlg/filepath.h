/* The file dialogs' work on DOS paths and filter texts, apart from any
 * window: full paths for the calling task, what a typed name is, and the
 * filter pairs of OPENFILENAME. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cd {

/* The longest full path the dialogs hand out, without its NUL. */
constexpr size_t kMaxPath = 259;

/* The task's current drive and directory, "x:\photos\cats", lower case. */
std::string CurrentDir();

/* name made absolute against the task's current drive and directory,
 * with "." and ".." folded; "" for a drive that is not mapped or a climb
 * above the root. */
std::string FullPath(const std::string &name);

bool IsDirectory(const std::string &path);
bool IsFile(const std::string &path);
bool HasWild(const std::string &s);

/* Characters no DOS name may hold. */
bool ValidName(const std::string &s);

/* The directory part of a path with its last '\' or ':' ("x:\a\" of
 * "x:\a\b.tif"), and the rest. */
std::string DirPart(const std::string &path);
std::string NamePart(const std::string &path);

/* Whether the last component has an extension. */
bool HasExtension(const std::string &path);

/* Names separated by blanks. */
std::vector<std::string> SplitNames(const std::string &text);

/* One "description\0pattern\0" pair. */
struct Filter {
  std::string text, pattern;
};
/* The pairs of a filter text ending in an empty string; none for null. */
std::vector<Filter> ParseFilters(LPCSTR filters);

/* The file names of dir ("" for the current one) matching any of the
 * ';'-separated patterns, lower case, each once. */
std::vector<std::string> ListFiles(const std::string &dir, const std::string &patterns);
/* The subdirectories of the current directory, lower case, sorted. */
std::vector<std::string> ListSubdirs();

} // namespace cd
