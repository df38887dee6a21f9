// The cash document editor in this process over real files: the distribution of an amount,
// the receivables each kind lists, the read-only rule by station and state, the kind of a new
// document, saved documents loaded with their lines, the field rules typed into the window,
// and a new document keyed from the main window and cancelled without a byte written.

#include "programs/Kasa/AP_KASA.h"
#include "programs/Kasa/KasEdit.h"
#include "programs/Kasa/KasParam.h"
#include "programs/Kasa/KasState.h"
#include "programs/Kasa/tests/kasa_fixture.h"
#include "data/tests/typed_texts.h"

#include "trade/T_TRANS.h"
#include "trade/dokfields.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "views/statusline.h"

#include "data/T3_DBF.h"

#include "ui/formseam.h"

#include "platform/forms/links.h"

#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using kasatest::KasTable;

// Turns the literals of the tests into Money, so that amounts are compared in the program's own
// type and not as doubles. A value that fromDouble refuses becomes Money(), so the comparison that
// uses it goes on with that instead of the helper stopping the test.
Money m(double v) { return Money::fromDouble(v).value_or(Money()); }

// The fixture of the editor tests. SetUp makes the contractors and settings, the test writes its
// records, open() declares the tables and shows the main window, and onEditor lays down what to do
// once the editor appears. Only then does the test call kas__NewDoc or kas__EditDoc, or presses
// the key or row that leads there. A look installed after that call would come too late.
class KasEditor : public KasTable {
protected:
    // The identifier stored in the receivables and kept in kasDoc.contractor. It is not the index
    // number shown and typed in the window, which is 501 for the same contractor.
    int contractorId = 10;

    void SetUp() override
    {
        KasTable::SetUp();
        // The day that decides what is overdue. On 15 January 2026 a term of 20260110 has passed,
        // while 20260119 (the default of due()), 20260125 and 20260130 have not. Moving this date
        // changes the expected second lines of the totals.
        sysclock::setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        fr7seam::enable();
        // The bound forms as the start sizes them.
        fm4initFormats();
        c7init(3);
        kas__LoadStrips();
        kasSettings = KasSettings();
        // With 1 a new document opens as a KP or KW without the DokAsk question first. Tests of
        // the bank kinds or of the question put another value here before they open the editor.
        kasSettings.PytanieNowy = 1;
        // Written before the other contractor, so it is record 1 of OSOBY. One test expects
        // "chosen contractor 1" in the trace and another locks that record by its number, and both
        // depend on this order.
        contractor(contractorId, 501, QStringLiteral("Hurtownia Papieru Sp. z o.o."), QStringLiteral("HURTPAP"),
                   QString());
        contractor(11, 502, QStringLiteral("Biuro Rachunkowe"), QStringLiteral("BIURO"), QString());
    }
    // The declarations and the main window of the start (after the records are written: the
    // cash numbers' counter is declared with them).
    void open()
    {
        st7init(kasWindow()->StatusLine, 0, 1, 2, 3, 4, 5);
        declare();
        showWindow();
    }
    void TearDown() override
    {
        // The installed look usually captures locals of the test by reference, and they are gone
        // by now. It is dropped before anything else, so that no window shown during the cleanup
        // can call it. TearDown also runs after a failed ASSERT, so the next test starts without
        // it.
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        kasEditorResetForTests();
        KasTable::TearDown();
        sysclock::useRealTime();
    }
    // A document of DOKUMENT with its receivable: type, signed by the type's third character.
    std::int32_t due(int idf, int party, int account, const char* naltyp, double gross, double paid,
                     const char* term = "20260119", const char* number = nullptr)
    {
        // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function
        // returning void, and this one returns the record number.
        EXPECT_EQ(z4appendStart(hDokument, 0), 0);
        z4writeStr(branch, hDokument, F_DK_IDLAN);
        z4writeLong(idf, hDokument, F_DK_IDF);
        z4writeLong(party, hDokument, F_DK_IDDK2);
        z4writeStr(QStringLiteral("F"), hDokument, F_DK_RDOK);
        // Without a number of its own the document is named after its idf: 101 gives FV/101/2026,
        // which the editor's description column then shows as "za FV/101/2026".
        z4writeStr(number ? QString::fromUtf8(number) : QStringLiteral("FV/%1/2026").arg(idf), hDokument, F_DK_NUMER);
        z4writeStr(QStringLiteral("20260105"), hDokument, F_DK_DATA);
        // The term comes in as "yyyymmdd" but this field holds a day number as text, hence the way
        // through fm4dateValue. The document date one line above is stored as it is written.
        z4writeStr(fm4dayNumber(fm4dateValue(QString::fromLatin1(term))), hDokument, F_DK_CDATAP);
        // Gross and paid are written without a sign for liabilities too; the sign comes from the
        // third character of naltyp. So "N_-" with 400 and 0 is listed as -400, and "N_-" with 50
        // and 80 as +30.
        z4writeDouble(gross, hDokument, F_DK_SBRUTTO);
        z4writeDouble(paid, hDokument, F_DK_SPLATA);
        z4writeLong(account, hDokument, F_DK_KONTO);
        z4writeStr(QString::fromLatin1(naltyp), hDokument, F_DK_NALTYP);
        const std::int32_t rec = z4append(hDokument);
        // Put on disk at once, since digest() reads the table as a plain file and the peer process
        // opens it on its own.
        z4flush(hDokument);
        return rec;
    }
    // Reads a cell of the receivables grid by the number of its field, not of its column, so the
    // tests don't depend on the column order. Without an editor, with a field that has no column,
    // or with a row past the end, it gives an empty string, which looks the same as an empty cell.
    static QString gridCell(int row, int field)
    {
        KasEditFrm* w = kasEditor();
        const int col = g4fieldCol(kasDueTable, field);
        if (!w || col <= 0 || row >= w->DTable2->rows()) return QString();
        // text() belongs to the current cell, so the grid is moved to the wanted one and then
        // back. Without the way back a look at a value would change the cell that the next keys of
        // the test go to.
        const int r = w->DTable2->row(), c = w->DTable2->col();
        w->DTable2->setRow(row);
        w->DTable2->setCol(col);
        const QString t = w->DTable2->text();
        w->DTable2->setRow(r);
        w->DTable2->setCol(c);
        return t;
    }
    // The paid documents of the grid's filled rows, top to bottom.
    static QStringList rowIdfs()
    {
        // Row 0 is the heading. Rows with an empty type are the spare ones for new entries and are
        // skipped, so a grid without documents gives an empty list. The numbers stay as shown,
        // padded with zeros: 101 comes back as "0000101".
        QStringList r;
        KasEditFrm* w = kasEditor();
        for (int row = 1; w && row < w->DTable2->rows(); ++row)
            if (!gridCell(row, F_KS_TYP).trimmed().isEmpty()) r << gridCell(row, F_KS_IDF).trimmed();
        return r;
    }
    // While the editor is on screen `look` drives it; then it is closed (when the look did
    // not close it itself).
    void onEditor(std::function<void(KasEditFrm&)> look)
    {
        // The hook stays installed until another replaces it, and it is called for every window
        // shown, so the cast lets other windows such as DokAsk pass. The look runs inside the call
        // that opened the editor; the tests therefore set `ran` in it and check it afterwards, or
        // an editor that did not open would pass unnoticed.
        fr7seam::onShown([look](forms::Form& f) {
            if (auto* w = dynamic_cast<KasEditFrm*>(&f)) {
                forms::testing::settle();
                look(*w);
                // A look that pressed save or cancel may have closed the editor already; one that
                // only read values has not, and the call that opened the window would go on
                // waiting.
                if (kasEditor()) kas__CloseEditor();
            }
        });
    }
    // The contractor whose name begins with `typed` chosen from the list, the account taken
    // with Enter.
    static void chooseContractor(forms::testing::FormDriver& d, const QString& typed)
    {
        // Box 0 is the name. Typing opens the list, Down steps into it, the first Enter takes the
        // row and the second leaves the box, which also carries the focus over the empty account
        // so that the default one is filled in. The settling between them lets the list appear and
        // close before the next key arrives.
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 0));
        d.type(QStringLiteral("c7Edit"), 0, typed);
        forms::testing::settle();
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Return);
        forms::testing::settle();
        d.key(Qt::Key_Return);
        forms::testing::settle();
    }
    // A new document keyed into the editor: the contractor "H..." chosen from the list, the
    // account taken with Enter, the number (bank kinds) and the sum typed, then the save button.
    void keyInAndSave(KasEditFrm& editor, const QString& sum, const QString& number = QString())
    {
        // The boxes used by these tests are 0 name, 1 short name, 2 index number, 3 account, 4
        // document number and 5 sum.
        forms::testing::FormDriver d(editor);
        chooseContractor(d, QStringLiteral("H"));
        // A failed ASSERT leaves only this helper. The save button is then not pressed, and
        // onEditor closes the window, so a wrong contractor doesn't go on to write a document.
        ASSERT_EQ(kasDoc.contractor, contractorId);
        // The number box is hidden on a cash document, so it can be clicked only for the bank
        // kinds.
        if (!number.isEmpty()) {
            d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 4));
            d.type(QStringLiteral("c7Edit"), 4, number);
            d.key(Qt::Key_Tab);
            forms::testing::settle();
        }
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 5));
        d.type(QStringLiteral("c7Edit"), 5, sum);
        // Leaving the box is what makes the typed text the document's sum and spreads it over the
        // rows; it has to happen before the save is pressed.
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        // The save button.
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
        forms::testing::settle();
    }
    static QByteArray digest(const char* table)
    {
        // The data folder may be written with backslashes, which are turned round for QFile.
        QFile f(QDir(fl4.dataFolder).absolutePath().replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/')
                + QString::fromLatin1(table));
        // A file that can't be opened gives an empty digest, and two empty digests are equal. A
        // test that compares digests should therefore first make sure that the one it took isn't
        // empty.
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

// Exercises kas__Split on rows built here, without a window. Each row from the start takes its due
// while the total lasts, and what is left over goes to the last row even if that overpays it.
TEST_F(KasEditor, TheDistributionOfAnAmount)
{
    // `start` is the number of leading rows whose payments are kept, so 0 spreads over the whole
    // grid. `spread` is the value kas__Split returns.
    struct Case {
        const char* what;
        std::vector<double> dues;
        std::vector<double> before; // payments already in the rows
        double total;
        int start;
        std::vector<double> payments, remaining;
        double spread;
    };
    // The sum lock case in numbers: 400 with start 2 keeps 100 and 50, which leaves 250; row 3
    // takes its 100 and row 4 the other 150, so 50 too much stands there as -50. With start 2 on
    // two rows nothing lies below, so row 2 keeps its 100 and row 1 takes 250 - 100 = 150. A
    // positive total passes over a liability unless it is the last row and something is left: 1000
    // on 300 and -200 gives 300 and 700, and the liability stands at -200 - 700 = -900.
    const Case cases[] = {
        {"KP 1000 on 300 and 500: the leftover on the last row",
         {300, 500},
         {0, 0},
         1000,
         0,
         {300, 700},
         {0, -200},
         1000},
        {"KP 100 on 300 and a liability", {300, -200}, {0, 0}, 100, 0, {100, 0}, {200, -200}, 100},
        {"KP 1000 on 300 and a liability: the leftover on it",
         {300, -200},
         {0, 0},
         1000,
         0,
         {300, 700},
         {0, -900},
         1000},
        {"KW -500 on two liabilities", {-300, -400}, {0, 0}, -500, 0, {-300, -200}, {0, -200}, -500},
        {"rows up to R keep their payments", {100, 100, 100}, {60, 0, 0}, 200, 1, {60, 100, 40}, {0, 0, 60}, 200},
        {"row 2 of 4 lowered under the sum lock",
         {100, 100, 100, 100},
         {100, 50, 100, 100},
         400,
         2,
         {100, 50, 100, 150},
         {0, 0, 0, -50},
         400},
        {"a typed sum of 0", {300, 500}, {300, 500}, 0, 0, {0, 0}, {300, 500}, 0},
        {"nothing after R: the row above takes the rest", {100, 100}, {100, 100}, 250, 2, {150, 100}, {-50, 0}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KasSplitRow> rows;
        for (size_t i = 0; i < c.dues.size(); ++i) {
            KasSplitRow r;
            r.data = true;
            r.due = m(c.dues[i]);
            r.payment = m(c.before[i]);
            // The rows enter with a remaining amount that fits their earlier payment, as the grid
            // would hold them, so a row the split doesn't touch is consistent from the start.
            r.remaining = r.due - r.payment;
            rows.push_back(r);
        }
        EXPECT_EQ(kas__Split(rows, m(c.total), c.start), m(c.spread));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].payment, m(c.payments[i])) << "row " << i + 1;
            // Only rows from the start on are compared. For the rows above, the table's
            // `remaining` is just a filler: in "rows up to R keep their payments" it says 0 for
            // row 1, while 100 - 60 is 40.
            if (int(i) >= c.start) EXPECT_EQ(rows[i].remaining, m(c.remaining[i])) << "row " << i + 1;
        }
    }
}

// The list depends on the sign of what is still outstanding, not on the document's type. An
// overpaid receivable therefore counts among the amounts to pay out, and an overpaid liability
// among those to be paid in.
TEST_F(KasEditor, TheReceivablesEachKindLists)
{
    // Account 2: an open and an overpaid receivable, a paid one, an open and an overpaid
    // liability; account 1: an open receivable; another contractor's on account 2.
    due(101, contractorId, 2, "N_+", 300, 100, "20260110");
    due(102, contractorId, 2, "N_+", 100, 150);
    due(103, contractorId, 2, "N_+", 200, 200);
    due(104, contractorId, 2, "N_-", 400, 0);
    due(105, contractorId, 2, "N_-", 50, 80);
    due(106, contractorId, 1, "N_+", 70, 0);
    due(107, 11, 2, "N_+", 90, 0);
    open();
    struct Case {
        const char* kind;
        int account;
        QStringList idfs;
    };
    // Outstanding on account 2: 101 has 300 - 100 = 200, 102 has 100 - 150 = -50, 103 has 0 and
    // appears nowhere, 104 has -400, 105 has -(50 - 80) = 30. "K+ " takes the positive ones, 101
    // and 105, "K- " the negative ones, 102 and 104; the open kind and "K+N" take both. Account 1
    // has only the 70 of 106, so "K- " finds nothing there.
    const Case cases[] = {
        {"   ", 2, {"101", "102", "104", "105"}},
        {"K+N", 2, {"101", "102", "104", "105"}},
        {"K+ ", 2, {"101", "105"}},
        {"K- ", 2, {"102", "104"}},
        {"K- ", 1, {}},
        {"K+ ", 1, {"106"}},
    };
    bool ran = false;
    onEditor([&](KasEditFrm& w) {
        ran = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + " on " + std::to_string(c.account));
            kas__LoadDues(branch, contractorId, c.account, QString::fromLatin1(c.kind));
            QStringList idfs = rowIdfs();
            // Takes the leading zeros off, so that the table above can name the documents by plain
            // numbers.
            for (QString& s : idfs) s = QString::number(s.toInt());
            EXPECT_EQ(idfs, c.idfs);
        }
        // The cache: the same three ask for nothing; a missing account empties the grid.
        kas__LoadDues(branch, contractorId, 1, QStringLiteral("K+ "));
        // The last case of the loop asked for the same contractor, account and kind, so this load
        // is answered by the cache and the row of document 106 has to be still in the grid.
        EXPECT_EQ(rowIdfs().size(), 1);
        kas__LoadDues(branch, contractorId, 0, QStringLiteral("K+ "));
        EXPECT_TRUE(rowIdfs().isEmpty());
        // Account 0 also marks the cache invalid. If it stayed valid, asking again for the earlier
        // three would be taken as already loaded and leave the grid empty.
        EXPECT_FALSE(kasDueCache.valid);
        // Signed values of a liability, the due and remaining of a part-paid receivable.
        kas__LoadDues(branch, contractorId, 2, QStringLiteral("   "));
        EXPECT_EQ(gridCell(1, 38), fm4money(fmValue(m(300))));
        EXPECT_EQ(gridCell(1, 39), fm4money(fmValue(m(200))));
        EXPECT_EQ(gridCell(3, 39), fm4money(fmValue(m(-400))));
        EXPECT_EQ(gridCell(3, F_KS_TYP), QStringLiteral("N-"));
        EXPECT_EQ(gridCell(1, F_KS_OPIS), QStringLiteral("za FV/101/2026"));
        // The first line is what is outstanding, 200 - 50 - 400 + 30 = -220. The second is the
        // overdue part: only 101 has a term before the fixture's day, so it is its 200.
        EXPECT_EQ(w.Label10->caption(), fm4money(fmValue(m(-220))) + QStringLiteral("\n") + fm4money(fmValue(m(200))));
    });
    kas__NewDoc();
    EXPECT_TRUE(ran);

    // 25 open documents of one account grow the grid beyond its height.
    for (int i = 0; i < 25; ++i) due(200 + i, 11, 1, "N_+", 10 + i, 0);
    onEditor([&](KasEditFrm& w) {
        kas__LoadDues(branch, 11, 1, QStringLiteral("   "));
        EXPECT_EQ(rowIdfs().size(), 25);
        // The heading, the 25 documents and at least two free rows below them, 28 in all. The
        // states kept beside the rows have to grow with the grid, which the next line checks.
        EXPECT_GE(w.DTable2->rows(), 1 + 25 + 2);
        EXPECT_GE(int(g4tbl(kasDueTable)->rowStates.size()), 27);
    });
    kas__NewDoc();
}

// Checks kas__ReadOnlyRule on documents made up in memory, then the refusal for a user without a
// station. A booked or anonymous saved document is closed to everyone, while one of another
// station opens to a user who has right 89.
TEST_F(KasEditor, ReadOnlyByStateAndStation)
{
    // JANINA's station stands before JAN's: the login names JAN's exactly.
    const int janina = slow4addEntry(branch, 12, QStringLiteral("JANINA"), QStringLiteral("C"),
                                     QStringLiteral("Kasa Janiny"), QString(), false, QString(), QString());
    const int jan = slow4addEntry(branch, 12, QStringLiteral("JAN"), QStringLiteral("D"), QStringLiteral("Kasa Jana"),
                                  QString(), false, QString(), QString());
    // The two stations were added to the dictionary just above; the reload makes the program see
    // them before a user is matched to his station.
    slow4reload();
    struct Case {
        const char* what;
        const char* user;
        bool saved;
        int party;
        const char* flags;
        int station;
        bool right89;
        bool readOnly;
    };
    // Booked is flag 2 or 3, and right 89 doesn't lift it; flag 4 leaves the document editable. A
    // missing contractor locks only a saved document, since a new one starts without any. The
    // pairs of JAN and JANINA fail if a user name is matched by its beginning: JANINA's entry
    // comes first and begins with JAN.
    const Case cases[] = {
        {"his own", "KOWALSKI", true, 10, "0", station, false, false},
        {"booked", "KOWALSKI", true, 10, "2", station, true, true},
        {"booked and generated", "KOWALSKI", true, 10, "3", station, true, true},
        {"settled automatically", "KOWALSKI", true, 10, "4", station, false, false},
        {"anonymous", "KOWALSKI", true, 0, "0", station, true, true},
        {"a new one without contractor", "KOWALSKI", false, 0, "0", station, false, false},
        {"another station", "KOWALSKI", true, 10, "0", janina, false, true},
        {"another station with 89", "KOWALSKI", true, 10, "0", janina, true, false},
        {"JAN on his own", "JAN", true, 10, "0", jan, false, false},
        {"JAN on JANINA's", "JAN", true, 10, "0", janina, false, true},
        {"JANINA on her own", "JANINA", true, 10, "0", janina, false, false},
        {"JANINA on JAN's", "JANINA", true, 10, "0", jan, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rights are global, so each case starts again from the full set; a right taken away
        // by the case before would otherwise stay away.
        a4setAllRights();
        // Rights are counted from 1 and the string from 0, so right 89 is character 88.
        if (!c.right89) a4User.USERACCESS[88] = QLatin1Char('0');
        a4User.USERNAME = QString::fromLatin1(c.user);
        KasDoc d;
        d.saved = c.saved;
        d.contractor = c.party;
        d.flags = QString::fromLatin1(c.flags);
        d.station = c.station;
        EXPECT_EQ(kas__ReadOnlyRule(d), c.readOnly);
    }

    // No station of his own: the message and no window.
    a4setAllRights();
    // No station entry names this user, which is the state under test; the rights are full, so the
    // refusal comes from the missing station alone.
    a4User.USERNAME = QStringLiteral("NOWAK");
    ib7seam::clearBoxes();
    bool shown = false;
    // Set directly and not through onEditor, because here any window at all is a failure, not only
    // the editor.
    fr7seam::onShown([&](forms::Form&) { shown = true; });
    kas__NewDoc();
    EXPECT_FALSE(shown);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(
        QStringLiteral("Bieżący użytkownik nie ma przypisanego stanowiska kasowego.")));
    EXPECT_EQ(ib7seam::boxes()[0].icon, 1) << "the error icon";
}

} // namespace

namespace {

// The whole way of a new KP by keys, ending with cancel. The tables are compared byte by byte, and
// the main window has to stand where it stood: its range, row and status texts are taken or set
// before and checked after.
TEST_F(KasEditor, ANewKpKeyedInAndCancelledWritesNothing)
{
    due(101, contractorId, 2, "N_+", 120, 0, "20260110");
    due(102, contractorId, 2, "N_+", 200, 0, "20260125");
    due(103, contractorId, 1, "N_+", 999, 0);
    // A saved KP that the cash table stands on while the new one is keyed in.
    cash(QStringLiteral("K+N"), 11, 1, 75, QStringLiteral("20260112"), QStringLiteral("KP/1/2026"), 0, QString(),
         QStringLiteral("0"), 1);
    open();
    // The main table in the order by numbers, on the saved KP.
    u4useRange(hKasa, 2);
    st7setText(QStringLiteral("Dokumenty wg numerów"), 0);
    g4refresh(kasMainTable);
    // The record in the first row, remembered because the editor works on the same cash table and
    // could leave the main grid on another record.
    const std::int32_t current = g4rowRecNo(kasMainTable, 0);
    // Taken after the window is open and right before the editor, so that only the cancelled
    // document could make a difference. The check for emptiness below rules out a table that could
    // not be read.
    const QByteArray kasa = digest("KASA.DBF"), dokument = digest("DOKUMENT.DBF");
    ASSERT_FALSE(kasa.isEmpty());
    bool ran = false;
    onEditor([&](KasEditFrm& editor) {
        auto* w = &editor;
        ran = true;
        forms::testing::FormDriver d(*w);
        EXPECT_EQ(w->Label0->caption(), QStringLiteral("Dokument kasowy nr"));
        EXPECT_FALSE(w->c7Edit[4]->visible()) << "no number field on a cash document";
        // A contractor from the list by name: "B" shows the office first; Down goes into the
        // list and on to the wholesaler below him, Enter takes him, Enter leaves the box.
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 0));
        d.type(QStringLiteral("c7Edit"), 0, QStringLiteral("B"));
        forms::testing::settle();
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Return);
        forms::testing::settle();
        d.key(Qt::Key_Return);
        forms::testing::settle();
        EXPECT_EQ(kasDoc.contractor, contractorId);
        // The name in the box could also come from typing. The trace entry, with the contractor's
        // OSOBY record 1, shows that the choice really went through the list.
        EXPECT_TRUE(kasseam::trace().contains(QStringLiteral("chosen contractor 1"))) << "taken from the list";
        EXPECT_EQ(w->c7Edit[0]->text(), QStringLiteral("Hurtownia Papieru Sp. z o.o."));
        EXPECT_EQ(w->c7Edit[2]->text(), QStringLiteral("501"));
        // Enter went on over the empty account: the default one; typed by its first letters
        // it stays.
        EXPECT_EQ(kasDoc.account, 2);
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 3));
        d.type(QStringLiteral("c7Edit"), 3, QStringLiteral("Sprz"));
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        EXPECT_EQ(w->c7Edit[3]->text(), QStringLiteral("Sprzedaż"));
        EXPECT_EQ(kasDoc.account, 2);
        EXPECT_EQ(rowIdfs(), QStringList({QStringLiteral("0000101"), QStringLiteral("0000102")}));
        // 250 over the two invoices.
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 5));
        d.type(QStringLiteral("c7Edit"), 5, QStringLiteral("250"));
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        // 250 over 120 and 200 in the order of the rows: the first is paid in full, the second
        // gets 250 - 120 = 130 and keeps 70.
        EXPECT_EQ(gridCell(1, F_KS_KWOTA), fm4money(fmValue(m(120))));
        EXPECT_EQ(gridCell(2, F_KS_KWOTA), fm4money(fmValue(m(130))));
        EXPECT_EQ(gridCell(2, 40), fm4money(fmValue(m(70))));
        // Due before the payment: 120 + 200 = 320, of which only the 120 of document 101 is past
        // its term. The label below it shows the state after the payment, 70 left and nothing
        // overdue, since the overdue document was the one paid in full.
        EXPECT_EQ(w->Label10->caption(), fm4money(fmValue(m(320))) + QStringLiteral("\n") + fm4money(fmValue(m(120))));
        EXPECT_EQ(w->Label11->caption(), fm4money(fmValue(m(70))) + QStringLiteral("\n") + fm4money(fmValue(m(0))));
        EXPECT_EQ(kasDoc.sum, m(250));
        EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_editor_kp")).isEmpty());
        // F12 is the cancel button's key.
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 1));
        forms::testing::settle();
    });
    forms::testing::FormDriver main(*kasWindow());
    // The key goes to the main window, whose handler opens the editor and comes back only after
    // the look has closed it. The checks that follow thus see the state after the cancel.
    main.key(Qt::Key_N, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(kasEditorOpen());
    EXPECT_EQ(digest("KASA.DBF"), kasa);
    EXPECT_EQ(digest("DOKUMENT.DBF"), dokument);
    // The declarations are the main table's again, and so are its order and row.
    EXPECT_EQ(dbFldFlags(hKasa, 30), 16);
    // The editor uses the table in other orders while it works, so both the number of the range
    // and the tag behind it are checked.
    EXPECT_EQ(u4getCurRange(hKasa), 2);
    EXPECT_EQ(dbRanges[size_t(hKasa)].tag, QStringLiteral("KasNum"));
    EXPECT_EQ(g4rowRecNo(kasMainTable, 0), current);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(st7getText(0), QStringLiteral("Dokumenty wg numerów"));
    EXPECT_EQ(st7getText(2), QStringLiteral("Tabela z pełną informacją"));
}

// A new KP keyed in and saved with its button: numbered, its invoices paid, the print asked
// and sent to the report manager, the receivables program told, the table on the new KP.
TEST_F(KasEditor, ANewKpSavedPaysItsInvoicesPrintsAndTellsTheReceivables)
{
    kasatest::ReportDesk desk;
    ASSERT_TRUE(desk.start());
    const QString reports = writeKpReport();
    u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
    due(101, contractorId, 2, "N_+", 120, 0, "20260110");
    due(102, contractorId, 2, "N_+", 200, 0, "20260125");
    open();
    // Every box of the program is answered with Yes from here on, which includes the question
    // whether to print the document.
    ib7seam::setDefault(IB7_YES);
    bool ran = false;
    onEditor([&](KasEditFrm& editor) {
        ran = true;
        keyInAndSave(editor, QStringLiteral("250"));
    });
    forms::testing::FormDriver main(*kasWindow());
    main.key(Qt::Key_N, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(kasEditorOpen());
    // The trace line reads "saved", the record number, the document number, parted by spaces;
    // section 1 is thus the header's record in KASA. Exactly one line shows that the button saved
    // once.
    const QStringList trace = kasseam::trace().filter(QStringLiteral("saved "));
    ASSERT_EQ(trace.size(), 1);
    const std::int32_t header = trace.front().section(QLatin1Char(' '), 1, 1).toInt();
    ASSERT_GT(header, 0);
    ASSERT_EQ(z4go(hKasa, header), 0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("K+N"));
    EXPECT_FALSE(z4readStr(hKasa, F_KS_NUMER).isEmpty());
    EXPECT_EQ(z4readDouble(hKasa, F_KS_KWOTA), 250.0);
    // The same split as in the cancelled document: 250 pays 120 in full and 130 of the 200. Here
    // the paid sums have to reach the invoices' own records.
    for (auto [idf, paid] : {std::pair{101, 120.0}, std::pair{102, 130.0}}) {
        ASSERT_EQ(z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, idf, QStringLiteral("F"))), 0);
        EXPECT_EQ(z4readDouble(hDokument, F_DK_SPLATA), paid) << idf;
    }
    EXPECT_TRUE(kasseam::trace().contains(QStringLiteral("sent DUESBOOK NREFRESH,%1").arg(contractorId)));
    bool asked = false;
    // Other boxes may have been shown as well, so the question is looked for among them and not
    // expected at a fixed place.
    for (const ib7seam::Box& b : ib7seam::boxes())
        asked = asked || b.title == QString::fromUtf8("Czy wydrukować zatwierdzony dokument kasowy?");
    EXPECT_TRUE(asked);
    QStringList pokes;
    // The request travels over a link and may arrive after the save has returned, so it is waited
    // for. The assignment inside the condition keeps the list that ended the waiting for the check
    // below.
    ASSERT_TRUE(ddetest::spinUntil([&] { return !(pokes = desk.pokes()).isEmpty(); }));
    // The request names the report file, the table, the header's record and this program's link
    // name, so that the manager prints the new document and knows whom it serves. The user's full
    // name follows at the end.
    EXPECT_EQ(pokes.front(),
              QStringLiteral("reportdesk POKE <R RP7PRINT,%1 ,KASA,%2,%3,0>  <*W Jan Kowalski*>")
                  .arg(reports + QStringLiteral("/d_kpw1.vqr"))
                  .arg(header)
                  .arg(forms::linkApplication()));
    EXPECT_EQ(g4rowRecNo(kasMainTable, -1), header);
    EXPECT_EQ(u4getCurRange(hKasa), 0);
    EXPECT_EQ(st7getText(2), QStringLiteral("Tabela z pełną informacją"));
    EXPECT_TRUE(kasseam::trace().contains(QStringLiteral("row %1").arg(header)));
}

// Saved through the window without a print: a BP is not offered one; a KP whose report
// file gives no title only beeps after the Yes. The receivables program is told either way.
TEST_F(KasEditor, SavedWithoutAPrintABpAndAKpWithoutItsReportTitle)
{
    kasatest::ReportDesk desk;
    ASSERT_TRUE(desk.start());
    u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
    // One invoice of 120 serves both cases, each paying 20 of it, so something is still due when
    // the second document is keyed in.
    due(101, contractorId, 2, "N_+", 120, 0, "20260110");
    // Makes the folder with a good report first; the file is then overwritten with text that is no
    // report. The KP thus fails on the title and not on a missing file.
    const QString reports = writeKpReport();
    // Not a report file: its title cannot be read.
    QFile bad(reports + QStringLiteral("/d_kpw1.vqr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("d_kpw1\r\n");
    bad.close();
    open();
    ib7seam::setDefault(IB7_YES);
    struct Case {
        const char* what;
        int question; // PytanieNowy: 2 a BP at once, 1 a KP or KW
        const char* number;
        const char* kind;
        bool asked;
    };
    // A bank document isn't asked about printing. The KP is asked and answered with Yes, but no
    // request may leave. The order matters for the end of the test, which prints the KP on which
    // the table was left.
    const Case cases[]
        = {{"a BP", 2, "WB 7/2026", "K+ ", false}, {"a KP, the report without a title", 1, "", "K+N", true}};
    // The trace isn't cleared between the cases, so the number of "saved" lines grows by one with
    // each, and the newest is at the back.
    qsizetype saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kasSettings.PytanieNowy = c.question;
        ib7seam::clearBoxes();
        onEditor(
            [&](KasEditFrm& editor) { keyInAndSave(editor, QStringLiteral("20"), QString::fromLatin1(c.number)); });
        forms::testing::FormDriver main(*kasWindow());
        main.key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
        EXPECT_FALSE(kasEditorOpen());
        const QStringList trace = kasseam::trace().filter(QStringLiteral("saved "));
        ASSERT_EQ(trace.size(), ++saves);
        const std::int32_t header = trace.back().section(QLatin1Char(' '), 1, 1).toInt();
        ASSERT_EQ(z4go(hKasa, header), 0);
        // Two-letter kinds are held in memory with a trailing space, "K+ ", and come back from the
        // table without it.
        EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QString::fromLatin1(c.kind).trimmed());
        if (*c.number) EXPECT_EQ(z4readStr(hKasa, F_KS_NUMER), QString::fromLatin1(c.number));
        bool asked = false;
        for (const ib7seam::Box& b : ib7seam::boxes())
            asked = asked || b.title == QString::fromUtf8("Czy wydrukować zatwierdzony dokument kasowy?");
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(kasseam::trace().contains(QStringLiteral("sent DUESBOOK NREFRESH,%1").arg(contractorId)));
        EXPECT_EQ(g4rowRecNo(kasMainTable, -1), header);
    }
    // Nothing reached the report manager: with the report file put right, a print of the KP
    // is the first thing it receives.
    writeKpReport();
    kas__PrintDoc(g4rowRecNo(kasMainTable, -1));
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return !(pokes = desk.pokes()).isEmpty(); }));
    // Had either save sent a request, it would have come before this one and the list would hold
    // more than one entry. That is how the test proves a silence without waiting for it.
    EXPECT_EQ(pokes.size(), 1) << pokes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pokes.front().contains(QStringLiteral(",KASA,%1,").arg(g4rowRecNo(kasMainTable, -1))))
        << pokes.front().toStdString();
}

} // namespace

namespace {

// The rules of the single fields with one editor open throughout: contractor, account, a paid
// document added by hand, and the sum. The steps build on each other, since each begins with the
// contractor, account and rows the one before has left.
TEST_F(KasEditor, TheFieldRulesAsTyped)
{
    due(101, contractorId, 2, "N_+", 120, 0);
    // Paid in full, so the editor doesn't list it by itself; it can enter the grid only by being
    // chosen, which the later steps do.
    const std::int32_t paid = due(102, contractorId, 2, "N_+", 200, 200, "20260112", "FV/PAID/1");
    open();
    bool ran = false;
    onEditor([&](KasEditFrm& w) {
        ran = true;
        forms::testing::FormDriver d(w);
        // Empties the box directly and then types, so that the old text can't mix with the new,
        // and leaves with Tab because the rule of a field runs when the box is left.
        auto typeInto = [&](int box, const QString& text) {
            d.clickAt(d.placeOf(QStringLiteral("c7Edit"), box));
            w.c7Edit[size_t(box)]->setText(QString());
            d.type(QStringLiteral("c7Edit"), box, text);
            d.key(Qt::Key_Tab);
            forms::testing::settle();
        };
        struct Case {
            const char* what;
            int box;
            const char* typed;
            int contractor; // 0: refused
        };
        // Letter case doesn't matter for the name and its beginning is enough, as "hurtownia"
        // shows. After the three accepted entries the contractor is 11, and the two unknown ones
        // have to leave him so.
        const Case cases[] = {
            {"by index number", 2, "502", 11}, {"by name", 0, "hurtownia", 10}, {"by short name", 1, "BIUR", 11},
            {"unknown", 0, "Nikt taki", 0},    {"unknown number", 2, "999", 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::int32_t before = kasDoc.contractor;
            ib7seam::clearBoxes();
            typeInto(c.box, QString::fromUtf8(c.typed));
            // A refused text changes nothing: the contractor held before the entry is expected
            // again.
            EXPECT_EQ(kasDoc.contractor, c.contractor ? c.contractor : before);
            if (c.contractor == 11) EXPECT_EQ(w.c7Edit[0]->text(), QStringLiteral("Biuro Rachunkowe"));
            if (c.contractor == 10) EXPECT_EQ(w.c7Edit[1]->text(), QStringLiteral("HURTPAP"));
        }
        // Back to the contractor who has the two invoices; the loop ended on the other one.
        typeInto(0, QStringLiteral("Hurtownia"));
        ASSERT_EQ(kasDoc.contractor, 10);
        // An account prefix that names none: the default account.
        typeInto(3, QStringLiteral("Xyz"));
        EXPECT_EQ(w.c7Edit[3]->text(), QStringLiteral("Sprzedaż"));
        EXPECT_EQ(rowIdfs(), QStringList({QStringLiteral("0000101")}));
        EXPECT_TRUE(w.msgFBut[2]->visible()) << "the balances with a contractor";
        // The account emptied: its list offers the branch's accounts; a click on one of them
        // is that account, then typed again by its first letters the first one.
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 3));
        // Emptied by keys and not with setText as in typeInto, because here the window's reaction
        // to the edit, opening the list of accounts, is what is being tested.
        d.key(Qt::Key_A, Qt::ControlModifier);
        d.key(Qt::Key_Delete);
        forms::testing::settle();
        forms::Grid* list = w.get<forms::Grid>(QStringLiteral("LibList"), 0);
        ASSERT_TRUE(list && list->visible());
        ASSERT_GE(list->rows(), 2);
        // The list runs by name, not by account number: Sprzedaż is account 2 and Zakupy account
        // 1.
        EXPECT_EQ(list->cellText(0, 1).trimmed(), QStringLiteral("Sprzedaż"));
        EXPECT_EQ(list->cellText(1, 1).trimmed(), QStringLiteral("Zakupy"));
        // Grid places are in twips and the driver clicks in pixels, 15 twips to one. The point is
        // 10 pixels into the column and at half the height of the second row.
        d.clickAt(d.placeOf(QStringLiteral("LibList"), 0,
                            QPoint(list->colPos(1) / 15 + 10, (list->rowPos(1) + list->rowHeight(1) / 2) / 15)));
        forms::testing::settle();
        // The click may only mark the row and leave the list open; Enter then takes the marked
        // account. With the list already closed an Enter would go to the box instead.
        if (list->visible()) d.key(Qt::Key_Return);
        forms::testing::settle();
        EXPECT_EQ(w.c7Edit[3]->text(), QStringLiteral("Zakupy"));
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        EXPECT_EQ(kasDoc.account, 1);
        // Both invoices are on account 2, so changing to account 1 has to empty the grid, and
        // going back below brings the open one again.
        EXPECT_EQ(rowIdfs(), QStringList());
        typeInto(3, QStringLiteral("Sprz"));
        EXPECT_EQ(w.c7Edit[3]->text(), QStringLiteral("Sprzedaż"));
        EXPECT_EQ(kasDoc.account, 2);
        EXPECT_EQ(rowIdfs(), QStringList({QStringLiteral("0000101")}));

        // A paid document from the list into the first empty row, then once more below it.
        const int col = g4fieldCol(kasDueTable, F_KS_OPIS);
        // Clicks the description cell of a row, types the first letter of an invoice number to
        // open the list of documents, and takes its first entry with Down and Enter.
        auto chooseInto = [&](int row) {
            d.clickAt(d.placeOf(QStringLiteral("DTable"), 2,
                                QPoint(w.DTable2->colPos(col) / 15 + 10, w.DTable2->rowPos(row) / 15 + 5)));
            forms::testing::settle();
            // Makes sure that the click hit the intended cell; the typed letter would otherwise
            // open the list for another row and the later checks would mislead.
            EXPECT_EQ(w.DTable2->row(), row);
            EXPECT_EQ(w.DTable2->col(), col);
            d.type(QStringLiteral("DTable"), 2, QStringLiteral("F"));
            forms::testing::settle();
            d.screenshot(QStringLiteral("kasa_editor_due_list"));
            d.key(Qt::Key_Down);
            forms::testing::settle();
            d.key(Qt::Key_Return);
            forms::testing::settle();
        };
        // Row 1 holds the open invoice 101, so row 2 is the first free one. The second call offers
        // the same document to row 3, which has to stay empty, with a box that names row 2.
        chooseInto(2);
        EXPECT_EQ(gridCell(2, F_KS_IDF).toInt(), 102) << "the paid document in row 2";
        EXPECT_EQ(z4getFilterExpr(hDokument), QString()) << "the list's filter cleared";
        ib7seam::clearBoxes();
        chooseInto(3);
        EXPECT_TRUE(gridCell(3, F_KS_TYP).trimmed().isEmpty());
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Wybrana należność znajduje się już w tabeli (w wierszu 2). Wstawienie jej po raz "
                                 "drugi nie jest możliwe..."));
        // The sum reads every typed text by the one reader: what its plain number gives, or
        // the box and the sum it held.
        auto enter = [](const QString& text) {
            // The field's handler is called directly, without keys: evntS[0] carries the typed
            // text in and evntS[1] the text for the box out.
            evntS[0] = text;
            evntS[1] = QString();
            return kas__FieldChange(hKasa, 43, EVSRC_C7);
        };
        for (const TypedText& t : kTypedTexts) {
            SCOPED_TRACE(t.text);
            // Every text starts from a sum of 7, so that a refused one has a known value to keep
            // and an accepted one can't pass on the sum of the text before.
            enter(QStringLiteral("7"));
            ASSERT_EQ(kasDoc.sum, m(7));
            ib7seam::clearBoxes();
            const std::int16_t r = enter(QString::fromUtf8(t.text));
            QStringList titles;
            for (const auto& b : ib7seam::boxes()) titles << b.title;
            // A refused text gives 1, one box quoting it, and the sum of 7 unchanged. An accepted
            // one gives 2, no box, and the amount written back in the program's own money format.
            if (refusedText(t)) {
                EXPECT_EQ(r, 1);
                EXPECT_EQ(kasDoc.sum, m(7));
                EXPECT_EQ(titles.join('|'),
                          QStringLiteral("'") + QString::fromUtf8(t.text)
                              + QStringLiteral("' nie jest liczbą dla pola KASA.KWOTA."));
            } else {
                EXPECT_EQ(r, 2);
                EXPECT_EQ(evntS[1], fm4money(fmValue(*Money::fromText(QString::fromLatin1(t.value)))));
                EXPECT_EQ(kasDoc.sum, *Money::fromText(QString::fromLatin1(t.value)));
                EXPECT_TRUE(titles.isEmpty());
            }
        }
        (void)paid;
    });
    kas__NewDoc();
    EXPECT_TRUE(ran);
}

} // namespace

namespace {

// What a new document becomes depends on right 83 and the setting: without the right it is a KP or
// KW at once, with it the setting names the kind or, at 0, DokAsk asks. The caption and the number
// field follow from the kind.
TEST_F(KasEditor, TheKindOfANewDocument)
{
    struct Case {
        const char* what;
        bool right83;
        int question;
        const char* button; // clicked in DokAsk, nullptr when it must not be shown
        const char* kind; // nullptr: no editor
        const char* caption;
    };
    // The kind of three blanks is a cash document whose direction isn't settled yet; "K+ " and "K-
    // " are the bank documents, which show a statement number. Cancelling the question opens no
    // editor at all.
    const Case cases[] = {
        {"without 83 no question", false, 0, nullptr, "   ", "Dokument kasowy nr"},
        {"83 and the setting 2", true, 2, nullptr, "K+ ", "Wpłata, wyciąg nr"},
        {"83 and the setting 3", true, 3, nullptr, "K- ", "Wypłata, wyciąg nr"},
        {"asked, BP", true, 0, "NEW_BP", "K+ ", "Wpłata, wyciąg nr"},
        {"asked, KP/KW", true, 0, "NEW_KPKW", "   ", "Dokument kasowy nr"},
        {"asked, cancelled", true, 0, "ANULUJ", nullptr, nullptr},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a4setAllRights();
        // Character 82 is right 83, as the rights are counted from 1.
        if (!c.right83) a4User.USERACCESS[82] = QLatin1Char('0');
        kasSettings.PytanieNowy = c.question;
        QStringList shown;
        QString caption;
        bool numberShown = false;
        // One hook serves both windows of a case: DokAsk comes first, when it is asked, and
        // clicking its button leads to the editor, for which the hook is called again. The names
        // are gathered to check afterwards which of them appeared.
        fr7seam::onShown([&](forms::Form& f) {
            forms::testing::settle();
            shown << f.name();
            forms::testing::FormDriver d(f);
            if (auto* ask = dynamic_cast<DokAskFrm*>(&f)) {
                EXPECT_EQ(ask->caption(), QStringLiteral("Nowy dokument"));
                if (c.button && std::string(c.button) == "NEW_BP")
                    EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_dokask")).isEmpty());
                // The button is found by the name in its tag, so the test doesn't rely on the
                // order of the four buttons.
                for (int i = 0; i < 4; ++i)
                    if (c.button && ask->msgFBut[size_t(i)]->tag().contains(QLatin1String(c.button)))
                        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), i));
                forms::testing::settle();
            } else if (auto* w = dynamic_cast<KasEditFrm*>(&f)) {
                caption = w->Label0->caption();
                numberShown = w->c7Edit[4]->visible();
                if (std::string(c.kind) == "K+ " && c.question == 2)
                    EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_editor_bp")).isEmpty());
                EXPECT_EQ(kasDoc.kind, QString::fromLatin1(c.kind));
                // The sum is locked for the bank kinds, whose trimmed kind has two characters: "K+
                // " gives 2 and is locked, three blanks give 0 and are not.
                EXPECT_EQ(kasDoc.sumLock, kasDoc.kind.trimmed().size() == 2);
                // Cancel, because only the opening is tested. The editor has to be closed within
                // the hook, or kas__NewDoc would not return for the next case.
                d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 1));
                forms::testing::settle();
            }
        });
        kas__NewDoc();
        const bool asked = c.button != nullptr;
        EXPECT_EQ(shown.contains(QStringLiteral("DokAsk")), asked);
        EXPECT_EQ(shown.contains(QStringLiteral("KasEdit")), c.kind != nullptr);
        if (c.caption) EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        if (c.kind) EXPECT_EQ(numberShown, std::string(c.kind) != "   ");
        EXPECT_FALSE(kasEditorOpen());
    }
}

// Opens each sort of saved record and compares the lines, the right to edit and the first box
// shown. Then the same KP is opened by a double click, and a payment that points to nothing is
// refused.
TEST_F(KasEditor, SavedDocumentsLoadWithTheirLinesOrOpenReadOnly)
{
    const std::int32_t paidRec = due(101, contractorId, 2, "N_+", 300, 100);
    due(102, contractorId, 2, "N_+", 200, 150);
    // A header and its lines belong together through idkp. The header carries no invoice of its
    // own; which invoices were paid stands in the "P+N" lines with the same idkp.
    auto header = [&](const char* kind, int idkp, int party, const char* flags) {
        return cash(QString::fromLatin1(kind), party, 2, 150, QStringLiteral("20260112"),
                    QStringLiteral("KP/%1/2026").arg(idkp), 0, QString(), QString::fromLatin1(flags), idkp);
    };
    auto line = [&](int idkp, int idf, double amount) {
        cash(QStringLiteral("P+N"), contractorId, 2, amount, QStringLiteral("20260112"), QString(), idf,
             QStringLiteral("F"), QStringLiteral("0"), idkp);
    };
    // 150 in the header against lines of 100 and 50, so the sum of the loaded document agrees with
    // what its lines paid.
    const std::int32_t kp = header("K+N", 5, contractorId, "0");
    line(5, 101, 100);
    line(5, 102, 50);
    const std::int32_t booked = header("K+N", 6, contractorId, "2");
    line(6, 101, 10);
    // Neither this document nor the next has lines. Flag 4 says that it was settled automatically,
    // which gives a notice; with flag 0 the same lack is reported as a problem of reading.
    const std::int32_t automatic = header("K+N", 7, contractorId, "4");
    const std::int32_t broken = header("K+N", 8, contractorId, "0");
    // Without an idkp there are no lines to look for; the record names the paid invoice itself and
    // becomes the one row of the grid.
    const std::int32_t older = cash(QStringLiteral("K+N"), contractorId, 2, 40, QStringLiteral("20260111"),
                                    QStringLiteral("FV/101/2026"), 101, QStringLiteral("F"), QStringLiteral("1"));
    const std::int32_t anonymous = header("K+N", 9, 0, "0");
    const std::int32_t empty = cash(QStringLiteral("K+N"), contractorId, 2, 40, QStringLiteral("20260111"), QString(),
                                    0, QString(), QStringLiteral("1"));
    (void)paidRec;
    open();
    struct Case {
        const char* what;
        std::int32_t rec;
        QStringList idfs;
        bool readOnly;
        const char* box; // the start of the box shown, nullptr none
        const char* shot;
    };
    // Being editable and having lines are independent: the booked KP shows its line but is
    // read-only, while the one with missing lines shows a box and stays editable. The anonymous
    // one has both a box and the lock.
    const Case cases[] = {
        {"a KP with two lines", kp, {"0000101", "0000102"}, false, nullptr, nullptr},
        {"booked", booked, {"0000101"}, true, nullptr, "kasa_editor_readonly"},
        {"settled automatically", automatic, {}, false, "Dokument rozliczony automatycznie.", nullptr},
        {"lines missing", broken, {}, false, "Problem z odczytem pozycji z dokumentu kasowego... setRange=", nullptr},
        {"an older payment: its K records", older, {"0000101"}, false, nullptr, nullptr},
        {"anonymous", anonymous, {}, true, "Problem z odczytem", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        bool ran = false;
        onEditor([&](KasEditFrm& editor) {
            auto* w = &editor;
            ran = true;
            EXPECT_EQ(rowIdfs(), c.idfs);
            EXPECT_EQ(kasDoc.readOnly, c.readOnly);
            EXPECT_EQ(w->msgFBut[0]->visible(), !c.readOnly) << "ZAPISZ only when editable";
            EXPECT_EQ(w->c7Edit[0]->locked(), c.readOnly);
            if (c.shot) EXPECT_FALSE(forms::testing::saveScreenshot(*w, QString::fromLatin1(c.shot)).isEmpty());
        });
        // Returns after the look has run and the editor has closed, so the boxes checked below are
        // those of the loading.
        kas__EditDoc(c.rec);
        EXPECT_TRUE(ran);
        if (c.box) {
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QString::fromUtf8(c.box)))
                << ib7seam::boxes()[0].title.toStdString();
        } else {
            EXPECT_TRUE(ib7seam::boxes().empty());
        }
    }
    // The KP's lines show what they paid and what was due before them.
    onEditor([&](KasEditFrm&) {
        EXPECT_EQ(gridCell(1, F_KS_KWOTA), fm4money(fmValue(m(100))));
        // The invoice has 300 gross and 100 paid, and those 100 came from this very KP. They are
        // counted back, so the due before the payment is 300 - 100 + 100 = 300.
        EXPECT_EQ(gridCell(1, 39), fm4money(fmValue(m(300))));
        EXPECT_EQ(kasDoc.sum, m(150));
    });
    // A double click on its row in the main table opens it the same way.
    MVTblFrm& main = *kasWindow();
    g4refresh(kasMainTable);
    // The row is looked up by its record number, since the place of the KP depends on the order of
    // the main table. Row 0 is the heading.
    int row = -1;
    for (int r = 1; r < main.DTable1->rows() && row < 0; ++r)
        if (g4rowRecNo(kasMainTable, r) == kp) row = r;
    ASSERT_GT(row, 0);
    forms::testing::FormDriver d(main);
    d.dblClick(QStringLiteral("DTable"), 1,
               QPoint(main.DTable1->colPos(5) / 15 + 10, main.DTable1->rowPos(row) / 15 + 5));
    forms::testing::settle();
    // The last document opened by the loop was the anonymous one, so finding the KP here shows
    // that the double click opened it. The header's record can still be read after the editor has
    // closed.
    EXPECT_EQ(kasDoc.headerRec, kp);
    EXPECT_FALSE(kasEditorOpen());
    // A payment naming neither a cash document nor a paid document is not opened.
    ib7seam::clearBoxes();
    bool shown = false;
    fr7seam::onShown([&](forms::Form&) { shown = true; });
    kas__EditDoc(empty);
    EXPECT_FALSE(shown);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Wybrana płatność nie zawiera")));
}

} // namespace

namespace {

// A payment that the documents program made for an invoice paid in cash (no cash document
// number, the invoice's IDF, its flag 1): opened, its sum changed and saved here, it keeps its
// kind and its missing number, pays the invoice the difference and the editor closes.
TEST_F(KasEditor, AnOlderPaymentOfTheDocumentsProgramIsChangedAndSavedAgain)
{
    // The 40 already paid on the invoice are the payment made below, so raising that payment to 60
    // has to give 60 paid and not 100.
    due(101, contractorId, 2, "N_+", 300, 40);
    const std::int32_t older = cash(QStringLiteral("K+N"), contractorId, 2, 40, QStringLiteral("20260111"),
                                    QStringLiteral("KP/3/2026"), 101, QStringLiteral("F"), QStringLiteral("1"));
    open();
    ib7seam::setDefault(IB7_YES);
    bool ran = false;
    onEditor([&](KasEditFrm& editor) {
        ran = true;
        EXPECT_EQ(rowIdfs(), QStringList{QStringLiteral("0000101")});
        forms::testing::FormDriver d(editor);
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 5));
        d.key(Qt::Key_End);
        // More strokes than the shown sum has characters; the surplus ones find the box empty and
        // do nothing.
        for (int i = 0; i < 8; ++i) d.key(Qt::Key_Backspace);
        d.type(QStringLiteral("c7Edit"), 5, QStringLiteral("60"));
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        EXPECT_EQ(gridCell(1, F_KS_KWOTA), fm4money(fmValue(m(60))));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
        forms::testing::settle();
    });
    kas__EditDoc(older);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(kasEditorOpen());
    // The same record and number as before: the payment is changed in place, and no new document
    // or number is made for it.
    EXPECT_EQ(kasseam::trace().filter(QStringLiteral("saved ")),
              QStringList{QStringLiteral("saved %1 KP/3/2026").arg(older)});
    ASSERT_EQ(z4go(hKasa, older), 0);
    s4RereadRecord(hKasa);
    EXPECT_EQ(z4readDouble(hKasa, F_KS_KWOTA), 60.0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("K+N"));
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDKP), 0);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDF), 101);
    ASSERT_EQ(z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, 101, QStringLiteral("F"))), 0);
    s4RereadRecord(hDokument);
    EXPECT_EQ(z4readDouble(hDokument, F_DK_SPLATA), 60.0);
    EXPECT_FALSE(tr4InJournal());
}

// An invoice paid in cash saved by the documents program on another workstation of the same
// user (its own save writes the cash payment): the payments program opens the payment from its
// main table by a double click, its sum is typed lower and saved with the button. It keeps its
// kind, its number and its missing cash document number; the invoice's paid sum and the
// station's day follow the change.
TEST_F(KasEditor, ACashPaymentSavedByTheDocumentsProgramIsChangedAndSavedHere)
{
    // Set before the seeding and the sale, because the payment is later looked for under this day,
    // "20240315", in the station's sums.
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(11, 0)));
    seedForDocuments();
    {
        // The block ends the other process before the payment is opened here, so that none of its
        // locks can stand in the way of the edit.
        testsupport::PeerProcess sale;
        ASSERT_TRUE(startDocumentsPeer(sale, QStringLiteral("STAN2"), "Yes"));
        const QString said = sale.ask(QStringLiteral("invoice 2 1")); // two lines, paid in cash (form 1)
        ASSERT_TRUE(said.startsWith(QStringLiteral("saved 0 "))) << said.toStdString();
        EXPECT_EQ(sale.finish(), 0);
    }
    // The records were added by another process after these tables were opened here, so both are
    // refreshed before they are read.
    z4refresh(hKasa);
    z4refresh(hDokument);
    const QString day = QStringLiteral("20240315");
    const KasDaySums before = kas__SumDay(branch, station, day);
    // Exactly one KP on this day means that the day's KP sum is the payment of this invoice. Its
    // gross is thus taken from the data and needn't be known to the test.
    ASSERT_EQ(before.kpCount, 1);
    const Money gross = before.kp;
    // The payment is lowered to 2 further on, which is a lowering only if the invoice comes to
    // more.
    ASSERT_GT(gross, m(2));
    std::int32_t payment = 0;
    for (std::int32_t r = 1; r <= z4recCount(hKasa) && payment == 0; ++r)
        if (z4go(hKasa, r) == 0 && z4readStr(hKasa, F_KS_TYP) == QLatin1String("K+N")) payment = r;
    ASSERT_GT(payment, 0);
    const std::int32_t idf = z4readLong(hKasa, F_KS_IDF);
    const QString rdok = z4readStr(hKasa, F_KS_RDOK), number = z4readStr(hKasa, F_KS_NUMER);
    ASSERT_GT(idf, 0);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDKP), 0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_FLAGS), QStringLiteral("1"));
    EXPECT_EQ(z4readLong(hKasa, F_KS_STKAS), station);
    // Puts DOKUMENT on the invoice and reads its record again. It is used before and after the
    // edit, so that the second look doesn't rest on values held from the first.
    const auto invoice = [&] {
        EXPECT_EQ(z4seek(hDokument, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, idf, rdok)), 0);
        s4RereadRecord(hDokument);
    };
    invoice();
    EXPECT_EQ(Money::fromDouble(z4readDouble(hDokument, F_DK_SBRUTTO)).value_or(Money()), gross);
    EXPECT_EQ(Money::fromDouble(z4readDouble(hDokument, F_DK_SPLATA)).value_or(Money()), gross);
    EXPECT_EQ(z4readStr(hDokument, F_DK_NALTYP), QStringLiteral("NG+"));

    open();
    ib7seam::setDefault(IB7_YES);
    bool ran = false;
    onEditor([&](KasEditFrm& editor) {
        ran = true;
        EXPECT_FALSE(kasDoc.readOnly);
        // Pads the number to the seven digits the grid shows, so that 101 would be 0000101.
        EXPECT_EQ(rowIdfs(), QStringList{QStringLiteral("%1").arg(idf, 7, 10, QLatin1Char('0'))});
        EXPECT_EQ(gridCell(1, F_KS_KWOTA), fm4money(fmValue(gross)));
        forms::testing::FormDriver d(editor);
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 5));
        d.key(Qt::Key_End);
        for (int i = 0; i < 12; ++i) d.key(Qt::Key_Backspace);
        d.type(QStringLiteral("c7Edit"), 5, QStringLiteral("2"));
        d.key(Qt::Key_Tab);
        forms::testing::settle();
        EXPECT_EQ(gridCell(1, F_KS_KWOTA), fm4money(fmValue(m(2))));
        // Due before this payment: the whole invoice; left once it is paid: all but the 2.
        EXPECT_EQ(editor.Label10->caption().section(QLatin1Char('\n'), 0, 0), fm4money(fmValue(gross)));
        // The payment being edited is counted back first, so the whole gross is due before it, and
        // 2 of that is paid: gross - 2 is left.
        EXPECT_EQ(editor.Label11->caption().section(QLatin1Char('\n'), 0, 0), fm4money(fmValue(gross - m(2))));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
        forms::testing::settle();
    });
    MVTblFrm& main = *kasWindow();
    g4refresh(kasMainTable);
    int row = -1;
    for (int r = 1; r < main.DTable1->rows() && row < 0; ++r)
        if (g4rowRecNo(kasMainTable, r) == payment) row = r;
    ASSERT_GT(row, 0);
    forms::testing::FormDriver d(main);
    d.dblClick(QStringLiteral("DTable"), 1,
               QPoint(main.DTable1->colPos(5) / 15 + 10, main.DTable1->rowPos(row) / 15 + 5));
    forms::testing::settle();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(kasEditorOpen());
    EXPECT_EQ(kasseam::trace().filter(QStringLiteral("saved ")),
              QStringList{QStringLiteral("saved %1 %2").arg(payment).arg(number)});
    ASSERT_EQ(z4go(hKasa, payment), 0);
    s4RereadRecord(hKasa);
    EXPECT_EQ(z4readDouble(hKasa, F_KS_KWOTA), 2.0);
    EXPECT_EQ(z4readStr(hKasa, F_KS_TYP), QStringLiteral("K+N"));
    EXPECT_EQ(z4readStr(hKasa, F_KS_NUMER), number);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDKP), 0);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDF), idf);
    EXPECT_EQ(z4readStr(hKasa, F_KS_RDOK), rdok);
    invoice();
    EXPECT_EQ(Money::fromDouble(z4readDouble(hDokument, F_DK_SPLATA)).value_or(Money()), m(2));
    EXPECT_EQ(z4readStr(hDokument, F_DK_NALTYP), QStringLiteral("NG+"));
    const KasDaySums after = kas__SumDay(branch, station, day);
    EXPECT_EQ(after.kp, m(2));
    EXPECT_EQ(after.kpCount, 1);
    // The day's state is KP, KW and both corrections together. Only the KP part changed, from the
    // gross to 2, so the state moves by just that difference and the count stays at 1, as the
    // record was changed and not added.
    EXPECT_EQ(after.state(), before.state() - gross + m(2));
    EXPECT_FALSE(tr4InJournal());
}

// A KP that another workstation holds: the lock box and nothing held here, so that the other
// takes the cash record, the paid document and the contractor at once; once it lets go the
// edit begins under this workstation's lock, which the cancel gives back.
TEST_F(KasEditor, AKpHeldByAnotherWorkstation)
{
    // Both records are needed later by number: the KP is locked by the peer, and the paid document
    // shows that a refused edit holds nothing here.
    const std::int32_t paidDoc = due(101, contractorId, 2, "N_+", 300, 100);
    const std::int32_t kp = cash(QStringLiteral("K+N"), contractorId, 2, 100, QStringLiteral("20260112"),
                                 QStringLiteral("KP/5/2026"), 0, QString(), QStringLiteral("0"), 5);
    cash(QStringLiteral("P+N"), contractorId, 2, 100, QStringLiteral("20260112"), QString(), 101, QStringLiteral("F"),
         QStringLiteral("0"), 5);
    open();
    testsupport::PeerProcess peer;
    // The peer works on the same data folder under another station name. Each command is answered
    // by one line, so ask() also keeps the two processes in step.
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock KASA %1").arg(kp)), QStringLiteral("locked 0"));
    const std::int32_t party = 1; // the first contractor's OSOBY record
    bool ran = false;
    onEditor([&](KasEditFrm& editor) {
        auto* w = &editor;
        ran = true;
        forms::testing::FormDriver d(*w);
        ib7seam::clearBoxes();
        d.clickAt(d.placeOf(QStringLiteral("c7Edit"), 6));
        // The first typed character is what begins the edit and asks for the locks. The peer holds
        // the KP, so the character is met with a box.
        d.type(QStringLiteral("c7Edit"), 6, QStringLiteral("x"));
        forms::testing::settle();
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej danej")));
        EXPECT_EQ(c7editState(kKasEditForm, hKasa, -1), 0);
        // If the refused edit had kept a lock on the contractor or the paid document, the peer
        // couldn't take them. Two workstations could then block each other, each holding a part of
        // what the other needs.
        EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY %1").arg(party)), QStringLiteral("locked 0"));
        EXPECT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(paidDoc)), QStringLiteral("locked 0"));
        EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
        // Now the edit begins and this workstation holds the record.
        ib7seam::clearBoxes();
        d.type(QStringLiteral("c7Edit"), 6, QStringLiteral("y"));
        forms::testing::settle();
        EXPECT_TRUE(ib7seam::boxes().empty());
        EXPECT_NE(c7editState(kKasEditForm, hKasa, -1), 0);
        // Asked from the other side: the peer is now refused, so the lock is a real one in the
        // shared table and not just a state of this window.
        EXPECT_NE(peer.ask(QStringLiteral("lock KASA %1").arg(kp)), QStringLiteral("locked 0"));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 1));
        forms::testing::settle();
    });
    kas__EditDoc(kp);
    EXPECT_TRUE(ran);
    // After the cancel the peer takes the KP at its first attempt, which shows that closing the
    // editor gave the lock back.
    EXPECT_EQ(peer.ask(QStringLiteral("lock KASA %1").arg(kp)), QStringLiteral("locked 0"));
    EXPECT_EQ(peer.finish(), 0);
}

} // namespace

namespace {

// Ctrl+K in the editor: the balances of the contractor's accounts over the editor, an account
// whose outstanding amount is 0 left out whatever its overdue part; a contractor with nothing
// outstanding gets one empty row and totals of 0.
TEST_F(KasEditor, TheBalancesOfTheContractorsAccounts)
{
    const int other = slow4addEntry(branch, 8, QStringLiteral("Inne"), QString(), QString(), QString(), false,
                                    QString(), QString());
    slow4reload();
    // The receivables below are written to account 3 by number, so the test stops here if the new
    // account got another one.
    ASSERT_EQ(other, 3);
    // By account: Sprzedaż has 100 + 200 + 0 = 300, of which the 100 of document 101 are overdue;
    // Zakupy has -80, not yet due; Inne has 50 - 50 = 0, though 50 of it is past its term.
    due(101, contractorId, 2, "N_+", 120, 20, "20260110");
    due(102, contractorId, 2, "N_+", 200, 0, "20260125");
    due(103, contractorId, 2, "N_+", 90, 90, "20260105");
    due(104, contractorId, 1, "N_-", 80, 0, "20260130");
    due(105, contractorId, 3, "N_+", 50, 0, "20260110");
    due(106, contractorId, 3, "N_-", 50, 0, "20260130");
    open();
    struct Case {
        const char* typed; // the first letters of the contractor's name
        std::int32_t id;
        QStringList rows; // the grid's rows under its heading, cells joined by "|"
        const char* totals;
        const char* frame;
    };
    // The row of Inne is missing, and its overdue 50 is left out of the totals too: 300 - 80 = 220
    // and 100, not 150. A negative balance is shown in brackets. The second contractor has no
    // documents and gets the single empty row.
    const Case cases[] = {
        {"H",
         contractorId,
         {QString::fromUtf8("Zakupy|(-80,00)|0"), QString::fromUtf8("Sprzedaż|300,00|100,00")},
         "Saldo globalne: 220,00  \nw tym po terminie: 100,00  ",
         " (501)  Hurtownia Papieru Sp. z o.o."},
        {"B", 11, {QStringLiteral("||")}, "Saldo globalne: 0  \nw tym po terminie: 0  ", " (502)  Biuro Rachunkowe"},
    };
    for (const Case& c : cases) {
        QStringList rows;
        QString totals, frame;
        QRect editorPlace, place;
        // The two windows are nested: the hook runs for the editor, which presses Ctrl+K, and
        // inside that key it runs again for the balances. Only when these are closed does the
        // first run go on.
        fr7seam::onShown([&](forms::Form& f) {
            forms::testing::settle();
            forms::testing::FormDriver d(f);
            if (auto* k = dynamic_cast<KontaFrmWnd*>(&f)) {
                for (int r = 1; r < k->KontoTab->rows(); ++r)
                    rows << QStringList{k->KontoTab->cellText(r, 0), k->KontoTab->cellText(r, 1),
                                        k->KontoTab->cellText(r, 2)}
                                .join(QLatin1Char('|'));
                EXPECT_EQ(k->KontoTab->cellText(0, 2), QStringLiteral("Po term."));
                totals = k->KontoSum->caption();
                frame = k->Panel0->caption();
                place = QRect(f.left(), f.top(), f.width(), f.height());
                if (c.id == contractorId) EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_balances")).isEmpty());
                // Closes the balances from within; the key press waiting in the editor's run of
                // the hook can't return before that.
                d.key(Qt::Key_Escape);
                return;
            }
            auto* w = dynamic_cast<KasEditFrm*>(&f);
            if (!w) return;
            // Both places are taken from the forms' own twips while the windows are open.
            // QRect::right() is left + width - 1, which is why 1 is added to both sides when the
            // right edges are compared below.
            editorPlace = QRect(f.left(), f.top(), f.width(), f.height());
            chooseContractor(d, QString::fromLatin1(c.typed));
            EXPECT_EQ(kasDoc.contractor, c.id);
            d.key(Qt::Key_K, Qt::ControlModifier);
            forms::testing::settle();
            EXPECT_EQ(kasBalancesWindow(), nullptr);
            // This test sets its own hook and not onEditor, so it has to close the editor itself.
            kas__CloseEditor();
        });
        forms::testing::FormDriver(*kasWindow()).key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
        // Compared after both windows are gone. Had the balances not been shown, the list would be
        // empty and differ even from the single "||" expected of a contractor without documents.
        EXPECT_EQ(rows, c.rows) << c.typed;
        EXPECT_EQ(totals, QString::fromUtf8(c.totals)) << c.typed;
        EXPECT_EQ(frame, QString::fromUtf8(c.frame)) << c.typed;
        // Its right edge 450 twips inside the editor's, 450 below the editor's top.
        EXPECT_EQ(place.right() + 1, editorPlace.right() + 1 - 450) << c.typed;
        EXPECT_EQ(place.top(), editorPlace.top() + 450) << c.typed;
    }
}

} // namespace
