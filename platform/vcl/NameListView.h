#pragma once
// The list widget of the directory and file lists: a light model over one vector of names, a
// delegate that draws a glyph (indented by level) and the name in rows of a fixed height, and a
// view that behaves like a single-selection list box of the platform.
#include <functional>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>

namespace vcl {

// Rows are names. The first `pathRows` rows form a path (each one level deeper, drawn with
// `pathGlyph`); the others sit one level below the last path row, drawn with `glyph`.
class NameListModel : public QAbstractListModel {
public:
    enum { LevelRole = Qt::UserRole };

    // One reset for the whole list, however long.
    void Reset(std::vector<std::string> names, int pathRows = 0);
    const std::vector<std::string>& Names() const { return names_; }
    int PathRows() const { return pathRows_; }
    void SetGlyphs(QImage pathGlyph, QImage glyph);
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> names_;
    int pathRows_ = 0;
    QImage pathGlyph_;
    QImage glyph_;
    int itemHeight_ = 16;
};

class NameItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class NameListView : public QListView {
public:
    explicit NameListView(QWidget* parent);

    void SetNameModel(NameListModel* model);
    // Told the selected row (or -1) whenever the selection changes, by the user or the program.
    std::function<void(int row)> OnSelect;
    // Told the row that the user double-clicked with the left button.
    std::function<void(int row)> OnOpen;
    // Tells nobody any more (the control is going).
    void Detach();

    // Call once the control's input handling is attached.
    void ReplaceScrollBars();
    // The index of the selected row, or -1.
    int SelectedRow() const;
    void SelectRow(int row);
    bool ForwardToView(QEvent* event) { return viewportEvent(event); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

} // namespace vcl
