/*
 * Runs the main window against a simulated matrix and checks what an operator or the line would
 * notice: captions, button states, status line, prompts and the bytes sent. A test first prepares
 * files, settings and simulator memory, then calls create() or online(), and then moves time on
 * with tick() or Timer1Timer(). Operator answers are queued in prompts before the step that asks
 * for them. Results are read back from the widgets, from the shared link and state objects, and
 * from dev->wire, which holds the traffic of both directions.
 */
#include "app/editor_registry.h"
#include "tests/app/app_fixture.h"

#include "app/options_dlg.h"
#include "app/service_dlg.h"
#include "common/language_lines.h"
#include "common/pin_file.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QThread>
#include <QPushButton>
#include <QRadioButton>

using namespace kx;
using namespace kxtest;

namespace {

class MainWindow : public AppFixture {
protected:
    // Looks the button up by its Qt object name and gives null when there is no such child; the
    // window must already exist.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    // Keeps only the program's own bytes from index from onward, leaving out the matrix's replies.
    // Callers note dev->wire.size() just before the action, so with 10 entries on the wire
    // sentSince(10) starts at the first new one.
    std::vector<uint8_t> sentSince(size_t from) {
        std::vector<uint8_t> r;
        for (size_t i = from; i < dev->wire.size(); ++i)
            if (dev->wire[i].fromProgram)
                r.push_back(dev->wire[i].byte);
        return r;
    }
    // Reads the German texts from the data directory and not from root, so the expected texts do
    // not depend on what a test puts into or removes from root.
    static LanguageText german() {
        LanguageText t;
        t.load(QStringLiteral(KX_DATA_DIR "/dm_dt.txt"));
        return t;
    }
};

// The PIN lock holds for every caller of the link, not only the editors: a write made on the
// link itself leaves nothing on the line while the lock is engaged, and goes out once released.
TEST_F(MainWindow, ThePinLockRefusesEveryWriteThroughTheLink) {
    online();
    // online() has to leave the lock engaged; otherwise the Locked result below would prove
    // nothing.
    ASSERT_TRUE(state.PinLockEngaged);
    const size_t from = dev->wire.size();
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "55", 1), BlockResult::Locked);
    // The return value alone could hide a write that was sent and then reported as refused, so the
    // wire is checked too.
    EXPECT_TRUE(sentSince(from).empty());
    state.PinLockEngaged = false;
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "55", 1), BlockResult::Ok);
    // The data is passed as hex digits: the text "55" ends up in the simulator's memory as the
    // single byte 0x55.
    EXPECT_EQ(sim.peek(1, 0xB85E), 0x55);
    state.PinLockEngaged = true;  // "Freigabe löschen"
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "66", 1), BlockResult::Locked);
}

TEST_F(MainWindow, FirstTicksLoadCaptionsAndAskForThePinOnce) {
    ASSERT_TRUE(create());
    // Two ticks are needed: a prompt repeated by the second one would raise the count below to 2.
    window->Timer1Timer();
    window->Timer1Timer();
    EXPECT_EQ(std::count(prompts.dialogs.begin(), prompts.dialogs.end(), "PasswordDlg"), 1);
    const LanguageText t = german();
    // Guards the comparisons that follow: with an unloaded language file both sides could be empty
    // and still match.
    ASSERT_FALSE(t.line(lang::CaptionBase).isEmpty());
    EXPECT_EQ(button("BitBtn4")->text(), t.line(lang::CaptionBase));
    EXPECT_EQ(window->windowTitle(), t.line(lang::MainTitle));
    EXPECT_EQ(button("SAVE")->toolTip(), t.line(lang::HintSave));
    // The interval is in milliseconds; the silent matrix test below takes its limits of 950 and
    // 1900 from one and two of these ticks.
    EXPECT_EQ(window->timer1()->interval(), 950);
    EXPECT_FALSE(state.CaptionsDue);
}

TEST_F(MainWindow, OnlineStatusLineReadsTheClockAndCountsBetweenReads) {
    online();
    // Marker bytes, put in before the tick that reads the clock, so that a read leaving its reply
    // in the shared buffer would show.
    link->ReceiveBuffer[0] = 0xA1;
    link->ReceiveBuffer[3] = 0xA4;
    tick();
    EXPECT_EQ(window->UHRZEIT->text(), "TARVOLEN online COM2:  14:03:09");
    // The clock read leaves the caller's bytes in ReceiveBuffer.
    EXPECT_EQ(link->ReceiveBuffer[0], 0xA1);
    EXPECT_EQ(link->ReceiveBuffer[3], 0xA4);
    // Taken after the clock read, so any growth can only come from the next tick, which moves the
    // shown time from 14:03:09 to 14:03:10 by counting.
    const size_t before = dev->wire.size();
    tick();
    EXPECT_EQ(window->UHRZEIT->text(), "TARVOLEN online COM2:  14:03:10");
    EXPECT_EQ(dev->wire.size(), before) << "a counted second must not touch the line";
}

TEST_F(MainWindow, MatrixGoneSilentAsksToReconnectAndAbortGoesOffline) {
    online();
    tick();
    sim.setSilent(true);
    // At 60 the next tick reads the clock from the matrix instead of counting on, which is what
    // makes it notice the silence.
    window->SecondCounter = 60;
    tick();  // the clock read fails: the tick ends with the link marked
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);
    // Failure and question belong to separate ticks: the first only marks the link, the next one
    // asks.
    EXPECT_TRUE(prompts.retries.empty());
    // false stands for giving up; it must be queued before the tick that puts the question.
    prompts.retryAnswers = {false};
    tick();
    ASSERT_EQ(prompts.retries.size(), 1u);
    EXPECT_EQ(prompts.retries[0], german().line(lang::Reconnect));
    EXPECT_TRUE(link->OfflineMode);
    // Giving up also releases the port: port 2 is closed and the current port falls back to 0.
    EXPECT_EQ(link->CurrentPort, 0);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_FALSE(state.OfferLoadAtStart);
    // The timer has to run on after the question, since the offline window is still updated by its
    // ticks.
    EXPECT_TRUE(window->timer1()->isActive());
    EXPECT_FALSE(link->TransferBusy);
}

TEST_F(MainWindow, RetryProbesAgainAndStaysOnlineWhenTheMatrixIsBack) {
    online();
    sim.setSilent(true);
    window->SecondCounter = 60;
    tick();
    // The matrix answers again before the question is put, so the probe started by the retry
    // succeeds and port 2 is kept.
    sim.setSilent(false);
    prompts.retryAnswers = {true};
    tick();
    EXPECT_EQ(prompts.retries.size(), 1u);
    EXPECT_TRUE(link->LinkOk);
    EXPECT_FALSE(link->OfflineMode);
    EXPECT_EQ(link->CurrentPort, 2);
    EXPECT_TRUE(window->UHRZEIT->text().startsWith("TARVOLEN online COM2:"));
}

TEST_F(MainWindow, ButtonRulesFollowThePinLockAndTheConnection) {
    online();
    tick();
    EXPECT_FALSE(window->SAVE->isEnabled());
    EXPECT_FALSE(window->RESET_B->isEnabled());
    EXPECT_FALSE(window->LOAD->isEnabled());
    // Only the lock changes here, so the next tick alone must enable all three buttons; the rules
    // are applied on the tick, not on the assignment.
    state.PinLockEngaged = false;
    tick();
    EXPECT_TRUE(window->SAVE->isEnabled());
    EXPECT_TRUE(window->RESET_B->isEnabled());
    EXPECT_TRUE(window->LOAD->isEnabled());

    // Offline without a set: loading only.
    link->OfflineMode = true;
    link->OfflineImageLoaded = false;
    tick();
    EXPECT_FALSE(window->SAVE->isEnabled());
    EXPECT_FALSE(window->RESET_B->isEnabled());
    EXPECT_TRUE(window->LOAD->isEnabled());
    // The lock does not block loading while offline without a set, or there would be no way to get
    // one.
    state.PinLockEngaged = true;
    tick();
    EXPECT_TRUE(window->LOAD->isEnabled());
    // With a set in memory and the lock released there is something to save, so SAVE comes back
    // although the link is still offline.
    link->OfflineImageLoaded = true;
    state.PinLockEngaged = false;
    tick();
    EXPECT_TRUE(window->SAVE->isEnabled());
}

TEST_F(MainWindow, ResetSendsTheRawCommandWithTheStationPrefix) {
    // Must be in the simulator before online(), which takes the station number from the matrix:
    // 0x03 here gives station 3 and the prefix '{', '3' below.
    sim.poke(1, 0xB8AD, 0x03);
    online();
    ASSERT_EQ(link->StationNumber, 3);
    size_t from = dev->wire.size();
    const int64_t t0 = clock.nowMs();
    // One answer for each of the two reset clicks in this test.
    prompts.yesNoAnswers = {true, true};
    window->RESET_BClick();
    // The two zeros are NUL bytes here, not digits, which is why the command is compared byte by
    // byte and not as text.
    EXPECT_EQ(sentSince(from), (std::vector<uint8_t>{'{', '3', '!', 'M', 0, 0, '!', 0x13}));
    // The click returns only after at least six seconds on the fixture's clock.
    EXPECT_GE(clock.nowMs() - t0, 6000);
    EXPECT_EQ(sim.resetsSeen(), 1);

    // Station 0 with matrix type 4 gives the other form: no prefix, the zeros as ASCII digits, and
    // a carriage return before the closing 0x13.
    link->StationNumber = 0;
    link->MatrixType = 4;
    from = dev->wire.size();
    window->RESET_BClick();
    EXPECT_EQ(sentSince(from), (std::vector<uint8_t>{'!', 'M', '0', '0', '!', '0', '0', '\r', 0x13}));
}

TEST_F(MainWindow, EditorButtonsCheckTheStateBeforeOpening) {
    ASSERT_TRUE(create());
    // Before the editors are registered, a button has no dialog: disabled, and it says so.
    EXPECT_FALSE(button("BitBtn8")->isEnabled()) << "an editor without a dialog is disabled";
    EXPECT_FALSE(button("BitBtn8")->toolTip().isEmpty());
    kx::registerEditors(*window);
    // Every opener records its opening; the attributes stay as registered.
    std::vector<QString> opened;
    for (const char* name : {"BitBtn4", "AlarmMonitorGroups", "BitBtn14", "ServiceMenu", "BitBtn5"}) {
        const QString n = QLatin1String(name);
        // Fetched before the opener is replaced, so the real attributes can be passed back in;
        // null means the name was not registered, and defaults are used.
        const kx::EditorAttributes* registered = window->editorAttributes(n);
        // The name is captured by value because the loop's string is gone when the button is
        // clicked; the list is captured by reference so that all openers share one order.
        window->registerEditor(n, [&opened, n](TKX_MAIN&) { opened.push_back(n); },
                               registered ? *registered : kx::EditorAttributes{});
    }
    EXPECT_TRUE(button("BitBtn4")->isEnabled());
    EXPECT_TRUE(button("BitBtn8")->isEnabled());

    // Offline without parameters: line 53, nothing opens.
    window->EditorButtonClick("BitBtn4");
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);

    link->OfflineImageLoaded = true;
    // Any value other than 60 will do: it shows that opening an editor sets the counter, so the
    // next tick reads the clock afresh.
    window->SecondCounter = 5;
    window->EditorButtonClick("BitBtn4");
    EXPECT_EQ(window->SecondCounter, 60);
    // The boundary is 16: with 17 monitors BitBtn14 leads to AlarmMonitorGroups, with 16 to its
    // own editor.
    link->MonitorCount = 17;
    window->EditorButtonClick("BitBtn14");
    link->MonitorCount = 16;
    window->EditorButtonClick("BitBtn14");
    // The unlocking is good for one click: the first BitBtn5 click opens ServiceMenu and clears
    // the flag, the second opens the ordinary editor.
    state.ServiceMenuUnlocked = true;
    window->SecondCounter = 5;
    window->EditorButtonClick("BitBtn5");
    EXPECT_EQ(window->SecondCounter, 5) << "the service menu leaves the clock alone";
    window->EditorButtonClick("BitBtn5");
    // One entry per successful click, in click order; the refused first click on BitBtn4 has left
    // none.
    EXPECT_EQ(opened, (std::vector<QString>{"BitBtn4", "AlarmMonitorGroups", "BitBtn14", "ServiceMenu", "BitBtn5"}));
    EXPECT_FALSE(state.ServiceMenuUnlocked);
}

// Choosing offline in the options offers once to load a parameter file, and the status line
// names a file only while its set is loaded.
TEST_F(MainWindow, ChoosingOfflineOffersTheLoadOnce) {
    online();
    tick();
    {
        // The dialog is filled and clicked without being run, and the scope destroys it before the
        // next tick.
        TOpt_Dlg d(state, *link, prompts);
        d.FormShow();
        d.findChild<QRadioButton*>("RadioButton5")->click();
    }
    ASSERT_TRUE(link->OfflineMode);
    // The set covers addresses 0x9800 to 0xFFFF, so an address minus 0x9800 is its file offset:
    // 0xB7F0 lies at 0x1FF0, and the 24 stored there comes back as CameraCount.
    QByteArray set(0x6800, '\0');
    set[0xB7F0 - 0x9800] = 24;
    QFile f(root + "SITE.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(set);
    f.close();
    // Queued before the tick, since that tick itself opens the file dialog.
    prompts.openAnswers = {root + "SITE.dat"};
    tick();
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(link->OfflineImageLoaded);
    EXPECT_EQ(link->CameraCount, 24);
    EXPECT_EQ(window->UHRZEIT->text(), " OFFLINE ! " + root + "SITE.dat");
    tick();
    tick();
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "offered once";
    // The wording differs from that of the first tick, with the file name now in front, so only
    // the start is compared.
    EXPECT_TRUE(window->UHRZEIT->text().startsWith(root + "SITE.dat *** OFFLINE"));
}

TEST_F(MainWindow, OfflineStatusNamesNoFileBeforeASetIsLoaded) {
    ASSERT_TRUE(create());  // a fresh installation: record 7 names "ALARM2.DAT", which is not there
    // The offline line does not read the same on every tick, so more than one is looked at.
    for (int i = 0; i < 2; ++i) {
        tick();
        EXPECT_FALSE(window->UHRZEIT->text().contains("ALARM2")) << window->UHRZEIT->text().toStdString();
        EXPECT_TRUE(window->UHRZEIT->text().contains("OFFLINE"));
    }
    // Declining the offer after the offline choice leaves the line without a name.
    TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    d.findChild<QRadioButton*>("RadioButton5")->click();
    // No file name is queued, so the offer is recorded as a file dialog but loads nothing.
    tick();
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    tick();
    EXPECT_TRUE(window->UHRZEIT->text().trimmed().startsWith("OFFLINE")) << window->UHRZEIT->text().toStdString();
}

TEST_F(MainWindow, CommandRowSpeaksTheChosenLanguage) {
    // The language record has to be written before create(), which starts the program with it.
    settings({{rec::Language, "englisch"}});
    ASSERT_TRUE(create());
    tick();
    struct Case {
        const char* button;
        const char* caption;
        const char* hint;
    };
    // The texts are spelled out here and not read from a file, so a changed wording must be
    // changed here as well.
    const Case cases[] = {
        {"EXIT_b", "Exit", "Exit the program."},
        {"SAVE", "Save", "Save parameters to disk."},
        {"LOAD", "Load", "Load parameters from disk."},
        {"RESET_B", "Reset", "Reset the video matrix."},
        {"BitBtn2", "Printer", "Printer set-up: choose a printer or a PDF file."},
        {"BitBtn1", "PIN", "PIN code and write protection."},
        {"OPTIONS", "Options", "Program options."},
        {"HelpBtn", "Help", "Open the help index."},
        {"BitBtn3", "Network", "Network and modem connections."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(button(c.button)->text(), QLatin1String(c.caption)) << c.button;
        EXPECT_EQ(button(c.button)->toolTip(), QLatin1String(c.hint)) << c.button;
    }
}

// A start with Spanish or French in record 0 takes every caption of the editor column and the
// command row from that file, none from the German one.
TEST_F(MainWindow, StartsInSpanishAndFrench) {
    // Each pair holds the keyword stored in the settings and the language file it must lead to.
    const std::pair<const char*, const char*> languages[] = {{"spanisch", "dm_sp.txt"}, {"franzoes", "dm_fr.txt"}};
    const std::pair<const char*, int> buttons[] = {
        {"BitBtn4", lang::CaptionBase},        {"BitBtn5", lang::CaptionTerminals},    {"BitBtn6", lang::CaptionScu},
        {"BitBtn7", lang::CaptionOutputs},     {"BitBtn8", lang::CaptionDisplay},      {"BitBtn9", lang::CaptionTexts},
        {"BitBtn10", lang::CaptionSequences},  {"BitBtn11", lang::CaptionClock},       {"BitBtn12", lang::CaptionDetectors},
        {"BitBtn13", lang::CaptionAlarmBase},  {"BitBtn14", lang::CaptionAlarmOutputs}, {"BitBtn15", lang::CaptionAlarmReset},
        {"BitBtn18", lang::CaptionInterfaces}, {"BitBtn16", lang::CaptionRemote},      {"BitBtn17", lang::CaptionPrint},
        {"EXIT_b", lang::CaptionExit},         {"SAVE", lang::CaptionSave},            {"LOAD", lang::CaptionLoad},
        {"BitBtn2", lang::CaptionPrinter},     {"OPTIONS", lang::CaptionOptions},      {"HelpBtn", lang::HelpCaption},
    };
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    for (const auto& [keyword, file] : languages) {
        SCOPED_TRACE(keyword);
        // The program looks for the file in root, as the path checked below shows, so it must be
        // there before the window is created.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + file, root + file));
        settings({{rec::Language, keyword}});
        ASSERT_TRUE(create());
        tick();
        EXPECT_EQ(state.LanguageFilePath, root + file);
        LanguageText chosen;
        ASSERT_TRUE(chosen.load(root + file));
        for (const auto& [name, line] : buttons) {
            ASSERT_NE(button(name), nullptr) << name;
            EXPECT_EQ(button(name)->text(), chosen.line(line)) << name;
            // Catches a caption left over from the German file. A button whose caption reads the
            // same in both languages would fail here and cannot be listed above.
            EXPECT_NE(button(name)->text(), german.line(line)) << name << " stays German";
        }
        // Drops the window so that the next language goes through a complete start of its own.
        window.reset();
    }
}

TEST_F(MainWindow, CommandRowKeepsItsDesignCaptionsWithoutALanguageFile) {
    // Removed before create(), so no captions can be loaded and those of the window's design must
    // stay.
    QFile::remove(root + "dm_dt.txt");
    ASSERT_TRUE(create());
    tick();
    EXPECT_EQ(button("EXIT_b")->text(), "Ende");
    EXPECT_EQ(button("LOAD")->text(), "Laden");
    EXPECT_EQ(button("BitBtn2")->toolTip(), "Printer Setup");
}

TEST_F(MainWindow, ClosingWithUnsavedOfflineChangesAsks) {
    ASSERT_TRUE(create());
    tick();
    // A set that is loaded and also changed is what makes closing ask.
    link->OfflineImageLoaded = true;
    link->offlineImages().ImageChanged = true;
    window->show();
    // A refusal makes the window ignore the close event, and close() then returns false; the later
    // yes lets the same call succeed.
    prompts.confirmAnswers = {false};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(prompts.confirms.size(), 1u);
    EXPECT_EQ(prompts.confirms[0], german().line(lang::ExitUnsaved));
    prompts.confirmAnswers = {true};
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindow, ClosingOnlineSendsDc1) {
    online();
    window->show();
    const size_t from = dev->wire.size();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(sentSince(from), (std::vector<uint8_t>{0x11}));
    // There is no changed offline set in this test, so closing must not ask.
    EXPECT_TRUE(prompts.confirms.empty());
}

TEST_F(MainWindow, PinDialogFromTheTimerReleasesTheLockWithTheRightPin) {
    // The PIN must be on file before the first tick opens the dialog.
    ASSERT_TRUE(writePinFile(root, "24680", nullptr));
    ASSERT_TRUE(create());
    // Called with the dialog once it is opened, in place of the operator. The keys enter 2, 4, 6,
    // 8 and, with Button11, the final 0 of "24680".
    prompts.onDialog = [](QDialog& d) {
        for (const char* key : {"Button2", "Button4", "Button6", "Button8", "Button11"})
            d.findChild<QPushButton*>(key)->click();
        d.findChild<QPushButton*>("OKBtn")->click();
    };
    window->Timer1Timer();
    EXPECT_FALSE(state.PinLockEngaged);
    state.PinLockEngaged = true;
    // The last key differs, so the PIN is wrong. The lock was engaged again by hand just above,
    // because the right PIN had released it.
    prompts.onDialog = [](QDialog& d) {
        for (const char* key : {"Button2", "Button4", "Button6", "Button8", "Button9"})
            d.findChild<QPushButton*>(key)->click();
        d.findChild<QPushButton*>("OKBtn")->click();
    };
    window->BitBtn1Click();
    EXPECT_TRUE(state.PinLockEngaged);
}

TEST_F(MainWindow, ResetAsksFirst) {
    online();
    state.PinLockEngaged = false;
    const size_t from = dev->wire.size();
    prompts.yesNoAnswers = {false};
    window->RESET_BClick();
    ASSERT_EQ(prompts.questions, std::vector<QString>{german().line(lang::ResetQuestion)});
    // Checked before the second click, which sends the command and would fill the same range.
    EXPECT_TRUE(sentSince(from).empty()) << "a refused reset sends nothing";
    EXPECT_EQ(sim.resetsSeen(), 0);
    prompts.yesNoAnswers = {true};
    window->RESET_BClick();
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(sim.resetsSeen(), 1);
}

// The status line's clock read gets no answer: one tick later the status line says so, while the
// link still waits; the retry then shows how long it has been trying.
TEST_F(MainWindow, SilentMatrixShowsInTheStatusLineWithinTwoTicks) {
    online();
    tick();
    ASSERT_TRUE(window->UHRZEIT->text().startsWith("TARVOLEN online COM2:"));
    const QString noAnswer = german().line(lang::StatusNoAnswer).arg("COM2");
    sim.setSilent(true);
    // Forces a clock read on the next tick, so the wait for the silent matrix happens inside that
    // tick.
    window->SecondCounter = 60;
    const int64_t t0 = clock.nowMs();
    QString afterOneTick, afterTwoTicks;
    bool watched = false;
    // Called while the link is waiting. It does the watch timer's work itself and takes samples by
    // the fixture's clock, measured from t0.
    linkUi.onKeepAlive = [&] {
        watched = watched || window->LinkWatch->isActive();
        window->watchLink();  // what the watch timer does during the wait
        const int64_t waited = clock.nowMs() - t0;
        // Overwritten on each call, so it ends up with the last text before 950 ms; the other
        // sample is taken once, at the first call from 1900 ms on.
        if (waited < 950)
            afterOneTick = window->UHRZEIT->text();
        else if (waited >= 1900 && afterTwoTicks.isEmpty())
            afterTwoTicks = window->UHRZEIT->text();
    };
    tick();
    // With a shorter wait the second sample would never be taken, and the comparison below would
    // fail for the wrong reason.
    ASSERT_GE(clock.nowMs() - t0, 1900) << "the failed read must outlast two ticks for this test";
    EXPECT_TRUE(watched);
    EXPECT_TRUE(afterOneTick.startsWith("TARVOLEN online COM2:")) << qPrintable(afterOneTick);
    EXPECT_EQ(afterTwoTicks, noAnswer);
    EXPECT_EQ(window->UHRZEIT->text(), noAnswer) << "the clock stops";
    EXPECT_FALSE(window->LinkWatch->isActive());

    // Retry: the status line shows the probe going on, with the seconds it has waited.
    QStringList during;
    // Replaced before the retry, so that the list holds only texts shown from then on.
    linkUi.onKeepAlive = [&] {
        window->watchLink();
        during << window->UHRZEIT->text();
    };
    prompts.retryAnswers = {true};
    tick();
    ASSERT_EQ(prompts.retries.size(), 1u);
    ASSERT_FALSE(during.isEmpty());
    const QString probing = german().line(lang::StatusRetrying).arg("COM2");
    EXPECT_TRUE(during.first().startsWith(probing)) << qPrintable(during.first());
    // Keeps the probe's texts and drops those of the clock read that follows; the first and last
    // then differ only if the seconds advance.
    const QStringList probeTexts = during.filter(probing);
    EXPECT_NE(probeTexts.first(), probeTexts.last()) << "the seconds count on";
    // The probe failed; the clock read after it finds the matrix silent as well.
    EXPECT_EQ(window->UHRZEIT->text(), noAnswer);
}

TEST_F(MainWindow, PinButtonShowsTheLockState) {
    // Both pictures have to be in root before online() creates the window.
    for (const char* f : {"pin_zu.bmp", "pin_auf.bmp"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f));
    online();
    // QImage equality takes the pixel format into account, so the icon and the files are all
    // brought to RGB32 first.
    auto shown = [this] { return window->BitBtn1->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage locked = QImage(root + "pin_zu.bmp").convertToFormat(QImage::Format_RGB32);
    const QImage released = QImage(root + "pin_auf.bmp").convertToFormat(QImage::Format_RGB32);
    // If the two pictures were equal, the checks below could not tell the states apart.
    ASSERT_NE(locked, released);
    EXPECT_EQ(shown(), locked);
    state.PinLockEngaged = false;
    tick();
    EXPECT_EQ(shown(), released);
    state.PinLockEngaged = true;
    tick();
    EXPECT_EQ(shown(), locked);
}

TEST_F(MainWindow, EditorButtonsCarryHintsAndAccessKeysOfTheLanguageFile) {
    online();
    registerEditors(*window);
    tick();
    const LanguageText t = german();
    // The order counts: the index is added to EditorHintFirst, and BitBtn18 stands before
    // BitBtn16, so it takes hint 12 and BitBtn16 takes hint 13.
    const char* column[] = {"BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn10", "BitBtn11",
                            "BitBtn12", "BitBtn13", "BitBtn14", "BitBtn15", "BitBtn18", "BitBtn16", "BitBtn17"};
    QSet<QString> keys;
    for (int i = 0; i < 15; ++i) {
        QPushButton* b = button(column[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), t.line(lang::EditorHintFirst + i)) << column[i];
        // Gives the Alt shortcut marked by an ampersand in the caption, or an empty sequence when
        // none is marked.
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        EXPECT_FALSE(key.isEmpty()) << column[i] << " " << qPrintable(b->text());
        // The set merges equal keys, so two buttons sharing a letter would bring the size below
        // 15.
        keys.insert(key.toString());
    }
    EXPECT_EQ(keys.size(), 15) << "every editor button has a key of its own";
}

TEST_F(MainWindow, F1OpensTheHelpOfTheWindowInFront) {
    // A stand-in viewer that notes the page it was asked for.
    QFile viewer(root + "kx_help");
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    // Each launch appends its fourth argument, the page, as one line to help_pages.txt next to the
    // script, which is in root.
    viewer.write("#!/bin/sh\necho \"$4\" >> \"$(dirname \"$0\")/help_pages.txt\"\n");
    viewer.close();
    viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(create());
    // Sent straight to the widget, so the test does not depend on which window has the keyboard
    // focus.
    auto pressF1 = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    };
    // The viewer is a separate process and may write late, so the file is polled up to 100 times,
    // 50 ms apart. After about five seconds the list comes back empty and the size check fails.
    auto pages = [this](int count) {
        QFile f(root + "help_pages.txt");
        for (int i = 0; i < 100; ++i) {
            if (f.open(QIODevice::ReadOnly)) {
                const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
                f.close();
                if (lines.size() >= count)
                    return lines;
            }
            QThread::msleep(50);
        }
        return QStringList();
    };
    pressF1(window->SAVE);
    ASSERT_EQ(pages(1).size(), 1);
    EXPECT_TRUE(pages(1)[0].endsWith("/inhalt.html")) << qPrintable(pages(1)[0]);
    TOpt_Dlg options(state, *link, prompts, window.get());
    // The key is pressed while the options dialog is running, so its own page must come up and not
    // the main window's.
    prompts.onDialog = [&](QDialog& d) { pressF1(d.findChild<QPushButton*>("OKBtn")); };
    prompts.runDialog(options);
    const QStringList two = pages(2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[1].endsWith("/programmoptionen.html")) << qPrintable(two[1]);
    // The service menu's help button has a page too.
    TService_Dlg service(state, *link, prompts, *window->Speichern, window.get());
    service.HelpBtn->click();
    const QStringList three = pages(3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_TRUE(three[2].endsWith("/servicemenue.html")) << qPrintable(three[2]);
    EXPECT_TRUE(prompts.messages.empty());
}

// Qt's own texts follow the language file: a message box button per language.
TEST_F(MainWindow, QtTextsFollowTheChosenLanguage) {
    for (const char* f : {"dm_sp.txt", "dm_fr.txt"})
        QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f);
    const struct {
        const char* keyword;
        const char* cancel;
    } cases[] = {{"deutsch", "Abbrechen"}, {"spanisch", "Cancelar"}, {"franzoes", "Annuler"}, {"englisch", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        // An empty locale means that Qt needs no translation file. If a needed file is not
        // installed, the skip ends the whole test, including the languages still to come.
        const QString locale = QtTranslation::localeOf(c.keyword);
        if (!locale.isEmpty() && !QFile::exists(QtTranslation::fileFor(locale)))
            GTEST_SKIP() << "Qt's translation " << qPrintable(QtTranslation::fileFor(locale))
                         << " is not installed (Debian package qt6-translations-l10n, in scripts/deps)";
        // Starts each language from fresh state, so that nothing chosen in the previous round
        // carries over.
        state = ProgramState();
        settings({{rec::Language, c.keyword}});
        ASSERT_TRUE(create());
        tick();
        // Built only after the window has started with the language, since the standard button
        // gets its text when it is created.
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Ok | QMessageBox::Cancel);
        // An access key marker may stand anywhere in the button text, so it is taken out before
        // comparing.
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), QString::fromUtf8(c.cancel));
        window.reset();
    }
}

}  // namespace
