// A block copied by another program pastes into the editor: a private X server (Xvfb) that the
// test starts and ends, one process of this program that owns the X clipboard with a block's
// text, as a text editor would, and one that runs the editor's window and pastes it. The same
// program plays all three parts, chosen by its first argument.

#include "MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

namespace {

const char* const OwnClipboard = "--own-clipboard";
const char* const PasteIntoEditor = "--paste-into-editor";
QString Program;

// Holds text on the X clipboard until it is ended.
int OwnClipboardText(int argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
    QCoreApplication::processEvents();
    std::cout << "ready" << std::endl;
    return application.exec();
}

// Pastes the clipboard at step 3 of Rear and prints steps 3..5 of Rear and Left, the edit point
// and the notice.
int Paste(int argc, char** argv) {
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 2;
    }
    TForm1& form = *window.Form();
    bool allowed = true;
    form.StringGrid1SelectCell(nullptr, 4, 2, allowed);
    window.EditActions().Paste->trigger();
    for (int t : {1, 2}) {
        for (int i = 3; i <= 5; ++i) {
            std::cout << int{SongPatterns[t][i]} << (i < 5 ? "," : "\n");
        }
    }
    std::cout << "edit point " << int{EditPoint} << "\n";
    std::cout << "notice " << window.EditMessages()->text().toStdString() << std::endl;
    return 0;
}

// A private X server on a display that no other server holds.
class XServer {
  public:
    XServer() {
        for (int n = 57; n < 157 && Display.isEmpty(); ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                continue;
            }
            FServer.start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x800x24")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (FServer.waitForStarted(5000) &&
                QTest::qWaitFor(
                    [&] {
                        return QFileInfo::exists(socket) || FServer.state() == QProcess::NotRunning;
                    },
                    20000) &&
                FServer.state() == QProcess::Running) {
                Display = QStringLiteral(":%1").arg(n);
                continue;
            }
            // Another server took the display first, or this one could not start: try the next.
            FServer.kill();
            FServer.waitForFinished(5000);
        }
    }
    ~XServer() {
        FServer.terminate();
        if (!FServer.waitForFinished(5000)) {
            FServer.kill();
            FServer.waitForFinished(5000);
        }
    }
    QString Display;

  private:
    QProcess FServer;
};

QProcessEnvironment OnDisplay(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" QMV_XCB_SUPPRESSIONS));
    return environment;
}

TEST(ClipboardBetweenProcesses, ABlockCopiedByAnotherProgramPastes) {
    struct Case {
        const char* Name;
        const char* Text;
        const char* Output;
    } cases[] = {
        {"a block", "13,25\n41,0", "13,25,255\n41,0,255\nedit point 5\nnotice \n"},
        {"a text editor's lines", "1, 2, 3\r\n4,5,6\r\n", "1,2,3\n4,5,6\nedit point 6\nnotice \n"},
        {"no block", "hello",
         "255,255,255\n255,255,255\nedit point 3\nnotice Nothing pasted: \"hello\" in line 1 is "
         "not a step value\n"},
    };
    XServer server;
    ASSERT_FALSE(server.Display.isEmpty()) << "no X server started";
    for (const Case& c : cases) {
        QProcess owner;
        owner.setProcessEnvironment(OnDisplay(server.Display));
        owner.start(Program, {OwnClipboard, QString::fromUtf8(c.Text)});
        ASSERT_TRUE(owner.waitForStarted(10000)) << c.Name;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return owner.canReadLine() || owner.state() == QProcess::NotRunning; }, 60000))
            << c.Name;
        ASSERT_EQ(owner.readLine().trimmed(), "ready")
            << c.Name << ": " << owner.readAllStandardError().toStdString();

        QProcess editor;
        editor.setProcessEnvironment(OnDisplay(server.Display));
        editor.start(Program, {PasteIntoEditor});
        ASSERT_TRUE(editor.waitForFinished(120000)) << c.Name;
        EXPECT_EQ(editor.exitCode(), 0)
            << c.Name << ": " << editor.readAllStandardError().toStdString();
        EXPECT_EQ(editor.readAllStandardOutput().toStdString(), c.Output) << c.Name;

        owner.terminate();
        if (!owner.waitForFinished(10000)) {
            owner.kill();
            owner.waitForFinished(10000);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == OwnClipboard) {
        return OwnClipboardText(argc, argv);
    }
    if (argc >= 2 && std::string(argv[1]) == PasteIntoEditor) {
        return Paste(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    Program = QCoreApplication::applicationFilePath();
    return RUN_ALL_TESTS();
}
