#pragma once
// The payments program's tables in this process over real files, as its start opens and
// declares them: a workstation with the user KOWALSKI at his own cash station, contractors
// and cash records written as the programs write them, the declarations and the main
// table of the start, the main window on screen.

#include "platform/testsupport/files.h"
#include "programs/Kasa/AA_EVENT.h"
#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/KAS_REC.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T3_HIST.h"
#include "trade/T3_NAL.h"
#include "trade/kasfields.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"
#include "views/g4print.h"

#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/testing/formtester.h"

#include "ui/MV_PLGUT.h"
#include "ui/tests/dde_fixture.h"

#include "platform/system/sysproc.h"
#include "platform/testsupport/peer.h"

#include <utility>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kasatest {

using ddetest::ReportDesk;

class KasTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString branch;
    int station = 0; // the user's cash station (dictionary group 12)

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        kasseam::resetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        a4setAllRights();
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERFULLNAME = QStringLiteral("Jan Kowalski");
        kasInstall([] {
            if (!kasEndSteps()) appEndGoesOn();
        });
        ASSERT_NE(dbEngine, nullptr);
        b4_Enable(-1);
        int passes = 0;
        while (kas_OpenTables() != 0) ASSERT_LT(++passes, 60);
        slow4fillDefaults();
        nal4Init();
        branch = fl4.branchId;
        station = slow4addEntry(branch, 12, QStringLiteral("KOWALSKI"), QStringLiteral("B"),
                                QStringLiteral("Kasa biura"), QString(), false, QString(), QString());
        for (int group : {8, 12, 9}) slow4cacheGroup(branch, group);
        slow4reload();
        fbm7load();
        kb7init(7);
        cr7init(7);
        kb7initKeys();
        kasWindowCreate();
    }
    void TearDown() override
    {
        kasseam::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        forms::testing::processEvents();
    }
    static void lack(std::initializer_list<int> rights)
    {
        a4setAllRights();
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    }

    std::int32_t contractor(int id, int index, const QString& name, const QString& shortName, const QString& phone,
                            bool locked = false)
    {
        EXPECT_EQ(z4appendStart(hOsoby, 0), 0);
        z4writeStr(branch, hOsoby, 1);
        z4writeLong(id, hOsoby, 2);
        z4writeLong(index, hOsoby, 3);
        z4writeStr(name, hOsoby, 4);
        z4writeStr(shortName, hOsoby, 5);
        z4writeStr(QStringLiteral("ul. Szeroka 12"), hOsoby, 6);
        z4writeStr(QStringLiteral("87-100 Toruń"), hOsoby, 7);
        z4writeStr(phone, hOsoby, 8);
        z4writeStr(locked ? QStringLiteral("----B") : QStringLiteral("--"), hOsoby, 18);
        const std::int32_t rec = z4append(hOsoby);
        z4flush(hOsoby);
        return rec;
    }
    // A cash record: kind, contractor, account, amount, payment date, number.
    std::int32_t cash(const QString& kind, int contractorId, int account, double amount, const QString& date,
                      const QString& number, int idf = 0, const QString& rdok = QString(), const QString& flags = "0",
                      int idkp = 0)
    {
        EXPECT_EQ(z4appendStart(hKasa, 0), 0);
        z4writeStr(branch, hKasa, F_KS_IDLAN);
        z4writeLong(contractorId, hKasa, F_KS_IDDK);
        z4writeStr(fm4dayNumber(fm4dateValue(date)), hKasa, F_KS_CDATA);
        z4writeStr(number, hKasa, F_KS_NUMER);
        z4writeStr(kind, hKasa, F_KS_TYP);
        z4writeLong(account, hKasa, F_KS_KONTO);
        z4writeLong(station, hKasa, F_KS_STKAS);
        z4writeDouble(amount, hKasa, F_KS_KWOTA);
        z4writeStr(QStringLiteral("wpłata"), hKasa, F_KS_OPIS);
        z4writeStr(flags, hKasa, F_KS_FLAGS);
        if (idkp > 0) z4writeLong(idkp, hKasa, F_KS_IDKP);
        z4writeLong(idf, hKasa, F_KS_IDF);
        z4writeStr(rdok, hKasa, F_KS_RDOK);
        z4writeStr(a4scrambleName(QStringLiteral("KOWALSKI")), hKasa, F_KS_KW);
        z4writeStr(fm4dayNumber(fm4dateValue(date)), hKasa, F_KS_CDATAW);
        const std::int32_t rec = z4append(hKasa);
        z4flush(hKasa);
        return rec;
    }
    QString boxLog() const { return dir.path() + "/boxes.log"; }
    // The warehouses, goods and contractors a documents program's save needs, with every
    // table of the engine open in this process.
    void seedForDocuments()
    {
        fl4closeAll();
        ASSERT_TRUE(tradetest::openTables());
        ASSERT_NE(b4_Open(), 0);
        tradetest::seedWarehouses();
        tradetest::seedGoods();
        tradetest::seedContractors();
        // The valuation order chosen (FIFO, confirmed), as a first start of the documents
        // program leaves it.
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
        z4flush(0);
    }
    // A workstation of the documents program (save_peer) of the user KOWALSKI; its boxes
    // answered `answer` and logged into boxes.log, `env` added to its environment.
    bool startDocumentsPeer(testsupport::PeerProcess& p, const QString& ws, const char* answer, QStringList env = {})
    {
        const QString script = dir.path() + "/answers-" + answer + ".txt";
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QByteArray("default ") + answer + "\n");
        f.close();
        env << QStringLiteral("SUITE_IB7_SCRIPT=") + script << QStringLiteral("SUITE_IB7_LOG=") + boxLog();
        return p.start(QStringLiteral("save_peer"), {dir.path(), ws, QStringLiteral("KOWALSKI")}, env)
            && p.readLine().value_or(QString()) == QLatin1String("ready")
            && p.ask(QStringLiteral("open")) == QLatin1String("opened 1");
    }
    // The report of a KP or KW (bit 256, class 4) in the reports folder: the folder.
    QString writeKpReport()
    {
        const QString reports = dir.filePath(QStringLiteral("RAPORTY"));
        QDir().mkpath(reports);
        EXPECT_TRUE(writeReportStub(reports + QStringLiteral("/d_kpw1.vqr"), "Dokument KP/KW", (4 << 24) | 256));
        return reports;
    }
    // A KP of 10 on 12.01.2026 in the main table, printed by the user of that full name from
    // its print panel (F9, then Enter on the panel's first report): the KP's record and the
    // first command the report manager (a DDE double) received.
    std::pair<std::int32_t, QString> printKpFromThePanel(const ReportDesk& desk, const QString& fullName)
    {
        g4reportMask = 256;
        a4User.USERFULLNAME = fullName;
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        declare();
        const std::int32_t kp = cash("K+N", 0, 2, 10, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"));
        g4refresh(kasMainTable);
        showWindow();
        forms::testing::FormDriver d(*kasWindow());
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F9);
        forms::testing::settle();
        EXPECT_TRUE(kasWindow()->PrintPanel->visible());
        d.keyCode(QStringLiteral("PrintList"), -1, 13);
        QStringList pokes;
        EXPECT_TRUE(ddetest::spinUntil([&] {
            pokes = ddetest::logLines(desk.log).filter(QStringLiteral("reportdesk POKE "));
            return !pokes.isEmpty();
        }));
        return {kp, pokes.isEmpty() ? QString() : pokes.front()};
    }
    // The declarations and the main table as the start makes them.
    void declare()
    {
        kas_DefMenus();
        kas_DefIcons();
        kas_DefRanges();
        kas_DefFilters();
        kas_DefFields();
        kas_DefTblDefs();
        kas_DefLists();
        z4hideDeleted(hKasa, -1);
        std::int16_t def = 1;
        kasMainTable = u4paintTable(hKasa, kasWindow()->DTable1, def, G4K_FILE | G4K_READONLY);
        ASSERT_GT(kasMainTable, 0);
    }
    void showWindow()
    {
        MVTblFrm& w = *kasWindow();
        kb7formLoad(w);
        tim7setTimer(*w.Timer1);
        w.move(0, 0, 14000, 6000);
        w.show(0);
        w.arrange();
        forms::testing::settle();
    }
    QString text(std::int32_t rec, int field)
    {
        EXPECT_EQ(z4go(hKasa, rec), 0);
        return kas__FieldText(hKasa, field);
    }
    static QStringList iconTags()
    {
        QStringList r;
        for (forms::Control* c : kasWindow()->controlArray(QStringLiteral("FastIcon"))) r << c->tag();
        return r;
    }
    static QStringList menuItems(int title)
    {
        QStringList r;
        for (int pos = 1; pos <= 40; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, title, pos)) r << e->caption;
        return r;
    }
    // The quick search of the main table in its current order, as F2 raises it.
    int16 seek(int order, const QString& typed, QString& key)
    {
        u4useRange(hKasa, order);
        evntS[0] = typed;
        evntI[0] = int16(order);
        evntI[1] = kasMainTable;
        const int16 r = raiseEvent(EVNT_SEEK, EVSRC_GENERAL, hKasa);
        key = evntS[1];
        return r;
    }
    // The records the main table's current order shows, first to last.
    QList<std::int32_t> shown()
    {
        QList<std::int32_t> r;
        for (int16 ok = z4top(hKasa); ok == 0; ok = z4skip(hKasa, 1)) r << z4recNo(hKasa);
        return r;
    }
};

} // namespace kasatest
