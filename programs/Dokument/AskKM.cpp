/*
 * Builds the window for a new stock correction and keeps its controls consistent while the user
 * works in it. The constructor creates the direction options and a frame with the stocktake
 * settings, then selects the receipt correction. Clicks on the direction and price options lead to
 * applyRules, which works out the enabled state afresh from the current option values, and leaving
 * a date picker leads to dateLeft. The choices stay in the controls themselves.
 */
#include "programs/Dokument/AskKM.h"

#include "platform/forms/controls.h"

AskKmFrm::AskKmFrm()
    : SettingsForm(QStringLiteral("AskKM"), QStringLiteral("Parametry nowej korekty magazynowej"), kAskKmForm,
                   "FB<C=OK><K KEY_RETURN,1><M 3,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 3,1>", 6000, 4620)
{
    const char* options[3] = {"Przygotuj korektę  &przychodową", "Przygotuj korektę  &rozchodową",
                              "Przygotuj korekty &inwentaryzacyjne (do spisów z natury)"};
    for (int i = 0; i < 3; ++i) {
        KmOpt[i] = add<forms::OptionButton>(QStringLiteral("KmOpt"), i);
        KmOpt[i]->setCaption(QString::fromUtf8(options[i]));
        // The rows start at 120, 420 and 720, so the last one ends at 1005, above the frame at
        // 1080.
        KmOpt[i]->move(180, 120 + i * 300, i < 2 ? 3600 : 5700, 285);
        KmOpt[i]->onClick = [this] { applyRules(); };
    }
    SpisFrame = add<forms::Frame>(QStringLiteral("SpisFrame"));
    SpisFrame->setCaption(QStringLiteral("Korekty inwentaryzacyjne"));
    SpisFrame->move(120, 1080, 5760, 3360);
    MagLabel = add<forms::Label>(QStringLiteral("MagLabel"), -1, SpisFrame);
    MagLabel->setCaption(QStringLiteral("Magazyn:"));
    MagLabel->move(120, 330, 1200, 255);
    MagCombo = add<forms::ComboBox>(QStringLiteral("MagCombo"), -1, SpisFrame);
    MagCombo->setStyle(2);
    MagCombo->move(1320, 270, 4320, 315);
    const char* dates[2] = {"Spisy z okresu od:", "do:"};
    for (int i = 0; i < 2; ++i) {
        DateLabel[i] = add<forms::Label>(QStringLiteral("DateLabel"), i, SpisFrame);
        DateLabel[i]->setCaption(QString::fromUtf8(dates[i]));
        SpisDate[i] = add<forms::DatePicker>(QStringLiteral("SpisDate"), i, SpisFrame);
        // The index is captured by value because the handler runs after the loop has ended.
        SpisDate[i]->onLostFocus = [this, i] { dateLeft(i); };
    }
    DateLabel[0]->move(120, 750, 1500, 255);
    SpisDate[0]->move(1620, 690, 1500, 315);
    DateLabel[1]->move(3240, 750, 420, 255);
    SpisDate[1]->move(3660, 690, 1500, 315);
    const char* checks[3] = {"Sprawdzaj tylko towary wprowadzone na dokumenty spisów",
                             "Wykonaj diagnostykę stanów dla sprawdzanych towarów",
                             "Wstaw utworzone korekty do listy przeglądanych dokumentów"};
    for (int i = 0; i < 3; ++i) {
        CheckOpt[i] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), i, SpisFrame);
        CheckOpt[i]->setCaption(QString::fromUtf8(checks[i]));
        CheckOpt[i]->move(120, 1140 + i * 300, 5520, 255);
    }
    const char* prices[2] = {"Korekty przychodowe z ostatnią ceną zakupu", "Korekty przychodowe z ceną:"};
    for (int i = 0; i < 2; ++i) {
        CenaOpt[i] = add<forms::OptionButton>(QStringLiteral("CenaOpt"), i, SpisFrame);
        CenaOpt[i]->setCaption(QString::fromUtf8(prices[i]));
        CenaOpt[i]->move(120, 2130 + i * 330, 3900, 285);
        CenaOpt[i]->onClick = [this] { applyRules(); };
    }
    KmCena = add<forms::TextBox>(QStringLiteral("KmCena"), -1, SpisFrame);
    // Stands beside the second price option, which ends at 120 + 3900 = 4020.
    KmCena->move(4080, 2430, 1560, 315);
    OpisLabel = add<forms::Label>(QStringLiteral("OpisLabel"), -1, SpisFrame);
    OpisLabel->setCaption(QStringLiteral("Opis:"));
    OpisLabel->move(120, 2940, 900, 255);
    KmOpis = add<forms::TextBox>(QStringLiteral("KmOpis"), -1, SpisFrame);
    KmOpis->move(1020, 2880, 4620, 315);
    // Comes after the controls are created, since applyRules touches the whole stocktake part and
    // needs its pointers set.
    KmOpt[0]->setValue(true);
}

void AskKmFrm::applyRules()
{
    const bool stocktake = KmOpt[2]->value();
    MagCombo->setEnabled(stocktake);
    MagLabel->setEnabled(stocktake);
    for (forms::DatePicker* d : SpisDate) d->setEnabled(stocktake);
    for (forms::Label* l : DateLabel) l->setEnabled(stocktake);
    CheckOpt[0]->setEnabled(stocktake);
    CheckOpt[1]->setEnabled(false);
    CheckOpt[2]->setEnabled(stocktake);
    for (forms::OptionButton* o : CenaOpt) o->setEnabled(stocktake);
    // Both conditions are needed: CenaOpt(1) can stay chosen after the user goes back to a
    // correction by hand.
    KmCena->setEnabled(stocktake && CenaOpt[1]->value());
    KmOpis->setEnabled(stocktake);
    OpisLabel->setEnabled(stocktake);
}

void AskKmFrm::dateLeft(int which)
{
    // Equal dates pass, so a period of one day is allowed.
    if (SpisDate[0]->value() <= SpisDate[1]->value()) return;
    // With 10 May to 5 May, leaving the start moves the end to 10 May, while leaving the end moves
    // the start back to 5 May.
    SpisDate[1 - which]->setValue(SpisDate[which]->value());
}
