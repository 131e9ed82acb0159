/* Ids of the scripted driver's test program. */
#pragma once

#define IDM_NEW 101
#define IDM_OPEN 102
#define IDM_SAVE 103
#define IDM_EXIT 104
#define IDM_ONE 111
#define IDM_TWO 112
#define IDM_GRID 121
#define IDM_RULER 122
#define IDM_MSGBOX 131
#define IDM_KVBOX 132
#define IDM_ALTG 141
#define IDM_BUSY 151

#define IDC_DIR 200    /* the task's directory, in the frame */
#define IDC_STATUS 201 /* the last command, in the frame */

#define IDC_NAME 301
#define IDC_SHARP 302
#define IDC_SMALL 303
#define IDC_LARGE 304
#define IDC_LIST 305
#define IDC_MULTI 306
#define IDC_COLOR 307
#define IDC_POINTS 308
#define IDC_SUMMARY 309
#define IDC_SCROLL 310
#define IDC_APPLY 311
