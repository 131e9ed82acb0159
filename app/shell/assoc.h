/* File > Preferences > Associate... (dialog 295 "File Associate"): which
 * extensions of the installed file-format plug-ins open with the program
 * from the Windows shell. An extension is associated when its key in the
 * registration database (".TIF") names the program's OLE class. */
#pragma once

#include <windows.h>

/* The format list these walk: count pairs of texts, each the description
 * shown ("TIF(...)") and the pattern ("*.TIF"), one after the other. */
/* The number of formats whose extension key names the program's class;
 * 0 when the database cannot be opened. */
short AppRegIsOurs(short count, LPCSTR formats);
/* The same number; the keys found (".TIF", four characters each) are
 * appended to keys. */
short AppRegFindExt(short count, LPCSTR formats, LPSTR keys);
/* Every format's key that names the program's class is deleted, then
 * each of the newCount keys (four characters each, back to back) gets the
 * class as its value; nothing when newCount is negative. */
void AppRegSetAssociation(LPCSTR formats, short count, LPCSTR newKeys, short newCount);
BOOL CALLBACK DlgProcAssociate(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
