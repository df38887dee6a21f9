#pragma once
// The status strip: a narrow window at the top or the bottom of the screen while a report
// is prepared or printed, with the report's title (Opis) and the page reached (Strona).
// The Menedżer bits: 1 at the bottom, 2 of minimal size, 4 topmost. It never takes the
// focus. Its hidden box TextEvent takes the report engine's requests while a report is
// generated: each request written into it is answered before the write returns, and the
// box reads "?" between requests.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <cstdint>

class PrintFrm : public forms::Form {
public:
    PrintFrm();

    forms::Label* Opis;
    forms::Label* Strona;
    forms::TextBox* TextEvent;
    // The state's picture: 0 a report prepared, 1 a report sent to the printer.
    forms::Image* Obraz[2];

    void pokaz(int bits, const QString& title);
    void setStrona(int page);
    // The pointer and the picture of the manager state (the hourglass and a picture in
    // states 1 and 2, the pointer alone and no picture otherwise).
    void setAction(int state);
    void schowaj();
};

PrintFrm& printFrm();

class CReportEngine;
// The engine's request sink: the request goes into TextEvent, whose change answers it.
void rp7requestSink(CReportEngine& engine, const char* request);
// One request (the change of TextEvent).
void TextEvent_Change();
// The running total of the requests answered since the program started: their count and
// the time spent on them, in nanoseconds.
void rp7requestTotal(std::int64_t* count, std::int64_t* nanoseconds);
