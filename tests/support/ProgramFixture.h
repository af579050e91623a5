#pragma once
// The whole program built by its real start-up over a temporary drive C:, with the settings file
// the test's own, and pictures that the tests write.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Startup.h"
#include "forms/Clrcnfg.h"
#include "forms/Splash.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/ViewWin.h"
#include "platform/win/Drives.h"

namespace testkit {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() /
                ("pictavo-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "PICTURES" / "Birds");
        std::filesystem::create_directories(root_ / "EMPTY");
        std::filesystem::create_directories(root_ / "DRIVED");
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        win::SetDrives(win::DriveTable::Parse("C=" + root_.string() + ";D=" + (root_ / "DRIVED").string() + ";Z=/"));
    }

    void TearDown() override
    {
        vcl::Application->DestroyComponents();
        if (SplashForm && !splashFreedByTimer_)
            SplashForm->Free();
        SplashForm = nullptr;
        Form1 = nullptr;
        ViewForm = nullptr;
        AboutBox = nullptr;
        ColorConfig = nullptr;
        vcl::Screen->SetSizeForTesting(0, 0);
        std::filesystem::current_path(previousDir_);
        win::SetDrives(win::DriveTable::FromEnvironment());
        std::filesystem::remove_all(root_);
    }

    // Builds the forms and shows the main window, whose show handler restores the settings
    // from the test's settings file.
    void StartProgram()
    {
        StartUp();
        Form1->IniEditor1->SetFileName("C:\\pictavo.ini");
        Form1->IniEditor1->SetFileLocation(PathInFileName);
        // The main window's timer frees the splash screen at its first tick (the reference is
        // left as it was); a test that runs the message loop long enough sees that tick.
        splashFreedByTimer_ = false;
        Form1->Timer2->OnTimer = [this, timer = Form1->Timer2->OnTimer](vcl::TObject* sender) {
            timer(sender);
            splashFreedByTimer_ = true;
        };
        Form1->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form1->Handle()));
        QApplication::setActiveWindow(Form1->Handle());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form1->Handle()));
    }

    void WriteSettings(const std::string& text) { std::ofstream(root_ / "pictavo.ini", std::ios::binary) << text; }
    std::string SettingsText() const
    {
        std::ifstream in(root_ / "pictavo.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A bitmap of the given size, written by Qt.
    void WriteBitmap(const std::string& relative, int width, int height, QRgb color = 0xFF3060A0)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString((root_ / relative).string()), "BMP"));
    }

    void WriteBytes(const std::string& relative, const std::string& bytes)
    {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }

    // Three nested directories of 90 characters under C:\, past what a counted string of 255
    // characters holds; returns the DOS path of the deepest.
    std::string MakeDeepDirectory()
    {
        std::string dos = "C:";
        std::filesystem::path host = root_;
        for (char c : {'a', 'b', 'c'}) {
            const std::string name(90, c);
            dos += "\\" + name;
            host /= name;
        }
        std::filesystem::create_directories(host);
        return dos;
    }

    std::filesystem::path root_;
    std::filesystem::path previousDir_;
    bool splashFreedByTimer_ = false;
};

} // namespace testkit
