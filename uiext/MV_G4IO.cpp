// The column sets and filters file, and the window DefZest that changes them.
#include "uiext/MV_G4IO.h"

#include "uiext/DefZest.h"

#include "data/BQ_FILE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "views/MV_G4.h"
#include "views/tabledefs.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {

// Turns column sets and user filters into one byte image of the .def file and back, and runs the
// window that edits them. Reading goes through walk twice, once applying "*T" records and once
// "*F", and each pass steps over the other kind by its stored length. Writing builds the whole
// image in memory first and then replaces the file. The window's commands change the live
// definitions at once and mark g_zest as changed, and the OK button writes the file when that mark
// is set. The tables must be open for both directions, as records are matched to them by table
// name.
constexpr std::int16_t kRejected = -10;
// The largest value a signed 16-bit length can hold, used both for a single text and for a whole
// record.
constexpr int kTextMax = 32767;

// DefZest's state while it is in use.
struct ZestState {
    int mode = 0; // 1 column sets, 2 filters
    dbHndl table = 0;
    int skip = 0;
    bool changed = false;
    // Starts at 0, which matches neither mode, so the first showing fills the list.
    int filledMode = 0; // the mode the list was last filled for
} g_zest;

// Reads the file's numbers and texts, refusing whatever would run past its end.
class Reader {
public:
    // Keeps a reference and no copy, so the bytes must outlive the reader.
    explicit Reader(const QByteArray& data) : data_(data) { }
    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype left() const { return data_.size() - pos_; }
    void seek(qsizetype pos) { pos_ = pos; }
    bool i16(std::int16_t& v)
    {
        if (left() < 2) return false;
        // The cast through unsigned char stops a byte above 127 from being sign-extended and
        // spoiling the other half. Bytes F6 FF give 65526, which becomes -10 as a signed number.
        const auto b = [this](qsizetype i) { return std::uint16_t(static_cast<unsigned char>(data_[pos_ + i])); };
        v = std::int16_t(b(0) | b(1) << 8);
        pos_ += 2;
        return true;
    }
    bool str(QString& s) { return u4getStr(data_, pos_, s); }
    bool skip(std::int16_t n)
    {
        // A negative length would move the position backwards and could make walk read the same
        // record again, so it is refused like one that runs past the end.
        if (n < 0 || n > left()) return false;
        pos_ += n;
        return true;
    }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

void putI16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// The size test also covers the jump to position 8 in walk. The four bytes after "DEF1" are not
// compared.
bool headOk(const QByteArray& file) { return file.size() >= 8 && file.startsWith("DEF1"); }

// Every column entry is at least five numbers long (two numbers and three empty texts).
constexpr int kMinColumnBytes = 10;

// One "*T" record after its tag; false when the file is to be refused.
bool readColumnSet(Reader& r)
{
    std::int16_t length = 0;
    QString table;
    // The record length is read to move past it; the fields themselves decide where this record
    // ends.
    if (!r.i16(length) || !r.str(table)) return false;
    const dbHndl h = z4findTable(table);
    // A table that is not found fails the record, and with it the whole reading.
    if (h == 0) return false;
    std::int16_t setNo = 0, count = 0, fixedCols = 0, scrollBars = 0, options = 0, rowHeight = 0, again = 0;
    QString title;
    if (!r.i16(setNo) || !r.i16(count) || !r.i16(fixedCols) || !r.i16(scrollBars) || !r.i16(options)
        || !r.i16(rowHeight) || !r.i16(again) || !r.str(title))
        return false;
    // The numbers are checked before any definition is created. A count of 50, for instance, needs
    // at least 500 bytes left, so a damaged count is refused before the column loop starts.
    if (setNo < 1 || setNo > g4maxTables || count < 0 || count > g4maxCols
        || qsizetype(count) * kMinColumnBytes > r.left())
        return false;
    u4newTblDef(h, setNo, fixedCols, scrollBars, title);
    // `again` repeats the options in the file; it is read to keep the position right and is
    // otherwise ignored.
    u4setTblDefOpt(h, setNo, options, rowHeight);
    for (int i = 0; i < count; ++i) {
        std::int16_t field = 0, width = 0;
        QString tag, colTitle, format;
        if (!r.i16(field) || !r.i16(width) || !r.str(tag) || !r.str(colTitle) || !r.str(format)) return false;
        // Takes no table or set number, so the columns must follow directly after the u4newTblDef
        // call they belong to.
        u4addColTag(field, tag, width, colTitle, format);
    }
    return true;
}

// One "*F" record after its tag.
bool readFilter(Reader& r)
{
    std::int16_t length = 0;
    QString table, name, expression;
    if (!r.i16(length) || !r.str(table)) return false;
    const dbHndl h = z4findTable(table);
    // The texts are read in file order, name and then expression, and nothing is appended unless
    // both could be read.
    if (h == 0 || !r.str(name) || !r.str(expression)) return false;
    u4appendFilter(h, name, expression);
    return true;
}

// Skips a record of the other kind by its length.
bool skipRecord(Reader& r)
{
    std::int16_t length = 0;
    return r.i16(length) && r.skip(length);
}

// Walks the records: `wanted` reads the records of the reader's kind, the other kind is
// skipped; 0 at "**" or the end of the file, -10 otherwise.
std::int16_t walk(const QByteArray& file, const QString& wanted, bool (*read)(Reader&))
{
    if (!headOk(file)) return kRejected;
    Reader r(file);
    r.seek(8);
    while (!r.atEnd()) {
        QString tag;
        if (!r.str(tag)) return kRejected;
        // Bytes after the end tag are not looked at. A file that stops exactly between two
        // records, without the end tag, is accepted too by the return after the loop.
        if (tag == QLatin1String("**")) return 0;
        bool ok = false;
        if (tag == wanted)
            ok = read(r);
        else if (tag == QLatin1String("*T") || tag == QLatin1String("*F"))
            ok = skipRecord(r);
        // `ok` is still false for an unknown tag, so that ends the walk just as a faulty record
        // does.
        if (!ok) return kRejected;
    }
    return 0;
}

// An empty optional means the file could not be opened. An empty file still yields bytes, which
// headOk then refuses.
std::optional<QByteArray> readFile()
{
    QFile f(u4defFilePath());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// A record: its tag, a length filled in once its fields are written. A record too
// long for its 16-bit length is left out.
template <class Fields> void putRecord(QByteArray& out, const char* tag, Fields fields)
{
    // Remembered so that an overlong record can be removed together with its tag, leaving the
    // image as if it had never been started.
    const qsizetype start = out.size();
    u4putStr(out, QString::fromLatin1(tag));
    const qsizetype lengthAt = out.size();
    putI16(out, 0);
    // The callback must append to this same `out`, since the length is measured from its growth.
    fields();
    // Counts the fields alone, without the tag or the two length bytes, which is what skipRecord
    // expects. A filter whose texts have 4, 3 and 5 bytes gets 6 + 5 + 7 = 18.
    const qsizetype length = out.size() - lengthAt - 2;
    if (length > kTextMax) {
        out.truncate(start);
        return;
    }
    out[lengthAt] = char(length & 0xFF);
    out[lengthAt + 1] = char((length >> 8) & 0xFF);
}

// Does not check the handle's range; the callers pass 1 to maxDatabases.
bool openTable(dbHndl h) { return dbTables[h].data != nullptr; }

// --- DefZest ---------------------------------------------------------------------------

void fillList(DefZest& w)
{
    const bool sets = g_zest.mode == 1;
    w.setCaption(sets ? QStringLiteral("Definiowanie zestawów kolumn dla tabeli")
                      : QStringLiteral("Definiowanie zestawów filtrów"));
    w.DefLabel->setCaption(sets ? QStringLiteral("Lista zdefiniowanych zestawów kolumn:")
                                : QStringLiteral("Lista zdefiniowanych filtrów"));
    w.Key[1]->setCaption(sets ? QStringLiteral("&Usuń zestaw") : QStringLiteral("&Usuń filtr"));
    w.Key[0]->setCaption(sets ? QStringLiteral("&Dodaj zestaw bieżący") : QStringLiteral("&Dodaj aktualny filtr"));
    w.ft7stackCtrl->setCaption(sets ? QStringLiteral("23,30") : QStringLiteral("24,30"));
    w.Key[0]->setEnabled(true);
    w.DefList->clear();
    const dbHndl h = g_zest.table;
    // Entries are numbered from 1, so a skip of 1 starts the list with entry 2.
    if (sets) {
        for (int n = g_zest.skip + 1; n <= tblDefCount(h); ++n)
            if (const TblDef* d = u4tblDef(h, n)) w.DefList->addItem(d->title);
    } else {
        for (int n = g_zest.skip + 1; n <= u4GetnumFilters(h); ++n) {
            QString expression;
            w.DefList->addItem(u4GetUsrFilter(h, n, expression));
        }
    }
    g_zest.filledMode = g_zest.mode;
}

// The add button's help section for the mode.
void setAddHelp(DefZest& w)
{
    QString tag = w.Key[0]->tag();
    const qsizetype at = tag.indexOf(QStringLiteral("<H "));
    // With no help section, or one that is never closed, `end` stays -1 and the new section is
    // appended. Otherwise the old one is replaced including both brackets, so repeated showings do
    // not pile up sections.
    const qsizetype end = at < 0 ? -1 : tag.indexOf(u'>', at);
    const QString help = g_zest.mode == 1 ? QStringLiteral("<H 34>") : QStringLiteral("<H 35>");
    if (end > at)
        tag.replace(at, end - at + 1, help);
    else
        tag += help;
    w.Key[0]->setTag(tag);
}

// A new entry at the end of the list, selected.
void addEntry(DefZest& w, const QString& name)
{
    w.DefList->addItem(name);
    w.DefList->setListIndex(w.DefList->listCount() - 1);
    w.Key[1]->setEnabled(true);
    g_zest.changed = true;
}

// Changes the list and the buttons; the caller deletes the definition or filter itself beforehand.
// With the last entry gone there is nothing to select, so the delete button is switched off.
void removeEntry(DefZest& w, int position)
{
    w.DefList->removeItem(position);
    if (w.DefList->listCount() > 0)
        w.DefList->setListIndex(0);
    else
        w.Key[1]->setEnabled(false);
    g_zest.changed = true;
}

} // namespace

void u4putStr(QByteArray& out, const QString& text)
{
    QByteArray bytes = cp1250::fromUnicode(text);
    // Code page 1250 uses one byte per character, so cutting here cannot split a character.
    if (bytes.size() > kTextMax) bytes.truncate(kTextMax);
    putI16(out, int(bytes.size()));
    out.append(bytes);
}

bool u4getStr(const QByteArray& data, qsizetype& pos, QString& text)
{
    if (pos < 0 || data.size() - pos < 2) return false;
    const auto b = [&](qsizetype i) { return std::uint16_t(static_cast<unsigned char>(data[pos + i])); };
    const std::int16_t n = std::int16_t(b(0) | b(1) << 8);
    pos += 2;
    // `pos` already stands after the length, so an empty text uses up two bytes and reading goes
    // on with the next field.
    if (n <= 0) {
        text.clear();
        return true;
    }
    // On this failure `pos` has moved past the length while `text` is unchanged; the readers here
    // give up the file at that point.
    if (data.size() - pos < n) return false;
    text = cp1250::toUnicode(data.constData() + pos, std::size_t(n));
    pos += n;
    return true;
}

QString u4defFilePath()
{
    // A relative local folder is resolved against the program's folder, not the current directory.
    const QString folder = winpath::resolve(ut7addSlash(fl4.localFolder), fl4programFolder());
    QDir().mkpath(folder);
    // Drops the last suffix alone: "a.b.exe" gives "a.b.def".
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty()) name = QCoreApplication::applicationName();
    return QDir(folder).filePath(name + QStringLiteral(".def"));
}

std::int16_t u4readUserTblsFrom(const QByteArray& file)
{
    // Cleared before reading so that old sets do not mix with the file's, and again after a
    // failure, since records ahead of the faulty one were already applied. Column sets are thus
    // taken whole or not at all, unlike filters.
    u4clearTblDefs();
    const std::int16_t result = walk(file, QStringLiteral("*T"), readColumnSet);
    if (result != 0) u4clearTblDefs();
    return result;
}

std::int16_t u4readUserFiltersFrom(const QByteArray& file)
{
    // Clears the slots first so that a second reading does not append the same filters twice.
    for (std::int16_t slot = 1; slot <= maxDatabases; ++slot) u4slotData(slot).filters.clear();
    return walk(file, QStringLiteral("*F"), readFilter);
}

std::int16_t u4readUserTbls()
{
    const std::optional<QByteArray> file = readFile();
    if (!file) {
        u4clearTblDefs();
        return kRejected;
    }
    return u4readUserTblsFrom(*file);
}

std::int16_t u4readUserFilters()
{
    const std::optional<QByteArray> file = readFile();
    if (!file) {
        for (std::int16_t slot = 1; slot <= maxDatabases; ++slot) u4slotData(slot).filters.clear();
        return kRejected;
    }
    return u4readUserFiltersFrom(*file);
}

QByteArray u4userDefsBytes()
{
    QByteArray out("DEF1    ");
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        // Closed tables are passed over, so the image must be built while the tables are open.
        // With none open it is just the 8-byte head and the 4-byte end tag.
        if (!openTable(h)) continue;
        for (int n = 1; n <= tblDefCount(h); ++n) {
            const TblDef* d = u4tblDef(h, n);
            if (!d) continue;
            putRecord(out, "*T", [&] {
                u4putStr(out, dbTables[h].name);
                // The order must match the reading in readColumnSet: set number, column count,
                // fixed columns, scroll bars, options, row height, options again. The column count
                // must equal the number of columns written below.
                for (int v : {n, int(d->colCount), int(d->fixedCols), int(d->scrollBars), int(d->options),
                              int(d->rowHeight), int(d->options)})
                    putI16(out, v);
                u4putStr(out, d->title);
                for (int c = 1; c <= d->colCount; ++c) {
                    const ColDef& col = d->cols[c];
                    putI16(out, col.field);
                    putI16(out, col.width);
                    u4putStr(out, col.tag);
                    u4putStr(out, col.title);
                    u4putStr(out, col.format);
                }
            });
        }
    }
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        if (!openTable(h)) continue;
        for (int n = 1; n <= u4GetnumFilters(h); ++n) {
            QString expression;
            const QString name = u4GetUsrFilter(h, n, expression);
            putRecord(out, "*F", [&] {
                u4putStr(out, dbTables[h].name);
                u4putStr(out, name);
                u4putStr(out, expression);
            });
        }
    }
    u4putStr(out, QStringLiteral("**"));
    return out;
}

bool u4writeUserDefs()
{
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    QSaveFile f(u4defFilePath());
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = u4userDefsBytes();
        // Without the commit the old file stays in place, so a short write does not replace it.
        ok = f.write(bytes) == bytes.size() && f.commit();
    }
    forms::Screen::setMousePointer(pointer);
    return ok;
}

std::int16_t u4addUserTbl(dbHndl h, const QString& name)
{
    const std::int16_t old = tblDefCount(h);
    const int n = old + 1;
    // At the limit nothing is changed. With 20 as the limit, a table with 19 sets gets its 20th
    // and returns 10, and the next call returns -10.
    if (n > g4maxTables) return kRejected;
    LiveTbl* t = g4tbl(g4tableOfDb(h));
    if (!t || !t->grid) return -1;
    forms::Grid& g = *t->grid;
    G4Suppress quiet(1);
    const int row = g.row(), col = g.col();
    u4newTblDef(h, n, g.fixedCols(), g.scrollBars(), name);
    // Row 1 stands for the height of the data rows; a grid without a row 1 stores 0.
    u4setTblDefOpt(h, n, 1, g.rows() > 1 ? g.rowHeight(1) : 0);
    for (int c = 1; c <= g.cols() - 2 && c <= g4maxCols; ++c) {
        // Widths come from the grid as it is now, while field, tag, title and format come from the
        // live table's column definitions. Columns with no positive field number are left out.
        const ColDef& cd = t->cols[c];
        if (cd.field > 0) u4addColTag(cd.field, cd.tag, g.colWidth(c), cd.title, cd.format);
    }
    g.setRow(row);
    g.setCol(col);
    return old == g4maxTables - 1 ? 10 : 0;
}

std::int16_t u4delUserTbl(dbHndl h, int n)
{
    const int count = tblDefCount(h);
    // The last remaining set cannot be deleted.
    if (count <= 1 || n < 1 || n > count) return kRejected;
    const std::int16_t slot = dbSlot(h);
    // Moving upwards copies each set before it is overwritten. Deleting set 2 of 4 copies 3 to 2
    // and 4 to 3, then the count becomes 3.
    for (int i = n; i < count; ++i) {
        TblDef* to = u4tblDefOf(slot, i);
        const TblDef* from = u4tblDefOf(slot, i + 1);
        if (to && from) *to = *from;
    }
    u4setTblDefCount(h, count - 1);
    return std::int16_t(count - 1);
}

void u4zestShow(int mode, dbHndl h, int skip)
{
    DefZest& w = defZest();
    if (!w.isLoaded()) w.load();
    // The state is set before the window is shown, because u4zestCommand works from it while the
    // window is open.
    g_zest.mode = mode;
    g_zest.table = h;
    g_zest.skip = skip;
    g_zest.changed = false;
    if (mode != g_zest.filledMode) fillList(w);
    setAddHelp(w);
    if (w.DefList->listCount() > 0) w.DefList->setListIndex(0);
    w.Key[1]->setEnabled(w.DefList->listCount() > 0);
    w.move((forms::Screen::width() - w.width()) / 2, (forms::Screen::height() - w.height()) / 2);
    ut7showForm(w, 1);
}

void u4zestCommand(int k)
{
    DefZest& w = defZest();
    const dbHndl h = g_zest.table;
    if (k == 10) {
        // Adding and deleting have already changed the definitions in memory; this is where they
        // reach the file.
        if (g_zest.changed) u4writeUserDefs();
        g_zest.changed = false;
        w.hide();
        return;
    }
    if (k == 0 && g_zest.mode == 1) {
        ib7setNext(100, 0, QString());
        const QString name
            = ib7input(QStringLiteral("Wstawienie nowego zestawu kolumn."),
                       QStringLiteral("Wpisz nazwę zestawu kolumn, która ma figurować na liście:"), QString());
        // An empty name is taken as a cancel, and nothing is added.
        if (name.isEmpty()) return;
        const std::int16_t result = u4addUserTbl(h, name);
        // Tested ahead of the general negative case: a full table gets a message and loses the add
        // button, whereas a table without a grid (-1) ends quietly.
        if (result == kRejected) {
            ib7note(QStringLiteral("Brak miejsca na definicję kolejnej tabelki. Aby dodać bieżąca definicję należy "
                                   "usunąć jedną z listy."));
            w.Key[0]->setEnabled(false);
            return;
        }
        if (result < 0) return;
        addEntry(w, name);
        // The set just added took the last place, so the add button goes off before another
        // attempt.
        if (result == 10) w.Key[0]->setEnabled(false);
    } else if (k == 0 && g_zest.mode == 2) {
        // Taken before the prompt, so the expression shown to the user is the very one stored
        // under the name.
        const QString expression = z4getFilterExpr(h);
        ib7setNext(100, 0, QString());
        const QString name
            = ib7input(QStringLiteral("Wstawienie nowego filtra do listy (wyr: ") + expression + QLatin1Char(')'),
                       QStringLiteral("Podaj nazwę filtra, która ma figurować na liście filtrów."), QString());
        if (name.isEmpty()) return;
        u4appendFilter(h, name, expression);
        addEntry(w, name);
    } else if (k == 1) {
        const int position = w.DefList->listIndex();
        if (position < 0) return;
        // The first entry (the built-in set or the default filter) is never listed.
        const int n = position + 2;
        if (g_zest.mode == 1) {
            if (u4delUserTbl(h, n) < 0) return;
            removeEntry(w, position);
            // A deleted set leaves room for another, so adding is allowed again.
            w.Key[0]->setEnabled(true);
        } else {
            if (u4delFilter(h, n) >= 0) removeEntry(w, position);
            g_zest.changed = true;
        }
    }
}

void u4g4ioResetForTests()
{
    // Also sets filledMode back to 0, so the next showing fills the list afresh.
    g_zest = ZestState{};
    defZestResetForTests();
}
