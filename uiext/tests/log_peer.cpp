// A second workstation that logs into the same Log: started over a data folder, it opens
// Log and answers "ready"; each line "write <n>" appends n rows "peer <i>" and answers "done".

#include "uiext/tests/log_host.h"

#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <QApplication>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    ib7seam::enable();
    a4User.USERNAME = QStringLiteral("PEER");
    logtest::startHost(QString::fromLocal8Bit(argv[1]));
    log4Enable(-9);
    dbHndl h = 0;
    std::cout << (logtest::openLog(h) > 0 ? "ready" : "no log") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        int n = 0;
        in >> cmd >> n;
        if (cmd != "write") break;
        for (int i = 1; i <= n; ++i) log4Write(QStringLiteral("peer %1").arg(i));
        std::cout << "done" << std::endl;
    }
    return 0;
}
