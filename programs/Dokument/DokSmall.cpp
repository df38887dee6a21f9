/*
 * Builds the modal question windows over one base class and turns their button commands into a
 * short answer text. Each constructor creates its controls and chains its own work onto the load
 * and unload handlers already set, so the base's sizing runs before the additions of a derived
 * window. While dokShowSmallForm waits, app_SmallFormCommand finds the window by form number in a
 * shared registry and calls finish, which stores the answer in KeyCode and hides the window. The
 * helpers ending in _Show load, fill, show, read and unload in that order; reading has to come
 * before unloading because the answers live in the controls.
 */
#include "programs/Dokument/DokSmall.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"
#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "views/MV_LL7.h"

#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"
#include "platform/text/winpath.h"

#include <QFileInfo>
#include <QPointer>
#include <map>

namespace {

// The registry is a local static, so it exists on first use whatever the order in which globals
// are set up. A QPointer turns null when its form is destroyed, so a leftover entry cannot lead to
// a dead window.
std::map<int, QPointer<DokSmallForm>>& windows()
{
    static std::map<int, QPointer<DokSmallForm>> w;
    return w;
}

// Positions and sizes in these windows are in twips, so taking off one pixel means subtracting
// this value: 15 at 96 dots per inch (1440 / 96).
int pixelX() { return forms::Screen::twipsPerPixelX(); }

} // namespace

// Builds what the small windows share: the panel, the column of command buttons and the wrapped
// key, load and unload handlers. Controls added by a derived constructor do not exist yet while
// this runs, which is why those constructors attach handlers to their own controls themselves.
DokSmallForm::DokSmallForm(const QString& name, const QString& caption, int number, std::vector<const char*> buttonTags,
                           int panelWidth, int panelHeight)
    : forms::Form(name), number_(number)
{
    // A second window with the same number takes over the entry, and from then on commands for
    // that number reach the newer one.
    windows()[number] = this;
    setCaption(caption);
    setBorderStyle(forms::borderStyle::FixedDialog);
    Panel = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel->move(0, 0, panelWidth, panelHeight);
    for (std::size_t i = 0; i < buttonTags.size(); ++i) {
        auto* b = add<forms::Image>(QStringLiteral("msgFBut"), int(i));
        b->setTag(QString::fromUtf8(buttonTags[i]));
        kbfshowButton(*b);
        msgFBut.push_back(b);
    }
    // Stands between adding the buttons and wrapping the handlers: the code below copies whatever
    // onKeyDown, onKeyUp, onLoad and onUnload hold after this call and runs it from inside the
    // wrappers.
    fr7setupForm(*this, number);
    KeyCode = get<forms::Label>(QStringLiteral("KeyCode"));
    move(0, 0, panelWidth, panelHeight);
    // Enter goes to the framework as Shift+Enter where it confirms the window.
    for (auto* slot : {&onKeyDown, &onKeyUp}) {
        // A copy is needed because the wrapper goes into the same slot; calling through the slot
        // itself would recurse without end.
        auto framework = *slot;
        *slot = [this, framework](int& k, int& s) {
            // The OK buttons carry the key KEY_RETURN with modifier 1, so a plain Enter (13, 0) is
            // changed to (13, 1) to match them. The flag is read at each key press, so a derived
            // constructor may still set it after this wrapper is in place.
            if (enterConfirms_ && k == 13 && s == 0) s = 1;
            if (framework) framework(k, s);
        };
    }
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        // The space taken by the border and title bar. It is added back to the sizes below so that
        // the inner area, not the outer one, fits the panel and the buttons.
        const int frameW = width() - scaleWidth();
        const int frameH = height() - scaleHeight();
        const int bw = msgFBut.empty() ? 0 : msgFBut[0]->width();
        // The 120 twips are 60 on either side of the button column. With a panel of 3360 and
        // buttons 1000 wide the inner width is 3360 + 1000 + 120 = 4480, less one pixel (15 at 96
        // dots per inch) = 4465.
        setWidth(frameW + Panel->width() + bw + 120 - (lessOnePixel_ ? pixelX() : 0));
        // Two buttons 400 high stand at 120 and 580 and leave buttonsBottom at 1040, which
        // includes the gap of 60 under the last one. Without buttons it stays 0 and the panel
        // alone sets the height.
        int top = 120, buttonsBottom = 0;
        for (forms::Image* b : msgFBut) {
            b->move(Panel->width() + 60, top);
            kbfshowButton(*b);
            b->setVisible(true);
            top += b->height() + 60;
            buttonsBottom = top;
        }
        setHeight(std::max(Panel->height(), buttonsBottom) + frameH);
        // Both sizes must be final here, since the position is half of what the screen leaves
        // over.
        if (centreOnScreen_) move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
        // Forgets any earlier answer. A window closed without finish then returns an empty text,
        // which the callers take as not confirmed.
        KeyCode->setCaption(QString());
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
        if (loaded) loaded();
    };
    auto unloading = onUnload;
    // The handler found at construction runs first here, the reverse of loading, where the kb7,
    // cr7 and ft7 calls go ahead of it.
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

DokSmallForm::~DokSmallForm()
{
    // Only an entry that is this window's own or already null is erased, so a newer window under
    // the same number can still be found after the older one goes.
    auto it = windows().find(number_);
    if (it != windows().end() && (it->second == this || it->second.isNull())) windows().erase(it);
}

void DokSmallForm::finish(const QString& code)
{
    // The answer is written before hiding, because dokShowSmallForm reads it as soon as the modal
    // display ends.
    KeyCode->setCaption(code);
    hide();
}

// Goes through the list slots from 1 up and closes the first open one whose edit control stands on
// this form; open lists of other windows are left alone. One call closes at most one list.
bool dokCloseOpenList(forms::Form& form)
{
    for (std::size_t h = 1; h < ll7Def.size(); ++h) {
        const ll7DefRec& d = ll7Def[h];
        // The edit pointer is tested before it is followed, so a slot without a control is passed
        // over.
        if (d.isOpen == 0 || !d.edit || &d.edit->parentForm() != &form) continue;
        ll7boxClose(std::int16_t(h), *d.edit);
        return true;
    }
    return false;
}

bool DokSmallForm::closeOpenList() { return dokCloseOpenList(*this); }

// Gives nullptr both for a number that was never registered and for one whose window has been
// destroyed.
DokSmallForm* dokSmallForm(int number)
{
    auto it = windows().find(number);
    return it == windows().end() ? nullptr : it->second.data();
}

QString dokShowSmallForm(DokSmallForm& form)
{
    // The _Show functions have already loaded the form in order to fill it; other callers may hand
    // over an unloaded one.
    if (!form.isLoaded()) form.load();
    ut7showForm(form, 1);
    return form.result();
}

// One leading equals sign and the letter case do not matter: "=ok" and "OK" are the same command.
// False means that nothing was done, either because the window is not on show or because the word
// is not one of its commands.
bool app_SmallFormCommand(int formNumber, const QString& command)
{
    DokSmallForm* f = dokSmallForm(formNumber);
    // A window that finish has just hidden takes no further command, so a second quick press
    // cannot replace its answer.
    if (!f || !f->visible()) return false;
    QString c = command;
    if (c.startsWith(QLatin1Char('='))) c.remove(0, 1);
    c = c.toUpper();
    if (c == QLatin1String("OK")) {
        f->closeOpenList();
        // A paid amount that is no number is refused; the window stays with the text.
        if (auto* w = dynamic_cast<Wplata*>(f); w && !fm4typedNumber(w->DbText0->text())) {
            // The word OK is shared by several windows, so the cast to Wplata limits this number
            // check to the payment window.
            z4refuseNumberText(w->DbText0->text(), QStringLiteral("Wpłata"));
            w->DbText0->setFocus();
            // Answers true although the window stays open: the command was recognised and dealt
            // with.
            return true;
        }
        f->finish(QStringLiteral("OK"));
    } else if (c == QLatin1String("ANULUJ")) {
        // With a list open, cancelling only folds the list; the window itself is given up by the
        // next cancel. The OK branch differs: it closes the list and goes on.
        if (!f->closeOpenList()) f->finish(QStringLiteral("NO"));
    } else if ((c == QLatin1String("VAT") || c == QLatin1String("RACH")) && formNumber == 10) {
        // The form number is part of the test, so these two words are not taken as commands by the
        // other windows.
        f->finish(c == QLatin1String("VAT") ? QStringLiteral("V") : QStringLiteral("R"));
    } else if (c == QLatin1String("OK_NOWYTOW") && formNumber == 2) {
        f->closeOpenList();
        // A zero from the check keeps the window open with what was typed.
        if (app_NewTowCheck() != 0) f->finish(QStringLiteral("OK"));
    } else if (c == QLatin1String("ANULUJ_NOWYTOW") && formNumber == 2) {
        if (!f->closeOpenList()) f->finish(QStringLiteral("NO"));
    } else {
        return false;
    }
    return true;
}

// --- nowyDok --------------------------------------------------------------------------

nowyDok::nowyDok()
    : DokSmallForm(QStringLiteral("nowyDok"), QStringLiteral("Nowy dokument"), 9,
                   {"FB<C=OK><K KEY_RETURN,1><M 3,0><H 200>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 201>"}, 3360, 1500)
{
    enterConfirms_ = true;
    // The two pairs of options stand in separate frames, so the price kind and the VAT base are
    // chosen independently of each other.
    auto* prices = add<forms::Frame>(QStringLiteral("CenyFrame"), Panel);
    prices->setCaption(QStringLiteral("Ceny"));
    prices->move(120, 60, 1500, 1320);
    auto* base = add<forms::Frame>(QStringLiteral("VatFrame"), Panel);
    base->setCaption(QStringLiteral("VAT liczony od"));
    base->move(1740, 60, 1500, 1320);
    const char* hd[2] = {"&Hurtowe", "&Detaliczne"};
    const char* nb[2] = {"&Netto", "&Brutto"};
    for (int i = 0; i < 2; ++i) {
        HurtDetalOpt[i] = add<forms::OptionButton>(QStringLiteral("HurtDetalOpt"), i, prices);
        HurtDetalOpt[i]->setCaption(QString::fromUtf8(hd[i]));
        HurtDetalOpt[i]->move(120, 330 + i * 420, 1300, 315);
        NettoOpt[i] = add<forms::OptionButton>(QStringLiteral("NettoOpt"), i, base);
        NettoOpt[i]->setCaption(QString::fromUtf8(nb[i]));
        NettoOpt[i]->move(120, 330 + i * 420, 1300, 315);
    }
    // Starting values for a bare window; nowyDok_Show sets both groups again from its arguments.
    HurtDetalOpt[0]->setValue(true);
    NettoOpt[1]->setValue(true);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setVisible(false);
    RetBut->onClick = [this] { app_SmallFormCommand(9, QStringLiteral("=OK")); };
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        for (int i = 0; i < 2; ++i) {
            HurtDetalOpt[i]->setFontItalic(false);
            NettoOpt[i]->setFontItalic(false);
        }
        // With dokRetail set there is a single price kind: the second option disappears and the
        // first takes a neutral caption. nowyDok_Show looks at the visibility of the second option
        // to tell this case.
        if (dokRetail) {
            HurtDetalOpt[1]->setVisible(false);
            HurtDetalOpt[0]->setCaption(QStringLiteral("&Sprzedaży"));
        }
    };
}

// --- DokSprzAsk -----------------------------------------------------------------------

DokSprzAsk::DokSprzAsk()
    : DokSmallForm(
        QStringLiteral("DokSprzAsk"), QStringLiteral("Utworzenie dok. sprzedaży"), 10,
        {"FB<C=VAT><K F><M 3,0><H 205>", "FB<C=RACH><K R><M 3,0><H 206>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 207>"},
        3900, 1500)
{
    // The base's centring is switched off because the handler below centres over the main window
    // instead. The flags are read at load time, so setting them after the base constructor is
    // early enough.
    centreOnScreen_ = false;
    lessOnePixel_ = false;
    Opis = add<forms::Label>(QStringLiteral("Opis"), Panel);
    Opis->setWordWrap(true);
    Opis->move(180, 180, 3540, 1140);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setVisible(false);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        if (mainWindowExists()) {
            DokTblFrm& m = mainWindow();
            // A main window at left 1000 and 12000 wide with a dialog 5000 wide gives 1000 +
            // (12000 - 5000) / 2 = 4500.
            move(m.left() + (m.width() - width()) / 2, m.top() + (m.height() - height()) / 2);
        } else {
            move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
        }
    };
}

// --- NowyTow --------------------------------------------------------------------------

namespace {

// One row of the layout, in twips within the panel. A length of 0 sets no limit on the typed text.
struct TowBox {
    const char* name; // the field as DataField names it
    const char* label;
    int length;
    int left, top, width; // of the box; the label stands above it
};
// Two columns of boxes under their labels, the description over the whole width.
constexpr TowBox kTowBoxes[] = {
    {"NAZWA", "&Nazwa", 60, 120, 300, 5760},
    {"NRT", "N&umer", 14, 120, 900, 2280},
    {"KODPAS", "Kod kreskowy", 20, 2520, 900, 3360},
    {"055", "&Producent", 0, 120, 1500, 4680},
    {"ROK", "&Rok prod.", 4, 4920, 1500, 960},
    {"NAZWA2", "", 0, 120, 2100, 2820},
    {"NUM2", "", 0, 3060, 2100, 2820},
    {"054", "&Grupa", 0, 120, 2700, 4680},
    {"MARZA", "Marża (%)", 5, 4920, 2700, 960},
    {"036", "&Jedn. miary", 0, 120, 3300, 1800},
    {"JMOP", "JM/opak.", 5, 2040, 3300, 1800},
    {"WAGA", "kg./JM", 0, 3960, 3300, 1920},
    {"038", "Stawka  &VAT", 4, 120, 3900, 1800},
    {"SWW", "SWW", 20, 2040, 3900, 3840},
    {"058", "Księg. zakupu", 20, 120, 4500, 2820},
    {"POLE1", "", 20, 3060, 4500, 2820},
    {"OPIS", "&Opis towaru", 0, 120, 5100, 5760},
};

} // namespace

NowyTow::NowyTow()
    : DokSmallForm(
        QStringLiteral("NowyTow"), QStringLiteral("Nowy towar/usługa"), 2,
        {"FB<C=OK_NOWYTOW><K KEY_RETURN,1><M 3,0><H 210>", "FB<C=ANULUJ_NOWYTOW><K KEY_ESCAPE,0><M 3,1><H 211>"}, 6000,
        6060)
{
    // The running index is shared by the label, the box and the entry in fields, and follows the
    // order of kTowBoxes.
    int n = 0;
    const int count = int(std::size(kTowBoxes));
    for (const TowBox& b : kTowBoxes) {
        Field f;
        f.label = add<forms::Label>(QStringLiteral("TowLabel"), n, Panel);
        f.label->setCaption(QString::fromUtf8(b.label));
        // The label begins 240 above the box and is 225 high, which leaves a gap of 15.
        f.label->move(b.left, b.top - 240, b.width, 225);
        f.box = add<forms::TextBox>(QStringLiteral("TowText"), n, Panel);
        f.box->setDataField(QString::fromUtf8(b.name) + QStringLiteral(",TOW_HURT"));
        if (b.length > 0) f.box->setMaxLength(b.length);
        const bool opis = QLatin1String(b.name) == QLatin1String("OPIS");
        if (opis) f.box->setMultiLine(true);
        f.box->move(b.left, b.top, b.width, opis ? 780 : 300);
        // Enter and the arrows move along the boxes in design order.
        const int next = (n + 1) % count, prev = (n + count - 1) % count;
        // The tag counts boxes from 1 while n counts from 0. For NRT (n = 1 of 17) next is 2 and
        // prev is 0, so the tag begins "C7<C 3, 1, 3, 1"; the first box leads back to 17 and the
        // last one forward to 1.
        f.box->setTag(QStringLiteral("C7<C %1, %2, %1, %2, 0, 0><P 2,0>").arg(next + 1).arg(prev + 1));
        forms::TextBox* box = f.box;
        box->onChange = [box] { c7change(*box); };
        box->onGotFocus = [box] { c7gotFocus(*box); };
        box->onLostFocus = [box] { c7lostFocus(*box); };
        // The Enter character only moves between the fields.
        box->onKeyPress = [](int& a) {
            if (a == 13) a = 0;
        };
        fields.emplace_back(QString::fromUtf8(b.name), f);
        ++n;
    }
    ll7addPanel(*this, 0);
    RetKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    RetKey->move(0, 0, 15, 15);
    RetKey->setVisible(false);
    // F12 gives up at once, without the checks of the cancel button.
    auto framework = onKeyDown;
    onKeyDown = [this, framework](int& k, int& s) {
        if (k == 123) {
            // Zero marks the key as used up, and the return keeps it from the handler wrapped by
            // the base class.
            k = 0;
            finish(QStringLiteral("NO"));
            return;
        }
        if (framework) framework(k, s);
    };
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        c7formLoad(*this);
        for (const char* name : {"NAZWA2", "NUM2", "POLE1", "POLE2"}) {
            QString caption;
            std::int16_t len = 0, indexLen = 0;
            // When the extra field is not found the caption stays empty, and the code below then
            // hides its label and box just as it does for a blank caption.
            const int k = fl4extraFind(QString::fromLatin1(name));
            if (k > 0) fl4extraField(k, caption, len, indexLen);
            const Field f = field(QString::fromLatin1(name));
            if (!f.box) continue; // POLE2 is looked up and not shown
            f.label->setCaption(caption);
            const bool shown = !caption.trimmed().isEmpty();
            f.label->setVisible(shown);
            f.box->setVisible(shown);
        }
        if (!sysproc::programExists(winpath::toPosix(fl4programFolder()), QStringLiteral("taxbook.exe"))) {
            // Field 058 is a row of kTowBoxes, so the pointers are set and need no test, unlike
            // POLE2 above.
            const Field f = field(QStringLiteral("058"));
            f.label->setVisible(false);
            f.box->setVisible(false);
        }
        if (auto* g = get<forms::Grid>(QStringLiteral("LibList"), 0)) g->setColWidth(0, 1);
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        // The argument is this window's form number. The bindings of its boxes are dropped before
        // the base's unload handler runs.
        c7clearConnections(2);
        c7formUnload(*this);
        if (unloading) unloading(cancel);
    };
}

// An unknown name gives a Field with two null pointers, so a caller must test box whenever the
// name may be absent.
NowyTow::Field NowyTow::field(const QString& name) const
{
    for (const auto& [n, f] : fields)
        if (n == name) return f;
    return {};
}

// --- PasteTow -------------------------------------------------------------------------

PasteTow::PasteTow()
    : DokSmallForm(QStringLiteral("PasteTow"), QStringLiteral("Wczytanie zapamiętanych towarów"), 13,
                   {"FB<C=OK><K KEY_RETURN,1><M 3,0><H 204>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 204>"}, 5880, 5340)
{
    OpisLabel = add<forms::Label>(QStringLiteral("OpisLabel"), Panel);
    OpisLabel->setCaption(QStringLiteral("Opis zapamiętanych towarów:"));
    OpisLabel->move(120, 90, 3600, 240);
    IlePozycji = add<forms::Label>(QStringLiteral("IlePozycji"), Panel);
    IlePozycji->setCaption(QStringLiteral("ilość: 0"));
    IlePozycji->setAlignment(1);
    IlePozycji->move(3840, 90, 1920, 240);
    Opis = add<forms::TextBox>(QStringLiteral("Opis"), Panel);
    Opis->setMultiLine(true);
    Opis->setLocked(true);
    Opis->move(120, 360, 5640, 900);
    CheckOpt[0] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), 0, Panel);
    CheckOpt[0]->setCaption(QStringLiteral("&Zastąp towary z bieżącego dokumentu"));
    CheckOpt[0]->move(120, 1380, 5640, 285);
    PozLabel[0] = add<forms::Label>(QStringLiteral("PozLabel"), 0, Panel);
    PozLabel[0]->setCaption(QStringLiteral("Wstaw pozycje &od"));
    PozLabel[0]->move(120, 1800, 1800, 240);
    PozLabel[1] = add<forms::Label>(QStringLiteral("PozLabel"), 1, Panel);
    PozLabel[1]->setCaption(QStringLiteral("do"));
    PozLabel[1]->move(3000, 1800, 360, 240);
    const char* poz[2] = {"1", "10"};
    for (int i = 0; i < 2; ++i) {
        Pozycje[i] = add<forms::TextBox>(QStringLiteral("Pozycje"), i, Panel);
        Pozycje[i]->setText(QString::fromLatin1(poz[i]));
        Pozycje[i]->move(i == 0 ? 1920 : 3360, 1740, 720, 300);
        PozSpin[i] = add<forms::UpDown>(QStringLiteral("PozSpin"), i, Panel);
        // Each spinner touches the right edge of its box: 1920 + 720 = 2640 and 3360 + 720 = 4080.
        PozSpin[i]->move(i == 0 ? 2640 : 4080, 1740, 240, 300);
        PozSpin[i]->setMin(1);
        PozSpin[i]->setBuddy(Pozycje[i]);
    }
    auto* prices = add<forms::Frame>(QStringLiteral("CenyFrame"), Panel);
    prices->setCaption(QStringLiteral("Ceny"));
    prices->move(120, 2160, 5640, 1260);
    auto* quantities = add<forms::Frame>(QStringLiteral("IlosciFrame"), Panel);
    quantities->setCaption(QStringLiteral("Ilości"));
    quantities->move(120, 3480, 5640, 1740);
    // Only the indexes 0, 1, 2, 5, 6 and 7 get a button below. Entries 3 and 4 stay null, so a
    // loop over the array must test for that.
    for (auto*& r : RadioOpt) r = nullptr;
    // Each option as wide as its caption, so that a click beside the text does not choose it.
    const struct {
        int index;
        const char* caption;
        int top, width;
    } radios[] = {
        {5, "&Ceny zapamiętane z towarami", 270, 3360},
        {7, "Ceny z ostatniej dostawy (netto, z PZ/PC)", 600, 4560},
        {6, "Ceny z cennika", 930, 2040},
        {0, "&Ilości zapamiętane z towarami", 600, 3360},
        {1, "Ilości z ostaniej dostawy (PZ/PC)", 930, 3720},
        {2, "Wstaw &wszystkim towarom ilość", 1260, 3360},
    };
    for (const auto& r : radios) {
        // Index 5 and above goes into the price frame and the rest into the quantity frame, which
        // makes two groups with one choice in each.
        RadioOpt[r.index]
            = add<forms::OptionButton>(QStringLiteral("RadioOpt"), r.index, r.index >= 5 ? prices : quantities);
        RadioOpt[r.index]->setCaption(QString::fromUtf8(r.caption));
        RadioOpt[r.index]->move(180, r.top, r.width, 285);
    }
    RadioOpt[5]->setValue(true);
    RadioOpt[0]->setValue(true);
    CheckOpt[1] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), 1, quantities);
    CheckOpt[1]->setCaption(QStringLiteral("&Koryguj ilości do bieżącego stanu magazynu"));
    CheckOpt[1]->move(180, 270, 5280, 285);
    IleText = add<forms::TextBox>(QStringLiteral("IleText"), quantities);
    IleText->setText(QStringLiteral("1"));
    IleText->setMaxLength(8);
    IleText->move(3600, 1230, 1200, 300);
    IleSpin = add<forms::UpDown>(QStringLiteral("IleSpin"), quantities);
    IleSpin->move(4800, 1230, 240, 300);
    IleSpin->setMin(1);
    IleSpin->setBuddy(IleText);
    IlePoz = add<forms::Label>(QStringLiteral("IlePoz"), Panel);
    IlePoz->setVisible(false);
    // The three quantity options share this handler. It looks only at option 2, so the box is open
    // for typing exactly when that option is chosen, whichever button was clicked.
    for (int i : {0, 1, 2})
        RadioOpt[i]->onClick = [this] {
            if (filling) return;
            IleText->setEnabled(RadioOpt[2]->value());
        };
    // Matches the preselected option 0, which was set before the click handlers were attached and
    // so ran none of them.
    IleText->setEnabled(false);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        if (auto* l = get<forms::Label>(QStringLiteral("c7frmHndl"))) l->setTag(QStringLiteral("<H 203>"));
    };
}

// --- Wplata ---------------------------------------------------------------------------

Wplata::Wplata()
    : DokSmallForm(QStringLiteral("Wplata"), QStringLiteral("Płatność / Reszta"), 5,
                   {"FB<C=OK><K KEY_RETURN,1><M 3,0><H 220>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1><H 221>"}, 3720, 1860)
{
    enterConfirms_ = true;
    const char* captions[3] = {"Do zapłaty:", "Wpłata:", "Reszta:"};
    for (int i = 0; i < 3; ++i) {
        Caption[i] = add<forms::Label>(QStringLiteral("Opis"), i, Panel);
        Caption[i]->setCaption(QString::fromUtf8(captions[i]));
        Caption[i]->move(120, 180 + i * 555, 1320, 300);
    }
    for (int i = 0; i < 2; ++i) {
        DbLabel[i] = add<forms::Label>(QStringLiteral("DbLabel"), i, Panel);
        DbLabel[i]->setDataField(i == 0 ? QStringLiteral("043,DOKUMENT") : QStringLiteral("052,DOKUMENT"));
        DbLabel[i]->setAlignment(1);
        DbLabel[i]->move(1440, i == 0 ? 120 : 1230, 2160, i == 0 ? 420 : 300);
        DbLabel[i]->setTabStop(false);
    }
    DbLabel[0]->setFontBold(true);
    DbLabel[0]->setFontSize(14);
    DbText0 = add<forms::TextBox>(QStringLiteral("DbText"), 0, Panel);
    DbText0->setDataField(QStringLiteral("051,DOKUMENT"));
    DbText0->setAlignment(1);
    DbText0->setTag(QStringLiteral("C7<C 1, 1, 1, 1, 0, 0><P 5,0>"));
    DbText0->move(1440, 690, 2160, 315);
    DbText0->onChange = [this] {
        // The binding handles the change first; the document window is told afterwards. The 51 is
        // the field this box is bound to.
        c7change(*DbText0);
        app_DokTextChanged(51);
    };
    DbText0->onGotFocus = [this] { c7gotFocus(*DbText0); };
    DbText0->onLostFocus = [this] { c7lostFocus(*DbText0); };
    DbText0->onKeyPress = [](int& a) {
        if (a == 13) a = 0;
    };
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        c7formLoad(*this);
    };
    // The capture copies the handler in place before the assignment replaces it, so the earlier
    // activation work still runs first.
    onActivate = [this, act = onActivate] {
        if (act) act();
        if (DbText0->visible() && DbText0->enabled()) DbText0->setFocus();
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        // The paid field is read by the caller, never written to DOKUMENT: the edit its
        // typing began is ended here, or the next payment window could not begin its own.
        if (const dbHndl h = hDokument; h != 0) {
            // The state is asked for while the form's bindings still exist; they are cleared
            // further down. Only the state C7E_EXISTING releases a record lock, while every state
            // other than 0 ends the edit.
            const std::int16_t state = c7editState(5, h, 0);
            if (state == C7E_EXISTING) z4unlock(h);
            if (state != 0) x7stopEdit(h);
        }
        c7clearConnections(5);
        c7formUnload(*this);
        if (unloading) unloading(cancel);
    };
}

// --- Filled, shown and read ---------------------------------------------------------------

QString nowyDok_Show(const QString& caption, bool& retailPrices, bool& vatFromGross, bool netEnabled, bool grossEnabled)
{
    nowyDok f;
    // Loaded before it is filled, because loading may hide the second price option and the next
    // steps depend on that.
    f.load();
    if (!caption.isEmpty()) f.setCaption(caption);
    // A retail choice from the caller is followed only if its option is on show; otherwise option
    // 0 is selected and a confirmed window answers false for retail.
    f.HurtDetalOpt[retailPrices && f.HurtDetalOpt[1]->visible() ? 1 : 0]->setValue(true);
    f.NettoOpt[vatFromGross ? 1 : 0]->setValue(true);
    f.NettoOpt[0]->setEnabled(netEnabled);
    f.NettoOpt[1]->setEnabled(grossEnabled);
    const QString r = dokShowSmallForm(f);
    if (r == QLatin1String("OK")) {
        retailPrices = f.HurtDetalOpt[1]->visible() && f.HurtDetalOpt[1]->value();
        vatFromGross = f.NettoOpt[1]->value();
    }
    f.unload();
    return r;
}

QString DokSprzAsk_Show(const QString& text)
{
    DokSprzAsk f;
    f.load();
    f.Opis->setCaption(text);
    const QString r = dokShowSmallForm(f);
    f.unload();
    return r;
}

QString Wplata_Show(Money toPay, bool keepPaid, Money& paid)
{
    Wplata f;
    f.load();
    f.DbLabel[0]->setCaption(fm4money(fmValue(toPay))); // as money: "48,40", not "48.4"
    // Another amount to pay than the last time: the paid field starts empty.
    f.DbText0->setText(keepPaid ? fm4money(fmValue(paid)) : QString());
    const QString r = dokShowSmallForm(f);
    // OK was accepted only after the same number test, so the zero is a mere fallback. With
    // another answer paid keeps the caller's value.
    if (r == QLatin1String("OK")) paid = fm4typedNumber(f.DbText0->text()).value_or(Money());
    f.unload();
    return r;
}
