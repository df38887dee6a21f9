#pragma once
// A plain container widget that tells its owner when it was resized, so a control
// made of several widgets can lay them out again.

#include <QWidget>
#include <functional>

namespace forms::detail {

class ResizeBox : public QWidget {
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize) onResize();
    }
};

} // namespace forms::detail
