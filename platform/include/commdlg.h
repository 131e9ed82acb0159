/* The common dialogs: the file Open and Save As dialogs and the colour
 * dialog, their records, flags, the registered messages they send to
 * hooks and owners, the ids of their standard controls (which a program's
 * own template keeps so that the dialog works with it) and the extended
 * error codes. Values are those of the old interface. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT(CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT(CALLBACK *LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

/* What GetOpenFileName and GetSaveFileName are asked and answer. */
typedef struct tagOFN {
  DWORD lStructSize;         /* sizeof(OPENFILENAME) */
  HWND hwndOwner;            /* disabled while the dialog runs; gets "commdlg_help" */
  HINSTANCE hInstance;       /* module of lpTemplateName, or the template's global handle */
  LPCSTR lpstrFilter;        /* pairs "description\0pattern[;pattern]\0", ending in "\0" */
  LPSTR lpstrCustomFilter;   /* "description\0pattern\0", kept from run to run; may be null */
  DWORD nMaxCustFilter;      /* its size in bytes */
  DWORD nFilterIndex;        /* in and out: 1 = the first pair, 0 = the custom filter */
  LPSTR lpstrFile;           /* in: initial name; out: the chosen path(s) */
  DWORD nMaxFile;            /* its size in bytes; a hook may enlarge it at OK */
  LPSTR lpstrFileTitle;      /* out: the chosen name without its directory; may be null */
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;    /* directory listed first; null for the current one */
  LPCSTR lpstrTitle;         /* caption; null for "Open" or "Save As" */
  DWORD Flags;               /* OFN_... */
  WORD nFileOffset;          /* out: offset of the name in lpstrFile */
  WORD nFileExtension;       /* out: offset of the extension, 0 when there is none */
  LPCSTR lpstrDefExt;        /* extension (no dot) added to a name typed without one */
  LPARAM lCustData;          /* the hook's own, untouched */
  LPOFNHOOKPROC lpfnHook;    /* with OFN_ENABLEHOOK */
  LPCSTR lpTemplateName;     /* with OFN_ENABLETEMPLATE */
} OPENFILENAME, FAR *LPOPENFILENAME;

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_SHOWHELP 0x00000010L
#define OFN_ENABLEHOOK 0x00000020L
#define OFN_ENABLETEMPLATE 0x00000040L
#define OFN_ENABLETEMPLATEHANDLE 0x00000080L
#define OFN_NOVALIDATE 0x00000100L
#define OFN_ALLOWMULTISELECT 0x00000200L
#define OFN_EXTENSIONDIFFERENT 0x00000400L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_SHAREAWARE 0x00004000L
#define OFN_NOREADONLYRETURN 0x00008000L
#define OFN_NOTESTFILECREATE 0x00010000L

/* Non-zero with the chosen name in lpstrFile; 0 on Cancel or failure
 * (CommDlgExtendedError tells which). */
BOOL WINAPI GetOpenFileName(OPENFILENAME FAR *ofn);
BOOL WINAPI GetSaveFileName(OPENFILENAME FAR *ofn);

/* What ChooseColor is asked and answers. */
typedef struct tagCHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;            /* module of lpTemplateName, or the template's global handle */
  COLORREF rgbResult;        /* in with CC_RGBINIT, out: the chosen colour */
  COLORREF FAR *lpCustColors; /* 16 custom colours, in and out */
  DWORD Flags;               /* CC_... */
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
} CHOOSECOLOR, FAR *LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001L
#define CC_FULLOPEN 0x00000002L
#define CC_PREVENTFULLOPEN 0x00000004L
#define CC_SHOWHELP 0x00000008L
#define CC_ENABLEHOOK 0x00000010L
#define CC_ENABLETEMPLATE 0x00000020L
#define CC_ENABLETEMPLATEHANDLE 0x00000040L

BOOL WINAPI ChooseColor(CHOOSECOLOR FAR *cc);

/* The error of the calling task's last common dialog, 0 after Cancel. */
DWORD WINAPI CommDlgExtendedError(void);

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003 /* the first WORD of lpstrFile holds the size needed */
#define CCERR_CHOOSECOLORCODES 0x5000

/* Registered messages (RegisterWindowMessage). */
#define LBSELCHSTRING "commdlg_LBSelChangedNotify" /* to the hook: wParam list id, lParam MAKELONG(item, CD_...) */
#define SHAREVISTRING "commdlg_ShareViolation"
#define FILEOKSTRING "commdlg_FileNameOK"          /* to the hook at OK, lParam the record; non-zero keeps the dialog open */
#define COLOROKSTRING "commdlg_ColorOK"            /* to the colour hook at OK; non-zero keeps it open */
#define SETRGBSTRING "commdlg_SetRGBColor"         /* from the hook: lParam the colour to show */
#define HELPMSGSTRING "commdlg_help"               /* to the owner when Help is pressed, lParam the record */

#define CD_LBSELNOITEMS (-1)
#define CD_LBSELCHANGE 0
#define CD_LBSELSUB 1
#define CD_LBSELADD 2

/* Standard control ids of the file dialogs' templates. */
#define pshHelp 0x040e /* 1038 "&Help" */
#define chx1 0x0410    /* 1040 "&Read Only" */
#define stc1 0x0440    /* 1088 the current directory */
#define stc2 0x0441    /* 1089 "List Files of &Type:" */
#define stc3 0x0442    /* 1090 "File &Name:" */
#define stc4 0x0443    /* 1091 "Dri&ves:" */
#define lst1 0x0460    /* 1120 the file list */
#define lst2 0x0461    /* 1121 the directory list */
#define cmb1 0x0470    /* 1136 the file types */
#define cmb2 0x0471    /* 1137 the drives */
#define edt1 0x0480    /* 1152 the file name */

/* Standard control ids of the colour dialog's template. */
#define COLOR_HUESCROLL 700
#define COLOR_SATSCROLL 701
#define COLOR_LUMSCROLL 702 /* the luminance bar */
#define COLOR_HUE 703
#define COLOR_SAT 704
#define COLOR_LUM 705
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708
#define COLOR_CURRENT 709   /* the Color|Solid sample */
#define COLOR_RAINBOW 710   /* the hue and saturation field */
#define COLOR_SAVE 711
#define COLOR_ADD 712       /* "&Add to Custom Colors" */
#define COLOR_SOLID 713
#define COLOR_TUNE 714
#define COLOR_SCHEMES 715
#define COLOR_ELEMENT 716
#define COLOR_SAMPLES 717
#define COLOR_PALETTE 718
#define COLOR_MIX 719       /* "&Define Custom Colors >>" */
#define COLOR_BOX1 720      /* the basic colours */
#define COLOR_CUSTOM1 721   /* the custom colours */

#ifdef __cplusplus
}
#endif
