/*
 * Runs modal Qt boxes from the dialog's stored settings and writes the user's choice back into the
 * same fields. Each show call first offers the request to the script hook; without one it builds
 * the Qt box, and the two file calls share one routine. Every outcome passes through finish, which
 * keeps the cancelled state in step with the returned value. Fields are written only after
 * acceptance, so a cancelled Qt box leaves them alone.
 */
#include "platform/forms/commondialog.h"

#include "platform/forms/form.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace forms {

// Static, so one hook serves every dialog in the process until it is reset to empty.
std::function<bool(CommonDialog&, CommonDialog::Box)> CommonDialog::script;

std::vector<FileFilter> parseFileFilter(const QString& filter)
{
    std::vector<FileFilter> r;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over description and pattern pairs: "A|*.a;*.b|B|*.c" splits into four parts and
    // yields two entries. A last part without a partner is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i].trimmed();
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty()) f.patterns << t;
        }
        if (!f.patterns.isEmpty()) r.push_back(f);
    }
    return r;
}

CommonDialog::CommonDialog(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
}

QString CommonDialog::fileTitle() const { return QFileInfo(fileName_).fileName(); }

bool CommonDialog::finish(bool ok)
{
    cancelled_ = !ok;
    return ok;
}

bool CommonDialog::fileBox(bool save)
{
    // names and filters stay parallel, so one index serves both. Entries dropped by the parser
    // take no number in filterIndex_.
    const std::vector<FileFilter> filters = parseFileFilter(filter_);
    QStringList names;
    for (const FileFilter& f : filters)
        names << QStringLiteral("%1 (%2)").arg(f.description, f.patterns.join(QLatin1Char(' ')));
    QFileDialog box(parentForm().window(), title_);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save                                     ? QFileDialog::AnyFile
                        : (flags_ & cdlFlags::FileMustExist) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    // The descriptions carry their patterns already; the box shows them as written.
    box.setOption(QFileDialog::HideNameFilterDetails, true);
    // Qt asks before overwriting by default, so the prompt is turned off unless the flag requests
    // it.
    box.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & cdlFlags::OverwritePrompt));
    box.setOption(QFileDialog::ReadOnly, false);
    if (!names.isEmpty()) {
        box.setNameFilters(names);
        // filterIndex_ counts from 1; an out-of-range value leaves the box on its own default
        // filter.
        const int i = filterIndex_ - 1;
        if (i >= 0 && i < names.size()) box.selectNameFilter(names[i]);
    }
    if (!defaultExt_.isEmpty()) box.setDefaultSuffix(defaultExt_);
    const QFileInfo current(fileName_);
    if (!initDir_.isEmpty())
        box.setDirectory(initDir_);
    else if (!fileName_.isEmpty() && current.dir().exists())
        box.setDirectory(current.dir());
    // Only the bare name is selected, so a folder in fileName_ does not override initDir_.
    if (!fileName_.isEmpty()) box.selectFile(current.fileName());
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return finish(false);
    fileName_ = box.selectedFiles().first();
    // The box may give the filter back without its patterns: the longest description
    // it begins with names it.
    const QString chosen = box.selectedNameFilter();
    // An exact match wins at once. Otherwise, with "Text" and "Text files" both fitting "Text
    // files", the longer one is kept whatever their order.
    int best = -1;
    for (int i = 0; i < int(filters.size()); ++i) {
        if (chosen == names[i]) {
            best = i;
            break;
        }
        if (chosen.startsWith(filters[size_t(i)].description)
            && (best < 0 || filters[size_t(i)].description.size() > filters[size_t(best)].description.size()))
            best = i;
    }
    filterIndex_ = best + 1;
    // No match leaves best at -1, giving 0, which is raised to the first filter.
    if (filterIndex_ < 1) filterIndex_ = 1;
    return finish(true);
}

bool CommonDialog::showOpen()
{
    if (script) return finish(script(*this, Box::Open));
    return fileBox(false);
}

bool CommonDialog::showSave()
{
    if (script) return finish(script(*this, Box::Save));
    return fileBox(true);
}

bool CommonDialog::showPrinter()
{
    if (script) return finish(script(*this, Box::Printer));
    QPrinter printer;
    if (!printer_.isEmpty()) printer.setPrinterName(printer_);
    printer.setCopyCount(copies_);
    QPrintDialog box(&printer, parentForm().window());
    if (!title_.isEmpty()) box.setWindowTitle(title_);
    if (flags_ & cdlFlags::PrintSetup) box.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (box.exec() != QDialog::Accepted) return finish(false);
    printer_ = printer.printerName();
    copies_ = printer.copyCount();
    return finish(true);
}

bool CommonDialog::showColor()
{
    if (script) return finish(script(*this, Box::Color));
    const QColor c = QColorDialog::getColor(toQColor(color_), parentForm().window(), title_);
    // getColor reports a cancel as an invalid colour.
    if (!c.isValid()) return finish(false);
    color_ = fromQColor(c);
    return finish(true);
}

void CommonDialog::copyFrom(const Control& other)
{
    // Only the settings are copied; file name, colour, copies, printer and cancelled state stay
    // the target's own.
    Control::copyFrom(other);
    const auto& o = static_cast<const CommonDialog&>(other);
    title_ = o.title_;
    filter_ = o.filter_;
    filterIndex_ = o.filterIndex_;
    flags_ = o.flags_;
    defaultExt_ = o.defaultExt_;
    initDir_ = o.initDir_;
}

} // namespace forms
