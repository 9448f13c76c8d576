/*
 * Runs the main window: it lays out the command row and the column of editor buttons, opens the
 * editors registered for those buttons, loads and saves parameter sets and keeps the status line.
 * FormCreate runs the start-up and starts Timer1; from then on each tick works off due flags in
 * the program state, such as captions and PIN prompt, and looks after the connection. The link is
 * shared with the dialogs, so the tick, the editor buttons, loading and closing hold back while an
 * operation is in progress on it.
 */
#include "app/main_window.h"
#include "link/block_read.h"

#include "app/compare_dlg.h"
#include "app/document_files.h"
#include "editors/terminals/key_codes.h"
#include "app/options_dlg.h"
#include "app/password_dlg.h"
#include "app/service_dlg.h"
#include "app/startup.h"
#include "app/transfer_dialogs.h"
#include "common/settings_file.h"
#include "common/language_lines.h"
#include "common/settings_values.h"
#include "document/parameter_document.h"
#include "link/modem_session.h"
#include "link/net_link.h"
#include "ui/bounded_picture.h"

#include <QApplication>
#include <optional>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace kx {

// Reports the double click as a signal, since a QLabel has none for it, and then leaves the event
// to the base class.
void StatusLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(e);
}

namespace {

constexpr int kClientWidth = 899;
constexpr int kClientHeight = 635;

// The name serves as object name and as key into editorButtons_. The position in the table counts
// too: it sets the place on the screen and the hint line, so a new entry in the middle shifts the
// hints of those below it.
struct EditorButtonSpec {
    const char* name;
    int captionLine;
    const char* designCaption;
};

// The column of editor buttons, top to bottom.
constexpr EditorButtonSpec kEditorColumn[] = {
    {"BitBtn4", lang::CaptionBase, "Basisparameter"},
    {"BitBtn5", lang::CaptionTerminals, "Bediengeräte"},
    {"BitBtn6", lang::CaptionScu, "Kamerakopfsteuerung"},
    {"BitBtn7", lang::CaptionOutputs, "Videoausgänge"},
    {"BitBtn8", lang::CaptionDisplay, "Bediengeräte-Display"},
    {"BitBtn9", lang::CaptionTexts, "Kameratexte"},
    {"BitBtn10", lang::CaptionSequences, "Umlaufkameras"},
    {"BitBtn11", lang::CaptionClock, "Systemuhr"},
    {"BitBtn12", lang::CaptionDetectors, "Alarmmelder"},
    {"BitBtn13", lang::CaptionAlarmBase, "Alarm Basisparameter"},
    {"BitBtn14", lang::CaptionAlarmOutputs, "Alarm-Ausgänge"},
    {"BitBtn15", lang::CaptionAlarmReset, "Alarm-Reset"},
    {"BitBtn18", lang::CaptionInterfaces, "Schnittstellen"},
    {"BitBtn16", lang::CaptionRemote, "Fernsteuerung"},
    {"BitBtn17", lang::CaptionPrint, "Systemanalyse"},
};

// The command row, left to right: design caption and hint, and their language lines.
struct CommandButtonSpec {
    const char* name;
    const char* designCaption;
    const char* designHint;
    int captionLine;
    int hintLine;
};
constexpr CommandButtonSpec kCommandRow[] = {
    {"EXIT_b", "Ende", "Programm verlassen.", lang::CaptionExit, lang::HintExit},
    {"SAVE", "Sichern", "Parameter auf Festplatte sichern", lang::CaptionSave, lang::HintSave},
    {"LOAD", "Laden", "Parmeter von der Platte laden.", lang::CaptionLoad, lang::HintLoad},
    {"RESET_B", "Reset", "Videomatrix zurücksetzen.", lang::CaptionReset, lang::HintReset},
    {"BitBtn2", "Drucker", "Printer Setup", lang::CaptionPrinter, lang::HintPrinter},
    {"BitBtn1", "PIN", "PIN-CODE", lang::CaptionPin, lang::HintPin},
    {"OPTIONS", "Optionen", "Programm-Optionen.", lang::CaptionOptions, lang::HintOptions},
    {"HelpBtn", "Hilfe", "Hilfeindex  aufrufen.", lang::HelpCaption, lang::HintHelp},
    {"BitBtn3", "TCP/IP", "TCP/IP", lang::CaptionNetwork, lang::HintNetwork},
};

// Q_UNREACHABLE is undefined behaviour when it is reached, so this may be asked only for names
// that stand in kCommandRow. A new command button needs its table entry first.
const CommandButtonSpec& commandSpec(const char* name) {
    for (const CommandButtonSpec& spec : kCommandRow)
        if (qstrcmp(spec.name, name) == 0)
            return spec;
    Q_UNREACHABLE();
}

// A BCD byte written in hex reads as its decimal value: 0x47 gives "47".
QString twoDigits(uint8_t bcd) { return QString::fromLatin1(ByteToHex(bcd)); }

// The status timer's interval once it runs: a wait longer than this has missed a tick.
constexpr int kTickMs = 950;
constexpr int kRecentFiles = 8;

// The hint line of an editor button: one per button of the column, top to bottom.
int editorHintLine(const QString& name) {
    int i = 0;
    for (const EditorButtonSpec& spec : kEditorColumn) {
        // Counts by position and not by the number in the name: BitBtn6 is the third entry and
        // gets EditorHintFirst + 2, while BitBtn18 stands before BitBtn16 and so has the lower
        // line of the two.
        if (name == QLatin1String(spec.name))
            return lang::EditorHintFirst + i;
        ++i;
    }
    // Reached for names outside the column, such as ServiceMenu. The callers ask only for keys of
    // editorButtons_, which is filled from the same table.
    return -1;
}

// Falls back to an icon of the style when the file is missing or can't be read as a picture.
QIcon pictureIcon(const QString& path, QStyle* style, QStyle::StandardPixmap fallback) {
    QPixmap pm;
    return pm.load(path) ? QIcon(pm) : style->standardIcon(fallback);
}

}  // namespace

// Builds the widgets in their design state only. Editors are enabled one by one through
// registerEditor, settings come with FormCreate, and the language texts with the first tick that
// finds CaptionsDue set.
TKX_MAIN::TKX_MAIN(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), state_(state), link_(link), prompts_(prompts) {
    setObjectName(QStringLiteral("KX_MAIN"));
    // Every write through the link obeys the PIN lock, whoever makes it.
    link_.setWriteLockSource(&state_.PinLockEngaged);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Videomatrix Parametrierung"));

    // Design captions and hints; the language file's lines replace them (loadCaptions).
    auto commandButton = [this](const char* name, QStyle::StandardPixmap icon) {
        const CommandButtonSpec& spec = commandSpec(name);
        return addCommandButton(name, icon, QString::fromUtf8(spec.designCaption), QString::fromUtf8(spec.designHint));
    };
    EXIT_b = commandButton("EXIT_b", QStyle::SP_DialogCloseButton);
    SAVE = commandButton("SAVE", QStyle::SP_DialogSaveButton);
    LOAD = commandButton("LOAD", QStyle::SP_DialogOpenButton);
    RESET_B = commandButton("RESET_B", QStyle::SP_BrowserReload);
    BitBtn2 = commandButton("BitBtn2", QStyle::SP_FileDialogDetailedView);
    BitBtn1 = commandButton("BitBtn1", QStyle::SP_DialogApplyButton);
    OPTIONS = commandButton("OPTIONS", QStyle::SP_FileDialogContentsView);
    HelpBtn = commandButton("HelpBtn", QStyle::SP_DialogHelpButton);
    BitBtn3 = commandButton("BitBtn3", QStyle::SP_DriveNetIcon);
    // Stays hidden until FormCreate decides from the start-up result whether it is shown.
    BitBtn3->hide();
    // There is nothing to save yet; the tick enables it through applyButtonRules or through the
    // client and server rules.
    SAVE->setEnabled(false);

    // Nine buttons of 92 pixels in steps of 97: the last starts at 782 and ends at 874, within the
    // window's 899.
    int x = 6;
    for (QPushButton* b : {EXIT_b, SAVE, LOAD, RESET_B, BitBtn2, BitBtn1, OPTIONS, HelpBtn, BitBtn3}) {
        b->setGeometry(x, 6, 92, 34);
        x += 97;
    }
    // The recent parameter files hang on the right edge of LOAD.
    LOAD->setGeometry(LOAD->x(), 6, 74, 34);
    RecentBtn = new QToolButton(this);
    RecentBtn->setObjectName(QStringLiteral("RecentBtn"));
    RecentBtn->setArrowType(Qt::DownArrow);
    // LOAD's 74 pixels and these 18 make up the 92 of a normal button, so the row keeps its
    // spacing.
    RecentBtn->setGeometry(LOAD->x() + 74, 6, 18, 34);
    RecentBtn->setToolTip(QStringLiteral("Zuletzt benutzte Parameterdateien"));
    connect(RecentBtn, &QToolButton::clicked, this, &TKX_MAIN::showRecentMenu);

    // Fifteen buttons in steps of 37: the last one starts at 568 and ends at 601, just above the
    // status line at 609. There is no room for a sixteenth at this spacing.
    int y = 50;
    for (const EditorButtonSpec& spec : kEditorColumn) {
        auto* b = new QPushButton(QString::fromUtf8(spec.designCaption), this);
        b->setObjectName(QLatin1String(spec.name));
        b->setGeometry(6, y, 196, 33);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px;"));
        const QString name = QLatin1String(spec.name);
        // The name is captured by value and the editor is looked up at the click, so an editor
        // registered or replaced later takes effect without a new connection.
        connect(b, &QPushButton::clicked, this, [this, name] { EditorButtonClick(name); });
        editorButtons_[name] = b;
        y += 37;
    }

    UHRZEIT = new StatusLabel(QStringLiteral("DISK !"), this);
    UHRZEIT->setObjectName(QStringLiteral("UHRZEIT"));
    UHRZEIT->setAlignment(Qt::AlignCenter);
    UHRZEIT->setToolTip(QStringLiteral("Darstellung der Systemzeit in der KX."));
    UHRZEIT->setGeometry(0, kClientHeight - 26, kClientWidth, 24);
    UHRZEIT->setStyleSheet(QStringLiteral("QLabel { background: #1d2a38; color: #e8f0f8; font-weight: bold; }"));
    HELPLINE = new QLabel(QStringLiteral("Helpline"), this);
    HELPLINE->setObjectName(QStringLiteral("HELPLINE"));
    HELPLINE->hide();

    // No interval is set here: FormCreate starts this timer with its first one, and the tick
    // changes it later.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    UDP_Timer = new QTimer(this);
    UDP_Timer->setObjectName(QStringLiteral("UDP_Timer"));
    UDP_Timer->setInterval(5000);
    // Fires once for each start. While it is waiting, refreshClockLine reads nothing from the
    // matrix.
    UDP_Timer->setSingleShot(true);

    LinkWatch = new QTimer(this);
    LinkWatch->setObjectName(QStringLiteral("LinkWatch"));
    // Runs only around a connection probe or a clock read, to keep the status line alive during
    // the wait. It can fire there only as far as the link call lets events run.
    LinkWatch->setInterval(100);
    connect(LinkWatch, &QTimer::timeout, this, &TKX_MAIN::watchLink);
    // F1 anywhere in the program: the help of the window in front.
    qApp->installEventFilter(this);

    connect(Timer1, &QTimer::timeout, this, &TKX_MAIN::Timer1Timer);
    connect(UDP_Timer, &QTimer::timeout, this, &TKX_MAIN::UDP_TimerTimer);
    connect(EXIT_b, &QPushButton::clicked, this, &TKX_MAIN::EXIT_bClick);
    connect(SAVE, &QPushButton::clicked, this, &TKX_MAIN::SAVEClick);
    connect(LOAD, &QPushButton::clicked, this, &TKX_MAIN::LOADClick);
    connect(RESET_B, &QPushButton::clicked, this, &TKX_MAIN::RESET_BClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TKX_MAIN::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TKX_MAIN::BitBtn1Click);
    connect(OPTIONS, &QPushButton::clicked, this, &TKX_MAIN::OPTIONSClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TKX_MAIN::HelpBtnClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TKX_MAIN::BitBtn3Click);

    // Both transfer dialogs are made once and used again, so setFile has to be called before every
    // run; otherwise the path of the run before would still stand.
    LADEN = new TLADEN(state_, link_, prompts_, this);
    Speichern = new TSpeichern(state_, link_, prompts_, this);
    // The service menu opens once in place of BitBtn5 after its unlock in the options.
    EditorAttributes service;
    service.refreshClockAfterClose = false;
    service.regions = {{0x0000, 0xFFFF, 1u << 1}};  // raw memory, bank 1
    // No button has this name, so registering it enables nothing. It only makes the service menu
    // available as the target of an alternative.
    registerEditor(
        QStringLiteral("ServiceMenu"),
        [](TKX_MAIN& w) {
            TService_Dlg dlg(w.state(), w.link(), w.prompts(), *w.Speichern, &w);
            w.prompts().runDialog(dlg);
        },
        service);
    registerAlternative(QStringLiteral("BitBtn5"), QStringLiteral("ServiceMenu"), [](TKX_MAIN& w) {
        // This condition has a side effect, as it uses up the unlock. EditorButtonClick therefore
        // calls it only after button and target have matched, or a click elsewhere would spend it.
        if (!w.state().ServiceMenuUnlocked)
            return false;
        w.state().ServiceMenuUnlocked = false;  // spent by this opening
        return true;
    });

    // Editors without a dialog yet are disabled and say so.
    for (auto& [name, button] : editorButtons_) {
        button->setEnabled(false);
        button->setToolTip(notAvailableHint());
    }
}

// The link is declared before the window in main and lives on after it, so the lock the window
// installed is taken back here.
TKX_MAIN::~TKX_MAIN() { link_.setWriteLockSource(nullptr); }

// Installed on the application, so it sees the events of every object in the program. It swallows
// a key press only when a help button was found and clicked; everything else goes on its normal
// way.
bool TKX_MAIN::eventFilter(QObject* watched, QEvent* e) {
    // The type is tested first, because the casts to QKeyEvent hold only for key events. F1
    // together with a modifier key is left alone.
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(e)->modifiers() != Qt::NoModifier)
        return QWidget::eventFilter(watched, e);
    // The window in front is the one whose help is wanted: its help button names its page.
    QWidget* front = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
    // Qt gives a key press first to a window object that is no widget. In that case the active
    // modal dialog stands in for it, and without one the active window.
    if (!front)
        front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    if (!front)
        return false;
    // Relies on every window naming its help button "HelpBtn". The main window's own command
    // button bears that name too, so F1 works there by the same search.
    auto* help = front->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    // F1 does no more than a click could: a hidden or disabled help button leaves the key to the
    // normal handling.
    if (!help || !help->isVisibleTo(front) || !help->isEnabled())
        return false;
    help->click();
    return true;
}

QString TKX_MAIN::notAvailableHint() const {
    return state_.text(lang::MsgEditorNotAvailable, QStringLiteral("Dieser Editor ist in dieser Version noch nicht enthalten."));
}

// The object name matters: loadCaptions later finds the button by it to set the caption and hint
// from the language file.
QPushButton* TKX_MAIN::addCommandButton(const char* name, QStyle::StandardPixmap icon, const QString& caption,
                                        const QString& hint) {
    auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

// Includes targets of alternatives such as ServiceMenu, so this is not just a list of the column's
// buttons.
std::vector<QString> TKX_MAIN::editorNames() const {
    std::vector<QString> r;
    for (const auto& [name, editor] : editors_)
        r.push_back(name);
    return r;
}

// Null for a name without an editor. Otherwise it points at the stored entry and is no copy, so
// registering that name again changes what the caller sees.
const EditorAttributes* TKX_MAIN::editorAttributes(const QString& button) const {
    const auto it = editors_.find(button);
    return it == editors_.end() ? nullptr : &it->second.attributes;
}

// Alternatives are tried in the order they were added, and the first one that fits wins, so a more
// special one has to be registered earlier.
void TKX_MAIN::registerAlternative(const QString& button, const QString& target, EditorCondition condition) {
    alternatives_.push_back({button, target, std::move(condition)});
}

// A second registration under the same name replaces the first. The button and its hint are
// touched only if the column has a button of that name.
void TKX_MAIN::registerEditor(const QString& button, EditorOpener opener, EditorAttributes attributes) {
    editors_[button] = {std::move(opener), attributes};
    auto it = editorButtons_.find(button);
    if (it != editorButtons_.end()) {
        it->second->setEnabled(true);
        it->second->setToolTip(state_.text(editorHintLine(button)));
    }
}

// Called once, after the editors are registered. False means that the start-up failed and the user
// has been told, and main then ends the program. Unreadable settings, site errors and a recovered
// image set are only reported, and the start goes on.
bool TKX_MAIN::FormCreate(const QString& currentDir) {
    const StartupResult r = runStartup(state_, link_, currentDir);
    if (!r.ok) {
        prompts_.message(this, r.error);
        return false;
    }
    if (!r.unreadableRecords.empty()) {
        // Said once, in the installation's language (the captions follow on the first tick).
        state_.Texts.load(state_.LanguageFilePath);
        QStringList numbers;
        for (int n : r.unreadableRecords)
            numbers << QString::number(n);
        prompts_.message(this, state_.text(lang::SettingsUnreadable,
                                           QStringLiteral("Einstellungsdatei kxw.ini: Standardwerte statt der unlesbaren Einträge ")) +
                                   numbers.join(QStringLiteral(", ")));
    }
    if (!r.siteSettingsError.isEmpty())
        prompts_.message(this, r.siteSettingsError);
    if (r.offlineRecovery.outcome != FileSetRecovery::Outcome::Clean) {
        state_.Texts.load(state_.LanguageFilePath);
        const QString files = r.offlineRecovery.files.join(QStringLiteral(", "));
        // The recovery itself is already done when the result arrives here; this only puts the
        // outcome into words. A clean result never gets into the switch.
        switch (r.offlineRecovery.outcome) {
        case FileSetRecovery::Outcome::RolledBack:
            prompts_.message(this, state_.text(lang::OfflineSetRolledBack,
                                               QStringLiteral("Das Ersetzen der Offline-Images (%1) wurde unterbrochen, bevor es wirksam wurde: "
                                                              "sie enthalten den vorherigen Parametersatz."))
                                       .arg(files));
            break;
        case FileSetRecovery::Outcome::Completed:
            prompts_.message(this, state_.text(lang::OfflineSetCompleted,
                                               QStringLiteral("Das Ersetzen der Offline-Images (%1) wurde unterbrochen und ist jetzt "
                                                              "abgeschlossen: sie enthalten den neuen Parametersatz."))
                                       .arg(files));
            break;
        case FileSetRecovery::Outcome::Damaged:
            // arg() with two texts fills %1 and %2 in one pass, so a percent sign in a file name
            // can't be taken for the second marker.
            prompts_.message(this, state_.text(lang::OfflineSetDamaged,
                                               QStringLiteral("Das Ersetzen der Offline-Images (%1) wurde unterbrochen und kann nicht "
                                                              "abgeschlossen werden: %2. Bitte das Parametrier-Datenfile erneut laden."))
                                       .arg(files, r.offlineRecovery.detail));
            break;
        case FileSetRecovery::Outcome::Clean:
            break;
        }
    }
    BitBtn3->setVisible(r.showNetworkButton);
    if (!r.statusText.isEmpty())
        setStatus(r.statusText);
    RESET_B->setEnabled(r.resetEnabled);
    if (!state_.PictureFile.isEmpty())
        picture_ = QPixmap::fromImage(loadPicture(state_.PictureFile));
    lockedIcon_ = pictureIcon(state_.InstallDir + QStringLiteral("pin_zu.bmp"), style(), QStyle::SP_DialogApplyButton);
    releasedIcon_ = pictureIcon(state_.InstallDir + QStringLiteral("pin_auf.bmp"), style(), QStyle::SP_DialogApplyButton);
    showPinState();
    if (r.startUdpTimer)
        UDP_Timer->start();
    for (auto& [name, button] : editorButtons_) {
        if (!editors_.count(name))
            button->setToolTip(notAvailableHint());
    }
    // A short first interval, so that captions and PIN prompt come soon after the window shows.
    // The first link check then stretches it to 950 ms.
    Timer1->start(150);
    return true;
}

void TKX_MAIN::setStatus(const QString& text) { UHRZEIT->setText(text); }

// Without a picture file, or when it could not be loaded, the plain background stays.
void TKX_MAIN::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE9, 0xEE, 0xF3));
    if (!picture_.isNull())
        p.drawPixmap(0, 3, picture_);
}

// --- captions -------------------------------------------------------------------------------

void TKX_MAIN::loadCaptions() {
    QString error;
    // Nothing has been changed at this point, so a failed load leaves the texts shown so far in
    // place.
    if (!state_.Texts.load(state_.LanguageFilePath, &error)) {
        prompts_.message(this, error);
        return;
    }
    // Qt's own dialogs and buttons follow the language file; without Qt's translation installed
    // they stay English.
    state_.QtTexts->use(state_.LanguageKeyword);
    for (const EditorButtonSpec& spec : kEditorColumn) {
        int line = spec.captionLine;
        // The type is looked at only while captions are loaded, so after a change of matrix type
        // CaptionsDue has to be set again for this button to follow.
        if (QLatin1String(spec.name) == QLatin1String("BitBtn5") && link_.MatrixType == 4)
            line = lang::CaptionTerminalsType4;
        const QString caption = state_.Texts.line(line);
        if (!caption.isEmpty())
            editorButtons_[QLatin1String(spec.name)]->setText(caption);
    }
    // A line the file lacks keeps the design text.
    for (const CommandButtonSpec& spec : kCommandRow) {
        // Only direct children are searched: the dialogs hang below this window and have buttons
        // with the same names, such as BitBtn1 or HelpBtn, which a full search could return
        // instead.
        auto* button = findChild<QPushButton*>(QLatin1String(spec.name), Qt::FindDirectChildrenOnly);
        const QString caption = state_.Texts.line(spec.captionLine);
        if (!caption.isEmpty())
            button->setText(caption);
        const QString hint = state_.Texts.line(spec.hintLine);
        if (!hint.isEmpty())
            button->setToolTip(hint);
    }
    const QString title = state_.Texts.line(lang::MainTitle);
    if (!title.isEmpty())
        setWindowTitle(title);
    UHRZEIT->setToolTip(state_.text(lang::MainClockHint, QStringLiteral("Darstellung der Systemzeit in der KX.")));
    prompts_.setFileFilter(state_.text(lang::DataFileFilter, QStringLiteral("Parametrier-Datenfiles (*.dat *.DAT)")),
                           state_.text(lang::DocumentFileFilter, QStringLiteral("Parameterdokumente (*.json)")));
    for (auto& [name, button] : editorButtons_)
        button->setToolTip(editors_.count(name) ? state_.text(editorHintLine(name)) : notAvailableHint());
    RecentBtn->setToolTip(state_.text(lang::RecentFilesHint, QStringLiteral("Zuletzt benutzte Parameterdateien")));
}

void TKX_MAIN::showPinState() {
    BitBtn1->setIcon(state_.PinLockEngaged ? lockedIcon_ : releasedIcon_);
    BitBtn1->setIconSize(QSize(24, 24));
}

QString TKX_MAIN::connectionName() const {
    return link_.UdpMode ? QStringLiteral("UDP ") + state_.MatrixIp : QStringLiteral("COM%1").arg(link_.CurrentPort);
}

void TKX_MAIN::watchLink() {
    // Called by LinkWatch every 100 ms during a wait, and once directly at the start of a probe
    // and at the end of a clock read. Outside those waits there is nothing to report.
    if (watch_ == Watch::None)
        return;
    // Measured with the link's clock, the same one that set watchStartMs_; another clock would
    // make the difference meaningless.
    const int64_t waited = link_.clock().nowMs() - watchStartMs_;
    if (watch_ == Watch::ClockRead) {
        // A clock read takes milliseconds; one that outlasts a tick gets no answer. The clock
        // stops with this text.
        if (waited >= kTickMs)
            setStatus(state_.text(lang::StatusNoAnswer, QStringLiteral("Keine Antwort von der Videomatrix (%1) !"))
                          .arg(connectionName()));
    } else {
        // Shows the waiting time in whole seconds, the rest cut off: 2350 ms reads as 2 s.
        setStatus(state_.text(lang::StatusRetrying, QStringLiteral("Verbindung zur Videomatrix wird geprüft (%1) ..."))
                      .arg(connectionName()) +
                  QStringLiteral(" %1 s").arg(waited / 1000));
    }
}

// --- status timer ---------------------------------------------------------------------------

void TKX_MAIN::refreshClockLine() {
    // Without a receiver the stored bytes are dropped, so that a clock dialog opened later doesn't
    // count on from an old time.
    if (!clockLineSink) {
        clockLineBytes_.clear();
        return;
    }
    // Offline there is no clock to read, so the receiver gets an empty array and has to cope with
    // it.
    if (link_.OfflineMode) {
        clockLineSink({});
        return;
    }
    // Reads on request or when the seconds have run past 58, so about once a minute, and not while
    // the delayed UDP start is still waiting. The flag is cleared before the read, so a failure is
    // not repeated at every tick on its account.
    if ((state_.ClockRefreshDue || SecondCounter > 58) && !UDP_Timer->isActive()) {
        state_.ClockRefreshDue = false;
        bool ok = false;
        // Starts one byte after mem::Clock: the seconds are byte 0 here, but byte 1 in the clock
        // read of the status line.
        const QByteArray clock = readMatrixBytes(link_, mem::Clock + 1, 7, 1, &ok);
        if (ok) {
            clockLineBytes_ = clock;
            clockLineSink(clockLineBytes_);
        } else {
            clockLineBytes_.clear();  // the line stands still until a read succeeds
        }
    } else if (clockLineBytes_.size() == 7) {
        // Between reads the seconds are counted on locally, as the status line counts them.
        clockLineBytes_[0] = static_cast<char>(DecimalToBcd(std::clamp(SecondCounter + 1, 0, 59)));
        // This step comes before the tick raises SecondCounter, hence the + 1: with the counter at
        // 41 the byte becomes BCD 42, the value the status line shows a moment later. The clamp
        // stops it at 59.
        clockLineSink(clockLineBytes_);
    }
}

// One tick runs its steps in a fixed order: roles, clock line, captions, PIN prompt, connection,
// server status. Captions come before the prompt so that it opens after the texts are loaded.
// Dialogs opened from here let the timer go on, so flags are cleared or the timer is stopped
// before one opens.
void TKX_MAIN::Timer1Timer() {
    // The tick runs again when the link is free: during a transfer the window only repaints.
    if (link_.operationInProgress())
        return;
    // 1.-2. Client and server roles.
    if (link_.ClientMode) {
        showClientWait(state_.Net && !state_.Net->ClientIdle);
        if (state_.Net)
            state_.Net->Timer2->stop();
        // A client can save, because the server does the work for it (see SAVEClick), but it can
        // neither load a set nor reset the matrix.
        SAVE->setEnabled(link_.LinkOk);
        LOAD->setEnabled(false);
        RESET_B->setEnabled(false);
        BitBtn3->setEnabled(true);
    }
    if (link_.ServerMode) {
        // While a client is connected, the server's own transfer buttons are off, so that the two
        // sides do not work on the matrix at the same time.
        const bool busy = state_.Net && state_.Net->clientConnected();
        for (QPushButton* b : {SAVE, LOAD, RESET_B, OPTIONS})
            b->setEnabled(!busy);
        // Ende and the network dialog stay usable: the operator can always let a client go.
        EXIT_b->setEnabled(true);
        BitBtn3->setEnabled(true);
        if (state_.Net) {
            // Timer2 runs exactly while a client is connected. Calling start() on a running timer
            // would begin its interval anew with every tick, so it is started only when it stands
            // still.
            if (!busy)
                state_.Net->Timer2->stop();
            else if (!state_.Net->Timer2->isActive())
                state_.Net->Timer2->start();
        }
    }
    // 3. The open clock dialog's time line.
    if (state_.ClockDialogOpen && !link_.ClientMode)
        refreshClockLine();
    // 4. Captions.
    if (state_.CaptionsDue) {
        // Cleared before loading, so a language file that can't be read is reported once and not
        // at every tick.
        state_.CaptionsDue = false;
        loadCaptions();
    }
    // 5. The PIN prompt, once.
    if (state_.PinPromptDue) {
        // Has to be cleared first: the password dialog runs its own event loop, in which this
        // timer ticks on and would otherwise open a second prompt.
        state_.PinPromptDue = false;
        BitBtn1Click();
    }
    // 6. Link supervision.
    if (!link_.TransferBusy && !link_.ClientMode && !link_.ServerMode) {
        if (link_.LinkCheckDue) {
            // Ends the short start interval. The DC3 below goes only to serial ports, which are
            // numbered from 1 up to UdpPortNumber - 1.
            Timer1->setInterval(950);
            if (link_.LinkOk && link_.CurrentPort > 0 && link_.CurrentPort < UdpPortNumber)
                link_.SendByte(DC3, link_.CurrentPort);
        }
        // Asks only with a port set, no link, a check due and no modem. Since the check flag is
        // cleared once the question is answered with no, it doesn't come back at each tick.
        if (link_.CurrentPort > 0 && !link_.LinkOk && link_.LinkCheckDue && !link_.ModemInstalled) {
            // The question and the probe both let events run, so the timer stands still until the
            // matter is settled; both branches start it again.
            Timer1->stop();
            if (prompts_.retry(this, state_.text(lang::Reconnect, QStringLiteral("Keine Verbindung zur Videomatrix !")))) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                watch_ = Watch::Probe;
                watchStartMs_ = link_.clock().nowMs();
                // Called once by hand, so the text is there from the start and not only after the
                // first 100 ms.
                watchLink();
                LinkWatch->start();
                link_.ConnectProbe();
                LinkWatch->stop();
                watch_ = Watch::None;
                // Makes the rest of this same tick read the clock at once, which shows whether the
                // new connection answers.
                link_.LinkCheckDue = true;
                Timer1->start();
                link_.TransferBusy = false;
                QApplication::restoreOverrideCursor();
            } else {
                link_.LinkCheckDue = false;
                link_.goOffline();
                link_.OfflineImageLoaded = false;
                setStatus(QStringLiteral(" OFFLINE ! "));
                // The file dialog opens right here, so the separate offer at the start must not
                // open it again.
                state_.OfferLoadAtStart = false;
                // Emptied so that the test after LOADClick means something: loadFile sets the name
                // only when a set was taken completely, so a name there stands for success, and a
                // cancelled dialog leaves it empty.
                state_.OfflineFileName.clear();
                LOADClick();
                if (!state_.OfflineFileName.isEmpty())
                    setStatus(QStringLiteral(" OFFLINE ! ") + state_.OfflineFileName);
                Timer1->start();
                link_.TransferBusy = false;
            }
        }
        if (link_.OfflineMode) {
            blink_ = !blink_;
            // A file is named only while its set is the offline image.
            if (link_.OfflineImageLoaded)
                setStatus(state_.OfflineFileName + (blink_ ? QStringLiteral(" *** OFFLINE ! ") : QStringLiteral(" *** OFFLINE   ")));
            else
                setStatus(blink_ ? QStringLiteral(" OFFLINE ! ") : QStringLiteral(" OFFLINE   "));
            // Comes up only if no set has been named yet; showLoadOffer clears the flag, so it
            // happens once.
            if (state_.OfferLoadAtStart && !link_.ModemInstalled && state_.OfflineFileName.isEmpty())
                showLoadOffer();
        } else {
            // The matrix is asked only about once a minute: between reads the seconds are counted
            // here, from 00 up to 59, and the tick that finds 59 reads again. Setting
            // SecondCounter to 60 elsewhere forces a read at the next tick.
            if (link_.LinkCheckDue || SecondCounter > 58) {
                bool ok = false;
                QByteArray clock;
                {
                    const ReceiveBufferKeeper keep(link_);
                    // The watch tells the status line when the matrix stops answering.
                    watch_ = Watch::ClockRead;
                    watchStartMs_ = link_.clock().nowMs();
                    LinkWatch->start();
                    clock = readMatrixBytes(link_, mem::Clock, 4, 1, &ok);
                    LinkWatch->stop();
                    // One last look after the timer has stopped: a read that took 950 ms or longer
                    // gets the no-answer text even if LinkWatch had no chance to fire.
                    watchLink();
                    watch_ = Watch::None;
                }
                // Leaving here keeps LinkCheckDue and SecondCounter as they are, so the next tick
                // tries again, and with LinkOk gone and the check still due it asks about
                // reconnecting.
                if (!ok)
                    return;  // the status line keeps the time it showed
                // From mem::Clock on, byte 1 holds the seconds, byte 2 the minutes and byte 3 the
                // hours, all BCD. Hours and minutes are kept as text until the next read.
                hh_ = twoDigits(static_cast<uint8_t>(clock[3]));
                mm_ = twoDigits(static_cast<uint8_t>(clock[2]));
                const QString ss = twoDigits(static_cast<uint8_t>(clock[1]));
                SecondCounter = ss.toInt();  // the BCD digits read as a decimal number
            } else {
                ++SecondCounter;
            }
            const QString ss = QStringLiteral("%1").arg(SecondCounter, 2, 10, QLatin1Char('0'));
            if (link_.UdpMode)
                setStatus(QStringLiteral("TARVOLEN online UDP (") + state_.MatrixIp + QStringLiteral("): ") + hh_ +
                          QStringLiteral(":") + mm_ + QStringLiteral(":") + ss);
            else
                setStatus(QStringLiteral("TARVOLEN online COM%1:  ").arg(link_.CurrentPort) + hh_ + QStringLiteral(":") +
                          mm_ + QStringLiteral(":") + ss);
        }
        // Reached only when the tick got through; the failed clock read above returns earlier and
        // so keeps the check due.
        link_.LinkCheckDue = false;
        applyButtonRules();
    }
    // 7. Server status.
    if (link_.ServerMode) {
        if (link_.LinkOk && link_.StationNumber > 0)
            setStatus(QStringLiteral("St.%1").arg(link_.StationNumber));
        else
            setStatus(QStringLiteral("Server"));
    }
}

// With the PIN engaged only loading stays possible, and that only offline, because online it would
// write into the matrix. Released, saving offline needs a loaded set, and a reset needs a matrix
// on the line.
void TKX_MAIN::applyButtonRules() {
    const bool offline = link_.OfflineMode;
    if (state_.PinLockEngaged) {
        SAVE->setEnabled(false);
        RESET_B->setEnabled(false);
        LOAD->setEnabled(offline);
    } else {
        SAVE->setEnabled(!offline || link_.OfflineImageLoaded);
        LOAD->setEnabled(true);
        RESET_B->setEnabled(!offline);
    }
    if (offline && !link_.OfflineImageLoaded)
        SAVE->setEnabled(false);
    // The list of recent files is another way to load, so it follows LOAD.
    RecentBtn->setEnabled(LOAD->isEnabled());
    showPinState();
}

// The timer is stopped and the flag cleared before the file dialog opens, so no tick can make the
// offer a second time while it is open.
void TKX_MAIN::showLoadOffer() {
    Timer1->stop();
    state_.OfferLoadAtStart = false;
    LOADClick();
    setStatus(QStringLiteral(" OFFLINE ! ") + (link_.OfflineImageLoaded ? state_.OfflineFileName : QString()));
    link_.TransferBusy = false;
    Timer1->start();
}

// Reads the base parameters some time after a UDP start. If the link is busy it tries again after
// 500 ms; start(500) also replaces the 5000 ms interval, while the timer stays single-shot.
void TKX_MAIN::UDP_TimerTimer() {
    UDP_Timer->stop();
    if (link_.operationInProgress()) {
        UDP_Timer->start(500);  // once the link is free
        return;
    }
    link_.ReadBaseParameters();
}

// --- editors --------------------------------------------------------------------------------

namespace {

// Shows the wait cursor from its creation until a dialog shows (or it ends).
class WaitCursorUntilShown : public QObject {
public:
    // The filter on the application sees the show event of any dialog, so the opener needs to know
    // nothing about this cursor.
    WaitCursorUntilShown() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }
    ~WaitCursorUntilShown() override { release(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            release();
        // Only listens: the event always goes on to its receiver.
        return false;
    }

private:
    void release() {
        // Called when a dialog shows and again from the destructor. Override cursors form a stack,
        // so a second restore would take away one that somebody else has set.
        if (!active_)
            return;
        active_ = false;
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    bool active_ = true;
};

}  // namespace

// Goes through three stages: reasons to refuse the click, the choice of the editor, and opening it
// with the set-up and clean-up its attributes ask for. A refusal mostly happens without a word,
// because the status line already shows the state.
void TKX_MAIN::EditorButtonClick(const QString& button) {
    if (link_.operationInProgress())
        return;
    if (link_.ServerMode && state_.Net && state_.Net->clientConnected() && link_.LinkOk)
        return;
    if (link_.ClientMode && state_.Net && !state_.Net->ClientIdle)
        return;
    // The needs come from the button's own editor, even if an alternative is opened in the end. A
    // button without an editor gets the default needs and may then end at the not-available
    // message.
    const auto own = editors_.find(button);
    const EditorAttributes needs = own != editors_.end() ? own->second.attributes : EditorAttributes{};
    const bool offlineWithSet = link_.OfflineMode && link_.OfflineImageLoaded;
    switch (needs.needs) {
    case EditorAttributes::Needs::NotClient:
        if (link_.ClientMode)
            return;
        break;
    case EditorAttributes::Needs::ParametersNotClient:
        // Either a live link on a copy that is no client, or offline images with a loaded set.
        if (!((link_.LinkOk && !link_.ClientMode) || offlineWithSet))
            return;
        break;
    case EditorAttributes::Needs::Parameters:
        if (!(link_.LinkOk || offlineWithSet)) {
            if (link_.OfflineMode)
                prompts_.message(this, state_.text(lang::OfflineNoParameters,
                                                   QStringLiteral("Offline: bitte zuerst Parameter laden !")));
            return;
        }
        break;
    }
    QString target = button;
    for (const Alternative& alt : alternatives_) {
        // The order of the tests matters: the condition comes last because it can change the
        // state, as that of the service menu does.
        if (alt.button == button && editors_.count(alt.target) && alt.condition(*this)) {
            target = alt.target;
            break;
        }
    }
    auto it = editors_.find(target);
    if (it == editors_.end()) {
        prompts_.message(this, notAvailableHint());
        return;
    }
    const Editor& editor = it->second;
    const EditorAttributes& a = editor.attributes;
    // The monitor holds the link while it is open.
    std::optional<MatrixLink::TransferBusyGuard> hold;
    // The guard is released when this function returns, so after the opener has come back,
    // whichever way that happens.
    if (a.holdsLink)
        hold.emplace(link_);
    // Lets the timer's third step feed the dialog's time line while the editor is open.
    if (a.clockDialog)
        state_.ClockDialogOpen = true;
    {
        std::unique_ptr<WaitCursorUntilShown> cursor;
        if (a.waitCursorWhileOpening)
            cursor = std::make_unique<WaitCursorUntilShown>();
        const EditorOpener open = editor.open;  // the opener may register editors anew
        open(*this);
    }
    if (a.clockDialog) {
        state_.ClockDialogOpen = false;
        // The function refers to the dialog that has just closed, so it must not be called by
        // another tick.
        clockLineSink = nullptr;
    }
    // 60 is above the limit of 58, so the next tick reads the clock from the matrix instead of
    // counting on from a time that may have changed.
    if (a.refreshClockAfterClose)
        SecondCounter = 60;
}

// --- command buttons ------------------------------------------------------------------------

void TKX_MAIN::RESET_BClick() {
    // A reset restarts the matrix: switching stops for its duration, so it is asked first.
    if (!prompts_.yesNo(this, state_.text(lang::ResetQuestion, QStringLiteral("Videomatrix jetzt zurücksetzen (Neustart) ?"))))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (link_.UdpMode) {
        link_.SendRaw("!M00!00");
    } else {
        // A raw command: the frame rules do not apply to it.
        QByteArray command;
        // Type 4 takes a text command ended by a carriage return. Other types get a binary one,
        // with the station in front if there is one: station 12 sends "{12" and then the five
        // bytes.
        if (link_.MatrixType == 4) {
            command = "!M00!00\r";
        } else {
            if (link_.StationNumber >= 1)
                command = "{" + QByteArray::number(link_.StationNumber);
            // The length is given because the command holds two zero bytes; taken as a plain C
            // string it would end after "!M".
            command += QByteArray("!M\0\0!", 5);
        }
        link_.SendRaw(command);
    }
    link_.Delay(6000);
    // The six seconds before this let the matrix restart. The DC3 goes only to a serial port, not
    // over UDP.
    if (link_.CurrentPort < UdpPortNumber)
        link_.SendByte(DC3, link_.CurrentPort);
    QApplication::restoreOverrideCursor();
}

// With a modem on the line the connection can be taken down first. If the user answers no, the
// window closes and the modem stays online.
void TKX_MAIN::EXIT_bClick() {
    if (link_.SlowLinkActive && prompts_.yesNo(this, QStringLiteral("Modem online ! Verbindung abbauen ?"))) {
        if (link_.LinkOk)
            link_.WriteMatrixCommand(HangUpAddr, "00", 1);  // the matrix's hang-up: sent once
        link_.LinkOk = false;
        // Together with OfflineMode this keeps the timer's link supervision away while the modem
        // is being hung up, and closeEvent then sends nothing to the matrix either.
        link_.TransferBusy = true;
        link_.OfflineMode = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A modem takes "+++" as an escape only with silence before and after it, hence the waits
        // on both sides. Only then does it accept ATZ0 as a command.
        link_.Delay(8000);
        link_.SendRaw("+++");
        link_.Delay(8000);
        link_.SendRaw("ATZ0\r");
        QApplication::restoreOverrideCursor();
        link_.SlowLinkActive = false;
    }
    close();
}

void TKX_MAIN::closeEvent(QCloseEvent* e) {
    // Not in the middle of a transfer: the program ends when the link is free.
    if (link_.operationInProgress()) {
        e->ignore();
        return;
    }
    // Only offline images can hold changes that exist nowhere else; online the values are already
    // in the matrix.
    if (link_.OfflineMode && link_.OfflineImageLoaded && link_.offlineImages().ImageChanged) {
        if (!prompts_.confirm(this, state_.text(lang::ExitUnsaved, QStringLiteral("Geänderte Parameter nicht gesichert ! Trotzdem beenden ?")), state_)) {
            e->ignore();
            return;
        }
    }
    // No tick may use the link once the farewell messages go out.
    Timer1->stop();
    // The peer copy learns that this one is gone.
    if (state_.Net)
        state_.Net->sendCloseDisconnect();
    if (!link_.OfflineMode && !link_.ClientMode)
        link_.SendRaw(QByteArray(1, char(DC1)));
    e->accept();
}

// One button with two uses: in a network role it opens the network dialog, otherwise the modem
// dialog, and that only while the link is free.
void TKX_MAIN::BitBtn3Click() {
    if (link_.ServerMode || link_.ClientMode) {
        if (NetworkDialog)
            prompts_.runDialog(*NetworkDialog);
        return;
    }
    // The modem option.
    if (!link_.operationInProgress() && modemDialogOpener)
        modemDialogOpener(*this);
}

// Called by the busyChanged signal and again at each client tick. Override cursors stack, so only
// a real change may set or restore one; the flag keeps the two calls in pairs.
void TKX_MAIN::showClientWait(bool busy) {
    if (busy == clientWaitShown_)
        return;
    clientWaitShown_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TKX_MAIN::OPTIONSClick() {
    TOpt_Dlg dlg(state_, link_, prompts_, this);
    prompts_.runDialog(dlg);
    link_.TransferBusy = false;
}

void TKX_MAIN::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(QStringLiteral("inhalt.html"), &error))
        prompts_.message(this, error);
}

void TKX_MAIN::BitBtn1Click() {
    TPasswordDlg dlg(state_, prompts_, this);
    prompts_.runDialog(dlg);
    showPinState();
}

void TKX_MAIN::BitBtn2Click() {
    // The set-up works on the printer kept for the run, so the choice holds for every print.
    prompts_.printerSetup(this, *state_.Printer, false);
}

namespace {

// Stores just the file name without its directory. Only a failed write is reported; it does not
// undo the load or save that came before.
void rememberDataFile(ProgramState& state, UserPrompts& prompts, QWidget* parent, const QString& path) {
    SettingsFile ini(state.settingsPath());
    if (ini.write(rec::LastDataFile, stringToSettingsText(bareFileName(path))) == SettingsFile::WriteResult::Failed)
        prompts.message(parent, ini.lastError());
}

}  // namespace

QStringList TKX_MAIN::recentFiles() const {
    QSettings recent(state_.InstallDir + QStringLiteral("kx_recent.ini"), QSettings::IniFormat);
    return recent.value(QStringLiteral("recent/files")).toStringList();
}

// Puts the file at the top and drops an older entry of the same path: with A, B, C in the list,
// using B gives B, A, C. Full paths are compared, so one file reached by two relative paths
// appears once. Beyond eight entries the oldest goes.
void TKX_MAIN::rememberRecent(const QString& path) {
    QStringList files = recentFiles();
    const QString full = QFileInfo(path).absoluteFilePath();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFiles)
        files.removeLast();
    QSettings recent(state_.InstallDir + QStringLiteral("kx_recent.ini"), QSettings::IniFormat);
    recent.setValue(QStringLiteral("recent/files"), files);
}

void TKX_MAIN::showRecentMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RecentMenu"));
    const QStringList files = recentFiles();
    for (const QString& f : files) {
        QAction* a = menu.addAction(QDir::toNativeSeparators(f));
        // The path is captured by value, since the list ends with this function. LOAD is asked
        // again at the click because a tick may have disabled it while the menu was open.
        connect(a, &QAction::triggered, this, [this, f] {
            if (LOAD->isEnabled())
                loadFile(f);
        });
    }
    if (files.isEmpty())
        menu.addAction(state_.text(lang::NoRecentFiles, QStringLiteral("Noch keine Parameterdatei benutzt.")))->setEnabled(false);
    menu.exec(RecentBtn->mapToGlobal(QPoint(0, RecentBtn->height())));
}

void TKX_MAIN::LOADClick() {
    // An empty path means that the user cancelled, and nothing has changed by then.
    const QString path = prompts_.openFileName(this, state_.DataFileDir);
    if (path.isEmpty())
        return;
    loadFile(path);
}

// Checks the file first and then takes one of two ways: offline it replaces the images, online it
// compares and uploads. Names, settings and the recent list are touched only after either way has
// succeeded, so each failure can simply return.
void TKX_MAIN::loadFile(const QString& path) {
    // OfflineFileName and record 7 name a set only once it has been taken completely.
    if (link_.operationInProgress())
        return;
    // A parameter document is checked when it is read, onto the set it is written into.
    const bool document = isDocumentFile(path);
    qint64 size = 0;
    QString error;
    // A document skips the check of the size, which applies to data files only, and goes on as Ok.
    switch (document ? DataFileCheck::Ok : checkDataFile(path, &size, &error)) {
    case DataFileCheck::Ok:
        break;
    case DataFileCheck::Missing:
        prompts_.message(this, state_.text(lang::FileMissing, QStringLiteral("Datei nicht vorhanden !")));
        return;
    case DataFileCheck::WrongSize:
        prompts_.message(this, state_.text(lang::WrongFileSize, QStringLiteral("Falsche Dateigröße: ")) +
                                   QString::number(size));
        return;
    case DataFileCheck::Unreadable:
        prompts_.message(this, error);
        return;
    }
    // The directory is kept even if loading fails later, so the next file dialog opens in the same
    // place.
    state_.DataFileDir = QFileInfo(path).absolutePath();
    if (link_.OfflineMode) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const OfflineLoad r = document ? loadDocumentOffline(link_, path, OemCodePage(state_.Site.oemCodePage)) : loadOfflineImages(
            link_, path,
            [this](const QString& missing) {
                prompts_.message(this, state_.text(lang::FileMissing, QStringLiteral("Datei nicht vorhanden !")) +
                                           QDir::toNativeSeparators(missing));
            },
            [this, path](const QString&, const QString&) {
                // Works out both names for the message: for "SET.dat" the stem is "SET", so the
                // old companion is "SET2.dat", and the path without its last letter plus "2" gives
                // the new name "SET.da2".
                const QString stem = path.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive) ? path.left(path.size() - 4) : path;
                prompts_.message(this, QStringLiteral(" Alte DAT File Nomenklatur! Bitte:") + QFileInfo(stem).fileName() +
                                           QStringLiteral("2.dat umbenennen: ") + QFileInfo(path.left(path.size() - 1)).fileName() +
                                           QStringLiteral("2 (TARVOLEN.INI)"));
            });
        QApplication::restoreOverrideCursor();
        if (!r.ok) {
            // The images, the set in use and record 7 are as they were.
            prompts_.message(this, r.error);
            link_.TransferBusy = false;
            return;
        }
    } else {
        // Offered first: comparing the set with the matrix. Without it the upload question follows.
        TVergleich_Dlg compare(state_, link_, path, this);
        prompts_.runDialog(compare);
        // Cancel ends it here, Skip leads to the upload question, and any other choice goes
        // straight to the upload, as the user has decided in the comparison.
        const CompareChoice choice = compare.choice();
        // A document is written onto the matrix's set: only through the comparison, which reads it.
        if (choice == CompareChoice::Cancel || (document && choice == CompareChoice::Skip))
            return;
        if (choice == CompareChoice::Skip &&
            !prompts_.confirm(this, state_.text(lang::ConfirmUpload, QStringLiteral("Parameter in die Videomatrix übertragen ?")),
                              state_))
            return;
        LADEN->setFile(path);
        // The plan is set before every run, since LADEN is used again and would otherwise keep the
        // one from an earlier upload.
        LADEN->setPlan(compare.uploadPlan());
        prompts_.runDialog(*LADEN);
        if (!LADEN->outcome().ok) {
            link_.TransferBusy = false;
            return;
        }
    }
    state_.OfflineFileName = path;
    link_.OfflineImageLoaded = true;
    // The base parameters held by the link still describe the former set, so they are read again
    // from the matrix or the new images.
    if (link_.LinkOk || link_.OfflineMode) {
        link_.ReadBaseParameters();
        rememberDataFile(state_, prompts_, this, path);
    }
    link_.TransferBusy = false;
    rememberRecent(path);
    const QString done = state_.text(lang::LoadDone, QStringLiteral("Parameter geladen aus %1")).arg(QDir::toNativeSeparators(path));
    setStatus(done);
    prompts_.message(this, done);
}

void TKX_MAIN::SAVEClick() {
    const QString path = prompts_.saveFileName(this, state_.DataFileDir, QStringLiteral("dat"));
    if (path.isEmpty())
        return;
    if (link_.ClientMode && link_.LinkOk && state_.Net) {
        // The server saves the set into its installation directory: the path there is the
        // chosen one without its drive ("P:\SETS\A.dat" -> "SETS\A.dat"), or the bare name.
        if (QFileInfo::exists(path) &&
            !prompts_.confirm(this, state_.text(lang::ConfirmOverwrite, QStringLiteral("Datei überschreiben ?")), state_))
            return;
        const QString native = QDir::toNativeSeparators(path);
        // A path with no colon in second place, such as "/sets/A.dat", goes to the server as the
        // bare "A.dat".
        const QString onServer = native.size() > 3 && native[1] == QLatin1Char(':') ? native.mid(3) : QFileInfo(path).fileName();
        state_.Net->clientSave(onServer);
        return;
    }
    state_.DataFileDir = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(path) &&
        !prompts_.confirm(this, state_.text(lang::ConfirmOverwrite, QStringLiteral("Datei überschreiben ?")), state_))
        return;
    // Three ways to write the file: as a document, by download from the matrix, or from the
    // offline images. Only their common result decides what follows.
    bool ok = false;
    if (isDocumentFile(path)) {
        ok = saveDocument(path);
    } else if (!link_.OfflineMode) {
        Speichern->setFile(path);
        prompts_.runDialog(*Speichern);
        ok = Speichern->outcome().ok;  // the dialog has said why not
    } else {
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = saveOfflineImages(link_, path, &error);
        QApplication::restoreOverrideCursor();
        // From here on closeEvent no longer asks about unsaved changes.
        if (ok)
            link_.offlineImages().ImageChanged = false;
        else
            prompts_.message(this, error);
    }
    // Only a file that now holds the set becomes the one in use.
    if (ok) {
        state_.OfflineFileName = path;
        rememberDataFile(state_, prompts_, this, path);
        rememberRecent(path);
        const QString done = state_.text(lang::SaveDone, QStringLiteral("Parameter gesichert in %1")).arg(QDir::toNativeSeparators(path));
        setStatus(done);
        prompts_.message(this, done);
    }
}

// Save as a parameter document: online the set is downloaded (into a scratch data file, with the
// progress dialog), offline taken from the images, then written as `kxctl export` writes it.
bool TKX_MAIN::saveDocument(const QString& path) {
    ParameterSet set;
    QString error;
    if (!link_.OfflineMode) {
        // Deleted with its contents when this branch ends, so the downloaded file never stays
        // behind, not even after a failure.
        QTemporaryDir dir;
        const QString scratch = dir.path() + QStringLiteral("/download.dat");
        Speichern->setFile(scratch);
        prompts_.runDialog(*Speichern);
        if (!dir.isValid() || !Speichern->outcome().ok)
            return false;  // the dialog has said why not
        const ParameterFiles files = readParameterFiles(scratch, parameterSetBanks(link_));
        if (!files.ok() || !files.companionErrors.isEmpty()) {
            // A companion file that could not be read counts as a failure too, because the
            // document would otherwise lack part of the set.
            prompts_.message(this, files.ok() ? files.companionErrors.join(QLatin1Char('\n')) : files.error);
            return false;
        }
        set = files.set;
    } else if (!readLinkSet(link_, &set, &error)) {
        prompts_.message(this, error);
        return false;
    }
    WaitCursor busy;
    const KeyTexts labels = Beschriften(state_.Texts);
    if (!saveDocumentFile(set, path, OemCodePage(state_.Site.oemCodePage), &error, &labels)) {
        prompts_.message(this, error);
        return false;
    }
    // Cleared only after the document has been written, so a failed save still leads to the
    // question on closing.
    if (link_.OfflineMode)
        link_.offlineImages().ImageChanged = false;
    return true;
}

}  // namespace kx
