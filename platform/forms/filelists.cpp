/*
 * Shows folders and files in QListWidgets that fill() rebuilds from disk. DirListBox keeps the
 * full paths behind its rows in two lists, chain_ followed by subs_, and converts between widget
 * rows and indexes relative to the current folder; FileListBox needs only the names shown. In
 * both, a new path is made absolute, stored and listed before its event is raised, so handlers see
 * the new contents. The quiet_ flag holds back Click while the rows are rebuilt.
 */
#include "platform/forms/filelists.h"

#include "platform/forms/form.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>

namespace forms {

namespace {
QStringList sortedNames(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), listItemLess);
    return names;
}

// The absolute form of a folder path; empty when p names no folder.
QString folderPath(const QString& p)
{
    const QFileInfo fi(p);
    if (p.isEmpty() || !fi.isDir()) return QString();
    // Redundant parts go, so "/home/user/../user" and "/home/user" compare equal in the setPath()
    // methods; symbolic links are not resolved.
    return QDir(fi.absoluteFilePath()).absolutePath();
}
} // namespace

// --- DirListBox -------------------------------------------------------------------

DirListBox::DirListBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::DirListBox, name, index, container), list_(new QListWidget)
{
    setForeColor(sysColor::WindowText);
    setBackColor(sysColor::WindowBackground);
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!quiet_) fireClick();
    });
    QObject::connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
        const int row = list_->row(it);
        const int m = int(chain_.size());
        // The chain_ rows come first: with three of them, row 4 opens subs_[1].
        setPath(row < m ? chain_[row] : subs_.value(row - m));
    });
    attachWidget(list_, true);
    // An item view gets its mouse events on the viewport, not on the list widget itself.
    hookWidget(list_->viewport());
    move(0, 0, 1935, 1815);
    setPath(QDir::currentPath());
}

bool DirListBox::setPath(const QString& p)
{
    const QString canon = folderPath(p);
    if (canon.isEmpty()) return false;
    // The same folder is read again from disk but raises no Change.
    if (canon == path_) {
        refresh();
        return true;
    }
    path_ = canon;
    fill();
    fireChange();
    return true;
}

void DirListBox::refresh() { fill(); }

void DirListBox::fill()
{
    chain_.clear();
    QDir d(path_);
    // Each parent goes in front, so /home/user gives "/", "/home", "/home/user"; cdUp() fails at
    // the root and ends the loop.
    chain_.prepend(d.absolutePath());
    while (d.cdUp()) chain_.prepend(d.absolutePath());
    subs_.clear();
    const QStringList names = sortedNames(QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable));
    for (const QString& n : names) subs_.push_back(QDir(path_).absoluteFilePath(n));
    quiet_ = true;
    list_->clear();
    for (int i = 0; i < chain_.size(); ++i) {
        // The root has no file name, so its whole path is the label.
        const QString label = i == 0 ? chain_[i] : QFileInfo(chain_[i]).fileName();
        list_->addItem(QString(2 * i, u' ') + label);
    }
    for (const QString& s : subs_) list_->addItem(QString(2 * chain_.size(), u' ') + QFileInfo(s).fileName());
    // Path's own row, the last of the chain, becomes current, which makes listIndex() -1.
    list_->setCurrentRow(int(chain_.size()) - 1);
    quiet_ = false;
}

// With three folders in the chain, index -1 is row 2, -3 the root at row 0, and 0 the first
// subfolder at row 3.
int DirListBox::rowOf(int index) const { return int(chain_.size()) + index; }

int DirListBox::listIndex() const { return list_->currentRow() - int(chain_.size()); }

void DirListBox::setListIndex(int index)
{
    const int row = rowOf(index);
    // An index outside the list leaves the choice alone; a new row raises Click through
    // currentRowChanged.
    if (row < 0 || row >= list_->count() || row == list_->currentRow()) return;
    list_->setCurrentRow(row);
}

QString DirListBox::list(int index) const
{
    const int row = rowOf(index);
    const int m = int(chain_.size());
    if (row < 0) return QString();
    if (row < m) return chain_[row];
    return subs_.value(row - m);
}

// --- FileListBox ------------------------------------------------------------------

FileListBox::FileListBox(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::FileListBox, name, index, container), list_(new QListWidget)
{
    setForeColor(sysColor::WindowText);
    setBackColor(sysColor::WindowBackground);
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] {
        if (!quiet_) fireClick();
    });
    attachWidget(list_, true);
    hookWidget(list_->viewport());
    move(0, 0, 1935, 1815);
    path_ = QDir::currentPath();
    fill();
}

bool FileListBox::setPath(const QString& p)
{
    const QString canon = folderPath(p);
    if (canon.isEmpty()) return false;
    const bool changed = canon != path_;
    path_ = canon;
    fill();
    if (changed && onPathChange) detail::guarded(displayName(), onPathChange);
    return true;
}

void FileListBox::setPattern(const QString& p)
{
    const QString np = p.trimmed().isEmpty() ? QStringLiteral("*.*") : p.trimmed();
    // The comparison is case-sensitive, so "*.TXT" after "*.txt" refills the list and raises
    // PatternChange.
    if (np == pattern_) return;
    pattern_ = np;
    fill();
    if (onPatternChange) detail::guarded(displayName(), onPatternChange);
}

void FileListBox::refresh() { fill(); }

void FileListBox::fill()
{
    QStringList filters;
    for (const QString& f : pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        // "*.*" of the old platform also matches names without a dot.
        filters << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
    }
    const QStringList names = sortedNames(QDir(path_).entryList(filters, QDir::Files | QDir::Readable));
    quiet_ = true;
    // Clearing drops the current row and nothing is chosen again, so a refill leaves fileName()
    // empty.
    list_->clear();
    list_->addItems(names);
    quiet_ = false;
}

QString FileListBox::fileName() const
{
    const QListWidgetItem* it = list_->currentItem();
    return it ? it->text() : QString();
}

void FileListBox::setFileName(const QString& n)
{
    // Without a match the current choice stays.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text().compare(n, Qt::CaseInsensitive) == 0) {
            setListIndex(i);
            return;
        }
}

int FileListBox::listCount() const { return list_->count(); }
int FileListBox::listIndex() const { return list_->currentRow(); }

void FileListBox::setListIndex(int index)
{
    // Unlike in the folder list, an index out of range leaves no current row.
    if (index < -1 || index >= list_->count()) index = -1;
    if (index == list_->currentRow()) return;
    list_->setCurrentRow(index);
}

QString FileListBox::list(int index) const
{
    const QListWidgetItem* it = list_->item(index);
    return it ? it->text() : QString();
}

} // namespace forms
