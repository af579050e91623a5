#include "components/EasyINI.h"

#include <cmath>
#include <limits>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Conversions.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Profile.h"

using namespace vcl;

namespace {

constexpr std::size_t kShortString = 255;

// A counted string holds at most 255 characters.
std::string Short(const std::string& s)
{
    return s.size() > kShortString ? s.substr(0, kShortString) : s;
}

} // namespace

TIniEditor::TIniEditor(TComponent* AOwner) : TComponent(AOwner)
{
}

void TIniEditor::SetFileName(const std::string& value)
{
    if (Short(value) != fileName_)
        fileName_ = Short(value);
}

void TIniEditor::SetFileLocation(TFileLocation value)
{
    if (value != fileLocation_)
        fileLocation_ = value;
    switch (fileLocation_) {
    case ApplicationPath: {
        const std::string exe = Application ? Application->ExeName() : std::string();
        const auto cut = exe.find_last_of('\\');
        fileDir_ = cut == std::string::npos ? std::string() : Short(exe.substr(0, cut + 1));
        break;
    }
    case WindowsPath: {
        char buffer[144] = {};
        win::GetWindowsDirectory(buffer, sizeof buffer);
        fileDir_ = buffer;
        if (fileDir_.empty() || fileDir_.back() != '\\')
            fileDir_ += '\\';
        fileDir_ = Short(fileDir_);
        break;
    }
    case PathInFileName: fileDir_.clear(); break;
    }
}

std::string TIniEditor::FullFileName() const
{
    std::string full;
    if (fileDir_.empty() || (fileName_.size() >= 2 && fileName_[1] == ':'))
        full = fileName_;
    else if (!fileName_.empty() && fileName_[0] == '\\')
        full = fileDir_ + fileName_.substr(1);
    else
        full = fileDir_ + fileName_;
    if (full.find('.') == std::string::npos)
        full += ".INI";
    return Short(full);
}

void TIniEditor::WriteStr(const std::string& Section, const std::string& Key, const std::string& Value)
{
    if (Section.empty() || fileName_.empty())
        return;
    const std::string file = FullFileName();
    const std::string section = Short(Section), key = Short(Key), value = Short(Value);
    if (!value.empty())
        win::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
    else if (!key.empty())
        win::WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, file.c_str());
    else
        win::WritePrivateProfileString(section.c_str(), nullptr, nullptr, file.c_str());
}

std::string TIniEditor::ReadStr(const std::string& Section, const std::string& Key, const std::string& Default)
{
    if (Section.empty() || Key.empty() || fileName_.empty())
        return {};
    char buffer[256] = {};
    const std::string file = FullFileName();
    win::GetPrivateProfileString(Short(Section).c_str(), Short(Key).c_str(), Short(Default).c_str(), buffer, sizeof buffer, file.c_str());
    return buffer;
}

void TIniEditor::WriteBool(const std::string& Section, const std::string& Key, bool Value)
{
    WriteStr(Section, Key, Value ? "True" : "False");
}

void TIniEditor::WriteChar(const std::string& Section, const std::string& Key, char Value)
{
    WriteStr(Section, Key, std::string(1, Value));
}

void TIniEditor::WriteInt(const std::string& Section, const std::string& Key, int Value)
{
    WriteStr(Section, Key, IntToStr(Value));
}

void TIniEditor::WriteReal(const std::string& Section, const std::string& Key, long double Value)
{
    WriteStr(Section, Key, FloatToStr(Value));
}

bool TIniEditor::ReadBool(const std::string& Section, const std::string& Key, bool Default)
{
    std::string text = ReadStr(Section, Key, Default ? "True" : "False");
    if (text == "1")
        return true;
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text == "TRUE" || text == "YES";
}

char TIniEditor::ReadChar(const std::string& Section, const std::string& Key, char Default)
{
    const std::string text = ReadStr(Section, Key, std::string(1, Default));
    return text.empty() ? Default : text[0];
}

long double TIniEditor::ReadReal(const std::string& Section, const std::string& Key, long double Default)
{
    try {
        long double value = 0;
        if (TextToFloat(ReadStr(Section, Key, FloatToStr(Default)), value))
            return value;
    } catch (const std::exception&) {
    }
    return Default;
}

int TIniEditor::ReadInt(const std::string& Section, const std::string& Key, int Default)
{
    try {
        const long double value = std::trunc(ReadReal(Section, Key, Default));
        // A number outside the 32-bit range gives the default, as a text that is no number does.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return Default;
        return static_cast<int>(value);
    } catch (const std::exception&) {
        return Default;
    }
}

void TIniEditor::EraseSection(const std::string& Section)
{
    WriteStr(Section, "", "");
}

void TIniEditor::EraseEntry(const std::string& Section, const std::string& Key)
{
    WriteStr(Section, Key, "");
}

void RegisterIniEditor()
{
    static const std::map<std::string, TFileLocation, CaseLess> locations = {
        {"ApplicationPath", ApplicationPath}, {"WindowsPath", WindowsPath}, {"PathInFileName", PathInFileName}};
    if (ClassRegistry::Instance().Registered("TIniEditor"))
        return;
    ClassRegistry::Instance()
        .Register("TIniEditor", "", [](TComponent* owner) { return new TIniEditor(owner); })
        .Property("FileName", StringProperty(&TIniEditor::SetFileName))
        .Property("FileLocation", EnumProperty(&TIniEditor::SetFileLocation, locations))
        .Property("Tag", IntProperty<TComponent>(&TComponent::SetTag));
}
