/* The colour-management kit: KPAPI.DLL (colour transforms) and KCMS_SYS.DLL
 * (the kit's memory and file services), as the program calls them.
 *
 * The kit holds device transforms (one side of a device: the device's own
 * colour space to the reference connection space, RCS, or back) and
 * sequences joined from them. A configuration names, for each transform
 * kind 1 to 8, the saved sequence that serves it; configuration 0 is
 * "System". Every entry answers 0 for success or one of the KCM_ codes
 * below, whose text _KCMGETERRORTEXT gives. Handles and identifiers are
 * 32-bit; a handle is the caller's until _KCMFREEXFORM.
 *
 * The kit keeps its store in $LUMIVEX_HOME/kcms: the ICC profiles and
 * KCMS.INI (what an ICC file does not say: each device transform's side,
 * class, medium, sense, UCR and GCR; the saved sequences; configurations 0
 * to 14 with their names and per kind the saved sequence's identifier). The
 * store is made at the first _KCMINITIALIZE. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef LONG KCMSTATUS;  /* 0 or a KCM_ code */
typedef DWORD KCMXFORM;  /* transform handle, 0 for none */
typedef DWORD KCMIOFILE; /* KCMS_SYS file, 0 for none */

/* Result codes. */
#define KCM_SUCCESS 0
#define KCM_ERR_MEMORY 1          /* out of memory */
#define KCM_ERR_BAD_HANDLE 2      /* no such transform handle */
#define KCM_ERR_BAD_ARGUMENT 3    /* null pointer, count or index out of range */
#define KCM_ERR_NOT_INITIALIZED 4 /* no _KCMINITIALIZE before the call */
#define KCM_ERR_BAD_LAYOUT 5      /* a pixel layout the kit does not take */
#define KCM_ERR_NOT_ACTIVE 6      /* evaluation of a transform not activated */
#define KCM_ERR_SEQUENCE 7        /* a member's output space is not the next one's input */
#define KCM_ERR_PROFILE 8         /* profile data that cannot be read */
#define KCM_ERR_FILE 9            /* a file that cannot be opened, read or written */
#define KCM_ERR_STORE 10          /* the store cannot be made or read */
#define KCM_ERR_BUFFER_SMALL 11   /* the caller's buffer cannot hold the data */
#define KCM_ERR_NOT_EVALUABLE 12  /* a lone device side, which ends in the RCS */
#define KCM_ERR_ATTR_ABSENT 13    /* the transform has no such attribute */
#define KCM_ERR_BAD_ATTRIBUTE 14  /* attribute number or value type unknown */
#define KCM_ERR_NOT_SAVED 15      /* delete of a transform that is not saved */
#define KCM_ERR_XFORM 16          /* the colour engine could not build the transform */
#define KCM_ERR_NOT_CONFIGURED 20 /* the configuration has no transform of that kind */
#define KCM_ERR_NO_CONFIG 21      /* no such configuration */
#define KCM_WARN_PROFILE_SKIPPED 22 /* a profile could not be read and was left out */

/* Transform kinds of a configuration. */
#define KCM_KIND_SCANNER_TO_STORAGE 1
#define KCM_KIND_MONITOR_TO_STORAGE 2
#define KCM_KIND_STORAGE_TO_OUTPUT 3
#define KCM_KIND_STORAGE_TO_MONITOR 4
#define KCM_KIND_STORAGE_TO_PROOF 6
#define KCM_KIND_OUTPUT_TO_STORAGE 8
#define KCM_KIND_FIRST 1
#define KCM_KIND_LAST 8
#define KCM_CONFIG_COUNT 15 /* configurations 0..14 */

/* Attribute numbers. */
#define KCM_ATTR_XFORM_ID 1
#define KCM_ATTR_IN_SPACE 4
#define KCM_ATTR_OUT_SPACE 5
#define KCM_ATTR_DEVICE 9
#define KCM_ATTR_CREATE_DATE 17 /* block: nine-word broken-down time */
#define KCM_ATTR_IN_MEDIUM 18
#define KCM_ATTR_IN_BRAND 19
#define KCM_ATTR_IN_MODEL 20
#define KCM_ATTR_IN_UNIT 21
#define KCM_ATTR_IN_SETTINGS 22
#define KCM_ATTR_DEVICE_CLASS 25
#define KCM_ATTR_OUT_MEDIUM 27
#define KCM_ATTR_IN_SENSE 30
#define KCM_ATTR_OUT_SENSE 31
#define KCM_ATTR_IN_PRODUCT 32
#define KCM_ATTR_OUT_PRODUCT 33
#define KCM_ATTR_UCR 34 /* percent, text such as "0" */
#define KCM_ATTR_GCR 35 /* amount, text such as "100" */
#define KCM_ATTR_IN_WHITE 41  /* text "x, y" chromaticity; block: two 32-bit floats */
#define KCM_ATTR_OUT_WHITE 42
#define KCM_ATTR_BLACK_SHAPE 45
#define KCM_ATTR_BLACK_DELAY 46
#define KCM_ATTR_OUT_BRAND 55
#define KCM_ATTR_OUT_MODEL 56
#define KCM_ATTR_OUT_UNIT 57
#define KCM_ATTR_OUT_SETTINGS 58
#define KCM_ATTR_IS_DEVICE 59     /* 1 for device transforms, 0 for sequences */
#define KCM_ATTR_COMPOSED_FROM 82 /* text "first:last" device identifiers in hexadecimal */
#define KCM_ATTR_MONITOR_BRAND 110
#define KCM_ATTR_NAME 183

/* Colour-space codes (attributes 4 and 5). */
#define KCM_SPACE_RGB 2
#define KCM_SPACE_YCC 3
#define KCM_SPACE_UVL 4
#define KCM_SPACE_CMY 5
#define KCM_SPACE_CMYK 6
#define KCM_SPACE_RCS 7
#define KCM_SPACE_XYZ 8
#define KCM_SPACE_LAB 9
#define KCM_SPACE_LUV 10

/* Device classes (attribute 25). */
#define KCM_CLASS_INPUT 1       /* scanner */
#define KCM_CLASS_OUTPUT 2      /* printing press or printer */
#define KCM_CLASS_MONITOR 5     /* RGB spaces, both sides */
#define KCM_CLASS_PROOF 6       /* an output device shown on the monitor */
#define KCM_CLASS_OUTPUT_IN 17  /* an output device read back */

/* Media (18, 27) and senses (30, 31). */
#define KCM_MEDIUM_REFLECTIVE 1
#define KCM_MEDIUM_TRANSMISSIVE 2
#define KCM_SENSE_POSITIVE 1
#define KCM_SENSE_NEGATIVE 2

/* Value types of an attribute value record. */
#define KCM_VT_DEFAULT 0 /* the attribute's own type, written back into the record */
#define KCM_VT_TEXT 2
#define KCM_VT_BLOCK 8
#define KCM_VT_NUMBER 9

#define KCM_TEXT_BYTES 256     /* attribute and error texts: 255 characters and a NUL */
#define KCM_INFO_BYTES 56
#define KCM_MAX_CHANNELS 8

#pragma pack(push, 2)
/* An attribute's value: the caller sets valueType to the type wanted and
 * reads the answer from byte 2 on. 276 bytes, the size a device record of
 * the program keeps a creation date in. */
typedef struct tagKCMATTRVALUE {
  WORD valueType; /* KCM_VT_... */
  union {
    DWORD number;              /* KCM_VT_NUMBER */
    char text[KCM_TEXT_BYTES]; /* KCM_VT_TEXT, NUL-terminated */
    WORD time[9];              /* KCM_VT_BLOCK of a date: as KCMINFO's stamps */
    float pair[2];             /* KCM_VT_BLOCK of a white point: x, y */
    BYTE block[274];
  } u;
} KCMATTRVALUE, FAR *LPKCMATTRVALUE;

/* What _KCMGETINFO answers, 56 bytes. A time is nine words of the broken-
 * down local time: seconds, minutes, hour, day of month, month (0-11),
 * years since 1900, weekday, day of year, daylight-saving flag. */
typedef struct tagKCMINFO {
  DWORD installed;      /* 0: number of installed transforms */
  DWORD reserved1;      /* 4 */
  WORD configTime[9];   /* 8: when KCMS.INI was written */
  WORD profileTime[9];  /* 26: when the newest profile was written */
  BYTE reserved2[12];   /* 44 */
} KCMINFO, FAR *LPKCMINFO;

/* A search criterion: the attribute's number value equals value. */
typedef struct tagKCMCRITERION {
  DWORD attribute; /* KCM_ATTR_... */
  WORD valueType;  /* KCM_VT_NUMBER (KCM_VT_DEFAULT is taken as number) */
  DWORD value;
} KCMCRITERION, FAR *LPKCMCRITERION;
#pragma pack(pop)

/* One channel of a pixel layout: the address of its first sample. */
typedef struct tagKCMCHANNEL {
  BYTE FAR *data;
} KCMCHANNEL;

/* The pixels one side of _KCMEVALUATEXFORM reads or writes. Three channels
 * are red, green, blue (interleaved in either order, by their addresses, or
 * in planes); four are cyan, magenta, yellow, black, 255 meaning no ink.
 * Bytes of a pixel beyond its channels are left as they are. */
typedef struct tagKCMLAYOUT {
  LONG sampleType;    /* KCM_SAMPLE_8 */
  LONG channels;      /* 3 or 4 */
  LONG bitsPerSample; /* 8 */
  LONG pixelStride;   /* bytes from one pixel to the next */
  LONG lineStride;    /* bytes from one line to the next */
  LONG lineCount;
  LONG pixelsPerLine;
  KCMCHANNEL channel[KCM_MAX_CHANNELS];
} KCMLAYOUT, FAR *LPKCMLAYOUT;

#define KCM_SAMPLE_8 3

/* KPAPI. */
/* Opens the session, making the store on first use; *version gets the
 * kit's version. KCM_WARN_PROFILE_SKIPPED still opens it. */
KCMSTATUS _KCMINITIALIZE(DWORD FAR *version);
KCMSTATUS _KCMTERMINATE(void);
KCMSTATUS _KCMGETINFO(LPKCMINFO info);
/* The code's text, at most 255 characters and a NUL; the colour engine's own
 * message for KCM_ERR_PROFILE and KCM_ERR_XFORM when it gave one. */
KCMSTATUS _KCMGETERRORTEXT(KCMSTATUS code, LPSTR text);
/* New handles of the installed transforms that meet every criterion, in
 * installed order, at most max; *found gets their number. */
KCMSTATUS _KCMFINDXFORMS(DWORD count, const KCMCRITERION FAR *criteria, DWORD max, KCMXFORM FAR *list,
                         DWORD FAR *found);
/* Moves the list's transforms that meet every criterion to its front, each
 * group in its old order; *matched gets their number. */
KCMSTATUS _KCMREFINEXFORMLIST(DWORD count, const KCMCRITERION FAR *criteria, DWORD length,
                              KCMXFORM FAR *list, DWORD FAR *matched);
/* A new handle of configuration device's transform of the kind. */
KCMSTATUS _KCMGETCONFIGUREDXFORM(DWORD kind, DWORD device, KCMXFORM FAR *xform);
/* Makes xform (saved first if it is not) configuration device's transform
 * of the kind, or with 0 leaves the kind unconfigured; writes KCMS.INI. */
KCMSTATUS _KCMSETCONFIGUREDXFORM(DWORD kind, DWORD device, KCMXFORM xform);
KCMSTATUS _KCMGETATTRIBUTE(KCMXFORM xform, DWORD attribute, LPKCMATTRVALUE value);
/* 0 when each member's output space is the next one's input space (an
 * RGB space of class 5, or a profile made from data, may be taken on its
 * other side where only that connects); else
 * KCM_ERR_SEQUENCE with *failed the first member that does not follow. */
KCMSTATUS _KCMVALIDATEXFORMSEQUENCE(DWORD count, const KCMXFORM FAR *list, DWORD FAR *failed);
/* A new handle of the members joined in order; *failed as above. */
KCMSTATUS _KCMCONNECTXFORMSEQUENCE(DWORD count, const KCMXFORM FAR *list, KCMXFORM FAR *xform,
                                   DWORD FAR *failed);
/* Installs a sequence in KCMS.INI under a new identifier (attribute 1). */
KCMSTATUS _KCMSAVEXFORM(KCMXFORM xform);
/* Removes a saved sequence from KCMS.INI and from every configuration. */
KCMSTATUS _KCMDELETEXFORM(KCMXFORM xform);
KCMSTATUS _KCMACTIVATEXFORM(KCMXFORM xform);
KCMSTATUS _KCMDEACTIVATEXFORM(KCMXFORM xform);
KCMSTATUS _KCMFREEXFORM(KCMXFORM xform);
/* Converts input's pixels into output's; both have the same line count
 * and pixels per line; they may be the same memory. */
KCMSTATUS _KCMEVALUATEXFORM(KCMXFORM xform, const KCMLAYOUT FAR *input, const KCMLAYOUT FAR *output);
/* The ICC profile of a device transform or of a sequence's first member. */
KCMSTATUS _KCMGETXFORMDATASIZE(KCMXFORM xform, DWORD FAR *size);
KCMSTATUS _KCMGETXFORMDATA(KCMXFORM xform, DWORD size, void FAR *data);
/* A new device transform of an ICC profile's bytes, on its input side;
 * later in a sequence it serves as the output side where only that
 * connects. */
KCMSTATUS _KCMCREATEXFORMFROMDATA(DWORD size, const void FAR *data, KCMXFORM FAR *xform);

/* KCMS_SYS. */
/* A zero-filled buffer from global memory, 0 when there is none. */
void FAR *_ALLOCBUFFERPTR(DWORD size);
KCMSTATUS _FREEBUFFERPTR(void FAR *buffer);
/* mode "r" reads an existing file, "w" creates or truncates one; a DOS
 * path. *dosError gets the DOS error of a failure, else 0. */
KCMSTATUS _IOFILEOPEN(LPCSTR path, LPCSTR mode, DWORD FAR *dosError, KCMIOFILE FAR *file);
/* *length bytes wanted in, bytes read out (fewer at the end of the file). */
KCMSTATUS _IOFILEREAD(KCMIOFILE file, void FAR *buffer, DWORD FAR *length);
KCMSTATUS _IOFILEWRITE(KCMIOFILE file, const void FAR *buffer, DWORD length);
KCMSTATUS _IOFILECLOSE(KCMIOFILE file);

#ifdef __cplusplus
}
#endif
