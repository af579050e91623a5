/*
 * Keeps ownership as a tree: a component appends itself to its owner's list when constructed and
 * removes itself when destroyed, so a child deleted early is not deleted again.
 */
#include "platform/vcl/Component.h"

#include <algorithm>
#include <strings.h>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

void TComponent::DestroyOwnedComponents()
{
    while (!components_.empty())
        delete components_.back();  // each destructor takes itself out of the list
}

TComponent::~TComponent()
{
    DestroyOwnedComponents();
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Creation order decides between equal names, so the earliest wins.
    for (TComponent* c : components_)
        if (strcasecmp(c->Name().c_str(), name.c_str()) == 0)
            return c;
    return nullptr;
}

} // namespace vcl
