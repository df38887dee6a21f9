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
    // print, close, table, edit, new document; columns normal, mouse-pressed,
    // key-pressed, highlighted.
    {0, "icons.png", 12, 4},
    // Image buttons of the small windows: OK, Anuluj, Drukuj, Nowy, Zapisz, Skasuj.
    {1, "buttons.png", 6, 4},
    // The first-record (row 0) and last-record (row 1) buttons beside a grid's skip bar.
    {3, "records.png", 2, 4},
    // Function pockets, one row per pocket: closed, open, closed above the open one,
    // and those two closed looks highlighted.
    {4, "pockets.png", 6, 5},
    // Selector tabs: six unselected shapes, the selected tab, a tab without caption.
    {5, "tabs.png", 1, 8},
    // The documents program's marks: payment states, goods list rows, goods panel marks.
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

QPixmap fbm7picture(const QString& name)
{
    for (const PictureFile& p : kPictures) {
        if (name != QLatin1String(p.name)) continue;
        QPixmap pm;
        pm.load(pathOf(p.file));
        return pm;
    }
    return QPixmap();
}
