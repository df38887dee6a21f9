#pragma once
// The conversion log "Przebieg konwersji": one line a step, each after the time "HH:mm",
// at the right edge of the screen. Closing it during the conversion only closes it (the
// next line opens it again, empty); once the conversion has finished it ends the program.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class LogForm : public forms::Form {
public:
    LogForm();
    forms::TextBox* Text1;

    void AddLog(const QString& text);
    void ShowLog();
    void ClearLog();
};

LogForm& logForm();
// A line into the log (LogForm::AddLog).
void upgLog(const QString& text);
void logFormResetForTests();
