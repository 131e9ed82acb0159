/* The modal dialog runner: every modal dialog of the program runs through
 * DlgRunModalEx, which refuses while an external program works or memory
 * is short, gives the dialog one of ten nesting slots, keeps the modal
 * state, the status hint and the marquee timer right, and routes all the
 * dialog's messages through DLGPROCSUBCLASS before the caller's procedure.
 *
 * A second instance reads the slot table and ModalDepth (msgbox.h) to
 * bring the innermost dialog forward. */
#pragma once

#include <windows.h>

/* The special dialog ids: the program's common file dialogs. */
#define DLG_FILEOPEN (-1)   /* FileOpenDialog */
#define DLG_FILESAVEAS (-2) /* FileSaveAsDialog, for the active view's document */
#define DLG_CLIPLOAD (-3)   /* ClipLoadDialog */
#define DLG_CLIPSAVE (-4)   /* ClipSaveDialog */
#define DLG_FILECOMMON 123  /* FileCommonDialog, init parameter the descriptor */

/* Dialog 102, the splash screen and About box, shows no status hint. */
#define DLG_ABOUT 102

#define DLG_SLOTS 10
/* The marquee timer on the active canvas while a runner dialog is up. */
#define DLG_MARQUEE_TIMER 2
/* The button that restores a dialog collapsed with F2. */
#define DLG_RESTORE_ID 176

/* One open dialog of the runner. */
struct ModalSlotRec {
  HWND dialog;          /* 0 when free; set by the dialog's first message */
  DLGPROC proc;         /* the caller's procedure */
  BOOL pendingRepaint;  /* set when taken, cleared at the first WM_PAINT */
};
extern ModalSlotRec ModalSlot[DLG_SLOTS];
/* The slot of the dialog being created. */
extern short ModalCurrentSlot;

/* Flags other areas set around their dialogs. */
extern BOOL DlgAllTemporary;   /* adjustment dialogs: every new buffer temporary */
extern BOOL DlgAllowDuringScan; /* scanner processing: dialogs while a companion works */
/* A menu is open inside a dialog (DLGPROCSUBCLASS, read by DlgHotKey). */
extern BOOL DlgMenuInDialog;

/* The help topic F1 opens: a dialog sets its own while it runs and puts
 * the previous one back when it closes. */
extern WORD HelpContext;

/* The dialog's result, 0 when refused. The owner is replaced by the frame
 * window when no runner dialog is open, else by the active window. The
 * init parameter is handed on: 0, 1 or a pointer. */
int DlgRunModalEx(HINSTANCE instance, int id, HWND owner, DLGPROC proc, LPARAM init);
int DlgRunModal(HINSTANCE instance, int id, HWND owner, DLGPROC proc);
/* The one dialog procedure of every runner dialog: the program-wide
 * behaviour, then the caller's procedure. */
BOOL CALLBACK DLGPROCSUBCLASS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The procedure instance of DLGPROCSUBCLASS, made on first use. */
DLGPROC DlgSubclassInstance(void);
