#include "editors/editor_support.h"

#include "common/language_lines.h"
#include "link/block_read.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPalette>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- MatrixAccess ---------------------------------------------------------------------------

void MatrixAccess::reset() {
    failed_ = false;
    failedOnRead_ = false;
    failedAt_ = {};
    written_.clear();
    skipped_.clear();
}

void MatrixAccess::fail(const Block& at, bool onRead) {
    failed_ = true;
    failedOnRead_ = onRead;
    failedAt_ = at;
}

QByteArray MatrixAccess::read(int address, int n, int bank) {
    n = std::clamp(n, 1, ReceiveBufferSize);
    if (failed_)
        return QByteArray(n, '\0');
    bool ok = false;
    const QByteArray r = readMatrixBytes(link_, address, n, bank, &ok);
    if (!ok) {
        fail({address, n, bank}, true);
        return QByteArray(n, '\0');
    }
    return r;
}

void MatrixAccess::noteDirectRead(int address) {
    if (!failed_ && link_.BlockFailed)
        fail({address, 0, 1}, true);
}

uint8_t MatrixAccess::readByte(int address, int bank) { return static_cast<uint8_t>(read(address, 1, bank)[0]); }

void MatrixAccess::write(int address, const QByteArray& bytes, int bank) {
    if (bytes.isEmpty())
        return;
    const Block block{address, static_cast<int>(bytes.size()), bank};
    if (failed_) {
        skipped_.push_back(block);
        return;
    }
    link_.WriteMatrixBlock(address, bytesToHex(bytes), bank);
    if (link_.BlockFailed)
        fail(block, false);
    else
        written_.push_back(block);
}

void MatrixAccess::writeByte(int address, uint8_t value, int bank) { write(address, QByteArray(1, char(value)), bank); }

namespace {

QString blockText(int address, int bytes, int bank, const LanguageText& t) {
    QString r = QString::fromLatin1(WordToHex(address));
    QStringList details;
    if (bank > 1)
        details << t.lineOr(lang::MsgBank, QStringLiteral("Bank %1")).arg(bank);
    if (bytes > 0)
        details << (bytes == 1 ? t.lineOr(lang::MsgOneByte, QStringLiteral("%1 Byte"))
                               : t.lineOr(lang::MsgBytes, QStringLiteral("%1 Bytes")))
                       .arg(bytes);
    if (!details.isEmpty())
        r += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return r;
}

}  // namespace

QString MatrixAccess::failureReport(const LanguageText& t) const {
    if (!failed_)
        return {};
    // Long lists show their first entries and the count.
    constexpr int kShown = 6;
    auto list = [&t](const std::vector<Block>& blocks) {
        if (blocks.empty())
            return t.lineOr(lang::MsgNothing, QStringLiteral("nichts."));
        QStringList parts;
        for (size_t i = 0; i < blocks.size() && i < kShown; ++i)
            parts << blockText(blocks[i].address, blocks[i].bytes, blocks[i].bank, t);
        QString joined = parts.join(QStringLiteral(", "));
        if (static_cast<int>(blocks.size()) > kShown)
            joined += QStringLiteral(", …");
        const QString format = blocks.size() == 1 ? t.lineOr(lang::MsgOneBlock, QStringLiteral("%1 Block: %2"))
                                                  : t.lineOr(lang::MsgBlocks, QString::fromUtf8("%1 Blöcke: %2"));
        return format.arg(blocks.size()).arg(joined) + QLatin1Char('.');
    };
    const QString at = blockText(failedAt_.address, failedAt_.bytes, failedAt_.bank, t);
    QString r = failedOnRead_
                    ? t.lineOr(lang::MsgReadFailedAt, QStringLiteral("Lesen aus der Videomatrix fehlgeschlagen bei Adresse %1."))
                    : t.lineOr(lang::MsgWriteFailedAt,
                               QStringLiteral("Schreiben in die Videomatrix fehlgeschlagen bei Adresse %1; "
                                              "dieser Block kann teilweise geschrieben sein."));
    r = r.arg(at);
    r += QLatin1Char('\n') + t.lineOr(lang::MsgWrittenBefore, QStringLiteral("Vorher geschrieben: %1")).arg(list(written_));
    r += QLatin1Char('\n') + t.lineOr(lang::MsgNotWritten, QStringLiteral("Nicht geschrieben: %1")).arg(list(skipped_));
    r += QLatin1Char('\n') + t.lineOr(lang::MsgCheckAndRetry,
                                      QString::fromUtf8("Bitte die Verbindung prüfen und OK erneut drücken, oder Abbruch wählen."));
    return r;
}

// --- EditorDialog ---------------------------------------------------------------------------

FormDialog::FormDialog(const ProgramState& state, const QString& formName, QWidget* parent)
    : QDialog(parent), texts_(state) {
    setObjectName(formName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
}

QString FormDialog::text(int line, const char* designCaption) const {
    return texts_.text(line, QString::fromUtf8(designCaption));
}

void FormDialog::setVisible(bool visible) {
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (visible && !wasVisible)
        FormShow();
}

EditorDialog::EditorDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const QString& formName,
                           const QString& helpPage, QWidget* parent)
    : FormDialog(state, formName, parent), state_(state), link_(link), prompts_(prompts), mem_(link),
      helpPage_(helpPage) {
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

QHBoxLayout* EditorDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    if (HelpBtn)
        row->addWidget(HelpBtn);
    return row;
}

void EditorDialog::FormShow() {
    // Captions that a dialog living for the whole run may have had before the texts loaded.
    CancelBtn->setText(text(lang::CancelCaption, "Abbruch"));
    if (HelpBtn)
        HelpBtn->setText(text(lang::HelpCaption, "Hilfe"));
    OKBtn->setEnabled(!state_.PinLockEngaged);
    mem_.reset();
    {
        WaitCursor busy;
        Filling f(*this);
        load();
    }
    loadFailed_ = mem_.failed();
}

QString EditorDialog::readFailedMessage() const {
    return text(lang::MsgEditorReadFailed,
                "Die Parameter konnten nicht vollständig aus der Videomatrix gelesen werden. "
                "Es wurde nichts geschrieben. Bitte die Verbindung prüfen und den Dialog neu öffnen.");
}

void EditorDialog::OKBtnClick() {
    if (state_.PinLockEngaged || link_.operationInProgress())
        return;
    if (loadFailed_) {
        prompts_.message(this, readFailedMessage());
        reject();
        return;
    }
    mem_.reset();
    {
        WaitCursor busy;
        store();
    }
    if (mem_.failed()) {
        // The writing stopped at the failure; the dialog stays open with the user's values.
        prompts_.message(this, mem_.failureReport(state_.Texts));
        return;
    }
    accept();
}

bool EditorDialog::runTransfer(const std::function<void()>& transfers) {
    if (link_.operationInProgress())
        return false;
    mem_.reset();
    {
        WaitCursor busy;
        transfers();
    }
    if (mem_.failed()) {
        prompts_.message(this, mem_.failureReport(state_.Texts));
        return false;
    }
    return true;
}

void EditorDialog::reject() {
    if (link_.operationInProgress())
        return;
    QDialog::reject();
}

void EditorDialog::closeEvent(QCloseEvent* e) {
    if (link_.operationInProgress()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void EditorDialog::showStored(QSpinBox* s, int stored) const { showStoredValue(s, stored, state_.Texts); }

// --- SubDialog ------------------------------------------------------------------------------

SubDialog::SubDialog(const ProgramState& state, const QString& formName, QWidget* parent)
    : FormDialog(state, formName, parent) {
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QHBoxLayout* SubDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    return row;
}

void SubDialog::FormShow() {
    Filling f(*this);
    fill();
}

void EditorDialog::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(helpPage_, &error))
        prompts_.message(this, error);
}

// --- controls -------------------------------------------------------------------------------

namespace {
void clearStoredMark(QSpinBox* s);
}

QSpinBox* makeSpinEdit(const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setKeyboardTracking(false);
    s->setMinimumWidth(64);
    // A changed value is no longer the stored one that showed clamped.
    QObject::connect(s, &QSpinBox::valueChanged, s, [s] { clearStoredMark(s); });
    return s;
}

namespace {
constexpr char kStoredProperty[] = "kxStoredValue";
}

namespace {
// A control with a caption, under its form name.
template <class W>
W* makeNamed(const QString& name, const QString& caption, QWidget* parent) {
    auto* w = new W(caption, parent);
    w->setObjectName(name);
    return w;
}
}  // namespace

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    return makeNamed<QLabel>(name, text, parent);
}
QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent) {
    return makeNamed<QCheckBox>(name, caption, parent);
}
QRadioButton* makeRadioButton(const QString& name, const QString& caption, QWidget* parent) {
    return makeNamed<QRadioButton>(name, caption, parent);
}
QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = makeNamed<QPushButton>(name, caption, parent);
    b->setAutoDefault(false);
    return b;
}

bool showsClampedValue(const QSpinBox* s) { return s->property(kStoredProperty).isValid(); }

void showReachable(bool reachable, std::initializer_list<QWidget*> controls) {
    if (reachable)
        return;
    for (QWidget* w : controls) {
        w->setEnabled(false);
        w->setToolTip(QString::fromLatin1(UnreachableHint));
    }
}

void showStoredValue(QSpinBox* s, int stored, const LanguageText& texts) {
    s->setValue(stored);  // emits valueChanged, which clears an earlier mark
    if (stored >= s->minimum() && stored <= s->maximum())
        return;
    s->setProperty(kStoredProperty, stored);
    s->setToolTip(texts
                      .lineOr(lang::MsgStoredValueHint,
                              QString::fromUtf8("Gespeicherter Wert: %1, angezeigt als %2. Er bleibt erhalten, "
                                                "solange dieses Feld nicht geändert wird."))
                      .arg(stored)
                      .arg(s->value()));
    // A palette, not a style sheet: a style sheet would replace the native arrows too.
    QPalette p = s->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0x8A));
    p.setColor(QPalette::Text, QColor(0x80, 0x30, 0x00));
    s->setPalette(p);
}

namespace {
void clearStoredMark(QSpinBox* s) {
    if (!showsClampedValue(s))
        return;
    s->setProperty(kStoredProperty, QVariant());
    s->setToolTip(QString());
    s->setPalette(QPalette());
}
}  // namespace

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
