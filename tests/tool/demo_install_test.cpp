// scripts/install-demo, the step of scripts/run that lays out the demo installation: it must hold
// a PIN file for the PIN it prints, and keep a PIN file that is already there.
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "tests/support/processes.h"
#include "tests/tool/tool_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;
using namespace kxtest;

namespace {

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
