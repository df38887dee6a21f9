/*
 * Turns the counted quantities of stocktake sheets into saved, unapproved KM+ and KM- documents.
 * inw__AskParams fills inwParams, zeroes the counters and calls inw__Run, which copies the sheet
 * lines into the work table INW_TOW, merges repeated goods and compares the counts with the
 * physical stock. Non-zero differences go through inw__AddLine, which has inw__NewDoc open a
 * document when there is none or the current one is full. g_count holds both the totals for the
 * closing message and the document being filled in each direction. Documents are written only
 * between dok__ZapiszStart and b4_EndSet.
 */
#include "programs/Dokument/AP_INWENT.h"

#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AskKM.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_V_TOW.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_MAG.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "data/killpoint.h"
#include "trade/opendok.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QDate>
#include <algorithm>

InwParams inwParams;

namespace {

// The date of a document not yet approved. It goes into new corrections and their lines, and
// inw__Run seeks it to find corrections still waiting for approval.
const QString kUnapproved = QStringLiteral("20991230");
// DOKUMENT
enum : int {
    ID_IDLAN = 1,
    ID_IDF = 2,
    ID_IDM = 7,
    ID_RDOK = 8,
    ID_TYP = 9,
    ID_DATA = 14,
    ID_SNETTO = 16,
    ID_SBRUTTO = 17,
    ID_ILEPOZ = 18,
    ID_OPIS = 26,
    ID_KM = 28,
    ID_KW = 29
};
// TOW_DOK
enum : int {
    IL_IDLAN = 1,
    IL_IDF = 2,
    IL_POZ = 3,
    IL_IDT = 4,
    IL_IDM = 5,
    IL_CDATA = 6,
    IL_VAT = 7,
    IL_ILOSC = 8,
    IL_CENA = 9,
    IL_RDOK = 13
};
// TOW_HURT
enum : int { IH_IDLAN = 1, IH_IDT = 2, IH_VAT = 7, IH_FLAGS = 18 };
// The goods list under the name INW_TOW: IDT, the counted quantity in NAZWA, the VAT slot in NRT.
enum : int { IW_IDT = 2, IW_QTY = 3, IW_VAT = 4 };

// The idf, rec and lines members describe the document being filled in each direction, the others
// are totals of the run. inw__AskParams zeroes them; inw__Run does not, it relies on that.
InwCounters g_count;
bool g_failedAppend = false;

Money inwMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

QString inwDay(const QString& stored) { return fm4dayNumber(fm4dateValue(stored)); }

QDate inwDate(const QString& stored) { return QDate::fromString(stored, QStringLiteral("yyyyMMdd")); }

// Works once per program run: afterwards the set flag keeps what the user last confirmed. Options
// 13 is 1 + 4 + 8, so bit 16 is off and goods missing from the sheets are corrected too.
void inwFirstValues()
{
    InwParams& p = inwParams;
    if (p.set) return;
    p.set = true;
    p.warehouse = dokProgram.curMag;
    p.to = fm4today();
    p.from = fm4addDays(p.to, -7);
    p.price = Money::fromUnits(100); // 0.01
    p.comment.clear();
    p.options = 13;
}

// The warehouse list with the program's current warehouse chosen (the first entry when it
// is not there).
void inwFillWarehouses(AskKmFrm& f)
{
    f.MagCombo->clear();
    std::int32_t idm = dokProgram.curMag, number = 0;
    QString name;
    // Here the id is given and mag4Find supplies the number, which is what the list texts begin
    // with; inw__AskParams uses the same call the other way round.
    const bool known = idm > 0 && mag4Find(fl4.branchId, idm, number, name) == 0;
    int chosen = 0;
    int cursor = 1;
    for (QString t = mag4NextText(cursor, 2); !t.isEmpty(); t = mag4NextText(cursor, 2)) {
        // The count is read before the entry is added, so it is the index that entry gets.
        if (known && int(ut7val(t)) == number) chosen = f.MagCombo->listCount();
        f.MagCombo->addItem(t);
    }
    if (f.MagCombo->listCount() > 0) f.MagCombo->setListIndex(chosen);
}

void inwShowParams(AskKmFrm& f)
{
    const InwParams& p = inwParams;
    inwFillWarehouses(f);
    f.SpisDate[0]->setValue(inwDate(p.from));
    f.SpisDate[1]->setValue(inwDate(p.to));
    f.KmCena->setText(fm4money(fmValue(p.price)));
    f.KmOpis->setText(p.comment);
    f.CenaOpt[(p.options & 1) != 0 ? 0 : 1]->setValue(true);
    f.CheckOpt[0]->setValue((p.options & 16) != 0 ? 1 : 0);
    // This box is shown unchecked and inwTakeParams does not read it, so bit 8 goes at the first
    // confirmation: the initial 13 with unchanged choices comes back as 1 + 4 = 5.
    f.CheckOpt[1]->setValue(0);
    f.CheckOpt[2]->setValue((p.options & 4) != 0 ? 1 : 0);
    f.applyRules();
}

void inwTakeParams(AskKmFrm& f)
{
    InwParams& p = inwParams;
    p.from = f.SpisDate[0]->value().toString(QStringLiteral("yyyyMMdd"));
    p.to = f.SpisDate[1]->value().toString(QStringLiteral("yyyyMMdd"));
    // An unreadable, zero or negative price falls back to 0.01, so the entered KM+ price is above
    // zero.
    const Money price = fm4typedNumber(f.KmCena->text()).value_or(Money());
    p.price = price > Money() ? price : Money::fromUnits(100);
    p.comment = f.KmOpis->text().trimmed();
    p.options = (f.CenaOpt[0]->value() ? 1 : 0) | (f.CheckOpt[2]->value() != 0 ? 4 : 0)
        | (f.CheckOpt[0]->value() != 0 ? 16 : 0);
}

void inwProgress(const QString& text, int percent = -1) { app_ShowProgress(text, percent); }

// The counted quantity of an INW_TOW record.
Money inwCounted() { return Money::fromText(z4readStr(hVTow, IW_QTY)).value_or(Money()); }

} // namespace

const InwCounters& inw__Counters() { return g_count; }

std::int16_t inw__AskParams()
{
    inwFirstValues();
    // Read from the settings at every call, unlike the other parameters, so a changed limit
    // applies to the next run.
    inwParams.limit = appSettings.MaxPozycjiKM;
    g_count = {};
    AskKmFrm f;
    f.load();
    inwShowParams(f);
    if (!showSettingsForm(f)) return 0;
    // The two choices by hand leave before inwTakeParams, so other entries made in the window are
    // not kept with them.
    if (f.KmOpt[0]->value()) return 1;
    if (f.KmOpt[1]->value()) return 2;
    inwTakeParams(f);
    // With nothing chosen the number stays 0, which the check below refuses with the message.
    std::int32_t number = f.MagCombo->listIndex() >= 0 ? std::int32_t(ut7val(f.MagCombo->text())) : 0;
    std::int32_t idm = 0;
    QString name;
    if (number <= 0 || mag4Find(fl4.branchId, idm, number, name) != 0 || idm <= 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Problem ze zidentyfikowaniem magazynu (nr ") + QString::number(number)
                   + QStringLiteral("). Korekty nie zostały przygotowane..."),
               16);
        return 3;
    }
    inwParams.warehouse = idm;
    inw__Run();
    return 3;
}

void inw__Run()
{
    const InwParams& p = inwParams;
    const QString branch = fl4.branchId;
    if (hDokument == 0 || hTowDok == 0 || hTowHurt == 0) return;
    {
        db4KeepState keep(hDokument);
        // The key is complete down to the date, so a hit means that this warehouse has at least
        // one unapproved K document. Any answer but yes leaves before anything is written.
        if (z4seek(hDokument, QStringLiteral("DokMTyp"),
                   dbf4keyDokMTyp(branch, p.warehouse, QStringLiteral("K"), kUnapproved))
            == 0) {
            suiteBeep();
            if (ib7ask(QStringLiteral("Dla wybranego magazynu istnieją niezatwierdzone dokumenty KM. Zalecamy ich "
                                      "zatwierdzenie lub usunięcie, aby nie mieszały się z korektami, które zostaną "
                                      "wygenerowane. Czy kontynuoweać ?"),
                       36)
                != IB7_YES)
                return;
        }
    }
    if (vt__OpenTow(QStringLiteral("INW_TOW"))) return;
    {
        forms::WaitCursor busy;
        // Both "no lines" and "append failed" stop the run here, before the save lock. Corrections
        // from a partial collection would treat the lost lines as missing stock and issue it.
        bool go = inw__CollectSheets() == 0;
        if (go) {
            inwProgress(QStringLiteral("Porządkowanie towarów ze spisów"));
            go = !vt__ClearTow();
        }
        if (go) {
            inw__MergeDuplicates();
            if (dok__ZapiszStart(QStringLiteral("Korekty KM do spisu z natury")) == 0) {
                inw__CreateCorrections();
                inwProgress(QStringLiteral("Gotowe"));
            }
            tm4SetLocked(false);
            roz4SetLocked(false);
            // The flush comes before the commit: an undo journal may be given up only when the
            // records it could take back are written out.
            z4flush(0);
            // The journal is committed while the save lock is still held, so that no other
            // workstation saves before the corrections are whole.
            if (tr4InJournal()) tr4Commit();
            b4_EndSet(-1);
            suiteBeep();
            const InwCounters& c = g_count;
            // With 2 KM+ and 1 KM- documents the first figure reads 3 (+/- 2/1); the goods are
            // given in the same form.
            if (c.docsUp + c.docsDown > 0) {
                ib7show(64, QStringLiteral("Przygotowanie korekt inwentaryzacyjnych zostało zakończone pomyślnie."),
                        QStringLiteral("Ilość utworzonych dokumentów: ") + QString::number(c.docsUp + c.docsDown)
                            + QStringLiteral(" (+/- ") + QString::number(c.docsUp) + QLatin1Char('/')
                            + QString::number(c.docsDown) + QStringLiteral(")\r\nIlość skorygowanych towarów:  ")
                            + QString::number(c.goodsUp + c.goodsDown) + QStringLiteral(" (+/- ")
                            + QString::number(c.goodsUp) + QLatin1Char('/') + QString::number(c.goodsDown)
                            + QStringLiteral(")\r\n"));
            } else {
                ib7msg(QStringLiteral("Żaden towar nie wymagał korekty. Dokumenty korekt magazynowych nie zostały "
                                      "utworzone."),
                       64);
            }
        }
    }
    // No path leaves the function between opening INW_TOW and this point, so the progress display
    // and the work table are closed after refusals as well.
    app_HideProgress();
    vt__CloseTow();
}

// Walks the sheets of the period and, inside that, the lines of each sheet, adding one INW_TOW
// record per line. Filters are lifted and deleted records hidden first, because a filter left on
// either table would silently drop sheets or lines.
std::int16_t inw__CollectSheets()
{
    const InwParams& p = inwParams;
    const QString branch = fl4.branchId;
    g_failedAppend = false;
    std::int32_t collected = 0, sheets = 0;
    bool failed = false;
    {
        db4KeepState keepDok(hDokument), keepLines(hTowDok);
        z4setFilterExpr(hDokument, QString());
        z4hideDeleted(hDokument, 1);
        z4setFilterExpr(hTowDok, QString());
        z4hideDeleted(hTowDok, 1);
        QString tag = QStringLiteral("DokMTyp");
        // The two bounds differ only in the date, and both days belong to the period: from
        // 20240308 to 20240315 takes in the sheets of eight days.
        const QString from = dbf4keyDokMTyp(branch, p.warehouse, QStringLiteral("M"), p.from);
        const QString to = dbf4keyDokMTyp(branch, p.warehouse, QStringLiteral("M"), p.to);
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, from, to); r == 0; r = z4skip(hDokument, 1)) {
            inwProgress(QStringLiteral("Przygotowywanie towarów ze spisów z natury, dok.nr ")
                        + QString::number(++sheets));
            QString lineTag = QStringLiteral("TDokIdf");
            const QString key = branch + z4readChars(hDokument, ID_IDF);
            for (std::int16_t l = z4setRange(hTowDok, RANGE_KEYS, lineTag, key, key); l == 0; l = z4skip(hTowDok, 1)) {
                bool ok = z4appendStart(hVTow, 0) == 0;
                if (ok) {
                    z4blank(hVTow);
                    z4writeChars(z4readChars(hTowDok, IL_IDT), hVTow, IW_IDT);
                    // The quantity is kept as text in a character field; inwCounted reads it back.
                    z4writeStr(inwMoney(z4readDouble(hTowDok, IL_ILOSC)).toText(), hVTow, IW_QTY);
                    z4writeStr(QString::number(z4readLong(hTowDok, IL_VAT)), hVTow, IW_VAT);
                    ok = z4append(hVTow) > 0;
                }
                // A failed line does not end the walk, but it makes the result 2 however many
                // lines were collected.
                if (!ok) {
                    failed = true;
                    showPlainMessage(QStringLiteral("Błąd przygotowania towarów do inwentaryzacji..."));
                    continue;
                }
                ++collected;
            }
            QString none;
            z4setRange(hTowDok, RANGE_NONE, none, QString(), QString());
        }
    }
    if (failed) return 2;
    return collected == 0 ? 1 : 0;
}

// Adds the quantities of repeated goods into the first record and deletes the rest. Without this
// each record would be compared with the whole stock: with 10 in stock and sheets of 4 and 6, the
// lines would give -6 and -4 instead of no correction.
void inw__MergeDuplicates()
{
    inwProgress(QStringLiteral("Sprawdzanie powtórzeń w towarach"));
    QString tag = QStringLiteral("TzIdt");
    std::int32_t keptRec = 0;
    QString keptId;
    // The TzIdt order puts equal goods next to each other, so comparing with the last kept record
    // is enough.
    for (std::int16_t r = z4setRange(hVTow, RANGE_NONE, tag, QString(), QString()); r == 0; r = z4skip(hVTow, 1)) {
        const QString id = z4readStr(hVTow, IW_IDT);
        // Records with goods number 0 are left unmerged; inw__CreateCorrections passes over them.
        if (keptRec > 0 && id == keptId && id.toInt() != 0) {
            // Quantity and record number are taken before moving to the kept record, and the walk
            // returns to the deleted one so that the next skip goes on from there. Counts of 5, 3
            // and 2 become 8, then 10, in the first record.
            const Money add = inwCounted();
            const std::int32_t rec = z4recNo(hVTow);
            z4delete(hVTow);
            z4go(hVTow, keptRec);
            z4writeStr((inwCounted() + add).toText(), hVTow, IW_QTY);
            z4go(hVTow, rec);
            continue;
        }
        keptRec = z4recNo(hVTow);
        keptId = id;
    }
    z4pack(hVTow);
    z4flush(hVTow);
    z4lockFile(hVTow);
}

// With option 16 the work table drives the loop and goods not on the sheets stay untouched.
// Otherwise the goods list drives it, and goods without a count are taken as counted zero. The VAT
// slot comes from the sheet line in the first case, from the goods list in the second.
void inw__CreateCorrections()
{
    const InwParams& p = inwParams;
    const QString branch = fl4.branchId;
    const QString text = QStringLiteral("Tworzenie i zapis korekt  KM ");
    if ((p.options & 16) != 0) {
        const std::int32_t count = z4recCount(hVTow);
        // About fifty progress updates a run, but no more often than every tenth record: 2000
        // records give a step of 40, 300 give 10.
        const std::int32_t step = std::max<std::int32_t>(10, count / 50);
        for (std::int32_t rec = 1; rec <= count; ++rec) {
            if (rec % step == 0) inwProgress(text, int(rec * 100 / std::max(1, count)));
            // The loop goes by record number, so deleted records have to be tested for here.
            if (z4go(hVTow, rec) != 0 || z4deleted(hVTow) != 0) continue;
            const std::int32_t goods = z4readStr(hVTow, IW_IDT).toInt();
            if (goods == 0) continue;
            Money available, physical;
            if (tm4Stan(branch, p.warehouse, goods, available, physical) != 0) continue;
            const Money counted = inwCounted();
            const std::int16_t vat = std::int16_t(z4readStr(hVTow, IW_VAT).toInt());
            inw__AddLine(goods, counted - physical, vat);
        }
    } else {
        db4KeepState keepGoods(hTowHurt);
        QString none;
        z4setRange(hTowHurt, RANGE_NONE, none, QString(), QString());
        z4setFilterExpr(hTowHurt, QString());
        const std::int32_t count = z4recCount(hTowHurt);
        const std::int32_t step = std::max<std::int32_t>(10, count / 50);
        const QString idTag = QStringLiteral("TzIdt");
        for (std::int32_t rec = 1; rec <= count; ++rec) {
            if (rec % step == 0) inwProgress(text, int(rec * 100 / std::max(1, count)));
            if (z4go(hTowHurt, rec) != 0 || z4deleted(hTowHurt) != 0) continue;
            // The first character of the flags is read as a digit of bits, and goods with bit 2 in
            // it are left out: 2, 3, 6 and 7 are skipped, 1, 4 and 5 are not.
            if ((z4readStr(hTowHurt, IH_FLAGS).left(1).toInt() & 2) != 0) continue;
            if (z4readStr(hTowHurt, IH_IDLAN) != branch) continue;
            const std::int32_t goods = z4readStr(hTowHurt, IH_IDT).toInt();
            if (goods == 0) continue;
            Money available, physical;
            if (tm4Stan(branch, p.warehouse, goods, available, physical) != 0) continue;
            Money counted;
            // Goods not found keep a count of zero, so their whole stock is corrected away: 7 in
            // stock gives a difference of -7 and a KM- line of 7.
            if (z4seek(hVTow, idTag, vt__IdKey(goods)) == 0) counted = inwCounted();
            inw__AddLine(goods, counted - physical, std::int16_t(z4readLong(hTowHurt, IH_VAT)));
        }
    }
    // The last document of each direction is still without its line count, and a KM+ without its
    // sums, until this call.
    inw__CloseDocs();
}

// The sign of the difference picks the document and the line holds the quantity without sign:
// counted 12 against 9.5 gives 2.5 on a KM+, counted 4 against 6 gives 2 on a KM-. KM- lines carry
// the price -1.
void inw__AddLine(std::int32_t goods, Money difference, std::int16_t vatSlot)
{
    if (difference.isZero()) return;
    const InwParams& p = inwParams;
    const QString branch = fl4.branchId;
    InwCounters& c = g_count;
    const bool up = difference > Money();
    const Money quantity = up ? difference : -difference;
    Money price = Money::fromWhole(-1);
    if (up) {
        // A full document is replaced before the line's value goes into vat4Sum, because
        // inw__NewDoc first reads the sums out for the old document and then restarts them. With a
        // limit of 200, the 201st line opens the second document.
        if (c.idfUp == 0 || c.linesUp >= p.limit) inw__NewDoc(1);
        price = p.price;
        if ((p.options & 1) != 0) {
            // roz4LastTow leaves TOW_DOK on the line it found, so the position is kept around it.
            // Goods without such a line stay at the entered price.
            db4KeepState keepLines(hTowDok);
            if (roz4LastTow(1, branch, goods) == 0) price = inwMoney(z4readDouble(hTowDok, IL_CENA));
        }
        vat4Sum(1003, vatSlot, pj4round(3, price * quantity));
        ++c.goodsUp;
    } else {
        if (c.idfDown == 0 || c.linesDown >= p.limit) inw__NewDoc(-1);
        ++c.goodsDown;
    }
    const std::int32_t idf = up ? c.idfUp : c.idfDown;
    // The number is still 0 when the first document of this direction could not be created. The
    // line is dropped, and the next difference that way tries to create one again.
    if (idf <= 0) return;
    std::int32_t& lines = up ? c.linesUp : c.linesDown;
    bool ok = z4appendStart(hTowDok, 0) == 0;
    if (ok) {
        z4blank(hTowDok);
        z4writeStr(branch, hTowDok, IL_IDLAN);
        z4writeLong(idf, hTowDok, IL_IDF);
        // Positions start at 1, and the counter moves on only after a successful append, so a
        // failed line leaves no gap in the numbering.
        z4writeLong(lines + 1, hTowDok, IL_POZ);
        z4writeLong(goods, hTowDok, IL_IDT);
        z4writeLong(p.warehouse, hTowDok, IL_IDM);
        z4writeDouble(quantity.toDouble(), hTowDok, IL_ILOSC);
        z4writeDouble(price.toDouble(), hTowDok, IL_CENA);
        z4writeLong(vatSlot, hTowDok, IL_VAT);
        z4writeStr(inwDay(kUnapproved), hTowDok, IL_CDATA);
        z4writeStr(QStringLiteral("K"), hTowDok, IL_RDOK);
        ok = tr4Append(hTowDok) > 0;
    }
    if (!ok) {
        showPlainMessage(QStringLiteral("Błąd..."));
        return;
    }
    ++lines;
    killpoint::reached("stocktake-line");
}

// Completes the document filled so far in this direction, appends a new one and makes it the
// target of the following lines by setting rec, idf and lines in g_count.
void inw__NewDoc(int direction)
{
    const InwParams& p = inwParams;
    InwCounters& c = g_count;
    const bool up = direction > 0;
    // Must come before the counters and sums are reset, since closing still takes the old
    // document's record, line count and totals from them.
    inw__CloseDocs(direction);
    if (up) vat4Sum(1002, 0, Money());
    const dbHndl h = hDokument;
    // The check mode is read, changed for the append and put back below before the failure return,
    // so it is restored on both paths.
    const std::int16_t mode = c4checkMode(h, -10);
    c4checkMode(h, -1);
    std::int32_t rec = 0;
    if (z4appendStart(h, 0) == 0) {
        // The number present after z4appendStart would be wiped by z4blank, so it is carried
        // across the blanking.
        const QString id = z4readChars(h, ID_IDF);
        z4blank(h);
        z4writeChars(id, h, ID_IDF);
        z4writeStr(fl4.branchId, h, ID_IDLAN);
        z4writeStr(QStringLiteral("K"), h, ID_RDOK);
        z4writeStr(up ? QStringLiteral("S-+-") : QStringLiteral("S---"), h, ID_TYP);
        z4writeLong(p.warehouse, h, ID_IDM);
        z4writeDate(kUnapproved, h, ID_DATA);
        dok__StampTime();
        const QString user = a4scrambleUser();
        z4writeStr(user, h, ID_KW);
        z4writeStr(user, h, ID_KM);
        if (!p.comment.isEmpty()) z4writeText(p.comment, h, ID_OPIS);
        rec = tr4Append(h);
    }
    c4checkMode(h, mode);
    // The appended record is made current again, and the number the lines will refer to is read
    // from it.
    if (rec <= 0 || z4go(h, rec) != 0) {
        showPlainMessage(QStringLiteral("Błąd"));
        return;
    }
    const std::int32_t idf = z4readLong(h, ID_IDF);
    if (up) {
        c.recUp = rec;
        c.idfUp = idf;
        c.linesUp = 0;
        ++c.docsUp;
    } else {
        c.recDown = rec;
        c.idfDown = idf;
        c.linesDown = 0;
        ++c.docsDown;
    }
    if ((p.options & 4) != 0)
        fnd__HistAdd(
            rec, up ? QStringLiteral("Korekta inwentaryzacyjna (+)") : QStringLiteral("Korekta inwentaryzacyjna (-)"));
}

// Writes what is known only once a document is full or the run ends. With a limit of 200 and 450
// goods to receive, the KM+ documents are closed with 200, 200 and 50 lines. A direction without a
// document has record 0 and is passed over. DOKUMENT is left on the closed record.
void inw__CloseDocs(int direction)
{
    InwCounters& c = g_count;
    const auto close = [&c](bool up) {
        const std::int32_t rec = up ? c.recUp : c.recDown;
        if (rec <= 0 || z4go(hDokument, rec) != 0) return;
        z4writeLong(up ? c.linesUp : c.linesDown, hDokument, ID_ILEPOZ);
        // Only KM+ lines were fed into vat4Sum, so only a KM+ has sums to store.
        if (up) {
            z4writeDouble(vat4Sum(1012, 0, Money()).toDouble(), hDokument, ID_SNETTO);
            z4writeDouble(vat4Sum(1011, 0, Money()).toDouble(), hDokument, ID_SBRUTTO);
        }
        z4flushRec(hDokument);
    };
    if (direction >= 0) close(true);
    if (direction <= 0) close(false);
}

// Clears the set flag too, so the next inw__AskParams starts again from the first values.
void inw__ResetForTests()
{
    inwParams = {};
    g_count = {};
}
