/*
 * Runs a monitor that sends commands to the matrix and lists what it sends back, by UDP when that
 * mode is on and through the link otherwise. The first showing reads the station, sends DC 1 and
 * starts a timer; closing stops the timer and sends DC 3. On a tick the receive loop takes a first
 * byte, reads on until the message ends, answers it and adds its lines to the list.
 * MonitorLineBuilder turns the bytes into text and keeps the expectation of a status reply from
 * one message to the next, so the status buttons must announce the reply before they send.
 */
#include "app/tx_rx_dlg.h"
#include "link/block_read.h"

#include "common/language_lines.h"
#include "link/udp_link.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kx {

// --- commands ---------------------------------------------------------------------------

QByteArray monitorSwitchCommand(int camera, int monitor) {
    // Camera 5 on monitor 2 gives I5O2 and a carriage return.
    return "I" + QByteArray::number(camera) + "O" + QByteArray::number(monitor) + "\r";
}

QByteArray monitorAlarmCommand(int alarm) { return "A" + QByteArray::number(alarm) + "\r"; }

// In server mode the station goes in front: station 12 turns I5O2 into {12I5O2. Station 0 or a
// negative one, and the other modes, leave the command as it is.
QByteArray withStationPrefix(const QByteArray& command, bool serverMode, int station) {
    if (serverMode && station > 0)
        return "{" + QByteArray::number(station) + command;
    return command;
}

// --- received lines ---------------------------------------------------------------------

QString monitorControlLine(uint8_t b) {
    // Other bytes give an empty string, which Timer1Timer takes as the sign that a longer message
    // begins.
    switch (b) {
    case 0x06: return QStringLiteral("<ACK>");
    case 0x0D: return QStringLiteral("<CR>");
    case 0x11: return QStringLiteral("<DC1>");
    case 0x13: return QStringLiteral("<DC3>");
    case 0x15: return QStringLiteral("<NAK>");
    default: return {};
    }
}

namespace {

// These 16 values are also printable characters, from the space to the slash. The byte alone does
// not tell which is meant, so add() asks for the context as well.
bool isStatusByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

QString rangeSuffix(int line, int pairs) {
    return QStringLiteral(": %1...%2").arg(32 * line + 1).arg(32 * line + 4 * pairs);
}

}  // namespace

// Returns true when the byte ends the message, which ACK, CR and NAK do. DC 1 and DC 3 inside a
// message are written out but do not end it.
bool MonitorLineBuilder::add(uint8_t b) {
    ++bytes_;
    if (b == 0x06 || b == 0x0D || b == 0x15) {
        closeRun();
        line_ += monitorControlLine(b);
        endedWithCr_ = b == 0x0D;
        return true;
    }
    // Bytes of the status range become hex pairs only in an expected status reply or after an X;
    // elsewhere they fall through and appear as text.
    if (isStatusByte(b) && (statusReply_ || afterX_)) {
        appendPair(b);
        return false;
    }
    // Other bytes end a run of pairs, and its range has to be written before the new text.
    closeRun();
    if ((b >= 0x20 && b < 0x7F) || b >= 0xA0) {
        line_ += QChar(b);  // Latin-1
        // Holds until finish(), so later status bytes of the same message appear as pairs even
        // when other text comes between.
        if (b == 'X')
            afterX_ = true;
    } else if (b == 0x11 || b == 0x13) {
        line_ += monitorControlLine(b);
    } else {
        line_ += QLatin1Char('<') + QString::fromLatin1(ByteToHex(b)) + QLatin1Char('>');
    }
    return false;
}

void MonitorLineBuilder::appendPair(uint8_t b) {
    // A status reply has eight pairs to a line with their range, the bytes after an X four without
    // one.
    const int perLine = statusReply_ ? 8 : 4;
    // The line is broken when the next pair arrives, not when it fills up, so a run of exactly
    // eight leaves no empty line. Ten status bytes give one line with 1...32 and a second with two
    // pairs and 33...40.
    if (pairsOnLine_ == perLine) {
        // The line is full: it goes to the list and the pairs go on in a new one.
        if (statusReply_) {
            line_ += rangeSuffix(statusLine_, pairsOnLine_);
            ++statusLine_;
        }
        lines_ << line_;
        line_.clear();
        pairsOnLine_ = 0;
    }
    // One space separates the pairs from each other and from text before them; no line begins with
    // one.
    if (!line_.isEmpty() && !line_.endsWith(QLatin1Char(' ')))
        line_ += QLatin1Char(' ');
    line_ += QString::fromLatin1(ByteToHex(b));
    ++pairsOnLine_;
    inRun_ = true;
    if (statusReply_)
        hadStatusBytes_ = true;
}

// Does nothing outside a run, so callers need not check. statusLine_ moves on with each closed
// run, so a second run in the same message continues with the next 32 numbers.
void MonitorLineBuilder::closeRun() {
    if (!inRun_)
        return;
    if (statusReply_) {
        line_ += rangeSuffix(statusLine_, pairsOnLine_);
        ++statusLine_;
    }
    pairsOnLine_ = 0;
    inRun_ = false;
}

void MonitorLineBuilder::timeOut() {
    // The range of an open run belongs before the timeout mark, so the run is closed first.
    closeRun();
    line_ += QStringLiteral("<TIMEOUT>");
}

QStringList MonitorLineBuilder::finish() {
    closeRun();
    if (!line_.isEmpty())
        lines_ << line_;
    QStringList out = lines_;
    // The expected status reply is used up only by a message that brought status bytes. Another
    // message arriving in between leaves the expectation in place for the real answer.
    if (hadStatusBytes_)
        statusReply_ = false;
    // Saved before the reset, because the receive loop asks how the message ended only after
    // finish().
    lastEndedWithCr_ = endedWithCr_;
    afterX_ = hadStatusBytes_ = endedWithCr_ = inRun_ = false;
    pairsOnLine_ = statusLine_ = bytes_ = 0;
    line_.clear();
    lines_.clear();
    return out;
}

// --- the dialog -------------------------------------------------------------------------

namespace {

// Together these allow five silent polls of 200 ms, about one second, within a message before it
// is given up.
constexpr int kPollMs = 200;
constexpr int kEmptyPolls = 5;

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // No button of this dialog is an auto-default, so Enter in a number field neither sends a
    // command nor closes the window.
    b->setAutoDefault(false);
    return b;
}

QSpinBox* makeSpin(const char* name, int lo, int hi, int value, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range comes before the value, because a spin box clips a value to the range it has at
    // that moment.
    s->setRange(lo, hi);
    s->setValue(value);
    s->setMinimumWidth(70);
    return s;
}

}  // namespace

// udp may be null; the dialog then works through the link alone. The captions are read once here,
// so the language texts must be loaded before the dialog is built.
TTX_RX_Dlg::TTX_RX_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, UdpLink* udp, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), prompts_(prompts), udp_(udp) {
    setObjectName(QStringLiteral("TX_RX_Dlg"));
    auto text = [this](int line, const char* design) { return state_.text(line, QString::fromUtf8(design)); };
    setWindowTitle(text(lang::MonitorTitle, "Fernsteuerung und Meldungsempfang :"));

    Label2 = new QLabel(text(lang::MonitorTitle + 1, "Kamera"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(text(lang::MonitorTitle + 2, "auf Monitor"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new ClickLabel(text(lang::MonitorTitle + 3, "Meldungen von der Videomatrix :"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setToolTip(state_.text(lang::MonitorHintLabel4));
    Button1 = makeButton("Button1", text(lang::MonitorTitle + 4, " aufschalten !"), this);
    Button2 = makeButton("Button2", text(lang::MonitorTitle + 5, "Clear"), this);
    Button3 = makeButton("Button3", text(lang::MonitorTitle + 6, "Kamerastatus"), this);
    Button4 = makeButton("Button4", text(lang::MonitorTitle + 7, "Melderstatus"), this);
    Button5 = makeButton("Button5", text(lang::MonitorButton5, "Ext. Alarm !"), this);
    Button7 = makeButton("Button7", QStringLiteral("#X"), this);
    Button8 = makeButton("Button8", QStringLiteral("DC 1"), this);
    Button9 = makeButton("Button9", QStringLiteral("DC 3"), this);
    SpinEdit1 = makeSpin("SpinEdit1", 0, 255, 1, this);
    SpinEdit2 = makeSpin("SpinEdit2", 1, 127, 1, this);
    SpinEdit3 = makeSpin("SpinEdit3", 0, 255, 0, this);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListBox1->setToolTip(state_.text(lang::MonitorHintList));
    ListBox1->setMinimumSize(380, 240);

    ProtocolPanel = new QGroupBox(text(lang::MonitorProtocol, "Protokoll:"), this);
    ProtocolPanel->setObjectName(QStringLiteral("ProtocolPanel"));
    ProtocolPanel->setToolTip(state_.text(lang::MonitorHintProtocol));
    RadioButton3 = new QRadioButton(QStringLiteral("ACK"), ProtocolPanel);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton2 = new QRadioButton(text(lang::MonitorNoProtocol, "No"), ProtocolPanel);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton4 = new QRadioButton(QStringLiteral("NAK"), ProtocolPanel);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton3->setChecked(true);
    auto* protocol = new QVBoxLayout(ProtocolPanel);
    protocol->addWidget(RadioButton3);
    protocol->addWidget(RadioButton2);
    protocol->addWidget(RadioButton4);
    // Protocol choice and DC buttons stay out of sight until Label4 is clicked. The choice works
    // while hidden too, with ACK preset.
    ProtocolPanel->hide();
    Button8->hide();
    Button9->hide();

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                state_.text(lang::CancelCaption, QStringLiteral("Abbruch")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                              state_.text(lang::HelpCaption, QStringLiteral("Hilfe")), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    // Layout: commands on top, the message list with the protocol controls beside it, the
    // dialog buttons at the bottom.
    auto* switching = new QGroupBox(this);
    auto* grid = new QGridLayout(switching);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(SpinEdit2, 0, 3);
    grid->addWidget(Button1, 0, 4);
    grid->addWidget(Button3, 1, 0, 1, 2);
    grid->addWidget(Button4, 1, 2, 1, 2);
    grid->addWidget(Button7, 1, 4);
    grid->addWidget(SpinEdit3, 2, 3);
    grid->addWidget(Button5, 2, 4);
    grid->setColumnStretch(5, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(ProtocolPanel);
    side->addWidget(Button8);
    side->addWidget(Button9);
    side->addStretch();
    auto* messages = new QHBoxLayout;
    messages->addWidget(ListBox1, 1);
    messages->addLayout(side);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button2);
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(HelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(switching);
    layout->addWidget(Label4);
    layout->addLayout(messages, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TTX_RX_Dlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTX_RX_Dlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TTX_RX_Dlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TTX_RX_Dlg::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TTX_RX_Dlg::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &TTX_RX_Dlg::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TTX_RX_Dlg::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TTX_RX_Dlg::Button9Click);
    connect(Label4, &ClickLabel::clicked, this, &TTX_RX_Dlg::Label4Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TTX_RX_Dlg::ListBox1DblClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TTX_RX_Dlg::CancelBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TTX_RX_Dlg::HelpBtnClick);
    connect(Timer1, &QTimer::timeout, this, &TTX_RX_Dlg::Timer1Timer);
}

TTX_RX_Dlg::~TTX_RX_Dlg() {
    // A dialog destroyed without being closed still gives the link back.
    if (shown_ && !closed_)
        FormClose();
}

// Evaluated anew for each send and receive, so both follow a change of the link's mode.
bool TTX_RX_Dlg::viaUdp() const { return link_.UdpMode && udp_; }

void TTX_RX_Dlg::send(const QByteArray& text) {
    if (viaUdp())
        udp_->UDP_9001_TX(text);
    else
        link_.SendRaw(text);
}

// Button commands with a station go through here. DC 1, DC 3, ACK, NAK and the external alarm use
// send() directly and carry no prefix.
void TTX_RX_Dlg::sendCommand(const QByteArray& command) {
    send(withStationPrefix(command, link_.ServerMode, link_.StationNumber));
}

// The base class comes first, so the window is already on its way to the screen when FormShow
// waits for the matrix. shown_ keeps a repeated call from starting the monitor twice.
void TTX_RX_Dlg::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible && !shown_) {
        shown_ = true;
        FormShow();
    }
}

void TTX_RX_Dlg::FormShow() {
    LineCounter = 0;
    RadioButton3->setChecked(true);
    // A station that could not be read keeps the number last read: what the failed read left
    // is no station.
    bool stationRead = false;
    // The station is one BCD byte, so 0x12 means 12. Its content is used only when stationRead
    // confirms the read.
    const QByteArray station = readMatrixBytes(link_, mem::StationAddr, 1, 1, &stationRead);
    if (stationRead)
        link_.StationNumber = BcdToDecimal(static_cast<uint8_t>(station[0]));
    // Port-9001 datagrams are kept for the monitor from before DC 1 on, so that nothing the
    // matrix sends after it is missed.
    if (udp_)
        udp_->setMonitorListening(viaUdp());
    send(QByteArray(1, char(DC1)));
    // The alarm command carries no station number, so a server does not offer it.
    const bool alarmControls = !link_.ServerMode;
    SpinEdit3->setVisible(alarmControls);
    Button5->setVisible(alarmControls);
    receiving_ = true;
    Timer1->start();
}

// Reached from done() and from the destructor; closed_ makes sure that DC 3 goes out once. Polling
// stops before that, and the busy flag is cleared last, when the monitor has finished sending.
void TTX_RX_Dlg::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    Timer1->stop();
    receiving_ = false;
    send(QByteArray(1, char(DC3)));
    if (udp_)
        udp_->setMonitorListening(false);
    link_.TransferBusy = false;
}

// OK, Cancel, Escape and closing the window end here, which makes it the one place to give the
// link back.
void TTX_RX_Dlg::done(int r) {
    FormClose();
    QDialog::done(r);
}

// --- commands ---------------------------------------------------------------------------

void TTX_RX_Dlg::Button1Click() { sendCommand(monitorSwitchCommand(SpinEdit1->value(), SpinEdit2->value())); }

void TTX_RX_Dlg::Button2Click() { ListBox1->clear(); }

void TTX_RX_Dlg::Button3Click() {
    // Has to come before the command: without it the reply's bytes from 0x20 to 0x2F would appear
    // as spaces and punctuation instead of numbered pairs.
    builder_.expectStatusReply();
    sendCommand("#V\r");
}

void TTX_RX_Dlg::Button4Click() {
    builder_.expectStatusReply();
    sendCommand("#G\r");
}

void TTX_RX_Dlg::Button5Click() { send(monitorAlarmCommand(SpinEdit3->value())); }

// No status reply is announced here, so bytes from 0x20 to 0x2F in the answer become pairs only
// after an X.
void TTX_RX_Dlg::Button7Click() { sendCommand("#X\r"); }

void TTX_RX_Dlg::Button8Click() { send(QByteArray(1, char(DC1))); }

void TTX_RX_Dlg::Button9Click() { send(QByteArray(1, char(DC3))); }

void TTX_RX_Dlg::Label4Click() {
    ProtocolPanel->show();
    Button8->show();
    Button9->show();
}

// Deleting an item also takes it out of its list widget.
void TTX_RX_Dlg::ListBox1DblClick(QListWidgetItem* item) { delete item; }

void TTX_RX_Dlg::CancelBtnClick() {
    Timer1->stop();
    // A receive loop that is still running checks this flag at its end and then does not start the
    // timer again.
    receiving_ = false;
    reject();
}

void TTX_RX_Dlg::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(QStringLiteral("fernsteuerung_meldungsempfang.html"), &error))
        prompts_.message(this, error);
}

TTX_RX_Dlg::AnswerMode TTX_RX_Dlg::answerMode() const {
    if (RadioButton4->isChecked())
        return AnswerMode::Nak;
    if (RadioButton2->isChecked())
        return AnswerMode::No;
    return AnswerMode::Ack;
}

// --- receive loop -----------------------------------------------------------------------

int TTX_RX_Dlg::firstByte() {
    // Returns -1 when nothing has arrived, so that a received zero byte can be told from silence.
    if (viaUdp())
        return udp_->takeMonitorByte(0);
    const uint8_t b = link_.ReceiveByteShort();
    return link_.ReceiveFailed ? -1 : b;
}

int TTX_RX_Dlg::pollByte(int waitMs) {
    if (viaUdp())
        return udp_->takeMonitorByte(waitMs);
    // A closed port cannot deliver anything, so the wait is skipped.
    if (!link_.portIsOpen(link_.CurrentPort))
        return -1;
    LinkClock& clock = link_.clock();
    const int64_t start = clock.nowMs();
    // The time is checked after the attempt, so even a wait of 0 tries once.
    do {
        const uint8_t b = link_.ReceiveByteShort();
        if (!link_.ReceiveFailed)
            return b;
    } while (clock.nowMs() - start < waitMs);
    return -1;
}

void TTX_RX_Dlg::Timer1Timer() {
    if (!receiving_)
        return;
    if (viaUdp() && udp_->pending())
        return;  // a block transfer waits for its answer
    const int first = firstByte();
    // Ends the tick on silence, and also on a leading zero byte, which is dropped and not listed.
    if (first <= 0)
        return;
    // Reading a message can take much longer than one interval, so the timer rests until the
    // message is in the list.
    Timer1->stop();
    QStringList lines;
    bool endedWithCr = false;
    const QString single = monitorControlLine(static_cast<uint8_t>(first));
    // A control byte in first place is a complete message of its own and does not go through the
    // builder. A lone CR still counts as a line end and is answered below.
    if (!single.isEmpty()) {
        lines << single;
        endedWithCr = first == 0x0D;
    } else {
        bool done = builder_.add(static_cast<uint8_t>(first));
        int emptyPolls = 0;
        // A message that reaches the limit is listed as it stands, without a timeout mark; what
        // follows is read as a new message on a later tick.
        while (!done && builder_.bytes() < MonitorLineBuilder::MaxMessageBytes) {
            const int b = pollByte(kPollMs);
            if (b < 0) {
                // Only silent polls in a row count, since each received byte sets the counter back
                // to zero.
                if (++emptyPolls >= kEmptyPolls) {
                    builder_.timeOut();
                    break;
                }
                continue;
            }
            emptyPolls = 0;
            done = builder_.add(static_cast<uint8_t>(b));
        }
        lines = builder_.finish();
        endedWithCr = builder_.endedWithCr();
    }
    // Only messages ending with CR are answered. NAK is sent in server mode too, ACK is not, and
    // the third choice sends nothing.
    if (endedWithCr) {
        const AnswerMode mode = answerMode();
        if (mode == AnswerMode::Nak)
            send(QByteArray(1, char(NAK)));
        else if (mode == AnswerMode::Ack && !link_.ServerMode)
            send(QByteArray(1, char(ACK)));
        // NAK or no answer applies to one message; after it the choice returns to ACK.
        RadioButton3->setChecked(true);
    }
    addLines(lines);
    // The dialog may have stopped receiving in the meantime, and the timer must then stay off.
    if (receiving_)
        Timer1->start();
}

// LineCounter counts the lines added since the showing and does not go down when lines are cleared
// or deleted. Selecting the last row keeps the newest message in view.
void TTX_RX_Dlg::addLines(const QStringList& lines) {
    for (const QString& line : lines) {
        ListBox1->addItem(line);
        ++LineCounter;
    }
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
}

}  // namespace kx
