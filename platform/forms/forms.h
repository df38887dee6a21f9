#pragma once
// The form and control runtime: include this for everything.
//
// A window is a Form (usually a subclass that creates its controls in design order
// with add<T>(name[, index][, container])); controls carry the classic properties
// as getter/setter pairs (caption()/setCaption(), listIndex()/setListIndex() ...)
// and the classic events as std::function slots with the classic signatures:
//
//   form.setKeyPreview(true);
//   form.onKeyDown = [](int& keyCode, int& shift) { if (keyCode == forms::vbKey::F1) keyCode = 0; };
//   form.get<forms::TextBox>("Pole", 2)->onChange = [] { ... };
//   form.show();        // Load, Resize, Activate, GotFocus of the first control
//   form.unload();      // QueryUnload(cancel, 1), Unload(cancel)
//
// Geometry is in twips (Screen::twipsPerPixelX() is 15 at 96 dpi). Events are raised
// synchronously: a value set from code raises its Change or Click before the setter
// returns. Labels, text boxes and combo boxes also emit Qt signals after their
// Change (captionChanged, textChanged) for observers such as links between programs.
//
// The outside controls (grid, masked edit box, 3-D panel, picture strip, common
// dialog, date picker, up-down, tab control) come with it; the media control has
// its own header and library (platform_forms_media).
#include "platform/forms/colors.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/datepicker.h"
#include "platform/forms/filelists.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/keys.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/menu.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picclip.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/forms/tabcontrol.h"
#include "platform/forms/updown.h"
