// scripts/install-demo, the step of scripts/run that lays out the demo installation: it must hold
// a PIN file for the PIN it prints, and keep a PIN file that is already there. And the first run
// of a new user on it: the main program against kx_matrix_sim over its pseudo-terminal, the
// printed PIN typed on the keypad, the monitor count changed in the base parameter dialog.
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "link/link_clock.h"
#include "link/qt_serial_device.h"
#include "tests/support/processes.h"
#include "tests/tool/tool_test_support.h"

#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kx;
using namespace kxtest;

namespace {

// The dialogs run shown (not modal) and a script acts on them as the user would.
class UserAtTheScreen : public UserPrompts {
public:
    void message(QWidget*, const QString& text) override { messages << text; }
    int runDialog(QDialog& d) override {
        dialogs << d.objectName();
        d.show();
        if (onDialog)
            onDialog(d);
        d.hide();
        return d.result();
    }
    QStringList messages, dialogs;
    std::function<void(QDialog&)> onDialog;
};

// The monitor count from kxctl's base line ("cameras=N monitors=N station=N type=N").
int monitorsOf(const QString& baseLine) {
    const QRegularExpressionMatch m = QRegularExpression("monitors=(\\d+)").match(baseLine);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class DemoInstallation : public ::testing::Test {
protected:
    // Runs the step for this build into install/ of the temporary directory.
    CliRun layOut() {
        qputenv("BUILD_DIR", KX_BUILD_DIR);
        qputenv("INSTALL_DIR", install.toLocal8Bit());
        return runProgram("bash", {KX_SOURCE_DIR "/scripts/install-demo"}, 100000);
    }
    QTemporaryDir dir;
    const QString install = dir.path() + "/install";
};

}  // namespace

TEST_F(DemoInstallation, HoldsAPinFileForThePrintedPin) {
    const CliRun r = layOut();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.split('\n').contains("Demo PIN: 12345 (kx_pino changes it)")) << r.out.toStdString();

    QString error;
    const StoredPin pin = readPinFile(install, &error);
    ASSERT_EQ(pin.state, StoredPin::State::Ok) << error.toStdString();
    EXPECT_TRUE(pin.matches("12345"));
    for (const char* other : {"12346", "54321", "60918", "80706", "00000"})
        EXPECT_FALSE(pin.matches(other)) << other;

    // An installation kx_win8 starts in, online on COM1 (where scripts/run puts the simulator).
    EXPECT_TRUE(QFileInfo(install + "/kx_win8").isExecutable());
    const SettingsFile settings(install + "/" + SettingsFileName);
    EXPECT_EQ(settings.readText(rec::Connection), "1");
    EXPECT_EQ(settings.recordCount(), 34);
}

TEST_F(DemoInstallation, KeepsAPinFileThatIsThere) {
    ASSERT_EQ(layOut().exitCode, 0);
    // The user has set a PIN of their own.
    const CliRun set = kxPino({"--dir", install, "--set-pin", "24680"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QByteArray own = fileBytes(install + "/" + PinFileName);

    const CliRun again = layOut();
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(fileBytes(install + "/" + PinFileName), own);
    EXPECT_FALSE(again.out.contains("Demo PIN:")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains("PIN file kept: " + install + "/" + PinFileName)) << again.out.toStdString();
    EXPECT_TRUE(readPinFile(install, nullptr).matches("24680"));
}

TEST_F(DemoInstallation, NewUserTypesThePrintedPinAndChangesTheMonitorCount) {
    const CliRun laid = layOut();
    ASSERT_EQ(laid.exitCode, 0) << laid.err.toStdString();
    const QRegularExpressionMatch printed =
        QRegularExpression("^Demo PIN: (\\d{5}) \\(kx_pino changes it\\)$", QRegularExpression::MultilineOption)
            .match(laid.out);
    ASSERT_TRUE(printed.hasMatch()) << laid.out.toStdString();
    const QString pin = printed.captured(1);

    SimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({"--link", install + "/COM1"}, &why, SimProcess::Memory::Demo)) << why.toStdString();
    const int before = monitorsOf(kxctl({"--dir", install, "base"}).out);
    ASSERT_GT(before, 0);
    const int wanted = before == 12 ? 13 : 12;

    {
        ProgramState state;
        SteadyClock clock;
        UserAtTheScreen user;
        QWidget* dialogParent = nullptr;
        GuiLinkUi linkUi(user, dialogParent);
        MatrixLink link(clock, [] { return std::make_unique<QtSerialDevice>(); }, linkUi);
        TKX_MAIN window(state, link, user);
        registerEditors(window);
        dialogParent = &window;
        ASSERT_TRUE(window.FormCreate(install));
        ASSERT_TRUE(link.LinkOk) << "not online on COM1";
        window.show();

        user.onDialog = [&](QDialog& d) {
            if (d.objectName() == "PasswordDlg") {
                for (const QChar digit : pin)
                    d.findChild<QPushButton*>(digit == '0' ? QString("Button11") : QString("Button") + digit)->click();
                d.findChild<QPushButton*>("OKBtn")->click();
            } else if (d.objectName() == "BASIS_DLG") {
                ASSERT_TRUE(d.findChild<QPushButton*>("OKBtn")->isEnabled());
                d.findChild<QSpinBox*>("SpinEdit2")->setValue(wanted);  // "Monitore im System :"
                d.findChild<QPushButton*>("OKBtn")->click();
            }
        };
        window.Timer1Timer();  // the first status tick asks for the PIN
        EXPECT_EQ(user.dialogs, QStringList{"PasswordDlg"});
        EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join('\n').toStdString();
        ASSERT_FALSE(state.PinLockEngaged);

        window.findChild<QPushButton*>("BitBtn4")->click();  // "Basisparameter"
        EXPECT_EQ(user.dialogs, (QStringList{"PasswordDlg", "BASIS_DLG"}));
        EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join('\n').toStdString();
    }
    // The program has let go of the port: the matrix holds the new count.
    EXPECT_EQ(monitorsOf(kxctl({"--dir", install, "base"}).out), wanted);
}
