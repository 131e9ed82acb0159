/* The tool palette window: made at start-up from the [UI] layout keys,
 * painted from the icon strips, answering clicks on its tabs, tools and
 * select strip, showing hints, and saving its layout at exit. */
#include "ribbon.h"
#include "toolcustom.h"
#include "toolpal.h"

#include "appinstance.h"
#include "doc.h"
#include "dlgutil.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "msgbox.h"
#include "paint.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "select.h"
#include "status.h"
#include "viewwnd.h"

// Keeps the palette window in step with ToolCurrent and ToolClassTable, which say which class is
// shown, which tool is in use and where each class stands. A click is turned into a part by
// ToolPaletteHitTest and then into a class change, a tool change or a command to the frame.
// Changes that alter the number of tools go through ApplyLayout, which resizes the window and asks
// for a repaint. ToolPaletteCreate has to build the classes, load the custom one and compute the
// layout before it makes the window, since each step reads what the former left.
HWND ToolPaletteWindow;
ToolPaletteLayout ToolPalette;

namespace {

constexpr WORD kBitmapLarge = 183, kBitmapSmall = 83, kStripLarge = 182, kStripSmall = 82;
constexpr WORD kHintPalette = 1180;
constexpr WORD kCommandCustomTools = 4165; /* Define Custom Tools */
// Indexed by the strip part of a hit: All, None, Inverse.
constexpr WORD kStripHints[3] = {76, 75, 63};
constexpr int kSwatchId = 1;

// Owned here: replaced by LoadBitmaps and freed when the window is destroyed.
HBITMAP gIcons, gStrip;
HWND gSwatch;
// Runs 0..7, the period of the 8 x 8 pattern.
short gMarqueePhase;

short CurrentCount(void) { return ToolClassTable[ToolCurrent.toolClass].count; }

// The inverse of ToolTabClass, which maps tab positions to classes; an unknown class falls back to
// tab 0.
short TabOfClass(short cls) {
  for (short p = 0; p < TOOL_CLASSES; p++)
    if (ToolTabClass[p] == cls)
      return p;
  return 0;
}

// Goes by tool id, not by index, because ToolCurrent holds the id alone.
BOOL IsClassless(short tool) {
  for (short s = TOOL_CLASSLESS_SLOT; s < TOOL_SLOTS; s++)
    if (ToolSlotIds[s] == tool)
      return TRUE;
  return FALSE;
}

// Below TOOL_SLOTS an index is itself a slot; beyond, it stands for a custom cell whose slot is
// looked up. An empty cell or an index out of range gives -1, which Paint draws as blank.
short IconOfIndex(short index) {
  short slot = index < TOOL_SLOTS ? index
               : index < TOOL_WORK_IDS ? ToolCustomSlots[index - TOOL_CUSTOM_FIRST]
                                       : (short)-1;
  return slot >= 0 ? ToolSlotIcons[slot] : (short)-1;
}

// Chooses the bitmaps by ToolPalette.s, so the size must be set before this is called.
void LoadBitmaps(void) {
  if (gIcons)
    DeleteObject(gIcons);
  if (gStrip)
    DeleteObject(gStrip);
  const BOOL large = ToolPalette.s >= 32;
  gIcons = LoadBitmap(AppInstance, MAKEINTRESOURCE(large ? kBitmapLarge : kBitmapSmall));
  gStrip = LoadBitmap(AppInstance, MAKEINTRESOURCE(large ? kStripLarge : kStripSmall));
}

// Outer size from the layout: at s = 32 with a border of 1 the width is 67, the client width of 65
// plus both borders.
void WindowSize(short *w, short *h) {
  *w = (short)(2 * (ToolPalette.s + GetSystemMetrics(SM_CXBORDER)) + 1);
  *h = (short)(ToolPalette.bottom3 + 2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) +
               ToolPalette.swatchHeight - 1);
}

// Moves the palette back inside the frame's client area, and does so only when its position really
// changes.
void KeepVisible(HWND window) {
  HWND frame = GetParent(window);
  RECT client, r;
  GetClientRect(frame, &client);
  GetWindowRect(window, &r);
  POINT at = {r.left, r.top};
  ScreenToClient(frame, &at);
  int w = r.right - r.left, h = r.bottom - r.top;
  int left = at.x, top = at.y;
  if (left + w >= client.right)
    left = client.right - w - GetSystemMetrics(SM_CXBORDER);
  // Tested after the right edge, so a palette wider than the frame shows its left part.
  if (left < 0)
    left = 0;
  // Only the caption has to be visible at the bottom. With a client height of 400 and a caption of
  // 20, a top of 379 stays and 380 is moved up; the palette may hang over the edge.
  if (top + GetSystemMetrics(SM_CYCAPTION) >= client.bottom)
    top = client.bottom - h;
  if (top < 0)
    top = 0;
  if (left != at.x || top != at.y)
    SetWindowPos(window, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Follows the shown class's tool count, so ToolCurrent.toolClass must be set first. Before the
// window exists it just computes the layout, which then serves for creating it.
void ApplyLayout(void) {
  ToolPaletteComputeLayout(&ToolPalette, ToolPalette.s, CurrentCount());
  if (!ToolPaletteWindow)
    return;
  short w, h;
  WindowSize(&w, &h);
  SetWindowPos(ToolPaletteWindow, 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The swatch window sits below the tools and moves as rows come and go.
  if (gSwatch)
    MoveWindow(gSwatch, 0, ToolPalette.bottom3, ToolPalette.width, ToolPalette.swatchHeight, TRUE);
  InvalidateRect(ToolPaletteWindow, nullptr, FALSE);
}

void Blit(HDC dc, HDC mem, int x, int y, int icon, DWORD rop) {
  const int s = ToolPalette.s;
  BitBlt(dc, x, y, s, s, mem, icon * s, 0, rop);
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const ToolPaletteLayout &l = ToolPalette;
  const int s = l.s;
  // The grey ground shows through the one-pixel gaps between icons and so forms the grid lines.
  RECT all = {0, 0, l.width, l.bottom3};
  FillRect(dc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = gIcons ? SelectObject(mem, gIcons) : (HGDIOBJ)0;
  const short tab = TabOfClass(ToolCurrent.toolClass);
  for (short p = 0; p < TOOL_CLASSES; p++) {
    // The tab icons are 26..29 by position; the custom tab changes to 30 while its class is shown.
    int icon = 26 + p;
    if (p == tab && ToolCurrent.toolClass == TOOL_CLASS_CUSTOM)
      icon = 30;
    Blit(dc, mem, (p % 2) * (s + 1), (p / 2) * (s + 1), icon, p == tab ? NOTSRCCOPY : SRCCOPY);
  }
  const ToolClassEntry &c = ToolClassTable[ToolCurrent.toolClass];
  // Walks whole rows, so the spare cell after an odd count is filled too, as are the gaps of a
  // custom class.
  for (short i = 0; i < l.rows * 2; i++) {
    int x = (i % 2) * (s + 1), y = l.toolsTop + (i / 2) * (s + 1);
    short index = (short)(c.first + i);
    short icon = i < c.count ? IconOfIndex(index) : (short)-1;
    if (icon < 0) {
      RECT cell = {x, y, x + s, y + s};
      FillRect(dc, &cell, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
      continue;
    }
    // While a classless tool is in use no cell of the class is inverted, although the class
    // remembers its own current tool.
    BOOL current = !IsClassless(ToolCurrent.tool) && index == c.current;
    Blit(dc, mem, x, y, icon, current ? NOTSRCCOPY : SRCCOPY);
  }
  for (short k = 0; k < 4; k++) {
    short slot = (short)(TOOL_CLASSLESS_SLOT + k);
    Blit(dc, mem, (k % 2) * (s + 1), l.classlessTop + (k / 2) * (s + 1), ToolSlotIcons[slot],
         ToolCurrent.tool == ToolSlotIds[slot] ? NOTSRCCOPY : SRCCOPY);
  }
  if (gStrip) {
    SelectObject(mem, gStrip);
    BitBlt(dc, 0, l.stripTop, l.width, l.stripHeight, mem, 0, 0, SRCCOPY);
  }
  // Putting the old bitmap back frees the strip from the DC, since a bitmap still selected cannot
  // be deleted later.
  if (old)
    SelectObject(mem, old);
  DeleteDC(mem);
  EndPaint(window, &ps);
}

void OnLeftDown(HWND window, POINT p) {
  ToolPaletteHit hit = ToolPaletteHitTest(&ToolPalette, CurrentCount(), p);
  switch (hit.kind) {
  case TP_HIT_TAB:
    // A class without tools, such as an empty custom class, cannot be shown.
    if (ToolClassTable[ToolTabClass[hit.value]].count <= 0)
      MessageBeep(0);
    else
      ToolPaletteClassClick(ToolTabClass[hit.value]);
    break;
  case TP_HIT_TOOL: ToolPaletteToolClick((short)(ToolClassTable[ToolCurrent.toolClass].first + hit.value)); break;
  case TP_HIT_CLASSLESS: ToolPaletteToolClick(hit.value); break;
  case TP_HIT_STRIP: {
    // A command of 0 sends nothing; the others go to the frame as if chosen from a menu.
    WORD command = SelPickCommand(hit.value);
    if (command)
      SendMessage(GetParent(window), WM_COMMAND, command, 0);
    break;
  }
  case TP_HIT_EMPTY: MessageBeep(0); break;
  default: break;
  }
}

// The first click of the pair has already passed through OnLeftDown, so the tab's class or the
// tool is normally current by now. On a tab this opens the custom tools dialog for the custom
// class, and for a class of one tool it acts like a double click on that tool.
void OnDoubleClick(POINT p) {
  ToolPaletteHit hit = ToolPaletteHitTest(&ToolPalette, CurrentCount(), p);
  switch (hit.kind) {
  case TP_HIT_TAB:
    if (ToolCurrent.toolClass == TOOL_CLASS_CUSTOM)
      SendMessage(GetParent(ToolPaletteWindow), WM_COMMAND, kCommandCustomTools, 0);
    else if (CurrentCount() == 1)
      RibbonToggle();
    break;
  case TP_HIT_TOOL:
  case TP_HIT_CLASSLESS: RibbonToggle(); break;
  default: MessageBeep(0); break;
  }
}

void OnMouseMove(POINT p) {
  ToolPaletteHit hit = ToolPaletteHitTest(&ToolPalette, CurrentCount(), p);
  WORD id = kHintPalette;
  switch (hit.kind) {
  case TP_HIT_TAB: id = ToolTabHints[hit.value]; break;
  case TP_HIT_TOOL: {
    short slot = ToolClassTable[ToolCurrent.toolClass].first + hit.value;
    // A custom cell is translated to the slot it holds, so a tool has the same hint in either
    // class. For an empty cell slot is -1 and the palette's general hint remains.
    if (slot >= TOOL_CUSTOM_FIRST)
      slot = ToolCustomSlots[slot - TOOL_CUSTOM_FIRST];
    if (slot >= 0)
      id = (WORD)(TOOL_HINT_FIRST + slot);
    break;
  }
  // Slots 21..24 give the hints 1141..1144.
  case TP_HIT_CLASSLESS: id = (WORD)(1141 + hit.value - TOOL_CLASSLESS_SLOT); break;
  case TP_HIT_STRIP: id = kStripHints[hit.value]; break;
  default: break;
  }
  StatusShowRect(0, 0, 0, 0, -1);
  StatusShowText(MAKEINTRESOURCE(id));
}

// The casts to short keep negative coordinates negative.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

LRESULT OnMove(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  POINT at = {r.left, r.top};
  ScreenToClient(GetParent(window), &at);
  // Keeps the caption from being dragged above the frame's client area. The move sends WM_MOVE
  // again, but y is then 0 and it ends there.
  if (at.y < 0)
    SetWindowPos(window, 0, at.x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

BOOL ActiveImageHasSelection(void) {
  short doc = ViewActiveDoc();
  // A successful lock is paired with the unlock below, so selKind is copied out first.
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (!d)
    return FALSE;
  BOOL has = d->selKind != 0;
  DocUnlock(doc);
  return has;
}

/* The dashed square on the selection tab, drawn with the pattern brush
 * at the phase's origin (inverted while the selection class is shown). */
void DrawMarquee(HWND window) {
  // Half the icon size, centred across and two pixels above the centre: s = 32 gives w = 16, x =
  // 8, y = 6.
  const short s = ToolPalette.s, w = (short)(s / 2), x = (short)((s - w) / 2), y = (short)(x - 2);
  static const WORD dashes[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, dashes);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : 0;
  if (!brush) {
    if (pattern)
      DeleteObject(pattern);
    return;
  }
  HDC dc = GetDC(window);
  // Shifting the origin one pixel per step makes the dashes travel; it is set before the brush is
  // selected so that the brush is aligned to it.
  SetBrushOrg(dc, gMarqueePhase, gMarqueePhase);
  HGDIOBJ old = SelectObject(dc, brush);
  const DWORD rop = ToolCurrent.toolClass == TOOL_CLASS_SELECTION ? 0x000F0001 : PATCOPY;
  // Four strips one pixel thick form the outline and leave the icon inside untouched.
  PatBlt(dc, x, y, w, 1, rop);
  PatBlt(dc, x, y + w - 1, w, 1, rop);
  PatBlt(dc, x, y, 1, w, rop);
  PatBlt(dc, x + w - 1, y, 1, w, rop);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // Brush and pattern are made anew at each step, so both must be freed here, after the brush is
  // deselected.
  DeleteObject(brush);
  DeleteObject(pattern);
}

} // namespace

void ToolPaletteStepMarquee(void) {
  // While the palette is hidden, or no view or selection exists, the phase stands still and
  // nothing is drawn.
  if (!ToolPaletteWindow || !IsWindowVisible(ToolPaletteWindow) || !ViewActiveWindow() || !ActiveImageHasSelection())
    return;
  gMarqueePhase = (short)((gMarqueePhase + 1) % 8);
  DrawMarquee(ToolPaletteWindow);
}

// Shows another class and takes up the tool that was last current in it, also in place of a
// classless tool.
void ToolPaletteClassClick(short cls) {
  if (cls < 0 || cls >= TOOL_CLASSES || cls == ToolCurrent.toolClass)
    return;
  const short prev = ToolCurrent.tool;
  ToolCurrent.toolClass = cls;
  ToolCurrent.tool = ToolWorkIds[ToolClassTable[cls].current];
  ApplyLayout();
  // A custom class can hold the very tool in use. Then there is no tool change to report, and
  // ToolLoadSlot is called alone.
  if (ToolCurrent.tool != prev)
    ToolOnChange(prev);
  else
    ToolLoadSlot();
}

void ToolPaletteToolClick(short index) {
  /* Working indexes 21..24 are the classless slots themselves. */
  const BOOL classless = index >= TOOL_CLASSLESS_SLOT && index < TOOL_SLOTS;
  // Id 0 marks an empty custom cell, and an index out of range is treated likewise.
  const short tool = index >= 0 && index < TOOL_WORK_IDS ? ToolWorkIds[index] : (short)0;
  if (!tool) {
    MessageBeep(0);
    return;
  }
  if (tool == ToolCurrent.tool)
    return;
  const short prev = ToolCurrent.tool;
  // A classless tool leaves the class's current index as it was, so the class can return to its
  // own tool later.
  if (!classless)
    ToolClassTable[ToolCurrent.toolClass].current = index;
  ToolCurrent.tool = tool;
  if (ToolPaletteWindow)
    InvalidateRect(ToolPaletteWindow, nullptr, FALSE);
  ToolOnChange(prev);
}

short ToolPaletteCreate(HWND frame) {
  ToolPaletteBuildClasses();
  ToolCustomLoadSettings();
  short cls = (short)IniReadUiInt("CurClass", 0, -32768, 32767);
  if (cls < 0 || cls >= TOOL_CLASSES)
    cls = 0;
  char text[16];
  // Read as text as well, because the number alone cannot tell a missing key from a stored 0.
  BOOL present = IniReadUiString("CurTool", text, sizeof text) > 0;
  long value = IniReadUiInt("CurTool", 0, -32768, 32767);
  short classlessTool;
  ToolClassEntry &c = ToolClassTable[cls];
  short index = ToolPaletteReadCurTool(present, value, c.count, &classlessTool);
  ToolCurrent.toolClass = cls;
  if (index >= 0)
    c.current = (short)(c.first + index);
  ToolCurrent.tool = classlessTool ? classlessTool : ToolWorkIds[c.current];
  // LoadBitmaps and WindowSize both read ToolPalette, so the layout comes before them.
  ToolPaletteComputeLayout(&ToolPalette, PrefsBlock.icon == 1 ? 24 : 32, c.count);
  LoadBitmaps();
  short w, h;
  WindowSize(&w, &h);
  RECT client;
  GetClientRect(frame, &client);
  // Without a stored position the palette goes to the right edge of the frame, or to 0 when the
  // frame is too narrow.
  int defX = client.right - w - GetSystemMetrics(SM_CXBORDER);
  int x = IniReadUiInt("ToolPosX", defX < 0 ? 0 : defX, -32768, 32767);
  int y = IniReadUiInt("ToolPosY", 60, -32768, 32767);
  char caption[32];
  IniString(7, caption, sizeof caption);
  // The style has no WS_VISIBLE: the window stays hidden until ToolPaletteShow. text is reused
  // here for the class name, as CurTool has been read.
  ToolPaletteWindow = CreateWindow(IniString(4, text, sizeof text), caption,
                                   WS_CHILD | WS_CAPTION | WS_CLIPSIBLINGS | WS_BORDER, x, y, w, h, frame, 0,
                                   AppInstance, nullptr);
  if (!ToolPaletteWindow || !gIcons || !gStrip)
    return 0;
  gSwatch = CreateWindow("ZW_FBColor", "", WS_CHILD | WS_VISIBLE, 0, ToolPalette.bottom3, ToolPalette.width,
                         ToolPalette.swatchHeight, ToolPaletteWindow, (HMENU)kSwatchId, AppInstance, nullptr);
  // A stored position may come from a larger frame, so it is corrected before the palette is
  // shown.
  KeepVisible(ToolPaletteWindow);
  ToolLoadSlot();
  return 1;
}

void ToolPaletteSaveLayout(void) {
  if (!ToolPaletteWindow)
    return;
  IniWriteInt(IniSectionUi, "CurClass", ToolCurrent.toolClass);
  // A classless tool is stored as its negated id, any other as its index within the class: current
  // 27 with first 25 gives 2.
  int cur = IsClassless(ToolCurrent.tool)
                ? -ToolCurrent.tool
                : ToolClassTable[ToolCurrent.toolClass].current - ToolClassTable[ToolCurrent.toolClass].first;
  IniWriteInt(IniSectionUi, "CurTool", cur);
  RECT r;
  GetWindowRect(ToolPaletteWindow, &r);
  POINT at = {r.left, r.top};
  // Stored relative to the frame's client area, the coordinates CreateWindow takes for a child.
  ScreenToClient(GetParent(ToolPaletteWindow), &at);
  IniWriteInt(IniSectionUi, "ToolPosX", at.x);
  IniWriteInt(IniSectionUi, "ToolPosY", at.y);
  ToolCustomSaveSettings();
}

void ToolPaletteClassChanged(short cls) {
  // ToolCustomLoadSettings gets here before the window is made; ToolPaletteCreate then sets the
  // tool itself.
  if (!ToolPaletteWindow)
    return;
  const short prev = ToolCurrent.tool;
  const short tool = ToolWorkIds[ToolClassTable[cls].current];
  // The tool changes only if the altered class is on show and no classless tool is in use. The
  // test for 0 keeps the old tool when the class has become empty.
  if (cls == ToolCurrent.toolClass && !IsClassless(prev) && tool && tool != prev) {
    ToolCurrent.tool = tool;
    ApplyLayout();
    ToolOnChange(prev);
    return;
  }
  ApplyLayout();
}

// Note the parameter order: top comes before left.
void ToolPaletteSetIconSize(BOOL large, BOOL usePosition, short top, short left) {
  const short s = large ? 32 : 24;
  if (s == ToolPalette.s && !usePosition)
    return;
  // Set first, as LoadBitmaps and ApplyLayout both take the size from here.
  ToolPalette.s = s;
  LoadBitmaps();
  ApplyLayout();
  if (!ToolPaletteWindow)
    return;
  if (usePosition)
    SetWindowPos(ToolPaletteWindow, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(ToolPaletteWindow, nullptr, TRUE);
  // Last, because larger icons or the new position can put the palette outside the frame.
  KeepVisible(ToolPaletteWindow);
}

void ToolPaletteShow(void) {
  if (ToolPaletteWindow) {
    // Shown without activation, so the keyboard stays where it was.
    ShowWindow(ToolPaletteWindow, SW_SHOWNA);
    BringWindowToTop(ToolPaletteWindow);
  }
}

void ToolPaletteToggle(void) {
  if (!ToolPaletteWindow)
    return;
  if (IsWindowVisible(ToolPaletteWindow)) {
    ShowWindow(ToolPaletteWindow, SW_HIDE);
    return;
  }
  ToolPaletteShow();
  // The frame may have shrunk while the palette was hidden.
  KeepVisible(ToolPaletteWindow);
}

void ToolPaletteKeepVisible(void) {
  if (ToolPaletteWindow)
    KeepVisible(ToolPaletteWindow);
}

void ToolPaletteDestroy(void) {
  if (ToolPaletteWindow)
    DestroyWindow(ToolPaletteWindow);
  ToolPaletteWindow = 0;
  // The swatch is a child and is destroyed with the palette, so its handle just has to be cleared.
  gSwatch = 0;
}

LRESULT CALLBACK WNDPROCTOOLS(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: Paint(window); return 0;
  case WM_LBUTTONDOWN: OnLeftDown(window, PointOf(lParam)); return 0;
  case WM_LBUTTONDBLCLK: OnDoubleClick(PointOf(lParam)); return 0;
  case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
  // Leaves the switch to reach DefWindowProc, which still has to handle the move over the caption.
  case WM_NCMOUSEMOVE: StatusShowText(MAKEINTRESOURCE(kHintPalette)); break;
  case WM_NCLBUTTONDBLCLK:
    // A double click on the caption hides the palette; on other parts of the frame the default
    // handling applies.
    if (wParam == HTCAPTION) {
      ToolPaletteToggle();
      return 0;
    }
    break;
  case WM_MOUSEACTIVATE:
    DlgCommitCombo();
    BringWindowToTop(window);
    return MA_ACTIVATE;
  case WM_MOVE: return OnMove(window);
  case WM_DESTROY:
    if (gIcons)
      DeleteObject(gIcons);
    if (gStrip)
      DeleteObject(gStrip);
    // Zeroed so that a later LoadBitmaps does not delete them again.
    gIcons = gStrip = 0;
    return 0;
  default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
