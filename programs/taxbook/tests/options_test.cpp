// The ledger's options window, driven where its controls stand: the pages clicked, the
// check boxes and lists chosen, amounts typed; what OK stores (the option word at the
// program's end, the registers in Common.ini, the scale in the year's row) and what
// Cancel leaves.

#include "programs/taxbook/AutoKsieguj.h"
#include "programs/taxbook/OptionsForm.h"
#include "programs/taxbook/tests/tb_fixture.h"
#include "programs/taxbook/tests/tb_grid.h"

#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/tests/taxbook_fixture.h"

#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/DB_TEXT.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"

#include <QTabBar>

#include <gtest/gtest.h>

namespace tbtest {
namespace {

using forms::testing::FormDriver;

class TbOptions : public TbProgram {
protected:
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        tb4AutoPostResetForTests();
        TbProgram::TearDown();
    }
    void begin(const std::function<void()>& more = {}, std::initializer_list<int> lacking = {})
    {
        seed(true, more);
        start(lacking);
        fr7seam::enable();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
    }
    // The command with the window driven by `look`; then OK or Cancel clicked.
    void run(const std::function<void(OptionsFormFrm&, FormDriver&)>& look, bool ok = true)
    {
        runWindow<OptionsFormFrm>(QStringLiteral("OPCJE"), look, ok);
    }
    static void page(OptionsFormFrm& w, FormDriver& d, int tab)
    {
        QTabBar* bar = w.panel->widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        d.clickAt(bar->mapTo(w.window(), bar->tabRect(tab).center()));
        forms::testing::settle();
        ASSERT_EQ(w.panel->tab(), tab);
    }
    // A box's text replaced by typing, then left with Tab.
    static void typeInto(FormDriver& d, const char* box, int index, const QString& text)
    {
        d.clickAt(d.placeOf(QString::fromLatin1(box), index));
        d.key(Qt::Key_A, Qt::ControlModifier);
        d.key(Qt::Key_Delete);
        d.type(QString::fromLatin1(box), index, text);
        d.key(Qt::Key_Tab);
        forms::testing::settle();
    }
    // The list opened with a click and the entry chosen with the keys.
    static void choose(OptionsFormFrm& w, FormDriver& d, int list, int entry)
    {
        d.clickAt(d.placeOf(QStringLiteral("RejCombo"), list));
        forms::testing::settle();
        for (int i = w.RejCombo[list]->listIndex(); i < entry; ++i) d.key(Qt::Key_Down);
        d.key(Qt::Key_Return);
        forms::testing::settle();
        ASSERT_EQ(w.RejCombo[list]->listIndex(), entry);
    }
    static QStringList chosen(const OptionsFormFrm& w)
    {
        QStringList l;
        for (const forms::ComboBox* c : w.RejCombo) l << c->text();
        return l;
    }
    static QString common(int n)
    {
        return ini::readString(tb4CommonIni(), kTbCommonSection, QStringLiteral("REJ_DOK_%1").arg(n));
    }
    QString parametry(const QString& file) const
    {
        return ini::readString(file, kTbSection, QStringLiteral("Parametry"), QStringLiteral("none"));
    }
};

// A fresh data set: the standard registers; the choices made on the pages stored on OK,
// the option word at the end of the program; screenshots of the four pages.
TEST_F(TbOptions, TheFourPagesShowTheSettingsAndOkStoresThem)
{
    begin();
    QStringList lists, first;
    run([&](OptionsFormFrm& w, FormDriver& d) {
        EXPECT_EQ(w.caption(), QStringLiteral("Opcje i ustawienia Księgi"));
        EXPECT_EQ(w.CheckOpt[0]->value(), 1);
        EXPECT_EQ(w.CheckOpt[1]->value(), 1);
        EXPECT_TRUE(w.RadioOpt[0]->value());
        for (int i = 0; i < w.RejCombo[0]->listCount(); ++i) lists << w.RejCombo[0]->list(i);
        first = chosen(w);
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_options_edit"));
        d.clickAt(d.placeOf(QStringLiteral("CheckOpt"), 1));
        page(w, d, 1);
        d.clickAt(d.placeOf(QStringLiteral("RadioOpt"), 1));
        choose(w, d, 4, 2);
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_options_registers"));
        page(w, d, 2);
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_options_descriptions"));
        page(w, d, 3);
        EXPECT_EQ(w.Label4->caption(), QStringLiteral("Progi podatkowe na rok 2024"));
        typeInto(d, "Prog", 0, QStringLiteral("3091"));
        typeInto(d, "Prog", 1, QStringLiteral("30000"));
        typeInto(d, "Proc", 1, QStringLiteral("18"));
        typeInto(d, "Proc", 2, QStringLiteral("30"));
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_options_scale"));
    });
    EXPECT_EQ(lists, QStringList({"Sprzedaży", "Zakupów", "Zakupów śr. trwałych"}));
    EXPECT_EQ(first, QStringList({"Sprzedaży", "Sprzedaży", "Sprzedaży", "Sprzedaży", "Zakupów", "Zakupów"}));
    EXPECT_EQ(tb4Options, 2 + 64);
    EXPECT_EQ((std::vector<QString>{common(1), common(2), common(3), common(4), common(5), common(6)}),
              (std::vector<QString>{"1", "1", "1", "1", "3", "2"}));
    EXPECT_EQ(tb4KindRegister[5], 3);
    // The year's thresholds row holds the scale.
    pod4resetForTests();
    pod4Hndl = hKpir;
    pod4LoadThresholds(2024);
    EXPECT_EQ(pod4Scale.threshold[0], *Money::fromText(u"3091"));
    EXPECT_EQ(pod4Scale.threshold[1], *Money::fromText(u"30000"));
    EXPECT_EQ(pod4Scale.rate[0], *Money::fromText(u"0.18"));
    EXPECT_EQ(pod4Scale.rate[1], *Money::fromText(u"0.3"));
    // The option word reaches the program's section when the program ends.
    const QString ini = prog + QStringLiteral("/Solvshell.ini");
    EXPECT_EQ(parametry(ini), QStringLiteral("none"));
    tbEndSteps();
    EXPECT_EQ(parametry(ini), QStringLiteral("66"));
}

// The option word both ways: what the boxes show for a stored word, what is stored after
// clicks (only bits 1, 2 and 64 kept); Cancel stores nothing.
TEST_F(TbOptions, TheOptionWordShownInvertedAndStored)
{
    begin();
    struct Case {
        int stored;
        std::vector<const char*> clicks; // "CheckOpt0", "CheckOpt1", "RadioOpt0", "RadioOpt1"
        bool ok;
        int shown0, shown1;
        bool items;
        int after;
    };
    const Case cases[] = {
        {0, {"CheckOpt0"}, true, 1, 1, false, 1},
        {1, {"CheckOpt0"}, true, 0, 1, false, 0},
        {2 + 4 + 64 + 128, {}, true, 1, 0, true, 66},
        {64, {"RadioOpt0", "CheckOpt1"}, true, 1, 1, true, 2},
        {3, {"CheckOpt0", "CheckOpt1", "RadioOpt1"}, false, 0, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        tb4Options = c.stored;
        int shown0 = -1, shown1 = -1;
        bool items = false;
        run(
            [&](OptionsFormFrm& w, FormDriver& d) {
                shown0 = w.CheckOpt[0]->value();
                shown1 = w.CheckOpt[1]->value();
                items = w.RadioOpt[1]->value();
                for (const char* click : c.clicks) {
                    const QString name = QString::fromLatin1(click);
                    if (name.startsWith(QLatin1String("Radio")))
                        page(w, d, 1);
                    else
                        page(w, d, 0);
                    d.clickAt(d.placeOf(name.left(8), name.right(1).toInt()));
                }
            },
            c.ok);
        EXPECT_EQ(shown0, c.shown0);
        EXPECT_EQ(shown1, c.shown1);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(tb4Options, c.after);
    }
    // The event writes the word into the file and section it is given.
    const QString other = dir.path() + QStringLiteral("/other.ini");
    tb4WriteIni(other, QStringLiteral("Inna sekcja"));
    EXPECT_EQ(ini::readString(other, QStringLiteral("Inna sekcja"), QStringLiteral("Parametry")), QStringLiteral("3"));
}

// The labels of the scale as the boxes are typed, and what leaving a box makes of it.
TEST_F(TbOptions, TheScaleLabelsAndTheBoxRules)
{
    begin();
    QStringList labels3, labels2;
    QStringList left;
    run(
        [&](OptionsFormFrm& w, FormDriver& d) {
            page(w, d, 3);
            typeInto(d, "Prog", 0, QStringLiteral("2077,90"));
            typeInto(d, "Prog", 1, QStringLiteral("29624"));
            typeInto(d, "Prog", 2, QStringLiteral("59248"));
            typeInto(d, "Proc", 1, QStringLiteral("19"));
            typeInto(d, "Proc", 2, QStringLiteral("30"));
            typeInto(d, "Proc", 3, QStringLiteral("40"));
            for (int r = 0; r < 5; ++r) {
                labels3 << w.Label3[r]->caption();
                labels2 << w.Label2[r]->caption();
            }
            struct Box {
                const char* box;
                const char* typed;
            };
            const Box boxes[] = {{"Prog", "-5"}, {"Prog", "abc"},  {"Prog", "1234,5"}, {"Proc", "150"},
                                 {"Proc", "-3"}, {"Proc", "19,5"}, {"Proc", "100"}};
            for (const Box& b : boxes) {
                typeInto(d, b.box, 4, QString::fromLatin1(b.typed));
                left << (QString::fromLatin1(b.box) == QLatin1String("Prog") ? w.Prog[4]->text() : w.Proc[4]->text());
            }
        },
        false);
    const QString a = fm4money(*Money::fromText(u"2077.90"));
    const QString b = fm4money(*Money::fromText(u"29624"));
    const QString c = fm4money(*Money::fromText(u"59248"));
    EXPECT_EQ(labels3, QStringList({"od 0 do", "od  " + a + "  do", "od  " + b + "  do", "od  " + c, "od  "}));
    EXPECT_EQ(labels2,
              QStringList({"%", "% kwoty - " + fm4money(*Money::fromText(u"394.80")),
                           "% nadwyżki + " + fm4money(*Money::fromText(u"5233.76")),
                           "% nadwyżki + " + fm4money(*Money::fromText(u"14120.96")), "%"}));
    EXPECT_EQ(left, QStringList({"", "", fm4money(*Money::fromText(u"1234.5")), "0", "0", "19.5", "100"}));
    // Cancelled: the scale in memory as it was.
    EXPECT_TRUE(pod4Scale.threshold[0].isZero());
}

// The descriptions: added and deleted in TEXT at once, whatever the window's answer.
TEST_F(TbOptions, DescriptionsChangeTheTableAtOnce)
{
    begin();
    const auto texts = [] {
        QStringList l;
        for (std::int32_t n = 1; n <= 8; ++n) {
            const QString t = txt4getText(fl4.branchId, 1, n);
            if (!t.startsWith(QLatin1Char('?'))) l << t;
        }
        return l;
    };
    const QStringList standard = texts();
    ASSERT_EQ(standard.size(), 4);
    QStringList shown;
    run(
        [&](OptionsFormFrm& w, FormDriver& d) {
            page(w, d, 2);
            ib7seam::answer(IB7_OK, QStringLiteral("   "));
            d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
            ib7seam::answer(IB7_OK, QStringLiteral("  Opłata za prąd "));
            d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
            // The second text asked for deletion: No keeps it, Yes deletes it.
            d.clickItem(QStringLiteral("TxtList"), -1, 1);
            ib7seam::answer(IB7_NO);
            d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
            ib7seam::answer(IB7_YES);
            d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
            for (int i = 0; i < w.TxtList->listCount(); ++i) shown << w.TxtList->list(i);
        },
        false);
    const QStringList want = {standard[0], standard[2], standard[3], QStringLiteral("Opłata za prąd")};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(texts(), want);
    const auto& boxes = ib7seam::boxes();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Podaj opis, który ma zostać dodany do listy opisów."));
    EXPECT_EQ(boxes[2].title,
              QStringLiteral("Czy potwierdzasz usunięcie opisu '") + standard[1] + QStringLiteral("' ?"));
}

// A description added in the options is offered at once by the description list of a new
// entry in the book: "Opł" typed into the cell opens the list on it.
TEST_F(TbOptions, ADescriptionAddedIsOfferedByTheEntrysList)
{
    begin();
    window().setWidth(15000);
    window().setHeight(7000);
    run([&](OptionsFormFrm& w, FormDriver& d) {
        page(w, d, 2);
        ib7seam::answer(IB7_OK, QStringLiteral("Opłata za prąd"));
        d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
    });
    const int row = newRow();
    ASSERT_TRUE(tbtest::click(row, 13));
    FormDriver d(window());
    d.key(Qt::Key_Delete);
    d.type(QStringLiteral("TEdit"), 1, QStringLiteral("Opł"));
    forms::testing::settle();
    forms::Grid* list = nullptr;
    for (forms::Control* c : window().controlArray(QStringLiteral("LibList")))
        if (c->visible()) list = qobject_cast<forms::Grid*>(c);
    ASSERT_NE(list, nullptr) << "the description list open";
    QStringList offered;
    for (int r = 0; r < list->rows(); ++r) offered << list->cellText(r, 2).trimmed();
    EXPECT_EQ(offered.value(0), QStringLiteral("Opłata za prąd")) << offered.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(d.screenshot(QStringLiteral("taxbook_description_list")).isEmpty());
    d.key(Qt::Key_Escape);
    d.key(Qt::Key_Escape);
    forms::testing::settle();
}

// The register lists come from the dictionary as it stands: a renamed and an added
// register, a gap shown as "?" and its number; a stored register beyond the list leaves
// its list unchosen and is kept.
TEST_F(TbOptions, TheRegisterListsFollowTheDictionary)
{
    begin([] {
        // Entries 4 and 5 added, 4 deleted again: a gap.
        slow4addEntry(fl4.branchId, 17, QStringLiteral("Chwilowy"), QString(), QString(), QStringLiteral("-"), false,
                      QString(), QString());
        slow4addEntry(fl4.branchId, 17, QStringLiteral("Zakupów usług"), QString(), QString(), QStringLiteral("+"),
                      false, QString(), QString());
        ASSERT_EQ(slow4seekNr(fl4.branchId, 17, 4), 0);
        z4delete(slow4handle());
        z4flush(slow4handle());
        slow4touch();
        ini::writeString(tb4CommonIni(), kTbCommonSection, QStringLiteral("REJ_DOK_6"), QStringLiteral("9"));
    });
    ASSERT_EQ(slow4setText(QStringLiteral("Sprzedaży towarów"), fl4.branchId, 17, 1, 6), 0);
    QStringList lists, shown;
    run([&](OptionsFormFrm& w, FormDriver&) {
        for (int i = 0; i < w.RejCombo[5]->listCount(); ++i) lists << w.RejCombo[5]->list(i);
        shown = chosen(w);
    });
    EXPECT_EQ(lists, QStringList({"Sprzedaży towarów", "Zakupów", "Zakupów śr. trwałych", "?4", "Zakupów usług"}));
    EXPECT_EQ(shown,
              QStringList(
                  {"Sprzedaży towarów", "Sprzedaży towarów", "Sprzedaży towarów", "Sprzedaży towarów", "Zakupów", ""}));
    EXPECT_EQ(common(6), QStringLiteral("9"));
}

// Refusals: without right 127 the scale is shown but locked, the rest is stored; a
// company without VAT sees the lists disabled with their choices; the scale row held by
// another workstation: the message, the registers and the word stored.
TEST_F(TbOptions, WithoutTheRightOrVatOrWithTheRowHeld)
{
    struct Case {
        bool right;
        bool vat;
        bool held;
    };
    const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right * 100 + c.vat * 10 + c.held);
        if (c.right)
            begin(c.vat ? std::function<void()>() : [] { taxtest::setVatPayer(false); });
        else
            begin({}, {127});
        testsupport::PeerProcess peer;
        if (c.held) {
            // The engine's own attempts at a held lock made once each (no pauses between them).
            cb::code4lockAttempts(dbEngine, 1);
            pod4Hndl = hKpir;
            const std::int32_t row = pod4YearRow(0, QStringLiteral("2024"), true);
            ASSERT_GT(row, 0);
            z4flush(hKpir);
            ASSERT_TRUE(peer.start(QStringLiteral(DATA_PEER)));
            ASSERT_EQ(peer.ask(QStringLiteral("open ") + tableFile(prog, "kpir.dbf")), QStringLiteral("0"));
            ASSERT_EQ(peer.ask(QStringLiteral("lock %1").arg(row)), QStringLiteral("0"));
        }
        bool locked = false, enabled = true;
        QStringList shown;
        run([&](OptionsFormFrm& w, FormDriver& d) {
            locked = w.Prog[1]->locked() && w.Proc[2]->locked();
            enabled = w.RejCombo[0]->enabled();
            shown = chosen(w);
            d.clickAt(d.placeOf(QStringLiteral("CheckOpt"), 0));
            page(w, d, 1);
            if (enabled) choose(w, d, 3, 1);
            page(w, d, 3);
            typeInto(d, "Prog", 1, QStringLiteral("45000"));
        });
        EXPECT_EQ(locked, !c.right);
        EXPECT_EQ(enabled, c.vat);
        EXPECT_EQ(shown[4], QStringLiteral("Zakupów"));
        EXPECT_EQ(tb4Options, 1);
        EXPECT_EQ(common(4), c.vat ? QStringLiteral("2") : QStringLiteral("1"));
        const bool message = !ib7seam::boxes().empty()
            && ib7seam::boxes().back().title
                == QStringLiteral("Dane zablokowane, progi podatkowe nie zostały zapisane.");
        EXPECT_EQ(message, c.held);
        if (c.held) {
            // Kept in memory for this run, not in the row.
            EXPECT_EQ(pod4Scale.threshold[1], *Money::fromText(u"45000"));
            peer.ask(QStringLiteral("unlock"));
            pod4resetForTests();
            pod4Hndl = hKpir;
            pod4LoadThresholds(2024);
            EXPECT_TRUE(pod4Scale.threshold[1].isZero());
        } else if (c.right) {
            EXPECT_EQ(pod4Scale.threshold[1], *Money::fromText(u"45000"));
        } else {
            EXPECT_TRUE(pod4Scale.threshold[1].isZero());
        }
        restart();
    }
}

// A new scale on the last page reaches the summary at once: a March with an income of some
// 60 000 zł owes nothing on an empty scale and, after 3091 / 30000 at 18 % / 30 %, the
// tax and the advance worked out by hand from the base.
TEST_F(TbOptions, ANewScaleShowsInTheSummarysAdvance)
{
    begin([] {
        ASSERT_GT(addEntry({"20240320", 20, "XX", 0, 0, 1, 59790, 0, 0, 0, "Sprzedaż hurtowa"}), 0);
        z4flush(hKpir);
        ASSERT_EQ(tb4RecalcMonthSums(tb4Company, QStringLiteral("20240301")), 0);
    });
    clickTab(0);
    ASSERT_EQ(tb4View, 10);
    const QString zero = fm4money(Money()) + QLatin1Char(' ');
    EXPECT_EQ(summary(11, 2), zero);
    EXPECT_EQ(summary(16, 1), zero);
    run([&](OptionsFormFrm& w, FormDriver& d) {
        page(w, d, 3);
        typeInto(d, "Prog", 0, QStringLiteral("3091"));
        typeInto(d, "Prog", 1, QStringLiteral("30000"));
        typeInto(d, "Proc", 1, QStringLiteral("18"));
        typeInto(d, "Proc", 2, QStringLiteral("30"));
    });
    const Money base = pod4Data.taxBase;
    ASSERT_GT(base, Money::fromWhole(59000));
    EXPECT_EQ(summary(10, 2), fm4money(base) + QLatin1Char(' '));
    // 18 % of 26 909 is 4 843,62; 30 % of the rest above 30 000.
    const Money tax
        = *Money::fromText(u"4843.62") + pj4round(3, (base - Money::fromWhole(30000)) * *Money::fromText(u"0.3"));
    EXPECT_EQ(summary(11, 2), fm4money(tax) + QLatin1Char(' '));
    // Nothing paid before and no health insurance: the advance is the tax to 0,1 zł.
    EXPECT_EQ(summary(12, 2), zero);
    EXPECT_EQ(summary(14, 2), zero);
    EXPECT_EQ(summary(15, 1), zero);
    EXPECT_EQ(summary(16, 1), fm4money(pj4round(4, tax)) + QLatin1Char(' '));
}

// The word lands in the file the settings redirect to, not in the program's own.
TEST_F(TbOptions, TheOptionWordFollowsTheRedirect)
{
    begin();
    const QString own = prog + QStringLiteral("/Solvshell.ini");
    const QString redirected = prog + QStringLiteral("/TEMP/Stanowisko.ini");
    ASSERT_TRUE(ini::writeString(own, QStringLiteral("MIRVA"), QStringLiteral("Solvanta"), redirected));
    tb4Options = 64;
    tbEndSteps();
    EXPECT_EQ(parametry(redirected), QStringLiteral("64"));
    EXPECT_EQ(parametry(own), QStringLiteral("none"));
}

} // namespace
} // namespace tbtest
