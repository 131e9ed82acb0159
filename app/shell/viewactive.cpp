/* The active view and a document's selection as the frame sees them; see
 * viewactive.h. */
#include "viewactive.h"

#include "standins.h"
#include "view.h"
#include "viewwnd.h"

namespace {

/* The active view's document, 0 without one. */
short ActiveDoc(void) {
  HWND view = ViewActiveWindow();
  // Zero and negative results both become 0, so callers need a single test.
  short doc = view ? ViewGetInfo(view, 3) : 0;
  return doc > 0 ? doc : 0;
}

// A negative attribute counts as no, just like 0.
BOOL Positive(short value) { return value > 0; }

} // namespace

BOOL ViewActiveIsMaximised(void) {
  HWND view = ViewActiveWindow();
  // The handle is checked first, as the window may already be destroyed.
  return view && IsWindow(view) && IsZoomed(view);
}

BOOL ViewActiveFloatingLifted(void) {
  short doc = ActiveDoc();
  return doc && Positive(DocGetAttr(doc, 23)) && Positive(DocGetAttr(doc, 26));
}

BOOL ViewActivePartialEdit(void) {
  short doc = ActiveDoc();
  return doc && Positive(DocGetAttr(doc, 40));
}

BOOL ViewActivePartialEditIndexed(void) {
  // The first test guarantees a document, so the second lookup needs no check of its own.
  return ViewActivePartialEdit() && DocGetAttr(ActiveDoc(), 36) == DOC_INDEXED;
}

short ViewActiveDocType(void) {
  short doc = ActiveDoc();
  // Unlike the yes/no queries, this passes a negative attribute through.
  return doc ? DocGetAttr(doc, 35) : 0;
}

BOOL ViewActiveShowsRulers(void) {
  HWND view = ViewActiveWindow();
  return view && ViewGetInfo(view, 12) == 1;
}

short DocSelKind(short doc) {
  // Reads the given document, which need not be the active one.
  short kind = DocGetAttr(doc, 24);
  return kind > 0 ? kind : 0;
}

BOOL DocMarqueeShown(short doc) { return Positive(DocGetAttr(doc, 47)); }

BOOL DocHasSelection(short doc) { return DocSelKind(doc) != 0; }
