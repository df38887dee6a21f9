// Typing entries into the ledger's grid in this process, as a person types them: the
// cells a typed text becomes, each question of a save with each answer, the sums rows
// after every save and deletion, the renumbering, the number change, the last-edit
// boxes, the memo window, the register views, and a write that fails after the save.

#include "programs/taxbook/TbEdit.h"
#include "programs/taxbook/tests/tb_fixture.h"
#include "programs/taxbook/tests/tb_grid.h"
#include "data/tests/typed_texts.h"

#include "uiext/AA_MEMO.h"

#include "trade/T_TRANS.h"
#include "trade/dokfields.h"

#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "platform/testsupport/peer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace {

using tbtest::TbProgram;

const QString kEditMonth = QStringLiteral("20240301");

class TbEditTest : public TbProgram {
protected:
    void SetUp() override
    {
        TbProgram::SetUp();
        tb4editResetForTests();
        seed();
        start();
        window().setWidth(15000);
        window().setHeight(7000);
        forms::testing::settle();
    }
    void TearDown() override
    {
        tb4editResetForTests();
        TbProgram::TearDown();
    }

    static forms::Grid& grid() { return tbtest::grid(); }
    static int rowOfRec(std::int32_t rec) { return tbtest::rowOfRec(rec); }
    static std::int32_t recOfNr(int nr) { return tbtest::recOfNr(nr); }
    static QString text(int row, int field) { return tbtest::text(row, field); }
    static void click(int row, int field)
    {
        EXPECT_TRUE(tbtest::click(row, field)) << "row " << row << ", field " << field;
    }
    static void type(int row, int field, const QString& t)
    {
        click(row, field);
        tbtest::typeHere(t);
    }
    static int newRow() { return tbtest::newRow(); }
    static void leave() { tbtest::leave(); }
    static bool pending() { return tbtest::pending(); }
    static QStringList offSums() { return tb4CheckMonthSums(tb4Company, kEditMonth); }
    static double sums(int reg, int field)
    {
        db4KeepState keep(hKpir);
        const std::int32_t rec = tb4SumsRow(tb4Company, kEditMonth, reg, false);
        if (rec <= 0 || z4go(hKpir, rec) != 0) return -1;
        return z4readDouble(hKpir, field);
    }
    static QString field(std::int32_t rec, int f)
    {
        db4KeepState keep(hKpir);
        z4go(hKpir, rec);
        if (f == F_KP_DATA || f == F_KP_DATA2) return z4readDate(hKpir, f);
        if (f >= F_KP_PRZYCH1 && f <= F_KP_WYDATKI) return QString::number(z4readDouble(hKpir, f), 'f', 2);
        return z4readStr(hKpir, f).trimmed();
    }
    static QStringList numbers()
    {
        QStringList out;
        z4refresh(0);
        db4KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QStringLiteral("TYP='XX'"));
        z4hideDeleted(hKpir, 1);
        QString tag = QStringLiteral("TaxbookNR");
        const QString key = dbf4keyTaxbookNR(fl4.branchId, kEditMonth, 0);
        for (std::int16_t r = z4setRange(hKpir, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hKpir, 1))
            out << QString::number(z4readLong(hKpir, F_KP_NR)) + QLatin1Char(' ')
                    + z4readStr(hKpir, F_KP_OPIS).trimmed();
        return out;
    }
    static QString boxTitles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t.join(QStringLiteral(" | "));
    }
    // The next boxes answered in order, any later one Yes (or OK).
    static void script(std::initializer_list<std::pair<ib7Answer, QString>> answers = {})
    {
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        for (const auto& [a, t] : answers) ib7seam::answer(a, t);
    }
    // A second workstation's ledger over this data folder.
    void startPeer(testsupport::PeerProcess& p, const QString& folder, const QStringList& env = {})
    {
        QStringList all = env;
        all << QStringLiteral("SUITE_CLOCK=2024-05-10T09:00:00");
        ASSERT_TRUE(p.start(QStringLiteral("taxbook_peer"), {folder, prog + QStringLiteral("/DANE")}, all));
        ASSERT_EQ(p.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    }
    static QString registerName(int n) { return slow4getText(fl4.branchId, 17, n, 6).trimmed(); }
    static int defaultRegister() { return slow4defaultNr(fl4.branchId, 17, 1); }
    static bool sectionFree() { return b4_Counter(B4_FKEX) >= 0 && !tr4InJournal(); }
};

// A new row's cells as typed: dates kept in the month, amounts with their totals, VAT
// from the net at the full and the reduced rate, the register completed, the contractor
// by each of its four keys.
TEST_F(TbEditTest, TypedCellsBecomeWhatTheLedgerKeeps)
{
    // The supplier gets a code of its own for the code's seek.
    {
        db4KeepState keep(hOsoby);
        ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, tradetest::ids::supplier)), 0);
        std::int32_t rec = z4recNo(hOsoby);
        ASSERT_EQ(z4lockWait(hOsoby, rec, 1), 0);
        z4writeStr(QStringLiteral("HMK"), hOsoby, z4fieldNumber(hOsoby, QStringLiteral("KOD")));
        z4flush(hOsoby);
        z4unlock(hOsoby);
    }
    const QString feb = fm4dateText(u"20240301"), apr = fm4dateText(u"20240331"), mid = fm4dateText(u"20240315");
    struct Case {
        int field;
        const char* typed;
        std::vector<std::pair<int, QString>> cells; // field, text after
    };
    const QString client = QStringLiteral("Przedsiębiorstwo Handlowe Żuraw Sp. z o.o.");
    const QString supplier = QStringLiteral("Hurtownia Metali Kowalski");
    const Case cases[] = {
        {13, "Opis", {{8, apr}}}, // the new row's date: today kept in March
        {8, "15.02.2024", {{8, feb}}},
        {8, "15.04.2024", {{8, apr}}},
        {8, "15.03.2024", {{8, mid}}},
        {40, "żURAW", {{40, client}, {7, QString::number(tradetest::ids::client)}}},
        {40, "hmk", {{40, supplier}, {7, QString::number(tradetest::ids::supplier)}}},
        {40, "1", {{40, client}}},
        {40, "Hurt", {{40, supplier}}},
        {40, "Nikt taki", {{40, supplier}}},
        {40, "", {{40, QString()}, {7, QString()}}},
        {15, "123.45", {{15, QStringLiteral("123,45")}, {43, QStringLiteral("123,45")}}},
        {19, "5", {{19, QString()}, {42, fm4money(Money())}}},
        {26,
         "100",
         {{27, QStringLiteral("22,00")},
          {37, QStringLiteral("122,00")},
          {36, QStringLiteral("22,00")},
          {38, registerName(defaultRegister())}}},
        {27, "21,50", {{27, QStringLiteral("21,50")}, {37, QStringLiteral("121,50")}, {36, QStringLiteral("21,50")}}},
        {28, "10", {{29, QStringLiteral("0,70")}, {36, QStringLiteral("22,20")}}},
    };
    const int row = newRow();
    ASSERT_GT(row, 0);
    for (const Case& c : cases) {
        type(row, c.field, QString::fromUtf8(c.typed));
        for (const auto& [f, want] : c.cells)
            EXPECT_EQ(text(row, f), want) << c.field << " typed " << c.typed << ", field " << f;
    }
    forms::testing::FormDriver(window()).screenshot(QStringLiteral("taxbook_edit_typed_row"));
    // The money cells read every typed text by the one reader: a text that is no number is
    // refused with the box naming the field and the cell keeps what it held.
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    for (const int f : {15, 27}) {
        for (const TypedText& t : kTypedTexts) {
            type(row, f, QStringLiteral("7"));
            ib7seam::clearBoxes();
            type(row, f, QString::fromUtf8(t.text));
            const QString want
                = refusedText(t) ? QStringLiteral("7,00") : fm4money(*Money::fromText(QString::fromLatin1(t.value)));
            EXPECT_EQ(text(row, f), want) << f << " typed '" << t.text << "'";
            const QString box = QStringLiteral("'") + QString::fromUtf8(t.text)
                + QStringLiteral("' nie jest liczbą dla pola ") + dbTableName(hKpir).trimmed() + QLatin1Char('.')
                + dbFldName(hKpir, f).trimmed() + QLatin1Char('.');
            EXPECT_EQ(boxTitles(), refusedText(t) ? box : QString()) << f << " typed '" << t.text << "'";
        }
    }
    ib7seam::setDefault(IB7_YES);
}

// A new entry typed and the row left: numbered after the month's last entry, its fields
// completed, the sums rows grown by it and equal to the recomputation, the section free.
TEST_F(TbEditTest, ANewEntryIsNumberedNextAndMovesTheSums)
{
    const double before = sums(0, F_KP_PRZYCH1);
    const int row = newRow();
    type(row, 4, QStringLiteral("FV 7/2024"));
    type(row, 40, QStringLiteral("Żuraw"));
    type(row, 13, QStringLiteral("Sprzedaż towarów"));
    type(row, 15, QStringLiteral("123.45"));
    type(row, 26, QStringLiteral("100"));
    leave();
    EXPECT_FALSE(pending()) << boxTitles().toStdString();
    const std::int32_t rec = recOfNr(13);
    ASSERT_GT(rec, 0) << numbers().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(field(rec, F_KP_TYP), QStringLiteral("XX"));
    EXPECT_EQ(field(rec, F_KP_IDDK).toInt(), tradetest::ids::client);
    EXPECT_EQ(field(rec, F_KP_DATA), QStringLiteral("20240331"));
    EXPECT_EQ(field(rec, F_KP_DATA2), QStringLiteral("20240331"));
    EXPECT_EQ(field(rec, F_KP_REJ).toInt(), defaultRegister());
    EXPECT_EQ(a4unscrambleName(field(rec, F_KP_KE)), a4unscrambleName(a4scrambleUser()));
    EXPECT_EQ(field(rec, F_KP_CDE), fm4dayNumber(fm4dateValue(u"20240510")));
    EXPECT_DOUBLE_EQ(sums(0, F_KP_PRZYCH1), before + 123.45);
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(sectionFree());
    EXPECT_TRUE(tr4CheckAtStart(2) == false);
}

// Each question of a save with each answer: the row written, put back or kept pending.
TEST_F(TbEditTest, EachSaveQuestionWithEachAnswer)
{
    enum Outcome { Written, PutBack, Pending };
    struct Case {
        const char* name;
        bool existing;
        std::vector<std::pair<int, const char*>> cells;
        ib7Answer answer;
        const char* question;
        Outcome outcome;
        std::int32_t options = 0;
    };
    const Case cases[] = {
        {"zero, yes", false, {{13, "Nic"}}, IB7_YES, "Wpis z zerowymi wartościami, czy zapisać ?", Written},
        {"zero, no", false, {{13, "Nic"}}, IB7_NO, "Wpis z zerowymi wartościami, czy zapisać ?", PutBack},
        {"zero, cancel", false, {{13, "Nic"}}, IB7_CANCEL, "Wpis z zerowymi wartościami, czy zapisać ?", Pending},
        {"no number, yes",
         false,
         {{15, "10"}, {26, "10"}},
         IB7_YES,
         "Wpis bez numeru dokumentu nie może zostać umieszczony w rejestrze... Czy anulować edycję ?",
         PutBack},
        {"no number, no",
         false,
         {{15, "10"}, {26, "10"}},
         IB7_NO,
         "Wpis bez numeru dokumentu nie może zostać umieszczony w rejestrze... Czy anulować edycję ?",
         Pending},
        {"correction, yes",
         true,
         {{15, "77"}},
         IB7_YES,
         "Zapis poprawek we wpisie do księgi.\r\nCzy kontynuować?",
         Written},
        {"correction, no",
         true,
         {{15, "78"}},
         IB7_NO,
         "Zapis poprawek we wpisie do księgi.\r\nCzy kontynuować?",
         PutBack},
        {"correction, option 1", true, {{15, "79"}}, IB7_NONE, nullptr, Written, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb4Options = c.options;
        const std::int32_t rec = c.existing ? recOfNr(3) : 0;
        const int row = c.existing ? rowOfRec(rec) : newRow();
        ASSERT_GT(row, 0);
        const int rows = int(numbers().size());
        for (const auto& [f, t] : c.cells) type(row, f, QString::fromUtf8(t));
        script();
        if (c.answer != IB7_NONE) ib7seam::answer(c.answer);
        leave();
        const bool asked = c.question && boxTitles().contains(QString::fromUtf8(c.question));
        EXPECT_TRUE(c.question == nullptr ? ib7seam::boxes().empty() : asked) << boxTitles().toStdString();
        EXPECT_EQ(pending(), c.outcome == Pending);
        if (c.existing)
            EXPECT_EQ(field(rec, F_KP_PRZYCH1) == QString::fromLatin1(c.cells[0].second) + QStringLiteral(".00"),
                      c.outcome == Written)
                << field(rec, F_KP_PRZYCH1).toStdString() << " " << boxTitles().toStdString();
        else
            EXPECT_EQ(int(numbers().size()), rows + (c.outcome == Written ? 1 : 0));
        if (c.outcome == Pending) {
            // The pending row put back by hand: its edit dropped.
            ib7seam::setDefault(IB7_NO);
            g4tbl(tb4MainTable)->editState = 0;
            tb4ShowMonth(QString());
        }
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(sectionFree());
        script();
    }
    tb4Options = 0;
}

// F5 on an entry: the question, the entry gone, the later entries of the month one
// lower, the sums rows as recomputed; a register-only entry renumbers nothing; No keeps it.
TEST_F(TbEditTest, DeletingRenumbersTheMonthsLaterEntries)
{
    struct Case {
        const char* name;
        int nr; // 0: the register-only entry
        ib7Answer answer;
        QStringList after;
    };
    const Case cases[] = {
        {"no", 4, IB7_NO, {"3 Sprzedaż marzec", "4 Kontrahent usunięty", "5 Grupa nieznana", "12 Wpis dwunasty"}},
        {"yes", 4, IB7_YES, {"3 Sprzedaż marzec", "4 Grupa nieznana", "11 Wpis dwunasty"}},
        {"register only", 0, IB7_YES, {"3 Sprzedaż marzec", "4 Grupa nieznana", "11 Wpis dwunasty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nr == 0) {
            clickTab(2);
            evntI[1] = 2;
            raiseEvent(EVNT_RANGE_APPLY, EVSRC_GENERAL, hKpir);
            forms::testing::settle();
            ASSERT_EQ(tb4View, 2);
        }
        std::int32_t rec = c.nr > 0 ? recOfNr(c.nr) : shownRecords().front();
        const int row = rowOfRec(rec);
        ASSERT_GT(row, 0);
        click(row, 4);
        script({{c.answer, QString()}});
        forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Czy potwierdzasz odksięgowanie wskazanego wpisu ?"));
        EXPECT_EQ(numbers(), c.after);
        EXPECT_EQ(field(rec, F_KP_NR).toInt() == 0, c.answer == IB7_YES);
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(sectionFree());
        ib7seam::setDefault(IB7_YES);
    }
    // January keeps its numbers.
    db4KeepState keep(hKpir);
    EXPECT_TRUE(tb4CheckMonthSums(tb4Company, QStringLiteral("20240101")).isEmpty());
}

// "NUMER": the input box with the entry's number; 0 refused; a number that exists taken.
TEST_F(TbEditTest, TheEntryNumberChangedByHand)
{
    const std::int32_t rec = recOfNr(5);
    struct Case {
        const char* typed;
        int nr;
        const char* box;
    };
    const Case cases[] = {{"0", 5, "Podany numer nie może zostać przyjęty..."}, {"", 5, nullptr}, {"3", 3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        click(rowOfRec(rec), 4);
        script({{*c.typed ? IB7_OK : IB7_CANCEL, QString::fromUtf8(c.typed)}});
        command(QStringLiteral("NUMER"));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Zmiana numeru porządkowego dla wskazanego wpisu."));
        EXPECT_EQ(field(rec, F_KP_NR).toInt(), c.nr);
        EXPECT_EQ(c.box != nullptr, boxTitles().contains(QString::fromUtf8(c.box ? c.box : "-")));
        EXPECT_TRUE(sectionFree());
    }
}

// The last-edit boxes: an entry with and without its KE, the month with its closing
// signature, without it, and without a sums row.
TEST_F(TbEditTest, TheLastEditBoxes)
{
    const std::int32_t rec = recOfNr(3);
    click(rowOfRec(rec), 4);
    script();
    command(QStringLiteral("KTO_WPIS"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Informacja o ostatniej edycji wskazywanego wpisu do księgi."));
    EXPECT_TRUE(ib7seam::boxes()[0].description.startsWith(
        QStringLiteral("Sygnatura użytkownika ostatnio edytującego wpis:\r\n  \r\n\r\nData ostatniej edycji wpisu:")))
        << ib7seam::boxes()[0].description.toStdString();
    // Written once through the grid, the entry knows who and when.
    type(rowOfRec(rec), 13, QStringLiteral("Poprawiony"));
    leave();
    click(rowOfRec(rec), 4);
    script();
    command(QStringLiteral("KTO_WPIS"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].description,
              QStringLiteral("Sygnatura użytkownika ostatnio edytującego wpis:\r\n  ")
                  + a4unscrambleName(a4scrambleUser()) + QStringLiteral("\r\n\r\nData ostatniej edycji wpisu:\r\n  ")
                  + fm4dateText(u"20240510"));
    // The month: March's row has no signature; January was never closed here but has a
    // row; February has none.
    struct Month {
        const char* month;
        const char* title;
    };
    const Month months[] = {{"20240301", "Brak danych o zaksięgowaniu miesiąca..."},
                            {"20240201", "Bieżący miesiąc nie był jeszcze zaksięgowany."}};
    for (const Month& m : months) {
        tb4ShowMonth(QString::fromLatin1(m.month));
        script();
        command(QStringLiteral("KTO_MC"));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, QString::fromUtf8(m.title));
    }
    // A signed month row.
    tb4ShowMonth(kEditMonth);
    {
        db4KeepState keep(hKpir);
        std::int32_t s = tb4SumsRow(tb4Company, kEditMonth, 0, false);
        ASSERT_EQ(z4lockWait(hKpir, s, 1), 0);
        z4writeStr(a4scrambleUser(), hKpir, F_KP_KE);
        z4writeStr(fm4dayNumber(fm4dateValue(u"20240402")), hKpir, F_KP_CDE);
        z4flush(hKpir);
        z4unlock(hKpir);
    }
    script();
    command(QStringLiteral("KTO_MC"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Informacja o zaksięgowaniu bieżącego miesiąca."));
    EXPECT_TRUE(ib7seam::boxes()[0].description.endsWith(fm4dateText(u"20240402")));
}

// UWAGI typed in the memo window over its cell: the editor titled by the column, the cell
// its first line, the whole text written with the row.
TEST_F(TbEditTest, RemarksEditedInTheMemoWindowAreWrittenWithTheRow)
{
    fbm7load();
    const std::int32_t rec = recOfNr(3);
    const int row = rowOfRec(rec);
    click(row, 14);
    script();
    fr7seam::enable();
    QString caption;
    fr7seam::onShown([&](forms::Form& f) {
        caption = f.caption();
        // The editor drawn over the ledger where it stands.
        TbTblFrm& w = window();
        QImage shot = forms::testing::renderedImage(w);
        QPainter p(&shot);
        p.drawImage(QPoint(forms::Screen::toPixelsX(f.left() - w.left()), forms::Screen::toPixelsY(f.top() - w.top())),
                    forms::testing::renderedImage(f));
        p.end();
        EXPECT_TRUE(shot.save(forms::testing::screenshotDir() + QStringLiteral("/taxbook_memo_editor.png")));
    });
    for (const char* step : {"type EText(0) Uwaga: faktura", "key EText(0) KEY_RETURN", "type EText(0) korygowana",
                             "key EText(0) KEY_RETURN,1"})
        ASSERT_TRUE(fr7seam::step(QStringLiteral("MemoEdit ") + QString::fromUtf8(step)));
    ASSERT_EQ(g4colField(tb4MainTable, grid().col()), 14);
    forms::testing::FormDriver d(window());
    d.key(Qt::Key_Delete);
    d.type(QStringLiteral("TEdit"), 1, QStringLiteral("U"));
    forms::testing::settle();
    fr7seam::disable();
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(caption.left(12), QStringLiteral("Edycja pola "));
    EXPECT_EQ(text(row, 14), QStringLiteral("Uwaga: faktura"));
    leave();
    EXPECT_FALSE(pending()) << boxTitles().toStdString();
    db4KeepState keep(hKpir);
    z4go(hKpir, rec);
    EXPECT_EQ(z4readText(hKpir, F_KP_UWAGI), QStringLiteral("Uwaga: faktura\r\nkorygowana"));
}

// A write that fails after the save said "write" (the grid's last check refuses the
// row): the sums back as they were, the section free, and the next save works.
TEST_F(TbEditTest, AWriteFailingAfterTheSaveTakesTheSumsBack)
{
    static bool refuse = false;
    registerProgram(
        [](int16& code, int16& source, int16& handle, int16& result) {
            mirvaEventTb(code, source, handle, result);
            if ((code == EVNT_WRITE_EDITED || code == EVNT_WRITE_NEW) && result == 0 && refuse)
                g4tbl(tb4MainTable)->kind |= G4K_CHECK;
            if (code == EVNT_FLD_NODEF && refuse && (g4tbl(tb4MainTable)->kind & G4K_CHECK)) {
                result = 1;
                refuse = false;
                g4tbl(tb4MainTable)->kind &= ~G4K_CHECK;
            }
        },
        [] {
            if (!tbEndSteps()) appEndGoesOn();
        });
    // An existing entry's write refused (no event follows) and a new row's (event 38).
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing" : "new");
        const std::int32_t rec = recOfNr(3);
        const double before = sums(0, F_KP_PRZYCH1);
        const int entries = int(numbers().size());
        refuse = true;
        const int row = existing ? rowOfRec(rec) : newRow();
        type(row, 15, QStringLiteral("250"));
        script();
        leave();
        forms::testing::settle();
        EXPECT_FALSE(refuse);
        EXPECT_DOUBLE_EQ(sums(0, F_KP_PRZYCH1), before);
        EXPECT_EQ(int(numbers().size()), entries);
        EXPECT_TRUE(sectionFree());
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
        // The next save goes through.
        g4tbl(tb4MainTable)->editState = 0;
        z4unlock(hKpir);
        tb4ShowMonth(QString());
        type(rowOfRec(rec), 15, QString::fromLatin1(existing ? "260" : "270"));
        script();
        leave();
        EXPECT_EQ(field(rec, F_KP_PRZYCH1), QString::fromLatin1(existing ? "260.00" : "270.00"));
        EXPECT_DOUBLE_EQ(sums(0, F_KP_PRZYCH1), before + (existing ? 60 : 10));
        EXPECT_TRUE(offSums().isEmpty());
    }
    registerProgram(mirvaEventTb, [] {
        if (!tbEndSteps()) appEndGoesOn();
    });
}

// Another workstation holding the month's sums row: the save waits ("not now"), the row
// stays pending with the message; left again once the row is free, it is saved once.
TEST_F(TbEditTest, ASumsRowHeldElsewhereKeepsTheRowPendingUntilItIsFree)
{
    QTemporaryDir other;
    testsupport::PeerProcess peer;
    startPeer(peer, other.path());
    ASSERT_EQ(peer.ask(QStringLiteral("hold-sums")), QStringLiteral("held 0"));
    const std::int32_t rec = recOfNr(3);
    const double before = sums(0, F_KP_PRZYCH1);
    type(rowOfRec(rec), 15, QStringLiteral("250"));
    script();
    leave();
    EXPECT_TRUE(pending());
    EXPECT_TRUE(
        boxTitles().contains(QStringLiteral("Dane zablokowane. Zapis wstrzymany, proszę spróbować za chwilę...")))
        << boxTitles().toStdString();
    EXPECT_EQ(field(rec, F_KP_PRZYCH1), QStringLiteral("200.00"));
    EXPECT_DOUBLE_EQ(sums(0, F_KP_PRZYCH1), before);
    EXPECT_TRUE(sectionFree());
    ASSERT_EQ(peer.ask(QStringLiteral("release")), QStringLiteral("released"));
    script();
    leave();
    EXPECT_FALSE(pending()) << boxTitles().toStdString();
    EXPECT_EQ(field(rec, F_KP_PRZYCH1), QStringLiteral("250.00"));
    EXPECT_DOUBLE_EQ(sums(0, F_KP_PRZYCH1), before + 50);
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(peer.finish(), 0);
}

// Another workstation renames a register while a row is typed here: the next look of
// the dictionary watch paints the other rows with the new name and leaves the row
// being typed (a new one, a correction) as it is: nothing written, no box, the current
// cell and its open editor kept. Leaving the row then saves it as typed.
TEST_F(TbEditTest, TheDictionaryWatchLeavesTheRowBeingTypedAlone)
{
    QTemporaryDir other;
    testsupport::PeerProcess peer;
    startPeer(peer, other.path());
    const QString kpir = prog + QStringLiteral("/DANE/KPiR.DBF");
    for (const bool correction : {false, true}) {
        SCOPED_TRACE(correction ? "a correction" : "a new row");
        const QString name = correction ? QStringLiteral("Sprzedaż B") : QStringLiteral("Sprzedaż A");
        const std::int32_t corrected = recOfNr(4);
        int row = 0;
        if (correction) {
            row = rowOfRec(corrected);
            type(row, 15, QStringLiteral("65"));
        } else {
            row = newRow();
            type(row, 13, QStringLiteral("Wpis w toku"));
            type(row, 15, QStringLiteral("80"));
        }
        // The number's cell left open in its editor, half typed.
        click(row, 4);
        forms::testing::FormDriver d(window());
        d.key(Qt::Key_Delete);
        d.type(QStringLiteral("TEdit"), 1, QStringLiteral("FV 9"));
        forms::testing::settle();
        ASSERT_TRUE(pending());
        const int col = grid().col();
        z4flush(0);
        const auto before = taxtest::rawRecords(kpir);
        script();
        ib7seam::clearBoxes();
        ASSERT_EQ(peer.ask(QStringLiteral("rename 17 1 ") + name), QStringLiteral("renamed 0"));
        sysclock::advanceMs(10001);
        tim7onTimer();
        forms::testing::settle();
        EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().toStdString();
        EXPECT_TRUE(pending());
        EXPECT_EQ(grid().row(), row);
        EXPECT_EQ(grid().col(), col);
        EXPECT_TRUE(window().TEdit1->visible());
        const auto* editor = qobject_cast<forms::MaskEdBox*>(window().TEdit1);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("FV 9"));
        EXPECT_EQ(taxtest::rawRecords(kpir), before);
        // Entry 3 (register 1) shows the new name; the row typed keeps its cells.
        EXPECT_EQ(text(rowOfRec(recOfNr(3)), 38), name);
        EXPECT_EQ(text(row, 15), correction ? QStringLiteral("65,00") : QStringLiteral("80,00"));
        d.key(Qt::Key_Return);
        forms::testing::settle();
        leave();
        EXPECT_FALSE(pending()) << boxTitles().toStdString();
        if (correction) {
            EXPECT_EQ(field(corrected, F_KP_PRZYCH1), QStringLiteral("65.00"));
            EXPECT_EQ(field(corrected, F_KP_NRDOK), QStringLiteral("FV 9"));
        } else {
            const std::int32_t rec = recOfNr(13);
            ASSERT_GT(rec, 0) << numbers().join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(field(rec, F_KP_OPIS), QStringLiteral("Wpis w toku"));
            EXPECT_EQ(field(rec, F_KP_NRDOK), QStringLiteral("FV 9"));
        }
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(peer.finish(), 0);
}

// Two workstations typing into one month: while the other posts, this save asks naming
// it and stays pending; then both save, numbered one after the other, the sums as
// recomputed.
TEST_F(TbEditTest, TwoWorkstationsTypingIntoOneMonthSaveOneAtATime)
{
    QTemporaryDir other;
    testsupport::PeerProcess peer;
    startPeer(peer, other.path());
    ASSERT_EQ(peer.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
    const int row = newRow();
    type(row, 13, QStringLiteral("Tutaj"));
    type(row, 15, QStringLiteral("10"));
    script({{IB7_NO, QString()}, {IB7_NO, QString()}});
    leave();
    EXPECT_TRUE(pending());
    ASSERT_GE(ib7seam::boxes().size(), 2u);
    EXPECT_TRUE(ib7seam::boxes()[0].description.contains(QStringLiteral("Anna Nowak")))
        << ib7seam::boxes()[0].description.toStdString();
    EXPECT_EQ(ib7seam::boxes()[1].title,
              QStringLiteral("Możliwość zaksięgowania wpisu nie jest w tej chwili możliwa. Czy anulować edycję ?"));
    ASSERT_EQ(peer.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
    script();
    leave();
    EXPECT_FALSE(pending()) << boxTitles().toStdString();
    EXPECT_NE(peer.ask(QStringLiteral("type 0 13 Tam")), QStringLiteral("typed 0"));
    EXPECT_NE(peer.ask(QStringLiteral("type 0 17 20")), QStringLiteral("typed 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("leave")), QStringLiteral("left 0"));
    EXPECT_EQ(numbers(),
              QStringList({"3 Sprzedaż marzec", "4 Kontrahent usunięty", "5 Grupa nieznana", "12 Wpis dwunasty",
                           "13 Tutaj", "14 Tam"}));
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    // The other workstation closes March after this one's look at an entry it corrects,
    // renumbers or deletes; while this one asks whether to open March again (a corrected
    // entry's lock given up for the month's locks) the other opens March and deletes that
    // entry; or, for a deletion (its entry locked until this one opens March), while this
    // one waits for the section the other holds. Nothing more is deleted, renumbered,
    // written or moved here, and the user is told.
    const QString gone
        = QStringLiteral("Wskazany wpis został skasowany na innym stanowisku. Operacja została anulowana.");
    const QString question = QStringLiteral("Bieżący miesiąc zostanie otwarty do edycji. Czy kontynuować?");
    struct Road {
        const char* what;
        int nr;
        QString at; // the box this workstation shows between its look and its write
        std::function<void()> go;
        QStringList after;
        const char* typed = nullptr; // the input box's answer
        bool atSection = false; // the other deletes while this one waits for the section
    };
    const QString section
        = QStringLiteral("Możliwość księgowania dokumentu(ów) jest chwilowo zablokowana, czy spróbować jeszcze raz?");
    const Road roads[] = {
        {"a correction",
         5,
         QStringLiteral("Zapis poprawek we wpisie do księgi.\r\nCzy kontynuować?"),
         [&] {
             type(rowOfRec(recOfNr(5)), 15, QStringLiteral("99"));
             leave();
         },
         {"3 Sprzedaż marzec", "4 Kontrahent usunięty", "11 Wpis dwunasty", "12 Tutaj", "13 Tam"}},
        {"a number change",
         4,
         QStringLiteral("Zmiana numeru porządkowego dla wskazanego wpisu."),
         [&] { command(QStringLiteral("NUMER")); },
         {"3 Sprzedaż marzec", "10 Wpis dwunasty", "11 Tutaj", "12 Tam"},
         "20"},
        {"a deletion",
         10,
         QStringLiteral("Czy potwierdzasz odksięgowanie wskazanego wpisu ?"),
         [&] { forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_F5); },
         {"3 Sprzedaż marzec", "10 Tutaj", "11 Tam"},
         nullptr,
         true},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        tb4ShowMonth(QString());
        const std::int32_t rec = recOfNr(r.nr);
        ASSERT_GT(rowOfRec(rec), 0);
        click(rowOfRec(rec), 4);
        int ran = 0;
        ib7seam::onShown([&](InfoBoxFrm& box) {
            const QString title = box.iTitle1->caption();
            if (ran == 0 && title == r.at) {
                ++ran;
                EXPECT_EQ(peer.ask(QStringLiteral("show")), QStringLiteral("shown 1"));
                EXPECT_EQ(peer.ask(QStringLiteral("command ZAMKNIJ")), QStringLiteral("done"));
            } else if (ran == 1 && title == question && r.atSection) {
                ++ran;
                EXPECT_EQ(peer.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
            } else if ((ran == 1 && title == question) || (ran == 2 && title == section)) {
                ++ran;
                if (!r.atSection) EXPECT_EQ(peer.ask(QStringLiteral("open 20240301")), QStringLiteral("opened 1"));
                if (r.atSection) EXPECT_EQ(peer.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
                ASSERT_EQ(peer.ask(QStringLiteral("refresh ") + QString::number(r.nr)), QStringLiteral("refreshed"));
                EXPECT_EQ(peer.ask(QStringLiteral("delete ") + QString::number(r.nr)), QStringLiteral("deleted"));
                EXPECT_TRUE(peer.ask(QStringLiteral("boxes")).contains(QStringLiteral("odksięgowanie wskazanego")));
            }
        });
        if (r.typed)
            script({{IB7_OK, QString::fromLatin1(r.typed)}});
        else
            script();
        r.go();
        forms::testing::settle();
        ib7seam::onShown({});
        EXPECT_EQ(ran, r.atSection ? 3 : 2);
        EXPECT_TRUE(boxTitles().contains(gone)) << boxTitles().toStdString();
        EXPECT_EQ(numbers(), r.after);
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(pending());
        EXPECT_TRUE(sectionFree());
        EXPECT_EQ(rowOfRec(rec), 0);
        EXPECT_EQ(field(rec, F_KP_NR).toInt(), 0);
    }
    EXPECT_EQ(peer.finish(), 0);
}

// The other workstation's ledger stopped dead in a save or a deletion: until its next
// start this one's save is held off by its section; that start rolls it back, the table
// byte for byte as before and the section free, and this save then goes through.
TEST_F(TbEditTest, AWorkstationKilledInASaveIsRolledBackAtItsNextStart)
{
    struct Case {
        const char* point;
        std::vector<const char*> lines; // to the peer, the last one never answered
    };
    const Case cases[] = {
        {"tb-save-sums:1", {"type 0 13 Nowy", "type 0 15 10", "leave"}},
        {"tb-fill:1", {"type 0 13 Nowy", "type 0 15 10", "leave"}},
        {"tb-fill-number:1", {"type 0 13 Nowy", "type 0 15 10", "leave"}},
        {"post-commit:1", {"type 3 15 99", "leave"}},
        {"tb-delete-renumber:2", {"delete 3"}},
    };
    const QString kpir = prog + QStringLiteral("/DANE/KPiR.DBF");
    QTemporaryDir other;
    const std::int32_t mine = recOfNr(12);
    int typed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        z4flush(0);
        const auto before = taxtest::rawRecords(kpir);
        {
            testsupport::PeerProcess peer;
            startPeer(peer, other.path(), {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(c.point)});
            for (std::size_t i = 0; i + 1 < c.lines.size(); ++i)
                ASSERT_NE(peer.ask(QString::fromLatin1(c.lines[i])), QString());
            peer.send(QString::fromLatin1(c.lines.back()));
            ASSERT_TRUE(peer.waitForExit());
        }
        // Its journal stays unfinished in its local folder.
        ASSERT_TRUE(QFile::exists(other.path() + QStringLiteral("/TEMP/SYSLOG.DBF")));
        // This workstation's save meanwhile: the dead one's section holds it off.
        type(rowOfRec(mine), 17, QString::number(++typed));
        script({{IB7_YES, QString()}, {IB7_NO, QString()}, {IB7_NO, QString()}});
        leave();
        EXPECT_TRUE(pending());
        ASSERT_GE(ib7seam::boxes().size(), 2u);
        EXPECT_TRUE(ib7seam::boxes()[1].description.contains(QStringLiteral("Anna Nowak")))
            << boxTitles().toStdString();
        {
            testsupport::PeerProcess again;
            startPeer(again, other.path());
            EXPECT_EQ(again.ask(QStringLiteral("boxes")).left(6), QStringLiteral("boxes "));
            EXPECT_TRUE(taxtest::sameOrRemoved(before, taxtest::rawRecords(kpir)));
            EXPECT_EQ(again.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
            EXPECT_EQ(again.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
            EXPECT_EQ(again.finish(), 0);
        }
        z4refresh(0);
        script();
        leave();
        EXPECT_FALSE(pending()) << boxTitles().toStdString();
        EXPECT_EQ(field(mine, F_KP_ZAK), QString::number(typed) + QStringLiteral(".00"));
        EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    }
}

// Whether an edit may begin: an entry made by the automatic posting asks first (unless
// option bit 2); a blocked month's grid takes no typing.
TEST_F(TbEditTest, AnEditBeginsOnlyWhereTheMonthAndTheEntryAllowIt)
{
    const std::int32_t automatic = recOfNr(4);
    {
        db4KeepState keep(hKpir);
        std::int32_t r = automatic;
        ASSERT_EQ(z4lockWait(hKpir, r, 1), 0);
        ASSERT_EQ(z4go(hKpir, automatic), 0);
        z4writeStr(QStringLiteral("1"), hKpir, F_KP_FLAGS);
        z4flush(hKpir);
        z4unlock(hKpir);
    }
    struct Case {
        const char* name;
        const char* month;
        int nr;
        std::int32_t options;
        ib7Answer answer;
        const char* box; // nullptr: none
        bool editing;
    };
    const char* automaticText = "Wpis został wygenerowany automatyczne na podstawie dokumentu wystawionego w "
                                "DOKUMENTACH. Czy kontynuować i edytować ten wpis?";
    const Case cases[] = {
        {"automatic, no", "20240301", 4, 0, IB7_NO, automaticText, false},
        {"automatic, yes", "20240301", 4, 0, IB7_YES, automaticText, true},
        {"automatic, option 2", "20240301", 4, 2, IB7_NONE, nullptr, true},
        {"typed by hand", "20240301", 5, 0, IB7_NONE, nullptr, true},
        // The grid of a blocked month takes no typing at all.
        {"a blocked month", "20240101", 1, 0, IB7_NONE, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb4Options = c.options;
        tb4ShowMonth(QString::fromLatin1(c.month));
        const int row = rowOfRec(recOfNr(c.nr));
        ASSERT_GT(row, 0);
        click(row, 13);
        // Every key of a refused edit asks again: the answer holds for all of them.
        script();
        if (c.answer != IB7_NONE) ib7seam::setDefault(c.answer);
        tbtest::typeHere(QStringLiteral("Opis zmieniony"));
        if (c.box)
            EXPECT_TRUE(!ib7seam::boxes().empty() && ib7seam::boxes()[0].title == QString::fromUtf8(c.box))
                << boxTitles().toStdString();
        else
            EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().toStdString();
        EXPECT_EQ(pending(), c.editing);
        if (pending()) {
            g4tbl(tb4MainTable)->editState = 0;
            z4unlock(hKpir);
        }
    }
    tb4Options = 0;
    tb4ShowMonth(kEditMonth);
}

// A register view's rows: one with a document number and only a 0 % amount is saved as a
// register-only entry of that register; without a number or with zero amounts it asks.
// In the book, clearing the register asks: No keeps it, Yes zeros the eight amounts.
TEST_F(TbEditTest, RegisterRowsAndTheRegisterCellOfTheBook)
{
    clickTab(2);
    ASSERT_EQ(tb4View, 1);
    const int reg = tb4Register;
    const double before = sums(reg, F_KP_SUM_0);
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> cells;
        const char* question; // nullptr: saved
    };
    const Case cases[] = {
        {"zero", {{4, "FV 1"}}, "Niepoprawny wpis (z zerowymi wartościami), czy anulować edycję ?"},
        {"no number",
         {{30, "40"}},
         "Wpis bez numeru dokumentu nie może zostać umieszczony w rejestrze... Czy anulować edycję."},
        {"0 % with a number", {{4, "FV 9/2024"}, {30, "40"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rows = int(shownRecords().size());
        const int row = newRow();
        for (const auto& [f, t] : c.cells) type(row, f, QString::fromUtf8(t));
        script({{IB7_YES, QString()}});
        leave();
        EXPECT_EQ(boxTitles(), QString::fromUtf8(c.question ? c.question : ""));
        EXPECT_FALSE(pending());
        EXPECT_EQ(int(shownRecords().size()), rows + (c.question ? 0 : 1));
    }
    EXPECT_DOUBLE_EQ(sums(reg, F_KP_SUM_0), before + 40);
    {
        db4KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QString());
        bool found = false;
        for (std::int16_t r = z4top(hKpir); r == 0; r = z4skip(hKpir, 1))
            if (z4readStr(hKpir, F_KP_NRDOK).trimmed() == QStringLiteral("FV 9/2024")) {
                found = true;
                EXPECT_EQ(z4readStr(hKpir, F_KP_TYP).trimmed(), QStringLiteral("XR"));
                EXPECT_EQ(z4readLong(hKpir, F_KP_REJ), reg);
                EXPECT_EQ(z4readLong(hKpir, F_KP_NR), 0);
            }
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();

    // The book's entry 3 in register 1: its register cell cleared.
    clickTab(1);
    ASSERT_EQ(tb4View, 0);
    const std::int32_t rec = recOfNr(3);
    const int row = rowOfRec(rec);
    for (ib7Answer a : {IB7_NO, IB7_YES}) {
        SCOPED_TRACE(a == IB7_NO ? "no" : "yes");
        click(row, 38);
        script({{a, QString()}});
        tbtest::typeHere(QString());
        EXPECT_EQ(boxTitles(),
                  QStringLiteral("Usunięcie wpisu z rejestru VAT. Kwoty wpisane do rejestru zostaną "
                                 "skasowane. Czy kontynuować?"));
        EXPECT_EQ(text(row, 38).isEmpty(), a == IB7_YES);
        EXPECT_EQ(text(row, 26), a == IB7_YES ? QStringLiteral("0") : QStringLiteral("200,00"));
        EXPECT_EQ(text(row, 27), a == IB7_YES ? QStringLiteral("0") : QStringLiteral("44,00"));
    }
    // Written without a register: its amounts leave register 1's sums row.
    script();
    leave();
    EXPECT_FALSE(pending()) << boxTitles().toStdString();
    EXPECT_EQ(field(rec, F_KP_REJ).toInt(), 0);
    EXPECT_DOUBLE_EQ(sums(1, F_KP_SUM_N22), 0);
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
}

// The contractor chosen from its list: two letters typed open the list on the names that
// begin with them, Enter takes the highlighted one into the cell with its id.
TEST_F(TbEditTest, TheContractorChosenFromItsListByTwoLetters)
{
    const int row = newRow();
    type(row, 13, QStringLiteral("Zakup"));
    click(row, 40);
    forms::testing::FormDriver d(window());
    d.key(Qt::Key_Delete);
    d.type(QStringLiteral("TEdit"), 1, QStringLiteral("Hu"));
    forms::testing::settle();
    forms::Control* list = nullptr;
    for (forms::Control* c : window().controlArray(QStringLiteral("LibList")))
        if (c->visible()) list = c;
    ASSERT_NE(list, nullptr);
    forms::testing::FormDriver(window()).screenshot(QStringLiteral("taxbook_contractor_list"));
    d.key(Qt::Key_Return);
    forms::testing::settle();
    EXPECT_EQ(text(row, 40), QStringLiteral("Hurtownia Metali Kowalski"));
    EXPECT_EQ(text(row, 7), QString::number(tradetest::ids::supplier));
}

// The daily retail entry of a day deleted: its own question, the day's receipts no longer
// posted, the later entries renumbered, the sums as recomputed.
TEST_F(TbEditTest, DeletingTheDailyRetailEntryUnpostsTheDaysReceipts)
{
    std::vector<std::int32_t> receipts;
    for (int i = 0; i < 3; ++i) {
        taxtest::Doc d;
        d.kind = "G";
        d.idf = 500 + i;
        d.date = "20240308";
        d.lines = {{tradetest::ids::goodsA, 1, 12.00}};
        receipts.push_back(taxtest::addDoc(d));
    }
    z4flush(0);
    ASSERT_EQ(tb4PostDocuments(tb4Company, receipts, false).posted, 3);
    tb4ShowMonth(QString());
    auto postedCount = [&] {
        int n = 0;
        db4KeepState keep(hDokument);
        for (const std::int32_t r : receipts) {
            z4go(hDokument, r);
            docFlags flags;
            df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), flags);
            n += flags.sw[10] != 0 ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(postedCount(), 3);
    const QStringList before = numbers();
    std::int32_t daily = 0;
    int dailyNr = 0;
    {
        db4KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QString());
        for (std::int16_t r = z4top(hKpir); r == 0; r = z4skip(hKpir, 1))
            if (z4readStr(hKpir, F_KP_TYP).trimmed() == QStringLiteral("XXU") && z4deleted(hKpir) == 0) {
                daily = z4recNo(hKpir);
                dailyNr = z4readLong(hKpir, F_KP_NR);
            }
    }
    ASSERT_GT(daily, 0) << before.join(QLatin1Char(',')).toStdString();
    click(rowOfRec(daily), 4);
    script();
    forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_F5);
    forms::testing::settle();
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Czy potwierdzasz odksięgowanie zbiorczego wpisu dziennej sprzedaży detalicznej ?"));
    EXPECT_TRUE(ib7seam::boxes()[0].description.endsWith(
        QStringLiteral("Wszytskie paragony zaksięgowane w danym wpisie zostaną odksięgowane.")));
    EXPECT_EQ(postedCount(), 0);
    EXPECT_EQ(numbers().size(), before.size() - 1);
    for (const QString& line : numbers()) {
        const int nr = line.section(QLatin1Char(' '), 0, 0).toInt();
        const QString name = line.section(QLatin1Char(' '), 1);
        for (const QString& was : before)
            if (was.section(QLatin1Char(' '), 1) == name) {
                const int old = was.section(QLatin1Char(' '), 0, 0).toInt();
                EXPECT_EQ(nr, old > dailyNr ? old - 1 : old) << name.toStdString();
            }
    }
    EXPECT_TRUE(offSums().isEmpty()) << offSums().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(sectionFree());
}

} // namespace
