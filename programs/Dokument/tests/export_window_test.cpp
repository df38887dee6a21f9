// The export of the open document as its user reaches it: the main window's menu
// "&Dokumenty" clicked at its place on the menu bar, "&Eksport dokumentu" at its place in the
// open menu, the folder typed into the question; the file is read back by the tests' own
// reader. On a saved, unapproved invoice the same road does nothing.

#include "programs/Dokument/tests/dok_window_fixture.h"

#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/services6.h"

#include "trade/dokfields.h"
#include "trade/tests/exchange_reader.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "trade/T3_VAT.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

namespace {

using tradetest::ids::goodsA;
using tradetest::ids::goodsB;

// Takes an invoice from table records to an exported file and compares the two. SetUp prepares the
// company data and composes the target path, invoice() appends a document directly to the tables,
// and the test opens it with app_LoadDok before exportByMenu() clicks through the real menus. The
// tests share `out`: one types it as the answer and reads the file from it, the other checks that
// it never appears. Answers have to be queued before the click, because the questions come up
// while exportByMenu() runs.
class DokExport : public doktest::DokWindowFixture {
protected:
    // Only a path: SetUp does not create the folder, so its existence after a test shows that an
    // export wrote there.
    QString out;

    void SetUp() override
    {
        // Both fields are set ahead of the base SetUp so that they already hold when it runs.
        defaultAnswer = IB7_OK;
        seedGoods = true;
        DokWindowFixture::SetUp();
        vat4Load();
        // The start's company steps.
        firm4InitTable();
        firm4Current();
        exp4LoadFirma();
        out = dir.path() + QStringLiteral("/EKSPORT");
    }
    // An invoice of state `typ` with two lines.
    std::int32_t invoice(std::int32_t idf, const char* typ)
    {
        const std::int32_t rec = tradetest::append(hDokument,
                                                   {{"IDLAN", fl4.branchId},
                                                    {"IDF", idf},
                                                    {"RDOK", QStringLiteral("V")},
                                                    {"TYP", QString::fromLatin1(typ)},
                                                    {"FLAGS", QStringLiteral("00000")},
                                                    {"NUMER", QStringLiteral("FV 7/2024")},
                                                    {"IDDK2", tradetest::ids::client},
                                                    {"IDM", tradetest::ids::magMain},
                                                    {"PLATNOSC", 1}});
        // z4writeDate takes no record number, so the new record has to be the current one before
        // the dates are written.
        z4go(hDokument, rec);
        z4writeDate(QStringLiteral("20240315"), hDokument, F_DK_DATA);
        z4writeDate(QStringLiteral("20240329"), hDokument, F_DK_CDATAP);
        z4flush(hDokument);
        int poz = 0;
        // The lines repeat the header's IDLAN, IDF and RDOK; POZ is incremented before use, so
        // they are numbered 1 and 2.
        for (auto [goods, qty, price] : {std::tuple{goodsA, 4.0, 0.5}, std::tuple{goodsB, 10.0, 0.2}})
            tradetest::append(hTowDok,
                              {{"IDLAN", fl4.branchId},
                               {"IDF", idf},
                               {"POZ", ++poz},
                               {"IDT", goods},
                               {"IDM", tradetest::ids::magMain},
                               {"VAT", 2},
                               {"ILOSC", qty},
                               {"CENA", price},
                               {"RDOK", QStringLiteral("V")}});
        // The table's record number, not `idf`: app_LoadDok is called with this one.
        return rec;
    }
    // "&Dokumenty" and "&Eksport dokumentu" clicked at their places; a photograph of the open
    // menu when a name is given.
    void exportByMenu(const char* photo = nullptr)
    {
        auto& w = mainWindow();
        auto* title = w.get<forms::Menu>(QStringLiteral("mnuDokumenty"));
        auto* item = w.get<forms::Menu>(QStringLiteral("mnuExport"));
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_NE(title, nullptr);
        ASSERT_NE(item, nullptr);
        QMenuBar* bar = w.menuBar();
        ASSERT_NE(bar, nullptr);
        forms::testing::FormDriver d(w);
        // actionGeometry is relative to the menu bar, so the point is mapped to the window first.
        d.clickAt(bar->mapTo(w.window(), bar->actionGeometry(title->action()).center()));
        QMenu* menu = title->action()->menu();
        // The item's place and the photograph are taken from the open menu, so it must be visible
        // first.
        ASSERT_TRUE(forms::testing::waitUntil([menu] { return menu->isVisible(); }));
        if (photo) {
            // The menu is a window of its own and may reach below the main one: with a height of
            // 600 and a menu bottom at 640 the picture is 650 high.
            QImage shot(w.window()->width(), std::max(w.window()->height(), menu->geometry().bottom() + 10),
                        QImage::Format_RGB32);
            shot.fill(Qt::white);
            QPainter p(&shot);
            p.drawImage(QPoint(0, 0), forms::testing::renderedImage(w));
            // Both geometries are in screen coordinates; their difference is the menu's place
            // inside the picture.
            p.drawPixmap(menu->geometry().topLeft() - w.window()->geometry().topLeft(), menu->grab());
            // Painting has to end before the image is saved.
            p.end();
            EXPECT_TRUE(shot.save(forms::testing::screenshotDir() + QLatin1Char('/') + QString::fromLatin1(photo)));
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item->action()).center());
        forms::testing::settle();
    }
};

TEST_F(DokExport, ApprovedInvoiceFromTheMenuIsWrittenAndReadsBack)
{
    const std::int32_t rec = invoice(41, "Z      ");
    mainWindow().show(0);
    ASSERT_EQ(app_LoadDok(rec), 0);
    forms::testing::settle();
    // Drops boxes left from showing and loading, so that only the export's are counted.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, out);
    exportByMenu("dokument_menu_eksport.png");
    // The questions and messages; the wait notices between them are left out.
    QStringList t;
    for (const ib7seam::Box& b : ib7seam::boxes())
        if (b.kind == QLatin1String("modal")) t << b.title;
    // Fatal, because t[0] and t[1] are read below.
    ASSERT_EQ(t.size(), 2) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t[0], QStringLiteral("Ścieżka docelowa dla eksportowanego dokumentu."));
    // front() is the first box of either kind, so no wait notice may precede the question.
    EXPECT_EQ(ib7seam::boxes().front().text, out);
    // The message joins folder and name with a backslash, while the test opens the same file with
    // a slash.
    EXPECT_EQ(t[1], QStringLiteral("Dokument został zapisany w pliku ") + out + QStringLiteral("\\vat0001.txp"));
    const exchangetest::Read r = exchangetest::readFile(out + QStringLiteral("/vat0001.txp"));
    EXPECT_TRUE(r.crlf);
    EXPECT_EQ(r.head.mid(0, 3), QStringList({"TGMX", "2", "5  "}));
    EXPECT_EQ(r.numberLine, QStringList({"FV 7/2024", "15.03.2024"}));
    EXPECT_EQ(r.issuerName.value(0), QStringLiteral("Firma Wielobranżowa"));
    EXPECT_EQ(r.recipientName.value(1), QStringLiteral("Żuraw"));
    // 41 is the IDF given to invoice(), and the date is F_DK_CDATAP, 20240329, written day first.
    EXPECT_EQ(r.kindLine.mid(0, 3), QStringList({"VV", "41", "29.03.2024"}));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][1].trimmed(), QStringLiteral("A-100"));
    // The first line's 4 at 0.5 gives 2,00, with a decimal comma.
    EXPECT_EQ(r.rows[0][11].trimmed(), QStringLiteral("2,00"));
    EXPECT_EQ(r.rows[1][7].trimmed(), QStringLiteral("10"));
    // The folder was typed without a closing backslash and is remembered with one.
    EXPECT_EQ(exp4GetDir(), out + QStringLiteral("\\"));
}

TEST_F(DokExport, SavedUnapprovedInvoiceDoesNothing)
{
    const std::int32_t rec = invoice(42, "S      ");
    mainWindow().show(0);
    ASSERT_EQ(app_LoadDok(rec), 0);
    forms::testing::settle();
    ib7seam::clearBoxes();
    exportByMenu();
    EXPECT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
    // Catches an export that writes without showing a box.
    EXPECT_FALSE(QDir(out).exists());
}

} // namespace
