// The balloon editor and the options window, driven as a person would: keys into their
// fields, clicks at places on them.

#include "programs/tipserver/FlyEditFrm.h"
#include "programs/tipserver/FlyOptFrm.h"
#include "programs/tipserver/tests/flh_fixture.h"

#include <QWidget>

using forms::testing::FormDriver;

namespace {

// Ctrl+A selects the whole field first, so the typed text replaces the old one instead of being
// added to it. The index -1 names a control that stands alone; a member of a control array, such
// as FlhButton, takes its own index.
void retype(FormDriver& d, const char* field, const QString& text)
{
    d.key(QString::fromLatin1(field), -1, Qt::Key_A, Qt::ControlModifier);
    d.type(QString::fromLatin1(field), -1, text);
}

// The point lies 4 pixels inside the right edge at half height, which is on the arrow of a
// horizontal bar. It is taken from the widget's actual size, so it still hits after a change of
// layout.
QPoint rightArrow(FormDriver& d, forms::Control& bar)
{
    const QWidget* w = bar.widget();
    return d.placeOf(bar.name(), -1, QPoint(w->width() - 4, w->height() / 2));
}

} // namespace

class FlhEditor : public FlhTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the program's state and must come first. The form seam enabled
        // after it is switched off again by the base TearDown, so this class needs none of its
        // own.
        FlhTest::SetUp();
        fr7seam::enable();
    }
    // Opens the editor on balloon n of MAG, the look driving it.
    void edit(int n, std::function<void(FlyEditFrm&, FormDriver&)> look)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which would go on to its
        // own checks. For a number with no record the switch makes a default one, titled "Opis n".
        ASSERT_TRUE(flhSwitchFile(flhParseRequest(QStringLiteral("MAG,%1,900,900,600,300").arg(n))));
        flh().number = int16(n);
        // The hook has to be set before the editor opens. The look must close the form itself with
        // one of its buttons, because callers check the results as soon as edit() returns.
        fr7seam::onShown([look](forms::Form& f) {
            auto& e = dynamic_cast<FlyEditFrm&>(f);
            forms::testing::settle();
            FormDriver d(e);
            look(e, d);
        });
        flyEditOpen();
    }
    // Reads the file back from disk rather than the table in memory, so it proves what was really
    // saved.
    FlhTable written() const
    {
        FlhTable t;
        EXPECT_TRUE(flhDecode(bytesOf(help(QStringLiteral("MAG.FLH"))), t));
        return t;
    }
};

TEST_F(FlhEditor, OKWritesTheEditedRecordUnlessItsTitleIsADefault)
{
    struct Case {
        const char* title;
        bool kept;
    };
    for (const Case c : {Case{"Nowy dymek", true}, Case{"Opis 0", false}, Case{"", false}}) {
        // Each case starts afresh: without the file and with the program name cleared, the next
        // MAG request counts as a switch and the title of the case before does not linger in the
        // table.
        QFile::remove(help(QStringLiteral("MAG.FLH")));
        flh().program.clear();
        edit(0, [&](FlyEditFrm& e, FormDriver& d) {
            EXPECT_EQ(e.caption(),
                      QStringLiteral("Edycja tekstów podpowiedzi: (") + help(QStringLiteral("MAG.FLH")) + ")");
            retype(d, "minText", QString::fromUtf8(c.title));
            retype(d, "nText", QStringLiteral("Opis rozszerzony"));
            d.clickAt(d.placeOf(QStringLiteral("bOK")));
        });
        const FlhTable t = written();
        ASSERT_FALSE(t.empty()) << c.title;
        EXPECT_EQ(!t[0].empty(), c.kept) << c.title;
        if (c.kept) {
            EXPECT_EQ(t[0].title, QStringLiteral("Nowy dymek"));
            EXPECT_EQ(t[0].text, QStringLiteral("Opis rozszerzony"));
            EXPECT_EQ(t[0].buttons, 7);
        }
        EXPECT_FALSE(flh().changed);
    }
}

TEST_F(FlhEditor, MovingToAnotherNumberStoresTheRecordEvenWhenCancelled)
{
    // The table is filled after the switch to MAG; the command below names the same program, so
    // the title set here is still there when the balloon shows.
    flhSwitchFile(flhParseRequest(QStringLiteral("MAG,3,900,900,600,300")));
    flh().table.resize(11);
    flh().table[3].title = QStringLiteral("Trzy");
    // From the balloon's edit button, as the user opens it.
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    // The pointer is inside the control of the request, which spans 900 to 1500 across and 900 to
    // 1200 down.
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,3,900,900,600,300,,0,-1,2"));
    FlyFrm& f = flyFrm();
    // Taken before the editor moves the balloon, to compare once it has closed.
    const QPoint stood(f.left(), f.top());
    bool locked = false;
    QPoint onDesk;
    fr7seam::onShown([&](forms::Form& form) {
        auto& e = dynamic_cast<FlyEditFrm&>(form);
        forms::testing::settle();
        FormDriver d(e);
        locked = flh().lock;
        onDesk = QPoint(f.left(), f.top());
        EXPECT_EQ(e.edited(), 3);
        retype(d, "minText", QStringLiteral("Trzy nowe"));
        EXPECT_EQ(f.flyHText->caption(), QStringLiteral("Trzy nowe")) << "the preview follows";
        // One step of the bar goes from 3 to 4: record 3 takes the typed title, and the empty
        // record 4 is given its defaults, here the title "Opis 4" and the width 1000.
        d.clickAt(rightArrow(d, *e.HScroll4));
        EXPECT_EQ(e.Topic->text(), QStringLiteral("4"));
        EXPECT_EQ(e.minText->text(), QStringLiteral("Opis 4"));
        EXPECT_EQ(e.minW->caption(), QStringLiteral("1000"));
        forms::testing::saveScreenshot(e, QStringLiteral("tipserver_editor"));
        d.clickAt(d.placeOf(QStringLiteral("bCancel")));
    });
    forms::testing::settle();
    FormDriver b(f);
    b.clickAt(b.placeOf(QStringLiteral("FlhButton"), 1));
    EXPECT_TRUE(locked);
    // The tolerance of 15 twips is one pixel at the fixture's scale.
    EXPECT_NEAR(onDesk.x(), 5500, 15) << "on the desk, to the pixel";
    EXPECT_NEAR(onDesk.y(), 600, 15);
    EXPECT_FALSE(flh().lock);
    EXPECT_EQ(QPoint(f.left(), f.top()), stood) << "the balloon goes back";
    // Cancel does not undo the move: both records stay changed in memory, and only the file is
    // left unwritten.
    EXPECT_EQ(flh().table[3].title, QStringLiteral("Trzy nowe"));
    EXPECT_EQ(flh().table[4].title, QStringLiteral("Opis 4"));
    EXPECT_EQ(flh().table[4].width, 1000);
    EXPECT_FALSE(QFileInfo::exists(help(QStringLiteral("MAG.FLH")))) << "Cancel writes nothing";
    EXPECT_EQ(f.flyHText->caption(), QStringLiteral("Trzy nowe")) << "shown again from its record";
}

TEST_F(FlhEditor, TheWidthBarsStopAtTheirLeast)
{
    edit(2, [](FlyEditFrm& e, FormDriver& d) {
        // Home goes to the least value and Left then tries to pass it, so a bar without a firm
        // lower limit would show a smaller number.
        for (const char* bar : {"HScroll1", "HScroll2", "HScroll3"}) {
            d.key(QString::fromLatin1(bar), -1, Qt::Key_Home);
            d.key(QString::fromLatin1(bar), -1, Qt::Key_Left);
        }
        EXPECT_EQ(e.minW->caption(), QStringLiteral("700"));
        EXPECT_EQ(e.nW->caption(), QStringLiteral("1000"));
        EXPECT_EQ(e.nH->caption(), QStringLiteral("1000"));
        d.clickAt(d.placeOf(QStringLiteral("bOK")));
    });
    // The reference is taken only after edit(), since switching files can replace the table and
    // leave an earlier one dangling.
    const FlhRecord& r = flh().table[2];
    EXPECT_EQ(r.width, 700);
    EXPECT_EQ(r.extWidth, 1000);
    EXPECT_EQ(r.extHeight, 1000);
}

TEST_F(FlhEditor, TheOptionsStoreThePositionPlusTheForm)
{
    struct Case {
        int place, form; // option indexes, -1 none clicked
        bool ok;
        int override0, override, which;
    };
    const Case cases[] = {
        {3, 0, true, 0, 15, 2}, // top left, collapsed
        {4, 1, true, 0, 22, 2}, // top right, extended
        {1, 2, true, 8, 4, 2}, // bottom right, as declared
        {-1, -1, true, 3, 3, 2}, // a position no option stands for is kept
        {3, 0, false, 0, 0, 2}, // Anuluj
    };
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,3,900,900,600,300,,0,-1,2"));
    for (const Case& c : cases) {
        // Set before the window opens, as the value it starts from; the row with no clicks expects
        // 3 to come back as 3.
        flh().override = int16(c.override0);
        fr7seam::onShown([&](forms::Form& form) {
            auto& o = dynamic_cast<FlyOptFrm&>(form);
            forms::testing::settle();
            FormDriver d(o);
            // On the option's words, where a person clicks.
            auto option = [&](const char* name, int i) { return d.placeOf(QLatin1String(name), i, QPoint(40, 9)); };
            if (c.place >= 0) d.clickAt(option("oPlace", c.place));
            if (c.form >= 0) d.clickAt(option("oForm", c.form));
            d.clickAt(option("oWhich", 1));
            if (c.place == 3) forms::testing::saveScreenshot(o, QStringLiteral("tipserver_options"));
            d.clickAt(d.placeOf(c.ok ? QStringLiteral("bOK") : QStringLiteral("bCancel")));
        });
        FlyFrm& f = flyFrm();
        forms::testing::settle();
        FormDriver b(f);
        b.clickAt(b.placeOf(QStringLiteral("FlhButton"), 2));
        EXPECT_EQ(flh().override, c.override) << c.place << " " << c.form;
        // Every row clicks option 1, so OK must store 1 while Cancel must leave the earlier 2.
        EXPECT_EQ(flh().which, c.ok ? 1 : 2);
        EXPECT_FALSE(flh().lock);
        // Back to 2, or the Cancel row would start from the 1 stored by the row before it.
        flh().which = 2;
    }
    // The window stands beside the balloon.
    const FlyOptFrm& o = flyOptFrm();
    // The window keeps its place after closing, so it can be checked here: its left edge on the
    // balloon's right edge, their tops level.
    EXPECT_EQ(o.left(), flyFrm().left() + flyFrm().width());
    EXPECT_EQ(o.top(), flyFrm().top());
}
