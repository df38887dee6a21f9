/*
 * Runs a repricing: an approved return becomes a receipt for the same goods, and saving that
 * receipt also writes the stock transfers, the return and the moves back. The entry points hand
 * over through g_run: gp__PrepareReceipt stores the return, gp__Save plans and writes the first
 * half, gp__SecondPhase replays the same plan backwards and commits, and gp__LogAndPrint works
 * from the list of documents. Each step checks what the one before it left, so their order is
 * fixed. The journal and the documents section opened in saveStart stay open when gp__Save
 * succeeds and are ended by gp__SecondPhase. The writers share OpenDok, dokLines and the current
 * records of the tables, so positions and globals are saved and put back around them.
 */
#include "programs/Dokument/AP_PRZEC.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_MEMO.h"
#include "trade/AP_PZCENA.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_VAT.h"
#include "trade/T3_TM.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/dokkinds.h"
#include "data/killpoint.h"
#include "trade/opendok.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <map>

namespace {

// TOW_HURT
constexpr int F_TH_NAZWA = 4, F_TH_VAT = 7, F_TH_CENA = 9;
// MAGAZYNY
constexpr int F_MG_IDLAN = 1, F_MG_IDM = 2, F_MG_FLAGS = 11;

// Names both the journal and the documents section, so the two carry the same text.
const QString kJournal = QStringLiteral("Zapis dokumentów przeceny globalnej");
const QString kRolledBack = QStringLiteral(
    "Uwaga: wystąpiły nieprawidłowości przy zapisie dokumentów przeceny. Automatycznie został przywrócony stan danych "
    "sprzed zapisu...");

// One line of a transfer: the goods item and the quantity to move.
struct MoveLine {
    std::int32_t goods = 0;
    Money qty;
};

// What one run carries from the approved return to the printing. The return is held as copies
// because OpenDok and dokLines are reused for the receipt, and the plan outlives gp__Save because
// the second half reads it again.
struct State {
    // gp__SecondPhase demands 1 and gp__LogAndPrint demands 2, so a step that fails only has to
    // leave or put 0 here to stop the later ones.
    int phase = 0;
    OpenDokRecord returnDok;
    DokLineTable returnLines;
    QString returnMemo;
    Money returnNet, returnGross;
    // Set once gp__PrepareReceipt has copied the return; gp__Save refuses to start without it.
    bool haveReturn = false;
    // The order matters: earlier warehouses are drained first by calculateMove, and transfers
    // writes its pairs in the same order.
    std::vector<std::int32_t> warehouses;
    // Per receipt line (by goods) and warehouse: the quantity planned to move.
    std::map<std::int32_t, std::map<std::int32_t, Money>> plan;
    // The plan map iterates by goods id, so this list is what keeps the transfer lines in the
    // order of the receipt.
    std::vector<std::int32_t> planOrder; // the goods in the receipt's line order
    // Emptied at the start of each gp__Save and then only appended to; it feeds the log, the count
    // in the print window and the print loop.
    std::vector<GpDoc> docs;
};
State g_run;

// True only for a kind of exactly one character found among the letters: "J" matches "PJ", while
// an empty or longer kind never does.
bool isKindOf(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

// A value that Money cannot represent becomes zero instead of stopping the run.
Money money(double v) { return Money::fromDouble(v).value_or(Money()); }

void progress(const QString& text) { app_ShowProgress(text); }

// Gives an empty name both when the goods table is not open and when the item is not found;
// calculateMove then shows the id instead. The search moves the table's current record.
QString goodsName(std::int32_t goods)
{
    if (hTowHurt == 0 || z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) != 0)
        return QString();
    return z4readStr(hTowHurt, F_TH_NAZWA).trimmed();
}

// The live lines of goods, merged per goods item: a goods item seen again adds its
// quantity to its first line, which keeps no link to the return's lots.
DokLineTable mergeLines(DokLineTable& from)
{
    // Row 0 is a filler, so rows are addressed from 1 and count leaves it out. For example, goods
    // 7 with 2, goods 9 with 1 and goods 7 with 3 give two rows: goods 7 with 5 and goods 9 with
    // 1.
    DokLineTable out;
    out.lines.resize(1);
    std::map<std::int32_t, std::int32_t> rowOf;
    for (std::int32_t i = 1; i <= from.count; ++i) {
        const DokLine& l = from[i];
        if (l.IDT <= 0 || l.deleted != 0) continue;
        auto it = rowOf.find(l.IDT);
        if (it != rowOf.end()) {
            // Only the quantity is taken from a repeated line; its other fields are dropped in
            // favour of the first line's.
            out[it->second].qty += l.qty;
            continue;
        }
        DokLine c = l;
        // The copy must look like a row that was never stored: the record number, the stored
        // values and the links to lots and source lines are cleared, while the remaining fields
        // stay as the return had them.
        c.lineRec = 0;
        c.storedIDT = 0;
        c.storedQty = Money();
        c.storedPOZ = 0;
        c.lotRec = 0;
        c.srcDok = 0;
        c.srcLine = 0;
        c.EXSTR.clear();
        c.storedEXSTR.clear();
        c.EXPOZ.clear();
        out.lines.push_back(c);
        ++out.count;
        c.POZ = static_cast<std::int16_t>(out.count);
        out[out.count].POZ = c.POZ;
        rowOf[l.IDT] = out.count;
    }
    // The table keeps at least towGrowStep slots; those beyond count are default rows and hold no
    // goods.
    out.lines.resize(static_cast<std::size_t>(std::max(out.count + 1, towGrowStep)));
    return out;
}

// The warehouses that may give goods, in the order of their numbers: not id 0, not
// inactive ("2" in FLAGS).
std::vector<std::int32_t> loadWarehouses()
{
    std::vector<std::int32_t> out;
    // Without the warehouse table the list is empty, and the plan can then draw only on the
    // return's own warehouse.
    if (hMagazyny == 0) return out;
    db4KeepState keep(hMagazyny);
    QString tag = QStringLiteral("MgINDEKS");
    const QString branch = fl4.branchId;
    for (std::int16_t r = z4setRange(hMagazyny, RANGE_KEYS, tag, branch, branch); r == 0; r = z4skip(hMagazyny, 1)) {
        // The key range narrows the walk, but the record itself decides: deleted ones and those of
        // another branch are passed over.
        if (z4deleted(hMagazyny) != 0 || z4readStr(hMagazyny, F_MG_IDLAN) != branch) continue;
        const std::int32_t idm = z4readLong(hMagazyny, F_MG_IDM);
        if (idm == 0 || z4readChars(hMagazyny, F_MG_FLAGS).startsWith(QLatin1Char('2'))) continue;
        out.push_back(idm);
    }
    // The range is lifted before leaving, so that later work on this table is not confined to the
    // branch.
    QString none;
    z4setRange(hMagazyny, RANGE_NONE, none, QString(), QString());
    return out;
}

// A failed stock query counts as zero, so the plan never draws on a warehouse whose stock is
// unknown. The available figure is fetched along with the physical one but not used.
Money physicalStock(std::int32_t warehouse, std::int32_t goods)
{
    Money available, physical;
    if (tm4Stan(fl4.branchId, warehouse, goods, available, physical) != 0) return Money();
    return physical;
}

// The plan of the moves into the return's warehouse: each line covered first from the
// return's warehouse, then from the listed ones in order. 0, or -5 when a goods item
// cannot be covered (the user told).
std::int16_t calculateMove(std::int32_t returnMag, DokLineTable& lines)
{
    g_run.plan.clear();
    g_run.planOrder.clear();
    for (std::int32_t i = 1; i <= lines.count; ++i) {
        const DokLine& l = lines[i];
        // Lines with the lowest bit of bits set are left out like deleted ones: they need no stock
        // and are not transferred.
        if (l.IDT <= 0 || l.deleted != 0 || (l.bits & 1) != 0) continue;
        // The uncovered part of the line. With 10 wanted and 4 in the return's warehouse, 6
        // remain; if the next two warehouses hold 5 and 8, they give 5 and 1.
        Money rest = l.qty;
        const Money own = physicalStock(returnMag, l.IDT);
        // The test keeps a negative stock from raising the need: with 10 wanted and a stock of -3,
        // subtracting it would make the rest 13.
        if (own > Money()) rest -= std::min(own, rest);
        // An entry is made even when no other warehouse has to give; transfers then finds no cell
        // and adds no line. This relies on one line per goods item, as mergeLines leaves them,
        // since a second line would overwrite the cells and enter planOrder twice.
        std::map<std::int32_t, Money>& cells = g_run.plan[l.IDT];
        g_run.planOrder.push_back(l.IDT);
        for (std::int32_t w : g_run.warehouses) {
            if (rest <= Money()) break;
            if (w == returnMag) continue;
            const Money stock = physicalStock(w, l.IDT);
            if (stock <= Money()) continue;
            const Money give = std::min(stock, rest);
            cells[w] = give;
            rest -= give;
        }
        // The first item that falls short ends the planning. No transfer has been written at this
        // point, as the whole plan is made before the first pair.
        if (rest > Money()) {
            suiteBeep();
            const QString name = goodsName(l.IDT);
            if (name.isEmpty())
                showPlainMessage(QStringLiteral("gp__CalculateMove: Za mało towaru na stanie...(Idt=")
                                 + QString::number(l.IDT) + QStringLiteral(")"));
            else
                ib7msg(QStringLiteral("Za mało towaru na stanie...('") + name + QStringLiteral("')"), 64);
            return -5;
        }
    }
    return 0;
}

// Always returns -1, so that createMM can report and leave in one statement. It undoes nothing:
// records already appended stay in the journal until the run is rolled back.
std::int16_t createMMFailed(const QString& what)
{
    suiteBeep();
    showPlainMessage(QStringLiteral("gp__CreateMM: ") + what);
    return -1;
}

// Appends one line of a transfer document through the journal: its record, or 0.
std::int32_t appendLine(std::int32_t idf, int poz, std::int32_t idm, const MoveLine& m, bool out, Money price,
                        std::int16_t vat, const QString& day)
{
    const dbHndl h = hTowDok;
    // Both append helpers signal failure with 0, which callers test as "<= 0".
    if (z4appendStart(h, 0) != 0) return 0;
    z4blank(h);
    z4writeStr(fl4.branchId, h, F_TD_IDLAN);
    z4writeLong(idf, h, F_TD_IDF);
    z4writeLong(poz, h, F_TD_POZ);
    z4writeLong(m.goods, h, F_TD_IDT);
    z4writeLong(idm, h, F_TD_IDM);
    z4writeStr(day, h, F_TD_CDATA);
    z4writeDouble(m.qty.toDouble(), h, F_TD_ILOSC);
    z4writeLong(vat, h, F_TD_VAT);
    z4writeStr(QStringLiteral("0"), h, F_TD_FLAGS);
    // The giving side is "O" with "-H" and the receiving side "Y" with "+H"; these two fields must
    // agree with the sign of the quantity createMM then passes to his4UpdateLine.
    z4writeStr(out ? QStringLiteral("O") : QStringLiteral("Y"), h, F_TD_RDOK);
    z4writeStr(out ? QStringLiteral("-H") : QStringLiteral("+H"), h, F_TD_PM);
    if (out) z4writeStr(QStringLiteral("0"), h, F_TD_EXSTR);
    z4writeDouble(price.toDouble(), h, F_TD_CENA);
    const std::int32_t rec = tr4Append(h);
    // The table is left standing on the new line, which createMM needs: his4UpdateLine is given
    // nothing but a quantity, and the valued field is read from the current record.
    return rec > 0 && z4go(h, rec) == 0 ? rec : 0;
}

// The header of one transfer document through the journal, with the id given: its record,
// or 0.
std::int32_t appendHeader(std::int32_t idf, std::int32_t idf2, bool out, std::int32_t a, std::int32_t b,
                          const QString& number, const QString& numwew, const QString& number2, const QString& today)
{
    const dbHndl h = hDokument;
    if (z4appendStart(h, 0) != 0) return 0;
    z4blank(h);
    z4writeStr(fl4.branchId, h, F_DK_IDLAN);
    z4writeLong(idf, h, F_DK_IDF);
    // The two headers point at each other through this field: the MR holds the id of the MP and
    // the MP that of the MR.
    z4writeLong(idf2, h, F_DK_IDF2);
    // Each document has its own warehouse in IDM and the opposite one in IDDK. For a move from 3
    // to 1 the MR holds 3 and 1, the MP 1 and 3.
    z4writeLong(out ? a : b, h, F_DK_IDM);
    z4writeLong(out ? b : a, h, F_DK_IDDK);
    z4writeLong(0, h, F_DK_IDDK2);
    z4writeStr(out ? QStringLiteral("O") : QStringLiteral("Y"), h, F_DK_RDOK);
    z4writeStr(out ? QStringLiteral("ZYZ-") : QStringLiteral("ZOZ-"), h, F_DK_TYP);
    z4writeStr(number, h, F_DK_NUMER);
    z4writeStr(numwew, h, F_DK_NUMWEW);
    z4writeStr(number2, h, F_DK_NUMER2);
    z4writeDate(today, h, F_DK_DATA);
    z4writeDate(today, h, F_DK_DATA2);
    z4writeStr(QStringLiteral("01100"), h, F_DK_FLAGS);
    z4writeLong(1, h, F_DK_PLATNOSC);
    z4writeLong(1, h, F_DK_TRANSPORT);
    dok__StampTime();
    const QString user = a4scrambleUser();
    z4writeStr(user, h, F_DK_KM);
    z4writeStr(user, h, F_DK_KW);
    z4writeStr(QStringLiteral("X001"), h, F_DK_CHECK);
    z4writeText(out ? QStringLiteral("Przesunięcie do przeceny (automatyczne)")
                    : QStringLiteral("Z automatycznego zrzutu (MR) do przeceny"),
                h, F_DK_OPIS);
    const std::int32_t rec = tr4Append(h);
    return rec > 0 && z4go(h, rec) == 0 ? rec : 0;
}

// A transfer pair from warehouse a to warehouse b: the MR takes the higher of two ids of
// one counter step, the MP the one below it. 0, or -1 (the user told).
std::int16_t createMM(std::int32_t a, std::int32_t b, const std::vector<MoveLine>& lines)
{
    if (a == 0 || b == 0) {
        showPlainMessage(QStringLiteral("gp__CreateMM: idm=0"));
        return -1;
    }
    const QString branch = fl4.branchId;
    const QString today = fm4today();
    // The lines store the date as the text of its day number, while the headers store it through
    // z4writeDate.
    const QString day = fm4dayNumber(fm4dateValue(today));
    QString wewMR, wewMP;
    const QString numMR = Num_NewDokNumber(branch, a, QStringLiteral("O"), today, wewMR);
    const QString numMP = Num_NewDokNumber(branch, b, QStringLiteral("Y"), today, wewMP);
    // A number that could not be made (told by the numbering) fails the run: no transfer
    // is stored without one.
    if (numMR.isEmpty() || numMP.isEmpty()) return -1;
    progress(QStringLiteral("Zapis przesunięcia MR+MP (magazyny ") + QString::number(a) + QStringLiteral(" -> ")
             + QString::number(b) + QStringLiteral(")"));
    db4KeepState keepDok(hDokument), keepLines(hTowDok);
    // One step reserves two ids: if c is 102, the MR gets 102 and the MP 101. A result of 1 or
    // less is refused, because the MP would be left without a positive id.
    const std::int32_t c = c4NextCounters(hDokument, 2);
    if (c <= 1) return createMMFailed(QStringLiteral("z4appendStart MR <> 0"));
    // The call with -10 yields the mode that Restore puts back. Mode 0 applies while the headers
    // are written with ids given by hand, and the destructor restores the former mode on each of
    // the many return paths.
    const std::int16_t mode = c4checkMode(hDokument, -10);
    c4checkMode(hDokument, 0);
    struct Restore {
        std::int16_t mode;
        ~Restore() { c4checkMode(hDokument, mode); }
    } restore{mode};
    const std::int32_t mrRec = appendHeader(c, c - 1, true, a, b, numMR, wewMR, numMP, today);
    if (mrRec <= 0) return createMMFailed(QStringLiteral("z4appendStart MR <> 0"));
    // One price per line in the order of lines; the MP loop reads prices[i] for lines[i], so
    // exactly one must be pushed on each pass.
    std::vector<Money> prices;
    int poz = 0;
    for (const MoveLine& m : lines) {
        // Goods not found in the catalogue are still moved, with VAT 0 and a zero price on the MR.
        std::int16_t vat = 0;
        Money catalogue;
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, m.goods)) == 0) {
            vat = static_cast<std::int16_t>(z4readLong(hTowHurt, F_TH_VAT));
            catalogue = money(z4readDouble(hTowHurt, F_TH_CENA));
        }
        if (appendLine(c, ++poz, a, m, true, catalogue, vat, day) <= 0)
            return createMMFailed(QStringLiteral("z4appendStart TDok (MP) <> 0"));
        // The valuation: its purchase value prices the line of the MP.
        his4UpdateLine(-m.qty);
        // This can be read only after his4UpdateLine has valued the line just appended, and before
        // the next append moves the table away from it.
        prices.push_back(money(z4readDouble(hTowDok, F_TD_EXVAL)));
    }
    // The number of lines is known only after the loop, so the MR's header is revisited by record
    // number. It must be finished before the MP's header is started in the same table.
    if (z4go(hDokument, mrRec) != 0) return createMMFailed(QStringLiteral("z4append MR = -1"));
    z4writeLong(poz, hDokument, F_DK_ILEPOZ);
    if (z4flushRec(hDokument) < 0) return createMMFailed(QStringLiteral("z4append MR = -1"));
    const std::int32_t mpRec = appendHeader(c - 1, c, false, a, b, numMP, wewMP, numMR, today);
    if (mpRec <= 0) return createMMFailed(QStringLiteral("z4appendStart MP <> 0"));
    poz = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::int16_t vat = 0;
        if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, lines[i].goods)) == 0)
            vat = static_cast<std::int16_t>(z4readLong(hTowHurt, F_TH_VAT));
        if (appendLine(c - 1, ++poz, b, lines[i], false, prices[i], vat, day) <= 0)
            return createMMFailed(QStringLiteral("z4append TDok (MP) = -1"));
        // The receipt's side of the history, so that the warehouse's checkpoints hold it.
        his4UpdateLine(lines[i].qty);
    }
    if (z4go(hDokument, mpRec) != 0) return createMMFailed(QStringLiteral("z4append MP = -1"));
    z4writeLong(poz, hDokument, F_DK_ILEPOZ);
    if (z4flushRec(hDokument) < 0) return createMMFailed(QStringLiteral("z4append MP = -1"));
    if (z4flush(hDokument) < 0 || z4flush(hTowDok) < 0) return createMMFailed(QStringLiteral("z4append MP = -1"));
    // Both documents are listed only once the pair is complete and flushed, so a failed pair adds
    // neither to the log and print list.
    gp__AddDoc(QStringLiteral("O"), mrRec, c, numMR);
    gp__AddDoc(QStringLiteral("Y"), mpRec, c - 1, numMP);
    killpoint::reached("repricing-transfer");
    return 0;
}

// The pairs of one half: in the first from each giving warehouse into the return's one,
// in the second back. The first failing pair ends it.
std::int16_t transfers(std::int32_t returnMag, int half)
{
    for (std::int32_t w : g_run.warehouses) {
        if (w == returnMag) continue;
        std::vector<MoveLine> lines;
        // Both halves read the same stored plan, so each warehouse gets back exactly what it gave.
        // If 2 gave 5 and 3 gave 1 to warehouse 1, the second half writes 1 to 2 with 5 and 1 to 3
        // with 1.
        for (std::int32_t goods : g_run.planOrder) {
            const auto& cells = g_run.plan[goods];
            auto it = cells.find(w);
            if (it != cells.end() && it->second > Money()) lines.push_back({goods, it->second});
        }
        // A warehouse that gave nothing gets no pair, so no empty documents or wasted numbers
        // arise.
        if (lines.empty()) continue;
        const std::int16_t r = half == 1 ? createMM(w, returnMag, lines) : createMM(returnMag, w, lines);
        if (r != 0) return r;
    }
    return 0;
}

// The documents section for the run, asking while another workstation holds it: 0, or -1.
std::int16_t saveStart()
{
    // The journal is opened before the section is asked for, which is why giving up below has to
    // end it.
    if (tr4Begin(1, kJournal) != 0) return -1;
    const QString full = a4User.USERFULLNAME.trimmed();
    const QString user = full.isEmpty() ? a4User.USERNAME : full;
    const QString station = fl4.workstation;
    bool retried = false;
    for (;;) {
        // These go in as this user's names and come back as those of the holder, shown in the
        // question. They are therefore set afresh for each attempt.
        QString holder = user, holderStation = station;
        std::int16_t minutes = 12;
        const std::int16_t r = b4_BeginSet(B4_DOK, minutes, holder, holderStation, kJournal);
        if (r == 0) break;
        bool again = false;
        // Only a section held by someone else leads to the question; any other failure gives up at
        // once.
        if (r == B4_HELD) {
            suiteBeep();
            ib7setNext(0, 1, QStringLiteral("PRAPPLOCK"));
            again = ib7show(20,
                            QStringLiteral("Możliwość zapisu dokumentów przeceny jest chwilowo zablokowana, czy "
                                           "spróbować jeszcze raz?"),
                            QStringLiteral("Zapis dokumentów w tej chwili jest niemożliwy, gdyż ktoś inny (") + holder
                                + QStringLiteral(", stanowisko ") + holderStation
                                + QStringLiteral(") właśnie zapisuje jakiś dokument. Proszę chwilę poczekać i ponowić "
                                                 "próbę."))
                == IB7_YES;
        }
        if (!again) {
            // Nothing was written: the empty journal ends.
            tr4Commit();
            return -1;
        }
        retried = true;
    }
    if (tr4LogLock(1, b4_Counter(B4_DOK), user, station) != 0) return -1;
    if (retried) QThread::msleep(300);
    // The refresh comes after the section is won, since data read earlier may predate the save
    // another workstation has just finished.
    z4refresh(0);
    return 0;
}

// Rolls the run back while its sections are held, then ends them; the user told.
void rollBackRun()
{
    if (tr4InJournal()) tr4RollBack();
    b4_EndSet(-1);
    suiteBeep();
    ib7msg(kRolledBack, 64);
}

// The kept return saved through the ordinary header and line save, inside the run's
// journal: 0, or -1.
std::int16_t saveReturn(const QString& number, const QString& numwew)
{
    // This overwrites the receipt in the globals; gp__Save keeps a copy of it and puts it back
    // after the call.
    OpenDok = g_run.returnDok;
    dokLines = g_run.returnLines;
    OpenDokRecord& d = OpenDok;
    // With record and id at zero the return is stored as a new document, and the save fills both
    // in for the list entry below.
    d.recNo = 0;
    d.IDF = 0;
    d.NUMER = number;
    d.NUMWEW = numwew;
    // Bit 4 is raised only around the save, as gp__PrepareReceipt raised it only around the check;
    // the kept copy does not carry that temporary setting.
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags | 4);
    if (zap4Begin() != 0) return -1;
    bool ok = zap4Header();
    if (ok) {
        // These writes go to the header that zap4Header has just made current, so they must follow
        // it. The sums are the ones kept from the window at approval and are not computed again.
        if (!g_run.returnMemo.isEmpty()) z4writeText(g_run.returnMemo, hDokument, F_DK_OPIS);
        z4writeDouble(g_run.returnNet.toDouble(), hDokument, F_DK_SNETTO);
        z4writeDouble(g_run.returnGross.toDouble(), hDokument, F_DK_SBRUTTO);
        ok = dok__Zapisz() == 0;
    }
    const std::int32_t rec = d.recNo, idf = d.IDF;
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~4);
    // Called after a failed save too, with ok false, so that what zap4Begin started is always
    // ended.
    if (zap4EndInRun(ok) != 0) return -1;
    gp__AddDoc(g_run.returnDok.RDOK, rec, idf, number);
    return 0;
}

// The number before the colon is the record in the table and the one after "idf=" is the
// document's id.
QString logLine(const GpDoc& doc)
{
    return df4kindText(doc.kind, 0) + QStringLiteral(" nr  ") + doc.number.trimmed() + QStringLiteral("    ")
        + QString::number(doc.rec) + QStringLiteral(": idf=") + QString::number(doc.idf);
}

// Sets switch 14 (printed at least once) of the stored document: bit 8 of FLAGS' fourth
// character, FLAGS padded on the left to four characters.
void markPrinted(std::int32_t rec)
{
    std::int32_t r = rec;
    if (z4go(hDokument, rec) != 0 || z4lockWait(hDokument, r, 3) != 0) return;
    // For example, the "01100" of a new transfer becomes "01180", and "1" is first padded to
    // "0001" and becomes "0009". The character is a hex digit, so 3 turns into B and the lower
    // bits survive; one that is not a hex digit counts as 0.
    QString flags = z4readChars(hDokument, F_DK_FLAGS).trimmed();
    while (flags.size() < 4) flags.prepend(QLatin1Char('0'));
    bool ok = false;
    const int digit = QString(flags.at(3)).toInt(&ok, 16);
    flags[3] = QString::number((ok ? digit : 0) | 8, 16).toUpper().at(0);
    z4writeStr(flags, hDokument, F_DK_FLAGS);
    z4flush(hDokument);
    z4unlock(hDokument);
}

} // namespace

// --- PrintDokPrzec ------------------------------------------------------------------------

PrintDokPrzec::PrintDokPrzec()
    : SettingsForm(QStringLiteral("PrintDokPrzec"), QStringLiteral("Wydruk dokumentów globalnej przeceny"),
                   kPrintDokPrzecForm, "FB<C=OK><K KEY_RETURN,1><M 3,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1>", 4200,
                   1980)
{
    // The index of a box is its class: 0 MR, 1 MP, 2 the receipt, 3 the return. gp__LogAndPrint
    // sorts the documents by the same numbers.
    for (int i = 0; i < 4; ++i) {
        CheckPrint[i] = add<forms::CheckBox>(QStringLiteral("CheckPrint"), i);
        CheckPrint[i]->move(180, 150 + i * 330, 3900, 285);
        CheckPrint[i]->onClick = [this] { showCount(); };
    }
    Razem = add<forms::Label>(QStringLiteral("Razem"));
    Razem->move(180, 1560, 3900, 255);
    // The MP box is left unticked, since the other three classes are the ones printed by default.
    CheckPrint[0]->setValue(1);
    CheckPrint[2]->setValue(1);
    CheckPrint[3]->setValue(1);
    // Last, because it ends in showCount, which needs both the boxes and the Razem label to exist.
    setTransfers(0);
}

void PrintDokPrzec::setTransfers(int count)
{
    transfers_ = count;
    const QString n = QString::number(count);
    CheckPrint[0]->setCaption(QStringLiteral("Drukuj dokumenty M&R   (") + n + QStringLiteral(")"));
    CheckPrint[1]->setCaption(QStringLiteral("Drukuj dokumenty &MP   (") + n + QStringLiteral(")"));
    CheckPrint[2]->setCaption(QStringLiteral("Drukuj dokument &PZ/PC   (1)"));
    CheckPrint[3]->setCaption(QStringLiteral("Drukuj zwrot  &ZD/ZC        (1)"));
    showCount();
}

// A ticked transfer class counts once per pair, the receipt and the return once each. Four pairs
// with the default ticks give 4 + 0 + 1 + 1 = 6.
int PrintDokPrzec::selected() const
{
    return (CheckPrint[0]->value() != 0 ? transfers_ : 0) + (CheckPrint[1]->value() != 0 ? transfers_ : 0)
        + (CheckPrint[2]->value() != 0 ? 1 : 0) + (CheckPrint[3]->value() != 0 ? 1 : 0);
}

void PrintDokPrzec::showCount()
{
    Razem->setCaption(QStringLiteral("Razem dokumentów do wydruku: ") + QString::number(selected()));
}

void PrintDokPrzec::pdp__PressEnter() { close(true); }

// --- The run ------------------------------------------------------------------------------

std::int16_t gp__AskStart()
{
    return ib7box(
        68 | IB7_DESC, QStringLiteral("Przygotowanie globalnej przeceny towarów. Czy kontynuować?"),
        QStringLiteral(
            "Przecena globalna jest operacją polegającą na przygotowaniu przez użytkownika dokumentu zwrotu do "
            "dostawcy(centrali) oraz dokumentu PZ(PC) z nowymi cenami towarów. Na podstawie tych dokumentów tworzone "
            "są dokumenty przesunięć magazynowych (jeżeli jest taka potrzeba) na magazyn, z którego dokonywany jest "
            "zwrot, następnie towar jest zwracany, po czym przyjmowany na PZ(PC) z nowymi cenami i przesuwany z "
            "powrotem na magazyny, jeżeli był wcześniej z nich pobrany. Rezultatem operacji przeceny jest "
            "wygenerowanie od kilku do kilkudziesięciu dokumentów, całość może więc trwać dłuższą chwilę."),
        0, 0);
}

void gp__PrepareReceipt()
{
    if (gp__Switch(-5) == 0) return;
    OpenDokRecord& d = OpenDok;
    // Kept so that a failed check puts the return back as the user had it, and so that the receipt
    // does not start out with the approved state.
    const QString state = d.dokState;
    const std::int16_t flags = d.dokFlags;
    // The approved state is set before the check, so that the return is checked as the approved
    // document it is about to become.
    d.dokState = QString(d.prof.approveTo);
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags | 4);
    const bool frozen = slow4freeze(true);
    if (app_CheckDok() != 0) {
        d.dokState = state;
        d.dokFlags = flags;
        slow4freeze(frozen);
        return;
    }
    // The return as approved, with its comment and its sums as the window shows them.
    g_run.returnDok = d;
    g_run.returnDok.dokFlags = flags;
    g_run.returnLines = dokLines;
    g_run.returnMemo = memo4Get();
    // The sums are taken while the return is still the open document; saveReturn later writes them
    // into its header.
    dok__SumVat(false, false);
    g_run.returnNet = vat4Sum(1012, 0, Money());
    g_run.returnGross = vat4Sum(1011, 0, Money());
    g_run.haveReturn = true;
    // The lines, warehouse and contractor are taken out here, before dok__New replaces the open
    // document.
    DokLineTable merged = mergeLines(dokLines);
    // A return to the head office ("F") leads to a "J" receipt, any other to a "P".
    const QString receiptKind = d.RDOK == QLatin1String("F") ? QStringLiteral("J") : QStringLiteral("P");
    const std::int32_t mag = d.IDM, party = d.IDDK;
    // The receipt of the same goods, warehouse and contractor.
    d.dokState = state;
    d.dokFlags = flags;
    // The receipt's kind button selected; the return is kept here, so its change asks no
    // save question.
    d.dokFlags = static_cast<std::int16_t>(d.dokFlags & ~2);
    // The guard is up only during the button change. The kind and its applied copies are then set
    // by hand, so that the selection already counts as carried out.
    dokKind.kindGuard = true;
    app_SelectKindGuarded(receiptKind, true);
    dokKind.kindGuard = false;
    dokKind.kind = receiptKind;
    dokKind.appliedKind = receiptKind;
    dokKind.appliedPocket = dokKind.pocket;
    dok__New(receiptKind, 0);
    dok__SetMag(mag);
    dok__SetOsoba(party);
    // Placed after dok__New, so that starting the new document does not take the merged lines
    // away.
    dokLines = merged;
    std::int32_t group = 0;
    std::int16_t netSale = 0;
    // An empty answer means there are no parameters: editing stays false and the preparation is
    // called off below.
    const QString params = app_AskPzParams(3, group, netSale);
    bool editing = false;
    if (!params.isEmpty()) {
        OpenDokRecord& r = OpenDok;
        // The first three characters are the code and the rest is the discount: "ABC 5" gives ABC
        // and 5. A discount that cannot be read becomes zero.
        r.rozlCode = params.left(3);
        r.RABAT = Money::fromText(params.mid(3).trimmed()).value_or(Money());
        r.pzParams = group;
        r.netSalePrices = netSale;
        r.DATA = fm4today();
        dok__AdjustFlags();
        // The lines start with the sale prices a new receipt's lines take from the goods
        // cards (the return's lines carry their lots in those fields instead), so that the
        // receipt's approval does not write empty sale prices into the cards.
        for (std::int32_t row = 1; row <= dokLines.count; ++row) tow__PzFirstPrices(row);
        app_SetupDokForm(-1);
        app_SetDokMode(0);
        fnd__ShowDokPanel();
        app_FormWrite(hDokument, 47, [mag] {
            std::int32_t idm = mag, number = 0;
            QString name;
            return mag4Find(fl4.branchId, idm, number, name) == 0 ? name : QString();
        }());
        app_FormWrite(hDokument, 46, fm4todayText());
        app_ShowSums();
        app_FormFocus(hDokument, 46);
        // If neither bit comes back, the receipt cannot be edited and is dropped like one without
        // parameters.
        editing = (dok__LockCheck(1) & (2 | 8)) != 0;
        // The receipt's lines are not stored yet: leaving it asks.
        if (editing) OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    }
    slow4freeze(frozen);
    if (editing) return;
    // Reached without parameters or without an editable receipt. The run opens its journal only in
    // saveStart, so there is just the mode and the window to reset.
    suiteBeep();
    ib7msg(QStringLiteral("Operacja przygotowania przeceny została przerwana..."), 64);
    gp__Switch(0);
    dok__SetEmpty();
    fnd__ShowList();
}

std::int16_t gp__Save()
{
    OpenDokRecord& d = OpenDok;
    // Only a return approved into this receipt is re-priced.
    if (!g_run.haveReturn) return -1;
    dok__Reposition();
    progress(QStringLiteral("Sprawdzanie poprawności wypełnienia dokumentu"));
    // Checked before the journal and section are opened, so a badly filled receipt blocks no other
    // workstation and needs no rollback.
    if (app_CheckDok() != 0) {
        app_HideProgress();
        return -1;
    }
    g_run.phase = 0;
    if (saveStart() != 0) {
        app_HideProgress();
        return -1;
    }
    // Stays -8 when the return gets no number or the goods cannot be covered; the -5 of
    // calculateMove only stops the run and is not passed on.
    std::int16_t result = -8;
    {
        // The inner block ends the wait cursor before rollBackRun shows its message.
        forms::WaitCursor busy;
        progress(QStringLiteral("Przygotowywanie danych do zapisu dokumentów przeceny"));
        gp__ClearDokList();
        // saveReturn loads the return into OpenDok and dokLines, so the receipt is set aside here
        // and put back before the ordinary save goes on with it.
        const OpenDokRecord receipt = d;
        DokLineTable receiptLines = dokLines;
        const std::int32_t returnMag = g_run.returnDok.IDM;
        QString numwew;
        const QString number = Num_NewDokNumber(g_run.returnDok.IDLAN.isEmpty() ? fl4.branchId : g_run.returnDok.IDLAN,
                                                returnMag, g_run.returnDok.RDOK, fm4today(), numwew);
        g_run.warehouses = loadWarehouses();
        // Stock is counted after saveStart, so that a document saved elsewhere does not fall
        // between the plan and the transfers.
        if (!number.isEmpty() && calculateMove(returnMag, receiptLines) == 0) {
            result = transfers(returnMag, 1);
            if (result == 0) g_run.phase = 1;
        }
        // The return comes after the transfers because its warehouse must first hold all the goods
        // it gives out.
        if (g_run.phase == 1) {
            progress(QStringLiteral("Zapis dokumentu zwrotu"));
            g_run.returnDok.DATA = fm4today();
            // A return that cannot be saved leaves the receipt nothing to take in: the
            // run ends here and is rolled back.
            if (saveReturn(number, numwew) != 0) {
                g_run.phase = 0;
                result = -1;
            }
            OpenDok = receipt;
            dokLines = receiptLines;
        }
    }
    // One exit for every failure after saveStart: missing number, short stock, failed transfer or
    // failed return. The final expression makes sure none of them can be reported as 0.
    if (g_run.phase == 0) {
        rollBackRun();
        app_HideProgress();
        gp__Switch(0);
        dok__SetEmpty();
        fnd__ShowList();
        return result == 0 ? -1 : result;
    }
    killpoint::reached("repricing-halves");
    return 0;
}

std::int16_t gp__SecondPhase()
{
    if (g_run.phase != 1) {
        for (int i = 0; i < 3; ++i) suiteBeep();
        ib7msg(QStringLiteral("Pierwsza część przeceny (przesuwanie towarów do zwrotu i przeceny na jeden magazyn) "
                              "nie została zakończona pomyślnie, druga część (pozostałe przesunięcia) nie może "
                              "zostać wykonana."),
               16);
        gp__Switch(0);
        g_run.phase = 0;
        return -9;
    }
    const OpenDokRecord& d = OpenDok;
    // The receipt is listed here because its record and id exist only once its own save has
    // written it. The list thus runs: first transfers, return, receipt, transfers back.
    gp__AddDoc(d.RDOK, d.recNo, d.IDF, d.NUMER);
    forms::WaitCursor busy;
    g_run.phase = 2;
    const std::int16_t r = transfers(g_run.returnDok.IDM, 2);
    progress(QString());
    if (r != 0) {
        // Back to 0, so that gp__LogAndPrint neither logs nor prints documents that are about to
        // be undone.
        g_run.phase = 0;
        return r;
    }
    b4_EndSet(-1);
    // A failed commit also resets the phase; the comma expression does that and yields -1.
    return tr4Commit() == 0 ? 0 : (g_run.phase = 0, -1);
}

QString gp__LogPath() { return winpath::resolve(fl4.localFolder + QStringLiteral("Przecena.LOG"), fl4programFolder()); }

QByteArray gp__LogText()
{
    const QDateTime now = sysclock::now();
    QString text = QStringLiteral("Dokumenty wygenerowane automatycznie podczas przeceny, dnia ")
        + fm4dateText(fm4today()) + QStringLiteral("   ") + now.time().toString(QStringLiteral("hh:mm:ss"))
        + QStringLiteral("\r\n\r\n");
    for (const GpDoc& doc : g_run.docs) text += logLine(doc) + QStringLiteral("\r\n");
    // The text is stored in code page 1250 with CR LF line ends, not in Unicode.
    return cp1250::fromUnicode(text);
}

void gp__LogAndPrint()
{
    // The mode is switched off whatever the outcome; the log and the print window follow only a
    // completed second half.
    gp__Switch(0);
    if (g_run.phase != 2) return;
    // Reset at once, so that a second call does not log and print the same run again.
    g_run.phase = 0;
    // Any earlier log goes first, whatever the letter case of its name.
    const QDir local = QFileInfo(gp__LogPath()).absoluteDir();
    // Where file names are case-sensitive, an old "PRZECENA.LOG" would otherwise remain beside the
    // new file.
    for (const QString& f : local.entryList(QDir::Files))
        if (f.compare(QStringLiteral("przecena.LOG"), Qt::CaseInsensitive) == 0) QFile::remove(local.filePath(f));
    QFile log(gp__LogPath());
    // A log that cannot be opened is passed over, and the printing is still offered.
    if (log.open(QIODevice::WriteOnly)) {
        log.write(gp__LogText());
        log.close();
    }
    // Only MR documents are counted, as each has one MP. Both halves are included, so two giving
    // warehouses make four.
    int transfersCount = 0;
    for (const GpDoc& doc : g_run.docs)
        if (doc.kind == QLatin1String("O")) ++transfersCount;
    PrintDokPrzec f;
    f.load();
    f.setTransfers(transfersCount);
    if (!showSettingsForm(f)) return;
    const bool ticked[4] = {f.CheckPrint[0]->value() != 0, f.CheckPrint[1]->value() != 0, f.CheckPrint[2]->value() != 0,
                            f.CheckPrint[3]->value() != 0};
    f.unload();
    if (f.selected() == 0) return;
    forms::WaitCursor busy;
    progress(QStringLiteral("Trwa przygotowanie wydruków dokumentów utworzonych w trakcie przeceny"));
    // The former value is restored afterwards rather than false, in case the flag was already set
    // by a caller.
    const bool wasBusy = dokBusy;
    dokBusy = true;
    {
        db4KeepState keep(hDokument);
        for (const GpDoc& doc : g_run.docs) {
            // A kind without a print slot is skipped, and the rest of the list still prints.
            const int slot = app_PrintIndex(doc.kind, 1);
            if (slot <= 0) continue;
            // Whatever is not an MR, an MP or a receipt is the return, which falls into class 3.
            const int cls = doc.kind == QLatin1String("O") ? 0
                : doc.kind == QLatin1String("Y")           ? 1
                : isKindOf(doc.kind, "PJ")                 ? 2
                                                           : 3;
            if (!ticked[cls]) continue;
            const QString setting = appSettings.Wydruk[static_cast<std::size_t>(slot)];
            if (!app_WaitForReportManager()) continue;
            // A nonzero result counts as printed, and only then is the stored document marked.
            if (app_PrintDok(ut7item(setting, 1).trimmed(), 1,
                             QStringLiteral("<PR ") + ut7item(setting, 2).trimmed() + QStringLiteral(">"), doc.rec)
                != 0)
                markPrinted(doc.rec);
        }
    }
    dokBusy = wasBusy;
    app_HideProgress();
}

void gp__ClearDokList() { g_run.docs.clear(); }

void gp__AddDoc(const QString& kind, std::int32_t rec, std::int32_t idf, const QString& number)
{
    g_run.docs.push_back({kind, rec, idf, number});
    // An MP is never put into the history, and bit 1 of ParamRoboczeProgramu turns the entry off
    // for the other kinds too; the run's own list receives the document in either case.
    if (kind != QLatin1String("Y") && (appSettings.ParamRoboczeProgramu & 1) == 0)
        fnd__HistAdd(rec, QStringLiteral("(do przeceny globalnej)"));
}

int gp__Phase() { return g_run.phase; }
const std::vector<GpDoc>& gp__Docs() { return g_run.docs; }

void gp__ResetForTests() { g_run = State{}; }
