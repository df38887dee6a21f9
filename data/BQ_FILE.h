#pragma once
// The file layer's settings: where the suite settings file is, the folders of data,
// indexes, reports, system files and the workstation's temporary files, the
// workstation name, the data set's trading profile, the backup and restore commands,
// the help-balloon delay and the main window's placement. Read once at start-up by
// fl4readIni, written back (placement and status) by fl4writeWindow at the end.
//
// Folders are kept as the suite writes them: Windows-style text ending with a
// backslash; winpath::toPosix/resolve turn them into paths when a file is opened.

#include <QString>
#include <cstdint>

namespace forms { class Form; }

struct fl4Settings {
    QString iniPath;            // the settings file in use (after the redirect)
    QString systemSection = QStringLiteral("MIRVA");
    QString suiteSection = QStringLiteral("Solvanta");
    QString ownSection;         // the program's description text
    QString mainFolder;
    QString dataFolder;
    QString indexFolder;
    QString reportsFolder;
    QString systemFolder;
    QString localFolder;
    QString restoreCommand;
    QString backupCommand;
    int tradingProfile = 0;
    bool publisherProfile = false;   // bit 1 of the trading profile
    bool secondProfile = false;      // bit 8
    QString workstation;
    int winX = 0, winY = 0, winWidth = 0, winHeight = 0;
    int winStyle = 0;                // 0 normal, 2 maximised
    int balloonDelay = 0;            // ms; 0 or less: balloons off
    QString branchId = QStringLiteral("B");
};

// How a program's build reads its settings (the maintenance programs differ).
struct fl4Options {
    bool normaliseStyle = true;           // a stored style other than 0 and 2 becomes 0
    bool capBalloonDelay = true;          // at most 5000 ms
    bool profileFromSettingsFile = false; // TypAplikacji from the settings file, not Common.ini
    QString suiteSection = QStringLiteral("Solvanta");
};

extern fl4Settings fl4;

// The program folder (the folder of the running executable unless set) with a
// trailing separator, and the program's own section (its description text).
void fl4setProgramFolder(const QString& folder);
QString fl4programFolder();
void fl4setOptions(const fl4Options& options);
// The main window whose placement fl4writeWindow stores.
void fl4setMainWindow(forms::Form* form);

void fl4readIni();
void fl4writeWindow();
void fl4writeStatus(const QString& text);
