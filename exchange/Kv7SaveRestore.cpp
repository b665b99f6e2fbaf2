/*
 * Moves table data between a PostgreSQL database and a text exchange file. An export walks through
 * a script: header commands are collected per table level until a fill command runs the queries
 * and writes the header lines and rows. A reception reads such a file in one transaction, passes
 * each header line to a TMyFields object and lets that object consume the data rows up to the next
 * header, which it leaves pending. An object comes from a CreateSave or CreateRestore factory and
 * may be given a connection or open its own in Execute, which it then also closes.
 */
#include "exchange/Kv7SaveRestore.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7BigCsvFile.h"
#include "exchange/Kv7ExchangeText.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"
#include "platform/FormatFloat.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

namespace {

const QLatin1StringView SrCrlf("\r\n");

// The commands of an export script, in the order in which a line is matched against them.
enum TSrCommand {
    CMD_RUBRIQUE,
    CMD_TABLE,
    CMD_DELNAME,
    CMD_SELECT,
    CMD_FILLFILEF,
    CMD_ADDFIELDS,
    CMD_ADDNAMESQL,
    CMD_SQLMAJ,
    CMD_REFERENCE,
    CMD_ANNULE,
    CMD_TABLEMAITRE,
    CMD_ADDNAME,
    CMD_ADDCODE,
    CMD_TABLEDETAIL,
    CMD_ADDNAMEDET,
    CMD_DELNAMEDET,
    CMD_FILLDETAIL,
    CMD_NOSPACE,
    CMD_UNIQUE,
    CMD_TABLECAT,
    CMD_WHERE,
    CMD_AFFECTER,
    CMD_CODETABLE,
    CMD_UPDSQL,
    CMD_SQL,
    CMD_SQLEXCEPT,
    CMD_IFEXIST,
    CMD_PARAMSQL,
    CMD_CONSTSQL,
    CMD_SEPARATEUR,
    CMD_CODEPAGE,
    CMD_MATCHING,
    CMD_EXECUTE,
    CMD_INCONNUE
};

// The words are indexed by TSrCommand, so a new command needs its word at the same position in
// both lists. SELECT, ADDFIELDS, ADDNAMESQL and ADDCODE carry no equals sign and match whatever
// follows them.
constexpr std::array<const char *, 34> SrCommandWords{
    "RUBRIQUE=",   "TABLE=",      "DELNAME=",    "SELECT",       "FILLFILEF=", "ADDFIELDS", "ADDNAMESQL",
    "SQLMAJ=",     "REFERENCE=",  "ANNULE=",     "TABLEMAITRE=", "ADDNAME=",   "ADDCODE",   "TABLEDETAIL=",
    "ADDNAMEDET=", "DELNAMEDET=", "FILLDETAIL=", "NOSPACE=",     "UNIQUE=",    "TABLECAT=", "WHERE=",
    "AFFECTER=",   "CODETABLE=",  "UPDSQL=",     "SQL=",         "SQLEXCEPT=", "IFEXIST=",  "PARAMSQL=",
    "CONSTSQL=",   "SEPARATEUR=", "CODEPAGE=",   "MATCHING=",    "EXECUTE=",   "INCONNUE="};

// An error that stops the whole export (its message already names the line).
class ESrExportStop : public Exception {
public:
    using Exception::Exception;
};

// Upper case of the ASCII letters only: script words and names, never the user's accents.
QString SrUpperAscii(const QString &S) {
    QString r = S;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// The identifiers of S one after the other (commas, blanks, colons between them).
QStringList SrIdentifiers(const QString &S) {
    // NextIdentifier moves pos, which counts from 1, past what it has read; the text in front of
    // pos is then cut off and the search starts again on the rest. An empty find is not listed.
    QStringList names;
    QStringView rest(S);
    while (!rest.isEmpty()) {
        int pos = 1;
        const QString name = NextIdentifier(rest, pos, false);
        if (!name.isEmpty())
            names.append(name);
        rest = rest.sliced(std::min<qsizetype>(pos - 1, rest.size()));
    }
    return names;
}

QString SrDateLine() {
    return QStringLiteral("DATE=") +
           QLocale(QLocale::French)
               .toString(QDateTime::currentDateTime(), QStringLiteral("dddd dd MMMM yyyy 'à' HH:mm:ss"));
}

bool SrIsBool(const QString &S) {
    return S == u"TRUE" || S == u"FALSE";
}

// The result columns of a prepared statement, by name without regard to case.
struct TSrColumns {
    QStringList Names;
    // The answer -1 for an unknown name is meant to be stored and used: SrCell turns it into the
    // text NULL.
    int Index(const QString &AName) const {
        for (int i = 0; i < Names.size(); ++i)
            if (Names[i].compare(AName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    static TSrColumns Of(TKvPgSql &q) {
        TSrColumns c;
        const int n = q.FieldCount();
        for (int i = 0; i < n; ++i)
            c.Names.append(q.FieldInfo(i).FieldName);
        return c;
    }
};

QString SrCell(const TKvPgSql &q, int AIndex) {
    // A column that the query does not have is written like a NULL value. The row then keeps as
    // many columns as the CHAMPS= line names, which the reception needs because it matches them by
    // position.
    if (AIndex < 0 || q.AsIsNull(AIndex))
        return QStringLiteral("NULL");
    return q.AsString(AIndex);
}

bool SrSameName(const QString &A, const char *B) {
    return A.compare(QLatin1StringView(B), Qt::CaseInsensitive) == 0;
}

// The error box of an export without an error list, on the main thread; true for Ignore.
bool SrAskIgnore(const QString &AText) {
    auto ask = [AText] {
        return Prompts::Ask(TPromptKind::Error, AText, pbCancel | pbIgnore) == TPromptResult::Ignore;
    };
    QCoreApplication *app = QCoreApplication::instance();
    // On the main thread the box is opened directly, since a blocking queued call to one's own
    // thread would deadlock. From another thread the call waits for the answer, so the reference
    // to the local variable stays valid.
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    bool ignore = false;
    QMetaObject::invokeMethod(
        app, [&ignore, ask] { ignore = ask(); }, Qt::BlockingQueuedConnection);
    return ignore;
}

} // namespace

// ---- Construction ----

TSaveRestore::TSaveRestore(TOPERATION AOperation, TKvPgDataBase *ADatabase, const QString &ADatabaseName)
    : fOperation(AOperation), fIBDatabase(ADatabase), FDatabaseName(ADatabaseName) {}

TSaveRestore::~TSaveRestore() {
    // Released first, because it was built on this object and its statements use the connection
    // that DisconnectOwned may destroy below.
    fChamps.reset();
    if (FWriter) {
        // An exception leaving a destructor would end the program, so a failing Close is only
        // logged.
        try {
            FWriter->Close();
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("TSaveRestore: fermeture du fichier de données"));
        }
    }
    FReader.reset();
    DisconnectOwned();
}

void TSaveRestore::OpenOutput(const QString &AOutputFile) {
    FOutputFileName = AOutputFile;
    FWriter = std::make_unique<TCsvWriteFile>(AOutputFile, 128);
    FWriter->Addline(SrDateLine());
}

void TSaveRestore::OpenInput(const QString &ADataFile) {
    FReader = std::make_unique<TDataFileReader>(ADataFile, 128);
    // The reader splits lines by itself and has to know the separator before the first line is
    // read.
    FReader->SetSeparateur(fSeparateur);
}

// The connection may be null; ConnectIfNeeded then creates one when Execute runs. A null
// AErrScript has a meaning as well: errors are shown in a box that asks whether to go on, as
// ReportError does without a list.
std::unique_ptr<TSaveRestore> TSaveRestore::CreateSave(TKvPgDataBase *ADatabase, const QString &AOutputFile,
                                                       const QStringList &AInScript,
                                                       QStringList *AErrScript) {
    std::unique_ptr<TSaveRestore> s(new TSaveRestore(TO_SAVE, ADatabase, QString()));
    s->FlgScript = true;
    s->FErrorScript = AErrScript;
    if (AErrScript)
        AErrScript->clear();
    s->OpenOutput(AOutputFile);
    if (AInScript.isEmpty())
        throw Exception(QStringLiteral("Script d'entrée vide"));
    s->FInputScript = AInScript;
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateSave(TKvPgDataBase *ADatabase, const QString &AScriptFile,
                                                       const QString &AOutputFile) {
    std::unique_ptr<TSaveRestore> s(new TSaveRestore(TO_SAVE, ADatabase, QString()));
    QFile f(AScriptFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le script « %1 » : %2").arg(AScriptFile, f.errorString()));
    const QString text = QString::fromUtf8(f.readAll());
    // The pair CR LF stands first in the pattern so that it counts as one line end. Were CR or LF
    // tried before it, each such line would be followed by an empty one and the line numbers in
    // the error messages would be doubled.
    s->FInputScript = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    s->FOwnErrors.append(QStringLiteral("Fichier: ") + AScriptFile);
    s->OpenOutput(AOutputFile);
    return s;
}

// Only stores the name: no connection is opened before Execute, so host, port, user and password
// can still be set on the object that is returned.
std::unique_ptr<TSaveRestore> TSaveRestore::CreateSave(const QString &ADatabaseName,
                                                       const QString &AOutputFile,
                                                       const QStringList &AInScript,
                                                       QStringList *AErrScript) {
    auto s = CreateSave(static_cast<TKvPgDataBase *>(nullptr), AOutputFile, AInScript, AErrScript);
    s->FDatabaseName = ADatabaseName;
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateSave(const QString &ADatabaseName,
                                                       const QString &AScriptFile,
                                                       const QString &AOutputFile) {
    auto s = CreateSave(static_cast<TKvPgDataBase *>(nullptr), AScriptFile, AOutputFile);
    s->FDatabaseName = ADatabaseName;
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateRestore(TKvPgDataBase *ADatabase, const QString &ADataFile,
                                                          const QString &AErrFile) {
    std::unique_ptr<TSaveRestore> s(new TSaveRestore(TO_RESTORE, ADatabase, QString()));
    // The list starts with its header, which is why Execute compares its size with 1 and not with
    // 0 to tell whether errors were logged.
    s->FOwnErrors.append(ErrorListHeader(ADataFile));
    s->FErrorFile = AErrFile;
    // A file left by an earlier run is removed at once, so that it cannot be read as the result of
    // this one.
    if (!AErrFile.isEmpty())
        DeleteErrorFile(AErrFile);
    s->OpenInput(ADataFile);
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateRestore(TKvPgDataBase *ADatabase, const QString &ADataFile,
                                                          QStringList *AErrScript) {
    std::unique_ptr<TSaveRestore> s(new TSaveRestore(TO_RESTORE, ADatabase, QString()));
    // A null list leaves FErrorScript as the constructor set it, since both the header below and
    // Execute use it without a test.
    if (AErrScript) {
        s->FlgScript = true;
        s->FErrorScript = AErrScript;
        AErrScript->clear();
    }
    s->FErrorScript->append(ErrorListHeaderScript());
    s->OpenInput(ADataFile);
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateRestore(const QString &ADatabaseName,
                                                          const QString &ADataFile, const QString &AErrFile) {
    auto s = CreateRestore(static_cast<TKvPgDataBase *>(nullptr), ADataFile, AErrFile);
    s->FDatabaseName = ADatabaseName;
    return s;
}

std::unique_ptr<TSaveRestore> TSaveRestore::CreateRestore(const QString &ADatabaseName,
                                                          const QString &ADataFile, QStringList *AErrScript) {
    auto s = CreateRestore(static_cast<TKvPgDataBase *>(nullptr), ADataFile, AErrScript);
    s->FDatabaseName = ADatabaseName;
    return s;
}

// ---- Properties ----

QString TSaveRestore::Params(const QString &AName) const {
    return FParams.value(AName.toUpper());
}

void TSaveRestore::SetParams(const QString &AName, const QString &AValue) {
    const QString name = AName.toUpper();
    // The first value wins: a second call for the same name changes nothing, and an empty value is
    // not stored. SetParamOrConst relies on this, as a value set by the program before the run
    // takes precedence over the one in the script.
    if (!FParams.contains(name) && !AValue.isEmpty())
        FParams.insert(name, AValue);
}

QString TSaveRestore::ConstValue(const QString &AName) const {
    return FConstValue.value(AName.toUpper());
}

void TSaveRestore::SetConstValue(const QString &AName, const QString &AValue) {
    const QString name = AName.toUpper();
    if (!FConstValue.contains(name) && !AValue.isEmpty())
        FConstValue.insert(name, AValue);
}

void TSaveRestore::SetSeparateurColonnes(QChar v) {
    fSeparateur = v;
    // An open reader is told as well, or it would go on splitting lines with the old separator.
    if (FReader)
        FReader->SetSeparateur(v);
}

// The figure is the SizeFile of the file being read, not a count of its lines; an export, which
// has no reader, gives 0.
qint64 TSaveRestore::MaxLines() const {
    return FReader ? FReader->File().SizeFile() : 0;
}

const QString &TSaveRestore::Curligne() const {
    // The function returns a reference, so without a reader it needs an empty object that outlives
    // the call. Cols does the same.
    static const QString none;
    return FReader ? FReader->Curligne() : none;
}

const TDataRow &TSaveRestore::Cols() const {
    static const TDataRow none;
    return FReader ? FReader->Cols() : none;
}

qint64 TSaveRestore::InpCompteur() const {
    return FReader ? FReader->InpCompteur() : 0;
}

void TSaveRestore::ConnectIfNeeded() {
    // A connection given by the caller is used and opened if need be, but it stays the caller's.
    // Only the one created here is put into FOwnDatabase, and only that one is closed by
    // DisconnectOwned.
    if (!fIBDatabase) {
        FOwnDatabase = std::make_unique<TKvPgDataBase>();
        FOwnDatabase->SetHost(FHost);
        FOwnDatabase->SetPort(FPort);
        FOwnDatabase->SetUserName(FUserName);
        FOwnDatabase->SetPassword(FPassWord);
        FOwnDatabase->SetDatabaseName(FDatabaseName);
        fIBDatabase = FOwnDatabase.get();
    }
    if (!fIBDatabase->Connected())
        fIBDatabase->SetConnected(true);
}

void TSaveRestore::DisconnectOwned() {
    if (!FOwnDatabase)
        return;
    // The statements held by fChamps go before their connection. The plain pointer is cleared too,
    // so that another Execute creates a new connection instead of using a destroyed one.
    fChamps.reset();
    fIBDatabase = nullptr;
    FOwnDatabase.reset();
}

void TSaveRestore::Notify(int ACur, int AMax, const QString &ALine, const QVariant &ACode) {
    // The callback receives flgStop along with the progress; the loops of the export and the
    // reception test that flag to end early.
    if (FNotifyproc)
        FNotifyproc(this, ACur, AMax, ALine, ACode, flgStop);
}

// The result only speaks for a reception, where true means that the error list holds more than its
// header. An export returns false even if errors were reported; those are found in the list.
bool TSaveRestore::Execute() {
    if (fOperation == TO_SAVE) {
        ExecuteSave();
        return false;
    }
    ExecuteRestore();
    return FErrorScript->size() > 1;
}

// ---- Export ----

void TSaveRestore::WriteLine(const QString &ALine) {
    FWriter->Addline(ALine);
}

void TSaveRestore::ExecuteSave() {
    try {
        ConnectIfNeeded();
        flgStop = flgErreur = false;
        Upd = QStringLiteral("INSERT");
        FInputScriptIndex = 0;
        const int n = int(FInputScript.size());
        // The index is moved by ReadScriptLine and by SkipToRubrique, not by this loop: a command
        // may take up several lines, and an error jumps ahead to the next section.
        while (FInputScriptIndex < n) {
            int cmd = CMD_INCONNUE;
            QString line, arg;
            bool multi = false;
            if (ReadScriptLine(cmd, line, arg, multi)) {
                try {
                    RunCommand(cmd, line, arg, multi);
                } catch (const ESrExportStop &e) {
                    ReportError(e.Message(), true, line);
                } catch (const Exception &e) {
                    ReportError(e.Message(), false, line);
                }
            }
            if (flgStop || flgErreur)
                break;
        }
        // Header lines of a table that no fill command has used up are still waiting at level 0
        // and would be missing at the end of the file.
        if (!flgStop && !flgErreur)
            WritePendingMaster();
        for (QStringList &saved : FCommandSave)
            saved.clear();
    } catch (...) {
        // The file is closed and the own connection dropped on this path too, before the exception
        // goes on to the caller.
        FWriter->Close();
        DisconnectOwned();
        throw;
    }
    FWriter->Close();
    DisconnectOwned();
}

// Reads one command, with its continuation lines if it has any. False means a blank line or a
// comment starting with an asterisk. The index is left behind the last line read, so it equals the
// number of that line counted from 1, and ReportError prints it as it is.
bool TSaveRestore::ReadScriptLine(int &ACmd, QString &ALine, QString &AArg, bool &AMultiLine) {
    const int n = int(FInputScript.size());
    const int index = FInputScriptIndex++;
    // The line is put into upper case, so commands, names and the values TRUE and FALSE can be
    // compared directly further on.
    ALine = SrUpperAscii(FInputScript[index].trimmed());
    Notify(index, n, QStringLiteral("Début"), QVariant());
    if (ALine.isEmpty() || ALine.startsWith(u'*'))
        return false;
    ACmd = CMD_INCONNUE;
    for (int c = 0; c < int(SrCommandWords.size()); ++c)
        if (ALine.startsWith(QLatin1StringView(SrCommandWords[size_t(c)]))) {
            ACmd = c;
            break;
        }
    const QLatin1StringView word(SrCommandWords[size_t(ACmd)]);
    AArg = ACmd == CMD_INCONNUE && !ALine.startsWith(word) ? QString() : ALine.mid(word.size());
    AMultiLine = false;
    if (ACmd == CMD_SELECT) {
        // The statement runs up to the line holding ";"; its continuation lines keep their case.
        QString statement = ALine;
        bool done = ALine.contains(u';');
        // The end of the script ends the statement as well, and blank lines inside it are dropped.
        // The line with the semicolon is taken whole.
        while (!done && FInputScriptIndex < n) {
            const QString next = FInputScript[FInputScriptIndex++];
            if (next.trimmed().isEmpty())
                continue;
            statement += u' ' + next;
            done = next.contains(u';');
        }
        AArg = statement;
    } else if (AArg.contains(QLatin1StringView("Q'{"))) {
        // A block between Q'{ and }' may run over several lines. It is rebuilt starting from
        // ALine, so here AArg also contains the command word; that is why RunCommand saves AArg
        // instead of ALine when AMultiLine is set.
        AMultiLine = true;
        QString block = ALine + SrCrlf;
        bool done = ALine.contains(QLatin1StringView("}'"));
        while (!done && FInputScriptIndex < n) {
            const QString next = FInputScript[FInputScriptIndex++];
            if (next.trimmed().isEmpty())
                continue;
            block += next + SrCrlf;
            done = next.contains(QLatin1StringView("}'"));
        }
        AArg = block;
    }
    return true;
}

// With an error list the export decides for itself: a stopping error sets flgErreur, another one
// skips to the next section. Without a list the user decides, and Ignore carries on with the next
// section even after a stopping error.
void TSaveRestore::ReportError(const QString &AMessage, bool AStopping, const QString &ALine) {
    const QString number = QString::number(FInputScriptIndex);
    if (FErrorScript) {
        // The message of a stopping error already ends with its line number, so the number is
        // added to the others only.
        FErrorScript->append(AStopping ? AMessage : AMessage + QStringLiteral(" à la ligne N°: ") + number);
        FErrorScript->append(QStringLiteral("Rubrique: ") + fRubrique);
        FErrorScript->append(QStringLiteral("ligne: ") + ALine);
        FErrorScript->append(QStringLiteral("sql: ") + FSqlMaitre);
        FErrorScript->append(QStringLiteral("--------------------"));
        FErrorScript->append(QString());
        if (AStopping)
            flgErreur = true;
        else
            SkipToRubrique();
        return;
    }
    const QString text = (AStopping ? AMessage : AMessage + QStringLiteral(" à la ligne N° :") + number) +
                         QStringLiteral("\nRubrique:") + fRubrique + QStringLiteral("\nligne:") + ALine +
                         QStringLiteral("\nSQL:") + FSqlMaitre;
    if (SrAskIgnore(text))
        SkipToRubrique();
    else
        flgErreur = true;
}

// Stops on the RUBRIQUE= line and not behind it, so that this line is the next to be read and its
// command closes the table left open by the error.
void TSaveRestore::SkipToRubrique() {
    const int n = int(FInputScript.size());
    while (
        FInputScriptIndex < n &&
        !SrUpperAscii(FInputScript[FInputScriptIndex].trimmed()).startsWith(QLatin1StringView("RUBRIQUE=")))
        ++FInputScriptIndex;
}

void TSaveRestore::RunCommand(int ACmd, const QString &ALine, const QString &AArg, bool AMultiLine) {
    // Throws the kind of exception that ends the export. A plain Exception, as thrown for
    // TABLECAT=, costs only the current section.
    auto stop = [this](const QString &AText) {
        throw ESrExportStop(AText + QStringLiteral(" à la ligne N° :") + QString::number(FInputScriptIndex));
    };
    const int level = Level();
    switch (ACmd) {
    case CMD_RUBRIQUE: {
        // The lines still held for the table before are written first, so that they stay ahead of
        // whatever the new section writes.
        CloseTable();
        fRubrique = AArg.trimmed();
        // The callback may drop the section. One that is kept begins with a DATE= line of its own;
        // without a callback no such line is written.
        if (FSkipRubrique) {
            bool skip = false;
            FSkipRubrique(this, fRubrique, skip, FOutputFileName);
            if (skip)
                SkipToRubrique();
            else
                WriteLine(SrDateLine());
        }
        break;
    }
    case CMD_TABLE:
    case CMD_TABLEMAITRE: {
        if (flgTableDet)
            stop(QStringLiteral("TABLE DETAIL Toujours ouverte"));
        CloseTable();
        const QStringList names = SrIdentifiers(AArg);
        if (names.isEmpty())
            stop(QStringLiteral("Erreur de syntaxe dans nom de table"));
        XTable = names[0];
        // The mode after the table name is optional: CLIENT alone gives INSERT, CLIENT,UPDATE
        // gives UPDATE. It is copied to the TABLE= line, where the reception finds it.
        Upd = names.size() > 1 ? names[1] : QStringLiteral("INSERT");
        break;
    }
    case CMD_DELNAME:
        if (!FDelName[0].contains(AArg, Qt::CaseInsensitive))
            FDelName[0].append(AArg);
        break;
    case CMD_SELECT:
        // The constants are put in when the SELECT is read, so a CONSTSQL= line only has an effect
        // on the statements that come after it.
        LevelQuery(level) = SubstituteConstants(AArg);
        break;
    case CMD_FILLFILEF: {
        if (flgTableDet)
            stop(QStringLiteral("Erreur de syntaxe dans FILLFILEF=\nUtiliser plutôt FILLDETAIL="));
        const QString v = AArg.trimmed();
        if (!SrIsBool(v))
            stop(QStringLiteral("Erreur :FILLFILE 1er paramètre : ") + AArg);
        FillFile(v == u"TRUE");
        break;
    }
    case CMD_ADDFIELDS:
    case CMD_ADDNAMESQL: {
        // Kind 3 asks for the columns of the table, kind 2 for those of the query. The two exclude
        // each other and the last command wins: 5 - 3 = 2 and 5 - 2 = 3 give the kind to remove.
        // The entry is a placeholder that ResolveFields replaces by real names.
        const int want = ACmd == CMD_ADDFIELDS ? 3 : 2;
        TNameList &req = FAddName[size_t(level)];
        req.removeIf([want](const TNameReq &r) { return r.Kind == 5 - want; });
        if (std::none_of(req.begin(), req.end(), [want](const TNameReq &r) { return r.Kind == want; }))
            req.append({want == 3 ? QStringLiteral("TABLENAMES") : QStringLiteral("SQLNAMES"), want});
        break;
    }
    case CMD_SQLMAJ: {
        // The first identifier is the column whose values are collected during the export; the
        // rest of the line is the statement that UpdateAfterExport runs for each of them. The list
        // is emptied so that codes of an earlier command are not updated by this one.
        int pos = 1;
        const QString column = NextIdentifier(AArg, pos, false);
        if (column.isEmpty())
            stop(QStringLiteral("Erreur de syntaxe : SQLMAJ"));
        FCodeMaj = column;
        FSqlMaj = AArg.mid(pos - 1);
        fListCodesTransfMaj.clear();
        break;
    }
    case CMD_ADDNAME:
    case CMD_ADDNAMEDET: {
        TNameList &req = FAddName[size_t(ACmd == CMD_ADDNAME ? 0 : FLevel)];
        // Kind 0 marks a column asked for by name. The fills leave out a CODE column that came in
        // through kind 2 or 3, but keep one that was named here.
        if (std::none_of(req.begin(), req.end(),
                         [&](const TNameReq &r) { return r.Name.compare(AArg, Qt::CaseInsensitive) == 0; }))
            req.append({AArg, 0});
        break;
    }
    case CMD_ADDCODE: {
        TNameList &req = FAddName[size_t(level)];
        // The key is put in front of the other columns, and only if neither id nor CODE has been
        // asked for already.
        if (std::none_of(req.begin(), req.end(), [](const TNameReq &r) {
                return SrSameName(r.Name, "id") || SrSameName(r.Name, "CODE");
            }))
            req.prepend({QStringLiteral("id"), 1});
        break;
    }
    case CMD_TABLEDETAIL: {
        // Level 0 is the master and 1 to 5 are detail tables, which fits the arrays of six
        // entries. FLevel is raised only after the table name has been accepted.
        if (FLevel + 1 > 5)
            stop(QStringLiteral("Nombre maximum de niveaux atteint MAXDETAIL:6"));
        const QStringList parts = AArg.split(u',');
        const QString table = GetIdentifier(parts.value(0).trimmed(), false);
        if (table.isEmpty())
            stop(QStringLiteral("Erreur de syntaxe dans nom de tabledetail"));
        ++FLevel;
        const size_t l = size_t(FLevel);
        TableDet[l] = table;
        // The second and third names link the detail to its master. They are optional and reappear
        // after TABLEDET= as detail column, colon, master column.
        NameDet[l] = GetIdentifier(parts.value(1).trimmed(), false);
        NameMaitre[l] = GetIdentifier(parts.value(2).trimmed(), false);
        FAddName[l].clear();
        FDelName[l].clear();
        FFieldNme[l].clear();
        flgTableDet = true;
        break;
    }
    case CMD_DELNAMEDET:
        if (!FDelName[size_t(FLevel)].contains(AArg, Qt::CaseInsensitive))
            FDelName[size_t(FLevel)].append(AArg);
        break;
    case CMD_FILLDETAIL:
        FillDetail(AArg);
        break;
    case CMD_TABLECAT: {
        const QStringList names = SrIdentifiers(AArg);
        if (names.isEmpty())
            throw Exception(QStringLiteral("Erreur de syntaxe :") + AArg);
        TableCat = names[0];
        CodeCat = names.size() > 1 ? names[1] : QStringLiteral("codecat_id");
        Categorie = names.size() > 2 ? names[2] : QStringLiteral("CATEGORIE");
        SaveHeaderLine(AMultiLine ? AArg : ALine);
        break;
    }
    // The export does not act on these commands. They are kept and copied into the file, where
    // Dispatch interprets them during the reception.
    case CMD_REFERENCE:
    case CMD_ANNULE:
    case CMD_NOSPACE:
    case CMD_UNIQUE:
    case CMD_WHERE:
    case CMD_AFFECTER:
    case CMD_CODETABLE:
    case CMD_UPDSQL:
    case CMD_SQL:
    case CMD_SQLEXCEPT:
    case CMD_IFEXIST:
    case CMD_CODEPAGE:
    case CMD_MATCHING:
        SaveHeaderLine(AMultiLine ? AArg : ALine);
        break;
    case CMD_PARAMSQL:
        // The index already points behind the current line, so one less gives the position of the
        // line counted from 0, which is what the callback is told.
        SetParamOrConst(AArg, FInputScriptIndex - 1, FParams);
        break;
    case CMD_CONSTSQL:
        SetParamOrConst(AArg, FInputScriptIndex - 1, FConstValue);
        break;
    case CMD_SEPARATEUR: {
        const QString v = AArg.trimmed();
        if (v.isEmpty())
            stop(QStringLiteral("Erreur de syntaxe dans SEPARATEUR="));
        fSeparateur = v[0];
        // Written at once and not saved with the header lines, because every line after this one
        // is joined with the new separator and the reader must learn of it first.
        WriteLine(QStringLiteral("SEPARATEUR=") + fSeparateur);
        break;
    }
    case CMD_EXECUTE:
        FCommandSave[0].append(AArg);
        break;
    default:
        stop(QStringLiteral("COMMANDE INCONNUE"));
    }
}

void TSaveRestore::SaveHeaderLine(const QString &ALine) {
    QStringList &saved = FCommandSave[size_t(Level())];
    // The same line is kept once per level, so a command repeated in the script is not repeated in
    // the file.
    if (!saved.contains(ALine))
        saved.append(ALine);
}

void TSaveRestore::WriteSavedLines(int ALevel, bool ASqlLines) {
    // Picks either the SQL= lines or the others. The fills write the others in front of the rows
    // and the SQL= lines behind them, so the reception runs those statements once the rows are in.
    // A SQLEXCEPT= line does not start with SQL= and goes in front.
    for (const QString &s : std::as_const(FCommandSave[size_t(ALevel)]))
        if (SrUpperAscii(s.trimmed()).startsWith(QLatin1StringView("SQL=")) == ASqlLines)
            WriteLine(s);
}

void TSaveRestore::WritePendingMaster() {
    for (const QString &s : std::as_const(FCommandSave[0]))
        WriteLine(s);
}

void TSaveRestore::ClearLevel(int ALevel) {
    const size_t l = size_t(ALevel);
    FAddName[l].clear();
    FDelName[l].clear();
    FFieldNme[l].clear();
    FCommandSave[l].clear();
    LevelQuery(ALevel).clear();
    if (ALevel > 0) {
        TableDet[l].clear();
        NameDet[l].clear();
        NameMaitre[l].clear();
    }
}

void TSaveRestore::CloseTable() {
    flgTableDet = false;
    FLevel = 0;
    // Must come before the levels are cleared, since ClearLevel empties the saved lines.
    WritePendingMaster();
    for (int l = 0; l <= 5; ++l)
        ClearLevel(l);
}

// Three sources can give the value, the later overriding the earlier: the script line, a value
// already in the list, the answer of the callback. The callback is shown the value found so far.
// An empty result removes the name, so that a parameter is bound as NULL and a constant is
// replaced by nothing.
void TSaveRestore::SetParamOrConst(const QString &AArg, int ALineIndex, QMap<QString, QString> &AList) {
    const QString arg = AArg.trimmed();
    const QString name = GetIdentifier(arg, false).toUpper();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Erreur de syntaxe : ") + AArg);
    // Skips the name and the one character after it: for ANNEE=2024 the name has 5 characters and
    // the value starts at index 6, giving 2024.
    QString value = arg.mid(name.size() + 1);
    if (AList.contains(name))
        value = AList.value(name);
    if (FOnNeedParamFunc) {
        QString asked = value;
        if (FOnNeedParamFunc(name, asked, ALineIndex))
            value = asked;
    }
    if (value.isEmpty())
        AList.remove(name);
    else
        AList.insert(name, value);
}

QString TSaveRestore::SubstituteConstants(const QString &ASql) const {
    QString sql = ASql;
    // Each pass replaces one name; a bound keeps a constant whose value names itself finite.
    for (int pass = 0; pass < 10000; ++pass) {
        bool replaced = false;
        // Any text between brackets is taken for a constant name, except an empty pair. All its
        // occurrences are replaced at once, an unknown name by nothing, and the search restarts
        // from the beginning, so a constant may contain another one.
        for (qsizetype open = sql.indexOf(u'['); open >= 0; open = sql.indexOf(u'[', open + 1)) {
            const qsizetype close = sql.indexOf(u']', open + 1);
            if (close < 0)
                break;
            const QString name = sql.mid(open + 1, close - open - 1);
            if (name.isEmpty())
                continue;
            sql.replace(u'[' + name + u']', FConstValue.value(name.toUpper()));
            replaced = true;
            break;
        }
        if (!replaced)
            break;
    }
    return sql;
}

void TSaveRestore::BindScriptParams(TKvPgSql &AQuery) const {
    TKvPgParams &params = AQuery.Params();
    for (int i = 0; i < params.Count(); ++i) {
        TKvPgParam &p = *params[i];
        // Every parameter is set, with NULL for a name that the script has not defined. FillDetail
        // relies on this order: it calls this first and then overwrites the parameters named like
        // a column of the master.
        const auto it = FParams.constFind(p.Name().toUpper());
        p.SetValue(it == FParams.constEnd() ? QVariant() : QVariant(it.value()));
    }
}

// Turns the requests of a level into the list of its columns. The query has to be prepared by
// then, because kind 2 takes its names from it; a level without a query gets none that way.
void TSaveRestore::ResolveFields(int ALevel, TKvPgSql *AQuery) {
    const size_t l = size_t(ALevel);
    if (FAddName[l].isEmpty())
        throw Exception(QStringLiteral("L'instruction ADDFIELDS ou ADDNAMESQL manquante"));
    TNameList &fields = FFieldNme[l];
    fields.clear();
    auto holds = [&fields](const QString &AName) {
        return std::any_of(fields.begin(), fields.end(), [&](const TNameReq &r) {
            return r.Name.compare(AName, Qt::CaseInsensitive) == 0;
        });
    };
    for (const TNameReq &req : std::as_const(FAddName[l])) {
        if (req.Kind == 2) {
            if (AQuery)
                for (const QString &name : TSrColumns::Of(*AQuery).Names)
                    fields.append({name, 2});
        } else if (req.Kind == 3) {
            // LIMIT 0 brings the column names of the table without reading a row. Names already
            // asked for are not added again, so an id put in front by ADDCODE keeps its place.
            auto q = TKvPgSql::CreateRead(fIBDatabase, QStringLiteral("SELECT * FROM ") +
                                                           LevelTable(ALevel).toLower() +
                                                           QStringLiteral(" LIMIT 0"));
            for (const QString &name : TSrColumns::Of(*q).Names)
                if (!holds(name))
                    fields.append({name, 3});
        } else {
            fields.append(req);
        }
    }
    // Removals come last and therefore win over any request, wherever DELNAME= stood in the
    // script.
    for (const QString &del : std::as_const(FDelName[l]))
        fields.removeIf([&del](const TNameReq &r) { return r.Name.compare(del, Qt::CaseInsensitive) == 0; });
}

void TSaveRestore::RowProgress(const QString &ATable, qint64 ACount) {
    Notify(FInputScriptIndex, 0,
           ATable + QStringLiteral(": ") + FormatFloat(QStringLiteral("#,0"), double(ACount)), QVariant());
}

void TSaveRestore::FillFile(bool ACategories) {
    if (FSqlMaitre.trimmed().isEmpty())
        throw Exception(QStringLiteral("Requête SELECT manquante pour la table ") + XTable);
    auto q = TKvPgSql::CreateRead(fIBDatabase, FSqlMaitre);
    // Rows are fetched as they are written, so a large table is not held in memory. FillDetail
    // cannot do this for its master.
    q->SetForwardOnly(true);
    q->Prepare();
    ResolveFields(0, q.get());
    const TSrColumns columns = TSrColumns::Of(*q);
    BindScriptParams(*q);
    q->Execute();
    // Every normal exit goes through this. The query is closed before the update statements use
    // the connection, and the SQL= lines are written before ClearLevel empties them; they go into
    // the file even if the query found no row.
    auto finish = [&] {
        q->Close();
        TableCat.clear();
        CodeCat.clear();
        Categorie.clear();
        WriteSavedLines(0, true);
        FSqlMaitre.clear();
        UpdateAfterExport();
        ClearLevel(0);
    };
    if (q->Eof()) {
        finish();
        return;
    }
    WriteLine(QStringLiteral("TABLE=") + XTable + u',' + Upd);
    WriteSavedLines(0, false);
    if (ACategories) {
        if (Categorie.isEmpty())
            Categorie = QStringLiteral("CATEGORIE");
        if (CodeCat.isEmpty())
            CodeCat = QStringLiteral("CODECAT");
    }
    QStringList header;
    std::vector<int> indexes;
    for (const TNameReq &f : std::as_const(FFieldNme[0])) {
        // A column named CODE is dropped when it came in with a whole list of columns. The two
        // category columns are dropped as well, since their content goes into the CATEGORIE=
        // lines.
        if (SrSameName(f.Name, "CODE") && (f.Kind == 2 || f.Kind == 3))
            continue;
        if (ACategories && (f.Name.compare(CodeCat, Qt::CaseInsensitive) == 0 ||
                            f.Name.compare(Categorie, Qt::CaseInsensitive) == 0))
            continue;
        header.append(f.Name);
        // A requested name that the query lacks gets the index -1: it stays in the header and its
        // values are written as NULL.
        indexes.push_back(columns.Index(f.Name));
    }
    if (header.isEmpty()) {
        finish();
        return;
    }
    WriteLine(QStringLiteral("CHAMPS=") + header.join(fSeparateur));
    const int catIdx = ACategories ? columns.Index(Categorie) : -1;
    const int codeIdx = ACategories ? columns.Index(CodeCat) : -1;
    const int majIdx = FCodeMaj.isEmpty() ? -1 : columns.Index(FCodeMaj);
    QString last;
    QStringList values;
    qint64 n = 0;
    while (!q->Eof()) {
        if (ACategories) {
            // The text of the category is preferred, its key is used when the text is NULL. A line
            // is written only on a change: A, A, B gives one line before the first row and one
            // before the third. The query should therefore sort by category, or the same line
            // comes back again and again.
            QString c;
            if (catIdx >= 0 && !q->AsIsNull(catIdx))
                c = q->AsString(catIdx);
            else if (codeIdx >= 0 && !q->AsIsNull(codeIdx))
                c = q->AsString(codeIdx);
            if (!c.isEmpty() && c != last) {
                WriteLine(QStringLiteral("CATEGORIE=") + c);
                last = c;
            }
        }
        values.clear();
        for (int idx : indexes)
            values.append(SrCell(*q, idx));
        WriteLine(JoinExportRow(values, fSeparateur));
        if (majIdx >= 0 && !q->AsIsNull(majIdx))
            fListCodesTransfMaj.append(q->AsString(majIdx));
        if (n % 50 == 0)
            RowProgress(XTable, n);
        ++n;
        ++FLignesExportees;
        // A stop leaves the loop but not the method: finish still runs, so the rows already
        // written are marked as exported.
        if (flgStop)
            break;
        q->Next();
    }
    finish();
}

void TSaveRestore::FillDetail(const QString &AArg) {
    auto stop = [this](const QString &AText) {
        throw ESrExportStop(AText + QStringLiteral(" à la ligne N° :") + QString::number(FInputScriptIndex));
    };
    if (FSqlMaitre.trimmed().isEmpty())
        throw Exception(QStringLiteral("Requête SELECT manquante pour la table ") + XTable);
    // Kept in a local variable because finish sets FLevel back to 0, and the loops over the levels
    // must not depend on that.
    const int levels = FLevel;
    // The master is read whole: the detail queries run on the same connection between its rows.
    auto m = TKvPgSql::CreateRead(fIBDatabase, FSqlMaitre);
    m->Prepare();
    std::array<std::unique_ptr<TKvPgSql>, 6> d;
    const QStringList parts = AArg.split(u',');
    // Read ahead of the check of the parameters below, because the way the detail queries fetch
    // their rows has to be chosen before they are prepared.
    const bool onlyFull = parts.value(2).trimmed() == u"TRUE";
    for (int l = 1; l <= levels; ++l)
        if (!FSqlDet[size_t(l)].trimmed().isEmpty()) {
            d[size_t(l)] = TKvPgSql::CreateRead(fIBDatabase, FSqlDet[size_t(l)]);
            // Read row by row when each is read right after it runs; all at once when every
            // detail must be known to have rows before the master is written.
            d[size_t(l)]->SetForwardOnly(!onlyFull);
            d[size_t(l)]->Prepare();
        }
    ResolveFields(0, m.get());
    for (int l = 1; l <= levels; ++l)
        ResolveFields(l, d[size_t(l)].get());
    // The four parameters are: write category lines, key column of the master, skip a master
    // unless every detail query has rows, swap DEBIT and CREDIT. In TRUE,ID,FALSE,FALSE only the
    // categories are switched on.
    const QString p1 = parts.value(0).trimmed();
    const QString key = parts.value(1).trimmed();
    const QString p3 = parts.value(2).trimmed();
    const QString p4 = parts.value(3).trimmed();
    if (!SrIsBool(p1))
        stop(QStringLiteral("Erreur: FILLDETAIL 1er Paramètre"));
    if (key.isEmpty())
        stop(QStringLiteral("Erreur: FILLDETAIL 2ème Paramètre"));
    if (!SrIsBool(p3))
        stop(QStringLiteral("Erreur: FILLDETAIL 3ème Paramètre"));
    if (!SrIsBool(p4))
        stop(QStringLiteral("Erreur: FILLDETAIL 4ème Paramètre"));
    const bool categories = p1 == u"TRUE";
    const bool swap = p4 == u"TRUE";

    auto finish = [&] {
        TableCat.clear();
        CodeCat.clear();
        Categorie.clear();
        m->Close();
        for (auto &q : d)
            if (q)
                q->Close();
        // The SQL= lines of all levels follow the last row, after which the levels are cleared so
        // that the next table starts from nothing.
        for (int l = 0; l <= levels; ++l)
            WriteSavedLines(l, true);
        UpdateAfterExport();
        flgTableDet = false;
        FLevel = 0;
        for (int l = 0; l <= 5; ++l)
            ClearLevel(l);
    };

    const TSrColumns mcols = TSrColumns::Of(*m);
    BindScriptParams(*m);
    m->Execute();
    if (m->Eof()) {
        finish();
        return;
    }
    WriteLine(QStringLiteral("TABLE=") + XTable + u',' + Upd);
    // The header lines of the detail levels are written here too, together with those of the
    // master and in front of the first CHAMPS= line.
    for (int l = 0; l <= levels; ++l)
        WriteSavedLines(l, false);
    if (categories) {
        if (Categorie.isEmpty())
            Categorie = QStringLiteral("CATEGORIE");
        if (CodeCat.isEmpty())
            CodeCat = QStringLiteral("CODECAT");
    }
    auto entry = [this](int ALevel, const QString &AName) -> const TNameReq * {
        for (const TNameReq &r : FFieldNme[size_t(ALevel)])
            if (r.Name.compare(AName, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    };
    QStringList mheader;
    std::vector<int> mindexes;
    // The columns follow the order of the query and not that of the requests, unlike in FillFile,
    // and a requested name that the query does not return is left out instead of being written as
    // NULL.
    for (int i = 0; i < mcols.Names.size(); ++i) {
        const QString &name = mcols.Names[i];
        const TNameReq *r = entry(0, name);
        if (!r || (SrSameName(name, "CODE") && (r->Kind == 2 || r->Kind == 3)))
            continue;
        if (categories && (name.compare(CodeCat, Qt::CaseInsensitive) == 0 ||
                           name.compare(Categorie, Qt::CaseInsensitive) == 0))
            continue;
        mheader.append(name);
        mindexes.push_back(i);
    }
    if (mheader.isEmpty()) {
        finish();
        return;
    }
    WriteLine(QStringLiteral("CHAMPS=") + mheader.join(fSeparateur));

    std::array<TSrColumns, 6> dcols;
    std::array<std::vector<int>, 6> dindexes;
    std::array<std::vector<int>, 6> dsource; // the column a value is read from (DEBIT/CREDIT swapped)
    for (int l = 1; l <= levels; ++l) {
        const size_t s = size_t(l);
        QString line = QStringLiteral("TABLEDET=") + TableDet[s];
        if (!NameDet[s].isEmpty())
            line += u',' + NameDet[s] + u':' + NameMaitre[s];
        WriteLine(line);
        QStringList header;
        if (d[s]) {
            dcols[s] = TSrColumns::Of(*d[s]);
            for (int i = 0; i < dcols[s].Names.size(); ++i) {
                const QString &name = dcols[s].Names[i];
                const TNameReq *r = entry(l, name);
                if (!r || (SrSameName(name, "CODE") && (r->Kind == 2 || r->Kind == 3)))
                    continue;
                header.append(name);
                dindexes[s].push_back(i);
                // With the swap the header keeps its order and only the source of the value
                // changes: a row with DEBIT 100 and CREDIT 0 is written as 0 and 100. If the query
                // has only one of the two columns, the index is -1 and NULL is written.
                int from = i;
                if (swap && SrSameName(name, "DEBIT"))
                    from = dcols[s].Index(QStringLiteral("CREDIT"));
                else if (swap && SrSameName(name, "CREDIT"))
                    from = dcols[s].Index(QStringLiteral("DEBIT"));
                dsource[s].push_back(from);
            }
        } else {
            // A level without a query still gets its header, made of the requested names without
            // the key and CODE. No rows are written for it.
            for (const TNameReq &r : std::as_const(FFieldNme[s]))
                if (r.Name.compare(key, Qt::CaseInsensitive) != 0 && !SrSameName(r.Name, "CODE"))
                    header.append(r.Name);
        }
        if (header.isEmpty()) {
            finish();
            return;
        }
        WriteLine(QStringLiteral("CHAMPS=") + header.join(fSeparateur));
    }

    // The column named in the command is tried first, then id. If the query has neither, or the
    // key is NULL, the master is written without detail rows.
    int keyIdx = mcols.Index(key);
    if (keyIdx < 0)
        keyIdx = mcols.Index(QStringLiteral("id"));
    const int catIdx = categories ? mcols.Index(Categorie) : -1;
    const int codeIdx = categories ? mcols.Index(CodeCat) : -1;
    const int majIdx = FCodeMaj.isEmpty() ? -1 : mcols.Index(FCodeMaj);
    auto bindDetail = [&](TKvPgSql &q) {
        // The order matters: the script parameters are set first, then each parameter named like a
        // master column takes the value of the current master, which ties the detail rows to it.
        BindScriptParams(q);
        TKvPgParams &params = q.Params();
        for (int i = 0; i < params.Count(); ++i) {
            TKvPgParam &p = *params[i];
            const int c = mcols.Index(p.Name());
            if (c >= 0)
                p.SetValue(m->AsIsNull(c) ? QVariant() : QVariant(m->AsString(c)));
        }
        q.Execute();
    };
    QString last;
    QStringList values;
    qint64 n = 0;
    for (; !m->Eof() && !flgStop; m->Next()) {
        const QString k = keyIdx >= 0 && !m->AsIsNull(keyIdx) ? m->AsString(keyIdx) : QString();
        // All the detail queries run before anything is written, so a master with an empty one can
        // still be left out. Their results stay available, which is why they are not run a second
        // time further down.
        if (!k.isEmpty() && onlyFull) {
            bool full = true;
            for (int l = 1; l <= levels; ++l)
                if (d[size_t(l)]) {
                    bindDetail(*d[size_t(l)]);
                    full = full && !d[size_t(l)]->Eof();
                }
            if (!full)
                continue;
        }
        // Only a master that goes into the file is marked as exported.
        if (majIdx >= 0 && !m->AsIsNull(majIdx))
            fListCodesTransfMaj.append(m->AsString(majIdx));
        if (categories) {
            QString c = QStringLiteral("NULL");
            // Other than in FillFile, the key is used only if the query has no category column. A
            // NULL category writes no line, so the row stays under the line written before.
            if (catIdx >= 0) {
                if (!m->AsIsNull(catIdx))
                    c = m->AsString(catIdx);
            } else if (codeIdx >= 0 && !m->AsIsNull(codeIdx)) {
                c = m->AsString(codeIdx);
            }
            if (c != u"NULL" && c != last) {
                WriteLine(QStringLiteral("CATEGORIE=") + c);
                last = c;
            }
        }
        values.clear();
        for (int idx : mindexes)
            values.append(SrCell(*m, idx));
        WriteLine(JoinExportRow(values, fSeparateur));
        if (k.isEmpty())
            continue;
        for (int l = 1; l <= levels; ++l) {
            const size_t s = size_t(l);
            if (!d[s])
                continue;
            TKvPgSql &q = *d[s];
            // The reception takes the values of a detail row from its third column on:
            // FillParamFields reads the first as level marker and replaces the second by the
            // master key. The detail queries have to return their columns in that order.
            if (!onlyFull)
                bindDetail(q);
            for (; !q.Eof(); q.Next()) {
                values.clear();
                for (int from : dsource[s])
                    values.append(SrCell(q, from));
                WriteLine(JoinExportRow(values, fSeparateur));
            }
            q.Close();
        }
        if (n % 50 == 0)
            RowProgress(XTable, n);
        ++n;
        // This blank line ends the group. NextDetailRow stops on it, and the next row is then read
        // as a master.
        WriteLine(QString());
        ++FLignesExportees;
    }
    finish();
}

void TSaveRestore::UpdateAfterExport() {
    // Runs the statement once per exported code, and every parameter of the statement receives
    // that code. The column, the statement and the list are cleared in any case, so the next table
    // needs a SQLMAJ= line of its own.
    if (!FCodeMaj.isEmpty() && !FSqlMaj.trimmed().isEmpty() && !fListCodesTransfMaj.isEmpty()) {
        auto u = TKvPgSql::CreateWrite(fIBDatabase, FSqlMaj);
        u->Prepare();
        const int count = int(fListCodesTransfMaj.size());
        for (int i = 0; i < count; ++i) {
            const QString &code = fListCodesTransfMaj[i];
            Notify(i, count, QStringLiteral("Opération de mise à jour"), code);
            TKvPgParams &params = u->Params();
            for (int p = 0; p < params.Count(); ++p)
                params[p]->SetValue(QVariant(code));
            u->Execute();
            u->Close();
        }
    }
    fListCodesTransfMaj.clear();
    FCodeMaj.clear();
    FSqlMaj.clear();
}

// ---- Reception ----

bool TSaveRestore::ReadNextLine() {
    // Set before reading, so that at the end of the file the kind of the line before does not
    // remain.
    FCurEgal = EG_DATAROW;
    if (!FReader->ReadLine())
        return false;
    FCurEgal = FReader->CurEgal();
    if (!FNotifyproc)
        return true;
    // Progress is reported for SQL= lines and for non-empty data rows of an open table; other
    // header lines pass silently.
    if (FCurEgal == EG_SQL)
        Notify(int(FReader->InpCompteur()), int(FReader->File().MaxLines()), FReader->Curligne(), QVariant());
    else if (FCurEgal == EG_DATAROW && !FReader->Cols().IsEmpty() && fChamps)
        Notify(int(FReader->InpCompteur()), int(FReader->File().MaxLines()), fChamps->fMyTable, QVariant());
    return true;
}

void TSaveRestore::Statistiques(const QString &ATable, quint32 ANbRequettes, quint32 ANbIgnoredReq,
                                quint32 ATimeExec) {
    if (FOnStatistiques)
        FOnStatistiques(this, ATable, ANbRequettes, ANbIgnoredReq, ATimeExec);
}

void TSaveRestore::NeedParamSQLTable(const QString &ATable, TKvPgParams &AParams, bool ADetail) {
    const TNeedParamSQLInsorUpdate &f = ADetail ? FOnNeedParamSQLTableDet : FOnNeedParamSQLTable;
    if (f)
        f(ATable, AParams);
}

// Reports the key of a row just written, together with the position in the file; NotifyCode calls
// it when no code table collects the keys.
void TSaveRestore::NotifyRowCode(const QString &ACode) {
    if (FNotifyproc)
        FNotifyproc(this, int(FReader->InpCompteur()), int(FReader->File().MaxLines()), FReader->Curligne(),
                    QVariant(ACode), flgStop);
}

void TSaveRestore::PauseStatistiques() {
    // Only a caller that shows the statistics needs the time to do so.
    if (FOnStatistiques)
        QThread::msleep(5);
}

void TSaveRestore::SaveErrors() {
    if (!FErrorFile.isEmpty())
        SaveErrorFile(*FErrorScript, FErrorFile);
}

void TSaveRestore::ExecuteRestore() {
    // Tells the handler whether there is a transaction to roll back: a failure to connect comes
    // before it has begun.
    bool began = false;
    try {
        ConnectIfNeeded();
        flgErreur = false;
        FStart.start();
        fIBDatabase->BeginTransaction();
        began = true;
        if (FOnPrepareDatabase)
            FOnPrepareDatabase(this, fIBDatabase);
        bool stopped = false;
        FPending = false;
        for (;;) {
            // A pending line has already been read by the run of rows. Reading again here would
            // skip it.
            if (!FPending && !ReadNextLine())
                break;
            FPending = false;
            if (flgStop) {
                stopped = true;
                break;
            }
            if (FCurEgal == EG_DATAROW) {
                const TDataRow &cols = FReader->Cols();
                if (cols.IsEmpty() || (cols.Count() == 1 && cols.Texte(0).trimmed().isEmpty()))
                    continue;
                // Data rows before the first TABLE= line have nowhere to go and are ignored.
                if (!fChamps)
                    continue;
                // One call consumes all the rows up to the next header line or the end of the
                // file; true means the end.
                if (fChamps->RestoreRows())
                    break;
                // A header line ended the rows: it is dispatched next, without reading.
                FPending = true;
                continue;
            }
            Dispatch();
        }
        began = false;
        // A stop undoes everything received so far, but the errors logged until then are still
        // saved.
        if (stopped) {
            fIBDatabase->RollBackTransaction();
            SaveErrors();
        } else {
            if (FOnCommitDatabase)
                FOnCommitDatabase(this, fIBDatabase);
            SaveErrors();
            fIBDatabase->EndTransaction();
        }
    } catch (...) {
        if (began && fIBDatabase) {
            // A failure while cleaning up is logged and not thrown, so that the caller gets the
            // exception that caused it, rethrown at the end.
            try {
                fIBDatabase->RollBackTransaction();
            } catch (const std::exception &e) {
                ErrorSink::Journaliser(e, QStringLiteral("Réception : annulation de la transaction"));
            }
        }
        try {
            SaveErrors();
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Réception : fichier d'erreurs"));
        }
        fChamps.reset();
        // The timer may not have been started if the connection failed, hence the test. The line
        // Fin tells the display that the reception is over, here as well as after a success.
        Statistiques(QStringLiteral("Fin"), 1, 0, quint32(FStart.isValid() ? FStart.elapsed() : 0));
        PauseStatistiques();
        DisconnectOwned();
        throw;
    }
    fChamps.reset();
    Statistiques(QStringLiteral("Fin"), 1, 0, quint32(FStart.elapsed()));
    PauseStatistiques();
    DisconnectOwned();
}

void TSaveRestore::Dispatch() {
    // The kinds handled first need no open table. The second switch is reached only by lines that
    // belong to one.
    switch (FCurEgal) {
    case EG_DATE:
    case EG_CODEPAGE:
        return;
    case EG_TABLE:
        if (flgStop)
            return;
        // The old object is destroyed before the new one is built; the assignment alone would do
        // it the other way round and have both alive for a moment.
        fChamps.reset();
        fChamps = std::make_unique<TMyFields>(this);
        fChamps->FCommitStrict = FCommitStrict;
        return;
    case EG_SEPARATEUR: {
        // The reader already reads the next lines with it.
        const QString v = FReader->Curligne().trimmed();
        if (!v.isEmpty())
            fSeparateur = v[0];
        return;
    }
    case EG_SQL:
        RunStatementLine(false);
        return;
    case EG_SQLEXCEPT:
        RunStatementLine(true);
        return;
    default:
        break;
    }
    // A header line that stands before any TABLE= line is ignored, as a data row is there.
    if (!fChamps)
        return;
    switch (FCurEgal) {
    case EG_CATEGORIE:
        fChamps->SetCategorie();
        break;
    case EG_CHAMPS:
        fChamps->SetChamps();
        break;
    case EG_TABLEDET:
        fChamps->SetTableDet();
        break;
    case EG_REFERENCE:
        fChamps->SetReference();
        break;
    case EG_ANNULE:
        fChamps->SetAnnule();
        break;
    case EG_NOSPACE:
        fChamps->SetNoSpace();
        break;
    case EG_UNIQUE:
        fChamps->SetUnique();
        break;
    case EG_WHERE:
        fChamps->SetWhere();
        break;
    case EG_AFFECTER:
        fChamps->AddAffecter();
        break;
    case EG_CODETABLE:
        fChamps->SetCodeTable();
        break;
    case EG_UPDSQL:
        fChamps->SetUpdSql();
        break;
    case EG_IFEXIST:
        fChamps->SetIfExist();
        break;
    case EG_MATCHING:
        fChamps->SetMatching();
        break;
    case EG_EXECUTE:
        fChamps->SetExecute();
        break;
    case EG_TABLECAT: {
        const QString value = FReader->Curligne().trimmed();
        const QStringList names = SrIdentifiers(value);
        // The names are written into the category statement: plain identifiers only.
        if (names.isEmpty() ||
            std::any_of(names.begin(), names.end(), [](const QString &n) { return n.startsWith(u'"'); }))
            throw Exception(QStringLiteral("Erreur de syntaxe :") + value);
        fChamps->TableCat = names[0];
        // The defaults are the same as in the export for TABLECAT=, so a line with the table name
        // alone means the same columns on both sides.
        fChamps->CodeCat = names.size() > 1 ? names[1] : QStringLiteral("codecat_id");
        fChamps->Categorie = names.size() > 2 ? names[2] : QStringLiteral("CATEGORIE");
        break;
    }
    default:
        break;
    }
}

// An error under SQL= is not caught here and makes ExecuteRestore roll back the whole reception.
// Under SQLEXCEPT= a database error costs that statement only; exceptions of another type go
// through in both cases.
void TSaveRestore::RunStatementLine(bool AExcept) {
    const QString sql = FReader->Curligne();
    // Announces the statement with a count of 0 before it runs; the call at the end gives 1 and
    // the time taken, so a long statement is visible while it is running.
    Statistiques(sql, 0, 0, 0);
    QElapsedTimer t;
    t.start();
    if (AExcept) {
        // A failure is ignored; the savepoint keeps the transaction usable after it.
        const QByteArray point("kv7_sqlexcept");
        fIBDatabase->SavePoint(point);
        try {
            fIBDatabase->ExecuteDirect(sql);
            fIBDatabase->ReleaseSavePoint(point);
        } catch (const EKvPostgreSQLError &e) {
            fIBDatabase->RollBackToSavePoint(point);
            fIBDatabase->ReleaseSavePoint(point);
            ErrorSink::Journaliser(e, QStringLiteral("Réception : SQLEXCEPT= ignoré"));
        }
    } else {
        fIBDatabase->ExecuteDirect(sql);
    }
    Statistiques(sql, 1, 0, quint32(t.elapsed()));
    PauseStatistiques();
}
