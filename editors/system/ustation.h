// TU_STATION: the sub-stations of a central matrix. Up to 26 sub-matrices, each fed from a
// range of the central's input channels. The dialog keeps the 53-byte record as its working
// copy; TKanal_dlg and TZentrale_Dlg edit that copy and only this dialog's OK writes it.
// Created once at start and kept for the whole run; every show reloads the record.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <array>

namespace kx {

inline constexpr uint16_t SubStationAddr = mem::SystemBlock + 189;  // 0xB91B
inline constexpr int SubStationCount = 26;
inline constexpr int SubStationRecordSize = 1 + 2 * SubStationCount;

// [count][lowest 1][highest 1] .. [lowest 26][highest 26]
struct SubStationRecord {
    std::array<uint8_t, SubStationRecordSize> bytes{};

    int count() const { return bytes[0]; }
    void setCount(int n) { bytes[0] = static_cast<uint8_t>(n); }
    int lowest(int s) const { return bytes[static_cast<size_t>(2 * s - 1)]; }
    int highest(int s) const { return bytes[static_cast<size_t>(2 * s)]; }
    // Stores the lowest channel; a highest channel below it becomes lowest + 1 (modulo 256).
    // True when the highest channel changed.
    bool setLowest(int s, int channel);
    // Stores the highest channel; a lowest channel above it becomes highest - 1 (modulo 256).
    // True when the lowest channel changed.
    bool setHighest(int s, int channel);
};

SubStationRecord loadSubStations(MatrixAccess& mem);
void storeSubStations(MatrixAccess& mem, const SubStationRecord& r);
// "SUB-1" is always enabled, sub-station s >= 2 when s <= the number of sub-matrices.
bool subStationButtonEnabled(int s, int count);
// A label's text: the prefix, the lowest channel, "..." and the highest channel.
QString subStationRangeText(const QString& prefix, const SubStationRecord& r, int s);

class TU_STATION : public EditorDialog {
    Q_OBJECT
public:
    TU_STATION(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the channel ranges and enables the sub-station buttons by the count.
    void FormPaint();
    void BitBtn1Click(int subStation);  // the buttons of all sub-stations
    void BitBtn2Click();                // "Zentrale"

    // The button of sub-station s (1..26): BitBtn1 for s = 1, BitBtn<s+1> otherwise.
    QPushButton* subStationButton(int s) const { return buttons_[static_cast<size_t>(s - 1)]; }
    QLabel* rangeLabel(int s) const { return labels_[static_cast<size_t>(s - 1)]; }
    SubStationRecord& record() { return record_; }
    int currentSubStation() const { return current_; }

    QPushButton* BitBtn2;

protected:
    void load() override;
    void store() override;

private:
    std::array<QPushButton*, SubStationCount> buttons_{};
    std::array<QLabel*, SubStationCount> labels_{};
    SubStationRecord record_;
    QString prefix_;
    int current_ = 1;
};

}  // namespace kx
