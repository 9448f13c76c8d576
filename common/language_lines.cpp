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
    return r;
}

}  // namespace kx::lang
