// The receivables program in this process: the grid's columns and marks, a receivable
// typed into a new row through the window's keys, the cell checks, the edit, row-check
// and deletion rules, the selection with its print list, the global sums and the last
// edit's information.

#include "programs/duesbook/tests/dues_fixture.h"

#include "platform/engine/engine.h"
#include "platform/text/winpath.h"

#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"

#include <QFileInfo>
#include <QProcess>

#include "ui/MV_PLGUT.h"
#include "data/CB_C4DLL.h"
#include "platform/testsupport/peer.h"

#include <set>
#include "ui/tests/program_station.h"

namespace {

using duestest::DuesTable;

// Adds three contractors to the fixture: 5 is Papiernik with index 105, 6 is Saldo with index 106,
// and 7 is Zamek, who is blocked. Id and index differ on purpose of the checks: a test can tell
// which of the two a field holds.
class DuesHook : public DuesTable {
protected:
    std::int32_t papiernik = 0;
    void SetUp() override
    {
        DuesTable::SetUp();
        contractor(5, 105, QStringLiteral("Papiernik Sp. z o.o."), QStringLiteral("PAPIER"));
        contractor(6, 106, QStringLiteral("Biuro Rachunkowe Saldo"), QStringLiteral("SALDO"));
        contractor(7, 107, QStringLiteral("Zamek Hurt"), QStringLiteral("ZAMEK"), true);
    }
    // The picture of a row's cell of a field is the strip's cell (0: none).
    static bool pictureIs(int row, int field, int stripCell)
    {
        forms::Grid& g = grid();
        // The grid gives out only the current cell's picture, so its cursor has to visit the
        // wanted cell. The guard stands for the whole visit and the old cell is put back, which
        // leaves the test's own position as it was.
        G4Suppress s(1);
        const int keptRow = g.row(), keptCol = g.col();
        g.setRow(row);
        g.setCol(g4fieldCol(duesTable, field));
        const QImage shown = g.picture().toImage();
        g.setCol(keptCol);
        g.setRow(keptRow);
        // Strip cell 0 stands for no picture and is tested as a null image. Any other number is
        // compared pixel by pixel with that cell of strip 10, which dues_LoadStrips loaded.
        if (stripCell == 0) return shown.isNull();
        return shown == fbm7form().mag(10)->graphicCell(stripCell).toImage();
    }
    static void allOrder()
    {
        // Order 3 lists every receivable by contractor. The first two orders hold only unsettled
        // ones, so a test that looks for a row of a paid receivable has to switch first.
        u4useRange(hDokument, 3);
        g4refresh(duesTable);
        forms::testing::settle();
    }
    static QString naltmp()
    {
        // The same local folder in which dues_BuildPrintList makes the list, resolved against the
        // program folder to a path that other readers can open.
        return winpath::resolve(fl4.localFolder + QStringLiteral("NALTMP.DBF"), fl4programFolder());
    }
};

TEST_F(DuesHook, ColumnsAndRowPicturesFollowTheRecord)
{
    // The fixture holds the clock at 16 March 2026, so yesterday is 15 March and a case is overdue
    // or not by its due date alone.
    const QString today = fm4today(), yesterday = fm4addDays(fm4today(), -1);
    struct Case {
        const char* what;
        // Filled by position: contractor id, amount, paid, due date, then the document kind,
        // NALTYP and the two description fields. What a case leaves out makes it a hand-entered
        // receivable described as "Czynsz za marzec".
        Due d;
        const char *contractor, *index, *amount, *paid, *note;
        // The strip cells expected in columns 50 and 35. State 5 is open and not overdue, 2
        // overdue with nothing paid, 3 overdue and partly paid, 0 settled; mark 13 belongs to
        // receivables entered by hand.
        int state, mark;
    };
    // A NALTYP ending in "-" is a liability and reads negative whichever sign was stored: 100 and
    // -100 both show as (-100,00). A document's receivable shows "za " before its number, while a
    // hand-entered one joins its two description fields as they are. Contractor 0 reads as
    // anonymous with an empty number, and an id without a record shows as "?77" in both columns.
    const Case cases[] = {
        {"by hand, due today: not overdue",
         {5, 150, 0, today},
         "Papiernik Sp. z o.o.",
         "105",
         "150,00",
         "0",
         "Czynsz za marzec",
         5,
         13},
        {"by hand, overdue, unpaid; the description in two fields",
         {5, 80, 0, yesterday, "$", "N_+", "Opłata za magazyn w ", "lutym i marcu"},
         "Papiernik Sp. z o.o.",
         "105",
         "80,00",
         "0",
         "Opłata za magazyn w lutym i marcu",
         2,
         13},
        {"a document's liability, overdue, partly paid",
         {6, 100, 30, yesterday, "F", "N_-", "FZ 12/2026"},
         "Biuro Rachunkowe Saldo",
         "106",
         "(-100,00)",
         "(-30,00)",
         "za FZ 12/2026",
         3,
         0},
        {"a liability stored negative reads the same",
         {6, -100, -30, yesterday, "F", "N_-", "FZ 13/2026"},
         "Biuro Rachunkowe Saldo",
         "106",
         "(-100,00)",
         "(-30,00)",
         "za FZ 13/2026",
         3,
         0},
        {"paid whole: no state picture",
         {6, 50, 50, yesterday, "F", "N_+", "FV 2/2026"},
         "Biuro Rachunkowe Saldo",
         "106",
         "50,00",
         "50,00",
         "za FV 2/2026",
         0,
         0},
        {"anonymous receivable of a receipt",
         {0, 20, 0, today, "P", "NG+", "PA 7/2026"},
         "(anonim)",
         "",
         "20,00",
         "0",
         "za PA 7/2026",
         5,
         0},
        {"a contractor that is gone",
         {77, 20, 0, today, "F", "N_+", "FV 9/2026"},
         "?77",
         "?77",
         "20,00",
         "0",
         "za FV 9/2026",
         5,
         0},
    };
    std::vector<std::int32_t> recs;
    for (const Case& c : cases) recs.push_back(due(c.d));
    declare();
    showWindow();
    allOrder();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(recs[i], 35), QString::fromUtf8(c.contractor));
        EXPECT_EQ(text(recs[i], 36), QString::fromUtf8(c.index));
        EXPECT_EQ(text(recs[i], 43), QString::fromUtf8(c.amount));
        EXPECT_EQ(text(recs[i], 49), QString::fromUtf8(c.paid));
        EXPECT_EQ(text(recs[i], 41), QString::fromUtf8(c.note));
        EXPECT_EQ(text(recs[i], 37), QStringLiteral("Gotówka"));
        EXPECT_EQ(text(recs[i], 39), QStringLiteral("Sprzedaż"));
        // The order sorts by contractor and not by time of entry, so the row is looked up through
        // its record number. The same texts are then expected in the painted cells.
        const int row = rowOf(recs[i]);
        ASSERT_GT(row, 0);
        EXPECT_EQ(cell(row, 43), QString::fromUtf8(c.amount));
        EXPECT_TRUE(pictureIs(row, 50, c.state));
        EXPECT_TRUE(pictureIs(row, 35, c.mark));
    }
}

// A receivable typed into a new row as a person does: F4, a short name, the amount, a
// payment kind with its days; Down leaves the row and writes it. Then Ctrl+Z marks it.
TEST_F(DuesHook, ANewReceivableTypedIntoTheGridAndMarked)
{
    // Gives the grid a row to click before F4. Its record number also serves below: the new
    // receivable must be the very next record.
    const std::int32_t first = due({6, 40, 0, fm4today(), "F", "N_+", "FV 1/2026"});
    declare();
    showWindow();
    MVTblFrm& w = *duesWindow();
    forms::testing::FormDriver d(w);
    clickRow(d, 1);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    const int row = grid().row();
    // Record number 0 marks a row that exists only in the grid and has not been written.
    ASSERT_EQ(g4rowRecNo(duesTable, row), 0);
    // The short name is found in any letter case. The check replaces it by the full name and fills
    // the number column beside it.
    typeCell(d, 35, QStringLiteral("papier"));
    EXPECT_EQ(cell(row, 35), QStringLiteral("Papiernik Sp. z o.o."));
    EXPECT_EQ(cell(row, 36), QStringLiteral("105"));
    typeCell(d, 43, QStringLiteral("150"));
    // A prefix is enough to pick the payment kind, and the kind brings its days along: the new row
    // is dated 16 March, so seven days make the due date 23 March.
    typeCell(d, 37, QStringLiteral("Przelew 7"));
    EXPECT_EQ(cell(row, 37), QStringLiteral("Przelew 7 dni"));
    EXPECT_EQ(cell(row, 40), fm4dateText(fm4addDays(fm4today(), 7)));
    // Leaving the row is what writes it. The edit state returning to G4E_NONE shows that the row
    // check let it through.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    ASSERT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
    const std::int32_t rec = z4recCount(hDokument);
    ASSERT_EQ(rec, first + 1);
    ASSERT_EQ(z4go(hDokument, rec), 0);
    EXPECT_EQ(z4readStr(hDokument, F_DK_RDOK), QStringLiteral("$"));
    // The contractor's id goes into both fields. The index 105 shown in the grid is not stored in
    // either of them.
    EXPECT_EQ(z4readLong(hDokument, F_DK_IDDK), 5);
    EXPECT_EQ(z4readLong(hDokument, F_DK_IDDK2), 5);
    EXPECT_DOUBLE_EQ(z4readDouble(hDokument, F_DK_SBRUTTO), 150.0);
    EXPECT_EQ(z4readStr(hDokument, F_DK_NALTYP), QStringLiteral("N_+"));
    EXPECT_EQ(z4readDate(hDokument, F_DK_CDATAP), fm4addDays(fm4today(), 7));
    EXPECT_EQ(z4readDate(hDokument, F_DK_DATA), fm4today());
    // The payment kind and the account are stored as dictionary numbers, not as texts. The account
    // was never typed, so it must be the default of group 8.
    EXPECT_EQ(z4readLong(hDokument, F_DK_PLATNOSC), 3);
    EXPECT_EQ(z4readLong(hDokument, F_DK_KONTO), slow4defaultNr(branch, 8, 0));
    // CHECK is an "X" followed by a count of the edits in three digits, so a row just written
    // starts at X001. Other tests use the count to tell whether a record was written again.
    EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("X001"));
    // The editing user's name is stored scrambled and in capitals, filled up with blanks; it has
    // to be unscrambled and trimmed before it can be compared.
    EXPECT_EQ(a4unscrambleName(z4readChars(hDokument, F_DK_KW)).trimmed(), QStringLiteral("JAN KOWALSKI"));
    EXPECT_EQ(z4readStr(hDokument, F_DK_IDLAN), branch);
    EXPECT_GT(z4readLong(hDokument, F_DK_IDF), 0);
    // Marked with Ctrl+Z on its row, shown with the selection's picture.
    clickRow(d, rowOf(rec));
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Z, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(duesSelection(), std::vector<std::int32_t>{rec});
    // While a row is selected, picture 39 takes the place of mark 13 in the contractor column. The
    // unselected document row shows nothing there, and once the selection is emptied mark 13 is
    // back.
    EXPECT_TRUE(pictureIs(rowOf(rec), 35, 39));
    EXPECT_TRUE(pictureIs(rowOf(first), 35, 0));
    const QString shot = d.screenshot(QStringLiteral("duesbook_marks"));
    EXPECT_FALSE(shot.isEmpty());
    // Ctrl+Shift+Z empties the selection.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    forms::testing::settle();
    EXPECT_TRUE(duesSelection().empty());
    EXPECT_TRUE(pictureIs(rowOf(rec), 35, 13));
}

TEST_F(DuesHook, TypedCellsAreCheckedAndCompleted)
{
    due({6, 40, 0, fm4today(), "F", "N_+", "FV 1/2026"});
    declare();
    showWindow();
    allOrder();
    forms::testing::FormDriver d(*duesWindow());
    // The record's document date is 1 March, not the clock's 16 March. The expected due dates
    // count from it: "Przelew 7" gives 8 March, and a kind without days gives 1 March itself.
    const QString docDate = fm4dateText(QStringLiteral("20260301"));
    struct Case {
        const char* what;
        int field;
        const char* typed;
        // What the check answers: 1 refuses the text, 2 replaces it by the one in evntS[1].
        int16 result;
        const char* shown; // the replacement text of result 2
        int otherField; // a cell the check fills
        QString other;
    };
    // The contractor is matched by short name, by index number or by the beginning of the name. An
    // empty, unknown or blocked one is refused, whereas an empty or unknown payment kind falls
    // back to the default. In the date cases an empty expected text with result 2 means today.
    const Case cases[] = {
        {"short name, any case", 35, "papier", 2, "Papiernik Sp. z o.o.", 36, QStringLiteral("105")},
        {"index number", 35, "106", 2, "Biuro Rachunkowe Saldo", 36, QStringLiteral("106")},
        {"name prefix", 35, "biuro rach", 2, "Biuro Rachunkowe Saldo", 36, QStringLiteral("106")},
        {"nobody of that name", 35, "Nikt", 1, "", 0, QString()},
        {"empty contractor", 35, "", 1, "", 0, QString()},
        {"blocked contractor", 35, "zamek", 1, "", 0, QString()},
        {"payment kind by prefix: the document date plus its days", 37, "Przelew 7", 2, "Przelew 7 dni", 40,
         fm4dateText(QStringLiteral("20260308"))},
        {"blank payment kind: the default", 37, "", 2, "Gotówka", 40, docDate},
        {"unmatched payment kind: the default", 37, "weksel", 2, "Gotówka", 40, docDate},
        {"amount", 43, "150", 2, "150,00", 0, QString()},
        {"negative amount", 43, "-70,5", 2, "(-70,50)", 0, QString()},
        {"zero amount", 43, "0", 1, "", 0, QString()},
        {"date typed in full", 14, "10.03.2026", 2, "10.03.2026", 0, QString()},
        {"date not a date: today", 14, "31.02.26", 2, "", 0, QString()},
        {"empty due date: today", 40, "", 2, "", 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        clickRow(d, 1);
        // Field 14 is a stored date and is checked by EVNT_C7_VALIDATE. The other fields here are
        // computed columns, which raise EVNT_C7_NODEF because the hook alone knows how to store
        // them.
        const int16 r = raise(c.field == 14 ? EVNT_C7_VALIDATE : EVNT_C7_NODEF, c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(r, c.result);
        if (r == 2) {
            const QString expected = *c.shown ? QString::fromUtf8(c.shown) : fm4todayText();
            EXPECT_EQ(QString(evntS[1]), expected);
        }
        // The check writes the dependent cell into the grid only, so it is read from there and not
        // from the record.
        if (c.otherField) { EXPECT_EQ(g4getCell(duesTable, c.otherField).trimmed(), c.other); }
    }
    // The blocked contractor's box.
    raise(EVNT_C7_NODEF, 35, QStringLiteral("ZAMEK"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(
        ib7seam::boxes().back().title,
        QString::fromUtf8("Wybrany kontrachent (Zamek Hurt) posiada blokadę. Nie można przypisać go do należności."));
    // A zero amount stands when the row shows something paid.
    g4setCell(QStringLiteral("25,00"), duesTable, 49);
    EXPECT_EQ(raise(EVNT_C7_NODEF, 43, QStringLiteral("0")), 2);
    // The typed 0 is not kept as it is: the answer is the paid amount, 25,00, so the amount does
    // not fall below what was already paid.
    EXPECT_EQ(QString(evntS[1]), QStringLiteral("25,00"));
    // The money format's negative amount reads back as the amount.
    EXPECT_EQ(fm4numText(u"(-70,50)"), QStringLiteral("-70.50"));
}

TEST_F(DuesHook, EditRulesInTheirOrder)
{
    // Ten days ahead, so that being overdue plays no part in these cases.
    const QString later = fm4addDays(fm4today(), 10);
    struct Case {
        const char* what;
        Due d;
        std::initializer_list<int> lacking;
        int answer; // to the question, 0 none
        bool allowed;
        const char* box; // the title of the box shown, "" none
        // Set for receivables that came from a document: of their fields only the account may be
        // changed.
        bool onlyAccount = false;
    };
    // A cash receivable, NALTYP "NG+", with a contractor may be edited after a question, while one
    // without a contractor is refused outright. Anything already paid closes the row as well: 4 of
    // 10 is enough. The missing right 101 refuses the edit in a case where every other condition
    // would allow it.
    const Case cases[] = {
        {"without right 101", {5, 10, 0, later}, {101}, 0, false, ""},
        {"cash receivable of a contractor, No",
         {5, 10, 0, later, "K", "NG+", "KP 1"},
         {},
         IB7_NO,
         false,
         "Modyfikacje należności gotówkowej mogą wymagać ręcznego wprowadzenia zmian w odpowiednim dokumencie "
         "KP/KW ...!  Czy kontynuować?"},
        {"cash receivable of a contractor, Yes",
         {5, 10, 0, later, "K", "NG+", "KP 2"},
         {},
         IB7_YES,
         true,
         "Modyfikacje należności gotówkowej mogą wymagać ręcznego wprowadzenia zmian w odpowiednim dokumencie "
         "KP/KW ...!  Czy kontynuować?",
         true},
        {"anonymous cash receivable",
         {0, 10, 0, later, "P", "NG+", "PA 1"},
         {},
         0,
         false,
         "Należności anonimowych (do paragonów) nie można edytować..."},
        {"partly paid",
         {5, 10, 4, later},
         {},
         0,
         false,
         "Uregulowanych (częściowo lub w całości) należności nie można edytować. Edycja będzie możliwa po wycofaniu "
         "rozliczenia (spłaty) danej należności."},
        {"by hand, unpaid", {5, 10, 0, later}, {}, 0, true, ""},
        {"made by a document", {5, 10, 0, later, "F", "N_+", "FV 3"}, {}, 0, true, "", true},
    };
    std::vector<std::int32_t> recs;
    for (const Case& c : cases) recs.push_back(due(c.d));
    declare();
    showWindow();
    allOrder();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::int32_t rec = recs[i];
        SCOPED_TRACE(c.what);
        // lack() first gives back every right and then takes away the listed ones, so a case with
        // an empty list runs with full rights whatever the case before it did.
        lack(c.lacking);
        ib7seam::clearBoxes();
        // Queued only where a question is expected; an answer left over would be taken by a box of
        // a later case.
        if (c.answer) ib7seam::answer(c.answer);
        const int row = rowOf(rec);
        ASSERT_GT(row, 0);
        // 0 means that the edit has begun; any other value is a refusal, and its number goes into
        // the failure message.
        const std::int16_t begun = g4startRowEdit(duesTable, row);
        EXPECT_EQ(begun == 0, c.allowed) << begun;
        if (*c.box) {
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_EQ(ib7seam::boxes().back().title, QString::fromUtf8(c.box));
        }
        if (c.allowed) {
            // The hook allows or forbids by setting field flags when the edit begins. A field is
            // open when neither 16 nor 256 is set.
            const auto editable = [](int field) { return (dbFldFlags(hDokument, field) & (16 | 256)) == 0; };
            EXPECT_TRUE(editable(39));
            for (int field : {43, 40, 35, 37, 41, int(F_DK_DATA)}) EXPECT_EQ(editable(field), !c.onlyAccount) << field;
            // The row is left unwritten.
            g4tbl(duesTable)->editState = G4E_NONE;
            z4unlock(hDokument);
            dues_EditableSet();
        }
        // Nothing of the record changed.
        ASSERT_EQ(z4go(hDokument, rec), 0);
        // X004 is what the fixture writes into the record. A write through the program would have
        // raised the count.
        EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("X004"));
    }
}

// A new row that names no contractor or no amount: Yes drops it, No keeps it pending with
// the cell to fix current; the end of the program then returns and writes nothing.
TEST_F(DuesHook, RowChecksDropOrKeepTheNewRow)
{
    due({6, 40, 0, fm4today(), "F", "N_+", "FV 1/2026"});
    declare();
    showWindow();
    forms::testing::FormDriver d(*duesWindow());
    struct Case {
        const char* what;
        const char *contractor, *amount;
        int answer;
        const char* question;
        // The field on which the cursor must stand when the row is kept; 0 when the answer drops
        // the row.
        int keptField;
    };
    // The No case has to stay last. It leaves its row pending, and the check of the program's end
    // after the loop depends on that row.
    const Case cases[] = {
        {"no contractor, Yes", "", "12", IB7_YES,
         "Nie podano właściwego kontrahenta. Zapis należności (zobowiązania) nie jest możliwy, czy anulować wpis ?", 0},
        {"no amount, Yes", "papier", "", IB7_YES,
         "Nie wpisano kwoty, zapis należności (zobowiązania) nie jest możliwy, czy skasować wpis ?", 0},
        {"no contractor, No", "", "12", IB7_NO,
         "Nie podano właściwego kontrahenta. Zapis należności (zobowiązania) nie jest możliwy, czy anulować wpis ?",
         35},
    };
    const std::int32_t count = z4recCount(hDokument);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickRow(d, 1);
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        ASSERT_EQ(g4rowRecNo(duesTable, grid().row()), 0);
        if (*c.contractor) typeCell(d, 35, QString::fromUtf8(c.contractor));
        if (*c.amount) typeCell(d, 43, QString::fromUtf8(c.amount));
        ib7seam::clearBoxes();
        ib7seam::answer(c.answer);
        const std::int16_t r = g4flushRow(duesTable);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title, QString::fromUtf8(c.question));
        // Neither answer may append a record: Yes throws the row away, and No keeps it in the grid
        // only.
        EXPECT_EQ(z4recCount(hDokument), count);
        if (c.keptField) {
            // Bit 4 of the answer says that the row stays pending. The state is still G4E_NEW and
            // the cursor is brought to the contractor column, where the missing value belongs.
            EXPECT_EQ(r & 4, 4);
            EXPECT_EQ(g4tbl(duesTable)->editState, G4E_NEW);
            EXPECT_EQ(grid().col(), g4fieldCol(duesTable, c.keptField));
        } else {
            EXPECT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
        }
    }
    // The pending row keeps the program running: the end returns and writes nothing.
    ib7seam::answer(IB7_NO);
    EXPECT_FALSE(duesEndSteps());
    EXPECT_FALSE(duesseam::trace().contains(QStringLiteral("end")));
    EXPECT_NE(dbEngine, nullptr);
    EXPECT_EQ(z4recCount(hDokument), count);
    // An existing record whose contractor is gone from the row is shown again unwritten.
    g4tbl(duesTable)->editState = G4E_NONE;
    g4refresh(duesTable);
    ASSERT_EQ(z4go(hDokument, 1), 0);
    // Written straight to the table, past the hook, because the grid's own check refuses an empty
    // contractor.
    z4writeLong(0, hDokument, F_DK_IDDK2);
    z4flush(hDokument);
    g4refresh(duesTable);
    forms::testing::settle();
    ASSERT_EQ(g4startRowEdit(duesTable, rowOf(1)), 0);
    ib7seam::clearBoxes();
    // For an existing record the answer is 1 and no question is asked. CHECK still reading X004
    // shows that the row was not written.
    EXPECT_EQ(g4flushRow(duesTable), 1);
    EXPECT_TRUE(ib7seam::boxes().empty());
    ASSERT_EQ(z4go(hDokument, 1), 0);
    EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("X004"));
}

TEST_F(DuesHook, DeletionRulesThroughF5)
{
    const QString later = fm4addDays(fm4today(), 10);
    struct Case {
        const char* what;
        Due d;
        std::initializer_list<int> lacking;
        // The deletion mark before and after F5. Equal values mean that the hook refused the
        // change, different ones that it went through.
        bool deletedBefore;
        bool deletedAfter;
        const char* box;
    };
    const char* docTitle = "Należności (zobowiązań) związanych z dokumentami nie można kasować.";
    // F5 flips the deletion mark, so each rule is tried in the direction it governs. A document's
    // receivable can be neither deleted nor restored, with a different text for each; a
    // hand-entered one can be both, unless something was paid on it.
    const Case cases[] = {
        {"a document's receivable", {5, 10, 0, later, "F", "N_+", "FV 4"}, {}, false, false, docTitle},
        {"a document's receivable, undeleted",
         {5, 10, 0, later, "F", "N_+", "FV 5"},
         {},
         true,
         true,
         "Należności (zobowiązań) związanych z dokumentami nie można kasować ani odkasowywać."},
        {"by hand, partly paid",
         {5, 10, 2, later},
         {},
         false,
         false,
         "Uregulowanych (częściowo lub w całości) należności nie można kasować."},
        {"by hand", {5, 10, 0, later}, {}, false, true, ""},
        {"by hand, undeleted", {5, 10, 0, later}, {}, true, false, ""},
    };
    std::vector<std::int32_t> recs;
    for (const Case& c : cases) {
        recs.push_back(due(c.d));
        if (c.deletedBefore) {
            // Marked straight in the table, past the hook, since F5 would refuse this for a
            // document's receivable.
            ASSERT_EQ(z4go(hDokument, recs.back()), 0);
            z4delete(hDokument);
            z4flush(hDokument);
        }
    }
    declare();
    // declare() hid the deleted records. They are shown again here, because rowOf gives 0 for a
    // record that the grid does not list.
    z4hideDeleted(hDokument, 0);
    showWindow();
    allOrder();
    forms::testing::FormDriver d(*duesWindow());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::int32_t rec = recs[i];
        lack(c.lacking);
        clickRow(d, rowOf(rec));
        ib7seam::clearBoxes();
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        // The grid moves the table's current record as it paints, so the record is fetched again
        // before its mark is read.
        ASSERT_EQ(z4go(hDokument, rec), 0);
        EXPECT_EQ(z4deleted(hDokument) != 0, c.deletedAfter);
        if (*c.box) {
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_EQ(ib7seam::boxes().back().title, QString::fromUtf8(c.box));
        }
    }
}

// Without right 102: no F4 or F5, no entries of theirs in the menu, no new row in the grid.
TEST_F(DuesHook, WithoutRight102NoNewRowsNorDeletions)
{
    // Entered by hand and unpaid, so F5 would delete it for a user with the right. Only the
    // missing right can keep it.
    const std::int32_t rec = due({5, 10, 0, fm4addDays(fm4today(), 3)});
    // Taken away before declare(), because the menus, icons and column sets read the right at the
    // moment they are built.
    lack({102});
    declare();
    showWindow();
    forms::testing::FormDriver d(*duesWindow());
    QStringList tags;
    for (forms::Control* c : duesWindow()->controlArray(QStringLiteral("FastIcon"))) tags << c->tag();
    EXPECT_FALSE(tags.join(QLatin1Char('|')).contains(QStringLiteral("C=NEW>")));
    EXPECT_FALSE(tags.join(QLatin1Char('|')).contains(QStringLiteral("C=DEL>")));
    QStringList edit;
    // Positions without an entry give null and are passed over, so the list holds what the menu
    // really shows, in its order.
    for (int pos = 1; pos <= 20; ++pos)
        if (const dm7Entry* e = dm7entryAt(1, 1, pos)) edit << e->caption;
    // The separator under the two missing entries is gone too; had it stayed, it would turn up
    // here as a fourth entry.
    EXPECT_EQ(edit,
              QStringList({QString::fromUtf8("&Zaznacz/odznacz należność    CTR+Z"),
                           QString::fromUtf8("&Odznacz wszystkie należności  CTR+SH+Z"),
                           QString::fromUtf8("Odśwież &tabelkę    F11")}));
    clickRow(d, rowOf(rec));
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F4}) d.key(QStringLiteral("DTable"), 1, key);
    forms::testing::settle();
    ASSERT_EQ(z4go(hDokument, rec), 0);
    EXPECT_EQ(z4deleted(hDokument), 0);
    EXPECT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
    // A new row cannot be begun in the grid either.
    EXPECT_NE(g4startRowEdit(duesTable, grid().rows() - 1), 10);
    EXPECT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
}

// The selection keeps one contractor; the print list holds its records, and a list held
// open by another program cancels the print.
TEST_F(DuesHook, SelectionOfOneContractorAndItsPrintList)
{
    std::vector<std::int32_t> papiernik;
    // Twenty-five receivables of contractor 5, with amounts from 10 to 34 and due dates a day
    // apart. Their record numbers rise in this order, which the comparison with the sorted list
    // below relies on.
    for (int i = 0; i < 25; ++i) papiernik.push_back(due({5, 10.0 + i, 0, fm4addDays(fm4today(), i)}));
    const std::int32_t other = due({6, 99, 0, fm4today()});
    declare();
    showWindow();
    allOrder();
    // Each record brought to the grid's first row, made current and marked.
    const auto current = [](std::int32_t rec) {
        ASSERT_EQ(z4go(hDokument, rec), 0);
        g4paintRows(duesTable, 1, grid().rows() - 1);
        // =ADDSEL works on the grid's current row, so it is made certain that the wanted record
        // stands in row 1 before the command is given.
        ASSERT_EQ(g4rowRecNo(duesTable, 1), rec);
        grid().setRow(1);
    };
    for (const std::int32_t rec : papiernik) {
        current(rec);
        dues_Command(QStringLiteral("=ADDSEL"));
    }
    ASSERT_EQ(duesSelection().size(), 25u);
    EXPECT_EQ(duesSelectionContractor(), 5);
    // Another contractor's receivable is not taken.
    current(other);
    dues_Command(QStringLiteral("=ADDSEL"));
    // The count stays at 25: the selection belongs to contractor 5 until it is emptied.
    EXPECT_EQ(duesSelection().size(), 25u);

    ASSERT_EQ(dues_BuildPrintList(), 0);
    {
        // A second engine opens the file by its path, so the list is read as it stands on disk and
        // not from the program's own buffers.
        engine::Engine reader;
        engine::Table* t = reader.open(naltmp().toStdString());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->recCount(), 25);
        QProcess py;
        // Read once more by a DBF reader that has nothing in common with this engine. It prints
        // the REC values sorted, in the form "[1, 2, 3]", and the expected text is put together in
        // the same form.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread,sys\nprint(sorted(r['REC'] for r in dbfread.DBF(sys.argv[1])))"),
                  naltmp()});
        ASSERT_TRUE(py.waitForFinished(60000));
        QStringList expected;
        for (const std::int32_t rec : papiernik) expected << QString::number(rec);
        EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
                  QLatin1Char('[') + expected.join(QStringLiteral(", ")) + QLatin1Char(']'));
        // Held open here: the next print is cancelled and the list stays as it is.
        EXPECT_EQ(dues_BuildPrintList(), -1);
        EXPECT_TRUE(QFileInfo::exists(naltmp()));
        reader.close(t);
    }
    // Let go: the next print makes the list again.
    dues_Command(QStringLiteral("=DELSEL"));
    // An empty selection is no error: the list is made with no records, so marks of an earlier
    // print cannot come back.
    EXPECT_EQ(dues_BuildPrintList(), 0);
    engine::Engine reader;
    engine::Table* t = reader.open(naltmp().toStdString());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->recCount(), 0);
    reader.close(t);
}

TEST_F(DuesHook, GlobalSumsAndTheLastEdit)
{
    const QString yesterday = fm4addDays(fm4today(), -1);
    // A receivable due today is not overdue; a liability of 100 with 30 paid, stored
    // positive or negative, adds -70 to both liability sums.
    struct Case {
        const char* what;
        Due d;
    };
    const Case cases[] = {
        {"receivable due today", {5, 200, 50, fm4today()}},
        {"receivable overdue", {5, 40, 0, yesterday, "F", "N_+", "FV 8"}},
        {"liability stored positive", {6, 100, 30, yesterday, "F", "N_-", "FZ 1"}},
        {"liability stored negative", {6, -100, -30, yesterday, "F", "N_-", "FZ 2"}},
        {"settled", {6, 100, 100, yesterday, "F", "N_-", "FZ 3"}},
    };
    std::vector<std::int32_t> recs;
    for (const Case& c : cases) recs.push_back(due(c.d));
    declare();
    showWindow();
    const DuesSums s = dues_Sums();
    // Due: 200 less 50 paid is 150, and with the overdue 40 that makes 190. Only the 40 is
    // overdue. Each of the two open liabilities counts as -(100 - 30) = -70, together -140, and
    // both are overdue. The settled one adds 0.
    EXPECT_EQ(s.due, QStringLiteral("190,00"));
    EXPECT_EQ(s.overdue, QStringLiteral("40,00"));
    EXPECT_EQ(s.owed, QStringLiteral("(-140,00)"));
    EXPECT_EQ(s.owedOverdue, QStringLiteral("(-140,00)"));
    ib7seam::clearBoxes();
    dues_Command(QStringLiteral("ZALINFO"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QString::fromUtf8("Globalna informacja o niespłaconych należnościach i zobowiązaniach"));
    EXPECT_TRUE(ib7seam::boxes().back().description.contains(
        QString::fromUtf8("suma zaległych zobowiązań         : (-140,00) zł")));

    // The last edit: a hand-entered receivable counts its edits, a document's says who is
    // answerable for it.
    struct Who {
        std::int32_t rec;
        const char* first;
        const char* last;
    };
    allOrder();
    // The hand-entered receivable ends with its edit count, where X004 in CHECK reads as 4. The
    // document's receivable ends with the signature of the user answerable for it. NOWAK, who made
    // the last edit, has to appear in both.
    for (const Who& w : {Who{recs[0], "Data wystawienia: ", "Liczba edycji należności: 4"},
                         Who{recs[1], "Należność/zobowiązanie zostało utworzone przez wystawienie dokumentu",
                             "  Sygnatura użytkownika: ZIELINSKA"}}) {
        ASSERT_EQ(z4go(hDokument, w.rec), 0);
        // The command describes the grid's current row, so the record is painted into row 1 and
        // that row is made current.
        g4paintRows(duesTable, 1, grid().rows() - 1);
        grid().setRow(1);
        ib7seam::clearBoxes();
        dues_Command(QStringLiteral("WHOEDIT"));
        ASSERT_FALSE(ib7seam::boxes().empty());
        const ib7seam::Box& b = ib7seam::boxes().back();
        EXPECT_EQ(b.title, QString::fromUtf8("Informacja o ostaniej edycji wskazanej należności/zobowiązania."));
        EXPECT_TRUE(b.description.startsWith(QString::fromUtf8(w.first))) << b.description.toStdString();
        EXPECT_TRUE(b.description.endsWith(QString::fromUtf8(w.last))) << b.description.toStdString();
        EXPECT_TRUE(b.description.contains(QStringLiteral("Sygnatura użytkownika: NOWAK")));
    }
    // Without right 103 nothing is told.
    lack({103});
    ib7seam::clearBoxes();
    dues_Command(QStringLiteral("WHOEDIT"));
    // A box does appear without the right, but it must not be the one with the edit information.
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_NE(ib7seam::boxes().back().title,
              QString::fromUtf8("Informacja o ostaniej edycji wskazanej należności/zobowiązania."));
}

} // namespace

namespace {

using stationtest::bytesOf;
using stationtest::linkInto;
using stationtest::waitFor;

// The two peers as DDE doubles on this process's runtime folder: the contractor the user
// stops on is told to each of them once, OSOBY first, however many rows the keys passed
// within the delay.
class DuesPeers : public DuesHook {
protected:
    QString log;
    std::vector<std::unique_ptr<QProcess>> peers;
    void SetUp() override
    {
        const QString run = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile(run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Set before the peers start. They copy this process's environment, and both sides must
        // use the same runtime folder to find each other; a folder of the test's own keeps
        // programs outside the test away.
        qputenv("XDG_RUNTIME_DIR", run.toUtf8());
        log = dir.filePath(QStringLiteral("peers.log"));
        for (const char* name : {"OSOBY", "KASA"}) {
            const QString link = dir.filePath(QString::fromLatin1(name));
            // One double stands in for both peers. It is started through links named OSOBY and
            // KASA, so that each process runs under the name this program sends to.
            linkInto(QStringLiteral(DDE_DOUBLE), link);
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), log);
            p->setProcessEnvironment(e);
            p->start(link, {});
            ASSERT_TRUE(p->waitForStarted(30000));
            peers.push_back(std::move(p));
        }
        // Both peers write to the same log. Two READY lines mean that both can receive before the
        // program under test starts.
        ASSERT_TRUE(waitFor([&] { return bytesOf(log).count("READY") == 2; }));
        DuesHook::SetUp();
        // The folder that holds the two links. It is set after the fixture's set-up, which resets
        // the program's state.
        pl7setProgramFolder(dir.path());
    }
    void TearDown() override
    {
        DuesHook::TearDown();
        for (auto& p : peers) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
};

TEST_F(DuesPeers, RowsPassedWithinTheDelayAnnounceOnlyTheLastContractor)
{
    // Twelve contractors with a receivable each, in the order of their ids.
    for (int i = 0; i < 12; ++i) {
        // Ids 20 to 31, with one receivable each, so every step down lands on another contractor
        // and would be worth an announcement of its own.
        contractor(20 + i, 200 + i, QStringLiteral("Kontrahent %1").arg(i, 2, 10, QLatin1Char('0')),
                   QStringLiteral("K%1").arg(i));
        due({20 + i, 10.0 + i, 0, fm4today()});
    }
    declare();
    showWindow();
    allOrder();
    forms::testing::FormDriver d(*duesWindow());
    clickRow(d, 1);
    for (int i = 0; i < 10; ++i) {
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        // Ten steps of 50 ms on the test's clock come to 500 ms, and nothing may have been sent by
        // then. The 800 ms added later bring the pending announcement due.
        sysclock::advanceMs(50);
        forms::testing::processEvents();
    }
    EXPECT_EQ(bytesOf(log).count("DKFIND"), 0) << "nothing before the delay";
    // The comma expression first moves DOKUMENT to the grid's record and only then hands over the
    // handle, so the contractor is read from the right record.
    const std::int32_t stopped = z4readLong((z4go(hDokument, g4rowRecNo(duesTable, 0)), hDokument), F_DK_IDDK2);
    sysclock::advanceMs(800);
    const QByteArray expected = QStringLiteral("EVENT 130 DKFIND,%1,%2").arg(branch).arg(stopped).toUtf8();
    // Both doubles write to one log, so a single announcement told to two peers appears as two
    // equal lines.
    ASSERT_TRUE(waitFor([&] { return bytesOf(log).count(expected) == 2; }));
    // Lets the timers run on a little, to show that the announcement is not repeated and that no
    // contractor passed on the way follows later.
    forms::testing::runTimersFor(100);
    EXPECT_EQ(bytesOf(log).count("DKFIND"), 2);
    const QStringList sent = duesseam::trace().filter(QStringLiteral("sent "));
    EXPECT_EQ(sent,
              QStringList({QStringLiteral("sent OSOBY DKFIND,%1,%2").arg(branch).arg(stopped),
                           QStringLiteral("sent KASA DKFIND,%1,%2").arg(branch).arg(stopped)}));
    sysclock::useRealTime();
}

// What the peers tell this program: DKFIND brings the contractor's receivables to the top
// (not while a row is pending, unless forced; nothing in an order by account), NREFRESH
// shows what a cash document paid.
TEST_F(DuesHook, PeersFindAContractorAndRefreshWhatWasPaid)
{
    const std::int32_t saldo = due({6, 99, 0, fm4today(), "F", "N_+", "FV 6"});
    std::vector<std::int32_t> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(due({5, 10.0 + i, 0, fm4addDays(fm4today(), i)}));
    declare();
    showWindow();
    allOrder();
    forms::Grid& g = grid();
    ASSERT_EQ(g4rowRecNo(duesTable, 1), mine[0]); // contractor 5 sorts first
    // The cursor starts on the other contractor's row, so a DKFIND that did nothing would be
    // noticed.
    g.setRow(rowOf(saldo));
    dues_DdeCommand(QStringLiteral("DKFIND,%1,5").arg(branch));
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g4rowRecNo(duesTable, 1), mine[0]);
    // Contractor 6 in an order by account: the key reaches nothing, nothing moves.
    u4useRange(hDokument, 4);
    g4refresh(duesTable);
    forms::testing::settle();
    const std::int32_t top = g4rowRecNo(duesTable, 1);
    // Row 2 serves as a marker: if the command moved the grid, the cursor would not still be
    // there.
    g.setRow(2);
    dues_DdeCommand(QStringLiteral("DKFIND,%1,6").arg(branch));
    EXPECT_EQ(g4rowRecNo(duesTable, 1), top);
    EXPECT_EQ(g.row(), 2);
    allOrder();
    // A pending row keeps the grid where it is.
    const std::int32_t shown = g4rowRecNo(duesTable, 1);
    ASSERT_NE(shown, saldo);
    g.setRow(1);
    // The state is set by hand and stands for an edit in progress. The command refused here works
    // as soon as the state is reset, so nothing but the pending row held it back.
    g4tbl(duesTable)->editState = G4E_EXISTING;
    dues_DdeCommand(QStringLiteral("DKFIND,%1,6").arg(branch));
    EXPECT_EQ(g4rowRecNo(duesTable, 1), shown);
    g4tbl(duesTable)->editState = G4E_NONE;
    dues_DdeCommand(QStringLiteral("DKFIND,%1,6").arg(branch));
    EXPECT_EQ(g4rowRecNo(duesTable, 1), saldo);
    // A fourth item finds him again even when the current row is his.
    dues_DdeCommand(QStringLiteral("DKFIND,%1,5").arg(branch));
    ASSERT_EQ(g4rowRecNo(duesTable, 1), mine[0]);
    g.setRow(2);
    dues_DdeCommand(QStringLiteral("DKFIND,%1,5,x").arg(branch));
    EXPECT_EQ(g.row(), 1);
    // A cash document paid 4 of the first receivable and the amount changed: "Zapłacone"
    // follows, "Kwota" only when the command says so.
    ASSERT_EQ(z4go(hDokument, mine[0]), 0);
    // Written straight to the table, so the grid goes on showing the old texts, 10,00 and nothing
    // paid, until a command refreshes them.
    z4writeDouble(4.0, hDokument, F_DK_SPLATA);
    z4writeDouble(12.0, hDokument, F_DK_SBRUTTO);
    z4flush(hDokument);
    const int row = rowOf(mine[0]);
    // The cursor waits on another contractor's row. A refresh may change cells, but it must leave
    // both the row and the column where the user has them.
    g.setRow(rowOf(saldo));
    const int col = g.col();
    dues_DdeCommand(QStringLiteral("NREFRESH,5"));
    EXPECT_EQ(cell(row, 49), QStringLiteral("4,00"));
    EXPECT_EQ(cell(row, 43), QStringLiteral("10,00"));
    // The row of contractor 6 keeps its paid text, as the command names contractor 5.
    EXPECT_EQ(cell(rowOf(saldo), 49), QStringLiteral("0"));
    // With the third item the amount column is read again as well: 10,00 becomes 12,00.
    dues_DdeCommand(QStringLiteral("NREFRESH,5,1"));
    EXPECT_EQ(cell(row, 43), QStringLiteral("12,00"));
    EXPECT_EQ(g.row(), rowOf(saldo));
    EXPECT_EQ(g.col(), col);
}

// Without right 101 the tables are only read: the grid takes no edit, the engine no write.
TEST_F(DuesHook, WithoutRight101NothingIsWritten)
{
    const std::int32_t rec = due({5, 10, 0, fm4today()});
    // The set-up opened the tables with every right, and the mode is fixed when a table is opened.
    // They have to be closed and opened again before the missing right shows.
    z4closeAll();
    lack({101});
    int passes = 0;
    while (dues_OpenTables() != 0) ASSERT_LT(++passes, 60);
    declare();
    showWindow();
    ib7seam::clearBoxes();
    EXPECT_NE(g4startRowEdit(duesTable, rowOf(rec)), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
    // A write straight to the table fails in the engine (its error report, answered Yes).
    ASSERT_EQ(z4go(hDokument, rec), 0);
    // The failing write brings up the engine's error report, which would otherwise get the default
    // answer.
    ib7seam::answer(IB7_YES);
    // Goes past the grid and the hook, so it is the open mode of the table that has to stop it.
    z4writeStr(QStringLiteral("ZMIENIONY"), hDokument, F_DK_NUMER);
    z4flush(hDokument);
    // Read through a second engine from the file itself, because the program's own record buffer
    // may still hold the changed text.
    engine::Engine reader;
    engine::Table* t = reader.open(
        winpath::resolve(fl4.dataFolder + QStringLiteral("DOKUMENT.DBF"), fl4programFolder()).toStdString());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->go(rec), 0);
    const std::string_view stored = t->field(t->fieldNumber("NUMER"))->bytes();
    EXPECT_EQ(QString::fromLatin1(stored.data(), qsizetype(stored.size())).trimmed(),
              QStringLiteral("Czynsz za marzec"));
    reader.close(t);
}

} // namespace

namespace {

// Another workstation on the same data folder (trade_peer): one receivable edited on both,
// new rows taking ids while the other takes its own, and the print list held open.
TEST_F(DuesHook, TwoWorkstationsOnOneDataFolder)
{
    const std::int32_t rec = due({5, 10, 0, fm4addDays(fm4today(), 5)});
    const std::int32_t other = due({6, 40, 0, fm4today(), "F", "N_+", "FV 1/2026"});
    declare();
    showWindow();
    allOrder();
    cb::code4lockDelay(dbEngine, 1); // a refused lock costs no real time
    // The peer is a separate process on the same data folder with a station name of its own, so
    // locks and counters are contested as between two machines. It is driven by lines of text, and
    // ask() waits for the answer to each.
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));

    // The other workstation holds the receivable: the row cannot be edited here.
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), QStringLiteral("locked 0"));
    ib7seam::clearBoxes();
    // -50 is the answer when the record's lock is refused. The user gets a box, and no edit
    // begins.
    EXPECT_EQ(g4startRowEdit(duesTable, rowOf(rec)), -50);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii")));
    // It saves and lets go; the edit here then starts from what it wrote.
    ASSERT_EQ(peer.ask(QStringLiteral("check %1 X009").arg(rec)), QStringLiteral("checked 0"));
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    forms::testing::FormDriver d(*duesWindow());
    clickRow(d, rowOf(rec));
    typeCell(d, 43, QStringLiteral("25"));
    clickRow(d, rowOf(other));
    ASSERT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
    ASSERT_EQ(z4go(hDokument, rec), 0);
    EXPECT_DOUBLE_EQ(z4readDouble(hDokument, F_DK_SBRUTTO), 25.0);
    EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("X010"));

    // New rows here while the other workstation takes ids of the same counter.
    peer.send(QStringLiteral("ids 20"));
    std::set<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        clickRow(d, rowOf(other));
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        typeCell(d, 35, QStringLiteral("saldo"));
        typeCell(d, 43, QString::number(5 + i));
        clickRow(d, rowOf(other));
        ASSERT_EQ(g4tbl(duesTable)->editState, G4E_NONE);
        // A new receivable is appended at the end of the table, so the last record is the row just
        // written.
        ASSERT_EQ(z4go(hDokument, z4recCount(hDokument)), 0);
        ids.insert(z4readLong(hDokument, F_DK_IDF));
    }
    EXPECT_EQ(ids.size(), 3u);
    for (;;) {
        // A peer that stops answering counts as done, which keeps the loop from running forever;
        // the total checked below would then come out too small.
        const QString line = peer.readLine().value_or(QStringLiteral("done"));
        if (line == QLatin1String("done")) break;
        // insert() reports false for an id already in the set, so a number given out twice is
        // named in the failure message.
        EXPECT_TRUE(ids.insert(line.toInt()).second) << line.toStdString();
    }
    // Three ids of the rows typed here and twenty of the peer, all different.
    EXPECT_EQ(ids.size(), 23u);

    // The print list held open by the other program: the print is cancelled.
    ASSERT_EQ(dues_BuildPrintList(), 0);
    ASSERT_EQ(peer.ask(QStringLiteral("hold-file ") + naltmp()), QStringLiteral("held 1"));
    // An answer other than 0 cancels the print. The old list has to survive, since the other
    // program is still reading it.
    EXPECT_NE(raiseEvent(EVNT_PRINT, EVSRC_GENERAL, hDokument), 0);
    EXPECT_TRUE(QFileInfo::exists(naltmp()));
    // The peer's end lets go of the file, and the same event then goes through.
    EXPECT_EQ(peer.finish(), 0);
    EXPECT_EQ(raiseEvent(EVNT_PRINT, EVSRC_GENERAL, hDokument), 0);
}

} // namespace

#include "data/T3_DBF.h"
#include "ui/tests/real_reportdesk.h"
#include "views/g4print.h"

// The rows marked with Ctrl+Z printed from the print panel (F9, the list's entry, Enter) by
// the real report manager over this workstation's tables and its list of the marked rows:
// each row's whole description, what was paid and what is left, and their sums; with no
// row marked the printout says so.
TEST_F(DuesHook, TheMarkedRowsPrintFromThePanelAndNoRowMarkedSaysSo)
{
    ddetest::RealReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), dir.path(), dir.filePath(QStringLiteral("DANE")),
                           dir.filePath(QStringLiteral("TEMP"))));
    // The company's table, which every installation holds and the printouts read.
    ASSERT_NE(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
    // (The table made closed the others.)
    for (int passes = 0; dues_OpenTables() != 0;) ASSERT_LT(++passes, 60);
    // Opened once more in case the passes above closed it; the printout reads the company's name
    // from this table.
    if (z4recCount(hFirmy) < 0 || hFirmy == 0)
        ASSERT_NE(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
    ASSERT_EQ(z4appendStart(hFirmy, 0), 0);
    z4blank(hFirmy);
    z4writeStr(branch, hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDLAN")));
    z4writeStr(QStringLiteral("Hurtownia Skryba"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWA")));
    ASSERT_GT(z4append(hFirmy), 0);
    z4flush(hFirmy);
    // Descriptions of 20 characters and more: NUMER holds the first 20 (the second ends in
    // a blank), NUMER2 the rest.
    const std::int32_t storage = due({5, 350, 100, fm4today(), QStringLiteral("$"), QStringLiteral("N_+"),
                                      QStringLiteral("Opłata za przechowan"), QStringLiteral("ie towaru w magazynie")});
    const std::int32_t deposit = due({5, 120, 0, fm4addDays(fm4today(), 1), QStringLiteral("$"), QStringLiteral("N_+"),
                                      QStringLiteral("Kaucja za pojemniki "), QStringLiteral("zwrotne, marzec")});
    declare();
    showWindow();
    allOrder();
    // The same mask that Main sets, which makes the print panel list this program's reports.
    g4reportMask = 128;
    forms::testing::FormDriver d(*duesWindow());
    // Prints through the panel by keys alone and gives back the text of the n-th printout, counted
    // from the start of the desk. Runs of blanks and line breaks are folded into single blanks, so
    // the layout does not matter to the checks.
    auto printList = [&](int n) {
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F9);
        forms::testing::settle();
        auto* reports = qobject_cast<forms::ListBox*>(duesWindow()->control(QStringLiteral("PrintList")));
        EXPECT_NE(reports, nullptr);
        if (!reports) return QString();
        int wanted = -1;
        // The entry is recognised by its ending, because a number stands before the title.
        for (int i = 0; i < reports->listCount(); ++i)
            if (reports->list(i).endsWith(QStringLiteral(". Lista należności i zobowiązań"))) wanted = i;
        EXPECT_GE(wanted, 0) << reports->listCount();
        // Steps up or down to the wanted entry. The number of steps is limited by the length of
        // the list, so a list that ignores the keys cannot hang the test.
        for (int k = 0; k < reports->listCount() && reports->listIndex() != wanted; ++k)
            d.keyCode(QStringLiteral("PrintList"), -1, reports->listIndex() < wanted ? 40 : 38);
        d.keyCode(QStringLiteral("PrintList"), -1, 13);
        forms::testing::settle();
        return desk.printed(n).simplified();
    };
    for (const std::int32_t rec : {storage, deposit}) {
        ASSERT_EQ(z4go(hDokument, rec), 0);
        g4paintRows(duesTable, 1, grid().rows() - 1);
        ASSERT_EQ(g4rowRecNo(duesTable, 1), rec);
        grid().setRow(1);
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Z, Qt::ControlModifier);
        forms::testing::settle();
    }
    ASSERT_EQ(duesSelection().size(), 2u);
    const QString marked = printList(1);
    ASSERT_FALSE(marked.isEmpty()) << desk.boxesText().toStdString();
    // Words from both halves of each description, so a printout that showed only NUMER would fail:
    // "magazynie" and "marzec" come from NUMER2.
    for (const char* words : {"Opłata", "magazynie", "Kaucja", "pojemniki zwrotne,", "marzec", "Papiernik"})
        EXPECT_TRUE(marked.contains(QString::fromUtf8(words))) << words << "\n" << marked.toStdString();
    // The blank between the two words is the twentieth character of NUMER. If it were trimmed
    // before the halves are joined, the words would run together like this.
    EXPECT_FALSE(marked.contains(QStringLiteral("pojemnikizwrotne"))) << marked.toStdString();
    // The sums over the two marked rows: 350 and 120 make 470, 100 of it was paid, and 370 is
    // left.
    EXPECT_TRUE(
        marked.contains(QStringLiteral("Dokumentów: 2 Razem: 470,00 zł Zapłacono: 100,00 zł Pozostało: 370,00 zł")))
        << marked.toStdString();

    // Ctrl+Shift+Z lets every row go: the next print says that none is marked.
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    forms::testing::settle();
    ASSERT_TRUE(duesSelection().empty());
    const QString none = printList(2);
    ASSERT_FALSE(none.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(none.contains(QStringLiteral("Nie zaznaczono żadnej należności ani zobowiązania")))
        << none.toStdString();
    // The line of sums must be missing altogether and not appear with zeros.
    EXPECT_FALSE(none.contains(QStringLiteral("Dokumentów: 0"))) << none.toStdString();
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
}
