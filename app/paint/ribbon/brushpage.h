/* The brush tools' ribbon pages: the brush block they share (size, lock,
 * preview), the groups of controls they enable by the active image, the
 * page procedures, the popup menus of MENU 11 they return, and the
 * Painting Options float of the airbrush and spray can. */
#pragma once

#include <windows.h>

#include "ribbon.h"
#include "toolopts.h"

/* Groups of controls, enabled and disabled together. */
#define BRUSH_GROUP_BLOCK 0x01   /* 105, 107, 155, 156, 75, 76, 118, 119 */
#define BRUSH_GROUP_FLOAT 0x02   /* 103, and the 0x80 group */
#define BRUSH_GROUP_LIST 0x04    /* 83 and its label 125 */
#define BRUSH_GROUP_CHOICE 0x08  /* the airbrush's two selectable rows */
#define BRUSH_GROUP_ROWS 0x10    /* rows 1 and 2 */
#define BRUSH_GROUP_ROW3 0x20    /* row 3 */
#define BRUSH_GROUP_PERCENT 0x40 /* the "%" sign 130 */
/* The brush preview button of every brush page. */
#define BRUSH_PREVIEW_BUTTON 105
#define BRUSH_GROUP_BUTTONS 0x80 /* 101; 102 always disabled */

/* The brush block was last enabled (for "&Edit Shape..."). */
extern BOOL BrushBlockEnabled;

void BrushPageShowSize(HWND dialog, short width, short height);
void BrushPageEnableGroups(HWND dialog, WORD groups, BOOL enable);
void BrushPageEnableSize(HWND dialog, short target);
void BrushPreviewDraw(HWND dialog, int button, const PAINTSTRUCT FAR *paint, WORD shape, short width,
                      short height);
/* Fits a box to a shape image's proportions. */
void ShapeFitSize(short image, short *width, short *height);
/* A monochrome bitmap of a shape image resampled to width x height; 0. */
HBITMAP ShapeMakeBitmap(short image, short width, short height);
/* The block's set-up at WM_INITDIALOG and its notifications (TRUE when
 * the control was one of the block's). */
BOOL BrushBlockInit(HWND dialog, WORD shape, short width, short height);
BOOL BrushBlockCommand(HWND dialog, WORD id, WORD code, short *shape, short *width, short *height);

/* The popup of MENU 11 at a position, prepared; 0 without the menu. */
HMENU ToolMenuPrepare(short position);

/* The page image class of the active view. */
#define PAGE_FULL_TONE 0
#define PAGE_INDEXED 1
#define PAGE_BW 2
short RibbonPageClass(void);
/* A composite RGB or CMYK view: the paint-mode list has eight entries. */
BOOL RibbonPageAllModes(void);

BOOL CALLBACK AirbrushPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PaintbrushPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK EraserPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK SmudgePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK LinePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ClonePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK LightenDarkenPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK BlurSharpenPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The eyedropper's page; its pick targets 0 foreground, 1 background. */
#define EYEDROP_PAGE_FG 0
#define EYEDROP_PAGE_BG 1
BOOL CALLBACK EyedropRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Refills the page's Custom Colors strip from the custom colour set; with
 * redraw also the band under it where the target's triangle sits. Nothing
 * while the page is not shown. */
void EyedropRefreshCustomColors(BOOL redraw);
/* The Color Palette tells the page, when it is shown, what the page's own
 * controls would: command 31 + target for a new pick target, 113 with the
 * entry for a custom colour chosen in its strip. */
#define EYEDROP_PAGE_TARGET_COMMAND 31
#define EYEDROP_PAGE_STRIP_COMMAND 113
void EyedropTellPage(WORD command, short value);

/* The Painting Options float: the record it shows (airbrush or spray
 * can), whether it is up, showing it filled from a record, hiding it,
 * one value item, and the frame's WM_COMMAND 573 when no ribbon took it. */
extern ToolOptionRecord FAR *OptionsFloatRecord;
extern BOOL OptionsFloatShown;
void OptionsFloatShow(ToolOptionRecord FAR *record);
void OptionsFloatHide(void);
void OptionsFloatFill(const ToolOptionRecord FAR *record);
void OptionsFloatSetItem(WORD item, short value);
HWND OptionsFloatWindow(void);
BOOL CALLBACK DLGPROCOPTIONSFLOAT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ToolOnFloatClosed(WORD command);
