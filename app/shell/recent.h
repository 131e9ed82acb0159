/* The File menu's list of recently opened and saved files ([ROF] of the
 * private INI file, command ids 4113 onwards before Exit), and the small
 * routines of numbered file lists inside other menus ("1. name" ... "8.
 * name", the colour palette window's files). */
#pragma once

#include <windows.h>

#define RECENT_MAX_ENTRIES 15
/* An entry text: "&", the digit, a blank and a path of up to 259
 * characters with every "&" doubled, so that no path is ever cut. */
#define RECENT_TEXT_MAX (3 + 2 * 259 + 1)

struct RecentListRec {
  HMENU menu;           /* the frame's menu; items are addressed by id */
  WORD firstId;         /* 4113: the entries are firstId, firstId + 1, ... */
  short maximum;        /* [ROF] FMS, 1 to 15 */
  short count;          /* entries in the menu */
  char iniPath[260];    /* the private INI file at the time of the load */
};

/* The list's record, nullptr without one. */
extern RecentListRec FAR *RecentList;
/* Builds the list before the Exit item; 0 when the record cannot be had. */
short RecentLoad(HMENU menu, WORD firstId, LPCSTR iniPath, WORD exitId);
/* Writes the list to the INI path of its load when it changed. */
void RecentSave(void);
/* Puts a file at the top of the list; 0 without a list, else 1 (also when
 * the file is listed already, or too long to be listed). */
short RecentAddFile(LPCSTR path);
/* Commands 4113 to 4127; 0 without a list or for an id not in it. */
short RecentOpenItem(WORD id);
/* 1 when an entry names path (any case), else 0. */
short RecentFind(LPCSTR path);
/* A path into an entry text of that number, in place: "&" doubled, "&",
 * the digit and a blank before it. The buffer holds RECENT_TEXT_MAX. */
void RecentNumberText(short number, LPSTR text);
/* The reverse, in place. */
void RecentStripNumber(LPSTR text);
/* Drops the record (program end, tests). */
void RecentFree(void);

/* The name of an item of a numbered list (or any item whose text is a
 * number, blanks and a name) into RecentItemName, doubled "&" undone: the
 * length from the name to the end of the text when the file exists, 0 when
 * not (report: message 423), -1 when there is no such item or no name
 * (report: a beep). */
short RecentGetItemFile(HMENU menu, UINT id, BOOL report);
extern char RecentItemName[260];
/* Gives item id of a numbered list the name (appended as "%d. " when
 * missing, else its text kept up to its first blank); 1. */
short RecentSetNumbered(HMENU menu, UINT id, LPCSTR name, short number);
/* Adds a file at the end of a numbered list of up to 8 items; 0 without a
 * menu, else 1. */
short RecentAddNumbered(HMENU menu, LPCSTR path, WORD unused, UINT firstId);
