// The main window's settings: restored from the "Dialog" section when the window first shows,
// saved there by the Exit button. Each value lives in the control that shows it.
#include <array>
#include <cstdint>

#include "forms/Clrcnfg.h"
#include "forms/Unit1.h"

using namespace vcl;

namespace {

const char* const kSection = "Dialog";

// Background codes 1 to 6.
constexpr std::array<TColor, 6> kBackgrounds = {clMaroon, clBlack, clGreen, clGray, clTeal, clPurple};

struct FrameCode {
    int code;
    TColor color;
};
// Codes 3 to 6 have no colour here, so each colour carries its code instead of taking it from its
// place.
constexpr std::array<FrameCode, 8> kFrames = {{
    {1, clMaroon}, {2, clBlack}, {7, clLime}, {8, clYellow}, {9, clAqua}, {10, clFuchsia}, {11, clWhite}, {12, clBlue},
}};

// Must follow the order of FilterComboBox1's items, since the index serves both restoring and
// saving.
const char* const kFilters[] = {"BMP", "WMF", "ICO"};

// Index plus one: clTeal at index 4 gives 5. A colour outside the table is saved as 1, clMaroon.
int BackgroundCode(TColor color)
{
    for (std::size_t i = 0; i < kBackgrounds.size(); ++i)
        if (kBackgrounds[i] == color)
            return static_cast<int>(i) + 1;
    return 1;
}

int FrameCodeOf(TColor color)
{
    for (const FrameCode& f : kFrames)
        if (f.color == color)
            return f.code;
    return 1;
}

} // namespace

void TForm1::RestoreSettings()
{
    // Cut to 16 bits before the range test, so a stored 65538 counts as 2, clBlack. Results
    // outside 1 to 6 leave the colour alone.
    const std::int16_t background = static_cast<std::int16_t>(IniEditor1->ReadInt(kSection, "BkgColor", 1));
    if (background >= 1 && background <= 6)
        Panel1->SetColor(kBackgrounds[static_cast<std::size_t>(background - 1)]);

    const std::int16_t frame = static_cast<std::int16_t>(IniEditor1->ReadInt(kSection, "BdrColor", 1));
    for (const FrameCode& f : kFrames)
        if (f.code == frame) {
            // WriteRecord reads the frame colour back from Shape2's brush alone, so both shapes
            // must be set together.
            Shape2->Brush().SetColor(f.color);
            Shape1->Pen().SetColor(f.color);
        }

    const std::int16_t hints = static_cast<std::int16_t>(IniEditor1->ReadInt(kSection, "Hints", 1));
    if (hints == 1 || hints == 0) {
        const bool on = hints == 1;
        // CB1 holds the opposite of the stored value: Hints=1 unticks it. Image1 is left out
        // below, because its hint depends on the picture's size.
        ColorConfig->CB1->SetChecked(!on);
        DocBtn->SetShowHint(on);
        ColorBtn->SetShowHint(on);
        DirectoryListBox1->SetShowHint(on);
        DriveComboBox1->SetShowHint(on);
        FileListBox1->SetShowHint(on);
        FilterComboBox1->SetShowHint(on);
        RzLabel1->SetShowHint(on);
    }

    // A dot is saved when remembering is off and is also the default for a missing entry; both
    // leave the drive and CB2 as they are.
    const char drive = IniEditor1->ReadChar(kSection, "Drive", '.');
    if (drive != '.') {
        ColorConfig->CB2->SetChecked(true);
        DriveComboBox1->SetDrive(drive);
        DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
    }

    const std::string directory = IniEditor1->ReadStr(kSection, "Directory", ".");
    if (directory != ".") {
        // An empty entry keeps the directory the list already has, and the file list is still
        // brought to it.
        if (!directory.empty())
            DirectoryListBox1->SetDirectory(directory);
        FileListBox1->ApplyFilePath(DirectoryListBox1->Directory());
    }

    const std::string filter = IniEditor1->ReadStr(kSection, "Filter", "BMP");
    for (int i = 0; i < 3; ++i)
        if (filter == kFilters[i]) {
            FilterComboBox1->SetItemIndex(i);
            FileListBox1->SetMask(FilterComboBox1->Mask());
        }
}

void TForm1::SaveSettings()
{
    // The record reaches the file in one step, so that nothing can leave half of it saved.
    IniEditor1->BeginUpdate();
    try {
        WriteRecord();
    } catch (...) {
        // Drops the writes kept so far, so that a record cut short by an exception never reaches
        // the file.
        IniEditor1->CancelUpdate();
        throw;
    }
    IniEditor1->EndUpdate();
}

void TForm1::WriteRecord()
{
    IniEditor1->WriteInt(kSection, "BkgColor", BackgroundCode(Panel1->Color()));
    IniEditor1->WriteInt(kSection, "BdrColor", FrameCodeOf(Shape2->Brush().Color()));
    IniEditor1->WriteInt(kSection, "Hints", ColorConfig->CB1->Checked() ? 0 : 1);
    if (ColorConfig->CB2->Checked()) {
        IniEditor1->WriteChar(kSection, "Drive", DriveComboBox1->Drive());
        IniEditor1->WriteStr(kSection, "Directory", DirectoryListBox1->Directory());
    } else {
        // Overwrites a drive and directory remembered earlier, so that the next start does not go
        // back to them.
        IniEditor1->WriteChar(kSection, "Drive", '.');
        IniEditor1->WriteStr(kSection, "Directory", ".");
    }
    const int index = FilterComboBox1->ItemIndex();
    // With an index outside the table, such as -1 for no choice, the earlier Filter entry stays.
    if (index >= 0 && index <= 2)
        IniEditor1->WriteStr(kSection, "Filter", kFilters[index]);
}
