#pragma once
// CommonDialog: the standard boxes to open and save a file, to set up the printer
// and to choose a colour. It shows nothing until one of the Show calls, which are
// modal and answer false when the user cancelled (the box's values then stay as
// they were).
//
// The filter is the classic pipe list: "Obrazy (*.jpg;*.gif)|*.jpg;*.gif|Wszystkie|*.*",
// description and patterns in turn; FilterIndex counts from 1.
//
// Tests (and other seams where a person would answer) set CommonDialog::script: it is
// called in place of the box with the kind of box and answers as the user would,
// setting FileName, Color ... on the dialog and returning false for a cancel.

#include "platform/forms/control.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace forms {

namespace cdlFlags {
// File boxes.
constexpr int ReadOnly = 0x1, OverwritePrompt = 0x2, HideReadOnly = 0x4, NoChangeDir = 0x8, PathMustExist = 0x800,
              FileMustExist = 0x1000;
// Printer box.
constexpr int PrintSetup = 0x40;
} // namespace cdlFlags

struct FileFilter {
    QString description;
    QStringList patterns; // "*.jpg", "*.gif"
};

// The entries of a classic filter text; a description without patterns is dropped.
std::vector<FileFilter> parseFileFilter(const QString& filter);

class CommonDialog : public Control {
    Q_OBJECT
public:
    enum class Box { Open, Save, Printer, Color };

    CommonDialog(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    QString dialogTitle() const { return title_; }
    void setDialogTitle(const QString& t) { title_ = t; }
    QString filter() const { return filter_; }
    void setFilter(const QString& f) { filter_ = f; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int i) { filterIndex_ = i; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& f) { fileName_ = f; }
    // The name alone, without its folder (after a Show).
    QString fileTitle() const;
    QString initDir() const { return initDir_; }
    void setInitDir(const QString& d) { initDir_ = d; }
    QString defaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& e) { defaultExt_ = e; }
    int flags() const { return flags_; }
    void setFlags(int f) { flags_ = f; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    int copies() const { return copies_; }
    void setCopies(int n) { copies_ = n < 1 ? 1 : n; }
    // The printer chosen in the last printer box (empty: the default printer).
    QString printerName() const { return printer_; }
    void setPrinterName(const QString& p) { printer_ = p; }
    // Whether the last Show was cancelled.
    bool cancelled() const { return cancelled_; }

    bool showOpen();
    bool showSave();
    bool showPrinter();
    bool showColor();

    static std::function<bool(CommonDialog& dialog, Box box)> script;

protected:
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new CommonDialog(*form_, name(), index, container_); }

private:
    bool fileBox(bool save);
    bool finish(bool ok);
    QString title_;
    QString filter_;
    int filterIndex_ = 1;
    QString fileName_;
    QString initDir_;
    QString defaultExt_;
    int flags_ = 0;
    Color color_ = rgb(0, 0, 0);
    int copies_ = 1;
    QString printer_;
    bool cancelled_ = false;
};

} // namespace forms
