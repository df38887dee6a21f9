/*
 * Reads import files of two formats by pulling fields one after another from a single byte buffer
 * held in g_file. Low-level helpers find the bars and collect a field's bytes; the im_ functions
 * above them turn fields into texts, dates, amounts, contractor blocks and goods lines. A field is
 * known only by its place, so callers must read signature, header, parties, payment and goods
 * lines in file order, and one read too many or too few shifts what follows. An exchange file's
 * header must come before its goods lines, because the version it stores decides how many fields a
 * line has. The listing functions start from the first byte and leave the position moved.
 */
#include "programs/Import/readers.h"

#include "programs/Import/matching.h"

#include "trade/T3_VAT.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/dictionary.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr ib7Flags kReadErrorIcon = 16;
constexpr int kPayForms = 2; // dictionary group of the payment forms
constexpr int kPayText = 6;

// The open import file: its bytes, the read position and whether a read ran past the end.
struct OpenFile {
    QByteArray bytes;
    qsizetype pos = 0;
    bool hitEnd = false;
    // Tells im_TgmxItem whether a goods line has four extra fields; it stays "1" until a header
    // reader stores another.
    QString version = QStringLiteral("1");
};
OpenFile g_file;

// The end flag is set only by an attempt to read past the last byte, so consuming the last byte
// itself does not raise it. The cast to unsigned keeps bytes from 128 up positive; as negative
// values they would pass for the end of the file.
int next()
{
    if (g_file.pos >= g_file.bytes.size()) {
        g_file.hitEnd = true;
        return -1;
    }
    return static_cast<unsigned char>(g_file.bytes[g_file.pos++]);
}

QByteArray trimBlanks(const QByteArray& field)
{
    // Strips spaces only; a field of nothing but spaces ends with both indexes equal and comes
    // back empty.
    qsizetype from = 0, to = field.size();
    while (from < to && field[from] == ' ') ++from;
    while (to > from && field[to - 1] == ' ') --to;
    return field.mid(from, to - from);
}

// Skips up to and including the next bar; false at the end of the file.
bool skipToBar()
{
    for (;;) {
        const int c = next();
        if (c < 0) return false;
        if (c == '|') return true;
    }
}

// The field reader on raw bytes. With `lineEnd` a line break ends the field (and is
// consumed) instead of throwing away what was read.
QByteArray rawField(bool lineEnd)
{
    QByteArray field;
    // An empty result can mean an empty field or the end of the file; callers tell them apart with
    // im_AtEnd.
    if (!skipToBar()) return field;
    for (;;) {
        const int c = next();
        if (c < 0) break;
        if (c == '|') {
            // One bar both closes a field and opens the next, so it must stay unread. In "|a|b|"
            // the first call returns "a" and stands on the second bar, from which the next call
            // reads "b".
            --g_file.pos; // the same bar opens the next field
            break;
        }
        if (c == '\r' || c == '\n') {
            if (lineEnd) {
                // A CR LF pair is consumed as one break, leaving the position at the start of the
                // next line.
                if (c == '\r' && g_file.pos < g_file.bytes.size() && g_file.bytes[g_file.pos] == '\n') ++g_file.pos;
                break;
            }
            // This is also how a line's closing bar is passed. For "|x|", a line break and "|2|",
            // the read after "x" opens at the closing bar, meets the break, skips to the next
            // line's bar and returns "2".
            field.clear();
            if (!skipToBar()) break;
            continue;
        }
        field.append(char(c));
    }
    return trimBlanks(field);
}

QString text(const QByteArray& bytes) { return cp1250::toUnicode(bytes); }

void skipFields(int n)
{
    for (int i = 0; i < n; ++i) rawField(false);
}

std::int32_t whole(const QString& field) { return std::int32_t(ut7val(field)); }

// "dd.mm.yyyy" as "yyyymmdd".
QString storedDate(const QString& ddmmyyyy) { return ddmmyyyy.mid(6, 4) + ddmmyyyy.mid(3, 2) + ddmmyyyy.left(2); }

// The entry of the payment forms whose text begins with `text`; else the group's default
// (entry 1 when it has none).
std::int16_t payFormOf(const QString& text)
{
    int n = -1;
    // Every entry begins with an empty text, so an empty one is not searched for and goes straight
    // to the default.
    if (!text.isEmpty()) n = slow4findNrPrefix(fl4.branchId, kPayForms, text, kPayText);
    if (n <= 0) n = slow4defaultNr(fl4.branchId, kPayForms, 0);
    return std::int16_t(n <= 0 ? 1 : n);
}

QString partyText(const ImpParty& p)
{
    return p.name + QStringLiteral(" (") + p.postTown + QStringLiteral(", ") + p.street + QLatin1Char(')');
}

QString tgmxDocText(int code, const QString& number)
{
    // Codes 5, 6 and 12 are also the ones im_WsipKind gives out. Codes 2, 20 and 21 show no
    // number.
    switch (code) {
        case 1: return QStringLiteral("Zamówienie od klienta nr ") + number;
        case 2: return QStringLiteral("Rozliczenie sprzedaży");
        case 3: return QStringLiteral("WZ dostawcy nr ") + number;
        case 4: return QStringLiteral("Przesunięcie MM (MR) nr ") + number;
        case 5: return QStringLiteral("Faktura Vat nr ") + number;
        case 6: return QStringLiteral("Rachunek upr. nr ") + number;
        case 7: return QStringLiteral("Przesunięcie MM (MP) nr ") + number;
        case 9: return QStringLiteral("Zwrot od klienta nr ") + number;
        case 12: return QStringLiteral("Paragon nr ") + number;
        case 20: return QStringLiteral("Stany magazynu konsygnacyjnego");
        case 21: return QStringLiteral("Towary ze stanami");
        default: return QStringLiteral("? (nieznany dokument)");
    }
}

QString wsipDocText(const QString& kind, const QString& number)
{
    // Wider than im_WsipKind: MM+, MM-, KPAR, KVAT and KRUP have a text here but kind code 0
    // there. The comparison is exact, so the caller passes the kind in upper case.
    static const struct {
        const char* kind;
        const char* text;
    } texts[] = {{"MM+", "MM+  nr "},           {"MM-", "MM-  nr "},          {"FVAT", "Faktura Vat nr "},
                 {"RUPR", "Rachunek upr. nr "}, {"PAR", "Paragon  nr "},      {"KPAR", "Korekta par nr "},
                 {"KVAT", "Korekta Vat nr "},   {"KRUP", "Korekra rach. nr "}};
    for (const auto& t : texts)
        if (kind == QLatin1String(t.kind)) return QString::fromLatin1(t.text) + number;
    return QStringLiteral("? (nieznany dokument)");
}

void structureError(const QString& message)
{
    suiteBeep();
    ib7msg(message, kReadErrorIcon);
}

} // namespace

// --- The open file -----------------------------------------------------------------------

bool im_OpenFile(const QString& path)
{
    // Closing first means that a failed open leaves an empty buffer, not the previous file's
    // bytes.
    im_CloseFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The whole content is taken into memory, so the file on disk is not held open while fields
    // are read.
    im_OpenBytes(f.readAll());
    return true;
}

void im_OpenBytes(const QByteArray& bytes)
{
    g_file = OpenFile{};
    g_file.bytes = bytes;
}

void im_CloseFile() { g_file = OpenFile{}; }
bool im_AtEnd() { return g_file.hitEnd; }

void im_Rewind()
{
    // The version is kept, so goods lines read after a rewind still follow the header. The end
    // flag must be cleared, or im_WsipItem would report the end at its first signature.
    g_file.pos = 0;
    g_file.hitEnd = false;
}

// --- Fields ------------------------------------------------------------------------------

QString im_ReadField() { return text(rawField(false)); }
QString im_ReadLineEndField() { return text(rawField(true)); }

int im_FileFormat(const QString& firstField)
{
    // More lenient than im_IsListed: "tgmx" gives 1 here but is not listed there.
    const QString f = firstField.trimmed().toUpper();
    if (f == QLatin1String("TGMX")) return 1;
    if (f == QLatin1String("WSIP")) return 2;
    return 0;
}

bool im_IsImportFile(const QString& path)
{
    // Opening replaces the shared buffer, so checking a path also drops whatever import file was
    // open before.
    if (!QFileInfo(path).isFile() || !im_OpenFile(path)) return false;
    const bool listed = im_IsListed();
    im_CloseFile();
    return listed;
}

bool im_IsListed()
{
    im_Rewind();
    const QString first = im_ReadField();
    const QString second = im_ReadField();
    if (first == QLatin1String("TGMX")) {
        const double v = ut7val(second);
        return v == 1 || v == 2;
    }
    return first == QLatin1String("WSIP") && fl4.publisherProfile;
}

ImpListInfo im_ListInfo(const QString& path)
{
    if (!im_OpenFile(path)) return ImpListInfo{};
    const ImpListInfo info = im_ListInfoOfOpen();
    im_CloseFile();
    return info;
}

ImpListInfo im_ListInfoOfOpen()
{
    ImpListInfo info;
    im_Rewind();
    info.format = im_FileFormat(im_ReadField());
    if (info.format == 1) {
        // The version is passed over, not stored, so goods lines must not be read on from here: an
        // import rewinds and goes through im_TgmxHeader.
        im_ReadField(); // version
        const std::int16_t kind = std::int16_t(whole(im_ReadField()));
        im_ReadField(); // the export date
        const QString number = im_ReadField();
        info.dateText = im_ReadField();
        info.docText = tgmxDocText(kind, number);
        // Both blocks are read in full before their texts are built, sender first as in the file;
        // the contractor lookup uses the sender.
        const ImpParty sender = im_ReadParty();
        const ImpParty recipient = im_ReadParty();
        info.senderText = partyText(sender);
        info.recipientText = partyText(recipient);
        im_TgmxKindAndId(info.kindText, info.number);
        info.contractor = im_FindContractorQuiet(sender);
    } else if (info.format == 2) {
        // Upper-cased because wsipDocText compares exactly.
        const QString kind = im_ReadField().toUpper();
        im_ReadField();
        const QString number = im_ReadField();
        info.docText = wsipDocText(kind, number);
        info.senderText = QStringLiteral("Wsip");
        info.recipientText = QStringLiteral(" (brak danych)");
        info.dateText = fm4dateText(im_WsipDate(im_ReadField()));
        info.number = whole(number);
        info.kindText = QString::number(im_WsipKind(kind));
        info.contractor = im_WsipIndexContractor();
    }
    return info;
}

// --- Exchange files ----------------------------------------------------------------------

void im_TgmxHeader(QString& version, std::int16_t& kind, QString& number, QString& date)
{
    version = im_ReadField();
    // Kept for im_TgmxItem, which has no version parameter.
    g_file.version = version;
    kind = std::int16_t(whole(im_ReadField()));
    im_ReadField(); // the export date
    number = im_ReadField();
    // For example "30.12.1999" is rearranged to "19991230" before it is put into display form.
    date = fm4dateText(storedDate(im_ReadField()));
}

ImpParty im_ReadParty()
{
    ImpParty p;
    p.name = im_ReadField();
    p.shortName = im_ReadField();
    p.index = im_ReadField();
    // In the short block the label has already been consumed as the index; reading another field
    // here would swallow the tax number and shift the rest.
    if (p.index != QLatin1String("NIP"))
        im_ReadField(); // the label
    else
        p.index.clear();
    p.nip = im_ReadField();
    p.postTown = im_ReadField();
    p.street = im_ReadField();
    p.phone = im_ReadField();
    p.fax = im_ReadField();
    return p;
}

void im_TgmxKindAndId(QString& kindText, std::int32_t& id)
{
    kindText = im_ReadField();
    id = whole(im_ReadField());
}

void im_TgmxPayment(QString& payDate, std::int16_t& payForm)
{
    const QString due = im_ReadField();
    payDate = due.isEmpty() ? fm4today() : storedDate(due);
    payForm = payFormOf(im_ReadField());
}

std::int16_t im_TgmxItem(ImpItem& item, bool& atEnd)
{
    // A full reset, so that nothing of the previous line survives in fields this line does not
    // fill, such as salePrice and barcode in a version 1 file.
    item = ImpItem{};
    atEnd = false;
    const double position = ut7val(im_ReadField());
    // The end of the file also yields an empty field and so no positive position; only the end
    // flag separates the normal finish from a broken line.
    if (position <= 0) {
        if (!im_AtEnd()) {
            structureError(im_TgmxStructureError());
            return -10;
        }
        atEnd = true;
        return 0;
    }
    // Capped before the cast because the field has 16 bits: a position of 40000 is stored as
    // 32767.
    item.position = std::int16_t(std::min(position, 32767.0));
    item.number = im_ReadField();
    item.name = im_ReadField();
    item.name2 = im_ReadField();
    item.number2 = im_ReadField();
    item.producer = im_ReadField();
    item.year = im_ReadField();
    item.quantity = im_Amount(im_ReadField());
    item.unit = im_ReadField();
    item.price = im_Amount(im_ReadField());
    item.vatText = im_ReadField();
    im_ReadField();
    item.sww = im_ReadField();
    // A line has 13 fields in version 1 and 17 above it. The versions are compared as texts: "2"
    // sorts after "1", so the four extra fields are read and the next line starts at its position.
    if (g_file.version.compare(QLatin1String("1")) > 0) {
        item.salePrice = im_Amount(im_ReadField());
        item.barcode = im_ReadField();
        skipFields(2);
    }
    // A last field closed by a bar stops at that bar, so the line counts and the next call reports
    // the end. A last field without a bar runs into the end and sets the flag here.
    atEnd = im_AtEnd();
    return 0;
}

// --- WSIP files ----------------------------------------------------------------------------

std::int16_t im_WsipKind(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("FVAT")) return 5;
    if (k == QLatin1String("RUPR")) return 6;
    if (k == QLatin1String("PAR")) return 12;
    return 0;
}

QString im_MazoviaText(const QByteArray& bytes)
{
    static const struct {
        unsigned char byte;
        char16_t letter;
    } letters[] = {{134, u'ą'}, {141, u'ć'}, {143, u'Ą'}, {144, u'Ę'}, {145, u'ę'}, {146, u'ł'},
                   {149, u'Ć'}, {152, u'Ś'}, {156, u'Ł'}, {158, u'ś'}, {160, u'Ź'}, {161, u'Ż'},
                   {162, u'ó'}, {163, u'Ó'}, {164, u'ń'}, {165, u'Ń'}, {166, u'ź'}, {167, u'ż'}};
    // CP1250 has one character per byte, so the same index serves the bytes and the converted
    // text.
    const QString asCp1250 = cp1250::toUnicode(bytes);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        QChar c = asCp1250[i];
        for (const auto& l : letters)
            if (l.byte == b) c = QChar(l.letter);
        out += c;
    }
    return out;
}

QString im_WsipDate(const QString& yymmdd)
{
    if (yymmdd.isEmpty()) return QString();
    // "991231" becomes "19991231" and "000114" becomes "20000114". The empty check above keeps a
    // missing date from turning into a bare "20".
    return (ut7val(yymmdd.left(2)) < 50 ? QStringLiteral("20") : QStringLiteral("19")) + yymmdd;
}

void im_WsipHeader(std::int16_t& kind, QString& number, QString& date)
{
    g_file.version = QStringLiteral("1");
    kind = im_WsipKind(im_ReadField());
    im_ReadField();
    number = im_ReadField();
    date = fm4dateText(im_WsipDate(im_ReadField()));
}

void im_WsipPayment(const QString& docDate, QString& payDate, std::int16_t& payForm)
{
    // The four letter codes become words that payFormOf can look up as the beginning of a
    // dictionary text; any other text is looked up in upper case as it stands.
    QString pay = im_ReadField().toUpper();
    if (pay == QLatin1String("G"))
        pay = QStringLiteral("Gotówka");
    else if (pay == QLatin1String("K"))
        pay = QStringLiteral("Kredyt");
    else if (pay == QLatin1String("C"))
        pay = QStringLiteral("Czek");
    else if (pay == QLatin1String("P"))
        pay = QStringLiteral("Przelew");
    // The field holds a number of days, not a date: 14 days after 31.12.1999 give 14.01.2000.
    payDate = fm4addDays(docDate, int(ut7val(im_ReadField())));
    // An empty form means entry 1 here, whereas im_TgmxPayment lets an empty form fall to the
    // group's default.
    payForm = pay.isEmpty() ? std::int16_t(1) : payFormOf(pay);
}

std::int16_t im_WsipItem(ImpItem& item, bool& atEnd)
{
    item = ImpItem{};
    atEnd = false;
    const QString signature = im_ReadField();
    if (im_AtEnd()) {
        // Nothing after the last line, or a fragment of a line that ends in its signature.
        atEnd = true;
        return 0;
    }
    if (signature.toUpper() != QLatin1String("WSIP")) {
        structureError(im_WsipStructureError());
        return -10;
    }
    // Each line repeats the document's kind, an unused field, number, date, payment form and days.
    // im_WsipHeader and im_WsipPayment take these six from the first line, which is why the goods
    // lines are read after a rewind.
    skipFields(6);
    QString number = im_ReadField();
    const qsizetype blank = number.indexOf(QLatin1Char(' '));
    // Only the part before the first blank is kept. Leading blanks are already trimmed, so a
    // number that is present cannot become empty.
    if (blank >= 0) number.truncate(blank);
    item.number = number;
    item.number2 = number;
    // Taken as raw bytes, because im_ReadField would already have converted them as CP1250 and
    // lost the publisher's letters.
    item.name = im_MazoviaText(rawField(false));
    item.name2 = im_MazoviaText(rawField(false));
    item.quantity = im_Amount(im_ReadField());
    item.price = im_Amount(im_ReadField());
    item.vatText = im_ReadField();
    const Money sale = im_Amount(im_ReadField());
    // Needs the VAT text read just before; an amount of 0 or less leaves the sale price at 0.
    if (sale.units() > 0) item.salePrice = vat4Calc(3, vat4Find(item.vatText), sale);
    im_ReadField();
    item.sww = im_ReadField();
    const QString year = im_ReadField();
    // A year of value 0, such as "0", is stored as empty.
    item.year = ut7val(year) == 0 ? QString() : year;
    item.producer = im_MazoviaText(rawField(false));
    // The unit is closed by the line break, not by a bar. im_ReadField would throw the unit away
    // at the break and return the next line's "WSIP" in its place, so the following call would
    // fail on the signature.
    item.unit = im_ReadLineEndField();
    return 0;
}

Money im_Amount(const QString& text)
{
    const QString plain = fm4numText(text);
    // Text without a number and text that Money cannot take both end as 0, with no message, so a
    // caller cannot tell them from a real zero.
    if (plain.isEmpty()) return Money{};
    return Money::fromText(plain).value_or(Money{});
}

QString im_TgmxStructureError()
{
    return QStringLiteral("Błąd w strukturze pliku z dokumentem w formacie 'Targos'. Import zostaje przerwany.");
}

QString im_WsipStructureError()
{
    return QStringLiteral("Błąd w strukturze pliku z dokumentem w formacie 'WSIP'. Import zostaje przerwany.");
}
