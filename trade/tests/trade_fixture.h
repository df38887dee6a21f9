#pragma once
// A data folder for the engine's tests, seeded through the data layer as the programs
// would leave it: the dictionary's default content (payment forms, cash stations,
// numbering masks in group 30, VAT rates ...) with a second cash station; warehouses
// active, inactive and under stocktaking; goods ordinary, a service, a kit of 2 x A and
// 3 x B and a blocked one, with their stock; contractors. The same start of a
// workstation serves the peer programs (trade_peer.cpp) that stand for another station.
//
//   class MyTest : public tradetest::TradeFixture {};
//   TEST_F(MyTest, X) { seedAll(); ... }

#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "trade/texts.h"
#include "trade/AP_V_TOW.h"
#include "trade/warehouse_services.h"

#include "platform/testsupport/peer_side.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/engine/c4.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/fwstart.h"
#include "ui/T_ACCESS.h"

#include <QFile>
#include <QThread>
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#ifdef TRADE_PEER
#include "platform/system/sysclock.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#endif

#ifndef TRADE_PEER
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#endif

namespace tradetest {

// The ids the seeded data set uses.
namespace ids {
constexpr std::int32_t magMain = 1; // "Główny", made by mag4InitTable
constexpr std::int32_t magShop = 2; // active
constexpr std::int32_t magClosed = 3; // inactive (FLAGS "2")
constexpr std::int32_t magStocktaking = 4; // stocktaking (FLAGS "1")
constexpr std::int32_t goodsA = 1;
constexpr std::int32_t goodsB = 2;
constexpr std::int32_t goodsService = 3;
constexpr std::int32_t goodsKit = 4; // 2 x A + 3 x B
constexpr std::int32_t goodsBlocked = 5; // blocked for every kind in warehouse 1
constexpr std::int32_t client = 1;
constexpr std::int32_t supplier = 2;
constexpr std::int32_t blockedClient = 3;
} // namespace ids

// Resets every module a test or a peer touches.
inline void resetModules()
{
    dbListReset();
    db4stateResetAll();
    z4rangeClear(0);
    u4resetAll();
    n4resetForTests();
    c4resetForTests();
    b4_resetForTests();
    slow4resetForTests();
    mag4resetForTests();
    vat4resetForTests();
    dok__resetForTests();
    whs4resetForTests();
    vt__ResetForTests();
    tm4resetForTests();
    sys4resetForTests();
    for (dbHndl* h : {&hOsoby, &hDokument, &hKasa, &hMagazyny, &hNadplaty, &hRabaty, &hTowDok, &hTowHurt, &hTowMag,
                      &hTowKpl, &hTowPz, &hThTmp, &hFirmy})
        *h = 0;
    fm4resetForTests();
    fm4initFormats();
}

// The workstation of a test closed: its sections ended, its tables and engine closed and
// every module put back.
inline void closeWorkstation()
{
    b4_EndSet(-1);
    b4_resetForTests();
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    resetModules();
}

// The settings of a workstation on the data folder `path` (a path of this system): the
// folders as the settings file gives them, then the engine.
inline void startWorkstation(const QString& path, const QString& station)
{
    const QString folder = QDir(path).absolutePath();
    fl4setProgramFolder(folder);
    fl4 = fl4Settings{};
    fl4.mainFolder = folder + "\\";
    fl4.dataFolder = folder + "\\DANE\\";
    fl4.indexFolder = fl4.dataFolder;
    fl4.localFolder = folder + "\\" + station + "\\";
    fl4.workstation = station;
    QDir().mkpath(folder + "/DANE");
    QDir().mkpath(folder + "/" + station);
    fileOptions = FL4_NOBOX | FL4_QUIET;
    resetModules();
    z4initEngine();
}

// Opens a table through its open procedure in passes, as the start-up does.
inline dbHndl openInPasses(const std::function<dbHndl()>& open)
{
    for (int pass = 1; pass <= 5; ++pass) {
        if (dbHndl h = open()) return h;
        if (appEndCalled()) return 0;
    }
    return 0;
}

// The tables of the engine in the order of a program's start.
inline bool openTables()
{
    struct Open {
        dbHndl (*open)(dbHndl&, int);
        dbHndl* handle;
    };
    const Open opens[] = {{dbf4openMagazyny, &hMagazyny}, {dbf4openOsoby, &hOsoby},   {dbf4openTowHurt, &hTowHurt},
                          {dbf4openTowMag, &hTowMag},     {dbf4openTowKpl, &hTowKpl}, {dbf4openDokument, &hDokument},
                          {dbf4openTowDok, &hTowDok},     {dbf4openTowPz, &hTowPz},   {dbf4openKasa, &hKasa},
                          {dbf4openRabaty, &hRabaty},     {dbf4openFirmy, &hFirmy}};
    // A table or index created or repaired on the way closes every table: each one is
    // made ready alone first, then one pass opens them all.
    if (!openInPasses([] { return slow4open(0); })) return false;
    for (const Open& o : opens) {
        fl4closeAll();
        if (!openInPasses([&] { return o.open(*o.handle, 0); })) return false;
    }
    fl4closeAll();
    for (int pass = 1; pass <= 3 && !appEndCalled(); ++pass) {
        bool ok = slow4open(0) != 0;
        for (const Open& o : opens) ok = ok && o.open(*o.handle, 0) != 0;
        if (ok) return true;
    }
    return false;
}

// The engine's tables and beside them further ones (TOW_SYS, ...) that their first open
// makes, which closes every table: each made ready alone first, then all opened.
inline bool openTablesWith(std::initializer_list<std::function<dbHndl()>> more)
{
    for (const auto& open : more) {
        fl4closeAll();
        if (!openInPasses(open)) return false;
    }
    fl4closeAll();
    if (!openTables()) return false;
    for (const auto& open : more)
        if (!open()) return false;
    return true;
}

// --- Writing records through the data layer ----------------------------------------------
// A value by field name: a text goes into a character field as it stands, a whole number
// into a character field zero-padded (ids) or into a numeric one, a double into a numeric one.
using Values = std::initializer_list<std::pair<const char*, QVariant>>;

inline void put(dbHndl h, const char* name, const QVariant& value)
{
    const std::int16_t n = z4fieldNumber(h, QString::fromLatin1(name));
    if (n <= 0) {
        showPlainMessage(QStringLiteral("no field ") + QString::fromLatin1(name));
        return;
    }
    if (value.typeId() == QMetaType::QString)
        z4writeStr(value.toString(), h, n);
    else if (value.typeId() == QMetaType::Double)
        z4writeDouble(value.toDouble(), h, n);
    else
        z4writeLong(value.toInt(), h, n);
}

// Appends a record with the values: its record number (0 or less on failure).
inline std::int32_t append(dbHndl h, Values values)
{
    if (z4appendStart(h, 0) != 0) return 0;
    z4blank(h);
    for (const auto& [name, value] : values) put(h, name, value);
    const std::int32_t rec = z4append(h);
    z4flush(h);
    return rec;
}

// The records of a table file as its bytes stand, for comparing a table byte for byte.
inline std::vector<QByteArray> fileRecords(const QString& path)
{
    std::vector<QByteArray> r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray b = f.readAll();
    if (b.size() < 32) return r;
    const auto le = [&](int at, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    const int count = le(4, 4), head = le(8, 2), width = le(10, 2);
    for (int i = 0; i < count && head + (i + 1) * width <= b.size(); ++i) r.push_back(b.mid(head + i * width, width));
    return r;
}

// --- The data set ------------------------------------------------------------------------------
// The dictionary's default content and a second cash station.
inline void seedDictionary()
{
    slow4fillDefaults();
    slow4addEntry(fl4.branchId, 12, QStringLiteral("Kasa sklepu"), QStringLiteral("S"), QString(), QString(), false,
                  QString(), QString());
}

// The control record and "Główny" (mag4InitTable), a shop, a closed warehouse and one
// under stocktaking.
inline void seedWarehouses()
{
    mag4InitTable();
    const QString b = fl4.branchId;
    append(hMagazyny,
           {{"IDLAN", b},
            {"IDM", ids::magShop},
            {"INDEKS", ids::magShop},
            {"NAZWA", QStringLiteral("Sklep")},
            {"ULNR", QStringLiteral("Długa 5")},
            {"KODMIASTO", QStringLiteral("00-950 Warszawa")},
            {"TEL", QStringLiteral("22 555 01 02")},
            {"RABAT", QStringLiteral("5%")},
            {"FLAGS", QStringLiteral("00")},
            {"KONTO", 2}});
    append(hMagazyny,
           {{"IDLAN", b},
            {"IDM", ids::magClosed},
            {"INDEKS", ids::magClosed},
            {"NAZWA", QStringLiteral("Magazyn zamknięty")},
            {"FLAGS", QStringLiteral("20")},
            {"KONTO", 2}});
    append(hMagazyny,
           {{"IDLAN", b},
            {"IDM", ids::magStocktaking},
            {"INDEKS", ids::magStocktaking},
            {"NAZWA", QStringLiteral("Hurtownia")},
            {"ULNR", QStringLiteral("Polna 1")},
            {"FLAGS", QStringLiteral("10")},
            {"KONTO", 2}});
}

// Goods A and B, a service, the kit of 2 x A and 3 x B and a blocked item, with stock in
// the two active warehouses.
inline void seedGoods()
{
    const QString b = fl4.branchId;
    struct Goods {
        std::int32_t id;
        const char* nrt;
        const char* name;
        int group; // dictionary group 7: 1 service, 2 goods
        double net, gross;
        const char* flags; // digit 1: 2 kit, 4 component of a kit
    };
    const Goods goods[] = {
        {ids::goodsA, "A-100", "Śruba M6", 2, 0.50, 0.61, "4"},
        {ids::goodsB, "B-200", "Nakrętka M6", 2, 0.20, 0.24, "4"},
        {ids::goodsService, "U-001", "Montaż", 1, 100.00, 122.00, "0"},
        {ids::goodsKit, "K-300", "Zestaw montażowy", 2, 1.60, 1.95, "2"},
        {ids::goodsBlocked, "Z-500", "Farba wycofana", 2, 10.00, 12.20, "0"},
    };
    for (const Goods& g : goods)
        append(hTowHurt,
               {{"IDLAN", b},
                {"IDT", g.id},
                {"NRT", QString::fromUtf8(g.nrt)},
                {"NAZWA", QString::fromUtf8(g.name)},
                {"JEDNOSTKA", 1},
                {"GRUPA", g.group},
                {"VAT", 2},
                {"CENA", g.net},
                {"CENAB", g.gross},
                {"CENADET", g.net},
                {"CENADETB", g.gross},
                {"FLAGS", QString::fromLatin1(g.flags)}});
    append(hTowKpl, {{"IDLAN", b}, {"IDT", ids::goodsA}, {"IDTK", ids::goodsKit}, {"ILOSC", 2.0}});
    append(hTowKpl, {{"IDLAN", b}, {"IDT", ids::goodsB}, {"IDTK", ids::goodsKit}, {"ILOSC", 3.0}});
    struct Stock {
        std::int32_t goods, mag;
        double qty;
        const char* blok;
        const char* flags; // digit 1: 1 service, 4 kit
    };
    const Stock stock[] = {
        {ids::goodsA, ids::magMain, 100, "_", "0"},      {ids::goodsB, ids::magMain, 60, "_", "0"},
        {ids::goodsService, ids::magMain, 0, "_", "1"},  {ids::goodsKit, ids::magMain, 0, "_", "4"},
        {ids::goodsBlocked, ids::magMain, 7, "G", "0"},  {ids::goodsA, ids::magShop, 10, "_", "0"},
        {ids::goodsB, ids::magShop, 9, "_", "0"},        {ids::goodsKit, ids::magShop, 0, "_", "4"},
        {ids::goodsA, ids::magStocktaking, 5, "_", "0"},
    };
    for (const Stock& s : stock)
        append(hTowMag,
               {{"IDLAN", b},
                {"IDM", s.mag},
                {"IDT", s.goods},
                {"ILOSC", s.qty},
                {"DYSP", s.qty},
                {"BLOK", QString::fromLatin1(s.blok)},
                {"FLAGS", QString::fromLatin1(s.flags)}});
}

// A client, a supplier and a blocked client.
inline void seedContractors()
{
    const QString b = fl4.branchId;
    append(hOsoby,
           {{"IDLAN", b},
            {"IDDK", ids::client},
            {"INDEKS", 1},
            {"NAZWA", QStringLiteral("Przedsiębiorstwo Handlowe Żuraw Sp. z o.o.")},
            {"NAZWASK", QStringLiteral("Żuraw")},
            {"ULNR", QStringLiteral("Ogrodowa 12")},
            {"KODMIASTO", QStringLiteral("30-001 Kraków")},
            {"NIP", QStringLiteral("676-001-22-33")},
            {"GRUPA", 1},
            {"PLAT", 2},
            {"MAXPLAT", QStringLiteral("14")},
            {"FLAGS", QStringLiteral("0")}});
    append(hOsoby,
           {{"IDLAN", b},
            {"IDDK", ids::supplier},
            {"INDEKS", 2},
            {"NAZWA", QStringLiteral("Hurtownia Metali Kowalski")},
            {"NAZWASK", QStringLiteral("Kowalski")},
            {"ULNR", QStringLiteral("Fabryczna 3")},
            {"KODMIASTO", QStringLiteral("90-001 Łódź")},
            {"NIP", QStringLiteral("725-100-20-30")},
            {"GRUPA", 1},
            {"PLAT", 1},
            {"FLAGS", QStringLiteral("0")}});
    append(hOsoby,
           {{"IDLAN", b},
            {"IDDK", ids::blockedClient},
            {"INDEKS", 3},
            {"NAZWA", QStringLiteral("Dłużnik Nowak")},
            {"NAZWASK", QStringLiteral("Nowak")},
            {"ULNR", QStringLiteral("Krótka 1")},
            {"KODMIASTO", QStringLiteral("80-001 Gdańsk")},
            {"GRUPA", 1},
            {"PLAT", 1},
            {"FLAGS", QStringLiteral("1")}});
}

// The receipt lots a return chooses from, in V_PZ of the local folder (made empty first).
struct VPzRow {
    std::int32_t goods;
    std::int32_t receipt; // the receipt's document id
    int poz;
    const char* number;
    double received, sold, settled, price;
    std::int32_t lotRec;
};
inline dbHndl seedVPz(std::initializer_list<VPzRow> rows)
{
    if (vt__OpenPz()) return 0;
    const dbHndl h = hVPz;
    for (const VPzRow& r : rows)
        append(h,
               {{"IDT", r.goods},
                {"IDF", r.receipt},
                {"POZ", r.poz},
                {"NUMER", QString::fromUtf8(r.number)},
                {"ILE", r.received},
                {"ILESPRZ", r.sold},
                {"ILEROZ", r.settled},
                {"CENA", r.price},
                {"TYP", QStringLiteral("G")},
                {"TPZREC", r.lotRec}});
    return vt__ClearPz() ? 0 : hVPz;
}

// A goods receipt "P" of the supplier in the warehouse, dated 1 March 2024, with a line and
// its delivery lot (settled "G") for each lot given.
struct ReceiptLot {
    int poz;
    std::int32_t goods;
    double ile, sold, settled, price;
};
inline void seedReceipt(std::int32_t idf, std::int32_t mag, const char* number, std::initializer_list<ReceiptLot> lots,
                        std::int32_t supplier)
{
    const QString b = fl4.branchId;
    const std::int32_t rec = append(hDokument,
                                    {{"IDLAN", b},
                                     {"IDF", idf},
                                     {"IDDK2", supplier},
                                     {"IDM", mag},
                                     {"RDOK", QStringLiteral("P")},
                                     {"TYP", QStringLiteral("Z---G1 ")},
                                     {"NUMER", QString::fromUtf8(number)}});
    z4go(hDokument, rec);
    z4writeDate(QStringLiteral("20240301"), hDokument, 14);
    z4flush(hDokument);
    for (const ReceiptLot& l : lots) {
        append(hTowDok,
               {{"IDLAN", b},
                {"IDF", idf},
                {"POZ", l.poz},
                {"IDT", l.goods},
                {"IDM", mag},
                {"RDOK", QStringLiteral("P")},
                {"ILOSC", l.ile},
                {"CENA", l.price}});
        append(hTowPz,
               {{"IDLAN", b},
                {"IDF", idf},
                {"RDOK", QStringLiteral("P")},
                {"POZ", l.poz},
                {"IDT", l.goods},
                {"IDD", supplier},
                {"TYP", QStringLiteral("G")},
                {"ILE", l.ile},
                {"ILESPRZ", l.sold},
                {"ILEROZ", l.settled}});
    }
}

inline void seedAll()
{
    seedDictionary();
    seedWarehouses();
    seedGoods();
    seedContractors();
}

#ifdef TRADE_PEER
// A peer workstation's answer: one line on its standard output.
using testsupport::peerSay;

// The start of a peer workstation from its command line "<folder> <station> <user>":
// every right, the user (his full name made from the login), the clock at 2024-03-15
// 10:00; its end procedure says "app-end" and ends with code 3.
inline void startPeerWorkstation(char** argv)
{
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; },
                    [] {
                        peerSay("app-end");
                        std::_Exit(3);
                    });
    a4setAllRights();
    startWorkstation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    a4User.USERNAME = QString::fromLocal8Bit(argv[3]);
    a4User.USERFULLNAME = a4User.USERNAME + QStringLiteral(" (pełna nazwa)");
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // A person reads a question before answering it: a peer asked whether to try again while
    // another workstation holds what it needs answers a moment later, not at once, so that two
    // stations contending do not spin through thousands of questions a second.
    ib7seam::onShown([](InfoBoxFrm& box) {
        if ((box.flags() & 15) == 4) QThread::msleep(2); // Yes / No
    });
}

// A peer workstation's program (see `testsupport::runPeerLoop`), whose start cannot fail.
inline int runPeer(int argc, char** argv, int words, const std::function<void(char**)>& start,
                   const std::function<void(const QStringList&)>& command, const std::function<void()>& end = {})
{
    return testsupport::runPeerLoop(
        argc, argv, words,
        [&](char** args) {
            start(args);
            return true;
        },
        command, end);
}

// The sections of `mask` (B4_DOK, B4_KASA) that a stopped workstation left are taken over
// once past their minutes (the clock moved on), as a waiting workstation does, then let
// go: the clock moves that were needed.
inline long expireSections(std::int32_t mask)
{
    long removed = 0;
    for (const std::int32_t bit : {B4_DOK, B4_KASA}) {
        if ((mask & bit) == 0) continue;
        for (int look = 0; look < 3; ++look) {
            std::int16_t minutes = 1;
            QString user = a4User.USERNAME, station = fl4.workstation;
            const std::int16_t r = b4_BeginSet(bit, minutes, user, station, QStringLiteral("Zapis"));
            if (r == 0) {
                removed += look;
                b4_EndSet(bit);
                break;
            }
            if (r != B4_HELD) break;
            sysclock::advanceMs(13 * 60 * 1000);
        }
    }
    return removed;
}
#endif

#ifndef TRADE_PEER
using RecordKey = std::pair<QString, int>; // table, record

// What a roll-back's message names: "TABLE, rekord N" after its lead line.
inline std::set<RecordKey> namedInRollback(const QString& message)
{
    std::set<RecordKey> named;
    const qsizetype lead = message.indexOf(trtext::rollbackLeft);
    if (lead < 0) return named;
    for (const QString& line : message.mid(lead + trtext::rollbackLeft.size()).split(QStringLiteral("\r\n"))) {
        static const QRegularExpression entry(QStringLiteral("^(\\w+), rekord (\\d+)"));
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) named.insert({m.captured(1), m.captured(2).toInt()});
    }
    return named;
}

// A fresh workstation on a temporary data folder with the engine's tables open; the
// clock frozen, every box scripted, the user the administrator (tables may be repaired).
class TradeFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString dataPath; // the data folder as a path of this system, with a slash

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
        ib7seam::enable();
        fw7install({fw7MessageBox}); // programmers' messages go to the box as in a program
        a4setAllRights();
        sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        startWorkstation(dir.path(), QStringLiteral("STAN1"));
        dataPath = dir.path() + "/DANE/";
        ASSERT_NE(dbEngine, nullptr);
        if (opensTables()) { ASSERT_TRUE(openTables()); }
    }
    void TearDown() override
    {
        closeWorkstation();
        ib7seam::disable();
        sysclock::useRealTime();
    }
    // A test that starts on an empty folder says so.
    virtual bool opensTables() const { return true; }

    // A peer workstation on the same folder (trade_peer).
    void startPeer(testsupport::PeerProcess& peer, const QString& station = QStringLiteral("STAN2"))
    {
        ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), station}));
        ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    }

    // Two saving workstations STAN1 and STAN2 (save_peer) of the user on the folder, with
    // this process's tables closed and every retry question answered Yes; each is ready and
    // has its tables open.
    void startSavePeers(testsupport::PeerProcess& one, testsupport::PeerProcess& two, const QString& user)
    {
        b4_EndSet(-1);
        fl4closeAll();
        const QString script = dir.path() + "/retry.txt";
        {
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("default Yes\n");
        }
        for (auto* p : {&one, &two})
            ASSERT_TRUE(p->start(QStringLiteral("save_peer"),
                                 {dir.path(), p == &one ? QStringLiteral("STAN1") : QStringLiteral("STAN2"), user},
                                 {QStringLiteral("SUITE_IB7_SCRIPT=") + script}));
        for (auto* p : {&one, &two}) {
            ASSERT_EQ(p->readLine().value_or(QString()), QStringLiteral("ready"));
            ASSERT_EQ(p->ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        }
    }
};
// Workstations that started at once on an empty data folder (their box logs): each table
// was made once, by one of them (its notice shown there alone), nothing of a half-made
// table is left, none found a table it could not open, and each asked at most once
// whether to create the tables.
inline void expectTablesMadeOnce(const QStringList& boxLogs, const QString& data)
{
    std::map<QString, int> made;
    for (const QString& log : boxLogs) {
        int asked = 0;
        for (const ib7seam::Box& b : ib7seam::readLog(log)) {
            if (b.title.endsWith(QStringLiteral(".DBF' utworzony!"))) ++made[b.title];
            if (b.kind == QLatin1String("modal") && b.title.contains(QStringLiteral("Czy założyć nowe bazy"))) ++asked;
            EXPECT_FALSE(b.title.contains(QStringLiteral("istnieje"))) << b.title.toStdString();
        }
        EXPECT_LE(asked, 1) << log.toStdString();
    }
    EXPECT_GE(made.size(), 10u);
    for (const auto& [title, n] : made) EXPECT_EQ(n, 1) << title.toStdString();
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("~*")}, QDir::Files), QStringList());
}
#endif

} // namespace tradetest
