#include "platform/forms/colors.h"

namespace forms {

QColor toQColor(Color c)
{
    if (c & 0x80000000u) {
        // The classic Windows standard scheme: what old forms were designed against.
        switch (c & 0xFF) {
            case 0x00: return QColor(212, 208, 200); // scroll bars
            case 0x01: return QColor(58, 110, 165); // desktop
            case 0x02: return QColor(10, 36, 106); // active title
            case 0x03: return QColor(128, 128, 128); // inactive title
            case 0x04: return QColor(212, 208, 200); // menu bar
            case 0x05: return QColor(255, 255, 255); // window background
            case 0x06: return QColor(0, 0, 0); // window frame
            case 0x07: return QColor(0, 0, 0); // menu text
            case 0x08: return QColor(0, 0, 0); // window text
            case 0x09: return QColor(255, 255, 255); // title text
            case 0x0D: return QColor(10, 36, 106); // highlight
            case 0x0E: return QColor(255, 255, 255); // highlight text
            case 0x0F: return QColor(212, 208, 200); // button face
            case 0x10: return QColor(128, 128, 128); // button shadow
            case 0x11: return QColor(128, 128, 128); // grey text
            case 0x12: return QColor(0, 0, 0); // button text
            case 0x14: return QColor(255, 255, 255); // 3-D highlight
            case 0x17: return QColor(0, 0, 0); // info text
            case 0x18: return QColor(255, 255, 225); // info background
            default: return QColor(212, 208, 200);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Color fromQColor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

} // namespace forms
