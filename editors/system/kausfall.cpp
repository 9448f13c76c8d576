/*
 * Shows one check box per camera input and keeps its signal test flag in the camera table.
 * loadSignalTest turns the flag bits into s_, clicks change s_, and storeSignalTest merges the
 * result into freshly read blocks, so the other bits of the table survive.
 */
#include "editors/system/kausfall.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

// Three pages of 85 boxes make up the 255 inputs.
constexpr int kPerPage = 85;
constexpr int kColumns = 10;

// Index of camera n's first byte in its block.
int entryIndex(int camera) { return 2 * (camera < SignalBlock2First ? camera - 1 : camera - SignalBlock2First); }

}  // namespace

SignalTestStates loadSignalTest(MatrixAccess& mem) {
    MatrixLink& link = mem.link();
    SignalTestStates s;
    int count = mem.readByte(mem::CameraCountAddr);
    // On type 5 the count has a high byte in bank 3; the low byte alone would hide inputs.
    if (link.Type5Flag && mem.reachable(mem::CameraCountAddr, 3))
        count += 256 * mem.readByte(mem::CameraCountAddr, 3);
    s.cameraCount = count;
    link.CameraCount = count;
    const QByteArray block1 = mem.read(SignalBlock1, SignalBlockSize);
    for (int n = 1; n < SignalBlock2First; ++n)
        s.evaluated[n] = !(static_cast<uint8_t>(block1[entryIndex(n)]) & NoSignalTestBit);
    // Below 129 cameras the second half of evaluated stays false without having been read.
    // storeSignalTest tests the same count, so these placeholders do not reach the matrix.
    if (count >= SignalBlock2First) {
        const QByteArray block2 = mem.read(SignalBlock2, SignalBlockSize);
        for (int n = SignalBlock2First; n <= SignalTestInputs; ++n)
            s.evaluated[n] = !(static_cast<uint8_t>(block2[entryIndex(n)]) & NoSignalTestBit);
    }
    return s;
}

void applySignalStates(QByteArray& block, const SignalTestStates& s, int first, int last) {
    for (int n = first; n <= last; ++n) {
        const int i = 2 * (n - first);
        // A block shorter than expected ends the loop instead of being written past its end.
        if (i >= block.size())
            break;
        auto b = static_cast<uint8_t>(block[i]);
        // The bit is inverted against the flag: an evaluated input has it cleared, so 0x13 becomes
        // 0x03.
        b = s.evaluated[n] ? (b & ~NoSignalTestBit) : (b | NoSignalTestBit);
        block[i] = static_cast<char>(b);
    }
}

void storeSignalTest(MatrixAccess& mem, const SignalTestStates& s) {
    // The 255 bytes go out as 128 and 127.
    auto writeHalves = [&mem](uint16_t address, const QByteArray& block) {
        mem.write(address, block.left(128));
        mem.write(address + 128, block.mid(128));
    };
    if (s.cameraCount >= SignalBlock2First) {
        // After a failed read MatrixAccess writes nothing more (and logs what it skipped).
        QByteArray block2 = mem.read(SignalBlock2, SignalBlockSize);
        applySignalStates(block2, s, SignalBlock2First, SignalTestInputs);
        writeHalves(SignalBlock2, block2);
    }
    QByteArray block1 = mem.read(SignalBlock1, SignalBlockSize);
    applySignalStates(block1, s, 1, SignalBlock2First - 1);
    writeHalves(SignalBlock1, block1);
}

TKausfall_f::TKausfall_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Kausfall_f"), QString(), parent) {
    setWindowTitle(text(lang::SignalTestTitle, "Eingänge mit Signal:"));
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    static const char* const kPageCaptions[] = {"Eingang 1..85:", "Eingang 86..170:", "Eingang 171..255:"};
    for (int page = 0; page < 3; ++page) {
        auto* w = new QWidget(TabbedNotebook1);
        auto* grid = new QGridLayout(w);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(6);
        for (int i = 0; i < kPerPage; ++i) {
            const int n = page * kPerPage + i + 1;
            auto* box = new QCheckBox(QString::number(n), w);
            box->setObjectName(QStringLiteral("CheckBox%1").arg(n));
            box->setMinimumWidth(52);
            grid->addWidget(box, i / kColumns, i % kColumns);
            boxes_[static_cast<size_t>(n)] = box;
            connect(box, &QCheckBox::clicked, this, [this, n] { CheckBox1Click(n); });
        }
        // Rows 0 to 8 hold the 85 boxes, so row 9 takes the spare height.
        grid->setRowStretch(kPerPage / kColumns + 1, 1);
        TabbedNotebook1->addTab(w, text(lang::SignalTestPage1 + page, kPageCaptions[page]));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TKausfall_f::load() {
    s_ = loadSignalTest(mem_);
    // With a count of 100, boxes 101 to 255 are hidden but keep their states, so store writes the
    // bits of cameras 101 to 128 as read.
    for (int n = 1; n <= SignalTestInputs; ++n) {
        boxes_[n]->setChecked(s_.evaluated[n]);
        boxes_[n]->setVisible(n <= s_.cameraCount);
    }
}

void TKausfall_f::CheckBox1Click(int camera) {
    // Index 0 of boxes_ is null because cameras count from 1, so the range check also protects the
    // access below.
    if (filling() || camera < 1 || camera > SignalTestInputs)
        return;
    s_.evaluated[camera] = boxes_[camera]->isChecked();
}

void TKausfall_f::store() { storeSignalTest(mem_, s_); }

}  // namespace kx
