// The table editor in this process over a table of its own with an index file: the start
// through the open window, the column set from the file's fields, the order and seek by
// key, the search and replace, the record-number seek, pack (also while another
// workstation has the table), the index check, and the opens that fail.

#include "programs/tableedit/ED_MAIN.h"
#include "programs/tableedit/EdForms.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/menu_clicks.h"

#include "views/tabledefs.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/formseam.h"
#include "ui/fwstart.h"

#include "platform/engine/c4.h"
#include "platform/forms/menu.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The widths add up to 1 + 30 + 20 + 20 + 1 + 3 + 6 = 81 bytes; with the deletion mark that every
// dBASE record carries, a record takes the 82 bytes the information box is checked for.
const FIELD4INFO kFields[]
    = {{"IDLAN", 'C', 1, 0, 0}, {"NAZWA", 'C', 30, 0, 0}, {"KOD", 'C', 20, 0, 0}, {"CENA", 'N', 20, 2, 0},
       {"AKT", 'L', 1, 0, 0},   {"ILE", 'N', 3, 0, 0},    {"OPIS", 'C', 6, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The name tag is built on the upper-case name, while the code tag takes the field as it is.
const TAG4INFO kTags[]
    = {{"NAZWA", "UPPER(NAZWA)", "", 0, 0}, {"KOD", "KOD", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Each test gets a fresh temporary folder with a settings file and a real table. The windows are
// modal, so their steps and the answers to message boxes are queued first, and the call that opens
// the window then plays them. Results are read from the grid, from the recorded boxes, or from the
// file through a separate engine handle.
class TableEdit : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data; // the data folder (POSIX)
    // Counts how often the program called its end callback.
    int ends = 0;

    // The resets come first so that nothing of the previous test remains, and the folder, settings
    // and table exist before a test calls start().
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        edResetForTests();
        ib7seam::enable();
        // A box without a queued answer gets OK, so an unexpected message does not stop the run.
        ib7seam::setDefault(IB7_OK);
        fr7seam::enable();
        dbListReset();
        fl4 = fl4Settings{};
        fl4setProgramFolder(dir.path());
        data = dir.filePath("DANE");
        QDir().mkpath(data);
        QFile ini(dir.filePath("Solvshell.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Written in code page 1250, with a backslash closing the folder name.
        ini.write(cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\n").arg(data)));
        ini.close();
        makeTable();
        install();
    }
    // The program's hook and end; the end closes what the start opened.
    void install()
    {
        edInstall([this] {
            ++ends;
            edEndSteps();
        });
    }
    // The program anew in this process.
    void restart()
    {
        // The settings file and the table stay as they are; the boxes and the end count are
        // cleared so that each case is judged by itself.
        edResetForTests();
        resetProgramForTests();
        install();
        ib7seam::clearBoxes();
        ends = 0;
    }
    void TearDown() override
    {
        // The steps may have run already through the end callback; the call then returns false,
        // which does not matter here.
        edEndSteps();
        edResetForTests();
        fr7seam::disable();
        ib7seam::disable();
        resetProgramForTests();
    }
    // TOWARY with five goods, the fourth deleted, and its index file.
    void makeTable()
    {
        CODE4* c = d4init_v();
        DATA4* d = d4create(c, QFile::encodeName(data + "/TOWARY.DBF").constData(), kFields, kTags);
        ASSERT_NE(d, nullptr);
        // The columns fill fields 1 to 4; the remaining three fields stay blank.
        const char* rows[][4] = {{"B", "Młotek", "M-01", "12.5"},
                                 {"B", "Piła", "P-02", "40"},
                                 {"B", "Mleko", "X-03", "2.2"},
                                 {"B", "Młynek", "M-04", "99"},
                                 {"B", "Wiertarka", "W-05", "310"}};
        for (int i = 0; i < 5; ++i) {
            d4appendStartVB(d, 0);
            d4blank(d);
            // Clears the deletion mark in the record buffer, so the mark set for the fourth row
            // cannot pass to the fifth.
            d4recall(d);
            for (int f = 0; f < 3; ++f)
                f4assign(d4fieldJVB(d, f + 1), cp1250::fromUnicode(QString::fromUtf8(rows[i][f])).constData());
            f4assignDouble(d4fieldJVB(d, 4), std::atof(rows[i][3]));
            // The mark is put on the buffer before the append, so the record enters the file
            // already deleted.
            if (i == 3) d4delete(d);
            ASSERT_EQ(d4append(d), 0);
        }
        // The table is closed here so that the program under test opens it by itself.
        d4close(d);
        code4initUndo(c);
    }
    // A null indexes leaves the index box as the name filled it, an empty one clears the box, and
    // other text replaces it. The name is typed first because its change overwrites the index box.
    void openSteps(const QString& name, const QString& indexes = QString(), bool ok = true)
    {
        fr7seam::step("OpenFrm type Text1(0) " + name);
        if (!indexes.isNull()) {
            fr7seam::step("OpenFrm key Text1(3) KEY_END");
            // Twelve are enough: the box holds a copy of the name, which is at most eight
            // characters long.
            for (int i = 0; i < 12; ++i) fr7seam::step("OpenFrm key Text1(3) KEY_BACK");
            if (!indexes.isEmpty()) fr7seam::step("OpenFrm type Text1(3) " + indexes);
        }
        fr7seam::step(ok ? QStringLiteral("OpenFrm click Key(0)") : QStringLiteral("OpenFrm click Key(1)"));
    }
    // The steps have to be queued before edStart(), which shows the modal open window. A failing
    // ASSERT leaves this helper only, not the test that called it.
    void start(const QString& name = "towary", const QString& indexes = QString())
    {
        openSteps(name, indexes);
        edStart();
        ASSERT_NE(edWindow(), nullptr);
        ASSERT_NE(edTable, 0);
        edWindow()->move(0, 0, 12000, 6000);
        forms::testing::settle();
        g4refresh(edGrid);
    }
    // Reads through the grid's current cell and puts the old one back, so a check does not move
    // the user's place. Row 0 holds the headings.
    QString cell(int row, int col)
    {
        forms::Grid* g = edWindow()->DTable1;
        const int r = g->row(), c = g->col();
        g->setRow(row);
        g->setCol(col);
        const QString t = g->text();
        g->setRow(r);
        g->setCol(c);
        return t;
    }
    // The click needs the title as well as the item, so the item found by its tag is looked up in
    // the item arrays of titles 0 to 7. False means that the tag was not found or stands under
    // none of them.
    bool clickMenu(const QString& tagText)
    {
        MVTblFrm& w = *edWindow();
        forms::Menu* item = dm7find(w, tagText);
        if (!item) return false;
        for (int t = 0; t < 8; ++t) {
            auto* title = dynamic_cast<forms::Menu*>(w.control(QStringLiteral("mTitle"), t));
            if (!title) continue;
            for (forms::Control* c : w.controlArray(QStringLiteral("mT%1Item").arg(t)))
                if (c == item) return menutest::clickMenuItem(w, *title, *item);
        }
        return false;
    }
    // Counts what is in the file, deleted records included; -1 when the table cannot be opened.
    long records()
    {
        CODE4* c = d4init_v();
        DATA4* d = d4open(c, QFile::encodeName(data + "/TOWARY").constData());
        const long n = d ? d4recCountDo(d) : -1;
        if (d) d4close(d);
        code4initUndo(c);
        return n;
    }
    // NAZWA of every record of the file, in record order.
    QStringList names()
    {
        CODE4* c = d4init_v();
        DATA4* d = d4open(c, QFile::encodeName(data + "/TOWARY").constData());
        QStringList out;
        for (long r = 1; d && r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            // The field is padded with blanks to its 30 bytes, hence the trim.
            out << cp1250::toUnicode(f4ptr(d4fieldJVB(d, 2)), 30).trimmed();
        }
        if (d) d4close(d);
        code4initUndo(c);
        return out;
    }
    static bool anyBox(const QString& title)
    {
        for (const auto& b : ib7seam::boxes())
            if (b.title.contains(title)) return true;
        return false;
    }
};

TEST_F(TableEdit, TheStartOpensTheTableWithItsIndexAndAColumnPerField)
{
    // Set before start(), since the open window is shown and gone by the time start() returns.
    fr7seam::onShown([](forms::Form& f) {
        if (f.objectName() == "OpenFrm" || f.name() == "OpenFrm")
            forms::testing::saveScreenshot(f, "tableedit_OpenFrm");
    });
    start("towary");
    // The name typed in lower case went into the index box in upper case.
    EXPECT_EQ(openFrm().Text1[3]->text(), "TOWARY");
    EXPECT_TRUE(edWithIndexes);
    EXPECT_EQ(fw7installed("MV_FLH1"), true); // the empty twin stands for the balloon client
    MVTblFrm& w = *edWindow();
    EXPECT_EQ(w.caption(), "Edytor baz danych (" + data + "\\towary.dbf)");
    struct Col {
        int col;
        const char* title;
        int width;
    };
    const Col cols[] = {{1, "IDLAN (C,1,0)", 300},  {2, "NAZWA (C,30,0)", 2100}, {3, "KOD (C,20,0)", 1500},
                        {4, "CENA (N,20,2)", 1000}, {5, "AKT (L,1,0)", 450},     {6, "ILE (N,3,0)", 450},
                        {7, "OPIS (C,6,0)", 750}};
    for (const Col& c : cols) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(cell(0, c.col), c.title);
        EXPECT_EQ(w.DTable1->colWidth(c.col), c.width);
    }
    EXPECT_EQ(w.DTable1->colWidth(0), 750);
    // Deleted rows hidden: four rows in record order.
    EXPECT_EQ(cell(1, 2), "Młotek");
    // Record 3 stands in row 3, but row 4 shows record 5, because the deleted record 4 is skipped.
    EXPECT_EQ(cell(3, 2), "Mleko");
    EXPECT_EQ(cell(4, 2), "Wiertarka");
    forms::testing::saveScreenshot(w, "tableedit_editor");
    // The information box.
    fi7press(w, "C=SHOWINFO");
    ASSERT_TRUE(anyBox("Informacja o bazie danych"));
    // The reference is good only until another box is recorded.
    const ib7seam::Box& info = ib7seam::boxes().back();
    // The record count is 5 although the grid shows four rows: the deleted record is still in the
    // file.
    EXPECT_TRUE(info.description.startsWith(QString::fromUtf8("Rozmiar rekordu: 82 bajtów\r\nIlość rekordów:  5\r\n")));
    EXPECT_TRUE(info.description.contains("Indeks: " + data + "\\TOWARY.CDX\r\n"));
}

TEST_F(TableEdit, TheKeyWindowOrdersSeeksAndItsEmptyEntryGoesBackToRecordOrder)
{
    start();
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, "tableedit_" + f.name()); });
    // By name, seeking "pi".
    fr7seam::step("TagFrm type SeekKey pi");
    fr7seam::step("TagFrm click TagCombo");
    // One step down from the empty entry reaches the name tag.
    fr7seam::step("TagFrm key TagCombo KEY_DOWN");
    fr7seam::step("TagFrm click Key(0)");
    fi7press(*edWindow(), "C=SEEKTAG");
    EXPECT_EQ(tagFrm().TagCombo->list(0), "");
    EXPECT_EQ(tagFrm().TagCombo->listCount(), 3);
    EXPECT_EQ(dbRanges[edTable].tag.toUpper(), "NAZWA");
    // In name order the rows are Mleko, Młotek, Piła, Wiertarka; the seek for "pi" brings Piła to
    // the top row.
    EXPECT_EQ(cell(1, 2), "Piła");
    EXPECT_EQ(cell(2, 2), "Wiertarka");
    // The empty entry: record order, on the same record.
    fr7seam::step("TagFrm key SeekKey KEY_END");
    // The window kept "pi" from its last showing. KEY_END drops the selection and the backspaces
    // remove the two letters; the third finds nothing to remove.
    for (int i = 0; i < 3; ++i) fr7seam::step("TagFrm key SeekKey KEY_BACK");
    fr7seam::step("TagFrm key TagCombo KEY_HOME");
    fr7seam::step("TagFrm click Key(0)");
    // Makes Piła the current row, which the window describes and the grid has to keep.
    edWindow()->DTable1->setRow(1);
    fi7press(*edWindow(), "C=SEEKTAG");
    EXPECT_EQ(tagFrm().Opis->caption().trimmed(), "Wart. klucza: PIŁA");
    EXPECT_EQ(dbRanges[edTable].tag, "");
    EXPECT_EQ(cell(1, 2), "Piła");
    // Piła is record 2, so in record order record 3, Mleko, follows it; by name it was Wiertarka.
    EXPECT_EQ(cell(2, 2), "Mleko");
    // Not found: a message, and the grid stays on the record.
    ib7seam::clearBoxes();
    fr7seam::step("TagFrm type SeekKey zzz");
    fr7seam::step("TagFrm key TagCombo KEY_DOWN");
    fr7seam::step("TagFrm click Key(0)");
    fi7press(*edWindow(), "C=SEEKTAG");
    EXPECT_TRUE(anyBox("Nie znaleziono..."));
    EXPECT_EQ(cell(1, 2), "Piła");
}

TEST_F(TableEdit, ReplaceAllWithTwoLettersReachesDeletedRecordsAndCounts)
{
    start();
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, "tableedit_" + f.name()); });
    // The search runs in the grid's current column, here the names.
    edWindow()->DTable1->setCol(2);
    // Matches Młotek and Młynek whatever the case, but not Mleko, whose second letter is a plain
    // l. Młynek is deleted and still counts, which makes two.
    fr7seam::step("SeekFrm type SeekTxt mł");
    fr7seam::step("SeekFrm type ReplaceTxt Narzędzie");
    // The box starts checked, so this click clears it.
    fr7seam::step("SeekFrm click SeekOpt(0)"); // from the first record
    fr7seam::step("SeekFrm click Key(3)");
    // Replacing leaves the window up; without this step nothing would close it.
    fr7seam::step("SeekFrm click Key(1)");
    fi7press(*edWindow(), "C=SEEKTXT");
    EXPECT_EQ(seekFrm().Opis->caption(), "Przeszukiwanie bazy w/g pola nr.2 (NAZWA (C,30,0))");
    EXPECT_TRUE(anyBox("Znaleziono i zamieniono pole w 2 rekordach."));
    // Checks that the table can be opened at all, since names() returns an empty list when it
    // cannot.
    CODE4* c = d4init_v();
    DATA4* d = d4open(c, QFile::encodeName(data + "/TOWARY").constData());
    ASSERT_NE(d, nullptr);
    d4close(d);
    code4initUndo(c);
    EXPECT_EQ(names(), QStringList({"Narzędzie", "Piła", "Mleko", "Narzędzie", "Wiertarka"}));
}

TEST_F(TableEdit, ARecordNumberSeekBeyondTheTableBeepsAndLeavesTheGrid)
{
    start();
    struct Case {
        const char* typed;
        int result;
    };
    // The table has records 1 to 5, so 0 and 6 are out of range and "x" is no number; these give
    // 1, the valid 3 gives 4.
    for (const Case& c : {Case{"0", 1}, Case{"6", 1}, Case{"x", 1}, Case{"3", 4}}) {
        SCOPED_TRACE(c.typed);
        // The hook takes the typed text from this shared event slot, not from its parameters.
        evntS[0] = QString::fromLatin1(c.typed);
        int16 code = EVNT_SEEK, source = 0, handle = 0, result = 0;
        edHook(code, source, handle, result);
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(z4recNo(edTable), 3);
}

TEST_F(TableEdit, PackIsRefusedWhileAnotherWorkstationHasTheTableAndRemovesDeletedOnesElse)
{
    start();
    {
        testsupport::PeerProcess holder(QStringLiteral("table_holder"), {data + "/TOWARY.DBF", "0"});
        // Waits until the other process reports the table open; a pack started earlier could win
        // the race and succeed.
        ASSERT_EQ(holder.readLine().value_or(""), "open");
        ib7seam::answer(IB7_YES);
        ASSERT_TRUE(clickMenu("=PACK"));
        EXPECT_TRUE(anyBox("Pakowanie bazy danych nie jest możliwe"));
        // All five records, the deleted one too, are still there after the refusal.
        EXPECT_EQ(records(), 5);
    }
    // anyBox() looks through all recorded boxes, so the refusal above would spoil the check below.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ASSERT_TRUE(clickMenu("=PACK"));
    EXPECT_FALSE(anyBox("nie jest możliwe"));
    // The names are read from the file, so Młynek is really gone and not just hidden.
    EXPECT_EQ(names(), QStringList({"Młotek", "Piła", "Mleko", "Wiertarka"}));
}

TEST_F(TableEdit, TheIndexCheckTellsADamagedIndex)
{
    start();
    // The check asks two questions, so two answers are queued for each run.
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    ASSERT_TRUE(clickMenu("=CHECK"));
    EXPECT_TRUE(anyBox("Indeks poprawny."));
    // Another program changes a key field behind the index's back.
    {
        CODE4* c = d4init_v();
        // Keeps d4open from opening the index file along with the table. The write below then
        // changes the record alone, and the index keeps the old key for record 2.
        code4autoOpen(c, 0);
        DATA4* d = d4open(c, QFile::encodeName(data + "/TOWARY").constData());
        ASSERT_NE(d, nullptr);
        d4go(d, 2);
        f4assign(d4fieldJVB(d, 2), "AAAA");
        d4writeVB(d, 2);
        d4close(d);
        code4initUndo(c);
    }
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    ASSERT_TRUE(clickMenu("=CHECK"));
    EXPECT_TRUE(anyBox("Indeks NIE jest poprawny, konieczna jest reindeksacja..."));
}

TEST_F(TableEdit, OpensThatFail)
{
    struct Case {
        const char* what;
        QString name, indexes;
        QString box;
    };
    // The null index text in the first case leaves the index box as the name filled it.
    const Case cases[] = {
        {"a missing file", "brak", QString(), "Podana baz danych nie istnieje..."},
        {"five index names", "towary", "A,B,C,D,E", "Błąd otwarcia bazy danych (lub indeksu)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The end callback is expected when the first open of a run fails, so each case needs a
        // new start.
        restart();
        openSteps(c.name, c.indexes);
        edStart();
        EXPECT_TRUE(anyBox(c.box));
        EXPECT_EQ(edTable, 0);
        EXPECT_EQ(ends, 1); // at start-up nothing opened ends the program
    }
    // Without index files: "=CHECK" is not possible.
    restart();
    // An empty literal makes a QString that is empty but not null, so the index box is cleared;
    // with the default null it would keep TOWARY and the index would be opened.
    start("towary", "");
    EXPECT_FALSE(edWithIndexes);
    ASSERT_TRUE(clickMenu("=CHECK"));
    EXPECT_TRUE(anyBox("Baza danych otwarta bez indeksu. Sprawdzenie nie jest możliwe."));
}

TEST_F(TableEdit, APriceTypedIntoItsCellIsWrittenToTheFile)
{
    start();
    MVTblFrm& w = *edWindow();
    forms::Grid* g = w.DTable1;
    forms::testing::FormDriver drive(w);
    // Grid measures are divided by 15 to get pixels. The point is the middle of the price cell in
    // the first row.
    const QPoint cellCentre((g->colPos(4) + g->colWidth(4) / 2) / 15, (g->rowPos(1) + g->rowHeight(1) / 2) / 15);
    drive.clickAt(drive.placeOf("DTable", 1, cellCentre));
    EXPECT_EQ(g->row(), 1);
    EXPECT_EQ(g->col(), 4);
    drive.key(Qt::Key_Delete);
    drive.type("TEdit", 1, "15.75");
    drive.key(Qt::Key_Return);
    forms::testing::processEvents();
    ASSERT_TRUE(edEndSteps()); // the end writes the pending row
    CODE4* c = d4init_v();
    DATA4* d = d4open(c, QFile::encodeName(data + "/TOWARY").constData());
    ASSERT_NE(d, nullptr);
    // Record 1 held 12.5 before. Record 2 is read as well, to show that the edit did not reach its
    // neighbour.
    d4go(d, 1);
    EXPECT_DOUBLE_EQ(f4double(d4fieldJVB(d, 4)), 15.75);
    d4go(d, 2);
    EXPECT_DOUBLE_EQ(f4double(d4fieldJVB(d, 4)), 40.0);
    d4close(d);
    code4initUndo(c);
}

} // namespace
