#include "editors/editor_support.h"

#include "common/language_lines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- MatrixAccess ---------------------------------------------------------------------------

QByteArray MatrixAccess::read(int address, int n, int bank) {
    n = std::clamp(n, 1, ReceiveBufferSize);
    link_.ReadMatrixBlock(address, WordToHex(n - 1), bank);
    noteDirectRead();
    return QByteArray(reinterpret_cast<const char*>(link_.ReceiveBuffer.data()), n);
}

void MatrixAccess::noteDirectRead() {
    // Offline reads leave LinkOk alone; a missing image is reported by the link itself.
    if (link_.RequestRefused || (!link_.OfflineMode && !link_.LinkOk))
        readFailed_ = true;
}

uint8_t MatrixAccess::readByte(int address, int bank) { return static_cast<uint8_t>(read(address, 1, bank)[0]); }

void MatrixAccess::write(int address, const QByteArray& bytes, int bank) {
    if (bytes.isEmpty())
        return;
    link_.WriteMatrixBlock(address, bytesToHex(bytes), bank);
}

void MatrixAccess::writeByte(int address, uint8_t value, int bank) { write(address, QByteArray(1, char(value)), bank); }

// --- EditorDialog ---------------------------------------------------------------------------

EditorDialog::EditorDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const QString& formName,
                           const QString& helpPage, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), prompts_(prompts), mem_(link), helpPage_(helpPage) {
    setObjectName(formName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                text(lang::CancelCaption, "Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &EditorDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    if (!helpPage_.isEmpty()) {
        HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), text(lang::HelpCaption, "Hilfe"),
                                  this);
        HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
        HelpBtn->setAutoDefault(false);
        connect(HelpBtn, &QPushButton::clicked, this, &EditorDialog::HelpBtnClick);
    }
    CancelBtn->setAutoDefault(false);
}

QString EditorDialog::text(int line, const char* designCaption) const {
    return state_.text(line, QString::fromUtf8(designCaption));
}

QHBoxLayout* EditorDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    if (HelpBtn)
        row->addWidget(HelpBtn);
    return row;
}

void EditorDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window restored from the task bar shows again spontaneously; that is no new opening.
    if (!e->spontaneous())
        FormShow();
}

void EditorDialog::FormShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Captions that a dialog living for the whole run may have had before the texts loaded.
    CancelBtn->setText(text(lang::CancelCaption, "Abbruch"));
    if (HelpBtn)
        HelpBtn->setText(text(lang::HelpCaption, "Hilfe"));
    OKBtn->setEnabled(!state_.PinLockEngaged);
    mem_.clearReadFailed();
    {
        Filling f(*this);
        load();
    }
    QApplication::restoreOverrideCursor();
}

QString EditorDialog::readFailedMessage() const {
    return state_.LanguageKeyword == "deutsch"
               ? QStringLiteral("Die Parameter konnten nicht vollständig aus der Videomatrix gelesen werden. "
                                "Es wurde nichts geschrieben. Bitte die Verbindung prüfen und den Dialog neu öffnen.")
               : QStringLiteral("The parameters could not be read completely from the video matrix. "
                                "Nothing was written. Please check the connection and open the dialog again.");
}

void EditorDialog::OKBtnClick() {
    if (state_.PinLockEngaged)
        return;
    if (mem_.readFailed()) {
        prompts_.message(this, readFailedMessage());
        reject();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    store();
    QApplication::restoreOverrideCursor();
    if (mem_.readFailed()) {
        // A read inside store() failed: what depended on it was not written.
        prompts_.message(this, readFailedMessage());
        reject();
        return;
    }
    accept();
}

void EditorDialog::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(helpPage_, &error))
        prompts_.message(this, error);
}

// --- controls -------------------------------------------------------------------------------

QSpinBox* makeSpinEdit(const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setKeyboardTracking(false);
    s->setMinimumWidth(64);
    return s;
}

SpinButton::SpinButton(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    up_ = new QToolButton(this);
    up_->setObjectName(name + QStringLiteral("Up"));
    up_->setArrowType(Qt::UpArrow);
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setObjectName(name + QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    for (QToolButton* b : {up_, down_})
        b->setFixedSize(20, 12);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(up_);
    l->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &SpinButton::upClick);
    connect(down_, &QToolButton::clicked, this, &SpinButton::downClick);
}

}  // namespace kx
