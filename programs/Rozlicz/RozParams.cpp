// The settlement kind and group of a lot and its receipt's supplier data: the window, the
// command on the preparation's current line and the journaled write.

#include "programs/Rozlicz/RozParams.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozPrep.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"

#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QPointer>

using namespace rozf;

namespace {

// Changes how one lot is settled, straight in the lot and its receipt. roz__ChangeMethod takes the
// lot from the current line of the working list, collects its present values, lets
// roz__AskLotParams show and replace them, and works out what differs. roz__WriteLotParams then
// stores the lot and receipt as one journal unit, and the note after it. Only when that succeeds
// is the line in ROZTMP updated, or removed if the lot no longer fits the settlement. The seeks
// leave the tables on the found records, and the later reads rely on that.
QString tpText(const char* s) { return QString::fromUtf8(s); }

constexpr int kParamsForm = 10;
constexpr int kGroupText = 6;
// The option of each kind letter.
constexpr int kOptG = 0, kOptP = 1, kOptF = 2;

QPointer<TowParams> g_params;

// The group matters only for settling after the sale, so the list is off for G and on for P and F.
void groupsFollowKind(TowParams& w) { w.Grupy->setEnabled(!w.DokOpt[kOptG]->value()); }

bool seekLot(const QString& branch, std::int32_t idf, std::int32_t poz)
{
    // After the seek the id and position are read back from the record to confirm the hit. On
    // success hTowPz stays on the lot.
    return hTowPz != 0 && z4seek(hTowPz, QStringLiteral("TPzIDF"), dbf4keyTDokIdf(branch, idf, poz, QString())) == 0
        && z4readLong(hTowPz, PZ_IDF) == idf && z4readLong(hTowPz, PZ_POZ) == poz;
}

} // namespace

TowParams::TowParams()
    : SettingsForm(QStringLiteral("TowParams"), tpText("Parametry przyjęcia i rozliczania towaru"), kParamsForm,
                   "FB<C=OK><K KEY_RETURN,1><M 1,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 1,1>", 5100, 4800)
{
    KindLabel = add<forms::Label>(QStringLiteral("KindLabel"));
    KindLabel->setCaption(tpText("Sposób &rozliczania zakupu z dostawcą:"));
    KindLabel->move(120, 120, 4800, 255);
    const char* kinds[3]
        = {"&G  Faktura i płatność przy zakupie", "&P  Płatność po sprzedaży", "&F  Faktura po sprzedaży"};
    // Maps the option index to its row: P (index 1) goes to row 2 at 420 + 660 = 1080, F (index 2)
    // to row 1 at 750. The index order must stay, as kOptG, kOptP and kOptF depend on it.
    const int rowOf[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        DokOpt[i] = add<forms::OptionButton>(QStringLiteral("DokOpt"), i);
        DokOpt[i]->setCaption(tpText(kinds[i]));
        DokOpt[i]->move(360, 420 + rowOf[i] * 330, 3300, 285);
        DokOpt[i]->onClick = [this] { groupsFollowKind(*this); };
    }
    GroupLabel = add<forms::Label>(QStringLiteral("GroupLabel"));
    GroupLabel->setCaption(tpText("&Grupa dla rozliczeń „po sprzedaży”:"));
    GroupLabel->move(120, 1500, 4800, 255);
    Grupy = add<forms::ListBox>(QStringLiteral("Grupy"));
    Grupy->move(360, 1800, 4560, 900);
    NumberLabel = add<forms::Label>(QStringLiteral("NumberLabel"));
    NumberLabel->setCaption(tpText("&Numer dokumentu dostawcy na PZ/PC:"));
    NumberLabel->move(120, 2850, 3060, 255);
    PzNumer = add<forms::TextBox>(QStringLiteral("PzNumer"));
    PzNumer->move(120, 3135, 2940, 315);
    PzNumer->setMaxLength(20);
    DateLabel = add<forms::Label>(QStringLiteral("DateLabel"));
    DateLabel->setCaption(tpText("&data"));
    DateLabel->move(3300, 2850, 1500, 255);
    PzData = add<forms::MaskEdBox>(QStringLiteral("PzData"));
    PzData->move(3300, 3135, 1620, 315);
    NoteLabel = add<forms::Label>(QStringLiteral("NoteLabel"));
    NoteLabel->setCaption(tpText("No&tatka do dokumentu PZ/PC:"));
    NoteLabel->move(120, 3570, 4800, 255);
    PzOpis = add<forms::TextBox>(QStringLiteral("PzOpis"));
    PzOpis->setMultiLine(true);
    PzOpis->setScrollBars(2);
    PzOpis->move(120, 3855, 4800, 825);
    // The handler set by the base class is kept and run first; assigning onLoad without it would
    // lose that work.
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        Grupy->clear();
        const QString branch = fl4.branchId;
        const int size = slow4groupSize(branch, 11);
        // Dictionary entries count from 1 and list items from 0, so group n is item n - 1. The
        // rest of the window relies on that shift.
        for (int n = 1; n <= size; ++n) Grupy->addItem(slow4getText(branch, 11, n, kGroupText));
        const int def = slow4defaultNr(branch, 11, 0);
        // A default outside 1 to the item count selects the first group; an empty list gets no
        // selection.
        if (Grupy->listCount() > 0) Grupy->setListIndex(def >= 1 && def <= Grupy->listCount() ? def - 1 : 0);
        // The window object is reused, and roz__AskLotParams may have disabled the list the last
        // time.
        Grupy->setEnabled(true);
        DokOpt[kOptP]->setEnabled(true);
        PzData->setMask(fm4dateMask());
    };
}

TowParams* rozTowParams() { return g_params.data(); }

bool roz__AskLotParams(QString& kind, std::int32_t& group, QString& number, QString& date, QString& note)
{
    if (!g_params) g_params = new TowParams();
    TowParams& w = *g_params;
    // Loading comes before any value is set, because onLoad refills the groups, selects the
    // default and sets the date mask.
    w.load();
    if (RozTblFrm* main = rozWindow())
        w.move(main->left() + (main->width() - w.width()) / 2, main->top() + (main->height() - w.height()) / 2);
    // An empty kind counts as G, and so does a letter other than F or P.
    const QChar letter = kind.isEmpty() ? QLatin1Char('G') : kind.at(0);
    w.DokOpt[letter == QLatin1Char('F') ? kOptF : letter == QLatin1Char('P') ? kOptP : kOptG]->setValue(true);
    groupsFollowKind(w);
    // A lot without a group keeps the list disabled, whatever its kind, until an option is clicked.
    if (group <= 0) {
        if (w.Grupy->listCount() > 0) w.Grupy->setListIndex(0);
        w.Grupy->setEnabled(false);
    } else if (group <= w.Grupy->listCount()) {
        // Group 3 selects item 2. A group beyond the end of the list leaves the default chosen by
        // onLoad.
        w.Grupy->setListIndex(group - 1);
    }
    w.setCaption(tpText("Parametry przyjęcia wskazywanego towaru"));
    w.setHeight(5280);
    w.PzNumer->setText(number);
    w.PzData->setText(date);
    w.PzOpis->setText(note);
    ut7showForm(w, 1);
    const bool ok = w.confirmed();
    // The arguments are replaced only on OK; after a cancel the caller still has its own values.
    if (ok) {
        const QChar chosen = w.DokOpt[kOptF]->value() ? QLatin1Char('F')
            : w.DokOpt[kOptP]->value()                ? QLatin1Char('P')
                                                      : QLatin1Char('G');
        group = chosen == QLatin1Char('G') ? 0 : w.Grupy->listIndex() + 1;
        // Only the first character is the kind letter; what follows it in the lot's kind text is
        // carried over.
        kind = QString(chosen) + kind.mid(1);
        number = w.PzNumer->text().trimmed();
        // The date leaves as the text shown in the window; roz__ChangeMethod converts it before
        // the write.
        date = w.PzData->text();
        note = w.PzOpis->text();
    }
    w.unload();
    return ok;
}

std::int16_t roz__WriteLotParams(const QString& branch, std::int32_t idf, std::int32_t poz, bool changeLot,
                                 const QString& kind, std::int32_t group, const QString& number, const QString& date,
                                 const QString& note)
{
    if (!seekLot(branch, idf, poz)) return -1;
    // Record numbers are noted before the unit begins, since roz__HoldRecord is given the record
    // by number.
    const std::int32_t lotRec = z4recNo(hTowPz);
    const bool receipt = roz__SeekReceipt(branch, idf);
    const std::int32_t receiptRec = receipt ? z4recNo(hDokument) : 0;
    if (tr4Begin(8, tpText("Zmiana sposobu rozliczania towaru")) != 0) return -1;
    std::int16_t r = 0;
    // Without changeLot the condition stops early and r stays 0, so the receipt below is still
    // written.
    if (changeLot && (r = roz__HoldRecord(hTowPz, lotRec)) == 0) {
        z4writeLong(group, hTowPz, PZ_GRUPA);
        // ILE is read after the lot is held, not taken from the working list. A lot of 12 gets
        // ILEFAK 12 for P or G and 0 for F, whose invoice comes after the sale.
        const Money invoiced = kind.startsWith(QLatin1Char('F')) ? Money() : roz__ReadMoney(hTowPz, PZ_ILE);
        z4writeDouble(invoiced.toDouble(), hTowPz, PZ_ILEFAK);
        z4writeStr(kind, hTowPz, PZ_TYP);
        if (z4flushRec(hTowPz) < 0) r = -1;
        if (r == 0) killpoint::reached("params-lot");
    }
    // A lot without a receipt is no error: its own change is committed alone. A failure on the lot
    // skips the receipt.
    if (r == 0 && receipt && (r = roz__HoldRecord(hDokument, receiptRec)) == 0) {
        z4writeStr(number, hDokument, F_DK_NUMER2);
        z4writeDate(date, hDokument, F_DK_DATA2);
        dbf4raiseDokVersion(hDokument); // a copy loaded before the change is not saved over it
        if (z4flushRec(hDokument) < 0) r = -1;
    }
    if (r == 0 && tr4Commit() != 0) r = -1;
    if (r != 0) {
        tr4RollBack();
        if (tr4InJournal()) tr4Commit();
    }
    z4flush(0);
    // r is already settled here, so a failure while writing the note does not change the result.
    if (r == 0 && receipt && z4go(hDokument, receiptRec) == 0) {
        // The note after the unit, the receipt still locked.
        z4writeText(note, hDokument, F_DK_OPIS);
        z4flushRec(hDokument);
    }
    // Both tables are unlocked on success and on failure alike, and before a message box can keep
    // the user waiting with records held.
    z4unlock(hTowPz);
    z4unlock(hDokument);
    if (r == -2) {
        suiteBeep();
        ib7msg(tpText("Partia towaru lub jej dokument PZ/PC są zablokowane przez innego użytkownika w sieci. Zmiana "
                      "nie została zapisana, proszę spróbować za chwilę."),
               64);
    } else if (r != 0) {
        suiteBeep();
        ib7msg(tpText("Nie udało się zapisać zmiany sposobu rozliczania towaru. Zmiana została wycofana."), 16);
    }
    return r;
}

void roz__ChangeMethod()
{
    if (RozView.mode != 2 || hRozTmp == 0 || rozLinesTable <= 0) return;
    const std::int32_t row = g4rowRecNo(rozLinesTable, 0);
    // Needs a current line and the user's right number 91.
    if (row <= 0 || !a4checkRight(91)) return;
    if (z4go(hRozTmp, row) != 0) return;
    // The lot's key is copied out of the line; everything shown in the window then comes from the
    // lot and receipt themselves.
    const QString branch = z4readChars(hRozTmp, RT_IDLAN);
    const std::int32_t idf = z4readLong(hRozTmp, RT_IDF), poz = z4readLong(hRozTmp, RT_POZ);
    if (!seekLot(branch, idf, poz)) return;
    const QString oldKind = z4readChars(hTowPz, PZ_TYP);
    const std::int32_t oldGroup = z4readLong(hTowPz, PZ_GRUPA);
    QString oldNumber, oldDate, oldNote;
    if (roz__SeekReceipt(branch, idf)) {
        oldNumber = z4readStr(hDokument, F_DK_NUMER2).trimmed();
        oldDate = z4readDateText(hDokument, F_DK_DATA2);
        oldNote = z4readText(hDokument, F_DK_OPIS);
        // The supplier's document is added to oldNote itself, before the copy for the window is
        // made, so the added line does not count as a user's change.
        if (!oldNumber.isEmpty())
            oldNote += QStringLiteral("\r\n") + tpText("Dok. dostawcy: ") + oldNumber + tpText(", z dnia ") + oldDate;
    }
    QString kind = oldKind, number = oldNumber, date = oldDate, note = oldNote;
    std::int32_t group = oldGroup;
    if (!roz__AskLotParams(kind, group, number, date, note)) return;
    // Bit 0 is the group, bit 1 the kind, bit 2 the receipt's data. A new kind with an edited note
    // gives 6 and rewrites the lot too; exactly 4 leaves the lot alone and asks a different
    // question.
    int changes = 0;
    if (kind != oldKind) changes |= 2;
    if (group != oldGroup) changes |= 1;
    if (note != oldNote || number != oldNumber) changes |= 4;
    // A changed date alone is no change.
    if (changes == 0) return;
    if (changes == 4) {
        if (ib7ask(tpText("Czy zapisać zmiany w danych dokumentu dostawcy i notatce na PZ?"), 36) == IB7_NO) return;
    } else if (ib7ask(tpText("Czy kontynuować zmianę sposobu rozliczania dla danej pozycji z PZ?"), 36) == IB7_NO) {
        return;
    }
    if (roz__WriteLotParams(branch, idf, poz, changes != 4, kind, group, number, fm4dateFromText(date), note) != 0)
        return;
    // The lot is already saved at this point; failing to reach or lock the line only leaves the
    // working list as it was.
    if (z4go(hRozTmp, row) != 0 || z4lock(hRozTmp, row) != 0) return;
    z4hideDeleted(hRozTmp, -1);
    z4writeStr(kind, hRozTmp, RT_STATUS);
    // Changing F to P within the same group keeps the line, while another group or G removes it.
    const bool stays = group == oldGroup && !kind.startsWith(QLatin1Char('G'));
    // Out of the group, or paid at purchase: the lot no longer belongs to this settlement.
    if (!stays) {
        z4delete(hRozTmp);
        if (RozView.lineCount > 0) --RozView.lineCount;
    }
    z4flushRec(hRozTmp);
    z4unlock(hRozTmp);
    if (stays)
        g4refresh(rozLinesTable);
    else
        g4refreshFrom(rozLinesTable, 0);
    // Summed after the line was changed or deleted, so the totals match the list.
    roz__Sums(1);
    z4flush(hRozTmp);
}
