/*
 * Fits the main window to the open document: the OpenDok record and its kind profile decide the
 * captions, visibility, enabled states and locks of the controls. app_SetupDokForm runs the parts
 * in a fixed order, buttons, header, mode, lines area and status line. Which buttons, status text
 * and payment picture apply is worked out by functions that depend on their arguments alone; the
 * routines that touch controls use those answers and return at once while the main window does not
 * exist. The kind tabs stand apart: app_BuildKindButtons fills dokKindCells, and
 * app_DrawPocketTabs draws one pocket from it, so the table has to be filled first.
 */
#include "programs/Dokument/DOK_FORM.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"
#include "platform/forms/screen.h"
#include "trade/T3_MAG.h"
#include "trade/dokkinds.h"
#include "trade/warehouse_services.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FP.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

using forms::Control;

// Indexed directly by pocket and tab number, so row 0 and column 0 stay default cells with an
// empty kind.
std::array<std::array<DokKindCell, 13>, 6> dokKindCells;
// Zero until app_BuildKindButtons puts 1 everywhere; app_SelectPocket reads a zero as tab 1.
std::array<int, 6> dokPocketTab{};

namespace {

// True only for a kind of exactly one character found among the letters: "V" is in "VRG", while an
// empty kind or "VR" is not.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QByteArray(letters).contains(kind.at(0).toLatin1());
}

// A TYP too short for the position gives 0. The digit '6' gives 6, that is bits 2 and 4; a blank
// gives -16, whose low four bits are clear, so the bit tests below see no option set.
int typValue(const OpenDokRecord& d, int position) // TYP character `position` (from 1) less 48
{
    return d.TYP.size() >= position ? d.TYP.at(position - 1).unicode() - 48 : 0;
}

bool repricing() { return gp__Switch(-5) != 0; }
// Fields of DOKUMENT read for the payment state.
constexpr int kDkSbrutto = 17, kDkCdatap = 21, kDkSplata = 24;
// The mode app_SetContractorArea applied last, 1 for warehouse and 0 for contractor; -1 matches
// neither, so the first call does its work.
int lastContractorMode = -1;

} // namespace

// Part of the buttons follow the profile alone, the others the kind letter together with the state
// and connMode. Nothing is read from the window or changed, so the result can be asked for at any
// moment.
std::array<bool, 20> app_DokButtonsShown(const OpenDokRecord& d, bool reprice)
{
    std::array<bool, 20> s{};
    const QString& k = d.RDOK;
    // A document without a state counts as "S", so the buttons that wait for a later state stay
    // hidden.
    const QString st = d.dokState.isEmpty() ? QStringLiteral("S") : d.dokState;
    const bool notS = st != QLatin1String("S");
    const int c = d.connMode;
    const bool saved = d.recNo != 0;
    const DokProfile& p = d.prof;
    // Saving needs at least one part that the profile lets the user edit, besides an unlocked
    // document and no re-pricing.
    s[BTN_ZAPISZ] = !d.locked && !reprice && (p.editLines || p.editParty || p.editHeader);
    s[BTN_KOREKTA] = p.canCorrect != 0;
    s[BTN_NOWY] = p.canNew != 0;
    // Both a blank and a null character mean there is no state to approve to.
    s[BTN_ZATWIERDZ] = p.approveTo != QLatin1Char(' ') && !p.approveTo.isNull();
    s[BTN_DRUKUJ] = saved && p.canPrint;
    s[BTN_SKASUJ] = p.canDelete != 0;
    s[BTN_WYD] = p.issueSlip != 0;
    s[BTN_PRZ] = p.receiptSlip != 0;
    // For V, R and G, connMode 1 is enough in any state. With connMode 0 the state must have left
    // "S" and the document must not belong to a receipt; connMode 2 hides the button. A "V" in
    // state "Z" with connMode 0 shows it, the same document in state "S" does not.
    s[BTN_WZ] = (is(k, "VRG") && !d.toReceipt && notS && c < 2) || (is(k, "VRG") && c == 1)
        || (is(k, "Z9") && (c == 0 || c == 1));
    s[BTN_PZ] = (k == QLatin1String("D") && (notS || c == 1)) || (is(k, "SF") && c == 1);
    s[BTN_MR] = k == QLatin1String("Y") && c == 1;
    s[BTN_MP] = k == QLatin1String("O") && notS;
    // A "W" shows it with connMode 1 in any state, with 0 only after leaving "S", and never with
    // 2. A "P" without a link still gets it in state "Z" when its rozlCode begins with G or P. The
    // last line reads the MR and MP entries, so those are set before.
    s[BTN_MAINDOK] = ((is(k, "PJ") && c == 1)
                      || (k == QLatin1String("P")
                          && (d.rozlCode.startsWith(QLatin1Char('G')) || d.rozlCode.startsWith(QLatin1Char('P')))
                          && st == QLatin1String("Z"))
                      || (k == QLatin1String("W") && (((c == 0 || c == 1) && notS) || c == 1)))
        && !s[BTN_MR] && !s[BTN_MP];
    s[BTN_FAKTURA] = is(k, "UIG");
    s[BTN_ZAMOW] = d.IDF2 != 0 && is(k, "VRD");
    s[BTN_WHOKOR] = d.corrected != 0;
    // J, P and H need only a state past "S"; a "W" must also have connMode 0.
    s[BTN_ZWROT] = is(k, "JPWH") && notS && (k != QLatin1String("W") || c == 0);
    s[BTN_KOR] = d.isCorrection;
    // Offered only before the first save, while recNo is still 0.
    s[BTN_KORZWROT] = !saved && (d.isCorrection || (c == 1 && d.isReturn));
    s[BTN_GWAR] = is(k, "VR") && st == QLatin1String("Z");
    // Comes last because it overrides the answers above: an archival document loses the slip and
    // linked-document buttons whatever its state, and printing only when its kindClass is 3.
    if (d.archival) {
        for (int b : {BTN_PRZ, BTN_WYD, BTN_WZ, BTN_PZ, BTN_MAINDOK}) s[b] = false;
        if (p.kindClass == 3) s[BTN_DRUKUJ] = false;
    }
    return s;
}

// Each mark is added with a trailing " | " and a leading one is put in front at the end: nonVat
// and posted together give " | nievatowski | zaksięg. | ". Without marks the text stays empty,
// with no lone separator.
QString app_DokStatusText(const OpenDokRecord& d, bool retail, int paramRobocze)
{
    QString t;
    auto mark = [&t](const QString& m) { t += m + QStringLiteral(" | "); };
    const QString& k = d.RDOK;
    if (d.nonVat) mark(QStringLiteral("nievatowski"));
    // At most one of the two marks appears. A corrected document from the old version falls
    // through to the lock test, and the lock is not mentioned when the document is fiscalised or
    // posted, as those have marks of their own below.
    if (d.corrected && !d.fromOldVersion)
        mark(QStringLiteral("korygowany"));
    else if (d.locked && !d.fiscalised && !d.posted)
        mark(QStringLiteral("zablokowany"));
    if (d.toReceipt) mark(QStringLiteral("do paragonu"));
    if (d.fiscalised) mark(QStringLiteral("zafisk."));
    if (d.posted) mark(QStringLiteral("zaksięg."));
    // The retail profile gets no price mark. Otherwise kindClass 1 and the kinds W and Q have it,
    // and "O" only when bit 128 of the options is set.
    if (!retail) {
        if (d.prof.kindClass == 1 || is(k, "WQ"))
            mark(d.retailPrices ? QStringLiteral("ceny detal.") : QStringLiteral("ceny hurt."));
        else if (k == QLatin1String("O") && (paramRobocze & 128))
            mark(d.retailPrices ? QStringLiteral("ceny detaliczne") : QStringLiteral("ceny hurtowe"));
    }
    if (d.prof.partyMode == 1 && d.vatFromGross) mark(QStringLiteral("wg cen brutto"));
    if (k == QLatin1String("U") && d.IDF2) mark(QStringLiteral("wyst.dok.zakupu"));
    if (k == QLatin1String("I") && d.IDF2) mark(QStringLiteral("wyst.dok.sprzedaży"));
    if (k == QLatin1String("D") && d.connMode == 1) mark(QStringLiteral("do dokumentu PZ"));
    if (k == QLatin1String("G")) {
        if (d.IDF2) mark(QStringLiteral("wyst. Fakt/Rach"));
        if (d.partyRecNo > 0) mark(QStringLiteral("Kontr."));
    }
    if (is(k, "PJ")) {
        const QChar kind = d.rozlCode.isEmpty() ? QChar() : d.rozlCode.at(0);
        if (kind == QLatin1Char('P')) mark(QStringLiteral("P płatne po sprzed."));
        if (kind == QLatin1Char('F')) mark(QStringLiteral("F faktura po sprzed."));
        if (kind == QLatin1Char('G')) mark(QStringLiteral("G płatne przy zakupie"));
        QString prices = d.netSalePrices ? QStringLiteral("ceny sprz.netto") : QStringLiteral("ceny sprz.brutto");
        // Characters 6 and 7 of TYP are bit sets. In the seventh, bit 4 means automatic and the
        // low two bits choose the rounding, which is named only if the sixth has bit 2 or 4. With
        // '2' and '5' the values are 2 and 5, so both " (auto)" and ", do 10 gr" are added; with
        // '1' and '5' only " (auto)".
        const int b = typValue(d, 6), f = typValue(d, 7);
        if (f & 4) prices += QStringLiteral(" (auto)");
        if (b & (2 | 4)) {
            if ((f & 3) == 1) prices += QStringLiteral(", do 10 gr");
            if ((f & 3) == 2) prices += QStringLiteral(", do 1 zł");
        }
        mark(prices);
    }
    if (!t.isEmpty()) t = QStringLiteral(" | ") + t;
    return t;
}

// Only exact equality counts as settled, which also covers a total of zero with nothing paid. With
// due day 100 and today 101, nothing paid gives 2 and a part paid gives 3; on day 100 itself the
// answer is still 5. A due day of 0 is never overdue.
int app_PaymentStateCell(bool saved, Money paid, Money gross, std::int32_t dueDay, std::int32_t today)
{
    if (!saved || paid == gross) return -1;
    if (dueDay > 0 && dueDay < today) return paid.isZero() ? 2 : 3;
    return 5;
}

// The order matters for the menu: app_SetDokMode runs after app_ShowDokButtons and has the last
// word on entries both of them set. A zero `full` leaves the mode as it is. The result is 0 in
// every case.
std::int16_t app_SetupDokForm(std::int16_t full)
{
    dok__LoadKindNames();
    app_ShowDokButtons();
    app_SetupHeader();
    if (full) app_SetDokMode(0);
    if (mainWindowExists()) app_SetupLinesArea(full);
    app_ShowDokStatus();
    return 0;
}

void app_ShowDokButtons()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const OpenDokRecord& d = OpenDok;
    const std::array<bool, 20> shown = app_DokButtonsShown(d, repricing());
    const int pxy = forms::Screen::twipsPerPixelY();
    // The buttons are stacked in the order of app_ButtonOrder, starting 5 pixels below panel 4.
    // Only a shown button moves the position on, by its height and one pixel, so hidden ones leave
    // no gap. At 15 twips a pixel, a button 300 high at 1000 puts the next one at 1315.
    int top = w.Panel[4]->top() + w.Panel[4]->height() + 5 * pxy;
    for (int i : app_ButtonOrder()) {
        Control* b = w.control(QStringLiteral("FastButton"), i);
        if (!b) continue;
        b->setVisible(shown[i]);
        b->setEnabled(shown[i]);
        if (!shown[i]) continue;
        b->setTop(top);
        top += b->height() + pxy;
    }
    w.PajakPic->setVisible(d.archival != 0);
    // With no document loaded the menu entries keep the state they had.
    if (dok__IsLoaded()) {
        fi7show(w, QStringLiteral("<3>"), d.prof.partyMode == 1 || d.RDOK == QLatin1String("G"));
        w.mnuEdDelete->setEnabled(d.prof.editLines != 0);
        w.mnuHistAddDok->setEnabled(d.recNo != 0 && (appSettings.ParamRoboczeProgramu & 1));
        w.mnuLoadTow->setEnabled(d.prof.loadGoods != 0);
        w.mnuPZChange->setEnabled(d.recNo != 0 && is(d.RDOK, "PJ"));
        w.mnuPZDokChange->setEnabled(is(d.RDOK, "PJ") && d.dokState != QLatin1String("S"));
        w.mnuMChange->setEnabled(d.recNo == 0);
        w.mnuExport->setEnabled(d.prof.canExport != 0);
    }
}

// Captions come first, then the visibility by profile, then the locks. app_PlaceHeader has to stay
// last, since it arranges the rows by what has been made visible here.
void app_SetupHeader()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const OpenDokRecord& d = OpenDok;
    const DokProfile& p = d.prof;
    w.c7Label[0]->setCaption(d.partyCaption);
    w.c7Label[19]->setCaption(d.titleCaption);
    w.c7Label[11]->setCaption(d.secondCaption);
    w.c7Label[12]->setCaption(d.dateCaption);
    // Cleared first because only discount modes 1 and 3 write a caption below; in any other mode
    // the text of the previous document would remain.
    w.c7Label[16]->setCaption(QString());
    w.DBText[11]->setVisible(true);
    w.c7Label[13]->setVisible(true);
    QString caption = df4kindText(d.RDOK, 2);
    if (repricing()) caption += QStringLiteral(" - do globalnej przeceny");
    if (!caption.isEmpty()) w.setCaption(caption);

    // secondNumberView 2 shows the second number at all times, 1 only for a document with a
    // connMode or one made to a receipt, other values never.
    const bool outside = p.secondNumberView == 2 || (p.secondNumberView == 1 && (d.connMode != 0 || d.toReceipt));
    for (Control* c :
         std::initializer_list<Control*>{w.DBText[12], w.c7Label[11], w.c7frame[10], w.DBMEdit[2], w.c7Label[14]})
        c->setVisible(outside);
    const int help = (p.kindClass == 1 && !is(d.RDOK, "PJ")) ? 52 : 75;
    w.DBText[12]->setTag(ut7tagWithSection(w.DBText[12]->tag(), QStringLiteral("H ") + QString::number(help)));

    w.c7Label[16]->setVisible(p.discountMode != 0);
    w.DBText[9]->setVisible(p.discountMode != 0);
    if (p.discountMode == 1)
        w.c7Label[16]->setCaption(QStringLiteral("&Rabat dla cen ")
                                  + (d.vatFromGross ? QStringLiteral("brutto") : QStringLiteral("netto")));
    else if (p.discountMode == 3)
        w.c7Label[16]->setCaption(QStringLiteral("&Rabat dla korekty"));

    const bool notS = !d.dokState.isEmpty() && d.dokState != QLatin1String("S");
    // The payment fields need a state past "S". payMode 2 shows them even for a document made to a
    // receipt, while the other way excludes it.
    const bool paid = notS && ((!d.toReceipt && p.duesMode && p.paymentView) || p.payMode == 2);
    w.c7Label[20]->setVisible(paid);
    w.c7Label[21]->setVisible(paid);
    // The frame serves both the payment state and the discount, so either of them keeps it
    // visible.
    w.c7frame[17]->setVisible(paid || p.discountMode != 0);
    // The payment state of a saved document read from its record.
    int cell = -1;
    // The file is not moved here: its amounts are used only if it already stands on the record of
    // this document. Otherwise the picture is left out, rather than showing the payment of another
    // document.
    if (paid && d.recNo != 0 && hDokument > 0 && z4recNo(hDokument) == d.recNo) {
        const Money paidAmount = Money::fromDouble(z4readDouble(hDokument, kDkSplata)).value_or(Money());
        const Money gross = Money::fromDouble(z4readDouble(hDokument, kDkSbrutto)).value_or(Money());
        // A due date that does not read as a number becomes 0, which app_PaymentStateCell takes as
        // no due day.
        cell = app_PaymentStateCell(true, paidAmount, gross, z4readStr(hDokument, kDkCdatap).toInt(),
                                    fm4dateValue(fm4today()));
    }
    if (cell >= 0) {
        w.c7Image0->setPicture(kbfstripCell(10, cell));
        w.c7Image0->zOrder(0);
    }
    w.c7Image0->setVisible(cell >= 0);

    w.c7Label[22]->setVisible(p.weightView != 0);
    w.c7Label[23]->setVisible(p.weightView != 0);
    for (Control* c :
         std::initializer_list<Control*>{w.c7Label[9], w.c7Label[10], w.DBText[10], w.DBMEdit[1], w.c7frame[8]})
        c->setVisible(p.paymentView != 0);
    for (Control* c : std::initializer_list<Control*>{w.c7Label[2], w.DBText[14], w.c7frame[15]})
        c->setVisible(p.transportView != 0);
    for (Control* c :
         std::initializer_list<Control*>{w.c7Label[18], w.DBLabel[1], w.c7frame[19], w.SumPanel, w.Panel[3]})
        c->setVisible(p.totalsMode != 0);

    // partyMode 2 hides the whole party block, 0 shows it for a warehouse and other values for a
    // contractor.
    const bool party = p.partyMode != 2;
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 13}) w.DBText[i]->setVisible(party);
    for (int i : {0, 1, 3, 4, 5, 6, 8, 15, 17}) w.c7Label[i]->setVisible(party);
    for (int i : {0, 1, 2, 3, 5, 7}) w.c7frame[i]->setVisible(party);
    w.Shape1->setVisible(party);
    // Has to follow the loops above, which turn on controls that the warehouse view hides again.
    if (party) app_SetContractorArea(p.partyMode == 0);

    // Locks.
    const bool frozen = d.locked || d.posted || d.fiscalised;
    const bool saved = d.recNo != 0;
    // A frozen document locks all fifteen fields. Otherwise the binding is looked at first: a
    // field bound to OSOBY locks in a saved document unless the profile allows editing the party,
    // and fields 2 to 5 lock whenever the party is a warehouse. The remaining rules go by index:
    // 12 follows the second number, 11 closes after the first save or during a re-pricing that is
    // not a return, and 9 needs right 32.
    for (int i = 0; i < 15; ++i) {
        const bool contractor = w.DBText[i]->dataField().endsWith(QStringLiteral(",OSOBY"));
        bool lock = frozen;
        if (!frozen) {
            if (contractor)
                lock = (saved && !p.editParty) || (p.partyMode == 0 && (i == 2 || i == 3 || i == 4 || i == 5));
            else if (i == 12)
                lock = p.secondNumber == 0;
            else if (i == 11)
                lock = saved || (repricing() && !d.isReturn);
            else if (i == 9)
                lock = !a4hasRight(32);
        }
        w.DBText[i]->setLocked(lock);
    }
    for (int i = 0; i < 3; ++i) w.DBMEdit[i]->setEnabled(!frozen && !(i == 2 && p.secondNumber == 0));
    // Shared with the lines grid, so the lines follow the same freeze as the header.
    dokLinesReadOnly = frozen || !p.editLines;
    // The rows shown take their places.
    app_PlaceHeader();
}

void app_SetContractorArea(bool warehouseMode)
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const int mode = warehouseMode ? 1 : 0;
    // The remembered mode alone is not enough: app_SetupHeader may have switched the contractor
    // controls on since then. Label 1 is therefore checked too, and a mismatch makes the layout
    // run again.
    if (mode == lastContractorMode && w.c7Label[1]->visible() == !warehouseMode) return;
    lastContractorMode = mode;
    const int help = warehouseMode ? 74 : 54;
    w.DBText[1]->setTag(ut7tagWithSection(w.DBText[1]->tag(), QStringLiteral("H ") + QString::number(help)));
    for (Control* c : std::initializer_list<Control*>{w.DBText[0], w.c7Label[1], w.DBText[13], w.c7Label[15],
                                                      w.DBText[7], w.c7Label[8]})
        c->setVisible(!warehouseMode);
    w.c7Label[0]->move(60, w.c7Label[0]->top(), warehouseMode ? 1455 : 855, 285);
    // The text box begins 150 twips after the label ends in both modes: 60 + 855 + 150 = 1065 and
    // 60 + 1455 + 150 = 1665.
    const int left = warehouseMode ? 1665 : 1065;
    // The right edge lies at 44.4% of the width of Shape1, less 6 pixels. With Shape1 at 0 and
    // 10000 wide, at 15 twips a pixel, that is 4440 - 90 = 4350, so a contractor box is 3285 wide;
    // the move below never makes it narrower than 600.
    const int right = w.Shape1->left() + w.Shape1->width() * 444 / 1000 - 6 * forms::Screen::twipsPerPixelX();
    w.DBText[1]->move(left, w.DBText[1]->top(), std::max(600, right - left), 285);
    // The bound field as the form holds it once registered: table handle x 256 + field.
    w.DBText[1]->setDataField(QString::number(hOsoby * 256 + (warehouseMode ? 30 : 4)));
}

// Zero means the document, any other value the list of documents. Entries that need an open
// document are enabled by `open`, so they go off in list mode and also when nothing is loaded.
void app_SetDokMode(std::int16_t listMode)
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const OpenDokRecord& d = OpenDok;
    const bool doc = listMode == 0;
    // In list mode only the New button can remain. Returning to document mode does not bring the
    // others back here; app_ShowDokButtons does that.
    if (!doc) {
        for (int i = 0; i < 20; ++i)
            if (Control* b = w.control(QStringLiteral("FastButton"), i)) {
                const bool nowy = i == BTN_NOWY && d.prof.canNew;
                b->setVisible(nowy);
                b->setEnabled(nowy);
            }
        app_TowPanel(QString(), -1000, -1);
    }
    const bool reprice = repricing();
    // A re-pricing closes this icon, except for a return.
    fi7show(w, QStringLiteral("<2>"), doc && d.prof.editLines && !(reprice && !d.isReturn));
    fi7show(w, QStringLiteral("<3>"), doc && (d.prof.partyMode == 1 || d.RDOK == QLatin1String("G")));
    fi7show(w, QStringLiteral("<9>"), doc);
    w.mnuEdDelete->setEnabled(doc && d.prof.editLines);
    w.mnuNoChckNew->setEnabled(false);
    for (forms::Menu* m : {w.mnuOsInfo, w.mnuEditTow, w.mnuTowInfo, w.mnuTowInfoPic, w.mnuEditInfo}) m->setEnabled(doc);
    w.mnuPrzecNew->setEnabled(is(d.RDOK, "SF") && gp__Available());
    w.mnuExport->setEnabled(doc && d.prof.canExport);
    const bool open = doc && dok__IsLoaded();
    w.mnuPrintRep->setEnabled(open && d.prof.canPrint);
    w.mnuArchNew->setEnabled(false);
    w.mnuArchNum->setEnabled(false);
    w.mnuPZChange->setEnabled(open && d.recNo != 0 && is(d.RDOK, "PJ"));
    w.mnuPZDokChange->setEnabled(open && is(d.RDOK, "PJ") && d.dokState != QLatin1String("S"));
    w.mnuMChange->setEnabled(open && d.recNo == 0);
    w.mnuSaveTow->setEnabled(open);
    w.mnuLoadTow->setEnabled(open && d.prof.loadGoods);
    w.mnu_ParKlient->setEnabled(open && d.RDOK == QLatin1String("G") && d.dokState == QLatin1String("S"));
    w.mnuSeekDok->setCaption(open ? QStringLiteral("Wyszukanie towaru na dokum.   F2")
                                  : QStringLiteral("Wyszukiwanie dokumentów     F2"));
    const bool vat = appSettings.vatPayer;
    w.mnuNoVat->setEnabled(
        open && !d.locked && !d.posted
        && ((d.RDOK == QLatin1String("D") && vat) || (d.RDOK == QLatin1String("R") && vat && d.vatFromGross)));
    // Only switched off here; for an open document the value set by app_ShowDokButtons stands.
    if (!open) w.mnuHistAddDok->setEnabled(false);
}

void app_ShowDokStatus()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    w.DokStatus0->setCaption(app_DokStatusText(OpenDok, dokRetail, appSettings.ParamRoboczeDokumentow));
    QString warehouse;
    // The warehouse is found by its IDM but shown by its INDEKS. An IDM of 0 or one not in the
    // list leaves the label empty.
    for (const MagEntry& m : mag4Entries())
        if (m.IDM == OpenDok.IDM && m.IDM > 0) warehouse = QStringLiteral("Mag. ") + QString::number(m.INDEKS);
    w.DBLabel[3]->setCaption(warehouse);
}

// Everything is reset before filling, so a repeated call leaves no cell from an earlier VAT
// setting, but it also forgets the remembered tabs.
void app_BuildKindButtons()
{
    for (auto& pocket : dokKindCells)
        for (DokKindCell& c : pocket) c = DokKindCell();
    dokPocketTab.fill(1);
    struct Row {
        int pocket, tab;
        const char* kind;
        const char* caption;
        int help;
        bool vatOnly;
    };
    // Tab numbers may skip, as in pocket 1, where 2 and 4 are free; such cells keep an empty kind
    // and are drawn disabled.
    static const Row rows[] = {
        {1, 1, "D", "Zakupy", 101, false}, {1, 3, "T", "Kor.Zak", 103, false},  {1, 5, "U", "Zam.D", 105, false},
        {2, 1, "V", "VAT", 111, true},     {2, 2, "R", "Rach", 112, false},     {2, 3, "G", "PAR", 113, false},
        {2, 4, "A", "Kor.VAT", 114, true}, {2, 5, "C", "Kor.Rach", 115, false}, {2, 6, "B", "Kor.Par", 116, false},
        {2, 7, "I", "Zam.kl", 117, false}, {3, 1, "P", "PZ", 121, false},       {3, 2, "J", "PC", 122, false},
        {3, 3, "Z", "ZZ", 123, false},     {3, 4, "9", "ZO", 124, false},       {3, 5, "N", "PW", 125, false},
        {3, 6, "Y", "MP", 126, false},     {4, 1, "W", "WZ", 131, false},       {4, 2, "S", "ZD", 132, false},
        {4, 3, "F", "ZC", 133, false},     {4, 4, "E", "RW", 134, false},       {4, 5, "O", "MR", 135, false},
        {4, 6, "H", "RO", 136, false},     {5, 1, "L", "Likw", 106, false},     {5, 2, "M", "Spis", 107, false},
        {5, 3, "K", "KM", 108, false},     {5, 5, "Q", "Przec", 109, false},    {5, 6, "X", "Ż.Zw", 110, false},
    };
    for (const Row& r : rows) {
        // Without VAT the V and A cells stay empty and the other tabs keep their places.
        if (r.vatOnly && !appSettings.vatPayer) continue;
        DokKindCell& c = dokKindCells[r.pocket][r.tab];
        c.kind = QString::fromLatin1(r.kind);
        c.caption = QString::fromUtf8(r.caption);
        c.help = r.help;
    }
}

void app_DrawPocketTabs(int pocket)
{
    if (!mainWindowExists() || pocket < 1 || pocket > 5) return;
    DokTblFrm& w = mainWindow();
    for (int i = 1; i <= 12; ++i) {
        const DokKindCell& c = dokKindCells[pocket][i];
        Control* tab = w.funSel[i];
        QString tag = tab->tag();
        tag = ut7tagWithSection(tag, QStringLiteral("M ") + c.picture);
        tag = ut7tagWithSection(tag, QStringLiteral("H ") + QString::number(c.help));
        // This is the word app_PocketCommand takes apart again. An empty tab carries a bare
        // "ZAK_", which is ignored there.
        tag = ut7tagWithSection(tag, QStringLiteral("C ZAK_") + c.kind);
        tag = ut7tagWithSection(tag, QStringLiteral("D ") + c.caption);
        tab->setTag(tag);
        tab->setEnabled(!c.kind.isEmpty());
        // The tab's picture: its cell of the tab pictures with the caption drawn on it.
        const int strip = c.picture.toInt();
        const int state = i == dokPocketTab[pocket] ? 0 : 1;
        if (fp7drawCaption(w, strip, state, c.caption, i)) {
            // Tabs 7 to 12 repeat the shapes of 1 to 6, so tab 8 uses shape 1. Cell 7 stands for
            // an empty tab and 6 for the selected one; the cell only gives the size to cut out of
            // the drawn image.
            const int shape = (i - 1) % 6;
            const QPixmap cell = kbfstripCell(strip, c.caption.isEmpty() ? 7 : state == 0 ? 6 : shape);
            if (auto* img = dynamic_cast<forms::Image*>(tab))
                img->setPicture(QPixmap::fromImage(w.FSWork->image().copy(0, 0, cell.width(), cell.height())));
        }
    }
}
