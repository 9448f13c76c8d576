/*
 * Builds one table of named address ranges on first use and answers lookups from it by a linear
 * scan. Several ranges share addresses and are told apart only by their bank mask, so a lookup
 * needs the bank as well as the address. Table order matters too: it numbers the caption lines and
 * decides which entry a scan meets first.
 */
#include "persist/memory_regions.h"

#include "common/language_lines.h"
#include "link/memory_map.h"

namespace kx {

namespace {

// Bit n stands for bank n, so bit 0 stays unused and a lookup can test 1 << bank directly;
// NotBank3 is 2 + 4 + 16 = 22.
constexpr int B1 = 1 << 1, B2 = 1 << 2, B3 = 1 << 3, B4 = 1 << 4;
constexpr int AllBanks = B1 | B2 | B3 | B4;
constexpr int NotBank3 = B1 | B2 | B4;

// Each region runs up to the next one's start; the names are those of link/memory_map.h
// (CameraTextArea: the text area that starts where bank 3 keeps its macros).
std::vector<MemoryRegion> makeRegions() {
    using namespace mem;
    int line = lang::RegionFirst;
    std::vector<MemoryRegion> r;
    auto add = [&](int first, int last, int banks, const char* name, const char* caption) {
        // The caption line follows from the position: the first entry gets RegionFirst, the second
        // RegionFirst + 1. Inserting, removing or moving an entry shifts the line of every later
        // one, so the language lines must be changed in step.
        r.push_back({first, last, banks, name, line++, caption});
    };
    add(CameraTable, CameraTextPointers - 1, NotBank3, "CameraTable", "Kameratabelle");
    add(InterfaceBlock0, InterfaceBlock1 - 1, B3, "InterfaceBlock0", "Schnittstellenblock 0");
    add(InterfaceBlock1, InterfaceBlock2 - 1, B3, "InterfaceBlock1", "Schnittstellenblock 1");
    add(InterfaceBlock2, InterfaceBlock3 - 1, B3, "InterfaceBlock2", "Schnittstellenblock 2");
    add(InterfaceBlock3, ScuBlock - 1, B3, "InterfaceBlock3", "Schnittstellenblock 3");
    add(ScuBlock, CameraTextPointers - 1, B3, "ScuBlock", "Kamerasteuerung (SCU)");
    add(CameraTextPointers, DetectorGroups - 1, AllBanks, "CameraTextPointers", "Kameratext-Zeiger");
    add(DetectorGroups, VideoOutputs - 1, AllBanks, "DetectorGroups", "Meldergruppen");
    add(VideoOutputs, CameraCountAddr - 1, AllBanks, "VideoOutputs", "Videoausgänge");
    add(CameraCountAddr, MonitorCountAddr - 1, AllBanks, "CameraCountAddr", "Anzahl Kameras");
    add(MonitorCountAddr, TerminalOutputs - 1, AllBanks, "MonitorCountAddr", "Anzahl Monitore");
    add(TerminalOutputs, AlarmTimeRanges - 1, AllBanks, "TerminalOutputs", "Terminal-Ausgänge");
    add(AlarmTimeRanges, SystemBlock - 1, AllBanks, "AlarmTimeRanges", "Zeitfreigabe der Alarmbereiche");
    add(SystemBlock, ClockParams - 1, AllBanks, "SystemBlock", "Systemparameter");
    add(ClockParams, ClockParams2 - 1, AllBanks, "ClockParams", "Uhrparameter");
    add(ClockParams2, StationAddr - 1, AllBanks, "ClockParams2", "Uhrparameter 2");
    add(StationAddr, ModemParams - 1, AllBanks, "StationAddr", "Stationsnummer und Fernsteuerung");
    add(ModemParams, InterfaceParams2 - 1, AllBanks, "ModemParams", "Modemparameter");
    add(InterfaceParams2, BaseParamBlock - 1, AllBanks, "InterfaceParams2", "Schnittstellenparameter 2");
    add(BaseParamBlock, InterfaceParams - 1, AllBanks, "BaseParamBlock", "Basisparameter");
    add(InterfaceParams, KeyTables - 1, AllBanks, "InterfaceParams", "Schnittstellenparameter");
    add(KeyTables, AlarmSystemMap - 1, AllBanks, "KeyTables", "Tastentabellen");
    add(AlarmSystemMap, ScuAddresses - 1, AllBanks, "AlarmSystemMap", "Alarmsystem-Zuordnung");
    add(ScuAddresses, SequenceParams - 1, AllBanks, "ScuAddresses", "SCU-Adressen");
    add(SequenceParams, Sequences - 1, AllBanks, "SequenceParams", "Sequenzparameter");
    add(Sequences, Macros - 1, AllBanks, "Sequences", "Kamerasequenzen");
    // Starts at the same address as Macros below; the two masks share no bank, so an address still
    // finds just one of them.
    add(CameraTextArea, 0xFEFF, NotBank3, "CameraTextArea", "Kameratexte");
    add(Macros, MacroSelection - 1, B3, "Macros", "Makros");
    add(MacroSelection, MacroSelectionFlag - 1, B3, "MacroSelection", "Makroauswahl");
    add(MacroSelectionFlag, TerminalFailureFlags - 1, B3, "MacroSelectionFlag", "Makroauswahl-Kennung");
    add(TerminalFailureFlags, GroupAlarmPositions - 1, B3, "TerminalFailureFlags", "Störmeldungen der Terminals");
    add(GroupAlarmPositions, 0xFEFF, B3, "GroupAlarmPositions", "Alarmpositionen der Meldergruppen");
    // Ends just before Clock, so addresses from Clock upward find no region, even in bank 1.
    add(ClockSetting, Clock - 1, B1, "ClockSetting", "Uhreinstellung");
    return r;
}

}  // namespace

// The table is built once and never changed afterwards, so pointers into it stay valid and can be
// kept.
const std::vector<MemoryRegion>& memoryRegions() {
    static const std::vector<MemoryRegion> regions = makeRegions();
    return regions;
}

// Returns the first entry whose mask and inclusive range both fit. At the start of Macros, bank 3
// tests bit 8: CameraTextArea (mask 22) is passed over and Macros is found, while bank 1 gets
// CameraTextArea. Bank 0 matches nothing; a negative bank must not be passed, since the shift
// would be undefined.
const MemoryRegion* memoryRegionAt(int bank, int address) {
    for (const MemoryRegion& r : memoryRegions())
        if ((r.banks & (1 << bank)) && address >= r.first && address <= r.last)
            return &r;
    return nullptr;
}

}  // namespace kx
