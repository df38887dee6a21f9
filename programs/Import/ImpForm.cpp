/*
 * Shows the import folder as a grid of documents and carries out the user's commands on it. The
 * form builds the controls and ties them to free functions, which reach the window through
 * g_window and do nothing without one. im_ScanFolder refills the grid and remembers the folder;
 * reading a document or changing the folder leads back to it. The grid is also the only record of
 * what is listed: commands take the path, the document and the imported mark from its cells.
 */
#include "programs/Import/ImpForm.h"

#include "programs/Import/DirForm.h"
#include "programs/Import/creating.h"
#include "programs/Import/OptForm.h"
#include "programs/Import/filelist.h"

#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

constexpr int kMainForm = 1;
constexpr int kEmptyRows = 7;
constexpr ib7Flags kDeleteQuestion = 4 | 32;
constexpr ib7Flags kRefusal = 48;

QPointer<ImpForm> g_window;
// Kept as it was passed to the last scan, so that a rescan after an import repeats the same
// folder.
QString g_folder;

// The order of the columns is relied on elsewhere: im_ScanFolder fills them by position, and the
// commands read column 0 for the mark, 3 for the document and 6 for the path.
const struct {
    const char* heading;
    int width, alignment;
} kColumns[] = {{"Imp", 360, 2},         {"Lp", 360, 1},           {"Od kogo...", 2600, 0}, {"Dokument", 2700, 0},
                {"Data wyst.", 1020, 2}, {"Dla kogo...", 1500, 0}, {"Plik", 2700, 0},       {"Format", 1200, 0}};

QString cell(forms::Grid& g, int row, int col)
{
    // The grid gives text only for its current cell, so the position is moved for the reading and
    // then put back; callers keep their row and column.
    const int r = g.row(), c = g.col();
    g.setRow(row);
    g.setCol(col);
    const QString t = g.text();
    g.setRow(r);
    g.setCol(c);
    return t;
}

// Seven tabs separate eight empty cells, one for each column.
QString emptyRow() { return QString(7, QLatin1Char('\t')); }

} // namespace

ImpForm::ImpForm() : forms::Form(QStringLiteral("ImpForm"))
{
    g_window = this;
    DTable = add<forms::Grid>(QStringLiteral("DTable"));
    DTable->setCols(8);
    DTable->setRows(2);
    DTable->setFixedRows(1);
    DTable->setFixedCols(0);
    for (int c = 0; c < 8; ++c) {
        DTable->setColWidth(c, kColumns[c].width);
        DTable->setColAlignment(c, kColumns[c].alignment);
        DTable->setFixedAlignment(c, 2);
        DTable->setRow(0);
        DTable->setCol(c);
        DTable->setText(QString::fromUtf8(kColumns[c].heading));
    }
    DTable->setRow(1);
    DTable->setScrollBars(3);
    const char* captions[]
        = {nullptr, "&Wczytaj dokument", "&Katalog", "&Zamknij  (F12)", "Skasuj plik z dok.", "&Opcje..."};
    // The buttons count from 1, so a loop over Key must not start at 0.
    Key[0] = nullptr;
    for (int i = 1; i <= 5; ++i) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[i]->setCaption(QString::fromUtf8(captions[i]));
    }
    PrintLine = add<forms::Label>(QStringLiteral("PrintLine"));
    PrintLine->setVisible(false);
    fr7setupForm(*this, kMainForm);
    Key[1]->onClick = [] { im_ReadDocument(); };
    DTable->onDblClick = [] { im_ReadDocument(); };
    Key[3]->onClick = [] { appEnd(); };
    Key[4]->onClick = [] { im_DeleteFile(); };
    Key[5]->onClick = [] { im_ShowOptions(); };
    Key[2]->onClick = [] { im_ChangeFolder(); };
    auto up = onKeyUp;
    onKeyUp = [up](int& k, int& s) {
        // F1 + 11 is F12. It ends the program before any earlier handler sees the key.
        if (k == forms::vbKey::F1 + 11) {
            appEnd();
            return;
        }
        if (up) up(k, s);
    };
    // Ctrl with Left or Right narrows or widens the current column by 60 twips.
    auto gridKeys = DTable->onKeyDown;
    DTable->onKeyDown = [this, gridKeys](int& k, int& s) {
        if ((s & 2) != 0 && (k == forms::vbKey::Left || k == forms::vbKey::Right)) {
            // Narrowing stops once the width is 60 or less: a column of 360 ends at 60, one of
            // 2600 at 20. The width therefore never reaches zero, where the column could no longer
            // be seen.
            const int c = DTable->col(), w = DTable->colWidth(c);
            if (k == forms::vbKey::Right)
                DTable->setColWidth(c, w + 60);
            else if (w > 60)
                DTable->setColWidth(c, w - 60);
            // The key is used up, so the grid does not also move its current cell.
            k = 0;
            return;
        }
        if (gridKeys) gridKeys(k, s);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    setCaption(QStringLiteral("Import dokumentów ()"));
    // The columns add up to 12440 twips, which sets the scale for this width; a smaller screen
    // limits it further.
    const int width = std::min(forms::Screen::width(), 12600);
    move(std::max(0, (forms::Screen::width() - width) / 2), 600, width, 6600);
}

void ImpForm::layout()
{
    // Never narrower than 4000 or lower than 2000 twips.
    if (width() < 4000) setWidth(4000);
    if (height() < 2000) setHeight(2000);
    // The 120 is a margin of 60 on each side. The 540 is 60 above the grid, a gap of 30, the
    // buttons' 420 and 30 below them. The max keeps a very small window from giving a negative
    // size.
    const int w = std::max(0, scaleWidth() - 120), h = std::max(0, scaleHeight() - 540);
    DTable->move(60, 60, w, h);
    const int top = DTable->top() + DTable->height() + 30;
    int left = DTable->left();
    // Button 3 is left out because it hangs on the right edge and needs button 4 placed first. The
    // others start at 60, 2220, 4080 and 5940.
    for (int i : {1, 2, 4, 5}) {
        Key[i]->move(left, top, i == 1 ? 2100 : 1800, 420);
        left += Key[i]->width() + 60;
    }
    // The close button at the grid's right edge, never closer than 45 twips to delete.
    const int closeLeft = std::max(DTable->left() + DTable->width() - 1800, Key[4]->left() + Key[4]->width() + 45);
    Key[3]->move(closeLeft, top, 1800, 420);
}

ImpForm* impForm() { return g_window; }
QString im_ShownFolder() { return g_folder; }

void im_ScanFolder(const QString& folder)
{
    ImpForm* w = g_window;
    if (!w) return;
    g_folder = folder;
    forms::Grid& g = *w->DTable;
    // Drawing is off while the rows change. There is no return before it is switched on again, and
    // a new one must not be added without doing the same.
    g.setRedraw(false);
    // Cuts the grid to the heading and one row, whose cells are then cleared by hand because the
    // cut leaves their old text.
    g.setRows(2);
    g.setRow(1);
    for (int c = 0; c < 8; ++c) {
        g.setCol(c);
        g.setText(QString());
    }
    bool readError = false;
    // An error is only noted here and reported at the end, so the rows that could be read are on
    // screen behind the box.
    const std::vector<ImpRow> rows = im_ScanRows(folder, &readError);
    for (const ImpRow& r : rows) {
        // The cells must stand in the order of kColumns.
        const QStringList cells = {r.imported ? QStringLiteral("x") : QString(),
                                   QString::number(r.number),
                                   r.info.senderText,
                                   r.info.docText,
                                   r.info.dateText,
                                   r.info.recipientText,
                                   r.path,
                                   r.formatName};
        g.addItem(cells.join(QLatin1Char('\t')));
    }
    // The first, empty row goes once a file is listed; seven empty rows always follow.
    if (!rows.empty()) g.removeItem(1);
    // Three files give a heading, three rows and seven empty ones, 11 in all; no files give the
    // heading and eight empty rows.
    for (int i = 0; i < kEmptyRows; ++i) g.addItem(emptyRow());
    g.setRow(1);
    g.setCol(3);
    g.setLeftCol(0);
    g.setTopRow(1);
    g.setRedraw(true);
    w->setCaption(QStringLiteral("Import dokumentów (") + folder + QLatin1Char(')'));
    if (readError) ib7msg(QStringLiteral("Błąd odczytu..."), 16);
}

void im_ChangeFolder()
{
    ImpForm* w = g_window;
    if (!w) return;
    // The remembered folder is turned into a path of this system, which the folder window expects.
    // Without one the choice starts at the root.
    const QString current = winpath::toPosix(g_folder);
    const QString chosen = im_ChooseFolder(current.isEmpty() ? QDir::rootPath() : current, w);
    if (chosen.isEmpty()) return;
    // Checked before the setting changes, so a folder that cannot be reached leaves both the old
    // setting and the old list in place.
    if (!QFileInfo(chosen).isDir()) {
        ib7msg(QStringLiteral("Błąd dostępu do danych..."), 16);
        return;
    }
    imSet.folder = chosen;
    // The scan gets the folder with a closing backslash, while the setting keeps it without one.
    im_ScanFolder(chosen + QLatin1Char('\\'));
}

void im_ReadDocument()
{
    ImpForm* w = g_window;
    if (!w) return;
    const QString file = cell(*w->DTable, w->DTable->row(), 6);
    // The empty rows below the files have no path, so a double click there does nothing.
    if (file.isEmpty()) return;
    // Scanned again only after an import that succeeded, so that its row shows the new mark.
    if (im_ImportFile(file)) im_ScanFolder(g_folder);
}

void im_DeleteFile()
{
    ImpForm* w = g_window;
    if (!w) return;
    forms::Grid& g = *w->DTable;
    const int row = g.row(), col = g.col();
    if (row < 1) return;
    // The row highlighted while it is asked about.
    g.setSelStartRow(row);
    g.setSelEndRow(row);
    g.setSelStartCol(0);
    g.setSelEndCol(7);
    // Both texts are read before the question, while the row is sure to be there.
    const QString file = cell(g, row, 6), document = cell(g, row, 3);
    if (file.isEmpty() || document.isEmpty()) {
        suiteBeep();
    } else if (cell(g, row, 0) == QLatin1String("x")) {
        if (ib7ask(QStringLiteral("Czy skasować z dysku plik ") + file + QStringLiteral(" zawierający dokument ")
                       + document + QLatin1Char('?'),
                   kDeleteQuestion)
            == IB7_YES) {
            const QString posix = winpath::toPosix(file);
            QFile::remove(posix); // a failure shows as the row that stays
            // The outcome is judged by whether the file still exists, so one that was already gone
            // loses its row as well.
            if (!QFile::exists(posix)) {
                g.removeItem(row);
                // An empty row is added for the one removed, so the number of rows stays the same.
                g.addItem(emptyRow());
            }
        }
    } else {
        ib7msg(QStringLiteral("Program nie jest w stanie stwierdzić, czy dokument został już zaimportowany. "
                              "Kasowanie anulowane..."),
               kRefusal);
    }
    // An end row before the start row leaves no cells selected, which takes the highlight away on
    // every path through the branches above.
    g.setSelEndRow(g.selStartRow() - 1);
    g.setRow(std::min(row, g.rows() - 1));
    g.setCol(col);
}
