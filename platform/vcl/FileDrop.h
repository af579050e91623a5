#pragma once
// What a form's window does with a drag from the desktop: it takes any drag while the form has
// an OnDropFiles handler, and hands the drop's files to it once the drag is over.
class QDragMoveEvent;
class QDropEvent;

namespace vcl {

class TForm;

// Enter and move: the drag is taken, as a copy, when the form has a handler.
void AcceptDrag(TForm& form, QDragMoveEvent& event);
// The drop: its text/uri-list read as bytes, the handler posted so that the drag's source is
// done before it runs (and before any error box shows).
void DeliverDrop(TForm& form, QDropEvent& event);

} // namespace vcl
