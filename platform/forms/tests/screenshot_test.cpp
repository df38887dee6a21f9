// A sample form with Polish captions, a list and a picture box, saved as a PNG for
// a person to look at (build/<preset>/screenshots/forms_sample.png).

#include "platform/forms/tests/test_forms.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;

namespace {

// A window made of many kinds of control. The pointers at the end of the class are set by their
// own initializers, which run after the Form base and before the constructor body, so the body can
// use them all. draw() is separate and is called once the window is shown.
class SampleWindow : public Form {
public:
    SampleWindow() : Form(QStringLiteral("Kontrahent"))
    {
        setCaption(QStringLiteral("Kartoteka kontrahentów – Łódź"));
        move(0, 0, 7800, 5400);
        tytul->setCaption(QStringLiteral("Zażółć gęślą jaźń: ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"));
        tytul->move(120, 120, 5400, 255);
        tytul->setFontBold(true);
        nazwaEt->setCaption(QStringLiteral("&Nazwa:"));
        nazwaEt->move(120, 480, 900, 255);
        nazwa->move(1080, 450, 3200, 285);
        nazwa->setText(QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw”"));
        miasto->move(1080, 840, 3200, 315);
        miasto->setStyle(2);
        for (const char* m : {"Kraków", "Gdańsk", "Łódź", "Poznań", "Wrocław", "Zielona Góra"})
            miasto->addItem(QString::fromUtf8(m));
        miasto->setSorted(true);
        // Chosen after the cities are added, so that the entry is already in the list.
        miasto->setText(QStringLiteral("Łódź"));
        lista->move(120, 1320, 2600, 1900);
        for (const char* s : {"Faktura VAT 12/2024", "Paragon 331", "Korekta faktury 3", "Wydanie zewnętrzne 45",
                              "Przyjęcie zewnętrzne 7", "Zwrot od odbiorcy 2"})
            lista->addItem(QString::fromUtf8(s));
        lista->setListIndex(2);
        ramka->setCaption(QStringLiteral("Płatność"));
        ramka->move(2880, 1320, 2200, 1300);
        gotowka->setCaption(QStringLiteral("Gotówka"));
        // Positions inside the frame count from the frame's corner, not from the window's.
        gotowka->move(120, 300, 1900, 255);
        przelew->setCaption(QStringLiteral("Przelew bankowy"));
        przelew->move(120, 660, 1900, 255);
        przelew->setValue(true);
        vat->setCaption(QStringLiteral("Płatnik VAT (czynny)"));
        vat->move(2880, 2760, 2300, 255);
        vat->setValue(1);
        wykres->move(5280, 480, 2280, 2740);
        wykres->setBackColor(rgb(255, 255, 255));
        zapisz->setCaption(QStringLiteral("&Zapisz zmiany"));
        zapisz->move(3960, 3480, 1700, 420);
        anuluj->setCaption(QStringLiteral("Zrezygnuj"));
        anuluj->move(5820, 3480, 1700, 420);
        stopka->setCaption(QStringLiteral("Wartość netto: 1 234,56 zł   Należność: 1 518,51 zł"));
        stopka->move(120, 4080, 7400, 255);
        stopka->setForeColor(rgb(128, 0, 0));
        plik->setCaption(QStringLiteral("&Plik"));
        zamknij->setCaption(QStringLiteral("&Zamknij okno"));
        edycja->setCaption(QStringLiteral("&Edycja"));
        pomoc->setCaption(QStringLiteral("Pomo&c – spis treści"));
    }

    // Draws a small bar chart: title, bars, base line, month names and a tick. Lines and text move
    // the current point, so it is set anew before each text that needs its own place.
    void draw()
    {
        Font f;
        f.name = QStringLiteral("Arial CE");
        f.size = 9;
        wykres->setFont(f);
        wykres->setForeColor(rgb(0, 0, 128));
        wykres->print(QStringLiteral("Sprzedaż wg miesięcy"));
        const int heights[] = {700, 1200, 500, 1600, 1000};
        for (int i = 0; i < 5; ++i) {
            // Bars are 300 twips wide and start 420 apart, which leaves gaps of 120. The heights
            // go up from the base at 2250: the second bar runs from 570 to 870 across and from
            // 1050 to 2250 down. The fifth ends at 2130, within the box's 2280.
            const double x = 150 + i * 420;
            wykres->line(x, 2250 - heights[i], x + 300, 2250, i % 2 ? rgb(200, 60, 60) : rgb(60, 120, 200),
                         PictureBox::LineKind::FilledBox);
        }
        // Drawn after the bars so that it lies over their lower edges.
        wykres->line(90, 2250, 2200, 2250, rgb(0, 0, 0));
        wykres->setCurrentX(120);
        wykres->setCurrentY(2280);
        wykres->print(QStringLiteral(" sty  lut  mar  kwi  maj"));
        Font w;
        w.name = QStringLiteral("Wingdings");
        w.size = 14;
        // The character below is a tick in this symbol font and a letter in ordinary ones, so the
        // font must be set before it is printed.
        wykres->setFont(w);
        wykres->setForeColor(rgb(0, 128, 0));
        wykres->setCurrentX(1700);
        wykres->setCurrentY(300);
        wykres->print(QString(QChar(0xFC)), false); // a tick
    }

    // Initializers run in the order of declaration, so a container has to stand above the controls
    // placed in it: the frame before its option buttons, the File menu before its entry.
    Label* tytul = add<Label>(QStringLiteral("Tytul"));
    Label* nazwaEt = add<Label>(QStringLiteral("NazwaEt"));
    TextBox* nazwa = add<TextBox>(QStringLiteral("Nazwa"));
    ComboBox* miasto = add<ComboBox>(QStringLiteral("Miasto"));
    ListBox* lista = add<ListBox>(QStringLiteral("Dokumenty"));
    Frame* ramka = add<Frame>(QStringLiteral("Ramka"));
    // The two option buttons share one name and differ by index, 0 and 1; both have the frame as
    // container.
    OptionButton* gotowka = add<OptionButton>(QStringLiteral("Platnosc"), 0, ramka);
    OptionButton* przelew = add<OptionButton>(QStringLiteral("Platnosc"), 1, ramka);
    CheckBox* vat = add<CheckBox>(QStringLiteral("Vat"));
    PictureBox* wykres = add<PictureBox>(QStringLiteral("Wykres"));
    CommandButton* zapisz = add<CommandButton>(QStringLiteral("Zapisz"));
    CommandButton* anuluj = add<CommandButton>(QStringLiteral("Anuluj"));
    Label* stopka = add<Label>(QStringLiteral("Stopka"));
    Menu* plik = add<Menu>(QStringLiteral("mnuPlik"));
    Menu* zamknij = add<Menu>(QStringLiteral("mnuZamknij"), plik);
    Menu* edycja = add<Menu>(QStringLiteral("mnuEdycja"));
    Menu* pomoc = add<Menu>(QStringLiteral("mnuPomoc"));
};

} // namespace

// Shows and draws the window, checks that captions fit, saves the picture and reads it back, so
// that the checks apply to the file a person will open.
TEST_F(FormsTest, SampleFormScreenshot)
{
    SampleWindow f;
    f.show();
    f.draw();
    // No caption is cut: every caption-bearing control is at least as wide as its text.
    for (Control* c : f.controls()) {
        QWidget* w = c->widget();
        // Not every control need have a widget, and one without has no size to check.
        if (!w) continue;
        switch (c->kind()) {
            case ControlKind::Label:
            case ControlKind::CommandButton:
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
                // The size hint includes the margins and, for check boxes and option buttons, the
                // mark, so this asks for more than the bare width of the text.
                EXPECT_LE(w->sizeHint().width(), w->width()) << str(c->displayName()) << " clips its caption";
                EXPECT_LE(QFontMetrics(w->font()).height(), w->height()) << str(c->displayName());
                break;
            default: break;
        }
    }
    const QString path = forms::testing::saveScreenshot(f, QStringLiteral("forms_sample"));
    ASSERT_FALSE(path.isEmpty());
    std::printf("screenshot: %s\n", qPrintable(path));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // Holds while one image pixel stands for one window pixel; the probe below needs the same.
    EXPECT_EQ(img.width(), f.window()->width());
    // The picture box's drawing is in the screenshot.
    const QPoint at = f.wykres->widget()->mapTo(f.window(), QPoint(20, 150));
    // At 15 twips to a pixel the first bar reaches from 10 to 30 across and from about 103 to 150
    // down. The point 20, 150 is at its foot, where a white pixel would mean that the drawing is
    // missing.
    EXPECT_NE(img.pixelColor(at), QColor(255, 255, 255));
}
