/*
 * Edits the text shown for one camera, with a preview placed by its offsets, and writes it into
 * the text memory of the camera's bank. InputCamtext() loads the text along with its old length
 * and the free space; encodeControls() turns the controls back into a record, and OutputCamtext()
 * writes it within those limits. OK, switching to a monitor and the multiple text go through
 * OutputCamtext(), while copying writes to its target directly. oldLength_, freeSpace_, managed_
 * and pendingRepair_ carry the memory's state between these steps, so they must belong to the
 * camera being written.
 */
#include "editors/cameras/text_dlg.h"

#include "common/language_lines.h"
#include "editors/cameras/text_memory_image.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kx {

namespace {

// The preview: an edit's left edge is H·10 − 40, its top line·24 + V·3 − 48 (pixels); the
// margins keep the smallest offsets inside the panel.
constexpr int PreviewMarginX = 50;
constexpr int PreviewMarginY = 30;
constexpr int EditHeight = 22;

}  // namespace

// Several ranges set here are placeholders of 1..1 or just this camera; load() widens them once
// the link's camera and monitor counts are used.
TText_dlg_f::TText_dlg_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int camera, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Text_dlg_f"), QStringLiteral("kameratexte.html"), parent),
      camera_(camera), bank_(textCamera(camera)), oem_(state.Site.oemCodePage) {
    setWindowTitle(title());

    // The text lines on a dark "monitor", placed by the text field offsets.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    QPalette dark = Panel1->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x28, 0x30));
    Panel1->setPalette(dark);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    // Columns line up only in a fixed-pitch font, so the system's own is used where Courier
    // resolves to something else.
    if (!QFontInfo(courier).fixedPitch())
        courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Wide enough for a full line of the widest letter, plus 10 pixels for the frame, so a line
    // does not scroll inside its edit.
    const int editWidth = QFontMetrics(courier).horizontalAdvance(QString(TextColumns, QLatin1Char('W'))) + 10;
    for (int k = 0; k < TextLines; ++k) {
        // The line number at the panel's left edge, where the alarm extra text counts from.
        auto* number = new QLabel(QString::number(k + 1), Panel1);
        number->setObjectName(QStringLiteral("LineNumber%1").arg(k + 1));
        number->setFixedSize(22, EditHeight);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette light = number->palette();
        light.setColor(QPalette::WindowText, QColor(0xC8, 0xD0, 0xD8));
        number->setPalette(light);
        LineNumber[static_cast<size_t>(k)] = number;
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        e->setProperty("Tag", k + 1);
        e->setFont(courier);
        e->setMaxLength(TextColumns);
        e->setFixedSize(editWidth, EditHeight);
        // Sends the edit's key presses through eventFilter(), which moves between the lines.
        e->installEventFilter(this);
        Edit[static_cast<size_t>(k)] = e;
    }
    // Sized for both offsets at 31, where the left edge is 50 + 310 − 40 = 320, so the panel does
    // not have to grow when the offsets change.
    Panel1->setFixedSize(PreviewMarginX + 31 * 10 - 40 + editWidth + 10,
                         PreviewMarginY + TextLines * 24 + 31 * 3 - 48 + EditHeight + 10);

    // The caption needs no parent here: the layout belongs to a group box, which takes the label
    // over when it is added.
    auto spinRow = [](QGridLayout* g, int row, const QString& caption, QSpinBox* s) {
        g->addWidget(new QLabel(caption), row, 0);
        g->addWidget(s, row, 1);
    };
    GroupBox3 = new QGroupBox(text(lang::TextGroupBox3, "Offset Textfeld"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    OffsetTextfeld_H = makeSpinEdit(QStringLiteral("OffsetTextfeld_H"), 0, 31, GroupBox3);
    OffsetTextfeld_V = makeSpinEdit(QStringLiteral("OffsetTextfeld_V"), 0, 31, GroupBox3);
    auto* g3 = new QGridLayout(GroupBox3);
    spinRow(g3, 0, QStringLiteral("H"), OffsetTextfeld_H);
    spinRow(g3, 1, QStringLiteral("V"), OffsetTextfeld_V);

    GroupBox4 = new QGroupBox(text(lang::TextGroupBox4, "Offset SCU-Text"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    OffsetSCU_H = makeSpinEdit(QStringLiteral("OffsetSCU_H"), 0, 17, GroupBox4);
    OffsetSCU_V = makeSpinEdit(QStringLiteral("OffsetSCU_V"), 0, 10, GroupBox4);
    auto* g4 = new QGridLayout(GroupBox4);
    spinRow(g4, 0, QStringLiteral("H"), OffsetSCU_H);
    spinRow(g4, 1, QStringLiteral("V"), OffsetSCU_V);

    GroupBox1 = new QGroupBox(text(lang::TextGroupBox1, "Alarmdarstellung"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Alarmanzeige = makeCheckBox(QStringLiteral("Alarmanzeige"), text(lang::TextAlarmanzeige, "Alarmanzeige aktiv"), GroupBox1);
    Label2 = makeLabel(QStringLiteral("Label2"), text(lang::TextLabel2Alarm, "Alarmzusatztext ab Zeile:"), GroupBox1);
    AlarmTextZeile = makeSpinEdit(QStringLiteral("AlarmTextZeile"), 0, 12, GroupBox1);
    auto* g1 = new QGridLayout(GroupBox1);
    g1->addWidget(Alarmanzeige, 0, 0, 1, 2);
    g1->addWidget(Label2, 1, 0);
    g1->addWidget(AlarmTextZeile, 1, 1);

    Label7 = makeLabel(QStringLiteral("Label7"), QString(), this);
    BytesLabel = makeLabel(QStringLiteral("BytesLabel"), QString(), this);
    auto* freeRow = new QHBoxLayout;
    freeRow->addWidget(Label7);
    freeRow->addStretch();
    freeRow->addWidget(BytesLabel);

    CopyBtn = makeButton(QStringLiteral("CopyBtn"), text(lang::TextCopyButton, "Text auf Kamera kopieren:"), this);
    CopyTarget = makeSpinEdit(QStringLiteral("CopyTarget"), 1, 1, this);

    Button1 = makeButton(QStringLiteral("Button1"), text(lang::TextButton1, "Aufschalten..."), this);
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::TextLabel1, "auf Ausgang:"), this);
    Monitor = makeSpinEdit(QStringLiteral("Monitor"), 1, 1, this);
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(Button1);
    switchRow->addWidget(Label1);
    switchRow->addWidget(Monitor);
    switchRow->addStretch();
    switchRow->addWidget(CopyBtn);
    switchRow->addWidget(CopyTarget);

    GroupBox5 = new QGroupBox(text(lang::TextGroupBox5, "Mehrfach-Text"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    Label8 = makeLabel(QStringLiteral("Label8"), text(lang::TextLabel8, "bis Kamera"), GroupBox5);
    lastCamera = makeSpinEdit(QStringLiteral("lastCamera"), camera, camera, GroupBox5);
    Label9 = makeLabel(QStringLiteral("Label9"), text(lang::TextLabel9, "@ Startwert:"), GroupBox5);
    startwert = makeSpinEdit(QStringLiteral("startwert"), 0, 999, GroupBox5);
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), text(lang::TextRadioButton1, "alles neu"), GroupBox5);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), text(lang::TextRadioButton2, "nur Offset neu"), GroupBox5);
    RadioButton1->setChecked(true);
    Button2 = makeButton(QStringLiteral("Button2"), text(lang::TextButton2, "Start"), GroupBox5);
    auto* g5 = new QGridLayout(GroupBox5);
    g5->addWidget(Label8, 0, 0);
    g5->addWidget(lastCamera, 0, 1);
    g5->addWidget(Label9, 1, 0);
    g5->addWidget(startwert, 1, 1);
    g5->addWidget(RadioButton1, 2, 0, 1, 2);
    g5->addWidget(RadioButton2, 3, 0, 1, 2);
    g5->addWidget(Button2, 4, 0, 1, 2, Qt::AlignLeft);

    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox3);
    side->addWidget(GroupBox4);
    side->addWidget(GroupBox1);
    side->addWidget(GroupBox5);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 0, Qt::AlignTop);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(freeRow);
    layout->addLayout(switchRow);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TText_dlg_f::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TText_dlg_f::Button2Click);
    connect(CopyBtn, &QPushButton::clicked, this, &TText_dlg_f::CopyBtnClick);
    // textChanged also fires for setText(), so the counter follows loading and the multiple text
    // as well as typing.
    for (QLineEdit* e : Edit)
        connect(e, &QLineEdit::textChanged, this, [this] { updateByteCount(); });
    connect(AlarmTextZeile, &QSpinBox::valueChanged, this, &TText_dlg_f::AlarmTextZeileChange);
    connect(OffsetTextfeld_H, &QSpinBox::valueChanged, this, &TText_dlg_f::OffsetTextfeld_HChange);
    connect(OffsetTextfeld_V, &QSpinBox::valueChanged, this, &TText_dlg_f::OffsetTextfeld_VChange);
    connect(OffsetSCU_H, &QSpinBox::valueChanged, this, &TText_dlg_f::OffsetSCU_H_V_Change);
    connect(OffsetSCU_V, &QSpinBox::valueChanged, this, &TText_dlg_f::OffsetSCU_H_V_Change);
    // The edits are in no layout, so they need their first position from here.
    placeEdits();
}

QString TText_dlg_f::title() const {
    return text(lang::TextTitle, "Texteinblendung für Kamera") + QLatin1Char(' ') + QString::number(camera_);
}

// Each call makes a new object over the shared mem_. A pointer table rebuilt earlier but not yet
// written is handed on through pendingRepair_, so later reads use the same pointers as the text on
// display.
CameraTextMemory TText_dlg_f::memory() {
    CameraTextMemory mem(mem_, bank_.bank);
    mem.setTexts(&state_.Texts);
    // Opening only reads: pointers it rebuilds are shown and written with OK.
    mem.setRepairsDeferred(true);
    if (!pendingRepair_.isEmpty())
        mem.useRepairedTable(pendingRepair_);
    mem.onPointersRebuilt = [this](int rebuilt) {
        QString message = QString::number(rebuilt) + QLatin1Char(' ') +
                          text(lang::TextPointersRebuilt, "Textzeiger wurden neu aufgebaut.");
        // Under the lock the rebuilt pointers serve the display only, so the message says that
        // too.
        if (mem_.writeRefusal() == WriteRefusal::Locked)
            message += QLatin1Char('\n') + text(lang::MsgRepairsNotWritten,
                                                 "PIN-Sperre: die Reparatur wird nur angezeigt, nicht geschrieben.");
        prompts_.message(this, message);
    };
    return mem;
}

// Also keeps the number in freeSpace_, which the byte counter and OutputCamtext() use as their
// limit.
void TText_dlg_f::showFreeSpace(int bytes) {
    freeSpace_ = bytes;
    Label7->setText(text(lang::TextFree1, "Freier Textspeicher:") + QLatin1Char(' ') + QString::number(bytes) +
                    QLatin1Char(' ') + text(lang::TextFree2, "Bytes"));
}

// Switching to a monitor needs a connection and the multiple text needs offline mode, so one of
// the two is always disabled; the lock disables both, and copying as well.
void TText_dlg_f::load() {
    const bool offline = link_.OfflineMode;
    const bool locked = state_.PinLockEngaged;
    Button1->setEnabled(!offline && !locked);
    Monitor->setEnabled(!offline && !locked);
    GroupBox5->setEnabled(offline && !locked);
    Monitor->setRange(1, std::max(1, link_.MonitorCount));
    // Cameras are numbered through across the banks, and a multiple text stays within one. With
    // 300 cameras, bank 2 starts after camera 255 and has 45 left, so it ends at camera 300 at the
    // latest.
    const int bankFirst = 255 * (bank_.bank - 1);
    const int bankLast = bankFirst + std::min(TextCamerasPerBank, link_.CameraCount - bankFirst);
    // The outer max keeps the range valid when the bank's computed end lies before this camera.
    lastCamera->setRange(camera_, std::max(camera_, bankLast));
    lastCamera->setValue(camera_);
    // Starting at the camera's own number makes "@" count along with the cameras; 999 is the box's
    // upper limit.
    startwert->setValue(std::min(camera_, 999));
    CopyBtn->setEnabled(!locked);
    CopyTarget->setEnabled(!locked);
    // Type 5 offers cameras from two banks as targets, the other types from one. The default below
    // is the next camera, or the last one if there is none.
    CopyTarget->setRange(1, std::max(1, std::min(link_.CameraCount, link_.MatrixType == 5 ? 2 * TextCamerasPerBank : TextCamerasPerBank)));
    CopyTarget->setValue(std::min(camera_ + 1, CopyTarget->maximum()));
    // Must come before the text is loaded, so that a memory set up just now is the one read. The
    // text is loaded whatever the answer.
    offerInitialisation();
    InputCamtext(bank_.local);
    Edit[0]->setFocus();
}

void TText_dlg_f::store() { OutputCamtext(bank_.local); }

// n is the camera's number within its bank, not camera_. The filling guard keeps the SCU handler
// from recomputing scuByte_ while the boxes are being set.
void TText_dlg_f::InputCamtext(int n) {
    Filling f(*this);
    CameraTextMemory mem = memory();
    const LoadedCameraText l = loadCameraText(mem, n, oem_);
    // OutputCamtext() writes this table before the text; it is empty when no repair is waiting.
    pendingRepair_ = mem.repairedTable();
    showFreeSpace(l.freeSpace);
    oldLength_ = l.oldLength;
    text_ = l.text;
    for (int k = 0; k < TextLines; ++k)
        Edit[static_cast<size_t>(k)]->setText(text_.lines[static_cast<size_t>(k)]);
    OffsetTextfeld_H->setValue(text_.h);
    OffsetTextfeld_V->setValue(text_.v);
    Alarmanzeige->setChecked(text_.alarmDisplay);
    AlarmTextZeile->setValue(text_.alarmLine);
    scuH_ = l.scuH;
    scuV_ = l.scuV;
    // Computed from the loaded values, not from the boxes, so their ranges cannot alter a position
    // the user has not touched. V 2 and H 3 give 2·24 + 3 = 51.
    scuByte_ = static_cast<uint8_t>(l.scuV * 24 + l.scuH);
    // V goes first because it sets the maximum of H. With a maximum of 5 left from V = 10, an H of
    // 12 would be cut to 5.
    showStored(OffsetSCU_V, scuV_);
    OffsetSCU_H->setMaximum(scuV_ == 10 ? 5 : 17);
    showStored(OffsetSCU_H, scuH_);
    // Called directly because valueChanged stays silent when the new value equals the old one; the
    // same goes for placeEdits() below.
    AlarmTextZeileChange(text_.alarmLine);
    placeEdits();
    // Asked only online and after a good read; otherwise it is false. Together with the offline
    // flag it decides whether a text may outgrow its old place.
    managed_ = !link_.OfflineMode && !mem.failed() && mem.readManagedTextUpdate();
    // The counts made while the lines were being set used a partly filled text and the previous
    // managed_, so count once more now that everything is in place.
    updateByteCount();
}

bool TText_dlg_f::offerInitialisation() {
    // Only a camera whose slot is not valid can sit in a memory that was never written; then the
    // whole text area is read to tell (no text ends in it).
    CameraTextMemory probe = memory();
    // The cheap test comes first: with a valid slot, or one that cannot be read, the long read of
    // the whole area is skipped.
    const CameraTextMemory::Slot slot = probe.ReadTextSlot(bank_.local);
    if (probe.failed() || !slot.invalid)
        return false;
    TextMemoryImage image;
    QString why;
    if (!readTextMemoryImage(link_, bank_.bank, false, &image, &why) || !image.neverWritten())
        return false;
    const QString says = text(lang::MsgTextMemoryNeverWritten,
                              "Der Kameratextspeicher (Bank %1) wurde noch nie beschrieben: kein Text ist darin abgeschlossen. "
                              "Jetzt einrichten? Jede Kamera bekommt einen leeren Text.")
                             .arg(bank_.bank);
    // The message is the part of the question before its first colon, which leaves out the offer
    // to set the memory up.
    if (state_.PinLockEngaged) {
        // Under the lock the memory is only named, never written.
        prompts_.message(this, says.section(QLatin1Char(':'), 0, 0) + QLatin1Char('.'));
        return false;
    }
    // Setting up replaces the texts of the whole bank, not just this camera's, so it needs the
    // user's consent.
    if (!prompts_.yesNo(this, says))
        return false;
    WaitCursor busy;
    if (!writeInitialTextMemory(link_, bank_.bank, &why)) {
        prompts_.message(this, why);
        return false;
    }
    prompts_.message(this, text(lang::MsgTextMemoryInitialised, "Der Kameratextspeicher wurde eingerichtet."));
    return true;
}

// Starts from the loaded text and lays the controls over it, so a field without a control would
// keep its loaded value. The result goes to *t and the return value; text_ itself is not changed.
EncodedText TText_dlg_f::encodeControls(CameraText* t) const {
    *t = text_;
    t->h = OffsetTextfeld_H->value();
    t->v = OffsetTextfeld_V->value();
    t->alarmDisplay = Alarmanzeige->isChecked();
    t->alarmLine = AlarmTextZeile->value();
    for (int k = 0; k < TextLines; ++k)
        t->lines[static_cast<size_t>(k)] = Edit[static_cast<size_t>(k)]->text();
    return encodeCameraText(*t, oem_, state_.Texts);
}

void TText_dlg_f::updateByteCount() {
    CameraText t;
    const EncodedText e = encodeControls(&t);
    // Online without the managed update a text keeps its place: its old length is the limit.
    const bool inPlace = !link_.OfflineMode && !managed_;
    // Where the text may move, its old place counts as free too: an old length of 20 and 100 free
    // bytes allow 120, but no more than MaxTextRecord.
    const int available = inPlace ? oldLength_ : std::min(oldLength_ + freeSpace_, MaxTextRecord);
    // A text that cannot be encoded has no length. The error itself is reported when the text is
    // written.
    const QString used = e.ok() ? QString::number(e.record.size()) : QStringLiteral("?");
    BytesLabel->setText(text(lang::TextBytesUsed, "Bytes: %1 von %2").arg(used).arg(available));
    // Past the limit the counter turns dark red, so the user sees it before OK.
    QPalette p = BytesLabel->palette();
    // The normal colour comes from the dialog's palette, because the label's own may still be red
    // from the last count.
    p.setColor(QPalette::WindowText, e.ok() && e.record.size() > available ? QColor(0xA0, 0, 0) : palette().color(QPalette::WindowText));
    BytesLabel->setPalette(p);
}

// Expects oldLength_, freeSpace_ and managed_ to describe camera n; multipleText() therefore reads
// the first two again before each call. Returns true only when the text is written and confirmed;
// otherwise the user has been told why.
bool TText_dlg_f::OutputCamtext(int n) {
    CameraText t;
    const EncodedText e = encodeControls(&t);
    // Checked before anything is written, so a text that cannot be encoded leaves the memory as it
    // was.
    if (!e.ok()) {
        prompts_.message(this, e.error);
        return false;
    }
    CameraTextMemory mem = memory();
    TextWriteOutcome o;
    {
        WaitCursor busy;
        // Pointers rebuilt on opening go to the matrix first: the text is written at them.
        if (!pendingRepair_.isEmpty()) {
            mem.writeRepairedTable();
            if (mem.failed()) {
                mem_.confirmWrites();  // through a server copy: what it did not confirm is not written
                reportFailure(mem, false, false);
                return false;
            }
            // Cleared only after the write went through, so a failed attempt keeps the table for
            // the next one.
            pendingRepair_.clear();
        }
        o = storeCameraText(mem, n, t, e.record, oldLength_, freeSpace_, managed_, scuByte_);
        // A written text that is not confirmed counts as failed, so the dialog does not close on
        // it.
        if (o.result == TextWrite::Written && !mem_.confirmWrites())
            o.result = TextWrite::Failed;
    }
    switch (o.result) {
    case TextWrite::Written:
        // A second write from the same dialog, such as OK after switching to a monitor, must start
        // from the new length. The free space is not updated here; callers that go on working read
        // it again.
        oldLength_ = o.newLength;
        return true;
    case TextWrite::TooLong:
        prompts_.message(this, text(lang::TextTooLong1, "Der Text ist um") + QLatin1Char(' ') + QString::number(o.excess) +
                                   QLatin1Char(' ') + text(lang::TextTooLong2, "Bytes zu lang für den Textspeicher !") +
                                   QLatin1Char('\n') +
                                   (o.recordLimit ? text(lang::MsgTextRecordLimit, "Ein Kameratext hat höchstens %1 Bytes.").arg(MaxTextRecord)
                                                  : text(lang::MsgTextMemoryLimit, "Im Textspeicher sind %1 Bytes frei.").arg(freeSpace_)));
        return false;
    case TextWrite::LongerInPlace:
        prompts_.message(this, text(lang::TextLongerInPlace, "Der Text ist länger als sein Platz im Speicher ! Bitte kürzen."));
        return false;
    case TextWrite::Failed:
        mem_.confirmWrites();  // through a server copy: what it did not confirm is not written
        reportFailure(mem, o.textWritten, o.shifted);
        return false;
    }
    return false;
}

// Takes the most specific explanation first: the access's own failure, then a refusal, and only
// then a message put together from how far the write got.
void TText_dlg_f::reportFailure(const CameraTextMemory& mem, bool textWritten, bool shifted) {
    // A refused or failed block: the access's report says frame by frame what was written.
    if (mem_.failed()) {
        prompts_.message(this, mem_.failureReport(state_.Texts));
        return;
    }
    const QString refused = mem_.refusalText(state_.Texts);
    if (!refused.isEmpty()) {
        prompts_.message(this, refused);
        return;
    }
    QString what;
    // Tested before `shifted`, since both can be true: once the text is in, only the SCU position
    // is left undone.
    if (textWritten)
        what = text(lang::MsgTextWrittenScuNot, "Der Kameratext wurde geschrieben, die Position des SCU-Textes nicht.");
    else if (shifted)
        what = text(lang::MsgTextsShifted,
                    "Die folgenden Texte wurden im Offline-Abbild verschoben, der Kameratext selbst wurde nicht geschrieben.");
    else
        what = text(lang::MsgNothingWritten, "Es wurde nichts geschrieben.");
    // The memory object may have failed without giving a reason; the invalid pointers are then
    // named as the cause.
    const QString why = mem.failure().isEmpty() ? text(lang::MsgTextPointersInvalid, "Die Textzeiger dieser Kamera sind ungültig.")
                                                : mem.failure();
    prompts_.message(this, why + QLatin1Char('\n') + what);
}

void TText_dlg_f::okClicked() {
    // OutputCamtext says why a text is not written (too long, refused, failed); the dialog
    // then stays open.
    mem_.reset();
    if (OutputCamtext(bank_.local)) {
        const QString note = mem_.failureReport(state_.Texts);
        if (!note.isEmpty())
            prompts_.message(this, note);  // the update command's acknowledgement was lost, found done
        accept();
        return;
    }
    // The text was not accepted, so the cursor goes back to the first line for correction.
    Edit[0]->setFocus();
}

// Writes the text before switching, so the monitor shows the camera with what is on display here.
// If the write fails, no command is sent.
void TText_dlg_f::Button1Click() {
    if (link_.OfflineMode || link_.operationInProgress())
        return;
    mem_.reset();
    if (OutputCamtext(bank_.local)) {
        WaitCursor busy;
        link_.Delay(1000);
        // Uses the camera number across all banks, unlike the text memory, which takes the number
        // within the bank. Camera 12 on monitor 3 gives "I12O3" and a carriage return.
        const QByteArray command = "I" + QByteArray::number(camera_) + "O" + QByteArray::number(Monitor->value()) + "\r";
        link_.sendRemoteCommand(command);
        link_.Delay(100);
        CameraTextMemory mem = memory();
        // The new text may have taken or released space, so the value is read again.
        showFreeSpace(mem.FreeTextSpace());
    }
    Edit[0]->setFocus();
}

// Writes the text, or only its offsets, to the cameras from this one up to lastCamera. It stops at
// the first failure; cameras already done keep what they were given.
void TText_dlg_f::multipleText() {
    if (!link_.OfflineMode || link_.operationInProgress())
        return;
    mem_.reset();
    const QString caption = windowTitle();
    const int first = camera_;
    const int last = lastCamera->value();
    const QString progress = text(lang::TextProgress, "Kameratext") + QStringLiteral("  ");
    // The loop leaves oldLength_ and freeSpace_ set for another camera, and the caption shows
    // progress. Loading this camera again puts the dialog back in a consistent state on every way
    // out.
    auto reload = [&] {
        InputCamtext(bank_.local);
        setWindowTitle(caption);
    };
    if (RadioButton1->isChecked()) {
        // Keeps the lines with their "@", because the edits themselves are overwritten for each
        // camera.
        std::array<QString, TextLines> saved;
        for (int k = 0; k < TextLines; ++k)
            saved[static_cast<size_t>(k)] = Edit[static_cast<size_t>(k)]->text();
        int value = startwert->value();
        for (int k = first; k <= last; ++k) {
            const int local = textCamera(k).local;
            setWindowTitle(progress + QString::number(k));
            CameraTextMemory mem = memory();
            // Both values are limits for OutputCamtext() and differ per camera: the text just
            // written changed the free space, and each camera has an old length of its own.
            showFreeSpace(mem.FreeTextSpace());
            oldLength_ = mem.ReadCameraText(local).length;
            if (mem.failed()) {
                reportFailure(mem, false, false);
                reload();
                return;
            }
            {
                // The text goes through the edits because encodeControls() reads it from there.
                // With "Tor @", a start value of 7 and first camera 5, camera 5 gets "Tor 7" and
                // camera 6 "Tor 8".
                Filling f(*this);
                for (int e = 0; e < TextLines; ++e)
                    Edit[static_cast<size_t>(e)]->setText(
                        QString(saved[static_cast<size_t>(e)]).replace(QLatin1Char('@'), QString::number(value)));
            }
            const bool ok = OutputCamtext(local);
            {
                // Put back before the result is looked at, so the "@" is there again whether the
                // loop goes on or stops.
                Filling f(*this);
                for (int e = 0; e < TextLines; ++e)
                    Edit[static_cast<size_t>(e)]->setText(saved[static_cast<size_t>(e)]);
            }
            // OutputCamtext() has already given the reason; this message adds which camera it was.
            if (!ok) {
                prompts_.message(this, text(lang::TextMultipleFailed, "Mehrfach-Text abgebrochen, Text passt nicht bei Kamera") +
                                           QStringLiteral("  ") + QString::number(k));
                reload();
                return;
            }
            ++value;
        }
    } else {
        const uint8_t scu = scuByte_;
        for (int k = first; k <= last; ++k) {
            const int local = textCamera(k).local;
            setWindowTitle(progress + QString::number(k));
            CameraTextMemory mem = memory();
            const CameraTextMemory::Record r = mem.ReadCameraText(local);
            // An empty text stays empty: its first byte is the terminator, not an offset.
            if (r.length > 1 && static_cast<uint8_t>(r.bytes[0]) != TextEnd) {
                // Only the offsets in the first two bytes change and the length stays the same, so
                // no other text has to move and the characters are not encoded again.
                QByteArray b = r.bytes;
                b[0] = static_cast<char>(OffsetTextfeld_H->value());
                b[1] = static_cast<char>(OffsetTextfeld_V->value());
                b[b.size() - 1] = static_cast<char>(TextEnd);
                mem.WriteCameraText(local, b, r.length, false);
            }
            // Outside the condition above, so a camera with an empty text also gets the new SCU
            // position.
            mem.writeScuPosition(local, scu);
            // One check after the three steps is enough to stop before the next camera.
            if (mem.failed()) {
                reportFailure(mem, false, false);
                reload();
                return;
            }
        }
    }
    prompts_.message(this, text(lang::TextMultipleDone, "Mehrfach-Text geschrieben: Kamera") + QStringLiteral("  ") +
                               QString::number(first) + QStringLiteral(" ... ") + QString::number(last));
    reload();
}

void TText_dlg_f::AlarmTextZeileChange(int value) {
    Label2->setText(value != 0 ? text(lang::TextLabel2Alarm, "Alarmzusatztext ab Zeile:")
                               : text(lang::TextLabel2NoAlarm, "Kein Alarmzusatztext, Zeile:"));
    markAlarmLines();
}

void TText_dlg_f::markAlarmLines() {
    const int from = AlarmTextZeile->value();
    for (int k = 0; k < TextLines; ++k) {
        QLineEdit* e = Edit[static_cast<size_t>(k)];
        QPalette p = e->palette();
        // Alarm extra text: a light red field and a red frame, the characters stay dark.
        const bool alarm = from != 0 && k + 1 >= from;
        // The normal colours come from the dialog, not from the edit, whose own palette may still
        // be red from an earlier choice. The empty style sheet below likewise removes the red
        // frame.
        p.setColor(QPalette::Base, alarm ? QColor(0xFF, 0xD8, 0xD8) : palette().color(QPalette::Base));
        p.setColor(QPalette::Text, palette().color(QPalette::Text));
        e->setPalette(p);
        e->setStyleSheet(alarm ? QStringLiteral("QLineEdit { border: 2px solid #C00000; background: #FFD8D8; color: black; }") : QString());
    }
}

void TText_dlg_f::OffsetTextfeld_HChange(int) { placeEdits(); }
void TText_dlg_f::OffsetTextfeld_VChange(int) { placeEdits(); }

void TText_dlg_f::placeEdits() {
    const int h = OffsetTextfeld_H->value();
    const int v = OffsetTextfeld_V->value();
    for (int k = 0; k < TextLines; ++k) {
        const int x = PreviewMarginX + h * 10 - 40;
        const int y = PreviewMarginY + (k + 1) * 24 + v * 3 - 48;
        Edit[static_cast<size_t>(k)]->move(x, y);
        LineNumber[static_cast<size_t>(k)]->move(std::max(0, x - 26), y);
    }
}

void TText_dlg_f::OffsetSCU_H_V_Change() {
    // The largest position is 10·24 + 5 = 245.
    OffsetSCU_H->setMaximum(OffsetSCU_V->value() == 10 ? 5 : 17);
    // The maximum above is set even while filling, so the range fits V; only the position byte is
    // left alone then.
    if (filling())
        return;
    // Read after the maximum was set, which may have cut H. Going from V 9 to 10 with H at 12
    // leaves H at 5. That cut calls this handler once more from inside, with the same result.
    scuH_ = OffsetSCU_H->value();
    scuV_ = OffsetSCU_V->value();
    scuByte_ = scuPositionByte(scuH_, scuV_);
}

// Copies what the controls show, including changes not yet written for this camera. The dialog's
// own text stays as it is and still needs OK.
void TText_dlg_f::CopyBtnClick() {
    if (link_.operationInProgress())
        return;
    CameraText t;
    const EncodedText e = encodeControls(&t);
    if (!e.ok()) {
        prompts_.message(this, e.error);
        return;
    }
    const int target = CopyTarget->value();
    const TextCamera tc = textCamera(target);
    // Through the dialog's access: the lock, a failed opening read and a changed connection
    // refuse the copy as they refuse OK.
    mem_.reset();
    // Not made with memory(), which is tied to this camera's bank and its waiting pointer table;
    // the target may lie in the other bank.
    CameraTextMemory mem(mem_, tc.bank);
    mem.setTexts(&state_.Texts);
    TextWriteOutcome o;
    {
        WaitCursor busy;
        // The target keeps its own SCU text position; its old length and the free space decide
        // where the text goes, as the target's own dialog would.
        const LoadedCameraText old = loadCameraText(mem, tc.local, oem_);
        if (mem.failed()) {
            reportFailure(mem, false, false);
            return;
        }
        // Read again instead of using managed_, so the decision rests on the state at the time of
        // copying.
        const bool managed = !link_.OfflineMode && mem.readManagedTextUpdate();
        o = storeCameraText(mem, tc.local, t, e.record, old.oldLength, old.freeSpace, managed,
                            static_cast<uint8_t>(old.scuV * 24 + old.scuH));
        // Through a server copy the copy counts once the server has confirmed it.
        if (o.result == TextWrite::Written && !mem_.confirmWrites())
            o.result = TextWrite::Failed;
    }
    // After a text that does not fit, only the message is shown; the user can shorten it or choose
    // another target and try again.
    switch (o.result) {
    case TextWrite::Written:
        prompts_.message(this, text(lang::MsgTextCopied, "Der Text wurde auf Kamera %1 kopiert.").arg(target));
        break;
    case TextWrite::TooLong:
        prompts_.message(this, text(lang::TextTooLong1, "Der Text ist um") + QLatin1Char(' ') + QString::number(o.excess) +
                                   QLatin1Char(' ') + text(lang::TextTooLong2, "Bytes zu lang für den Textspeicher !"));
        break;
    case TextWrite::LongerInPlace:
        prompts_.message(this, text(lang::TextLongerInPlace, "Der Text ist länger als sein Platz im Speicher ! Bitte kürzen."));
        break;
    case TextWrite::Failed:
        reportFailure(mem, o.textWritten, o.shifted);
        return;
    }
    // Texts behind the target may have moved: this camera's length and the free space are read
    // again.
    if (o.result == TextWrite::Written && tc.bank == bank_.bank) {
        // Only the figures are refreshed. InputCamtext() would also load the stored text and
        // discard what the user has typed. Another bank has its own text memory, so a copy there
        // changes nothing here.
        CameraTextMemory again = memory();
        oldLength_ = again.ReadCameraText(bank_.local).length;
        showFreeSpace(again.FreeTextSpace());
        updateByteCount();
    }
}

// Lets the line edits behave like one text field: the arrow keys and Return change the line.
bool TText_dlg_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto it = std::find(Edit.begin(), Edit.end(), watched);
        if (it != Edit.end()) {
            const int k = static_cast<int>(it - Edit.begin());
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up) {
                if (k > 0)
                    Edit[static_cast<size_t>(k - 1)]->setFocus();
                // The key counts as handled even on the first line, where there is nowhere to go.
                return true;
            }
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (k + 1 < TextLines)
                    Edit[static_cast<size_t>(k + 1)]->setFocus();
                // Also true on the last line, so Return does not reach the dialog and trigger a
                // button while a text is being typed.
                return true;
            }
        }
    }
    // Other keys and events take their usual way, so typing in the edits is not affected.
    return EditorDialog::eventFilter(watched, event);
}

}  // namespace kx
