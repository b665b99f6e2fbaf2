/*
 * Keeps a report as a tree of owned nodes under one root and moves it to and from XML. Properties
 * are texts in an ordered list, and numbers and flags are converted on the way in and out of it.
 * Saving writes the report's own fields, then the children of the root recursively, so the root
 * node itself is not stored. Loading fills a separate report and hands its content over once the
 * whole input has been accepted. The file and byte variants only open a device and pass it to the
 * two stream methods.
 */
#include "platform/report/ReportModel.h"

#include "platform/Exception.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace RptKind {
bool IsBand(const QString &AKind) {
    // Built at the first call and kept. The comparison respects case, so "masterdata" is not a
    // band.
    static const QStringList bands{ReportTitle,  ReportSummary, PageHeader, PageFooter,
                                   ColumnHeader, ColumnFooter,  MasterData, DetailData,
                                   GroupHeader,  GroupFooter,   Footer};
    return bands.contains(AKind);
}
bool IsDataBand(const QString &AKind) {
    return AKind == MasterData || AKind == DetailData;
}
} // namespace RptKind

// ---- TRptObject ----

QString TRptObject::Prop(const QString &AName, const QString &ADefault) const {
    // A linear search in the order of setting. A property set to an empty text is found and
    // answers that empty text, not ADefault; HasProp tells the two cases apart.
    for (const auto &p : FProps)
        if (p.first == AName)
            return p.second;
    return ADefault;
}

bool TRptObject::HasProp(const QString &AName) const {
    for (const auto &p : FProps)
        if (p.first == AName)
            return true;
    return false;
}

// Changes the value in place when the name exists, so a property keeps its first position and the
// saved attribute order does not move. Names are compared with case. The two reserved names are
// refused because WriteObject writes them itself, and an XML element cannot carry the same
// attribute twice.
void TRptObject::SetProp(const QString &AName, const QString &AValue) {
    // "kind" and "name" are the node's own attributes in the stored form.
    if (AName == QLatin1String("kind") || AName == QLatin1String("name"))
        throw Exception(QStringLiteral("Propriété réservée : %1").arg(AName));
    for (auto &p : FProps)
        if (p.first == AName) {
            p.second = AValue;
            return;
        }
    FProps.append({AName, AValue});
}

double TRptObject::Num(const QString &AName, double ADefault) const {
    bool ok = false;
    // A missing property reads as an empty text, which does not convert, so it takes the same path
    // to ADefault as a malformed number. The conversion ignores the locale: "12.5" gives 12.5,
    // while "12,5" gives the default.
    double v = Prop(AName).toDouble(&ok);
    return ok ? v : ADefault;
}

void TRptObject::SetNum(const QString &AName, double AValue) {
    // Fifteen significant digits keep the text short and stable: 210 is stored as "210" and 0.1 as
    // "0.1", without the binary tail that 17 digits would show.
    SetProp(AName, QString::number(AValue, 'g', 15));
}

bool TRptObject::Flag(const QString &AName, bool ADefault) const {
    // ADefault serves only when the property is absent. Once it is present, any text but "1" is
    // false: "true" reads as false even with a default of true.
    if (!HasProp(AName))
        return ADefault;
    return Prop(AName) == QLatin1String("1");
}

void TRptObject::SetFlag(const QString &AName, bool AValue) {
    SetProp(AName, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

TRptObject &TRptObject::Add(const QString &AKind, const QString &AName) {
    return Add(std::make_unique<TRptObject>(AKind, AName));
}

// Takes ownership of AChild, which must not be null, and sets its parent link. The answered
// reference survives later additions, since the vector moves its pointers and not the nodes they
// own.
TRptObject &TRptObject::Add(std::unique_ptr<TRptObject> AChild) {
    AChild->FParent = this;
    FChildren.push_back(std::move(AChild));
    return *FChildren.back();
}

// Each child removed is destroyed with its whole subtree, so pointers to those nodes obtained
// earlier from Find, Walk or Pages dangle afterwards. The remaining children keep their order.
void TRptObject::RemoveChildren(const std::function<bool(const TRptObject &)> &APred) {
    std::erase_if(FChildren, [&](const std::unique_ptr<TRptObject> &c) { return APred(*c); });
}

TRptObject *TRptObject::Find(const QString &AName) {
    // An empty name matches nothing, otherwise a search for it would answer the first unnamed
    // node. The node itself is tested before its children, and each child's subtree is exhausted
    // before the next sibling, so with duplicate names the first in document order wins.
    if (!AName.isEmpty() && FName.compare(AName, Qt::CaseInsensitive) == 0)
        return this;
    for (auto &c : FChildren)
        if (TRptObject *f = c->Find(AName))
            return f;
    return nullptr;
}

void TRptObject::Walk(const std::function<void(TRptObject &)> &AVisit) {
    // AVisit must not add or remove siblings of the node it receives, as that would invalidate
    // this loop over the vector. Adding children to the visited node itself is possible: they are
    // walked right after the visit.
    for (auto &c : FChildren) {
        AVisit(*c);
        c->Walk(AVisit);
    }
}

// A deep copy that shares no node with the source. Going through Add gives each copied child its
// new parent; the copy answered has none until it is added somewhere.
std::unique_ptr<TRptObject> TRptObject::Clone() const {
    auto o = std::make_unique<TRptObject>(FKind, FName);
    o->FProps = FProps;
    for (const auto &c : FChildren)
        o->Add(c->Clone());
    return o;
}

// ---- TRptReport ----

TRptReport::TRptReport() : FRoot(std::make_unique<TRptObject>(QStringLiteral("Report"), QString())) {}
TRptReport::~TRptReport() = default;

// The defaults are ordinary properties, so a caller replaces them with SetNum and they are saved
// like the others, in the order set here.
TRptObject &TRptReport::AddPage(const QString &AName) {
    TRptObject &p = FRoot->Add(RptKind::Page, AName);
    // A4 portrait with 10 mm margins unless the caller says otherwise.
    p.SetNum(QStringLiteral("PaperWidth"), 210);
    p.SetNum(QStringLiteral("PaperHeight"), 297);
    for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        p.SetNum(QString::fromLatin1(m), 10);
    return p;
}

TRptObject &TRptReport::AddDataPage(const QString &AName) {
    return FRoot->Add(RptKind::DataPage, AName);
}

// Looks at the direct children of the root only. The pointers are not owned by the caller and stay
// valid until their node is removed or the tree is replaced by Clear or a load.
std::vector<TRptObject *> TRptReport::Pages(const QString &AKind) const {
    std::vector<TRptObject *> r;
    for (const auto &c : FRoot->Children())
        if (c->Kind() == AKind)
            r.push_back(c.get());
    return r;
}

bool TRptReport::HasVariable(const QString &AName) const {
    for (const auto &v : Variables)
        if (v.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TRptReport::Variable(const QString &AName) const {
    for (const auto &v : Variables)
        if (v.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return v.Value;
    return {};
}

// An existing variable keeps its position and the spelling of its first setting: after "Total",
// setting "TOTAL" changes the value of "Total" and adds nothing.
void TRptReport::SetVariable(const QString &AName, const QString &AValue) {
    for (auto &v : Variables)
        if (v.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            v.Value = AValue;
            return;
        }
    Variables.push_back({AName, AValue});
}

std::vector<TRptObject *> TRptReport::Queries() const {
    std::vector<TRptObject *> r;
    for (TRptObject *page : Pages(RptKind::DataPage))
        page->Walk([&](TRptObject &o) {
            // The presence of the property decides, not its content or the node's kind, so a query
            // whose SQL is still empty is listed too. The page itself is not tested, since Walk
            // starts with its children.
            if (o.HasProp(QStringLiteral("SQL")))
                r.push_back(&o);
        });
    return r;
}

// Reads the direct children of the query, in order, into independent copies: changing an answered
// TRptParam does not change the tree. A missing property gives an empty text.
std::vector<TRptParam> TRptReport::Params(const TRptObject &AQuery) {
    std::vector<TRptParam> r;
    for (const auto &c : AQuery.Children())
        if (c->Kind() == RptKind::Parameter)
            r.push_back(
                {c->Name(), c->Prop(QStringLiteral("Expression")), c->Prop(QStringLiteral("DataType"))});
    return r;
}

// Appends without looking for the name, so adding the same parameter twice leaves two nodes, and
// Params answers both.
void TRptReport::AddParam(TRptObject &AQuery, const TRptParam &AParam) {
    TRptObject &p = AQuery.Add(RptKind::Parameter, AParam.Name);
    p.SetProp(QStringLiteral("Expression"), AParam.Expression);
    p.SetProp(QStringLiteral("DataType"), AParam.DataType);
}

// Gives the report a new empty root, which destroys the former nodes and leaves pointers to them
// dangling. FileName is kept.
void TRptReport::Clear() {
    Name.clear();
    Description.clear();
    TwoPasses = false;
    Script.clear();
    Variables.clear();
    FRoot = std::make_unique<TRptObject>(QStringLiteral("Report"), QString());
}

QString TRptReport::FormatNonReconnu() {
    return QStringLiteral(
        "Format de rapport non reconnu : ce modèle doit être recréé dans le concepteur d'états.");
}

// ---- stored format: <kvreport version="1">, UTF-8 ----

namespace {
const QString KRoot = QStringLiteral("kvreport");
const QString KVersion = QStringLiteral("1");

// The attributes must all be written before the first child, because the writer closes the start
// tag as soon as a nested element begins. The children follow in their list order, which
// ReadObject restores by appending.
void WriteObject(QXmlStreamWriter &w, const TRptObject &o) {
    w.writeStartElement(QStringLiteral("object"));
    w.writeAttribute(QStringLiteral("kind"), o.Kind());
    w.writeAttribute(QStringLiteral("name"), o.Name());
    for (const auto &p : o.Props())
        w.writeAttribute(p.first, p.second);
    for (const auto &c : o.Children())
        WriteObject(w, *c);
    w.writeEndElement();
}

[[noreturn]] void Refuse() {
    throw Exception(TRptReport::FormatNonReconnu());
}

// Objects nest a few levels in any real report (page, band, object, parameter); a file nesting
// deeper is damaged or hostile, and reading, writing and walking it all recurse.
constexpr int MaxObjectDepth = 64;

// Expects the reader on the start tag of an object and leaves it on the matching end tag, which
// lets the caller's loop go on with the next sibling. Pages come in at depth 1, so 64 nested
// levels are read and the 65th is refused before its node is created.
void ReadObject(QXmlStreamReader &r, TRptObject &AParent, int ADepth) {
    if (ADepth > MaxObjectDepth)
        throw Exception(
            QStringLiteral("Rapport illisible : plus de %1 niveaux d'objets imbriqués.").arg(MaxObjectDepth));
    // Taken before reading further, because the reader's attributes are those of the current
    // element and are gone at the next one.
    const auto attrs = r.attributes();
    auto o = std::make_unique<TRptObject>(attrs.value(QStringLiteral("kind")).toString(),
                                          attrs.value(QStringLiteral("name")).toString());
    // The kind is compulsory, whereas a missing name just reads as empty.
    if (o->Kind().isEmpty())
        Refuse();
    for (const auto &a : attrs) {
        const QString n = a.qualifiedName().toString();
        if (n != QLatin1String("kind") && n != QLatin1String("name"))
            o->SetProp(n, a.value().toString());
    }
    TRptObject &added = AParent.Add(std::move(o));
    // This loop also ends when the XML is malformed, as readNextStartElement then answers false.
    // The recursion unwinds without a check of its own, and LoadFromStream tests hasError once at
    // the end.
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("object"))
            Refuse();
        ReadObject(r, added, ADepth + 1);
    }
}
} // namespace

void TRptReport::SaveToStream(QIODevice &AStream) const {
    QXmlStreamWriter w(&AStream);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(KRoot);
    w.writeAttribute(QStringLiteral("version"), KVersion);
    w.writeAttribute(QStringLiteral("name"), Name);
    w.writeAttribute(QStringLiteral("description"), Description);
    w.writeAttribute(QStringLiteral("twopasses"), TwoPasses ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("variables"));
    for (const auto &v : Variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.Name);
        w.writeAttribute(QStringLiteral("value"), v.Value);
    }
    w.writeEndElement();
    // The script as an attribute: attribute values keep every character, line ends included.
    w.writeEmptyElement(QStringLiteral("script"));
    w.writeAttribute(QStringLiteral("text"), Script);
    for (const auto &c : FRoot->Children())
        WriteObject(w, *c);
    w.writeEndElement();
    w.writeEndDocument();
    // The writer remembers a failed write, so one test after the last element covers all the
    // writes above.
    if (w.hasError())
        throw Exception(QStringLiteral("Écriture du rapport impossible : %1").arg(AStream.errorString()));
}

void TRptReport::LoadFromStream(QIODevice &AStream) {
    // All reading goes into this local report. An exception anywhere below destroys it and leaves
    // the current report unchanged.
    TRptReport loaded;
    QXmlStreamReader r(&AStream);
    // The version is compared as text, so only exactly "1" is accepted; "1.0" is refused.
    if (!r.readNextStartElement() || r.name() != KRoot ||
        r.attributes().value(QStringLiteral("version")) != KVersion)
        Refuse();
    loaded.Name = r.attributes().value(QStringLiteral("name")).toString();
    loaded.Description = r.attributes().value(QStringLiteral("description")).toString();
    loaded.TwoPasses = r.attributes().value(QStringLiteral("twopasses")) == QLatin1String("1");
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("variables")) {
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("variable"))
                    Refuse();
                // Appended directly, without SetVariable, which keeps the stored order and
                // spelling. Should two names differ only in case, Variable answers the first.
                loaded.Variables.push_back({r.attributes().value(QStringLiteral("name")).toString(),
                                            r.attributes().value(QStringLiteral("value")).toString()});
                // Moves to the end tag of the variable. Without it the inner loop would take that
                // end tag for the end of the list.
                r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("script")) {
            loaded.Script = r.attributes().value(QStringLiteral("text")).toString();
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("object")) {
            ReadObject(r, *loaded.FRoot, 1);
        } else
            Refuse();
    }
    // The loops above stop in the same way at a proper end and at an error, so this is where
    // truncated or malformed XML is told apart from a complete report.
    if (r.hasError())
        Refuse();
    // Nothing may follow the root element.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() ||
            (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError))
            Refuse();
    }
    // From here on nothing is refused, so the report changes as a whole. Replacing the root
    // destroys the former tree, and FileName is left to the caller.
    Name = std::move(loaded.Name);
    Description = std::move(loaded.Description);
    TwoPasses = loaded.TwoPasses;
    Script = std::move(loaded.Script);
    Variables = std::move(loaded.Variables);
    FRoot = std::move(loaded.FRoot);
}

void TRptReport::LoadFromBytes(const QByteArray &ABytes) {
    // QBuffer wants a pointer to a modifiable array, which the const parameter cannot give. The
    // copy shares its data, so it costs little.
    QByteArray copy(ABytes);
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    LoadFromStream(b);
}

QByteArray TRptReport::SaveToBytes() const {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    SaveToStream(b);
    return out;
}

void TRptReport::LoadFromFile(const QString &AFileName) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible d'ouvrir le rapport « %1 » : %2").arg(AFileName, f.errorString()));
    LoadFromStream(f);
}

void TRptReport::SaveToFile(const QString &AFileName) const {
    // QSaveFile writes to a temporary file and replaces the target at commit. If SaveToStream
    // throws, commit is not reached and a report already there stays intact.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Impossible d'enregistrer le rapport « %1 » : %2")
                            .arg(AFileName, f.errorString()));
    SaveToStream(f);
    if (!f.commit())
        throw Exception(QStringLiteral("Impossible d'enregistrer le rapport « %1 » : %2")
                            .arg(AFileName, f.errorString()));
}
