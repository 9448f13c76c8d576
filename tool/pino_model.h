// The installation options of kx_pino as plain data, and their reading from and writing to the
// settings file, so that the window only moves values between these and its controls.
#pragma once

#include "common/settings_file.h"

#include <QString>
#include <array>
#include <optional>

namespace kx::pino {

// A check box bound to one settings record: the text it writes when checked and when not.
struct BoxRecord {
    int record;
    const char* checked;
    const char* unchecked;
};

// CheckBox1..CheckBox6, in that order.
inline constexpr int OptionBoxCount = 6;
inline constexpr std::array<BoxRecord, OptionBoxCount> OptionBoxes = {{
    {rec::PalNtsc, "PAL_NTSC", "0"},
    {rec::TerminalPin, "TERM_PIN", "0"},
    {rec::ClientRole, "CLIENT", "18"},
    {rec::ServerRole, "SERVER", "17"},
    {rec::VideoApi, "VIDEO_API", "20"},
    {rec::SmallMatrix, "KX216", "23"},
}};

// CheckBox7..CheckBox16: operator terminal 1..10 is a BRQ keyboard (records 24..33).
inline constexpr int BrqBoxCount = rec::LastBrq - rec::FirstBrq + 1;
inline constexpr const char* BrqChecked = "BRQ";
inline constexpr const char* BrqUnchecked = "0";

struct PinoOptions {
    std::array<bool, OptionBoxCount> option{};
    std::array<bool, BrqBoxCount> brq{};
    bool operator==(const PinoOptions&) const = default;
};

QString settingsPath(const QString& installDir);

// What the window does on show: creates the settings file with the installation tool's defaults
// when it is missing, appends records 24..33 when record 33 cannot be read because the file is
// too short, and reads every box's record. nullopt (and error) when the file cannot be created,
// read or extended.
std::optional<PinoOptions> readPinoOptions(const QString& installDir, QString* error);

// True when the settings file exists and can be opened for writing; checked before anything is
// written so that a read-only settings file does not leave a new PIN beside old options.
bool settingsWritable(const QString& installDir, QString* error);

// Writes records 3, 10, 17, 18, 20, 23 and 24..33 from the boxes. Fails (without creating it)
// when the settings file is missing, and stops at the first record that cannot be written.
bool writePinoOptions(const QString& installDir, const PinoOptions& options, QString* error);

// What OK does once the PIN entry is valid: checks that the settings file can be written, then
// writes the PIN file and the options. Nothing is written when the settings file cannot be
// opened for writing; a PIN file that cannot be replaced leaves the options as they were.
bool savePinAndOptions(const QString& installDir, const QString& pin, const PinoOptions& options,
                       QString* error);

// kx_pino --set-pin: the window's show and OK without the window, with the options as the
// settings file holds them (or as a new one gets them). Checked before anything changes: the
// PIN, that the directory takes a new file (a temporary one is created and removed), that no
// directory stands where the PIN file goes, and that an existing settings file opens for
// writing; so an invalid PIN or a directory that cannot be written changes nothing. Returns
// false with the reason in error.
bool setPinWithoutWindow(const QString& installDir, const QString& pin, QString* error);

// The PIN entry is valid when it has at least five characters and is a whole number written
// with the decimal digits 0..9 only; its first five digits are the PIN.
bool isValidPinEntry(const QString& text);

}  // namespace kx::pino
