// What a script offers, described for the editor's trees, and the compiled form of a script.

#include "platform/pascal/PascalAst.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QMap>
#include <QtCore/QXmlStreamWriter>

namespace {

QString MemberText(const TPsMember &m) {
    // Methods and constructors carry their full header text, while a property's line is put
    // together from its parts, for example "property Items[Index: Integer]: String; default".
    if (m.K != TPsMember::Property)
        return m.Sig.Syntax;
    QString t = QStringLiteral("property ") + m.Name;
    if (!m.IndexTypes.empty())
        t += QStringLiteral("[Index: %1]").arg(m.IndexTypes.front());
    t += QStringLiteral(": ") + m.TypeName;
    if (m.IsDefault)
        t += QStringLiteral("; default");
    return t;
}

} // namespace

// Works with or without a compiled program: the host's functions, classes, variables and constants
// are listed in either case, and the script's own declarations are added when FProgram is set.
QString TPascalScript::DescriptionXml() const {
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("script"));

    w.writeStartElement(QStringLiteral("Functions"));
    // The map sorts the categories by name, while functions inside one keep their order in
    // FFunctions. It holds pointers into that list, which this const method leaves unchanged.
    // Functions without a category are gathered under "Divers".
    QMap<QString, std::vector<const TPsFunction *>> byCategory;
    for (const TPsFunction &f : FFunctions)
        byCategory[f.Category.isEmpty() ? QStringLiteral("Divers") : f.Category].push_back(&f);
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
        w.writeStartElement(QStringLiteral("Category"));
        w.writeAttribute(QStringLiteral("text"), it.key());
        for (const TPsFunction *f : it.value()) {
            w.writeStartElement(QStringLiteral("Function"));
            w.writeAttribute(QStringLiteral("text"), f->Sig.Syntax);
            w.writeAttribute(QStringLiteral("description"), f->Description);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Classes"));
    for (const auto &c : FClasses) {
        w.writeStartElement(QStringLiteral("Class"));
        w.writeAttribute(QStringLiteral("text"), c->Name());
        w.writeAttribute(QStringLiteral("ancestor"), c->AncestorName());
        for (const TPsMember &m : c->Members()) {
            w.writeStartElement(QStringLiteral("Member"));
            w.writeAttribute(QStringLiteral("text"), MemberText(m));
            // The attribute is written only for read-only members, so a reader has to take its
            // absence as writable.
            if (m.ReadOnly)
                w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("1"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Types"));
    // A selection for display and not the full list the compiler accepts: Byte and Real, for
    // instance, compile but are not shown.
    QStringList types = {QStringLiteral("Boolean"), QStringLiteral("Integer"),  QStringLiteral("Int64"),
                         QStringLiteral("Double"),  QStringLiteral("Extended"), QStringLiteral("Currency"),
                         QStringLiteral("String"),  QStringLiteral("Char"),     QStringLiteral("TDateTime"),
                         QStringLiteral("Variant")};
    if (FProgram)
        types += FProgram->DeclaredTypes;
    for (const QString &t : types) {
        w.writeStartElement(QStringLiteral("Type"));
        w.writeAttribute(QStringLiteral("text"), t);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Variables"));
    // FHostVars holds variables and constants together, so it is walked twice, here and under
    // Constants, with IsConst deciding where an entry goes.
    for (const THostVar &v : FHostVars)
        if (!v.IsConst) {
            w.writeStartElement(QStringLiteral("Variable"));
            w.writeAttribute(QStringLiteral("text"), v.Name + QStringLiteral(": ") + v.TypeName);
            w.writeEndElement();
        }
    if (FProgram)
        for (const QString &v : FProgram->DeclaredVars) {
            w.writeStartElement(QStringLiteral("Variable"));
            w.writeAttribute(QStringLiteral("text"), v);
            w.writeEndElement();
        }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Constants"));
    for (const THostVar &v : FHostVars)
        if (v.IsConst) {
            w.writeStartElement(QStringLiteral("Constant"));
            // A simple constant is shown with its value, as in "Max = 10"; an array is shown by
            // name alone.
            w.writeAttribute(QStringLiteral("text"),
                             v.Value.IsArray() ? v.Name
                                               : v.Name + QStringLiteral(" = ") + v.Value.VarToStr());
            w.writeEndElement();
        }
    if (FProgram)
        for (const QString &c : FProgram->DeclaredConsts) {
            w.writeStartElement(QStringLiteral("Constant"));
            w.writeAttribute(QStringLiteral("text"), c);
            w.writeEndElement();
        }
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The whole source after includes as tokens with their places, then the routines with their
// frames and the executable lines: enough to rebuild the same program.
QByteArray TPascalScript::CompiledCode() const {
    // Without a compiled program the result is an empty array, which a caller can tell from real
    // output, as that starts with a four-byte mark.
    QByteArray out;
    if (!FProgram)
        return out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    // The stream format is fixed so that strings, lists and numbers are encoded the same way when
    // a newer Qt writes them.
    ds.setVersion(QDataStream::Qt_6_4);
    // Raw writing adds no length in front, so the output begins with exactly these four bytes.
    ds.writeRawData("VPSC", 4);
    ds << quint32(1);
    ds << FProgram->Sources.Files;
    // The count precedes the tokens so that a reader knows where they end. Fields have no tags, so
    // order and widths are part of the format, and since Kind is stored as a number, reordering
    // TPsTok would change what stored tokens mean.
    ds << quint32(FProgram->Tokens.size());
    for (const TPsToken &t : FProgram->Tokens)
        ds << quint8(t.Kind) << qint32(t.Pos.Line) << qint32(t.Pos.Col) << qint32(t.Pos.File) << t.Text
           << qint64(t.Int) << t.Float;
    ds << qint32(FProgram->GlobalCount) << quint32(FProgram->Routines.size());
    // Routine bodies are not written separately, as their text is already among the tokens.
    for (const auto &r : FProgram->Routines)
        ds << r->Header << qint32(r->Level) << qint32(r->FrameSize);
    QList<int> lines(FProgram->Lines.cbegin(), FProgram->Lines.cend());
    // Sorting makes the line list independent of the order in which Lines is walked.
    std::sort(lines.begin(), lines.end());
    ds << lines << qint32(FProgram->Statements);
    return out;
}
