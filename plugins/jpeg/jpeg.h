/* KF2JPEG: JFIF files through the codec of KF2JEP. The plug-in owns the
 * file (the codec's GET and PUT call-backs read and write it through one
 * I/O buffer), translates between JpegParams and the FileData record,
 * and runs the band loops between the codec and the host's call-back. */
#pragma once

#include "jepapi.h"
#include "kfio.h"

enum { JPEG_MOD_SKELETON = 381, JPEG_MOD_READ = 382, JPEG_MOD_WRITE = 383 };

/* The FileData tail is the JpegParams block of the last probe or save. */
#define JPEG_TAIL_SIZE ((WORD)sizeof(JpegParams))
/* The record GETFILEDATA makes: 542 + the tail + 4 spare bytes. */
#define JPEG_FILEDATA_BYTES (FILEDATA_SIZE + sizeof(JpegParams) + 4)

/* Strings of the library's own texts. */
#define JPEG_MSG_NOGRAYCOMPRESS 699

/* No row block holds more than this many bytes of rows, so that no row
 * crosses a 64 KB segment. */
#define JPEG_BLOCK_ROW_BYTES 65530ul

/* The block every codec call of the library uses. */
extern JpegParams gJpegParams;

/* Reports through the skeleton; a codec status c (negative) is reported
 * with its text, string c + 1000. Answers 0. */
short JpegReport(WORD module, WORD place, WORD detail, short id);

/* The I/O buffer the call-backs read into and write from, for the file of
 * the current operation: ioBufferSize is 65,504, less when memory is
 * short. FALSE when it cannot be had. */
BOOL JpegIoBufferAlloc(HFILE file);
void JpegIoBufferFree(void);
WORD JpegIoBufferSize(void);

/* The rows of one band in a few large blocks; the handle of the list of
 * blocks, 0 when memory is short. pointers receives one pointer a row. */
HGLOBAL JpegRowBlocksAlloc(WORD width, WORD rows, WORD bytesPerPixel, LPBYTE FAR *pointers);
void JpegRowBlocksFree(HGLOBAL list);

extern "C" {
short FAR PASCAL JEPDEFGETCOMPRESSEDFUNCTION(LPBYTE FAR *buffer, DWORD pos, LPWORD count, LPWORD endFlag);
short FAR PASCAL JEPDEFPUTCOMPRESSEDFUNCTION(LPBYTE FAR *buffer, DWORD pos, LPWORD count, WORD zero);
HGLOBAL KFJPEGGETFILEDATA(HFILE file, LPCSTR path, HGLOBAL formatData, LPCSTR iniPath);
short KFJPEGFILEREAD(HFILE file, LPCSTR path, HGLOBAL fileData, LPFILEREQUEST request, LPFNREADLINE callback,
                     HGLOBAL formatData);
short KFJPEGFILEWRITE(HFILE file, HGLOBAL fileData, LPFILEREQUEST request, LPFNWRITELINE callback);
short KFJPEGSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR iniPath, WORD word);
}

/* The sampling options: RGB without subsampling, 2 x 1 and 2 x 2 luminance
 * sampling, grayscale, CMYK with the 2 x 2 scheme, CMYK without. */
enum {
  JPEG_OPT_NONE,
  JPEG_OPT_YUV422,
  JPEG_OPT_YUV411,
  JPEG_OPT_GRAY,
  JPEG_OPT_CMYK4114,
  JPEG_OPT_CMYKNONE,
  JPEG_OPT_COUNT
};

/* The save choice: level 1..100 and sampling option 0..5. */
extern WORD gJpegLevel, gJpegOption;
extern WORD gJpegOptionSupported[6];
/* The quality factor of level 1..100. */
WORD JpegLevelFactor(WORD level);
/* Sets the block's sampling factors to those of an option. */
void JpegSetOption(JpegParams &p, WORD option);
void JpegLoadSaveChoice(HGLOBAL fileData);
/* Shows text in the support library's message box; style holds the icon
 * and button bits of a message-box style. The button pressed. */
short JpegShowMessage(HWND owner, LPCSTR text, LPCSTR caption, WORD style);
/* Closes the drop-down list of the combo box that has the focus. */
void JpegCloseComboList(void);
/* 0, JPEG_MSG_NOGRAYCOMPRESS, PLUG_MSG_NOWRITETYPE or a codec status. */
short JpegPrepareCompress(HGLOBAL fileData);
