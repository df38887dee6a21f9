// A second workstation for the tests of the users file: it works on the files of the
// folders it is given, one command a line on its standard input, and answers on its output.
// The login window and the rights window are driven by SUITE_FORM_SCRIPT, the boxes by
// SUITE_IB7_SCRIPT (every box unscripted is answered OK).
//
//   shell_host <program folder> <data folder>
//   load                 -> "load=<1|0>"           a4LoadUserFile
//   adduser <id>         -> "adduser"              a4AddUser
//   save                 -> "save=<result>"        a4SaveUserFile
//   stress <n> <prefix>  -> "stress retries=<k>"   n times: load, add a user, save (again
//                                                  from the load when another saved first)
//   watch <users>        -> "watch torn=<k> reads=<n>"  reads the file until it holds that
//                                                  many users; k reads that did not parse
//   as <id>              -> "as"                   the current user: <id> from the file
//   login                -> "login=<1|0> <id>"     a4Login
//   admin                -> "admin"                acf_ControlShow
//   boxes                -> "boxes <titles|...>"   the boxes shown so far
// The end procedure prints "appEnd" and ends the process with code 7.

#include "programs/Solvshell/AA_INIT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AccessControl.h"
#include "programs/Solvshell/PassFrm.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int usersIn(const a4UserFileImage& img)
{
    int n = 0;
    for (const a4UserEntry& u : img.users) n += !u.identifier.isEmpty();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    sh4Install([] {
        say(QStringLiteral("appEnd"));
        std::_Exit(7);
    });
    if (qEnvironmentVariableIsEmpty("SUITE_IB7_SCRIPT")) {
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
    } else {
        ib7seam::enabled(); // reads the script
    }
    cr7init(9);
    kb7init(9);
    fbm7load();
    a4setFolders(args[1], args[2]);
    a4setSettingsFile(args[1] + QStringLiteral("/Solvshell.ini"));
    a4SysDefaults();
    a4ReadAskPassword();

    QTextStream in(stdin);
    for (;;) {
        const QString line = in.readLine();
        if (line.isNull()) break;
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString a1 = line.section(QLatin1Char(' '), 1, 1);
        const QString a2 = line.section(QLatin1Char(' '), 2, 2);
        if (verb == QLatin1String("load")) {
            say(QStringLiteral("load=%1").arg(a4LoadUserFile(true) ? 1 : 0));
        } else if (verb == QLatin1String("adduser")) {
            a4AddUser(a1);
            say(QStringLiteral("adduser"));
        } else if (verb == QLatin1String("save")) {
            say(QStringLiteral("save=%1").arg(a4SaveUserFile()));
        } else if (verb == QLatin1String("stress")) {
            int retries = 0;
            const int n = a1.toInt();
            for (int i = 0; i < n; ++i) {
                for (;;) {
                    a4LoadUserFile(false);
                    a4AddUser(a2 + QString::number(i));
                    const int r = a4SaveUserFile();
                    if (r == A4_SAVED) break;
                    if (r != A4_SAVE_CHANGED) {
                        say(QStringLiteral("stress failed=%1").arg(r));
                        return 1;
                    }
                    ++retries;
                }
            }
            say(QStringLiteral("stress retries=%1").arg(retries));
        } else if (verb == QLatin1String("watch")) {
            const int wanted = a1.toInt();
            int torn = 0, reads = 0;
            for (int guard = 0; guard < 20000000; ++guard) {
                QFile f(a4userFilePath());
                if (!f.open(QIODevice::ReadOnly)) continue;
                const QByteArray bytes = f.readAll();
                ++reads;
                const a4UserFileImage img = a4parseUserFile(bytes);
                if (!img.good) {
                    ++torn;
                    continue;
                }
                if (usersIn(img) >= wanted) break;
            }
            say(QStringLiteral("watch torn=%1 reads=%2").arg(torn).arg(reads));
        } else if (verb == QLatin1String("as")) {
            QString id = a1, full, password, rights;
            a4FindUser(id, full, password, rights);
            a4User.USERNAME = id;
            a4User.USERFULLNAME = full;
            a4User.USERACCESS = rights;
            say(QStringLiteral("as"));
        } else if (verb == QLatin1String("login")) {
            const bool ok = a4Login(QString());
            say(QStringLiteral("login=%1 %2").arg(ok ? 1 : 0).arg(a4User.USERNAME));
        } else if (verb == QLatin1String("admin")) {
            acf_ControlShow();
            say(QStringLiteral("admin"));
        } else if (verb == QLatin1String("boxes")) {
            QStringList titles;
            for (const ib7seam::Box& b : ib7seam::boxes()) titles << b.title;
            say(QStringLiteral("boxes ") + titles.join(QLatin1Char('|')));
        } else {
            say(QStringLiteral("unknown ") + line);
        }
    }
    return 0;
}
