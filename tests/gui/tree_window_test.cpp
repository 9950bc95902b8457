/*
 * Runs real tree windows inside an MDI area and checks what they paint, what their speed bar
 * holds, which signals they send and how they close and save. A test makes a document in the
 * session, puts a window on it with Show, then acts through widgets or by changing the profile and
 * calling Refresh or UpdateTreeMenus. The window's signals collect in a TMenuState, and its
 * message boxes and dialogs get their answers from a TScriptedDialogs. Those answers have to be
 * queued before the call that asks for them. Profile indexes and list positions differ by one
 * while the main profile has no active trees, which several tests depend on.
 */
#include "app/gui/tree_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/number_box.h"
#include "app/gui/speed_bar.h"
#include "files/tree_file.h"
#include "mapping/map_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "spin/nudge.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// TREVISK_EXAMPLES has to be defined by the build as a string naming the examples folder, without
// a final slash, since one is added here.
std::string Example(const char* name) { return std::string(TREVISK_EXAMPLES) + "/" + name; }

// What the frame hears from a window's menu notifications: the last word on each item.
struct TMenuState {
  // The maps hold the latest value per item. Reading an id that was not announced with operator[]
  // inserts false, so a test that must tell "disabled" from "not heard of" asks count() first.
  std::map<int, bool> enabled;
  std::map<int, bool> checked;
  std::map<int, QString> texts;
  // The lists keep the signals in order, so that a test can look at the last one or count them.
  // back() needs at least one entry.
  std::vector<bool> mapping;
  std::vector<bool> distances;
  std::vector<TTreeFile*> treeActive;
  std::vector<TStatusChild*> treeEditing;

  // The lambdas hold the address of this object, and no context object limits them, so a
  // connection lasts as long as its window. Assigning an empty TMenuState clears what was heard
  // but leaves earlier windows connected.
  void Listen(TTreeWindow& window) {
    QObject::connect(&window, &TStatusChild::enableCommand, [this](int id, bool on) { enabled[id] = on; });
    QObject::connect(&window, &TStatusChild::checkCommand, [this](int id, bool on) { checked[id] = on; });
    QObject::connect(&window, &TStatusChild::renameCommand,
                     [this](int id, const QString& text) { texts[id] = text; });
    QObject::connect(&window, &TStatusChild::mappingEnable, [this](bool on) { mapping.push_back(on); });
    QObject::connect(&window, &TStatusChild::distancesEnable, [this](bool on) { distances.push_back(on); });
    QObject::connect(&window, &TStatusChild::treeActive,
                     [this](TStatusChild*, TTreeFile* document) { treeActive.push_back(document); });
    QObject::connect(&window, &TStatusChild::treeEditing,
                     [this](TStatusChild* editing) { treeEditing.push_back(editing); });
  }
};

class TreeWindowTest : public ::testing::Test {
 protected:
  TreeWindowTest() {
    // Error information and the display buffer are shared beyond the fixture, so what an earlier
    // test left there is cleared first. The area is shown because isVisible() is false for the
    // children of a hidden widget.
    ResetErrorInfo();
    DisplayBuffer().Clear();
    area_.resize(900, 640);
    area_.show();
  }

  // Opens a file of the examples as a new document.
  TTreeFile& Open(const char* name) {
    const TCommandResult result = OpenFile(session_, {Example(name), false});
    EXPECT_TRUE(result.Ok()) << result.Message;
    // The document belongs to session_. Closing its window takes it out of the session, so the
    // reference must not be used after a successful close.
    return *session_.ActiveDocument();
  }
  TTreeFile& Generate(int trees, int leaves) {
    TRandomOptions options;
    options.TreeTotal = trees;
    options.LeafTotal = leaves;
    // The fixed seed makes the trees the same from run to run, which keeps picture comparisons and
    // leaf counts repeatable.
    options.Seed = 11;
    const TCommandResult result = GenerateRandom(session_, options);
    EXPECT_TRUE(result.Ok()) << result.Message;
    return *session_.ActiveDocument();
  }
  // A window on the document inside the MDI area, made active.
  TTreeWindow& Show(TTreeFile& document) {
    // The area takes ownership of the window in addSubWindow, so tests don't delete it. Listen
    // comes before that call and before activation, so that the signals sent while the window
    // becomes active are recorded too.
    auto* window = new TTreeWindow(session_, document, user_);
    menus_.Listen(*window);
    area_.addSubWindow(window);
    window->resize(640, 480);
    window->show();
    area_.setActiveSubWindow(window);
    return *window;
  }
  static TSpeedBar& Bar(const TTreeWindow& window) { return window.SpeedBar(); }
  static QImage Picture(TTreeWindow& window) { return window.TreeArea().grab().toImage(); }
  // The tree area below the speed bar, whose controls change with the focus.
  static QImage TreePicture(TTreeWindow& window) {
    const QImage whole = Picture(window);
    return whole.copy(0, TSpeedBar::kHeight, whole.width(), whole.height() - TSpeedBar::kHeight);
  }

  // Members are destroyed in reverse order. With session_ and user_ declared before area_, the
  // windows that the area owns go while the session and dialogs they refer to still exist.
  TSession session_;
  TScriptedDialogs user_;
  QMdiArea area_;
  TMenuState menus_;
};

TEST_F(TreeWindowTest, TheSpeedBarHoldsItsControlsWhereTheWindowHasThem) {
  TTreeWindow& window = Show(Open("gophers.nex"));
  const TSpeedBar& bar = Bar(window);
  EXPECT_EQ(bar.geometry(), QRect(0, 0, window.TreeArea().width(), TSpeedBar::kHeight));
  struct TCase {
    int id;
    QRect geometry;
  };
  // Rectangles are x, y, width and height within the bar. The spin button at x 126 follows the
  // number box, which covers 50 to 124.
  for (const TCase& c : {TCase{idTreeLabel, {8, 8, 35, 24}}, TCase{idTreeNumber, {50, 6, 75, 24}},
                         TCase{idTreeSpin, {126, 6, 17, 25}}, TCase{idBlockLabel, {150, 8, 50, 24}}}) {
    const QWidget* control = Control(&bar, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(control->geometry(), c.geometry) << c.id;
  }
  EXPECT_EQ(Control<QLabel>(&bar, idTreeLabel)->text(), "Tree");
  EXPECT_EQ(Control<QLabel>(&bar, idBlockLabel)->text(), "Block");
  const QWidget* list = Control<QComboBox>(&bar, idBlockList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->pos(), QPoint(200, 6));
  EXPECT_EQ(list->width(), 160);

  const auto* number = Control<TSpinNumberBox>(&bar, idTreeNumber);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text(), "1");
  EXPECT_EQ(number->maxLength(), 7);
  // Box and spin button have to know each other: the box passes its arrow keys on, and the
  // button's steps show up as the box's text.
  EXPECT_EQ(number->Spin(), Control<Nudge>(&bar, idTreeSpin));
  EXPECT_EQ(number->Spin()->Buddy(), number);
  EXPECT_EQ(number->Spin()->Range(), (NudgeRange{1, 2})) << "the two host trees";

  window.resize(800, 400);
  EXPECT_EQ(bar.width(), window.TreeArea().width()) << "the bar follows the window's width";
  EXPECT_EQ(bar.height(), TSpeedBar::kHeight);
  // The box starts 30 pixels from the left, so taking 60 off the width leaves 30 on the right as
  // well. The height below loses the bar, the 30 above the tree (both within Top) and 30 at the
  // bottom.
  EXPECT_EQ(window.Layout().BoxWidth, window.TreeArea().width() - 60) << "and so does the tree";
  EXPECT_EQ(window.Layout().BoxHeight, window.TreeArea().height() - window.Layout().Top - 30);
}

TEST_F(TreeWindowTest, TheSpeedBarIsARaisedPanel) {
  TTreeWindow& window = Show(Open("primates.nex"));
  const QImage bar = Bar(window).grab().toImage();
  const int w = bar.width(), h = bar.height();
  EXPECT_EQ(bar.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(bar.pixelColor(w - 1, h - 1), QColor(Qt::black));
  // Inside the black outline comes one light line at the top and left and one dark line at the
  // bottom and right. The middle of each side is sampled, so it doesn't matter which colour the
  // corners take.
  EXPECT_EQ(bar.pixelColor(w / 2, 1), QColor(Qt::white));
  EXPECT_EQ(bar.pixelColor(1, h / 2), QColor(Qt::white));
  EXPECT_EQ(bar.pixelColor(w / 2, h - 2), QColor(128, 128, 128));
  EXPECT_EQ(bar.pixelColor(w - 2, h / 2), QColor(128, 128, 128));
  // Twenty pixels from the right edge lies past the controls, the last of which would end at x
  // 360, so this is the bare face of the panel.
  EXPECT_EQ(bar.pixelColor(w - 20, h / 2), QColor(192, 192, 192));
}

TEST_F(TreeWindowTest, TheTitleAndStatusTextAreTheDocuments) {
  TTreeWindow& window = Show(Open("gophers.nex"));
  // The session numbers its documents from 1.
  EXPECT_EQ(window.windowTitle().toStdString(), session_.Title(1));
  EXPECT_TRUE(window.windowTitle().startsWith("Tree - [")) << window.windowTitle().toStdString();
  EXPECT_EQ(window.StatusText(), " Ready (2 trees of which 2 are active)");
  window.Document().Main()->Trees.Deactivate(2);
  // The tree was switched off in the profile and not through the window, so Refresh is how the
  // window is told of it.
  window.Refresh(chProfileChanged);
  EXPECT_EQ(window.StatusText(), " Ready (2 trees of which 1 are active)");

  TTreeWindow& untitled = Show(Generate(5, 6));
  // Untitled numbers start from 0 and count generated documents: the file opened before has its
  // own name and doesn't use up a number, although this is the session's second document.
  EXPECT_EQ(untitled.windowTitle(), "Tree - [Untitled0]");
  EXPECT_EQ(untitled.StatusText(), " Ready (5 trees of which 5 are active)");
}

TEST_F(TreeWindowTest, TheBlockListShowsTheMainProfileOnlyWithActiveTrees) {
  TTreeFile& document = Open("gophers.nex");
  TTreeWindow& window = Show(document);
  QComboBox& list = Bar(window).BlockList();
  const QWidget* label = Control(&Bar(window), idBlockLabel);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.itemText(0), "Trees");
  EXPECT_EQ(list.itemText(1), "lice");
  EXPECT_EQ(list.itemText(2), "BLOCK 2") << "a block without a title";
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_TRUE(list.isVisible());
  EXPECT_TRUE(label->isVisible());

  // Choosing in the list is how the user changes profile. While "Trees" is listed, list position
  // and profile index are equal, so position 2 gives CurrentIndex 2.
  list.setCurrentIndex(2);
  EXPECT_EQ(document.CurrentIndex, 2);
  EXPECT_EQ(Bar(window).TreeSpin().Range(), (NudgeRange{1, 2})) << "the mites' two trees";
  EXPECT_EQ(window.StatusText(), " Ready (2 trees of which 2 are active)");

  // Without active host trees the blocks start at position 0.
  document.Main()->Trees.DeactivateAll();
  window.Refresh(chProfileChanged);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemText(0), "lice");
  // The document still has CurrentIndex 2, but "Trees" has left the list, so profile index 2 is
  // now at position 1.
  EXPECT_EQ(list.currentIndex(), 1) << "still the mites";
  list.setCurrentIndex(0);
  // The same shift applies the other way: position 0 plus one gives profile 1, the lice with their
  // single tree.
  EXPECT_EQ(document.CurrentIndex, 1);
  EXPECT_EQ(window.StatusText(), " Ready (1 trees of which 1 are active)");

  // When the host trees come back (a search fills them), the selection moves down by one.
  document.Main()->Trees.ActivateAll();
  window.Refresh(chTreesChanged);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.itemText(0), "Trees");
  EXPECT_EQ(list.currentIndex(), 1);
  // The profile must stay the same while its position changes. Had the window taken the old
  // position 0 for an index, the host trees would now be selected.
  EXPECT_EQ(document.CurrentIndex, 1);
}

TEST_F(TreeWindowTest, AWindowOnAProfileTheListLeavesOutShowsTheFirstBlock) {
  TTreeFile& document = Open("gophers.nex");
  document.Main()->Trees.DeactivateAll();
  // Index 0 is the main profile, which the list leaves out as it has no active trees. The window
  // has to correct the document when it is built, or list and document would disagree.
  document.CurrentIndex = 0;
  TTreeWindow& window = Show(document);
  EXPECT_EQ(document.CurrentIndex, 1);
  EXPECT_EQ(Bar(window).BlockList().currentIndex(), 0);
  EXPECT_EQ(Bar(window).BlockList().currentText(), "lice");
  EXPECT_EQ(window.StatusText(), " Ready (1 trees of which 1 are active)");
}

TEST_F(TreeWindowTest, WithoutBlocksTheListAndItsLabelAreHidden) {
  TTreeWindow& window = Show(Open("primates.nex"));
  EXPECT_FALSE(Bar(window).BlockList().isVisible());
  EXPECT_FALSE(Control(&Bar(window), idBlockLabel)->isVisible());
  // A control that stays visible shows that the block list is hidden by itself and not along with
  // the whole bar.
  EXPECT_TRUE(Control(&Bar(window), idTreeNumber)->isVisible());
}

TEST_F(TreeWindowTest, TheSpinButtonAndTheNumberBoxStepThroughTheTrees) {
  TTreeFile& document = Generate(4, 8);
  TTreeWindow& window = Show(document);
  // Stepping changes the current tree within this profile, so one reference serves for the whole
  // test.
  TProfile& profile = *document.CurrentProfile();
  TSpinNumberBox& number = Bar(window).TreeNumber();
  Nudge& spin = Bar(window).TreeSpin();
  EXPECT_EQ(spin.Range(), (NudgeRange{1, 4}));
  const QImage first = TreePicture(window);

  // The upper half of the button steps up. A quarter of the height is the middle of that half: for
  // a button of 17 by 25 the point is (8, 6).
  const QPoint upHalf(spin.width() / 2, spin.height() / 4);
  QTest::mousePress(&spin, Qt::LeftButton, {}, upHalf);
  QTest::mouseRelease(&spin, Qt::LeftButton, {}, upHalf);
  EXPECT_EQ(profile.CurrentTreeNumber(), 2);
  EXPECT_EQ(number.text(), "2");
  EXPECT_NE(TreePicture(window), first) << "the second tree is drawn";

  QTest::keyClick(&number, Qt::Key_Up);
  EXPECT_EQ(profile.CurrentTreeNumber(), 3);
  // Two steps down from tree 3 reach tree 1, and the picture must then match the first one pixel
  // for pixel. The third step below is the one that tries to go past the end.
  QTest::keyClick(&number, Qt::Key_Down);
  QTest::keyClick(&number, Qt::Key_Down);
  EXPECT_EQ(profile.CurrentTreeNumber(), 1);
  EXPECT_EQ(TreePicture(window), first);
  QTest::keyClick(&number, Qt::Key_Down);
  EXPECT_EQ(profile.CurrentTreeNumber(), 1) << "no wrapping below the first tree";

  // The old text is selected so that the digit replaces it. Otherwise "4" would join the "1" in
  // the box and make a number out of range.
  number.selectAll();
  QTest::keyClicks(&number, "4");
  QTest::keyClick(&number, Qt::Key_Return);
  EXPECT_EQ(profile.CurrentTreeNumber(), 4);
  EXPECT_EQ(spin.Value(), 4);
  EXPECT_TRUE(user_.messages.empty());

  // A number past the last tree is refused as it is typed.
  number.selectAll();
  QTest::keyClicks(&number, "7");
  EXPECT_EQ(user_.TakeTexts(), std::vector<QString>{"Valid numbers are from 1 to 4"});
  // Return after the refused digit must not move to another tree: the profile stays on tree 4, the
  // last valid choice.
  QTest::keyClick(&number, Qt::Key_Return);
  EXPECT_EQ(profile.CurrentTreeNumber(), 4);
}

TEST_F(TreeWindowTest, TheTreeIsDrawnBelowTheSpeedBarWithReadableLabels) {
  TTreeWindow& window = Show(Open("primates.nex"));
  const TTreeLayout& layout = window.Layout();
  EXPECT_EQ(layout.Left, 30);
  EXPECT_EQ(layout.Top, TSpeedBar::kHeight + 30);
  EXPECT_GT(layout.FontHeight, 8);
  EXPECT_LE(layout.FontHeight, 20);
  const QImage picture = Picture(window);
  // The root's branch starts at the box's left edge, half way down the leaves' column.
  int dark = 0;
  // The whole height of the box is searched, since the exact row depends on how the tree is laid
  // out. A gray value below 64 counts as dark, which leaves out faint edge pixels.
  for (int y = layout.Top; y < layout.Top + layout.BoxHeight; ++y) {
    if (qGray(picture.pixel(layout.Left + 1, y)) < 64) ++dark;
  }
  EXPECT_GT(dark, 0) << "the root's vertical bar";
}

// The first dark or gray pixel of the tree's root bar, along the box's left edge.
QColor RootColour(const QImage& picture, const TTreeLayout& layout) {
  for (int y = layout.Top; y <= layout.Top + layout.BoxHeight; ++y) {
    const QColor colour = picture.pixelColor(layout.Left, y);
    if (colour != QColor(Qt::white)) return colour;
  }
  // White means that nothing was drawn along the edge, so a missing tree fails a comparison with
  // black or gray and is not taken for either.
  return QColor(Qt::white);
}

TEST_F(TreeWindowTest, AnInactiveTreeIsDrawnInGray) {
  TTreeFile& document = Generate(2, 10);
  TTreeWindow& window = Show(document);
  EXPECT_EQ(RootColour(Picture(window), window.Layout()), QColor(Qt::black));
  // Tree 1 is the one on show, so switching it off must change its own drawing. Tree 2 stays
  // active.
  document.CurrentProfile()->Trees.Deactivate(1);
  window.Refresh(chProfileChanged);
  EXPECT_EQ(RootColour(Picture(window), window.Layout()), QColor(127, 127, 127));
  const QImage gray = Picture(window);
  for (int y = 0; y < gray.height(); ++y) {
    for (int x = 0; x < gray.width(); ++x) {
      // The speed bar is skipped because its outline is black whatever the state of the tree. The
      // limit of 100 lies below the gray of 127, and lines blended with the white ground are
      // lighter still. ASSERT stops at the first dark pixel and so avoids thousands of messages.
      if (y >= TSpeedBar::kHeight) {
        ASSERT_GE(qGray(gray.pixel(x, y)), 100) << "nothing black at " << x << "," << y;
      }
    }
  }
}

// Enabled and checked items after activation, for a profile prepared by `prepare`.
struct TMenuCase {
  const char* what;
  // Runs on the new document's profile before there is a window, so the window meets the prepared
  // state from the start.
  std::function<void(TProfile&)> prepare;
  // Lists just the items that the case is about; the others are left unchecked.
  std::map<int, bool> enabled;
  bool distances;
};

TEST_F(TreeWindowTest, TheTreesMenuFollowsTheProfile) {
  const std::vector<TMenuCase> cases = {
      {"five active trees of six leaves",
       [](TProfile&) {},
       {{cmConsensus, true},
        {cmCompareTreeWith, true},
        {cmRemoveDuplicates, true},
        {cmSelect, true},
        {cmQuartets, true},
        {cmNni, true},
        {cmAgreement, true},
        {cmRootedWithOutgroup, false}},
       true},
      {"one active tree",
       [](TProfile& p) {
         // Starting from 2 leaves tree 1 as the single active tree. The items that compare trees
         // go off, but cmSelect stays on, so the user can still change which trees are active.
         for (int i = 2; i <= p.TreeCount(); ++i) p.Trees.Deactivate(i);
       },
       {{cmConsensus, false}, {cmCompareTreeWith, false}, {cmRemoveDuplicates, false}, {cmSelect, true}},
       false},
      {"three active leaves",
       [](TProfile& p) {
         p.SetPresentLeaves(TLeafSet{1, 2, 3});
       },
       {{cmQuartets, false}, {cmConsensus, true}},
       true},
      {"four active leaves",
       [](TProfile& p) {
         // A quartet takes four leaves, so this is the smallest set that enables cmQuartets; the
         // case before has one leaf fewer. Leaf 5 in place of 4 shows that the number of leaves
         // counts and not their range.
         p.SetPresentLeaves(TLeafSet{1, 2, 3, 5});
       },
       {{cmQuartets, true}},
       true},
      {"trees not fully resolved",
       [](TProfile& p) { p.SetFlags(pfFullyResolved, false); },
       {{cmNni, false}, {cmAgreement, false}},
       true},
  };
  for (const TMenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeFile& document = Generate(5, 6);
    c.prepare(*document.CurrentProfile());
    // Forgets what the windows of earlier cases sent. This has to come before Show, or the signals
    // of the new window would be lost as well.
    menus_ = {};
    TTreeWindow& window = Show(document);
    // The window of the case before is still connected and may speak when it loses activation.
    // This call makes the new window the last to report its items.
    window.UpdateTreeMenus();
    for (const auto& [id, on] : c.enabled) {
      // Without this check an item that was not announced would read as false and pass where the
      // case expects it disabled.
      ASSERT_TRUE(menus_.enabled.count(id)) << id;
      EXPECT_EQ(menus_.enabled[id], on) << id;
    }
    ASSERT_FALSE(menus_.distances.empty());
    EXPECT_EQ(menus_.distances.back(), c.distances);
    ASSERT_FALSE(menus_.mapping.empty());
    EXPECT_FALSE(menus_.mapping.back()) << "the main profile maps nothing";
  }
}

TEST_F(TreeWindowTest, TheRootingItemsAreCheckedByTheProfilesRooting) {
  TTreeFile& document = Generate(3, 6);
  TTreeWindow& window = Show(document);
  // The rooted case comes back at the end to see that cmRooted is checked again and cmUnrooted
  // cleared, not just the first change from the initial state.
  for (const auto& [rooting, item] :
       {std::pair{rsRooted, cmRooted}, std::pair{rsUnrooted, cmUnrooted}, std::pair{rsRooted, cmRooted}}) {
    document.CurrentProfile()->SetRooting(rooting);
    window.UpdateTreeMenus();
    for (int id : {cmRooted, cmUnrooted, cmRootedWithOutgroup}) {
      EXPECT_EQ(menus_.checked[id], id == item) << id << " for rooting " << rooting;
    }
  }
}

TEST_F(TreeWindowTest, MappingIsOfferedForBlocksWithEnoughHosts) {
  TTreeFile& document = Open("gophers.nex");
  TTreeWindow& window = Show(document);
  EXPECT_FALSE(menus_.mapping.back()) << "the host trees";
  struct TCase {
    const char* what;
    TLeafSet hosts;  // the host leaves left active
    bool reconcile;
    bool pruneEach;
  };
  // The cases stand on both sides of two limits. Reconciling and mapping need three hosts, pruning
  // each leaf needs four: three hosts pass the first limit and fail the second, and two hosts fail
  // both.
  for (const TCase& c : {TCase{"all six hosts", TLeafSet{1, 2, 3, 4, 5, 6}, true, true},
                         TCase{"four hosts", TLeafSet{1, 2, 3, 4}, true, true},
                         TCase{"three hosts", TLeafSet{1, 5, 6}, true, false},
                         TCase{"two hosts", TLeafSet{1, 6}, false, false}}) {
    SCOPED_TRACE(c.what);
    // The host leaves change in the main profile, not in the lice's own. The choice of the block
    // on the next line makes the window work out its items again, so no Refresh is needed here.
    document.Main()->SetPresentLeaves(c.hosts);
    Bar(window).BlockList().setCurrentIndex(1);
    TProfile& lice = *document.CurrentProfile();
    ASSERT_EQ(lice.Title, "lice");
    EXPECT_EQ(HostCount(lice, *document.Main()), c.hosts.Count()) << "every host carries a louse";
    EXPECT_TRUE(menus_.mapping.back());
    EXPECT_EQ(menus_.enabled[cmReconcile], c.reconcile);
    EXPECT_EQ(menus_.enabled[cmMapAll], c.reconcile);
    EXPECT_EQ(menus_.enabled[cmPruneEachLeaf], c.pruneEach);
    // Going back to the host trees turns mapping off, and it also prepares the next case: a combo
    // box reports a change of index only when the index differs, so choosing 1 again would do
    // nothing.
    Bar(window).BlockList().setCurrentIndex(0);
    EXPECT_FALSE(menus_.mapping.back());
  }
  // Without active host trees nothing is known of the hosts: every mapping command is offered.
  document.Main()->SetPresentLeaves(TLeafSet{1, 6});
  // Hosts 1 and 6 alone would disable these commands, as in the last case above. With the host
  // trees inactive, that leaf set must no longer count.
  document.Main()->Trees.DeactivateAll();
  window.Refresh(chProfileChanged);
  // Position 0 now means the lice, because the main profile has left the list; the title check
  // below confirms it.
  Bar(window).BlockList().setCurrentIndex(0);
  ASSERT_EQ(document.CurrentProfile()->Title, "lice");
  EXPECT_TRUE(menus_.enabled[cmReconcile]);
  EXPECT_TRUE(menus_.enabled[cmMapAll]);
  EXPECT_TRUE(menus_.enabled[cmPruneEachLeaf]);
}

TEST_F(TreeWindowTest, ActivationMakesTheDocumentActiveAndTellsTheFrame) {
  TTreeFile& first = Open("primates.nex");
  TTreeWindow& one = Show(first);
  TTreeFile& second = Generate(3, 5);
  TTreeWindow& two = Show(second);
  EXPECT_EQ(session_.ActiveNumber(), 2);
  ASSERT_FALSE(menus_.treeActive.empty());
  EXPECT_EQ(menus_.treeActive.back(), &second);

  // The texts heard so far are dropped, so the Undo text checked below must come from this change
  // of window.
  menus_.texts.clear();
  area_.setActiveSubWindow(&one);
  EXPECT_EQ(session_.ActiveNumber(), 1) << "the Trees menu acts on the active window's document";
  EXPECT_EQ(menus_.treeActive.back(), &first);
  EXPECT_EQ(menus_.texts[cmUndo], "Undo\tAlt+BkSp") << "from the window left";
  EXPECT_FALSE(menus_.enabled[cmUndo]);
  EXPECT_FALSE(menus_.checked[cmEditTree]);
  EXPECT_TRUE(menus_.treeEditing.empty());

  // While editing, the frame hears of the editor instead.
  two.SetEditing(true);
  area_.setActiveSubWindow(&two);
  ASSERT_EQ(menus_.treeEditing.size(), 1u);
  EXPECT_EQ(menus_.treeEditing.back(), &two);
  EXPECT_TRUE(menus_.checked[cmEditTree]);
  // An editing window doesn't send treeActive, so the last document heard of is still that of the
  // other window.
  EXPECT_EQ(menus_.treeActive.back(), &first);
  area_.setActiveSubWindow(&one);
  ASSERT_EQ(menus_.treeEditing.size(), 2u);
  // A null pointer tells the frame that no editor is active once the editing window is left.
  EXPECT_EQ(menus_.treeEditing.back(), nullptr);
  two.SetEditing(false);
}

TEST_F(TreeWindowTest, AWindowIsCompatibleWithADocumentSharingMoreThanTwoLabels) {
  TTreeWindow& window = Show(Generate(3, 6));
  EXPECT_FALSE(window.IsCompatible());
  // The smaller document has three leaves, whose labels also occur among the six here: three is
  // just over the limit of two. ProfileActive gives the answer and also stores it, and
  // IsCompatible reads it back until the next call.
  EXPECT_TRUE(window.ProfileActive(Generate(2, 3)));
  EXPECT_TRUE(window.IsCompatible());
  EXPECT_FALSE(window.ProfileActive(Open("gophers.nex"))) << "no gopher among the generated leaves";
  EXPECT_FALSE(window.IsCompatible());
}

TEST_F(TreeWindowTest, ClosingWhileEditingIsRefused) {
  TTreeWindow& window = Show(Open("primates.nex"));
  window.SetEditing(true);
  EXPECT_FALSE(window.close());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Caption, "TREVISK");
  EXPECT_EQ(user_.messages[0].Text,
            "You must exit the tree editor before closing a Tree window.\n\n"
            "(Choose the Edit | Tree command to close the editor.)");
  // A refused close must leave the document in the session, as the window still works on it.
  EXPECT_EQ(session_.DocumentCount(), 1);
  window.SetEditing(false);
}

TEST_F(TreeWindowTest, AnUnmodifiedDocumentClosesWithoutAQuestion) {
  TTreeWindow& window = Show(Open("primates.nex"));
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(user_.messages.empty());
  // Closing the window removes its document too; there is no separate step for that.
  EXPECT_EQ(session_.DocumentCount(), 0);
}

TEST_F(TreeWindowTest, AModifiedDocumentAsksBeforeClosing) {
  struct TCase {
    TAnswer answer;
    bool closed;
  };
  for (const TCase& c : {TCase{TAnswer::Cancel, false}, TCase{TAnswer::No, true}}) {
    // A session for each case starts the untitled count from 0 again, so the expected name is the
    // same in both.
    TSession session;
    TRandomOptions options;
    options.LeafTotal = 5;
    options.Seed = 3;
    ASSERT_TRUE(GenerateRandom(session, options).Ok());
    ASSERT_TRUE(GenerateRandom(session, options).Ok());
    ASSERT_EQ(session.UntitledCount(), 2);
    TScriptedDialogs user;
    auto* window = new TTreeWindow(session, *session.Document(1), user);
    area_.addSubWindow(window);
    window->show();
    // close() asks its question before it returns, so the answer has to be waiting.
    user.Answer(c.answer);
    EXPECT_EQ(window->close(), c.closed);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Text, "Tree(s) in file (Untitled1) has been modified. Save?")
        << "the count less one, whichever window it is";
    EXPECT_EQ(user.messages[0].Buttons, TMessageButtons::YesNoCancel);
    EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Question);
    EXPECT_EQ(session.DocumentCount(), c.closed ? 1 : 2);
    EXPECT_EQ(session.UntitledCount(), c.closed ? 1 : 2);
    // After Cancel the window is still alive and refers to session and user, which end with this
    // pass of the loop, while area_ lives until the fixture goes. It is deleted here so that it
    // does not outlast them.
    if (!c.closed) delete window;
  }
}

// The Save As dialog is given `name`, or cancelled when it is empty.
void ChooseFile(TScriptedDialogs& user, const QString& name) {
  // This merely registers the handler, which runs later when the dialog opens. The name is
  // captured by value because the caller's string may be gone by then.
  user.OnDialog("PROFILE_SAVE_AS_DIALOG", [name](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "File Save As");
    if (name.isEmpty()) {
      dialog.reject();
    } else {
      // The cast is unchecked: the dialog registered under this name has to be a QFileDialog.
      static_cast<QFileDialog&>(dialog).selectFile(name);
      dialog.accept();
    }
    return dialog.result();
  });
}

TEST_F(TreeWindowTest, SavingAsClosesAModifiedDocumentOnlyWhenItWasSaved) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trevisk_tree_window";
  // A failed run can leave its folder behind, so it is removed before use as well as at the end.
  // Each of the saving tests has a folder name of its own and can't disturb the others.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  TTreeWindow& window = Show(Generate(3, 6));
  // One close takes two replies here: Yes to the question about saving, then the Save As dialog.
  // Cancelling the second counts as not saved, so the window stays open.
  user_.Answer(TAnswer::Yes);
  ChooseFile(user_, QString());
  EXPECT_FALSE(window.close()) << "Save As cancelled";
  EXPECT_EQ(session_.DocumentCount(), 1);

  const QString file = QString::fromStdString((folder / "Saved.nex").string());
  user_.Answer(TAnswer::Yes);
  ChooseFile(user_, file);
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(std::filesystem::exists(folder / "Saved.nex"));
  EXPECT_EQ(session_.DocumentCount(), 0);
  EXPECT_EQ(session_.UntitledCount(), 0);
  // Shows that both questions and both dialogs really came up. A reply left over would mean that a
  // step had been skipped.
  EXPECT_TRUE(user_.AllUsed());
  std::filesystem::remove_all(folder);
}

TEST_F(TreeWindowTest, SaveAsOverAnExistingFileOnlyWhenTheUserSaysSo) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trevisk_tree_window_over";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const QString file = QString::fromStdString((folder / "old.nex").string());
  { std::ofstream(file.toStdString()) << "#NEXUS\n"; }
  TTreeWindow& window = Show(Generate(3, 6));
  user_.Answer(TAnswer::No);
  user_.OnDialog("PROFILE_SAVE_AS_DIALOG", [file](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(file);
    // accept() raises the overwrite question while the dialog is still open, and the No queued
    // above answers it. The dialog then remains until reject() ends it, which makes SaveAs return
    // false.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another name";
    dialog.reject();
    return dialog.result();
  });
  EXPECT_FALSE(window.SaveAs());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "Overwrite existing " + file + " ?");
  // Seven bytes are the six characters of "#NEXUS" and the newline; saved trees would make the
  // file longer.
  EXPECT_EQ(std::filesystem::file_size(folder / "old.nex"), 7u) << "the old file is as it was";
  EXPECT_EQ(window.windowTitle(), "Tree - [Untitled0]");
  EXPECT_TRUE(session_.Modified(1));
  std::filesystem::remove_all(folder);
}

TEST_F(TreeWindowTest, SaveAsRetitlesTheWindowAndSaveWritesToTheSameFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trevisk_tree_window_save";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  TTreeWindow& window = Show(Generate(3, 6));
  std::vector<QString> posted;
  // Connected after Show, so the list starts empty and holds just the texts sent by the two
  // commands below.
  QObject::connect(&window, &TStatusChild::statusText,
                   [&posted](const QString& text) { posted.push_back(text); });
  const QString file = QString::fromStdString((folder / "Random.NEX").string());
  ChooseFile(user_, file);
  EXPECT_TRUE(window.Command(cmFileSaveAs));
  EXPECT_EQ(posted,
            (std::vector<QString>{" Saving to NEXUS file...", " Ready (3 trees of which 3 are active)"}));
  // The title shows the whole path in lower case, while FileName keeps the case that was chosen.
  // The extension in capitals makes the difference visible.
  EXPECT_EQ(window.windowTitle(), "Tree - [" + file.toLower() + "]");
  EXPECT_FALSE(session_.Modified(1));
  EXPECT_EQ(window.Document().FileName, file.toStdString());

  // Save As may already have written this file, so it is removed first: its presence after
  // cmFileSave then proves that the plain save wrote it. Removing a file that isn't there is no
  // error.
  std::filesystem::remove(folder / "Random.tvs");
  EXPECT_TRUE(window.Command(cmFileSave)) << "no dialog: the document has its name";
  EXPECT_TRUE(std::filesystem::exists(folder / "Random.tvs"));
  EXPECT_EQ(posted[2], " Writing object to TVS stream...") << "the text is saved already";
  // Command returns false for an id it doesn't handle, which leaves the command to the frame.
  EXPECT_FALSE(window.Command(cmExit)) << "the frame's commands are not the window's";
  EXPECT_TRUE(user_.AllUsed());
  std::filesystem::remove_all(folder);
}

}  // namespace
