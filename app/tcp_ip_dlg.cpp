/*
 * Sets up and controls the network role of a copy that acts as server or client. startNetworkRole
 * checks the site settings, passes them to the NetLink and activates it when a role is set. The
 * dialog then works on the same MatrixLink, NetLink and ProgramState: each showing copies their
 * state into the widgets with the handlers muted by filling_, and user edits go straight back into
 * them. Role and server address are written to the settings file at once, the line number when the
 * dialog is hidden. Connecting and disconnecting share one button, and NetLink signals keep the
 * labels and controls in step with the connection.
 */
#include "app/tcp_ip_dlg.h"

#include "common/language_lines.h"
#include "common/settings_file.h"
#include "link/net_link.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx {

namespace {
// Button2 shows what a click does; its caption is also how the dialog tells the two states apart.
QString connectCaption(const ProgramState& s) { return s.text(lang::NetConnect, QStringLiteral("Connect!")); }
QString disconnectCaption(const ProgramState& s) { return s.text(lang::NetDisconnect, QStringLiteral("Disconnect!")); }
}  // namespace

// Stops at the first setting that cannot be used and writes the reason through error, which must
// therefore point to a string. Values set before that point stay in net: with a bad allowed
// client, port and bind address are already set, but link and state do not know the transport yet.
bool startNetworkRole(ProgramState& state, MatrixLink& link, NetLink& net, QString* error) {
    const SiteSettings& site = state.Site;
    net.setPort(static_cast<quint16>(site.networkPort));
    // An empty setting is no error; the NetLink then keeps the bind address it has.
    if (!site.networkBindAddress.isEmpty()) {
        const QHostAddress address(site.networkBindAddress);
        if (address.isNull()) {
            *error = QStringLiteral("kx_site.ini, [network] bind_address: \"%1\" ist keine IP-Adresse.").arg(site.networkBindAddress);
            return false;
        }
        net.setBindAddress(address);
    }
    // The list is completed before it is handed over, so one bad entry means that no part of it
    // takes effect. An empty list is handed over too.
    QList<QHostAddress> allowed;
    for (const QString& a : site.allowedClients) {
        if (QHostAddress(a).isNull()) {
            *error = QStringLiteral("kx_site.ini, [network] allowed_clients: \"%1\" ist keine IP-Adresse.").arg(a);
            return false;
        }
        allowed << QHostAddress(a);
    }
    net.setAllowedClients(allowed);
    net.setSessionTimeout(site.sessionTimeoutS);
    net.ServerAddress = state.ServerAddress;
    // The video API needs server mode as well as its own switch. Otherwise setVideoApi is still
    // called, with false, and createForVideoApi is not run.
    const bool video = state.VideoApi && link.ServerMode;
    if (video && !SiteSettings::createForVideoApi(state.InstallDir)) {
        *error = QStringLiteral("%1%2 cannot be created").arg(state.InstallDir, QLatin1String(SiteSettingsFileName));
        return false;
    }
    net.setVideoApi(video, site.videoApiUser, site.videoApiPassword);
    // Link and state are given the transport even when no role is set, so that it is in place when
    // the dialog chooses one later. state.Net is a plain pointer, so net must outlive its use
    // there.
    link.setClientTransport(&net);
    state.Net = &net;
    if (!link.ServerMode && !link.ClientMode)
        return true;
    return net.activate(error);
}

// The four references are kept, so their objects must outlive the dialog. The widgets have parents
// and are deleted with it. Texts given here without a language line are design texts that
// loadCaptions replaces on showing.
TTCP_IP::TTCP_IP(ProgramState& state, MatrixLink& link, NetLink& net, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), net_(net), prompts_(prompts) {
    setObjectName(QStringLiteral("TCP_IP"));
    setWindowTitle(state_.text(lang::NetTitle, QStringLiteral("Parameter via TC/IP")));
    setModal(true);

    Panel1 = new QGroupBox(state_.text(lang::NetServerGroup, QStringLiteral("TCP/IP - Server:")), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    RadioButton1 = new QRadioButton(state_.text(lang::NetServer, QStringLiteral("Server")), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(state_.text(lang::NetClient, QStringLiteral("Client")), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit(QStringLiteral("Server"), Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(180);
    auto* roles = new QGridLayout(Panel1);
    roles->addWidget(RadioButton1, 0, 0);
    roles->addWidget(RadioButton2, 1, 0);
    roles->addWidget(Edit1, 1, 1);

    Label2 = new QLabel(QStringLiteral("Number of station"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // FormShow tests the station against the same limits, 1 to 98; the two places have to change
    // together.
    SpinEdit1->setRange(1, 98);
    SpinEdit1->setValue(1);
    Label2->setBuddy(SpinEdit1);

    Panel2 = new QGroupBox(QStringLiteral("Line Number:"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* lines = new QGridLayout(Panel2);
    for (int n = 1; n <= 20; ++n) {
        auto* b = new QRadioButton(QString::number(n), Panel2);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(n + 2));
        lines->addWidget(b, (n - 1) / 5, (n - 1) % 5);
        LineButtons[static_cast<size_t>(n - 1)] = b;
        // Choosing another line toggles two buttons, the old one off and the new one on; only the
        // one going on sets the port.
        connect(b, &QRadioButton::toggled, this, [this, n](bool on) {
            if (on)
                LineButtonClick(n);
        });
    }

    Button2 = new QPushButton(connectCaption(state_), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // With auto-default off here and on the help button, Enter in a field goes to OK and does not
    // connect by accident.
    Button2->setAutoDefault(false);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setMinimumWidth(220);
    Label5->setStyleSheet(QStringLiteral("font-weight: bold;"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Hilfe"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);

    auto* station = new QHBoxLayout;
    station->addWidget(Label2);
    station->addWidget(SpinEdit1);
    station->addStretch();
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(Button2);
    connectRow->addWidget(Label5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(station);
    layout->addWidget(Panel2);
    layout->addLayout(connectRow);
    layout->addWidget(Label4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked and textEdited come from the user alone, not from setChecked or setText.
    // valueChanged of the spin box and toggled of the line buttons also fire when code sets them,
    // which is why FormShow has to mute its own filling.
    connect(RadioButton1, &QRadioButton::clicked, this, &TTCP_IP::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TTCP_IP::RadioButton2Click);
    connect(Edit1, &QLineEdit::textEdited, this, &TTCP_IP::Edit1Change);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TTCP_IP::SpinEdit1Change);
    connect(Button2, &QPushButton::clicked, this, &TTCP_IP::Button2Click);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, &TTCP_IP::HelpBtnClick);

    // These connections last as long as the dialog, so its labels and controls also follow the
    // NetLink while it is hidden.
    connect(&net_, &NetLink::dialogStatus, Label5, &QLabel::setText);
    connect(&net_, &NetLink::clientLabel, Label4, &QLabel::setText);
    connect(&net_, &NetLink::connectionChanged, this, &TTCP_IP::setConnectedControls);
}

// Runs on every showing, so texts loaded after the dialog was built still reach these three
// widgets.
void TTCP_IP::loadCaptions() {
    Panel2->setTitle(state_.text(lang::NetLineNumber, QStringLiteral("Line Number:")));
    Label2->setText(state_.text(lang::NetStationNumber, QStringLiteral("Number of station")));
    HelpBtn->setText(state_.text(lang::HelpCaption, QStringLiteral("Hilfe")));
}

// The fields are filled before the base class handles the event, so the dialog appears with
// current values.
void TTCP_IP::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void TTCP_IP::hideEvent(QHideEvent* e) {
    FormClose();
    QDialog::hideEvent(e);
}

void TTCP_IP::FormShow() {
    loadCaptions();
    // Two guards work together. The blockers silence the four widgets named below; the line
    // buttons are not blocked, so their toggled signal still reaches LineButtonClick, which
    // returns because filling_ is set.
    filling_ = true;
    const QSignalBlocker b1(RadioButton1), b2(RadioButton2), b3(Edit1), b4(SpinEdit1);
    RadioButton1->setChecked(link_.ServerMode);
    RadioButton2->setChecked(link_.ClientMode);
    Edit1->setEnabled(link_.ClientMode);
    // The address the NetLink uses now wins; the one in the program state fills in when that is
    // empty.
    Edit1->setText(net_.ServerAddress.isEmpty() ? state_.ServerAddress : net_.ServerAddress);
    // A port outside 1 to 20 has no button, so the selection stays as it was. The test also keeps
    // the index within the array.
    if (link_.CurrentPort >= 1 && link_.CurrentPort <= 20)
        LineButtons[static_cast<size_t>(link_.CurrentPort - 1)]->setChecked(true);
    if (link_.StationNumber >= 1 && link_.StationNumber <= 98)
        SpinEdit1->setValue(link_.StationNumber);
    // The range starts at 1, so this enables the button again after an earlier showing; the
    // branches below may take that back.
    Button2->setEnabled(SpinEdit1->value() >= 1);
    // The order matters: a server with a client online is handled first, because its button must
    // stay usable, whereas the next branch locks the button when the link is up.
    if (link_.ServerMode && net_.clientConnected()) {
        // The connect button disconnects the client: a session never outlives the operator's will.
        Label4->setText(QStringLiteral("Client:") + net_.ClientAddress + QStringLiteral(" online!"));
        SpinEdit1->setEnabled(false);
        Panel1->setEnabled(false);
        Button2->setEnabled(true);
    } else if (link_.LinkOk && (link_.ServerMode || link_.ClientMode)) {
        Label5->setText(QStringLiteral("St.%1 connected!").arg(link_.StationNumber));
        SpinEdit1->setEnabled(false);
        Panel1->setEnabled(false);
        // This lock remains for a server whose link is up without a client. A client in the same
        // state gets the button back at the end of the method.
        Button2->setEnabled(false);
    } else {
        SpinEdit1->setEnabled(true);
        Panel1->setEnabled(true);
    }
    // The conditional applies to the whole || expression: a link that is up, or a client on this
    // server, gives the disconnect caption. Button2Click later reads its state from this text.
    Button2->setText(link_.LinkOk || (link_.ServerMode && net_.clientConnected()) ? disconnectCaption(state_)
                                                                                  : connectCaption(state_));
    // A connected client disconnects here.
    if (link_.ClientMode && link_.LinkOk)
        Button2->setEnabled(true);
    filling_ = false;
}

// The line is saved once on hiding and not on each click. A port of 0 or less leaves the stored
// record as it is.
void TTCP_IP::FormClose() {
    if (link_.CurrentPort > 0)
        writeRecord(rec::Connection, QString::number(link_.CurrentPort));
}

// Opens the settings file anew for each record. A failed write is reported to the user, but the
// value already set in memory stays in force for this run.
void TTCP_IP::writeRecord(int record, const QString& text) {
    SettingsFile ini(state_.settingsPath());
    if (ini.write(record, stringToSettingsText(text)) == SettingsFile::WriteResult::Failed)
        prompts_.message(this, ini.lastError());
}

void TTCP_IP::RadioButton1Click() {
    if (filling_)
        return;
    link_.setNetworkRole(true, false);
    Edit1->setEnabled(false);
    link_.ui().setStatusText(QStringLiteral(" Server !"));
    // Both records are written on each change so that they never name two roles. The active role
    // holds its word, the other one just a number: 18 in the client record here, 17 in the server
    // record when the client is chosen.
    writeRecord(rec::ServerRole, QStringLiteral("SERVER"));
    writeRecord(rec::ClientRole, QStringLiteral("18"));
}

void TTCP_IP::RadioButton2Click() {
    if (filling_)
        return;
    link_.setNetworkRole(false, true);
    Edit1->setEnabled(true);
    link_.ui().setStatusText(QStringLiteral(" Client !"));
    writeRecord(rec::ServerRole, QStringLiteral("17"));
    writeRecord(rec::ClientRole, QStringLiteral("CLIENT"));
}

// Runs with every keystroke. Memory keeps the full text, while the record gets at most
// SettingsMaxText characters.
void TTCP_IP::Edit1Change(const QString& text) {
    if (filling_)
        return;
    state_.ServerAddress = text;
    net_.ServerAddress = text;
    writeRecord(rec::ServerAddress, text.left(SettingsMaxText));
}

// The station changes in the link alone; no settings record is written for it here.
void TTCP_IP::SpinEdit1Change(int value) {
    if (filling_)
        return;
    link_.StationNumber = value;
    Button2->setEnabled(value >= 1);
}

void TTCP_IP::LineButtonClick(int port) {
    if (filling_)
        return;
    link_.CurrentPort = port;
}

// Called by the NetLink's connectionChanged signal. Station and line are locked while connected,
// since both describe the connection in use; after a disconnect the button is freed again,
// whatever FormShow had set.
void TTCP_IP::setConnectedControls(bool connected) {
    SpinEdit1->setEnabled(!connected);
    Panel2->setEnabled(!connected);
    Button2->setText(connected ? disconnectCaption(state_) : connectCaption(state_));
    if (!connected)
        Button2->setEnabled(SpinEdit1->value() >= 1);
}

// A click during a running link operation is dropped. After that check no path returns early, so
// the wait cursor set here is taken off again at the end.
void TTCP_IP::Button2Click() {
    if (link_.operationInProgress())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (link_.StationNumber < 1)
        link_.StationNumber = SpinEdit1->value();
    if (link_.ClientMode) {
        // The caption is the state of the toggle, so it must be compared with the text the same
        // function gives. It is changed before the call, and a connectionChanged signal raised
        // during the call can still correct it.
        if (Button2->text() == connectCaption(state_)) {
            Button2->setText(disconnectCaption(state_));
            // After "Server down!" the address is taken again from the field.
            if (net_.ServerAddress.isEmpty())
                net_.ServerAddress = Edit1->text();
            net_.clientConnect();
        } else {
            Button2->setText(connectCaption(state_));
            SpinEdit1->setEnabled(true);
            net_.clientDisconnect();
        }
    } else if (link_.ServerMode) {
        // A connected client always means disconnect. Without one, the disconnect caption counts
        // only while the link is up: if the caption still says "Disconnect!" but LinkOk is false,
        // the click connects again.
        if (!net_.clientConnected() && (Button2->text() != disconnectCaption(state_) || !link_.LinkOk)) {
            Button2->setText(disconnectCaption(state_));
            // The caption was changed in advance, so a failed start has to put it back.
            if (!net_.serverConnect())
                Button2->setText(connectCaption(state_));
        } else {
            net_.serverDisconnect();
            Button2->setText(connectCaption(state_));
        }
    }
    QApplication::restoreOverrideCursor();
}

void TTCP_IP::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(QStringLiteral("tcpip.html"), &error))
        prompts_.message(this, error);
}

}  // namespace kx
