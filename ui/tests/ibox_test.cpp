// The suite's message box on the offscreen platform: layout, keys, modal and modeless
// boxes, progress, the error report, and the scripted-answer seam inside this process
// and across processes.

#include "ui/MV_IBOX.h"
#include "ui/fwstart.h"

#include "platform/engine/c4.h"
#include "platform/engine/index.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// Lets a QString be streamed into a gtest failure message, which takes std::string but has no
// printer for QString.
std::string str(const QString& s) { return s.toStdString(); }

// Shared fixture for two ways of answering a box. With the seam disabled, a test queues its keys
// or clicks through whenShown and then opens a modal box, whose wait runs them. With the seam
// enabled, the test queues answers first and the box takes them without a person. Both ways work
// on the single form returned by ib7form(), so state left on it by one box is visible to the next.
class Ib7Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because Qt needs its application object before a widget can be built.
        forms::testing::app();
        resetProgramForTests();
        // Installs no event handler, and an end callback that counts instead of ending the test
        // process. The callback holds this fixture, so it is valid just for the life of the test.
        registerProgram(nullptr, [this] { ++ends; });
        // Tests start with the seam off; a test that wants scripted answers turns it on itself.
        ib7seam::disable();
    }
    void TearDown() override
    {
        // A modeless box outlives the call that opened it, so it is closed here even when an
        // assertion left the test early.
        ib7close();
        ib7seam::disable();
    }
    // Runs `act` once the modal box is on screen (inside its wait).
    static void whenShown(std::function<void(InfoBoxFrm&)> act)
    {
        // Must be called before the box is opened. The zero timer cannot fire until an event loop
        // runs, and the next loop is the modal wait inside ib7show or its relatives. `act` is
        // copied into the timer because this function returns long before it runs. Tests may
        // capture their locals by reference, since the opening call blocks until the box is
        // answered.
        QTimer::singleShot(0, [act] {
            forms::testing::processEvents();
            act(ib7form());
        });
    }
    // Gives the indexes of the visible buttons in rising order, so it can be compared with a
    // literal list. Index b here is bit b of ib7buttonMask: mask 9 is 1 + 8, which means buttons 0
    // and 3.
    static QList<int> visibleButtons(InfoBoxFrm& box)
    {
        QList<int> v;
        for (int b = 0; b < 5; ++b)
            if (box.iBut[b]->visible()) v << b;
        return v;
    }
    // Number of times the program's end callback ran in this test.
    int ends = 0;
};

// One character more than the 450 of the ShowDescription case. That case expects a base size of
// 5100 x 3300, while a box with this text expects 6200 x 4500.
const QString kLong451 = QString(451, QLatin1Char('x'));

// --- Modal question box driven by keys ----------------------------------------------

struct KeyCase {
    // The key sent while the box waits.
    Qt::Key key;
    // Expected both as the result of the call and from ib7lastAnswer() afterwards.
    ib7Answer answer;
};

// gtest finds this by argument type and uses it to describe the parameter when a case fails.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "key " << int(c.key) << " answer " << c.answer; }

// Names are looked up by position, so their order must match the Values list of the Keys suite. A
// fifth case needs a fifth name, or the index runs past the array.
std::string keyCaseName(const ::testing::TestParamInfo<KeyCase>& info)
{
    static const char* const kNames[] = {"Space", "Backspace", "Enter", "Esc"};
    return kNames[info.index];
}

class Ib7QuestionKeys : public Ib7Test, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(Ib7QuestionKeys, YesNoBoxWithLongDescription)
{
    const KeyCase c = GetParam();
    // The checks sit in a callback, so a box that returned without running it would pass them
    // unnoticed. This flag, tested after the call, rules that out.
    bool checked = false;
    whenShown([&](InfoBoxFrm& box) {
        checked = true;
        EXPECT_TRUE(box.visible());
        EXPECT_TRUE(box.topmost());
        EXPECT_EQ(box.window()->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(visibleButtons(box), (QList<int>{1, 2}));
        EXPECT_TRUE(box.iDesc->visible());
        // 6200 x 4500 plus up to 10 %, to a pixel.
        EXPECT_GE(box.width(), 6200 - 15);
        // 6820 is 6200 plus its tenth, and 4950 below is 4500 plus its tenth; the 15 on either
        // side is the one pixel of slack.
        EXPECT_LE(box.width(), 6820 + 15);
        EXPECT_GE(box.height(), 4500 - 15);
        EXPECT_LE(box.height(), 4950 + 15);
        // Sent last, because the key answers the box and ends the wait.
        forms::testing::FormDriver(box).key(c.key);
    });
    EXPECT_EQ(ib7show(4, QStringLiteral("Czy zapisać dokument?"), kLong451), c.answer);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ib7form().visible());
    EXPECT_EQ(ib7lastAnswer(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Keys, Ib7QuestionKeys,
                         ::testing::Values(KeyCase{Qt::Key_Space, IB7_YES}, KeyCase{Qt::Key_Backspace, IB7_NO},
                                           KeyCase{Qt::Key_Return, IB7_YES}, KeyCase{Qt::Key_Escape, IB7_NO}),
                         keyCaseName);

TEST_F(Ib7Test, ButtonMasksAndAnswersBySet)
{
    // Entry n is the mask for button set n, with bit b standing for button b. Set 2 gives 14 = 2 +
    // 4 + 8, so buttons 1, 2 and 3. Set 8 gives 22 = 2 + 4 + 16, so buttons 1, 2 and 4. Sets 11 to
    // 15 have no buttons.
    const int masks[16] = {1, 9, 14, 14, 6, 6, 8, 17, 22, 18, 16, 0, 0, 0, 0, 0};
    // The extra 0x140 shows that the low four bits alone choose the set, whatever flags stand
    // above them.
    for (int set = 0; set < 16; ++set) EXPECT_EQ(ib7buttonMask(set | 0x140), masks[set]) << set;
    // The low four bits of -32762 are 6 in two's complement, so it selects set 6 and its mask 8,
    // which is button 3.
    EXPECT_EQ(ib7buttonMask(-32762), 8); // modeless Cancel
    // The same button answers differently from set to set: button 2 gives 3 in set 2 and 7 in sets
    // 3 and 5. The tables also cover buttons that the set's mask leaves hidden, such as button 0
    // in set 2.
    const ib7Answer set2[5] = {1, 4, 3, 5, 8}, set3[5] = {1, 6, 7, 2, 8}, set5[5] = {1, 4, 7, 2, 8};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(ib7answerOf(b, 2), set2[b]);
        EXPECT_EQ(ib7answerOf(b, 3), set3[b]);
        EXPECT_EQ(ib7answerOf(b, 5), set5[b]);
    }
}

TEST_F(Ib7Test, ClickingAButtonAnswersIt)
{
    // Button 2 of set 2 stands for answer 3 in the table above, the abort answer expected here.
    whenShown([](InfoBoxFrm& box) { forms::testing::FormDriver(box).click(QStringLiteral("iBut"), 2); });
    EXPECT_EQ(ib7show(2, QStringLiteral("Błąd zapisu")), IB7_ABORT);
}

TEST_F(Ib7Test, EnterInATextAreaBoxAnswersOk)
{
    whenShown([](InfoBoxFrm& box) {
        forms::testing::FormDriver d(box);
        EXPECT_TRUE(box.iText->visible());
        d.type(QStringLiteral("iText"), -1, QStringLiteral("abc"));
        // Return has to close the box even with the focus in a multi-line field. If it went into
        // the text, the result would not be exactly "abc".
        d.key(Qt::Key_Return);
    });
    EXPECT_EQ(ib7text(QStringLiteral("Uwagi"), QString(), QString()), QStringLiteral("abc"));
}

TEST_F(Ib7Test, ModalBoxSetsTheArrowAttachesItsClockAndRestoresThePointer)
{
    // A pointer other than the arrow is set first, so that both the change during the box and the
    // restoring after it can be seen.
    Screen::setMousePointer(mousePointer::Hourglass);
    // Start values that the checks below do not accept, so a callback that did not run fails the
    // test.
    int during = -1, clock = 0;
    whenShown([&](InfoBoxFrm& box) {
        during = Screen::mousePointer();
        clock = tim7clockForm();
        // Gives the clock an action to wait for while the box is open; the box's own timer is then
        // expected to be running.
        tim7putAction(QStringLiteral("ODSWIEZ"), 1000);
        EXPECT_TRUE(box.timer1->enabled());
        forms::testing::FormDriver(box).key(Qt::Key_Return);
    });
    EXPECT_EQ(ib7show(0, QStringLiteral("Zapisano")), IB7_OK);
    EXPECT_EQ(during, mousePointer::Arrow);
    EXPECT_EQ(clock, -10);
    EXPECT_FALSE(ib7form().timer1->enabled()); // the unloaded box keeps no clock running
    EXPECT_EQ(Screen::mousePointer(), mousePointer::Hourglass);
    // The pointer is shared by the whole process, so it is put back for the tests that follow.
    Screen::setMousePointer(mousePointer::Default);
}

TEST_F(Ib7Test, AModalBoxLetsTheProgramsIndexHoldsGoBeforeItWaits)
{
    // A program that holds an index for a long operation never keeps other workstations
    // waiting on a person: the box lets the hold go before it waits for the answer.
    QTemporaryDir dir;
    CODE4* c = d4init_v();
    // Field and tag lists carry no count; the entry with a null name ends them.
    const FIELD4INFO fields[] = {{"ID", 'C', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"TID", "ID", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* d = d4create(c, (dir.path() + "/HOLD").toStdString().c_str(), fields, tags);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4holdIndexes(d), 1);
    // Starts as true, so the test passes only if the callback ran and really found the hold gone.
    bool heldDuring = true;
    whenShown([&](InfoBoxFrm& box) {
        // Read inside the wait. Checking after ib7show returned could not tell a release before
        // the wait from one after the answer.
        heldDuring = d->indexes().front()->held();
        forms::testing::FormDriver(box).key(Qt::Key_Return);
    });
    EXPECT_EQ(ib7show(0, QStringLiteral("Zapisano")), IB7_OK);
    EXPECT_FALSE(heldDuring);
    // Closes the table while its temporary directory still exists; `dir` removes the directory
    // when it leaves scope.
    code4initUndo(c);
}

TEST_F(Ib7Test, BoxOpenedInsideAModalWaitReplacesItAndBothReturn)
{
    // No answer has this start value among those tested here, so the final check shows that the
    // inner call returned one.
    ib7Answer inner = -1;
    QString innerTitle;
    whenShown([&](InfoBoxFrm&) {
        // Queued from inside the outer wait, but it fires in the wait of the inner box opened just
        // below. By then the shared form carries the inner title, and Backspace answers the inner
        // question.
        QTimer::singleShot(0, [&] {
            forms::testing::processEvents();
            innerTitle = ib7form().iTitle1->caption();
            forms::testing::FormDriver(ib7form()).key(Qt::Key_Backspace);
        });
        inner = ib7show(4, QStringLiteral("Pytanie z zegara"));
    });
    // The outer box has set 1, mask 9, with no button for "no". It still returns IB7_NO, because
    // the inner box took over the form and its answer ends both calls.
    EXPECT_EQ(ib7show(1, QStringLiteral("Pytanie pierwsze")), IB7_NO);
    EXPECT_EQ(inner, IB7_NO);
    EXPECT_EQ(innerTitle, QStringLiteral("Pytanie z zegara"));
    EXPECT_FALSE(ib7form().visible());
}

TEST_F(Ib7Test, CloseDuringAModalWaitReturnsNoAnswer)
{
    whenShown([](InfoBoxFrm&) { ib7close(); });
    // Closing without a button or key still ends the wait, and the caller gets IB7_NONE rather
    // than a guess at "no", although set 4 is a yes/no question.
    EXPECT_EQ(ib7show(4, QStringLiteral("Pytanie")), IB7_NONE);
}

TEST_F(Ib7Test, LayoutOfAnInputBoxWithDescription)
{
    ib7seam::enable();
    ib7seam::answer(IB7_OK);
    // The seam calls this once the box is laid out and before the scripted answer closes it, so
    // positions are read from a live form. It must be set before the box is opened.
    ib7seam::onShown([](InfoBoxFrm& b) {
        const int tx = Screen::twipsPerPixelX();
        EXPECT_EQ(b.iType->caption(), QStringLiteral("1313")); // 0x521
        // 0x521 ends in 1, so set 1 applies: mask 9, buttons 0 and 3.
        EXPECT_EQ(visibleButtons(b), (QList<int>{0, 3}));
        // The buttons stand in a column at the right edge, 10 % of a height apart.
        EXPECT_EQ(b.iBut[0]->left(), b.iBut[3]->left());
        // Positions are in twips and get rounded to whole pixels, hence the tolerance of one
        // pixel, tx. The buttons' right edge is expected one pixel beyond the client width.
        EXPECT_NEAR(b.iBut[0]->left() + b.iBut[0]->width(), b.scaleWidth() + tx, tx);
        EXPECT_NEAR(b.iBut[3]->top() - b.iBut[0]->top(), 545, tx);
        EXPECT_NEAR(b.panel0->width(), b.scaleWidth() - (1005 - tx) + 2 * tx, tx);
        EXPECT_TRUE(b.iIcon->visible());
        EXPECT_NEAR(b.iFlood->left(), 210, tx);
        EXPECT_NEAR(b.iFlood->top(), 1170, tx);
        EXPECT_NEAR(b.iFlood->width(), b.panel0->width() - 520, tx);
        EXPECT_TRUE(b.iInput->visible());
        EXPECT_FALSE(b.iText->visible());
        EXPECT_NEAR(b.iDesc->top(), 1470, tx);
        EXPECT_NEAR(b.iTitle1->left(), 945, tx);
        // iTitle0 is a second copy of the title, one pixel to the right of iTitle1. It is hidden
        // here, yet its caption and place are kept in step.
        EXPECT_NEAR(b.iTitle0->left(), 945 + tx, tx);
        EXPECT_FALSE(b.iTitle0->visible());
        EXPECT_EQ(b.iTitle0->caption(), b.iTitle1->caption());
    });
    ib7input(QStringLiteral("Nowa nazwa"), QStringLiteral("Podaj nazwę magazynu"), QString());
}

TEST_F(Ib7Test, ABoxAskedWithSizeZeroTakesTheSizeItsTextsNeed)
{
    const QString title = QStringLiteral("Informacja o edycji bieżącego dokumentu");
    const QString desc = QStringLiteral("Sygnatura osoby ostanio edytującej dokument: \n\rANNA KOWALSKA\n\r\n\r"
                                        "Data ostaniej modyfikacji: 18.12.2026  (10:15)\n\rLiczba edycji: 3");
    ib7seam::enable();
    ib7seam::answer(IB7_OK);
    ib7seam::onShown([&](InfoBoxFrm& b) {
        // 4500 x 1380 is the least size accepted for a box that measures its own texts, and the
        // screen is the most.
        EXPECT_GE(b.width(), 4500);
        EXPECT_GE(b.height(), 1380);
        EXPECT_LE(b.width(), Screen::width());
        EXPECT_LE(b.height(), Screen::height());
        EXPECT_TRUE(b.iDesc->visible());
        // The texts fit: the widest description line beside the button column, every
        // wrapped line above the box's bottom.
        const QFontMetrics fm = b.iDesc->widget()->fontMetrics();
        const int tx = Screen::twipsPerPixelX(), ty = Screen::twipsPerPixelY();
        // Font metrics are in pixels and form sizes in twips, so the measured width is multiplied
        // by tx before comparing.
        EXPECT_GE(b.iDesc->width(),
                  fm.horizontalAdvance(QStringLiteral("Sygnatura osoby ostanio edytującej dokument: ")) * tx);
        // Wraps the text at the label's real width inside a rectangle too tall to limit it, so the
        // result is the height needed. The carriage returns are removed because the texts break
        // lines with LF CR and the LF alone already makes the break.
        const int lines = fm.boundingRect(QRect(0, 0, b.iDesc->width() / tx, 100000), Qt::TextWordWrap,
                                          QString(desc).remove(QLatin1Char('\r')))
                              .height();
        EXPECT_GE(b.iDesc->height(), lines * ty);
        EXPECT_TRUE(b.iBut[0]->visible());
        EXPECT_LE(b.iBut[0]->top() + b.iBut[0]->height(), b.scaleHeight() + ty);
    });
    // The two zeros ask the box to work out its own width and height.
    ib7box(160 | IB7_DESC, title, desc, 0, 0);
    // Shows that the box used up the queued answer, and so really was shown and answered.
    EXPECT_EQ(ib7seam::pendingAnswers(), 0);
}

struct SizeCase {
    const char* name;
    // Opens the box through the operation under test. It runs inside the test body, after the seam
    // has been set up.
    std::function<void()> open;
    // The complete flags expected in the seam's record, including those the operation adds by
    // itself.
    ib7Flags flags;
    // Base size in twips. The box may come out up to a tenth larger in each direction.
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class Ib7Sizes : public Ib7Test, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(Ib7Sizes, FlagsAndSizeOfTheThinOperations)
{
    const SizeCase& c = GetParam();
    ib7seam::enable();
    // Lets every modal operation return although no answer is queued for it.
    ib7seam::setDefault(IB7_NONE);
    QRect seen;
    // A modal box is already gone when its operation returns, so its size has to be caught while
    // it is shown.
    ib7seam::onShown([&](InfoBoxFrm& b) { seen = QRect(0, 0, b.width(), b.height()); });
    c.open();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& box = ib7seam::boxes()[0];
    EXPECT_EQ(box.flags, c.flags);
    // A modeless box is still open after the call, so its size is read from the form itself.
    if (box.kind != QStringLiteral("modal")) seen = QRect(0, 0, ib7form().width(), ib7form().height());
    EXPECT_GE(seen.width(), c.width - 15);
    // For a base of 5100 the limit is 5100 * 11 / 10 = 5610, plus one pixel.
    EXPECT_LE(seen.width(), c.width * 11 / 10 + 15);
    EXPECT_GE(seen.height(), c.height - 15);
    EXPECT_LE(seen.height(), c.height * 11 / 10 + 15);
}

std::string sizeCaseName(const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; }

const QString kT = QStringLiteral("Tytuł");
const QString kD = QStringLiteral("Opis");

// Each case checks which bits an operation adds. ib7show adds 0x1000, and 0x100 when there is a
// description: 0x95 becomes 0x1195. ib7input expects 0x421 without a description and 0x521 with
// one. A description of blanks counts as none, so both wait cases without real text expect -16305.
// Case names become gtest names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Operations, Ib7Sizes,
    ::testing::Values(
        SizeCase{"ShowShortTitle", [] { ib7show(0, kT); }, 0x1000, 5100, 1935},
        SizeCase{"ShowLongTitle", [] { ib7show(1, QString(114, QLatin1Char('t'))); }, 0x1001, 7100, 1935},
        SizeCase{"ShowDescription", [] { ib7show(0x95, kT, QString(450, QLatin1Char('d'))); }, 0x1195, 5100, 3300},
        SizeCase{"ShowModalMask", [] { ib7show(-2, kT); }, 0x7FFE | 0x1000, 5100, 1935},
        SizeCase{"ShowNotice", [] { ib7show(-1, kT); }, -32497 | 0x1000, 5100, 1935},
        SizeCase{"Ask", [] { ib7ask(kT, 4); }, 4, 6000, 1530},
        SizeCase{"Msg", [] { ib7msg(kT, 0x90); }, 0x90, 6000, 1380},
        SizeCase{"MsgSizedDefaults", [] { ib7msgSized(kT, 0, 0, 0); }, 0, 6000, 1380},
        SizeCase{"MsgSized", [] { ib7msgSized(kT, 0, 8000, 2000); }, 0, 8000, 2000},
        SizeCase{"Note", [] { ib7note(kT); }, 0, 6000, 1600},
        SizeCase{"Input", [] { ib7input(kT, QString(), QString()); }, 0x421, 5100, 1995},
        SizeCase{"InputDescription", [] { ib7input(kT, kD, QString()); }, 0x521, 5100, 2430},
        SizeCase{"InputEx",
                 [] {
                     // ib7inputEx writes the text and the flags back to its caller, so it needs
                     // variables that outlive the call rather than literals.
                     QString t;
                     ib7Flags f = 1;
                     ib7inputEx(kT, kD, t, f);
                 },
                 0x501, 5100, 2345},
        SizeCase{"Text", [] { ib7text(kT, QString(), QString()); }, 0x861, 5100, 4000},
        SizeCase{"Wait", [] { ib7showWait(kT); }, -16305, 5100, 1500},
        SizeCase{"WaitDescription", [] { ib7showWait(kT, kD); }, -16305 | 0x100, 5100, 2500},
        SizeCase{"WaitBlankDescription", [] { ib7showWait(kT, QStringLiteral("  ")); }, -16305, 5100, 1500},
        SizeCase{"Cancel", [] { ib7showCancel(0, kT); }, -32762, 7100, 1300},
        SizeCase{"CancelDescription", [] { ib7showCancel(0x10000, kT, kD); }, -32762 | 0x100, 5100, 2700},
        SizeCase{"Progress", [] { ib7progress(0x41, kT, QString(), 10); }, 0x41 | -11776, 5100, 2100},
        SizeCase{"ProgressDescription", [] { ib7progress(0x1230, kT, kD, 10); }, 0x3F | -11520, 5100, 2425}),
    sizeCaseName);

// --- Modeless boxes ---------------------------------------------------------------------

TEST_F(Ib7Test, NoticeIsModelessWithoutButtonsAndLeavesThePointer)
{
    ut7setOwnSection(QStringLiteral("Dokumenty"));
    Screen::setMousePointer(mousePointer::Hourglass);
    // Returns at once with 0, since nobody has answered; the box stays on screen until it is
    // closed.
    EXPECT_EQ(ib7show(-1, QStringLiteral("Trwa przeliczanie magazynu")), 0);
    InfoBoxFrm& box = ib7form();
    EXPECT_EQ(box.caption(), QStringLiteral("Dokumenty"));
    // The low four bits of -32497 are 15, a set with an empty mask, which is why no button is
    // visible below.
    EXPECT_EQ(box.iType->caption(), QString::number(-32497 | 0x1000));
    EXPECT_TRUE(box.visible());
    EXPECT_TRUE(box.topmost());
    EXPECT_EQ(box.window()->windowModality(), Qt::NonModal);
    EXPECT_TRUE(visibleButtons(box).isEmpty());
    EXPECT_EQ(box.iTitle1->caption(), QStringLiteral("Trwa przeliczanie magazynu"));
    // A modal box switches to the arrow for its wait. A notice belongs to running work, so the
    // hourglass stays.
    EXPECT_EQ(Screen::mousePointer(), mousePointer::Hourglass);
    ib7close();
    EXPECT_FALSE(box.visible());
    Screen::setMousePointer(mousePointer::Default);
}

TEST_F(Ib7Test, ModalBoxReplacesAModelessOneWhichDoesNotComeBack)
{
    ib7seam::enable();
    ib7showWait(QStringLiteral("Czekam na zwolnienie danych."));
    EXPECT_TRUE(ib7form().visible());
    // Queued after the wait box is open, and consumed by the modal note that follows.
    ib7seam::answer(IB7_OK);
    ib7note(QStringLiteral("Gotowe"));
    // Both boxes use the one form, so answering the note leaves nothing on screen and the wait
    // text is not brought back.
    EXPECT_FALSE(ib7form().visible());
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].kind, QStringLiteral("modeless"));
    EXPECT_EQ(ib7seam::boxes()[1].answer, IB7_OK);
}

TEST_F(Ib7Test, ProgressIsClampedAndKeepsItsTitle)
{
    // 150 lies above the range and must be shown as 100; the later call with -5 must be shown as
    // 0.
    ib7progress(0, QStringLiteral("Eksport dokumentów"), QStringLiteral("Dokument 1 z 3"), 150);
    InfoBoxFrm& box = ib7form();
    EXPECT_TRUE(box.visible());
    EXPECT_TRUE(box.iFlood->visible());
    EXPECT_EQ(box.iFlood->floodPercent(), 100);
    EXPECT_TRUE(visibleButtons(box).isEmpty());
    // An empty title means "keep the one shown", while the description and the percentage are
    // replaced. A caller therefore gives the title once, when it opens the box.
    ib7progress(0, QString(), QStringLiteral("Dokument 2 z 3"), -5);
    EXPECT_EQ(box.iFlood->floodPercent(), 0);
    EXPECT_EQ(box.iTitle1->caption(), QStringLiteral("Eksport dokumentów"));
    EXPECT_EQ(box.iDesc->caption(), QStringLiteral("Dokument 2 z 3"));
}

// A long run updates its progress box without letting events run between the steps: what the screen
// holds after an update is the whole box painted, not a window left black around its texts.
TEST_F(Ib7Test, ProgressBoxIsPaintedAtEveryUpdateWithoutEvents)
{
    // Starts from a closed form, so the first progress call has to open and paint the box and not
    // just update it.
    ib7close();
    ib7progress(112, QStringLiteral("Sprawdzanie tabel"), QStringLiteral("..."), 0);
    InfoBoxFrm& box = ib7form();
    ASSERT_TRUE(box.visible());
    for (int percent : {30, 60}) {
        ib7progress(112, QString(), QStringLiteral("Ilość poprawek: %1").arg(percent / 30), percent);
        // Taken straight after the update. The test does not call processEvents or settle in
        // between, since a pending repaint would then be delivered and hide a box left unpainted.
        const QImage screen = forms::testing::screenImage(box);
        ASSERT_FALSE(screen.isNull());
        const QImage painted = forms::testing::renderedImage(box);
        EXPECT_EQ(screen.size(), painted.size()) << percent;
        EXPECT_TRUE(screen == painted) << percent;
    }
    ib7close();
}

TEST_F(Ib7Test, ScriptClicksCancelOnAModelessBox)
{
    ib7seam::enable();
    ib7seam::answerModeless(IB7_CANCEL);
    ib7showCancel(0, QStringLiteral("Dane używane przez innego użytkownika."),
                  QStringLiteral("Czekam na zwolnienie danych."));
    // The scripted click is not made inside the opening call: directly after it there is no answer
    // yet. It arrives once events run, which waitUntil below provides.
    EXPECT_EQ(ib7lastAnswer(), 0);
    EXPECT_TRUE(forms::testing::waitUntil([] { return ib7lastAnswer() == IB7_CANCEL; }));
    EXPECT_FALSE(ib7form().visible());
    // One record is the box being opened and the second is the click on it, in that order.
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[1].kind, QStringLiteral("click"));
    EXPECT_EQ(ib7seam::boxes()[1].buttons, QStringList{QStringLiteral("Cancel")});
}

// --- Placement ----------------------------------------------------------------------------

TEST_F(Ib7Test, ConsecutiveBoxesDifferOnlyByTheRandomTerms)
{
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    std::vector<QRect> seen;
    ib7seam::onShown([&](InfoBoxFrm& b) { seen.emplace_back(b.left(), b.top(), b.width(), b.height()); });
    for (int i = 0; i < 2; ++i) ib7ask(QStringLiteral("Operacja zakończona"), 0);
    ASSERT_EQ(seen.size(), 2u);
    const int sw = Screen::width();
    for (const QRect& r : seen) {
        // The base width of 6000 is centred and then shifted by up to 150 either way. The extra
        // random width does not enter the sum, so the centre of the drawn box may lie further
        // right.
        EXPECT_GE(r.x(), (sw - 6000) / 2 - 150 - 15);
        EXPECT_LE(r.x(), (sw - 6000) / 2 + 150 + 15);
        EXPECT_GE(r.width(), 6000 - 15);
        EXPECT_LE(r.width(), 6600 + 15);
        EXPECT_GE(r.height(), 1530 - 15);
        EXPECT_LE(r.height(), 1683 + 15);
    }
    // Two boxes shifted by 150 in opposite directions are at most 300 apart.
    EXPECT_LE(std::abs(seen[0].x() - seen[1].x()), 300 + 15);
    EXPECT_NE(seen[0], seen[1]);
}

// --- Input boxes --------------------------------------------------------------------------

TEST_F(Ib7Test, InputCancelledGivesEmptyTextAndOkTheTypedOne)
{
    ib7seam::enable();
    // The script types a name and then cancels; neither that name nor the default may come back.
    ib7seam::answer(IB7_CANCEL, QStringLiteral("Kowalski"));
    EXPECT_EQ(ib7input(QStringLiteral("Nazwisko"), QString(), QStringLiteral("Nowak")), QString());
    ib7seam::answer(IB7_OK, QStringLiteral("Żółkiewski"));
    EXPECT_EQ(ib7input(QStringLiteral("Nazwisko"), QStringLiteral("Podaj nazwisko"), QStringLiteral("Nowak")),
              QStringLiteral("Żółkiewski"));
    // An answer without text leaves the field as it was, so OK returns the default.
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(ib7input(QStringLiteral("Nazwisko"), QString(), QStringLiteral("Nowak")), QStringLiteral("Nowak"));
    const auto& boxes = ib7seam::boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(boxes[0].flags, 0x421);
    EXPECT_EQ(boxes[1].flags, 0x521);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Żółkiewski"));
}

TEST_F(Ib7Test, SpaceAndBackspaceTypeIntoAnOkCancelInput)
{
    whenShown([](InfoBoxFrm& box) {
        forms::testing::FormDriver d(box);
        EXPECT_TRUE(box.iInput->visible());
        // Because the default "xyz" is selected, the first typed letter replaces it instead of
        // being added to it.
        EXPECT_EQ(box.iInput->selLength(), 3); // the default text is selected
        d.type(QStringLiteral("iInput"), -1, QStringLiteral("ab"));
        // In a yes/no question Space and Backspace are answers, but here they edit: the field goes
        // from "ab" to "ab " and back to "ab", then "c" makes it "abc".
        d.key(Qt::Key_Space);
        d.key(Qt::Key_Backspace);
        d.type(QStringLiteral("iInput"), -1, QStringLiteral("c"));
        EXPECT_TRUE(box.visible());
        d.key(Qt::Key_Return);
    });
    ib7Flags flags = 1;
    QString text = QStringLiteral("xyz");
    EXPECT_EQ(ib7inputEx(QStringLiteral("Kod"), QString(), text, flags), IB7_OK);
    // The flags are returned as well: the caller's 1 comes back with 0x400 added.
    EXPECT_EQ(flags, 0x401);
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST_F(Ib7Test, SpaceAnswersYesOnAYesNoCancelInput)
{
    // Set 3 has a button for "yes", and there Space answers the box even though it holds an input
    // field. The text comes back unchanged, without a space typed into it.
    whenShown([](InfoBoxFrm& box) { forms::testing::FormDriver(box).key(Qt::Key_Space); });
    ib7Flags flags = 3;
    QString text = QStringLiteral("abc");
    EXPECT_EQ(ib7inputEx(QStringLiteral("Kod"), QString(), text, flags), IB7_YES);
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST_F(Ib7Test, PasswordIsMaskedOnlyWhileTheBoxIsOpen)
{
    ib7seam::enable();
    QString echo;
    ib7seam::onShown([&](InfoBoxFrm& b) {
        auto* le = qobject_cast<QLineEdit*>(b.iInput->widget());
        ASSERT_NE(le, nullptr);
        // displayText gives what a person sees, not the content. It is read before the scripted
        // text goes in, so the three marks stand for the default "abc" and not for the five
        // letters of the answer.
        echo = le->displayText();
    });
    ib7seam::answer(IB7_OK, QStringLiteral("tajne"));
    ib7Flags flags = 1;
    QString text = QStringLiteral("abc");
    EXPECT_EQ(ib7password(QStringLiteral("Hasło"), QString(), text, flags), IB7_OK);
    EXPECT_EQ(text, QStringLiteral("tajne"));
    EXPECT_EQ(echo, QStringLiteral("###"));
    auto* le = qobject_cast<QLineEdit*>(ib7form().iInput->widget());
    // The same field serves later input boxes, so a mask left on it would hide ordinary text
    // there.
    EXPECT_EQ(le->echoMode(), QLineEdit::Normal);
}

TEST_F(Ib7Test, TextBoxReturnsTheEditedText)
{
    ib7seam::enable();
    ib7seam::answer(IB7_OK, QStringLiteral("wiersz 1\r\nwiersz 2"));
    EXPECT_EQ(ib7text(QStringLiteral("Uwagi"), QString(), QStringLiteral("stare")),
              QStringLiteral("wiersz 1\r\nwiersz 2"));
    ib7seam::answer(IB7_CANCEL, QStringLiteral("inne"));
    // Cancel drops both the typed text and the original one; the caller receives an empty string
    // and must not store it as an edit.
    EXPECT_EQ(ib7text(QStringLiteral("Uwagi"), QString(), QStringLiteral("stare")), QString());
}

// --- Balloon numbers ----------------------------------------------------------------------

TEST_F(Ib7Test, PressByBalloonNumber)
{
    ib7setDefault(200, QStringLiteral("PYTANIE"));
    // A notice is used because it stays open after the call, so its buttons can be worked by
    // number.
    ib7show(-1, QStringLiteral("Tytuł"));
    InfoBoxFrm& box = ib7form();
    EXPECT_EQ(ib7currentBase(), 200);
    EXPECT_EQ(box.ft7exeptionCtrl->caption(), QStringLiteral("PYTANIE"));
    // A button's balloon number is the base plus its index: 200 + 1 = 201.
    EXPECT_TRUE(box.iBut[1]->tag().contains(QStringLiteral("<H 201>")));
    // The second argument switches the highlight on or off; the face goes to 3 and back to 0.
    EXPECT_TRUE(ib7hotButton(201, 1));
    EXPECT_EQ(box.faceOf(1), 3);
    EXPECT_TRUE(ib7hotButton(201, 0));
    EXPECT_EQ(box.faceOf(1), 0);
    EXPECT_TRUE(ib7pressButton(203));
    EXPECT_EQ(box.faceOf(3), 1);
    // 198 - 200 = -2 is no button index. The call returns false and the box shows the numbers in
    // both copies of the title.
    EXPECT_FALSE(ib7pressButton(198));
    EXPECT_EQ(box.iTitle1->caption(), QStringLiteral("Nieznany bIndex=-2,hlpI=198,iCurrHelp=200"));
    EXPECT_EQ(box.iTitle0->caption(), box.iTitle1->caption());
    EXPECT_FALSE(ib7releaseButton(204));
}

TEST_F(Ib7Test, NextBoxBalloonBaseAndStackAreForOneBox)
{
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    ib7setNext(300, 1, QStringLiteral("LEKCJA"));
    ib7note(QStringLiteral("Pierwsze"));
    EXPECT_EQ(ib7currentBase(), 300);
    ib7note(QStringLiteral("Drugie"));
    // The values given to ib7setNext served the first box alone, so the second one is back to base
    // 130 and "MSGBOX".
    EXPECT_EQ(ib7currentBase(), 130);
    EXPECT_EQ(ib7form().ft7exeptionCtrl->caption(), QStringLiteral("MSGBOX"));
}

// --- The error report ---------------------------------------------------------------------

struct HeadingCase {
    // Narrowed to 16 bits when passed on, so a case must lie between -32768 and 32767.
    int number;
    const char* heading;
};

void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.number; }

class Ib7ErrorHeadings : public Ib7Test, public ::testing::WithParamInterface<HeadingCase> { };

TEST_P(Ib7ErrorHeadings, HeadingOfTheRange)
{
    const HeadingCase c = GetParam();
    const QString m = ib7errorMessage(std::int16_t(c.number), QStringLiteral("Tekst wywołującego"));
    EXPECT_TRUE(m.contains(QString::fromUtf8(c.heading))) << str(m);
    // Messages for zero and negative numbers may put other words before the caller's text, or
    // leave it out, so the start is checked from 1 upwards.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Tekst wywołującego")) || c.number < 1) << str(m);
}

// Cases are chosen in pairs on both sides of a range's edge: -1000 and -1001, 1000 and 1001, 2000
// and 2001, 5000 and 5001, 6000 and 6001. Moving an edge by one number makes one of a pair fail.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Ib7ErrorHeadings,
    ::testing::Values(HeadingCase{-1000, "Błąd pracy serwera danych nr -1000"},
                      HeadingCase{-1001, "Komunikat dla autorów.(-1001) - proszę kontynuować pracę."},
                      HeadingCase{1000, "Błąd w pracy aplikacji nr 1000"},
                      HeadingCase{1001, "Błąd logiczny w programie nr 1001"},
                      HeadingCase{2000, "Błąd logiczny w programie nr 2000"},
                      HeadingCase{2001, "Pomyłka w programie(2001) - proszę kontynuować pracę."},
                      HeadingCase{5000, "Błąd użytkownika aplikacji nr 5000 - proszę poprawić."},
                      HeadingCase{5001, "Błąd instalacji systemu.(5001) - wybrana opcja nie może być uruchoniona ."},
                      HeadingCase{6000, "Błąd instalacji systemu.(6000)"},
                      HeadingCase{6001, "Komunikat dla autorów.(6001)"},
                      HeadingCase{0,
                                  "\n\rAplikacja może działać dalej.\n\rProszę nacisnąć 'TAK' (lub 'OK') aby "
                                  "kontynuować pracę."},
                      HeadingCase{-60, "Błąd pracy serwera danych nr -60\n\rAplikacja nie może otworzyć danych\n\r"}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in a case name, so -60 becomes
        // "minus60".
        const int n = info.param.number;
        return (n < 0 ? std::string("minus") : std::string()) + std::to_string(n < 0 ? -n : n);
    });

TEST_F(Ib7Test, ErrorBodiesOfTheDataServer)
{
    const QString t = QStringLiteral("OSOBY.DBF");
    const QString disk = ib7errorMessage(-120, t);
    // For -120 the message is about the full disk and leaves the caller's text out. The other
    // numbers here, apart from 0, which is checked by its start alone, do carry the text.
    EXPECT_FALSE(disk.contains(t));
    EXPECT_TRUE(disk.startsWith(QStringLiteral("Proszę zakończyć pracę, usunąć niekonieczne programy")));
    EXPECT_TRUE(disk.contains(QStringLiteral("Brak wolnego miejsca na dysku!")));
    // -35 and -999 share one general form: a row of stars, the caller's text, then the heading
    // with the number. Comparing the whole string also fixes the LF CR line ends.
    EXPECT_EQ(
        ib7errorMessage(-35, t),
        QStringLiteral(" ****************************** \n\rOSOBY.DBF\n\r\n\rBłąd pracy serwera danych nr -35\n\r"));
    EXPECT_EQ(ib7errorMessage(-999, t),
              QStringLiteral(" ****************************** \n\rOSOBY.DBF\n\r\n\r"
                             "Błąd pracy serwera danych nr -999\n\r"));
    EXPECT_TRUE(ib7errorMessage(-30, t).startsWith(QStringLiteral("OSOBY.DBF\n\rProszę wyjść z Windows")));
    EXPECT_TRUE(ib7errorMessage(0, t).startsWith(QStringLiteral("Nieoczekiwany sygnał")));
    EXPECT_EQ(ib7errorMessage(4500, t),
              QStringLiteral("OSOBY.DBF\n\r\n\rBłąd użytkownika aplikacji nr 4500 - proszę poprawić."));
}

TEST_F(Ib7Test, ErrorWithoutNoOffersYesAndEndAndEscDoesNothing)
{
    // Set to true beforehand, so finding it false at the end shows that ib7error wrote it.
    ib7errorNotYes = true;
    bool stillOpen = false;
    QList<int> buttons;
    whenShown([&](InfoBoxFrm& box) {
        buttons = visibleButtons(box);
        forms::testing::FormDriver d(box);
        // The box offers no "no" and no cancel, so Escape has nothing to answer and the box has to
        // stay open for the Return that follows.
        d.key(Qt::Key_Escape);
        stillOpen = box.visible();
        d.key(Qt::Key_Return);
    });
    ib7error(1500, QStringLiteral("Nie ma takiego dokumentu"), QStringLiteral("Pracuj dalej"));
    EXPECT_TRUE(stillOpen);
    // Buttons 1 and 4 are mask 2 + 16 = 18, the mask of set 9.
    EXPECT_EQ(buttons, (QList<int>{1, 4}));
    EXPECT_EQ(ib7lastAnswer(), IB7_YES);
    EXPECT_FALSE(ib7errorNotYes);
    EXPECT_EQ(ends, 0);
}

TEST_F(Ib7Test, F12OnAnErrorEndsTheProgram)
{
    whenShown([](InfoBoxFrm& box) { forms::testing::FormDriver(box).key(Qt::Key_F12); });
    ib7error(-60, QStringLiteral("KASA.DBF"), QStringLiteral("Koniec pracy"));
    EXPECT_EQ(ib7lastAnswer(), IB7_END);
    // The end callback runs here only as a counter, so ib7error returns and the result can be
    // checked.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(appEndCalled());
}

class Ib7EndSets : public Ib7Test, public ::testing::WithParamInterface<int> { };

TEST_P(Ib7EndSets, F12AnswersEnd)
{
    whenShown([](InfoBoxFrm& box) {
        EXPECT_TRUE(box.iBut[4]->visible());
        forms::testing::FormDriver(box).key(Qt::Key_F12);
    });
    EXPECT_EQ(ib7show(GetParam(), QStringLiteral("Zakończyć?")), IB7_END);
    EXPECT_EQ(ends, 0); // only the error report ends the program
}

// These are the sets whose mask contains 16, the bit of button 4: 17, 22, 18 and 16.
INSTANTIATE_TEST_SUITE_P(Sets, Ib7EndSets, ::testing::Values(7, 8, 9, 10));

TEST_F(Ib7Test, ErrorWithNoAnsweredNoAndTheOfferIsCleared)
{
    ib7seam::enable();
    ib7seam::answer(IB7_NO);
    // Asks for a "no" button in the next error report only. ib7error clears it, so the second
    // report below offers just yes and end.
    ib7errorOfferNo = true;
    ib7error(3000, QStringLiteral("Zły stan"), QStringLiteral("Kontynuuj pracę"));
    EXPECT_TRUE(ib7errorNotYes);
    EXPECT_FALSE(ib7errorOfferNo);
    ib7seam::answer(IB7_YES);
    ib7error(3000, QStringLiteral("Zły stan"), QStringLiteral("Kontynuuj pracę"));
    EXPECT_FALSE(ib7errorNotYes);
    const auto& b = ib7seam::boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("End")}));
    // 152 is 9 * 16 + 8. The 8 selects the set with mask 22, giving yes, no and end, and the 9
    // matches the icon number checked for the second box.
    EXPECT_EQ(b[0].flags, 152);
    EXPECT_EQ(b[1].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("End")}));
    EXPECT_EQ(b[1].icon, 9);
}

TEST_F(Ib7Test, TheErrorTrapShowsItsMessageInTheBox)
{
    ib7seam::enable();
    ib7seam::answer(IB7_OK);
    // Replaces the fixture's registration with a handler that throws on each event and with no end
    // callback.
    registerProgram([](int16&, int16&, int16&, int16&) { throw std::runtime_error("zły indeks"); }, nullptr);
    fw7install({fw7MessageBox});
    // The exception must be caught inside raiseEvent and turned into a box; if it escaped, it
    // would fail the test here.
    raiseEvent(EVNT_TIMER);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Error mirvaEvent (zły indeks) evnt=120"));
    EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList{QStringLiteral("OK")});
}

// --- Script files and logs -----------------------------------------------------------------

TEST_F(Ib7Test, ScriptFileEntriesAndLogRoundTrip)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("odpowiedzi.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Covers the script's grammar: a comment and a blank line are skipped, answers may be words in
    // any case or numbers, and text may follow an answer. In that text a backslash with t or n
    // stands for a tab or a line break. The stray CR at the end of the line must not become part
    // of the text.
    f.write("# answers\n\nno\n1 linia\\tpierwsza\\nŁódź\r\nmodeless cancel\ndefault Yes\n");
    f.close();
    ib7seam::enable();
    ASSERT_TRUE(ib7seam::loadScript(script));
    // Counts the two modal answers, "no" and "1". The modeless click and the default are kept
    // apart and do not add to it.
    EXPECT_EQ(ib7seam::pendingAnswers(), 2);
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    ib7seam::setLog(log);
    EXPECT_EQ(ib7show(4, QStringLiteral("Pierwsze\tpytanie")), IB7_NO);
    EXPECT_EQ(ib7text(QStringLiteral("Tekst"), QStringLiteral("Opis\\x"), QString()),
              QStringLiteral("linia\tpierwsza\r\nŁódź")); // a text area's lines end in CR LF
    EXPECT_EQ(ib7show(4, QStringLiteral("Trzecie")), IB7_YES); // the default
    const auto back = ib7seam::readLog(log);
    ASSERT_EQ(back.size(), 3u);
    // Compares the log read back with the records held in memory. The tab in the first title and
    // the backslash in the second description would come back changed if writing and reading did
    // not escape them alike.
    for (size_t i = 0; i < back.size(); ++i) {
        const auto& a = back[i];
        const auto& b = ib7seam::boxes()[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.answer, b.answer);
        EXPECT_EQ(a.buttons, b.buttons);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.description, b.description);
        EXPECT_EQ(a.text, b.text);
    }
    EXPECT_EQ(back[0].title, QStringLiteral("Pierwsze\tpytanie"));
    EXPECT_EQ(back[1].description, QStringLiteral("Opis\\x"));

    QString error;
    QFile g(script);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("Yes\nMoże\n");
    g.close();
    // The second line names no known answer, so loading fails and the message gives the number of
    // that line.
    EXPECT_FALSE(ib7seam::loadScript(script, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wiersz 2"))) << str(error);
}

// --- Another process -------------------------------------------------------------------------

struct HostRun {
    // These start values describe a failed run, so a host that did not finish in time cannot be
    // taken for a good one.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    std::vector<ib7seam::Box> boxes;
};

// Runs the ib7_host program once with a script and returns its exit, output and box log. The
// script and log paths travel in environment variables, because the arguments belong to the box
// being opened.
HostRun runHost(const QTemporaryDir& dir, const QByteArray& script, const QStringList& args)
{
    const QString scriptPath = dir.filePath(QStringLiteral("script.txt"));
    const QString logPath = dir.filePath(QStringLiteral("boxes.log"));
    // A test that ran the host twice in one directory would otherwise find the records of the
    // first run in the log.
    QFile::remove(logPath);
    QFile f(scriptPath);
    f.open(QIODevice::WriteOnly);
    f.write(script);
    // Closed before the host starts, so that it reads the complete script and not what has been
    // flushed so far.
    f.close();
    testsupport::PeerProcess p(QStringLiteral("ib7_host"), args,
                               {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptPath,
                                QStringLiteral("SUITE_IB7_LOG=") + logPath,
                                QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    HostRun r;
    if (!p.waitForExit()) return r; // killed on the way out
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromUtf8(p.process().readAllStandardOutput()).trimmed();
    // Read after the process has ended, when no more records can be added.
    r.boxes = ib7seam::readLog(logPath);
    return r;
}

TEST_F(Ib7Test, ScriptAnswersNoInAnotherProcess)
{
    QTemporaryDir dir;
    const HostRun r = runHost(
        dir, "No\n", {QStringLiteral("show"), QStringLiteral("4"), QStringLiteral("Czy zapisać zmiany w dokumencie?")});
    ASSERT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    // 7 is the number behind IB7_NO, as the record's answer below confirms.
    EXPECT_EQ(r.out, QStringLiteral("answer=7"));
    ASSERT_EQ(r.boxes.size(), 1u);
    const ib7seam::Box& b = r.boxes[0];
    EXPECT_EQ(b.kind, QStringLiteral("modal"));
    EXPECT_EQ(b.title, QStringLiteral("Czy zapisać zmiany w dokumencie?"));
    EXPECT_EQ(b.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(b.answer, IB7_NO);
    EXPECT_EQ(b.flags, 4 | IB7_TOPMOST);
}

TEST_F(Ib7Test, ScriptTypesIntoAnInputInAnotherProcess)
{
    QTemporaryDir dir;
    // The answer word ends at the first space; the rest of the line, with its own spaces, is typed
    // in place of the default "stara". The empty argument is the description.
    const HostRun r = runHost(dir, "OK Zażółć gęślą jaźń\n",
                              {QStringLiteral("input"), QStringLiteral("Nazwa"), QString(), QStringLiteral("stara")});
    EXPECT_EQ(r.out, QStringLiteral("text=Zażółć gęślą jaźń"));
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, QStringLiteral("Zażółć gęślą jaźń"));
}

TEST_F(Ib7Test, EndButtonOfAnErrorEndsTheOtherProcessThroughAppEnd)
{
    QTemporaryDir dir;
    const HostRun r = runHost(
        dir, "End\n",
        {QStringLiteral("error"), QStringLiteral("-1000"), QStringLiteral("Nie mogę zainicjować serwera danych")});
    ASSERT_EQ(r.status, QProcess::NormalExit);
    // A normal exit with this code, together with the printed "appEnd", shows that the end button
    // went through the program's own ending and the process was not just cut off.
    EXPECT_EQ(r.exitCode, 8);
    EXPECT_EQ(r.out, QStringLiteral("appEnd"));
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].answer, IB7_END);
    EXPECT_TRUE(r.boxes[0].title.contains(QStringLiteral("Błąd pracy serwera danych nr -1000\n\r")));
}

TEST_F(Ib7Test, AnUnscriptedBoxStopsTheOtherProcessAndIsLogged)
{
    QTemporaryDir dir;
    const HostRun r = runHost(dir, "# nothing\n",
                              {QStringLiteral("show"), QStringLiteral("4"), QStringLiteral("Pytanie bez odpowiedzi")});
    // Either a crash exit or a nonzero code will do; what matters is that the host does not carry
    // on as if it had been answered.
    EXPECT_TRUE(r.status == QProcess::CrashExit || r.exitCode != 0);
    EXPECT_FALSE(r.out.startsWith(QStringLiteral("answer=")));
    // The record has to reach the log before the process stops, otherwise nobody could tell which
    // box lacked an answer.
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_TRUE(r.boxes[0].unscripted);
    EXPECT_EQ(r.boxes[0].title, QStringLiteral("Pytanie bez odpowiedzi"));
}

// --- Screenshots for a person to look at --------------------------------------------------------

// Each kind of box shows its own picture: the stop picture for 16, the question for the
// questions 35 and 36 (and input boxes), the warning for 48, the information for 64 and the
// hourglass for the progress box 112; pictures of different kinds differ.
TEST_F(Ib7Test, EachKindOfBoxShowsItsPicture)
{
    ib7seam::enable();
    QStringList shots;
    std::vector<QImage> icons;
    ib7seam::onShown([&](InfoBoxFrm& b) {
        // Lets pending painting finish before the picture and the screenshot are taken.
        forms::testing::settle();
        icons.push_back(b.iIcon->picture().toImage());
        shots << forms::testing::saveScreenshot(b, QStringLiteral("ibox_kind_%1").arg(shots.size() + 1));
    });
    const struct {
        ib7Flags flags;
        const char* title;
    } boxes[] = {
        {16, "Nie można zapisać dokumentu: brak kontrahenta."},
        {36, "Czy zapisać zmiany w dokumencie?"},
        {48, "Uwaga: stan towaru będzie ujemny."},
        {64, "Dokument został zapisany."},
    };
    for (const auto& b : boxes) {
        // 36 is 32 + 4 and its set has yes and no; 16, 48 and 64 leave set 0, which has just OK.
        ib7seam::answer((b.flags & 15) == 4 ? IB7_YES : IB7_OK);
        ib7msg(QString::fromUtf8(b.title), b.flags);
    }
    ib7progress(112, QStringLiteral("Przeliczanie stanów"), QString(), 10);
    forms::testing::settle();
    // The callback adds the four modal boxes; the progress box is modeless and is added by hand,
    // which makes the five counted below.
    icons.push_back(ib7form().iIcon->picture().toImage());
    ib7close();
    ASSERT_EQ(icons.size(), 5u);
    for (size_t i = 0; i < icons.size(); ++i) {
        ASSERT_FALSE(icons[i].isNull()) << i;
        // Each pair is compared once, since j starts after i.
        for (size_t j = i + 1; j < icons.size(); ++j) EXPECT_NE(icons[i], icons[j]) << i << " " << j;
    }
    // The input box asks a question too.
    ib7seam::answer(IB7_OK, QStringLiteral("x"));
    ib7input(QStringLiteral("Podaj katalog"), QString(), QString());
    ASSERT_EQ(icons.size(), 6u);
    // The callback is still installed, so the input box is the sixth entry; entry 1 is the
    // question with flags 36.
    EXPECT_EQ(icons[5], icons[1]);
}

// A box keeps its texts on the screen when another window has covered it and gone, and
// when it is hidden and shown again: what the screen holds is what the box paints.
TEST_F(Ib7Test, ABoxCoveredAndShownAgainKeepsItsTexts)
{
    ib7seam::enable();
    const QString title = QStringLiteral("Nie można zatwierdzić dokumentu.");
    const QString description = QStringLiteral("Dokument nie ma pozycji. Dopisz towar i zatwierdź go ponownie.");
    // -32768 makes the box modeless, so it stays open for the steps below and needs no scripted
    // answer.
    ib7box(-32768 | IB7_DESC | 16, title, description, 5100, 3300);
    InfoBoxFrm& box = ib7form();
    forms::testing::settle();
    ASSERT_TRUE(box.visible());
    QWidget cover;
    // Twenty pixels larger on each side, so no part of the box stays uncovered.
    cover.setGeometry(box.window()->geometry().adjusted(-20, -20, 20, 20));
    cover.show();
    cover.raise();
    forms::testing::settle();
    cover.hide();
    forms::testing::settle();
    const auto same = [&] {
        const QImage screen = forms::testing::screenImage(box);
        const QImage painted = forms::testing::renderedImage(box);
        // The null check matters: two null images compare equal, and a failed capture would pass
        // as a match.
        return !screen.isNull() && screen == painted;
    };
    EXPECT_TRUE(same());
    box.hide();
    forms::testing::settle();
    // Shown again directly on the form and not through ib7box, so the texts must have survived the
    // hiding; nothing sets them anew.
    box.show(0);
    forms::testing::settle();
    EXPECT_TRUE(same());
    EXPECT_EQ(box.iTitle1->caption(), title);
    EXPECT_EQ(box.iDesc->caption(), description);
    EXPECT_TRUE(box.iTitle1->visible() && box.iDesc->visible());
    const QString shot = forms::testing::screenshotDir() + QStringLiteral("/ibox_covered_shown_again.png");
    EXPECT_TRUE(forms::testing::screenImage(box).save(shot));
    ib7close();
}

TEST_F(Ib7Test, ScreenshotsOfQuestionErrorAndProgressBoxes)
{
    ib7seam::enable();
    QString question, error;
    ib7seam::onShown([&](InfoBoxFrm& b) {
        forms::testing::settle();
        // The first box shown fills `question` and the second fills `error`. The file name is
        // chosen before the assignment takes effect, so the emptiness test gives the same result
        // in both places.
        QString& target = question.isEmpty() ? question : error;
        target = forms::testing::saveScreenshot(
            b, question.isEmpty() ? QStringLiteral("ibox_question") : QStringLiteral("ibox_error"));
    });
    ib7seam::answer(IB7_YES);
    ib7show(8, QStringLiteral("Czy zatwierdzić fakturę VAT nr 12/2024?"),
            QStringLiteral("Zatwierdzona faktura zmienia stan magazynu „Główny” w Łodzi i nie może być już "
                           "poprawiana. Należność: 1 518,51 zł. Źródło: Przedsiębiorstwo Handlowe „Żuraw”."));
    ib7seam::answer(IB7_YES);
    ib7error(-60, QStringLiteral("Plik TOW_HURT.DBF jest zajęty przez stanowisko KSIĘGOWOŚĆ."),
             QStringLiteral("Pracuj dalej"));
    // Drawn after the two modal boxes and photographed directly, because the callback serves modal
    // boxes.
    ib7progress(0, QStringLiteral("Przeliczanie stanów magazynowych"), QStringLiteral("Dokument 45 z 100: WZ 17/2024"),
                45);
    forms::testing::settle();
    const QString progress = forms::testing::saveScreenshot(ib7form(), QStringLiteral("ibox_progress"));
    for (const QString& p : {question, error, progress}) {
        ASSERT_FALSE(p.isEmpty());
        // Loads the saved file again, which shows that a readable image was written and not just
        // that a path was returned.
        QImage img(p);
        EXPECT_FALSE(img.isNull()) << str(p);
        EXPECT_GT(img.width(), 300);
    }
}

} // namespace

TEST_F(Ib7Test, ErrorThrownInAControlHandlerIsShownOnceInstalled)
{
    // The handler must be installed before the click, since it is what turns an exception into a
    // box.
    fw7install({fw7MessageBox});
    ib7seam::enable();
    ib7seam::answer(IB7_OK);
    forms::Form form("Okno");
    auto* button = form.add<forms::CommandButton>("Zapisz");
    // Throws from inside a control's event. The exception must not reach the click call below, and
    // it must give exactly one box.
    button->onClick = [] { throw std::runtime_error("brak pola NAZWA"); };
    form.show();
    forms::testing::FormDriver(form).click("Zapisz");
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("brak pola NAZWA")) << str(ib7seam::boxes()[0].title);
}
