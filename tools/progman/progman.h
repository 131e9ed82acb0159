/* PROGMAN, the Program Manager stand-in: a DDE server for application and
 * topic "PROGMAN" that keeps groups as the old one did (the [Groups] section
 * of PROGMAN.INI and a "PMCC" group file per group in the Windows
 * directory) and gives each item a freedesktop desktop entry, so that what
 * an installer adds shows in the Linux desktop's menus. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

/* The running instance of PROGMAN. */
extern HINSTANCE PmInstance;

/* One program item of a group. */
struct PmItem {
  std::string name;     /* the title */
  std::string command;  /* the command line, a DOS path first */
  std::string iconPath; /* where its icon comes from */
};

/* One group as its file holds it. */
struct PmGroup {
  std::string name;
  std::string file;     /* DOS path of its group file */
  int key = 0;          /* n of its "Group"n key in [Groups] */
  std::vector<PmItem> items;
};

/* pmgroups.cpp: the groups of PROGMAN.INI and their files. */
bool PmFindGroup(const std::string &name, PmGroup *group);
bool PmCreateGroup(const std::string &name, PmGroup *group);
bool PmSaveGroup(const PmGroup &group);
/* The bytes of a group file, and a group read from them (false when they
 * are no sound group file). */
std::string PmGroupBytes(const PmGroup &group);
bool PmParseGroup(const std::string &bytes, PmGroup *group);

/* pmdesktop.cpp: the desktop entry of an item, and its file's name. */
std::string PmDesktopFileName(const std::string &group, const std::string &title);
std::string PmDesktopEntry(const std::string &title, const std::string &lvrun,
                           const std::vector<std::string> &args);
bool PmWriteDesktopEntry(const std::string &group, const PmItem &item);
/* The words of a command line: blanks part them, double quotes keep blanks
 * inside one word. */
std::vector<std::string> PmSplitWords(const std::string &line);

/* pmexec.cpp: runs a WM_DDE_EXECUTE block, each command logged to
 * PROGMAN.LOG; true when every command succeeded. Sets *exit for
 * ExitProgman. */
bool PmExecute(const char *commands, bool *exit);
/* One command "[Name(arg, ...)]" parted into its name and arguments, plain
 * or in double quotes; false when it is malformed. */
bool PmParseCommand(const std::string &text, std::string *name, std::vector<std::string> *args);
