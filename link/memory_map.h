// Region base addresses of the matrix controller's parameter memory.
// Header-only: the simulated controller uses the same constants.
#pragma once

#include <cstdint>

namespace kx::mem {

inline constexpr uint16_t IdentBytes = 0x52FE;          // two identification bytes (0x89 0x99 or 0x8A 0x9B)
inline constexpr uint16_t FirmwareIdent = 0x7CA0;       // firmware version text and variant
inline constexpr uint16_t TextStaging = 0x8B00;         // one new camera text
inline constexpr uint16_t TextUpdateCommand = 0x8BFE;   // camera number, length change
inline constexpr uint16_t ImageBase = 0x9800;           // start of the mirrored parameter memory
inline constexpr uint16_t CameraTable = 0x9800;         // two bytes per camera input
inline constexpr uint16_t InterfaceBlock0 = 0x9800;
inline constexpr uint16_t InterfaceBlock1 = 0x9810;
inline constexpr uint16_t InterfaceBlock2 = 0x9820;
inline constexpr uint16_t InterfaceBlock3 = 0x9830;
inline constexpr uint16_t ScuBlock = 0x9850;            // camera-head control block
inline constexpr uint16_t CameraTextPointers = 0x9A00;  // two bytes per camera, high byte first
inline constexpr uint16_t DetectorGroups = 0xA800;
inline constexpr uint16_t VideoOutputs = 0xB000;        // OutputRecordSize bytes per output
inline constexpr uint16_t CameraCountAddr = 0xB7F0;     // on type 5 the high byte sits in bank 3
inline constexpr uint16_t MonitorCountAddr = 0xB7F1;
inline constexpr uint16_t TerminalOutputs = 0xB7F2;     // terminal-to-output table
inline constexpr uint16_t AlarmTimeRanges = 0xB819;
inline constexpr uint16_t SystemBlock = 0xB85E;         // shared system parameter block
inline constexpr uint16_t ClockParams = 0xB89A;
inline constexpr uint16_t ClockParams2 = 0xB89B;
inline constexpr uint16_t StationAddr = 0xB8AD;         // SystemBlock+79, BCD
inline constexpr uint16_t ModemParams = 0xBA6E;
inline constexpr uint16_t InterfaceParams2 = 0xBAA2;
inline constexpr uint16_t BaseParamBlock = 0xBC5E;
inline constexpr uint16_t InterfaceParams = 0xBC9B;
inline constexpr uint16_t KeyTables = 0xBCAE;
inline constexpr uint16_t AlarmSystemMap = 0xC1FD;
inline constexpr uint16_t ScuAddresses = 0xC6AE;
inline constexpr uint16_t SequenceParams = 0xC7AD;
inline constexpr uint16_t Sequences = 0xD78D;
inline constexpr uint16_t Macros = 0xDF8D;              // bank 3; camera text area in banks 1 and 2
inline constexpr uint16_t CameraTextArea = 0xDF8D;      // banks 1 and 2: camera texts up to 0xFEFF
inline constexpr uint16_t MacroSelection = 0xEB8D;      // bank 3
inline constexpr uint16_t MacroSelectionFlag = 0xEBAE;  // bank 3
inline constexpr uint16_t TerminalFailureFlags = 0xEBAF;  // bank 3
inline constexpr uint16_t GroupAlarmPositions = 0xEBD0;   // bank 3
inline constexpr uint16_t ClockSetting = 0xFFF3;        // 1 = winter time
inline constexpr uint16_t Clock = 0xFFF8;               // control byte, then BCD s m h wd d m y

inline constexpr int OutputRecordSize = 16;
inline constexpr int Count32 = 32;

// SystemBlock offsets that several areas rely on.
inline constexpr int SysAlarmCycleOutput = 39;  // 0xB885
inline constexpr int SysStation = 79;           // 0xB8AD
inline constexpr int SysMatrixType = 948;       // 0xBC12

inline constexpr uint16_t AlarmCycleOutputAddr = SystemBlock + SysAlarmCycleOutput;
inline constexpr uint16_t MatrixTypeAddr = SystemBlock + SysMatrixType;

// Offline images and parameter data files cover ImageBase..0xFFFF of one bank.
inline constexpr int ImageSize = 0x6800;

}  // namespace kx::mem
