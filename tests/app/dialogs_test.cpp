/*
 * Drives the PIN dialog and the options dialog against a simulated matrix (`sim`), recorded
 * prompts and an installation directory (`root`), and checks what each click leaves in the state,
 * the link, the settings records and matrix memory. What a dialog depends on is put in place
 * first: files and settings before create() or online(), matrix bytes and link flags before
 * FormShow(). Handlers are often called directly; where a test needs a dialog that is really open,
 * prompts.onDialog does the clicking from inside prompts.runDialog(). Checks that nothing was
 * written compare with a marker byte, a frame count or file contents taken beforehand.
 */
#include "tests/app/app_fixture.h"

#include "app/options_dlg.h"
#include "app/password_dlg.h"
#include "common/language_lines.h"
#include "common/pin_file.h"
#include "tests/support/processes.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSettings>

using namespace kx;
using namespace kxtest;

namespace {

// create() already runs here, so a test only has to put the PIN file in place before it shows a
// dialog. A test that changes an installation setting must call create() again. The texts are
// loaded because titles and messages are compared through state.text().
class PinDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(create());
        state.Texts.load(state.LanguageFilePath);
    }
    void type(TPasswordDlg& d, const QString& digits) {
        for (QChar c : digits) {
            // Digits 1 to 9 sit on the button of the same number, so "3" clicks Button3. Zero is
            // on Button11, because Button10 and Button12 are the two clear keys.
            const QString key = c == '0' ? QStringLiteral("Button11") : QStringLiteral("Button") + c;
            d.findChild<QPushButton*>(key)->click();
        }
    }
};

TEST_F(PinDialog, LockDisablingValueReleasesByItselfAndCloses) {
    ASSERT_TRUE(writePinFile(root, "80706", nullptr));
    TPasswordDlg d(state, prompts);
    d.FormShow();
    EXPECT_FALSE(state.PinLockEngaged);
    EXPECT_FALSE(state.PinPromptDue);
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_EQ(d.windowTitle(), state.text(lang::PinTitleReleased));
    // The handler is called directly, so the test needs no waiting and no event loop. It is the
    // timer that accepts the dialog; FormShow() has only released the lock and started it.
    d.Timer1Timer();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PinDialog, LockDisablingValueIsAnInstallationSetting) {
    QSettings site(root + "kx_site.ini", QSettings::IniFormat);
    site.setValue("pin/unlock_value", "11111");
    // QSettings may hold values back in memory. sync() puts them on disk before the second
    // create() reads the installation settings.
    site.sync();
    ASSERT_TRUE(create());
    // With 11111 configured as the value that disables the lock, 80706 is an ordinary PIN: the
    // dialog has to wait for an entry, so the lock stays and no timer runs.
    ASSERT_TRUE(writePinFile(root, "80706", nullptr));
    TPasswordDlg d(state, prompts);
    d.FormShow();
    EXPECT_TRUE(state.PinLockEngaged);
    EXPECT_FALSE(d.Timer1->isActive());
    ASSERT_TRUE(writePinFile(root, "11111", nullptr));
    // A new dialog shows that the PIN file is read again on showing, and that the configured value
    // now does what 80706 does by default.
    TPasswordDlg d2(state, prompts);
    d2.FormShow();
    EXPECT_FALSE(state.PinLockEngaged);
}

// No PIN file is written here. The dialog reports that once and starts its timer, as it does for a
// released lock, but the lock stays engaged. Typing 80706 must not help either: that value counts
// as the content of the file, not as an entry.
TEST_F(PinDialog, MissingFileKeepsTheLockAndNoEntryMatches) {
    TPasswordDlg d(state, prompts);
    d.FormShow();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], state.text(lang::PinFileMissing));
    EXPECT_TRUE(state.PinLockEngaged);
    EXPECT_TRUE(d.Timer1->isActive());
    EXPECT_EQ(d.windowTitle(), state.text(lang::PinTitleEngaged));
    type(d, "80706");
    d.OKBtnClick();
    EXPECT_TRUE(state.PinLockEngaged);
}

TEST_F(PinDialog, KeypadOkAndReengage) {
    ASSERT_TRUE(writePinFile(root, "13579", nullptr));
    TPasswordDlg d(state, prompts);
    d.FormShow();
    // An idle timer means that the dialog is waiting for an entry and will not close by itself.
    EXPECT_FALSE(d.Timer1->isActive());
    // Both "C" keys clear the entry.
    for (const char* key : {"Button10", "Button12"}) {
        type(d, "1357");
        d.findChild<QPushButton*>(key)->click();
        EXPECT_EQ(d.Password->text(), "") << key;
    }
    type(d, "135798");  // the field takes five digits
    EXPECT_EQ(d.Password->text(), "13579");
    d.OKBtnClick();
    EXPECT_FALSE(state.PinLockEngaged);
    // The lock state lives in `state`, not in the dialog, so a second dialog opens with the
    // released title. Button13 engages the lock again without asking for a PIN.
    TPasswordDlg again(state, prompts);
    again.FormShow();
    EXPECT_EQ(again.windowTitle(), state.text(lang::PinTitleReleased));
    again.Button13Click();
    EXPECT_TRUE(state.PinLockEngaged);
}

TEST_F(PinDialog, PinSetByKxPinoCommandLineReleasesTheLockAndNoOtherEntryDoes) {
    // The PIN is set by running the command line tool on the same directory, so the test also
    // proves that tool and dialog agree on the file's format. If the tool fails, its error text is
    // printed and the test stops.
    const CliRun r = kxPino({"--dir", root, "--set-pin", "31415"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The near misses differ from 31415 in one way each: last digit changed, first two digits
    // swapped, last digit left out. 80706 is the value that disables the lock when it is in the
    // file; typed in, it is just a wrong PIN. The right entry comes last.
    const std::pair<const char*, bool> entries[] = {
        {"31416", false}, {"13415", false}, {"3141", false}, {"00000", false},
        {"80706", false}, {"60918", false}, {"31415", true},
    };
    for (const auto& [entry, releases] : entries) {
        // Each round starts locked, so the outcome belongs to this entry alone and not to an
        // earlier one.
        state.PinLockEngaged = true;
        TPasswordDlg d(state, prompts);
        d.FormShow();
        EXPECT_FALSE(d.Timer1->isActive()) << entry;
        type(d, entry);
        d.OKBtnClick();
        EXPECT_EQ(state.PinLockEngaged, !releases) << entry;
    }
    // Every wrong entry was told so; the right one was not.
    EXPECT_EQ(prompts.messages, std::vector<QString>(6, state.text(lang::PinWrong)));
}

TEST_F(PinDialog, WrongPinSaysSoAndTheDialogStaysOpenForAnotherTry) {
    ASSERT_TRUE(writePinFile(root, "13579", nullptr));
    TPasswordDlg d(state, prompts);
    bool openAfterWrong = false;
    // Both variables start with the value that would fail the checks below. If the callback did
    // not run, the test could not pass by accident.
    QString entryAfterWrong = "x";
    // The callback runs while runDialog() has the dialog open. Only then does isVisible() tell
    // whether the wrong PIN closed it, and the second try happens in the same showing.
    prompts.onDialog = [&](QDialog&) {
        type(d, "11111");
        d.OKBtn->click();
        openAfterWrong = d.isVisible();
        entryAfterWrong = d.Password->text();
        type(d, "13579");
        d.OKBtn->click();
    };
    EXPECT_EQ(prompts.runDialog(d), QDialog::Accepted);
    EXPECT_EQ(prompts.messages, std::vector<QString>{state.text(lang::PinWrong)});
    EXPECT_TRUE(openAfterWrong) << "a wrong PIN must not close the dialog";
    EXPECT_EQ(entryAfterWrong, "") << "the next try starts empty";
    EXPECT_FALSE(state.PinLockEngaged);
}

// Unlike the PIN fixture, this one leaves create() or online() to the tests, because many of them
// need settings records or files in place before the program starts.
class OptionsDialog : public AppFixture {
protected:
    // Radio buttons are found by object name, RadioButton followed by the number. The numbers are
    // no running order of choices: 5 is offline, 7 English, 8 2400 baud and 13 9600 baud.
    QRadioButton* radio(TOpt_Dlg& d, int n) { return d.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n)); }
    // Returns the raw settings file, so a test can prove that other records kept their exact
    // bytes, which reading single records would not show.
    QByteArray fileBytes() {
        QFile f(root + "kxw.ini");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(OptionsDialog, ShowsTheCurrentState) {
    // These records must be there before create(), which takes the start values from them. The
    // baud code is the rate divided by 100, so "24" checks the 2400 button.
    settings({{rec::BaudCode, "24"}, {rec::LineFormat, ",n,8,1"}, {rec::Language, "englisch"}});
    ASSERT_TRUE(create());
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    EXPECT_TRUE(radio(d, 8)->isChecked());   // 2400
    EXPECT_TRUE(radio(d, 17)->isChecked());  // 8/1/N
    EXPECT_TRUE(radio(d, 7)->isChecked());   // english
    EXPECT_TRUE(radio(d, 5)->isChecked());   // offline
    EXPECT_EQ(d.Label6->text(), "Offline:");
    EXPECT_FALSE(d.typeGroup->isEnabled());
    EXPECT_EQ(d.Label2->text(), state.VersionText);
    EXPECT_TRUE(radio(d, 36)->isHidden()) << "no dm_def.txt installed";
}

// An installer's own set: dm_def.txt names itself on line 18, def_flg.bmp shows beside it.
TEST_F(OptionsDialog, OffersTheDefaultSetWhenItsFileIsInstalled) {
    {
        QFile f(root + "dm_def.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray lines;
        for (int n = 0; n < 18; ++n)
            lines += "\n";
        f.write(lines + "Nederlands\n");
    }
    ASSERT_TRUE(create());
    {
        TOpt_Dlg d(state, *link, prompts);
        d.FormShow();
        EXPECT_FALSE(radio(d, 36)->isHidden());
        EXPECT_EQ(radio(d, 36)->text(), "Nederlands");
        EXPECT_EQ(d.findChild<QLabel*>("DefFlag"), nullptr) << "no def_flg.bmp installed";
    }
    QImage flag(32, 20, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(root + "def_flg.bmp"));
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    QLabel* pic = d.findChild<QLabel*>("DefFlag");
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->pixmap().isNull());
    radio(d, 36)->click();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(record(rec::Language), "default");
    EXPECT_EQ(state.LanguageFilePath, root + "dm_def.txt");
    // An installer's own language has no help of its own here: choosing it opens the English help
    // pages.
    EXPECT_TRUE(state.Help.arguments.join(' ').contains("/help/eng/"));
}

// Spanish is the one language besides German and English that the matrix's own texts know.
TEST_F(OptionsDialog, SpanishWritesLanguageByteTwoAndFrenchNone) {
    // A language can only be chosen when its text file is in the installation directory, so both
    // files are copied before the start.
    QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_sp.txt"), root + "dm_sp.txt");
    QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt");
    online();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    {
        TOpt_Dlg d(state, *link, prompts);
        d.FormShow();
        const uint8_t before = sim.peek(1, 0xB8B0);
        // If the byte were 2 already, the later check for 2 would not prove that OK wrote it.
        ASSERT_NE(before, 0x02);
        radio(d, 9)->click();  // español
        EXPECT_EQ(sim.peek(1, 0xB8B0), before) << "the language byte waits for OK";
        EXPECT_NE(d.result(), QDialog::Accepted) << "choosing a language keeps the dialog open";
        EXPECT_EQ(record(rec::Language), "spanisch");
        EXPECT_EQ(state.LanguageFilePath, root + "dm_sp.txt");
        d.OKBtnClick();
        EXPECT_EQ(sim.peek(1, 0xB8B0), 0x02);
    }
    {
        TOpt_Dlg d(state, *link, prompts);
        d.FormShow();
        EXPECT_TRUE(radio(d, 9)->isChecked());
        // 0x77 is none of the language values 0, 1 and 2. It shows that OK writes the byte even
        // when the language was not changed in this dialog.
        sim.poke(1, 0xB8B0, 0x77);
        d.OKBtnClick();
        EXPECT_EQ(sim.peek(1, 0xB8B0), 0x02) << "OK writes the checked language";
        radio(d, 35)->click();  // francais
        EXPECT_EQ(sim.peek(1, 0xB8B0), 0x02) << "French writes no language byte";
        EXPECT_EQ(record(rec::Language), "franzoes");
        EXPECT_TRUE(state.Help.arguments.join(' ').contains("/help/fr/"));
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(OptionsDialog, FirmwareText) {
    // The date is read from the hex digits of the bytes, not from their values: 0x15, 0x03 and
    // 0x22 give 15.03.2022. The check sum has its high byte at the lower address, so 0xAB and 0xCD
    // give $ABCD.
    sim.poke(1, 0x7CA0, 0x15);
    sim.poke(1, 0x7CA1, 0x03);
    sim.poke(1, 0x7CA2, 0x22);
    sim.poke(1, 0x7CA3, 0x01);
    sim.poke(1, 0x7FFE, 0xAB);
    sim.poke(1, 0x7FFF, 0xCD);
    online();
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    EXPECT_EQ(d.Label6->text(), "Firmware: 15.03.2022 / WQX / Check:$ABCD.");
    EXPECT_TRUE(radio(d, 2)->isChecked());
    EXPECT_TRUE(d.typeGroup->isEnabled());
    // A zero in the day byte means that there is no date to show; then only the check sum remains.
    // firmwareText() reads the matrix again, since the dialog was filled before this change.
    sim.poke(1, 0x7CA0, 0x00);
    EXPECT_EQ(d.firmwareText(), " Check:$ABCD");
}

TEST_F(OptionsDialog, UdpChoiceStoresItsRecordAtOnce) {
    online();
    // UDP is offered for this matrix type only after both link fields are set, and FormShow()
    // decides about the button and the address field, so they are set before it.
    link->MatrixType = 4;
    link->Type4Flag = true;
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    ASSERT_TRUE(radio(d, 41)->isEnabled());
    EXPECT_FALSE(d.Edit1->isHidden());
    // The fixture counts the devices it makes. An unchanged count after the click shows that no
    // port was opened for a test, while the port in use until now was closed.
    const int made = devicesMade;
    radio(d, 41)->click();
    EXPECT_EQ(record(rec::Connection), "9000");
    EXPECT_TRUE(link->UdpMode);
    EXPECT_EQ(link->CurrentPort, 9000);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_EQ(devicesMade, made) << "no link test for UDP";
}

TEST_F(OptionsDialog, UdpChoiceReachesTheAddressTheDialogShows) {
    settings({{rec::MatrixAddress, "10.9.8.7"}});
    online();
    // This guards the point of the test: the record and the address in use must differ at first,
    // or the click would have nothing to carry over.
    ASSERT_NE(state.MatrixIp, "10.9.8.7") << "a COM start leaves the default address";
    link->MatrixType = 4;
    link->Type4Flag = true;
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    ASSERT_EQ(d.Edit1->text(), "10.9.8.7");
    radio(d, 41)->click();
    EXPECT_EQ(state.MatrixIp, "10.9.8.7");
    EXPECT_EQ(record(rec::MatrixAddress), "10.9.8.7");

    // Whatever the field shows when UDP is chosen is the address, and record 5 keeps it.
    d.Edit1->setText("172.16.0.9");
    // The button is checked already, but clicking it again still takes over the address now in the
    // field.
    radio(d, 41)->click();
    EXPECT_EQ(state.MatrixIp, "172.16.0.9");
    EXPECT_EQ(record(rec::MatrixAddress), "172.16.0.9");
}

TEST_F(OptionsDialog, ComChoiceRunsTheLinkTestAndStoresTheLine) {
    ASSERT_TRUE(create());
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    // The program is offline, so a new baud rate is only remembered. It takes effect with the next
    // choice of a port, where code 96 opens the device at 9600.
    radio(d, 13)->click();  // 9600: port 0, nothing but the values
    EXPECT_EQ(link->BaudCode, 96);
    radio(d, 3)->click();   // COM 3
    EXPECT_TRUE(link->LinkOk);
    EXPECT_FALSE(link->OfflineMode);
    EXPECT_EQ(link->CurrentPort, 3);
    EXPECT_EQ(record(rec::Connection), "3");
    EXPECT_EQ(record(rec::BaudCode), "96");
    EXPECT_EQ(record(rec::LineFormat), ",e,8,2");
    EXPECT_TRUE(d.typeGroup->isEnabled());
    EXPECT_TRUE(d.Label6->text().contains("Check:$"));
    EXPECT_EQ(dev->settings.baudRate, 9600);
}

TEST_F(OptionsDialog, PortThatCannotBeOpenedGoesOffline) {
    ASSERT_TRUE(create());
    // The fixture's device now refuses to open, for both ports tried below.
    failOpen = true;
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    // COM numbers start at 1 and the system's serial devices at 0, so COM 6 tries /dev/ttyS5.
    radio(d, 19)->click();  // COM 6
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The described message, then the device tried: /dev/ttyS5 when the installation has no COM6.
    EXPECT_EQ(prompts.messages[0], QStringLiteral("NO COM 6!\nGerät: /dev/ttyS5"));
    EXPECT_EQ(link->CurrentPort, 0);
    EXPECT_TRUE(link->OfflineMode);
    EXPECT_EQ(record(rec::Connection), "0");

    // A COM link in the installation directory is the device tried.
    ASSERT_TRUE(QFile::link("/dev/null", root + "COM7"));
    radio(d, 20)->click();  // COM 7
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1], QStringLiteral("NO COM 7!\nGerät: ") + QDir::toNativeSeparators(root + "COM7"));
}

TEST_F(OptionsDialog, SilentMatrixOnTheLinkTestClosesTheDialogOffline) {
    ASSERT_TRUE(create());
    // Here the port opens but the matrix does not answer. The port is closed again, record and
    // link go offline, and the dialog closes by itself, whereas a port that cannot be opened only
    // brings a message.
    sim.setSilent(true);
    TOpt_Dlg d(state, *link, prompts);
    d.show();
    radio(d, 1)->click();
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->OfflineMode);
    EXPECT_FALSE(link->portIsOpen(1));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(record(rec::Connection), "0");
}

TEST_F(OptionsDialog, LanguageChoiceRewritesRecordZeroOnly) {
    online();
    state.PinLockEngaged = false;  // the language byte is a write: not under the lock
    const QByteArray before = fileBytes();
    // The bytes in use are 0 for English, 1 for German and 2 for Spanish. Starting from 1 makes
    // the English 0 visible once OK has written it.
    sim.poke(1, 0xB8B0, 0x01);
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    // Cleared so that the check below sees the click set it, not the start.
    state.CaptionsDue = false;
    radio(d, 7)->click();  // english
    const QByteArray after = fileBytes();
    // Record 0 takes the first 31 bytes of the file. From there on the file must be the same byte
    // for byte, although "englisch" replaced another name.
    EXPECT_EQ(after.mid(31), before.mid(31));
    EXPECT_EQ(record(rec::Language), "englisch");
    EXPECT_EQ(state.LanguageFilePath, root + "dm_eng.txt");
    EXPECT_TRUE(state.CaptionsDue);
    EXPECT_EQ(sim.peek(1, 0xB8B0), 0x01) << "German still: English is written on OK";
    d.OKBtnClick();
    EXPECT_EQ(sim.peek(1, 0xB8B0), 0x00);
    EXPECT_TRUE(state.Help.arguments.join(' ').contains("/help/eng/"));
}

// Until OK the dialog stays open and the matrix keeps its language; Cancel leaves the byte alone.
// The flag follows the language chosen.
TEST_F(OptionsDialog, LanguageByteWaitsForOkAndTheFlagFollowsTheChoice) {
    for (const char* f : {"dm_sp.txt", "dm_fr.txt", "flag_dt.bmp", "flag_eng.bmp", "flag_sp.bmp", "flag_fr.bmp"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f)) << f;
    online();
    state.PinLockEngaged = false;  // the language byte is a write: not under the lock
    sim.poke(1, 0xB8B0, 0x01);
    const int writesBefore = sim.dataFramesSeen();
    // Both pictures are brought to the same pixel format, so that the comparison is about the
    // pixels and not about how each image was loaded.
    auto flagImage = [](TOpt_Dlg& d) { return d.findChild<QLabel*>("Image1")->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    auto picture = [this](const char* f) { return QImage(root + f).convertToFormat(QImage::Format_RGB32); };
    {
        TOpt_Dlg d(state, *link, prompts);
        bool stillOpen = false;
        // Slot 0 holds the flag before any choice, slots 1 to 3 the flag after each click, in the
        // order of `choices`.
        QImage shown[4];
        prompts.onDialog = [&](QDialog&) {
            shown[0] = flagImage(d);
            const int choices[] = {7, 9, 35};  // english, español, francais
            for (int i = 0; i < 3; ++i) {
                radio(d, choices[i])->click();
                shown[i + 1] = flagImage(d);
            }
            stillOpen = d.isVisible();
            d.BitBtn1->click();  // cancel
        };
        prompts.runDialog(d);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(shown[0], picture("flag_dt.bmp"));
        EXPECT_EQ(shown[1], picture("flag_eng.bmp"));
        EXPECT_EQ(shown[2], picture("flag_sp.bmp"));
        EXPECT_EQ(shown[3], picture("flag_fr.bmp"));
        // The frame count catches a write that was undone later, which the byte alone could not
        // show.
        EXPECT_EQ(sim.dataFramesSeen(), writesBefore) << "nothing written before OK";
        EXPECT_EQ(sim.peek(1, 0xB8B0), 0x01);
    }
    {
        TOpt_Dlg d(state, *link, prompts);
        prompts.onDialog = [&](QDialog&) {
            radio(d, 9)->click();
            d.OKBtn->click();
        };
        EXPECT_EQ(prompts.runDialog(d), QDialog::Accepted);
        EXPECT_EQ(sim.peek(1, 0xB8B0), 0x02);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(OptionsDialog, MissingLanguageFileKeepsTheLanguage) {
    online();
    const QByteArray before = fileBytes();
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    // A marker that no language writes, so an attempt to write the byte would be seen. dm_fr.txt
    // is not installed here, and the refusal has to come before the settings file is touched.
    sim.poke(1, 0xB8B0, 0x77);
    radio(d, 35)->click();  // francais
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], QString::fromUtf8("Excusé, no francais !"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(state.LanguageFilePath, root + "dm_dt.txt");
    EXPECT_EQ(sim.peek(1, 0xB8B0), 0x77) << "French writes no language byte";
}

TEST_F(OptionsDialog, MatrixTypeAndHiddenControls) {
    online();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    EXPECT_TRUE(radio(d, 40)->isHidden());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The button for type 5 stays hidden until Label5 is pressed. The event is sent straight to
    // the label, so it is handled before the next line runs.
    QCoreApplication::sendEvent(d.Label5, &press);
    EXPECT_FALSE(radio(d, 40)->isHidden());
    radio(d, 40)->click();
    EXPECT_EQ(sim.peek(1, 0xBC12), 5);
    EXPECT_TRUE(link->Type5Flag && link->SecondGeneration);
    radio(d, 38)->click();  // QIV: type-5 and second-generation flags stay until the next refresh
    EXPECT_EQ(sim.peek(1, 0xBC12), 3);
    EXPECT_TRUE(link->QivFamily);
    EXPECT_TRUE(link->SecondGeneration);
    // Choosing a type writes the type byte but does not clear the flags of the earlier type.
    // Reading the base parameters works them out again from the matrix, which now holds 3.
    link->ReadBaseParameters();
    EXPECT_FALSE(link->SecondGeneration);

    EXPECT_FALSE(state.ServiceMenuUnlocked);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.Label2, &dbl);
    EXPECT_TRUE(state.ServiceMenuUnlocked);
}

TEST_F(OptionsDialog, OkWritesTheLanguageByteAndOfflineChoiceStoresPortZero) {
    online();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    sim.poke(1, 0xB8B0, 0x77);
    d.OKBtnClick();
    EXPECT_EQ(sim.peek(1, 0xB8B0), 0x01);  // deutsch
    EXPECT_TRUE(state.CaptionsDue);
    // Cleared first, to show that choosing offline is what asks for the load offer at the next
    // start.
    state.OfferLoadAtStart = false;
    radio(d, 5)->click();
    EXPECT_EQ(record(rec::Connection), "0");
    EXPECT_TRUE(link->OfflineMode);
    EXPECT_EQ(link->CurrentPort, 0);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_TRUE(state.OfferLoadAtStart);
    EXPECT_EQ(d.Label6->text(), "Offline!");
}

}  // namespace
