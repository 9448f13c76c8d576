// The captions of the service, network, remote-control and options windows and of the main
// window follow the chosen language file instead of staying German.
#include "tests/app/app_fixture.h"

#include "app/options_dlg.h"
#include "app/service_dlg.h"
#include "app/tcp_form.h"
#include "app/transfer_dialogs.h"
#include "app/tcp_ip_dlg.h"
#include "app/tx_rx_dlg.h"
#include "common/language_lines.h"
#include "editors/editor_support.h"
#include "link/memory_map.h"
#include "link/net_link.h"
#include "link/udp_link.h"
#include "tests/support/captions.h"

using namespace kx;
using namespace kxtest;

namespace {

class FrenchCaptions : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
        ASSERT_TRUE(german.load(root + "dm_dt.txt"));
        ASSERT_TRUE(french.load(root + "dm_fr.txt"));
        settings({{rec::Language, "franzoes"}});
        ASSERT_TRUE(create());
        tick();
        ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    }
    // Each line shows in French in the window, and its German design text nowhere.
    void expectFrench(const QWidget& w, std::initializer_list<int> lines) {
        const QStringList shown = captionsOf(w);
        for (int line : lines) {
            const QString fr = french.line(line), de = german.line(line);
            SCOPED_TRACE(testing::Message() << w.objectName().toStdString() << " line " << line);
            ASSERT_FALSE(fr.isEmpty());
            ASSERT_NE(fr, de) << "no French text to tell apart";
            EXPECT_TRUE(shown.contains(fr)) << qPrintable(fr) << " missing in: " << qPrintable(shown.join(" | "));
            EXPECT_FALSE(shown.contains(de)) << qPrintable(de) << " stays German";
        }
    }
    LanguageText german, french;
};

TEST_F(FrenchCaptions, ServiceNetworkRemoteAndOptionsWindows) {
    TService_Dlg service(state, *link, prompts, *window->Speichern);
    expectFrench(service, {lang::ServiceTitle, lang::ServiceSaveEprom, lang::ServiceAutoIncrement, lang::ServiceLive,
                           lang::ServiceInput});

    NetLink net(*link, clock);
    TTCP_IP network(state, *link, net, prompts);
    network.FormShow();
    expectFrench(network, {lang::NetTitle, lang::NetServerGroup, lang::NetServer, lang::NetConnect});

    UdpLink udp(*link, clock, [] { return QStringLiteral("192.168.1.200"); });
    TTCP_Form form(state, udp, prompts);
    expectFrench(form, {lang::NetFormClear, lang::NetFormBase, lang::NetFormWait});

    TTX_RX_Dlg remote(state, *link, prompts, nullptr);
    expectFrench(remote, {lang::MonitorProtocol, lang::MonitorNoProtocol});

    TOpt_Dlg options(state, *link, prompts);
    options.FormShow();
    expectFrench(options, {lang::OptionsOfflineLabel});
}

TEST_F(FrenchCaptions, MainWindowClockHintAndFileFilter) {
    expectFrench(*window, {lang::MainClockHint});
    EXPECT_EQ(prompts.fileFilter(), french.line(lang::DataFileFilter));
}

// The progress dialogs exist before the language file is read: their titles follow it on every
// showing. Our own hints and messages come from the language file too.
TEST_F(FrenchCaptions, ProgressTitlesAndOwnHintsAndMessages) {
    window->Speichern->setFile(root + "A.dat");
    window->Speichern->show();
    window->Speichern->Timer1->stop();
    EXPECT_EQ(window->Speichern->windowTitle(), french.line(lang::DownloadTitle));
    window->Speichern->hide();

    QSpinBox box;
    box.setRange(1, 32);
    showStoredValue(&box, 64, state.Texts);
    EXPECT_EQ(box.toolTip(), QString::fromUtf8("Valeur mémorisée : 64, affichée comme 32. Elle est conservée tant que ce "
                                               "champ n'est pas modifié."));
}

// The file dialogs must keep finding the data files whatever the language line says.
TEST(DataFileFilter, KeepsTheDataFilePatterns) {
    const QString design = QStringLiteral("Parametrier-Datenfiles (*.dat *.DAT)");
    const struct {
        const char* line;
        const char* filter;
    } cases[] = {
        {"Fichiers de paramètres (*.dat *.DAT)", "Fichiers de paramètres (*.dat *.DAT)"},
        {"  Parameter data files (*.dat *.DAT) ", "Parameter data files (*.dat *.DAT)"},
        {"Fichiers de paramètres", nullptr},
        {"Fichiers (*.txt)", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        UserPrompts p;
        p.setFileFilter(QStringLiteral("Parameter data files (*.dat *.DAT)"));
        p.setFileFilter(QString::fromUtf8(c.line));
        EXPECT_EQ(p.fileFilter(), c.filter ? QString::fromUtf8(c.filter) : design);
    }
}

// A server connects and disconnects from the network dialog in another language: the button's
// caption, which tells the two states apart, is the French one.
TEST_F(FrenchCaptions, NetworkButtonConnectsAndDisconnectsAServer) {
    NetLink net(*link, clock);
    TTCP_IP network(state, *link, net, prompts);
    sim.poke(1, mem::StationAddr, 0x04);
    link->ServerMode = true;
    link->CurrentPort = 2;
    link->StationNumber = 4;
    network.FormShow();
    EXPECT_EQ(network.Button2->text(), french.line(lang::NetConnect));
    network.Button2->click();
    EXPECT_TRUE(link->LinkOk);
    EXPECT_EQ(network.Button2->text(), french.line(lang::NetDisconnect));
    network.Button2->click();
    EXPECT_FALSE(link->LinkOk);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_EQ(network.Button2->text(), french.line(lang::NetConnect));
}

}  // namespace
