/*
 * Keeps the names in a model owned by the control and shows them through a view that CreateWidget
 * makes later. The selected row lives in itemIndex_, so it can be asked for without a view;
 * InitWidget applies it once the view exists, and from then on OnSelect writes the user's choice
 * back.
 */
#include <algorithm>

#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/NameListView.h"

namespace vcl {

TNameListBox::TNameListBox(TComponent* owner) : TWinControl(owner), model_(std::make_unique<NameListModel>())
{
    SetTabStop(true);
    SetBounds(0, 0, 145, 97);
}

TNameListBox::~TNameListBox()
{
    // OnSelect captures this, so the view must let go of it before itemIndex_ and the model are
    // destroyed.
    if (view_)
        view_->Detach();
}

QWidget* TNameListBox::CreateWidget(QWidget* parentWidget)
{
    view_ = new NameListView(parentWidget);
    view_->SetNameModel(model_.get());
    view_->OnSelect = [this](int row) { itemIndex_ = row; };
    return view_;
}

void TNameListBox::InitWidget()
{
    TWinControl::InitWidget();
    view_->ReplaceScrollBars();
    view_->SelectRow(itemIndex_);
}

int TNameListBox::ItemHeight() const
{
    return model_->ItemHeight();
}

void TNameListBox::SetItemHeight(int v)
{
    model_->SetItemHeight(std::max(1, v));
}

int TNameListBox::Count() const
{
    return model_->rowCount();
}

const std::string& TNameListBox::Items(int index) const
{
    return model_->Names().at(static_cast<std::size_t>(index));
}

void TNameListBox::SetItemIndex(int v)
{
    // With 5 names, 4 is kept but 5 becomes -1, which SelectRow turns into a cleared selection.
    itemIndex_ = v >= 0 && v < Count() ? v : -1;
    if (view_)
        view_->SelectRow(itemIndex_);
}

} // namespace vcl
