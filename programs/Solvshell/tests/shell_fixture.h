#pragma once
// Shared set-up of the suite manager's tests: a program folder and a data folder in a
// temporary folder, fresh account state, the message box and the modal windows scripted,
// a hook that passes the windows' commands on as the suite manager's hook does, and the
// outside reader and writer of the two files (userfiles.py).

#include <QApplication>
#include <QWidget>

#include "programs/Solvshell/AA_INIT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AccessControl.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/T3_USER.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace shelltest {

// The key the outside writer uses for files of the previous format.
inline const QString kTestKey = QStringLiteral("TestKey-0123456789x");

class ShellTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog, data;
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(dir.isValid());
        prog = dir.filePath(QStringLiteral("prog"));
        data = dir.filePath(QStringLiteral("dane"));
        QDir().mkpath(prog);
        QDir().mkpath(data);
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        passFrmResetForTests();
        a4resetForTests();
        a4User = a4UserRecord{};
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        sh4Install([this] { ++ends; });
        ib7seam::enable();
        fr7seam::enable();
        cr7init(9);
        kb7init(9);
        fbm7setPictureFolder(QString());
        fbm7load();
        a4setFolders(prog, data);
        a4setSettingsFile(prog + QStringLiteral("/Solvshell.ini"));
    }

    void TearDown() override
    {
        passFrmResetForTests();
        forms::testing::processEvents();
    }

    QString usersPath() const { return data + QStringLiteral("/Users.dbf"); }
    QString sysPath() const { return prog + QStringLiteral("/targos.sys"); }

    // Runs the outside reader or writer; its standard output.
    static QString py(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(USERFILES_PY)} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QJsonObject pyJson(const QStringList& args) { return QJsonDocument::fromJson(py(args).toUtf8()).object(); }
    // Writes a users file of the previous format with the test key, and makes the test key
    // the scrambler's.
    void writeOldUsers(const QString& json, const QString& path = QString())
    {
        useTestKey();
        py({QStringLiteral("users"), path.isEmpty() ? usersPath() : path, kTestKey, json});
    }
    void useTestKey()
    {
        ut7iniPut(QStringLiteral("Solvanta"), QStringLiteral("KluczUżytkowników"), kTestKey, a4settingsFile());
        a4scrKeyFromSettings(a4settingsFile());
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The Administrator of a fresh installation (as the set-up entry writes him).
    void install(const QString& id, const QString& password)
    {
        a4AdminId = id;
        a4AdminPassword = a4HashPassword(password);
        ASSERT_EQ(a4WriteSysFile(false), 0);
        a4AdminId.clear();
        a4AdminPassword.clear();
        a4SysDefaults();
        ASSERT_EQ(a4AdminId, id);
    }

    // A users file of three groups and four users, saved through the suite's own code.
    void standardUsers()
    {
        a4LoadUserFile(false); // no file: the Administrator alone
        a4AddGroup(QStringLiteral("Sprzedawcy"));
        a4Groups.back().description = QStringLiteral("Sprzedaż w sklepie");
        for (int r : {20, 21, 22, 45, 50, 6}) a4Groups.back().rights[size_t(r - 1)] = true;
        a4AddUser(QStringLiteral("Kowalski"));
        a4Users.back().fullName = QStringLiteral("Jan Kowalski");
        a4SetPassword(QStringLiteral("Kowalski"), QStringLiteral("tajne1"));
        a4AddUser(QStringLiteral("NOWAK"));
        a4Users.back().fullName = QStringLiteral("Zofia Nowak-Żółć");
        a4AddGroup(QStringLiteral("Magazyn"));
        for (int r : {1, 3, 20, 26}) a4Groups.back().rights[size_t(r - 1)] = true;
        a4AddUser(QStringLiteral("Wiśniewski"));
        a4SetPassword(QStringLiteral("Wiśniewski"), QStringLiteral("  Ąbcde  "));
        ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    }

    // The current user as the login makes him from the file.
    void actAs(const QString& id)
    {
        QString found = id, full, password, rights;
        ASSERT_TRUE(a4FindUser(found, full, password, rights)) << id.toStdString();
        a4User.USERNAME = found;
        a4User.USERFULLNAME = full;
        a4User.USERACCESS = rights;
    }

    static QStringList boxTitles()
    {
        QStringList t;
        for (const ib7seam::Box& b : ib7seam::boxes()) t << b.title;
        return t;
    }
};

} // namespace shelltest
