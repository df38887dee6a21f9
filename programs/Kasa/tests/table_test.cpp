// The payments program's main table in this process over real files: the declarations by
// rights, the settings' rules, the texts of the cash records, the quick search of every
// order, the ranges of the bank kinds, the deletion rule on F5, DKFIND by order, the print
// command's extra text reaching the report manager, the window on screen; and the
// contractor announcement reaching the two peers (DDE doubles in processes of their own).

#include "programs/Kasa/AA_EVENT.h"
#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/KAS_REC.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "programs/Kasa/tests/kasa_fixture.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"
#include "views/g4print.h"
#include "views/tabledefs.h"

#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/DDE_RDSK.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/T_ACCESS.h"

#include "ui/MV_CR_KB.h"
#include "uiext/tests/menu_clicks.h"
#include "platform/forms/menu.h"
#include "ui/tests/dde_fixture.h"

#include "platform/forms/links.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysproc.h"
#include "platform/system/sysclock.h"
#include "platform/text/ini.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

using kasatest::KasTable;

// Each case takes some rights away, builds the menus, icons and table definitions again, and
// compares what they offer. Either 83 or 85 is enough for the new document, so its icon, its menu
// entry and the table's new row disappear only when both are lacking.
TEST_F(KasTable, RightsToEntriesIconsAndTheNewRowOption)
{
    // The rights taken away, then what must still be offered: the new document entry, the print
    // icon with the reports menu, and the entry about who edited the document.
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        bool newDoc, reports, whoEdit;
    };
    const Case cases[] = {
        {"every right", {}, true, true, true},     {"83 without 85", {85}, true, true, true},
        {"85 without 83", {83}, true, true, true}, {"neither", {83, 85}, false, true, true},
        {"no 6", {6}, true, false, true},          {"no 88", {88}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rights come first because the three builders below are what turn them into entries.
        // Each call has to replace the previous list: if {83} were added to the earlier {85}, the
        // third case would lack both and the new document would vanish.
        lack(c.lacking);
        kas_DefMenus();
        kas_DefIcons();
        kas_DefTblDefs();
        const QString icons = iconTags().join(u'|');
        EXPECT_EQ(icons.contains(QStringLiteral("C NEWDOK")), c.newDoc);
        EXPECT_EQ(menuItems(3).contains(QStringLiteral("&Nowy dokument      CTR+N")), c.newDoc);
        // The table definition has to agree with the menu and the icon: options 0 goes with the
        // right to a new document, 1 with its absence.
        EXPECT_EQ(u4tblDef(hKasa, 1)->options, c.newDoc ? 0 : 1);
        EXPECT_EQ(icons.contains(QStringLiteral("C=PRINT")), c.reports);
        EXPECT_EQ(menuItems(0).size(), c.reports ? 4 : 1);
        EXPECT_EQ(menuItems(3).contains(QStringLiteral("&Informacja o edycji dokumentu")), c.whoEdit);
        // Deleting a cash correction is the one edit of the main table.
        EXPECT_EQ(menuItems(1),
                  (QStringList{QStringLiteral("&Skasuj korektę kasy  F5"), QStringLiteral("-"),
                               QStringLiteral("Odśwież &tabelkę    F11")}));
    }
}

// Puts awkward values into an ini file of its own, has the program read them through the path
// event, and then has it save through the save event. Both events carry the file's path in
// evntS[0], and the results are checked right after raiseEvent, so the handlers must have finished
// by the time it returns.
TEST_F(KasTable, SettingsReadByTheirRulesAndWrittenBackUnpadded)
{
    const QString ini = dir.filePath(QStringLiteral("own.ini"));
    const QString own = kKasSection;
    struct Key {
        const char* key;
        const char* value;
    };
    // Out-of-range values are chosen on purpose. The widths 1000 and 100 are raised to 1500 and
    // 600, the choices 7 and 3 fall back to 0, account 0 becomes 2, and "tak" in small letters
    // still counts as yes. The key goes through fromUtf8 because "DomyślneKonto" has a letter
    // outside ASCII; the values are plain ASCII.
    for (const Key& k : {Key{"NameWidth", "1000"}, Key{"NoteWidth", "100"}, Key{"PytanieNowy", "7"},
                         Key{"AutoWpis", "3"}, Key{"NumeracjaGlobalna", "tak"}, Key{"DomyślneKonto", "0"}})
        ASSERT_TRUE(ini::writeString(ini, own, QString::fromUtf8(k.key), QString::fromLatin1(k.value)));
    evntS[0] = ini;
    raiseEvent(EVNT_INI_PATH, EVSRC_INI, 0);
    EXPECT_EQ(kasSettings.NameWidth, 1500);
    EXPECT_EQ(kasSettings.NoteWidth, 600);
    EXPECT_EQ(kasSettings.PytanieNowy, 0);
    EXPECT_EQ(kasSettings.AutoWpis, 0);
    EXPECT_TRUE(kasSettings.NumeracjaGlobalna);
    EXPECT_EQ(kasSettings.DomyslneKonto, 2);
    // The main table takes the widths; the user widens the name column; the end writes them.
    declare();
    // The columns get the corrected widths, not the 1000 and 100 that stand in the file.
    EXPECT_EQ(u4tblDef(hKasa, 1)->cols[6].width, 1500);
    EXPECT_EQ(u4tblDef(hKasa, 1)->cols[11].width, 600);
    // The column is looked up by its field number, 31, so the test does not depend on where the
    // name stands in the grid.
    kasWindow()->DTable1->setColWidth(g4fieldCol(kasMainTable, 31), 2400);
    evntS[0] = ini;
    raiseEvent(EVNT_INI_SAVE, EVSRC_INI, 0);
    // The saved name width is the one set on the grid, 2400. The note column was not touched, so
    // its corrected 600 replaces the 100 in the file; likewise "tak" returns as "TAK" and the
    // rejected 7 as "0".
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("NameWidth"), QString()), QStringLiteral("2400"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("NoteWidth"), QString()), QStringLiteral("600"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("NumeracjaGlobalna"), QString()), QStringLiteral("TAK"));
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("PytanieNowy"), QString()), QStringLiteral("0"));
}

// Appends one record for each variety of cash entry and checks the text of its computed fields,
// then reads the receivable's description directly and finally writes through two of the fields.
// Expected dates and amounts go through the program's own formatters, so the test checks which
// value is shown and not how it is formatted.
TEST_F(KasTable, TheTextsOfTheCashRecords)
{
    declare();
    contractor(5, 105, QStringLiteral("Biuro Rachunkowe Saldo"), QStringLiteral("SALDO"),
               QStringLiteral("56 622 11 00"));
    contractor(6, 106, QStringLiteral("Zakład Stolarski"), QStringLiteral("STOLARZ"), QString(), true);
    // A receivable of kind "$" entered by hand, without numbers, partly paid.
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    // The fields are filled between z4appendStart and z4append. The number 77 and the kind "$" are
    // what the payment line below uses to point at this receivable.
    z4writeStr(branch, hDokument, F_DK_IDLAN);
    z4writeLong(77, hDokument, F_DK_IDF);
    z4writeStr(QStringLiteral("$"), hDokument, F_DK_RDOK);
    z4writeStr(QStringLiteral("20260105"), hDokument, F_DK_DATA);
    // The payment date is stored as a day number, unlike the document date above it, which is
    // written as year, month and day.
    z4writeStr(fm4dayNumber(fm4dateValue(QStringLiteral("20260119"))), hDokument, F_DK_CDATAP);
    z4writeDouble(300.0, hDokument, F_DK_SBRUTTO);
    z4writeDouble(100.0, hDokument, F_DK_SPLATA);
    z4writeStr(QStringLiteral("1+N"), hDokument, F_DK_NALTYP);
    const std::int32_t due = z4append(hDokument);
    z4flush(hDokument);

    // The records differ in what they refer to: contractor 5 exists, 0 means none and shows as
    // "(anonim)" on a receipt, 44 does not exist and shows as "?44", and 6 was added with the
    // extra flag, which puts blanks before his address. Account 2 is "Sprzedaż", 1 is "Zakupy" and
    // 0 shows as "(nd)".
    const std::int32_t kp = cash("K+N", 5, 2, 120.5, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"));
    const std::int32_t anon = cash("K+N", 0, 2, 10, QStringLiteral("20260112"), QStringLiteral("KP 2/2026"));
    const std::int32_t gone = cash("K- ", 44, 1, -50, QStringLiteral("20260113"), QStringLiteral("BW 3"));
    const std::int32_t locked = cash("K-N", 6, 1, -5, QStringLiteral("20260113"), QStringLiteral("KW 1/2026"));
    const std::int32_t got = cash("G+", 0, 0, 200, QStringLiteral("20260101"), QString());
    const std::int32_t line = cash("P+N", 5, 2, 50, QStringLiteral("20260105"), QStringLiteral("KP 1/2026"), 77, "$");
    // Points at document 78, which this test does not create, so the line has nothing to take a
    // gross amount or dates from.
    const std::int32_t lost = cash("P+N", 5, 2, 20, QStringLiteral("20260105"), QStringLiteral("KP 1/2026"), 78, "V");
    const QString money50 = fm4money(fmValue(Money::fromDouble(50).value()));
    const QString zero = fm4money(fmValue(Money()));

    struct Case {
        std::int32_t rec;
        int field;
        QString expected;
    };
    // Fields 38 to 40 are the gross amount, what was owed before this line and what is owed after
    // it. The 100 already paid includes this line's 50, so the figures are 300, then 300 - 100 +
    // 50 = 250, then 300 - 100 = 200. Without the document the same sum gives 0, 0 + 20 = 20 and
    // 0.
    const Case cases[] = {
        {kp, 20, fm4dateText(QStringLiteral("20260112"))},
        {kp, 21, QStringLiteral("Sprzedaż")},
        {kp, 22, QStringLiteral("KOWALSKI")},
        {kp, 30, QStringLiteral("105")},
        {kp, 31, QStringLiteral("Biuro Rachunkowe Saldo")},
        {kp, 33, QStringLiteral("Adres: 87-100 Toruń ul. Szeroka 12  tel. 56 622 11 00")},
        {kp, 35, QStringLiteral("KP")},
        {kp, 36, QStringLiteral("+")},
        {anon, 30, QString()},
        {anon, 31, QStringLiteral("(anonim)")},
        {anon, 33, QString()},
        {gone, 30, QStringLiteral("?44")},
        {gone, 31, QStringLiteral("?44")},
        {gone, 33, QString()},
        {gone, 35, QStringLiteral("BW")},
        {gone, 21, QStringLiteral("Zakupy")},
        {locked, 33, QStringLiteral("       Adres: 87-100 Toruń ul. Szeroka 12")},
        {got, 21, QStringLiteral("(nd)")},
        {got, 31, QString()},
        {got, 35, QStringLiteral("Got")},
        // The line paid against the receivable: 300 gross, 100 paid, this line 50.
        {line, 38, fm4money(fmValue(Money::fromDouble(300).value()))},
        {line, 39, fm4money(fmValue(Money::fromDouble(250).value()))},
        {line, 40, fm4money(fmValue(Money::fromDouble(200).value()))},
        {line, 41, fm4dateText(QStringLiteral("20260105"))},
        {line, 42, fm4dateText(QStringLiteral("20260119"))},
        {line, 43, money50},
        // A line whose paid document is gone.
        {lost, 38, zero},
        {lost, 39, fm4money(fmValue(Money::fromDouble(20).value()))},
        {lost, 40, zero},
        {lost, 41, QString()},
        {lost, 42, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.rec, c.field), c.expected) << c.rec << " field " << c.field;
    // The receivable's description: "$" without numbers, then with them; any other kind "za ".
    ASSERT_EQ(z4go(hDokument, due), 0);
    // The field is read from the current record of the documents table, so the receivable had to
    // be made current first. The same field number, 41, gave a date when it was asked of the cash
    // table.
    EXPECT_EQ(kas__FieldText(hDokument, 41), QStringLiteral(" (bez opisu)"));
    z4writeStr(QStringLiteral("FV 7"), hDokument, F_DK_NUMER);
    z4writeStr(QStringLiteral("rata 2"), hDokument, F_DK_NUMER2);
    EXPECT_EQ(kas__FieldText(hDokument, 41), QStringLiteral("FV 7 rata 2"));
    // Only the kind changes here, yet the text turns from "FV 7 rata 2" into "za FV 7": the second
    // number is shown for "$" alone.
    z4writeStr(QStringLiteral("V"), hDokument, F_DK_RDOK);
    EXPECT_EQ(kas__FieldText(hDokument, 41), QStringLiteral("za FV 7"));
    // Writes: the account and the station by the beginning of their names, the dates.
    ASSERT_EQ(z4go(hKasa, kp), 0);
    // The receipt was made with account 2. The beginning "zak" matches "Zakupy" regardless of
    // case, so the record must end up with account 1.
    kas__FieldWrite(hKasa, 21, QStringLiteral("zak"));
    kas__FieldWrite(hKasa, 20, fm4dateText(QStringLiteral("20260203")));
    EXPECT_EQ(z4readLong(hKasa, F_KS_KONTO), 1);
    EXPECT_EQ(z4readDate(hKasa, F_KS_CDATA), QStringLiteral("20260203"));
}

// Checks two things on the same four records: which rows each kind's order shows, and which search
// key is built from the typed text. The records differ in kind, and their dates and contractors
// vary, so a wrong range or key gives a different answer.
TEST_F(KasTable, QuickSearchInEveryOrderAndTheRangesOfTheKinds)
{
    declare();
    contractor(5, 105, QStringLiteral("Biuro Rachunkowe Saldo"), QStringLiteral("SALDO"), QString());
    contractor(7, 207, QStringLiteral("Papiernik Sp. z o.o."), QStringLiteral("PAPIER"), QString());
    const std::int32_t cashIn = cash("K+N", 5, 1, 10, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"));
    const std::int32_t bankIn = cash("K+ ", 7, 2, 20, QStringLiteral("20260114"), QStringLiteral("BP 9"));
    const std::int32_t cashOut = cash("K-N", 7, 1, -5, QStringLiteral("20260115"), QStringLiteral("KW 1/2026"));
    const std::int32_t bankOut = cash("K- ", 5, 1, -7, QStringLiteral("20260116"), QStringLiteral("BW 4"));
    // Orders 6 to 9 show one kind each: the bank kinds end in a blank.
    const QList<std::int32_t> byKind[] = {{cashIn}, {bankIn}, {cashOut}, {bankOut}};
    // The list is indexed by order - 6, so order 6 expects the cash receipt and order 9 the bank
    // payment. Each range must hold exactly one record.
    for (int order = 6; order <= 9; ++order) {
        u4useRange(hKasa, order);
        EXPECT_EQ(shown(), byKind[order - 6]) << order;
    }
    // The same day in two forms: d14 is what a user types, day14 is how the day stands inside a
    // key.
    const QString d14 = fm4dateText(QStringLiteral("20260114"));
    const QString day14 = fm4dayNumber(fm4dateValue(QStringLiteral("20260114")));
    struct Case {
        int order;
        QString typed;
        int16 result;
        QString key;
    };
    // Result 2 means that a key was made, and only then is the key compared; 1 is the answer to a
    // name that matches nothing. In order 1 the contractor is found by number, by short name in
    // any case, or by the beginning of the full name, and the key is the branch with the id in
    // seven digits.
    const Case cases[] = {
        {1, QStringLiteral("207"), 2, branch + QStringLiteral("0000007")},
        {1, QStringLiteral("salDO"), 2, branch + QStringLiteral("0000005")},
        {1, QStringLiteral("papiernik"), 2, branch + QStringLiteral("0000007")},
        {1, QStringLiteral("nikt"), 1, QString()},
        {2, QStringLiteral("KP 1"), 0, QString()},
        {3, QStringLiteral("kowal,") + d14, 2, branch + QString::number(station).rightJustified(3) + day14},
        {3, QStringLiteral("brak"), 2, branch + QStringLiteral("  0")},
        {4, QStringLiteral("sprz,") + d14, 2, QStringLiteral("K+  2") + day14},
        {5, QStringLiteral("zakupy"), 2, QStringLiteral("K-  1")},
        {6, d14, 2, QStringLiteral("K+N") + day14},
        {7, d14, 2, QStringLiteral("K+ ") + day14},
        {8, d14, 2, QStringLiteral("K-N") + day14},
        {9, QString(), 2, QStringLiteral("K- ")},
    };
    // The parts of a key have fixed widths. In order 4 "sprz" and the date give "K+", the account
    // in three places as "  2", and the day number. In order 3 an unknown station name still gives
    // a key, with station "  0" and no day.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString key;
        EXPECT_EQ(seek(c.order, c.typed, key), c.result) << c.order;
        if (c.result == 2) { EXPECT_EQ(key, c.key) << c.order; }
    }
    // Order 4 with a date alone: the current row's account (the cash receipt's, 1), and
    // with no account of that name and no date, nothing.
    u4useRange(hKasa, 4);
    // A date alone borrows the rest of the key from the current row, so that row has to be settled
    // first; row number 0 stands for the current row. The receipt has kind "K+N" and account 1,
    // hence "K+  1" with the day, whereas typing "zakupy" gave "K-  1".
    g4refresh(kasMainTable);
    ASSERT_EQ(g4rowRecNo(kasMainTable, 0), cashIn) << "order 4 starts on the first account's receipt";
    QString key;
    EXPECT_EQ(seek(4, d14, key), 2);
    EXPECT_EQ(key, QStringLiteral("K+  1") + day14);
    // A name that matches no account is not replaced by the current row's account, although there
    // is a current row at this point.
    EXPECT_EQ(seek(4, QStringLiteral("nieznane"), key), 1);
}

// Drives the real window with clicks and F5 and looks at the deletion mark in the file after each
// press. It goes through a payment, a correction answered with no and then yes, a row already
// deleted, and a user without the right.
TEST_F(KasTable, F5BeepsOnAPaymentDeletesACorrectionOnYesAndNeverUndeletes)
{
    declare();
    const std::int32_t kp = cash("K+N", 0, 2, 10, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"));
    const std::int32_t got = cash("G+", 0, 0, 200, QStringLiteral("20260113"), QString());
    showWindow();
    MVTblFrm& w = *kasWindow();
    forms::testing::FormDriver d(w);
    // Order 3 shows the corrections beside the payments.
    u4useRange(hKasa, 3);
    g4refresh(kasMainTable);
    // Starts at 1 because row number 0 asks for the current row, which would be found whatever its
    // place in the grid. The result -1 means the record is not shown.
    auto rowOf = [&](std::int32_t rec) {
        for (int r = 1; r < w.DTable1->rows(); ++r)
            if (g4rowRecNo(kasMainTable, r) == rec) return r;
        return -1;
    };
    // F5 acts on the current row, so the row is first clicked and checked to be current. Dividing
    // by 15 turns the grid's positions into those of the click, and the small offsets keep it
    // inside the cell. A failed ASSERT leaves only this lambda, not the whole test.
    auto pressF5On = [&](std::int32_t rec) {
        const int row = rowOf(rec);
        ASSERT_GT(row, 0);
        d.clickAt(d.placeOf(QStringLiteral("DTable"), 1,
                            QPoint(w.DTable1->colPos(5) / 15 + 10, w.DTable1->rowPos(row) / 15 + 5)));
        forms::testing::settle();
        ASSERT_EQ(g4rowRecNo(kasMainTable, 0), rec);
        d.key(Qt::Key_F5);
        forms::testing::settle();
    };
    // Moves the cash table to the given record, so after this call the table's current record is
    // the one asked about.
    auto deleted = [](std::int32_t rec) {
        z4go(hKasa, rec);
        return z4deleted(hKasa) != 0;
    };
    const QString question = QStringLiteral("Czy potwierdzasz skasowanie wskazanej korekty kasy ?");
    ib7seam::clearBoxes();
    pressF5On(kp);
    EXPECT_FALSE(deleted(kp));
    EXPECT_TRUE(ib7seam::boxes().empty()) << "a payment only beeps";
    // The answer has to be set before the key is pressed, because the question is asked while F5
    // is being handled.
    ib7seam::answer(IB7_NO);
    pressF5On(got);
    EXPECT_FALSE(deleted(got));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, question);
    ib7seam::answer(IB7_YES);
    pressF5On(got);
    EXPECT_TRUE(deleted(got));
    // Shown again with the deleted rows: F5 on it does not bring it back.
    z4hideDeleted(hKasa, 0);
    // With deleted rows hidden the record would not be in the grid and the helper's check of the
    // row would fail, so the rows are shown and the grid read again before the key is pressed.
    g4refresh(kasMainTable);
    pressF5On(got);
    EXPECT_TRUE(deleted(got));
    // Without right 87: the refusal, nothing deleted.
    z4hideDeleted(hKasa, -1);
    // A fresh correction is needed because the first one is already deleted. The right is taken
    // away only after the earlier steps, which depend on having it, and the boxes are cleared so
    // that the last one can only be the refusal.
    const std::int32_t other = cash("G-", 0, 0, -20, QStringLiteral("20260114"), QString());
    g4refresh(kasMainTable);
    lack({87});
    ib7seam::clearBoxes();
    pressF5On(other);
    EXPECT_FALSE(deleted(other));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.contains(QStringLiteral("niewystarczające uprawnienia")));
}

// Sends commands as events and watches the grid's current row. The same search must be ignored in
// order 2 and carried out in order 1, so the order is set before each command.
TEST_F(KasTable, DkfindByOrderAndTheStateWord)
{
    declare();
    contractor(5, 105, QStringLiteral("Biuro Rachunkowe Saldo"), QStringLiteral("SALDO"), QString());
    contractor(7, 207, QStringLiteral("Papiernik"), QStringLiteral("PAPIER"), QString());
    cash("K+N", 5, 2, 10, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"));
    const std::int32_t first7 = cash("K+N", 7, 2, 20, QStringLiteral("20260114"), QStringLiteral("KP 2/2026"));
    cash("K-N", 7, 2, -5, QStringLiteral("20260115"), QStringLiteral("KW 1/2026"));
    showWindow();
    // The command goes in evntS[0] and the reply is expected in evntS[1]. The reply is emptied
    // first, so that text left by an earlier event is not taken for an answer.
    auto dde = [](const QString& text) {
        evntS[0] = text;
        evntS[1] = QString();
        raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0);
        return QString(evntS[1]);
    };
    // Order 2: nothing moves.
    u4useRange(hKasa, 2);
    g4refresh(kasMainTable);
    // The row is remembered before the command so that the check does not depend on which record
    // order 2 puts first.
    const std::int32_t before = g4rowRecNo(kasMainTable, 0);
    dde(QStringLiteral("DKFIND,%1,7").arg(branch));
    EXPECT_EQ(g4rowRecNo(kasMainTable, 0), before);
    // Order 1: his first row, the first row of the grid.
    u4useRange(hKasa, 1);
    g4refresh(kasMainTable);
    dde(QStringLiteral("DKFIND,%1,7").arg(branch));
    // Contractor 7 has two rows, from the 14th and the 15th, and the search must stop at the
    // earlier one. Contractor 5 sorts before him, so the grid has to move to bring this row to the
    // top.
    EXPECT_EQ(g4rowRecNo(kasMainTable, 0), first7);
    EXPECT_EQ(kasWindow()->DTable1->row(), 1);
    // A malformed one does nothing.
    u4useRange(hKasa, 1);
    g4refresh(kasMainTable);
    // Setting the order and refreshing takes the grid away from the row found above; a command
    // whose last part is not a number must then leave it where it is.
    const std::int32_t top = g4rowRecNo(kasMainTable, 0);
    dde(QStringLiteral("DKFIND,%1,siedem").arg(branch));
    EXPECT_EQ(g4rowRecNo(kasMainTable, 0), top);
    EXPECT_EQ(dde(QStringLiteral("APP_STATE")), QStringLiteral("1100 0111"));
}

// "Do&kumenty" > "&Informacja o edycji dokumentu" clicked: the last edit of the current row.
TEST_F(KasTable, TheLastEditOfTheCurrentRowFromTheMenu)
{
    declare();
    cash("K+N", 0, 2, 10, QStringLiteral("20260112"), QStringLiteral("KP 7/2026"));
    // The record was added directly to the file, so the grid is read again to make it the current
    // row, which the menu entry reports on.
    g4refresh(kasMainTable);
    showWindow();
    MVTblFrm& w = *kasWindow();
    // Both the menu title and the entry must be found before they are dereferenced for the click.
    // The entry is looked up by its tag and not by its caption.
    forms::Menu* title = dynamic_cast<forms::Menu*>(w.control(QStringLiteral("mTitle"), 3));
    forms::Menu* item = dm7find(w, QStringLiteral("=WHOEDIT"));
    ASSERT_TRUE(title && item);
    ib7seam::clearBoxes();
    ASSERT_TRUE(menutest::clickMenuItem(w, *title, *item));
    forms::testing::settle();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& b = ib7seam::boxes().front();
    // The title names the document by number and date, while the description ends with the login
    // of the user who edited it.
    EXPECT_TRUE(b.title.contains(QStringLiteral("\nKP 7/2026\n z dnia ") + fm4dateText(QStringLiteral("20260112"))))
        << b.title.toStdString();
    EXPECT_TRUE(b.description.endsWith(QStringLiteral("Sygnatura użytkownika edytującego: KOWALSKI.")))
        << b.description.toStdString();
}

// The definition the build installs (its RAPORTY beside the program): the print panel (F9)
// offers the cash receipt, and Enter sends it for the current KP.
TEST_F(KasTable, ThePrintPanelOffersTheShippedCashReceipt)
{
    // The double must be running before the panel sends anything, because the command is checked
    // by what arrives there.
    kasatest::ReportDesk desk;
    ASSERT_TRUE(desk.start());
    const QString reports = dir.filePath(QStringLiteral("RAPORTY"));
    // QFile::copy does not create folders and fails if the target exists, so the folder is made
    // first and the copy goes into the test's own directory.
    QDir().mkpath(reports);
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(KASA_EXE)).absolutePath() + QStringLiteral("/RAPORTY/d_kpw1.vqr"),
                            reports + QStringLiteral("/d_kpw1.vqr")));
    // Gives the record that was printed and the text that reached the double; an empty text means
    // that no command arrived.
    const auto [kp, poke] = printKpFromThePanel(desk, QStringLiteral("Jan Kowalski"));
    ASSERT_FALSE(poke.isEmpty());
    EXPECT_EQ(poke,
              QStringLiteral("reportdesk POKE <R RP7PRINT,%1 ,KASA,%2,%3,0>  <*W Jan Kowalski*><*S KOWALSKI*>")
                  .arg(reports + QStringLiteral("/d_kpw1.vqr"))
                  .arg(kp)
                  .arg(forms::linkApplication()));
}

// F9 on the main table, the report chosen in the print panel: the command reaches the report
// manager (a DDE double) with the user's names, which cannot open sections of their own.
TEST_F(KasTable, APrintCommandCarriesTheUsersNamesWithoutSectionMarks)
{
    kasatest::ReportDesk desk;
    ASSERT_TRUE(desk.start());
    // The report definition is written by the fixture here, so this test does not depend on what
    // is installed beside the program.
    const QString reports = writeKpReport();
    const auto [kp, poke] = printKpFromThePanel(desk, QStringLiteral("A*>B"));
    ASSERT_FALSE(poke.isEmpty());
    // Left as typed, the "*>" in "A*>B" would close the W section after "A". The command must
    // therefore carry "AB", with the login still in its own section.
    EXPECT_EQ(poke,
              QStringLiteral("reportdesk POKE <R RP7PRINT,%1 ,KASA,%2,%3,0>  <*W AB*><*S KOWALSKI*>")
                  .arg(reports + QStringLiteral("/d_kpw1.vqr"))
                  .arg(kp)
                  .arg(forms::linkApplication()));
}

// Fills the file before the table is declared, so that the very first paint already has rows to
// draw, then saves a picture of the window and checks the text added to a report command.
TEST_F(KasTable, TheWindowOnScreenAndAFullNameThatCannotAddSections)
{
    contractor(5, 105, QStringLiteral("Biuro Rachunkowe Saldo"), QStringLiteral("SALDO"), QString());
    contractor(6, 106, QStringLiteral("Zakład Stolarski"), QStringLiteral("STOLARZ"), QString(), true);
    cash("G+", 0, 0, 500, QStringLiteral("20260102"), QString());
    // The last argument, "1", is what gives this receipt its mark; the other records are made
    // without it.
    cash("K+N", 5, 2, 120.5, QStringLiteral("20260112"), QStringLiteral("KP 1/2026"), 0, QString(), "1");
    cash("K+N", 6, 2, 80, QStringLiteral("20260113"), QStringLiteral("KP 2/2026"));
    cash("K-N", 0, 1, -35, QStringLiteral("20260114"), QStringLiteral("KW 1/2026"));
    cash("K+ ", 5, 2, 1200, QStringLiteral("20260115"), QStringLiteral("BP 17/01"));
    // The first paint, as the start makes it, before the program knows the table's handle
    // (order 1): the KP the documents program wrote has its mark.
    declare();
    showWindow();
    forms::Grid& g = *kasWindow()->DTable1;
    // Order 1 sorts by contractor, so the payment without one is row 1 and the marked receipt of
    // contractor 5 is row 2. The grid gives the picture of its current cell, so the row and the
    // column are set before each look.
    for (int row : {1, 2, 3}) {
        g.setRow(row);
        g.setCol(g4fieldCol(kasMainTable, 34));
        EXPECT_EQ(g.picture().isNull(), row != 2) << "row " << row;
    }
    // Order 3 shows the cash correction too, first.
    u4useRange(hKasa, 3);
    // The grid is told to begin at the first record of the range, so that the correction is
    // visible in the picture.
    ASSERT_EQ(z4top(hKasa), 0);
    g4refreshFrom(kasMainTable, z4recNo(hKasa));
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(*kasWindow(), QStringLiteral("kasa_main")).isEmpty());
    // The report command's extra text: the full name and the login without "<", ">", "*".
    a4User.USERFULLNAME = QStringLiteral("A*>B");
    a4User.USERNAME = QStringLiteral("KO<WAL");
    EXPECT_EQ(kas_PrintExtra(QString()), QStringLiteral(" <*W AB*><*S KOWAL*>"));
    a4User.USERFULLNAME.clear();
    // With an empty full name the W section is left out together with its leading blank, and text
    // passed in stays in front: " X" becomes " X<*S KOWAL*>".
    EXPECT_EQ(kas_PrintExtra(QStringLiteral(" X")), QStringLiteral(" X<*S KOWAL*>"));
}

} // namespace
