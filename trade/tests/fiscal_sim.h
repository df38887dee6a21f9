#pragma once
// A fiscal printer simulator (df301_sim, fp600_sim) for a test: started as a process of
// its own, its port, its control lines and the commands it recorded.

#include "platform/testsupport/peer.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace fiscaltest {

// A printer simulator: its port, its control lines and the commands it recorded.
class Sim {
public:
    Sim(const char* exe, const QString& folder) : record_(folder + QStringLiteral("/record.txt"))
    {
        EXPECT_TRUE(p_.start(QString::fromUtf8(exe), {record_}));
        const QString line = p_.readLine().value_or(QString());
        EXPECT_TRUE(line.startsWith(QStringLiteral("port "))) << line.toStdString();
        slave_ = line.mid(5);
    }
    const QString& slave() const { return slave_; }
    void control(const QString& line) { ASSERT_EQ(p_.ask(line), QStringLiteral("ok")) << line.toStdString(); }
    // Everything recorded since the last clear (ENQ left out unless asked).
    QStringList commands(bool withEnq = false)
    {
        control(QStringLiteral("sync"));
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (withEnq || l != QLatin1String("ENQ")) out << l;
        return out;
    }
    void clear()
    {
        control(QStringLiteral("sync"));
        QFile(record_).resize(0);
    }

private:
    QString record_;
    QString slave_;
    testsupport::PeerProcess p_;
};

} // namespace fiscaltest
