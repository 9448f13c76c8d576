/*
 * Builds the table of language text lines in use, each with its maximum length. Runs of
 * neighbouring numbers are added by loops over the constants in the header, scattered ones by
 * explicit lists, and numbers without a role are left out by a condition in the loop. A new
 * constant inside a looped range is therefore covered at once, while one outside needs an entry
 * here. The length belongs to the entry, so lines with different limits go in separately even when
 * their numbers adjoin.
 */
#include "common/language_lines.h"

namespace kx::lang {

// The table is built afresh on each call and follows the dialogs, not the numbers, so a caller
// cannot count on ascending lines. Nothing is looked up or measured here; the lengths are only
// stated.
std::vector<LineUse> usedLanguageLines() {
    std::vector<LineUse> r;
    // These numbers have gaps, such as 4 to 6 and 15 to 18, so they are named singly; a loop would
    // claim lines that have no role.
    for (int n : {CaptionSequences, CaptionDisplay, CaptionClock, CaptionRemote, CaptionPrint, CaptionScu,
                  CaptionOutputs, CaptionTexts, CaptionBase, CaptionTerminals, CaptionAlarmBase,
                  CaptionDetectors, CaptionAlarmOutputs, CaptionAlarmReset, CaptionInterfaces,
                  CaptionTerminalsType4, HintSave, HintLoad, HintReset, HintOptions, HintHelp, MainTitle,
                  PinReleaseButton, PinFileMissing, PinTitleReleased, PinTitleEngaged, UploadTitle,
                  DownloadTitle, OptionsTitle, OptionsLabel1, OptionsLabel3, OptionsOffline, OptionsLabel5})
        r.push_back({n, 0});
    r.push_back({HelpCaption, 10});
    r.push_back({CancelCaption, 10});
    r.push_back({OfflineNoParameters, 50});
    // 73 lies inside this group but has no constant, hence a list instead of a loop from 70 to 76.
    for (int n : {Reconnect, FileMissing, WrongFileSize, ConfirmUpload, ConfirmOverwrite, ExitUnsaved})
        r.push_back({n, 70});
    for (int n = BasisTitle; n <= BasisCheckBox4; ++n)
        if (n != 106)  // line 106 belongs to no control
            r.push_back({n, 0});
    // This caption belongs to the base parameter dialog but its number, 898, is far from the range
    // 100..116 above.
    r.push_back({BasisButton2, 0});
    for (int n = SignalTestTitle; n <= SignalTestPage1 + 2; ++n)
        r.push_back({n, 0});
    // Only the seven weekday names carry a limit: 1277..1283 get 12, while 1276 and 1284 on either
    // side get 0.
    for (int n = ClockTitle; n <= ClockOfflinePrefix; ++n)
        if (n != 1271)  // line 1271 belongs to no control
            r.push_back({n, n >= ClockWeekday0 && n <= ClockWeekday0 + 6 ? 12 : 0});
    for (int n : {SubStationTitle, SubStationPrefix, SubStationCentral, ChannelLabel1, ChannelLabel2, ChannelTitle,
                  CentralTitle, CentralLabel1})
        r.push_back({n, 0});
    // The range 1230..1241 also brings in 1231..1237, the labels and buttons that have no
    // constants of their own.
    for (int n = MonitorTitle; n <= MonitorHintProtocol; ++n)
        r.push_back({n, 0});
    // The command row captions stop at 1707 because the hints from 1708 on have no limit and are
    // added by a later loop.
    for (int n = CaptionExit; n <= CaptionNetwork; ++n)
        r.push_back({n, 10});
    // Video outputs, camera head control, camera sequences.
    for (int n : {OutputsTitle, OutputsTerminals, OutputsLoadHint, OutputsLoad, OutputsPrintBefore, OutputsPrintAfter,
                  OutputDlgTitle, OutputLabel6, OutputDwell, OutputLabel1, OutputReleased, OutputAutoStart,
                  OutputOnlySignal, OutputCameraText, OutputModeNumber, OutputModeShift, OutputModeGroup,
                  OutputLabel8, OutputLabel4, OutputLabel5, OutputGroupHint, OutputSingleMonitor,
                  OutputMonitorRange, OutputCamerasBefore, OutputCamerasAfter, OutputOneCamera, PickerTitle, PickerFrom,
                  PickerShow, PickerSubStation, PickerAlarmTitle, ScuTitle, ScuLabel23, ScuLabel24, ScuTerminal,
                  ScuMonitorMode, ScuPreselectBefore, ScuPreselectAfter, ScuLastCamera, ScuNoPriority,
                  ScuPriority, ScuHoldNone, ScuHoldBefore, ScuHoldAfter, ScuRestNever, ScuRestBefore,
                  ScuRestSeconds, ScuRestMinutes, ScuSelTitle, ScuElectronicOnly, ScuHasScu, ScuCameraBefore,
                  ScuCameraAfter, ScuCameraTitle, ScuVariableSpeed, SequenceSelTitle, SequenceSelPage1,
                  SequenceSelPage1 + 1, SequenceSelPage1 + 2, SequenceSelLock, SequenceTableTitle,
                  SequenceTablePage1, SequenceTablePage1 + 1, SequenceTablePage1 + 2, SequenceTablePage1 + 3,
                  SequenceTableCamera, SequenceTableDwell, SequenceMaskTitle, SequenceMaskPage,
                  SequenceMaskAllFree, SequenceMaskAllLocked})
        r.push_back({n, 0});
    for (int n = HintExit; n <= SettingsUnreadable; ++n)
        r.push_back({n, 0});
    for (int n = CompareTitle; n <= CompareBankMissing; ++n)
        r.push_back({n, 0});
    for (int n = DocumentFileFilter; n <= DocumentAreaDetectorLines; ++n)
        r.push_back({n, 0});
    // The further area captions start again at 2600, and stretching the loop above to reach them
    // would claim unrelated numbers in between.
    for (int n = DocumentAreaAlarmMapping; n <= DocumentAreaSequenceMasks; ++n)
        r.push_back({n, 0});
    // Regions have no constant each, only these two bounds, so a region caption added beyond 1652
    // needs RegionLast moved.
    for (int n = RegionFirst; n <= RegionLast; ++n)
        r.push_back({n, 0});
    // Terminal selection and terminal display settings.
    r.push_back({TermSelTitle, 0});
    // DisplayTerminal0 + 13 is 164, the last terminal caption of this run; terminals 14 and 15
    // have 1889 and 1890, which a later loop adds.
    for (int n = DisplayTitle; n <= DisplayTerminal0 + 13; ++n)
        r.push_back({n, 0});
    for (int n = DisplayLabel6; n <= DisplayPage1; ++n)
        r.push_back({n, 0});
    for (int n = DisplayStartPrefix; n <= DisplayFailure; ++n)
        r.push_back({n, 0});
    for (int n = ModemTitle; n <= ModemSystemGroup; ++n)
        r.push_back({n, 0});
    for (int n : {NetLineNumber, NetStationNumber})
        r.push_back({n, 0});
    // Operator terminal keys.
    for (int n = KeyOptTitle; n <= KeyOptRadio36; ++n)
        r.push_back({n, 0});
    for (int n = KeyOptTextFirst; n <= KeyOptTextLast; ++n)
        if (n != 322 && n != 323 && n != 380 && n != 382 && n != 385 && n != 388)  // no role
            r.push_back({n, 0});
    // This run ends at 546 with a limit of 60; the key texts after it are split below because
    // their limits differ.
    for (int n = KeyTextFirst; n <= KeyTextLast; ++n)
        if (n != 461 && n != 540)  // no role
            r.push_back({n, 60});
    // 549 is the first of three sequence kinds but has the limit 60, unlike 550 and 551.
    for (int n : {KeyOptRadio41, Term0Caption, KeyPosSeqFirst, MacroCaptionPrefix, BrqModelMessage})
        r.push_back({n, 60});
    // Starting one after KeyPosSeqFirst keeps 549 from being listed a second time with another
    // limit. The loop covers 550..553.
    for (int n = KeyPosSeqFirst + 1; n <= KeyMacroNone; ++n)
        r.push_back({n, 85});
    for (int n = KeyOptPellaroFirst; n <= KeyHintPinCode; ++n)
        r.push_back({n, 0});
    for (int n = KeyOptTransmitLabel; n <= KeyOptTransmitKeyLast; ++n)
        r.push_back({n, 0});
    // Interfaces and lamp panels.
    r.push_back({SchnittLabel4, 0});
    for (int n : {SchnittTitle, SchnittPageLamps, SchnittLabel6, SchnittLabel11, SchnittPagePorts, SchnittPageMessages,
                  SchnittLabel2, SchnittCheckBox5, SchnittCheckBox6, SchnittLabel3})
        r.push_back({n, 0});
    // Runs from 1110 to 1143; the lower numbers of this dialog have gaps and are listed singly
    // above.
    for (int n = SchnittStationCentral; n <= SchnittLabel27; ++n)
        if (n != 1117)  // line 1117 belongs to no control
            r.push_back({n, 0});
    // Printed lists.
    for (int n = PrintTitle; n <= PrintLabel3; ++n)
        r.push_back({n, 0});
    for (int n = PrintHeader; n <= PrintAlarmOff; ++n)
        r.push_back({n, 0});
    for (int n = TextTitle; n <= TextMultipleDone; ++n)
        if (n != 599 && n != 602 && n != 603)  // lines that belong to no text control
            r.push_back({n, 0});
    // Alarms.
    for (int n = AlAusCheckBox1; n <= AlAusHintCameras; ++n)
        r.push_back({n, 0});
    for (int n = AlAusChainOne; n <= AlAusAreaOff; ++n)
        r.push_back({n, 0});
    for (int n : {AlMoniTitle, AlMoniButton1Hint, AlMoniButton1, AlMoniBitBtn2, AlMoniBitBtn1})
        r.push_back({n, 0});
    for (int n : {AlMoniAreas, AlMoniNoArea})
        r.push_back({n, 20});
    for (int n : {AlMoniPrintHead, AlMoniPrintTail})
        r.push_back({n, 85});
    for (int n = AlarmTitle; n <= AlarmPagePrefix; ++n)
        r.push_back({n, 0});
    // Covers 749..768, the last two numbers being the texts for first alarm 32 and 64, which are
    // reached only as AlarmFirstQiv0 + 1 and + 2.
    for (int n = AlarmReleaseOff; n <= AlarmFirstQiv0 + 2; ++n)
        if (n != 755)  // line 755 belongs to no control
            r.push_back({n, 85});
    for (int n : {MeldLabel3, MeldLabel8, MeldRadioButton1, MeldRadioButton2})
        r.push_back({n, 0});
    // The range 798..837 takes in the on, off and prefix texts of areas 1..8, three numbers per
    // area: area 8 has 825, 826 and 827. The prefixes of areas 9..16 end it.
    for (int n = MeldTimerPrefix; n <= MeldAreaPrefix9 + 7; ++n)
        r.push_back({n, 0});
    for (int n = ResetTitle; n <= ResetHint1 + 2; ++n)
        r.push_back({n, 0});
    // The three blocks of eight area texts, 1015..1038, run straight into the cycle, dwell and
    // code texts up to 1045.
    for (int n = ResetFirst1; n <= ResetCodeSuffix; ++n)
        r.push_back({n, 0});
    // Terminal and camera dialog captions without a line of their own before.
    for (int n = KeyStandardButton; n <= SequenceTableSub; ++n)
        r.push_back({n, 0});
    // Sixteen suffixes, 1898..1913, kept out of the loop above because they have a limit of 60.
    for (int n = KeyTransmitHintFirst; n <= KeyTransmitHintLast; ++n)
        r.push_back({n, 60});
    for (int n = SchnittMessagesVia; n <= DataFileFilter; ++n)
        r.push_back({n, 0});
    // Alarm mapping dialog, output diagram, print dialog and printed lists.
    for (int n = AlSelTitle; n <= OutputsPrint; ++n)
        r.push_back({n, 0});
    // 1847 has a limit of 4, so the loop above stops at 1846 and the numbers after it are added
    // singly.
    r.push_back({OutputsTerminalNo, 4});
    r.push_back({PrintButton, 0});
    r.push_back({PrintResetAfter, 0});
    r.push_back({AlMoniBitBtn2Hint, 0});
    // Messages of our own.
    for (int n = MsgFirst; n <= MsgLast; ++n)
        r.push_back({n, 0});
    // The bounds here are aliases of the first and last message, so a message added after the last
    // one is listed only if the alias moves with it.
    for (int n = TextMessagesFirst; n <= TextMessagesLast; ++n)
        r.push_back({n, 0});
    // 2008 has no constant, so these are named singly instead of looping from 2000.
    for (int n : {PinWrong, ResetQuestion, StatusNoAnswer, StatusRetrying, SaveDone, LoadDone, UploadCancelled,
                  DownloadCancelled, RecentFilesHint, NoComDevice, NoRecentFiles})
        r.push_back({n, 0});
    for (int n = EditorHintFirst; n <= EditorHintLast; ++n)
        r.push_back({n, 0});
    for (int n = OfflineSetRolledBack; n <= OfflineSetDamaged; ++n)
        r.push_back({n, 0});
    // TechnicianLast is an alias of the highest constant in this block, at present 2508, and must
    // follow when one is added behind it.
    for (int n = KeyBulkStandardQuestion; n <= TechnicianLast; ++n)
        if (n != 2486)  // line 2486 is not used
            r.push_back({n, 0});
    for (int n = EditorMsgFirst; n <= EditorMsgLast; ++n)
        r.push_back({n, 0});
    return r;
}

}  // namespace kx::lang
