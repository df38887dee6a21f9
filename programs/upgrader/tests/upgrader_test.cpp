// The conversion program in this process on a seeded data folder and a previous version's
// folder written by an outside dBASE library (v2folder.py): the start window and the log,
// the hand-over to memolift (the real one, a slow one, none), the notes put back, the
// sequence's machinery and its two mends; the windows photographed.

#include "programs/upgrader/Konwert.h"
#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/cm4.h"
#include "programs/upgrader/kv2.h"
#include "programs/upgrader/tests/v2tables.h"

#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"
#include "trade/tests/trade_fixture.h"
#include "ui/formseam.h"

#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

using namespace tradetest;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A table file of the folder in any letter case (a rebuilt table's name ends in ".DBF").
QString tableFile(const QString& path)
{
    const QFileInfo f(path);
    return winpath::findInFolder(f.absolutePath(), f.fileName());
}

// Each record's memo text of a table file, by record number (deleted records too).
std::map<int, QString> memos(const QString& path, int field)
{
    std::map<int, QString> m;
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    if (DATA4* d = d4open(c, QFile::encodeName(tableFile(path)).constData())) {
        for (long r = 1; r <= d4recCountDo(d); ++r) {
            d4go(d, r);
            FIELD4* f = d4fieldJVB(d, field);
            const QByteArray text(f4memoPtr(f), int(f4memoLenVB(f)));
            if (!text.isEmpty()) m[int(r)] = cp1250::toUnicode(text);
        }
    }
    code4initUndo(c);
    return m;
}

// A side table as memolift leaves it: REC and the three pieces (REC as wide as `recWidth`).
void sideTable(const QString& path, const std::vector<std::tuple<int, QString, QString, QString>>& rows,
               int recWidth = 7)
{
    CODE4* c = d4init_v();
    code4safety(c, 0);
    const FIELD4INFO fields[] = {{"REC", 'N', static_cast<unsigned short>(recWidth), 0, 0},
                                 {"M1", 'C', 200, 0, 0},
                                 {"M2", 'C', 200, 0, 0},
                                 {"M3", 'C', 200, 0, 0},
                                 {}};
    DATA4* d = d4create(c, QFile::encodeName(path).constData(), fields, nullptr);
    ASSERT_NE(d, nullptr);
    for (const auto& [rec, m1, m2, m3] : rows) {
        d4appendStartVB(d, 0);
        d4blank(d);
        f4assignLong(d4fieldJVB(d, 1), rec);
        f4assign(d4fieldJVB(d, 2), cp1250::fromUnicode(m1).constData());
        f4assign(d4fieldJVB(d, 3), cp1250::fromUnicode(m2).constData());
        f4assign(d4fieldJVB(d, 4), cp1250::fromUnicode(m3).constData());
        d4append(d);
    }
    code4initUndo(c);
}

class Conversion : public TradeFixture {
protected:
    QString v2; // the previous version's folder, with a slash
    QJsonObject written; // what v2folder.py wrote
    QString home;
    bool ended = false;

    void SetUp() override
    {
        upgResetForTests();
        TradeFixture::SetUp();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [this] { ended = true; });
        seedAll();
        fr7seam::enable();
        ib7seam::setDefault(IB7_OK);
        home = dir.filePath("home");
        QDir().mkpath(home + "/solvanta");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
        v2 = dir.filePath("v2") + '/';
        writeV2(false);
        // The program folder holds memolift, as an installation does.
        QFile::link(MEMOLIFT_EXE, dir.filePath("memolift"));
    }
    void TearDown() override
    {
        fr7seam::disable();
        upgResetForTests();
        qunsetenv("XDG_CONFIG_HOME");
        TradeFixture::TearDown();
    }
    void writeV2(bool bigUsers)
    {
        QProcess p;
        QStringList args{QStringLiteral(UPGRADER_TESTS "/v2folder.py"), v2};
        if (bigUsers) args << "--big-users";
        p.start("/usr/bin/python3", args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        written = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    QString notesOf(const char* table, int rec) const
    {
        return written["notes"].toObject()[table].toObject()[QString::number(rec)].toString();
    }
    QString handOver() const { return home + "/solvanta/MIRVA.INI"; }
    // The records of the current tables after a run on the folder.
    static std::map<const char*, long> convertedCounts()
    {
        return {{"OSOBY", 7}, {"DOKUMENT", 22}, {"TOW_HURT", 5}, {"KASA", 2}, {"ROZLICZ", 4}};
    }
    QStringList logLines() const
    {
        QStringList lines = logForm().Text1->text().split("\r\n", Qt::SkipEmptyParts);
        for (QString& l : lines) l = l.mid(6); // "HH:mm "
        return lines;
    }
    bool boxShown(const QString& title) const
    {
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.title == title) return true;
        return false;
    }
};

TEST_F(Conversion, FromTheStartWindowToTheFinalBoxAndTheLogsEnd)
{
    writeV2(true); // a users file of more than 50 000 bytes
    ASSERT_GT(bytesOf(v2 + "entry.sys").size(), 50000);
    // memolift is a real process, and a slow one: it reads its folder only once it is let
    // go, some time into the wait (the polls wait as they would).
    sysclock::useRealTime();
    QFile::remove(dir.filePath("memolift"));
    const QString go = dir.filePath("go"), seen = dir.filePath("seen");
    put(dir.filePath("memolift"),
        QStringLiteral("#!/bin/sh\n"
                       "while [ ! -e '%1' ]; do sleep 0.05; done\n"
                       "grep -i '^KatalogDanych=' '%2' > '%3'\n"
                       "exec '%4'\n")
            .arg(go, handOver(), seen, MEMOLIFT_EXE)
            .toUtf8());
    QFile::setPermissions(dir.filePath("memolift"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTimer::singleShot(700, [&] { put(go, "go"); });
    // The program's own start on the engine it starts itself.
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    ini::writeString(dir.filePath("Solvshell.ini"), "Solvanta", "KatalogDanych", dir.path() + "/DANE/");
    QDir::setCurrent(dir.path());
    // Yes to the start and to the valuation order the empty data set asks once; OK to the rest.
    ib7seam::setDefault(IB7_YES);
    fr7seam::onShown([&](forms::Form& f) {
        if (f.name() != "Konwert") return;
        auto& k = static_cast<Konwert&>(f);
        forms::testing::FormDriver d(f);
        EXPECT_EQ(k.DirData->caption(), dir.path());
        EXPECT_EQ(k.v3Dir->caption(), "Bieżące katalogi Solvanta:\r\n" + fl4.dataFolder + "\r\n" + fl4.indexFolder);
        const int row = int(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).indexOf("v2"));
        d.clickItem("DataDirList", -1, int(QDir(dir.path()).absolutePath().count('/')) + 1 + row);
        EXPECT_EQ(k.DirData->caption(), dir.filePath("v2"));
        d.screenshot("upgrader_start");
        d.click("Key", 1);
    });
    upgStart();
    EXPECT_FALSE(ended);
    // The log of a whole run, step by step.
    EXPECT_EQ(logLines(),
              QStringList({"Początek konwersji pól memo w wersji 2",
                           "Początek konwersji pól memo w wersji 3",
                           "Początek głównej części przenoszenia danych.",
                           "Przygotowanie pustych baz danych",
                           "Początek przenoszenia kontrahentów",
                           "Początek przenoszenia towarów",
                           "Początek przenoszenia magazynów",
                           "Magazyn nr 1500 (Hurtownia): numer nie mieści się w kartotece magazynów, magazyn "
                           "przeniesiony bez indeksu",
                           "Początek sprawdzania nagłówków dokumentów",
                           "Początek przenoszenia nagłówków dokumentów",
                           "Początek przenoszenia towarów z dokumentów (dost)",
                           "Początek przenoszenia towarów z dokumentów (sprz)",
                           "Tow_sprz rekord 10: nieznana stawka VAT 45, cena bez zmian",
                           "Początek przenoszenia stanów magazynowych",
                           "Początek przenoszenia stanów do rozliczeń",
                           "Początek przenoszenia dokumentów kasowych",
                           "Początek przenoszenia banków kontrahentów",
                           "Początek przenoszenia tabeli rabatów",
                           "Początek przenoszenia danych słownikowych",
                           "Początek przenoszenia nagłówków rozliczeń",
                           "Początek przenoszenia towarów z rozliczeń",
                           "Kasowanie plików indeksów",
                           "Początek reindeksacji przeniesionych danych",
                           "Zbieranie informacji o numerach IDF przesunięć międzymagazynowych",
                           "Reindeksacja zebranych informacji",
                           "Przepisywanie numerów IDF w nagłówkach dokumentów",
                           "złe idf2: MP 44/01",
                           "Przepisywanie numerów IDF w towarach do dokumentów",
                           "Budowa indeksu pomocniczego dla towarów z dokumentów",
                           "Konwersja stawek vat w towarach z dokumentów",
                           "Konwersja stawek vat w towarach z rozliczeń",
                           "Konwersja stawek vat w kartotece towarowej",
                           "Uzupełnianie danych na towarach z dokumentów",
                           "Reindeksacja bazy towarów z dokumentów",
                           "Sprawdzenie kompletności danych w Słowniku",
                           "Początek przenoszenia danych o należnościach",
                           "Należność bez numeru dokumentu pominięta: rekord 7, bez dokumentu",
                           "Odbudowanie pomocniczej bazy danych SYS",
                           "Reindeksacja SYS",
                           "Początek przeliczenia histori obrotu towarów",
                           "Diagnostyka stanów bieżących wg histori obrotu",
                           "Diagnostyka stanów z rozliczeń",
                           "---------------------",
                           "Koniec..."}));
    EXPECT_TRUE(boxShown("Konwersja zakończona... " + fm4todayText()));
    EXPECT_FALSE(boxShown("Pierwsza część konwersji danych nie została poprawnie zakończona. Czy kontynuować drugą "
                          "część ?..."));
    forms::testing::saveScreenshot(logForm(), "upgrader_log");
    // The first stage read the previous version's folder; the hand-over file names the
    // current data folder again.
    EXPECT_EQ(QString::fromUtf8(bytesOf(seen)).trimmed(), "KatalogDanych=" + dir.filePath("v2") + "\\");
    EXPECT_EQ(ini::readString(handOver(), "Solvanta", "KatalogDanych"), fl4.dataFolder);
    // Every note is back in its record, the deleted document's too; the long one cut at 600.
    EXPECT_EQ(memos(v2 + "Faktury.dbf", 24),
              (std::map<int, QString>{
                  {1, notesOf("Faktury", 1)}, {2, notesOf("Faktury", 2)}, {4, notesOf("Faktury", 4).left(600)}}));
    EXPECT_EQ(memos(v2 + "Rozlicz.dbf", 10), (std::map<int, QString>{{2, notesOf("Rozlicz", 2)}}));
    EXPECT_EQ(memos(v2 + "Osoby.dbf", 26),
              (std::map<int, QString>{{1, notesOf("Osoby", 1)}, {3, notesOf("Osoby", 3)}}));
    EXPECT_EQ(memos(v2 + "Tow_hurt.dbf", 22), (std::map<int, QString>{{2, notesOf("Tow_hurt", 2)}}));
    // The current tables were emptied and hold what the previous version's tables give, the
    // numbering masks are in the dictionary, the files copied: the users file whole.
    for (const auto& [t, n] : convertedCounts()) {
        SCOPED_TRACE(t);
        CODE4* c = d4init_v();
        code4autoOpen(c, 0);
        DATA4* d = d4open(c, QFile::encodeName(dataPath + t + ".DBF").constData());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d4recCountDo(d), n);
        code4initUndo(c);
    }
    EXPECT_EQ(bytesOf(dataPath + "Users.dbf"), bytesOf(v2 + "entry.sys"));
    EXPECT_EQ(bytesOf(dataPath + "fk.ini"), QByteArray("[FK]\r\nKonto=201\r\n"));
    EXPECT_EQ(bytesOf(dataPath + "tow_hurt.def"), bytesOf(v2 + "tow_hurt.def"));
    // Closing the log after the final message ends the program.
    forms::testing::FormDriver(logForm()).closeWindow();
    EXPECT_TRUE(ended);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

TEST_F(Conversion, AClosedLogOpensAgainEmptyAndEndsTheProgramOnlyAtTheEnd)
{
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 5)));
    logForm().ShowLog();
    upgLog("pierwsza");
    EXPECT_EQ(logForm().Text1->text(), "09:05 pierwsza\r\n");
    forms::testing::FormDriver(logForm()).closeWindow();
    EXPECT_FALSE(logForm().visible());
    EXPECT_FALSE(ended);
    upgLog("druga");
    EXPECT_TRUE(logForm().visible());
    EXPECT_EQ(logForm().Text1->text(), "");
    kv2.finished = true;
    forms::testing::FormDriver(logForm()).closeWindow();
    EXPECT_TRUE(ended);
}

TEST_F(Conversion, LeavingTheStartWindowEndsTheProgramWithNothingChanged)
{
    const QByteArray faktury = bytesOf(v2 + "Faktury.dbf");
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    fr7seam::step("Konwert click Key(0)");
    upgStart();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(logForm().visible());
    EXPECT_EQ(bytesOf(v2 + "Faktury.dbf"), faktury);
    EXPECT_FALSE(QFile::exists(handOver()));
}

TEST_F(Conversion, TheWaitForTheFirstStage)
{
    // The status another program writes during the first wait, and what the wait gives.
    struct Case {
        const char* status;
        bool done;
        std::int64_t waited;
    };
    const Case cases[]
        = {{"1", true, 300}, {" 1 ", true, 300}, {"x", false, 9000}, {"0", false, 9000}, {"", false, 9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ini::writeString(handOver(), "Konwerter", "Status", "0");
        QTimer::singleShot(0, [&] { ini::writeString(handOver(), "Konwerter", "Status", c.status); });
        const std::int64_t from = sysclock::tickMs();
        EXPECT_EQ(upgWaitForFirstStage(), c.done);
        EXPECT_EQ(sysclock::tickMs() - from, c.waited);
    }
}

TEST_F(Conversion, WithoutTheFirstStageTheUserIsAskedAndNoStopsTheRun)
{
    QFile::remove(dir.filePath("memolift"));
    const QByteArray faktury = bytesOf(v2 + "Faktury.dbf");
    Konwert k;
    k.load();
    k.DataDirList->setPath(dir.filePath("v2"));
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_NO);
    const std::int64_t from = sysclock::tickMs();
    EXPECT_FALSE(upgStartConversion(k));
    EXPECT_EQ(sysclock::tickMs() - from, 9000);
    EXPECT_TRUE(boxShown("Pierwsza część konwersji danych nie została poprawnie zakończona. Czy kontynuować drugą "
                         "część ?..."));
    EXPECT_EQ(logLines(), QStringList({"Początek konwersji pól memo w wersji 2"}));
    EXPECT_EQ(bytesOf(v2 + "Faktury.dbf"), faktury);
    EXPECT_EQ(ini::readString(handOver(), "Solvanta", "KatalogDanych"), fl4.dataFolder);
    // Nothing more runs: closing the log ends the program.
    EXPECT_TRUE(kv2.finished);
}

// A side table of a narrower layout: its open repairs it and closes every table on the
// way; the table is opened again, the side table once more, and its notes land.
TEST_F(Conversion, ASideTableRepairedAtItsOpenIsOpenedOnceMore)
{
    // The first stage as the upgrader starts it, then a side table of our own making.
    ASSERT_EQ(upgtest::liftNotes(home, v2), 0);
    sideTable(v2 + "FAKTURYM.DBF", {{1, "pierwsza", "", ""}, {3, "trzecia", "", ""}}, 5);
    for (const char* t : {"ROZLICZM", "OSOBYM", "TOW_HURM"}) QFile::remove(v2 + t + ".DBF");
    ib7seam::answer(IB7_YES); // the repair of the side table's structure
    cm4ConvertMemos(v2);
    QStringList titles;
    for (const ib7seam::Box& b : ib7seam::boxes())
        if (b.kind == QLatin1String("modal")) titles << b.title;
    EXPECT_TRUE(titles.filter("Wrong structure of 'FAKTURYM'").size() == 1) << titles.join('|').toStdString();
    EXPECT_FALSE(boxShown("Problem z otwarciem FAKTURYM"));
    EXPECT_EQ(memos(v2 + "Faktury.dbf", 24), (std::map<int, QString>{{1, "pierwsza"}, {3, "trzecia"}}));
    // The tables after it go on as before: without a side table, their box.
    EXPECT_TRUE(boxShown("Problem z otwarciem ROZLICZM"));
    EXPECT_TRUE(memos(v2 + "Rozlicz.dbf", 10).empty());
}

// The roads of the conversion that decide on a table by its name, each finding the table
// waiting as the backup of a repair stopped between its steps (renamed to .BCK beside the
// unfinished TMP_REP.DBF): the memo stage rebuilds the documents and takes their side
// table, the main part opens the source table, and no note or record is passed over.
TEST_F(Conversion, EveryRoadThatNamesATableTakesOneWaitingAsTheBackupOfAStoppedRepair)
{
    const auto stopRepair = [&](const QString& file) {
        const QString path = tableFile(v2 + file + ".DBF");
        ASSERT_FALSE(path.isEmpty()) << file.toStdString();
        put(v2 + "TMP_REP.DBF", bytesOf(path).left(300));
        QFile::remove(tableFile(v2 + file + ".BCK")); // an earlier repair's backup
        ASSERT_TRUE(QFile::rename(path, v2 + file + ".BCK"));
    };
    const std::map<int, QString> notes
        = {{1, notesOf("Faktury", 1)}, {2, notesOf("Faktury", 2)}, {4, notesOf("Faktury", 4).left(600)}};
    const struct {
        const char* road;
        const char* stopped;
        std::function<void()> run;
    } roads[] = {
        {"memo stage, the documents", "Faktury",
         [&] {
             cm4ConvertMemos(v2);
             EXPECT_EQ(memos(v2 + "Faktury.dbf", 24), notes);
         }},
        {"memo stage, their side table", "FAKTURYM",
         [&] {
             cm4ConvertMemos(v2);
             EXPECT_FALSE(boxShown("Problem z otwarciem FAKTURYM"));
             EXPECT_EQ(memos(v2 + "Faktury.dbf", 24), notes);
         }},
        {"main part, the source table", "Faktury",
         [&] {
             kv2.source = v2;
             dbHndl h = kv2OpenSource("Faktury");
             ASSERT_NE(h, 0);
             EXPECT_EQ(z4recCount(h), written["documents"].toInt());
             fl4close(h);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_EQ(upgtest::liftNotes(home, v2), 0);
        stopRepair(r.stopped);
        ib7seam::clearBoxes();
        r.run();
        EXPECT_TRUE(boxShown(QStringLiteral("Naprawa bazy '%1.DBF' została przerwana.").arg(r.stopped)));
        EXPECT_TRUE(tableFile(v2 + "TMP_REP.DBF").isEmpty());
        z4closeAll();
    }
}

TEST_F(Conversion, TheNotesGoBackFromTheSideTablesByRecordNumber)
{
    // The first stage as the upgrader starts it, then side tables of our own making.
    ASSERT_EQ(upgtest::liftNotes(home, v2), 0);
    ASSERT_EQ(ini::readString(handOver(), "Konwerter", "Status"), "1");
    const QString a200 = QString(198, 'a') + "  ";
    sideTable(v2 + "FAKTURYM.DBF",
              {
                  {2, "notatka usuniętego dokumentu", "", ""}, // a deleted record's note
                  {1, a200, "  b", "c  "}, // blanks where the pieces meet go
                  {3, "pierwsza", "", ""},
                  {3, "druga", "", ""}, // the later one wins
                  {0, "zero", "", ""},
                  {written["documents"].toInt() + 1, "poza tabelą", "", ""}, // beyond the last record
              });
    sideTable(v2 + "ROZLICZM.DBF", {});
    QFile::remove(v2 + "OSOBYM.DBF"); // no side table: the contractors keep empty notes
    cm4ConvertMemos(v2);
    EXPECT_EQ(
        memos(v2 + "Faktury.dbf", 24),
        (std::map<int, QString>{{1, QString(198, 'a') + "  bc"}, {2, "notatka usuniętego dokumentu"}, {3, "druga"}}));
    EXPECT_TRUE(memos(v2 + "Rozlicz.dbf", 10).empty());
    EXPECT_TRUE(memos(v2 + "Osoby.dbf", 26).empty());
    EXPECT_TRUE(boxShown("Problem z otwarciem OSOBYM"));
    EXPECT_EQ(memos(v2 + "Tow_hurt.dbf", 22), (std::map<int, QString>{{2, notesOf("Tow_hurt", 2)}}));
    // The tables keep their records in place, the deleted ones deleted; the goods' optional
    // field as wide as the definition file says, 1 where it is silent.
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    DATA4* d = d4open(c, QFile::encodeName(tableFile(v2 + "Faktury.dbf")).constData());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4recCountDo(d), written["documents"].toInt());
    for (long r = 1; r <= 5; ++r) {
        d4go(d, r);
        EXPECT_EQ(d4deleted(d) != 0, r == 2) << r;
        EXPECT_EQ(f4long(d4fieldJVB(d, 1)), r == 3 ? -3 : r);
    }
    DATA4* goods = d4open(c, QFile::encodeName(tableFile(v2 + "Tow_hurt.dbf")).constData());
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(f4len(d4fieldJVB(goods, 24)), 12);
    EXPECT_EQ(f4len(d4fieldJVB(goods, 25)), 1);
    d4close(d);
    d4close(goods);
    // Each table has its index again with every tag of the previous version: 7 + 4 + 10 + 8.
    // A tag's first key is found again by a seek in that tag.
    int tags = 0;
    for (const char* name : {"Faktury", "Rozlicz", "Osoby", "Tow_hurt"}) {
        SCOPED_TRACE(name);
        DATA4* t = d4open(c, QFile::encodeName(tableFile(v2 + QLatin1String(name) + ".dbf")).constData());
        ASSERT_NE(t, nullptr);
        // The data layer names the index file in capitals.
        const QString cdx = v2 + QString::fromLatin1(name).toUpper() + ".CDX";
        EXPECT_NE(i4open(t, QFile::encodeName(cdx).constData()), nullptr) << cdx.toStdString();
        QStringList have;
        for (TAG4* tag = d4tagNext(t, nullptr); tag; tag = d4tagNext(t, tag))
            have << QString::fromLatin1(t4alias(tag)).toUpper();
        QStringList want;
        // A compound index keeps ten characters of a tag's name.
        for (const dbTagDef& def : cm4Tags(QLatin1String(name))) want << def.name.toUpper().left(10);
        have.sort();
        want.sort();
        EXPECT_EQ(have, want);
        tags += int(have.size());
        for (const dbTagDef& def : cm4Tags(QLatin1String(name))) {
            TAG4* tag = d4tag(t, def.name.toLatin1().constData());
            EXPECT_NE(tag, nullptr) << def.name.toStdString();
            if (!tag) continue;
            d4tagSelect(t, tag);
            if (d4top(t) != 0) continue; // no record passes the tag's filter
            const long rec = d4recNo(t);
            char key[256];
            char type = 0;
            const int len = t7key_value(tag, key, int(sizeof key), &type);
            EXPECT_GT(len, 0) << def.name.toStdString();
            EXPECT_EQ(d4seek(t, key), 0) << def.name.toStdString();
            EXPECT_EQ(d4recNo(t), rec) << def.name.toStdString();
        }
        d4close(t);
    }
    EXPECT_EQ(tags, 29);
    code4initUndo(c);
    // The data folder and the index folder are the current ones again.
    EXPECT_EQ(fl4.dataFolder, dir.path() + "\\DANE\\");
    EXPECT_EQ(fl4.indexFolder, fl4.dataFolder);
}

// A plain table of the previous version: NAZWA C 20 and IDT N 7, the second record deleted.
void sourceTable(const QString& path, int records)
{
    CODE4* c = d4init_v();
    code4safety(c, 0);
    const FIELD4INFO fields[] = {{"NAZWA", 'C', 20, 0, 0}, {"IDT", 'N', 7, 0, 0}, {}};
    DATA4* d = d4create(c, QFile::encodeName(path).constData(), fields, nullptr);
    ASSERT_NE(d, nullptr);
    for (int r = 1; r <= records; ++r) {
        d4appendStartVB(d, 0);
        d4blank(d);
        d4recall(d);
        f4assign(d4fieldJVB(d, 1), QByteArray("Towar ").append(QByteArray::number(r)).constData());
        f4assignLong(d4fieldJVB(d, 2), r == 3 ? 0 : r);
        d4append(d);
        if (r == 2) d4delete(d);
    }
    code4initUndo(c);
}

TEST_F(Conversion, TheTableStepPattern)
{
    EXPECT_EQ(cm4SideName("Faktury"), "FAKTURYM");
    EXPECT_EQ(cm4SideName("Tow_hurt"), "TOW_HURM");
    struct Step {
        std::int32_t count, step;
    };
    for (const Step& s :
         {Step{0, 1}, Step{1, 1}, Step{99, 1}, Step{149, 1}, Step{150, 2}, Step{1000, 10}, Step{12345, 123}})
        EXPECT_EQ(kv2ProgressStep(s.count), s.step) << s.count;
    fl4closeAll();
    kv2.source = v2;
    logForm().ShowLog();
    sourceTable(v2 + "towary.dbf", 4);
    sourceTable(v2 + "pusta.dbf", 0);
    const auto goods = [] {
        dbHndl h = 0;
        dbf4openTowHurt(h, 0);
        const std::int32_t n = z4recCount(h);
        fl4close(h);
        return n;
    };
    struct Case {
        const char* source;
        std::int32_t converted;
        std::vector<QString> updates; // the progress box's descriptions
        QString box; // a message shown
    };
    const Case cases[] = {
        // Under 100 records: an update after every record; the deleted record and the one
        // the step does not accept are not written.
        {"towary", 2, {"Zrobione 1 z 4", "Zrobione 2 z 4", "Zrobione 3 z 4", "Zrobione 4 z 4"}, ""},
        {"pusta", 0, {}, ""},
        {"Osoby", 0, {}, "Problem z otwarciem pliku źródłowego Osoby"}, // no contractors table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ib7seam::clearBoxes();
        const std::int32_t before = goods();
        const Kv2Table step{"Początek przenoszenia towarów", "Konwersja kartoteki towarowej.", c.source, "TOW_HURT"};
        const std::int32_t word = fileOptions;
        const std::int32_t converted = kv2CopyTable(
            step, [](dbHndl s) { return z4readLong(s, 2) > 0; },
            [](dbHndl s, dbHndl t) { z4writeStr(z4readStr(s, 1), t, 4); });
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(fileOptions, word); // the sources' and target's options given back
        EXPECT_EQ(goods(), before + c.converted);
        std::vector<QString> updates;
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.description.startsWith("Zrobione")) updates.push_back(b.description);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(c.box.isEmpty(), !boxShown(c.box));
    }
    EXPECT_EQ(logLines(), QStringList(3, "Początek przenoszenia towarów"));
}

TEST_F(Conversion, TheFilesTheSequenceCopiesAndDeletes)
{
    kv2.source = v2;
    // A text file up to its first zero byte, and never more than 50 000 bytes.
    put(v2 + "extra.ini", QByteArray(60000, 'a'));
    kv2CopyFile("extra.ini", "fk.ini");
    EXPECT_EQ(bytesOf(dataPath + "fk.ini"), QByteArray(50000, 'a'));
    put(v2 + "extra.ini", QByteArray("przed\0po", 8));
    kv2CopyFile("extra.ini", "fk.ini");
    EXPECT_EQ(bytesOf(dataPath + "fk.ini"), "przed");
    // The users file whole, into the file the suite manager reads, in its letter case.
    put(dataPath + "USERS.DBF", "stary");
    put(v2 + "entry.sys", QByteArray("USR1\0\0\x01\x02", 8) + QByteArray(60000, '\0') + "koniec");
    kv2CopyUsers();
    EXPECT_EQ(bytesOf(dataPath + "USERS.DBF"), bytesOf(v2 + "entry.sys"));
    EXPECT_FALSE(QFile::exists(dataPath + "Users.dbf"));
    // The index files go, in any letter case; nothing else.
    fl4closeAll();
    for (const char* f : {"A.CDX", "b.cdx", "c.Cdx", "d.idx", "e.cdx.bak", "f.dbf"}) put(dataPath + f, "x");
    kv2DropIndexes();
    QStringList left = QDir(dataPath).entryList({"a.*", "b.*", "c.*", "d.*", "e.*", "f.*"}, QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"d.idx", "e.cdx.bak", "f.dbf"}));
}

TEST_F(Conversion, TheDefaultNumberingMasks)
{
    // An entry of the previous version comes with an empty name and gives way to the default;
    // an entry of another branch stays. The masks missing after the gap before 19 come
    // under their own numbers.
    slow4putEntry(fl4.branchId, 30, 1, "", "F #N", "", "", false);
    slow4putEntry("C", 30, 1, "", "F #N", "", "", false);
    for (int n = 2; n <= 28; ++n) {
        ASSERT_EQ(slow4seekNr(fl4.branchId, 30, n), 0);
        if (n == 19)
            z4writeStr("", slow4handle(), 6);
        else
            z4delete(slow4handle());
        z4flush(slow4handle());
    }
    ASSERT_NE(slow4seekNr(fl4.branchId, 30, 2), 0);
    hSlownik = slow4handle();
    kv2NumberingDefaults();
    constexpr int text1 = 6, mask = 7;
    EXPECT_EQ(slow4groupSize(fl4.branchId, 30), 28);
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 1, text1), "Faktury Vat");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 1, mask), "FV #N/#R");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 2, mask), "KF #N/#R");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 17, text1), "Żądania zwrotu");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 19, mask), "RO #N/#G/#R");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 20, mask), "kp #N/#S/#R");
    EXPECT_EQ(slow4getText(fl4.branchId, 30, 28, mask), "SpN #N/#G/#R");
    EXPECT_EQ(slow4getText("C", 30, 1, mask), "F #N");
}

TEST_F(Conversion, ATableHeldOpenElsewhereStopsTheRunBeforeAnyStep)
{
    fl4closeAll();
    testsupport::PeerProcess holder(QStringLiteral("table_holder"), {dataPath + "DOKUMENT.DBF", "0"});
    ASSERT_EQ(holder.readLine().value_or(""), "open");
    const QByteArray before = bytesOf(dataPath + "DOKUMENT.DBF");
    bool stepRan = false;
    for (auto& step : kv2Steps().tables) step = [&] { stepRan = true; };
    ib7seam::setDefault(IB7_YES);
    kv2Run(v2);
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(bytesOf(dataPath + "DOKUMENT.DBF"), before);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith("Nie można usunąć plików: DOKUMENT.DBF"));
    EXPECT_FALSE(boxShown("Konwersja zakończona... " + fm4todayText()));
    EXPECT_TRUE(kv2.finished);
    // Once the other program has let go, the next run empties the tables and goes through.
    holder.finish();
    ib7seam::clearBoxes();
    kv2.finished = false;
    kv2Run(v2);
    EXPECT_TRUE(stepRan);
    EXPECT_TRUE(boxShown("Konwersja zakończona... " + fm4todayText()));
}

TEST_F(Conversion, AKilledConversionRunsAgainToTheEndOfAnUninterruptedOne)
{
    // The program as installed: its own folder with memolift and the settings naming this
    // data folder; started in the previous version's folder, which its folder list shows.
    const QString prog = dir.filePath("program");
    QDir().mkpath(prog);
    for (const QString& exe : {QStringLiteral(UPGRADER_EXE), QStringLiteral(MEMOLIFT_EXE)})
        ASSERT_EQ(::link(QFile::encodeName(exe).constData(),
                         QFile::encodeName(prog + '/' + QFileInfo(exe).fileName()).constData()),
                  0);
    ini::writeString(prog + "/Solvshell.ini", "Solvanta", "KatalogDanych", dir.path() + "/DANE/");
    put(dir.filePath("steps.txt"), "Konwert click Key(1)\n");
    put(dir.filePath("answers.txt"), "default Yes\n");
    const QStringList tables = {"Faktury", "Rozlicz", "Osoby", "Tow_hurt"};
    sysclock::useRealTime();
    fl4closeAll();
    // The current tables as the next run must leave them: those of an uninterrupted run.
    const auto nextRun = [&] {
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_YES);
        upgResetForTests();
        Konwert k;
        k.load();
        k.DataDirList->setPath(dir.filePath("v2"));
        EXPECT_TRUE(upgStartConversion(k));
        EXPECT_TRUE(boxShown("Konwersja zakończona... " + fm4todayText()));
        z4closeAll();
        std::map<QString, std::vector<upgtest::Row>> current;
        for (const char* t : {"OSOBY", "TOW_DOK", "DOKUMENT", "TOW_HURT", "TOW_ROZ", "ROZLICZ", "MAGAZYNY", "BANKI",
                              "RABATY", "KASA", "TOW_MAG", "TOW_PZ", "SLOWNIK"})
            current[t] = upgtest::rowsOf(dataPath + t + ".DBF");
        return current;
    };
    const auto uninterrupted = nextRun();
    // Killed inside the rebuild of the documents (the first table rebuilt: three of its
    // records in the new table), in the memo stage (the documents rebuilt, their notes not yet
    // back) and in the main sequence (the current tables emptied); and the files a kill inside
    // the rebuild leaves laid down by hand: the lifted table renamed to TMP_REP.DBF, the new
    // one begun and cut short.
    // Killed as well inside the documents' step (the fifth header being appended), inside the
    // renumbering of the transfers (the first pair renumbered) and inside the receivables (the
    // first written): the next run ends with the records of the uninterrupted one, field by field.
    // And inside the exchange that puts the rebuilt documents table in place, the lifted table
    // waiting as its backup (its first step; its second moves no memo, the lifted table has
    // none) and with the new memo under the table's name (its last step): the next run's
    // first stage and its memo stage take the backup for the table, and every note is whole.
    for (const char* point :
         {"repair-record:3", "memo-rebuilt:1", "conversion-emptied:1", "inside-rebuild", "document-header:5",
          "transfer-renumbered:1", "receivable-written:1", "repair-exchange:1", "repair-exchange:3"}) {
        SCOPED_TRACE(point);
        QDir(v2).removeRecursively();
        writeV2(false);
        std::map<QString, QByteArray> originals;
        for (const QString& t : tables)
            for (const char* ext : {".dbf", ".dbt"}) originals[t + ext] = bytesOf(v2 + t + ext);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home);
        env.insert("SUITE_FORM_SCRIPT", dir.filePath("steps.txt"));
        env.insert("SUITE_IB7_SCRIPT", dir.filePath("answers.txt"));
        if (qstrcmp(point, "inside-rebuild") == 0) {
            // The first stage has run; the rebuild of the documents stopped dead.
            ini::writeString(handOver(), "Solvanta", "KatalogDanych", v2);
            run.setProcessEnvironment(env);
            run.start(prog + "/memolift", {});
            ASSERT_TRUE(run.waitForFinished(60000));
            ASSERT_EQ(run.exitCode(), 0);
            ASSERT_TRUE(QFile::rename(v2 + "Faktury.dbf", v2 + "TMP_REP.DBF"));
            put(v2 + "Faktury.DBF", bytesOf(v2 + "TMP_REP.DBF").left(700));
        } else {
            env.insert("SUITE_KILL_POINT", point);
            run.setProcessEnvironment(env);
            run.setWorkingDirectory(dir.filePath("v2"));
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(prog + "/upgrader", {});
            ASSERT_TRUE(run.waitForFinished(240000));
            ASSERT_EQ(run.exitStatus(), QProcess::CrashExit);
        }
        if (qstrcmp(point, "repair-record:3") == 0) {
            // The kill landed inside the rebuild of the documents: the lifted table is still
            // whole under its own name, the new one begun under the temporary name beside
            // it; nothing was saved as done.
            CODE4* c = d4init_v();
            code4autoOpen(c, 0);
            DATA4* lifted = d4open(c, QFile::encodeName(tableFile(v2 + "Faktury.dbf")).constData());
            ASSERT_NE(lifted, nullptr);
            EXPECT_EQ(d4recCountDo(lifted), written["documents"].toInt());
            code4initUndo(c);
            EXPECT_TRUE(QFile::exists(tableFile(v2 + "TMP_REP.DBF")));
            EXPECT_FALSE(QFile::exists(tableFile(v2 + "Faktury.BCK")));
        }
        // The previous version's tables are all there as they were, kept beside the lifted ones.
        for (const QString& t : tables) {
            EXPECT_EQ(bytesOf(tableFile(v2 + t + ".V2")), originals[t + ".dbf"]) << t.toStdString();
            EXPECT_EQ(bytesOf(v2 + t + ".dbt"), originals[t + ".dbt"]) << t.toStdString();
        }
        // The next run, in this process, ends as an uninterrupted one.
        const auto current = nextRun();
        for (const auto& [t, rows] : uninterrupted) {
            SCOPED_TRACE(t.toStdString());
            ASSERT_EQ(current.at(t).size(), rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(current.at(t)[r], rows[r]) << "record " << r + 1;
        }
        EXPECT_EQ(memos(v2 + "Faktury.dbf", 24),
                  (std::map<int, QString>{
                      {1, notesOf("Faktury", 1)}, {2, notesOf("Faktury", 2)}, {4, notesOf("Faktury", 4).left(600)}}));
        EXPECT_EQ(memos(v2 + "Osoby.dbf", 26),
                  (std::map<int, QString>{{1, notesOf("Osoby", 1)}, {3, notesOf("Osoby", 3)}}));
        EXPECT_EQ(memos(v2 + "Rozlicz.dbf", 10), (std::map<int, QString>{{2, notesOf("Rozlicz", 2)}}));
        EXPECT_EQ(memos(v2 + "Tow_hurt.dbf", 22), (std::map<int, QString>{{2, notesOf("Tow_hurt", 2)}}));
        EXPECT_TRUE(tableFile(v2 + "TMP_REP.DBF").isEmpty()); // no unfinished rebuild left
        CODE4* c = d4init_v();
        code4autoOpen(c, 0);
        for (const auto& [t, n] : convertedCounts()) {
            DATA4* d = d4open(c, QFile::encodeName(dataPath + t + ".DBF").constData());
            ASSERT_NE(d, nullptr) << t;
            EXPECT_EQ(d4recCountDo(d), n) << t;
        }
        DATA4* f = d4open(c, QFile::encodeName(tableFile(v2 + "Faktury.dbf")).constData());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(d4recCountDo(f), written["documents"].toInt());
        code4initUndo(c);
        z4closeAll();
    }
}

} // namespace
