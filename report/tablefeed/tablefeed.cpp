/*
 * Keeps the open Access databases behind numeric handles and gives the engine its ways to open,
 * choose and close them. dbInit opens a file and enters it in a static map; dbOpen makes a data
 * table on such an entry, and dbClose ends it. An entry counts the tables attached to it, so a
 * database closed under living tables stays in the map until detachTable takes the last one away.
 * Windows pass through runDialog, where a runner set from outside can stand in for exec. The map
 * and the counter have no lock, so calls must come from one thread.
 */
#include "report/tablefeed/tablefeed.h"

#include "report/tablefeed/daodatatable.h"

#include "platform/dao/dao.h"
#include "report/tablefeed/cp1250text.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <map>
#include <memory>

using tablefeed::bytes;
using tablefeed::unicode;

namespace {

// The entry may be erased when closed is set and tables is 0; either condition alone keeps it.
struct OpenDatabase {
    std::unique_ptr<dao::Database> db;
    int tables = 0;
    bool closed = false;
};

// The open databases by handle. The engine calls the library from one thread.
std::map<unsigned long, OpenDatabase>& databases()
{
    static std::map<unsigned long, OpenDatabase> open;
    return open;
}

// Raised before use, so the first handle is 1 and 0 stays free to mean failure.
unsigned long& lastHandle()
{
    static unsigned long last = 0;
    return last;
}

TablefeedDialogRunner& dialogRunner()
{
    static TablefeedDialogRunner runner;
    return runner;
}

// False for a plain QCoreApplication as well as for none; creating a widget then would abort the
// program.
bool widgetsRun() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

int runDialog(QDialog& dialog)
{
    if (dialogRunner()) return dialogRunner()(dialog);
    return dialog.exec();
}

// The message box of a failed open: DAO's description, or the engine's own failure
// when the error carries no information.
void reportError(const dao::DaoError& e)
{
    const QString text = e.hasErrorInfo() ? QStringLiteral("DAO: ") + e.description()
                                          : QStringLiteral("Fatal Error: Can not initialize DAO Engine");
    if (!widgetsRun()) {
        std::fprintf(stderr, "tablefeed: %s\n", text.toUtf8().constData());
        return;
    }
    QMessageBox box(e.hasErrorInfo() ? QMessageBox::NoIcon : QMessageBox::Critical, QStringLiteral("tablefeed"), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TablefeedMessage"));
    runDialog(box);
}

QString programFolder() { return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(); }

// Opens the file: 2 opened, 1 failed (the user told why).
int dbOpenDatabase(dao::Database& db, const QString& folder, const QString& file, const vq_string& password)
{
    try {
        const QString connect = password.Len() ? QStringLiteral(";PWD=") + unicode(password) : QString();
        // In DAO's order of arguments: not exclusive, read-only, connect text.
        db.open(winpath::resolve(folder + file, programFolder()), false, true, connect);
        return 2;
    } catch (const dao::DaoError& e) {
        reportError(e);
        return 1;
    }
}

} // namespace

namespace tablefeed {

void attachTable(unsigned long database)
{
    auto it = databases().find(database);
    if (it != databases().end()) ++it->second.tables;
}

void detachTable(unsigned long database)
{
    auto it = databases().find(database);
    if (it == databases().end()) return;
    // With one table alive, dbClose leaves the entry closed with a count of 1; this call brings it
    // to 0 and erases it.
    if (--it->second.tables <= 0 && it->second.closed) databases().erase(it);
}

} // namespace tablefeed

dao::Database* dbDatabaseOf(unsigned long database)
{
    auto it = databases().find(database);
    return it == databases().end() || it->second.closed ? nullptr : it->second.db.get();
}

void tablefeedSetDialogRunner(TablefeedDialogRunner runner) { dialogRunner() = std::move(runner); }

extern "C" {

unsigned long dbInit(int, vq_string path, int, vq_string password)
{
    // The folder keeps its backslash: folder + file is the path as given.
    const QString whole = unicode(path);
    const qsizetype cut = whole.lastIndexOf(u'\\') + 1;
    auto db = std::make_unique<dao::Database>();
    if (dbOpenDatabase(*db, whole.left(cut), whole.mid(cut), password) != 2) return 0;
    // Counted up after the open succeeded, so a failed one uses up no handle.
    const unsigned long handle = ++lastHandle();
    databases()[handle].db = std::move(db);
    return handle;
}

CCustomDataTable* dbOpen(unsigned long database, vq_string name, int kind, vq_string text, int options,
                         string_array* names, variant_array* values)
{
    if (database == 0 || !dbDatabaseOf(database)) return nullptr;
    auto* table = new CDaoDataTable(database);
    if (!table->OpenTable(database, name, kind, text, options, names, values)) {
        delete table;
        return nullptr;
    }
    return table;
}

int dbClose(unsigned long database)
{
    auto it = databases().find(database);
    if (it == databases().end() || it->second.closed) return 1;
    it->second.db->close();
    it->second.closed = true;
    // Tables still attached keep the entry; the last detachTable erases it.
    if (it->second.tables <= 0) databases().erase(it);
    return 1;
}
}

unsigned long dbScan()
{
    if (!widgetsRun()) return 0;
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("TablefeedOpen"));
    // Qt's own window has child widgets that a runner can find and grab; a native one has none.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    dialog.setNameFilter(QStringLiteral("Databases (*.mdb);;All Files (*)"));
    if (runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    return dbInit(0, vq_string(cp1250::fromUnicode(dialog.selectedFiles().front()).constData()), 0, vq_string());
}

void dbInitDataTable(unsigned long) { }
