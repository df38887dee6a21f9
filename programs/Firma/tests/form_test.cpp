// The company form in this process over a real FIRMY: the first content of an empty table,
// the two check boxes in FLAGS, a blank name refused, F12 on an unchanged and a modified
// record, the five tabs and the print comments window with both pages, its save and a
// write that fails midway, and a second workstation (a peer process) holding the record.

#include "programs/Firma/AP_INIT.h"
#include "programs/Firma/firmcomments.h"

#include "trade/tests/trade_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/fwstart.h"
#include "ui/formseam.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/testing/formtester.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every test gets its own temporary data folder and a form brought up by the program's own start
// steps. Module state lives in the process, so it is reset before each start; otherwise boxes,
// settings or handles of one test would reach the next.
class FaForm : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Borrowed from faForm() and never deleted here. It is still null while beforeShow runs.
    FirmyC7* f = nullptr;
    std::unique_ptr<forms::testing::FormDriver> drive;
    // Set by the end callback, so a test can see that the program ended while the test process
    // goes on.
    bool ended = false;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        fr7resetForTests();
        fh7resetForTests();
        cr7kbResetForTests();
        tim7resetForTests();
        fw7resetForTests();
        c7resetForTests();
        x7resetForTests();
        ib7seam::enable();
        fr7seam::enable();
        faseam::resetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("STAN1"));
        a4setAllRights();
        // The end steps run for real, but the callback then returns to the test and only leaves
        // the flag behind.
        faInstall([this] {
            faEndSteps();
            ended = true;
        });
        faFormCreate();
        // Opening is repeated as in the program, with a limit: the nineteenth failed pass still
        // leads to another, the twentieth fails the test, so a table that never opens cannot hang
        // the run.
        int passes = 0;
        while (fa_OpenTables() != 0) ASSERT_LT(++passes, 20);
        // The hook's place matters: FIRMY is open by now, so records can be written, and the form
        // has not read it yet.
        beforeShow();
        faShowForm();
        f = faForm();
        ASSERT_NE(f, nullptr);
        drive = std::make_unique<forms::testing::FormDriver>(*f);
        activate();
    }
    // What the other programs left in FIRMY before the start shows the form.
    virtual void beforeShow() { }
    void TearDown() override
    {
        // The driver holds a reference to the form, so it goes before the workstation is closed.
        // TearDown also runs after a SetUp that failed, when the driver may still be null, and the
        // engine is closed only if there is one.
        drive.reset();
        faseam::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        fr7seam::disable();
        ib7seam::disable();
        forms::testing::processEvents();
    }
    void activate()
    {
        // Key presses and the focus checks need an active window, and activation comes from the
        // window system with a delay, so it is waited for, up to 5000 ms.
        QWidget* top = f->Zapisz->widget()->window();
        top->activateWindow();
        forms::testing::waitUntil([top] { return top->isActiveWindow(); }, 5000);
        forms::testing::settle();
    }
    // A click at the control's centre, or for a check box on its square.
    void click(const QString& name)
    {
        activate();
        // The control's type is looked up here, so callers pass just a name: F40 is clicked at the
        // offset (7, 9), Zapisz at its centre.
        const bool check = qobject_cast<forms::CheckBox*>(&drive->control(name)) != nullptr;
        drive->clickAt(check ? drive->placeOf(name, -1, QPoint(7, 9)) : drive->placeOf(name));
        forms::testing::settle();
    }
    void typeInto(const QString& name, const QString& text)
    {
        // The click gives the field the focus. Text already there is not cleared first, which is
        // why callers check with contains() or select the old text themselves.
        click(name);
        drive->type(name, -1, text);
        forms::testing::settle();
    }
    QString stored(const char* field)
    {
        // Going to the current record again after the refresh makes the value come from the table,
        // not from what the form shows. The record pointer stays on the same record.
        z4refresh(hFirmy);
        z4go(hFirmy, z4recNo(hFirmy));
        return z4readStr(hFirmy, z4fieldNumber(hFirmy, QString::fromLatin1(field)));
    }
    QString commentsPath() const { return dir.path() + QStringLiteral("/DANE/RAP_TXT.ZNT"); }
};

TEST_F(FaForm, AnEmptyTableGetsItsCompanyAndTheChecksLiveInFlags)
{
    EXPECT_EQ(f->caption(), kFaSection);
    EXPECT_FALSE(f->Zapisz->enabled());
    EXPECT_FALSE(stored("NAZWA").isEmpty());
    EXPECT_EQ(f->activeControl(), f->field(QStringLiteral("NAZWA")));
    // FLAGS is blanked so that the expected values count from nothing. This write goes past the
    // form, so the row is read again before the first click.
    z4writeStr(QString(), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("FLAGS")));
    z4flush(hFirmy);
    c7readRow(1, hFirmy);
    struct Step {
        const char* box;
        const char* flags;
    };
    // F40 stands for 1 and F41 for 2. Checking F40 stores 1, checking F41 adds 2 and gives 3, and
    // clicking F40 again takes 1 away and leaves 2. Saving after each click also shows that
    // neither box disturbs the other's part of the value.
    for (const Step& s : {Step{"F40", "1"}, Step{"F41", "3"}, Step{"F40", "2"}}) {
        click(QString::fromLatin1(s.box));
        EXPECT_TRUE(f->caption().endsWith(QStringLiteral(" (edycja)")));
        EXPECT_TRUE(f->Zapisz->enabled());
        click(QStringLiteral("Zapisz"));
        EXPECT_FALSE(f->Zapisz->enabled());
        EXPECT_EQ(f->caption(), kFaSection);
        EXPECT_EQ(stored("FLAGS"), QString::fromLatin1(s.flags)) << s.box;
    }
}

// FIRMY holds its control record only, naming company 5 as the current one, whose record
// is missing.
class FaFormMissing : public FaForm {
protected:
    void beforeShow() override
    {
        // Queued ahead because the box comes up inside faShowForm, before the test body could
        // answer it.
        ib7seam::answer(IB7_OK); // the start's box of the missing record
        // The new record is started, filled field by field and only then appended. A failed ASSERT
        // leaves just this method; SetUp goes on, but the test body is then skipped.
        ASSERT_EQ(z4appendStart(hFirmy, 0), 0);
        z4writeStr(QStringLiteral("@"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDLAN")));
        z4writeLong(0, hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDFI")));
        z4writeStr(QStringLiteral("(Dane kontrolne)"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWA")));
        // The current company's number is kept as text in this field. No record 5 is added, so the
        // form's seek for it must fail.
        z4writeStr(QStringLiteral("5"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWASK")));
        ASSERT_GT(z4append(hFirmy), 0);
        z4flush(hFirmy);
    }
};

// The missing company's box, then an empty form that stays read-only: typing and
// "&Zapisz" write no record.
TEST_F(FaFormMissing, TheEmptyFormWritesNoRecord)
{
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title, QStringLiteral("evnt_ShowData: zawiódł seek..."));
    EXPECT_EQ(z4recCount(hFirmy), 1);
    // field() takes the column name, NAZWA, while the driver takes the control name, FNAZWA; both
    // lead to the same text box.
    auto* name = static_cast<forms::TextBox*>(f->field(QStringLiteral("NAZWA")));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().trimmed().isEmpty());
    EXPECT_TRUE(name->locked());
    click(QStringLiteral("FNAZWA"));
    drive->type(QStringLiteral("FNAZWA"), -1, QStringLiteral("Nowa firma"));
    // Moving to another field makes the form handle leaving the name, the moment at which a typed
    // change would show as an edit.
    click(QStringLiteral("FNIP"));
    EXPECT_FALSE(f->Zapisz->enabled());
    EXPECT_FALSE(f->caption().endsWith(QStringLiteral(" (edycja)")));
    // The button is disabled, so the click must do nothing: the count stays at 1, the control
    // record alone.
    click(QStringLiteral("Zapisz"));
    z4refresh(hFirmy);
    EXPECT_EQ(z4recCount(hFirmy), 1);
}

TEST_F(FaForm, ABlankNameIsRefusedWithTheFocusInTheName)
{
    auto* name = static_cast<forms::TextBox*>(f->field(QStringLiteral("NAZWA")));
    const QString before = stored("NAZWA");
    click(QStringLiteral("FNAZWA"));
    // The whole name is selected so that the three spaces replace it. The result is blank but not
    // empty, which shows that the check ignores spaces.
    name->setSelStart(0);
    name->setSelLength(int(name->text().size()));
    drive->type(QStringLiteral("FNAZWA"), -1, QStringLiteral("   "));
    click(QStringLiteral("FNIP"));
    // The answer must be queued before the click, since the box opens and is answered within it.
    ib7seam::answer(IB7_OK);
    click(QStringLiteral("Zapisz"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Nie podano nazwy firmy. Zapis nie jest możliwy."));
    EXPECT_EQ(stored("NAZWA"), before);
    // A refused save keeps the edit open: the old name stays in the table, and the user can
    // correct the name and save again.
    EXPECT_TRUE(f->Zapisz->enabled());
    EXPECT_EQ(f->activeControl(), name);
}

TEST_F(FaForm, F12EndsAtOnceWhenUnchangedAndAsksWhenModified)
{
    typeInto(QStringLiteral("FTEL_F"), QStringLiteral("22 111"));
    // Answering No keeps the program running and the typed text in the field.
    ib7seam::answer(IB7_NO);
    drive->key(Qt::Key_F12);
    forms::testing::settle();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Dane były modyfikowane.")));
    EXPECT_TRUE(
        static_cast<forms::TextBox*>(f->field(QStringLiteral("TEL_F")))->text().contains(QStringLiteral("22 111")));
    click(QStringLiteral("Zapisz"));
    EXPECT_TRUE(stored("TEL_F").contains(QStringLiteral("22 111")));
    // After the save nothing is pending, so F12 must end the program with no further box; the
    // equal count proves that none was shown.
    const size_t boxes = ib7seam::boxes().size();
    drive->key(Qt::Key_F12);
    forms::testing::settle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(ib7seam::boxes().size(), boxes);
}

TEST_F(FaForm, TabsPutTheFocusIntoTheirFirstFieldAndEnterBreaksNoLine)
{
    // Both arrays are indexed by tab number, so their entries must keep the order of the tabs.
    const char* first[] = {"NAZWA", "NAZWISKO", "USKARB", "NAGDOK", "OPIS"};
    const char* shots[]
        = {"firma_tab_nazwa", "firma_tab_wlasciciel", "firma_tab_urzedy", "firma_tab_wydruki", "firma_tab_notatka"};
    // The form opens with the focus in NAZWA, the first field of tab 0. Going down from 4 makes
    // that tab prove its own focus move too.
    for (int t = 4; t >= 0; --t) {
        f->Tabs->setTab(t);
        forms::testing::settle();
        EXPECT_EQ(f->activeControl(), f->field(QString::fromLatin1(first[t]))) << t;
        drive->screenshot(QString::fromLatin1(shots[t]));
    }
    f->Tabs->setTab(3);
    forms::testing::settle();
    auto* nagdok = static_cast<forms::TextBox*>(f->field(QStringLiteral("NAGDOK")));
    // Emptied first because the text is compared as a whole below.
    nagdok->setText(QString());
    drive->type(QStringLiteral("FNAGDOK"), -1, QStringLiteral("Linia 1"));
    drive->key(Qt::Key_Return, Qt::ControlModifier);
    // Sent to whatever widget has the focus, so the text carries on at the caret, right after the
    // line break that Ctrl+Enter stored as CR LF.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Linia 2"));
    forms::testing::settle();
    EXPECT_EQ(nagdok->text(), QStringLiteral("Linia 1\r\nLinia 2"));
    drive->key(Qt::Key_Return); // no line break: the focus moves on along the form's links
    forms::testing::settle();
    EXPECT_EQ(nagdok->text(), QStringLiteral("Linia 1\r\nLinia 2"));
}

TEST_F(FaForm, TheCommentsWindowReadsSavesAndKeepsTheOldFileWhenTheWriteFails)
{
    int shown = 0;
    fr7seam::onShown([&shown](forms::Form& w) {
        auto& c = static_cast<Firmowa&>(w);
        forms::testing::FormDriver d(w);
        // The callback runs at each opening of the window and the counter picks the visit: 0 on
        // entry is the first, the increment then makes the second visit see 2, and the third falls
        // to the last branch.
        if (shown++ == 0) {
            EXPECT_TRUE(c.Text[0]->visible());
            EXPECT_FALSE(c.Text[5]->visible());
            EXPECT_EQ(c.Text[0]->text(), fc4defaultLine());
            d.screenshot(QStringLiteral("firma_comments_1"));
            d.clickAt(d.placeOf(QStringLiteral("Strona2")));
            forms::testing::settle();
            EXPECT_TRUE(c.Text[5]->visible());
            EXPECT_FALSE(c.Text[0]->visible());
            // The last line of the second page starts empty, unlike the first line of page one,
            // which gets a default text.
            EXPECT_EQ(c.Text[9]->text(), QString());
            d.screenshot(QStringLiteral("firma_comments_2"));
            d.clickAt(d.placeOf(QStringLiteral("Strona1")));
            c.Text[0]->setText(QStringLiteral("Płatne przelewem"));
            d.clickAt(d.placeOf(QStringLiteral("Zapisz")));
        } else if (shown == 2) {
            // The text was set without a line end; it comes back from the file with CR LF added.
            EXPECT_EQ(c.Text[0]->text(), QStringLiteral("Płatne przelewem\r\n"));
            c.Text[1]->setText(QStringLiteral("zmiana"));
            d.clickAt(d.placeOf(QStringLiteral("Zapisz")));
        } else {
            c.Text[1]->setText(QStringLiteral("porzucone"));
            d.clickAt(d.placeOf(QStringLiteral("Anuluj")));
        }
    });
    click(QStringLiteral("Opisy"));
    // These bytes are the reference for both later visits, neither of which may change the file.
    const QByteArray first = fc4readFile(commentsPath());
    EXPECT_EQ(fc4section(first, QStringLiteral("Komentarz VAT")), QStringLiteral("Płatne przelewem\r\n"));
    // A write that fails midway: the box, and the file as it was.
    qputenv("SUITE_FA_FAULT", "comments-write");
    // The fault and the answer are both in place before the click, because the save and its box
    // happen inside the callback.
    ib7seam::answer(IB7_OK);
    click(QStringLiteral("Opisy"));
    // The fault is taken away right after the click, so that the third visit meets no write error
    // of its own.
    qunsetenv("SUITE_FA_FAULT");
    fc4seam::failWriteAfter(-1);
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Nie można zapisać komentarzy")));
    EXPECT_EQ(fc4readFile(commentsPath()), first);
    // Cancel writes nothing.
    click(QStringLiteral("Opisy"));
    EXPECT_EQ(fc4readFile(commentsPath()), first);
    // The checks inside the callback would be passed over silently if a window never opened; the
    // count of 3 proves that each branch ran.
    EXPECT_EQ(shown, 3);
}

TEST_F(FaForm, ASecondWorkstationHoldingTheRecordGetsTheLockBox)
{
    testsupport::PeerProcess peer;
    // The peer opens the same data folder under another workstation name. Waiting for every answer
    // in turn means that the record is surely locked before the typing starts.
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock FIRMY %1").arg(z4recNo(hFirmy))), QStringLiteral("locked 0"));
    // A default answer instead of a single queued one, since the test does not fix how many boxes
    // the typing brings up, only that there is at least one more.
    ib7seam::setDefault(IB7_OK);
    const size_t before = ib7seam::boxes().size();
    typeInto(QStringLiteral("FNIP"), QStringLiteral("5"));
    ASSERT_GT(ib7seam::boxes().size(), before);
    // The edit could not begin without the record's lock, so there is nothing to save.
    EXPECT_FALSE(f->Zapisz->enabled());
    peer.ask(QStringLiteral("end"));
}

} // namespace
