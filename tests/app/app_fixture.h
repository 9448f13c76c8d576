// The main program on an in-process simulated matrix in virtual time, with scripted answers
// to every question it asks.
#pragma once

#include "app/main_window.h"
#include "common/settings_file.h"
#include "sim/matrix_sim_engine.h"
#include "tests/support/sim_serial_device.h"
#include "tests/support/virtual_clock.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace kxtest {

class ScriptedPrompts : public kx::UserPrompts {
public:
    void message(QWidget*, const QString& text) override { messages.push_back(text); }
    bool retry(QWidget*, const QString& text) override {
        retries.push_back(text);
        return pop(retryAnswers);
    }
    bool yesNo(QWidget*, const QString& text) override {
        questions.push_back(text);
        return pop(yesNoAnswers);
    }
    bool confirm(QWidget*, const QString& question, const kx::ProgramState&) override {
        confirms.push_back(question);
        return pop(confirmAnswers);
    }
    // Shows the dialog without starting an event loop. onDialog plays the user while the dialog is
    // visible, and the result it leaves in the dialog is returned.
    int runDialog(QDialog& d) override {
        dialogs.push_back(d.objectName());
        d.show();
        if (onDialog)
            onDialog(d);
        d.hide();
        return d.result();
    }

    QString openFileName(QWidget*, const QString& startDir) override {
        fileDialogs.push_back("open:" + startDir);
        return pop(openAnswers);
    }
    QString saveFileName(QWidget*, const QString& startDir, const QString& suffix) override {
        fileDialogs.push_back("save:" + suffix);
        return pop(saveAnswers);
    }

    QString csvFileName(QWidget*, bool save, const QString& suggested) override {
        fileDialogs.push_back((save ? "csv-save:" : "csv-open:") + suggested);
        return pop(csvAnswers);
    }

    std::vector<QString> messages, retries, questions, confirms, dialogs, fileDialogs;
    std::deque<QString> openAnswers, saveAnswers, csvAnswers;
    std::deque<bool> retryAnswers, yesNoAnswers, confirmAnswers;
    std::function<void(QDialog&)> onDialog;

private:
    template <typename T>
    static T pop(std::deque<T>& q) {
        if (q.empty())
            return T();
        // Copied before pop_front, which destroys the element that front() refers to.
        const T a = q.front();
        q.pop_front();
        return a;
    }
};

// The link's messages recorded; its waits can run a handler, as the window's timers run during
// a wait of the link in the program.
class HookedLinkUi : public kx::SilentLinkUi {
public:
    void keepAlive() override {
        if (onKeepAlive)
            onKeepAlive();
    }
    std::function<void()> onKeepAlive;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Ends with a slash because file names are appended to it directly; create() passes the
        // plain directory path instead.
        root = dir.path() + "/";
        touch(root + "kx_win8");
        // Installation data from the source tree.
        for (const char* f : {"dm_dt.txt", "dm_eng.txt"})
            QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f);
    }
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A settings file with the main program's defaults and some records changed.
    void settings(const std::map<int, QByteArray>& records) {
        // The ASSERT macros return only from this helper, so a failure here is recorded but does
        // not by itself end the calling test.
        kx::SettingsFile ini(root + "kxw.ini");
        ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
        for (const auto& [n, text] : records)
            ASSERT_EQ(ini.write(n, text), kx::SettingsFile::WriteResult::Written);
    }
    QByteArray record(int n) { return kx::SettingsFile(root + "kxw.ini").readText(n); }

    // Builds the window and runs its creation handler.
    bool create() {
        window.reset();  // the old window refers to the old link until it is gone
        link = std::make_unique<kx::MatrixLink>(
            clock,
            [this]() -> std::unique_ptr<kx::SerialDevice> {
                ++devicesMade;
                if (failOpen)
                    return nullptr;
                auto d = peer ? std::make_unique<SimSerialDevice>(*peer, clock, sim)
                              : std::make_unique<SimSerialDevice>(sim, clock);
                dev = d.get();
                if (wrapDevice)
                    return wrapDevice(std::move(d));
                return d;
            },
            linkUiOverride ? *linkUiOverride : linkUi);
        window = std::make_unique<kx::TKX_MAIN>(state, *link, prompts);
        return window->FormCreate(dir.path());
    }
    // Online on COM2 with the matrix clock at Sunday 5 January 2025, 14:03:09.
    void online() {
        settings({{kx::rec::Connection, "2"}});
        sim.setClock(QDateTime(QDate(2025, 1, 5), QTime(14, 3, 9)), clock.nowMs());
        ASSERT_TRUE(create());
        ASSERT_TRUE(link->LinkOk);
    }
    // One status tick without the PIN prompt.
    void tick() {
        state.PinPromptDue = false;
        window->Timer1Timer();
    }

    QTemporaryDir dir;
    QString root;
    VirtualClock clock;
    kxsim::MatrixSimEngine sim;
    ScriptedPrompts prompts;
    HookedLinkUi linkUi;
    kx::ProgramState state;
    std::unique_ptr<kx::MatrixLink> link;
    std::unique_ptr<kx::TKX_MAIN> window;
    SimSerialDevice* dev = nullptr;
    int devicesMade = 0;
    bool failOpen = false;  // ports cannot be opened
    kxsim::SerialPeer* peer = nullptr;  // what answers on the line instead of the matrix (a modem)
    kx::LinkUi* linkUiOverride = nullptr;  // the link's UI instead of linkUi (the GUI's own)
    // Puts something between the link and the simulated line (pacing, a hook on what is sent).
    std::function<std::unique_ptr<kx::SerialDevice>(std::unique_ptr<SimSerialDevice>)> wrapDevice;
};

}  // namespace kxtest
