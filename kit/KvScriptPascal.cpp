/*
 * Gives Pascal scripts extra functions for text files, PostgreSQL statements and spreadsheets, and
 * compiles the scripts that use them. The constructor registers these functions through Inscrire,
 * and PrepareScript can then compile one script after another on the same engine. A script never
 * holds a statement itself, only its index in FRequetes: SQLPrepareRead gives the handle,
 * SqlSetParam and SqlExecute use it, FieldByName or FieldByIndex read the current row, SqlNext
 * moves on and SqlFree ends it. Spreadsheets are script objects instead, each one a TKvSheet that
 * works on one selected sheet of its workbook. Errors leave the callbacks as exceptions, shown to
 * the user on the way to the script.
 */
#include "kit/KvScriptPascal.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/pascal/PascalModules.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <cerrno>
#include <iconv.h>

namespace {

const QString KVelmor7 = QStringLiteral("Velmor7");

// An error of an added function: shown first, then raised again into the script.
template <typename F> TPsCallback ScriptGarde(F AFn) {
    // AFn is copied into the callback, which outlives this call; what AFn itself captures, such as
    // this, must live as long as the engine. The bare throw keeps the exception's real type.
    // Something thrown that is not a std::exception passes through without being shown.
    return [AFn](TPsCall &c) -> TPsValue {
        try {
            return AFn(c);
        } catch (const std::exception &e) {
            Prompts::ShowError(MessageException(e));
            throw;
        }
    };
}

// The bytes of a file decoded from a Windows code page number, through iconv (the code pages Qt
// has no decoder for, such as 1256, included).
QString ScriptDecoder(const QByteArray &AData, int ACodePage, const QString &AFileName) {
    QByteArray name;
    switch (ACodePage) {
    case 65001:
        name = "UTF-8";
        break;
    case 1200:
        name = "UTF-16LE";
        break;
    case 1201:
        name = "UTF-16BE";
        break;
    case 20127:
        name = "ASCII";
        break;
    case 28591:
        name = "ISO-8859-1";
        break;
    default:
        // Other numbers use iconv's own naming: 1252 becomes "CP1252". A number iconv does not
        // know is caught by the iconv_open test below.
        name = "CP" + QByteArray::number(ACodePage);
    }
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        throw Exception(QStringLiteral("Code page %1 non pris en charge").arg(ACodePage));
    // Closes the descriptor on each way out, the throw in the loop included. It is built only
    // after the test above, so iconv_close never receives the failure value -1.
    struct TScriptIconv {
        iconv_t cd;
        ~TScriptIconv() { iconv_close(cd); }
    } fermer{cd};
    QByteArray out;
    // A first guess that the loop can enlarge: 10 bytes of input give 56 bytes of room. The 16
    // keeps the buffer from being empty when there is little or no input.
    out.resize(AData.size() * 4 + 16);
    char *in = const_cast<char *>(AData.constData());
    size_t inLeft = size_t(AData.size());
    char *o = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // iconv moves in and o forward and lowers both counts itself, so after a full buffer the
        // next call resumes where this one stopped. Errors other than E2BIG mean an invalid or
        // truncated sequence, and the whole file is refused.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                // resize may move the buffer, so the position is kept as an offset and o is
                // rebuilt from it. With 55 of 56 bytes written, the buffer grows to 112 and
                // outLeft becomes 57.
                const qsizetype done = o - out.data();
                out.resize(out.size() * 2);
                o = out.data() + done;
                outLeft = size_t(out.size() - done);
                continue;
            }
            throw Exception(QStringLiteral("Le fichier \"%1\" n'est pas un texte valide dans le code page %2")
                                .arg(AFileName)
                                .arg(ACodePage));
        }
    }
    out.resize(o - out.data());
    QString text = QString::fromUtf8(out);
    // A byte order mark in the file comes through the conversion as an ordinary U+FEFF; left in
    // place it would become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The names of a comma text: commas, and blanks outside double quotes, separate them.
QStringList ScriptCommaText(const QString &AText) {
    QStringList names;
    QString cur;
    // any records that a name has begun even if cur is still empty, so that "" counts as an empty
    // name while two commas in a row add nothing. For example, Nom, "Date achat",,"" gives three
    // names: Nom, Date achat and an empty one.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar ch = AText.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character: "a""b" gives a"b.
                // The second one is skipped so that it does not close the name.
                if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('"')) {
                    cur += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',') || ch.isSpace()) {
            if (any || !cur.isEmpty())
                names << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    // The last name has no separator after it and is added here, even when its closing quote is
    // missing.
    if (any || !cur.isEmpty())
        names << cur;
    return names;
}

} // namespace

// ---- engine

TKvScriptPascal::TKvScriptPascal(QObject *AOwner)
    : QObject(AOwner), FfsCript(std::make_unique<TPascalScript>()) {
    // The modules are loaded first: the declarations in Inscrire refer to TStrings, TStringList
    // and TPersistent without defining them.
    PascalModules::Charger(*FfsCript);
    Inscrire();
}

TKvScriptPascal::~TKvScriptPascal() {
    // The engine goes first because its callbacks capture this and reach into FRequetes, which
    // must still exist while the engine is being destroyed.
    FfsCript.reset();
    FRequetes.clear();
}

bool TKvScriptPascal::PrepareScript(QString &AScriptError, const QStringList *ALines) {
    AScriptError.clear();
    // The key under which the script's own items are filed: the parent when there is one, else
    // this object. Removing the items of the previous compilation under the same key lets a script
    // be prepared again without meeting its old declarations.
    const void *owner = parent() ? static_cast<const void *>(parent()) : static_cast<const void *>(this);
    FfsCript->RemoveItems(owner);
    FfsCript->SetAddedBy(owner);
    // With a null ALines the lines already in the engine are compiled again.
    if (ALines)
        FfsCript->Lines() = *ALines;
    bool ok = false;
    try {
        ok = FfsCript->Compile();
    } catch (...) {
        // The owner is reset on failure as on success; otherwise items registered later would
        // carry this key and go with the script's items at the next PrepareScript. An exception
        // leaves AScriptError empty, since that text is only set when Compile returns false.
        FfsCript->SetAddedBy(nullptr);
        throw;
    }
    FfsCript->SetAddedBy(nullptr);
    if (!ok)
        AScriptError =
            QStringLiteral("Erreur de script à %1 : %2").arg(FfsCript->ErrorPos(), FfsCript->ErrorMsg());
    return ok;
}

// Turns a script's handle into its statement. A slot emptied by SqlFree is refused like an index
// out of range, so a freed handle raises an error instead of reaching a destroyed statement.
TKvPgSql &TKvScriptPascal::Requete(int64_t AHandle) const {
    if (AHandle < 0 || AHandle >= int64_t(FRequetes.size()) || !FRequetes[size_t(AHandle)])
        throw Exception(QStringLiteral("Handle incorrect"));
    return *FRequetes[size_t(AHandle)];
}

// Reads one column of the current record as the closest script type. NULL is tested first, so the
// typed reads below only meet real values.
TPsValue TKvScriptPascal::Valeur(TKvPgSql &ASql, int ACol) const {
    const int row = ASql.CurrentRecord();
    if (ASql.AsIsNull(ACol, row))
        return TPsValue::Null();
    // The labels are PostgreSQL type OIDs. A numeric (1700) goes through a double and so keeps
    // about 15 significant digits; types without a case, such as time, arrive as text.
    switch (ASql.FieldInfo(ACol).FieldType) {
    case 16:
        return TPsValue(ASql.AsBoolean(ACol, row));
    case 20:
        return TPsValue(ASql.AsInt64(ACol, row));
    case 21:
    case 23:
        return TPsValue(int(ASql.AsInt32(ACol, row)));
    case 700:
    case 701:
    case 790:
    case 1700:
        return TPsValue(ASql.AsFloat64(ACol, row));
    case 1082:
        return TPsValue::DateTime(ASql.AsDate(ACol, row));
    case 1114:
    case 1184:
        return TPsValue::DateTime(ASql.AsDateTime(ACol, row));
    case 2950:
        return TPsValue(GuidToText(ASql.AsUuid(ACol, row)).toLower());
    default:
        return TPsValue(ASql.AsString(ACol, row));
    }
}

void TKvScriptPascal::Inscrire() {
    TPascalScript &s = *FfsCript;
    // ---- files and initialisation
    s.AddFunction(QStringLiteral("procedure Initvalue()"), ScriptGarde([this](TPsCall &c) {
                      if (FOnInitValue)
                          FOnInitValue(*c.Script);
                      // A procedure has nothing to answer, but the callback must return a value; 0
                      // fills that place here and in the other procedures.
                      return TPsValue(0);
                  }),
                  KVelmor7, QStringLiteral("Procedure d'initialisation"));
    s.AddFunction(
        QStringLiteral("Procedure LoadFromFile(var Astrings: TStrings; FileName: String; AcodePage: String)"),
        ScriptGarde([](TPsCall &c) {
            // A var argument arrives as a reference to the script's variable and has to be
            // followed to reach the list; a plain value is used as it is.
            TPsStrings *list =
                PsStringsArg(c.Args.at(0).Type() == TPsType::Ref ? *c.Args[0].Target() : c.Args[0]);
            // "CP1252", "cp1252" and " 1252 " all give 1252. A name such as "UTF-8" is not a
            // number and raises the error below; UTF-8 is asked for as 65001.
            QString page = c.Str(2).trimmed().toUpper();
            if (page.startsWith(QLatin1String("CP")))
                page = page.mid(2);
            bool ok = false;
            const int cp = page.toInt(&ok);
            if (!ok)
                throw Exception(QStringLiteral("le parametre 3 de loadfromfile n'est pas un codepage"));
            const QString file = c.Str(1);
            if (!list)
                throw Exception(QStringLiteral("LoadFromFile : la liste n'est pas créée"));
            // The list is emptied before the file is opened, so after a failed open or decoding it
            // holds no lines.
            list->Lines.clear();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(
                    QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(file, f.errorString()));
            QString text = ScriptDecoder(f.readAll(), cp, file);
            // The pairs are replaced before the single characters; in the other order each CR LF
            // would count as two line breaks.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // The final break ends the last line and does not start another: "a\r\nb\r\n" gives
            // two lines, not three. Only one break is dropped, so blank lines at the end survive.
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            // Splitting an empty text gives one empty line. That is right for a file holding a
            // single line break, but a file of 0 bytes must give no line, hence the test on the
            // size.
            if (!text.isEmpty() || f.size() > 0)
                list->Lines = text.split(QLatin1Char('\n'));
            return TPsValue(0);
        }),
        KVelmor7, QStringLiteral("Procedure de lecture de fichier avec Encodage"));
    s.AddFunction(
        QStringLiteral("Procedure SaveToFile(Astrings: TStrings; AFileName: String)"),
        ScriptGarde([](TPsCall &c) {
            const TPsStrings *list = PsStringsArg(c.Args.at(0));
            const QString file = c.Str(1);
            // QSaveFile writes to a temporary file and replaces the target only at commit, so an
            // error leaves an existing file as it was. commit also fails after a failed write,
            // which is why the writes below are not tested one by one.
            QSaveFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                throw Exception(
                    QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(file, f.errorString()));
            // The UTF-8 byte order mark; ScriptDecoder removes it when the file is read back with
            // code page 65001.
            f.write("\xEF\xBB\xBF");
            // A null list writes no lines but still produces the file. Each line ends with CR LF,
            // the last one too, which matches the single break LoadFromFile drops.
            if (list)
                for (const QString &l : list->Lines)
                    f.write(l.toUtf8() + "\r\n");
            if (!f.commit())
                throw Exception(
                    QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(file, f.errorString()));
            return TPsValue(0);
        }),
        KVelmor7, QStringLiteral("Procedure d'ecriture de fichier UTF8"));

    // ---- SQL through handles
    s.AddFunction(
        QStringLiteral("function SQLPrepareRead(ASql:String): Integer"), ScriptGarde([this](TPsCall &c) {
            // A database set on this object wins over the one the accessor supplies; with neither,
            // the script gets an error.
            TKvPgDataBase *db = FDatabase ? FDatabase : DatabaseAccessor ? DatabaseAccessor(true) : nullptr;
            if (!db)
                throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
            RptPgVerifierConnexionLibre(*db);
            // The slot is reserved before the statement is built and removed again if building or
            // preparing fails, so a failure leaves the table and the existing handles unchanged.
            FRequetes.emplace_back();
            try {
                std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(db, c.Str(0));
                q->Prepare();
                FRequetes.back() = std::move(q);
            } catch (...) {
                FRequetes.pop_back();
                throw;
            }
            // The handle is the index of the slot just added: 0 for the first statement, 2 when
            // the table now has three slots. Empty slots in the middle are not reused.
            return TPsValue(int(FRequetes.size()) - 1);
        }),
        KVelmor7, QStringLiteral("Requete Sql"));
    s.AddFunction(QStringLiteral("Procedure SqlSetParam(Ahandle: Integer; AParam:String; Avalue:Variant)"),
                  ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      if (!q.IsPrepared())
                          q.Prepare();
                      TKvPgParam *p = q.Params().FindParam(c.Str(1));
                      // A name the statement does not list is added as a parameter instead of
                      // being refused.
                      if (!p)
                          p = q.Params().AddParam(c.Str(1));
                      // A missing third argument counts as null. Booleans, integers and doubles
                      // keep their type, integers in 64 bits; a date-time is also read as a double
                      // and needs its own case so as not to be sent as a plain number. Other types
                      // go as text.
                      const TPsValue v = c.Args.size() > 2 ? c.Args[2] : TPsValue::Null();
                      switch (v.Type()) {
                      case TPsType::Null:
                      case TPsType::Unassigned:
                          p->SetValue(QVariant());
                          break;
                      case TPsType::Boolean:
                          p->SetValue(v.AsBool());
                          break;
                      case TPsType::Integer:
                          p->SetValue(qlonglong(v.AsInt()));
                          break;
                      case TPsType::Double:
                          p->SetValue(v.AsDouble());
                          break;
                      case TPsType::DateTime:
                          p->SetAsDateTime(v.AsDouble());
                          break;
                      default:
                          p->SetValue(v.ToStr());
                      }
                      return TPsValue(0);
                  }),
                  KVelmor7, QStringLiteral("Parametre Sql"));
    s.AddFunction(QStringLiteral("function SqlExecute(Ahandle: Integer): Boolean"),
                  ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      if (q.Database())
                          RptPgVerifierConnexionLibre(*q.Database());
                      q.Execute();
                      // True when there is a row to read, the opposite sense of SqlNext and
                      // SqlEof, which are true at the end. A script can therefore write: if
                      // SqlExecute(h) then repeat ... until SqlNext(h).
                      return TPsValue(!q.Eof());
                  }),
                  KVelmor7, QStringLiteral("Executer Sql  Result ->Eof"));
    s.AddFunction(QStringLiteral("function FieldByName(Ahandle: Integer; AFieldName: String): Variant"),
                  ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      return Valeur(q, q.IndexByName(c.Str(1)));
                  }),
                  KVelmor7, QStringLiteral("FieldByName "));
    s.AddFunction(QStringLiteral("function FieldByIndex(Ahandle: Integer; Aindex: Integer): Variant"),
                  ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      const int64_t i = c.Int(1);
                      // Indexes count from 0. Without a result, or with an index outside the
                      // columns, the script gets null and no error.
                      if (!q.ResultHandle() || i < 0 || i >= q.FieldCount())
                          return TPsValue::Null();
                      return Valeur(q, int(i));
                  }),
                  KVelmor7, QStringLiteral("FieldByName "));
    s.AddFunction(QStringLiteral("procedure SqlClose(Ahandle: Integer)"), ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      // Only the result is given up: the statement keeps its slot, so the handle
                      // stays valid until SqlFree. Record -1 means that no row is current.
                      q.Close();
                      q.SetCurrentRecord(-1);
                      return TPsValue(0);
                  }),
                  KVelmor7, QStringLiteral("Close Sql"));
    s.AddFunction(QStringLiteral("procedure SqlFree(Ahandle: Integer)"), ScriptGarde([this](TPsCall &c) {
                      const int64_t h = c.Int(0);
                      // Called for its check alone: a wrong or already freed handle raises before
                      // the slot is touched.
                      Requete(h);
                      FRequetes[size_t(h)].reset();
                      // Only the last slot can be removed, since erasing one in the middle would
                      // shift the handles after it. With handles 0, 1 and 2, freeing 1 leaves an
                      // empty slot; freeing 2 then shortens the table, and the next statement gets
                      // 2 again.
                      if (size_t(h) + 1 == FRequetes.size())
                          FRequetes.pop_back();
                      return TPsValue(0);
                  }),
                  KVelmor7, QStringLiteral("Free Sql"));
    s.AddFunction(QStringLiteral("Function SqlNext(Ahandle: Integer): Boolean"),
                  ScriptGarde([this](TPsCall &c) {
                      TKvPgSql &q = Requete(c.Int(0));
                      // From record 0 of 3 the calls go to 1, 2 and then 3, one past the last row,
                      // and stay there however often the script calls again.
                      if (q.ResultHandle() && q.CurrentRecord() < q.RecordCount() - 1)
                          q.SetCurrentRecord(q.CurrentRecord() + 1);
                      else
                          q.SetCurrentRecord(q.RecordCount());
                      return TPsValue(q.Eof());
                  }),
                  KVelmor7, QStringLiteral("Sql Next"));
    s.AddFunction(QStringLiteral("Function SqlEof(Ahandle: Integer): Boolean"),
                  ScriptGarde([this](TPsCall &c) { return TPsValue(Requete(c.Int(0)).Eof()); }), KVelmor7,
                  QStringLiteral("Sql Eof"));

    // ---- sheets
    const auto sheetOf = [](TPsCall &c) -> TKvSheet & {
        // An object variable that the script never created has no instance behind it.
        if (!c.Instance)
            throw Exception(QStringLiteral("Pas de feuille excel"));
        return *static_cast<TKvSheet *>(c.Instance);
    };
    // One callback serves the constructor, the properties and the methods, told apart by c.K and
    // c.Name. Names are compared in upper case, so a new member needs both a declaration below and
    // an upper-case test here.
    TPsClass &sheet = s.AddClass(QStringLiteral("TKvSheet"), QStringLiteral("TPersistent"),
                                 ScriptGarde([sheetOf](TPsCall &c) -> TPsValue {
                                     // Handled before sheetOf, which would raise because no
                                     // instance exists yet. release hands the sheet to the script
                                     // value together with the function that deletes it; deleting
                                     // it elsewhere as well would free it twice.
                                     if (c.K == TPsCall::Constructor) {
                                         auto sh = std::make_unique<TKvSheet>(c.Str(0), c.Str(1));
                                         return TPsValue::Object(c.Class, sh.release(), [](void *p) {
                                             delete static_cast<TKvSheet *>(p);
                                         });
                                     }
                                     TKvSheet &sh = sheetOf(c);
                                     if (c.K == TPsCall::SetProperty) {
                                         if (c.Name == QLatin1String("LISTSEPARATEUR"))
                                             sh.SetListSeparateur(c.Value.VarToStr());
                                         else if (c.Name == QLatin1String("QUOTE"))
                                             sh.SetQuote(c.Value.VarToStr());
                                         return TPsValue(0); // assigning ligne has no effect
                                     }
                                     // Sort is ascending unless its second argument is given and
                                     // false: missing, null and unassigned all count as ascending.
                                     // ligne passes on a pointer to the list inside the sheet, not
                                     // a list of its own.
                                     if (c.Name == QLatin1String("LOADFROMFILE"))
                                         sh.LoadFromFile(c.Str(0), c.Str(1));
                                     else if (c.Name == QLatin1String("SAVETOFILE"))
                                         sh.SaveToFile(c.Str(0));
                                     else if (c.Name == QLatin1String("SORT"))
                                         sh.Sort(c.Str(0), c.Args.size() < 2 || c.Args[1].IsNull() ||
                                                               c.Args[1].IsUnassigned() || c.Bool(1));
                                     else if (c.Name == QLatin1String("LIGNE"))
                                         return PsStringsValue(*c.Script, &sh.getLine(int(c.Int(0))), false);
                                     else if (c.Name == QLatin1String("COUNT"))
                                         return TPsValue(sh.Count());
                                     else if (c.Name == QLatin1String("LISTSEPARATEUR"))
                                         return TPsValue(sh.ListSeparateur());
                                     else if (c.Name == QLatin1String("QUOTE"))
                                         return TPsValue(sh.Quote());
                                     return TPsValue(0);
                                 }));
    // A member declared here without a matching test in the callback would do nothing and answer
    // 0.
    sheet.AddConstructor(QStringLiteral("constructor Create(Afile: String; aNameSheet: String)"));
    sheet.AddMethod(QStringLiteral("procedure LoadFromFile(Afile: String; aNameSheet: String)"));
    sheet.AddMethod(QStringLiteral("procedure SaveToFile(Afile: String)"));
    sheet.AddMethod(QStringLiteral("procedure Sort(ANames: String; Asorting: Boolean)"));
    sheet.AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), true);
    sheet.AddProperty(QStringLiteral("ListSeparateur"), QStringLiteral("String"));
    sheet.AddProperty(QStringLiteral("Quote"), QStringLiteral("String"));
    sheet.AddIndexProperty(QStringLiteral("ligne"), QStringLiteral("Integer"), QStringLiteral("TStringList"));
}

// ---- sheet

TKvSheet::TKvSheet(const QString &AFile, const QString &ANameSheet) {
    // Both settings come before the load so that they already apply if AFile is a CSV file.
    SetListSeparateur(QStringLiteral(";"));
    SetQuote(QStringLiteral("\""));
    LoadFromFile(AFile, ANameSheet);
}

void TKvSheet::LoadFromFile(const QString &AFile, const QString &ANameSheet) {
    // FTable points into FSheet, whose content is about to be replaced. Clearing it first means
    // that after a failed load Sort and getLine report a missing sheet instead of following an old
    // pointer.
    FTable = nullptr;
    FCount = 0;
    FSheet.LoadFromFile(AFile);
    if (!ANameSheet.isEmpty()) {
        FTable = FSheet.SheetByName(ANameSheet);
        if (!FTable)
            throw Exception(QStringLiteral("la feuille ") + ANameSheet +
                            QStringLiteral(" n'existe pas dans le fichier"));
    } else {
        // Without a name the first sheet is taken.
        FTable = FSheet.Sheet(0);
    }
    if (!FTable)
        throw Exception(QStringLiteral("Fichier excel vide"));
    // The chosen sheet is known by pointer while SetActiveSheet wants an index, so the index is
    // found by comparing pointers.
    for (int i = 0; i < FSheet.SheetCount(); ++i)
        if (FSheet.Sheet(i) == FTable)
            FSheet.SetActiveSheet(i);
    // Counts all rows, including row 0, which Sort treats as the column headings.
    FCount = FTable->RowCount();
}

void TKvSheet::SaveToFile(const QString &AFile) const {
    FSheet.SaveToFile(AFile);
}

void TKvSheet::SetListSeparateur(const QString &AValue) {
    // The default for an empty value also guarantees that at(0) has a character to read. Only that
    // first character goes to the workbook class, although the field keeps the whole text.
    FListSeparateur = AValue.isEmpty() ? QStringLiteral(";") : AValue;
    // A static setting of TWorkbook, not one of this sheet: the last call counts for every sheet,
    // and constructing another TKvSheet sets it back to a semicolon.
    TWorkbook::SetCsvSeparator(FListSeparateur.at(0));
}

void TKvSheet::SetQuote(const QString &AValue) {
    // As for the separator: never empty, only the first character is used, and it is shared by all
    // workbooks.
    FQuote = AValue.isEmpty() ? QStringLiteral("\"") : AValue;
    TWorkbook::SetCsvQuote(FQuote.at(0));
}

void TKvSheet::Sort(const QString &AColumns, bool AAscending) {
    if (!FTable)
        throw Exception(QStringLiteral("Pas de feuille excel"));
    // Row 0 holds the headings, so two rows or fewer leave at most one data row and nothing to
    // sort. The column names are not checked in that case.
    if (FTable->RowCount() <= 2)
        return;
    const int last = FTable->CellCount(0) - 1;
    std::vector<int> cols;
    for (const QString &name : ScriptCommaText(AColumns)) {
        int found = -1;
        // The search ignores case and stops at the first match, so of two columns with the same
        // heading the leftmost is used.
        for (int c = 0; c <= last && found < 0; ++c)
            if (FTable->Text(0, c).compare(name, Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0)
            throw Exception(QStringLiteral("le nom de la colonne ") + name + QStringLiteral(" n'existe pas"));
        cols.push_back(found);
    }
    FTable->SortRows(1, last, cols, AAscending);
}

// Fills the sheet's single FlistChamps with one row and returns it. The next call refills the same
// list, so a caller that needs two rows at once must copy the first.
TPsStrings &TKvSheet::getLine(int AIndex) {
    if (!FTable)
        throw Exception(QStringLiteral("Pas de feuille excel"));
    // Row 0, the headings, is a valid index; with 5 rows the last one is 4.
    if (AIndex < 0 || AIndex >= FTable->RowCount())
        throw Exception(
            QStringLiteral("Index hors limites index = %1 , count = %2").arg(AIndex).arg(FTable->RowCount()));
    FlistChamps.Lines.clear();
    // The count is that of this row, so lists from different rows may differ in length.
    const int n = FTable->CellCount(AIndex);
    for (int c = 0; c < n; ++c)
        FlistChamps.Lines << FTable->Text(AIndex, c);
    return FlistChamps;
}
