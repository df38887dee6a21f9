// The documents program as a real process from the suite manager: the fiscal keys read
// with their defaults and written back at the end into the settings file they were read
// from, a [MIRVA] redirect included.

#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_fixture.h"

using namespace doktest;

namespace {

class DokFiscalProcess : public DokProcessTest { };

TEST_F(DokFiscalProcess, FiscalKeysGoBackToTheFileTheyCameFrom)
{
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected);
        Station& s = station(redirected ? QStringLiteral("named") : QStringLiteral("own"));
        seed(s);
        const QString own = s.file(QStringLiteral("Solvshell.ini"));
        QString ini = own;
        if (redirected) {
            // The settings move to a file of their own; the program folder's names it.
            ini = s.file(QStringLiteral("stanowisko.ini"));
            if (QFileInfo::exists(own)) ASSERT_TRUE(QFile::rename(own, ini));
            ini::writeString(own, QStringLiteral("MIRVA"), QStringLiteral("Solvanta"), ini);
        }
        ini::writeString(ini, kDokSection, QStringLiteral("FisActive"), QStringLiteral("TAK"));
        ini::writeString(ini, kDokSection, QStringLiteral("FisPort"), QStringLiteral("7"));
        ini::writeString(ini, kDokSection, QStringLiteral("DrukarkaFiskalna"), QStringLiteral("2"));
        s.start();
        ASSERT_TRUE(s.up());
        EXPECT_TRUE(s.endBySuite());
        EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("FisActive")), QStringLiteral("TAK"));
        EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("FisPort")), QStringLiteral("1"));
        EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("FisParams")), QStringLiteral("3"));
        EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("DrukarkaFiskalna")), QStringLiteral("2"));
        if (redirected) {
            for (const char* key : {"FisActive", "FisPort", "FisParams", "DrukarkaFiskalna"})
                EXPECT_TRUE(ini::readString(own, kDokSection, QString::fromLatin1(key)).isEmpty()) << key;
        }
    }
}

} // namespace
