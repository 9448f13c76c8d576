// A parameter set as a document people can read: every parameter the editors know under a name
// and in the units their dialogs show, the bytes no editor names as "unassigned" hex, written as
// JSON with a fixed key order. The names and byte rules come from the editors' own load and store
// functions, run on a scratch copy of the set: decoding is the dialogs' loadX, encoding their
// storeX, so a document says and writes what the dialogs would.
#pragma once

#include "common/oem_codepage.h"
#include "persist/data_files.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <set>
#include <utility>
#include <vector>

namespace kx {

inline constexpr const char* DocumentFormat = "kx-parameter-set";
inline constexpr int DocumentVersion = 1;
// The document covers banks 1..4 from the image base up to here; the clock bytes above stay out.
inline constexpr int DocumentEnd = 0xFF00;

// A JSON value whose objects keep their keys in the order they were added.
struct DocMember;

struct DocNode {
    enum class Kind { Bool, Int, String, Array, Object };
    Kind kind = Kind::Object;
    bool b = false;
    qint64 i = 0;
    QString s;
    std::vector<DocNode> items;                       // Array
    std::vector<DocMember> members;                   // Object

    static DocNode boolean(bool v);
    static DocNode integer(qint64 v);
    static DocNode string(const QString& v);
    static DocNode array();
    static DocNode object();
    DocNode& add(const QString& key, DocNode v);  // Object: appends, returns the new member
    DocNode& push(DocNode v);                       // Array: appends, returns the new item
    const DocNode* member(const QString& key) const;
};

// A member of an object node: its key and its value (a pair would need DocNode complete).
struct DocMember {
    QString first;
    DocNode second;
};

// UTF-8 JSON, two-space indent, one member per line; an array of plain values stays on one line
// while that line is at most 100 characters.
QByteArray writeDocument(const DocNode& doc);
// The node as compact JSON text ("Tor", 12, true).
QString valueText(const DocNode& n);

// One named value of a document: its path (items named by their number, `cameras[3].text.lines[1]`)
// and its value as JSON text. The bytes no field names appear as `unassigned[BANK:ADDR]`.
struct DocField {
    QString area;  // the top-level key
    QString path;
    QString value;
};
std::vector<DocField> documentFields(const DocNode& doc);

// The matrix a document was made from.
struct DocMatrix {
    int type = 0;
    int cameras = 0;
    int monitors = 0;
    int station = 0;
};

struct DocumentResult {
    bool ok = false;
    QString error;
    DocNode doc;
};
class KeyTexts;

// The set (the banks it holds) as a document. Writes nothing anywhere. With labels (the language
// file's key texts) each terminal key and macro step also says the label it shows, or its
// picture number: read-only values that an import passes over.
DocumentResult exportDocument(const ParameterSet& set, const OemCodePage& oem, const KeyTexts* labels = nullptr);

// A document read from JSON text; error names what is wrong (not JSON, not this format).
struct ParsedDocument {
    bool ok = false;
    QString error;
    QJsonObject json;
    DocMatrix matrix;
};
ParsedDocument parseDocument(const QByteArray& text);

struct ImportResult {
    bool ok = false;
    QString error;  // a refusal names the field's path; *set is then unchanged
    ParameterSet set;
};
// Fields: only the values that differ from set's are written (a selection of fields).
// WholeSet: the document describes a whole set: every byte its fields name is written in the
// dialogs' form, so an export imported into any set of its type gives back the exported bytes.
// AsDocument: WholeSet for a document with an "unassigned" list (an export), else Fields.
enum class ImportScope { AsDocument, Fields, WholeSet };
// Writes the document's fields into a copy of set through the editors' store functions; fields
// the document leaves out keep set's bytes. The bytes from DocumentEnd up stay set's.
ImportResult importDocument(const ParameterSet& set, const QJsonObject& doc, const OemCodePage& oem,
                            ImportScope scope = ImportScope::AsDocument);

// The fields of a and b that differ (by path; a field only one of them has counts as differing
// when the other document has its area), in a's order, then b's extra ones.
struct FieldChange {
    QString area;
    QString path;
    QString oldValue;  // a's, empty when a lacks it
    QString newValue;  // b's, empty when b lacks it
};
std::vector<FieldChange> namedDiff(const DocNode& a, const DocNode& b);
// "PATH: OLD -> NEW"
QString changeLine(const FieldChange& c);
// "N fields differ"
QString changeSummaryLine(int n);

// The part of doc that holds the given paths only (the numbers of listed items and the
// document's header kept), as JSON for importDocument.
QJsonObject selectFields(const DocNode& doc, const std::set<QString>& paths);

// The matrix section of a document.
DocMatrix documentMatrix(const DocNode& doc);
// What differs between the matrix's and the file's type, camera count and station, for a
// warning line ("type 4 / 5, cameras 32 / 48"; names: the words for type, cameras and station);
// empty when they agree.
QString matrixMismatch(const DocMatrix& matrix, const DocMatrix& file,
                       const QStringList& names = {QStringLiteral("type"), QStringLiteral("cameras"), QStringLiteral("station")});

// A file that is a document (its name ends in .json, any case).
bool isDocumentFile(const QString& path);
// Reads a data file (and its companions for banks) or a document: a document is imported into
// base (the set it would be written onto). error: why the file cannot be used.
bool readSetOrDocument(const QString& path, const ParameterSet& base, const std::vector<int>& banks,
                       const OemCodePage& oem, ParameterSet* out, QString* error);

}  // namespace kx
