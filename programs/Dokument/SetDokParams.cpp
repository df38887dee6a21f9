/*
 * Edits the options of new documents, the working options of documents, two money limits with
 * their rules and the purchase account. app_SetupDokParams fills the controls with fromSettings,
 * shows the window modally and calls toSettings once it was confirmed; limitsTyped can hold back
 * that confirmation. Both directions use the same bit layout, so a change to one needs the same
 * change in the other. The three discount boxes exclude each other, through discountClicked while
 * the user clicks and through a separate pass while filling.
 */
#include "programs/Dokument/SetDokParams.h"

#include "trade/T3_HIST.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/dictionary.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QPointer>

namespace {

// A QPointer turns null when the window is deleted, so setDokParamsShown gives nullptr again once
// the dialog is over.
QPointer<SetDokParams> g_shown;

// The boxes of ParamRoboczeDokumentow, from box 1.
const std::int32_t kWorkBits[8] = {0, 1, 2, 4, 128, 256, 512, 1024};
// Caption i belongs to bit kWorkBits[i]. Box 0 has no bit there, because it is kept as bit 1 of
// ParamNowychDokumentow.
const char* const kChecks[8] = {
    "&Pytaj zawsze o typ nowego dokumentu rozchodu (sprzedaży)",
    "Używaj przy sprzedaży rabatów dla magazynów",
    "Używaj przy sprzedaży rabatów z Tabeli Rabatów",
    "Automatycznie wstawiaj ostatnie ceny zakupu na PZ,PC,PW i KM+",
    "Pokazuj dokumenty MR z cenami sprzedaży",
    "ZD/ZC globalne  tylko do nie rozliczonych PZ/PC",
    "Używaj daty ważności  (na przychodach PZ, PC, PW i KM+)",
    "Używaj przy sprzedaży rabatów związanych z formą płatności",
};
// The order matters to fromSettings: when several are stored, the last one listed is kept.
const int kDiscountBoxes[3] = {1, 2, 7};

QString moneyText(Money m) { return fm4money(fmValue(m)); }

// Text that is no number, or a negative amount, becomes a default Money value instead of an error;
// a negative limit is therefore not stored.
Money moneyOf(const QString& text)
{
    const std::optional<Money> m = fm4typedNumber(text);
    if (!m || m->isNegative()) return Money();
    return *m;
}

} // namespace

SetDokParams::SetDokParams()
    : SettingsForm(QStringLiteral("SetDokParams"), QStringLiteral("Parametry dokumentów"), 12,
                   "FB <C=OK> <H 160> <M 3,0> <K KEY_RETURN,1><-171>",
                   "FB<C=ANULUJ> <H 161> <M 3,1> <K KEY_ESCAPE,0><-171>", 7400, 6120)
{
    get<forms::Label>(QStringLiteral("c7frmHndl"))->setTag(QStringLiteral("<H 207>"));
    CheckOpt[0] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), 0);
    CheckOpt[0]->move(180, 120, 7000, 315);
    PriceFrame = add<forms::Frame>(QStringLiteral("PriceFrame"));
    PriceFrame->move(180, 480, 3450, 600);
    VatFrame = add<forms::Frame>(QStringLiteral("VatFrame"));
    VatFrame->move(3750, 480, 3450, 600);
    const char* options[4] = {"ceny &hurtowe", "ceny &detaliczne", "podatek VAT liczony od cen &NETTO",
                              "podatek VAT liczony od cen &BRUTTO"};
    for (int i = 0; i < 4; ++i) {
        // The first two options go into the price frame and the other two into the VAT frame, so
        // the two choices stay separate. Positions count inside the frame: option 3 gets top 30 +
        // 270 = 300.
        DokOpt[i] = add<forms::OptionButton>(QStringLiteral("DokOpt"), i, i < 2 ? PriceFrame : VatFrame);
        DokOpt[i]->setCaption(QString::fromUtf8(options[i]));
        DokOpt[i]->move(60, 30 + (i % 2) * 270, 3300, 255);
    }
    for (int i = 1; i < 8; ++i) {
        CheckOpt[i] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), i);
        CheckOpt[i]->move(180, 1200 + (i - 1) * 360, 7000, 315);
    }
    for (int i = 0; i < 8; ++i) CheckOpt[i]->setCaption(QString::fromUtf8(kChecks[i]));
    const char* moneyCaptions[2]
        = {"Maksymalna wartość &gotówkowej sprzedaży:", "Minimalna wartość netto &faktury VAT:"};
    for (int i = 0; i < 2; ++i) {
        const int top = 3840 + i * 420;
        MoneyLabel[i] = add<forms::Label>(QStringLiteral("MoneyLabel"), i);
        MoneyLabel[i]->setCaption(QString::fromUtf8(moneyCaptions[i]));
        MoneyLabel[i]->move(180, top + 45, 3300, 285);
        MoneyOpt[i] = add<forms::TextBox>(QStringLiteral("MoneyOpt"), i);
        MoneyOpt[i]->move(3540, top, 1200, 315);
        MoneyCombo[i] = add<forms::ComboBox>(QStringLiteral("MoneyCombo"), i);
        MoneyCombo[i]->setStyle(2);
        MoneyCombo[i]->move(4860, top, 2340, 315);
        for (const char* t : {"ignoruj ograniczenie", "ostrzegaj gdy przekroczone", "przekroczenie zabronione"})
            MoneyCombo[i]->addItem(QString::fromUtf8(t));
    }
    ListaLabel = add<forms::Label>(QStringLiteral("ListaLabel"));
    ListaLabel->setCaption(QStringLiteral("&Konto, do którego przypisywane są zobowiązania do zakupów"));
    ListaLabel->move(180, 4800, 7000, 285);
    Lista1 = add<forms::ComboBox>(QStringLiteral("Lista"), 1);
    Lista1->setStyle(2);
    Lista1->move(180, 5100, 7020, 315);
    FifoLabel = add<forms::Label>(QStringLiteral("FifoLabel"));
    FifoLabel->move(180, 5640, 7000, 285);
    for (int i : kDiscountBoxes) CheckOpt[i]->onClick = [this, i] { discountClicked(i); };
}

// Of the three discount sources at most one is on: checking one clears and disables the
// other two, clearing it enables them again.
void SetDokParams::discountClicked(int i)
{
    // Setting a value raises a click, so without this guard the stored bits would trigger the
    // exclusion halfway through the filling.
    if (filling) return;
    const bool on = CheckOpt[i]->value() == 1;
    for (int other : kDiscountBoxes) {
        if (other == i) continue;
        if (on) CheckOpt[other]->setValue(0);
        CheckOpt[other]->setEnabled(!on);
    }
}

// Reads both option words into the controls. With ParamNowychDokumentow at 13 (8 + 4 + 1), box 0
// is checked and options 1 and 3 are chosen.
void SetDokParams::fromSettings()
{
    const AppSettings& s = appSettings;
    const bool retail = (fl4.tradingProfile & 8) != 0;
    const std::int32_t nowe = s.ParamNowychDokumentow;
    const std::int32_t work = s.ParamRoboczeDokumentow;
    CheckOpt[0]->setValue((nowe & 1) != 0 ? 1 : 0);
    DokOpt[(nowe & 8) != 0 ? 1 : 0]->setValue(true);
    DokOpt[(nowe & 4) != 0 ? 3 : 2]->setValue(true);
    // The price options are hidden only after they were set, so toSettings still reads them and
    // writes bit 8 back as it was.
    if (retail) {
        DokOpt[0]->setVisible(false);
        DokOpt[1]->setVisible(false);
        PriceFrame->setVisible(false);
    }
    // A firm that pays no VAT is fixed to option 3; toSettings sets bit 4 for it whatever the
    // options say.
    if (!s.vatPayer) {
        DokOpt[3]->setValue(true);
        DokOpt[2]->setEnabled(false);
        if (retail) CheckOpt[0]->setEnabled(false);
    }
    // The boxes take the stored bits without their click rule (a value set raises a click);
    // then of the discount sources the last one set in the order 1, 2, 7 is kept, and the
    // other two are cleared and disabled.
    filling = true;
    for (int i = 1; i < 8; ++i) CheckOpt[i]->setValue((work & kWorkBits[i]) != 0 ? 1 : 0);
    // Zero can mean "none", since box 0 is no discount box. A work word of 1027 (1024 + 2 + 1)
    // checks boxes 1, 2 and 7 and ends with kept = 7.
    int kept = 0;
    for (int i : kDiscountBoxes)
        if (CheckOpt[i]->value() == 1) kept = i;
    for (int i : kDiscountBoxes) {
        if (kept != 0 && i != kept) CheckOpt[i]->setValue(0);
        CheckOpt[i]->setEnabled(kept == 0 || i == kept);
    }
    filling = false;
    MoneyOpt[0]->setText(moneyText(s.MaxGotowka));
    MoneyOpt[1]->setText(moneyText(s.MinFaktura));
    // Bits 3 and 4 hold the rule of the cash limit, bits 5 and 6 that of the invoice limit. A work
    // word of 48 gives 6 & 3 = 2 for the first and 1 for the second. Two bits can also hold 3,
    // which has no list entry and is cut to 2.
    MoneyCombo[0]->setListIndex(std::min(2, (work >> 3) & 3));
    MoneyCombo[1]->setListIndex(std::min(2, (work >> 5) & 3));
    const bool all = a4hasRight(0);
    for (int i = 0; i < 2; ++i) {
        MoneyOpt[i]->setEnabled(all);
        MoneyCombo[i]->setEnabled(all);
    }
    // The accounts of dictionary group 8.
    Lista1->clear();
    accountNumbers.clear();
    const QString branch = fl4.branchId;
    const int size = slow4groupSize(branch, 8);
    // Entries count from 1 and blank ones are skipped, so a list position says nothing certain
    // about the entry number: with entry 2 blank, entry 3 lands at index 1. accountNumbers records
    // the number beside each item.
    for (int n = 1; n <= size; ++n) {
        const QString text = slow4getText(branch, 8, n, 6).trimmed();
        if (text.isEmpty()) continue;
        Lista1->addItem(text);
        accountNumbers.push_back(n);
        if (n == s.KontoZak) Lista1->setListIndex(Lista1->listCount() - 1);
    }
    FifoLabel->setCaption(QStringLiteral("Sprzedaż realizowana jest wg schematu  ")
                          + (his4IsFifo() ? QStringLiteral("FIFO") : QStringLiteral("LIFO")));
}

// Users without right 0 pass at once, as their limit boxes are disabled and toSettings ignores
// them. Otherwise the first box whose text is refused gets the focus, and app_SettingsFormCommand
// then leaves the window open.
bool SetDokParams::limitsTyped()
{
    if (!a4hasRight(0)) return true;
    const QString keys[] = {QStringLiteral("MaxGotówka"), QStringLiteral("MinFaktura")};
    for (int i = 0; i < 2; ++i) {
        if (z4typedNumber(MoneyOpt[i]->text(), keys[i])) continue;
        MoneyOpt[i]->setFocus();
        return false;
    }
    return true;
}

// Builds both words from zero and writes them to the settings only after the limit rules are
// settled, because the branch for users without right 0 still needs the old
// ParamRoboczeDokumentow.
void SetDokParams::toSettings()
{
    AppSettings& s = appSettings;
    std::int32_t nowe = 0;
    if (CheckOpt[0]->value() == 1) nowe |= 1;
    if (DokOpt[3]->value() || !s.vatPayer) nowe |= 4;
    if (DokOpt[1]->value()) nowe |= 8;
    std::int32_t work = 0;
    for (int i = 1; i < 8; ++i)
        if (CheckOpt[i]->value() == 1) work |= kWorkBits[i];
    // The limits and their rules change only for a user holding every right; for others
    // the controls only show them, and the stored values stay.
    if (a4hasRight(0)) {
        // A list with nothing chosen reports a negative index; it is raised to 0, as shifting it
        // in would set unrelated bits. Choices 2 and 1 give 16 + 32 = 48, the reverse of the
        // reading in fromSettings.
        work |= std::max(0, MoneyCombo[0]->listIndex()) << 3;
        work |= std::max(0, MoneyCombo[1]->listIndex()) << 5;
        s.MaxGotowka = moneyOf(MoneyOpt[0]->text());
        s.MinFaktura = moneyOf(MoneyOpt[1]->text());
    } else {
        work |= s.ParamRoboczeDokumentow & (PRD_MAXCASH_RULE | PRD_MININVOICE_RULE);
    }
    s.ParamNowychDokumentow = nowe;
    s.ParamRoboczeDokumentow = work;
    // The account is looked up again by its text. With nothing chosen, or no entry found, the
    // stored KontoZak stays.
    const QString chosen = Lista1->text();
    if (!chosen.isEmpty()) {
        const int n = slow4findNrPrefix(fl4.branchId, 8, chosen, 6);
        if (n > 0) s.KontoZak = std::int16_t(n);
    }
    // The goods program reads the expiry-date choice from the suite section at once.
    ut7iniPut(QStringLiteral("Solvanta"), QStringLiteral("DataWażności"), app_TakNie((work & PRD_EXPIRY_DATES) != 0),
              fl4programFolder() + QStringLiteral("Solvshell.ini"));
}

SetDokParams* setDokParamsShown() { return g_shown; }

bool app_SetupDokParams()
{
    auto* f = new SetDokParams();
    g_shown = f;
    f->load();
    f->fromSettings();
    const bool ok = showSettingsForm(*f);
    if (ok) {
        f->toSettings();
        // Runs after toSettings, so that the new values are the ones passed on.
        app_SettingsToEngine();
    }
    f->unload();
    delete f;
    return ok;
}
