/* Ids of the program's string table and of its dialogs and their items. */
#pragma once

#define IDS_APPTITLE 1
#define IDS_NOMEMORY 9
#define IDS_MODULENAME 77
#define IDS_TOOLNOTFORINDEXED 144
#define IDS_TOOLNOTFORBW 145
#define IDS_PRIVATEINI 280
#define IDS_KEYTEXTDIR 306
#define IDS_KEYCLIPBOARDDIR 307
#define IDS_KEYPATTERNDIR 308
#define IDS_DECIMAL 309
#define IDS_BADPRIVATEINI 421
#define IDS_FINISHFIRST 554
#define IDS_KEYFILTERDIR 483
#define IDS_KEYVERSION 630
#define IDS_VERSION 631
#define IDS_NORESOURCES 3936
#define IDS_INTERNALERROR 3947
#define IDS_CANNOTCREATE 3993
#define IDS_KEYGAMMAR 5623
#define IDS_KEYGAMMAG 5624
#define IDS_KEYGAMMAB 5625
#define IDS_KORVAINI 5939
#define IDS_KORVASECTION 5940
#define IDS_KEYINIPATH 5941
#define IDS_DLGFONTPOINTS 5972
#define IDS_DLGFONTCHARSET 5973
#define IDS_KEYOPENDIR 6077
#define IDS_KEYGRAYMAPDIR 6078

/* The Virtual Memory Management dialog. */
#define IDD_VIRTUALMEMORY 117
#define IDC_VMDISABLE 51     /* check box: no swap files */
#define IDC_VMLIMIT 52       /* check box: limit the swap files' size */
#define IDC_VMSWAPDIR0 71    /* edits 71..74: the four swap directories */
#define IDC_VMLIMITMB 77     /* edit: the limit in megabytes */
#define IDC_VMPOOLKB 78      /* edit: the strip pool in kilobytes */
#define IDC_VMDEFAULT 101    /* push button: the estimated pool size */
#define IDC_VMSWAPGROUP 121  /* group around the swap directories */
#define IDC_VMPOOLRANGE 122  /* the pool size's range */

/* The ribbon pages of the hand tool and the zoom tool. */
#define IDD_HANDPAGE 484
#define IDC_HANDALIGN 51        /* check box: the other views follow */
#define IDC_HANDACTUAL 101      /* push button: 1:1 */
#define IDC_HANDFIT 102         /* push button: fit in window */
#define IDD_ZOOMPAGE 485
#define IDC_ZOOMALIGN 51        /* check box: the other views follow */
#define IDC_ZOOMADJUST 53       /* check box: the window follows the zoom */
#define IDC_ZOOMINCREMENT 71    /* edit: steps per click, 1 to 4 */
#define IDC_ZOOMRATIOFIELD 72   /* hidden edit: the slider value */
#define IDC_ZOOMACTUAL 101      /* push button: 1:1 */
#define IDC_ZOOMFIT 102         /* push button: fit in window */
#define IDC_ZOOMMODEIN 103      /* icon buttons 103..105: zoom in, out, magnifier */
#define IDC_ZOOMMODEOUT 104
#define IDC_ZOOMMODEMAG 105
#define IDC_ZOOMRATIO 122       /* the ratio of the slider value */
#define IDC_ZOOMSLIDER 152
#define IDC_ZOOMINCSPIN 161     /* spin button of the increment */
#define IDC_ZOOMRATIOSPIN 162   /* hidden spin button of the slider value */
#define IDS_PLUGINCONNECT 1116
