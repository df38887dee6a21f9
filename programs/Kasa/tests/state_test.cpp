// The cash state window in this process over real files: the day's sums of the user's own
// station opened with Ctrl+S and recomputed for another day of the picker, the cash report
// sent to the report manager (a DDE double), the correction asked, confirmed and appended
// with the counter of cash document numbers left alone, and what writes nothing; the
// defaults window and the kind of the next new document; a KP saved by another workstation
// counted, and this workstation's correction counted there.

#include "programs/Kasa/AP_KASA.h"
#include "programs/Kasa/KAS_SAVE.h"
#include "programs/Kasa/KasEdit.h"
#include "programs/Kasa/KasParam.h"
#include "programs/Kasa/KasState.h"
#include "programs/Kasa/tests/kasa_fixture.h"

#include "views/MV_C7.h"
#include "views/g4print.h"
#include "views/statusline.h"

#include "trade/dokfields.h"

#include "data/CB_COUNT.h"
#include "data/T3_DBF.h"

#include "ui/MV_FRM.h"
#include "ui/formseam.h"

#include "platform/forms/links.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"
#include "ui/tests/real_reportdesk.h"

#include "data/Money.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <csignal>

namespace {

using kasatest::KasTable;

class KasState : public KasTable {
protected:
    void SetUp() override
    {
        KasTable::SetUp();
        sysclock::setNow(QDateTime(QDate(2026, 1, 15), QTime(14, 5)));
        fr7seam::enable();
        fm4initFormats();
        c7init(3);
        kas__LoadStrips();
        kasSettings = KasSettings();
    }
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        kasEditorResetForTests();
        KasTable::TearDown();
        sysclock::useRealTime();
    }
    void open()
    {
        st7init(kasWindow()->StatusLine, 0, 1, 2, 3, 4, 5);
        declare();
        showWindow();
    }
    // `look` drives every window shown; the state window is closed after it (Escape).
    void onWindows(std::function<void(forms::Form&)> look)
    {
        fr7seam::onShown([look](forms::Form& f) {
            forms::testing::settle();
            look(f);
            if (&f == kasStateWindow() && f.visible()) {
                forms::testing::FormDriver(f).key(Qt::Key_Escape);
                forms::testing::settle();
            }
        });
    }
    static void ctrlS()
    {
        forms::testing::FormDriver main(*kasWindow());
        main.key(Qt::Key_S, Qt::ControlModifier);
        forms::testing::settle();
    }
    static QString values() { return kasStateWindow() ? kasStateWindow()->Status[1]->caption() : QString(); }
    static QString lines(std::initializer_list<const char*> l)
    {
        QStringList r;
        for (const char* s : l) r << QString::fromUtf8(s);
        return r.join(QLatin1Char('\n'));
    }
    // A step of the date picker by the arrow keys on its day.
    static void dayStep(forms::testing::FormDriver& d, Qt::Key key, int times = 1)
    {
        d.clickAt(d.placeOf(QStringLiteral("DataEdit"), -1, QPoint(8, 8)));
        for (int i = 0; i < times; ++i) d.key(QStringLiteral("DataEdit"), -1, key);
        forms::testing::settle();
    }
    static QByteArray digest(const char* table)
    {
        QFile f(QDir(fl4.dataFolder).absolutePath() + QLatin1Char('/') + QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // The day of the Part's example on the user's station, and what must not count.
    void exampleDay()
    {
        const QString day = QStringLiteral("20260115");
        cash(QStringLiteral("K+N"), 10, 2, 100, day, QStringLiteral("KP 1/2026"), 0, QString(), "0", 1);
        cash(QStringLiteral("K+N"), 10, 2, 50, day, QStringLiteral("KP 2/2026"), 0, QString(), "0", 2);
        cash(QStringLiteral("K-N"), 10, 2, -30, day, QStringLiteral("KW 1/2026"), 0, QString(), "0", 3);
        cash(QStringLiteral("G+"), 0, 0, 500, day, QString());
        // The lines of a KP, a BP and a BW of the station, a KP of the day before.
        cash(QStringLiteral("P+N"), 10, 2, 100, day, QString(), 101, QStringLiteral("F"), "0", 1);
        cash(QStringLiteral("K+ "), 10, 2, 200, day, QStringLiteral("WB 1"), 0, QString(), "0", 4);
        cash(QStringLiteral("K- "), 10, 2, -70, day, QStringLiteral("WB 2"), 0, QString(), "0", 5);
        cash(QStringLiteral("K+N"), 10, 2, 7, QStringLiteral("20260114"), QStringLiteral("KP 9/2026"), 0, QString(),
             "0", 6);
        // Another station's KP that day.
        const int own = station;
        station = slow4addEntry(branch, 12, QStringLiteral("NOWAK"), QStringLiteral("S"), QStringLiteral("Sklep"),
                                QString(), false, QString(), QString());
        cash(QStringLiteral("K+N"), 10, 2, 1000, day, QStringLiteral("KP 3/2026"), 0, QString(), "0", 7);
        station = own;
        slow4reload();
    }
};

// The Part's day: only the station's KP, KW and corrections count; the picker's other days
// are summed anew; a day without records shows zeros.
TEST_F(KasState, TheDayOfTheUsersStationAndAnotherDayOfThePicker)
{
    exampleDay();
    open();
    bool ran = false;
    onWindows([&](forms::Form& f) {
        ASSERT_EQ(&f, kasStateWindow());
        ran = true;
        EXPECT_EQ(f.caption(), QStringLiteral("Stan stanowiska kasowego KOWALSKI (Kasa biura)"));
        EXPECT_EQ(kasStateWindow()->DataEdit->value(), QDate(2026, 1, 15));
        EXPECT_EQ(kasStateWindow()->Status[0]->caption(),
                  lines({"Korekty stanu  (+):", "Saldo operacji:", "Korekty stanu   (-):", "", "Bieżący stan kasy:"}));
        EXPECT_EQ(values(), lines({"500,00", "120,00  (2+  1-)", "0", "", "620,00"}));
        EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("kasa_state")).isEmpty());
        forms::testing::FormDriver d(f);
        dayStep(d, Qt::Key_Down);
        EXPECT_EQ(kasStateWindow()->DataEdit->value(), QDate(2026, 1, 14));
        EXPECT_EQ(values(), lines({"0", "7,00  (1+  0-)", "0", "", "7,00"}));
        dayStep(d, Qt::Key_Up, 2);
        EXPECT_EQ(values(), lines({"0", "0  (0+  0-)", "0", "", "0"}));
    });
    ctrlS();
    EXPECT_TRUE(ran);
    EXPECT_EQ(kasStateWindow(), nullptr);
}

// The station is the one the user's documents are saved under: the entry named by his login
// exactly, not the first whose name begins with it.
TEST_F(KasState, TheStationIsTheLoginsOwnEntry)
{
    const int janina = slow4addEntry(branch, 12, QStringLiteral("JANINA"), QStringLiteral("J"),
                                     QStringLiteral("Kasa 2"), QString(), false, QString(), QString());
    const int jan = slow4addEntry(branch, 12, QStringLiteral("JAN"), QStringLiteral("N"), QStringLiteral("Kasa 3"),
                                  QString(), false, QString(), QString());
    slow4reload();
    for (auto [s, amount] : {std::pair{janina, 40.0}, std::pair{jan, 5.0}}) {
        station = s;
        cash(QStringLiteral("K+N"), 10, 2, amount, QStringLiteral("20260115"), QStringLiteral("KP"), 0, QString(), "0",
             int(amount));
    }
    open();
    struct Case {
        const char* login;
        const char* caption; // nullptr: the window does not open
        const char* state;
    };
    const Case cases[] = {{"JAN", "Stan stanowiska kasowego JAN (Kasa 3)", "5,00"},
                          {"JANINA", "Stan stanowiska kasowego JANINA (Kasa 2)", "40,00"},
                          {"JA", nullptr, nullptr}};
    for (const Case& c : cases) {
        a4User.USERNAME = QString::fromLatin1(c.login);
        QString caption, state;
        onWindows([&](forms::Form& f) {
            caption = f.caption();
            state = values().section(QLatin1Char('\n'), 4, 4);
        });
        ib7seam::clearBoxes();
        ctrlS();
        EXPECT_EQ(caption, c.caption ? QString::fromUtf8(c.caption) : QString()) << c.login;
        EXPECT_EQ(state, c.state ? QString::fromUtf8(c.state) : QString()) << c.login;
        if (!c.caption) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u) << c.login;
            EXPECT_EQ(ib7seam::boxes()[0].title,
                      QString::fromUtf8("Bieżący użytkownik nie ma przypisanego stanowiska kasowego... "));
        }
    }
}

// The report of the day: no template does nothing; the preview and the print (its key D) go to
// the report manager with the user's names, the day and the user's cash station.
TEST_F(KasState, TheCashReportOfTheDay)
{
    kasatest::ReportDesk desk;
    ASSERT_TRUE(desk.start());
    open();
    const QString reports = dir.filePath(QStringLiteral("RAPORTY"));
    QDir().mkpath(reports);
    const QString report = reports + QStringLiteral("/rap_kasd.vqr");
    onWindows([&](forms::Form& f) {
        forms::testing::FormDriver d(f);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
        forms::testing::settle();
        ASSERT_TRUE(writeReportStub(report, "Raport kasowy", 0));
        dayStep(d, Qt::Key_Down);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
        forms::testing::settle();
        d.key(Qt::Key_D);
        forms::testing::settle();
    });
    ctrlS();
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return (pokes = desk.pokes()).size() >= 2; }));
    const QString tail = QStringLiteral(" ,KASA,0,%1,0>  <*W Jan Kowalski*><*S KOWALSKI*><*D 20260114*><*K %2,%3*>")
                             .arg(forms::linkApplication(), branch)
                             .arg(station);
    EXPECT_EQ(pokes,
              QStringList({QStringLiteral("reportdesk POKE <R RP7VIEW,") + report + tail,
                           QStringLiteral("reportdesk POKE <R RP7PRINT,") + report + tail}));
}

// The shipped cash receipt and cash report through the real report manager, a process of
// its own in this workstation's program folder over its tables: the print panel's KP (F9,
// Enter), the payments list from the same panel and the state window's print of the day (its key
// D), each into a PDF read back:
// the KP's number and amount, and the user's station's KP, KW, corrections and cash state
// of the day as its state window sums them; no message box on either side.
TEST_F(KasState, TheShippedCashReceiptAndTheDaysReportPrintToPdf)
{
    ddetest::RealReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), dir.path(), dir.filePath(QStringLiteral("DANE"))));
    // The company's table, which every installation holds and the printouts read.
    ASSERT_NE(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
    for (int passes = 0; kas_OpenTables() != 0;) ASSERT_LT(++passes, 60);
    ASSERT_EQ(z4appendStart(hFirmy, 0), 0);
    z4blank(hFirmy);
    z4writeStr(branch, hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDLAN")));
    z4writeStr(QStringLiteral("Hurtownia Skryba"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWA")));
    z4writeStr(QStringLiteral("879-102-34-66"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NIP")));
    ASSERT_GT(z4append(hFirmy), 0);
    z4flush(hFirmy);
    contractor(10, 10, QStringLiteral("Biuro Rachunkowe Bilans"), QStringLiteral("BILANS"), QStringLiteral("56 1"));
    const QString day = QStringLiteral("20260115");
    cash(QStringLiteral("K+N"), 10, 2, 123.45, day, QStringLiteral("KP 5/2026"), 0, QString(), "0", 9);
    g4reportMask = 256;
    open();
    ib7seam::clearBoxes();
    {
        forms::testing::FormDriver d(*kasWindow());
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F9);
        forms::testing::settle();
        ASSERT_TRUE(kasWindow()->PrintPanel->visible());
        d.keyCode(QStringLiteral("PrintList"), -1, 13);
        forms::testing::settle();
    }
    const QString receipt = desk.printed(1).simplified();
    ASSERT_FALSE(receipt.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("KP - KASA PRZYJMIE nr KP 5/2026"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Kwota: 123,45 zł"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Słownie: sto dwadzieścia trzy"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Wystawił(a): Jan Kowalski"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("NIP 879-102-34-66"))) << receipt.toStdString();

    // The list of the payment documents from the same panel (F9, the arrows, Enter): the
    // kinds as the window shows them.
    {
        forms::testing::FormDriver d(*kasWindow());
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F9);
        forms::testing::settle();
        auto* reports = qobject_cast<forms::ListBox*>(kasWindow()->control(QStringLiteral("PrintList")));
        ASSERT_NE(reports, nullptr);
        int wanted = -1;
        for (int i = 0; i < reports->listCount(); ++i)
            if (reports->list(i).endsWith(QStringLiteral(". Lista dokumentów płatności"))) wanted = i;
        ASSERT_GE(wanted, 0) << reports->listCount();
        for (int k = 0; k < reports->listCount() && reports->listIndex() != wanted; ++k)
            d.keyCode(QStringLiteral("PrintList"), -1, reports->listIndex() < wanted ? 40 : 38);
        ASSERT_EQ(reports->listIndex(), wanted);
        d.keyCode(QStringLiteral("PrintList"), -1, 13);
        forms::testing::settle();
    }
    const QString payments = desk.printed(2).simplified();
    ASSERT_FALSE(payments.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(payments.contains(QStringLiteral("KP 5/2026 KP"))) << payments.toStdString();
    EXPECT_FALSE(payments.contains(QStringLiteral("K+N"))) << payments.toStdString();
    EXPECT_TRUE(payments.contains(QStringLiteral("Dokumentów: 1 Wpłaty: 123,45 zł Wypłaty: 0 zł")))
        << payments.toStdString();

    // The day's report, with the other records of the day on this station, another
    // station's and another branch's of this station's number: the user's station alone,
    // its sums the window's own.
    exampleDay();
    const QString own = branch;
    branch = QStringLiteral("C");
    cash(QStringLiteral("K+N"), 10, 2, 400, day, QStringLiteral("KP 8/2026"), 0, QString(), "0", 8);
    branch = own;
    const KasDaySums sum = kas__SumDay(branch, station, day);
    ASSERT_EQ(sum.kpCount, 3);
    g4refresh(kasMainTable);
    onWindows([&](forms::Form& f) {
        if (&f != kasStateWindow()) return;
        forms::testing::FormDriver(f).key(Qt::Key_D);
        forms::testing::settle();
    });
    ctrlS();
    const QString report = desk.printed(3).simplified();
    ASSERT_FALSE(report.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("RAPORT KASOWY z dnia ") + fm4dateText(day))) << report.toStdString();
    auto money = [](Money v) { return fm4money(fmValue(v)); };
    const QString sums
        = QStringLiteral("Przychody (KP): %1 zł (%2 dok.) Rozchody (KW): %3 zł (%4 dok.) Saldo operacji: %5 zł "
                         "Korekty stanu (+): %6 zł Korekty stanu (-): %7 zł Stan kasy: %8 zł")
              .arg(money(sum.kp))
              .arg(sum.kpCount)
              .arg(money(Money() - sum.kw))
              .arg(sum.kwCount)
              .arg(money(sum.operations()), money(sum.plus), money(Money() - sum.minus), money(sum.state()));
    EXPECT_TRUE(report.contains(sums)) << sums.toStdString() << "\n" << report.toStdString();
    EXPECT_EQ(report.count(QStringLiteral("Stan kasy:")), 1) << report.toStdString();
    for (const char* other : {"KP 3/2026", "KP 8/2026", "NOWAK"})
        EXPECT_FALSE(report.contains(QLatin1String(other))) << other << "\n" << report.toStdString();
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
}

// A correction of -20 at 14:05 on the picker's day: a "G-" record carrying no cash document
// number, the counter of the numbers where it was; the state shows it at once and the main
// table after the window closes; the filter of numbered documents leaves it out.
TEST_F(KasState, ACorrectionIsAppendedWithoutANumber)
{
    exampleDay();
    u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
    open();
    // The main table in the order that shows the corrections (by station and day).
    u4useRange(hKasa, 3);
    g4refresh(kasMainTable);
    const std::int32_t counter = c4NextCounter(hKasa, 0);
    ib7seam::setDefault(IB7_YES);
    bool asked = false;
    onWindows([&](forms::Form& f) {
        forms::testing::FormDriver d(f);
        if (&f == kasKorektaWindow()) {
            asked = true;
            EXPECT_EQ(kasKorektaWindow()->KorCaption->caption(),
                      QString::fromUtf8("Stanowisko kasowe: KOWALSKI\nData korekty stanu: ")
                          + fm4dateText(QStringLiteral("20260114")));
            EXPECT_EQ(kasKorektaWindow()->KorOpis->text(), QStringLiteral("Korekta kasy"));
            EXPECT_EQ(kasKorektaWindow()->KorKwota->text(), QStringLiteral("0"));
            EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_correction")).isEmpty());
            d.clickAt(d.placeOf(QStringLiteral("KorKwota")));
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_End);
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_Backspace);
            d.type(QStringLiteral("KorKwota"), -1, QStringLiteral("-20"));
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
            forms::testing::settle();
            return;
        }
        dayStep(d, Qt::Key_Down);
        ib7seam::clearBoxes();
        d.key(Qt::Key_K);
        forms::testing::settle();
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title,
                  QString::fromUtf8("Czy potwierdzasz operację skorygowania stanu kasy o kwotę (-20,00) ?"));
        EXPECT_EQ(values(), lines({"0", "7,00  (1+  0-)", "(-20,00)", "", "(-13,00)"}));
    });
    ctrlS();
    ASSERT_TRUE(asked);
    const QStringList appended = kasseam::trace().filter(QStringLiteral("correction "));
    ASSERT_EQ(appended.size(), 1);
    const std::int32_t rec = appended[0].section(QLatin1Char(' '), 1).toInt();
    ASSERT_EQ(z4go(hKasa, rec), 0);
    EXPECT_EQ(z4readChars(hKasa, F_KS_TYP).trimmed(), QStringLiteral("G-"));
    EXPECT_EQ(z4readStr(hKasa, F_KS_OPIS), QStringLiteral("(14:05) Korekta kasy"));
    EXPECT_EQ(z4readChars(hKasa, F_KS_IDKP), QStringLiteral("0000000"));
    EXPECT_EQ(z4readDouble(hKasa, F_KS_KWOTA), -20.0);
    EXPECT_EQ(z4readDate(hKasa, F_KS_CDATA), QStringLiteral("20260114"));
    EXPECT_EQ(z4readDate(hKasa, F_KS_CDATAW), QStringLiteral("20260115"));
    EXPECT_EQ(z4readLong(hKasa, F_KS_STKAS), station);
    EXPECT_EQ(z4readLong(hKasa, F_KS_IDDK), 0);
    EXPECT_EQ(z4readChars(hKasa, F_KS_FLAGS).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(z4readChars(hKasa, F_KS_KW).trimmed(), a4scrambleUser().trimmed());
    EXPECT_EQ(c4NextCounter(hKasa, 0), counter);
    // The main table's new row.
    forms::Grid* g = kasWindow()->DTable1;
    int row = -1;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g4rowRecNo(kasMainTable, r) == rec) row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(g->cellText(row, g4fieldCol(kasMainTable, 35)), QStringLiteral("Got"));
    EXPECT_EQ(g->cellText(row, g4fieldCol(kasMainTable, 21)), QStringLiteral("(nd)"));
    // The filter of the documents written by hand.
    z4setFilterExpr(hKasa, QStringLiteral("IDKP>'0000000'"));
    const QList<std::int32_t> numbered = shown();
    z4setFilterExpr(hKasa, QString());
    EXPECT_FALSE(numbered.contains(rec));
    EXPECT_TRUE(numbered.contains(1));
}

// What writes nothing: an amount of 0, No to the question, the cancel button, a failing append
// (the process's file-size limit stands in for a full disk); the state stays as it was.
TEST_F(KasState, WhatWritesNoCorrection)
{
    exampleDay();
    open();
    z4flush(0);
    const QByteArray kasa = digest("KASA.DBF");
    const QString before = lines({"500,00", "120,00  (2+  1-)", "0", "", "620,00"});
    struct Case {
        const char* what;
        const char* amount;
        int button; // msgFBut of the correction
        int answer; // the confirmation
        bool full; // the disk is full
    };
    const Case cases[] = {{"zero", "0", 0, IB7_YES, false},
                          {"No", "15", 0, IB7_NO, false},
                          {"cancel", "15", 1, IB7_YES, false},
                          {"append fails", "15", 0, IB7_YES, true}};
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (const Case& c : cases) {
        ib7seam::clearBoxes();
        ib7seam::setDefault(c.answer);
        QString after;
        onWindows([&](forms::Form& f) {
            forms::testing::FormDriver d(f);
            if (&f == kasKorektaWindow()) {
                d.clickAt(d.placeOf(QStringLiteral("KorKwota")));
                d.key(QStringLiteral("KorKwota"), -1, Qt::Key_End);
                d.key(QStringLiteral("KorKwota"), -1, Qt::Key_Backspace);
                d.type(QStringLiteral("KorKwota"), -1, QString::fromLatin1(c.amount));
                if (c.full) {
                    rlimit small = saved;
                    small.rlim_cur = static_cast<rlim_t>(
                        QFileInfo(QDir(fl4.dataFolder).absolutePath() + QStringLiteral("/KASA.DBF")).size());
                    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
                }
                d.clickAt(d.placeOf(QStringLiteral("msgFBut"), c.button));
                forms::testing::settle();
                return;
            }
            d.key(Qt::Key_K);
            forms::testing::settle();
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
            after = values();
        });
        ctrlS();
        EXPECT_EQ(after, before) << c.what;
        EXPECT_TRUE(kasseam::trace().filter(QStringLiteral("correction ")).isEmpty()) << c.what;
        z4flush(0);
        EXPECT_EQ(digest("KASA.DBF"), kasa) << c.what;
    }
}

// An amount that is no number is said so and the window stays for a good one.
TEST_F(KasState, AnAmountThatIsNoNumber)
{
    open();
    ib7seam::setDefault(IB7_YES);
    ib7seam::clearBoxes();
    int shownCorrection = 0;
    QStringList boxes;
    onWindows([&](forms::Form& f) {
        forms::testing::FormDriver d(f);
        if (&f == kasKorektaWindow()) {
            ++shownCorrection;
            d.clickAt(d.placeOf(QStringLiteral("KorKwota")));
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_End);
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_Backspace);
            d.type(QStringLiteral("KorKwota"), -1, QStringLiteral("dwa"));
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
            forms::testing::settle();
            EXPECT_TRUE(f.visible());
            d.clickAt(d.placeOf(QStringLiteral("KorKwota")));
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_A, Qt::ControlModifier);
            d.type(QStringLiteral("KorKwota"), -1, QStringLiteral("12"));
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
            forms::testing::settle();
            return;
        }
        d.key(Qt::Key_K);
        forms::testing::settle();
    });
    ctrlS();
    EXPECT_EQ(shownCorrection, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QString::fromUtf8("Wpisana kwota korekty nie jest poprawną liczbą."));
    EXPECT_EQ(ib7seam::boxes()[1].title,
              QString::fromUtf8("Czy potwierdzasz operację skorygowania stanu kasy o kwotę 12,00 ?"));
    EXPECT_EQ(kasseam::trace().filter(QStringLiteral("correction ")).size(), 1);
}

} // namespace

namespace {

// The defaults window from its menu entry: "B&P bez pytania" makes the next new document a BP
// without the kind question, the ask box brings the question back, the cancel button changes
// nothing; the account is the entry of the chosen name, and the end writes the keys.
TEST_F(KasState, TheDefaultsOfNewDocuments)
{
    const int zakup = slow4addEntry(branch, 8, QStringLiteral("Zakup"), QString(), QString(), QString(), false,
                                    QString(), QString());
    slow4reload();
    open();
    kasSettings.PytanieNowy = 0;
    kasSettings.DomyslneKonto = 0;
    QStringList windows;
    QString kind;
    // What the defaults window does when it is shown next.
    std::function<void(KasParamFrm&, forms::testing::FormDriver&)> params;
    fr7seam::onShown([&](forms::Form& f) {
        forms::testing::settle();
        windows << f.name();
        forms::testing::FormDriver d(f);
        if (auto* p = dynamic_cast<KasParamFrm*>(&f)) {
            params(*p, d);
        } else if (dynamic_cast<KasEditFrm*>(&f)) {
            kind = kasDoc.kind;
            kas__CloseEditor();
        } else if (dynamic_cast<DokAskFrm*>(&f)) {
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 3));
        }
        forms::testing::settle();
    });
    auto menu = [] { fr7menuCommand(*kasWindow(), 37, QStringLiteral("M<C PARAMS><H 37>")); };
    auto newDocument = [&] {
        windows.clear();
        kind.clear();
        forms::testing::FormDriver(*kasWindow()).key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
    };
    params = [&](KasParamFrm& p, forms::testing::FormDriver& d) {
        EXPECT_EQ(p.NewDokAsk->value(), 1);
        for (forms::OptionButton* o : p.NewDokType) EXPECT_FALSE(o->enabled());
        // No account set: the group's default entry.
        EXPECT_EQ(p.KontoCombo->text(), QString::fromUtf8("Sprzedaż"));
        EXPECT_EQ(p.KontoCombo->listCount(), 3);
        EXPECT_FALSE(d.screenshot(QStringLiteral("kasa_params")).isEmpty());
        d.clickAt(d.placeOf(QStringLiteral("NewDokAsk"), -1, QPoint(8, 8)));
        forms::testing::settle();
        for (forms::OptionButton* o : p.NewDokType) EXPECT_TRUE(o->enabled());
        EXPECT_TRUE(p.NewDokType[0]->value());
        d.clickAt(d.placeOf(QStringLiteral("NewDokType"), 1, QPoint(8, 8)));
        d.key(QStringLiteral("KontoCombo"), -1, Qt::Key_Down);
        forms::testing::settle();
        EXPECT_EQ(p.KontoCombo->text(), QStringLiteral("Zakup"));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut")));
    };
    menu();
    EXPECT_EQ(kasSettings.PytanieNowy, 2);
    // The entry named so, not the first whose name begins so ("Zakupy").
    EXPECT_EQ(kasSettings.DomyslneKonto, zakup);
    newDocument();
    EXPECT_EQ(windows, QStringList({QStringLiteral("KasEdit")}));
    EXPECT_EQ(kind, QStringLiteral("K+ "));

    // Cancelled: nothing changes.
    params = [&](KasParamFrm& p, forms::testing::FormDriver& d) {
        EXPECT_EQ(p.NewDokAsk->value(), 0);
        EXPECT_TRUE(p.NewDokType[1]->value());
        EXPECT_EQ(p.KontoCombo->text(), QStringLiteral("Zakup"));
        d.clickAt(d.placeOf(QStringLiteral("NewDokType"), 2, QPoint(8, 8)));
        d.key(QStringLiteral("KontoCombo"), -1, Qt::Key_Up);
        d.clickAt(d.placeOf(QStringLiteral("msgFBut1")));
    };
    menu();
    EXPECT_EQ(kasSettings.PytanieNowy, 2);
    EXPECT_EQ(kasSettings.DomyslneKonto, zakup);

    // The ask box ticked again: the question comes back.
    params = [&](KasParamFrm& p, forms::testing::FormDriver& d) {
        d.clickAt(d.placeOf(QStringLiteral("NewDokAsk"), -1, QPoint(8, 8)));
        forms::testing::settle();
        for (forms::OptionButton* o : p.NewDokType) EXPECT_FALSE(o->enabled());
        d.clickAt(d.placeOf(QStringLiteral("msgFBut")));
    };
    menu();
    EXPECT_EQ(kasSettings.PytanieNowy, 0);
    newDocument();
    EXPECT_EQ(windows, QStringList({QStringLiteral("DokAsk")}));

    // The end writes the keys into the settings file.
    const QString ini = dir.filePath(QStringLiteral("own.ini"));
    evntS[0] = ini;
    raiseEvent(EVNT_INI_SAVE, EVSRC_INI, 0);
    EXPECT_EQ(ini::readString(ini, kKasSection, QStringLiteral("PytanieNowy"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini::readString(ini, kKasSection, QString::fromUtf8("DomyślneKonto"), QString()), QString::number(zakup));
    EXPECT_EQ(ini::readString(ini, kKasSection, QStringLiteral("NumeracjaGlobalna"), QString()), QStringLiteral("NIE"));
}

} // namespace

namespace {

// One data folder, two workstations of the same cash station: a KP that the other saved a
// moment before is counted when this one opens the window, this one's correction is counted
// there at once, and the other's correction is in this one's main table after F11.
TEST_F(KasState, AnotherWorkstationsKpAndThisOnesCorrection)
{
    // The day the test workstations keep.
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    contractor(10, 501, QStringLiteral("Hurtownia Papieru Sp. z o.o."), QStringLiteral("HURTPAP"), QString());
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeStr(branch, hDokument, F_DK_IDLAN);
    z4writeLong(101, hDokument, F_DK_IDF);
    z4writeLong(10, hDokument, F_DK_IDDK2);
    z4writeStr(QStringLiteral("F"), hDokument, F_DK_RDOK);
    z4writeStr(QStringLiteral("FV/101/2026"), hDokument, F_DK_NUMER);
    z4writeDouble(100, hDokument, F_DK_SBRUTTO);
    z4writeLong(2, hDokument, F_DK_KONTO);
    z4writeStr(QStringLiteral("NG+"), hDokument, F_DK_NALTYP);
    ASSERT_GT(z4append(hDokument), 0);
    u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
    z4flush(0);
    open();
    testsupport::PeerProcess b;
    ASSERT_TRUE(
        b.start(QStringLiteral("kasa_peer"), {dir.path(), QStringLiteral("STAN2"), QStringLiteral("KOWALSKI")}, {}));
    ASSERT_EQ(b.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(b.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    const QString saved = b.ask(QStringLiteral("save 0 K+N 10 2 40 101=40"));
    ASSERT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
    ib7seam::setDefault(IB7_YES);
    QString seen, after;
    onWindows([&](forms::Form& f) {
        forms::testing::FormDriver d(f);
        if (&f == kasKorektaWindow()) {
            d.clickAt(d.placeOf(QStringLiteral("KorKwota")));
            d.key(QStringLiteral("KorKwota"), -1, Qt::Key_A, Qt::ControlModifier);
            d.type(QStringLiteral("KorKwota"), -1, QStringLiteral("15"));
            d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
            forms::testing::settle();
            return;
        }
        seen = values();
        d.key(Qt::Key_K);
        forms::testing::settle();
        after = values();
    });
    ctrlS();
    EXPECT_EQ(seen, lines({"0", "40,00  (1+  0-)", "0", "", "40,00"}));
    EXPECT_EQ(after, lines({"15,00", "40,00  (1+  0-)", "0", "", "55,00"}));
    EXPECT_EQ(b.ask(QStringLiteral("day 20240315")),
              QStringLiteral("day %1 1 0").arg(Money::fromDouble(55).value_or(Money()).toText()));
    // The main table by stations and days: the other's correction after F11.
    u4useRange(hKasa, 3);
    g4refresh(kasMainTable);
    auto corrections = [] {
        QStringList r;
        forms::Grid* g = kasWindow()->DTable1;
        for (int row = g->fixedRows(); row < g->rows(); ++row)
            if (g->cellText(row, g4fieldCol(kasMainTable, 35)) == QLatin1String("Got"))
                r << g->cellText(row, g4fieldCol(kasMainTable, F_KS_KWOTA));
        return r;
    };
    EXPECT_EQ(corrections(), QStringList({QStringLiteral("15,00")}));
    ASSERT_EQ(b.ask(QStringLiteral("correct 20240315 -5")), QStringLiteral("corrected 0"));
    forms::testing::FormDriver main(*kasWindow());
    main.key(QStringLiteral("DTable"), 1, Qt::Key_F11);
    forms::testing::settle();
    EXPECT_EQ(corrections(), QStringList({QStringLiteral("15,00"), QStringLiteral("(-5,00)")}));
    EXPECT_EQ(b.finish(), 0);
}

} // namespace
