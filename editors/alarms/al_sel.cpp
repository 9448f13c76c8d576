/*
 * Edits a table of six-byte alarm entries, one entry at a time. The free functions convert between
 * the bytes and the four number fields; the dialog picks an entry with SpinEdit1, shows its fields
 * and writes them back with OK, which then steps to the next entry. Stepping runs SpinEdit1Change,
 * which reads that entry and lets its empty bytes keep what is already shown, so similar entries
 * can follow one another with little typing. The display monitor and its check box sit in two
 * separate bytes, written only when displayChanged_ is set.
 */
#include "editors/alarms/al_sel.h"

#include <QKeyEvent>
#include <QStyle>

#include "common/language_lines.h"
#include "editors/alarms/alarm_csv.h"
#include "link/hex_codec.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

QByteArray encodeAlarmMapEntry(const AlarmMapFields& f) {
    // The numbers are stored as BCD, the group as a plain byte so that it reaches 255. kkk 123, eb
    // 45, ml 67 and group 200 give 01 23 45 00 67 C8. The remainders drop digits that do not fit
    // their byte.
    return byteArray({DecimalToBcd(f.kkk / 100 % 10), DecimalToBcd(f.kkk % 100), DecimalToBcd(f.eb % 100), 0,
                      DecimalToBcd(f.ml % 100), static_cast<uint8_t>(f.group & 0xFF)});
}

AlarmMapFields decodeAlarmMapEntry(const QByteArray& entry) {
    // Bytes beyond the end count as 0, so an empty or short entry decodes to zeros instead of
    // being read out of range.
    auto at = [&entry](int i) { return i < entry.size() ? static_cast<uint8_t>(entry[i]) : uint8_t(0); };
    AlarmMapFields f;
    f.group = at(5);
    f.kkk = BcdToDecimal(at(0) & 0x0F) * 100 + BcdToDecimal(at(1));
    f.eb = BcdToDecimal(at(2));
    f.ml = BcdToDecimal(at(4));
    return f;
}

AlarmMapFields takeOverAlarmMapEntry(const QByteArray& entry, AlarmMapFields shown) {
    auto at = [&entry](int i) { return i < entry.size() ? static_cast<uint8_t>(entry[i]) : uint8_t(0); };
    if (at(5) != 0)
        shown.group = at(5);
    // Both bytes are tested together, since a kkk of 100 has a zero second byte and one of 23 a
    // zero first byte.
    if (at(0) != 0 || at(1) != 0)
        shown.kkk = BcdToDecimal(at(0) & 0x0F) * 100 + BcdToDecimal(at(1));
    if (at(2) != 0)
        shown.eb = BcdToDecimal(at(2));
    // An empty ml moves on by one instead of staying: with 123, 4 and 7 shown, an empty entry
    // offers 123, 4 and 8. From 99 this makes 100, which the spin edit limits to 99 again.
    if (at(4) != 0)
        shown.ml = BcdToDecimal(at(4));
    else
        shown.ml += 1;
    return shown;
}

QString alarmNumberText(const AlarmMapFields& f) {
    // arg() pads to a width but does not cut, so a value with too many digits would lengthen the
    // number. Such fields give an empty text, which okClicked() takes as a refusal.
    if (f.kkk < 0 || f.kkk > 999 || f.eb < 0 || f.eb > 99 || f.ml < 0 || f.ml > 99)
        return {};
    auto digits = [](int v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); };
    // kkk 123, eb 4 and ml 7 give 0123040007.
    return QLatin1Char('0') + digits(f.kkk, 3) + digits(f.eb, 2) + QStringLiteral("00") + digits(f.ml, 2);
}

// --- dialog ---------------------------------------------------------------------------------

TAL_SEL_DLG::TAL_SEL_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("AL_SEL_DLG"), QString(), parent) {
    if (HelpBtn)
        HelpBtn->setVisible(false);
    OKBtn->setText(QStringLiteral("OK"));
    OKBtn->setDefault(true);

    Label1 = makeLabel(QStringLiteral("Label1"), QString(), this);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, AlarmMapEntries, this);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("->"), this);
    QFont big = Label2->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() * 2);
    Label2->setFont(big);
    Label3 = makeLabel(QStringLiteral("Label3"), QString(), this);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 255, this);
    Label4 = makeLabel(QStringLiteral("Label4"), QString(), this);
    SpinEdit3 = makeSpinEdit(QStringLiteral("SpinEdit3"), 1, 999, this);
    Label5 = makeLabel(QStringLiteral("Label5"), QString(), this);
    SpinEdit4 = makeSpinEdit(QStringLiteral("SpinEdit4"), 1, 99, this);
    Label6 = makeLabel(QStringLiteral("Label6"), QString(), this);
    SpinEdit5 = makeSpinEdit(QStringLiteral("SpinEdit5"), 1, 99, this);
    Label7 = makeLabel(QStringLiteral("Label7"), QString(), this);
    SpinEdit6 = makeSpinEdit(QStringLiteral("SpinEdit6"), 0, 99, this);
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), QString(), this);
    DeleteBtn = makeButton(QStringLiteral("DeleteBtn"), QString(), this);
    DeleteBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SpinEdit1->installEventFilter(this);

    auto* g = new QGridLayout;
    g->addWidget(Label1, 0, 0);
    g->addWidget(SpinEdit1, 1, 0);
    g->addWidget(Label2, 1, 1, Qt::AlignCenter);
    g->addWidget(Label3, 0, 2);
    g->addWidget(SpinEdit2, 1, 2);
    g->addWidget(DeleteBtn, 1, 3);
    auto* number = new QHBoxLayout;
    for (auto [l, s] : std::initializer_list<std::pair<QLabel*, QSpinBox*>>{{Label4, SpinEdit3}, {Label5, SpinEdit4}, {Label6, SpinEdit5}}) {
        auto* col = new QVBoxLayout;
        col->addWidget(l);
        col->addWidget(s);
        number->addLayout(col);
    }
    auto* display = new QHBoxLayout;
    display->addWidget(Label7);
    display->addWidget(SpinEdit6);
    display->addWidget(CheckBox1);
    display->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(number);
    layout->addLayout(display);
    ExportCsv = makeButton(QStringLiteral("ExportCsv"), text(lang::AlarmExportCsv, "CSV-Export ..."), this);
    connect(ExportCsv, &QPushButton::clicked, this, &TAL_SEL_DLG::ExportCsvClick);
    auto* bottom = buttonRow();
    bottom->insertWidget(0, ExportCsv);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(317, 214);

    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TAL_SEL_DLG::SpinEdit1Change);
    connect(SpinEdit6, &QSpinBox::valueChanged, this, &TAL_SEL_DLG::SpinEdit6Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TAL_SEL_DLG::CheckBox1Click);
    connect(DeleteBtn, &QPushButton::clicked, this, &TAL_SEL_DLG::DeleteBtnClick);
    showCaptions();
}

void TAL_SEL_DLG::showCaptions() {
    setWindowTitle(text(lang::AlSelTitle, "Zuordnung AZT <-> Alarm"));
    OKBtn->setToolTip(text(lang::AlSelOkHint, "Wert in den Speicher laden."));
    CancelBtn->setToolTip(text(lang::AlSelCancelHint, "Progrmmierung beenden."));
    Label1->setText(text(lang::AlSelLabel1, "Lineare LP44 Alarm Nummer:"));
    SpinEdit1->setToolTip(text(lang::AlSelEntryHint, "Fortlaufende Listennummer.( Zur besseren Übersicht )"));
    Label3->setText(text(lang::AlSelLabel3, "KX-Alarm:"));
    SpinEdit2->setToolTip(text(lang::AlSelGroupHint,
                               "Meldergruppe in der Videomatrix. Über diese Gruppe  werden die Kameras definiert."));
    Label4->setText(text(lang::AlSelLabel4, "Kernzeile:"));
    SpinEdit3->setToolTip(text(lang::AlSelCoreLineHint, "0KKKEB00ML : Definition der Kernzeile KKK"));
    Label5->setText(text(lang::AlSelLabel5, "Platz :"));
    SpinEdit4->setToolTip(text(lang::AlSelSlotHint, "0KKKEB00ML : Definition des Einbauplatzes: EB"));
    Label6->setText(text(lang::AlSelLabel6, "Gruppe :"));
    SpinEdit5->setToolTip(text(lang::AlSelLineHint, "0KKKEB00ML : Definition der Melderlinie: ML"));
    Label7->setText(text(lang::AlSelLabel7, "Anzeigemonitor:"));
    SpinEdit6->setToolTip(text(lang::AlSelDisplayHint,
                               "Monitor, auf welchem die Alarmgruppen synchron zur LP44 Anzeigezeile gezeigt werden."));
    CheckBox1->setText(text(lang::AlSelCheckBox1, "gleich Alarmmaster !"));
    DeleteBtn->setText(text(lang::AlSelDeleteButton, "Löschen"));
}

bool TAL_SEL_DLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SpinEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpinEdit1->interpretText();  // takes the typed number: the change handler loads it
            return true;                 // and OK, the default button, is not pressed
        }
    }
    return EditorDialog::eventFilter(watched, event);
}

void TAL_SEL_DLG::DeleteBtnClick() {
    const int n = SpinEdit1->value();
    // Six zero bytes make the entry empty, and the shown fields change only once that write has
    // worked. Pressing OK afterwards fills the entry again, because SpinEdit3 to SpinEdit5 start
    // at 1.
    if (!runTransfer([this, n] { mem_.write(alarmMapAddress(n), QByteArray(6, '\0')); }))
        return;
    showFields({});
}

AlarmMapFields TAL_SEL_DLG::shown() const {
    // Filled by position: the order has to follow the members of AlarmMapFields, group, kkk, eb,
    // ml.
    return {SpinEdit2->value(), SpinEdit3->value(), SpinEdit4->value(), SpinEdit5->value()};
}

void TAL_SEL_DLG::showFields(const AlarmMapFields& f) {
    Filling guard(*this);
    // The spin edits limit what they are given, so a kkk, eb or ml of 0 shows as 1.
    SpinEdit2->setValue(f.group);
    SpinEdit3->setValue(f.kkk);
    SpinEdit4->setValue(f.eb);
    SpinEdit5->setValue(f.ml);
}

void TAL_SEL_DLG::load() {
    showCaptions();
    displayChanged_ = false;
    const QByteArray entry = mem_.read(alarmMapAddress(1), 6);
    SpinEdit1->setValue(1);
    // Decoded on its own, not through takeOverAlarmMapEntry(), so that no values from an earlier
    // show are mixed into entry 1.
    showFields(decodeAlarmMapEntry(entry));
    const QByteArray display = mem_.read(AlarmMapDisplayAddr, 2);
    SpinEdit6->setValue(static_cast<uint8_t>(display[1]));
    CheckBox1->setEnabled(display[1] != 0);
    CheckBox1->setChecked(display[0] != 0);
}

void TAL_SEL_DLG::SpinEdit1Change(int n) {
    if (filling())
        return;
    // A failed read leaves the fields as they were. Each step onto an empty entry raises ml once
    // more, so three such steps turn 7 into 10.
    QByteArray entry;
    if (!runTransfer([this, n, &entry] { entry = mem_.read(alarmMapAddress(n), 6); }))
        return;
    showFields(takeOverAlarmMapEntry(entry, shown()));
}

void TAL_SEL_DLG::SpinEdit6Change(int monitor) {
    if (filling())
        return;
    displayChanged_ = true;
    if (monitor == 0) {
        // setChecked() sends no clicked signal, so CheckBox1Click does not run; the flag set above
        // covers this change too.
        CheckBox1->setChecked(false);
        CheckBox1->setEnabled(false);
    } else {
        CheckBox1->setEnabled(true);
    }
}

void TAL_SEL_DLG::CheckBox1Click() {
    if (filling())
        return;
    displayChanged_ = true;
}

void TAL_SEL_DLG::okClicked() {
    const AlarmMapFields f = shown();
    if (alarmNumberText(f).isEmpty())
        return;  // the spin edits keep every field inside its digits
    const int n = SpinEdit1->value();
    if (!runTransfer([this, n, &f] { mem_.write(alarmMapAddress(n), encodeAlarmMapEntry(f)); }))
        return;
    // The change handler loads the next entry, so entries can be stored one after another. At the
    // last entry the spin edit limits n + 1 to its maximum, its value does not change and no entry
    // is read.
    SpinEdit1->setValue(n + 1);
    // Reached only after the entry was written. The flag is cleared only when this write works, so
    // a failed one is tried again with the next OK.
    if (displayChanged_) {
        const uint8_t master = CheckBox1->isChecked() ? 1 : 0;
        const auto monitor = static_cast<uint8_t>(SpinEdit6->value());
        if (runTransfer([this, master, monitor] { mem_.write(AlarmMapDisplayAddr, byteArray({master, monitor})); }))
            displayChanged_ = false;
    }
}

void TAL_SEL_DLG::ExportCsvClick() {
    // alarmMapCsv gets only the memory access, so values shown but not yet stored with OK are not
    // in the file.
    exportCsvFile(this, link_, prompts_, state_, QStringLiteral("alarm_mapping.csv"), [](MatrixAccess& mem) { return alarmMapCsv(mem); });
}

}  // namespace kx
