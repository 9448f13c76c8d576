// Renders the main window and its dialogs to PNG files, so anyone can look at what a user sees.
//   kx_screenshots INSTALL_DIR OUTPUT_DIR [LANGUAGE] [--check-captions]
// --check-captions: in a language other than German, every caption of every window rendered is
// compared with the German and English language files; one that is their text of a line the
// chosen file words differently has stayed German or English. Each is listed on stderr, and the
// exit status is 3.
// INSTALL_DIR is an installation directory (cmake --install); nothing in it is changed except
// what the program itself writes at start (the settings file when missing).
#include "app/compare_dlg.h"
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "editors/terminals/key_codes.h"
#include "common/language_lines.h"
#include "ui/msg_form.h"

#include <QMessageBox>
#include "ui/window_captions.h"
#include "app/options_dlg.h"
#include "app/password_dlg.h"
#include "app/service_dlg.h"
#include "app/tcp_form.h"
#include "app/tx_rx_dlg.h"
#include "app/transfer_dialogs.h"
#include "app/editor_screenshots.h"
#include "app/print_screenshots.h"
#include "demo/demo_set.h"
#include "common/settings_file.h"
#include "link/qt_serial_device.h"
#include "link/udp_link.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Answers every question with its default and never blocks.
class QuietPrompts : public kx::UserPrompts {
public:
    // Goes to stderr, which keeps the list of written files on stdout free of messages.
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool retry(QWidget*, const QString&) override { return false; }
    bool yesNo(QWidget*, const QString&) override { return false; }
    bool confirm(QWidget*, const QString&, const kx::ProgramState&) override { return false; }
};

// The captions of the windows rendered, with the file each went into.
struct ShownCaption {
    QString file;
    QString text;
};
bool checkCaptions = false;
std::vector<ShownCaption> shownCaptions;

bool save(QWidget* w, const QString& path) {
    w->adjustSize();
    if (checkCaptions)
        for (const QString& c : kx::captionsOf(*w, true))
            if (!c.trimmed().isEmpty())
                shownCaptions.push_back({QFileInfo(path).fileName(), c.trimmed()});
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The captions that stayed in a reference language (German, English), as "file: text" lines.
// A key's label that the key rules give in the chosen language ("Start 1", "MON4") is the
// matrix's own legend, whatever language it looks like.
QStringList captionsLeftIn(const kx::LanguageText& chosen, const std::vector<const kx::LanguageText*>& references) {
    QSet<QString> chosenLines;
    for (int n = 0; n < chosen.count(); ++n)
        chosenLines.insert(chosen.line(n).trimmed());
    const kx::KeyTexts keyTexts = kx::Beschriften(chosen);
    for (int code = 0; code < 256; ++code)
        for (int option = 0; option < 256; ++option)
            for (kx::LabelStyle style : {kx::LabelStyle::TerminalKey, kx::LabelStyle::MacroStep})
                chosenLines.insert(kx::H_taste_fkt(code, option, keyTexts, nullptr, style).trimmed());
    QHash<QString, int> referenceLines;
    for (const kx::LanguageText* ref : references)
        for (int n = 0; n < ref->count(); ++n) {
            const QString t = ref->line(n).trimmed();
            if (!t.isEmpty() && chosen.line(n).trimmed() != t && !chosenLines.contains(t))
                referenceLines.insert(t, n);
        }
    QStringList r;
    for (const ShownCaption& c : shownCaptions)
        if (referenceLines.contains(c.text))
            r << QStringLiteral("%1: \"%2\" (line %3)").arg(c.file, c.text).arg(referenceLines.value(c.text));
    r.removeDuplicates();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[argc - 1]) == "--check-captions") {
        checkCaptions = true;
        --argc;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: kx_screenshots INSTALL_DIR OUTPUT_DIR [LANGUAGE]\n"
                             "  LANGUAGE: the settings keyword (deutsch, englisch, spanisch, franzoes, default)\n");
        return 2;
    }
    const QString installDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);
    if (argc == 4) {
        // The language is record 0 of the installation's settings, as the options dialog stores it.
        kx::SettingsFile ini(installDir + QStringLiteral("/kxw.ini"));
        if (!ini.createIfMissing(kx::SettingsCreator::MainProgram) ||
            ini.write(kx::rec::Language, QByteArray(argv[3])) != kx::SettingsFile::WriteResult::Written) {
            std::fprintf(stderr, "kx_screenshots: cannot write the language into %s/kxw.ini\n", qPrintable(installDir));
            return 2;
        }
    }

    kx::ProgramState state;
    kx::SteadyClock clock;
    QuietPrompts prompts;
    QWidget* parent = nullptr;
    kx::GuiLinkUi linkUi(prompts, parent);
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, linkUi);
    kx::TKX_MAIN window(state, link, prompts);
    kx::registerEditors(window);
    parent = &window;
    if (!window.FormCreate(installDir))
        return 1;
    state.PinPromptDue = false;
    window.show();
    window.Timer1Timer();
    window.Timer1Timer();
    bool ok = save(&window, out + "/main_window.png");

    kx::TOpt_Dlg options(state, link, prompts, &window);
    options.show();
    ok &= save(&options, out + "/options_dialog.png");
    options.hide();

    kx::TPasswordDlg pin(state, prompts, &window);
    pin.show();
    pin.Timer1->stop();
    pin.Password->setText("123");
    ok &= save(&pin, out + "/pin_dialog.png");
    pin.hide();

    kx::TmsgForm msg(state, &window);
    msg.setQuestion(state.text(76, "Parameter wurden geändert und nicht gesichert. Programm trotzdem beenden ?"));
    msg.show();
    ok &= save(&msg, out + "/msg_form.png");
    msg.hide();

    {
        // The print set-up as the printer button shows it, and the reset question.
        struct GrabPrompts : kx::UserPrompts {
            QString path;
            bool grabbed = false;
            int runDialog(QDialog& d) override {
                d.show();
                grabbed = save(&d, path);
                d.hide();
                return QDialog::Rejected;
            }
        } grabber;
        grabber.path = out + "/printer_setup.png";
        grabber.printerSetup(&window, *state.Printer, false);
        ok &= grabber.grabbed;
        QMessageBox reset(QMessageBox::Question, QStringLiteral("KX-WIN"),
                          state.text(kx::lang::ResetQuestion, QStringLiteral("Videomatrix jetzt zurücksetzen (Neustart) ?")),
                          QMessageBox::Yes | QMessageBox::No, &window);
        reset.show();
        ok &= save(&reset, out + "/reset_question.png");
        reset.hide();
    }

    window.Speichern->setFile(installDir + "/ANLAGE.dat");
    window.Speichern->show();
    window.Speichern->Timer1->stop();
    window.Speichern->Gauge1->setRange(0, 105);
    window.Speichern->Gauge1->setValue(42);
    ok &= save(window.Speichern, out + "/download_dialog.png");
    window.Speichern->hide();

    {
        kx::TService_Dlg service(state, link, prompts, *window.Speichern, &window);
        service.show();
        uint8_t bytes[16];
        for (int k = 0; k < 16; ++k) {
            for (int i = 0; i < 16; ++i)
                bytes[i] = static_cast<uint8_t>(k * 16 + i);
            service.Labels[k]->setText(kx::serviceDumpLine(0x8000 + 16 * k, bytes));
        }
        service.Edit2->setText("00010203");
        ok &= save(&service, out + "/service_menu.png");
    }
    {
        // Under the PIN lock the menu only reads.
        const bool lock = state.PinLockEngaged;
        state.PinLockEngaged = true;
        kx::TService_Dlg service(state, link, prompts, *window.Speichern, &window);
        service.show();
        ok &= save(&service, out + "/service_menu_locked.png");
        state.PinLockEngaged = lock;
    }

    {
        // The monitor with the messages of a short session and its protocol controls shown.
        kx::TTX_RX_Dlg monitor(state, link, prompts, nullptr, &window);
        monitor.show();
        monitor.Timer1->stop();
        for (const char* line : {"<ACK>", "ALARM 005 AKTIV<CR>", "V 2F 2F 2F 2F 2F 2F 2F 2F: 1...32",
                                 "2F 2F 2F 2F 2F 2F 2F 2F: 33...64<CR>", "<ACK>", "X 24 20<CR>", "HALLO<TIMEOUT>"})
            monitor.ListBox1->addItem(QString::fromLatin1(line));
        monitor.ListBox1->setCurrentRow(monitor.ListBox1->count() - 1);
        monitor.Label4Click();
        ok &= save(&monitor, out + "/remote_monitor.png");
        monitor.reject();

        kx::UdpLink udp(link, clock, [&state] { return state.MatrixIp; });
        kx::TTCP_Form network(state, udp, prompts, &window);
        network.show();
        network.ListBox1->addItem(QStringLiteral("9001: 1 / <ACK>"));
        network.ListBox1->addItem(QStringLiteral("9001: 16 / ALARM 005 AKTIV<CR>"));
        network.ListBox1->addItem(QStringLiteral("9000: 10 / ?M52FE0001  (ignored: from 192.168.1.77:9000, not the matrix)"));
        network.ListBox1->addItem(QStringLiteral("101: 11 / Connect0312"));
        network.ListBox1->addItem(QStringLiteral("101: 9 / ?B7F00001"));
        network.ListBox1->addItem(QStringLiteral("101: 15 / SAVE:../boot.dat"));
        network.ListBox1->addItem(QStringLiteral("101: SAVE refused (\"..\" in the path): ../boot.dat"));
        network.Label1->setText(QStringLiteral("B7F0***4996 ms"));
        ok &= save(&network, out + "/network_form.png");
    }

    {
        // The comparison offered before an upload, run against offline images of its own that
        // differ from a sample file in a few places.
        QTemporaryDir sample;
        const QString sampleDir = sample.path() + QLatin1Char('/');
        QByteArray image(kx::DataFileSize, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>(i % 251);
        image[kx::mem::MatrixTypeAddr - kx::mem::ImageBase] = 0;
        QByteArray set = image;
        for (int a : {0xB012, 0xB015, 0xB7F0, 0xB7F1, 0xB822, 0xB869, 0xB89A, 0xB91E, 0xBCB0, 0xBCB1, 0xBCB4, 0xE010, 0xFF20})
            set[a - kx::mem::ImageBase] = static_cast<char>(set[a - kx::mem::ImageBase] ^ 0x5A);
        for (const auto& [name, bytes] : {std::pair{"tmp_file.dat", image}, std::pair{"ANLAGE.dat", set}}) {
            QFile f(sampleDir + QLatin1String(name));
            ok &= f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        }
        kx::MatrixLink offline(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, linkUi, sampleDir);
        offline.OfflineMode = true;
        offline.OfflineImageLoaded = true;
        offline.LinkOk = true;
        kx::TVergleich_Dlg compare(state, offline, sampleDir + QStringLiteral("ANLAGE.dat"), &window);
        compare.show();
        ok &= save(&compare, out + "/compare_offer.png");
        compare.VergleichBtnClick();
        ok &= compare.compared();
        ok &= save(&compare, out + "/compare_result.png");
        compare.Tabs->setCurrentIndex(1);
        ok &= save(&compare, out + "/compare_regions.png");
        compare.hide();
    }

    ok &= kx::renderEditorScreenshots(window, out, kxdemo::demoSetImage(), save);
    ok &= kx::renderPrintSamples(window, out);
    if (checkCaptions && state.LanguageKeyword != "deutsch") {
        kx::LanguageText german, english;
        german.load(installDir + QStringLiteral("/dm_dt.txt"));
        english.load(installDir + QStringLiteral("/dm_eng.txt"));
        std::vector<const kx::LanguageText*> references{&german};
        if (state.LanguageKeyword != "englisch")
            references.push_back(&english);
        const QStringList left = captionsLeftIn(state.Texts, references);
        for (const QString& l : left)
            std::fprintf(stderr, "caption not in %s: %s\n", state.LanguageKeyword.constData(), qPrintable(l));
        std::printf("%lld captions checked, %lld not in %s\n", static_cast<long long>(shownCaptions.size()),
                    static_cast<long long>(left.size()), state.LanguageKeyword.constData());
        if (!left.isEmpty())
            return 3;
    }
    return ok ? 0 : 1;
}
