#include "common/language_lines.h"

namespace kx::lang {

std::vector<LineUse> usedLanguageLines() {
    std::vector<LineUse> r;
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
    for (int n : {Reconnect, FileMissing, WrongFileSize, ConfirmUpload, ConfirmOverwrite, ExitUnsaved})
        r.push_back({n, 70});
    for (int n = BasisTitle; n <= BasisCheckBox4; ++n)
        if (n != 106)  // line 106 belongs to no control
            r.push_back({n, 0});
    r.push_back({BasisButton2, 0});
    for (int n = SignalTestTitle; n <= SignalTestPage1 + 2; ++n)
        r.push_back({n, 0});
    for (int n = ClockTitle; n <= ClockOfflinePrefix; ++n)
        if (n != 1271)  // line 1271 belongs to no control
            r.push_back({n, n >= ClockWeekday0 && n <= ClockWeekday0 + 6 ? 12 : 0});
    for (int n : {SubStationTitle, SubStationPrefix, SubStationCentral, ChannelLabel1, ChannelLabel2, ChannelTitle,
                  CentralTitle, CentralLabel1})
        r.push_back({n, 0});
    for (int n = MonitorTitle; n <= MonitorHintProtocol; ++n)
        r.push_back({n, 0});
    for (int n = CaptionExit; n <= CaptionNetwork; ++n)
        r.push_back({n, 10});
    for (int n = HintExit; n <= SettingsUnreadable; ++n)
        r.push_back({n, 0});
    for (int n = CompareTitle; n <= CompareBankMissing; ++n)
        r.push_back({n, 0});
    for (int n = RegionFirst; n <= RegionLast; ++n)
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
    for (int n = AlarmReleaseOff; n <= AlarmFirstQiv0 + 2; ++n)
        if (n != 755)  // line 755 belongs to no control
            r.push_back({n, 85});
    for (int n : {MeldLabel3, MeldLabel8, MeldRadioButton1, MeldRadioButton2})
        r.push_back({n, 0});
    for (int n = MeldTimerPrefix; n <= MeldAreaPrefix9 + 7; ++n)
        r.push_back({n, 0});
    for (int n = ResetTitle; n <= ResetHint1 + 2; ++n)
        r.push_back({n, 0});
    for (int n = ResetFirst1; n <= ResetCodeSuffix; ++n)
        r.push_back({n, 0});
    return r;
}

}  // namespace kx::lang
