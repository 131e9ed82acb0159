/* The engines and settings of the Tune commands, on the core of tune.h:
 * YIQ and the colour engines of Hue & Saturation and Balance to Sample,
 * the spectrum image and the hue bars, Auto Tonal Adjustment, the level
 * dialogs' settings arrays with their table builders and Test exchange,
 * and the default output range with the automatic level tables.
 *
 *   tuneyiq.cpp        YIQ both ways, the balance ramps, one balanced pixel
 *   tunehue.cpp        Hue & Saturation: one colour, palette, image, animation
 *   tunebal.cpp        Balance to Sample: palette, image, animation
 *   tunehuerows.cpp    the image and palette drivers both share
 *   tunehueanim.cpp    both commands' palette animation
 *   tunehuebar.cpp     TuneBuildSpectrumImage, TuneDrawHueBar
 *   tuneauto.cpp       Auto Tonal Adjustment: edges, mapping, apply
 *   tuneset.cpp        the live arrays, the settings record, SaveTuneSettings
 *   tunesetlut.cpp     the table builders and the channel rebuilds
 *   tunesetfield.cpp   ink per cent, gamma and per cent texts, field checks
 *   tunesettest.cpp    the Test scratch blocks, the Test exchange, a sample
 *   tunerange.cpp      the default output range, its INI keys, dialog 803
 *   tunerangelut.cpp   LutBuildFromGammaLevels
 *
 * Results are 16-bit as in tune.h; besides its codes -52 a bad argument,
 * -62 an image too small, -67 a block that would reach 64 KB. */
#pragma once

#include "tune.h"

#include <windows.h>

#include <cstddef>
#include <type_traits>

#define TUNE_ERR_TOOSMALL (-62)
#define TUNE_ERR_TOOBIG (-67)

/* The luminance sum of every integer luminance of the Tune commands:
 * divided by 1000 it is FillLuminance, divided by 1000.0 YIQ's Y. */
#define TUNE_LUMA_SUM(r, g, b) (299L * (r) + 587L * (g) + 114L * (b))

/* ---- YIQ and the colour engines ----------------------------------------- */

typedef struct tagYIQCOLOR {
  double y, i, q;
} YIQCOLOR;

void TuneRgbToYiq(const BYTE FAR *rgb, YIQCOLOR FAR *yiq);
/* Each component rounded to the nearest integer, then clamped. */
void TuneYiqToRgb(const YIQCOLOR FAR *yiq, LPBYTE rgb);
/* The I and Q corrections by luminance for a sample colour (256 each). */
void TuneBalanceRamps(const YIQCOLOR FAR *sample, float FAR *rampI, float FAR *rampQ);
/* One RGB colour in place through the ramps. */
void TuneBalancePixel(LPBYTE rgb, const float FAR *rampI, const float FAR *rampQ);

/* The dialogs' settings: Hue & Saturation's hue shift in degrees and
 * saturation change in per cent, Balance to Sample's sample colour. */
extern short TuneHueShift;
extern short TuneSatChange;
extern BYTE TuneSampleColor[3];

/* One RGB colour in place: the hue turned, the saturation changed. */
void TuneHueSatPixel(LPBYTE rgb, short hueShift, short satChange);
/* New palettes; 0 after the out-of-memory message or without a palette. */
HPALETTE TuneHueSatPalette(LPTUNECONTEXT context, short hueShift, short satChange);
HPALETTE TuneBalancePalette(LPTUNECONTEXT context);
/* The id of a new image, or a negative error (already shown). */
short TuneHueSatImage(HWND owner, LPTUNECONTEXT context, short hueShift, short satChange);
short TuneBalanceImage(HWND owner, LPTUNECONTEXT context);
/* Live preview by palette animation with the dialogs' settings. */
void TuneAnimateHueSat(void);
void TuneAnimateBalance(void);
/* Widths from which the engines go pixel by pixel, without row buffers. */
#define TUNE_ROWPATH_LIMIT 10922

/* The colour engines' shared drivers (tunehuerows.cpp). A row procedure
 * makes count pixels of bytes each (3 RGB, 4 CMYK) from source into
 * target; a colour procedure changes one RGB colour in place. */
typedef void (*TUNEROWPROC)(LPBYTE target, const BYTE FAR *source, WORD count, short bytes, void *data);
typedef void (*TUNECOLORPROC)(LPBYTE rgb, void *data);
/* A new image of the context image's size and depth through the row
 * procedure: live drawing outside a sample computation, the meter over
 * height - 1 steps, Esc -10, an unreadable row -3 (shown with the owner,
 * the new image freed). With TuneStoreOnly the id also goes into the
 * context, marked modified, and TuneStoreOnly is cleared. */
short TuneColorImage(HWND owner, LPTUNECONTEXT context, WORD progressText, TUNEROWPROC proc, void *data);
/* A new palette through the colour procedure, flags kept; 0 without a
 * palette, or after the out-of-memory message. */
HPALETTE TuneColorPalette(HPALETTE palette, TUNECOLORPROC proc, void *data);

/* ---- Spectrum and hue bars ---------------------------------------------- */

/* Fills the 24-bit image (at its own size), or a new one of width by
 * height (at least 2 by 4); the id, or a negative error (not shown). */
short TuneBuildSpectrumImage(short image, short width, short height, BOOL progress);
/* The result of drawing; -52 under 2 pixels wide, -67 for 64 KB of
 * pixels or more, 0 after the out-of-memory message. */
short TuneDrawHueBar(HDC dc, short right, short bottom, short left, short top, short firstHue);

/* ---- Auto Tonal Adjustment ---------------------------------------------- */

/* The bell-shaped target the edge histogram is mapped onto. */
extern const BYTE TuneAutoTarget[256];
/* The edge-luminance counts, then the mapping. */
extern HGLOBAL TuneAutoMapBlock;
/* 1, or 0 after the out-of-memory message. */
short TuneAutoTonalAlloc(void);
void TuneAutoTonalFree(void);
/* The edge pixel count (> 0), 0 when there is nothing to do, or an error. */
LONG TuneAutoTonalBuild(const BYTE FAR *target);
/* >= 0 or an error (-62 for an image of one row); counts the context
 * image's edge luminances into the block, their number into pixels. */
short TuneEdgeHistogram(DWORD FAR *pixels, short threshold);
void TuneEqualizeToTarget(DWORD pixels, const BYTE FAR *target);
/* The new image id, or an error. */
short TuneAutoTonalApply(WORD progressText, WORD label, LPTUNECONTEXT context);

/* ---- Tune settings ------------------------------------------------------ */

#define TUNE_CHANNELS 5

/* The live values of the level dialogs, by tune channel (0 the master or
 * the only channel, 1..3 red, green, blue or 1..4 cyan .. black). */
extern BYTE TuneLevels[TUNE_CHANNELS][4]; /* in shadow, in highlight, out shadow, out highlight */
extern double TuneGamma[TUNE_CHANNELS];
extern double TuneGammaBuilt[TUNE_CHANNELS];
extern short TuneMidtone[TUNE_CHANNELS];
extern short TuneChannelChanged[TUNE_CHANNELS];
extern short TuneParamsA[TUNE_CHANNELS];
extern short TuneParamsB[TUNE_CHANNELS];
extern short TuneParamsC[TUNE_CHANNELS];
extern short TuneChannel;
extern short TuneViewChannel;
extern short TuneHistZoom;
extern short TuneActiveBar;
extern short TunePickMode;
extern DWORD TunePickedColor;
/* ln 0.5, the constant of the midtone curve. */
extern double TuneLog05;

/* The settings record the Test buttons compare, store and bring back. */
#pragma pack(push, 2)
typedef struct tagTUNESETTINGS {
  DWORD pickedColor;
  short channel;
  short histZoom;
  short activeBar;
  short pickMode;
  short paramsA[TUNE_CHANNELS];
  short paramsB[TUNE_CHANNELS];
  short paramsC[TUNE_CHANNELS];
  short midtone[TUNE_CHANNELS];
  short channelChanged[TUNE_CHANNELS];
  BYTE levels[TUNE_CHANNELS][4];
  double gamma[TUNE_CHANNELS];
  double gammaBuilt[TUNE_CHANNELS];
} TUNESETTINGS;
#pragma pack(pop)
static_assert(sizeof(TUNESETTINGS) == 162);
static_assert(offsetof(TUNESETTINGS, paramsA) == 12 && offsetof(TUNESETTINGS, levels) == 62 &&
              offsetof(TUNESETTINGS, gamma) == 82 && offsetof(TUNESETTINGS, gammaBuilt) == 122);
static_assert(std::is_trivially_copyable_v<TUNESETTINGS>);
/* The copies the dialogs allocate. */
#define TUNE_SETTINGS_COPY 164

/* The settings after the last change. */
extern TUNESETTINGS TuneSettings;
void SaveTuneSettings(void);
/* The live values into a record, and a record's values made live. */
void TuneSettingsFromLive(TUNESETTINGS FAR *out);
void TuneSettingsToLive(const TUNESETTINGS FAR *in);

/* Table builders. */
void LutBuildGamma(double exponent, LPBYTE out);
void MidtoneToGamma(short midtone, double FAR *exponent);
short GammaToMidtone(double exponent);
void LutBuildLevels(BYTE lo, BYTE hi, BYTE os, BYTE oh, const BYTE FAR *source, LPBYTE out);
/* The gamma and the level table of TuneChannel in MapLutSet. */
void RebuildGammaLut(BOOL single);
void RebuildLevelLut(BOOL single);

/* A value 0..255 as the level dialogs show it for CMYK images. */
short TuneInkPercent(short value);
void TuneShowMidtoneInOut(HWND dialog);
/* The reciprocal of the exponent, "d.dd" with the locale's decimal
 * character, into item 125 (only into out with a null dialog). */
void TuneFormatGamma(HWND dialog, double exponent, LPSTR out);
/* part as per cent of total into the item; 0 for a total of 0. */
void TuneShowPercent(HWND dialog, int item, DWORD part, DWORD total);
DWORD TunePercentOf(DWORD part, DWORD total);
/* 1 when the item is valid; else the message, the focus on the item and 0. */
short TuneCheckPercentItem(HWND dialog, int item);
short TuneCheckGammaItem(HWND dialog, int item);

/* The Test scratch blocks of a level dialog, from WM_INITDIALOG until
 * LutFreeWork (TuneFreeTestBlocks): copies of MapLutSet's first set for
 * Test 1, Test 2 and a spare, and a spare settings record. */
extern HGLOBAL TuneTestLut1, TuneTestLut2, TuneTestLutSave, TuneTestSettingsSave;
/* 16-bit words of one first set: 128 single-channel, 512 four, 640 five tables. */
extern WORD TuneTestLutWords;
/* 1, or 0 after the out-of-memory message (nothing kept). */
short TuneAllocTestBlocks(BOOL single);
void TuneFreeTestBlocks(void);

/* A range of TuneSettings a level dialog uses. */
typedef struct tagTUNEFIELD {
  WORD offset;
  WORD bytes;
} TUNEFIELD;
/* How a level dialog answers the framework's Test requests. */
typedef struct tagTUNEEXCHANGE {
  const TUNEFIELD *fields;
  short fieldCount;
  WORD progressText;
  WORD label;
  void (*rebuild)(HWND dialog);  /* the working tables from the settings in force */
  void (*show)(HWND dialog);     /* every control from the live values */
} TUNEEXCHANGE;
/* The Test requests 101, 102, 111 and 112 of the framework; TRUE when
 * the request was one of them. */
BOOL TuneTestExchange(HWND dialog, WORD request, LPTESTRECORD record, const TUNEEXCHANGE *exchange);
/* Computes the record's Test sample through WorkLut. */
void ApplyTuneToSample(WORD progressText, WORD label, LPTESTRECORD record);

/* ---- The default output range ------------------------------------------- */

extern short TuneOutShadow;
extern short TuneOutHighlight;
short TuneLoadOutputRange(void);
void TuneSaveOutputRange(void);
/* Dialog 803: 1 OK, 0 Cancel. */
short TuneRunOutputRange(void);
BOOL CALLBACK TuneOutputRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Modes of LutBuildFromGammaLevels. */
#define TUNE_AUTO_RANGE 1
#define TUNE_AUTO_LEVELS 2
#define TUNE_AUTO_GAMMA 10
#define TUNE_AUTO_GAMMA_RANGE 11
#define TUNE_AUTO_GAMMA_LEVELS 12
/* WorkLut for TuneContext from per-channel gammas (hundredths) and input
 * levels; a gamma of 0 or less leaves its channel's curve the identity. */
void LutBuildFromGammaLevels(short mode, const short FAR *gamma, const BYTE FAR *hiLevels,
                             const BYTE FAR *loLevels);
