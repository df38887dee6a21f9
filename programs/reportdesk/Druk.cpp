/*
 * Two modal dialogs are built here in code: one asks for pages and copies, the other for a
 * printer. In both, the buttons, Enter, Escape and the close box end in a button click that
 * records the answer in confirmed_ and hides the form, which lets the waiting Pokaz go on. Pokaz
 * fills the controls, clears confirmed_, shows the form, reads the controls while they still exist
 * and only then unloads. Page numbers are counted from 1 in the window and from 0 in the results.
 */
#include "programs/reportdesk/Druk.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/MV_PRNT.h"

#include "ui/MV_UTILS.h"

#include "platform/forms/keys.h"
#include "platform/forms/screen.h"

#include <cmath>

namespace {

// Set only around the modal call in Druk::Pokaz; it does not own the window.
Druk* g_drukShown = nullptr;

// The whole-number value of a field, as the window reads it.
int fieldValue(const forms::TextBox* field) { return int(std::floor(ut7val(field->text()))); }

// A print window's OK and "Anuluj": each hides the window and says which was chosen; Enter
// is OK, Escape and the close box are "Anuluj".
void wireOkCancel(forms::Form& f, forms::CommandButton* ok, forms::CommandButton* cancel, bool& confirmed)
{
    // The form sees keys before the focused control does, so Enter and Escape also work from
    // inside a text box.
    f.setKeyPreview(true);
    // confirmed is captured by reference to the form's own member, so these handlers must not
    // outlive the form they are wired to.
    ok->onClick = [&f, &confirmed] {
        confirmed = true;
        f.hide();
    };
    cancel->onClick = [&f, &confirmed] {
        confirmed = false;
        f.hide();
    };
    // The key code is zeroed before the click so that the focused control does not handle the same
    // key as well.
    f.onKeyDown = [ok, cancel](int& keyCode, int& shift) {
        (void)shift;
        if (keyCode == forms::vbKey::Return) {
            keyCode = 0;
            ok->click();
        } else if (keyCode == forms::vbKey::Escape) {
            keyCode = 0;
            cancel->click();
        }
    };
    // Only an unload made by code, as at the end of Pokaz, goes through. Closing in another way is
    // stopped and turned into "Anuluj", because Pokaz still has to read the controls after the
    // window is gone from the screen.
    f.onQueryUnload = [cancel](int& cancelled, int mode) {
        if (mode == forms::unloadMode::Code) return;
        cancelled = 1;
        cancel->click();
    };
}

} // namespace

Druk* drukShown() { return g_drukShown; }

Druk::Druk() : Form(QStringLiteral("Druk"))
{
    setCaption(QStringLiteral("Drukuj raport"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 5400, 2220);
    const char* captions[]
        = {"Drukuj &wszytskie strony", "Drukuj strony   od                      do", "Drukuj stronę &bieżącą"};
    for (int i = 0; i < 3; ++i) {
        Opcja[i] = add<forms::OptionButton>(QStringLiteral("Opcja"), i);
        Opcja[i]->setCaption(QString::fromUtf8(captions[i]));
        Opcja[i]->move(240, 180 + i * 390, i == 1 ? 3420 : 3300, 300);
    }
    // A number field with its up-down button beside it.
    const auto field = [this](const QString& name, int left, int top, int maxLength, forms::UpDown** upDown) {
        // The upper limits are not set here: for the page fields they depend on the report and
        // come from Pokaz, for the copies the constructor sets one below.
        auto* box = add<forms::TextBox>(name);
        box->move(left, top, 555, 315);
        box->setMaxLength(maxLength);
        *upDown = add<forms::UpDown>(name + QStringLiteral("UpDown"));
        (*upDown)->move(left + 555, top, 240, 315);
        (*upDown)->setMin(1);
        (*upDown)->setBuddy(box);
        return box;
    };
    Od = field(QStringLiteral("Od"), 1980, 555, 5, &OdUpDown);
    Do = field(QStringLiteral("Do"), 3030, 555, 5, &DoUpDown);
    KopieLabel = add<forms::Label>(QStringLiteral("KopieLabel"));
    KopieLabel->setCaption(QStringLiteral("&Liczba kopii"));
    KopieLabel->move(240, 1500, 1300, 255);
    Kopie = field(QStringLiteral("Kopie"), 1560, 1455, 3, &KopieUpDown);
    // 999 is the largest number that fits the three characters the field accepts.
    KopieUpDown->setMax(999);
    OK = add<forms::CommandButton>(QStringLiteral("OK"));
    OK->setCaption(QStringLiteral("OK"));
    OK->move(4080, 180, 1095, 375);
    Anuluj = add<forms::CommandButton>(QStringLiteral("Anuluj"));
    Anuluj->setCaption(QStringLiteral("Anuluj"));
    Anuluj->move(4080, 660, 1095, 375);

    wireOkCancel(*this, OK, Anuluj, confirmed_);
    for (forms::TextBox* field : {Od, Do, Kopie}) field->onChange = [this, field] { fieldChanged(field); };
}

void Druk::fieldChanged(forms::TextBox* field)
{
    // Pokaz writes the fields itself; without this guard that would move the choice from "all
    // pages" to the range.
    if (filling_) return;
    // Typing a page number chooses the range option by itself; the number of copies applies to
    // every option, so it leaves the choice alone.
    if (field != Kopie && Opcja[1]->enabled() && !Opcja[1]->value()) Opcja[1]->setValue(true);
    const QString text = field->text().trimmed();
    // An empty field is left as it is, so that the user can delete a number and type another. A
    // value of 0 or less becomes "1", which passes this test if the change is reported again.
    if (!text.isEmpty() && ut7val(text) <= 0) field->setText(QStringLiteral("1"));
}

int Druk::Pokaz(int count, int current, int* first, int* last, int* copies)
{
    QString port;
    const QString device = pr7current();
    // The port stays empty when the current printer is not in the list; the caption then ends in
    // ", )".
    for (const Pr7Printer& p : pr7printers())
        if (p.name == device) port = p.port;
    setCaption(QStringLiteral("Drukuj (") + device + QStringLiteral(", ") + port + QLatin1Char(')'));
    rp7setEngineBusy(true);
    filling_ = true;
    Opcja[0]->setValue(true);
    // With fewer than two pages a range makes no sense, so its option and fields are disabled.
    const bool range = count >= 2;
    Opcja[1]->setEnabled(range);
    for (forms::Control* c : {static_cast<forms::Control*>(Od), static_cast<forms::Control*>(Do),
                              static_cast<forms::Control*>(OdUpDown), static_cast<forms::Control*>(DoUpDown)})
        c->setEnabled(range);
    if (range) {
        OdUpDown->setMax(count);
        DoUpDown->setMax(count);
        Od->setText(QStringLiteral("1"));
        Do->setText(QString::number(count));
    } else {
        Od->setText(QString());
        Do->setText(QStringLiteral("1"));
    }
    Kopie->setText(QStringLiteral("1"));
    filling_ = false;
    rp7setEngineBusy(false);
    confirmed_ = false;
    move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
    g_drukShown = this;
    ut7showForm(*this, 1);
    g_drukShown = nullptr;
    const bool ok = confirmed_;
    // The results are written only on OK; after "Anuluj" the caller's variables keep their values.
    if (ok) {
        // Fields holding 3 and 7 give 2 and 6. A value below 1 counts as page 1, thus 0, so a
        // range cannot come out as the -1 that stands for all pages.
        if (Opcja[1]->value()) {
            *first = std::max(1, fieldValue(Od)) - 1;
            *last = std::max(1, fieldValue(Do)) - 1;
        } else if (Opcja[2]->value()) {
            *first = *last = current - 1;
        } else {
            *first = *last = -1;
        }
        *copies = std::max(1, fieldValue(Kopie));
    }
    // The answer and the fields have been copied by now; nothing may read the controls after this.
    unload();
    return ok ? 0 : 1;
}

DrukUst::DrukUst() : Form(QStringLiteral("DrukUst"))
{
    setCaption(QStringLiteral("Ustawienia wydruku"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 6600, 1500);
    DrukarkaLabel = add<forms::Label>(QStringLiteral("DrukarkaLabel"));
    DrukarkaLabel->setCaption(QStringLiteral("&Drukarka:"));
    DrukarkaLabel->move(240, 240, 4800, 255);
    Drukarka = add<forms::ComboBox>(QStringLiteral("Drukarka"));
    Drukarka->setStyle(2); // a list to choose from
    Drukarka->move(240, 540, 4800, 315);
    OK = add<forms::CommandButton>(QStringLiteral("OK"));
    OK->setCaption(QStringLiteral("OK"));
    OK->move(5280, 180, 1095, 375);
    Anuluj = add<forms::CommandButton>(QStringLiteral("Anuluj"));
    Anuluj->setCaption(QStringLiteral("Anuluj"));
    Anuluj->move(5280, 660, 1095, 375);
    wireOkCancel(*this, OK, Anuluj, confirmed_);
}

int DrukUst::Pokaz()
{
    const std::vector<Pr7Printer> printers = pr7printers();
    const QString current = pr7current();
    Drukarka->clear();
    // List entries are added in the order of printers, so a list index is also an index into that
    // vector; sorting the list would break this.
    int at = -1;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        const Pr7Printer& p = printers[i];
        Drukarka->addItem(p.port.isEmpty() || p.port == QStringLiteral("—")
                              ? p.name
                              : p.name + QStringLiteral(" (") + p.port + QLatin1Char(')'));
        if (p.name == current) at = int(i);
    }
    // A current printer that is not listed falls back to the first entry.
    if (Drukarka->listCount() > 0) Drukarka->setListIndex(at < 0 ? 0 : at);
    confirmed_ = false;
    move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
    ut7showForm(*this, 1);
    const int chosen = Drukarka->listIndex();
    // With no printers the bounds test fails, so even OK returns 1.
    const bool ok = confirmed_ && chosen >= 0 && std::size_t(chosen) < printers.size();
    // The printer is selected again only when the choice differs from the one current at opening.
    if (ok && printers[std::size_t(chosen)].name != current) (void)pr7select(printers[std::size_t(chosen)].name);
    unload();
    return ok ? 0 : 1;
}
