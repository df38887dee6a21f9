#pragma once
// The settlements program started in this process through its own start (after the
// user, which a test sets itself) over a data folder seeded before: suppliers with and
// without a note, the exporting company, settlements with F and P lines.

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"

#include "trade/tests/trade_fixture.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "ui/MV_IBOX.h"
#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "ui/T_ACCESS.h"

#include "uiext/MV_MENU.h"
#include "uiext/tests/menu_clicks.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace roztest {

// The seeded records.
constexpr std::int32_t supplierNoted = 41; // "Hurtownia Papieru Kreska", a note
constexpr std::int32_t supplierPlain = 42; // "Biuro-Serwis", no note

struct Settlement {
    std::int32_t idr;
    const char* date; // yyyymmdd
    const char* number;
    std::int32_t supplier;
    std::int32_t idr2; // the settlement it corrects, 0 none
    const char* lines; // kinds of its lines: "F", "P", "FP" ...
};
// 1: only P lines; 2: F and P lines; 3: corrects 2.
inline const Settlement kSettlements[] = {
    {1, "20261105", "RZ/1/2026", supplierPlain, 0, "P"},
    {2, "20261201", "RZ/2/2026", supplierNoted, 0, "FP"},
    {3, "20261210", "RZ/3/2026", supplierNoted, 2, "F"},
};

class RozProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        rozseam::resetForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        prog = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        if (dbEngine) rozEndSteps();
        rozseam::resetForTests();
        // A lookup list opened by typing belongs to the window just gone.
        ll7resetForTests();
        c7resetForTests();
        tradetest::resetModules();
        forms::testing::processEvents();
    }

    // The data folder with its tables and the seeded records (empty: the tables only).
    void seed(bool records = true)
    {
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        ASSERT_NE(dbEngine, nullptr);
        ASSERT_TRUE(tradetest::openTables());
        // A table made on the way closes every table: each is made alone, then all opened.
        dbHndl hr = 0, ht = 0;
        fl4closeAll();
        ASSERT_NE(tradetest::openInPasses([&] { return dbf4openRozlicz(hr, 0); }), 0);
        fl4closeAll();
        ASSERT_NE(tradetest::openInPasses([&] { return dbf4openTowRoz(ht, 0); }), 0);
        fl4closeAll();
        ASSERT_TRUE(tradetest::openTables());
        ASSERT_NE(dbf4openRozlicz(hr, 0), 0);
        ASSERT_NE(dbf4openTowRoz(ht, 0), 0);
        if (records) {
            using tradetest::append;
            const QString b = QStringLiteral("B");
            const std::int32_t noted = append(hOsoby,
                                              {{"IDLAN", b},
                                               {"IDDK", supplierNoted},
                                               {"INDEKS", 41},
                                               {"NAZWA", QStringLiteral("Hurtownia Papieru Kreska")},
                                               {"NAZWASK", QStringLiteral("KRESKA")}});
            ASSERT_EQ(z4go(hOsoby, noted), 0);
            ASSERT_EQ(z4lockCurrent(hOsoby), 0);
            z4writeText(QStringLiteral("Dostawy tylko we wtorki."), hOsoby, 21);
            z4flush(hOsoby);
            z4unlock(hOsoby);
            append(hOsoby,
                   {{"IDLAN", b},
                    {"IDDK", supplierPlain},
                    {"INDEKS", 42},
                    {"NAZWA", QStringLiteral("Biuro-Serwis")},
                    {"NAZWASK", QStringLiteral("BIURO")}});
            append(hFirmy,
                   {{"IDLAN", QStringLiteral("@")},
                    {"IDFI", 0},
                    {"NAZWA", QStringLiteral("(Dane kontrolne)")},
                    {"NAZWASK", QStringLiteral("1")}});
            append(hFirmy,
                   {{"IDLAN", b},
                    {"IDFI", 1},
                    {"NAZWA", QStringLiteral("Papiernik sp. z o.o.")},
                    {"NAZWASK", QStringLiteral("Papiernik")},
                    {"NIP", QStringLiteral("525-000-11-22")}});
            append(hTowHurt,
                   {{"IDLAN", b},
                    {"IDT", 7},
                    {"NRT", QStringLiteral("Z-100")},
                    {"NAZWA", QStringLiteral("Zeszyt A5")},
                    {"CENA", 2.5}});
            for (const Settlement& s : kSettlements) {
                append(hr,
                       {{"IDLAN", b},
                        {"IDR", s.idr},
                        {"DATA", QString::fromLatin1(s.date)},
                        {"NUMER", QString::fromLatin1(s.number)},
                        {"IDD", s.supplier},
                        {"IDR2", s.idr2},
                        {"KW", a4scrambleName(QStringLiteral("Marek Magazynier"))}});
                int lp = 0;
                for (const char* k = s.lines; *k; ++k)
                    append(ht,
                           {{"IDLAN", b},
                            {"IDR", s.idr},
                            {"IDT", 7},
                            {"LP", ++lp},
                            {"STATUS", QString(QLatin1Char(*k))},
                            {"ILOSC", 3.0},
                            {"CENA", 2.0},
                            {"VAT", 23}});
            }
        }
        tradetest::closeWorkstation();
    }
    // The trading data besides the settlements' (warehouses, goods A and B with stock, a
    // client), goods A come from KRESKA on an F lot of group 1 (receipt 110), nothing of it
    // sold yet: another workstation's sale of A takes that lot.
    void seedSaleableLot()
    {
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        ASSERT_TRUE(tradetest::openTables());
        tradetest::seedWarehouses();
        tradetest::seedGoods();
        tradetest::seedContractors();
        tradetest::append(hTowPz,
                          {{"IDLAN", QStringLiteral("B")},
                           {"IDF", 110},
                           {"RDOK", QStringLiteral("P")},
                           {"CDATA", QStringLiteral("10000")},
                           {"POZ", 1},
                           {"IDT", tradetest::ids::goodsA},
                           {"IDD", supplierNoted},
                           {"GRUPA", 1},
                           {"TYP", QStringLiteral("F")},
                           {"ILE", 10.0}});
        tradetest::closeWorkstation();
    }
    // The program's start after the user: the settings file names the seeded folder.
    void start(std::initializer_list<int> lacking = {})
    {
        QFile f(prog + QStringLiteral("/Solvshell.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cp1250::fromUnicode(
            QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\DANE\\\r\nKatalogIndeksów=%1\\DANE\\\r\n"
                           "KatalogLokalny=%1\\TEMP\\\r\n")
                .arg(prog)));
        f.close();
        fl4setProgramFolder(prog);
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        lack(lacking);
        rozInstall([] {
            if (!rozEndSteps()) appEndGoesOn();
        });
        ASSERT_TRUE(rozStartAfterUser());
        ASSERT_NE(rozWindow(), nullptr);
        forms::testing::settle();
    }
    static void lack(std::initializer_list<int> rights)
    {
        a4setAllRights();
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    }
    static RozTblFrm& window() { return *rozWindow(); }
    // A command of a button, icon or menu as the framework hands it to the hook.
    static int16 command(const QString& text)
    {
        evntS[0] = text;
        evntF[0] = rozWindow();
        return raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0);
    }
    static int16 event(int16 code, dbHndl h = 0) { return raiseEvent(code, EVSRC_GENERAL, h); }
    // The record of the list's current row.
    static std::int32_t currentRec() { return g4rowRecNo(rozListTable, 0); }
    // The list's row showing the settlement idr made current.
    static bool goToSettlement(std::int32_t idr)
    {
        forms::Grid* g = window().DTable1;
        for (int row = g->fixedRows(); row < g->rows(); ++row) {
            const std::int32_t rec = g4rowRecNo(rozListTable, row);
            if (rec <= 0) continue;
            z4go(hRozlicz, rec);
            if (z4readLong(hRozlicz, 2) == idr) {
                g->setRow(row);
                forms::testing::settle();
                return g4rowRecNo(rozListTable, 0) == rec;
            }
        }
        return false;
    }
    // The text of a field's cell in a row of the lines grid.
    static QString cell(int row, int field)
    {
        forms::Grid* g = window().DTable2;
        const int col = g4fieldCol(rozLinesTable, field);
        if (col <= 0) return QStringLiteral("(no column)");
        const int r0 = g->row(), c0 = g->col();
        g->setRow(row);
        g->setCol(col);
        const QString t = g->text().trimmed();
        g->setRow(r0);
        g->setCol(c0);
        return t;
    }
    // The centre of a cell of the lines grid, in pixels of the window.
    static QPoint cellPlace(forms::testing::FormDriver& drive, int row, int field)
    {
        forms::Grid* g = window().DTable2;
        const int c = g4fieldCol(rozLinesTable, field);
        return drive.placeOf(
            QStringLiteral("DTable"), 2,
            QPoint(1 + forms::Screen::toPixelsX(g->colPos(c)) + forms::Screen::toPixelsX(g->colWidth(c)) / 2,
                   1 + forms::Screen::toPixelsY(g->rowPos(row)) + forms::Screen::toPixelsY(g->rowHeight(row)) / 2));
    }
    static void typeHere(const QString& text)
    {
        for (QChar ch : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, ch.toLatin1());
        }
        forms::testing::processEvents();
    }
    // A click on a menu item as a person makes it: the title of the menu bar (0 "&Aplikacja"
    // .. 4 "&Preferencje"), then the item of the run-time menu by its tag ("<1KOR>").
    static bool menu(int title, const char* item)
    {
        forms::Menu* t = dynamic_cast<forms::Menu*>(window().control(QStringLiteral("mTitle"), title));
        forms::Menu* i = dm7find(window(), QString::fromLatin1(item));
        if (!t || !i || !menutest::clickMenuItem(window(), *t, *i)) return false;
        forms::testing::settle();
        return true;
    }
    // Text typed into the cell of a field in a row of the lines grid (clicked first), ended
    // by Enter.
    static void typeCell(forms::testing::FormDriver& drive, int row, int field, const QString& text)
    {
        drive.clickAt(cellPlace(drive, row, field));
        forms::testing::settle();
        drive.type(QStringLiteral("DTable"), 2, text.left(1));
        typeHere(text.mid(1));
        drive.key(Qt::Key_Return);
        forms::testing::settle();
    }
    // The modal boxes shown since the last clear, by title.
    static QStringList titles()
    {
        QStringList r;
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.kind == QLatin1String("modal")) r << b.title;
        return r;
    }
};

} // namespace roztest
