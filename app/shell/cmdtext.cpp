/* Command names. Generated commands (companion, import and export
 * modules, plug-in filters, the Fit in Window magnifications) are named by
 * their menu items; every other command by its title or short name in the
 * menu-hint library, and by its menu item when the library has none. */
#include "cmdtext.h"

#include "msgbox.h"

#include "lvstr.h"

#include <cstring>

namespace {

const UINT kFitFirst = 24673, kFitLast = 24704;
const int kTextChars = 256;
const int kShortChars = 9;   /* short names longer than this are shortened */
const int kFirstWordChars = 5;
const int kSecondWordChars = 4;

BOOL NamedByMenu(UINT id) {
  return (id >= 4336 && id <= 4345) || (id >= 4224 && id <= 4287) || (id >= kFitFirst && id <= kFitLast) ||
         (id >= 32512 && id <= 32767);
}

void RemoveFirstAmpersand(LPSTR text) {
  for (LPSTR p = text; *p; p++)
    if (*p == '&') {
      memmove(p, p + 1, lstrlen(p + 1) + 1);
      return;
    }
}

/* The first word's first five characters and the four after its blank
 * ("Import Files" gives "ImporFile"), else the first nine characters. */
void Shorten(LPSTR text) {
  LPSTR p = text;
  while (*p == ' ')
    p++;
  LPSTR blank = p;
  while (*blank && *blank != ' ')
    blank++;
  char out[kShortChars + 1];
  if (*blank == ' ' && blank[1]) {
    int first = (int)(blank - p) < kFirstWordChars ? (int)(blank - p) : kFirstWordChars;
    lstrcpyn(out, p, first + 1);
    lstrcpyn(out + first, blank + 1, kSecondWordChars + 1);
  } else {
    lstrcpyn(out, p, kShortChars + 1);
  }
  lstrcpy(text, out);
}

/* The frame's menu item of id, cleaned and, for the short form, shortened. */
void MenuItemText(UINT id, LPSTR text, BOOL shortForm) {
  text[0] = 0;
  HMENU menu = IsWindow(AppFrameWindow) ? GetMenu(AppFrameWindow) : 0;
  if (menu)
    GetMenuString(menu, id, text, kTextChars, MF_BYCOMMAND);
  CmdCleanMenuText(text);
  if (shortForm && lstrlen(text) > kShortChars)
    Shorten(text);
}

void HintText(UINT id, LPSTR text, BOOL shortForm) {
  if (GETMENUHINTMSG((WORD)id, text, kTextChars, shortForm ? LVSTR_SHORT : LVSTR_TITLE) <= 0)
    text[0] = 0;
  RemoveFirstAmpersand(text);
}

} // namespace

void CmdCleanMenuText(LPSTR text) {
  for (LPSTR p = text; *p; p++)
    if (*p == '\t') {
      *p = 0;
      break;
    }
  int n = lstrlen(text);
  while (n > 0 && text[n - 1] == '.')
    text[--n] = 0;
  RemoveFirstAmpersand(text);
}

int CmdGetText(UINT id, LPSTR text, int size, BOOL shortForm) {
  if (size <= 0)
    return 0;
  char name[kTextChars * 2 + 2];
  if (NamedByMenu(id)) {
    MenuItemText(id, name, shortForm);
    if (id >= kFitFirst && id <= kFitLast) {
      char item[kTextChars];
      lstrcpy(item, name);
      HintText(kFitFirst, name, shortForm);
      lstrcat(name, " ");
      lstrcat(name, item);
    }
  } else {
    HintText(id, name, shortForm);
    if (!name[0])
      MenuItemText(id, name, shortForm);
  }
  lstrcpyn(text, name, size);
  return lstrlen(text);
}
