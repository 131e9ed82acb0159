/* File > New: an empty document of the New Image dialog's type, size and
 * resolution, filled with the background colour, in a window titled
 * "Untitled - n". */
#include "fopen.h"

#include "edit.h"
#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "color.h"
#include "convert.h"
#include "docstandins.h"
#include "dlgrun.h"
#include "files.h"
#include "fopenstandins.h"
#include "menustate.h"
#include "msgbox.h"
#include "standins.h"
#include "viewwnd.h"

namespace {

constexpr int IDD_NEWIMAGE = 302;
constexpr UINT IDS_UNTITLED = 6;

/* The Data Type list's positions as document types. */
short TypeOf(short index) {
  // The order must match the dialog's list: position 3 gives DOC_INDEXED, and a position outside 0
  // to 5 falls back to DOC_RGB.
  static const short kTypes[] = {DOC_BW, DOC_GRAY, DOC_INDEXED16, DOC_INDEXED, DOC_RGB, DOC_CMYK};
  return index >= 0 && index < 6 ? kTypes[index] : DOC_RGB;
}

// Returns 0 for a type that needs no palette, and the caller then leaves the document's palette
// alone.
HPALETTE PaletteFor(short type) {
  if (type == DOC_INDEXED)
    return ConvMakeFixedPalette(3, 256);
  if (type == DOC_INDEXED16)
    return ConvMakeSystem16Palette();
  return 0;
}

} // namespace

LRESULT NewImageCreate(HWND owner) {
  if (DlgRunModal(AppInstance, IDD_NEWIMAGE, owner, (DLGPROC)NewImageDlgProc) != 1)
    return 0;
  short type = TypeOf(NewImageSettings.typeIndex);
  short width = (short)NewImageSettings.width, height = (short)NewImageSettings.height;
  float res = NewImageSettings.resolution;
  // A negative result is an error code instead of a document id, so there is nothing to close on
  // this path.
  short doc = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, 0, res, res, 0, type);
  if (doc < 0) {
    ErrShowCode(owner, doc, 0, 0);
    return 0;
  }
  HPALETTE palette = PaletteFor(type);
  if (palette) {
    DocSetPalette(doc, palette);
    // A 16-colour document also passes DOC_INDEXED here, not its own type.
    ColorSetImageType(DOC_INDEXED, palette);
  }
  short image = DocGetAttr(doc, 16);
  // From here on the document exists, so a failed fill has to close it before returning.
  short filled = FillMakeBackgroundImage(image, TRUE, width, height);
  if (filled < 0) {
    ErrShowCode(owner, filled, 0, 0);
    DocClose(doc);
    return 0;
  }
  char format[64] = "Untitled - %d", title[80];
  LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
  // The counter advances only after the view call, so a cancelled dialog or failed fill uses up no
  // number; at 0 the title gets 1.
  wsprintf(title, format, (int)(FileTitleCounter + 1));
  // ViewCreateForDoc is given only the title, so the new document is made current first.
  DocCurrent = doc;
  HWND view = ViewCreateForDoc(title);
  // Tag 1 set to 0 marks the filled buffer as unmodified, as after an ordinary open.
  WORD clean = 0;
  BufTag(image, 1, &clean);
  FileTitleCounter++;
  if (AppFrameWindow)
    MenuEnableByState(GetMenu(AppFrameWindow));
  return (LRESULT)view;
}
