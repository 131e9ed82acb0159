/* 8.3 names for the entries of a Linux directory.
 *
 * The DOS services report names in 8.3 form. A Linux name that fits (at
 * most 8 characters, one optional '.', at most 3 more, only characters DOS
 * allows, not starting with '.') is reported upper case; when two such
 * names differ only in case, the first in byte order keeps it. Every other
 * name gets a short form: its first valid characters, "~" and a number, and
 * the first three characters of its extension ("HOLIDA~1.JPE"). The forms
 * depend only on the directory's names, so the directory search and path
 * resolution agree on them.
 */
#pragma once

#include <string>
#include <vector>

namespace lv {

struct ShortName {
  std::string linuxName; /* the entry as Linux names it */
  std::string dosName;   /* its 8.3 form, upper case */
};

/* A name with its ASCII letters in upper case, and folded to lower case. */
std::string UpperName(const std::string &name);
std::string FoldedName(const std::string &name);

/* Whether a Linux name is a valid 8.3 name as it stands (case aside). */
bool FitsShortName(const std::string &name);

/* Reads the entries of dir ("." and ".." left out) with their 8.3 forms
 * into out, in byte order of their Linux names; false when dir cannot be
 * read. */
bool ListShortNames(const std::string &dir, std::vector<ShortName> &out);

} // namespace lv
