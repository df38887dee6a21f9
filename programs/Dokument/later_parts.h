#pragma once
// The operation of a neighbouring module that the documents program calls and that is not
// built yet, in its empty form: the print settings window. It answers as a window
// cancelled by the user would.

// The print settings window.
void app_SetupPrint();
