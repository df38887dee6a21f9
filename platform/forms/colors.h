#pragma once
// Colours of the classic model: 0x00BBGGRR for an RGB colour, 0x800000nn for the
// system colour nn (button face, window text ...).

#include <QColor>
#include <cstdint>

namespace forms {

using Color = std::uint32_t;

constexpr Color rgb(int r, int g, int b) { return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16); }

namespace sysColor {
constexpr Color ScrollBars = 0x80000000u, Desktop = 0x80000001u, ActiveTitle = 0x80000002u, InactiveTitle = 0x80000003u,
                MenuBar = 0x80000004u, WindowBackground = 0x80000005u, WindowFrame = 0x80000006u,
                MenuText = 0x80000007u, WindowText = 0x80000008u, TitleText = 0x80000009u, Highlight = 0x8000000Du,
                HighlightText = 0x8000000Eu, ButtonFace = 0x8000000Fu, ButtonShadow = 0x80000010u,
                GrayText = 0x80000011u, ButtonText = 0x80000012u, InfoText = 0x80000017u, InfoBackground = 0x80000018u;
} // namespace sysColor

// The screen colour of a classic colour (system colours by the classic Windows scheme).
QColor toQColor(Color c);
// The classic RGB value of a Qt colour.
Color fromQColor(const QColor& c);

} // namespace forms
