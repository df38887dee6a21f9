// The fast-icon bar on a real table window: layout in the four directions, hidden
// entries that act by their shortcut, showing and hiding by Tag text, scrolling an icon
// into view, and a bar built again with fewer icons.

#include "ui/tests/frm_fixture.h"
#include "ui/tests/table_window.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_ICONS.h"

using namespace uitest;
using forms::testing::FormDriver;

namespace {

class Icons : public FrmTest {
protected:
    void SetUp() override
    {
        FrmTest::SetUp();
        fbm7setPictureFolder(QString());
        fbm7load();
    }
    static forms::Control* icon(forms::Form& f, int i) { return f.control(QStringLiteral("FastIcon"), i); }
};

} // namespace

TEST_F(Icons, GapsStandBetweenShownIconsInEachDirection)
{
    struct Case {
        int direction;
        int dx, dy; // the step from one icon to the next: sign of the move
    };
    for (Case c : {Case{FI7_RIGHT, 1, 0}, Case{FI7_DOWN, 0, 1}, Case{FI7_LEFT, -1, 0}, Case{FI7_UP, 0, -1}}) {
        TableWindow f;
        f.icon0->move(4000, 3000);
        fr7setupForm(f, 1);
        fi7reset(c.direction);
        fi7addIcon(QStringLiteral("FB<C=A><M 0,0>"), 0);
        fi7addIcon(QStringLiteral("FB<C=B><M 0,1>"), 60);
        fi7addKey(QStringLiteral("FB<C=UKRYTA><K KEY_F5>"), 900); // takes no room
        fi7addIcon(QStringLiteral("FB<C=C><M 0,2>"), 120);
        fi7build(f);
        forms::Control *a = icon(f, 0), *b = icon(f, 1), *h = icon(f, 2), *d = icon(f, 3);
        ASSERT_TRUE(a && b && h && d);
        EXPECT_EQ(a->width(), 450);
        EXPECT_EQ(a->height(), 450);
        auto gap = [&](forms::Control* from, forms::Control* to) {
            if (c.dx > 0) return to->left() - (from->left() + from->width());
            if (c.dx < 0) return from->left() - (to->left() + to->width());
            if (c.dy > 0) return to->top() - (from->top() + from->height());
            return from->top() - (to->top() + to->height());
        };
        EXPECT_EQ(gap(a, b), 60) << c.direction;
        EXPECT_EQ(gap(b, d), 120) << c.direction;
        // Across the bar every icon keeps the first icon's line.
        if (c.dx != 0)
            EXPECT_EQ(d->top(), a->top());
        else
            EXPECT_EQ(d->left(), a->left());
        EXPECT_FALSE(h->visible());
        EXPECT_TRUE(h->enabled());
        EXPECT_TRUE(d->visible());
        EXPECT_EQ(kbfshownCell(*d), 2 * 4); // the normal look of row 2
    }
}

TEST_F(Icons, AHiddenEntrysShortcutClicksIt)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    fi7reset(FI7_DOWN);
    fi7addIcon(QStringLiteral("F<C=SEEK,600,0,4000><M 0,0><K KEY_F2>"), 0);
    fi7addKey(QStringLiteral("FB<C=UKRYTA><K KEY_F11,2>"), 0);
    fi7build(f);
    forms::testing::processEvents();
    ASSERT_FALSE(icon(f, 1)->visible());
    FormDriver d(f);
    d.key(Qt::Key_F11, Qt::ControlModifier);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "=UKRYTA");
    EXPECT_EQ(last(EVNT_COMMAND)->o0, icon(f, 1));
    // fi7press reaches the icon by its Tag text as well.
    fi7press(f, QStringLiteral("UKRYTA"));
    EXPECT_EQ(count(EVNT_COMMAND), 2);
    fi7press(f, QStringLiteral("NIKT"));
    EXPECT_EQ(count(EVNT_COMMAND), 2);
}

TEST_F(Icons, ShowWithATextThatMatchesNothingChangesNothing)
{
    TableWindow f;
    fr7setupForm(f, 1);
    fi7reset(FI7_DOWN);
    fi7addIcon(QStringLiteral("FB<C=NOWY><M 0,2>"), 0);
    fi7addIcon(QStringLiteral("FB<C=USUN><M 0,3>"), 0);
    fi7addKey(QStringLiteral("FB<C=KLUCZ><K KEY_F9>"), 0);
    fi7build(f);
    auto looks = [&] {
        QString s;
        for (int i = 0; i < 3; ++i)
            s += QStringLiteral("%1%2 ").arg(icon(f, i)->visible() ? 'V' : '-').arg(icon(f, i)->enabled() ? 'E' : '-');
        return s;
    };
    const QString before = looks();
    fi7show(f, QStringLiteral("<C=DRUKUJ>"), false);
    fi7show(f, QStringLiteral("<C=DRUKUJ>"), true);
    EXPECT_EQ(looks(), before);
    fi7show(f, QStringLiteral("USUN"), false);
    EXPECT_EQ(str(looks()), "VE -- -E ");
    fi7show(f, QStringLiteral("KLUCZ"), true);
    EXPECT_EQ(str(looks()), "VE -- VE ");
}

TEST_F(Icons, ScrollToBringsAnIconOfAShortBoxIntoView)
{
    TableWindow f;
    f.iconBox->setHeight(2000);
    fr7setupForm(f, 1);
    f.show();
    fi7reset(FI7_DOWN);
    for (int i = 0; i < 20; ++i) fi7addIcon(QStringLiteral("FB<C=I%1><M 0,%2>").arg(i).arg(i % 12), 30);
    fi7build(f);
    const int h = f.iconBox->height();
    auto inside = [&](int n) {
        forms::Control* c = icon(f, n);
        return c->top() >= 60 && c->top() + c->height() <= h - 60;
    };
    const int spacing = icon(f, 1)->top() - icon(f, 0)->top();
    ASSERT_FALSE(inside(12));
    fi7scrollTo(f, 12);
    EXPECT_TRUE(inside(12)) << icon(f, 12)->top();
    EXPECT_EQ(icon(f, 1)->top() - icon(f, 0)->top(), spacing); // the bar moved as one
    EXPECT_EQ((icon(f, 0)->top() - 30) % 90, 0);
    // Beyond the seventeenth icon too, and back up to the first.
    fi7scrollTo(f, 19);
    EXPECT_TRUE(inside(19));
    EXPECT_EQ(icon(f, 19)->top() - icon(f, 18)->top(), spacing);
    fi7scrollTo(f, 0);
    EXPECT_TRUE(inside(0));
    // An icon wholly inside stays where it is.
    const int top1 = icon(f, 1)->top();
    fi7scrollTo(f, 1);
    EXPECT_EQ(icon(f, 1)->top(), top1);
    // A hidden bar does not scroll.
    f.iconBox->setVisible(false);
    fi7scrollTo(f, 12);
    EXPECT_EQ(icon(f, 1)->top(), top1);
}

TEST_F(Icons, AnIconThatCannotStandInsideBothMarginsEndsNearTheTop)
{
    TableWindow f;
    f.iconBox->setHeight(600); // a 450 twip icon has only 30 twips of room between the margins
    fr7setupForm(f, 1);
    f.show();
    fi7reset(FI7_DOWN);
    for (int i = 0; i < 6; ++i) fi7addIcon(QStringLiteral("FB<C=I%1><M 0,%1>").arg(i), 0);
    fi7build(f);
    fi7scrollTo(f, 5);
    EXPECT_GE(icon(f, 5)->top(), 60);
    EXPECT_LT(icon(f, 5)->top(), 150);
    icon(f, 0)->setTop(-1000);
    fi7scrollTo(f, 0);
    EXPECT_GE(icon(f, 0)->top(), 60);
    EXPECT_LT(icon(f, 0)->top(), 150);
}

TEST_F(Icons, ABarBuiltAgainDropsTheIconsLeftOver)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    fi7reset(FI7_RIGHT);
    for (int i = 0; i < 5; ++i) fi7addIcon(QStringLiteral("FB<C=I%1><M 0,%1><K KEY_F%2>").arg(i).arg(i + 3), 0);
    fi7build(f);
    EXPECT_EQ(f.controlArray(QStringLiteral("FastIcon")).size(), 5u);
    fi7reset(FI7_RIGHT);
    fi7addIcon(QStringLiteral("FB<C=X0><M 0,0>"), 0);
    fi7addIcon(QStringLiteral("FB<C=X1><M 0,1><K KEY_F9>"), 0);
    fi7build(f);
    EXPECT_EQ(f.controlArray(QStringLiteral("FastIcon")).size(), 2u);
    FormDriver d(f);
    d.key(Qt::Key_F7); // the shortcut of an icon that is gone
    EXPECT_EQ(count(EVNT_COMMAND), 0);
    d.key(Qt::Key_F9);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "=X1");
}

TEST_F(Icons, AClickOnAnIconRaisesItsCommand)
{
    TableWindow f;
    fr7setupForm(f, 1);
    f.show();
    fi7reset(FI7_DOWN);
    fi7addIcon(QStringLiteral("FB<C=PIERWSZA><M 0,0>"), 0);
    fi7addIcon(QStringLiteral("FB<C=DRUGA><M 0,1>"), 60);
    fi7build(f);
    forms::testing::processEvents();
    FormDriver d(f);
    d.click(QStringLiteral("FastIcon"), 1);
    ASSERT_EQ(count(EVNT_COMMAND), 1);
    EXPECT_EQ(str(last(EVNT_COMMAND)->s0), "=DRUGA");
    EXPECT_EQ(kbfshownCell(*icon(f, 1)), 4); // released: the normal look again
}
