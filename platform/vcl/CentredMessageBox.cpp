#include "platform/vcl/CentredMessageBox.h"

#include "platform/vcl/FrameHints.h"
#include "platform/vcl/Screen.h"

#include <algorithm>

namespace vcl {

void CentredMessageBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    if (!Screen)
        return;
    FrameExtents frame;  // none known: the box itself goes to the middle
    RequestFrameExtents(this, frame);
    const int width = this->width() + frame.left + frame.right;
    const int height = this->height() + frame.top + frame.bottom;
    const TRect area = Screen->WorkArea();
    // Kept on the free part of the screen, as a form is, caption bar first.
    const int left = std::max(area.Left, std::min((Screen->Width() - width) / 2, area.Right - width));
    const int top = std::max(area.Top, std::min((Screen->Height() - height) / 2, area.Bottom - height));
    // Placed by its client area, as the forms are: the window manager builds the frame round it.
    setGeometry(QRect(QPoint(left + frame.left, top + frame.top), size()));
}

} // namespace vcl
