// The automatic posting of a period's documents, through its window: the period chosen
// in the pickers, lines ticked and un-ticked where their check boxes stand, the filters
// clicked, OK clicked; the counts message; the entries, sums and marks it leaves.

#include "programs/taxbook/AutoKsieguj.h"
#include "programs/taxbook/tests/tb_fixture.h"

#include "trade/T3_TAXBOOK.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/tests/taxbook_fixture.h"

#include "data/CB_C4DLL.h"
#include "data/T3_DEF.h"

#include "ui/MV_IBOX.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"

#include <QListWidget>
#include <algorithm>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace tbtest {
namespace {

using forms::testing::FormDriver;

taxtest::Doc doc(const char* kind, std::int32_t idf, const char* date, double price = 100)
{
    taxtest::Doc d;
    d.kind = kind;
    d.idf = idf;
    d.date = date;
    d.lines = {{tradetest::ids::goodsA, 1, price}};
    return d;
}

class TbAutoPost : public TbProgram {
protected:
    std::vector<std::int32_t> recs;

    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        tb4AutoPostResetForTests();
        TbProgram::TearDown();
    }
    void startWith(const std::vector<taxtest::Doc>& docs, const std::function<void()>& more = {})
    {
        seed(true, [&] {
            for (const taxtest::Doc& d : docs) recs.push_back(taxtest::addDoc(d));
            if (more) more();
        });
        start();
        fr7seam::enable();
    }
    // The command with the window driven by `look` while it is on screen; then OK (or
    // Cancel) clicked where the button stands.
    void run(const std::function<void(AutoKsiegujFrm&, FormDriver&)>& look = {}, bool ok = true)
    {
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        runWindow<AutoKsiegujFrm>(QStringLiteral("KSIĘGUJ"), look, ok);
    }
    // The line's check box clicked where it stands.
    static void tick(AutoKsiegujFrm& w, FormDriver& d, int row)
    {
        auto* list = qobject_cast<QListWidget*>(w.DokList->widget());
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->item(row), nullptr);
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        opt.rect = list->visualItemRect(list->item(row));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
        d.clickAt(list->viewport()->mapTo(w.window(), box.center()));
        forms::testing::settle();
    }
    static void unfold(AutoKsiegujFrm& w, FormDriver& d)
    {
        if (!w.unfolded()) d.clickAt(d.placeOf(QStringLiteral("DokButton")));
        forms::testing::settle();
    }
    static QStringList lines(const AutoKsiegujFrm& w)
    {
        QStringList l;
        for (int i = 0; i < w.DokList->listCount(); ++i)
            l << (w.DokList->selected(i) ? QStringLiteral("+") : QStringLiteral("-"))
                    + w.DokList->list(i).section(QLatin1Char('\t'), 1, 1).trimmed();
        return l;
    }
    bool posted(std::int32_t rec) const
    {
        if (z4go(hDokument, rec) != 0) return false;
        docFlags f;
        df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), f);
        return f.sw[10] != 0;
    }
    // The document numbers of the ledger's entries (and daily entries) dated in March.
    static QStringList marchEntries()
    {
        QStringList out;
        db4KeepState keep(hKpir);
        z4setFilterExpr(hKpir, QString());
        for (std::int16_t r = z4top(hKpir); r == 0; r = z4skip(hKpir, 1)) {
            const QString typ = z4readStr(hKpir, F_KP_TYP);
            if ((typ == QLatin1String("XX") || typ == QLatin1String("XXU"))
                && z4readDate(hKpir, F_KP_DATA).startsWith(QLatin1String("202403")))
                out << z4readStr(hKpir, F_KP_NRDOK).trimmed();
        }
        return out;
    }
    static QString lastBox() { return ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title; }
    static QString common(const char* key)
    {
        return ini::readString(tb4CommonIni(), kTbCommonSection, QString::fromLatin1(key));
    }
};

// The documents of March as the scan takes or leaves them, and the lines shown.
TEST_F(TbAutoPost, TheScanTakesTheApprovedUnpostedDocumentsOfThePeriodWithinTheMonth)
{
    taxtest::Doc unapproved = doc("V", 21, "20240312");
    unapproved.approved = false;
    taxtest::Doc done = doc("V", 22, "20240312");
    done.posted = true;
    taxtest::Doc sw5 = doc("V", 24, "20240312");
    startWith({doc("V", 11, "20240309"), doc("V", 12, "20240310"), doc("A", 13, "20240315"), doc("D", 14, "20240313"),
               doc("V", 15, "20240316"), unapproved, done, doc("W", 23, "20240312"), sw5, doc("V", 25, "20240229")},
              [] {
                  // Switch 5 on the last but one.
                  const std::int32_t rec = z4recCount(hDokument) - 1;
                  z4go(hDokument, rec);
                  docFlags f;
                  df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), f);
                  f.sw[4] = -1;
                  std::int32_t r = rec;
                  z4lockWait(hDokument, r, 1);
                  z4writeStr(df4packFlags(f), hDokument, F_DK_FLAGS);
                  z4flush(hDokument);
                  z4unlock(hDokument);
              });
    struct Case {
        const char* from;
        const char* to;
        QStringList numbers;
    };
    const Case cases[] = {
        {"20240310", "20240315", {"V 12/03/2024", "D 14/03/2024", "A 13/03/2024"}},
        // A from-date in February is taken as the first of March; the end as the month's.
        {"20240210", "20240430", {"V 11/03/2024", "V 12/03/2024", "D 14/03/2024", "A 13/03/2024", "V 15/03/2024"}},
        {"20240317", "20240331", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        tb4ScanDocuments(QString::fromLatin1(c.from), QString::fromLatin1(c.to), 0);
        QStringList got;
        for (const std::int32_t n : tb4PostList) {
            ASSERT_GT(n, 0);
            z4go(hDokument, n);
            got << z4readStr(hDokument, F_DK_NUMER).trimmed();
        }
        EXPECT_EQ(got, c.numbers);
    }
    // The line: kind, number in 16, date and the warehouse's number.
    z4go(hDokument, recs[0]);
    EXPECT_EQ(tb4PostLine(), QStringLiteral("VAT\tV 11/03/2024    \t09.03.2024      1m."));
}

// Two of five invoices un-ticked where their boxes stand: three posted, the counts shown;
// the next run lists the two (ticked again) and the period of the last run is shown.
TEST_F(TbAutoPost, UntickedInvoicesStayForTheNextRun)
{
    startWith({doc("V", 31, "20240304"), doc("V", 32, "20240305"), doc("V", 33, "20240306"), doc("V", 34, "20240307"),
               doc("V", 35, "20240308")});
    QStringList shownFirst, shownAgain;
    run([&](AutoKsiegujFrm& w, FormDriver& d) {
        EXPECT_EQ(w.caption(), QStringLiteral(" Automatyczne księgowanie dokumentów (Marzec 2024)"));
        EXPECT_EQ(w.LastKs->caption(), QString());
        EXPECT_EQ(w.DokButton->caption(), QStringLiteral("Pokaż &dokumenty ..."));
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_autopost_folded"));
        unfold(w, d);
        EXPECT_EQ(w.DokButton->caption(), QStringLiteral("Schowaj &dokumenty ..."));
        tick(w, d, 1);
        tick(w, d, 3);
        shownFirst = lines(w);
        // Only the un-ticked, then all again: the ticks are kept.
        d.clickAt(d.placeOf(QStringLiteral("OptionDok"), 2));
        shownAgain = lines(w);
        forms::testing::saveScreenshot(w, QStringLiteral("taxbook_autopost_unfolded"));
        d.clickAt(d.placeOf(QStringLiteral("OptionDok"), 0));
    });
    EXPECT_EQ(shownFirst,
              QStringList({"+V 31/03/2024", "-V 32/03/2024", "+V 33/03/2024", "-V 34/03/2024", "+V 35/03/2024"}));
    EXPECT_EQ(shownAgain, QStringList({"-V 32/03/2024", "-V 34/03/2024"}));
    EXPECT_EQ(lastBox(), QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 3 dokumentów."));
    EXPECT_EQ(std::vector<bool>({posted(recs[0]), posted(recs[1]), posted(recs[2]), posted(recs[3]), posted(recs[4])}),
              std::vector<bool>({true, false, true, false, true}));
    EXPECT_EQ(common("Data_1"), QStringLiteral("20240301"));
    EXPECT_EQ(common("Data_2"), QStringLiteral("20240331"));
    EXPECT_TRUE(tb4CheckMonthSums(tb4Company, QStringLiteral("20240301")).isEmpty());

    QStringList next;
    QString last;
    run([&](AutoKsiegujFrm& w, FormDriver& d) {
        last = w.LastKs->caption();
        unfold(w, d);
        next = lines(w);
    });
    EXPECT_EQ(last, QStringLiteral("Ostatnio księgowany okres: 01.03.2024 - 31.03.2024"));
    EXPECT_EQ(next, QStringList({"+V 32/03/2024", "+V 34/03/2024"}));
    EXPECT_TRUE(posted(recs[1]) && posted(recs[3]));
}

// The kind filters and the selection buttons act on the lines shown; a hidden receipt
// stays chosen and is posted; with the option of receipt items each day is recomputed once.
TEST_F(TbAutoPost, FiltersSelectionAndReceipts)
{
    struct Case {
        int options;
        bool untickShown; // "Odznacz wszystko" while only the invoices show
        QStringList shown; // with the first filter as the window has it
        QString message;
        int daily; // "Utarg dzienny" entries of March afterwards
    };
    const Case cases[] = {
        {0,
         false,
         {"+V 41/03/2024"},
         QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 6 dokumentów."),
         2},
        {0, true, {"+V 41/03/2024"}, QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 5 dokumentów."), 2},
        {64,
         false,
         {"+V 41/03/2024"},
         QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 6 dokumentów."),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options * 10 + c.untickShown);
        recs.clear();
        startWith({doc("G", 51, "20240311", 10), doc("G", 52, "20240311", 20), doc("G", 53, "20240311", 30),
                   doc("G", 54, "20240312", 40), doc("G", 55, "20240312", 50), doc("V", 41, "20240312")});
        tb4Options = c.options;
        QStringList shown;
        bool receiptsEnabled = true;
        run([&](AutoKsiegujFrm& w, FormDriver& d) {
            receiptsEnabled = w.CheckDok[0]->enabled();
            unfold(w, d);
            shown = lines(w);
            if (c.untickShown) d.clickAt(d.placeOf(QStringLiteral("SelButton"), 1));
            if (receiptsEnabled) {
                // Receipts shown too, then hidden again.
                // Its box clicked (the caption is short: the control's middle is empty).
                const QPoint box(8, w.CheckDok[0]->widget()->height() / 2);
                d.clickAt(d.placeOf(QStringLiteral("CheckDok"), 0, box));
                EXPECT_EQ(w.CheckDok[0]->value(), 1);
                EXPECT_EQ(w.DokList->listCount(), 6);
                d.clickAt(d.placeOf(QStringLiteral("CheckDok"), 0, box));
            }
        });
        EXPECT_EQ(receiptsEnabled, c.options == 0);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(lastBox(), c.message);
        EXPECT_EQ(posted(recs[5]), !c.untickShown);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(posted(recs[static_cast<std::size_t>(i)]));
        EXPECT_EQ(marchEntries().filter(QStringLiteral("Utarg dzienny")).size(), c.daily);
        EXPECT_TRUE(tb4CheckMonthSums(tb4Company, QStringLiteral("20240301")).isEmpty());
        restart();
    }
}

// What does not go in: documents of another branch, one whose record another workstation
// holds, a purchase entered in a month before this one; the others post.
TEST_F(TbAutoPost, DocumentsThatCannotBePostedCountAsFailedTheOthersPost)
{
    taxtest::Doc other1 = doc("V", 61, "20240305");
    other1.branch = "X";
    taxtest::Doc other2 = doc("V", 62, "20240306");
    other2.branch = "X";
    taxtest::Doc early = doc("D", 63, "20240307");
    early.date2 = "20240228";
    startWith({doc("V", 60, "20240304"), other1, other2, early, doc("V", 64, "20240308"), doc("D", 65, "20240309")});
    // Another workstation holds the last invoice's record.
    // The engine's own attempts at a held lock made once each (no pauses between them).
    cb::code4lockAttempts(dbEngine, 1);
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(DATA_PEER)));
    ASSERT_EQ(peer.ask(QStringLiteral("open ") + tableFile(prog, "dokument.dbf")), QStringLiteral("0"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock %1").arg(recs[4])), QStringLiteral("0"));
    const QString kpir = tableFile(prog, "kpir.dbf");
    const auto before = taxtest::rawRecords(kpir);
    run();
    EXPECT_EQ(lastBox(),
              QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 2 dokumentów. Księgowanie dla 4 "
                             "dokumentów nie powiodło się. Proszę sprawdzić dane."));
    EXPECT_EQ(ib7seam::boxes().back().flags, 48);
    EXPECT_EQ(std::vector<bool>({posted(recs[0]), posted(recs[3]), posted(recs[4]), posted(recs[5])}),
              std::vector<bool>({true, false, false, true}));
    // February: no entry, and no row of before changed but March's sums rows.
    for (std::int16_t r = z4top(hKpir); r == 0; r = z4skip(hKpir, 1))
        EXPECT_FALSE(z4readDate(hKpir, F_KP_DATA).startsWith(QLatin1String("202402")));
    const auto now = taxtest::rawRecords(kpir);
    ASSERT_GE(now.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == now[i]) continue;
        z4go(hKpir, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(z4readStr(hKpir, F_KP_TYP), QStringLiteral("-S")) << "record " << i + 1;
        EXPECT_TRUE(z4readDate(hKpir, F_KP_DATA).startsWith(QLatin1String("202403"))) << "record " << i + 1;
    }
    peer.ask(QStringLiteral("unlock"));
    EXPECT_TRUE(tb4CheckMonthSums(tb4Company, QStringLiteral("20240301")).isEmpty());
}

// Nothing found: the message, and the period stored all the same. Cancel: nothing stored.
TEST_F(TbAutoPost, AnEmptyPeriodStillRecordsItsDatesACancelDoesNot)
{
    startWith({doc("V", 71, "20240320")});
    run([](AutoKsiegujFrm& w, FormDriver&) { w.DataDo->setValue(QDate(2024, 3, 19)); }, false);
    EXPECT_TRUE(common("Data_1").isEmpty());
    for (const ib7seam::Box& b : ib7seam::boxes())
        ADD_FAILURE() << b.kind.toStdString() << " " << b.title.toStdString();
    run([](AutoKsiegujFrm& w, FormDriver& d) {
        // The end picker typed back to the 19th: the list follows it.
        unfold(w, d);
        EXPECT_EQ(w.DokList->listCount(), 1);
        // The end picker's day stepped down to the 19th with the arrow key.
        for (int i = 0; i < 12; ++i) d.key(QStringLiteral("DataDo"), -1, Qt::Key_Down);
        forms::testing::settle();
        EXPECT_EQ(w.DataDo->value(), QDate(2024, 3, 19));
        EXPECT_EQ(w.DokList->listCount(), 0);
    });
    EXPECT_EQ(lastBox(), QStringLiteral("Brak dokumentów do zaksięgowania ..."));
    EXPECT_EQ(common("Data_1"), QStringLiteral("20240301"));
    EXPECT_EQ(common("Data_2"), QStringLiteral("20240319"));
    EXPECT_FALSE(posted(recs[0]));
}

// A write failing in the middle of the run: everything rolled back, the warning shown.
TEST_F(TbAutoPost, AWriteFailingMidRunRollsTheWholeRunBack)
{
    startWith({doc("V", 81, "20240304"), doc("V", 82, "20240305"), doc("V", 83, "20240306")});
    const QString kpir = tableFile(prog, "kpir.dbf");
    const QString dok = tableFile(prog, "dokument.dbf");
    const auto kpirBefore = taxtest::rawRecords(kpir);
    const auto dokBefore = taxtest::rawRecords(dok);
    tb4failRowWriteForTests(4);
    run();
    EXPECT_EQ(lastBox(),
              QStringLiteral("Uwaga: księgowanie NIE przebiegło poprawnie. Automatycznie został przywrócony "
                             "stan danych sprzed księgowania..."));
    EXPECT_EQ(ib7seam::boxes().back().flags, 48);
    EXPECT_TRUE(taxtest::sameOrRemoved(kpirBefore, taxtest::rawRecords(kpir)));
    EXPECT_TRUE(taxtest::sameOrRemoved(dokBefore, taxtest::rawRecords(dok)));
    EXPECT_FALSE(tr4InJournal());
    // The next run posts them all.
    tb4failRowWriteForTests(0);
    run();
    EXPECT_EQ(lastBox(), QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 3 dokumentów."));
}

// Another workstation posting (section 1024 held): the question names it; No leaves no
// journal open and a later command begins normally.
TEST_F(TbAutoPost, WhileAnotherWorkstationPostsTheRunAsksAndNoLeavesNothingOpen)
{
    startWith({doc("V", 91, "20240304")});
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(TAX_PEER), {prog, QStringLiteral("STAN2"), QStringLiteral("EWA")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("begin")), QStringLiteral("begun 0"));
    fr7seam::onShown([](forms::Form& f) {
        FormDriver d(f);
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    ib7seam::enable();
    ib7seam::answer(IB7_NO);
    command(QStringLiteral("KSIĘGUJ"));
    forms::testing::settle();
    const auto& boxes = ib7seam::boxes();
    const auto q = std::find_if(boxes.begin(), boxes.end(), [](const ib7seam::Box& b) { return b.kind == "modal"; });
    ASSERT_NE(q, boxes.end());
    const ib7seam::Box& asked = *q;
    EXPECT_EQ(asked.title,
              QStringLiteral("Możliwość księgowania dokumentu(ów) jest chwilowo zablokowana, czy spróbować "
                             "jeszcze raz?"));
    EXPECT_TRUE(asked.description.contains(QStringLiteral("EWA"))) << asked.description.toStdString();
    EXPECT_TRUE(asked.description.contains(QStringLiteral("STAN2"))) << asked.description.toStdString();
    EXPECT_FALSE(tr4InJournal());
    EXPECT_FALSE(posted(recs[0]));
    ASSERT_EQ(peer.ask(QStringLiteral("end")), QStringLiteral("ended 0"));
    run();
    EXPECT_EQ(lastBox(), QStringLiteral("Księgowanie zakończone. Zaksięgowanych zostało 1 dokumentów."));
    EXPECT_TRUE(posted(recs[0]));
}

} // namespace
} // namespace tbtest
