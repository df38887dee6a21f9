/*
 * Lets a user holding right 43 choose which follow-up documents an approval creates and approves,
 * kept as bits of AutoDokument. app_SetupAutoDok runs the sequence: fromBits and showOrder fill
 * the window, it is shown modally, and toBits is stored on confirmation. bitOf ties the box
 * numbers to the bits for both directions, so reading and writing stay in step.
 */
#include "programs/Dokument/SetDokCreate.h"

#include "trade/T3_ROZL.h"
#include "programs/Dokument/settings.h"

#include "ui/T_ACCESS.h"

#include <QPointer>

namespace {

QPointer<SetDokCreate> g_shown;

struct Pair {
    int first; // create; first + 1 approves
    const char* caption;
};
const Pair kRows[4] = {
    {6, "Przy zatwierdzaniu faktury"},
    {8, "Przy zatwierdzaniu rachunku"},
    {10, "Przy zatwierdzaniu dow.zak."},
    {12, "Przy zatwierdzaniu dok. WZ"},
};
// The AutoDokument bit of each box (0: the hidden row).
std::int16_t bitOf(int box)
{
    switch (box) {
        case 6: return 1;
        case 7: return 2;
        case 8: return 4;
        case 9: return 8;
        case 12: return 64;
        case 13: return 128;
        default: return 0;
    }
}
// The row number is also the list index: the constructor adds the captions in this order and
// showOrder selects by the position of the matching code.
const char* const kOrders[5][2] = {
    {"", "FIFO, wg kolejności zakupów (PZ/PC)"},  {"GFP", "Rozliczanie w kolejności  G, F, P"},
    {"GPF", "Rozliczanie w kolejności  G, P, F"}, {"FPG", "Rozliczanie w kolejności  F, P, G"},
    {"PFG", "Rozliczanie w kolejności  P, F, G"},
};

} // namespace

SetDokCreate::SetDokCreate()
    : SettingsForm(QStringLiteral("SetDokCreate"),
                   QStringLiteral("Opcje automatycznego tworzenia i rozliczania dokumentów"), 3,
                   "FB <C=OK> <H 181> <M 3,0> <K KEY_RETURN,1><-178>",
                   "FB<C=ANULUJ> <H 180> <M 3,1> <K KEY_ESCAPE,0><-178>", 7200, 3300)
{
    get<forms::Label>(QStringLiteral("c7frmHndl"))->setTag(QStringLiteral("<H 204>"));
    // Boxes 0 to 5 are not built and stay null, so loops over the array have to begin at 6.
    for (int i = 0; i < 6; ++i) CheckOpt[i] = nullptr;
    int top = 180;
    for (int r = 0; r < 4; ++r) {
        const Pair& p = kRows[r];
        RowLabel[r] = add<forms::Label>(QStringLiteral("RowLabel"), r);
        RowLabel[r]->setCaption(QString::fromUtf8(p.caption));
        RowLabel[r]->move(180, top + 30, 2700, 285);
        CheckOpt[p.first] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), p.first);
        CheckOpt[p.first]->setCaption(QStringLiteral("utwórz dokument"));
        CheckOpt[p.first]->move(2940, top, 1980, 315);
        CheckOpt[p.first + 1] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), p.first + 1);
        CheckOpt[p.first + 1]->setCaption(QStringLiteral("i zatwierdź go"));
        CheckOpt[p.first + 1]->move(4980, top, 2100, 315);
        CheckOpt[p.first]->onClick = [this, p] { CheckOpt[p.first + 1]->setEnabled(CheckOpt[p.first]->value() == 1); };
        CheckOpt[p.first + 1]->setEnabled(false);
        // The hidden row does not advance top, so the next row takes its place: the rows start at
        // 180, 630, 1080 and again 1080, and top ends at 1530.
        if (p.first == 10) {
            RowLabel[r]->setVisible(false);
            CheckOpt[10]->setVisible(false);
            CheckOpt[11]->setVisible(false);
        } else {
            top += 450;
        }
    }
    RozLabel = add<forms::Label>(QStringLiteral("RozLabel"));
    RozLabel->setCaption(QStringLiteral("Schemat (priorytet) rozliczania zakupów"));
    RozLabel->move(180, top + 240, 6900, 285);
    ComboRoz = add<forms::ComboBox>(QStringLiteral("ComboRoz"));
    ComboRoz->setStyle(2);
    ComboRoz->move(180, top + 540, 6900, 315);
    for (const auto& o : kOrders) ComboRoz->addItem(QString::fromUtf8(o[1]));
    // The settlement order is display only here; toBits does not read this list.
    ComboRoz->setEnabled(false);
}

// Boxes 10 and 11 have no bit and are passed over. A word of 69 (64 + 4 + 1) checks boxes 6, 8 and
// 12 and leaves the approval boxes clear.
void SetDokCreate::fromBits(std::int16_t bits)
{
    for (int b = 6; b <= 13; ++b)
        if (bitOf(b) != 0) CheckOpt[b]->setValue((bits & bitOf(b)) != 0 ? 1 : 0);
    // Each approval box follows its creation box, so this comes after the values are in place.
    for (int first : {6, 8, 12}) CheckOpt[first + 1]->setEnabled(CheckOpt[first]->value() == 1);
}

// The result lies between 0 and 207 (1 + 2 + 4 + 8 + 64 + 128), which fits the 16-bit word.
std::int16_t SetDokCreate::toBits() const
{
    std::int16_t bits = 0;
    for (int b = 6; b <= 13; ++b)
        if (bitOf(b) != 0 && CheckOpt[b]->value() == 1) bits = std::int16_t(bits | bitOf(b));
    return bits;
}

// A code that matches no row leaves the list selection as it was.
void SetDokCreate::showOrder(const QString& code)
{
    for (int i = 0; i < 5; ++i)
        if (code == QLatin1String(kOrders[i][0])) ComboRoz->setListIndex(i);
}

SetDokCreate* setDokCreateShown() { return g_shown; }

bool app_SetupAutoDok()
{
    // Without the right no window is made, and the caller gets the same false as after a cancel.
    if (!a4checkRight(43)) return false;
    auto* f = new SetDokCreate();
    g_shown = f;
    f->load();
    f->fromBits(appSettings.AutoDokument);
    f->showOrder(roz4Order(QStringLiteral("*")));
    const bool ok = showSettingsForm(*f);
    if (ok) {
        appSettings.AutoDokument = f->toBits();
        app_SettingsToEngine();
    }
    f->unload();
    delete f;
    return ok;
}
