#include "platform/vcl/NameListView.h"
#include "platform/vcl/QtText.h"

#include <algorithm>
#include <climits>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vcl {

namespace {

constexpr int kIndent = 8;  // per level of the directory path
constexpr int kGap = 2;

} // namespace

// ---------------------------------------------------------------- NameListModel

void NameListModel::Reset(std::vector<std::string> names, int pathRows)
{
    beginResetModel();
    names_ = std::move(names);
    pathRows_ = std::clamp(pathRows, 0, rowCount());
    endResetModel();
}

void NameListModel::SetGlyphs(QImage pathGlyph, QImage glyph)
{
    pathGlyph_ = std::move(pathGlyph);
    glyph_ = std::move(glyph);
    if (!names_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

void NameListModel::SetItemHeight(int height)
{
    if (height == itemHeight_)
        return;
    // Uniform row sizes are measured once per layout; a new layout measures again and keeps the
    // selection.
    emit layoutAboutToBeChanged();
    itemHeight_ = height;
    emit layoutChanged();
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(std::min<std::size_t>(names_.size(), INT_MAX));
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return ToQString(names_[static_cast<std::size_t>(row)]);
    case Qt::DecorationRole: {
        const QImage& glyph = row < pathRows_ ? pathGlyph_ : glyph_;
        return glyph.isNull() ? QVariant() : QVariant(glyph);
    }
    case LevelRole: return std::min(row, pathRows_);
    case Qt::SizeHintRole: return QSize(1, itemHeight_);
    default: return {};
    }
}

// ---------------------------------------------------------------- NameItemDelegate

void NameItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(row, selected ? palette.highlight() : palette.base());
    int x = row.left() + kGap + kIndent * index.data(NameListModel::LevelRole).toInt();
    const QVariant glyph = index.data(Qt::DecorationRole);
    if (glyph.isValid()) {
        const QImage image = glyph.value<QImage>();
        painter->drawImage(x, row.top() + (row.height() - image.height()) / 2, image);
        x += image.width() + kGap;
    }
    painter->setFont(option.font);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(QRect(x, row.top(), std::max(0, row.right() - x), row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = selected ? palette.highlight().color() : palette.base().color();
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

QSize NameItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return index.data(Qt::SizeHintRole).toSize();
}

// ---------------------------------------------------------------- NameListView

namespace {

// The control's input handling hands a press to the widget it was aimed at before it raises
// OnMouseDown; for a scroll area that widget is the viewport, whose own handler would do
// nothing. This one lets the view handle it (select the row under the pointer).
class ForwardingViewport : public QWidget {
public:
    explicit ForwardingViewport(NameListView* view) : QWidget(view), view_(view)
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return view_->ForwardToView(event);
        default: return QWidget::event(event);
        }
    }

private:
    NameListView* view_;
};

} // namespace

NameListView::NameListView(QWidget* parent) : QListView(parent)
{
    setViewport(new ForwardingViewport(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new NameItemDelegate(this));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (OnOpen && index.isValid())
            OnOpen(index.row());
    });
}

void NameListView::SetNameModel(NameListModel* model)
{
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelect)
            OnSelect(SelectedRow());
    });
}

void NameListView::Detach()
{
    OnSelect = nullptr;
    OnOpen = nullptr;
}

void NameListView::ReplaceScrollBars()
{
    // Scroll bars made after the control's handling was attached have none of it: a press on a
    // list's scroll bar scrolls, it is no press on the list.
    setVerticalScrollBar(new QScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new QScrollBar(Qt::Horizontal, this));
}

int NameListView::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void NameListView::SelectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    // The current row (the keyboard's) is kept only while the list has the focus (see below).
    if (hasFocus())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// Assistive technology reads the current row as the one with the focus: a list without the focus
// has none, or two controls would say they had it. The keyboard starts again from the selected
// row.
void NameListView::focusInEvent(QFocusEvent* event)
{
    const int selected = SelectedRow();
    if (selected >= 0 && selectionModel())
        selectionModel()->setCurrentIndex(model()->index(selected, 0), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
}

void NameListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    if (selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Only the left button moves the selection, as in the platform's list boxes.
void NameListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void NameListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void NameListView::keyPressEvent(QKeyEvent* event)
{
    // The control has had Enter; it goes no further (not to the parent widgets either).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // With nothing selected, the platform's list box starts from the ends: Down and Home select
    // the first row, Up and End the last (the view's own cursor would skip the first row).
    const int rows = model() ? model()->rowCount() : 0;
    if (SelectedRow() < 0 && rows > 0) {
        const int key = event->key();
        if (key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_End) {
            SelectRow(key == Qt::Key_Down || key == Qt::Key_Home ? 0 : rows - 1);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

// A click, with or without Shift or Ctrl, selects the row; nothing ever clears the selection
// but the program.
QItemSelectionModel::SelectionFlags NameListView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

} // namespace vcl
