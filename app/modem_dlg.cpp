#include "app/modem_dlg.h"

#include "app/options_dlg.h"
#include "common/language_lines.h"
#include "common/settings_file.h"
#include "link/block_read.h"
#include "link/com_ports.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

// These limits bound both the input fields and the stored record: 10 + 1 for the colon + 18 gives
// at most 29 characters before the cut to SettingsMaxText.
constexpr int MaxNameLength = 10;
constexpr int MaxNumberLength = 18;

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength, bool hidden = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (hidden)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// With autoDefault left on, Qt would let Enter in a line edit press one of these buttons, which
// could dial or write to the matrix unasked.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Qt makes radio buttons exclusive among siblings of one parent, so each independent choice needs
// a container widget of its own as parent.
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

}  // namespace

// --- phone book --------------------------------------------------------------------------

std::vector<PhoneBookEntry> readPhoneBook(const SettingsFile& file) {
    // The text is split at the first colon: "Werk:0123" gives name "Werk" and number "0123". A
    // record without a colon is no entry and is skipped, which is how deleted entries disappear.
    std::vector<PhoneBookEntry> r;
    for (int n : file.phoneBookRecords()) {
        const QByteArray text = file.readText(n);
        const int colon = text.indexOf(':');
        if (colon < 0)
            continue;
        r.push_back({n, text.left(colon), text.mid(colon + 1)});
    }
    return r;
}

// Names are the key of the phone book, so a name already present is refused before anything is
// written. The comparison is exact, including upper and lower case.
PhoneBookResult addPhoneBookEntry(SettingsFile& file, const QByteArray& name, const QByteArray& number) {
    for (const PhoneBookEntry& e : readPhoneBook(file))
        if (e.name == name)
            return PhoneBookResult::DuplicateName;
    const QByteArray text = (name.left(MaxNameLength) + ':' + number.left(MaxNumberLength)).left(SettingsMaxText);
    return file.write(file.phoneBookFreeSlot(), text) == SettingsFile::WriteResult::Written ? PhoneBookResult::Done
                                                                                            : PhoneBookResult::Failed;
}

// The record is overwritten with four blanks. Without a colon it no longer counts as an entry for
// readPhoneBook, while the other records keep their numbers.
PhoneBookResult deletePhoneBookEntry(SettingsFile& file, const QByteArray& name) {
    for (const PhoneBookEntry& e : readPhoneBook(file))
        if (e.name == name)
            return file.write(e.record, "    ") == SettingsFile::WriteResult::Written ? PhoneBookResult::Done
                                                                                        : PhoneBookResult::Failed;
    return PhoneBookResult::NotFound;
}

// --- connection monitor ------------------------------------------------------------------

TMOD_RX_Dlg::TMOD_RX_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("MOD_RX_Dlg"), parent), state_(state), link_(link), prompts_(prompts) {
    setWindowTitle(text(lang::ModemRxTitle, "Verbindungsaufbau !"));
    // The monitor has no OK: it ends through the abort button, by closing the window, or by itself
    // after a login attempt.
    OKBtn->hide();
    auto* listLabel = new QLabel(text(lang::ModemRxList, "Meldungen vom Modem:"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumSize(360, 200);
    auto* pwLabel = new QLabel(text(lang::ModemRxPassword, "Bitte Anlagen-Passwort eingeben :"), this);
    Edit1 = lineEdit(this, "Edit1", 6, true);
    Button1 = pushButton(this, "Button1", text(lang::ModemRxTest, "TARVOLEN testen !"));
    // Stays off until addLine sees a CONNECT line, since a login needs a connection.
    Button1->setEnabled(false);
    BitBtn1 = pushButton(this, "BitBtn1", text(lang::ModemRxAbort, "Abbruch"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(ListBox1);
    auto* pw = new QHBoxLayout;
    pw->addWidget(pwLabel);
    pw->addWidget(Edit1);
    layout->addLayout(pw);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    // Clicking a message removes it; deleting a QListWidgetItem also takes it out of its list.
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { delete item; });
    connect(Button1, &QPushButton::clicked, this, &TMOD_RX_Dlg::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TMOD_RX_Dlg::BitBtn1Click);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &TMOD_RX_Dlg::Timer1Timer);
}

// Releases the link also when the dialog is destroyed without having passed through done().
TMOD_RX_Dlg::~TMOD_RX_Dlg() { link_.TransferBusy = false; }

// The link is claimed before the first tick, so that the polling below starts with TransferBusy
// already set.
void TMOD_RX_Dlg::FormShow() {
    link_.TransferBusy = true;
    timer_.start();
}

// QDialog routes accept(), reject() and the window's close button through here, so the polling
// stops and the link is released whichever way the monitor ends.
void TMOD_RX_Dlg::done(int r) {
    timer_.stop();
    link_.TransferBusy = false;
    FormDialog::done(r);
}

// Shows a modem message and watches for the connection. "CONNECT 9600" enables the login button,
// while "NO CARRIER" is merely listed.
void TMOD_RX_Dlg::addLine(const QString& line) {
    ListBox1->addItem(line);
    ListBox1->scrollToBottom();
    if (!line.startsWith(QLatin1String("CONNECT")))
        return;
    Button1->setEnabled(true);
    // With a password remembered from an earlier login the user need not type anything: the login
    // starts at once, from inside the polling loop of Timer1Timer.
    if (state_.Modem.PasswordKnown)
        Button1Click();
}

void TMOD_RX_Dlg::Timer1Timer() {
    // Bytes that arrive during a login belong to that exchange, and a tick reading them here would
    // take them away from it.
    if (loginRunning_)
        return;
    // Closing waits for a tick of its own because Button1Click can be running inside the loop
    // below, which still uses the dialog's members after it returns. The result is accept() after
    // a failed login too.
    if (closeDue_) {
        accept();
        return;
    }
    const int64_t now = link_.clock().nowMs();
    uint8_t b = 0;
    bool any = false;
    // Takes all waiting bytes in one tick, stamped with the same time. The collector returns an
    // empty string as long as it has no line to show.
    while (!loginRunning_ && link_.pollByte(&b)) {
        any = true;
        const QString line = collector_.feed(b, now);
        if (!line.isEmpty())
            addLine(line);
    }
    // Only a tick that brought no byte asks the collector for a line through idle(), so text still
    // arriving is not cut short.
    if (!any) {
        const QString line = collector_.idle(now);
        if (!line.isEmpty())
            addLine(line);
    }
}

// Runs one login attempt, started by the button or by addLine. closeDue_ blocks a second attempt
// in the time before the monitor closes.
void TMOD_RX_Dlg::Button1Click() {
    if (loginRunning_ || closeDue_)
        return;
    QByteArray password = Edit1->text().toLatin1();
    // A typed password wins over the remembered one; the latter steps in only when the field is
    // empty.
    if (password.isEmpty() && state_.Modem.PasswordKnown)
        password = state_.Modem.Password;
    // Either nothing or exactly 6 characters may be sent: 5 characters end here with a message,
    // and the monitor stays open for another try. Empty means a matrix without a password.
    if (!password.isEmpty() && password.size() != 6) {
        prompts_.message(this, text(lang::ModemRxSixChars,
                                    "Bitte genau 6 Zeichen eingeben ! ( Oder nichts, wenn kein Passwort in der Anlage )"));
        return;
    }
    // Set for the length of the exchange, it keeps the tick, the abort button and a second login
    // away from the link.
    loginRunning_ = true;
    bool ok = false;
    {
        WaitCursor wait;
        ok = ModemSession(link_).login(password);
    }
    loginRunning_ = false;
    Edit1->clear();
    // The password is kept only after the matrix accepted it, so later connections can log in by
    // themselves. PasswordKnown is also set for an empty password. ReloadCallbackNumber tells the
    // modem dialog to read the number from the matrix on its next tick.
    if (ok) {
        state_.Modem.Password = password;
        state_.Modem.PasswordKnown = true;
        state_.Modem.ReloadCallbackNumber = true;
        loggedIn_ = true;
        prompts_.message(this, text(lang::ModemRxLoginOk, "Passwort ok ! TARVOLEN online !"));
    } else {
        prompts_.message(this, text(lang::ModemRxLoginFailed, "Passwort falsch ! Bitte erneut anwählen !"));
    }
    // The monitor closes itself on its next tick.
    closeDue_ = true;
}

// An abort is ignored during a login and otherwise needs confirmation; reject() then leads through
// done(), which frees the link.
void TMOD_RX_Dlg::BitBtn1Click() {
    if (loginRunning_)
        return;
    if (prompts_.yesNo(this, text(lang::ModemRxAbortQuestion, "Wollen Sie den Verbindungsaufbau wirklich abbrechen ?")))
        reject();
}

// --- modem dialog ------------------------------------------------------------------------

TModem_dlg1::TModem_dlg1(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("Modem_dlg1"), parent), state_(state), link_(link), prompts_(prompts) {
    setWindowTitle(text(lang::ModemTitle, "Fernparametrierung"));

    // The PC's modem: port, dialling, test, dial, hang up.
    auto* pc = new QGroupBox(text(lang::ModemPcGroup, "Modem des PCs"), this);
    auto* ports = new QWidget(pc);
    RadioButton1 = radio(ports, "RadioButton1", QStringLiteral("COM 1"));
    RadioButton2 = radio(ports, "RadioButton2", QStringLiteral("COM 2"));
    RadioButton3 = radio(ports, "RadioButton3", QStringLiteral("COM 3"));
    RadioButton4 = radio(ports, "RadioButton4", QStringLiteral("COM 4"));
    auto* portRow = new QHBoxLayout(ports);
    portRow->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        portRow->addWidget(r);
    auto* dialling = new QWidget(pc);
    RadioButton5 = radio(dialling, "RadioButton5", text(lang::ModemTone, "Tonwahl"));
    RadioButton6 = radio(dialling, "RadioButton6", text(lang::ModemPulse, "Impulswahl"));
    auto* dialRow = new QHBoxLayout(dialling);
    dialRow->setContentsMargins(0, 0, 0, 0);
    dialRow->addWidget(RadioButton5);
    dialRow->addWidget(RadioButton6);
    dialRow->addStretch();
    BitBtn4 = pushButton(pc, "BitBtn4", text(lang::ModemTest, "Modem testen !"));
    BitBtn2 = pushButton(pc, "BitBtn2", text(lang::ModemDial, "wählen !"));
    BitBtn3 = pushButton(pc, "BitBtn3", text(lang::ModemHangUp, "Auflegen !"));
    auto* pcLayout = new QVBoxLayout(pc);
    pcLayout->addWidget(ports);
    pcLayout->addWidget(dialling);
    auto* pcButtons = new QHBoxLayout;
    pcButtons->addWidget(BitBtn4);
    pcButtons->addWidget(BitBtn2);
    pcButtons->addWidget(BitBtn3);
    pcLayout->addLayout(pcButtons);

    // The phone book.
    auto* book = new QGroupBox(text(lang::ModemListLabel, "Anlagen - Liste"), this);
    Label2 = new ClickLabel(text(lang::ModemNumberLabel, "Anlagen-Rufnummer:"), book);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = lineEdit(book, "Edit2", MaxNumberLength);
    auto* nameLabel = new QLabel(text(lang::ModemNameLabel, "Anlagen-Bezeichnung:"), book);
    Edit6 = lineEdit(book, "Edit6", MaxNameLength);
    ListBox1 = new QListWidget(book);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSortingEnabled(true);
    ListBox1->setMinimumHeight(120);
    BitBtn6 = pushButton(book, "BitBtn6", text(lang::ModemEnter, "Eintragen !"));
    BitBtn7 = pushButton(book, "BitBtn7", text(lang::ModemDelete, "Löschen !"));
    auto* bookLayout = new QGridLayout(book);
    bookLayout->addWidget(Label2, 0, 0);
    bookLayout->addWidget(Edit2, 0, 1);
    bookLayout->addWidget(nameLabel, 1, 0);
    bookLayout->addWidget(Edit6, 1, 1);
    bookLayout->addWidget(ListBox1, 2, 0, 1, 2);
    auto* bookButtons = new QHBoxLayout;
    bookButtons->addWidget(BitBtn6);
    bookButtons->addWidget(BitBtn7);
    bookLayout->addLayout(bookButtons, 3, 0, 1, 2);

    // The matrix's modem: callback number and password.
    auto* matrix = new QGroupBox(text(lang::ModemSystemGroup, "Modem der Anlage"), this);
    auto* cbLabel = new QLabel(text(lang::ModemCallbackLabel, "Rückrufnummer:"), matrix);
    Edit1 = lineEdit(matrix, "Edit1", 24);
    Edit1->setPlaceholderText(text(lang::ModemNoConnection, "Keine Verbindung !"));
    auto* cbDialling = new QWidget(matrix);
    RadioButton7 = radio(cbDialling, "RadioButton7", text(lang::ModemPulse, "Impulswahl"));
    RadioButton8 = radio(cbDialling, "RadioButton8", text(lang::ModemTone, "Tonwahl"));
    auto* cbRow = new QHBoxLayout(cbDialling);
    cbRow->setContentsMargins(0, 0, 0, 0);
    cbRow->addWidget(RadioButton7);
    cbRow->addWidget(RadioButton8);
    cbRow->addStretch();
    RadioButton7->setChecked(true);
    BitBtn1 = pushButton(matrix, "BitBtn1", text(lang::ModemWaitCallback, "Auf Rückruf warten !"));
    auto* pwLabel = new QLabel(text(lang::ModemPasswordLabel, "Anlagen-Passwort:"), matrix);
    Edit3 = lineEdit(matrix, "Edit3", 6, true);
    auto* confLabel = new QLabel(text(lang::ModemConfirmLabel, "Vergleich:"), matrix);
    Edit5 = lineEdit(matrix, "Edit5", 6, true);
    BitBtn5 = pushButton(matrix, "BitBtn5", text(lang::ModemStore, "In die Anlage laden"));
    Label1 = new ClickLabel(text(lang::ModemQrv, "Parametrierung QRV"), matrix);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit4 = lineEdit(matrix, "Edit4", 12);
    Edit4->hide();
    auto* mLayout = new QGridLayout(matrix);
    mLayout->addWidget(cbLabel, 0, 0);
    mLayout->addWidget(Edit1, 0, 1);
    mLayout->addWidget(cbDialling, 1, 0, 1, 2);
    mLayout->addWidget(BitBtn1, 2, 0, 1, 2);
    mLayout->addWidget(pwLabel, 3, 0);
    mLayout->addWidget(Edit3, 3, 1);
    mLayout->addWidget(confLabel, 4, 0);
    mLayout->addWidget(Edit5, 4, 1);
    mLayout->addWidget(BitBtn5, 5, 0, 1, 2);
    mLayout->addWidget(Label1, 6, 0);
    mLayout->addWidget(Edit4, 6, 1);
    mLayout->setRowStretch(7, 1);
    mLayout->setColumnStretch(1, 1);
    Edit1->setMinimumWidth(170);
    for (QLineEdit* e : {Edit3, Edit5, Edit4})
        e->setMinimumWidth(90);

    OKBtn->setText(QStringLiteral("OK"));
    HelpBtn = pushButton(this, "HelpBtn", text(lang::HelpCaption, "Hilfe"));
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        QString error;
        if (!state_.Help.start(QStringLiteral("fernparametrierung_modem.html"), &error))
            prompts_.message(this, error);
    });
    auto* grid = new QGridLayout(this);
    grid->addWidget(pc, 0, 0);
    grid->addWidget(book, 1, 0);
    grid->addWidget(matrix, 0, 1, 2, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(HelpBtn);
    grid->addLayout(row, 2, 0, 1, 2);

    int port = 1;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        connect(r, &QRadioButton::clicked, this, [this, port] { ComClick(port); });
        ++port;
    }
    connect(BitBtn4, &QPushButton::clicked, this, &TModem_dlg1::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TModem_dlg1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TModem_dlg1::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TModem_dlg1::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TModem_dlg1::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TModem_dlg1::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TModem_dlg1::BitBtn7Click);
    connect(ListBox1, &QListWidget::itemClicked, this, &TModem_dlg1::ListBox1Click);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Label1, &ClickLabel::clicked, this, [this] {
        if (link_.operationInProgress())
            return;
        bool ok = false;
        const QByteArray counter = readMatrixBytes(link_, CallbackCounterAddr, 1, 1, &ok);
        if (ok)
            showHidden(QString::number(static_cast<uint8_t>(counter[0])));
        else
            Edit4->hide();  // a failed read shows no value
    });
    connect(Label2, &ClickLabel::doubleClicked, this, [this] { showHidden(QString::number(link_.PollInterval)); });
    connect(Edit4, &QLineEdit::textEdited, Edit4, &QWidget::hide);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TModem_dlg1::Timer1Timer);
}

// Gives null for a port outside 1 to 4, which FormShow relies on to leave the buttons alone when
// no port is chosen.
QRadioButton* TModem_dlg1::comButton(int port) const {
    switch (port) {
    case 1: return RadioButton1;
    case 2: return RadioButton2;
    case 3: return RadioButton3;
    case 4: return RadioButton4;
    default: return nullptr;
    }
}

// Returns 0 when no port is checked, and callers treat that as nothing to test.
int TModem_dlg1::selectedPort() const {
    for (int n = 1; n <= 4; ++n)
        if (comButton(n)->isChecked())
            return n;
    return 0;
}

void TModem_dlg1::showHidden(const QString& value) {
    Edit4->setText(value);
    Edit4->show();
}

void TModem_dlg1::showCallbackNumber() {
    if (link_.LinkOk) {
        if (link_.operationInProgress())
            return;
        bool ok = false;
        const QByteArray command = readMatrixBytes(link_, CallbackCommandAddr, CallbackCommandSize, 1, &ok);
        if (!ok) {
            // Nothing from a failed read is shown as the matrix's number.
            Edit1->clear();
            return;
        }
        QByteArray number;
        bool pulse = false;
        if (ModemSession::storedCallback(command, &number, &pulse)) {
            Edit1->setText(QString::fromLatin1(number));
            (pulse ? RadioButton7 : RadioButton8)->setChecked(true);
            return;
        }
    }
    // The dial string kept in the settings file ("ATDP"/"ATDT" and the number); record 14
    // holds the line format instead when no callback was ever stored.
    const QByteArray dialString = SettingsFile(settingsPath()).readText(rec::LineFormat);
    if (dialString.startsWith("ATD") && dialString.size() >= 4) {
        Edit1->setText(QString::fromLatin1(dialString.mid(4)));
        (dialString[3] == 'P' ? RadioButton7 : RadioButton8)->setChecked(true);
    }
}

void TModem_dlg1::fillPhoneBook() {
    ListBox1->clear();
    for (const PhoneBookEntry& e : readPhoneBook(SettingsFile(settingsPath())))
        ListBox1->addItem(QString::fromLatin1(e.name));
}

void TModem_dlg1::FormShow() {
    // While the PIN lock is engaged the dialog cannot be confirmed with OK.
    OKBtn->setEnabled(!state_.PinLockEngaged);
    showCallbackNumber();
    Edit2->setText(QString::fromLatin1(state_.Modem.SystemNumber));
    RadioButton6->setChecked(true);
    if (link_.ModemInstalled && comButton(link_.CurrentPort))
        comButton(link_.CurrentPort)->setChecked(true);
    BitBtn4->setEnabled(selectedPort() > 0);
    fillPhoneBook();
    // Sets the buttons at once instead of a second after the dialog appears. It comes after the
    // port selection because it reads the checked port and may clear it.
    Timer1Timer();
    timer_.start();
}

// Derives the enabled buttons from the shared state, each second and after each operation. While
// the link is busy it changes nothing, so the buttons keep their last setting.
void TModem_dlg1::Timer1Timer() {
    if (link_.operationInProgress())
        return;
    ModemState& s = state_.Modem;
    if (link_.SlowLinkActive && !link_.LinkOk)
        link_.SlowLinkActive = false;  // the connection was found down
    const bool connected = link_.SlowLinkActive;
    BitBtn3->setEnabled(s.ModemAnswered || connected);
    BitBtn5->setEnabled(s.PasswordKnown || connected);
    if (connected) {
        // Arming a callback needs a live connection and dialling needs its absence, so the two
        // buttons are not enabled together here.
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(false);
    } else {
        BitBtn4->setEnabled(selectedPort() > 0);
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(s.ModemAnswered);
    }
    // The request is used up before the read, so one login causes one reload and not one on every
    // tick.
    if (connected && s.ReloadCallbackNumber) {
        s.ReloadCallbackNumber = false;
        showCallbackNumber();
    }
    if (link_.CurrentPort < 1 || link_.CurrentPort > 4) {
        for (int n = 1; n <= 4; ++n) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity is lifted for the moment of clearing.
            comButton(n)->setAutoExclusive(false);
            comButton(n)->setChecked(false);
            comButton(n)->setAutoExclusive(true);
        }
        BitBtn4->setEnabled(false);
    }
}

void TModem_dlg1::ComClick(int port) {
    if (link_.operationInProgress())
        return;
    link_.ClosePort();
    link_.CurrentPort = port;
    link_.BaudCode = 192;
    if (link_.OpenPort(port) != port) {
        prompts_.message(this, text(lang::ModemNoCom, "NO COM %1!").arg(port) + QLatin1Char('\n') +
                                   text(lang::NoComDevice, "Gerät: %1")
                                       .arg(QDir::toNativeSeparators(comPortDeviceName(state_.InstallDir, port))));
        link_.ClosePort();
        link_.CurrentPort = 0;
        link_.OfflineMode = true;
    }
    Timer1Timer();
}

void TModem_dlg1::BitBtn4Click() {
    if (link_.operationInProgress())
        return;
    ModemSession::TestResult result;
    {
        // The inner block ends the wait cursor before a message box asks for the user's attention.
        WaitCursor wait;
        result = ModemSession(link_).testModem(state_.Modem);
    }
    switch (result) {
    case ModemSession::TestResult::Answering:
        BitBtn2->setEnabled(true);
        prompts_.message(this, text(lang::ModemFound, "Modem an COM %1 ok!").arg(link_.CurrentPort));
        break;
    case ModemSession::TestResult::Online:
        prompts_.message(this, text(lang::ModemOnline, "Modem ist ONLINE !"));
        break;
    case ModemSession::TestResult::NoModem:
        prompts_.message(this, text(lang::ModemNone, "Kein Modem erkannt!"));
        break;
    }
    Timer1Timer();
}

void TModem_dlg1::openMonitor() {
    // The monitor lives only for this call, and its destructor releases the link. The refresh
    // afterwards picks up at once what a login left in state_.Modem.
    TMOD_RX_Dlg monitor(state_, link_, prompts_, this);
    prompts_.runDialog(monitor);
    Timer1Timer();
}

void TModem_dlg1::BitBtn2Click() {
    if (link_.operationInProgress())
        return;
    // Kept in the shared state, so the next FormShow offers the number dialled last.
    state_.Modem.SystemNumber = Edit2->text().toLatin1();
    {
        WaitCursor wait;
        ModemSession(link_).dial(state_.Modem.SystemNumber, RadioButton6->isChecked());
    }
    // Dialling is off while the monitor is open; the refresh at the end of openMonitor decides
    // anew.
    BitBtn2->setEnabled(false);
    openMonitor();
}

void TModem_dlg1::BitBtn3Click() {
    if (link_.operationInProgress())
        return;
    {
        WaitCursor wait;
        ModemSession(link_).hangUp(state_.Modem);
    }
    link_.TransferBusy = false;
    BitBtn2->setEnabled(true);
    Timer1Timer();
}

bool TModem_dlg1::write(int address, const QByteArray& hex, bool command) {
    // A command the matrix executes (the callback timing arms the callback) goes out once.
    if (command)
        link_.WriteMatrixCommand(address, hex, 1);
    else
        link_.WriteMatrixBlock(address, hex, 1);
    if (!link_.BlockFailed)
        return true;
    prompts_.message(this, text(lang::ModemTransferFailed,
                                "Übertragung zur Anlage fehlgeschlagen. Nichts weiter wurde geschrieben."));
    return false;
}

void TModem_dlg1::BitBtn1Click() {
    if (link_.operationInProgress())
        return;
    const bool connected = link_.SlowLinkActive;
    const bool pulse = RadioButton7->isChecked();
    const QByteArray number = Edit1->text().toLatin1();
    bool ok = false;
    const QByteArray counterByte = readMatrixBytes(link_, CallbackCounterAddr, 1, 1, &ok);
    if (!ok) {
        // The timing depends on the counter: nothing is written without it.
        prompts_.message(this, text(lang::MsgEditorReadFailed,
                                    "Die Parameter konnten nicht vollständig aus der Videomatrix gelesen werden. "
                                    "Es wurde nichts geschrieben. Bitte die Verbindung prüfen und den Dialog neu öffnen."));
        return;
    }
    const uint8_t counter = static_cast<uint8_t>(counterByte[0]);
    // The callback is armed only once its command is in the matrix.
    if (!write(CallbackCommandAddr, ModemSession::callbackCommandHex(number, pulse)))
        return;
    if (connected && !write(CallbackTimingAddr, ModemSession::callbackTiming(counter), true))
        return;
    state_.Modem.CallbackArmed = true;
    SettingsFile settings(settingsPath());
    if (settings.exists())
        settings.write(rec::LineFormat, ((pulse ? QByteArray("ATDP") : QByteArray("ATDT")) + number).left(SettingsMaxText));
    {
        WaitCursor wait;
        ModemSession(link_).hangUp(state_.Modem);
    }
    BitBtn2->setEnabled(true);
    link_.TransferBusy = true;
    openMonitor();
}

void TModem_dlg1::BitBtn5Click() {
    if (link_.operationInProgress())
        return;
    const QByteArray password = Edit3->text().toLatin1();
    if (!password.isEmpty() && password.size() != 6) {
        prompts_.message(this, text(lang::ModemSixChars,
                                    "Bitte genau 6 Zeichen eingeben ! ( Oder nichts, wenn kein Passwort gewünscht )"));
        return;
    }
    if (password != Edit5->text().toLatin1()) {
        prompts_.message(this, text(lang::ModemMismatch,
                                    "Passwort und Vergleich nicht identisch ! Bitte nochmals eingeben ! "));
        Edit3->clear();
        Edit5->clear();
        return;
    }
    if (!write(MatrixPasswordAddr, ModemSession::passwordHex(password)))
        return;
    if (password.isEmpty()) {
        state_.Modem.forgetPassword();
    } else {
        state_.Modem.Password = password;
        state_.Modem.PasswordKnown = true;
    }
    // The number is stored as part of the whole callback command (01, "ATDP"/"ATDT", the
    // number from byte 5, CR, 00), so the dial prefix before it and the end after it stay
    // intact; then the dialog shows what the matrix now holds.
    const QByteArray number = Edit1->text().toLatin1();
    if (!number.isEmpty() && write(CallbackCommandAddr, ModemSession::callbackCommandHex(number, RadioButton7->isChecked())))
        showCallbackNumber();
}

void TModem_dlg1::BitBtn6Click() {
    const QByteArray name = Edit6->text().toLatin1();
    // A record without a name could not be picked from the list, so the button does nothing.
    if (name.isEmpty())
        return;
    SettingsFile settings(settingsPath());
    switch (addPhoneBookEntry(settings, name, Edit2->text().toLatin1())) {
    case PhoneBookResult::DuplicateName:
        prompts_.message(this, text(lang::ModemDuplicate, "Anlagenname bitte ändern, ist schon vergeben !"));
        return;
    case PhoneBookResult::Done:
        // The list is extended without rereading the file, and its sorting puts the name in place.
        ListBox1->addItem(QString::fromLatin1(name));
        return;
    // Adding never yields NotFound; the case is listed so that the switch covers each result.
    case PhoneBookResult::NotFound:
    case PhoneBookResult::Failed:
        prompts_.message(this, settings.lastError());
        return;
    }
}

// Deletes by the name in the field, which ListBox1Click fills, and not by the selected row. A name
// missing from the file is no error: matching rows are still removed from the list.
void TModem_dlg1::BitBtn7Click() {
    const QByteArray name = Edit6->text().toLatin1();
    SettingsFile settings(settingsPath());
    if (deletePhoneBookEntry(settings, name) == PhoneBookResult::Failed) {
        prompts_.message(this, settings.lastError());
        return;
    }
    // findItems returns a list of its own, so deleting the items does not disturb the loop.
    for (QListWidgetItem* item : ListBox1->findItems(QString::fromLatin1(name), Qt::MatchExactly))
        delete item;
}

void TModem_dlg1::ListBox1Click(QListWidgetItem* item) {
    if (!item)
        return;
    const QByteArray name = item->text().toLatin1();
    // The row holds only the name, so the number is fetched from the file. If the entry is no
    // longer there, both fields keep their contents.
    for (const PhoneBookEntry& e : readPhoneBook(SettingsFile(settingsPath())))
        if (e.name == name) {
            Edit6->setText(QString::fromLatin1(e.name));
            Edit2->setText(QString::fromLatin1(e.number));
            return;
        }
}

}  // namespace kx
