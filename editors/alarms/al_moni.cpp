/*
 * Shows up to sixteen video outputs as a two-row diagram painted straight onto the form and opens
 * a dialog for the output that is clicked. load() reads the records into state_.OutputPage;
 * painting, the output dialog, store() and the transfer button BitBtn2 work on that one shared
 * copy. Painting is not read-only: it recomputes marks_ and can fill in a missing area byte, which
 * a later write carries along. OutputPage.Changed decides whether BitBtn2 is offered, and only
 * outside offline mode.
 */
#include "editors/alarms/al_moni.h"

#include "common/language_lines.h"
#include "editors/alarms/alarm_output_bytes.h"
#include "editors/alarms/alaus.h"
#include "editors/alarms/reset1.h"
#include "editors/outputs/output_record.h"
#include "ui/bounded_picture.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {
// Indexed by the Picture enum of the header, so both must keep the same order and length: entry 0
// is Arrow, entry 6 is Recorder.
constexpr const char* PictureFiles[] = {"s_pfeil.bmp", "kxt32_kl.bmp", "moni_sl.bmp", "moni_mas.bmp",
                                        "moni_al.bmp", "al_zykl.bmp",  "vtr_al.bmp"};
const QString ResourceMessage = QStringLiteral("Not enough resources, please end other applications ");
constexpr int Pitch = 78;
constexpr int RowOffset = 200;
constexpr int FormWidth = 648;
constexpr int RightEdge = 636;
constexpr int SymbolW = 62;  // the room of a monitor symbol
constexpr int SymbolH = 48;

// Positions count from 1, eight to a row: 8 is column 8 of the upper row, 9 is column 1 of the
// lower one, so its symbol stands at x 12, y 275.
int columnOf(int p) { return p <= 8 ? p : p - 8; }
int rowOf(int p) { return p <= 8 ? 0 : 1; }
int symbolX(int p) { return 12 + Pitch * (columnOf(p) - 1); }
int symbolY(int p) { return RowOffset * rowOf(p) + 75; }
}  // namespace

int alarmDiagramPosition(int x, int y) {
    if (x < 0 || x >= 640)
        return 0;
    int row;
    if (y >= 40 && y < 140)
        row = 0;
    else if (y >= 240 && y < 340)
        row = 1;
    else
        return 0;
    // x 170, y 250 gives 170 / 80 = 2, plus 1, plus 8 for the lower row: position 11.
    return x / 80 + 1 + 8 * row;
}

TAl_Monitore::TAl_Monitore(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Al_monitore"),
                   QStringLiteral("parametrierung_alarmaufschaltverhaltens.html"), parent) {
    setWindowTitle(QStringLiteral("Alarmkonfiguration der Videoausgänge"));
    OKBtn->setObjectName(QStringLiteral("OK"));
    Button1 = makeButton(QStringLiteral("Button1"), QStringLiteral("Reset-Dialog"), this);
    Button1->setToolTip(QStringLiteral("Alarmbildumlauf definieren."));
    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), QStringLiteral("Print"), this);
    BitBtn2 = makeButton(QStringLiteral("BitBtn2"), QStringLiteral("In KX laden"), this);
    BitBtn2->setToolTip(QStringLiteral("Dargestellte Konfiguration in die Videomatrix laden."));
    BitBtn2->setVisible(false);
    Label1 = makeLabel(QStringLiteral("Label1"), QString(), this);
    Label1->setVisible(false);
    Label1->move(12, 448);  // where the hidden buttons stand while printing

    auto* row = new QHBoxLayout;
    row->addWidget(Button1);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addStretch();
    row->addLayout(buttonRow());
    auto* layout = new QVBoxLayout(this);
    // The stretch keeps the upper part of the form free for the diagram and pushes the buttons to
    // the bottom. The diagram uses fixed pixel positions, hence the fixed size below.
    layout->addStretch();
    layout->addLayout(row);
    setFixedSize(FormWidth, 477);

    connect(Button1, &QPushButton::clicked, this, &TAl_Monitore::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TAl_Monitore::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAl_Monitore::BitBtn2Click);
}

bool TAl_Monitore::loadPictures() {
    // The file names are appended without a separator, so the directory has to end in one.
    const QString dir = pictureDir_.isEmpty() ? state_.InstallDir : pictureDir_;
    bool ok = true;
    for (int i = 0; i < PictureCount; ++i) {
        pictures_[i] = loadPicture(dir + QLatin1String(PictureFiles[i]));
        // No early exit: one missing file still lets the others load, and its null image is what
        // makes paintDiagram draw an outline.
        ok &= !pictures_[i].isNull();
    }
    return ok;
}

void TAl_Monitore::load() {
    setWindowTitle(text(lang::AlMoniTitle, "Alarmkonfiguration der Videoausgänge"));
    Button1->setText(text(lang::AlMoniButton1, "Reset-Dialog"));
    Button1->setToolTip(text(lang::AlMoniButton1Hint, "Alarmbildumlauf definieren."));
    BitBtn1->setText(text(lang::AlMoniBitBtn1, "Print"));
    BitBtn2->setText(text(lang::AlMoniBitBtn2, "In KX laden"));
    BitBtn2->setToolTip(text(lang::AlMoniBitBtn2Hint, "Dargestellte Konfiguration in die Videomatrix laden."));
    OutputPageState& page = state_.OutputPage;
    page.Changed = false;
    BitBtn2->setVisible(false);
    Label1->setVisible(false);

    const QByteArray counts = mem_.read(mem::CameraCountAddr, 2);
    // Second of the two bytes read. A failed read keeps the earlier count, and the cast keeps
    // counts above 127 from turning negative where char is signed.
    if (!mem_.failed())
        link_.MonitorCount = static_cast<uint8_t>(counts[1]);
    outputs::readOutputPage(mem_, page.First, page.Records, 1, 64);
    if (link_.SecondGeneration)
        outputs::readOutputPage(mem_, page.First, page.Bank3, 3, 64);
    // The pictures are loaded once; a picture that cannot be loaded is drawn as an outline.
    if (!picturesLoaded_) {
        // Stays false if even one picture fails, so the next load() tries all of them again and
        // repeats the message.
        picturesLoaded_ = loadPictures();
        if (!picturesLoaded_)
            prompts_.message(this, ResourceMessage);
    }
    update();
}

void TAl_Monitore::store() {
    const OutputPageState& page = state_.OutputPage;
    outputs::writeOutputPage(mem_, page.First, page.Records, 1, 64);
    if (link_.SecondGeneration)
        outputs::writeOutputPage(mem_, page.First, page.Bank3, 3, 64);
}

void TAl_Monitore::paintEvent(QPaintEvent* e) {
    // The base class paints first so that the diagram lies on top. Exceptions end here because Qt
    // does not support throwing out of an event handler.
    EditorDialog::paintEvent(e);
    QPainter p(this);
    try {
        paintDiagram(p);
    } catch (const std::exception&) {
        prompts_.message(this, ResourceMessage);
    }
}

void TAl_Monitore::paintDiagram(QPainter& p) {
    OutputPageState& page = state_.OutputPage;
    // The count read in load() can be as high as 255, while marks_ holds sixteen; the clamp keeps
    // the indexes below in range.
    const int shown = std::clamp(link_.MonitorCount, 0, 16);
    QFont f(QStringLiteral("Times New Roman"), 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QPen(Qt::black, 2));
    auto drawPicture = [&p](const QImage& img, int x, int y, int w, int h) {
        if (img.isNull())
            p.drawRect(x, y, w, h);
        else
            p.drawImage(x, y, img);
    };

    // 1..3: symbols and chain marks; chains as a closed line around their monitors.
    marks_ = alarmout::chainMarks(page.Records, shown);
    for (int pos = 1; pos <= shown; ++pos) {
        const OutputBytes& r = page.Records[pos - 1];
        const bool on = alarmout::enabled(r);
        drawPicture(pictures_[on ? MonitorOn : MonitorOff], symbolX(pos), symbolY(pos), SymbolW, SymbolH);
    }
    for (int pos = 1; pos <= shown; ++pos) {
        const int chain = alarmout::chainLength(page.Records[pos - 1]);
        if (chain <= 1)
            continue;
        // A length of 15 reaches fifteen positions further, so from 1 it takes in all sixteen;
        // other lengths count the first monitor, so 5 from position 6 ends at 10. The frame is cut
        // at the end of the page.
        const int last = std::min(16, pos + (chain == 15 ? 15 : chain - 1));
        int from = pos;
        // One pass for each row touched. For 6 to 10 the first pass frames 6 to 8 and leaves the
        // right side open at RightEdge; the second starts at x 0 with no left side and closes
        // after 10, at x 157.
        while (from <= last) {
            const int rowEnd = rowOf(from) == 0 ? std::min(last, 8) : last;
            const bool continues = rowEnd < last;
            const bool continued = from != pos;
            const int top = symbolY(from) - 6, bottom = symbolY(from) + SymbolH + 6;
            const int left = continued ? 0 : symbolX(from) - 5;
            const int right = continues ? RightEdge : symbolX(rowEnd) + SymbolW + 5;
            p.drawLine(left, top, right, top);
            p.drawLine(left, bottom, right, bottom);
            if (!continued)
                p.drawLine(left, top, left, bottom);
            if (!continues)
                p.drawLine(right, top, right, bottom);
            from = rowEnd + 1;
        }
    }
    // 4. Recorder output: the recorder above the symbol, the arrow between.
    for (int pos = 1; pos <= shown; ++pos) {
        const int recorder = alarmout::recorderOutput(page.Records[pos - 1]);
        if (recorder == 0)
            continue;
        const int x = symbolX(pos), y = symbolY(pos);
        drawPicture(pictures_[Recorder], x, y - 70, 40, 24);
        drawPicture(pictures_[Arrow], x + 14, y - 44, 12, 36);
        p.drawText(x + 24, y - 20, QStringLiteral(" VTR: ") + QString::number(recorder));
    }
    // 5. The alarm picture cycle.
    for (int pos = 1; pos <= shown; ++pos)
        if (page.First + pos - 1 == link_.AlarmCycleOutput)
            drawPicture(pictures_[Cycle], symbolX(pos) + 19, symbolY(pos) + 10, 24, 24);
    // 6. Output numbers and the areas of marked outputs. Without the second generation a marked
    // output with no area takes area 1.
    const QString areasText = text(lang::AlMoniAreas, "Bereiche:");
    const QString noArea = text(lang::AlMoniNoArea, "kein Bereich");
    for (int pos = 1; pos <= shown; ++pos) {
        OutputBytes& r = page.Records[pos - 1];
        const int x = symbolX(pos), y = symbolY(pos) + SymbolH;
        p.drawText(QRect(x, y + 4, SymbolW, 16), Qt::AlignHCenter, QString::number(page.First + pos - 1));
        if (!marks_[pos - 1])
            continue;
        // This writes into the shared page, so a later store() or BitBtn2 transfer sends the value
        // too. With the second generation a zero stays and is shown as no area.
        if (!link_.SecondGeneration && r[alarmout::AreaByte] == 0)
            r[alarmout::AreaByte] = 1;
        if (r[alarmout::AreaByte] == 0) {
            p.drawText(x - 4, y + 34, noArea);
            continue;
        }
        p.drawText(x - 4, y + 34, areasText);
        // Bit 0 is area 1, bit 7 area 8, in two lines of four: 0x21 prints 1 in the upper line and
        // 6 in the lower, second from the left.
        for (int a = 0; a < 8; ++a)
            if (r[alarmout::AreaByte] & (1 << a))
                p.drawText(x + 4 + 15 * (a % 4), y + 50 + 16 * (a / 4), QString::number(a + 1));
    }
}

void TAl_Monitore::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    FormMouseDown(at.x(), at.y());
}

void TAl_Monitore::FormMouseDown(int x, int y) {
    const int pos = alarmDiagramPosition(x, y);
    if (pos == 0 || pos > link_.MonitorCount)
        return;
    TAl_Aus_Dlg dlg(state_, link_, prompts_, state_.OutputPage, pos, this);
    runDialog(dlg);
    update();
    if (state_.OutputPage.Changed && !link_.OfflineMode)
        BitBtn2->setVisible(true);
}

void TAl_Monitore::Button1Click() {
    TReset_Dlg dlg(state_, link_, prompts_, this);
    runDialog(dlg);
    update();
}

void TAl_Monitore::BitBtn1Click() {
    if (!printerChosen(prompts_, this, *state_.Printer))
        return;
    // The form prints itself, so the buttons go and Label1 takes their place with title and time.
    // The buttons come back whether printing worked or not, and the error is shown only after
    // that.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, Button1, OKBtn, HelpBtn, CancelBtn})
        w->setVisible(false);
    Label1->setText(text(lang::AlMoniPrintHead, "Alarmkonfiguration der Videoausgänge") + QLatin1Char(' ') +
                    QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                    text(lang::AlMoniPrintTail, ""));
    Label1->adjustSize();
    Label1->setVisible(true);
    QString error;
    const bool printed = printForm(*state_.Printer, *this, &error, &state_.Texts);
    // BitBtn2 is left out here because its visibility depends on unsent changes, not on having
    // been visible before.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, Button1, OKBtn, HelpBtn, CancelBtn})
        w->setVisible(true);
    BitBtn2->setVisible(state_.OutputPage.Changed && !link_.OfflineMode);
    Label1->setVisible(false);
    if (!printed)
        prompts_.message(this, error);
}

void TAl_Monitore::BitBtn2Click() {
    const OutputPageState& page = state_.OutputPage;
    const bool ok = runTransfer([this, &page] {
        outputs::writeOutputPage(mem_, page.First, page.Records, 1, 256);
        if (link_.SecondGeneration)
            outputs::writeOutputPage(mem_, page.First, page.Bank3, 3, 256);
    });
    // After a failed transfer Changed and the button stay as they are, so it can be tried again.
    if (!ok)
        return;
    state_.OutputPage.Changed = false;
    BitBtn2->setVisible(false);
}

}  // namespace kx
