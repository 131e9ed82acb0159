/* The manager's entry "DSM_ENTRY": the triplets without a destination are
 * the manager's own (opening and closing it, listing, opening and closing
 * sources, its status); those with a destination go to the open source
 * the destination's Id names.
 *
 * Each application is known by the Id the manager gives its identity when
 * it opens the manager; each source it opens gets an Id of its own. */
#include "twainint.h"
#include "source.h"

#include <memory>

namespace tw {
namespace {

struct AppSession {
  TW_UINT32 id = 0;
  HWND parent = 0;
  size_t next = 0;              /* the source MSG_GETNEXT gives */
  TW_UINT16 condition = TWCC_SUCCESS;
};

std::vector<AppSession> gApps;
std::vector<std::unique_ptr<OpenSource>> gOpen;
TW_UINT32 gNextId = 1;
TW_UINT16 gNoAppCondition = TWCC_SUCCESS; /* status of a caller that is not open */

AppSession *FindApp(pTW_IDENTITY origin) {
  if (!origin || !origin->Id)
    return nullptr;
  for (AppSession &a : gApps)
    if (a.id == origin->Id)
      return &a;
  return nullptr;
}

OpenSource *FindOpen(TW_UINT32 app, TW_UINT32 id) {
  for (auto &s : gOpen)
    if (s->appId == app && s->identity.Id == id)
      return s.get();
  return nullptr;
}

TW_UINT16 Fail(AppSession *app, TW_UINT16 condition) {
  if (app)
    app->condition = condition;
  else
    gNoAppCondition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 OpenManager(pTW_IDENTITY origin, TW_MEMREF data) {
  if (!origin || !data)
    return Fail(nullptr, TWCC_BADVALUE);
  if (FindApp(origin))
    return Fail(FindApp(origin), TWCC_SEQERROR);
  HWND parent = *static_cast<HWND *>(data);
  if (!IsWindow(parent))
    return Fail(nullptr, TWCC_BADVALUE);
  AppSession a;
  a.id = origin->Id = gNextId++;
  a.parent = parent;
  gApps.push_back(a);
  RefreshSources();
  return TWRC_SUCCESS;
}

TW_UINT16 CloseManager(AppSession *app) {
  for (auto &s : gOpen)
    if (s->appId == app->id)
      return Fail(app, TWCC_SEQERROR);
  for (size_t i = 0; i < gApps.size(); ++i)
    if (gApps[i].id == app->id) {
      gApps.erase(gApps.begin() + (long)i);
      break;
    }
  return TWRC_SUCCESS;
}

TW_UINT16 ListSource(AppSession *app, TW_UINT16 msg, pTW_IDENTITY out) {
  const std::vector<SourceEntry> &list = Sources();
  if (msg == MSG_GETFIRST || msg == MSG_GETDEFAULT)
    app->next = 0;
  if (app->next >= list.size()) {
    if (list.empty())
      return Fail(app, TWCC_NODS);
    return TWRC_ENDOFLIST;
  }
  *out = list[app->next].identity;
  out->Id = 0;
  if (msg != MSG_GETDEFAULT)
    ++app->next;
  return TWRC_SUCCESS;
}

TW_UINT16 OpenSourceFor(AppSession *app, pTW_IDENTITY id) {
  const SourceEntry *e = id->ProductName[0] ? FindSource(id->ProductName)
                                            : (Sources().empty() ? nullptr : &Sources()[0]);
  if (!e)
    return Fail(app, TWCC_NODS);
  for (auto &s : gOpen)
    if (s->entry.kind == e->kind && s->entry.name == e->name)
      return Fail(app, TWCC_MAXCONNECTIONS);
  auto src = std::make_unique<OpenSource>();
  src->entry = *e;
  src->identity = e->identity;
  src->identity.Id = gNextId++;
  src->appId = app->id;
  src->parent = app->parent;
  TW_UINT16 cc = SourceOpen(src.get());
  if (cc != TWCC_SUCCESS)
    return Fail(app, cc);
  *id = src->identity;
  gOpen.push_back(std::move(src));
  return TWRC_SUCCESS;
}

TW_UINT16 CloseSourceFor(AppSession *app, pTW_IDENTITY id) {
  for (size_t i = 0; i < gOpen.size(); ++i) {
    OpenSource *s = gOpen[i].get();
    if (s->appId != app->id || s->identity.Id != id->Id)
      continue;
    if (s->state > kStateOpen)
      return Fail(app, TWCC_SEQERROR);
    SourceClose(s);
    gOpen.erase(gOpen.begin() + (long)i);
    return TWRC_SUCCESS;
  }
  return Fail(app, TWCC_NODS);
}

/* The triplets addressed to the manager itself. */
TW_UINT16 ManagerEntry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (dg != DG_CONTROL)
    return Fail(FindApp(origin), TWCC_BADPROTOCOL);
  if (dat == DAT_PARENT && msg == MSG_OPENDSM)
    return OpenManager(origin, data);
  AppSession *app = FindApp(origin);
  if (dat == DAT_STATUS && msg == MSG_GET) {
    TW_UINT16 &cc = app ? app->condition : gNoAppCondition;
    if (data) {
      static_cast<pTW_STATUS>(data)->ConditionCode = cc;
      static_cast<pTW_STATUS>(data)->Reserved = 0;
    }
    cc = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (!app)
    return Fail(nullptr, TWCC_SEQERROR);
  app->condition = TWCC_SUCCESS;
  if (dat == DAT_PARENT && msg == MSG_CLOSEDSM)
    return CloseManager(app);
  if (dat != DAT_IDENTITY)
    return Fail(app, TWCC_BADPROTOCOL);
  pTW_IDENTITY id = static_cast<pTW_IDENTITY>(data);
  if (!id)
    return Fail(app, TWCC_BADVALUE);
  switch (msg) {
  case MSG_GETFIRST:
  case MSG_GETNEXT:
  case MSG_GETDEFAULT:
    return ListSource(app, msg, id);
  case MSG_OPENDS:
    return OpenSourceFor(app, id);
  case MSG_CLOSEDS:
    return CloseSourceFor(app, id);
  default:
    return Fail(app, TWCC_BADPROTOCOL);
  }
}

} // namespace

OpenSource *FindOpenById(TW_UINT32 id) {
  for (auto &s : gOpen)
    if (s->identity.Id == id)
      return s.get();
  return nullptr;
}

OpenSource *FindOpenByWindow(HWND hwnd) {
  for (auto &s : gOpen)
    if (hwnd && (s->events == hwnd || s->window == hwnd))
      return s.get();
  return nullptr;
}

} // namespace tw

using namespace tw;

TW_UINT16 FAR PASCAL DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                               TW_UINT16 MSG, TW_MEMREF pData) {
  if (!pDest)
    return ManagerEntry(pOrigin, DG, DAT, MSG, pData);
  AppSession *app = FindApp(pOrigin);
  if (!app)
    return Fail(nullptr, TWCC_SEQERROR);
  OpenSource *src = FindOpen(app->id, pDest->Id);
  if (!src)
    return Fail(app, TWCC_BADDEST);
  /* The manager's status tells a source's failure too: programs ask the
   * manager (no destination) after any failed call. */
  TW_UINT16 rc = SourceTriplet(src, DG, DAT, MSG, pData);
  if (rc == TWRC_FAILURE)
    app->condition = src->condition;
  return rc;
}

extern "C" int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  SetInstance(hInstance);
  SaneKeepLoaded();
  return 1;
}

/* A program that unloads the manager with sources still open leaves no
 * window whose procedure goes with the library. */
extern "C" int WEP(int) {
  for (auto &s : gOpen)
    SourceClose(s.get());
  gOpen.clear();
  gApps.clear();
  UnregisterWindowClasses();
  return 1;
}
