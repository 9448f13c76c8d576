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

// Operator terminal keys: key options dialog TTermopt, the key dialogs TTermshow, TTerm0_show,
// Tbrq48_show and the macro dialogs.
inline constexpr int KeyOptTitle = 280;           // TTermopt caption
inline constexpr int KeyOptLabel1 = 281;
inline constexpr int KeyOptRadio1 = 282;          // RadioButton1..RadioButton26: 282..307
inline constexpr int KeyOptRadio40 = 308;         // PIN code key
inline constexpr int KeyOptRadio36 = 309;         // every area
inline constexpr int KeyOptTextFirst = 319;       // 319..444: descriptions and parameter names
inline constexpr int KeyOptTextLast = 444;
inline constexpr int KeyTextFirst = 450;          // 450..558: label and hint texts of the key codes
inline constexpr int KeyTextLast = 546;           //   (450..546 at most 60 characters)
inline constexpr int KeyCaptionPrefix = 539;      // TTermshow / Tbrq48_show caption, then the terminal
inline constexpr int KeyPrintHeader = 541;        // printed header: then date and time
inline constexpr int KeyPrintTerminal = 542;      //   then this, then the terminal
inline constexpr int KeyPinNote = 543;            // Label2 of TTermshow
inline constexpr int KeyOptRadio43 = 545;         // "Toggeln" (also a port hint suffix)
inline constexpr int KeyOptRadio42 = 546;         // "Impuls" (also a port hint suffix)
inline constexpr int KeyOptRadio41 = 547;         // "dauernd setzen"
inline constexpr int Term0Caption = 548;          // TTerm0_show
inline constexpr int KeyPosSeqFirst = 549;        // 549..551: position sequence kinds
inline constexpr int KeyMacroHint = 552;
inline constexpr int KeyMacroNone = 553;          // also RadioButton38
inline constexpr int MacroCaptionPrefix = 555;    // TMacroShow caption, then the macro
inline constexpr int BrqModelMessage = 558;       // Tbrq48_show cancel after a model change
inline constexpr int KeyOptPellaroFirst = 1500;   // 1500..1522: recorder functions 1..23
inline constexpr int KeyHintPinCode = 1523;       // hint of the PIN code key
inline constexpr int KeyOptTransmitLabel = 1540;  // Label3 of codes 86 and 92
inline constexpr int KeyOptTransmitDevice = 1541; // then the device
inline constexpr int KeyOptTransmitNoDevice = 1542;
inline constexpr int KeyOptTransmitKeyFirst = 1543;  // 1543..1557: transmission keys 1..15
inline constexpr int KeyOptTransmitKeyLast = 1557;
// Video outputs: the output diagram (TMonitore), the output dialog (TMoni_dlg1), the monitor
// group picker (TPre_sel_mon).
inline constexpr int OutputsTitle = 220;          // TMonitore
inline constexpr int OutputsTerminals = 221;      // Button1
inline constexpr int OutputsLoadHint = 222;       // BitBtn2's hint
inline constexpr int OutputsLoad = 223;           // BitBtn2
inline constexpr int OutputsPrintBefore = 229;    // print header: before the date and time
inline constexpr int OutputsPrintAfter = 230;     // print header: after the date and time
inline constexpr int OutputDlgTitle = 240;        // followed by a blank and the output number
inline constexpr int OutputLabel6 = 241;
inline constexpr int OutputDwell = 242;           // Label7
inline constexpr int OutputLabel1 = 244;          // Label1 and Label11
inline constexpr int OutputReleased = 245;        // CheckBox1
inline constexpr int OutputAutoStart = 246;       // CheckBox2
inline constexpr int OutputOnlySignal = 247;      // CheckBox6
inline constexpr int OutputCameraText = 248;      // CheckBox7
inline constexpr int OutputModeNumber = 249;      // RadioButton1, RadioButton4
inline constexpr int OutputModeShift = 250;       // RadioButton3, RadioButton5
inline constexpr int OutputModeGroup = 251;       // RadioButton2, RadioButton6
inline constexpr int OutputLabel8 = 252;
inline constexpr int OutputLabel4 = 253;
inline constexpr int OutputLabel5 = 254;
inline constexpr int OutputGroupHint = 255;       // RadioButton2's hint, TMonitore's hint
inline constexpr int OutputSingleMonitor = 259;   // followed by the output number
inline constexpr int OutputMonitorRange = 260;    // followed by first ... last output
inline constexpr int OutputCamerasBefore = 261;   // before the cameras per switching
inline constexpr int OutputCamerasAfter = 262;
inline constexpr int OutputOneCamera = 263;
inline constexpr int PickerTitle = 1329;          // TPre_sel_mon, context 8
inline constexpr int PickerFrom = 1330;           // Label1, followed by the first monitor
inline constexpr int PickerShow = 1339;           // Button9
inline constexpr int PickerSubStation = 1340;     // Button10
inline constexpr int PickerAlarmTitle = 1341;     // TPre_sel_mon, context 14

// Camera head control: TSCU_Dlg, TSCU_IN_Sel, TSCU_IN_F.
inline constexpr int ScuTitle = 1150;
inline constexpr int ScuLabel23 = 1151;
inline constexpr int ScuLabel24 = 1152;
inline constexpr int ScuTerminal = 1159;          // before the terminal number
inline constexpr int ScuMonitorMode = 1161;       // followed by the monitor number and "."
inline constexpr int ScuPreselectBefore = 1162;   // preselect mode: before the number
inline constexpr int ScuPreselectAfter = 1163;
inline constexpr int ScuLastCamera = 1164;
inline constexpr int ScuNoPriority = 1165;
inline constexpr int ScuPriority = 1166;          // followed by the priority and "."
inline constexpr int ScuHoldNone = 1167;
inline constexpr int ScuHoldBefore = 1168;
inline constexpr int ScuHoldAfter = 1169;
inline constexpr int ScuRestNever = 1170;
inline constexpr int ScuRestBefore = 1171;
inline constexpr int ScuRestSeconds = 1172;
inline constexpr int ScuRestMinutes = 1173;
inline constexpr int ScuSelTitle = 1200;          // TSCU_IN_Sel
inline constexpr int ScuElectronicOnly = 1201;    // TSCU_IN_F CheckBox1
inline constexpr int ScuHasScu = 1202;            // CheckBox2
inline constexpr int ScuCameraBefore = 1209;      // Label1: before the camera number
inline constexpr int ScuCameraAfter = 1210;
inline constexpr int ScuCameraTitle = 1211;       // TSCU_IN_F
inline constexpr int ScuVariableSpeed = 1212;     // CheckBox4

// Camera sequences: TZyk_sel_f, TUML_DEF_DLG, TZyk_dlg_f.
inline constexpr int SequenceSelTitle = 1320;
inline constexpr int SequenceSelPage1 = 1321;     // 1321..1323: the three pages
inline constexpr int SequenceSelLock = 1324;      // CheckBox1
inline constexpr int SequenceTableTitle = 1440;   // followed by a blank and the table number
inline constexpr int SequenceTablePage1 = 1441;   // 1441..1444: the four pages
inline constexpr int SequenceTableCamera = 1445;
inline constexpr int SequenceTableDwell = 1447;
inline constexpr int SequenceMaskTitle = 1460;    // followed by a blank and the monitor number
inline constexpr int SequenceMaskPage = 1461;     // followed by first..last camera of the page
inline constexpr int SequenceMaskAllFree = 1464;  // Button1
inline constexpr int SequenceMaskAllLocked = 1465;  // Button2
// Interfaces and lamp panels (TSchnitt_Dlg)
inline constexpr int SchnittLabel4 = 1713;         // KORVANT channel (803 is the detector dialog's caption)
inline constexpr int SchnittTitle = 1080;
inline constexpr int SchnittPageLamps = 1081;      // fifth page
inline constexpr int SchnittLabel6 = 1082;         // lamp panel heading
inline constexpr int SchnittLabel11 = 1091;        // baud rate heading
inline constexpr int SchnittPagePorts = 1093;      // second page
inline constexpr int SchnittPageMessages = 1094;   // first page
inline constexpr int SchnittLabel2 = 1095;         // KORVANT heading
inline constexpr int SchnittCheckBox5 = 1096;
inline constexpr int SchnittCheckBox6 = 1097;
inline constexpr int SchnittLabel3 = 1098;         // detector group
inline constexpr int SchnittStationCentral = 1110; // station 0
inline constexpr int SchnittStationPrefix = 1111;  // before the station number
inline constexpr int SchnittStationSuffix = 1112;  // after it
inline constexpr int SchnittLabel9 = 1113;         // control through
inline constexpr int SchnittCheckBox8Hint = 1114;
inline constexpr int SchnittCheckBox9Hint = 1115;  // CheckBox9, CheckBox10
inline constexpr int SchnittStationHint = 1116;    // SpinButton1, Label24
inline constexpr int SchnittPanel4Hint = 1118;
inline constexpr int SchnittNoTerminal2 = 1119;    // no KXT 48 on COM2
inline constexpr int SchnittTerminalPrefix = 1120; // before the address
inline constexpr int SchnittTerminalSuffix2 = 1121;
inline constexpr int SchnittNoTerminal3 = 1122;
inline constexpr int SchnittTerminalSuffix3 = 1123;
inline constexpr int SchnittNoTerminal4 = 1124;
inline constexpr int SchnittTerminalSuffix4 = 1125;
inline constexpr int SchnittTimeoutNone = 1126;
inline constexpr int SchnittTimeout = 1127;        // before the time in ms
inline constexpr int SchnittCheckBox7 = 1128;
inline constexpr int SchnittLabel21 = 1129;        // video output of the PC
inline constexpr int SchnittLabel22 = 1130;        // first output reporting alarms
inline constexpr int SchnittLabel23 = 1131;        // WQX station
inline constexpr int SchnittNone = 1132;           // RadioButton26, RadioButton30
inline constexpr int SchnittGroupBox1 = 1133;      // protocol printer
inline constexpr int SchnittRadioButton36 = 1134;  // no protocol printer
inline constexpr int SchnittLamp1 = 1135;          // 1135..1137: lamp panels 1..3, before the address
inline constexpr int SchnittLampNone1 = 1138;      // 1138..1140: lamp panels 1..3 absent
inline constexpr int SchnittPanelHint = 1141;      // Panel10..Panel12
inline constexpr int SchnittLabel7 = 1142;         // NAK/ACK heading
inline constexpr int SchnittLabel27 = 1143;        // telemetry heading

// Printed lists (TPrint_dlg)
inline constexpr int PrintTitle = 891;             // form caption and Label1
inline constexpr int PrintCheckBox1 = 892;         // base parameters
inline constexpr int PrintCheckBox4 = 893;         // alarm detectors
inline constexpr int PrintCheckBox2 = 894;         // SCU addresses
inline constexpr int PrintCheckBox3 = 895;         // camera texts
inline constexpr int PrintLabel2 = 896;            // from
inline constexpr int PrintLabel3 = 897;            // to
inline constexpr int PrintHeader = 909;            // page header, before the date and time
inline constexpr int PrintBaseTitle = 910;
inline constexpr int PrintCameras = 911;
inline constexpr int PrintMonitors = 912;
inline constexpr int PrintSignalTestOff = 913;
inline constexpr int PrintSignalTestOn = 914;
inline constexpr int PrintTopTerminal0 = 915;
inline constexpr int PrintTopTerminal1 = 916;
inline constexpr int PrintTopTerminalPrefix = 917;  // 2..20: 917, the number, 918
inline constexpr int PrintTopTerminalSuffix = 918;
inline constexpr int PrintTerminalHeading = 919;
inline constexpr int PrintTerminalPrefix = 920;    // 920, terminal, 921, output, 922
inline constexpr int PrintTerminalMiddle = 921;
inline constexpr int PrintTerminalSuffix = 922;
inline constexpr int PrintNoTerminal = 923;
inline constexpr int PrintDisplayMode0 = 924;
inline constexpr int PrintDisplayMode1 = 925;
inline constexpr int PrintDisplayMode4 = 926;      // modes 4 and 6
inline constexpr int PrintDetectorTitle = 927;
inline constexpr int PrintDetectorColumn1 = 928;   // 928..932
inline constexpr int PrintLineOff = 933;
inline constexpr int PrintLineMake = 934;
inline constexpr int PrintLineBreak = 935;
inline constexpr int PrintResetSuffix = 936;
inline constexpr int PrintColumnCamera = 937;      // SCU and text lists
inline constexpr int PrintScuColumn2 = 938;        // 938..940
inline constexpr int PrintScuFlag3 = 941;          // bit 3 set
inline constexpr int PrintScuFlag2On = 942;        // bit 2 set
inline constexpr int PrintScuFlag2Off = 943;
inline constexpr int PrintScuTitle = 944;
inline constexpr int PrintTextTitle = 945;         // loaded, not printed
inline constexpr int PrintTextColumn = 946;
inline constexpr int PrintAlarmLineMark = 947;
inline constexpr int PrintTextOffsets = 948;
inline constexpr int PrintTextAlarm = 949;
inline constexpr int PrintAlarmOn = 950;
inline constexpr int PrintAlarmOff = 951;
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
// Parameter documents and the named comparison, 2300..2316.
inline constexpr int DocumentFileFilter = 2300;    // open/save filter of parameter documents
inline constexpr int CompareTabFields = 2301;      // the tab of the named changes
inline constexpr int CompareTabRegions = 2302;     // the tab of the region list
inline constexpr int CompareColumnField = 2303;    // 2303..2305: the named list's column headings
inline constexpr int CompareColumnMatrix = 2304;
inline constexpr int CompareColumnFile = 2305;
inline constexpr int CompareSendSelected = 2306;   // SelBtn
inline constexpr int CompareOtherMatrix = 2307;    // %1: what differs (type, cameras, station)
inline constexpr int CompareFieldCount = 2308;     // %1 fields
inline constexpr int CompareNothingTicked = 2309;
inline constexpr int DocumentAreaFirst = 2310;     // 2310..2316: captions of the document's areas
inline constexpr int DocumentAreaLast = 2316;
inline constexpr int CompareMatrixType = 2317;     // 2317..2319: type, cameras, station in the warning
inline constexpr int CompareMatrixStation = 2319;
inline constexpr int DocumentAreaScu = 2320;          // 2320..2327: captions of further areas
inline constexpr int DocumentAreaAlarmReset = 2323;
inline constexpr int DocumentAreaDisplay = 2326;
inline constexpr int DocumentAreaDetectorLines = 2327;
inline constexpr int DocumentAreaAlarmMapping = 2600;   // 2600..2602: captions of further areas
inline constexpr int DocumentAreaInterfaces = 2601;
inline constexpr int DocumentAreaSequenceMasks = 2602;
// Captions of the memory regions (persist/memory_regions.cpp), 1620..1652.
inline constexpr int RegionFirst = 1620;
inline constexpr int RegionLast = 1652;

// Terminal selection (TTerm_sel).
inline constexpr int TermSelTitle = 560;
// Terminal display settings (TDisplay_Dlg).
inline constexpr int DisplayTitle = 150;
inline constexpr int DisplayTerminal0 = 151;       // 151..164: "Terminal t -> Monitor", t = 0..13
inline constexpr int DisplayLabel6 = 183;          // heading of the monitor assignment
inline constexpr int DisplayLabel1 = 184;          // heading of the modes
inline constexpr int DisplayMode0 = 185;           // 185..187: RadioButton1..RadioButton3
inline constexpr int DisplayLabel2 = 188;          // H offset
inline constexpr int DisplayLabel3 = 189;          // V offset
inline constexpr int DisplayLabel4 = 190;          // start message
inline constexpr int DisplayPage0 = 191;           // notebook pages 0 and 1
inline constexpr int DisplayPage1 = 192;
inline constexpr int DisplayStartPrefix = 200;     // prefix + " " + seconds + suffix
inline constexpr int DisplayStartSuffix = 201;
inline constexpr int DisplayStartKept = 202;       // start time 0
inline constexpr int DisplayLabel23 = 203;         // terminals with a built-in display
inline constexpr int DisplayCheckBoxPrefix = 204;  // followed by the terminal number in 3 places
inline constexpr int DisplayFailure = 205;         // Label24, Label25
// Network dialog TTCP_IP (server and client copies).
inline constexpr int NetLineNumber = 1480;     // "Line Number:"
inline constexpr int NetStationNumber = 1481;  // "Number of station"
// Camera texts: TText_dlg_f (580..607) and the camera grid TText_sel_f (589).
inline constexpr int TextLabel1 = 581;           // "auf Ausgang:"
inline constexpr int TextTitle = 580;            // followed by a blank and the camera number
inline constexpr int TextGroupBox1 = 582;        // "Alarmdarstellung"
inline constexpr int TextGroupBox3 = 583;        // "Offset Textfeld"
inline constexpr int TextGroupBox5 = 584;        // "Mehrfach-Text"
inline constexpr int TextLabel8 = 585;           // "bis Kamera"
inline constexpr int TextLabel9 = 586;           // "@ Startwert:"
inline constexpr int TextButton1 = 587;          // "Aufschalten..."
inline constexpr int TextAlarmanzeige = 588;     // "Alarmanzeige aktiv"
inline constexpr int TextSelTitle = 589;         // "Kameratexte:"
inline constexpr int TextGroupBox4 = 590;        // "Offset SCU-Text"
inline constexpr int TextTooLong1 = 591;         // followed by the excess in bytes and 592
inline constexpr int TextTooLong2 = 592;
inline constexpr int TextLongerInPlace = 593;
inline constexpr int TextPointersRebuilt = 594;  // after the number of pointers rebuilt
inline constexpr int TextFree1 = 595;            // followed by the free bytes and 596
inline constexpr int TextFree2 = 596;
inline constexpr int TextRadioButton2 = 597;     // "nur Offset neu"
inline constexpr int TextRadioButton1 = 598;     // "alles neu"
inline constexpr int TextLabel2Alarm = 600;      // Label2 with an alarm line
inline constexpr int TextLabel2NoAlarm = 601;    // Label2 without one
inline constexpr int TextButton2 = 604;          // "Start"
inline constexpr int TextProgress = 605;         // followed by two blanks and the camera
inline constexpr int TextMultipleFailed = 606;   // followed by two blanks and the camera
inline constexpr int TextMultipleDone = 607;     // followed by two blanks, first " ... " last

// Terminal, alarm and output dialogs as a technician reads them, 2470..2599.
inline constexpr int KeyBulkStandardQuestion = 2470;  // "%1": the terminal
inline constexpr int KeyBulkCopyQuestion = 2471;      // "%1": the terminal, "%2": the source
inline constexpr int KeyBulkBrqQuestion = 2472;       // BRQ OK on a table without the BRQ layout; "%1": terminal
inline constexpr int KeyOptEditsKey = 2473;           // TTermopt header: "%1" key, "%2" terminal, "%3" face
inline constexpr int KeyOptEditsStep = 2474;          //   in macro mode: "%1" step, "%2" macro, "%3" face
inline constexpr int KeyOptProtectedNote = 2475;      // terminal 0, key 14
inline constexpr int KeyCopySourceCaption = 2476;     // caption of the copy source field
inline constexpr int KeyOptFaceBlank = 2477;          // a key that shows nothing
inline constexpr int MacroEndMark = 2478;             // caption of the first unused step
inline constexpr int MacroClearStep = 2479;           // step tool buttons
inline constexpr int MacroInsertStep = 2480;
inline constexpr int MacroDeleteStep = 2481;
inline constexpr int MacroToolHint = 2482;            // what the step tools do
inline constexpr int MacroUnusedStep = 2483;          // hint of an unused step
inline constexpr int MacroStepQuestion = 2484;        // "%1": what, "%2": step, "%3": steps written
inline constexpr int DisplaySharedNote = 2485;        // the QEL 48 page: display bytes shared with PINs
inline constexpr int PrintNothingChecked = 2487;
inline constexpr int SequenceCloseNote = 2488;        // the sequence table stores on closing
inline constexpr int OutputShiftDisabled = 2489;      // hint of a greyed "Kameras schieben" / "Gruppe": one monitor
inline constexpr int KeyMarkDiffering = 2490;         // check box: mark keys that differ from the standard
inline constexpr int KeyDiffersHint = 2491;           // tooltip prefix of such a key
inline constexpr int KeyCopyToMany = 2492;            // button
inline constexpr int KeyCopyToManyTitle = 2493;       // "%1": the source terminal
inline constexpr int KeyCopyToManyQuestion = 2494;    // "%1": source, "%2": the targets
inline constexpr int KeyExportCsv = 2495;             // buttons
inline constexpr int KeyImportCsv = 2496;
inline constexpr int KeyImportRefused = 2497;         // "%1": line, "%2": reason
inline constexpr int KeyImportQuestion = 2498;        // "%1": keys that change, "%2": terminal
inline constexpr int AlarmExportCsv = 2499;           // detector grid and mapping dialog
inline constexpr int CsvWriteFailed = 2500;           // "%1": file
inline constexpr int KeyImportDone = 2501;            // "%1": keys written
inline constexpr int KeyCopyToManyNone = 2502;        // no target chosen
inline constexpr int KeyImportBadRow = 2503;          // reasons of KeyImportRefused
inline constexpr int KeyImportSkippedKey14 = 2504;    // terminal 0, key 14: not written
inline constexpr int KeyImportBadNumber = 2505;
inline constexpr int KeyImportServiceOnly = 2506;     // keys 33..40: a kind offered with the service unlock only
inline constexpr int MacroToolEdit = 2507;            // step tool: edit the step (the default)
inline constexpr int OutputSequenceLocked = 2508;     // hint of the automatic modes while the sequence is off
inline constexpr int TechnicianLast = OutputSequenceLocked;

struct LineUse {
    int line;
    int maxLength;  // 0: no stated limit
};

// Every line the programs ask for, with its stated maximum length.
std::vector<LineUse> usedLanguageLines();


// Modem dialog (TModem_dlg1) and connection monitor (TMOD_RX_Dlg, "ModemRx"): captions and
// messages; "%1" stands for the port number.
inline constexpr int ModemTitle = 1720;
inline constexpr int ModemNumberLabel = 1721;
inline constexpr int ModemNameLabel = 1722;
inline constexpr int ModemListLabel = 1723;
inline constexpr int ModemEnter = 1724;
inline constexpr int ModemDelete = 1725;
inline constexpr int ModemTone = 1726;
inline constexpr int ModemPulse = 1727;
inline constexpr int ModemTest = 1728;
inline constexpr int ModemDial = 1729;
inline constexpr int ModemHangUp = 1730;
inline constexpr int ModemCallbackLabel = 1731;
inline constexpr int ModemNoConnection = 1732;
inline constexpr int ModemWaitCallback = 1733;
inline constexpr int ModemPasswordLabel = 1734;
inline constexpr int ModemConfirmLabel = 1735;
inline constexpr int ModemStore = 1736;
inline constexpr int ModemQrv = 1737;
inline constexpr int ModemFound = 1738;
inline constexpr int ModemOnline = 1739;
inline constexpr int ModemNone = 1740;
inline constexpr int ModemNoCom = 1741;
inline constexpr int ModemSixChars = 1742;
inline constexpr int ModemMismatch = 1743;
inline constexpr int ModemDuplicate = 1744;
inline constexpr int ModemRxTitle = 1745;
inline constexpr int ModemRxList = 1746;
inline constexpr int ModemRxPassword = 1747;
inline constexpr int ModemRxTest = 1748;
inline constexpr int ModemRxAbort = 1749;
inline constexpr int ModemRxSixChars = 1750;
inline constexpr int ModemRxLoginOk = 1751;
inline constexpr int ModemRxLoginFailed = 1752;
inline constexpr int ModemRxAbortQuestion = 1753;
inline constexpr int ModemTransferFailed = 1754;
inline constexpr int ModemPcGroup = 1755;
inline constexpr int ModemSystemGroup = 1756;

// Terminal and camera dialog captions that had no line of their own, 1880..1913.
inline constexpr int KeyStandardButton = 1880;    // Button1 of TTermshow and Tbrq48_show at copy 0
inline constexpr int KeyCopyPrefix = 1881;        //   at copy n: this, then n
inline constexpr int KeyPrintButton = 1882;       // BitBtn41 of TTermshow and Tbrq48_show
inline constexpr int MacroSelectTitle = 1883;     // Tmacro_select caption
inline constexpr int MacroSelectFirstHalf = 1884; // column headings: macros 1..16
inline constexpr int MacroSelectSecondHalf = 1885; //   and 17..32
inline constexpr int MacroSelectContact = 1886;   // heading of the contact columns
inline constexpr int MacroSelectStart = 1887;     // CheckBox1
inline constexpr int TermSelMacros = 1888;        // Button2 of TTerm_sel
inline constexpr int DisplayTerminal14 = 1889;    // 1889..1890: "Terminal t -> Monitor", t = 14..15
inline constexpr int KeyOptAreaGroup = 1891;      // title of the area radio buttons of TTermopt
inline constexpr int ScuModeButton = 1892;        // Button1..Button10 of TSCU_Dlg
inline constexpr int ScuPosition = 1893;          // CheckBox3 of TSCU_IN_F
inline constexpr int ScuQuorbitNumber = 1894;     // row labels of the live panel of TSCU_IN_F
inline constexpr int ScuQuorbitCamera = 1895;
inline constexpr int ScuSecondLoop = 1896;        // Label2 of TSCU_IN_F for addresses 128..254: then the number
inline constexpr int SequenceTableSub = 1897;     // sub-station column of TUML_DEF_DLG
inline constexpr int KeyTransmitHintFirst = 1898; // 1898..1913: hint suffix of transmission keys 0..15
inline constexpr int KeyTransmitHintLast = 1913;
// Captions that the interface, service, network, remote-control, options and main windows and
// the file dialog used to build from literals (1760..1788).
inline constexpr int SchnittMessagesVia = 1760;       // Panel6: message ports
inline constexpr int SchnittAlarmImagesVia = 1761;    // Panel6: alarm image recording port
inline constexpr int SchnittCom1Terminals = 1762;     // COM 1 baud rate row
inline constexpr int SchnittSubCentralsVia = 1763;    // Panel4
inline constexpr int SchnittPageTelemetry = 1764;     // telemetry page
inline constexpr int SchnittTelemetryPort = 1765;     // "%1": port number
inline constexpr int SchnittPellaroSwitching = 1766;  // Panel7
inline constexpr int SchnittPellaroAlarm = 1767;      // Panel8
inline constexpr int ServiceTitle = 1768;
inline constexpr int ServiceSaveEprom = 1769;         // Button1
inline constexpr int ServiceAutoIncrement = 1770;     // CheckBox1
inline constexpr int ServiceLive = 1771;              // CheckBox2
inline constexpr int ServiceAddress = 1772;
inline constexpr int ServiceInput = 1773;
inline constexpr int NetFormClear = 1774;             // TCP_Form Button2
inline constexpr int NetFormBase = 1775;              // TCP_Form Button3
inline constexpr int NetFormWait = 1776;              // TCP_Form Button1
inline constexpr int NetTitle = 1777;                 // TCP/IP dialog
inline constexpr int NetServerGroup = 1778;           // Panel1
inline constexpr int NetServer = 1779;                // RadioButton1
inline constexpr int NetClient = 1780;                // RadioButton2
inline constexpr int NetConnect = 1781;               // Button2
inline constexpr int NetDisconnect = 1782;            // Button2
inline constexpr int MonitorProtocol = 1783;          // remote control: ProtocolPanel
inline constexpr int MonitorNoProtocol = 1784;        // RadioButton2
inline constexpr int OptionsOfflineLabel = 1785;      // Label6 offline
inline constexpr int OptionsOfflineStatus = 1786;     // Label6 after going offline
inline constexpr int MainClockHint = 1787;            // UHRZEIT
inline constexpr int DataFileFilter = 1788;           // open/save parameter file filter
// Alarm mapping dialog (AL_SEL_DLG), output diagram, print dialog and printed lists: captions
// that had only their design text.
inline constexpr int AlSelTitle = 1830;
inline constexpr int AlSelOkHint = 1831;
inline constexpr int AlSelCancelHint = 1832;
inline constexpr int AlSelLabel1 = 1833;
inline constexpr int AlSelEntryHint = 1834;
inline constexpr int AlSelLabel3 = 1835;
inline constexpr int AlSelGroupHint = 1836;
inline constexpr int AlSelLabel4 = 1837;
inline constexpr int AlSelCoreLineHint = 1838;
inline constexpr int AlSelLabel5 = 1839;
inline constexpr int AlSelSlotHint = 1840;
inline constexpr int AlSelLabel6 = 1841;
inline constexpr int AlSelLineHint = 1842;
inline constexpr int AlSelLabel7 = 1843;
inline constexpr int AlSelDisplayHint = 1844;
inline constexpr int AlSelCheckBox1 = 1845;
inline constexpr int OutputsPrint = 1846;       // BitBtn1 of the output diagram
inline constexpr int OutputsTerminalNo = 1847;  // before the terminal numbers under a monitor
inline constexpr int PrintButton = 1848;        // BitBtn1 of the print dialog
inline constexpr int PrintResetAfter = 1849;    // before the timer reset time in the detector list
inline constexpr int AlMoniBitBtn2Hint = 1850;  // BitBtn2's hint in the alarm diagram

// Messages of our own (failed transfers, refused input, missing pictures) that had only a
// German and an English text. "%1".."%4" stand for the values named beside each line.
inline constexpr int MsgReadFailedAt = 1920;        // %1 block
inline constexpr int MsgWriteFailedAt = 1921;       // %1 block
inline constexpr int MsgWrittenBefore = 1922;       // %1 list of blocks
inline constexpr int MsgNotWritten = 1923;          // %1 list of blocks
inline constexpr int MsgCheckAndRetry = 1924;
inline constexpr int MsgNothing = 1925;
inline constexpr int MsgOneBlock = 1926;            // %1 count, %2 blocks
inline constexpr int MsgBlocks = 1927;              // %1 count, %2 blocks
inline constexpr int MsgBank = 1928;                // %1 bank
inline constexpr int MsgOneByte = 1929;             // %1 count
inline constexpr int MsgBytes = 1930;               // %1 count
inline constexpr int MsgEditorReadFailed = 1931;
inline constexpr int MsgStoredValueHint = 1932;     // %1 stored, %2 shown
inline constexpr int MsgUploadStopped = 1933;       // %1 where
inline constexpr int MsgUploadBlocksBefore = 1934;  // %1 blocks written
inline constexpr int MsgSaveStopped = 1935;         // %1 where
inline constexpr int MsgFileUnchanged = 1936;       // %1 file
inline constexpr int MsgNotInCodePage = 1937;       // %1 line, %2 characters, %3 code page
inline constexpr int MsgLineTooWide = 1938;         // %1 line, %2 columns
inline constexpr int MsgTextWrittenScuNot = 1939;
inline constexpr int MsgTextsShifted = 1940;
inline constexpr int MsgNothingWritten = 1941;
inline constexpr int MsgTextPointersInvalid = 1942;
inline constexpr int MsgPictureNotFound = 1943;     // %1 files
inline constexpr int MsgModelsNotRead = 1944;
inline constexpr int MsgModelsCloseAnyway = 1945;
inline constexpr int MsgNotAMonitor = 1946;         // %1 terminal, %2 field
inline constexpr int MsgPicturesMissing = 1947;     // followed by the files, one a line
inline constexpr int MsgPrintReadFailed = 1948;
inline constexpr int MsgSequenceEntryInvalid = 1949;  // %1 position, %2 camera, %3 sub-central, %4 highest camera
inline constexpr int MsgScuNoPlace = 1950;          // %1 camera
inline constexpr int MsgEditorNotAvailable = 1951;
inline constexpr int MsgServiceRefused = 1952;      // %1 address
inline constexpr int MsgServiceNoAnswer = 1953;     // %1 address
inline constexpr int MsgServiceOfflineRange = 1954; // %1 address
inline constexpr int MsgServiceNothingRead = 1955;  // %1 address
inline constexpr int MsgServiceInput = 1956;        // a TX input the link refused
inline constexpr int MsgUdpBindAddress = 1957;      // %1 the setting
// Why a camera text could not be read, written or moved.
inline constexpr int MsgTextRead = 1958;                // %1 bytes, %2 address, %3 bank
inline constexpr int MsgTextWrite = 1959;               // %1 bytes, %2 address, %3 bank
inline constexpr int MsgTextPointerOutside = 1960;      // %1 camera, %2 pointer
inline constexpr int MsgTextImagePointersRead = 1961;
inline constexpr int MsgTextPointersOrder = 1962;       // %1 first camera
inline constexpr int MsgTextImageAreaRead = 1963;
inline constexpr int MsgTextsDoNotFit = 1964;           // %1 first camera
inline constexpr int MsgTextImageAreaWrite = 1965;
inline constexpr int MsgTextImagePointersWrite = 1966;
inline constexpr int MsgTextIdentRead = 1967;
// Why a print did not start or finish.
inline constexpr int MsgNoPrinter = 1968;
inline constexpr int MsgPrintFileNotWritable = 1969;  // %1 file
inline constexpr int MsgPrinterCannotStart = 1970;    // %1 printer
inline constexpr int MsgNothingToPrint = 1971;
inline constexpr int MsgPrinterUnfinished = 1972;
inline constexpr int MsgPrinterNoNewPage = 1973;
// The main window, the PIN dialog, the options and the transfers as an installer meets them.
inline constexpr int PinWrong = 2000;               // a wrong PIN; the dialog stays open
inline constexpr int ResetQuestion = 2001;          // before the matrix reset
inline constexpr int StatusNoAnswer = 2002;         // status line: %1 the connection ("COM2")
inline constexpr int StatusRetrying = 2003;         // status line while a retry probes: %1 the connection
inline constexpr int SaveDone = 2004;               // %1 file
inline constexpr int LoadDone = 2005;               // %1 file
inline constexpr int UploadCancelled = 2006;        // the user stopped an upload
inline constexpr int DownloadCancelled = 2007;      // the user stopped a download
inline constexpr int RecentFilesHint = 2009;        // the recent parameter files button
inline constexpr int EditorHintFirst = 2010;        // 2010..2024: hints of the editor column, top to bottom
inline constexpr int EditorHintLast = 2024;
inline constexpr int NoComDevice = 2025;            // under "NO COM n!": %1 the device tried
inline constexpr int NoRecentFiles = 2026;          // the recent files list is empty
// An interrupted replacement of the offline images, said at the start.
inline constexpr int OfflineSetRolledBack = 2200;   // %1 files
inline constexpr int OfflineSetCompleted = 2201;    // %1 files
inline constexpr int OfflineSetDamaged = 2202;      // %1 files, %2 the reason
inline constexpr int MsgFirst = MsgReadFailedAt;
inline constexpr int MsgLast = MsgPrinterNoNewPage;
// Camera texts: refusals that name the limit or the byte, the byte counter, a new text memory.
inline constexpr int MsgTextControlByte = 2450;      // %1 line, %2 column, %3 byte in hex
inline constexpr int MsgTextRecordLimit = 2451;      // %1 bytes a record may have
inline constexpr int MsgTextMemoryLimit = 2452;      // %1 bytes free
inline constexpr int TextBytesUsed = 2453;           // %1 bytes used, %2 bytes available
inline constexpr int MsgTextMemoryNeverWritten = 2454;  // %1 bank
inline constexpr int MsgTextMemoryInitialised = 2455;
// The camera grid: search, CSV export and import.
inline constexpr int TextSelSearch = 2456;
inline constexpr int TextSelExport = 2457;
inline constexpr int TextSelImport = 2458;
inline constexpr int TextCsvFilter = 2459;
inline constexpr int MsgTextsExported = 2460;        // %1 cameras, %2 file
inline constexpr int MsgTextsImported = 2461;        // %1 rows
inline constexpr int MsgTextGridNotRead = 2462;      // followed by the reason
inline constexpr int MsgTextsCsvNotRead = 2463;      // %1 file
inline constexpr int SequenceMaskLegend = 2464;      // what a tick in the camera mask means
inline constexpr int TextCopyButton = 2465;
inline constexpr int MsgTextCopied = 2466;           // %1 camera
// The end of a failure report where the dialog has no Cancel, or the write was a button's.
inline constexpr int MsgCheckAndRetryOk = 2467;
inline constexpr int MsgCheckAndRetryButton = 2468;
inline constexpr int TextMessagesFirst = MsgTextControlByte;
inline constexpr int TextMessagesLast = MsgCheckAndRetryButton;

// Where every editor write passes (MatrixAccess): a read that failed on opening, the PIN lock,
// a changed connection, a write that stopped part-way, a command whose acknowledgement was lost.
inline constexpr int ReadAgainCaption = 2100;        // the editors' "read again" button
inline constexpr int MsgOpeningReadFailed = 2101;    // %1 block
inline constexpr int MsgRefusedReadFailed = 2102;    // %1 block
inline constexpr int MsgRefusedLocked = 2103;
inline constexpr int MsgRefusedConnection = 2104;
inline constexpr int MsgWriteStoppedAt = 2105;       // %1 block, %2 acknowledged, %3 sent
inline constexpr int MsgCommandRan = 2106;           // %1 block
inline constexpr int MsgCommandNotRun = 2107;        // %1 block
inline constexpr int MsgCommandUnknown = 2108;       // %1 block
inline constexpr int MsgRepairsNotWritten = 2109;
inline constexpr int ServiceLockedHint = 2110;
inline constexpr int AlSelDeleteButton = 2111;       // the alarm mapping's "delete entry"
inline constexpr int MsgWritesUnconfirmed = 2112;    // %1 list of blocks
inline constexpr int EditorMsgFirst = ReadAgainCaption;
inline constexpr int EditorMsgLast = MsgWritesUnconfirmed;

}  // namespace kx::lang
