// The modem dialog and the connection monitor from the main window's BitBtn3, against the
// simulated modem in front of the simulated matrix, in virtual time.
#include "app/editor_registry.h"
#include "app/modem_dlg.h"
#include "app/options_dlg.h"
#include "sim/sim_modem.h"
#include "tests/app/app_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using namespace kx;
using namespace kxtest;

namespace {

class ModemDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Must be set before create(), because the start-up probe already talks to whatever peer
        // points to.
        peer = &modem;
        settings({{rec::Connection, "2"}, {rec::Modem, "MODEM_DA"}});
        ASSERT_TRUE(create());
        registerEditors(*window);
        state.PinLockEngaged = false;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // modem.
        ASSERT_TRUE(link->ModemInstalled);
    }

    template <typename T>
    static T* child(QDialog& d, const char* name) {
        // ASSERT_NE cannot be used in a function that returns a value; a missing child is
        // therefore reported by name and null is still returned.
        T* w = d.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QDialog& d, const char* name) { child<QPushButton>(d, name)->click(); }
    static void type(QDialog& d, const char* name, const QString& text) { child<QLineEdit>(d, name)->setText(text); }

    // Runs the monitor's 100 ms ticks while virtual time goes on, until it closes.
    void runMonitor(QDialog& d, const QString& password) {
        auto* monitor = dynamic_cast<TMOD_RX_Dlg*>(&d);
        ASSERT_NE(monitor, nullptr);
        type(d, "Edit1", password);
        // The limit of 400 rounds of 100 ms gives the login 40 virtual seconds and keeps a monitor
        // that never closes from hanging the test.
        for (int i = 0; i < 400 && d.isVisible(); ++i) {
            dev->waitForInput(100);
            monitor->Timer1Timer();
            // Button1 is pressed only while no password is remembered. After a call back the
            // monitor logs in with the remembered one, and a click here would interfere with what
            // is being tested.
            if (monitor->Button1->isEnabled() && !monitor->loggedIn() && !state.Modem.PasswordKnown)
                monitor->Button1Click();
        }
        EXPECT_FALSE(d.isVisible()) << "the monitor closes itself after the login";
    }

    // Reads the matrix memory directly rather than over the line, so it shows what was stored and
    // not what the program believes it sent.
    QByteArray peekBytes(int address, int n) const {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r.append(static_cast<char>(sim.peek(1, static_cast<uint16_t>(address + i))));
        return r;
    }

    void pokeBytes(int address, const QByteArray& bytes) {
        for (int i = 0; i < bytes.size(); ++i)
            sim.poke(1, static_cast<uint16_t>(address + i), static_cast<uint8_t>(bytes[i]));
    }

    // Chooses COM 2, tests the modem, dials and logs in with the matrix's password.
    void connectThroughTheDialog(QDialog& d) {
        child<QRadioButton>(d, "RadioButton2")->click();
        click(d, "BitBtn4");
        type(d, "Edit2", "0301234");
        click(d, "BitBtn2");
        ASSERT_TRUE(link->SlowLinkActive);
        ASSERT_TRUE(link->LinkOk);
    }

    // Every read chunk the matrix would send next is answered with NAK, so reads fail while
    // writes still go through.
    void failTheNextReads() {
        for (int i = 1; i <= 60; ++i)
            sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::ReadChunk, sim.readChunksSent() + i});
    }

    // Refers to sim, which the base class has already constructed by then. GEHEIM is the login
    // password it accepts.
    kxsim::SimModem modem{sim, QByteArray("GEHEIM")};
};

TEST_F(ModemDialog, TestDialLoginStorePasswordAndHangUp) {
    // Called for both dialogs, and nested: clicking BitBtn2 below opens the monitor, which enters
    // this handler again, so the object name decides which part runs.
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            runMonitor(d, "GEHEIM");
            return;
        }
        ASSERT_EQ(d.objectName(), "Modem_dlg1");
        auto& dlg = dynamic_cast<TModem_dlg1&>(d);
        // The start-up probe found no matrix behind the modem: no port until one is chosen.
        EXPECT_FALSE(dlg.BitBtn4->isEnabled());
        dlg.RadioButton2->click();
        EXPECT_EQ(link->CurrentPort, 2);
        EXPECT_TRUE(dlg.BitBtn4->isEnabled());
        click(d, "BitBtn4");
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages.back(), "Modem an COM 2 ok!");
        EXPECT_TRUE(dlg.BitBtn2->isEnabled());
        type(d, "Edit2", "0301234");
        click(d, "BitBtn2");  // dials and opens the monitor
        EXPECT_EQ(prompts.messages.back(), "Passwort ok ! TARVOLEN online !");
        EXPECT_TRUE(link->SlowLinkActive);
        EXPECT_TRUE(link->LinkOk);

        // Edit3 takes the new password and Edit5 its repetition; they must be equal before BitBtn5
        // stores it in the matrix and in state.Modem.
        type(d, "Edit3", "ABC123");
        type(d, "Edit5", "ABC123");
        click(d, "BitBtn5");
        EXPECT_EQ(peekBytes(MatrixPasswordAddr, 6), QByteArray("ABC123"));
        EXPECT_EQ(state.Modem.Password, QByteArray("ABC123"));

        // A nonzero value first, so that the 0x00 read after hanging up proves a write and not
        // memory that was zero anyway.
        sim.poke(1, HangUpAddr, 0x77);
        click(d, "BitBtn3");
        EXPECT_EQ(sim.peek(1, HangUpAddr), 0x00);
        EXPECT_FALSE(link->SlowLinkActive);
        EXPECT_EQ(modem.state(), kxsim::SimModem::State::Command);
        EXPECT_FALSE(modem.connectionHeld());
        click(d, "OKBtn");
    };
    window->BitBtn3Click();
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Modem_dlg1", "MOD_RX_Dlg"}));
    EXPECT_EQ(modem.callsConnected(), 1);
    // The password stays in memory only.
    QFile ini(root + "kxw.ini");
    // Read after BitBtn3Click has returned, so anything saved while the dialog closes is covered
    // too.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray all = ini.readAll();
    EXPECT_FALSE(all.contains("ABC123"));
    EXPECT_FALSE(all.contains("GEHEIM"));
}

TEST_F(ModemDialog, WrongLoginPasswordLeavesTheLinkOffline) {
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            runMonitor(d, "FALSCH");
            return;
        }
        child<QRadioButton>(d, "RadioButton2")->click();
        click(d, "BitBtn4");
        type(d, "Edit2", "0301234");
        click(d, "BitBtn2");
        EXPECT_EQ(prompts.messages.back(), "Passwort falsch ! Bitte erneut anwählen !");
        EXPECT_FALSE(link->LinkOk);
        EXPECT_FALSE(link->SlowLinkActive);
        EXPECT_FALSE(state.Modem.PasswordKnown);
    };
    window->BitBtn3Click();
    // runMonitor would press Button1 again if the monitor stayed open and ready; exactly one
    // refusal shows that a single wrong password ends the attempt.
    EXPECT_EQ(modem.loginsRefused(), 1);
}

TEST_F(ModemDialog, PasswordRulesAndEmptyPasswordStoresZeros) {
    // The fill of X tells the two outcomes apart: untouched after a refusal, zeros after an empty
    // password is stored.
    for (int i = 0; i < 6; ++i)
        sim.poke(1, static_cast<uint16_t>(MatrixPasswordAddr + i), 'X');
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            runMonitor(d, "GEHEIM");
            return;
        }
        child<QRadioButton>(d, "RadioButton2")->click();
        click(d, "BitBtn4");
        type(d, "Edit2", "0301234");
        click(d, "BitBtn2");
        ASSERT_TRUE(link->SlowLinkActive);

        type(d, "Edit3", "ABC");
        type(d, "Edit5", "ABC");
        click(d, "BitBtn5");
        EXPECT_EQ(prompts.messages.back(),
                  "Bitte genau 6 Zeichen eingeben ! ( Oder nichts, wenn kein Passwort gewünscht )");
        // Right length but a different last character, so this reaches the comparison rather than
        // the length rule.
        type(d, "Edit3", "ABCDEF");
        type(d, "Edit5", "ABCDEX");
        click(d, "BitBtn5");
        EXPECT_EQ(prompts.messages.back(), "Passwort und Vergleich nicht identisch ! Bitte nochmals eingeben ! ");
        EXPECT_TRUE(child<QLineEdit>(d, "Edit3")->text().isEmpty());
        EXPECT_EQ(peekBytes(MatrixPasswordAddr, 6), QByteArray(6, 'X'));  // refused: nothing written

        // Relies on the refusal having emptied the fields; nothing is typed before this click.
        click(d, "BitBtn5");  // both empty: no password
        EXPECT_EQ(peekBytes(MatrixPasswordAddr, 6), QByteArray(6, '\0'));
        EXPECT_FALSE(state.Modem.PasswordKnown);
    };
    window->BitBtn3Click();
}

TEST_F(ModemDialog, CallbackIsStoredAndTheMatrixCallsBack) {
    int monitors = 0;
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            ++monitors;
            runMonitor(d, "GEHEIM");
            return;
        }
        child<QRadioButton>(d, "RadioButton2")->click();
        click(d, "BitBtn4");
        type(d, "Edit2", "0301234");
        click(d, "BitBtn2");
        ASSERT_TRUE(link->SlowLinkActive);
        type(d, "Edit1", "0301234");
        child<QRadioButton>(d, "RadioButton7")->setChecked(true);
        click(d, "BitBtn1");  // stores the callback, hangs up and waits for the call
        // The bytes are 0x01, the text ATDP0301234, a carriage return and 0x00: 1 + 11 + 1 + 1 =
        // 14.
        EXPECT_EQ(peekBytes(CallbackCommandAddr, 14),
                  QByteArray::fromHex("0141544450303330313233340D00"));
        EXPECT_EQ(peekBytes(CallbackTimingAddr, 3), QByteArray::fromHex("FF0200"));
        // The dial command is kept in the LineFormat record, so that record does not always hold a
        // line format; start-up must cope with either.
        EXPECT_EQ(record(rec::LineFormat), QByteArray("ATDP0301234"));
        EXPECT_TRUE(link->SlowLinkActive) << "the call back logs in with the remembered password";
    };
    window->BitBtn3Click();
    // One monitor for the outgoing call and one for the call back, matching the two connections
    // counted by the modem.
    EXPECT_EQ(monitors, 2);
    EXPECT_EQ(modem.callsConnected(), 2);
}

// The callback command at 0xBA6E: 0x01, "ATDP"/"ATDT" in bytes 1..4, the number from byte 5,
// CR and 0x00. Storing a new number keeps that layout, and the dialog then shows the number the
// matrix holds.
TEST_F(ModemDialog, StoringTheCallbackNumberKeepsTheCommandIntact) {
    // 01 "ATDT" "0301234" CR 00, and bytes of an older, longer command after it.
    pokeBytes(CallbackCommandAddr, QByteArray::fromHex("0141544454303330313233340D00") + QByteArray(18, '9'));
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            runMonitor(d, "GEHEIM");
            return;
        }
        auto& dlg = dynamic_cast<TModem_dlg1&>(d);
        connectThroughTheDialog(d);
        // After the login the dialog shows the stored number and its dialling.
        EXPECT_EQ(dlg.Edit1->text(), "0301234");
        EXPECT_TRUE(dlg.RadioButton8->isChecked()) << "tone";

        type(d, "Edit1", "0897");
        click(d, "BitBtn5");
        EXPECT_EQ(peekBytes(CallbackCommandAddr, 11), QByteArray::fromHex("0141544454303839370D00"));
        EXPECT_EQ(peekBytes(MatrixPasswordAddr, 6), QByteArray(6, '\0'));

        // Pulse dialling for the matrix's modem changes byte 4 only.
        dlg.RadioButton7->setChecked(true);
        type(d, "Edit1", "55");
        click(d, "BitBtn5");
        EXPECT_EQ(peekBytes(CallbackCommandAddr, 9), QByteArray::fromHex("014154445035350D00"));

        // What the dialog shows on opening comes from the matrix.
        pokeBytes(CallbackCommandAddr, QByteArray::fromHex("01415444543636370D00"));
        dlg.FormShow();
        EXPECT_EQ(dlg.Edit1->text(), "667");
        EXPECT_TRUE(dlg.RadioButton8->isChecked());
    };
    window->BitBtn3Click();
}

// A read of the matrix that fails shows nothing as the matrix's data and writes nothing after it.
TEST_F(ModemDialog, FailedReadsShowNothingAndWriteNothing) {
    // The settings file's dial string must not stand in for the matrix's number.
    settings({{rec::LineFormat, "ATDP0301234"}});
    const QByteArray command = QByteArray::fromHex("0141544454393939390D00");
    pokeBytes(CallbackCommandAddr, command);
    sim.poke(1, CallbackCounterAddr, 7);
    prompts.onDialog = [&](QDialog& d) {
        if (d.objectName() == "MOD_RX_Dlg") {
            runMonitor(d, "GEHEIM");
            return;
        }
        auto& dlg = dynamic_cast<TModem_dlg1&>(d);
        connectThroughTheDialog(d);
        ASSERT_EQ(dlg.Edit1->text(), "9999");

        // The hidden counter display: a failed read shows no value.
        failTheNextReads();
        dlg.Label1->clicked();
        EXPECT_TRUE(dlg.Edit4->isHidden());

        // A failed read takes the link down; each case below starts with it found up again.
        auto linkUpAgain = [&] {
            link->LinkOk = true;
            link->SlowLinkActive = true;
            dlg.Timer1Timer();
        };
        // Opening again with the read failing: the callback field stays empty.
        linkUpAgain();
        failTheNextReads();
        dlg.FormShow();
        EXPECT_TRUE(dlg.Edit1->text().isEmpty()) << dlg.Edit1->text().toStdString();

        // The callback's timing needs the counter: after a failed read nothing is written.
        const QByteArray timing = peekBytes(CallbackTimingAddr, 3);
        type(d, "Edit1", "0301234");
        linkUpAgain();
        ASSERT_TRUE(dlg.BitBtn1->isEnabled());
        failTheNextReads();
        const size_t messagesBefore = prompts.messages.size();
        click(d, "BitBtn1");
        EXPECT_EQ(peekBytes(CallbackCommandAddr, command.size()), command);
        EXPECT_EQ(peekBytes(CallbackTimingAddr, 3), timing);
        EXPECT_FALSE(state.Modem.CallbackArmed);
        ASSERT_GT(prompts.messages.size(), messagesBefore);
        EXPECT_TRUE(prompts.messages.back().contains("nichts geschrieben")) << prompts.messages.back().toStdString();
        EXPECT_EQ(record(rec::LineFormat), QByteArray("ATDP0301234"));
    };
    window->BitBtn3Click();
}

TEST_F(ModemDialog, PhoneBookRefusesDuplicateNamesAndFreesDeletedSlots) {
    prompts.onDialog = [&](QDialog& d) {
        // The cast to a reference throws if some other dialog opens, which fails the test.
        auto& dlg = dynamic_cast<TModem_dlg1&>(d);
        type(d, "Edit6", "Lager");
        type(d, "Edit2", "0301234");
        click(d, "BitBtn6");
        type(d, "Edit6", "Halle 2");
        type(d, "Edit2", "089,555");
        click(d, "BitBtn6");
        // The same name with another number: the name alone makes it a duplicate.
        type(d, "Edit6", "Lager");
        type(d, "Edit2", "999");
        click(d, "BitBtn6");
        EXPECT_EQ(prompts.messages.back(), "Anlagenname bitte ändern, ist schon vergeben !");
        ASSERT_EQ(dlg.ListBox1->count(), 2);
        EXPECT_EQ(dlg.ListBox1->item(0)->text(), "Halle 2");  // sorted

        SettingsFile ini(root + "kxw.ini");
        const auto book = readPhoneBook(ini);
        ASSERT_EQ(book.size(), 2u);
        // The phone book comes in record order, so entry 0 is Lager, entered first, although the
        // sorted list box shows Halle 2 first.
        const int lagerRecord = book[0].record;
        EXPECT_EQ(book[0].number, QByteArray("0301234"));

        dlg.ListBox1Click(dlg.ListBox1->item(0));
        EXPECT_EQ(child<QLineEdit>(d, "Edit2")->text(), "089,555");
        // Halle 2 is the entry clicked, but deleting goes by the name in Edit6, so it is Lager's
        // record that is freed. Four spaces mark a free slot.
        type(d, "Edit6", "Lager");
        click(d, "BitBtn7");
        EXPECT_EQ(ini.readText(lagerRecord), QByteArray("    "));
        EXPECT_EQ(dlg.ListBox1->count(), 1);
        // The freed slot is taken by the next entry.
        type(d, "Edit6", "Neu");
        click(d, "BitBtn6");
        // A record begins with the name and a colon; finding Neu: in Lager's old record shows the
        // slot was reused.
        EXPECT_EQ(ini.readText(lagerRecord).left(4), QByteArray("Neu:"));
    };
    window->BitBtn3Click();
}

}  // namespace
