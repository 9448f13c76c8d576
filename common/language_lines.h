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

struct LineUse {
    int line;
    int maxLength;  // 0: no stated limit
};

// Every line the programs ask for, with its stated maximum length.
std::vector<LineUse> usedLanguageLines();

}  // namespace kx::lang
