/*
 * Asks the system afresh on each call for the user, the host and the settings folder, with a
 * substitute where the lookup gives nothing.
 */
#include "platform/system/sysinfo.h"

#include <QDir>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

namespace sysinfo {

QString userName()
{
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name)
        return QString::fromLocal8Bit(res->pw_name);
    // Without an account entry the variable serves, and after it the numeric user id, so the
    // result is not empty.
    QString u = qEnvironmentVariable("USER");
    return u.isEmpty() ? QString::number(::geteuid()) : u;
}

QString computerName()
{
    char buf[256] = {};
    // The last byte is held back and stays zero, so a name cut to fit is still terminated.
    if (::gethostname(buf, sizeof buf - 1) != 0) return QStringLiteral("localhost");
    QString h = QString::fromLocal8Bit(buf);
    qsizetype dot = h.indexOf(QLatin1Char('.'));
    return dot > 0 ? h.left(dot) : h;
}

QString windowsFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    // cleanPath strips a trailing slash, so the promised one is added after it.
    const QString folder = QDir::cleanPath(config + QStringLiteral("/solvanta")) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

} // namespace sysinfo
