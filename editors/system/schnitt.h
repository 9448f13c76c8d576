// TSchnitt_Dlg: the matrix's serial ports and what is attached to them. COM1 (terminals) and
// COM2..COM4 with role, baud rate and character format; the peripheral systems (sub-centrals,
// protocol printer, alarm picture storage, recorders, management systems); the lamp panels;
// on type 4 the four telemetry ports of the camera heads.
#pragma once

#include "editors/editor_support.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <array>
#include <optional>

namespace kx {

// --- addresses (bank 1 unless named) ----------------------------------------------------------
inline constexpr uint16_t SchnittBlockAddr = mem::SystemBlock + 36;  // 44 bytes, written back whole
inline constexpr int SchnittBlockSize = 44;
inline constexpr int SchnittClampOffset = 58 - 36;  // SystemBlock+58 inside the block: above 20 is written as 0
inline constexpr uint16_t LampPanelAddr = mem::SystemBlock + 36;       // 3 bytes, panels 1..3
inline constexpr uint16_t PortFormatAddr = mem::SystemBlock + 84;      // 3 x 2 bytes, COM2..COM4
inline constexpr uint16_t PortBaudAddr = mem::SystemBlock + 92;        // 3 bytes, COM2..COM4
inline constexpr uint16_t DirectTerminalAddr = mem::SystemBlock + 186; // 3 bytes: 0 or 128 + address
inline constexpr uint16_t SubCentralTypeAddr = mem::SystemBlock + 256;
inline constexpr uint16_t SubCentralPortAddr = mem::SystemBlock + 259; // 3 bytes
inline constexpr uint16_t MessageFlagsAddr = mem::SystemBlock + 262;   // 3 flags, then 3 time-outs
inline constexpr uint16_t PortControlAddr = mem::SystemBlock + 270;    // 0xB96C: 3 control bytes, then +273..+275
inline constexpr uint16_t PeripheralAddr = mem::SystemBlock + 280;     // COM3 peripheral, 3 KORVANT flags, video output
inline constexpr uint16_t PictureStorageAddr = mem::SystemBlock + 290;
inline constexpr uint16_t KorvantChannelBase = mem::SystemBlock + 299;  // + channel 1..120
inline constexpr int KorvantChannels = 120;
inline constexpr uint16_t ModemFlagAddr = mem::SystemBlock + 528;      // 0xBA6E
inline constexpr uint16_t ScannerAddr = mem::SystemBlock + 571;        // 5 bytes, kept
inline constexpr uint16_t QuorbitLiveAddr = mem::SystemBlock + 580;    // 0xBAA2: port, number
inline constexpr uint16_t PellaroFirstOutputAddr = mem::SystemBlock + 949;
inline constexpr uint16_t Com1BaudAddr = mem::InterfaceParams;         // 0xBC9B, byte 61 of terminal 0's key table
inline constexpr uint16_t WqxStationAddr = 0xA580;                     // 2 bytes, low byte first
// Bank 3, type 4 only.
inline constexpr uint16_t TelemetryBaudAddr = mem::InterfaceBlock0;     // 4 ports, then the TTY output
inline constexpr uint16_t TelemetryProtocolAddr = mem::InterfaceBlock1;
inline constexpr uint16_t TelemetryFormatAddr = mem::InterfaceBlock2;
inline constexpr uint16_t TelemetryHiddenAddr = mem::InterfaceBlock3;   // 8 bytes, kept
inline constexpr int TelemetryBank = 3;

// --- codes --------------------------------------------------------------------------------
// COM2..COM4 baud rate bytes of 1200, 2400, 4800, 9600, 19200, 38400.
inline constexpr std::array<uint8_t, 6> PortBaudCodes = {0x33, 0x44, 0x55, 0x66, 0x88, 0x99};
inline constexpr std::array<int, 6> PortBaudRates = {1200, 2400, 4800, 9600, 19200, 38400};
// COM2..COM4 character formats "8,E,2", "8,N,1", "7,E,1", "8,E,1".
inline constexpr std::array<std::array<uint8_t, 2>, 4> PortFormatCodes = {{{0x23, 0x2F}, {0x33, 0x27}, {0x22, 0x27}, {0x23, 0x27}}};
// Sub-central port bytes for COM2, COM3, COM4.
inline constexpr std::array<std::array<uint8_t, 3>, 3> SubCentralPortCodes = {{{0x00, 0x05, 0x03}, {0x01, 0x05, 0x30}, {0x02, 0x15, 0x03}}};
inline constexpr uint8_t Com3Belvas = 1;
inline constexpr uint8_t Com3Galmor = 3;
inline constexpr uint8_t Com3Wqx = 0x81;
inline constexpr int TelemetryPorts = 4;
inline constexpr int TelemetryProtocols = 8;  // codes 1..8
inline constexpr int TelemetryBauds = 5;      // codes 1..5
inline constexpr int TelemetryFormats = 2;    // codes 1..2

// The baud buttons of one of COM2..COM4 (5 buttons) or COM1 (4 buttons): button index 0.. of a
// stored code, none when the code matches no button. Type 4 starts at 2400, the others at 1200.
std::optional<int> portBaudButton(uint8_t code, bool type4);
uint8_t portBaudCode(int button, bool type4);
std::optional<int> com1BaudButton(uint8_t code, bool type4);  // codes 3..6, on type 4 4..7
uint8_t com1BaudCode(int button, bool type4);
// The format button 0..3 of two stored format bytes, none when they match no button.
std::optional<int> portFormatButton(uint8_t first, uint8_t second);
// Sub-central port 0..2 (COM2..COM4) of the bytes at +259..+261, taken from +260 and +261.
std::optional<int> subCentralPort(uint8_t b260, uint8_t b261);

// Terminal address of a KXT 48 wired directly to a port: 0 or 129..160.
uint8_t stepDirectTerminal(uint8_t value, bool up);
// NAK/ACK time-out in 20 ms units: 0 or 20..255.
uint8_t stepTimeout(uint8_t value, bool up);

// Everything the dialog reads on show and writes on OK, as the bytes stored.
struct InterfaceSettings {
    int matrixType = 0;
    QByteArray block;                      // SystemBlock+36..+79 (lamp panels, station, settings of other dialogs)
    uint8_t com1Baud = 0;                  // 0xBC9B
    std::array<uint8_t, 3> directTerminal{};  // +186..+188
    std::array<uint8_t, 6> portControl{};  // +270..+275: control via COM2..COM4, PELLARO switching, kept, PELLARO alarm
    std::array<uint8_t, 6> messages{};     // +262..+267: message flags COM2..COM4, time-outs COM2..COM4
    std::array<uint8_t, 5> peripheral{};   // +280..+284: COM3 peripheral, KORVANT flags, video output
    uint8_t pictureStorage = 0;            // +290
    uint8_t modem = 0;                     // +528
    uint8_t subCentralType = 0;            // +256
    std::array<uint8_t, 3> subCentralPort{};  // +259..+261
    std::array<uint8_t, 6> formats{};      // +84..+89
    std::array<uint8_t, 3> bauds{};        // +92..+94
    std::array<uint8_t, KorvantChannels> korvant{};  // +300..+419
    uint8_t pellaroFirstOutput = 0;        // +949
    int station = 0;                       // 0xB8AD as a decimal number
    std::array<uint8_t, 3> lampPanels{};   // +36..+38
    std::array<uint8_t, 5> scanner{};      // +571..+575, kept
    std::array<uint8_t, 2> quorbit{};      // +580 port selector, +581 number
    int wqxStation = 0;                    // 0xA580, only while COM3 carries WQX
    // Type 4, bank 3.
    std::array<uint8_t, TelemetryPorts + 1> telemetryBaud{};  // ports 1..4 and the TTY output
    std::array<uint8_t, TelemetryPorts> telemetryProtocol{};
    std::array<uint8_t, TelemetryPorts> telemetryFormat{};
    std::array<uint8_t, 8> telemetryHidden{};  // kept

    bool wqxOnCom3() const { return peripheral[0] == Com3Wqx; }
    // The COM3 peripheral box values: exactly one of BELVAS, GALMOR and WQX, or none.
    void setCom3Peripheral(uint8_t code, bool on);
    // Bit 7 (protocol printer) on port 0..2 when it sends messages; clears it on the others.
    // False (nothing changed) when the port sends no messages.
    bool choosePrinterPort(int port);
    void clearPrinterPort();
    // The port 0..2 that has the protocol printer, none for no printer.
    std::optional<int> printerPort() const;
    bool sendsMessages(int port) const { return messages[static_cast<size_t>(port)] & 0x01; }
    void setSendsMessages(int port, bool on);
    // COM3 carries BELVAS, GALMOR or WQX: it has no NAK/ACK time-out.
    void applyCom3TimeoutRule();
    // The control byte of COM2..COM4 (+270..+272): off sets 0, on with a zero byte sets the
    // default addresses 11, 12, 13.
    void setPortControl(int port, bool on);
    void choosePortBaud(int port, int button);
    void choosePortFormat(int port, int button);
    void chooseSubCentralPort(int port);
    // QUORBIT live port 1..3: its number becomes 1 when it was 0. A number of 0 clears the port.
    void chooseQuorbitPort(int port);
    void setQuorbitNumber(int number);
};

// The reads of the dialog's show, in its order (ReadBaseParameters first).
InterfaceSettings loadInterfaceSettings(MatrixAccess& mem);
// The writes of OK, in its order. Sets the link's station number once everything landed.
void storeInterfaceSettings(MatrixAccess& mem, const InterfaceSettings& s);

class TSchnitt_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TSchnitt_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    const InterfaceSettings& working() const { return s_; }
    // Sets the labels and the controls that depend on the working copy.
    void Aktual();

    // Handlers
    void DirectTerminalClick(int port, bool up);  // SpinButton3, SpinButton6, SpinButton7
    void TimeoutClick(int port, bool up);         // SpinButton11..SpinButton13
    void LampPanelClick(int panel, bool up);      // SpinButton2, SpinButton4, SpinButton5
    void SpinButton1Click(bool up);               // station number
    void MessageBoxClick(int port);               // CheckBox1..CheckBox3
    void PrinterClick(int port);                  // RadioButton36 (-1), RadioButton37..RadioButton39
    void PictureStorageClick(int port);           // RadioButton23..RadioButton25
    void Com3PeripheralClick(QCheckBox* box, uint8_t code);  // CheckBox4, CheckBox12, CheckBox13
    void KorvantFlagClick(int index);             // CheckBox5..CheckBox7
    void PortControlClick(int port);              // CheckBox8..CheckBox10
    void Label24DblClick();
    void RadioButton1Click();                     // baud, format, sub-central port, TTY buttons
    void SpinEdit1Change(int channel);
    void SpinEdit2Change(int group);
    void SpinEdit13Change(int output);

    QTabWidget* TabbedNotebook1;
    // Page 1
    QLabel* Label14;
    QLabel* Label15;
    QLabel* Label16;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    SpinButton* SpinButton3;
    SpinButton* SpinButton6;
    SpinButton* SpinButton7;
    SpinButton* SpinButton11;
    SpinButton* SpinButton12;
    SpinButton* SpinButton13;
    QFrame* Panel6;
    std::array<QCheckBox*, 3> messageBoxes{};   // CheckBox1..CheckBox3
    std::array<QRadioButton*, 3> storageButtons{};  // RadioButton23..RadioButton25
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton36;
    std::array<QRadioButton*, 3> printerButtons{};  // RadioButton37..RadioButton39
    QCheckBox* CheckBox11;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox12;
    // Page 2
    std::array<QRadioButton*, 4> com1Bauds{};   // RadioButton5, 7, 8, 9
    std::array<std::array<QRadioButton*, 5>, 3> portBauds{};
    std::array<std::array<QRadioButton*, 4>, 3> portFormats{};
    QFrame* Panel4;
    std::array<QRadioButton*, 3> subCentralPorts{};  // RadioButton2..RadioButton4
    QFrame* Panel9;
    QRadioButton* RadioButton34;
    QRadioButton* RadioButton35;
    QLabel* Label24;
    SpinButton* SpinButton1;
    QLabel* Label9;
    std::array<QCheckBox*, 3> controlBoxes{};   // CheckBox8..CheckBox10
    std::array<QSpinBox*, 3> controlAddresses{};  // SpinEdit4..SpinEdit6
    QFrame* Panel17;
    std::array<QRadioButton*, 3> quorbitPorts{};  // RadioButton56..RadioButton58
    QSpinBox* SpinEdit12;
    QFrame* Panel34;
    std::array<QRadioButton*, 4> ttyBauds{};    // RadioButton99..RadioButton102
    // Page 3
    QWidget* telemetryPage;
    std::array<QGroupBox*, TelemetryPorts> telemetryPanels{};
    std::array<std::array<QRadioButton*, TelemetryProtocols>, TelemetryPorts> telemetryProtocolButtons{};  // by code - 1
    std::array<std::array<QRadioButton*, TelemetryBauds>, TelemetryPorts> telemetryBaudButtons{};
    std::array<std::array<QRadioButton*, TelemetryFormats>, TelemetryPorts> telemetryFormatButtons{};
    std::array<std::array<QSpinBox*, 2>, TelemetryPorts> telemetryHidden{};
    // Page 4
    QWidget* korvantPage;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    std::array<QCheckBox*, 3> korvantFlags{};   // CheckBox5..CheckBox7
    QLabel* Label21;
    QSpinBox* SpinEdit3;
    QFrame* Panel7;
    std::array<QRadioButton*, 4> pellaroSwitch{};  // RadioButton26..RadioButton29
    QFrame* Panel8;
    std::array<QRadioButton*, 4> pellaroAlarm{};   // RadioButton30..RadioButton33
    QSpinBox* SpinEdit13;
    QFrame* Panel16;
    QCheckBox* CheckBox13;
    QSpinBox* SpinEdit14;
    std::array<QSpinBox*, 5> scannerFields{};   // SpinEdit7..SpinEdit11, hidden
    // Page 5
    QWidget* lampPage;
    QLabel* Label17;
    QLabel* Label25;
    QLabel* Label26;
    SpinButton* SpinButton2;
    SpinButton* SpinButton4;
    SpinButton* SpinButton5;

protected:
    void load() override;
    void store() override;

private:
    void buildMessagesPage(QWidget* page);
    void buildPortsPage(QWidget* page);
    void buildTelemetryPage(QWidget* page);
    void buildKorvantPage(QWidget* page);
    void buildLampPage(QWidget* page);
    // Three rows of an arrow pair with its label; the handler gets the row and the direction.
    void spinRows(QWidget* page, QGridLayout* grid, int firstRow, const std::array<const char*, 3>& labelNames,
                  const std::array<const char*, 3>& spinNames, void (TSchnitt_Dlg::*handler)(int, bool),
                  const std::array<QLabel**, 3>& labels, const std::array<SpinButton**, 3>& spins);
    void showButtons();  // the radio buttons from the working copy
    void layoutForType();
    QRadioButton* radio(const QString& name, const QString& caption, QWidget* parent);

    InterfaceSettings s_;
    QLabel* storageLabel_ = nullptr;
    int korvantPageIndex_ = 3;
    int lampPageIndex_ = 4;
    int telemetryPageIndex_ = 2;
};

}  // namespace kx
