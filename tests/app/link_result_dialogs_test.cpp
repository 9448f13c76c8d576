// Dialogs after a read that failed: what did not arrive is not shown or used as data.
#include "tests/app/app_fixture.h"

#include "app/options_dlg.h"
#include "app/tx_rx_dlg.h"

#include <QRadioButton>

namespace kxtest {
namespace {

class LinkResultDialogs : public AppFixture {
protected:
    // Bytes the program sent since `from`, as text.
    QByteArray sentSince(size_t from) const {
        QByteArray r;
        for (size_t i = from; i < dev->wire.size(); ++i)
            if (dev->wire[i].fromProgram)
                r += static_cast<char>(dev->wire[i].byte);
        return r;
    }
};

TEST_F(LinkResultDialogs, OptionsShowNoTypeAfterAFailedTypeRead) {
    sim.poke(1, kx::mem::MatrixTypeAddr, 0);
    online();
    {
        // Read as it is: type 0 checked.
        kx::TOpt_Dlg d(state, *link, prompts);
        d.FormShow();
        EXPECT_TRUE(d.findChild<QRadioButton*>("RadioButton37")->isChecked());
    }
    // The matrix falls silent; the buffer holds a 4 from another read.
    sim.setSilent(true);
    link->ReceiveBuffer.fill(4);
    kx::TOpt_Dlg d(state, *link, prompts);
    d.FormShow();
    EXPECT_TRUE(link->BlockFailed);
    for (const char* name : {"RadioButton37", "RadioButton10", "RadioButton11", "RadioButton38", "RadioButton39",
                             "RadioButton40"})
        EXPECT_FALSE(d.findChild<QRadioButton*>(name)->isChecked()) << name << ": a type that was not read";
    EXPECT_EQ(d.Label6->text(), QString()) << "no firmware text from bytes that did not arrive";
}

TEST_F(LinkResultDialogs, MonitorKeepsTheStationLastReadAfterAFailedStationRead) {
    sim.poke(1, kx::mem::StationAddr, 0x07);
    online();
    ASSERT_EQ(link->StationNumber, 7);
    link->ServerMode = true;
    sim.setSilent(true);
    link->ReceiveBuffer.fill(0x42);
    link->TransferBusy = true;
    kx::TTX_RX_Dlg dlg(state, *link, prompts, nullptr);
    dlg.show();
    dlg.Timer1->stop();
    EXPECT_TRUE(link->BlockFailed);
    EXPECT_EQ(link->StationNumber, 7) << "a failed read is no station";
    sim.setSilent(false);
    const size_t from = dev->wire.size();
    dlg.Button3->click();  // camera status, with the station prefix in server mode
    const QByteArray sent = sentSince(from);
    EXPECT_TRUE(sent.contains("{7#V\r")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("{42")) << sent.toStdString();
    dlg.reject();
}

}  // namespace
}  // namespace kxtest
