#include "app/service_dlg.h"

#include "app/transfer_dialogs.h"
#include "common/language_lines.h"
#include "link/block_read.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

// A null b gives "--" in place of each byte, which keeps the columns aligned. Bytes 00 to 0F at
// 0x8000 give "8000 : 00.01." and so on up to "07__08", ending in "0F" without a dot.
QString serviceDumpLine(int address, const uint8_t* b) {
    QString line = QString::fromLatin1(WordToHex(address)) + QStringLiteral(" : ");
    for (int i = 0; i < 16; ++i) {
        line += b ? QString::fromLatin1(ByteToHex(b[i])) : QStringLiteral("--");
        if (i == 7)
            line += QStringLiteral("__");
        else if (i < 15)
            line += QLatin1Char('.');
    }
    return line;
}

// Returns the character to insert, or a null QChar for one to drop: 'b' gives 'B', 'g' gives null.
// Hyphen and dot pass unchanged.
QChar serviceAddressKey(QChar c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-' || c == '.' || c == '\b')
        return c;
    if (c >= 'a' && c <= 'f')
        return c.toUpper();
    return QChar();
}

TService_Dlg::TService_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, TSpeichern& download,
                           QWidget* parent)
    : QDialog(parent), state_(state), link_(link), prompts_(prompts), download_(download),
      mem_(link, &state.PinLockEngaged) {
    setObjectName(QStringLiteral("Service_Dlg"));
    setWindowTitle(state_.text(lang::ServiceTitle, QString::fromUtf8("Service Menü")));
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setFont(mono);
    Edit1->setFixedWidth(70);
    Edit1->installEventFilter(this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFont(mono);

    auto* dump = new QVBoxLayout;
    dump->setSpacing(1);
    for (int k = 0; k < 16; ++k) {
        Labels[k] = new QLabel(this);
        Labels[k]->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        Labels[k]->setFont(mono);
        Labels[k]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Labels[k]->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(58, 'W')) / 1);
        dump->addWidget(Labels[k]);
    }

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("TX !"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(state_.text(lang::ServiceSaveEprom, QStringLiteral("EPROM sichern")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                state_.text(lang::CancelCaption, QStringLiteral("Abbruch")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                              state_.text(lang::HelpCaption, QStringLiteral("Hilfe")), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CheckBox1 = new QCheckBox(state_.text(lang::ServiceAutoIncrement, QStringLiteral("Auto-Increment")), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(state_.text(lang::ServiceLive, QStringLiteral("Live !")), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    for (QPushButton* b : {Button2, Button1, CancelBtn, HelpBtn})
        b->setAutoDefault(false);
    LockHint = new QLabel(state_.text(lang::ServiceLockedHint, QStringLiteral("PIN-Sperre: das Service-Menü liest nur.")), this);
    LockHint->setObjectName(QStringLiteral("LockHint"));
    LockHint->setStyleSheet(QStringLiteral("color: #A00000"));

    connect(OKBtn, &QPushButton::clicked, this, &TService_Dlg::OKBtnClick);
    connect(Button2, &QPushButton::clicked, this, &TService_Dlg::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TService_Dlg::Button1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        QString error;
        if (!state_.Help.start(QStringLiteral("servicemenue.html"), &error))
            prompts_.message(this, error);
    });

    auto* input = new QGridLayout;
    input->addWidget(new QLabel(state_.text(lang::ServiceAddress, QStringLiteral("Adresse :")), this), 0, 0);
    input->addWidget(Edit1, 0, 1);
    input->addWidget(CheckBox1, 0, 2);
    input->addWidget(CheckBox2, 0, 3);
    input->addWidget(new QLabel(state_.text(lang::ServiceInput, QStringLiteral("Eingabe:")), this), 1, 0);
    input->addWidget(Edit2, 1, 1, 1, 3);
    input->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LockHint);
    layout->addLayout(input);
    layout->addLayout(dump);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TService_Dlg::~TService_Dlg() {
    // Closing the menu disarms the full dump.
    state_.FullDumpArmed = false;
}

void TService_Dlg::setVisible(bool visible) {
    // Noted before the base call changes it. A repeated show() of a visible menu then does not run
    // FormShow again, which would reset the address the user typed.
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (visible && !wasVisible)
        FormShow();
}

bool TService_Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Arrows, Backspace and control keys carry no printable character and go on to the line
        // edit untouched.
        if (text.size() == 1 && text[0].isPrint()) {
            const QChar c = serviceAddressKey(text[0]);
            // For 'a' the upper-case letter is inserted here and the original event swallowed;
            // otherwise both would appear. A '7' is unchanged and takes the normal way.
            if (!c.isNull() && c != text[0])
                Edit1->insert(QString(c));
            return c.isNull() || c != text[0];  // dropped, or inserted as upper case
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TService_Dlg::FormShow() {
    CheckBox1->setChecked(false);
    Edit1->setText(QStringLiteral("8000"));
    const bool locked = state_.PinLockEngaged;
    LockHint->setVisible(locked);
    Button2->setEnabled(!locked);
    CheckBox2->setEnabled(!locked);
    mem_.beginOpening();
    const uint8_t live = mem_.readByte(LiveSwitchAddr);
    mem_.endOpening();
    CheckBox2->setChecked(live == 1);
    if (mem_.readFailedSinceOpening()) {
        // OK would write the switch from a byte that was never read.
        CheckBox2->setEnabled(false);
        prompts_.message(this, mem_.openingFailureText(state_.Texts));
    }
}

int TService_Dlg::address() const { return HexToWord(Edit1->text().toLatin1()); }

bool TService_Dlg::fillDump(int a) {
    // The dump shows only bytes this read delivered (readMatrixBytes), never what the link's
    // buffer held from before.
    bool ok = false;
    dump_ = readMatrixBytes(link_, a, 256, 1, &ok);
    if (!ok)
        dump_.clear();
    // Offline the link reads only the image (0x9800..0xFFFF of a loaded set).
    const bool offlineNothing = link_.OfflineMode && (!link_.OfflineImageLoaded || a < mem::ImageBase);
    QString failure;
    if (link_.RequestRefused)
        failure = state_.text(lang::MsgServiceRefused,
                              QString::fromUtf8("Adresse %1: 256 Bytes ab hier gehen über FFFF hinaus (höchstens FF00)."));
    else if (!link_.OfflineMode && !link_.LinkOk)
        failure = state_.text(lang::MsgServiceNoAnswer, QStringLiteral("Adresse %1: keine Antwort der Videomatrix, nichts gelesen."));
    else if (offlineNothing)
        failure = state_.text(lang::MsgServiceOfflineRange,
                              QStringLiteral("Adresse %1: offline gibt es nur 9800..FFFF eines geladenen Parametersatzes."));
    else if (link_.BlockFailed || !ok)
        failure = state_.text(lang::MsgServiceNothingRead, QStringLiteral("Adresse %1: nichts gelesen."));
    if (!failure.isEmpty()) {
        failure = failure.arg(QString::fromLatin1(WordToHex(a)));
        // No bytes of an earlier read may stand under the new address.
        for (int k = 0; k < 16; ++k)
            Labels[k]->setText(serviceDumpLine(a + 16 * k, nullptr));
        prompts_.message(this, failure);
        return false;
    }
    for (int k = 0; k < 16; ++k)
        Labels[k]->setText(serviceDumpLine(a + 16 * k, reinterpret_cast<const uint8_t*>(dump_.constData()) + 16 * k));
    return true;
}

void TService_Dlg::autoIncrement() {
    // Advances by the size of one dump, so repeated OK pages through memory without gaps: 8000,
    // 8100, 8200.
    if (CheckBox1->isChecked())
        Edit1->setText(QString::fromLatin1(WordToHex(address() + 0x100)));
}

void TService_Dlg::OKBtnClick() {
    if (fillDump(address())) {
        Edit2->setText(QString::fromLatin1(bytesToHex(QByteArrayView(dump_).first(4))));
        autoIncrement();
    } else {
        Edit2->clear();  // it would show an earlier read's bytes
    }
    // The switch as the user set it. Under the lock, or when it could not be read on opening,
    // OK only reads (the opening said why).
    const WriteRefusal refusal = mem_.writeRefusal();
    if (refusal == WriteRefusal::Locked || refusal == WriteRefusal::ReadFailed)
        return;
    mem_.reset();
    mem_.writeByte(LiveSwitchAddr, CheckBox2->isChecked() ? 0x01 : 0x00);
    mem_.confirmWrites();
    if (mem_.failed())
        prompts_.message(this, mem_.failureReport(state_.Texts));
}

void TService_Dlg::Button2Click() {
    const int a = address();
    const QByteArray hex = Edit2->text().trimmed().toUpper().toLatin1();
    if (hex.isEmpty() || hex.size() % 2 != 0 || !isHexText(hex) || a + hex.size() / 2 - 1 > 0xFFFF) {
        prompts_.message(this, state_.text(lang::MsgServiceInput,
                                           QStringLiteral("Eingabe: Hex-Paare 00..FF, innerhalb 0000..FFFF; nichts gesendet.")));
    } else {
        mem_.reset();
        mem_.write(a, QByteArray::fromHex(hex));
        if (mem_.failed())
            prompts_.message(this, mem_.failureReport(state_.Texts));
    }
    if (fillDump(a))
        autoIncrement();
}

void TService_Dlg::Button1Click() {
    const QString path = prompts_.saveFileName(this, state_.DataFileDir, QStringLiteral("DAT"));
    // An empty name means no file was chosen; the stored file name and the dump flag remain
    // untouched.
    if (path.isEmpty())
        return;
    state_.OfflineFileName = path;
    // This dialog clears the flag only in its destructor, so it is not reset here when the
    // download dialog returns.
    state_.FullDumpArmed = true;
    // The existence test comes first, so a new file name raises no question.
    if (QFileInfo::exists(path) &&
        !prompts_.confirm(this, QStringLiteral("Datei existiert schon,überschreiben ?"), state_))
        return;
    // The target has to be set before the dialog runs.
    download_.setFile(path);
    prompts_.runDialog(download_);
}

}  // namespace kx
