#include "app/tcp_form.h"

#include "common/language_lines.h"

#include "link/net_link.h"
#include "link/udp_link.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

TTCP_Form::TTCP_Form(ProgramState& state, UdpLink& udp, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), udp_(udp), prompts_(prompts) {
    setObjectName(QStringLiteral("TCP_Form"));
    setWindowTitle(QStringLiteral("TCP_Form"));
    setModal(false);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListBox1->setMinimumSize(600, 240);
    Label1 = new QLabel(QStringLiteral("-"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::StyledPanel);
    Button2 = new QPushButton(state_.text(lang::NetFormClear, QStringLiteral("Clear !")), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    Button3 = new QPushButton(state_.text(lang::NetFormBase, QStringLiteral("Basis !")), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    Button3->setEnabled(false);
    Button1 = new QPushButton(state_.text(lang::NetFormWait, QStringLiteral("Warten !")), this);
    Button1->setToolTip(QStringLiteral("5 s"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &TTCP_Form::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TTCP_Form::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TTCP_Form::Button1Click);
    connect(&udp_, &UdpLink::datagramListed, this, &TTCP_Form::addLine);
    connect(&udp_, &UdpLink::readReported, Label1, &QLabel::setText);
}

void TTCP_Form::FormCreate() {
    const QString text = state_.Site.udpBindAddress;
    if (text.isEmpty())
        return;
    QHostAddress address;
    if (!address.setAddress(text)) {
        prompts_.message(parentWidget(), state_.text(lang::MsgUdpBindAddress,
                                                     QString::fromUtf8("kx_site.ini, [udp] bind_address: \"%1\" ist keine "
                                                                       "IP-Adresse; die UDP-Ports 9000/9001 gelten für alle Adressen."))
                                             .arg(text));
        return;
    }
    udp_.setBindAddress(address);
}

void TTCP_Form::showEvent(QShowEvent* e) {
    // Built anew at each show because the bind address and the matrix address may be set after
    // construction. The second part appears just while an attached server/client link is active.
    Label2->setText(QStringLiteral("UDP %1 : 9000 / 9001   ->   %2")
                        .arg(udp_.bindAddress().toString(), state_.MatrixIp) +
                    (net_ && net_->active() ? QStringLiteral("      UDP %1 : %2").arg(net_->bindAddress().toString()).arg(net_->port())
                                            : QString()));
    QDialog::showEvent(e);
}

void TTCP_Form::Button2Click() { ListBox1->clear(); }

// Call it once per link: a second call would connect the signals again and list each datagram
// twice. The pointer is kept, so the link must stay alive while the form can use it.
void TTCP_Form::attachNetwork(NetLink& net) {
    net_ = &net;
    Button3->setEnabled(true);
    connect(&net, &NetLink::datagramListed, this, [this](const QString& line) { addLine(QStringLiteral("101: ") + line); });
    connect(&net, &NetLink::readReported, Label1, &QLabel::setText);
}

void TTCP_Form::Button3Click() {
    if (net_)
        net_->Timer2->start();
}

void TTCP_Form::Button1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The local event loop keeps timers, sockets and repainting going for 5000 ms, so datagrams
    // still reach the list. User input is held back until the loop ends.
    QEventLoop wait;
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

void TTCP_Form::addLine(const QString& line) {
    // Trimming comes before adding, so the limit holds afterwards: at 1000 lines row 0 goes, 999
    // remain, and the new line makes 1000. takeItem hands the item over to the caller, hence the
    // delete.
    while (ListBox1->count() >= MaxListLines)
        delete ListBox1->takeItem(0);
    ListBox1->addItem(line);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

}  // namespace kx
