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
    for (int n = TextTitle; n <= TextMultipleDone; ++n)
        if (n != 599 && n != 602 && n != 603)  // lines that belong to no text control
            r.push_back({n, 0});
    return r;
}

}  // namespace kx::lang
