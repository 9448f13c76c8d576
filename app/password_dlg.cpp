/*
 * Takes a PIN on a keypad and sets or clears state_.PinLockEngaged, which is the dialog's real
 * result. Every show runs FormShow, which reads the PIN file afresh into expected_; OKBtnClick
 * then compares the entry with it. When the file gives no usable PIN, or holds the value that
 * stands for running without one, nothing has to be typed and Timer1 closes the dialog. A close
 * through accept() does not tell whether the lock was released, so a caller has to look at the
 * flag.
 */
#include "app/password_dlg.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

TPasswordDlg::TPasswordDlg(ProgramState& state, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("PIN"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    // digitClick reads this limit back, so the keypad and the keyboard stop at the same length.
    Password->setMaxLength(5);
    Password->setEchoMode(QLineEdit::Password);
    Password->setAlignment(Qt::AlignCenter);
    QFont f = Password->font();
    f.setPointSize(f.pointSize() + 6);
    Password->setFont(f);

    auto* keypad = new QGridLayout;
    auto addKey = [&](const char* name, const QString& caption, int row, int col) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(54, 40);
        // A dialog's push buttons are auto-default unless told otherwise: after a mouse click on a
        // digit, Enter would press that digit again instead of OK.
        b->setAutoDefault(false);
        keypad->addWidget(b, row, col);
        return b;
    };
    for (int d = 1; d <= 9; ++d) {
        const QByteArray name = "Button" + QByteArray::number(d);
        // Counting from d - 1 fills the rows from the left: 1 goes to row 0, column 0, and 6 to
        // row 1, column 2.
        QPushButton* b = addKey(name.constData(), QString::number(d), (d - 1) / 3, (d - 1) % 3);
        connect(b, &QPushButton::clicked, this, [this, d] { digitClick(d); });
    }
    // Both "C" keys clear the entry.
    QPushButton* clear1 = addKey("Button10", QStringLiteral("C"), 3, 0);
    QPushButton* zero = addKey("Button11", QStringLiteral("0"), 3, 1);
    connect(zero, &QPushButton::clicked, this, [this] { digitClick(0); });
    QPushButton* clear2 = addKey("Button12", QStringLiteral("C"), 3, 2);
    for (QPushButton* c : {clear1, clear2})
        connect(c, &QPushButton::clicked, this, &TPasswordDlg::clearClick);

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                state_.text(lang::CancelCaption, QStringLiteral("Abbruch")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Button13 = new QPushButton(state_.text(lang::PinReleaseButton, QStringLiteral("Freigabe löschen")), this);
    Button13->setObjectName(QStringLiteral("Button13"));
    Button13->setAutoDefault(false);
    // Started by FormShow only when there is nothing to enter; the title then stays readable for a
    // second before the dialog closes.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button13, &QPushButton::clicked, this, &TPasswordDlg::Button13Click);
    connect(Timer1, &QTimer::timeout, this, &TPasswordDlg::Timer1Timer);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    buttons->addWidget(Button13);
    auto* body = new QHBoxLayout;
    body->addLayout(keypad);
    body->addSpacing(12);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Password);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPasswordDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Settles the lock for the two cases that need no entry; with an ordinary PIN the lock keeps the
// state it had before the show.
void TPasswordDlg::FormShow() {
    Password->clear();
    state_.PinPromptDue = false;
    QString error;
    expected_ = readPinFile(state_.InstallDir, &error);
    // Missing and damaged files are treated alike: the lock is engaged, and OKBtnClick must not
    // compare against expected_.
    noEntryMatches_ = expected_.state != StoredPin::State::Ok;
    if (noEntryMatches_) {
        state_.PinLockEngaged = true;
        QString text = state_.text(lang::PinFileMissing, QStringLiteral("PIN-Datei fehlt !"));
        if (expected_.state == StoredPin::State::Damaged && !error.isEmpty())
            text += QStringLiteral("\n") + error;
        prompts_.message(this, text);
        Timer1->start();
    } else if (expected_.matches(state_.Site.pinUnlockValue)) {
        // The installation runs without a PIN.
        state_.PinLockEngaged = false;
        Timer1->start();
    }
    // Chosen after the branches above, since they may just have changed the lock.
    setWindowTitle(state_.PinLockEngaged ? state_.text(lang::PinTitleEngaged, QStringLiteral("PIN-Code eingeben"))
                                         : state_.text(lang::PinTitleReleased, QStringLiteral("Freigegeben")));
    Password->setFocus();
}

// Appends at the end wherever the cursor stands; with five characters entered, a further digit is
// dropped.
void TPasswordDlg::digitClick(int digit) {
    if (Password->text().size() < Password->maxLength())
        Password->setText(Password->text() + QString::number(digit));
}

void TPasswordDlg::clearClick() {
    Password->clear();
    // The click moved the focus to the key, so it is handed back for typing on.
    Password->setFocus();
}

// Only a match releases the lock. The path without a usable PIN file also ends in accept(), but
// leaves the lock engaged.
void TPasswordDlg::OKBtnClick() {
    if (!noEntryMatches_ && expected_.matches(Password->text())) {
        state_.PinLockEngaged = false;
        accept();
        return;
    }
    if (noEntryMatches_) {
        // No PIN file: nothing can match, the dialog closes as it does by itself.
        accept();
        return;
    }
    // A wrong PIN: said, and the user may try again; the lock stays as it is.
    prompts_.message(this, state_.text(lang::PinWrong, QStringLiteral("Falsche PIN ! Bitte noch einmal eingeben.")));
    clearClick();
}

// Engaging the lock takes no PIN; whatever stands in the entry field is ignored.
void TPasswordDlg::Button13Click() {
    state_.PinLockEngaged = true;
    accept();
}

void TPasswordDlg::Timer1Timer() {
    Timer1->stop();
    accept();
}

}  // namespace kx
