// Saves stopped dead in a workstation of their own (at each phase of the header, after
// each journal entry, before the commit) and the next start's roll-back: every record the
// save found is byte for byte as before, every record it appended blank and deleted, no
// section held, and after the recalculation the roll-back runs the stock history and its
// checkpoints hold the values they held before. And two workstations saving on the same
// goods at once.
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T_TRANS.h"

#include "data/CB_LOCKS.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <map>
#include <optional>
#include <set>
#include <tuple>

using namespace tradetest;
using namespace savescene;

namespace {

struct RawTable {
    std::vector<QByteArray> records;
    std::map<QByteArray, std::pair<int, int>> fields; // name: offset in the record, width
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
    for (int at = 32, offset = 1; at + 32 <= headerLen && b[at] != '\r'; at += 32) {
        const int width = static_cast<unsigned char>(b[at + 16]);
        t.fields[b.mid(at, 11).split('\0').front()] = {offset, width};
        offset += width;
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

const QStringList kTables = {"DOKUMENT", "TOW_DOK", "KASA", "TOW_PZ", "TOW_MAG", "TOW_HURT"};
const QString kUser = QStringLiteral("Demo");

class SaveKillTest : public TradeFixture {
protected:
    QString seedFolder;
    std::int32_t approvedInvoice = 0; // a cash invoice with its receipt
    std::int32_t savedTransfer = 0; // a transfer out, saved only
    QStringList seedHistory; // historyValues() of the seed
    bool seedPair = false; // also an approved invoice with its approved goods issue
    std::int32_t pairInvoice = 0;
    bool seedTransferApproved = false; // the transfer out approved, with its transfer in
    // The stock of goods A and B as their history says (a receipt more of goods B first),
    // so that a recount of the stock changes nothing that the documents did not.
    bool consistentStock = false;

    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = kUser;
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        towzap_resetForTests();
        zap4resetForTests();
        fl4closeAll();
        ASSERT_TRUE(openTablesWithCheckpoints());
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        linkCounters();
        // The data set's first start: first in, first out.
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        ASSERT_FALSE(appEndCalled());
        ASSERT_TRUE(his4IsFifo());
        ASSERT_EQ(z4recCount(hTowDok), 1);
        roz4LoadOrder();
        dokSettings.paramProgramu = 0;
        dokSettings.autoDokument = 0; // partners only where a test asks for them
        dokProgram.curMag = ids::magMain;
    }
    void TearDown() override
    {
        tr4resetForTests();
        TradeFixture::TearDown();
    }

    // The data set the stopped saves start from: the seeded one with an approved cash
    // invoice, a saved transfer out and an approved receipt (with its purchase document)
    // whose lots and history lines the invoices and the transfer then take from.
    void seedForPeers()
    {
        newDocument("V", ids::client);
        for (int i = 1; i <= 4; ++i) addLine(i % 2 == 1 ? ids::goodsA : ids::goodsB, i, 0.50);
        ASSERT_EQ(zap4Save(formOf(payCash), true), 0);
        approvedInvoice = OpenDok.recNo;
        newDocument("O", ids::magShop);
        addLine(ids::goodsA, 4, 0.50);
        addLine(ids::goodsB, 2, 0.20);
        ASSERT_EQ(zap4Save(formOf(0), false), 0);
        savedTransfer = OpenDok.recNo;
        newDocument("P", ids::supplier);
        OpenDok.NUMER2 = QStringLiteral("FZ/12/2024"); // the supplier's number for its purchase document
        addLine(ids::goodsA, 40, 0.30).price2 = amountOf(0.61);
        addLine(ids::goodsB, 3, 0.10).price2 = amountOf(0.24);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        ASSERT_EQ(approvedInvoice, 1); // the commands below name them
        ASSERT_EQ(savedTransfer, 2);
        if (seedPair) {
            dokSettings.autoDokument = 3;
            newDocument("V", ids::client);
            addLine(ids::goodsA, 6, 0.50);
            addLine(ids::goodsB, 3, 0.20);
            ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
            pairInvoice = OpenDok.recNo;
            ASSERT_EQ(pairInvoice, 5); // after the receipt and its purchase document
            dokSettings.autoDokument = 0;
        }
        if (seedTransferApproved) {
            ASSERT_EQ(dok__Load(savedTransfer), 0);
            ASSERT_EQ(zap4Save(formOf(0), true), 0);
        }
        if (consistentStock) {
            newDocument("P", ids::supplier);
            OpenDok.NUMER2 = QStringLiteral("FZ/13/2024");
            addLine(ids::goodsB, 40, 0.10).price2 = amountOf(0.24);
            ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
            for (const std::int32_t goods : {ids::goodsA, ids::goodsB}) {
                chk4Stan(fl4.branchId, 0, goods);
                chk4Rezerwacja(fl4.branchId, ids::magMain, goods);
            }
        }
        seedHistory = historyValues();
        ASSERT_GE(seedHistory.size(), 4);
        b4_EndSet(-1);
        fl4closeAll();
        seedFolder = dir.path() + "/seed";
        copyTree(dir.path() + "/DANE", seedFolder + "/DANE");
    }

    QString freshFolder(const QString& name)
    {
        const QString folder = dir.path() + "/" + name;
        copyTree(seedFolder + "/DANE", folder + "/DANE");
        QDir().mkpath(folder + "/STAN1");
        return folder;
    }

    // Every box answered OK; with `yes`, Yes where a box asks.
    QString scriptFile(bool yes = false)
    {
        const QString path = dir.path() + (yes ? "/answers-yes.txt" : "/answers.txt");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(yes ? "default Yes\n" : "default OK\n");
        return path;
    }

    // Runs the command in a peer that the kill point may stop: true when it was stopped.
    // The command "check 1" is a start whose roll-back the kill point may stop.
    bool runKilled(const QString& folder, const QString& killPoint, const QString& command)
    {
        testsupport::PeerProcess peer;
        EXPECT_TRUE(peer.start(
            QStringLiteral("save_peer"), {folder, QStringLiteral("STAN1"), kUser},
            {QStringLiteral("SUITE_KILL_POINT=") + killPoint, QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        const QString answer = peer.ask(command);
        if (!answer.isEmpty() && !command.startsWith(QStringLiteral("check "))) {
            EXPECT_TRUE(answer.endsWith(QStringLiteral(" 0")) || answer.contains(" 0 "))
                << command.toStdString() << ": " << answer.toStdString();
        }
        peer.waitForExit(answer.isEmpty() ? 20000 : 0);
        const bool killed = answer.isEmpty() && !peer.running() && peer.exitStatus() == QProcess::CrashExit;
        peer.finish();
        return killed;
    }

    // The next start on the folder: its check, then the history as it stands; the boxes it
    // showed in `boxes` when given.
    QString runStart(const QString& folder, std::vector<ib7seam::Box>* boxes = nullptr, bool yes = false)
    {
        testsupport::PeerProcess peer;
        const QString log = folder + "/boxes.log";
        QStringList env = {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile(yes)};
        if (boxes) env << QStringLiteral("SUITE_IB7_LOG=") + log;
        EXPECT_TRUE(peer.start(QStringLiteral("save_peer"), {folder, QStringLiteral("STAN1"), kUser}, env));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        const QString answer = peer.ask(QStringLiteral("check 1"));
        peer.send(QStringLiteral("history"));
        restartHistory.clear();
        for (;;) {
            const QString line = peer.readLine().value_or(QString());
            if (line.isEmpty() || line.startsWith(QStringLiteral("history "))) break;
            restartHistory << line;
        }
        peer.finish();
        if (boxes) *boxes = ib7seam::readLog(log);
        return answer;
    }
    QStringList restartHistory; // historyValues() at the last runStart, after its check

    void expectAsSeeded(const QString& folder, const std::string& where)
    {
        EXPECT_EQ(restartHistory, seedHistory) << where;
        for (const QString& table : kTables) {
            const RawTable seed = readRaw(seedFolder + "/DANE/" + table + ".DBF");
            const RawTable now = readRaw(folder + "/DANE/" + table + ".DBF");
            ASSERT_GE(now.records.size(), seed.records.size()) << where << " " << table.toStdString();
            for (std::size_t i = 0; i < now.records.size(); ++i) {
                if (i < seed.records.size()) {
                    QByteArray was = seed.records[i], is = now.records[i];
                    // The history's values of lines the save did not journal come back by
                    // the recalculation: the same value, maybe written where it was blank.
                    if (const auto f = now.fields.find("EXVAL"); f != now.fields.end()) {
                        const auto [at, width] = f->second;
                        if (was.mid(at, width).trimmed().toDouble() == is.mid(at, width).trimmed().toDouble())
                            was.replace(at, width, is.mid(at, width));
                    }
                    EXPECT_EQ(is, was) << where << " " << table.toStdString() << " " << i + 1;
                } else {
                    const int width = static_cast<int>(now.records[i].size());
                    EXPECT_EQ(now.records[i], QByteArray(1, '*') + QByteArray(width - 1, ' '))
                        << where << " " << table.toStdString() << " " << i + 1;
                }
            }
        }
    }

    // The command stopped at each phase of the header, before the commit and after each
    // journal entry until the save goes through: each time the next start rolls it back.
    // Entries from `first` to `last` (0: until the save goes through).
    void killEverywhere(const QString& command, bool phases = true, int first = 2, int last = 0)
    {
        QStringList points;
        for (int phase = 1; phase <= 5 && phases; ++phase) points << QStringLiteral("save-phase:%1").arg(phase);
        points << QStringLiteral("save-commit:1");
        killAt(command, points);
        if (HasFatalFailure()) return;
        for (int n = first; last == 0 || n <= last; ++n) {
            const QString point = QStringLiteral("journal-entry:%1").arg(n);
            const std::string where = command.toStdString() + " " + point.toStdString();
            const QString folder = freshFolder(QStringLiteral("entry%1").arg(n));
            if (!runKilled(folder, point, command)) {
                EXPECT_TRUE(last == 0 && n > 4) << where;
                break;
            }
            EXPECT_EQ(runStart(folder), QStringLiteral("checked 1")) << where;
            expectAsSeeded(folder, where);
            if (HasFailure()) break;
        }
    }

    // Station B on the folder: the sections a stopped workstation left removed once past
    // their minutes, then the command saved; the record of the document it saved. Given
    // `refused`, the save is expected refused instead, with the boxes B showed in it.
    int otherStationSaves(const QString& folder, const QString& command, std::vector<ib7seam::Box>* refused = nullptr)
    {
        QDir().mkpath(folder + "/STAN2");
        testsupport::PeerProcess b;
        const QString log = folder + "/STAN2/boxes.log";
        QFile::remove(log);
        QStringList env = {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()};
        if (refused) env << QStringLiteral("SUITE_IB7_LOG=") + log;
        EXPECT_TRUE(b.start(QStringLiteral("save_peer"), {folder, QStringLiteral("STAN2"), kUser}, env));
        EXPECT_EQ(b.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(b.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        EXPECT_TRUE(b.ask(QStringLiteral("expire 3")).startsWith(QStringLiteral("expired ")));
        const QString saved = b.ask(command);
        EXPECT_TRUE(saved.startsWith(refused ? QStringLiteral("saved 1 ") : QStringLiteral("saved 0 ")))
            << command.toStdString() << ": " << saved.toStdString();
        b.finish();
        if (refused) *refused = ib7seam::readLog(log);
        return saved.section(' ', 2).toInt();
    }

    // The command stopped at each of the points: each time the next start rolls it back.
    void killAt(const QString& command, const QStringList& points)
    {
        seedForPeers();
        for (const QString& point : points) {
            const std::string where = command.toStdString() + " " + point.toStdString();
            const QString folder = freshFolder(QString(point).replace(':', '_'));
            ASSERT_TRUE(runKilled(folder, point, command)) << where;
            EXPECT_EQ(runStart(folder), QStringLiteral("checked 1")) << where;
            expectAsSeeded(folder, where);
        }
    }
};

// Each stopped save in parts, so that each part stays short on a loaded machine: the
// phases and the first entries, then the later entries.
TEST_F(SaveKillTest, ATwentyLineCashInvoiceStoppedAtItsPhasesIsRolledBack)
{
    killEverywhere(QStringLiteral("invoice 20 1"), true, 2, 6);
}

TEST_F(SaveKillTest, ATwentyLineCashInvoiceStoppedAfterItsEntries7To16IsRolledBack)
{
    killEverywhere(QStringLiteral("invoice 20 1"), false, 7, 16);
}

TEST_F(SaveKillTest, ATwentyLineCashInvoiceStoppedAfterItsLastEntriesIsRolledBack)
{
    killEverywhere(QStringLiteral("invoice 20 1"), false, 17);
}

TEST_F(SaveKillTest, AReceiptStoppedAtItsPhasesIsRolledBack)
{
    killEverywhere(QStringLiteral("receipt 3"), true, 2, 6);
}

TEST_F(SaveKillTest, AReceiptStoppedAfterItsLaterEntriesIsRolledBack)
{
    killEverywhere(QStringLiteral("receipt 3"), false, 7);
}

TEST_F(SaveKillTest, AnApprovedTransferOutStoppedAnywhereIsRolledBack) { killEverywhere(QStringLiteral("transfer 2")); }

TEST_F(SaveKillTest, ADeleteStoppedAnywhereIsRolledBack) { killEverywhere(QStringLiteral("delete 1"), false); }

// Lines deleted, raised and added on a stored document: its lots, or its transfer in's lines
// and the target's stock, come back with the rest.
TEST_F(SaveKillTest, AReceiptsEditedLinesStoppedAnywhereAreRolledBack)
{
    killEverywhere(QStringLiteral("relines 3"), false);
}

TEST_F(SaveKillTest, AnApprovedTransferOutsEditedLinesStoppedAnywhereAreRolledBack)
{
    seedTransferApproved = true;
    killEverywhere(QStringLiteral("relines 2"), false);
}

// --- Another workstation's work between the stop and the next start -------------------------
namespace {

using tradetest::RecordKey;

// A record's bytes without what the stock history's recalculation rewrites in a line.
QByteArray ownPart(const RawTable& t, const QString& table, std::size_t i)
{
    if (i >= t.records.size()) return QByteArray();
    QByteArray b = t.records[i];
    if (table == QLatin1String("TOW_DOK"))
        for (const char* name : {"EXVAL", "CENA"}) {
            const auto [at, width] = t.fields.at(name);
            b.replace(at, width, QByteArray(width, ' '));
        }
    return b;
}

QByteArray text(const RawTable& t, std::size_t i, const char* field)
{
    const auto [at, width] = t.fields.at(field);
    return t.records.at(i).mid(at, width).trimmed();
}

// The history with the ids of the documents that came after the seed's blanked, so that
// B's document compares alike whatever id it took.
QStringList withoutNewIds(const QStringList& history, int lastSeedId)
{
    QStringList out;
    static const QRegularExpression line(QStringLiteral("^(line \\w+/\\w+/)(\\d+)(/.*)$"));
    for (const QString& h : history) {
        const QRegularExpressionMatch m = line.match(h);
        out << (m.hasMatch() && m.captured(2).toInt() > lastSeedId ? m.captured(1) + "new" + m.captured(3) : h);
    }
    return out;
}

} // namespace

// A roll-back stopped dead after it took back some of the lines, or all of them: the next
// start finishes it, and the history of the goods of every line taken back is recalculated
// all the same (the journal names them, the lines themselves are gone).
TEST_F(SaveKillTest, ARollBackStoppedAfterTakingLinesBackStillRecalculatesTheirHistory)
{
    seedForPeers();
    const QString command = QStringLiteral("invoice 4 1 3"); // with its approved goods issue
    const QString probe = freshFolder(QStringLiteral("probe"));
    ASSERT_TRUE(runKilled(probe, QStringLiteral("save-commit:1"), command));
    const RawTable journal = readRaw(probe + "/STAN1/SYSLOG.DBF");
    QStringList points;
    for (std::size_t i = 0; i < journal.records.size(); ++i) {
        const QByteArray code = text(journal, i, "CODE");
        if (text(journal, i, "DB") == "TOW_DOK" && (code == "NEW" || code == "REC"))
            points << QStringLiteral("rollback-entry:%1").arg(i + 1);
    }
    ASSERT_GE(points.size(), 4);
    for (const QString& point : points) {
        const std::string where = point.toStdString();
        const QString folder = freshFolder(QString(point).replace(':', '_'));
        ASSERT_TRUE(runKilled(folder, QStringLiteral("save-commit:1"), command)) << where;
        ASSERT_TRUE(runKilled(folder, point, QStringLiteral("check 1"))) << where;
        EXPECT_EQ(runStart(folder), QStringLiteral("checked 1")) << where;
        expectAsSeeded(folder, where);
        if (HasFailure()) break;
    }
}

// Station A stopped dead at each point of a cash invoice's save (with its goods issue);
// station B then takes over A's sections once they are past their minutes and saves the
// same of the same goods (the same stock records, documents and lines appended, document
// and cash numbers taken); A starts again. B's records and numbers stand, A's half save is gone,
// the stock is what the standing lines say, the history is what B's save alone gives, and
// the roll-back names exactly the records of A's journal that B wrote.
TEST_F(SaveKillTest, AnotherStationsSaveAfterAStopStaysAndTheHalfSaveGoes)
{
    consistentStock = true;
    seedForPeers();
    const QString command = QStringLiteral("invoice 3 1 3"); // with its approved goods issue
    // B alone: the stock and the history the documents then hold.
    const auto other = [&](const QString& folder) { return otherStationSaves(folder, command); };
    const QString reference = freshFolder(QStringLiteral("reference"));
    other(reference);
    ASSERT_EQ(runStart(reference), QStringLiteral("checked 0"));
    int lastSeedId = 0;
    const RawTable seedDocuments = readRaw(seedFolder + "/DANE/DOKUMENT.DBF");
    for (std::size_t i = 0; i < seedDocuments.records.size(); ++i)
        lastSeedId = std::max(lastSeedId, text(seedDocuments, i, "IDF").toInt());
    const QStringList referenceHistory = withoutNewIds(restartHistory, lastSeedId);
    const RawTable referenceStock = readRaw(reference + "/DANE/TOW_MAG.DBF");

    QStringList points;
    for (int phase = 1; phase <= 5; ++phase) points << QStringLiteral("save-phase:%1").arg(phase);
    points << QStringLiteral("save-commit:1") << QStringLiteral("commit-journal:1") << QStringLiteral("commit-data:1");
    for (int n = 2; n < 60; ++n) points << QStringLiteral("journal-entry:%1").arg(n);
    const QStringList tables = {"DOKUMENT", "TOW_DOK", "KASA", "TOW_PZ", "TOW_MAG"};
    for (const QString& point : points) {
        const std::string where = point.toStdString();
        const QString folder = freshFolder(QString(point).replace(':', '_'));
        if (!runKilled(folder, point, command)) {
            EXPECT_TRUE(point.startsWith(QStringLiteral("journal-entry:")) && point.mid(14).toInt() > 8) << where;
            break;
        }
        std::map<QString, RawTable> afterStop, afterOther;
        for (const QString& t : tables) afterStop[t] = readRaw(folder + "/DANE/" + t + ".DBF");
        const RawTable journal = readRaw(folder + "/STAN1/SYSLOG.DBF");
        const int bDocument = other(folder);
        for (const QString& t : tables) afterOther[t] = readRaw(folder + "/DANE/" + t + ".DBF");
        // What B wrote, and of it what A's journal names.
        std::set<RecordKey> byOther, expectedNamed;
        for (const QString& t : tables) {
            const RawTable& was = afterStop[t];
            const RawTable& is = afterOther[t];
            for (std::size_t i = 0; i < is.records.size(); ++i)
                if (ownPart(is, t, i) != ownPart(was, t, i)) byOther.insert({t, static_cast<int>(i) + 1});
        }
        for (std::size_t i = 1; i < journal.records.size(); ++i) {
            const QByteArray code = text(journal, i, "CODE");
            const RecordKey key{QString::fromLatin1(text(journal, i, "DB")), text(journal, i, "REC").toInt()};
            if ((code == "NEW" || code == "REC") && byOther.count(key) != 0) expectedNamed.insert(key);
        }

        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1")) << where;
        ASSERT_FALSE(boxes.empty()) << where;
        EXPECT_TRUE(boxes.back().title.startsWith(trtext::rollbackDone)) << where;
        EXPECT_EQ(tradetest::namedInRollback(boxes.back().title), expectedNamed)
            << where << " " << boxes.back().title.toStdString();
        EXPECT_EQ(withoutNewIds(restartHistory, lastSeedId), referenceHistory) << where;

        std::map<QString, RawTable> now;
        for (const QString& t : tables) now[t] = readRaw(folder + "/DANE/" + t + ".DBF");
        for (const QString& t : {QStringLiteral("DOKUMENT"), QStringLiteral("TOW_DOK"), QStringLiteral("KASA")}) {
            const RawTable seed = readRaw(seedFolder + "/DANE/" + t + ".DBF");
            for (std::size_t i = 0; i < now[t].records.size(); ++i) {
                const std::string at = where + " " + t.toStdString() + " " + std::to_string(i + 1);
                if (byOther.count({t, static_cast<int>(i) + 1}) != 0)
                    EXPECT_EQ(ownPart(now[t], t, i), ownPart(afterOther[t], t, i)) << at; // B's stands
                else if (i < seed.records.size())
                    EXPECT_EQ(ownPart(now[t], t, i), ownPart(seed, t, i)) << at; // as it was
                else if (now[t].records[i].mid(1).trimmed().isEmpty()
                         || (t != QLatin1String("DOKUMENT") && t != QLatin1String("KASA")))
                    EXPECT_TRUE(now[t].records[i].startsWith('*') && now[t].records[i].mid(1).trimmed().isEmpty())
                        << at; // A's, removed
                else // A's document or cash record that B numbered on from: removed, its number kept
                    EXPECT_TRUE(now[t].records[i].startsWith('*') && !text(now[t], i, "NUMER").isEmpty()) << at;
            }
        }
        // B's numbers stand, each once among the standing documents and the removed ones
        // that kept their numbers.
        for (const QString& t : {QStringLiteral("DOKUMENT"), QStringLiteral("KASA")}) {
            std::map<QByteArray, int> numbers;
            for (std::size_t i = 0; i < now[t].records.size(); ++i)
                if (!text(now[t], i, "NUMER").isEmpty()) ++numbers[text(now[t], i, "NUMER")];
            for (const auto& [number, count] : numbers) EXPECT_EQ(count, 1) << where << " " << number.toStdString();
        }
        ASSERT_GT(bDocument, 0) << where;
        EXPECT_EQ(now["DOKUMENT"].records.at(bDocument - 1), afterOther["DOKUMENT"].records.at(bDocument - 1)) << where;
        // The stock: what the standing lines say, and as B's save alone left it.
        const RawTable& lines = now["TOW_DOK"];
        for (const std::int32_t goods : {ids::goodsA, ids::goodsB}) {
            Money fromLines;
            for (std::size_t i = 0; i < lines.records.size(); ++i) {
                if (lines.records[i].startsWith('*') || text(lines, i, "IDT").toInt() != goods
                    || text(lines, i, "IDM").toInt() != ids::magMain)
                    continue;
                const QByteArray pm = text(lines, i, "PM");
                const Money qty = amountOf(text(lines, i, "ILOSC").toDouble());
                if (pm == "+H") fromLines += qty;
                if (pm == "-H") fromLines -= qty;
            }
            const auto stockRecord = [&](const RawTable& t) -> std::optional<std::size_t> {
                for (std::size_t i = 0; i < t.records.size(); ++i)
                    if (text(t, i, "IDT").toInt() == goods && text(t, i, "IDM").toInt() == ids::magMain) return i;
                return std::nullopt;
            };
            const auto here = stockRecord(now["TOW_MAG"]);
            const auto there = stockRecord(referenceStock);
            ASSERT_TRUE(here && there) << where;
            EXPECT_EQ(amountOf(text(now["TOW_MAG"], *here, "ILOSC").toDouble()), fromLines) << where << " " << goods;
            for (const char* field : {"ILOSC", "DYSP"})
                EXPECT_EQ(text(now["TOW_MAG"], *here, field), text(referenceStock, *there, field))
                    << where << " " << goods << " " << field;
        }
        if (HasFailure()) break;
    }
}

// An approved invoice without its goods issue holds its goods reserved. Station A stopped
// dead in an approved goods issue of the same goods, station B's issue of them once A's
// sections are past their minutes, then A's roll-back: it leaves B's stock record and
// recounts it, and the available stock is the physical stock less what the standing
// documents reserve (the approved invoice's 4 and the saved transfer out's 4 of goods A).
TEST_F(SaveKillTest, ARollBacksRecountKeepsWhatAnApprovedInvoiceReserves)
{
    seedForPeers();
    const QString goodsA = QString::number(ids::goodsA);
    for (const QString& point :
         {QStringLiteral("save-phase:5"), QStringLiteral("save-commit:1"), QStringLiteral("commit-data:1")}) {
        const std::string where = point.toStdString();
        const QString folder = freshFolder(QStringLiteral("reserved_") + QString(point).replace(':', '_'));
        ASSERT_TRUE(runKilled(folder, point, QStringLiteral("issue ") + goodsA + QStringLiteral(" 2 1"))) << where;
        ASSERT_GT(otherStationSaves(folder, QStringLiteral("issue ") + goodsA + QStringLiteral(" 1 1")), 0) << where;
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1")) << where;
        ASSERT_FALSE(boxes.empty()) << where;
        EXPECT_TRUE(boxes.back().title.contains(QStringLiteral("TOW_MAG"))) << where; // B's record, left
        const RawTable stock = readRaw(folder + "/DANE/TOW_MAG.DBF");
        bool found = false;
        for (std::size_t i = 0; i < stock.records.size(); ++i) {
            if (text(stock, i, "IDT").toInt() != ids::goodsA || text(stock, i, "IDM").toInt() != ids::magMain) continue;
            found = true;
            EXPECT_EQ(amountOf(text(stock, i, "DYSP").toDouble()),
                      amountOf(text(stock, i, "ILOSC").toDouble()) - amountOf(8))
                << where;
        }
        EXPECT_TRUE(found) << where;
        if (HasFailure()) break;
    }
}

// Station A stopped dead between its data's sync and its commit mark: its numbered invoice
// is on file. Station B, once A's sections are past their minutes, numbers the next
// invoice after it; then A's roll-back. The number A took stays on its deleted record
// (named in the message), so the invoices' counters run without a gap; with nobody
// numbering meanwhile the roll-back takes the number back with the rest.
TEST_F(SaveKillTest, ARollBackKeepsTheNumberAnotherStationNumberedAfter)
{
    seedForPeers();
    const QString command = QStringLiteral("invoice 2 2"); // approved, paid by transfer
    // The invoices' counters: of the live records, and of the deleted ones that kept a number.
    const auto counters = [&](const QString& folder, bool live) {
        const RawTable t = readRaw(folder + "/DANE/DOKUMENT.DBF");
        std::map<int, QByteArray> out;
        for (std::size_t i = 0; i < t.records.size(); ++i)
            if (t.records[i].startsWith('*') != live && text(t, i, "RDOK") == "V" && !text(t, i, "NUMER").isEmpty())
                out[text(t, i, "NUMWEW").left(6).toInt()] = text(t, i, "NUMER");
        return out;
    };
    const QString folder = freshFolder(QStringLiteral("numbered_after"));
    ASSERT_TRUE(runKilled(folder, QStringLiteral("commit-data:1"), command));
    ASSERT_EQ(counters(folder, true).size(), 2u); // the seed's invoice and A's, on file
    const QByteArray taken = counters(folder, true).rbegin()->second;
    ASSERT_GT(otherStationSaves(folder, command), 0);
    std::vector<ib7seam::Box> boxes;
    EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().title.contains(trtext::rollbackKeptNumbers)) << boxes.back().title.toStdString();
    EXPECT_TRUE(boxes.back().title.contains(QString::fromLatin1(taken) + QStringLiteral(" (DOKUMENT, rekord ")))
        << boxes.back().title.toStdString();
    const std::map<int, QByteArray> live = counters(folder, true), deleted = counters(folder, false);
    EXPECT_EQ(live.size(), 2u);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted.begin()->second, taken);
    std::set<int> all;
    for (const auto& [c, n] : live) all.insert(c);
    for (const auto& [c, n] : deleted) EXPECT_TRUE(all.insert(c).second) << c; // each number once
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), static_cast<int>(all.size())); // no gap

    // Nobody numbered meanwhile: the number goes back, the next invoice takes it again.
    const QString alone = freshFolder(QStringLiteral("numbered_alone"));
    ASSERT_TRUE(runKilled(alone, QStringLiteral("commit-data:1"), command));
    boxes.clear();
    EXPECT_EQ(runStart(alone, &boxes), QStringLiteral("checked 1"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_FALSE(boxes.back().title.contains(trtext::rollbackKeptNumbers));
    EXPECT_TRUE(counters(alone, false).empty());
    EXPECT_EQ(counters(alone, true).size(), 1u);
    ASSERT_GT(otherStationSaves(alone, command), 0);
    EXPECT_EQ(counters(alone, true).rbegin()->second, taken);
}

// The pending delete the documents section's record names (LOCK record 1, RES), and that
// name taken away (a delete whose announcement could not be written).
QByteArray pendingDelete(const QString& folder)
{
    const RawTable t = readRaw(folder + "/DANE/LOCK.DBF");
    const auto f = t.fields.find("RES");
    if (t.records.empty() || f == t.fields.end()) return QByteArray();
    return t.records[0].mid(f->second.first, f->second.second).trimmed();
}
void forgetPendingDelete(const QString& folder)
{
    QFile file(folder + "/DANE/LOCK.DBF");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(12);
    const int headerLen = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
    const auto [offset, width] = readRaw(folder + "/DANE/LOCK.DBF").fields.at("RES");
    ASSERT_TRUE(file.seek(headerLen + offset));
    ASSERT_EQ(file.write(QByteArray(width, ' ')), width);
}

// Station A deletes the last invoice and is stopped dead at its commit; station B, once
// A's sections are past their minutes, approves an invoice. The delete announced itself in
// the documents section: B is given the next number, never the deleted one, and A's
// roll-back brings its invoice back beside B's: each number once, no gap. A delete whose
// announcement is missing (another stopped station's held its place): B is given the
// deleted last number again, and A's roll-back never puts its invoice back beside B's with
// the same number: the delete stays whole (its header and lines as the delete left them,
// the stock as with the delete done), and the message names it.
TEST_F(SaveKillTest, ARollBackNeverBringsBackANumberAnotherStationGaveAgain)
{
    consistentStock = true;
    seedForPeers();
    const QString command = QStringLiteral("invoice 2 2"); // approved, paid by transfer
    // The live invoices holding each number.
    const auto holders = [&](const QString& folder) {
        const RawTable t = readRaw(folder + "/DANE/DOKUMENT.DBF");
        std::map<QByteArray, int> out;
        for (std::size_t i = 0; i < t.records.size(); ++i)
            if (!t.records[i].startsWith('*') && text(t, i, "RDOK") == "V" && !text(t, i, "NUMER").isEmpty())
                ++out[text(t, i, "NUMER")];
        return out;
    };
    const QString reference = freshFolder(QStringLiteral("given_again_reference"));
    const int deleted = otherStationSaves(reference, command);
    ASSERT_GT(deleted, 0);
    const QByteArray number = text(readRaw(reference + "/DANE/DOKUMENT.DBF"), std::size_t(deleted) - 1, "NUMER");
    ASSERT_FALSE(runKilled(reference, QStringLiteral("none:1"), QStringLiteral("delete %1").arg(deleted)));
    ASSERT_GT(otherStationSaves(reference, command), 0);
    ASSERT_EQ(runStart(reference), QStringLiteral("checked 0"));
    const QStringList referenceHistory = restartHistory;
    ASSERT_EQ(holders(reference)[number], 1);

    ASSERT_TRUE(pendingDelete(reference).isEmpty());
    int run = 0;
    struct Row {
        const char* point;
        bool announced;
    };
    for (const Row row : {Row{"save-commit:1", true}, Row{"commit-data:1", true}, Row{"save-commit:1", false},
                          Row{"commit-data:1", false}}) {
        const QString point = QString::fromLatin1(row.point);
        SCOPED_TRACE(point.toStdString() + (row.announced ? " announced" : " unannounced"));
        const QString folder = freshFolder(QStringLiteral("given_again_%1").arg(++run));
        ASSERT_EQ(otherStationSaves(folder, command), deleted);
        ASSERT_TRUE(runKilled(folder, point, QStringLiteral("delete %1").arg(deleted)));
        EXPECT_EQ(pendingDelete(folder).left(9).toInt(), deleted);
        if (!row.announced) ASSERT_NO_FATAL_FAILURE(forgetPendingDelete(folder));
        const int given = otherStationSaves(folder, command);
        ASSERT_GT(given, deleted);
        const QByteArray givenNumber = text(readRaw(folder + "/DANE/DOKUMENT.DBF"), std::size_t(given) - 1, "NUMER");
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1"));
        EXPECT_TRUE(pendingDelete(folder).isEmpty()) << "the roll-back decided the delete";
        const std::map<QByteArray, int> held = holders(folder);
        for (const auto& [n, count] : held) EXPECT_EQ(count, 1) << n.toStdString();
        if (row.announced) {
            EXPECT_NE(givenNumber, number);
            EXPECT_EQ(held.count(number), 1u) << "A's invoice back";
            EXPECT_EQ(held.count(givenNumber), 1u);
            // The invoices' counters: 1 to their count.
            const RawTable t = readRaw(folder + "/DANE/DOKUMENT.DBF");
            std::set<int> counters;
            for (std::size_t i = 0; i < t.records.size(); ++i)
                if (!t.records[i].startsWith('*') && text(t, i, "RDOK") == "V" && !text(t, i, "NUMER").isEmpty())
                    counters.insert(text(t, i, "NUMWEW").left(6).toInt());
            EXPECT_EQ(counters.size(), held.size());
            EXPECT_EQ(*counters.rbegin(), static_cast<int>(counters.size()));
            ASSERT_FALSE(boxes.empty());
            EXPECT_FALSE(boxes.back().title.contains(trtext::rollbackDeletedNumbers))
                << boxes.back().title.toStdString();
            continue;
        }
        ASSERT_EQ(givenNumber, number);
        EXPECT_EQ(held, holders(reference));
        for (const QString& t : {QStringLiteral("TOW_MAG"), QStringLiteral("TOW_DOK")}) {
            const RawTable now = readRaw(folder + "/DANE/" + t + ".DBF"),
                           want = readRaw(reference + "/DANE/" + t + ".DBF");
            ASSERT_EQ(now.records.size(), want.records.size()) << t.toStdString();
            for (std::size_t i = 0; i < want.records.size(); ++i)
                for (const char* f : t == QLatin1String("TOW_MAG") ? std::initializer_list<const char*>{"ILOSC", "DYSP"}
                                                                   : std::initializer_list<const char*>{"ILOSC"})
                    EXPECT_EQ(text(now, i, f), text(want, i, f)) << t.toStdString() << " " << i + 1 << " " << f;
        }
        EXPECT_EQ(restartHistory, referenceHistory);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().title.contains(trtext::rollbackDeletedNumbers)) << boxes.back().title.toStdString();
        EXPECT_TRUE(boxes.back().title.contains(QString::fromLatin1(number) + QStringLiteral(" (DOKUMENT, rekord ")))
            << boxes.back().title.toStdString();
    }

    // Stopped after its commit, before its sections ended: the delete is done and named
    // pending nowhere, so the deleted last number is given again (no gap), as with nobody
    // stopped.
    const QString ended = freshFolder(QStringLiteral("given_again_ended"));
    ASSERT_EQ(otherStationSaves(ended, command), deleted);
    ASSERT_TRUE(runKilled(ended, QStringLiteral("save-committed:1"), QStringLiteral("delete %1").arg(deleted)));
    EXPECT_TRUE(pendingDelete(ended).isEmpty()) << pendingDelete(ended).toStdString();
    const int givenAfter = otherStationSaves(ended, command);
    ASSERT_GT(givenAfter, deleted);
    EXPECT_EQ(text(readRaw(ended + "/DANE/DOKUMENT.DBF"), std::size_t(givenAfter) - 1, "NUMER"), number);
}

// Station A stopped dead after its data's sync while it approves a saved goods issue, or a
// saved invoice paid in cash; station B, once A's sections are past their minutes, loads the
// approved document and saves it again as it stands; then A's roll-back. The document stays
// whole as B saved it (its approved header, its lines and the stock they took, its cash
// record, as when nobody stopped), and the message names it.
TEST_F(SaveKillTest, ARollBackLeavesADocumentAnotherStationSavedAgainWhole)
{
    consistentStock = true;
    seedForPeers();
    const QString goodsA = QString::number(ids::goodsA);
    struct Case {
        QString name, save, approve; // the saved document, and its approval after the record
    };
    const Case cases[] = {
        {QStringLiteral("issue"), QStringLiteral("issue ") + goodsA + " 2 0", QString()},
        {QStringLiteral("cash"), QStringLiteral("draft 2"), QStringLiteral(" %1").arg(payCash)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto saved = [&](const QString& name) {
            const QString folder = freshFolder(name + c.name);
            return std::make_pair(folder, otherStationSaves(folder, c.save));
        };
        const auto [reference, rec] = saved(QStringLiteral("rewritten_reference_"));
        ASSERT_GT(rec, 0);
        const QString approve = QStringLiteral("approve %1").arg(rec) + c.approve;
        ASSERT_FALSE(runKilled(reference, QStringLiteral("none:1"), approve));
        ASSERT_EQ(otherStationSaves(reference, approve), rec);
        ASSERT_EQ(runStart(reference), QStringLiteral("checked 0"));
        const QStringList referenceHistory = restartHistory;

        const auto [folder, same] = saved(QStringLiteral("rewritten_"));
        ASSERT_EQ(same, rec);
        ASSERT_TRUE(runKilled(folder, QStringLiteral("commit-data:1"), approve));
        ASSERT_EQ(otherStationSaves(folder, approve), rec);
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1"));

        std::map<QString, RawTable> now, want;
        for (const QString& t : {QStringLiteral("DOKUMENT"), QStringLiteral("TOW_DOK"), QStringLiteral("TOW_MAG"),
                                 QStringLiteral("KASA")}) {
            now[t] = readRaw(folder + "/DANE/" + t + ".DBF");
            want[t] = readRaw(reference + "/DANE/" + t + ".DBF");
        }
        const std::size_t at = static_cast<std::size_t>(rec) - 1;
        for (const char* f : {"TYP", "NUMER", "NUMWEW", "ILEPOZ", "SPLATA"})
            EXPECT_EQ(text(now["DOKUMENT"], at, f), text(want["DOKUMENT"], at, f)) << f;
        const QByteArray number = text(want["DOKUMENT"], at, "NUMER"), idf = text(want["DOKUMENT"], at, "IDF");
        ASSERT_FALSE(number.isEmpty());
        int lines = 0;
        ASSERT_EQ(now["TOW_DOK"].records.size(), want["TOW_DOK"].records.size());
        for (std::size_t i = 0; i < want["TOW_DOK"].records.size(); ++i) {
            if (text(want["TOW_DOK"], i, "IDF") != idf) continue;
            ++lines;
            EXPECT_EQ(ownPart(now["TOW_DOK"], "TOW_DOK", i), ownPart(want["TOW_DOK"], "TOW_DOK", i)) << i + 1;
        }
        EXPECT_GT(lines, 0);
        // The cash record of the invoice stands as B saved it.
        const auto cash = [&](const RawTable& t) {
            QList<QByteArray> out;
            for (std::size_t i = 0; i < t.records.size(); ++i)
                if (!t.records[i].startsWith('*') && text(t, i, "IDF").trimmed().toLong() == idf.trimmed().toLong())
                    out << text(t, i, "NUMER") + " " + text(t, i, "TYP") + " " + text(t, i, "KWOTA");
            return out;
        };
        EXPECT_EQ(cash(now["KASA"]), cash(want["KASA"]));
        EXPECT_EQ(cash(want["KASA"]).size(), c.approve.isEmpty() ? 0 : 1);
        for (std::size_t i = 0; i < want["TOW_MAG"].records.size(); ++i)
            for (const char* f : {"ILOSC", "DYSP"})
                EXPECT_EQ(text(now["TOW_MAG"], i, f), text(want["TOW_MAG"], i, f)) << i + 1 << " " << f;
        EXPECT_EQ(restartHistory, referenceHistory);
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().title.contains(trtext::rollbackLeftDocuments)) << boxes.back().title.toStdString();
        EXPECT_TRUE(boxes.back().title.contains(QString::fromLatin1(number) + QStringLiteral(" (DOKUMENT, rekord ")))
            << boxes.back().title.toStdString();
    }
}

// Station A stopped dead at the first steps of its commit while it approves a saved invoice:
// the record's keys already say the number A took, its data not yet. Station B's invoice is
// refused with a message (it cannot tell the last number) until A has started again and
// rolled back; then it takes the next number: each invoice's number once, and no gap.
TEST_F(SaveKillTest, NoInvoiceNumberIsGivenTwiceWhileAStationLiesDeadMidCommit)
{
    seedForPeers();
    for (const char* point : {"save-commit:1", "commit-journal:1"}) {
        const QString folder = freshFolder(QStringLiteral("dead_") + QString::fromLatin1(point).replace(':', '_'));
        const int draft = otherStationSaves(folder, QStringLiteral("draft 2"));
        ASSERT_TRUE(runKilled(folder, QString::fromLatin1(point), QStringLiteral("approve %1").arg(draft))) << point;
        std::vector<ib7seam::Box> boxes;
        otherStationSaves(folder, QStringLiteral("invoice 2 2"), &boxes);
        ASSERT_FALSE(boxes.empty()) << point;
        EXPECT_EQ(boxes.back().title, trtext::numberingUndecided) << point;
        // B's goods issue approved with the invoice made and approved with it: the invoice's
        // number cannot be made either, and the whole save is refused: the issue stays
        // unapproved, its goods untaken, and no invoice stands beside it.
        const int issue = otherStationSaves(folder, QStringLiteral("issue %1 2 0").arg(ids::goodsA));
        const RawTable stock = readRaw(folder + "/DANE/TOW_MAG.DBF");
        boxes.clear();
        otherStationSaves(folder, QStringLiteral("approve %1 %2 192").arg(issue).arg(payTransfer), &boxes);
        ASSERT_FALSE(boxes.empty()) << point;
        EXPECT_EQ(boxes.back().title, trtext::numberingUndecided) << point;
        {
            const RawTable t = readRaw(folder + "/DANE/DOKUMENT.DBF");
            ASSERT_GE(static_cast<int>(t.records.size()), issue) << point;
            const std::size_t at = static_cast<std::size_t>(issue) - 1;
            EXPECT_EQ(text(t, at, "TYP").left(1), QByteArray("S")) << point;
            for (std::size_t i = 0; i < t.records.size(); ++i)
                EXPECT_FALSE(i != at && !t.records[i].startsWith('*') && text(t, i, "IDF") == text(t, at, "IDF"))
                    << point << " " << i + 1;
            const RawTable now = readRaw(folder + "/DANE/TOW_MAG.DBF");
            ASSERT_EQ(now.records.size(), stock.records.size()) << point;
            for (std::size_t i = 0; i < now.records.size(); ++i)
                for (const char* f : {"ILOSC", "DYSP"})
                    EXPECT_EQ(text(now, i, f), text(stock, i, f)) << point << " " << i + 1 << " " << f;
        }
        EXPECT_EQ(runStart(folder), QStringLiteral("checked 1")) << point;
        const int b = otherStationSaves(folder, QStringLiteral("invoice 2 2"));
        const RawTable t = readRaw(folder + "/DANE/DOKUMENT.DBF");
        ASSERT_GE(static_cast<int>(t.records.size()), b);
        EXPECT_EQ(text(t, static_cast<std::size_t>(b) - 1, "NUMER"), QByteArray("FV 2/2024")) << point;
        std::set<QByteArray> numbers;
        for (std::size_t i = 0; i < t.records.size(); ++i)
            if (!t.records[i].startsWith('*') && text(t, i, "RDOK") == "V" && !text(t, i, "NUMER").isEmpty())
                EXPECT_TRUE(numbers.insert(text(t, i, "NUMER")).second) << point << " " << i + 1;
        EXPECT_EQ(numbers.size(), 2u) << point;
    }
}

// Station A stopped dead in a cash invoice's save, holding the documents and the cash
// sections. Station B's cash invoice takes the documents section once A's is past its
// minutes, then waits for the cash section that A's stopped save still holds; then A starts
// again. Its roll-back takes the sections in the order saves take them: it lets the stopped
// save's cash section go while B holds the documents section, B's save ends, the roll-back
// follows, and both stand.
TEST_F(SaveKillTest, ARollBackAndACashSaveNeverWaitOnEachOther)
{
    seedForPeers();
    const QString folder = freshFolder(QStringLiteral("order"));
    ASSERT_TRUE(runKilled(folder, QStringLiteral("save-commit:1"), QStringLiteral("invoice 2 1")));
    QDir().mkpath(folder + "/STAN2");
    testsupport::PeerProcess b;
    ASSERT_TRUE(b.start(QStringLiteral("save_peer"), {folder, QStringLiteral("STAN2"), kUser},
                        {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
    ASSERT_EQ(b.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(b.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(b.ask(QStringLiteral("expire 1")), QStringLiteral("expired 1"));
    b.send(QStringLiteral("invoice 2 1"));
    // B holds the documents section (the lock table's record 1) and waits.
    const auto holder = [&](int section) {
        const RawTable lock = readRaw(folder + "/DANE/LOCK.DBF");
        return lock.records.size() >= static_cast<std::size_t>(section) && text(lock, section - 1, "LOCK") == "1"
            ? text(lock, section - 1, "LOCAL")
            : QByteArray();
    };
    QElapsedTimer waited;
    waited.start();
    while (holder(1) != "STAN2" && waited.elapsed() < 60000) QThread::msleep(20);
    ASSERT_EQ(holder(1), QByteArray("STAN2"));
    ASSERT_EQ(holder(2), QByteArray("STAN1")); // the stopped save's cash section

    EXPECT_EQ(runStart(folder, nullptr, true), QStringLiteral("checked 1"));
    const QString saved = b.readLine(60000).value_or(QString());
    EXPECT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
    b.finish();
    for (const int section : {1, 2, 11}) EXPECT_EQ(holder(section), QByteArray()) << section;
    // B's invoice and its cash document stand, A's are gone.
    const RawTable documents = readRaw(folder + "/DANE/DOKUMENT.DBF");
    const std::size_t bRec = static_cast<std::size_t>(saved.section(' ', 2).toInt());
    ASSERT_GE(documents.records.size(), bRec);
    ASSERT_GT(bRec, 0u);
    EXPECT_FALSE(documents.records[bRec - 1].startsWith('*'));
    const QByteArray bId = text(documents, bRec - 1, "IDF");
    int live = 0, bCash = 0;
    const RawTable cash = readRaw(folder + "/DANE/KASA.DBF");
    for (std::size_t i = 0; i < cash.records.size(); ++i) {
        if (cash.records[i].startsWith('*')) continue;
        ++live;
        if (text(cash, i, "IDF") == bId) ++bCash;
    }
    EXPECT_EQ(bCash, 1);
    EXPECT_EQ(live, static_cast<int>(readRaw(seedFolder + "/DANE/KASA.DBF").records.size()) + 1);
}

// Numbers after a roll-back, on each road a number is given: station A stopped dead in a new
// invoice's save before its commit, in the approval of a saved invoice after its data's
// sync, and in a cash invoice's save after its data's sync; station B (deleted records
// hidden, as in the documents program) approves two invoices meanwhile; then A's roll-back.
// In each series (the invoices, the cash receipts) every number given is held once, by a
// standing record or by a removed one that kept it, and the counters run without a gap.
TEST_F(SaveKillTest, NumbersAfterARollBackAreHeldOnceAndWithoutAGap)
{
    seedForPeers();
    struct Road {
        const char* name;
        const char* point;
        const char* command; // "%1": a saved invoice's record
        const char* other;
    };
    const Road roads[] = {
        {"new", "save-commit:1", "invoice 2 2", "invoices 2"},
        {"approval", "commit-data:1", "approve %1", "invoices 2"},
        {"cash", "commit-data:1", "invoice 2 1", "invoices 2 1"},
    };
    // The counters of a series: the table's records (standing or removed) holding a number.
    const auto series = [&](const QString& folder, const char* table, const char* field, const char* value) {
        const RawTable t = readRaw(folder + "/DANE/" + table + ".DBF");
        std::multiset<int> counters;
        for (std::size_t i = 0; i < t.records.size(); ++i)
            if (text(t, i, field).startsWith(value) && !text(t, i, "NUMER").isEmpty())
                counters.insert(text(t, i, "NUMWEW").left(6).toInt());
        return counters;
    };
    for (const Road& road : roads) {
        const std::string where = road.name;
        const QString folder = freshFolder(QStringLiteral("numbers_") + road.name);
        QString command = QString::fromLatin1(road.command);
        if (command.contains(QLatin1String("%1")))
            command = command.arg(otherStationSaves(folder, QStringLiteral("draft 2")));
        ASSERT_TRUE(runKilled(folder, QString::fromLatin1(road.point), command)) << where;
        {
            QDir().mkpath(folder + "/STAN2");
            testsupport::PeerProcess b;
            ASSERT_TRUE(b.start(QStringLiteral("save_peer"), {folder, QStringLiteral("STAN2"), kUser},
                                {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
            ASSERT_EQ(b.readLine().value_or(QString()), QStringLiteral("ready"));
            ASSERT_EQ(b.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
            ASSERT_TRUE(b.ask(QStringLiteral("expire 3")).startsWith(QStringLiteral("expired ")));
            EXPECT_EQ(b.ask(QString::fromLatin1(road.other)), QStringLiteral("invoices 0")) << where;
            b.finish();
        }
        std::vector<ib7seam::Box> boxes;
        EXPECT_EQ(runStart(folder, &boxes), QStringLiteral("checked 1")) << where;
        // The roll-back's wait and its end, nothing else.
        for (const ib7seam::Box& box : boxes)
            EXPECT_TRUE(box.title == trtext::rollbackTitle || box.title.startsWith(trtext::rollbackDone))
                << where << ": " << box.title.toStdString();
        for (const auto& [table, field, value] :
             {std::tuple{"DOKUMENT", "RDOK", "V"}, std::tuple{"KASA", "TYP", "K+"}}) {
            const std::multiset<int> counters = series(folder, table, field, value);
            ASSERT_FALSE(counters.empty()) << where << " " << table;
            EXPECT_EQ(*counters.begin(), 1) << where << " " << table;
            EXPECT_EQ(*counters.rbegin(), static_cast<int>(counters.size())) << where << " " << table; // no gap
            EXPECT_EQ(std::set<int>(counters.begin(), counters.end()).size(), counters.size())
                << where << " " << table; // each once
        }
    }
}

// Two workstations saving issues, receipts, approvals and deletes of the same goods at once:
// the stock, the stock history and the lots agree with what the surviving documents say.
TEST_F(SaveKillTest, TwoStationsSavingTheSameGoodsAgreeWithTheModel)
{
    const Stock start = stockOf(ids::goodsA, ids::magMain);
    testsupport::PeerProcess one, two;
    startSavePeers(one, two, kUser);
    if (HasFatalFailure()) return;
    one.send(QStringLiteral("mixed 200 11"));
    two.send(QStringLiteral("mixed 200 22"));
    EXPECT_EQ(one.readLine(600000).value_or(QString()), QStringLiteral("mixed 0"));
    EXPECT_EQ(two.readLine(600000).value_or(QString()), QStringLiteral("mixed 0"));
    one.finish();
    two.finish();

    ASSERT_TRUE(openTablesWithCheckpoints());
    // The model: the seeded stock and the lines of the documents that stand; the history
    // first in, first out: the receipts in their order give what was issued, the rest of
    // the issued quantity is the backlog; the checkpoints hold the sum of the lines.
    Money physical = start.physical, available = start.available, received, issued, lots;
    const int fIdt = z4fieldNumber(hTowDok, "IDT"), fQty = z4fieldNumber(hTowDok, "ILOSC"),
              fPm = z4fieldNumber(hTowDok, "PM"), fKind = z4fieldNumber(hTowDok, "RDOK"),
              fIdm = z4fieldNumber(hTowDok, "IDM"), fVal = z4fieldNumber(hTowDok, "EXVAL");
    struct Receipt {
        std::int32_t rec;
        Money qty, taken;
    };
    std::vector<Receipt> receipts;
    Money backlog;
    int lines = 0;
    for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) != 0 || z4readLong(hTowDok, fIdt) != ids::goodsA) continue;
        const QString pm = z4readStr(hTowDok, fPm);
        if (pm == QLatin1String("**")) {
            if (z4readLong(hTowDok, fIdm) == ids::magMain) backlog += amountOf(z4readDouble(hTowDok, fVal));
            continue;
        }
        ++lines;
        const Money qty = amountOf(z4readDouble(hTowDok, fQty));
        ASSERT_TRUE(pm == QLatin1String("+H") || pm == QLatin1String("-H")) << r;
        const Money signedQty = pm == QLatin1String("+H") ? qty : -qty;
        physical += signedQty;
        available += signedQty;
        if (pm == QLatin1String("+H")) {
            received += qty;
            receipts.push_back({r, qty, amountOf(z4readDouble(hTowDok, fVal))});
        } else {
            issued += qty;
        }
        if (z4readStr(hTowDok, fKind) == QLatin1String("P")) lots += qty;
    }
    EXPECT_GT(lines, 40);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), (Stock{available, physical}));
    Money toTake = issued;
    for (const Receipt& r : receipts) {
        const Money take = std::min(r.qty, toTake);
        EXPECT_EQ(r.taken, take) << "receipt line " << r.rec;
        toTake -= take;
    }
    EXPECT_EQ(backlog, toTake);
    std::int32_t lastDay = 0;
    EXPECT_EQ(sys4StateBefore(QString(), ids::magMain, ids::goodsA, 99998, lastDay), received - issued);
    // The lots: one per standing receipt line with its quantity, none sold beyond it, and
    // no more sold than the issues took.
    Money lotSum, soldSum;
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4deleted(hTowPz) != 0 || z4readLong(hTowPz, z4fieldNumber(hTowPz, "IDT")) != ids::goodsA) continue;
        const Money ile = amountOf(z4readDouble(hTowPz, z4fieldNumber(hTowPz, "ILE")));
        const Money sold = amountOf(z4readDouble(hTowPz, z4fieldNumber(hTowPz, "ILESPRZ")));
        EXPECT_LE(sold, ile) << r;
        EXPECT_GE(sold, Money()) << r;
        lotSum += ile;
        soldSum += sold;
    }
    EXPECT_EQ(lotSum, lots);
    EXPECT_LE(soldSum, std::min(issued, lotSum));
}

// An invoice approved with its goods issue, stopped when the issue is appended, while
// it is brought in step and before the lines: both documents go.
TEST_F(SaveKillTest, AnInvoiceStoppedWhileItsIssueIsMadeIsRolledBack)
{
    killAt(QStringLiteral("invoice 3 1 3"),
           {QStringLiteral("conn-gen:1"), QStringLiteral("conn-update:1"), QStringLiteral("conn-update:2"),
            QStringLiteral("save-phase:3"), QStringLiteral("save-commit:1")});
}

// A saved pair's invoice saved again: its issue, stopped half updated, comes back whole.
TEST_F(SaveKillTest, AnIssueStoppedWhileItIsKeptInStepIsRolledBack)
{
    seedPair = true;
    killAt(QStringLiteral("approve 5"), {QStringLiteral("conn-update:1"), QStringLiteral("conn-update:2")});
}

// A lowering correction stopped while its return is made: the return, its stock, the
// issue's and the invoice's marks and the correction all go.
TEST_F(SaveKillTest, ACorrectionStoppedWhileItsReturnIsMadeIsRolledBack)
{
    seedPair = true;
    killAt(QStringLiteral("correct 5 2"),
           {QStringLiteral("return-gen:1"), QStringLiteral("return-line:1"), QStringLiteral("return-gen:2"),
            QStringLiteral("save-phase:3"), QStringLiteral("save-commit:1")});
}

} // namespace
