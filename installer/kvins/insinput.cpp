/* Input screens: INQUIRE places edit fields, lists, check boxes and radio
 * buttons in the text area, SHOW a list of the fixed drives, PAUSE sets
 * the buttons and waits; OK or Yes writes the values of every control into
 * the script's variables. */
#include "insint.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// A selection's value has one digit per item, so 126 digits and the zero fit the 128 bytes used
// for a variable's value.
enum { kMaxItems = 126 };

HWND buttons[kMaxItems];   /* the check boxes or radio buttons of a selection */
int buttonCount;
BOOL groupsList;           /* the list holds Program Manager's groups */
HWND totalText, freeText, shortText;
char neededText[128];
DWORD neededKb;

int Fail(int id) { return ErrReport(Ins.main, ERRK_SOURCE, TRUE, id); }

// Ins.y counts from the top of the text area, while the result is a position in the main window,
// as CreateWindow needs it.
int NextLineY(void) {
  InsNewLine();
  return Ins.textArea.top + Ins.y;
}

// Without a main window it returns 0 and reports nothing; callers test Ins.main to tell this from
// a failed CreateWindow, which is reported here as fatal.
HWND MakeControl(LPCSTR cls, DWORD style, int x, int y, int cx, int cy, int id, LPCSTR text) {
  if (!Ins.main)
    return 0;
  HWND w = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, Ins.main, (HMENU)(uintptr_t)id,
                        Ins.instance, nullptr);
  if (!w) {
    ErrReport(Ins.main, ERRK_FATAL, TRUE, INSMSG_CONTROL, cls);
    return 0;
  }
  SendMessage(w, WM_SETFONT, (WPARAM)Ins.smallFont, 0);
  return w;
}

// Takes the next place in Ins.controls. wnd stays 0 until the caller has made the window, and code
// that walks the table has to allow for that.
InsControl *AddControl(WORD kind, int var) {
  if (Ins.controlCount >= INS_MAXCTL)
    return Fail(INSERR_CONTROLS), nullptr;
  InsControl *c = &Ins.controls[Ins.controlCount++];
  c->kind = kind;
  c->var = (WORD)var;
  c->wnd = 0;
  return c;
}

// The search returns an index at or past the count for an unknown name, which is then added.
// Callers take a negative result as failure.
int VarFor(const char *name) {
  int v = InsFindStringVar(name);
  if (v >= Ins.strVars.count)
    v = InsAddVar(name);
  return v;
}

// Fields without a window are passed over, so that they cannot block the buttons.
BOOL RequiredFilled(void) {
  for (int i = 0; i < Ins.controlCount; ++i)
    if ((Ins.controls[i].kind & CTL_REQUIRED) && Ins.controls[i].wnd && GetWindowTextLength(Ins.controls[i].wnd) == 0)
      return FALSE;
  return TRUE;
}

// Shows the variable's present value as the starting text. The id is IDC_SCRIPT plus the control's
// index, and limit caps what the user can type.
int InquireEdit(WORD kind, int var, int limit) {
  InsControl *c = AddControl(kind, var);
  if (!c)
    return 0;
  int y = NextLineY();
  int x = Ins.textArea.left + Ins.unitU;
  int cx = (Ins.textArea.right - Ins.textArea.left) - 6 * Ins.unitU;
  c->wnd = MakeControl("EDIT", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, x, y, cx, Ins.unitLine,
                       IDC_SCRIPT + Ins.controlCount - 1, InsVarValue(var));
  if (Ins.main && !c->wnd)
    return 0;
  if (c->wnd)
    SendMessage(c->wnd, EM_LIMITTEXT, (WPARAM)limit, 0);
  // Moves the script's text position below the field, so that what follows does not overlap it.
  Ins.y += Ins.unitLine + Ins.fontHeight / 6;
  return 1;
}

// Adds up Ins.sizes for the selected items; index i must mean the same item in the sizes, the
// buttons and the list. Does nothing if totalVar is negative, as on a screen without sizes.
void UpdateTotal(void) {
  if (Ins.totalVar < 0)
    return;
  int total = 0;
  if (buttonCount) {
    for (int i = 0; i < buttonCount; ++i)
      if (SendMessage(buttons[i], WM_USER, 0, 0))
        total += Ins.sizes[i];
  } else if (Ins.controlCount && Ins.controls[0].wnd) {
    // The list is the first control, because InquireSelection refuses a screen that already has
    // one.
    HWND list = Ins.controls[0].wnd;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n && i < kMaxItems; ++i)
      if (SendMessage(list, LB_GETSEL, (WPARAM)i, 0) > 0)
        total += Ins.sizes[i];
  }
  if (Ins.totalVar < Ins.numVars.count)
    INS_AT(Ins.numVars, InsNumVar, Ins.totalVar)->value = (short)total;
  if (totalText) {
    char head[64], text[128];
    InsString(INSSTR_TOTAL, head, sizeof head);
    if (total)
      std::snprintf(text, sizeof text, "%s%d%s", head, total, Ins.unitText);
    else
      std::snprintf(text, sizeof text, "%s0", head);
    SetWindowText(totalText, text);
  }
}

/* Program Manager's groups as named by their group files. */
int AddGroups(HWND list, const char *defaultName) {
  char keys[2048], ini[260];
  std::snprintf(ini, sizeof ini, "%sPROGMAN.INI", InsVarValue(VAR_WINDIR));
  // With a null key the call returns the names of all keys in the section, each ended by a zero
  // and the last by two, which the loop below walks through.
  GetPrivateProfileString("Groups", nullptr, "", keys, sizeof keys, ini);
  int n = 0;
  for (const char *k = keys; *k && n < kMaxItems; k += std::strlen(k) + 1) {
    char file[260];
    GetPrivateProfileString("Groups", k, "", file, sizeof file, ini);
    HFILE f = _lopen(file, READ | OF_SHARE_DENY_NONE);
    if (f == HFILE_ERROR)
      continue;
    BYTE head[24];
    LONG size = _llseek(f, 0, SEEK_END);
    _llseek(f, 0, SEEK_SET);
    char name[129] = "";
    if (_lread(f, head, 24) == 24 && std::memcmp(head, "PMCC", 4) == 0) {
      // The offset of the group's name, low byte first: bytes 0x90 and 0x01 give 0x0190, or 400.
      // It must lie behind the 24 bytes read and inside the file.
      WORD at = (WORD)(head[22] | (head[23] << 8));
      if (at >= 24 && at < size && _llseek(f, at, SEEK_SET) == at) {
        UINT got = _lread(f, name, 128);
        if (got == (UINT)HFILE_ERROR)
          got = 0;
        // A short file can end before 128 bytes are read, so a zero is put behind what was read.
        name[got] = 0;
        if (std::strlen(name) == got && got == 128)
          name[0] = 0; /* no terminator within 128 bytes */
      }
    }
    _lclose(f);
    // InquireSelection has already put the default name at the top of the list, so a group of the
    // same name is not added twice.
    if (name[0] && std::strcmp(name, defaultName) != 0 && list) {
      SendMessage(list, LB_ADDSTRING, 0, (LPARAM)name);
      ++n;
    }
  }
  return n;
}

// Handles both forms of a selection; sizesForm adds a unit, a size after each item and a variable
// for the total. One selection fills a screen, since the buttons, sizes and total are kept once
// for all.
int InquireSelection(BOOL sizesForm) {
  if (Ins.controlCount)
    return Fail(INSERR_SELBUSY);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  WORD kind = std::strcmp(Ins.raw, "LISTBOX") == 0      ? CTL_LIST
              : std::strcmp(Ins.raw, "MULLISTBOX") == 0 ? CTL_MULLIST
              : std::strcmp(Ins.raw, "CHECKBOX") == 0   ? CTL_CHECK
              : std::strcmp(Ins.raw, "RADIOBUTTON") == 0 ? CTL_RADIO
                                                         : 0;
  if (!kind)
    return Fail(INSERR_WORD);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  Ins.unitText[0] = 0;
  Ins.totalVar = -1;
  if (sizesForm) {
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    lstrcpyn(Ins.unitText, Ins.tok, sizeof Ins.unitText);
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
  }
  char items[kMaxItems][128];
  int count = 0;
  BOOL groups = FALSE;
  char defaultName[128] = "";
  char var[128] = "";
  char totalVar[128] = "";
  for (;;) {
    int k = InsReadToken(TM_REQ | TM_VALUE);
    if (k == TK_ERROR)
      return 0;
    // Only a bare word INTO ends the items; a quoted "INTO" is not a TK_WORD and is taken as an
    // item.
    if (k == TK_WORD && std::strcmp(Ins.raw, "INTO") == 0) {
      if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
        return 0;
      std::strcpy(var, Ins.raw);
      if (sizesForm) {
        if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
          return 0;
        std::strcpy(totalVar, Ins.raw);
      }
      break;
    }
    if (k == TK_WORD && std::strcmp(Ins.raw, "GROUPS") == 0) {
      if (sizesForm || kind != CTL_LIST)
        return Fail(INSERR_GROUPS);
      groups = TRUE;
      // The default name is optional, so the position is kept and restored if the next token turns
      // out to be INTO, which the loop then reads itself.
      int before = Ins.pos;
      int d = InsReadToken(TM_REQ | TM_VALUE);
      if (d == TK_ERROR)
        return 0;
      if (d == TK_WORD && std::strcmp(Ins.raw, "INTO") == 0)
        Ins.pos = before; /* no default name: INTO is read next */
      else
        std::strcpy(defaultName, Ins.tok);
      continue;
    }
    if (count >= kMaxItems)
      return Fail(INSERR_ITEMS);
    std::strcpy(items[count], Ins.tok);
    if (sizesForm) {
      if (InsReadToken(TM_REQ | TM_NUMBER) == TK_ERROR)
        return 0;
      Ins.sizes[count] = (WORD)Ins.tokNum;
      char shown[128];
      // The size becomes part of the visible text: "Fonts", 120 and the unit "K" give "Fonts (120
      // K)".
      std::snprintf(shown, sizeof shown, "%s (%d %s)", items[count], (int)Ins.tokNum, Ins.unitText);
      std::strcpy(items[count], shown);
    }
    ++count;
  }
  int v = VarFor(var);
  if (v < 0)
    return 0;
  if (sizesForm) {
    // As in VarFor, an index at or past the count means that the variable does not exist yet and
    // is added.
    Ins.totalVar = InsFindNumVar(totalVar);
    if (Ins.totalVar >= Ins.numVars.count)
      Ins.totalVar = InsAddVar(totalVar);
  }
  InsControl *c = AddControl(kind, v);
  if (!c)
    return 0;
  groupsList = groups;
  const char *preset = InsVarValue(v);
  int y = NextLineY();
  buttonCount = 0;
  if (kind == CTL_LIST || kind == CTL_MULLIST) {
    int width = 7 * Ins.unitLine;
    int cx = Ins.textArea.right - Ins.textArea.left;
    // The list takes the rest of the text area, less 5/4 of a line for the total, but no more than
    // its items need and at least 9/4 lines. With lines of 20 and 200 free, three items give 60
    // and one item gives 45.
    int height = Ins.textArea.bottom - y - (sizesForm ? Ins.unitLine * 5 / 4 : 0);
    // The number of groups is not known yet, so room for the maximum is assumed and the list
    // normally gets all the space left.
    int need = (count + (groups ? kMaxItems : 0)) * Ins.unitLine;
    if (height > need)
      height = need;
    if (height < Ins.unitLine * 9 / 4)
      height = Ins.unitLine * 9 / 4;
    width = width > 10 * Ins.unitLine ? 10 * Ins.unitLine : width;
    c->wnd = MakeControl("LISTBOX",
                         WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | (kind == CTL_MULLIST ? LBS_MULTIPLESEL : 0),
                         Ins.textArea.left + (cx - width) / 2, y, width, height, IDC_SCRIPT, "");
    // Without a main window there is nothing to fill, and the statement counts as done.
    if (!c->wnd)
      return Ins.main ? 0 : 1;
    if (groups && defaultName[0])
      SendMessage(c->wnd, LB_ADDSTRING, 0, (LPARAM)defaultName);
    for (int i = 0; i < count; ++i)
      SendMessage(c->wnd, LB_ADDSTRING, 0, (LPARAM)items[i]);
    if (groups) {
      AddGroups(c->wnd, defaultName);
      SendMessage(c->wnd, LB_SETCURSEL, 0, 0);
    } else {
      // The variable's value has one digit per item: "010" selects the second. A single-choice
      // list stops at the first "1".
      for (int i = 0; preset[i]; ++i)
        if (preset[i] == '1') {
          if (kind == CTL_LIST) {
            SendMessage(c->wnd, LB_SETCURSEL, (WPARAM)i, 0);
            break;
          }
          SendMessage(c->wnd, LB_SETSEL, TRUE, MAKELONG(i, 0));
        }
    }
    // y already includes the top of the text area, which is taken off again to make Ins.y
    // relative.
    Ins.y = y + height - Ins.textArea.top;
  } else {
    BOOL radio = kind == CTL_RADIO;
    BOOL anyChecked = FALSE;
    for (int i = 0; i < count; ++i) {
      HDC dc = GetDC(Ins.main);
      // The width is measured in the font that MakeControl gives the button; with another font
      // selected the caption could be cut off.
      HGDIOBJ old = SelectObject(dc, Ins.smallFont);
      SIZE s{};
      GetTextExtentPoint(dc, items[i], (int)std::strlen(items[i]), &s);
      SelectObject(dc, old);
      ReleaseDC(Ins.main, dc);
      // WS_GROUP on the first button alone makes all of them one group for the arrow keys. They
      // share one id, so a click does not tell which was meant and the state is asked of each
      // button.
      buttons[i] = MakeControl(radio ? "F_RADIOBUTTON" : "F_CHECKBOX", (radio ? 9 : 2) | (i == 0 ? WS_GROUP : 0),
                               Ins.textArea.left + 2 * Ins.unitU, y + i * Ins.unitLine, s.cx + Ins.unitU + 20,
                               Ins.unitLine, IDC_SCRIPT, items[i]);
      if (!buttons[i])
        return 0;
      // Raised after each button and not at the end, so that InsDestroyControls finds those
      // already made if a later one fails.
      buttonCount = i + 1;
      // The value can be shorter than the list, so the length is tested before the digit. Of
      // several "1" digits, radio buttons use the first.
      BOOL on = i < (int)std::strlen(preset) && preset[i] == '1' && (!radio || !anyChecked);
      if (on) {
        SendMessage(buttons[i], WM_USER + 1, TRUE, 0);
        anyChecked = TRUE;
      }
    }
    // Radio buttons must have one choice, so the first is set when the value names none.
    if (radio && !anyChecked && buttonCount)
      SendMessage(buttons[0], WM_USER + 1, TRUE, 0);
    // The table entry stands for the whole set through its first button; the others are reached
    // through buttons.
    c->wnd = buttonCount ? buttons[0] : 0;
    Ins.y = y + count * Ins.unitLine - Ins.textArea.top;
  }
  if (sizesForm) {
    // Made after the items, when Ins.y is below them; UpdateTotal then fills the empty text.
    totalText = MakeControl("F_STATIC", 0, Ins.textArea.left + 2 * Ins.unitU, Ins.textArea.top + Ins.y + 4,
                            (Ins.textArea.right - Ins.textArea.left) - 4 * Ins.unitU, Ins.unitLine, -1, "");
    UpdateTotal();
  }
  return 1;
}

// Leaves at once unless InsShow has made the text. With no drive selected it shows 0 K.
void UpdateFreeSpace(void) {
  if (!freeText || !Ins.controlCount)
    return;
  HWND list = 0;
  for (int i = 0; i < Ins.controlCount; ++i)
    if (Ins.controls[i].kind & CTL_DRIVES)
      list = Ins.controls[i].wnd;
  char drive[8] = "";
  int sel = list ? (int)SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
  if (sel >= 0)
    SendMessage(list, LB_GETTEXT, (WPARAM)sel, (LPARAM)drive);
  DWORD kb = drive[0] ? InsDriveFreeKb(drive[0]) : 0;
  char head[64], text[128];
  InsString(INSSTR_FREESPACE, head, sizeof head);
  std::snprintf(text, sizeof text, "%s %lu K.", head, (unsigned long)kb);
  SetWindowText(freeText, text);
  // The warning appears only if the script gave one and the drive has less than neededKb free;
  // choosing a larger drive hides it again.
  if (shortText)
    ShowWindow(shortText, neededText[0] && kb < neededKb ? SW_SHOW : SW_HIDE);
}

} // namespace

int InsInquire(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  if (std::strcmp(Ins.raw, "NAME") == 0 || std::strcmp(Ins.raw, "COMPANY") == 0) {
    // The first letter is enough to tell NAME from COMPANY here. The name must be filled in before
    // the buttons work; the company may stay empty.
    BOOL name = Ins.raw[0] == 'N';
    if (Ins.controlCount >= INS_MAXCTL)
      return Fail(INSERR_CONTROLS);
    return InquireEdit(name ? (WORD)(CTL_NAME | CTL_REQUIRED) : (WORD)CTL_COMPANY, name ? VAR_USERNAME : VAR_COMPNAME, 32);
  }
  if (std::strcmp(Ins.raw, "STRING") == 0) {
    if (Ins.controlCount >= INS_MAXCTL)
      return Fail(INSERR_CONTROLS);
    // Reads two words, and the second, now in Ins.raw, is the variable.
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
    int v = VarFor(Ins.raw);
    if (v < 0)
      return 0;
    WORD kind = CTL_TEXT;
    int limit = 127;
    int k = InsReadToken(TM_RAW);
    if (k == TK_ERROR)
      return 0;
    // AS and its word make the field a directory, with at most 64 characters. Any further word
    // after that makes it required.
    if (k != TK_END && std::strcmp(Ins.raw, "AS") == 0) {
      if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
        return 0;
      kind |= CTL_DIRECTORY;
      limit = 64;
      k = InsReadToken(TM_RAW);
      if (k == TK_ERROR)
        return 0;
      if (k != TK_END)
        kind |= CTL_REQUIRED;
    }
    return InquireEdit(kind, v, limit);
  }
  // SELECTION is the form without sizes; another word leads to the form with them.
  return InquireSelection(std::strcmp(Ins.raw, "SELECTION") != 0);
}

int InsShow(void) {
  if (Ins.controlCount >= INS_MAXCTL)
    return Fail(INSERR_CONTROLS);
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR || InsReadToken(TM_REQ | TM_RAW) == TK_ERROR ||
      InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  int v = VarFor(Ins.raw);
  if (v < 0)
    return 0;
  // Cleared first, since these values outlive a screen and an earlier SHOW could have left its
  // warning behind.
  neededText[0] = 0;
  neededKb = 0;
  // The needed space is optional; when the number is there, the warning text must follow it.
  int k = InsReadToken(TM_NUMBER | TM_VALUE);
  if (k == TK_ERROR)
    return 0;
  if (k == TK_NUMBER) {
    neededKb = (DWORD)Ins.tokNum;
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    std::snprintf(neededText, sizeof neededText, "%s", Ins.tok);
  }
  InsControl *c = AddControl(CTL_DRIVES, v);
  if (!c)
    return 0;
  int y = NextLineY();
  c->wnd = MakeControl("LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, Ins.textArea.left + 2 * Ins.unitU, y,
                       3 * Ins.unitU, 4 * Ins.unitLine, IDC_SCRIPT + Ins.controlCount - 1, "");
  if (!c->wnd)
    return Ins.main ? 0 : 1;
  // Only drives that exist and are not removable are listed, as "C:" and so on; the first of them
  // is selected.
  for (char d = 'A'; d <= 'Z'; ++d)
    if (InsDriveExists(d) && !InsDriveRemovable(d)) {
      char text[4] = {d, ':', 0, 0};
      SendMessage(c->wnd, LB_ADDSTRING, 0, (LPARAM)text);
    }
  SendMessage(c->wnd, LB_SETCURSEL, 0, 0);
  int x = Ins.textArea.left + 6 * Ins.unitU;
  // Both texts must exist before UpdateFreeSpace is called, which fills the first and decides
  // whether the second is shown.
  freeText = MakeControl("F_STATIC", 0, x, y, Ins.textArea.right - x, Ins.unitLine, -1, "");
  if (neededText[0])
    shortText = MakeControl("F_STATIC", 0, x, y + Ins.unitLine, Ins.textArea.right - x, Ins.unitLine, -1, neededText);
  UpdateFreeSpace();
  Ins.y = y + 4 * Ins.unitLine - Ins.textArea.top;
  return 1;
}

// IDOK shows OK alone, IDYES shows Yes and No, and another value hides all three. Hidden buttons
// are disabled too, so that the keyboard cannot reach them.
void InsShowButtons(int which) {
  if (!Ins.main)
    return;
  static const int ids[] = {IDOK, IDYES, IDNO};
  for (int id : ids) {
    BOOL show = (which == IDOK && id == IDOK) || (which == IDYES && id != IDOK);
    HWND b = GetDlgItem(Ins.main, id);
    ShowWindow(b, show ? SW_SHOW : SW_HIDE);
    EnableWindow(b, show);
  }
  Ins.defaultButton = which;
}

// Returns 0 when the buttons are set and the installer has to wait, the same value as after an
// error. EXIT only names the Cancel button and returns 1, because it does not wait.
int InsPause(void) {
  if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
    return 0;
  char word[128];
  // Copied because Ins.raw changes with each token read below, while word is still needed.
  std::strcpy(word, Ins.raw);
  Ins.answerVar = -1;
  int which;
  if (std::strcmp(word, "OK") == 0 || std::strcmp(word, "ONEBUTTON") == 0) {
    which = IDOK;
    // OK and ONEBUTTON share their first letter, so the second one decides.
    if (word[0] == 'O' && word[1] == 'N') {
      if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
        return 0;
      if (Ins.main)
        SetDlgItemText(Ins.main, IDOK, Ins.tok);
    } else if (Ins.main) {
      // Puts the standard caption back, which an earlier ONEBUTTON may have replaced.
      SetDlgItemText(Ins.main, IDOK, Ins.okText);
    }
  } else if (std::strcmp(word, "YESNO") == 0 || std::strcmp(word, "TWOBUTTON") == 0) {
    which = IDYES;
    if (word[0] == 'T') {
      if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
        return 0;
      if (Ins.main)
        SetDlgItemText(Ins.main, IDYES, Ins.tok);
      if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
        return 0;
      if (Ins.main)
        SetDlgItemText(Ins.main, IDNO, Ins.tok);
    } else if (Ins.main) {
      SetDlgItemText(Ins.main, IDYES, Ins.yesText);
      SetDlgItemText(Ins.main, IDNO, Ins.noText);
    }
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
    // DEFBUTTON2 makes No the default. One more word is then read, so that the variable for the
    // answer is the next token in both cases.
    if (std::strcmp(Ins.raw, "DEFBUTTON2") == 0) {
      which = IDNO;
      if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
        return 0;
    }
    if (InsReadToken(TM_REQ | TM_RAW) == TK_ERROR)
      return 0;
    Ins.answerVar = VarFor(Ins.raw);
  } else if (std::strcmp(word, "EXIT") == 0) {
    if (InsReadToken(TM_REQ | TM_VALUE) == TK_ERROR)
      return 0;
    if (Ins.main)
      SetDlgItemText(Ins.main, IDCANCEL, Ins.tok);
    return 1;
  } else {
    return Fail(INSERR_WORD);
  }
  InsShowButtons(which == IDOK ? IDOK : IDYES);
  // InsShowButtons has stored IDYES for any pair of buttons, so the default is set again here to
  // keep a No.
  Ins.defaultButton = which;
  InsFinishLine();
  if (!Ins.main)
    return 0;
  // The buttons stay grey until each required field has text; InsControlNotify enables them when
  // the user types.
  if (!RequiredFilled()) {
    EnableWindow(GetDlgItem(Ins.main, IDOK), FALSE);
    EnableWindow(GetDlgItem(Ins.main, IDYES), FALSE);
    EnableWindow(GetDlgItem(Ins.main, IDNO), FALSE);
  }
  // Selects the whole proposed directory, so that typing replaces it.
  if (Ins.controlCount && (Ins.controls[0].kind & CTL_DIRECTORY))
    SendMessage(Ins.controls[0].wnd, EM_SETSEL, 0, MAKELONG(0, -1));
  InvalidateRect(Ins.main, nullptr, TRUE);
  SendMessage(Ins.main, DM_SETDEFID, (WPARAM)which, 0);
  // The focus goes to the first control if it is a text field with a window, otherwise to the
  // default button.
  SetFocus(Ins.controlCount && Ins.controls[0].wnd && (Ins.controls[0].kind & CTL_TEXT) ? Ins.controls[0].wnd
                                                                                        : GetDlgItem(Ins.main, which));
  return 0;
}

// No leaves the variables as they are. FALSE means that a directory was not accepted: the focus is
// back in its field and the screen must stay, though the controls before it have already been
// stored.
BOOL InsCollectValues(int button) {
  if (button == IDNO)
    return TRUE;
  for (int i = 0; i < Ins.controlCount; ++i) {
    InsControl &c = Ins.controls[i];
    char value[260] = "";
    if (c.kind & (CTL_LIST | CTL_MULLIST)) {
      int n = (int)SendMessage(c.wnd, LB_GETCOUNT, 0, 0);
      // A list of groups yields the chosen name. Other lists yield a digit per item, so the second
      // of three gives "010", the form that InquireSelection reads back as its preset.
      if (groupsList) {
        int sel = (int)SendMessage(c.wnd, LB_GETCURSEL, 0, 0);
        if (sel >= 0)
          SendMessage(c.wnd, LB_GETTEXT, (WPARAM)sel, (LPARAM)value);
      } else {
        for (int j = 0; j < n && j < 127; ++j)
          value[j] = SendMessage(c.wnd, LB_GETSEL, (WPARAM)j, 0) > 0 ? '1' : '0';
        value[n < 127 ? n : 127] = 0;
      }
    } else if (c.kind & (CTL_CHECK | CTL_RADIO)) {
      for (int j = 0; j < buttonCount && j < 127; ++j)
        value[j] = SendMessage(buttons[j], WM_USER, 0, 0) ? '1' : '0';
      value[buttonCount < 127 ? buttonCount : 127] = 0;
    } else if (c.kind & CTL_DRIVES) {
      int sel = (int)SendMessage(c.wnd, LB_GETCURSEL, 0, 0);
      char d[8] = "";
      if (sel >= 0)
        SendMessage(c.wnd, LB_GETTEXT, (WPARAM)sel, (LPARAM)d);
      // Clearing bit 32 turns a small letter into a capital: "c" is 99 and becomes 67, "C".
      // Without a selection the value is "C:".
      std::snprintf(value, sizeof value, "%c:", d[0] ? (char)(d[0] & ~32) : 'C');
    } else {
      char text[130];
      GetWindowText(c.wnd, text, sizeof text);
      const char *p = text;
      if (c.kind & CTL_DIRECTORY) {
        while (*p == ' ')
          ++p;
        // An optional directory left empty skips the check and is stored empty; a required one is
        // checked even then. Others get InsAddSlash after the check, within the 128 bytes of a
        // value.
        if (*p || (c.kind & CTL_REQUIRED)) {
          if (!InsPathCheck(p, TRUE)) {
            SetFocus(c.wnd);
            return FALSE;
          }
          std::snprintf(value, sizeof value, "%s", p);
          InsAddSlash(value, 128);
        }
      } else if (c.kind & (CTL_NAME | CTL_COMPANY)) {
        int n = 0;
        // Each "`" is doubled, so "A`B" is stored as "A``B". The limit of 126 leaves room for it:
        // at n = 125 two characters bring n to 127, the place of the zero.
        for (; *p && n < 126; ++p) {
          if (*p == '`')
            value[n++] = '`';
          value[n++] = *p;
        }
        value[n] = 0;
      } else {
        std::snprintf(value, sizeof value, "%s", p);
      }
    }
    value[127] = 0;
    InsSetVar(c.var, value);
    if (c.var == VAR_TARGETDIR)
      InsLog("  TARGETDIR is set as %s\r\n", value);
    else if (c.var == VAR_SRCDIR)
      InsLog("  SRCDIR is set as %s\r\n", value);
    else
      InsLog("  %s <-- %s\r\n", INS_AT(Ins.strVars, InsStrVar, c.var)->name, value);
  }
  return TRUE;
}

void InsControlNotify(int index, int code) {
  (void)index;
  // Follows each change in an edit field, so emptying a required field disables the buttons again.
  // Yes and No are switched together, whichever is the default.
  if (code == EN_CHANGE && Ins.main) {
    BOOL on = RequiredFilled();
    if (Ins.defaultButton == IDOK)
      EnableWindow(GetDlgItem(Ins.main, IDOK), on);
    else if (Ins.defaultButton) {
      EnableWindow(GetDlgItem(Ins.main, IDYES), on);
      EnableWindow(GetDlgItem(Ins.main, IDNO), on);
    }
  }
  // Both calls return by themselves when the screen has no total or no free space text, so the
  // kind of control need not be known here.
  if (code == LBN_SELCHANGE || code == BN_CLICKED) {
    UpdateTotal();
    UpdateFreeSpace();
  }
}

void InsDestroyControls(void) {
  // Buttons go first. The first one is also the wnd of its table entry, and the IsWindow test in
  // the next loop keeps it from being destroyed twice.
  for (int i = 0; i < buttonCount; ++i)
    if (buttons[i] && IsWindow(buttons[i]))
      DestroyWindow(buttons[i]);
  buttonCount = 0;
  for (int i = 0; i < Ins.controlCount; ++i)
    if (Ins.controls[i].wnd && IsWindow(Ins.controls[i].wnd))
      DestroyWindow(Ins.controls[i].wnd);
  Ins.controlCount = 0;
  // These texts are not in Ins.controls, so they are destroyed here. Setting them to 0 makes
  // UpdateTotal and UpdateFreeSpace leave them alone on the next screen.
  for (HWND *w : {&totalText, &freeText, &shortText}) {
    if (*w && IsWindow(*w))
      DestroyWindow(*w);
    *w = 0;
  }
  // A list on the next screen would otherwise be read as one of groups, and its selection would be
  // added to an old total.
  groupsList = FALSE;
  Ins.totalVar = -1;
}

void InsDrawControlFrames(HDC dc) {
  for (int i = 0; i < Ins.controlCount; ++i) {
    const InsControl &c = Ins.controls[i];
    // Check boxes and radio buttons get no frame, nor does an entry without a window.
    if (!c.wnd || (c.kind & (CTL_CHECK | CTL_RADIO)))
      continue;
    RECT r;
    GetWindowRect(c.wnd, &r);
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    // GetWindowRect gives screen positions, but dc draws in the main window, so both corners are
    // converted. The frame lies 2 pixels outside the control, where the control does not paint
    // over it.
    ScreenToClient(Ins.main, &a);
    ScreenToClient(Ins.main, &b);
    RECT f = {a.x - 2, a.y - 2, b.x + 2, b.y + 2};
    InsSunkenFrame(dc, &f);
  }
}
