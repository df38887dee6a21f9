// The ledger program's main window in this process, started through its own start: the
// first month, the standard texts, the views as a table (filter, range, caption, the
// computed columns, the sums grid), the quick search, the four month states, the month
// summary's six figures typed through the grid, the menus and icons by rights, the print
// panel's right, the month's close, the layout, and its look in each view.

#include "platform/testsupport/files.h"
#include "programs/taxbook/tests/tb_fixture.h"
#include "programs/taxbook/AutoKsieguj.h"
#include "trade/tests/taxbook_fixture.h"
#include "ui/formseam.h"
#include "data/CB_LOCKS.h"

#include "uiext/MV_MENU.h"

#include "data/CB_USER.h"
#include "data/DB_TEXT.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_PLGUT.h"
#include "ui/tests/dde_fixture.h"

#include "platform/system/sysproc.h"
#include "ui/MV_UTILS.h"

#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "platform/forms/screen.h"
#include "platform/testsupport/peer.h"

#include <QDataStream>
#include <QWidget>

namespace {

using tbtest::TbProgram;

const QString kMarch = QStringLiteral("20240301");

class TbWindow : public TbProgram {
protected:
    static QStringList menuItems(int title)
    {
        QStringList r;
        for (int pos = 1; pos <= 40; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, title, pos)) r << e->caption;
        return r;
    }
    static QStringList shownIcons()
    {
        QStringList r;
        for (forms::Control* c : window().controlArray(QStringLiteral("FastIcon")))
            if (c->visible()) r << ut7tagSection(c->tag(), QStringLiteral("K"));
        return r;
    }
    // The record of the seeded entry with the description.
    static std::int32_t recOf(const char* opis)
    {
        db4KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QString());
        for (std::int16_t r = z4top(hKpir); r == 0; r = z4skip(hKpir, 1))
            if (z4readStr(hKpir, F_KP_OPIS) == QString::fromUtf8(opis)) return z4recNo(hKpir);
        return 0;
    }
    // The month's sums row field of the book.
    static double sumsField(int field)
    {
        db4KeepState keep(hKpir);
        const std::int32_t rec = tb4SumsRow(tb4Company, tb4Month, 0, false);
        if (rec <= 0) return -1;
        z4go(hKpir, rec);
        return z4readDouble(hKpir, field);
    }
    // The place of a cell of the month summary on the window.
    static QPoint summaryPlace(int row, int col)
    {
        forms::Grid* g = window().McTable;
        const int x = forms::Screen::toPixelsX(g->colPos(col) + g->colWidth(col) / 2);
        const int y = forms::Screen::toPixelsY(g->rowPos(row) + g->rowHeight(row) / 2);
        return g->widget()->mapTo(window().window(), QPoint(x, y));
    }
};

TEST_F(TbWindow, StartsOnTheOpenMonthWithTheStandardTexts)
{
    struct Case {
        const char* what;
        bool records;
        const char* month;
        int texts;
    };
    const Case cases[] = {
        {"an empty data folder: today's month, the four texts", false, "20240501", 4},
        {"March open: March, even in May", true, "20240301", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed(c.records);
        start();
        EXPECT_EQ(tb4Month, QString::fromLatin1(c.month));
        EXPECT_EQ(tb4Company, 1);
        EXPECT_EQ(tb4View, 0);
        EXPECT_EQ(window().MainTab->tab(), 1);
        EXPECT_EQ(window().ComboM->listIndex(), QString::fromLatin1(c.month).mid(4, 2).toInt() - 1);
        EXPECT_EQ(window().ComboR->text(), QStringLiteral("2024"));
        if (c.texts == 4) {
            QStringList texts;
            for (int n = 1; n <= 4; ++n) texts << txt4getText(fl4.branchId, 1, n);
            EXPECT_EQ(texts,
                      QStringList({QStringLiteral("Opłata za telefon"), QStringLiteral("Rata leasingowa"),
                                   QStringLiteral("Sprzedaż"), QStringLiteral("Korekta sprzedaży")}));
        }
        EXPECT_EQ(z4recCount(txt4Hndl), c.texts == 4 ? 4 : z4recCount(txt4Hndl));
        restart();
    }
}

TEST_F(TbWindow, ViewsFiltersRangesCaptionsAndTheirSums)
{
    seed();
    start();
    const std::int32_t e3 = recOf("Sprzedaż marzec"), e4 = recOf("Kontrahent usunięty"), e5 = recOf("Grupa nieznana"),
                       e12 = recOf("Wpis dwunasty"), xr = recOf("Zakup do rejestru");
    ASSERT_GT(e3 * e4 * e5 * e12 * xr, 0);
    struct Case {
        const char* what;
        std::function<void()> step;
        int view;
        bool grid;
        QString caption;
        std::vector<std::int32_t> rows;
        QString filter;
    };
    const Case cases[] = {
        {"the book",
         [] {},
         0,
         true,
         QStringLiteral("Księga przychodów i rozchodów (Marzec 2024)"),
         {e3, e4, e5, e12},
         QStringLiteral("TYP='XX'")},
        {"the registers' tab: register 1",
         [this] { clickTab(2); },
         1,
         true,
         QStringLiteral("Rejestr Sprzedaży (Marzec 2024)"),
         {e3}},
        {"register 2 chosen in the range selector",
         [] {
             evntI[1] = 2;
             raiseEvent(EVNT_RANGE_APPLY, EVSRC_GENERAL, hKpir);
             forms::testing::settle();
         },
         2,
         true,
         QStringLiteral("Rejestr Zakupów (Marzec 2024)"),
         {xr}},
        {"the summary", [this] { clickTab(0); }, 10, false, QStringLiteral("Podsumowanie miesiąca (Marzec 2024)"), {}},
        {"fixed assets: nothing",
         [this] {
             clickTab(1);
             tb4SetView(3);
         },
         3,
         false,
         QString(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        EXPECT_EQ(tb4View, c.view);
        EXPECT_EQ(window().Panel1->visible(), c.grid);
        if (!c.caption.isEmpty()) { EXPECT_EQ(window().caption(), c.caption); }
        if (c.grid) { EXPECT_EQ(shownRecords(), c.rows); }
    }
    // The registers' sums: register 2 has no sums row of its own in March (an XR entry
    // without recomputation makes one), register 1 has.
    tb4SetView(1);
    EXPECT_EQ(tb4View, 0);
    // The book's computed columns.
    struct Cell {
        std::int32_t rec;
        int field;
        QString text;
    };
    const Cell cells[] = {
        {e3, 35, QStringLiteral("3")},
        {e3, 38, QStringLiteral("Sprzedaży")},
        {e3, 43, fm4money(Money::fromWhole(200))},
        {e3, 37, fm4money(Money::fromWhole(244))},
        {e3, 36, fm4money(Money::fromWhole(44))},
        {e4, 40, QString()},
        {e4, 38, QString()},
        {e5, 42, fm4money(Money())},
        {e12, 42, fm4money(Money())},
    };
    for (const Cell& c : cells) EXPECT_EQ(cell(c.rec, c.field), c.text) << c.rec << " field " << c.field;
    // The columns no set shows, read as the framework reads a computed field: a gone
    // contractor's address empty, an unknown booking group "?" and its number.
    auto virtualText = [](std::int32_t rec, int field) {
        z4go(hKpir, rec);
        evntI[2] = std::int16_t(field);
        evntS[1].clear();
        raiseEvent(EVNT_VFIELD_READ, EVSRC_GENERAL, hKpir);
        return evntS[1];
    };
    EXPECT_EQ(virtualText(e4, 41), QString());
    EXPECT_EQ(virtualText(e5, 39), QStringLiteral("?77"));
    EXPECT_EQ(virtualText(e3, 39), slow4getText(fl4.branchId, 15, 1, 6).trimmed());
    EXPECT_FALSE(virtualText(e3, 41).isEmpty());
    EXPECT_FALSE(cell(e3, 40).isEmpty());
    // The sums grid: the month and the year so far.
    EXPECT_EQ(sumCell(0, 15), fm4money(Money::fromWhole(250)));
    EXPECT_EQ(sumCell(1, 15), fm4money(Money::fromWhole(350)));
    EXPECT_EQ(sumCell(0, 42), fm4money(Money::fromWhole(0)));
    EXPECT_EQ(sumCell(1, 43), fm4money(Money::fromWhole(350)));
    // The column numbers in the second heading row.
    forms::Grid* g = window().DTable1;
    ASSERT_EQ(g->fixedRows(), 2);
    g->setRow(1);
    g->setCol(g4fieldCol(tb4MainTable, 13));
    EXPECT_EQ(g->text(), QStringLiteral("(6)"));
    g->setCol(g4fieldCol(tb4MainTable, 14));
    EXPECT_EQ(g->text(), QStringLiteral("(17)"));
    g->setCol(g4fieldCol(tb4MainTable, 5));
    EXPECT_EQ(g->text(), QString());

    // January: the month's and the year's rows are equal.
    tb4ShowMonth(QStringLiteral("20240101"));
    EXPECT_EQ(window().caption(), QStringLiteral("Księga przychodów i rozchodów (Styczeń 2024)"));
    for (int f : {15, 17, 42, 43}) EXPECT_EQ(sumCell(0, f), sumCell(1, f)) << f;
    // An empty register month: an empty grid and "0" in every sums column.
    clickTab(2);
    tb4ShowMonth(QStringLiteral("20240401"));
    EXPECT_TRUE(shownRecords().empty());
    for (int f : {26, 27, 28, 29, 30, 31, 36, 37}) EXPECT_EQ(sumCell(0, f), QStringLiteral("0")) << f;
    forms::testing::FormDriver(window()).screenshot(QStringLiteral("taxbook_register_empty"));
}

// Only a "+" marks a purchase register: any other flag, an empty one too, shows the
// register with the sales columns.
TEST_F(TbWindow, ARegisterIsAPurchaseRegisterOnlyByItsPlusFlag)
{
    seed();
    start();
    struct Case {
        const char* flag;
        int view;
    };
    const Case cases[] = {{"+", 2}, {"", 1}, {"-", 1}, {"x", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        ASSERT_EQ(slow4setText(QString::fromLatin1(c.flag), fl4.branchId, 17, 2, 5), 0);
        slow4refresh(fl4.branchId, 17, -1);
        clickTab(1);
        clickTab(2);
        evntI[1] = 2;
        raiseEvent(EVNT_RANGE_APPLY, EVSRC_GENERAL, hKpir);
        forms::testing::settle();
        EXPECT_EQ(tb4View, c.view);
        EXPECT_EQ(tb4Register, 2);
        EXPECT_EQ(window().caption(), QStringLiteral("Rejestr Zakupów (Marzec 2024)"));
    }
}

TEST_F(TbWindow, QuickSearchKeysOfTheBook)
{
    seed();
    start();
    struct Case {
        const char* typed;
        QString key;
    };
    const QString prefix = fl4.branchId + QStringLiteral("202403");
    const Case cases[] = {{"0", prefix}, {"x", prefix}, {"12", prefix + QStringLiteral("00012")}};
    for (const Case& c : cases) {
        evntS[0] = QString::fromLatin1(c.typed);
        evntS[1].clear();
        EXPECT_EQ(raiseEvent(EVNT_SEEK, EVSRC_GENERAL, hKpir), 2) << c.typed;
        EXPECT_EQ(evntS[1], c.key) << c.typed;
    }
    // Outside the book the framework seeks the typed text itself.
    clickTab(2);
    evntS[0] = QStringLiteral("12");
    EXPECT_EQ(raiseEvent(EVNT_SEEK, EVSRC_GENERAL, hKpir), 0);
}

TEST_F(TbWindow, TheFourMonthStatesAndTheRightToEdit)
{
    seed();
    start();
    struct Case {
        const char* what;
        const char* month;
        int tab;
        QString info;
        bool editable;
    };
    const QString blockedBook = QStringLiteral(" Miesiąc zablokowany.\r\n Bieżący księgowany miesiąc: Marzec");
    const QString blockedRegister = QStringLiteral(" Miesiąc zablokowany. Bieżący\r\n księgowany miesiąc: Marzec");
    const Case cases[] = {
        {"the open month", "20240301", 1, QStringLiteral(" KSIĘGOWANY MIESIĄC"), true},
        {"another month of the year", "20240401", 1, blockedBook, false},
        {"another month in a register", "20240201", 2, blockedRegister, false},
        {"a month of a year without an open month", "20250101", 1, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickTab(c.tab);
        tb4ShowMonth(QString::fromLatin1(c.month));
        EXPECT_EQ(window().Info->caption(), c.info);
        EXPECT_EQ(tb4MonthEditable, c.editable);
        EXPECT_EQ((g4tbl(tb4MainTable)->options & 2) != 0, !c.editable);
        if (c.info == blockedBook) forms::testing::FormDriver(window()).screenshot(QStringLiteral("taxbook_blocked"));
    }
    // A blocked month: the close only beeps.
    clickTab(1);
    tb4ShowMonth(QStringLiteral("20240401"));
    ib7seam::clearBoxes();
    command(QStringLiteral("ZAMKNIJ"));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), 3);
    // The open month closed on Yes.
    tb4ShowMonth(kMarch);
    ib7seam::answer(IB7_YES);
    command(QStringLiteral("ZAMKNIJ"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title,
              QStringLiteral("Czy potwierdzasz operację zamknięcia miesiąca (Marzec 2024) ?"));
    EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
    EXPECT_EQ(window().Info->caption(), QStringLiteral(" Miesiąc zaksięgowany."));
}

// Another workstation at the month: while it holds the month's sums row a summary figure
// typed here is stored after the retry question (Yes, once the row is free) or refused
// with a box and not shown as taken (No); after it closed March (before this close looked
// at the month, or after it did and before its store of the figures) and after it closed
// March and opened April, the close of the March still shown here is refused with the
// message of its read under its locks and writes nothing.
TEST_F(TbWindow, AnotherWorkstationAtTheMonthStopsTheSummaryAndTheClose)
{
    seed();
    start();
    window().window()->resize(800, 640);
    forms::testing::settle();
    QTemporaryDir other;
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("taxbook_peer"), {other.path(), prog + QStringLiteral("/DANE")},
                           {QStringLiteral("SUITE_CLOCK=2024-05-10T09:00:00")}));
    ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    // The engine's own attempts at a held lock made once each (no pauses between them).
    cb::code4lockAttempts(dbEngine, 1);
    clickTab(0);
    ASSERT_EQ(tb4View, 10);
    forms::testing::FormDriver d(window());
    const QString retry = QStringLiteral(
        "Wiersz sum miesiąca jest chwilowo zablokowany przez inne stanowisko, czy spróbować jeszcze raz?");
    const QString refused = QStringLiteral("Dane zablokowane, wartości miesiąca nie zostały zapisane.");
    struct Case {
        const char* what;
        ib7Answer answer;
        const char* typed;
        double stored;
    };
    const Case cases[] = {{"Yes once the row is free: stored", IB7_YES, "100", 100},
                          {"No: refused, the stored figure shown", IB7_NO, "150", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(peer.ask(QStringLiteral("hold-sums")), QStringLiteral("held 0"));
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_OK, QString::fromLatin1(c.typed));
        ib7seam::answer(c.answer);
        int shown = 0;
        ib7seam::onShown([&](InfoBoxFrm&) {
            if (++shown == 2 && c.answer == IB7_YES) peer.ask(QStringLiteral("release"));
        });
        d.clickAt(summaryPlace(4, 1));
        forms::testing::settle();
        ib7seam::onShown({});
        QStringList titles;
        for (const auto& b : ib7seam::boxes()) titles << b.title;
        const QStringList want = c.answer == IB7_YES
            ? QStringList({QStringLiteral("Podaj nową wartość pola."), retry})
            : QStringList({QStringLiteral("Podaj nową wartość pola."), retry, refused});
        EXPECT_EQ(titles, want);
        EXPECT_DOUBLE_EQ(sumsField(F_KP_SUM_N22), c.stored);
        EXPECT_EQ(summary(4, 1), fm4money(Money::fromWhole(100)) + QLatin1Char(' '));
        if (c.answer == IB7_NO) ASSERT_EQ(peer.ask(QStringLiteral("release")), QStringLiteral("released"));
    }

    // The other workstation closes March (and in the last case opens April) while this
    // one still shows March open: its close reads the month under its locks, stops, and
    // changes nothing. The figures' store before it opens no month that is not open, nor
    // one closed there after this close looked at it. This workstation closes on another
    // day: a second close would show in the month's date.
    sysclock::setNow(QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    clickTab(1);
    const QString kpir = tbtest::tableFile(prog, "kpir.dbf");
    const QString confirm = QStringLiteral("Czy potwierdzasz operację zamknięcia miesiąca (Marzec 2024) ?");
    const QString wait = QStringLiteral("Trwa zamykanie miesiąca wraz oraz kontrola poprawności wpisów...");
    struct Stale {
        const char* what;
        std::vector<const char*> there; // the other workstation's steps
        bool meanwhile; // they run between this close's look at the month and its store
        const char* told;
        std::int16_t state; // March's state after this close
    };
    const char* const closedThere = "Miesiąc Marzec 2024 został już zamknięty przez ANNA NOWAK dnia 10.05.2024.";
    const Stale stale[] = {
        {"closed there, no month open", {"command ZAMKNIJ"}, false, closedThere, -1},
        {"closed there after this close looked at the month", {"show", "command ZAMKNIJ"}, true, closedThere, -1},
        {"closed there and April opened", {"show", "command ZAMKNIJ", "open 20240401"}, false, closedThere, 4},
    };
    for (const Stale& c : stale) {
        SCOPED_TRACE(c.what);
        // March open on this workstation, as both saw it.
        ASSERT_NE(tb4OpenMonth(tb4Company, kMarch, false), 0);
        tb4ShowMonthState();
        ASSERT_TRUE(tb4MonthEditable);
        std::vector<QByteArray> before;
        int ran = 0;
        const auto there = [&] {
            for (const char* step : c.there) EXPECT_FALSE(peer.ask(QString::fromLatin1(step)).isEmpty()) << step;
            z4flush(0);
            before = taxtest::rawRecords(kpir);
            ++ran;
        };
        if (c.meanwhile)
            tbseam::onCloseLooked(there);
        else
            there();
        ib7seam::clearBoxes();
        command(QStringLiteral("ZAMKNIJ"));
        forms::testing::settle();
        tbseam::onCloseLooked({});
        EXPECT_EQ(ran, 1);
        QStringList titles;
        for (const auto& b : ib7seam::boxes()) titles << b.title;
        // The close's wait box: its own read under its locks stopped it.
        EXPECT_EQ(titles, QStringList({confirm, wait, QString::fromUtf8(c.told)}));
        EXPECT_EQ(taxtest::rawRecords(kpir), before);
        EXPECT_EQ(tb4MonthState(tb4Company, kMarch), c.state);
    }
    EXPECT_EQ(peer.finish(), 0);
}

// Every road that writes into a month, each with the other workstation closing March
// between this workstation's look at the month (March open) and its write: the edit begun
// and the row then left, or the posting's section held there until this road waits for
// it, or the summary's input box on screen. Each road asks "Bieżący miesiąc zostanie
// otwarty do edycji. Czy kontynuować?" again; No writes nothing (a row stays in editing)
// and March stays closed with its closer and day as the other workstation stored them.
TEST_F(TbWindow, EveryRoadIntoTheMonthReadsItsStateAgainBeforeItWrites)
{
    std::int32_t document = 0;
    seed(true, [&] {
        taxtest::Doc d;
        d.kind = "V";
        d.idf = 61;
        d.date = "20240318";
        d.lines = {{tradetest::ids::goodsA, 1, 100}};
        document = taxtest::addDoc(d);
    });
    ASSERT_GT(document, 0);
    start();
    window().window()->resize(800, 640);
    forms::testing::settle();
    QTemporaryDir other;
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("taxbook_peer"), {other.path(), prog + QStringLiteral("/DANE")},
                           {QStringLiteral("SUITE_CLOCK=2024-05-10T09:00:00")}));
    ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    fr7seam::enable();
    const QString kpir = tbtest::tableFile(prog, "kpir.dbf");
    const QString question = QStringLiteral("Bieżący miesiąc zostanie otwarty do edycji. Czy kontynuować?");
    const QString section
        = QStringLiteral("Możliwość księgowania dokumentu(ów) jest chwilowo zablokowana, czy spróbować jeszcze raz?");
    const QString correction = QStringLiteral("Zapis poprawek we wpisie do księgi.\r\nCzy kontynuować?");
    const QString input = QStringLiteral("Podaj nową wartość pola.");
    enum When { kBeforeLeave, kAtSection, kAtInput };
    struct Road {
        const char* what;
        When when;
        std::function<void()> look; // this workstation's look at the month (and the typing)
        std::function<void()> write; // what leads to the write
        std::vector<std::pair<ib7Answer, const char*>> answers;
        QStringList boxes;
        bool keptInEditing; // a row left in editing, put back afterwards
    };
    forms::testing::FormDriver d(window());
    const std::int32_t third = tbtest::recOfNr(3);
    auto typeInto = [&](int nr, int field, const char* text) {
        const int row = nr == 0 ? tbtest::newRow() : tbtest::rowOfRec(tbtest::recOfNr(nr));
        ASSERT_GT(row, 0);
        ASSERT_TRUE(tbtest::click(row, field));
        tbtest::typeHere(QString::fromUtf8(text));
    };
    auto onEntry = [&](int nr) { ASSERT_TRUE(tbtest::click(tbtest::rowOfRec(tbtest::recOfNr(nr)), 13)); };
    const Road roads[] = {
        {"the save of an edited entry, closed after its edit began",
         kBeforeLeave,
         [&] { typeInto(3, 13, "Sprzedaż marzec poprawiona"); },
         [] { tbtest::leave(); },
         {{IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {correction, question},
         true},
        {"the save of a new row (F4), closed after it began",
         kBeforeLeave,
         [&] {
             typeInto(0, 13, "Nowy wpis");
             tbtest::click(tbtest::grid().row(), 15);
             tbtest::typeHere(QStringLiteral("10"));
         },
         [] { tbtest::leave(); },
         {{IB7_NO, nullptr}},
         {question},
         true},
        {"the save of an edited entry, closed while it waited for the section",
         kAtSection,
         [&] { typeInto(3, 13, "Sprzedaż marzec poprawiona"); },
         [] { tbtest::leave(); },
         {{IB7_YES, nullptr}, {IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {correction, section, question},
         true},
        {"the save of a row of a VAT register, closed after its edit began",
         kBeforeLeave,
         [&] {
             clickTab(2);
             ASSERT_EQ(tb4View, 1);
             ASSERT_TRUE(tbtest::click(tbtest::rowOfRec(third), 4));
             tbtest::typeHere(QStringLiteral("D/3a"));
         },
         [] { tbtest::leave(); },
         {{IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {QStringLiteral("Zapis poprawek we wpisie do rejestru.\r\nCzy kontynuować?"), question},
         true},
        {"the delete of an entry",
         kAtSection,
         [&] { onEntry(4); },
         [&] { d.key(QStringLiteral("DTable"), 1, Qt::Key_F5); },
         {{IB7_YES, nullptr}, {IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {QStringLiteral("Czy potwierdzasz odksięgowanie wskazanego wpisu ?"), section, question},
         false},
        {"the change of an entry's number",
         kAtSection,
         [&] { onEntry(4); },
         [] { command(QStringLiteral("NUMER")); },
         {{IB7_OK, "20"}, {IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {QStringLiteral("Zmiana numeru porządkowego dla wskazanego wpisu."), section, question},
         false},
        {"the automatic posting",
         kAtSection,
         [] {},
         [] { runWindow<AutoKsiegujFrm>(QStringLiteral("KSIĘGUJ"), {}, true); },
         {{IB7_YES, nullptr}, {IB7_NO, nullptr}},
         {QStringLiteral("Trwa przeglądanie dokumentów do zaksięgowania."), section, question},
         false},
        {"a figure of the month's summary",
         kAtInput,
         [&] { clickTab(0); },
         [&] { d.clickAt(summaryPlace(4, 1)); },
         {{IB7_OK, "100"}, {IB7_NO, nullptr}},
         {input, question},
         false},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        // March open on both workstations, as both show it.
        clickTab(1);
        tb4ShowMonth(kMarch);
        ASSERT_TRUE(tb4MonthEditable);
        ASSERT_EQ(peer.ask(QStringLiteral("show")), QStringLiteral("shown 1"));
        std::vector<QByteArray> closed;
        int ran = 0;
        const auto closeThere = [&] {
            if (r.when == kAtSection) EXPECT_EQ(peer.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
            EXPECT_EQ(peer.ask(QStringLiteral("show")), QStringLiteral("shown 1"));
            EXPECT_EQ(peer.ask(QStringLiteral("command ZAMKNIJ")), QStringLiteral("done"));
            z4flush(0);
            closed = taxtest::rawRecords(kpir);
            ++ran;
        };
        if (r.when == kAtSection) ASSERT_EQ(peer.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
        r.look();
        if (r.when == kBeforeLeave) closeThere();
        const QString at = r.when == kAtSection ? section : input;
        ib7seam::onShown([&, at](InfoBoxFrm& box) {
            if (r.when != kBeforeLeave && ran == 0 && box.iTitle1->caption() == at) closeThere();
        });
        ib7seam::clearBoxes();
        for (const auto& [a, typed] : r.answers) {
            if (typed)
                ib7seam::answer(a, QString::fromLatin1(typed));
            else
                ib7seam::answer(a);
        }
        r.write();
        forms::testing::settle();
        ib7seam::onShown({});
        EXPECT_EQ(ran, 1);
        QStringList titles;
        for (const auto& b : ib7seam::boxes()) titles << b.title;
        EXPECT_EQ(titles, r.boxes);
        EXPECT_EQ(ib7seam::pendingAnswers(), 0);
        // Nothing written here: March closed, its closer and day those of the close there.
        z4flush(0);
        EXPECT_EQ(taxtest::rawRecords(kpir), closed);
        EXPECT_EQ(tb4MonthState(tb4Company, kMarch), -1);
        EXPECT_EQ(tbtest::pending(), r.keptInEditing);
        EXPECT_EQ(lockHeldMask, 0);
        // March opened again here; a row kept in editing put back (a correction answered
        // No) or written (a new row).
        // The queue emptied (none is left where each road asked what it should).
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        if (tb4MonthState(tb4Company, kMarch) != 3) {
            ib7seam::answer(IB7_YES);
            EXPECT_EQ(tb4OpenMonth(tb4Company, kMarch, true), 1);
        }
        tb4ShowMonthState();
        if (r.keptInEditing && tbtest::pending()) {
            if (r.boxes.first().startsWith(QStringLiteral("Zapis poprawek"))) ib7seam::answer(IB7_NO);
            tbtest::leave();
            EXPECT_EQ(ib7seam::pendingAnswers(), 0);
            EXPECT_FALSE(tbtest::pending());
        }
    }
    fr7seam::onShown(nullptr);
    fr7seam::disable();
    EXPECT_EQ(cell(third, 13), QStringLiteral("Sprzedaż marzec"));
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(TbWindow, WithoutRight121TheOpenMonthIsReadOnly)
{
    seed();
    start({121});
    EXPECT_EQ(window().Info->caption(), QStringLiteral(" KSIĘGOWANY MIESIĄC"));
    EXPECT_FALSE(tb4MonthEditable);
    EXPECT_NE(g4tbl(tb4MainTable)->options & 2, 0);
}

TEST_F(TbWindow, TheSummaryFiguresTypedThroughTheGrid)
{
    seed();
    start();
    // A window tall enough for the whole summary (the default place is two fifths of the
    // screen high).
    window().window()->resize(800, 640);
    forms::testing::settle();
    clickTab(0);
    ASSERT_EQ(tb4View, 10);
    forms::testing::FormDriver d(window());
    // The VAT settlement of March: 44 due, 110 input; an excess of 66.
    EXPECT_EQ(summary(19, 1), QStringLiteral("44 "));
    EXPECT_EQ(summary(21, 1), QStringLiteral("110 "));
    EXPECT_EQ(summary(23, 1), QStringLiteral("66 "));
    EXPECT_EQ(summary(22, 1), QStringLiteral("0 "));
    EXPECT_EQ(summary(0, 1), QStringLiteral("za miesiąc"));
    EXPECT_EQ(summary(23, 0), QStringLiteral(" Nadwyżka podatku VAT naliczonego nad należynym"));
    forms::testing::FormDriver(window()).screenshot(QStringLiteral("taxbook_summary"));
    struct Case {
        const char* what;
        int row, col;
        const char* typed; // nullptr: no box expected
        int field; // of the sums row, 0 none
        double stored;
        int yearRow; // the year cell checked, 0 none
        QString yearText;
    };
    const Case cases[] = {
        {"row 4: 100", 4, 1, "100", F_KP_SUM_N22, 100, 4, fm4money(Money::fromWhole(100)) + QLatin1Char(' ')},
        {"row 4 from 100 to 150: the year by 50 more", 4, 1, "150", F_KP_SUM_N22, 150, 4,
         fm4money(Money::fromWhole(150)) + QLatin1Char(' ')},
        {"row 5: -50 stores 0", 5, 1, "-50", F_KP_SUM_V22, 0, 0, QString()},
        {"row 6", 6, 1, "12,5", F_KP_SUM_V7, 12.5, 0, QString()},
        {"row 9", 9, 1, "7", F_KP_SUM_0, 7, 0, QString()},
        {"row 15", 15, 1, "300", F_KP_SUM_ZW, 300, 0, QString()},
        {"row 25 above the excess: cut to it", 25, 1, "100", F_KP_SUM_V4, 66, 0, QString()},
        {"row 25: the whole part", 25, 1, "50,75", F_KP_SUM_V4, 50, 0, QString()},
        {"the year column of an editable row", 4, 2, nullptr, 0, 0, 0, QString()},
        {"a row without an edit mark", 1, 1, nullptr, 0, 0, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        if (c.typed) ib7seam::answer(IB7_OK, QString::fromLatin1(c.typed));
        d.clickAt(summaryPlace(c.row, c.col));
        forms::testing::settle();
        if (!c.typed) {
            EXPECT_TRUE(ib7seam::boxes().empty());
            continue;
        }
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Podaj nową wartość pola."));
        EXPECT_DOUBLE_EQ(sumsField(c.field), c.stored);
        if (c.yearRow) { EXPECT_EQ(summary(c.yearRow, 2), c.yearText); }
    }
    // Row 25's description names the range; row 24 shows the excess less the carried part.
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::answer(IB7_CANCEL);
    d.clickAt(summaryPlace(25, 1));
    forms::testing::settle();
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().description,
              QStringLiteral(" Kwota od przeniesienia na następny miesiąc (0 - ") + fm4money(Money::fromWhole(66))
                  + QStringLiteral(" zł)"));
    EXPECT_EQ(summary(24, 1), QStringLiteral("16 "));
    // Insert on row 15 opens the same box.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, QStringLiteral("301"));
    window().McTable->setRow(15);
    window().McTable->setCol(1);
    d.keyCode(QStringLiteral("McTable"), -1, 45);
    forms::testing::settle();
    EXPECT_DOUBLE_EQ(sumsField(F_KP_SUM_ZW), 301);
    // A month without an excess (a year with no figures): row 25 only beeps.
    tb4ShowMonth(QStringLiteral("20250101"));
    ib7seam::clearBoxes();
    d.clickAt(summaryPlace(25, 1));
    forms::testing::settle();
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(TbWindow, WithoutRight126TheSummaryStaysAsItWas)
{
    seed();
    start({126});
    clickTab(0);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    forms::testing::FormDriver(window()).clickAt(summaryPlace(4, 1));
    forms::testing::settle();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes().front().title.contains(QStringLiteral("edycji danych podsumowania miesiąca")));
    EXPECT_DOUBLE_EQ(sumsField(F_KP_SUM_N22), 0);
}

TEST_F(TbWindow, MenusIconsAndRangesByRights)
{
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        bool separator, reports;
    };
    const Case cases[] = {
        {"every right", {}, true, true},
        {"without 121 and 123: no separator before the dictionary", {121, 123}, false, true},
        {"without 123 only", {123}, true, true},
        {"without 6: no report items nor icons", {6}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        start(c.lacking);
        const QStringList dane = menuItems(2);
        const int dict = dane.indexOf(QStringLiteral("Słownik księgi..."));
        ASSERT_GT(dict, 0);
        EXPECT_EQ(dane[dict - 1] == QStringLiteral("-"), c.separator) << dane.join('|').toStdString();
        EXPECT_EQ(dane.count(QStringLiteral("-")), c.separator ? 3 : 1) << dane.join('|').toStdString();
        EXPECT_EQ(menuItems(0).contains(QStringLiteral("&Pokaż raport...   F8")), c.reports);
        EXPECT_TRUE(menuItems(0).contains(QStringLiteral("&Zamknij   F12")));
        EXPECT_EQ(shownIcons().contains(QStringLiteral("KEY_F8")), c.reports);
        EXPECT_TRUE(shownIcons().contains(QStringLiteral("KEY_F12")));
        // The book shows F2, the registers F3 in its place.
        EXPECT_TRUE(shownIcons().contains(QStringLiteral("KEY_F2")));
        EXPECT_FALSE(shownIcons().contains(QStringLiteral("KEY_F3")));
        clickTab(2);
        EXPECT_TRUE(shownIcons().contains(QStringLiteral("KEY_F3")));
        EXPECT_FALSE(shownIcons().contains(QStringLiteral("KEY_F2")));
        // One search range per register, in entry order.
        const dbUserSlot& slot = u4slotData(dbSlot(hKpir));
        QStringList names;
        for (const dbRangeDef& r : slot.ranges) names << r.name;
        EXPECT_EQ(names,
                  QStringList({QStringLiteral("rejestr  Sprzedaży"), QStringLiteral("rejestr  Zakupów"),
                               QStringLiteral("rejestr  Zakupów śr. trwałych")}));
        if (c.lacking.size() == 0) {
            // A gap in the registers' numbers (4 added and deleted again): the ranges, made
            // again, reach register 5.
            for (const char* name : {"Chwilowy", "Zakupów usług"})
                slow4addEntry(fl4.branchId, 17, QString::fromUtf8(name), QString(), QString(), QStringLiteral("+"),
                              false, QString(), QString());
            ASSERT_EQ(slow4seekNr(fl4.branchId, 17, 4), 0);
            z4delete(slow4handle());
            z4flush(slow4handle());
            slow4touch();
            slow4reload();
            ASSERT_EQ(slow4groupSize(fl4.branchId, 17), 4);
            tb4DefineRanges();
            names.clear();
            for (const dbRangeDef& r : u4slotData(dbSlot(hKpir)).ranges) names << r.name;
            EXPECT_TRUE(names.contains(QStringLiteral("rejestr  Zakupów usług"))) << names.join('|').toStdString();
        }
        // The print panel's right.
        ib7seam::clearBoxes();
        if (!c.reports) ib7seam::answer(IB7_OK);
        EXPECT_EQ(raiseEvent(EVNT_PRINT_PANEL, EVSRC_GENERAL, hKpir), c.reports ? 0 : -1);
        EXPECT_EQ(ib7seam::boxes().empty(), c.reports);
        restart();
    }
}

TEST_F(TbWindow, LayoutGrowsASmallWindowAndKeepsTheStatusLineOverAMinimise)
{
    seed();
    start();
    TbTblFrm& w = window();
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    w.window()->resize(2000 / px, 2000 / py);
    forms::testing::settle();
    EXPECT_GE(w.scaleWidth(), 3900);
    EXPECT_GE(w.scaleHeight(), 3900);
    w.window()->resize(12000 / px, 8000 / py);
    forms::testing::settle();
    const bool status = w.StatusLine->visible();
    w.setWindowState(1);
    forms::testing::settle();
    w.setWindowState(0);
    forms::testing::settle();
    EXPECT_EQ(w.StatusLine->visible(), status);
    // The sums grid under the ledger grid, Info over its left part while not scrolled.
    EXPECT_EQ(w.SumTable->top(), w.DTable1->top() + w.DTable1->height());
    EXPECT_TRUE(w.Info->visible());
    forms::testing::FormDriver(w).screenshot(QStringLiteral("taxbook_book"));
    clickTab(2);
    EXPECT_EQ(tb4View, 1);
    EXPECT_EQ(w.DTable1->leftCol(), w.DTable1->fixedCols());
    forms::testing::FormDriver(w).screenshot(QStringLiteral("taxbook_register"));
}

// A row that cannot be written (here the hook lets the edit begin and answers its write
// with bit 4, as the entry editing does with a row it cannot save): the end leaves the
// program running, and a minimise brings the window back.
TEST_F(TbWindow, TheEndAndAMinimiseOverARowThatCannotBeWritten)
{
    seed();
    start();
    registerProgram(
        [](int16& code, int16& source, int16& handle, int16& result) {
            mirvaEventTb(code, source, handle, result);
            if (code == EVNT_EDIT_BEGIN) result = 0;
            if (code == EVNT_WRITE_EDITED) result = 4;
        },
        [] {
            if (!tbEndSteps()) appEndGoesOn();
        });
    TbTblFrm& w = window();
    forms::Grid* g = w.DTable1;
    const int col = g4fieldCol(tb4MainTable, 13);
    const int row = g->fixedRows();
    forms::testing::FormDriver d(w);
    auto edit = [&] {
        d.clickAt(d.placeOf(QStringLiteral("DTable"), 1,
                            QPoint(forms::Screen::toPixelsX(g->colPos(col) + g->colWidth(col) / 2),
                                   forms::Screen::toPixelsY(g->rowPos(row) + g->rowHeight(row) / 2))));
        forms::testing::settle();
        d.key(Qt::Key_Delete);
        d.type(QStringLiteral("TEdit"), 1, QStringLiteral("Zmiana"));
        d.key(Qt::Key_Return);
        forms::testing::settle();
        ASSERT_GT(g4tbl(tb4MainTable)->editState, 0);
    };
    edit();
    EXPECT_FALSE(tbEndSteps());
    EXPECT_FALSE(tbseam::trace().contains(QStringLiteral("end")));
    EXPECT_NE(tbWindow(), nullptr);
    edit();
    w.setWindowState(1);
    forms::testing::settle();
    EXPECT_EQ(w.windowState(), 0);
    registerProgram(mirvaEventTb, [] {
        if (!tbEndSteps()) appEndGoesOn();
    });
}

} // namespace

namespace {

// F9 in the month summary, the ledger's report chosen in the print panel: the report
// manager (a DDE double) gets the month's sums row of the book as the record to print.
TEST_F(TbWindow, ThePrintPanelListsTheLedgersReportsAndTheSummarySendsTheSumsRow)
{
    QTemporaryDir run, progs;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
    const QString log = run.filePath(QStringLiteral("doubles.log"));
    qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log));
    ASSERT_TRUE(QFile::link(QStringLiteral(DDE_DOUBLE), progs.filePath(QStringLiteral("reportdesk"))));
    ASSERT_TRUE(sysproc::startProgram(progs.path(), QStringLiteral("reportdesk")));
    ASSERT_TRUE(ddetest::spinUntil([&] { return ddetest::logHas(log, QStringLiteral("reportdesk READY")); }));
    // One report of the ledger (bit 512) and one of another program (bit 256).
    const QString reports = prog + QStringLiteral("/RAPORTY");
    QDir().mkpath(reports);
    auto report = [&](const char* file, const char* title, std::int32_t bits) {
        ASSERT_TRUE(writeReportStub(reports + QLatin1Char('/') + QLatin1String(file),
                                    cp1250::fromUnicode(QString::fromUtf8(title)), (4 << 24) | bits));
    };
    report("k_mies.vqr", "Zestawienie miesiąca", 512);
    report("d_kpw1.vqr", "Dokument KP/KW", 256);
    seed();
    start();
    pl7setProgramFolder(progs.path());
    clickTab(0);
    forms::testing::FormDriver d(window());
    // The print icon clicked where it stands.
    int icon = -1;
    for (forms::Control* c : window().controlArray(QStringLiteral("FastIcon")))
        if (c->tag().contains(QStringLiteral("C=PRINT"))) icon = c->index();
    ASSERT_GE(icon, 0);
    d.clickAt(d.placeOf(QStringLiteral("FastIcon"), icon));
    forms::testing::settle();
    ASSERT_TRUE(window().PrintPanel->visible());
    QStringList listed;
    for (int i = 0; i < window().PrintList->listCount(); ++i) listed << window().PrintList->list(i);
    EXPECT_EQ(listed, QStringList({QStringLiteral(" 1. Zestawienie miesiąca")}));
    d.keyCode(QStringLiteral("PrintList"), -1, 13);
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] {
        pokes = ddetest::logLines(log).filter(QStringLiteral("reportdesk POKE "));
        return !pokes.isEmpty();
    }));
    const std::int32_t sums = [] {
        db4KeepState keep(hKpir);
        return tb4SumsRow(tb4Company, kMarch, 0, false);
    }();
    ASSERT_GT(sums, 0);
    EXPECT_TRUE(pokes.front().contains(QStringLiteral("/k_mies.vqr ,"))) << pokes.front().toStdString();
    EXPECT_EQ(pokes.front().section(QLatin1Char(','), 3, 3), QString::number(sums)) << pokes.front().toStdString();
    ddetest::killStartedDoubles(log);
}

} // namespace

namespace {

// The up/down control clicked where its arrows stand: from December of the selector's last
// year to January of the next, and back.
TEST_F(TbWindow, TheUpDownControlStepsOverTheYearsEnd)
{
    seed();
    start();
    tb4ShowMonth(QStringLiteral("20051201"));
    forms::testing::FormDriver d(window());
    forms::UpDown* spin = window().SpinButton;
    const int w = forms::Screen::toPixelsX(spin->width()), h = forms::Screen::toPixelsY(spin->height());
    struct Case {
        QPoint inControl; // the right arrow is up, the left one down
        const char* month;
        const char* year;
        int index;
    };
    const Case cases[] = {{{w * 3 / 4, h / 2}, "20060101", "2006", 0}, {{w / 4, h / 2}, "20051201", "2005", 11}};
    for (const Case& c : cases) {
        d.clickAt(d.placeOf(QStringLiteral("SpinButton"), -1, c.inControl));
        forms::testing::settle();
        EXPECT_EQ(tb4Month, QString::fromLatin1(c.month));
        EXPECT_EQ(window().ComboR->text(), QString::fromLatin1(c.year));
        EXPECT_EQ(window().ComboM->listIndex(), c.index);
        EXPECT_EQ(window().caption(),
                  QStringLiteral("Księga przychodów i rozchodów (%1 %2)")
                      .arg(tb4MonthNames()[c.index], QString::fromLatin1(c.year)));
    }
}

} // namespace

namespace {

// "Słownik księgi..." starts the dictionary program of the program folder; without it
// nothing happens and nothing is shown.
TEST_F(TbWindow, TheDictionaryCommandStartsTaxwordsWhenItStandsInTheProgramFolder)
{
    QTemporaryDir run;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
    const QString log = run.filePath(QStringLiteral("doubles.log"));
    qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log));
    seed();
    start();
    ib7seam::clearBoxes();
    command(QStringLiteral("SLOW"));
    forms::testing::settle();
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_FALSE(ddetest::logHas(log, QStringLiteral("taxwords")));
    ASSERT_TRUE(QFile::link(QStringLiteral(DDE_DOUBLE), prog + QStringLiteral("/taxwords")));
    command(QStringLiteral("SLOW"));
    ASSERT_TRUE(ddetest::spinUntil([&] { return ddetest::logHas(log, QStringLiteral("taxwords READY")); }));
    EXPECT_TRUE(ib7seam::boxes().empty());
    ddetest::killStartedDoubles(log);
}

// A company that pays no VAT: no registers' tab, no register or VAT columns in the book.
TEST_F(TbWindow, ACompanyWithoutVatHasNoRegisters)
{
    seed();
    tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
    ASSERT_TRUE(taxtest::openLedgerTables());
    taxtest::setVatPayer(false);
    tradetest::closeWorkstation();
    tradetest::resetModules();
    start();
    EXPECT_FALSE(window().MainTab->tabEnabled(2));
    EXPECT_TRUE(window().MainTab->tabEnabled(1));
    EXPECT_EQ(g4fieldCol(tb4MainTable, 38), 0);
    EXPECT_EQ(g4fieldCol(tb4MainTable, 27), 0);
    EXPECT_GT(g4fieldCol(tb4MainTable, 14), 0);
    clickTab(2);
    EXPECT_EQ(tb4View, 0);
}

} // namespace
