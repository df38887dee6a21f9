/*
 * Lets the user pick a folder in a modal window. im_ChooseFolder builds the form, places it, sets
 * the starting path and shows it; the buttons only store a result and hide the window, so the text
 * is read after the modal call returns.
 */
#include "programs/Import/DirForm.h"

#include "platform/forms/screen.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

namespace {

constexpr int kFolderForm = 2;

} // namespace

DirForm::DirForm() : forms::Form(QStringLiteral("DirForm"))
{
    setCaption(QStringLiteral("Katalog importowanych dokumentów"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    PathText = add<forms::Label>(QStringLiteral("PathText"));
    PathText->move(120, 120, 4500, 255);
    Label1 = add<forms::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("&Katalog:"));
    Label1->move(120, 450, 4500, 255);
    Dir1 = add<forms::DirListBox>(QStringLiteral("Dir1"));
    Dir1->move(120, 720, 4500, 3000);
    Ok = add<forms::CommandButton>(QStringLiteral("Ok"));
    Ok->setCaption(QStringLiteral("&OK"));
    Ok->move(1500, 3840, 1500, 420);
    Cancel = add<forms::CommandButton>(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("&Anuluj"));
    Cancel->move(3120, 3840, 1500, 420);
    fr7setupForm(*this, kFolderForm);
    // The handler already present is kept and run first, so the list's earlier behaviour is not
    // lost.
    auto changed = Dir1->onChange;
    Dir1->onChange = [this, changed] {
        if (changed) changed();
        PathText->setCaption(Dir1->path());
    };
    Ok->onClick = [this] {
        result = Dir1->path();
        hide();
    };
    Cancel->onClick = [this] {
        result.clear();
        hide();
    };
    move(0, 0, 4860, 4740);
}

QString im_ChooseFolder(const QString& folder, forms::Form* owner)
{
    DirForm f;
    f.load();
    int left = (forms::Screen::width() - f.width()) / 2, top = (forms::Screen::height() - f.height()) / 2;
    if (owner) {
        left = owner->left() + (owner->width() - f.width()) / 2;
        top = owner->top() + (owner->height() - f.height()) / 2;
    }
    // An owner 4000 wide at left 0 would put a 4860 wide window at -430, which becomes 0. The
    // inner max keeps the upper limit from falling below the lower one, which std::clamp does not
    // allow.
    left = std::clamp(left, 0, std::max(0, forms::Screen::width() - f.width()));
    top = std::clamp(top, 0, std::max(0, forms::Screen::height() - f.height()));
    f.move(left, top);
    f.Dir1->setPath(folder);
    // Set directly, so the label is right even if setPath raises no change event.
    f.PathText->setCaption(f.Dir1->path());
    ut7showForm(f, 1);
    return f.result;
}
