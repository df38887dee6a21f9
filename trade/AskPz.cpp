/*
 * Runs the modal dialog for goods-receipt parameters and keeps the list of parameter sets behind
 * it. AskPz_Show builds the form, fills its lists, unpacks one set into the controls with
 * setControls and shows the window. AskPz_Command records the closing command in the KeyCode label
 * and hides the window, after which AskPz_Show reads that label and, on OK, stores the result.
 * Parameters travel as two integers with packed bits plus a margin, and setControls and
 * readControls must stay exact mirrors of each other. The sets live in g_pzSets, which
 * AskPZ_IniRead rebuilds from the settings file and AskPZ_IniWrite saves.
 */
#include "trade/AskPz.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/dictionary.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/forms/updown.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QStringList>
#include <algorithm>
#include <memory>

namespace {

const QString kAskPzSection = QStringLiteral("DanePZ");
const QString kWorkingName = QStringLiteral("wg ostatniego przyjęcia");
constexpr int kSettlementGroups = 11; // dictionary group of the settlement groups
constexpr int kDictText1 = 6;
// Width of the left panel without prices. It equals the x position of PricePanel inside Panel, so
// narrowing the panel cuts it off just where the prices begin.
constexpr int kLeftNarrow = 3450;
constexpr int kLeftWide = 6990;
// Added by AskPz_Show itself for window 2. It makes the controls start from the pending or working
// set instead of the default template, and being above 0x80 it also meets the mode test in
// applyPriceRules.
constexpr int kInternalChange = 0x100;

// Never empty: element 0 is the working set and is indexed without a check throughout. The start
// value 17 is 1 + 16, which is always ask, kind "G", group 1.
std::vector<AskPzSet> g_pzSets{{kWorkingName, 17, 0, Money()}};
// Index into g_pzSets, not a stored number of the template, so removeTemplate has to shift it when
// an earlier set goes.
int g_pzDefault = 0;
int g_pzLastShown = 0;
// Asked again each time the window is arranged. It may be empty or return null, and then the
// window is centred on the screen.
std::function<forms::Form*()> g_pzOwner;

AskPzSet askPzWorking() { return {kWorkingName, 17, 0, Money()}; }

QString askPzFile() { return fl4.iniPath; }

// The margin as the settings file keeps it: a point, and a blank before a value that is not
// negative.
QString askPzMarginText(Money m)
{
    // The added blank does no harm on the way back, as AskPZ_IniRead trims the field before
    // converting it.
    const QString t = m.toText();
    return m.isNegative() ? t : QLatin1Char(' ') + t;
}

// The dialog itself. It edits only its controls, apart from the two template buttons, which change
// g_pzSets at once; AskPz_Show decides whether the rest is kept.
class AskPzFrm : public forms::Form {
public:
    explicit AskPzFrm(int mode);

    forms::Panel3D* Panel; // the left panel, the price panel inside it
    forms::Panel3D* PricePanel;
    forms::Label* SzablonyLabel;
    forms::ComboBox* Szablony;
    forms::Frame* KindFrame;
    forms::OptionButton* DokOpt[3];
    forms::Label* GrupyLabel;
    forms::ComboBox* Grupy;
    forms::Label* CenaLabel;
    // By index: 0 the input price, 1 the source of the margin, 2 the rounding. The row numbers are
    // what gets packed into priceFlags.
    forms::ComboBox* CenaCombo[3];
    // By index: 0 automatic recalculation, 1 the relation to the wholesale price, 2 with retail
    // prices, whose flag is stored inverted.
    forms::CheckBox* CenaCheck[3];
    // Index 0 is null and must be skipped by a loop; 1 is the fixed margin, 2 the margin taken
    // from the source in CenaCombo[1].
    forms::OptionButton* CenaOpt[3];
    forms::TextBox* Marza;
    forms::UpDown* UpDown1;
    forms::CheckBox* BruttoOpt;
    forms::Label* Logo;
    forms::CheckBox* DoAsk[2];
    forms::CommandButton* SzablonKey[2];
    forms::Image* msgFBut[2];
    forms::CommandButton* RetKey;
    // Carries the outcome of the window: "OK", "ANULUJ", or empty when no command has come.
    forms::Label* KeyCode;

    int mode = 0;
    // Set by AskPz_Show after construction and read by arrange, so it has to be in place before
    // arrange runs.
    bool defaults = false;
    bool retail = false;
    // A counter rather than a flag, because filling can nest: setControls or fillTemplates may run
    // inside a section that already holds it.
    int holding = 0; // the window fills its own controls: the handlers do nothing

    void fillLists();
    void setControls(const AskPzSet& s);
    AskPzSet readControls() const;
    void applyPriceRules();
    void applyAutoRules();
    void applyMarginRules();
    void kindClicked();
    void templateChosen();
    void addTemplate();
    void removeTemplate();
    void arrange();
    void fillTemplates(int current);
};

// Set only while AskPz_Show is running. It doesn't own the form, which a unique_ptr in AskPz_Show
// destroys on return.
AskPzFrm* g_pzForm = nullptr;

// Builds the controls and wires their handlers, but leaves the lists empty and the parameters
// unset; fillLists, arrange and setControls must follow before the window is shown.
AskPzFrm::AskPzFrm(int m) : forms::Form(QStringLiteral("AskPz")), mode(m)
{
    retail = fl4.secondProfile;
    setBorderStyle(forms::borderStyle::FixedDialog);
    Panel = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel->move(60, 60, kLeftWide, 3300);
    SzablonyLabel = add<forms::Label>(QStringLiteral("SzablonyLabel"), -1, Panel);
    SzablonyLabel->setCaption(QStringLiteral("Szablon parametrów:"));
    SzablonyLabel->move(120, 90, 3200, 240);
    Szablony = add<forms::ComboBox>(QStringLiteral("Szablony"), -1, Panel);
    Szablony->setStyle(2);
    Szablony->move(120, 330, 3210, 315);
    KindFrame = add<forms::Frame>(QStringLiteral("KindFrame"), -1, Panel);
    KindFrame->setCaption(QStringLiteral("Rozliczenie z dostawcą"));
    KindFrame->move(120, 750, 3210, 1140);
    const char* kinds[3]
        = {"&G  Faktura z płatnością przy zakupie", "&P  Płatności po sprzedaży", "&F  Fakturowanie po sprzedaży"};
    // Matched to the captions by position, so the numbers are deliberately not in ascending order.
    const int help[3] = {455, 457, 456};
    for (int i = 0; i < 3; ++i) {
        DokOpt[i] = add<forms::OptionButton>(QStringLiteral("DokOpt"), i, KindFrame);
        DokOpt[i]->setCaption(QString::fromUtf8(kinds[i]));
        DokOpt[i]->setTag(QStringLiteral("<H %1>").arg(help[i]));
        DokOpt[i]->move(120, 270 + i * 280, 2980, 255);
        DokOpt[i]->onClick = [this] { kindClicked(); };
    }
    GrupyLabel = add<forms::Label>(QStringLiteral("GrupyLabel"), -1, Panel);
    GrupyLabel->setCaption(QString::fromUtf8("Grupa dla &rozliczeń „po sprzedaży”:"));
    GrupyLabel->move(120, 1980, 3210, 240);
    Grupy = add<forms::ComboBox>(QStringLiteral("Grupy"), -1, Panel);
    Grupy->setStyle(2);
    Grupy->move(120, 2220, 3210, 315);

    PricePanel = add<forms::Panel3D>(QStringLiteral("PricePanel"), -1, Panel);
    PricePanel->move(3450, 60, 3480, 3180);
    CenaLabel = add<forms::Label>(QStringLiteral("CenaLabel"), -1, PricePanel);
    CenaLabel->setCaption(QStringLiteral("&Cena wejściowa:"));
    CenaLabel->move(120, 120, 1400, 240);
    for (int i = 0; i < 3; ++i) {
        CenaCombo[i] = add<forms::ComboBox>(QStringLiteral("CenaCombo"), i, PricePanel);
        CenaCombo[i]->setStyle(2);
        // All three lists share the handler, though the rules look only at the row of
        // CenaCombo[0].
        CenaCombo[i]->onClick = [this] { applyPriceRules(); };
    }
    CenaCombo[0]->move(1560, 90, 1800, 315);
    const char* checks[3]
        = {"Ceny przeliczane &automatcznie", "Cena detaliczna w relacji do &hurtowej", "z cenami &detalicznmi"};
    for (int i = 0; i < 3; ++i) {
        CenaCheck[i] = add<forms::CheckBox>(QStringLiteral("CenaCheck"), i, PricePanel);
        CenaCheck[i]->setCaption(QString::fromUtf8(checks[i]));
    }
    CenaCheck[0]->move(120, 510, 3240, 255);
    CenaCheck[0]->onClick = [this] { applyAutoRules(); };
    CenaOpt[0] = nullptr;
    CenaOpt[1] = add<forms::OptionButton>(QStringLiteral("CenaOpt"), 1, PricePanel);
    CenaOpt[1]->setCaption(QStringLiteral("&Marża stała                    %"));
    CenaOpt[1]->move(300, 840, 3060, 255);
    CenaOpt[1]->onClick = [this] { applyMarginRules(); };
    Marza = add<forms::TextBox>(QStringLiteral("Marza"), -1, PricePanel);
    Marza->move(1560, 810, 1080, 300);
    Marza->setText(QStringLiteral("0"));
    Marza->onChange = [this] {
        // Changing the margin text selects the fixed margin. The holding test keeps setControls,
        // which writes this text for any set, from switching the option that way.
        if (holding != 0 || CenaOpt[1]->value()) return;
        CenaOpt[1]->setValue(true);
        applyMarginRules();
    };
    UpDown1 = add<forms::UpDown>(QStringLiteral("UpDown1"), -1, PricePanel);
    UpDown1->move(2640, 810, 240, 300);
    UpDown1->setMax(999);
    UpDown1->setBuddy(Marza);
    CenaOpt[2] = add<forms::OptionButton>(QStringLiteral("CenaOpt"), 2, PricePanel);
    CenaOpt[2]->setCaption(QStringLiteral("Marża z"));
    CenaOpt[2]->move(300, 1200, 1200, 255);
    CenaOpt[2]->onClick = [this] { applyMarginRules(); };
    CenaCombo[1]->move(1560, 1170, 1800, 315);
    CenaCombo[2]->move(300, 1560, 3060, 315);
    CenaCheck[2]->move(120, 1980, 3240, 255);
    CenaCheck[2]->onClick = [this] { applyPriceRules(); };
    CenaCheck[1]->move(300, 2280, 3060, 255);
    BruttoOpt = add<forms::CheckBox>(QStringLiteral("BruttoOpt"), -1, PricePanel);
    BruttoOpt->setCaption(QStringLiteral("Ustalaj ceny sprzedaży &brutto"));
    BruttoOpt->move(120, 2610, 3240, 255);
    Logo = add<forms::Label>(QStringLiteral("Logo"), -1, PricePanel);
    Logo->setCaption(QStringLiteral("PZ / PC"));
    Logo->move(2400, 2880, 960, 240);

    const char* asks[2] = {"Pytaj zawsze o parametry dla nowego PZ/PC", "Używaj tylko zdefiniowanych szblonów"};
    for (int i = 0; i < 2; ++i) {
        DoAsk[i] = add<forms::CheckBox>(QStringLiteral("DoAsk"), i);
        DoAsk[i]->setCaption(QString::fromUtf8(asks[i]));
        DoAsk[i]->move(180, 3480 + i * 300, 4500, 255);
    }
    // Unticking the first box only disables the second. Its tick stays, and AskPz_Show reads it on
    // OK whether it is enabled or not.
    DoAsk[0]->onClick = [this] { DoAsk[1]->setEnabled(DoAsk[0]->value() != 0); };
    const char* keys[2] = {"Dodaj szablon", "Usuń szablon"};
    for (int i = 0; i < 2; ++i) {
        SzablonKey[i] = add<forms::CommandButton>(QStringLiteral("SzablonKey"), i);
        SzablonKey[i]->setCaption(QString::fromUtf8(keys[i]));
        SzablonKey[i]->setTag(QStringLiteral("<H %1>").arg(452 + i));
    }
    SzablonKey[0]->onClick = [this] { addTemplate(); };
    SzablonKey[1]->onClick = [this] { removeTemplate(); };
    Szablony->onClick = [this] { templateChosen(); };

    const char* tags[2] = {"FB<C=OK><K KEY_RETURN,1><M 3,0><H 450>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 451>"};
    for (int i = 0; i < 2; ++i) {
        msgFBut[i] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[i]->setTag(QString::fromUtf8(tags[i]));
        kbfshowButton(*msgFBut[i]);
    }
    RetKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    RetKey->setCaption(QStringLiteral("Ret"));
    RetKey->setVisible(false);
    RetKey->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
    };
    fr7setupForm(*this, kAskPzForm);
    // KeyCode isn't added in this constructor, so it can be looked up only after fr7setupForm has
    // run.
    KeyCode = get<forms::Label>(QStringLiteral("KeyCode"));
    onLoad = [this] {
        // Starting from an empty caption makes a window that closes without a command count as
        // cancelled, since AskPz_Show accepts nothing but "OK".
        KeyCode->setCaption(QString());
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
    };
    onUnload = [this](int&) {
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

// Fills the choice lists. Row order is part of the stored format: setControls and readControls
// convert between row numbers and flag bits, so inserting or swapping entries would change the
// meaning of saved templates.
void AskPzFrm::fillLists()
{
    ++holding;
    const QString branch = fl4.branchId;
    Grupy->clear();
    const int groups = slow4groupSize(branch, kSettlementGroups);
    for (int n = 1; n <= groups; ++n) Grupy->addItem(slow4getText(branch, kSettlementGroups, n, kDictText1).trimmed());
    const int def = slow4defaultNr(branch, kSettlementGroups, 0);
    // Groups are numbered from 1 and rows from 0. With five groups, a default of 3 selects row 2,
    // while 0 or 9 falls back to row 0.
    if (Grupy->listCount() > 0) Grupy->setListIndex(def >= 1 && def <= Grupy->listCount() ? def - 1 : 0);
    CenaCombo[0]->clear();
    // The second profile offers two prices, so row 1 means "sprzedaży" there and "hurtowa" in the
    // other profile, though both are stored as the same number.
    const QStringList inputs = retail
        ? QStringList{QStringLiteral("zakupu"), QStringLiteral("sprzedaży")}
        : QStringList{QStringLiteral("zakupu"), QStringLiteral("hurtowa"), QStringLiteral("detaliczna")};
    for (const QString& s : inputs) CenaCombo[0]->addItem(s);
    CenaCombo[1]->clear();
    for (const char* s : {"kartoteki towarów", "kartoteki kontrahentów", "ostatniej dostawy"})
        CenaCombo[1]->addItem(QString::fromUtf8(s));
    CenaCombo[2]->clear();
    for (const char* s : {"ceny bez zaokrąglania", "zaokrąglanie do  10 groszy", "zaokrąglanie do  1 złotówki"})
        CenaCombo[2]->addItem(QString::fromUtf8(s));
    for (forms::ComboBox* c : CenaCombo) c->setListIndex(0);
    // The boxes are only hidden. setControls still fills them and readControls still reads them,
    // so bits 512 and 1024 of a set pass through unchanged.
    if (retail) {
        CenaCheck[1]->setVisible(false);
        CenaCheck[2]->setVisible(false);
    }
    --holding;
}

// Rebuilds the template list and selects a row without loading that template: holding stops
// templateChosen, so the caller must call setControls if the controls should follow. The clamp
// needs at least one set, which the working set guarantees.
void AskPzFrm::fillTemplates(int current)
{
    ++holding;
    Szablony->clear();
    for (const AskPzSet& s : g_pzSets) Szablony->addItem(s.name);
    Szablony->setListIndex(std::clamp(current, 0, int(g_pzSets.size()) - 1));
    SzablonKey[1]->setEnabled(Szablony->listIndex() > 0);
    --holding;
}

// The settlement group applies to kinds "P" and "F" only. This handler doesn't test holding, as it
// derives everything from DokOpt[0] and changes no value.
void AskPzFrm::kindClicked() { Grupy->setEnabled(!DokOpt[0]->value()); }

// Enables the margin controls to suit the automatic box and the chosen margin option. Disabled
// controls keep their values, and readControls packs them all the same.
void AskPzFrm::applyAutoRules()
{
    if (holding != 0) return;
    const bool on = CenaCheck[0]->value() != 0;
    CenaOpt[1]->setEnabled(on);
    CenaOpt[2]->setEnabled(on);
    Marza->setEnabled(on && CenaOpt[1]->value());
    UpDown1->setEnabled(on && CenaOpt[1]->value());
    CenaCombo[1]->setEnabled(on && CenaOpt[2]->value());
}

// The part of applyAutoRules that depends on the margin option. It leaves the two option buttons
// themselves alone, since clicking one of them can't change whether they are available.
void AskPzFrm::applyMarginRules()
{
    if (holding != 0) return;
    const bool on = CenaCheck[0]->value() != 0;
    CenaCombo[1]->setEnabled(on && CenaOpt[2]->value());
    Marza->setEnabled(on && CenaOpt[1]->value());
    UpDown1->setEnabled(on && CenaOpt[1]->value());
}

// Keeps the two retail boxes consistent with the input price. Ticks forced here aren't taken back
// when another input price is chosen; the boxes just become changeable again.
void AskPzFrm::applyPriceRules()
{
    if (holding != 0) return;
    const bool retailInput = !retail && CenaCombo[0]->listIndex() == 2;
    CenaCheck[1]->setCaption(retailInput ? QStringLiteral("Cena zakupu w relacji do ceny &hurtowej")
                                         : QStringLiteral("Cena detaliczna w relacji do &hurtowej"));
    if (retailInput) {
        // Ticking CenaCheck[2] may fire its click handler, which is this same method; holding
        // stops the nested call.
        ++holding;
        CenaCheck[2]->setValue(1);
        --holding;
        CenaCheck[2]->setEnabled(false);
    } else {
        CenaCheck[2]->setEnabled(true);
    }
    // True for callers passing 0x80 and also for window 2, where kInternalChange is 0x100.
    // CenaCheck[1] has no click handler, so no holding is needed around it.
    if (retailInput && mode >= 0x80) {
        CenaCheck[1]->setValue(1);
        CenaCheck[1]->setEnabled(false);
    } else {
        // The relation between retail and wholesale prices can be chosen only while retail prices
        // are wanted at all.
        CenaCheck[1]->setEnabled(CenaCheck[2]->value() != 0);
    }
}

// Unpacks a set into the controls. DokOpt must already be enabled or disabled for the mode, and
// the lists filled, because both decide what the stored numbers can select.
void AskPzFrm::setControls(const AskPzSet& s)
{
    ++holding;
    // Bit 2 wins if both kind bits are set. For example, flags 36 is 4 + 2 x 16: kind "F" with
    // group 2, so DokOpt[2] and row 1 of Grupy.
    int kind = (s.flags & 2) != 0 ? 1 : (s.flags & 4) != 0 ? 2 : 0;
    // A stored kind that this mode forbids is replaced: "P" or "F" becomes "G", and "G" becomes
    // "F". This works because AskPz_Show never disables both sides at once.
    if (!DokOpt[kind]->enabled()) kind = kind == 0 ? 2 : 0;
    DokOpt[kind]->setValue(true);
    if (kind == 0) {
        if (Grupy->listCount() > 0) Grupy->setListIndex(0);
        Grupy->setEnabled(false);
    } else {
        Grupy->setEnabled(true);
        const int n = s.flags / 16;
        // A group beyond the end of the dictionary falls back to the first row. Group 0 leaves the
        // row as it was, which after fillLists is the default group.
        if (n > 0) Grupy->setListIndex(n <= Grupy->listCount() ? n - 1 : 0);
    }
    BruttoOpt->setValue((s.priceFlags & 1) != 0 ? 1 : 0);
    Marza->setText(fm4money(fmValue(s.margin)));
    // Two bits can hold 3, but there are at most three rows, hence the cap at 2. The next line
    // caps again for the second profile, where a stored 2 selects row 1.
    const int input = std::min((s.priceFlags / 2) % 4, 2);
    CenaCombo[0]->setListIndex(std::min(input, CenaCombo[0]->listCount() - 1));
    // Zero means the fixed margin, and sources are stored as row + 1. In priceFlags 339 (256 + 64
    // + 16 + 2 + 1) this gives 2, so row 1 of CenaCombo[1].
    const int source = (s.priceFlags / 8) % 8;
    if (source > 0) {
        CenaOpt[2]->setValue(true);
        CenaCombo[1]->setListIndex(std::min(source - 1, 2));
    } else {
        CenaOpt[1]->setValue(true);
    }
    CenaCombo[2]->setListIndex(std::min((s.priceFlags / 64) % 4, 2));
    CenaCheck[0]->setValue((s.priceFlags & 256) != 0 ? 1 : 0);
    CenaCheck[1]->setValue((s.priceFlags & 512) != 0 ? 1 : 0);
    // Inverted: the bit means "without retail prices", so a set with priceFlags 0 shows the box
    // ticked.
    CenaCheck[2]->setValue((s.priceFlags & 1024) != 0 ? 0 : 1);
    --holding;
    // The enabling rules run last and with holding lowered, because applyAutoRules and
    // applyPriceRules return at once while it is raised, and they need the final values.
    kindClicked();
    applyAutoRules();
    applyPriceRules();
}

// Packs the controls into a set, the reverse of setControls. The name stays empty and the option
// bits 1 and 8 stay clear; the caller fills in what it needs.
AskPzSet AskPzFrm::readControls() const
{
    AskPzSet s;
    s.flags = DokOpt[1]->value() ? 2 : DokOpt[2]->value() ? 4 : 0;
    // Adds the group only for "P" and "F". Row 1 under "F" gives 4 + 2 x 16 = 36; with no row
    // selected the group becomes 1.
    if (s.flags != 0) s.flags += (std::max(0, Grupy->listIndex()) + 1) * 16;
    s.priceFlags = BruttoOpt->value() != 0 ? 1 : 0;
    s.priceFlags += std::max(0, CenaCombo[0]->listIndex()) * 2;
    if (CenaOpt[2]->value()) s.priceFlags += (std::max(0, CenaCombo[1]->listIndex()) + 1) * 8;
    s.priceFlags += std::max(0, CenaCombo[2]->listIndex()) * 64;
    if (CenaCheck[0]->value() != 0) s.priceFlags += 256;
    if (CenaCheck[1]->value() != 0) s.priceFlags += 512;
    if (CenaCheck[2]->value() == 0) s.priceFlags += 1024;
    // A margin that can't be read as a number counts as zero and doesn't stop the window from
    // closing.
    s.margin = fm4typedNumber(Marza->text()).value_or(Money());
    return s;
}

// Loads the chosen template into the controls. Whatever was set by hand before is replaced without
// a question, and nothing is written back to the previous template.
void AskPzFrm::templateChosen()
{
    if (holding != 0) return;
    int i = Szablony->listIndex();
    if (i < 0) {
        i = 0;
        // With no row selected the working set is taken instead; holding keeps the selection from
        // starting this method a second time.
        ++holding;
        Szablony->setListIndex(0);
        --holding;
    }
    if (i < int(g_pzSets.size())) setControls(g_pzSets[size_t(i)]);
    g_pzLastShown = i;
    SzablonKey[1]->setEnabled(i > 0);
}

// Appends the current controls as a new template. Names aren't checked for duplicates, and the
// file is left alone until the defaults window is closed with OK.
void AskPzFrm::addTemplate()
{
    const QString name
        = ib7input(QStringLiteral("Podaj nazwę szablonu dla ustawionych parametrów przyjmowania towaru."),
                   QStringLiteral("Szablon dostępny będzie w liście szablonów podczas podawania "
                                  "parametrów przyjęcia nowych PZ i PC."),
                   QString())
              .trimmed();
    // Covers a cancelled or blank entry. A set without a name couldn't be kept anyway, because
    // AskPZ_IniWrite skips it.
    if (name.isEmpty()) return;
    AskPzSet s = readControls();
    s.name = name;
    g_pzSets.push_back(s);
    fillTemplates(int(g_pzSets.size()) - 1);
    g_pzLastShown = int(g_pzSets.size()) - 1;
}

void AskPzFrm::removeTemplate()
{
    const int i = Szablony->listIndex();
    // Row 0 is the working set, which the rest of the code relies on being there; no selection
    // (-1) is refused in the same way.
    if (i <= 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Tego szablonu usunąć nie można..."), 16);
        return;
    }
    if (i >= int(g_pzSets.size())) return;
    if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie bieżącego szablonu (") + g_pzSets[size_t(i)].name
                   + QStringLiteral(") z listy szablonów ?"),
               4 + 32)
        != IB7_YES)
        return;
    g_pzSets.erase(g_pzSets.begin() + i);
    // Keeps the default pointing at the same template. With default 3, removing set 1 makes it 2,
    // and removing set 3 itself falls back to the working set.
    if (g_pzDefault == i)
        g_pzDefault = 0;
    else if (g_pzDefault > i)
        --g_pzDefault;
    // Shows the template that moved up into the freed place, or the last one left if the removed
    // set was at the end.
    const int shown = std::min(i, int(g_pzSets.size()) - 1);
    fillTemplates(shown);
    g_pzLastShown = shown;
    setControls(g_pzSets[size_t(shown)]);
}

// Lays out the window for its mode: with or without the price panel, and with or without the
// template controls. It sizes the form first and centres it afterwards, since centring needs the
// final width and height.
void AskPzFrm::arrange()
{
    const bool hidePrices = (mode & 0x10) != 0;
    const int left = hidePrices ? kLeftNarrow : kLeftWide;
    PricePanel->setVisible(!hidePrices);
    const int clientH = (defaults ? 4605 : 3870) - 420;
    Panel->move(60, 60, left, 3300);
    for (forms::CheckBox* c : DoAsk) c->setVisible(defaults);
    const int bw = msgFBut[0]->width();
    int top = 120;
    // The image buttons are stacked to the right of the panel, and the template buttons continue
    // down from the height they reach.
    for (forms::Image* b : msgFBut) {
        b->move(left + 120, top);
        b->setVisible(true);
        top += b->height() + 60;
    }
    for (forms::CommandButton* k : SzablonKey) {
        k->move(left + 120, top + 120, std::max(bw, 1200), 375);
        k->setVisible(defaults);
        top += 435;
    }
    // The difference between outer and inner size is the border and title bar, added below so that
    // the layout gets its full client area.
    const int frameW = width() - scaleWidth();
    const int frameH = height() - scaleHeight();
    setWidth(left + 120 + std::max(bw, 1200) + 120 + frameW);
    setHeight(clientH + frameH);
    forms::Form* owner = g_pzOwner ? g_pzOwner() : nullptr;
    if (owner && owner->visible())
        move(owner->left() + (owner->width() - width()) / 2, owner->top() + (owner->height() - height()) / 2);
    else
        move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
}

QString askPzCaption(int mode)
{
    switch (mode & 7) {
        case 0: return QStringLiteral("Domyślne parametry i schematy przyjęć PZ/PC");
        case 2: return QStringLiteral("Zmiana parametów przyjęcia towaru");
        case 3: return QStringLiteral("Parametry przyjęcia towaru po przecenie");
        default: return QStringLiteral("Parametry przyjęcia towaru");
    }
}

// Controls set before the window is shown (the change of an open receipt) wait here.
bool g_pzPending = false;
// Meaningful only while g_pzPending is true. AskPZ_Set fills it, the next window 2 starts from it,
// and any call of AskPz_Show drops it, used or not.
AskPzSet g_pzPendingSet;

} // namespace

bool AskPz_Show(int modeIn)
{
    int mode = modeIn;
    // Disabling all three kinds would leave setControls no choice to fall back on, so both bits
    // together are treated as neither.
    if ((mode & 0x60) == 0x60) mode &= ~0x60;
    const int window = mode & 7;
    const bool defaults = window == 0;
    AskPzSet& working = g_pzSets[0];
    // With "always ask" off no window appears: the default template is copied into the working
    // set, whose own option bits 1 and 8 survive. Working flags 24 and template flags 36 give 8 +
    // 36 = 44.
    if ((window == 1 || window == 3) && (working.flags & 1) == 0) {
        const AskPzSet& d = g_pzSets[size_t(std::clamp(g_pzDefault, 0, int(g_pzSets.size()) - 1))];
        working.flags = (working.flags & 9) | (d.flags & ~9);
        working.priceFlags = d.priceFlags;
        working.margin = d.margin;
        g_pzPending = false;
        return true;
    }
    // The two window options belong to the working set alone. They are taken aside here because
    // readControls doesn't return them and they must be put back on OK.
    const int options = working.flags & 9;
    // When only templates may be used, the price panel is hidden for new receipts. The next two
    // lines make sure that the defaults window and the change of an open receipt still show it.
    if ((window == 1 || window == 3) && (options & 8) != 0) mode |= 0x10;
    if (defaults) mode &= ~0x10;
    if (window == 2) mode = (mode & ~0x10) | kInternalChange;

    auto form = std::make_unique<AskPzFrm>(mode);
    AskPzFrm& f = *form;
    g_pzForm = &f;
    f.defaults = defaults;
    f.setCaption(askPzCaption(mode));
    f.load();
    // Filling the lists and setting the kinds must not trigger the handlers; setControls applies
    // the rules once everything is in place.
    ++f.holding;
    f.fillLists();
    // An open receipt can't switch between gross and net. The box still shows the stored value,
    // and readControls returns it unchanged.
    f.BruttoOpt->setEnabled(window != 2);
    f.DokOpt[1]->setEnabled((mode & 0x20) == 0);
    f.DokOpt[2]->setEnabled((mode & 0x20) == 0);
    f.DokOpt[0]->setEnabled((mode & 0x40) == 0);
    f.arrange();
    --f.holding;
    // A change of an open receipt starts from that receipt's parameters, with the list on row 0.
    // The other windows start from the default template.
    if ((mode & kInternalChange) != 0) {
        f.fillTemplates(0);
        f.setControls(g_pzPending ? g_pzPendingSet : working);
    } else {
        const int d = std::clamp(g_pzDefault, 0, int(g_pzSets.size()) - 1);
        f.fillTemplates(d);
        f.setControls(g_pzSets[size_t(d)]);
        g_pzLastShown = d;
    }
    g_pzPending = false;
    if (defaults) {
        f.DoAsk[0]->setValue((options & 1) != 0 ? 1 : 0);
        f.DoAsk[1]->setValue((options & 8) != 0 ? 1 : 0);
        f.DoAsk[1]->setEnabled((options & 1) != 0);
    }
    // The next line reads the outcome, so this call has to last until AskPz_Command hides the
    // window; the form object must still exist then.
    ut7showForm(f, 1);
    const bool ok = f.KeyCode->caption() == QLatin1String("OK");
    bool result = false;
    if (!ok) {
        if (defaults) {
            // Adding and removing templates changed g_pzSets directly, so reading the file again
            // is what undoes them. It also returns the working set to its stored values.
            AskPZ_IniRead();
            suiteBeep();
            ib7msg(QStringLiteral("Wszelkie zmiany w szablonach oraz w liście szablonów zostały anulowane..."), 64);
        }
    } else if (defaults) {
        // On OK the selected row becomes the default. Parameters changed in the controls aren't
        // read here; they are kept only if they were added as a template.
        g_pzDefault = std::max(0, f.Szablony->listIndex());
        // Replaces only bits 1 and 8. Flags 17 with both boxes ticked become 16 + 1 + 8 = 25.
        g_pzSets[0].flags
            = (g_pzSets[0].flags & ~9) | (f.DoAsk[0]->value() != 0 ? 1 : 0) | (f.DoAsk[1]->value() != 0 ? 8 : 0);
        AskPZ_IniWrite(0);
        result = true;
    } else {
        // The outcome becomes the working set under its fixed name, with the options saved above.
        // The template it came from stays as it was.
        AskPzSet s = f.readControls();
        s.name = kWorkingName;
        s.flags = (s.flags & ~9) | options;
        g_pzSets[0] = s;
        result = true;
    }
    // Cleared before unloading, so that a command arriving late finds no window.
    g_pzForm = nullptr;
    f.unload();
    return result;
}

// Returns false for any other form, a hidden window or an unknown command, which leaves those to
// the caller. The caption is set before hiding because hiding lets AskPz_Show go on and read it.
bool AskPz_Command(int formNumber, const QString& command)
{
    if (formNumber != kAskPzForm || !g_pzForm || !g_pzForm->visible()) return false;
    const bool ok = command == QLatin1String("=OK");
    if (!ok && command != QLatin1String("=ANULUJ") && command != QLatin1String("=CANCEL")) return false;
    g_pzForm->KeyCode->setCaption(ok ? QStringLiteral("OK") : QStringLiteral("ANULUJ"));
    g_pzForm->hide();
    return true;
}

void AskPZ_Get(std::int32_t& flags, std::int32_t& priceFlags, Money& margin)
{
    flags = g_pzSets[0].flags;
    priceFlags = g_pzSets[0].priceFlags;
    margin = g_pzSets[0].margin;
}

// With the window visible the values go only into its controls and reach the working set if the
// user confirms. Otherwise they wait for the next window, and AskPZ_Get doesn't see them yet.
void AskPZ_Set(std::int32_t flags, std::int32_t priceFlags, Money margin)
{
    const AskPzSet s{kWorkingName, flags, priceFlags, margin};
    if (g_pzForm && g_pzForm->visible()) {
        g_pzForm->setControls(s);
        return;
    }
    g_pzPending = true;
    g_pzPendingSet = s;
}

void AskPZ_IniRead()
{
    const QString file = askPzFile();
    // Starting from one built-in set keeps the list non-empty even if the file has no entries.
    g_pzSets.assign(1, askPzWorking());
    for (int n = 0; n <= 999; ++n) {
        const QString name = ut7iniGet(kAskPzSection, QStringLiteral("SzablonT") + QString::number(n), QString(), file);
        // Templates are numbered without gaps, so the first missing name ends the list. This holds
        // for entry 0 too: without its name nothing after it is read.
        if (name.isEmpty()) break;
        const QStringList items
            = ut7iniGet(kAskPzSection, QStringLiteral("Szablon") + QString::number(n), QString(), file)
                  .split(QLatin1Char(','));
        AskPzSet s;
        s.name = name;
        // value() returns an empty text for a missing field, so a short or damaged entry yields
        // zeros instead of an error.
        s.flags = items.value(0).trimmed().toInt();
        s.priceFlags = items.value(1).trimmed().toInt();
        s.margin = Money::fromText(items.value(2).trimmed()).value_or(Money());
        if (n == 0)
            g_pzSets[0] = s;
        else
            g_pzSets.push_back(s);
    }
    g_pzDefault = ut7iniGet(kAskPzSection, QStringLiteral("SzablonDef"), QStringLiteral("0"), file).toInt();
    // A default that points past the sets just read falls back to the working set.
    if (g_pzDefault < 0 || g_pzDefault >= int(g_pzSets.size())) g_pzDefault = 0;
    g_pzSets[0].name = kWorkingName;
}

void AskPZ_IniWrite(int)
{
    const QString file = askPzFile();
    if (file.isEmpty()) return;
    int n = 0;
    for (const AskPzSet& s : g_pzSets) {
        // The counter advances only for sets that are written, so a skipped one leaves no gap to
        // end the list early on reading.
        if (s.name.isEmpty()) continue;
        ut7iniPut(kAskPzSection, QStringLiteral("SzablonT") + QString::number(n), s.name, file);
        ut7iniPut(kAskPzSection, QStringLiteral("Szablon") + QString::number(n),
                  QString::number(s.flags) + QLatin1Char(',') + QString::number(s.priceFlags) + QLatin1Char(',')
                      + askPzMarginText(s.margin),
                  file);
        ++n;
    }
    // Blanks the entry after the last one. If four sets have shrunk to three, entry 3 from the
    // earlier save would otherwise be read back as a template.
    ut7iniPut(kAskPzSection, QStringLiteral("SzablonT") + QString::number(n), QString(), file);
    ut7iniPut(kAskPzSection, QStringLiteral("Szablon") + QString::number(n), QString(), file);
    ut7iniPut(kAskPzSection, QStringLiteral("SzablonDef"), QString::number(g_pzDefault), file);
}

void AskPz_setOwner(std::function<forms::Form*()> owner) { g_pzOwner = std::move(owner); }

const std::vector<AskPzSet>& AskPz_Sets() { return g_pzSets; }
int AskPz_Default() { return g_pzDefault; }

void AskPz_ResetForTests()
{
    g_pzSets.assign(1, askPzWorking());
    g_pzDefault = g_pzLastShown = 0;
    g_pzPending = false;
    g_pzOwner = nullptr;
    g_pzForm = nullptr;
}

// Builds the compact text, leaving out the group and the option bits. With flags 36 and priceFlags
// 339: "F", then 48 + 19 = 67 for "C", then 48 + 5 = 53 for "5", then the margin.
QString AskPZ_Text(std::int32_t flags, std::int32_t priceFlags, Money margin)
{
    const QChar kind = (flags & 2) ? QLatin1Char('P') : (flags & 4) ? QLatin1Char('F') : QLatin1Char('G');
    return QString(kind) + QChar(48 + (priceFlags & 63)) + QChar(48 + priceFlags / 64) + margin.toText().trimmed();
}
