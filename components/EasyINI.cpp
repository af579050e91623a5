/*
 * Reads and writes typed values in an INI file through the profile calls of win, and registers the
 * component with its properties. The typed writers turn their value into text and hand it to
 * WriteStr, which queues an edit in kept_; Commit writes the queue at once, or when the outermost
 * BeginUpdate is matched by EndUpdate. The typed readers go through ReadStr, so they see what is
 * in the file and not the edits still queued. The file's path is joined anew from fileDir_ and
 * fileName_ at each use, so the two setters may be called in either order. A failed read or write
 * is raised as EInOutError.
 */
#include "components/EasyINI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/Conversions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Profile.h"

using namespace vcl;

TIniEditor::TIniEditor(TComponent* AOwner) : TComponent(AOwner)
{
}

void TIniEditor::SetFileName(const std::string& value)
{
    if (value != fileName_)
        fileName_ = value;
}

void TIniEditor::SetFileLocation(TFileLocation value)
{
    if (value != fileLocation_)
        fileLocation_ = value;
    // Runs even when the value is unchanged, so setting the same location again works out the
    // directory anew. A directory that is not empty ends in a backslash, which FullFileName relies
    // on.
    switch (fileLocation_) {
    case ApplicationPath: {
        const std::string exe = Application ? Application->ExeName() : std::string();
        const auto cut = exe.find_last_of('\\');
        // Keeps the backslash: "C:\PROG\PICTAVO.EXE" gives "C:\PROG\".
        fileDir_ = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
        break;
    }
    case WindowsPath: {
        fileDir_ = win::GetWindowsDirectory();
        if (fileDir_.empty() || fileDir_.back() != '\\')
            fileDir_ += '\\';
        break;
    }
    case PathInFileName: fileDir_.clear(); break;
    }
}

std::string TIniEditor::FullFileName() const
{
    std::string full;
    // A name with a drive letter overrides the directory.
    if (fileDir_.empty() || (fileName_.size() >= 2 && fileName_[1] == ':'))
        full = fileName_;
    else if (!fileName_.empty() && fileName_[0] == '\\')
        full = fileDir_ + fileName_.substr(1);
    else
        full = fileDir_ + fileName_;
    // With the directory "C:\PROG\", the name "pictavo" becomes "C:\PROG\pictavo.INI".
    if (full.find('.') == std::string::npos)
        full += ".INI";
    return full;
}

namespace {

// "C:\PROG\pictavo.ini" -> "pictavo.ini", for the error report's second line.
std::string NameOf(const std::string& file)
{
    // With no separator, npos + 1 wraps to 0 and the whole name is kept.
    return file.substr(file.find_last_of(":\\") + 1);
}

} // namespace

// An empty Value erases the entry, and an empty Key with it erases the whole section; EraseEntry
// and EraseSection are built on this.
void TIniEditor::WriteStr(const std::string& Section, const std::string& Key, const std::string& Value)
{
    if (Section.empty() || fileName_.empty())
        return;
    win::ProfileEdit edit{Section, std::nullopt, std::nullopt};
    if (!Value.empty())
        edit.key = Key, edit.value = Value;
    else if (!Key.empty())
        edit.key = Key;
    // The path is fixed now, so a later change of file name does not redirect edits already
    // queued.
    kept_.emplace_back(FullFileName(), std::move(edit));
    if (updating_ == 0)
        Commit(std::exchange(kept_, {}));
}

void TIniEditor::BeginUpdate()
{
    ++updating_;
}

void TIniEditor::EndUpdate()
{
    // The queue is emptied before Commit runs, so edits that fail to be written are not tried
    // again by the next write.
    if (updating_ > 0 && --updating_ == 0)
        Commit(std::exchange(kept_, {}));
}

void TIniEditor::CancelUpdate()
{
    // An inner cancel only lowers the count; its edits stay queued for the outermost call to write
    // or drop.
    if (updating_ > 0 && --updating_ == 0)
        kept_.clear();
}

void TIniEditor::Commit(std::vector<std::pair<std::string, win::ProfileEdit>> edits)
{
    // One replacement for each run of writes to the same file.
    for (auto run = edits.begin(); run != edits.end();) {
        // Only neighbouring edits are grouped, which keeps their order: files A, A, B, A take
        // three writes.
        auto end = std::find_if(run, edits.end(), [&](const auto& e) { return e.first != run->first; });
        std::vector<win::ProfileEdit> changes;
        for (auto e = run; e != end; ++e)
            changes.push_back(std::move(e->second));
        // A failure leaves the earlier runs written and abandons the later ones.
        if (const std::string failure = win::WriteProfileStrings(changes, run->first); !failure.empty())
            throw EInOutError("Unable to write to " + run->first, NameOf(run->first) + ": " + failure);
        run = end;
    }
}

std::string TIniEditor::ReadStr(const std::string& Section, const std::string& Key, const std::string& Default)
{
    // Without a section, key or file name the result is empty, not Default.
    if (Section.empty() || Key.empty() || fileName_.empty())
        return {};
    const std::string file = FullFileName();
    win::ProfileRead read = win::ReadProfileString(Section, Key, Default, file);
    if (!read.failure.empty())
        throw EInOutError("Cannot open file " + file, NameOf(file) + ": " + read.failure);
    return std::move(read.value);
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
    // Text other than 1, TRUE or YES, in either case, reads as false and not as Default.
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
    } catch (const EInOutError&) {
        throw;  // the file, not the number: the caller must hear of it
    } catch (const std::exception&) {
    }
    return Default;
}

int TIniEditor::ReadInt(const std::string& Section, const std::string& Key, int Default)
{
    try {
        // Fractions are cut towards zero, so "-3.7" reads as -3. The range is checked before the
        // cast, which is undefined for a value that int cannot hold.
        const long double value = std::trunc(ReadReal(Section, Key, Default));
        // A number outside the 32-bit range gives the default, as a text that is no number does.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return Default;
        return static_cast<int>(value);
    } catch (const EInOutError&) {
        throw;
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
    // Makes a repeated call do nothing.
    if (ClassRegistry::Instance().Registered("TIniEditor"))
        return;
    ClassRegistry::Instance()
        .Register("TIniEditor", "", [](TComponent* owner) { return new TIniEditor(owner); })
        .Property("FileName", StringProperty(&TIniEditor::SetFileName))
        .Property("FileLocation", EnumProperty(&TIniEditor::SetFileLocation, locations))
        .Property("Tag", IntProperty<TComponent>(&TComponent::SetTag));
}
