#include "tools/demodata/documents.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_NUMKAS.h"
#include "trade/kasfields.h"
#include "trade/dokconn.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_COUNT.h"
#include "data/dictionary.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <algorithm>
#include <utility>

namespace demo {

namespace {

// Payment forms of the dictionary's default content (group 2).
constexpr std::int32_t payCash = 1; // "Gotówka"
constexpr std::int32_t payTransfer = 2; // "Przelew"

// The line entry's fields: the goods number, the quantity and the price.
constexpr int kGoodsField = 32;
constexpr int kQtyField = 35;
constexpr int kPriceField = 36;

struct Line {
    const MadeGoods* goods;
    int qty;
    std::int64_t price = -1; // grosze typed into the price cell; -1 keeps the engine's price
};

QString gr(std::int64_t g) { return QStringLiteral("%1.%2").arg(g / 100).arg(g % 100, 2, 10, QLatin1Char('0')); }

class Maker {
public:
    Maker(const DocumentsInput& in, QStringList& messages, Numbers* numbers = nullptr)
        : in_(in), messages_(messages), numbers_(numbers)
    {
        TowEdHooks h;
        h.currentRow = [this] { return row_; };
        h.gotoCell = [this](std::int32_t r, int) { row_ = r; };
        tow__setEdHooks(h);
    }
    ~Maker() { tow__setEdHooks(TowEdHooks{}); }

    int made() const { return made_; }

    // A new document of the kind in the warehouse for the party (a contractor, or for a
    // transfer the target warehouse), dated days before today, its lines entered and the
    // document saved and approved.
    bool document(const char* kind, std::int32_t warehouse, std::int32_t party, int daysAgo, std::int32_t payment,
                  const std::vector<Line>& lines, bool sales, const MadeContractor* afterSale = nullptr)
    {
        const QString k = QString::fromLatin1(kind);
        const QString date = in_.today.addDays(-daysAgo).toString(QStringLiteral("yyyyMMdd"));
        const QString what = QStringLiteral("%1 z %2").arg(k, date);
        a4User.USERNAME = sales ? in_.salesUser : in_.storeUser;
        a4User.USERFULLNAME = sales ? in_.salesName : in_.storeName;
        ib7seam::clearBoxes();
        dokProgram.curMag = warehouse;
        if (dok__New(k, 0) != 0) return fail(what, QStringLiteral("nie można założyć dokumentu"));
        OpenDokRecord& d = OpenDok;
        if (k == QLatin1String("O"))
            d.idm2 = party;
        else if (dok__SetOsoba(party) != 0)
            return fail(what, QStringLiteral("nie można wybrać kontrahenta %1").arg(party));
        d.DATA = date;
        // A goods receipt carries its supplier's invoice number: its purchase document is
        // approved with it.
        if (k == QLatin1String("P")) {
            d.NUMER2 = QStringLiteral("FV/%1/%2").arg(++receipts_).arg(in_.today.addDays(-daysAgo).year());
            d.DATA2 = date;
            // A receipt on after-sale terms, as the receipt's parameters set them: the
            // settlement kind before the price flags, and the settlement group.
            if (afterSale) {
                d.rozlCode = QString(QLatin1Char(afterSale->afterSale)) + d.rozlCode.mid(1);
                d.pzParams = afterSale->settlementGroup;
            }
        }
        for (const Line& l : lines) {
            row_ = 0;
            if (enter(kGoodsField, l.goods->number) != QLatin1String("2") || row_ <= 0)
                return fail(what, QStringLiteral("towar %1 nie został przyjęty").arg(l.goods->number));
            if (enter(kQtyField, QString::number(l.qty)) != QLatin1String("2"))
                return fail(what, QStringLiteral("ilość towaru %1 nie została przyjęta").arg(l.goods->number));
            if (l.price >= 0 && enter(kPriceField, gr(l.price)) != QLatin1String("2"))
                return fail(what, QStringLiteral("cena towaru %1 nie została przyjęta").arg(l.goods->number));
        }
        return save(what, date, payment, daysAgo);
    }

    // The record of the document saved last.
    std::int32_t lastRec() const { return lastRec_; }

    // A correction of an approved sales document, dated days before today, lowering the
    // quantity of its first line by one: the engine makes the return that takes the goods
    // back into stock with it.
    bool correction(std::int32_t rec, int daysAgo)
    {
        const QString date = in_.today.addDays(-daysAgo).toString(QStringLiteral("yyyyMMdd"));
        const QString what = QStringLiteral("korekta z %1").arg(date);
        a4User.USERNAME = in_.salesUser;
        a4User.USERFULLNAME = in_.salesName;
        ib7seam::clearBoxes();
        if (dok__Load(rec) != 0) return fail(what, QStringLiteral("nie można wczytać dokumentu korygowanego"));
        const OpenDokRecord source = OpenDok;
        if (source.RDOK != QLatin1String("V"))
            return fail(what, QStringLiteral("korygowany dokument nie jest fakturą"));
        dokProgram.curMag = source.IDM;
        if (dok__New(QStringLiteral("A"), 0) != 0) return fail(what, QStringLiteral("nie można założyć korekty"));
        OpenDokRecord& d = OpenDok;
        d.IDDK = source.IDDK;
        d.IDDK2 = source.IDDK2;
        d.IDF2 = source.IDF;
        d.srcKind = source.RDOK;
        d.connState = QStringLiteral("Z");
        d.NUMER2 = source.NUMER;
        d.DATA2 = source.DATA;
        d.connMode = 1;
        d.DATA = date;
        if (dok__SetOsoba(0, source.partyRecNo) != 0) return fail(what, QStringLiteral("nie można wybrać kontrahenta"));
        if (tow__LoadLines(source.IDF, source.RDOK) != 0) return fail(what, QStringLiteral("brak pozycji do korekty"));
        tow__CopyLines(2);
        if (dokLines.count < 1) return fail(what, QStringLiteral("brak pozycji do korekty"));
        if (dokLines[1].qty <= Money::fromWhole(1)) return fail(what, QStringLiteral("za mała ilość do korekty"));
        dokLines[1].qty -= Money::fromWhole(1);
        dok__NextKorMark();
        // The correction and the return its approval makes are numbered by the engine's own
        // numberings, which find the highest number of their period among the stored
        // documents (no other document of their kinds is given a number here).
        Numbers* const numbers = std::exchange(numbers_, nullptr);
        const bool saved = save(what, date, payTransfer, daysAgo);
        numbers_ = numbers;
        return saved;
    }

private:
    // The totals as the document window sums them, the save with the approval, and the
    // check that it was numbered and showed no warning.
    bool save(const QString& what, const QString& date, std::int32_t payment, int daysAgo)
    {
        OpenDokRecord& d = OpenDok;
        std::int32_t cashRec = 0, idf = 0;
        if (numbers_) {
            giveNumbers(date);
            if (payment == payCash
                && (d.RDOK == QLatin1String("G") || d.RDOK == QLatin1String("R") || d.RDOK == QLatin1String("V"))) {
                idf = c4NextCounter(hDokument, 0);
                cashRec = cashRecord(idf, date);
                if (cashRec <= 0) return fail(what, QStringLiteral("nie można zapisać dokumentu kasowego"));
            }
        }
        dok__SumVat(false, false);
        DokFormValues form;
        form.date = date;
        form.SBRUTTO = vat4Sum(1011, 0, Money());
        form.SNETTO = vat4Sum(1012, 0, Money());
        form.PLATNOSC = payment;
        if (payment == payTransfer)
            form.CDATAP
                = QString::number(fm4dateValue(in_.today.addDays(14 - daysAgo).toString(QStringLiteral("yyyyMMdd"))));
        if (zap4Save(form, true) != 0) return fail(what, QStringLiteral("zapis nie powiódł się"));
        if (d.NUMER.trimmed().isEmpty()) return fail(what, QStringLiteral("zatwierdzony dokument nie ma numeru"));
        if (cashRec > 0) {
            // The save wrote the cash document's amount, date and text into the record made
            // for it; its account is the one the save gave the document.
            if (d.IDF != idf || z4go(hKasa, cashRec) != 0 || z4readLong(hKasa, F_KS_IDF) != idf
                || z4lockCurrent(hKasa) != 0)
                return fail(what, QStringLiteral("dokument kasowy nie należy do dokumentu"));
            z4writeLong(d.prof.receiptMode == 1 ? d.pzParams : d.KONTO, hKasa, F_KS_KONTO);
            z4flush(hKasa);
            z4unlock(hKasa);
        }
        for (const ib7seam::Box& b : ib7seam::boxes()) {
            const int icon = int(b.flags) & 0x70;
            if (icon == 16 || icon == 48) return fail(what, b.title + QLatin1Char(' ') + b.description);
        }
        lastRec_ = d.recNo;
        ++made_;
        return true;
    }

    // The cash document of a document paid in cash, made before the save with the number
    // the cash numbering would give it and what the save's own cash document holds besides
    // (its document, station, issuer and day of writing): the save finds it as the
    // document's and writes the amount, the date and the text into it. Its record, 0 when
    // it could not be written.
    std::int32_t cashRecord(std::int32_t idf, const QString& date)
    {
        const OpenDokRecord& d = OpenDok;
        const std::int32_t desk = dok__CashDesk(a4User.USERNAME);
        if (idf <= 0 || desk <= 0) return 0;
        const std::int32_t rec = z4appendBlank(hKasa);
        if (rec <= 0) return 0;
        QString numwew;
        const QString number = numbers_->cash(QStringLiteral("+"), d.IDLAN, desk, date, numwew);
        z4writeStr(d.IDLAN, hKasa, F_KS_IDLAN);
        z4writeLong(idf, hKasa, F_KS_IDF);
        z4writeLong(0, hKasa, F_KS_KONTO);
        z4writeLong(desk, hKasa, F_KS_STKAS);
        z4writeStr(QStringLiteral("1"), hKasa, F_KS_FLAGS);
        z4writeStr(number, hKasa, F_KS_NUMER);
        z4writeStr(numwew, hKasa, F_KS_NUMWEW);
        z4writeStr(a4scrambleUser(), hKasa, F_KS_KW);
        z4writeStr(fm4dayNumber(fm4dateValue(fm4today())), hKasa, F_KS_CDATAW);
        z4writeStr(QStringLiteral("K+N"), hKasa, F_KS_TYP);
        z4writeDouble(0, hKasa, F_KS_KWOTA);
        z4flush(hKasa);
        z4unlock(hKasa);
        return rec;
    }

    // The numbers of the document and of the partner its approval makes, as the
    // numberings would give them: the save numbers neither again.
    void giveNumbers(const QString& date)
    {
        OpenDokRecord& d = OpenDok;
        if (d.prof.approveTo == QLatin1Char(' ') || d.prof.ownNumber == 0) return;
        d.NUMER = numbers_->document(d.RDOK, d.IDM, date, d.NUMWEW);
        QString partner = d.srcKind;
        bool generate = false, approve = false;
        dok__ConnRules(partner, generate, approve);
        if (!approve || partner == QLatin1String("Z") || partner == QLatin1String("D") || partner == d.RDOK
            || dok__KindInfo(partner) == nullptr)
            return;
        d.connNumer = numbers_->document(partner, partner == QLatin1String("Y") ? d.idm2 : d.IDM, date, d.connNumwew);
        d.connData = d.connNumer.isEmpty() ? QString() : date;
    }

    QString enter(int field, const QString& text)
    {
        evntS[1].clear();
        return tow__FieldChange(field, text);
    }
    bool fail(const QString& what, const QString& why)
    {
        QString boxes;
        for (const ib7seam::Box& b : ib7seam::boxes()) boxes += QStringLiteral(" [") + b.title + QLatin1Char(']');
        messages_ << QStringLiteral("Dokument %1: %2.%3").arg(what, why, boxes);
        return false;
    }

    const DocumentsInput& in_;
    int receipts_ = 0;
    QStringList& messages_;
    Numbers* numbers_;
    std::int32_t row_ = 0;
    int made_ = 0;
    std::int32_t lastRec_ = 0;
};

// The goods and contractors the documents take, sorted by what each is for.
struct Parties {
    std::vector<const MadeGoods*> stocked, services, afterSaleGoods;
    std::vector<std::int32_t> suppliers, firms, persons;
    const MadeContractor* paidForSold = nullptr; // on after-sale terms, group 1
    const MadeContractor* commission = nullptr; // on commission, group 2
};

bool sortParties(const DocumentsInput& in, Parties& p, QStringList& messages, bool chooseOrder)
{
    if (in.warehouses.size() < 3 || in.goods.empty()) {
        messages << QStringLiteral("Brak magazynów lub towarów dla dokumentów.");
        return false;
    }
    for (const MadeGoods& g : in.goods) {
        if (g.inactive) continue;
        if (g.afterSale) {
            p.afterSaleGoods.push_back(&g);
            continue;
        }
        if (g.service)
            p.services.push_back(&g);
        else if (!g.kit)
            p.stocked.push_back(&g);
    }
    for (const MadeContractor& c : in.contractors) {
        if (c.blocked) continue;
        if (c.afterSale == 'F') p.paidForSold = &c;
        if (c.afterSale == 'P') p.commission = &c;
        if (c.afterSale) continue;
        if (c.supplier)
            p.suppliers.push_back(c.id);
        else
            (c.person ? p.persons : p.firms).push_back(c.id);
    }
    if (p.stocked.empty() || p.suppliers.size() < 3 || p.firms.size() < 10 || p.persons.size() < 4) {
        messages << QStringLiteral("Za mało towarów lub kontrahentów dla dokumentów.");
        return false;
    }
    // The stock history's order (first in, first out), chosen once for the data folder.
    if (chooseOrder) {
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        ib7seam::clearBoxes();
    }
    dokSettings.paramProgramu = 0;
    return true;
}

// A receipt of many goods goes in documents of at most this many lines.
constexpr size_t kReceiptLines = 250;

// Goods received into a warehouse: in documents of kReceiptLines lines at most.
bool receive(Maker& m, std::int32_t warehouse, std::int32_t supplier, int daysAgo, const std::vector<Line>& lines)
{
    for (size_t from = 0; from < lines.size(); from += kReceiptLines) {
        const std::vector<Line> part(lines.begin() + std::ptrdiff_t(from),
                                     lines.begin() + std::ptrdiff_t(std::min(lines.size(), from + kReceiptLines)));
        if (!m.document("P", warehouse, supplier, daysAgo, payTransfer, part, false)) return false;
    }
    return true;
}

// The goods of the suppliers paid after sale: two of the one paid for what was sold, one of
// the one on commission; false when a supplier or a goods item is missing.
bool afterSaleOwn(const Parties& p, const MadeGoods* (&own)[3], QStringList& messages)
{
    for (const MadeGoods* g : p.afterSaleGoods) {
        if (g->afterSale == 'F' && !own[0])
            own[0] = g;
        else if (g->afterSale == 'F' && !own[1])
            own[1] = g;
        else if (g->afterSale == 'P' && !own[2])
            own[2] = g;
    }
    if (p.paidForSold && p.commission && own[0] && own[1] && own[2]) return true;
    messages << QStringLiteral("Brak dostawców lub towarów rozliczanych po sprzedaży.");
    return false;
}

// A month of a larger company's usual documents, size times the demo's: each time 8 invoices
// (every third from the outside store, every fourth paid in cash at the shop), 8 receipts at
// the till, 3 bills and 2 deliveries, and one transfer to the shop at the month's end. They
// are spread over the 30 days from `start` days ago, none later than `last` days ago, and
// made one at a time in the order of their dates, so that other documents can be made
// between them. The counters that choose goods and parties go on from month to month.
class UsualDocuments {
public:
    UsualDocuments(Maker& m, const Parties& p, const std::vector<std::int32_t>& warehouses, int size)
        : m_(m),
          p_(p),
          mainStore_(warehouses[0]),
          shop_(warehouses[1]),
          outside_(warehouses[2]),
          count_(std::max(1, size) * 21 + 1)
    {
    }

    void begin(int month, int start, int last)
    {
        month_ = month;
        start_ = start;
        last_ = last;
        i_ = 0;
    }
    bool done() const { return i_ >= count_; }
    int index() const { return i_; }
    int count() const { return count_; }
    // The days before today of the next document.
    int nextDay() const { return std::max(last_, start_ - i_ * 30 / count_); }

    // The next document made; false when it failed (its message says why).
    bool makeNext()
    {
        const int daysAgo = nextDay();
        const int what = i_ == count_ - 1 ? -1 : i_ % 21;
        ++i_;
        if (what < 0) {
            std::vector<Line> lines;
            for (int j = 0; j < 5; ++j) lines.push_back({goods(month_ * 13 + j * 9), 3});
            return m_.document("O", mainStore_, shop_, daysAgo, 0, lines, false);
        }
        if (what < 8) {
            const int k = invoice_++;
            std::vector<Line> lines;
            for (int j = 0; j < 2 + k % 4; ++j) lines.push_back({goods(k * 11 + j * 17), 2 + (k + j) % 9});
            if (k % 3 == 1 && !p_.services.empty()) lines.push_back({p_.services[0], 1});
            const bool cash = k % 4 == 3;
            return m_.document("V",
                               cash             ? shop_
                                   : k % 3 == 2 ? outside_
                                                : mainStore_,
                               p_.firms[size_t(k) % p_.firms.size()], daysAgo, cash ? payCash : payTransfer,
                               cash ? std::vector<Line>{lines[0]} : lines, true);
        }
        if (what < 16) {
            const int k = receipt_++;
            std::vector<Line> lines;
            for (int j = 0; j < 1 + k % 3; ++j) lines.push_back({goods(k * 7 + j * 23 + 3), 1 + (k + j) % 2});
            return m_.document("G", shop_, p_.persons[size_t(k) % p_.persons.size()], daysAgo, payCash, lines, true);
        }
        if (what < 19) {
            const int k = bill_++;
            std::vector<Line> lines;
            for (int j = 0; j < 2; ++j) lines.push_back({goods(k * 13 + j * 5 + 1), 1 + j});
            return m_.document("R", mainStore_, p_.persons[size_t(k + 1) % p_.persons.size()], daysAgo, payCash, lines,
                               true);
        }
        const int k = delivery_++;
        std::vector<Line> lines;
        for (int j = 0; j < 6; ++j) {
            const MadeGoods* g = goods(k * 31 + j * 3);
            lines.push_back({g, 20 + j * 5, g->purchase});
        }
        return m_.document("P", mainStore_, p_.suppliers[size_t(k + 3) % p_.suppliers.size()], daysAgo, payTransfer,
                           lines, false);
    }

private:
    const MadeGoods* goods(int i) const
    {
        const int n = int(p_.stocked.size());
        return p_.stocked[size_t(((i % n) + n) % n)];
    }

    Maker& m_;
    const Parties& p_;
    const std::int32_t mainStore_, shop_, outside_;
    const int count_;
    int month_ = 0, start_ = 0, last_ = 0, i_ = 0;
    int invoice_ = 0, bill_ = 0, receipt_ = 0, delivery_ = 0;
};

} // namespace

int historyDays(int years) { return years <= 0 ? 0 : years * 365; }

// The numberings' day before the unapproved documents' date: the end of every range.
const QString kNumberingEnd = QStringLiteral("20991229");

std::int32_t Numbers::next(Sequence& s, const QString& criterion, const QString& date, std::int32_t start,
                           QString& numwew)
{
    QString first, last;
    num__Period(criterion, date, kNumberingEnd, first, last);
    // The numbering's own rule: the start number in a numbering without a number, the
    // next after the period's highest, 1 in a period without one.
    const auto in = s.highest.find(first);
    const std::int32_t counter = !s.any ? start : in != s.highest.end() ? in->second + 1 : 1;
    s.any = true;
    std::int32_t& highest = s.highest[first];
    highest = std::max(highest, counter);
    numwew = QString::number(counter).rightJustified(6, QLatin1Char('0'), true) + criterion;
    return counter;
}

QString Numbers::document(const QString& kind, std::int32_t warehouse, const QString& date, QString& numwew)
{
    numwew.clear();
    const QString mask = Num_DokMask(kind);
    if (mask.isEmpty()) return QString();
    const QString criterion = num__Criterion(mask);
    const QString key = Num_DokPerKind(kind) ? kind : kind + QLatin1Char('/') + QString::number(warehouse);
    const std::int32_t counter = next(sequences_[key], criterion, date, Num_DokStartNumber(), numwew);
    return Num_DokFormat(mask, counter, date, warehouse);
}

void Numbers::readCash()
{
    cashRead_ = true;
    for (std::int32_t rec = 1, n = z4recCount(hKasa); rec <= n; ++rec) {
        if (z4go(hKasa, rec) != 0 || z4readStr(hKasa, F_KS_IDLAN) != fl4.branchId) continue;
        const QString typ = z4readStr(hKasa, F_KS_TYP), numwew = z4readStr(hKasa, F_KS_NUMWEW);
        if ((typ != QLatin1String("K+N") && typ != QLatin1String("K-N")) || numwew.isEmpty()
            || !(z4readStr(hKasa, F_KS_NUMER) > QLatin1String("!")))
            continue;
        const QString sign = typ.mid(1, 1);
        QString first, last;
        num__Period(numwew.right(1), z4readDate(hKasa, F_KS_CDATA), kNumberingEnd, first, last);
        Sequence& s = sequences_[QStringLiteral("kasa") + sign];
        s.any = true;
        std::int32_t& highest = s.highest[first];
        highest = std::max(highest, numwew.left(6).toInt());
    }
}

void Numbers::forgetCash()
{
    for (auto it = sequences_.begin(); it != sequences_.end();)
        it = it->first.startsWith(QLatin1String("kasa")) ? sequences_.erase(it) : std::next(it);
    cashRead_ = false;
}

QString Numbers::cash(const QString& sign, const QString& branch, std::int32_t desk, const QString& date,
                      QString& numwew)
{
    constexpr int kDeskGroup = 12, kDeskSymbol = 7; // the stations' dictionary group, a station's symbol
    numwew.clear();
    if (!cashRead_) readCash();
    const QString mask = Num_KasMask(sign);
    if (mask.isEmpty()) return QString();
    const QString criterion = num__Criterion(mask);
    const std::int32_t counter
        = next(sequences_[QStringLiteral("kasa") + sign], criterion, date, Num_KasStartNumber(), numwew);
    return Num_KasFormat(mask, counter, date, slow4getText(branch, kDeskGroup, desk, kDeskSymbol));
}

int addHistory(const DocumentsInput& in, int size, int years, QStringList& messages, Numbers* numbers)
{
    if (years <= 0) return 0;
    Parties p;
    if (!sortParties(in, p, messages, true)) return 0;
    size = std::max(1, size);
    // The years are saved without the undo journal, which guards a save against the
    // workstation stopping half way: a data set stopped half way is built again.
    struct NoJournal {
        std::int16_t was = tr4Disable(1);
        ~NoJournal() { tr4Disable(was); }
    } noJournal;
    Maker m(in, messages, numbers);
    const std::int32_t mainStore = in.warehouses[0], shop = in.warehouses[1], outside = in.warehouses[2];
    const int n = int(p.stocked.size());
    auto goods = [&](int i) { return p.stocked[size_t(((i % n) + n) % n)]; };
    // The history ends the day before the two months' opening stock.
    const int last = 62, first = last + historyDays(years);

    // Opening stock for the years: the sales of a month take about one piece of a goods
    // item from the main warehouse and less from the others; the deliveries refill the
    // main warehouse only.
    const struct {
        std::int32_t warehouse;
        int base, spread;
    } opening[] = {{mainStore, 100 + 48 * years, 140}, {shop, 20 + 24 * years, 18}, {outside, 30 + 24 * years, 36}};
    int s = 0;
    for (const auto& o : opening) {
        std::vector<Line> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back({goods(i), o.base + (i * 37 + o.base) % o.spread, goods(i)->purchase});
        if (!receive(m, o.warehouse, p.suppliers[size_t(s++) % p.suppliers.size()], first, lines)) return m.made();
    }

    // The suppliers paid after sale: at the month's start each delivers size / 2 times
    // (rounded up) on his terms into the main warehouse, every line a lot of its own; two
    // invoices after each delivery, in the middle and at the end of the month, sell it out,
    // and the month's settlement settles what was sold (the lots settled whole leave the
    // lots the settlements program prepares).
    const MadeGoods* own[3] = {};
    if (!afterSaleOwn(p, own, messages)) return m.made();
    const int afterSaleDeliveries = (size + 1) / 2;
    int afterSaleSale = 0;
    auto afterSale = [&](int daysAgo, int i, int count) {
        bool ok = true;
        for (int k = 0; ok && k < afterSaleDeliveries; ++k) {
            if (i == 0) {
                ok = m.document("P", mainStore, p.paidForSold->id, daysAgo, payTransfer,
                                {{own[0], 10, own[0]->purchase}, {own[1], 6, own[1]->purchase}}, false, p.paidForSold)
                    && m.document("P", mainStore, p.commission->id, daysAgo, payTransfer,
                                  {{own[2], 4, own[2]->purchase}}, false, p.commission);
            } else if (i == count / 2 || i == count - 2) {
                const bool middle = i == count / 2;
                const int k2 = afterSaleSale++;
                ok = m.document("V", mainStore, p.firms[size_t(k2 * 5 + 2) % p.firms.size()], daysAgo, payTransfer,
                                {{own[0], middle ? 6 : 4}, {own[1], 3}, {own[2], 2}}, true);
            }
        }
        return ok;
    };

    // Each month size times the demo's usual documents, the last one ending on the history's
    // last day: the days left over by the thirty-day months (five a year) are the quiet days
    // after the opening stock, not a gap before the two months.
    UsualDocuments usual(m, p, in.warehouses, size);
    const int months = (first - last) / 30;
    for (int month = 0; month < months; ++month) {
        const int start = last + (months - month) * 30 - 1;
        usual.begin(month, start, last);
        int lastDay = start;
        while (!usual.done()) {
            const int daysAgo = usual.nextDay();
            lastDay = daysAgo;
            if (!afterSale(daysAgo, usual.index(), usual.count()) || !usual.makeNext()) return m.made();
        }
        // The last month of the years is left to the settlement of the two months: its lots
        // are what a month's preparation finds to settle.
        if (in.settleMonth && month < months - 1
            && !in.settleMonth(in.today.addDays(-lastDay).toString(QStringLiteral("yyyyMMdd"))))
            return m.made();
    }
    return m.made();
}

int addOpeningStockAndDocuments(const DocumentsInput& in, QStringList& messages, bool afterHistory, int size,
                                Numbers* numbers)
{
    Parties p;
    if (!sortParties(in, p, messages, !afterHistory)) return 0;
    const std::vector<const MadeGoods*>& stocked = p.stocked;
    const std::vector<const MadeGoods*>& services = p.services;
    const std::vector<std::int32_t>&suppliers = p.suppliers, &firms = p.firms, &persons = p.persons;
    const MadeContractor* paidForSold = p.paidForSold;
    const MadeContractor* commission = p.commission;

    // After the years every document takes its number from the numbers the years were given.
    if (!afterHistory) numbers = nullptr;
    Maker m(in, messages, numbers);
    const std::int32_t mainStore = in.warehouses[0], shop = in.warehouses[1], outside = in.warehouses[2];
    const int n = int(stocked.size());
    auto goods = [&](int i) { return stocked[size_t(((i % n) + n) % n)]; };

    // After the years the two months are as large as the years' months: the usual documents
    // of a month of the company's size, each made between the demo's own in the order of
    // their dates (those older than a day before the demo's document of that day).
    UsualDocuments usual(m, p, in.warehouses, size);
    int usualMonth = afterHistory && numbers ? 0 : 2;
    usual.begin(0, 60, 0);
    bool broken = false;
    auto usualBefore = [&](int day) {
        while (!broken && usualMonth < 2) {
            if (usual.done()) {
                if (++usualMonth == 2) break;
                usual.begin(usualMonth, 60 - usualMonth * 30, 0);
            }
            if (usual.nextDay() <= day) break;
            broken = !usual.makeNext();
        }
        return !broken;
    };

    // Opening stock: every goods item received into each warehouse two months ago.
    const struct {
        std::int32_t warehouse;
        int base, spread;
    } opening[] = {{mainStore, 60, 140}, {shop, 12, 18}, {outside, 24, 36}};
    int s = 0;
    for (const auto& o : opening) {
        std::vector<Line> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back({goods(i), o.base + (i * 37 + o.base) % o.spread, goods(i)->purchase});
        if (!receive(m, o.warehouse, suppliers[size_t(s++) % suppliers.size()], 61, lines)) return m.made();
    }

    // The two months: a document every day or two, in the order of their dates.
    int day = 58;
    int invoice = 0, bill = 0, receipt = 0, delivery = 0;
    std::int32_t corrected = 0;
    auto next = [&](int step) {
        day = std::max(0, day - step);
        usualBefore(day);
        return day;
    };
    for (int round = 0; round < 12 && !broken; ++round) {
        // An invoice on credit to a firm from the main warehouse (every third from the
        // outside store), some with the delivery service.
        {
            const int k = invoice++;
            std::vector<Line> lines;
            for (int j = 0; j < 2 + k % 4; ++j) lines.push_back({goods(k * 11 + j * 17), 2 + (k + j) % 9});
            if (k % 3 == 1 && !services.empty()) lines.push_back({services[0], 1});
            if (!m.document("V", k % 3 == 2 ? outside : mainStore, firms[size_t(k) % firms.size()], next(3),
                            payTransfer, lines, true))
                return m.made();
            if (k == 0) corrected = m.lastRec();
        }
        // Receipts at the shop's till.
        {
            const int k = receipt++;
            std::vector<Line> lines;
            for (int j = 0; j < 1 + k % 3; ++j) lines.push_back({goods(k * 7 + j * 23 + 3), 1 + (k + j) % 3});
            if (!m.document("G", shop, persons[size_t(k) % persons.size()], next(2), payCash, lines, true))
                return m.made();
        }
        // Every third round a bill to a person, and a delivery from a supplier.
        if (round % 3 == 0) {
            const int k = bill++;
            std::vector<Line> lines;
            for (int j = 0; j < 2; ++j) lines.push_back({goods(k * 13 + j * 5 + 1), 1 + j});
            if (!m.document("R", mainStore, persons[size_t(k + 1) % persons.size()], next(0), payCash, lines, true))
                return m.made();
        }
        if (round % 4 == 1) {
            const int k = delivery++;
            std::vector<Line> lines;
            for (int j = 0; j < 6; ++j) {
                const MadeGoods* g = goods(k * 31 + j * 3);
                lines.push_back({g, 20 + j * 5, g->purchase});
            }
            if (!m.document("P", mainStore, suppliers[size_t(k + 3) % suppliers.size()], next(0), payTransfer, lines,
                            false))
                return m.made();
        }
        // More cash sales at the shop on invoices, each with its KP.
        if (round == 2 || round == 9) {
            if (!m.document("V", shop, firms[size_t(round) % firms.size()], next(0), payCash,
                            {{goods(round * 5 + 44), 3}, {goods(round * 7 + 45), 1}}, true))
                return m.made();
        }
        if (round == 5) {
            // A cash sale at the shop on an invoice: its KP is written with it.
            if (!m.document("V", shop, firms[3], next(0), payCash, {{goods(40), 5}, {goods(41), 2}}, true))
                return m.made();
            // Goods moved from the main warehouse to the shop.
            std::vector<Line> lines;
            for (int j = 0; j < 5; ++j) lines.push_back({goods(60 + j * 9), 10});
            if (!m.document("O", mainStore, shop, next(0), 0, lines, false)) return m.made();
        }
        // The first invoice's customer sent one piece back: its correction and the return.
        if (round == 7 && !m.correction(corrected, next(0))) return m.made();
    }
    if (broken) return m.made();
    // Last week's stocktake sheet of the main warehouse: a few goods counted, some of them
    // short of their stock, so that the stocktake corrections have something to correct.
    {
        std::vector<Line> lines;
        for (int j = 0; j < 8; ++j) lines.push_back({goods(100 + j * 7), 1 + j % 4});
        if (!m.document("M", mainStore, 0, std::max(day, 5), 0, lines, false)) return m.made();
    }

    // The suppliers paid after sale: their goods are theirs alone, so the sales take their
    // lots. The one paid for what was sold delivered on his terms and once more bought
    // outright (a receipt on the usual terms after it, whose lot the sales reach only when
    // the first is gone); the one on commission once. Part of each is sold. They come on the
    // last day of the documents, which no document of a kind may precede.
    const MadeGoods* own[3] = {};
    if (!afterSaleOwn(p, own, messages)) return m.made();
    // (Each document stops the rest when it fails: its message says why.)
    m.document("P", mainStore, paidForSold->id, day, payTransfer,
               {{own[0], 24, own[0]->purchase}, {own[1], 10, own[1]->purchase}}, false, paidForSold)
        && m.document("P", mainStore, commission->id, day, payTransfer, {{own[2], 8, own[2]->purchase}}, false,
                      commission)
        && m.document("P", mainStore, paidForSold->id, day, payTransfer, {{own[0], 12, own[0]->purchase}}, false)
        && m.document("V", mainStore, firms[4], day, payTransfer, {{own[0], 6}, {own[1], 3}, {own[2], 2}}, true)
        && m.document("R", mainStore, persons[2], day, payCash, {{own[0], 2}, {own[2], 1}}, true)
        // The usual documents of the days after the demo's last.
        && usualBefore(-1);
    return m.made();
}

} // namespace demo
