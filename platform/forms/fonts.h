#pragma once
// Fonts of the classic forms: a font is named by its old name ("MS Sans Serif",
// "Arial CE" ...) and mapped to an installed font by one table. Charset 238 is the
// Central European (CP1250) character set; text is Unicode inside, so it only
// travels with the font.

#include <QFont>
#include <QString>

namespace forms {

struct Font {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 238;

    bool operator==(const Font&) const = default;
};

// The installed family that stands for an old font name (case-insensitive; a name
// that is not in the table and not installed falls back to the sans-serif stand-in).
QString installedFamily(const QString& oldName);
// True for the symbol fonts ("Wingdings"), whose character codes name pictures.
bool isSymbolFont(const QString& oldName);
// The text to draw for a text written in a symbol font: each code of the symbol font
// becomes the Unicode picture it shows (unknown codes stay as they are).
QString symbolText(const QString& text);
// The text to draw for a text in the given font (symbol fonts translated).
QString displayText(const Font& font, const QString& text);

QFont toQFont(const Font& f);

} // namespace forms
