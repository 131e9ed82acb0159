/* Edit and scroll-bar controls: messages and notifications. */
#pragma once

/* Edit control messages. Selections travel packed as MAKELONG(start,
 * end): EM_GETSEL answers so, and EM_SETSEL takes them in lParam with the
 * no-scroll flag in wParam. */
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_SCROLL (WM_USER + 5)
#define EM_LINESCROLL (WM_USER + 6) /* lParam: MAKELONG(lines, characters) */
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_SETHANDLE (WM_USER + 12)
#define EM_GETHANDLE (WM_USER + 13)
#define EM_GETTHUMB (WM_USER + 14)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_GETLINE (WM_USER + 20) /* the buffer's first WORD holds its size */
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_FMTLINES (WM_USER + 24)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_SETTABSTOPS (WM_USER + 27)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_GETPASSWORDCHAR (WM_USER + 34)

/* Edit notifications, in the high word of WM_COMMAND's lParam. */
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602
