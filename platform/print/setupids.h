/* Control ids of the drivers' setup dialog. */
#pragma once

#define IDD_PRNSETUP 100
#define IDC_LETTER 101
#define IDC_A4 102
#define IDC_PORTRAIT 103
#define IDC_LANDSCAPE 104
#define IDC_RESOLUTION 105
#define IDC_COPIES 106
#define IDC_COPIESLABEL 107
