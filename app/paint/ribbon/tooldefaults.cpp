/* The painting tools' option records: their words' start values and
 * ranges, one table per tool in saved order, and the start-up work that
 * makes and seeds the records and probes for a pressure tablet. */
#include "toolopts.h"

#include "inihelpers.h"
#include "inipaths.h"
#include "paint.h"

#include <tablet.h>

namespace {

// Short aliases so the tables fit. Each rule reads start, low, high, kind, and the kind picks the
// branch ToolWordChecked takes.
constexpr BYTE R = TOOL_WORD_RANGE, S = TOOL_WORD_SHAPE, A = TOOL_WORD_ANY;

// Expands to eight rules and stands last in each table that uses it, so a rule added here
// lengthens every such table and its saved list. The declared array sizes and ToolOptionCounts
// must then grow too.
#define PRESSURE_RULES                                                                                         \
  {0, 0, 2, R}, {1, 0, 1, R}, {3, 1, 64, R}, {60, 1, 64, R}, {1, 1, 80, R}, {80, 1, 80, R}, {1, 1, 100, R},   \
      {100, 1, 100, R}
// Three words: a shape word, whose code runs 0 to 7 and starts at 5, then two numbers from 1 to 80
// starting at 24.
#define SIZE_RULES {5, 0, 7, S}, {24, 1, 80, R}, {24, 1, 80, R}
#define MODE_RULE {2, 0, 7, R}
#define FLAG_RULE {0, 0, 1, R}
#define SPACING_RULE {1, 0, 100, R}
#define OPACITY_RULE {100, 1, 100, R}
#define SOFT_RULE {50, 0, 100, R}

// The explicit size makes surplus rules a compile error, but too few would leave zeroed rules at
// the end. Here 7 single rules, 3 from SIZE_RULES, 3 more and 8 from PRESSURE_RULES make 21.
// Entries 10 and 11, counted from zero, are used by index in ReadPainting, so a rule inserted
// before them must move those indexes.
const ToolWordRule kAirbrush[21] = {OPACITY_RULE,    SPACING_RULE, {50, 1, 100, R}, {0, 0, 100, R}, {0, 0, 100, R},
                                    MODE_RULE,       FLAG_RULE,    SIZE_RULES,      {0, 0, 4, R},   {2, 0, 4, R},
                                    FLAG_RULE,       PRESSURE_RULES};
const ToolWordRule kPaintbrush[15] = {OPACITY_RULE, SPACING_RULE, MODE_RULE, FLAG_RULE, SIZE_RULES, PRESSURE_RULES};
const ToolWordRule kEraser[17] = {OPACITY_RULE, SPACING_RULE, MODE_RULE,  {0, 0, 100, R}, FLAG_RULE,
                                  {0, 0, 3, R}, SIZE_RULES,   PRESSURE_RULES};
const ToolWordRule kGradient[11] = {{0, 0, 4, R},   {0, 0, 2, R},  {0, 0, 2, R}, {0, 0, 100, R},
                                    {50, 0, 100, R}, {100, 0, 100, R}, {5, 0, 99, R}, {1, 0, 1, R},
                                    FLAG_RULE,       FLAG_RULE,     MODE_RULE};
const ToolWordRule kBucket[4] = {OPACITY_RULE, {64, 0, 255, R}, {0, 0, 64, R}, MODE_RULE};
const ToolWordRule kSmudge[16] = {OPACITY_RULE, SPACING_RULE, {2, 0, 2, R}, SOFT_RULE, FLAG_RULE, SIZE_RULES,
                                  PRESSURE_RULES};
// The low and high of the last two rules are not looked at, because the A kind takes a value
// unchecked; just their starts, 3 and 1, count.
const ToolWordRule kLine[11] = {OPACITY_RULE, SPACING_RULE, SOFT_RULE,     MODE_RULE,    FLAG_RULE,
                                FLAG_RULE,    SIZE_RULES,   {3, 0, 0, A}, {1, 0, 0, A}};
const ToolWordRule kClone[22] = {OPACITY_RULE, SPACING_RULE, SOFT_RULE,    {2, 0, 2, R}, FLAG_RULE,
                                 FLAG_RULE,    FLAG_RULE,    {0, 0, 2, R}, FLAG_RULE,    SIZE_RULES,
                                 {0, 0, 0, A}, {3, 0, 0, A}, PRESSURE_RULES};
const ToolWordRule kDodge[9] = {{0, -100, 100, R}, {0, -100, 100, R}, {0, -100, 100, R}, SOFT_RULE, SPACING_RULE,
                                FLAG_RULE,         SIZE_RULES};
const ToolWordRule kBlur[15] = {{3, 1, 5, R}, SPACING_RULE, {2, 0, 2, R}, FLAG_RULE, SIZE_RULES, PRESSURE_RULES};
const ToolWordRule kLighten[15] = {{20, 1, 100, R}, SPACING_RULE, SOFT_RULE, FLAG_RULE, SIZE_RULES, PRESSURE_RULES};

/* The records' words, in storage aligned for words (the small-block heap
 * hands out blocks at any byte). */
ToolOptionRecord gRecords[TOOL_SLOTS];

/* SYSTEM.INI [boot] mouse.drv names the mouse driver; the platform's
 * tablet service says whether that driver reads a tablet. No library an
 * INI file names is ever loaded. */
void ProbeTablet(void) {
  char section[16], key[16], file[16], driver[128];
  IniString(5565, section, sizeof section);
  IniString(5566, key, sizeof key);
  IniString(5567, file, sizeof file);
  // The empty default leaves driver empty when the key is missing, and the test below then goes on
  // to the private INI setting.
  GetPrivateProfileString(section, key, "", driver, sizeof driver, file);
  PressureAvailable = PressureThroughDriver = FALSE;
  if (driver[0] && TabletDriverHasPressure(driver))
    PressureAvailable = PressureThroughDriver = TRUE;
  else if (GetPrivateProfileInt(IniSectionInternal, "Wacom", 0, IniPaths.privateIni))
    PressureAvailable = TRUE;
}

} // namespace

// Indexed by slot. A null entry marks a slot without a word record, which gets no record in
// AppInitToolDefaults. Two slots may share one table, as 7 and 8 share kAirbrush, yet each keeps
// its own words in gRecords.
const ToolWordRule *const ToolWordRules[TOOL_SLOTS] = {
    nullptr, nullptr, nullptr,  nullptr,   nullptr, nullptr, nullptr, kAirbrush, kAirbrush,
    kPaintbrush, kEraser, kGradient, kBucket, kSmudge, kLine, kClone, kDodge, kBlur,
    kBlur, kLighten, kLighten, nullptr, nullptr, nullptr, nullptr};

BOOL PressureAvailable, PressureThroughDriver;

short ToolWordChecked(const ToolWordRule &rule, long value) {
  switch (rule.kind) {
  case TOOL_WORD_SHAPE: {
    // Saved words are printed as signed shorts, so one with its top bit set comes back negative.
    // Both spellings are taken: -1 and 65535 give the same word.
    if (value < -32768 || value > 65535)
      return rule.start;
    WORD w = (WORD)value;
    WORD code = w & SHAPE_CODE_MASK;
    // The lock bit survives even when the code beside it is too high and gives way to the start
    // code; bits outside the two masks are dropped.
    return (short)((w & SHAPE_LOCKED) | (code <= (WORD)rule.high ? code : (WORD)rule.start));
  }
  case TOOL_WORD_ANY: return (short)value;
  // A bad value takes the start value, not the nearest limit: opacity 0 under {100, 1, 100}
  // becomes 100, not 1.
  default: return value >= rule.low && value <= rule.high ? (short)value : rule.start;
  }
}

void ToolSeedRecord(short slot) {
  ToolOptionRecord FAR *rec = ToolOptions[slot];
  const ToolWordRule *rules = ToolWordRules[slot];
  if (!rec || !rules)
    return;
  *rec = ToolOptionRecord{};
  // ToolOptionCounts must not exceed the slot's table, or this reads past its end. Words beyond
  // the count stay zero from the clearing above.
  for (short i = 0; i < ToolOptionCounts[slot]; i++)
    rec->w[i] = rules[i].start;
}

short AppInitToolDefaults(void) {
  for (short slot = 0; slot < TOOL_SLOTS; slot++) {
    // The pointer is set before seeding because ToolSeedRecord reaches the record through
    // ToolOptions. This must run before saved lists are loaded, since ReadPainting skips a null
    // record and seeding later would wipe what was read.
    ToolOptions[slot] = ToolWordRules[slot] ? &gRecords[slot] : nullptr;
    ToolSeedRecord(slot);
  }
  ProbeTablet();
  return 1;
}
