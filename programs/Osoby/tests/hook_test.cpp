// The contractors program's window and hook in this process over real files: what the
// rights leave of the window, the checks of typed texts, the completion of a new row, the
// bank table kept in step, the status pictures and overdue figures, the new version of a
// contractor on documents with its links moved (and rolled back when a write fails), the
// lock command and the announcements to the peers; each road taken by keys and clicks at
// places of the window.

#include "programs/Osoby/tests/os_fixture.h"

#include "uiext/MV_MENU.h"

#include "data/CB_C4DLL.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/T_PROJ.h"

#include "views/statusline.h"

#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/testsupport/peer.h"

#include <QImage>

namespace {

using namespace ostest;

class OsHook : public OsTable {
protected:
    // The picture of a row's cell of a field (empty when none).
    static QImage pictureAt(int row, int field)
    {
        forms::Grid& g = grid();
        G4Suppress s(2);
        const int keptRow = g.row(), keptCol = g.col();
        g.setRow(row);
        g.setCol(g4fieldCol(osTable, field));
        const QImage img = g.picture().toImage();
        g.setCol(keptCol);
        g.setRow(keptRow);
        return img;
    }
    static QImage stripCell(int n) { return fbm7form().mag(10)->graphicCell(n).toImage(); }
    // Entry n of the list a key opens over the grid (F3 the orders, F6 the column sets),
    // chosen with the arrow keys and Enter.
    static void choose(forms::testing::FormDriver& d, Qt::Key key, int n)
    {
        d.key(QStringLiteral("DTable"), 1, key);
        forms::testing::settle();
        auto& list = static_cast<forms::ListBox&>(d.control(QStringLiteral("FastList")));
        ASSERT_TRUE(list.visible());
        ASSERT_GE(list.listCount(), n);
        while (list.listIndex() < n - 1) d.key(QStringLiteral("FastList"), -1, Qt::Key_Down);
        while (list.listIndex() > n - 1) d.key(QStringLiteral("FastList"), -1, Qt::Key_Up);
        d.key(QStringLiteral("FastList"), -1, Qt::Key_Return);
        forms::testing::settle();
    }
    static bool boxShown(const QString& part)
    {
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.title.contains(part)) return true;
        return false;
    }
    // A link of each kind to contractor `id`: a document's receivable (kind "V") and one
    // entered by hand, a payment, a supplier settlement, a delivery lot, a producer link.
    void linksOf(int id)
    {
        due({id, 120, 0, QStringLiteral("20260301"), QStringLiteral("V"), QStringLiteral("N_+"),
             QStringLiteral("FV 3/2026")});
        due({id, 80, 0, QStringLiteral("20260320")});
        tradetest::append(hKasa, {{"IDLAN", branch}, {"IDDK", id}, {"TYP", "K+N"}, {"KONTO", 2}, {"KWOTA", 40.0}});
        tradetest::append(hRozlicz, {{"IDLAN", branch}, {"IDD", id}, {"NUMER", "R/1/2026"}});
        tradetest::append(hTowPz, {{"IDLAN", branch}, {"IDD", id}, {"IDT", 5}, {"TYP", "F"}});
        tradetest::append(hTowHurt, {{"IDLAN", branch}, {"IDT", 9}, {"PROD", id}, {"NAZWA", "Zeszyt A5"}});
        z4flush(0);
    }
};

TEST_F(OsHook, TheRightsShapeTheWindow)
{
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        bool editable, newRows, addEntry, deleteEntry, reports, selection;
        std::int16_t nameFlags, telFlags;
    };
    const Case cases[] = {
        {"every right", {}, true, true, true, true, true, true, 128, 0},
        {"without 6", {6}, true, true, true, true, false, true, 128, 0},
        {"without 14", {14}, true, false, false, true, true, true, 128, 0},
        {"without 46", {46}, true, true, true, false, true, true, 128, 0},
        {"without 47", {47}, true, true, true, true, true, true, 384, 256},
        {"without 48", {48}, true, true, true, true, true, true, 384, 0},
        // The selection's lock is set once a run: these two last.
        {"none of 14, 47, 48, 49", {14, 47, 48, 49}, false, false, false, true, true, false, 384, 256},
        {"without 49", {49}, true, true, true, true, true, false, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lack(c.lacking);
        osseam::resetForTests();
        osWindowCreate();
        declare();
        MVTblFrm& w = *osWindow();
        EXPECT_EQ((os_GridMode() & G4K_READONLY) == 0, c.editable);
        EXPECT_EQ((u4tblDef(hOsoby, 1)->options & 1) == 0, c.newRows);
        EXPECT_EQ(dm7find(w, QStringLiteral("C=NEW")) != nullptr, c.addEntry);
        EXPECT_EQ(dm7find(w, QStringLiteral("C=DEL")) != nullptr, c.deleteEntry);
        EXPECT_EQ(dm7find(w, QStringLiteral("C=VIEW")) != nullptr, c.reports);
        EXPECT_EQ(dm7find(w, QStringLiteral("C=PRINT")) != nullptr, c.reports);
        EXPECT_EQ((dbFldFlags(hOsoby, 17) & 256) == 0, c.selection);
        EXPECT_EQ(dbFldFlags(hOsoby, F_NAZWA), c.nameFlags);
        EXPECT_EQ(dbFldFlags(hOsoby, F_TEL), c.telFlags);
        // Set 5 alone takes new rows whatever the rights; the others never.
        EXPECT_EQ(u4tblDef(hOsoby, 5)->options & 1, 0);
        for (int set : {2, 3, 4, 6, 7, 8}) EXPECT_EQ(u4tblDef(hOsoby, set)->options & 1, 1) << set;
    }
    // The text search entry only beside the search program; its key in either case.
    EXPECT_EQ(dm7find(*osWindow(), QStringLiteral("C=PARTYFIND")), nullptr);
}

TEST_F(OsHook, TypedTextsAreCheckedAgainstTheOtherContractors)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    contractor(2, 12, QStringLiteral("Beta Biuro"), QStringLiteral("BETA"));
    put(a, F_KOD, QStringLiteral("ALF"));
    put(a + 1, F_KOD, QStringLiteral("BET"));
    put(a + 1, F_NIP, QStringLiteral("111-222"));
    declare();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    struct Case {
        const char* what;
        int field;
        const char* typed;
        ib7Answer answer; // 0: no box expected
        const char* box;
        const char* stored; // what the contractor keeps after the row is written
    };
    const Case cases[] = {
        {"own number again: no question", F_INDEKS, "11", 0, "", "11"},
        {"another's number, Yes: taken", F_INDEKS, "12", IB7_YES, "numer kontrahenta", "12"},
        {"another's number, No: refused", F_INDEKS, "12", IB7_NO, "numer kontrahenta", "11"},
        {"a number of 0: refused", F_INDEKS, "0", IB7_OK, "liczbą większą od zera", "11"},
        {"another's name in other letters, No", F_NAZWA, "beta biuro", IB7_NO, "nazwa (skrót)", "Alfa Papier"},
        {"own name again", F_NAZWA, "Alfa Papier", 0, "", "Alfa Papier"},
        {"another's tax number, Yes", F_NIP, "111-222", IB7_YES, "numer NIP", "111-222"},
        {"another's identifier: always refused", F_KOD, "bet", IB7_OK, "Podany kod", "ALF"},
        {"own identifier", F_KOD, "ALF", 0, "", "ALF"},
        {"a margin of 100 or more", F_MARZA, "150", 0, "", "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row as stored before each case.
        ASSERT_EQ(z4go(hOsoby, a), 0);
        ASSERT_EQ(z4lock(hOsoby, a), 0);
        z4writeLong(11, hOsoby, F_INDEKS);
        z4writeChars(QStringLiteral("ALF"), hOsoby, F_KOD);
        z4writeChars(QString(), hOsoby, F_NIP);
        z4writeStr(QStringLiteral("Alfa Papier"), hOsoby, F_NAZWA);
        z4flush(hOsoby);
        g4refresh(osTable);
        ib7seam::clearBoxes();
        if (c.answer) ib7seam::answer(c.answer);
        clickRow(d, rowOf(a));
        typeCell(d, c.field, QString::fromUtf8(c.typed));
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        EXPECT_EQ(boxShown(QString::fromUtf8(c.box)), c.answer != 0);
        if (c.answer == 0) { EXPECT_TRUE(ib7seam::boxes().empty()) << ib7seam::boxes().front().title.toStdString(); }
        if (c.field == F_MARZA) {
            ASSERT_EQ(z4go(hOsoby, a), 0);
            s4RereadRecord(hOsoby);
            EXPECT_EQ(QString::number(z4readDouble(hOsoby, F_MARZA)), QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(stored(a, c.field), QString::fromUtf8(c.stored));
        }
    }
}

// The rules of the typed values, the roles and the refused rows, in a process of their
// own: after the hook suite's twelve tests in one process the grid of a further test no
// longer paints (os_PaintGrid gives 0).
class OsRules : public OsHook { };

// Under a filter that hides the other contractor ("Tylko klienci" hides the supplier,
// "Tylko dostawcy" the client) his number, names, tax number and identifier typed into the
// shown one's row get their boxes all the same, and a new row gets the number after his.
TEST_F(OsRules, UniqueValuesAndTheNextNumberSeeTheContractorsAFilterHides)
{
    const std::int32_t client = contractor(1, 11, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    const std::int32_t supplier = contractor(2, 12, QStringLiteral("Beta Biuro"), QStringLiteral("BETA"));
    put(client, F_TYP, QStringLiteral("K----"));
    put(client, F_KOD, QStringLiteral("ALF"));
    put(client, F_NIP, QStringLiteral("999-888"));
    put(supplier, F_TYP, QStringLiteral("-D---"));
    put(supplier, F_KOD, QStringLiteral("BET"));
    put(supplier, F_NIP, QStringLiteral("111-222"));
    declare();
    os_DefFilters();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    struct Filter {
        int n;
        std::int32_t shown, hidden;
        const char *number, *name, *shortName, *nip, *code;
    };
    struct Field {
        int field;
        const char* box;
        ib7Answer answer;
    };
    const Field fields[] = {
        {F_INDEKS, "numer kontrahenta", IB7_NO}, {F_NAZWA, "nazwa (skrót)", IB7_NO},
        {F_NAZWASK, "nazwa (skrót)", IB7_NO},    {F_NIP, "numer NIP", IB7_NO},
        {F_KOD, "Podany kod", IB7_OK},
    };
    for (const Filter& f : {Filter{2, client, supplier, "12", "beta biuro", "beta", "111-222", "bet"},
                            Filter{3, supplier, client, "11", "ALFA PAPIER", "Alfa", "999-888", "alf"}}) {
        choose(d, Qt::Key_F7, f.n);
        ASSERT_GT(rowOf(f.shown), 0);
        ASSERT_EQ(rowOf(f.hidden), 0);
        const char* typed[] = {f.number, f.name, f.shortName, f.nip, f.code};
        for (size_t i = 0; i < std::size(fields); ++i) {
            const Field& c = fields[i];
            SCOPED_TRACE(std::to_string(f.n) + " " + typed[i]);
            const QString before = stored(f.shown, c.field);
            ib7seam::clearBoxes();
            ib7seam::answer(c.answer);
            clickRow(d, rowOf(f.shown));
            typeCell(d, c.field, QString::fromUtf8(typed[i]));
            d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
            forms::testing::settle();
            EXPECT_TRUE(boxShown(QString::fromUtf8(c.box)));
            EXPECT_EQ(stored(f.shown, c.field), before);
        }
    }
    // A new row under "Tylko klienci": the number after the hidden supplier's.
    choose(d, Qt::Key_F7, 2);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    typeCell(d, F_NAZWA, QStringLiteral("Gamma"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    const std::int32_t last = z4recCount(hOsoby);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(stored(last, F_INDEKS), QStringLiteral("13"));
    choose(d, Qt::Key_F7, 1);
}

// A write of the roles keeps the stored letter of each role whose column the set does not
// show: set 8 (client and supplier columns) keeps the producer, set 6 (the supplier column
// alone) stores its change and keeps the client and producer.
TEST_F(OsRules, TheRolesAColumnSetDoesNotShowAreKept)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    put(a, F_TYP, QStringLiteral("KDP-Q"));
    declare();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    choose(d, Qt::Key_F6, 8);
    clickRow(d, rowOf(a));
    typeCell(d, F_NAZWA, QStringLiteral("Alfa Papier i S-ka"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_NAZWA), QStringLiteral("Alfa Papier i S-ka"));
    EXPECT_EQ(stored(a, F_TYP), QStringLiteral("KDP-Q"));
    choose(d, Qt::Key_F6, 6);
    clickRow(d, rowOf(a));
    typeCell(d, 32, QStringLiteral(" "));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_TYP), QStringLiteral("K-P-Q"));
    choose(d, Qt::Key_F6, 1); // the set the other tests start in
}

// F5 deletes a contractor and F5 again restores it, but not while another contractor
// carries its name, also when the user's filter hides that other one ("Tylko klienci" hides
// the supplier).
TEST_F(OsRules, ARestoreSeesTheNamesAFilterHides)
{
    const std::int32_t client = contractor(1, 11, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    const std::int32_t supplier = contractor(2, 12, QStringLiteral("Beta Biuro"), QStringLiteral("BETA"));
    put(client, F_TYP, QStringLiteral("K----"));
    put(supplier, F_TYP, QStringLiteral("-D---"));
    declare();
    os_DefFilters();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    choose(d, Qt::Key_F7, 2);
    ASSERT_EQ(rowOf(supplier), 0);
    const int row = rowOf(client);
    ASSERT_GT(row, 0);
    const auto f5 = [&] {
        clickRow(d, row);
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        EXPECT_EQ(z4go(hOsoby, client), 0);
        s4RereadRecord(hOsoby);
        return z4deleted(hOsoby) != 0;
    };
    ib7seam::clearBoxes();
    EXPECT_TRUE(f5());
    // Another workstation gives the hidden supplier the deleted client's name.
    put(supplier, F_NAZWA, QStringLiteral("Alfa Papier"));
    EXPECT_TRUE(f5());
    EXPECT_TRUE(ib7seam::boxes().empty());
    put(supplier, F_NAZWA, QStringLiteral("Beta Biuro"));
    EXPECT_FALSE(f5());
    choose(d, Qt::Key_F7, 1);
}

TEST_F(OsHook, ANewGroupTakesItsPenaltyRate)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"));
    declare();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    struct Case {
        const char* group;
        const char* answer;
        const char* rate;
    };
    for (const Case& c :
         {Case{"Hurtownie", "0.15", "0.15%"}, Case{"Sklepy", "-2", "0%"}, Case{"Apteki", "12,5", "12.5%"}}) {
        SCOPED_TRACE(c.group);
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_OK, QString::fromUtf8(c.answer));
        clickRow(d, rowOf(a));
        typeCell(d, 35, QString::fromUtf8(c.group));
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        const int n = slow4findNr(branch, 6, QString::fromUtf8(c.group), 6);
        ASSERT_GT(n, 0);
        EXPECT_EQ(slow4getText(branch, 6, n, 7), QString::fromUtf8(c.rate));
        EXPECT_EQ(stored(a, F_GRUPA), QString::number(n));
    }
    // No to the question: the group is refused, nothing added.
    ib7seam::answer(IB7_NO);
    clickRow(d, rowOf(a));
    typeCell(d, 35, QStringLiteral("Nowa"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    EXPECT_LE(slow4findNr(branch, 6, QStringLiteral("Nowa"), 6), 0);
    // A rate that is no number: its box, and no group added.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_OK, QStringLiteral("12,,5"));
    ib7seam::answer(IB7_OK);
    clickRow(d, rowOf(a));
    typeCell(d, 35, QStringLiteral("Kwiaciarnie"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_LE(slow4findNr(branch, 6, QStringLiteral("Kwiaciarnie"), 6), 0);
    QStringList titles;
    for (const auto& b : ib7seam::boxes()) titles << b.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("'12,,5' nie jest liczbą dla pola Odsetki karne.")))
        << titles.join('|').toStdString();
}

TEST_F(OsHook, ANewRowTakesTheNextNumberOfItsBranchOrAsksWithoutAName)
{
    // Without right 48 the key data of a new row are typed all the same.
    lack({48});
    declare();
    showWindow();
    forms::testing::FormDriver d(*osWindow());
    // An empty branch: the first contractor gets 1.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    typeCell(d, F_NAZWA, QStringLiteral("Pierwszy"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    ASSERT_EQ(z4recCount(hOsoby), 1);
    EXPECT_EQ(stored(1, F_INDEKS), QStringLiteral("1"));
    EXPECT_NE(stored(1, F_IDDK), QStringLiteral("0"));
    // The highest number of the branch plus 1; another branch's numbers do not count (their
    // ids from the counter, as every program takes them).
    contractor(0, 40, QStringLiteral("Czterdziesty"));
    tradetest::appendContractor(QStringLiteral("Z"), 0, 900, QStringLiteral("Obcy oddział"), QString());
    g4refresh(osTable);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    typeCell(d, F_NAZWASK, QStringLiteral("NOWY"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    const std::int32_t last = z4recCount(hOsoby);
    EXPECT_EQ(stored(last, F_INDEKS), QStringLiteral("41"));
    EXPECT_EQ(stored(last, F_NAZWA), QStringLiteral("NOWY"));
    // Neither name: No keeps the row pending in the name column, Yes drops it.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    typeCell(d, F_TEL, QStringLiteral("22 11"));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    EXPECT_TRUE(boxShown(QStringLiteral("Nie podano nazwy kontrahenta")));
    EXPECT_GT(g4tbl(osTable)->editState, 0);
    EXPECT_EQ(grid().col(), g4fieldCol(osTable, F_NAZWA));
    EXPECT_EQ(z4recCount(hOsoby), last);
    ib7seam::answer(IB7_YES);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    EXPECT_EQ(g4tbl(osTable)->editState, 0);
    EXPECT_EQ(z4recCount(hOsoby), last);
}

// A text typed into a cell and a command key pressed before Enter: the key takes the text
// into the row first, as Enter would, so that the row stored holds what was typed (and not
// the text from before, with the editor left open over a row no longer edited).
TEST_F(OsHook, ACommandKeyPressedBeforeEnterTakesTheTypedTextIntoTheRow)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    contractor(2, 12, QStringLiteral("Beta Biuro"), QStringLiteral("BETA"));
    declare();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    struct Case {
        const char* name;
        Qt::Key key;
        bool escape; // the key opens a list or a panel, closed with Esc
    };
    // The delete mark last: its row leaves the grid.
    const Case cases[] = {
        {"F3 orders", Qt::Key_F3, true},       {"F4 new row", Qt::Key_F4, false},
        {"F6 column sets", Qt::Key_F6, true},  {"F7 filters", Qt::Key_F7, true},
        {"F8 report panel", Qt::Key_F8, true}, {"F11 refresh", Qt::Key_F11, false},
        {"F5 delete mark", Qt::Key_F5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(a, F_TEL, QString());
        g4refresh(osTable);
        ASSERT_GT(rowOf(a), 0);
        clickRow(d, rowOf(a));
        gridroad::toField(d, grid(), osTable, F_TEL);
        d.type(QStringLiteral("DTable"), 1, QStringLiteral("5"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("55"));
        forms::testing::processEvents();
        d.key(c.key);
        forms::testing::settle();
        EXPECT_FALSE(d.control(QStringLiteral("TEdit"), 1).visible());
        if (c.escape) {
            d.key(Qt::Key_Escape);
            forms::testing::settle();
        }
        // The row finished: what was typed is stored.
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F11);
        forms::testing::settle();
        EXPECT_EQ(g4tbl(osTable)->editState, 0);
        EXPECT_EQ(stored(a, F_TEL), QStringLiteral("555"));
        // The grid shows it after the refresh (a row marked deleted is hidden).
        if (c.key != Qt::Key_F5) {
            const int row = rowOf(a);
            ASSERT_GT(row, 0);
            EXPECT_EQ(cell(row, F_TEL), QStringLiteral("555"));
        }
    }
}

TEST_F(OsHook, TheBankTableFollowsTheTypedBankName)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"));
    const std::int32_t b = contractor(2, 12, QStringLiteral("Beta Biuro"));
    declare(4);
    showWindow();
    forms::testing::FormDriver d(*osWindow());
    auto typeBank = [&](std::int32_t rec, const QString& name) {
        clickRow(d, rowOf(rec));
        typeCell(d, 42, name);
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
    };
    auto bankOf = [&](std::int32_t rec) { return stored(rec, F_BANK).toInt(); };
    // No bank yet: a new one.
    typeBank(a, QStringLiteral("PKO BP"));
    const int pko = bankOf(a);
    ASSERT_GT(pko, 0);
    EXPECT_EQ(os_FieldText(42), QStringLiteral("PKO BP"));
    // An existing bank's name (other letters): that bank.
    typeBank(b, QStringLiteral("pko bp"));
    EXPECT_EQ(bankOf(b), pko);
    // Another name over a bank: No corrects the bank for everybody who has it.
    ib7seam::answer(IB7_NO);
    typeBank(a, QStringLiteral("PKO Bank Polski"));
    EXPECT_EQ(bankOf(a), pko);
    ASSERT_EQ(z4go(hOsoby, b), 0);
    EXPECT_EQ(os_FieldText(42), QStringLiteral("PKO Bank Polski"));
    // Yes makes it a new bank; Cancel keeps the bank and puts its name back.
    ib7seam::answer(IB7_YES);
    typeBank(b, QStringLiteral("mBank"));
    const int mbank = bankOf(b);
    EXPECT_GT(mbank, pko);
    ib7seam::answer(IB7_CANCEL);
    typeBank(b, QStringLiteral("Inny"));
    EXPECT_EQ(bankOf(b), mbank);
    EXPECT_EQ(cell(rowOf(b), 42), QStringLiteral("mBank"));
    // An empty name: no bank, and the account goes with it.
    put(a, F_KONTO, QStringLiteral("12 3456"));
    g4refresh(osTable);
    typeBank(a, QStringLiteral(" "));
    EXPECT_EQ(bankOf(a), 0);
    EXPECT_EQ(stored(a, F_KONTO), QString());
}

TEST_F(OsHook, StatusPicturesAndOverdueSumsOfTheShownRows)
{
    // Group 6's default entry carries the penalty rate.
    const QString today = fm4today(), yesterday = fm4addDays(today, -1);
    const std::int32_t late = contractor(1, 11, QStringLiteral("Alfa Papier"));
    const std::int32_t onTime = contractor(2, 12, QStringLiteral("Beta Biuro"));
    const std::int32_t blocked = contractor(3, 13, QStringLiteral("Gamma"), QString(), true);
    const std::int32_t linked = contractor(4, 14, QStringLiteral("Delta"));
    const std::int32_t old = contractor(5, 15, QStringLiteral("Epsilon"));
    ASSERT_EQ(z4go(hOsoby, linked), 0);
    ASSERT_EQ(z4lock(hOsoby, linked), 0);
    z4writeLong(9, hOsoby, F_IDFPS);
    z4flush(hOsoby);
    put(old, F_OLD, QStringLiteral("X"));
    // The penalty rate is the contractor's group's.
    const int group = slow4defaultNr(branch, 6, 0);
    ASSERT_EQ(z4go(hOsoby, late), 0);
    ASSERT_EQ(z4lock(hOsoby, late), 0);
    z4writeLong(group, hOsoby, F_GRUPA);
    z4flush(hOsoby);
    due({1, 200, 50, fm4addDays(today, -30)});
    due({1, 100, 0, yesterday, QStringLiteral("$"), QStringLiteral("N_-")});
    // A part-paid purchase: its paid part stored with the sign of its gross amount.
    due({1, 250, 80, fm4addDays(today, -10), QStringLiteral("$"), QStringLiteral("N_-")});
    // A part-paid sale on another account.
    tradetest::Due other{1, 40, 10, fm4addDays(today, -5)};
    other.account = 1;
    due(other);
    ASSERT_GE(slow4groupSize(branch, 8), 2);
    due({2, 300, 0, today});
    due({3, 300, 0, fm4addDays(today, -30)});
    due({4, 70, 0, fm4addDays(today, -2)});
    declare(3);
    showWindow(20000);
    struct Row {
        std::int32_t rec;
        int picture;
        const char* overdue;
    };
    // By hand: the receivables 200 - 50 and 40 - 10 less the liabilities 100 and 250 - 80,
    // in the money format of a negative amount.
    const QString byHand = fm4money(fmValue(Money::fromWhole(150 + 30 - 100 - 170)));
    EXPECT_EQ(byHand, QStringLiteral("(-90,00)"));
    for (const Row& r : {Row{late, 16, nullptr}, Row{onTime, 0, ""}, Row{blocked, 10, ""}, Row{linked, 15, "70,00"}}) {
        SCOPED_TRACE(r.rec);
        const int row = rowOf(r.rec);
        ASSERT_GT(row, 0);
        EXPECT_EQ(pictureAt(row, 44), r.picture ? stripCell(r.picture) : QImage());
        EXPECT_EQ(cell(row, 41), r.overdue ? QString::fromUtf8(r.overdue) : byHand);
    }
    // The penalty interest on the positive amounts only, at the group's rate per day of
    // delay: 150 for 30 days and 30 for 5 days.
    const QString rate = slow4getText(branch, 6, group, 7);
    const double perDay = fm4numText(rate.left(rate.indexOf(QLatin1Char('%')))).toDouble();
    ASSERT_GT(perDay, 0.0);
    const Money interest = Money::fromDouble((150.0 * 30 + 30.0 * 5) * perDay / 100).value_or(Money());
    EXPECT_EQ(cell(rowOf(late), 37), interest.isZero() ? QString() : fm4money(fmValue(interest)));
    // A superseded contractor shows only in the order with the modified data.
    EXPECT_EQ(rowOf(old), 0);
    forms::testing::FormDriver d(*osWindow());
    choose(d, Qt::Key_F3, 10);
    ASSERT_GT(rowOf(old), 0);
    EXPECT_EQ(pictureAt(rowOf(old), 44), stripCell(31));
    choose(d, Qt::Key_F3, 1);
    // Set 1 shows no sums: the pictures only with the overdue switch; the link alone
    // without it.
    choose(d, Qt::Key_F6, 1);
    EXPECT_EQ(pictureAt(rowOf(late), 44), QImage());
    EXPECT_EQ(pictureAt(rowOf(linked), 44), stripCell(14));
    os_Command(QStringLiteral("=SHOWKASA"));
    EXPECT_TRUE(os_OverduePictures());
    EXPECT_EQ(pictureAt(rowOf(late), 44), stripCell(16));
    EXPECT_EQ(pictureAt(rowOf(onTime), 44), QImage());
}

TEST_F(OsHook, TheLockCommandTogglesTheBlockedBit)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier"));
    put(a, F_FLAGS, QStringLiteral("4Z"));
    declare();
    showWindow();
    forms::testing::FormDriver d(*osWindow());
    clickRow(d, rowOf(a));
    ib7seam::answer(IB7_YES);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_FLAGS), QStringLiteral("5Z"));
    EXPECT_EQ(pictureAt(rowOf(a), 44), stripCell(10));
    EXPECT_TRUE(boxShown(QStringLiteral("zablokowanie")));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_FLAGS), QStringLiteral("4Z"));
    EXPECT_TRUE(boxShown(QStringLiteral("odblokowanie")));
    // Without right 44 nothing changes.
    lack({44});
    ib7seam::setDefault(IB7_OK);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_FLAGS), QStringLiteral("4Z"));
}

TEST_F(OsHook, ANewVersionMovesTheLinksOfAContractorOnDocuments)
{
    const std::int32_t a = contractor(7, 17, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    put(a, F_TYP, QStringLiteral("KD--Q"));
    linksOf(7);
    const std::int32_t other = contractor(8, 18, QStringLiteral("Beta Biuro"));
    linksOf(8);
    declare();
    showWindow(30000);
    forms::testing::FormDriver d(*osWindow());
    const std::int32_t before = z4recCount(hOsoby);
    // A new telephone is written unasked.
    ib7seam::clearBoxes();
    clickRow(d, rowOf(a));
    typeCell(d, F_TEL, QStringLiteral("22 333 44 55"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(stored(a, F_TEL), QStringLiteral("22 333 44 55"));
    // A new name asks: Cancel leaves the stored contractor as he was.
    ib7seam::answer(IB7_CANCEL);
    clickRow(d, rowOf(a));
    typeCell(d, F_NAZWA, QStringLiteral("Alfa Papier S.A."));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_TRUE(boxShown(QStringLiteral("Czy traktować edycję jako nowy wpis")));
    EXPECT_EQ(stored(a, F_NAZWA), QStringLiteral("Alfa Papier"));
    EXPECT_EQ(z4recCount(hOsoby), before);
    EXPECT_EQ(cell(rowOf(a), F_NAZWA), QStringLiteral("Alfa Papier"));
    // Beta's first receivable owns Alfa's cash record (a document's own one: no cash
    // document number, the document's IDF).
    z4go(hDokument, 3);
    z4writeLong(903, hDokument, F_DK_IDF);
    z4flushRec(hDokument);
    z4go(hKasa, 1);
    z4writeLong(903, hKasa, F_KS_IDF);
    z4flushRec(hKasa);
    z4flush(0);
    auto checks = [&] {
        QStringList out;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            s4RereadRecord(hDokument);
            out << z4readChars(hDokument, F_DK_CHECK);
        }
        return out;
    };
    const QStringList checksBefore = checks();
    // Yes: a successor with the edited data and a new id, the links moved.
    ib7seam::answer(IB7_YES);
    clickRow(d, rowOf(a));
    typeCell(d, F_NAZWA, QStringLiteral("Alfa Papier S.A."));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    ASSERT_EQ(z4recCount(hOsoby), before + 1);
    const std::int32_t next = before + 1;
    const std::int32_t newId = stored(next, F_IDDK).toInt();
    EXPECT_GT(newId, 8);
    EXPECT_EQ(stored(next, F_NAZWA), QStringLiteral("Alfa Papier S.A."));
    EXPECT_EQ(stored(next, F_INDEKS), QStringLiteral("17"));
    EXPECT_EQ(stored(next, F_TEL), QStringLiteral("22 333 44 55"));
    EXPECT_EQ(stored(next, F_TYP), QStringLiteral("KD--Q"));
    EXPECT_EQ(stored(next, F_OLD), QString());
    EXPECT_EQ(stored(a, F_OLD), QStringLiteral("X"));
    EXPECT_EQ(stored(a, F_IDFPS), QString::number(newId));
    EXPECT_EQ(stored(a, F_NAZWA), QStringLiteral("Alfa Papier"));
    // Every link of the old id now names the new one; a document's receivable keeps its
    // own contractor field, one entered by hand does not. Beta's links stay his.
    auto ids = [&](dbHndl h, const char* field) {
        QStringList out;
        const int f = z4fieldNumber(h, QString::fromLatin1(field));
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            z4go(h, r);
            s4RereadRecord(h);
            out << QString::number(z4readLong(h, f));
        }
        return out;
    };
    const QString n = QString::number(newId);
    EXPECT_EQ(ids(hDokument, "IDDK2"), QStringList({n, n, "8", "8"}));
    EXPECT_EQ(ids(hDokument, "IDDK"), QStringList({"7", n, "8", "8"}));
    EXPECT_EQ(ids(hKasa, "IDDK"), QStringList({n, "8"}));
    EXPECT_EQ(ids(hRozlicz, "IDD"), QStringList({n, "8"}));
    EXPECT_EQ(ids(hTowPz, "IDD"), QStringList({n, "8"}));
    EXPECT_EQ(ids(hTowHurt, "PROD"), QStringList({n, "8"}));
    // A document whose contractor or own cash record moved has a new version: a copy of
    // it loaded before the move is not saved over it. Beta's other receivable keeps its.
    const QStringList checksAfter = checks();
    ASSERT_EQ(checksAfter.size(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_NE(checksAfter[i], checksBefore[i]) << "DOKUMENT record " << i + 1;
    EXPECT_EQ(checksAfter[3], checksBefore[3]);
    // The old record stands only in order 10.
    EXPECT_EQ(rowOf(a), 0);
    EXPECT_GT(rowOf(next), 0);
    choose(d, Qt::Key_F3, 10);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_PageUp);
    forms::testing::settle();
    EXPECT_GT(rowOf(a), 0);
    EXPECT_GT(rowOf(next), 0);
    choose(d, Qt::Key_F3, 1);
    // No: the edit goes into the existing contractor.
    ib7seam::answer(IB7_NO);
    clickRow(d, rowOf(other));
    typeCell(d, F_NAZWA, QStringLiteral("Beta Biuro Sp. j."));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    EXPECT_EQ(stored(other, F_NAZWA), QStringLiteral("Beta Biuro Sp. j."));
    EXPECT_EQ(z4recCount(hOsoby), before + 1);
    // The superseded record is never edited again.
    choose(d, Qt::Key_F3, 10);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_PageUp);
    forms::testing::settle();
    ib7seam::clearBoxes();
    clickRow(d, rowOf(a));
    typeCell(d, F_TEL, QStringLiteral("1"));
    forms::testing::settle();
    EXPECT_TRUE(boxShown(QStringLiteral("Starych danych nie można edytować")));
    EXPECT_EQ(stored(a, F_TEL), QStringLiteral("22 333 44 55"));
}

TEST_F(OsHook, AWriteFailingMidwayRollsTheNewVersionBack)
{
    const std::int32_t a = contractor(7, 17, QStringLiteral("Alfa Papier"));
    linksOf(7);
    declare();
    showWindow(30000);
    QMap<QString, std::vector<QByteArray>> files;
    const QStringList tables = {"OSOBY", "DOKUMENT", "KASA", "ROZLICZ", "TOW_PZ", "TOW_HURT"};
    for (const QString& t : tables) files[t] = tradetest::fileRecords(dir.filePath(t + QStringLiteral(".DBF")));
    qputenv("SUITE_OSOBY_FAULT", "move-write");
    forms::testing::FormDriver d(*osWindow());
    ib7seam::answer(IB7_YES);
    clickRow(d, rowOf(a));
    typeCell(d, F_NAZWA, QStringLiteral("Alfa Papier S.A."));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    qunsetenv("SUITE_OSOBY_FAULT");
    EXPECT_TRUE(boxShown(QStringLiteral("nowej wersji kontrahenta nie powiodło się")));
    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        const auto now = tradetest::fileRecords(dir.filePath(t + QStringLiteral(".DBF")));
        const auto& was = files[t];
        // An appended successor stays behind as a removed record at most.
        ASSERT_GE(now.size(), was.size());
        for (std::size_t i = 0; i < was.size(); ++i) EXPECT_EQ(now[i], was[i]) << i;
        for (std::size_t i = was.size(); i < now.size(); ++i) EXPECT_EQ(now[i].left(1), QByteArray("*"));
    }
    // The row as Cancel leaves it: the stored name.
    EXPECT_EQ(cell(rowOf(a), F_NAZWA), QStringLiteral("Alfa Papier"));
    EXPECT_EQ(g4tbl(osTable)->editState, 0);
}

TEST_F(OsHook, TheCurrentContractorIsAnnouncedOnceAndAPeerCanMoveTheGrid)
{
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa"));
    const std::int32_t b = contractor(2, 12, QStringLiteral("Beta"));
    const std::int32_t b2 = contractor(3, 13, QStringLiteral("Beta"));
    const std::int32_t c = contractor(4, 14, QStringLiteral("Gamma"));
    declare();
    showWindow();
    forms::testing::FormDriver d(*osWindow());
    auto sent = [] {
        QStringList s;
        for (const QString& l : osseam::trace())
            if (l.startsWith(QStringLiteral("sent "))) s << l;
        return s;
    };
    clickRow(d, rowOf(a));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    sysclock::advanceMs(800);
    ASSERT_TRUE(forms::testing::waitUntil([&] { return sent().size() == 2; }));
    EXPECT_EQ(sent(),
              QStringList({QStringLiteral("sent DUESBOOK DKFIND,%1,2").arg(branch),
                           QStringLiteral("sent KASA DKFIND,%1,2").arg(branch)}));
    // The next row carries the same name: no second announcement.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    sysclock::advanceMs(800);
    forms::testing::settle();
    EXPECT_EQ(g4rowRecNo(osTable, 0), b2);
    EXPECT_EQ(sent().size(), 2);
    // Without a delay nothing is queued.
    ini7prefs().sendDelay = 0;
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    sysclock::advanceMs(800);
    forms::testing::settle();
    EXPECT_EQ(g4rowRecNo(osTable, 0), c);
    EXPECT_EQ(sent().size(), 2);
    // A peer's DKFIND for the current contractor changes nothing; for another it moves
    // the grid to him.
    forms::Grid& g = grid();
    const int top = g.topRow(), row = g.row();
    os_DdeCommand(QStringLiteral("DKFIND,%1,4").arg(branch));
    EXPECT_EQ(g.topRow(), top);
    EXPECT_EQ(g.row(), row);
    os_DdeCommand(QStringLiteral("DKFIND,%1,2").arg(branch));
    EXPECT_EQ(g4rowRecNo(osTable, 0), b);
    EXPECT_EQ(g.row(), 1);
}

// Another workstation of the program on the same data folder holds a contractor's row:
// the edit here is refused with the lock's box; once it has saved, a refresh shows what
// it saved.
TEST_F(OsHook, TwoWorkstationsOnOneContractor)
{
    const std::int32_t a = contractor(7, 17, QStringLiteral("Alfa Papier"));
    declare();
    showWindow();
    cb::code4lockDelay(dbEngine, 1); // a refused lock costs no real time
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("os_peer"), {dir.path(), QStringLiteral("TEMP2"), QStringLiteral("NOWAK")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("hold 7")), QStringLiteral("held 0"));
    forms::testing::FormDriver d(*osWindow());
    ib7seam::clearBoxes();
    ib7seam::answerModeless(IB7_CANCEL);
    clickRow(d, rowOf(a));
    typeCell(d, F_TEL, QStringLiteral("1"));
    EXPECT_TRUE(boxShown(QStringLiteral("W tej chwili nie można zmienić tej linii")));
    EXPECT_EQ(g4tbl(osTable)->editState, 0);
    ASSERT_EQ(peer.ask(QStringLiteral("phone 7 22 999 00 11")), QStringLiteral("phoned"));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F11);
    forms::testing::settle();
    EXPECT_EQ(cell(rowOf(a), F_TEL), QStringLiteral("22 999 00 11"));
    EXPECT_EQ(peer.finish(), 0);
}

// A row refused at its write and painted back from its record lets the record go: the
// other workstation locks it at once. A superseded contractor is never deleted.
TEST_F(OsRules, ARefusedRowIsUnlockedAndASupersededVersionStays)
{
    const std::int32_t a = contractor(7, 17, QStringLiteral("Alfa Papier"), QStringLiteral("ALFA"));
    const std::int32_t old = contractor(8, 18, QStringLiteral("Alfa stara"), QStringLiteral("ALFAS"));
    declare();
    showWindow();
    cb::code4lockDelay(dbEngine, 1); // a refused lock costs no real time
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("os_peer"), {dir.path(), QStringLiteral("TEMP2"), QStringLiteral("NOWAK")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    forms::testing::FormDriver d(*osWindow());
    // Both names emptied: the row is painted back from its record, nothing written.
    clickRow(d, rowOf(a));
    typeCell(d, F_NAZWA, QStringLiteral(" "));
    typeCell(d, F_NAZWASK, QStringLiteral(" "));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_EQ(stored(a, F_NAZWA), QStringLiteral("Alfa Papier"));
    EXPECT_EQ(cell(rowOf(a), F_NAZWA), QStringLiteral("Alfa Papier"));
    EXPECT_EQ(peer.ask(QStringLiteral("hold 7")), QStringLiteral("held 0"));
    EXPECT_EQ(peer.finish(), 0);

    // Another workstation makes a new version of the shown contractor: F5 on the old
    // version still in the grid gives the refusal box and keeps the record.
    ASSERT_GT(rowOf(old), 0);
    put(old, F_OLD, QStringLiteral("X"));
    put(old, F_IDFPS, QStringLiteral("7"));
    clickRow(d, rowOf(old));
    ib7seam::clearBoxes();
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F5);
    forms::testing::settle();
    EXPECT_TRUE(boxShown(QStringLiteral("Skasowanie tego kontrahenta nie jest możliwe.")));
    ASSERT_EQ(z4go(hOsoby, old), 0);
    s4RereadRecord(hOsoby);
    EXPECT_EQ(z4deleted(hOsoby), 0);
}

TEST_F(OsHook, ScreenshotsOfTheColumnSets)
{
    const QString today = fm4today();
    const std::int32_t a = contractor(1, 11, QStringLiteral("Alfa Papier Sp. z o.o."), QStringLiteral("ALFA"));
    contractor(2, 12, QStringLiteral("Beta Biuro"), QStringLiteral("BETA"), true);
    contractor(3, 13, QStringLiteral("Hurtownia Gamma"), QStringLiteral("GAMMA"));
    put(a, 7, QStringLiteral("00-950 Warszawa"));
    put(a, F_ULNR, QStringLiteral("ul. Prosta 1"));
    put(a, F_TEL, QStringLiteral("22 333 44 55"));
    put(a, F_TYP, QStringLiteral("KD---"));
    // Every one in the default group, with its penalty rate.
    for (std::int32_t rec = a; rec <= a + 2; ++rec) {
        ASSERT_EQ(z4go(hOsoby, rec), 0);
        ASSERT_EQ(z4lock(hOsoby, rec), 0);
        z4writeLong(slow4defaultNr(branch, 6, 0), hOsoby, F_GRUPA);
        z4flush(hOsoby);
    }
    due({1, 1250, 250, fm4addDays(today, -40)});
    due({3, 480, 0, fm4addDays(today, -5)});
    const std::int32_t rz
        = tradetest::append(hRozlicz, {{"IDLAN", branch}, {"IDD", 3}, {"NUMER", "R/4/2026"}, {"SUMNF", 480.0}});
    ASSERT_EQ(z4go(hRozlicz, rz), 0);
    ASSERT_EQ(z4lock(hRozlicz, rz), 0);
    z4writeDate(QStringLiteral("20260302"), hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("DATA")));
    z4flush(0);
    declare();
    showWindow(16000);
    forms::testing::FormDriver d(*osWindow());
    for (int set : {1, 3, 6}) {
        SCOPED_TRACE(set);
        choose(d, Qt::Key_F6, set);
        EXPECT_EQ(st7getText(2), u4tblDef(hOsoby, set)->title);
        // Set 3's titles stand on the second line of a heading three times as high.
        const int heading = grid().rowHeight(0);
        if (set == 3) { EXPECT_GT(heading, 600); }
        const QString path = d.screenshot(QStringLiteral("osoby_set%1").arg(set));
        EXPECT_FALSE(path.isEmpty());
    }
}

} // namespace
