#pragma once
// The small choice window of the import: the issuing or the other warehouse of the
// document being created (PokazMag), or the kind of document to create of the imported
// one (PokazDoks). A list with a label above it, OK and Anuluj; Enter acts as OK.
//
//   const std::int32_t idm = ImMagFrm::PokazMag("Proszę wybrać z listy &magazyn ...");
//   const QString kind = ImMagFrm::PokazDoks("DP", "faktura VAT nr: 12 z dnia 01.03.2024");

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>
#include <cstdint>
#include <vector>

class ImMagFrm : public forms::Form {
public:
    ImMagFrm();

    forms::Label* Opis;
    forms::ListBox* magazyny;
    forms::CommandButton* Ok;
    forms::CommandButton* Cancel;

    // The IDM of the chosen warehouse, 0 on Cancel.
    static std::int32_t PokazMag(const QString& label);
    // The chosen letter, "" on Cancel; a single letter is given at once.
    static QString PokazDoks(const QString& letters, const QString& description);

private:
    bool confirmed = false;
    // Shows the window modally over the screen's centre: the chosen row, -1 on Cancel.
    int choose();
};
