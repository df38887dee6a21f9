// The settlements window's four views and the preparation of a new settlement on a
// seeded data folder: the modes and their menus, a saved settlement with its texts and
// sums, the working list of a supplier's F and P lots with its fallbacks, quantities
// typed into the lines grid within their limits, the zeroing, the group change after
// edits, and the failures of the working list.

#include "programs/Rozlicz/tests/roz_fixture.h"
#include "programs/Rozlicz/RozParams.h"

#include "programs/Rozlicz/RozPrep.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/T_TRANS.h"

#include "ui/formseam.h"
#include "views/MV_LL7.h"
#include "platform/forms/links.h"
#include "ui/PlugFrm.h"

#include "data/CB_N4.h"

#include "platform/testsupport/peer.h"

#include "uiext/MV_MENU.h"

#include "trade/T3_VAT.h"
#include "trade/dokfields.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "data/CB_USER.h"
#include "data/dictionary.h"
#include "ui/MV_TIMER.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

using roztest::RozProgram;
using namespace rozf;

// ROZTMP fields by number.
enum : int {
    T_IDT = 4,
    T_NAZWA = 5,
    T_DOK = 7,
    T_ILEDOST = 8,
    T_ILEZWR = 9,
    T_DOZAM = 13,
    T_CENA = 15,
    T_VAT = 16,
    T_PZ = 17
};

class RozViewsTest : public RozProgram {
protected:
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        seedLots();
        start();
        vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
        // The seeded settlement lines at slot 1.
        for (std::int32_t r = 1; r <= z4recCount(hTowRoz); ++r) {
            z4go(hTowRoz, r);
            z4lock(hTowRoz, r);
            z4writeLong(1, hTowRoz, 13);
            z4flush(hTowRoz);
        }
        ib7seam::clearBoxes();
    }

    // Goods 8 (kg, two decimals) and 9 (pieces); the suppliers' lots: KRESKA (41) in group 1
    // an F lot sold less than settled with its receipt line, a P lot sold and settled alike
    // whose receipt has no such line, an F lot without any receipt, a G lot and a deleted
    // F lot; in group 2 one P lot. BIURO (42) only a G lot.
    void seedLots()
    {
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        ASSERT_TRUE(tradetest::openTables());
        tradetest::seedDictionary();
        using tradetest::append;
        const QString b = QStringLiteral("B");
        append(hTowHurt,
               {{"IDLAN", b},
                {"IDT", 8},
                {"NRT", QStringLiteral("K-1")},
                {"NAZWA", QStringLiteral("Klej")},
                {"JEDNOSTKA", 3},
                {"VAT", 1}});
        append(hTowHurt,
               {{"IDLAN", b},
                {"IDT", 9},
                {"NRT", QStringLiteral("O-1")},
                {"NAZWA", QStringLiteral("Ołówek")},
                {"JEDNOSTKA", 1},
                {"VAT", 1}});
        auto dated = [](std::int32_t rec, const char* date, const char* date2) {
            z4go(hDokument, rec);
            z4lock(hDokument, rec);
            z4writeDate(QString::fromLatin1(date), hDokument, F_DK_DATA);
            z4writeDate(QString::fromLatin1(date2), hDokument, F_DK_DATA2);
            z4flush(hDokument);
        };
        dated(append(hDokument,
                     {{"IDLAN", b},
                      {"IDF", 100},
                      {"RDOK", QStringLiteral("P")},
                      {"NUMER", QStringLiteral("PZ/1/2026")},
                      {"NUMER2", QStringLiteral("FV 77/2026")}}),
              "20261120", "20261118");
        dated(
            append(hDokument,
                   {{"IDLAN", b}, {"IDF", 101}, {"RDOK", QStringLiteral("J")}, {"NUMER", QStringLiteral("PC/2/2026")}}),
            "20261121", "20261121");
        append(hTowDok,
               {{"IDLAN", b}, {"IDF", 100}, {"POZ", 1}, {"IDT", 7}, {"ILOSC", 10.0}, {"CENA", 2.5}, {"VAT", 1}});
        struct Lot {
            int idf, poz, idt, idd, group;
            const char* typ;
            double ile, sold, settled;
            bool deleted;
        };
        const Lot lots[] = {
            {100, 1, 7, 41, 1, "F", 8, 5, 6, false}, {101, 1, 8, 41, 1, "P", 10, 6, 6, false},
            {102, 1, 9, 41, 1, "F", 4, 3, 0, false}, {100, 2, 7, 41, 1, "G", 5, 5, 0, false},
            {100, 3, 7, 41, 1, "F", 5, 1, 0, true},  {103, 1, 7, 41, 2, "P", 5, 2, 0, false},
            {104, 1, 7, 42, 1, "G", 5, 5, 0, false},
        };
        for (const Lot& l : lots) {
            const std::int32_t rec = append(hTowPz,
                                            {{"IDLAN", b},
                                             {"IDF", l.idf},
                                             {"RDOK", QStringLiteral("P")},
                                             {"CDATA", QStringLiteral("10000")},
                                             {"POZ", l.poz},
                                             {"IDT", l.idt},
                                             {"IDD", l.idd},
                                             {"GRUPA", l.group},
                                             {"TYP", QString::fromLatin1(l.typ)},
                                             {"ILE", l.ile},
                                             {"ILESPRZ", l.sold},
                                             {"ILEROZ", l.settled}});
            if (l.deleted) {
                z4go(hTowPz, rec);
                z4lock(hTowPz, rec);
                z4delete(hTowPz);
                z4flush(hTowPz);
            }
        }
        tradetest::closeWorkstation();
    }

    static forms::Menu* entry(const char* tag) { return dm7find(window(), QString::fromLatin1(tag)); }
    static bool entryOn(const char* tag)
    {
        forms::Menu* m = entry(tag);
        return m && m->enabled();
    }
    static std::int32_t recOf(std::int32_t idr)
    {
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
            z4go(hRozlicz, r);
            if (z4readLong(hRozlicz, 2) == idr) return r;
        }
        return 0;
    }
    static bool marked(int row, int field)
    {
        forms::Grid* g = window().DTable2;
        const int r0 = g->row(), c0 = g->col();
        g->setRow(row);
        g->setCol(g4fieldCol(rozLinesTable, field));
        const bool on = !g->picture().isNull();
        g->setRow(r0);
        g->setCol(c0);
        return on;
    }
    // The data row of the lines grid whose goods name begins with `name`.
    static int rowOf(const QString& name)
    {
        forms::Grid* g = window().DTable2;
        for (int r = g->fixedRows(); r < g->rows(); ++r)
            if (cell(r, T_NAZWA).startsWith(name)) return r;
        return -1;
    }
    // A new settlement by Ctrl+N and the supplier's short name typed into "(skrót)".
    static void newFor(forms::testing::FormDriver& drive, const QString& shortName)
    {
        drive.key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
        ASSERT_EQ(RozView.mode, 2);
        drive.type(QStringLiteral("C7Text"), 0, shortName);
        drive.key(Qt::Key_Return);
        forms::testing::settle();
    }
    // The window at a fixed size, driven from the list: a new settlement for the supplier.
    forms::testing::FormDriver& prepared(const QString& shortName)
    {
        RozTblFrm& w = window();
        w.window()->resize(1000, 640);
        driver.emplace(w);
        w.DTable1->setFocus();
        newFor(*driver, shortName);
        return *driver;
    }
    std::optional<forms::testing::FormDriver> driver;
    // A quantity typed into the "Do rozliczenia" cell of a line, ended by Enter.
    static void typeQuantity(forms::testing::FormDriver& drive, const QString& name, const QString& text)
    {
        const int row = rowOf(name);
        ASSERT_GT(row, 0) << name.toStdString();
        typeCell(drive, row, T_DOZAM, text);
    }
    static double dozamOf(const QString& name)
    {
        db4KeepState keep(hRozTmp);
        for (std::int16_t r = z4top(hRozTmp); r == 0; r = z4skip(hRozTmp, 1))
            if (z4readStr(hRozTmp, T_NAZWA).startsWith(name)) return z4readDouble(hRozTmp, T_DOZAM);
        return -999;
    }
};

TEST_F(RozViewsTest, EachModesRowAndTheSameModeTwiceWritesNothing)
{
    struct Case {
        int mode;
        bool list;
        QStringList on, off;
        bool filterIcon, sortIcon, editable;
    };
    const QStringList all = {"<1ZR>", "<1R0>", "<1DD>", "<1KOR>", "<1PK>", "<1EXP>", "<1EXPS>", "<1PRN>", "<1TINFO>"};
    auto rest = [&all](const QStringList& on) {
        QStringList r;
        for (const QString& e : all)
            if (!on.contains(e)) r << e;
        return r;
    };
    const QStringList on0 = {"<1EXP>", "<1EXPS>", "<1PRN>"};
    const QStringList on1 = {"<1DD>", "<1KOR>", "<1PK>", "<1EXP>", "<1EXPS>", "<1PRN>", "<1TINFO>"};
    const QStringList on2 = {"<1ZR>", "<1R0>", "<1TINFO>"};
    const Case cases[] = {
        {1, false, on1, rest(on1), true, false, false},
        {2, false, on2, rest(on2), true, true, true},
        {3, false, {}, all, true, true, false},
        {0, true, on0, rest(on0), false, true, false},
    };
    RozTblFrm& w = window();
    auto iconShown = [&w](const char* part) {
        for (forms::Control* c : w.controlArray(QStringLiteral("FastIcon")))
            if (c->tag().contains(QString::fromLatin1(part))) return c->visible();
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.mode == 1)
            roz__Show(recOf(2));
        else
            roz__SetMode(c.mode);
        forms::testing::settle();
        EXPECT_EQ(RozView.mode, c.mode);
        EXPECT_EQ(w.Panel1->visible(), c.list);
        EXPECT_EQ(w.Panel2->visible(), !c.list);
        for (const QString& e : c.on) EXPECT_TRUE(entryOn(e.toLatin1().constData())) << e.toStdString();
        for (const QString& e : c.off) EXPECT_FALSE(entryOn(e.toLatin1().constData())) << e.toStdString();
        EXPECT_EQ(iconShown("<4>"), c.filterIcon);
        EXPECT_EQ(iconShown("<3>"), c.sortIcon);
        EXPECT_EQ(w.C7Text[1]->locked(), !c.editable);
        EXPECT_EQ(w.C7Text[0]->locked(), !c.editable);
        EXPECT_EQ(w.C7Text[3]->locked(), !c.editable);
        if (c.mode > 0) EXPECT_EQ(g4tableDb(rozLinesTable), c.mode == 1 ? hTowRoz : hRozTmp);
    }
    // A new settlement with a date typed: the same mode again neither writes the form nor
    // clears it.
    int writes = 0;
    registerProgram(
        [&writes](int16& code, int16& source, int16& handle, int16& result) {
            if (code == EVNT_WRITE_NEW) ++writes;
            mirvaEventRoz(code, source, handle, result);
        },
        [] {
            if (!rozEndSteps()) appEndGoesOn();
        });
    command(QStringLiteral("=NEWROZ"));
    ASSERT_EQ(RozView.mode, 2);
    c7writeJ(QStringLiteral("Uwaga"), 1, hRozlicz, 10);
    roz__SetMode(2);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(c7readJ(1, hRozlicz, 10), QStringLiteral("Uwaga"));
    // Leaving mode 2 asks the save, which writes nothing yet.
    const std::int32_t before = z4recCount(hRozlicz);
    command(QStringLiteral("=VIEWROZ"));
    EXPECT_EQ(RozView.mode, 0);
    EXPECT_EQ(z4recCount(hRozlicz), before);
}

TEST_F(RozViewsTest, ASavedSettlementWithItsTextsSumsAndCounts)
{
    RozTblFrm& w = window();
    // Settlement 2 of KRESKA: an F and a P line of 3 at 2.00, slot 1.
    roz__Show(recOf(2));
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 1);
    EXPECT_EQ(RozView.settlementId, 2);
    EXPECT_EQ(w.C7Text[1]->text(), QStringLiteral("Hurtownia Papieru Kreska"));
    EXPECT_EQ(w.C7Text[0]->text(), QStringLiteral("KRESKA"));
    const RozSums& s = roz__LastSums();
    EXPECT_EQ(s.netF, Money::fromWhole(6));
    EXPECT_EQ(s.netP, Money::fromWhole(6));
    EXPECT_EQ(s.grossF, Money::fromText(u"7.38").value());
    EXPECT_EQ(s.above, 2);
    EXPECT_EQ(w.LSum[3]->caption(), fm4money(fmValue(Money::fromWhole(12))));
    EXPECT_EQ(w.LSum[6]->caption(), fm4money(fmValue(Money::fromText(u"14.76").value())));
    EXPECT_TRUE(w.LOpis->caption().contains(QStringLiteral("    > 0  : 2")));
    EXPECT_TRUE(w.LOpis->caption().contains(QStringLiteral("   razem : 2")));
    EXPECT_TRUE(w.LSum[7]->visible());
    // The lines: net value, the kinds' marks, the lot deleted (no receipt: empty columns).
    const int first = w.DTable2->fixedRows();
    EXPECT_EQ(cell(first, 25), fm4money(fmValue(Money::fromWhole(6))));
    EXPECT_EQ(cell(first, 20), QString());
    EXPECT_EQ(cell(first, 22), QStringLiteral("Zeszyt A5"));
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("rozlicz_view_mode1")).isEmpty());
    // A contractor with delivery lots gets the "R" of the supplier lists.
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(QStringLiteral("B"), 41)), 0);
    evntI[2] = 44;
    evntI[6] = 1;
    evntS[1].clear();
    event(EVNT_VFIELD_READ, hOsoby);
    EXPECT_EQ(evntS[1], QStringLiteral("R"));

    // Bit 0 of the flags hides "zostało:"; a supplier gone shows its id.
    ASSERT_EQ(z4go(hRozlicz, recOf(2)), 0);
    ASSERT_EQ(z4lock(hRozlicz, recOf(2)), 0);
    z4writeStr(QStringLiteral("1"), hRozlicz, 15);
    z4writeStr(QStringLiteral("0000099"), hRozlicz, 6);
    z4flush(hRozlicz);
    z4unlock(hRozlicz);
    command(QStringLiteral("=VIEWROZ"));
    roz__Show(recOf(2));
    forms::testing::settle();
    EXPECT_EQ(RozView.flagsDigit, 1);
    EXPECT_FALSE(w.LSum[7]->visible());
    EXPECT_FALSE(w.LText[3]->visible());
    EXPECT_EQ(w.C7Text[1]->text(), QStringLiteral("?(99)"));
    EXPECT_EQ(w.C7Text[0]->text(), QStringLiteral("?(99)"));
    EXPECT_EQ(w.C7Label[9]->caption(), QString());
}

TEST_F(RozViewsTest, PreparingASupplierGivesItsFAndPLotsWithWhatWasSold)
{
    RozTblFrm& w = window();
    prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.mode, 2);
    EXPECT_EQ(w.C7Text[1]->text(), QStringLiteral("Hurtownia Papieru Kreska"));
    EXPECT_EQ(c7readJ(1, hRozlicz, 6), QStringLiteral("0000041"));
    EXPECT_EQ(RozView.group, 1);
    ASSERT_EQ(RozView.lineCount, 3);
    ASSERT_EQ(z4recCount(hRozTmp), 3);
    struct Line {
        const char* name;
        double delivered, returned, dozam, price;
        const char* pz;
        const char* dok;
    };
    const Line lines[] = {
        {"Zeszyt", 10, 2, -1, 2.5, "PZ/1/2026  (", "FV 77/2026"},
        {"Klej", 10, 0, 0, 0, "PC/2/2026  (", ""},
        {"Ołówek", 4, 0, 3, 0, "", ""},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        bool found = false;
        for (std::int16_t r = z4top(hRozTmp); r == 0; r = z4skip(hRozTmp, 1)) {
            if (!z4readStr(hRozTmp, T_NAZWA).startsWith(QString::fromUtf8(l.name))) continue;
            found = true;
            EXPECT_DOUBLE_EQ(z4readDouble(hRozTmp, T_ILEDOST), l.delivered);
            EXPECT_DOUBLE_EQ(z4readDouble(hRozTmp, T_ILEZWR), l.returned);
            EXPECT_DOUBLE_EQ(z4readDouble(hRozTmp, T_DOZAM), l.dozam);
            EXPECT_DOUBLE_EQ(z4readDouble(hRozTmp, T_CENA), l.price);
            EXPECT_EQ(z4readLong(hRozTmp, T_VAT), 1);
            EXPECT_TRUE(z4readStr(hRozTmp, T_PZ).startsWith(QString::fromLatin1(l.pz)));
            EXPECT_EQ(z4readStr(hRozTmp, T_DOK), QString::fromLatin1(l.dok));
        }
        EXPECT_TRUE(found);
    }
    // The grid shows them by name; "Do rozliczenia" of the F lot is sold less settled, with
    // the warning mark since more was settled than sold.
    const int zeszyt = rowOf(QStringLiteral("Zeszyt"));
    ASSERT_GT(zeszyt, 0);
    EXPECT_EQ(cell(zeszyt, T_DOZAM), QStringLiteral("-1"));
    EXPECT_EQ(cell(zeszyt, 30), QStringLiteral("3"));
    EXPECT_TRUE(marked(zeszyt, T_DOZAM));
    EXPECT_FALSE(marked(rowOf(QStringLiteral("Klej")), T_DOZAM));
    EXPECT_TRUE(marked(zeszyt, 26));
    EXPECT_EQ(cell(zeszyt, 32), fm4money(fmValue(Money::fromText(u"-2.50").value())));
    EXPECT_EQ(roz__LastSums().netF, Money::fromText(u"-2.5").value());
    EXPECT_EQ(roz__LastSums().below, 1);
    EXPECT_EQ(roz__LastSums().zero, 1);
    EXPECT_EQ(roz__LastSums().above, 1);
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("rozlicz_prepare_mode2")).isEmpty());

    // The same supplier again with the same group prepares nothing.
    EXPECT_EQ(roz__Prepare(41, 1), 0);
    EXPECT_EQ(z4recCount(hRozTmp), 3);

    // The working list as another reader of the format sees it.
    z4flush(hRozTmp);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, dbfread\n"
                             "t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict')\n"
                             "for r in sorted(t, key=lambda r: r['NAZWA']):\n"
                             "    print('%s|%s|%s|%s|%s|%s|%s|%s' % (r['NAZWA'].strip(), r['IDF'], r['ILEDOST'],\n"
                             "          r['ILEZWR'], r['DOZAM'], r['CENA'], r['STATUS'].strip(), r['PZ'].strip()))\n"),
              prog + QStringLiteral("/TEMP/ROZTMP.DBF")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("Klej|101|10.0|0.0|0.0|0.0|P|PC/2/2026  (21.11.2026)\n"
                             "Ołówek|102|4.0|0.0|3.0|0.0|F|\n"
                             "Zeszyt A5|100|10.0|2.0|-1.0|2.5|F|PZ/1/2026  (20.11.2026)\n"))
        << py.readAllStandardError().toStdString();
}

TEST_F(RozViewsTest, QuantitiesTypedIntoTheGridAreHeldWithinTheirLimits)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, 3);
    struct Case {
        const char* name;
        QString typed;
        double dozam;
        QString left;
    };
    const QString sep(fm4decimalSep);
    const Case cases[] = {
        {"Zeszyt", QStringLiteral("5"), 2, QStringLiteral("0")}, // 10 delivered, 2 returned, 6 settled
        {"Zeszyt", QStringLiteral("-10"), -6, QStringLiteral("8")}, // no more back than settled
        {"Ołówek", QStringLiteral("2") + sep + QStringLiteral("6"), 3, QStringLiteral("1")}, // whole pieces
        {"Klej", QStringLiteral("2") + sep + QStringLiteral("555"), 2.56,
         QStringLiteral("1") + sep + QStringLiteral("44")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.typed.toStdString());
        const QString name = QString::fromUtf8(c.name);
        typeQuantity(drive, name, c.typed);
        EXPECT_EQ(cell(rowOf(name), 30), c.left);
        // The row is written when the line is left.
        drive.key(Qt::Key_Down);
        forms::testing::settle();
        EXPECT_DOUBLE_EQ(dozamOf(name), c.dozam);
    }
    EXPECT_TRUE(RozView.changed);
    EXPECT_EQ(roz__LastSums().netF, Money::fromText(u"-15").value());

    // A group change after edits asks; No keeps the group and the lines.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    drive.type(QStringLiteral("C7Text"), 3, QString());
    c7writeJ(QStringLiteral("Komis"), 1, hRozlicz, 21);
    evntS[0] = QStringLiteral("Komis");
    evntI[2] = 21;
    EXPECT_EQ(roz__Validate(hRozlicz), 1);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_TRUE(titles()[0].startsWith(QStringLiteral("Dane w tabeli zostały zmienione")));
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Klej")), 2.56);
    EXPECT_EQ(z4recCount(hRozTmp), 3);

    // The zeroing from the menu, answered Yes: every line at 0 within its limits.
    ib7seam::setDefault(IB7_YES);
    command(QStringLiteral("=ZEROROZ"));
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Zeszyt")), 0);
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Klej")), 0);
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Ołówek")), 0);
    EXPECT_EQ(roz__LastSums().zero, 3);
}

// Every money figure of the list and of a saved settlement's lines as the other programs
// show money, every quantity with the one decimal separator: the stored values written,
// the texts shown compared with them.
TEST_F(RozViewsTest, MoneyShownAsMoneyAndQuantitiesWithOneSeparator)
{
    const auto put = [](dbHndl h, std::int32_t rec, int field, double v) {
        ASSERT_EQ(z4go(h, rec), 0);
        ASSERT_EQ(z4lock(h, rec), 0);
        z4writeDouble(v, h, field);
        z4flush(h);
        z4unlock(h);
    };
    // The lines of settlement 2 by their Lp.
    const std::int16_t lpField = z4fieldNumber(hTowRoz, QStringLiteral("LP"));
    ASSERT_GT(lpField, 0);
    const auto lineRec = [lpField](int lp) {
        for (std::int32_t r = 1; r <= z4recCount(hTowRoz); ++r) {
            z4go(hTowRoz, r);
            if (z4readLong(hTowRoz, 2) == 2 && z4readLong(hTowRoz, lpField) == lp) return r;
        }
        return 0;
    };
    struct Case {
        bool list; // the settlements list, else the saved settlement's lines
        int which; // the settlement's id on the list, the line's Lp
        int field;
        double stored; // NAN: a computed column
        const char* shown;
    };
    const Case cases[] = {
        {true, 2, 11, 81.13, "81,13"},        {true, 2, 12, 66.5, "66,50"},
        {true, 2, 13, 51.24, "51,24"},        {true, 3, 13, -14.64, "(-14,64)"},
        {true, 1, 12, 1234.5, "1 234,50"},    {false, 1, TR_CENA, 12, "12,00"},
        {false, 2, TR_CENA, 18.5, "18,50"},   {false, 1, TR_ILOSC, 18.5, "18,5"},
        {false, 1, TR_ILEDOST, 20, "20"},     {false, 1, TR_ILEROZ, 1.25, "1,25"},
        {false, 1, TR_ILESPRZ, 19.5, "19,5"}, {false, 1, 30, NAN, "0,25"}, // left to settle: 20 - 1,25 - 18,5
    };
    for (const Case& c : cases)
        if (!std::isnan(c.stored)) {
            if (c.list)
                put(hRozlicz, recOf(c.which), c.field, c.stored);
            else
                put(hTowRoz, lineRec(c.which), c.field, c.stored);
        }
    // The list painted anew, then settlement 2 shown.
    g4refresh(rozListTable);
    forms::testing::settle();
    forms::Grid& list = *window().DTable1;
    const auto listCell = [&list](int idr, int field) {
        for (int row = list.fixedRows(); row < list.rows(); ++row) {
            const std::int32_t rec = g4rowRecNo(rozListTable, row);
            if (rec <= 0 || z4go(hRozlicz, rec) != 0 || z4readLong(hRozlicz, 2) != idr) continue;
            return list.cellText(row, g4fieldCol(rozListTable, field)).trimmed();
        }
        return QStringLiteral("(no row)");
    };
    QStringList shownList;
    for (const Case& c : cases)
        if (c.list) shownList << listCell(c.which, c.field);
    roz__Show(recOf(2));
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 1);
    const auto lineRow = [&lineRec](int lp) {
        forms::Grid* g = window().DTable2;
        for (int row = g->fixedRows(); row < g->rows(); ++row)
            if (g4rowRecNo(rozLinesTable, row) == lineRec(lp)) return row;
        return -1;
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list ? "list " : "line ") + std::to_string(c.which) + " field "
                     + std::to_string(c.field));
        const QString shown = c.list ? shownList[i++] : cell(lineRow(c.which), c.field);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        if (std::isnan(c.stored)) continue;
        // As stored: money as the documents program shows it, a quantity as the computed
        // quantities beside it.
        const Money stored = Money::fromDouble(c.stored).value();
        const bool money = c.list || c.field == TR_CENA;
        EXPECT_EQ(shown, money ? fm4money(fmValue(stored)) : roz__QtyText(stored));
    }
}

// The suite's end (the suite manager's broadcast on the hot line) while a new settlement is
// being made: one that settles nothing ends without a question; one with settled lines asks
// whether it is saved, and No ends the program with nothing written.
// The program ends and starts again in it: a suite of its own (a process of its own).
class RozSuiteEnd : public RozViewsTest { };

TEST_F(RozSuiteEnd, ANewSettlementAsksOnlyWhenItSettlesSomething)
{
    const QString question = QStringLiteral("\r\nCzy zatwierdzić i zapisać rozliczenie ?");
    struct Case {
        const char* what;
        bool zeroed; // every line set to 0 by the zeroing
        bool asked;
    };
    const Case cases[] = {{"nothing settled", true, false}, {"settled lines", false, true}};
    const std::int32_t settlements = z4recCount(hRozlicz);
    // The program started again over the same data folder, as after the suite's end.
    const auto again = [this] {
        if (dbEngine) rozEndSteps();
        ll7resetForTests();
        c7resetForTests();
        tradetest::resetModules();
        forms::testing::processEvents();
        resetProgramForTests();
        rozseam::resetForTests();
        ib7seam::setDefault(IB7_YES);
        start();
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) again();
        first = false;
        ASSERT_EQ(z4recCount(hRozlicz), settlements);
        prepared(QStringLiteral("KRESKA"));
        ASSERT_GT(RozView.lineCount, 0);
        if (c.zeroed) {
            ib7seam::setDefault(IB7_YES);
            command(QStringLiteral("=ZEROROZ"));
            ASSERT_EQ(roz__LastSums().above + roz__LastSums().below, 0);
        }
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_NO);
        // The suite manager's broadcast on the hot line: its request answers nothing here,
        // which the program takes as "THEEND", as it does the broadcast's value.
        forms::link(*plugFrm().HotLine).onLinkNotify();
        forms::testing::settle();
        ib7seam::setDefault(IB7_YES);
        EXPECT_EQ(titles().contains(question), c.asked) << titles().join('|').toStdString();
        EXPECT_EQ(rozseam::trace().count(QStringLiteral("end")), 1);
    }
    // Neither of them stored.
    again();
    EXPECT_EQ(z4recCount(hRozlicz), settlements);
}

TEST_F(RozViewsTest, OnlyGLotsGiveNoLinesAndTheGroupIsStoredWhateverTheOutcome)
{
    prepared(QStringLiteral("BIURO"));
    ASSERT_EQ(RozView.mode, 2);
    EXPECT_EQ(c7readJ(1, hRozlicz, 6), QStringLiteral("0000042"));
    EXPECT_EQ(RozView.lineCount, 0);
    EXPECT_EQ(z4recCount(hRozTmp), 0);
    // KRESKA in group 2 ("Komis"): the one P lot.
    command(QStringLiteral("=NEWROZ"));
    evntS[0] = QStringLiteral("Komis");
    evntI[2] = 21;
    EXPECT_EQ(roz__Validate(hRozlicz), 0);
    EXPECT_EQ(RozView.group, 2);
    evntS[0] = QStringLiteral("KRESKA");
    evntI[2] = 27;
    EXPECT_EQ(roz__Validate(hRozlicz), 2);
    EXPECT_EQ(RozView.lineCount, 1);
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Zeszyt")), 2);
    // A supplier that is not there: refused, nothing prepared.
    evntS[0] = QStringLiteral("NIKT");
    evntI[2] = 27;
    EXPECT_EQ(roz__Validate(hRozlicz), 1);
    EXPECT_EQ(RozView.lineCount, 1);
}

TEST_F(RozViewsTest, AWorkingListThatCannotBeMadeOrFilled)
{
    command(QStringLiteral("=NEWROZ"));
    ib7seam::setDefault(IB7_OK);
    qputenv("SUITE_ROZ_FAULT", "roztmp-create");
    ib7seam::clearBoxes();
    EXPECT_EQ(roz__Prepare(41, 1), 0);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_EQ(titles()[0], QStringLiteral("Problem z dostępem do tymczasowej bazy ROZTMP w katalogu roboczym."));
    EXPECT_EQ(RozView.lineCount, 0);
    qputenv("SUITE_ROZ_FAULT", "roztmp-append");
    ib7seam::clearBoxes();
    roz__Prepare(41, 1);
    qunsetenv("SUITE_ROZ_FAULT");
    bool told = false;
    for (const ib7seam::Box& b : ib7seam::boxes())
        told = told || b.title.startsWith(QStringLiteral("Błąd przygotowania danych -  Proszę sprawdzić"));
    EXPECT_TRUE(told);
    EXPECT_TRUE(appEndCalled());
}

} // namespace

namespace {

TEST_F(RozViewsTest, QuickRowMovesSendOneGoodsUpdateInMode2AndNoneInMode3)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, 3);
    auto sends = [] {
        QStringList r;
        for (int i = 0; i < tim7pendingCount(); ++i)
            if (tim7pendingText(i).startsWith(QStringLiteral("SEND_IDT"))) r << tim7pendingText(i);
        return r;
    };
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        if (mode == 3) {
            // The new settlement left unsaved.
            ib7seam::answer(IB7_NO);
            roz__SetMode(3);
        }
        tim7delAction(QStringLiteral("SEND_IDT"));
        drive.clickAt(cellPlace(drive, rowOf(QStringLiteral("Klej")), T_NAZWA));
        forms::testing::settle();
        for (int i = 0; i < 10; ++i) drive.key(QStringLiteral("DTable"), 2, i % 2 ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
        const QStringList pending = sends();
        if (mode == 2) {
            ASSERT_EQ(pending.size(), 1) << pending.join(u'|').toStdString();
            EXPECT_EQ(pending[0], QStringLiteral("SEND_IDT,8"));
        } else {
            EXPECT_TRUE(pending.isEmpty()) << pending.join(u'|').toStdString();
        }
    }
}

TEST_F(RozViewsTest, TheLinesQuickSearchFindsTheLineInMode1AndAnswersTheNameInMode2)
{
    roz__Show(recOf(2));
    evntI[0] = 1;
    evntI[1] = rozLinesTable;
    evntS[0] = QStringLiteral("Z-100");
    EXPECT_EQ(event(EVNT_SEEK), 4);
    EXPECT_EQ(z4readLong(hTowRoz, 3), 7);
    command(QStringLiteral("=VIEWROZ"));
    command(QStringLiteral("=NEWROZ"));
    ASSERT_EQ(RozView.mode, 2);
    evntI[0] = 1;
    evntI[1] = rozLinesTable;
    evntS[0] = QStringLiteral("K-1");
    EXPECT_EQ(event(EVNT_SEEK), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("KLEJ"));
}

// --- A lot's settlement method -------------------------------------------------------------

class RozLotMethod : public RozViewsTest {
protected:
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        RozViewsTest::TearDown();
    }
    static std::int32_t lotRec(int idf, int poz)
    {
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r)
            if (z4go(hTowPz, r) == 0 && z4readLong(hTowPz, PZ_IDF) == idf && z4readLong(hTowPz, PZ_POZ) == poz) {
                s4RereadRecord(hTowPz);
                return r;
            }
        return 0;
    }
    // "Zmiana sposobu &rozliczania towaru" from the "&Edycja" menu on the line of the goods
    // (clicked first), the steps played on TowParams.
    void changeMethod(forms::testing::FormDriver& drive, const QString& name, const QStringList& steps)
    {
        const int row = rowOf(name);
        ASSERT_GT(row, 0) << name.toStdString();
        drive.clickAt(cellPlace(drive, row, T_NAZWA));
        forms::testing::settle();
        for (const QString& st : steps) ASSERT_TRUE(fr7seam::step(QStringLiteral("TowParams ") + st));
        ASSERT_TRUE(menu(1, "<1ZR>"));
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
    }
    QString file(const char* name) const { return prog + QStringLiteral("/DANE/") + QString::fromLatin1(name); }
};

// The lot window opened for a lot of kind F or P without a group keeps the group list
// disabled (its first entry chosen); a lot with a group has it enabled on its entry.
TEST_F(RozLotMethod, AnFLotWithoutAGroupKeepsTheGroupListDisabled)
{
    fr7seam::enable();
    struct Case {
        const char* kind;
        std::int32_t group;
        bool enabled;
        int index;
    };
    for (const Case& c : {Case{"F", 0, false, 0}, Case{"P", -1, false, 0}, Case{"F", 2, true, 1}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.group));
        bool enabled = !c.enabled;
        int index = -1;
        fr7seam::onShown([&](forms::Form& f) {
            auto& w = static_cast<TowParams&>(f);
            enabled = w.Grupy->enabled();
            index = w.Grupy->listIndex();
        });
        fr7seam::step(QStringLiteral("TowParams command =ANULUJ"));
        QString kind = QString::fromLatin1(c.kind), number, date, note;
        std::int32_t group = c.group;
        EXPECT_FALSE(roz__AskLotParams(kind, group, number, date, note));
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(RozLotMethod, TheKindGroupAndReceiptDataGoIntoTheLotAndItsReceipt)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, 3);
    fr7seam::enable();
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("roz_towparams")); });

    // Only the receipt's date changed: nothing is asked or written.
    const auto lots = tradetest::fileRecords(file("TOW_PZ.DBF"));
    const auto docs = tradetest::fileRecords(file("DOKUMENT.DBF"));
    changeMethod(
        drive, QStringLiteral("Zeszyt"),
        {QStringLiteral("key PzData KEY_HOME"), QStringLiteral("type PzData 01122026"), QStringLiteral("command =OK")});
    fr7seam::onShown(nullptr);
    EXPECT_TRUE(titles().isEmpty()) << titles().join('|').toStdString();
    EXPECT_EQ(tradetest::fileRecords(file("TOW_PZ.DBF")), lots);
    EXPECT_EQ(tradetest::fileRecords(file("DOKUMENT.DBF")), docs);

    struct Case {
        const char* what;
        const char* goods;
        const char* step; // played before OK
        int idf, poz;
        const char* kind;
        int group;
        double invoiced;
        bool stays;
    };
    const Case cases[] = {
        {"F to P, the same group", "Zeszyt", "click DokOpt(1)", 100, 1, "P", 1, 8, true},
        {"another group", "Klej", "click Grupy 1", 101, 1, "P", 2, 10, false},
        {"to G", "Ołówek", "click DokOpt(0)", 102, 1, "G", 0, 4, false},
    };
    int lines = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        changeMethod(drive, QString::fromUtf8(c.goods), {QString::fromLatin1(c.step), QStringLiteral("command =OK")});
        EXPECT_EQ(titles(),
                  QStringList{QString::fromUtf8("Czy kontynuować zmianę sposobu rozliczania dla danej "
                                                "pozycji z PZ?")});
        ASSERT_GT(lotRec(c.idf, c.poz), 0);
        EXPECT_EQ(z4readChars(hTowPz, PZ_TYP).left(1), QString::fromLatin1(c.kind));
        EXPECT_EQ(z4readLong(hTowPz, PZ_GRUPA), c.group);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowPz, PZ_ILEFAK), c.invoiced);
        if (!c.stays) --lines;
        EXPECT_EQ(RozView.lineCount, lines);
        const int row = rowOf(QString::fromUtf8(c.goods));
        EXPECT_EQ(row > 0, c.stays);
        if (c.stays) { EXPECT_TRUE(marked(row, 26)); }
    }
    EXPECT_FALSE(tr4InJournal());

    // Only the supplier document's number: its own question, the receipt written.
    ib7seam::clearBoxes();
    changeMethod(
        drive, QStringLiteral("Zeszyt"),
        {QStringLiteral("key PzNumer KEY_END"), QStringLiteral("type PzNumer -K"), QStringLiteral("command =OK")});
    EXPECT_EQ(titles(),
              QStringList{QString::fromUtf8("Czy zapisać zmiany w danych dokumentu dostawcy i notatce na PZ?")});
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4readLong(hDokument, F_DK_IDF) != 100) continue;
        s4RereadRecord(hDokument);
        EXPECT_EQ(z4readStr(hDokument, F_DK_NUMER2), QStringLiteral("FV 77/2026-K"));
        EXPECT_TRUE(
            z4readText(hDokument, F_DK_OPIS).endsWith(QStringLiteral("Dok. dostawcy: FV 77/2026, z dnia 18.11.2026")));
    }

    // Outside a preparation the command does nothing.
    ib7seam::answer(IB7_NO);
    command(QStringLiteral("=VIEWROZ"));
    ASSERT_EQ(RozView.mode, 0);
    const std::size_t shown = fr7seam::shown().size();
    command(QStringLiteral("=GRPCHANGE"));
    EXPECT_EQ(fr7seam::shown().size(), shown);
}

} // namespace

namespace {

// The seeded trading data besides the settlements' (warehouses, goods A and B with stock,
// a client): goods A came from KRESKA on an F lot of group 1, nothing of it sold yet.
class RozSaleOnAnotherStation : public RozViewsTest {
protected:
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        seedLots();
        seedSaleableLot();
        start();
        vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
        ib7seam::clearBoxes();
    }
};

TEST_F(RozSaleOnAnotherStation, ALotsMethodChangedWhileTheOtherSellsFromItKeepsTheSale)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("KRESKA"));
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("save_peer"), {prog, QStringLiteral("STAN2"), QStringLiteral("MAREK")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // The window shows the lot as read; the other workstation sells 3 of it meanwhile.
    fr7seam::enable();
    QString sold;
    fr7seam::onShown([&](forms::Form&) { sold = peer.ask(QStringLiteral("issue 1 3 1")); });
    fr7seam::step(QStringLiteral("TowParams click DokOpt(1)"));
    fr7seam::step(QStringLiteral("TowParams command =OK"));
    drive.clickAt(cellPlace(drive, rowOf(QString::fromUtf8("Śruba")), T_NAZWA));
    forms::testing::settle();
    ASSERT_TRUE(menu(1, "<1ZR>"));
    fr7seam::onShown(nullptr);
    fr7seam::disable();
    ASSERT_TRUE(sold.startsWith(QStringLiteral("saved 0 "))) << sold.toStdString();
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4readLong(hTowPz, PZ_IDF) != 110) continue;
        s4RereadRecord(hTowPz);
        EXPECT_EQ(z4readChars(hTowPz, PZ_TYP).left(1), QStringLiteral("P"));
        EXPECT_DOUBLE_EQ(z4readDouble(hTowPz, PZ_ILESPRZ), 3);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowPz, PZ_ILEFAK), 10);
    }
}

TEST_F(RozSaleOnAnotherStation, ASaleSavedThereShowsAsSoldInTheNextPreparation)
{
    prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, 4);
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Śruba")), 0);
    // The documents program's save on the other workstation: an approved issue of 3 of A.
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("save_peer"), {prog, QStringLiteral("STAN2"), QStringLiteral("MAREK")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    const QString saved = peer.ask(QStringLiteral("issue 1 3 1"));
    ASSERT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
    // Back to the list (the settlement not saved) and a new one for the same supplier: the
    // sale is there.
    ib7seam::answer(IB7_NO);
    command(QStringLiteral("=VIEWROZ"));
    ASSERT_EQ(RozView.mode, 0);
    window().DTable1->setFocus();
    newFor(*driver, QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, 4);
    EXPECT_DOUBLE_EQ(dozamOf(QStringLiteral("Śruba")), 3);
}

} // namespace
