#pragma once
// Components and ownership: a component is destroyed with its owner.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;  // destroys the owned components, the last-created first

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    std::size_t ComponentCount() const { return components_.size(); }
    TComponent* Components(std::size_t index) const { return components_.at(index); }
    TComponent* FindComponent(const std::string& name) const;  // case-insensitive, direct children

    // Set by the form loader while it assigns the component's properties; work that depends
    // on several properties (a label's automatic size) waits for Loaded.
    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    // Called by the form loader after every property of the component was assigned.
    virtual void Loaded() {}

protected:
    // Destroys the owned components now, the last-created first.
    void DestroyOwnedComponents();

private:
    TComponent* owner_ = nullptr;
    std::string name_;
    int tag_ = 0;
    bool loading_ = false;
    std::vector<TComponent*> components_;  // owned; a component removes itself when destroyed
};

} // namespace vcl
