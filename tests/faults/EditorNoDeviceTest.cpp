// The editor without a usable audio device: key clicks still sound for their length (silently)
// and enter their notes, "Pause" enters a rest, no error reaches the error box, and standard
// error carries the one line, and the menu bar's corner says so.
#include "FaultSupport.h"
#include "MissingDevices.h"

#include "Application.h"
#include "MainWindow.h"

#include <QMenuBar>

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace {

using namespace faults;
using Clock = std::chrono::steady_clock;

class EditorNoDeviceTest : public ::testing::TestWithParam<MissingDevice> {};

// Everything that touches the window runs in the forked child, which sends back one key=value line
// per observation. The parent parses those lines and does the asserting, because an expectation
// that failed inside the child would not count in this process.
TEST_P(EditorNoDeviceTest, KeysStillEnterNotesAndTheWindowStaysUsable) {
    const MissingDevice& device = GetParam();
    TempFolder folder;
    const std::string errors = folder / "stderr";
    const ChildOutcome child = RunInChild([&] {
        ChooseMissingDevice(device, folder.Path());
        // Qt reads this variable when the application object is built, so it has to be set before
        // app below; with it the test needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The notes entered leave a recovery copy, in the test's folder.
        qputenv("XDG_STATE_HOME", folder.Path().c_str());
        RedirectStderr(errors);
        int argc = 1;
        char name[] = "editor-no-device";
        char* argv[] = {name, nullptr};
        TApplication app(argc, argv);
        std::ostringstream report;
        // The hook collects messages as "error=" lines in place of the error box, and it is set
        // before the window exists so that errors during construction are caught too.
        TApplication::ErrorHook = [&](const QString& message) {
            report << "error=" << message.toStdString() << "\n";
        };
        {
            // The inner block destroys the window while the hook is still set, so an error raised
            // on closing also reaches the report.
            MainWindow window;
            TForm1& form = *window.Form();
            window.show();
            // Only the first click is timed. mouseClick delivers its events before it returns, so
            // a preview that waits out its note inside the handler shows up in played.
            const auto start = Clock::now();
            QTest::mouseClick(form.Panel8, Qt::LeftButton); // "A", 100 ms
            const auto played =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            QTest::mouseClick(form.Panel1, Qt::LeftButton);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QCoreApplication::processEvents();
            report << "played=" << played.count() << "\n";
            // The int braces make each step print as a number; a byte-sized value would go to the
            // stream as a character.
            report << "steps=" << int{SongPatterns[0][0]} << "," << int{SongPatterns[0][1]} << ","
                   << int{SongPatterns[0][2]} << "," << int{SongPatterns[0][3]} << "\n";
            // Row 1, columns 1 to 3 should show the same three entries as steps 0 to 2 above: 10,
            // 1, 0 in the data against A, C, 0 in the grid.
            report << "cells=" << form.StringGrid1->Cells(1, 1).toStdString() << ","
                   << form.StringGrid1->Cells(2, 1).toStdString() << ","
                   << form.StringGrid1->Cells(3, 1).toStdString() << "\n";
            report << "editpoint=" << int{EditPoint} << "\n";
            report << "visible=" << form.isVisible() << "\n";
            window.Notice()->Check();
            const QWidget* corner = window.menuBar()->cornerWidget();
            // The text is reported only when the notice sits inside the corner widget and is
            // really visible. Otherwise the value is empty and the comparison with "No sound
            // output" fails.
            report << "notice="
                   << (corner->isAncestorOf(window.Notice()) && window.Notice()->isVisible()
                           ? window.Notice()->text().toStdString()
                           : std::string())
                   << "\n";
        }
        // The hook refers to report, which dies with this lambda, while the child still runs its
        // exit handlers afterwards.
        TApplication::ErrorHook = nullptr;
        return report.str();
    });
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    std::istringstream lines(child.Report);
    std::string line;
    // Starting at -1 makes a report without a "played=" line fail the lower bound instead of
    // passing unnoticed.
    long played = -1;
    std::string steps, cells, editPoint, visible, notice, shown;
    while (std::getline(lines, line)) {
        const std::string value = line.substr(line.find('=') + 1);
        if (line.starts_with("played=")) {
            played = std::stol(value);
        }
        if (line.starts_with("steps=")) {
            steps = value;
        }
        if (line.starts_with("cells=")) {
            cells = value;
        }
        if (line.starts_with("editpoint=")) {
            editPoint = value;
        }
        if (line.starts_with("visible=")) {
            visible = value;
        }
        if (line.starts_with("notice=")) {
            notice = value;
        }
        if (line.starts_with("error=")) {
            shown += value + "; ";
        }
    }
    // The note lasts 100 ms; 80 leaves room for timer slack, and the wide upper bound only catches
    // a hang on a busy machine.
    EXPECT_GE(played, 80) << "the preview no longer takes the note's length";
    EXPECT_LE(played, 5000);
    EXPECT_EQ(steps, "10,1,0,255") << "A, C, a rest, then the track's end";
    EXPECT_EQ(cells, "A,C,0");
    EXPECT_EQ(editPoint, "3");
    EXPECT_EQ(visible, "1");
    EXPECT_EQ(shown, "") << "the error box was shown";
    EXPECT_EQ(notice, "No sound output");

    const std::string said = ReadFile(errors).value_or("");
    // Exactly one line although two keys were clicked: the notice must not repeat with each
    // attempt to play. A missing stderr file reads as empty text, counts 0 and fails as well.
    EXPECT_EQ(CountLines(said, NoDeviceLine()), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorNoDeviceTest, ::testing::ValuesIn(MissingDevices),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
