/*
 * Shows the channel range of 26 sub-stations and lets two sub-dialogs change the record behind
 * them. load() reads the 53 bytes into record_ and paints; TKanal_dlg and TZentrale_Dlg receive
 * record_ by reference, so their edits are in it when they return, and FormPaint() then refreshes
 * captions and enabled states. Nothing reaches the matrix before store() writes the whole record
 * back. setLowest() and setHighest() pull the opposite limit along when a range would be reversed.
 */
#include "editors/system/ustation.h"

#include "common/language_lines.h"
#include "editors/system/kanal.h"
#include "editors/system/zentrale.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kx {

// Sub-station s (1..26) owns bytes 2s-1 and 2s, so s = 3 uses bytes 5 and 6. With a range of 5 to
// 10, setting the lowest to 20 moves the highest to 21; equal limits are left as they are.
bool SubStationRecord::setLowest(int s, int channel) {
    bytes[static_cast<size_t>(2 * s - 1)] = static_cast<uint8_t>(channel);
    if (highest(s) < lowest(s)) {
        bytes[static_cast<size_t>(2 * s)] = static_cast<uint8_t>((lowest(s) + 1) & 0xFF);
        return true;
    }
    return false;
}

bool SubStationRecord::setHighest(int s, int channel) {
    bytes[static_cast<size_t>(2 * s)] = static_cast<uint8_t>(channel);
    // The mirror case: with a range of 9 to 12, a new highest of 4 moves the lowest to 3.
    if (highest(s) < lowest(s)) {
        bytes[static_cast<size_t>(2 * s - 1)] = static_cast<uint8_t>((highest(s) - 1) & 0xFF);
        return true;
    }
    return false;
}

SubStationRecord loadSubStations(MatrixAccess& mem) {
    SubStationRecord r;
    const QByteArray b = mem.read(SubStationAddr, SubStationRecordSize);
    // Copies as many bytes as the read returned, so it must not return more than the record holds;
    // after a shorter result the remaining bytes stay zero.
    std::copy(b.begin(), b.end(), r.bytes.begin());
    return r;
}

void storeSubStations(MatrixAccess& mem, const SubStationRecord& r) {
    mem.write(SubStationAddr, QByteArray(reinterpret_cast<const char*>(r.bytes.data()), SubStationRecordSize));
}

bool subStationButtonEnabled(int s, int count) { return s == 1 || s <= count; }

QString subStationRangeText(const QString& prefix, const SubStationRecord& r, int s) {
    return prefix + QLatin1Char(' ') + QString::number(r.lowest(s)) + QStringLiteral("...") +
           QString::number(r.highest(s));
}

TU_STATION::TU_STATION(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("U_STATION"), QStringLiteral("parametrierung_sub-zentrale.html"),
                   parent) {
    setWindowTitle(QStringLiteral("SUB-Station Konfiguration: "));
    BitBtn2 = new QPushButton(QStringLiteral("Zentrale"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setMinimumWidth(120);
    connect(BitBtn2, &QPushButton::clicked, this, &TU_STATION::BitBtn2Click);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    constexpr int kRows = SubStationCount / 2;
    for (int s = 1; s <= SubStationCount; ++s) {
        auto* b = new QPushButton(QStringLiteral("SUB-%1").arg(s), this);
        // BitBtn2 is already the name of the "Zentrale" button, so the numbering skips it from the
        // second sub-station on.
        b->setObjectName(s == 1 ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn%1").arg(s + 1));
        b->setAutoDefault(false);
        b->setMinimumWidth(72);
        auto* l = new QLabel(QStringLiteral("Eingang 1..8"), this);
        l->setObjectName(QStringLiteral("Label%1").arg(s - 1));
        l->setMinimumWidth(130);
        // Two blocks of 13 rows: SUB-13 ends the first at row 12, column 0, and SUB-14 starts the
        // second at row 0, column 3. Column 2 stays empty as the gap between them.
        const int row = (s - 1) % kRows, column = (s - 1) / kRows * 3;
        grid->addWidget(b, row, column);
        grid->addWidget(l, row, column + 1);
        buttons_[static_cast<size_t>(s - 1)] = b;
        labels_[static_cast<size_t>(s - 1)] = l;
        connect(b, &QPushButton::clicked, this, [this, s] { BitBtn1Click(s); });
    }
    grid->setColumnMinimumWidth(2, 16);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BitBtn2, 0, Qt::AlignLeft);
    layout->addSpacing(4);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TU_STATION::load() {
    record_ = loadSubStations(mem_);
    // The dialog lives for the whole run: its captions follow the language loaded now.
    setWindowTitle(text(lang::SubStationTitle, "SUB-Station Konfiguration: "));
    BitBtn2->setText(text(lang::SubStationCentral, "Zentrale"));
    prefix_ = text(lang::SubStationPrefix, "Eingang");
    FormPaint();
}

void TU_STATION::FormPaint() {
    for (int s = 1; s <= SubStationCount; ++s) {
        rangeLabel(s)->setText(subStationRangeText(prefix_, record_, s));
        subStationButton(s)->setEnabled(subStationButtonEnabled(s, record_.count()));
    }
    BitBtn2->setEnabled(true);
}

void TU_STATION::BitBtn1Click(int subStation) {
    current_ = subStation;
    TKanal_dlg dlg(state_, record_, subStation, this);
    runDialog(dlg);
    // Repainted however the dialog was closed, since it works directly on record_.
    FormPaint();
}

void TU_STATION::BitBtn2Click() {
    TZentrale_Dlg dlg(state_, record_, this);
    runDialog(dlg);
    FormPaint();
}

void TU_STATION::store() { storeSubStations(mem_, record_); }

}  // namespace kx
