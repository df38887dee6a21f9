/*
 * Shows a contractor's balances per account and edits the defaults for new payments, each in a
 * window that lives for one call. The opening function creates the window, records it in a global
 * pointer, loads, fills and shows it, and unloads it once it has been hidden. The global pointer
 * also keeps a second copy from opening. For the defaults, a command stores its answer in the
 * window and hides it, and the waiting function then reads the controls and writes the program
 * settings. Both windows take their account names from the same dictionary group.
 */
#include "programs/Kasa/KasParam.h"

#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/AP_KASA.h"
#include "programs/Kasa/KAS_REC.h"
#include "programs/Kasa/KasEdit.h"
#include "programs/Kasa/KasState.h"

#include "trade/T3_NAL.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <QPointer>
#include <memory>

namespace {

// The dictionary group of the accounts. An account's number is its entry number in this group,
// counted from 1.
constexpr int kParamAccounts = 8;

QString paramText(const char* s) { return QString::fromUtf8(s); }
QString balanceText(Money m) { return fm4money(fmValue(m)); }

// These pointers do not own the windows; a unique_ptr in the opening function does. A QPointer
// also turns null by itself when its window is destroyed.
QPointer<KontaFrmWnd> g_konta;
QPointer<KasParamFrm> g_param;

// Escape or Enter close the balances window (its one button is default and cancel).
void closeKeys(forms::Form& f)
{
    // The earlier handler runs first and may change or clear the key, in which case the test below
    // no longer matches. It could also destroy the form, hence the check of `p`. Setting keyCode
    // to 0 marks the key as used up.
    auto was = f.onKeyDown;
    QPointer<forms::Form> p(&f);
    f.onKeyDown = [was, p](int& keyCode, int& shift) {
        if (was) was(keyCode, shift);
        if (p && shift == 0 && (keyCode == 27 || keyCode == 13)) {
            keyCode = 0;
            p->hide();
        }
    };
}

} // namespace

// --- Balances --------------------------------------------------------------------------------

KontaFrmWnd::KontaFrmWnd() : forms::Form(QStringLiteral("KontaFrm"))
{
    setCaption(QStringLiteral("Salda wszystkich kont"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setKeyPreview(true);
    Panel0 = add<forms::Frame>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 3600, 3480);
    KontoTab = add<forms::Grid>(QStringLiteral("KontoTab"), -1, Panel0);
    KontoTab->setTag(QStringLiteral("ST<H 168><P 0>"));
    KontoTab->move(120, 300, 3360, 1980);
    KontoTab->setCols(3);
    KontoTab->setFixedCols(0);
    KontoTab->setRows(2);
    KontoTab->setFixedRows(1);
    const char* heads[3] = {"Konto", "Saldo", "Po term."};
    const int widths[3] = {1300, 900, 900};
    for (int c = 0; c < 3; ++c) {
        KontoTab->setColWidth(c, widths[c]);
        KontoTab->setColAlignment(c, c == 0 ? 0 : 1);
        KontoTab->setFixedAlignment(c, 2);
        // setText writes to the current cell, so the row and the column have to be chosen before
        // it.
        KontoTab->setRow(0);
        KontoTab->setCol(c);
        KontoTab->setText(paramText(heads[c]));
    }
    KontoSum = add<forms::Label>(QStringLiteral("KontoSum"), -1, Panel0);
    KontoSum->setAlignment(1);
    KontoSum->move(120, 2340, 3360, 510);
    Key1 = add<forms::CommandButton>(QStringLiteral("Key"), 1, Panel0);
    Key1->setCaption(QStringLiteral("&Zamknij (ESC)"));
    Key1->setTag(QStringLiteral("<H 139>"));
    Key1->move(1920, 2940, 1560, 375);
    Key1->onClick = [this] { hide(); };
    fr7setupForm(*this, kKontaForm);
    // Called after the form setup, so that a key handler installed there is wrapped and not
    // replaced.
    closeKeys(*this);
    move(0, 0, 3600, 3480);
    kas__WireKeys(
        *this,
        [this] {
            // The window fits itself to its frame (a frame less 15 twips wide).
            setWidth(width() - scaleWidth() + Panel0->width() - 15);
            setHeight(height() - scaleHeight() + Panel0->height());
        },
        false);
}

KontaFrmWnd* kasBalancesWindow() { return g_konta; }

std::int16_t kas__ShowBalances(KontaFrmWnd& w, const QString& branch, std::int32_t contractor)
{
    forms::Grid* g = w.KontoTab;
    // Only the heading row is left, then one blank row is added. A contractor with no outstanding
    // balance thus still shows an empty line under the headings.
    g->setRows(1);
    g->addItem(QStringLiteral("\t\t"));
    Money total, totalOverdue;
    bool added = false;
    const int accounts = slow4groupSize(branch, kParamAccounts);
    for (int account = 1; account <= accounts; ++account) {
        Money balance, overdue;
        // Both amounts come back through references. They are declared inside the loop, so no
        // account starts with the figures of the one before.
        nal4Saldo(branch, contractor, account, balance, overdue);
        // An account with nothing outstanding is left out whatever its overdue part.
        if (balance == Money()) continue;
        g->addItem(slow4getText(branch, kParamAccounts, account, kSlowText1).trimmed() + QLatin1Char('\t')
                   + balanceText(balance) + QLatin1Char('\t') + balanceText(overdue));
        // Only accounts that got a row reach this point, so the totals are the sums of the rows
        // shown. Rows of 100 with 30 overdue and of 50 with 0 overdue give 150 and 30.
        total += balance;
        totalOverdue += overdue;
        added = true;
    }
    // The blank row stands at index 1, right under the headings, and goes only once a real row
    // follows it.
    if (added) g->removeItem(1);
    w.KontoSum->setCaption(paramText("Saldo globalne: ") + balanceText(total) + QStringLiteral("  \n")
                           + paramText("w tym po terminie: ") + balanceText(totalOverdue) + QStringLiteral("  "));
    if (hOsoby != 0) {
        // If the contractors' table already stands on this contractor, its position is left alone;
        // otherwise the record is looked up by branch and id. The branch is compared as well as
        // the id. When neither way finds the contractor, the frame's caption is left as it was.
        bool found = z4recNo(hOsoby) > 0 && z4readLong(hOsoby, F_OS_IDDK) == contractor
            && z4readChars(hOsoby, 1).left(1) == branch;
        if (!found) found = z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, contractor)) == 0;
        if (found)
            w.Panel0->setCaption(QStringLiteral(" (") + z4readText(hOsoby, F_OS_INDEKS).trimmed()
                                 + QStringLiteral(")  ") + z4readStr(hOsoby, F_OS_NAZWA).trimmed());
    }
    return 0;
}

void kas__BalancesOfEditor()
{
    KasEditFrm* editor = kasEditor();
    // Nothing opens without an editor, for a document that has no contractor yet, or while the
    // window is already up.
    if (!editor || kasDoc.contractor == 0 || g_konta) return;
    std::unique_ptr<KontaFrmWnd> w(new KontaFrmWnd());
    g_konta = w.get();
    // Loading fits the window to its frame, and the move below needs that final width. With the
    // editor at 1000 and 10455 wide, a window of 3585 goes to 1000 + 10455 - 450 - 3585 = 7420.
    w->load();
    kas__ShowBalances(*w, kasDoc.branch, kasDoc.contractor);
    // Its right edge 450 twips inside the editor's, 450 below the editor's top.
    w->move(editor->left() + editor->width() - 450 - w->width(), editor->top() + 450);
    kasseam::note(QStringLiteral("balances %1").arg(kasDoc.contractor));
    ut7showForm(*w, 1);
    w->unload();
    g_konta = nullptr;
}

// --- Defaults ---------------------------------------------------------------------------------

KasParamFrm::KasParamFrm() : forms::Form(QStringLiteral("KasParam"))
{
    setCaption(paramText("Automatyczne wpisywanie danych dla nowych płatności"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    setKeyPreview(true);
    Panel0 = add<forms::Frame>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 5820, 2700);
    KontoLabel = add<forms::Label>(QStringLiteral("Label"), 0, Panel0);
    KontoLabel->setCaption(paramText("Konto &domyślnie wstawiane na dokumenty:"));
    KontoLabel->move(180, 240, 3600, 255);
    KontoCombo = add<forms::ComboBox>(QStringLiteral("KontoCombo"), -1, Panel0);
    KontoCombo->setStyle(2);
    KontoCombo->setTag(QStringLiteral("<H 54>"));
    KontoCombo->move(180, 510, 3600, 315);
    NewDokAsk = add<forms::CheckBox>(QStringLiteral("NewDokAsk"), -1, Panel0);
    NewDokAsk->setCaption(paramText("P&ytaj zawsze o typ nowego dokumentu"));
    NewDokAsk->setTag(QStringLiteral("<H 55>"));
    NewDokAsk->move(180, 1020, 4500, 285);
    // Option i stands for the setting PytanieNowy = i + 1. The value 0 means that the kind is
    // asked, which is the check box above.
    const char* kinds[3] = {"Dokument &KP/KW bez pytania", "B&P bez pytania", "B&W bez pytania"};
    for (int i = 0; i < 3; ++i) {
        NewDokType[size_t(i)] = add<forms::OptionButton>(QStringLiteral("NewDokType"), i, Panel0);
        NewDokType[size_t(i)]->setCaption(paramText(kinds[i]));
        NewDokType[size_t(i)]->setTag(QStringLiteral("<H 56>"));
        NewDokType[size_t(i)]->move(480, 1380 + i * 360, 4200, 285);
    }
    // The hidden carriers of the two settings this window keeps as they are.
    GlobalNum = add<forms::CheckBox>(QStringLiteral("GlobalNum"), -1, Panel0);
    GlobalNum->setCaption(paramText("&Numeracja niezależna dla kont"));
    GlobalNum->setVisible(false);
    Panel1 = add<forms::Frame>(QStringLiteral("Panel"), 1, Panel0);
    Panel1->setVisible(false);
    // Option buttons exclude one another within their parent, so this group needs a frame of its
    // own. Inside Panel0, choosing a document kind would clear the choice held here.
    for (int i = 0; i < 3; ++i) ParOpt[size_t(i)] = add<forms::OptionButton>(QStringLiteral("ParOpt"), i, Panel1);
    msgFBut = add<forms::Image>(QStringLiteral("msgFBut"));
    msgFBut->setTag(QStringLiteral("FB <C OK> <H 50> <M 1,0> <K KEY_RETURN,1><- 51>"));
    msgFBut1 = add<forms::Image>(QStringLiteral("msgFBut1"));
    msgFBut1->setTag(QStringLiteral("FB<C ANULUJ> <H 51> <M 1,1> <K KEY_ESCAPE,0> <- 51> "));
    NewDokAsk->onClick = [this] { askClicked(); };
    fr7setupForm(*this, kKasParamForm);
    move(0, 0, 7500, 3000);
    kas__WireKeys(
        *this,
        [this] {
            kbfshowButton(*msgFBut);
            kbfshowButton(*msgFBut1);
            const int px = forms::Screen::twipsPerPixelX();
            msgFBut->move(Panel0->width() + 60 - px, 60);
            msgFBut1->move(Panel0->width() + 60 - px, 120 + msgFBut->height());
            msgFBut->setVisible(true);
            msgFBut1->setVisible(true);
            setWidth(width() - scaleWidth() + Panel0->width() + msgFBut->width() + 120 - px);
            setHeight(height() - scaleHeight() + Panel0->height());
            move((forms::Screen::width() - width()) / 2, forms::Screen::height() / 3);
        },
        false);
}

// While the ask box is set, the options are disabled but keep their choice, so clearing the box
// brings it back. If none is chosen, the first one is, so a cleared box has a kind to store. A
// window opened with PytanieNowy 0 that then has the box cleared stores 1 on OK.
void KasParamFrm::askClicked()
{
    const bool ask = NewDokAsk->value() != 0;
    bool chosen = false;
    for (forms::OptionButton* o : NewDokType) {
        o->setEnabled(!ask);
        chosen = chosen || o->value();
    }
    if (!chosen) NewDokType[0]->setValue(true);
}

KasParamFrm* kasParamWindow() { return g_param; }

void kas__EditParams()
{
    if (g_param) return;
    // A reference to the program's own settings and not a copy, so an assignment to `s` takes
    // effect at once.
    KasSettings& s = kasSettings;
    const QString branch = fl4.branchId;
    std::unique_ptr<KasParamFrm> w(new KasParamFrm());
    g_param = w.get();
    w->load();
    if (s.PytanieNowy == 0) {
        w->NewDokAsk->setValue(1);
    } else {
        w->NewDokAsk->setValue(0);
        // The clamp keeps a stored value outside 1 to 3 from indexing past the array: 2 selects
        // option 1, and 7 is taken as 3 and selects option 2.
        w->NewDokType[size_t(std::clamp(s.PytanieNowy, 1, 3) - 1)]->setValue(true);
    }
    for (forms::OptionButton* o : w->NewDokType) o->setEnabled(s.PytanieNowy != 0);
    w->ParOpt[size_t(std::clamp(s.AutoWpis, 0, 2))]->setValue(true);
    // The box says "independent per account", the opposite of NumeracjaGlobalna, so the value is
    // inverted here and inverted back on OK.
    w->GlobalNum->setValue(s.NumeracjaGlobalna ? 0 : 1);
    if (s.DomyslneKonto <= 0) {
        const int n = slow4defaultNr(branch, kParamAccounts, 1);
        s.DomyslneKonto = n > 0 ? n : 2;
    }
    const int accounts = slow4groupSize(branch, kParamAccounts);
    for (int account = 1; account <= accounts; ++account)
        w->KontoCombo->addItem(slow4getText(branch, kParamAccounts, account, kSlowText1).trimmed());
    // The names were added in account order, so list index and account differ by one. An account
    // number beyond the group selects nothing; if the user picks nothing either, OK stores account
    // 2.
    if (s.DomyslneKonto <= accounts) w->KontoCombo->setListIndex(s.DomyslneKonto - 1);
    kasseam::note(QStringLiteral("params"));
    ut7showForm(*w, 1);
    if (w->answer == QLatin1String("OK")) {
        s.NumeracjaGlobalna = w->GlobalNum->value() == 0;
        for (int i = 0; i < 3; ++i)
            if (w->ParOpt[size_t(i)]->value()) s.AutoWpis = i;
        // Zero is the answer for a set ask box. Only with the box cleared does the chosen option
        // replace it, the third option giving 3.
        s.PytanieNowy = 0;
        if (w->NewDokAsk->value() == 0)
            for (int i = 0; i < 3; ++i)
                if (w->NewDokType[size_t(i)]->value()) s.PytanieNowy = i + 1;
        // The chosen name taken whole first: "Sprzedaż" is not "Sprzedaż hurtowa" listed above it.
        const QString name = w->KontoCombo->listIndex() >= 0 ? w->KontoCombo->text().trimmed() : QString();
        int n = name.isEmpty() ? 0 : slow4findNr(branch, kParamAccounts, name, kSlowText1);
        // The prefix search is tried only after the whole name found nothing, and an empty name
        // skips both searches. Account 2 is the fallback, as it is when the window opens.
        if (n <= 0 && !name.isEmpty()) n = slow4findNrPrefix(branch, kParamAccounts, name, kSlowText1);
        s.DomyslneKonto = n > 0 ? n : 2;
    }
    w->unload();
    g_param = nullptr;
}

void kas__ParamCommand(const QString& command, forms::Form* form)
{
    // Commands from other forms are ignored. The answer is written before hide(), because
    // kas__EditParams reads it as soon as the window is hidden. Any command other than the two
    // below leaves the window open.
    if (!g_param || form != g_param.data()) return;
    const QString c = command.trimmed().toUpper();
    if (c == QLatin1String("OK") || c == QLatin1String("ANULUJ")) {
        g_param->answer = c;
        g_param->hide();
    }
}
