// The lines of the language text file that the programs ask for, by role. Every line used
// anywhere is named here and listed in usedLanguageLines(), so that a test can prove that the
// shipped language files hold all of them.
#pragma once

#include <vector>

namespace kx::lang {

// Main window: captions of the editor buttons BitBtn4..BitBtn18.
inline constexpr int CaptionSequences = 0;      // BitBtn10
inline constexpr int CaptionDisplay = 1;        // BitBtn8
inline constexpr int CaptionClock = 2;          // BitBtn11
inline constexpr int CaptionRemote = 3;         // BitBtn16
inline constexpr int CaptionPrint = 4;          // BitBtn17
inline constexpr int CaptionScu = 6;            // BitBtn6
inline constexpr int CaptionOutputs = 7;        // BitBtn7
inline constexpr int CaptionTexts = 8;          // BitBtn9
inline constexpr int CaptionBase = 9;           // BitBtn4
inline constexpr int CaptionTerminals = 10;     // BitBtn5
inline constexpr int CaptionAlarmBase = 11;     // BitBtn13
inline constexpr int CaptionDetectors = 12;     // BitBtn12
inline constexpr int CaptionAlarmOutputs = 13;  // BitBtn14
inline constexpr int CaptionAlarmReset = 14;    // BitBtn15
inline constexpr int CaptionInterfaces = 15;    // BitBtn18
inline constexpr int CaptionTerminalsType4 = 18;  // BitBtn5 on matrix type 4; "default" language name in dm_def.txt

inline constexpr int HintSave = 21;
inline constexpr int HintLoad = 22;
inline constexpr int HintReset = 23;
inline constexpr int HintOptions = 24;
inline constexpr int HintHelp = 25;

inline constexpr int HelpCaption = 50;       // at most 10 characters
inline constexpr int CancelCaption = 51;     // at most 10 characters
inline constexpr int OfflineNoParameters = 53;  // at most 50 characters
inline constexpr int MainTitle = 54;

inline constexpr int Reconnect = 70;         // 70..76: at most 70 characters
inline constexpr int FileMissing = 71;
inline constexpr int WrongFileSize = 72;
inline constexpr int ConfirmUpload = 74;
inline constexpr int ConfirmOverwrite = 75;
inline constexpr int ExitUnsaved = 76;

// PIN dialog
inline constexpr int PinReleaseButton = 120;
inline constexpr int PinFileMissing = 121;
inline constexpr int PinTitleReleased = 122;
inline constexpr int PinTitleEngaged = 123;

// Parameter data file progress dialogs
inline constexpr int UploadTitle = 130;
inline constexpr int DownloadTitle = 132;

// Options dialog
inline constexpr int OptionsTitle = 850;
inline constexpr int OptionsLabel1 = 851;
inline constexpr int OptionsLabel3 = 852;
inline constexpr int OptionsOffline = 854;
inline constexpr int OptionsLabel5 = 855;

// Base parameter dialog (TBASIS_DLG)
inline constexpr int BasisTitle = 100;
inline constexpr int BasisLabel1 = 101;         // cameras
inline constexpr int BasisLabel2 = 102;         // monitors
inline constexpr int BasisLabel3 = 103;         // top terminal address
inline constexpr int BasisLabel4 = 104;         // fixed terminal assignment
inline constexpr int BasisCheckBox1 = 105;      // ignore the signal-loss test
inline constexpr int BasisCheckBox2 = 107;      // lock failed cameras
inline constexpr int BasisNtscHint = 108;       // hint of RadioButton2
inline constexpr int BasisCheckBox3 = 109;      // copy to all outputs
inline constexpr int BasisRelayOff = 110;       // collective relay mode 0
inline constexpr int BasisRelayBreak = 111;     // collective relay mode 12
inline constexpr int BasisRelayMake = 112;      // collective relay mode 4
inline constexpr int BasisCheckBox6 = 113;      // terminal 1 = LAN router
inline constexpr int BasisCheckBox5 = 114;      // OSD chip
inline constexpr int BasisCheckBox5Hint = 115;
inline constexpr int BasisCheckBox4 = 116;      // store the switching state
inline constexpr int BasisButton2 = 898;        // opens the signal test per input

// Signal test per input (TKausfall_f)
inline constexpr int SignalTestTitle = 970;
inline constexpr int SignalTestPage1 = 971;     // 971..973: the three pages

// System clock (TUhr_Dlg)
inline constexpr int ClockTitle = 1260;
inline constexpr int ClockHeadingH = 1261;
inline constexpr int ClockHeadingV = 1262;
inline constexpr int ClockHeadingOutput = 1263;
inline constexpr int ClockTitle1 = 1264;        // 1264..1267: titles of clocks 1..4
inline constexpr int ClockSystemTime = 1268;    // Label8
inline constexpr int ClockRtcHeading = 1269;    // Label10
inline constexpr int ClockPermanentHeading = 1270;  // Label11
inline constexpr int ClockTakePcTime = 1272;    // Button1
inline constexpr int ClockSummer = 1273;
inline constexpr int ClockWinter = 1274;
inline constexpr int ClockStopHint = 1275;
inline constexpr int ClockStop = 1276;          // Button2
inline constexpr int ClockWeekday0 = 1277;      // 1277..1283: weekday values 0..6, at most 12 characters
inline constexpr int ClockTitle5 = 1284;        // 1284..1287: titles of clocks 5..8
inline constexpr int ClockDate = 1288;          // "+ " and this for each date box
inline constexpr int ClockCorrectionBefore = 1289;
inline constexpr int ClockCorrectionAfter = 1290;
inline constexpr int ClockCorrectionNegative = 1291;
inline constexpr int ClockCorrectionPositive = 1292;
inline constexpr int ClockCorrectionZero = 1293;
inline constexpr int ClockTimeSeparator = 1294;  // after the weekday name
inline constexpr int ClockOfflinePrefix = 1295;  // before the PC's time offline

// Sub-stations (TU_STATION, TKanal_dlg, TZentrale_Dlg)
inline constexpr int SubStationTitle = 1380;
inline constexpr int SubStationPrefix = 1381;   // before each channel range
inline constexpr int SubStationCentral = 1385;  // BitBtn2
inline constexpr int ChannelLabel1 = 1400;
inline constexpr int ChannelLabel2 = 1401;
inline constexpr int ChannelTitle = 1409;
inline constexpr int CentralTitle = 1420;
inline constexpr int CentralLabel1 = 1421;

// Remote-control monitor TTX_RX_Dlg: title, Label2, Label3, Label4, Button1, Button2, Button3,
// Button4, Button5; then three hints (the protocol controls and the message list).
inline constexpr int MonitorTitle = 1230;
inline constexpr int MonitorButton5 = 1238;
inline constexpr int MonitorHintList = 1239;
inline constexpr int MonitorHintLabel4 = 1240;
inline constexpr int MonitorHintProtocol = 1241;

// Alarms (TALARM_DLG, TAl_Aus_Dlg, TReset_Dlg, TAl_Monitore, TMeld_sel_f, TMeld_Dlg).
// Alarm switching of an output (TAl_Aus_Dlg).
inline constexpr int AlAusCheckBox1 = 641;
inline constexpr int AlAusRadioButton1 = 642;
inline constexpr int AlAusRadioButton2 = 643;
inline constexpr int AlAusCheckBox10 = 644;
inline constexpr int AlAusHintUpper = 645;     // upper frame and both radio buttons
inline constexpr int AlAusHintLower = 646;     // lower frame and Button3
inline constexpr int AlAusHintCameras = 647;   // SpinButton2
inline constexpr int AlAusChainOne = 659;      // then the output number
inline constexpr int AlAusChainMany = 660;     // then first " ... " last
inline constexpr int AlAusCamerasPrefix = 661;
inline constexpr int AlAusCamerasSuffix = 662;
inline constexpr int AlAusCamerasOne = 663;
inline constexpr int AlAusControlPrefix = 664;
inline constexpr int AlAusControlSuffix = 665;
inline constexpr int AlAusControlNone = 666;
inline constexpr int AlAusTerminalNone = 667;
inline constexpr int AlAusTerminal = 668;
inline constexpr int AlAusPulseOn = 669;
inline constexpr int AlAusPulseOff = 670;
inline constexpr int AlAusResetOne = 671;
inline constexpr int AlAusResetPrefix = 672;
inline constexpr int AlAusResetMiddle = 673;
inline constexpr int AlAusPreAlarmOff = 674;
inline constexpr int AlAusPreAlarmOn = 675;
inline constexpr int AlAusOverwritable = 676;
inline constexpr int AlAusNotOverwritable = 677;
inline constexpr int AlAusTitle = 678;
inline constexpr int AlAusAreaWindow = 679;
inline constexpr int AlAusAreaPrefix = 680;
inline constexpr int AlAusAreaOff = 681;
// Alarm output diagram (TAl_Monitore); 710 and 711 at most 20 characters, 712 and 713 at most 85.
inline constexpr int AlMoniTitle = 700;
inline constexpr int AlMoniButton1Hint = 701;
inline constexpr int AlMoniButton1 = 702;
inline constexpr int AlMoniBitBtn2 = 704;
inline constexpr int AlMoniBitBtn1 = 705;
inline constexpr int AlMoniAreas = 710;
inline constexpr int AlMoniNoArea = 711;
inline constexpr int AlMoniPrintHead = 712;
inline constexpr int AlMoniPrintTail = 713;
// Alarm base parameters (TALARM_DLG); status texts 749..768 at most 85 characters.
inline constexpr int AlarmTitle = 730;
inline constexpr int AlarmLabel1 = 731;
inline constexpr int AlarmWindowHeading = 732;
inline constexpr int AlarmArea1 = 733;         // 733..736: areas 1..4
inline constexpr int AlarmStart = 737;
inline constexpr int AlarmStop = 738;
inline constexpr int AlarmLabel22 = 739;
inline constexpr int AlarmLabel32 = 740;
inline constexpr int AlarmArea5 = 741;         // 741..744: areas 5..8
inline constexpr int AlarmWeekdays = 745;
inline constexpr int AlarmPagePrefix = 746;
inline constexpr int AlarmReleaseOff = 749;
inline constexpr int AlarmReleaseOn = 750;
inline constexpr int AlarmNoLines = 751;
inline constexpr int AlarmFirstPrefix = 752;
inline constexpr int AlarmFirstHint = 753;
inline constexpr int AlarmExternalHint = 754;
inline constexpr int AlarmLinesSuffix = 756;
inline constexpr int AlarmRelay0 = 757;        // 757..759: relay modes 0..2
inline constexpr int AlarmMemoryNone = 760;
inline constexpr int AlarmMemoryPrefix = 761;
inline constexpr int AlarmMemoriesSuffix = 762;
inline constexpr int AlarmPulsePrefix = 763;
inline constexpr int AlarmExternalNone = 764;
inline constexpr int AlarmExternalPrefix = 765;
inline constexpr int AlarmFirstQiv0 = 766;     // 766..768: first alarm 0, 32, 64
inline constexpr int WeekdayHintSunday = 1277; // 1278..1283: Monday..Saturday
inline constexpr int WeekdayHintMonday = 1278;
// Detector lines (TMeld_sel_f, TMeld_Dlg).
inline constexpr int MeldLabel3 = 791;
inline constexpr int MeldLabel8 = 792;
inline constexpr int MeldRadioButton1 = 793;
inline constexpr int MeldRadioButton2 = 794;
inline constexpr int MeldTimerPrefix = 798;
inline constexpr int MeldTimerSuffix = 799;
inline constexpr int MeldTimerNone = 800;
inline constexpr int MeldPositionZero = 801;
inline constexpr int MeldPositionSet = 802;
inline constexpr int MeldTitle = 803;
inline constexpr int MeldAreaOn1 = 804;        // area k (1..8): on 804+3(k-1), off 805+3(k-1)
inline constexpr int MeldAreaOff1 = 805;
inline constexpr int MeldAreaPrefix1 = 806;    // area k (1..8): prefix 806+3(k-1)
inline constexpr int MeldGridTitle = 828;
inline constexpr int MeldCheckBox1 = 829;
inline constexpr int MeldAreaPrefix9 = 830;    // 830..837: prefixes of areas 9..16
// Alarm reset and stack processing (TReset_Dlg).
inline constexpr int ResetTitle = 1000;
inline constexpr int ResetLabel1 = 1001;
inline constexpr int ResetLabel6 = 1002;
inline constexpr int ResetLabel10 = 1003;
inline constexpr int ResetHint1 = 1004;        // 1004..1006 joined by carriage returns
inline constexpr int ResetFirst1 = 1015;       // 1015..1022: first state, areas 1..8
inline constexpr int ResetThird1 = 1023;       // 1023..1030: third state, areas 1..8
inline constexpr int ResetSecond1 = 1031;      // 1031..1038: second state, areas 1..8
inline constexpr int ResetCycleNone = 1039;
inline constexpr int ResetCycle = 1040;
inline constexpr int ResetDwellPrefix = 1041;
inline constexpr int ResetDwellSuffix = 1042;
inline constexpr int ResetCodeNone = 1043;
inline constexpr int ResetCodePrefix = 1044;
inline constexpr int ResetCodeSuffix = 1045;

// Additions of ours, from 1600 on (above the highest fixed line number, 1557).
// Main window command row: captions (at most 10 characters) and the hints that no fixed line
// gives (HelpBtn takes HelpCaption; SAVE, LOAD, RESET_B, OPTIONS and HelpBtn take the hints
// 21..25).
inline constexpr int CaptionExit = 1700;        // EXIT_b
inline constexpr int CaptionSave = 1701;        // SAVE
inline constexpr int CaptionLoad = 1702;        // LOAD
inline constexpr int CaptionReset = 1703;       // RESET_B
inline constexpr int CaptionPrinter = 1704;     // BitBtn2
inline constexpr int CaptionPin = 1705;         // BitBtn1
inline constexpr int CaptionOptions = 1706;     // OPTIONS
inline constexpr int CaptionNetwork = 1707;     // BitBtn3
inline constexpr int HintExit = 1708;
inline constexpr int HintPrinter = 1709;
inline constexpr int HintPin = 1710;
inline constexpr int HintNetwork = 1711;
// Start-up: the settings file had unreadable records; followed by their numbers.
inline constexpr int SettingsUnreadable = 1712;

// Comparing a parameter file with the matrix before it is sent (TVergleich_Dlg).
inline constexpr int CompareTitle = 1600;
inline constexpr int CompareOffer = 1601;
inline constexpr int CompareButton = 1602;        // VergleichBtn
inline constexpr int CompareSkip = 1603;          // WeiterBtn
inline constexpr int CompareSendAll = 1604;       // AllesBtn
inline constexpr int CompareSendChanged = 1605;   // DiffBtn
inline constexpr int CompareColumnRegion = 1606;  // 1606..1609: the list's column headings
inline constexpr int CompareColumnBytes = 1607;
inline constexpr int CompareColumnBank = 1608;
inline constexpr int CompareColumnAddresses = 1609;
inline constexpr int CompareSummary = 1610;       // %1 bytes, %2 ranges
inline constexpr int CompareEqual = 1611;
inline constexpr int CompareBlocks = 1612;        // %1 blocks to send, %2 blocks of the full upload
inline constexpr int CompareReading = 1613;
inline constexpr int CompareFailed = 1614;        // followed by what failed
inline constexpr int CompareNoRegion = 1615;      // bytes outside every named region
inline constexpr int CompareBankMissing = 1616;   // a companion that was not compared; followed by its name
// Captions of the memory regions (persist/memory_regions.cpp), 1620..1652.
inline constexpr int RegionFirst = 1620;
inline constexpr int RegionLast = 1652;

struct LineUse {
    int line;
    int maxLength;  // 0: no stated limit
};

// Every line the programs ask for, with its stated maximum length.
std::vector<LineUse> usedLanguageLines();

}  // namespace kx::lang
