// The index rebuild program: its run on a data folder made by the suite's own open
// procedures, its log byte for byte with the clock set, the kept logs, the command line,
// the header check before any index, and a second workstation that holds a table open
// (every attempt fails; or it lets go midway and the table is rebuilt).

#include "programs/Reindex/RI_MAIN.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>
#include <map>
#include <unistd.h>

namespace {

// A missing file reads as empty, the same as a file with no bytes, so tests that care check
// existence separately.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Returns from this helper alone on failure, which is why the function has to be void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class Reindex : public ::testing::Test {
protected:
    // Beside the program, so that the program can be linked into it as its folder.
    QTemporaryDir dir{QFileInfo(QStringLiteral(REINDEX_EXE)).absolutePath() + QStringLiteral("/ri-XXXXXX")};
    // Both end in a slash, so file names are appended directly.
    QString data, index; // POSIX paths of the data and index folders
    // Calls of the end hook; it is registered to count here, where the real program's hook would
    // end the process.
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        // Program state is global to the process, so what an earlier test left is cleared before
        // anything is registered.
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [this] { ++ends; });
        fw7install({fw7MessageBox});
        // From here boxes are recorded and answered by the test instead of waiting for a person.
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK); // the information boxes
        a4setAllRights();
        data = dir.filePath("DANE/");
        index = dir.filePath("INDEKSY/");
        QDir().mkpath(data);
        QDir().mkpath(index);
        // Written before riStart, which reads it. The two-argument arg() gives data and indexes
        // different folders, so index files can be compared without the tables among them.
        writeFile(dir.filePath("Solvshell.ini"),
                  cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%2\\\r\n")
                                          .arg(dir.filePath("DANE"), dir.filePath("INDEKSY"))));
        fl4setProgramFolder(dir.path());
        // Settings, table list and engine state are globals too, and are put back to their initial
        // values before the start.
        fl4 = fl4Settings{};
        dbListReset();
        db4stateResetAll();
        // A set clock stands still except for the pauses, which move it on; that makes log stamps
        // predictable to the second.
        sysclock::setNow(QDateTime(QDate(2026, 3, 5), QTime(7, 30, 15)));
        riStart();
        ASSERT_NE(dbEngine, nullptr);
        // Has to come last, since the open procedures need the settings and the engine.
        makeTables();
    }
    void TearDown() override
    {
        // The observer may hold references to locals of the test that has just ended, so it goes
        // first.
        riSetAttemptObserver(nullptr);
        riEnd();
        ib7seam::disable();
        sysclock::useRealTime();
    }

    // Four tables of the suite, made by their open procedures, three lines in TOW_DOK.
    void makeTables()
    {
        // Keeps the earlier options, which are put back once the tables are made.
        const std::int32_t before = fl4optPut(FL4_NOBOX | FL4_QUIET);
        const std::pair<dbHndl (*)(dbHndl&, int), dbHndl*> opens[] = {{dbf4openTowHurt, &hTowHurt},
                                                                      {dbf4openDokument, &hDokument},
                                                                      {dbf4openTowDok, &hTowDok},
                                                                      {dbf4openOsoby, &hOsoby}};
        for (const auto& [open, h] : opens) {
            // One call may leave the handle at 0, so the open is repeated, at most five times,
            // until it is set.
            for (int pass = 0; pass < 5 && *h == 0; ++pass) open(*h, 0);
            ASSERT_NE(*h, 0);
            fl4closeAll(); // a later make closes every table: one at a time
            *h = 0;
        }
        for (int pass = 0; pass < 5 && hTowDok == 0; ++pass) dbf4openTowDok(hTowDok, 0);
        ASSERT_NE(hTowDok, 0);
        // Three records whose first two fields are "B" and 1000001 to 1000003, the values a test
        // later seeks as one key.
        for (int i = 1; i <= 3; ++i) {
            ASSERT_GT(z4appendBlank(hTowDok), 0);
            z4writeStr("B", hTowDok, 1);
            z4writeStr(QString::number(1000000 + i), hTowDok, 2);
            ASSERT_EQ(z4flush(hTowDok), 0);
        }
        fl4closeAll();
        // The handles are reset by hand, because the open loops run only while a handle is 0.
        hTowHurt = hDokument = hTowDok = hOsoby = 0;
        fl4optPut(before);
    }

    // The index files and their bytes.
    std::map<QString, QByteArray> indexes()
    {
        // Keyed by file name, so comparing two maps checks both which index files exist and every
        // byte in them. The filter leaves out the logs in the same folder.
        std::map<QString, QByteArray> out;
        for (const QString& f : QDir(index).entryList({"*.CDX"}, QDir::Files)) out[f] = bytesOf(index + f);
        return out;
    }

    static bool anyBox(const QString& text)
    {
        for (const auto& b : ib7seam::boxes())
            if (b.title.contains(text) || b.description.contains(text)) return true;
        return false;
    }

    // The log a run of the four tables writes, with the clock standing.
    QString expectedLog(const QString& date, const QString& time)
    {
        const QString ix = fl4.indexFolder;
        QString s = "Raport z reindeksacji baz danych pakietu SOLVANTA\r\n\r\n Data rozpoczecia " + date + "  godz. "
            + time + "\r\n\r\n";
        // In the order of ri_Tables, with the record counts makeTables leaves. The other tables in
        // that list have no data file and so no log lines.
        for (const auto& [name, count] : std::initializer_list<std::pair<const char*, int>>{
                 {"TOW_HURT", 0}, {"DOKUMENT", 0}, {"TOW_DOK", 3}, {"OSOBY", 0}}) {
            const QString file = ix + name + ".CDX";
            s += QString(77, '-') + "\r\n" + date + "  " + time + "  Reindeksacja     " + file + "\r\n";
            // The size is read from the disk when this is called, so call it after the run and
            // before the indexes change again.
            s += date + "  " + time + "  (OK) ilosc rekordow " + QString::number(count) + "   rozmiar pliku "
                + QString::number(QFileInfo(index + name + ".CDX").size()) + "\r\n";
        }
        s += "\r\n" + QString(77, '=') + "\r\n Data zakonczenia " + date + "  godz. " + time + "\r\n";
        return s;
    }
};

TEST_F(Reindex, LogByteForByteAndTheSecondRunKeepsItTheThirdReplacesIt)
{
    EXPECT_EQ(fl4.indexFolder, dir.filePath("INDEKSY") + "\\"); // the folders of the settings reader
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    const QByteArray first = bytesOf(index + "reindex.log");
    // No KPIR, TEXT, SLOWNIK ...: no lines for them.
    EXPECT_EQ(QString::fromLatin1(first), expectedLog("03-05-2026", "07:30:15"));
    // The closing box alone, as NOASK keeps the question from being shown.
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Reindeksacja baz danych SOLVANTA zakończona pomyślnie!");
    // The first run finds no earlier log to keep.
    EXPECT_FALSE(QFileInfo::exists(index + "reindex.001"));
    // Every tag works again: TOW_DOK by its first tag.
    dbHndl h = 0;
    fl4optPut(FL4_NOBOX | FL4_QUIET);
    ASSERT_NE(dbf4openTowDok(h, 0), 0);
    // The key joins the first two fields, "B" and "1000002", which makes it the second record of
    // makeTables; 0 means found.
    EXPECT_EQ(z4seek(h, "TDokIdf", "B1000002"), 0);
    fl4closeAll();
    hTowDok = 0;

    // A new date and time make the second log differ from the first, so the kept copy cannot be
    // mistaken for it.
    sysclock::setNow(QDateTime(QDate(2026, 3, 6), QTime(23, 59, 58)));
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    const QByteArray second = bytesOf(index + "reindex.log");
    EXPECT_EQ(QString::fromLatin1(second), expectedLog("03-06-2026", "23:59:58"));
    EXPECT_EQ(bytesOf(index + "reindex.001"), first);
    sysclock::setNow(QDateTime(QDate(2026, 3, 7), QTime(1, 2, 3)));
    // Only one older log is kept: the third run moves the second into reindex.001 and the first is
    // gone. The lower case spelling is accepted as well.
    ASSERT_EQ(ri_Run("noask"), RI_DONE);
    EXPECT_EQ(bytesOf(index + "reindex.001"), second);
}

TEST_F(Reindex, OnlyNoaskSkipsTheQuestionAndNoTouchesNothing)
{
    struct Case {
        const char* line;
        bool asks;
    };
    // The argument must be NOASK alone, in any case; an extra word, an empty line or another word
    // brings the question.
    const Case cases[] = {{"noask", false}, {"NOASK x", true}, {"", true}, {"ASK", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Removed for each case, so that its presence afterwards tells whether this very run
        // opened the log.
        QFile::remove(index + "reindex.log");
        const auto before = indexes();
        ib7seam::clearBoxes();
        // Queued only where a question is expected; elsewhere the closing box takes the default
        // OK.
        if (c.asks) ib7seam::answer(IB7_NO);
        const riResult r = ri_Run(c.line);
        // Stops the test before the first element of an empty list would be read.
        ASSERT_FALSE(ib7seam::boxes().empty());
        const ib7seam::Box& first = ib7seam::boxes()[0];
        if (!c.asks) {
            EXPECT_EQ(r, RI_DONE);
            EXPECT_TRUE(QFileInfo::exists(index + "reindex.log"));
            continue;
        }
        EXPECT_EQ(r, RI_DECLINED);
        EXPECT_EQ(first.title, "Czy rozpocząć reindeksację baz danych SOLVANTA?");
        EXPECT_EQ(first.buttons, QStringList({"Yes", "No"}));
        EXPECT_TRUE(first.description.contains("w katalogu " + fl4.indexFolder + " (*.CDX). Procedura"));
        EXPECT_TRUE(first.description.endsWith("\r\n\r\nProcedury reindeksacji nie można będzie przerwać w trakcie "
                                               "jej wykonywania."));
        EXPECT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(index + "reindex.log"));
        // Declining must leave every index byte as it was, not merely keep the files in place.
        EXPECT_EQ(indexes(), before);
    }
}

TEST_F(Reindex, ANonTableDataFileStopsItBeforeAnyIndexADamagedLockTableIsDeleted)
{
    // A lock table that is no table: deleted, and the run goes on.
    writeFile(data + "LOCK.DBF", QByteArray(64, 'x'));
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    EXPECT_FALSE(QFileInfo::exists(data + "LOCK.DBF"));

    // The run above wrote a log; with it gone, finding none below proves the second run stopped
    // before opening one.
    QFile::remove(index + "reindex.log");
    const auto before = indexes();
    // Two bad files at once, to see that the check goes through the whole list and names both in a
    // single box.
    writeFile(data + "DOKUMENT.DBF", QByteArray("To nie jest tabela, tylko tekst w pliku DBF.").repeated(4));
    writeFile(data + "ROZLICZ.DBF", QByteArray(64, '\x07'));
    ib7seam::clearBoxes();
    EXPECT_EQ(ri_Run("NOASK"), RI_BAD_FILE);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    // The labels appear in the order of the check list, each with its trailing blank, and ROZLICZ
    // under the label the program gives it.
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(
        "UWAGA: wykryty został błąd w formacie pliku z danymi SOLVANTA ( DOKUMENT ROLICZ ). Program diagnostyczny "
        "nie potrafi naprawić tego błędu."));
    EXPECT_FALSE(QFileInfo::exists(index + "reindex.log"));
    EXPECT_EQ(indexes(), before);
}

// A lock table another workstation still has open when its header is found damaged: it
// cannot be deleted and stays as it is, and every table is rebuilt all the same.
TEST_F(Reindex, ADamagedLockTableHeldOpenElsewhereStaysAndTheRunGoesOn)
{
    {
        // The row with a null name ends the field list for d4create.
        const FIELD4INFO fields[] = {{"SEKCJA", 'N', 3, 0, 0}, {"OPIS", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
        CODE4* c = d4init_v();
        DATA4* d = d4create(c, QFile::encodeName(data + "LOCK.DBF").constData(), fields, nullptr);
        ASSERT_NE(d, nullptr);
        d4close(d);
        // The table is closed and this engine released before the holder starts, so the other
        // process is the only one with it open.
        code4initUndo(c);
    }
    testsupport::PeerProcess holder(QStringLiteral("table_holder"), {data + "LOCK.DBF", "0"});
    // Waits for the holder's word that the table is open; without it the run could get there
    // first.
    ASSERT_EQ(holder.readLine().value_or(""), "open");
    QByteArray damaged = bytesOf(data + "LOCK.DBF");
    // The header is damaged only now, because the holder first needs a proper table to open.
    // Truncating and rewriting keeps the same file on disk, so the holder's open handle still
    // belongs to it.
    damaged[0] = '\x01'; // no table's version byte
    writeFile(data + "LOCK.DBF", damaged);
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    // Equal bytes show that the file was neither deleted nor made anew.
    EXPECT_EQ(bytesOf(data + "LOCK.DBF"), damaged);
    const QString log = QString::fromLatin1(bytesOf(index + "reindex.log"));
    // One success for each of the four tables makeTables left.
    EXPECT_EQ(log.count("  (OK) "), 4);
    EXPECT_FALSE(log.contains("(!!?)"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Reindeksacja baz danych SOLVANTA zakończona pomyślnie!");
}

TEST_F(Reindex, ATableHeldByAnotherWorkstationFailsTwentyTimesAndEndsTheRun)
{
    const auto before = indexes();
    testsupport::PeerProcess holder(QStringLiteral("table_holder"), {data + "TOW_DOK.DBF", "0"});
    ASSERT_EQ(holder.readLine().value_or(""), "open");
    EXPECT_EQ(ri_Run("NOASK"), RI_GAVE_UP);
    const QString log = QString::fromLatin1(bytesOf(index + "reindex.log"));
    // A second's pause between two attempts.
    EXPECT_TRUE(log.contains("03-05-2026  07:30:34  (!!?) ilosc rekordow 3"));
    // The logged size is that of the old index, which the failed attempts leave in place.
    const QString failed = "  (!!?) ilosc rekordow 3   rozmiar pliku "
        + QString::number(before.at("TOW_DOK.CDX").size()) + "   !!!!!! indeks nie utworzony\r\n";
    EXPECT_EQ(log.count(failed), 20);
    EXPECT_EQ(log.count("Reindeksacja     " + fl4.indexFolder + "TOW_DOK.CDX"), 20);
    // OSOBY comes after TOW_DOK in the list, so the run must end before reaching it.
    EXPECT_FALSE(log.contains("OSOBY"));
    // Only a run that gets through the whole list writes the closing lines.
    EXPECT_FALSE(log.contains("Data zakonczenia"));
    EXPECT_EQ(indexes().at("TOW_DOK.CDX"), before.at("TOW_DOK.CDX"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              "Indeks " + fl4.indexFolder
                  + "TOW_DOK.CDX nie może zostać odtworzony z nieznanych powodów. "
                    "Przeprowadzono 20 bezskutecznych prób...");
    // Giving up returns to the caller and does not go through the end hook.
    EXPECT_EQ(ends, 0);
}

TEST_F(Reindex, AWorkstationThatLetsGoMeanwhileGetsItsTableRebuilt)
{
    // Held by pointer, so that the observer can end the other process in the middle of the run.
    auto holder = std::make_unique<testsupport::PeerProcess>(QStringLiteral("table_holder"),
                                                             QStringList{data + "TOW_DOK.DBF", "0"});
    ASSERT_EQ(holder->readLine().value_or(""), "open");
    std::vector<std::pair<int, bool>> attempts;
    riSetAttemptObserver([&](const QString& table, int attempt, bool ok) {
        // The observer is told of every table, and the attempts at the others are of no interest
        // here.
        if (table != "TOW_DOK") return;
        attempts.emplace_back(attempt, ok);
        if (attempt == 2) holder.reset(); // the workstation closes the table
    });
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    // The second attempt has failed before the table is let go, so the third is the first that can
    // succeed; no fourth follows.
    EXPECT_EQ(attempts, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}}));
    const QString log = QString::fromLatin1(bytesOf(index + "reindex.log"));
    EXPECT_EQ(log.count("(!!?)"), 2);
    // Two failures mean two pauses: 07:30:15 plus two seconds.
    EXPECT_TRUE(log.contains("07:30:17  (OK) ilosc rekordow 3")); // a second's pause after each failure
    EXPECT_TRUE(log.contains("Data zakonczenia"));
}

// The program itself, started as the suite manager starts it: its folder the settings', its
// argument "noask", the boxes scripted; then a run killed while it builds TOW_DOK's index.
TEST_F(Reindex, TheProgramRunsOnItsArgumentsAndAKillAmidAnIndexLeavesTheDataWhole)
{
    const QString exe = dir.filePath("Reindex");
    // The program takes the folder it lies in as its own, so it is linked in beside the settings
    // file; a copy serves where no link can be made.
    if (::link(QFile::encodeName(QStringLiteral(REINDEX_EXE)).constData(), QFile::encodeName(exe).constData()) != 0)
        ASSERT_TRUE(QFile::copy(QStringLiteral(REINDEX_EXE), exe));
    // The separate process cannot be reached by the seam calls of this test, so its answers come
    // from a script and its boxes are read back from a log.
    writeFile(dir.filePath("script"), "default OK\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SUITE_IB7_SCRIPT", dir.filePath("script"));
    env.insert("SUITE_IB7_LOG", dir.filePath("boxes.log"));
    {
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(exe, {"noask"});
        ASSERT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitCode(), 0);
        const auto boxes = ib7seam::readLog(dir.filePath("boxes.log"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Reindeksacja baz danych SOLVANTA zakończona pomyślnie!");
        // The started program runs on the real clock, so only the presence of the closing line is
        // checked, not its date.
        EXPECT_TRUE(QString::fromLatin1(bytesOf(index + "reindex.log")).contains(" Data zakonczenia "));
        // The default "x" and the flag tell an entry that is there but empty, as riEnd writes it,
        // from one that is missing.
        bool found = false;
        EXPECT_EQ(ini::readString(dir.filePath("Solvshell.ini"), kRiSection, "Status", "x", &found), "");
        EXPECT_TRUE(found);
    }
    // A bigger TOW_DOK, and the run killed once it has begun that table's index.
    fl4optPut(FL4_NOBOX | FL4_QUIET);
    for (int pass = 0; pass < 5 && hTowDok == 0; ++pass) dbf4openTowDok(hTowDok, 0);
    ASSERT_NE(hTowDok, 0);
    // Numbers 2000000 to 2003999 do not meet the three records already there, and 4000 of them
    // give the index build more to do.
    for (int i = 0; i < 4000; ++i) {
        ASSERT_GT(z4appendBlank(hTowDok), 0);
        z4writeStr("B", hTowDok, 1);
        z4writeStr(QString::number(2000000 + i), hTowDok, 2);
    }
    ASSERT_EQ(z4flush(hTowDok), 0);
    // The program needs the table for itself, so this process closes it before starting the other.
    fl4closeAll();
    hTowDok = 0;
    // Taken once everything is flushed and closed, so the bytes are the complete table.
    const QByteArray table = bytesOf(data + "TOW_DOK.DBF");
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(exe, {"NOASK"});
    ASSERT_TRUE(run.waitForStarted());
    const QString begun = "Reindeksacja     " + fl4.indexFolder + "TOW_DOK.CDX";
    ASSERT_TRUE(forms::testing::waitUntil([&] {
        return QString::fromLatin1(bytesOf(index + "reindex.log")).contains(begun)
            || run.state() == QProcess::NotRunning;
    }));
    ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
    // The killed process must be gone, and its hold on the files with it, before they are read and
    // rebuilt.
    run.waitForFinished(30000);
    // A rebuild reads the table and writes the index, so the kill must not have changed a byte of
    // the data.
    EXPECT_EQ(bytesOf(data + "TOW_DOK.DBF"), table);
    // The next run builds what the killed one left.
    ib7seam::clearBoxes();
    ASSERT_EQ(ri_Run("NOASK"), RI_DONE);
    for (int pass = 0; pass < 5 && hTowDok == 0; ++pass) dbf4openTowDok(hTowDok, 0);
    ASSERT_NE(hTowDok, 0);
    // The three records of makeTables and the 4000 added here.
    EXPECT_EQ(z4recCount(hTowDok), 4003);
    EXPECT_EQ(z4check(hTowDok), 0);
    fl4closeAll();
    hTowDok = 0;
}

} // namespace
