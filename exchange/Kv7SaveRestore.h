#pragma once
// The interpreter of the exchange between dossiers: an export runs an export script (one command
// a line) against the dossier and writes a data file; a reception reads a data file into the
// dossier in one transaction, each table block handed to its field list. One object serves one
// run, in the thread of the task that made it and on that task's connection (or on one of its
// own made from Host, Port, UserName and PassWord).

#include "exchange/Kv7DataFile.h"
#include "exchange/Kv7FieldList.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <array>
#include <functional>
#include <memory>

class TKvPgDataBase;
class TKvPgParams;
class TKvPgSql;
class TCsvWriteFile;

enum TOPERATION { TO_SAVE, TO_RESTORE };

class TSaveRestore : public IReceptionHote {
public:
    // Progress: the line reached, the line count, a text, a code; setting flgStop stops the run.
    using TMyNotify = std::function<void(TSaveRestore *Sares, int Curligne, int MaxLignes,
                                         const QString &ligne, const QVariant &codetable, bool &flgStop)>;
    using TStatistiques = std::function<void(TSaveRestore *ASender, const QString &aTable,
                                             quint32 ANbRequettes, quint32 ANbIgnoredReq, quint32 ATimeExec)>;
    // Asked at each section; flgSkip passes it over.
    using TSkipRubrique = std::function<void(TSaveRestore *Sares, const QString &aRubrique, bool &flgSkip,
                                             QString &FOutputFileName)>;
    // Asked for the value of each parameter the script sets; true to take AValue.
    using TNeedParamFunc = std::function<bool(const QString &AName, QString &AValue, int ALineIndex)>;
    using TPrepareDatabase = std::function<void(TSaveRestore *ASender, TKvPgDataBase *ADatabase)>;
    using TNeedParamSQLInsorUpdate = std::function<void(const QString &ATable, TKvPgParams &AParams)>;

    // An export of the script lines into AOutputFile; the error lines go to AErrScript (emptied)
    // when given, else to an error box. No lines: "Script d'entrée vide".
    static std::unique_ptr<TSaveRestore> CreateSave(TKvPgDataBase *ADatabase, const QString &AOutputFile,
                                                    const QStringList &AInScript, QStringList *AErrScript);
    // An export of a script file (UTF-8), with an error list of its own.
    static std::unique_ptr<TSaveRestore> CreateSave(TKvPgDataBase *ADatabase, const QString &AScriptFile,
                                                    const QString &AOutputFile);
    static std::unique_ptr<TSaveRestore> CreateSave(const QString &ADatabaseName, const QString &AOutputFile,
                                                    const QStringList &AInScript, QStringList *AErrScript);
    static std::unique_ptr<TSaveRestore> CreateSave(const QString &ADatabaseName, const QString &AScriptFile,
                                                    const QString &AOutputFile);
    // A reception of ADataFile whose error list goes to AErrFile (deleted first when it exists).
    static std::unique_ptr<TSaveRestore> CreateRestore(TKvPgDataBase *ADatabase, const QString &ADataFile,
                                                       const QString &AErrFile);
    // A reception whose error lines go to the caller's list (emptied, then "Fichier: Script fourni").
    static std::unique_ptr<TSaveRestore> CreateRestore(TKvPgDataBase *ADatabase, const QString &ADataFile,
                                                       QStringList *AErrScript);
    static std::unique_ptr<TSaveRestore> CreateRestore(const QString &ADatabaseName, const QString &ADataFile,
                                                       const QString &AErrFile);
    static std::unique_ptr<TSaveRestore> CreateRestore(const QString &ADatabaseName, const QString &ADataFile,
                                                       QStringList *AErrScript);
    ~TSaveRestore() override;
    TSaveRestore(const TSaveRestore &) = delete;
    TSaveRestore &operator=(const TSaveRestore &) = delete;

    // Runs the export or the reception; true for a reception whose error list holds more than its
    // first line.
    bool Execute();
    // The master rows the export wrote so far, over every table of the script.
    qint64 LignesExportees() const { return FLignesExportees; }

    // Parameters and constants by name (upper case): the value, empty when absent; setting keeps
    // a value already there.
    QString Params(const QString &AName) const;
    void SetParams(const QString &AName, const QString &AValue);
    QString ConstValue(const QString &AName) const;
    void SetConstValue(const QString &AName, const QString &AValue);

    QChar SeparateurColonnes() const { return fSeparateur; }
    void SetSeparateurColonnes(QChar v);
    void SetNotifyproc(TMyNotify v) { FNotifyproc = std::move(v); }
    void SetOnStatistiques(TStatistiques v) { FOnStatistiques = std::move(v); }
    void SetSkipRubrique(TSkipRubrique v) { FSkipRubrique = std::move(v); }
    void SetOnNeedParamFunc(TNeedParamFunc v) { FOnNeedParamFunc = std::move(v); }
    void SetOnPrepareDatabase(TPrepareDatabase v) { FOnPrepareDatabase = std::move(v); }
    void SetOnCommitDatabase(TPrepareDatabase v) { FOnCommitDatabase = std::move(v); }
    void SetOnNeedParamSQLTable(TNeedParamSQLInsorUpdate v) { FOnNeedParamSQLTable = std::move(v); }
    void SetOnNeedParamSQLTableDet(TNeedParamSQLInsorUpdate v) { FOnNeedParamSQLTableDet = std::move(v); }
    bool CommitStrict() const { return FCommitStrict; }
    void SetCommitStrict(bool v) { FCommitStrict = v; }
    TKvPgDataBase *Database() const { return fIBDatabase; }
    void SetDatabase(TKvPgDataBase *v) { fIBDatabase = v; }
    const QString &Host() const { return FHost; }
    void SetHost(const QString &v) { FHost = v; }
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &v) { FUserName = v; }
    const QString &PassWord() const { return FPassWord; }
    void SetPassWord(const QString &v) { FPassWord = v; }
    const QString &RoleName() const { return FRoleName; }
    void SetRoleName(const QString &v) { FRoleName = v; }
    const QString &Rubrique() const { return fRubrique; }
    qint64 MaxLines() const;
    // The error list (empty for an export that reports in an error box).
    const QStringList &ErrorLines() const { return FErrorScript ? *FErrorScript : FOwnErrors; }

    // IReceptionHote
    TKvPgDataBase *IBDatabase() const override { return fIBDatabase; }
    const QString &Curligne() const override;
    const TDataRow &Cols() const override;
    bool HasNotifyproc() const override { return bool(FNotifyproc); }
    bool ReadNextLine() override;
    SetEgal CurEgal() const override { return FCurEgal; }
    void KeepPending() override { FPending = true; }
    bool StopRequested() const override { return flgStop; }
    QStringList *ErrorScript() override { return FErrorScript; }
    qint64 InpCompteur() const override;
    void Statistiques(const QString &ATable, quint32 ANbRequettes, quint32 ANbIgnoredReq,
                      quint32 ATimeExec) override;
    void NeedParamSQLTable(const QString &ATable, TKvPgParams &AParams, bool ADetail) override;
    void NotifyRowCode(const QString &ACode) override;
    void PauseStatistiques() override;

private:
    TSaveRestore(TOPERATION AOperation, TKvPgDataBase *ADatabase, const QString &ADatabaseName);
    void OpenOutput(const QString &AOutputFile);
    void OpenInput(const QString &ADataFile);
    void ConnectIfNeeded();
    void DisconnectOwned();
    void Notify(int ACur, int AMax, const QString &ALine, const QVariant &ACode);

    // Export.
    struct TNameReq {
        QString Name;
        int Kind = 0; // 0 a column, 1 the key added by ADDCODE, 2 SQLNAMES, 3 TABLENAMES
    };
    using TNameList = QList<TNameReq>;
    void ExecuteSave();
    bool ReadScriptLine(int &ACmd, QString &ALine, QString &AArg, bool &AMultiLine);
    void RunCommand(int ACmd, const QString &ALine, const QString &AArg, bool AMultiLine);
    void ReportError(const QString &AMessage, bool AStopping, const QString &ALine);
    void SkipToRubrique();
    void WriteLine(const QString &ALine);
    int Level() const { return flgTableDet ? FLevel : 0; }
    QString LevelTable(int ALevel) const { return ALevel == 0 ? XTable : TableDet[size_t(ALevel)]; }
    QString &LevelQuery(int ALevel) { return ALevel == 0 ? FSqlMaitre : FSqlDet[size_t(ALevel)]; }
    void CloseTable();
    void ClearLevel(int ALevel);
    void SaveHeaderLine(const QString &ALine);
    void WriteSavedLines(int ALevel, bool ASqlLines);
    void WritePendingMaster();
    void SetParamOrConst(const QString &AArg, int ALineIndex, QMap<QString, QString> &AList);
    QString SubstituteConstants(const QString &ASql) const;
    void BindScriptParams(TKvPgSql &AQuery) const;
    void ResolveFields(int ALevel, TKvPgSql *AQuery);
    void FillFile(bool ACategories);
    void FillDetail(const QString &AArg);
    void UpdateAfterExport();
    void RowProgress(const QString &ATable, qint64 ACount);

    // Reception.
    void ExecuteRestore();
    void Dispatch();
    void RunStatementLine(bool AExcept);
    void SaveErrors();

    TOPERATION fOperation;
    TKvPgDataBase *fIBDatabase = nullptr;
    std::unique_ptr<TKvPgDataBase> FOwnDatabase;
    QString FDatabaseName;
    QString FHost;
    int FPort = 5432;
    QString FUserName;
    QString FPassWord;
    QString FRoleName;

    QStringList FOwnErrors;
    QStringList *FErrorScript = &FOwnErrors;
    bool FErrorListGiven = false;
    bool FlgScript = false;
    QChar fSeparateur = u';';
    qint64 FLignesExportees = 0;
    bool flgStop = false;
    bool flgErreur = false;
    bool FCommitStrict = false;

    TMyNotify FNotifyproc;
    TStatistiques FOnStatistiques;
    TSkipRubrique FSkipRubrique;
    TNeedParamFunc FOnNeedParamFunc;
    TPrepareDatabase FOnPrepareDatabase;
    TPrepareDatabase FOnCommitDatabase;
    TNeedParamSQLInsorUpdate FOnNeedParamSQLTable;
    TNeedParamSQLInsorUpdate FOnNeedParamSQLTableDet;

    // Export state.
    QStringList FInputScript;
    int FInputScriptIndex = 0;
    std::unique_ptr<TCsvWriteFile> FWriter;
    QString FOutputFileName;
    QString fRubrique;
    QString XTable;
    QString Upd = QStringLiteral("INSERT");
    QString FSqlMaitre;
    std::array<QString, 6> FSqlDet;
    int FLevel = 0;
    bool flgTableDet = false;
    std::array<TNameList, 6> FAddName;
    std::array<QStringList, 6> FDelName;
    std::array<TNameList, 6> FFieldNme;
    std::array<QStringList, 6> FCommandSave;
    std::array<QString, 6> TableDet;
    std::array<QString, 6> NameDet;
    std::array<QString, 6> NameMaitre;
    QMap<QString, QString> FParams;
    QMap<QString, QString> FConstValue;
    QString TableCat;
    QString CodeCat;
    QString Categorie;
    QString FCodeMaj;
    QString FSqlMaj;
    QStringList fListCodesTransfMaj;

    // Reception state.
    std::unique_ptr<TDataFileReader> FReader;
    QString FErrorFile;
    SetEgal FCurEgal = EG_DATAROW;
    bool FPending = false;
    std::unique_ptr<TMyFields> fChamps;
    QElapsedTimer FStart;
};
