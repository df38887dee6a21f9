/*
 * Builds the start window and the options window in code, placing each control by hand. The table
 * kBoxes ties a check box's index to its test bit and caption; the options window creates its
 * boxes from it, and chk4BitOfBox looks the bits up in it, so the two cannot drift apart. The
 * options window is created on first use by checkupOpt, and its buttons leave their answer in the
 * caption of a hidden label before hiding the window.
 */
#include "programs/checkup/CheckupForm.h"

#include "programs/checkup/AP_INIT.h"

#include "data/BQ_FMT.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"

#include <QPointer>

namespace {

QString utf8(const char* s) { return QString::fromUtf8(s); }

// The bit does not follow from the index: box 6 has 128, not 64, and box 10 has 512, not 1024. Go
// through chk4BitOfBox rather than shifting.
struct Box {
    int index;
    std::int32_t bit;
    const char* caption;
};
// The rows stand in the window in this order. A new row needs an index below 12, the size of
// CheckOpt, and moves the buttons down by 420 while the window's height stays fixed.
const Box kBoxes[] = {
    {0, 1, "Sprawdzenie powtórzeń w stanach magazynowych"},
    {1, 2, "Przeliczenie stanów bieżących wg historii obrotu"},
    {2, 4, "Przeliczenie stanów G/F/P (do rozliczeń)"},
    {3, 8, "Sprawdznine poprawności rezerwacji towarów"},
    {4, 16, "Sprawdzenie kompletów, blokad towarów itp."},
    {5, 32, "Sprawdzenie danych uaktualnionych kontrahentów"},
    {6, 128, "Przeliczenie sum dokumentów (od podanej daty)"},
    {10, 512, "Pełne przeliczenie historii obrotu dla wszystkich towarów"},
    {11, 1024, "Przeliczenie sum wszytskich rozliczeń"},
};

// Turns null by itself when the window is destroyed, so checkupOpt then builds a new one instead
// of returning a dangling reference.
QPointer<CheckupOpt> g_opt;

} // namespace

std::int32_t chk4BitOfBox(int index)
{
    for (const Box& b : kBoxes)
        if (b.index == index) return b.bit;
    return 0;
}

CheckupForm::CheckupForm() : Form(QStringLiteral("CheckupForm"))
{
    setCaption(QStringLiteral("Diagnostyka danych SOLVANTA"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setKeyPreview(true);
    move((forms::Screen::width() - 5190) / 2, 0, 5190, 2775);
    Label1 = add<forms::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("Sprawdzenie danych od dnia:"));
    Label1->move(240, 300, 2400, 285);
    LastDate = add<forms::MaskEdBox>(QStringLiteral("LastDate"));
    LastDate->move(2760, 240, 1500, 315);
    LastDate->setMask(fm4dateMask());
    CheckTowStates = add<forms::CheckBox>(QStringLiteral("CheckTowStates"));
    CheckTowStates->setCaption(QStringLiteral("Wykonaj kontrolę stanów magazynowych"));
    CheckTowStates->move(240, 840, 4500, 315);
    // The stock check is ticked from the start.
    CheckTowStates->setValue(1);
    Command1 = add<forms::CommandButton>(QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("&Diagnostyka"));
    Command1->move(720, 1560, 1650, 435);
    Command2 = add<forms::CommandButton>(QStringLiteral("Command2"));
    Command2->setCaption(QStringLiteral("Zamknij"));
    Command2->move(2760, 1560, 1650, 435);
    fr7setupForm(*this, 1);
}

CheckupOpt::CheckupOpt() : Form(QStringLiteral("CheckupOpt"))
{
    setCaption(QStringLiteral("Opcje diagnostyki danych"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    move((forms::Screen::width() - 4680) / 2, (forms::Screen::height() - 4770) / 2, 4680, 4770);
    int top = 180;
    for (const Box& b : kBoxes) {
        // Slots 7 to 9 have no row in kBoxes and stay null, so code that walks CheckOpt must test
        // each pointer.
        CheckOpt[static_cast<std::size_t>(b.index)] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), b.index);
        CheckOpt[static_cast<std::size_t>(b.index)]->setCaption(utf8(b.caption));
        CheckOpt[static_cast<std::size_t>(b.index)]->move(120, top, 4440, 315);
        top += 420;
    }
    // Never shown: it carries the answer, "OK" or an empty caption, to whoever reads it after the
    // window closes.
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);
    const char* captions[2] = {"OK", "Anuluj"};
    for (int i = 0; i < 2; ++i) {
        Key[static_cast<std::size_t>(i)] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[static_cast<std::size_t>(i)]->setCaption(QString::fromLatin1(captions[i]));
        Key[static_cast<std::size_t>(i)]->move(i == 0 ? 600 : 2520, top + 120, 1560, 435);
        // The index i is captured by value, because the handler runs long after the loop has
        // ended.
        Key[static_cast<std::size_t>(i)]->onClick = [this, i] {
            // Set before hide(), so the answer already stands once the window is gone.
            KeyCode->setCaption(i == 0 ? QStringLiteral("OK") : QString());
            hide();
        };
    }
    // "OK" answers Enter, "Anuluj" Escape (the form runtime has no default or cancel button).
    setKeyPreview(true);
    // Key preview brings keys here ahead of the focused control. Enter (13) and Escape (27) run
    // the handlers of the two buttons, and setting keyCode to 0 marks the key as used up.
    onKeyDown = [this](int& keyCode, int&) {
        if (keyCode != 13 && keyCode != 27) return;
        const int i = keyCode == 13 ? 0 : 1;
        keyCode = 0;
        Key[static_cast<std::size_t>(i)]->onClick();
    };
    fr7setupForm(*this, 2);
}

CheckupOpt& checkupOpt()
{
    if (!g_opt) g_opt = new CheckupOpt();
    return *g_opt;
}
