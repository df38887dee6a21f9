// The supplier's document of a settlement: its window, the checks before it and the
// journaled writes of the document, its lines, the lots and the settlement's mark.

#include "programs/Rozlicz/RozDost.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozViews.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/T3_NAL.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T3_DEF.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QPointer>

using namespace rozf;

namespace {

// Turns the command on a settlement in view into a supplier document: it checks the settlement,
// asks for confirmation, takes the number and two dates in a small form, and hands them to
// roz__WriteSupplierDoc, which does the writing. The tests made here spare the user a pointless
// form. They hold no lock, so the writer repeats the ones on the mark and on the lines. The form
// object lives in g_ask and is reused from one command to the next, with its boxes refilled before
// it is shown. A beep, mostly with a box, marks a refusal.
QString ddText(const char* s) { return QString::fromUtf8(s); }

constexpr int kAskForm = 9;

// A QPointer turns null by itself when the form is destroyed, so the test before use either finds
// a live form or makes a new one.
QPointer<AskDokDost> g_ask;

} // namespace

AskDokDost::AskDokDost()
    : SettingsForm(QStringLiteral("AskDokDost"), ddText("Dane rejestrowanego dokumentu dostawcy"), kAskForm,
                   "FB<C=OK><K KEY_RETURN,1><M 1,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 1,1>", 4800, 1500)
{
    // The index ties the parts together: 0 is the number, 1 the issue date, 2 the payment date.
    // askDD_Check and roz__GenSupplierDoc read the boxes by these indexes, so a new order here
    // must be followed there. Rows stand 420 apart: labels at 180, 600 and 1020, boxes at 120, 540
    // and 960.
    const char* labels[3] = {"&Numer dokumentu dostawcy", "&Data wystawienia dokumentu dostawcy", "Data &płatności"};
    for (int i = 0; i < 3; ++i) {
        DDLabel[i] = add<forms::Label>(QStringLiteral("DDLabel"), i);
        DDLabel[i]->setCaption(ddText(labels[i]));
        DDLabel[i]->move(120, 180 + i * 420, 2900, 255);
        DDText[i] = add<forms::TextBox>(QStringLiteral("DDText"), i);
        DDText[i]->move(3060, 120 + i * 420, 1620, 315);
        DDText[i]->setMaxLength(20);
    }
}

// Null until the command has first made the form.
AskDokDost* rozAskDokDost() { return g_ask.data(); }

bool askDD_Check(AskDokDost& w)
{
    // Stays null when all three boxes pass. The else-if chain stops at the first bad one, so with
    // an empty number and a bad date the focus goes to the number.
    forms::TextBox* failing = nullptr;
    auto text = [&w](int i) { return w.DDText[i]->text().trimmed(); };
    if (text(0).isEmpty())
        failing = w.DDText[0];
    else if (fm4textDateValue(text(1)) <= 0)
        failing = w.DDText[1];
    else if (fm4textDateValue(text(2)) <= 0)
        failing = w.DDText[2];
    if (!failing) return true;
    suiteBeep();
    failing->setFocus();
    return false;
}

void roz__GenSupplierDoc()
{
    // Modes other than 1 give record 0 and end in the beep below, as does a record that cannot be
    // reached.
    const std::int32_t rec = RozView.mode == 1 ? roz__CurrentRec() : 0;
    if (rec <= 0 || hRozlicz == 0 || z4go(hRozlicz, rec) != 0) {
        suiteBeep();
        return;
    }
    // An early answer only: another workstation can still set the mark while the form is open,
    // which is why the writer tests it again under the lock.
    if (roz__SupplierDocMade(z4readChars(hRozlicz, RZ_STATUS))) {
        suiteBeep();
        ib7msg(roz__SupplierDocDoneText(), 16);
        return;
    }
    if (ib7show(
            36 | IB7_DESC,
            ddText("Zostanie wygenerowany dokument dostawcy i zapisany w kartotece dokumentów, czy kontynuować?"),
            ddText("Wygenerowany dokument dostawcy zostanie zapisany w kartotece dokumentów pod podanym numerem i z "
                   "podaną datą. Wraz z dokumentem zostanie utworzone zobowiązanie finansowe względem dostawcy, z "
                   "formą płatności podaną na rozliczeniu i podaną za chwilę datą płatności. Uwaga! W wypadku "
                   "płatności gotówkowej stosowny dokument kasowy nie zostanie utworzony."))
        == IB7_NO)
        return;
    {
        // The cursor object and the test result live in this block only, so the hourglass is gone
        // before the form opens.
        forms::WaitCursor hourglass;
        const bool none = !roz__InvoicedLinesExist(z4readChars(hRozlicz, RZ_IDLAN), z4readLong(hRozlicz, RZ_IDR));
        // The walk moved the table under the lines grid: its rows painted again.
        if (rozLinesTable > 0) g4refresh(rozLinesTable);
        if (none) {
            suiteBeep();
            ib7msg(ddText("Na rozliczeniu brak pozycji fakturowanych po sprzedaży z dodatnią ilością. Dokument "
                          "dostawcy nie może zostać utworzony."),
                   16);
            return;
        }
    }
    if (!g_ask) g_ask = new AskDokDost();
    AskDokDost& w = *g_ask;
    w.load();
    // The form is reused, so what was typed last time is overwritten: the number empty, both dates
    // today.
    w.DDText[0]->setText(QString());
    w.DDText[1]->setText(fm4todayText());
    w.DDText[2]->setText(fm4todayText());
    ut7showForm(w, 1);
    // The answer and the texts are taken before unload, and the form is not read after it.
    const bool ok = w.confirmed();
    const QString number = w.DDText[0]->text().trimmed();
    const QString issued = fm4dateFromText(w.DDText[1]->text().trimmed());
    const QString due = fm4dateFromText(w.DDText[2]->text().trimmed());
    w.unload();
    if (!ok) return;
    // The dates are converted here by another function than the one in askDD_Check, so a blank
    // result is refused once more before anything is written.
    if (number.isEmpty() || issued.trimmed().isEmpty() || due.trimmed().isEmpty()) {
        suiteBeep();
        ib7msg(ddText("Niekompletne dane!"), 16);
        return;
    }
    // The settlement shown again with its note's new line and its lines.
    if (roz__WriteSupplierDoc(rec, number, issued, due) == ROZ_SAVED && RozView.mode == 1) roz__Show(rec);
}
