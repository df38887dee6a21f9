// The warehouses program started in this process on a data folder with four warehouses:
// its menus and icons by the user's rights, the checks of a warehouse's number, a new
// warehouse, the save question of an edited one, the stocktaking and activation commands
// with the state pictures, deletion refused and the suite manager's remote state.

#include "programs/magazyny/AA_EVNT.h"
#include "programs/magazyny/AP_INIT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/dict_driver.h"
#include "uiext/tests/menu_clicks.h"

#include "trade/T3_MAG.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace ids = tradetest::ids;

constexpr int F_INDEKS = 3, F_NAZWA = 4, F_ULNR = 5;

class Magazyny : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog;
    int starts = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        mgseam::resetForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
    }
    void TearDown() override
    {
        if (dbEngine) mgEndSteps();
        mgseam::resetForTests();
        mag4resetForTests();
        b4_resetForTests();
        slow4resetForTests();
        u4resetAll();
        dbListReset();
        db4stateResetAll();
        z4rangeClear(0);
        resetProgramForTests();
        forms::testing::processEvents();
    }
    // The program started by KOWALSKI lacking the rights given, on "Główny", a shop, a
    // closed warehouse and one under stocktaking, the filter of every warehouse applied.
    bool start(std::initializer_list<int> lacking = {})
    {
        // Each start on a data folder of its own.
        prog = QDir(dir.path()).absoluteFilePath(QStringLiteral("ws%1").arg(++starts));
        if (!dctest::prepare(prog, lacking)) return false;
        {
            // The warehouses as the other programs left them.
            tradetest::startWorkstation(prog, QStringLiteral("SEED"));
            if (!dbEngine || !tradetest::openTables()) return false;
            tradetest::seedWarehouses();
            tradetest::closeWorkstation();
            dctest::prepare(prog, lacking);
        }
        mgInstall([] {
            if (!mgEndSteps()) appEndGoesOn();
        });
        mgStart(false);
        forms::testing::settle();
        if (!mgWindow() || mgTable <= 0) return false;
        mgWindow()->move(0, 0, 12000, 4200);
        u4useFilter(hMagazyny, 2);
        g4refresh(mgTable);
        forms::testing::settle();
        return true;
    }
    static MVTblFrm& window() { return *mgWindow(); }
    static forms::Grid* grid() { return window().DTable1; }
    // The grid row of warehouse number n (0 none).
    static int rowOf(int n)
    {
        for (int row = 1; row < grid()->rows(); ++row)
            if (g4rowRecNo(mgTable, row) > 0
                && grid()->cellText(row, g4fieldCol(mgTable, F_INDEKS)).trimmed().toInt() == n)
                return row;
        return 0;
    }
    static int rowOfName(const QString& name)
    {
        for (int row = 1; row < grid()->rows(); ++row)
            if (g4rowRecNo(mgTable, row) > 0 && grid()->cellText(row, g4fieldCol(mgTable, F_NAZWA)).trimmed() == name)
                return row;
        return 0;
    }
    static QPoint cell(int row, int field)
    {
        const int col = g4fieldCol(mgTable, field);
        return QPoint(forms::Screen::toPixelsX(grid()->colPos(col) + grid()->colWidth(col) / 2),
                      forms::Screen::toPixelsY(grid()->rowPos(row) + grid()->rowHeight(row) / 2));
    }
    static void click(int row, int field)
    {
        forms::testing::FormDriver d(window());
        d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, cell(row, field)));
        forms::testing::settle();
    }
    static void typeInto(int row, int field, const QString& text)
    {
        click(row, field);
        forms::testing::FormDriver d(window());
        d.key(Qt::Key_Delete);
        if (!text.isEmpty()) d.type(QStringLiteral("TEdit"), 1, text);
        d.key(Qt::Key_Return);
        forms::testing::settle();
    }
    static void leaveRow(int row)
    {
        forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, row > 1 ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
    }
    static forms::Menu* title(const QString& caption)
    {
        for (forms::Control* c : window().controlArray(QStringLiteral("mTitle")))
            if (auto* m = dynamic_cast<forms::Menu*>(c); m && m->visible() && m->caption() == caption) return m;
        return nullptr;
    }
    static QStringList items(int t)
    {
        QStringList r;
        for (int pos = 1; pos <= 20; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, t, pos)) r << e->caption;
        return r;
    }
    // The stored record of warehouse id idm, every field as the file holds it.
    static QString record(std::int32_t idm)
    {
        db4KeepState keep(hMagazyny);
        if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, idm)) != 0)
            return QStringLiteral("?");
        QString r;
        for (int f = 1; f <= 13; ++f) r += z4readStr(hMagazyny, f) + QLatin1Char('|');
        return r;
    }
    static QString flags(std::int32_t idm) { return mag4Flag(fl4.branchId, idm, 1); }
    static int boxesTitled(const QString& start)
    {
        int n = 0;
        for (const ib7seam::Box& b : ib7seam::boxes()) n += b.title.startsWith(start);
        return n;
    }
    // A command of "&Dane" clicked as a person clicks it.
    static void command(int row, const char* tag)
    {
        click(row, F_NAZWA);
        forms::Menu* t = title(QStringLiteral("&Dane"));
        forms::Menu* item = dm7find(window(), QString::fromLatin1(tag));
        ASSERT_TRUE(t && item);
        ASSERT_TRUE(menutest::clickMenuItem(window(), *t, *item));
        forms::testing::settle();
    }
    // Whether the number cell of a row shows a picture.
    static bool pictured(int row)
    {
        const int col = g4fieldCol(mgTable, F_INDEKS);
        const int r = grid()->row(), c = grid()->col();
        grid()->setRow(row);
        grid()->setCol(col);
        const bool has = !grid()->picture().isNull();
        grid()->setRow(r);
        grid()->setCol(c);
        return has;
    }
};

TEST_F(Magazyny, MenusIconsAndEditingByRights)
{
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        QStringList titles;
        int dataItems;
        bool readOnly;
        int appItems; // of "&Aplikacja": the reports need right 6
        int icons;
    };
    const Case cases[] = {
        {"every right", {}, {"&Aplikacja", "&Edycja", "&Dane", "&Preferencje"}, 6, false, 4, 6},
        {"without 95", {95}, {"&Aplikacja", "&Dane", "&Preferencje"}, 3, false, 4, 6},
        {"without 95 and 96", {95, 96}, {"&Aplikacja", "&Dane", "&Preferencje"}, 3, true, 4, 6},
        {"without 6", {6}, {"&Aplikacja", "&Edycja", "&Dane", "&Preferencje"}, 6, false, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(c.lacking));
        QStringList titles;
        for (forms::Control* t : window().controlArray(QStringLiteral("mTitle")))
            if (auto* m = dynamic_cast<forms::Menu*>(t); m && m->visible()) titles << m->caption();
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(items(c.titles.indexOf(QStringLiteral("&Dane"))).size(), c.dataItems);
        EXPECT_EQ((g4tbl(mgTable)->kind & G4K_READONLY) != 0, c.readOnly);
        EXPECT_EQ(items(0).size(), c.appItems);
        int shown = 0;
        for (forms::Control* i : window().controlArray(QStringLiteral("FastIcon"))) shown += i->visible();
        EXPECT_EQ(shown, c.icons);
        ib7seam::clearBoxes();
        EXPECT_EQ(raiseEvent(EVNT_PRINT_PANEL, EVSRC_GRID, hMagazyny), c.appItems == 4 ? 0 : -1);
        if (c.dataItems == 6) forms::testing::saveScreenshot(window(), QStringLiteral("magazyny"));
        // Without 95 the number, name and address are not typed, no row is added.
        const int row = rowOf(ids::magShop);
        ASSERT_GT(row, 0);
        if (!c.readOnly) {
            typeInto(row, F_ULNR, QStringLiteral("Krótka 1"));
            leaveRow(row);
            mvtRowsStayPending();
            EXPECT_EQ(record(ids::magShop).contains(QStringLiteral("Krótka 1")),
                      c.titles.contains(QStringLiteral("&Edycja")));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Magazyny, TheNumberOfAWarehouse)
{
    ASSERT_TRUE(start());
    struct Case {
        const char* typed;
        const char* message; // "" accepted
    };
    const Case cases[] = {
        {"0", "Podany numer magazynu jest poza dopuszczalnym zakresem (1-999)."},
        {"-1", "Podany numer magazynu jest poza dopuszczalnym zakresem (1-999)."},
        {"3", "Podany numer powtarza się. Numer magazynu musi być numerem unikalnym!"},
        {"2", ""}, // its own number
        {"999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int row = rowOfName(QStringLiteral("Sklep"));
        ASSERT_GT(row, 0);
        ib7seam::clearBoxes();
        typeInto(row, F_INDEKS, QString::fromLatin1(c.typed));
        if (*c.message) {
            EXPECT_EQ(boxesTitled(QString::fromUtf8(c.message)), 1);
            forms::testing::FormDriver(window()).key(Qt::Key_Escape);
            forms::testing::settle();
        } else {
            EXPECT_EQ(boxesTitled(QStringLiteral("Podany numer")), 0);
        }
        leaveRow(row);
        mvtRowsStayPending();
    }
    EXPECT_EQ(rowOfName(QStringLiteral("Sklep")), rowOf(999));
    // The start's filter of the active warehouses hides the closed one: its number is
    // taken all the same.
    u4useFilter(hMagazyny, 1);
    g4refresh(mgTable);
    forms::testing::settle();
    ASSERT_EQ(rowOf(ids::magClosed), 0);
    {
        const int row = rowOfName(QStringLiteral("Sklep"));
        ASSERT_GT(row, 0);
        ib7seam::clearBoxes();
        typeInto(row, F_INDEKS, QString::number(ids::magClosed));
        EXPECT_EQ(boxesTitled(QStringLiteral("Podany numer powtarza się. Numer magazynu musi być numerem unikalnym!")),
                  1);
        forms::testing::FormDriver(window()).key(Qt::Key_Escape);
        forms::testing::settle();
        leaveRow(row);
        mvtRowsStayPending();
    }
    EXPECT_EQ(rowOfName(QStringLiteral("Sklep")), rowOf(999));
    // The cell takes three digits; a longer number reaching the check is refused too.
    ib7seam::clearBoxes();
    evntS[0] = QStringLiteral("1000");
    evntI[2] = F_INDEKS;
    EXPECT_EQ(raiseEvent(EVNT_C7_VALIDATE, EVSRC_GRID, hMagazyny), 1);
    EXPECT_EQ(boxesTitled(QStringLiteral("Podany numer magazynu jest poza dopuszczalnym zakresem (1-999).")), 1);
}

TEST_F(Magazyny, ANewWarehouseAndOneWithoutName)
{
    ASSERT_TRUE(start());
    forms::testing::FormDriver d(window());
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    int row = grid()->row();
    typeInto(row, F_NAZWA, QStringLiteral("Skład opału"));
    leaveRow(row);
    ASSERT_FALSE(mvtRowsStayPending());
    // The highest number was 4: the new one is 5, active, with the default account.
    {
        db4KeepState keep(hMagazyny);
        ASSERT_EQ(z4seek(hMagazyny, QStringLiteral("MgIndeks"), dbf4keyMgINDEKS(fl4.branchId, 5)), 0);
        EXPECT_EQ(z4readStr(hMagazyny, F_NAZWA).trimmed(), QStringLiteral("Skład opału"));
        EXPECT_EQ(z4readLong(hMagazyny, 12), 2);
        EXPECT_GT(z4readStr(hMagazyny, 2).trimmed().toInt(), 4);
    }
    // One left without a name: asked, and dropped on Yes.
    const std::int32_t before = z4recCount(hMagazyny);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    row = grid()->row();
    typeInto(row, F_ULNR, QStringLiteral("Boczna 3"));
    // No: the row is edited again, so the end asks about it once more; Yes drops it.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    leaveRow(row);
    EXPECT_EQ(boxesTitled(QStringLiteral("Nie podano nazwy magazynu, czy skasować wpis ?")), 1);
    EXPECT_GT(g4tbl(mgTable)->editState, 0);
    ib7seam::answer(IB7_YES);
    EXPECT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(boxesTitled(QStringLiteral("Nie podano nazwy magazynu, czy skasować wpis ?")), 2);
    EXPECT_EQ(z4recCount(hMagazyny), before);
}

TEST_F(Magazyny, NoToTheSaveQuestionLeavesTheWarehouseAsItWas)
{
    ASSERT_TRUE(start());
    const QString stored = record(ids::magShop);
    const QFileInfo file(prog + QStringLiteral("/DANE/MAGAZYNY.DBF"));
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    const int row = rowOf(ids::magShop);
    typeInto(row, F_NAZWA, QStringLiteral("Sklep nowy"));
    ib7seam::answer(IB7_NO);
    leaveRow(row);
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(boxesTitled(QStringLiteral("Zapis poprawek do danych magazynu.")), 1);
    EXPECT_EQ(record(ids::magShop), stored);
    // The record is free for the other workstation at once (its stocktaking may start).
    {
        testsupport::PeerProcess peer;
        ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {prog, QStringLiteral("STAN2")}));
        ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        ASSERT_EQ(peer.ask(QStringLiteral("mag-open")), QStringLiteral("mag-opened 1"));
        EXPECT_EQ(peer.ask(QStringLiteral("lock MAGAZYNY %1").arg(g4rowRecNo(mgTable, rowOf(ids::magShop)))),
                  QStringLiteral("locked 0"));
        EXPECT_EQ(peer.finish(), 0);
    }
    z4flush(hMagazyny);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    f.close();
    // Yes writes it.
    typeInto(rowOf(ids::magShop), F_NAZWA, QStringLiteral("Sklep firmowy"));
    ib7seam::answer(IB7_YES);
    leaveRow(rowOf(ids::magShop));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_TRUE(record(ids::magShop).contains(QStringLiteral("Sklep firmowy")));
}

// A warehouse edited while another workstation works on the same record: while the row is
// in edit the other workstation's write is refused and the edit is written whole; once
// written, the other workstation's rename goes through and keeps the street. Held by the
// other workstation, the next edit is refused with the busy line's box, the record as the
// other workstation left it, and goes through once it lets go.
// The account cell's list: emptied, it offers the branch's accounts (dictionary group 8) in
// the order of their names; a letter completes the one account it begins, which the row
// stores by its number.
TEST_F(Magazyny, TheAccountFromItsList)
{
    ASSERT_TRUE(start());
    QStringList accounts;
    for (int n = 1; n <= slow4groupSize(fl4.branchId, 8); ++n)
        accounts << slow4getText(fl4.branchId, 8, n, 6).trimmed();
    accounts.sort();
    ASSERT_TRUE(accounts.contains(QStringLiteral("Zakupy")));
    const int row = rowOf(ids::magShop);
    click(row, 21);
    forms::testing::FormDriver d(window());
    d.key(Qt::Key_Delete);
    forms::testing::settle();
    forms::Grid* list = window().get<forms::Grid>(QStringLiteral("LibList"), 0);
    ASSERT_TRUE(list && list->visible());
    QStringList shown;
    for (int r = 0; r < list->rows(); ++r)
        if (!list->cellText(r, 1).trimmed().isEmpty()) shown << list->cellText(r, 1).trimmed();
    EXPECT_EQ(shown, accounts.mid(0, 4));
    d.type(QStringLiteral("TEdit"), 1, QStringLiteral("Z"));
    forms::testing::settle();
    EXPECT_FALSE(list->visible()) << "the one match completed closes the list";
    d.key(Qt::Key_Return);
    forms::testing::settle();
    leaveRow(row);
    ASSERT_FALSE(mvtRowsStayPending());
    db4KeepState keep(hMagazyny);
    ASSERT_EQ(z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, ids::magShop)), 0);
    s4RereadRecord(hMagazyny);
    EXPECT_EQ(z4readLong(hMagazyny, 12), slow4findNr(fl4.branchId, 8, QStringLiteral("Zakupy"), 6));
}

// The suite manager's remote commands: "SHOWICON" scrolls a short window's icon column to
// the icon of that help number, an unknown number leaves it; "MOVE" places the window by
// its keyword, which APP_STATE then reports.
TEST_F(Magazyny, TheRemoteCommandsShowAnIconAndPlaceTheWindow)
{
    ASSERT_TRUE(start());
    window().move(0, 0, 9000, 2400);
    forms::testing::settle();
    const auto remote = [](const QString& command) {
        evntS[0] = command;
        evntS[1].clear();
        raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0);
        forms::testing::settle();
        return evntS[1];
    };
    forms::Control* box = window().control(QStringLiteral("IconBox"));
    forms::Control* close = nullptr;
    for (forms::Control* i : window().controlArray(QStringLiteral("FastIcon")))
        if (ut7tagSection(i->tag(), QStringLiteral("H")).trimmed() == QLatin1String("48")) close = i;
    ASSERT_TRUE(box && close);
    const auto inView = [&] { return close->top() >= 0 && close->top() + close->height() <= box->height(); };
    ASSERT_FALSE(inView()) << "the closing icon below a short window's icon column";
    remote(QStringLiteral("SHOWICON,99"));
    EXPECT_FALSE(inView());
    remote(QStringLiteral("SHOWICON,48"));
    EXPECT_TRUE(inView());
    remote(QStringLiteral("MOVE,MIDDLE"));
    EXPECT_EQ(window().left(), (forms::Screen::width() - window().width()) / 2);
    EXPECT_EQ(window().top(), (forms::Screen::height() - window().height()) / 2);
    remote(QStringLiteral("MOVE,MAX"));
    EXPECT_EQ(remote(QStringLiteral("APP_STATE")).mid(2, 1), QStringLiteral("2"));
    remote(QStringLiteral("MOVE,NORMAL"));
    EXPECT_EQ(remote(QStringLiteral("APP_STATE")).mid(2, 1), QStringLiteral("0"));
}

TEST_F(Magazyny, AWarehouseSavedWhileAnotherStationWorksOnIt)
{
    ASSERT_TRUE(start());
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {prog, QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("mag-open")), QStringLiteral("mag-opened 1"));
    // The shop's name and street as the file holds them now.
    const auto stored = [] {
        db4KeepState keep(hMagazyny);
        if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, ids::magShop)) != 0)
            return QStringLiteral("?");
        s4RereadRecord(hMagazyny);
        return z4readStr(hMagazyny, F_NAZWA) + QLatin1Char('|') + z4readStr(hMagazyny, F_ULNR);
    };
    const auto edit = [](const QString& street) {
        const int row = rowOf(ids::magShop);
        typeInto(row, F_ULNR, street);
        return row;
    };
    int row = edit(QStringLiteral("Nowa 1"));
    EXPECT_EQ(peer.ask(QStringLiteral("mag-rename 2 Sklep przy rynku")), QStringLiteral("renamed 50"));
    leaveRow(row);
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(boxesTitled(QStringLiteral("Zapis poprawek do danych magazynu.")), 1);
    EXPECT_EQ(stored(), QStringLiteral("Sklep|Nowa 1"));
    EXPECT_EQ(peer.ask(QStringLiteral("mag-rename 2 Sklep przy rynku")), QStringLiteral("renamed 0"));
    EXPECT_EQ(stored(), QStringLiteral("Sklep przy rynku|Nowa 1"));

    g4refresh(mgTable);
    forms::testing::settle();
    EXPECT_EQ(peer.ask(QStringLiteral("lock MAGAZYNY %1").arg(g4rowRecNo(mgTable, rowOf(ids::magShop)))),
              QStringLiteral("locked 0"));
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    row = edit(QStringLiteral("Nowa 2"));
    leaveRow(row);
    EXPECT_EQ(boxesTitled(QStringLiteral("W tej chwili nie można zmienić tej linii")), 1);
    EXPECT_EQ(stored(), QStringLiteral("Sklep przy rynku|Nowa 1"));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    row = edit(QStringLiteral("Nowa 2"));
    leaveRow(row);
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(), QStringLiteral("Sklep przy rynku|Nowa 2"));
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(Magazyny, TheCommandsByStateWithTheirPictures)
{
    ASSERT_TRUE(start());
    struct Case {
        const char* what;
        std::int32_t idm;
        const char* tag;
        ib7Answer answer;
        const char* box; // "" none
        const char* after;
        bool picture;
    };
    const Case cases[] = {
        {"stocktaking begun", ids::magShop, "=INWENT", IB7_YES,
         "Czy rozpocząć inwentaryzację i zablokować magazyn 'Sklep' ?", "1", true},
        {"and ended", ids::magShop, "=INWENT", IB7_YES, "Czy zakończyć inwentaryzację i odblokować magazyn 'Sklep' ?",
         "0", false},
        {"not begun on No", ids::magShop, "=INWENT", IB7_NO, "Czy rozpocząć inwentaryzację", "0", false},
        {"an inactive warehouse", ids::magClosed, "=INWENT", IB7_YES, "Wskazany magazyn jest nieaktywny.", "2", true},
        {"activated", ids::magClosed, "=LOCK", IB7_YES, "Czy aktywować magazyn 'Magazyn zamknięty' ?", "0", false},
        {"under stocktaking made inactive", ids::magStocktaking, "=LOCK", IB7_YES,
         "Czy oznaczyć magazyn 'Hurtownia' jako nieaktywny ?", "2", true},
    };
    const char* shots[] = {"magazyny_stocktaking", nullptr, nullptr, nullptr, nullptr, "magazyny_inactive"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int row = rowOf(c.idm);
        ASSERT_GT(row, 0);
        ib7seam::clearBoxes();
        if (c.answer != IB7_YES) ib7seam::answer(c.answer);
        command(row, std::strcmp(c.tag, "=INWENT") == 0 ? "=INWENT" : "=LOCK");
        EXPECT_EQ(boxesTitled(QString::fromUtf8(c.box)), 1);
        EXPECT_EQ(flags(c.idm), QString::fromLatin1(c.after));
        EXPECT_EQ(pictured(rowOf(c.idm)), c.picture);
        EXPECT_FALSE(mvtRowsStayPending());
        if (shots[n]) forms::testing::saveScreenshot(window(), QString::fromLatin1(shots[n]));
        ++n;
    }
    // Nothing asked the save question; warehouses are not deleted.
    EXPECT_EQ(boxesTitled(QStringLiteral("Zapis poprawek")), 0);
    EXPECT_EQ(raiseEvent(EVNT_ROW_DELETE, EVSRC_GRID, hMagazyny), 1);
    // The suite manager's remote state: icons, status line, a normal window, set 1, a record.
    evntS[0] = QStringLiteral("APP_STATE");
    raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0);
    EXPECT_EQ(evntS[1].mid(2), QStringLiteral("011"));
}

} // namespace
