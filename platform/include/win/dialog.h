/* The dialog manager, the standard controls and message boxes. */
#pragma once

typedef BOOL(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

/* Dialog window words. */
#define DLGWINDOWEXTRA 30
#define DWL_MSGRESULT 0
#define DWL_USER 8

/* Dialog messages. */
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

/* WM_GETDLGCODE answers. */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* WM_CTLCOLOR kinds. */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

/* Buttons. */
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

/* Statics. */
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

/* MessageBox buttons, icons, default button and modality. */
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_NOFOCUS 0x8000
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_DEFMASK 0x0F00
#define MB_MODEMASK 0x3000

/* Making and ending dialogs. A template is the 16-bit DLGTEMPLATE the
 * resource compiler writes; the modal forms answer -1 when the dialog
 * cannot be made. */
HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init);
HWND CreateDialogIndirect(HINSTANCE hInstance, const void *tmpl, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void *tmpl, HWND owner, DLGPROC proc,
                               LPARAM init);
int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM init);
int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL tmpl, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL tmpl, HWND owner, DLGPROC proc,
                           LPARAM init);
void EndDialog(HWND hDlg, int result);
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND hDlg, MSG *msg);

/* Controls of a dialog. */
HWND GetDlgItem(HWND hDlg, int id);
int GetDlgCtrlID(HWND hwnd);
int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int max);
void SetDlgItemText(HWND hDlg, int id, LPCSTR text);
UINT GetDlgItemInt(HWND hDlg, int id, BOOL *translated, BOOL isSigned);
void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
void CheckDlgButton(HWND hDlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int id);
void CheckRadioButton(HWND hDlg, int first, int last, int check);
HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous);
HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void MapDialogRect(HWND hDlg, RECT *rc);
DWORD GetDialogBaseUnits(void);

/* Message boxes: IDOK .. IDNO, or 0 when the box cannot be made. */
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
