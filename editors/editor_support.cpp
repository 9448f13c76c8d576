/*
 * Gives the editor dialogs their common life cycle and builds their controls. Becoming visible
 * triggers FormShow(); in an EditorDialog this calls load(), and after a failed read the controls
 * are emptied and disabled. OK passes through okClicked() to storeAndClose(), which keeps the
 * dialog open when a write failed, while runTransfer() serves writes that do not themselves close
 * it. A SubDialog instead takes a snapshot when shown and lets Cancel restore it. The helpers at
 * the end make named widgets and mark spin boxes whose stored value is out of range.
 */
#include "editors/editor_support.h"

#include "common/language_lines.h"
#include "link/block_read.h"

#include <QApplication>
#include <algorithm>
#include <utility>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPalette>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- EditorDialog ---------------------------------------------------------------------------

FormDialog::FormDialog(const ProgramState& state, const QString& formName, QWidget* parent)
    : QDialog(parent), texts_(state) {
    setObjectName(formName);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Only created here: EditorDialog and SubDialog each connect it to their own OKBtnClick().
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
}

QString FormDialog::text(int line, const char* designCaption) const {
    // The design captions are narrow literals with umlauts, hence the decoding as UTF-8.
    return texts_.text(line, QString::fromUtf8(designCaption));
}

void FormDialog::setVisible(bool visible) {
    // Taken before the base call changes it. Showing a dialog that is already open must not run
    // FormShow() again, which would load over the user's input.
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (visible && !wasVisible)
        FormShow();
}

EditorDialog::EditorDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const QString& formName,
                           const QString& helpPage, QWidget* parent)
    : FormDialog(state, formName, parent), state_(state), link_(link), prompts_(prompts), mem_(link, &state.PinLockEngaged),
      helpPage_(helpPage) {
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                text(lang::CancelCaption, "Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &EditorDialog::OKBtnClick);
    // reject() is virtual, so this connection reaches the override of a derived dialog; that is
    // how Cancel in TUML_DEF_DLG comes to store its table.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Without a help page there is no HelpBtn, which is why later uses test the pointer.
    if (!helpPage_.isEmpty()) {
        HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), text(lang::HelpCaption, "Hilfe"),
                                  this);
        HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
        HelpBtn->setAutoDefault(false);
        connect(HelpBtn, &QPushButton::clicked, this, &EditorDialog::HelpBtnClick);
    }
    // Push buttons in a dialog are auto-default unless told otherwise; switching that off leaves
    // the Enter key with OK when this button has the focus.
    CancelBtn->setAutoDefault(false);
    ReadAgainBtn = makeButton(QStringLiteral("ReadAgainBtn"), text(lang::ReadAgainCaption, "Neu lesen"), this);
    ReadAgainBtn->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ReadAgainBtn->hide();
    // Repeats the whole opening in place, including the clearing of the failure state. The check
    // keeps a second read from starting while the link is busy.
    connect(ReadAgainBtn, &QPushButton::clicked, this, [this] {
        if (!link_.operationInProgress())
            FormShow();
    });
}

// Returns a layout without an owner: the caller may insert its own widgets at the front and has to
// add the row to the dialog's layout.
QHBoxLayout* EditorDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(ReadAgainBtn);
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
    ReadAgainBtn->setText(text(lang::ReadAgainCaption, "Neu lesen"));
    // Has to come before load(): it enables again what the last failure disabled, and load() may
    // then disable controls for its own reasons. The other way round, those would be enabled
    // again.
    showNoData(false);
    OKBtn->setEnabled(!state_.PinLockEngaged || okClosesUnderLock_);
    mem_.beginOpening();
    // The captions before load() are kept to find out which labels it writes. The QPointer turns
    // null if load() deletes a label, and labels in other windows are left out.
    std::vector<std::pair<QPointer<QLabel>, QString>> labels;
    for (QLabel* l : findChildren<QLabel*>())
        if (l->window() == this)
            labels.emplace_back(l, l->text());
    {
        // The block ends the wait cursor and the filling state before a message box can appear
        // below.
        WaitCursor busy;
        Filling f(*this);
        load();
    }
    // A label whose text changed shows a loaded value, and showNoData() will have to empty it. The
    // list is kept across openings, since a later load() may write the same text again and show no
    // difference.
    for (const auto& [l, before] : labels)
        if (l && l->text() != before &&
            std::find(valueLabels_.begin(), valueLabels_.end(), l) == valueLabels_.end())
            valueLabels_.emplace_back(l);
    mem_.endOpening();
    // Asked after load() has finished, so load() itself needs no handling of failed reads for the
    // display.
    if (mem_.readFailedSinceOpening()) {
        showNoData(true);
        prompts_.message(this, mem_.openingFailureText(state_.Texts));
    }
}

// With true, empties and disables the input controls and offers ReadAgainBtn; with false, enables
// exactly the controls recorded by the earlier call. Values are not brought back here, that is
// left to load().
void EditorDialog::showNoData(bool noData) {
    if (!noData) {
        for (const QPointer<QWidget>& w : disabledForFailure_)
            if (w)
                w->setEnabled(true);
        disabledForFailure_.clear();
        ReadAgainBtn->hide();
        return;
    }
    const QList<QWidget*> keep{OKBtn, CancelBtn, HelpBtn, ReadAgainBtn};
    // Emptying the controls can emit change signals; handlers that test filling() ignore them.
    Filling f(*this);
    for (QWidget* w : findChildren<QWidget*>()) {
        // Controls already disabled are skipped and not recorded, so that showNoData(false) does
        // not enable something the dialog had disabled itself.
        if (keep.contains(w) || !w->isEnabled() || w->window() != this)
            continue;
        // A spin box contains a line edit of its own, so the next branch leaves out line edits
        // whose parent is a spin box. Buttons, combo boxes, views and sliders are disabled but
        // keep their content; other widgets, such as group boxes, are left alone.
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            s->clear();
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            e->clear();
        else if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
                 !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractSlider*>(w) &&
                 !qobject_cast<SpinButton*>(w))
            continue;
        w->setEnabled(false);
        disabledForFailure_.emplace_back(w);
    }
    // What load() wrote into labels came from the bytes of a read that failed.
    for (const QPointer<QLabel>& l : valueLabels_)
        if (l)
            l->clear();
    ReadAgainBtn->show();
    ReadAgainBtn->setEnabled(true);
}

void EditorDialog::OKBtnClick() {
    if (link_.operationInProgress())
        return;
    // The point where a derived dialog adds its checks; TUML_DEF_DLG validates its edits there and
    // then calls storeAndClose().
    okClicked();
}

void EditorDialog::okClicked() { storeAndClose(); }

// Returns true only when the dialog was accepted. On false it may still be open, after a failed
// write or with the link busy, or it went through reject() under the PIN lock.
bool EditorDialog::storeAndClose() {
    if (link_.operationInProgress())
        return false;
    if (state_.PinLockEngaged && okClosesUnderLock_) {
        reject();  // nothing is written under the lock; OK only closes
        return false;
    }
    mem_.reset();
    {
        WaitCursor busy;
        store();
        // Belongs after the last write and before failed(), so that the outcome of the
        // confirmation counts as well.
        mem_.confirmWrites();
    }
    if (mem_.failed()) {
        // The writing stopped at the failure; the dialog stays open with the user's values. The
        // advice names the buttons the dialog has.
        const bool cancelShown = CancelBtn && CancelBtn->isVisible();
        prompts_.message(this, mem_.failureReport(state_.Texts, cancelShown ? MatrixAccess::Advice::OkOrCancel
                                                                            : MatrixAccess::Advice::OkOnly));
        return false;
    }
    const QString note = mem_.failureReport(state_.Texts);
    if (!note.isEmpty())
        prompts_.message(this, note);  // a command whose acknowledgement was lost, found done
    accept();
    return true;
}

// Runs the given writes at once and leaves the dialog open; closing is up to the caller, as in
// TUML_DEF_DLG::reject(). The report can have text although the result is true, because it is
// shown whenever it is not empty, while the result depends on failed() alone.
bool EditorDialog::runTransfer(const std::function<void()>& transfers) {
    if (link_.operationInProgress())
        return false;
    mem_.reset();
    {
        WaitCursor busy;
        transfers();
        mem_.confirmWrites();
    }
    // OK does not repeat what such a button wrote: the advice is to press the button again.
    const QString report = mem_.failureReport(state_.Texts, MatrixAccess::Advice::SameButton);
    if (!report.isEmpty())
        prompts_.message(this, report);
    return !mem_.failed();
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
    // For a visible dialog Qt calls reject() from here, so the window's close button takes the
    // same path as Cancel, including overrides.
    QDialog::closeEvent(e);
}

void EditorDialog::showStored(QSpinBox* s, int stored) const { showStoredValue(s, stored, state_.Texts); }

void EditorDialog::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(helpPage_, &error))
        prompts_.message(this, error);
}

// --- SubDialog ------------------------------------------------------------------------------

SubDialog::SubDialog(const ProgramState& state, const QString& formName, QWidget* parent)
    : FormDialog(state, formName, parent), state_(state) {
    connect(OKBtn, &QPushButton::clicked, this, &SubDialog::OKBtnClick);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                text(lang::CancelCaption, "Abbruch"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &SubDialog::reject);
}

// Call this before buttonRow(), which adds HelpBtn only if it exists. A second call replaces page
// and prompts but keeps the one button. The prompts are held by pointer and must outlive their use
// here.
void SubDialog::setHelp(const QString& page, UserPrompts& prompts) {
    helpPage_ = page;
    prompts_ = &prompts;
    if (!HelpBtn) {
        HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), text(lang::HelpCaption, "Hilfe"),
                                  this);
        HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
        HelpBtn->setAutoDefault(false);
        connect(HelpBtn, &QPushButton::clicked, this, &SubDialog::HelpBtnClick);
    }
}

void SubDialog::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(helpPage_, &error) && prompts_)
        prompts_->message(this, error);
}

QHBoxLayout* SubDialog::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    if (HelpBtn)
        row->addWidget(HelpBtn);
    return row;
}

void SubDialog::FormShow() {
    CancelBtn->setText(text(lang::CancelCaption, "Abbruch"));
    if (HelpBtn)
        HelpBtn->setText(text(lang::HelpCaption, "Hilfe"));
    // The snapshot is taken before fill() and anew at each showing, so Cancel goes back to the
    // state at this opening. It returns the function that restores that state; without snapshot_,
    // restore_ is empty and Cancel only closes.
    restore_ = snapshot_ ? snapshot_() : std::function<void()>();
    Filling f(*this);
    fill();
}

void SubDialog::reject() {
    if (restore_)
        restore_();
    QDialog::reject();
}

// --- controls -------------------------------------------------------------------------------

namespace {
void clearStoredMark(QSpinBox* s);
}

QSpinBox* makeSpinEdit(const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    // Without keyboard tracking, typing 120 does not report 1 and 12 on the way; valueChanged
    // waits until the entry is finished.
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
    // Only disables: a call with true leaves the controls as they are, so it does not undo an
    // earlier call with false.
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
    // Set after setValue(), whose valueChanged would otherwise remove the mark at once. With a
    // range of 1..255 a stored 300 shows as 255, and the property keeps the 300.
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
    // Without this test, any change of value would also wipe the tool tip and palette of an
    // unmarked box.
    if (!showsClampedValue(s))
        return;
    // An invalid QVariant removes the dynamic property, so showsClampedValue() becomes false
    // again.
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
    // A button held down keeps emitting clicked, so upClick repeats as well; the same goes for the
    // lower one.
    up_->setAutoRepeat(true);
    down_ = new QToolButton(this);
    down_->setObjectName(name + QStringLiteral("Down"));
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    for (QToolButton* b : {up_, down_})
        b->setFixedSize(20, 12);
    auto* l = new QVBoxLayout(this);
    // No margins and no spacing: the two buttons of 20 x 12 form one block 24 pixels high.
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(up_);
    l->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &SpinButton::upClick);
    connect(down_, &QToolButton::clicked, this, &SpinButton::downClick);
}

}  // namespace kx
