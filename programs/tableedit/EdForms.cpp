/*
 * Lays out the three windows in their constructors and gives each one out through an accessor that
 * builds it at the first call. Small helpers place the captions, make a box select its text on
 * focus, and wire an OK and cancel pair that writes a hidden label before it hides the form, so
 * the label tells afterwards which button ended the showing. The search window has no such label:
 * its search and replace buttons pass a mode word to onSearch and leave the window up, so several
 * steps can run in one showing.
 */
#include "programs/tableedit/EdForms.h"

#include "ui/MV_FRM.h"
#include "ui/formseam.h"

#include "platform/forms/screen.h"

#include <QPointer>

namespace {

// A QPointer turns null when its form is destroyed, so the accessors below can test it and build a
// new form instead of using a dead one.
QPointer<OpenFrm> g_open;
QPointer<TagFrm> g_tag;
QPointer<SeekFrm> g_seek;

// The captions are narrow literals with Polish letters, which come out right only if the compiler
// keeps them as UTF-8.
QString utf8(const char* s) { return QString::fromUtf8(s); }

// The labels of a form share one name, so every call for the same form needs its own index.
forms::Label* label(forms::Form& f, int index, const char* caption, int left, int top, int width)
{
    auto* l = f.add<forms::Label>(QStringLiteral("Label"), index);
    l->setCaption(utf8(caption));
    l->move(left, top, width, 255);
    return l;
}

// A box that gets the focus selects its whole text.
void selectOnFocus(forms::TextBox* box)
{
    // The earlier handler is copied before it is replaced; calling box->onGotFocus from inside the
    // new one would recurse without end. A handler assigned after this call drops the selecting.
    auto got = box->onGotFocus;
    box->onGotFocus = [box, got] {
        if (got) got();
        box->setSelStart(0);
        box->setSelLength(static_cast<int>(box->text().size()));
    };
}

// The handlers hold the form by reference and are kept by its own buttons. The caption is set
// before hide(), so code that goes on once the window is hidden reads the new answer.
void closing(forms::Form& f, forms::Label* keyCode, forms::CommandButton* ok, forms::CommandButton* cancel)
{
    ok->onClick = [&f, keyCode] {
        keyCode->setCaption(QStringLiteral("OK"));
        f.hide();
    };
    cancel->onClick = [&f, keyCode] {
        keyCode->setCaption(QString());
        f.hide();
    };
}

} // namespace

// The name box is the leading one: its change handler rewrites the index box, so other index names
// must be typed after the table name.
OpenFrm::OpenFrm() : Form(QStringLiteral("OpenFrm"))
{
    fr7seam::watchPlaces(*this); // its places for a test from outside, as the framework's windows
    setCaption(utf8("Otwarcie bazy danych"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 6000, 3000);
    const char* captions[4] = {"Nazwa bazy danych", "Katalog bazy danych", "Katalog indeksów", "Nazwy plików indeksów"};
    const int rows[4] = {0, 2, 3, 1}; // the order on the window: name, index files, folders
    for (int i = 0; i < 4; ++i) {
        // The array index is not the row: box 3 (index files) has row 1 and stands at 150 + 450 =
        // 600, box 1 (data folder) has row 2 and stands at 1050.
        const int top = 150 + rows[i] * 450;
        label(*this, i, captions[i], 120, top + 30, 2100);
        Text1[i] = add<forms::TextBox>(QStringLiteral("Text1"), i);
        Text1[i]->move(2280, top, i == 0 ? 1500 : 3480, 315);
        selectOnFocus(Text1[i]);
    }
    Text1[0]->setMaxLength(8);
    // Tab follows the rows on the window, hence boxes 0, 3, 1, 2.
    Text1[0]->setTabIndex(0);
    Text1[3]->setTabIndex(1);
    Text1[1]->setTabIndex(2);
    Text1[2]->setTabIndex(3);
    Key[0] = add<forms::CommandButton>(QStringLiteral("Key"), 0);
    Key[0]->setCaption(QStringLiteral("&OK"));
    Key[0]->move(2280, 2040, 1500, 405);
    Key[1] = add<forms::CommandButton>(QStringLiteral("Key"), 1);
    Key[1]->setCaption(QStringLiteral("Anuluj"));
    Key[1]->move(3960, 2040, 1500, 405);
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);
    // The index file is named like the table, unless the user says otherwise.
    Text1[0]->onChange = [this] { Text1[3]->setText(Text1[0]->text().trimmed().toUpper()); };
    closing(*this, KeyCode, Key[0], Key[1]);
    onActivate = [this] { Text1[0]->setFocus(); };
    // Centred across the screen only; the window keeps its top.
    onLoad = [this] { move((forms::Screen::width() - width()) / 2, top()); };
}

// Opis and TagCombo get no content here; the code that shows the window has to fill them.
TagFrm::TagFrm() : Form(QStringLiteral("TagFrm"))
{
    fr7seam::watchPlaces(*this);
    setCaption(utf8("Porządkowanie danych i wyszukiwanie wg klucza"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 6000, 3100);
    Opis = add<forms::Label>(QStringLiteral("Opis"));
    Opis->move(120, 120, 5640, 255);
    label(*this, 0, "Poszukiwana wartość &klucza", 120, 540, 2700);
    SeekKey = add<forms::TextBox>(QStringLiteral("SeekKey"));
    SeekKey->move(120, 810, 5640, 315);
    selectOnFocus(SeekKey);
    label(*this, 1, "Nazwa klucza (&TAGa z indeksu)", 120, 1260, 2700);
    TagCombo = add<forms::ComboBox>(QStringLiteral("TagCombo"));
    TagCombo->setStyle(2);
    TagCombo->move(120, 1530, 3000, 315);
    Key[0] = add<forms::CommandButton>(QStringLiteral("Key"), 0);
    Key[0]->setCaption(QStringLiteral("&OK"));
    Key[0]->move(2580, 2100, 1500, 405);
    Key[1] = add<forms::CommandButton>(QStringLiteral("Key"), 1);
    Key[1]->setCaption(QStringLiteral("&Anuluj"));
    Key[1]->move(4260, 2100, 1500, 405);
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);
    closing(*this, KeyCode, Key[0], Key[1]);
    onActivate = [this] { SeekKey->setFocus(); };
    onLoad = [this] { move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2); };
}

SeekFrm::SeekFrm() : Form(QStringLiteral("SeekFrm"))
{
    fr7seam::watchPlaces(*this);
    setCaption(utf8("Wyszukiwanie wartości w polu bazy danych"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 6600, 3900);
    Opis = add<forms::Label>(QStringLiteral("Opis"));
    Opis->move(120, 120, 6240, 255);
    label(*this, 0, "Szukana wartość", 120, 510, 2000);
    SeekTxt = add<forms::TextBox>(QStringLiteral("SeekTxt"));
    SeekTxt->move(2160, 480, 4200, 315);
    selectOnFocus(SeekTxt);
    label(*this, 1, "Zamień na", 120, 930, 2000);
    ReplaceTxt = add<forms::TextBox>(QStringLiteral("ReplaceTxt"));
    ReplaceTxt->move(2160, 900, 4200, 315);
    selectOnFocus(ReplaceTxt);
    const char* opts[2] = {"Szukaj od aktualnego rekordu", "Zgodna zawartość pola"};
    for (int i = 0; i < 2; ++i) {
        SeekOpt[i] = add<forms::CheckBox>(QStringLiteral("SeekOpt"), i);
        SeekOpt[i]->setCaption(utf8(opts[i]));
        SeekOpt[i]->move(120, 1440 + i * 360, 3300, 300);
    }
    SeekOpt[0]->setValue(1);
    const char* dirs[2] = {"Szukaj do przodu", "Szukaj wstecz"};
    for (int i = 0; i < 2; ++i) {
        SeekDir[i] = add<forms::OptionButton>(QStringLiteral("SeekDir"), i);
        SeekDir[i]->setCaption(utf8(dirs[i]));
        SeekDir[i]->move(3600, 1440 + i * 360, 2700, 300);
    }
    SeekDir[0]->setValue(true);
    const char* keys[4] = {"&Szukaj", "Zamknij", "&Zamień", "Zamień &wszystkie"};
    // Indexed by key, giving its place: Key[3] has place 2 and stands at 120 + 2 * 1590 = 3300,
    // Key[1] has place 3 and stands at 4890.
    const int order[4] = {0, 3, 1, 2}; // left to right: search, replace, replace all, close
    for (int i = 0; i < 4; ++i) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[i]->setCaption(utf8(keys[i]));
        Key[i]->move(120 + order[i] * 1590, 2700, 1500, 405);
    }
    // An empty std::function throws when called, hence the test before each call.
    Key[0]->onClick = [this] {
        if (onSearch) onSearch(QStringLiteral("OK"));
    };
    Key[2]->onClick = [this] {
        if (onSearch) onSearch(QStringLiteral("REP"));
    };
    Key[3]->onClick = [this] {
        if (onSearch) onSearch(QStringLiteral("REPALL"));
    };
    Key[1]->onClick = [this] { hide(); };
    // Enter searches: "&Szukaj" is the window's default button; Esc closes it.
    onKeyDown = [this](int& keyCode, int&) {
        // keyCode is a reference; setting it to 0 uses the key up, so the focused control does not
        // act on it as well.
        if (keyCode == 13) {
            keyCode = 0;
            if (onSearch) onSearch(QStringLiteral("OK"));
        } else if (keyCode == 27) {
            keyCode = 0;
            hide();
        }
    };
    setKeyPreview(true);
    onActivate = [this] { SeekTxt->setFocus(); };
    onLoad = [this] { move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2); };
}

OpenFrm& openFrm()
{
    if (!g_open) g_open = new OpenFrm();
    return *g_open;
}
TagFrm& tagFrm()
{
    if (!g_tag) g_tag = new TagFrm();
    return *g_tag;
}
SeekFrm& seekFrm()
{
    if (!g_seek) g_seek = new SeekFrm();
    return *g_seek;
}

// Deleting a form clears its QPointer, so the next accessor call builds a window with its default
// texts. Deleting a null one does nothing.
void edFormsResetForTests()
{
    delete g_open;
    delete g_tag;
    delete g_seek;
}
