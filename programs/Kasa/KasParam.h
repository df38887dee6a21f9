#pragma once
// Two small windows of the payments program: KontaFrm ("Salda wszystkich kont", form 4)
// with a contractor's outstanding balance and its overdue part on every account of
// dictionary group 8 and the totals, opened from the cash document editor; KasParam
// ("Automatyczne wpisywanie danych dla nowych płatności", form 2) with the defaults of new
// payments: whether the kind of a new document is asked or fixed, and the account new
// documents get. The defaults are the program's settings, written at its end.

#include "data/Money.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QString>
#include <array>
#include <cstdint>

constexpr int kKontaForm = 4;
constexpr int kKasParamForm = 2;

class KontaFrmWnd : public forms::Form {
public:
    KontaFrmWnd();
    forms::Frame* Panel0 = nullptr;
    forms::Grid* KontoTab = nullptr;
    forms::Label* KontoSum = nullptr;
    forms::CommandButton* Key1 = nullptr;
};

class KasParamFrm : public forms::Form {
public:
    KasParamFrm();
    forms::Frame* Panel0 = nullptr;
    forms::Label* KontoLabel = nullptr;
    forms::ComboBox* KontoCombo = nullptr;
    forms::CheckBox* NewDokAsk = nullptr;
    std::array<forms::OptionButton*, 3> NewDokType{};
    forms::CheckBox* GlobalNum = nullptr;
    forms::Frame* Panel1 = nullptr;
    std::array<forms::OptionButton*, 3> ParOpt{};
    forms::Image* msgFBut = nullptr;
    forms::Image* msgFBut1 = nullptr;
    QString answer; // "OK" or "ANULUJ"
    // The ask box's rule: the kind options enabled while it is cleared, one of them chosen.
    void askClicked();
};

// Fills the balances window `w` for the contractor (branch, id); returns 0.
std::int16_t kas__ShowBalances(KontaFrmWnd& w, const QString& branch, std::int32_t contractor);
// The balances window over the cash document editor, for its contractor, until closed.
void kas__BalancesOfEditor();
// Shows KasParam and, on "OK", stores the defaults in the program settings.
void kas__EditParams();
// A command of KasParam.
void kas__ParamCommand(const QString& command, forms::Form* form);

// The windows while they are open, nullptr otherwise.
KontaFrmWnd* kasBalancesWindow();
KasParamFrm* kasParamWindow();
