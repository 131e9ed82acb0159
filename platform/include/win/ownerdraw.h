/* Owner-drawn items: the records a menu, list box, combo box or button
 * sends its owner with WM_MEASUREITEM, WM_DRAWITEM, WM_COMPAREITEM and
 * WM_DELETEITEM. In-memory records, native layout, old field order. */
#pragma once

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;    /* ODT_ kind */
  UINT CtlID;      /* control id; unused for menus */
  UINT itemID;     /* item index, or the menu item's command */
  UINT itemWidth;  /* filled in by the owner */
  UINT itemHeight; /* filled in by the owner */
  DWORD itemData;  /* the item's application data */
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;    /* ODT_ kind */
  UINT CtlID;      /* control id; unused for menus */
  UINT itemID;     /* item index (0xFFFF: empty list), or menu command */
  UINT itemAction; /* ODA_ bits: what to draw */
  UINT itemState;  /* ODS_ bits: the item's state after the action */
  HWND hwndItem;   /* control window, or the menu handle for menus */
  HDC hDC;         /* DC to draw in, clipped to the control */
  RECT rcItem;     /* the item's rectangle in hDC */
  DWORD itemData;  /* the item's application data */
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagCOMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD itemData1;
  UINT itemID2;
  DWORD itemData2;
} COMPAREITEMSTRUCT, *PCOMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

typedef struct tagDELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD itemData;
} DELETEITEMSTRUCT, *PDELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;
