// The import program's main window on the offscreen platform: the file list of a folder
// with its columns and seven empty rows, the caption naming the folder, deleting a file
// by clicks at the places of its row and the button (asked for a marked file, refused for
// one without the mark), the options window and the folder window opened from their buttons.

#include "import_fixture.h"

#include "programs/Import/DirForm.h"
#include "programs/Import/ImpForm.h"
#include "programs/Import/OptForm.h"
#include "programs/Import/filelist.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/formseam.h"

#include <QDir>
#include <QListWidget>

namespace {

using namespace importtest;
using forms::testing::FormDriver;
using tradetest::append;

// Puts the real window over a folder of three files, two of which are listed as documents. The
// tests drive it by clicks at computed places and read the result back from the grid, the message
// boxes and the disk.
class ImpWindow : public ImportFixture {
protected:
    bool withImportTable() const override { return true; }
    QString folder;
    ImpForm* w = nullptr;
    void SetUp() override
    {
        ImportFixture::SetUp();
        folder = dir.path() + QStringLiteral("/import");
        QDir().mkpath(folder);
        addSender();
        // This record is what marks vat0001.txp as imported: number 101, contractor 40 and kind VV
        // together match the invoice. The order in zam0001.txp has no record, so the fixture
        // offers one file of either sort.
        append(hImport, {{"ID", 101}, {"IDDK", 40}, {"TYP", QStringLiteral("VV")}});
        put(QStringLiteral("vat0001.txp"), exported("doc_v.txp"));
        put(QStringLiteral("zam0001.txp"), exported("doc_u.txp"));
        put(QStringLiteral("notatka.txt"), "zwykły tekst");
        w = new ImpForm();
        w->show();
        forms::testing::settle();
    }
    void TearDown() override
    {
        // The window goes first, in the reverse order of SetUp, so that its destructor still finds
        // what the base fixture set up.
        delete w;
        ImportFixture::TearDown();
    }
    // A failed ASSERT_TRUE leaves only this helper and the calling test goes on. The QFile closes
    // on return, so the bytes are on disk before a scan or the window reads them.
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reading a cell moves the grid's current row and column there and doesn't put them back. A
    // test that needs a certain row current has to click it after its last call of this method or
    // of rowOf.
    QString cell(int row, int col)
    {
        w->DTable->setRow(row);
        w->DTable->setCol(col);
        return w->DTable->text();
    }
    // Row 0 holds the headings, so the search starts at 1. Column 6 holds the whole path, hence
    // the comparison of its end only. The result is -1 when no row matches.
    int rowOf(const char* file)
    {
        for (int r = 1; r < w->DTable->rows(); ++r)
            if (cell(r, 6).endsWith(QString::fromLatin1(file))) return r;
        return -1;
    }
    // A click at the middle of a cell of the grid, as the X server would deliver it.
    void clickCell(FormDriver& d, int row, int col)
    {
        // The grid gives its positions and sizes in twips, while the click needs pixels. At 15
        // twips a pixel, a column starting at 1500 and 600 wide is clicked at (1500 + 300) / 15 =
        // 120.
        const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
        const QPoint in((w->DTable->colPos(col) + w->DTable->colWidth(col) / 2) / px,
                        (w->DTable->rowPos(row) + w->DTable->rowHeight(row) / 2) / py);
        d.clickAt(d.placeOf(QStringLiteral("DTable"), -1, in));
    }
};

TEST_F(ImpWindow, TheFolderIsListedAndMarkedFilesAloneAreDeleted)
{
    const QString shown = dir.path() + QStringLiteral("\\import\\");
    im_ScanFolder(shown);
    forms::testing::settle();
    FormDriver d(*w);
    d.screenshot(QStringLiteral("import_main_window"));
    EXPECT_EQ(w->caption(), QStringLiteral("Import dokumentów (") + shown + QLatin1Char(')'));
    // One heading row, two documents and seven empty rows make 10; notatka.txt isn't recognised
    // and adds none.
    ASSERT_EQ(w->DTable->rows(), 1 + 2 + 7);
    const QStringList headings = {"Imp", "Lp", "Od kogo...", "Dokument", "Data wyst.", "Dla kogo...", "Plik", "Format"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(cell(0, c), headings[c]);
    // The rows are found by file name, so the checks don't depend on the order of the listing.
    const int vat = rowOf("vat0001.txp"), order = rowOf("zam0001.txp");
    ASSERT_GT(vat, 0);
    ASSERT_GT(order, 0);
    EXPECT_EQ(cell(vat, 0), QStringLiteral("x"));
    EXPECT_EQ(cell(vat, 2), QStringLiteral("Firma Wielobranżowa (00-001 Warszawa, Prosta 1/1)"));
    EXPECT_EQ(cell(vat, 3), QStringLiteral("Faktura Vat nr FV/1/99"));
    EXPECT_EQ(cell(vat, 4), QStringLiteral("30.12.1999"));
    EXPECT_EQ(cell(vat, 6), shown + QStringLiteral("vat0001.txp"));
    EXPECT_EQ(cell(vat, 7), QStringLiteral("Targos"));
    EXPECT_EQ(cell(order, 0), QString());
    EXPECT_EQ(cell(order, 3), QStringLiteral("Zamówienie od klienta nr FV/1/99"));
    EXPECT_EQ(cell(9, 6), QString());

    // Without the mark: refused, the file stays.
    clickCell(d, order, 3);
    // The last cell read left row 9 current, so this shows that the click itself moved the grid to
    // the order.
    ASSERT_EQ(w->DTable->row(), order);
    // The answer has to be waiting before the click, because the box opens while the click is
    // being handled.
    ib7seam::answer(IB7_OK);
    d.clickAt(d.placeOf(QStringLiteral("Key"), 4));
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Program nie jest w stanie stwierdzić, czy dokument został już zaimportowany. "
                             "Kasowanie anulowane..."));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/zam0001.txp")));
    // With the mark: No keeps it, Yes deletes it and its row, an empty row comes at the end.
    for (const ib7Answer a : {IB7_NO, IB7_YES}) {
        // No has to come before Yes, which removes the file. The row is looked up again on each
        // pass, and the click then makes it current for the button.
        clickCell(d, rowOf("vat0001.txp"), 2);
        ib7seam::answer(a);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 4));
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Czy skasować z dysku plik ") + shown
                      + QStringLiteral("vat0001.txp zawierający dokument Faktura Vat "
                                       "nr FV/1/99?"));
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/vat0001.txp")), a == IB7_NO);
    }
    EXPECT_EQ(rowOf("vat0001.txp"), -1);
    // The count stays at 10: the heading, the remaining order and now eight empty rows.
    EXPECT_EQ(w->DTable->rows(), 10);
    // An empty row: a beep only.
    ib7seam::clearBoxes();
    clickCell(d, 8, 3);
    d.clickAt(d.placeOf(QStringLiteral("Key"), 4));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(ImpWindow, AnEmptyFolderShowsItsEmptyRows)
{
    const QString empty = dir.path() + QStringLiteral("/pusty");
    QDir().mkpath(empty);
    im_ScanFolder(empty + QStringLiteral("\\"));
    // With no documents there are still nine rows: the heading and eight empty ones.
    EXPECT_EQ(w->DTable->rows(), 1 + 1 + 7);
    EXPECT_EQ(w->DTable->col(), 3);
}

} // namespace

namespace {

using namespace importtest;
using forms::testing::FormDriver;

// Switches on the seam that hands each opened window to a callback, where the test can act as its
// user. It is on only while the main window exists.
class ImpOptions : public ImpWindow {
protected:
    void SetUp() override
    {
        ImpWindow::SetUp();
        fr7seam::enable();
    }
    void TearDown() override
    {
        fr7seam::disable();
        ImpWindow::TearDown();
    }
};

TEST_F(ImpOptions, OkKeepsTheTypedOptionsAndAnulujDropsThem)
{
    imOpt.symbol = QStringLiteral("AB");
    imSet.askReport = true;
    // Cancel goes first: it must leave the values set above untouched, so the Ok pass starts from
    // the same ones.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Both start as the opposite of what is expected, so a callback that never ran would fail
        // the test.
        bool focused = false, reprint = true;
        fr7seam::onShown([&](forms::Form& f) {
            auto& o = static_cast<OptForm&>(f);
            FormDriver d(f);
            focused = forms::Screen::activeControl() == o.Symbol;
            reprint = o.Reprint->enabled();
            if (ok) d.screenshot(QStringLiteral("import_options"));
            // The symbol takes at most five characters.
            d.key(QStringLiteral("Symbol"), -1, Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A has selected the old symbol, so the typing replaces it. Of the seven
            // characters "WSIP-12" the first five stay, giving "WSIP-".
            d.type(QStringLiteral("Symbol"), -1, QStringLiteral("WSIP-12"));
            d.clickAt(d.placeOf(QStringLiteral("Switch"), 1));
            d.clickAt(d.placeOf(QStringLiteral("Switch"), 3));
            d.clickAt(d.placeOf(ok ? QStringLiteral("Ok") : QStringLiteral("Cancel")));
        });
        FormDriver main(*w);
        main.clickAt(main.placeOf(QStringLiteral("Key"), 5));
        // The list of shown windows grows over both passes: one after Cancel, two after Ok.
        ASSERT_EQ(fr7seam::shown().size(), ok ? 2u : 1u);
        EXPECT_EQ(fr7seam::shown().back().caption, QStringLiteral("Opcje importu dokumentów"));
        EXPECT_TRUE(focused);
        // Nothing imported since the start: no results to print again.
        EXPECT_FALSE(reprint);
        EXPECT_EQ(imOpt.symbol, ok ? QStringLiteral("WSIP-") : QStringLiteral("AB"));
        // The two switches were clicked in both passes, but only Ok carries them over: askReport
        // turns from true to false and askSymbol becomes true.
        EXPECT_EQ(imSet.askReport, !ok);
        EXPECT_EQ(imOpt.askSymbol, ok);
    }
}

} // namespace

namespace {

using namespace importtest;
using forms::testing::FormDriver;

class ImpFolder : public ImpOptions { };

TEST_F(ImpFolder, AFolderChosenInTheFolderWindowIsListed)
{
    QDir().mkpath(folder + QStringLiteral("/nowe"));
    {
        QFile f(folder + QStringLiteral("/nowe/mm_0001.txp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exported("doc_o.txp"));
    }
    im_ScanFolder(dir.path() + QStringLiteral("\\import\\"));
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QString shownPath;
        fr7seam::onShown([&](forms::Form& f) {
            auto& o = static_cast<DirForm&>(f);
            FormDriver d(f);
            shownPath = o.PathText->caption();
            // The subfolder: a click on its row and Enter open it.
            auto* list = qobject_cast<QListWidget*>(o.Dir1->widget());
            // A failed assertion in here returns from the callback only, before Ok or Cancel is
            // clicked.
            ASSERT_NE(list, nullptr);
            int row = -1;
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->text().trimmed() == QLatin1String("nowe")) row = r;
            ASSERT_GE(row, 0);
            d.clickItem(QStringLiteral("Dir1"), -1, row);
            d.key(QStringLiteral("Dir1"), -1, Qt::Key_Return);
            forms::testing::settle();
            if (ok) d.screenshot(QStringLiteral("import_folder"));
            d.clickAt(d.placeOf(ok ? QStringLiteral("Ok") : QStringLiteral("Cancel")));
        });
        FormDriver main(*w);
        main.clickAt(main.placeOf(QStringLiteral("Key"), 2));
        // The path was read before the subfolder was opened, so both passes expect the starting
        // folder. Going through QDir makes a trailing "/" irrelevant.
        EXPECT_EQ(QDir(shownPath).absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(fr7seam::shown().back().caption, QStringLiteral("Katalog importowanych dokumentów"));
        // After Cancel the folder keeps the exact text given to the scan; after Ok it is the
        // chosen path with "\" added.
        const QString expected = ok ? folder + QStringLiteral("/nowe\\") : dir.path() + QStringLiteral("\\import\\");
        EXPECT_EQ(im_ShownFolder(), expected);
        EXPECT_EQ(w->caption(), QStringLiteral("Import dokumentów (") + expected + QLatin1Char(')'));
        EXPECT_EQ(cell(1, 3),
                  ok ? QStringLiteral("Przesunięcie MM (MR) nr FV/1/99") : QStringLiteral("Faktura Vat nr FV/1/99"));
        // The setting keeps the folder without the trailing "\" that the shown folder has.
        if (ok) { EXPECT_EQ(imSet.folder, folder + QStringLiteral("/nowe")); }
    }
}

} // namespace
