#pragma once
// Where Qt's input meets the class library's: the self-painted surface of windowed controls, the
// event filter that gives every control keys, focus and hints, and the key and shift mapping.
#include <cstdint>

#include <QWidget>

#include "platform/vcl/Types.h"

class QKeyEvent;
class QMouseEvent;

namespace vcl {

class TControl;
class TWinControl;

// A widget that its control paints (background, bevels, graphic children) and whose mouse input
// goes to the topmost graphic child under the pointer, or to the control itself.
class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TControl* Target(QMouseEvent* event, int& x, int& y) const;
    TControl* capture_ = nullptr;
    bool clicked_ = false;
};

// 0 for keys the program never names.
std::uint16_t VirtualKey(const QKeyEvent& event);
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
bool ToMouseButton(Qt::MouseButton qt, TMouseButton& button);

// Delivers a mouse event to a control at a point of its own, the way the platform does.
void DeliverMouseDown(TControl* target, TMouseButton button, TShiftState shift, int x, int y, bool doubleClick);

} // namespace vcl
