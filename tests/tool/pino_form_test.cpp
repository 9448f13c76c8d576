/*
 * Drives the installation tool's window through its named controls and compares the settings file
 * and the PIN file it leaves behind. A test first prepares a temporary directory, then shows the
 * form, usually through open(), which makes it read, create or extend the settings file; whatever
 * the form is to see on loading must therefore be in place before that. After that the test sets
 * boxes and the PIN, and clicks OK or Exit. Messages land in the form's messages list instead of a
 * box, so an expected error can be checked as text.
 */
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "tool/pino_model.h"
#include "tool/tform1.h"
#include "tests/tool/tool_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace kx;

namespace {

using TestForm = kxtest::RecordingForm;
using kxtest::fileBytes;

class PinoFormTest : public ::testing::Test {
protected:
    QString installDir() const { return dir.path() + "/"; }
    QString settingsPath() const { return dir.filePath(SettingsFileName); }
    QString pinPath() const { return dir.filePath(PinFileName); }
    SettingsFile settings() const { return SettingsFile(settingsPath()); }

    // A settings file as the tool creates it, with the given records replaced.
    void writeToolSettings(const std::vector<std::pair<int, QByteArray>>& records) {
        SettingsFile f = settings();
        ASSERT_TRUE(f.createIfMissing(SettingsCreator::InstallationTool));
        for (const auto& [n, text] : records)
            ASSERT_EQ(f.write(n, text), SettingsFile::WriteResult::Written);
    }

    // The fixture owns the form, so a second call destroys the first one and ends the reference it
    // gave.
    TestForm& open() {
        form = std::make_unique<TestForm>(installDir());
        form->show();
        return *form;
    }
    template <class T>
    T* control(const char* name) const {
        // Both object name and class must match, so a renamed control or one of another widget
        // type is reported here by name.
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox* box(int n) const { return control<QCheckBox>(qPrintable(QStringLiteral("CheckBox%1").arg(n))); }
    void setPin(const QString& text) const { control<QLineEdit>("Edit1")->setText(text); }
    void clickOk() const { control<QPushButton>("BitBtn1")->click(); }
    void clickExit() const { control<QPushButton>("BitBtn2")->click(); }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first, while the directory still exists.
    std::unique_ptr<TestForm> form;
};

}  // namespace

TEST_F(PinoFormTest, FreshDirectoryGetsTheToolSettingsAndTheDescribedControls) {
    TestForm& w = open();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_EQ(w.windowTitle(), "PIN CODE:");

    SettingsFile f = settings();
    EXPECT_EQ(f.recordCount(), 34);
    EXPECT_EQ(fileBytes(settingsPath()).size(), 34 * SettingsRecordSize);
    EXPECT_EQ(f.readText(rec::LineFormat), "15");
    EXPECT_EQ(f.readText(rec::LastBrq), "33");
    // Showing the window creates the settings file only; the PIN file waits for OK, even though
    // the edit field already suggests a PIN.
    EXPECT_FALSE(QFile::exists(pinPath()));

    EXPECT_EQ(control<QLabel>("Label1")->text(), "Please enter PIN CODE ( 5 Digits) ");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "60918");
    EXPECT_EQ(control<QLineEdit>("Edit1")->toolTip(), "PIN CODE for KX_WIN");
    const char* captions[] = {"PAL / NTSC", "Keyboard PIN", "Client", "Server", "Video-API ( Server )",
                              "TARVOLEN 216"};
    for (int n = 1; n <= 16; ++n) {
        QCheckBox* b = box(n);
        ASSERT_NE(b, nullptr);
        // Captions run out after CheckBox6; from there the text is the terminal number, so
        // CheckBox7 reads 1 and CheckBox16 reads 10.
        EXPECT_EQ(b->text(), n <= 6 ? captions[n - 1] : QString::number(n - 6)) << n;
        EXPECT_FALSE(b->isChecked()) << n;
        // CheckBox6 and the panel of CheckBox7..16 are hidden.
        EXPECT_EQ(b->isVisible(), n <= 5) << n;
    }
    EXPECT_FALSE(control<QFrame>("Panel1")->isVisible());
    EXPECT_EQ(control<QLabel>("Label2")->text(), "BRQ 48/32:");
    EXPECT_EQ(control<QPushButton>("BitBtn1")->text(), "OK");
    EXPECT_EQ(control<QPushButton>("BitBtn2")->text(), "Exit");
    EXPECT_TRUE(control<QPushButton>("BitBtn1")->isEnabled());
}

TEST_F(PinoFormTest, OkWritesPinAndUncheckedValuesAndCloses) {
    TestForm& w = open();
    const QByteArray before = fileBytes(settingsPath());
    setPin("987654");  // six digits: accepted, the first five count
    clickOk();

    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    EXPECT_FALSE(w.isVisible());
    const StoredPin pin = readPinFile(installDir(), nullptr);
    ASSERT_EQ(pin.state, StoredPin::State::Ok);
    EXPECT_TRUE(pin.matches("98765"));
    EXPECT_FALSE(pin.matches("60918"));

    SettingsFile f = settings();
    // The unchecked value is not the same everywhere: records 3 and 10 take 0, as the BRQ records
    // do, while 17, 18, 20 and 23 take their own number.
    const std::pair<int, QByteArray> expected[] = {
        {3, "0"}, {10, "0"}, {17, "17"}, {18, "18"}, {20, "20"}, {23, "23"}};
    for (const auto& [n, text] : expected)
        EXPECT_EQ(f.readText(n), text) << "record " << n;
    for (int n = rec::FirstBrq; n <= rec::LastBrq; ++n)
        EXPECT_EQ(f.readText(n), "0") << "record " << n;
    // No other record changes.
    const QByteArray after = fileBytes(settingsPath());
    ASSERT_EQ(after.size(), before.size());
    for (int n = 0; n < 34; ++n) {
        // The sixteen records behind the sixteen boxes: six single ones up to 23, then 24 to 33
        // for the BRQ boxes.
        const bool written = n == 3 || n == 10 || n == 17 || n == 18 || n == 20 || n >= 23;
        if (!written) {
            EXPECT_EQ(after.mid(n * SettingsRecordSize, SettingsRecordSize),
                      before.mid(n * SettingsRecordSize, SettingsRecordSize))
                << "record " << n;
        }
    }
}

TEST_F(PinoFormTest, BoxesShowTheFileAndWriteBackWhatTheyCarry) {
    // Record 25 holds brq in lower case: the comparison is case-sensitive, so terminal 2 shows as
    // unchecked.
    writeToolSettings({{3, "PAL_NTSC"}, {10, "TERM_PIN"}, {17, "SERVER"}, {18, "CLIENT"},
                       {20, "VIDEO_API"}, {23, "KX216"}, {24, "BRQ"}, {27, "BRQ"}, {33, "BRQ"},
                       {25, "brq"}});
    TestForm& w = open();
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(box(n)->isChecked()) << "CheckBox" << n;
    // Terminal t sits in CheckBox 6 + t and record 23 + t: records 24, 27 and 33 tick terminals 1,
    // 4 and 10.
    for (int t = 1; t <= 10; ++t)
        EXPECT_EQ(box(6 + t)->isChecked(), t == 1 || t == 4 || t == 10) << "terminal " << t;

    box(2)->setChecked(false);  // Keyboard PIN
    box(4)->setChecked(false);  // Server
    setPin("13579");
    clickOk();
    ASSERT_FALSE(w.isVisible()) << w.messages.join('\n').toStdString();

    SettingsFile f = settings();
    // Hidden boxes are written back too: record 23 keeps KX216 and the ticked BRQ records stay,
    // while the brq of record 25 becomes 0 because its box was unchecked.
    const std::pair<int, QByteArray> expected[] = {
        {3, "PAL_NTSC"}, {10, "0"}, {17, "17"}, {18, "CLIENT"}, {20, "VIDEO_API"}, {23, "KX216"},
        {24, "BRQ"},     {25, "0"}, {26, "0"},  {27, "BRQ"},    {28, "0"},         {33, "BRQ"}};
    for (const auto& [n, text] : expected)
        EXPECT_EQ(f.readText(n), text) << "record " << n;
    EXPECT_TRUE(readPinFile(installDir(), nullptr).matches("13579"));
}

TEST_F(PinoFormTest, InvalidPinWritesNothing) {
    // Record 10 starts ticked so that unticking CheckBox2 below is a real change, which a wrong
    // write would show in the file.
    writeToolSettings({{10, "TERM_PIN"}});
    TestForm& w = open();
    const QByteArray settingsBefore = fileBytes(settingsPath());
    // A number parser could take +12345 or 1.2345; the PIN check must accept nothing but digits.
    for (const char* bad : {"", "1234", "12a45", "-1234", "+12345", "12 345", "12345 ", "1.2345",
                            "\xef\xbc\x91" "2345"}) {
        w.messages.clear();
        setPin(QString::fromUtf8(bad));
        box(2)->setChecked(false);
        clickOk();
        EXPECT_EQ(w.messages, QStringList{" No valid PIN-CODE ! Try again !"}) << bad;
        EXPECT_TRUE(w.isVisible()) << bad;
    }
    EXPECT_FALSE(QFile::exists(pinPath()));
    EXPECT_EQ(fileBytes(settingsPath()), settingsBefore);
}

TEST_F(PinoFormTest, MainProgramFileGetsTheToolRecordsAppendedOnShow) {
    SettingsFile f = settings();
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    ASSERT_EQ(f.write(rec::Language, "englisch"), SettingsFile::WriteResult::Written);
    ASSERT_EQ(f.write(rec::ServerRole, "SERVER"), SettingsFile::WriteResult::Written);
    const QByteArray before = fileBytes(settingsPath());
    ASSERT_EQ(before.size(), 24 * SettingsRecordSize);

    TestForm& w = open();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('\n').toStdString();
    const QByteArray after = fileBytes(settingsPath());
    EXPECT_EQ(f.recordCount(), 34);
    // The file grows from records 0 to 23 to records 0 to 33: ten are appended and the first 24
    // stay byte for byte.
    EXPECT_EQ(after.left(before.size()), before);
    for (int n = 24; n <= 33; ++n)
        EXPECT_EQ(f.readText(n), QByteArray::number(n)) << "record " << n;
    EXPECT_TRUE(box(4)->isChecked());
    EXPECT_FALSE(box(3)->isChecked());
}

TEST_F(PinoFormTest, ExitWritesNothing) {
    writeToolSettings({{3, "PAL_NTSC"}, {23, "KX216"}, {30, "BRQ"}});
    ASSERT_TRUE(writePinFile(installDir(), "24680", nullptr));
    // Taken before the form opens, so a write on showing would be caught as well as one on Exit.
    // The tool's file already has all 34 records, so showing has nothing to append.
    const QByteArray settingsBefore = fileBytes(settingsPath());
    const QByteArray pinBefore = fileBytes(pinPath());

    TestForm& w = open();
    setPin("11111");
    box(1)->setChecked(false);
    box(2)->setChecked(true);
    clickExit();

    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_EQ(fileBytes(settingsPath()), settingsBefore);
    EXPECT_EQ(fileBytes(pinPath()), pinBefore);
}

TEST_F(PinoFormTest, UnusableSettingsFileIsReportedAndNothingIsWritten) {
    // In the temporary directory "kxw.ini" is a directory; its "QRV/" does not exist at all.
    ASSERT_TRUE(QDir(dir.path()).mkdir(SettingsFileName));
    for (const QString& where : {installDir(), dir.filePath("QRV/")}) {
        TestForm w(where);
        w.show();
        ASSERT_EQ(w.messages.size(), 1) << where.toStdString();
        EXPECT_TRUE(w.messages[0].contains(SettingsFileName)) << w.messages[0].toStdString();
        EXPECT_FALSE(w.settingsLoaded());
        // click() does nothing on a disabled button, so the handler has to be called directly to
        // prove that it refuses by itself.
        EXPECT_FALSE(w.findChild<QPushButton*>("BitBtn1")->isEnabled());
        w.BitBtn1Click();  // even when reached directly, it writes nothing
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.messages.size(), 1);
        EXPECT_FALSE(QFile::exists(QDir(where).filePath(PinFileName))) << where.toStdString();
    }
    EXPECT_FALSE(QDir(dir.filePath("QRV")).exists());
}

TEST_F(PinoFormTest, WriteFailureNamesTheFileAndKeepsTheWindowOpen) {
    // The PIN file cannot be replaced: the settings stay as they were.
    TestForm& w = open();
    // Blocked only after open(), so the settings load normally and the failure comes from OK. The
    // edit field still holds the valid 60918, so the digit check passes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(PinFileName));
    const QByteArray settingsBefore = fileBytes(settingsPath());
    // Ticked so that record 3 would change if the settings were written although the PIN file
    // failed.
    box(1)->setChecked(true);
    clickOk();
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains(PinFileName)) << w.messages[0].toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(fileBytes(settingsPath()), settingsBefore);

    // The settings file vanished after the window read it: no PIN is written beside old options.
    ASSERT_TRUE(QDir(dir.path()).rmdir(PinFileName));
    // The PIN path is free again, so the missing settings file alone must stop OK, and OK must not
    // create it anew.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    w.messages.clear();
    clickOk();
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains(SettingsFileName)) << w.messages[0].toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFile::exists(pinPath()));
    EXPECT_FALSE(QFile::exists(settingsPath()));
}
