/* The image transform of an open: the transform RGB rows pass through
 * while they are read, chosen before the buffers are made. A TIFF that
 * names the device its pixels were made for, other than the source device,
 * brings that device's profile: its transform joined to the source
 * device's. Without such a name the source device's configured transform
 * serves. Indexed documents keep their pixels and get the palette
 * converted instead. The transform and the colour read buffers live until
 * the open command ends. */
#include "fopen.h"

#include "appinstance.h"
#include "appstate.h"
#include "cms.h"
#include "doc.h"
#include "fhost.h"
#include "filedata.h"
#include "kfio.h"
#include "msgbox.h"

namespace {

constexpr UINT IDS_NOPROFILE = 5630, IDS_COMPOSING = 5631;
constexpr WORD kDeviceTextBytes = 400;

/* The path's extension is ext (three letters, any case). */
bool HasExtension(LPCSTR path, LPCSTR ext) {
  LPCSTR dot = nullptr;
  for (LPCSTR p = path; *p; p++)
    if (*p == '.')
      dot = p;
    else if (*p == '\\' || *p == '/' || *p == ':')
      dot = nullptr;
  return dot && !lstrcmpi(dot + 1, ext);
}

bool SourceSetUp(void) {
  short device, kind;
  return CmsSession.open && CmsDecodeSource(CmsDeviceSlots.source, &device, &kind);
}

bool OneShotPending(void) { return CmsDeviceSlots.oneShot < CMS_DEVICES; }

/* The input-side device record of the source device's slot; -1 when none. */
short SourceRecord(void) {
  short device, kind;
  if (!CmsSession.slots || !CmsDecodeSource(CmsDeviceSlots.source, &device, &kind))
    return -1;
  const CmsSlotRecord FAR *s = CmsSlot(device, kind);
  return s->inFound ? (short)s->inRecord : -1;
}

void ReplaceXform(KCMXFORM xform) {
  FileFreeImageXform();
  CmsImageXformSlot = xform;
}

void ConvertPalette(HGLOBAL fileData, HPALETTE *palette) {
  HPALETTE made = CmsTransformPalette(*palette, CmsImageXformSlot);
  if (!made)
    return;
  *palette = made;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  f->Image.Palette = made;
  GlobalUnlock(fileData);
}

/* Photo CD: tells the plug-in whether the host converts its colours (1
 * with a source device and an RGB document). */
void PhotoCdHostColor(LPCSTR path, HGLOBAL fileData, short docType) {
  OFSTRUCT of{};
  HFILE file = FileOpenNormalized(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return;
  WORD answers = 0, value = SourceSetUp() && docType == DOC_RGB ? 1 : 0;
  if (FioEscape(file, fileData, KF_ESC_QUERY, KF_ESC_HOSTCOLOR, &answers, 0, 0) && answers)
    FioEscape(file, fileData, KF_ESC_HOSTCOLOR, value, nullptr, 0, 0);
  _lclose(file);
}

/* The TIFF's device text; false when it has none. */
bool ReadDeviceText(LPCSTR path, HGLOBAL fileData, LPSTR text) {
  text[0] = '\0';
  OFSTRUCT of{};
  HFILE file = FileOpenNormalized(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return false;
  short r = FioEscape(file, fileData, KF_ESC_READDEVICE, kDeviceTextBytes, text, 0, 0);
  _lclose(file);
  text[kDeviceTextBytes - 1] = '\0';
  return r == 1 && text[0];
}

/* The file's own profile joined to the source device's transform as the
 * image transform; false when the profile cannot be had. */
bool ComposeFromFile(LPCSTR path, HGLOBAL fileData, short docType, HPALETTE *palette) {
  OFSTRUCT of{};
  HFILE file = FileOpenNormalized(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return false;
  DWORD size = 0;
  if (FioEscape(file, fileData, KF_ESC_PROFILESIZE, 0, &size, 0, 0) != 1)
    size = 0;
  HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : 0;
  void FAR *data = block ? GlobalLock(block) : nullptr;
  bool read = data && FioEscape(file, fileData, KF_ESC_READPROFILE, (LONG)size, data, 0, 0) == 1;
  _lclose(file);
  if (!read) {
    if (block)
      GlobalUnlock(block), GlobalFree(block);
    return false;
  }
  CmsProgress(nullptr, 20);
  KCMXFORM parts[2] = {0, 0}, joined = 0;
  KCMSTATUS s = _KCMCREATEXFORMFROMDATA(size, data, &parts[0]);
  if (s == KCM_SUCCESS)
    s = CmsFindDeviceXform(SourceRecord(), &parts[1]);
  CmsProgress(nullptr, 70);
  if (s == KCM_SUCCESS)
    s = _KCMCONNECTXFORMSEQUENCE(2, parts, &joined, nullptr);
  if (s == KCM_SUCCESS)
    s = _KCMACTIVATEXFORM(joined);
  CmsProgress(nullptr, 90);
  for (KCMXFORM part : parts)
    if (part)
      _KCMFREEXFORM(part);
  GlobalUnlock(block), GlobalFree(block);
  if (s != KCM_SUCCESS) {
    if (joined)
      _KCMFREEXFORM(joined);
    return false;
  }
  ReplaceXform(joined);
  if (docType == DOC_INDEXED || docType == DOC_INDEXED16)
    ConvertPalette(fileData, palette);
  return true;
}

/* The source device's configured transform as the image transform. */
void TakeSourceXform(HGLOBAL fileData, short docType, bool palettes, HPALETTE *palette) {
  KCMXFORM x = CmsGetImageXform(docType);
  ReplaceXform(x);
  if (!x)
    return;
  if (_KCMACTIVATEXFORM(x) != KCM_SUCCESS) {
    FileFreeImageXform();
    return;
  }
  if (palettes && (docType == DOC_INDEXED || docType == DOC_INDEXED16))
    ConvertPalette(fileData, palette);
}

} // namespace

void FileChooseImageXform(LPCSTR path, HGLOBAL fileData, short docType, HPALETTE *palette) {
  if (!CmsSession.open)
    return;
  bool photoCd = HasExtension(path, "pcd");
  if (photoCd) {
    CmsSwapSourceDevice();
    PhotoCdHostColor(path, fileData, docType);
  }
  if (docType == DOC_RGB || docType == DOC_INDEXED || docType == DOC_INDEXED16) {
    char text[kDeviceTextBytes];
    bool tiff = HasExtension(path, "tif"), named = tiff && ReadDeviceText(path, fileData, text);
    if (!tiff)
      CmsDeviceSlots.oneShot = CMS_NO_DEVICE;
    if (named && !OneShotPending()) {
      char source[sizeof CmsDeviceRecord{}.brand + sizeof CmsDeviceRecord{}.model];
      short record = SourceRecord();
      source[0] = '\0';
      if (record >= 0)
        CmsFormatDeviceName(source, &CmsSession.devices[record]);
      if (lstrcmp(text, source)) {
        char message[256] = "Composing Precision Transform: From source monitor to destination monitor...";
        LoadString(AppInstance, IDS_COMPOSING, message, sizeof message);
        CmsProgress(message, 0);
        if (!ComposeFromFile(path, fileData, docType, palette))
          MsgBoxById(AppFrameWindow, IDS_NOPROFILE, 0, 0);
        CmsProgress(nullptr, 100);
      }
    }
    if (named && OneShotPending())
      TakeSourceXform(fileData, docType, true, palette);
    else if (!named && SourceSetUp())
      TakeSourceXform(fileData, docType, !photoCd, palette);
  }
  CmsDeviceSlots.oneShot = CMS_NO_DEVICE;
  if (photoCd)
    CmsSwapSourceDevice();
}

void FileFreeImageXform(void) {
  if (!CmsImageXformSlot)
    return;
  _KCMDEACTIVATEXFORM(CmsImageXformSlot);
  _KCMFREEXFORM(CmsImageXformSlot);
  CmsImageXformSlot = 0;
}
