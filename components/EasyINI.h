#pragma once
// TIniEditor: typed values in one INI file through the system's profile functions. It keeps
// nothing of the file: every call works out the full file name afresh and makes at most one call
// of the system. Names and values are whole strings, never cut to a counted string's 255
// characters. A write that fails raises EInOutError naming the file and the reason, and so does
// a read of a file too large to read; other unreadable files read as missing.
//
// Between BeginUpdate and EndUpdate the writes are kept, and EndUpdate makes them all in one
// replacement of the file: a crash or a failure leaves the file as it was or with every write.
// Reads in between see the file as it was.
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Profile.h"

#include "platform/vcl/Component.h"

enum TFileLocation { ApplicationPath, WindowsPath, PathInFileName };

class TIniEditor : public vcl::TComponent {
public:
    explicit TIniEditor(vcl::TComponent* AOwner);

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value);
    TFileLocation FileLocation() const { return fileLocation_; }
    // Always works out FileDir anew, also when the value is the one it had.
    void SetFileLocation(TFileLocation value);
    const std::string& FileDir() const { return fileDir_; }
    // The name handed to the system by every read and write.
    std::string FullFileName() const;

    void WriteBool(const std::string& Section, const std::string& Key, bool Value);
    void WriteChar(const std::string& Section, const std::string& Key, char Value);
    void WriteInt(const std::string& Section, const std::string& Key, int Value);
    void WriteReal(const std::string& Section, const std::string& Key, long double Value);
    void WriteStr(const std::string& Section, const std::string& Key, const std::string& Value);
    bool ReadBool(const std::string& Section, const std::string& Key, bool Default);
    char ReadChar(const std::string& Section, const std::string& Key, char Default);
    int ReadInt(const std::string& Section, const std::string& Key, int Default);
    long double ReadReal(const std::string& Section, const std::string& Key, long double Default);
    std::string ReadStr(const std::string& Section, const std::string& Key, const std::string& Default);
    void EraseSection(const std::string& Section);
    void EraseEntry(const std::string& Section, const std::string& Key);

    void BeginUpdate();
    // Writes what was kept since BeginUpdate; raises EInOutError when the file refuses it.
    void EndUpdate();
    // Drops what was kept since BeginUpdate.
    void CancelUpdate();

private:
    void Commit(std::vector<std::pair<std::string, win::ProfileEdit>> edits);

    int updating_ = 0;
    // Each kept write with the file it was made to.
    std::vector<std::pair<std::string, win::ProfileEdit>> kept_;
    std::string fileName_;
    TFileLocation fileLocation_ = ApplicationPath;
    std::string fileDir_;
};

// Makes TIniEditor known to the form loader.
void RegisterIniEditor();
