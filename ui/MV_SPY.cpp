/*
 * Each state of the sign goes through show, and the states differ only in symbol and colours. The
 * label is held by a QPointer, which turns null when the label is destroyed, so later calls do
 * nothing.
 */
#include "ui/MV_SPY.h"

#include "platform/forms/colors.h"
#include "platform/forms/controls.h"

#include <QPointer>

namespace {

QPointer<forms::Label> g_label;

void show(const QString& symbol, forms::Color back, forms::Color fore)
{
    forms::Label* l = g_label.data();
    if (!l) return;
    l->setBackStyle(1);
    l->setBackColor(back);
    l->setForeColor(fore);
    l->setCaption(symbol);
    l->refresh();
}

} // namespace

void spy7setLabel(forms::Control* control)
{
    // qobject_cast gives null for a null pointer too; the sign set before then stays.
    auto* label = qobject_cast<forms::Label*>(control);
    if (!label) return;
    g_label = label;
    label->setFontName(QStringLiteral("Wingdings"));
}

void spy7busy(const QString& symbol) { show(symbol, forms::rgb(255, 255, 128), forms::rgb(0, 0, 255)); }

void spy7work(forms::Control*, const QString& symbol)
{
    show(symbol, forms::rgb(255, 255, 255), forms::rgb(128, 128, 128));
}

void spy7idle() { show(spy7::kIdle, forms::rgb(192, 192, 192), forms::rgb(0, 0, 0)); }

forms::Control* spy7label() { return g_label.data(); }
