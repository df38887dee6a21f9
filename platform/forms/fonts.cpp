#include "platform/forms/fonts.h"

#include "platform/text/cp1250.h"

#include <QFontDatabase>

namespace forms {

namespace {

struct FontMap {
    const char* oldName;
    const char* family;
};

// Old font names and their stand-ins: the Liberation fonts are metric twins of the
// Arial, Times and Courier families; DejaVu Sans has the pictures of the symbol font.
constexpr FontMap kFonts[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Arial CE", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times New Roman CE", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier", "Liberation Mono"},
    {"Courier New", "Liberation Mono"},
    {"Courier New CE", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
    {"System", "Liberation Sans"},
    {"Wingdings", "DejaVu Sans"},
    {"Symbol", "DejaVu Sans"},
};

constexpr const char* kFallback = "Liberation Sans";

struct SymbolMap {
    char16_t code;
    char16_t shown;
};

// The Wingdings pictures the suite's windows draw (ticks, crosses, arrows, bullets,
// boxes, faces, the hourglass, the folder and the printer; the activity sign's mouse,
// disk and arrows; the envelope and the boxed cross of the table windows).
constexpr SymbolMap kSymbols[] = {
    {0x21, u'\u270F'}, {0x22, u'\u2702'}, {0x2A, u'\u2709'}, {0x38, u'\u25C9'}, {0x3C, u'\u2B13'}, {0x78, u'\u2327'},
    {0x28, u'\u260E'}, {0x31, u'\u2750'}, {0x32, u'\u2751'}, {0x36, u'\u231B'}, {0x37, u'\u2328'}, {0x3A, u'\u2395'},
    {0x3F, u'\u270D'}, {0x41, u'\u270C'}, {0x43, u'\u261D'}, {0x44, u'\u261F'}, {0x45, u'\u261C'}, {0x46, u'\u261E'},
    {0x4A, u'\u263A'}, {0x4B, u'\u2610'}, {0x4C, u'\u2639'}, {0x4D, u'\u2620'}, {0x4E, u'\u2620'}, {0x52, u'\u263C'},
    {0x54, u'\u2744'}, {0x55, u'\u271E'}, {0x58, u'\u2720'}, {0x59, u'\u2721'}, {0x5B, u'\u262F'}, {0x6C, u'\u25CF'},
    {0x6D, u'\u274D'}, {0x6E, u'\u25A0'}, {0x6F, u'\u25A1'}, {0x70, u'\u25A1'}, {0x71, u'\u2751'}, {0x72, u'\u2752'},
    {0x73, u'\u2B27'}, {0x74, u'\u29EB'}, {0x75, u'\u25C6'}, {0x76, u'\u2756'}, {0x77, u'\u2B25'}, {0x9F, u'\u2022'},
    {0xA1, u'\u25CB'}, {0xA7, u'\u25AA'}, {0xA8, u'\u25FB'}, {0xAB, u'\u2605'}, {0xD5, u'\u232B'}, {0xD6, u'\u2326'},
    {0xD7, u'\u25C0'}, {0xD8, u'\u25B6'}, {0xD9, u'\u25B2'}, {0xDA, u'\u25BC'}, {0xDF, u'\u2190'}, {0xE0, u'\u2192'},
    {0xE1, u'\u2191'}, {0xE2, u'\u2193'}, {0xE7, u'\u21E6'}, {0xE8, u'\u21E8'}, {0xE9, u'\u21E7'}, {0xEA, u'\u21E9'},
    {0xEB, u'\u2B01'}, {0xFB, u'\u2717'}, {0xFC, u'\u2713'}, {0xFD, u'\u2612'}, {0xFE, u'\u2611'},
};

} // namespace

QString installedFamily(const QString& oldName)
{
    const QString n = oldName.trimmed();
    for (const auto& m : kFonts)
        if (n.compare(QLatin1String(m.oldName), Qt::CaseInsensitive) == 0) return QString::fromLatin1(m.family);
    if (!n.isEmpty() && QFontDatabase::hasFamily(n)) return n;
    return QString::fromLatin1(kFallback);
}

bool isSymbolFont(const QString& oldName)
{
    return oldName.trimmed().compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}

QString symbolText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Codes above 0x7F arrive as the CP1250 characters of those bytes.
        bool ok = false;
        const unsigned char code = cp1250::fromChar(c.unicode(), &ok);
        if (!ok) continue;
        for (const auto& s : kSymbols)
            if (s.code == code) {
                c = QChar(s.shown);
                break;
            }
    }
    return out;
}

QString displayText(const Font& font, const QString& text) { return isSymbolFont(font.name) ? symbolText(text) : text; }

QFont toQFont(const Font& f)
{
    QFont q(installedFamily(f.name));
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    q.setStyleStrategy(QFont::PreferAntialias);
    return q;
}

} // namespace forms
