#pragma once
// The hidden picture form: the image strips Mag(i) that image buttons, fast icons, the
// first- and last-record buttons, function pockets and selector tabs take their cells
// from (through kbfsetStrip), and the single pictures of the framework (the DelMark of
// deleted grid rows, the splash pictures). The pictures are PNG files in the program
// folder's "pictures" folder; every file and its cell layout is named in FBmpFrm.cpp.
//
//   fbm7load();                              // at start, before the first window
//   DelMark->setPicture(fbm7picture("DelMark"));
//
// A file that is missing or cannot be read leaves its strip or picture empty: the
// controls that would show it keep the picture they have (image errors are ignored).

#include "platform/forms/form.h"
#include "platform/forms/picclip.h"
#include "platform/forms/picture.h"

#include <QPixmap>
#include <QString>

class FBmpFrm : public forms::Form {
public:
    FBmpFrm();
    // The strip of number i; nullptr when the form has none.
    forms::PictureClip* mag(int i) const { return get<forms::PictureClip>(QStringLiteral("Mag"), i); }
    forms::Image* DelMark = add<forms::Image>(QStringLiteral("DelMark"));
};

// The folder the picture files are read from: "pictures" beside the executable unless
// set (tests point it at a copy).
QString fbm7pictureFolder();
void fbm7setPictureFolder(const QString& folder);

// The form (created hidden on first use; it lives until the process ends).
FBmpFrm& fbm7form();
// Reads every picture file into the form's strips and pictures and hands each strip to
// the image buttons (kbfsetStrip). May be called again after the folder changed.
void fbm7load();
// Reads a picture file of the folder into strip i (made when the form has none) cut into
// rows x cols cells and hands it to the image buttons: a program whose buttons and icons
// have strips of their own loads them after fbm7load, in place of the framework's strips
// of the same numbers. false when the file cannot be read (the strip is left as it was).
bool fbm7loadStrip(int i, const QString& file, int rows, int cols);
// A single picture by its name ("DelMark", "Pics(0)", "Pics(1)", "Pics(100)") read from
// its file; an empty picture when the name is unknown or the file cannot be read.
QPixmap fbm7picture(const QString& name);
