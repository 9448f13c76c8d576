// TTX_RX_Dlg: the remote-control and message monitor. Switches a camera onto a monitor, raises
// an external alarm, asks for status reports, and lists every message the matrix sends, on the
// serial link or, in UDP mode, on UDP port 9001. While it is open it owns the link
// (TransferBusy); closing releases it.
#pragma once

#include "app/options_dlg.h"  // ClickLabel
#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QDialog>
#include <QLabel>
#include <QStringList>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace kx {

class UdpLink;

// --- commands ---------------------------------------------------------------------------

// "I" + camera + "O" + monitor + CR, numbers in decimal without leading zeros.
QByteArray monitorSwitchCommand(int camera, int monitor);
// "A" + alarm number + CR.
QByteArray monitorAlarmCommand(int alarm);
// In server mode with a station number every command but the external alarm and DC 1 / DC 3
// goes to its station: "{" + station number in front.
QByteArray withStationPrefix(const QByteArray& command, bool serverMode, int station);

// --- received lines ---------------------------------------------------------------------

// A single control byte as a line of its own ("<ACK>", "<CR>", "<DC1>", "<DC3>", "<NAK>");
// empty for any other byte.
QString monitorControlLine(uint8_t b);

// Turns the bytes of one message into the monitor's lines. Printable bytes are shown as they
// are, 0x06 / 0x0D / 0x15 as "<ACK>" / "<CR>" / "<NAK>" (they end the message), other control
// bytes by name or as "<xx>". After a camera- or detector-status request the status bytes
// 0x20..0x2F are shown as hex pairs, eight per line, each line closed by the range of the 32
// items it covers (": 1...32"); after an "X" in a message, four pairs per line.
class MonitorLineBuilder {
public:
    // Bytes of one message taken in one go; the rest waits for the next turn.
    static constexpr int MaxMessageBytes = 2048;

    // The next message is the answer to a status request.
    void expectStatusReply() { statusReply_ = true; }
    bool statusReplyExpected() const { return statusReply_; }

    // Adds one byte of the message; true when it ended the message (CR, ACK or NAK).
    bool add(uint8_t b);
    // No more bytes came: the message ends in "<TIMEOUT>".
    void timeOut();
    // The message's lines; the builder is ready for the next message. A status reply is
    // expected no longer once a message carried status bytes.
    QStringList finish();
    // Whether the last finished message ended with a carriage return.
    bool endedWithCr() const { return lastEndedWithCr_; }
    // Bytes of the current message so far.
    int bytes() const { return bytes_; }

private:
    void appendPair(uint8_t b);
    void closeRun();

    bool statusReply_ = false;
    bool afterX_ = false;
    bool hadStatusBytes_ = false;
    bool endedWithCr_ = false;
    bool lastEndedWithCr_ = false;
    bool inRun_ = false;
    int pairsOnLine_ = 0;
    int statusLine_ = 0;  // k: the line covers items 32k+1 ...
    int bytes_ = 0;
    QString line_;
    QStringList lines_;
};

class TTX_RX_Dlg : public QDialog {
    Q_OBJECT
public:
    enum class AnswerMode { Ack, No, Nak };

    // udp: the UDP transport (may be null); used in UDP mode.
    TTX_RX_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, UdpLink* udp,
               QWidget* parent = nullptr);
    ~TTX_RX_Dlg() override;

    // Opening: ACK mode, the station number, DC 1 to the matrix, Timer1 on.
    void FormShow();
    // Closing: DC 3 to the matrix, the link is released.
    void FormClose();
    // The receive loop: one message per tick.
    void Timer1Timer();

    void Button1Click();  // switch camera onto monitor
    void Button2Click();  // clear the list
    void Button3Click();  // camera status
    void Button4Click();  // detector status
    void Button5Click();  // external alarm
    void Button7Click();  // "#X"
    void Button8Click();  // DC 1
    void Button9Click();  // DC 3
    void Label4Click();   // shows the protocol controls
    void ListBox1DblClick(QListWidgetItem* item);
    void CancelBtnClick();
    void HelpBtnClick();

    AnswerMode answerMode() const;
    bool receiving() const { return receiving_; }
    int LineCounter = 0;  // lines received since the monitor opened

    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QSpinBox* SpinEdit3;
    QLabel* Label2;
    QLabel* Label3;
    ClickLabel* Label4;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QGroupBox* ProtocolPanel;
    QRadioButton* RadioButton2;  // "No"
    QRadioButton* RadioButton3;  // "ACK"
    QRadioButton* RadioButton4;  // "NAK"
    QListWidget* ListBox1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QTimer* Timer1;

protected:
    // Fills the dialog once it is on screen: the link's waits let the window run, which must not
    // happen inside a show event (the window is not mapped yet and would stay blank).
    void setVisible(bool visible) override;
    void done(int r) override;

private:
    bool viaUdp() const;
    void send(const QByteArray& text);
    void sendCommand(const QByteArray& command);
    // The next byte: -1 when none came within waitMs.
    int pollByte(int waitMs);
    int firstByte();
    void addLines(const QStringList& lines);

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    UdpLink* udp_;
    MonitorLineBuilder builder_;
    bool shown_ = false;
    bool closed_ = false;
    bool receiving_ = false;
};

}  // namespace kx
