/* The dodge and burn page's user-defined effects: named sets of the
 * page's Highlight, Midtone, Shadow and Soft Edge kept in [UI] as
 * "HMS_UserDef" (the count) and "HMS_UserDef" + i ("name,h,m,s,e"),
 * shown as the popup "Use&r-Defined Effects" at position 13 of the page's
 * menu with ids 0xE000 + i; dialogs 554 (add) and 555 (delete). */
#pragma once

#include <windows.h>

#define USER_EFFECT_FIRST_ID 0xE000
/* At most this many effects: their ids stay below 0xE100. */
#define USER_EFFECT_MAX 256
#define USER_EFFECT_NAME 50

/* The count in [UI], read as 0..256. */
short UserEffectCount(void);
/* Effect i's name (the text before the first comma of its value, at
 * most 49 characters read); its length, 0 for an empty entry. */
int UserEffectName(short i, LPSTR name, int size);
/* The page's popup menu (popup 15 of MENU 11), 0 when not loaded. */
HMENU UserEffectsMenu(void);
/* The popup of user effects in the page's menu (appended last, at
 * position 13 once the page's own items are in), found by its title; 0
 * or -1 when not there. */
HMENU UserEffectsPopup(HMENU menu);
int UserEffectsPosition(HMENU menu);

BOOL CALLBACK DodgeBurnAddEffectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DodgeBurnDeleteEffectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
