#pragma once
// The grid view of every SQL list: it prepares an SQL text as a server-side statement, lets the
// screen fill its parameters, runs it and keeps its rows in a compact row store (TKvPgRowStore,
// the libpq results freed as they are copied), from which the grid reads each cell on demand
// through TKvPgSqlDataSource. A view that fills progressively reads its statement forward: the
// first page shows at once and the rest arrives from the event loop. Columns are designed by the screen and
// named after the result columns (view name + column name), or created from the result; each is
// typed from its PostgreSQL type and from its name and caption. Cells edited in the grid stay in
// memory: screens read them back and save them themselves.

#include "platform/Guid.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
class QSocketNotifier;
class QTimer;
class TKvPgDataBase;
class TKvPgParams;
class TKvPgRowStore;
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
    TKv7PgSqlGridView *FGridView;
    QHash<quint64, QVariant> FEdits;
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
    // Sends the statement with its parameters and returns at once: the server works while the
    // window stays alive, and the next FillGrid collects the answer whole (a Close or a new send
    // cancels it on the server instead).
    void EnvoyerAvance();

    // Progressive filling (off by default): the statement is read forward, the grid shows its
    // first page as soon as it is full (or the rows end) and the others are appended in batches
    // from the event loop, while the user scrolls, selects and opens rows. A new filling, CloseSql
    // or the view's end cancels what is still coming; a failure midway keeps the rows read and
    // reaches the application's handler.
    bool RemplissageProgressif() const { return FProgressif; }
    void SetRemplissageProgressif(bool v) { FProgressif = v; }
    // Whether a progressive filling reads its first page by a statement of its own, limited to a
    // page, which the server answers at once down an index instead of ordering every row first:
    // the rest then comes from the statement past that page, in the same snapshot (a read-only
    // repeatable-read transaction that ends with the reading). For statements whose order is total
    // (a unique key last), so that the two meet without a row twice or missing. Outside a
    // transaction only: within one the statement is read forward as a whole.
    bool PremierePageAPart() const { return FPremierePageAPart; }
    void SetPremierePageAPart(bool v) { FPremierePageAPart = v; }
    // The same first page sent without waiting, so that the window shows while the server reads
    // it: the grid is empty and filling meanwhile. Once the answer is in, the rest is sent after
    // it at once (before any other command on the connection runs) and AApres(true) runs from the
    // event loop, which shows the rows with MontrerPremierePage; AApres(false) when a new filling
    // or CloseSql ends the wait first. Answers false, sending nothing, where FillGrid would not
    // read the first page apart (FillGrid then reads as usual).
    bool EnvoyerPremierePage(std::function<void(bool)> AApres);
    bool EnAttentePremierePage() const { return FAttentePremiere; }
    // Waits for the first page sent ahead, then runs AApres(true) at once: for what reads its rows.
    void AttendrePremierePage();
    // Shows the rows of the first page sent ahead (or reports its failure) and goes on reading the
    // rest; nothing when none is waiting to show.
    void MontrerPremierePage();
    // Whether a filling whose statement fails keeps the rows shown before (off: they are cleared
    // before the statement runs). Not with progressive filling.
    bool GarderLignesSurEchec() const { return FGarderSurEchec; }
    void SetGarderLignesSurEchec(bool v) { FGarderSurEchec = v; }
    // The rows read at once before the grid shows (a page and more of any window).
    static constexpr int PremierePage = 200;
    // Whether rows still arrive.
    bool EnRemplissage() const;
    // Runs AAction once every row is in (at once when none is on its way), unless a new filling,
    // CloseSql or a failure ends the filling first: for what needs every row (sums, exports).
    void ApresRemplissage(std::function<void()> AAction);
    // Reads at once what is still coming, waiting for the server.
    void TerminerRemplissage();
    // Stops reading what is still coming (cancelled on the server), keeping the rows read: for
    // a window that closes while its list fills.
    void ArreterRemplissage();
    void AttendreToutesLignes() override;
    // The store of the rows the grid shows.
    const TKvPgRowStore &Lignes() const { return *FLignes; }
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
    friend class TKvPgSqlDataSource;
    void DemarrerLecture();
    // The first page by its own statement, the rest sent after it; whether rows are still to come.
    bool LirePremierePageAPart();
    // The first page's and the rest's statements for the view's text.
    void PreparerPremierePage();
    // Inside the snapshot's transaction, once the first page has answered: its rows in, the rest
    // sent when the page is full (the transaction ended otherwise); whether rows are still to come.
    bool ContinuerApresPremierePage();
    // Ends the snapshot's transaction after a failure or an abandon (read only: nothing to keep).
    void AnnulerLectureAPart();
    // The answer of the first page sent ahead, at its reception.
    void RecevoirPremierePage();
    // Ends the wait for the first page sent ahead; unless at the view's end (AAvertir false), the
    // grid stops filling and AApres(false) is told.
    void AbandonnerPremierePage(bool AAvertir);
    // The statement whose rows are still coming: the view's own, or the rest past the first page.
    TKvPgSql *Flux() const { return FFlux ? FFlux : FSQL; }
    void LireLot();
    void FinirRemplissage(bool AComplet);
    // Shows the rows read so far: the grid's row count and scroll bar grow.
    void MontrerLignesLues();
    void MontrerProgression();

    TKvPgSql *FSQL;
    TKvPgSqlDataSource *FDataSource;
    std::unique_ptr<TKvPgRowStore> FLignes;
    bool FProgressif = false;
    bool FPremierePageAPart = false;
    // The first page and the rest of the view's text (made for it on first use) and which is read.
    std::unique_ptr<TKvPgSql> FPremiere, FReste;
    TKvPgSql *FFlux = nullptr;
    // The first page sent ahead: waiting, its answer in (to show), rows still to come, the
    // failure met, and what runs once it is in.
    bool FAttentePremiere = false;
    bool FPremiereRecue = false;
    bool FEncorePremiere = false;
    std::exception_ptr FErreurPremiere;
    std::function<void(bool)> FApresPremiere;
    bool FGarderSurEchec = false;
    bool FLotPrevu = false; // a batch is already asked for on the next pass of the event loop
    // Rows read are shown at most every IntervalleAjout ms (FAjoutDiffere shows those read last).
    static constexpr qint64 IntervalleAjout = 200;
    QElapsedTimer FDepuisAjout;
    QTimer *FAjoutDiffere = nullptr;
    std::unique_ptr<QSocketNotifier> FLecture;
    std::vector<std::function<void()>> FApres;
    QLabel *FProgression = nullptr;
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
