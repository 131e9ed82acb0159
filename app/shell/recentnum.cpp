/* Numbered file lists inside menus, kept in an INI file section named by
 * a string, under the keys of the section's name and the numbers 1 to 8
 * (the colour palette window keeps its palette files this way). */
#include "uihelpers.h"

#include "appinstance.h"
#include "standins.h"

namespace {

const int kEntries = 8;
const int kSectionChars = 32;
const int kNameChars = 120;

/* The section's name, FALSE when the string is empty. */
BOOL Section(UINT sectionId, LPSTR section) {
  return LoadString(AppInstance, sectionId, section, kSectionChars + 1) > 0;
}

} // namespace

void RecentLoadNumbered(HMENU menu, WORD, UINT firstId, UINT sectionId, LPCSTR path) {
  char section[kSectionChars + 1], key[kSectionChars + 8], name[kNameChars + 1];
  if (!Section(sectionId, section))
    return;
  for (int n = 1; n <= kEntries; n++) {
    wsprintf(key, "%s%d", (LPSTR)section, n);
    GetPrivateProfileString(section, key, "", name, sizeof name, path);
    LPCSTR p = name;
    while (*p == ' ')
      p++;
    if (!*p)
      break;
    RecentSetNumbered(menu, firstId + n - 1, p, (short)n);
  }
}

void RecentSaveNumbered(HMENU menu, WORD, UINT firstId, UINT sectionId, LPCSTR path) {
  char section[kSectionChars + 1], key[kSectionChars + 8];
  if (!Section(sectionId, section))
    return;
  for (int n = 1; n <= kEntries; n++) {
    if (RecentGetItemFile(menu, firstId + n - 1, FALSE) < 0)
      break;
    wsprintf(key, "%s%d", (LPSTR)section, n);
    WritePrivateProfileString(section, key, RecentItemName, path);
  }
}
