#pragma once
// The ledger's test data: the engine's seeded data set with the company record (a VAT
// payer), the goods' booking ways (goods A 1, goods B 7, the service 2, the kit 3), the
// ledger table KPiR open, and documents written straight into DOKUMENT and TOW_DOK as the
// document save leaves them (approved, numbered, with a save counter). The same in the
// test's process and in the posting workstation (tax_peer.cpp).

#include "trade/T3_FIRMY.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/tests/trade_fixture.h"

#include "data/T3_DEF.h"

#include <QFile>

#include <filesystem>

#include <vector>

namespace taxtest {

struct Line {
    std::int32_t goods = tradetest::ids::goodsA;
    double qty = 1;
    double price = 0; // net
    int vat = 2; // rate slot (2: 22%)
    const char* flags = "0"; // digit 1: 1 gross 0.01 up, 2 down
    const char* expoz = " ";
};

struct Doc {
    const char* kind = "V";
    std::int32_t idf = 0;
    const char* date = "20240315";
    std::vector<Line> lines;
    std::int32_t idf2 = 0; // the corrected document
    bool approved = true;
    bool gross = false; // switch 2
    bool outOfRegister = false; // switch 10
    bool posted = false; // switch 11
    const char* date2 = nullptr; // purchases: the entry's date (else date)
    const char* typ = nullptr; // else "Z" (approved) or "S"
    const char* check = "E041";
    const char* branch = nullptr; // else the program's
};

inline void putDate(dbHndl h, int field, const char* date) { z4writeDate(QString::fromLatin1(date), h, field); }

// Appends the document and its lines: the header's record number.
inline std::int32_t addDoc(const Doc& d)
{
    const QString b = d.branch ? QString::fromLatin1(d.branch) : fl4.branchId;
    docFlags flags;
    if (d.gross) flags.sw[1] = -1;
    if (d.outOfRegister) flags.sw[9] = -1;
    if (d.posted) flags.sw[10] = -1;
    if (z4appendStart(hDokument, 0) != 0) return 0;
    z4blank(hDokument);
    z4writeStr(b, hDokument, F_DK_IDLAN);
    z4writeLong(d.idf, hDokument, F_DK_IDF);
    z4writeLong(d.idf2, hDokument, F_DK_IDF2);
    z4writeLong(tradetest::ids::client, hDokument, F_DK_IDDK);
    z4writeLong(tradetest::ids::magMain, hDokument, F_DK_IDM);
    z4writeStr(QString::fromLatin1(d.kind), hDokument, F_DK_RDOK);
    z4writeStr(d.typ ? QString::fromLatin1(d.typ) : QString::fromLatin1(d.approved ? "Z" : "S"), hDokument, F_DK_TYP);
    z4writeStr(df4packFlags(flags), hDokument, F_DK_FLAGS);
    z4writeStr(QStringLiteral("%1 %2/03/2024").arg(QString::fromLatin1(d.kind)).arg(d.idf), hDokument, F_DK_NUMER);
    putDate(hDokument, F_DK_DATA, d.approved ? d.date : "20991230");
    putDate(hDokument, F_DK_DATA2, d.date2 ? d.date2 : d.date);
    z4writeStr(QString::fromLatin1(d.check), hDokument, F_DK_CHECK);
    const std::int32_t rec = z4append(hDokument);
    int poz = 0;
    for (const Line& l : d.lines) {
        if (z4appendStart(hTowDok, 0) != 0) return 0;
        z4blank(hTowDok);
        z4writeStr(b, hTowDok, F_TD_IDLAN);
        z4writeLong(d.idf, hTowDok, F_TD_IDF);
        z4writeLong(++poz, hTowDok, F_TD_POZ);
        z4writeLong(l.goods, hTowDok, F_TD_IDT);
        z4writeLong(tradetest::ids::magMain, hTowDok, F_TD_IDM);
        z4writeLong(l.vat, hTowDok, F_TD_VAT);
        z4writeDouble(l.qty, hTowDok, F_TD_ILOSC);
        z4writeDouble(l.price, hTowDok, F_TD_CENA);
        z4writeStr(QString::fromLatin1(l.flags), hTowDok, F_TD_FLAGS);
        z4writeStr(QString::fromLatin1(d.kind), hTowDok, F_TD_RDOK);
        z4writeChars(QString::fromLatin1(l.expoz), hTowDok, F_TD_EXPOZ);
        if (z4append(hTowDok) <= 0) return 0;
    }
    z4flush(hDokument);
    z4flush(hTowDok);
    return rec;
}

// The booking ways of the seeded goods.
inline void seedKsieg()
{
    const std::pair<std::int32_t, int> ways[] = {{tradetest::ids::goodsA, 1},
                                                 {tradetest::ids::goodsB, 7},
                                                 {tradetest::ids::goodsService, 2},
                                                 {tradetest::ids::goodsKit, 3}};
    for (const auto& [goods, way] : ways) {
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) != 0) continue;
        std::int32_t rec = z4recNo(hTowHurt);
        z4lockWait(hTowHurt, rec, 1);
        z4writeLong(way, hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("KSIEG")));
        z4flush(hTowHurt);
        z4unlock(hTowHurt);
    }
}

// The company a VAT payer or not (the first digit of FIRMY's FLAGS), read again.
inline void setVatPayer(bool payer)
{
    if (firm4Current() <= 0) return;
    std::int32_t rec = z4recNo(hFirmy);
    z4lockWait(hFirmy, rec, 1);
    z4writeStr(QString::fromLatin1(payer ? "3" : "2"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("FLAGS")));
    z4flush(hFirmy);
    z4unlock(hFirmy);
    tb4LoadVatPayer();
}

// KPiR (made first: making a table closes every table), the engine's tables and LOCK,
// deleted ledger rows hidden.
inline bool openLedgerTables()
{
    if (tradetest::openInPasses([] { return dbf4openKpir(hKpir, 0); }) == 0) return false;
    fl4closeAll();
    hKpir = 0;
    if (!tradetest::openTables() || dbf4openKpir(hKpir, 0) == 0) return false;
    z4hideDeleted(hKpir, 1);
    b4_Enable(1);
    return b4_Open() > 0;
}

// The company and its VAT payer flag, the VAT rates.
inline void loadLedgerSettings()
{
    tb4Company = firm4Current();
    tb4LoadVatPayer();
    vat4Load();
}

// The data set of a ledger test on a fresh workstation.
inline bool seedLedger()
{
    if (!openLedgerTables()) return false;
    tradetest::seedAll();
    firm4InitTable();
    seedKsieg();
    loadLedgerSettings();
    return true;
}

#ifndef TRADE_PEER
// The records of a table file as its bytes stand (the header's count and widths).
inline std::vector<QByteArray> rawRecords(const QString& path)
{
    std::vector<QByteArray> records;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return records;
    const QByteArray b = f.readAll();
    if (b.size() < 32) return records;
    const auto le = [&](int at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return static_cast<qsizetype>(v);
    };
    const qsizetype count = le(4, 4), headerLen = le(8, 2), recLen = le(10, 2);
    for (qsizetype r = 0; r < count && headerLen + (r + 1) * recLen <= b.size(); ++r)
        records.push_back(b.mid(headerLen + r * recLen, recLen));
    return records;
}

// Every record of `before` as it was, every record after them blank and deleted.
inline ::testing::AssertionResult sameOrRemoved(const std::vector<QByteArray>& before,
                                                const std::vector<QByteArray>& now)
{
    if (now.size() < before.size()) return ::testing::AssertionFailure() << "records lost";
    for (std::size_t i = 0; i < now.size(); ++i) {
        const QByteArray want = i < before.size() ? before[i] : QByteArray(1, '*') + QByteArray(now[i].size() - 1, ' ');
        if (now[i] != want) return ::testing::AssertionFailure() << "record " << i + 1 << ": " << now[i].toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A fresh workstation with the ledger's data set, the user ANNA, every box answered OK.
class LedgerFixture : public tradetest::TradeFixture {
protected:
    bool opensTables() const override { return false; }
    void SetUp() override
    {
        TradeFixture::SetUp();
        tr4resetForTests();
        tb4resetForTests();
        a4User.USERNAME = QStringLiteral("ANNA");
        a4User.USERFULLNAME = QStringLiteral("Anna Nowak");
        ASSERT_TRUE(seedLedger());
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        tr4resetForTests();
        tb4resetForTests();
        TradeFixture::TearDown();
    }
};

// The ledger's tests with workstations of their own (tax_peer): a seeded data folder
// kept aside and copied afresh per case, scripted answers, the start's journal check.
class LedgerStationsFixture : public LedgerFixture {
protected:
    QString seedFolder;
    QString user = QStringLiteral("ANNA");

    // The data folder as it stands, kept as the seed (every table closed first).
    void keepSeed()
    {
        fl4closeAll();
        hKpir = 0;
        seedFolder = dir.path() + "/seed";
        std::filesystem::create_directories(seedFolder.toStdString());
        std::filesystem::copy((dir.path() + "/DANE").toStdString(), (seedFolder + "/DANE").toStdString(),
                              std::filesystem::copy_options::recursive);
    }
    QString freshFolder(const QString& name)
    {
        const QString folder = dir.path() + "/" + name;
        std::filesystem::create_directories((folder + "/STAN1").toStdString());
        std::filesystem::copy((seedFolder + "/DANE").toStdString(), (folder + "/DANE").toStdString(),
                              std::filesystem::copy_options::recursive);
        return folder;
    }
    QString script(const char* answer)
    {
        const QString path = dir.path() + "/answers-" + answer + ".txt";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray("default ") + answer + "\n");
        return path;
    }
    bool startPeer(testsupport::PeerProcess& p, const QString& folder, const QString& station, const QStringList& env)
    {
        if (!p.start(QStringLiteral("tax_peer"), {folder, station, user}, env)) return false;
        return p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
    // The command run on the folder until the kill point stops it: true when it did
    // (no answer beginning with `answer` came).
    bool runKilled(const QString& folder, const QString& point, const QString& command, const QString& answer)
    {
        testsupport::PeerProcess p;
        if (!startPeer(
                p, folder, QStringLiteral("STAN1"),
                {QStringLiteral("SUITE_KILL_POINT=") + point, QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK")}))
            return false;
        p.send(command);
        const bool answered = !p.waitLine(answer).isEmpty();
        p.waitForExit(answered ? 0 : 20000);
        return !answered && !p.running() && p.exitStatus() == QProcess::CrashExit;
    }
    // A start's journal check with the mask: its answer and the boxes it showed.
    QString runCheck(const QString& folder, int mask, std::vector<ib7seam::Box>* boxes = nullptr,
                     const QString& kill = QString())
    {
        const QString log = folder + "/boxes.log";
        QFile::remove(log);
        QStringList env = {QStringLiteral("SUITE_IB7_SCRIPT=") + script("OK"), QStringLiteral("SUITE_IB7_LOG=") + log};
        if (!kill.isEmpty()) env << QStringLiteral("SUITE_KILL_POINT=") + kill;
        testsupport::PeerProcess p;
        if (!startPeer(p, folder, QStringLiteral("STAN1"), env)) return QStringLiteral("no start");
        p.send(QStringLiteral("check %1").arg(mask));
        const QString answer = p.readLine().value_or(QStringLiteral("killed"));
        p.finish();
        if (boxes) *boxes = ib7seam::readLog(log);
        return answer;
    }
    static bool shown(const std::vector<ib7seam::Box>& boxes, const QString& title)
    {
        for (const ib7seam::Box& b : boxes)
            if (b.title == title) return true;
        return false;
    }
};
#endif

} // namespace taxtest
