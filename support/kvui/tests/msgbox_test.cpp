/* KV_SHOWMESSAGE: each button set answers its buttons' values, Esc gives
 * Cancel, texts come from the block or a string table, the layout follows
 * the texts, and failures answer 0 without a box. */
#include "kvint.h"
#include "kvtest.h"

#include <cstring>
#include <deque>

namespace {

using namespace kvt;

struct Seen {
  std::vector<std::string> captions; /* of the buttons, in order */
  std::string title;
  RECT group{};
  std::vector<RECT> buttons;
  bool ownerEnabled = true;
};

KVMSGBLOCK Block(WORD buttons, WORD icon, const char *text, WORD detailId = KV_NODETAIL) {
  KVMSGBLOCK b;
  memset(&b, 0, sizeof b);
  b.Buttons = buttons;
  b.Icon = icon;
  strcpy(b.Title, "Lumivex");
  strcpy(b.Text, text);
  b.DetailId = detailId;
  return b;
}

RECT ChildRect(HWND dlg, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(0, dlg, (POINT *)&r, 2);
  return r;
}

/* Looks at the box once, then plays the keys, one per idle turn. */
void Drive(Seen *seen, std::deque<std::pair<UINT, WPARAM>> keys, HWND owner) {
  auto pending = std::make_shared<std::deque<std::pair<UINT, WPARAM>>>(std::move(keys));
  auto looked = std::make_shared<bool>(false);
  OnIdle() = [seen, pending, looked, owner](HWND box) {
    if (!*looked) {
      *looked = true;
      char t[64];
      GetWindowText(box, t, sizeof t);
      seen->title = t;
      seen->ownerEnabled = IsWindowEnabled(owner);
      for (int id = 105; id <= 107; id++)
        if (HWND b = GetDlgItem(box, id)) {
          GetWindowText(b, t, sizeof t);
          seen->captions.push_back(t);
          seen->buttons.push_back(ChildRect(box, b));
        }
      seen->group = ChildRect(box, GetDlgItem(box, 9991));
    }
    if (!pending->empty()) {
      PostMessage(GetFocus(), pending->front().first, pending->front().second, 0);
      pending->pop_front();
    }
  };
}

using Fx = Fixture;

TEST_F(Fx, EachButtonSetAnswersItsValues) {
  HWND owner = MakeParent();
  const std::pair<UINT, WPARAM> ret{WM_KEYDOWN, VK_RETURN}, tab{WM_KEYDOWN, VK_TAB},
      esc{WM_KEYDOWN, VK_ESCAPE};
  const struct {
    WORD buttons;
    std::vector<std::string> captions;
    std::deque<std::pair<UINT, WPARAM>> keys;
    short result;
  } cases[] = {
      {MB_OK, {"OK"}, {ret}, IDOK},
      {MB_OK, {"OK"}, {esc}, IDCANCEL},
      {9, {"OK"}, {ret}, IDOK},
      {MB_OKCANCEL, {"OK", "Cancel"}, {tab, ret}, IDCANCEL},
      {MB_OKCANCEL, {"OK", "Cancel"}, {ret}, IDOK},
      {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, {ret}, IDABORT},
      {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, {tab, ret}, IDRETRY},
      {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, {tab, tab, ret}, IDIGNORE},
      {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}, {esc}, IDCANCEL},
      {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, {ret}, IDYES},
      {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, {tab, ret}, IDNO},
      {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}, {tab, tab, ret}, IDCANCEL},
      {MB_YESNO, {"&Yes", "&No"}, {tab, ret}, IDNO},
      {MB_YESNO, {"&Yes", "&No"}, {esc}, IDCANCEL},
      {MB_RETRYCANCEL, {"&Retry", "Cancel"}, {ret}, IDRETRY},
      {MB_RETRYCANCEL, {"&Retry", "Cancel"}, {tab, ret}, IDCANCEL},
      {(WORD)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), {"&Yes", "&No"}, {ret}, IDYES},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", keys " << c.keys.size());
    Seen seen;
    Drive(&seen, c.keys, owner);
    KVMSGBLOCK b = Block(c.buttons, MB_ICONEXCLAMATION, "Something happened.");
    EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), owner, &b), c.result);
    EXPECT_EQ(seen.captions, c.captions);
    EXPECT_EQ(seen.title, "Lumivex");
    EXPECT_FALSE(seen.ownerEnabled) << "modal over its owner";
    EXPECT_TRUE(IsWindowEnabled(owner));
    /* One row, centred between the icon's left + 36 and the text's right. */
    ASSERT_EQ(seen.buttons.size(), c.captions.size());
    for (size_t i = 1; i < seen.buttons.size(); i++)
      EXPECT_EQ(seen.buttons[i].top, seen.buttons[0].top);
  }
}

/* The notification procedure hears 0 before, 1 after the first paint and
 * 1 again after the box closed. */
std::vector<WORD> g_stages;
void CALLBACK NotifyProc(WORD stage) { g_stages.push_back(stage); }

TEST_F(Fx, NotificationProcedureHearsTheStages) {
  HWND owner = MakeParent();
  Seen seen;
  Drive(&seen, {{WM_KEYDOWN, VK_RETURN}}, owner);
  g_stages.clear();
  KVMSGBLOCK b = Block(MB_OK, 0, "Done.");
  b.Notify = NotifyProc;
  EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), owner, &b), IDOK);
  EXPECT_EQ(g_stages, (std::vector<WORD>{0, 1, 1}));
}

TEST_F(Fx, TextsFromStringTablesAndTheirLayout) {
  HWND owner = MakeParent();
  const struct {
    const char *what;
    WORD icon;
    WORD textId, detailId;
    const char *detail;
    short result;
    int textToButtons; /* button row - icon top; -1: not checked */
  } cases[] = {
      {"short line with an icon", MB_ICONHAND, 0, KV_NODETAIL, "", IDOK, 36 + 12},
      {"from the string table", MB_ICONQUESTION, 300, KV_NODETAIL, "", IDOK, 36 + 12},
      {"with a detail text", MB_ICONASTERISK, 300, 301, "", IDOK, -1},
      {"detail from the block", 0, 0, 0, "Second text.", IDOK, -1},
      {"unknown message id", MB_ICONHAND, 999, KV_NODETAIL, "", 0, -1},
      {"unknown detail id", MB_ICONHAND, 300, 998, "", 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    Drive(&seen, {{WM_KEYDOWN, VK_RETURN}}, owner);
    KVMSGBLOCK b = Block(MB_OK, c.icon, "Short.", c.detailId);
    b.TextInstance = b.DetailInstance = TestModule();
    b.TextId = c.textId;
    strcpy(b.Detail, c.detail);
    EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), owner, &b), c.result);
    if (!c.result) {
      EXPECT_TRUE(seen.captions.empty()) << "no box was shown";
      continue;
    }
    ASSERT_EQ(seen.buttons.size(), 1u);
    if (c.textToButtons >= 0) {
      /* The row follows the 36-pixel text area by 12 pixels. */
      int iconTop = seen.buttons[0].top - c.textToButtons;
      EXPECT_GT(iconTop, seen.group.top);
      /* Below the buttons, as much room as above the icon. */
      EXPECT_EQ(seen.group.bottom - seen.buttons[0].bottom, iconTop - seen.group.top);
    }
  }
}

TEST_F(Fx, SystemModalBox) {
  HWND owner = MakeParent();
  HWND modalSeen = 0;
  OnIdle() = [&modalSeen](HWND box) {
    modalSeen = GetSysModalWindow() == box ? box : (HWND)1;
    PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  };
  KVMSGBLOCK b = Block(MB_YESNO, MB_ICONQUESTION, "Replace?");
  b.SystemModal = 1;
  EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), owner, &b), IDYES);
  EXPECT_NE(modalSeen, (HWND)1) << "the box was the system-modal window";
  EXPECT_NE(modalSeen, (HWND)0);
  EXPECT_EQ(GetSysModalWindow(), 0) << "and is no longer";
}

TEST_F(Fx, RefusalsAnswerZero) {
  EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), 0, nullptr), 0);
}

/* A caller's texts that fill their fields to the end are cut inside them. */
TEST_F(Fx, UnterminatedFieldsAreCut) {
  HWND owner = MakeParent();
  Seen seen;
  Drive(&seen, {{WM_KEYDOWN, VK_RETURN}}, owner);
  KVMSGBLOCK b = Block(MB_OK, 0, "");
  memset(b.Title, 'T', sizeof b.Title);
  memset(b.Text, 'x', sizeof b.Text);
  memset(b.Detail, 'y', sizeof b.Detail);
  b.DetailId = 0;
  EXPECT_EQ(KV_SHOWMESSAGE(TestModule(), owner, &b), IDOK);
  EXPECT_EQ(seen.title, std::string(31, 'T'));
}

/* Boxes nest through the notification procedure, each with its own state. */
short g_inner = -1;
HWND g_owner = 0;
void CALLBACK NestingProc(WORD stage) {
  if (stage == 0 && g_inner == -1) {
    g_inner = 0;
    KVMSGBLOCK b = Block(MB_YESNO, 0, "Inner");
    g_inner = KV_SHOWMESSAGE(0, g_owner, &b);
  }
}

TEST_F(Fx, BoxesNest) {
  g_owner = MakeParent();
  g_inner = -1;
  int idle = 0;
  OnIdle() = [&idle](HWND) {
    ++idle;
    PostMessage(GetFocus(), WM_KEYDOWN, idle == 1 ? VK_TAB : VK_RETURN, 0);
  };
  KVMSGBLOCK b = Block(MB_OKCANCEL, 0, "Outer");
  b.Notify = NestingProc;
  short outer = KV_SHOWMESSAGE(0, g_owner, &b);
  EXPECT_EQ(g_inner, IDNO);
  EXPECT_EQ(outer, IDOK);
}

} // namespace

namespace {

using namespace kvt;

/* Twenty boxes may be open at once; the twenty-first is refused. */
std::vector<short> g_results;
void CALLBACK DeepProc(WORD stage) {
  if (stage != 0 || g_results.size() > 30)
    return;
  g_results.push_back(-1);
  size_t mine = g_results.size() - 1;
  KVMSGBLOCK b = Block(MB_OK, 0, "Deep");
  b.Notify = DeepProc;
  g_results[mine] = KV_SHOWMESSAGE(0, g_owner, &b);
}

TEST_F(Fx, TwentyBoxesAtOnce) {
  g_owner = MakeParent();
  g_results.clear();
  OnIdle() = [](HWND) { PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); };
  DeepProc(0);
  ASSERT_EQ(g_results.size(), 21u);
  for (size_t i = 0; i < 20; i++)
    EXPECT_EQ(g_results[i], IDOK) << i;
  EXPECT_EQ(g_results[20], 0) << "no state block was free";
  /* All blocks are free again. */
  Seen seen;
  Drive(&seen, {{WM_KEYDOWN, VK_RETURN}}, g_owner);
  KVMSGBLOCK b = Block(MB_OK, 0, "Again");
  EXPECT_EQ(KV_SHOWMESSAGE(0, g_owner, &b), IDOK);
}

} // namespace
