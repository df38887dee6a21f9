// The documents program's start and end as real processes beside a stand-in suite
// manager: the refusals in their order with their texts, a second copy, the undo journal
// at start, the settings file of a fresh installation, and two workstations starting at
// once on an empty data set.

#include "programs/Dokument/tests/dok_fixture.h"

#include "trade/T_TRANS.h"
#include "trade/texts.h"

using namespace doktest;

namespace {

class DokStart : public DokProcessTest { };

// The title of the first box that waited for an answer.
QString firstModal(const Station& s)
{
    const auto b = s.modalBoxes();
    return b.empty() ? QString() : b.front().title;
}

// A document record, then a save of the program of journal mask `mask` stopped half-way:
// the record changed under the journal, the journal never committed. The record's number.
std::int32_t halfSaved(std::int32_t mask)
{
    EXPECT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeStr(QStringLiteral("FV 1/2026"), hDokument, 11);
    const std::int32_t rec = z4append(hDokument);
    EXPECT_GT(rec, 0);
    z4flush(hDokument);
    EXPECT_EQ(tr4Begin(mask, QStringLiteral("Zapis")), 0);
    EXPECT_EQ(tr4LogRec(hDokument, rec), 0);
    z4writeStr(QStringLiteral("ZMIENIONY"), hDokument, 11);
    z4flush(hDokument);
    // The save's data in its table, as between the commit's syncs.
    EXPECT_EQ(tr4writeDataForTests(), 0);
    return rec;
}

// A cash save of the payments program on the station's local folder, stopped dead after it
// wrote its header (a workstation of its own, killed).
void killedCashSave(DokProcessTest& t, Station& s)
{
    t.seed(s, [] {
        slow4addEntry(fl4.branchId, 12, QStringLiteral("KOWALSKI"), QStringLiteral("B"), QStringLiteral("Kasa biura"),
                      QString(), false, QString(), QString());
    });
    writeFile(s.file(QStringLiteral("cash.txt")), "default OK\n");
    testsupport::PeerProcess p;
    ASSERT_TRUE(p.start(QStringLiteral("kasa_peer"), {s.prog, QStringLiteral("TEMP"), QStringLiteral("KOWALSKI")},
                        {QStringLiteral("SUITE_KILL_POINT=kasa-header:1"),
                         QStringLiteral("SUITE_IB7_SCRIPT=") + s.file(QStringLiteral("cash.txt"))}));
    ASSERT_EQ(p.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(p.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    p.send(QStringLiteral("save 0 K+N 1 1 10 1=10"));
    EXPECT_FALSE(p.readLine().has_value());
    p.waitForExit();
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

bool anyOpen(const Station& s)
{
    for (const QString& l : s.trace())
        if (l.startsWith(QStringLiteral("open "))) return true;
    return false;
}

TEST_F(DokStart, RefusalsInTheOrderOfTheirChecks)
{
    struct Case {
        const char* what;
        std::function<void(DokStart&, Station&)> prepare;
        QString faults;
        QString title; // the first box waiting for an answer holds it
        bool opened; // the tables were opened before the refusal
        QString script = QStringLiteral("default Yes\n");
    };
    const Case cases[] = {
        {"no user", [](DokStart&, Station& s) { s.noUser(); }, QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false,
         QStringLiteral("default OK\n")},
        {"no right 20", [](DokStart&, Station& s) { s.setUser(QStringLiteral("NOWAK"), rightsWithout({20})); },
         QString(),
         QStringLiteral("Operacja uruchomienia aplikacji 'DOKUMENTY' wstrzymana - niewystarczające uprawnienia "
                        "dostępu dla użytkownika!"),
         false, QStringLiteral("default OK\n")},
        {"engine", [](DokStart&, Station&) {}, QStringLiteral("engine"),
         QStringLiteral("Nie mogę zainicjować serwera danych"), false},
        {"damaged table",
         [](DokStart& t, Station& s) {
             t.seed(s);
             writeFile(s.file(QStringLiteral("DANE/KASA.DBF")), QByteArray(40, 'x'));
         },
         QString(), QStringLiteral("NIE MOGĘ OTWORZYĆ BAZY: KASA"), true},
        {"engine error", [](DokStart& t, Station& s) { t.seed(s); }, QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr -70"), true},
        {"another program's journal", [](DokStart& t, Station& s) { t.seed(s, [] { halfSaved(2); }); }, QString(),
         trtext::journalStopLedger, true},
        {"a killed cash save", [](DokStart& t, Station& s) { killedCashSave(t, s); }, QString(),
         trtext::journalStopPayments, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n));
        c.prepare(*this, s);
        s.start(c.faults, c.script);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(firstModal(s).contains(c.title)) << firstModal(s).toStdString();
        EXPECT_FALSE(s.running());
        EXPECT_EQ(anyOpen(s), c.opened);
    }
    // The user was asked for before the right was checked.
    EXPECT_TRUE(bytesOf(stations[1]->file(QStringLiteral("shell.log"))).contains("asked USERACCESS"));
    EXPECT_FALSE(bytesOf(stations[0]->file(QStringLiteral("shell.log"))).contains("asked USERFULLNAME"));
}

TEST_F(DokStart, SecondCopyActivatesTheFirstAndEndsWithoutABox)
{
    Station& s = station(QStringLiteral("ws"));
    seed(s);
    s.start();
    ASSERT_TRUE(s.up());
    const auto before = s.boxes().size();
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_IB7_LOG"), s.file(QStringLiteral("box2.log")));
    e.insert(QStringLiteral("SUITE_DOK_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("Dokument")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("box2.log"))));
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    // The first copy runs on, untouched.
    EXPECT_EQ(s.dok.state(), QProcess::Running);
    EXPECT_EQ(s.boxes().size(), before);
    EXPECT_TRUE(s.endBySuite());
    EXPECT_TRUE(s.trace().contains(QStringLiteral("end")));
}

TEST_F(DokStart, RunTimeErrorInAStepIsReportedAndTheStartGoesOn)
{
    Station& s = station(QStringLiteral("ws"));
    seed(s);
    s.start(QStringLiteral("raise=17"), QStringLiteral("OK\n"));
    ASSERT_TRUE(s.up());
    const auto boxes = s.modalBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral(" MAIN:5,Nieprawidłowe wywołanie procedury"));
    EXPECT_TRUE(s.endBySuite());
}

TEST_F(DokStart, OwnUnfinishedSaveIsRolledBack)
{
    Station& s = station(QStringLiteral("ws"));
    std::int32_t rec = 0;
    seed(s, [&rec] { rec = halfSaved(1); });
    s.start(QString(), QStringLiteral("OK\n"));
    ASSERT_TRUE(s.up());
    bool told = false;
    for (const ib7seam::Box& b : s.boxes()) told = told || b.title.startsWith(trtext::rollbackDone.left(20));
    EXPECT_TRUE(told);
    ASSERT_TRUE(s.endBySuite());
    seed(s, [rec] {
        ASSERT_EQ(z4go(hDokument, rec), 0);
        EXPECT_EQ(z4readStr(hDokument, 11).trimmed(), QStringLiteral("FV 1/2026"));
    });
}

TEST_F(DokStart, FreshSettingsFileGetsTheNumberWidthAndTheSlotsAtTheStartAndTheRestAtTheEnd)
{
    Station& s = station(QStringLiteral("ws"));
    s.start();
    ASSERT_TRUE(s.up());
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Dokumenty Solvanta");
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("SzerokośćNumeru")), QStringLiteral("44"));
    for (int i = 1; i <= 34; ++i)
        EXPECT_FALSE(ini::readString(ini, own, QStringLiteral("Wydruk_%1").arg(i)).isEmpty()) << i;
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("Wydruk_25")), QStringLiteral("t_zdg1"));
    for (const char* key : {"ParamWydruku", "MaxGotówka", "ActiveDok", "OpóźnienieWysłaniaDDE"})
        EXPECT_TRUE(ini::readString(ini, own, QString::fromUtf8(key)).isEmpty()) << key;
    EXPECT_TRUE(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")).isEmpty());
    ASSERT_TRUE(s.endBySuite());
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("ParamWydruku")), QStringLiteral("201"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("ActiveDok")), QStringLiteral("G"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("OpóźnienieWysłaniaDDE")), QStringLiteral("750"));
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")), QStringLiteral("TAK"));
}

TEST_F(DokStart, TwoWorkstationsOnAnEmptyDataSetMakeTheSharedRecordsOnce)
{
    const QString data = dir.filePath(QStringLiteral("shared/DANE"));
    QDir().mkpath(data);
    Station& a = station(QStringLiteral("a"), data);
    Station& b = station(QStringLiteral("b"), data);
    a.start();
    b.start();
    EXPECT_TRUE(a.up());
    EXPECT_TRUE(b.up());
    ASSERT_TRUE(a.endBySuite());
    ASSERT_TRUE(b.endBySuite());
    // Read back in this process from a third workstation's view of the same data.
    Station& c = station(QStringLiteral("c"), data);
    seed(
        c,
        [&] {
            auto count = [](dbHndl h, const std::function<bool()>& match) {
                int n = 0;
                for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
                    z4go(h, r);
                    if (!z4deleted(h) && match()) ++n;
                }
                return n;
            };
            auto str = [](dbHndl h, const char* f) {
                return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(f))).trimmed();
            };
            EXPECT_EQ(z4recCount(hFirmy), 2);
            EXPECT_EQ(
                count(hMagazyny, [&] { return str(hMagazyny, "IDM").toInt() == 1 && str(hMagazyny, "IDLAN") != "@"; }),
                1);
            EXPECT_EQ(count(hTowDok, [&] { return str(hTowDok, "EXSTR") == QLatin1String("FifoLifo"); }), 1);
            EXPECT_EQ(count(hTowPz, [&] { return str(hTowPz, "IDLAN") == QLatin1String("@"); }), 1);
            // Each default group once: no text of group 3 (the units) twice.
            const dbHndl sl = slow4handle();
            QStringList units;
            int dup = 0;
            for (std::int32_t r = 1; r <= z4recCount(sl); ++r) {
                z4go(sl, r);
                const QString key = z4readText(sl, 1) + z4readText(sl, 2) + z4readText(sl, 3) + z4readText(sl, 6);
                if (units.contains(key)) ++dup;
                units << key;
            }
            EXPECT_EQ(dup, 0);
            EXPECT_GT(units.size(), 20);
        },
        data);
    tradetest::expectTablesMadeOnce({a.file(QStringLiteral("box.log")), b.file(QStringLiteral("box.log"))}, data);
    // The valuation order was asked for once, on one of the two; nothing else waited but
    // the question whether to create the tables.
    QStringList asked;
    for (Station* s : {&a, &b})
        for (const ib7seam::Box& box : s->modalBoxes())
            if (!box.title.contains(QStringLiteral("Czy założyć nowe bazy"))) asked << box.title.left(24);
    EXPECT_EQ(asked,
              QStringList({QStringLiteral("Czy sprzedaż ma być real"), QStringLiteral("Wybrany został schemat F")}));
}

} // namespace
