/*
 * Draws the video outputs as rows of monitor pictures and opens a sub-dialog for the one clicked.
 * load() reads a page of output records into state_.OutputPage and the terminal table into
 * terminals_, and FormPaint() draws from these copies. The sub-dialog signals an edit through
 * page.Changed, which can bring up BitBtn2. The page is written through mem_, either by OK in
 * store() or at once by BitBtn2. Painting and clicking share monitorRect(), so a click hits what
 * was drawn.
 */
#include "editors/outputs/kx_moni.h"

#include "common/language_lines.h"
#include "editors/outputs/moni_dlg.h"
#include "ui/bounded_picture.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace outputs {

// Here i is the zero-based position on the page, not the output number; position MonitorsPerRow is
// the first one of the second row.
QRect monitorRect(int i) {
    const int row = i / MonitorsPerRow, column = i % MonitorsPerRow;
    return QRect(DiagramLeft + column * MonitorPitch, DiagramTop + row * RowDistance + MonitorTop, MonitorWidth,
                 MonitorHeight);
}

// Searches every position of the page, including those that have no monitor to show, so the caller
// must check the result against MonitorCount. Points in the gaps give -1.
int monitorAt(const QPoint& p) {
    for (int i = 0; i < OutputPageState::Size; ++i)
        if (monitorRect(i).contains(p))
            return i;
    return -1;
}

// Returns one rectangle per row the group touches. If a row held eight monitors, a group of four
// from position 6 would give two rectangles, for positions 6 to 7 and 8 to 9. A group running past
// the page is cut at its last position, and a count of 0 gives no rectangle.
std::vector<QRect> groupFrame(int i, int count, int inset) {
    std::vector<QRect> r;
    const int last = std::min(i + count - 1, OutputPageState::Size - 1);
    int start = i;
    while (start <= last) {
        // The frame runs along the row until it would pass the right limit, then goes on in
        // the next row.
        int end = start;
        while (end < last && monitorRect(end + 1).right() + 4 <= FrameRightLimit &&
               monitorRect(end + 1).top() == monitorRect(start).top())
            ++end;
        // An inset of 0 leaves a margin of 4 pixels around the pictures and an inset of 2 leaves
        // 2, so two frames around the same group lie inside each other.
        const int margin = 4 - inset;
        r.push_back(QRect(monitorRect(start).topLeft(), monitorRect(end).bottomRight())
                        .adjusted(-margin, -margin, margin, margin));
        start = end + 1;
    }
    return r;
}

// Joins the numbers of the terminals assigned to this output: entries 2, 5 and 11 give "2+5+11".
// The text stays within ten characters: after "1+2+3+4+5" with nine, "+6" would make eleven, so
// the list ends there without a sign that more follow.
QString terminalList(const std::array<uint8_t, TerminalEntries>& table, int output) {
    QString s;
    for (int t = 0; t < TerminalEntries; ++t) {
        if (table[static_cast<size_t>(t)] != output)
            continue;
        const QString add = (s.isEmpty() ? QString() : QStringLiteral("+")) + QString::number(t);
        if (s.size() + add.size() > 10)
            break;
        s += add;
    }
    return s;
}

}  // namespace outputs

using namespace outputs;

TMonitore::TMonitore(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Monitore"),
                   QStringLiteral("parametrierung_bildaufschaltverhalten.html"), parent) {
    setWindowTitle(QStringLiteral("Konfiguration der Videoausgänge"));
    OKBtn->setObjectName(QStringLiteral("OK"));
    Button1 = makeButton(QStringLiteral("Button1"), QStringLiteral("Terminal-Zuordnung"), this);
    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), QStringLiteral("Print"), this);
    BitBtn2 = makeButton(QStringLiteral("BitBtn2"), QStringLiteral("In KX laden"), this);
    BitBtn2->setToolTip(QStringLiteral("Dargestellte Konfiguration in die Videomatrix laden"));
    // The heading with the date for the printed page; it is visible only while BitBtn1Click()
    // prints.
    Label1 = makeLabel(QStringLiteral("Label1"), QString(), this);
    Label1->setGeometry(DiagramLeft, 6, 600, 20);
    Label1->hide();
    connect(Button1, &QPushButton::clicked, this, &TMonitore::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TMonitore::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMonitore::BitBtn2Click);

    auto* layout = new QVBoxLayout(this);
    // Pushes the buttons to the bottom edge; the space above belongs to the diagram, which is
    // painted and has no widgets of its own.
    layout->addStretch();
    auto* row = buttonRow();
    row->insertWidget(0, Button1);
    row->insertWidget(1, BitBtn1);
    row->insertWidget(2, BitBtn2);
    layout->addLayout(row);
    // The diagram uses fixed coordinates and does not scale, so the window has a fixed size
    // derived from the same constants.
    setFixedSize(DiagramLeft * 2 + 7 * MonitorPitch + MonitorWidth + 16, DiagramTop + 2 * RowDistance + 48);
}

// BitmapFiles must be in the order of the Bitmap values, since drawBitmap() uses them as index. A
// picture that fails to load leaves a null image in its slot, and one missing file is enough to
// have all of them loaded again on the next show.
void TMonitore::loadBitmaps() {
    missing_.clear();
    for (int b = 0; b < BitmapCount; ++b) {
        const QString path = state_.InstallDir + QLatin1String(BitmapFiles[b]);
        const QImage img = loadPicture(path);
        if (img.isNull())
            missing_ << path;
        bitmaps_[static_cast<size_t>(b)] = img;
    }
    bitmapsLoaded_ = missing_.isEmpty();
}

void TMonitore::load() {
    setWindowTitle(text(lang::OutputsTitle, "Konfiguration der Videoausgänge"));
    setToolTip(text(lang::OutputGroupHint, "Kameragruppen werden in Kameragruppe/Meldergruppe definiert !"));
    Button1->setText(text(lang::OutputsTerminals, "Terminal-Zuordnung"));
    BitBtn1->setText(text(lang::OutputsPrint, "Print"));
    BitBtn2->setText(text(lang::OutputsLoad, "In KX laden"));
    BitBtn2->setToolTip(text(lang::OutputsLoadHint, "Dargestellte Konfiguration in die Videomatrix laden"));
    BitBtn2->hide();
    OutputPageState& page = state_.OutputPage;
    // The page is about to be read afresh, so no edit is pending and the button for loading it at
    // once stays hidden.
    page.Changed = false;
    // The pictures stay loaded for the run; missing ones are looked for again on every show.
    if (!bitmapsLoaded_)
        loadBitmaps();

    const int monitors = mem_.readByte(mem::MonitorCountAddr);
    // A failed read gives no count: the program-wide one stays as it was.
    if (!mem_.failed())
        link_.MonitorCount = monitors;
    // The page never reaches past output 127: the records after it are the base parameters.
    const int lastFirst = std::max(1, std::min(link_.MonitorCount, 127) - (OutputPageState::Size - 1));
    // Keeps the page filled to its end: with a page size of 16 and 40 monitors, the last allowed
    // first output is 25, showing 25 to 40. With fewer monitors than a page holds, it is 1.
    page.First = std::clamp(page.First, 1, lastFirst);
    readOutputPage(mem_, page.First, page.Records, 1, 64);
    if (type5())
        readOutputPage(mem_, page.First, page.Bank3, 3, 256);
    const QByteArray t = mem_.read(mem::TerminalOutputs, TerminalEntries);
    for (int i = 0; i < TerminalEntries; ++i)
        terminals_[static_cast<size_t>(i)] = static_cast<uint8_t>(t[i]);
    update();
    if (!missing_.isEmpty())
        prompts_.message(this, text(lang::MsgPicturesMissing, "Bilddateien fehlen, die Monitore werden vereinfacht gezeichnet:") +
                                   QLatin1Char('\n') + missing_.join(QLatin1Char('\n')));
}

// Writes to the place load() read from, so page.First must not change in between. If the first
// write fails, mem_ skips the one for bank 3.
void TMonitore::store() {
    const OutputPageState& page = state_.OutputPage;
    writeOutputPage(mem_, page.First, page.Records, 1, 64);
    if (type5())
        writeOutputPage(mem_, page.First, page.Bank3, 3, 128);
}

// Limits the count to one page, because painting uses it to index the page's records.
int TMonitore::shownMonitors() const { return std::clamp(link_.MonitorCount, 0, OutputPageState::Size); }

// The caller's pen and brush survive the fallback outline through save() and restore();
// FormPaint() goes on drawing with them.
void TMonitore::drawBitmap(QPainter& p, Bitmap b, const QPoint& at) {
    const QImage& img = bitmaps_[static_cast<size_t>(b)];
    if (!img.isNull()) {
        p.drawImage(at, img);
        return;
    }
    // A picture that could not be loaded: a plain outline of about its size.
    p.save();
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::NoBrush);
    switch (b) {
    case PlainMonitor:
    case GroupMonitor:
    case AlarmMonitor: p.drawRect(QRect(at, QSize(MonitorWidth - 1, MonitorHeight - 1))); break;
    case Terminal: p.drawRect(QRect(at, QSize(40, 24))); break;
    default: p.drawEllipse(QRect(at, QSize(14, 14))); break;
    }
    p.restore();
}

void TMonitore::FormPaint(QPainter& p) {
    const OutputPageState& page = state_.OutputPage;
    QFont f(QStringLiteral("Times New Roman"), 10);
    f.setBold(true);
    p.setFont(f);
    const int shown = shownMonitors();
    // Output numbers start at 1 and positions at 0: position i shows output page.First + i.
    std::array<QString, OutputPageState::Size> terminalsOf;
    for (int i = 0; i < shown; ++i)
        terminalsOf[static_cast<size_t>(i)] = terminalList(terminals_, page.First + i);

    for (int i = 0; i < shown; ++i) {
        const OutputBytes& r = page.Records[static_cast<size_t>(i)];
        const QRect m = monitorRect(i);
        const int manual = monitorsTogether(r[ManualCountByte]);
        const int automatic = monitorsTogether(r[AutoCountByte]);
        Bitmap pic = PlainMonitor;
        // Alarm switching takes precedence over a group, so a monitor with both gets the alarm
        // picture; the group still shows by its frame.
        if (alarmSwitching(r))
            pic = AlarmMonitor;
        else if (manual > 1 || automatic > 1)
            pic = GroupMonitor;
        drawBitmap(p, pic, m.topLeft());

        p.setBrush(Qt::NoBrush);
        // A count of 1 is the monitor alone and gets no frame. The black frame stands for the
        // manual count, the yellow one for the automatic count, and the latter needs a released
        // sequence as well.
        if (manual > 1) {
            p.setPen(QPen(Qt::black, 2));
            for (const QRect& seg : groupFrame(i, manual, 0))
                p.drawRect(seg);
        }
        if (automatic > 1 && sequenceReleased(r)) {
            p.setPen(QPen(QColor(0xE8, 0xC0, 0x00), 2));
            for (const QRect& seg : groupFrame(i, automatic, 2))
                p.drawRect(seg);
        }
        // Everything below the picture hangs on this line: the terminal numbers 12 pixels down,
        // the camera range 28 and the sequence pictures 34.
        const int textTop = m.bottom() + 6;
        if (sequenceReleased(r))
            drawBitmap(p, Sequence, QPoint(m.left(), textTop + 34));
        if (sequenceReleased(r) && sequenceAutoStart(r))
            drawBitmap(p, SequenceAuto, QPoint(m.left() + 20, textTop + 34));

        const QString& list = terminalsOf[static_cast<size_t>(i)];
        if (!list.isEmpty()) {
            drawBitmap(p, Terminal, QPoint(m.left() + 12, m.top() - MonitorTop + 2));
            drawBitmap(p, Arrow, QPoint(m.left() + 24, m.top() - 20));
        }

        // The frames above may have left a yellow pen, which would colour the texts.
        p.setPen(Qt::black);
        // The output number on the screen of the monitor.
        p.save();
        p.setPen(Qt::white);
        p.drawText(m.adjusted(4, 4, -4, -14), Qt::AlignCenter, QString::number(page.First + i));
        p.restore();
        if (!list.isEmpty())
            p.drawText(QPoint(m.left(), textTop + 12), text(lang::OutputsTerminalNo, "Nr.") + list);
        // Bank3 is read only when type5() holds, so cameraLimit() must be told whether that record
        // counts.
        const int limit = cameraLimit(r, page.Bank3[static_cast<size_t>(i)], type5());
        p.drawText(QPoint(m.left() - 4, textTop + 28),
                   QStringLiteral("C: %1...%2").arg(r[FirstCameraByte]).arg(limit));
    }
}

void TMonitore::paintEvent(QPaintEvent* e) {
    // The base class paints first, so that the diagram ends up on top of the background.
    EditorDialog::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    FormPaint(p);
}

void TMonitore::mousePressEvent(QMouseEvent* e) {
    FormMouseDown(e->position().toPoint());
    EditorDialog::mousePressEvent(e);
}

void TMonitore::FormMouseDown(const QPoint& pos) {
    // load() keeps the page within the existing monitors, so comparing the position is enough:
    // with 10 monitors position 9 opens output 10, while position 10 is empty and the click does
    // nothing.
    const int i = monitorAt(pos);
    if (i < 0 || i + 1 > link_.MonitorCount)
        return;
    OutputPageState& page = state_.OutputPage;
    // The flag is cleared to learn whether this one sub-dialog changed something, then joined with
    // the earlier state, so that closing it without an edit does not lose a change made before.
    const bool changedBefore = page.Changed;
    page.Changed = false;
    TMoni_dlg1 dlg(state_, link_, prompts_, page.First + i, i, this);
    runDialog(dlg);
    const bool changedNow = page.Changed;
    page.Changed = changedBefore || changedNow;
    update();
    // Loading at once is offered only with a port in use and the PIN lock off.
    if (changedNow && link_.CurrentPort > 0 && !state_.PinLockEngaged)
        BitBtn2->show();
}

// The terminal display is a function set from outside; as long as none is set, the button does
// nothing.
void TMonitore::Button1Click() {
    if (!openTerminalDisplay)
        return;
    openTerminalDisplay(this);
    // The assignments may have changed: read the table again for the marks.
    mem_.reset();
    // Needs the fresh round started just before: after an earlier failure, read() would return
    // zeros without asking the link.
    const QByteArray t = mem_.read(mem::TerminalOutputs, TerminalEntries);
    // On failure the old assignments stay on screen. The failed read also makes mem_ refuse writes
    // until an opening has succeeded.
    if (!mem_.failed())
        for (int i = 0; i < TerminalEntries; ++i)
            terminals_[static_cast<size_t>(i)] = static_cast<uint8_t>(t[i]);
    update();
}

void TMonitore::BitBtn1Click() {
    if (!printerChosen(prompts_, this, *state_.Printer))
        return;
    // Must be noted before the loop below hides the buttons, which are kept off the printed page.
    const bool loadVisible = BitBtn2->isVisible();
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        b->hide();
    // Date and time keep the German format whatever language the captions have.
    Label1->setText(text(lang::OutputsPrintBefore, "Konfiguration der Videoausgänge vom") + QLatin1Char(' ') +
                    QLocale(QLocale::German).toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                    text(lang::OutputsPrintAfter, " Uhr"));
    Label1->show();
    QString error;
    const bool ok = printForm(*state_.Printer, *this, &error, &state_.Texts);
    for (QPushButton* b : buttons)
        if (b != BitBtn2)
            b->show();
    // Returns only if it was visible before and the page still has a pending change.
    BitBtn2->setVisible(loadVisible && state_.OutputPage.Changed);
    Label1->hide();
    if (!ok)
        prompts_.message(this, error);
}

void TMonitore::BitBtn2Click() {
    OutputPageState& page = state_.OutputPage;
    // After a failure or refusal, Changed and the button stay as they are, so the user can press
    // it again. store() does not look at Changed, so OK writes the page in either case.
    if (runTransfer([this, &page] { writeOutputPage(mem_, page.First, page.Records, 1, 128); })) {
        page.Changed = false;
        BitBtn2->hide();
    }
}

}  // namespace kx
