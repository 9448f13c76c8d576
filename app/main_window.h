// TKX_MAIN: the main window. A picture of the matrix system, a row of command buttons, a
// column of fifteen editor buttons and the status line. Its status timer Timer1 is the
// program's heartbeat: captions, the PIN prompt, link supervision, the clock in the status
// line and the enabling of the command buttons.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <vector>

class QDialog;

namespace kx {

// A status line that reports double-clicks.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TLADEN;
class TSpeichern;

class TKX_MAIN;

// A stretch of matrix memory an editor may write: first..last in the banks of the mask (bit b
// for bank b).
struct WriteRegion {
    int first = 0;
    int last = 0;
    unsigned banks = 0x1Eu;  // banks 1..4: second-generation values sit at the same address per bank
};

// How the main window treats an editor button: given when the editor is registered.
struct EditorAttributes {
    enum class Needs {
        Parameters,          // a connected matrix, or offline a loaded parameter set (else line 53 offline)
        ParametersNotClient, // the same, but not in client mode (the printed lists)
        NotClient,           // only not in client mode (the remote-control monitor)
    };
    Needs needs = Needs::Parameters;
    bool holdsLink = false;               // sets TransferBusy before opening (the monitor)
    bool waitCursorWhileOpening = false;  // wait cursor from the click until the dialog shows
    bool refreshClockAfterClose = true;   // the next status tick reads the matrix clock
    bool clockDialog = false;             // ClockDialogOpen while open (the status timer feeds it)
    // Where the editor and the sub-dialogs it opens may write; nothing else (the editor sweep
    // holds every editor to it).
    std::vector<WriteRegion> regions;
};

class TKX_MAIN : public QWidget {
    Q_OBJECT
public:
    // Opens one editor dialog modally.
    using EditorOpener = std::function<void(TKX_MAIN&)>;
    using EditorCondition = std::function<bool(TKX_MAIN&)>;

    TKX_MAIN(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TKX_MAIN() override;

    // The creation handler: runs the start-up sequence and starts the status timer.
    // False when the settings file could not be read (the message has been shown).
    bool FormCreate(const QString& currentDir);

    // Registers the dialog an editor button opens (button name as "BitBtn4"), or a dialog
    // that other buttons open in its place (a name of its own, as "ServiceMenu").
    void registerEditor(const QString& button, EditorOpener opener, EditorAttributes attributes = {});
    // While the condition holds, the button opens the editor registered as target instead of
    // its own (the first such registration whose condition holds).
    void registerAlternative(const QString& button, const QString& target, EditorCondition condition);
    // The attributes an editor was registered with; null when none is registered.
    const EditorAttributes* editorAttributes(const QString& button) const;
    // The names of every registered editor, in name order.
    std::vector<QString> editorNames() const;

    // Handlers
    void Timer1Timer();
    void UDP_TimerTimer();
    void EditorButtonClick(const QString& button);
    void EXIT_bClick();
    void RESET_BClick();
    void OPTIONSClick();
    void HelpBtnClick();
    void BitBtn1Click();  // PIN dialog
    void BitBtn2Click();  // printer set-up
    void LOADClick();
    void SAVEClick();
    // Save into a parameter document (.json); false when nothing was saved (said why).
    bool saveDocument(const QString& path);
    // Server or client mode: the network dialog; otherwise (the modem option) the modem dialog.
    void BitBtn3Click();
    EditorOpener modemDialogOpener;
    // Client mode: the wait cursor while a request to the server is unanswered.
    void showClientWait(bool busy);

    ProgramState& state() { return state_; }
    MatrixLink& link() { return link_; }
    UserPrompts& prompts() { return prompts_; }
    QTimer* timer1() { return Timer1; }
    // The status line's second counter; 60 makes the next tick read the matrix clock.
    int SecondCounter = 0;
    // The open clock dialog's time line: on every status tick the status timer hands it the
    // seven clock bytes at 0xFFF9 (seconds .. year, BCD), read afresh or with the seconds
    // counted on since the last read, or an empty array offline.
    std::function<void(const QByteArray&)> clockLineSink;
    // Language text for captions loaded on the status timer.
    void loadCaptions();
    // While the status line's own clock read or a reconnect probe waits for the matrix: after
    // one status tick without an answer the status line says that the matrix does not answer,
    // and a probe shows how long it has been trying. LinkWatch calls it during such a wait.
    void watchLink();
    QTimer* LinkWatch;
    // The parameter files loaded or saved last, newest first (kept in kx_recent.ini of the
    // installation directory); RecentBtn offers them for loading.
    QStringList recentFiles() const;
    void loadFile(const QString& path);
    QToolButton* RecentBtn;

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPushButton* addCommandButton(const char* name, QStyle::StandardPixmap icon, const QString& caption,
                                  const QString& hint);
    void applyButtonRules();
    void setStatus(const QString& text);
    void showLoadOffer();
    void rememberRecent(const QString& path);
    void showRecentMenu();
    void showPinState();
    QString connectionName() const;
    enum class Watch { None, ClockRead, Probe };
    Watch watch_ = Watch::None;
    int64_t watchStartMs_ = 0;
    QIcon lockedIcon_, releasedIcon_;
    void refreshClockLine();
    QString notAvailableHint() const;
    bool clientWaitShown_ = false;

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    QPixmap picture_;
    bool blink_ = false;
    QString hh_ = QStringLiteral("00"), mm_ = QStringLiteral("00");
    QByteArray clockLineBytes_;  // the clock dialog's last read of 0xFFF9..0xFFFF
    struct Editor {
        EditorOpener open;
        EditorAttributes attributes;
    };
    struct Alternative {
        QString button;
        QString target;
        EditorCondition condition;
    };
    std::map<QString, Editor> editors_;
    std::vector<Alternative> alternatives_;
    std::map<QString, QPushButton*> editorButtons_;

public:
    StatusLabel* UHRZEIT;
    QLabel* HELPLINE;
    QPushButton* EXIT_b;
    QPushButton* SAVE;
    QPushButton* LOAD;
    QPushButton* RESET_B;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;
    QPushButton* OPTIONS;
    QPushButton* HelpBtn;
    QPushButton* BitBtn3;
    QTimer* Timer1;
    QTimer* UDP_Timer;
    QDialog* NetworkDialog = nullptr;  // TTCP_IP, created at start in server or client mode
    TLADEN* LADEN;           // upload progress, lives for the whole run
    TSpeichern* Speichern;   // download progress, lives for the whole run
};

}  // namespace kx
