/*
 * Ties the sender and the goods lines of an import file to records of OSOBY and TOW_HURT. The
 * searches work through the tables' current position: a successful seek leaves the table on the
 * record, and the acceptance tests, the id reads and addLine then read from it, so a step that
 * moves the table must restore it or seek again. im_MatchInit runs first, since added records get
 * their ids from the counters it binds. The contractor is matched before the goods, then
 * im_ReadItems takes each line into imItem, tries the automatic searches, falls back to the manual
 * window and stores the result in imLines.
 */
#include "programs/Import/matching.h"

#include "programs/Import/Kojarz.h"

#include "trade/T3_VAT.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBUTL.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_LL7.h"

#include <new>
#include <stdexcept>

ImOptions imOpt;
std::vector<ImpLine> imLines;
int imLineCount = 0;
ImpItem imItem;

namespace {

constexpr ib7Flags kErrorIcon = 16;
constexpr ib7Flags kYesNo = 4 | 32;
constexpr ib7Flags kYesNoCancel = 3 | 32;
constexpr int kText1 = 6;
constexpr int kUnits = 3; // dictionary group of the units
constexpr int kProducerGroups = 6; // of the contractor groups
constexpr int kGoodsGroups = 7;
constexpr std::int16_t kRightContractors = 14;
constexpr std::int16_t kRightGoods = 10;

// Both stay 0 until im_MatchInit has declared the lists.
std::int16_t g_nameList = 0, g_numberList = 0;
int g_failAtLine = 0;

QString upper(const QString& t) { return cp1250::upperText(t); }
bool sameText(const QString& a, const QString& b) { return upper(a.trimmed()) == upper(b.trimmed()); }

QString digitsOf(const QString& t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d;
}

QString str(dbHndl h, const char* field) { return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(field))); }
std::int32_t num(dbHndl h, const char* field) { return z4readLong(h, z4fieldNumber(h, QString::fromLatin1(field))); }
// A field the table lacks is skipped, so callers can pass optional fields such as NUM2 or NAZWA2
// without testing for them first.
void putStr(dbHndl h, const char* field, const QString& v)
{
    if (const int n = z4fieldNumber(h, QString::fromLatin1(field)); n > 0) z4writeStr(v, h, n);
}
void putLong(dbHndl h, const char* field, std::int32_t v)
{
    if (const int n = z4fieldNumber(h, QString::fromLatin1(field)); n > 0) z4writeLong(v, h, n);
}

using Texts = std::initializer_list<std::pair<const char*, QString>>;
using Numbers = std::initializer_list<std::pair<const char*, std::int32_t>>;

// Appends a record of the branch with its id from the counter: the new id in `idField`,
// 0 when the append failed.
std::int32_t appendRecord(dbHndl h, const char* idField, Texts texts, Numbers numbers)
{
    if (z4appendStart(h, 0) != 0) return 0;
    putStr(h, "IDLAN", fl4.branchId);
    for (const auto& [field, value] : texts) putStr(h, field, value);
    for (const auto& [field, value] : numbers) putLong(h, field, value);
    const std::int32_t rec = z4append(h);
    // The caller never supplies the id, so it has to be read back from the new record, and only
    // after z4append has returned a record number.
    const std::int32_t id = rec > 0 ? num(h, idField) : 0;
    z4flush(h);
    return id;
}

// Walks the records whose key begins with `key` on the tag until `field` equals `text`
// (letter case ignored); true with the table on that record.
bool seekEqual(dbHndl h, const QString& tag, const QString& key, const char* field, const QString& text)
{
    // An empty key would be a prefix of every key, and an empty text would equal any record whose
    // field is blank, so both count as not found.
    if (h == 0 || key.isEmpty() || text.trimmed().isEmpty()) return false;
    if (z4seek(h, tag, key) != 0) return false;
    for (;;) {
        // The tag is ordered, so the first key without the prefix ends the walk. Several records
        // can share a prefix: two names that agree in their first 40 characters give byName the
        // same key, and the comparison of the whole field tells them apart.
        if (!z4keyValue(h).startsWith(key)) return false;
        if (sameText(str(h, field), text)) return true;
        if (z4skip(h, 1) != 0) return false;
    }
}

// The OSOBY record of the index; false when none.
bool seekIndex(std::int32_t index)
{
    return index > 0 && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(fl4.branchId, index)) == 0;
}

std::int32_t highestIndex()
{
    // Every contractor counts, those a filter in force hides too.
    db4SeeAll every(hOsoby);
    QString tag = QStringLiteral("DkINDEKS");
    // The range is cleared so that z4bottom reaches the last key of the tag and not the end of
    // some narrower range. An empty table leaves 0, which makes 1 the first index given out.
    z4setRange(hOsoby, RANGE_NONE, tag, QString(), QString());
    std::int32_t highest = 0;
    if (z4bottom(hOsoby) == 0) highest = num(hOsoby, "INDEKS");
    return highest;
}

std::int32_t goodsId() { return num(hTowHurt, "IDT"); }

// The contractor found by the tests of an exchange file's sender, without questions.
std::int32_t findSender(const ImpParty& p)
{
    const dbHndl h = hOsoby;
    if (h == 0) return 0;
    // The tests run in the order index, tax number, name, and the first one the file has data for
    // decides alone. A sender with an index that is not found, or that belongs to a record with
    // another name and tax number, gives 0 even if its tax number is in the table.
    const std::int32_t index = std::int32_t(ut7val(p.index));
    if (index > 0) {
        if (seekIndex(index) && im_SameContractor(p.name, p.nip)) return num(h, "IDDK");
        return 0;
    }
    if (!p.nip.isEmpty()) {
        if (seekEqual(h, QStringLiteral("DkNIP"), p.nip, "NIP", p.nip)) return num(h, "IDDK");
        return 0;
    }
    if (p.name.isEmpty()) return 0;
    // The seek uses at most the first 35 characters, so the record it lands on still has to pass
    // im_SameContractor on the full name.
    const QString key = upper(p.name.left(35));
    if (z4seek(h, QStringLiteral("DkNAZWA"), key) == 0 && im_SameContractor(p.name, p.nip)) return num(h, "IDDK");
    return 0;
}

std::int32_t appendContractor(const ImpParty& p)
{
    // The new index is one above the highest in use, so gaps left lower down are not filled: with
    // 3 and 7 present the next is 8.
    const std::int32_t index = highestIndex() + 1;
    return appendRecord(hOsoby, "IDDK",
                        {{"NAZWA", p.name},
                         {"NAZWASK", p.shortName},
                         {"NIP", p.nip},
                         {"KODMIASTO", p.postTown},
                         {"ULNR", p.street},
                         {"TEL", p.phone},
                         {"FAX", p.fax}},
                        {{"INDEKS", index}, {"GRUPA", 1}});
}

// The contractor the user names by code or index; 0 when he gives up.
std::int32_t askContractorNumber()
{
    for (;;) {
        const QString answer = ib7input(
            QStringLiteral("Proszę podać numer lub kod kontrahenta z kartoteki kontrahnetów, do którego ma zostać "
                           "przypisany importowany dokument"),
            QStringLiteral("Niepodanie numeru lub kliknięcie 'Anuluj' zatrzyma procedurę importu dokumentu."),
            QString());
        // Cancelling and an answer without a positive numeric value both end the import of the
        // document, as the question announces; the caller sees 0.
        if (ib7lastAnswer() != IB7_OK || ut7val(answer) <= 0) return 0;
        const QString typed = answer.trimmed();
        // The code is tried before the index: for a typed 12, a record with KOD 12 wins over
        // another with INDEKS 12. Either way OSOBY is left on the record, which the confirmation
        // below reads.
        const bool found = seekEqual(hOsoby, QStringLiteral("DkKOD"), upper(typed), "KOD", typed)
            || seekIndex(std::int32_t(ut7val(typed)));
        if (!found) {
            suiteBeep();
            ib7msg(QStringLiteral("Nie znaleziono kontrahenta o podanym numerze/kodzie...!"), kErrorIcon);
            continue;
        }
        if (ib7ask(QStringLiteral("Czy potwierdzasz wybór kontrahenta ") + str(hOsoby, "NAZWA")
                       + QStringLiteral(" dla importowanego dokumentu?"),
                   kYesNo)
            == IB7_YES)
            return num(hOsoby, "IDDK");
    }
}

// The goods record of the symbol number, the plain number or its shortened form. The
// shortened number replaces the symbol number of the line when anything is left of it.
std::int32_t byNumber(const QString& nameKey, std::int16_t slot)
{
    ImpItem& it = imItem;
    if (it.number.isEmpty()) return 0;
    const QString tag = QStringLiteral("ThNRT");
    // An equal number is not enough: name and VAT must agree as well, since different goods can
    // carry the same number in the file and in the table.
    auto tryNumber = [&](const QString& n) -> std::int32_t {
        if (seekEqual(hTowHurt, tag, upper(n), "NRT", n) && im_SameGoods(nameKey, slot)) return goodsId();
        return 0;
    };
    if (std::int32_t id = tryNumber(it.symbolNumber)) return id;
    if (std::int32_t id = tryNumber(it.number)) return id;
    // Last attempt: the leading non-digits are dropped, and the symbol with them. With symbol "X"
    // and number "AB-123" the tries are "XAB-123", "AB-123" and "123". A number that starts with a
    // digit has nothing to drop.
    if (!it.number.front().isDigit()) {
        qsizetype i = 0;
        while (i < it.number.size() && !it.number[i].isDigit()) ++i;
        const QString shortened = it.number.mid(i);
        if (!shortened.isEmpty()) {
            // Set before the try and kept when it fails, so the later searches, a new goods record
            // and the stored line all see the shortened number.
            it.symbolNumber = shortened;
            if (std::int32_t id = tryNumber(shortened)) return id;
        }
    }
    return 0;
}

std::int32_t byBarcode(const QString& nameKey, std::int16_t slot)
{
    if (imItem.barcode.isEmpty()) return 0;
    // KODPAS is searched in the form pj4pad6 gives, the same form freeBarcode returns for storing;
    // the two must stay alike or stored codes would not be found again.
    const QString code = pj4pad6(imItem.barcode);
    if (seekEqual(hTowHurt, QStringLiteral("ThKODPAS"), upper(code), "KODPAS", code) && im_SameGoods(nameKey, slot))
        return goodsId();
    return 0;
}

std::int32_t byNum2(const QString& nameKey, std::int16_t slot)
{
    if (!im_HasNum2Tag() || imItem.number2.isEmpty()) return 0;
    const QString n = imItem.number2;
    if (seekEqual(hTowHurt, QStringLiteral("ThNUM2"), upper(n), "NUM2", n) && im_SameGoods(nameKey, slot))
        return goodsId();
    return 0;
}

std::int32_t byName(std::int16_t slot)
{
    const QString& name = imItem.name;
    // Names of 10 characters or fewer are too unspecific to match by name alone. This search is
    // also stricter than im_SameGoods: the whole name must be equal apart from letter case and
    // outer blanks, not just a common beginning.
    if (name.size() <= 10) return 0;
    if (seekEqual(hTowHurt, QStringLiteral("ThNAZWA"), upper(name.left(40)), "NAZWA", name)
        && num(hTowHurt, "VAT") == slot)
        return goodsId();
    return 0;
}

void progress(const QString& text)
{
    ib7showWait(QStringLiteral("Przypisuję importowane towary do pozycji kartoteki towarowej..."), text);
}

bool addLine(std::int32_t id, std::int16_t slot, int kindFlags)
{
    // Entry 0 is unused, so the next line goes to index imLineCount + 1 and the list needs one
    // entry more than its lines. With 200 entries and 199 lines, 199 + 1 >= 200 holds and the list
    // grows to 300 before index 200 is written.
    if (imLineCount + 1 >= int(imLines.size())) {
        try {
            imLines.resize(imLines.size() + 100);
        } catch (const std::bad_alloc&) {
            suiteBeep();
            ib7msg(QStringLiteral("Błąd przydzielania pamięci dla tablicy towarów. Importowany dokument jest zbyt "
                                  "długi (ponad ")
                       + QString::number(imLineCount) + QStringLiteral(" pozycji). Import przerwany."),
                   kErrorIcon);
            appEnd();
            return false;
        }
    }
    // The reference is taken after the possible resize, which may move the entries.
    ImpLine& l = imLines[size_t(++imLineCount)];
    l = ImpLine{};
    // TOW_HURT must stand on the matched record here: its record number, and with
    // IM_PRICE_FROM_GOODS its CENA, are read from the current position and not looked up by id.
    l.record = z4recNo(hTowHurt);
    l.goodsId = id;
    l.vatCode = slot;
    l.quantity = imItem.quantity;
    l.salePrice = imItem.salePrice;
    // A CENA that cannot be converted to Money gives a price of zero instead of stopping the
    // import.
    l.price = (kindFlags & IM_PRICE_FROM_GOODS) != 0
        ? Money::fromDouble(z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("CENA")))).value_or(Money{})
        : imItem.price;
    l.fileName = imItem.name;
    l.fileNumber = imItem.symbolNumber;
    l.barcode = imItem.barcode;
    l.sww = imItem.sww;
    l.producer = imItem.producer;
    l.year = imItem.year;
    l.number2 = imItem.number2;
    l.name2 = imItem.name2;
    return true;
}

// The bar code in its stored form, empty when another goods record carries it.
QString freeBarcode(const QString& barcode)
{
    if (barcode.isEmpty()) return QString();
    const QString code = pj4pad6(barcode);
    // The search moves TOW_HURT, so the position is saved and put back for the caller.
    db4KeepState keep(hTowHurt);
    if (seekEqual(hTowHurt, QStringLiteral("ThKODPAS"), upper(code), "KODPAS", code)) return QString();
    return code;
}

} // namespace

// --- Set-up ----------------------------------------------------------------------------------

void im_MatchInit()
{
    if (hOsoby != 0) u4setCounter(hOsoby, 2, QStringLiteral("DkIDDK"));
    if (hTowHurt != 0) {
        u4setCounter(hTowHurt, 2, QStringLiteral("ThIDT"));
        u4setField(hTowHurt, 55, QStringLiteral("VC "), 0, QString());
        u4setField(hTowHurt, 56, QStringLiteral("VC "), 0, QString());
    }
    // List definitions that already exist are kept; the set-up runs only while there are none.
    if (ll7Def.empty()) ll7init(2);
    auto list = [](const QString& tag, std::int16_t returnCol) {
        // The lists differ in their tag and in the column they return: 2 for the list by name, 1
        // for the list by number.
        const std::int16_t l = ll7addDef(hTowHurt, tag, returnCol, 4800, 524);
        ll7setLook(l, 6, 1, 2, 0xC0C0C0, 0);
        ll7addCols(l, 56, 1110, 4, 2400, std::int16_t(im_FieldOf("NAZWA2")), 1020);
        return l;
    };
    g_nameList = list(QStringLiteral("ThNAZWA"), 2);
    g_numberList = list(QStringLiteral("ThNRT"), 1);
}

std::int16_t im_NameList() { return g_nameList; }
std::int16_t im_NumberList() { return g_numberList; }

// --- Tests of acceptance ------------------------------------------------------------------------

QString im_NameKey(const QString& text)
{
    static const QString removed = QStringLiteral(" .,:;-+/\\()'\"");
    // The two strings are parallel: the letter at a position of the first is replaced by the
    // letter at the same position of the second, so they must be changed together. "Żółw, mały"
    // becomes "ZOLWMALY".
    static const QString marked = QStringLiteral("ĄĆĘŃŁÓŚŻŹ");
    static const QString plain = QStringLiteral("ACENLOSZZ");
    QString out;
    for (QChar c : upper(text).trimmed()) {
        if (removed.contains(c)) continue;
        const qsizetype m = marked.indexOf(c);
        out += m >= 0 ? plain[m] : c;
    }
    return out;
}

bool im_SameContractor(const QString& name, const QString& nip)
{
    const dbHndl h = hOsoby;
    // A tax number without digits agrees with nothing (not with every record without one).
    const QString digits = digitsOf(nip);
    // Only digits are compared, so "123-456-78-90" equals "1234567890". Differing tax numbers do
    // not reject the record; the name can still make it agree.
    if (!digits.isEmpty() && digits == digitsOf(str(h, "NIP"))) return true;
    const QString stored = str(h, "NAZWA");
    if (!name.trimmed().isEmpty() && sameText(name, stored)) return true;
    const QString a = upper(name.trimmed()), b = upper(stored);
    const qsizetype len = std::min(a.size(), b.size());
    // A common beginning is accepted when the shorter name has at least 11 characters: "KSIĘGARNIA
    // POLSKA" agrees with "KSIĘGARNIA POLSKA SP. Z O.O." because the first 17 characters are
    // equal. Shorter names must be equal in full.
    return len > 10 && a.left(len) == b.left(len);
}

bool im_SameGoods(const QString& nameKey, std::int16_t vatSlot)
{
    const QString stored = im_NameKey(str(hTowHurt, "NAZWA"));
    // The shorter key decides how much is compared, so a name cut off on one side still agrees:
    // "ZAROWKA" and "ZAROWKA60W" are compared over 7 characters. The VAT slot must be equal in any
    // case.
    const qsizetype len = std::min(stored.size(), nameKey.size());
    return stored.left(len) == nameKey.left(len) && num(hTowHurt, "VAT") == vatSlot;
}

std::int32_t im_FindContractorQuiet(const ImpParty& sender)
{
    if (hOsoby == 0) return 0;
    // findSender moves OSOBY; restoring the position lets the file list call this without
    // disturbing other users of the table.
    db4KeepState keep(hOsoby);
    return findSender(sender);
}

std::int32_t im_WsipIndexContractor()
{
    const dbHndl h = hOsoby;
    const QString text = imOpt.wsipIndex.trimmed();
    if (h == 0 || text.isEmpty()) return 0;
    db4KeepState keep(h);
    // The setting may hold an index or a short name; the index is tried first, as in
    // im_WsipContractor, so both resolve the same text to the same contractor.
    if (seekIndex(std::int32_t(ut7val(text)))) return num(h, "IDDK");
    if (seekEqual(h, QStringLiteral("DkNAZWASK"), upper(text), "NAZWASK", text)) return num(h, "IDDK");
    return 0;
}

// --- Contractors -------------------------------------------------------------------------------

std::int32_t im_MatchContractor(int format, bool needsContractor)
{
    // needsContractor matters only to exchange files; for a WSIP file the contractor is asked for
    // regardless.
    return format == 2 ? im_WsipContractor() : im_TgmxContractor(needsContractor);
}

std::int32_t im_TgmxContractor(bool needsContractor)
{
    // The sender block is read before the early return below, since reading it also takes the open
    // file past it, on the way to the goods lines.
    const ImpParty p = im_ReadParty();
    // The symbol is kept per contractor: with its question on the contractor is matched.
    if (!needsContractor && !imOpt.askSymbol) return 0;
    if (p.name.isEmpty()) {
        suiteBeep();
        ib7msg(QStringLiteral("Niekompletne dane kontrahenta (brak nazwy)."), kErrorIcon);
        return 0;
    }
    if (const std::int32_t id = findSender(p)) return id;
    const QString description
        = QStringLiteral("Przycisk 'Anuluj' przerywa wczytywanie dokumentu, przycisk 'TAK' dopisuje kontrahenta, "
                         "przycisk 'NIE' pozwoli podać numer kontrahenta, do którego dokument importowany ma zostać "
                         "przypisany.\r\n\r\nDane dopasowywanego kontrahenta:\r\nNazwa: ")
        + p.name + QStringLiteral("\r\nSkrót: ") + p.shortName + QStringLiteral("\r\nNip:   ") + p.nip
        + QStringLiteral("\r\nAdres: ") + p.postTown + QStringLiteral(", ") + p.street + QStringLiteral("\r\ntel/fax: ")
        + p.phone + QLatin1Char(' ') + p.fax + QStringLiteral("\r\n") + QString(300, QLatin1Char(' '));
    for (;;) {
        const ib7Answer a
            = ib7show(kYesNoCancel | 0x100, QStringLiteral("Problemy z dopasowaniem kontrahenta. Czy dopisać nowego ?"),
                      description);
        if (a == IB7_YES) {
            // Without the right the question is put again, so the user can still choose an
            // existing contractor or cancel.
            if (!a4checkRight(kRightContractors)) continue;
            return appendContractor(p);
        }
        if (a == IB7_NO) return askContractorNumber();
        return 0;
    }
}

std::int32_t im_WsipContractor()
{
    const dbHndl h = hOsoby;
    QString proposed = imOpt.wsipIndex.isEmpty() ? QStringLiteral("WSIP") : imOpt.wsipIndex;
    for (;;) {
        const QString answer = ib7input(
            QStringLiteral("Proszę podać indeks lub skrót nazwy firmy, od której importowany jest dany dokument."),
            QString(), proposed);
        const QString typed = answer.trimmed();
        if (ib7lastAnswer() != IB7_OK || typed.isEmpty()) return 0;
        // The typed text becomes the proposal of the next round, so after an error or a refused
        // confirmation it can be corrected instead of retyped.
        proposed = typed;
        const bool found = (ut7val(typed) > 0 && seekIndex(std::int32_t(ut7val(typed))))
            || seekEqual(h, QStringLiteral("DkNAZWASK"), upper(typed), "NAZWASK", typed);
        if (!found) {
            suiteBeep();
            ib7msg(QStringLiteral("Nie można zlokalizować kontrahenta o indeksie lub skrócie nazwy '") + typed
                       + QStringLiteral("'."),
                   kErrorIcon);
            continue;
        }
        const QString description = QStringLiteral("Wybrant kontrahent:\r\n") + QString::number(num(h, "INDEKS"))
            + QStringLiteral("  (") + str(h, "NAZWASK") + QStringLiteral(")\r\n") + str(h, "NAZWA")
            + QStringLiteral("\r\n") + str(h, "KODMIASTO") + QStringLiteral(", ") + str(h, "ULNR");
        if (ib7show(kYesNo | 0x100, QStringLiteral("Czy kontynuować import dla wybranego kontrahenta?."), description)
            != IB7_YES)
            continue;
        // The setting changes only after the confirmation; a cancelled import leaves the former
        // contractor in place.
        imOpt.wsipIndex = typed;
        return num(h, "IDDK");
    }
}

// --- Goods lines --------------------------------------------------------------------------------

bool im_ReadItems(int format, int kindFlags)
{
    // The list starts afresh for each document. When the result is false it may still hold the
    // lines matched before the stop, so the caller must look at the result before using it.
    imLines.assign(200, ImpLine{});
    imLineCount = 0;
    progress(QString());
    // WSIP files are read again from their beginning, while an exchange file goes on from where
    // the reading of the sender left it.
    if (format == 2) im_Rewind();
    int counter = 0;
    bool ok = true;
    try {
        for (;;) {
            ++counter;
            if (g_failAtLine != 0 && counter == g_failAtLine) throw std::runtime_error("seam");
            bool atEnd = false;
            const std::int16_t r = format == 2 ? im_WsipItem(imItem, atEnd) : im_TgmxItem(imItem, atEnd);
            if (r != 0) {
                ok = false;
                break;
            }
            // For WSIP lines the position is the running count, which also includes lines dropped
            // for zero quantity; it names the line in the message about a missing name.
            if (format == 2) imItem.position = std::int16_t(counter);
            // A line without a number has none with the symbol either: a new goods card
            // then takes the next free number of its group.
            imItem.symbolNumber = imItem.number.trimmed().isEmpty() ? QString() : imOpt.symbol + imItem.number;
            const QString nameKey = im_NameKey(imItem.name);
            const std::int16_t slot = vat4Find(imItem.vatText);
            // The end is tested before the name, so the item left by the reader at the end of the
            // file is neither reported as incomplete nor added.
            if (atEnd) break;
            // A name made up solely of punctuation has an empty key, and an empty key would agree
            // with the name of any record in im_SameGoods, so it counts as missing.
            if (imItem.name.isEmpty() || nameKey.isEmpty()) {
                suiteBeep();
                ib7msg(QStringLiteral("Niekompletne dane towaru (brak nazwy dla pozycji ")
                           + QString::number(imItem.position) + QStringLiteral("). Import zostaje przerwany."),
                       kErrorIcon);
                ok = false;
                break;
            }
            if ((kindFlags & IM_DROP_ZERO) != 0 && imItem.quantity.units() == 0) continue;
            // The searches run from number through bar code and NUM2 to name, and the first
            // success ends them. byNumber may shorten imItem.symbolNumber even when it finds
            // nothing.
            std::int32_t id = byNumber(nameKey, slot);
            if (id == 0) id = byBarcode(nameKey, slot);
            if (id == 0) id = byNum2(nameKey, slot);
            if (id == 0) id = byName(slot);
            if (id == 0) {
                const std::int32_t chosen = im_ManualMatch((kindFlags & IM_NO_NEW_GOODS) == 0);
                // The chosen goods are sought again by id, because addLine needs TOW_HURT on that
                // record and the window's return value says nothing about the position. A choice
                // that cannot be found stops the import like a cancelled window.
                if (chosen > 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, chosen)) == 0)
                    id = chosen;
                progress(QStringLiteral("Skojarzonych ") + QString::number(counter) + QStringLiteral(" towarów."));
                if (id == 0) {
                    ok = false;
                    break;
                }
            }
            if (!addLine(id, slot, kindFlags)) {
                ok = false;
                break;
            }
            if (counter % 50 == 0)
                progress(QStringLiteral("Skojarzonych ") + QString::number(counter) + QStringLiteral(" towarów."));
        }
    } catch (const std::exception& e) {
        // The wait window is closed before the question is shown. Answering yes returns true with
        // the lines added so far; reading does not resume, so the rest of the file is left out.
        ib7close();
        suiteBeep();
        ok = ib7ask(QStringLiteral("Wystąpił nieprzewidziany błąd podczas wczytywania towarów. \r\n(")
                        + QString::fromLocal8Bit(e.what())
                        + QStringLiteral(")\r\nCzy kontynuować (nie wszytskie pozycje dokumentu mogą być poprawne) ?"),
                    kYesNo)
            == IB7_YES;
    }
    ib7close();
    return ok;
}

std::int32_t im_ManualMatch(bool canAdd) { return kojarzShow(canAdd); }

// --- What the import adds -------------------------------------------------------------------------

std::int32_t im_AddGoods()
{
    const ImpItem& it = imItem;
    if (it.name.isEmpty()) return 0;
    if (ib7ask(QStringLiteral("Czy potwierdzasz dopisanie towaru (") + it.symbolNumber + QStringLiteral(") ") + it.name
                   + QStringLiteral(" ?"),
               kYesNo)
        != IB7_YES)
        return 0;
    if (!a4checkRight(kRightGoods)) return 0;
    const dbHndl h = hTowHurt;
    const QString branch = fl4.branchId;
    const int group = slow4defaultNr(branch, kGoodsGroups, 0);
    QString number = it.symbolNumber;
    {
        db4KeepState keep(h);
        // The number can be taken although no match was found, when its record has another name or
        // VAT. If "X12" belongs to other goods, the new record takes the next free number of the
        // group instead.
        if (number.isEmpty() || seekEqual(h, QStringLiteral("ThNRT"), upper(number), "NRT", number))
            number = du4nextGoodsNr(branch, group);
    }
    // A bar code already carried by other goods is left out, and the record is added without one.
    const QString barcode = freeBarcode(it.barcode);
    int unit = -1;
    // The unit's text is looked up in the dictionary; no text or no entry found leaves unit at 0
    // or below, and the default unit is used.
    if (!it.unit.isEmpty()) unit = slow4findNrPrefix(branch, kUnits, it.unit, kText1);
    if (unit <= 0) unit = slow4defaultNr(branch, kUnits, 0);
    // This may ask about and add a producer. A refusal gives 0, and the goods are still added,
    // without a producer.
    const std::int32_t producer = im_FindProducer(it.producer);
    return appendRecord(
        h, "IDT",
        {{"NRT", number},
         {"NAZWA", it.name},
         {"NAZWA2", it.name2},
         {"ROK", it.year},
         {"NUM2", it.number2},
         {"SWW", it.sww},
         {"KODPAS", barcode},
         {"SEL", imOpt.selSymbol}},
        {{"JEDNOSTKA", unit}, {"VAT", vat4Find(it.vatText)}, {"GRUPA", group}, {"KSIEG", 1}, {"PROD", producer}});
}

std::int32_t im_FindProducer(const QString& name)
{
    const dbHndl h = hOsoby;
    const QString n = name.trimmed();
    if (h == 0 || n.isEmpty()) return 0;
    // The position of OSOBY is restored on return, after the id has been read, even when a record
    // was appended.
    db4KeepState keep(h);
    if (seekEqual(h, QStringLiteral("DkNAZWASK"), upper(n), "NAZWASK", n)) return num(h, "IDDK");
    if (ib7ask(QStringLiteral("Czy dopisać nowego producenta '") + n
                   + QStringLiteral("' ?\r\n(dane producenta będą mogły zostać uzupełnione w kartotece kontrahentów)"),
               kYesNo)
        != IB7_YES)
        return 0;
    if (!a4checkRight(kRightContractors)) return 0;
    const std::int32_t index = highestIndex() + 1;
    return appendRecord(h, "IDDK",
                        {{"NAZWA", fl4.publisherProfile ? QStringLiteral("Wydawnictwo ") + upper(n) : n},
                         {"NAZWASK", n},
                         {"TYP", QStringLiteral("--P")}},
                        {{"INDEKS", index}, {"GRUPA", slow4defaultNr(fl4.branchId, kProducerGroups, 0)}});
}

void im_UpdateGoods(const ImpLine& line)
{
    if (!imOpt.updateGoods || line.goodsId <= 0) return;
    const dbHndl h = hTowHurt;
    // The bar code and producer are looked up before the record is sought and locked. If the
    // line's own record already carries the code the result is empty too, which is harmless, as a
    // filled KODPAS is not overwritten.
    const QString barcode = freeBarcode(line.barcode);
    std::int32_t producer = 0;
    if (!line.producer.trimmed().isEmpty()) {
        db4KeepState keep(hOsoby);
        const QString p = line.producer.trimmed();
        // Unlike im_FindProducer this neither asks nor adds: an unknown producer simply leaves
        // PROD as it is.
        if (seekEqual(hOsoby, QStringLiteral("DkNAZWASK"), upper(p), "NAZWASK", p)) producer = num(hOsoby, "IDDK");
    }
    if (z4seek(h, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, line.goodsId)) != 0) return;
    std::int32_t rec = 0;
    // A record that cannot be locked is left unchanged without a message. The fields are tested
    // and written after the lock is obtained.
    if (z4lockWait(h, rec, 0) != 0) return;
    auto fill = [&](const char* field, const QString& value) {
        // Imported data never replaces what a field already holds; a field missing from the table
        // or an empty value is passed over.
        if (im_FieldOf(field) > 0 && !value.isEmpty() && str(h, field).isEmpty()) putStr(h, field, value);
    };
    fill("KODPAS", barcode);
    fill("SWW", line.sww);
    fill("NUM2", line.number2);
    fill("NAZWA2", line.name2);
    fill("ROK", line.year);
    if (num(h, "PROD") == 0 && producer > 0) putLong(h, "PROD", producer);
    z4flush(h);
}

// --- Small helpers ------------------------------------------------------------------------------

bool im_HasNum2Tag() { return hTowHurt != 0 && z4tagExists(hTowHurt, QStringLiteral("ThNUM2")); }

int im_FieldOf(const char* name) { return hTowHurt == 0 ? 0 : z4fieldNumber(hTowHurt, QString::fromLatin1(name)); }

std::int32_t im_SeekGoods(const char* tag, const char* field, const QString& text)
{
    const QString t = text.trimmed();
    QString key = upper(t);
    // The key is cut to 40 characters as in byName, while seekEqual still compares the full text,
    // so longer names are found too.
    if (QByteArray(tag) == "ThNAZWA") key = key.left(40);
    return seekEqual(hTowHurt, QString::fromLatin1(tag), key, field, t) ? goodsId() : 0;
}

// The number counts the lines as im_ReadItems reads them, from 1 and with dropped ones included.
void imseam::failAtLine(int line) { g_failAtLine = line; }

void im_ResetForTests()
{
    imOpt = ImOptions{};
    imLines.clear();
    imLineCount = 0;
    imItem = ImpItem{};
    // The list numbers are cleared but the definitions in ll7Def stay, so im_MatchInit has to run
    // again before the lists are used.
    g_nameList = g_numberList = 0;
    g_failAtLine = 0;
    im_CloseFile();
}
