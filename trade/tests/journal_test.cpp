// The undo journal: its entries on disk, the start check by mask, the roll-back in this
// process (the documents program's check after its own save) and across processes: a
// workstation killed at every journal entry and around every data write of a save, and
// inside its roll-back, is brought back whole by the next start.

#include "trade/T_TRANS.h"
#include "trade/dokkinds.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_C4DLL.h"
#include "platform/engine/engine.h"
#include "platform/engine/file.h"
#include "platform/text/cp1250.h"

#include <QRegularExpression>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>

using namespace tradetest;

namespace {

// --- A table file read byte by byte -----------------------------------------------------------
struct RawTable {
    std::vector<QByteArray> records;
    std::map<QString, std::pair<int, int>> fields; // offset in the record, length
    QByteArray field(std::size_t rec, const QString& name) const
    {
        const auto f = fields.at(name);
        return records.at(rec).mid(f.first, f.second);
    }
};

RawTable readRaw(const QString& path)
{
    RawTable t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return t;
    const QByteArray b = f.readAll();
    if (b.size() < 32) return t;
    const auto le = [&](int at, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    const int count = le(4, 4), headerLen = le(8, 2), recLen = le(10, 2);
    int offset = 1;
    for (int at = 32; at + 32 <= headerLen && static_cast<unsigned char>(b[at]) != 0x0D; at += 32) {
        const QString name = QString::fromLatin1(b.mid(at, 11).constData());
        const int len = static_cast<unsigned char>(b[at + 16]);
        t.fields[name] = {offset, len};
        offset += len;
    }
    for (int r = 0; r < count && headerLen + (r + 1) * recLen <= b.size(); ++r)
        t.records.push_back(b.mid(headerLen + r * recLen, recLen));
    return t;
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

const QStringList kTables = {"DOKUMENT", "TOW_DOK", "KASA", "TOW_PZ", "OSOBY"};

// A document save: the document changed, a line changed, one deleted and one added,
// the cash document changed and one added, a lot changed and one added, the contractor
// (a record wider than the journal's BUF) changed, a new document added and changed.
QStringList saveScript()
{
    return {
        "open",
        "begin 1 Zapis dokumentu FV 7/2024",
        "section 1",
        "section 2",
        "change DOKUMENT 1 NUMER=FV 7/2024|SNETTO=250",
        "change TOW_DOK 1 ILOSC=5",
        "delete TOW_DOK 2",
        "add TOW_DOK IDLAN=B|IDF=0000001|POZ=0003|IDT=0000002|IDM=001|ILOSC=4|CENA=2.5",
        "change KASA 1 KWOTA=250",
        "add KASA IDLAN=B|IDKP=0000002|NUMER=KP 3/2024|TYP=K+N|KWOTA=50",
        "change TOW_PZ 1 ILESPRZ=3",
        "add TOW_PZ IDLAN=B|IDF=0000001|POZ=0003|IDT=0000002|ILE=4",
        "change OSOBY 1 NAZWA=Zmieniona nazwa kontrahenta|EMAIL=biuro@zuraw.pl|KOD=K-1",
        "add DOKUMENT IDLAN=B|IDF=0000009|RDOK=W|NUMER=WZ 1/2024",
        "change DOKUMENT 2 NUMER=WZ 1/2024 poprawiony",
        "commit",
    };
}

class JournalTest : public TradeFixture {
protected:
    QString seedFolder; // the data set before the save, untouched
    int events = 0;

    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = QStringLiteral("JAN");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        tr4resetForTests();
        registerProgram(
            [this](int16& code, int16&, int16& handle, int16& r) {
                r = 0;
                if (code == EVNT_JOURNAL_UNDO || code == EVNT_JOURNAL_DONE)
                    seenEvents
                        << QStringLiteral("%1 %2 %3 %4").arg(code).arg(dbTableName(handle)).arg(evntL[0]).arg(evntI[0]);
            },
            [] {});
    }
    void TearDown() override
    {
        tr4resetForTests();
        TradeFixture::TearDown();
    }
    QStringList seenEvents;

    // The data set of the save: the seeded one with a document, its two lines, its cash
    // document and a lot.
    void seedSave()
    {
        seedAll();
        append(hDokument,
               {{"IDLAN", "B"},
                {"IDF", "0000001"},
                {"IDM", "001"},
                {"RDOK", "F"},
                {"TYP", "SZ"},
                {"IDDK2", "0000001"},
                {"SNETTO", 100.0},
                {"SBRUTTO", 122.0}});
        z4go(hDokument, 1);
        z4writeDate(QStringLiteral("20240315"), hDokument, z4fieldNumber(hDokument, "DATA"));
        z4flush(hDokument);
        for (const char* poz : {"0001", "0002"})
            append(hTowDok,
                   {{"IDLAN", "B"},
                    {"IDF", "0000001"},
                    {"POZ", QString::fromLatin1(poz)},
                    {"IDT", "0000001"},
                    {"IDM", "001"},
                    {"ILOSC", 2.0},
                    {"CENA", 0.5}});
        append(hKasa, {{"IDLAN", "B"}, {"IDKP", "0000001"}, {"NUMER", "KP 2/2024"}, {"TYP", "K+N"}, {"KWOTA", 122.0}});
        append(hTowPz, {{"IDLAN", "B"}, {"IDF", "0000001"}, {"POZ", "0001"}, {"IDT", "0000001"}, {"ILE", 10.0}});
        ib7seam::clearBoxes();
    }

    // Seeds and closes everything, keeping a copy of the data set as it was.
    void seedForPeers()
    {
        seedSave();
        fl4closeAll();
        seedFolder = dir.path() + "/seed";
        copyTree(dir.path() + "/DANE", seedFolder + "/DANE");
    }

    // A workstation folder of its own for a run: the seeded data and an empty local folder.
    QString freshFolder(const QString& name)
    {
        const QString folder = dir.path() + "/" + name;
        copyTree(seedFolder + "/DANE", folder + "/DANE");
        QDir().mkpath(folder + "/STAN1");
        return folder;
    }

    QString scriptFile()
    {
        const QString path = dir.path() + "/answers.txt";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("default OK\n");
        return path;
    }

    // Runs the save in a peer that the kill point stops: true when it was stopped.
    bool runKilled(const QString& folder, const QString& killPoint, const QStringList& script)
    {
        testsupport::PeerProcess peer;
        EXPECT_TRUE(peer.start(
            QStringLiteral("journal_peer"), {folder, QStringLiteral("STAN1"), QStringLiteral("JAN")},
            {QStringLiteral("SUITE_KILL_POINT=") + killPoint, QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        for (const QString& line : script) {
            const QString answer = peer.ask(line);
            if (answer.isEmpty()) break;
            EXPECT_FALSE(answer.endsWith(QStringLiteral(" -1"))) << line.toStdString() << " " << answer.toStdString();
        }
        peer.waitForExit(10000);
        const bool killed = !peer.running() && peer.exitStatus() == QProcess::CrashExit;
        peer.finish();
        return killed;
    }

    struct StartCheck {
        QString answer; // "checked 0/1", or "app-end"
        QStringList events;
        std::vector<ib7seam::Box> boxes;
    };

    // The next start on the folder: the tables opened, the journal checked with mask 1.
    StartCheck runStart(const QString& folder, const QString& killPoint = QString())
    {
        StartCheck r;
        const QString log = folder + "/boxes.log";
        QFile::remove(log);
        testsupport::PeerProcess peer;
        QStringList env = {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile(), QStringLiteral("SUITE_IB7_LOG=") + log};
        if (!killPoint.isEmpty()) env << QStringLiteral("SUITE_KILL_POINT=") + killPoint;
        EXPECT_TRUE(
            peer.start(QStringLiteral("journal_peer"), {folder, QStringLiteral("STAN1"), QStringLiteral("JAN")}, env));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        peer.send(QStringLiteral("check 1"));
        for (;;) {
            const std::optional<QString> line = peer.readLine();
            if (!line) break;
            if (line->startsWith(QStringLiteral("event "))) {
                r.events << line->mid(6);
                continue;
            }
            r.answer = *line;
            break;
        }
        peer.finish();
        r.boxes = ib7seam::readLog(log);
        return r;
    }

    static void expectIndexesAgree(const QString& folder, const std::string& where)
    {
        engine::Engine reader;
        for (const QString& table : kTables) {
            engine::Table* t = reader.open((folder + "/DANE/" + table + ".DBF").toStdString());
            ASSERT_NE(t, nullptr) << where << " " << table.toStdString();
            if (t->indexes().empty()) t->openIndex((folder + "/DANE/" + table + ".CDX").toStdString());
            EXPECT_FALSE(t->indexes().empty()) << where << " " << table.toStdString();
            EXPECT_EQ(t->check(), 0) << where << " " << table.toStdString();
            reader.close(t);
        }
    }

    static QByteArray removedRecord(int width) { return QByteArray(1, '*') + QByteArray(width - 1, ' '); }

    // Every record the save found is as it was, every record it appended blank and
    // deleted; no section is held.
    void expectAsSeeded(const QString& folder, const std::string& where)
    {
        for (const QString& table : kTables) {
            const RawTable seed = readRaw(seedFolder + "/DANE/" + table + ".DBF");
            const RawTable now = readRaw(folder + "/DANE/" + table + ".DBF");
            ASSERT_GE(now.records.size(), seed.records.size()) << where << " " << table.toStdString();
            for (std::size_t i = 0; i < now.records.size(); ++i) {
                if (i < seed.records.size())
                    EXPECT_EQ(now.records[i], seed.records[i]) << where << " " << table.toStdString() << " " << i + 1;
                else
                    EXPECT_EQ(now.records[i], removedRecord(static_cast<int>(now.records[i].size())))
                        << where << " " << table.toStdString() << " " << i + 1;
            }
        }
        // Every index agrees with its table again (a record stopped in its marked form
        // takes its keys with it, one whose new keys the index took at once loses them).
        expectIndexesAgree(folder, where);
        const RawTable lock = readRaw(folder + "/DANE/LOCK.DBF");
        for (std::size_t section : {1u, 2u, 11u}) {
            if (section <= lock.records.size()) {
                EXPECT_EQ(lock.field(section - 1, "LOCK").trimmed().toInt(), 0) << where << " " << section;
            }
        }
    }

    void killAfterEntries(int first, int last)
    {
        for (int n = first; n <= last; ++n) {
            const std::string where = "journal-entry:" + std::to_string(n);
            const QString folder = freshFolder(QStringLiteral("entry%1").arg(n));
            ASSERT_TRUE(runKilled(folder, QStringLiteral("journal-entry:%1").arg(n), saveScript())) << where;
            const StartCheck start = runStart(folder);
            // BEGIN alone is left as it is.
            const bool undone = n > 1;
            EXPECT_EQ(start.answer, undone ? QStringLiteral("checked 1") : QStringLiteral("checked 0")) << where;
            EXPECT_EQ(shown(start.boxes, trtext::rollbackDone), undone) << where;
            EXPECT_EQ(QFileInfo::exists(folder + "/STAN1/SYSLOG.DBF"), !undone) << where;
            expectAsSeeded(folder, where);
        }
    }

    // A save stopped before its commit, then its roll-back stopped at each point: the
    // start after finishes it.
    // The save's script run up to `script`'s end, then the workstation killed.
    void runStoppedBeforeCommit(const QString& folder, const QStringList& script)
    {
        testsupport::PeerProcess saving;
        ASSERT_TRUE(saving.start(QStringLiteral("journal_peer"),
                                 {folder, QStringLiteral("STAN1"), QStringLiteral("JAN")},
                                 {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        ASSERT_EQ(saving.readLine().value_or(QString()), QStringLiteral("ready"));
        for (const QString& line : script) EXPECT_FALSE(saving.ask(line).endsWith(" -1")) << line.toStdString();
        saving.kill();
    }

    // A start whose roll-back is stopped dead at `kill`: true when it was.
    bool runStartKilled(const QString& folder, const QString& kill)
    {
        testsupport::PeerProcess stopped;
        EXPECT_TRUE(stopped.start(
            QStringLiteral("journal_peer"), {folder, QStringLiteral("STAN1"), QStringLiteral("JAN")},
            {QStringLiteral("SUITE_KILL_POINT=") + kill, QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        EXPECT_EQ(stopped.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(stopped.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        stopped.send(QStringLiteral("check 1"));
        const bool answered = !stopped.waitLine(QStringLiteral("checked")).isEmpty();
        stopped.waitForExit(answered ? 0 : 10000);
        return !answered && !stopped.running() && stopped.exitStatus() == QProcess::CrashExit;
    }

    // The save stopped between the commit's syncs, every record it changed written to its
    // table, then its roll-back stopped at each point.
    void killInsideRollBack(std::initializer_list<const char*> points)
    {
        seedForPeers();
        for (const char* point : points) {
            const QString kill = QString::fromLatin1(point);
            const std::string where = kill.toStdString();
            const QString folder = freshFolder(QString(kill).replace(':', '_'));
            ASSERT_TRUE(runKilled(folder, QStringLiteral("commit-data:1"), saveScript())) << where;
            EXPECT_TRUE(runStartKilled(folder, kill)) << where;
            const StartCheck start = runStart(folder);
            EXPECT_EQ(start.answer, QStringLiteral("checked 1")) << where;
            EXPECT_TRUE(shown(start.boxes, trtext::rollbackDone)) << where;
            EXPECT_FALSE(QFileInfo::exists(folder + "/STAN1/SYSLOG.DBF")) << where;
            expectAsSeeded(folder, where);
        }
    }

    void killAroundEachWrite(const char* point)
    {
        seedForPeers();
        const QStringList script = saveScript();
        const int writes = static_cast<int>(script.filter(QRegularExpression("^(change|delete|add) ")).size());
        for (int n = 1; n <= writes; ++n) {
            const QString kill = QStringLiteral("%1:%2").arg(QString::fromLatin1(point)).arg(n);
            const std::string where = kill.toStdString();
            const QString folder = freshFolder(QString(kill).replace(':', '_'));
            ASSERT_TRUE(runKilled(folder, kill, script)) << where;
            const StartCheck start = runStart(folder);
            EXPECT_EQ(start.answer, QStringLiteral("checked 1")) << where;
            EXPECT_TRUE(shown(start.boxes, trtext::rollbackDone)) << where;
            EXPECT_FALSE(QFileInfo::exists(folder + "/STAN1/SYSLOG.DBF")) << where;
            expectAsSeeded(folder, where);
        }
    }

    static bool shown(const std::vector<ib7seam::Box>& boxes, const QString& title)
    {
        for (const ib7seam::Box& b : boxes)
            if (b.title == title) return true;
        return false;
    }
};

// --- Entries --------------------------------------------------------------------------------
TEST_F(JournalTest, EntriesStandOnDiskInTheirOrderAndFormat)
{
    seedSave();
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    EXPECT_TRUE(tr4InJournal());
    EXPECT_EQ(tr4LogLock(1, 17, QStringLiteral("JAN"), QStringLiteral("STAN1")), 0);
    ASSERT_EQ(tr4LogRec(hDokument, 1), 0);
    const QString documentImage = z4readRecord(hDokument);
    ASSERT_EQ(tr4LogRec(hOsoby, 1), 0);
    const QString contractorImage = z4readRecord(hOsoby);
    ASSERT_GT(contractorImage.size(), tr4BufWidth);
    ASSERT_EQ(z4appendStart(hTowDok, 0), 0);
    z4blank(hTowDok);
    put(hTowDok, "IDF", QStringLiteral("0000001"));
    const std::int32_t before = z4recCount(hTowDok);
    EXPECT_EQ(tr4Append(hTowDok), before + 1);
    z4flush(hTowDok);

    // Every entry is in the file before the commit.
    const RawTable log = readRaw(dir.path() + "/STAN1/SYSLOG.DBF");
    ASSERT_EQ(log.records.size(), 6u);
    const auto code = [&](std::size_t r) { return log.field(r, "CODE").trimmed(); };
    const auto buf = [&](std::size_t r) {
        const QByteArray b = log.field(r, "BUF");
        return cp1250::toUnicode(b.constData(), static_cast<std::size_t>(b.size()));
    };
    EXPECT_EQ(code(0), QByteArray("BEGIN"));
    EXPECT_EQ(log.field(0, "REC").trimmed(), QByteArray("1"));
    EXPECT_EQ(buf(0).trimmed(), QStringLiteral("20240315, 10:00, JAN, Zapis dokumentu FV 7/2024"));
    EXPECT_EQ(code(1), QByteArray("B4"));
    EXPECT_EQ(buf(1).trimmed(), QStringLiteral("1, 17, JAN, STAN1"));
    EXPECT_EQ(code(2), QByteArray("REC"));
    EXPECT_EQ(log.field(2, "DB").trimmed(), QByteArray("DOKUMENT"));
    EXPECT_EQ(buf(2).left(documentImage.size()), documentImage);
    // The wide record in two parts.
    EXPECT_EQ(code(3), QByteArray("REC"));
    EXPECT_EQ(code(4), QByteArray("CONT"));
    EXPECT_EQ(log.field(4, "DB").trimmed(), QByteArray("OSOBY"));
    EXPECT_EQ(log.field(4, "REC").trimmed(), QByteArray("1"));
    EXPECT_EQ((buf(3) + buf(4)).left(contractorImage.size()), contractorImage);
    EXPECT_EQ(code(5), QByteArray("NEW"));
    EXPECT_EQ(log.field(5, "REC").trimmed(), QByteArray::number(before + 1));

    EXPECT_EQ(tr4Commit(), 0);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(tr4Handle(), 0);
    const RawTable done = readRaw(dir.path() + "/STAN1/SYSLOG.DBF");
    ASSERT_EQ(done.records.size(), 6u);
    EXPECT_EQ(done.field(0, "CODE").trimmed(), QByteArray());
    EXPECT_EQ(done.field(3, "CODE").trimmed(), QByteArray("REC"));
    EXPECT_EQ(tr4Commit(), -1);
    // The next operation recreates the file.
    ASSERT_EQ(tr4Begin(2, QStringLiteral("Księgowanie")), 0);
    EXPECT_EQ(readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.size(), 1u);
    EXPECT_EQ(tr4Begin(2, QStringLiteral("Księgowanie")), -1);
    EXPECT_EQ(tr4Commit(), 0);
}

TEST_F(JournalTest, RefusalsOutsideAJournalAndTheOffSwitch)
{
    EXPECT_EQ(tr4LogRec(hDokument, 1), -1);
    EXPECT_EQ(tr4LogNew(hDokument, 1), -1);
    EXPECT_EQ(tr4LogLock(1, 1, "JAN", "STAN1"), -1);
    EXPECT_EQ(tr4Append(hDokument), -1);
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis")), 0);
    EXPECT_EQ(tr4LogRec(hDokument, 0), -1);
    EXPECT_EQ(tr4LogNew(hDokument, -3), -1);
    EXPECT_EQ(tr4LogRec(hDokument, 5), -1); // no such record
    EXPECT_EQ(tr4Commit(), 0);

    EXPECT_EQ(tr4Disable(-1000), 0);
    EXPECT_EQ(tr4Disable(1), 0);
    EXPECT_EQ(tr4Disable(-1000), 1);
    QFile::remove(dir.path() + "/STAN1/SYSLOG.DBF");
    EXPECT_EQ(tr4Begin(1, QStringLiteral("Zapis")), 0);
    EXPECT_EQ(tr4LogRec(hDokument, 0), 0);
    EXPECT_EQ(tr4LogLock(1, 1, "JAN", "STAN1"), 0);
    EXPECT_EQ(tr4Commit(), 0);
    EXPECT_FALSE(tr4CheckAtStart(1));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
    EXPECT_EQ(tr4Disable(0), 1);
}

TEST_F(JournalTest, AFailedJournalWriteAppendsNothing)
{
    seedSave();
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis")), 0);
    // The journal's file goes away under the module: its next write fails (the data
    // layer reports the error, the user goes on).
    dbHndl journal = tr4Handle();
    fl4close(journal);
    ib7seam::setDefault(IB7_YES);
    const std::int32_t lines = z4recCount(hTowDok);
    ASSERT_EQ(z4appendStart(hTowDok, 0), 0);
    z4blank(hTowDok);
    put(hTowDok, "IDF", QStringLiteral("0000001"));
    EXPECT_EQ(tr4Append(hTowDok), -1);
    EXPECT_EQ(z4recCount(hTowDok), lines);
    EXPECT_EQ(tr4LogRec(hDokument, 1), -1);
    // The append bytes were let go: another append goes through.
    EXPECT_GT(append(hTowDok, {{"IDF", "0000002"}}), lines);
}

// --- The start check ----------------------------------------------------------------------
TEST_F(JournalTest, StartCheckByMask)
{
    seedSave();
    struct Case {
        const char* name;
        std::int32_t journalMask;
        bool changeRecord; // an entry after BEGIN
        bool commit;
        std::int32_t programMask;
        bool rolledBack;
        const QString* box; // the stop text, or null
    } cases[] = {
        {"BEGIN alone", 1, false, false, 1, false, nullptr},
        {"finished", 1, true, true, 1, false, nullptr},
        {"finance program", 1, true, false, 0, false, &trtext::journalStopDocuments},
        {"ledger journal, documents program", 2, true, false, 1, false, &trtext::journalStopLedger},
        {"documents journal, ledger program", 1, true, false, 2, false, &trtext::journalStopDocuments},
        {"ledger journal, finance program", 2, true, false, 0, false, &trtext::journalStopLedger},
        {"documents journal, documents program", 1, true, false, 1, true, nullptr},
        {"payments journal, documents program", 4, true, false, 1, false, &trtext::journalStopPayments},
        {"settlements journal, payments program", 8, true, false, 4, false, &trtext::journalStopSettlements},
        {"documents journal, payments program", 1, true, false, 4, false, &trtext::journalStopDocuments},
        {"payments journal, payments program", 4, true, false, 4, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::clearBoxes();
        ASSERT_EQ(tr4Begin(c.journalMask, QStringLiteral("Zapis dokumentu FV 1/2024")), 0);
        if (c.changeRecord) {
            ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
            put(hKasa, "KWOTA", 999.0);
            z4flush(hKasa);
        }
        if (c.commit) { ASSERT_EQ(tr4Commit(), 0); }
        ib7seam::setDefault(IB7_OK);
        EXPECT_EQ(tr4CheckAtStart(c.programMask), c.rolledBack);
        z4go(hKasa, 1);
        EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), c.rolledBack || !c.changeRecord ? 122.0 : 999.0);
        EXPECT_EQ(appEndCalled(), c.box != nullptr);
        if (c.box) {
            ASSERT_FALSE(ib7seam::boxes().empty());
            EXPECT_EQ(ib7seam::boxes().back().title, *c.box);
            EXPECT_EQ(ib7seam::boxes().back().icon, 1); // critical
        } else if (!c.rolledBack) {
            EXPECT_TRUE(ib7seam::boxes().empty());
        }
        EXPECT_EQ(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"), !c.rolledBack);
        // Put the record back for the next case; an unfinished journal goes with the case.
        z4go(hKasa, 1);
        put(hKasa, "KWOTA", 122.0);
        z4flush(hKasa);
        QFile::remove(dir.path() + "/STAN1/SYSLOG.DBF");
    }
}

TEST_F(JournalTest, AnotherUsersJournalIsRolledBackToo)
{
    seedSave();
    a4User.USERNAME = QStringLiteral("ANNA");
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu, korekta")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
    put(hKasa, "KWOTA", 999.0);
    z4flush(hKasa);
    a4User.USERNAME = QStringLiteral("JAN");
    ib7seam::setDefault(IB7_OK);
    EXPECT_TRUE(tr4CheckAtStart(1));
    z4go(hKasa, 1);
    EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), 122.0);
    // The description as the journal holds it, read by position.
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title, trtext::rollbackTitle);
    EXPECT_EQ(ib7seam::boxes().front().description,
              trtext::rollbackDescription + "\r\n" + fm4dateText(QStringLiteral("20240315")) + "  (10:00)  "
                  + "Zapis dokumentu, korekta");

    // The current user's name with ", " is read whole; the date and time by position.
    const tr4Journal j = tr4ParseJournal(
        {{1, "BEGIN", "", 1, "20240315, 10:00, Nowak, Anna, Zapis dokumentu FV 1", ""}}, QStringLiteral("Nowak, Anna"));
    EXPECT_EQ(j.user, QStringLiteral("Nowak, Anna"));
    EXPECT_EQ(j.description, QStringLiteral("Zapis dokumentu FV 1"));
    EXPECT_EQ(j.date, QStringLiteral("20240315"));
    EXPECT_EQ(j.time, QStringLiteral("10:00"));
    const tr4Section s = tr4ParseSection(QStringLiteral("1024, 33, Kowalski, Jan, STAN2"));
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.bit, 1024);
    EXPECT_EQ(s.counter, 33);
    EXPECT_EQ(s.user, QStringLiteral("Kowalski, Jan"));
    EXPECT_EQ(s.station, QStringLiteral("STAN2"));
}

TEST_F(JournalTest, ADamagedHeaderWarnsAndUndoesNothing)
{
    for (const QByteArray& bytes :
         {QByteArray("\x03\x7c\x0c", 3), QByteArray(64, '\x55'),
          QByteArray("\x03\x7c\x0c\x0f\x01\x00\x00\x00\xff\x7f\x17\x01", 12) + QByteArray(40, '\0')}) {
        ib7seam::clearBoxes();
        QFile f(dir.path() + "/STAN1/SYSLOG.DBF");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ib7seam::setDefault(IB7_OK);
        EXPECT_FALSE(tr4CheckAtStart(1));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::journalDamaged);
        EXPECT_EQ(ib7seam::boxes()[0].flags & 0xF0, 128);
        EXPECT_FALSE(appEndCalled());
    }
    // A table of other fields is no journal either.
    QFile::remove(dir.path() + "/STAN1/SYSLOG.DBF");
    dbFieldList other(1);
    fl4defField(other[0], "NAME", "C", 10, 0);
    ASSERT_EQ(fl4create("SYSLOG", fl4.localFolder, other, false), 0);
    ib7seam::clearBoxes();
    EXPECT_FALSE(tr4CheckAtStart(1));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::journalDamaged);
}

TEST_F(JournalTest, BeginNeverReplacesAnUnfinishedJournal)
{
    seedSave();
    ASSERT_EQ(tr4Begin(2, QStringLiteral("Księgowanie")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
    // The ledger program stopped here; the documents program begins a save.
    tr4resetForTests();
    fl4closeAll();
    ASSERT_TRUE(openTables());
    const QByteArray before = readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.at(1);
    ib7seam::clearBoxes();
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 1")), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::journalStopLedger);
    const RawTable after = readRaw(dir.path() + "/STAN1/SYSLOG.DBF");
    ASSERT_EQ(after.records.size(), 2u);
    EXPECT_EQ(after.records[1], before);
    EXPECT_FALSE(tr4InJournal());
}

// Another program of the workstation in the middle of its save: its journal is busy, so
// a start check of either mask leaves it alone and a begin refuses with the busy note;
// once it has committed, a journal begins; once it is killed, the start check's rules
// are back (another mask stops the program, its own rolls back).
TEST_F(JournalTest, AJournalWhoseWriterLivesIsBusyNeverRolledBack)
{
    seedSave();
    testsupport::PeerProcess writer;
    ASSERT_TRUE(writer.start(QStringLiteral("journal_peer"),
                             {dir.path(), QStringLiteral("STAN1"), QStringLiteral("JAN")},
                             {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
    ASSERT_EQ(writer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(writer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    const auto kwota = [&] {
        z4refresh(hKasa);
        z4go(hKasa, 1);
        return z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA"));
    };
    const auto writes = [&](const char* value) {
        ASSERT_EQ(writer.ask(QStringLiteral("begin 1 Zapis dokumentu FV 3/2024")), QStringLiteral("begun 0"));
        ASSERT_EQ(writer.ask(QStringLiteral("change KASA 1 KWOTA=") + value), QStringLiteral("changed 0"));
    };
    writes("999");
    const QByteArray journal = readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.at(1);
    ib7seam::setDefault(IB7_OK);
    for (const std::int32_t mask : {1, 2}) {
        SCOPED_TRACE(mask);
        ib7seam::clearBoxes();
        EXPECT_FALSE(tr4CheckAtStart(mask));
        EXPECT_TRUE(ib7seam::boxes().empty());
        EXPECT_FALSE(appEndCalled());
        EXPECT_EQ(tr4Begin(mask, QStringLiteral("Księgowanie")), -1);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::journalBusy);
        EXPECT_FALSE(tr4InJournal());
    }
    EXPECT_EQ(readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.at(1), journal);

    // Committed: the journal is free for the next program.
    ASSERT_EQ(writer.ask(QStringLiteral("commit")), QStringLiteral("committed 0"));
    EXPECT_EQ(kwota(), 999.0);
    ASSERT_EQ(tr4Begin(2, QStringLiteral("Księgowanie")), 0);
    ASSERT_EQ(tr4Commit(), 0);

    // Killed in the middle: no longer busy; the ledger's check stops, the documents' rolls back.
    writes("555");
    writer.kill();
    ib7seam::clearBoxes();
    EXPECT_FALSE(tr4CheckAtStart(2));
    EXPECT_TRUE(appEndCalled());
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::journalStopDocuments);
    resetProgramForTests();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_EQ(kwota(), 999.0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
}

// --- The roll-back in this process ------------------------------------------------------------
TEST_F(JournalTest, RollBackOfTheProgramsOwnSave)
{
    seedSave();
    const RawTable seedDok = readRaw(dataPath + "DOKUMENT.DBF");
    const RawTable seedOsoby = readRaw(dataPath + "OSOBY.DBF");
    const RawTable seedLines = readRaw(dataPath + "TOW_DOK.DBF");
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    ASSERT_EQ(tr4LogRec(hDokument, 1), 0);
    put(hDokument, "NUMER", QStringLiteral("FV 7/2024"));
    z4flush(hDokument);
    ASSERT_EQ(tr4LogRec(hOsoby, 1), 0);
    put(hOsoby, "EMAIL", QStringLiteral("nowy@adres.pl"));
    put(hOsoby, "KOD", QStringLiteral("X"));
    z4flush(hOsoby);
    ASSERT_EQ(tr4LogRec(hTowDok, 2), 0);
    z4delete(hTowDok);
    z4flush(hTowDok);
    ASSERT_EQ(z4appendStart(hTowDok, 0), 0);
    z4blank(hTowDok);
    put(hTowDok, "IDF", QStringLiteral("0000001"));
    const std::int32_t added = tr4Append(hTowDok);
    ASSERT_GT(added, 0);
    z4flush(hTowDok);
    // A change of the line the journal appended needs no image: the roll-back removes it.
    const std::size_t entries = readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.size();
    ASSERT_EQ(tr4LogRec(hTowDok, added), 0);
    put(hTowDok, "IDF", QStringLiteral("0000002"));
    z4flush(hTowDok);
    EXPECT_EQ(readRaw(dir.path() + "/STAN1/SYSLOG.DBF").records.size(), entries);
    // An entry beyond the table's records is skipped.
    ASSERT_EQ(tr4Write(hKasa, 999, QStringLiteral("REC")), 0);

    ib7seam::setDefault(IB7_OK);
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_EQ(readRaw(dataPath + "DOKUMENT.DBF").records, seedDok.records);
    EXPECT_EQ(readRaw(dataPath + "OSOBY.DBF").records, seedOsoby.records);
    const RawTable lines = readRaw(dataPath + "TOW_DOK.DBF");
    ASSERT_EQ(lines.records.size(), seedLines.records.size() + 1);
    for (std::size_t i = 0; i < seedLines.records.size(); ++i) EXPECT_EQ(lines.records[i], seedLines.records[i]);
    EXPECT_EQ(lines.records.back(), removedRecord(static_cast<int>(lines.records.back().size())));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
    EXPECT_EQ(tr4Handle(), 0);
    EXPECT_FALSE(appEndCalled());
    // Backwards: the appended line removed, the deleted one, the contractor and the
    // document put back.
    EXPECT_EQ(seenEvents,
              QStringList({QStringLiteral("250 TOW_DOK %1 1").arg(added), "250 TOW_DOK 2 0", "251 TOW_DOK 2 0",
                           "250 OSOBY 1 0", "251 OSOBY 1 0", "250 DOKUMENT 1 0", "251 DOKUMENT 1 0"}));
    ASSERT_GE(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes().front().kind, QStringLiteral("modeless"));
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::rollbackDone);
    EXPECT_EQ(ib7seam::boxes().back().flags & 0xF0, 48);
    // The sections of the roll-back were taken and ended.
    EXPECT_EQ(lockHeldMask, 0);
}

// A number the stopped save gave stays on its removed record only where another workstation
// has given a later number of the same numbering in the same period since: sought on the
// numbering's tag, and walked over the kind's records where the index is one from before
// that tag.
TEST_F(JournalTest, ARollBackKeepsANumberOnlyBelowALaterOneOfItsNumberingAndPeriod)
{
    enum Change { Kept, Deleted, DataMoved };
    struct Other {
        const char* date;
        const char* numwew;
        int warehouse = 1;
        Change change = Kept;
    };
    struct Case {
        const char* name;
        bool cash;
        const char* given; // NUMWEW of the stopped save's record, dated 2024-03-15
        const char* forAll; // the kind's scheme: numbered for all its warehouses at once
        Other other; // what the other workstation numbered meanwhile
        bool kept;
    } cases[] = {
        {"a later number of its year", false, "000002R", "", {"20240320", "000003R"}, true},
        {"a lower number of its year", false, "000002R", "", {"20240301", "000001R"}, false},
        {"a later counter of the year after", false, "000002R", "", {"20250110", "000003R"}, false},
        {"a later counter of another warehouse", false, "000002R", "", {"20240320", "000003R", 2}, false},
        {"a later number of another warehouse, numbered for all",
         false,
         "000002R",
         "x",
         {"20240320", "000003R", 2},
         true},
        {"a later counter made under another criterion", false, "000002R", "", {"20240315", "000003M"}, false},
        {"a later number's keys, its data a lower one",
         false,
         "000002R",
         "",
         {"20240320", "000003R", 1, DataMoved},
         false},
        {"a later unapproved number of a numbering without periods",
         false,
         "000002N",
         "",
         {"20991230", "000003N"},
         true},
        {"a later cash number of its month", true, "000002M", "", {"20240331", "000003M"}, true},
        {"a later cash counter of the month after", true, "000002M", "", {"20240401", "000003M"}, false},
        {"a later cash number removed", true, "000002M", "", {"20240320", "000003M", 1, Deleted}, false},
    };
    seedAll();
    ib7seam::setDefault(IB7_OK);
    const int slot = dok__KindInfo(QStringLiteral("V"))->numberingSlot;
    // The numbering's tags under other names: an index from before them.
    const auto withoutNumberingTags = [](dbTagList tags) {
        for (dbTagDef& t : tags)
            if (t.name == QLatin1String("DokNum") || t.name == QLatin1String("DokMNum")
                || t.name == QLatin1String("KasTypNum"))
                t.name = QStringLiteral("Old") + t.name.left(6);
        return tags;
    };
    // Another workstation's write that reached the table file while its keys did not.
    const auto overwrite = [&](const QString& table, std::int32_t rec, const QString& field, const QByteArray& bytes) {
        const RawTable t = readRaw(dataPath + table + ".DBF");
        QFile f(dataPath + table + ".DBF");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(32);
        const auto le16 = [&](int at) { return quint8(head[at]) | quint8(head[at + 1]) << 8; };
        ASSERT_TRUE(f.seek(le16(8) + qint64(rec - 1) * le16(10) + t.fields.at(field).first));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    for (const bool numberingTags : {true, false}) {
        if (!numberingTags) {
            ASSERT_EQ(dbf4rebuildTable("DOKUMENT", withoutNumberingTags(dbfTagsDokument), &dbfIndexDokument), 0);
            ASSERT_EQ(dbf4rebuildTable("KASA", withoutNumberingTags(dbfTagsKasa), nullptr), 0);
            ASSERT_FALSE(z4tagExists(hDokument, QStringLiteral("DokMNum")));
            ASSERT_FALSE(z4tagExists(hKasa, QStringLiteral("KasTypNum")));
        }
        for (const Case& c : cases) {
            const std::string where = c.name + std::string(numberingTags ? "" : ", without the tag");
            ASSERT_EQ(slow4setText(QString::fromLatin1(c.forAll), fl4.branchId, 30, slot, 5), 0);
            const dbHndl h = c.cash ? hKasa : hDokument;
            const QString table = c.cash ? QStringLiteral("KASA") : QStringLiteral("DOKUMENT");
            const auto fill = [&](const QString& date, const QString& numwew, int warehouse) {
                put(h, "IDLAN", fl4.branchId);
                put(h, "NUMER", QStringLiteral("N ") + numwew);
                put(h, "NUMWEW", numwew);
                if (c.cash) {
                    put(h, "TYP", QStringLiteral("K+N"));
                    z4writeDate(date, h, z4fieldNumber(h, "CDATA"));
                } else {
                    put(h, "RDOK", QStringLiteral("V"));
                    put(h, "IDM", warehouse);
                    z4writeDate(date, h, z4fieldNumber(h, "DATA"));
                }
            };
            // The stopped save's numbered record, then the other workstation's.
            ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis")), 0) << where;
            ASSERT_EQ(z4appendStart(h, 0), 0) << where;
            z4blank(h);
            fill(QStringLiteral("20240315"), QString::fromLatin1(c.given), 1);
            const std::int32_t given = tr4Append(h);
            ASSERT_GT(given, 0) << where;
            z4flush(h);
            ASSERT_EQ(z4appendStart(h, 0), 0) << where;
            z4blank(h);
            fill(QString::fromLatin1(c.other.date), QString::fromLatin1(c.other.numwew), c.other.warehouse);
            const std::int32_t other = z4append(h);
            ASSERT_GT(other, 0) << where;
            if (c.other.change == Deleted) z4delete(h);
            z4flush(h);
            if (c.other.change == DataMoved) overwrite(table, other, QStringLiteral("NUMWEW"), "000001R");

            ib7seam::clearBoxes();
            EXPECT_TRUE(tr4CheckAtStart(1)) << where;
            ASSERT_FALSE(ib7seam::boxes().empty()) << where;
            EXPECT_EQ(ib7seam::boxes().back().title.contains(trtext::rollbackKeptNumbers), c.kept)
                << where << ": " << ib7seam::boxes().back().title.toStdString();
            ASSERT_EQ(z4go(h, given), 0) << where;
            EXPECT_TRUE(z4deleted(h)) << where;
            EXPECT_EQ(z4readStr(h, z4fieldNumber(h, "NUMWEW")), c.kept ? QString::fromLatin1(c.given) : QString())
                << where;
            // The next case without numbered records.
            for (const std::int32_t rec : {given, other}) {
                ASSERT_EQ(z4go(h, rec), 0) << where;
                z4blank(h);
                z4delete(h);
                z4flush(h);
            }
        }
    }
}

// --- Workstations killed ------------------------------------------------------------------------
// The journal has one entry per line of the save but for "open" and "commit", one more
// for the wide contractor record, none for the change of the document it appended itself,
// and a KEY entry for each rewrite that moved its record's keys in the index (the
// document's number, the contractor's name, the latter in two parts): 17.
TEST_F(JournalTest, KilledAfterEachOfTheFirstJournalEntriesTheNextStartRollsBack)
{
    seedForPeers();
    // A save that is not stopped finishes its journal: nothing to do at the next start.
    const QString folder = freshFolder("whole");
    EXPECT_FALSE(runKilled(folder, QStringLiteral("journal-entry:99"), saveScript()));
    const StartCheck start = runStart(folder);
    EXPECT_EQ(start.answer, QStringLiteral("checked 0"));
    EXPECT_TRUE(start.boxes.empty());
    const RawTable log = readRaw(folder + "/STAN1/SYSLOG.DBF");
    QStringList codes;
    for (std::size_t i = 0; i < log.records.size(); ++i)
        codes << QString::fromLatin1(log.field(i, "CODE").trimmed() + ' ' + log.field(i, "DB").trimmed());
    EXPECT_EQ(codes,
              QStringList({" ", "B4 ", "B4 ", "REC DOKUMENT", "KEY DOKUMENT", "REC TOW_DOK", "REC TOW_DOK",
                           "NEW TOW_DOK", "REC KASA", "NEW KASA", "REC TOW_PZ", "NEW TOW_PZ", "REC OSOBY", "CONT OSOBY",
                           "KEY OSOBY", "CONT OSOBY", "NEW DOKUMENT"}));
    EXPECT_TRUE(readRaw(folder + "/DANE/DOKUMENT.DBF").field(0, "NUMER").startsWith("FV 7/2024"));
    killAfterEntries(1, 8);
}

TEST_F(JournalTest, KilledAfterEachOfTheLastJournalEntriesTheNextStartRollsBack)
{
    seedForPeers();
    killAfterEntries(9, 17);
}

// Around every data write of the save (a record written, an append).
TEST_F(JournalTest, KilledBeforeEachDataWriteTheNextStartRollsBack) { killAroundEachWrite("write-before"); }
TEST_F(JournalTest, KilledAfterEachDataWriteTheNextStartRollsBack) { killAroundEachWrite("write-after"); }

// Entries: 1 BEGIN, 2-3 B4, 4 REC DOKUMENT, 5 KEY DOKUMENT (its new number in the index),
// 6 REC TOW_DOK, 7 REC TOW_DOK (deleted), 8 NEW TOW_DOK, ..., 13-14 REC OSOBY and its second
// part, 15-16 KEY OSOBY, 17 NEW DOKUMENT (its change after the append needs no entry);
// then the roll-back's B4 entries.
TEST_F(JournalTest, KilledInsideTheRollBackOfTheLastEntriesTheNextStartFinishesIt)
{
    killInsideRollBack({"rollback-write:17", "rollback-entry:17", "rollback-write:13", "rollback-entry:13"});
}

TEST_F(JournalTest, KilledInsideTheRollBackOfTheFirstEntriesTheNextStartFinishesIt)
{
    killInsideRollBack({"rollback-write:8", "rollback-write:7", "rollback-write:4", "rollback-entry:4"});
}

// --- Another workstation's work after the stop ------------------------------------------------
// The stopped save's records that another workstation wrote before the next start: the
// roll-back leaves them as that workstation wrote them and names them; everything else
// comes back as it was.
TEST_F(JournalTest, WhatAnotherWorkstationWroteAfterTheStopIsLeftAndNamed)
{
    struct Case {
        const char* kill;
        QStringList other; // the other workstation's commands after "open"
        std::vector<std::pair<QString, int>> left; // the records it wrote that stay
        QString named;
    };
    const std::vector<Case> cases = {
        // The save had set the quantity to 5, the other sets 9: 9 stays.
        {"write-after:11", {"change TOW_DOK 1 ILOSC=9"}, {{"TOW_DOK", 1}}, "TOW_DOK, rekord 1 (towar 1)"},
        // Stopped after the entry of an append and before its record: the other's append
        // takes the number and stays.
        {"journal-entry:8",
         {"add TOW_DOK IDLAN=B|IDF=0000005|POZ=0001|IDT=0000002|IDM=001|ILOSC=7"},
         {{"TOW_DOK", 3}},
         "TOW_DOK, rekord 3 (towar 2)"},
        // Stopped between the image of a record and its write: the other's change stays
        // (nothing of the save's there) and is named, written by another since the image.
        {"write-before:5", {"change KASA 1 KWOTA=77"}, {{"KASA", 1}}, "KASA, rekord 1"},
        // Stopped with the contractor's new name in the index and its record kept in the
        // program: the other renames it once more (its write finds the index entry under
        // the stopped save's name), the other's name stays, and the index follows it.
        {"write-before:10", {"change OSOBY 1 NAZWA=Trzecia nazwa"}, {{"OSOBY", 1}}, "OSOBY, rekord 1"},
    };
    seedForPeers();
    for (const Case& c : cases) {
        const std::string where = c.kill;
        const QString folder = freshFolder(QString::fromLatin1(c.kill).replace(':', '_'));
        ASSERT_TRUE(runKilled(folder, QString::fromLatin1(c.kill), saveScript())) << where;
        {
            QDir().mkpath(folder + "/STAN2");
            testsupport::PeerProcess other;
            ASSERT_TRUE(other.start(QStringLiteral("journal_peer"),
                                    {folder, QStringLiteral("STAN2"), QStringLiteral("ANNA")},
                                    {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
            ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
            EXPECT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1")) << where;
            EXPECT_EQ(other.ask(QStringLiteral("begin 1 Zapis ANNA")), QStringLiteral("begun 0")) << where;
            for (const QString& line : c.other) EXPECT_FALSE(other.ask(line).endsWith(" -1")) << where;
            EXPECT_EQ(other.ask(QStringLiteral("commit")), QStringLiteral("committed 0")) << where;
            other.finish();
        }
        std::map<std::pair<QString, int>, QByteArray> written;
        for (const auto& [table, rec] : c.left)
            written[{table, rec}] = readRaw(folder + "/DANE/" + table + ".DBF").records.at(rec - 1);

        const StartCheck start = runStart(folder);
        EXPECT_EQ(start.answer, QStringLiteral("checked 1")) << where;
        ASSERT_FALSE(start.boxes.empty()) << where;
        EXPECT_EQ(start.boxes.back().title, trtext::rollbackDone + "\r\n\r\n" + trtext::rollbackLeft + "\r\n" + c.named)
            << where;
        for (const QString& table : kTables) {
            const RawTable seed = readRaw(seedFolder + "/DANE/" + table + ".DBF");
            const RawTable now = readRaw(folder + "/DANE/" + table + ".DBF");
            for (std::size_t i = 0; i < now.records.size(); ++i) {
                const auto other = written.find({table, static_cast<int>(i) + 1});
                if (other != written.end())
                    EXPECT_EQ(now.records[i], other->second) << where << " " << table.toStdString() << " " << i + 1;
                else if (i < seed.records.size())
                    EXPECT_EQ(now.records[i], seed.records[i]) << where << " " << table.toStdString() << " " << i + 1;
                else
                    EXPECT_EQ(now.records[i], removedRecord(static_cast<int>(now.records[i].size())))
                        << where << " " << table.toStdString() << " " << i + 1;
            }
        }
        expectIndexesAgree(folder, where);
    }
}

// A save stopped with a document's new number in the shared index and the record itself
// kept in its program (the table still holds the old, empty number): another workstation
// that walks the numbers' order meanwhile asks each record's key as a list does and still
// reaches the end, every document once, where the index has it; the roll-back after it
// takes the number back out of the index.
TEST_F(JournalTest, AWalkOverAStoppedSavesNewKeyEndsAndSeesEachRecordOnce)
{
    seedForPeers();
    const QString folder = freshFolder(QStringLiteral("walk"));
    ASSERT_TRUE(runKilled(folder, QStringLiteral("write-after:1"), saveScript()));
    QDir().mkpath(folder + "/STAN2");
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("journal_peer"), {folder, QStringLiteral("STAN2"), QStringLiteral("ANNA")},
                            {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // Numbers on either side of the stopped save's "FV 7/2024".
    EXPECT_EQ(other.ask(QStringLiteral("begin 1 Zapis ANNA")), QStringLiteral("begun 0"));
    EXPECT_EQ(other.ask(QStringLiteral("add DOKUMENT IDLAN=B|IDF=0000002|RDOK=F|NUMER=FA 1/2024")),
              QStringLiteral("added 2"));
    EXPECT_EQ(other.ask(QStringLiteral("add DOKUMENT IDLAN=B|IDF=0000003|RDOK=W|NUMER=WZ 9/2024")),
              QStringLiteral("added 3"));
    EXPECT_EQ(other.ask(QStringLiteral("commit")), QStringLiteral("committed 0"));
    EXPECT_EQ(other.ask(QStringLiteral("walk DOKUMENT DokNumer 20")), QStringLiteral("walked 2 1 3"));
    other.finish();

    const StartCheck start = runStart(folder);
    EXPECT_EQ(start.answer, QStringLiteral("checked 1"));
    EXPECT_TRUE(shown(start.boxes, trtext::rollbackDone));
    EXPECT_EQ(readRaw(folder + "/DANE/DOKUMENT.DBF").field(0, "NUMER").trimmed(), QByteArray());
    expectIndexesAgree(folder, "walk");
}

// A roll-back at start takes the sections the stopped save held for itself in the same
// write that lets the stopped save's take go: stopped right after, the sections stand
// taken by the roll-back, never free for another workstation in between.
TEST_F(JournalTest, TheRollBackTakesTheStoppedSavesSectionsOver)
{
    seedForPeers();
    QStringList script = saveScript();
    script.removeLast();
    const QString folder = freshFolder(QStringLiteral("sections"));
    const auto section = [&](std::size_t n, const char* field) {
        return readRaw(folder + "/DANE/LOCK.DBF").field(n - 1, QString::fromLatin1(field)).trimmed();
    };
    runStoppedBeforeCommit(folder, script);
    const QByteArray counter = section(1, "CNT");
    ASSERT_EQ(section(1, "LOCK"), QByteArray("1"));
    ASSERT_EQ(section(1, "DESC"), QByteArray("Zapis"));
    ASSERT_TRUE(runStartKilled(folder, QStringLiteral("rollback-sections:1")));
    for (std::size_t n : {1u, 2u}) {
        EXPECT_EQ(section(n, "LOCK"), QByteArray("1")) << n;
        EXPECT_EQ(section(n, "DESC"), trtext::rollbackSection.toUtf8()) << n;
        EXPECT_EQ(section(n, "USER"), cp1250::fromUnicode(QStringLiteral("JAN (pełna nazwa)"))) << n;
    }
    EXPECT_EQ(section(1, "CNT"), counter); // the stopped save's journal names it
    const StartCheck start = runStart(folder);
    EXPECT_EQ(start.answer, QStringLiteral("checked 1"));
    EXPECT_TRUE(shown(start.boxes, trtext::rollbackDone));
    expectAsSeeded(folder, "sections");
}

// --- The order of the writes and syncs --------------------------------------------------------
namespace {
struct FileEvent {
    std::string what, path;
    uint64_t off = 0;
    QByteArray bytes;
};
std::vector<FileEvent> g_fileEvents;
void recordFileEvent(const char* what, const std::string& path, uint64_t off, const char* bytes, std::size_t len)
{
    g_fileEvents.push_back({what, path, off, QByteArray(bytes, static_cast<qsizetype>(len))});
}
bool endsWith(const std::string& path, const char* name) { return QString::fromStdString(path).endsWith(name); }
} // namespace

// A rewrite that keeps its keys stays in the program and an append stands deleted in its
// table until the save's entries are on the device: another workstation reads the record
// as it was, the new one deleted, and cannot take the rewritten record. The commit makes
// three syncs: the journal (nothing but the journal written before it), then the kept
// record and the new record's mark written and the tables synced, then the commit mark.
TEST_F(JournalTest, TheEntriesReachTheDeviceBeforeTheDataTheyGuard)
{
    seedSave();
    const std::string kasa = (dir.path() + "/DANE/KASA.DBF").toStdString();
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
    put(hKasa, "KWOTA", 999.0);
    z4flush(hKasa);
    // A rewrite that moves the record's keys (a new cash number): kept like the others,
    // its keys in the shared index at once.
    put(hKasa, "IDKP", QStringLiteral("0000005"));
    z4flush(hKasa);
    ASSERT_EQ(z4appendStart(hKasa, 0), 0);
    z4blank(hKasa);
    put(hKasa, "IDLAN", QStringLiteral("B"));
    put(hKasa, "IDKP", QStringLiteral("0000002"));
    put(hKasa, "NUMER", QStringLiteral("KP 3/2024"));
    put(hKasa, "KWOTA", 50.0);
    const std::int32_t added = tr4Append(hKasa);
    ASSERT_GT(added, 1);
    z4flush(hKasa);
    const int kwota = z4fieldNumber(hKasa, "KWOTA");
    ASSERT_EQ(z4go(hKasa, 1), 0);
    EXPECT_EQ(z4readDouble(hKasa, kwota), 999.0);
    ASSERT_EQ(z4go(hKasa, added), 0);
    EXPECT_EQ(z4deleted(hKasa), 0);
    EXPECT_EQ(z4readDouble(hKasa, kwota), 50.0);

    engine::Engine other;
    other.set(engine::Setting::lockAttempts, 1);
    engine::Table* t = other.open(kasa);
    ASSERT_NE(t, nullptr);
    if (t->indexes().empty()) t->openIndex((dir.path() + "/DANE/KASA.CDX").toStdString());
    ASSERT_FALSE(t->indexes().empty());
    const auto otherSees = [&](long rec, double amount, bool deleted) {
        ASSERT_EQ(t->go(rec), 0) << rec;
        EXPECT_EQ(t->field(t->fieldNumber("KWOTA"))->asDouble(), amount) << rec;
        EXPECT_EQ(t->deleted(), deleted) << rec;
    };
    otherSees(1, 122.0, false);
    otherSees(added, 50.0, true);
    EXPECT_EQ(t->lock(1), engine::r4locked);
    const auto otherFinds = [&](const char* key) {
        t->selectTag(t->tag("KasIdkp"));
        return t->seek(key) == 0 ? t->recNo() : 0L;
    };
    // The file keeps the record's old number, the index holds its new one.
    ASSERT_EQ(t->go(1), 0);
    EXPECT_EQ(t->field(t->fieldNumber("IDKP"))->bytes(), "0000001");
    EXPECT_EQ(otherFinds("B0000005K"), 1L);
    EXPECT_EQ(otherFinds("B0000001K"), 0L);

    g_fileEvents.clear();
    engine::setFileTrace(&recordFileEvent);
    const long syncs = engine::fileSyncCount();
    EXPECT_EQ(tr4Commit(), 0);
    engine::setFileTrace(nullptr);
    EXPECT_EQ(engine::fileSyncCount() - syncs, 3);

    std::vector<std::size_t> at; // the syncs among the events
    for (std::size_t i = 0; i < g_fileEvents.size(); ++i)
        if (g_fileEvents[i].what != "write") at.push_back(i);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(g_fileEvents[at[0]].what, "sync");
    EXPECT_TRUE(endsWith(g_fileEvents[at[0]].path, "SYSLOG.DBF"));
    EXPECT_EQ(g_fileEvents[at[1]].what, "syncfs");
    EXPECT_EQ(g_fileEvents[at[2]].what, "sync");
    EXPECT_TRUE(endsWith(g_fileEvents[at[2]].path, "SYSLOG.DBF"));
    const RawTable raw = readRaw(QString::fromStdString(kasa));
    QFile header(QString::fromStdString(kasa));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray h = header.read(12);
    const uint64_t headerLen = static_cast<unsigned char>(h[8]) | static_cast<unsigned char>(h[9]) << 8;
    const uint64_t recLen = static_cast<unsigned char>(h[10]) | static_cast<unsigned char>(h[11]) << 8;
    std::size_t image = 0, mark = 0;
    for (std::size_t i = 0; i < g_fileEvents.size(); ++i) {
        const FileEvent& e = g_fileEvents[i];
        if (e.what != "write") continue;
        if (i < at[0] || i > at[1]) EXPECT_TRUE(endsWith(e.path, "SYSLOG.DBF")) << i << " " << e.path;
        if (e.path != kasa) continue;
        if (e.off == headerLen && e.bytes == raw.records.at(0)) image = i;
        if (e.off == headerLen + uint64_t(added - 1) * recLen && e.bytes == " ") mark = i;
    }
    EXPECT_GT(image, at[0]);
    EXPECT_GT(mark, at[0]);
    EXPECT_LT(image, at[1]);
    EXPECT_LT(mark, at[1]);
    EXPECT_EQ(raw.field(0, "KWOTA").trimmed().toDouble(), 999.0);
    EXPECT_EQ(raw.field(0, "IDKP"), QByteArray("0000005"));

    otherSees(1, 999.0, false);
    otherSees(added, 50.0, false);
    EXPECT_EQ(otherFinds("B0000005K"), 1L);
    EXPECT_EQ(t->check(), 0);
    EXPECT_EQ(t->lock(1), 0);
    other.close(t);
}

// --- Two workstations ----------------------------------------------------------------------------
// An unlock inside the operation lets go of the records it only locked and keeps the locks
// of those whose images wait for the commit: another workstation finds them so.
TEST_F(JournalTest, AnUnlockInsideTheOperationKeepsOnlyTheKeptRecordsLocked)
{
    seedSave();
    append(hKasa, {{"IDLAN", "B"}, {"IDKP", "0000002"}, {"NUMER", "KP 3/2024"}, {"TYP", "K+N"}, {"KWOTA", 5.0}});
    append(hKasa, {{"IDLAN", "B"}, {"IDKP", "0000003"}, {"NUMER", "KP 4/2024"}, {"TYP", "K+N"}, {"KWOTA", 6.0}});
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    for (std::int32_t rec : {1, 3}) {
        ASSERT_EQ(tr4LogRec(hKasa, rec), 0);
        put(hKasa, "KWOTA", 999.0);
        z4flush(hKasa);
    }
    ASSERT_EQ(z4lock(hKasa, 2), 0);
    z4unlock(hKasa);

    engine::Engine other;
    other.set(engine::Setting::lockAttempts, 1);
    engine::Table* t = other.open((dir.path() + "/DANE/KASA.DBF").toStdString());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lock(1), engine::r4locked);
    EXPECT_EQ(t->lock(3), engine::r4locked);
    EXPECT_EQ(t->lock(2), 0);
    t->unlock();
    EXPECT_EQ(tr4Commit(), 0);
    EXPECT_EQ(t->lock(1), 0);
    EXPECT_EQ(t->lock(3), 0);
    other.close(t);
}

TEST_F(JournalTest, ARecordHeldByAnotherEndsTheRollBack)
{
    seedSave();
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
    put(hKasa, "KWOTA", 999.0);
    z4flush(hKasa);
    // The save's data in its table, as between the commit's syncs.
    ASSERT_EQ(tr4writeDataForTests(), 0);
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("journal_peer"),
                            {dir.path(), QStringLiteral("STAN2"), QStringLiteral("ANNA")},
                            {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(other.ask(QStringLiteral("lock KASA 1")), QStringLiteral("locked 0"));
    cb::code4lockDelay(dbEngine, 1); // refused attempts cost no real seconds
    ib7seam::setDefault(IB7_OK);
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_TRUE(appEndCalled());
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::rollbackLockedTitle);
    EXPECT_EQ(ib7seam::boxes().back().description, trtext::rollbackLockedText);
    EXPECT_EQ(ib7seam::boxes().back().icon, 1);
    // Nothing undone, the sections ended, the journal kept for the next start.
    z4go(hKasa, 1);
    EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), 999.0);
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
    other.finish();

    // Once the other lets it go, the next start rolls back.
    resetProgramForTests();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    EXPECT_TRUE(tr4CheckAtStart(1));
    z4go(hKasa, 1);
    EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), 122.0);
}

TEST_F(JournalTest, ASectionHeldByAnotherAsksNamingTheHolder)
{
    seedSave();
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0);
    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu FV 7/2024")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, 1), 0);
    put(hKasa, "KWOTA", 999.0);
    z4flush(hKasa);
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("journal_peer"),
                            {dir.path(), QStringLiteral("STAN2"), QStringLiteral("ANNA")},
                            {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(other.ask(QStringLiteral("hold 1")), QStringLiteral("taken 0"));

    // No: the sections go and the program ends, nothing undone.
    ib7seam::answer(IB7_NO);
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_TRUE(appEndCalled());
    const auto question = std::find_if(ib7seam::boxes().begin(), ib7seam::boxes().end(),
                                       [](const ib7seam::Box& b) { return b.title == trtext::rollbackHeldTitle; });
    ASSERT_NE(question, ib7seam::boxes().end());
    EXPECT_EQ(question->description, trtext::rollbackHeldText.arg("ANNA", "STAN2"));
    EXPECT_EQ(question->buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(lockHeldMask, 0);
    z4go(hKasa, 1);
    EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), 999.0);

    // Yes while the other finishes: the roll-back goes on.
    resetProgramForTests();
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
    ib7seam::clearBoxes();
    ib7seam::onShown([&](InfoBoxFrm&) {
        if (other.running()) {
            EXPECT_EQ(other.ask(QStringLiteral("end")), QStringLiteral("ended 1"));
            other.finish();
        }
    });
    ib7seam::answer(IB7_YES);
    ib7seam::setDefault(IB7_OK);
    EXPECT_TRUE(tr4CheckAtStart(1));
    EXPECT_FALSE(appEndCalled());
    ib7seam::onShown(nullptr);
    EXPECT_TRUE(shown(ib7seam::boxes(), trtext::rollbackWaitedTitle));
    EXPECT_EQ(ib7seam::boxes().back().title, trtext::rollbackDone);
    z4go(hKasa, 1);
    EXPECT_EQ(z4readDouble(hKasa, z4fieldNumber(hKasa, "KWOTA")), 122.0);
    EXPECT_EQ(lockHeldMask, 0);
}

} // namespace
