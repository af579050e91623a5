#pragma once
// A message box placed as the forms are: its whole window, the window manager's frame included, in
// the middle of the screen. Qt's own placement of a box without a parent takes a guessed frame
// off the top twice over, and the box sat about 30 pixels above the middle.
#include <QMessageBox>

namespace vcl {

class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The box has its final size here, before its window is mapped.
    void showEvent(QShowEvent* event) override;
};

} // namespace vcl
