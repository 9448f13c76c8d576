/*
 * Shows the PIN entry and the installation check boxes and moves their values to and from
 * PinoOptions. A show that the program itself causes runs FormShow, which reads the settings file
 * and sets loaded_; OK then checks the PIN entry and passes it with the state of the boxes to
 * savePinAndOptions. While loaded_ is false nothing is saved. Boxes that stay hidden still take
 * part, so a save passes on the values they were given on show.
 */
#include "tool/tform1.h"


#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using namespace kx::pino;

namespace {

// Indexed like optionBoxes_ and PinoOptions::option, so a different order here would put a caption
// on the wrong record. The last caption belongs to the box that stays hidden.
const char* const OptionCaptions[OptionBoxCount] = {
    "PAL / NTSC", "Keyboard PIN", "Client", "Server", "Video-API ( Server )", "TARVOLEN 216",
};

}  // namespace

TForm1::TForm1(QString installDir, QWidget* parent)
    : QWidget(parent), installDir_(std::move(installDir)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("PIN CODE:"));

    Label1 = new QLabel(QStringLiteral("Please enter PIN CODE ( 5 Digits) "), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    Edit1 = new QLineEdit(QStringLiteral("60918"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("PIN CODE for KX_WIN"));
    Label1->setBuddy(Edit1);

    auto* options = new QVBoxLayout;
    options->setSpacing(6);
    for (int i = 0; i < OptionBoxCount; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(OptionCaptions[i]), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        optionBoxes_[i] = box;
        options->addWidget(box);
    }
    // The small-matrix marker is not offered here; the box only carries the value read.
    optionBoxes_[5]->hide();

    // The BRQ keyboard boxes are not offered either; they carry the values read.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* brq = new QGridLayout(Panel1);
    Label2 = new QLabel(QStringLiteral("BRQ 48/32:"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    brq->addWidget(Label2, 0, 0, 1, 5);
    for (int i = 0; i < BrqBoxCount; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1), Panel1);
        // The numbering goes on after the six option boxes: i = 0 gives CheckBox7 and i = 9 gives
        // CheckBox16, while the captions run from 1 to 10.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 7));
        brqBoxes_[i] = box;
        // Row 0 holds the label across five columns, so the boxes start in row 1, five to a row: i
        // = 7 lands in row 2, column 2.
        brq->addWidget(box, 1 + i / 5, i % 5);
    }
    Panel1->hide();

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Exit"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addSpacing(10);
    layout->addLayout(options);
    layout->addWidget(Panel1);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The window takes the size of what it shows and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    // A default button answers Enter from another control only inside a QDialog. This is a plain
    // QWidget, so Enter in the PIN field needs its own connection.
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm1::BitBtn1Click);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reading the file again then would overwrite boxes the user has changed but not
    // saved.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::showMessage(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}

void TForm1::FormShow() {
    QString error;
    const auto options = readPinoOptions(installDir_, &error);
    loaded_ = options.has_value();
    // Set in both directions, so a show that succeeds after a failed one makes the controls usable
    // again. Exit stays enabled in either case.
    Edit1->setEnabled(loaded_);
    for (QCheckBox* b : optionBoxes_)
        b->setEnabled(loaded_);
    BitBtn1->setEnabled(loaded_);
    if (!loaded_) {
        BitBtn1->setToolTip(QStringLiteral("The settings file could not be read; nothing can be saved."));
        showMessage(QStringLiteral("The settings file cannot be read or created:\n%1\n\n"
                                   "Nothing will be written.")
                        .arg(error));
        return;
    }
    BitBtn1->setToolTip({});
    setBoxes(*options);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm1::BitBtn1Click() {
    // The disabled button stops clicks but not a direct call of this public method.
    if (!loaded_)
        return;
    const QString pin = Edit1->text();
    if (!isValidPinEntry(pin)) {
        showMessage(QStringLiteral(" No valid PIN-CODE ! Try again !"));
        return;
    }
    QString error;
    // On failure the window stays open with the entry and the boxes unchanged, so the user can try
    // again.
    if (!savePinAndOptions(installDir_, pin, optionsFromBoxes(), &error)) {
        showMessage(QStringLiteral("Cannot save:\n%1").arg(error));
        return;
    }
    close();
}

void TForm1::BitBtn2Click() { close(); }

// The hidden boxes must be read too: PinoOptions starts with false everywhere, so a box left out
// would be saved as unchecked whatever the file held.
PinoOptions TForm1::optionsFromBoxes() const {
    PinoOptions o;
    for (int i = 0; i < OptionBoxCount; ++i)
        o.option[i] = optionBoxes_[i]->isChecked();
    for (int i = 0; i < BrqBoxCount; ++i)
        o.brq[i] = brqBoxes_[i]->isChecked();
    return o;
}

void TForm1::setBoxes(const PinoOptions& options) {
    for (int i = 0; i < OptionBoxCount; ++i)
        optionBoxes_[i]->setChecked(options.option[i]);
    for (int i = 0; i < BrqBoxCount; ++i)
        brqBoxes_[i]->setChecked(options.brq[i]);
}
