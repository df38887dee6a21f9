// The set-up entry of an installation: writes the first settings file targos.sys of a
// program folder with the Administrator's identifier and password, given once on the
// standard input (two lines: identifier, then password), so that the password never
// stands in a command line or a file in the clear.
//
//   printf 'ADMIN\nsecret\n' | Solvsetup /opt/solvanta
//
// The scrambler key comes from the folder's Solvshell.ini (or the file its redirect
// names), as in the suite manager. An existing targos.sys is kept: the account it holds
// may have been changed since the installation. Exit codes: 0 written, 1 write failed,
// 2 bad input, 3 targos.sys exists already.

#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/T3_USER.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: Solvsetup <program folder>  (identifier and password on standard input)\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "Solvsetup: %s is not a folder\n", qPrintable(folder));
        return 2;
    }
    // No window: every box the writer would show is answered at once and printed.
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);

    a4setFolders(folder, folder);
    QString settings = QDir(folder).filePath(QStringLiteral("Solvshell.ini"));
    const QString redirect = ut7iniGet(QStringLiteral("MIRVA"), QStringLiteral("Solvanta"), QString(), settings);
    if (!redirect.isEmpty()) settings = redirect;
    a4setSettingsFile(settings);
    a4scrKeyFromSettings(settings);
    if (QFileInfo::exists(a4sysFilePath())) {
        std::fprintf(stderr, "Solvsetup: %s exists already and is kept\n", qPrintable(a4sysFilePath()));
        return 3;
    }

    QTextStream in(stdin);
    const QString identifier = in.readLine().trimmed();
    const QString password = in.readLine();
    if (identifier.isEmpty() || password.size() < 5) {
        std::fprintf(stderr, "Solvsetup: an identifier and a password of at least 5 characters are needed\n");
        return 2;
    }
    bool ok = true;
    a4AdminId = identifier;
    a4AdminPassword = a4HashPassword(password, &ok);
    a4AskPassword = true;
    const int result = ok ? a4WriteSysFile(false) : 1;
    for (const ib7seam::Box& b : ib7seam::boxes())
        std::fprintf(stderr, "Solvsetup: %s\n", qPrintable(b.title + QLatin1Char(' ') + b.description));
    return result == 0 ? 0 : 1;
}
