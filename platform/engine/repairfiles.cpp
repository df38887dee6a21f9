#include "platform/engine/repairfiles.h"

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/lock.h"
#include "platform/text/winpath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace repairfiles {

namespace {

// Removals and renames go through the engine, which refuses them while a program holds
// the file open.
int removeFile(const QString& path) { return engine::removeFile(QFile::encodeName(path).toStdString()); }
int renameFile(const QString& from, const QString& to)
{
    return engine::renameFile(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString());
}
bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

} // namespace

ExchangeHold::ExchangeHold(const QString& tmpPath)
{
    if (tmpPath.isEmpty()) return;
    fd_ = ::open(QFile::encodeName(tmpPath).constData(), O_RDWR | O_CLOEXEC);
    // Another program putting a stopped rebuild right holds the byte for a moment.
    if (fd_ >= 0 && engine::waitLock(fd_, kExchangeByte, 1, true) != 0) release();
}

void ExchangeHold::release()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool placeNew(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a link fails on a file that exists.
    if (::link(a.constData(), b.constData()) != 0) return false;
    ::unlink(a.constData());
    return true;
}

Mended mend(const QString& folder, const QString& name, const QString& memoExtension, const QString& baseDir)
{
    const auto at = [&](const QString& file) { return winpath::resolve(folder + file, baseDir); };
    const QString tmp = at(QStringLiteral("TMP_REP.DBF"));
    const QString tmpMemo = at(QStringLiteral("TMP_REP.") + memoExtension);
    // A living rebuild in the middle of its exchange holds its new table's byte until the
    // table is in its place: that is waited for (a few renames), and what is found then
    // is whole or left by a rebuild that died. The byte stays held here while the files
    // are put right, so that two programs never put the same backup back at once.
    const ExchangeHold exchange(isFile(tmp) ? tmp : QString());
    const QString file = at(name + QStringLiteral(".DBF"));
    const QString memo = at(name + QLatin1Char('.') + memoExtension);
    const QString bck = at(name + QStringLiteral(".BCK"));
    const QString bct = at(name + QStringLiteral(".BCT"));
    // The engine finds a table's memo beside the table's file under the same name: the
    // memo put back takes the name the table is put back under (files named in other
    // letters on disk come back under the name asked for).
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const bool smallExtension = dot >= 0 && dot + 1 < file.size() && file.at(dot + 1).isLower();
    const QString memoBeside
        = file.left(dot) + QLatin1Char('.') + (smallExtension ? memoExtension.toLower() : memoExtension.toUpper());
    Mended m;
    m.backup = bck;
    m.unfinished = tmp;
    if (!isFile(file) && isFile(bck)) {
        // The memo that belongs to the backup: its own .BCT when it was moved, else the
        // one under the real name, unless the backup has no memo (then that one is the
        // new table's).
        QFile head(bck);
        char version = 0;
        const bool backupMemo = head.open(QIODevice::ReadOnly) && head.getChar(&version)
            && static_cast<std::uint8_t>(version) == engine::fmt::dbf::kVersionMemo;
        head.close();
        bool memoOk = true;
        if (isFile(bct)) {
            if (isFile(memo)) removeFile(memo);
            memoOk = renameFile(bct, memoBeside) == 0;
        } else if (!backupMemo && isFile(memo)) {
            removeFile(memo);
        } else if (backupMemo && isFile(memo) && memo != memoBeside) {
            memoOk = renameFile(memo, memoBeside) == 0;
        }
        m.restored = memoOk && placeNew(bck, file);
    }
    // A rebuild under way elsewhere holds the file open: the removal is refused then.
    if (isFile(tmp) && removeFile(tmp) == 0) {
        if (isFile(tmpMemo)) removeFile(tmpMemo);
        m.removedUnfinished = true;
    }
    return m;
}

} // namespace repairfiles
