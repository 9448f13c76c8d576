// The program-wide state of kx_win8 under the names the whole program uses. The link state
// (connection, supervision, base parameters) lives in MatrixLink; this holds the rest.
// One instance, owned by the application and handed to forms by reference.
#pragma once

#include "ui/output_page.h"
#include "common/language_text.h"
#include "common/site_settings.h"
#include "helpviewer/help_command.h"
#include "link/matrix_link.h"
#include "link/modem_session.h"
#include "ui/printing.h"
#include "ui/qt_translation.h"

#include <QString>
#include <array>
#include <memory>

namespace kx {

class NetLink;

struct ProgramState {
    QString InstallDir;           // ends in '/'
    QString MatrixIp;             // network address of the UDP matrix
    QString ServerAddress;        // client mode: the server copy's address
    bool VideoApi = false;
    bool BelvasLink = false;
    bool GalmorLink = false;
    bool TelLive = false;
    bool PalNtscOption = false;
    bool TerminalPinOption = false;
    bool Lp44Panel = false;
    QString OfflineFileName;      // the parameter data file in use
    bool OfferLoadAtStart = true;
    QString LanguageFilePath;
    QByteArray LanguageKeyword = "deutsch";
    HelpCommand Help;             // the help viewer command; a page name is appended
    QString PictureFile;          // InstallDir + "kx900.BMP" when it exists
    bool CaptionsDue = true;
    bool PinPromptDue = true;
    bool PinLockEngaged = true;
    QString VersionText = QStringLiteral("Ver. 2.70/32");
    bool ServiceMenuUnlocked = false;  // set by the options dialog, spent by BitBtn5
    bool FullDumpArmed = false;        // the service menu's dump of the lower 32 KB
    QString DataFileDir;               // directory of the last data file chosen
    bool ClockDialogOpen = false;
    bool ClockRefreshDue = false;      // the clock dialog asks for a fresh read
    // Server and client copies on UDP port 101 (ClientIdle, the connected client, Timer2);
    // null when the program has no network role.
    NetLink* Net = nullptr;
    SiteSettings Site;
    LanguageText Texts;                // the loaded language text file
    // The printer chosen in printer set-up, kept for the run; shared, not duplicated, by copies.
    std::shared_ptr<PrinterChoice> Printer = std::make_shared<PrinterChoice>();
    // Qt's own texts in the language of the language text file (loaded with it); shared by copies.
    std::shared_ptr<QtTranslation> QtTexts = std::make_shared<QtTranslation>();
    OutputPageState OutputPage;        // the output page both output diagrams edit
    ModemState Modem;                  // modem dialog: what outlives one opening (memory only)
    // Operator terminals: set by the terminal selection, read by the key dialogs it opens.
    int SelectedTerminal = 1;                 // 0..19
    int SelectedMacro = 0;                    // 0 = terminal mode, else 1..32
    std::array<bool, 14> BrqModelFlags{};     // index 1..13: the terminal has a BRQ 48/32 keyboard
    bool BrqModelChanged = false;             // a model box was clicked since the selection showed

    QString settingsPath() const { return InstallDir + QStringLiteral("kxw.ini"); }
    // A language line, or fallback when the file lacks it.
    QString text(int line, const QString& fallback = {}) const {
        const QString t = Texts.line(line);
        return t.isEmpty() ? fallback : t;
    }
    // Switches the language text file path and the help command to a language.
    void selectLanguage(const LanguageInfo& language) {
        LanguageKeyword = language.keyword;
        LanguageFilePath = InstallDir + QLatin1String(language.textFile);
        Help = HelpCommand::forLanguage(InstallDir, language);
    }
};

}  // namespace kx
