/*
 * Passes the hand-over file's path to run() and exits with its code.
 */
#include "programs/memolift/lift.h"

#include "platform/system/sysinfo.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return memolift::run(sysinfo::windowsFolder() + QLatin1String(memolift::kHandOverName));
}
