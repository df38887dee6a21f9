// Corrections of saved settlements through the window: a correction begun from a shown
// settlement, its quantities typed within their limits, the save refused without a
// change and saved with one (only the changed line, the difference into the lot), the
// corrected settlement shown from the correction, a correction corrected, a settlement
// of more lines than a correction takes, and another workstation's save for the supplier
// meanwhile; two workstations correcting one settlement at once, the first save standing.

#include "programs/Rozlicz/tests/save_fixture.h"
#include "data/tests/typed_texts.h"

#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozViews.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "data/BQ_FMT.h"
#include "data/CB_N4.h"

#include <map>

namespace {

using namespace roztest;
using namespace rozf;

// ROZTMP's corrected quantity.
constexpr int T_DOKOR = 14;

class RozCorrection : public RozSaveWindow {
protected:
    // BIURO's two lots of 5 settled whole by a settlement saved before the start: its id.
    std::int32_t settledWhole()
    {
        start();
        RozSave s = roz__SaveFromLots(fl4.branchId, kFew, 1, kDate);
        for (RozSaveLine& l : s.lines) l.qty = qty(5);
        EXPECT_EQ(roz__Save(s), ROZ_SAVED);
        number = s.number;
        g4refreshFrom(rozListTable, 0);
        forms::testing::settle();
        return s.idr;
    }
    QString number;
    // The window from the list: the settlement shown (Ctrl+P), then "Ko&ryguj".
    forms::testing::FormDriver& correcting(std::int32_t idr)
    {
        RozTblFrm& w = window();
        w.window()->resize(1000, 640);
        driver.emplace(w);
        w.DTable1->setFocus();
        EXPECT_TRUE(goToSettlement(idr));
        driver->key(Qt::Key_P, Qt::ControlModifier);
        forms::testing::settle();
        EXPECT_EQ(RozView.mode, 1);
        EXPECT_TRUE(menu(3, "<1KOR>"));
        ib7seam::clearBoxes();
        return *driver;
    }
    static double field(int row, int f)
    {
        z4go(hRozTmp, g4rowRecNo(rozLinesTable, row));
        return z4readDouble(hRozTmp, f);
    }
    static std::int32_t recOf(std::int32_t idr)
    {
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r)
            if (z4go(hRozlicz, r) == 0 && z4readLong(hRozlicz, RZ_IDR) == idr) return r;
        return 0;
    }
};

TEST_F(RozCorrection, ACorrectionCarriesOnlyTheDifferencesAndCanBeCorrectedAgain)
{
    const std::int32_t idr = settledWhole();
    forms::testing::FormDriver& drive = correcting(idr);
    ASSERT_EQ(RozView.mode, 3);
    EXPECT_EQ(RozView.correctedId, idr);
    ASSERT_EQ(RozView.lineCount, 2);
    RozTblFrm& w = window();
    EXPECT_EQ(c7readJ(1, hRozlicz, RZ_IDD), QStringLiteral("0000042"));
    EXPECT_EQ(c7readJ(1, hRozlicz, 20), QStringLiteral("Biuro-Serwis"));
    EXPECT_EQ(rozMemoText(),
              QStringLiteral("Korekta do rozliczenia ") + number + QStringLiteral(" z dnia ") + fm4dateText(kDate));
    const int row = w.DTable2->fixedRows();
    EXPECT_DOUBLE_EQ(field(row, RT_DOZAM), 5);
    EXPECT_DOUBLE_EQ(field(row, T_DOKOR), 5);
    forms::testing::saveScreenshot(w, QStringLiteral("roz_correction"));

    // Nothing corrected yet: the save is refused, the correction stays.
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(RozView.mode, 3);
    EXPECT_TRUE(titles().contains(
        QString::fromUtf8("Korekta rozliczenia bez korygowanych pozycji. Nie można zapisać takiego rozliczenia.")))
        << titles().join('|').toStdString();

    // Delivered 5, nothing settled before: "Ma być" within 0 .. 5, the difference
    // within -5 .. 0.
    struct Case {
        int field;
        const char* typed;
        double shouldBe;
        const char* difference;
        const char* left;
    };
    const Case cases[] = {
        {T_DOKOR, "9", 5, "0", "0"}, {T_DOKOR, "-2", 0, "-5", "5"}, {31, "-9", 0, "-5", "5"},
        {31, "4", 5, "0", "0"},      {31, "-1", 4, "-1", "1"},      {T_DOKOR, "3", 3, "-2", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        typeCell(drive, row, c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(row, 31), QString::fromLatin1(c.difference));
        EXPECT_EQ(cell(row, 30), QString::fromLatin1(c.left));
        drive.key(Qt::Key_Down);
        forms::testing::settle();
        EXPECT_DOUBLE_EQ(field(row, T_DOKOR), c.shouldBe);
    }
    // Every typed text by the one reader: what its plain number gives within the limits
    // (whole units, 0 .. 5), or the box and the quantity the cell held.
    for (const TypedText& t : kTypedTexts) {
        SCOPED_TRACE(t.text);
        typeCell(drive, row, T_DOKOR, QStringLiteral("3"));
        drive.key(Qt::Key_Down);
        forms::testing::settle();
        ASSERT_DOUBLE_EQ(field(row, T_DOKOR), 3);
        ib7seam::clearBoxes();
        // An empty cell typed as a blank (the driver opens the cell with the first key).
        typeCell(drive, row, T_DOKOR, t.text[0] ? QString::fromUtf8(t.text) : QStringLiteral(" "));
        drive.key(Qt::Key_Down);
        forms::testing::settle();
        const double value = refusedText(t) ? 3 : std::clamp(std::round(std::atof(t.value)), 0.0, 5.0);
        EXPECT_DOUBLE_EQ(field(row, T_DOKOR), value);
        const QStringList boxes = titles();
        if (refusedText(t)) {
            ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("'") + QString::fromUtf8(t.text)
                                            + QStringLiteral("' nie jest liczbą dla pola ROZTMP.")))
                << boxes[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        }
    }
    typeCell(drive, row, T_DOKOR, QStringLiteral("3"));
    drive.key(Qt::Key_Down);
    forms::testing::settle();
    const std::int32_t corrected = g4rowRecNo(rozLinesTable, row);
    z4go(hRozTmp, corrected);
    const std::int32_t lotIdf = z4readLong(hRozTmp, RT_IDF);

    // Saved: a number ending "K", the flags' "1", one line of -2, that lot 2 lower.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_NO);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 1) << titles().join('|').toStdString();
    const std::int32_t rec = roz__CurrentRec();
    z4go(hRozlicz, rec);
    const std::int32_t kor = z4readLong(hRozlicz, RZ_IDR);
    EXPECT_TRUE(z4readStr(hRozlicz, RZ_NUMER).trimmed().endsWith(QLatin1Char('K')));
    EXPECT_EQ(z4readChars(hRozlicz, RZ_FLAGS).left(1), QStringLiteral("1"));
    EXPECT_EQ(z4readLong(hRozlicz, RZ_IDR2), idr);
    const auto lines = linesOf(kor);
    ASSERT_EQ(lines.size(), 1u);
    z4go(hTowRoz, lines[0]);
    EXPECT_DOUBLE_EQ(z4readDouble(hTowRoz, TR_ILOSC), -2);
    EXPECT_EQ(z4readLong(hTowRoz, TR_IDF), lotIdf);
    for (int idf : {200 + kManyLots + 1, 200 + kManyLots + 2})
        EXPECT_DOUBLE_EQ(lotSettled(idf), idf == lotIdf ? 3 : 5) << idf;
    EXPECT_TRUE(sectionFree());

    // "Pokaż kory&gowany" shows the corrected settlement; there it finds nothing to show.
    ASSERT_TRUE(menu(3, "<1PK>"));
    EXPECT_EQ(RozView.settlementId, idr);
    EXPECT_EQ(cell(row + 1, 22), QStringLiteral("Zeszyt A5"));
    ASSERT_TRUE(menu(3, "<1PK>"));
    EXPECT_EQ(RozView.mode, 1);
    EXPECT_EQ(RozView.settlementId, idr);

    // The correction corrected: its line settled -2 of the 5 settled before, now -1 (and
    // no more back than those 5).
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 0);
    correcting(kor);
    ASSERT_EQ(RozView.mode, 3);
    ASSERT_EQ(RozView.lineCount, 1);
    EXPECT_DOUBLE_EQ(field(row, RT_DOZAM), -2);
    // Into the grid from the note, which has the focus when a correction begins.
    drive.clickAt(cellPlace(drive, row, T_DOKOR));
    forms::testing::settle();
    typeCell(drive, row, T_DOKOR, QStringLiteral("-7"));
    EXPECT_EQ(cell(row, 31), QStringLiteral("-3"));
    typeCell(drive, row, T_DOKOR, QStringLiteral("-1"));
    drive.key(Qt::Key_Down);
    forms::testing::settle();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_NO);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 1) << titles().join('|').toStdString();
    z4go(hRozlicz, roz__CurrentRec());
    EXPECT_EQ(z4readLong(hRozlicz, RZ_IDR2), kor);
    EXPECT_DOUBLE_EQ(lotSettled(lotIdf), 4);
}

TEST_F(RozCorrection, OfTwoWorkstationsCorrectingOneSupplierTheFirstSaveStands)
{
    const std::int32_t idr = settledWhole();
    forms::testing::FormDriver& drive = correcting(idr);
    ASSERT_EQ(RozView.mode, 3);
    const int row = window().DTable2->fixedRows();
    drive.clickAt(cellPlace(drive, row, T_DOKOR));
    forms::testing::settle();
    typeCell(drive, row, T_DOKOR, QStringLiteral("4"));
    drive.key(Qt::Key_Down);
    forms::testing::settle();
    // The other workstation saves for the same supplier meanwhile.
    testsupport::PeerProcess other;
    ASSERT_TRUE(startPeer(other, QStringLiteral("roz_peer"), QStringLiteral("STAN2")));
    ASSERT_TRUE(other.ask(QStringLiteral("prepare 42 1 ") + kDate).startsWith(QStringLiteral("prepared ")));
    ASSERT_TRUE(other.ask(QStringLiteral("save")).startsWith(QStringLiteral("saved 0 ")));
    other.finish();
    const std::int32_t count = z4recCount(hRozlicz);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(RozView.mode, 3);
    EXPECT_TRUE(titles().join('|').contains(QStringLiteral("nowe rozliczenie"))) << titles().join('|').toStdString();
    EXPECT_EQ(z4recCount(hRozlicz), count);
    // Nothing of this correction reached the lots.
    for (int idf : {200 + kManyLots + 1, 200 + kManyLots + 2}) EXPECT_DOUBLE_EQ(lotSettled(idf), 5) << idf;
    EXPECT_TRUE(sectionFree());
}

TEST_F(RozCorrection, OfTwoCorrectionsOfOneSettlementPreparedAtOnceOnlyTheFirstSavedIsWritten)
{
    const std::int32_t idr = settledWhole();
    z4go(hTowRoz, linesOf(idr).front());
    const std::int32_t peerLot = z4readLong(hTowRoz, TR_IDF);
    const int lotsOf[] = {200 + kManyLots + 1, 200 + kManyLots + 2};
    // The lots as they stand in the file, whoever wrote them last.
    auto settledNow = [](int idf) {
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r)
            if (z4go(hTowPz, r) == 0 && s4RereadRecord(hTowPz) == 0 && z4readLong(hTowPz, PZ_IDF) == idf)
                return z4readDouble(hTowPz, PZ_ILEROZ);
        return -1.0;
    };
    testsupport::PeerProcess other;
    ASSERT_TRUE(startPeer(other, QStringLiteral("roz_peer"), QStringLiteral("STAN2")));
    const QString refusal = QStringLiteral("nowe rozliczenie dla danego kontrahenta");
    // Each time both workstations prepare a correction of the same settlement, the other
    // workstation 1 less of the first line, this one 2 less of its first row; one saves, then
    // the other.
    for (const bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst ? "this workstation saves first" : "the other saves first");
        ASSERT_EQ(other.ask(QStringLiteral("correct %1 %2 1 -1").arg(idr).arg(kDate)), QStringLiteral("corrected 2"));
        if (RozView.mode == 1) {
            // Back to the list, shown from its top.
            driver->key(Qt::Key_P, Qt::ControlModifier);
            z4top(hRozlicz);
            g4refreshFrom(rozListTable, z4recNo(hRozlicz));
            forms::testing::settle();
        }
        forms::testing::FormDriver& drive = correcting(idr);
        ASSERT_EQ(RozView.mode, 3);
        const int row = window().DTable2->fixedRows();
        drive.clickAt(cellPlace(drive, row, T_DOKOR));
        forms::testing::settle();
        typeCell(drive, row, T_DOKOR, QStringLiteral("3"));
        drive.key(Qt::Key_Down);
        forms::testing::settle();
        z4go(hRozTmp, g4rowRecNo(rozLinesTable, row));
        const std::int32_t windowLot = z4readLong(hRozTmp, RT_IDF);
        std::map<int, double> lots;
        for (int idf : lotsOf) lots[idf] = settledNow(idf);

        // Yes to the save's question, and when it is saved No to the printing.
        auto windowSaves = [&](bool saved) {
            ib7seam::clearBoxes();
            ib7seam::answer(IB7_YES);
            if (saved) ib7seam::answer(IB7_NO);
            drive.key(Qt::Key_P, Qt::ControlModifier);
            forms::testing::settle();
        };
        std::int32_t first = 0;
        if (windowFirst) {
            windowSaves(true);
            ASSERT_EQ(RozView.mode, 1) << titles().join('|').toStdString();
            first = roz__CurrentRec();
        } else {
            const QString saved = other.ask(QStringLiteral("save"));
            ASSERT_TRUE(saved.startsWith(QStringLiteral("saved 0 "))) << saved.toStdString();
            first = roz__LatestOf(kFew);
        }
        const std::int32_t headers = z4recCount(hRozlicz), lines = z4recCount(hTowRoz);
        if (windowFirst) {
            EXPECT_TRUE(other.ask(QStringLiteral("save")).startsWith(QStringLiteral("saved 1 ")));
            EXPECT_TRUE(shown(QStringLiteral("STAN2")).contains(refusal))
                << shown(QStringLiteral("STAN2")).toStdString();
        } else {
            windowSaves(false);
            EXPECT_EQ(RozView.mode, 3);
            EXPECT_TRUE(titles().join('|').contains(refusal)) << titles().join('|').toStdString();
        }
        // Nothing of the refused one is written; the first stands whole as its lots do.
        EXPECT_EQ(z4recCount(hRozlicz), headers);
        EXPECT_EQ(z4recCount(hTowRoz), lines);
        EXPECT_EQ(roz__LatestOf(kFew), first);
        ASSERT_EQ(z4go(hRozlicz, first), 0);
        s4RereadRecord(hRozlicz);
        EXPECT_EQ(z4readLong(hRozlicz, RZ_IDR2), idr);
        EXPECT_TRUE(z4readStr(hRozlicz, RZ_NUMER).trimmed().endsWith(QLatin1Char('K')));
        const auto firstLines = linesOf(z4readLong(hRozlicz, RZ_IDR));
        ASSERT_EQ(firstLines.size(), 1u);
        z4go(hTowRoz, firstLines[0]);
        const int lot = windowFirst ? windowLot : peerLot;
        const double difference = windowFirst ? -2 : -1;
        EXPECT_EQ(z4readLong(hTowRoz, TR_IDF), lot);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowRoz, TR_ILOSC), difference);
        for (int idf : lotsOf) EXPECT_DOUBLE_EQ(settledNow(idf), lots[idf] + (idf == lot ? difference : 0)) << idf;
        EXPECT_TRUE(sectionFree());
    }
    EXPECT_EQ(other.finish(), 0);
}

TEST_F(RozCorrection, ASettlementOfAThousandLinesOffersItsFirst998)
{
    start();
    // Settlement 50 of KRESKA, lines 1 to 1000 on its first lot.
    tradetest::append(hRozlicz,
                      {{"IDLAN", QStringLiteral("B")},
                       {"IDR", 50},
                       {"DATA", kDate},
                       {"NUMER", QStringLiteral("RZ/50")},
                       {"IDD", kMany},
                       {"GRUPA", 1}});
    for (int lp = 1; lp <= 1000; ++lp)
        tradetest::append(hTowRoz,
                          {{"IDLAN", QStringLiteral("B")},
                           {"IDR", 50},
                           {"IDT", 7},
                           {"IDF", 201},
                           {"POZ", 1},
                           {"LP", lp},
                           {"STATUS", QStringLiteral("F")},
                           {"ILOSC", 1.0},
                           {"ILEDOST", 10.0}});
    g4refreshFrom(rozListTable, 0);
    forms::testing::settle();
    correcting(50);
    ASSERT_EQ(RozView.mode, 3);
    EXPECT_EQ(RozView.lineCount, 998);
    EXPECT_EQ(z4recCount(hRozTmp), 998);
}

} // namespace
