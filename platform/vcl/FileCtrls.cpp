// The file-system controls' links, and their published properties.
#include "platform/vcl/FileCtrls.h"

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Registrations.h"

namespace vcl {

// Each entry is the address of a link's own target_ field. Clearing it makes Get() return null and
// keeps the link's later Set() from reaching into this destroyed object's links_. This is also why
// links cannot be copied: their address is what is registered.
TLinkTarget::~TLinkTarget()
{
    for (TLinkTarget** link : links_)
        *link = nullptr;
}

namespace {

template <class From, class To>
PropertySetter LinkProperty(void (From::*set)(To*))
{
    // A null reference, or a component of another class than To, becomes null here and so clears
    // the link. A component that is not a From throws std::bad_cast instead.
    return ComponentProperty([set](TComponent& c, TComponent* referenced) {
        (dynamic_cast<From&>(c).*set)(dynamic_cast<To*>(referenced));
    });
}

} // namespace

// The properties go through the same setters that the program calls, with the same side effects:
// setting Filter also selects its first item and can raise OnChange.
void RegisterFileCtrls()
{
    static const std::map<std::string, TTextCase, CaseLess> textCases = {{"tcLowerCase", tcLowerCase}, {"tcUpperCase", tcUpperCase}};
    ClassRegistry& registry = ClassRegistry::Instance();
    registry.Register("TDriveComboBox", "TWinControl", [](TComponent* owner) { return new TDriveComboBox(owner); })
        .Property("TextCase", EnumProperty(&TDriveComboBox::SetTextCase, textCases))
        .Property("DirList", LinkProperty(&TDriveComboBox::SetDirList))
        .Property("OnChange", EventProperty(&TDriveComboBox::OnChange));
    registry.Register("TDirectoryListBox", "TWinControl", [](TComponent* owner) { return new TDirectoryListBox(owner); })
        .Property("ItemHeight", IntProperty(&TDirectoryListBox::SetItemHeight))
        .Property("FileList", LinkProperty(&TDirectoryListBox::SetFileList))
        .Property("OnChange", EventProperty(&TDirectoryListBox::OnChange));
    registry.Register("TFileListBox", "TWinControl", [](TComponent* owner) { return new TFileListBox(owner); })
        .Property("ItemHeight", IntProperty(&TFileListBox::SetItemHeight))
        .Property("Mask", StringProperty(&TFileListBox::SetMask))
        .Property("ShowGlyphs", BoolProperty(&TFileListBox::SetShowGlyphs));
    // Filter and FileList may be set in either order: SetFileList passes on the mask already
    // selected, and SetFilter passes its first mask to a list already linked.
    registry.Register("TFilterComboBox", "TWinControl", [](TComponent* owner) { return new TFilterComboBox(owner); })
        .Property("Filter", StringProperty(&TFilterComboBox::SetFilter))
        .Property("FileList", LinkProperty(&TFilterComboBox::SetFileList))
        .Property("OnChange", EventProperty(&TFilterComboBox::OnChange));
}

} // namespace vcl
