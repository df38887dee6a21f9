/*
 * Builds the modal chooser and turns its closing into a returned path. The controls feed one
 * another: a folder opened or highlighted in Dir1 goes into the caption of DirName, whose change
 * points File1 at it, and a click in File1 fills FileName. The buttons and Escape leave their
 * verdict in the hidden KeyCode label and hide the form, after which Pokaz reads the labels and
 * boxes.
 */
#include "programs/Solvshell/FileForm.h"

#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <QDir>
#include <QPointer>

namespace {
QPointer<FileForm> g_chooser;
constexpr int kFileFormNumber = 6;
} // namespace

FileForm::FileForm() : Form(QStringLiteral("FileForm"))
{
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    move(0, 0, 6600, 5100);
    auto* l1 = add<forms::Label>(QStringLiteral("Label"), 0);
    l1->setCaption(QStringLiteral("Nazwa pliku:"));
    l1->move(120, 120, 2880, 255);
    FileName = add<forms::TextBox>(QStringLiteral("FileName"));
    FileName->move(120, 390, 2880, 315);
    File1 = add<forms::FileListBox>(QStringLiteral("File1"));
    File1->move(120, 780, 2880, 3600);
    auto* l2 = add<forms::Label>(QStringLiteral("Label"), 1);
    l2->setCaption(QStringLiteral("Katalog:"));
    l2->move(3240, 120, 3240, 255);
    DirName = add<forms::Label>(QStringLiteral("DirName"));
    DirName->setBorderStyle(1);
    DirName->move(3240, 390, 3240, 315);
    Dir1 = add<forms::DirListBox>(QStringLiteral("Dir1"));
    Dir1->move(3240, 780, 3240, 3600);
    const char* captions[2] = {"&OK", "Anuluj"};
    for (int i = 0; i < 2; ++i) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[i]->setCaption(QString::fromUtf8(captions[i]));
        Key[i]->move(3240 + i * 1680, 4500, 1560, 390);
    }
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setVisible(false);

    Dir1->onChange = [this] { DirName->setCaption(Dir1->path()); };
    Dir1->onClick = [this] {
        // A click only highlights a folder without opening it, yet its files are listed already.
        // An empty entry leaves the caption as it was.
        const int i = Dir1->listIndex();
        const QString highlighted = Dir1->list(i);
        if (!highlighted.isEmpty()) DirName->setCaption(highlighted);
    };
    DirName->onChange = [this] { File1->setPath(DirName->caption()); };
    File1->onClick = [this] { FileName->setText(File1->fileName()); };
    Key[0]->onClick = [this] { answer(true); };
    Key[1]->onClick = [this] { answer(false); };
    fr7setupForm(*this, kFileFormNumber);
    // Taken after fr7setupForm, so whatever key handler the form has by then still runs for keys
    // other than Escape. Escape is set to 0 to end its handling here.
    auto keyDown = onKeyDown;
    onKeyDown = [this, keyDown](int& keyCode, int& shift) {
        if (keyCode == 27) {
            keyCode = 0;
            answer(false);
            return;
        }
        if (keyDown) keyDown(keyCode, shift);
    };
    onLoad = [this] {
        // Each load starts from the process's current folder. The caption is set directly as well,
        // so it does not depend on Dir1 reporting a change.
        Dir1->setPath(QDir::currentPath());
        DirName->setCaption(Dir1->path());
        move((forms::Screen::width() - width()) / 2, top());
    };
}

void FileForm::answer(bool confirmed)
{
    KeyCode->setCaption(confirmed ? QStringLiteral("OK") : QString());
    hide();
}

QString FileForm::Pokaz(int mode, const QString& title)
{
    const bool fileMode = (mode & 1) != 0;
    setCaption(title);
    FileName->setEnabled(fileMode);
    File1->setEnabled(fileMode);
    // Cleared before the form is shown, or the "OK" of an earlier use would still count, since the
    // form object is kept.
    KeyCode->setCaption(QString());
    load();
    ut7showForm(*this, 1);
    if (KeyCode->caption() != QLatin1String("OK")) return QString();
    QString folder = DirName->caption();
    if (fileMode) {
        // Confirming without a name counts as a cancel. Whether the file exists is not checked, as
        // it may be one still to be written.
        if (FileName->text().isEmpty()) return QString();
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        return folder + FileName->text();
    }
    // "/a/b/" becomes "/a/b", while "/" is kept.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

FileForm& fileForm()
{
    // The QPointer turns null if the form is destroyed elsewhere, and the next call then builds a
    // new one.
    if (!g_chooser) g_chooser = new FileForm();
    return *g_chooser;
}
