#pragma once
// The folder list box (the folders from the root down to Path, then Path's
// subfolders) and the file list box (the files of Path that match Pattern).

#include "platform/forms/control.h"
#include "platform/forms/controls.h"

#include <QStringList>

class QListWidget;

namespace forms {

class DirListBox : public Control {
    Q_OBJECT
public:
    DirListBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    QString path() const { return path_; }
    // Sets the folder shown; raises Change. false (nothing changes) when the folder
    // does not exist.
    bool setPath(const QString& p);
    // The subfolders of Path.
    int listCount() const { return int(subs_.size()); }
    // -1 is Path itself, -2 its parent and so on up to the root; 0.. the subfolders.
    int listIndex() const;
    void setListIndex(int index);
    // The full path of an entry ("" outside the list).
    QString list(int index) const;
    void refresh();

protected:
    FORMS_CONTROL_SIBLING(DirListBox)

private:
    void fill();
    int rowOf(int index) const;
    QListWidget* list_;
    QString path_;
    QStringList chain_; // root .. Path
    QStringList subs_;
    bool quiet_ = false;
};

class FileListBox : public Control {
    Q_OBJECT
public:
    FileListBox(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    QString path() const { return path_; }
    // Raises PathChange; false when the folder does not exist.
    bool setPath(const QString& p);
    // Patterns separated by ";" ("*.vqr;*.txt"), matched case-insensitively.
    QString pattern() const { return pattern_; }
    void setPattern(const QString& p);
    // The current file's name ("" for none); setting it chooses that file.
    QString fileName() const;
    void setFileName(const QString& n);
    int listCount() const;
    int listIndex() const;
    void setListIndex(int index);
    QString list(int index) const;
    void refresh();

    std::function<void()> onPathChange;
    std::function<void()> onPatternChange;

protected:
    FORMS_CONTROL_SIBLING(FileListBox)

private:
    void fill();
    QListWidget* list_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    bool quiet_ = false;
};

} // namespace forms
