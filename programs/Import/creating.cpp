/*
 * Turns an exchange or WSIP file into one or more documents of the trade program. im_ImportFile
 * leads the whole run: it reads the header, lets the user choose the target kind, contractor and
 * warehouse, reads the lines, merges and prices them, then saves them and offers the matching
 * report. The helpers share imDoc for the header and imLines for the lines, numbered from 1, where
 * skip marks a line left out. Saving needs a fixed order: journal, documents section, stock check,
 * documents, import record, commit, release of the section. A failed write inside that stretch
 * takes back every part written so far.
 */
#include "programs/Import/creating.h"

#include "programs/Import/ImMagFrm.h"
#include "programs/Import/ImpForm.h"
#include "programs/Import/filelist.h"
#include "programs/Import/readers.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_ZAPIS.h"
#include "trade/AskPz.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/winpath.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QFileInfo>
#include <QThread>

#include <cmath>

// Filled step by step during one import and reset at the start of the next. The receipt and price
// functions read it, so they are meaningful just after the steps that fill their fields.
ImpDoc imDoc;

namespace {

constexpr ib7Flags kYesNo = 4;
constexpr ib7Flags kYesNoQuestion = 4 + 32;
constexpr ib7Flags kError = 16;
constexpr ib7Flags kInfo = 64;
constexpr std::int16_t kSectionMinutes = 4;
constexpr int kJournalMask = 16;
constexpr int kTransportGroup = 5;

std::int32_t g_lastCreated = 0; // the record of the last document of this run
std::int32_t g_lastReport = 0; // the record last printed or offered
bool g_inRun = false; // the parts are saved inside the import's journal and section
int g_failAt = 0, g_appends = 0; // the test seam: the header append that fails

// Handed to the document engine as its probe, through which the engine can ask whether a save
// belongs to an import.
bool inRun() { return g_inRun; }

// Falls back to the user name when the full name is blank, so another workstation that meets the
// lock still sees who holds it.
QString ownerName()
{
    const QString full = a4User.USERFULLNAME.trimmed();
    return full.isEmpty() ? a4User.USERNAME : full;
}

// True for a kind of exactly one letter that occurs in the set: "O" in "OY" is true, an empty kind
// is false.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

Money toMoney(double v) { return Money::fromDouble(v).value_or(Money()); }
double goodsField(const char* field)
{
    return z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, QString::fromLatin1(field)));
}

// The amount rounded to a step of 1/10000 units, halves away from zero.
Money roundTo(Money amount, std::int64_t step)
{
    // The quotient is rounded and multiplied back: 12.3456 is 123456 units, with step 1000 that
    // gives 123 and then 123000 units, or 12.30.
    return Money::fromUnits(std::int64_t(money::divRoundHalfUp(amount.units(), step)) * step);
}

// The whole number of hundredths of a price, as the lines keep their sale price.
QString priceText(Money price) { return QString::number(roundTo(price, 100).units() / 100); }

// Ends the import: the file closed, the pointer back.
bool stop()
{
    // Returns false so that callers can leave with "return stop()". It is also reached after the
    // file was closed, so im_CloseFile has to bear a second call.
    im_CloseFile();
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    return false;
}

// A quantity as the questions show it: its decimals without trailing zeros, a comma.
QString quantityText(Money qty) { return fm4numText(qty.toText()).replace(QLatin1Char('.'), QLatin1Char(',')); }

// --- The target kind ----------------------------------------------------------------------

bool ask(const QString& text) { return ib7ask(text, kYesNoQuestion) == IB7_YES; }

// The kind letter of the file's kind code with its settings; false stops the import.
bool chooseTarget(const QString& number, const QString& date)
{
    // Each case leaves in imDoc the kind letter, where the number and date go (source fields or
    // note), and for some kinds the stock effect and line flags. These steer the stock check, the
    // merging of lines and the contractor step later on.
    ImpDoc& d = imDoc;
    const auto sourceAsIs = [&] {
        d.sourceNumber = number;
        d.sourceDate = fm4dateFromText(date);
    };
    switch (d.kindCode) {
        case 1:
            // The user picks among the letters offered. A dismissed list gives an empty kind,
            // which the last line of this function turns into a stop.
            d.kind = ImMagFrm::PokazDoks(
                QStringLiteral("IO"), QStringLiteral("zamówienie nr: ") + number + QStringLiteral(" z dnia ") + date);
            if (d.kind == QLatin1String("I")) {
                sourceAsIs();
            } else if (d.kind == QLatin1String("O")) {
                d.note = QStringLiteral("Do zamówienia nr: ") + number + QStringLiteral(", z dnia ") + date;
                d.stockEffect = QStringLiteral("-#");
                d.kindFlags = 7;
            }
            break;
        case 2:
            d.kind = ImMagFrm::PokazDoks(QStringLiteral("VRH"), QStringLiteral("rozliczenie sprzedaży z dnia ") + date);
            if (!d.kind.isEmpty()) {
                d.note = QStringLiteral("Do rozliczenia sprzedaży nr: ") + number + QStringLiteral(", z dnia ") + date;
                d.stockEffect = QStringLiteral("-#");
                // Both values have bits 1 and 2 set, so packLines treats H like V and R; they
                // differ in the bit worth 4.
                d.kindFlags = d.kind == QLatin1String("H") ? 7 : 3;
            }
            break;
        case 3:
        case 4:
        case 7: {
            const QString text = d.kindCode == 3 ? QStringLiteral("Czy wczytać WZ dostawcy nr ") + number
                    + QStringLiteral(" z dnia ") + date + QStringLiteral(" jako dokument PZ ?")
                : d.kindCode == 4 ? QStringLiteral("Czy wczytać MM (MR) dostawcy nr ") + number
                    + QStringLiteral(" z dnia ") + date + QStringLiteral(" jako dokument PZ ?")
                                  : QStringLiteral("Czy wczytać MM (MP) nr ") + number + QStringLiteral(" z dnia ")
                    + date + QStringLiteral(" jako dokument przyjęcia towaru z Centrali (PC) ?");
            if (!ask(text)) return false;
            // Code 7 is a receipt from the head office and becomes J, while 3 and 4 become P. Each
            // of them needs the receipt parameters, and refusing those stops the import.
            d.kind = d.kindCode == 7 ? QStringLiteral("J") : QStringLiteral("P");
            sourceAsIs();
            if (!im_ReceiptParams(65)) return false;
            break;
        }
        case 5:
        case 6:
        case 12: {
            const QString what = d.kindCode == 5 ? QStringLiteral("faktura VAT nr: ")
                : d.kindCode == 6                ? QStringLiteral("rachunek upr. nr: ")
                                                 : QStringLiteral("paragon nr: ");
            const QString prefix = d.kindCode == 5 ? QStringLiteral("FVat ")
                : d.kindCode == 6                  ? QStringLiteral("RUpr ")
                                                   : QStringLiteral("Par ");
            d.kind = ImMagFrm::PokazDoks(QStringLiteral("DP"), what + number + QStringLiteral(" z dnia ") + date);
            // Tested at once, before the source fields are filled.
            if (d.kind.isEmpty()) return false;
            d.sourceNumber = prefix + number;
            d.sourceDate = fm4dateFromText(date);
            // Kind D asks for no receipt parameters, so its receiptText stays empty and
            // im_SalePrices does not use the price template for it.
            if (d.kind == QLatin1String("P") && !im_ReceiptParams(33)) return false;
            break;
        }
        case 9:
            if (!ask(QStringLiteral("Czy wczytać zwrot od klienta nr: ") + number + QStringLiteral(" z dnia ") + date
                     + QStringLiteral(" jako dokument przesunięcia międzymagazynowego MR ?")))
                return false;
            d.kind = QStringLiteral("O");
            d.note = QStringLiteral("Do zwrotu od klienta nr: ") + number + QStringLiteral(", z dnia ") + date;
            d.stockEffect = QStringLiteral("-#");
            d.kindFlags = 7;
            break;
        case 20:
        case 21:
            if (!ask(QString::fromUtf8(d.kindCode == 20 ? "Czy wczytać stany konsygnacyjne z dnia "
                                                        : "Czy wczytać listę towarów ze stanami magazynowymi z dnia ")
                     + date + QStringLiteral(" jako dokument(y) spisu z natury?")))
                return false;
            d.kind = QStringLiteral("M");
            d.note = QStringLiteral("Wg zaimportowanych stanów z dnia ") + date;
            // The flags decide what packLines does: 31 has bits 1 and 2, so empty lines are
            // dropped and repeats merged, while 22 has bit 2 without bit 1, so a line with
            // quantity 0 stays in the stocktake.
            d.kindFlags = d.kindCode == 20 ? 31 : 22;
            break;
        default:
            ib7msg(QStringLiteral("Obecna wersja programu nie potrafi importować tego dokumentu."), kError);
            return false;
    }
    return !d.kind.isEmpty();
}

// --- Refusal of a document recorded before ---------------------------------------------------

bool checkImported()
{
    const ImpDoc& d = imDoc;
    // Without a number and a kind text there is no key to find an earlier import by, so the
    // document is refused rather than taken in unchecked.
    if (d.number == 0 || d.kindText.trimmed().isEmpty()) {
        suiteBeep();
        ib7msg(QStringLiteral("Brak danych o numerze wewnętrznym lub typie importowanego dokumentu. Import przerwany."),
               kError);
        return false;
    }
    // A negative number passes without a search, and im_ImportFile writes no import record for it
    // either.
    if (d.number < 0 || hImport == 0) return true;
    // For O and Y the contractor field holds a warehouse, so the matched contractor is taken
    // instead. im_ImportFile stores the same choice in IDDK; if the two differed, the key would
    // not find the record again.
    const std::int32_t contractor = is(d.kind, "OY") ? d.heldContractor : d.contractor;
    z4refresh(hImport);
    if (z4seek(hImport, QStringLiteral("ImID"), im_DocKey(d.number, contractor, d.kindText)) != 0) return true;
    for (; !z4eof(hImport); z4skip(hImport, 1)) {
        // Deleted records do not count as an import. The walk ends at the first record with
        // another number.
        if (z4deleted(hImport) != 0) continue;
        if (z4readLong(hImport, z4fieldNumber(hImport, QStringLiteral("ID"))) != d.number) break;
        const std::int32_t day = z4readLong(hImport, z4fieldNumber(hImport, QStringLiteral("DATA")));
        suiteBeep();
        ib7msg(QStringLiteral("Dokument został już wczesniej zaimportowany (w dniu ") + fm4dateText(fm4dateToDbf(day))
                   + QStringLiteral("), import ponowny nie jest możliwy."),
               kError);
        return false;
    }
    return true;
}

// --- Dropping and merging -----------------------------------------------------------------------

void packLines()
{
    const int flags = imDoc.kindFlags;
    if ((flags & 3) == 0) return;
    ib7showWait(QStringLiteral("Sprawdzam powtórzenia w towarach i zerowe pozycje..."));
    for (int i = 1; i <= imLineCount; ++i) {
        ImpLine& l = imLines[size_t(i)];
        if (l.skip) continue;
        // Lines without a positive quantity go before merging, so they neither take part in it nor
        // serve as the line that others are added to.
        if ((flags & 1) != 0 && l.quantity.units() <= 0) {
            l.skip = true;
            continue;
        }
        if ((flags & 2) == 0) continue;
        for (int j = 1; j < i; ++j) {
            ImpLine& first = imLines[size_t(j)];
            // The goods and the price must both match. Goods 7 at 5.00 with quantity 2 and again
            // with 3 leave the first line with 5 and the second skipped; at another price the
            // second line stays on its own.
            if (first.skip || first.goodsId != l.goodsId || first.price != l.price) continue;
            first.quantity += l.quantity;
            l.skip = true;
            break;
        }
    }
    ib7close();
}

int liveLines()
{
    int n = 0;
    for (int i = 1; i <= imLineCount; ++i) n += imLines[size_t(i)].skip ? 0 : 1;
    return n;
}

// --- The documents section ------------------------------------------------------------------------

// The import's journal and the documents section, asking while another workstation saves:
// true when both are held.
bool takeSection()
{
    // The journal comes first, then the section, then the lock entry. Each failure below gives
    // back what has been taken by then, so false leaves nothing held.
    if (tr4Begin(kJournalMask, QStringLiteral("Import dokumentu ") + imDoc.sourceNumber) != 0) return false;
    const QString user = ownerName(), station = fl4.workstation;
    for (;;) {
        // These variables go in with our own name and come back with the holder's, which the
        // question shows. They are therefore set afresh for each try, while user and station stay
        // untouched for the lock entry.
        QString holder = user, holderStation = station;
        std::int16_t minutes = kSectionMinutes;
        const std::int16_t r = b4_BeginSet(B4_DOK, minutes, holder, holderStation, QStringLiteral("Import dokumentu"));
        if (r == 0) break;
        bool again = false;
        // Just a section held by someone else is worth another try; any other answer gives up
        // without a question.
        if (r == B4_HELD) {
            suiteBeep();
            again
                = ib7show(kYesNo + 32,
                          QStringLiteral("Chwilowo zablokowana możliwość zapisu dokumentu, czy spróbować jeszcze raz?"),
                          QStringLiteral("Zapis dokumentu w tej chwili jest niemożliwy, gdyś ktoś inny (") + holder
                              + QStringLiteral(", stanowisko ") + holderStation
                              + QStringLiteral(") właśnie zapisuje jakiś dokument. Proszę chwilę poczekać i ponowić "
                                               "próbę."))
                == IB7_YES;
        }
        if (!again) {
            tr4Commit(); // nothing was written: the empty journal ends
            return false;
        }
    }
    if (tr4LogLock(1, b4_Counter(B4_DOK), user, station) != 0) {
        // No document has been written yet, so the journal can be committed empty before the
        // section is released.
        tr4Commit();
        b4_EndSet(-1);
        return false;
    }
    z4refresh(0);
    return true;
}

// --- One document ------------------------------------------------------------------------------

// Saves the document of the lines from `from` on through the document engine, inside the
// import's journal: the line after the last one written, 0 when none is left, -1 when a
// write failed.
int saveDocument(int from, std::int32_t& rec)
{
    const ImpDoc& s = imDoc;
    dok__New(s.kind, 0);
    OpenDokRecord& d = OpenDok;
    d.IDLAN = s.branch;
    d.IDM = s.warehouse;
    d.dokState = s.state;
    d.srcKind = QStringLiteral("-");
    d.connState = QStringLiteral("-");
    d.korMark = QStringLiteral("-");
    // The first three characters are the codes of the receipt; the margin text that follows them
    // is read by im_TemplateMargin and does not go into the document.
    d.rozlCode = s.receiptText.left(3);
    if ((s.kindFlags & IM_NO_CONTRACTOR) == 0) {
        // With O and Y the contractor field holds the other warehouse, so it goes to idm2 and the
        // document gets no contractor here.
        if (is(s.kind, "OY")) {
            d.idm2 = s.contractor;
        } else {
            d.IDDK = s.contractor;
            d.IDDK2 = s.contractor;
            d.partyRecNo = s.contractorRec;
        }
    }
    d.DATA = s.date;
    d.DATA2 = s.sourceDate;
    d.NUMER2 = s.sourceNumber;
    d.KONTO = s.group;
    d.pzParams = s.group;
    // Room is made for one row more than this part can hold: with a limit of 100 and 250 lines
    // read that is 101, with 30 lines it is 31.
    tow__Reset(std::min(imSet.maxLines, imLineCount) + 1);
    int next = 0, written = 0;
    std::vector<int> taken;
    for (int i = from; i <= imLineCount; ++i) {
        const ImpLine& l = imLines[size_t(i)];
        if (l.skip) continue;
        if (written == imSet.maxLines) {
            next = i;
            break;
        }
        const std::int32_t row = tow__AllocRow(0, 0);
        if (row <= 0) return -1;
        DokLine& line = dokLines[row];
        line.IDLAN = s.branch;
        line.IDT = l.goodsId;
        line.goodsRec = l.record;
        line.POZ = static_cast<std::int16_t>(row);
        line.VAT = l.vatCode;
        line.qty = l.quantity;
        line.price = l.price;
        line.EXSTR = l.salePriceText;
        line.FLAGS = QStringLiteral("0");
        // Group and unit come from the goods card and not from the file. If the card cannot be
        // reached, the line keeps what the new row holds.
        if (z4go(hTowHurt, l.record) == 0) {
            line.GRUPA = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("GRUPA")));
            line.JEDNOSTKA = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("JEDNOSTKA")));
            if (tow__IsServiceGroup(line.GRUPA)) line.bits |= 1;
        }
        // Remembers which imported lines went into this part, so the goods cards are completed
        // after the save for these lines alone.
        taken.push_back(i);
        ++written;
    }
    d.ILEPOZ = static_cast<std::int16_t>(written);
    // The totals of the accumulators: the net of every rate, its gross by the VAT arithmetic.
    vat4Sum(1002, 0, Money());
    Money net, gross;
    std::vector<Money> bySlot(vatSlots + 1);
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& line = dokLines[row];
        // Each line's value rounded once, as the documents program sums it; the gross of a
        // rate from the sum of those values.
        const Money value = vat4Round(line.qty * line.price);
        vat4Sum(1003, line.VAT, value);
        // The rate code serves as an index here, so a code outside 1 to vatSlots must not get
        // through.
        if (line.VAT >= 1 && line.VAT <= vatSlots) bySlot[size_t(line.VAT)] += value;
        net += value;
    }
    for (int slot = 1; slot <= vatSlots; ++slot)
        if (!bySlot[size_t(slot)].isZero())
            gross += vat4Round(bySlot[size_t(slot)]) + vat4Calc(1, slot, bySlot[size_t(slot)]);
    if (zap4Begin() != 0) return -1;
    ++g_appends;
    // The counter has already been raised, so 1 fails the first append, and the default 0 matches
    // none. When the seam strikes, the header is not written at all.
    bool ok = g_failAt != g_appends && zap4Header();
    if (!ok) {
        // Ends the save of this document alone. The import's journal stays open, and the caller's
        // fail takes back the earlier parts with it.
        zap4EndInRun(false);
        ib7msg(QStringLiteral("Błąd (2) przy dopisywaniu nowego dokumentu. Import przerwany."), kError);
        return -1;
    }
    const dbHndl h = hDokument;
    // The header record exists from zap4Header on, so these fields are written between it and
    // dok__Zapisz.
    if (!s.note.isEmpty()) z4writeText(s.note, h, F_DK_OPIS);
    z4writeDouble(net.toDouble(), h, F_DK_SNETTO);
    z4writeDouble(gross.toDouble(), h, F_DK_SBRUTTO);
    z4writeLong(s.payForm, h, F_DK_PLATNOSC);
    z4writeStr(fm4dayNumber(fm4dateValue(s.payDate)), h, F_DK_CDATAP);
    z4writeLong(slow4defaultNr(s.branch, kTransportGroup, 1), h, F_DK_TRANSPORT);
    ok = dok__Zapisz() == 0;
    // Each part overwrites the caller's value, so after the loop it holds the record of the last
    // document.
    rec = d.recNo;
    if (zap4EndInRun(ok) != 0) {
        ib7msg(QStringLiteral("Błąd (2) przy dopisywaniu towaru do bazy danych. Import przerwany."), kError);
        return -1;
    }
    // The goods completed with what the file brings, each card journaled before it changes.
    for (const int i : taken) {
        const ImpLine& l = imLines[size_t(i)];
        // The card goes into the journal before im_UpdateGoods may change it, otherwise a rollback
        // could not restore it. A failed entry gives up the whole import.
        if (imOpt.updateGoods && l.record > 0 && tr4LogRec(hTowHurt, l.record) != 0) return -1;
        im_UpdateGoods(l);
        killpoint::reached("import-line");
    }
    return next;
}

// --- The report link ------------------------------------------------------------------------------

} // namespace

// --- Receipt parameters --------------------------------------------------------------------------

bool im_ReceiptParams(int mode)
{
    ImpDoc& d = imDoc;
    // Cleared before the question, so a refusal leaves no text from an earlier answer.
    d.receiptText.clear();
    if (!AskPz_Show(mode)) return false;
    std::int32_t flags = 0, priceFlags = 0;
    Money margin;
    AskPZ_Get(flags, priceFlags, margin);
    d.receiptText = AskPZ_Text(flags, priceFlags, margin);
    // Bit 1 of the price flags means gross prices. The sale price functions add VAT when this is
    // false.
    d.netPrices = (priceFlags & 1) == 0;
    // The low four bits are cut off and the rest is the group: flags of 53 give 3. saveDocument
    // puts it into KONTO and pzParams.
    d.group = flags / 16;
    return true;
}

// --- Sale prices ----------------------------------------------------------------------------------

Money im_TemplateMargin(const ImpLine& line)
{
    const QString& t = imDoc.receiptText;
    // Without a second character there is no margin source, and the margin counts as zero.
    if (t.size() < 2) return Money();
    // The source sits in bits 3 to 5 of the character's distance from "0". For "H" that is 72 - 48
    // = 24, and 24 >> 3 = 3, the last delivery.
    const int source = ((t.at(1).unicode() - 48) >> 3) & 7;
    switch (source) {
        // The margin is typed into the receipt parameters themselves and stands from the fourth
        // character on; a text that is no number gives zero.
        case 0: return Money::fromText(t.mid(3).trimmed()).value_or(Money());
        case 1:
            // The card's margin is a text ("12,5" or "12,5%"), as the documents program reads it.
            if (line.record > 0 && z4go(hTowHurt, line.record) == 0) {
                return fm4typedNumber(z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("MARZA"))))
                    .value_or(Money());
            }
            return Money();
        case 2:
            if (imDoc.contractorRec > 0 && z4go(hOsoby, imDoc.contractorRec) == 0)
                return toMoney(z4readDouble(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("MARZA"))));
            return Money();
        case 3: {
            // The reads below rely on this call leaving hTowDok and hDokument on the delivery it
            // found.
            if (tow__LastDelivery(1 | 2, line.goodsId) != 0) return Money();
            const Money price = toMoney(z4readDouble(hTowDok, F_TD_CENA));
            // The line keeps its sale price as whole hundredths, and money counts in 1/10000,
            // hence the factor 100: "1250" becomes 125000 units, or 12.50.
            Money sale = Money::fromUnits(std::int64_t(ut7val(z4readStr(hTowDok, F_TD_EXSTR))) * 100);
            const QString flags = z4readChars(hDokument, F_DK_FLAGS).trimmed();
            bool hex = false;
            // A flags text that is too short or has no hexadecimal digit there counts as 0, so the
            // sale price then goes through vat4Calc with the line's rate.
            const int digit = flags.size() >= 2 ? QString(flags.at(1)).toInt(&hex, 16) : 0;
            if (!(hex && (digit & 8) != 0))
                sale = vat4Calc(3, static_cast<std::int16_t>(z4readLong(hTowDok, F_TD_VAT)), sale);
            // A zero sale price would divide by zero below, and without a purchase price no margin
            // can be told.
            if (price.isZero() || sale.isZero()) return Money();
            // The margin is a share of the sale price and not a markup: bought at 80 and sold at
            // 100 gives 20.
            const double m = 100.0 - 100.0 * price.toDouble() / sale.toDouble();
            return roundTo(toMoney(m), 100);
        }
        default: return Money();
    }
}

Money im_TemplatePrice(const ImpLine& line)
{
    const QString& t = imDoc.receiptText;
    // The third character's code less that of "0": bit 4 "Ceny przeliczane automatycznie",
    // bits 1 and 2 the rounding.
    const int third = t.size() >= 3 ? std::max(0, int(t.at(2).unicode()) - 48) : 0;
    if ((third & 4) != 0) {
        Money margin = im_TemplateMargin(line);
        // Capped at 99 because the next line divides by 100 less the margin, which would be zero
        // or negative from 100 on.
        if (margin >= Money::fromWhole(100)) margin = Money::fromWhole(99);
        // The reverse of the margin formula: a purchase price of 80 with margin 20 gives 80 * 100
        // / 80 = 100.
        const double p = line.price.toDouble() * 100.0 / (100.0 - margin.toDouble());
        Money price = toMoney(p);
        if (!imDoc.netPrices) price = price + vat4Calc(1, line.vatCode, price);
        const int rounding = third & 3;
        // The steps are 0.10, 1.00 and otherwise 0.01. A price of 12.34 becomes 12.30 with code 1,
        // 12.00 with code 2 and stays 12.34 with 0 or 3.
        return roundTo(price, rounding == 1 ? 1000 : rounding == 2 ? 10000 : 100);
    }
    // Without automatic pricing the card's present sale price is kept, net or gross as the receipt
    // asks. A line without a readable card falls back to its purchase price.
    if (line.record > 0 && z4go(hTowHurt, line.record) == 0)
        return toMoney(goodsField(imDoc.netPrices ? "CENA" : "CENAB"));
    return line.price;
}

void im_SalePrices()
{
    const QString& kind = imDoc.kind;
    if (!is(kind, "PJD")) return;
    const auto gross = [](const ImpLine& l) {
        // The file's sale price is taken as net, so VAT is added when the receipt works with gross
        // prices.
        return imDoc.netPrices ? l.salePrice : l.salePrice + vat4Calc(1, l.vatCode, l.salePrice);
    };
    for (int i = 1; i <= imLineCount; ++i) {
        ImpLine& l = imLines[size_t(i)];
        if (l.skip) continue;
        // The file's price counts if it is above zero and the option for importing sale prices is
        // on.
        const bool given = l.salePrice > Money() && imSet.salePrices;
        // Kind D gets no price of its own making: without one from the file the text stays empty,
        // where P and J take the template's price.
        if (kind == QLatin1String("D")) {
            l.salePriceText = given ? priceText(gross(l)) : QString();
            continue;
        }
        l.salePriceText = priceText(given ? gross(l) : im_TemplatePrice(l));
    }
}

// --- The stock check ------------------------------------------------------------------------------

bool im_CheckStock()
{
    ib7showWait(QStringLiteral("Sprawdzam stany magazynowe..."));
    for (int i = 1; i <= imLineCount; ++i) {
        ImpLine& l = imLines[size_t(i)];
        if (l.skip) continue;
        Money available, physical;
        // A line for which no stock record or state can be read is left as it is, without a
        // question.
        if (tm4Seek(imDoc.branch, imDoc.warehouse, l.goodsId) != 0) continue;
        if (tm4Stan(imDoc.branch, imDoc.warehouse, l.goodsId, available, physical) != 0) continue;
        if (l.quantity <= available) continue;
        // A negative stock is offered as 0, since the quantity of a line cannot be lowered below
        // that.
        const Money allowed = available.isNegative() ? Money() : available;
        QString name, number;
        if (l.record > 0 && z4go(hTowHurt, l.record) == 0) {
            name = z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("NAZWA"))).trimmed();
            number = z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("NRT"))).trimmed();
        }
        // The wait window has to go before the question is asked, and it is shown again once the
        // line is settled.
        ib7close();
        suiteBeep();
        if (ib7ask(QStringLiteral("W magazynie jest zbyt mało jednostek towaru '") + name + QStringLiteral("' (")
                       + number + QStringLiteral(") aby utworzyć dokument. Czy zmniejszyć ilość przy towarze z ")
                       + quantityText(l.quantity) + QStringLiteral(" na ") + quantityText(allowed)
                       + QStringLiteral(" ? (NIE przerywa import)"),
                   kYesNoQuestion)
            != IB7_YES)
            return false;
        // The difference is taken before the quantity is overwritten. With 10 wanted and 4
        // available, removed becomes 6 and the quantity 4; the report table gets both.
        l.removed = l.quantity - allowed;
        l.quantity = allowed;
        ib7showWait(QStringLiteral("Sprawdzam stany magazynowe..."));
    }
    ib7close();
    return true;
}

// --- TOW_IMP and the matching report -------------------------------------------------------------

bool im_BuildTowImp()
{
    if (dbf4createTowImp() == 0) {
        ib7msg(QStringLiteral("Problemy z dostępem (lub utworzeniem) do tymczasowej bazy danych z informacjami o "
                              "towarach z zaimportowanego dokumentu..."),
               kError);
        return false;
    }
    const bool notice = liveLines() > 50;
    if (notice)
        ib7showWait(QStringLiteral("Tworzona jest baza danych z informacjami o towarach z importowanego "
                                   "dokumentu..."));
    const dbHndl h = hTowImp;
    const auto put = [h](const char* field) { return z4fieldNumber(h, QString::fromLatin1(field)); };
    for (int i = 1; i <= imLineCount; ++i) {
        const ImpLine& l = imLines[size_t(i)];
        if (l.skip) continue;
        // A failed append ends the filling but not the function. The documents are already
        // committed by now, so the report works with the rows written so far.
        if (z4appendStart(h, 0) != 0) break;
        z4blank(h);
        z4writeLong(l.goodsId, h, put("IDT"));
        z4writeLong(l.vatCode, h, put("VAT"));
        z4writeDouble(l.quantity.toDouble(), h, put("ILOSC"));
        z4writeDouble(l.removed.toDouble(), h, put("DILOSC"));
        z4writeDouble(l.price.toDouble(), h, put("CENA"));
        // Number and name are those of the file, and THREC leads to the goods card, so the report
        // can set the two side by side.
        z4writeStr(l.fileNumber, h, put("NRT"));
        z4writeStr(l.fileName, h, put("NAZWA"));
        z4writeLong(l.record, h, put("THREC"));
        if (z4append(h) <= 0) break;
    }
    z4flush(h);
    // Closed, reindexed and opened again shared: the report manager opens the table for the
    // matching report while this program still holds it (the creation's open denies writes).
    fl4close(hTowImp);
    // Stays 0 if the reindexing fails. The function still returns true, so later code has to test
    // the handle, as im_ImportFile does before it counts the rows.
    hTowImp = 0;
    const QString name = QStringLiteral("TOW_IMP");
    if (fl4reindex(name, fl4.localFolder, fl4.localFolder, dbfTagsTowImp) == 0)
        hTowImp = fl4open(name, fl4.localFolder, fl4.localFolder, dbfFieldsTowImp, dbfTagsTowImp, 0);
    if (notice) ib7close();
    return true;
}

std::int32_t im_LastCreated() { return g_lastCreated; }

void im_PrintMatching(std::int32_t rec, bool reprint)
{
    if (rec == 0) rec = g_lastReport;
    // Remembered before the question, so a report that was declined can still be printed from the
    // options window.
    g_lastReport = rec;
    if (rec <= 0) {
        suiteBeep();
        return;
    }
    // The question comes after an import when the option asks for it. With the option off nothing
    // is printed then, while a reprint goes straight on.
    if (!reprint && imSet.askReport) {
        if (ib7show(kYesNoQuestion,
                    QStringLiteral("Czy wydrukować wyniki kojarzenia towarów dla zaimportowanego dokumentu?"),
                    QStringLiteral("W wydruku tego można będzie odczytać rozbieżności w nazwach i numerach towarów, "
                                   "które musiały być ręcznie korygowane podczas importu, a także rozbieżności w "
                                   "cenach sprzedaży towarów dla dokumentów, dla których ceny te są istotne.\r\n"
                                   "Później wydruk taki nie będzie już możliwy..."))
            != IB7_YES)
            return;
    } else if (!reprint) {
        return;
    }
    const QString path = winpath::toPosix(fl4.mainFolder + QStringLiteral("SYSTEM\\")) + QStringLiteral("h_ti1.vqr");
    // A report file that is missing or no report reads no head.
    if (!rp7readTitle(path, nullptr, nullptr)) {
        suiteBeep();
        ib7show(64, QStringLiteral("Brak definicji wydruku wyników kojarzenia towarów."),
                QStringLiteral("Nie można odczytać pliku definicji wydruku ") + path
                    + QStringLiteral(". Wydruk nie został wykonany."));
        return;
    }
    ImpForm* w = impForm();
    // The link to the report manager is a label of the main window, so without that window there
    // is no way to print.
    if (!w || !rp7connect(QStringLiteral("reportdesk"), *w->PrintLine, 15)) return;
    // The manager gets the name of the documents table and the record number, not the data itself,
    // and reads the document for itself.
    rp7send(*w->PrintLine, QStringLiteral("RP7PRINT"), path, dbTableName(hDokument), rec, QString());
}

// --- The import ----------------------------------------------------------------------------------

bool im_ImportFile(const QString& path)
{
    const QString posix = winpath::toPosix(path);
    // Leaves without stop because no file has been opened at this point.
    if (!QFileInfo(posix).isFile() || !im_OpenFile(posix)) return false;
    imLines.assign(200, ImpLine{});
    imLineCount = 0;
    // The first field of the file tells the format; anything but 1 or 2 ends the import.
    const int format = im_FileFormat(im_ReadField());
    QString number, date;
    imDoc = ImpDoc{};
    ImpDoc& d = imDoc;
    d.branch = fl4.branchId;
    if (format == 1) {
        QString version;
        im_TgmxHeader(version, d.kindCode, number, date);
    } else if (format == 2) {
        im_WsipHeader(d.kindCode, number, date);
        // A WSIP file has its number and kind ready in the header. For the other format they are
        // read further down, before checkImported needs them.
        d.number = static_cast<std::int32_t>(ut7val(number));
        d.kindText = QString::number(d.kindCode);
    } else {
        return stop();
    }
    d.date = fm4dateFromText(date);
    if (!chooseTarget(number, date)) return stop();
    // The kind's issue right, as the documents program tests it.
    if (!dok__RightIssue(d.kind)) return stop();
    // 3. The selection mark of added goods needs right 57.
    if (!imOpt.selSymbol.isEmpty() && !a4hasRight(57)) {
        ib7msg(QStringLiteral("Użytkownik nie posiada uprawnień do zmiany pola seleckcji towarów. Ustawiony w opcjach "
                              "znak selekcji dla dopisywanych towarów zostanie zignorowany."),
               kInfo);
        // Cleared in the shared options and not in a copy, so a following import starts without
        // the mark too.
        imOpt.selSymbol.clear();
    }
    // 4.
    d.symbol = imOpt.symbol;
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    // 5. The contractor, and for a transfer the other warehouse.
    const bool needsContractor = (d.kindFlags & IM_NO_CONTRACTOR) == 0;
    if (is(d.kind, "OY")) {
        // For O and Y this field carries a warehouse number from here on, and the real contractor
        // goes to heldContractor. Code that needs the contractor must look at the kind first.
        d.contractor = ImMagFrm::PokazMag(
            d.kind == QLatin1String("O")
                ? QStringLiteral("Proszę wybrać z listy &magazyn DOCELOWY dla importowanego dokumentu MR.")
                : QStringLiteral("Proszę wybrać z listy &magazyn ŹRÓDŁOWY dla importowanego dokumentu MP."));
        if (d.contractor == 0) return stop();
        d.heldContractor = im_MatchContractor(format, true);
        if (d.heldContractor <= 0) return stop();
        // im_MatchContractor leaves hOsoby on the contractor it found, so the record number has to
        // be taken before anything moves that table.
        d.contractorRec = z4recNo(hOsoby);
    } else {
        const std::int32_t id = im_MatchContractor(format, needsContractor);
        if (id <= 0 && needsContractor) return stop();
        // A missing contractor is allowed when the kind does without one; it is then kept as 0 and
        // not as a negative answer.
        d.contractor = std::max<std::int32_t>(id, 0);
        d.contractorRec = id > 0 ? z4recNo(hOsoby) : 0;
    }
    const std::int32_t party = is(d.kind, "OY") ? d.heldContractor : d.contractor;
    // 6. The number symbol, kept per contractor.
    if (imOpt.askSymbol) {
        QString name = QStringLiteral("(kontrahent nieznany)");
        if (party > 0 && d.contractorRec > 0 && z4go(hOsoby, d.contractorRec) == 0)
            name = z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWA"))).trimmed();
        QString proposed = im_ContractorSymbol(party);
        if (proposed.isEmpty()) proposed = imOpt.symbol;
        const QString answer = ib7input(QStringLiteral("Podaj symbol dodawany do numerów towarów przy kojarzeniu."),
                                        QStringLiteral("Dokument od: ") + name, proposed);
        // The button is asked for separately, because an empty answer given with OK is a valid
        // choice: no symbol for this contractor.
        if (ib7lastAnswer() != IB7_OK) return stop();
        d.symbol = answer;
        im_SetContractorSymbol(party, answer);
    }
    const QString keptSymbol = imOpt.symbol;
    // The symbol of this document replaces the general option while the lines are read. Each way
    // out between here and restoreSymbol has to put the old one back, or it would stay for later
    // imports.
    imOpt.symbol = d.symbol;
    const auto restoreSymbol = [&] { imOpt.symbol = keptSymbol; };
    // 7. The recipient block, the kind text and the number.
    if (format == 1) {
        im_ReadParty();
        im_TgmxKindAndId(d.kindText, d.number);
    }
    // 8.
    if (!checkImported()) {
        restoreSymbol();
        return stop();
    }
    // 9. The payment.
    if (format == 1)
        im_TgmxPayment(d.payDate, d.payForm);
    else
        im_WsipPayment(d.date, d.payDate, d.payForm);
    // 10. The goods lines.
    const bool read = im_ReadItems(format, d.kindFlags);
    restoreSymbol();
    im_CloseFile();
    if (!read) return stop();
    // 11. - 13.
    packLines();
    im_SalePrices();
    if (liveLines() == 0) {
        ib7msg(QStringLiteral("Wczytywany dokument nie zawiera pozycji, które mogą zostać zaimportowane..."), kError);
        return stop();
    }
    // 14. The issuing warehouse.
    for (;;) {
        d.warehouse = ImMagFrm::PokazMag(
            QStringLiteral("Proszę wybrać z listy &magazyn, z którego ma zostać wystawiony importowany dokument."));
        if (d.warehouse == 0) return stop();
        // For a transfer the contractor field holds the other warehouse, and the two must differ;
        // the question is repeated until they do or the user gives up.
        if (!is(d.kind, "OY") || d.warehouse != d.contractor) break;
        suiteBeep();
        ib7msg(QStringLiteral("Podany magazyn źródłowy musi być różny od podanego wcześniej magazynu docelowego !"),
               kError);
    }
    // 15. The journal and the documents section.
    if (!takeSection()) return stop();
    // Raised once the journal and section are held, and lowered on each path that leaves them.
    g_inRun = true;
    const auto fail = [&] {
        // Everything of the file is taken back while the section is held.
        g_inRun = false;
        if (tr4InJournal()) tr4RollBack();
        b4_EndSet(-1);
        forms::Screen::setMousePointer(forms::mousePointer::Default);
        appEnd();
        return false;
    };
    // 16.
    if (!d.stockEffect.isEmpty() && !im_CheckStock()) {
        g_inRun = false;
        tr4Commit();
        b4_EndSet(-1);
        return stop();
    }
    // 17. The documents, MaxIloscPozycji lines each.
    ib7showWait(QStringLiteral("Zapisuję towary z dokumentu..."));
    int parts = 0;
    std::int32_t rec = 0;
    // saveDocument returns the line to go on with and 0 when done. With a limit of 100 and 250
    // live lines it returns 101, 201 and 0, which makes three parts. They share one journal, so a
    // failure in the third also takes back the first two.
    for (int from = 1; from > 0;) {
        const int next = saveDocument(from, rec);
        if (next < 0) {
            ib7close();
            return fail();
        }
        ++parts;
        killpoint::reached("import-part", parts);
        from = next;
    }
    ib7close();
    // 18. The record of the import.
    if (d.number > 0 && hImport != 0) {
        killpoint::reached("import-record");
        if (z4appendStart(hImport, 0) != 0) return fail();
        z4blank(hImport);
        z4writeLong(party, hImport, z4fieldNumber(hImport, QStringLiteral("IDDK")));
        z4writeLong(d.number, hImport, z4fieldNumber(hImport, QStringLiteral("ID")));
        z4writeStr(d.kindText, hImport, z4fieldNumber(hImport, QStringLiteral("TYP")));
        // The day of the import and not the document's date; the refusal of a second import shows
        // it.
        z4writeLong(fm4dateValue(fm4today()), hImport, z4fieldNumber(hImport, QStringLiteral("DATA")));
        if (tr4Append(hImport) <= 0) return fail();
    }
    // 19. Everything flushed, committed, the sections ended.
    for (dbHndl h : {hDokument, hTowDok, hTowMag, hTowHurt, hImport})
        if (h != 0 && z4flush(h) < 0) return fail();
    killpoint::reached("import-commit");
    g_inRun = false;
    // The section is released after this succeeds, so another workstation cannot start saving
    // before the documents are final.
    if (tr4Commit() != 0) return fail();
    b4_EndSet(-1);
    g_lastCreated = rec;
    // 20. - 21.
    if (im_BuildTowImp()) im_PrintMatching(rec);
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    if (parts == 1) {
        // Counts the lines of the report table; if that could not be opened again, the message
        // says 0 although the document is saved.
        const std::int32_t lines = hTowImp != 0 ? z4recCount(hTowImp) : 0;
        ib7msg(QStringLiteral("Dokument został przeniesiony poprawnie (") + QString::number(lines)
                   + QStringLiteral(" poz.). Proszę sprawdzić jego zgodność z oryginałem i zatwierdzić go (w "
                                    "DOKUMENTACH)."),
               kInfo);
    } else {
        ib7show(kInfo, QStringLiteral("Dokument został przeniesiony poprawnie."),
                QStringLiteral("Importowany dokument z powodu swojej długości został podzielony na ")
                    + QString::number(parts)
                    + QStringLiteral(" części (dokumentów). Proszę sprawdzić ich zgodność z oryginałem i zatwierdzić "
                                     "je (w DOKUMENTACH)."));
    }
    return true;
}

// The n-th append is counted from the last im_ResetCreatingForTests and runs on over several
// imports.
void imseam::failHeaderAppend(int n) { g_failAt = n; }

// To be called before the first import, so that the engine can tell an import's saves from others.
void im_CreatingInit() { dok__setRepricingProbe(&inRun); }

void im_ResetCreatingForTests()
{
    imDoc = ImpDoc{};
    g_lastCreated = g_lastReport = 0;
    g_inRun = false;
    g_failAt = g_appends = 0;
    // The probe is set again, so a test that replaced it starts the next one with the right one.
    dok__setRepricingProbe(&inRun);
}
