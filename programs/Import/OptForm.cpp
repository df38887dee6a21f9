/*
 * Lets the user edit the import options in a modal window. im_ShowOptions copies imOpt and imSet
 * into the controls, shows the form and, if OK was pressed, copies the controls back; the
 * constructor builds the controls and the buttons that set confirmed and hide the form. Values
 * reach the shared options just on that last step, so leaving any other way changes nothing.
 */
#include "programs/Import/OptForm.h"

#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"
#include "programs/Import/matching.h"

#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

namespace {

constexpr int kOptionsForm = 3;

} // namespace

OptForm::OptForm() : forms::Form(QStringLiteral("OptForm"))
{
    setCaption(QStringLiteral("Opcje importu dokumentów"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    const char* labels[] = {"&Symbol dodawany do numerów towarów przy kojarzeniu",
                            "&Znak selekcji wstawiany  nowym, dopisywanym towarom"};
    for (int i = 0; i < 2; ++i) {
        Caption[i] = add<forms::Label>(QStringLiteral("Caption"), i);
        Caption[i]->setCaption(QString::fromUtf8(labels[i]));
        Caption[i]->move(120, 150 + i * 420, 4800, 255);
    }
    Symbol = add<forms::TextBox>(QStringLiteral("Symbol"));
    Symbol->setMaxLength(5);
    Symbol->move(5040, 120, 900, 315);
    SelMark = add<forms::TextBox>(QStringLiteral("SelMark"));
    SelMark->setMaxLength(1);
    SelMark->move(5040, 540, 900, 315);
    const char* switches[]
        = {"&Importowanie cen sprzedaży (gdy dostępne) na dokumenty PZ/PC",
           "Drukuj wyniki &kojarzenia towarów po imporcie dokumentu",
           "&Uzupełnianie kartoteki towarowej importowanymi danymi", "Pytaj o symbol przed importem dokumentu"};
    for (int i = 0; i < 4; ++i) {
        Switch[i] = add<forms::CheckBox>(QStringLiteral("Switch"), i);
        Switch[i]->setCaption(QString::fromUtf8(switches[i]));
        Switch[i]->move(120, 1080 + i * 360, 5820, 300);
    }
    Reprint = add<forms::CommandButton>(QStringLiteral("Reprint"));
    Reprint->setCaption(QStringLiteral("&Powtórny wydruk ostatnich wyników kojarzenia towarów"));
    Reprint->move(120, 2640, 5820, 420);
    // Record 0 stands for the last one offered or printed, and true skips the question whether to
    // print.
    Reprint->onClick = [] { im_PrintMatching(0, true); };
    Ok = add<forms::CommandButton>(QStringLiteral("Ok"));
    Ok->setCaption(QStringLiteral("&OK"));
    Ok->move(2820, 3180, 1500, 420);
    Cancel = add<forms::CommandButton>(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("&Anuluj"));
    Cancel->move(4440, 3180, 1500, 420);
    fr7setupForm(*this, kOptionsForm);
    // Hiding ends the modal show but keeps the controls, whose values im_ShowOptions still has to
    // read.
    Ok->onClick = [this] {
        confirmed = true;
        hide();
    };
    Cancel->onClick = [this] {
        confirmed = false;
        hide();
    };
    move(0, 0, 6180, 4140);
}

bool im_ShowOptions()
{
    // The form lives on the stack, so its controls are gone when this function returns.
    OptForm f;
    f.load();
    f.move((forms::Screen::width() - f.width()) / 2, (forms::Screen::height() - f.height()) / 2);
    f.Symbol->setText(imOpt.symbol);
    f.SelMark->setText(imOpt.selSymbol);
    // The order must match the captions in the constructor and the reads after OK: index 2 is
    // updateGoods in each of the three places.
    const bool values[] = {imSet.salePrices, imSet.askReport, imOpt.updateGoods, imOpt.askSymbol};
    for (int i = 0; i < 4; ++i) f.Switch[i]->setValue(values[i] ? 1 : 0);
    // The last matching results exist once a document was imported in this run.
    f.Reprint->setEnabled(im_LastCreated() != 0);
    auto activated = f.onActivate;
    // The focus is set on activation, when the window is on the screen, after any handler that was
    // there before.
    f.onActivate = [&f, activated] {
        if (activated) activated();
        f.Symbol->setFocus();
    };
    ut7showForm(f, 1);
    // confirmed starts as false, so closing the window without a button counts as Anuluj.
    if (!f.confirmed) return false;
    imOpt.symbol = f.Symbol->text();
    imOpt.selSymbol = f.SelMark->text();
    imSet.salePrices = f.Switch[0]->value() != 0;
    imSet.askReport = f.Switch[1]->value() != 0;
    imOpt.updateGoods = f.Switch[2]->value() != 0;
    imOpt.askSymbol = f.Switch[3]->value() != 0;
    return true;
}
