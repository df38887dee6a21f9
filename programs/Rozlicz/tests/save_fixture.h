#pragma once
// The save's tests' data folder: the seeded records with the lots of two suppliers in group
// 1, a numbering scheme, and the helpers the save, correction and supplier document tests
// share (the lots' bytes and quantities, a settlement's lines, the settlements section,
// workstations started as peer processes, a new settlement prepared through the window).

#include "programs/Rozlicz/tests/roz_fixture.h"

#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/rozfields.h"

#include "data/CB_LOCKS.h"
#include "data/dictionary.h"

#include "platform/testsupport/peer.h"

#include <optional>

namespace roztest {

using namespace rozf;

constexpr std::int32_t kMany = roztest::supplierNoted; // KRESKA: 30 lots in group 1
constexpr std::int32_t kFew = roztest::supplierPlain; // BIURO: 2 lots in group 1
constexpr int kManyLots = 30;
inline const QString kDate = QStringLiteral("20261215");

// TOW_ROZ and ROZLICZ fields the program's own list does not name.
enum : int { TR_LP = 14, RZ_NUMWEW = 5, RZ_OPIS = 10, RZ_KW = 16 };

inline Money qty(double v) { return Money::fromDouble(v).value_or(Money()); }

class RozSaveTest : public RozProgram {
protected:
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        seedLots();
    }

    // KRESKA's lots: 30 of goods 7, F and P by turns, each 10 delivered, 6 sold, 2 settled;
    // BIURO's two F lots of 5, 3 sold. The numbering scheme "RZ/#N/#M/#R".
    void seedLots()
    {
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        ASSERT_TRUE(tradetest::openTables());
        tradetest::seedDictionary();
        ASSERT_EQ(slow4setText(QStringLiteral("RZ/#N/#M/#R"), QStringLiteral("B"), 30, 22, 7), 0);
        ASSERT_EQ(slow4setText(QStringLiteral("  "), QStringLiteral("B"), 30, 22, 8), 0);
        const QString b = QStringLiteral("B");
        for (int i = 1; i <= kManyLots + 2; ++i) {
            const bool many = i <= kManyLots;
            tradetest::append(hTowPz,
                              {{"IDLAN", b},
                               {"IDF", 200 + i},
                               {"RDOK", QStringLiteral("P")},
                               {"CDATA", QStringLiteral("10000")},
                               {"POZ", 1},
                               {"IDT", 7},
                               {"IDD", many ? kMany : kFew},
                               {"GRUPA", 1},
                               {"TYP", QString(i % 2 ? QLatin1Char('F') : QLatin1Char('P'))},
                               {"ILE", many ? 10.0 : 5.0},
                               {"ILESPRZ", many ? 6.0 : 3.0},
                               {"ILEROZ", many ? 2.0 : 0.0}});
        }
        tradetest::closeWorkstation();
    }

    QString file(const char* name) const { return prog + QStringLiteral("/DANE/") + QString::fromLatin1(name); }
    std::vector<QByteArray> lots() const { return tradetest::fileRecords(file("TOW_PZ.DBF")); }

    static double lotSettled(int idf)
    {
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r)
            if (z4go(hTowPz, r) == 0 && z4readLong(hTowPz, PZ_IDF) == idf) return z4readDouble(hTowPz, PZ_ILEROZ);
        return -1;
    }
    // The lines of settlement idr, in their order.
    static std::vector<std::int32_t> linesOf(std::int32_t idr)
    {
        std::vector<std::int32_t> r;
        for (std::int32_t n = 1; n <= z4recCount(hTowRoz); ++n)
            if (z4go(hTowRoz, n) == 0 && z4deleted(hTowRoz) == 0 && z4readLong(hTowRoz, 2) == idr) r.push_back(n);
        return r;
    }
    // A settlement saved elsewhere: its header alone, its id from the counter.
    static void appendSettlement(const char* date, const char* numwew, std::int32_t supplier)
    {
        const dbHndl h = hRozlicz;
        ASSERT_EQ(z4appendStart(h, 0), 0);
        z4writeStr(QStringLiteral("B"), h, RZ_IDLAN);
        z4writeDate(QString::fromLatin1(date), h, RZ_DATA);
        z4writeStr(QStringLiteral("elsewhere"), h, RZ_NUMER);
        z4writeStr(QString::fromLatin1(numwew), h, RZ_NUMWEW);
        z4writeLong(supplier, h, RZ_IDD);
        ASSERT_GT(z4append(h), 0);
        z4flush(h);
    }
    static std::int32_t liveSettlements()
    {
        std::int32_t n = 0;
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r)
            if (z4go(hRozlicz, r) == 0 && z4deleted(hRozlicz) == 0) ++n;
        return n;
    }
    static bool sectionFree()
    {
        const dbHndl h = b4_Open();
        if (h <= 0 || z4go(h, b4_SectionOf(B4_ROZL)) != 0) return false;
        s4RereadRecord(h);
        return z4readLong(h, z4fieldNumber(h, QStringLiteral("LOCK"))) <= 0;
    }
    QString boxLog(const QString& station) const { return prog + QStringLiteral("/boxes-") + station + ".log"; }
    QString shown(const QString& station) const
    {
        QString r;
        for (const ib7seam::Box& b : ib7seam::readLog(boxLog(station))) r += b.title + QLatin1Char('\n');
        return r;
    }
    // Another workstation (the documents program's save) sells 3 of goods A: an approved
    // issue, which takes lot 110 of seedSaleableLot.
    void otherSells()
    {
        testsupport::PeerProcess other;
        ASSERT_TRUE(startPeer(other, QStringLiteral("save_peer"), QStringLiteral("STAN2")));
        const QString sold = other.ask(QStringLiteral("issue 1 3 1"));
        ASSERT_TRUE(sold.startsWith(QStringLiteral("saved 0 "))) << sold.toStdString();
    }
    bool startPeer(testsupport::PeerProcess& p, const QString& program, const QString& station, QStringList env = {})
    {
        const QString script = prog + QStringLiteral("/yes.txt");
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write("default Yes\n");
        f.close();
        env << QStringLiteral("SUITE_IB7_SCRIPT=") + script << QStringLiteral("SUITE_IB7_LOG=") + boxLog(station);
        return p.start(program, {prog, station, QStringLiteral("MAREK")}, env)
            && p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
};

class RozSaveWindow : public RozSaveTest {
protected:
    forms::testing::FormDriver& prepared(const QString& shortName)
    {
        start();
        RozTblFrm& w = window();
        w.window()->resize(1000, 640);
        driver.emplace(w);
        w.DTable1->setFocus();
        driver->key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
        EXPECT_EQ(RozView.mode, 2);
        driver->type(QStringLiteral("C7Text"), 0, shortName);
        driver->key(Qt::Key_Return);
        forms::testing::settle();
        ib7seam::clearBoxes();
        return *driver;
    }
    std::optional<forms::testing::FormDriver> driver;
};

} // namespace roztest
