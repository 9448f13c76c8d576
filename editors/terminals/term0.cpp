/*
 * Shows the four function keys of terminal 0 and lets the user change them one at a time. load()
 * fills t_ with the key table, relabel() draws a button from it, and a click passes t_ to
 * editTableKey. Changes are handled at the click, so store() has nothing left to do.
 */
#include "editors/terminals/term0.h"

#include "common/language_lines.h"
#include "editors/terminals/key_buttons.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kx {

TTerm0_show::TTerm0_show(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Term0_show"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent) {
    setWindowTitle(QStringLiteral("Dialog"));
    // The dialog has no other way to close: under the PIN lock OK closes and writes nothing.
    setOkClosesUnderLock();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout;
    // Button names of the form: F 1 is BitBtn2, F 2 BitBtn1.
    const char* const kNames[] = {"BitBtn2", "BitBtn1", "BitBtn3", "BitBtn4"};
    for (int i = 0; i < 4; ++i) {
        // Button index i and key number differ by 5 throughout: F 1 is key 5 at index 0, F 4 is
        // key 8 at index 3. keyButton() does the reverse and does not check its range.
        const int key = 5 + i;
        auto* caption = new QLabel(QStringLiteral("F %1").arg(i + 1), this);
        caption->setAlignment(Qt::AlignCenter);
        auto* b = makeKeyButton(QString::fromLatin1(kNames[i]), this);
        buttons_[static_cast<size_t>(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, key] { BitBtn1Click(key); });
        grid->addWidget(caption, 0, i);
        grid->addWidget(b, 1, i);
    }
    // Never visible; BitBtn1Click puts the number of the clicked key into it.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 1000, this);
    SpinEdit1->hide();
    CancelBtn->hide();
    HelpBtn->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(grid);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TTerm0_show::load() {
    texts_ = Beschriften(state_.Texts);
    setWindowTitle(text(lang::Term0Caption, "Terminal 0"));
    const QPixmap picture = keyboardPicture(state_.InstallDir, QStringLiteral("term0.bmp"), 120);
    Image1->setPixmap(picture);
    // Without a picture the label is hidden, so the fixed-size layout leaves no gap for it.
    Image1->setVisible(!picture.isNull());
    // The fixed keys are shown repaired; under the lock the repair is not written.
    t_ = loadKeyTable(mem_, 0, true);
    for (int key = 5; key <= 8; ++key)
        relabel(key);
}

void TTerm0_show::relabel(int key) {
    const int code = workingCode(t_.working, key);
    showKeyFace(keyButton(key), keyFace(code, workingOption(t_.working, key), texts_), state_.InstallDir, code);
}

void TTerm0_show::BitBtn1Click(int key) {
    // Other keys would index buttons_ out of bounds in relabel().
    if (key < 5 || key > 8)
        return;
    SpinEdit1->setValue(key);
    if (editTableKey(state_, link_, prompts_, this, t_, key, QStringLiteral("F %1").arg(key - 4))) {
        // The texts are fetched again before drawing, as the label is built from them. One button
        // is enough: a key's face depends on its own code and option alone.
        texts_ = Beschriften(state_.Texts);
        relabel(key);
    }
}

}  // namespace kx
