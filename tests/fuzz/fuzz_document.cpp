// Parameter documents.
// Text: any bytes are read as a document or refused with a reason, never a crash.
// Values: the export of a set with some of its values replaced (other numbers, texts, flags,
// null, removed) is either refused, with the field's path and no set, or imported; a set it
// imports exports again into a document that, imported into a set of the same type holding
// other bytes, gives back that set byte for byte below 0xFF00, and imported into the set
// itself changes nothing.
#include "document/parameter_document.h"
#include "link/memory_map.h"
#include "tests/fuzz/fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

using namespace kxfuzz;

namespace {

constexpr int Base = kx::mem::ImageBase;

int typeOf(uint8_t b) {
    static const int types[] = {0, 4, 5};
    return types[b % 3];
}

// Zero bytes with a type and counts: every byte in the form the dialogs store.
kx::ParameterSet plainSet(int type) {
    kx::ParameterSet s;
    for (int b = 1; b <= (type >= 4 ? 4 : 1); ++b)
        s.bank[b] = QByteArray(kx::mem::ImageSize, '\0');
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    s.bank[1][kx::mem::CameraCountAddr - Base] = 16;
    s.bank[1][kx::mem::MonitorCountAddr - Base] = 8;
    return s;
}

// A set of the type whose bytes follow a pattern of the input's seed (most in no form a
// dialog stores).
kx::ParameterSet otherSet(int type, uint32_t seed) {
    kx::ParameterSet s = plainSet(type);
    for (int b = 1; b <= 4; ++b) {
        if (!s.holds(b))
            continue;
        for (char& c : s.bank[b]) {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 24);
        }
    }
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    return s;
}

const kx::OemCodePage& oem() {
    static const kx::OemCodePage page(850);
    return page;
}

QJsonObject jsonOf(const kx::DocNode& doc) { return QJsonDocument::fromJson(kx::writeDocument(doc)).object(); }

// The export of the plain set of a type, made once per type.
const QJsonObject& plainDocument(int type) {
    static std::map<int, QJsonObject> docs;
    auto it = docs.find(type);
    if (it == docs.end()) {
        const kx::DocumentResult r = kx::exportDocument(plainSet(type), oem());
        FUZZ_CHECK(r.ok, "the export of a plain set fails: %s", qPrintable(r.error));
        it = docs.emplace(type, jsonOf(r.doc)).first;
    }
    return it->second;
}

int leafCount(const QJsonValue& v) {
    if (v.isObject()) {
        int n = 0;
        for (const QJsonValue& m : v.toObject())
            n += leafCount(m);
        return n;
    }
    if (v.isArray()) {
        int n = 0;
        for (const QJsonValue& m : v.toArray())
            n += leafCount(m);
        return n;
    }
    return 1;
}

// What the leaf numbered `index` (depth first) becomes; remove: taken out of its object or list.
struct Change {
    QJsonValue value;
    bool remove = false;
};

QJsonValue changed(const QJsonValue& v, int& index, const Change& c, bool* removeMe) {
    if (!v.isObject() && !v.isArray()) {
        if (index-- != 0)
            return v;
        *removeMe = c.remove;
        return c.value;
    }
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        for (const QString& key : o.keys()) {
            if (index < 0)
                break;
            bool remove = false;
            const QJsonValue n = changed(o.value(key), index, c, &remove);
            if (remove)
                o.remove(key);
            else
                o.insert(key, n);
        }
        return o;
    }
    QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size() && index >= 0; ++i) {
        bool remove = false;
        const QJsonValue n = changed(a[i], index, c, &remove);
        if (remove)
            a.removeAt(i--);
        else
            a[i] = n;
    }
    return a;
}

Change changeOf(Input& in) {
    Change c;
    switch (in.byte() % 8) {
    case 0: c.value = in.u16() - 32768; break;
    case 1: c.value = in.byte(); break;
    case 2: c.value = in.flag(); break;
    case 3: c.value = QString::fromUtf8(in.chunk()); break;
    case 4: c.value = QJsonValue(QJsonValue::Null); break;
    case 5: c.remove = true; break;
    case 6: c.value = in.byte() + 0.5; break;
    default: c.value = 1e12 * (in.byte() + 1); break;
    }
    return c;
}

void checkImport(const kx::ParameterSet& target, const QJsonObject& doc, bool roundTrip, uint32_t seed) {
    const kx::ImportResult r = kx::importDocument(target, doc, oem());
    if (!r.ok) {
        FUZZ_CHECK(!r.error.isEmpty(), "a refusal without a reason");
        FUZZ_CHECK(!r.set.holds(1), "a refused document still gives a set: %s", qPrintable(r.error));
        return;
    }
    for (int b = 1; b <= 4; ++b) {
        FUZZ_CHECK(r.set.holds(b) == target.holds(b), "bank %d held by one side only", b);
        if (target.holds(b))
            FUZZ_CHECK(r.set.bank[b].mid(kx::DocumentEnd - Base) == target.bank[b].mid(kx::DocumentEnd - Base),
                       "bank %d changed from 0xFF00 up", b);
    }
    if (!roundTrip)
        return;
    const kx::DocumentResult exported = kx::exportDocument(r.set, oem());
    FUZZ_CHECK(exported.ok, "an imported set does not export: %s", qPrintable(exported.error));
    const QJsonObject again = jsonOf(exported.doc);
    const int type = static_cast<uint8_t>(r.set.bank[1][kx::mem::MatrixTypeAddr - Base]);
    for (const kx::ParameterSet& into : {otherSet(type, seed), r.set}) {
        const kx::ImportResult back = kx::importDocument(into, again, oem());
        FUZZ_CHECK(back.ok, "the export of an imported set is refused: %s", qPrintable(back.error));
        for (int b = 1; b <= 4; ++b) {
            if (!r.set.holds(b))
                continue;
            for (int i = 0; i < kx::DocumentEnd - Base; ++i)
                FUZZ_CHECK(back.set.bank[b][i] == r.set.bank[b][i], "round trip: bank %d byte %04X is %02X, not %02X", b,
                           Base + i, static_cast<uint8_t>(back.set.bank[b][i]), static_cast<uint8_t>(r.set.bank[b][i]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t mode = in.byte();
    if (mode & 1) {
        // The rest as the text of a document.
        const kx::ParsedDocument p = kx::parseDocument(in.rest());
        if (!p.ok) {
            FUZZ_CHECK(!p.error.isEmpty(), "a text refused without a reason");
            return 0;
        }
        const int type = p.matrix.type == 4 || p.matrix.type == 5 ? p.matrix.type : 0;
        checkImport(plainSet(type), p.json, (mode & 2) != 0, mode);
        return 0;
    }
    const int type = typeOf(in.byte());
    QJsonObject doc = plainDocument(type);
    const int changes = in.byte() % 8;
    for (int n = 0; n < changes; ++n) {
        // An area, then one of its values.
        const QStringList keys = doc.keys();
        if (keys.isEmpty())
            break;
        const QString key = keys[in.byte() % keys.size()];
        const QJsonValue area = doc.value(key);
        int index = in.u16() % std::max(1, leafCount(area));
        const Change c = changeOf(in);
        bool remove = false;
        const QJsonValue v = changed(area, index, c, &remove);
        if (remove)
            doc.remove(key);
        else
            doc.insert(key, v);
    }
    const bool roundTrip = (mode & 2) != 0;
    const uint32_t seed = in.byte();
    const kx::ParameterSet target = (mode & 4) ? otherSet(type, seed) : plainSet(type);
    checkImport(target, doc, roundTrip, seed);
    return 0;
}
