#pragma once
// The grid view of every SQL list: it prepares an SQL text as a server-side statement, lets the
// screen fill its parameters, runs it and shows the binary result without copying it (the grid
// reads each cell on demand through TKvPgSqlDataSource). Columns are designed by the screen and
// named after the result columns (view name + column name), or created from the result; each is
// typed from its PostgreSQL type and from its name and caption. Cells edited in the grid stay in
// memory: screens read them back and save them themselves.

#include "platform/Guid.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TKvPgDataBase;
class TKvPgParams;
class TKvPgSql;
class TKv7PgSqlGridView;
struct TPGField_Info;

using TNeedParameter = std::function<void(QObject *sender, TKvPgParams &params)>;
using TProcParametres = std::function<void(TKvPgSql &statement)>;

// Provider-mode source over the view's statement result, with the cells edited in the grid.
class TKvPgSqlDataSource : public TGridDataSource {
public:
    explicit TKvPgSqlDataSource(TKv7PgSqlGridView *gridView) : FGridView(gridView) {}

    TKv7PgSqlGridView *GridView() const { return FGridView; }
    int GetRecordCount() override;
    QVariant GetValue(int recordIndex, int itemIndex) override;
    bool GetNumbers(int itemIndex, const int *ARecords, int ACount, double *AValues, bool *ANulls) override;
    void SetValue(int recordIndex, int itemIndex, const QVariant &value) override;
    void ClearEdits() { FEdits.clear(); }
    bool IsEdited(int rowIndex, int itemIndex) const;

private:
    static quint64 Key(int record, int item) { return (quint64(quint32(record)) << 32) | quint32(item); }
    // The numbers of the result's columns with a footer sum, average or count, read in one pass
    // over the rows the first time a footer asks, for the result of that serial.
    struct TNombres {
        std::vector<double> Valeurs;
        std::unique_ptr<bool[]> Nuls;
    };
    bool LireNombres(const TKvPgSql &ASql, int ABinding);
    TKv7PgSqlGridView *FGridView;
    QHash<quint64, QVariant> FEdits;
    quint64 FNombresDe = 0;
    const TKvPgSql *FNombresSql = nullptr;
    std::unordered_map<int, TNombres> FNombres;
};

class TKv7PgSqlGridView : public TGridTableView {
public:
    explicit TKv7PgSqlGridView(QWidget *parent = nullptr);
    ~TKv7PgSqlGridView() override;

    TKvPgDataBase *Database() const;
    void SetDatabase(TKvPgDataBase *database);
    QStringList GetSQL() const;
    void SetSQL(const QStringList &lines);
    TKvPgSql *SQLQuery() const { return FSQL; }
    // A statement of the view's text on the view's connection, already sent (TKvPgSql::Send),
    // takes the place of the view's own: the next filling collects what the server computed
    // meanwhile, when its parameters are the same. Another statement is freed unused.
    void AdopterRequete(std::unique_ptr<TKvPgSql> ARequete);
    // Reading the parameters prepares the statement.
    TKvPgParams &Params();
    TKvPgSqlDataSource *DataSource() const { return FDataSource; }

    const QString &KeyFieldName() const { return FKeyFieldName; }
    void SetKeyFieldName(const QString &v) { FKeyFieldName = v; }
    TGridColumn *KeyFieldCol() const { return FKeyFieldCol; }
    TNeedParameter NeedParameter;
    QObject *KvDesigner() const { return FKvDesigner; }
    void SetKvDesigner(QObject *v) { FKvDesigner = v; }
    bool DontChangeWidthCol() const { return FDontChangeWidthCol; }
    void SetDontChangeWidthCol(bool v) { FDontChangeWidthCol = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }

    // The parameter procedure run before each execution (replaces the previous one; empty removes).
    void NeedParam(TProcParametres procParam) { FProcParam = std::move(procParam); }

    void OpenSql(const QString &sqlQuery);
    void FillGrid(bool force = false);
    void BindFields();
    void FillColwWithSqlField(int count = 0);
    void CloseSql();

    QVariant GetValue(TGridColumn *column) const;
    void SetValue(TGridColumn *column, const QVariant &value);
    QVariant GetValueAtRecordIndex(TGridColumn *column, int recordIndex) const;
    TGridColumn *ColByName(const QString &name) const;
    QVariant GetValueByColName(const QString &name, int recordIndex) const;
    TGUID GetGuidByColName(const QString &name, int recordIndex) const;
    bool SetFocusRecordAt(TGridColumn *column, const QVariant &value);
    bool IsValueEdited(int recordIndex, TGridColumn *column) const;

    // The result column a column shows: its name without the view's name.
    QString NomChampColonne(const TGridColumn *column) const;
    bool EstColonneAutoTypee(const TGridColumn *column) const;
    void RetirerColonneAutoTypee(TGridColumn *column);
    // Types a column from a result column's description.
    void TyperColonne(TGridColumn *column, const TPGField_Info &field);

    // The system's default options, by group (run by the constructor).
    void AppliquerOptionsDefaut();
    virtual void InitNavigateur();
    virtual void InitPanneauRecherche();
    virtual void InitControleurDonnees();
    virtual void InitLigneFiltre();
    virtual void InitComportement();
    virtual void InitPersonnalisation();
    virtual void InitOptionsDonnees();
    virtual void InitSelection();
    virtual void InitOptionsView();

private:
    TKvPgSql *FSQL;
    TKvPgSqlDataSource *FDataSource;
    QString FKeyFieldName;
    TGridColumn *FKeyFieldCol = nullptr;
    QObject *FKvDesigner = nullptr;
    bool FDontChangeWidthCol = false;
    bool FReadOnly = false;
    TProcParametres FProcParam;
    std::vector<TGridColumn *> FAutoTypedCols;
};

// The registry of grid view classes (the SQL grid view registers as "Table KvPgSql").
namespace KvGridViewRegistry {
void Register(const QString &className, const QString &description);
void Unregister(const QString &className);
QString Description(const QString &className);
} // namespace KvGridViewRegistry
