/*
 * Offers a short list and turns the chosen row into a value. PokazMag and PokazDoks each build a
 * window on the stack, fill its list and call choose(), which shows it modally and gives back a
 * row or -1. The row is then used as an index into the source of the list, so the order in which
 * rows are added must match that source.
 */
#include "programs/Import/ImMagFrm.h"

#include "trade/T3_MAG.h"

#include "data/T3_DEF.h"
#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

namespace {

constexpr int kChoiceForm = 4;

} // namespace

ImMagFrm::ImMagFrm() : forms::Form(QStringLiteral("ImMagFrm"))
{
    setBorderStyle(forms::borderStyle::FixedDialog);
    Opis = add<forms::Label>(QStringLiteral("Opis"));
    Opis->setWordWrap(true);
    Opis->move(120, 120, 5400, 500);
    magazyny = add<forms::ListBox>(QStringLiteral("magazyny"));
    magazyny->move(120, 690, 5400, 2400);
    Ok = add<forms::CommandButton>(QStringLiteral("Ok"));
    Ok->setCaption(QStringLiteral("&OK"));
    Ok->move(2400, 3210, 1500, 420);
    Cancel = add<forms::CommandButton>(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("&Anuluj"));
    Cancel->move(4020, 3210, 1500, 420);
    fr7setupForm(*this, kChoiceForm);
    Ok->onClick = [this] {
        // OK with no row selected counts as a cancel.
        confirmed = magazyny->listIndex() >= 0;
        hide();
    };
    Cancel->onClick = [this] {
        confirmed = false;
        hide();
    };
    // Enter in the list chooses, as OK does.
    auto keyDown = magazyny->onKeyDown;
    magazyny->onKeyDown = [this, keyDown](int& key, int& shift) {
        if (keyDown) keyDown(key, shift);
        if (key == 13) {
            // Zeroed so that the Enter is used up here and not handled again.
            key = 0;
            Ok->onClick();
        }
    };
    magazyny->onDblClick = [this] { Ok->onClick(); };
    move(0, 0, 5760, 4140);
}

int ImMagFrm::choose()
{
    load();
    move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
    // The first row is preselected so that Enter works at once. An empty list keeps no selection,
    // and OK then gives -1.
    if (magazyny->listCount() > 0) magazyny->setListIndex(0);
    auto activated = onActivate;
    // The focus is set on activation, when the window is up, after any handler that was already
    // there.
    onActivate = [this, activated] {
        if (activated) activated();
        magazyny->setFocus();
    };
    ut7showForm(*this, 1);
    return confirmed ? magazyny->listIndex() : -1;
}

std::int32_t ImMagFrm::PokazMag(const QString& label)
{
    ImMagFrm f;
    f.setCaption(QStringLiteral("Wybór magazynu dla importowanego dokumentu"));
    f.Opis->setCaption(label);
    // Runs parallel to the list rows: the id at a position belongs to the row at that position.
    std::vector<std::int32_t> ids;
    // The cached list, in the order of the warehouse numbers.
    if (mag4State() == 0) mag4SetOrder(true);
    mag4Refresh();
    for (const MagEntry& m : mag4Entries()) {
        // The number and its dot are padded to four characters so that names line up: 3 gives "3.
        // " and 12 gives "12. ". A longer number is not cut. The address follows in brackets only
        // when it is not blank.
        QString entry = (QString::number(m.INDEKS) + QLatin1Char('.')).leftJustified(4) + m.name.trimmed();
        if (!m.address.trimmed().isEmpty()) entry += QStringLiteral(" (") + m.address.trimmed() + QLatin1Char(')');
        f.magazyny->addItem(entry);
        ids.push_back(m.IDM);
    }
    f.magazyny->setFontBold(true);
    const int row = f.choose();
    return row >= 0 && row < int(ids.size()) ? ids[size_t(row)] : 0;
}

QString ImMagFrm::PokazDoks(const QString& letters, const QString& description)
{
    // With one letter there is nothing to choose and with none nothing to offer, so neither case
    // opens a window.
    if (letters.size() == 1) return letters;
    if (letters.isEmpty()) return QString();
    ImMagFrm f;
    f.setCaption(QStringLiteral("Wybór typu importowanego dokumentu"));
    f.Opis->setCaption(QStringLiteral("Wybierz dokument jaki ma zostać utworzony z dokumentu importowanego (")
                       + description + QLatin1Char(')'));
    // One row per letter, in order: for "DP", row 1 gives back "P".
    for (const QChar c : letters) f.magazyny->addItem(df4kindText(QString(c), 2));
    const int row = f.choose();
    return row >= 0 && row < letters.size() ? QString(letters.at(row)) : QString();
}
