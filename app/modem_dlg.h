// TModem_dlg1: remote parametrization through a modem (test, phone book, dialling, hanging
// up, callback, the matrix's password), and TMOD_RX_Dlg, the connection monitor that shows
// what the modem says while a call is set up and performs the login.
#pragma once

#include "editors/editor_support.h"
#include "link/modem_session.h"
#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QElapsedTimer>
#include <QTimer>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace kx {

class ClickLabel;
class SettingsFile;

// The phone book in the settings file: records from 17 on holding "name:number".
struct PhoneBookEntry {
    int record = 0;
    QByteArray name;
    QByteArray number;
};
std::vector<PhoneBookEntry> readPhoneBook(const SettingsFile& file);
enum class PhoneBookResult { Done, DuplicateName, NotFound, Failed };
// Adds name:number (cut to 30 characters) in the first free slot from record 17 on, or at the
// end of the file. A name already in the book is refused.
PhoneBookResult addPhoneBookEntry(SettingsFile& file, const QByteArray& name, const QByteArray& number);
// Overwrites the entry of that name with four blanks (a free slot).
PhoneBookResult deletePhoneBookEntry(SettingsFile& file, const QByteArray& name);

class TMOD_RX_Dlg : public FormDialog {
    Q_OBJECT
public:
    TMOD_RX_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TMOD_RX_Dlg() override;

    void FormShow() override;
    void Timer1Timer();    // every 100 ms: what the modem sent
    void Button1Click();   // the login
    void BitBtn1Click();   // "Abbruch"
    bool loggedIn() const { return loggedIn_; }

    QListWidget* ListBox1;
    QLineEdit* Edit1;      // the password, hidden
    QPushButton* Button1;  // "TARVOLEN testen !"
    QPushButton* BitBtn1;  // "Abbruch"

protected:
    void done(int r) override;

private:
    void addLine(const QString& line);

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    QTimer timer_;
    ModemLineCollector collector_;
    bool loginRunning_ = false;
    bool closeDue_ = false;
    bool loggedIn_ = false;
};

class TModem_dlg1 : public FormDialog {
    Q_OBJECT
public:
    TModem_dlg1(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormShow() override;
    void Timer1Timer();
    void ComClick(int port);
    void BitBtn4Click();   // "Modem testen !"
    void BitBtn2Click();   // "wählen !"
    void BitBtn3Click();   // "Auflegen !"
    void BitBtn1Click();   // "Auf Rückruf warten !"
    void BitBtn5Click();   // "In die Anlage laden"
    void BitBtn6Click();   // "Eintragen !"
    void BitBtn7Click();   // "Löschen !"
    void ListBox1Click(QListWidgetItem* item);

    QLineEdit* Edit2;      // system telephone number
    QLineEdit* Edit6;      // station name
    QListWidget* ListBox1;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QRadioButton* RadioButton1;  // COM 1 .. COM 4
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;  // tone (the PC's modem)
    QRadioButton* RadioButton6;  // pulse
    QPushButton* BitBtn4;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* Edit1;            // callback number
    QRadioButton* RadioButton7;  // pulse (the matrix's modem)
    QRadioButton* RadioButton8;  // tone
    QPushButton* BitBtn1;
    QLineEdit* Edit3;            // password
    QLineEdit* Edit5;            // its confirmation
    QPushButton* BitBtn5;
    QLineEdit* Edit4;            // hidden display
    ClickLabel* Label1;          // "Parametrierung QRV"
    ClickLabel* Label2;          // "Anlagen-Rufnummer:"
    QPushButton* HelpBtn;        // the page "fernparametrierung_modem.html"

    // Opens the connection monitor (tests replace the dialog run through the prompts).
    void openMonitor();

private:
    QRadioButton* comButton(int port) const;
    int selectedPort() const;
    void fillPhoneBook();
    void showCallbackNumber();
    // A block write for the dialog's own buttons; false (with a message) when it failed.
    bool write(int address, const QByteArray& hex, bool command = false);
    void showHidden(const QString& text);
    QString settingsPath() const { return state_.settingsPath(); }

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    QTimer timer_;
    bool wasConnected_ = false;
};

}  // namespace kx
