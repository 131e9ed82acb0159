/* KVUI: the dialog controls of the three-dimensional grey look, shared by
 * the program and the plug-ins.
 *
 * The library entry registers ten global window classes that any dialog
 * template may name (without regard to case): KV_ListBox, KV_ComboBox and
 * KV_Edit (the system controls with a sunken frame), KV_Static, KV_Group,
 * KV_Radio and KV_Check (drawn by the library), KVIconButton, KVSlider and
 * KVSpinButton. It also holds the expandable-dialog helpers and
 * KV_SHOWMESSAGE, the message box every message of the system goes through.
 * Ordinals are those of kvui.def.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Window class names. */
#define KV_LISTBOX_CLASS "KV_ListBox"
#define KV_COMBOBOX_CLASS "KV_ComboBox"
#define KV_EDIT_CLASS "KV_Edit"
#define KV_STATIC_CLASS "KV_Static"
#define KV_GROUP_CLASS "KV_Group"
#define KV_RADIO_CLASS "KV_Radio"
#define KV_CHECK_CLASS "KV_Check"
#define KV_ICONBUTTON_CLASS "KVIconButton"
#define KV_SLIDER_CLASS "KVSlider"
#define KV_SPINBUTTON_CLASS "KVSpinButton"

/* Sent by icon buttons without picture and text and by owner-drawn sliders:
 * wParam the control id, lParam a pointer to the control's PAINTSTRUCT. */
#define KV_PAINTPARENT (WM_USER + 256)

/* ---- Library life (ordinals 1, 35, 36, 38) ---- */

/* Creates the shared GDI objects when they are missing (0 when that fails)
 * and counts one more client; 1. */
short UIREGISTER(HINSTANCE caller);
/* Counts one client less; the last one deletes the shared objects. */
short UIUNREGISTER(HINSTANCE caller);
/* Enumeration call-back: remembers a child of class "Edit"; 1. */
BOOL CALLBACK COMBOENUMCHILD(HWND hwnd, LPARAM unused);
/* Unregisters the ten classes when the library is freed or the system ends. */
int WEP(int exitType);

/* ---- 3-D list, combo, edit, static, group, radio and check (6-11) ---- */

LRESULT CALLBACK LIST3DWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK COMBO3DWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EDIT3DWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK STATIC3DWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK GROUP3DWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK BUTTON3DWNDPROC(HWND, UINT, WPARAM, LPARAM);

/* KV_Static alignment: bit 0 centred, else bit 1 right, else left. */
#define KVS_CENTER 0x0001
#define KVS_RIGHT 0x0002

/* KV_Radio and KV_Check: the button messages keep their numbers, and the
 * styles are the button styles BS_CHECKBOX, BS_AUTOCHECKBOX, BS_RADIOBUTTON
 * and BS_AUTORADIOBUTTON. A click notifies the parent with BN_CLICKED. */
#define KVBM_GETCHECK (WM_USER + 0)
#define KVBM_SETCHECK (WM_USER + 1) /* checking a radio button clears its group */
#define KVBM_GETSTATE (WM_USER + 2) /* the pushed look */
#define KVBM_SETSTATE (WM_USER + 3)
#define KVBM_SETSTYLE (WM_USER + 4) /* lParam not 0 repaints */
#define KVBM_CLICK (WM_USER + 99)

/* ---- Icon buttons (20, 25) ---- */

/* Styles, low byte: a kind in bits 0-2 and flags. */
#define KVIBS_PUSH 0x0000      /* goes back up after a click */
#define KVIBS_LATCH 0x0001     /* stays down (also 5, 6, 7) */
#define KVIBS_TOGGLE 0x0002    /* down and up by turns (also 3) */
#define KVIBS_EXCLUSIVE 0x0004 /* one down in its dialog group */
#define KVIBS_NOPICTURE 0x0008 /* plain face with the text, or the parent's */
#define KVIBS_PASSMOUSE 0x0010 /* mouse messages go on to the parent */
#define KVIBS_SQUARE 0x0020    /* square corners */
#define KVIBS_STRIP 0x0040     /* images for down, disabled, disabled down follow */
#define KVIBS_INERT 0x0080     /* borderless, picture centred, mouse ignored */

/* Messages: get and set the state (0 up, 1 down). */
#define KVIBM_GETSTATE (WM_USER + 0)
#define KVIBM_SETSTATE (WM_USER + 1)
#define KVIBM_GETSTATE2 (WM_USER + 2)
#define KVIBM_SETSTATE2 (WM_USER + 3)

/* Face flags of DRAWICONBUTTON. */
#define KVIF_DOWN 0x01
#define KVIF_DISABLED 0x02
#define KVIF_PRESSED 0x04 /* the mouse button is held over it */
#define KVIF_PUSHKIND 0x10
#define KVIF_STRIP 0x20
#define KVIF_BORDERLESS 0x40
#define KVIF_SQUARE 0x80

LRESULT CALLBACK ICONBUTTONWNDPROC(HWND, UINT, WPARAM, LPARAM);
/* Draws an icon-button face into button (from 0, 0); picture is the
 * picture's rectangle in bitmap (0 for a face without picture). */
void DRAWICONBUTTON(HDC hdc, HBITMAP bitmap, const RECT FAR *button, const RECT FAR *picture,
                    WORD flags);

/* ---- Sliders (21, 26-30, 37, 39) ---- */

#define KVSLS_OWNERDRAW 0x0001  /* the parent paints the inside */
#define KVSLS_NOBORDER 0x0002   /* owner-drawn without border or margin */
#define KVSLS_SYMTICKS 0x0004   /* tick marks long at the ends */
#define KVSLS_REVERSED 0x0008   /* vertical: the minimum at the top */
#define KVSLS_VERT 0x0010       /* vertical; notifies with WM_VSCROLL */
#define KVSLS_SELFMOVE 0x0020   /* moves itself, WM_COMMAND at the end */
#define KVSLS_OTHERSIDE 0x0040  /* handles above (left of) the track */
#define KVSLS_WHITE2 0x0080     /* the second handle drawn white */
#define KVSLS_TICKS(n) ((DWORD)((n) & 15) << 8)
#define KVSLS_HANDLES(n) ((DWORD)((n) & 3) << 12)

#define KVSLM_GETSPARE (WM_USER + 2)
#define KVSLM_SETSPARE (WM_USER + 3)

/* Handle kinds and directions of SLIDERDRAWHANDLE. */
#define KVSLH_WHITE 0
#define KVSLH_BLACK 1
#define KVSLH_LTGRAY 2
#define KVSLH_DKGRAY 3
#define KVSLD_UP 0
#define KVSLD_DOWN 1
#define KVSLD_LEFT 2
#define KVSLD_RIGHT 3

LRESULT CALLBACK SLIDERWNDPROC(HWND, UINT, WPARAM, LPARAM);
void SETSLIDERRANGE(HWND slider, short minimum, short maximum);
/* Minimum in the low word, maximum in the high word. */
DWORD GETSLIDERRANGE(HWND slider);
/* Handle 0, 1 or 2 (any other value means 2). */
short GETSLIDERPOS(HWND slider, short handle);
/* Writes value into buddy edit buddyId of the parent when given, then
 * moves the handle to value limited to the range. */
void SETSLIDERPOS(HWND slider, short handle, short value, WORD buddyId);
/* dirKind: the direction in the high word, the kind in the low word. */
void SLIDERDRAWHANDLE(HDC hdc, short x, short y, DWORD dirKind);
/* Width in the low word, height in the high word; 0 for a negative direction. */
DWORD GETSLIDERHANDLESIZE(short direction);
void GETSLIDERHANDLERECT(HWND slider, short handle, LPRECT rect, short handleSize);

/* ---- Spin buttons (22, 31, 32) ---- */

#define KVSPS_UP 0x0001
#define KVSPS_DOWN 0x0002
#define KVSPS_UPDOWN 0x0003
#define KVSPS_NOTIFYUP 0x0004 /* WM_COMMAND with 0 when the button is released */
#define KVSPS_LEFT 0x0010
#define KVSPS_RIGHT 0x0020
#define KVSPS_LEFTRIGHT 0x0030
#define KVSPS_NOFRAME 0x0040
#define KVSPS_WRITEBUDDY 0x0080 /* writes each value into the buddy itself */

#define KVSPM_GETPRESSED (WM_USER + 2) /* 0 none, 1 up or left, 2 down or right */

LRESULT CALLBACK SPINBUTTONWNDPROC(HWND, UINT, WPARAM, LPARAM);
/* valueBuddy: the value in the low word, the buddy edit id in the high word. */
void SETSPINBUTTONATTR(HWND spin, short minimum, short maximum, DWORD valueBuddy);
/* Fills what is given; returns the value. */
short GETSPINBUTTONATTR(HWND spin, short FAR *minimum, short FAR *maximum, short FAR *value);

/* ---- Expandable dialogs (12-14, 23) ---- */

/* The size static's text: the full window width and height. */
#define KV_SIZETEXT_FORMAT "%05u %05u"

/* Writes the dialog's window size into static staticId as its size text. */
void SAVEWINDOWSIZETOSTATICTEXT(HWND dlg, int staticId);
/* Opens (expand not 0) or closes the option area past the size static. */
void EXPANDDIALOGBOX(BOOL expand, HWND dlg, int staticId, int toggleId);
/* Enumeration call-back: lParam's low word a right edge, bits 0-14 of its
 * high word a bottom edge, bit 15 the enable flag. */
BOOL CALLBACK ENABLECHILDRENINOPTIONAREA(HWND child, LPARAM edges);
/* Moves the dialog wholly onto the screen. */
void MOVEEXPANDEDDIALOGBOX(HWND dlg);

/* ---- The message box (15, 16) ---- */

typedef void(CALLBACK *KVMSGNOTIFYPROC)(WORD stage); /* 0 before, 1 painted, 1 closed */

/* The caller's message block. Field order and widths are the documented
 * ones (offsets 0 to 558); the notification procedure is a native pointer. */
#pragma pack(push, 1)
typedef struct tagKVMSGBLOCK {
  WORD SystemModal;       /* not 0: the box is system-modal */
  WORD Icon;              /* MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK */
  WORD Buttons;           /* low 4 bits: MB_OK .. MB_RETRYCANCEL */
  char Title[32];         /* at most 31 characters */
  HINSTANCE TextInstance; /* module whose string table holds TextId */
  WORD TextId;            /* 0: Text holds the message */
  char Text[256];
  HINSTANCE DetailInstance;
  WORD DetailId;          /* 0: Detail holds the text; KV_NODETAIL: none */
  char Detail[256];
  KVMSGNOTIFYPROC Notify; /* or NULL */
} KVMSGBLOCK, FAR *LPKVMSGBLOCK;
#pragma pack(pop)

#define KV_NODETAIL 0xFFFF
#define KV_MSGBOX_TEMPLATE "kxErrMsgDlg"

/* Shows the block's message over owner (0: the active window) and returns
 * the id of the button that closed it (IDOK .. IDNO, 2 for Esc); 0 when
 * block is NULL, 20 boxes are already open, the dialog cannot be made or a
 * string id names no string. */
short KV_SHOWMESSAGE(HINSTANCE caller, HWND owner, LPKVMSGBLOCK block);
BOOL CALLBACK ERRMSGDLGPROC(HWND, UINT, WPARAM, LPARAM);

#ifdef __cplusplus
}
#endif
