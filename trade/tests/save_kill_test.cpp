// Saves stopped dead in a workstation of their own (at each phase of the header, after
// each journal entry, before the commit) and the next start's roll-back: every record the
// save found is byte for byte as before, every record it appended blank and deleted, no
// section held. And two workstations saving on the same goods at once.
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T_TRANS.h"

#include "data/CB_LOCKS.h"

#include <QDirIterator>
#include <QFile>

#include <map>

using namespace tradetest;
using namespace savescene;

namespace {

struct RawTable {
    std::vector<QByteArray> records;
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
    bool seedPair = false; // also an approved invoice with its approved goods issue
    std::int32_t pairInvoice = 0;

    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = kUser;
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        towzap_resetForTests();
        zap4resetForTests();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        linkCounters();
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
    // invoice and a saved transfer out.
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
        ASSERT_EQ(approvedInvoice, 1); // the commands below name them
        ASSERT_EQ(savedTransfer, 2);
        if (seedPair) {
            dokSettings.autoDokument = 3;
            newDocument("V", ids::client);
            addLine(ids::goodsA, 6, 0.50);
            addLine(ids::goodsB, 3, 0.20);
            ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
            pairInvoice = OpenDok.recNo;
            ASSERT_EQ(pairInvoice, 3);
            dokSettings.autoDokument = 0;
        }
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

    QString scriptFile()
    {
        const QString path = dir.path() + "/answers.txt";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("default OK\n");
        return path;
    }

    // Runs the command in a peer that the kill point may stop: true when it was stopped.
    bool runKilled(const QString& folder, const QString& killPoint, const QString& command)
    {
        testsupport::PeerProcess peer;
        EXPECT_TRUE(peer.start(
            QStringLiteral("save_peer"), {folder, QStringLiteral("STAN1"), kUser},
            {QStringLiteral("SUITE_KILL_POINT=") + killPoint, QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        const QString answer = peer.ask(command);
        if (!answer.isEmpty())
            EXPECT_TRUE(answer.endsWith(QStringLiteral(" 0")) || answer.contains(" 0 "))
                << command.toStdString() << ": " << answer.toStdString();
        peer.waitForExit(answer.isEmpty() ? 20000 : 0);
        const bool killed = answer.isEmpty() && !peer.running() && peer.exitStatus() == QProcess::CrashExit;
        peer.finish();
        return killed;
    }

    QString runStart(const QString& folder)
    {
        testsupport::PeerProcess peer;
        EXPECT_TRUE(peer.start(QStringLiteral("save_peer"), {folder, QStringLiteral("STAN1"), kUser},
                               {QStringLiteral("SUITE_IB7_SCRIPT=") + scriptFile()}));
        EXPECT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        const QString answer = peer.ask(QStringLiteral("check 1"));
        peer.finish();
        return answer;
    }

    void expectAsSeeded(const QString& folder, const std::string& where)
    {
        for (const QString& table : kTables) {
            const RawTable seed = readRaw(seedFolder + "/DANE/" + table + ".DBF");
            const RawTable now = readRaw(folder + "/DANE/" + table + ".DBF");
            ASSERT_GE(now.records.size(), seed.records.size()) << where << " " << table.toStdString();
            for (std::size_t i = 0; i < now.records.size(); ++i) {
                if (i < seed.records.size()) {
                    EXPECT_EQ(now.records[i], seed.records[i]) << where << " " << table.toStdString() << " " << i + 1;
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
        seedForPeers();
        QStringList points;
        for (int phase = 1; phase <= 5 && phases; ++phase) points << QStringLiteral("save-phase:%1").arg(phase);
        points << QStringLiteral("save-commit:1");
        for (const QString& point : points) {
            const std::string where = command.toStdString() + " " + point.toStdString();
            const QString folder = freshFolder(QString(point).replace(':', '_'));
            ASSERT_TRUE(runKilled(folder, point, command)) << where;
            EXPECT_EQ(runStart(folder), QStringLiteral("checked 1")) << where;
            expectAsSeeded(folder, where);
        }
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

// Two workstations saving issues, receipts, approvals and deletes of the same goods at once:
// the stock, the lines and the lots agree with what the surviving documents say.
TEST_F(SaveKillTest, TwoStationsSavingTheSameGoodsAgreeWithTheModel)
{
    const Stock start = stockOf(ids::goodsA, ids::magMain);
    b4_EndSet(-1);
    fl4closeAll();
    const QString script = dir.path() + "/retry.txt";
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("default Yes\n");
    }
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(one.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN1"), kUser},
                          {QStringLiteral("SUITE_IB7_SCRIPT=") + script}));
    ASSERT_TRUE(two.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN2"), kUser},
                          {QStringLiteral("SUITE_IB7_SCRIPT=") + script}));
    ASSERT_EQ(one.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(two.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(one.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(two.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    one.send(QStringLiteral("mixed 100 11"));
    two.send(QStringLiteral("mixed 100 22"));
    EXPECT_EQ(one.readLine(240000).value_or(QString()), QStringLiteral("mixed 0"));
    EXPECT_EQ(two.readLine(240000).value_or(QString()), QStringLiteral("mixed 0"));
    one.finish();
    two.finish();

    ASSERT_TRUE(openTables());
    // The model: the seeded stock and the lines of the documents that stand.
    Money physical = start.physical, available = start.available, lots;
    const int fIdt = z4fieldNumber(hTowDok, "IDT"), fQty = z4fieldNumber(hTowDok, "ILOSC"),
              fPm = z4fieldNumber(hTowDok, "PM"), fKind = z4fieldNumber(hTowDok, "RDOK");
    int lines = 0;
    for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) != 0 || z4readLong(hTowDok, fIdt) != ids::goodsA) continue;
        ++lines;
        const Money qty = amountOf(z4readDouble(hTowDok, fQty));
        const QString pm = z4readStr(hTowDok, fPm);
        ASSERT_TRUE(pm == QLatin1String("+H") || pm == QLatin1String("-H")) << r;
        const Money signedQty = pm == QLatin1String("+H") ? qty : -qty;
        physical += signedQty;
        available += signedQty;
        if (z4readStr(hTowDok, fKind) == QLatin1String("P")) lots += qty;
    }
    EXPECT_GT(lines, 20);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), (Stock{available, physical}));
    Money lotSum;
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4deleted(hTowPz) == 0 && z4readLong(hTowPz, z4fieldNumber(hTowPz, "IDT")) == ids::goodsA)
            lotSum += amountOf(z4readDouble(hTowPz, z4fieldNumber(hTowPz, "ILE")));
    }
    EXPECT_EQ(lotSum, lots);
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
    killAt(QStringLiteral("approve 3"), {QStringLiteral("conn-update:1"), QStringLiteral("conn-update:2")});
}

// A lowering correction stopped while its return is made: the return, its stock, the
// issue's and the invoice's marks and the correction all go.
TEST_F(SaveKillTest, ACorrectionStoppedWhileItsReturnIsMadeIsRolledBack)
{
    seedPair = true;
    killAt(QStringLiteral("correct 3 2"),
           {QStringLiteral("return-gen:1"), QStringLiteral("return-line:1"), QStringLiteral("return-gen:2"),
            QStringLiteral("save-phase:3"), QStringLiteral("save-commit:1")});
}

} // namespace
