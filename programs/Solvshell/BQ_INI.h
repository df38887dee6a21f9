#pragma once
// The suite manager's settings reader and writer: the settings file (Solvshell.ini of the
// program folder, or the file its redirect names), the folders and the two data commands,
// and the trading profile of Common.ini in the data folder.
//
//   ini4setProgramFolder(folder);   // before the start (by default the executable's folder)
//   ini4ReadShell();                // at start: events 160, 161 and 163 reach the hook
//   ini4SaveShell();                // at the end: event 162 reaches the hook

#include <QString>
#include <cstdint>

// What the reader found, for the rest of the program. Folders end with "\" once read.
struct ini4ShellState {
    QString path; // the settings file in use (after the redirect)
    QString section; // the redirect's section ("MIRVA")
    QString key; // the redirect's key ("Solvanta")
    QString own; // the program's own section ("SOLVANTA")
    QString idLan;
    QString mainFolder, dataFolder, indexFolder, localFolder, reportsFolder;
    QString archiveCommand, restoreCommand;
    std::int16_t typAplikacji = 0;
    QString x, y, width, height; // read, not used by the suite manager
};
extern ini4ShellState ini4;

// The suite manager's description text: its own settings section and the bar's caption.
inline constexpr const char* kShellDescription = "SOLVANTA";

void ini4setProgramFolder(const QString& folder);
// The program folder as a POSIX path (no trailing separator).
QString ini4programFolder();
// The folder of the settings as written (program folder + "\").
QString ini4programFolderText();
// A folder text of the settings ("C:\DANE\", "/x/prog\DANE\") as a POSIX path.
QString ini4posix(const QString& folder);

void ini4ReadShell();
void ini4SaveShell();
// TypAplikacji from Common.ini of the data folder (not written back).
void ini4ReadTypAplikacji();
// TypAplikacji as it is written: the number's text, a leading blank when not below 0.
QString ini4typText();
