/*
 * Edits which cameras a monitor's sequence leaves out, as a 64-byte mask behind 510 check boxes.
 * load() reads the mask from one bank or two, depending on the camera count, and setBoxes() shows
 * it. Clicks and the two bulk buttons change only mask_; it reaches the matrix when OK leads to
 * store(), and Cancel drops it. Boxes and mask_ have to agree, because a click flips its bit
 * instead of copying the state of the box.
 */
#include "editors/cameras/zyk_dlg.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kx {

CameraMask loadCameraMask(MatrixAccess& mem, int monitor, int cameraCount) {
    // Starts at zero, so without bank 2 the bytes 32..63 stay 0 and cameras 256..510 count as not
    // excluded.
    CameraMask m{};
    const int a = cameraMaskAddress(monitor);
    if (maskUsesBank2(cameraCount)) {
        const QByteArray b2 = mem.read(a, CameraMaskSize, 2);
        for (int i = 0; i < CameraMaskSize; ++i)
            m[static_cast<size_t>(CameraMaskSize + i)] = static_cast<uint8_t>(b2[i]);
    }
    const QByteArray b1 = mem.read(a, CameraMaskSize, 1);
    for (int i = 0; i < CameraMaskSize; ++i)
        m[static_cast<size_t>(i)] = static_cast<uint8_t>(b1[i]);
    return m;
}

void storeCameraMask(MatrixAccess& mem, int monitor, const CameraMask& m, int cameraCount) {
    const int a = cameraMaskAddress(monitor);
    mem.write(a, QByteArray(reinterpret_cast<const char*>(m.data()), CameraMaskSize), 1);
    // The same condition as in loadCameraMask(): with an unchanged camera count, the upper half is
    // written only if it was read, and its initial zeros do not overwrite bank 2.
    if (maskUsesBank2(cameraCount))
        mem.write(a, QByteArray(reinterpret_cast<const char*>(m.data()) + CameraMaskSize, CameraMaskSize), 2);
}

TZyk_dlg_f::TZyk_dlg_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int monitor, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Zyk_dlg_f"), QStringLiteral("monitorumlauf.html"), parent),
      monitor_(monitor) {
    setWindowTitle(text(lang::SequenceMaskTitle, "Definition der Bildumlauf-Kameras auf Monitor") + QLatin1Char(' ') +
                   QString::number(monitor));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("TabbedNotebook1"));
    tabs->setUsesScrollButtons(false);  // all six pages in view
    const QString pagePrefix = text(lang::SequenceMaskPage, "Kameras ");
    for (int page = 0; page < 6; ++page) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(2);
        for (int k = 0; k < 85; ++k) {
            // Six pages of 85 make the 510 boxes. The first three end at camera 255, so the fourth
            // begins with 256 and no page mixes the two banks.
            const int c = page * 85 + k + 1;
            auto* box = makeCheckBox(QStringLiteral("CheckBox%1").arg(c), QString::number(c), w);
            boxes_[static_cast<size_t>(c - 1)] = box;
            grid->addWidget(box, k / 10, k % 10);
            connect(box, &QCheckBox::clicked, this, [this, c] { CheckBox1Click(c); });
        }
        tabs->addTab(w, pagePrefix + QString::number(page * 85 + 1) + QStringLiteral("..") +
                            QString::number(page * 85 + 85));
    }
    auto* Button1 = makeButton(QStringLiteral("Button1"), text(lang::SequenceMaskAllFree, "Alle frei"), this);
    auto* Button2 = makeButton(QStringLiteral("Button2"), text(lang::SequenceMaskAllLocked, "Alle sperren"), this);
    connect(Button1, &QPushButton::clicked, this, &TZyk_dlg_f::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TZyk_dlg_f::Button2Click);
    auto* layout = new QVBoxLayout(this);
    // What a tick means, in words: the boxes alone read as "selected".
    auto* legend = makeLabel(QStringLiteral("LegendLabel"),
                             text(lang::SequenceMaskLegend, "Angekreuzt: die Kamera ist vom Bildumlauf dieses Monitors ausgeschlossen."),
                             this);
    layout->addWidget(legend);
    layout->addWidget(tabs);
    auto* row = buttonRow();
    row->insertWidget(0, Button1);
    row->insertWidget(1, Button2);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZyk_dlg_f::load() {
    // Comes before the mask is read, because CameraCount decides whether bank 2 takes part.
    link_.ReadBaseParameters();
    mem_.noteDirectRead();
    mask_ = loadCameraMask(mem_, monitor_, link_.CameraCount);
    setBoxes();
}

void TZyk_dlg_f::setBoxes() {
    // setAll() gets here outside the Filling that FormShow() holds around load(), so this method
    // takes its own.
    Filling f(*this);
    const bool bank2 = maskUsesBank2(link_.CameraCount);
    for (int c = 1; c <= MaskCameras; ++c) {
        QCheckBox* box = boxes_[static_cast<size_t>(c - 1)];
        // Cameras above 255 exist only with a bank-2 mask.
        box->setEnabled(c <= 255 || bank2);
        box->setChecked((c <= 255 || bank2) && cameraExcluded(mask_, c));
    }
}

void TZyk_dlg_f::CheckBox1Click(int camera) {
    if (filling())
        return;
    // Camera 300 lies in the bank-2 half: byte 32 + 44 / 8 = 37, bit 44 % 8 = 4.
    toggleCamera(mask_, camera);
}

void TZyk_dlg_f::setAll(uint8_t value) {
    // Fills whole bytes, so bit 7 of byte 31 changes too, although it belongs to no camera: 255 is
    // bit 6.
    std::fill(mask_.begin(), mask_.begin() + CameraMaskSize, value);
    if (maskUsesBank2(link_.CameraCount))
        std::fill(mask_.begin() + CameraMaskSize, mask_.end(), value);
    setBoxes();
}

// A set bit excludes its camera, so zero bytes free them and 0xFF bytes lock them.
void TZyk_dlg_f::Button1Click() { setAll(0x00); }
void TZyk_dlg_f::Button2Click() { setAll(0xFF); }

void TZyk_dlg_f::store() { storeCameraMask(mem_, monitor_, mask_, link_.CameraCount); }

}  // namespace kx
