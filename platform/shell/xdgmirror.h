/* The registration database's mirror for the Linux desktop; see
 * xdgmirror.cpp. */
#pragma once

#include <string>
#include <vector>

namespace lv {

/* One key of the database: its full path (names joined by backslashes)
 * and its value. */
struct RegEntry {
  std::string path;
  std::string value;
};

/* Renews the desktop files and mimeapps.list entries of the classes
 * whose shell open command names a program of the platform. */
void MirrorRegistrations(const std::vector<RegEntry> &entries);

} // namespace lv
