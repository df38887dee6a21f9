// The contractor settlement window on the offscreen platform: blocks per account, the
// overpayment block, the global balance row, the marks of document rows, the running
// sum, merged contractors, the modal showing of the documents program and the window's
// place in the settings file; screenshots for a person to look at.
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

#include "trade/PaqFrm.h"
#include "trade/T3_NAL.h"

#include "platform/text/ini.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

using namespace tradetest;
using forms::testing::FormDriver;

namespace {

// Builds the text expected in an amount cell. The grid's amounts end in one space and cells are
// compared as whole strings, so the space is part of the match.
QString money(double v) { return fm4money(fmValue(m(v))) + QLatin1Char(' '); }

// Each test seeds the tables, appends its own documents or overpayments, shows the window for one
// contractor and reads the grid back through the helpers below. The program registered in SetUp
// plays the host, so a click on a window button comes back as a Roz_ call.
class Settlement : public TradeFixture {
protected:
    // Gives each appended document its own IDF. The fixture is built anew for each test, so
    // numbering restarts at 10.
    std::int32_t nextId = 10;
    // The text of each EVNT_COMMAND in order of arrival, including commands the host does not act
    // on.
    QStringList commands;

    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        // Tables are closed after seeding and opened again here. A failed ASSERT in SetUp keeps
        // the test body from running, so no test works on an unopened table.
        fl4closeAll();
        ASSERT_NE(openInPasses([] { return dbf4openNadplaty(hNadplaty, 0); }), 0);
        ASSERT_TRUE(openTables());
        ASSERT_NE(dbf4openNadplaty(hNadplaty, 0), 0);
        // The host's answers to the window's two commands.
        registerProgram(
            [this](int16& code, int16&, int16&, int16& result) {
                // Set before the event is filtered, so events other than commands are answered
                // with 0 too.
                result = 0;
                if (code != EVNT_COMMAND) return;
                commands << evntS[0];
                if (evntS[0] == QLatin1String("=SCHOWAJ")) Roz_Hide();
                // -1 stands for the contractor already on show, so the tables are read again
                // without choosing a new record.
                if (evntS[0] == QLatin1String("=REFRESH")) Roz_Update(-1);
            },
            [] {});
    }
    void TearDown() override
    {
        paqFrmResetForTests();
        fr7seam::disable();
        TradeFixture::TearDown();
    }

    std::int32_t doc(std::int32_t contractor, char sign, double gross, double paid, const QString& due, int account,
                     const QString& number)
    {
        // The sign goes only into NALTYP, as "N_+" or "N_-". Gross and paid are passed as positive
        // amounts even for a liability, and the window turns 80 into -80 itself.
        return append(hDokument,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", nextId++},
                       {"IDDK2", contractor},
                       {"RDOK", QStringLiteral("V")},
                       {"NUMER", number},
                       {"SBRUTTO", gross},
                       {"SPLATA", paid},
                       {"PLATNOSC", 2},
                       {"KONTO", account},
                       {"CDATAP", day(due)},
                       {"NALTYP", QStringLiteral("N_%1").arg(QLatin1Char(sign))}});
    }
    std::int32_t contractorRec(std::int32_t id)
    {
        // The key is the branch followed by the id padded with zeros to seven digits, so id 12
        // gives "0000012". The seek also moves hOsoby, so callers that write afterwards go to
        // their record first.
        EXPECT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"),
                         fl4.branchId + QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0'))),
                  0);
        return z4recNo(hOsoby);
    }
    // A cell of the grid, read without moving the running sum.
    QString cell(int row, int col)
    {
        PaqFrm& f = paqFrm();
        const bool was = f.filling;
        const int r = f.grid->row(), c = f.grid->col();
        f.filling = true;
        f.grid->setRow(row);
        f.grid->setCol(col);
        const QString t = f.grid->text();
        // The cursor goes back while filling is still set. Clearing the flag first would let these
        // moves shift the running sum.
        f.grid->setRow(r);
        f.grid->setCol(c);
        f.filling = was;
        return t;
    }
    QImage picture(int row, int col)
    {
        PaqFrm& f = paqFrm();
        const int r = f.grid->row(), c = f.grid->col();
        f.filling = true;
        f.grid->setRow(row);
        f.grid->setCol(col);
        const QImage i = f.grid->picture().toImage();
        f.grid->setRow(r);
        f.grid->setCol(c);
        // Unlike cell(), this leaves filling false whatever it was before, so call it only when no
        // fill is in progress.
        f.filling = false;
        return i;
    }
    int findRow(const QString& first, int col = 0)
    {
        // Scans from row 0 for an exact match and returns the first one, or -1. Callers assert a
        // result above 0, which rules out both a missing text and the top row.
        for (int r = 0; r < paqFrm().grid->rows(); ++r)
            if (cell(r, col) == first) return r;
        return -1;
    }
    int count(const QString& text, int col)
    {
        int n = 0;
        for (int r = 0; r < paqFrm().grid->rows(); ++r) n += cell(r, col) == text;
        return n;
    }
    void showFor(std::int32_t id)
    {
        // The window has to be on before the update, because Roz_Update does nothing for a window
        // that is not shown.
        Roz_Show(0);
        Roz_Update(contractorRec(id));
        forms::testing::settle();
    }
};

// Account 1 holds three receivables and an overpayment, account 2 a single liability, so both
// kinds of block and their effect on the balance show in one grid.
TEST_F(Settlement, BlocksPerAccountOverpaymentAndBalance)
{
    doc(ids::client, '+', 100.0, 0.0, QStringLiteral("20240301"), 1, QStringLiteral("FV/1/2024")); // overdue, unpaid
    doc(ids::client, '+', 200.0, 50.0, QStringLiteral("20240305"), 1,
        QStringLiteral("FV/2/2024")); // overdue, part paid
    doc(ids::client, '+', 300.0, 0.0, QStringLiteral("20240401"), 1, QStringLiteral("FV/3/2024")); // not yet due
    doc(ids::client, '-', 80.0, 0.0, QStringLiteral("20240410"), 2, QStringLiteral("FZ/7/2024"));
    nal4SetNadplata(m(20.0), fl4.branchId, ids::client, 1);
    showFor(ids::client);
    PaqFrm& f = paqFrm();
    EXPECT_EQ(f.caption(), QStringLiteral("Rozliczenie finansowe  kontrahenta"));
    EXPECT_EQ(f.osoba->caption(), QStringLiteral("(1) Przedsiębiorstwo Handlowe Żuraw Sp. z o.o."));
    EXPECT_EQ(f.opis->caption(), QStringLiteral("30-001 Kraków, Ogrodowa 12"));
    EXPECT_FALSE(f.lockPic->visible());

    EXPECT_EQ(count(QStringLiteral("Rozliczenie"), 0), 2);
    EXPECT_EQ(cell(findRow(QStringLiteral("Rozliczenie")), 2), QStringLiteral("Zakupy") + QString(20, ' '));
    // The balance: 100 + 150 + 300 less 20 on account 1, -80 on account 2.
    EXPECT_EQ(cell(1, 0), QStringLiteral("        Saldo"));
    EXPECT_EQ(cell(1, 3), money(450.0));

    // The three documents of account 1 take rows first to first + 2, and the later checks count
    // from here.
    const int first = findRow(QStringLiteral("za FV/1/2024"), 4);
    ASSERT_GT(first, 0);
    EXPECT_EQ(cell(first, 0), fm4dateText(QStringLiteral("20240301")));
    EXPECT_EQ(cell(first, 1), QStringLiteral("Przelew"));
    // Column 2 holds the gross amount and column 3 what is left to pay: 200 less the 50 paid gives
    // 150.
    EXPECT_EQ(cell(first + 1, 2), money(200.0));
    EXPECT_EQ(cell(first + 1, 3), money(150.0));
    // Marks: overdue unpaid 2, overdue part paid 1, not yet due 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(picture(first + k, 0), f.mag->graphicCell(2 - k).toImage()) << k;
    EXPECT_EQ(picture(first, 1), f.linePic10->picture().toImage());
    const int razem = findRow(QStringLiteral("Razem "), 2);
    // Three document rows and one thin separator row, the one checked below for height 30, put the
    // total at first + 4.
    EXPECT_EQ(razem, first + 4);
    EXPECT_EQ(cell(razem, 3), money(550.0));
    // The row under the total counts only what is overdue: 100 + 150 = 250, without the 300 not
    // yet due.
    EXPECT_EQ(cell(razem + 1, 3), money(250.0));
    EXPECT_EQ(cell(razem + 2, 2), QStringLiteral("nadpłata "));
    EXPECT_EQ(cell(razem + 2, 3), money(20.0));
    EXPECT_EQ(f.grid->rowHeight(razem - 1), 30);
    EXPECT_EQ(f.grid->rowHeight(razem + 3), 60);
    const int liability = findRow(QStringLiteral("za FZ/7/2024"), 4);
    EXPECT_EQ(cell(liability, 2), money(-80.0));
    // Filling leaves the cursor on the balance row, and the helpers above have put it back after
    // each read.
    EXPECT_EQ(f.grid->row(), 1);
    EXPECT_EQ(f.grid->col(), 0);
    EXPECT_FALSE(FormDriver(f).screenshot(QStringLiteral("paqfrm_blocks")).isEmpty());

    // The running sum of the third document: the three amounts to pay above it.
    f.grid->setRow(first + 2);
    // The sum appears on entering column 3 and includes the current row: 100 + 150 + 300 = 550.
    f.grid->setCol(3);
    EXPECT_TRUE(f.sumShown);
    EXPECT_EQ(f.sumLab->caption(), QStringLiteral(" Suma: ") + fm4money(fmValue(m(550.0))));
    EXPECT_LT(f.sumLab->left(), f.width());
    forms::testing::settle();
    EXPECT_FALSE(FormDriver(f).screenshot(QStringLiteral("paqfrm_sum")).isEmpty());
    f.grid->setCol(4);
    EXPECT_FALSE(f.sumShown);
    // The hidden label is parked beyond the right edge of the window, so its position is checked
    // as well as the flag.
    EXPECT_GT(f.sumLab->left(), f.width());
    f.grid->setRow(razem - 1);
    f.grid->setCol(3);
    // The separator row carries no amount to pay, so column 3 shows no sum there.
    EXPECT_FALSE(f.sumShown);
}

TEST_F(Settlement, OverpaymentAloneAndNoBalanceRow)
{
    // With no documents on the account, the block opens with "Nadpłata" instead of "Rozliczenie",
    // and the balance is the overpayment with its sign turned, -35.
    nal4SetNadplata(m(35.0), fl4.branchId, ids::supplier, 2);
    showFor(ids::supplier);
    const int r = findRow(QStringLiteral("Nadpłata"));
    ASSERT_GT(r, 0);
    EXPECT_EQ(cell(r, 1), QStringLiteral("na koncie"));
    EXPECT_EQ(cell(r, 2), QStringLiteral("Sprzedaż") + QString(20, ' '));
    EXPECT_EQ(cell(r, 3), money(35.0));
    EXPECT_EQ(cell(1, 3), money(-35.0));
    EXPECT_EQ(count(QStringLiteral("Rozliczenie"), 0), 0);

    // Balanced: no balance row, a grid of empty rows.
    nal4SetNadplata(Money(), fl4.branchId, ids::supplier, 2);
    Roz_Update(-1);
    EXPECT_EQ(findRow(QStringLiteral("        Saldo")), -1);
    EXPECT_EQ(findRow(QStringLiteral("Nadpłata")), -1);
    EXPECT_EQ(paqFrm().grid->rows(), 12);
}

TEST_F(Settlement, BlockedAndMergedContractors)
{
    doc(ids::blockedClient, '+', 10.0, 0.0, QStringLiteral("20240401"), 1, QStringLiteral("FV/9/2024"));
    showFor(ids::blockedClient);
    PaqFrm& f = paqFrm();
    EXPECT_TRUE(f.lockPic->visible());
    // The name starts no further left than the right edge of the lock picture, so the two do not
    // overlap.
    EXPECT_GT(f.osoba->left(), f.lockPic->left() + f.lockPic->width() - 1);
    EXPECT_FALSE(FormDriver(f).screenshot(QStringLiteral("paqfrm_blocked")).isEmpty());

    // The client merged into the blocked one shows the blocked one's settlement.
    const std::int32_t clientRec = contractorRec(ids::client);
    z4go(hOsoby, clientRec);
    // A merge takes two fields: the "X" in OLD marks the record as merged and IDFPS names the
    // contractor to follow.
    z4writeStr(QStringLiteral("X"), hOsoby, z4fieldNumber(hOsoby, QStringLiteral("OLD")));
    z4writeLong(ids::blockedClient, hOsoby, z4fieldNumber(hOsoby, QStringLiteral("IDFPS")));
    z4flush(hOsoby);
    Roz_Update(clientRec);
    EXPECT_TRUE(f.osoba->caption().contains(QStringLiteral("Dłużnik Nowak")));
    EXPECT_GT(findRow(QStringLiteral("za FV/9/2024"), 4), 0);

    // A loop of merges ends at the last contractor reached.
    const std::int32_t blockedRec = contractorRec(ids::blockedClient);
    z4go(hOsoby, blockedRec);
    z4writeStr(QStringLiteral("X"), hOsoby, z4fieldNumber(hOsoby, QStringLiteral("OLD")));
    z4writeLong(ids::client, hOsoby, z4fieldNumber(hOsoby, QStringLiteral("IDFPS")));
    z4flush(hOsoby);
    Roz_Update(-1);
    // The client already points to this contractor, so the links now form a circle. The check is
    // that the update returns with some name, not which of the two it stops at.
    EXPECT_FALSE(f.osoba->caption().isEmpty());
    // A merge into a missing contractor ends there too.
    z4go(hOsoby, blockedRec);
    // OLD still holds "X" from the step above, so only the link needs changing.
    z4writeLong(999, hOsoby, z4fieldNumber(hOsoby, QStringLiteral("IDFPS")));
    z4flush(hOsoby);
    Roz_Update(clientRec + 1000); // a record that is not there changes nothing
    Roz_Update(blockedRec);
    EXPECT_TRUE(f.osoba->caption().contains(QStringLiteral("Dłużnik Nowak")));
}

TEST_F(Settlement, UpdateHideAndCommands)
{
    EXPECT_FALSE(Roz_GetVisible());
    Roz_Update(contractorRec(ids::client)); // not shown: nothing
    EXPECT_FALSE(paqFrmExists());
    doc(ids::client, '+', 100.0, 0.0, QStringLiteral("20240401"), 1, QStringLiteral("FV/1/2024"));
    showFor(ids::client);
    PaqFrm& f = paqFrm();
    EXPECT_TRUE(Roz_GetVisible());
    EXPECT_TRUE(f.visible());
    // A payment, then "=REFRESH" shows the same contractor again.
    z4go(hDokument, 1);
    z4writeDouble(40.0, hDokument, z4fieldNumber(hDokument, QStringLiteral("SPLATA")));
    z4flush(hDokument);
    fr7click(*f.msgFBut[1]);
    // The list holds exactly one entry, so showing the window sent no command of its own.
    EXPECT_EQ(commands, QStringList{QStringLiteral("=REFRESH")});
    EXPECT_EQ(cell(findRow(QStringLiteral("za FV/1/2024"), 4), 3), money(60.0));
    fr7click(*f.msgFBut[0]);
    EXPECT_FALSE(Roz_GetVisible());
    EXPECT_FALSE(f.visible());
    showFor(ids::client);
    // Record 0 means no contractor and hides the window, unlike -1, which refreshes it.
    Roz_Update(0);
    EXPECT_FALSE(Roz_GetVisible());
    // F12 forgets the chosen document and hides the window.
    showFor(ids::client);
    // A non-zero caption is set first so that the "0" afterwards proves the key cleared it.
    f.recNo->setCaption(QStringLiteral("5"));
    FormDriver(f).keyCode(QStringLiteral("Grid"), 4, 123);
    EXPECT_EQ(f.recNo->caption(), QStringLiteral("0"));
    EXPECT_FALSE(Roz_GetVisible());
}

TEST_F(Settlement, OptionsThreeShowModallyOnUpdate)
{
    doc(ids::client, '+', 100.0, 0.0, QStringLiteral("20240301"), 1, QStringLiteral("FV/1/2024"));
    fr7seam::enable();
    // The answer is queued before the update, because a modal showing returns only once the window
    // is closed. The scripted command reaches the host, whose Roz_Hide ends it.
    fr7seam::step(QStringLiteral("PaqFrm command =SCHOWAJ"));
    Roz_Show(3);
    // With option 3, Roz_Show only marks the window as on. The form itself stays hidden until
    // Roz_Update has a contractor to show.
    EXPECT_TRUE(Roz_GetVisible());
    EXPECT_FALSE(paqFrm().visible());
    EXPECT_TRUE(fr7seam::shown().empty());
    Roz_Update(contractorRec(ids::client));
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].form, QStringLiteral("PaqFrm"));
    EXPECT_EQ(commands, QStringList{QStringLiteral("=SCHOWAJ")});
    EXPECT_FALSE(Roz_GetVisible());
}

TEST_F(Settlement, PlaceSurvivesInTheSettingsFile)
{
    const QString file = dataPath + "DOKUMENT.INI";
    const QString section = QStringLiteral("Dokumenty");
    Roz_ReadIni(file, section); // no keys: the defaults
    PaqFrm& f = paqFrm();
    EXPECT_EQ(f.savedTop, 100);
    EXPECT_EQ(f.savedLeft, 1000);
    EXPECT_EQ(f.savedHeight, 6000);
    showFor(ids::client);
    f.move(1500, 900, f.width(), 4500);
    // Hiding before the write is what makes Roz_State come out as "0".
    Roz_Hide();
    Roz_WriteIni(file, section);
    EXPECT_EQ(ini::readString(file, section, QStringLiteral("Roz_State")), QStringLiteral("0"));
    // Drops the window with its values in memory, so what is read next can only come from the
    // file.
    paqFrmResetForTests();
    ini::writeString(file, section, QStringLiteral("Roz_PosLeft"), QStringLiteral("abc"));
    Roz_ReadIni(file, section);
    // Each key is read on its own: the spoilt left edge falls back to 1000 while top and height
    // keep the saved 900 and 4500.
    EXPECT_EQ(paqFrm().savedTop, 900);
    EXPECT_EQ(paqFrm().savedLeft, 1000); // unreadable: the default
    EXPECT_EQ(paqFrm().savedHeight, 4500);
    Roz_Show(0);
    EXPECT_EQ(paqFrm().top(), 900);
    EXPECT_EQ(paqFrm().height(), 4500);
}

TEST_F(Settlement, LayoutKeepsTheGridMinimum)
{
    showFor(ids::client);
    PaqFrm& f = paqFrm();
    // 900 is less than the grid's minimum of 1800 alone, so the layout has to make the window
    // taller again.
    f.setHeight(900);
    forms::testing::settle();
    EXPECT_GE(f.scaleHeight() - f.header->height(), 1800);
    EXPECT_EQ(f.gridPanel->top(), f.header->height());
    EXPECT_EQ(f.grid->height(), f.gridPanel->height() - 180);
}

} // namespace
