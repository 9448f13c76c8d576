// TTCP_IP ("Parameter via TC/IP"): the network dialog of server and client copies. It sets the
// role (settings records 17 and 18), the server's address (record 19), the line and station,
// and connects or disconnects. Created at start, it lives for the whole run.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx {

class NetLink;

// Sets the port of server and client copies up from kx_site.ini ([network] port, bind_address,
// allowed_clients; [videoapi] user, password) and, in server or client mode, binds it.
// False with the reason when the role cannot work on this machine.
bool startNetworkRole(ProgramState& state, MatrixLink& link, NetLink& net, QString* error);

class TTCP_IP : public QDialog {
    Q_OBJECT
public:
    TTCP_IP(ProgramState& state, MatrixLink& link, NetLink& net, UserPrompts& prompts, QWidget* parent = nullptr);

    // Handlers
    void FormShow();
    void FormClose();
    void RadioButton1Click();  // Server
    void RadioButton2Click();  // Client
    void Edit1Change(const QString& text);
    void SpinEdit1Change(int value);
    void LineButtonClick(int port);
    void Button2Click();
    void HelpBtnClick();
    // Captions from the language text file.
    void loadCaptions();

    QGroupBox* Panel1;  // "TCP/IP - Server:"
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* Edit1;
    QLabel* Label2;  // "Number of station"
    QSpinBox* SpinEdit1;
    QGroupBox* Panel2;  // "Line Number:"
    std::array<QRadioButton*, 20> LineButtons{};  // RadioButton3..RadioButton22: COM 1..20
    QPushButton* Button2;
    QLabel* Label4;  // connected client
    QLabel* Label5;  // connection state
    QPushButton* HelpBtn;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void writeRecord(int record, const QString& text);
    void setConnectedControls(bool connected);

    ProgramState& state_;
    MatrixLink& link_;
    NetLink& net_;
    UserPrompts& prompts_;
    bool filling_ = false;
};

}  // namespace kx
