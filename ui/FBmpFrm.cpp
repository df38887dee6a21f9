#include "ui/FBmpFrm.h"

#include "ui/MV_CR_KB.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The strips: number, file, rows and columns of equal cells.
struct StripFile {
    int strip;
    const char* file;
    int rows;
    int cols;
};
constexpr StripFile kStrips[] = {
    // Fast icons, one row each: search, sort, new, delete, columns, filter, view,
    // print, close, table, edit, new document, insert a column, remove a column; columns
    // normal, mouse-pressed, key-pressed, highlighted.
    {0, "icons.png", 14, 4},
    // Image buttons of the small windows: OK, Anuluj, Drukuj, Nowy, Zapisz, Skasuj.
    {1, "buttons.png", 6, 4},
    // The first-record (row 0) and last-record (row 1) buttons beside a grid's skip bar.
    {3, "records.png", 2, 4},
    // Function pockets, one row per pocket: closed, open, closed above the open one,
    // and those two closed looks highlighted.
    {4, "pockets.png", 6, 5},
    // Selector tabs: six unselected shapes, the selected tab, a tab without caption.
    {5, "tabs.png", 1, 8},
    // The marks, 16 x 16 pixels each: the payment state of a document (2 overdue and
    // unpaid, 3 overdue and part paid, 4 paid in cash at once or a cash correction, 5 not
    // yet due), 8 a payment the documents program wrote, 10 a locked contractor, 13 a
    // warehouse under stocktaking (32, the padlock, also an inactive warehouse), the goods
    // lists' rows and the goods panel's marks of a goods item (38 a sound, 39 both, 40 a
    // picture).
    {10, "marks.png", 5, 10},
};

// The single pictures.
struct PictureFile {
    const char* name;
    const char* file;
};
constexpr PictureFile kPictures[] = {
    {"DelMark", "delmark.png"},
    {"Pics(0)", "splash0.png"},
    {"Pics(1)", "splash1.png"},
    {"Pics(100)", "splash100.png"},
};

QString g_folder;
FBmpFrm* g_form = nullptr; // never destroyed (a form must not outlive the application)

QString pathOf(const char* file) { return QDir(fbm7pictureFolder()).filePath(QLatin1String(file)); }

} // namespace

FBmpFrm::FBmpFrm() : Form(QStringLiteral("FBmpFrm"))
{
    for (const StripFile& s : kStrips) add<forms::PictureClip>(QStringLiteral("Mag"), s.strip);
    DelMark->setVisible(false);
}

QString fbm7pictureFolder()
{
    if (!g_folder.isEmpty()) return g_folder;
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(base).filePath(QStringLiteral("pictures"));
}

void fbm7setPictureFolder(const QString& folder) { g_folder = folder; }

FBmpFrm& fbm7form()
{
    if (!g_form) g_form = new FBmpFrm;
    return *g_form;
}

void fbm7load()
{
    FBmpFrm& f = fbm7form();
    for (const StripFile& s : kStrips) {
        forms::PictureClip* clip = f.mag(s.strip);
        clip->setPicture(QPixmap());
        clip->loadPicture(pathOf(s.file));
        clip->setRows(s.rows);
        clip->setCols(s.cols);
        kbfsetStrip(s.strip, clip->picture(), s.rows, s.cols);
    }
    f.DelMark->setPicture(fbm7picture(QStringLiteral("DelMark")));
}

bool fbm7loadStrip(int i, const QString& file, int rows, int cols)
{
    FBmpFrm& f = fbm7form();
    const QPixmap pm = forms::loadPixmap(QDir(fbm7pictureFolder()).filePath(file));
    if (pm.isNull()) return false;
    forms::PictureClip* clip = f.mag(i);
    if (!clip) clip = f.add<forms::PictureClip>(QStringLiteral("Mag"), i);
    clip->setPicture(pm);
    clip->setRows(rows);
    clip->setCols(cols);
    kbfsetStrip(i, clip->picture(), rows, cols);
    return true;
}

QPixmap fbm7picture(const QString& name)
{
    for (const PictureFile& p : kPictures) {
        if (name != QLatin1String(p.name)) continue;
        return forms::loadPixmap(pathOf(p.file));
    }
    return QPixmap();
}
