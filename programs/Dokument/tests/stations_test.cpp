// Several workstations of the documents program (dok_station, real processes) saving
// invoices for cash, goods issues, receipts and transfers through the window at once on
// one data folder, editing, approving and deleting them, some stopped dead in the middle
// of a save and started again: what the data folder holds in the end agrees with a model
// kept from what the stations said they stored. Every document with all its lines and its
// partner, nothing of a stopped save, the stock, the stock history and its checkpoints,
// the lots, and every number once per kind, warehouse and period.
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_fixture.h"
#include "programs/Dokument/tests/dok_window_fixture.h"

#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_LOCKS.h"
#include "platform/testsupport/peer.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <map>
#include <memory>
#include <set>

namespace {

using namespace tradetest;
using namespace savescene;

// A document as a station stored it last.
struct ModelDoc {
    QString kind;
    std::int32_t idf = 0;
    QString state;
    QStringList lines; // "goods:quantity", sorted
    bool deleted = false;
};

struct StationRun {
    QString name;
    std::unique_ptr<testsupport::PeerProcess> peer;
    bool done = false;
    int starts = 0;
    QStringList said;
};

class StationsTest : public TradeFixture {
protected:
    std::int32_t seedDocs = 0, seedLines = 0, seedLots = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, Stock> seedStock; // (goods, warehouse)
    std::map<std::int32_t, ModelDoc> model; // by record
    int kills = 0;

    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = QStringLiteral("Demo");
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        towzap_resetForTests();
        zap4resetForTests();
        fl4closeAll();
        ASSERT_TRUE(openTablesWithCheckpoints());
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        // Each station's own client and supplier.
        for (int n = 1; n <= 8; ++n)
            for (const int id : {100 + n, 200 + n})
                append(hOsoby,
                       {{"IDLAN", fl4.branchId},
                        {"IDDK", id},
                        {"INDEKS", id},
                        {"NAZWA", QStringLiteral("Kontrahent %1").arg(id)},
                        {"NAZWASK", QStringLiteral("K%1").arg(id)},
                        {"ULNR", QStringLiteral("Polna %1").arg(n)},
                        {"KODMIASTO", QStringLiteral("30-001 Kraków")},
                        {"NIP", QStringLiteral("676-001-22-%1").arg(id % 100, 2, 10, QLatin1Char('0'))},
                        {"GRUPA", 1},
                        {"PLAT", 2},
                        {"MAXPLAT", QStringLiteral("14")},
                        {"FLAGS", QStringLiteral("0")}});
        linkCounters();
        ib7seam::answer(IB7_YES); // first in, first out
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        ASSERT_TRUE(his4IsFifo());
        roz4LoadOrder();
        // The seeded stock is no stock the history knows: put right to it (as the roll-back
        // of a stopped save puts right the goods of its lines), the receipt below brings it.
        for (const std::int32_t g : {ids::goodsA, ids::goodsB}) {
            chk4Stan(fl4.branchId, 0, g);
            for (const std::int32_t m : {ids::magMain, ids::magShop}) chk4Rezerwacja(fl4.branchId, m, g);
        }
        // Lots paid at purchase are sold first: the sales keep to the seeded receipt, so
        // that the receipts the stations make, edit and delete carry none.
        ASSERT_EQ(roz4Order(QStringLiteral("GFP")), QStringLiteral("GFP"));
        appSettings = AppSettings{};
        appSettings.ParamRoboczeProgramu = 0;
        appSettings.AutoDokument = 0;
        app_SettingsToEngine(); // as the start hands them over
        dokProgram.curMag = ids::magMain;
        newDocument("P", ids::supplier);
        OpenDok.rozlCode = QStringLiteral("G0");
        OpenDok.NUMER2 = QStringLiteral("FZ/1/2024");
        addLine(ids::goodsA, 500, 0.30);
        addLine(ids::goodsB, 500, 0.10);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        seedDocs = z4recCount(hDokument);
        seedLines = z4recCount(hTowDok);
        seedLots = z4recCount(hTowPz);
        for (const std::int32_t g : {ids::goodsA, ids::goodsB})
            for (const std::int32_t m : {ids::magMain, ids::magShop}) {
                const Stock st = savescene::stockOf(g, m);
                seedStock[std::make_pair(g, m)] = st;
                std::int32_t day = 0;
                ASSERT_EQ(sys4StateBefore(QString(), m, g, 99998, day), st.physical);
            }
        // The program's own tables made before the stations start.
        b4_EndSet(-1);
        fl4closeAll();
        ASSERT_TRUE(doktest::openAllTables());
        b4_EndSet(-1);
        fl4closeAll();
    }

    void start(StationRun& s, unsigned seed, int operations, const QString& killPoint)
    {
        s.peer = std::make_unique<testsupport::PeerProcess>();
        QStringList env;
        if (!killPoint.isEmpty()) env << QStringLiteral("SUITE_KILL_POINT=") + killPoint;
        env << QStringLiteral("SUITE_IB7_LOG=") + boxLog(s);
        ASSERT_TRUE(s.peer->start(QStringLiteral("dok_station"),
                                  {dir.path(), s.name, QString::number(seed), QString::number(operations)}, env));
        ++s.starts;
    }

    QString boxLog(const StationRun& s) const
    {
        return dir.path() + QLatin1Char('/') + s.name + QStringLiteral(".box.log");
    }
    // What a station said and the boxes it showed (but the save lock's questions), for a
    // failure's message.
    std::string lastWords(const StationRun& s) const
    {
        std::string out = s.name.toStdString() + ":";
        for (const QString& l : s.said) out += "\n  " + l.toStdString();
        for (const ib7seam::Box& b : ib7seam::readLog(boxLog(s)))
            if (b.title != trtext::saveLockTitle)
                out += "\n  box " + b.title.simplified().toStdString() + " | "
                    + b.description.simplified().toStdString();
        return out;
    }

    void take(const StationRun& s, const QString& line)
    {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() >= 2 && w[0] == QLatin1String("ready")) {
            // A station stopped in a save rolls it back as it starts again (while the
            // others wait for its save lock).
            EXPECT_EQ(w[1], s.starts > 1 ? QStringLiteral("1") : QStringLiteral("0")) << s.name.toStdString();
        } else if (w.size() >= 5 && w[0] == QLatin1String("saved")) {
            ModelDoc& d = model[w[1].toInt()];
            d.kind = w[2];
            d.idf = w[3].toInt();
            d.state = w[4];
            d.lines = w.size() >= 6 ? w[5].split(QLatin1Char(',')) : QStringList();
            d.lines.sort();
        } else if (w.size() >= 2 && w[0] == QLatin1String("deleted")) {
            model[w[1].toInt()].deleted = true;
        }
    }

    // The stations run to their end; one stopped dead starts again with what is left.
    void runAll(std::vector<StationRun>& stations, int operations)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            bool all = true;
            for (StationRun& s : stations) {
                if (s.done) continue;
                all = false;
                while (auto line = s.peer->readLine(5)) {
                    if (*line == QLatin1String("done")) {
                        s.done = true;
                        break;
                    }
                    s.said << *line;
                    take(s, *line);
                }
                if (s.done) {
                    s.peer->finish();
                    continue;
                }
                if (!s.peer->running()) {
                    // Stopped: what it said before it stopped stands.
                    while (auto line = s.peer->readLine(0)) {
                        s.said << *line;
                        take(s, *line);
                    }
                    ASSERT_EQ(s.peer->exitStatus(), QProcess::CrashExit) << s.name.toStdString();
                    ASSERT_LT(s.starts, 3) << s.name.toStdString();
                    ++kills;
                    s.peer->finish();
                    start(s, 1000u + static_cast<unsigned>(s.starts), operations / 2, QString());
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
            if (all) return;
            if (t.elapsed() > 60000) {
                std::string words;
                for (const StationRun& s : stations) words += "\n" + lastWords(s);
                FAIL() << "the stations did not finish" << words;
            }
        }
    }

    QString text(dbHndl h, const char* field)
    {
        const std::int16_t n = z4fieldNumber(h, QString::fromLatin1(field));
        return dbFldKind(h, n).startsWith(QLatin1Char('D')) ? z4readDate(h, n) : z4readChars(h, n).trimmed();
    }
    std::int32_t number(dbHndl h, const char* field)
    {
        return z4readLong(h, z4fieldNumber(h, QString::fromLatin1(field)));
    }
    Money amount(dbHndl h, const char* field)
    {
        return amountOf(z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(field))));
    }
    // The live lines of a document id as "goods:quantity", sorted.
    QStringList linesOf(std::int32_t idf, std::int32_t warehouse = 0)
    {
        QStringList out;
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
            if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) != 0 || number(hTowDok, "IDF") != idf) continue;
            if (warehouse != 0) { EXPECT_EQ(number(hTowDok, "IDM"), warehouse) << idf; }
            out << QString::number(number(hTowDok, "IDT")) + QLatin1Char(':') + amount(hTowDok, "ILOSC").toText();
        }
        out.sort();
        return out;
    }
    std::vector<std::int32_t> docsOf(std::int32_t idf)
    {
        std::vector<std::int32_t> out;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r)
            if (z4go(hDokument, r) == 0 && z4deleted(hDokument) == 0 && number(hDokument, "IDF") == idf)
                out.push_back(r);
        return out;
    }
};

TEST_F(StationsTest, FiveStationsSavingAtOnceWithTwoStoppedAgreeWithTheModel)
{
    const int operations = 8;
    std::vector<StationRun> stations(5);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        stations[i].name = QStringLiteral("ST%1").arg(i + 1);
        // Two are stopped dead: one after a line of a save is written, one before a commit.
        const QString kill
            = i == 1 ? QStringLiteral("line-written:7") : (i == 3 ? QStringLiteral("save-commit:3") : QString());
        start(stations[i], 11u + static_cast<unsigned>(i) * 7u, operations, kill);
        ASSERT_FALSE(HasFatalFailure());
    }
    runAll(stations, operations);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(kills, 2);

    // The data folder as the stations left it.
    closeWorkstation();
    startWorkstation(dir.path(), QStringLiteral("STAN1"));
    ASSERT_TRUE(openTablesWithCheckpoints());
    std::map<std::pair<std::int32_t, std::int32_t>, Money> physical, available, sold;
    std::set<std::int32_t> known; // the records the model accounts for
    int stored = 0, cash = 0;
    for (const auto& [rec, d] : model) {
        const std::string where = QStringLiteral("%1 %2 (%3)").arg(d.kind).arg(rec).arg(d.idf).toStdString();
        known.insert(rec);
        ASSERT_EQ(z4go(hDokument, rec), 0) << where;
        if (d.deleted) {
            EXPECT_NE(z4deleted(hDokument), 0) << where;
            EXPECT_TRUE(linesOf(d.idf).isEmpty()) << where;
            continue;
        }
        ++stored;
        EXPECT_EQ(z4deleted(hDokument), 0) << where;
        EXPECT_EQ(text(hDokument, "RDOK"), d.kind) << where;
        EXPECT_EQ(number(hDokument, "IDF"), d.idf) << where;
        EXPECT_EQ(text(hDokument, "TYP").left(1), d.state) << where;
        const bool approved = d.state == QLatin1String("Z");
        if (approved) { EXPECT_FALSE(text(hDokument, "NUMER").isEmpty()) << where; }
        EXPECT_EQ(linesOf(d.idf, ids::magMain), d.lines) << where;
        // Its partner: an invoice's goods issue, a transfer's transfer in at the id below.
        const std::int32_t partnerId = d.kind == QLatin1String("O") ? d.idf - 1 : d.idf;
        std::vector<std::int32_t> partners = docsOf(partnerId);
        partners.erase(std::remove(partners.begin(), partners.end(), rec), partners.end());
        const bool paired = (d.kind == QLatin1String("V") || d.kind == QLatin1String("O")) && approved;
        ASSERT_EQ(partners.size(), paired ? 1u : 0u) << where;
        if (paired) {
            known.insert(partners[0]);
            z4go(hDokument, partners[0]);
            EXPECT_EQ(text(hDokument, "RDOK"), d.kind == QLatin1String("V") ? QStringLiteral("W") : QStringLiteral("Y"))
                << where;
            EXPECT_EQ(text(hDokument, "TYP").left(1), QStringLiteral("Z")) << where;
            EXPECT_FALSE(text(hDokument, "NUMER").isEmpty()) << where;
            if (d.kind == QLatin1String("O")) {
                EXPECT_EQ(number(hDokument, "IDF2"), d.idf) << where;
                EXPECT_EQ(linesOf(d.idf - 1, ids::magShop), d.lines) << where;
            }
        }
        if (d.kind == QLatin1String("V")) ++cash;
        // The stock the document moves.
        for (const QString& l : d.lines) {
            const std::int32_t goods = l.section(QLatin1Char(':'), 0, 0).toInt();
            const Money qty = Money::fromText(l.section(QLatin1Char(':'), 1)).value_or(Money());
            const auto main = std::make_pair(goods, ids::magMain), shop = std::make_pair(goods, ids::magShop);
            if (d.kind == QLatin1String("P")) {
                physical[main] += qty;
                available[main] += qty;
            } else {
                available[main] -= qty;
                if (approved) physical[main] -= qty;
                if (approved && d.kind != QLatin1String("O")) sold[main] += qty;
                if (d.kind == QLatin1String("O")) {
                    physical[shop] += qty;
                    available[shop] += qty;
                }
            }
        }
    }
    EXPECT_GT(stored, 10);
    // Nothing else: no document, line or cash document of a stopped or refused save.
    std::set<std::int32_t> liveIds;
    for (std::int32_t r = seedDocs + 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4deleted(hDokument) != 0) continue;
        EXPECT_EQ(known.count(r), 1u) << "record " << r << " " << text(hDokument, "RDOK").toStdString();
        liveIds.insert(number(hDokument, "IDF"));
    }
    for (std::int32_t r = 1; r <= seedDocs; ++r)
        if (z4go(hDokument, r) == 0 && z4deleted(hDokument) == 0) liveIds.insert(number(hDokument, "IDF"));
    for (std::int32_t r = seedLines + 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) == 0) { EXPECT_EQ(liveIds.count(number(hTowDok, "IDF")), 1u) << "line " << r; }
    }
    std::set<std::pair<QString, QString>> cashNumbers;
    int cashRecords = 0;
    for (std::int32_t r = 1; r <= z4recCount(hKasa); ++r) {
        z4go(hKasa, r);
        if (z4deleted(hKasa) != 0) continue;
        ++cashRecords;
        EXPECT_EQ(liveIds.count(number(hKasa, "IDF")), 1u) << "cash " << r;
        EXPECT_TRUE(cashNumbers.insert({text(hKasa, "RDOK"), text(hKasa, "NUMER")}).second)
            << "cash number " << text(hKasa, "NUMER").toStdString();
    }
    EXPECT_EQ(cashRecords, cash);
    // Every number once per kind and warehouse (all of one month and branch).
    std::set<std::tuple<QString, std::int32_t, QString>> numbers;
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4deleted(hDokument) != 0 || text(hDokument, "NUMER").isEmpty() || text(hDokument, "RDOK") == "D") continue;
        EXPECT_TRUE(
            numbers.insert({text(hDokument, "RDOK"), number(hDokument, "IDM"), text(hDokument, "NUMER")}).second)
            << "number " << text(hDokument, "NUMER").toStdString() << " of " << r;
    }
    // The stock and its checkpoints.
    for (const auto& [key, seed] : seedStock) {
        const std::string where = QStringLiteral("goods %1 in %2").arg(key.first).arg(key.second).toStdString();
        const Stock now = savescene::stockOf(key.first, key.second);
        EXPECT_EQ(now.physical, seed.physical + physical[key]) << where;
        EXPECT_EQ(now.available, seed.available + available[key]) << where;
        std::int32_t day = 0;
        EXPECT_EQ(sys4StateBefore(QString(), key.second, key.first, 99998, day), now.physical) << where;
    }
    // The lots: the seeded receipt's carry every sale, each receipt line its own lot.
    QStringList lots, receiptLines;
    std::map<std::int32_t, Money> lotSold;
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4deleted(hTowPz) != 0) continue;
        lotSold[number(hTowPz, "IDT")] += amount(hTowPz, "ILESPRZ");
        if (r <= seedLots) continue;
        lots << QStringLiteral("%1/%2 %3:%4")
                    .arg(number(hTowPz, "IDF"))
                    .arg(number(hTowPz, "POZ"))
                    .arg(number(hTowPz, "IDT"))
                    .arg(amount(hTowPz, "ILE").toText());
    }
    for (const auto& [rec, d] : model) {
        if (d.deleted || d.kind != QLatin1String("P")) continue;
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
            z4go(hTowDok, r);
            if (z4deleted(hTowDok) == 0 && number(hTowDok, "IDF") == d.idf)
                receiptLines << QStringLiteral("%1/%2 %3:%4")
                                    .arg(d.idf)
                                    .arg(number(hTowDok, "POZ"))
                                    .arg(number(hTowDok, "IDT"))
                                    .arg(amount(hTowDok, "ILOSC").toText());
        }
    }
    lots.sort();
    receiptLines.sort();
    EXPECT_EQ(lots, receiptLines);
    for (const std::int32_t g : {ids::goodsA, ids::goodsB})
        EXPECT_EQ(lotSold[g], sold[std::make_pair(g, ids::magMain)]) << "goods " << g;
    // The stock history the saves and roll-backs kept is what a recalculation makes.
    const QStringList kept = historyValues();
    for (const std::int32_t g : {ids::goodsA, ids::goodsB})
        for (const std::int32_t m : {ids::magMain, ids::magShop})
            his4Recalculate(fl4.branchId, m, g, QStringLiteral("20240101"));
    EXPECT_EQ(historyValues(), kept);
    // What the stations said, when the data folder disagrees with it.
    if (HasFailure())
        for (const StationRun& s : stations) std::cerr << lastWords(s) << "\n";
}

// A stocktake run stopped dead after its second generated line; another workstation works
// on the goods meanwhile; the station's next start rolls every generated record back.
class StocktakeStation : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        tr4resetForTests();
        fl4closeAll();
        ASSERT_TRUE(openTablesWithCheckpoints());
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        linkCounters();
        const std::int32_t idf = c4NextCounter(hDokument, 1);
        const std::int32_t rec = append(hDokument,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDF", idf},
                                         {"IDM", ids::magMain},
                                         {"RDOK", QStringLiteral("M")},
                                         {"TYP", QStringLiteral("Z")}});
        z4go(hDokument, rec);
        z4writeDate(QStringLiteral("20240314"), hDokument, 14);
        z4flush(hDokument);
        int poz = 0;
        for (auto [goods, qty] : {std::pair{ids::goodsA, 3.0}, {ids::goodsB, 70.0}})
            append(hTowDok,
                   {{"IDLAN", fl4.branchId},
                    {"IDF", idf},
                    {"POZ", ++poz},
                    {"IDT", goods},
                    {"IDM", ids::magMain},
                    {"VAT", 2},
                    {"ILOSC", qty},
                    {"RDOK", QStringLiteral("M")}});
        docs = z4recCount(hDokument);
        lines = z4recCount(hTowDok);
        b4_EndSet(-1);
        fl4closeAll();
        ASSERT_TRUE(doktest::openAllTables());
        b4_EndSet(-1);
        fl4closeAll();
    }
    std::int32_t docs = 0, lines = 0;
    // The live K documents and lines.
    int corrections()
    {
        int n = 0;
        for (const dbHndl h : {hDokument, hTowDok})
            for (std::int32_t r = 1; r <= z4recCount(h); ++r)
                if (z4go(h, r) == 0 && z4deleted(h) == 0 && z4readStr(h, h == hDokument ? 8 : 13) == QLatin1String("K"))
                    ++n;
        return n;
    }
};

TEST_F(StocktakeStation, StoppedMidRunEveryGeneratedRecordIsRolledBack)
{
    doktest::runStoppedStation(dir.path(), QStringLiteral("stocktake"), QStringLiteral("stocktake-line:2"));
    // The stopped run's journal names what it appended.
    EXPECT_GT(QFileInfo(dir.path() + QStringLiteral("/ST1/SYSLOG.DBF")).size(), 0);
    {
        testsupport::PeerProcess other;
        startPeer(other);
        EXPECT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        EXPECT_EQ(other.ask(QStringLiteral("stan-add 1 1 5")), QStringLiteral("added 0"));
        other.finish();
    }
    doktest::restartStoppedStation(dir.path());
    ASSERT_TRUE(openTables());
    EXPECT_EQ(corrections(), 0);
    EXPECT_GE(z4recCount(hDokument), docs + 2); // the two documents had been appended
}

} // namespace
