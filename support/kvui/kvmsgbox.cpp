/* KV_SHOWMESSAGE: the system's message box in the 3-D look. The caller
 * fills a message block; the box is the dialog kxErrMsgDlg, laid out at
 * run time: an icon, the message beside it, an optional detail text below,
 * and a centred row of one to three buttons, the group box and the dialog
 * shortened to fit. Each open box has its own state block from a table of
 * 20, so boxes may nest through notification procedures. */
#include "kvint.h"

#include <cstring>

namespace {

enum {
  kIconId = 101,   /* marks the icon's place */
  kTextId = 102,   /* its right edge is the text's right margin */
  kFirstButton = 105,
  kGroupId = 9991,
  kBoxes = 20,
  kIconWidth = 36, /* the text starts 48 pixels right of the icon */
  kGap = 12,       /* between message, detail and buttons */
};

struct BoxState {
  BOOL used;
  HWND dlg;
  HINSTANCE caller;
  int results[3];
  HICON icon;
  RECT group;         /* the group box in the dialog's client coordinates */
  POINT iconAt;
  int textLeft, textRight, textBottom;
  int detailTop, detailBottom;
  int buttonRow;
  BOOL textOneLine, detailOneLine;
  int textLen, detailLen;
  BOOL painted;
  KVMSGBLOCK block;
};

BoxState gBoxes[kBoxes];

/* Captions (indexes into the button texts 7001..7007) and results of each
 * button set; a caption index of -1 ends the set. */
struct ButtonSet {
  int text[3];
  int result[3];
};
const ButtonSet kSets[6] = {
    {{3, -1, -1}, {IDOK, 0, 0}},
    {{3, 4, -1}, {IDOK, IDCANCEL, 0}},
    {{0, 1, 2}, {IDABORT, IDRETRY, IDIGNORE}},
    {{5, 6, 4}, {IDYES, IDNO, IDCANCEL}},
    {{5, 6, -1}, {IDYES, IDNO, 0}},
    {{1, 4, -1}, {IDRETRY, IDCANCEL, 0}},
};

BoxState *StateOf(HWND dlg) {
  for (BoxState &s : gBoxes)
    if (s.used && s.dlg == dlg)
      return &s;
  return nullptr;
}

RECT ChildRect(HWND dlg, int id) {
  RECT r{0, 0, 0, 0};
  if (HWND c = GetDlgItem(dlg, id)) {
    GetWindowRect(c, &r);
    MapWindowPoints(0, dlg, (POINT *)&r, 2);
  }
  return r;
}

/* Height of text wrapped to width, and as one line. */
void Measure(HDC dc, const char *text, int width, int *wrapped, int *oneLine) {
  RECT r{0, 0, width, 0};
  DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  *wrapped = r.bottom - r.top;
  RECT o{0, 0, width, 0};
  DrawText(dc, text, -1, &o, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  *oneLine = o.bottom - o.top;
}

LPCSTR StockIcon(WORD icon) {
  switch (icon) {
  case MB_ICONHAND: return IDI_HAND;
  case MB_ICONQUESTION: return IDI_QUESTION;
  case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
  case MB_ICONASTERISK: return IDI_ASTERISK;
  default: return nullptr;
  }
}

/* Lays the box out; FALSE when a text fails to load. */
BOOL Layout(HWND dlg, BoxState *s) {
  KVMSGBLOCK &b = s->block;
  if (b.SystemModal)
    SetSysModalWindow(dlg);
  SetWindowText(dlg, b.Title);

  WORD kind = b.Buttons & MB_TYPEMASK;
  const ButtonSet &set = kSets[kind <= MB_RETRYCANCEL ? kind : 0];
  int count = 0;
  for (int i = 0; i < 3; i++) {
    s->results[i] = set.result[i];
    if (set.text[i] >= 0) {
      SetDlgItemText(dlg, kFirstButton + i, Kv.buttonText[set.text[i]]);
      count++;
    }
  }
  RECT b0 = ChildRect(dlg, kFirstButton), b1 = ChildRect(dlg, kFirstButton + 1);
  int bw = b0.right - b0.left, bh = b0.bottom - b0.top, gap = b1.left - b0.right;
  for (int i = count; i < 3; i++)
    DestroyWindow(GetDlgItem(dlg, kFirstButton + i));

  LPCSTR iconName = StockIcon(b.Icon);
  s->icon = iconName ? LoadIcon(0, iconName) : 0;

  s->group = ChildRect(dlg, kGroupId);
  RECT iconRect = ChildRect(dlg, kIconId);
  s->iconAt = POINT{iconRect.left, iconRect.top};
  s->textRight = ChildRect(dlg, kTextId).right;
  s->textLeft = s->icon ? s->iconAt.x + 48 : s->iconAt.x;

  if (b.TextId && !LoadString(b.TextInstance, b.TextId, b.Text, sizeof b.Text))
    return FALSE;
  if (b.DetailId != KV_NODETAIL && b.DetailId &&
      !LoadString(b.DetailInstance, b.DetailId, b.Detail, sizeof b.Detail))
    return FALSE;
  s->textLen = (int)strlen(b.Text);
  s->detailLen = (int)strlen(b.Detail);
  /* The box paints its texts itself; the two place marks keep them as
   * their window texts, hidden, so that whatever reads the dialog's
   * controls finds what the box says. */
  ShowWindow(GetDlgItem(dlg, kIconId), SW_HIDE);
  ShowWindow(GetDlgItem(dlg, kTextId), SW_HIDE);
  SetDlgItemText(dlg, kIconId, b.Detail);
  SetDlgItemText(dlg, kTextId, b.Text);

  HDC dc = GetDC(dlg);
  HFONT font = (HFONT)SendDlgItemMessage(dlg, kFirstButton, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  int wrapped, oneLine;
  Measure(dc, b.Text, s->textRight - s->textLeft, &wrapped, &oneLine);
  s->textOneLine = oneLine >= wrapped;
  s->textBottom = s->iconAt.y + (s->icon && wrapped <= kIconWidth ? kIconWidth : wrapped);
  if (b.DetailId == KV_NODETAIL) {
    s->detailTop = s->detailBottom = s->textBottom;
  } else {
    int dWrapped, dOneLine;
    Measure(dc, b.Detail, s->textRight - s->iconAt.x, &dWrapped, &dOneLine);
    s->detailOneLine = oneLine >= dWrapped;
    s->detailTop = s->textBottom + kGap;
    s->detailBottom = s->textBottom + dWrapped + kGap;
  }
  if (old)
    SelectObject(dc, old);
  ReleaseDC(dlg, dc);

  s->buttonRow = s->detailBottom + kGap;
  int rowLeft = s->iconAt.x + kIconWidth;
  int total = count * bw + (count - 1) * gap;
  int x = rowLeft + (s->textRight - rowLeft - total) / 2;
  for (int i = 0; i < count; i++, x += bw + gap)
    MoveWindow(GetDlgItem(dlg, kFirstButton + i), x, s->buttonRow, bw, bh, FALSE);

  /* Below the buttons, as much room inside the group as above the icon. */
  int amount = s->group.top + s->group.bottom - s->iconAt.y - s->buttonRow - bh;
  s->group.bottom -= amount;
  MoveWindow(GetDlgItem(dlg, kGroupId), s->group.left, s->group.top, s->group.right - s->group.left,
             s->group.bottom - s->group.top, FALSE);
  RECT wr;
  GetWindowRect(dlg, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top - amount;

  DeleteMenu(GetSystemMenu(dlg, FALSE), 1, MF_BYPOSITION);

  /* Centred over the owner, kept on the screen. */
  RECT o{0, 0, Kv.screenW, Kv.screenH};
  if (HWND owner = GetParent(dlg))
    GetWindowRect(owner, &o);
  int cx = (o.left + o.right) / 2, cy = (o.top + o.bottom) / 2;
  int left = cx < w / 2 ? 0 : cx - w / 2;
  int top = cy < h / 2 ? 0 : cy - h / 2;
  if (left > Kv.screenW - w)
    left = Kv.screenW - w;
  if (top > Kv.screenH - h)
    top = Kv.screenH - h;
  MoveWindow(dlg, left, top, w, h, FALSE);
  return TRUE;
}

void DrawPart(HDC dc, const char *text, RECT r, BOOL oneLine) {
  UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
  flags |= oneLine ? DT_SINGLELINE | DT_CENTER | DT_VCENTER : DT_WORDBREAK | DT_LEFT | DT_TOP;
  DrawText(dc, text, -1, &r, flags);
}

void Paint(HWND dlg, BoxState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dlg, &ps);
  SetBkMode(dc, TRANSPARENT);
  HFONT font = (HFONT)SendDlgItemMessage(dlg, kFirstButton, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  if (s->icon)
    DrawIcon(dc, s->iconAt.x, s->iconAt.y, s->icon);
  DrawPart(dc, s->block.Text, RECT{s->textLeft, s->iconAt.y, s->textRight, s->textBottom},
           s->textOneLine);
  if (s->block.DetailId != KV_NODETAIL)
    DrawPart(dc, s->block.Detail, RECT{s->iconAt.x, s->detailTop, s->textRight, s->detailBottom},
             s->detailOneLine);
  if (old)
    SelectObject(dc, old);
  EndPaint(dlg, &ps);
  if (!s->painted) {
    s->painted = TRUE;
    if (s->block.Notify)
      s->block.Notify(1);
  }
}

} // namespace

void KvMsgBoxReset(void) { memset(gBoxes, 0, sizeof gBoxes); }

extern "C" {

BOOL CALLBACK ERRMSGDLGPROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  BoxState *s = msg == WM_INITDIALOG ? (BoxState *)lp : StateOf(dlg);
  if (!s)
    return FALSE;
  switch (msg) {
  case WM_INITDIALOG:
    s->dlg = dlg;
    if (!Layout(dlg, s))
      EndDialog(dlg, 0);
    return TRUE;
  case WM_PAINT:
    Paint(dlg, s);
    return TRUE;
  case WM_CTLCOLOR:
    if (HIWORD(lp) != CTLCOLOR_BTN && HIWORD(lp) != CTLCOLOR_DLG && HIWORD(lp) != CTLCOLOR_STATIC)
      return FALSE;
    SetBkColor((HDC)wp, KV_LTGRAY);
    return (BOOL)GetStockObject(LTGRAY_BRUSH);
  case WM_COMMAND:
    if (wp == IDCANCEL)
      EndDialog(dlg, IDCANCEL);
    else if (wp >= kFirstButton && wp < kFirstButton + 3)
      EndDialog(dlg, s->results[wp - kFirstButton]);
    return TRUE;
  }
  return FALSE;
}

short KV_SHOWMESSAGE(HINSTANCE caller, HWND owner, LPKVMSGBLOCK block) {
  if (!block)
    return 0;
  if (!owner)
    owner = GetActiveWindow();
  BoxState *s = nullptr;
  for (BoxState &b : gBoxes)
    if (!b.used) {
      s = &b;
      break;
    }
  if (!s)
    return 0;
  memset(s, 0, sizeof *s);
  s->used = TRUE;
  s->caller = caller;
  s->block = *block;
  /* The caller's texts may fill their fields: end each inside it. */
  s->block.Title[sizeof s->block.Title - 1] = 0;
  s->block.Text[sizeof s->block.Text - 1] = 0;
  s->block.Detail[sizeof s->block.Detail - 1] = 0;
  KVMSGNOTIFYPROC notify = s->block.Notify;
  if (notify)
    notify(0);
  int result = DialogBoxParam(Kv.instance, KV_MSGBOX_TEMPLATE, owner, ERRMSGDLGPROC, (LPARAM)s);
  if (notify)
    notify(1);
  memset(s, 0, sizeof *s);
  return (short)(result == -1 ? 0 : result);
}

} // extern "C"
