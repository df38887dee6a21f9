#pragma once
// The report manager's start-up and end, its settings (section "Menedżer raportów" of
// the suite settings), the two code tables of text output, the texts of engine errors
// and the closing rules.

#include "platform/engine/c4.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

extern const QString kRp7Section; // "Menedżer raportów"
extern const QString kRp7Lines; // the default frame characters

struct Rp7Settings {
    bool printText = true; // TrybDrukowania
    bool previewText = true; // TrybPodglądu
    QString codeFile = QStringLiteral("POLSKA.INI"); // PolskieLitery
    QString previewFont = QStringLiteral("Courier New CE"); // CzcionkaPodglądu
    QString printerFont = QStringLiteral("Courier"); // CzcionkaDrukarki
    QString defaultPrinter; // DomyślnaDrukarka
    QString lines; // LinieTXT
    std::int32_t attributes = 7; // AtrybutyCRT
    std::int32_t bits = 4; // Menedżer
};
extern Rp7Settings rp7set;

// Event 161: reads the section, writing the defaults of the marked keys back at once,
// then builds the code tables. Event 162: writes it.
void rp7readSettings(const QString& iniFile);
void rp7writeSettings(const QString& iniFile);

// The 224 CP1250 bytes for the codes 32 to 255: the identity table and the Polish-letter
// table of the code-table file (a name without a folder lies in the program folder).
QByteArray rp7identityTable();
QByteArray rp7buildPolishTable(const QString& codeFile);
const QByteArray& rp7polishTable();
// Both code tables built again from the settings' code-table file.
void rp7codeTables();

// "Błąd <n>: <text>    <engine's description>".
QString rp7errorText(int number);
QString rp7errorLine(int number, const QString& description);
void rp7errorBox(int result); // the plain box with the engine's last error

// Manager state: 0 idle, 1 preparing, 2 printing, 3 preview hidden to run again, 4 closing.
std::int16_t rp7state();
void rp7setState(std::int16_t state);

// The closing rules: true when the program may end now (the caller ends it). Without ask
// the user's questions are taken as answered "Tak" (the queue dropped, the report in the
// making broken off).
bool rp7canClose(bool ask = true);

// Start-up (the nine steps) and the program's main.
void rp7install();
// The framework's modules of the report manager (the message boxes and the help balloons).
void rp7frameworkModules();
int rp7start();
int rp7main(int argc, char** argv);
// The program's CodeBase engine handle cell: 0 unless a report's engine is borrowed.
extern CODE4* rp7engineCell;
// The end procedure's work: the engine handle cell, the suite settings.
void rp7endSteps();
