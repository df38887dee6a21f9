#pragma once
// Panel3D: a container with a caption and bevels, which can also show a progress
// gauge filled to a percentage.

#include "platform/forms/control.h"

#include <QString>

namespace forms {

class PanelWidget;

class Panel3D : public Control {
    Q_OBJECT
public:
    Panel3D(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    const QString& caption() const { return caption_; }
    void setCaption(const QString& c);
    // Where the caption stands: 0 left top, 1 left middle, 2 left bottom, 3 right top,
    // 4 right middle, 5 right bottom, 6 centre top, 7 centre middle, 8 centre bottom.
    int alignment() const { return alignment_; }
    void setAlignment(int a);
    // Bevels: 0 none, 1 inset, 2 raised; widths in pixels. BorderWidth is the gap
    // between the outer and the inner bevel.
    int bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(int b);
    int bevelInner() const { return bevelInner_; }
    void setBevelInner(int b);
    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int w);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);

    // The gauge: 0 none, 1 filling from the left, 2 from the right, 3 from the top,
    // 4 from the bottom. The percentage is kept within 0..100 and shown as "40%"
    // in the middle while FloodShowPct is on.
    int floodType() const { return floodType_; }
    void setFloodType(int t);
    int floodPercent() const { return floodPercent_; }
    void setFloodPercent(int p);
    Color floodColor() const { return floodColor_; }
    void setFloodColor(Color c);
    bool floodShowPct() const { return floodShowPct_; }
    void setFloodShowPct(bool s);

protected:
    bool clickOnRelease() const override { return true; }
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new Panel3D(*form_, name(), index, container_); }

private:
    friend class PanelWidget;
    void update();
    PanelWidget* panel_;
    QString caption_;
    int alignment_ = 7;
    int bevelOuter_ = 2;
    int bevelInner_ = 0;
    int bevelWidth_ = 1;
    int borderWidth_ = 3;
    int floodType_ = 0;
    int floodPercent_ = 0;
    Color floodColor_ = rgb(0, 0, 255);
    bool floodShowPct_ = true;
};

} // namespace forms
