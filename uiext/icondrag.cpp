/*
 * Turns mouse moves over any fast icon into a vertical shift of the whole row of icons. wire()
 * chains move() and end() behind the handlers each icon already has. The first move with a right
 * or middle button only notes the cursor's place, later ones shift by the difference, and a
 * release ends the drag.
 */
#include "uiext/icondrag.h"

#include "platform/forms/form.h"

#include <QPointer>
#include <QVariant>
#include <cmath>

using forms::Control;

void FastIconDrag::move(forms::Form& form, int index, int button, double y)
{
    // Only the right (2) or middle (4) button drags; the left one clicks.
    if ((button & 6) == 0) return;
    Control* icon = form.control(QStringLiteral("FastIcon"), index);
    if (!icon || !icon->tag().startsWith(QLatin1Char('F'))) return;
    const double at = icon->top() + y; // the cursor in the icon bar's twips
    if (!dragging_) {
        dragging_ = true;
        lastY_ = at;
        return;
    }
    // A step that rounds to 0 leaves lastY_ alone, so slow moves add up: from 100, a cursor at
    // 100.3 shifts nothing, at 100.6 it shifts by 1.
    const int dy = int(std::lround(at - lastY_));
    if (dy == 0) return;
    for (int i = 0; i <= last_; ++i)
        if (Control* c = form.control(QStringLiteral("FastIcon"), i)) c->setTop(c->top() + dy);
    lastY_ = at;
}

void FastIconDrag::wire(forms::Form& form)
{
    QPointer<forms::Form> f(&form);
    for (Control* c : form.controlArray(QStringLiteral("FastIcon"))) {
        // Wrapped twice, an icon would run move() twice per event, and the second run would shift
        // the bar again.
        if (c->property("suiteIconDrag").toBool()) continue;
        c->setProperty("suiteIconDrag", true);
        const int index = c->index();
        c->onMouseMove = [this, f, index, old = c->onMouseMove](int button, int shift, double x, double y) {
            if (old) old(button, shift, x, y);
            if (f) move(*f, index, button, y);
        };
        c->onMouseUp = [this, old = c->onMouseUp](int button, int shift, double x, double y) {
            if (old) old(button, shift, x, y);
            end();
        };
    }
}
