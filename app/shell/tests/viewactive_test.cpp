/* What the frame reads of the active view and of a selection comes from
 * the records: a table of document states and the answers. */
#include "docfixture.h"
#include "shellfixture.h"
#include "viewactive.h"
#include "viewwnd.h"

#include <functional>

TEST_F(ShellTest, ActiveViewQuestionsReadTheRecords) {
  TestDocs docs;
  const struct {
    const char *what;
    short type;
    std::function<void(DOCRECORD &)> change;
    BOOL lifted, partial, partialIndexed;
    short selKind;
    BOOL marquee;
  } cases[] = {
      {"plain RGB", DOC_RGB, [](DOCRECORD &) {}, FALSE, FALSE, FALSE, 0, FALSE},
      {"lifted", DOC_RGB, [](DOCRECORD &d) { d.floating = 3, d.floatingLifted = 1, d.selKind = 1; }, TRUE, FALSE,
       FALSE, 1, FALSE},
      {"floating not lifted", DOC_RGB, [](DOCRECORD &d) { d.floating = 3, d.selKind = 2, d.marqueeState = 1; },
       FALSE, FALSE, FALSE, 2, TRUE},
      {"partial gray", DOC_GRAY, [](DOCRECORD &d) { d.partialWhole = 5; }, FALSE, TRUE, FALSE, 0, FALSE},
      {"partial 16 colours", DOC_INDEXED16, [](DOCRECORD &d) { d.partialWhole = 5; }, FALSE, TRUE, TRUE, 0, FALSE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    short doc = docs.Make(c.type);
    ViewWnd.active = docs.Window(doc);
    /* Fields only, no buffers behind them; put back below, so that the
     * fixture frees nothing that is not there. */
    TestDocs::Edit(doc, c.change);
    EXPECT_EQ(ViewActiveFloatingLifted(), c.lifted);
    EXPECT_EQ(ViewActivePartialEdit(), c.partial);
    EXPECT_EQ(ViewActivePartialEditIndexed(), c.partialIndexed);
    EXPECT_EQ(ViewActiveDocType(), c.type);
    EXPECT_EQ(DocSelKind(doc), c.selKind);
    EXPECT_EQ(DocHasSelection(doc), c.selKind != 0);
    EXPECT_EQ(DocMarqueeShown(doc), c.marquee);
    EXPECT_FALSE(ViewActiveIsMaximised());
    TestDocs::Edit(doc, [](DOCRECORD &d) { d.floating = -1, d.partialWhole = 0; });
  }
  ViewWnd.active = 0;
  EXPECT_EQ(ViewActiveDocType(), 0);
  EXPECT_FALSE(ViewActiveShowsRulers());
  EXPECT_EQ(DocSelKind(-3), 0);
}
