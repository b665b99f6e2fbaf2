#pragma once
// The PostgreSQL components of a report's data page: a connection ("PgDatabase": Host, Port,
// DatabaseName, UserName, Params) and a query ("PgQuery": SQL, Database naming a connection of
// the report, ordered parameters with name, expression and data type). A query without a
// connection of its own runs on the default database of the current TRptPgComposants, which the
// code that runs reports creates (the dossier connection as default).
//
//   TRptPgComposants pg;
//   pg.SetDefaultDatabase(GetFactDatabase());
//   TRptObject &q = RptAjouterRequetePg(report.AddDataPage("Donnees"), "Articles",
//                                       "SELECT codearticle FROM article WHERE codearticle >= :debut");
//   TRptReport::AddParam(q, {"debut", "<Debut>", "String"});
//
// Values reach the server as bound parameters, never inside the SQL text. A query whose band has
// no detail band under it is read forward-only, so that a long report does not hold its rows in
// the client as well as on the pages it prepares.
//
// A report never holds a password: a connection component takes it from the PostgreSQL password
// file (PGPASSFILE) or from SetLogin, given by code at run time and kept in memory only.

#include "platform/report/ReportEngine.h"

#include <QtCore/QPointer>
#include <map>
#include <memory>

class TKvPgDataBase;
class TKvPgDataSet;
class TKvPgSql;

namespace RptPgKind {
inline const QString Database = QStringLiteral("PgDatabase");
inline const QString Query = QStringLiteral("PgQuery");
} // namespace RptPgKind

class TRptPgComposants {
public:
    // The new list becomes the current one; the one current before comes back at destruction.
    TRptPgComposants();
    ~TRptPgComposants();
    TRptPgComposants(const TRptPgComposants &) = delete;
    TRptPgComposants &operator=(const TRptPgComposants &) = delete;

    // The most recently created list still alive, or null.
    static TRptPgComposants *Courant();

    // Only referenced: a connection destroyed meanwhile leaves no default.
    TKvPgDataBase *DefaultDatabase() const { return FDefaultDatabase.data(); }
    void SetDefaultDatabase(TKvPgDataBase *ADatabase) { FDefaultDatabase = ADatabase; }

    // The login used by the connection component of that name (case ignored) from now on.
    void SetLogin(const QString &AComposant, const QString &ALogin, const QString &APassword);

    // The connection a query works on: the one of its Database component, opened on first use
    // and kept for the next reports, else the default database. Raises a French error when there
    // is none.
    TKvPgDataBase &ConnexionDe(const TRptObject &AQuery);
    // The connection of a connection component ("Database" of its script class).
    TKvPgDataBase &ConnexionComposant(const TRptObject &AComposant) { return Ouvrir(AComposant); }
    // The dataset of a query component ("Query" of its script class): its SQL and its connection
    // as they are now, its parameters filled (UpdateParams); kept until the list goes.
    TKvPgDataSet &DataSetDe(const TRptObject &AQuery);

private:
    TKvPgDataBase &Ouvrir(const TRptObject &AComposant);

    struct TConnexion {
        QString Signature;
        std::unique_ptr<TKvPgDataBase> Db;
    };
    QPointer<TKvPgDataBase> FDefaultDatabase;
    TRptPgComposants *FPrecedent = nullptr;
    std::map<QString, TConnexion> FConnexions;              // upper-case component name
    std::map<QString, std::pair<QString, QString>> FLogins; // upper-case component name
    std::map<const TRptObject *, std::unique_ptr<TKvPgDataSet>> FDataSets;
};

// Adds a connection or a query component to a data page and answers it.
TRptObject &RptAjouterConnexionPg(TRptObject &ADataPage, const QString &AName);
TRptObject &RptAjouterRequetePg(TRptObject &ADataPage, const QString &AName, const QString &ASQL,
                                const QString &ADatabase = QString());

// Fills the parameters of a statement from those of a query component, in order: a name the
// statement lacks is left aside; an expression is evaluated only while a report is being
// prepared (never while it is loaded or designed); no value reaches the server as NULL, a date,
// time or date-time parameter as a date. Reading the statement's parameters prepares it.
void RptPgParametres(const TRptObject &AQuery, TKvPgSql &ASql);
// UpdateParams of a query's dataset: only when it has a connection and an SQL text.
void RptPgUpdateParams(const TRptObject &AQuery, TKvPgDataSet &ADataSet);
// Runs the query's SQL once on its connection with its parameters; rows it returns are not kept.
// The statement is freed whatever happens.
void RptPgExecSQL(const TRptObject &AQuery);
// A query dropped in the designer takes the report's first connection component, if any.
void RptPgDesignCreate(TRptObject &AQuery);
// A connection component removed from the report: the queries bound to it go back to the
// default database.
void RptPgConnexionRetiree(TRptObject &ARoot, const QString &AName);
// The text the designer shows for a query's Database: the component's name; else the name of
// the default database of the current list when it has one; else "Non affecté".
QString RptPgTexteDatabase(const TRptObject &AQuery);
// Raises a French error when a report query still reads its rows on ADb: a statement sent now
// would find the connection busy.
void RptPgVerifierConnexionLibre(TKvPgDataBase &ADb);

// The engine through which the designer's query builder lists tables and columns.
class TfrxEnginePg {
public:
    explicit TfrxEnginePg(TKvPgDataBase *ADatabase);
    ~TfrxEnginePg();
    TfrxEnginePg(const TfrxEnginePg &) = delete;
    TfrxEnginePg &operator=(const TfrxEnginePg &) = delete;

    // Tables and views: "public" ones by their bare name, others as "schema.table"; the system
    // schemas only with ASystemTables. Query errors go through.
    void ReadTableList(QStringList &ATableList, bool ASystemTables = false);
    struct TChamp {
        QString Name;
        unsigned int Type = 0; // type OID; 0 for "*"
    };
    // "*" first, then the columns of the table; an error ends the list where it stands, unsaid.
    void ReadFieldList(const QString &ATableName, std::vector<TChamp> &AFieldList);
    TKvPgDataSet &ResultDataSet() { return *FQuery; }
    void SetSQL(const QString &AValue);

private:
    TKvPgDataBase *FDatabase;
    std::unique_ptr<TKvPgDataSet> FQuery;
};
