#pragma once
// The real report manager for a test whose program prints through its own print command:
// the report manager's program (with the shared libraries it finds beside itself) placed in
// a program folder with the build's shipped definitions in its RAPORTY and SYSTEM, its
// settings naming the test's data folder, started as a process of its own on a socket
// folder of the test's, its message boxes logged and answered. Its one printer is the PDF
// printer of a machine without a print queue: each job, a text printout too (drawn in the
// graphic font), goes to the PDF file "reportdesk-N.pdf" of its local folder, read back
// with pdftotext.
//
//   ddetest::RealReportDesk desk;
//   ASSERT_TRUE(desk.start(REPORTDESK_EXE, programFolder, dataFolder));
//   ... the program's print command ...
//   const QString page = desk.printed(1);

#include "platform/dde/dde.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace ddetest {

class RealReportDesk {
public:
    RealReportDesk() = default;
    RealReportDesk(const RealReportDesk&) = delete;
    RealReportDesk& operator=(const RealReportDesk&) = delete;
    ~RealReportDesk()
    {
        if (process_.running()) process_.kill();
        if (oldRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }

    // Places and starts the manager in `programFolder`, over the tables and indexes of
    // `dataFolder` (empty: the settings file the folder holds, as an installation's), with
    // the workstation's local folder (its work tables; empty: one of the manager's own);
    // true once it serves its topic.
    bool start(const QString& exe, const QString& programFolder, const QString& dataFolder,
               const QString& localFolder = QString())
    {
        if (!run_.isValid()) return false;
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        folder_ = QDir(programFolder).absolutePath() + QLatin1Char('/');
        const QDir bin = QFileInfo(exe).absoluteDir();
        for (const QString& f : bin.entryList({QStringLiteral("reportdesk"), QStringLiteral("*.so")}, QDir::Files))
            if (!place(bin.filePath(f), folder_ + f)) return false;
        for (const char* sub : {"RAPORTY", "SYSTEM"}) {
            const QString name = QString::fromLatin1(sub);
            if (!QDir(folder_).mkpath(name)) return false;
            const QDir from(bin.filePath(name));
            for (const QString& f : from.entryList({QStringLiteral("*.vqr")}, QDir::Files))
                if (!QFileInfo::exists(folder_ + name + QLatin1Char('/') + f)
                    && !place(from.filePath(f), folder_ + name + QLatin1Char('/') + f))
                    return false;
        }
        if (!QDir(folder_).mkpath(QStringLiteral("DRUKI"))) return false;
        local_ = localFolder.isEmpty() ? folder_ + QStringLiteral("DRUKI/")
                                       : QDir(localFolder).absolutePath() + QLatin1Char('/');
        if (dataFolder.isEmpty()) {
            // The installation's own settings: its local folder takes the printouts.
            QFile ini(folder_ + QStringLiteral("Solvshell.ini"));
            if (!ini.open(QIODevice::ReadOnly)) return false;
            for (const QString& line : cp1250::toUnicode(ini.readAll()).split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("KatalogLokalny=")))
                    local_
                        = QDir::cleanPath(
                              line.section(QLatin1Char('='), 1).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/')))
                        + QLatin1Char('/');
        } else if (!write(
                       folder_ + QStringLiteral("Solvshell.ini"),
                       cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n"
                                                          "KatalogLokalny=%2\\\r\n")
                                               .arg(QDir(dataFolder).absolutePath(), QDir::cleanPath(local_))))) {
            return false;
        }
        if (!write(folder_ + QStringLiteral("DRUKI/boxes.txt"), QByteArray("OK\n"))) return false;
        if (!process_.start(folder_ + QStringLiteral("reportdesk"), {},
                            {QStringLiteral("REPORTDESK_PRINTERS=PDF"),
                             QStringLiteral("SUITE_IB7_SCRIPT=") + folder_ + QStringLiteral("DRUKI/boxes.txt"),
                             QStringLiteral("SUITE_IB7_LOG=") + boxesLog()}))
            return false;
        const QString topic = dde::socketPath(QStringLiteral("reportdesk"), QStringLiteral("DDETalk"));
        return forms::testing::waitUntil([&] { return dde::probeServer(topic, 1000).isOk(); }, 120000);
    }

    QString programFolder() const { return folder_; }
    QString pdfFile(int n) const { return local_ + QStringLiteral("reportdesk-%1.pdf").arg(n); }
    // The text of the n-th printout once its file is written ("" when none came, or the
    // manager showed a box instead).
    QString printed(int n) const
    {
        QString page;
        forms::testing::waitUntil(
            [&] {
                if (!QFileInfo::exists(pdfFile(n))) return !boxes().empty();
                page = pdfText(pdfFile(n));
                return !page.trimmed().isEmpty();
            },
            120000);
        return page;
    }
    // The manager's message boxes so far, as its log writes them.
    QString boxesLog() const { return folder_ + QStringLiteral("DRUKI/boxes.log"); }
    std::vector<ib7seam::Box> boxes() const { return ib7seam::readLog(boxesLog()); }
    QString boxesText() const
    {
        QFile f(boxesLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return QString();
        // The reader writes the type's ligatures as single letters.
        return QString::fromUtf8(p.readAllStandardOutput())
            .replace(QChar(0xFB01), QLatin1String("fi"))
            .replace(QChar(0xFB02), QLatin1String("fl"));
    }

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // A hard link where the file system allows it, a copy elsewhere.
    static bool place(const QString& from, const QString& to)
    {
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
        return QFile::copy(from, to) && QFile(to).setPermissions(QFile(from).permissions());
    }

    QTemporaryDir run_;
    QByteArray oldRuntime_;
    QString folder_, local_;
    testsupport::PeerProcess process_;
};

} // namespace ddetest
