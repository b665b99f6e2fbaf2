// Classes of the language's library: TObject, TPersistent, TStrings, TStringList, TIniFile and
// Exception with its usual descendants.

#include "platform/FileErrors.h"
#include "platform/FormatFloat.h"
#include "platform/IniFile.h"
#include "platform/pascal/PascalLibrary.h"
#include "platform/pascal/PascalNodes.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

namespace {

// The instance behind a plain TObject or TPersistent. It holds no data; it gives the script object
// a pointer to own and delete.
struct TPlainObject {};

// Common end of the dispatchers for a name they have no branch for. Being noreturn, it lets a
// lambda that must return a TPsValue end here without a return statement.
[[noreturn]] void Unknown(const TPsCall &c) {
    throw EPascalError(QStringLiteral("Membre inconnu de %1 : %2").arg(c.Class->Name(), c.Name));
}

// Instance is an untyped pointer, so this cast checks nothing: it holds only for objects built
// around a TPsStrings, as the TStringList constructor and PsStringsValue do.
TPsStrings *List(const TPsCall &c) {
    return static_cast<TPsStrings *>(c.Instance);
}

// Returns the index it was given, so a call can stand inside the subscript it protects. The test
// is made on the 64-bit value, before callers convert it to qsizetype. With an empty list any
// index raises.
int64_t CheckIndex(const TPsStrings *l, int64_t i) {
    if (i < 0 || i >= l->Lines.size())
        throw EPascalError(QStringLiteral("Indice de liste hors limites (%1)").arg(i),
                           QStringLiteral("EStringListError"));
    return i;
}

// The one place where the case rule is chosen, so that searching, sorting and the duplicate test
// agree on which lines are equal.
Qt::CaseSensitivity Cs(const TPsStrings *l) {
    return l->CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Scans from the start even when the list is sorted, and gives the first equal line, or -1.
int64_t IndexOf(const TPsStrings *l, const QString &s) {
    for (qsizetype k = 0; k < l->Lines.size(); ++k)
        if (QString::compare(l->Lines[k], s, Cs(l)) == 0)
            return k;
    return -1;
}

// The name ends at the first '=': "a=b=c" gives "a". A line without '=' has no name and gives an
// empty string.
QString NameOf(const QString &line) {
    const qsizetype k = line.indexOf(QLatin1Char('='));
    return k < 0 ? QString() : line.left(k);
}

// Lines without '=' are passed over, not taken as having an empty name: searching for an empty
// name finds "=x" but not "abc".
int64_t IndexOfName(const TPsStrings *l, const QString &name) {
    for (qsizetype k = 0; k < l->Lines.size(); ++k) {
        const qsizetype eq = l->Lines[k].indexOf(QLatin1Char('='));
        if (eq >= 0 && QString::compare(l->Lines[k].left(eq), name, Cs(l)) == 0)
            return k;
    }
    return -1;
}

// The sort is stable, so lines that compare equal, such as "b" and "B" when case is ignored, keep
// their relative order. The comparison goes by character code, not by the user's locale: "é" comes
// after "z".
void SortList(TPsStrings *l) {
    std::stable_sort(l->Lines.begin(), l->Lines.end(),
                     [&](const QString &a, const QString &b) { return QString::compare(a, b, Cs(l)) < 0; });
}

// Adds a line by the list's own rules and returns its index. An unsorted list takes it at the end
// and does not look at Duplicates. A sorted one takes it before the first line that is not
// smaller: "b" added to "a", "c" stops at k = 1 and is inserted there. This relies on the lines
// already being in order under the current case rule.
int64_t AddLine(TPsStrings *l, const QString &s) {
    if (!l->Sorted) {
        l->Lines.append(s);
        return l->Lines.size() - 1;
    }
    qsizetype k = 0;
    while (k < l->Lines.size() && QString::compare(l->Lines[k], s, Cs(l)) < 0)
        ++k;
    // An equal line can only be at k, since the scan stopped at the first line not smaller. With 0
    // the line already there wins: adding "AB" to a list holding "Ab", case ignored, returns 0 and
    // leaves "Ab". With 2 it raises before the list changes. Other values fall through, and the
    // new line goes in front of its equals.
    if (k < l->Lines.size() && QString::compare(l->Lines[k], s, Cs(l)) == 0) {
        if (l->Duplicates == 0)
            return k;
        if (l->Duplicates == 2)
            throw EPascalError(QStringLiteral("Les doublons ne sont pas admis dans cette liste"),
                               QStringLiteral("EStringListError"));
    }
    l->Lines.insert(k, s);
    return k;
}

// The last line gets a line break too. That keeps an empty list (no text) apart from a list with
// one empty line (a single break), and SetText can read both back.
QString TextOf(const TPsStrings *l) {
    QString out;
    for (const QString &s : l->Lines)
        out += s + QStringLiteral("\r\n");
    return out;
}

// Replaces the lines with those of a text, whichever of the three line break styles it uses, even
// mixed.
void SetText(TPsStrings *l, const QString &t) {
    l->Lines.clear();
    QString s = t;
    // CR LF pairs must be turned first. If single CRs were replaced before them, each pair would
    // become two breaks and add an empty line after each real one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final break ends the last line and does not start another: "a\n" gives one line, while
    // "a\n\n" gives "a" and an empty line.
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    // The test is on t, not on the shortened s. A text made of one break leaves s empty but still
    // stands for one empty line; without this return, an empty text would also give one, because
    // split returns one part for an empty string.
    if (t.isEmpty())
        return;
    // Going through AddLine keeps a sorted list in order and applies its duplicate rule to loaded
    // text.
    for (const QString &line : s.split(QLatin1Char('\n')))
        AddLine(l, line);
}

// Joins the lines with the delimiter, quoting those that SetDelimited would otherwise split or
// misread. With a comma and not strict, the lines "a b" and "c" give "a b",c with the quotes
// around the first item kept in the result.
QString DelimitedOf(const TPsStrings *l, QChar delim, QChar quote, bool strict) {
    QStringList parts;
    for (const QString &s : l->Lines) {
        bool needs = s.isEmpty() && l->Lines.size() > 1 ? false : false;
        // Blanks and control characters call for quotes only when not strict, because only then
        // does SetDelimited treat them as separators.
        for (const QChar c : s)
            if (c == delim || c == quote || (!strict && c <= QLatin1Char(' ')))
                needs = true;
        if (needs) {
            QString q = s;
            // A quote inside the line is doubled, so that the reader can tell it from the closing
            // one.
            q.replace(quote, QString(2, quote));
            parts << quote + q + quote;
        } else {
            parts << s;
        }
    }
    return parts.join(delim);
}

// Splits a delimited text into lines. Outside quotes an item ends at the delimiter or, when not
// strict, also at a blank or control character: "a b,c" gives three items when not strict, and "a
// b" and "c" when strict. Each pass reads one item and then the separator behind it, so two
// delimiters in a row give an empty item between them.
void SetDelimited(TPsStrings *l, const QString &t, QChar delim, QChar quote, bool strict) {
    l->Lines.clear();
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto sep = [&](QChar c) { return c == delim || (!strict && c <= QLatin1Char(' ')); };
    // Leading blanks go first; otherwise the loop would meet a separator at once and add an empty
    // first item. A text of blanks alone then gives no item.
    if (!strict)
        while (i < n && t[i] <= QLatin1Char(' '))
            ++i;
    while (i < n) {
        QString item;
        if (t[i] == quote) {
            ++i;
            while (i < n) {
                if (t[i] == quote) {
                    // A doubled quote inside quotes stands for one quote character, and the item
                    // goes on. A single one closes it. If none closes it, the item runs to the end
                    // of the text, separators included.
                    if (i + 1 < n && t[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += t[i++];
            }
            // Text stuck to the closing quote still belongs to the item, up to the next separator:
            // "a"b,c gives ab and c.
            while (i < n && !sep(t[i]))
                item += t[i++];
        } else {
            while (i < n && !sep(t[i]))
                item += t[i++];
        }
        AddLine(l, item);
        // Blanks after an item are skipped, but not the delimiter, which may itself be a blank
        // such as a tab. If it were swallowed here, the step below could not see it, and an empty
        // item at the end would be lost.
        if (!strict)
            while (i < n && t[i] <= QLatin1Char(' ') && t[i] != delim)
                ++i;
        if (i < n && t[i] == delim) {
            ++i;
            if (!strict)
                while (i < n && t[i] <= QLatin1Char(' '))
                    ++i;
            // A delimiter at the very end announces one more item, which the loop would not reach:
            // "a," gives "a" and an empty line.
            if (i >= n)
                AddLine(l, QString());
        }
    }
}

// Reads a whole file as text, taking it as UTF-8 and, if that fails, as Latin-1. A file that
// cannot be opened raises EFOpenError.
QString ReadText(const QString &AFile) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(AFile, f.errorString()));
    const QByteArray bytes = f.readAll();
    // Stateless makes a sequence cut off at the end of the data count as an error. Otherwise the
    // decoder would hold it back for a next call, and a Latin-1 file ending in an accented letter
    // could pass as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // The whole file is decoded again, not just the part that failed. Latin-1 has a character for
    // every byte, so this pass cannot fail.
    if (utf8.hasError()) // an 8-bit file of a Windows workstation
        text = QStringDecoder(QStringDecoder::Latin1)(bytes);
    // A byte order mark left in front would become part of the first line, and a search for that
    // line or its name would miss it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
// leaves an existing file as it was. The conditions run in order: commit is reached only after a
// successful open and write. The text is written as UTF-8.
void WriteText(const QString &AFile, const QString &AText) {
    QSaveFile f(AFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(AText.toUtf8()) < 0 || !f.commit())
        throw EFCreateError(
            QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(AFile, f.errorString()));
}

// Answers the members of TStrings and TStringList alike. Names are compared with upper-case
// literals, so c.Name must come in upper case. A property arrives under one name for reading and
// writing, and c.K tells which; a write answers an unassigned value. A name without a branch ends
// in Unknown.
TPsValue StringsDispatch(TPsCall &c) {
    TPsStrings *l = List(c);
    const QString &n = c.Name;
    const bool get = c.K == TPsCall::GetProperty;
    const bool set = c.K == TPsCall::SetProperty;
    if (n == QLatin1String("ADD") || n == QLatin1String("APPEND"))
        return TPsValue(AddLine(l, c.Str(0)));
    if (n == QLatin1String("CLEAR")) {
        l->Lines.clear();
        return TPsValue();
    }
    if (n == QLatin1String("DELETE")) {
        l->Lines.removeAt(qsizetype(CheckIndex(l, c.Int(0))));
        return TPsValue();
    }
    if (n == QLatin1String("INSERT")) {
        const int64_t i = c.Int(0);
        // Insert also accepts the index just past the last line, which CheckIndex would refuse, so
        // CheckIndex is called only for an index already known to be bad, to raise the usual
        // error.
        if (i < 0 || i > l->Lines.size())
            CheckIndex(l, i);
        l->Lines.insert(qsizetype(i), c.Str(1));
        return TPsValue();
    }
    if (n == QLatin1String("EXCHANGE")) {
        l->Lines.swapItemsAt(qsizetype(CheckIndex(l, c.Int(0))), qsizetype(CheckIndex(l, c.Int(1))));
        return TPsValue();
    }
    if (n == QLatin1String("INDEXOF"))
        return TPsValue(IndexOf(l, c.Str(0)));
    if (n == QLatin1String("INDEXOFNAME"))
        return TPsValue(IndexOfName(l, c.Str(0)));
    if (n == QLatin1String("COUNT"))
        return TPsValue(int64_t(l->Lines.size()));
    if (n == QLatin1String("STRINGS")) {
        const int64_t i = CheckIndex(l, c.Int(0));
        if (set)
            l->Lines[qsizetype(i)] = c.Value.ToStr();
        return get ? TPsValue(l->Lines[qsizetype(i)]) : TPsValue();
    }
    if (n == QLatin1String("NAMES"))
        return TPsValue(NameOf(l->Lines[qsizetype(CheckIndex(l, c.Int(0)))]));
    // The counterpart of Names: what follows the first '=', so "a=b=c" gives "b=c". A line without
    // '=' gives an empty string, not the whole line.
    if (n == QLatin1String("VALUEFROMINDEX")) {
        const QString line = l->Lines[qsizetype(CheckIndex(l, c.Int(0)))];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return TPsValue(eq < 0 ? QString() : line.mid(eq + 1));
    }
    if (n == QLatin1String("VALUES")) {
        const QString name = c.Str(0);
        const int64_t i = IndexOfName(l, name);
        // The matching name has the same length as the one asked for, even if the case differs, so
        // the value starts one past it: for "Color=red" and the name "COLOR", mid(6) gives "red".
        if (get)
            return TPsValue(i < 0 ? QString() : l->Lines[qsizetype(i)].mid(name.size() + 1));
        const QString v = c.Value.ToStr();
        // Setting an empty value removes the pair, and does nothing when there is none.
        if (v.isEmpty()) {
            if (i >= 0)
                l->Lines.removeAt(qsizetype(i));
        } else if (i >= 0) {
            // The line is rebuilt with the caller's spelling of the name: setting COLOR to blue
            // turns "Color=red" into "COLOR=blue".
            l->Lines[qsizetype(i)] = name + QLatin1Char('=') + v;
        } else {
            AddLine(l, name + QLatin1Char('=') + v);
        }
        return TPsValue();
    }
    if (n == QLatin1String("TEXT")) {
        if (set)
            SetText(l, c.Value.ToStr());
        return get ? TPsValue(TextOf(l)) : TPsValue();
    }
    if (n == QLatin1String("COMMATEXT")) {
        if (set)
            SetDelimited(l, c.Value.ToStr(), QLatin1Char(','), QLatin1Char('"'), false);
        return get ? TPsValue(DelimitedOf(l, QLatin1Char(','), QLatin1Char('"'), false)) : TPsValue();
    }
    if (n == QLatin1String("DELIMITEDTEXT")) {
        if (set)
            SetDelimited(l, c.Value.ToStr(), l->Delimiter, l->QuoteChar, l->StrictDelimiter);
        return get ? TPsValue(DelimitedOf(l, l->Delimiter, l->QuoteChar, l->StrictDelimiter)) : TPsValue();
    }
    // Shared by the character properties; the reference lets it read or write the list's own
    // field. An empty or longer string raises before the field is changed.
    auto charProp = [&](QChar &field) {
        if (set) {
            const QString v = c.Value.ToStr();
            if (v.size() != 1)
                throw EPascalError(QStringLiteral("Un caractère attendu"));
            field = v.at(0);
        }
        return get ? TPsValue(QString(field)) : TPsValue();
    };
    if (n == QLatin1String("DELIMITER"))
        return charProp(l->Delimiter);
    if (n == QLatin1String("QUOTECHAR"))
        return charProp(l->QuoteChar);
    auto boolProp = [&](bool &field) {
        if (set)
            field = c.Value.ToBool();
        return get ? TPsValue(field) : TPsValue();
    };
    if (n == QLatin1String("STRICTDELIMITER"))
        return boolProp(l->StrictDelimiter);
    if (n == QLatin1String("CASESENSITIVE"))
        return boolProp(l->CaseSensitive);
    if (n == QLatin1String("SORTED")) {
        // The flag is stored first, then tested. Switching it on must sort the lines already
        // present, since AddLine looks for its place assuming they are in order. Switching it off
        // leaves them as they stand.
        const TPsValue v = boolProp(l->Sorted);
        if (set && l->Sorted)
            SortList(l);
        return v;
    }
    // The number is stored as given and takes effect in later AddLine calls on a sorted list;
    // lines already in the list are not touched.
    if (n == QLatin1String("DUPLICATES")) {
        if (set)
            l->Duplicates = int(c.Value.ToInt());
        return get ? TPsValue(int64_t(l->Duplicates)) : TPsValue();
    }
    // Sorts once without setting Sorted: on an unsorted list, lines added later still go to the
    // end.
    if (n == QLatin1String("SORT")) {
        SortList(l);
        return TPsValue();
    }
    if (n == QLatin1String("LOADFROMFILE")) {
        // The file is read before SetText clears the list, so a file that cannot be opened raises
        // with the old lines still in place.
        SetText(l, ReadText(c.Str(0)));
        return TPsValue();
    }
    if (n == QLatin1String("SAVETOFILE")) {
        WriteText(c.Str(0), TextOf(l));
        return TPsValue();
    }
    if (n == QLatin1String("ADDSTRINGS") || n == QLatin1String("ASSIGN")) {
        // The argument is checked before the list is cleared, so an object of the wrong class
        // raises and leaves the lines alone. A nil source adds nothing, but Assign still empties
        // the list.
        const TPsStrings *from = PsStringsArg(c.Args[0]);
        if (n == QLatin1String("ASSIGN"))
            l->Lines.clear();
        if (from) {
            // The source may be the list itself. Walking a copy keeps AddStrings from running over
            // the lines it is adding; the copy shares its data with the source until one of them
            // changes.
            const QStringList copy = from->Lines;
            for (const QString &s : copy)
                AddLine(l, s);
        }
        return TPsValue();
    }
    Unknown(c);
}

} // namespace

// Gets the list out of a script value. Nil and unassigned give null, which callers must test for;
// anything else that is not a live TStrings or descendant raises EInvalidCast. The pointer is
// borrowed: the script object keeps its ownership.
TPsStrings *PsStringsArg(const TPsValue &AValue) {
    // An argument may be a reference to a variable; the value it points to is the one to examine.
    const TPsValue &v = AValue.T == TPsType::Ref ? *AValue.P : AValue;
    if (v.IsNil() || v.IsUnassigned())
        return nullptr;
    // The cast at the end starts from an untyped pointer, so this walk up the class chain is what
    // justifies it. For a TStringList the first name test fails, then the loop finds TStrings one
    // step up. A null Instance is refused too.
    if (!v.IsObject() || !v.Obj()->Instance || !v.Obj()->Class ||
        !(v.Obj()->Class->Name() == QLatin1String("TStrings") || (v.Obj()->Class->Ancestor() && [&] {
              for (const TPsClass *k = v.Obj()->Class; k; k = k->Ancestor())
                  if (k->Name() == QLatin1String("TStrings"))
                      return true;
              return false;
          }())))
        throw EPascalError(QStringLiteral("Objet de classe TStrings attendu"),
                           QStringLiteral("EInvalidCast"));
    return static_cast<TPsStrings *>(v.Obj()->Instance);
}

// Wraps a host's list as a script object of class TStringList, which must be registered in the
// script. When owned, the object gets a deleter and the caller must not delete the list; otherwise
// the list stays the caller's and must outlive its use by the script.
TPsValue PsStringsValue(TPascalScript &AScript, TPsStrings *AList, bool AOwned) {
    const TPsClass *cls = AScript.FindClass(QStringLiteral("TStringList"));
    if (AOwned)
        return TPsValue::Object(cls, AList, [](void *p) { delete static_cast<TPsStrings *>(p); });
    return TPsValue::Object(cls, AList);
}

// Registers each class as a dispatcher plus the headers of its members. A new member needs both:
// the header that declares it and a branch in the dispatcher that answers its upper-case name.
// Ancestors are given by name, and each is added before its descendants.
void PsInstallClasses(TPascalScript &s) {
    s.AddClass(
         QStringLiteral("TObject"), QString(),
         [](TPsCall &c) -> TPsValue {
             if (c.Name == QLatin1String("CREATE")) {
                 // c.Class may be a descendant with no constructor of its own, such as TStrings.
                 // It must not get a TPlainObject, because its dispatcher would take that pointer
                 // for a TPsStrings.
                 if (c.Class->Name() != QLatin1String("TObject") &&
                     c.Class->Name() != QLatin1String("TPersistent"))
                     throw EPascalError(
                         QStringLiteral("Impossible de créer un objet de la classe %1").arg(c.Class->Name()));
                 return TPsValue::Object(c.Class, new TPlainObject,
                                         [](void *p) { delete static_cast<TPlainObject *>(p); });
             }
             if (c.Name == QLatin1String("FREE")) {
                 // Free on a value without an object does nothing.
                 if (c.Object)
                     c.Object->Destroy();
                 return TPsValue();
             }
             // The object's own class comes first, so a TStringList reached through its ancestor
             // still answers its own name; c.Class serves when there is no object.
             if (c.Name == QLatin1String("CLASSNAME"))
                 return TPsValue(c.Object && c.Object->Class ? c.Object->Class->Name() : c.Class->Name());
             Unknown(c);
         })
        .AddConstructor(QStringLiteral("constructor Create"))
        .AddMethod(QStringLiteral("procedure Free"))
        .AddMethod(QStringLiteral("function ClassName: String"));
    s.AddClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"),
               [](TPsCall &c) -> TPsValue { Unknown(c); });

    // No constructor is declared here: scripts create a TStringList, or receive a list that the
    // host wrapped with PsStringsValue.
    s.AddClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"), StringsDispatch)
        .AddMethod(QStringLiteral("function Add(S: String): Integer"))
        .AddMethod(QStringLiteral("procedure Append(S: String)"))
        .AddMethod(QStringLiteral("procedure AddStrings(Strings: TStrings)"))
        .AddMethod(QStringLiteral("procedure Assign(Source: TStrings)"))
        .AddMethod(QStringLiteral("procedure Clear"))
        .AddMethod(QStringLiteral("procedure Delete(Index: Integer)"))
        .AddMethod(QStringLiteral("procedure Insert(Index: Integer; S: String)"))
        .AddMethod(QStringLiteral("procedure Exchange(Index1: Integer; Index2: Integer)"))
        .AddMethod(QStringLiteral("function IndexOf(S: String): Integer"))
        .AddMethod(QStringLiteral("function IndexOfName(Name: String): Integer"))
        .AddMethod(QStringLiteral("procedure LoadFromFile(FileName: String)"))
        .AddMethod(QStringLiteral("procedure SaveToFile(FileName: String)"))
        .AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), true)
        .AddProperty(QStringLiteral("Text"), QStringLiteral("String"))
        .AddProperty(QStringLiteral("CommaText"), QStringLiteral("String"))
        .AddProperty(QStringLiteral("DelimitedText"), QStringLiteral("String"))
        .AddProperty(QStringLiteral("Delimiter"), QStringLiteral("Char"))
        .AddProperty(QStringLiteral("QuoteChar"), QStringLiteral("Char"))
        .AddProperty(QStringLiteral("StrictDelimiter"), QStringLiteral("Boolean"))
        .AddIndexProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("String"),
                          false, true)
        .AddIndexProperty(QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("String"), true)
        .AddIndexProperty(QStringLiteral("ValueFromIndex"), QStringLiteral("Integer"),
                          QStringLiteral("String"), true)
        .AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("String"));
    s.AddClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"),
               [](TPsCall &c) -> TPsValue {
                   // Construction must be caught first, since the shared dispatcher expects an
                   // existing list in Instance. Everything else, Sort and Sorted included, is
                   // answered there.
                   if (c.K == TPsCall::Constructor)
                       return TPsValue::Object(c.Class, new TPsStrings,
                                               [](void *p) { delete static_cast<TPsStrings *>(p); });
                   return StringsDispatch(c);
               })
        .AddConstructor(QStringLiteral("constructor Create"))
        .AddMethod(QStringLiteral("procedure Sort"))
        .AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"))
        .AddProperty(QStringLiteral("CaseSensitive"), QStringLiteral("Boolean"))
        .AddProperty(QStringLiteral("Duplicates"), QStringLiteral("Integer"));
    // These values must stay in step with AddLine, which tests for 0 and 2 and lets the others
    // through.
    s.AddConst(QStringLiteral("dupIgnore"), QStringLiteral("Integer"), TPsValue(int64_t(0)));
    s.AddConst(QStringLiteral("dupAccept"), QStringLiteral("Integer"), TPsValue(int64_t(1)));
    s.AddConst(QStringLiteral("dupError"), QStringLiteral("Integer"), TPsValue(int64_t(2)));

    s.AddClass(QStringLiteral("TIniFile"), QStringLiteral("TObject"),
               [](TPsCall &c) -> TPsValue {
                   if (c.K == TPsCall::Constructor)
                       return TPsValue::Object(c.Class, new TIniFile(c.Str(0)),
                                               [](void *p) { delete static_cast<TIniFile *>(p); });
                   auto *ini = static_cast<TIniFile *>(c.Instance);
                   const QString &n = c.Name;
                   if (n == QLatin1String("READSTRING"))
                       return TPsValue(ini->ReadString(c.Str(0), c.Str(1), c.Str(2)));
                   if (n == QLatin1String("READINTEGER"))
                       return TPsValue(int64_t(ini->ReadInteger(c.Str(0), c.Str(1), int(c.Int(2)))));
                   if (n == QLatin1String("READBOOL"))
                       return TPsValue(ini->ReadBool(c.Str(0), c.Str(1), c.Bool(2)));
                   if (n == QLatin1String("READFLOAT")) {
                       // The number is read as text, so a value that TryStrToFloat refuses gives
                       // the caller's default instead of an error. WriteFloat stores its number as
                       // text in the same way.
                       double d = 0;
                       const QString v = ini->ReadString(c.Str(0), c.Str(1), QString());
                       return TPsValue(TryStrToFloat(v, d) ? d : c.Dbl(2));
                   }
                   // The writing branches return nothing themselves; they run down to the shared
                   // unassigned result at the end.
                   if (n == QLatin1String("WRITESTRING"))
                       ini->WriteString(c.Str(0), c.Str(1), c.Str(2));
                   else if (n == QLatin1String("WRITEINTEGER"))
                       ini->WriteInteger(c.Str(0), c.Str(1), int(c.Int(2)));
                   else if (n == QLatin1String("WRITEBOOL"))
                       ini->WriteBool(c.Str(0), c.Str(1), c.Bool(2));
                   else if (n == QLatin1String("WRITEFLOAT"))
                       ini->WriteString(c.Str(0), c.Str(1), FloatToStr(c.Dbl(2)));
                   else if (n == QLatin1String("SECTIONEXISTS"))
                       return TPsValue(ini->SectionExists(c.Str(0)));
                   else if (n == QLatin1String("VALUEEXISTS"))
                       return TPsValue(ini->ValueExists(c.Str(0), c.Str(1)));
                   else if (n == QLatin1String("ERASESECTION"))
                       ini->EraseSection(c.Str(0));
                   else if (n == QLatin1String("DELETEKEY"))
                       ini->DeleteKey(c.Str(0), c.Str(1));
                   else if (n == QLatin1String("READSECTIONS") || n == QLatin1String("READSECTION")) {
                       // The list is the first argument of ReadSections but the second of
                       // ReadSection, whose first is the section name. A nil list is ignored. The
                       // old lines are replaced, and the names go through AddLine, so a sorted
                       // list receives them in its own order.
                       const bool all = n == QLatin1String("READSECTIONS");
                       TPsStrings *l = PsStringsArg(c.Args[all ? 0 : 1]);
                       if (l) {
                           l->Lines.clear();
                           for (const QString &v : all ? ini->ReadSections() : ini->ReadSection(c.Str(0)))
                               AddLine(l, v);
                       }
                   } else if (n == QLatin1String("FILENAME"))
                       return TPsValue(ini->FileName());
                   else
                       Unknown(c);
                   return TPsValue();
               })
        .AddConstructor(QStringLiteral("constructor Create(FileName: String)"))
        .AddMethod(
            QStringLiteral("function ReadString(Section: String; Ident: String; Default: String): String"))
        .AddMethod(
            QStringLiteral("function ReadInteger(Section: String; Ident: String; Default: Integer): Integer"))
        .AddMethod(
            QStringLiteral("function ReadBool(Section: String; Ident: String; Default: Boolean): Boolean"))
        .AddMethod(
            QStringLiteral("function ReadFloat(Section: String; Ident: String; Default: Double): Double"))
        .AddMethod(QStringLiteral("procedure WriteString(Section: String; Ident: String; Value: String)"))
        .AddMethod(QStringLiteral("procedure WriteInteger(Section: String; Ident: String; Value: Integer)"))
        .AddMethod(QStringLiteral("procedure WriteBool(Section: String; Ident: String; Value: Boolean)"))
        .AddMethod(QStringLiteral("procedure WriteFloat(Section: String; Ident: String; Value: Double)"))
        .AddMethod(QStringLiteral("function SectionExists(Section: String): Boolean"))
        .AddMethod(QStringLiteral("function ValueExists(Section: String; Ident: String): Boolean"))
        .AddMethod(QStringLiteral("procedure ReadSections(Strings: TStrings)"))
        .AddMethod(QStringLiteral("procedure ReadSection(Section: String; Strings: TStrings)"))
        .AddMethod(QStringLiteral("procedure EraseSection(Section: String)"))
        .AddMethod(QStringLiteral("procedure DeleteKey(Section: String; Ident: String)"))
        .AddProperty(QStringLiteral("FileName"), QStringLiteral("String"), true);

    s.AddClass(QStringLiteral("Exception"), QStringLiteral("TObject"),
               [](TPsCall &c) -> TPsValue {
                   if (c.K == TPsCall::Constructor) {
                       // CreateFmt builds its message at once from the format and the open array
                       // in the second argument, so the object keeps only the finished text.
                       const QString msg = c.Name == QLatin1String("CREATEFMT")
                                               ? PsFormat(c.Str(0), PsOpenArray(c.Args[1]))
                                               : c.Str(0);
                       // The object takes c.Class, not a fixed class, so one created through a
                       // descendant such as EConvertError keeps that class.
                       return TPsValue::Object(c.Class, new TPsExceptionData{msg},
                                               [](void *p) { delete static_cast<TPsExceptionData *>(p); });
                   }
                   auto *e = static_cast<TPsExceptionData *>(c.Instance);
                   if (c.Name == QLatin1String("MESSAGE")) {
                       if (c.K == TPsCall::SetProperty)
                           e->Message = c.Value.ToStr();
                       return TPsValue(e->Message);
                   }
                   Unknown(c);
               })
        .AddConstructor(QStringLiteral("constructor Create(Msg: String)"))
        .AddConstructor(QStringLiteral("constructor CreateFmt(Msg: String; Args: Variant)"))
        .AddProperty(QStringLiteral("Message"), QStringLiteral("String"));
    // These classes differ from Exception by name only: they declare no members, and their own
    // dispatcher has nothing to answer. EStringListError and EInvalidCast are also the names given
    // to the errors raised above for a bad index or a wrong list argument.
    for (const char *name :
         {"EScriptError", "EConvertError", "EVariantError", "EDivByZero", "ERangeError", "EInvalidCast",
          "EInvalidOp", "EAccessViolation", "EStackOverflow", "EStringListError", "EOutOfMemory",
          "EFOpenError", "EFCreateError", "EInOutError", "EAbort"})
        s.AddClass(QString::fromLatin1(name), QStringLiteral("Exception"),
                   [](TPsCall &c) -> TPsValue { Unknown(c); });
}
