/* What the dialog manager and the standard controls share: the system
 * classes they register, focus moves that keep the default push button
 * right, and the click a button makes from the keyboard. */
#pragma once

#include <windows.h>

namespace lv {

/* Registers BUTTON, STATIC and the dialog class "#32770". */
void DialogRegisterClasses();

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ScrollBarCtlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboLBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

/* Whether h is a window the dialog manager made. */
bool DlgIsDialog(HWND h);
/* Gives ctl the focus inside hDlg and moves the default push button look
 * to it, or back to the dialog's default, as a person's move would. */
void DlgFocusControl(HWND hDlg, HWND ctl);
/* Called by a button that got the focus some other way (a click). */
void DlgFocusChanged(HWND hDlg, HWND ctl);

/* The raised edge inside a push button's frame (in: the rectangle inside
 * the frame), or its sunken edge while pushed; the combo box's button
 * wears it too. */
void ButtonBevel(HDC dc, RECT in, bool down);

/* What a click or the space bar does to a button: its check changes by
 * style and the parent gets BN_CLICKED. */
void ButtonClick(HWND h);

} // namespace lv
