/*
 * Turns a parameter set into an ordered JSON document of named fields and back, and parses,
 * compares and cuts down such documents. Export and import work on a Workspace, the set laid out
 * as offline images behind a link, and walk the table of areas(), which pairs the function that
 * makes an area's node with the one that applies it. Export then imports its own fields into an
 * inverted copy of the set to find the bytes no field carries, and lists them as "unassigned".
 * Import runs an area's store with and without the document's values and takes the bytes in which
 * the two results differ.
 */
#include "document/parameter_document.h"

#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/alarm_output_bytes.h"
#include "editors/alarms/meld.h"
#include "editors/alarms/reset1.h"
#include "editors/cameras/scu.h"
#include "editors/cameras/scu_in.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"
#include "editors/cameras/zyk_sel.h"
#include "editors/terminals/macro_select.h"
#include "editors/terminals/macro_show.h"
#include "editors/outputs/output_record.h"
#include "editors/system/kausfall.h"
#include "editors/system/schnitt.h"
#include "editors/cameras/camera_text_memory.h"
#include "editors/cameras/camera_texts_csv.h"
#include "editors/editor_support.h"
#include "editors/system/basis.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "editors/terminals/display.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/kx_t_sel.h"
#include "editors/terminals/termshow.h"
#include "link/hex_codec.h"
#include "link/link_clock.h"
#include "link/link_ui.h"
#include "link/matrix_link.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace kx {

// --- the ordered tree and its JSON text ---------------------------------------------------------

DocNode DocNode::boolean(bool v) {
    DocNode n;
    n.kind = Kind::Bool;
    n.b = v;
    return n;
}
DocNode DocNode::integer(qint64 v) {
    DocNode n;
    n.kind = Kind::Int;
    n.i = v;
    return n;
}
DocNode DocNode::string(const QString& v) {
    DocNode n;
    n.kind = Kind::String;
    n.s = v;
    return n;
}
DocNode DocNode::array() {
    DocNode n;
    n.kind = Kind::Array;
    return n;
}
DocNode DocNode::object() { return DocNode{}; }
// Appends without looking for the key, so the order of the calls is the order in the document. The
// returned reference points into the member vector: the next add on the same node may move it, so
// a child is filled before its sibling is added.
DocNode& DocNode::add(const QString& key, DocNode v) {
    members.push_back(DocMember{key, std::move(v)});
    return members.back().second;
}
// As with add, the returned reference holds until the next push on this node; an item has to be
// complete by then.
DocNode& DocNode::push(DocNode v) {
    items.push_back(std::move(v));
    return items.back();
}
// A linear search for the first member of that name, nullptr when there is none. The pointer is
// into this node and ends with the next change to its members.
const DocNode* DocNode::member(const QString& key) const {
    for (const auto& [k, v] : members)
        if (k == key)
            return &v;
    return nullptr;
}

namespace {

QString quoted(const QString& s) {
    // QJsonDocument escapes exactly as JSON wants; take its text of a one-element array.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // The compact text is the string between one pair of brackets, so dropping the first and the
    // last byte leaves the quoted string: from the five bytes ["a"] the three bytes "a" remain,
    // quotes included.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// Plain values are the ones that take no line breaks of their own. The writer uses this to decide
// whether a container may stay on one line, and selectNode to recognise lists whose positions
// carry the meaning.
bool isPlain(const DocNode& n) { return n.kind != DocNode::Kind::Array && n.kind != DocNode::Kind::Object; }

// Appends n at the end of out. The caller has already written the indentation and the key, so a
// scalar, an empty container or a short list can follow on the same line. indent is the depth of
// n's closing bracket, two spaces a level, and what is inside stands one level deeper. inList
// marks an array item, the one case in which a filled object may be put on one line.
void writeNode(const DocNode& n, int indent, QString& out, bool inList = false) {
    const QString pad(indent * 2, QLatin1Char(' '));
    const QString inner((indent + 1) * 2, QLatin1Char(' '));
    if (n.kind == DocNode::Kind::Object) {
        if (n.members.empty()) {
            out += QStringLiteral("{}");
            return;
        }
        // An item of a list whose members are plain values stays on one line where it fits.
        if (inList) {
            bool plain = true;
            QStringList parts;
            for (const auto& [key, v] : n.members) {
                plain = plain && isPlain(v);
                parts << quoted(key) + QStringLiteral(": ") + valueText(v);
            }
            const QString line = QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
            // Two characters are kept free beyond the indentation, enough for the comma the caller
            // adds. At indent 3 the pad is 6, so an item's text of up to 92 characters stays on
            // one line.
            if (plain && pad.size() + 2 + line.size() <= 100) {
                out += line;
                return;
            }
        }
        out += QStringLiteral("{\n");
        for (size_t i = 0; i < n.members.size(); ++i) {
            out += inner + quoted(n.members[i].first) + QStringLiteral(": ");
            // inList stays false here, so a filled object that is the value of a member is spread
            // over several lines even where it would be short enough for one.
            writeNode(n.members[i].second, indent + 1, out);
            out += i + 1 < n.members.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += pad + QLatin1Char('}');
        return;
    }
    if (n.kind == DocNode::Kind::Array) {
        if (n.items.empty()) {
            out += QStringLiteral("[]");
            return;
        }
        bool plain = true;
        for (const DocNode& item : n.items)
            plain = plain && isPlain(item);
        if (plain) {
            QStringList parts;
            for (const DocNode& item : n.items)
                parts << valueText(item);
            const QString line = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
            // The key already stands on this line, so the width is counted from the last line
            // break and not from the indentation. After two spaces and "days": with its blank the
            // column is 10, which leaves 90 characters for the list. With no line break in out
            // yet, lastIndexOf gives -1 and the column is the whole length.
            const int column = static_cast<int>(out.size() - out.lastIndexOf(QLatin1Char('\n')) - 1);
            if (column + line.size() <= 100) {
                out += line;
                return;
            }
        }
        out += QStringLiteral("[\n");
        for (size_t i = 0; i < n.items.size(); ++i) {
            out += inner;
            writeNode(n.items[i], indent + 1, out, true);
            out += i + 1 < n.items.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += pad + QLatin1Char(']');
        return;
    }
    out += valueText(n);
}

}  // namespace

// The text of a value as it stands in the document. It also serves as the comparison form: fields
// hold this text, so two values are equal in a diff when their texts are. Scalars are handled here
// and containers go to writeNode, which comes back here for the scalars inside them, so the two
// functions do not call each other without end.
QString valueText(const DocNode& n) {
    switch (n.kind) {
    case DocNode::Kind::Bool:
        return n.b ? QStringLiteral("true") : QStringLiteral("false");
    case DocNode::Kind::Int:
        return QString::number(n.i);
    case DocNode::Kind::String:
        return quoted(n.s);
    default: {
        QString out;
        writeNode(n, 0, out);
        return out;
    }
    }
}

QByteArray writeDocument(const DocNode& doc) {
    QString out;
    writeNode(doc, 0, out);
    out += QLatin1Char('\n');
    return out.toUtf8();
}

// --- fields of a document ---------------------------------------------------------------------

namespace {

// Pads to four digits and writes upper case: 0x9800 becomes "9800" and 0xAB becomes "00AB". The
// addresses in field paths and in the unassigned runs use this one form, so a path built from one
// matches a path built from the other.
QString hex4(int v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// Walks the tree down to its plain values and gives each a path: a member adds ".key", a list item
// adds "[n]". The camera of position 5 in sequence 3 becomes sequences[3].positions[5].camera. An
// empty object or list yields no field at all.
void collectFields(const QString& area, const QString& path, const DocNode& n, std::vector<DocField>& out) {
    if (n.kind == DocNode::Kind::Object) {
        for (const auto& [key, v] : n.members)
            collectFields(area, path.isEmpty() ? key : path + QLatin1Char('.') + key, v, out);
        return;
    }
    if (n.kind == DocNode::Kind::Array) {
        for (size_t i = 0; i < n.items.size(); ++i) {
            const DocNode& item = n.items[i];
            const DocNode* number = item.kind == DocNode::Kind::Object ? item.member(QStringLiteral("number")) : nullptr;
            // An item's own number goes into the path and the position is just the fallback,
            // counted from 1. Lists with left-out items therefore still line up in a diff: entry 7
            // is [7] on both sides even if it is the third item on one of them.
            const qint64 index = number ? number->i : static_cast<qint64>(i) + 1;
            const QString itemPath = QStringLiteral("%1[%2]").arg(path).arg(index);
            // The number is already part of the path, so it is not listed as a field of its own.
            if (number) {
                for (const auto& [key, v] : item.members)
                    if (key != QLatin1String("number"))
                        collectFields(area, itemPath + QLatin1Char('.') + key, v, out);
            } else {
                collectFields(area, itemPath, item, out);
            }
        }
        return;
    }
    out.push_back({area, path, valueText(n)});
}

}  // namespace

// The flat list of fields that diff and selection work on. The header members describe the
// document and are no fields, and the unassigned runs are split up by hand because a run's extent
// depends on its neighbours while an address does not.
std::vector<DocField> documentFields(const DocNode& doc) {
    std::vector<DocField> out;
    for (const auto& [key, v] : doc.members) {
        if (key == QLatin1String("format") || key == QLatin1String("version") || key == QLatin1String("matrix"))
            continue;
        if (key == QLatin1String("unassigned")) {
            // One field per byte, so that a change names its address.
            for (const DocNode& run : v.items) {
                const DocNode* bank = run.member(QStringLiteral("bank"));
                const DocNode* address = run.member(QStringLiteral("address"));
                const DocNode* hex = run.member(QStringLiteral("hex"));
                if (!bank || !address || !hex)
                    continue;
                // Two hex digits make one byte, so the address moves on by i / 2. A run of bank 1
                // at 9800 with the hex "0A0B" becomes unassigned[1:9800] with 0A and
                // unassigned[1:9801] with 0B.
                const int first = address->s.toInt(nullptr, 16);
                for (int i = 0; i + 1 < hex->s.size(); i += 2)
                    out.push_back({key, QStringLiteral("unassigned[%1:%2]").arg(bank->i).arg(hex4(first + i / 2)),
                                   hex->s.mid(i, 2)});
            }
            continue;
        }
        collectFields(key, key, v, out);
    }
    return out;
}

// --- a scratch copy of a set, reached through the editors' own access --------------------------

namespace {

// The set as offline images in a directory of its own, with a link that works on them. The
// editors' load and store functions run on it unchanged.
class Workspace {
public:
    // The link gets a factory that returns no serial device and is marked offline with its image
    // loaded, so its reads and writes go to the files in the temporary directory. These flags have
    // to be set before put, because put ends by reading the base parameters through the link.
    explicit Workspace(const ParameterSet& set) : held_(set) {
        ok_ = dir_.isValid();
        link_ = std::make_unique<MatrixLink>(clock_, [] { return std::unique_ptr<SerialDevice>(); }, ui_,
                                             dir_.path() + QLatin1Char('/'));
        link_->OfflineMode = true;
        link_->OfflineImageLoaded = true;
        link_->CurrentPort = 0;
        link_->LinkOk = true;
        put(set);
    }
    bool ok() const { return ok_; }
    MatrixLink& link() { return *link_; }

    // Replaces the images by the banks of set, and refreshes the base parameters from them.
    void put(const ParameterSet& set) {
        // Which banks exist is fixed by the set given to the constructor: banks it did not hold
        // are skipped here, whatever the set passed in contains. A file that cannot be opened or
        // is not written in full clears ok_, and no later put sets it again.
        for (int b = 1; b <= 4; ++b) {
            if (!held_.holds(b))
                continue;
            QFile f(link_->offlineImages().path(b));
            ok_ = ok_ && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(set.bank[b]) == set.bank[b].size();
        }
        refresh();
    }
    // Reads the images back into a set with the same banks as the constructor's. A bank whose file
    // cannot be opened stays empty in the result, and callers that index into a bank test holds
    // first.
    ParameterSet get() const {
        ParameterSet s;
        for (int b = 1; b <= 4; ++b) {
            if (!held_.holds(b))
                continue;
            QFile f(link_->offlineImages().path(b));
            if (f.open(QIODevice::ReadOnly))
                s.bank[b] = f.readAll();
        }
        return s;
    }
    // The base parameters (type, counts, station) as the images hold them now.
    void refresh() {
        // Set before the read and once more after it, so the link counts as up for the editors'
        // functions whatever the read made of the flag.
        link_->LinkOk = true;
        link_->ReadBaseParameters();
        link_->LinkOk = true;
    }

private:
    // The order of the members matters. The link is built on the clock, the ui and the directory,
    // so it is declared after them and is destroyed before them. QTemporaryDir removes the images
    // together with the directory when the workspace ends.
    QTemporaryDir dir_;
    SteadyClock clock_;
    SilentLinkUi ui_;
    std::unique_ptr<MatrixLink> link_;
    ParameterSet held_;
    bool ok_ = false;
};

// How a document's value reaches a working copy: checks its type and range, names the field's
// path in a refusal, and notes whether the value differs from the copy's.
class Apply {
public:
    // lenient: refused values are skipped (the coverage run, which finds the bytes a document
    // cannot carry).
    explicit Apply(bool lenient) : lenient_(lenient) {}

    // Set when a helper really altered a target. Apply functions that store item by item save it,
    // clear it, run one item's checks, store the item if it is set, and then or the saved value
    // back in. At the end of an area it therefore tells applyAreas whether the document changed
    // anything there.
    bool changed = false;
    bool takeValues = true;  // false: the values stay as they stand
    bool force = false;      // stores run even without a change
    // The gate in front of the editors' store functions. A forced run stores the values as they
    // stand, and a refusal blocks the store in both cases, so a record with one wrong field is not
    // written half changed.
    bool store() const { return (changed || force) && !failed(); }
    QString error;
    bool failed() const { return !error.isEmpty(); }

    // A key the object does not have gives an undefined value, which integerValue passes over.
    // That is how a document may leave out fields: the target keeps what was loaded from the set.
    template <typename T>
    void integer(const QJsonObject& o, const QString& path, const char* key, int lo, int hi, T& target) {
        integerValue(o.value(QLatin1String(key)), path + QLatin1Char('.') + QLatin1String(key), lo, hi, target);
    }
    template <typename T>
    void integerValue(const QJsonValue& v, const QString& p, int lo, int hi, T& target) {
        if (v.isUndefined() || failed() || !takeValues)
            return;
        // The fallback only fills d for values that are no number; isDouble is asked separately
        // below, so the fallback itself is not accepted as input.
        const double d = v.toDouble(-1e18);
        // The value as it stands is no change, also where it lies outside what the dialog offers.
        if (v.isDouble() && d == static_cast<double>(target))
            return;
        // The value is tested as a double before it is cast to the target's type, so 256 for a
        // byte field is refused and does not wrap to 0. A fraction fails because it differs from
        // its truncated self: 1.5 against 1.
        if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < lo || d > hi)
            return refuse(p, QStringLiteral("must be a whole number %1..%2").arg(lo).arg(hi));
        set(target, static_cast<T>(static_cast<qint64>(d)));
    }
    void boolean(const QJsonObject& o, const QString& path, const char* key, bool& target) {
        booleanValue(o.value(QLatin1String(key)), path + QLatin1Char('.') + QLatin1String(key), target);
    }
    void booleanValue(const QJsonValue& v, const QString& p, bool& target) {
        if (v.isUndefined() || failed() || !takeValues)
            return;
        // The numbers 0 and 1 do not pass for false and true; the JSON value has to be a boolean.
        if (!v.isBool())
            return refuse(p, QStringLiteral("must be true or false"));
        set(target, v.toBool());
    }
    // A text value; check gives the reason it is refused, empty when it fits.
    void text(const QJsonValue& v, const QString& path, QString& target,
              const std::function<QString(const QString&)>& check = {}) {
        if (v.isUndefined() || failed() || !takeValues)
            return;
        if (!v.isString())
            return refuse(path, QStringLiteral("must be a text"));
        const QString s = v.toString();
        // Equality is tested before check runs. A stored text that the check would turn down can
        // thus be given back unchanged, as an exported document does.
        if (s == target)
            return;
        if (check) {
            const QString why = check(s);
            if (!why.isEmpty())
                return refuse(path, why);
        }
        set(target, s);
    }
    // A strict run keeps the reason, and from then on the value helpers return at once, so the
    // first refusal is the one reported. A lenient run records nothing: the field keeps its value,
    // failed() stays false and the fields after it are still tried.
    void refuse(const QString& path, const QString& why) {
        if (!lenient_)
            error = path + QStringLiteral(": ") + why;
    }

private:
    template <typename T>
    void set(T& target, const T& v) {
        // Only a real difference marks a change, so writing a value that is already there does not
        // cause a store.
        if (target != v) {
            target = v;
            changed = true;
        }
    }
    bool lenient_;
};


// The items of a list member by their "number".
std::map<int, QJsonObject> itemsByNumber(const QJsonValue& list) {
    // The map puts the items in ascending order whatever order the file has them in. An item
    // without a numeric "number" is dropped, and of two items with the same number the later one
    // wins. A value that is no list gives an empty map, and the area then sees no items.
    std::map<int, QJsonObject> r;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("number")).isDouble())
            r[o.value(QStringLiteral("number")).toInt()] = o;
    }
    return r;
}

// One area of the document: how the editors' load functions make its node, and how a document's
// node goes back through their store functions. apply returns false when nothing changed.
struct Area {
    // The member's name in the document: exportDocument adds the area's node under it and
    // applyAreas looks the document's value up by it.
    const char* key;
    std::function<DocNode(MatrixAccess&, const OemCodePage&)> make;
    std::function<void(MatrixAccess&, const QJsonValue&, const OemCodePage&, Apply&)> apply;
    // Runs before the area's values are compared and written (may be empty).
    std::function<void(MatrixAccess&, const QJsonValue&)> prepare = {};
};

// --- the areas ------------------------------------------------------------------------------

DocNode baseNode(MatrixAccess& mem, const OemCodePage&) {
    // Reads through the same load function that applyBase starts from, so a value shown here is
    // the one an import compares with. The member names have to be spelled alike in both
    // functions: a name that apply does not ask for is ignored without a message.
    const BaseParameters p = loadBaseParameters(mem);
    DocNode n;
    n.add(QStringLiteral("cameras"), DocNode::integer(p.cameraCount));
    n.add(QStringLiteral("monitors"), DocNode::integer(p.monitorCount));
    n.add(QStringLiteral("top_terminal"), DocNode::integer(p.topTerminal));
    n.add(QStringLiteral("fixed_terminals"), DocNode::integer(p.fixedTerminals));
    n.add(QStringLiteral("lan_router"), DocNode::boolean(p.lanRouter));
    n.add(QStringLiteral("ignore_signal_test"), DocNode::boolean(p.ignoreSignalTest));
    n.add(QStringLiteral("lock_failed_cameras"), DocNode::boolean(p.lockFailedCameras));
    n.add(QStringLiteral("store_switching_state"), DocNode::boolean(p.storeSwitchingState));
    n.add(QStringLiteral("ntsc"), DocNode::boolean(p.ntsc));
    n.add(QStringLiteral("osd_chip"), DocNode::boolean(p.osdChip));
    n.add(QStringLiteral("relay_mode"), DocNode::integer(p.relay.mode));
    return n;
}

// The stored record is loaded, the document's values replace fields of that copy, and the copy is
// stored if one of them changed. Members the document leaves out therefore go back as they were.
// The other apply functions follow the same pattern.
void applyBase(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    BaseParameters p = loadBaseParameters(mem);
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("base");
    a.integer(o, path, "cameras", 0, cameraCountMaximum(mem.link()), p.cameraCount);
    a.integer(o, path, "monitors", 0, 255, p.monitorCount);
    a.integer(o, path, "top_terminal", 0, 255, p.topTerminal);
    a.integer(o, path, "fixed_terminals", 0, 255, p.fixedTerminals);
    a.boolean(o, path, "lan_router", p.lanRouter);
    a.boolean(o, path, "ignore_signal_test", p.ignoreSignalTest);
    a.boolean(o, path, "lock_failed_cameras", p.lockFailedCameras);
    a.boolean(o, path, "store_switching_state", p.storeSwitchingState);
    a.boolean(o, path, "ntsc", p.ntsc);
    a.boolean(o, path, "osd_chip", p.osdChip);
    const QJsonValue relay = o.value(QStringLiteral("relay_mode"));
    // The accepted values have gaps that a range cannot express: 7 lies within 0..12 and is still
    // refused here. toInt(-1) makes a value that is no whole number fall out of the comparison as
    // well. The plain integer call afterwards then only does the comparing and setting.
    if (!relay.isUndefined() && !a.failed()) {
        const int m = relay.toInt(-1);
        if (!relay.isDouble() || (m != 0 && m != 4 && m != 12))
            a.refuse(path + QStringLiteral(".relay_mode"), QStringLiteral("must be 0, 4 or 12"));
        else
            a.integer(o, path, "relay_mode", 0, 12, p.relay.mode);
    }
    if (a.store())
        storeBaseParameters(mem, p, false);
}

DocNode subStationNode(MatrixAccess& mem, const OemCodePage&) {
    const SubStationRecord r = loadSubStations(mem);
    DocNode n;
    n.add(QStringLiteral("count"), DocNode::integer(r.count()));
    DocNode& list = n.add(QStringLiteral("stations"), DocNode::array());
    for (int s = 1; s <= SubStationCount; ++s) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(s));
        item.add(QStringLiteral("lowest"), DocNode::integer(r.lowest(s)));
        item.add(QStringLiteral("highest"), DocNode::integer(r.highest(s)));
    }
    return n;
}

void applySubStations(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    SubStationRecord r = loadSubStations(mem);
    const QJsonObject o = v.toObject();
    // The record's bytes: [count][lowest 1][highest 1] .. ; the channels are taken as given (the
    // dialog's rule that keeps lowest below highest applies to its spin edits, not to a file).
    a.integer(o, QStringLiteral("sub_stations"), "count", 0, SubStationCount, r.bytes[0]);
    for (const auto& [s, item] : itemsByNumber(o.value(QStringLiteral("stations")))) {
        if (s < 1 || s > SubStationCount)
            continue;
        const QString path = QStringLiteral("sub_stations.stations[%1]").arg(s);
        // Station s has its two bytes at 2s - 1 and 2s, after the count in byte 0. Station 3 thus
        // uses bytes 5 and 6.
        a.integer(item, path, "lowest", 0, 255, r.bytes[static_cast<size_t>(2 * s - 1)]);
        a.integer(item, path, "highest", 0, 255, r.bytes[static_cast<size_t>(2 * s)]);
    }
    if (a.store())
        storeSubStations(mem, r);
}

DocNode clockNode(MatrixAccess& mem, const OemCodePage&) {
    const ClockSettings s = loadClockSettings(mem);
    DocNode n;
    DocNode& list = n.add(QStringLiteral("permanent_clocks"), DocNode::array());
    for (int c = 0; c < PermanentClocks; ++c) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(c + 1));
        // Field f of clock c lies at c * PermanentClockSize + f, with the fields in the order
        // date, h, v and output at 0 to 3. applyClock uses the same offsets with a clock number
        // that starts at 1.
        const auto at = [&](int f) { return static_cast<int>(s.clocks[static_cast<size_t>(c * PermanentClockSize + f)]); };
        item.add(QStringLiteral("date_shown"), DocNode::integer(at(0)));
        item.add(QStringLiteral("h"), DocNode::integer(at(1)));
        item.add(QStringLiteral("v"), DocNode::integer(at(2)));
        item.add(QStringLiteral("output"), DocNode::integer(at(3)));
    }
    return n;
}

void applyClock(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    ClockSettings s = loadClockSettings(mem);
    const QJsonObject o = v.toObject();
    for (const auto& [c, item] : itemsByNumber(o.value(QStringLiteral("permanent_clocks")))) {
        if (c < 1 || c > PermanentClocks)
            continue;
        const QString path = QStringLiteral("clock.permanent_clocks[%1]").arg(c);
        const int clock = c;  // a plain copy: clang 14 captures no structured binding
        // Returns a reference into the loaded settings, so the integer calls below change the
        // record in place and nothing has to be copied back before the store.
        const auto at = [&](int f) -> uint8_t& { return s.clocks[static_cast<size_t>((clock - 1) * PermanentClockSize + f)]; };
        a.integer(item, path, "date_shown", 0, 255, at(0));
        a.integer(item, path, "h", 0, 255, at(1));
        a.integer(item, path, "v", 0, 255, at(2));
        a.integer(item, path, "output", 0, 255, at(3));
    }
    if (a.store())
        storeClockSettings(mem, s);
}

// A BCD time byte as the alarm dialog shows it: its two hexadecimal digits.
QString bcdDigits(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
// first is 0 for the start and 2 for the stop time, each an hour byte followed by a minute byte.
// The bytes 0x18 and 0x30 read "18:30". A byte with a digit above 9 is shown as its hexadecimal
// digits, for instance "1A".
QString areaTime(const AlarmAreaRecord& r, int first) {
    return bcdDigits(r.bcd[static_cast<size_t>(first)]) + QLatin1Char(':') + bcdDigits(r.bcd[static_cast<size_t>(first + 1)]);
}

// Export and import share this limit, so an item 9 is neither made nor accepted on a matrix
// without the second generation's sixteen areas.
int alarmAreaCount(const LinkState& link) { return link.SecondGeneration ? 16 : 8; }

DocNode alarmAreasNode(MatrixAccess& mem, const OemCodePage&) {
    const AlarmBase p = loadAlarmBase(mem);
    DocNode list = DocNode::array();
    for (int n = 0; n < alarmAreaCount(mem.link()); ++n) {
        const AlarmAreaRecord& r = p.areas[static_cast<size_t>(n)];
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(n + 1));
        item.add(QStringLiteral("released"), DocNode::boolean(r.released()));
        DocNode& days = item.add(QStringLiteral("weekdays"), DocNode::array());
        for (int d = 1; d <= 7; ++d)
            days.push(DocNode::boolean(r.weekday(d)));
        // The four time bytes are read in pairs: 0 and 1 for the start, 2 and 3 for the stop.
        item.add(QStringLiteral("start"), DocNode::string(areaTime(r, 0)));
        item.add(QStringLiteral("stop"), DocNode::string(areaTime(r, 2)));
    }
    return list;
}

// "hh:mm" with two decimal digits each (the time fields take 0..99) into the two BCD bytes.
void applyAreaTime(const QJsonObject& item, const QString& path, const char* key, AlarmAreaRecord& r, int first,
                   Apply& a) {
    // The time is edited as text. A refused or missing value leaves shown as it was, so the return
    // below keeps the stored bytes untouched. The form is checked just for a text that differs, so
    // a stored time with a digit above 9, shown as "1A:00", passes when it comes back unchanged.
    QString shown = areaTime(r, first);
    const QString before = shown;
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    a.text(item.value(QLatin1String(key)), path + QLatin1Char('.') + QLatin1String(key), shown, [](const QString& s) {
        return form.match(s).hasMatch() ? QString() : QStringLiteral("a time is \"hh:mm\" with decimal digits (00..99 each)");
    });
    if (shown == before)
        return;
    const QRegularExpressionMatch m = form.match(shown);
    // Reached only with a text that matched the form, so both captures are two decimal digits.
    // "18:30" turns into 0x18 and 0x30.
    r.bcd[static_cast<size_t>(first)] = DecimalToBcd(m.captured(1).toInt());
    r.bcd[static_cast<size_t>(first + 1)] = DecimalToBcd(m.captured(2).toInt());
}

void applyAlarmAreas(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    AlarmBase p = loadAlarmBase(mem);
    for (const auto& [n, item] : itemsByNumber(v)) {
        if (n < 1 || n > alarmAreaCount(mem.link()))
            continue;
        AlarmAreaRecord& r = p.areas[static_cast<size_t>(n - 1)];
        const QString path = QStringLiteral("alarm_areas[%1]").arg(n);
        bool released = r.released();
        a.boolean(item, path, "released", released);
        // Bit 0 of flags holds the release and the other seven bits the weekdays, so the bit is
        // cleared and set by itself. An unchanged value gives the same byte again.
        r.flags = static_cast<uint8_t>((r.flags & ~0x01) | (released ? 0x01 : 0));
        const QJsonArray days = item.value(QStringLiteral("weekdays")).toArray();
        for (int d = 1; d <= 7 && d <= days.size(); ++d) {
            bool on = r.weekday(d);
            a.booleanValue(days[d - 1], QStringLiteral("%1.weekdays[%2]").arg(path).arg(d), on);
            // Day d is bit d. The flags 0x3F mean released with the days 1 to 5 on; turning day 5
            // off leaves 0x1F. A list with fewer than seven values leaves the bits of the missing
            // days alone.
            r.flags = static_cast<uint8_t>((r.flags & ~(1 << d)) | (on ? 1 << d : 0));
        }
        applyAreaTime(item, path, "start", r, 0, a);
        applyAreaTime(item, path, "stop", r, 2, a);
    }
    if (a.store()) {
        // Works on the loaded copy, so it has to run after the areas are changed and before the
        // copy is stored.
        updateWindowOff(p);
        storeAlarmBase(mem, p);
    }
}

// Terminals 0..17: the tables of 18 and 19 would lie on the alarm-system map.
int terminalCount() { return 18; }
// Terminal 0's key 14: its code byte is the top terminal address of the base parameters, its
// option byte an interface parameter; the key table leaves both to them.
bool keyOfTable(int terminal, int key) { return terminal != 0 || key != 14; }

DocNode terminalsNode(MatrixAccess& mem, const OemCodePage&) {
    // One load gives the keyboard models of the selectable terminals. The PIN and the key table
    // are read terminal by terminal in the loop.
    const TerminalSelection sel = loadTerminalSelection(mem, mem.link().MatrixType);
    DocNode list = DocNode::array();
    for (int t = 0; t < terminalCount(); ++t) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(t));
        // Terminal 0 and the terminals from SelectableTerminals up have no model choice, so the
        // field is missing there. applyTerminals uses the same bounds.
        if (t >= 1 && t < SelectableTerminals)
            item.add(QStringLiteral("brq_keyboard"), DocNode::boolean(sel.brq[static_cast<size_t>(t)]));
        const QByteArray pin = mem.read(terminalPinAddress(t), 2);
        item.add(QStringLiteral("pin"), DocNode::integer(decodeTerminalPin(static_cast<uint8_t>(pin[0]), static_cast<uint8_t>(pin[1]))));
        const KeyTableCopy k = loadKeyTable(mem, t, false);
        DocNode& keys = item.add(QStringLiteral("keys"), DocNode::array());
        // Keys that keyOfTable turns down are left out of the list. The remaining items carry
        // their number, so a gap does not shift the keys after it.
        for (int key = 1; key <= TerminalKeyCount; ++key) {
            if (!keyOfTable(t, key))
                continue;
            DocNode& one = keys.push(DocNode::object());
            one.add(QStringLiteral("number"), DocNode::integer(key));
            one.add(QStringLiteral("code"), DocNode::integer(workingCode(k.working, key)));
            // Only the first 32 keys have an option byte. applyTerminals asks for the option under
            // the same condition, since keyOptionByte is used for no key above that.
            if (key <= 32)
                one.add(QStringLiteral("option"), DocNode::integer(workingOption(k.working, key)));
        }
    }
    return list;
}

void applyTerminals(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    const std::map<int, QJsonObject> items = itemsByNumber(v);
    TerminalSelection sel = loadTerminalSelection(mem, mem.link().MatrixType);
    // The keyboard models are stored once for all terminals after the loop, because
    // storeTerminalModels takes the whole array. A change to one has to be remembered apart from
    // a.changed, which also collects PIN and key changes.
    bool modelsChanged = false;
    for (const auto& [t, item] : items) {
        if (t < 0 || t >= terminalCount())
            continue;
        const QString path = QStringLiteral("terminals[%1]").arg(t);
        if (t >= 1 && t < SelectableTerminals) {
            // Cleared so that it speaks for this one field. The saved value is or-ed back below,
            // or changes made by earlier terminals would be lost to applyAreas.
            const bool before = a.changed;
            a.changed = false;
            a.boolean(item, path, "brq_keyboard", sel.brq[static_cast<size_t>(t)]);
            modelsChanged = modelsChanged || a.changed;
            a.changed = a.changed || before;
        }
        {
            // The terminal's PIN code, as the key dialog writes it.
            const QByteArray stored = mem.read(terminalPinAddress(t), 2);
            int pin = decodeTerminalPin(static_cast<uint8_t>(stored[0]), static_cast<uint8_t>(stored[1]));
            const bool before = a.changed;
            a.changed = false;
            a.integer(item, path, "pin", 0, 9999, pin);
            // The PIN is written as soon as it is checked and by itself, with the two bytes the
            // encoder makes of it. decodeTerminalPin gave the value compared with, so an unchanged
            // PIN causes no write unless the run is forced.
            if (a.store())
                mem.write(terminalPinAddress(t), encodeTerminalPin(pin));
            a.changed = a.changed || before;
        }
        KeyTableCopy k = loadKeyTable(mem, t, false);
        // Codes and options are changed in a copy of the terminal's table, which is then written
        // as a whole in one go. Keys the document does not name keep their bytes in it.
        QByteArray table = k.table;
        const bool before = a.changed;
        a.changed = false;
        for (const auto& [key, one] : itemsByNumber(item.value(QStringLiteral("keys")))) {
            // Besides numbers out of range, this passes over key 14 of terminal 0. A document that
            // names it has no effect on the bytes that belong to the base parameters.
            if (key < 1 || key > TerminalKeyCount || !keyOfTable(t, key))
                continue;
            const QString keyPath = QStringLiteral("%1.keys[%2]").arg(path).arg(key);
            uint8_t code = static_cast<uint8_t>(table.at(keyCodeByte(key)));
            a.integer(one, keyPath, "code", 0, 255, code);
            table[keyCodeByte(key)] = static_cast<char>(code);
            if (key <= 32) {
                uint8_t option = static_cast<uint8_t>(table.at(keyOptionByte(key)));
                a.integer(one, keyPath, "option", 0, 255, option);
                table[keyOptionByte(key)] = static_cast<char>(option);
            }
        }
        // A table of another length than KeyTableSize is not written, so a short one cannot end up
        // over the stored table.
        if (a.store() && table.size() == KeyTableSize)
            writeWholeKeyTable(mem, t, table);
        a.changed = a.changed || before;
    }
    // a.store() would not do here: by now a.changed also stands for PIN and key changes, and the
    // models would be rewritten for those.
    if ((modelsChanged || a.force) && !a.failed())
        storeTerminalModels(mem, sel.brq);
}

// Camera texts: cameras 1..255 in bank 1, 256..510 (type 5) in bank 2. A text is named only when
// it can be written back as it stands: its bank's pointers need no repair, and its record is
// what the text codec makes of the decoded text. Other records stay unassigned bytes.
bool textPointersSound(CameraTextMemory& texts, int cameras) {
    // Stops at the first pointer reported invalid. A read that failed counts as not sound too,
    // which the caller cannot tell from a bad pointer.
    for (int n = 1; n <= cameras; ++n)
        if (texts.ReadTextSlot(n).invalid)
            return false;
    return !texts.failed();
}

// A text memory in order for the texts of a document: every camera of the bank an empty text
// (the single byte FF), one after the other from the start of the text area. A set whose
// pointers are not in order (a set of zero bytes) gets it before its texts are written, so that
// the texts land packed in camera order, as a matrix keeps them.
void emptyTextMemory(MatrixAccess& mem, int bank) {
    // The table holds two bytes per camera, high byte first. Camera 1 points at TextAreaStart,
    // camera 2 one byte further, and so on, since an empty text is a single end byte.
    QByteArray pointers;
    for (int n = 1; n <= TextCamerasPerBank; ++n) {
        const int start = TextAreaStart + n - 1;
        pointers.append(static_cast<char>(start >> 8));
        pointers.append(static_cast<char>(start & 0xFF));
    }
    // The table goes out in pieces of at most 255 bytes. With 255 cameras in a bank it is 510
    // bytes long and takes two writes, while the end bytes below fit into one.
    for (int at = 0; at < pointers.size(); at += 255)
        mem.write(TextPointerTable + at, pointers.mid(at, 255), bank);
    const QByteArray ends(TextCamerasPerBank, static_cast<char>(TextEnd));
    mem.write(TextAreaStart, ends.left(255), bank);
}

// A camera's SCU settings: the SCU bits of its camera-table byte, its SCU address (a stored 0
// reads as the camera's number) and on type 4 its telemetry port (type 5 has the byte, but its
// dialog does not write it). Cameras 1..255: the address table ends there.
inline constexpr int ScuCameras = 255;
// A negative count becomes 0, so the loops over cameras simply do not run, and a matrix with more
// than 255 cameras names SCU settings for the first 255.
int scuCameraCount(int cameraCount) { return std::clamp(cameraCount, 0, ScuCameras); }

// Ties a field's name to its bit in the camera's flags. Export and import both loop over the table
// below, so a further bit needs one row there and no new code.
struct ScuBit {
    const char* key;
    uint8_t bit;
};
constexpr ScuBit kScuBits[] = {
    {"has_scu", ScuHasScu}, {"electronic_only", ScuElectronic}, {"position", ScuPosition}, {"variable_speed", ScuVariableSpeed}};

DocNode scuCameraNode(MatrixAccess& mem, int camera) {
    const ScuCamera c = loadScuCamera(mem, camera, mem.link().MatrixType);
    DocNode n;
    for (const ScuBit& b : kScuBits)
        n.add(QLatin1String(b.key), DocNode::boolean(c.flags & b.bit));
    n.add(QStringLiteral("address"), DocNode::integer(c.address));
    // The port is named on type 4 alone, and applyScuCamera asks for it under the same condition.
    if (mem.link().MatrixType == 4)
        n.add(QStringLiteral("port"), DocNode::integer(c.port));
    return n;
}

// Handles one camera. The caller clears a.changed before the call, so the store at the end depends
// on this camera's own fields.
void applyScuCamera(MatrixAccess& mem, int camera, const QJsonObject& o, Apply& a) {
    const int type = mem.link().MatrixType;
    ScuCamera c = loadScuCamera(mem, camera, type);
    const QString path = QStringLiteral("cameras[%1].scu").arg(camera);
    for (const ScuBit& b : kScuBits) {
        bool on = c.flags & b.bit;
        a.boolean(o, path, b.key, on);
        // Only the named bit is replaced. Bits of flags that have no row in kScuBits keep their
        // value through the load and the store.
        c.flags = static_cast<uint8_t>((c.flags & ~b.bit) | (on ? b.bit : 0));
    }
    a.integer(o, path, "address", 0, 255, c.address);
    if (type == 4)
        a.integer(o, path, "port", 0, 255, c.port);
    if (a.store())
        storeScuCamera(mem, camera, c, type);
}

DocNode camerasNode(MatrixAccess& mem, const OemCodePage& oem) {
    MatrixLink& link = mem.link();
    DocNode list = DocNode::array();
    const int last = lastTextCamera(link);
    // Indexed by bank, 1 or 2; element 0 is unused. A bank whose pointers are not in order gives
    // no texts at all, while the other fields of its cameras are still named.
    bool sound[3] = {false, false, false};
    for (int bank = 1; bank <= 2; ++bank) {
        CameraTextMemory texts(link, bank);
        // The cameras that fall into the bank. With TextCamerasPerBank at 255, a last camera of
        // 300 gives 255 for bank 1 and 45 for bank 2. A last camera of 200 gives 200 and -55, and
        // bank 2 then counts as not sound without being read.
        const int inBank = std::min(TextCamerasPerBank, last - (bank - 1) * TextCamerasPerBank);
        sound[bank] = inBank > 0 && textPointersSound(texts, inBank);
    }
    const SignalTestStates signal = loadSignalTest(mem);
    // The list runs to the larger of the two limits, since texts and the signal test may cover
    // different numbers of cameras. Each field is then added under its own limit, so late items
    // may carry just a part of the fields.
    const int cameras = std::max(last, std::min(signal.cameraCount, SignalTestInputs));
    for (int camera = 1; camera <= cameras; ++camera) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(camera));
        if (camera <= std::min(signal.cameraCount, SignalTestInputs))
            item.add(QStringLiteral("signal_evaluated"), DocNode::boolean(signal.evaluated[static_cast<size_t>(camera)]));
        if (camera <= scuCameraCount(signal.cameraCount))
            item.add(QStringLiteral("scu"), scuCameraNode(mem, camera));
        const TextCamera tc = textCamera(camera);
        // The item with its signal and SCU fields stays in the list; it just gets no text.
        if (camera > last || !sound[tc.bank])
            continue;
        CameraTextMemory texts(link, tc.bank);
        const LoadedCameraText t = loadCameraText(texts, tc.local, oem);
        if (texts.failed())
            break;
        const CameraTextMemory::Record stored = texts.ReadCameraText(tc.local);
        // The same encoder writes the text on import. If it made other bytes of the decoded text,
        // a document that changed nothing could not give the set back, so such a text is left to
        // the unassigned bytes.
        if (encodeCameraText(t.text, oem, false).record != stored.bytes.left(stored.length))
            continue;
        DocNode& text = item.add(QStringLiteral("text"), DocNode::object());
        text.add(QStringLiteral("h"), DocNode::integer(t.text.h));
        text.add(QStringLiteral("v"), DocNode::integer(t.text.v));
        DocNode& lines = text.add(QStringLiteral("lines"), DocNode::array());
        for (const QString& l : t.text.lines)
            lines.push(DocNode::string(l));
        text.add(QStringLiteral("alarm_display"), DocNode::boolean(t.text.alarmDisplay));
        text.add(QStringLiteral("alarm_line"), DocNode::integer(t.text.alarmLine));
        text.add(QStringLiteral("scu_h"), DocNode::integer(t.scuH));
        text.add(QStringLiteral("scu_v"), DocNode::integer(t.scuV));
    }
    return list;
}

// Before texts are written into a bank whose pointers are not in order: an empty text memory.
void prepareCameras(MatrixAccess& mem, const QJsonValue& v) {
    MatrixLink& link = mem.link();
    // Each bank is checked once, at the first camera of the document that brings a text for it. A
    // second check after emptying would be wasted, as the memory is then in order.
    bool checked[3] = {false, false, false};
    for (const auto& [camera, item] : itemsByNumber(v)) {
        // Only an item with a filled text object counts. A document that carries nothing but
        // signal or SCU fields leaves a disordered text memory as it is.
        if (camera < 1 || camera > lastTextCamera(link) || item.value(QStringLiteral("text")).toObject().isEmpty())
            continue;
        const int bank = textCamera(camera).bank;
        if (checked[bank])
            continue;
        checked[bank] = true;
        CameraTextMemory texts(link, bank);
        const int inBank = std::min(TextCamerasPerBank, lastTextCamera(link) - (bank - 1) * TextCamerasPerBank);
        if (!textPointersSound(texts, inBank))
            emptyTextMemory(mem, bank);
    }
}

void applyCameras(MatrixAccess& mem, const QJsonValue& v, const OemCodePage& oem, Apply& a) {
    // Works in three passes: the signal test of the cameras with a single store, then the SCU
    // settings camera by camera, then the texts. A refusal in one pass keeps the following ones
    // from writing.
    MatrixLink& link = mem.link();
    // The signal test of the camera table first: its read-modify-write keeps the other bits.
    SignalTestStates signal = loadSignalTest(mem);
    // Saved and cleared so that the signal store depends on the signal fields alone; the texts and
    // SCU settings do the same for themselves further down.
    const bool before = a.changed;
    a.changed = false;
    for (const auto& [camera, item] : itemsByNumber(v))
        if (camera >= 1 && camera <= std::min(signal.cameraCount, SignalTestInputs))
            a.boolean(item, QStringLiteral("cameras[%1]").arg(camera), "signal_evaluated",
                      signal.evaluated[static_cast<size_t>(camera)]);
    if (a.store())
        storeSignalTest(mem, signal);
    a.changed = a.changed || before;
    for (const auto& [camera, item] : itemsByNumber(v)) {
        const QJsonObject scu = item.value(QStringLiteral("scu")).toObject();
        // Cameras without an "scu" object are passed over before anything is loaded, so a forced
        // run does not rewrite their settings either.
        if (camera < 1 || camera > scuCameraCount(signal.cameraCount) || scu.isEmpty() || a.failed())
            continue;
        const bool beforeScu = a.changed;
        a.changed = false;
        applyScuCamera(mem, camera, scu, a);
        a.changed = a.changed || beforeScu;
    }
    // Filled at the first text that is really stored and then reused for the following ones, so
    // the matrix is asked at most once. On offline images, the workspace included, the answer is
    // false without a read.
    std::optional<bool> managed;
    for (const auto& [camera, item] : itemsByNumber(v)) {
        if (camera < 1 || camera > lastTextCamera(link) || a.failed())
            continue;
        const QJsonObject o = item.value(QStringLiteral("text")).toObject();
        if (o.isEmpty())
            continue;
        const TextCamera tc = textCamera(camera);
        CameraTextMemory texts(link, tc.bank);
        // Loaded anew for each camera, because storing the text before may have moved others and
        // used up space. The old length and the free space handed to storeCameraText have to be
        // those of the moment.
        LoadedCameraText t = loadCameraText(texts, tc.local, oem);
        if (texts.failed())
            return a.refuse(QStringLiteral("cameras[%1].text").arg(camera), texts.failure());
        const QString path = QStringLiteral("cameras[%1].text").arg(camera);
        const bool before = a.changed;
        a.changed = false;
        a.integer(o, path, "h", 0, 31, t.text.h);
        a.integer(o, path, "v", 0, 31, t.text.v);
        const QJsonArray lines = o.value(QStringLiteral("lines")).toArray();
        // A shorter list leaves the remaining lines as they are, and entries beyond TextLines are
        // ignored.
        for (int l = 0; l < TextLines && l < lines.size(); ++l) {
            // A line is checked alone, so that a refusal names it.
            a.text(lines[l], QStringLiteral("%1.lines[%2]").arg(path).arg(l + 1), t.text.lines[static_cast<size_t>(l)],
                   [&](const QString& line) {
                       // The trial text is empty except for this line at its own position, so an
                       // error of the encoder can come from no other line.
                       CameraText one;
                       one.lines[static_cast<size_t>(l)] = line;
                       return encodeCameraText(one, oem, false).error;
                   });
        }
        a.boolean(o, path, "alarm_display", t.text.alarmDisplay);
        a.integer(o, path, "alarm_line", 0, TextLines, t.text.alarmLine);
        a.integer(o, path, "scu_h", 0, 23, t.scuH);
        a.integer(o, path, "scu_v", 0, 10, t.scuV);
        if (a.store()) {
            // The text is encoded once more as a whole. Lines that each passed alone can still be
            // refused together, and such a refusal names the camera's text and not a line.
            const EncodedText e = encodeCameraText(t.text, oem, false);
            if (!e.ok()) {
                a.refuse(path, e.error);
            } else {
                if (!managed)
                    managed = !link.OfflineMode && texts.readManagedTextUpdate();
                // scu_h and scu_v are not part of the text record e; they go along as one position
                // byte made from the two values.
                const TextWriteOutcome w = storeCameraText(texts, tc.local, t.text, e.record, t.oldLength, t.freeSpace,
                                                           *managed, scuPositionByte(t.scuH, t.scuV));
                // Too long has a message of its own that says by how many bytes, so that the user
                // knows how much to cut. Other outcomes than Written share the second message.
                if (w.result == TextWrite::TooLong)
                    a.refuse(path, QStringLiteral("the text is %1 bytes too long for the text memory").arg(w.excess));
                else if (w.result != TextWrite::Written)
                    a.refuse(path, QStringLiteral("the text could not be written"));
            }
        }
        a.changed = a.changed || before;
    }
}

DocNode alarmResetNode(MatrixAccess& mem, const OemCodePage&) {
    // The six values come from one loaded record. mask1 is read through its accessor here and
    // written in applyAlarmReset through its place in the block.
    const AlarmReset r = loadAlarmReset(mem);
    DocNode n;
    n.add(QStringLiteral("cycle_output"), DocNode::integer(r.cycleOutput));
    n.add(QStringLiteral("mask1"), DocNode::integer(r.mask1()));
    n.add(QStringLiteral("mask2"), DocNode::integer(r.mask2));
    n.add(QStringLiteral("dwell"), DocNode::integer(r.block[BlockDwell]));
    n.add(QStringLiteral("access_code_12"), DocNode::integer(r.code12));
    n.add(QStringLiteral("access_code_34"), DocNode::integer(r.code34));
    return n;
}

void applyAlarmReset(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    AlarmReset r = loadAlarmReset(mem);
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("alarm_reset");
    a.integer(o, path, "cycle_output", 0, 255, r.cycleOutput);
    // mask1 and dwell are changed inside the record's block and the other four in members of their
    // own; the store takes the record with both.
    a.integer(o, path, "mask1", 0, 255, r.block[BlockMask1]);
    a.integer(o, path, "mask2", 0, 255, r.mask2);
    a.integer(o, path, "dwell", 0, 255, r.block[BlockDwell]);
    a.integer(o, path, "access_code_12", 0, 255, r.code12);
    a.integer(o, path, "access_code_34", 0, 255, r.code34);
    if (a.store())
        storeAlarmReset(mem, r);
}

// Camera-head control: hold and rest time, the control mode of terminals 1..10 and the
// priority (bits 0..3 of the byte whose bit 7 is the terminal's keyboard model) of 1..13.
DocNode scuNode(MatrixAccess& mem, const OemCodePage&) {
    const ScuSettings s = loadScu(mem);
    DocNode n;
    n.add(QStringLiteral("hold"), DocNode::integer(s.hold));
    n.add(QStringLiteral("rest"), DocNode::integer(s.rest));
    DocNode& list = n.add(QStringLiteral("terminals"), DocNode::array());
    for (int t = 1; t <= ScuPriorityTerminals; ++t) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(t));
        // Modes exist for fewer terminals than priorities, so the items above ScuModeTerminals
        // hold a priority only.
        if (t <= ScuModeTerminals)
            item.add(QStringLiteral("mode"), DocNode::integer(s.modes[static_cast<size_t>(t - 1)]));
        item.add(QStringLiteral("priority"), DocNode::integer(s.priorities[static_cast<size_t>(t - 1)] & 0x0F));
    }
    return n;
}

void applyScu(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    ScuSettings s = loadScu(mem);
    const QJsonObject o = v.toObject();
    a.integer(o, QStringLiteral("scu"), "hold", 0, 255, s.hold);
    a.integer(o, QStringLiteral("scu"), "rest", 0, 255, s.rest);
    for (const auto& [t, item] : itemsByNumber(o.value(QStringLiteral("terminals")))) {
        if (t < 1 || t > ScuPriorityTerminals)
            continue;
        const QString path = QStringLiteral("scu.terminals[%1]").arg(t);
        if (t <= ScuModeTerminals)
            a.integer(item, path, "mode", 0, 255, s.modes[static_cast<size_t>(t - 1)]);
        // The byte is shared with the keyboard model, so just its lower half is replaced. A stored
        // 0x85 with a new priority of 3 becomes 0x83, and the model bit survives.
        uint8_t& b = s.priorities[static_cast<size_t>(t - 1)];
        int priority = b & 0x0F;
        a.integer(item, path, "priority", 0, 15, priority);
        b = static_cast<uint8_t>((b & 0xF0) | priority);
    }
    if (a.store())
        storeScu(mem, s);
}

// The alarm base parameters beside the area table.
struct AlarmSysField {
    // Describes a byte of the alarm base's working copy: mask marks the bits that belong to the
    // field. Since each mask starts at bit 0, it is also the highest value the field can take.
    const char* key;
    int offset;  // in the working copy from 0xB886
    int mask;
};
constexpr AlarmSysField kAlarmSysFields[] = {
    {"first_alarm", SysFirstAlarm, 0xFF},   {"relay", SysRelay, 0x03},         {"first_memory", SysFirstMemory, 0xFF},
    {"memory_count", SysMemoryCount, 0xFF}, {"pulse", SysPulse, 0xFF},         {"timer_base", SysTimerBase, 0xFF},
    {"external_alarm", SysExternalAlarm, 0xFF},
};

DocNode alarmBaseNode(MatrixAccess& mem, const OemCodePage&) {
    const AlarmBase p = loadAlarmBase(mem);
    DocNode n;
    n.add(QStringLiteral("detector_lines"), DocNode::integer(p.detectorLines));
    for (const AlarmSysField& f : kAlarmSysFields)
        n.add(QLatin1String(f.key), DocNode::integer(p.sys[static_cast<size_t>(f.offset)] & f.mask));
    return n;
}

void applyAlarmBase(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    AlarmBase p = loadAlarmBase(mem);
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("alarm_base");
    // The count stored here limits the detector_lines area, which reads it again from the
    // workspace when its turn comes.
    a.integer(o, path, "detector_lines", 0, detectorLineMaximum(mem.link()), p.detectorLines);
    for (const AlarmSysField& f : kAlarmSysFields) {
        uint8_t& b = p.sys[static_cast<size_t>(f.offset)];
        int value = b & f.mask;
        a.integer(o, path, f.key, 0, f.mask, value);
        // Bits outside the mask are kept. For the relay with its mask 0x03, a stored 0xA6 shows as
        // 2, and a new value of 1 gives 0xA5.
        b = static_cast<uint8_t>((b & ~f.mask) | value);
    }
    if (a.store())
        storeAlarmBase(mem, p);
}

// Video outputs 1..127 (as many as the monitor count): the fields of the 16-byte record.
struct OutputField {
    // Says where a value sits in an output's record and how it is shown. The reading and the
    // writing loop both follow the table, so they cannot disagree about a field. A number may run
    // from 0 to the mask.
    const char* key;
    int byte;
    int shift;
    int mask;         // after the shift
    bool flag;        // a true/false value
    bool clearIsOn;   // a flag that is on while its bit is clear
};
// For a SequenceByte of 0x02 the three flags read: released, since bit 0 is clear and that row has
// clearIsOn; auto start on, since bit 1 is set; text not switched off, since bit 2 is clear.
constexpr OutputField kOutputFields[] = {
    {"alarm_switching", outputs::AlarmByte, 7, 1, true, false},
    {"recorder_output", outputs::AlarmByte, 0, 0x0F, false, false},
    {"alarm_areas", outputs::AreaByte, 0, 0xFF, false, false},
    {"first_camera", outputs::FirstCameraByte, 0, 0xFF, false, false},
    {"sequence_released", outputs::SequenceByte, 0, 1, true, true},
    {"sequence_auto_start", outputs::SequenceByte, 1, 1, true, false},
    {"camera_text_off", outputs::SequenceByte, 2, 1, true, false},
    {"dwell", outputs::DwellByte, 0, 0xFF, false, false},
    {"auto_mode", outputs::AutoModeByte, 0, 0x03, false, false},
    {"inputs_with_signal", outputs::AutoModeByte, 7, 1, true, false},
    {"auto_cameras", outputs::AutoCountByte, 4, 0x0F, false, false},
    {"auto_monitors", outputs::AutoCountByte, 0, 0x0F, false, false},
    {"manual_mode", outputs::ManualModeByte, 0, 0x03, false, false},
    {"manual_cameras", outputs::ManualCountByte, 4, 0x0F, false, false},
    {"manual_monitors", outputs::ManualCountByte, 0, 0x0F, false, false},
    {"alarm_chain", outputs::ChainByte, 0, 0x0F, false, false},
};
// The alarm switching of an output beside those: the bits and bytes the alarm switching dialog
// edits in the record (the areas 9..16 in the bank-3 record of the second generation). The values
// are taken as given: the dialog's rule that fits the cameras per alarm to a series chain acts on
// its steppers, not on a file.
constexpr OutputField kOutputAlarmFields[] = {
    {"overwritable", alarmout::SwitchByte, 6, 1, true, false},
    {"series", alarmout::ModeByte, 2, 1, true, false},
    {"stack_current_alarm", alarmout::ModeByte, 3, 1, true, false},
    {"pre_alarm_picture", alarmout::ModeByte, 7, 1, true, false},
    {"cameras_per_alarm", alarmout::ChainByte, 4, 0x0F, false, false},
    {"reset_reach", alarmout::ResetReachByte, 0, 0xFF, false, false},
    {"terminal", alarmout::TerminalByte, 0, 0x7F, false, false},
    {"continuous_pulse", alarmout::TerminalByte, 7, 1, true, false},
};
inline constexpr int MaxOutputs = 127;

// Limits the monitor count to the outputs that have a record. Export, import and the camera masks
// use the same limit, and a count of 0 or less gives no outputs.
int outputCount(const LinkState& link) { return std::clamp(link.MonitorCount, 0, MaxOutputs); }
// The page (of OutputPageState::Size records) that holds output k; no page reaches past 127.
int outputPageFirst(int output) {
    return std::min(output - (output - 1) % OutputPageState::Size, MaxOutputs - OutputPageState::Size + 1);
}

// Holds the pages read so far. A page is read at the first output that needs it, and later outputs
// of the page work on the same copy, so their changes gather there until applyOutputs writes the
// page.
struct OutputPages {
    std::map<int, OutputPageState> pages;  // by their first output
    OutputPageState& page(MatrixAccess& mem, int output) {
        const int first = outputPageFirst(output);
        auto it = pages.find(first);
        // The reference handed out stays valid while further pages are added, because a std::map
        // does not move its elements.
        if (it == pages.end()) {
            OutputPageState p;
            p.First = first;
            outputs::readOutputPage(mem, first, p.Records, 1, 64);
            // The bank-3 records are read just for matrices that use them. On others p.Bank3 keeps
            // the state it was created with and is not written back.
            if (mem.link().Type5Flag || mem.link().SecondGeneration)
                outputs::readOutputPage(mem, first, p.Bank3, 3, 256);
            it = pages.emplace(first, p).first;
        }
        return it->second;
    }
};

DocNode outputsNode(MatrixAccess& mem, const OemCodePage&) {
    OutputPages pages;
    const bool type5 = mem.link().Type5Flag;
    DocNode list = DocNode::array();
    for (int k = 1; k <= outputCount(mem.link()); ++k) {
        OutputPageState& p = pages.page(mem, k);
        const size_t i = static_cast<size_t>(k - p.First);
        const OutputBytes& r = p.Records[i];
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(k));
        for (const OutputField& f : kOutputFields) {
            // Shifts the field down and cuts it out: a chain byte of 0x35 gives 5 for alarm_chain,
            // which has shift 0, and 3 for cameras_per_alarm, which has shift 4.
            const int v = (r[static_cast<size_t>(f.byte)] >> f.shift) & f.mask;
            item.add(QLatin1String(f.key), f.flag ? DocNode::boolean((v != 0) != f.clearIsOn) : DocNode::integer(v));
        }
        // The limit is worked out from the record of bank 1 and that of bank 3 together, and type5
        // decides how; applyOutputs passes the same three to setCameraLimit.
        item.add(QStringLiteral("camera_limit"), DocNode::integer(outputs::cameraLimit(r, p.Bank3[i], type5)));
        const alarmout::AlarmSwitching w = alarmout::AlarmSwitching::from(r, p.Bank3[i]);
        DocNode& alarm = item.add(QStringLiteral("alarm"), DocNode::object());
        for (const OutputField& f : kOutputAlarmFields) {
            const int v = (r[static_cast<size_t>(f.byte)] >> f.shift) & f.mask;
            alarm.add(QLatin1String(f.key), f.flag ? DocNode::boolean(v != 0) : DocNode::integer(v));
        }
        // The areas 9 to 16 exist on the second generation alone, and applyOutputs reads the
        // member under the same condition.
        if (mem.link().SecondGeneration)
            alarm.add(QStringLiteral("areas_9_16"), DocNode::integer(w.bank3Areas));
    }
    return list;
}

void applyOutputs(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    // Changes the records in memory for all outputs first and writes the touched pages at the end,
    // so a refused value in a late output keeps the earlier ones from being written too.
    OutputPages pages;
    const bool type5 = mem.link().Type5Flag;
    std::set<int> changedPages;
    std::set<int> bank3Pages;  // pages whose bank-3 records change beside type 5's camera limits
    for (const auto& [k, item] : itemsByNumber(v)) {
        if (k < 1 || k > outputCount(mem.link()))
            continue;
        OutputPageState& p = pages.page(mem, k);
        const size_t i = static_cast<size_t>(k - p.First);
        OutputBytes& r = p.Records[i];
        const QString path = QStringLiteral("outputs[%1]").arg(k);
        // Cleared per output, so that a page is marked for writing by a change to one of its own
        // outputs and not by an earlier page's.
        const bool before = a.changed;
        a.changed = false;
        for (const OutputField& f : kOutputFields) {
            uint8_t& b = r[static_cast<size_t>(f.byte)];
            const int stored = (b >> f.shift) & f.mask;
            int value = stored;
            if (f.flag) {
                bool on = (stored != 0) != f.clearIsOn;
                a.boolean(item, path, f.key, on);
                // The reverse of the reading rule. With clearIsOn set, true gives 0 and false
                // gives 1: releasing a sequence clears its bit.
                value = on != f.clearIsOn ? 1 : 0;
            } else {
                a.integer(item, path, f.key, 0, f.mask, value);
            }
            // Runs for unchanged fields as well and then puts the same bits back. Fields that
            // share a byte are handled one after the other on the record itself, so the later one
            // sees what the earlier one wrote.
            b = static_cast<uint8_t>((b & ~(f.mask << f.shift)) | (value << f.shift));
        }
        int limit = outputs::cameraLimit(r, p.Bank3[i], type5);
        a.integer(item, path, "camera_limit", 0, type5 ? 0xFFFF : 0xFF, limit);
        // Type 5 takes limits up to 0xFFFF and the others up to 0xFF, the range checked in the
        // line before.
        outputs::setCameraLimit(r, p.Bank3[i], limit, type5);
        const QJsonObject alarm = item.value(QStringLiteral("alarm")).toObject();
        const QString alarmPath = path + QStringLiteral(".alarm");
        for (const OutputField& f : kOutputAlarmFields) {
            uint8_t& b = r[static_cast<size_t>(f.byte)];
            int value = (b >> f.shift) & f.mask;
            if (f.flag) {
                bool on = value != 0;
                a.boolean(alarm, alarmPath, f.key, on);
                value = on ? 1 : 0;
            } else {
                a.integer(alarm, alarmPath, f.key, 0, f.mask, value);
            }
            b = static_cast<uint8_t>((b & ~(f.mask << f.shift)) | (value << f.shift));
        }
        if (mem.link().SecondGeneration) {
            // Tracked apart from the other fields, because on a matrix that is not of type 5 the
            // bank-3 page is written just when this value changed. The second save and restore
            // sits inside the first one.
            const bool before3 = a.changed;
            a.changed = false;
            a.integer(alarm, alarmPath, "areas_9_16", 0, 255, p.Bank3[i][alarmout::AreaByte]);
            if (a.changed || a.force)
                bank3Pages.insert(p.First);
            a.changed = a.changed || before3;
        }
        if (a.changed || a.force)
            changedPages.insert(p.First);
        a.changed = a.changed || before;
    }
    // Leaves before the first write. The checks above touched the copies in pages only, so nothing
    // has reached the images yet.
    if (a.failed())
        return;
    for (int first : changedPages) {
        const OutputPageState& p = pages.pages.at(first);
        outputs::writeOutputPage(mem, first, p.Records, 1, 64);
        // On type 5 the bank-3 page goes out with each changed page, because a changed camera
        // limit may lie there.
        if (type5 || bank3Pages.count(first))
            outputs::writeOutputPage(mem, first, p.Bank3, 3, 128);
    }
}

// Camera sequences: 32 tables of 32 positions, each a camera and a byte with the dwell factor
// (bits 5..7: x1, x2, x4 or x8 as the dialog's buttons; 0 for a pattern no button has) and the
// sub-central (bits 0..4).
inline constexpr int SequenceTables = 32;
inline constexpr int DwellFactors[4] = {1, 2, 4, 8};
int dwellFactor(uint8_t odd) {
    const int button = dwellFactorButton(odd);
    return button < 0 ? 0 : DwellFactors[button];
}

DocNode sequencesNode(MatrixAccess& mem, const OemCodePage&) {
    const bool type5 = mem.link().MatrixType == 5;
    DocNode list = DocNode::array();
    for (int n = 1; n <= SequenceTables; ++n) {
        // The type decides how a table is laid out and how large its camera numbers can be, so
        // load and store have to be given the same flag.
        const SequenceTable t = loadSequenceTable(mem, n, type5);
        DocNode& table = list.push(DocNode::object());
        table.add(QStringLiteral("number"), DocNode::integer(n));
        DocNode& positions = table.add(QStringLiteral("positions"), DocNode::array());
        for (int p = 0; p < SequencePositions; ++p) {
            DocNode& item = positions.push(DocNode::object());
            const uint8_t odd = t.odd[static_cast<size_t>(p)];
            item.add(QStringLiteral("number"), DocNode::integer(p + 1));
            // The byte beside the camera is taken apart into two fields. applySequences puts them
            // back one after the other, so the part that is not named stays.
            item.add(QStringLiteral("camera"), DocNode::integer(t.camera[static_cast<size_t>(p)]));
            item.add(QStringLiteral("dwell_factor"), DocNode::integer(dwellFactor(odd)));
            item.add(QStringLiteral("sub_central"), DocNode::integer(odd & 0x1F));
        }
    }
    return list;
}

void applySequences(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    const bool type5 = mem.link().MatrixType == 5;
    for (const auto& [n, table] : itemsByNumber(v)) {
        if (n < 1 || n > SequenceTables)
            continue;
        // Loaded and stored table by table. A table the document does not name is not touched, and
        // one with a changed position is written as a whole.
        SequenceTable t = loadSequenceTable(mem, n, type5);
        const bool before = a.changed;
        a.changed = false;
        for (const auto& [p, item] : itemsByNumber(table.value(QStringLiteral("positions")))) {
            if (p < 1 || p > SequencePositions)
                continue;
            const QString path = QStringLiteral("sequences[%1].positions[%2]").arg(n).arg(p);
            uint8_t& odd = t.odd[static_cast<size_t>(p - 1)];
            a.integer(item, path, "camera", 0, type5 ? 0xFFFF : 0xFF, t.camera[static_cast<size_t>(p - 1)]);
            int factor = dwellFactor(odd);
            // The factor as stored, 0 when its bits match none of the buttons. It is kept to tell
            // a changed factor from one that merely came back.
            const int stored = factor;
            // The range lets 3, 5, 6 and 7 through; the search among the four factors then refuses
            // them. A stored 0 lies below the range but passes when the document repeats it, since
            // an equal value is no change, and the byte then keeps its bits.
            a.integer(item, path, "dwell_factor", 1, 8, factor);
            const int* button = std::find(std::begin(DwellFactors), std::end(DwellFactors), factor);
            if (factor != stored && button == std::end(DwellFactors))
                a.refuse(path + QStringLiteral(".dwell_factor"), QStringLiteral("must be 1, 2, 4 or 8"));
            else if (factor != stored)
                odd = withDwellFactor(odd, static_cast<int>(button - std::begin(DwellFactors)));
            // Read from the byte after the dwell factor went in, so both changes end up in the
            // same byte.
            int sub = odd & 0x1F;
            a.integer(item, path, "sub_central", 0, 31, sub);
            odd = withSubCentral(odd, sub);
        }
        if (a.store())
            storeSequenceTable(mem, n, t, type5);
        a.changed = a.changed || before;
    }
}

// The camera masks of the monitors' sequences (monitors 1..the monitor count, at most 127): the
// excluded cameras as a text of numbers and ranges ("1-5, 10"), cameras 256..510 (bank 2) on a
// matrix of 256 cameras or more; and the flag that locks them for manual selection too.
int maskCameraLimit(int cameraCount) { return maskUsesBank2(cameraCount) ? MaskCameras : 255; }

QString excludedText(const CameraMask& m, int cameraCount) {
    QStringList parts;
    const int last = maskCameraLimit(cameraCount);
    for (int c = 1; c <= last; ++c) {
        if (!cameraExcluded(m, c))
            continue;
        // Extends the run to the last excluded camera in a row and goes on behind it. The excluded
        // cameras 1, 2, 3 and 7 give "1-3, 7", and two neighbours are written as a range as well,
        // "4-5".
        int end = c;
        while (end + 1 <= last && cameraExcluded(m, end + 1))
            ++end;
        parts << (end == c ? QString::number(c) : QStringLiteral("%1-%2").arg(c).arg(end));
        c = end;
    }
    return parts.join(QStringLiteral(", "));
}

// The cameras a text names; why it is refused in *why.
std::optional<std::set<int>> parseExcluded(const QString& text, int last, QString* why) {
    // A set, so cameras named twice or in overlapping ranges count once. A blank text is valid and
    // means that no camera is excluded.
    std::set<int> cameras;
    // Accepts one number or two with a hyphen between, with blanks around them. An empty part, as
    // in "1,,2", does not match and is refused.
    static const QRegularExpression item(QStringLiteral("^\\s*([0-9]+)\\s*(?:-\\s*([0-9]+)\\s*)?$"));
    if (text.trimmed().isEmpty())
        return cameras;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        const int first = m.captured(1).toInt();
        const int end = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
        // Refuses a part that has the wrong form, starts below 1, runs backwards as "5-3" does, or
        // ends beyond the last camera. A number too large for an int reads as 0 and fails the same
        // comparisons.
        if (!m.hasMatch() || first < 1 || end < first || end > last) {
            *why = QStringLiteral("cameras are numbers and ranges 1..%1 (\"1-5, 10\")").arg(last);
            return std::nullopt;
        }
        for (int c = first; c <= end; ++c)
            cameras.insert(c);
    }
    return cameras;
}

DocNode sequenceMasksNode(MatrixAccess& mem, const OemCodePage&) {
    const LinkState& link = mem.link();
    DocNode n;
    n.add(QStringLiteral("lock_manual"), DocNode::boolean(mem.readByte(SequenceLockAddr) & 0x01));
    DocNode& list = n.add(QStringLiteral("monitors"), DocNode::array());
    // Stops at the first failed read, as masks read after it would say nothing about the matrix.
    for (int m = 1; m <= outputCount(link) && !mem.failed(); ++m) {
        const CameraMask mask = loadCameraMask(mem, m, link.CameraCount);
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(m));
        item.add(QStringLiteral("excluded"), DocNode::string(excludedText(mask, link.CameraCount)));
    }
    return n;
}

void applySequenceMasks(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    const int cameras = mem.link().CameraCount;
    const QJsonObject o = v.toObject();
    {
        // The lock is a byte of its own beside the masks, so it is checked and written before them
        // and by itself.
        const uint8_t stored = mem.readByte(SequenceLockAddr);
        bool lock = stored & 0x01;
        const bool before = a.changed;
        a.changed = false;
        a.boolean(o, QStringLiteral("sequence_masks"), "lock_manual", lock);
        if (a.store())
            mem.writeByte(SequenceLockAddr, lock ? 1 : 0);
        a.changed = a.changed || before;
    }
    for (const auto& [m, item] : itemsByNumber(o.value(QStringLiteral("monitors")))) {
        if (m < 1 || m > outputCount(mem.link()) || mem.failed())
            continue;
        CameraMask mask = loadCameraMask(mem, m, cameras);
        // The mask is compared in its text form, built by the same function that export uses, so
        // an unaltered document meets an equal text and parses nothing.
        QString shown = excludedText(mask, cameras);
        const QString before = shown;
        const QString path = QStringLiteral("sequence_masks.monitors[%1].excluded").arg(m);
        // Filled by the check function as a side effect. It stays empty when the text is missing
        // or equal to the stored one, and the block below is then skipped.
        std::optional<std::set<int>> named;
        const bool changedBefore = a.changed;
        a.changed = false;
        a.text(item.value(QStringLiteral("excluded")), path, shown, [&named, cameras](const QString& t) {
            QString why;
            named = parseExcluded(t, maskCameraLimit(cameras), &why);
            return why;
        });
        // The same cameras in another spelling ("1,2,3" for "1-3") are no change either.
        if (a.changed && named) {
            // Starts from the stored mask and turns over the cameras whose state differs from the
            // text, since toggling is the way a mask is changed. The result is compared with the
            // stored mask, and that comparison replaces the verdict the text gave.
            CameraMask next = mask;
            for (int c = 1; c <= maskCameraLimit(cameras); ++c)
                if (cameraExcluded(next, c) != (named->count(c) > 0))
                    toggleCamera(next, c);
            a.changed = next != mask;
            mask = next;
        }
        if (a.store())
            storeCameraMask(mem, m, mask, cameras);
        a.changed = a.changed || changedBefore;
    }
}

// The macro selection of the second generation (bank 3): the contact number of each macro and
// the start-macro switch.
DocNode macrosNode(MatrixAccess& mem, const OemCodePage&) {
    const MacroSelection m = loadMacroSelection(mem);
    DocNode n;
    n.add(QStringLiteral("start_macro"), DocNode::boolean(m.startMacro));
    DocNode& contacts = n.add(QStringLiteral("contacts"), DocNode::array());
    // The contacts are a plain list: the position in it, counted from 1, is the macro's number.
    // Element 0 of the array is not shown.
    for (int i = 1; i <= MacroCount; ++i)
        contacts.push(DocNode::integer(m.contact[static_cast<size_t>(i)]));
    // The macros' steps: 96 bytes per macro in bank 3, step s's key code at s - 1 and its option
    // at 47 + s, as the macro dialog reads and writes them; all 48 steps, the unused ones as 0.
    if (!m.reachable)
        return n;
    // Reached only when the selection is marked reachable; otherwise the document has the switch
    // and the contacts but no "list". applyMacros leaves the steps alone under the same condition.
    DocNode& list = n.add(QStringLiteral("list"), DocNode::array());
    for (int i = 1; i <= MacroCount && !mem.failed(); ++i) {
        const QByteArray working = mem.read(macroAddress(i), MacroSize, 3);
        DocNode& macro = list.push(DocNode::object());
        macro.add(QStringLiteral("number"), DocNode::integer(i));
        DocNode& steps = macro.add(QStringLiteral("steps"), DocNode::array());
        for (int step = 1; step <= MacroSteps; ++step) {
            DocNode& item = steps.push(DocNode::object());
            item.add(QStringLiteral("number"), DocNode::integer(step));
            // Codes fill the first half of the record and options the second. With 48 steps, step
            // 1 uses bytes 0 and 48 and step 48 uses bytes 47 and 95.
            item.add(QStringLiteral("code"), DocNode::integer(static_cast<uint8_t>(working[step - 1])));
            item.add(QStringLiteral("option"), DocNode::integer(static_cast<uint8_t>(working[MacroSteps - 1 + step])));
        }
    }
    return n;
}

void applyMacros(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    MacroSelection m = loadMacroSelection(mem);
    const QJsonObject o = v.toObject();
    a.boolean(o, QStringLiteral("macros"), "start_macro", m.startMacro);
    const QJsonArray contacts = o.value(QStringLiteral("contacts")).toArray();
    // Goes by position, so a document cannot skip a contact in the middle. A shorter list leaves
    // the contacts behind its end unchanged.
    for (int i = 1; i <= MacroCount && i <= contacts.size(); ++i)
        a.integerValue(contacts[i - 1], QStringLiteral("macros.contacts[%1]").arg(i), 0, 255, m.contact[static_cast<size_t>(i)]);
    if (a.store())
        storeMacroSelection(mem, m);
    if (!m.reachable)
        return;
    for (const auto& [i, macro] : itemsByNumber(o.value(QStringLiteral("list")))) {
        if (i < 1 || i > MacroCount || mem.failed())
            continue;
        // The macro's whole record is read, changed in place and written back in one piece, so
        // steps the document does not name keep their bytes.
        QByteArray working = mem.read(macroAddress(i), MacroSize, 3);
        const bool before = a.changed;
        a.changed = false;
        for (const auto& [step, item] : itemsByNumber(macro.value(QStringLiteral("steps")))) {
            if (step < 1 || step > MacroSteps)
                continue;
            const QString path = QStringLiteral("macros.list[%1].steps[%2]").arg(i).arg(step);
            auto code = static_cast<uint8_t>(working[step - 1]);
            auto option = static_cast<uint8_t>(working[MacroSteps - 1 + step]);
            a.integer(item, path, "code", 0, 255, code);
            a.integer(item, path, "option", 0, 255, option);
            working[step - 1] = static_cast<char>(code);
            working[MacroSteps - 1 + step] = static_cast<char>(option);
        }
        if (a.store())
            mem.write(macroAddress(i), working, 3);
        a.changed = a.changed || before;
    }
}

// How the terminals' input shows on the monitors: mode, position, start time, the monitor of
// terminals 0..15, the built-in display of 0..11 (the flags of 12..31 are the bytes of the PIN
// codes of terminals 0..9, named there) and on types 4 and 5 the failure message of 0..11.
DocNode displayNode(MatrixAccess& mem, const OemCodePage&) {
    // The matrix type is handed to the load, and the settings then say through failureFlags
    // whether the failure message exists.
    const DisplaySettings d = loadDisplaySettings(mem, mem.link().MatrixType);
    DocNode n;
    n.add(QStringLiteral("mode"), DocNode::integer(d.mode));
    n.add(QStringLiteral("h"), DocNode::integer(d.hOffset));
    n.add(QStringLiteral("v"), DocNode::integer(d.vOffset));
    n.add(QStringLiteral("start_time"), DocNode::integer(d.startTime));
    DocNode& list = n.add(QStringLiteral("terminals"), DocNode::array());
    for (int t = 0; t < DisplayMonitorTerminals; ++t) {
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(t));
        item.add(QStringLiteral("monitor"), DocNode::integer(d.outputs[static_cast<size_t>(t)]));
        // The two flags cover fewer terminals than the monitor does, so later items hold a monitor
        // only.
        if (t < FailureTerminals) {
            item.add(QStringLiteral("built_in_display"), DocNode::boolean(d.builtIn[static_cast<size_t>(t)] != 0));
            // Tests the loaded settings and not the type, the same way applyDisplay does, so both
            // directions agree on when the field exists.
            if (d.failureFlags)
                item.add(QStringLiteral("failure_message"), DocNode::boolean(d.failure[static_cast<size_t>(t)] != 0));
        }
    }
    return n;
}

void applyDisplay(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    DisplaySettings d = loadDisplaySettings(mem, mem.link().MatrixType);
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("display");
    a.integer(o, path, "mode", 0, 255, d.mode);
    a.integer(o, path, "h", 0, 31, d.hOffset);
    a.integer(o, path, "v", 0, 31, d.vOffset);
    // The position is limited to 0..31 and the start time by StartTimeMaximum, while a stored
    // value beyond these still passes if the document repeats it.
    a.integer(o, path, "start_time", 0, StartTimeMaximum, d.startTime);
    // A flag keeps its stored byte unless the document turns it over (the dialog's boxes).
    const auto flag = [&a](const QJsonObject& item, const QString& p, const char* key, uint8_t& b) {
        // Works on a local bool, so a byte other than 0 and 1 is not normalised just by being
        // looked at. A stored 5 stays 5 when the document says true and becomes 0 when it says
        // false.
        bool on = b != 0;
        const bool before = on;
        a.boolean(item, p, key, on);
        if (on != before)
            b = on ? 0x01 : 0x00;
    };
    for (const auto& [t, item] : itemsByNumber(o.value(QStringLiteral("terminals")))) {
        if (t < 0 || t >= DisplayMonitorTerminals)
            continue;
        const QString p = QStringLiteral("display.terminals[%1]").arg(t);
        a.integer(item, p, "monitor", 0, 255, d.outputs[static_cast<size_t>(t)]);
        if (t < FailureTerminals) {
            flag(item, p, "built_in_display", d.builtIn[static_cast<size_t>(t)]);
            if (d.failureFlags)
                flag(item, p, "failure_message", d.failure[static_cast<size_t>(t)]);
        }
    }
    if (a.store())
        storeDisplaySettings(mem, d);
}

// Detector lines 1..the alarm base's line count: byte 0 (active, break contact, timer factor),
// the four group cameras, the areas it is armed in (byte 5; areas 9..16 in the extension
// record on the second generation) and the first camera's alarm position (byte 6).
DocNode detectorLinesNode(MatrixAccess& mem, const OemCodePage&) {
    // The count from the alarm base decides how many lines are listed. Records of lines beyond it
    // are not named, so their bytes turn up as unassigned.
    const int lines = std::min(loadAlarmBase(mem).detectorLines, MaxDetectorLines);
    DocNode list = DocNode::array();
    for (int n = 1; n <= lines && !mem.failed(); ++n) {
        const DetectorLine d = loadDetectorLine(mem, n);
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(n));
        item.add(QStringLiteral("active"), DocNode::boolean(d.active()));
        item.add(QStringLiteral("break_contact"), DocNode::boolean(d.breakContact()));
        item.add(QStringLiteral("timer_factor"), DocNode::integer(d.timerFactor()));
        DocNode& cameras = item.add(QStringLiteral("cameras"), DocNode::array());
        // The group cameras are a plain list of four, where the position says which camera it is;
        // 0 is written as it stands.
        for (int c : d.cameras)
            cameras.push(DocNode::integer(c));
        item.add(QStringLiteral("areas"), DocNode::integer(d.main[5]));
        if (mem.link().SecondGeneration)
            item.add(QStringLiteral("areas_9_16"), DocNode::integer(d.ext[5]));
        item.add(QStringLiteral("first_position"), DocNode::integer(d.main[6]));
    }
    return list;
}

void applyDetectorLines(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    // Read from the workspace and not from the document. When the same document raises the count,
    // alarm_base has already stored it, and the new lines are accepted here.
    const int lines = std::min(loadAlarmBase(mem).detectorLines, MaxDetectorLines);
    const int cameraMax = groupCameraMaximum(mem.link());
    for (const auto& [n, item] : itemsByNumber(v)) {
        if (n < 1 || n > lines)
            continue;
        DetectorLine d = loadDetectorLine(mem, n);
        const QString path = QStringLiteral("detector_lines[%1]").arg(n);
        const bool before = a.changed;
        a.changed = false;
        bool active = d.active();
        bool breakContact = d.breakContact();
        int factor = d.timerFactor();
        a.boolean(item, path, "active", active);
        a.boolean(item, path, "break_contact", breakContact);
        a.integer(item, path, "timer_factor", 0, 15, factor);
        // Bits 2 and 3 have no field and are kept. An active line with a break contact and the
        // factor 3 gives 0x33, and on a stored byte with bit 2 set it gives 0x37.
        d.main[0] = static_cast<uint8_t>((d.main[0] & 0x0C) | (active ? 0x01 : 0) | (breakContact ? 0x02 : 0) | factor << 4);
        const QJsonArray cameras = item.value(QStringLiteral("cameras")).toArray();
        for (int c = 0; c < 4 && c < cameras.size(); ++c)
            a.integerValue(cameras[c], QStringLiteral("%1.cameras[%2]").arg(path).arg(c + 1), 0, cameraMax,
                           d.cameras[static_cast<size_t>(c)]);
        a.integer(item, path, "areas", 0, 255, d.main[5]);
        if (mem.link().SecondGeneration)
            a.integer(item, path, "areas_9_16", 0, 255, d.ext[5]);
        a.integer(item, path, "first_position", 0, 79, d.main[6]);
        if (a.store())
            storeDetectorLine(mem, d);
        a.changed = a.changed || before;
    }
}

// The alarm-system mapping: the display monitor and its alarm-master flag (0xC1FC), and entries
// 1..200 of six bytes each. An entry is named only when the codec makes its six bytes from its
// decoded fields (BCD digits, the fourth byte 00); the bytes of others stay unassigned.
QByteArray alarmMapEntries(MatrixAccess& mem) {
    // The entries lie one behind the other, so two reads of 100 entries bring the 200 of them.
    // Entry e then starts at byte 6 * (e - 1) of the result. After a failed read the result is
    // shorter, and the callers test mem.failed() before they use it.
    QByteArray entries;
    constexpr int PerRead = 100;  // 600 bytes a read
    for (int first = 0; first < AlarmMapEntries && !mem.failed(); first += PerRead)
        entries += mem.read(alarmMapAddress(1 + first), 6 * std::min(PerRead, AlarmMapEntries - first));
    return entries;
}

DocNode alarmMappingNode(MatrixAccess& mem, const OemCodePage&) {
    // Two bytes: the master flag first, then the monitor. applyAlarmMapping writes them back in
    // this order and in one go.
    const QByteArray display = mem.read(AlarmMapDisplayAddr, 2);
    const QByteArray entries = alarmMapEntries(mem);
    DocNode n;
    n.add(QStringLiteral("display_monitor"), DocNode::integer(static_cast<uint8_t>(display[1])));
    n.add(QStringLiteral("alarm_master"), DocNode::boolean(display[0] != 0));
    DocNode& list = n.add(QStringLiteral("entries"), DocNode::array());
    // An entry passed over leaves a gap and does not shift the others, as each item carries its
    // number. The document may have the entries 1 and 3 without 2.
    for (int e = 1; e <= AlarmMapEntries && !mem.failed(); ++e) {
        const QByteArray bytes = entries.mid(6 * (e - 1), 6);
        const AlarmMapFields f = decodeAlarmMapEntry(bytes);
        if (encodeAlarmMapEntry(f) != bytes)
            continue;
        DocNode& item = list.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(e));
        item.add(QStringLiteral("core_line"), DocNode::integer(f.kkk));
        item.add(QStringLiteral("slot"), DocNode::integer(f.eb));
        item.add(QStringLiteral("detector_line"), DocNode::integer(f.ml));
        item.add(QStringLiteral("group"), DocNode::integer(f.group));
    }
    return n;
}

void applyAlarmMapping(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("alarm_mapping");
    {
        const QByteArray display = mem.read(AlarmMapDisplayAddr, 2);
        int monitor = static_cast<uint8_t>(display[1]);
        bool master = display[0] != 0;
        // The display bytes are settled before the entries, with their own change flag, so a
        // changed entry does not rewrite them.
        const bool before = a.changed;
        a.changed = false;
        a.integer(o, path, "display_monitor", 0, 255, monitor);
        a.boolean(o, path, "alarm_master", master);
        // The master flag is written as 1 or 0 whatever non-zero value stood there. applyAreas
        // decides whether a byte that differs for that reason alone is taken.
        if (a.store())
            mem.write(AlarmMapDisplayAddr, byteArray({static_cast<uint8_t>(master ? 1 : 0), static_cast<uint8_t>(monitor)}));
        a.changed = a.changed || before;
    }
    const std::map<int, QJsonObject> items = itemsByNumber(o.value(QStringLiteral("entries")));
    // Without entries in the document the table is not even read, also in a forced run.
    if (items.empty())
        return;
    // Read once for the loop. An entry's write covers its own six bytes, so the copy stays right
    // for the entries that follow.
    const QByteArray entries = alarmMapEntries(mem);
    for (const auto& [e, item] : items) {
        if (e < 1 || e > AlarmMapEntries || mem.failed())
            continue;
        AlarmMapFields f = decodeAlarmMapEntry(entries.mid(6 * (e - 1), 6));
        const QString itemPath = QStringLiteral("%1.entries[%2]").arg(path).arg(e);
        const bool before = a.changed;
        a.changed = false;
        a.integer(item, itemPath, "core_line", 0, 999, f.kkk);
        a.integer(item, itemPath, "slot", 0, 99, f.eb);
        a.integer(item, itemPath, "detector_line", 0, 99, f.ml);
        a.integer(item, itemPath, "group", 0, 255, f.group);
        if (a.store())
            mem.write(alarmMapAddress(e), encodeAlarmMapEntry(f));
        a.changed = a.changed || before;
    }
}

// --- interfaces and lamp panels -----------------------------------------------------------------

// A coded value: the document's values (a baud rate, a format's text) in the order of their codes.
struct Choice {
    // The index into this list is what links a document's value to a stored code: the button
    // functions return it and the setter functions take it. The order of the values must not
    // change without the codes.
    std::vector<QJsonValue> values;
    // Compares the JSON values themselves, so the text "9600" does not match the number 9600.
    // Gives -1 when the value is none of the choices.
    int find(const QJsonValue& v) const {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == v)
                return static_cast<int>(i);
        return -1;
    }
    // The choices as a refusal shows them, texts in quotes and numbers bare, the way they have to
    // be typed in a document.
    QString list() const {
        QStringList parts;
        for (const QJsonValue& v : values)
            parts << (v.isString() ? QLatin1Char('"') + v.toString() + QLatin1Char('"') : QString::number(v.toInteger()));
        return parts.join(QStringLiteral(", "));
    }
};

// Gives a choice the same JSON type it has in its list, so that what export writes is found again
// by Choice::find.
DocNode choiceNode(const QJsonValue& v) {
    return v.isString() ? DocNode::string(v.toString()) : DocNode::integer(v.toInteger());
}

// The document's choice for a coded value: index stays when the value is left out or is the
// current one, refused when it is none of the choices.
void applyChoice(Apply& a, const QJsonObject& o, const QString& path, const char* key, const Choice& c,
                 std::optional<int> current, const std::function<void(int)>& set) {
    // current is empty when the stored code belongs to none of the choices; a valid value then
    // counts as a change whatever it is. The setter gets the index and writes the code.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || a.failed() || !a.takeValues)
        return;
    const int i = c.find(v);
    // The value is looked up before it is compared with the current one, since the comparison is
    // between indexes.
    if (i < 0)
        return a.refuse(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("must be one of %1").arg(c.list()));
    if (current && *current == i)
        return;
    set(i);
    // Set by hand, because the caller's function writes to the settings and does not go through
    // Apply::set.
    a.changed = true;
}

// Five neighbouring rates of the table, one place further up on type 4: entries 1 to 5 there, 0 to
// 4 otherwise. Both directions build the list with the same flag, so an index means the same rate
// in each.
Choice portBaudChoice(bool type4) {
    Choice c;
    for (int b = 0; b < 5; ++b)
        c.values.push_back(PortBaudRates[static_cast<size_t>(b + (type4 ? 1 : 0))]);
    return c;
}
// The same shift as for the other ports, but with four rates: entries 1 to 4 on type 4, 0 to 3
// otherwise.
Choice com1BaudChoice(bool type4) {
    Choice c;
    for (int b = 0; b < 4; ++b)
        c.values.push_back(PortBaudRates[static_cast<size_t>(b + (type4 ? 1 : 0))]);
    return c;
}
const Choice& portFormatChoice() {
    static const Choice c{{QStringLiteral("8,E,2"), QStringLiteral("8,N,1"), QStringLiteral("7,E,1"), QStringLiteral("8,E,1")}};
    return c;
}
const Choice& com3PeripheralChoice() {
    static const Choice c{{QStringLiteral("none"), QStringLiteral("BELVAS"), QStringLiteral("GALMOR"), QStringLiteral("WQX")}};
    return c;
}
// Goes with the choices above place by place: the value at index i is stored as the code at index
// i. A new peripheral needs an entry in both, and the loop over four codes has to grow with them.
constexpr uint8_t Com3PeripheralCodes[4] = {0, Com3Belvas, Com3Galmor, Com3Wqx};
const Choice& comPortChoice() {  // COM2..COM4
    // Index 0 stands for port 2, which is why the stored index and the shown port differ by 2
    // wherever this list is used.
    static const Choice c{{2, 3, 4}};
    return c;
}
const Choice& telemetryBaudChoice() {
    static const Choice c{{2400, 4800, 9600, 19200, 38400}};
    return c;
}
const Choice& telemetryFormatChoice() {
    static const Choice c{{QStringLiteral("8,N,1"), QStringLiteral("8,E,1")}};
    return c;
}

std::optional<int> com3PeripheralIndex(uint8_t code) {
    // An unknown code gives no index. Export then leaves the field out, and the byte stays in the
    // unassigned list.
    for (int i = 0; i < 4; ++i)
        if (Com3PeripheralCodes[i] == code)
            return i;
    return std::nullopt;
}
// The sub-central port 0..2 whose three bytes are stored exactly.
std::optional<int> exactSubCentralPort(const std::array<uint8_t, 3>& b) {
    // All three bytes have to match. A mixture of two ports' codes belongs to no port and is not
    // named.
    for (int p = 0; p < 3; ++p)
        if (SubCentralPortCodes[static_cast<size_t>(p)] == b)
            return p;
    return std::nullopt;
}
std::optional<int> codeIndex(uint8_t code, int count) {  // codes 1..count
    // Codes count from 1 and indexes from 0, so code 3 of 5 is index 2. Code 0 and codes above
    // count have no index.
    return code >= 1 && code <= count ? std::optional<int>(code - 1) : std::nullopt;
}
// A terminal wired directly to a port: 0 none, 129..160 addresses 1..32.
std::optional<int> directTerminalAddress(uint8_t b) {
    if (b == 0)
        return 0;
    // The byte 133 is address 5. A byte that is neither 0 nor in this range has no address, and
    // the field is then left out.
    return b >= 129 && b <= 160 ? std::optional<int>(b - 128) : std::nullopt;
}

// The interfaces dialog's settings: ports, peripherals, lamp panels, station, and on type 4 the
// telemetry ports. A coded byte is named only when its code is one of the dialog's; bytes the
// dialog writes back as read (scanner link, +274, the telemetry ports' hidden values) and the
// bits its store masks off stay unassigned.
DocNode interfacesNode(MatrixAccess& mem, const OemCodePage&) {
    const InterfaceSettings s = loadInterfaceSettings(mem);
    const bool type4 = s.matrixType == 4;
    DocNode n;
    // The settings block starts 36 bytes into its surroundings, hence the subtraction. The station
    // is named only if encoding the number again gives this very byte; one with a digit above 9
    // would come back as something else.
    const auto stationByte = static_cast<uint8_t>(s.block[mem::SysStation - 36]);
    if (DecimalToBcd(s.station) == stationByte && s.station <= 99)
        n.add(QStringLiteral("station"), DocNode::integer(s.station));
    DocNode& lamps = n.add(QStringLiteral("lamp_panels"), DocNode::array());
    for (uint8_t b : s.lampPanels)
        lamps.push(DocNode::integer(b));
    // The pattern for coded fields here: the button function yields an index or nothing, and a
    // field without an index is left out instead of being shown with a made-up value.
    if (const auto b = com1BaudButton(s.com1Baud, type4))
        n.add(QStringLiteral("com1_baud"), choiceNode(com1BaudChoice(type4).values[static_cast<size_t>(*b)]));
    DocNode& ports = n.add(QStringLiteral("ports"), DocNode::array());
    // Index 0 to 2 stands for the ports 2 to 4. The formats take two bytes a port, the other
    // arrays one, and the timeouts follow the three message bytes.
    for (int p = 0; p < 3; ++p) {
        const auto at = static_cast<size_t>(p);
        DocNode& item = ports.push(DocNode::object());
        item.add(QStringLiteral("number"), DocNode::integer(p + 2));
        if (const auto b = portBaudButton(s.bauds[at], type4))
            item.add(QStringLiteral("baud"), choiceNode(portBaudChoice(type4).values[static_cast<size_t>(*b)]));
        if (const auto f = portFormatButton(s.formats[2 * at], s.formats[2 * at + 1]))
            item.add(QStringLiteral("format"), choiceNode(portFormatChoice().values[static_cast<size_t>(*f)]));
        if (const auto d = directTerminalAddress(s.directTerminal[at]))
            item.add(QStringLiteral("direct_terminal"), DocNode::integer(*d));
        // One byte carries two switches, bit 0 for the messages and bit 7 for the printer. The
        // bits between have no field and are kept by applyInterfaces.
        item.add(QStringLiteral("messages"), DocNode::boolean(s.messages[at] & 0x01));
        item.add(QStringLiteral("protocol_printer"), DocNode::boolean(s.messages[at] & 0x80));
        item.add(QStringLiteral("timeout"), DocNode::integer(s.messages[3 + at]));
        item.add(QStringLiteral("control"), DocNode::boolean(s.portControl[at] & 0x80));
        item.add(QStringLiteral("control_address"), DocNode::integer(s.portControl[at] & 0x7F));
    }
    if (const auto p = exactSubCentralPort(s.subCentralPort))
        n.add(QStringLiteral("sub_central_port"), DocNode::integer(*p + 2));
    n.add(QStringLiteral("sub_central_sys_832"), DocNode::boolean(s.subCentralType != 0));
    // Values above 2 name no port and are left out. The others are shown 2 higher, as the number
    // of the port.
    if (s.pictureStorage <= 2)
        n.add(QStringLiteral("picture_storage_port"), DocNode::integer(s.pictureStorage + 2));
    if (s.matrixType != 4 && s.matrixType != 5)
        n.add(QStringLiteral("modem_on_com2"), DocNode::boolean(s.modem != 0));
    if (const auto i = com3PeripheralIndex(s.peripheral[0]))
        n.add(QStringLiteral("com3_peripheral"), choiceNode(com3PeripheralChoice().values[static_cast<size_t>(*i)]));
    if (s.wqxOnCom3())
        n.add(QStringLiteral("wqx_station"), DocNode::integer(s.wqxStation));
    n.add(QStringLiteral("korvant_control_com2"), DocNode::boolean(s.peripheral[1] & 1));
    n.add(QStringLiteral("korvant_com4"), DocNode::boolean(s.peripheral[2] & 1));
    n.add(QStringLiteral("korvant_reset_at_start"), DocNode::boolean(s.peripheral[3] & 1));
    n.add(QStringLiteral("pc_output"), DocNode::integer(s.peripheral[4]));
    n.add(QStringLiteral("pellaro_switching_port"), DocNode::integer(s.portControl[3]));
    n.add(QStringLiteral("pellaro_alarm_port"), DocNode::integer(s.portControl[5]));
    n.add(QStringLiteral("pellaro_first_output"), DocNode::integer(s.pellaroFirstOutput));
    n.add(QStringLiteral("quorbit_port"), DocNode::integer(s.quorbit[0]));
    n.add(QStringLiteral("quorbit_number"), DocNode::integer(s.quorbit[1]));
    DocNode& korvant = n.add(QStringLiteral("korvant_channels"), DocNode::array());
    for (uint8_t g : s.korvant)
        korvant.push(DocNode::integer(g));
    if (type4) {
        // telemetryBaud has one entry more than there are telemetry ports, and that last one is
        // the rate shown as tty_baud.
        if (const auto b = codeIndex(s.telemetryBaud[TelemetryPorts], 4))
            n.add(QStringLiteral("tty_baud"), choiceNode(telemetryBaudChoice().values[static_cast<size_t>(*b)]));
        DocNode& telemetry = n.add(QStringLiteral("telemetry"), DocNode::array());
        for (int t = 0; t < TelemetryPorts; ++t) {
            const auto at = static_cast<size_t>(t);
            DocNode& item = telemetry.push(DocNode::object());
            item.add(QStringLiteral("number"), DocNode::integer(t + 1));
            item.add(QStringLiteral("protocol"), DocNode::integer(s.telemetryProtocol[at]));
            if (const auto b = codeIndex(s.telemetryBaud[at], TelemetryBauds))
                item.add(QStringLiteral("baud"), choiceNode(telemetryBaudChoice().values[static_cast<size_t>(*b)]));
            if (const auto f = codeIndex(s.telemetryFormat[at], TelemetryFormats))
                item.add(QStringLiteral("format"), choiceNode(telemetryFormatChoice().values[static_cast<size_t>(*f)]));
        }
    }
    return n;
}

void applyInterfaces(MatrixAccess& mem, const QJsonValue& v, const OemCodePage&, Apply& a) {
    InterfaceSettings s = loadInterfaceSettings(mem);
    const bool type4 = s.matrixType == 4;
    const QJsonObject o = v.toObject();
    const QString path = QStringLiteral("interfaces");
    // The fields are checked in the order of the dialog's settings and gathered in s. Most of them
    // reach the images through the one store at the end.
    a.integer(o, path, "station", 0, 99, s.station);
    const QJsonArray lamps = o.value(QStringLiteral("lamp_panels")).toArray();
    for (int i = 0; i < 3 && i < lamps.size(); ++i)
        a.integerValue(lamps[i], QStringLiteral("%1.lamp_panels[%2]").arg(path).arg(i + 1), 0, 255,
                       s.lampPanels[static_cast<size_t>(i)]);
    // The lamp panels are the block's first bytes as well; the store writes the block first.
    for (int i = 0; i < 3; ++i)
        s.block[i] = static_cast<char>(s.lampPanels[static_cast<size_t>(i)]);
    // The lambda turns the chosen index into the stored code with the same type flag that made the
    // list of choices.
    applyChoice(a, o, path, "com1_baud", com1BaudChoice(type4), com1BaudButton(s.com1Baud, type4),
                [&s, type4](int b) { s.com1Baud = com1BaudCode(b, type4); });
    for (const auto& [number, item] : itemsByNumber(o.value(QStringLiteral("ports")))) {
        if (number < 2 || number > 4)
            continue;
        const int port = number - 2;
        const auto at = static_cast<size_t>(port);
        const QString p = QStringLiteral("%1.ports[%2]").arg(path).arg(number);
        // Baud and format are set through the settings' own methods and not by assigning a byte
        // here, so whatever belongs to a choice stays in one place.
        applyChoice(a, item, p, "baud", portBaudChoice(type4), portBaudButton(s.bauds[at], type4),
                    [&s, port](int b) { s.choosePortBaud(port, b); });
        applyChoice(a, item, p, "format", portFormatChoice(), portFormatButton(s.formats[2 * at], s.formats[2 * at + 1]),
                    [&s, port](int f) { s.choosePortFormat(port, f); });
        // -1 stands for a stored byte that is no address. It lies outside the range, so a document
        // cannot name it, and the byte is kept unless a valid address replaces it.
        int direct = directTerminalAddress(s.directTerminal[at]).value_or(-1);
        const int directBefore = direct;
        if (direct >= 0 || item.contains(QStringLiteral("direct_terminal")))
            a.integer(item, p, "direct_terminal", 0, 32, direct);
        // Written back on a difference only, which keeps a byte that has no address. Address 5 is
        // stored as 133 and 0, for none, as 0.
        if (direct != directBefore)
            s.directTerminal[at] = static_cast<uint8_t>(direct == 0 ? 0 : 128 + direct);
        bool messages = s.messages[at] & 0x01;
        bool printer = s.messages[at] & 0x80;
        a.boolean(item, p, "messages", messages);
        a.boolean(item, p, "protocol_printer", printer);
        // 0x7E keeps the bits 1 to 6, which no field names. A stored 0x05 shows messages on and
        // printer off; switching the printer on gives 0x85.
        s.messages[at] = static_cast<uint8_t>((s.messages[at] & 0x7E) | (messages ? 0x01 : 0) | (printer ? 0x80 : 0));
        a.integer(item, p, "timeout", 0, 255, s.messages[3 + at]);
        bool control = s.portControl[at] & 0x80;
        int address = s.portControl[at] & 0x7F;
        a.boolean(item, p, "control", control);
        a.integer(item, p, "control_address", 0, 127, address);
        // The flag and the seven address bits make up the whole byte, so nothing has to be kept:
        // control with address 5 is 0x85.
        s.portControl[at] = static_cast<uint8_t>((control ? 0x80 : 0) | address);
    }
    applyChoice(a, o, path, "sub_central_port", comPortChoice(), exactSubCentralPort(s.subCentralPort),
                [&s](int p) { s.chooseSubCentralPort(p); });
    bool sys832 = s.subCentralType != 0;
    a.boolean(o, path, "sub_central_sys_832", sys832);
    // A type that is already set keeps its value, so a stored 3 stays 3 when the document says
    // true. Turning the switch on from 0 stores 1.
    s.subCentralType = sys832 ? (s.subCentralType ? s.subCentralType : 1) : 0;
    applyChoice(a, o, path, "picture_storage_port", comPortChoice(),
                s.pictureStorage <= 2 ? std::optional<int>(s.pictureStorage) : std::nullopt,
                [&s](int p) { s.pictureStorage = static_cast<uint8_t>(p); });
    // On types 4 and 5 the member is ignored, as export does not write it there either. As with
    // the sub-central type, a stored value other than 0 survives a true.
    if (s.matrixType != 4 && s.matrixType != 5) {
        bool modem = s.modem != 0;
        a.boolean(o, path, "modem_on_com2", modem);
        s.modem = modem ? (s.modem ? s.modem : 1) : 0;
    }
    applyChoice(a, o, path, "com3_peripheral", com3PeripheralChoice(), com3PeripheralIndex(s.peripheral[0]),
                [&s](int i) { s.peripheral[0] = Com3PeripheralCodes[i]; });
    if (s.wqxOnCom3())
        a.integer(o, path, "wqx_station", 0, 0xFFFF, s.wqxStation);
    const char* const flags[3] = {"korvant_control_com2", "korvant_com4", "korvant_reset_at_start"};
    for (int i = 0; i < 3; ++i) {
        // The three switches use bit 0 of the peripheral bytes 1 to 3; the byte before them holds
        // the code for COM3. The upper seven bits are kept.
        uint8_t& b = s.peripheral[static_cast<size_t>(i + 1)];
        bool on = b & 1;
        a.boolean(o, path, flags[i], on);
        b = static_cast<uint8_t>((b & 0xFE) | (on ? 1 : 0));
    }
    a.integer(o, path, "pc_output", 0, 255, s.peripheral[4]);
    a.integer(o, path, "pellaro_switching_port", 0, 255, s.portControl[3]);
    a.integer(o, path, "pellaro_alarm_port", 0, 255, s.portControl[5]);
    a.integer(o, path, "quorbit_port", 0, 255, s.quorbit[0]);
    a.integer(o, path, "quorbit_number", 0, 255, s.quorbit[1]);
    // The KORVANT channels and PELLARO's first output are no part of OK: the dialog writes each
    // at once when its field changes, and so does the document.
    const InterfaceSettings loaded = s;
    // Checked after the copy in loaded was taken, so comparing with that copy shows which of these
    // values the document changed.
    a.integer(o, path, "pellaro_first_output", 0, 255, s.pellaroFirstOutput);
    const QJsonArray korvant = o.value(QStringLiteral("korvant_channels")).toArray();
    for (int k = 0; k < KorvantChannels && k < korvant.size(); ++k)
        a.integerValue(korvant[k], QStringLiteral("%1.korvant_channels[%2]").arg(path).arg(k + 1), 0, 255,
                       s.korvant[static_cast<size_t>(k)]);
    // These bytes are written one by one, and just the ones that differ from the loaded copy
    // unless the run is forced. The channels are counted from 1 in their addresses and from 0 in
    // the array.
    if (!a.failed()) {
        if (a.force || s.pellaroFirstOutput != loaded.pellaroFirstOutput)
            mem.writeByte(PellaroFirstOutputAddr, s.pellaroFirstOutput);
        for (int k = 1; k <= KorvantChannels; ++k)
            if (a.force || s.korvant[static_cast<size_t>(k - 1)] != loaded.korvant[static_cast<size_t>(k - 1)])
                mem.writeByte(KorvantChannelBase + k, s.korvant[static_cast<size_t>(k - 1)]);
    }
    if (type4) {
        // The rate sits behind those of the telemetry ports and is stored as index plus 1: 9600,
        // at index 2, is stored as 3.
        applyChoice(a, o, path, "tty_baud", Choice{{2400, 4800, 9600, 19200}}, codeIndex(s.telemetryBaud[TelemetryPorts], 4),
                    [&s](int b) { s.telemetryBaud[TelemetryPorts] = static_cast<uint8_t>(b + 1); });
        for (const auto& [number, item] : itemsByNumber(o.value(QStringLiteral("telemetry")))) {
            if (number < 1 || number > TelemetryPorts)
                continue;
            // Port numbers start at 1 in the document, array places at 0. Baud and format codes
            // start at 1 again, so the setters add what codeIndex took off.
            const auto at = static_cast<size_t>(number - 1);
            const QString p = QStringLiteral("%1.telemetry[%2]").arg(path).arg(number);
            a.integer(item, p, "protocol", 0, 255, s.telemetryProtocol[at]);
            applyChoice(a, item, p, "baud", telemetryBaudChoice(), codeIndex(s.telemetryBaud[at], TelemetryBauds),
                        [&s, at](int b) { s.telemetryBaud[at] = static_cast<uint8_t>(b + 1); });
            applyChoice(a, item, p, "format", telemetryFormatChoice(), codeIndex(s.telemetryFormat[at], TelemetryFormats),
                        [&s, at](int f) { s.telemetryFormat[at] = static_cast<uint8_t>(f + 1); });
        }
    }
    if (a.store())
        storeInterfaceSettings(mem, s);
}

const std::vector<Area>& areas() {
    // The order is that of the document and of the import, and it matters there. base comes first,
    // because its counts limit the cameras and outputs, and alarm_base comes before
    // detector_lines, because its line count limits that area. applyAreas refreshes the link
    // between areas so that the new counts are seen.
    static const std::vector<Area> list = {
        {"base", baseNode, applyBase},
        {"sub_stations", subStationNode, applySubStations},
        {"cameras", camerasNode, applyCameras, prepareCameras},
        {"scu", scuNode, applyScu},
        {"outputs", outputsNode, applyOutputs},
        {"sequences", sequencesNode, applySequences},
        {"sequence_masks", sequenceMasksNode, applySequenceMasks},
        {"alarm_base", alarmBaseNode, applyAlarmBase},
        {"alarm_areas", alarmAreasNode, applyAlarmAreas},
        {"alarm_reset", alarmResetNode, applyAlarmReset},
        {"detector_lines", detectorLinesNode, applyDetectorLines},
        {"alarm_mapping", alarmMappingNode, applyAlarmMapping},
        {"terminals", terminalsNode, applyTerminals},
        {"macros", macrosNode, applyMacros},
        {"display", displayNode, applyDisplay},
        {"interfaces", interfacesNode, applyInterfaces},
        {"clock", clockNode, applyClock},
    };
    return list;
}

using ByteSet = std::set<std::pair<int, int>>;  // bank, address

// Runs the document's areas on the workspace. Per area, the bytes its store writes for the
// document's values are compared with what the same store writes for the values as they stand:
// bytes that differ between the two are taken, so fields the document leaves out or does not
// change keep their bytes (also where a store would normalise a byte, a flag 5 written as 1).
// named: for a document that describes the whole set, the bytes its fields name (every byte it
// does not list as unassigned); those are also taken where the store writes them otherwise than
// the set holds them, so that a value stored in another form (a flag 5, a mapping digit A) comes
// out as the document's set has it. nullptr: only changed values are written.
bool applyAreas(Workspace& ws, const QJsonObject& doc, const OemCodePage& oem, bool lenient, const ByteSet* listed,
                QString* error) {
    // Areas the document does not have are passed over. Each of the others starts from the result
    // of the one before it, and an error leaves the workspace in a state the callers do not use.
    for (const Area& area : areas()) {
        const QJsonValue v = doc.value(QLatin1String(area.key));
        if (v.isUndefined())
            continue;
        // Brings type and counts up to date in the link, so limits that depend on them follow what
        // an earlier area stored.
        ws.refresh();
        if (area.prepare) {
            MatrixAccess prepare(ws.link());
            area.prepare(prepare, v);
        }
        // Taken after prepare, so a text memory that was just put in order is the starting point
        // of both runs and stays in the result, even though neither run's comparison shows it.
        const ParameterSet before = ws.get();
        MatrixAccess mem(ws.link());
        Apply a(lenient);
        // With a list the stores run even without a change, because the bytes they write are
        // needed for the comparison below.
        a.force = listed != nullptr;
        area.apply(mem, v, oem, a);
        if (a.failed()) {
            *error = a.error;
            return false;
        }
        if (mem.failed()) {
            // A failed access may have left part of the area written, so the images are put back.
            // The coverage run goes on with the next area, and this area's bytes then turn out as
            // not carried.
            ws.put(before);
            if (lenient)
                continue;
            *error = QStringLiteral("%1: the area cannot be written into this set (a bank it needs is missing)").arg(area.key);
            return false;
        }
        // Nothing changed and no list to compare with: the area leaves the set as it was.
        if (!a.changed && !listed) {
            ws.put(before);
            continue;
        }
        const ParameterSet changed = ws.get();
        // Without a change the forced run just made is itself the run with the values as they
        // stand, so a second one would give the same bytes.
        ParameterSet unchanged = changed;  // without a changed value both stores write the same
        if (a.changed) {
            ws.put(before);
            MatrixAccess again(ws.link());
            Apply same(true);
            // Second run from the same start, with the values switched off and the stores forced.
            // What the store does by itself then shows up in both results and cancels out.
            same.takeValues = false;
            same.force = true;
            area.apply(again, v, oem, same);
            unchanged = ws.get();
        }
        ParameterSet result = before;
        for (int b = 1; b <= 4; ++b) {
            if (!before.holds(b) || !changed.holds(b) || !unchanged.holds(b))
                continue;
            // For a flag held as 5 that the store writes as 1, both runs give 1, so without a list
            // the 5 stays. With a list the 1 is taken, unless the list names this byte, in which
            // case the 5 stays as well. The loop ends at DocumentEnd, so the bytes from there up
            // keep their value.
            for (int i = 0; i < DocumentEnd - mem::ImageBase; ++i) {
                const char c = changed.bank[b][i];
                if (c != unchanged.bank[b][i] ||
                    (listed && c != before.bank[b][i] && !listed->count({b, mem::ImageBase + i})))
                    result.bank[b][i] = c;
            }
        }
        // The merged set replaces what the stores left in the images and becomes the start of the
        // next area.
        ws.put(result);
    }
    return true;
}

}  // namespace

// --- the public functions ----------------------------------------------------------------------

namespace {

// Identifies the matrix the document came from, with the values the link read from the images. No
// area applies them; they serve the type check of an import and the mismatch warning of a diff.
DocNode matrixNode(const LinkState& link) {
    DocNode m;
    m.add(QStringLiteral("type"), DocNode::integer(link.MatrixType));
    m.add(QStringLiteral("cameras"), DocNode::integer(link.CameraCount));
    m.add(QStringLiteral("monitors"), DocNode::integer(link.MonitorCount));
    m.add(QStringLiteral("station"), DocNode::integer(link.StationNumber));
    return m;
}

// Bytes of the held banks below DocumentEnd in which a and b differ.
ByteSet differingBytes(const ParameterSet& a, const ParameterSet& b) {
    // Banks that one of the two sets lacks are not compared. The clock bytes lie outside the loop,
    // so a running clock makes no difference.
    ByteSet r;
    for (int bank = 1; bank <= 4; ++bank) {
        if (!a.holds(bank) || !b.holds(bank))
            continue;
        for (int i = 0; i < DocumentEnd - mem::ImageBase; ++i)
            if (a.bank[bank][i] != b.bank[bank][i])
                r.insert({bank, mem::ImageBase + i});
    }
    return r;
}

// The set with its bytes from DocumentEnd up (the clock) zero. Imports run on such a copy: a
// store that derives a byte below from one of them (the clock correction's copy at 0xB89B)
// then writes the same whatever clock the set holds, so a document's bytes never depend on it.
ParameterSet withoutClockBytes(ParameterSet set) {
    for (int bank = 1; bank <= 4; ++bank)
        if (set.holds(bank))
            set.bank[bank].replace(DocumentEnd - mem::ImageBase, mem::ImageSize - (DocumentEnd - mem::ImageBase),
                                   QByteArray(mem::ImageSize - (DocumentEnd - mem::ImageBase), '\0'));
    return set;
}

// Every byte below DocumentEnd of the set's held banks changed, except those in keep; the
// clock bytes zero, as an import has them.
ParameterSet complement(const ParameterSet& set, const ByteSet& keep) {
    ParameterSet s = withoutClockBytes(set);
    for (int bank = 1; bank <= 4; ++bank) {
        if (!s.holds(bank))
            continue;
        // Inverting the bits makes each of these bytes differ from the set's. A byte that is right
        // again after an import must therefore have been put there by a field.
        for (int i = 0; i < DocumentEnd - mem::ImageBase; ++i)
            if (!keep.count({bank, mem::ImageBase + i}))
                s.bank[bank][i] = static_cast<char>(~static_cast<uint8_t>(s.bank[bank][i]));
    }
    return s;
}

// Runs of unassigned bytes end at 16-byte boundaries, like the lines of a memory dump.
inline constexpr int UnassignedRunBytes = 16;

DocNode unassignedNode(const ParameterSet& set, const ByteSet& bytes) {
    DocNode list = DocNode::array();
    DocNode* run = nullptr;
    int next = -1;
    int runBank = 0;
    for (const auto& [bank, address] : bytes) {
        // The set is sorted by bank and address, so a run ends at a gap, at a new bank or at an
        // address divisible by 16. The bytes 9805 to 9812 give a run of 11 bytes at 9805 and one
        // of 3 at 9810.
        if (!run || bank != runBank || address != next || address % UnassignedRunBytes == 0) {
            run = &list.push(DocNode::object());
            run->add(QStringLiteral("bank"), DocNode::integer(bank));
            run->add(QStringLiteral("address"), DocNode::string(hex4(address)));
            run->add(QStringLiteral("hex"), DocNode::string(QString()));
            runBank = bank;
        }
        const auto b = static_cast<uint8_t>(set.bank[bank][address - mem::ImageBase]);
        // hex was added last, so back() is that member. run points into the list and is replaced
        // whenever the list grows, so it does not outlive a move of the items.
        run->members.back().second.s += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        next = address + 1;
    }
    return list;
}

// Goes by way of the written text, so the coverage run sees the very JSON a reader of the finished
// document would get.
QJsonObject toJson(const DocNode& doc) { return QJsonDocument::fromJson(writeDocument(doc)).object(); }

// The document's "unassigned" bytes into the set, and into listed (when given) the bytes they
// name; false with the entry's path when one is wrong.
bool putUnassigned(const QJsonValue& list, ParameterSet& set, QString* error, ByteSet* listed = nullptr) {
    // No such member means no bytes and is not an error, which keeps a hand-written document of a
    // few fields valid.
    if (list.isUndefined())
        return true;
    const QJsonArray runs = list.toArray();
    if (!list.isArray()) {
        *error = QStringLiteral("unassigned: must be a list");
        return false;
    }
    // Entries are put into set as they are checked, so a bad one leaves the earlier ones in place.
    // The callers pass a copy and drop it on false.
    for (qsizetype n = 0; n < runs.size(); ++n) {
        const QJsonObject run = runs[n].toObject();
        const QString path = QStringLiteral("unassigned[%1]").arg(n + 1);
        const int bank = run.value(QStringLiteral("bank")).toInt(0);
        bool okAddress = false;
        const int address = run.value(QStringLiteral("address")).toString().toInt(&okAddress, 16);
        const QString hex = run.value(QStringLiteral("hex")).toString();
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // Whole pairs of digits are required. fromHex skips characters it does not know, so the
        // count of its bytes could be trusted for the range test only together with this form.
        static const QRegularExpression hexForm(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
        if (bank < 1 || bank > 4 || !set.holds(bank)) {
            *error = path + QStringLiteral(".bank: this set has no bank %1").arg(run.value(QStringLiteral("bank")).toInt());
            return false;
        }
        // The last byte may be the one just below DocumentEnd. The clock bytes from there up
        // cannot be named, since the import puts the set's own back at the end.
        if (!okAddress || address < mem::ImageBase || !hexForm.match(hex).hasMatch() ||
            address + bytes.size() > DocumentEnd) {
            *error = path + QStringLiteral(": address and hex must name bytes between 9800 and FEFF");
            return false;
        }
        set.bank[bank].replace(address - mem::ImageBase, bytes.size(), bytes);
        if (listed)
            for (int i = 0; i < bytes.size(); ++i)
                listed->insert({bank, address + i});
    }
    return true;
}

// The face a key or step shows, after its code and option: "label" (empty where it shows a
// picture) and "picture" (0 = none).
void addFaces(DocNode& items, const KeyTexts& texts, LabelStyle style) {
    // Items without a code are passed over, and a missing option counts as 0, which is the case
    // for the keys above 32.
    for (DocNode& item : items.items) {
        const DocNode* code = item.member(QStringLiteral("code"));
        const DocNode* option = item.member(QStringLiteral("option"));
        if (!code)
            continue;
        // The style tells keyFace whether it is a key of a terminal or a step of a macro; the same
        // code and option are passed in both cases.
        const KeyFace face = keyFace(static_cast<int>(code->i), option ? static_cast<int>(option->i) : 0, texts, style);
        item.add(QStringLiteral("label"), DocNode::string(face.label));
        item.add(QStringLiteral("picture"), DocNode::integer(face.picture));
    }
}

// Goes down the finished tree to the two places where codes stand: the keys of a terminal and the
// steps of a macro. The members it adds are asked for by no apply function, so a document with
// labels imports like one without.
void addLabels(DocNode& doc, const KeyTexts& texts) {
    for (DocMember& area : doc.members) {
        if (area.first == QLatin1String("terminals")) {
            for (DocNode& terminal : area.second.items)
                for (DocMember& m : terminal.members)
                    if (m.first == QLatin1String("keys"))
                        addFaces(m.second, texts, LabelStyle::TerminalKey);
        } else if (area.first == QLatin1String("macros")) {
            for (DocMember& m : area.second.members)
                if (m.first == QLatin1String("list"))
                    for (DocNode& macro : m.second.items)
                        for (DocMember& steps : macro.members)
                            if (steps.first == QLatin1String("steps"))
                                addFaces(steps.second, texts, LabelStyle::MacroStep);
        }
    }
}

}  // namespace

DocumentResult exportDocument(const ParameterSet& set, const OemCodePage& oem, const KeyTexts* labels) {
    DocumentResult r;
    // First the named areas are made, then the rest of the bytes is found by a trial import, and
    // last the labels are added. The set itself is not changed, as the work is done on copies.
    Workspace ws(set);
    if (!ws.ok()) {
        r.error = QStringLiteral("no room for a scratch copy of the set");
        return r;
    }
    DocNode doc;
    doc.add(QStringLiteral("format"), DocNode::string(QLatin1String(DocumentFormat)));
    doc.add(QStringLiteral("version"), DocNode::integer(DocumentVersion));
    doc.add(QStringLiteral("matrix"), matrixNode(ws.link()));
    for (const Area& area : areas()) {
        ws.put(set);  // a decode that repairs (text pointers) does so on its own copy
        MatrixAccess mem(ws.link());
        DocNode node = area.make(mem, oem);
        // An area whose reading failed is left out as a whole. Its bytes are then carried by no
        // field and appear in the unassigned list, so the document still gives back the full set.
        if (!mem.failed())
            doc.add(QLatin1String(area.key), std::move(node));
    }

    // The bytes the named fields do not carry: import the named part into a set in which every
    // byte differs, and keep what did not come out as it was. The matrix type and the station
    // are no area's field; they go in first, as an import writes them first.
    const QJsonObject named = toJson(doc);
    ByteSet unassigned = {{1, mem::MatrixTypeAddr}, {1, mem::StationAddr}};
    // Each round imports into an inverted copy in which the bytes known as unassigned are right. A
    // byte that just joined them can change what a field's store does, so the test is repeated
    // until a round finds nothing new. The set of bytes can only grow, and eight rounds are the
    // limit.
    for (int round = 0; round < 8; ++round) {
        Workspace scratch(complement(set, unassigned));
        QString ignored;
        // Lenient, because in the inverted set values may be refused that fit the real one. Such a
        // field is skipped, and its bytes are found missing below.
        applyAreas(scratch, named, oem, true, &unassigned, &ignored);
        ParameterSet result = scratch.get();
        // Puts the unassigned bytes in once more after the fields, as importDocument does, so a
        // store that wrote over one of them does not count against it.
        for (const auto& [bank, address] : unassigned)
            result.bank[bank][address - mem::ImageBase] = set.bank[bank][address - mem::ImageBase];
        const ByteSet missing = differingBytes(result, set);
        const size_t before = unassigned.size();
        unassigned.insert(missing.begin(), missing.end());
        if (unassigned.size() == before)
            break;
    }
    // Built from the original set and not from a trial copy, so the hex shows the real bytes.
    doc.add(QStringLiteral("unassigned"), unassignedNode(set, unassigned));
    // The faces after the coverage run: they are no field an import writes.
    if (labels)
        addLabels(doc, *labels);
    r.doc = std::move(doc);
    r.ok = true;
    return r;
}

// Checks the frame of a document: JSON, format, version. The areas are not looked at here; a wrong
// value in them is found by importDocument.
ParsedDocument parseDocument(const QByteArray& text) {
    ParsedDocument p;
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(text, &e);
    if (e.error != QJsonParseError::NoError) {
        p.error = QStringLiteral("not a JSON document (%1 at byte %2)").arg(e.errorString()).arg(e.offset);
        return p;
    }
    p.json = d.object();
    // A JSON list or value gives an empty object, so it would fail at the format anyway; isObject
    // says so directly.
    if (!d.isObject() || p.json.value(QStringLiteral("format")).toString() != QLatin1String(DocumentFormat)) {
        p.error = QStringLiteral("format: not a \"%1\" document").arg(QLatin1String(DocumentFormat));
        return p;
    }
    if (p.json.value(QStringLiteral("version")).toInt() != DocumentVersion) {
        p.error = QStringLiteral("version: this program reads version %1").arg(DocumentVersion);
        return p;
    }
    const QJsonObject m = p.json.value(QStringLiteral("matrix")).toObject();
    // -1 marks a number that is missing or not whole, so it differs from a real count, 0 included.
    p.matrix.type = m.value(QStringLiteral("type")).toInt(-1);
    p.matrix.cameras = m.value(QStringLiteral("cameras")).toInt(-1);
    p.matrix.monitors = m.value(QStringLiteral("monitors")).toInt(-1);
    p.matrix.station = m.value(QStringLiteral("station")).toInt(-1);
    p.ok = true;
    return p;
}

ImportResult importDocument(const ParameterSet& set, const QJsonObject& doc, const OemCodePage& oem, ImportScope scope) {
    ImportResult r;
    const QJsonValue unassigned = doc.value(QStringLiteral("unassigned"));
    // The unassigned bytes go in before the fields, because the matrix type, the station and other
    // bytes that steer the stores are among them.
    ParameterSet start = set;
    ByteSet listed;
    if (!putUnassigned(unassigned, start, &r.error, &listed))
        return r;
    // The fields are applied to a copy without clock bytes, and the set's own clock bytes are put
    // back at the end.
    Workspace ws(withoutClockBytes(start));
    if (!ws.ok()) {
        r.error = QStringLiteral("no room for a scratch copy of the set");
        return r;
    }
    const QJsonValue type = doc.value(QStringLiteral("matrix")).toObject().value(QStringLiteral("type"));
    // The type is that of the set after the unassigned bytes went in. A full document brings the
    // type byte along and fits, while a document of a few fields is refused for a matrix of
    // another type.
    if (type.isDouble() && type.toInt() != ws.link().MatrixType) {
        r.error = QStringLiteral("matrix.type: the document is of type %1, the set of type %2")
                      .arg(type.toInt())
                      .arg(ws.link().MatrixType);
        return r;
    }
    // A document with an unassigned list describes the whole set, so under AsDocument its stores
    // are forced and compared with the list. Without the list just the changed values are written.
    // WholeSet demands the first in either case.
    const bool wholeSet = scope == ImportScope::WholeSet || (scope == ImportScope::AsDocument && !unassigned.isUndefined());
    if (!applyAreas(ws, doc, oem, false, wholeSet ? &listed : nullptr, &r.error))
        return r;
    // The document's bytes win over a store that writes one of them as a copy of a field (the
    // monitor count's copy in bank 3): in a set whose copy disagrees, only they give it back.
    // The fields run once more on them: a listed byte that is also a field's (a flag held as 5)
    // takes the field's new value where the document changed it.
    ParameterSet mid = ws.get();
    if (!putUnassigned(unassigned, mid, &r.error))
        return r;
    ws.put(mid);
    if (!applyAreas(ws, doc, oem, false, wholeSet ? &listed : nullptr, &r.error))
        return r;
    // The result still has zeros in the clock bytes at this point; the loop below copies them from
    // the set that was passed in.
    r.set = ws.get();
    for (int b = 1; b <= 4; ++b)
        if (r.set.holds(b) && set.holds(b))
            r.set.bank[b].replace(DocumentEnd - mem::ImageBase, mem::ImageSize - (DocumentEnd - mem::ImageBase),
                                  set.bank[b].mid(DocumentEnd - mem::ImageBase));
    r.ok = true;
    return r;
}

// Fields are matched by their path and compared by their text. A change with an empty old or new
// value means that the field exists on one side only.
std::vector<FieldChange> namedDiff(const DocNode& a, const DocNode& b) {
    const std::vector<DocField> fa = documentFields(a);
    const std::vector<DocField> fb = documentFields(b);
    // Holds pointers into fb, which is not changed afterwards, so they stay valid for the whole
    // function.
    std::map<QString, const DocField*> inB;
    for (const DocField& f : fb)
        inB[f.path] = &f;
    std::set<QString> inA;
    // By area in a's order (a change needs the area on both sides); in an area a's fields,
    // then those only b has.
    std::map<QString, std::vector<FieldChange>> byArea;
    auto note = [&byArea](const FieldChange& c) { byArea[c.area].push_back(c); };
    for (const DocField& f : fa) {
        inA.insert(f.path);
        const auto it = inB.find(f.path);
        // A field missing in b counts as a change only if b has the area at all. A document of a
        // few areas is thus not reported as having lost the others.
        if (it == inB.end()) {
            if (b.member(f.area))
                note({f.area, f.path, f.value, QString()});
        } else if (it->second->value != f.value) {
            note({f.area, f.path, f.value, it->second->value});
        }
    }
    for (const DocField& f : fb)
        if (!inA.count(f.path) && a.member(f.area))
            note({f.area, f.path, QString(), f.value});
    std::vector<FieldChange> r;
    // Puts the areas in the order of a's members, where the map alone would sort them by name.
    // Areas without changes contribute nothing.
    for (const auto& [key, v] : a.members)
        for (const FieldChange& c : byArea[key])
            r.push_back(c);
    return r;
}

// The strings are passed to one arg call, which replaces the places in a single pass, so a "%2"
// inside a camera text is not taken for a place. An empty text in a document arrives here as two
// quotes and is shown so; "(none)" stands for a missing field.
QString changeLine(const FieldChange& c) {
    const auto shown = [](const QString& v) { return v.isEmpty() ? QStringLiteral("(none)") : v; };
    return QStringLiteral("%1: %2 -> %3").arg(c.path, shown(c.oldValue), shown(c.newValue));
}

QString changeSummaryLine(int n) { return QStringLiteral("%1 fields differ").arg(n); }

namespace {

// The members of n that hold a selected path below prefix.
DocNode selectNode(const DocNode& n, const QString& prefix, const std::set<QString>& paths, bool* any) {
    // Returns the part of n that holds selected paths and reports through any whether there was
    // one. The prefix is built by the rules of collectFields, and the two have to stay alike, or
    // selected paths would not be found.
    if (n.kind == DocNode::Kind::Object) {
        DocNode r;
        const DocNode* number = n.member(QStringLiteral("number"));
        for (const auto& [key, v] : n.members) {
            if (key == QLatin1String("number"))
                continue;
            bool sub = false;
            DocNode s = selectNode(v, prefix.isEmpty() ? key : prefix + QLatin1Char('.') + key, paths, &sub);
            if (sub)
                r.add(key, std::move(s));
        }
        // The number is put back in front once something else of the item was selected, as an
        // import finds the item by it. An item with nothing selected stays empty and is dropped by
        // the caller.
        if (!r.members.empty()) {
            *any = true;
            if (number)
                r.members.insert(r.members.begin(), {QStringLiteral("number"), *number});
        }
        return r;
    }
    if (n.kind == DocNode::Kind::Array) {
        DocNode r = DocNode::array();
        // The first item decides for the list: one of plain values is identified by position, one
        // of objects by the numbers in its items.
        bool plain = !n.items.empty() && isPlain(n.items.front());
        bool anyItem = false;
        for (size_t i = 0; i < n.items.size(); ++i) {
            const DocNode& item = n.items[i];
            const DocNode* number = item.kind == DocNode::Kind::Object ? item.member(QStringLiteral("number")) : nullptr;
            const QString p = QStringLiteral("%1[%2]").arg(prefix).arg(number ? number->i : static_cast<qint64>(i) + 1);
            bool sub = false;
            DocNode s = selectNode(item, p, paths, &sub);
            anyItem = anyItem || sub;
            // A list of plain values keeps its positions: items not selected are left out only at
            // its end, so the values before a selected one are its own (they are unchanged
            // values, and an unchanged value writes nothing).
            if (sub || plain)
                r.push(sub ? std::move(s) : item);
        }
        // The size is also the position, counted from 1, of the last value left. With position 3
        // of seven weekdays selected, the values 7 to 4 are dropped and the first three remain.
        // With nothing selected the list empties.
        if (plain)
            while (!r.items.empty() && !paths.count(QStringLiteral("%1[%2]").arg(prefix).arg(r.items.size())))
                r.items.pop_back();
        *any = anyItem;
        return r;
    }
    *any = paths.count(prefix) > 0;
    // A plain value is returned in either case; the caller looks at any to decide whether to keep
    // it.
    return n;
}

}  // namespace

QJsonObject selectFields(const DocNode& doc, const std::set<QString>& paths) {
    DocNode r;
    for (const auto& [key, v] : doc.members) {
        // The header goes along whatever was selected, since parseDocument and the type check of
        // an import ask for it.
        if (key == QLatin1String("format") || key == QLatin1String("version") || key == QLatin1String("matrix")) {
            r.add(key, v);
            continue;
        }
        if (key == QLatin1String("unassigned")) {
            DocNode list = DocNode::array();
            for (const DocField& f : documentFields(doc))
                if (f.area == key && paths.count(f.path)) {
                    // Cuts the address out of the path: 11 characters are "unassigned[" and the
                    // twelfth is the closing bracket. From "unassigned[1:9800]" with its 18
                    // characters the six of "1:9800" remain.
                    const QString at = f.path.mid(11, f.path.size() - 12);  // "unassigned[B:AAAA]"
                    DocNode& run = list.push(DocNode::object());
                    run.add(QStringLiteral("bank"), DocNode::integer(at.section(QLatin1Char(':'), 0, 0).toInt()));
                    run.add(QStringLiteral("address"), DocNode::string(at.section(QLatin1Char(':'), 1)));
                    run.add(QStringLiteral("hex"), DocNode::string(f.value));
                }
            // An empty list is left out, because under ImportScope::AsDocument its mere presence
            // would make the import treat the document as one of the whole set.
            if (!list.items.empty())
                r.add(key, std::move(list));
            continue;
        }
        bool any = false;
        DocNode s = selectNode(v, key, paths, &any);
        if (any)
            r.add(key, std::move(s));
    }
    return toJson(r);
}

// Takes the header of a document that is still a tree, where parseDocument takes it from JSON. As
// there, -1 stands for a missing value.
DocMatrix documentMatrix(const DocNode& doc) {
    DocMatrix m;
    if (const DocNode* n = doc.member(QStringLiteral("matrix"))) {
        const auto at = [n](const char* key) {
            const DocNode* v = n->member(QLatin1String(key));
            return v ? static_cast<int>(v->i) : -1;
        };
        m = {at("type"), at("cameras"), at("monitors"), at("station")};
    }
    return m;
}

QString matrixMismatch(const DocMatrix& matrix, const DocMatrix& file, const QStringList& names) {
    QStringList parts;
    // The type, the number of cameras and the station are compared, in the order in which names
    // gives their labels; the number of monitors is not. An empty result means that the three
    // agree.
    const int values[3][2] = {{matrix.type, file.type}, {matrix.cameras, file.cameras}, {matrix.station, file.station}};
    for (int i = 0; i < 3; ++i)
        if (values[i][0] != values[i][1])
            parts << QStringLiteral("%1 %2 / %3").arg(names.value(i)).arg(values[i][0]).arg(values[i][1]);
    return parts.join(QStringLiteral(", "));
}

// Goes by the ending of the name alone, in upper or lower case, and does not open the file.
// Whatever else is given is read as a parameter data file.
bool isDocumentFile(const QString& path) { return path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive); }

bool readSetOrDocument(const QString& path, const ParameterSet& base, const std::vector<int>& banks,
                       const OemCodePage& oem, ParameterSet* out, QString* error) {
    // A data file holds complete banks, so its set replaces base altogether. A document is applied
    // to a copy of base, which is why base has to be the set the caller wants to compare with or
    // write to.
    if (!isDocumentFile(path)) {
        const ParameterFiles files = readParameterFiles(path, banks);
        if (!files.ok()) {
            *error = files.error;
            return false;
        }
        // Errors in the companion files are refused as well and joined in one message, so the
        // caller does not go on with a set that lacks a bank.
        if (!files.companionErrors.isEmpty()) {
            *error = files.companionErrors.join(QStringLiteral("; "));
            return false;
        }
        *out = files.set;
        return true;
    }
    QFile f(path);
    // isFile turns down a directory and a path that does not exist before the file is opened.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    // A document is text of a few hundred kilobytes at most.
    const QByteArray text = f.read(16 * 1024 * 1024 + 1);
    // One byte more than the limit was asked for above, so a file of exactly 16 MiB passes, and a
    // longer one is noticed without being read to its end.
    if (text.size() > 16 * 1024 * 1024) {
        *error = QStringLiteral("%1 is too large for a parameter document").arg(path);
        return false;
    }
    const ParsedDocument p = parseDocument(text);
    if (!p.ok) {
        *error = QStringLiteral("%1: %2").arg(path, p.error);
        return false;
    }
    // out is set after the import has succeeded; on an error the caller's set stays as it was.
    const ImportResult r = importDocument(base, p.json, oem);
    if (!r.ok) {
        *error = QStringLiteral("%1: %2").arg(path, r.error);
        return false;
    }
    *out = r.set;
    return true;
}

}  // namespace kx
