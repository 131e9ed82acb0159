/* Scanning: the chosen scanner and its settings, the Scanner Setup
 * dialog, the File > Scan submenu, what happens to every newly acquired
 * image, and acquisition through the TWAIN data source manager.
 *
 *   scansetup.cpp     [LVS] settings, driver information files, source info,
 *                     the directories kept around the manager
 *   scansetupdlg.cpp  Select Scanner (command 4166, dialog 510)
 *   scanmenu.cpp      the scan submenu, greying Select Scanner, the driver window
 *   scanpost.cpp      marking acquired images, command 4181, post-processing
 *   scantwain.cpp     identity, the manager, listing and selecting sources
 *   scantwainrun.cpp  acquiring: opening, capabilities, enabling, the filter, closing
 *   scantwainxfer.cpp pending images, the image info check, new documents
 *   scantwainmem.cpp  chunky and planar memory transfers
 *   scantwainfile.cpp native and file transfers
 *   scantwainrow.cpp  row conversion
 *   scantwainerr.cpp  the TWAIN error box and the transfer messages
 */
#pragma once

#include <windows.h>

/* The scanner kinds. */
#define SCAN_KIND_NONE (-1)
#define SCAN_KIND_OWN 0
#define SCAN_KIND_TWAIN 1

#define SCAN_POST_COUNT 5       /* Post0 .. Post4 */
#define SCAN_POST_COMMANDS 9    /* positions 1 .. 9 of the command list */
#define SCAN_CTLFILE_MAX 80
#define SCAN_NAME_MAX 90
#define SCAN_ENTRY_BYTES 92

/* One entry of the source list the dialog shows (92 bytes). */
#pragma pack(push, 2)
struct ScanSourceEntry {
  WORD kind;                  /* SCAN_KIND_TWAIN, or SCAN_KIND_OWN */
  char name[SCAN_NAME_MAX];
};
#pragma pack(pop)
static_assert(sizeof(ScanSourceEntry) == SCAN_ENTRY_BYTES);

/* [LVS] of the private INI file and what the menu derives from it. */
struct ScanSettingsRec {
  char ctlFile[SCAN_CTLFILE_MAX + 1]; /* driver information file, or TWAIN product name */
  short kind;                         /* SCAN_KIND_... */
  int clib;                           /* kept and written back */
  short post;                         /* post-process commands on */
  short postCmd[SCAN_POST_COUNT];     /* positions 1..9, 0 none */
  char driverPath[260];               /* own driver: its program */
  char driverClass[25];               /* own driver: its window */
  char driverTitle[33];
};
extern ScanSettingsRec ScanSettings;
/* The own driver's help file, lower case; empty for TWAIN. */
extern char ScanDriverHelpPath[260];

/* The state of acquired images between marking and command 4181. */
struct ScanPostStateRec {
  BOOL posted;   /* command 4181 is posted */
};
extern ScanPostStateRec ScanPostState;

/* The command of a post-process position 1..9; 0 outside. */
WORD ScanPostCommand(short position);

/* [LVS] at start-up, and the submenu. */
void ScanLoadSettings(void);
/* Writes [LVS] for the chosen entry and rebuilds the submenu. */
void ScanSaveSettings(const ScanSourceEntry *entry);
/* One key (1..8) of a driver information file into out; its length. */
int ScanDriverInfoGet(LPCSTR file, short key, short extra, LPSTR out, int size);
/* The directory of CtlFile joined with a key's value. */
int ScanDriverPath(LPSTR out, short key, int size);
/* Kind and display name of the chosen scanner; the kind. */
short ScanGetSourceInfo(short *kind, LPSTR name, short size);

/* Command 4166 and its dialog. */
LRESULT ScanSelectScannerCommand(HWND owner);
short ScanSelectScannerDialog(HWND owner);
BOOL CALLBACK ScanSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Rebuilds File > Scan after the first item. */
void ScanBuildMenu(BOOL afterSelection);
/* Greys (TRUE) or enables "&Select Scanner..." and refreshes the status bar. */
void ScanEnableSelect(BOOL disable);
/* Closes the own driver's window; 0 when there is none. */
short ScanCloseHelperWindow(void);
/* The running driver's window: none in this system. */
HWND ScanFindDriverWindow(LPCSTR program, LPCSTR windowClass, LPCSTR title);

/* A newly acquired image's view. */
void ScanMarkAcquired(HWND view);
/* Command 4181. */
LRESULT ScanPostProcessAcquired(HWND frame, LPARAM lParam);
void ScanPostProcess(HWND view);

/* TWAIN, the program's side. */
short ScanInitTwainIdentity(void);
LRESULT ScanAcquireCommand(HWND owner);
BOOL ScanTwainFilterMessage(HWND owner, MSG *message);
void ScanTwainCloseSession(void);
short TwainOpenManager(void);
short TwainCloseManager(void);
/* Number of sources; fills at most max entries when entries is given. */
short TwainEnumSources(ScanSourceEntry *entries, short max);
void TwainSelectSource(short index);
short TwainAcquire(HWND owner);
short TwainTransferImages(HWND owner);
void TwainReportError(short step);
/* The source manager is open (an acquisition or a listing runs). */
BOOL TwainAcquiring(void);

/* The current drive and directory and the current directory of the
 * Windows directory's drive, kept around calls into the source manager,
 * which may change them. */
struct ScanDirsRec {
  WORD drive;
  char current[80];
  char windows[80];
};
void ScanSaveDirs(ScanDirsRec *dirs);
void ScanRestoreDirs(const ScanDirsRec *dirs);

/* The TWAIN records of the acquisition. */
#include <twain.h>

struct TwainStateRec {
  HINSTANCE library;
  DSMENTRYPROC entry;     /* "DSM_ENTRY", null when not found */
  BOOL managerOpen, sourceOpen, sourceEnabled, acquiring;
  HWND sourceWindow;      /* the window active right after enabling */
  short quirk;            /* 1 chunky only, 2 one transfer a session */
  TW_UINT16 mechanism;    /* TWSX_... */
  TW_UINT16 flavour;      /* TWPF_CHOCOLATE, TWPF_VANILLA */
  BOOL planarOffered;
  TW_IMAGEINFO info;      /* the image being transferred */
  short docType;          /* its DocType */
  short lastResult;
  BOOL columnsShown;      /* message 783 shown in this transfer */
  char madeFile[144];     /* the "TW" file this program made, "" none */
};
extern TwainStateRec TwainState;
extern TW_IDENTITY TwainAppIdentity, TwainSourceIdentity;

/* Steps of the TWAIN error box. */
enum : short {
  TWAIN_STEP_OPENDSM = 0, TWAIN_STEP_CLOSEDSM = 1, TWAIN_STEP_OPENDS = 2, TWAIN_STEP_CLOSEDS = 3,
  TWAIN_STEP_ACCESS = 4, TWAIN_STEP_MEMXFER = 5, TWAIN_STEP_DISABLE = 6, TWAIN_STEP_ENABLE = 7,
  TWAIN_STEP_FIRST = 8, TWAIN_STEP_NEXT = 9, TWAIN_STEP_LOAD = 10, TWAIN_STEP_GETPIXEL = 11,
  TWAIN_STEP_SETPIXEL = 12
};
/* Messages of the transfers. */
enum : UINT {
  TWAIN_MSG_NOMEMORY = 9, TWAIN_MSG_DIBHEADER = 689, TWAIN_MSG_STRIPRANGE = 690, TWAIN_MSG_NOMEMXFER = 700,
  TWAIN_MSG_FAILED = 725, TWAIN_MSG_PIXELTYPE = 726, TWAIN_MSG_COMPRESSED = 727, TWAIN_MSG_CHUNKYONLY = 728,
  TWAIN_MSG_TOOWIDE = 729, TWAIN_MSG_WRITTEN = 781, TWAIN_MSG_COLUMNS = 783
};

/* One call of the manager from the program's identity; TWRC_FAILURE
 * without an entry point. */
TW_UINT16 TwainCall(pTW_IDENTITY dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
/* The error box's text for a step (-1: no step text). */
void TwainErrorText(short step, LPSTR out, int size);
/* A transfer message owned by the source's window, which is reactivated. */
void TwainMessage(UINT id);
/* Capabilities as TW_ONEVALUE of TWTY_UINT16; TRUE when accepted. */
BOOL TwainSetCapability(TW_UINT16 cap, TW_UINT16 value);
/* The value of a capability: from an enumeration its current item, from
 * a one-value its item; FALSE when not had (arrays and ranges). */
BOOL TwainGetCapability(TW_UINT16 cap, TW_UINT16 msg, TW_UINT32 *value);
/* The capability offers value (an enumeration's items or a one-value). */
BOOL TwainCapabilityOffers(TW_UINT16 cap, TW_UINT16 value);

/* The DocType of the image info's pixel type and depth; 0 for none. */
short TwainDocType(const TW_IMAGEINFO *info);
/* One row of a block into an image row: columns pixels. */
void TwainConvertRow(LPBYTE to, const BYTE *from, const TW_IMAGEINFO *info, long columns);
/* The bytes TwainConvertRow reads for columns pixels. */
long TwainSourceRowBytes(const TW_IMAGEINFO *info, long columns);
/* The transfers of one image; 1 done, 0 failed (message shown). */
short TwainMemoryTransfer(HWND owner);
short TwainPlanarTransfer(HWND owner);
short TwainNativeTransfer(HWND owner);
short TwainFileTransfer(HWND owner);
/* The palette of a palette image: the source's, else the default one. */
HPALETTE TwainGetPalette(void);
/* A new document window of an image; 1, or 0 with the image freed. */
short TwainNewDocument(HWND owner, short image, short resolution, short type, HPALETTE palette);
