// TTCP_Form: the network form. It hosts the UDP link to the network matrix (ports 9000 and
// 9001) and the port of server and client copies for the whole run and, shown by a
// double-click on the main window's status line, keeps a list of received datagrams and the
// outcome of the last UDP or client read.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace kx {

class NetLink;
class UdpLink;

class TTCP_Form : public QDialog {
    Q_OBJECT
public:
    // Lines the list keeps; older ones give way.
    static constexpr int MaxListLines = 1000;

    TTCP_Form(ProgramState& state, UdpLink& udp, UserPrompts& prompts, QWidget* parent = nullptr);

    // After start-up: the UDP sockets bind to the installation's address (kx_site.ini,
    // [udp] bind_address). An address that cannot be used is reported; any address is taken.
    void FormCreate();
    void Button2Click();  // empties the list
    // Server and client copies: their datagrams join the list, their reads the label.
    void attachNetwork(NetLink& net);
    void Button3Click();  // "Basis !": starts Timer2
    void Button1Click();  // waits 5 seconds with the wait cursor

    UdpLink& udp() { return udp_; }

    QListWidget* ListBox1;
    QLabel* Label1;  // outcome of the last UDP read
    QLabel* Label2;  // local and matrix addresses
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void addLine(const QString& line);

    ProgramState& state_;
    UdpLink& udp_;
    UserPrompts& prompts_;
    NetLink* net_ = nullptr;
};

}  // namespace kx
