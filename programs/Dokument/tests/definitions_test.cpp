// The documents program's tables and the declarations of its start, in this process over
// real files: the goods table read-only without the goods rights, the open sequence
// started again after a repair, and the framework's registries read back: icons by
// rights, the button Tags and their stacking order, field kinds and flags, the lines
// column set, the lookup lists.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_window_fixture.h"

#include "trade/tests/trade_fixture.h"

#include "views/MV_LL7.h"
#include "views/tabledefs.h"

#include "ui/MV_ICONS.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a workstation in a temporary folder of its own with the program's tables open.
// The registries, rights and settings are globals of the one process, so SetUp puts them back to a
// known state before anything is opened.
class DokDefinitions : public ::testing::Test {
protected:
    // A member, so it is destroyed after TearDown has run and the folder is not removed under a
    // workstation still in use.
    QTemporaryDir dir;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        dokseam::resetForTests();
        // Needed because tests change the record: the column test leaves its own number width in
        // it.
        appSettings = AppSettings{};
        a4setAllRights();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        dokInstall([] {});
        // A fatal failure here ends SetUp, and the test body is then not run, so the tests can use
        // the handles without checking them again.
        ASSERT_NE(dbEngine, nullptr);
        ASSERT_TRUE(doktest::openAllTables());
    }
    void TearDown() override
    {
        doktest::closeWindowWorkstation();
        forms::testing::processEvents();
    }
    // The part of the trace that concerns opening tables, in its original order: one "open" line
    // for each attempt and a "tables" line with the result of each pass.
    static QStringList opens()
    {
        QStringList r;
        for (const QString& l : dokseam::trace())
            if (l.startsWith(QStringLiteral("open ")) || l.startsWith(QStringLiteral("tables"))) r << l;
        return r;
    }
    // Whether a record can be appended to the table.
    static bool writable(dbHndl h)
    {
        if (z4appendStart(h, 0) != 0) return false;
        const bool ok = z4append(h) > 0;
        z4flush(h);
        return ok;
    }
    static QStringList iconTags()
    {
        QStringList r;
        for (forms::Control* c : mainWindow().controlArray(QStringLiteral("FastIcon"))) r << c->tag();
        return r;
    }
};

TEST_F(DokDefinitions, GoodsTableIsReadOnlyWithoutTheGoodsRights)
{
    // Still the trace of the opening done in SetUp, with all rights granted.
    EXPECT_TRUE(opens().contains(QStringLiteral("open TOW_HURT 0 5")));
    EXPECT_TRUE(writable(hTowHurt));
    EXPECT_FALSE(writable(hRabaty)); // always read-only
    struct Case {
        std::initializer_list<int> refused;
        bool writes;
    };
    // The table turns read-only only when all five rights are refused. Each of the other rows
    // leaves one of them granted, in turn 37, 10 and 51, and that one is enough to keep it
    // writable.
    const Case cases[]
        = {{{10, 51, 56, 24, 37}, false}, {{10, 51, 56, 24}, true}, {{51, 56, 24, 37}, true}, {{10, 56, 24, 37}, true}};
    for (const Case& c : cases) {
        // One character for each right, '1' granted and '0' refused. Rights count from 1 and the
        // string from 0, so right 10 is character 9.
        QString r(150, QLatin1Char('1'));
        for (int n : c.refused) r[n - 1] = QLatin1Char('0');
        a4User.USERACCESS = r;
        // The tables have to be opened again for each row, since the rights take effect when a
        // table is opened.
        z4closeAll();
        dokseam::resetForTests();
        ASSERT_TRUE(doktest::openAllTables());
        EXPECT_EQ(writable(hTowHurt), c.writes) << r.left(60).toStdString();
        // Refusing the goods rights must not affect the other tables; the documents table stands
        // for them here.
        EXPECT_TRUE(writable(hDokument));
    }
}

TEST_F(DokDefinitions, TableFailingAfterOthersOpenedStartsTheSequenceAgainFromDokument)
{
    z4closeAll();
    // Without its index file the sixth table fails to open, after five others are already open.
    // That makes the pass fail in the middle and not at its first table.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("DANE/TOW_MAG.CDX"))));
    dokseam::resetForTests();
    ASSERT_TRUE(doktest::openAllTables());
    // The last number of an "open" line runs from 1 to 5 and is 0 for the table that failed.
    // "tables -1" ends the failed pass, and DOKUMENT getting 1 again shows that the earlier tables
    // were closed before the second pass.
    const QStringList seen = opens();
    const QStringList first
        = {QStringLiteral("open DOKUMENT 0 1"), QStringLiteral("open TOW_DOK 0 2"),  QStringLiteral("open OSOBY 0 3"),
           QStringLiteral("open KASA 0 4"),     QStringLiteral("open TOW_HURT 0 5"), QStringLiteral("open TOW_MAG 0 0"),
           QStringLiteral("tables -1"),         QStringLiteral("open DOKUMENT 0 1")};
    ASSERT_GE(seen.size(), first.size());
    EXPECT_EQ(seen.mid(0, first.size()), first);
    EXPECT_EQ(seen.back(), QStringLiteral("tables 0"));
    EXPECT_EQ(dbAlias(hDokument), QStringLiteral("DOK"));
}

TEST_F(DokDefinitions, IconsByRightsButtonsAndTheirStackingOrder)
{
    struct Case {
        const char* what;
        std::initializer_list<int> refused;
        int entries;
        bool print, addGoods;
    };
    // Right 6 takes away the two icons for print and preview, 21 - 2 = 19. Right 10 takes away the
    // one for adding goods, 21 - 1 = 20.
    const Case cases[] = {
        {"all rights", {}, 21, true, true}, {"without 6", {6}, 19, false, true}, {"without 10", {10}, 20, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString r(150, QLatin1Char('1'));
        for (int n : c.refused) r[n - 1] = QLatin1Char('0');
        a4User.USERACCESS = r;
        // The window is made anew for each row so that icons of the row before cannot be counted
        // or found.
        mainWindowDestroyForTests();
        mainWindowCreate();
        app_DefIcons();
        EXPECT_EQ(fi7count(), c.entries);
        const QString tags = iconTags().join(QLatin1Char('|'));
        EXPECT_EQ(tags.contains(QStringLiteral("<C=PRINT><K KEY_F9>")), c.print);
        EXPECT_EQ(tags.contains(QStringLiteral("<C=VIEW,500,-200,5000><K KEY_F8>")), c.print);
        EXPECT_EQ(tags.contains(QStringLiteral("<C=ADDTOW>")), c.addGoods);
        EXPECT_TRUE(tags.contains(QStringLiteral("FB<C HISTADD><K »,2>")));
    }
    // Uses the window left by the last row, the one without right 10; the button Tags do not
    // depend on it.
    app_DefButtons();
    for (int i = 0; i < 20; ++i) {
        forms::Control* b = mainWindow().control(QStringLiteral("FastButton"), i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->tag(), QString::fromUtf8(kDokButtonTags[i])) << i;
        EXPECT_FALSE(b->visible()) << i;
    }
    // The loop above compares with the program's own table, so it would not notice a wrong entry
    // there. This literal pins one of them.
    EXPECT_EQ(mainWindow().control(QStringLiteral("FastButton"), 16)->tag(),
              QStringLiteral("FB <C=FAKTURA><M 6,4><K F,2><H 418>"));
    const std::array<int, 20> wholesale = {2, 0, 17, 1, 11, 14, 5, 4, 8, 12, 3, 10, 6, 7, 9, 13, 15, 16, 19, 18};
    EXPECT_EQ(app_ButtonOrder(), wholesale);
    mainWindow().move(0, 0, 9600, 6000);
    mainWindow().show();
    forms::testing::saveScreenshot(mainWindow(), QStringLiteral("dokument_main_bare"));
    // Profile 8 swaps two buttons of the wholesale order: position 13 holds 16 instead of 7, and
    // position 17 holds 7 instead of 16.
    fl4.tradingProfile = 8;
    app_DefButtons();
    EXPECT_EQ(app_ButtonOrder()[13], 16);
    EXPECT_EQ(app_ButtonOrder()[17], 7);
}

TEST_F(DokDefinitions, FieldKindsFlagsAndDefaults)
{
    app_DefFields();
    struct Case {
        // A pointer to the global handle, so the handle is read when the row is checked.
        dbHndl* table;
        int field;
        const char* kind;
        std::int16_t flags;
        const char* def;
    };
    // The kind is compared as a text of exactly three characters, so the trailing blanks in these
    // rows matter.
    const Case cases[] = {
        {&hTowDok, 30, "VC ", 16, ""},  {&hTowDok, 9, "NŁ ", 160, ""},   {&hTowDok, 43, "VŁ ", 256, ""},
        {&hTowDok, 49, "VN ", 128, ""}, {&hTowDok, 55, "VN ", 16, ""},   {&hDokument, 11, "C  ", 128, ""},
        {&hDokument, 44, "V  ", 0, ""}, {&hDokument, 53, "VN ", 16, ""}, {&hOsoby, 3, "N  ", 128, ""},
        {&hOsoby, 43, "VC ", 0, ""},    {&hTowHurt, 19, "N  ", 1, "1"},  {&hTowHurt, 1, "C  ", 1, "1"},
        {&hTowHurt, 57, "VC ", 0, ""},  {&hMagazyny, 4, "C  ", 128, ""}, {&hTowMag, 21, "V  ", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dbTableName(*c.table).toStdString() + " " + std::to_string(c.field));
        EXPECT_EQ(dbFldKind(*c.table, c.field), QString::fromUtf8(c.kind));
        EXPECT_EQ(dbFldFlags(*c.table, c.field), c.flags);
        EXPECT_EQ(dbFldDefault(*c.table, c.field), QString::fromUtf8(c.def));
    }
    // The range and the filter of the lines table.
    app_DefRanges();
    app_DefFilters();
    // Ranges and filters of a table are kept in the same slot record. The sizes are asserted
    // first, because the entries are then read by index, and they also show that nothing else was
    // registered.
    const dbUserSlot& slot = u4slotData(dbSlot(hTowDok));
    ASSERT_EQ(slot.ranges.size(), 1u);
    EXPECT_EQ(slot.ranges[0].name, QStringLiteral("Towary"));
    EXPECT_EQ(slot.ranges[0].tag, QStringLiteral("TDokIDF"));
    EXPECT_EQ(slot.ranges[0].relation, 2);
    EXPECT_EQ(slot.ranges[0].from, QStringLiteral("_"));
    ASSERT_EQ(slot.filters.size(), 1u);
    EXPECT_EQ(slot.filters[0].expression, QStringLiteral(".TRUE."));
}

TEST_F(DokDefinitions, LinesColumnSetKeepsTheNumberColumnAtLeast660Twips)
{
    // One width below the limit, one on it and one above. They go straight into the record, past
    // the limits of app_ReadSettings, so it is app_DefColumns itself that has to raise 300 to 660.
    for (const auto& [setting, width] : {std::pair<int, int>{300, 660}, {660, 660}, {1500, 1500}}) {
        appSettings.SzerokoscNumeru = std::int16_t(setting);
        app_DefColumns();
        const TblDef* d = u4tblDef(hTowDok, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->title, QStringLiteral("Towary netto"));
        EXPECT_EQ(d->fixedCols, 2);
        ASSERT_EQ(d->colCount, 12);
        EXPECT_EQ(d->cols[3].field, 32);
        EXPECT_EQ(d->cols[3].width, width) << setting;
    }
    // The loop ended with 1500, which is why the "Numer" column is expected with that width here.
    const TblDef* d = u4tblDef(hTowDok, 1);
    const std::tuple<int, int, const char*> cols[12]
        = {{30, 5, "Idt"},         {31, 400, "Poz"},  {32, 1500, "Numer"},  {33, 2220, "Nazwa towaru/usługi"},
           {35, 705, "Ilość"},     {34, 405, "J.M."}, {37, 645, "Rabat"},   {36, 960, "Cena netto"},
           {38, 960, "War.netto"}, {39, 435, " VAT"}, {41, 960, "War.Vat"}, {40, 960, "W.brutto"}};
    // The columns of a definition count from 1, so entry i of the list is compared with column i +
    // 1.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(d->cols[size_t(i + 1)].field, std::get<0>(cols[i])) << i;
        EXPECT_EQ(d->cols[size_t(i + 1)].width, std::get<1>(cols[i])) << i;
        EXPECT_EQ(d->cols[size_t(i + 1)].title, QString::fromUtf8(std::get<2>(cols[i]))) << i;
    }
}

TEST_F(DokDefinitions, TheTwentyOneLookupLists)
{
    mainWindowCreate();
    app_DefLists();
    ASSERT_EQ(ll7Def.size(), 29u);
    // ll7Def also holds unused entries, recognised by a table of 0. Of its 29 entries 21 are
    // defined and 8 are not.
    int defined = 0;
    for (const ll7DefRec& d : ll7Def) defined += d.table != 0 ? 1 : 0;
    EXPECT_EQ(defined, 21);
    struct Case {
        std::int16_t handle;
        dbHndl table;
        const char* tag;
        std::int16_t ret, width;
        std::int32_t flags;
        std::int16_t rows, fixed, lines;
        std::int32_t back;
        std::int16_t panel, cols;
    };
    // A reference, so the handles read after the lists are defined a second time below are the new
    // ones.
    const DokLists& l = dokLists;
    const dbHndl sl = slow4handle();
    const Case cases[] = {
        {l.goodsByName, hTowHurt, "ThNAZWA", 3, 3020, 2164302, 8, 1, 3, 0xEAFFFF, 1, 3},
        {l.goodsByNumber, hTowHurt, "ThNRT", 2, 3020, 2164236, 8, 1, 3, 0xEAFFFF, 1, 3},
        {l.goodsByNameWide, hTowHurt, "ThNAZWA", 3, 5910, 590, 5, 1, 2, 0xC0C0C0, 0, 5},
        {l.goodsByNumberWide, hTowHurt, "ThNRT", 2, 5910, 520, 5, 1, 2, 0xC0C0C0, 0, 5},
        {l.contractorByName, hOsoby, "DkNAZWA", 2, 5950, 75, 10, 2, 1, 0xC0C0C0, 0, 4},
        {l.contractorByShortName, hOsoby, "DkNAZWASK", 2, 3500, 75, 10, 2, 1, 0xC0C0C0, 0, 3},
        {l.contractorGroup, sl, "SLOW_TX1", 1, 0, 590, 4, 1, 1, 0xC0C0C0, 0, 2},
        {l.paymentForm, sl, "SLOW_TX1", 1, 0, 590, 5, 1, 1, 0xC0C0C0, 0, 2},
        {l.transport, sl, "SLOW_TX1", 1, 0, 590, 4, 1, 1, 0xC0C0C0, 0, 2},
        {l.producer, hOsoby, "DkNAZWASK", 3, 0, 524, 6, 1, 1, 0xC0C0C0, 0, 3},
        {l.nip, hOsoby, "DkNip", 2, 2300, 75, 7, 2, 1, 0xC0C0C0, 0, 3},
        {l.address, hOsoby, "DkAdres", 2, 4500, 9, 7, 2, 1, 0xC0C0C0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + std::to_string(c.handle));
        // The handle is used directly as an index into ll7Def, and a list that was not defined
        // must not be looked up as entry 0.
        ASSERT_GT(c.handle, 0);
        const ll7DefRec& d = ll7Def[size_t(c.handle)];
        EXPECT_EQ(d.table, c.table);
        EXPECT_EQ(d.tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(d.returnCol, c.ret);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(d.rows, c.rows);
        EXPECT_EQ(d.fixedCols, c.fixed);
        EXPECT_EQ(d.rowLines, c.lines);
        EXPECT_EQ(d.backColour, c.back);
        EXPECT_EQ(d.foreColour, 0);
        EXPECT_EQ(d.panel, c.panel);
        EXPECT_EQ(d.colCount, c.cols);
    }
    // Bound lists: the unit list over the dictionary with its group's prefix; the wide list's
    // price column with its blank before.
    const std::int16_t unit = ll7fieldHndl(hTowHurt, 36);
    ASSERT_GT(unit, 0);
    EXPECT_EQ(ll7Def[size_t(unit)].prefix, slow4keyNr(fl4.branchId, 3, -1));
    EXPECT_EQ(ll7Def[size_t(ll7fieldHndl(hTowHurt, 38))].tag, QStringLiteral("SLOW_TX2"));
    EXPECT_EQ(ll7Def[size_t(l.goodsByNameWide)].cols[4].before, QStringLiteral(" "));
    EXPECT_EQ(ll7Def[size_t(l.goodsByNameWide)].cols[4].field, 40);
    // The list bound to the contractor's field 4 is the same one as the list by name, not a second
    // definition.
    EXPECT_EQ(ll7fieldHndl(hOsoby, 4), l.contractorByName);
    // Without right 14 the contractor lists take option word 9.
    a4User.USERACCESS[13] = QLatin1Char('0');
    // The definitions are cleared first, so the flags checked below can only come from the run
    // without the right.
    ll7resetForTests();
    app_DefLists();
    // Three of these lists had 75 before and lose the bits 64 and 2, 75 - 66 = 9. The address list
    // has 9 with the right as well and stays as it was.
    for (std::int16_t h : {l.contractorByName, l.contractorByShortName, l.nip, l.address})
        EXPECT_EQ(ll7Def[size_t(h)].flags, 9);
}

} // namespace
