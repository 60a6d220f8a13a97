// A recovery copy that cannot be written: the window goes on (notes are entered, nothing reaches
// the error box) and says once, in a box that does not stop it, that no copy can be written.
#include "FaultSupport.h"

#include "Application.h"
#include "MainWindow.h"
#include "SongRecovery.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

// libjack, which the window's MIDI input opens, keeps its metadata in a Berkeley DB; when a write
// of that database fails (the full disk of the file size limit below), libdb loses what it
// allocated for it. The leak checker of a sanitizer build reads this list; other builds never
// call it.
extern "C" const char* __lsan_default_suppressions(); // NOLINT(readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions() { // NOLINT(readability-identifier-naming)
    return "leak:libdb-5.3.so\n";
}

namespace {

using namespace faults;

struct CopyFault {
    const char* Name;
    // Makes the fault for the state folder state; runs in the child before the window exists.
    std::function<bool(const std::string& state)> Make;
};

const CopyFault CopyFaults[] = {
    {"AFileWhereTheFolderGoes",
     [](const std::string& state) {
         std::filesystem::create_directories(state);
         return WriteFile(state + "/qmv-editor", "not a folder");
     }},
    {"AReadOnlyFolder",
     [](const std::string& state) {
         std::filesystem::create_directories(state + "/qmv-editor/recovery");
         for (const std::string& folder :
              {state, state + "/qmv-editor", state + "/qmv-editor/recovery"}) {
             chmod(folder.c_str(), 0755);
         }
         chmod(std::filesystem::path(state).parent_path().c_str(), 0755);
         // The folders are root's; the editor runs as nobody.
         return DropRootInChild();
     }},
    {"AFullDisk",
     [](const std::string& state) {
         std::filesystem::create_directories(state);
         // Every write past the first byte of a file fails as on a full disk (EFBIG in place of
         // ENOSPC); the signal that the kernel sends with it is ignored, as a full disk sends
         // none.
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit none{0, 0};
         return setrlimit(RLIMIT_FSIZE, &none) == 0;
     }},
};

class RecoveryFaultTest : public ::testing::TestWithParam<CopyFault> {};

TEST_P(RecoveryFaultTest, TheWindowGoesOnAndSaysOnce) {
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string state = folder / "state";
    const ChildOutcome child = RunInChild([&]() -> std::string {
        if (!GetParam().Make(state)) {
            return "fault not made";
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("SDL_AUDIODRIVER", "dummy");
        qputenv("XDG_STATE_HOME", state.c_str());
        qputenv("XDG_CONFIG_HOME", (folder / "config").c_str());
        int argc = 1;
        char name[] = "recovery-fault";
        char* argv[] = {name, nullptr};
        TApplication app(argc, argv);
        std::ostringstream report;
        TApplication::ErrorHook = [&](const QString& message) {
            report << "error=" << message.toStdString() << "\n";
        };
        {
            MainWindow window;
            TForm1& form = *window.Form();
            window.show();
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            const bool told =
                QTest::qWaitFor([&] { return form.Recovery->FailureBox() != nullptr; }, 10000);
            report << "told=" << told << "\n";
            if (told) {
                report << "modal=" << form.Recovery->FailureBox()->isModal() << "\n";
                report << "text=" << form.Recovery->FailureBox()->text().toStdString() << "\n";
            }
            // More changes, and more failed writes: still one box.
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(form.Button1, Qt::LeftButton);
                QTest::qWait(2 * TSongRecovery::Delay);
            }
            int boxes = 0;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
                    ++boxes;
                }
            }
            report << "boxes=" << boxes << "\n";
            report << "rests=" << int{SongPatterns[0][0] == 0} + int{SongPatterns[0][3] == 0}
                   << "\n";
            report << "copy=" << form.Recovery->CopyPath() << "\n";
        }
        TApplication::ErrorHook = nullptr;
        return report.str();
    });
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    const std::string& report = child.Report;
    EXPECT_NE(report.find("told=1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("modal=0\n"), std::string::npos) << "the box stops nothing: " << report;
    EXPECT_NE(report.find("text=No recovery copy"), std::string::npos) << report;
    EXPECT_NE(report.find("boxes=1\n"), std::string::npos) << "said once: " << report;
    EXPECT_NE(report.find("rests=2\n"), std::string::npos) << "the window went on: " << report;
    EXPECT_EQ(report.find("error="), std::string::npos) << report;
    // Nothing half written was left where a copy would go.
    std::error_code none;
    for (const auto& entry :
         std::filesystem::directory_iterator(state + "/qmv-editor/recovery", none)) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".snd"))
            << GetParam().Name << ": " << entry.path();
    }
}

std::string CopyFaultName(const ::testing::TestParamInfo<CopyFault>& fault) {
    return fault.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Faults, RecoveryFaultTest, ::testing::ValuesIn(CopyFaults), CopyFaultName);

} // namespace
