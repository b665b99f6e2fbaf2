#pragma once
// The reception's model of one table block of a data file: the fields of the master table and of
// up to five detail tables, the settings read from the block's header lines, and the statements
// that write its rows (master insert, update or delete, one insert per detail table, the delete of
// an updated master's detail rows, the category, uniqueness and code lookups). Each field turns
// the text of the file into the value a statement receives: blanks, line breaks, reference codes
// replaced by keys, values computed by a statement of their own.

#include "exchange/Kv7DataFile.h"
#include "exchange/Kv7ExceptionLog.h"
#include "exchange/Kv7TableInfo.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <array>
#include <memory>
#include <vector>

class TKvPgDataBase;
class TKvPgSql;
class TKvPgParams;

// What a field list needs from the reception that owns it: the connection its statements run on,
// the line being dispatched (the value of a header line, and the fields of a CHAMPS= value) and
// whether a progress callback wants each row's code.
class IReceptionHote {
public:
    virtual ~IReceptionHote() = default;
    virtual TKvPgDataBase *IBDatabase() const = 0;
    virtual const QString &Curligne() const = 0;
    virtual const TDataRow &Cols() const = 0;
    virtual bool HasNotifyproc() const = 0;

    // What the run of rows needs besides (a host that never hands rows over keeps the defaults).
    // Reads the next line of the data file into Curligne, Cols and CurEgal; false at its end.
    virtual bool ReadNextLine() { return false; }
    virtual SetEgal CurEgal() const { return EG_DATAROW; }
    // The header line just read stays for the interpreter to dispatch next.
    virtual void KeepPending() {}
    virtual bool StopRequested() const { return false; }
    // The reception's error list (its first line names the data file).
    virtual QStringList *ErrorScript() { return nullptr; }
    // Lines read from the data file so far.
    virtual qint64 InpCompteur() const { return 0; }
    virtual void Statistiques(const QString &ATable, quint32 ANbRequettes, quint32 ANbIgnoredReq,
                              quint32 ATimeExec) {
        Q_UNUSED(ATable);
        Q_UNUSED(ANbRequettes);
        Q_UNUSED(ANbIgnoredReq);
        Q_UNUSED(ATimeExec);
    }
    // Shows the caller the parameters of the statement about to run (master or detail table).
    virtual void NeedParamSQLTable(const QString &ATable, TKvPgParams &AParams, bool ADetail) {
        Q_UNUSED(ATable);
        Q_UNUSED(AParams);
        Q_UNUSED(ADetail);
    }
    // The code of a row just written, for the progress callback (which may ask to stop).
    virtual void NotifyRowCode(const QString &ACode) { Q_UNUSED(ACode); }
    // Leaves the main thread time to show the statistics just sent.
    virtual void PauseStatistiques() {}
};

enum TUpdateType { UP_INSERT, UP_UPDATE, UP_DELETE };
enum TIfExistType { IFX_IGNORE, IFX_DELETE, IFX_ERROR };

// One REFERENCE= line; the records form a chain, newest first.
struct TReferenceField {
    QString DestField;
    QString locatfield;
    QString locatTble;
    QString locateCde;
    const TReferenceField *next = nullptr;
};

class TMyFields;

// One column of a table being received, with the value of the current row.
class TMyField {
public:
    // An ordinary field: left out when asked, when the table has no such column or when the
    // database computes the column. The newest REFERENCE= record naming it gives it a lookup.
    TMyField(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &aname, bool Anul, bool aNoSpace,
             const TReferenceField *apRef);
    // A computed field from an AFFECTER= value ("NAME=statement").
    TMyField(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &sqlTextAffect);
    ~TMyField();
    TMyField(const TMyField &) = delete;
    TMyField &operator=(const TMyField &) = delete;

    // Takes the name and the statement of an AFFECTER= value; the statement is the text from the
    // first of the words INSERT, UPDATE, DELETE, SELECT found (in that order, any case).
    void SetAffectSQl(const QString &aSQLText);
    // Computes the value with the statement, its parameters taken from the fields of level
    // Idetail (0: the master). ExceptionLog for a parameter naming no field and for an empty
    // result in a NOT NULL column (with the parameters' trace).
    void ExecAffect(int Idetail, const TMyFields &aMyfields);
    // The value of the row: the category key as given; a looked-up key; otherwise the text with
    // blanks removed (NOSPACE= or a number or date column), "NULL" as the empty value and, in a
    // text column, "|\n" as a line break.
    void SetValue(const QString &Value);
    // Looks the code up when the field has a lookup and the code is neither empty nor NULL;
    // answers whether it did. AResult is empty when nothing is found (ExceptionLog for a NOT NULL
    // column).
    bool LookupReference(const QString &Value, QString &AResult);

    const QString &Value() const { return Fvalue; }
    // The name without a leading and a trailing double quote.
    QString NameField() const;
    TPgTableInfo *Table() const { return fTable; }
    void SetTable(TPgTableInfo *v) { fTable = v; }
    bool Affect() const { return fAffect; }
    bool Annule() const { return fAnnule; }
    bool NoSpace() const { return fNoSpace; }
    bool NotNul() const { return fNotNul; }
    TMyFieldType DataType() const { return fdataType; }
    bool IsCodecat() const { return FisCodecat; }
    void SetIsCodecat(bool v) { FisCodecat = v; }
    const TReferenceField *Ref() const { return fpRef; }
    TKvPgSql *AffectSql() const { return fibaffectedsql.get(); }
    TKvPgSql *ReferenceSql() const { return freferencesql.get(); }
    // Empties the value before a row.
    void Clear() { Fvalue.clear(); }

private:
    friend class TMyFields;
    friend struct TInfoFields;
    void TakeColumnKind();

    TMyFieldType fdataType = TF_VARIANT;
    std::unique_ptr<TKvPgSql> fibaffectedsql;
    std::unique_ptr<TKvPgSql> freferencesql;
    QString fNameField;
    bool fNotNul = false;
    bool fAnnule = false;
    bool fAffect = false;
    bool FisCodecat = false;
    const TReferenceField *fpRef = nullptr;
    QString Fvalue;
    bool fNoSpace = false;
    IReceptionHote *fSavRest = nullptr;
    TPgTableInfo *fTable = nullptr;
};

// What the master and a detail level share: their fields and their AFFECTER= values.
struct TInfoFields {
    std::vector<std::unique_ptr<TMyField>> fMyFields;
    QStringList fListAffecter;

    // The field of that name (any case), searched from the last to the first; -1 / nullptr.
    int IndexofNameField(const QString &st) const;
    TMyField *GetItems(const QString &name) const;
    // Turns every AFFECTER= value into a computed field: an existing field of that name takes the
    // statement, otherwise a field is appended. False when there is no AFFECTER= value.
    bool FillAffecter(IReceptionHote *aSavRest, TPgTableInfo *aTable, const TReferenceField *apRefField);

protected:
    TMyField *Append(IReceptionHote *aSavRest, TPgTableInfo *aTable, const QString &aname, bool Anul,
                     bool aNoSpace, const TReferenceField *apRefField);
};

struct Tinfo : TInfoFields {
    TMyField *FcodecatField = nullptr;
    std::unique_ptr<TKvPgSql> fibsql;
    std::unique_ptr<TPgTableInfo> fTable;

    // Adds a field of that name; an existing one only becomes (or stops being) the category
    // field. True when a new field was added that is not left out.
    bool add(IReceptionHote *aSavRest, const TReferenceField *apRefField, const QString &aname, bool Anul,
             bool aNoSpace, bool aIsCodecat);
    bool FillAffecter(IReceptionHote *aSavRest, const TReferenceField *apRefField) {
        return TInfoFields::FillAffecter(aSavRest, fTable.get(), apRefField);
    }
};

struct TinfoDetail : TInfoFields {
    std::unique_ptr<TKvPgSql> fibsqlDet;
    std::unique_ptr<TKvPgSql> fibsqlDel;
    QString fCodeDet;
    QString fCodeMaitre;
    std::unique_ptr<TPgTableInfo> fTableDet;

    // Adds a field of that name unless one exists; true when it added one that is not left out.
    bool addDetail(IReceptionHote *aSavRest, const TReferenceField *apRefField, const QString &aname,
                   bool Anul, bool aNoSpace);
    bool FillAffecter(IReceptionHote *aSavRest, const TReferenceField *apRefField) {
        return TInfoFields::FillAffecter(aSavRest, fTableDet.get(), apRefField);
    }
};

constexpr int MaxDetail = 5;

// What the uniqueness test of an insertion came to.
enum class TUniqueTest {
    None,  // no test (MATCHING=, an empty UNIQUE= line, no usable unique index, EXECUTE=)
    Ready, // the test statements are prepared
    Failed // a statement could not be prepared; the user was told
};

class TMyFields {
public:
    // At a TABLE= line: the owner's current value is "table[,mode]". The table must be one
    // identifier ("Nom de table invalide : " otherwise), since it is written into statements.
    explicit TMyFields(IReceptionHote *aSaveRest);
    ~TMyFields();
    TMyFields(const TMyFields &) = delete;
    TMyFields &operator=(const TMyFields &) = delete;

    // Header lines of the block; each reads the owner's current value (or fields, for CHAMPS=).
    void SetCategorie();
    void SetChamps();
    void SetTableDet();
    void SetReference();
    void SetAnnule();
    void SetNoSpace();
    void SetUnique();
    void SetWhere();
    void AddAffecter();
    void SetCodeTable();
    void SetUpdSql();
    void SetIfExist();
    void SetMatching();
    void SetExecute();

    // Sets and prepares the statement of the master, or of the level of aTable.
    void AddSqltext(const QString &aSQLText);
    void AddSqltext(const QString &aTable, const QString &aSQLText);
    // Builds and prepares the statement that deletes the rows of the level of aTable belonging to
    // a master (its first parameter is the master's key).
    void AddDelSqlText(const QString &aTable);
    // A computed field from an AFFECTER= value, in the master or in the level of aTable (declared
    // when new).
    bool add(const QString &aSQLText);
    bool add(const QString &aTable, const QString &aSQLText);

    int Count(const QString &Table) const;
    TMyField *MyField(const QString &Table, int I) const;
    TMyField *MyFieldIdx(int Idetail, const QString &NameField) const;
    QString Table(int I) const;
    TMyField *Items(const QString &AMyTable, const QString &aname) const;

    // Builds and prepares the master statement from the current settings (and the code lookup
    // when one is wanted). With detail levels an EXECUTE= value is dropped.
    void PrepareMasterStatement();
    // The insert statement of every level (and, in update mode, its delete statement).
    void PrepareDetailStatements();
    // The same for the level of aTable.
    void PrepareDetailStatement(const QString &aTable);
    // The uniqueness test of an insertion into S (does the row exist) and D (delete it). A
    // statement the server refuses is shown to the user (on the main thread) and answers Failed.
    TUniqueTest PrepareUniqueTest(TKvPgSql &S, TKvPgSql &D);
    // The statement that finds the code of a written row, with the condition W.
    void PrepareCodeTable(const QString &W);

    // " WHERE (col = :NAME) AND ..." of the UNIQUE= names; UniqueNone for an empty UNIQUE= line.
    QString UniqueCondition() const;
    // "WHERE " and the condition of the first unique index whose columns are all master fields.
    QString IndexCondition() const;
    // The condition that identifies a master row: UNIQUE=, else the index; empty when there is
    // none or an empty UNIQUE= line turned identification off.
    QString KeyCondition() const;
    // "id", or "code" when the master table has no id but a code column.
    QString KeyColumn() const;

    static const QString UniqueNone;

    // The run of rows: writes the current data row and those that follow it, up to the next
    // header line (left pending for the interpreter) or the end of the file; true at the end.
    bool RestoreRows();
    // Fills the master statement from a master row; true when the row had a value.
    bool FillParamFields(const TDataRow &ACols);
    // Fills the statement of the detail level the row names; ACount is the line number shown.
    bool FillParamFields(const QString &AResultInsert, const TDataRow &ACols, const QString &AMyTable,
                         qint64 ACount);
    // Runs the master statement (first deleting the detail rows of an updated master fcode);
    // answers the key the insertion returned, or an empty text.
    QString excutesql(const QString &fcode);
    void executeSqlDet();
    // The first column of the first row that aibsql finds with the master's values.
    QString locate(TKvPgSql &aibsql);
    // The uniqueness test; true when the row is to be passed over.
    bool CheckUniqueRecord(TKvPgSql &S, TKvPgSql &D);
    void DelSql(int Idetail, const QString &fcode);
    // The parameter values of the statement of level Idet, for the error list.
    void ErrorSql(QStringList &ferr, int Idet, const QString &scat);
    void DelMaitreOnError(const QString &AKey);
    void NotifyCode(const QString &R);
    // Read on: true at the end of the file or at a header line (left pending).
    bool NextDataRow();
    bool NextDetailRow();

    // The state the run of rows works on.
    Tinfo fFields;
    std::array<TinfoDetail, MaxDetail> fFieldsdet;
    int fCountDet = 0;
    int Icurdetail = 0;
    IReceptionHote *fSavRest = nullptr;
    int FNbcol = 0;
    TUpdateType FUpdType = UP_INSERT;
    QString TableCat;
    QString CodeCat;
    QString Categorie;
    bool Iscategorie = false;
    QString CategorieEgal;
    QStringList fListAnnule;
    QStringList fListNoSpace;
    QStringList fListUnique;
    QString fCodeTable_nomtable;
    QString fcodetable_code;
    TIfExistType fifRecordExist = IFX_IGNORE;
    QString fMyTable;
    QString fMyTableDet;
    const TReferenceField *fpRefField = nullptr;
    QString ClauseWhere;
    QString ExecuteSQlString;
    QString ClauseMaching;
    std::unique_ptr<TKvPgSql> fibsqlCodeTable;
    QString fCodeTransf;
    std::unique_ptr<QStringList> fListCodesTransf;
    std::unique_ptr<TKvPgSql> ibsqlCat;
    std::unique_ptr<TKvPgSql> ibDelMaitreOnError;
    bool FCommitStrict = false;

private:
    // The level (1 to fCountDet) whose table is aTable, 0 for none.
    int LevelOf(const QString &aTable) const;
    const TInfoFields *FieldsOf(const QString &aTable) const;
    TinfoDetail &DeclareLevel(const QString &aTable, const QString &aCodeDet, const QString &aCodeMaitre);
    TKvPgDataBase *Database() const;

    std::vector<std::unique_ptr<TReferenceField>> FReferences; // the chain's records

    // The run of rows.
    void RunMasterRows();
    void RunMasterDetailRows();
    void LookupCategorie();
    void SetStatementParams(TKvPgSql &AStatement, const TInfoFields &AFields);
    // A row error the reception may log and pass over; anything else (or in strict mode) goes on.
    bool Tolerated(const Exception &E) const;
    void LogRowError(const Exception &E);
    void RowStatistics(bool AForce);
    bool EmptyRow() const;

    quint32 FNbWritten = 0;
    quint32 FNbIgnored = 0;
    QElapsedTimer FStart;
    QString FMasterKey;
    QString FLastCategorie;
    bool FEof = false;
    bool FHeaderPending = false;
    bool FParamsFilled = false;
    QSet<QString> FCodesSeen; // the codes already in fListCodesTransf
    QString FValueBuffer;     // reused for every field of every row
};
