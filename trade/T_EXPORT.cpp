/*
 * Writes documents, settlements, consignment stock and goods lists to numbered .txp text files
 * made of "|" separated fields. Each export checks its record and the issuing company, then passes
 * a function that writes the lines to runExport, which asks for the folder, picks a free name,
 * writes through ExpFile and reads the file back. The company must have been loaded by
 * exp4LoadFirma or exp4LoadFirmaOf beforehand, otherwise the exports answer -10. Folder, company
 * and format version are shared between calls, and the writers work on the current records of the
 * shared tables.
 */
#include "trade/T_EXPORT.h"

#include "trade/T3_FIRMY.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/dokfields.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The settlements and their goods lines. While the first is 0, the settlement and consignment
// exports answer -10; with the second at 0 a settlement is written without goods lines.
std::int16_t hExpRozlicz = 0, hExpTowRoz = 0;

namespace {

constexpr ib7Flags kErrorIcon = 16;
constexpr ib7Flags kInfoIcon = 64;
constexpr ib7Flags kPlainOk = 0xF0; // OK, no icon
constexpr ib7Flags kYesNo = 4;
// The text number asked from the dictionary for units, payment methods and the settlement group.
constexpr int kDictText1 = 6;

// Separates the column titles, so the heading cannot be taken for a goods line, which uses "|".
// fieldText keeps the character out of the data.
const QChar kTitleSep = QChar(0x7F);
const QString kContinue = QStringLiteral(" Proszę sprawdzić jakość nośnika danych i ilość wolnego miejsca, ewentualnie "
                                         "wymienić nośnik i powtórzyć operację exportu.");

// The issuing company as it is printed. The loaders read it through str, so separators are already
// replaced here.
struct Firma {
    QString name, shortName, nip, postTown, street, tel, fax;
};

// The last folder used, in the form the user typed and with a closing backslash; empty until one
// is set.
QString g_dir;
Firma g_firma;
QString g_version = QStringLiteral("2");

// A write error to be simulated: err 0 means none. The fault strikes either when the file is
// created or once `after` bytes are written, and is cleared as it strikes, so it hits once.
struct WriteFault {
    int err = 0;
    std::int64_t after = 0;
    bool onCreate = false;
};
WriteFault g_fault;

int fld(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }
// A text as the file may hold it: the field separator "|" and the title separator 0x7F
// would cut it into fields for the reader, so they are replaced ("/" and a blank).
QString fieldText(QString text)
{
    text.replace(QLatin1Char('|'), QLatin1Char('/'));
    text.replace(kTitleSep, QLatin1Char(' '));
    return text;
}

// Reads through fieldText, so a "|" typed into a name cannot shift the fields that follow it.
QString str(dbHndl h, const char* name) { return fieldText(z4readStr(h, fld(h, name))); }
std::int32_t num(dbHndl h, const char* name) { return z4readLong(h, fld(h, name)); }
double dbl(dbHndl h, const char* name) { return z4readDouble(h, fld(h, name)); }
bool isOpen(dbHndl h) { return h > 0 && dbData(h); }

// --- Numbers ----------------------------------------------------------------------------

// A value kept as a whole number of 1/100000: prices have two decimals and quantities
// three, so their product is exact.
using Fixed = std::int64_t;
constexpr Fixed kFixedScale = 100000;

// The added half turns truncation into rounding away from zero, which also absorbs binary error: a
// 19.99 held slightly too low still becomes 1999000.
Fixed toFixed(double v) { return Fixed(v * double(kFixedScale) + (v < 0 ? -0.5 : 0.5)); }

Fixed mulFixed(double price, double qty)
{
    // Both factors become whole numbers first, and hundredths times thousandths are exactly
    // 1/100000: 0.33 times 0.125 is 33 * 125 = 4125, or 0.04125, with no rounding of the product.
    const Fixed cents = Fixed(price * 100.0 + (price < 0 ? -0.5 : 0.5));
    const Fixed thousandths = Fixed(qty * 1000.0 + (qty < 0 ? -0.5 : 0.5));
    return cents * thousandths;
}

// A line's value as the document itself gives it: price times quantity in money,
// rounded once to the grosz with the document's own rounding.
Fixed lineValue(double price, double qty)
{
    const Fixed cents = Fixed(price * 100.0 + (price < 0 ? -0.5 : 0.5));
    const Fixed thousandths = Fixed(qty * 1000.0 + (qty < 0 ? -0.5 : 0.5));
    // Hundredths times 100 and thousandths times 10 are both Money units of 1/10000. Price 1.99
    // and quantity 0.333 become 19900 and 3330 units, and the value 0.66.
    const Money value = pj4round(3, Money::fromUnits(cents * 100) * Money::fromUnits(thousandths * 10));
    // From 1/10000 to the 1/100000 of Fixed.
    return Fixed(value.units()) * 10;
}

// The decimal text with the suite's decimal separator and only the fraction digits it needs.
QString plainNumber(Fixed v)
{
    const bool negative = v < 0;
    const Fixed a = negative ? -v : v;
    QString text = QString::number(a / kFixedScale);
    // The padding keeps the zeros after the separator: 1.05 leaves a remainder of 5000, which must
    // read "05000" before the trailing zeros go, or it would print as 1.5.
    QString frac = QString::number(a % kFixedScale).rightJustified(5, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) text += fm4regional().decimalSep + frac;
    return negative && (a != 0) ? QLatin1Char('-') + text : text;
}

QString moneyText(Fixed v)
{
    // Money keeps four decimals: halves of the fifth go away from zero.
    const Fixed units = v >= 0 ? (v + 5) / 10 : (v - 5) / 10;
    return fm4money(Money::fromUnits(units));
}

// Pads but never cuts: a number wider than its column pushes the line out instead of losing
// digits.
QString right(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' ')); }

// In the form of stored dates, as exp4DateText expects.
QString today() { return sysclock::today().toString(QStringLiteral("yyyyMMdd")); }

// --- The file ---------------------------------------------------------------------------

// One exchange file being written: lines go out as CP1250 bytes closed by CR LF; the first
// failed write stops the rest and keeps its error number.
class ExpFile {
public:
    explicit ExpFile(const QString& path) : path_(path)
    {
        // The simulated creation error leaves no file behind, as fd_ stays -1.
        if (g_fault.err != 0 && g_fault.onCreate) {
            err_ = g_fault.err;
            g_fault = {};
            return;
        }
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) err_ = errno;
    }
    ~ExpFile() { close(); }
    ExpFile(const ExpFile&) = delete;
    ExpFile& operator=(const ExpFile&) = delete;

    void line(const QString& text = QString())
    {
        // Converted line by line, so the byte counts in put are those of the CP1250 file and not
        // of the Unicode text.
        QByteArray bytes = cp1250::fromUnicode(text);
        bytes += "\r\n";
        put(bytes);
    }
    int error() const { return err_; }
    bool created() const { return created_ || fd_ >= 0; }
    void close()
    {
        // May be called twice: runExport closes early to learn the result, and the destructor then
        // finds nothing to do.
        if (fd_ < 0) return;
        // Some file systems report a failed write at close time. An earlier error is kept, being
        // the cause to show.
        if (::close(fd_) != 0 && err_ == 0) err_ = errno;
        fd_ = -1;
        created_ = true;
    }

private:
    void put(const QByteArray& bytes)
    {
        // After a failure later lines are dropped silently, so the writers need not test each
        // line; runExport looks at the error once at the end.
        if (err_ != 0 || fd_ < 0) return;
        const char* p = bytes.constData();
        std::int64_t left = bytes.size();
        // A write may take fewer bytes than asked for, hence the loop over what is left.
        while (left > 0) {
            std::int64_t chunk = left;
            if (g_fault.err != 0) {
                // Cuts the chunk so that exactly `after` bytes reach the file: with 10 allowed and
                // a line of 15, ten are written and the next round fails.
                const std::int64_t room = g_fault.after - written_;
                if (room <= 0) {
                    err_ = g_fault.err;
                    g_fault = {};
                    return;
                }
                chunk = std::min(chunk, room);
            }
            const ssize_t n = ::write(fd_, p, size_t(chunk));
            if (n < 0) {
                // Interrupted by a signal before anything was written: the same bytes are tried
                // again.
                if (errno == EINTR) continue;
                err_ = errno;
                return;
            }
            p += n;
            left -= n;
            written_ += n;
        }
    }

    QString path_;
    int fd_ = -1;
    int err_ = 0;
    bool created_ = false;
    std::int64_t written_ = 0;
};

// The reason shown for a write error.
QString reasonOf(int err)
{
    switch (err) {
        case ENOSPC:
#ifdef EDQUOT
        // An exhausted quota is told to the user as a full disk.
        case EDQUOT:
#endif
            return QStringLiteral("(Brak miejsca na dysku)");
        case EIO: return QStringLiteral("(Problem z dostępem do dysku)");
        case EACCES:
        case EROFS:
        case EPERM: return QStringLiteral("(Dysk zablokowany przed zapisem)");
        default: return QLatin1Char('(') + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
    }
}

// The POSIX form of a folder the user typed; empty for a removable drive (A:, B:) that no
// setting maps, which is a drive without a medium.
QString posixFolder(const QString& folder)
{
    const QString f = folder.trimmed();
    // A path with a drive letter. For A and B the setting SUITE_DRIVE_A or SUITE_DRIVE_B must
    // exist; the empty answer otherwise makes exp4FileName ask whether to try again.
    if (f.size() >= 2 && f.at(1) == QLatin1Char(':')) {
        const QChar d = f.at(0).toUpper();
        if ((d == QLatin1Char('A') || d == QLatin1Char('B'))
            && qEnvironmentVariableIsEmpty(QStringLiteral("SUITE_DRIVE_%1").arg(d).toLatin1().constData()))
            return QString();
    }
    // A folder without a drive is resolved against the program folder.
    return winpath::resolve(winpath::withBackslash(f), fl4programFolder());
}

class WaitPointer {
public:
    WaitPointer()
    {
        // Without a graphical application, as in a console run, there is no cursor to set; on_
        // remembers this so that restoring matches setting.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            on_ = true;
        }
    }
    ~WaitPointer()
    {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool on_ = false;
};

// The table states an export moves, restored when it ends.
class KeepTables {
public:
    explicit KeepTables(std::initializer_list<dbHndl> handles)
    {
        // Closed tables are passed over, so callers can list every table they might move.
        for (dbHndl h : handles)
            if (isOpen(h)) cells_.push_back(db4StateSave(h));
    }
    ~KeepTables()
    {
        // Restored in reverse order of saving, so that if a table is listed twice its earliest
        // state is the last one loaded.
        for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
            if (*it) db4StateLoad(*it);
    }

private:
    std::vector<std::int16_t> cells_;
};

// --- Line groups ------------------------------------------------------------------------

QString dashes(int n) { return QString(n, QLatin1Char('-')); }

void header(ExpFile& f, int kindCode)
{
    // Gives for example "|TGMX|2|1  |" followed by the date and a bar: the kind code is padded on
    // the right to three characters.
    f.line(QStringLiteral("|TGMX|") + g_version + QLatin1Char('|') + exp4Pad(QString::number(kindCode), 3)
           + QLatin1Char('|') + exp4DateText(today()) + QLatin1Char('|'));
}

void issuer(ExpFile& f)
{
    f.line(dashes(100));
    f.line(QStringLiteral(" Dokument wystawiony przez:"));
    // Three fields, the last one blank, as in the name line of the recipient block.
    f.line(QLatin1Char('|') + g_firma.name + QLatin1Char('|') + g_firma.shortName + QStringLiteral("| |"));
    f.line(QStringLiteral("|NIP|") + exp4Pad(g_firma.nip, 20) + QLatin1Char('|'));
    f.line(QLatin1Char('|') + g_firma.postTown + QLatin1Char('|') + g_firma.street + QLatin1Char('|') + g_firma.tel
           + QLatin1Char('|') + g_firma.fax + QLatin1Char('|'));
}

void noContractor(ExpFile& f, const QString& caption, const QString& nameLine)
{
    // Writes the same four lines, from caption to address, as a recipient that was found, so the
    // lines below keep their distance from the top of the block.
    f.line(caption);
    f.line(nameLine);
    f.line(QStringLiteral("|NIP|?|"));
    f.line(QStringLiteral("|???|???|??|??|"));
}

void recipientContractor(ExpFile& f, const QString& branch, std::int32_t contractor)
{
    f.line(dashes(100));
    const QString caption = QStringLiteral(" Dokument wystawiony dla:");
    const dbHndl h = hOsoby;
    // The tests run in this order so that no seek is made without a contractor number or on a
    // closed table. A failed seek is no error for the export; the block is filled with question
    // marks.
    if (contractor <= 0 || !isOpen(h) || z4seek(h, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, contractor)) != 0) {
        noContractor(f, caption, QStringLiteral("|???|??|???|"));
        return;
    }
    f.line(caption);
    f.line(QLatin1Char('|') + str(h, "NAZWA") + QLatin1Char('|') + str(h, "NAZWASK") + QLatin1Char('|')
           + exp4Pad(QString::number(num(h, "INDEKS")), 10) + QLatin1Char('|'));
    f.line(QStringLiteral("|NIP|") + exp4Pad(str(h, "NIP"), 20) + QLatin1Char('|'));
    f.line(QLatin1Char('|') + str(h, "KODMIASTO") + QLatin1Char('|') + str(h, "ULNR") + QLatin1Char('|') + str(h, "TEL")
           + QLatin1Char('|') + str(h, "FAX") + QLatin1Char('|'));
}

// Contractor 0 always takes the placeholder form; the goods list uses it, having no recipient.
void recipientNone(ExpFile& f) { recipientContractor(f, QString(), 0); }

void recipientWarehouse(ExpFile& f, const QString& branch, std::int32_t warehouse)
{
    f.line(dashes(100));
    const QString caption = QStringLiteral(" Dokument wystawiony dla magazynu:");
    const dbHndl h = hMagazyny;
    if (warehouse <= 0 || !isOpen(h) || z4seek(h, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, warehouse)) != 0) {
        // Three fields, as in the other recipient forms, so that a reader finds the block whole.
        noContractor(f, caption, QStringLiteral("|???|???|???|"));
        return;
    }
    f.line(caption);
    f.line(QLatin1Char('|') + str(h, "NAZWA") + QStringLiteral("|  |  |"));
    // Stands where a contractor has the NIP line and keeps the block at the same number of lines.
    f.line(QStringLiteral("|  |  |"));
    f.line(QLatin1Char('|') + str(h, "KODMIASTO") + QLatin1Char('|') + str(h, "ULNR") + QLatin1Char('|') + str(h, "TEL")
           + QLatin1Char('|') + str(h, "FAX") + QLatin1Char('|'));
}

// The caption and width of an optional goods field; width 0 when it is not defined.
struct Optional {
    QString caption;
    int width = 0;
};

Optional optionalField(const char* name)
{
    Optional o;
    // Number 0 means the field is not defined; the column then keeps an empty caption and width 0.
    if (const int n = fl4extraFind(QString::fromLatin1(name))) {
        std::int16_t len = 0, index = 0;
        fl4extraField(n, o.caption, len, index);
        o.width = len;
    }
    return o;
}

// Made by titles and passed on to every goodsLine, so that headings and data share the optional
// widths. lp numbers the lines in the file, and count drives the progress window.
struct GoodsTable {
    Optional name2, num2;
    bool settlement = false;
    int lp = 0;
    int count = 0;
};

// A settlement file gives each optional caption a leading blank and each optional column
// at least one character.
QString optionalCaption(const Optional& o, bool settlement)
{
    // With width 0 this is empty, but the separators around it are still written, so the number of
    // columns does not depend on which fields are defined.
    if (!settlement) return exp4Pad(o.caption, o.width);
    const int width = std::max(1, o.width);
    // A caption "Symbol" in a column of 5 becomes " Symb": the blank goes in first and the cut
    // comes after.
    return (QLatin1Char(' ') + o.caption.trimmed()).left(width).leftJustified(width, QLatin1Char(' '));
}

// Must follow the same rule as optionalCaption, or the data would not stand under its heading.
int optionalWidth(const Optional& o, bool settlement) { return settlement ? std::max(1, o.width) : o.width; }

GoodsTable titles(ExpFile& f, bool settlement)
{
    GoodsTable t;
    t.settlement = settlement;
    t.name2 = optionalField("NAZWA2");
    t.num2 = optionalField("NUM2");
    // Seventeen columns in the order goodsLine writes them; a column added, moved or resized here
    // has to be changed there as well.
    const QStringList heads = {QStringLiteral("Lp."),
                               QStringLiteral(" Nr towaru  "),
                               QStringLiteral(" Nazwa towaru").leftJustified(40, QLatin1Char(' ')),
                               optionalCaption(t.name2, settlement),
                               optionalCaption(t.num2, settlement),
                               QStringLiteral(" Producent          "),
                               QStringLiteral("Rok "),
                               QStringLiteral("  Ilosc   "),
                               QStringLiteral("   J.M    "),
                               QStringLiteral("Cena netto"),
                               QStringLiteral("Vat"),
                               QStringLiteral("Wart.netto"),
                               QStringLiteral("  SWW               "),
                               QStringLiteral("  Cena 2  "),
                               QStringLiteral("    kod kreskowy    "),
                               QStringLiteral(" r2 "),
                               QStringLiteral(" r3 ")};
    QString line;
    for (const QString& h : heads) line += kTitleSep + h;
    line += kTitleSep;
    f.line(dashes(256));
    f.line(line);
    f.line(dashes(256));
    return t;
}

// One goods line from the goods record TOW_HURT stands on and the kind's values.
void goodsLine(ExpFile& f, GoodsTable& t, const QString& branch, const QString& qty, const QString& price,
               std::int16_t vatSlot, const QString& value, const QString& price2)
{
    const dbHndl g = hTowHurt;
    QString producer;
    const std::int32_t prod = num(g, "PROD");
    // This moves the contractor table, so the recipient must be written before the goods lines,
    // and the exports list hOsoby among the tables to restore. An unknown producer gives a blank
    // column.
    if (prod > 0 && isOpen(hOsoby) && z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, prod)) == 0)
        producer = str(hOsoby, "NAZWASK");
    const QString unit = fieldText(slow4getText(branch, 3, num(g, "JEDNOSTKA"), kDictText1));
    const QChar bar = QLatin1Char('|');
    // Text columns go through exp4Pad, which cuts them to width; the numbers go through right,
    // which does not. The two blank columns at the end belong to the headings r2 and r3.
    QString line = bar + right(QString::number(++t.lp), 3) + bar + exp4Pad(str(g, "NRT"), 12) + bar
        + exp4Pad(str(g, "NAZWA"), 40) + bar + exp4Pad(str(g, "NAZWA2"), optionalWidth(t.name2, t.settlement)) + bar
        + exp4Pad(str(g, "NUM2"), optionalWidth(t.num2, t.settlement)) + bar + exp4Pad(producer, 20) + bar
        + exp4Pad(str(g, "ROK"), 4) + bar + right(qty, 10) + bar + exp4Pad(unit, 10) + bar + right(price, 10) + bar
        + exp4Pad(vat4RateText(false, vatSlot), 3) + bar + right(value, 10) + bar + exp4Pad(str(g, "SWW"), 20) + bar
        + right(price2, 10) + bar + exp4Pad(str(g, "KODPAS"), 20) + bar + QStringLiteral("    |    |");
    f.line(line);
    ++t.count;
}

bool seekGoods(const QString& branch, std::int32_t goods)
{
    // Leaves hTowHurt on the item found; goodsLine and the callers then read name, price and rate
    // from that record.
    return isOpen(hTowHurt) && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, goods)) == 0;
}

// The goods item of a line sought; one that cannot be found is told, and the line is
// still written, with the goods fields of the record the goods table stands on.
void seekGoodsOrTell(const QString& branch, std::int32_t goods)
{
    if (!seekGoods(branch, goods))
        ib7msg(QStringLiteral("Błąd przy wyszukaniu towaru (") + QString::number(goods)
                   + QStringLiteral(") w kartotece towarowej, zapis nie będzie poprawny..."),
               kPlainOk);
}

void progress(const GoodsTable& t)
{
    // Refreshes the window on every fiftieth line written, so it has to be called after goodsLine
    // has raised the count.
    if (t.count > 0 && t.count % 50 == 0)
        ib7showWait(QString(), QStringLiteral("Liczba zapisanych pozycji: ") + QString::number(t.count));
}

// --- The common course ---------------------------------------------------------------------

struct Kind {
    // The messages in which the exports differ. runExport puts the reason after writeError, the
    // advice on the medium after badFile, and the path after goodFile.
    QString folderTitle, folderDescription, waitTitle, waitDescription, writeError, badFile, goodFile;
    // When false the path follows the final message on the same line, as for documents.
    bool goodOnNewLine = true;
};

const Kind kDocument{QStringLiteral("Ścieżka docelowa dla eksportowanego dokumentu."),
                     QStringLiteral("Jeżeli eksportowany dokument ma zostać zapisany w innym miejscu proszę podać "
                                    "nową scieżkę."),
                     QStringLiteral("Trwa zapis dokumentu do pliku: "),
                     QString(),
                     QStringLiteral("Błąd zapisu dokumentu. "),
                     QStringLiteral("Dokument nie został zapisany poprawnie."),
                     QStringLiteral("Dokument został zapisany w pliku "),
                     false};
const Kind kConsignment{QStringLiteral("Ścieżka docelowa dla eksportowanych stanów konsygnacyjnych."),
                        QStringLiteral("Jeżeli eksportowane stany mają zostać zapisane w innym miejscu proszę podać "
                                       "nową scieżkę."),
                        QStringLiteral("Trwa zapis stanów konsygnacyjnych do pliku: "),
                        QStringLiteral("..."),
                        QStringLiteral("Błąd zapisu stanów konsygnacyjnych. "),
                        QStringLiteral("Stany konsygnacyjne nie zostały zapisane poprawnie."),
                        QStringLiteral("Zapis stanów kosygnacyjnych zakończony pomyślnie. Stany zostały zapisane w "
                                       "pliku: ")};
const Kind kGoods{QStringLiteral("Ścieżka docelowa dla eksportowanych towarów."),
                  QStringLiteral("Jeżeli eksportowane towary mają zostać zapisane w innym miejscu proszę podać nową "
                                 "scieżkę."),
                  QStringLiteral("Trwa zapis towarów do pliku: "),
                  QStringLiteral("..."),
                  QStringLiteral("Błąd zapisu towarów. "),
                  QStringLiteral("Towary nie zostały zapisane poprawnie."),
                  QStringLiteral("Zapis towarów zakończony pomyślnie. Towary i stany zostały zapisane w pliku: ")};
const Kind kSettlement{QStringLiteral("Ścieżka docelowa dla eksportowanego rozliczenia."),
                       QStringLiteral("Jeżeli eksportowane rozliczenie ma zostać zapisane w innym miejscu proszę "
                                      "podać nową scieżkę."),
                       QStringLiteral("Trwa zapis rozliczenia do pliku: "),
                       QStringLiteral("..."),
                       QStringLiteral("Błąd zapisu rozliczenia. "),
                       QStringLiteral("Rozliczenie nie zostało zapisane poprawnie."),
                       QStringLiteral("Zapis rozliczenia zakończony pomyślnie. Rozliczenie zostało zapisane w "
                                      "pliku: ")};

// Folder question, file name, writing, read-back and the final message. `write` writes
// the lines; `tables` are the tables whose states the export restores.
std::int16_t runExport(const Kind& kind, const QString& prefix, std::initializer_list<dbHndl> tables,
                       const std::function<void(ExpFile&)>& write)
{
    // Until a folder has been set, drive A: is proposed.
    const QString proposed = g_dir.isEmpty() ? QStringLiteral("A:\\") : g_dir;
    const QString answer = ib7input(kind.folderTitle, kind.folderDescription, proposed);
    if (answer.trimmed().isEmpty()) return -4;
    // Remembered before anything is written, so the next export proposes this folder even if the
    // present one fails.
    g_dir = ut7addSlash(answer.trimmed());
    g_version = QStringLiteral("2");
    QString name = prefix;
    // The name goes in as a prefix and comes back complete, "wz_" as "wz_0001.txp". Failure means
    // the user gave up on an unreachable folder.
    if (exp4FileName(name, g_dir) != 0) return -5;
    const QString shownPath = g_dir + name;
    // Two forms of one path: shownPath, with the folder as typed, for the messages, and this one
    // for the file calls.
    const QString path = posixFolder(g_dir) + name;

    int err = 0;
    {
        ib7showWait(kind.waitTitle + QStringLiteral("\r\n") + shownPath, kind.waitDescription);
        WaitPointer pointer;
        // Declared before the file and inside the block, so the tables are back in their former
        // state before any of the closing messages appears.
        KeepTables keep(tables);
        ExpFile f(path);
        // After a failed creation the lines are not produced at all, which also avoids messages
        // about goods not found.
        if (f.error() == 0) write(f);
        // Closed before the error is read, because closing can itself fail.
        f.close();
        err = f.error();
        ib7close();
    }
    if (err != 0) {
        // A partial file must not be mistaken for a good one, and removing it frees its number for
        // the next attempt.
        QFile::remove(path);
        ib7msg(kind.writeError + reasonOf(err) + QLatin1Char('.'), kErrorIcon);
        // The user has been told, so the answer is 0 here as after a success; a caller cannot tell
        // the two apart by it. A file that fails the read-back below stays on the disk.
        return 0;
    }
    if (exp4Verify(path) != 0) {
        ib7msg(kind.badFile + kContinue, kErrorIcon);
        return 0;
    }
    ib7msg(kind.goodFile + (kind.goodOnNewLine ? QStringLiteral("\r\n   ") : QString()) + shownPath, kInfoIcon);
    return 0;
}

// --- Documents -------------------------------------------------------------------------------

struct DocForm {
    // code goes into the header line, field into the identifier line, prefix into the file name
    // and title above the issuer.
    int code = 0;
    QString field, prefix, title;
};

bool docForm(const QString& kind, DocForm& form)
{
    // Some kinds share entries: O and Y both use the prefix "mm_", S and F both code 9 and "zwr".
    // In these pairs the field tells them apart in the file.
    static const struct {
        const char* kind;
        int code;
        const char* field;
        const char* prefix;
        const char* title;
    } forms[] = {
        {"U", 1, "UU", "zam", "Zamówienie dla dostawcy nr "},
        {"W", 3, "WW", "wz_", "Dokument wydania zewnętrznego (WZ) nr "},
        {"O", 4, "OO", "mm_", "Dokument przesunięcia MR(MM) nr "},
        {"Y", 7, "YY", "mm_", "Dokument przesunięcia MP (do oddziału), nr "},
        {"V", 5, "VV", "vat", "Faktura VAT nr"},
        {"R", 6, "RR", "rup", "Rachunek uproszczony nr"},
        {"S", 9, "SS", "zwr", "Zwrot do dostawcy"},
        {"F", 9, "FF", "zwr", "Zwrot do centrali"},
    };
    for (const auto& f : forms) {
        if (kind != QLatin1String(f.kind)) continue;
        form = {f.code, QString::fromLatin1(f.field), QString::fromLatin1(f.prefix), QString::fromUtf8(f.title)};
        return true;
    }
    // The form is left untouched for a kind not in the table.
    return false;
}

void writeDocument(ExpFile& f, const DocForm& form)
{
    // Works on the record hDokument stands on, which exp4Dok sets just before the call; that may
    // be another document than the one the user chose.
    const dbHndl d = hDokument;
    const QString branch = z4readStr(d, F_DK_IDLAN);
    const QString kind = z4readStr(d, F_DK_RDOK);
    const std::int32_t idf = z4readLong(d, F_DK_IDF);
    const QString number = fieldText(z4readStr(d, F_DK_NUMER));
    const bool transfer = kind == QLatin1String("O") || kind == QLatin1String("Y");
    const std::int32_t iddk = z4readLong(d, F_DK_IDDK);
    const std::int32_t iddk2 = z4readLong(d, F_DK_IDDK2);
    QString payDate, payMethod;
    // The payment date and method are filled in for the kinds V and R; for others the two fields
    // are written empty.
    if (kind == QLatin1String("V") || kind == QLatin1String("R")) {
        payDate = exp4DateText(z4readDate(d, F_DK_CDATAP));
        payMethod = fieldText(slow4getText(branch, 2, z4readLong(d, F_DK_PLATNOSC), kDictText1));
    }

    header(f, form.code);
    f.line(QLatin1Char('|') + number + QLatin1Char('|') + exp4DateText(z4readDate(d, F_DK_DATA)) + QLatin1Char('|'));
    f.line();
    f.line();
    f.line(QLatin1Char(' ') + form.title + QLatin1Char(' ') + number);
    issuer(f);
    // Transfers are addressed to a warehouse, read from IDDK; other kinds go to the contractor in
    // IDDK2.
    if (transfer)
        recipientWarehouse(f, branch, iddk);
    else
        recipientContractor(f, branch, iddk2);
    f.line();
    f.line(QLatin1Char('|') + form.field + QLatin1Char('|') + QString::number(idf) + QLatin1Char('|') + payDate
           + QLatin1Char('|') + payMethod + QLatin1Char('|'));

    GoodsTable t = titles(f, false);
    const dbHndl l = hTowDok;
    if (isOpen(l)) {
        QString tag = QStringLiteral("TDokIdf");
        const QString key = dbf4keyTDokIdf(branch, idf, 0, QString());
        // Both ends of the range are the same key, made from the branch and the document's number,
        // so the walk stays on the lines of this document.
        for (std::int16_t r = z4setRange(l, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(l, 1)) {
            const double qty = z4readDouble(l, F_TD_ILOSC);
            const double price = z4readDouble(l, F_TD_CENA);
            const std::int16_t vat = std::int16_t(z4readLong(l, F_TD_VAT));
            const std::int32_t goods = z4readLong(l, F_TD_IDT);
            // Must come before goodsLine and the reading of CENA, which both take the goods from
            // the record found here.
            seekGoodsOrTell(branch, goods);
            goodsLine(f, t, branch, plainNumber(toFixed(qty)), moneyText(toFixed(price)), vat,
                      moneyText(lineValue(price, qty)), moneyText(toFixed(dbl(hTowHurt, "CENA"))));
        }
        // Lifts the range, so that it does not limit later work on the table.
        z4setRange(l, RANGE_NONE, tag, QString(), QString());
    }
    f.line(dashes(256));
}

// A name that is not blank is the whole test; the other company fields may be empty and are then
// written so.
bool startOk() { return !g_firma.name.trimmed().isEmpty(); }

// The consignment stock and the settlement: the settlement record at `rec`, or false.
bool settlementAt(std::int32_t rec)
{
    // Besides testing, this leaves the settlement table on `rec`, from which exp4StanyKons reads
    // straight afterwards.
    return startOk() && isOpen(hExpRozlicz) && rec > 0 && z4go(hExpRozlicz, rec) == 0;
}

} // namespace

// --- Settings and company ----------------------------------------------------------------------

QString exp4DirKey(const QString& program)
{
    // The two keys differ in spelling alone; making them equal would change the key under which
    // one of the folders is looked up.
    return program.compare(QLatin1String("Dokument"), Qt::CaseInsensitive) == 0 ? QStringLiteral("KatalogExportu")
                                                                                : QStringLiteral("KatalogEksportu");
}

void exp4SetDir(const QString& folder)
{
    // A blank folder forgets the current one, after which runExport proposes drive A: again.
    g_dir = folder.trimmed().isEmpty() ? QString() : ut7addSlash(folder.trimmed());
}
QString exp4GetDir() { return g_dir; }

std::int16_t exp4LoadFirma()
{
    // Answers 0 here too and keeps the company loaded before, so success has to be checked with
    // exp4FirmaOk.
    if (firm4Current() <= 0) return 0;
    const dbHndl h = hFirmy;
    Firma firma;
    firma.name = str(h, "NAZWA");
    firma.shortName = str(h, "NAZWASK");
    firma.nip = str(h, "NIP");
    firma.postTown = str(h, "KOD") + QLatin1Char(' ') + str(h, "POCZTA");
    firma.street = str(h, "ULICA") + QLatin1Char(' ') + str(h, "NRDOMU");
    // House 12 with flat 3 gives "12/3"; without a flat number the slash is left out.
    if (!str(h, "NRLOKALU").isEmpty()) firma.street += QLatin1Char('/') + str(h, "NRLOKALU");
    firma.tel = str(h, "TEL");
    firma.fax = str(h, "FAX");
    g_firma = firma;
    return 0;
}

std::int16_t exp4LoadFirmaOf(const QString& branch, std::int32_t contractor)
{
    const dbHndl h = hOsoby;
    if (contractor <= 0 || !isOpen(h)) return -1;
    // Puts the contractor table back on either way out. When the seek fails, the company loaded
    // before remains in force.
    db4KeepState keep(h);
    if (z4seek(h, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, contractor)) != 0) return -1;
    g_firma = {str(h, "NAZWA"), str(h, "NAZWASK"), str(h, "NIP"), str(h, "KODMIASTO"),
               str(h, "ULNR"),  str(h, "TEL"),     str(h, "FAX")};
    return 0;
}

int exp4FirmaOk(bool ask)
{
    // The answers are -1 for a usable company and 0 for none, so the result reads as true or
    // false.
    if (startOk()) return -1;
    if (ask) {
        suiteBeep();
        QString none;
        ib7box(kErrorIcon,
               QStringLiteral("Brak danych firmy eksportującej dokument. Proszę uzupełnić dane w 'Danych "
                              "firmy' dostępnych w Zarządcy. Do czasu uzupełnienia danych eksport nie "
                              "będzie możliwy."),
               QString(), 0, 1500, none);
    }
    return 0;
}

// --- The exports -------------------------------------------------------------------------------

std::int16_t exp4Dok(std::int32_t documentRec)
{
    const dbHndl d = hDokument;
    if (!startOk() || !isOpen(d) || documentRec == 0 || z4go(d, documentRec) != 0) return -10;
    const QString branch = z4readStr(d, F_DK_IDLAN);
    QString kind = z4readStr(d, F_DK_RDOK);
    DocForm form;
    // A kind without a form is told to the user and answered with 0, not with the -10 of a missing
    // record or company.
    if (!docForm(kind, form)) {
        suiteBeep();
        ib7msg(QStringLiteral("Eksport tego dokumentu nie został jeszcze przygotowany..."), kPlainOk);
        return 0;
    }
    std::int32_t writeRec = documentRec;
    // A kind O document whose target warehouse has flag 2 set is not exported itself; the kind Y
    // document linked to it by IDF2 is written in its place.
    if (kind == QLatin1String("O")) {
        const std::int32_t target = z4readLong(d, F_DK_IDDK);
        if (ut7val(mag4Flag(branch, target, 2)) != 0) {
            const std::int32_t idf2 = z4readLong(d, F_DK_IDF2);
            bool found = false;
            if (idf2 >= 1) {
                db4KeepState keep(d);
                found = z4seek(d, QStringLiteral("DokIdf"), dbf4keyDokIDF(branch, idf2, QStringLiteral("Y"))) == 0;
                // Taken while the table still stands on the Y document, as `keep` moves it back at
                // the end of this block.
                if (found) writeRec = z4recNo(d);
            }
            z4go(d, documentRec);
            if (!found) {
                ib7msg(QStringLiteral("Dokument MP do danego MR nie został utworzony, eksport do oddziału nie jest "
                                      "możliwy."),
                       kErrorIcon);
                // Nothing has been written yet, and the folder question has not been asked.
                return 0;
            }
            // Code, field and title now come from the Y form, so the heading agrees with the
            // document really written.
            docForm(QStringLiteral("Y"), form);
        }
    }
    const std::int16_t r
        = runExport(kDocument, form.prefix, {d, hTowDok, hOsoby, hMagazyny, hTowHurt}, [&](ExpFile& f) {
              // Positioned inside the writer, after KeepTables has saved the state and right
              // before writeDocument reads the record.
              z4go(d, writeRec);
              writeDocument(f, form);
          });
    // The caller finds the chosen document current again, also when the user cancelled the folder
    // question.
    z4go(d, documentRec);
    return r;
}

std::int16_t exp4Rozlicz(std::int32_t settlementRec)
{
    if (!settlementAt(settlementRec)) return -10;
    const dbHndl s = hExpRozlicz;
    return runExport(kSettlement, QStringLiteral("roz"), {s, hExpTowRoz, hOsoby, hTowHurt}, [&](ExpFile& f) {
        // Sets the record again after the folder question; the fields are then copied before other
        // tables are used.
        z4go(s, settlementRec);
        const QString branch = str(s, "IDLAN");
        const QString number = str(s, "NUMER");
        const QString date = exp4DateText(z4readDate(s, fld(s, "DATA")));
        const QString idr = str(s, "IDR");
        const std::int32_t supplier = num(s, "IDD");
        const QString pay = fieldText(slow4getText(branch, 2, num(s, "PLAT"), kDictText1));
        header(f, 2);
        f.line(QLatin1Char('|') + number + QLatin1Char('|') + date + QLatin1Char('|'));
        f.line();
        f.line(QStringLiteral(" Rozliczenie sprzedaży fakturowanej do rozliczenia numer ") + number
               + QStringLiteral(" z dnia ") + date);
        f.line(QStringLiteral("  (Rozliczenie zawiera tylko te pozycje, które wykazały sprzedaż od ostatniego "
                              "rozliczenia)"));
        issuer(f);
        recipientContractor(f, branch, supplier);
        f.line();
        // The settlement's number goes through ut7val, so it is written without padding, and the
        // range key below is built from the same value.
        f.line(QStringLiteral("|rr|") + QString::number(ut7val(idr)) + QStringLiteral("||") + pay + QLatin1Char('|'));
        GoodsTable t = titles(f, true);
        const dbHndl l = hExpTowRoz;
        if (isOpen(l)) {
            QString tag = QStringLiteral("TrIDR");
            const QString key = dbf4keyTrIDR(branch, std::int32_t(ut7val(idr)), 0);
            for (std::int16_t r = z4setRange(l, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(l, 1)) {
                const double qty = dbl(l, "ILOSC");
                // Leaves out lines whose status is not F, and quantities that vanish at five
                // decimals: 0.000004 rounds to 0. Lines skipped here take no number in the file.
                if (str(l, "STATUS") != QLatin1String("F") || toFixed(qty) == 0) continue;
                seekGoodsOrTell(branch, num(l, "IDT"));
                const double price = dbl(l, "CENA");
                // Here price and value are written with just the digits they need and the value is
                // the exact product, where documents round it to the grosz.
                goodsLine(f, t, branch, plainNumber(toFixed(qty)), plainNumber(toFixed(price)),
                          std::int16_t(num(l, "VAT")), plainNumber(mulFixed(price, qty)),
                          moneyText(toFixed(dbl(hTowHurt, "CENA"))));
                progress(t);
            }
            z4setRange(l, RANGE_NONE, tag, QString(), QString());
        }
        f.line(dashes(256));
    });
}

std::int16_t exp4StanyKons(std::int32_t settlementRec)
{
    if (!settlementAt(settlementRec)) return -10;
    const dbHndl s = hExpRozlicz;
    // Read before the folder question, while the table still stands where settlementAt left it;
    // the writer below uses these copies.
    const QString branch = str(s, "IDLAN");
    const std::int32_t supplier = num(s, "IDD");
    if (supplier <= 0) return -10;
    return runExport(kConsignment, QStringLiteral("stan"), {s, hTowPz, hTowDok, hOsoby, hTowHurt}, [&](ExpFile& f) {
        const QString date = exp4DateText(today());
        header(f, 20);
        f.line(QStringLiteral("| (bez numeru) |") + date + QLatin1Char('|'));
        f.line();
        f.line(QStringLiteral(" Stany magazynowe towarów konsygnacyjnych z dnia ") + date);
        f.line(QStringLiteral(" Stany dla grupy rozliczeniowej: ")
               + fieldText(slow4getText(branch, 11, 0, kDictText1)));
        issuer(f);
        recipientContractor(f, branch, supplier);
        f.line();
        // Fixed text in the place where documents have their field code and number; the goods list
        // writes the same line.
        f.line(QStringLiteral("|TM|-1|||"));
        GoodsTable t = titles(f, false);
        Fixed sum = 0;
        const dbHndl p = hTowPz;
        if (isOpen(p)) {
            QString tag = QStringLiteral("TPzIDD");
            const QString key = dbf4keyTPzIDD(branch, supplier, 0);
            for (std::int16_t r = z4setRange(p, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(p, 1)) {
                const QString type = str(p, "TYP").left(1);
                // Other types do not enter the list, so neither the numbering nor the sum counts
                // them.
                if (type != QLatin1String("F") && type != QLatin1String("P")) continue;
                const std::int32_t goods = num(p, "IDT");
                seekGoodsOrTell(branch, goods);
                // ILE less ILEROZ, subtracted as whole numbers: 0.3 less 0.1 is 30000 - 10000 =
                // 20000, exactly 0.2, with no binary remainder. A line that comes to 0 is still
                // written.
                const Fixed qty = toFixed(dbl(p, "ILE")) - toFixed(dbl(p, "ILEROZ"));
                // The price comes from the document line the entry points to; when that line is
                // not found, the entry goes out with price and value 0.
                double price = 0;
                if (isOpen(hTowDok)) {
                    // Built from the stored characters of branch, document and position, the parts
                    // the TDokIdf tag is sought by, without turning them into numbers.
                    const QString lineKey
                        = str(p, "IDLAN") + z4readChars(p, fld(p, "IDF")) + z4readChars(p, fld(p, "POZ"));
                    if (z4seek(hTowDok, QStringLiteral("TDokIdf"), lineKey) == 0)
                        price = z4readDouble(hTowDok, F_TD_CENA);
                }
                // lineValue takes doubles and rounds the quantity to thousandths again, so the
                // conversion leaves no trace in the value.
                const double q = double(qty) / double(kFixedScale);
                const Fixed value = lineValue(price, q);
                sum += value; // the sum of the values as printed
                goodsLine(f, t, branch, plainNumber(qty), moneyText(toFixed(price)), std::int16_t(num(hTowHurt, "VAT")),
                          moneyText(value), moneyText(toFixed(dbl(hTowHurt, "CENA"))));
                progress(t);
            }
            z4setRange(p, RANGE_NONE, tag, QString(), QString());
        }
        f.line(dashes(256));
        ib7showWait(QStringLiteral("Zakończony zapis stanów konsygnacyjnych do pliku..."),
                    QStringLiteral("Liczba zapisanych pozycji: ") + QString::number(t.count));
        f.line(QStringLiteral(" Suma netto wszystkich pozycji: ") + moneyText(sum) + QStringLiteral(" zł."));
        f.line(dashes(256));
    });
}

std::int16_t exp4Towary(const QString& branch, std::int32_t warehouse)
{
    // The list of goods to export is taken from hThTmp; an empty one is refused before the user is
    // asked anything.
    if (!startOk() || !isOpen(hThTmp) || z4recCount(hThTmp) == 0) return -10;
    QString warehouseLine = QStringLiteral(" Stany globalne, dla wszystkich magazynów.");
    // Warehouse 0 means the stock of all warehouses together; any other number must exist, as its
    // name is printed in the heading.
    if (warehouse != 0) {
        if (!isOpen(hMagazyny) || z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(branch, warehouse)) != 0)
            return -10;
        warehouseLine = QStringLiteral(" Stany dla magazynu: (") + QString::number(num(hMagazyny, "INDEKS"))
            + QStringLiteral(") ") + str(hMagazyny, "NAZWA");
    }
    return runExport(kGoods, QStringLiteral("tow"), {hThTmp, hTowHurt, hTowMag, hOsoby}, [&](ExpFile& f) {
        const QString date = exp4DateText(today());
        header(f, 21);
        f.line(QStringLiteral("| (bez numeru) |") + date + QLatin1Char('|'));
        f.line();
        f.line(QStringLiteral(" Towary i stany magazynowe z dnia ") + date);
        f.line(warehouseLine);
        issuer(f);
        recipientNone(f);
        f.line();
        f.line(QStringLiteral("|TM|-1|||"));
        GoodsTable t = titles(f, false);
        const dbHndl h = hThTmp;
        // Drops any filter expression, so that it cannot hide goods from the walk below.
        z4setFilterExpr(h, QString());
        QString tag = QStringLiteral("TTNAZ");
        for (std::int16_t r = z4setRange(h, RANGE_KEYS, tag, QString(), QString()); r == 0; r = z4skip(h, 1)) {
            const std::int32_t goods = num(h, "IDT");
            // Unlike the other exports, an item missing from the goods table is skipped without a
            // message, and the line numbers stay unbroken.
            if (!seekGoods(branch, goods)) continue;
            Money available, physical;
            const std::int16_t rs = warehouse != 0 ? tm4Stan(branch, warehouse, goods, available, physical)
                                                   : tm4StanAll(branch, goods, available, physical);
            // Physical stock, not available; a failed reading counts as 0. Money units are ten
            // times coarser than Fixed, so a stock of 2.5 goes from 25000 to 250000.
            const Fixed stock = rs != 0 ? 0 : Fixed(physical.units()) * (kFixedScale / Money::Scale);
            // The value column is a plain "0", and the second price is CENADET, where the other
            // exports put CENA.
            goodsLine(f, t, branch, plainNumber(stock), moneyText(toFixed(dbl(hTowHurt, "CENA"))),
                      std::int16_t(num(hTowHurt, "VAT")), QStringLiteral("0"),
                      moneyText(toFixed(dbl(hTowHurt, "CENADET"))));
            progress(t);
        }
        z4setRange(h, RANGE_NONE, tag, QString(), QString());
        f.line(dashes(256));
        ib7showWait(QStringLiteral("Zakończony zapis towarów do pliku..."),
                    QStringLiteral("Liczba zapisanych pozycji: ") + QString::number(t.count));
    });
}

// --- File names and read-back ----------------------------------------------------------------

std::int16_t exp4FileName(QString& prefix, const QString& folder)
{
    const QString shown = ut7addSlash(folder);
    // Repeats until the folder can be read or the user declines, so a medium can be inserted
    // between attempts.
    for (;;) {
        const QString dir = posixFolder(shown);
        // A missing folder is created; if that fails, the test below notices it.
        if (!dir.isEmpty()) QDir().mkpath(dir);
        QDir d(dir);
        // Reading and entering are tested here. Whether the folder can be written to shows when
        // ExpFile creates the file.
        const bool readable = !dir.isEmpty() && d.exists() && d.isReadable()
            && ::access(QFile::encodeName(dir).constData(), R_OK | X_OK) == 0;
        if (readable) {
            // Folders and hidden entries count too, as any of them would occupy the name.
            QStringList names
                = d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            // Names are compared without regard to case, so WZ_0001.TXP also blocks wz_0001.txp.
            for (QString& n : names) n = n.toLower();
            // Takes the lowest free number, so gaps are filled: with 0001 and 0003 present the
            // answer is 0002. Beyond 9999 the number simply grows to five digits.
            for (std::int64_t n = 1;; ++n) {
                const QString candidate
                    = prefix + QString::number(n).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".txp");
                if (!names.contains(candidate.toLower())) {
                    prefix = candidate;
                    return 0;
                }
            }
        }
        suiteBeep();
        const ib7Answer a = ib7ask(QStringLiteral("Błąd dostępu do napędu dysków (podana ścieżka: ") + shown
                                       + QStringLiteral("). Czy ponowić próbę dostępu?"),
                                   kYesNo | kErrorIcon);
        // The prefix is unchanged in this case; runExport turns the 2 into its own -5.
        if (a != IB7_YES) return 2;
    }
}

std::int16_t exp4Verify(const QString& path)
{
    ib7showWait(QStringLiteral("Trwa sprawdzanie poprawności zapisu na dysku..."));
    WaitPointer pointer;
    // Proves that every byte up to the file's length can be read; the contents are not compared
    // with what was written.
    bool good = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st { };
        if (::fstat(fd, &st) == 0) {
            const std::int64_t length = st.st_size;
            std::int64_t read = 0;
            std::array<char, 1024> block{};
            bool failed = false;
            // Whole blocks while more than 1024 bytes remain, then single bytes: a file of 2500
            // takes two full blocks and 452 single reads.
            while (!failed && length - read > 1024) {
                const ssize_t n = ::read(fd, block.data(), block.size());
                // An end of file before the expected length counts as a failure just like a read
                // error.
                if (n <= 0)
                    failed = true;
                else
                    read += n;
            }
            while (!failed && read < length) {
                const ssize_t n = ::read(fd, block.data(), 1);
                if (n != 1)
                    failed = true;
                else
                    ++read;
            }
            good = !failed && read == length;
        }
        ::close(fd);
    }
    ib7close();
    return good ? 0 : -5;
}

QString exp4Pad(const QString& text, int width)
{
    // An optional column that is not defined has width 0 and gets no text at all.
    if (width <= 0) return QString();
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    // Leading blanks go first, then the text is cut and filled: "  ab" to width 4 gives "ab  ".
    return text.mid(i).left(width).leftJustified(width, QLatin1Char(' '));
}

QString exp4DateText(const QString& stored)
{
    // From yyyymmdd to dd.mm.yyyy by position, without checking the date; an empty text comes out
    // as "..".
    return stored.mid(6, 2) + QLatin1Char('.') + stored.mid(4, 2) + QLatin1Char('.') + stored.left(4);
}

namespace exp4seam {
void failWrites(int errnoValue, std::int64_t afterBytes, bool onCreate)
{
    // Takes effect in the next ExpFile that meets it, and replaces a fault still waiting.
    g_fault = {errnoValue, afterBytes, onCreate};
}
void reset() { g_fault = {}; }
} // namespace exp4seam

void exp4ResetForTests()
{
    g_dir.clear();
    g_firma = {};
    g_version = QStringLiteral("2");
    g_fault = {};
    // The handles are forgotten here, not closed; the tables remain the business of whoever opened
    // them.
    hExpRozlicz = 0;
    hExpTowRoz = 0;
}
