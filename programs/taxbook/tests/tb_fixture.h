#pragma once
// The ledger program started in this process through its own start (after the user,
// which a test sets itself) over a data folder seeded before: the ledger's data set of
// the trade tests (a VAT-paying company, contractors, goods) with entries of January and
// March 2024 and their sums rows, March open, the clock on 10 May 2024.

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"
#include "programs/taxbook/tests/tb_grid.h"

#include "trade/tests/taxbook_fixture.h"

#include "views/MV_LL7.h"

#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>
#include <functional>

namespace tbtest {

constexpr std::int32_t goneContractor = 999;
constexpr std::int32_t unknownGroup = 77;

struct Entry {
    const char* date;
    int nr;
    const char* typ;
    int rej;
    std::int32_t iddk;
    int grupa;
    double przych1, zak, sumN22, sumV22;
    const char* opis;
};
// January: two book entries; March: four book entries (one with a gone contractor, one
// with an unknown group, one in register 1), one entry of register 2 only.
inline const Entry kEntries[] = {
    {"20240110", 1, "XX", 0, tradetest::ids::client, 1, 100, 0, 0, 0, "Sprzedaż styczeń"},
    {"20240120", 2, "XX", 0, 0, 2, 0, 40, 0, 0, "Zakup styczeń"},
    {"20240305", 3, "XX", 1, tradetest::ids::client, 1, 200, 0, 200, 44, "Sprzedaż marzec"},
    {"20240306", 4, "XX", 0, goneContractor, 1, 50, 0, 0, 0, "Kontrahent usunięty"},
    {"20240307", 5, "XX", 0, 0, unknownGroup, 0, 30, 0, 0, "Grupa nieznana"},
    {"20240312", 12, "XX", 0, 0, 2, 0, 70, 0, 0, "Wpis dwunasty"},
    {"20240315", 0, "XR", 2, tradetest::ids::supplier, 0, 0, 0, 500, 110, "Zakup do rejestru"},
};

inline std::int32_t addEntry(const Entry& e)
{
    if (z4appendStart(hKpir, 0) != 0) return 0;
    z4blank(hKpir);
    z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
    z4writeLong(tb4Company, hKpir, F_KP_FIRMA);
    if (e.nr > 0) z4writeLong(e.nr, hKpir, F_KP_NR);
    z4writeDate(QString::fromLatin1(e.date), hKpir, F_KP_DATA);
    z4writeStr(QString::fromLatin1(e.typ), hKpir, F_KP_TYP);
    if (e.rej > 0) z4writeLong(e.rej, hKpir, F_KP_REJ);
    z4writeLong(e.iddk, hKpir, F_KP_IDDK);
    z4writeLong(e.grupa, hKpir, F_KP_GRUPA);
    z4writeStr(QString::fromUtf8(e.opis), hKpir, F_KP_OPIS);
    z4writeStr(QStringLiteral("D/%1").arg(e.nr), hKpir, F_KP_NRDOK);
    z4writeDouble(e.przych1, hKpir, F_KP_PRZYCH1);
    z4writeDouble(e.zak, hKpir, F_KP_ZAK);
    z4writeDouble(e.sumN22, hKpir, F_KP_SUM_N22);
    z4writeDouble(e.sumV22, hKpir, F_KP_SUM_V22);
    return z4append(hKpir);
}

// A table file of the data folder under the program folder, its name in any case.
inline QString tableFile(const QString& prog, const char* name)
{
    const QDir dane(prog + QStringLiteral("/DANE"));
    const QStringList found = dane.entryList({QString::fromLatin1(name)}, QDir::Files);
    return found.isEmpty() ? QString() : dane.filePath(found.first());
}

class TbProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        // Every start takes live tables of its own: a run of many cases frees them first.
        g4resetForTests();
        tbseam::resetForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        sysclock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        prog = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        if (dbEngine) tbEndSteps();
        b4_resetForTests();
        tbseam::resetForTests();
        ll7resetForTests();
        tradetest::resetModules();
        sysclock::useRealTime();
        forms::testing::processEvents();
    }

    // The data folder: the ledger's data set with the entries, March open (records false:
    // nothing at all, the program makes its tables); `more` adds a test's own records.
    void seed(bool records = true, const std::function<void()>& more = {})
    {
        if (!records) return;
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        ASSERT_NE(dbEngine, nullptr);
        a4User.USERNAME = QStringLiteral("ANNA");
        a4setAllRights();
        ASSERT_TRUE(taxtest::seedLedger());
        for (const Entry& e : kEntries) ASSERT_GT(addEntry(e), 0);
        z4flush(hKpir);
        ASSERT_EQ(tb4RecalcMonthSums(tb4Company, QStringLiteral("20240101")), 0);
        ASSERT_EQ(tb4RecalcMonthSums(tb4Company, QStringLiteral("20240301")), 0);
        ASSERT_EQ(tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false), 1);
        if (more) more();
        tradetest::closeWorkstation();
    }
    // The program's start after the user: the settings file names the seeded folder.
    void start(std::initializer_list<int> lacking = {})
    {
        ASSERT_TRUE(tbtest::writeSettings(prog));
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        a4setAllRights();
        for (int r : lacking) a4User.USERACCESS[r - 1] = QLatin1Char('0');
        tbInstall([] {
            if (!tbEndSteps()) appEndGoesOn();
        });
        tbStartPreferences();
        ASSERT_TRUE(tbStartAfterUser());
        ASSERT_NE(tbWindow(), nullptr);
        forms::testing::settle();
    }
    // The program ended and its modules and data folder gone, for the next case.
    void restart()
    {
        tbEndSteps();
        b4_resetForTests();
        tbseam::resetForTests();
        tradetest::resetModules();
        resetProgramForTests();
        QDir(prog + QStringLiteral("/DANE")).removeRecursively();
        QDir(prog + QStringLiteral("/TEMP")).removeRecursively();
    }
    static TbTblFrm& window() { return *tbWindow(); }
    static int16 command(const QString& text)
    {
        evntS[0] = text;
        evntF[0] = tbWindow();
        return raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0);
    }
    // The command, with its window of type W driven by `look` while it is on screen; then
    // OK (or Cancel) clicked where the button stands.
    template <class W>
    static void runWindow(const QString& text, const std::function<void(W&, forms::testing::FormDriver&)>& look,
                          bool ok)
    {
        fr7seam::onShown([look, ok](forms::Form& f) {
            auto* w = dynamic_cast<W*>(&f);
            if (!w) return;
            forms::testing::settle();
            forms::testing::FormDriver d(*w);
            if (look) look(*w, d);
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), ok ? 0 : 1));
            forms::testing::settle();
        });
        command(text);
        forms::testing::settle();
    }
    // The view selector's tab clicked where it stands on the window.
    void clickTab(int tab)
    {
        forms::testing::FormDriver d(window());
        d.clickAt(tabPlace(tab));
        forms::testing::settle();
    }
    static QPoint tabPlace(int tab)
    {
        QTabBar* bar = window().MainTab->widget()->findChild<QTabBar*>();
        if (!bar) return QPoint();
        return bar->mapTo(window().window(), bar->tabRect(tab).center());
    }
    // The rows of the ledger grid: the record numbers shown.
    static std::vector<std::int32_t> shownRecords()
    {
        std::vector<std::int32_t> r;
        forms::Grid* g = window().DTable1;
        for (int row = g->fixedRows(); row < g->rows(); ++row)
            if (const std::int32_t rec = g4rowRecNo(tb4MainTable, row); rec > 0) r.push_back(rec);
        return r;
    }
    // A cell of the ledger grid by field on the row showing the record.
    static QString cell(std::int32_t rec, int field)
    {
        forms::Grid* g = window().DTable1;
        const int col = g4fieldCol(tb4MainTable, field);
        for (int row = g->fixedRows(); row < g->rows(); ++row)
            if (g4rowRecNo(tb4MainTable, row) == rec) return textAt(*g, row, col);
        return QStringLiteral("?");
    }
    static QString sumCell(int row, int field)
    {
        forms::Grid* s = window().SumTable;
        const int col = g4fieldCol(tb4MainTable, field);
        if (col <= 0 || row >= s->rows()) return QStringLiteral("?");
        s->setRow(row);
        s->setCol(col);
        return s->text();
    }
    static QString summary(int row, int col) { return textAt(*window().McTable, row, col); }
    // A cell's text, the grid's current cell kept.
    static QString textAt(forms::Grid& g, int row, int col)
    {
        const int r = g.row(), c = g.col();
        g.setRow(row);
        g.setCol(col);
        const QString t = g.text();
        g.setRow(r);
        g.setCol(c);
        return t;
    }
};

} // namespace tbtest
