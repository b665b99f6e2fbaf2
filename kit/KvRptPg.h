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
};

// Adds a connection or a query component to a data page and answers it.
TRptObject &RptAjouterConnexionPg(TRptObject &ADataPage, const QString &AName);
TRptObject &RptAjouterRequetePg(TRptObject &ADataPage, const QString &AName, const QString &ASQL,
                                const QString &ADatabase = QString());
