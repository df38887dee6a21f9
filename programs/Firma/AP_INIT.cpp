/*
 * Runs a program that shows and edits one record, that of the current company, plus a window for
 * the texts kept in RAP_TXT.ZNT. faMain passes Main and the end steps to the shared start-up, and
 * Main goes on in a fixed order: settings, form, tables, data. The form's controls name their
 * fields in strings built from kFields, so loading and saving go through the c7 calls on hFirmy,
 * not through the controls. faHook answers the events of that layer: it switches the form to
 * editing, refuses an empty name and maps two check boxes to bits of FLAGS.
 */
#include "programs/Firma/AP_INIT.h"

#include "programs/Firma/firmcomments.h"

#include "trade/T3_FIRMY.h"

#include "uiext/MV_START.h"

#include "views/MV_C7.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/forms/keys.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QGuiApplication>
#include <exception>

// Serves as window caption, as settings section and as the title given to st7main, so changing the
// text also changes the section the program works with.
const QString kFaSection = QStringLiteral("Dane firmy obsługującej pakiet SOLVANTA");

namespace {

// Null until faFormCreate runs and again after resetForTests, which is the one place that deletes
// the form. setEditing, fa_Save and Main test it; faShowForm does not.
FirmyC7* g_form = nullptr;
// Raised by the first faEndSteps call, so that the closing work is not repeated.
bool g_ended = false;
QString g_commentsFolder; // the data folder after KatalogDanych, once looked up

const St7Seam kSeam{"SUITE_FA_FAULT", "SUITE_FA_TRACE"};

// --- The record form's controls ---------------------------------------------------------

enum class Kind { Text, Check, Date, TwoLines, Memo };

// One row makes one control. The field text is used three times: with an F in front as the
// control's name, with ",FIRMY" behind as its data field, and bare as its key in fields_.
struct FieldDef {
    int tab;
    const char* field;
    const char* caption;
    const char* tag;
    Kind kind;
    int left, top, width; // twips inside the tab's page; the caption stands above the box
};

// Caption 225 twips high right above its box; boxes 315 high.
const FieldDef kFields[] = {
    {0, "NAZWA", "&Pełna nazwa", "C7 <C 1, 0, 2, 2, 0, 0><P 0><H 30>", Kind::Text, 120, 300, 6360},
    {0, "NAZWASK", "&Skrót nazwy", "C7 <C 2, 1, 3, 3, 0, 15><P 0><H 31>", Kind::Text, 120, 900, 2400},
    {0, "NIP", "N&IP", "C7 <C 3, 2, 4, 4, 0, 16><P 0><H 32>", Kind::Text, 2640, 900, 1800},
    {0, "REGON", "&Regon", "C7 <C 4, 3, 49, 49, 0, 16><P 0><H 33>", Kind::Text, 4560, 900, 1920},
    {0, "41", "Osoba &fizyczna", "C7 <C 15, 0, 16, 16, 0, 0><P 0><H 70>", Kind::Check, 120, 1380, 2400},
    {0, "40", "Płatnik &VAT", "C7 <C 16, 15, 1, 1, 0, 0><P 0><H 71>", Kind::Check, 2640, 1380, 2400},
    {0, "KOD_F", "&Kod", "C7 <C 49, 4, 46, 45,0, 45><P 0><H 78>", Kind::Text, 120, 2280, 1080},
    {0, "MIASTO_F", "&Miasto", "C7 <C 45, 4, 46, 46,49, 0><P 0><H 74>", Kind::Text, 1320, 2280, 5160},
    {0, "ULICA_F", "Ulica, numery", "C7 <C 46, 49, 47, 47, 0, 0><P 0><H 75>", Kind::Text, 120, 2880, 6360},
    {0, "TEL_F", "Telefon, fax", "C7 <C 47, 46, 32, 32, 0, 0><P 0><H 76>", Kind::Text, 120, 3480, 3120},
    {0, "EMAIL", "adres E-Mail", "C7 <C 32, 47, 0, 1, 0, 0><P 0><H 57>", Kind::Text, 3360, 3480, 3120},
    {1, "NAZWISKO", "Na&zwisko", "C7 <C 5, 0, 6, 6, 0, 10><P 0><H 34>", Kind::Text, 120, 300, 3120},
    {1, "IMIE", "Pierwsze &imię", "C7 <C 6, 5, 7, 7, 0, 8><P 0><H 35>", Kind::Text, 3360, 300, 1500},
    {1, "IMIE2", "Drugie imię", "C7 <C 7, 6, 21, 10, 0, 20><P 0><H 36>", Kind::Text, 4980, 300, 1500},
    {1, "DATAUR", "Data urodzenia", "C7 <C 10, 0, 8, 8, 5, 0><P 0><H 39>", Kind::Date, 120, 900, 1500},
    {1, "IMIEOM", "Imię &ojca i matki", "C7 <C 8, 10, 20, 20, 6, 0><P 0><H 37>", Kind::Text, 1740, 900, 4740},
    {1, "KRAJ", "&Kraj", "C7 <C 20, 8, 22, 21, 7,0><P 0><H 40>", Kind::Text, 120, 1500, 2040},
    {1, "WOJEW", "Wojew.", "C7 <C 21, 7, 23, 22, 0, 22><P 0><H 41>", Kind::Text, 2280, 1500, 2040},
    {1, "GMINA", "&Gmina", "C7 <C 22, 7, 24, 48, 21, 48><P 0><H 42>", Kind::Text, 4440, 1500, 2040},
    {1, "POWIAT", "Powiat", "C7 <C 48, 20, 25, 23, 22, 0><P 0><H 77>", Kind::Text, 120, 2100, 2040},
    {1, "KOD", "Kod", "C7 <C 23, 21, 27, 24, 0, 24><P 0><H 43>", Kind::Text, 2280, 2100, 1080},
    {1, "POCZTA", "&Poczta", "C7 <C 24, 21, 27, 25, 23, 25><P 0><H 44>", Kind::Text, 3480, 2100, 3000},
    {1, "MIASTO", "&Miejscowość", "C7 <C 25, 48, 28, 27, 24, 0><P 0><H 46>", Kind::Text, 120, 2700, 3120},
    {1, "ULICA", "U&lica", "C7 <C 27, 23, 30, 28, 0, 28><P 0><H 47>", Kind::Text, 3360, 2700, 3120},
    {1, "NRDOMU", "Nr domu", "C7 <C 28, 25, 0, 29, 27, 29><P 0><H 48>", Kind::Text, 120, 3300, 1020},
    {1, "NRLOKALU", "Nr lokalu", "C7 <C 29, 25, 0, 30, 28, 0><P 0><H 49>", Kind::Text, 1260, 3300, 1020},
    {1, "TEL", "&Telefon(y)", "C7 <C 30, 27, 0, 5, 0, 0><P 0><H 55>", Kind::Text, 2400, 3300, 4080},
    {2, "USKARB", "Urząd &skarbowy (adres)", "C7 <C 35, 0, 36, 36, 0, 0><P 0><H 50>", Kind::Text, 120, 300, 6360},
    {2, "BANK", "Pierwszy (głowny) &bank firmy", "C7 <C 36, 35, 37, 37, 0,0><P 0><H 51>", Kind::Text, 120, 1020, 6360},
    {2, "KONTO", "&Numer rachunku", "C7 <C 37, 36, 38, 38, 0, 0><P 0><H 52>", Kind::Text, 120, 1620, 6360},
    {2, "BANK2", "Drugi bank firmy", "C7 <C 38, 37, 39, 39, 0, 0><P 0><H 53>", Kind::Text, 120, 2340, 6360},
    {2, "KONTO2", "Numer rachunku", "C7 <C 39, 38, 0, 35, 0, 0><P 0><H 54>", Kind::Text, 120, 2940, 6360},
    {3, "NAGDOK", "Nagłówki d&okumentów (maks. 2 linie, nowa linia: CTR+ENTER)",
     "C7 <C 41, -1, -1, 42, 0, 0><P 0><H 60>", Kind::TwoLines, 120, 300, 6360},
    {3, "NAGRAP", "Nagłówki &raportów (maks. 2 linie, nowa linia: CTR+ENTER)", "C7 <C 42, -1, -1, 9, 0, 0><P 0><H 61>",
     Kind::TwoLines, 120, 1260, 6360},
    {3, "PODPIS", "&Podpis faktur i rachunków (imię i nazwisko)", "C7 <C 9, 42, 0, 41, 0, 0><P 0><H 38>", Kind::Text,
     120, 2220, 6360},
    {4, "OPIS", "(nowa linia: CTR+ENTER)", "C7 <C 40, -1, -1, -1, -1, -1><P 0><H 62>", Kind::Memo, 120, 300, 6360},
};

// Indexed by page number. The count of five is also written out in the constructor's loops and in
// onSwitch, so a new page means changing all of them together with kFirstField.
const char* const kTabs[] = {"&Nazwa", "&Właścicel", "&Urzędy", "Wy&druki", "Notatka"};
// The control that gets the focus when its page is opened. Each entry has to match a field text in
// kFields, otherwise field() returns null and the focus is left alone.
const char* const kFirstField[] = {"NAZWA", "NAZWISKO", "USKARB", "NAGDOK", "OPIS"};

// Reads the modifier state Qt holds at the moment of the call, so it belongs inside a key handler.
bool ctrlHeld() { return QGuiApplication::keyboardModifiers() & Qt::ControlModifier; }

// Looked up by name at each use, so nothing here depends on the position of the column in the
// table.
int nazwaField() { return z4fieldNumber(hFirmy, QStringLiteral("NAZWA")); }

// Set by fa_ShowData and cleared only by resetForTests, so it holds for the rest of the run.
// faHook reads it to refuse an append.
bool g_noRecord = false; // the current company's record was not found at the start

// Keeps the caption and the save button in step. The hook turns editing on when an edit or an
// append begins, and fa_Save turns it off once the record is really written.
void setEditing(bool on)
{
    if (!g_form) return;
    g_form->setCaption(on ? kFaSection + QStringLiteral(" (edycja)") : kFaSection);
    g_form->Zapisz->setEnabled(on);
}

} // namespace

// --- The record form -------------------------------------------------------------------------

FirmyC7::FirmyC7() : forms::Form(QStringLiteral("FirmyC7"))
{
    setCaption(kFaSection);
    setBorderStyle(forms::borderStyle::FixedSingle);
    // The position is provisional: faFormCreate centres the form. The size is final.
    move(0, 0, 8820, 5340);
    Tabs = add<forms::TabControl>(QStringLiteral("Tabs"));
    Tabs->move(120, 120, 6840, 4680);
    Tabs->setTabs(5);
    for (int t = 0; t < 5; ++t) Tabs->setTabCaption(t, QString::fromUtf8(kTabs[t]));
    int labels = 0;
    // The page is selected before its controls are added, and kFields is scanned once for each
    // page. Rows of different pages may therefore be mixed in the table, while the order within a
    // page is the order of creation.
    for (int t = 0; t < 5; ++t) {
        Tabs->setTab(t);
        if (t == 0) {
            // The labels share one name and are told apart by index, so the counter runs on across
            // the pages and is not reset.
            auto* l = add<forms::Label>(QStringLiteral("Etykieta"), labels++, Tabs);
            l->setCaption(QStringLiteral("&Adres siedziby firmy  (miejsce prowadzenia działalności):"));
            l->move(120, 1740, 6360, 225);
        } else if (t == 1) {
            auto* l = add<forms::Label>(QStringLiteral("Etykieta"), labels++, Tabs);
            l->setCaption(QStringLiteral("Udział: 100%"));
            l->move(120, 3900, 3000, 225);
        }
        for (const FieldDef& d : kFields) {
            if (d.tab != t) continue;
            const QString name = QString::fromLatin1(d.field);
            forms::Control* c = nullptr;
            if (d.kind == Kind::Check) {
                // A check box shows its caption itself, so it gets no separate label and takes no
                // number from the label counter.
                auto* box = add<forms::CheckBox>(QStringLiteral("F") + name, -1, Tabs);
                box->setCaption(QString::fromUtf8(d.caption));
                box->move(d.left, d.top, d.width, 315);
                box->onClick = [box] { c7change(*box); };
                c = box;
            } else {
                auto* l = add<forms::Label>(QStringLiteral("Etykieta"), labels++, Tabs);
                l->setCaption(QString::fromUtf8(d.caption));
                // The label ends 15 twips above its box: for a box at 300 it starts at 60 and,
                // being 225 high, ends at 285. A row with top below 240 would push its label over
                // the page's upper edge.
                l->move(d.left, d.top - 240, d.width, 225);
                if (d.kind == Kind::Date) {
                    auto* box = add<forms::MaskEdBox>(QStringLiteral("F") + name, -1, Tabs);
                    box->move(d.left, d.top, d.width, 315);
                    box->onChange = [box] { c7change(*box); };
                    c = box;
                } else {
                    auto* box = add<forms::TextBox>(QStringLiteral("F") + name, -1, Tabs);
                    const bool multi = d.kind == Kind::TwoLines || d.kind == Kind::Memo;
                    if (multi) box->setMultiLine(true);
                    if (d.kind == Kind::Memo) box->setScrollBars(2);
                    // A memo placed at 300 reaches down to 4320, which still fits in the 4680 of
                    // the tab control.
                    const int height = d.kind == Kind::TwoLines ? 555 : d.kind == Kind::Memo ? 4020 : 315;
                    box->move(d.left, d.top, d.width, height);
                    // Reports each change of the text to the binding layer. All three kinds of
                    // control do this, the check box through onClick.
                    box->onChange = [box] { c7change(*box); };
                    // Enter breaks no line; Ctrl+Enter does in the multi-line boxes.
                    box->onKeyDown = [box, multi](int& k, int&) {
                        if (k != 13) return;
                        // setSelText changes the text from code, so the lock has to be tested
                        // here; without the test a form locked by fa_ShowData could still gain
                        // line breaks. Clearing k marks the key as used. A plain Enter keeps its
                        // code, so later handlers can still act on it.
                        if (multi && ctrlHeld() && !box->locked()) {
                            box->setSelText(QStringLiteral("\r\n"));
                            k = 0;
                        }
                    };
                    // Drops carriage return and line feed as typed characters, so the only line
                    // break that gets in is the one inserted by onKeyDown, and Ctrl+Enter does not
                    // insert a second one.
                    box->onKeyPress = [](int& a) {
                        if (a == 13 || a == 10) a = 0;
                    };
                    c = box;
                }
            }
            c->setTag(QString::fromLatin1(d.tag));
            // Gives for example "NAZWA,FIRMY" for a column and "40,FIRMY" for a virtual field,
            // whose number faShowForm registers and faHook serves.
            c->setDataField(name + QStringLiteral(",FIRMY"));
            fields_[name] = c;
        }
    }
    // The loop leaves the last page selected, so the first one is brought back.
    Tabs->setTab(0);
    Zapisz = add<forms::CommandButton>(QStringLiteral("Zapisz"));
    Zapisz->setCaption(QStringLiteral("&Zapisz"));
    Zapisz->setTag(QStringLiteral("<H 5>"));
    Zapisz->move(7140, 240, 1500, 420);
    // Nothing has been changed yet; setEditing enables the button when an edit begins.
    Zapisz->setEnabled(false);
    Zamknij = add<forms::CommandButton>(QStringLiteral("Zamknij"));
    Zamknij->setCaption(QStringLiteral("Zamknij (F12)"));
    Zamknij->setTag(QStringLiteral("<H 6>"));
    Zamknij->move(7140, 780, 1500, 420);
    Opisy = add<forms::CommandButton>(QStringLiteral("Opisy"));
    Opisy->setCaption(QStringLiteral("&Opisy wydruków"));
    Opisy->setTag(QStringLiteral("<H 7>"));
    Opisy->move(7140, 1320, 1500, 420);
    Logo = add<forms::Image>(QStringLiteral("Logo"));
    Logo->setTag(QStringLiteral("<H 10>"));
    Logo->move(7260, 3600, 1260, 1140);

    Zapisz->onClick = [] { fa_Save(); };
    Zamknij->onClick = [] {
        if (fa_MayClose()) appEnd();
    };
    Opisy->onClick = [] { fa_Comments(); };
    // The page is read from Tabs, not from the argument. The range test guards the index into
    // kFirstField.
    Tabs->onSwitch = [this](int) {
        const int t = Tabs->tab();
        if (t >= 0 && t < 5) {
            if (forms::Control* c = field(QString::fromLatin1(kFirstField[t]))) c->setFocus();
        }
    };

    // Has to come after the controls are added and before the lines below: Timer1 and c7frmHndl
    // are not created above, so they are fetched by name afterwards, and the key handler wrapped
    // below is the one in place after this call.
    fr7setupForm(*this, 1);
    Timer1 = get<forms::Timer>(QStringLiteral("Timer1"));
    if (auto* h = get<forms::Label>(QStringLiteral("c7frmHndl"))) h->setTag(QStringLiteral("<H 95>"));
    // F12 closes as the button does; the framework takes every other key first.
    auto framework = onKeyDown;
    onKeyDown = [framework](int& k, int& s) {
        // 123 is the key code of F12. It is cleared before the question is asked, so the key
        // counts as used even if the user decides to stay.
        if (k == 123) {
            k = 0;
            if (fa_MayClose()) appEnd();
            return;
        }
        if (framework) framework(k, s);
    };
    onQueryUnload = [](int& cancel, int mode) {
        // An unload made by code must pass, or it would be cancelled here as well. Every other way
        // of closing is cancelled first and then goes through fa_MayClose and appEnd, the same
        // path as the button and F12.
        if (mode == forms::unloadMode::Code) return;
        cancel = 1;
        if (fa_MayClose()) appEnd();
    };
}

// Takes the name as written in kFields, without the leading F, for example "NIP" or "40". An
// unknown name gives null, so callers have to test the result.
forms::Control* FirmyC7::field(const QString& name) const
{
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

FirmyC7* faForm() { return g_form; }

// --- The comments window ---------------------------------------------------------------------

Firmowa::Firmowa() : forms::Form(QStringLiteral("Firmowa"))
{
    setCaption(QStringLiteral("Komentarze do wydruków"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    const int screenW = forms::Screen::width();
    // Centres the window across the screen: a width of 15360 gives (15360 - 8100) / 2 = 3630. On a
    // screen narrower than the window the left edge stays at 0.
    move(std::max(0, (screenW - 8100) / 2), 600, 8100, 6900);
    // Label, box and text of a kind share the index k of fc4kinds, which is what lets fa_Comments
    // copy the texts by number. All start hidden and without a position; showPage places them.
    for (int k = 0; k < fc4kindCount; ++k) {
        Caption[size_t(k)] = add<forms::Label>(QStringLiteral("Nazwa"), k);
        Caption[size_t(k)]->setCaption(QString::fromUtf8(fc4kinds()[size_t(k)].name));
        Caption[size_t(k)]->setVisible(false);
        Text[size_t(k)] = add<forms::TextBox>(QStringLiteral("Tekst"), k);
        Text[size_t(k)]->setMultiLine(true);
        Text[size_t(k)]->setScrollBars(2);
        Text[size_t(k)]->setVisible(false);
    }
    Page1 = add<forms::CommandButton>(QStringLiteral("Strona1"));
    Page1->setCaption(QStringLiteral("&Komentarze 1"));
    Page1->move(6420, 120, 1500, 420);
    Page2 = add<forms::CommandButton>(QStringLiteral("Strona2"));
    Page2->setCaption(QStringLiteral("&Komentarze 2"));
    Page2->move(6420, 660, 1500, 420);
    Zapisz = add<forms::CommandButton>(QStringLiteral("Zapisz"));
    Zapisz->setCaption(QStringLiteral("&Zapisz"));
    Zapisz->setTag(QStringLiteral("FB<C=ZAPISZ>"));
    Zapisz->move(6420, 5280, 1500, 420);
    Anuluj = add<forms::CommandButton>(QStringLiteral("Anuluj"));
    Anuluj->setCaption(QStringLiteral("&Anuluj"));
    Anuluj->setTag(QStringLiteral("FB<C=CANCEL>"));
    Anuluj->move(6420, 5820, 1500, 420);
    Page1->onClick = [this] { showPage(1); };
    Page2->onClick = [this] { showPage(2); };
    // The window is only hidden, not unloaded, because fa_Comments still reads result and the
    // boxes after it closes.
    Zapisz->onClick = [this] {
        result = QStringLiteral("ZAPISZ");
        hide();
    };
    Anuluj->onClick = [this] {
        result = QStringLiteral("CANCEL");
        hide();
    };
    fr7setupForm(*this, 2);
    // Esc cancels; the framework takes every other key first.
    auto framework = onKeyDown;
    onKeyDown = [this, framework](int& k, int& s) {
        if (k == 27) {
            k = 0;
            result = QStringLiteral("CANCEL");
            hide();
            return;
        }
        if (framework) framework(k, s);
    };
}

// Stacks the kinds of the chosen page from the top and hides the rest, so both pages use the same
// area. The first label stands at 30 and its box at 255; the next label follows at 30 + 225 + 900
// + 60 = 1215. Hidden boxes keep their text, so switching pages loses nothing that was typed.
void Firmowa::showPage(int page)
{
    int top = 30;
    for (int k = 0; k < fc4kindCount; ++k) {
        const bool on = fc4kinds()[size_t(k)].page == page;
        forms::Label* l = Caption[size_t(k)];
        forms::TextBox* t = Text[size_t(k)];
        if (on) {
            l->move(120, top, 6000, 225);
            top += 225;
            t->move(120, top, 6000, 900);
            top += 900 + 60;
        }
        l->setVisible(on);
        t->setVisible(on);
    }
}

QString fa_CommentsPath()
{
    // An empty cache means the folder is still to be found. Once filled, it is used as it is, and
    // a later change of the setting has no effect in this run.
    if (g_commentsFolder.isEmpty()) {
        g_commentsFolder = fl4.dataFolder;
        const QString own
            = ut7iniGet(QStringLiteral("MIRVA dla Hurtowni"), QStringLiteral("KatalogDanych"), QString(), fl4.iniPath);
        if (!own.isEmpty()) {
            // Taken as it stands: the value must end with its separator.
            g_commentsFolder = own;
            // The shared setting is changed too, so code that reads fl4.dataFolder afterwards gets
            // the same folder.
            fl4.dataFolder = own;
        }
    }
    return winpath::resolve(g_commentsFolder + QStringLiteral("RAP_TXT.ZNT"), fl4programFolder());
}

QString fa_Comments()
{
    const QString path = fa_CommentsPath();
    // The bytes are kept until the end, because saving merges the edited texts into this content
    // instead of building the file from the texts alone.
    const QByteArray file = fc4readFile(path);
    const std::array<QString, fc4kindCount> texts = fc4load(file);
    Firmowa w;
    for (int k = 0; k < fc4kindCount; ++k) w.Text[size_t(k)]->setText(texts[size_t(k)]);
    w.showPage(1);
    // The lines below rely on this call returning only after a button or Esc has hidden the
    // window.
    ut7showForm(w, 1);
    const QString result = w.result;
    // Any other result drops the edits without touching the file. The value returned to the caller
    // tells how the window was closed, not whether the write succeeded.
    if (result == QLatin1String("ZAPISZ")) {
        std::array<QString, fc4kindCount> now;
        for (int k = 0; k < fc4kindCount; ++k) now[size_t(k)] = w.Text[size_t(k)]->text();
        // Takes effect only when the fault named comments-write is switched on, to exercise the
        // failure message below.
        if (kSeam.fault("comments-write")) fc4seam::failWriteAfter(20);
        if (!fc4writeFile(path, fc4mergeAll(file, now))) {
            suiteBeep();
            ib7msg(QStringLiteral("Nie można zapisać komentarzy do wydruków (plik RAP_TXT.ZNT). Poprzednie komentarze "
                                  "pozostały bez zmian."),
                   16);
        }
    }
    w.unload();
    return result;
}

// --- Records ---------------------------------------------------------------------------------

int fa_ShowData()
{
    const std::int32_t id = firm4Current();
    // The number is padded with zeros to four places, so company 7 is looked up as the branch id
    // followed by 0007.
    const QString key = fl4.branchId + QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'));
    // A number of zero or less means no current company, and the seek is not even tried. A seek
    // result of 0 means found.
    if (id > 0 && z4seek(hFirmy, QStringLiteral("FiIdfi"), key) == 0) {
        c7readRow(1, hFirmy);
        return 0;
    }
    suiteBeep();
    showPlainMessage(QStringLiteral("evnt_ShowData: zawiódł seek..."));
    // No record of the current company: the empty form stays read-only, so that nothing
    // typed into it is appended as a record of no company (no program would find it).
    g_noRecord = true;
    // Only fields with a positive entry in the map are locked. Without a binding there is nothing
    // to lock.
    if (const c7Binding* b = c7binding(1, hFirmy))
        for (int field = 1; field <= maxDbFields; ++field)
            if (b->fieldMap[size_t(field)] > 0) c7setLocked(1, hFirmy, field, true);
    // faShowForm ignores this value, so the window still opens, empty and locked.
    return -1;
}

int fa_Save()
{
    if (!g_form) return -1;
    // The active control may hold text not yet handed over, so it is flushed before the write;
    // otherwise the last entry could be missing from the record.
    c7flushActive(*g_form);
    const int r = c7writeRow(1, hFirmy);
    // Success needs both a zero result and a closed edit. If the write reports 0 but the edit is
    // still open, -1 is returned and the form stays in its editing state.
    if (r != 0 || c7editState(1, hFirmy, -1) != 0) return r != 0 ? r : -1;
    setEditing(false);
    return 0;
}

bool fa_MayClose()
{
    // With no edit open there is nothing to lose, so no question is asked. Otherwise only a clear
    // Yes lets the program end, and the changes are then not saved.
    if (c7editState(1, hFirmy, -1) == 0) return true;
    suiteBeep();
    return ib7ask(
               QStringLiteral("Dane były modyfikowane. Czy opuścić program bez zapisania wprowadzonych modyfikacji ?"),
               36)
        == IB7_YES;
}

// --- Tables ----------------------------------------------------------------------------------

std::int16_t fa_OpenTables()
{
    const dbHndl h = dbf4openFirmy(hFirmy, 0);
    // Noted before the test, so a failed opening leaves its 0 in the trace too.
    faseam::note(QStringLiteral("open FIRMY %1").arg(h));
    if (h == 0) {
        // On failure everything is closed before returning; the non-zero result is meant to stop
        // Main before it shows the form.
        z4closeAll();
        return -1;
    }
    st7tablesChecked(kSeam);
    return 0;
}

// --- The hook --------------------------------------------------------------------------------

namespace {

// Bit 1 VAT payer (field 40), bit 2 natural person (field 41) of FLAGS' first character.
int flagBit(int field) { return field == 40 ? 1 : field == 41 ? 2 : 0; }

} // namespace

// Setting result to 1 refuses the action that raised the event; events without a case leave it at
// 0. For the virtual fields the number comes in evntI[2], the value to store in evntS[0], and the
// value read goes out in evntS[1].
void faHook(int16& code, int16&, int16&, int16& result)
{
    result = 0;
    switch (code) {
        case EVNT_APPEND_BEGIN:
            // The program shows and edits the current company's record, never a new one.
            if (g_noRecord) {
                result = 1;
                break;
            }
            setEditing(true);
            break;
        case EVNT_EDIT_BEGIN: setEditing(true); break;
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW: {
            // The value is trimmed, so a name made of spaces counts as empty. The check covers
            // edited and new records alike, and the focus goes to the name so that it can be
            // filled in at once.
            if (c7readJ(1, hFirmy, nazwaField()).trimmed().isEmpty()) {
                suiteBeep();
                ib7msg(QStringLiteral("Nie podano nazwy firmy. Zapis nie jest możliwy."), 16);
                c7setFocus(1, hFirmy, nazwaField());
                result = 1;
            }
            break;
        }
        case EVNT_VFIELD_READ: {
            const int bit = flagBit(evntI[2]);
            if (!bit) break;
            // Both boxes live in one digit: 3 ticks both, 2 ticks only field 41, 1 only field 40,
            // and 0 neither.
            const int flags = db4fieldDigit(hFirmy, z4fieldNumber(hFirmy, QStringLiteral("FLAGS")), 1);
            evntS[1] = (flags & bit) ? QStringLiteral("1") : QString();
            break;
        }
        case EVNT_VFIELD_WRITE: {
            const int bit = flagBit(evntI[2]);
            if (!bit) break;
            const int n = z4fieldNumber(hFirmy, QStringLiteral("FLAGS"));
            const QString old = z4readStr(hFirmy, n);
            int flags = db4digitValue(old.left(1));
            // Only a non-zero number ticks the box; text without a number is judged as a default
            // Money. One bit is changed and the other keeps its value: with 3 stored, clearing
            // field 41 gives 3 & ~2 = 1.
            if (!fm4typedNumber(evntS[0]).value_or(Money()).isZero())
                flags |= bit;
            else
                flags &= ~bit;
            // The characters after the first are put back unchanged, so FLAGS "3AB" becomes "1AB"
            // when field 41 is cleared. For an empty or one-character value there is no rest.
            const QString rest = old.size() > 1 ? old.mid(1) : QString();
            z4writeStr(db4digitChar(std::int16_t(flags)) + rest, hFirmy, n);
            break;
        }
        default: break;
    }
}

// --- Start and end ---------------------------------------------------------------------------

void Main()
{
    st7step([] { ut7singleInstance(); });
    st7step([] {
        // The section is set first, so that it is already in place when the settings are read.
        ut7setOwnSection(kFaSection);
        fl4readIni();
    });
    st7step([] { plugLoad(); });
    st7userAndRight(19);
    st7step([] { faFormCreate(); });
    // The steps that follow use g_form without testing it, so the start ends here if the form was
    // not created.
    if (!g_form) return;
    // The tables have to be open before faShowForm, which sets up ranges and filters on hFirmy and
    // then seeks in it.
    if (!st7engineAndTables(fa_OpenTables)) return;
    faShowForm();
    faseam::note(QStringLiteral("running"));
}

void faFormCreate()
{
    // The pointer is set first, because the calls below, and later the hook, work on this form.
    g_form = new FirmyC7();
    fl4setMainWindow(g_form);
    const int w = forms::Screen::width(), h = forms::Screen::height();
    // The left and top edges never go below 0, so on a small screen the form's upper left corner
    // stays visible.
    g_form->move(std::max(0, (w - g_form->width()) / 2), std::max(0, (h - g_form->height()) / 2));
    fm4initFormats();
    c7init(2);
    kb7init(2);
    cr7init(2);
    kb7initKeys();
    kb7formLoad(*g_form);
    cr7formLoad(*g_form);
}

void faShowForm()
{
    // The steps build on each other: the table's ranges and virtual fields are set up, then the
    // form is bound, then the record is read into it, and only then is the window shown.
    st7step([] { firm4InitTable(); });
    st7step([] {
        u4addRange(hFirmy, 1, QStringLiteral("Firmy"), QStringLiteral("Szukaj"), 0, QStringLiteral("FiIdfi"), 1,
                   QString(), QString());
        // Leaves out records whose number is 0000.
        u4addFilter(hFirmy, 1, QStringLiteral("Wszystkie firmy"), QStringLiteral("IDFI>'0000'"));
        // 40 and 41 must agree with the rows in kFields and with flagBit. They have no column of
        // their own; their values come from FLAGS through the hook.
        u4setField(hFirmy, 40, QStringLiteral("VC "), 0, QString());
        u4setField(hFirmy, 41, QStringLiteral("VC "), 0, QString());
        u4setCounter(hFirmy, 2, QStringLiteral("FiIdfi"));
        z4hideDeleted(hFirmy, -1);
    });
    st7step([] {
        tim7setTimer(*g_form->Timer1);
        c7formLoad(*g_form);
    });
    st7step([] { fa_ShowData(); });
    st7step([] {
        g_form->show(0);
        // Done after show, so that the window is already visible when the name field takes the
        // focus.
        c7setFocus(1, hFirmy, nazwaField());
    });
}

bool faEndSteps()
{
    if (g_ended) return false;
    // Raised before the work starts, so a repeated call, even one made during the closing or after
    // an exception, returns false at once.
    g_ended = true;
    try {
        // If closing throws a standard exception, the window settings are not written, but the end
        // is still noted and the call returns true.
        st7closeEngine();
        fl4writeWindow();
    } catch (const std::exception&) {
    }
    faseam::note(QStringLiteral("end"));
    return true;
}

void faInstall(AppEndProc end) { st7install(faHook, std::move(end)); }

int faMain(int argc, char** argv) { return st7main(argc, argv, {"Firma", kFaSection, faInstall, faEndSteps, Main}); }

namespace faseam {

void note(const QString& line) { kSeam.note(line); }

void resetForTests()
{
    // Deleting a null pointer does nothing, so this also works when no form was made. The flags
    // and the cached folder are cleared as well, so the next start looks everything up again, and
    // the last call resets the write limit fa_Comments may have set.
    delete g_form;
    g_form = nullptr;
    g_ended = false;
    g_noRecord = false;
    g_commentsFolder.clear();
    fc4seam::failWriteAfter(-1);
}

} // namespace faseam
