/* The tools' options. Each painting tool keeps one ToolOptionRecord of
 * signed 16-bit words, made and seeded at start-up and overwritten from
 * the private INI file's [UI] "Tool" + slot list; the other tools keep
 * process-wide settings. The words of a record are listed in the order
 * in which they are saved; the ranges noted are those applied when a
 * list is read. The ribbon's "&Save Options" writes one tool back. */
#pragma once

#include <windows.h>

#include <type_traits>

/* Key slots of the tools ("Tool" + slot). */
#define OPT_SLOT_RECT 0
#define OPT_SLOT_LASSO 1
#define OPT_SLOT_ELLIPSE 2
#define OPT_SLOT_WAND 3
#define OPT_SLOT_LINESEL 4
#define OPT_SLOT_MOVE 5
#define OPT_SLOT_HAND 6
#define OPT_SLOT_AIRBRUSH 7
#define OPT_SLOT_SPRAY 8
#define OPT_SLOT_PAINTBRUSH 9
#define OPT_SLOT_ERASER 10
#define OPT_SLOT_GRADIENT 11
#define OPT_SLOT_BUCKET 12
#define OPT_SLOT_SMUDGE 13
#define OPT_SLOT_LINE 14
#define OPT_SLOT_CLONE 15
#define OPT_SLOT_DODGE 16
#define OPT_SLOT_BLUR 17
#define OPT_SLOT_SHARPEN 18
#define OPT_SLOT_LIGHTEN 19
#define OPT_SLOT_DARKEN 20
#define OPT_SLOT_TEXT 21
#define OPT_SLOT_CROP 22
#define OPT_SLOT_EYEDROPPER 23
#define OPT_SLOT_ZOOM 24

/* Paint modes. */
#define PAINT_MODE_DARKER 0
#define PAINT_MODE_LIGHTER 1
#define PAINT_MODE_ALWAYS 2
#define PAINT_MODE_HUE 3
#define PAINT_MODE_COLOR 4
#define PAINT_MODE_BRIGHTNESS 5
#define PAINT_MODE_ADDITIVE 6
#define PAINT_MODE_SUBTRACTIVE 7

/* The shape word: bits 0-14 the brush shape code, bit 15 width and
 * height locked together. Width and height 1..80. */
#define SHAPE_CODE_MASK 0x7FFF
#define SHAPE_LOCKED 0x8000
#define SHAPE_CODE_CUSTOM 7
#define BRUSH_SIZE_MAX 80

/* Pen-pressure settings: loaded, saved and defaulted, never applied. */
struct PressureMapping {
  short control;    /* 0..2: nothing, shape size, the tool's value */
  short capture;    /* 0..1: low, high */
  short low, high;  /* 1..64 */
  short sizeLow, sizeHigh;    /* 1..80 */
  short valueLow, valueHigh;  /* 1..100 */
};

/* Airbrush (35) and spray can (36): 21 words. */
struct AirbrushOptions {
  short opacity;      /* 1..100 */
  short spacing;      /* 0..100 */
  short softEdge;     /* 1..100 */
  short flow;         /* Rate of Flow 0..100 */
  short strokeLength; /* 0..100 */
  short mode;         /* paint mode 0..7 */
  short continuous;   /* stroke continuation 0..1 */
  short shape;        /* shape word */
  short width, height;
  short row1, row2;   /* attributes of the page's value rows 0..4 */
  short floatShown;   /* Painting Options float 0..1 */
  PressureMapping pressure;
};
/* Paintbrush (33): 15 words. */
struct PaintbrushOptions {
  short opacity, spacing, mode, continuous, shape, width, height;
  PressureMapping pressure;
};
/* Eraser (49): 17 words. */
struct EraserOptions {
  short opacity, spacing, mode;
  short softEdge;     /* 0..100 */
  short continuous;
  short eraseTo;      /* 0 background, 1 white, 2 black, 3 last saved */
  short shape, width, height;
  PressureMapping pressure;
};
/* Gradient (38): 11 words. */
struct GradientOptions {
  short shape;        /* 0..4 */
  short space;        /* 0 the image's model, 1 and 2 HSB */
  short colors;       /* 0 fore to back, 1 back to fore, 2 custom */
  short start, midpoint, end;  /* 0..100 */
  short repeat;       /* 0..99 */
  short expand, pingPong, banding;  /* 0..1 */
  short mode;
};
/* Bucket fill (39): 4 words. */
struct BucketOptions {
  short opacity;
  short similarity;   /* 0..255 */
  short softEdge;     /* 0..64 */
  short mode;
};
/* Smudge (50): 16 words. */
struct SmudgeOptions {
  short effect;       /* 1..100 */
  short spacing;
  short smudgeMode;   /* 0..2 */
  short softEdge, continuous, shape, width, height;
  PressureMapping pressure;
};
/* Line (34): 11 words. */
struct LineOptions {
  short opacity, spacing, softEdge, mode, continuous;
  short joined;       /* joined lines 0..1 */
  short shape, width, height;
  short reserved[2];
};
/* Clone (37): 22 words. */
struct CloneOptions {
  short opacity, spacing, softEdge;
  short copyMode;     /* 0..2 */
  short vMirror, hMirror;  /* 0..1 */
  short source;       /* 0 image copy, 1 pattern copy */
  short align;        /* 0 none, 1 by point, 2 by image */
  short continuous, shape, width, height;
  short reserved[2];
  PressureMapping pressure;
};
/* Dodge and burn (23): 9 words. */
struct DodgeOptions {
  short highlight, midtone, shadow;  /* -100..100 */
  short softEdge, spacing, continuous, shape, width, height;
};
/* Blur (51) and sharpen (52): 15 words. */
struct BlurOptions {
  short strength;     /* 1..5 */
  short spacing;
  short brushMode;    /* 0..2 */
  short continuous, shape, width, height;
  PressureMapping pressure;
};
/* Lighten (53) and darken (54): 15 words. */
struct LightenOptions {
  short amount;       /* 1..100 */
  short spacing, softEdge, continuous, shape, width, height;
  PressureMapping pressure;
};

/* Room for the longest saved list and the words behind it. */
#define TOOL_OPTION_WORDS 24
union ToolOptionRecord {
  short w[TOOL_OPTION_WORDS];
  AirbrushOptions air;
  PaintbrushOptions brush;
  EraserOptions eraser;
  GradientOptions gradient;
  BucketOptions bucket;
  SmudgeOptions smudge;
  LineOptions line;
  CloneOptions clone;
  DodgeOptions dodge;
  BlurOptions blur;
  LightenOptions lighten;
};
static_assert(sizeof(AirbrushOptions) == 21 * 2 && sizeof(PaintbrushOptions) == 15 * 2 &&
              sizeof(EraserOptions) == 17 * 2 && sizeof(GradientOptions) == 11 * 2 &&
              sizeof(BucketOptions) == 4 * 2 && sizeof(SmudgeOptions) == 16 * 2 &&
              sizeof(LineOptions) == 11 * 2 && sizeof(CloneOptions) == 22 * 2 && sizeof(DodgeOptions) == 9 * 2 &&
              sizeof(BlurOptions) == 15 * 2 && sizeof(LightenOptions) == 15 * 2);
static_assert(sizeof(ToolOptionRecord) == TOOL_OPTION_WORDS * 2 && std::is_trivially_copyable_v<ToolOptionRecord>);

/* The record of each slot's painting tool (null for the other slots and
 * before start-up made them); the saved word count of each slot (0 for a
 * tool without a record). */
extern ToolOptionRecord FAR *ToolOptions[25];
extern const short ToolOptionCounts[25];
/* The record of a tool id, null when it has none. */
ToolOptionRecord FAR *ToolOptionsOf(short tool);

/* The other tools' settings. The rectangle and ellipse selection's and
 * the line selection's, with the selection-wide keys. */
struct SelShapeOptionsRec {
  short constrain, fixed;  /* 0..1 */
  float width, height;  /* fixed size in pixels 0..32000 */
  float xRes, yRes;     /* of the width and height as entered */
};
struct SelLineOptionsRec {
  short expand, fixed;
  float length, res;
};
extern SelShapeOptionsRec RibbonRectOptions, RibbonEllipseOptions;
extern SelLineOptionsRec RibbonLineOptions;
extern short RibbonDrawFromCenter, RibbonAntiAlias;
struct LassoOptionsRec {
  short snap;         /* Snap to Edge 0..1 */
  short distance;     /* 1..10 */
};
struct WandOptionsRec {
  short a[5], b[8], c[10], d[10];  /* lists Tool3A..Tool3D */
};
struct MoveOptionsRec {
  short marqueeOnly;  /* 1 "Marquee Only", 0 "Marquee && Selection Image" */
  short preserve;     /* "Preserve Image" */
};
#define TEXT_FACE_SIZE 32
struct TextOptionsRec {
  short bold, italic, underline, strikeOut, outline;  /* 0..1 */
  short antiAlias;    /* 0..1 */
  short align;        /* 1000 left, 1001 right, 1002 centre */
  short entry;        /* 1003 mask, 1004 floating, 1005 on the image */
  short size;         /* points 1..32767 */
  short shadowX, shadowY;  /* -size..size */
  DWORD color, shadowColor;  /* 24-bit RGB */
  char face[TEXT_FACE_SIZE];
};
struct CropOptionsRec {
  short resample;     /* "Resample To" 0..1 */
  short resampleRes;  /* 1..4800 */
  float unitRes;      /* for showing sizes */
  float frameW, frameH, resampleW, resampleH;  /* pixels 0..32000 */
};
struct EyedropOptionsRec {
  short target;       /* 0..2 */
  short sampleSize;   /* 0..4 */
};
extern LassoOptionsRec RibbonLassoOptions;
extern WandOptionsRec RibbonWandOptions;
extern MoveOptionsRec RibbonMoveOptions;
extern TextOptionsRec RibbonTextOptions;
extern CropOptionsRec RibbonCropOptions;
extern EyedropOptionsRec RibbonEyedropOptions;

/* [UI] "OptionsFloatPos", "WacomFloatPos" (and the pressure-window flag),
 * "ToolIcon". */
extern POINT ToolOptionsFloatPos;
extern POINT ToolWacomFloatPos;
extern short ToolWacomWindow;

/* A painting tool's word: its start value and the range a value read
 * from its list must lie in (out of range: the start value). A shape
 * word checks its code (bits 0-14) against low..high and keeps bit 15;
 * an unchecked word takes any 16-bit value. */
#define TOOL_WORD_RANGE 0
#define TOOL_WORD_SHAPE 1
#define TOOL_WORD_ANY 2
struct ToolWordRule {
  short start, low, high;
  BYTE kind;
};
/* The rules of each slot's saved words (null for a slot without a
 * record). */
extern const ToolWordRule *const ToolWordRules[25];
/* A value read for a word, checked by its rule. */
short ToolWordChecked(const ToolWordRule &rule, long value);
/* Writes a slot's start values into its record. */
void ToolSeedRecord(short slot);
/* Makes the painting tools' records, seeds them and probes the tablet;
 * 1. Runs at start-up before the frame exists. */
short AppInitToolDefaults(void);
/* A pressure tablet is there, and read through the mouse driver. */
extern BOOL PressureAvailable, PressureThroughDriver;
