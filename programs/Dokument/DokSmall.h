#pragma once
// The five small modal windows of the document window: nowyDok (price kind and VAT base
// of a new document, form 9), DokSprzAsk (VAT invoice or bill from another document, 10),
// NowyTow (a new goods item typed on a document, 2), PasteTow (how remembered goods go
// into a document, 13) and Wplata (the payment of a cash sale and its change, 5).
//
// Each window only collects answers: the caller loads it, fills it, shows it modally with
// dokShowSmallForm and reads its controls and KeyCode ("OK", "NO", or "V" / "R" of
// DokSprzAsk; anything else: not confirmed). The closing commands arrive through the event
// hook as commands of the window's form number (app_SmallFormCommand).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"
#include "platform/forms/updown.h"

#include "data/Money.h"

#include <QString>
#include <vector>

class DokSmallForm : public forms::Form {
public:
    struct Button {
        const char* tag;
    };
    DokSmallForm(const QString& name, const QString& caption, int number, std::vector<const char*> buttonTags,
                 int panelWidth, int panelHeight);
    ~DokSmallForm() override;

    forms::Panel3D* Panel; // the main panel with the window's own controls
    std::vector<forms::Image*> msgFBut;
    forms::Label* KeyCode;

    int number() const { return number_; }
    QString result() const { return KeyCode->caption(); }
    bool confirmed() const { return result() == QLatin1String("OK"); }
    // The result goes into KeyCode and the window is hidden.
    void finish(const QString& code);
    // Closes a drop-down list open over one of the window's controls: true when one was.
    bool closeOpenList();

protected:
    // Whether the window is centred on the screen on load (else the caller places it),
    // and whether its width loses the last pixel.
    bool centreOnScreen_ = true;
    bool lessOnePixel_ = true;
    // Enter is handed to the framework as Shift+Enter.
    bool enterConfirms_ = false;

private:
    int number_;
};

class nowyDok : public DokSmallForm {
public:
    nowyDok();
    forms::OptionButton* HurtDetalOpt[2];
    forms::OptionButton* NettoOpt[2];
    forms::CommandButton* RetBut;
};

class DokSprzAsk : public DokSmallForm {
public:
    DokSprzAsk();
    forms::Label* Opis;
    forms::CommandButton* RetBut;
};

class NowyTow : public DokSmallForm {
public:
    NowyTow();
    // The bound boxes by field name (NAZWA, NRT, KODPAS, 055, ROK, NAZWA2, NUM2, 054, MARZA,
    // 036, JMOP, WAGA, 038, SWW, 058, POLE1, OPIS).
    struct Field {
        forms::Label* label = nullptr;
        forms::TextBox* box = nullptr;
    };
    Field field(const QString& name) const;
    std::vector<std::pair<QString, Field>> fields;
    forms::CommandButton* RetKey;
};

class PasteTow : public DokSmallForm {
public:
    PasteTow();
    forms::TextBox* Opis;
    forms::Label* OpisLabel;
    forms::Label* IlePozycji;
    forms::Label* IlePoz;
    forms::CheckBox* CheckOpt[2];
    forms::Label* PozLabel[2];
    forms::TextBox* Pozycje[2];
    forms::UpDown* PozSpin[2];
    forms::OptionButton* RadioOpt[8]; // 0, 1, 2 quantities; 5, 6, 7 prices
    forms::TextBox* IleText;
    forms::UpDown* IleSpin;
    // Set by the caller while it fills the window: its own changes of the options do not
    // switch the quantity box.
    bool filling = false;
};

class Wplata : public DokSmallForm {
public:
    Wplata();
    forms::Label* Caption[3];
    forms::Label* DbLabel[2];
    forms::TextBox* DbText0;
};

// Closes a drop-down list open over one of the form's controls: true when one was.
bool dokCloseOpenList(forms::Form& form);
// The window of a form number while it exists.
DokSmallForm* dokSmallForm(int number);
// Shows the window modally; its result stays in KeyCode.
QString dokShowSmallForm(DokSmallForm& form);
// The commands of the small windows' buttons: "=OK", "=ANULUJ", "=VAT", "=RACH",
// "=OK_NOWYTOW", "=ANULUJ_NOWYTOW". True when the command was one of them for a window
// of that form number.
bool app_SmallFormCommand(int formNumber, const QString& command);

// The three windows the document window asks, filled, shown and read in one call; each
// answers its KeyCode ("OK", "V", "R"; "NO" or "" when not confirmed).
// nowyDok: the price kind and VAT base come in as the options selected and go out as
// chosen (confirmed only); the two VAT-base options can be disabled.
QString nowyDok_Show(const QString& caption, bool& retailPrices, bool& vatFromGross, bool netEnabled,
                     bool grossEnabled);
QString DokSprzAsk_Show(const QString& text);
// Wplata: the amount to pay shown, the paid amount prefilled when kept (else 0), the typed
// paid amount out when confirmed.
QString Wplata_Show(Money toPay, bool keepPaid, Money& paid);
