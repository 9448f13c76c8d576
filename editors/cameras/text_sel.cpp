#include "editors/cameras/text_sel.h"

#include "common/language_lines.h"
#include "editors/cameras/camera_texts_csv.h"
#include "editors/cameras/text_dlg.h"
#include "editors/cameras/text_memory_image.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace kx {

namespace {

const char* const kPages[] = {"1..100", "101..200", "201..300", "301..400", "401..512"};
constexpr int Columns = 10;
constexpr int ShownCharacters = 11;  // of the first text line on a button

// The first line of a text that is not blank, trailing blanks cut.
QString firstLine(const QStringList& lines) {
    for (const QString& l : lines)
        if (!IsBlankLine(l))
            return l.trimmed();
    return {};
}

// Swaps the program-wide file filter for one question and puts it back.
class FilterScope {
public:
    FilterScope(UserPrompts& p, const QString& filter) : p_(p), old_(p.fileFilter()) { p_.setFileFilter(filter); }
    ~FilterScope() { p_.setFileFilter(old_); }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;

private:
    UserPrompts& p_;
    QString old_;
};

}  // namespace

TText_sel_f::TText_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("Text_sel_f"), parent), state_(state), link_(link), prompts_(prompts),
      lines_(ButtonCount) {
    setWindowTitle(text(lang::TextSelTitle, "Kameratexte:"));
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    for (int page = 0; page < 5; ++page) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->setSpacing(3);
        const int first = page * 100 + 1;
        const int last = page == 4 ? ButtonCount : first + 99;
        for (int camera = first; camera <= last; ++camera) {
            auto* b = makeButton(QStringLiteral("Button%1").arg(100 + camera), QString::number(camera), w);
            b->setFixedSize(96, 36);
            connect(b, &QPushButton::clicked, this, [this, camera] { RadioButton1Click(camera); });
            grid->addWidget(b, (camera - first) / Columns, (camera - first) % Columns);
            buttons.push_back(b);
        }
        grid->setRowStretch(grid->rowCount(), 1);
        TabbedNotebook1->addTab(w, QLatin1String(kPages[page]));
    }
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->setMaximumWidth(240);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TText_sel_f::SearchChange);
    auto* searchLabel = makeLabel(QStringLiteral("SearchLabel"), text(lang::TextSelSearch, "Suchen:"), this);
    searchLabel->setBuddy(SearchEdit);
    ExportBtn = makeButton(QStringLiteral("ExportBtn"), text(lang::TextSelExport, "CSV-Export..."), this);
    ImportBtn = makeButton(QStringLiteral("ImportBtn"), text(lang::TextSelImport, "CSV-Import..."), this);
    connect(ExportBtn, &QPushButton::clicked, this, &TText_sel_f::ExportBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TText_sel_f::ImportBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(searchLabel);
    row->addWidget(SearchEdit);
    row->addStretch();
    row->addWidget(ExportBtn);
    row->addWidget(ImportBtn);
    row->addSpacing(12);
    row->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TText_sel_f::shownCameras() const {
    return std::min({link_.CameraCount, link_.MatrixType == 5 ? LastTextCamera : 255, ButtonCount});
}

void TText_sel_f::FormShow() {
    WaitCursor busy;
    link_.ReadBaseParameters();
    const bool type5 = link_.MatrixType == 5;
    for (int page = 0; page < 5; ++page)
        TabbedNotebook1->setTabText(page, QLatin1String(kPages[page]));
    if (!type5) {
        TabbedNotebook1->setTabText(2, QStringLiteral("201..255"));
        TabbedNotebook1->setTabText(3, QString());
        TabbedNotebook1->setTabText(4, QString());
    }
    const int shown = shownCameras();
    for (int camera = 1; camera <= ButtonCount; ++camera)
        buttons[static_cast<size_t>(camera - 1)]->setVisible(camera <= shown);
    ImportBtn->setEnabled(!state_.PinLockEngaged);
    readTexts();
}

void TText_sel_f::readTexts() {
    for (QStringList& l : lines_)
        l.clear();
    const int shown = shownCameras();
    const OemCodePage oem(state_.Site.oemCodePage);
    QString failure;
    for (int bank = 1; bank <= 2 && 255 * (bank - 1) < shown && failure.isEmpty(); ++bank) {
        TextMemoryImage image;
        QString why;
        const int last = std::min(shown - 255 * (bank - 1), TextCamerasPerBank);
        // Only as much of the text area as the shown cameras' texts take.
        if (!readTextMemoryImage(link_, bank, last, &image, &why)) {
            failure = why;
            break;
        }
        if (image.neverWritten())
            continue;
        for (int local = 1; local <= last; ++local) {
            const CameraTextMemory::Record r = image.record(local);
            if (r.length <= 1)
                continue;
            const CameraText t = decodeCameraText(r.bytes, r.length, oem);
            QStringList& lines = lines_[static_cast<size_t>(255 * (bank - 1) + local - 1)];
            for (const QString& l : t.lines)
                lines << l;
            if (firstLine(lines).isEmpty())
                lines.clear();
        }
    }
    for (int camera = 1; camera <= ButtonCount; ++camera)
        showButton(camera);
    // The grid still opens the dialogs when the texts could not be read; the buttons then show
    // numbers only, and the link has reported the failure.
    if (!failure.isEmpty())
        prompts_.message(this, text(lang::MsgTextGridNotRead, "Die Kameratexte konnten nicht gelesen werden:") +
                                   QLatin1Char(' ') + failure);
}

void TText_sel_f::showButton(int camera) {
    QPushButton* b = buttons[static_cast<size_t>(camera - 1)];
    const QStringList& lines = lines_[static_cast<size_t>(camera - 1)];
    const QString first = firstLine(lines);
    QString face = QString::number(camera);
    if (!first.isEmpty())
        face += QLatin1Char('\n') + (first.size() > ShownCharacters ? first.left(ShownCharacters - 1) + QChar(0x2026) : first);
    b->setText(face);
    b->setToolTip(lines.join(QLatin1Char('\n')).trimmed());
    const bool match = !search_.isEmpty() && lines.join(QLatin1Char('\n')).contains(search_, Qt::CaseInsensitive);
    // A camera with a text has a light blue face, a match of the search a yellow one; the
    // text stays dark on both.
    QString style;
    if (match)
        style = QStringLiteral("QPushButton { background: #ffe680; color: black; font-weight: bold; }");
    else if (!first.isEmpty())
        style = QStringLiteral("QPushButton { background: #c4dcff; color: black; }");
    b->setStyleSheet(style);
}

void TText_sel_f::SearchChange(const QString& text) {
    search_ = text.trimmed();
    int firstMatch = 0;
    for (int camera = 1; camera <= ButtonCount; ++camera) {
        showButton(camera);
        if (firstMatch == 0 && !search_.isEmpty() && camera <= shownCameras() &&
            cameraLines(camera).join(QLatin1Char('\n')).contains(search_, Qt::CaseInsensitive))
            firstMatch = camera;
    }
    if (firstMatch > 0)
        TabbedNotebook1->setCurrentIndex(std::min((firstMatch - 1) / 100, 4));
}

void TText_sel_f::RadioButton1Click(int camera) {
    {
        TText_dlg_f dlg(state_, link_, prompts_, camera, this);
        prompts_.runDialog(dlg);
    }
    if (!link_.operationInProgress())
        readTexts();
}

void TText_sel_f::ExportBtnClick() {
    if (link_.operationInProgress())
        return;
    QString path;
    {
        FilterScope filter(prompts_, text(lang::TextCsvFilter, "Kameratexte (*.csv)"));
        path = prompts_.saveFileName(this, state_.InstallDir, QStringLiteral("csv"));
    }
    if (path.isEmpty())
        return;
    const OemCodePage oem(state_.Site.oemCodePage);
    QByteArray csv;
    TextsRunResult r;
    {
        WaitCursor busy;
        r = exportCameraTexts(link_, 1, shownCameras(), oem, &csv);
    }
    if (r.status != TextsRun::Ok) {
        prompts_.message(this, r.message);
        return;
    }
    // The file is replaced only once the whole export is in it.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.commit()) {
        prompts_.message(this, text(lang::MsgFileUnchanged, "Die Datei %1 wurde nicht geändert.").arg(path) +
                                   QLatin1Char('\n') + f.errorString());
        return;
    }
    prompts_.message(this, text(lang::MsgTextsExported, "%1 Kameratexte in %2 geschrieben.").arg(shownCameras()).arg(path));
}

void TText_sel_f::ImportBtnClick() {
    if (state_.PinLockEngaged || link_.operationInProgress())
        return;
    QString path;
    {
        FilterScope filter(prompts_, text(lang::TextCsvFilter, "Kameratexte (*.csv)"));
        path = prompts_.openFileName(this, state_.InstallDir);
    }
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024) {
        prompts_.message(this, text(lang::MsgTextsCsvNotRead, "Die Datei %1 kann nicht gelesen werden.").arg(path));
        return;
    }
    const QByteArray csv = f.readAll();
    const OemCodePage oem(state_.Site.oemCodePage);
    TextsRunResult r;
    {
        WaitCursor busy;
        r = importCameraTexts(link_, csv, oem);
    }
    readTexts();
    if (r.status != TextsRun::Ok) {
        prompts_.message(this, r.message + QLatin1Char('\n') +
                                   text(lang::MsgTextsImported, "%1 Kameratexte importiert.").arg(r.rowsWritten));
        return;
    }
    prompts_.message(this, text(lang::MsgTextsImported, "%1 Kameratexte importiert.").arg(r.rowsWritten));
}

}  // namespace kx
