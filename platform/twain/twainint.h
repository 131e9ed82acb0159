/* What the parts of TWAIN.DLL share: the list of sources the manager
 * offers, the applications that opened it and the sources they opened.
 *
 * Every triplet runs on the calling task's thread with the desktop lock
 * held, so the manager's records need no lock of their own; only a source's
 * scan worker runs beside the desktop, and it touches nothing but its own
 * scan record (srcscan.h). */
#pragma once

#include <twain.h>

#include <string>
#include <vector>

namespace tw {

enum class SourceKind { Sane, Table };

/* One source the manager lists. */
struct SourceEntry {
  TW_IDENTITY identity{};       /* Id 0 until opened */
  SourceKind kind = SourceKind::Sane;
  std::string name;             /* SANE device name, or the table's NAME */
};

/* The sources, SANE devices first, then the tables of TWAIN.INI in file
 * order. Rebuilt when an application opens the manager. */
const std::vector<SourceEntry> &Sources();
void RefreshSources();
/* The entry whose ProductName is name (without regard to case), else null. */
const SourceEntry *FindSource(const char *name);

/* Starts SANE once for the desktop; false when it cannot start. */
bool SaneReady();
/* Keeps SANE's library loaded for the process, as the manager loads. */
void SaneKeepLoaded();

/* TWAIN.INI in the Windows directory, as a Linux path. */
std::string IniPath();
/* The names of its sections, in file order. */
std::vector<std::string> IniSections();
/* The keys and values of a section, in file order. */
std::vector<std::pair<std::string, std::string>> IniSection(const std::string &section);

/* Copies s into a TW_STR32, cut to fit. */
void PutStr32(TW_STR32 dst, const std::string &s);

} // namespace tw
