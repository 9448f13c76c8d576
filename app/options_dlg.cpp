/*
 * Builds the program options dialog and applies connection, line settings, interface language and
 * matrix type as soon as they are clicked, so cancelling does not undo them. FormShow fills the
 * controls from the link, the settings file and the matrix's bytes, and guard_ keeps the click
 * handlers idle meanwhile. ConnectionClick reopens the connection and, outside server and client
 * mode, passes a serial port to LinkTest, which stores it only after a successful probe. The
 * matrix's own language byte waits for OKBtnClick. The methods find the radio buttons by fixed
 * numbers in radios_.
 */
#include "app/options_dlg.h"

#include "link/block_read.h"

#include "common/language_lines.h"
#include "link/com_ports.h"
#include "common/settings_file.h"
#include "common/settings_values.h"
#include "ui/bounded_picture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

// The signal goes out before QLabel handles the event, so a directly connected slot must not
// delete the label: it is still used afterwards.
void ClickLabel::mousePressEvent(QMouseEvent* e) {
    emit clicked();
    QLabel::mousePressEvent(e);
}
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    emit doubleClicked();
    QLabel::mouseDoubleClickEvent(e);
}

namespace {

// COM port n -> its radio button number.
int comRadioNumber(int n) {
    // The button numbers have gaps: ports 1 to 4 keep their number, 5 to 9 become 18 to 22 and 10
    // to 20 become 24 to 34. COM 7 gives 18 + 2 = 20. Number 23 in the gap is the 8/1/E format
    // button.
    if (n <= 4)
        return n;
    if (n <= 9)
        return 18 + (n - 5);
    return 24 + (n - 10);
}

// One radio button with the value it stands for: the link's BaudCode in kBauds, the type code
// written to the matrix in kTypes. The radio field is the key into radios_.
struct Choice {
    int radio;
    int value;
    const char* caption;
};
// The value is the baud rate divided by 100, so 9600 is stored as 96 and 38400 as 384.
constexpr Choice kBauds[] = {{8, 24, "2400"}, {12, 48, "4800"}, {13, 96, "9600"}, {14, 192, "19K2"}, {15, 384, "38K4"}};
// The format is compared as a whole string with link_.LineFormat, so it must match to the
// character. The caption reorders it to data bits, stop bits, parity: ",e,8,2" is shown as 8/2/E.
constexpr struct {
    int radio;
    const char* format;
    const char* caption;
} kFormats[] = {{16, ",e,8,2", "8/2/E"}, {17, ",n,8,1", "8/1/N"}, {23, ",e,8,1", "8/1/E"}};
constexpr struct {
    int radio;
    const char* keyword;
    const char* caption;
    const char* matrixByte;  // language of the matrix's own texts; nullptr writes nothing
    const char* missingMessage;
} kLanguages[] = {
    {6, "deutsch", "deutsch", "01", "Dieses Sprachenfile ist leider nicht vorhanden !"},
    {7, "englisch", "english", "00", "Sorry, this textfile doesn´t exist !"},
    {9, "spanisch", "español", "02", "¡ No hay texto !"},
    {35, "franzoes", "francais", nullptr, "Excusé, no francais !"},
    {36, "default", "default", nullptr, "Sorry, no such file !"},
};
// Radio numbers and type codes follow no common order, so a button must be found through its row,
// never computed from the code. The rows also set the order on screen.
constexpr Choice kTypes[] = {{37, 0, "TARVOLEN SYS"},    {10, 1, "TARVOLEN 216"},   {11, 2, "TARVOLEN 832"},
                             {38, 3, "TARVOLEN QIV"},    {39, 4, "TARVOLEN QIV II"}, {40, 5, "TARVOLEN SYS II"}};

// Target of the language byte that OKBtnClick writes.
constexpr uint16_t kLanguageByte = mem::SystemBlock + 82;

// The flag picture of a language in the installation directory (drawn by
// data/tools/draw_app_pictures.cpp; "def_flg.bmp" is the installer's own).
QString flagFile(const QByteArray& keyword) {
    if (keyword == "deutsch")
        return QStringLiteral("flag_dt.bmp");
    if (keyword == "englisch")
        return QStringLiteral("flag_eng.bmp");
    if (keyword == "spanisch")
        return QStringLiteral("flag_sp.bmp");
    if (keyword == "franzoes")
        return QStringLiteral("flag_fr.bmp");
    // Any other keyword, an empty one included, gets the default picture.
    return QStringLiteral("def_flg.bmp");
}

}  // namespace

// Creates and connects the controls; the current settings are selected later by FormShow. The
// radio buttons are connected to clicked, which Qt emits for user clicks but not for setChecked,
// so preselecting a button starts no action.
TOpt_Dlg::TOpt_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), prompts_(prompts) {
    setObjectName(QStringLiteral("Opt_Dlg"));
    setWindowTitle(state_.text(lang::OptionsTitle, QStringLiteral("Programm-Optionen")));

    // Connection
    connectionGroup_ = new QGroupBox(this);
    Label1 = new QLabel(state_.text(lang::OptionsLabel1, QStringLiteral("Schnittstelle :")), connectionGroup_);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* connGrid = new QGridLayout(connectionGroup_);
    connGrid->addWidget(Label1, 0, 0, 1, 4);
    auto* connButtons = new QButtonGroup(this);
    for (int n = 1; n <= 20; ++n) {
        QRadioButton* b = addRadio(comRadioNumber(n), QStringLiteral("COM %1").arg(n), connectionGroup_);
        connButtons->addButton(b);
        // Four ports to a row: COM 6 lands in row 1 + 5 / 4 = 2, column 1. The 20 ports fill rows
        // 1 to 5, which leaves row 6 for UDP and row 7 for offline work.
        connGrid->addWidget(b, 1 + (n - 1) / 4, (n - 1) % 4);
        connect(b, &QRadioButton::clicked, this, &TOpt_Dlg::ConnectionClick);
    }
    QRadioButton* udp = addRadio(41, QStringLiteral("UDP/IP Port 9000"), connectionGroup_);
    connButtons->addButton(udp);
    connGrid->addWidget(udp, 6, 0, 1, 2);
    connect(udp, &QRadioButton::clicked, this, &TOpt_Dlg::ConnectionClick);
    Edit1 = new QLineEdit(QString::fromLatin1(defaultMatrixAddress()), connectionGroup_);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(SettingsMaxText);
    connGrid->addWidget(Edit1, 6, 2, 1, 2);
    // textEdited reports typing only, so the setText in FormShow does not write the address back
    // to the settings file.
    connect(Edit1, &QLineEdit::textEdited, this, &TOpt_Dlg::Edit1Change);
    QRadioButton* offline = addRadio(5, state_.text(lang::OptionsOffline, QStringLiteral("Programieren von Disk")),
                                     connectionGroup_);
    connButtons->addButton(offline);
    connGrid->addWidget(offline, 7, 0, 1, 4);
    connGrid->setRowStretch(8, 1);
    connect(offline, &QRadioButton::clicked, this, &TOpt_Dlg::RadioButton5Click);
    // UDP stays locked and its address hidden until FormShow finds MatrixType 4 or Type4Flag set.
    udp->setEnabled(false);
    Edit1->hide();

    // Line settings
    Label3 = new QLabel(state_.text(lang::OptionsLabel3, QStringLiteral("Baudrate / Format :")), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    baudGroup_ = new QGroupBox(this);
    auto* baudLayout = new QVBoxLayout(baudGroup_);
    auto* baudButtons = new QButtonGroup(this);
    for (const Choice& c : kBauds) {
        QRadioButton* b = addRadio(c.radio, QLatin1String(c.caption), baudGroup_);
        baudButtons->addButton(b);
        baudLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &TOpt_Dlg::ConnectionClick);
    }
    formatGroup_ = new QGroupBox(this);
    auto* formatLayout = new QVBoxLayout(formatGroup_);
    auto* formatButtons = new QButtonGroup(this);
    for (const auto& f : kFormats) {
        QRadioButton* b = addRadio(f.radio, QLatin1String(f.caption), formatGroup_);
        formatButtons->addButton(b);
        formatLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &TOpt_Dlg::ConnectionClick);
    }
    formatLayout->addStretch();

    // Language
    languageGroup_ = new QGroupBox(this);
    auto* langLayout = new QGridLayout(languageGroup_);
    auto* langButtons = new QButtonGroup(this);
    int row = 0;
    for (const auto& l : kLanguages) {
        QRadioButton* b = addRadio(l.radio, QString::fromUtf8(l.caption), languageGroup_);
        langButtons->addButton(b);
        langLayout->addWidget(b, row++, 0);
        connect(b, &QRadioButton::clicked, this, [this, b] { LanguageClick(b); });
    }
    flag_ = new ClickLabel(languageGroup_);
    flag_->setObjectName(QStringLiteral("Image1"));
    flag_->setFixedSize(48, 30);
    showFlag(state_.LanguageKeyword);
    langLayout->addWidget(flag_, 0, 1, 2, 1, Qt::AlignTop);
    // The hidden cycle through the three flags of the matrix's own languages.
    connect(flag_, &ClickLabel::doubleClicked, this, [this] {
        static const char* const cycle[] = {"deutsch", "englisch", "spanisch"};
        // The index is raised before use: 1 shows englisch, 2 spanisch, 3 deutsch again. This
        // changes the picture only, not the language in use.
        showFlag(cycle[++flagIndex_ % 3]);
    });
    // "default" is offered only when its text file is installed.
    QRadioButton* def = radios_[36];
    const QString defFile = state_.InstallDir + QStringLiteral("dm_def.txt");
    if (QFileInfo::exists(defFile)) {
        LanguageText t;
        if (t.load(defFile) && !t.line(18).isEmpty())
            def->setText(t.line(18));
        const QString defFlag = state_.InstallDir + QStringLiteral("def_flg.bmp");
        if (QFileInfo::exists(defFlag)) {
            auto* pic = new QLabel(languageGroup_);
            pic->setObjectName(QStringLiteral("DefFlag"));
            pic->setPixmap(QPixmap::fromImage(loadPicture(defFlag)).scaled(48, 30, Qt::KeepAspectRatio));
            // Row 4 is the row of the "default" button, the fifth entry of kLanguages. Reordering
            // that table means moving this picture too.
            langLayout->addWidget(pic, 4, 1);
        }
    } else {
        def->hide();
    }

    // Matrix type
    typeGroup = new QGroupBox(this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    Label5 = new ClickLabel(state_.text(lang::OptionsLabel5, QStringLiteral("Matrix Typ")), typeGroup);
    Label5->setObjectName(QStringLiteral("Label5"));
    typeLayout->addWidget(Label5);
    auto* typeButtons = new QButtonGroup(this);
    for (const Choice& c : kTypes) {
        QRadioButton* b = addRadio(c.radio, QLatin1String(c.caption), typeGroup);
        typeButtons->addButton(b);
        typeLayout->addWidget(b);
        const int code = c.value;
        connect(b, &QRadioButton::clicked, this, [this, code] { MatrixTypeClick(code); });
    }
    typeLayout->addStretch();
    // TARVOLEN SYS II is offered only after a click on the group's caption, or when FormShow reads
    // type 5 from the matrix.
    radios_[40]->hide();
    connect(Label5, &ClickLabel::clicked, this, [this] { radios_[40]->show(); });

    // Information and buttons
    Label2 = new ClickLabel(state_.VersionText, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label6 = new ClickLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setMinimumWidth(320);
    // Both information labels set the same flag, and no method of this dialog clears it again.
    connect(Label2, &ClickLabel::doubleClicked, this, [this] { state_.ServiceMenuUnlocked = true; });
    connect(Label6, &ClickLabel::doubleClicked, this, [this] { state_.ServiceMenuUnlocked = true; });

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              state_.text(lang::CancelCaption, QStringLiteral("Abbruch")), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                              state_.text(lang::HelpCaption, QStringLiteral("Hilfe")), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &TOpt_Dlg::OKBtnClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TOpt_Dlg::HelpBtnClick);

    auto* lineLayout = new QHBoxLayout;
    lineLayout->addWidget(baudGroup_);
    lineLayout->addWidget(formatGroup_);
    auto* right = new QVBoxLayout;
    right->addWidget(Label3);
    right->addLayout(lineLayout);
    right->addWidget(languageGroup_);
    auto* top = new QHBoxLayout;
    top->addWidget(connectionGroup_, 3);
    top->addLayout(right, 2);
    top->addWidget(typeGroup, 2);
    auto* info = new QHBoxLayout;
    info->addWidget(Label2);
    info->addSpacing(16);
    info->addWidget(Label6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(info);
    layout->addLayout(buttons);
    // The window is held at its size hint, so it resizes itself when the address field or a hidden
    // button appears, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A modem connection keeps the port.
    if (link_.SlowLinkActive) {
        for (int n = 1; n <= 20; ++n)
            comButton(n)->setEnabled(false);
        radios_[5]->setEnabled(false);
    }
}

// Creates a radio button and files it in radios_ under its number. Numbers must be unique, since a
// second button with the same one would replace the first in the map. Lookups with radios_[n]
// expect the button to exist; for an unknown number they would insert a null pointer.
QRadioButton* TOpt_Dlg::addRadio(int number, const QString& caption, QWidget* parent) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QStringLiteral("RadioButton%1").arg(number));
    radios_[number] = b;
    return b;
}

// Valid for ports 1 to 20 only: at() throws for a number that was never created, as for port 0.
QRadioButton* TOpt_Dlg::comButton(int n) const { return radios_.at(comRadioNumber(n)); }
// Lookup that tolerates unknown numbers: it returns nullptr and adds nothing to the map.
QRadioButton* TOpt_Dlg::radio(int number) const {
    auto it = radios_.find(number);
    return it == radios_.end() ? nullptr : it->second;
}

// Shows the picture scaled into 48 x 30 with its proportions kept. A picture that cannot be loaded
// leaves the label empty, but the keyword is remembered all the same.
void TOpt_Dlg::showFlag(const QByteArray& keyword) {
    QPixmap pm;
    if (pm.load(state_.InstallDir + flagFile(keyword)))
        flag_->setPixmap(pm.scaled(48, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        flag_->clear();
    flagKeyword_ = keyword;
}

void TOpt_Dlg::setTypeGroupEnabled(bool on) {
    typeGroup->setEnabled(on);
}

bool TOpt_Dlg::matrixWritable() const {
    // Offline without a loaded set there is no parameter memory to write into.
    return !link_.OfflineMode || link_.OfflineImageLoaded;
}

// Opens the settings file anew for each record, so the current path applies. Only a Failed result
// is reported; the callers carry on either way.
void TOpt_Dlg::writeRecord(int n, const QByteArray& text) {
    SettingsFile ini(state_.settingsPath());
    if (ini.write(n, text) == SettingsFile::WriteResult::Failed)
        prompts_.message(this, ini.lastError());
}

void TOpt_Dlg::setVisible(bool visible) {
    // Taken before the base call, because afterwards the dialog is already visible. FormShow
    // therefore runs only on the change from hidden to shown, and a repeated show() does not reset
    // the user's choices.
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (visible && !wasVisible)
        FormShow();
}

void TOpt_Dlg::closeEvent(QCloseEvent* e) {
    link_.TransferBusy = false;
    QDialog::closeEvent(e);
}

// Makes the recorded language the current one: button, texts and flag. An unknown or empty keyword
// changes nothing. CaptionsDue is not raised here, unlike in LanguageClick.
void TOpt_Dlg::checkLanguageOfRecord(const QByteArray& keyword) {
    for (const auto& l : kLanguages) {
        if (keyword == l.keyword) {
            radios_[l.radio]->setChecked(true);
            if (const LanguageInfo* info = findLanguage(keyword))
                state_.selectLanguage(*info);
            showFlag(keyword);
        }
    }
}

void TOpt_Dlg::FormShow() {
    guard_ = true;
    // The type can be chosen only where there is a parameter memory to hold it: over a working
    // link or in a loaded offline set.
    setTypeGroupEnabled(link_.LinkOk || (link_.OfflineMode && link_.OfflineImageLoaded));
    // A client, or a server whose link works, keeps its connection: ports, offline choice, baud
    // rate and format are locked. A server without a working link may still pick a port.
    if (link_.ClientMode || (link_.ServerMode && link_.LinkOk)) {
        for (int n = 1; n <= 20; ++n)
            comButton(n)->setEnabled(false);
        radios_[5]->setEnabled(false);
        baudGroup_->setEnabled(false);
        formatGroup_->setEnabled(false);
    }
    Label2->setText(state_.VersionText);
    // Offline mode takes precedence over a port number that may still be set. The range check
    // protects comButton, which throws outside 1 to 20.
    if (link_.OfflineMode)
        radios_[5]->setChecked(true);
    else if (link_.CurrentPort >= 1 && link_.CurrentPort <= 20)
        comButton(link_.CurrentPort)->setChecked(true);
    else if (link_.CurrentPort == UdpPortNumber)
        radios_[41]->setChecked(true);
    for (const Choice& c : kBauds)
        if (c.value == link_.BaudCode)
            radios_[c.radio]->setChecked(true);
    for (const auto& f : kFormats)
        if (link_.LineFormat == f.format)
            radios_[f.radio]->setChecked(true);
    SettingsFile ini(state_.settingsPath());
    // Without a settings file the language and the address set up by the constructor stay as they
    // are.
    if (ini.exists()) {
        checkLanguageOfRecord(ini.readText(rec::Language));
        Edit1->setText(settingsTextToString(ini.readText(rec::MatrixAddress)));
    }
    // This write has to come before the type is read back below, because the byte read there
    // decides which type button is checked.
    if (link_.UdpMode && link_.Type4Flag && link_.SecondGeneration)
        link_.WriteMatrixBlock(mem::MatrixTypeAddr, "04", 1);
    // A type that could not be read is shown as none: no type button is checked.
    bool typeRead = false;
    const QByteArray typeByte = readMatrixBytes(link_, mem::MatrixTypeAddr, 1, 1, &typeRead);
    // -1 equals no value in kTypes, so an unread type checks no button; an unknown code has the
    // same effect.
    const int type = typeRead ? static_cast<uint8_t>(typeByte[0]) : -1;
    QButtonGroup* typeButtons = radios_[kTypes[0].radio]->group();
    // An exclusive group does not let its checked button be unchecked. Without lifting this for
    // the loop, the previous type would stay marked when the new one is unknown or unread.
    typeButtons->setExclusive(false);
    for (const Choice& c : kTypes)
        radios_[c.radio]->setChecked(c.value == type);
    typeButtons->setExclusive(true);
    if (type == 5)
        radios_[40]->show();
    // Decided by what the link knows about the matrix, not by the type byte just read.
    if (link_.MatrixType == 4 || link_.Type4Flag) {
        radios_[41]->setEnabled(true);
        Edit1->show();
    }
    Label6->setText(link_.OfflineMode ? state_.text(lang::OptionsOfflineLabel, QStringLiteral("Offline:")) : firmwareText());
    // Released last, so that no click handler acts on a half-filled dialog.
    guard_ = false;
}

QString TOpt_Dlg::firmwareText() {
    // Bytes that did not arrive are no firmware: nothing is shown then.
    bool ok = false;
    const QByteArray fw = readMatrixBytes(link_, mem::FirmwareIdent, 5, 1, &ok);
    if (!ok)
        return {};
    const auto byte = [](const QByteArray& b, int i) { return static_cast<uint8_t>(b[i]); };
    const uint8_t day = byte(fw, 0), month = byte(fw, 1), year = byte(fw, 2), variant = byte(fw, 3);
    auto hex = [](uint8_t b) { return QString::fromLatin1(ByteToHex(b)); };
    auto check = [&]() {
        // Over UDP the check shows the first two firmware bytes.
        QByteArray sum = fw.left(2);
        // Over a serial link the two bytes are fetched from 0x7FFE instead. If that read fails,
        // the check is an empty string and the text keeps a bare "Check:$".
        if (!link_.UdpMode) {
            bool sumOk = false;
            sum = readMatrixBytes(link_, 0x7FFE, 2, 1, &sumOk);
            if (!sumOk)
                return QString();
        }
        return hex(byte(sum, 0)) + hex(byte(sum, 1));
    };
    // The date bytes hold their decimal digits as hex, so the limits are hex readings: 49 is 0x31,
    // 18 is 0x12 and 152 is 0x98. Bytes 0x17, 0x09, 0x21 show as 17.09.2021.
    if (day >= 1 && day <= 49 && month >= 1 && month <= 18 && year >= 4 && year <= 152) {
        QString text = QStringLiteral("Firmware: ") + hex(day) + QStringLiteral(".") + hex(month) +
                       QStringLiteral(".20") + hex(year);
        switch (variant) {
        case 0: text += QStringLiteral(" / GMA"); break;
        case 1: text += QStringLiteral(" / WQX"); break;
        case 2: text += QStringLiteral(" / QPX"); break;
        default: text += QStringLiteral("."); break;
        }
        return text + QStringLiteral(" / Check:$") + check() + QStringLiteral(".");
    }
    // Bytes that do not form a plausible date are not shown as one; the check is still given.
    return QStringLiteral(" Check:$") + check();
}

// Serves the port, UDP, baud and format buttons alike. It therefore reads the state of all groups
// instead of asking which button was clicked, and changing only the baud rate also reopens the
// port.
void TOpt_Dlg::ConnectionClick() {
    if (guard_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stays 0 when UDP or offline work is selected; without UDP, 0 sends the link offline below.
    int port = 0;
    for (int n = 1; n <= 20; ++n)
        if (comButton(n)->isChecked())
            port = n;
    if (radios_[41]->isChecked()) {
        // The matrix is reached at the address the dialog shows.
        state_.MatrixIp = Edit1->text();
        link_.useUdp(Edit1->text());
        link_.Type4Flag = true;
        // For UDP the connection record holds the port number 9000, where a serial connection
        // holds 1 to 20. LinkTest is not run on this path, so the record is written without a
        // probe.
        writeRecord(rec::Connection, "9000");
        writeRecord(rec::MatrixAddress, stringToSettingsText(Edit1->text()));
    } else {
        // A port opens again below, with the line settings chosen.
        link_.ClosePort();
        if (port == 0)
            link_.goOffline();
    }
    // Fallback of 19200 baud for the case that no baud button is checked, for example when the
    // stored code is not in kBauds. The line format has no such fallback and keeps its previous
    // value.
    link_.BaudCode = 192;
    for (const Choice& c : kBauds)
        if (radios_[c.radio]->isChecked())
            link_.BaudCode = c.value;
    for (const auto& f : kFormats)
        if (radios_[f.radio]->isChecked())
            link_.LineFormat = f.format;
    if (port >= 1 && port <= 20 && !radios_[41]->isChecked()) {
        if (!link_.useSerial(port)) {
            // Override cursors are stacked, so each way out needs exactly one restore. Here it
            // comes before the message, which would otherwise appear under the wait cursor.
            QApplication::restoreOverrideCursor();
            // The described message, and on the next line the device that was tried.
            prompts_.message(this, QStringLiteral("NO COM %1!").arg(port) + QLatin1Char('\n') +
                                       state_.text(lang::NoComDevice, QStringLiteral("Gerät: %1"))
                                           .arg(QDir::toNativeSeparators(comPortDeviceName(state_.InstallDir, port))));
            link_.OfflineImageLoaded = false;
            setTypeGroupEnabled(false);
            return;
        }
        // Server and client store the opened port without a probe. Otherwise LinkTest decides
        // whether the settings are kept.
        if (link_.ServerMode || link_.ClientMode) {
            writeRecord(rec::Connection, QByteArray::number(port));
            writeRecord(rec::BaudCode, QByteArray::number(link_.BaudCode));
            writeRecord(rec::LineFormat, link_.LineFormat);
        } else {
            LinkTest();
        }
    }
    QApplication::restoreOverrideCursor();
}

// Probes the matrix on the port just opened. All three ways out raise LinkCheckDue and release
// TransferBusy; without a port or an answer the link goes offline and the dialog closes itself.
void TOpt_Dlg::LinkTest() {
    if (link_.CurrentPort <= 0) {
        link_.LinkCheckDue = true;
        link_.TransferBusy = false;
        link_.goOffline();
        accept();
        return;
    }
    // Set before the probe and tested after it: ConnectProbe signals a failure by clearing the
    // flag.
    link_.LinkOk = true;
    link_.ConnectProbe();
    if (link_.LinkOk) {
        setTypeGroupEnabled(true);
        link_.LinkCheckDue = true;
        link_.OfflineMode = false;
        link_.TransferBusy = false;
        // Stored only after a successful probe, so a failed attempt leaves the last recorded
        // connection in the settings file.
        writeRecord(rec::Connection, QByteArray::number(link_.CurrentPort));
        writeRecord(rec::BaudCode, QByteArray::number(link_.BaudCode));
        writeRecord(rec::LineFormat, link_.LineFormat);
        Label6->setText(firmwareText());
    } else {
        setTypeGroupEnabled(false);
        link_.goOffline();
        link_.LinkCheckDue = true;
        link_.TransferBusy = false;
        accept();
    }
}

// Switches to offline work by the user's choice. Unlike a failed LinkTest it leaves the dialog
// open, and it drops the loaded set, so the type group is locked as well.
void TOpt_Dlg::RadioButton5Click() {
    if (guard_)
        return;
    link_.goOffline();
    link_.OfflineImageLoaded = false;
    link_.LinkOk = false;
    Label6->setText(state_.text(lang::OptionsOfflineStatus, QStringLiteral("Offline!")));
    setTypeGroupEnabled(false);
    radios_[41]->setEnabled(false);
    // "0" is the record for offline, beside the serial port numbers and "9000" for UDP.
    writeRecord(rec::Connection, "0");
    // No set is in use any more: the main window's offer to load one comes on its next tick
    // (it is made only while no parameter data file is named).
    state_.OfflineFileName.clear();
    state_.OfferLoadAtStart = true;
}

void TOpt_Dlg::LanguageClick(QRadioButton* button) {
    if (guard_)
        return;
    for (const auto& l : kLanguages) {
        if (radios_[l.radio] != button)
            continue;
        // The matrix's language byte waits for OK; the dialog stays open.
        SettingsFile ini(state_.settingsPath());
        // A click on the language already recorded ends here, so the captions are not made due
        // again for nothing.
        if (ini.readText(rec::Language) == l.keyword)
            return;
        const LanguageInfo* info = findLanguage(l.keyword);
        if (!info)
            return;
        // The text file is checked before anything is switched, so a missing language leaves texts
        // and settings record untouched.
        if (QFileInfo::exists(state_.InstallDir + QLatin1String(info->textFile))) {
            state_.selectLanguage(*info);
            writeRecord(rec::Language, l.keyword);
            // The captions are not changed here: the flag only marks them as due.
            state_.CaptionsDue = true;
            showFlag(l.keyword);
        } else {
            prompts_.message(this, QString::fromUtf8(l.missingMessage));
            // The choice stays on the language in use.
            checkLanguageOfRecord(ini.readText(rec::Language));
        }
        return;
    }
}

// Writes the type code to the matrix or the loaded offline set, then brings the link's own type
// flags into line. MatrixType and the flags change even when there is no memory to write to.
void TOpt_Dlg::MatrixTypeClick(int code) {
    if (guard_)
        return;
    if (matrixWritable())
        link_.WriteMatrixBlock(mem::MatrixTypeAddr, ByteToHex(static_cast<uint8_t>(code)), 1);
    link_.SysFamily = link_.Type1Flag = link_.Type2Flag = link_.QivFamily = link_.Type4Flag = false;
    link_.MatrixType = code;
    switch (code) {
    case 0: link_.SysFamily = true; break;
    case 1: link_.Type1Flag = true; break;
    case 2: link_.Type2Flag = true; break;
    case 3: link_.QivFamily = true; break;
    case 4:
        link_.Type4Flag = link_.SecondGeneration = true;
        // Makes UDP selectable at once; otherwise it would be enabled only by the next FormShow.
        radios_[41]->setEnabled(true);
        break;
    case 5: link_.Type5Flag = link_.SecondGeneration = true; break;
    default: break;
    }
}

// Runs on each edit, not just on a finished address. With UDP active the link is pointed at the
// new text immediately. The address is recorded only if a settings file exists already.
void TOpt_Dlg::Edit1Change(const QString& text) {
    state_.MatrixIp = text;
    // Another address is another matrix.
    if (link_.UdpMode)
        link_.useUdp(text);
    SettingsFile ini(state_.settingsPath());
    if (ini.exists())
        writeRecord(rec::MatrixAddress, stringToSettingsText(text));
}

// Completes the language choice by writing the matrix's language byte, which LanguageClick left
// out, and closes the dialog.
void TOpt_Dlg::OKBtnClick() {
    SettingsFile ini(state_.settingsPath());
    if (ini.exists())
        state_.CaptionsDue = true;
    // A server with station number 0 writes no language byte, nor does offline work without a
    // loaded set.
    if (!(link_.ServerMode && link_.StationNumber == 0) && matrixWritable()) {
        // The values repeat matrixByte of kLanguages: spanisch 02, deutsch 01, englisch 00. With
        // francais or default selected the pointer stays null and the matrix keeps its language,
        // so a change in the table must be made here too.
        const char* byte = radios_[9]->isChecked() ? "02" : radios_[6]->isChecked() ? "01" : radios_[7]->isChecked() ? "00" : nullptr;
        if (byte)
            link_.WriteMatrixBlock(kLanguageByte, byte, 1);
    }
    accept();
}

void TOpt_Dlg::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(QStringLiteral("programmoptionen.html"), &error))
        prompts_.message(this, error);
}

}  // namespace kx
