#pragma once
// Scrolling a fast-icon bar by dragging one of its icons with the right or middle
// button: every element 0..lastIcon of FastIcon moves by the cursor's vertical movement
// since the last position. Shared by the table windows that carry an icon bar.

namespace forms {
class Form;
}

class FastIconDrag {
public:
    explicit FastIconDrag(int lastIcon) : last_(lastIcon) { }
    // A mouse move over fast icon `index` (y in twips inside it) with `button` held.
    void move(forms::Form& form, int index, int button, double y);
    // The button's release (the drop).
    void end() { dragging_ = false; }
    bool dragging() const { return dragging_; }
    // Wires the moves and releases of every FastIcon element of the form (after fi7build),
    // keeping the handlers set before.
    void wire(forms::Form& form);

private:
    int last_;
    bool dragging_ = false;
    double lastY_ = 0;
};
