// The goods program's declarations in this process over real files: the field protections
// by rights and modes, the icons and menus by rights, the seek orders, the price columns
// of the two profiles, the expiry-date and tax-ledger items, the end over a row that
// stays pending, the window with and without its icon bar, and the status icons of rows.

#include "programs/towary/tests/tw_fixture.h"

#include "report/model/report.h"
#include "views/g4print.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

namespace {

TEST_F(TwLayout, FieldProtectionsByRightsAndModes)
{
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        std::int16_t mode;
        int nrt, price, margin, sel, name2, sww; // flags of fields 3, 9, 51, 16, 28, 8
    };
    const Case cases[] = {
        {"all rights", {}, 0, 128, 128, 128, 0, 0, 0},
        {"no 54 but 58: the key fields too", {54}, 0, 384, 128, 128, 0, 256, 256},
        {"no 56", {56}, 0, 128, 384, 384, 0, 0, 0},
        {"56 but no 58", {58}, 0, 384, 128, 128, 0, 0, 256},
        {"no 57", {57}, 0, 128, 128, 128, 256, 0, 0},
        {"a new row: nothing protected", {54, 56, 57, 58}, -1, 128, 128, 128, 0, 0, 0},
        {"back on a record", {54, 56, 57, 58}, 0, 384, 384, 384, 256, 256, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lack(c.lacking);
        twRightsMode = 99; // a mode that is not in force
        std::int16_t mode = c.mode;
        tw_SetFieldRights(mode);
        EXPECT_EQ(dbFldFlags(hTowHurt, 3), c.nrt);
        EXPECT_EQ(dbFldFlags(hTowHurt, 4), c.nrt);
        EXPECT_EQ(dbFldFlags(hTowHurt, 9), c.price);
        EXPECT_EQ(dbFldFlags(hTowHurt, 51), c.margin);
        EXPECT_EQ(dbFldFlags(hTowHurt, 16), c.sel);
        EXPECT_EQ(dbFldFlags(hTowHurt, 28), c.name2);
        EXPECT_EQ(dbFldFlags(hTowHurt, 8), c.sww);
        EXPECT_EQ(dbFldFlags(hTowHurt, 52), 256); // never editable
    }
    // The mode in force does nothing; -2 is compared as given, so it is applied, as 0.
    a4setAllRights();
    std::int16_t zero = 0;
    tw_SetFieldRights(zero);
    EXPECT_EQ(dbFldFlags(hTowHurt, 9), 384); // as the last case left it
    std::int16_t start = -2;
    tw_SetFieldRights(start);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(twRightsMode, 0);
    EXPECT_EQ(dbFldFlags(hTowHurt, 9), 128);
}

TEST_F(TwLayout, IconsAndMenusByRights)
{
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        QStringList absentIcons; // parts of Tags
        QStringList absentItems; // captions
    };
    const Case cases[] = {
        {"the administrator", {}, {}, {}},
        {"no 6: no reports", {6}, {"C=VIEW", "C=PRINT"}, {"&Pokaż raport...   F8", "&Drukuj raport... F9"}},
        {"no 10: no new row", {10}, {"C=NEW>"}, {"&Wstaw pusty wiersz        F4"}},
        {"no 51: no re-pricing", {51}, {}, {"&Przeceny..."}},
        {"no 53: no column editing",
         {53},
         {"C=ADDCOL", "C=DELCOL"},
         {"&Usuń kolumnę     CTR+U", "&Wstaw kolumnę    CTR+W", "&Definiowanie zestawów kolumn"}},
        {"no 55", {55}, {"C=DEL>"}, {"&Skasuj/odkasuj towar  F5", "&Deaktywacja/aktywacja towaru"}},
        {"no 57", {57}, {}, {"&Zaznaczanie (selekcja)..."}},
        {"no 52", {52}, {}, {"&Budowanie filtrów", "D&efiniowanie zestawu filtrów"}},
    };
    const QStringList adminItems{QStringLiteral("P&rzeliczenie stanów wskazanego towaru"),
                                 QStringLiteral("Wczytanie nowego schematu danych")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lack(c.lacking);
        tw_DefIcons();
        tw_DefMenus();
        const QString icons = iconTags().join(u'|');
        QStringList all;
        for (int t = 0; t <= 3; ++t) all += menuItems(t);
        for (const QString& part : c.absentIcons) EXPECT_FALSE(icons.contains(part)) << part.toStdString();
        for (const QString& item : c.absentItems) EXPECT_FALSE(all.contains(item)) << item.toStdString();
        const bool admin = c.lacking.size() == 0;
        for (const QString& item : adminItems) EXPECT_EQ(all.contains(item), admin) << item.toStdString();
        EXPECT_TRUE(icons.contains(QStringLiteral("C=CLOSE")));
        // Without right 6 the first title holds the closing item alone.
        if (std::find(c.lacking.begin(), c.lacking.end(), 6) != c.lacking.end())
            EXPECT_EQ(menuItems(0), QStringList{QStringLiteral("&Zamknij   F12")});
        else
            EXPECT_EQ(menuItems(0).size(), 4);
    }
}

TEST_F(TwLayout, OrdersWithoutOptionalFields)
{
    tw_DefRanges();
    const auto& ranges = u4slotData(dbSlot(hTowHurt)).ranges;
    QStringList names;
    for (const dbRangeDef& r : ranges) names << r.name;
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names[0], QStringLiteral("Towary wg nazw"));
    EXPECT_EQ(ranges[1].relation, 1);
    EXPECT_EQ(names[5], QStringLiteral("Towary wg selekcji"));
    EXPECT_EQ(names[6], QStringLiteral("Towary nieaktywne wg nazw"));
    EXPECT_EQ(names[7], QString(62, QLatin1Char('-')));
    EXPECT_EQ(names[8], QStringLiteral("Towary wg kryterium użytkownika..."));
    EXPECT_EQ(ranges[8].tag, QStringLiteral("ThNazwa"));
    // Declared again: the list starts afresh.
    tw_DefRanges();
    EXPECT_EQ(u4slotData(dbSlot(hTowHurt)).ranges.size(), 9u);
}

TEST_F(TwLayout, AnIndexedOptionalFieldGetsAnOrderOnlyWithItsTag)
{
    // The goods table made again with one indexed optional field: its tag exists.
    auto writeDef = [this](const QString& text) {
        QFile f(dir.filePath(QStringLiteral("DANE/Tow_Hurt.def")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::fromUnicode(text));
    };
    const QString kolor = QStringLiteral("[Pole1]\nNazwa=Kolor\nDługość=10\nIndeks=10\nZakres=Towary wg kolorów\n"
                                         "Szukanie=Szukaj towaru w kolorze:\n");
    fl4closeAll();
    for (const QString& f : QDir(dir.filePath(QStringLiteral("DANE"))).entryList({QStringLiteral("TOW_HURT.*")}))
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("DANE/") + f)));
    writeDef(kolor);
    int passes = 0;
    while (tw_OpenTables(QString()) != 0) ASSERT_LT(++passes, 60);
    ASSERT_TRUE(z4tagExists(hTowHurt, QStringLiteral("ThPOLE1")));
    // A second indexed field declared after the open: the table has no tag of it.
    writeDef(kolor + QStringLiteral("[Pole2]\nNazwa=Rozmiar\nDługość=6\nIndeks=6\nZakres=Towary wg rozmiarów\n"));
    dbf4defTowHurtExtra(QStringLiteral("Tow_Hurt.def"));
    ASSERT_EQ(fl4extraCount(), 2);
    ASSERT_FALSE(z4tagExists(hTowHurt, QStringLiteral("ThPOLE2")));
    tw_DefRanges();
    const auto& ranges = u4slotData(dbSlot(hTowHurt)).ranges;
    QStringList names, tags;
    for (const dbRangeDef& r : ranges) names << r.name, tags << r.tag;
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names[6], QStringLiteral("Towary wg kolorów"));
    EXPECT_EQ(ranges[6].caption, QStringLiteral("Szukaj towaru w kolorze:"));
    EXPECT_EQ(tags[6], QStringLiteral("ThPOLE1"));
    EXPECT_EQ(names[7], QStringLiteral("Towary nieaktywne wg nazw"));
    EXPECT_FALSE(names.contains(QStringLiteral("Towary wg rozmiarów")));
}

TEST_F(TwLayout, TheUsersFileAndTheColumnSetToOpen)
{
    // The user's own set 1 and a filter of the goods, written by the framework, and then
    // a filter of a table this program does not open.
    u4clearTblDefs();
    u4newTblDef(hTowHurt, 1, 1, 3, QStringLiteral("Mój"));
    u4addCol(4, 2400, QStringLiteral("Nazwa"), QString());
    u4appendFilter(hTowHurt, QStringLiteral("Tanie"), QStringLiteral("CENA < 10"));
    ASSERT_TRUE(u4writeUserDefs());
    QFile f(u4defFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.endsWith(QByteArray("\x02\x00**", 4)));
    auto text = [](const QByteArray& t) { return QByteArray(1, char(t.size())) + '\0' + t; };
    const QByteArray body = text("NIEMA") + text("Obce") + text("X > 1");
    bytes.insert(bytes.size() - 4, text("*F") + QByteArray(1, char(body.size())) + '\0' + body);
    f.resize(0);
    f.write(bytes);
    f.close();

    tw_DefFilters();
    tw_DefTblDefs();
    // The sets stay the user's; the filters give way to the built-in one.
    ASSERT_NE(u4tblDef(hTowHurt, 1), nullptr);
    EXPECT_EQ(u4tblDef(hTowHurt, 1)->title, QStringLiteral("Mój"));
    EXPECT_EQ(setFields(1), QList<int>{4});
    EXPECT_TRUE(setFields(2).isEmpty());
    ASSERT_EQ(u4GetnumFilters(hTowHurt), 1);
    QString expression = QStringLiteral("?");
    EXPECT_EQ(u4GetUsrFilter(hTowHurt, 1, expression), QStringLiteral("Pokazuj wszystkie towary i usługi"));
    EXPECT_EQ(expression, QString());

    // ZestawKolumn names a set; one not declared opens set 1.
    ASSERT_TRUE(QFile::remove(u4defFilePath()));
    tw_DefTblDefs();
    const std::pair<const char*, int> cases[]
        = {{"2", 2}, {"3", 3}, {"1", 1}, {"4", 1}, {"9", 1}, {"0", 1}, {"", 1}, {"dwa", 1}};
    for (const auto& [key, def] : cases) {
        twColumnSet = QString::fromLatin1(key);
        EXPECT_EQ(tw_StartColumnSet(), def) << key;
    }
}

TEST_F(TwLayout, PriceColumnsOfTheTwoProfilesAndRight10)
{
    struct Case {
        bool onePrice;
        QList<int> prices;
    };
    for (const Case& c : {Case{true, {9, 38, 10}}, Case{false, {9, 38, 10, 51, 11, 12}}}) {
        SCOPED_TRACE(c.onePrice);
        twOnePrice = c.onePrice;
        lack({10});
        tw_DefTblDefs();
        const QList<int> set1 = setFields(1), set2 = setFields(2);
        EXPECT_EQ(set1.mid(set1.indexOf(54) + 1, c.prices.size()), c.prices);
        EXPECT_EQ(set2.mid(5, c.prices.size()), c.prices);
        EXPECT_EQ(set2.mid(5 + c.prices.size()), (QList<int>{20, 36, 54, 24}));
        EXPECT_EQ(u4tblDef(hTowHurt, 1)->options, 1);
        EXPECT_EQ(setFields(3), (QList<int>{2, 37, 4, 36}));
        EXPECT_EQ(u4tblDef(hTowHurt, 1)->cols[5].width, 3000); // SzerokośćNazwy 0
    }
    // With right 10 set 1 takes new rows.
    a4setAllRights();
    twNameWidth = 2200;
    tw_DefTblDefs();
    EXPECT_EQ(u4tblDef(hTowHurt, 1)->options, 0);
    EXPECT_EQ(u4tblDef(hTowHurt, 1)->cols[5].width, 2200);
}

TEST_F(TwLayout, ExpiryItemsAndTheTaxLedgerColumn)
{
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("Solvshell.ini"));
    struct Case {
        const char* value; // nullptr: no key
        bool expiry;
    };
    for (const Case& c : {Case{"tak", true}, Case{"TaK", true}, Case{"NIE", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.value ? c.value : "none");
        QFile::remove(ini);
        if (c.value)
            ASSERT_TRUE(ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("DataWażności"),
                                         QString::fromLatin1(c.value)));
        pm7resetForTests();
        tw_DefColumnMenu();
        const QStringList items = popupCodes();
        EXPECT_EQ(items.contains(QStringLiteral("Minimalna data ważności")), c.expiry);
        EXPECT_EQ(items.contains(QStringLiteral("Stan z datami ważności")), c.expiry);
        EXPECT_EQ(QFile(ini).exists(), c.value != nullptr); // never written
    }
    // No tax-ledger program: no column 58, no item; with it, both.
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        if (installed) {
            QFile f(QDir(dir.path()).filePath(QStringLiteral("TAXBOOK.EXE")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        tw_DefTblDefs();
        pm7resetForTests();
        tw_DefColumnMenu();
        EXPECT_EQ(setFields(1).contains(58), installed);
        EXPECT_EQ(popupCodes().contains(QStringLiteral("Sposób księg. zakupu")), installed);
    }
}

TEST_F(TwLayout, EndOverAPendingRowReturnsTheNextEndsOnce)
{
    MVTblFrm& w = *twWindow();
    tw_DefRanges();
    tw_DefFilters();
    tw_DefFields();
    tw_DefTblDefs();
    ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
    z4writeStr(QStringLiteral("Zeszyt A5"), hTowHurt, 4);
    ASSERT_GT(z4append(hTowHurt), 0);
    z4flush(hTowHurt);
    std::int16_t def = 1;
    twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
    ASSERT_GT(twGoodsTable, 0);
    w.show(0);
    forms::testing::settle();
    ASSERT_EQ(g4startRowEdit(twGoodsTable, 1), 0);
    ASSERT_GT(g4tbl(twGoodsTable)->editState, 0);
    // The program keeps the row (event 60 answers 1): the end returns and may run again.
    registerProgram([](int16& code, int16&, int16&, int16& result) { result = code == EVNT_ROW_LEAVE ? 1 : 0; },
                    [] {
                        if (!twEndSteps()) appEndGoesOn();
                    });
    appEnd();
    EXPECT_FALSE(twseam::trace().contains(QStringLiteral("end")));
    EXPECT_NE(dbEngine, nullptr);
    EXPECT_FALSE(appEndCalled());
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; },
                    [] {
                        if (!twEndSteps()) appEndGoesOn();
                    });
    appEnd();
    appEnd();
    EXPECT_EQ(twseam::trace().count(QStringLiteral("end")), 1);
    EXPECT_EQ(dbEngine, nullptr);
}

TEST_F(TwLayout, TheWindowWithAndWithoutItsIconBar)
{
    MVTblFrm& w = *twWindow();
    fbm7load();
    const char* names[] = {"Zeszyt A5 w kratkę", "Długopis żelowy niebieski", "Teczka z gumką", "Papier ksero A4 80g",
                           "Klej w sztyfcie"};
    int n = 0;
    for (const char* name : names) {
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
        z4writeStr(QStringLiteral("T%1").arg(n, 3, 10, QLatin1Char('0')), hTowHurt, 3);
        z4writeStr(QString::fromUtf8(name), hTowHurt, 4);
        ASSERT_GT(z4append(hTowHurt), 0);
    }
    z4flush(hTowHurt);
    tw_DefIcons();
    w.iconDrag().wire(w);
    tw_DefMenus();
    tw_DefRanges();
    tw_DefFilters();
    tw_DefFields();
    tw_DefTblDefs();
    std::int16_t def = 1;
    twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
    w.DTable1->setRowHeight(0, 675);
    w.move(0, 0, 12000, 6000);
    w.show(0);
    w.arrange();
    forms::testing::settle();
    EXPECT_TRUE(w.IconBox->visible());
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("towary_main")).isEmpty());
    // Each icon of the bar shows a picture of its own ("Usuń kolumnę" is no second magnifier).
    std::vector<std::pair<QString, QImage>> shown;
    for (forms::Control* c : w.controls()) {
        auto* icon = dynamic_cast<forms::Image*>(c);
        if (!icon || c->name() != QLatin1String("FastIcon") || !c->visible()) continue;
        const QString command = ut7tagSection(c->tag(), QStringLiteral("C"));
        const QImage picture = icon->picture().toImage();
        EXPECT_FALSE(picture.isNull()) << command.toStdString();
        for (const auto& [other, seen] : shown)
            EXPECT_NE(picture, seen) << command.toStdString() << " looks like " << other.toStdString();
        shown.emplace_back(command, picture);
    }
    EXPECT_EQ(shown.size(), 9u);
    // "&Preferencje" > "Pokazuj podręczne &ikony" clicked: the bar goes, the grid panel
    // starts at the left edge.
    forms::Menu* title = dynamic_cast<forms::Menu*>(w.control(QStringLiteral("mTitle"), 3));
    forms::Menu* item = dm7find(w, QStringLiteral("SHOW_ICONS"));
    ASSERT_TRUE(title && item);
    ASSERT_TRUE(item->checked());
    ASSERT_TRUE(menutest::clickMenuItem(w, *title, *item));
    forms::testing::settle();
    EXPECT_FALSE(w.IconBox->visible());
    EXPECT_FALSE(item->checked());
    EXPECT_EQ(w.Panel1->left(), forms::Screen::twipsPerPixelX());
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("towary_main_noicons")).isEmpty());
    // Clicked again: the bar is back and the item ticked again.
    ASSERT_TRUE(menutest::clickMenuItem(w, *title, *item));
    forms::testing::settle();
    EXPECT_TRUE(w.IconBox->visible());
    EXPECT_TRUE(item->checked());
    EXPECT_GT(w.Panel1->left(), w.IconBox->width());
}

// The status icon of a goods row, each later test above the earlier: the medium, a
// flagged group (the dictionary's "usługa"), a component, a kit, a block, inactive.
TEST_F(TwLayout, RowIconsInTheirOrder)
{
    MVTblFrm& w = *twWindow();
    fbm7load();
    ASSERT_TRUE(tw_LoadStatusIcons());
    slow4fillDefaults();
    const int service = slow4findNr(fl4.branchId, 7, QStringLiteral("usługa"), 6);
    const int goods = slow4findNr(fl4.branchId, 7, QStringLiteral("towar"), 6);
    ASSERT_GT(service, 0);
    ASSERT_GT(goods, 0);
    slow4cacheGroup(fl4.branchId, 7);
    slow4reload();
    struct Case {
        const char* flags;
        bool service;
        const char* old;
        int icon;
    };
    const Case cases[] = {
        {"0", false, "", 0},   {"01", false, "", 38}, {"02", false, "", 36}, {"03", false, "", 37},
        {"04", false, "", 36}, {"01", true, "", 23},  {"41", true, "", 35},  {"6", false, "", 34},
        {"3", false, "", 10},  {"1", true, "", 10},   {"01", true, "x", 33}, {"0", false, "x", 33},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(fl4.branchId, hTowHurt, 1);
        z4writeStr(QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
        z4writeStr(QStringLiteral("Towar %1").arg(n, 2, 10, QLatin1Char('0')), hTowHurt, 4);
        z4writeLong(c.service ? service : goods, hTowHurt, 6);
        z4writeStr(QString::fromLatin1(c.flags), hTowHurt, 18);
        z4writeStr(QString::fromLatin1(c.old), hTowHurt, 25);
        ASSERT_GT(z4append(hTowHurt), 0);
    }
    z4flush(hTowHurt);
    tw_DefRanges();
    tw_DefFields();
    tw_DefTblDefs();
    forms::Grid* g = w.DTable1;
    auto check = [&](size_t from, size_t to) {
        const int col = g4fieldCol(twGoodsTable, 37);
        ASSERT_GT(col, 0);
        for (size_t i = from; i < to; ++i) {
            SCOPED_TRACE(i + 1);
            const int row = g->fixedRows() + int(i);
            ASSERT_EQ(g4rowRecNo(twGoodsTable, row), std::int32_t(i + 1));
            g->setRow(row);
            g->setCol(col);
            const QImage shown = g->picture().toImage();
            if (cases[i].icon == 0)
                EXPECT_TRUE(shown.isNull());
            else
                EXPECT_EQ(shown, kbfstripCell(kTwStatusStrip, cases[i].icon).toImage());
        }
    };
    // The first paint, by names: the active goods (the grid's handle is not known yet
    // while it paints).
    std::int16_t def = 3;
    twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
    ASSERT_GT(twGoodsTable, 0);
    ASSERT_GE(g->rows() - g->fixedRows(), int(std::size(cases)));
    check(0, std::size(cases) - 2);
    // Every record, the inactive ones too, in their order.
    QString byId = QStringLiteral("ThIDT");
    z4setRange(hTowHurt, 0, byId, QString(), QString());
    z4top(hTowHurt);
    g4refresh(twGoodsTable);
    w.move(0, 0, 9000, 6000);
    w.show(0);
    w.arrange();
    forms::testing::settle();
    check(0, std::size(cases));
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("towary_row_icons")).isEmpty());
}

// The lookup columns of a goods row: the unit, the group and the VAT rate by their names,
// the producer by its short name (a missing one by its id), the margin of the two prices.
TEST_F(TwLayout, LookupColumnsShowNames)
{
    ASSERT_NO_FATAL_FAILURE(dictionaryAndProducer());
    const std::int32_t producer = 42;
    const int unit = slow4findNr(fl4.branchId, 3, QStringLiteral("szt."), 6);
    const int group = slow4findNr(fl4.branchId, 7, QStringLiteral("towar"), 6);
    ASSERT_GT(unit, 0);
    struct Case {
        std::int32_t producer;
        double net, retail;
        const char* producerText;
        const char* margin;
    };
    const Case cases[]
        = {{producer, 8.0, 10.0, "Celuloza", "20,00%"}, {0, 8.0, 0.0, "", ""}, {9999, 3.0, 4.0, "(? 9999)", "25,00%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.producerText);
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(fl4.branchId, hTowHurt, 1);
        z4writeLong(unit, hTowHurt, 5);
        z4writeLong(group, hTowHurt, 6);
        z4writeLong(vat4Find(QString()), hTowHurt, 7);
        z4writeDouble(c.net, hTowHurt, 9);
        z4writeDouble(c.retail, hTowHurt, 11);
        z4writeStr(c.producer ? QStringLiteral("%1").arg(c.producer, 7, 10, QLatin1Char('0')) : QString(), hTowHurt,
                   14);
        ASSERT_GT(z4append(hTowHurt), 0);
        EXPECT_EQ(tw_VirtualRead(36), QStringLiteral("szt."));
        EXPECT_EQ(tw_VirtualRead(54), QStringLiteral("towar"));
        EXPECT_EQ(tw_VirtualRead(38), vat4RateText(true, vat4Find(QString())));
        EXPECT_FALSE(tw_VirtualRead(38).isEmpty());
        EXPECT_EQ(tw_VirtualRead(55), QString::fromUtf8(c.producerText));
        EXPECT_EQ(tw_VirtualRead(51), QString::fromUtf8(c.margin));
        EXPECT_EQ(tw_VirtualRead(37), QString());
    }
}

// The quick search by order and the filter macros of the goods table.
TEST_F(TwLayout, QuickSearchAnswersAndFilterMacros)
{
    ASSERT_NO_FATAL_FAILURE(dictionaryAndProducer());
    struct Goods {
        const char* nrt;
        const char* name;
        const char* barcode;
        const char* producer;
    };
    for (const Goods& g : {Goods{"ABC1", "Zeszyt", "", "0000042"}, Goods{"500", "Blok", "000123", ""}}) {
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(fl4.branchId, hTowHurt, 1);
        z4writeStr(QString::fromLatin1(g.nrt), hTowHurt, 3);
        z4writeStr(QString::fromLatin1(g.name), hTowHurt, 4);
        z4writeLong(vat4Find(QString()), hTowHurt, 7);
        z4writeStr(QString::fromLatin1(g.producer), hTowHurt, 14);
        z4writeStr(QString::fromLatin1(g.barcode), hTowHurt, 21);
        ASSERT_GT(z4append(hTowHurt), 0);
    }
    z4flush(hTowHurt);
    QString byName = QStringLiteral("ThNAZWA");
    z4setRange(hTowHurt, 0, byName, QString(), QString());
    const QString group = dbf4keyThGRUPA(fl4.branchId, slow4findNrPrefix(fl4.branchId, 7, QStringLiteral("tow"), 6));
    struct Case {
        const char* text;
        int order;
        int result;
        const char* positioned; // the NRT current after 4
        QString key; // evntS 1 after 2
    };
    const Case cases[] = {
        {"abc1", 1, 4, "ABC1", {}},
        {"123", 1, 4, "500", {}},
        {"Zesz", 1, 0, nullptr, {}},
        {"123", 2, 4, "500", {}},
        {"ABC1", 2, 0, nullptr, {}},
        {"tow", 3, 2, nullptr, group},
        {"nic takiego", 3, 1, nullptr, {}},
        {"Celul", 4, 2, nullptr, dbf4keyThPROD(fl4.branchId, 42, QString()).toString()},
        {"7", 4, 2, nullptr, dbf4keyThPROD(fl4.branchId, 42, QString()).toString()},
        {"Nikt", 4, 1, nullptr, {}},
        {"  a", 6, 2, nullptr, QStringLiteral("A")},
        {"x", 5, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.order));
        evntS[1].clear();
        EXPECT_EQ(tw_Seek(QString::fromLatin1(c.text), c.order), c.result);
        if (c.positioned) EXPECT_EQ(z4readStr(hTowHurt, 3), QString::fromLatin1(c.positioned));
        if (c.result == 2) EXPECT_EQ(evntS[1], c.key);
        EXPECT_EQ(z4getFilterExpr(hTowHurt), QString());
    }
    // The quick search finds what the user sees: under a filter that hides ABC1 its
    // number and the bar code of the hidden Blok fall to the name search; the filter stays.
    const QString hides = QStringLiteral("NRT<>'ABC1' .AND. NRT<>'500'");
    z4setFilterExpr(hTowHurt, hides);
    for (const char* text : {"abc1", "123"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tw_Seek(QString::fromLatin1(text), 1), 0);
        EXPECT_EQ(z4getFilterExpr(hTowHurt), hides);
    }
    z4setFilterExpr(hTowHurt, QString());
    // On "Zeszyt", whose producer has the letter P; on "Blok" without a producer.
    ASSERT_EQ(tw_Seek(QStringLiteral("ABC1"), 1), 4);
    const QString rate = vat4RateText(true, vat4Find(QString()));
    EXPECT_EQ(tw_FilterMacro(QStringLiteral("#PRODSEL")), QStringLiteral("'P'"));
    EXPECT_EQ(tw_FilterMacro(QStringLiteral("#VAT")),
              QLatin1Char('\'') + (rate.endsWith(QLatin1Char('%')) ? rate.chopped(1) : rate) + QLatin1Char('\''));
    EXPECT_EQ(tw_FilterMacro(QStringLiteral(" !vat (22)")),
              QStringLiteral("VAT=%1").arg(vat4Find(QStringLiteral("22"))));
    EXPECT_EQ(tw_FilterMacro(QStringLiteral("Cena(1)")), QStringLiteral("«Cena»?"));
    ASSERT_EQ(tw_Seek(QStringLiteral("500"), 1), 4);
    EXPECT_EQ(tw_FilterMacro(QStringLiteral("#PRODSEL")), QStringLiteral("'\x1f'"));
}

// The program's settings read with their defaults and clamps, and written back.
TEST_F(TwLayout, SettingsReadWithTheirClampsAndWrittenBack)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("settings.ini"));
    struct Case {
        const char* width; // nullptr: no key
        const char* set;
        const char* autoNum;
        int wantWidth;
        const char* wantSet;
        bool wantAuto;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 2400, "1", true}, {"500", "0", "nie", 2000, "1", false},
        {"7001", "-3", "NIE", 2000, "1", false},      {"3000", "2", "TAK", 3000, "2", true},
        {"700", "3", "cokolwiek", 700, "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width ? c.width : "none");
        QFile::remove(file);
        if (c.width)
            ASSERT_TRUE(
                ini::writeString(file, kTwSection, QStringLiteral("SzerokośćNazwy"), QString::fromLatin1(c.width)));
        if (c.set)
            ASSERT_TRUE(ini::writeString(file, kTwSection, QStringLiteral("ZestawKolumn"), QString::fromLatin1(c.set)));
        if (c.autoNum)
            ASSERT_TRUE(ini::writeString(file, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow"),
                                         QString::fromLatin1(c.autoNum)));
        tw_ReadIni(file);
        EXPECT_EQ(twNameWidth, c.wantWidth);
        EXPECT_EQ(twColumnSet, QString::fromLatin1(c.wantSet));
        EXPECT_EQ(twHookState().autoNumber, c.wantAuto);
        EXPECT_TRUE(twHookState().repeatSww);
    }
    // Written back: the switches as TAK or NIE, the column set always; no goods grid, so
    // the name column's width stays as the file has it.
    twHookState().autoNumber = false;
    twHookState().columnSet = 2;
    tw_WriteIni(file);
    EXPECT_EQ(ini::readString(file, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow"), QString()),
              QStringLiteral("NIE"));
    EXPECT_EQ(ini::readString(file, QStringLiteral("Solvanta"), QStringLiteral("AutoSWW"), QString()),
              QStringLiteral("TAK"));
    EXPECT_EQ(ini::readString(file, kTwSection, QStringLiteral("ZestawKolumn"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini::readString(file, kTwSection, QStringLiteral("SzerokośćNazwy"), QString()), QStringLiteral("700"));
}

// "=MAKEOLD" on the current row: a physical stock of 0 over the warehouses (2 and -2)
// deactivates after the question, 0.001 refuses, an inactive item is activated; a command
// differing only in letter case does nothing; the switches' menu items follow them.
TEST_F(TwLayout, MakeOldByStockAndExactCommands)
{
    MVTblFrm& w = *twWindow();
    tw_DefIcons();
    tw_DefMenus();
    tw_DefRanges();
    tw_DefFields();
    tw_DefTblDefs();
    struct Goods {
        const char* name;
        const char* old;
        std::vector<double> stock; // per warehouse
    };
    const Goods goods[] = {{"Zeszyt", "", {2, -2}}, {"Blok", "", {0.001}}, {"Teczka", "x", {}}};
    int n = 0;
    for (const Goods& g : goods) {
        ++n;
        const QString id = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(fl4.branchId, hTowHurt, 1);
        z4writeStr(id, hTowHurt, 2);
        z4writeStr(QString::fromLatin1(g.name), hTowHurt, 4);
        z4writeStr(QString::fromLatin1(g.old), hTowHurt, 25);
        ASSERT_GT(z4append(hTowHurt), 0);
        int m = 0;
        for (double q : g.stock) {
            ASSERT_EQ(z4appendStart(hTowMag, 0), 0);
            z4writeStr(fl4.branchId, hTowMag, 1);
            z4writeStr(QStringLiteral("%1").arg(++m, 3, 10, QLatin1Char('0')), hTowMag, 2);
            z4writeStr(id, hTowMag, 3);
            z4writeDouble(q, hTowMag, 4);
            z4writeStr(QStringLiteral("0"), hTowMag, 9);
            ASSERT_GT(z4append(hTowMag), 0);
        }
    }
    z4flush(hTowHurt);
    z4flush(hTowMag);
    std::int16_t def = 3;
    twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
    auto old = [](std::int32_t rec) {
        z4go(hTowHurt, rec);
        s4RereadRecord(hTowHurt);
        return z4readStr(hTowHurt, 25);
    };
    // The grid row of the record; the inactive goods through their own order.
    auto onRow = [&](std::int32_t rec) {
        if (rec == 3) {
            QString inactive = QStringLiteral("ThNAZWAOLD");
            z4setRange(hTowHurt, 0, inactive, QString(), QString());
            z4top(hTowHurt);
            g4refresh(twGoodsTable);
        }
        for (int r = w.DTable1->fixedRows(); r < w.DTable1->rows(); ++r)
            if (g4rowRecNo(twGoodsTable, r) == rec) {
                w.DTable1->setRow(r);
                return;
            }
        ADD_FAILURE() << "no row of record " << rec;
    };
    struct Case {
        int row;
        const char* command;
        int answer; // of the question; 0: none is asked
        const char* box; // its title's start
        const char* after;
    };
    const Case cases[] = {
        {1, "=makeold", 0, nullptr, ""},
        {1, "=MAKEOLD", IB7_NO, "Czy potwierdzasz zakwalifikowanie towaru 'Zeszyt'", ""},
        {1, "=MAKEOLD", IB7_YES, "Czy potwierdzasz zakwalifikowanie towaru 'Zeszyt'", "x"},
        {2, "=MAKEOLD", IB7_OK, "Wybrany towar znajduje się aktualnie na stanie.", ""},
        {3, "=MAKEOLD", IB7_YES, "Czy potwierdzasz aktywowanie towaru 'Teczka'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.row));
        onRow(c.row);
        ib7seam::enable();
        if (c.answer) ib7seam::answer(c.answer);
        evntO[0] = nullptr;
        tw_Command(QString::fromLatin1(c.command), 0);
        if (c.box) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QString::fromUtf8(c.box)))
                << ib7seam::boxes()[0].title.toStdString();
        } else {
            EXPECT_TRUE(ib7seam::boxes().empty());
        }
        EXPECT_EQ(old(c.row), QString::fromLatin1(c.after));
    }
    // The switch and its tick.
    forms::Menu* item = dm7find(w, QStringLiteral("MENU_AUTONUM"));
    ASSERT_NE(item, nullptr);
    const bool before = twHookState().autoNumber;
    EXPECT_EQ(item->checked(), before);
    tw_Command(QStringLiteral("MENU_AUTONUM"), 0);
    EXPECT_EQ(twHookState().autoNumber, !before);
    EXPECT_EQ(item->checked(), !before);
    tw_Command(QStringLiteral("menu_autonum"), 0);
    EXPECT_EQ(twHookState().autoNumber, !before);
    ib7seam::setDefault(IB7_OK);
}

// "=TOWSEL" through its window, typed into and closed by the modal windows' seam: mark
// with an empty letter writes S, invert A keeps B, clearing visits every record; in the
// order of the selection tag a mark and an invert reach every goods item (a changed letter
// moves the record in that order). Shift+Enter (OK) and Esc (cancel) from the letter box
// reach the window's buttons.
TEST_F(TwLayout, SelectionLettersInEveryOrder)
{
    MVTblFrm& w = *twWindow();
    fbm7load();
    tw_DefIcons();
    tw_DefMenus();
    tw_DefRanges();
    tw_DefFields();
    tw_DefTblDefs();
    const char* names[] = {"Atlas", "Blok", "Cienkopis", "Dziurkacz", "Ekierka", "Farby"};
    const char* sels[] = {"", "A", "B", "A", "", "C"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
        z4writeStr(fl4.branchId, hTowHurt, 1);
        z4writeStr(QString::fromLatin1(names[i]), hTowHurt, 4);
        z4writeStr(QString::fromLatin1(sels[i]), hTowHurt, 16);
        ASSERT_GT(z4append(hTowHurt), 0);
    }
    z4flush(hTowHurt);
    std::int16_t def = 3;
    twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
    ASSERT_GT(twGoodsTable, 0);
    auto letters = [] {
        QString out;
        for (std::int32_t r = 1; r <= 6; ++r) {
            z4go(hTowHurt, r);
            s4RereadRecord(hTowHurt);
            const QString sel = z4readStr(hTowHurt, 16);
            out += sel.isEmpty() ? QStringLiteral(".") : sel;
        }
        return out;
    };
    auto order = [](const char* tag) {
        QString t = QString::fromLatin1(tag);
        z4setRange(hTowHurt, 0, t, QString(), QString());
        z4top(hTowHurt);
    };
    struct Case {
        const char* order;
        const char* letter; // typed over the "S" the window starts with
        int option;
        const char* close; // the key on the letter box
        const char* after;
    };
    const Case cases[] = {
        {"ThNAZWA", "", 0, "KEY_RETURN,1", "SSSSSS"}, // an empty letter marks S
        {"ThNAZWA", "B", 0, "KEY_ESCAPE", "SSSSSS"}, // Esc: nothing
        {"ThSEL", "", 1, "KEY_RETURN,1", "......"}, // clear every letter, in the letter range
        {"ThNAZWA", "A", 0, "KEY_RETURN,1", "AAAAAA"},
        {"ThSEL", "", 2, "KEY_RETURN,1", "......"}, // invert without a letter: the marks go
        {"ThNAZWA", "", 2, "KEY_RETURN,1", "SSSSSS"}, // ... and every empty one becomes S
        {"ThSEL", "T", 0, "KEY_RETURN,1", "TTTTTT"}, // a mark in the selection order reaches all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " '" + c.letter + "' " + std::to_string(c.option));
        order(c.order);
        g4refresh(twGoodsTable);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_END"));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_BACK"));
        if (*c.letter) fr7seam::step(QStringLiteral("TowSel type SelSymbol ") + QString::fromLatin1(c.letter));
        if (c.option) fr7seam::step(QStringLiteral("TowSel click SelOpt(%1)").arg(c.option));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol ") + QString::fromLatin1(c.close));
        bool shot = false;
        fr7seam::onShown([&shot, first = &c == &cases[0]](forms::Form& f) {
            auto* sym = f.get<forms::TextBox>(QStringLiteral("SelSymbol"));
            EXPECT_EQ(sym ? sym->text() : QString(), QStringLiteral("S")); // every showing
            if (first && !shot) {
                shot = true;
                // The confirm button's Tag and the delayed-action clock of the window.
                auto* ok = f.get<forms::Image>(QStringLiteral("msgFBut"));
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->tag(), QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 9,1><H 175><- 176>"));
                auto* clock = f.get<forms::Timer>(QStringLiteral("Timer1"));
                EXPECT_NE(clock, nullptr);
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_towsel")).isEmpty());
            }
        });
        ib7seam::enable();
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=TOWSEL"), 0);
        EXPECT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(letters(), QString::fromLatin1(c.after));
        fr7seam::disable();
    }
    // Invert A: B and C stay, the A goods are emptied, the empty ones get A.
    const char* mixed[] = {"", "A", "B", "A", "", "C"};
    for (std::int32_t r = 1; r <= 6; ++r) {
        z4go(hTowHurt, r);
        std::int32_t rec = r;
        ASSERT_EQ(z4lockWait(hTowHurt, rec, 0), 0);
        z4writeStr(QString::fromLatin1(mixed[r - 1]), hTowHurt, 16);
        z4flush(hTowHurt);
        z4unlock(hTowHurt);
    }
    for (const char* tag : {"ThNAZWA", "ThSEL", "ThNAZWA"}) {
        SCOPED_TRACE(tag);
        order(tag);
        g4refresh(twGoodsTable);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_END"));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_BACK"));
        fr7seam::step(QStringLiteral("TowSel type SelSymbol a"));
        fr7seam::step(QStringLiteral("TowSel click SelOpt(2)"));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_RETURN,1"));
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=TOWSEL"), 0);
        fr7seam::disable();
    }
    // Inverted by names (A.B.AC), then in the selection order, which lists only the goods
    // with a letter (the two A goods lose it: ..B..C), then by names again (the empty ones get A).
    EXPECT_EQ(letters(), QStringLiteral("AABAAC"));

    // Under a filter that hides the last goods item (Farby, "C") every mode reaches only
    // the goods shown, and the grid keeps showing them afterwards.
    const QString hides = QStringLiteral("NAZWA<>'Farby'");
    z4setFilterExpr(hTowHurt, hides);
    const auto shownRows = [&w] {
        int n = 0;
        for (int row = w.DTable1->fixedRows(); row < w.DTable1->rows(); ++row) n += g4rowRecNo(twGoodsTable, row) > 0;
        return n;
    };
    const Case filtered[] = {
        {"ThNAZWA", "Q", 0, "KEY_RETURN,1", "QQQQQC"},
        {"ThNAZWA", "", 2, "KEY_RETURN,1", ".....C"},
        {"ThNAZWA", "", 2, "KEY_RETURN,1", "SSSSSC"},
        {"ThSEL", "", 1, "KEY_RETURN,1", ".....C"},
    };
    for (const Case& c : filtered) {
        SCOPED_TRACE(std::string("filtered ") + c.order + " '" + c.letter + "' " + std::to_string(c.option));
        order(c.order);
        g4refresh(twGoodsTable);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_END"));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_BACK"));
        if (*c.letter) fr7seam::step(QStringLiteral("TowSel type SelSymbol ") + QString::fromLatin1(c.letter));
        if (c.option) fr7seam::step(QStringLiteral("TowSel click SelOpt(%1)").arg(c.option));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol ") + QString::fromLatin1(c.close));
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=TOWSEL"), 0);
        fr7seam::disable();
        EXPECT_EQ(letters(), QString::fromLatin1(c.after));
        EXPECT_EQ(z4getFilterExpr(hTowHurt), hides);
        // The selection order lists only the goods that still carry a letter.
        EXPECT_EQ(shownRows(), c.option == 1 ? 0 : 5);
    }
    z4setFilterExpr(hTowHurt, QString());
}

// The goods information window follows the row where the user stops: ten quick moves
// queue one "SEND_IDT"; the row whose id went last sends nothing again; the new row
// removes the queued action; with a delay of 0 the window does not follow.
TEST_F(TwLayout, GoodsInformationFollowsTheRowWhereTheMovesStop)
{
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(12, d));
    MVTblFrm& w = *twWindow();
    tim7attachForm(w);
    ini7prefs().sendDelay = 750;
    const auto move = [&](Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) d->key(QStringLiteral("DTable"), 1, key);
    };
    const size_t calls = TInfo_calls().size();
    move(Qt::Key_Down, 10);
    ASSERT_EQ(w.DTable1->row(), w.DTable1->fixedRows() + 10);
    EXPECT_EQ(pending(), QStringList({QStringLiteral("SEND_IDT,0000011")}));
    sysclock::advanceMs(700);
    tim7tick(tim7clockForm());
    EXPECT_EQ(TInfo_calls().size(), calls); // not due yet
    runDue();
    ASSERT_EQ(TInfo_calls().size(), calls + 1);
    EXPECT_EQ(TInfo_calls().back().goods, 11);
    EXPECT_EQ(twHookState().lastSent, 11);
    // Away and back: the same id is not sent again.
    move(Qt::Key_Up);
    move(Qt::Key_Down);
    EXPECT_EQ(pending(), QStringList({QStringLiteral("SEND_IDT,0000011")}));
    runDue();
    EXPECT_EQ(TInfo_calls().size(), calls + 1);
    // Down to the new row below the last goods: the queued action goes, none comes.
    move(Qt::Key_Down);
    ASSERT_EQ(pending().size(), 1);
    move(Qt::Key_Down);
    ASSERT_LE(g4rowRecNo(twGoodsTable, w.DTable1->row()), 0);
    EXPECT_TRUE(pending().isEmpty());
    // A delay of 0: the window does not follow at all.
    ini7prefs().sendDelay = 0;
    move(Qt::Key_Up, 3);
    EXPECT_TRUE(pending().isEmpty());
    runDue();
    EXPECT_EQ(TInfo_calls().size(), calls + 1);
    ini7prefs().sendDelay = 750;
}

// "SEEK_NRT" of the text search: the current row's number does nothing; a goods item the
// filter hides is still found (the filter is cleared for the seek only) and shown on grid
// row 1; an unknown number does nothing.
TEST_F(TwLayout, SeekNumberPositionsPastTheFilter)
{
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(12, d));
    MVTblFrm& w = *twWindow();
    forms::Grid* g = w.DTable1;
    tim7attachForm(w);
    ini7prefs().sendDelay = 0; // only the seeks update the information window here
    const QString filter = QStringLiteral("NRT<>'N09'");
    z4setFilterExpr(hTowHurt, filter);
    tw_RefreshGrid();
    g->setRow(g->fixedRows() + 2);
    const size_t calls = TInfo_calls().size();
    struct Case {
        const char* number;
        int recordOnRow1; // 0: the grid as it was
    };
    const Case cases[] = {{"N03", 0}, {"N99", 0}, {"", 0}, {"N09", 9}, {"N05", 5}};
    size_t sent = calls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::int32_t row1 = g4rowRecNo(twGoodsTable, g->fixedRows());
        const int rowBefore = g->row();
        tim7putDelayed(QStringLiteral("SEEK_NRT,") + QString::fromLatin1(c.number), 10);
        runDue();
        EXPECT_EQ(z4getFilterExpr(hTowHurt), filter);
        if (c.recordOnRow1 == 0) {
            EXPECT_EQ(g4rowRecNo(twGoodsTable, g->fixedRows()), row1);
            EXPECT_EQ(g->row(), rowBefore);
            EXPECT_EQ(TInfo_calls().size(), sent);
            continue;
        }
        EXPECT_EQ(g->row(), g->fixedRows());
        EXPECT_EQ(g4rowRecNo(twGoodsTable, g->fixedRows()), c.recordOnRow1);
        ASSERT_EQ(TInfo_calls().size(), ++sent);
        EXPECT_EQ(TInfo_calls().back().goods, c.recordOnRow1);
        EXPECT_EQ(z4recNo(hTowHurt), c.recordOnRow1);
    }
    ini7prefs().sendDelay = 750;
}

// "=MAKEOLD" while another workstation holds the goods record: after the waiting lock's
// rounds the lock box, the status unchanged; once it lets go, the change is made.
TEST_F(TwLayout, MakeOldWhileAnotherStationHoldsTheRecord)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d));
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT 1")), QStringLiteral("locked 0"));
    twWindow()->DTable1->setRow(twWindow()->DTable1->fixedRows());
    ASSERT_EQ(g4rowRecNo(twGoodsTable, 0), 1);
    const auto old = [] {
        z4go(hTowHurt, 1);
        s4RereadRecord(hTowHurt);
        return z4readStr(hTowHurt, 25);
    };
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    ib7seam::answer(IB7_YES);
    tw_Command(QStringLiteral("=MAKEOLD"), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(
        ib7seam::boxes()[1].title,
        QStringLiteral("Problemy z zablokowaniem towaru na czas zapisu danych. Status towaru nie został zmieniony."));
    EXPECT_EQ(old(), QString());
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    ib7seam::enable();
    ib7seam::answer(IB7_YES);
    tw_Command(QStringLiteral("=MAKEOLD"), 0);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(old(), QStringLiteral("x"));
    EXPECT_EQ(peer.finish(), 0);
}

// "=NEWDB" ends the program whatever the check says: a table that agrees with its
// definition gets the notice; one whose optional field grew in the definition file is
// repaired, its index deleted.
TEST_F(TwLayout, NewDefinitionEndsOnEveryResult)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d));
    int ends = 0;
    twInstall([&ends] {
        ++ends;
        appEndGoesOn();
    });
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tw_Command(QStringLiteral("=NEWDB"), 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Baza danych jest zgodna z definicją.")));
    // The definition file widens an optional field: the next check repairs the table.
    const QString data = winpath::resolve(fl4.dataFolder, fl4programFolder());
    QFile def(QDir(data).filePath(QStringLiteral("Tow_Hurt.def")));
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    def.write(cp1250::fromUnicode(QStringLiteral("[Pole1]\r\nNazwa=Rozmiar\r\nDługość=10\r\nIndeks=0\r\n")));
    def.close();
    ASSERT_NE(tradetest::openInPasses([] { return dbf4openTowHurt(hTowHurt, 0); }), 0);
    ASSERT_FALSE(winpath::findInFolder(data, QStringLiteral("Tow_hurt.CDX")).isEmpty());
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    ib7seam::answer(IB7_YES); // the repair offered
    tw_Command(QStringLiteral("=NEWDB"), 0);
    EXPECT_EQ(ends, 2);
    ASSERT_GE(ib7seam::boxes().size(), 2u); // the repair's question and notices first
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Po ponownym otwarciu Kartoteki towarowej i reindeksacji dane będą gotowe."));
    EXPECT_TRUE(winpath::findInFolder(data, QStringLiteral("Tow_hurt.CDX")).isEmpty());
}

// "=UPDATESTATE" on the current row: goods whose kept stock, history and lots agree show
// only the notice, their reservations recounted all the same (DYSP back to the physical
// stock); kept stock without any history is reported and repaired on Yes.
TEST_F(TwLayout, UpdateStateReportsAndRepairsOnlyABrokenStock)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d));
    tradetest::seedWarehouses();
    ASSERT_EQ(mag4Load(), 0);
    std::int32_t main = 0, number = 0;
    int cursor = 1;
    mag4Next(cursor, main, number); // the first warehouse of the list
    ASSERT_GT(main, 0);
    const QString idm = QStringLiteral("%1").arg(main, 3, 10, QLatin1Char('0'));
    // Goods 1: nothing kept, 4 available by mistake; goods 2: 5 kept that no document made.
    tradetest::append(hTowMag,
                      {{"IDLAN", fl4.branchId},
                       {"IDM", idm},
                       {"IDT", QStringLiteral("0000001")},
                       {"ILOSC", 0.0},
                       {"DYSP", 4.0},
                       {"FLAGS", QStringLiteral("0")}});
    tradetest::append(hTowMag,
                      {{"IDLAN", fl4.branchId},
                       {"IDM", idm},
                       {"IDT", QStringLiteral("0000002")},
                       {"ILOSC", 5.0},
                       {"DYSP", 5.0},
                       {"FLAGS", QStringLiteral("0")}});
    forms::Grid* g = twWindow()->DTable1;
    const auto stock = [&](std::int32_t goods) {
        Money available, physical;
        tm4Stan(fl4.branchId, main, goods, available, physical);
        return std::pair(physical.toText(), available.toText());
    };
    ASSERT_EQ(stock(2), std::pair(QStringLiteral("5"), QStringLiteral("5")));
    g->setRow(g->fixedRows());
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tw_Command(QStringLiteral("=UPDATESTATE"), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Trwa przelicznaie stanów towaru..."));
    EXPECT_EQ(stock(1), std::pair(QStringLiteral("0"), QStringLiteral("0")));
    g->setRow(g->fixedRows() + 1);
    ib7seam::enable();
    ib7seam::answer(IB7_YES);
    tw_Command(QStringLiteral("=UPDATESTATE"), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[1].title, QStringLiteral("Błędy zgodności stanów dla towaru. Czy poprawić?"));
    EXPECT_EQ(ib7seam::boxes()[1].description, QStringLiteral("mag. %1 (Tm/Hi/HiAct)   5 / 0 / 0\r\n").arg(number));
    EXPECT_EQ(stock(2), std::pair(QStringLiteral("0"), QStringLiteral("0")));
    // Now it agrees: only the notice.
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tw_Command(QStringLiteral("=UPDATESTATE"), 0);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
}

// The order list's switch: the last order, the user's criterion, is the program's (the
// criteria window cancelled, the goods table stays shown and ranged as it was); the
// other orders are the framework's.
TEST_F(TwLayout, TheUserCriterionOrderIsTheProgramsOwn)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(3, d));
    const int orders = int(u4slotData(dbSlot(hTowHurt)).ranges.size());
    ASSERT_GT(orders, 2);
    // The criteria window of the last order, cancelled.
    fr7seam::enable();
    fr7seam::step(QStringLiteral("SelForm command =SEL_ANULUJ"));
    for (int order : {1, orders - 1, orders}) {
        SCOPED_TRACE(order);
        int16 code = EVNT_RANGE_APPLY, source = EVSRC_GENERAL, handle = hTowHurt, result = -7;
        evntI[0] = twGoodsTable;
        evntI[1] = std::int16_t(order);
        twHook(code, source, handle, result);
        EXPECT_EQ(result != 0, order == orders);
        EXPECT_EQ(g4tableDb(twGoodsTable), hTowHurt);
    }
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    fr7seam::disable();
}

// Goods for the picking: six items of three groups, two warehouses, lots of three kinds
// with expiry days, a service and an inactive item; shown in the goods grid in set 1 with
// the window's keys.
class TwPicking : public TwLayout {
protected:
    std::unique_ptr<forms::testing::FormDriver> d;
    int today = 0;
    int paper = 0; // the group "Papiernicze"
    // Cards "Kartka 1".. after the six goods (a fixture of many hits).
    virtual int cards() const { return 0; }
    // The optional fields of the goods table (Tow_Hurt.def), none when empty.
    virtual QString extraFields() const { return QString(); }
    // The company's table of the data folder (which the printouts read), filled.
    virtual bool company() const { return false; }

    void SetUp() override
    {
        TwLayout::SetUp();
        if (!extraFields().isEmpty() || company()) {
            fl4closeAll();
            if (!extraFields().isEmpty()) {
                // The goods table made again with the optional fields.
                for (const QString& f :
                     QDir(dir.filePath(QStringLiteral("DANE"))).entryList({QStringLiteral("TOW_HURT.*")}))
                    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("DANE/") + f)));
                QFile def(dir.filePath(QStringLiteral("DANE/Tow_Hurt.def")));
                ASSERT_TRUE(def.open(QIODevice::WriteOnly));
                def.write(cp1250::fromUnicode(extraFields()));
                def.close();
            }
            if (company()) {
                // Made in the start's passes (which close every table).
                ASSERT_GT(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
                ASSERT_EQ(z4appendStart(hFirmy, 0), 0);
                z4blank(hFirmy);
                z4writeStr(fl4.branchId, hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDLAN")));
                z4writeStr(QStringLiteral("Hurtownia Skryba"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWA")));
                ASSERT_GT(z4append(hFirmy), 0);
                fl4close(hFirmy);
                hFirmy = 0;
            }
            int passes = 0;
            while (tw_OpenTables(QString()) != 0) ASSERT_LT(++passes, 60);
        }
        sysclock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        today = int(fm4dateValue(fm4today()));
        dictionaryAndProducer();
        paper = slow4addEntry(fl4.branchId, 7, QStringLiteral("Papiernicze"), QStringLiteral("25"), QString(),
                              QString(), false, QString(), QString());
        ASSERT_GT(paper, 0);
        slow4reload();
        tradetest::seedWarehouses();
        mag4Reload(true);
        fbm7load();
        tw_DefIcons();
        tw_DefMenus();
        tw_DefRanges();
        tw_DefFields();
        tw_DefTblDefs();
        tw_DefLists();
        sel4seam::resetForTests();
        sel4setExpiryDates(true);
        const QString b = fl4.branchId;
        struct Goods {
            int id;
            const char* name;
            int group; // 0 the paper group
            const char* prod;
            const char* sel;
            const char* code;
            const char* old;
            double m1, m2; // stock in warehouses 1 and 2 (-1: no stock record)
            const char* lot; // lot kind, "" none
            int expiresIn; // days from today
        };
        const Goods goods[] = {
            {1, "Zeszyt A5 kratka", 0, "0000042", "S", "5901234", "", 12, 3, "G", 10},
            {2, "Zeszyt A4 linia", 0, "", "", "", "", 0, 15, "F", 40},
            {3, "Blok rysunkowy", 0, "0000042", "", "12345", "", -2, -1, "", 0},
            {4, "Długopis niebieski", 2, "", "s", "", "", 30, -1, "P", 5},
            {5, "Usługa pakowania", 1, "", "", "", "", 0, -1, "", 0},
            {6, "Zeszyt nieaktywny", 0, "", "", "", "X", 7, -1, "", 0},
        };
        for (const Goods& g : goods) {
            tradetest::append(hTowHurt,
                              {{"IDLAN", b},
                               {"IDT", QStringLiteral("%1").arg(g.id, 7, 10, QLatin1Char('0'))},
                               {"NRT", QStringLiteral("T%1").arg(g.id)},
                               {"NAZWA", QString::fromUtf8(g.name)},
                               {"GRUPA", g.group ? g.group : paper},
                               {"PROD", QString::fromLatin1(g.prod)},
                               {"SEL", QString::fromLatin1(g.sel)},
                               {"KODPAS", QString::fromLatin1(g.code)},
                               {"OLD", QString::fromLatin1(g.old)}});
            for (auto [idm, qty] : {std::pair{1, g.m1}, std::pair{2, g.m2}}) {
                if (qty < 0 && !(idm == 1 && g.id == 3)) continue;
                tradetest::append(hTowMag,
                                  {{"IDLAN", b},
                                   {"IDM", idm},
                                   {"IDT", g.id},
                                   {"ILOSC", qty},
                                   {"DYSP", qty},
                                   {"MIN", idm == 1 && g.id == 1 ? 20.0 : 0.0},
                                   {"LOKAL",
                                    QString::fromLatin1(idm == 1 && g.id == 1       ? "A-01"
                                                            : idm == 1 && g.id == 4 ? "A-02"
                                                            : idm == 2 && g.id == 2 ? "A-01"
                                                                                    : "")},
                                   {"FLAGS", QString::fromLatin1(g.id == 5 ? "1" : "0")}});
            }
            if (*g.lot)
                tradetest::append(hTowPz,
                                  {{"IDLAN", b},
                                   {"IDF", 100 + g.id},
                                   {"IDT", g.id},
                                   {"IDD", 42},
                                   {"TYP", QString::fromLatin1(g.lot)},
                                   {"ILE", 10.0},
                                   {"CDATAW", fm4dayNumber(today + g.expiresIn)}});
        }
        if (const int author = z4fieldNumber(hTowHurt, QStringLiteral("NAZWA2")); author > 0) {
            // Goods 1 has the text in both names, goods 3 in its second one alone.
            for (auto [rec, text] : {std::pair{1, "Zeszyt szkolny"}, std::pair{3, "Zeszyt do szkicu"}}) {
                std::int32_t r = rec;
                z4go(hTowHurt, r);
                ASSERT_EQ(z4lockWait(hTowHurt, r, 0), 0);
                z4writeStr(QString::fromUtf8(text), hTowHurt, author);
                z4flush(hTowHurt);
            }
        }
        // A line of a goods issue of the period in warehouse 1: five of the pens sold.
        const QString issue = df4kindLetter(QStringLiteral("WZ"));
        tradetest::append(hTowDok,
                          {{"IDLAN", b},
                           {"IDF", 500},
                           {"POZ", 1},
                           {"IDT", 4},
                           {"IDM", 1},
                           {"CDATA", int(fm4dateValue(QStringLiteral("20261208")))},
                           {"ILOSC", 5.0},
                           {"CENA", 3.0},
                           {"RDOK", issue},
                           {"PM", QStringLiteral("-H")}});
        for (int i = 1; i <= cards(); ++i)
            tradetest::append(hTowHurt,
                              {{"IDLAN", b},
                               {"IDT", QStringLiteral("%1").arg(6 + i, 7, 10, QLatin1Char('0'))},
                               {"NRT", QStringLiteral("K%1").arg(i)},
                               {"NAZWA", QStringLiteral("Kartka %1").arg(i)}});
        z4flush(0);
        MVTblFrm& w = *twWindow();
        st7init(w.StatusLine, 0, 1, 2, -1, -1, -1);
        std::int16_t def = 1;
        twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
        ASSERT_GT(twGoodsTable, 0);
        w.move(0, 0, 9000, 6000);
        w.show(0);
        w.arrange();
        forms::testing::settle();
        d = std::make_unique<forms::testing::FormDriver>(w);
    }
    void TearDown() override
    {
        fr7seam::disable();
        sel4seam::resetForTests();
        d.reset();
        TwLayout::TearDown();
    }
    // The criteria window through F3 in the window's grid (pickList).
    void pick(const QStringList& steps, std::function<void(forms::Form&)> look = nullptr)
    {
        pickList(*d, steps, std::move(look));
    }
    // The names the grid shows, top down.
    static QStringList names()
    {
        forms::Grid& g = *twWindow()->DTable1;
        const int col = g4fieldCol(twGoodsTable, F_NAZWA);
        QStringList r;
        for (int row = g.fixedRows(); row < g.rows() && col > 0; ++row)
            if (g4rowRecNo(twGoodsTable, row) > 0) r << g.cellText(row, col);
        return r;
    }
    static QString ini(const char* section, const char* key)
    {
        return ut7iniGet(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("?"),
                         fl4programFolder() + QStringLiteral("Solvshell.ini"));
    }
    // The documents program on this workstation (its test station): a new invoice with
    // goods 1 whose goods are remembered by its menu entry; the boxes it showed.
    QStringList rememberedByTheDocumentsProgram() const
    {
        testsupport::PeerProcess documents;
        if (!documents.start(QStringLiteral("dok_station"),
                             {dir.path(), QStringLiteral("TEMP"), QStringLiteral("1"), QStringLiteral("savetow")}))
            return {QStringLiteral("not started")};
        const QString done = documents.waitLine(QStringLiteral("done"));
        QStringList boxes;
        for (const QString& l : documents.seen())
            if (l.startsWith(QStringLiteral("box ")) || l == QStringLiteral("no menu")) boxes << l;
        if (done.isEmpty()) boxes << QStringLiteral("no end");
        if (const int code = documents.finish(); code != 0) boxes << QStringLiteral("exit %1").arg(code);
        return boxes;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
};

// Criteria typed into the window, computed by its OK: the grid lists the picked goods in
// the chosen order, the criterion is published for the report manager.
TEST_F(TwPicking, CriteriaPickTheirGoods)
{
    // Two notebooks A5 of the same issue, bought at 3.50 and sold at 4.00; the issue's
    // own record in warehouse 1.
    tradetest::append(hTowDok,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", 500},
                       {"POZ", 2},
                       {"IDT", 1},
                       {"IDM", 1},
                       {"CDATA", int(fm4dateValue(QStringLiteral("20261208")))},
                       {"ILOSC", 2.0},
                       {"CENA", 4.0},
                       {"EXVAL", 3.5},
                       {"RDOK", df4kindLetter(QStringLiteral("WZ"))},
                       {"PM", QStringLiteral("-H")}});
    // The program reads the documents table only: the header written through a handle
    // of its own.
    fl4close(hDokument);
    ASSERT_GT(dbf4openDokument(hDokument, 0), 0);
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    z4blank(hDokument);
    for (const auto& [name, value] : tradetest::Values{
             {"IDLAN", fl4.branchId}, {"IDF", 500}, {"IDM", 1}, {"RDOK", df4kindLetter(QStringLiteral("WZ"))}})
        tradetest::put(hDokument, name, value);
    z4writeDate(QStringLiteral("20261208"), hDokument, z4fieldNumber(hDokument, QStringLiteral("DATA")));
    ASSERT_GT(z4append(hDokument), 0);
    z4flush(hDokument);
    fl4close(hDokument);
    ASSERT_GT(dbf4openDokument(hDokument, 4), 0);
    struct Case {
        std::vector<const char*> steps;
        std::vector<const char*> picked; // in the grid's order; sorted when `anyOrder`
        bool anyOrder;
        const char* description; // after "Kryterium wyboru towarów:", nullptr: not checked
        const char* order;
        const char* flags;
    };
    const Case cases[] = {
        // A name's piece: inactive goods too, as the name test takes every record.
        {{"type selText(5) zeszyt"},
         {"Zeszyt A4 linia", "Zeszyt A5 kratka", "Zeszyt nieaktywny"},
         false,
         " z elementem nazwy 'ZESZYT'",
         "Alfabetycznie wg nazw",
         "0"},
        // The group's first letter: its lookup list completes the name.
        {{"type selText(0) p", "type selText(5) blok"},
         {"Blok rysunkowy"},
         false,
         " z grupy 'Papiernicze', z elementem nazwy 'BLOK'",
         "Alfabetycznie wg nazw",
         "0"},
        // Two pairs: above 0 in warehouse 1 and below 10 in warehouse 2 (no stock record: 0);
        // in one warehouse its stock records count, inactive goods too.
        {{"type selText(7) >0,1,<10,2"},
         {"Długopis niebieski", "Zeszyt A5 kratka", "Zeszyt nieaktywny"},
         false,
         " o ilości >0 w magazynie 1, o ilości <10 w magazynie 2",
         nullptr,
         "0"},
        // A bare number: above it in the run's warehouse, or summed over all of them.
        {{"type selText(7) 5"},
         {"Długopis niebieski", "Zeszyt A5 kratka", "Zeszyt nieaktywny"},
         false,
         " o ilości >5 w magazynie 1",
         nullptr,
         "0"},
        {{"type selText(7) 5", "key MagCombo KEY_UP"},
         {"Długopis niebieski", "Zeszyt A4 linia", "Zeszyt A5 kratka"},
         false,
         " o ilości >5 we wszystkich magazynach",
         nullptr,
         "0"},
        {{"type selText(15) 0"},
         {"Długopis niebieski", "Usługa pakowania", "Zeszyt A4 linia"},
         false,
         " bez kodów kreskowych",
         nullptr,
         "0"},
        {{"type selText(3) gf"}, {"Zeszyt A4 linia", "Zeszyt A5 kratka"}, false, " rozliczane wg 'gf'", nullptr, "0"},
        {{"type selText(9) 30.12.2026"},
         {"Długopis niebieski", "Zeszyt A5 kratka"},
         false,
         " z datą ważności <30.12.2026",
         nullptr,
         "0"},
        {{"type selText(9) >30.12.2026"}, {"Zeszyt A4 linia"}, false, nullptr, nullptr, "0"},
        {{"type selText(10) s"}, {"Długopis niebieski", "Zeszyt A5 kratka"}, false, " z selekcją 'S'", nullptr, "0"},
        // Below the minimum: applied with an empty text, in the run's warehouse.
        {{"click selCheck(8)"},
         {"Zeszyt A5 kratka"},
         false,
         " o stanie poniżej stanu minimalnego w mag. 1",
         nullptr,
         "0"},
        {{"type selText(1) C"}, {"Blok rysunkowy", "Zeszyt A5 kratka"}, false, " od producenta Celuloza", nullptr, "0"},
        {{"type selText(1) 7"}, {"Blok rysunkowy", "Zeszyt A5 kratka"}, false, nullptr, nullptr, "0"},
        {{"type selText(4) a-0"},
         {"Długopis niebieski", "Zeszyt A5 kratka"},
         false,
         " o lokalizacji 'a-0' w magazynie 1",
         nullptr,
         "0"},
        {{"type selText(11) 3"},
         {"Długopis niebieski"},
         false,
         " o sprzedaży >3 od 03.12.2026 do 10.12.2026, w magazynie 1",
         nullptr,
         "0"},
        // A supplier by the first letter of his short name, which its list completes.
        {{"type selText(2) C"},
         {"Długopis niebieski", "Zeszyt A4 linia", "Zeszyt A5 kratka"},
         false,
         " od dostawcy (7) Celuloza",
         nullptr,
         "0"},
        // The sales of the period: their value in sales prices, the profit over the
        // purchase prices of the issue's lines.
        {{"type selText(12) 5"},
         {"Długopis niebieski", "Zeszyt A5 kratka"},
         false,
         " o wartości sprzedaży netto (w cenach sprzedaży) >5 od 03.12.2026 do 10.12.2026, w magazynie 1",
         nullptr,
         "0"},
        {{"type selText(13) 5"},
         {"Długopis niebieski"},
         false,
         " o zysku netto >5 od 03.12.2026 do 10.12.2026, w magazynie 1",
         nullptr,
         "0"},
        // The goods on the issues of the period in warehouse 1.
        {{"type selText(14) WZ"}, {"Długopis niebieski", "Zeszyt A5 kratka"}, false, nullptr, nullptr, "0"},
        // Every active goods item by its number, by its location in warehouse 1 (the
        // goods without one first), by the purchase value sold: the notebooks A5 first.
        {{"click selCheck(16)", "key SortCombo KEY_DOWN"},
         {"Zeszyt A5 kratka", "Zeszyt A4 linia", "Blok rysunkowy", "Długopis niebieski", "Usługa pakowania"},
         false,
         " wszystkie towary",
         "Alfabetycznie wg numerów",
         "0"},
        {{"click selCheck(16)", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN"},
         {"Zeszyt A4 linia", "Blok rysunkowy", "Usługa pakowania", "Zeszyt A5 kratka", "Długopis niebieski"},
         false,
         " wszystkie towary",
         "Wg lokalizacji magazynie 1",
         "0"},
        {{"click selCheck(16)", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN",
          "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN"},
         {"Zeszyt A5 kratka"},
         false,
         " wszystkie towary",
         "Wg sprzedaży w cen.zakupu netto, w mag. 1, od 03.12.2026 do 10.12.2026",
         "-1"},
        // Every active goods item by the quantity sold: the pens first.
        {{"click selCheck(16)", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN",
          "key SortCombo KEY_DOWN"},
         {"Długopis niebieski"},
         false,
         " wszystkie towary",
         "Wg wielkości sprzedaży w mag. 1, od 03.12.2026 do 10.12.2026",
         "-1"},
        // Every active goods item by stock in warehouse 1: the negative stock first.
        {{"click selCheck(16)", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN", "key SortCombo KEY_DOWN"},
         {"Blok rysunkowy", "Długopis niebieski", "Zeszyt A5 kratka"},
         false,
         " wszystkie towary",
         "Wg stanów w magazynie 1",
         "-1"},
    };
    bool shot = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.front());
        if (tw_PickedListShown()) {
            tw_ShowPickedList(hTowHurt, 1);
            fl4close(hThTmp);
        }
        QStringList steps;
        for (const char* s : c.steps) steps << QString::fromUtf8(s);
        steps << QStringLiteral("command =SEL_DRUKUJ");
        pick(steps, [&shot](forms::Form& f) {
            if (shot) return;
            shot = true;
            EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_selform")).isEmpty());
        });
        ASSERT_TRUE(tw_PickedListShown());
        QStringList picked;
        for (const char* n : c.picked) picked << QString::fromUtf8(n);
        QStringList shown = names();
        // In the numeric orders only the leading goods are told apart.
        if (c.order && QString::fromUtf8(c.order).startsWith(QStringLiteral("Wg ")))
            shown = shown.mid(0, picked.size());
        EXPECT_EQ(c.anyOrder ? sorted(shown) : shown, picked);
        if (c.description)
            EXPECT_EQ(ini("Menedżer raportów", "WyliczoneTowary"),
                      QStringLiteral("Kryterium wyboru towarów:") + QString::fromUtf8(c.description));
        if (c.order) EXPECT_EQ(ini("Menedżer raportów", "PorządekWyliczonychTowarów"), QString::fromUtf8(c.order));
        EXPECT_EQ(ini("Menedżer raportów", "FlagiWyliczonychTowarów"), QString::fromLatin1(c.flags));
        // The period and the warehouse of every computing run.
        EXPECT_EQ(ini("Raporty", "DATA_OD"), QStringLiteral("20261203"));
        EXPECT_EQ(ini("Raporty", "DATA_DO"), QStringLiteral("20261210"));
        EXPECT_EQ(ini("Raporty", "MAGAZYN"),
                  c.steps.size() > 1 && QString::fromUtf8(c.steps[1]).contains(QStringLiteral("MagCombo"))
                      ? QStringLiteral("0")
                      : QStringLiteral("1"));
    }
}

// The window as a person works it: typing ticks a criterion and erasing clears it, a
// digit opens the index list of producers and letters their list by short names, Insert
// opens a list over an empty box, "all goods" disables every other criterion, the period
// stays ordered, F12 cancels and leaves the goods table in the grid.
TEST_F(TwPicking, TheWindowByKeys)
{
    bool looked = false;
    pick({}, [&looked](forms::Form& f) {
        looked = true;
        auto& w = static_cast<SelForm&>(f);
        forms::testing::FormDriver k(f);
        k.type(QStringLiteral("selText"), 5, QStringLiteral("zesz"));
        EXPECT_EQ(w.selCheck[5]->value(), 1);
        for (int i = 0; i < 4; ++i) k.key(QStringLiteral("selText"), 5, Qt::Key_Backspace);
        EXPECT_EQ(w.selText[5]->text(), QString());
        EXPECT_EQ(w.selCheck[5]->value(), 0);
        auto openList = [] {
            for (size_t l = 1; l < ll7Def.size(); ++l)
                if (ll7Def[l].isOpen) return ll7Def[l].tag;
            return QString();
        };
        // All goods: every other criterion off and disabled, and back; any other
        // criterion disables all goods.
        k.click(QStringLiteral("selCheck"), 16);
        EXPECT_EQ(w.selCheck[16]->value(), 1);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(w.selCheck[size_t(i)]->value(), 0) << i;
            EXPECT_FALSE(w.selCheck[size_t(i)]->enabled()) << i;
        }
        k.click(QStringLiteral("selCheck"), 16);
        for (int i = 0; i < 17; ++i) EXPECT_TRUE(w.selCheck[size_t(i)]->enabled()) << i;
        k.type(QStringLiteral("selText"), 10, QStringLiteral("s"));
        EXPECT_FALSE(w.selCheck[16]->enabled());
        EXPECT_FALSE(w.selText[16]->enabled());
        k.key(QStringLiteral("selText"), 10, Qt::Key_Backspace);
        EXPECT_TRUE(w.selCheck[16]->enabled());
        // The period: the day of the start moved past the end takes the end along, and back.
        for (int i = 0; i < 9; ++i) k.key(QStringLiteral("SelData"), 0, Qt::Key_Up);
        EXPECT_EQ(w.SelData[0]->value(), QDate(2026, 12, 12));
        EXPECT_EQ(w.SelData[1]->value(), QDate(2026, 12, 12));
        for (int i = 0; i < 4; ++i) k.key(QStringLiteral("SelData"), 1, Qt::Key_Down);
        EXPECT_EQ(w.SelData[0]->value(), QDate(2026, 12, 8));
        // A digit: the index list of producers; a letter: the list by short names; Insert
        // over an empty box: its list.
        k.type(QStringLiteral("selText"), 1, QStringLiteral("7"));
        EXPECT_EQ(openList().toUpper(), QStringLiteral("DKINDEKS"));
        k.type(QStringLiteral("selText"), 2, QStringLiteral("x"));
        EXPECT_EQ(openList().toUpper(), QStringLiteral("DKNAZWASK"));
        k.key(QStringLiteral("selText"), 0, Qt::Key_Insert);
        EXPECT_EQ(openList().toUpper(), QStringLiteral("SLOW_TX1"));
        // Esc closes the open list and leaves the window.
        k.key(QStringLiteral("selText"), 0, Qt::Key_Escape);
        EXPECT_EQ(openList(), QString());
        EXPECT_TRUE(f.visible());
        k.key(QStringLiteral("selText"), 5, Qt::Key_F12);
        EXPECT_FALSE(f.visible());
        EXPECT_EQ(w.KeyCode->caption(), QStringLiteral("NO"));
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(g4tableDb(twGoodsTable), hTowHurt);
    EXPECT_EQ(ini("Raporty", "DATA_OD"), QStringLiteral("?")); // a cancelled run writes nothing
}

// The list in the grid and back: an empty result keeps the goods table with its box;
// Ctrl+P takes the previous list again without computing, the published texts unchanged;
// the list's "Powrót do kryteriów podstawowych..." gives the goods table back with the
// columns the grid had; a run while another program holds the list gets the data
// layer's notice and the window again.
// On a picked list the re-pricing and the bar codes reach only the listed goods, each
// through its row's goods record.
TEST_F(TwPicking, RepricingAndBarCodesOnlyOnTheList)
{
    vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
    const std::int32_t count = z4recCount(hTowHurt);
    for (std::int32_t r = 1; r <= count; ++r)
        goodsFields(r, {{"VAT", 1}, {"CENA", 10.0}, {"CENAB", 12.3}, {"KODPAS", QString()}});
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    const QStringList listed = names();
    ASSERT_EQ(listed.size(), 3);
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowPrzec click TowCheck(1)"));
    fr7seam::step(QStringLiteral("TowPrzec command =OK"));
    fr7seam::step(QStringLiteral("KodPasForm command =OK"));
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    // Each command's refresh keeps the list's rows.
    tw_Command(QStringLiteral("=TOWPRZEC"), 0);
    EXPECT_EQ(names(), listed);
    tw_Command(QStringLiteral("=KODPAS"), 0);
    EXPECT_EQ(names(), listed);
    fr7seam::disable();
    tw_Command(QStringLiteral("MENU_HIDE0"), 0);
    EXPECT_EQ(names(), listed);
    tw_Command(QStringLiteral("MENU_HIDE0"), 0);
    EXPECT_TRUE(tw_PickedListShown());
    QStringList coded;
    for (std::int32_t r = 1; r <= count; ++r) {
        z4go(hTowHurt, r);
        s4RereadRecord(hTowHurt);
        const bool onList = listed.contains(z4readStr(hTowHurt, F_NAZWA));
        EXPECT_DOUBLE_EQ(z4readDouble(hTowHurt, F_CENA), onList ? 9.0 : 10.0) << r;
        EXPECT_EQ(z4readStr(hTowHurt, F_KODPAS).trimmed().isEmpty(), !onList) << r;
        if (onList) coded << z4readStr(hTowHurt, F_KODPAS).trimmed();
    }
    coded.sort();
    EXPECT_EQ(coded, QStringList({"000001", "000002", "000003"}));
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Generowanie kodów kreskowych zakończone pomyślnie...\r\nPrzypisanych zostało 3 nowych "
                             "kodów."));
}

TEST_F(TwPicking, TheListInTheGridAndBack)
{
    pick({QStringLiteral("type selText(5) xyz"), QStringLiteral("command =SEL_DRUKUJ")});
    EXPECT_EQ(g4tableDb(twGoodsTable), hTowHurt);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Żaden towar nie spełnia wybranego kryterium..."));

    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    EXPECT_EQ(names().size(), 3);
    EXPECT_EQ(st7getText(1), QStringLiteral(" z elementem nazwy 'ZESZYT'"));
    EXPECT_EQ(st7getText(0), QStringLiteral("Alfabetycznie wg nazw"));
    EXPECT_FALSE(forms::testing::saveScreenshot(*twWindow(), QStringLiteral("towary_picked_list")).isEmpty());
    const QString published = ini("Menedżer raportów", "WyliczoneTowary");
    const QList<int> columns = [] {
        QList<int> r;
        for (int c = 1; c <= g4colCount(twGoodsTable); ++c) r << g4colField(twGoodsTable, c);
        return r;
    }();
    // A cell typed on the second row of the list lands in that row's goods record.
    forms::Grid& g = *twWindow()->DTable1;
    const QString second = g.cellText(g.fixedRows() + 1, g4fieldCol(twGoodsTable, F_NAZWA));
    typeCell(*d, F_NAZWA, QStringLiteral("Zeszyt B5"), g.fixedRows() + 1);
    ib7seam::answer(IB7_YES); // the save question, asked on a list row as on the goods table
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    // Typed into the third row without Enter and left by a click on the first: the text goes
    // with its row into that row's goods record.
    const QString third = g.cellText(g.fixedRows() + 2, g4fieldCol(twGoodsTable, F_NAZWA));
    toCell(*d, F_NAZWA, g.fixedRows() + 2);
    d->type(QStringLiteral("DTable"), 1, QStringLiteral("Z"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("eszyt A4"));
    forms::testing::processEvents();
    ib7seam::answer(IB7_YES); // the save question again
    clickRow(*d, g.fixedRows());
    forms::testing::settle();
    EXPECT_EQ(g.cellText(g.fixedRows() + 2, g4fieldCol(twGoodsTable, F_NAZWA)).trimmed(), QStringLiteral("Zeszyt A4"));
    QStringList stored;
    for (std::int32_t r = 1; r <= z4recCount(hTowHurt); ++r) {
        z4go(hTowHurt, r);
        s4RereadRecord(hTowHurt);
        stored << z4readStr(hTowHurt, F_NAZWA);
    }
    EXPECT_TRUE(stored.contains(QStringLiteral("Zeszyt B5")));
    EXPECT_FALSE(stored.contains(second));
    EXPECT_TRUE(stored.contains(QStringLiteral("Zeszyt A4")));
    EXPECT_FALSE(stored.contains(third));
    EXPECT_EQ(stored.size(), 6);

    // Another program of the workstation (the documents program remembering its goods)
    // cannot make a new list while the grid shows this one.
    {
        testsupport::PeerProcess peer;
        ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("TEMP")}));
        ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        EXPECT_EQ(peer.ask(QStringLiteral("thtmp-create")), QStringLiteral("thtmp 0"));
        EXPECT_EQ(peer.finish(), 0);
    }
    EXPECT_EQ(names().size(), 3);
    // The documents program itself on this workstation: a new invoice with goods 1, its
    // "Edycja" menu's "Zapamiętaj towary z dokumentu" clicked: the data layer's notice and
    // the refusal, the list kept.
    const QStringList refused{
        QStringLiteral("box Uwaga: Dopóki pozycje z ostatnio wyliczonego kryterium są używane przez jakiś program "
                       "(np. Kartotekę towarową) wyliczenie nowego kryterium nie jest możliwe. Można skorzystać z "
                       "opcji 'Poprzednie dane'..."),
        QStringLiteral("box Towary nie mogą zostać zapamiętane w  tej chwili.")};
    EXPECT_EQ(rememberedByTheDocumentsProgram(), refused);
    EXPECT_EQ(names().size(), 3);

    // The list's fourth order, the window again: Ctrl+P takes the previous list.
    bool shownAgain = false;
    fr7seam::enable();
    fr7seam::step(QStringLiteral("SelForm key selText(0) P,2"));
    fr7seam::onShown([&shownAgain](forms::Form& f) {
        shownAgain = true;
        auto& w = static_cast<SelForm&>(f);
        EXPECT_TRUE(w.LastDesc->visible());
        EXPECT_TRUE(
            w.LastDesc->text().startsWith(QStringLiteral("Kryterium wyboru towarów: z elementem nazwy 'ZESZYT'")));
        EXPECT_TRUE(w.msgFBut[2]->visible());
        EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_selform_previous")).isEmpty());
    });
    int16 code = EVNT_RANGE_APPLY, source = EVSRC_GENERAL, handle = hThTmp, result = 0;
    evntI[0] = twGoodsTable;
    evntI[1] = 4;
    twHook(code, source, handle, result);
    forms::testing::settle();
    fr7seam::disable();
    EXPECT_TRUE(shownAgain);
    EXPECT_NE(result, 0);
    ASSERT_TRUE(tw_PickedListShown());
    EXPECT_EQ(names().size(), 3);
    EXPECT_EQ(ini("Menedżer raportów", "WyliczoneTowary"), published);

    // Another program holds the list: the notice, then the window, cancelled.
    {
        testsupport::PeerProcess peer;
        ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
        ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        const QString list = winpath::resolve(fl4.localFolder + QStringLiteral("THTMP.DBF"), fl4programFolder());
        ASSERT_EQ(peer.ask(QStringLiteral("hold-file ") + list), QStringLiteral("held 1"));
        fr7seam::enable();
        fr7seam::step(QStringLiteral("SelForm type selText(5) blok"));
        fr7seam::step(QStringLiteral("SelForm command =SEL_DRUKUJ"));
        fr7seam::step(QStringLiteral("SelForm command =SEL_ANULUJ"));
        ib7seam::clearBoxes();
        code = EVNT_RANGE_APPLY;
        handle = hThTmp;
        evntI[0] = twGoodsTable;
        evntI[1] = 4;
        twHook(code, source, handle, result);
        forms::testing::settle();
        ASSERT_EQ(fr7seam::shown().size(), 2u);
        fr7seam::disable();
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_TRUE(
            ib7seam::boxes().front().title.startsWith(QStringLiteral("Uwaga: Dopóki pozycje z ostatnio wyliczonego")));
        EXPECT_EQ(peer.finish(), 0);
    }

    // Back to the goods table with the list's columns.
    code = EVNT_RANGE_APPLY;
    handle = hThTmp;
    evntI[0] = twGoodsTable;
    evntI[1] = 3;
    twHook(code, source, handle, result);
    forms::testing::settle();
    EXPECT_EQ(g4tableDb(twGoodsTable), hTowHurt);
    EXPECT_EQ(hThTmp, 0);
    QList<int> after;
    for (int c = 1; c <= g4colCount(twGoodsTable); ++c) after << g4colField(twGoodsTable, c);
    EXPECT_EQ(after, columns);
    EXPECT_EQ(names().size(), 5); // the active goods again, by names
    // The goods table shown: the documents program remembers its goods.
    EXPECT_EQ(rememberedByTheDocumentsProgram(),
              QStringList{QStringLiteral("box Towary z bieżącego dokumentu zostały zapamiętane ...")});
}

// A list row that names no goods record gets its box when it is painted.
TEST_F(TwPicking, AListRowWithoutItsGoodsRecord)
{
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    // A blank record: no goods record number, first in the list's order.
    ASSERT_EQ(z4appendStart(hThTmp, 0), 0);
    ASSERT_GT(z4append(hThTmp), 0);
    z4flush(hThTmp);
    ib7seam::clearBoxes();
    // The list painted from its first record (a refresh keeps the rows' place).
    z4top(hThTmp);
    g4paintRows(twGoodsTable, 1, twWindow()->DTable1->rows() - 1);
    forms::testing::settle();
    bool seen = false;
    for (const auto& b : ib7seam::boxes()) seen = seen || b.title == QStringLiteral("TT bez numeru rekordu TH !!!");
    EXPECT_TRUE(seen);
}

// The commands given on a picked list of three goods (records 2, 1 and 6 of the goods
// table, the last one inactive) act on the listed goods: the selection letters, the
// (de)activation, the deletion rules; filters and column sets are refused; the list keeps
// its rows and their icons after each command.
TEST_F(TwPicking, CommandsOnAPickedListActOnTheListedGoods)
{
    ASSERT_TRUE(tw_LoadStatusIcons());
    tw_DefColumnMenu();
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    const QStringList listed{QStringLiteral("Zeszyt A4 linia"), QStringLiteral("Zeszyt A5 kratka"),
                             QStringLiteral("Zeszyt nieaktywny")};
    ASSERT_EQ(names(), listed);
    forms::Grid& g = *twWindow()->DTable1;
    const auto stored = [](std::int32_t rec, int field) {
        z4go(hTowHurt, rec);
        s4RereadRecord(hTowHurt);
        return z4readStr(hTowHurt, field).trimmed();
    };
    const auto letters = [&stored] {
        QString out;
        for (std::int32_t r = 1; r <= 6; ++r) {
            const QString sel = stored(r, F_SEL);
            out += sel.isEmpty() ? QStringLiteral(".") : sel;
        }
        return out;
    };
    // The status icon of a list row, from its goods record.
    const auto icon = [&g](int row) {
        const int col = std::max(0, g4fieldCol(twGoodsTable, 37));
        const int keepRow = g.row(), keepCol = g.col();
        g.setRow(row);
        g.setCol(col);
        const QImage shown = g.picture().toImage();
        g.setRow(keepRow);
        g.setCol(keepCol);
        return shown;
    };
    const int first = g.fixedRows();
    EXPECT_EQ(icon(first + 2), kbfstripCell(kTwStatusStrip, 33).toImage());
    EXPECT_TRUE(icon(first).isNull());

    // Selection letters: Q marks the three listed goods only, then clearing Q on the list
    // (under its progress box) empties theirs; goods 4's own "s" stays throughout.
    ASSERT_EQ(letters(), QStringLiteral("S..s.."));
    struct Sel {
        const char* letter;
        int option;
        const char* after;
    };
    for (const Sel& c : {Sel{"Q", 0, "QQ.s.Q"}, Sel{"Q", 1, "...s.."}, Sel{"", 2, "SS.s.S"}}) {
        SCOPED_TRACE(c.option);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_END"));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_BACK"));
        if (*c.letter) fr7seam::step(QStringLiteral("TowSel type SelSymbol ") + QString::fromLatin1(c.letter));
        if (c.option) fr7seam::step(QStringLiteral("TowSel click SelOpt(%1)").arg(c.option));
        fr7seam::step(QStringLiteral("TowSel key SelSymbol KEY_RETURN,1"));
        ib7seam::clearBoxes();
        clickMenu("=TOWSEL");
        fr7seam::disable();
        EXPECT_EQ(letters(), QString::fromLatin1(c.after));
        EXPECT_EQ(names(), listed);
        bool progress = false;
        for (const auto& b : ib7seam::boxes())
            progress = progress
                || (b.percent == 100 && b.title == QStringLiteral("Trwa usuwanie selekcji z towarów (znak Q)..."));
        EXPECT_EQ(progress, c.option == 1);
    }

    // Activation of the third row's goods item (record 6): its question, its OLD emptied,
    // record 3 of the goods table untouched; the row's icon follows.
    clickRow(*d, first + 2);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    clickMenu("=MAKEOLD");
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title,
              QStringLiteral("Czy potwierdzasz aktywowanie towaru 'Zeszyt nieaktywny' ?"));
    EXPECT_EQ(stored(6, F_OLD), QString());
    EXPECT_EQ(stored(3, F_OLD), QString());
    EXPECT_EQ(names(), listed);
    EXPECT_TRUE(icon(first + 2).isNull());
    // Deactivation of the first row's item (record 2, no stock in warehouse 1, 15 in 2):
    // refused by its stock, nothing written.
    clickRow(*d, first);
    ib7seam::clearBoxes();
    clickMenu("=MAKEOLD");
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().front().title,
              QStringLiteral("Wybrany towar znajduje się aktualnie na stanie. Zmiana statusu nie jest możliwa..."));
    EXPECT_EQ(stored(2, F_OLD), QString());

    // Filters and column sets are the goods table's.
    for (const char* command : {"MENU_FILTERDEF", "MENU_TBLDEF", "MENU_FTBLDEF"}) {
        SCOPED_TRACE(command);
        ib7seam::clearBoxes();
        clickMenu(command);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes().front().title,
                  QStringLiteral("Przy aktywnym kryterium użytkownika wybrana opcja nie jest dostępna..."));
        EXPECT_TRUE(tw_PickedListShown());
    }

    // F5 on a list row: right 55 first, then the goods item's moves; the row stays.
    const std::int32_t listRecords = z4recCount(hThTmp);
    lack({55});
    clickRow(*d, first);
    ib7seam::clearBoxes();
    d->key(QStringLiteral("DTable"), 1, Qt::Key_F5);
    forms::testing::settle();
    EXPECT_FALSE(ib7seam::boxes().empty());
    a4setAllRights();
    documentLine("0000002");
    ib7seam::clearBoxes();
    d->key(QStringLiteral("DTable"), 1, Qt::Key_F5);
    forms::testing::settle();
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Nie można skasować tego towaru/usługi, gdyż figuruje już on na jakimś dokumencie..."));
    EXPECT_EQ(z4recCount(hThTmp), listRecords);
    for (std::int32_t r = 1; r <= listRecords; ++r) {
        z4go(hThTmp, r);
        EXPECT_EQ(z4deleted(hThTmp), 0) << r;
    }
    EXPECT_EQ(names(), listed);

    // A double click and a right click on a list cell open the column pop-up.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(int(button));
        pm7Close(0);
        forms::testing::settle();
        const int x = forms::Screen::toPixelsX(g.colPos(std::max(g.leftCol(), g.fixedCols()))) + 4;
        const int y = forms::Screen::toPixelsY(g.rowPos(first + 1)) + 4;
        if (button == Qt::LeftButton)
            d->dblClick(QStringLiteral("DTable"), 1, QPoint(x, y));
        else
            d->clickAt(d->placeOf(QStringLiteral("DTable"), 1, QPoint(x, y)), Qt::RightButton);
        forms::testing::settle();
        PopUpFrm* popup = pm7window(1);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->visible());
    }
    pm7Close(0);
    forms::testing::settle();

    // F9 asks for right 6 before the print panel opens.
    lack({6});
    ib7seam::clearBoxes();
    clickRow(*d, first);
    d->key(QStringLiteral("DTable"), 1, Qt::Key_F9);
    forms::testing::settle();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes().front().title.contains(QStringLiteral("niewystarczające uprawnienia")));
    auto* panel = twWindow()->get<forms::Panel3D>(QStringLiteral("PrintPanel"));
    EXPECT_TRUE(panel == nullptr || !panel->visible());
    a4setAllRights();
}

// The print panel (F9) offers the printouts over the picked list (reports reading THTMP)
// only while the grid shows a list: not on the goods table before any picking, nor after
// the list's "Powrót do kryteriów podstawowych..."; a printout of the goods table always.
TEST_F(TwPicking, ThePickedListsPrintoutsOfferedOnlyOverAList)
{
    const QString folder = winpath::toPosix(fl4.mainFolder + QStringLiteral("RAPORTY\\"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto report = [&](const char* file, const char* title, const char* table) {
        CReport r;
        r.description = vq_string(title);
        r.globalValue3 = std::int32_t(2u | (4u << 24));
        rDBInfo rel;
        rel.alias = vq_string("LISTA");
        rel.name = vq_string(table);
        r.relations.SetElementsNo(r.relations.GetElementsNo() + 1);
        r.relations[r.relations.GetLastIndex()] = rel;
        const QString path = folder + QString::fromLatin1(file);
        ASSERT_GT(r.SaveReport(vq_string(QFile::encodeName(path).constData()), r.description, 0), 0);
    };
    g4reportMask = 2; // as the program's start sets it
    report("w_cen1.vqr", "Cennik wybranych towarow", "THTMP.DBF");
    report("w_kart.vqr", "Karta towaru", "TOW_HURT.DBF");
    const auto offered = [&] {
        QStringList r;
        clickRow(*d, twWindow()->DTable1->fixedRows());
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F9);
        forms::testing::settle();
        auto* panel = twWindow()->get<forms::Panel3D>(QStringLiteral("PrintPanel"));
        auto* list = twWindow()->get<forms::ListBox>(QStringLiteral("PrintList"));
        if (!panel || !list || !panel->visible()) return r;
        for (int i = 0; i < list->listCount(); ++i) r << list->list(i);
        d->key(QStringLiteral("PrintList"), -1, Qt::Key_Escape);
        forms::testing::settle();
        return r;
    };
    const QStringList goodsOnly{QStringLiteral(" 1. Karta towaru")};
    EXPECT_EQ(offered(), goodsOnly);
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    EXPECT_EQ(offered(),
              (QStringList{QStringLiteral(" 1. Cennik wybranych towarow"), QStringLiteral(" 2. Karta towaru")}));
    int16 code = EVNT_RANGE_APPLY, source = EVSRC_GENERAL, handle = hThTmp, result = 0;
    evntI[0] = twGoodsTable;
    evntI[1] = 3;
    twHook(code, source, handle, result);
    forms::testing::settle();
    ASSERT_FALSE(tw_PickedListShown());
    EXPECT_EQ(offered(), goodsOnly);
}

// A goods id beyond the counters while marking is a broken run: its box, and the program
// ends.
TEST_F(TwPicking, AnIdBeyondTheCountersEndsTheProgram)
{
    sel4seam::onApplied([] { sel4DbAddTow(sel4seam::counterSize()); });
    pick({QStringLiteral("click selCheck(16)"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_FALSE(ib7seam::boxes().empty());
    bool seen = false;
    for (const auto& b : ib7seam::boxes())
        seen = seen
            || b.title
                == QStringLiteral(
                    "Błąd przygotwania raportu. Błędnie przyjęty sposób wyliczania kryterium... Przepraszamy.");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(appEndCalled());
    appEndGoesOn();
}

// The text search as a person works it: "&Szukaj" only with a text and a field ticked;
// the hits of the name in record order, with "Tylko gdy &stan >0" the goods with stock
// (their stock after the name) and a service; moving through the hits queues one
// positioning of the goods grid; a column widened and narrowed by the keys; F12 hides the
// window and the end writes its place and options.
TEST_F(TwPicking, TextSearchOfNames)
{
    const QString file = dir.path() + QStringLiteral("/towary.ini");
    sk4seam::resetForTests();
    sk4ReadIni(file, kTwSection);
    evntO[0] = nullptr;
    tw_Command(QStringLiteral("=GOODSFIND"), 0);
    forms::testing::settle();
    SeekTh* f = sk4Form();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->visible());
    EXPECT_EQ(f->caption(), QStringLiteral("Przeszukiwanie kartoteki towarów (6 pozycji)"));
    EXPECT_GE(f->width(), 4905);
    EXPECT_GE(f->height(), 3000);
    forms::testing::FormDriver k(*f);
    k.type(QStringLiteral("Text1"), -1, QStringLiteral("o"));
    EXPECT_FALSE(f->Key[1]->enabled()); // no field ticked
    k.click(QStringLiteral("SeekCheck"), 0);
    EXPECT_TRUE(f->Key[1]->enabled());
    forms::Grid& g = *f->DTable;
    auto hits = [&g] {
        QStringList r;
        for (int row = 1; row < g.rows() && !g.cellText(row, 1).isEmpty(); ++row)
            r << g.cellText(row, 0) + QLatin1Char(' ') + g.cellText(row, 1) + QLatin1Char(' ') + g.cellText(row, 2);
        return r;
    };
    struct Case {
        bool stock;
        QStringList listed;
    };
    const Case cases[] = {
        {false,
         {QStringLiteral("1 T3 Blok rysunkowy"), QStringLiteral("2 T4 Długopis niebieski"),
          QStringLiteral("3 T5 Usługa pakowania")}},
        // Stock above 0 summed over the warehouses: the negative one goes, the service stays.
        {true, {QStringLiteral("1 T4 Długopis niebieski  (30)"), QStringLiteral("2 T5 Usługa pakowania")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        if ((f->SeekCheck[11]->value() == 1) != c.stock) k.click(QStringLiteral("SeekCheck"), 11);
        k.click(QStringLiteral("Key"), 1);
        forms::testing::settle();
        EXPECT_EQ(hits(), c.listed);
        EXPECT_EQ(f->Key[1]->caption(), QStringLiteral("&Szukaj"));
        EXPECT_FALSE(f->Key[2]->enabled()); // the last record was reached
        EXPECT_EQ(f->Panel0->floodPercent(), 100);
    }
    EXPECT_FALSE(forms::testing::saveScreenshot(*f, QStringLiteral("towary_seekth")).isEmpty());
    // Two quick moves: one positioning, for the row where they stop.
    while (tim7delAction(QStringLiteral("SEEK_NRT")) > 0) { }
    k.key(QStringLiteral("DTable"), -1, Qt::Key_Down);
    k.key(QStringLiteral("DTable"), -1, Qt::Key_Up);
    k.key(QStringLiteral("DTable"), -1, Qt::Key_Down);
    EXPECT_EQ(pending().filter(QStringLiteral("SEEK_NRT")), QStringList{QStringLiteral("SEEK_NRT,T5")});
    runDue();
    EXPECT_EQ(g4rowRecNo(twGoodsTable, twWindow()->DTable1->fixedRows()), 5);
    // The keys of the columns: 30 twips wider, narrower down to 60.
    g.setCol(1);
    const int wide = g.colWidth(1);
    k.key(QStringLiteral("DTable"), -1, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(g.colWidth(1), wide + 30);
    for (int i = 0; i < 40; ++i) k.key(QStringLiteral("DTable"), -1, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(g.colWidth(1), 60);
    EXPECT_EQ(g.col(), 1);
    // A window made too small grows back to its least size.
    f->move(600, 450, 3000, 2000);
    forms::testing::settle();
    EXPECT_GE(f->width(), 4905);
    EXPECT_GE(f->height(), 3000);
    k.key(QStringLiteral("Text1"), -1, Qt::Key_F12);
    EXPECT_FALSE(f->visible());
    sk4WriteIni(file, kTwSection);
    const auto key
        = [&](const char* name) { return ut7iniGet(kTwSection, QString::fromUtf8(name), QStringLiteral("?"), file); };
    EXPECT_EQ(key("StOpcje"), QStringLiteral("65"));
    EXPECT_EQ(key("StPozycjaX"), QString::number(f->left()));
    EXPECT_EQ(key("StSzerokość"), QString::number(f->width()));
    sk4seam::resetForTests();
}

// Twenty hits a batch: the batch ends with a beep and "Następne &20" goes on after the
// twentieth hit's record, numbering on from 21; "&Stop" pressed during a scan ends it
// within ten records, and "Następne &20" resumes after the last one examined.
class TwPickingAuthor : public TwPicking {
protected:
    QString extraFields() const override { return QStringLiteral("[Nazwa2]\nNazwa=Autor\nDługość=20\n"); }
};

// The second name: a criterion of its own in the window, and a field of the text search
// whose hits are listed once however many fields hold the text.
TEST_F(TwPickingAuthor, TheSecondNameInPickingAndSearch)
{
    pick({QStringLiteral("type selText(6) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")}, [](forms::Form& f) {
        EXPECT_EQ(static_cast<SelForm&>(f).selCheck[6]->caption(), QStringLiteral("z tekstem w polu 'Autor'"));
    });
    ASSERT_TRUE(tw_PickedListShown());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Blok rysunkowy"), QStringLiteral("Zeszyt A5 kratka")}));
    EXPECT_EQ(ini("Menedżer raportów", "WyliczoneTowary"),
              QStringLiteral("Kryterium wyboru towarów: z tekstem 'ZESZYT' w polu 'Autor'"));

    sk4seam::resetForTests();
    sk4ReadIni(dir.path() + QStringLiteral("/towary.ini"), kTwSection);
    sk4Show();
    SeekTh* f = sk4Form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SeekCheck[1]->caption(), QStringLiteral("Szukaj w &polu 'Autor'"));
    EXPECT_FALSE(f->SeekCheck[2]->visible());
    EXPECT_EQ(f->DTable->cellText(0, 3), QStringLiteral("Autor"));
    forms::testing::FormDriver k(*f);
    k.type(QStringLiteral("Text1"), -1, QStringLiteral("zeszyt"));
    forms::Grid& g = *f->DTable;
    auto numbers = [&g] {
        QStringList r;
        for (int row = 1; row < g.rows() && !g.cellText(row, 1).isEmpty(); ++row) r << g.cellText(row, 1);
        return r;
    };
    struct Case {
        std::vector<int> boxes; // ticked before "&Szukaj"
        QStringList found;
    };
    const Case cases[] = {
        {{1}, {QStringLiteral("T1"), QStringLiteral("T3")}},
        {{0}, {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T6")}},
    };
    for (const Case& c : cases) {
        for (int box : c.boxes) k.click(QStringLiteral("SeekCheck"), box);
        k.click(QStringLiteral("Key"), 1);
        forms::testing::settle();
        EXPECT_EQ(numbers(), c.found);
    }
    sk4seam::resetForTests();
}

class TwPickingCards : public TwPicking {
protected:
    int cards() const override { return 45; }
};

TEST_F(TwPickingCards, TextSearchInBatchesAndStopped)
{
    sk4seam::resetForTests();
    sk4ReadIni(dir.path() + QStringLiteral("/towary.ini"), kTwSection);
    sk4Show();
    SeekTh* f = sk4Form();
    ASSERT_NE(f, nullptr);
    forms::testing::FormDriver k(*f);
    k.type(QStringLiteral("Text1"), -1, QStringLiteral("kartka"));
    k.click(QStringLiteral("SeekCheck"), 0);
    forms::Grid& g = *f->DTable;
    auto first = [&g] { return g.cellText(1, 0) + QLatin1Char(' ') + g.cellText(1, 1); };
    auto last = [&g] {
        int row = 1;
        while (row + 1 < g.rows() && !g.cellText(row + 1, 1).isEmpty()) ++row;
        return g.cellText(row, 0) + QLatin1Char(' ') + g.cellText(row, 1);
    };
    k.click(QStringLiteral("Key"), 1);
    forms::testing::settle();
    EXPECT_EQ(first(), QStringLiteral("1 K1"));
    EXPECT_EQ(last(), QStringLiteral("20 K20"));
    EXPECT_TRUE(f->Key[2]->enabled());
    // Another station adds a card meanwhile: the scan goes on to it.
    {
        testsupport::PeerProcess peer;
        ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
        ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
        ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        EXPECT_EQ(peer.ask(QStringLiteral("goods-add 90 Kartka dopisana")), QStringLiteral("goods-added 52"));
        EXPECT_EQ(peer.finish(), 0);
    }
    k.click(QStringLiteral("Key"), 2);
    forms::testing::settle();
    EXPECT_EQ(first(), QStringLiteral("21 K21"));
    EXPECT_EQ(last(), QStringLiteral("40 K40"));
    // The window minimised while the last batch runs: its caption tells the progress.
    sk4seam::onRecord([f](std::int32_t rec) {
        if (rec == 48) f->setWindowState(1);
    });
    k.click(QStringLiteral("Key"), 2);
    forms::testing::settle();
    sk4seam::onRecord(nullptr);
    EXPECT_EQ(f->caption(), QStringLiteral("Szukam - 100%"));
    f->setWindowState(0);
    forms::testing::settle();
    EXPECT_EQ(first(), QStringLiteral("41 K41"));
    EXPECT_EQ(last(), QStringLiteral("46 P90"));
    EXPECT_FALSE(f->Key[2]->enabled());
    // A new search, stopped while it runs: the click lands at the scan's next look at the
    // window's events, at most ten records on.
    sk4seam::onRecord([&k](std::int32_t rec) {
        if (rec == 13) QTimer::singleShot(0, [&k] { k.click(QStringLiteral("Key"), 1); });
    });
    k.click(QStringLiteral("Key"), 1);
    forms::testing::settle();
    sk4seam::onRecord(nullptr);
    EXPECT_EQ(sk4Running(), 0);
    // Records 7.. hold the cards: the scan stopped at record 20 had listed cards 1 to 14.
    EXPECT_EQ(first(), QStringLiteral("1 K1"));
    EXPECT_EQ(last(), QStringLiteral("14 K14"));
    k.click(QStringLiteral("Key"), 2);
    forms::testing::settle();
    EXPECT_EQ(first(), QStringLiteral("15 K15"));
    sk4seam::resetForTests();
}

} // namespace

namespace {

struct MemoCase {
    const char* stored; // the description before
    const char* typed; // the character typed on the cell
    const char* opened; // the editor's text when it shows
    std::vector<const char*> steps; // on the editor, after "MemoEdit "
    const char* cell; // the cell after the editor
    const char* after; // the description written with the row
};

// The description cell typed into: the memo editor over the cell with its text by the
// typed character; confirmed, cancelled or emptied; then the row left with Down writes it.
TEST_F(TwLayout, DescriptionCellsInTheMemoEditor)
{
    const MemoCase cases[] = {
        {"alfa\r\nbeta", "x", "x", {"type EText(0) yz", "key EText(0) KEY_RETURN,1"}, "xyz", "xyz"},
        {"alfa\r\nbeta",
         "a",
         "alfa\r\nbeta",
         {"key EText(0) KEY_END,2", "key EText(0) KEY_RETURN", "type EText(0) gamma", "key EText(0) KEY_RETURN,1"},
         "alfa",
         "alfa\r\nbeta\r\ngamma"},
        {"alfa", "x", "x", {"type EText(0) yz", "key EText(0) KEY_ESCAPE"}, "alfa", "alfa"},
        // An emptied text keeps the stored description.
        {"alfa\r\nbeta",
         "a",
         "alfa\r\nbeta",
         {"key EText(0) KEY_END,2", "key EText(0) KEY_BACK", "key EText(0) KEY_BACK", "key EText(0) KEY_BACK",
          "key EText(0) KEY_BACK", "key EText(0) KEY_BACK", "key EText(0) KEY_BACK", "key EText(0) KEY_BACK",
          "key EText(0) KEY_BACK", "key EText(0) KEY_BACK", "key EText(0) KEY_RETURN,1"},
         "",
         "alfa\r\nbeta"},
    };
    fbm7load();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsShown(3, d, 2); // the short set: the description column in the window
    MVTblFrm& w = *twWindow();
    forms::Grid& g = *w.DTable1;
    const int col = g4fieldCol(twGoodsTable, F_OPIS);
    ASSERT_GT(col, 0);
    bool photographed = false;
    for (const MemoCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.steps.front());
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        z4writeText(QString::fromUtf8(c.stored), hTowHurt, F_OPIS);
        z4flush(hTowHurt);
        g4refresh(twGoodsTable);
        forms::testing::settle();
        const int row = g.fixedRows();
        ASSERT_EQ(g.cellText(row, col), QString::fromUtf8(c.stored));
        fr7seam::enable();
        QString opened, caption;
        int caret = -1;
        QRect editorPlace;
        fr7seam::onShown([&](forms::Form& f) {
            auto& m = static_cast<MemoEdit&>(f);
            opened = m.eText->text();
            caret = m.eText->selStart();
            caption = m.caption();
            editorPlace = QRect(m.left(), m.top(), m.width(), m.height());
            if (photographed) return;
            photographed = true;
            // The editor drawn over the goods window where it stands.
            QImage shot = forms::testing::renderedImage(w);
            QPainter p(&shot);
            p.drawImage(
                QPoint(forms::Screen::toPixelsX(m.left() - w.left()), forms::Screen::toPixelsY(m.top() - w.top())),
                forms::testing::renderedImage(m));
            p.end();
            EXPECT_TRUE(shot.save(forms::testing::screenshotDir() + QStringLiteral("/towary_memo_editor.png")));
        });
        for (const char* s : c.steps) ASSERT_TRUE(fr7seam::step(QStringLiteral("MemoEdit ") + QString::fromUtf8(s)));
        toCell(*d, F_OPIS);
        d->type(QStringLiteral("DTable"), 1, QString::fromLatin1(c.typed));
        forms::testing::settle();
        ASSERT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(fr7seam::shown()[0].form, QStringLiteral("MemoEdit"));
        EXPECT_EQ(opened, QString::fromUtf8(c.opened));
        if (QString::fromLatin1(c.typed) == QString::fromUtf8(c.opened)) EXPECT_EQ(caret, 1);
        EXPECT_EQ(caption, QStringLiteral("Edycja pola Opis"));
        EXPECT_LE(editorPlace.right(), forms::Screen::width());
        EXPECT_LE(editorPlace.bottom(), forms::Screen::height());
        EXPECT_EQ(g.cellText(row, col), QString::fromUtf8(c.cell));
        EXPECT_FALSE(g4tbl(twGoodsTable)->editState == G4E_NONE);
        fr7seam::disable();
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        EXPECT_EQ(z4readText(hTowHurt, F_OPIS), QString::fromUtf8(c.after));
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    }
}

} // namespace

namespace {

struct TypedCase {
    int field;
    const char* typed;
    const char* cell; // the cell after Enter
    const char* stored; // the record's field after the row is written
    const char* box; // the box's title, "" for none
};

// Typed cells of the goods grid converted or refused, the row then written with Down.
TEST_F(TwLayout, TypedCellsConvertedOrRefused)
{
    const TypedCase cases[] = {
        {F_NRT, "N01", "N01", "N01", ""}, // the item's own number
        {F_NRT, "N02", "N01", "N01", "Podany numer jest już przypisany do towaru 'Towar 02' !"},
        {F_NAZWA, "towar 03", "Towar 01", "Towar 01", "Podana nazwa towaru nie jest unikalna !"},
        {F_KODPAS, "123", "000123", "000123", ""},
        {F_KODPAS, "00000123", "000123", "000123", ""},
        {F_KODPAS, "N03", "000123", "000123",
         "Podany kod kreskowy nie może zostać przyjęty gdyż pokrywa się z numerem towaru 'Towar 03'."},
        {F_CENA, "-5", "0", "0", ""}, // the money format shows a zero as "0"
        // Every typed text by the one reader: its number, or the box and the price held.
        {F_CENA, "12,5.", "12,50", "12,50", ""},
        {F_CENA, "1.000,00", "1 000,00", "1 000,00", ""},
        {F_CENA, "12,5%", "12,50", "12,50", ""},
        {F_CENA, "12,,5", "12,50", "12,50", "'12,,5' nie jest liczbą dla pola TOW_HURT.CENA."},
        {F_CENA, "1.5.2024", "12,50", "12,50", "'1.5.2024' nie jest liczbą dla pola TOW_HURT.CENA."},
        {F_CENA, "abc", "12,50", "12,50", "'abc' nie jest liczbą dla pola TOW_HURT.CENA."},
        {F_CENA, "2,50", "2,50", "2,50", ""},
        {F_MARZA, "100", "99", "99", ""},
        {F_MARZA, "1,245", "1,24", "1,24", ""}, // hundredths, a half to the even one
        {F_MARZA, "1,235", "1,24", "1,24", ""},
        {F_MARZA, "12,5%", "12,5", "12,5", ""},
        {F_MARZA, "12,,5", "12,5", "12,5", "'12,,5' nie jest liczbą dla pola TOW_HURT.MARZA."},
        {F_MARZA, "abc", "12,5", "12,5", "'abc' nie jest liczbą dla pola TOW_HURT.MARZA."},
    };
    fbm7load();
    dictionaryAndProducer();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsShown(3, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ib7seam::clearBoxes();
        typeCell(*d, c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(g.cellText(g.fixedRows(), g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
        const QString box = ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title;
        EXPECT_EQ(box, QString::fromUtf8(c.box));
        if (c.field == F_CENA) {
            // The gross of the typed net in its cell.
            const Money net = Money::fromText(fm4numText(QString::fromUtf8(c.cell))).value_or(Money());
            EXPECT_EQ(g.cellText(g.fixedRows(), g4fieldCol(twGoodsTable, F_CENAB)),
                      fm4money(fmValue(vat4Calc(4, vat4Find(vat4DefaultName()), net))));
        }
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        EXPECT_EQ(z4readText(hTowHurt, c.field).trimmed(), QString::fromUtf8(c.stored));
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    }
    // The gross of a net of 2.50 at the default rate written with it.
    ASSERT_EQ(z4go(hTowHurt, 1), 0);
    EXPECT_NEAR(z4readDouble(hTowHurt, F_CENAB),
                vat4Calc(4, vat4Find(vat4DefaultName()), Money::fromUnits(25000)).toDouble(), 1e-9);
    EXPECT_GT(z4readDouble(hTowHurt, F_CENAB), 2.5);
}

// Lookup cells typed by names: a unit and a group by their first letters (the group's
// margin into the row), new ones declined, the VAT rate, a producer by its index, the
// wholesale-to-retail margin giving the retail prices; each stored with the row.
TEST_F(TwLayout, LookupCellsTypedByTheirNames)
{
    const TypedCase cases[] = {
        {F_UNITNAME, "op", "opak.", "opak.", ""},
        // Declined: the cell emptied, the default unit stored.
        {F_UNITNAME, "xyz", "", "szt.", "Czy dopisać nowe oznaczenie jednostki: 'xyz' ?"},
        {F_GROUPNAME, "us", "usługa", "usługa", ""},
        {F_GROUPNAME, "nowa", "usługa", "usługa", "Czy dopisać nową grupę towarów: 'nowa' ?"},
        {F_GROUPNAME, "tow", "towar", "towar", ""},
        {F_PRODNAME, "7", "Celuloza", "Celuloza", ""},
        {F_CENA, "2,50", "2,50", "2,50", ""},
        {F_MARGIN, "100", "99%", "99,00%", ""}, // the retail net 100 times the wholesale one
        {F_MARGIN, "20", "20%", "19,87%", ""}, // 3,125 to the even hundredth: 3,12
    };
    fbm7load();
    dictionaryAndProducer();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsShown(2, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    const int row = g.fixedRows();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ib7seam::clearBoxes();
        if (*c.box) ib7seam::answer(IB7_NO); // the new entry declined
        typeCell(*d, c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
        const QString box = ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title;
        EXPECT_EQ(box, QString::fromUtf8(c.box));
        if (c.field == F_GROUPNAME && QString::fromUtf8(c.cell) == QLatin1String("towar"))
            EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_MARZA)), QStringLiteral("25"));
        if (c.field == F_MARGIN) {
            const Money net
                = Money::fromText(fm4numText(g.cellText(row, g4fieldCol(twGoodsTable, F_CENADET)))).value_or(Money());
            EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_CENADETB)),
                      fm4money(fmValue(vat4Calc(4, vat4Find(vat4DefaultName()), net))));
        }
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        EXPECT_EQ(z4readText(hTowHurt, c.field).trimmed(), QString::fromUtf8(c.stored));
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    }
    ASSERT_EQ(z4go(hTowHurt, 1), 0);
    EXPECT_EQ(z4readStr(hTowHurt, F_MARZA), QStringLiteral("25"));
    EXPECT_EQ(z4readStr(hTowHurt, F_PROD), QStringLiteral("0000042"));
    EXPECT_NEAR(z4readDouble(hTowHurt, F_CENADET), 3.12, 1e-9);

    // A new unit agreed to: without right 67 refused (the cell emptied, the default unit
    // stored), with it added to the dictionary for every program.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        if (!right) lack({67});
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_YES);
        if (!right) ib7seam::answer(IB7_OK); // the refusal of the right
        typeCell(*d, F_UNITNAME, QStringLiteral("kpl"));
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_UNITNAME)), right ? QStringLiteral("kpl") : QString());
        EXPECT_EQ(ib7seam::boxes().size(), right ? 1u : 2u);
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        EXPECT_EQ(tw_VirtualRead(F_UNITNAME), right ? QStringLiteral("kpl") : QStringLiteral("szt."));
        const int unit = slow4findNr(fl4.branchId, 3, QStringLiteral("kpl"), 6);
        EXPECT_EQ(unit > 0, right);
        if (right) EXPECT_EQ(slow4getText(fl4.branchId, 3, unit, 7), QStringLiteral("0"));
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
        a4setAllRights();
    }

    // A producer no contractor has: created when the user agrees, else the cell and the
    // producer emptied.
    const QString question = QStringLiteral("Czy dopisać nowego producenta '%1' ?\r\n(dane producenta będą do "
                                            "uzupełnienia w kartotece kontrahentów)");
    const std::int32_t contractors = z4recCount(hOsoby);
    for (ib7Answer answer : {IB7_YES, IB7_NO}) {
        const QString name = answer == IB7_YES ? QStringLiteral("Papirus") : QStringLiteral("Brak");
        SCOPED_TRACE(name.toStdString());
        ib7seam::clearBoxes();
        typeCell(*d, F_PRODNAME, name);
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        ib7seam::answer(answer);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(ib7seam::boxes().size(), 2u);
        EXPECT_EQ(ib7seam::boxes()[1].title, question.arg(name));
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_PRODNAME)), answer == IB7_YES ? name : QString());
        ASSERT_EQ(z4go(hTowHurt, 1), 0);
        EXPECT_EQ(z4recCount(hOsoby), contractors + 1);
        ASSERT_EQ(z4go(hOsoby, contractors + 1), 0);
        EXPECT_EQ(z4readStr(hOsoby, F_OS_NAZWASK), QStringLiteral("Papirus"));
        EXPECT_EQ(z4readLong(hOsoby, F_OS_INDEKS), 8);
        EXPECT_EQ(z4readStr(hOsoby, F_OS_TYP), QStringLiteral("--P-"));
        EXPECT_EQ(z4readStr(hTowHurt, F_PROD), answer == IB7_YES ? z4readStr(hOsoby, F_OS_IDDK) : QString());
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    }
}

// New goods in a group with a numbering prefix get the number after the prefix's
// highest, or the prefix's first; the group's margin and the default unit come with them.
TEST_F(TwLayout, NewGoodsNumberedByTheirGroupsPrefix)
{
    dictionaryAndProducer();
    const QString branch = fl4.branchId;
    ASSERT_GT(slow4addEntry(branch, 7, QStringLiteral("Artykuły biurowe"), QStringLiteral("15"), QStringLiteral("AB"),
                            QString(), false, QString(), QString()),
              0);
    ASSERT_GT(slow4addEntry(branch, 7, QStringLiteral("Chemia"), QString(), QStringLiteral("CH"), QString(), false,
                            QString(), QString()),
              0);
    slow4reload();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 1);
    ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
    z4writeStr(branch, hTowHurt, F_IDLAN);
    z4writeStr(QStringLiteral("0000003"), hTowHurt, F_IDT);
    z4writeStr(QStringLiteral("AB0041"), hTowHurt, F_NRT);
    z4writeStr(QStringLiteral("Zszywacz"), hTowHurt, F_NAZWA);
    ASSERT_GT(z4append(hTowHurt), 0);
    z4flush(hTowHurt);
    g4refresh(twGoodsTable);
    forms::testing::settle();
    forms::Grid& g = *twWindow()->DTable1;
    struct Case {
        const char *name, *group, *number, *margin;
    };
    for (const Case& c : {Case{"Spinacze", "Art", "AB0042", "15"}, Case{"Mydlo", "Che", "CH0001", ""}}) {
        SCOPED_TRACE(c.name);
        toCell(*d, F_NAZWA);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        const int row = g.row();
        typeCell(*d, F_NAZWA, QString::fromUtf8(c.name), row);
        typeCell(*d, F_GROUPNAME, QString::fromUtf8(c.group), row);
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        ASSERT_EQ(z4go(hTowHurt, z4recCount(hTowHurt)), 0);
        EXPECT_EQ(z4readStr(hTowHurt, F_NAZWA), QString::fromUtf8(c.name));
        EXPECT_EQ(z4readStr(hTowHurt, F_NRT), QString::fromUtf8(c.number));
        EXPECT_EQ(z4readStr(hTowHurt, F_MARZA), QString::fromUtf8(c.margin));
        EXPECT_EQ(z4readLong(hTowHurt, F_JEDNOSTKA), slow4defaultNr(branch, 3, 0));
        EXPECT_EQ(z4readLong(hTowHurt, F_JMOP), 1);
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_NRT)).trimmed(), QString::fromUtf8(c.number));
        EXPECT_EQ(z4readLong(hTowHurt, F_VAT), vat4Find(vat4DefaultName()));
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_VATNAME)),
                  vat4RateText(true, vat4Find(vat4DefaultName())));
    }
}

// A filter that hides goods item AB0041 hides it from nobody's checks: a new goods item of
// its group gets AB0042, and its number, name and bar code typed into another row are
// refused or questioned as when it is shown.
TEST_F(TwLayout, UniqueValuesAndNextNumbersSeeTheGoodsAFilterHides)
{
    dictionaryAndProducer();
    const QString branch = fl4.branchId;
    ASSERT_GT(slow4addEntry(branch, 7, QStringLiteral("Artykuły biurowe"), QStringLiteral("15"), QStringLiteral("AB"),
                            QString(), false, QString(), QString()),
              0);
    slow4reload();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 1);
    ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
    z4writeStr(branch, hTowHurt, F_IDLAN);
    z4writeStr(QStringLiteral("0000003"), hTowHurt, F_IDT);
    z4writeStr(QStringLiteral("AB0041"), hTowHurt, F_NRT);
    z4writeStr(QStringLiteral("Zszywacz"), hTowHurt, F_NAZWA);
    z4writeStr(QStringLiteral("000777"), hTowHurt, F_KODPAS);
    ASSERT_GT(z4append(hTowHurt), 0);
    z4flush(hTowHurt);
    // The filter as the filter builder's answer sets it.
    z4setFilterExpr(hTowHurt, QStringLiteral("NRT<>\"AB0041\""));
    g4refresh(twGoodsTable);
    forms::testing::settle();
    forms::Grid& g = *twWindow()->DTable1;
    const auto shownNumbers = [&g] {
        QStringList r;
        for (int row = g.fixedRows(); row < g.rows(); ++row)
            if (g4rowRecNo(twGoodsTable, row) > 0) r << g.cellText(row, g4fieldCol(twGoodsTable, F_NRT)).trimmed();
        return r;
    };
    ASSERT_EQ(shownNumbers(), (QStringList{QStringLiteral("N01"), QStringLiteral("N02")}));

    toCell(*d, F_NAZWA);
    d->key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    const int row = g.row();
    typeCell(*d, F_NAZWA, QStringLiteral("Spinacze"), row);
    typeCell(*d, F_GROUPNAME, QStringLiteral("Art"), row);
    ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
    ASSERT_EQ(z4go(hTowHurt, z4recCount(hTowHurt)), 0);
    EXPECT_EQ(z4readStr(hTowHurt, F_NAZWA), QStringLiteral("Spinacze"));
    EXPECT_EQ(z4readStr(hTowHurt, F_NRT), QStringLiteral("AB0042"));
    EXPECT_EQ(z4getFilterExpr(hTowHurt), QStringLiteral("NRT<>\"AB0041\""));

    struct Case {
        int field;
        const char* typed;
        const char* box; // its first box
    };
    const Case cases[] = {
        {F_NRT, "AB0041", "Podany numer jest już przypisany do towaru 'Zszywacz' !"},
        {F_NAZWA, "zszywacz", "Podana nazwa towaru nie jest unikalna !"},
        {F_KODPAS, "777", "Podany kod kreskowy jest już przypisany do 'Zszywacz'. Czy przyjąć go ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_GT(g4fieldCol(twGoodsTable, c.field), 0);
        const int first = g.fixedRows();
        const QString before = g.cellText(first, g4fieldCol(twGoodsTable, c.field));
        ib7seam::clearBoxes();
        if (c.field == F_KODPAS) ib7seam::answer(IB7_NO); // the bar code's question
        typeCell(*d, c.field, QString::fromUtf8(c.typed), first);
        const QString after = g.cellText(first, g4fieldCol(twGoodsTable, c.field));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().front().title, QString::fromUtf8(c.box));
        EXPECT_EQ(after, before);
        // The row's edit dropped: the stored goods item as it was.
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Escape);
        ib7seam::setDefault(IB7_NO);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ib7seam::setDefault(IB7_OK);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    }
    // By names: Spinacze first; every stored record as it was.
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("AB0042"), QStringLiteral("N01"), QStringLiteral("N02")}));
    QStringList stored;
    for (std::int32_t r = 1; r <= z4recCount(hTowHurt); ++r) {
        z4go(hTowHurt, r);
        s4RereadRecord(hTowHurt);
        stored << z4readStr(hTowHurt, F_NRT) + QLatin1Char(' ') + z4readStr(hTowHurt, F_NAZWA) + QLatin1Char(' ')
                + z4readStr(hTowHurt, F_KODPAS);
    }
    EXPECT_EQ(stored,
              (QStringList{QStringLiteral("N01 Towar 01 "), QStringLiteral("N02 Towar 02 "),
                           QStringLiteral("AB0041 Zszywacz 000777"), QStringLiteral("AB0042 Spinacze ")}));
}

// An entry of an open pop-up level clicked at its row, found by its caption.
bool clickPopupEntry(int level, const QString& caption)
{
    PopUpFrm* w = pm7window(level);
    if (!w) return false;
    forms::Grid& g = *w->MenuTbl;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c) {
            if (g.cellText(r, c).trimmed() != caption) continue;
            const int y = forms::Screen::toPixelsY(g.rowPos(r) + g.rowHeight(r) / 2);
            forms::testing::FormDriver d(*w);
            d.clickAt(d.placeOf(QStringLiteral("MenuTbl"), -1, QPoint(40, y)));
            forms::testing::settle();
            return true;
        }
    return false;
}

// The price and quantity a person types into a picked list: the two columns added from
// the column pop-up on the goods table, goods picked in the criteria window, both typed
// into two rows of the list shown: kept in the list's records once the rows are left,
// shown again when the grid is painted anew, the goods table untouched.
TEST_F(TwPicking, PriceAndQuantityTypedIntoAPickedList)
{
    tw_DefColumnMenu();
    for (const char* entry : {"Zapamiętana cena", "Zapamiętana ilość"}) {
        SCOPED_TRACE(entry);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("AddColParam command =OK"));
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=ADDCOL"), 0);
        forms::testing::settle();
        ASSERT_TRUE(clickPopupEntry(1, QStringLiteral("Dane towarów w \"schowku\"...")));
        ASSERT_TRUE(clickPopupEntry(2, QString::fromUtf8(entry)));
        fr7seam::disable();
    }
    ASSERT_GT(g4fieldCol(twGoodsTable, F_LISTPRICE), 0);
    ASSERT_GT(g4fieldCol(twGoodsTable, F_LISTQTY), 0);
    // The goods' names and prices as stored.
    auto goodsValues = [] {
        QStringList r;
        for (std::int32_t rec = 1; rec <= z4recCount(hTowHurt); ++rec) {
            z4go(hTowHurt, rec);
            s4RereadRecord(hTowHurt);
            r << z4readStr(hTowHurt, F_NAZWA);
            for (int f : {F_CENA, F_CENAB, F_CENADET, F_CENADETB}) r << QString::number(z4readDouble(hTowHurt, f));
        }
        return r;
    };
    const QStringList goodsBefore = goodsValues();

    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    forms::Grid& g = *twWindow()->DTable1;
    const int row = g.fixedRows();
    const std::int32_t list[2] = {g4rowRecNo(twGoodsTable, row), g4rowRecNo(twGoodsTable, row + 1)};
    ASSERT_GT(list[0], 0);
    ASSERT_GT(list[1], 0);
    const std::int16_t price = z4fieldNumber(hThTmp, QStringLiteral("CENA"));
    const std::int16_t qty = z4fieldNumber(hThTmp, QStringLiteral("ILOSC"));
    ASSERT_GT(price, 0);
    ASSERT_GT(qty, 0);
    ib7seam::clearBoxes();
    struct Case {
        int row, field;
        const char* typed;
        const char* cell; // once typed, and after the repaint
        double price[2], qty[2]; // of the two rows' list records once the row is left
    };
    const Case cases[] = {
        {0, F_LISTPRICE, "4,5", "4,50", {4.5, 0}, {0, 0}},
        {0, F_LISTQTY, "12,125", "12,125", {4.5, 0}, {12.125, 0}},
        {1, F_LISTPRICE, "1234.5", "1 234,50", {4.5, 1234.5}, {12.125, 0}},
        {1, F_LISTQTY, "3", "3", {4.5, 1234.5}, {12.125, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeCell(*d, c.field, QString::fromUtf8(c.typed), row + c.row);
        EXPECT_EQ(g.cellText(row + c.row, g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
        d->key(QStringLiteral("DTable"), 1, c.row ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        for (int i : {0, 1}) {
            ASSERT_EQ(z4go(hThTmp, list[i]), 0);
            s4RereadRecord(hThTmp);
            EXPECT_NEAR(z4readDouble(hThTmp, price), c.price[i], 1e-9) << i;
            EXPECT_NEAR(z4readDouble(hThTmp, qty), c.qty[i], 1e-9) << i;
        }
        // Both rows painted again from their records.
        for (int i : {0, 1}) ASSERT_GT(g4paintRow(twGoodsTable, list[i], row + i), 0);
        forms::testing::settle();
        EXPECT_EQ(g.cellText(row + c.row, g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
    }
    for (const auto& b : ib7seam::boxes()) ADD_FAILURE() << b.title.toStdString();
    EXPECT_EQ(goodsValues(), goodsBefore);
}

// A row of a picked list stands for its goods record: one table of cases typed into the
// row of one goods item, first on the goods table, then on a picked list made through the
// criteria window, must ask the same boxes and store the same record. The list record of
// that row is not the goods item's record number, and the goods record of that number has
// another unit and VAT rate, so that a rule which takes the grid's record for a goods
// record shows. The grid has the minimum stock column of warehouse 1 and no wholesale gross.
TEST_F(TwPicking, AListRowIsEditedUnderItsGoodsRecordsRules)
{
    const QString branch = fl4.branchId;
    const int exact = slow4addEntry(branch, 3, QStringLiteral("litr"), QStringLiteral("3"), QString(), QString(), false,
                                    QString(), QString());
    const int whole = slow4addEntry(branch, 3, QStringLiteral("para"), QStringLiteral("0"), QString(), QString(), false,
                                    QString(), QString());
    ASSERT_GT(exact, 0);
    ASSERT_GT(whole, 0);
    slow4reload();
    const std::int16_t rate = vat4Find(vat4DefaultName());
    std::int16_t other = 0;
    for (std::int16_t s = 1; s <= 10 && other == 0; ++s)
        if (s != rate && !vat4BadSlot(s) && !vat4RateText(true, s).trimmed().isEmpty() && vat4Rate(s) != vat4Rate(rate))
            other = s;
    ASSERT_GT(other, 0);
    // Goods 6 active, so that the goods table lists it as the picked list does.
    goodsFields(6, {{"OLD", QString()}});

    tw_DefColumnMenu();
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AddColParam command =OK"));
    evntO[0] = nullptr;
    tw_Command(QStringLiteral("=ADDCOL"), 0);
    forms::testing::settle();
    ASSERT_TRUE(clickPopupEntry(1, QStringLiteral("Stan minimalny")));
    fr7seam::disable();
    ASSERT_GT(g4fieldCol(twGoodsTable, F_MINSTOCK), 0);
    toCell(*d, F_CENAB);
    clickMenu("=DELCOL");
    ASSERT_LE(g4fieldCol(twGoodsTable, F_CENAB), 0);
    ASSERT_GT(g4fieldCol(twGoodsTable, F_CENA), 0);

    forms::Grid& g = *twWindow()->DTable1;
    const std::int32_t target = 6;
    std::int32_t unrelated = 0; // the goods record numbered as the target's list record
    const auto goodsOfRow = [](int row) {
        const std::int32_t rec = g4rowRecNo(twGoodsTable, row);
        return tw_PickedListShown() ? tw_PickedGoodsRecord(rec) : rec;
    };
    const auto rowOfTarget = [&] {
        for (int row = g.fixedRows(); row < g.rows(); ++row)
            if (g4rowRecNo(twGoodsTable, row) > 0 && goodsOfRow(row) == target) return row;
        return -1;
    };
    const QString name = QStringLiteral("Zeszyt nieaktywny");
    const auto baseline = [&] {
        goodsFields(target, {{"NAZWA", name}, {"CENA", 0.0}, {"CENAB", 0.0}, {"JEDNOSTKA", exact}, {"VAT", int(rate)}});
        ASSERT_EQ(z4go(hTowHurt, target), 0);
        z4writeText(QStringLiteral("alfa"), hTowHurt, F_OPIS);
        z4flush(hTowHurt);
        tm4SetMin(branch, 1, target, Money());
        if (unrelated > 0) goodsFields(unrelated, {{"JEDNOSTKA", whole}, {"VAT", int(other)}});
        tw_RefreshGrid();
        forms::testing::settle();
    };

    struct Case {
        const char* what;
        int field;
        const char* typed; // a memo cell: its one typed character, then the editor's steps
        std::vector<const char*> memo;
        int lacking; // a right the user lacks, 0 none
        ib7Answer leave; // the answer to every question
    };
    const QString otherName = vat4RateText(true, other).trimmed();
    const Case cases[] = {
        {"price without right 56", F_CENA, "1", {}, 56, IB7_YES}, // its first key refused
        {"name, No", F_NAZWA, "Zeszyt zmieniony", {}, 0, IB7_NO},
        {"name, Yes", F_NAZWA, "Zeszyt zmieniony", {}, 0, IB7_YES},
        {"net price without its gross column", F_CENA, "100", {}, 0, IB7_YES},
        {"memo cell", F_OPIS, "x", {"type EText(0) yz", "key EText(0) KEY_RETURN,1"}, 0, IB7_YES},
        {"minimum stock", F_MINSTOCK, "2,5", {}, 0, IB7_YES},
        {"VAT rate", F_VATNAME, "", {}, 0, IB7_YES},
    };
    struct Outcome {
        QStringList boxes;
        QString cell, name, memo;
        double net = 0, gross = 0, minimum = 0;
        int vat = 0;
    };
    const auto runAll = [&]() -> std::vector<Outcome> {
        std::vector<Outcome> out;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            baseline();
            const int row = rowOfTarget();
            EXPECT_GE(row, g.fixedRows());
            if (row < 0) return out;
            if (c.lacking) lack({c.lacking});
            clickRow(*d, row);
            ib7seam::clearBoxes();
            ib7seam::setDefault(c.leave);
            const QString typed = c.field == F_VATNAME ? otherName : QString::fromUtf8(c.typed);
            if (!c.memo.empty()) {
                fr7seam::enable();
                for (const char* s : c.memo) fr7seam::step(QStringLiteral("MemoEdit ") + QString::fromUtf8(s));
                toCell(*d, c.field, row);
                d->type(QStringLiteral("DTable"), 1, typed);
                forms::testing::settle();
                fr7seam::disable();
            } else {
                typeCell(*d, c.field, typed, row);
            }
            Outcome o;
            o.cell = g.cellText(row, g4fieldCol(twGoodsTable, c.field));
            d->key(QStringLiteral("DTable"), 1, row > g.fixedRows() ? Qt::Key_Up : Qt::Key_Down);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
            ib7seam::setDefault(IB7_OK);
            a4setAllRights();
            for (const auto& b : ib7seam::boxes()) o.boxes << b.title;
            z4go(hTowHurt, target);
            s4RereadRecord(hTowHurt);
            o.name = z4readStr(hTowHurt, F_NAZWA).trimmed();
            o.memo = z4readText(hTowHurt, F_OPIS);
            o.net = z4readDouble(hTowHurt, F_CENA);
            o.gross = z4readDouble(hTowHurt, F_CENAB);
            o.vat = z4readLong(hTowHurt, F_VAT);
            o.minimum = tm4StanMin(branch, 1, target).toDouble();
            out.push_back(o);
        }
        return out;
    };

    const std::vector<Outcome> onGoods = runAll();
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    const int listRow = rowOfTarget();
    ASSERT_GE(listRow, g.fixedRows());
    unrelated = g4rowRecNo(twGoodsTable, listRow);
    ASSERT_NE(unrelated, target);
    ASSERT_LE(unrelated, z4recCount(hTowHurt));
    const std::vector<Outcome> onList = runAll();
    ASSERT_EQ(onGoods.size(), std::size(cases));
    ASSERT_EQ(onList.size(), std::size(cases));

    // What each case gives, on the goods table; the list must give the same.
    const QString save = QStringLiteral("Zakończenie edycji towaru, czy zapisać zmiany?");
    const double gross100 = vat4Calc(4, rate, Money::fromUnits(1000000)).toDouble();
    ASSERT_GT(gross100, 100.0);
    struct Expected {
        QStringList boxes; // "*" + text: a box whose title holds the text
        const char* cell;
        const char* name;
        const char* memo;
        double net, gross, minimum;
        int vat;
    };
    const int r = rate, o = other;
    const Expected expected[] = {
        {{QStringLiteral("*niewystarczające uprawnienia"), save}, nullptr, "Zeszyt nieaktywny", "alfa", 0, 0, 0, r},
        {{save}, nullptr, "Zeszyt nieaktywny", "alfa", 0, 0, 0, r},
        {{save}, nullptr, "Zeszyt zmieniony", "alfa", 0, 0, 0, r},
        {{save}, "100,00", "Zeszyt nieaktywny", "alfa", 100, gross100, 0, r},
        {{}, "xyz", "Zeszyt nieaktywny", "xyz", 0, 0, 0, r},
        {{save}, "2,500", "Zeszyt nieaktywny", "alfa", 0, 0, 2.5, r},
        {{save + QLatin1Char('.')}, nullptr, "Zeszyt nieaktywny", "alfa", 0, 0, 0, o},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Expected& e = expected[i];
        const Outcome& a = onGoods[i];
        ASSERT_EQ(a.boxes.size(), e.boxes.size()) << a.boxes.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype b = 0; b < e.boxes.size(); ++b)
            if (e.boxes[b].startsWith(QLatin1Char('*')))
                EXPECT_TRUE(a.boxes[b].contains(e.boxes[b].mid(1))) << a.boxes[b].toStdString();
            else
                EXPECT_EQ(a.boxes[b], e.boxes[b]);
        if (e.cell) EXPECT_EQ(a.cell, QString::fromUtf8(e.cell));
        EXPECT_EQ(a.name, QString::fromUtf8(e.name));
        EXPECT_EQ(a.memo, QString::fromUtf8(e.memo));
        EXPECT_NEAR(a.net, e.net, 1e-9);
        EXPECT_NEAR(a.gross, e.gross, 1e-9);
        EXPECT_NEAR(a.minimum, e.minimum, 1e-9);
        EXPECT_EQ(a.vat, e.vat);

        const Outcome& l = onList[i];
        EXPECT_EQ(l.boxes, a.boxes);
        EXPECT_EQ(l.cell, a.cell);
        EXPECT_EQ(l.name, a.name);
        EXPECT_EQ(l.memo, a.memo);
        EXPECT_NEAR(l.net, a.net, 1e-9);
        EXPECT_NEAR(l.gross, a.gross, 1e-9);
        EXPECT_NEAR(l.minimum, a.minimum, 1e-9);
        EXPECT_EQ(l.vat, a.vat);
    }
}

// Every road into a goods item's edit, with the other workstation (a process) holding the
// goods record, renaming it while this one edits, or leaving it alone; each road must give
// the goods table's result: while it is held, the box and nothing typed; otherwise the other
// station's rename refused while the row is in edit, and the record holding what the grid
// shows once the row is written. A list's own quantity leaves the goods record as stored
// (its gross price, which the goods table's write would complete, stays as it was).
TEST_F(TwPicking, EveryRoadIntoAGoodsEditUnderTheGoodsLock)
{
    tw_DefColumnMenu();
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AddColParam command =OK"));
    evntO[0] = nullptr;
    tw_Command(QStringLiteral("=ADDCOL"), 0);
    forms::testing::settle();
    ASSERT_TRUE(clickPopupEntry(1, QStringLiteral("Dane towarów w \"schowku\"...")));
    ASSERT_TRUE(clickPopupEntry(2, QStringLiteral("Zapamiętana ilość")));
    fr7seam::disable();
    toCell(*d, F_CENAB);
    clickMenu("=DELCOL");
    ASSERT_LE(g4fieldCol(twGoodsTable, F_CENAB), 0);
    ASSERT_GT(g4fieldCol(twGoodsTable, F_CENA), 0);
    ASSERT_GT(g4fieldCol(twGoodsTable, F_LISTQTY), 0);

    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));

    forms::Grid& g = *twWindow()->DTable1;
    const std::int32_t target = 1;
    const QString name = QStringLiteral("Zeszyt A5 kratka");
    const std::int16_t rate = vat4Find(vat4DefaultName());
    const double gross10 = vat4Calc(4, rate, Money::fromWhole(10)).toDouble();
    const double gross55 = vat4Calc(4, rate, Money::fromWhole(55)).toDouble();
    const auto rowOfTarget = [&] {
        for (int row = g.fixedRows(); row < g.rows(); ++row) {
            const std::int32_t rec = g4rowRecNo(twGoodsTable, row);
            if (rec > 0 && (tw_PickedListShown() ? tw_PickedGoodsRecord(rec) : rec) == target) return row;
        }
        return -1;
    };

    enum Road { Goods, F3List, SelList };
    enum Typed { Price, Name, ListQty, PopUp, Blank };
    enum Other { Holds, Renames, Alone };
    struct Case {
        Road road;
        Typed typed;
    };
    const Case roads[] = {
        {Goods, Price},  {Goods, Name},     {Goods, PopUp},  {Goods, Blank},   {F3List, Price},    {F3List, Name},
        {F3List, PopUp}, {F3List, ListQty}, {F3List, Blank}, {SelList, Price}, {SelList, ListQty},
    };
    const char* roadNames[] = {"goods table", "list by F3", "list by the criteria window over a list"};
    const char* typedNames[]
        = {"price", "name", "list quantity", "column pop-up over a price", "a blank name (the write refused)"};
    const char* otherNames[] = {"held elsewhere", "renamed elsewhere", "alone"};
    const QString held = QStringLiteral("W tej chwili nie można zmienić tej linii,");
    const QString save = QStringLiteral("Zakończenie edycji towaru, czy zapisać zmiany?");
    const std::int16_t listQty = 6; // ILOSC of THTMP

    Road shown = Goods;
    const auto show = [&](Road road) {
        if (road == shown) return;
        pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
        ASSERT_TRUE(tw_PickedListShown());
        shown = road;
    };
    for (const Case& c : roads) {
        // The criteria window over a shown list makes the list anew in its place.
        ASSERT_NO_FATAL_FAILURE(show(c.road));
        for (Other other : {Holds, Renames, Alone}) {
            SCOPED_TRACE(std::string(roadNames[c.road]) + ", " + typedNames[c.typed] + ", " + otherNames[other]);
            goodsFields(target, {{"NAZWA", name}, {"CENA", 10.0}, {"CENAB", 0.0}, {"VAT", int(rate)}});
            std::int32_t listRec = 0;
            if (tw_PickedListShown()) {
                for (std::int32_t r = 1; r <= z4recCount(hThTmp); ++r)
                    if (tw_PickedGoodsRecord(r) == target) listRec = r;
                ASSERT_GT(listRec, 0);
                ASSERT_EQ(z4go(hThTmp, listRec), 0);
                z4writeDouble(0, hThTmp, listQty);
                z4flush(hThTmp);
            }
            tw_RefreshGrid();
            forms::testing::settle();
            const int row = rowOfTarget();
            ASSERT_GE(row, g.fixedRows());
            clickRow(*d, row);
            if (other == Holds) {
                ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(target)), QStringLiteral("locked 0"));
            }
            ib7seam::clearBoxes();
            ib7seam::setDefault(IB7_YES);
            const int field = c.typed == Name || c.typed == Blank ? F_NAZWA : c.typed == ListQty ? F_LISTQTY : F_CENA;
            const QString text = c.typed == Name ? QStringLiteral("Zeszyt nowy")
                : c.typed == Blank               ? QStringLiteral(" ")
                : c.typed == ListQty             ? QStringLiteral("3")
                                                 : QStringLiteral("55");
            const int col = g4fieldCol(twGoodsTable, field);
            // The first key begins the row's edit; the rest go to the cell's editor when one
            // opened.
            toCell(*d, field, row);
            d->type(QStringLiteral("DTable"), 1, text.left(1));
            forms::testing::processEvents();
            const bool editing = twWindow()->TEdit1->visible();
            if (editing) QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
            forms::testing::processEvents();
            if (c.typed != PopUp && editing) {
                d->key(Qt::Key_Return);
                forms::testing::settle();
            }
            QString renamed;
            if (other == Renames) renamed = peer.ask(QStringLiteral("goods-name %1 Zeszyt obcy").arg(target));
            if (c.typed == PopUp) {
                fr7seam::enable();
                fr7seam::step(QStringLiteral("AddColParam command =ANULUJ"));
                pm7Show(QString(), twWindow()->left() + 3000, twWindow()->top() + 1500);
                forms::testing::settle();
                EXPECT_TRUE(clickPopupEntry(1, QStringLiteral("Stan ilościowy (bieżący)")));
                fr7seam::disable();
            } else {
                d->key(QStringLiteral("DTable"), 1, row > g.fixedRows() ? Qt::Key_Up : Qt::Key_Down);
                forms::testing::settle();
            }
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
            ib7seam::setDefault(IB7_OK);
            QStringList boxes;
            for (const auto& b : ib7seam::boxes()) boxes << b.title;
            if (other == Holds) { EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked")); }

            // What the goods table gives.
            QString cell = c.typed == Name || c.typed == Blank ? name
                : c.typed == ListQty                           ? QStringLiteral("0")
                                                               : QStringLiteral("10,00");
            QString storedName = name;
            double net = 10, gross = 0, qty = 0;
            if (other == Holds) {
                EXPECT_FALSE(editing) << "nothing is typed into a row held elsewhere";
                ASSERT_FALSE(boxes.isEmpty());
                EXPECT_TRUE(boxes.front().startsWith(held)) << boxes.front().toStdString();
                EXPECT_FALSE(boxes.contains(save)) << boxes.join(QStringLiteral(" | ")).toStdString();
            } else {
                EXPECT_TRUE(editing);
                if (c.typed != ListQty) { EXPECT_EQ(boxes, QStringList{save}); }
                if (other == Renames) { EXPECT_EQ(renamed, QStringLiteral("named 50")); }
                if (c.typed == Price || c.typed == PopUp) {
                    cell = QStringLiteral("55,00");
                    net = 55;
                    gross = gross55;
                } else if (c.typed == Name) {
                    cell = storedName = QStringLiteral("Zeszyt nowy");
                    gross = gross10;
                } else if (c.typed == ListQty) {
                    cell = QStringLiteral("3");
                    qty = 3;
                } // a blank name: the write refused, the row shown from its record again
            }
            z4go(hTowHurt, target);
            s4RereadRecord(hTowHurt);
            EXPECT_EQ(z4readStr(hTowHurt, F_NAZWA).trimmed(), storedName);
            EXPECT_NEAR(z4readDouble(hTowHurt, F_CENA), net, 1e-9);
            EXPECT_NEAR(z4readDouble(hTowHurt, F_CENAB), gross, 1e-9);
            if (listRec > 0) {
                z4go(hThTmp, listRec);
                s4RereadRecord(hThTmp);
                EXPECT_NEAR(z4readDouble(hThTmp, listQty), qty, 1e-9);
            }
            // The grid shows what the records hold, and the goods record is free again.
            const int now = rowOfTarget();
            ASSERT_GE(now, g.fixedRows());
            EXPECT_EQ(g.cellText(now, col), cell);
            EXPECT_EQ(g.cellText(now, g4fieldCol(twGoodsTable, F_NAZWA)), storedName);
            EXPECT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(target)), QStringLiteral("locked 0"));
            EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
        }
    }

    // The blocks window (Ctrl+B) from a list row holds the goods record while it stands;
    // while the other station holds it neither it nor the kit window opens, as on the goods
    // table.
    ASSERT_TRUE(tw_PickedListShown());
    const int row = rowOfTarget();
    ASSERT_GE(row, g.fixedRows());
    clickRow(*d, row);
    QString during;
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowBlok2 command =CANCEL"));
    fr7seam::onShown([&](forms::Form&) { during = peer.ask(QStringLiteral("lock TOW_HURT %1").arg(target)); });
    d->key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    fr7seam::disable();
    EXPECT_NE(during, QStringLiteral("locked 0"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(target)), QStringLiteral("locked 0"));
    ib7seam::clearBoxes();
    fr7seam::enable();
    tw_Command(QStringLiteral("=KOMPLET"), 0);
    tw_Command(QStringLiteral("=LOCK"), 0);
    EXPECT_TRUE(fr7seam::shown().empty());
    fr7seam::disable();
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    for (const auto& b : ib7seam::boxes()) EXPECT_TRUE(b.title.startsWith(held)) << b.title.toStdString();
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));

    // The status command (here the activation) on a list row in edit: the row is finished
    // first (its save question, its price written under the lock its edit took), then the
    // status; the goods record is never let go while the row stays in edit.
    goodsFields(target, {{"NAZWA", name}, {"CENA", 10.0}, {"CENAB", 0.0}, {"OLD", QStringLiteral("x")}});
    tw_RefreshGrid();
    forms::testing::settle();
    const int edited = rowOfTarget();
    ASSERT_GE(edited, g.fixedRows());
    clickRow(*d, edited);
    toCell(*d, F_CENA, edited);
    d->type(QStringLiteral("DTable"), 1, QStringLiteral("5"));
    forms::testing::processEvents();
    ASSERT_TRUE(twWindow()->TEdit1->visible());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    d->key(Qt::Key_Return);
    forms::testing::settle();
    ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_EXISTING);
    ib7seam::clearBoxes();
    ib7seam::setDefault(IB7_YES);
    clickMenu("=MAKEOLD");
    ib7seam::setDefault(IB7_OK);
    QStringList boxes;
    for (const auto& b : ib7seam::boxes()) boxes << b.title;
    EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(
        boxes,
        (QStringList{save, QStringLiteral("Czy potwierdzasz aktywowanie towaru '") + name + QStringLiteral("' ?")}));
    z4go(hTowHurt, target);
    s4RereadRecord(hTowHurt);
    EXPECT_NEAR(z4readDouble(hTowHurt, F_CENA), 55, 1e-9);
    EXPECT_EQ(z4readStr(hTowHurt, F_OLD).trimmed(), QString());
    EXPECT_EQ(g.cellText(rowOfTarget(), g4fieldCol(twGoodsTable, F_CENA)), QStringLiteral("55,00"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(target)), QStringLiteral("locked 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    EXPECT_EQ(peer.finish(), 0);
}

// Columns chosen from the column pop-up through their parameters window: each code's
// title, Tag and width, the stock of every warehouse or of the one chosen, a period of
// days before today across a year's end, a stored column shown already and a reversed
// period refused.
TEST_F(TwLayout, ColumnsInsertedFromThePopUp)
{
    sysclock::setNow(QDateTime(QDate(2027, 1, 3), QTime(9, 0)));
    fbm7load();
    dictionaryAndProducer();
    tradetest::seedWarehouses();
    mag4Reload(true);
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(1, d, 2);
    const QString b = fl4.branchId;
    tradetest::append(
        hTowMag, {{"IDLAN", b}, {"IDM", 1}, {"IDT", 1}, {"ILOSC", 5.0}, {"DYSP", 4.0}, {"FLAGS", QStringLiteral("0")}});
    tradetest::append(
        hTowMag, {{"IDLAN", b}, {"IDM", 2}, {"IDT", 1}, {"ILOSC", 2.0}, {"DYSP", 2.0}, {"FLAGS", QStringLiteral("0")}});
    tw_DefColumnMenu();
    const char* emptyFirst[]
        = {"key SerText(0) KEY_END",  "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK",
           "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK",
           "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK", "key SerText(0) KEY_BACK"};
    struct Case {
        const char* sub; // the level-1 entry that opens the item's level, "" for none
        const char* entry;
        std::vector<const char*> steps; // besides emptying the first date box for "first"
        const char* first; // typed into the emptied first date box, "" leaves it
        const char *title, *tag;
        int width;
        const char* cell; // the first row's text, nullptr unchecked
        const char* box;
    };
    const Case cases[] = {
        {"",
         "Stan ilościowy (bieżący)",
         {"key MagCombo KEY_UP"},
         "",
         "Stan bieżący  (globalnie)",
         "<M 0><N 15><T VN >",
         900,
         "7",
         ""},
        {"",
         "Stan dyspoz. (bieżący)",
         {},
         "",
         "Stan dyspozyc. \r\n mag: 1.  Główny",
         "<M 1><N 16><T VN >",
         900,
         "4",
         ""},
        {"Kolumny standardowe", "JM/opakowanie", {}, "", "JM/op", "<M 1><N 23>", 690, "0", ""},
        {"Kolumny standardowe",
         "Nazwa towaru",
         {},
         "",
         "",
         "",
         0,
         nullptr,
         "Wybrana kolumna znajduje się już w tabeli. Wstawienie kolumny zostaje anulowane."},
        {"",
         "Wielkość sprzedaży  (z WZ/ZZ RO/ZO)",
         {"key MagCombo KEY_UP"},
         "-7",
         "Wielkość sprz. <T -7> - 03.01.2027",
         "<M 0><N 2><1 T -7><2 20270103><T VN >",
         1050,
         nullptr,
         ""},
        {"",
         "Wielkość sprzedaży  (z WZ/ZZ RO/ZO)",
         {},
         "5",
         "",
         "",
         0,
         nullptr,
         "Data „od” nie może być późniejsza od daty „do”."},
    };
    LiveTbl& l = *g4tbl(twGoodsTable);
    bool photographed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.tag);
        const int before = l.colCount;
        ib7seam::clearBoxes();
        if (*c.box) ib7seam::answer(IB7_OK);
        fr7seam::enable();
        if (*c.first)
            for (const char* s : emptyFirst) fr7seam::step(QStringLiteral("AddColParam ") + QString::fromLatin1(s));
        if (*c.first) fr7seam::step(QStringLiteral("AddColParam type SerText(0) ") + QString::fromLatin1(c.first));
        for (const char* s : c.steps) fr7seam::step(QStringLiteral("AddColParam ") + QString::fromLatin1(s));
        fr7seam::step(QStringLiteral("AddColParam command =OK"));
        QString caption;
        fr7seam::onShown([&](forms::Form& f) {
            caption = f.caption();
            if (photographed || !caption.contains(QStringLiteral("Wielkość"))) return;
            photographed = true;
            EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_addcolparam")).isEmpty());
        });
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=ADDCOL"), 0);
        forms::testing::settle();
        if (*c.sub) ASSERT_TRUE(clickPopupEntry(1, QString::fromUtf8(c.sub)));
        ASSERT_TRUE(clickPopupEntry(*c.sub ? 2 : 1, QString::fromUtf8(c.entry)));
        EXPECT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(caption, QStringLiteral("Parametry kolumny: ") + QString::fromUtf8(c.entry));
        fr7seam::disable();
        EXPECT_EQ(pm7Count(), 0);
        const QString box = ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title;
        EXPECT_EQ(box, QString::fromUtf8(c.box));
        if (*c.box) {
            EXPECT_EQ(l.colCount, before);
            continue;
        }
        ASSERT_EQ(l.colCount, before + 1);
        int col = 1;
        while (col <= l.colCount && l.cols[size_t(col)].tag != QString::fromUtf8(c.tag)) ++col;
        ASSERT_LE(col, l.colCount);
        const ColDef& added = l.cols[size_t(col)];
        EXPECT_EQ(added.title, QString::fromUtf8(c.title));
        EXPECT_EQ(added.width, c.width);
        forms::Grid& g = *twWindow()->DTable1;
        if (c.cell) EXPECT_EQ(g.cellText(g.fixedRows(), col), QString::fromUtf8(c.cell));
    }
    EXPECT_TRUE(photographed);
    toCell(*d, F_NAZWA);
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(*twWindow(), QStringLiteral("towary_computed_columns")).isEmpty());
}

// A row of the column pop-up chosen while the cell editor holds a typed name (the pop-up
// opened over the editor, as "=ADDCOL" would not: it finishes the row first): the name goes
// into the row and the row is written (its save question answered Yes) before the column's
// parameters window opens; the record's lock ends with the edit, so the other workstation
// may lock it.
TEST_F(TwLayout, APopUpRowOverATypedCellWritesTheRowFirst)
{
    dictionaryAndProducer();
    tradetest::seedWarehouses();
    mag4Reload(true);
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 2);
    tw_DefColumnMenu();
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    forms::Grid& g = *twWindow()->DTable1;
    toCell(*d, F_NAZWA);
    const std::int32_t rec = g4rowRecNo(twGoodsTable, g.fixedRows());
    ASSERT_GT(rec, 0);
    d->type(QStringLiteral("DTable"), 1, QStringLiteral("P"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rzed kolumna"));
    forms::testing::processEvents();
    ASSERT_TRUE(twWindow()->TEdit1->visible());
    EXPECT_NE(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(rec)), QStringLiteral("locked 0"));
    ib7seam::enable();
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AddColParam command =ANULUJ"));
    // What the parameters window finds when it opens: the questions asked, the edit's state.
    std::size_t asked = 0;
    int state = -1;
    fr7seam::onShown([&](forms::Form&) {
        asked = ib7seam::boxes().size();
        state = g4tbl(twGoodsTable)->editState;
    });
    pm7Show(QString(), twWindow()->left() + 3000, twWindow()->top() + 1500);
    forms::testing::settle();
    EXPECT_TRUE(ib7seam::boxes().empty()) << "the row goes on until the pop-up's row is chosen";
    ASSERT_TRUE(clickPopupEntry(1, QStringLiteral("Stan ilościowy (bieżący)")));
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    fr7seam::disable();
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(state, G4E_NONE);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Zakończenie edycji towaru, czy zapisać zmiany?")));
    EXPECT_FALSE(twWindow()->TEdit1->visible());
    EXPECT_EQ(g.cellText(g.fixedRows(), g4fieldCol(twGoodsTable, F_NAZWA)), QStringLiteral("Przed kolumna"));
    EXPECT_EQ(peer.ask(QStringLiteral("goods-read %1").arg(rec)), QStringLiteral("name Przed kolumna"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(rec)), QStringLiteral("locked 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    EXPECT_EQ(peer.finish(), 0);
}

namespace {

// Columns of the field with the Tags inserted before the grid's first scrolling column and
// painted.
void computedColumns(const QStringList& tags, int field = F_COMPUTED)
{
    for (const QString& tag : tags) {
        int col = tw_GoodsGrid()->fixedCols();
        ASSERT_GT(g4insCol(twGoodsTable, col, field, 900, tag, tag, true), 0) << tag.toStdString();
    }
    forms::testing::settle();
}
// The column of the live goods table that carries the Tag, 0 for none.
int tagColumn(const QString& tag)
{
    const LiveTbl& l = *g4tbl(twGoodsTable);
    for (int c = 1; c <= l.colCount; ++c)
        if (l.cols[size_t(c)].tag == tag) return c;
    return 0;
}

// A goods item's record fields by name.
QString dayNumber(const char* date) { return fm4dayNumber(fm4dateValue(QString::fromLatin1(date))); }

} // namespace

// The columns of the last delivery and of the lots, for goods with dated lots, with a lot
// without an expiry date, without any delivery, and in a group without stock: the texts
// painted in the grid; and the zeros hidden by the switch.
TEST_F(TwLayout, ComputedColumnsOfDeliveriesAndLots)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(4, d));
    const QString b = fl4.branchId;
    const int service = slow4findNr(b, 7, QStringLiteral("usługa"), 6);
    const int goodsGroup = slow4findNr(b, 7, QStringLiteral("towar"), 6);
    for (std::int32_t rec = 1; rec <= 4; ++rec)
        goodsFields(rec, {{"GRUPA", rec == 4 ? service : goodsGroup}, {"JEDNOSTKA", 1}, {"CENA", 12.0}});
    // Goods 1: two lots with expiry dates and a sold-out one that expires earlier; goods 2
    // a lot without an expiry date at its own price; goods 4 (a service) a lot too.
    // The goods program opens DOKUMENT read-only: reopened for writing the receipts.
    fl4close(hDokument);
    ASSERT_GT(dbf4openDokument(hDokument, 0), 0);
    tradetest::seedReceipt(1, 1, "PZ 7/2024",
                           {{1, 1, 5, 2, 0, 8.0}, {2, 1, 4, 0, 0, 8.0}, {3, 1, 6, 6, 0, 8.0}, {4, 2, 3, 0, 0, 12.0}},
                           42);
    tradetest::seedReceipt(2, 1, "PZ 8/2024", {{1, 4, 2, 0, 0, 5.0}}, 42);
    fl4close(hDokument);
    ASSERT_GT(dbf4openDokument(hDokument, 4), 0);
    const char* expiry[] = {"20270531", "20270430", "20270301", nullptr, nullptr};
    for (std::int32_t rec = 1; rec <= z4recCount(hTowPz); ++rec) {
        ASSERT_EQ(z4go(hTowPz, rec), 0);
        z4writeStr(expiry[rec - 1] ? dayNumber(expiry[rec - 1]) : QStringLiteral("99999"), hTowPz, 15);
    }
    z4flush(hTowPz);
    tradetest::append(
        hTowMag, {{"IDLAN", b}, {"IDM", 1}, {"IDT", 1}, {"ILOSC", 7.0}, {"DYSP", 7.0}, {"FLAGS", QStringLiteral("0")}});

    struct Case {
        int code;
        const char* kind;
        const char* text[4]; // goods 1 to 4
    };
    const QString lastReceipt = QStringLiteral("PZ %1/2024  z dnia: ") + fm4dateText(u"20240301")
        + QStringLiteral("\n\r ilość dost.: %2\n\r dost.: (7) Celuloza");
    const Case cases[] = {
        {51, "VC ", {"8,00", "12,00", "(brak)", "5,00"}},
        {52, "VC ", {"(7) Celuloza", "(7) Celuloza", "(brak danych)", "(7) Celuloza"}},
        {53, "VC ", {"", "", "(brak danych)", ""}}, // the receipts checked below
        {54, "VC ", {"33,3%", "0%", "", "(nd)"}}, // (1 - 8 / 12) x 100
        {55, "VC ", {"50%", "0%", "", "(nd)"}}, // (12 / 8 - 1) x 100
        {56, "VN ", {"7/0/0", "3/0/0", "0/0/0", "(nd)"}},
        {57, "VC ", {"30.04.2027", "", "", ""}},
        {15, "VN ", {"7", "0", "0", "(nd)"}},
    };
    forms::Grid& g = *twWindow()->DTable1;
    auto tagOf = [](int code, const char* kind) {
        return QStringLiteral("<M 0><N %1><T %2>").arg(code).arg(QString::fromLatin1(kind));
    };
    QStringList tags{tagOf(60, "VC ")};
    for (const Case& c : cases) tags << tagOf(c.code, c.kind);
    ASSERT_NO_FATAL_FAILURE(computedColumns(tags));
    const int restCol = tagColumn(tags[0]);
    for (bool hideZeros : {false, true}) {
        evntO[0] = nullptr; // no menu item sent it
        if (hideZeros) tw_Command(QStringLiteral("MENU_HIDE0"), 0);
        forms::testing::settle();
        EXPECT_EQ(twHookState().hideZeros, hideZeros);
        for (const Case& c : cases)
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(std::to_string(c.code) + " goods " + std::to_string(i + 1) + (hideZeros ? " hidden" : ""));
                const QString text = g.cellText(g.fixedRows() + i, tagColumn(tagOf(c.code, c.kind)));
                QString want = QString::fromUtf8(c.text[i]);
                if (c.code == 53 && i != 2) want = lastReceipt.arg(i == 3 ? 8 : 7).arg(i == 0 ? 6 : i == 1 ? 3 : 2);
                if (hideZeros && want == QLatin1String("0")) want.clear();
                EXPECT_EQ(text, want);
            }
    }
    // The stock with expiry dates: the unsold remainders of the runs of one expiry day.
    const QString rests[] = {QStringLiteral(" (3 x 31.05.2027) (4 x 30.04.2027)"), QStringLiteral(" (3 x ?)"),
                             QString(), QStringLiteral(" (2 x ?)")};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.cellText(g.fixedRows() + i, restCol), rests[i]) << i;
}

// The storage place and the minimum stock typed for the column's warehouse (a column of
// all warehouses stores neither), the picked list's price typed on the goods table, and
// a group change between a group with and without stock rewriting the stock records'
// flags.
TEST_F(TwLayout, WarehouseCellsTypedAndGroupChangesFlagTheStock)
{
    fbm7load();
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(2, d));
    const QString b = fl4.branchId;
    const int kg = slow4findNr(b, 3, QStringLiteral("kg."), 6);
    const int goodsGroup = slow4findNr(b, 7, QStringLiteral("towar"), 6);
    ASSERT_GT(
        slow4addEntry(b, 7, QStringLiteral("Chemia"), QString(), QString(), QString(), false, QString(), QString()), 0);
    slow4reload();
    goodsFields(1, {{"JEDNOSTKA", kg}, {"GRUPA", goodsGroup}, {"FLAGS", QStringLiteral("0")}});
    goodsFields(2, {{"GRUPA", goodsGroup}, {"FLAGS", QStringLiteral("2")}}); // a kit
    std::int32_t stock[3] = {};
    for (auto [goods, warehouse, flags] : {std::tuple{1, 1, "0"}, std::tuple{1, 2, "0"}, std::tuple{2, 1, "7"}})
        stock[goods == 2 ? 2 : warehouse - 1] = tradetest::append(
            hTowMag, {{"IDLAN", b}, {"IDM", warehouse}, {"IDT", goods}, {"FLAGS", QString::fromLatin1(flags)}});
    ASSERT_NO_FATAL_FAILURE(computedColumns({QStringLiteral("<M 1><N 14><T VC >")}, F_LOCATION));
    ASSERT_NO_FATAL_FAILURE(computedColumns({QStringLiteral("<M 1><N 17><T VN >")}, F_MINSTOCK));
    ASSERT_NO_FATAL_FAILURE(computedColumns({QStringLiteral("<M 0><N 58><T VŁ >")}, F_LISTPRICE));
    forms::Grid& g = *twWindow()->DTable1;
    const int row = g.fixedRows();
    auto write = [&] {
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
    };
    struct Typed {
        int field;
        const char* typed;
        const char* cell; // after the row is written and painted again
        const char* location;
        double minimum;
    };
    const Typed typed[] = {
        {F_LOCATION, "A-12", "A-12", "A-12", 0},
        {F_MINSTOCK, "-1,5", "1,50", "A-12", 1.5}, // the unit's two decimals, no sign
        {F_LISTPRICE, "4,50", "", "A-12", 1.5}, // no picked list shown: not editable, nothing kept
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        typeCell(*d, t.field, QString::fromUtf8(t.typed));
        ASSERT_NO_FATAL_FAILURE(write());
        EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, t.field)), QString::fromUtf8(t.cell));
        ASSERT_EQ(z4go(hTowMag, stock[0]), 0);
        EXPECT_EQ(z4readStr(hTowMag, 7), QString::fromUtf8(t.location));
        EXPECT_NEAR(z4readDouble(hTowMag, 6), t.minimum, 1e-9);
        ASSERT_EQ(z4go(hTowMag, stock[1]), 0);
        EXPECT_EQ(z4readStr(hTowMag, 7), QString());
    }
    // The location column switched to all warehouses: it shows and stores nothing.
    const QString all = QStringLiteral("<M 0><N 14><T VC >");
    int col = g4fieldCol(twGoodsTable, F_LOCATION);
    ASSERT_TRUE(g4setCol(twGoodsTable, col, F_LOCATION, 900, all, all, true));
    forms::testing::settle();
    EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_LOCATION)), QString());
    typeCell(*d, F_LOCATION, QStringLiteral("B-7"));
    ASSERT_NO_FATAL_FAILURE(write());
    ASSERT_EQ(z4go(hTowMag, stock[0]), 0);
    EXPECT_EQ(z4readStr(hTowMag, 7), QStringLiteral("A-12"));

    // Group changes: the stock records' flags written only when one of the two groups
    // keeps no stock (the digit 4 for a kit, 1 for no stock).
    struct Change {
        int row;
        const char* group;
        const char* flags; // of every stock record of the goods item
    };
    const Change changes[] = {{0, "us", "1"}, {0, "tow", "0"}, {1, "Che", "7"}, {1, "us", "5"}, {1, "Che", "4"}};
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.group) + std::to_string(c.row));
        typeCell(*d, F_GROUPNAME, QString::fromUtf8(c.group), row + c.row);
        ib7seam::answer(IB7_YES);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        for (int i = c.row ? 2 : 0; i <= (c.row ? 2 : 1); ++i) {
            ASSERT_EQ(z4go(hTowMag, stock[i]), 0);
            EXPECT_EQ(z4readStr(hTowMag, 9), QString::fromLatin1(c.flags)) << i;
        }
    }
}

// The price and quantity typed while the grid shows a picked list: converted as typed,
// kept in the list's records (the goods table untouched) and shown again when the rows
// are painted anew.
TEST_F(TwLayout, PickedListPriceAndQuantityTyped)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(2, d));
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    for (std::int32_t rec : {1, 2})
        tradetest::append(hThTmp,
                          {{"IDLAN", fl4.branchId},
                           {"IDT", rec},
                           {"THREC", rec},
                           {"NAZWA", QStringLiteral("Towar %1").arg(rec, 2, 10, QLatin1Char('0'))}});
    // The list in the grid in its own order with its names, prices and quantities, the
    // last two computed fields open to typing there (on the goods table they are not), as
    // the grid's switch to a list leaves it.
    u4setField(hThTmp, F_LISTPRICE, QStringLiteral("VŁ "), 0, QString());
    u4setField(hThTmp, F_LISTQTY, QStringLiteral("VN "), 0, QString());
    u4newTblDef(hThTmp, 1, 1, 0, QStringLiteral("Wybrane towary"));
    u4addCol(4, 1800, QStringLiteral("Nazwa"), QString());
    u4addColTag(F_LISTPRICE, QStringLiteral("<M 0><N 58><T VŁ >"), 900, QStringLiteral("Cena"), QString());
    u4addColTag(F_LISTQTY, QStringLiteral("<M 0><N 59><T VN >"), 900, QStringLiteral("Ilość"), QString());
    z4top(hThTmp);
    std::int16_t def = 1;
    g4detach(twGoodsTable);
    twGoodsTable = u4paintTable(hThTmp, twWindow()->DTable1, def, G4K_FILE);
    ASSERT_GT(twGoodsTable, 0);
    QString byName = QStringLiteral("TTNAZ");
    z4setRange(hThTmp, RANGE_NONE, byName, QString(), QString());
    forms::testing::settle();
    forms::Grid& g = *twWindow()->DTable1;
    const int row = g.fixedRows();
    ASSERT_EQ(g4rowRecNo(twGoodsTable, row), 1);
    ASSERT_EQ(g4rowRecNo(twGoodsTable, row + 1), 2);
    ib7seam::clearBoxes();
    struct Case {
        int row, field;
        const char* typed;
        const char* cell; // once typed, and after the repaint
        double price[2], qty[2]; // of the list's two records once the row is left
    };
    const Case cases[] = {
        {0, F_LISTPRICE, "4,5", "4,50", {4.5, 0}, {0, 0}},
        {0, F_LISTQTY, "12,125", "12,125", {4.5, 0}, {12.125, 0}},
        {1, F_LISTQTY, "3", "3", {4.5, 0}, {12.125, 3}},
        {0, F_LISTPRICE, "1234.5", "1 234,50", {1234.5, 0}, {12.125, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeCell(*d, c.field, QString::fromUtf8(c.typed), row + c.row);
        EXPECT_EQ(g.cellText(row + c.row, g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
        d->key(QStringLiteral("DTable"), 1, c.row ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
        for (std::int32_t rec : {1, 2}) {
            ASSERT_EQ(z4go(hThTmp, rec), 0);
            EXPECT_NEAR(z4readDouble(hThTmp, 7), c.price[rec - 1], 1e-9) << rec;
            EXPECT_NEAR(z4readDouble(hThTmp, 6), c.qty[rec - 1], 1e-9) << rec;
        }
        // Both rows painted again from their records.
        for (std::int32_t rec : {1, 2}) ASSERT_GT(g4paintRow(twGoodsTable, rec, row + rec - 1), 0);
        forms::testing::settle();
        EXPECT_EQ(g.cellText(row + c.row, g4fieldCol(twGoodsTable, c.field)), QString::fromUtf8(c.cell));
    }
    for (const auto& b : ib7seam::boxes()) ADD_FAILURE() << b.title.toStdString();
    for (std::int32_t rec : {1, 2}) {
        ASSERT_EQ(z4go(hTowHurt, rec), 0);
        EXPECT_EQ(z4readDouble(hTowHurt, F_CENA), 0.0);
    }
}

// A period of days before the day shown follows the clock across a month's and a year's
// end: the sales quantity counts the lines of those days only.
TEST_F(TwLayout, RelativePeriodsFollowTheDayShown)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(1, d));
    const struct {
        const char* day;
        double qty;
    } sales[]
        = {{"20261226", 1}, {"20261227", 2}, {"20270103", 100}, {"20270223", 1000}, {"20270224", 20}, {"20270303", 40}};
    int idf = 0;
    for (const auto& s : sales)
        tradetest::append(hTowDok,
                          {{"IDLAN", fl4.branchId},
                           {"IDF", ++idf},
                           {"POZ", 1},
                           {"IDT", 1},
                           {"IDM", 1},
                           {"CDATA", int(fm4dateValue(QString::fromLatin1(s.day)))},
                           {"ILOSC", s.qty},
                           {"RDOK", QStringLiteral("W")},
                           {"PM", QStringLiteral("-H")}});
    const QString tag = QStringLiteral("<M 0><N 2><1 T -7><2 T 0><T VN >");
    ASSERT_NO_FATAL_FAILURE(computedColumns({tag}));
    forms::Grid& g = *twWindow()->DTable1;
    for (const auto& [today, sold] : {std::pair{QDate(2027, 3, 3), "60"}, std::pair{QDate(2027, 1, 3), "102"}}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        sysclock::setNow(QDateTime(today, QTime(9, 0)));
        tw_RefreshGrid();
        forms::testing::settle();
        EXPECT_EQ(g.cellText(g.fixedRows(), tagColumn(tag)).section(QLatin1Char('\n'), 0, 0),
                  QString::fromLatin1(sold));
    }
}

// The own fields of the lookup lists: a stock record's warehouse name and a contractor
// marked as a producer, as the lists ask for them.
TEST_F(TwLayout, LookupListFieldsOfStockAndContractors)
{
    dictionaryAndProducer();
    tradetest::seedWarehouses();
    const QString b = fl4.branchId;
    struct Case {
        dbHndl* table;
        int id; // the warehouse of a stock record, the contractor's id
        const char* typ; // the contractor's kind
        int field;
        const char* text;
    };
    const Case cases[] = {
        {&hTowMag, 2, "", 21, "Sklep"},     {&hTowMag, 99, "", 21, "?+z4readJ(TmHndl,TmIdm)"},
        {&hTowMag, 2, "", 20, ""},          {&hOsoby, 50, "--P-", 31, " prod"},
        {&hOsoby, 51, "--p-", 31, " prod"}, {&hOsoby, 52, "----", 31, ""},
        {&hOsoby, 53, "--P-", 30, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.table == &hTowMag)
            ASSERT_GT(tradetest::append(hTowMag, {{"IDLAN", b}, {"IDM", c.id}, {"IDT", 1}}), 0);
        else
            ASSERT_GT(tradetest::append(hOsoby, {{"IDLAN", b}, {"IDDK", c.id}, {"TYP", QString::fromLatin1(c.typ)}}),
                      0);
        int16 code = EVNT_VFIELD_READ, source = EVSRC_GENERAL, handle = *c.table, result = -1;
        evntI[2] = int16(c.field);
        evntS[1] = QStringLiteral("?");
        twHook(code, source, handle, result);
        EXPECT_EQ(evntS[1], QString::fromLatin1(c.text));
        EXPECT_EQ(result, 0);
    }
}

// The goods export: without the exporting company its box and nothing else; on the goods
// table the criteria window comes first (cancelled: nothing); the picked list the grid
// shows is written with the stock of the warehouse chosen in the parameters window that
// shows only its warehouse list, of all warehouses, or not at all when cancelled.
TEST_F(TwLayout, GoodsExportWithTheWarehouseChosen)
{
    // The company table of the data folder: made in the start's passes (which close every
    // table), empty until the suite's manager fills it.
    ASSERT_GT(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
    fl4close(hFirmy);
    int passes = 0;
    while (tw_OpenTables(QString()) != 0) ASSERT_LT(++passes, 60);
    fbm7load();
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(2, d));
    const QString b = fl4.branchId;
    for (auto [warehouse, qty] : {std::pair{1, 5.0}, std::pair{2, 3.0}})
        tradetest::append(hTowMag,
                          {{"IDLAN", b},
                           {"IDM", warehouse},
                           {"IDT", 1},
                           {"ILOSC", qty},
                           {"DYSP", qty},
                           {"FLAGS", QStringLiteral("0")}});
    const QString out = dir.path() + QStringLiteral("/EKSPORT");
    ASSERT_TRUE(QDir().mkpath(out));
    auto exportFiles = [&] { return QDir(out).entryList(QDir::Files); };
    auto runExport = [] {
        ib7seam::clearBoxes();
        evntO[0] = nullptr;
        tw_Command(QStringLiteral("=EXPORT"), 0);
        forms::testing::settle();
    };
    fr7seam::enable();
    runExport();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Brak danych firmy eksportującej")));
    EXPECT_TRUE(fr7seam::shown().empty());

    ASSERT_GT(dbf4openFirmy(hFirmy, 0), 0);
    firm4InitTable();
    fl4close(hFirmy);
    fr7seam::step(QStringLiteral("SelForm key selText(0) KEY_F12"));
    runExport(); // the company loaded; the criteria window cancelled
    EXPECT_TRUE(ib7seam::boxes().empty());
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Kryteria wyboru towarów"));
    EXPECT_TRUE(exportFiles().isEmpty());

    // A picked list of the two goods items shown in the grid.
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    for (std::int32_t rec : {1, 2})
        tradetest::append(hThTmp,
                          {{"IDLAN", b},
                           {"IDT", rec},
                           {"THREC", rec},
                           {"NAZWA", QStringLiteral("Towar %1").arg(rec, 2, 10, QLatin1Char('0'))}});
    std::int16_t def = 1;
    twGoodsTable = u4paintTable(hThTmp, twWindow()->DTable1, def, G4K_FILE);
    ASSERT_GT(twGoodsTable, 0);
    struct Case {
        const char* step; // before "=OK", "" for none
        const char* line; // the file's warehouse line, nullptr for no file
        const char* stock; // goods 1's
    };
    const Case cases[] = {
        {"", " Stany dla magazynu: (1) Główny", "5"},
        {"key MagCombo KEY_UP", " Stany globalne, dla wszystkich magazynów.", "8"},
        {"key MagCombo KEY_DOWN", " Stany dla magazynu: (2) Sklep", "3"},
        {"command =ANULUJ", nullptr, ""},
    };
    bool photographed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        fr7seam::enable();
        if (*c.step) fr7seam::step(QStringLiteral("AddColParam ") + QString::fromLatin1(c.step));
        fr7seam::step(QStringLiteral("AddColParam command =OK"));
        fr7seam::onShown([&](forms::Form& f) {
            EXPECT_FALSE(f.get<forms::Panel3D>(QStringLiteral("Panel"), 1)->visible());
            EXPECT_FALSE(f.get<forms::Panel3D>(QStringLiteral("Panel"), 3)->visible());
            EXPECT_NEAR(f.left() + f.width() / 2, forms::Screen::width() / 2, 30);
            if (!photographed)
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_export_warehouse")).isEmpty());
            photographed = true;
        });
        const QStringList before = exportFiles();
        ib7seam::answer(IB7_OK, out); // the folder of the exchange files
        runExport();
        ASSERT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Magazyn dla stanów eksportowanych towarów"));
        fr7seam::disable();
        QStringList added = exportFiles();
        for (const QString& n : before) added.removeAll(n);
        if (!c.line) {
            EXPECT_TRUE(added.isEmpty());
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        QFile file(out + QLatin1Char('/') + added[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = cp1250::toUnicode(file.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line)));
        int rows = 0;
        for (const QString& line : lines) {
            if (!line.contains(QStringLiteral("|Towar 0"))) continue;
            ++rows;
            if (line.contains(QStringLiteral("|Towar 01")))
                EXPECT_EQ(line.section(QLatin1Char('|'), 8, 8).trimmed(), QString::fromLatin1(c.stock))
                    << line.toStdString();
        }
        EXPECT_EQ(rows, 2);
    }
    EXPECT_TRUE(photographed);
    EXPECT_NE(hThTmp, 0); // the list the grid shows stays open
}

// Every column code's default title and width as the parameters window shows them: the
// period or day of the date boxes, " (globalnie)" for the stock columns of every
// warehouse, the chosen warehouse's text up to its "(" for codes up to 18 only; and the
// column each code inserts when the window is confirmed: its field, title, width and Tag
// (the warehouse id, the code, the dates as stored, the kind).
TEST_F(TwLayout, EveryColumnCodesTitleAndWidth)
{
    fbm7load();
    std::unique_ptr<forms::testing::FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(stockGoodsShown(1, d));
    ib7seam::clearBoxes();
    AddColParam w;
    w.load();
    w.SerText[0]->setText(QStringLiteral("01.03.2027"));
    w.SerText[2]->setText(QStringLiteral("03.03.2027"));
    const QString period = QStringLiteral("01.03.2027 - 03.03.2027"), day = QStringLiteral("01.03.2027");
    const QString period2 = QStringLiteral("<1 20270301><2 20270303>"), day1 = QStringLiteral("<1 20270301>");
    struct Case {
        int code;
        QString title;
        int width;
        QString tag; // after the warehouse's "<M id>"
        int field;
    };
    const Case cases[] = {
        {1, "Wartość ", 900, "<N 1><T VN >", 52},
        {2, "Wielkość sprz. " + period, 1050, "<N 2>" + period2 + "<T VN >", 52},
        {3, "Wart. sprz. w cen.zak. " + period, 1050, "<N 3>" + period2 + "<T VN >", 52},
        {4, "Wart. sprz. w cen.sprz." + period, 1200, "<N 4>" + period2 + "<T VN >", 52},
        {5, "Zysk ze sprz. " + period, 1200, "<N 5>" + period2 + "<T VN >", 52},
        {6, "Wartość " + day, 900, "<N 6>" + day1 + "<T VN >", 52},
        {7, "Ostatnia cena zakupu", 900, "<N 7><T VN >", 52},
        {11, "Ostatni dostawca", 900, "<N 11><T VC >", 52},
        {12, "Dane ostatniej PZ", 900, "<N 12><T VC >", 52},
        {13, "Dane ostatniej WZ", 900, "<N 13><T VC >", 52},
        {14, "Lokalizacja", 1200, "<N 14><T VC >", 46},
        {15, "Stan bieżący  (globalnie)", 900, "<N 15><T VN >", 52},
        {16, "Stan dyspozyc.  (globalnie)", 900, "<N 16><T VN >", 52},
        {17, "Stan minimalny ", 930, "<N 17><T VN >", 48},
        {18, "Stan " + day, 900, "<N 18>" + day1 + "<T VN >", 52},
        {20, "Nazwa towaru (usługi)", 2400, "<N 20>", 4},
        {21, "Numer towaru (usługi)", 800, "<N 21>", 3},
        {22, "JM", 500, "<N 22>", 36},
        {23, "JM/op", 700, "<N 23>", 19},
        {24, "Grupa towaru (usługi)", 800, "<N 24>", 54},
        {25, "% Marża PZ", 600, "<N 25>", 20},
        {26, "Sta- wka VAT", 500, "<N 26>", 38},
        {27, "Kod SWW", 1000, "<N 27>", 8},
        {28, "S", 200, "<N 28>", 16},
        {29, "Cena hurt. netto", 900, "<N 29>", 9},
        {30, "Cena hurt. brutto", 900, "<N 30>", 10},
        {31, "Cena detal. netto", 900, "<N 31>", 11},
        {32, "Cena detal. brutto", 900, "<N 32>", 12},
        {33, "Opis", 900, "<N 33>", 24},
        {34, "", 1200, "<N 34>", 28}, // the optional fields' captions: none defined
        {35, "Producent", 1200, "<N 35>", 55},
        {36, "", 1200, "<N 36>", 27},
        {37, "Kod kreskowy", 1400, "<N 37>", 21},
        {38, "hurt. / detal. %", 660, "<N 38>", 51},
        {39, "Cena katalog.", 900, "<N 39>", 13},
        {40, "Rok prod.", 600, "<N 40>", 15},
        {41, "Sposób księg. zakupu", 720, "<N 41>", 58},
        {42, "kg/JM", 750, "<N 42>", 23},
        {45, "", 900, "<N 45>", 29},
        {46, "", 900, "<N 46>", 30},
        {47, "", 900, "<N 47>", 31},
        {48, "", 900, "<N 48>", 32},
        {49, "", 900, "<N 49>", 33},
        {51, "Ostatnia cena zakupu (glob.)", 900, "<N 51><T VC >", 52},
        {52, "Ostatni dostawca (glob.)", 2000, "<N 52><T VC >", 52},
        {53, "Dane ostatniej PZ (glob.)", 2400, "<N 53><T VC >", 52},
        {54, "Marża % (z ostatniej dostawy)", 900, "<N 54><T VC >", 52},
        {55, "Narzut % (z ostatniej dostawy)", 900, "<N 55><T VC >", 52},
        {56, "Stan glob. G/F/P", 900, "<N 56><T VN >", 52},
        {57, "Min.data ważności", 990, "<N 57><T VC >", 52},
        {58, "Cena w schowku", 900, "<N 58><T VŁ >", 49},
        {59, "Ilość w schowku", 750, "<N 59><T VN >", 50},
        {60, "Stan z datami ważności", 1500, "<N 60><T VC >", 52},
    };
    const int p = forms::Screen::twipsPerPixelY();
    for (bool warehouse : {false, true}) {
        w.MagCombo->setListIndex(warehouse ? 1 : 0);
        const QString ending = w.MagCombo->text().section(QLatin1Char('('), 0, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (warehouse ? " with a warehouse" : ""));
            QString title = c.title;
            if (warehouse && c.code <= 18)
                title = title.remove(QStringLiteral(" (globalnie)")) + QStringLiteral("\r\n mag: ") + ending;
            EXPECT_EQ(tw_ColTitle(w, c.code), title);
            EXPECT_EQ(w.AddOpis->text(), title);
            EXPECT_EQ(w.AddScroll->value(), c.width / p);
            // Confirmed in the window: a stored field's column shown already is taken
            // out first (it would be refused), the inserted one again after the checks.
            for (int shown; (shown = g4fieldCol(twGoodsTable, c.field)) > 0;)
                ASSERT_GT(g4delCol(twGoodsTable, shown, true), 0);
            fr7seam::enable();
            fr7seam::step(QStringLiteral("AddColParam command =OK"));
            ASSERT_TRUE(tw_ColParamShow(w, QStringLiteral("Kolumna"), c.code, 600, 600));
            fr7seam::disable();
            tw_InsertColumn(w);
            evntO[0] = nullptr;
            evntF[0] = nullptr;
            int col = g4fieldCol(twGoodsTable, c.field);
            ASSERT_GT(col, 0);
            const ColDef& added = g4tbl(twGoodsTable)->cols[size_t(col)];
            EXPECT_EQ(added.tag, QStringLiteral("<M %1>").arg(warehouse ? 1 : 0) + c.tag);
            EXPECT_EQ(added.title, title);
            EXPECT_EQ(added.width, c.width / p * p);
            ASSERT_GT(g4delCol(twGoodsTable, col, true), 0);
        }
    }
    EXPECT_TRUE(w.MagCombo->text().startsWith(QStringLiteral("1.")));
    for (const auto& b : ib7seam::boxes()) // none of the refusals
        EXPECT_FALSE(b.title.startsWith(QStringLiteral("Wybrana kolumna"))
                     || b.title.startsWith(QStringLiteral("Nie można już")))
            << b.title.toStdString();
    w.unload();
}

// The parameters window stacks the panels shown from the top, fits itself around them and
// the buttons, moves up by its height and 240 twips when it would reach below the screen,
// and widens the title box with the width value up to 2385 twips.
TEST_F(TwLayout, ColumnParametersWindowLayout)
{
    fbm7load();
    AddColParam w;
    w.load();
    // No warehouse list prepared: only the entry for all of them, chosen by nobody.
    EXPECT_EQ(w.MagCombo->listCount(), 1);
    EXPECT_EQ(w.MagCombo->list(0), QStringLiteral("(wyszystkie magazyny)"));
    EXPECT_EQ(w.MagCombo->listIndex(), -1);
    const int p = forms::Screen::twipsPerPixelY();
    struct Case {
        bool period, warehouse;
        int top; // the window's top asked, -1 the screen's bottom less 300 twips
    };
    for (const Case& c : {Case{true, true, 600}, Case{false, false, 600}, Case{false, true, -1}}) {
        SCOPED_TRACE(std::to_string(c.period) + std::to_string(c.warehouse) + std::to_string(c.top));
        w.Panel[1]->setVisible(c.period);
        w.Panel[2]->setVisible(c.warehouse);
        const int top = c.top < 0 ? forms::Screen::height() - 300 : c.top;
        w.move(600, top);
        w.show(0);
        forms::testing::settle();
        int y = 75;
        for (int i = 1; i <= 3; ++i) {
            if (!w.Panel[size_t(i)]->visible()) continue;
            EXPECT_EQ(w.Panel[size_t(i)]->top(), y) << i;
            y += w.Panel[size_t(i)]->height() + 2 * p;
        }
        const int buttons = w.msgFBut1->top() + w.msgFBut1->height() + 3 * p;
        EXPECT_EQ(w.Panel[0]->height(), std::max(y + 3 * p, buttons));
        EXPECT_EQ(w.scaleHeight(), w.Panel[0]->height());
        EXPECT_EQ(w.scaleWidth(), w.Panel[0]->width() + w.msgFBut->width());
        EXPECT_EQ(w.top(), c.top < 0 ? top - w.height() - 240 : top);
        if (c.period)
            EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("towary_addcolparam_all")).isEmpty());
        w.hide();
    }
    for (const auto& [value, width] :
         {std::pair{60, 60 * p + 210}, std::pair{144, 144 * p + 210}, std::pair{145, 2385}, std::pair{500, 2385}}) {
        w.AddScroll->setValue(value);
        EXPECT_EQ(w.AddOpis->width(), width) << value;
    }
    // The pointer moving over the window's own surface (the button column below the two
    // buttons) hides the shown help balloon after a short delay.
    w.show(0);
    forms::testing::settle();
    fh7setBalloonDelay(1000);
    tim7delAction(QStringLiteral("FH7HIDE"));
    const auto hidePending = [] {
        for (int i = 0; i < tim7pendingCount(); ++i)
            if (tim7pendingText(i) == QLatin1String("FH7HIDE")) return true;
        return false;
    };
    ASSERT_FALSE(hidePending());
    forms::testing::FormDriver d(w);
    const QPoint bare(forms::Screen::toPixelsX(w.scaleWidth()) - 4, forms::Screen::toPixelsY(w.scaleHeight()) - 4);
    d.dragAt(bare, bare - QPoint(3, 3), Qt::LeftButton);
    forms::testing::settle();
    EXPECT_TRUE(hidePending());
    tim7delAction(QStringLiteral("FH7HIDE"));
    w.unload();
}

// Renaming asks only for goods on a document, once an edit: No refuses the name and asks
// again at the next typing, Yes lets the edit go on without a second question.
TEST_F(TwLayout, RenamingGoodsWithMovesAsksOncePerEdit)
{
    fbm7load();
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsShown(2, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    const int col = g4fieldCol(twGoodsTable, F_NAZWA);
    auto rename = [&](const char* text, ib7Answer answer) {
        ib7seam::clearBoxes();
        if (answer != 0) ib7seam::answer(answer); // the question expected
        toCell(*d, F_NAZWA);
        d->type(QStringLiteral("DTable"), 1, QString::fromLatin1(text).left(1));
        // After the question the cell editor is clicked again: Esc after No, else the rest
        // typed at its end.
        if (twWindow()->TEdit1->visible() && answer == IB7_NO) {
            d->click(QStringLiteral("TEdit"), 1);
            d->key(QStringLiteral("TEdit"), 1, Qt::Key_Escape);
        } else if (twWindow()->TEdit1->visible()) {
            d->click(QStringLiteral("TEdit"), 1);
            d->key(QStringLiteral("TEdit"), 1, Qt::Key_End);
            if (text[1]) d->type(QStringLiteral("TEdit"), 1, QString::fromLatin1(text + 1));
            d->key(QStringLiteral("TEdit"), 1, Qt::Key_Return);
        }
        forms::testing::settle();
        QStringList titles;
        for (const ib7seam::Box& b : ib7seam::boxes()) titles << b.title;
        return titles;
    };
    const QString question = QStringLiteral(
        "Dany towar/usługa figuruje już na jakimś dokumencie. Nie powinno zmieniać się jego nazwy. Czy kontynuować?");
    // No movement: nothing asked.
    EXPECT_TRUE(rename("Zeszyt", 0).isEmpty());
    EXPECT_EQ(g.cellText(g.fixedRows(), col), QStringLiteral("Zeszyt"));
    ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    documentLine("0000001");
    EXPECT_EQ(rename("Blok", IB7_NO), QStringList{question});
    EXPECT_EQ(g.cellText(g.fixedRows(), col), QStringLiteral("Zeszyt"));
    EXPECT_EQ(rename("Blok", IB7_YES), QStringList{question});
    EXPECT_EQ(g.cellText(g.fixedRows(), col), QStringLiteral("Blok"));
    EXPECT_TRUE(rename("Blok A5", 0).isEmpty());
    EXPECT_EQ(g.cellText(g.fixedRows(), col), QStringLiteral("Blok A5"));
    ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    ASSERT_EQ(z4go(hTowHurt, 1), 0);
    EXPECT_EQ(z4readStr(hTowHurt, F_NAZWA), QStringLiteral("Blok A5"));
}

// New rows: a name without a number gets a generated one while automatic numbering is on
// and is refused with a beep and no box while it is off; a changed row left with No keeps
// its record.
TEST_F(TwLayout, NewRowsNumberedOrRefusedAndChangesDropped)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    const std::int32_t before = z4recCount(hTowHurt);
    auto newRow = [&](const char* name) {
        ib7seam::clearBoxes();
        toCell(*d, F_NAZWA);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        const int row = g.row();
        typeCell(*d, F_NAZWA, QString::fromLatin1(name), row);
        ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        return row;
    };
    const int row = newRow("Nowy towar");
    ASSERT_EQ(z4recCount(hTowHurt), before + 1);
    ASSERT_EQ(z4go(hTowHurt, before + 1), 0);
    const QString number = z4readStr(hTowHurt, F_NRT);
    EXPECT_FALSE(number.isEmpty());
    EXPECT_NE(number, QStringLiteral("N01"));
    EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_NRT)).trimmed(), number);
    EXPECT_EQ(g.cellText(row, g4fieldCol(twGoodsTable, F_IDT)).trimmed(), z4readStr(hTowHurt, F_IDT));

    twHookState().autoNumber = false;
    newRow("Drugi towar");
    EXPECT_EQ(z4recCount(hTowHurt), before + 1); // not written
    ASSERT_EQ(ib7seam::boxes().size(), 1u); // only the leaving question
    EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);

    // The refused row stays empty until the grid is shown again.
    tw_RefreshGrid();
    forms::testing::settle();
    const int name = g4fieldCol(twGoodsTable, F_NAZWA);
    int first = g.fixedRows();
    while (first < g.rows() && g.cellText(first, name) != QLatin1String("Towar 01")) ++first;
    ASSERT_LT(first, g.rows());
    ib7seam::clearBoxes();
    typeCell(*d, F_NAZWA, QStringLiteral("Inna nazwa"), first);
    ib7seam::answer(IB7_NO);
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Zakończenie edycji towaru, czy zapisać zmiany?")));
    ASSERT_EQ(z4go(hTowHurt, 1), 0);
    EXPECT_EQ(z4readStr(hTowHurt, F_NAZWA), QStringLiteral("Towar 01"));
    EXPECT_EQ(g.cellText(first, name), QStringLiteral("Towar 01"));
}

// F5 on a row: a kit and goods on a document are not deleted (their boxes), a plain item
// is; its restore is refused without a word while another item carries its name.
TEST_F(TwLayout, DeleteAndRestoreRules)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(3, d, 1);
    auto setText = [](std::int32_t rec, int field, const QString& text) {
        ASSERT_EQ(z4go(hTowHurt, rec), 0);
        z4writeStr(text, hTowHurt, field);
        z4flush(hTowHurt);
    };
    setText(2, F_FLAGS, QStringLiteral("2")); // a kit
    documentLine("0000003");
    forms::Grid& g = *twWindow()->DTable1;
    auto f5 = [&](std::int32_t rec) {
        ib7seam::clearBoxes();
        toCell(*d, F_NAZWA, g.fixedRows() + int(rec) - 1);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        QStringList titles;
        for (const ib7seam::Box& b : ib7seam::boxes()) titles << b.title;
        EXPECT_EQ(z4go(hTowHurt, rec), 0);
        return titles;
    };
    EXPECT_EQ(f5(2),
              QStringList{QStringLiteral(
                  "Nie można skasować tego towaru/usługi, gdyż jest on kompletem lub składnikiem kompletu.")});
    EXPECT_FALSE(z4deleted(hTowHurt));
    EXPECT_EQ(f5(3),
              QStringList{QStringLiteral(
                  "Nie można skasować tego towaru/usługi, gdyż figuruje już on na jakimś dokumencie...")});
    EXPECT_FALSE(z4deleted(hTowHurt));
    EXPECT_TRUE(f5(1).isEmpty());
    EXPECT_TRUE(z4deleted(hTowHurt));
    // Another workstation gives item 2 the deleted item's name: no restore, no box.
    setText(2, F_NAZWA, QStringLiteral("Towar 01"));
    EXPECT_TRUE(f5(1).isEmpty());
    EXPECT_TRUE(z4deleted(hTowHurt));
    setText(2, F_NAZWA, QStringLiteral("Towar 02"));
    EXPECT_TRUE(f5(1).isEmpty());
    EXPECT_FALSE(z4deleted(hTowHurt));
}

// What the goods edits hand to the operations log, with the log switched on and its table
// open: an edit begun and written, a price refused, a deletion and a restore, a new row
// begun and one refused; each text with the goods item's number and name, but the two of
// new rows.
TEST_F(TwLayout, GoodsEditsHandTheirTextsToTheOperationsLog)
{
    // The log's table made in the start's passes (which close every table).
    dbHndl log = 0;
    ASSERT_GT(tradetest::openInPasses([&log] { return log4Open(log, 6); }), 0);
    int passes = 0;
    while (tw_OpenTables(QString()) != 0) ASSERT_LT(++passes, 60);
    struct LogOff {
        ~LogOff() { log4Enable(0); }
    } off;
    log4Enable(1);
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    auto leave = [&](ib7Answer answer) {
        ib7seam::answer(answer); // "Zakończenie edycji towaru, czy zapisać zmiany?"
        d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
        forms::testing::settle();
        ASSERT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
    };
    typeCell(*d, F_NAZWA, QStringLiteral("Towar 09"));
    ASSERT_NO_FATAL_FAILURE(leave(IB7_YES));
    lack({56});
    typeCell(*d, F_CENA, QStringLiteral("3"));
    ASSERT_NO_FATAL_FAILURE(leave(IB7_NO));
    a4setAllRights();
    for (int i = 0; i < 2; ++i) { // deleted, then restored
        toCell(*d, F_NAZWA, g.fixedRows() + 1);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
    }
    for (bool right : {true, false}) {
        if (!right) lack({10});
        toCell(*d, F_NAZWA);
        d->key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        if (right) {
            typeCell(*d, F_NAZWA, QStringLiteral("Nowy"), g.row());
            ASSERT_NO_FATAL_FAILURE(leave(IB7_NO));
        } else {
            toCell(*d, F_NAZWA, g.row());
            d->type(QStringLiteral("DTable"), 1, QStringLiteral("N")); // refused: no editor opens
            forms::testing::settle();
        }
    }
    QStringList texts;
    for (std::int32_t r = 1; r <= z4recCount(log); ++r)
        if (z4go(log, r) == 0) texts << z4readStr(log, z4fieldNumber(log, QStringLiteral("OPIS")));
    // The refused row: each attempt the grid makes to begin it is told.
    while (texts.size() > 8 && texts.back() == texts[7]) texts.removeLast();
    EXPECT_EQ(texts,
              (QStringList{"Rozpoczęcie edycji towaru (N01) Towar 01", "Koniec zapisu towaru (N01) Towar 09",
                           "Rozpoczęcie edycji towaru (N01) Towar 09", "Odrzucenie edycji ceny towaru (N01) Towar 09",
                           "Skasowanie towaru (N02) Towar 02", "Odkasowanie towaru (N02) Towar 02",
                           "Rozpoczęcie dopisywania nowego towaru", "Odrzucona próba dopisania towaru"}));
}

// Two workstations on one goods table: a row whose record the other one holds cannot be
// edited; what each one saves the other sees after its refresh (F11 here).
TEST_F(TwLayout, ARowHeldElsewhereAndChangesSeenAcrossStations)
{
    std::unique_ptr<forms::testing::FormDriver> d;
    goodsWithKeys(2, d, 1);
    forms::Grid& g = *twWindow()->DTable1;
    const int name = g4fieldCol(twGoodsTable, F_NAZWA);
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT 1")), QStringLiteral("locked 0"));
    ib7seam::clearBoxes();
    toCell(*d, F_NAZWA);
    d->type(QStringLiteral("DTable"), 1, QStringLiteral("X"));
    forms::testing::settle();
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii,")));
    EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
    EXPECT_EQ(g.cellText(g.fixedRows(), name), QStringLiteral("Towar 01"));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));

    // The other station renames item 2; this one renames item 1.
    EXPECT_EQ(peer.ask(QStringLiteral("goods-name 2 Zeszyt w kratkę")), QStringLiteral("named 0"));
    typeCell(*d, F_NAZWA, QStringLiteral("Blok"));
    ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
    d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    EXPECT_EQ(peer.ask(QStringLiteral("goods-read 1")), QStringLiteral("name Blok"));
    d->key(QStringLiteral("DTable"), 1, Qt::Key_F11);
    forms::testing::settle();
    QStringList shown;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (!g.cellText(r, name).isEmpty()) shown << g.cellText(r, name);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Blok"), QStringLiteral("Zeszyt w kratkę")}));
    EXPECT_EQ(peer.finish(), 0);
}

} // namespace

#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "trade/T3_TM.h"
#include "ui/tests/real_reportdesk.h"
#include "views/g4print.h"

// The stock list of a picked list, printed from the print panel (F9, its entry, Enter) by
// the real report manager over this workstation's tables and list: each goods item's stock
// in the warehouse the list was picked for (not the list's quantity, which the name order
// leaves empty), valued at its net sale price, and the sum.
class TwPickingPrinted : public TwPicking {
protected:
    bool company() const override { return true; }
};

TEST_F(TwPickingPrinted, TheStockListPrintsTheStockOfThePickedWarehouse)
{
    ddetest::RealReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), dir.path(), dir.filePath(QStringLiteral("DANE")),
                           dir.filePath(QStringLiteral("TEMP"))));
    // The goods with "zeszyt" in their names, for the first warehouse (the window's own).
    pick({QStringLiteral("type selText(5) zeszyt"), QStringLiteral("command =SEL_DRUKUJ")});
    ASSERT_TRUE(tw_PickedListShown());
    ASSERT_EQ(ini("Raporty", "MAGAZYN"), QStringLiteral("1"));
    std::int32_t idm = 0, number = 1;
    QString store;
    ASSERT_EQ(mag4Find(fl4.branchId, idm, number, store), 0);
    // The expected lines: each picked item's stock there at its price.
    QStringList lines;
    Money total;
    bool someInStock = false;
    for (const QString& name : names()) {
        std::int32_t rec = 0;
        for (std::int32_t r = 1; r <= z4recCount(hTowHurt) && rec == 0; ++r)
            if (z4go(hTowHurt, r) == 0 && z4readStr(hTowHurt, F_NAZWA).trimmed() == name) rec = r;
        ASSERT_GT(rec, 0) << name.toStdString();
        const std::int32_t idt = z4readLong(hTowHurt, F_IDT);
        Money available, physical;
        const bool kept = tm4Stan(QString(), idm, idt, available, physical) == 0;
        if (!kept) physical = Money();
        someInStock = someInStock || physical > Money();
        const Money price = Money::fromDouble(z4readDouble(hTowHurt, F_CENA)).value_or(Money());
        const Money value = pj4round(3, price * physical);
        total += value;
        lines << name << fm4money(fmValue(value));
    }
    ASSERT_TRUE(someInStock);
    g4reportMask = 2;
    forms::testing::FormDriver driver(*twWindow());
    driver.key(QStringLiteral("DTable"), 1, Qt::Key_F9);
    forms::testing::settle();
    auto* reports = qobject_cast<forms::ListBox*>(twWindow()->control(QStringLiteral("PrintList")));
    ASSERT_NE(reports, nullptr);
    int wanted = -1;
    for (int i = 0; i < reports->listCount(); ++i)
        if (reports->list(i).endsWith(QStringLiteral(". Stany wybranych towarów"))) wanted = i;
    ASSERT_GE(wanted, 0) << reports->listCount();
    for (int k = 0; k < reports->listCount() && reports->listIndex() != wanted; ++k)
        driver.keyCode(QStringLiteral("PrintList"), -1, reports->listIndex() < wanted ? 40 : 38);
    driver.keyCode(QStringLiteral("PrintList"), -1, 13);
    forms::testing::settle();
    const QString page = desk.printed(1).simplified();
    ASSERT_FALSE(page.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Magazyn: ") + store.trimmed())) << page.toStdString();
    for (const QString& l : lines)
        EXPECT_TRUE(page.contains(l.simplified())) << l.toStdString() << "\n" << page.toStdString();
    EXPECT_TRUE(
        page.contains(QStringLiteral("Wartość netto razem: ") + fm4money(fmValue(total)) + QStringLiteral(" zł")))
        << page.toStdString();
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
}
