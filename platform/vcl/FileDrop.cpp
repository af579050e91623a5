/*
 * The URI list is read while the drop event still lives; checks, errors and the form's handler
 * wait for a posted call.
 */
#include "platform/vcl/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include "platform/vcl/Dispatch.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PostedHandler.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/UriList.h"

namespace vcl {

void AcceptDrag(TForm& form, QDragMoveEvent& event)
{
    if (!form.OnDropFiles)
        return;
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

void DeliverDrop(TForm& form, QDropEvent& event)
{
    if (!form.OnDropFiles)
        return;
    const QMimeData* data = event.mimeData();
    TUriListItems items;
    if (data && data->hasFormat("text/uri-list"))
        items = ReadUriList(data->data("text/uri-list").toStdString());
    event.setDropAction(Qt::CopyAction);
    event.accept();
    // The items travel by value because the event is gone by then; if the window was destroyed
    // meanwhile, the null QPointer keeps form from being touched.
    PostHandler([&form, alive = QPointer<QWidget>(form.Handle()), items = std::move(items)] {
        if (!alive)
            return;
        // One such item refuses the whole drop, even beside two good files.
        if (!items.others.empty())
            throw EInOutError("Cannot open " + items.others.front() + ": it is not a file on this computer");
        if (items.files.empty())
            throw EInOutError("Cannot open what was dropped: it is not a file or a folder");
        Raise(form.OnDropFiles, &form, items.files);
    });
}

} // namespace vcl
