#pragma once
// The fiscal printer interface: the fiscal settings, the choice of the printer driver by
// the device type (1 a DF-301 compatible printer, DF301; 2 an FP-600 compatible printer,
// FP600) and the forwarding of every operation to it, the rule that decides whether a
// receipt is fiscalised and its fiscalised mark (switch 13 of the document's FLAGS), the
// special-functions window Specjalna and the Polish-letter conversions of the drivers.
// Everything runs on the user-interface thread, synchronously.
//
//   fis__ReadIni();                                   // FisActive, FisPort, FisParams
//   fis__SetDevice(2);                                // the FP-600 driver
//   if (fis__TestPort(fisSettings.port)) ...          // the printer answers
//   if (fis__PrintParagon(rec, fisSettings.params, false, paid) != 0) ...   // fiscalised

#include "data/Money.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace forms {
class Control;
class Form;
} // namespace forms
namespace serial {
class Port;
} // namespace serial

// The fiscal keys as held (FisActive, FisPort, FisParams: bit 1 ask before fiscalising,
// bit 2 open the cash drawer automatically).
struct FisSettings {
    bool active = false;
    int port = 1;
    int params = 3;
};
extern FisSettings fisSettings;

// The special functions of the current device: (key text, button caption), filled by
// the driver before the window Specjalna is shown.
extern std::vector<std::pair<QString, QString>> fisSpecialList;

// One line of a receipt as the document holds it.
struct FisLine {
    std::int32_t poz = 0;
    QString name;
    QString unit;
    Money quantity;
    std::int16_t vat = 0; // the VAT slot
    Money net; // the net unit price
    QString flags; // the line's FLAGS: its first digit corrects the gross price by a grosz
};
// A receipt to print: what the drivers take from the document.
struct FisReceipt {
    QString operatorName;
    QString number;
    Money discount; // percent
    Money gross; // the document's SBRUTTO
    std::vector<FisLine> lines;
};
// The gross unit price of a line: the net price with VAT, corrected by +0.01 (bit value 1
// of the first digit of FLAGS) or else -0.01 (bit value 2).
Money fis__GrossPrice(const FisLine& line);

void fis__ReadIni();
void fis__WriteIni();
// The previous device type; a type above 0 that differs closes the current port and
// selects it (0 or less only asks).
std::int16_t fis__SetDevice(std::int16_t type);
void fis__SetComm(forms::Control* serialControl);
bool fis__IsActive();
int fis__IsOpen();
void fis__OpenPort(int port);
void fis__ClosePort();
bool fis__TestPort(int port);
// -1 when the receipt was printed and marked fiscalised; 0 when not.
int fis__PrintParagon(std::int32_t documentRec, int options, bool repeatAllowed, Money paid);
int fis__OpenDrawer();
void fis__ShowClock(bool show);
void fis__SpecialMenu();
// DF-301 only: an empty text is filled with the device time (yyyymmddhhmi, true when
// read); a text of that form sets the clock.
bool fis__Clock(QString& text);
int fis__DisplayText(const QString& text);
int fis__CashIn(Money amount);
int fis__CashOut(Money amount);
void fis__ToDialog(forms::Form& printSettings);
void fis__FromDialog(forms::Form& printSettings);
// A pause on the tick counter without processing window events.
void fis__Wait(int ms);
QByteArray fis__ToMazovia(const QString& text);
QByteArray fis__ToCp852(const QString& text);

// The module's port, handed to the drivers.
serial::Port& fis__Port();
// The device path of COM n (the settings file's [Solvanta] COMn, else /dev/ttyS<n-1>).
QString fis__DevicePath(int port);
// A plain box of the drivers (the suite's message box).
void fis__PlainBox(const QString& text);
// The box that names the receipt line the printer refused (its position and goods name).
void fis__RefusedLineBox(const FisLine& line);
// After a receipt: the warning, with a beep, when the sum the printer was given is not the
// document's.
void fis__CheckPrintedSum(Money printed, Money document);

void fis__ResetForTests();
