/* The tools' saved options in the private INI file: each tool's "Tool" +
 * slot list in [UI] (the magic wand's four lists Tool3A..Tool3D), read at
 * start-up over the start values and written by "&Save Options", with
 * the selection-wide keys and the painting tools' extra keys. Every value
 * read is checked against its range; out of range it takes its start
 * value (or the replacement its tool names). */
#include "toolini.h"

#include "doc.h"
#include "docstandins.h"
#include "edit.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "paint.h"
#include "prefsettings.h"
#include "select.h"
#include "seltools.h"
#include "standins.h"
#include "toolopts.h"
#include "wandtool.h"
#include "zoomcmd.h"

#include <stdint.h>
#include <string.h>

SelShapeOptionsRec RibbonRectOptions, RibbonEllipseOptions;
SelLineOptionsRec RibbonLineOptions;
short RibbonDrawFromCenter, RibbonAntiAlias;

namespace {

/* A key's value is read up to this many characters. */
constexpr int kValueChars = 120;
// Size pulls larger values down to this limit, while ReadCrop turns them into 0.
constexpr long kSizeMax = 32000;
constexpr long kResolutionMax = 4800;
constexpr WORD kColorPickerKey = 480;

// The start value serves twice: when the whole list is missing, and in place of a number outside
// low to high.
struct WordRange {
  short start, low, high;
};

/* The magic wand's lists: model (any value), flags, values. */
constexpr WordRange kWandA[5] = {{0, -32768, 32767}, {0, 0, 1}, {20, 0, 255}, {20, 0, 255}, {20, 0, 255}};
constexpr WordRange kWandB[8] = {{0, 0, 6},    {20, 0, 255}, {20, 0, 255}, {20, 0, 255},
                                 {20, 0, 255}, {20, 0, 255}, {20, 0, 255}, {20, 0, 255}};
constexpr WordRange kWandC[10] = {{20, 0, 100}, {20, 0, 359}, {20, 0, 100}, {20, 0, 100}, {20, 0, 359},
                                  {20, 0, 359}, {20, 0, 100}, {20, 0, 100}, {20, 0, 100}, {20, 0, 100}};
constexpr WordRange kWandD[10] = {{0, 0, 1},    {10, 0, 100}, {10, 0, 100}, {10, 0, 100}, {10, 0, 100},
                                  {10, 0, 100}, {10, 0, 100}, {10, 0, 100}, {10, 0, 100}, {10, 0, 100}};

// Next overwrites separators inside text as it goes, so a list can be walked once per ReadList.
// Pass it by reference: at points into this object's own text, and a copy would still point into
// the first one.
struct ListText {
  char text[kValueChars + 1];
  LPSTR at;
  /* A number follows. */
  BOOL More() const { return strpbrk(at, "-0123456789") != nullptr; }
  /* The next number, 0 once the list has ended. */
  long Next() {
    long v;
    at = ToolListNextNumber(at, &v);
    return v;
  }
};

void KeyOf(char *key, short slot, LPCSTR suffix) { wsprintf(key, "Tool%d%s", slot, suffix); }

/* The list of a key; FALSE when missing or empty. */
BOOL ReadList(LPCSTR key, ListText &list) {
  // Resetting text and at lets one ListText be reused for several keys, as ReadPainting does.
  list.text[0] = 0;
  list.at = list.text;
  return IniReadUiString(key, list.text, sizeof list.text) > 0;
}

// Compares as long before narrowing, so 65537 is refused rather than wrapping round to 1.
short InRange(long v, long low, long high, short replacement) {
  return v >= low && v <= high ? (short)v : replacement;
}
short Flag(long v, short replacement) { return InRange(v, 0, 1, replacement); }
// Unlike InRange this clamps: -5 becomes 0 and 40000 becomes 32000.
float Size(long v) { return (float)(v < 0 ? 0 : v > kSizeMax ? kSizeMax : v); }
float Resolution(long v, float start) { return v >= 1 && v <= kResolutionMax ? (float)v : start; }
float ScreenResX() { return (float)DocScreenResX; }
float ScreenResY() { return (float)DocScreenResY; }

/* Appends ",", then a number, to a value kept within kValueChars. */
void Append(char *value, long n, BOOL first) {
  // The longest part, a comma with -2147483648, takes 12 characters and its terminator, so 16 is
  // enough.
  char part[16];
  wsprintf(part, first ? "%ld" : ",%ld", n);
  // A number that would overrun the limit is left out whole; cutting it would save a different
  // number.
  if (strlen(value) + strlen(part) <= (size_t)kValueChars)
    strcat(value, part);
}
void AppendList(char *value, const long *v, int count) {
  // Append works with strcat, so the buffer must hold an empty string before the first number.
  value[0] = 0;
  for (int i = 0; i < count; i++)
    Append(value, v[i], i == 0);
}
void WriteKey(LPCSTR key, LPCSTR value) { WritePrivateProfileString(IniSectionUi, key, value, IniPaths.privateIni); }
void WriteList(LPCSTR key, const long *v, int count) {
  char value[kValueChars + 1];
  AppendList(value, v, count);
  WriteKey(key, value);
}

// A missing list gives the start values, but a short one gives zeros for its absent numbers, which
// are then range-checked. With "7,1" under Tool3A the third word becomes 0, which is in range, and
// not its start of 20.
void ReadWandList(LPCSTR key, short *words, const WordRange *ranges, int count) {
  ListText list;
  BOOL present = ReadList(key, list);
  for (int i = 0; i < count; i++)
    words[i] = present ? InRange(list.Next(), ranges[i].low, ranges[i].high, ranges[i].start) : ranges[i].start;
}

void ReadShapeSelection(short slot, SelShapeOptionsRec &o) {
  char key[16];
  KeyOf(key, slot, "");
  // The defaults go in first, so the early return below leaves a complete record.
  o = SelShapeOptionsRec{0, 0, 0, 0, ScreenResX(), ScreenResY()};
  ListText list;
  if (!ReadList(key, list))
    return;
  long v[6];
  for (long &n : v)
    n = list.Next();
  // The list holds resolutions before sizes, while the record has them the other way round, hence
  // the crossed indexes. "0,1,300,300,640,480" gives 640 by 480 at 300. The order must match the
  // one in ToolSaveSettings.
  o = SelShapeOptionsRec{Flag(v[0], 0), Flag(v[1], 0), Size(v[4]), Size(v[5]), Resolution(v[2], ScreenResX()),
                         Resolution(v[3], ScreenResY())};
}

void ReadLineSelection(void) {
  RibbonLineOptions = SelLineOptionsRec{0, 0, 0, ScreenResX()};
  ListText list;
  if (!ReadList("Tool4", list))
    return;
  long v[4];
  for (long &n : v)
    n = list.Next();
  // As with the shapes, resolution comes before length in the list but after it in the record.
  RibbonLineOptions = SelLineOptionsRec{Flag(v[0], 0), Flag(v[1], 0), Size(v[3]), Resolution(v[2], ScreenResX())};
}

void ReadText(void) {
  TextOptionsRec &t = RibbonTextOptions;
  t = TextOptionsRec{};
  t.antiAlias = 1;
  t.align = 1000;
  t.entry = 1004;
  t.size = 8;
  t.shadowColor = 0xFFFFFF;
  ListText list;
  if (!ReadList("Tool21", list))
    return;
  short *styles[5] = {&t.bold, &t.italic, &t.underline, &t.strikeOut, &t.outline};
  for (short *s : styles)
    *s = Flag(list.Next(), 0);
  // Once a list exists, a bad or absent value here gives 0, although the start without a list is
  // 1.
  t.antiAlias = Flag(list.Next(), 0);
  t.align = InRange(list.Next(), 1000, 1002, 1000);
  t.entry = InRange(list.Next(), 1003, 1005, 1004);
  t.size = InRange(list.Next(), 1, 32767, 8);
  // The shadow offsets are bounded by the size just read, so size must be read first. At size 12
  // an offset of -12 is kept and 13 becomes 0.
  t.shadowX = InRange(list.Next(), -t.size, t.size, 0);
  t.shadowY = InRange(list.Next(), -t.size, t.size, 0);
  // Keeps the low 24 bits, so a stray high byte or a negative number cannot get into the colour.
  t.color = (DWORD)list.Next() & 0xFFFFFF;
  t.shadowColor = (DWORD)list.Next() & 0xFFFFFF;
  // The face name is whatever follows the thirteenth number. Next has already stepped past the
  // comma, so at stands on the name's first letter, and digits or commas within the name are kept.
  // The copy is cut to fit and terminated.
  lstrcpyn(t.face, list.at, sizeof t.face);
}

void ReadCrop(void) {
  CropOptionsRec &c = RibbonCropOptions;
  c = CropOptionsRec{0, 300, ScreenResX(), 0, 0, 0, 0};
  ListText list;
  if (!ReadList("Tool22", list))
    return;
  c.resample = Flag(list.Next(), 0);
  c.resampleRes = InRange(list.Next(), 1, kResolutionMax, 300);
  c.unitRes = Resolution(list.Next(), ScreenResX());
  // Listed in saved order, which ToolSaveSettings must share. A size outside 0 to 32000 becomes 0
  // instead of being clamped.
  float *sizes[4] = {&c.frameW, &c.frameH, &c.resampleW, &c.resampleH};
  for (float *s : sizes) {
    long v = list.Next();
    *s = v >= 0 && v <= kSizeMax ? (float)v : 0;
  }
}

/* The few-valued tools: each value's range and replacement. */
void ReadSmall(short slot, short *const *words, const WordRange *ranges, int count) {
  char key[16];
  KeyOf(key, slot, "");
  ListText list;
  BOOL present = ReadList(key, list);
  // The words are reached through pointers so that a caller can fill scattered fields or locals.
  // As in ReadWandList, a list that ends early supplies zeros to the range check.
  for (int i = 0; i < count; i++)
    *words[i] = present ? InRange(list.Next(), ranges[i].low, ranges[i].high, ranges[i].start) : ranges[i].start;
}

void ReadSelectionWide(void) {
  SelSetRibbonMode((short)IniReadUiInt("SelectMode", 0, -32768, 32767));
  int v = IniReadUiInt("DrawFromCenter", 0, -32768, 32767);
  // The two switches treat odd values differently: 5 turns this one off, but turns RibbonAntiAlias
  // below on.
  RibbonDrawFromCenter = v == 0 || v == 1 ? (short)v : (short)0;
  v = IniReadUiInt("AntiAliasSelect", 0, -32768, 32767);
  RibbonAntiAlias = v == 0 ? (short)0 : (short)1;
}

void ReadPainting(short slot) {
  ToolOptionRecord FAR *rec = ToolOptions[slot];
  const ToolWordRule *rules = ToolWordRules[slot];
  char key[16];
  KeyOf(key, slot, "");
  ListText list;
  if (rec && rules && ReadList(key, list)) {
    // Stops when the list runs out, so a shorter list leaves the remaining words as they are, at
    // their start values if the record was just seeded. Without the More test they would be
    // checked as zeros.
    for (short i = 0; i < ToolOptionCounts[slot] && list.More(); i++)
      rec->w[i] = ToolWordChecked(rules[i], list.Next());
    // These two tools may not have both rows equal. A list that gives 3 and 3 is put back to 0 and
    // 2, the starts at entries 10 and 11 of kAirbrush; those indexes must follow the table.
    if (ToolSlotIds[slot] == TOOL_AIRBRUSH || ToolSlotIds[slot] == TOOL_SPRAY)
      if (rec->air.row1 == rec->air.row2) {
        rec->air.row1 = rules[10].start;
        rec->air.row2 = rules[11].start;
      }
  }
  if (slot == OPT_SLOT_AIRBRUSH || slot == OPT_SLOT_SPRAY) {
    /* -1 each way when the float was never placed: it opens centred */
    const BOOL placed = ReadList("OptionsFloatPos", list);
    ToolOptionsFloatPos.x = placed ? (short)list.Next() : (short)-1;
    ToolOptionsFloatPos.y = placed ? (short)list.Next() : (short)-1;
  }
  // The result is not tested because an empty list yields 0 for all three numbers. These keys are
  // shared by the painting tools, so loading several of them reads the same values again.
  ReadList("WacomFloatPos", list);
  ToolWacomFloatPos.x = (short)list.Next();
  ToolWacomFloatPos.y = (short)list.Next();
  ToolWacomWindow = (short)list.Next();
  ToolPreciseCursor = IniReadUiInt("ToolIcon", 0, -32768, 32767) != 0;
}

/* The selection tools (ids 1, 6, 3, 7, 5) share the selection-wide keys. */
BOOL IsSelectionSlot(short slot) { return slot >= OPT_SLOT_RECT && slot <= OPT_SLOT_LINESEL; }

// Turns a tool id into its slot, the index used by the tables and in the key names; -1 means no
// slot has that id.
short SlotOfTool(short tool) {
  for (short slot = 0; slot < TOOL_SLOTS; slot++)
    if (ToolSlotIds[slot] == tool)
      return slot;
  return -1;
}

void SavePainting(short slot) {
  ToolOptionRecord FAR *rec = ToolOptions[slot];
  if (!rec)
    return;
  // TOOL_OPTION_WORDS must be at least the largest entry in ToolOptionCounts.
  long v[TOOL_OPTION_WORDS];
  for (short i = 0; i < ToolOptionCounts[slot]; i++)
    v[i] = rec->w[i];
  char key[16];
  KeyOf(key, slot, "");
  WriteList(key, v, ToolOptionCounts[slot]);
  if (slot == OPT_SLOT_AIRBRUSH || slot == OPT_SLOT_SPRAY) {
    long pos[2] = {ToolOptionsFloatPos.x, ToolOptionsFloatPos.y};
    WriteList("OptionsFloatPos", pos, 2);
  }
  long wacom[3] = {ToolWacomFloatPos.x, ToolWacomFloatPos.y, ToolWacomWindow};
  WriteList("WacomFloatPos", wacom, 3);
  long icon = ToolPreciseCursor ? 1 : 0;
  // A list of one number has no comma, so ReadPainting can fetch it back as a plain integer.
  WriteList("ToolIcon", &icon, 1);
}

void SaveText(void) {
  const TextOptionsRec &t = RibbonTextOptions;
  // Thirteen numbers in the order ReadText takes them, with size ahead of the shadow offsets that
  // depend on it. The face must stay last, since the reader takes the rest of the line as the
  // name.
  long v[13] = {t.bold,  t.italic, t.underline, t.strikeOut, t.outline, t.antiAlias,       t.align,
                t.entry, t.size,   t.shadowX,   t.shadowY,   (long)t.color, (long)t.shadowColor};
  char value[kValueChars + 1];
  AppendList(value, v, 13);
  // Room must hold the comma and at least one letter. If the numbers take 50 characters, 70 remain
  // and up to 69 letters of the face are added, which keeps the value within 120 plus its
  // terminator.
  size_t room = kValueChars - strlen(value);
  if (room > 1) {
    strcat(value, ",");
    strncat(value, t.face, room - 1);
  }
  WriteKey("Tool21", value);
}

} // namespace

// Skips to the next digit or minus sign, reads the number and returns the place to go on from. The
// text is changed: the character after the number becomes a terminator and is stepped over. From
// "12,-5" the first call gives 12 and returns "-5"; the second gives -5 and returns the end.
LPSTR ToolListNextNumber(LPSTR at, long *value) {
  *value = 0;
  while (*at && *at != '-' && (*at < '0' || *at > '9'))
    at++;
  // At the end the pointer does not move and the value is 0, so calling again is harmless and
  // callers may ask for more numbers than were saved.
  if (!*at)
    return at;
  BOOL negative = *at == '-';
  if (negative)
    at++;
  // Unsigned arithmetic makes an overlong number wrap instead of overflowing a signed type:
  // 4294967295 comes out as -1, which the callers' range checks then judge. A minus sign without
  // digits gives 0.
  DWORD n = 0;
  for (; *at >= '0' && *at <= '9'; at++)
    n = n * 10 + (DWORD)(*at - '0');
  *value = (long)(int32_t)(negative ? 0 - n : n);
  if (*at) {
    *at = 0;
    // The separator is consumed whatever it is, so in "3-5" the minus sign is lost and the numbers
    // are 3 and 5.
    at++;
  }
  return at;
}

// Despite its name this does not move the word to the nearest limit; an outside value becomes the
// replacement, which is stored unchecked.
void ToolClampSetting(short *word, short low, short high, short replacement) {
  if (*word < low || *word > high)
    *word = replacement;
}

// Loads one tool's settings; an id without a slot is ignored. The flag lets a caller that loads
// many tools read the shared selection keys once per run of slots, and it has no effect on other
// tools.
void ToolLoadSettings(short tool, BOOL selectionWide) {
  short slot = SlotOfTool(tool);
  if (slot < 0)
    return;
  if (selectionWide && IsSelectionSlot(slot))
    ReadSelectionWide();
  switch (slot) {
  case OPT_SLOT_RECT: ReadShapeSelection(slot, RibbonRectOptions); break;
  case OPT_SLOT_ELLIPSE: ReadShapeSelection(slot, RibbonEllipseOptions); break;
  case OPT_SLOT_LINESEL: ReadLineSelection(); break;
  case OPT_SLOT_LASSO: {
    // Pairs with the pointers below by position, so both arrays and the count passed on must
    // change together.
    static const WordRange r[2] = {{1, 0, 1}, {4, 1, 10}};
    short *const w[2] = {&RibbonLassoOptions.snap, &RibbonLassoOptions.distance};
    ReadSmall(slot, w, r, 2);
    break;
  }
  case OPT_SLOT_WAND:
    ReadWandList("Tool3A", RibbonWandOptions.a, kWandA, 5);
    ReadWandList("Tool3B", RibbonWandOptions.b, kWandB, 8);
    ReadWandList("Tool3C", RibbonWandOptions.c, kWandC, 10);
    ReadWandList("Tool3D", RibbonWandOptions.d, kWandD, 10);
    // Must follow the four reads, because it works from the lists they fill.
    WandSettingsFromLists(&RibbonWandOptions);
    break;
  case OPT_SLOT_MOVE: {
    static const WordRange r[2] = {{1, 0, 1}, {1, 0, 1}};
    short *const w[2] = {&RibbonMoveOptions.marqueeOnly, &RibbonMoveOptions.preserve};
    ReadSmall(slot, w, r, 2);
    /* The moves and the Edit menu read the same two words. */
    SelMarqueeOnly = RibbonMoveOptions.marqueeOnly != 0;
    EditFlags.preserveImage = RibbonMoveOptions.preserve != 0;
    break;
  }
  case OPT_SLOT_HAND: {
    static const WordRange r[1] = {{0, 0, 1}};
    // ReadSmall writes through short pointers, so the value passes through a local before it is
    // assigned to the global.
    short align = 0;
    short *const w[1] = {&align};
    ReadSmall(slot, w, r, 1);
    HandToolAlignAll = align;
    break;
  }
  case OPT_SLOT_TEXT: ReadText(); break;
  case OPT_SLOT_CROP: ReadCrop(); break;
  case OPT_SLOT_EYEDROPPER: {
    static const WordRange r[2] = {{0, 0, 2}, {0, 0, 4}};
    short *const w[2] = {&RibbonEyedropOptions.target, &RibbonEyedropOptions.sampleSize};
    ReadSmall(slot, w, r, 2);
    break;
  }
  case OPT_SLOT_ZOOM: {
    static const WordRange r[4] = {{0, 0, 3}, {1, 0, 4}, {0, 0, 1}, {0, 0, 1}};
    short z[4];
    short *const w[4] = {&z[0], &z[1], &z[2], &z[3]};
    ReadSmall(slot, w, r, 4);
    ZoomToolOptions = ZoomToolOptionsRec{z[0], z[1], z[2], z[3]};
    break;
  }
  // Slots without a case of their own count as painting tools; ReadPainting copes with one that
  // has no record.
  default: ReadPainting(slot); break;
  }
}

// A positive id loads that tool with its shared keys; zero or less loads every slot.
void RibbonLoadToolSettings(short tool) {
  if (tool > 0) {
    ToolLoadSettings(tool, TRUE);
    return;
  }
  short previousClass = -1;
  for (short slot = 0; slot < TOOL_SLOTS; slot++) {
    short cls = ToolClassOfSlot(slot);
    // The shared keys are read where the class changes from the slot before. Classes 1, 1, 2 give
    // TRUE, FALSE, TRUE, so slots of one class must stand together to have them read once.
    ToolLoadSettings(ToolSlotIds[slot], cls != previousClass);
    previousClass = cls;
  }
}

void ToolSaveSettings(short tool, BOOL selectionWide) {
  short slot = SlotOfTool(tool);
  if (slot < 0)
    return;
  if (selectionWide && IsSelectionSlot(slot)) {
    char mode[8];
    wsprintf(mode, "%d", SelInput.ribbonMode);
    WriteKey("SelectMode", mode);
    // Lasso and wand write the anti-alias switch, the other selection tools the draw-from-centre
    // one; a single call writes one of the two.
    BOOL lassoOrWand = slot == OPT_SLOT_LASSO || slot == OPT_SLOT_WAND;
    wsprintf(mode, "%d", lassoOrWand ? RibbonAntiAlias : RibbonDrawFromCenter);
    WriteKey(lassoOrWand ? "AntiAliasSelect" : "DrawFromCenter", mode);
  }
  switch (slot) {
  case OPT_SLOT_RECT:
  case OPT_SLOT_ELLIPSE: {
    const SelShapeOptionsRec &o = slot == OPT_SLOT_RECT ? RibbonRectOptions : RibbonEllipseOptions;
    // The casts drop fractions, so a resolution of 72.5 is saved as 72. Resolutions precede sizes,
    // as ReadShapeSelection expects.
    long v[6] = {o.constrain, o.fixed, (long)o.xRes, (long)o.yRes, (long)o.width, (long)o.height};
    WriteList(slot == OPT_SLOT_RECT ? "Tool0" : "Tool2", v, 6);
    break;
  }
  case OPT_SLOT_LINESEL: {
    const SelLineOptionsRec &o = RibbonLineOptions;
    long v[4] = {o.expand, o.fixed, (long)o.res, (long)o.length};
    WriteList("Tool4", v, 4);
    break;
  }
  case OPT_SLOT_LASSO: {
    long v[2] = {RibbonLassoOptions.snap, RibbonLassoOptions.distance};
    WriteList("Tool1", v, 2);
    break;
  }
  case OPT_SLOT_WAND: {
    // Comes before the copying below, so that what is written is the lists as this call leaves
    // them.
    WandSettingsToLists(&RibbonWandOptions);
    const WandOptionsRec &w = RibbonWandOptions;
    const short *lists[4] = {w.a, w.b, w.c, w.d};
    // Must agree with the lengths of kWandA to kWandD, and none may exceed the ten places of v.
    const int counts[4] = {5, 8, 10, 10};
    for (int l = 0; l < 4; l++) {
      long v[10];
      for (int i = 0; i < counts[l]; i++)
        v[i] = lists[l][i];
      char key[8];
      wsprintf(key, "Tool3%c", 'A' + l);
      WriteList(key, v, counts[l]);
    }
    break;
  }
  case OPT_SLOT_MOVE: {
    // Saves the two words the moves and the Edit menu use, not RibbonMoveOptions, so a change made
    // directly to them is kept.
    long v[2] = {SelMarqueeOnly ? 1 : 0, EditFlags.preserveImage ? 1 : 0};
    WriteList("Tool5", v, 2);
    break;
  }
  case OPT_SLOT_HAND: {
    long v = HandToolAlignAll;
    WriteList("Tool6", &v, 1);
    break;
  }
  case OPT_SLOT_TEXT: SaveText(); break;
  case OPT_SLOT_CROP: {
    const CropOptionsRec &c = RibbonCropOptions;
    long v[7] = {c.resample, c.resampleRes, (long)c.unitRes, (long)c.frameW, (long)c.frameH, (long)c.resampleW,
                 (long)c.resampleH};
    WriteList("Tool22", v, 7);
    break;
  }
  case OPT_SLOT_EYEDROPPER: {
    long v[2] = {RibbonEyedropOptions.target, RibbonEyedropOptions.sampleSize};
    WriteList("Tool23", v, 2);
    char key[32];
    // The key's name is itself loaded as a string, and with no name the colour picker choice is
    // not written.
    IniString(kColorPickerKey, key, sizeof key);
    long picker = PrefsBlock.colorPicker;
    if (key[0])
      WriteList(key, &picker, 1);
    break;
  }
  case OPT_SLOT_ZOOM: {
    const ZoomToolOptionsRec &z = ZoomToolOptions;
    long v[4] = {z.mode, z.increment, z.alignAll, z.adjustWindow};
    WriteList("Tool24", v, 4);
    break;
  }
  default: SavePainting(slot); break;
  }
}

// Returns 0, with nothing written, when the INI file fails the writable check. A 1 says that the
// check passed; it does not report on the single writes.
short RibbonSaveToolSettings(short tool) {
  if (!VmCheckFileWritable(IniPaths.privateIni))
    return 0;
  if (tool > 0) {
    ToolSaveSettings(tool, TRUE);
    return 1;
  }
  short previousClass = -1;
  for (short slot = 0; slot < TOOL_SLOTS; slot++) {
    short cls = ToolClassOfSlot(slot);
    // Takes the same walk as RibbonLoadToolSettings, asking for the shared keys at the first slot
    // of each run of one class.
    ToolSaveSettings(ToolSlotIds[slot], cls != previousClass);
    previousClass = cls;
  }
  return 1;
}
