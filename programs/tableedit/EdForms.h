#pragma once
// The table editor's small windows, all modal with a fixed border: the open window
// OpenFrm (table name, index files, the two folders), the order and key-seek window
// TagFrm and the search-and-replace window SeekFrm. A hidden label KeyCode takes "OK"
// from the OK button and an empty text from the cancel button, which also hide the
// window. Each is made once and keeps its texts between openings.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <functional>

class OpenFrm : public forms::Form {
public:
    OpenFrm();
    forms::TextBox* Text1[4] = {};
    forms::CommandButton* Key[2] = {};
    forms::Label* KeyCode;
};

class TagFrm : public forms::Form {
public:
    TagFrm();
    forms::Label* Opis;
    forms::TextBox* SeekKey;
    forms::ComboBox* TagCombo;
    forms::CommandButton* Key[2] = {};
    forms::Label* KeyCode;
};

class SeekFrm : public forms::Form {
public:
    SeekFrm();
    forms::Label* Opis;
    forms::TextBox* SeekTxt;
    forms::TextBox* ReplaceTxt;
    forms::CheckBox* SeekOpt[2] = {};
    forms::OptionButton* SeekDir[2] = {};
    forms::CommandButton* Key[4] = {};
    // Runs one search step of the buttons "&Szukaj", "&Zamień", "Zamień &wszystkie".
    std::function<void(const QString& mode)> onSearch;
};

OpenFrm& openFrm();
TagFrm& tagFrm();
SeekFrm& seekFrm();
void edFormsResetForTests();
