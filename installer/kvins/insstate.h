/* The installer's state: one record per process that every part of KVINS
 * reads and writes (the script tables, the variables, the interpreter's
 * registers, the declarations and the screen), the growable tables that
 * hold its lists, and the message and script error numbers. */
#pragma once

#include <windows.h>

/* Messages of the string table. */
enum {
  INSMSG_NOMEM = 5001,
  INSMSG_OPEN = 5002,
  INSMSG_MKDIR = 5004,
  INSMSG_RMDIR = 5005,
  INSMSG_INITWND = 5006,
  INSMSG_EXEC = 5008,
  INSMSG_LOADMOD = 5009,
  INSMSG_READ = 5010,
  INSMSG_WRITE = 5011,
  INSMSG_OBJECT = 5012,
  INSMSG_CONTROL = 5013,
  INSMSG_NODIR = 5014,
  INSMSG_NOID = 5015,
  INSMSG_PROCADDR = 5016,
  INSMSG_PROGMAN = 5017,
  INSMSG_CANTWRITE = 5019,
  INSMSG_NOTFULL = 5020,
  INSMSG_BADPATH = 5021,
  INSMSG_WRITEFILE = 5022
};

/* Script errors (no text: shown as message 5015 with the id). */
enum {
  INSERR_FILEOUTSIDE = 6001,
  INSERR_MISSING = 6002,
  INSERR_LASTDISK = 6003,
  INSERR_NOGROUP = 6005,
  INSERR_SELBUSY = 6007,
  INSERR_ITEMS = 6008,
  INSERR_CUT = 6009,
  INSERR_VALUE = 6011,
  INSERR_NAMELEN = 6014,
  INSERR_WORD = 6015,
  INSERR_RESERVED = 6016,
  INSERR_LABEL = 6017,
  INSERR_EMPTY = 6019,
  INSERR_SECTFILE = 6020,
  INSERR_TEXTCODE = 6021,
  INSERR_FONT = 6022,
  INSERR_CONTROLS = 6023,
  INSERR_DISK = 6025,
  INSERR_CHAINED = 6026,
  INSERR_RETURN = 6027,
  INSERR_GOSUB = 6028,
  INSERR_OPERATOR = 6029,
  INSERR_STYLE = 6032,
  INSERR_ICONSLOT = 6035,
  INSERR_ENDSEC = 6036,
  INSERR_SWITCH = 6037,
  INSERR_IF = 6038,
  INSERR_CASE = 6039,
  INSERR_GROUPS = 6040,
  INSERR_LENGTH = 6041,
  INSERR_KEY = 6042
};

/* Strings of the program. */
enum {
  INSSTR_CAPTION = 1001,
  INSSTR_FATAL = 1002,
  INSSTR_LINE = 1003,
  INSSTR_ABORT = 1004,
  INSSTR_EXITNOW = 1005,
  INSSTR_NOTCOMPLETE = 1007,
  INSSTR_INSERTDISK = 1008,
  INSSTR_COPYTO = 1009,
  INSSTR_COPYING = 1011,
  INSSTR_FREESPACE = 1013,
  INSSTR_TOTAL = 1014,
  INSSTR_YES = 1015,
  INSSTR_NO = 1016,
  INSSTR_OK = 1017,
  INSSTR_SKIP = 1018,
  INSSTR_ABOUT = 1019,
  INSSTR_DBCS = 1201,
  INSSTR_TEMPCAP = 2001,
  INSSTR_TEMPTEXT = 2002,
  INSSTR_BOOTCAP = 2003,
  INSSTR_BOOTTEXT = 2004,
  INSSTR_WINCAP = 2005,
  INSSTR_WINTEXT = 2006,
  INSSTR_LOGSPACE = 9001,
  INSSTR_LOGINIT = 9002,
  INSSTR_LOGFAIL = 9003
};

/* Error reporter kinds: the prefix of the message. */
enum { ERRK_INDEX = 0, ERRK_SOURCE = 1, ERRK_FATAL = 2, ERRK_PLAIN = 3 };

/* Main window and its controls. */
enum {
  IDD_MAIN = 1000,
  IDD_ASKUSER = 1001,
  IDD_ABOUT = 1002,
  IDD_LOADING = 1003,
  IDC_TEXTAREA = 1001,
  IDC_LOGOAREA = 1002,
  IDC_PROGTEXT = 1003,
  IDC_PROGBAR = 1004,
  IDC_ASKTEXT = 100,
  IDC_ASKEDIT = 101,
  IDM_ABOUT = 5000,
  IDC_SCRIPT = 2000
};
/* Run the next line. WM_USER + 1 is DM_SETDEFID in the dialog class the
 * main window has, so the message is one past the dialog messages. */
#define WM_INSRUNNEXT (WM_USER + 101)

/* A growable table: a movable global block kept locked while in use. */
typedef struct tagInsTable {
  WORD capacity; /* elements allocated */
  WORD count;    /* elements in use */
  WORD grow;     /* elements added when full */
  WORD size;     /* bytes per element */
  HGLOBAL mem;
  BYTE *ptr;
} InsTable;

typedef struct tagInsLine { WORD line, offset; } InsLine;
typedef struct tagInsLabel { WORD offset, line; } InsLabel;
typedef struct tagInsStrVar { char name[32]; char value[128]; } InsStrVar;
typedef struct tagInsNumVar { char name[32]; short value; } InsNumVar;
typedef struct tagInsDisk { WORD label; WORD number; } InsDisk;
typedef struct tagInsSection {
  char name[32];
  WORD dir;      /* pool offset of the directory text, 0 when none */
  WORD sizeKb;   /* 0 = unknown */
  WORD title;    /* pool offset of the title, 0 when none */
  short first;   /* file record index, -1 = none */
  short last;
} InsSection;
typedef struct tagInsFile {
  char name[32];
  WORD source;   /* pool offset of the source text */
  WORD extra;    /* pool offset of the further text, 0 when none */
  WORD number;
  BYTE firstDisk, lastDisk;
} InsFile;
typedef struct tagInsRun {
  WORD height;
  BYTE face, style;
  DWORD color;
  short width, x, y;
  WORD text;     /* offset in the run text buffer */
  WORD placed;
} InsRun;
typedef struct tagInsSlot {
  HGLOBAL bits;  /* packed DIB (header, colours, pixels), or an icon */
  HPALETTE palette;
  WORD flags;
  short srcX, srcY, x, y, cx, cy;
} InsSlot;
typedef struct tagInsControl {
  HWND wnd;
  WORD var;      /* string variable that receives the value */
  WORD kind;
} InsControl;

/* Picture slot flags and control kinds. */
enum { SLOT_FRAMED = 1, SLOT_ICON = 2, SLOT_EXCLUDE = 4, SLOT_UPPER = 8 };
enum {
  CTL_NAME = 2, CTL_COMPANY = 4, CTL_TEXT = 8, CTL_LIST = 16, CTL_MULLIST = 32,
  CTL_CHECK = 64, CTL_RADIO = 128, CTL_DRIVES = 256, CTL_DIRECTORY = 0x800, CTL_REQUIRED = 0x1000
};

/* Interpreter limits. */
enum { INS_MAXLEVEL = 8, INS_MAXCTL = 9, INS_SLOTS = 9, INS_MAXBILL = 8 };

/* Predefined string variables, by index. */
enum {
  VAR_WINDIR, VAR_WINSYSDIR, VAR_WININI, VAR_SRCDIR, VAR_STARTDIR, VAR_SELFNAME,
  VAR_USERNAME, VAR_COMPNAME, VAR_DISPTYPE, VAR_TARGETDIR, VAR_BOOTDIR, VAR_PREDEFINED
};

typedef struct tagInsState {
  HINSTANCE instance;
  HWND main, dde;
  /* Script tables. */
  InsTable lines, labels, pool;
  InsTable strVars, numVars, files, sections, disks, runs, runText, blockSizes;
  InsControl controls[INS_MAXCTL];
  WORD controlCount;
  InsSlot slots[INS_SLOTS];
  BYTE *copyBuf;                /* 16,384 bytes */
  char prodName[128];
  char caption[64];
  char fatalText[32];
  char yesText[16], noText[16], okText[16], skipText[16];
  /* Flags. */
  BOOL running, notComplete, isProgman, lastResult, chained, skipIf, skipSwitch, gosubPending;
  BOOL yesPressed, noPressed, writeLog, noPictures, win30, dbcs, waiting, sizesMode;
  BOOL ended;                   /* the run is over (EXIT, the last line or a fatal error) */
  BOOL heldBack;                /* a run-next-line waited for the window to be active */
  BOOL waitActivate;            /* EXECUTE waits until the window is active again */
  /* Screen areas in client coordinates, the character and line units. */
  RECT textArea, logoArea, progText, progBar;
  int unitU, unitLine, logPixelsY;
  /* Interpreter registers. */
  int lineIdx;
  const char *text;             /* the statement being run */
  int pos;
  BOOL fromScript;
  char tok[128];                /* the current token's value */
  char raw[128];                /* the token as written */
  int tokKind;
  long tokNum;
  int tokVar;
  int ifLevel, ifDecide, swLevel, swDecide;
  int swVar[INS_MAXLEVEL + 1];
  BOOL swNoCase[INS_MAXLEVEL + 1];
  int gosubStack[INS_MAXLEVEL];
  int gosubDepth;
  /* Script file and chaining. */
  long mainLength;              /* -1 until the first script is loaded */
  char handOver[260];           /* the hand-over line of a temporary copy */
  char stateFile[260];
  WORD keptDisks, keptFiles, keptSections;
  int chainLine;
  /* Declarations. */
  int currentFile, sectionOpen;
  int declBase[3];              /* disks, files, sections declared before the last CHAIN */
  /* Copying. */
  int currentDisk, previousDisk, retries;
  BOOL diskAsked;
  DWORD total, done;
  int lastPercent;
  char billboards[INS_MAXBILL][32];
  int billCount, billNext;
  BOOL copying;
  BOOL sumTotal;                /* a section of unknown size: the total grows file by file */
  BOOL srcRemovable;
  /* Input screens. */
  int answerVar;                /* PAUSE ... INTO, -1 when none */
  int defaultButton;            /* 1 OK, 6 Yes, 7 No */
  WORD sizes[127];
  int totalVar;
  char unitText[16];
  /* Program Manager conversation. */
  HWND server;
  BOOL ackResult, ackSeen;
  /* Screens. */
  HFONT font, smallFont;
  int fontHeight, fontFace, fontStyle;
  DWORD fontColor;
  int paraStyle, bullet;
  int x, lineX, y, rightLimit;
  BOOL newPara, fontSizeMode, inDisplay;
  HPEN grayPen;
  char setKey[11];
  char logPath[260];
} InsState;

extern InsState Ins;

/* Growable tables (instable.cpp). */
BOOL InsTableInit(InsTable *t, WORD size, WORD capacity, WORD grow);
BOOL InsTableResize(InsTable *t, WORD count);
void *InsTableAdd(InsTable *t);
void InsTableFree(InsTable *t);
#define INS_AT(t, type, i) (((type *)(t).ptr) + (i))

/* The error reporter (inserr.cpp): always 0. */
int ErrReport(HWND wnd, int kind, BOOL fatal, int id, ...);
/* The message box every part shows through, replaceable so that tests can
 * answer it. */
extern int (*InsMessageBox)(HWND wnd, LPCSTR text, LPCSTR caption, UINT style);
/* Loads string id of the program into buf. */
int InsString(int id, char *buf, int size);
