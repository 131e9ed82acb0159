/* KF2PCD: Photo CD image pacs, read through PCDLIB at the resolution and
 * image type chosen in the open options ([PhotoCD] of KORVA.INI), with the
 * smallest resolution the file holds as the preview. Read-only. */
#pragma once

#include "kfio.h"

/* Module numbers of the reports. */
enum {
  PCD_MOD_SKELETON = 1130,
  PCD_MOD_FILEDATA = 1131,
  PCD_MOD_READ = 1132
};

#define PCD_MSG_NORESOLUTION 523

/* String ids of the INI section and keys. */
#define PCD_STR_SECTION 131
#define PCD_STR_RESOLUTION 132
#define PCD_STR_IMAGETYPE 133

/* Open options as the INI file holds them. */
#define PCD_INI_GRAY 0
#define PCD_INI_RGB 2
#define PCD_INI_INDEX 3

#pragma pack(push, 1)
/* The private tail of the FileData, 11 bytes. */
typedef struct tagPCDTAIL {
  WORD paletteEntries;  /* 256 for indexed and greyscale, 0 for RGB */
  WORD imageType;       /* the ImageType setting at identification */
  WORD resolution;      /* the Resolution setting at identification */
  WORD orientation;     /* the picture's, as the library gives it */
  WORD colourTransform; /* set by the escape: the host converts RGB colours itself */
  BYTE unused;
} PCDTAIL, FAR *LPPCDTAIL;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(PCDTAIL) == 11);
#endif

/* Pictures the library holds a quarter turn from upright; the reader turns
 * them itself. */
#define PCD_IS_TURNED(orientation) ((orientation) == 4 || (orientation) == 7)

/* The lowest resolution from 1 up in a mask of held resolutions, 6 when
 * none is there. */
WORD PcdPreviewResolution(DWORD mask);

/* The [PhotoCD] settings of an INI file, their defaults when missing. */
void PcdReadSettings(LPCSTR iniPath, WORD *resolution, WORD *imageType);
/* Keeps the INI file for the open-options dialog; FALSE when the path is
 * missing or does not fit. */
BOOL PcdKeepIniPath(LPCSTR iniPath);
/* Closes the drop-down list of the focused combo box. */
void PcdCloseComboList(void);

extern "C" {
HGLOBAL KFPCDGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFPCDFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request,
                    LPFNREADLINE callback, HGLOBAL formatData);
short KFPCDSHOWDLGOPENOPTION(WORD callerWord, HWND parent, HGLOBAL formatData, LPCSTR iniPath, WORD);
BOOL CALLBACK DLGPROCOPENOPTIONPCD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
short KFESCAPE(HFILE file, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD, WORD);
}
