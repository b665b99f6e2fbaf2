#pragma once
// The spreadsheet import engine: an import script (a list of fields, each naming one column of
// one table with the roles it plays) and the statements it writes for each row of values. The
// import window maps sheet columns to fields and runs the engine row by row (ExecuterImport).

#include "shell/actions/ImporterCsvChamps.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

class TKvPgDataBase;
class TKvPgSql;
class TCollectionFields;
class Tkv7ImporterCsv;
class QWidget;

// The roles of a field, in role order (the set's bit order).
inline bool AUnRole(TUpdateKInds AKinds, TUpdateKInd ARole) {
    return (AKinds & (1u << unsigned(ARole))) != 0;
}

// One field of a script.
class TCollectionField {
public:
    // Out of line, like the destructor: the members' statements are of a type declared only.
    explicit TCollectionField(TCollectionFields *ACollection);
    ~TCollectionField();
    TCollectionField(const TCollectionField &) = delete;
    TCollectionField &operator=(const TCollectionField &) = delete;

    QString FieldName;
    QString Table;
    QString Title;
    QString Reference; // for a locate field: the column of RefTable that receives the found code
    QString RefTable;
    bool IsCategorie = false;
    QString Sql; // lookup statement with one parameter, blank when none
    bool visible = true;

    TUpdateKInds UpdKInd() const { return FUpdKInd; }
    // Refuses an empty set with "Update Kind vide".
    void SetUpdKInd(TUpdateKInds AKinds);

    const QVariant &Value() const { return FValue; }
    // Converts a text ("NULL" gives NULL, "&text&" loses its ampersands, doubled ones halved),
    // then replaces it by the lookup's answer when the field has one (NULL when not found or
    // when the lookup fails).
    void SetValue(const QVariant &AValue);
    // Stores the value as given, without conversion or lookup.
    void SetValeurBrute(const QVariant &AValue) { FValue = AValue; }
    // A value given by AddConstante or read from a script: written in every row of a run. Any
    // other value a field holds when a run starts is a leftover of the previous run.
    bool Constante() const { return FConstante; }
    void SetConstante(bool v) { FConstante = v; }
    bool HasValue() const;

    // Copies every stored property but `visible`, the roles and the value through their setters.
    void Assign(const TCollectionField &ASource);

    // The lookup statement of a run, on the importer's connection; none while Sql is blank.
    TKvPgSql *Fib() const { return FFib.get(); }
    void CreerLookup(TKvPgDataBase *ADatabase);
    void LibererLookup();

private:
    TCollectionFields *FCollection;
    TUpdateKInds FUpdKInd = 0;
    QVariant FValue;
    bool FConstante = false;
    std::unique_ptr<TKvPgSql> FFib;
};

// The fields of a script, in order.
class TCollectionFields {
public:
    TCollectionFields() = default;
    TCollectionFields(const TCollectionFields &) = delete;
    TCollectionFields &operator=(const TCollectionFields &) = delete;

    TCollectionField *Add();
    int Count() const { return int(FItems.size()); }
    TCollectionField *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    TCollectionField *operator[](int Index) const { return GetItem(Index); }
    void Clear() { FItems.clear(); }
    void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
    // The first field of that name (case ignored), nullptr when none.
    TCollectionField *Find(const QString &AFieldName) const;
    // The index of the first field of that table and name (case ignored) sharing a role with
    // AKinds, -1 when none.
    int FindField(const QString &ATable, const QString &AFieldName, TUpdateKInds AKinds) const;
    // Copies the fields of ASource, each through TCollectionField::Assign.
    void Assign(const TCollectionFields &ASource);
    // Same count and, position by position, the same table, name, roles, title, reference
    // table, category flag and lookup text (texts without regard to case) and equal values.
    bool Egale(const TCollectionFields &AOther) const;

private:
    std::vector<std::unique_ptr<TCollectionField>> FItems;
};

// The index that stands, in a request's parameter list, for the code the key query found.
constexpr int IndexParamCode = -1;

// One statement of a run: the fields of one table and one role.
struct TRequette {
    QString FSql;
    QString FSqlinsert; // the INSERT of an insert-or-update
    QString FTable;
    std::vector<int> FIndexParam;          // the fields of this table and role, in field order
    std::vector<int> FIndexSQLParam;       // the fields bound to the parameters of FSql
    std::vector<int> FIndexInsertSQLParam; // the same for FSqlinsert
    TUpdateKInd FKind = Upd_Insert;
    std::unique_ptr<TKvPgSql> Fib;
    std::unique_ptr<TKvPgSql> FibInsert;
    ~TRequette();
};

// The requests of a run, in the order they were made.
class TRequettes {
public:
    explicit TRequettes(Tkv7ImporterCsv *AImporter) : FimporterCsv(AImporter) {}
    TRequettes(const TRequettes &) = delete;
    TRequettes &operator=(const TRequettes &) = delete;

    int Count() const { return int(FItems.size()); }
    TRequette *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }
    TRequette *operator[](int Index) const { return GetItem(Index); }
    // Puts the field into the request of its table (case ignored) and this role.
    void AddQuery(int AIndexField, TUpdateKInd AKind);
    TRequette *Find(const QString &ATable, TUpdateKInd AKind) const;
    static void AddParam(TRequette &AReq, int AIndexField) { AReq.FIndexParam.push_back(AIndexField); }
    static void AddSQLParam(TRequette &AReq, int AIndexField) { AReq.FIndexSQLParam.push_back(AIndexField); }
    static void AddInsertSQLParam(TRequette &AReq, int AIndexField) {
        AReq.FIndexInsertSQLParam.push_back(AIndexField);
    }
    // Builds every request's texts and parameter lists; drops duplicate locates first.
    void MakeRequetteSql();
    // Drops a locate whose first field fills the same reference of the same table as an
    // earlier one's.
    void EliminerDoublonsLocate();
    void CreateIBSql(TKvPgDataBase *ADataBase);
    void Clear() { FItems.clear(); }
    void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
    // Whether a request binds that field to a parameter of its statement.
    bool ifexistFields(int AFieldIndex) const;

private:
    TCollectionField *Champ(int AIndex) const;
    // The first fields of the locate requests whose RefTable is ATable (case ignored).
    std::vector<int> LocatesVers(const QString &ATable) const;
    bool AUneCle(const QString &ATable) const;

    Tkv7ImporterCsv *FimporterCsv;
    std::vector<std::unique_ptr<TRequette>> FItems;
};

// A table of the importer: its name and connection; no column is taken as unique.
class TInfoTable {
public:
    TInfoTable(const QString &ATableName, TKvPgDataBase *ADatabase)
        : TableName(ATableName), Database(ADatabase) {}
    QString TableName;
    TKvPgDataBase *Database;
    bool IsUnique(const QString &) const { return false; }
};

class Tkv7ImporterCsv : public QObject {
public:
    using TNotifyEventJobEnd = std::function<void(QObject *ASender, int ASucc)>;
    // The import window of an importer, shown modally (AshowSetup: offer the stored scripts at
    // once); the window's area installs it.
    using TFabriqueFenetre =
        std::function<void(Tkv7ImporterCsv &AImporter, QWidget *AOwner, bool AshowSetup)>;
    static TFabriqueFenetre &FabriqueFenetre();

    explicit Tkv7ImporterCsv(QObject *AOwner = nullptr);
    ~Tkv7ImporterCsv() override;

    TCollectionFields &Fields() { return FFields; }
    const TCollectionFields &Fields() const { return FFields; }
    void SetFields(const TCollectionFields &AFields) { FFields.Assign(AFields); }
    TKvPgDataBase *Database() const { return FDatabase; }
    void SetDatabase(TKvPgDataBase *v) { FDatabase = v; }
    QStringList &ProcSql() { return FProcSql; }
    const QStringList &ProcSql() const { return FProcSql; }
    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &v) { FTitre = v; }
    TRequettes &Requettes() { return FRequettes; }
    // The design position, kept for importers placed on frames.
    int Left = 0;
    int Top = 0;

    std::function<void(QObject *ASender)> OnImporterJobBegin;
    TNotifyEventJobEnd OnImporterJobEnd;

    TCollectionField *Add(const QString &AtableName, const QString &AFieldName, TUpdateKInds AUpdKInd);
    TCollectionField *AddConstante(const QString &ATable, const QString &AFieldName, const QString &Atitle,
                                   const QString &ARefTable, const QString &ARefName, TUpdateKInds Akind,
                                   const QVariant &AValue);
    // The fields and constants a screen declares replace the script.
    void AppliquerDefinition(const TDefinitionImporterCsv &ADefinition);
    TCollectionField *Find(const QString &AFieldName) const { return FFields.Find(AFieldName); }
    void Clear();
    // The tables of the schema public, read once.
    const QStringList &TableNames();
    void CheckDatabaseConnected(bool flgDesigning);
    void CheckDatabaseDisConnected();

    virtual void ClearData();
    virtual void AddQuerys(int AFieldIndex);
    virtual void InitialiseOutPut();
    virtual void SetParamSqlCol(int AIndexField, const QVariant &AValue);
    virtual int ExecuteSqlUpdate(TRequette &aReq);
    virtual int ExecuteSqlProc(TRequette &aReq);
    virtual int ExecuteSqlInsert(TRequette &aReq);
    virtual int ExecuteSqlInsertorUpdate(TRequette &aReq);
    virtual void ActivateTransaction();
    // Ends the run's transaction level. After a run that failed (AEchec) nothing of it is kept:
    // a transaction the server failed ends as the data layer ends it (rolled back, with its
    // message), a sound one is rolled back.
    virtual void DeActivateTransaction(bool AEchec = false);

    // 1 found, 0 not found, -1 no locate request. Runs once per row: the requests after the
    // first of a row take its answer (the field then holds the code found, not the row's value).
    int ExecuteLocateSql();
    // The code the key query of ATable finds, 0 none, -1 no key request for ATable.
    int ExecuteUnqiueSql(const QString &ATable);
    int ExecuteSqlInsertListfacture() { return 0; }
    // The execute operation of the request's role (0 for locate and key requests, which the
    // others run).
    int Executer(TRequette &aReq);

    // One run in the engine's calling order: AChamps are the fields mapped to sheet columns;
    // ALigne fills their values for the next row (false when there is none); AResultat hears
    // each row's result per request. Answers the count of requests that wrote exactly one row.
    // A run that stops on an error writes nothing and raises.
    int ExecuterImport(const std::vector<int> &AChamps,
                       const std::function<bool(std::vector<QVariant> &)> &ALigne,
                       const std::function<void(int ARequete, int AResultat)> &AResultat = {});

    // The frame of a run, in the engine's calling order: clears the requests, calls
    // OnImporterJobBegin, opens the transaction, makes the mapped fields (AChamps) take the
    // sheet's values, builds the statements, then runs ACorps, which counts the successes in
    // ASucc and answers false to abandon the run. A run abandoned or stopped by an error writes
    // nothing (an error is raised again); OnImporterJobEnd hears the successes in every case.
    int ExecuterEnCadre(const std::vector<int> &AChamps, const std::function<bool(int &ASucc)> &ACorps);

    // The import window of this importer (a notice while the window's area is not loaded).
    void ShowGrid(bool AshowSetup);

private:
    void LierParametres(TKvPgSql &AStmt, const std::vector<int> &AIndex, int ACode);

    QStringList FProcSql;
    TCollectionFields FFields;
    TRequettes FRequettes;
    TKvPgDataBase *FDatabase = nullptr;
    std::unique_ptr<QStringList> FTablenames;
    bool FdataBaseOpen = false;
    QString FTitre;
    // The locate answer of the current row, until a value of the next row is given.
    bool FLocateValide = false;
    int FLocateResultat = -1;
};
