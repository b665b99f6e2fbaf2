// The data-layer classes and the report's PostgreSQL components as every script sees them: a
// script module registered when the kit starts, loaded by the report engine's scripts and by the
// Pascal script engine.
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgSql.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/pascal/PascalModules.h"
#include "platform/pascal/PascalScript.h"
#include "platform/report/ReportEngine.h"

namespace {

// Both halves of the registration at the end use this name, so the module is withdrawn under the
// name it was registered with.
const QString KPgModule = QStringLiteral("PostgreSQL");

// Ancestors the classes are registered under, when the script does not know them yet.
void PgRttiAncetre(TPascalScript &AScript, const QString &AName, const QString &AAncestor) {
    // A class the script already knows is left as it is. Otherwise the ancestor only fills a place
    // in the class tree: its handler answers 0 to whatever is asked of it.
    if (!AScript.FindClass(AName))
        AScript.AddClass(AName, AAncestor, [](TPsCall &) { return TPsValue(0); });
}

// Reached when a script reads the Database or Query of a report component. Raising here lets those
// handlers take a reference without testing for null.
TRptPgComposants &PgRttiComposants() {
    TRptPgComposants *pg = TRptPgComposants::Courant();
    if (!pg)
        throw Exception(QStringLiteral("Les requêtes PostgreSQL des rapports ne sont pas disponibles ici."));
    return *pg;
}

// One handler serves the methods and the property of the class, told apart by c.Name. Names are
// declared in mixed case but compared in capitals, so "Commit" is matched as "COMMIT". A member
// added in PgRttiCharger needs its capital form here too, or the call falls through and answers 0.
TPsValue PgRttiBase(TPsCall &c) {
    auto *db = static_cast<TKvPgDataBase *>(c.Instance);
    if (!db)
        return TPsValue(0);
    // Answered before the connection check that the commands below make, so reading the level does
    // not depend on it.
    if (c.Name == QLatin1String("TRANSACTIONLEVEL"))
        return TPsValue(db->TransactionLevel());
    if (c.Name == QLatin1String("BEGINTRANSACTION")) {
        // The check comes before the command, here and in the branches below: if it raises,
        // nothing has been sent on the connection.
        RptPgVerifierConnexionLibre(*db);
        db->BeginTransaction();
    } else if (c.Name == QLatin1String("COMMIT")) {
        RptPgVerifierConnexionLibre(*db);
        db->EndTransaction();
    } else if (c.Name == QLatin1String("ROLLBACK")) {
        RptPgVerifierConnexionLibre(*db);
        db->RollBackTransaction();
    } else if (c.Name == QLatin1String("EXECUTEDIRECT")) {
        RptPgVerifierConnexionLibre(*db);
        db->ExecuteDirect(c.Str(0));
    }
    return TPsValue(0);
}

TPsValue PgRttiDataSet(TPsCall &c) {
    auto *ds = static_cast<TKvPgDataSet *>(c.Instance);
    if (!ds)
        return TPsValue(0);
    if (c.Name == QLatin1String("RECORDCOUNT"))
        return TPsValue(ds->RecordCount());
    // RecordCount has already returned and CancelUpdates is exempt, so neither depends on the
    // state of the connection. A data set without a database has no connection to check.
    if (ds->Database() && c.Name != QLatin1String("CANCELUPDATES"))
        RptPgVerifierConnexionLibre(*ds->Database());
    if (c.Name == QLatin1String("PREPARE"))
        ds->Prepare();
    else if (c.Name == QLatin1String("UNPREPARE"))
        ds->Unprepare();
    else if (c.Name == QLatin1String("APPLYUPDATES"))
        ds->ApplyUpdates();
    else if (c.Name == QLatin1String("CANCELUPDATES"))
        ds->CancelUpdates();
    return TPsValue(0);
}

TPsValue PgRttiSql(TPsCall &c) {
    auto *sql = static_cast<TKvPgSql *>(c.Instance);
    if (sql && c.Name == QLatin1String("EXECUTE")) {
        if (sql->Database())
            RptPgVerifierConnexionLibre(*sql->Database());
        sql->Execute();
    }
    return TPsValue(0);
}

void PgRttiCharger(TPascalScript &s) {
    // Ancestors go in before the classes that name them: TDataSet must be known before
    // TfrxCustomQuery, and TComponent before TDataSet.
    PgRttiAncetre(s, QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    PgRttiAncetre(s, QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    PgRttiAncetre(s, QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    PgRttiAncetre(s, QStringLiteral("TfrxCustomDatabase"), QStringLiteral("TComponent"));
    PgRttiAncetre(s, QStringLiteral("TfrxCustomQuery"), QStringLiteral("TDataSet"));

    TPsClass &base = s.AddClass(QStringLiteral("TKvPgDataBase"), QStringLiteral("TComponent"), PgRttiBase);
    base.AddMethod(QStringLiteral("procedure BeginTransaction"));
    base.AddMethod(QStringLiteral("procedure Commit"));
    base.AddMethod(QStringLiteral("procedure Rollback"));
    base.AddMethod(QStringLiteral("procedure ExecuteDirect(const ASql: String)"));
    base.AddProperty(QStringLiteral("TransactionLevel"), QStringLiteral("Integer"), true);

    TPsClass &ds = s.AddClass(QStringLiteral("TKvPgDataSet"), QStringLiteral("TDataSet"), PgRttiDataSet);
    for (const char *m :
         {"procedure Prepare", "procedure Unprepare", "procedure ApplyUpdates", "procedure CancelUpdates"})
        ds.AddMethod(QString::fromLatin1(m));
    ds.AddProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"), true);

    s.AddClass(QStringLiteral("TKvPgSql"), QStringLiteral("TComponent"), PgRttiSql)
        .AddMethod(QStringLiteral("procedure Execute"));

    // The two handlers below capture these pointers by value to tell the script the class of the
    // object they return. They can only be looked up once both classes are added, and must stay
    // valid for as long as the handlers can be called.
    const TPsClass *baseCls = s.FindClass(QStringLiteral("TKvPgDataBase"));
    const TPsClass *dsCls = s.FindClass(QStringLiteral("TKvPgDataSet"));
    // The report's components: the instance is the component's node.
    s.AddClass(QStringLiteral("TfrxPgDatabase"), QStringLiteral("TfrxCustomDatabase"),
               [baseCls](TPsCall &c) -> TPsValue {
                   // The instance is a node of the report model, not a connection. In a script,
                   // Db.Database.Commit first comes here, which returns the live connection typed
                   // as TKvPgDataBase; Commit then goes to PgRttiBase with that connection as its
                   // instance.
                   auto *node = static_cast<const TRptObject *>(c.Instance);
                   if (node && c.Name == QLatin1String("DATABASE"))
                       return TPsValue::Object(baseCls, &PgRttiComposants().ConnexionComposant(*node));
                   return TPsValue(0);
               })
        .AddProperty(QStringLiteral("Database"), QStringLiteral("TKvPgDataBase"), true);
    TPsClass &q = s.AddClass(QStringLiteral("TfrxPgQuery"), QStringLiteral("TfrxCustomQuery"),
                             [dsCls](TPsCall &c) -> TPsValue {
                                 auto *node = static_cast<const TRptObject *>(c.Instance);
                                 if (!node)
                                     return TPsValue(0);
                                 if (c.Name == QLatin1String("QUERY"))
                                     return TPsValue::Object(dsCls, &PgRttiComposants().DataSetDe(*node));
                                 if (c.Name == QLatin1String("EXECSQL"))
                                     RptPgExecSQL(*node);
                                 return TPsValue(0);
                             });
    q.AddMethod(QStringLiteral("procedure ExecSQL"));
    q.AddProperty(QStringLiteral("Query"), QStringLiteral("TKvPgDataSet"), true);
}

// The second function undoes the first in reverse order. The class names tied to the report kinds
// must be spelled as in PgRttiCharger, since the two are linked by text alone.
const TInscription gPgRttiInscription(
    [] {
        PascalModules::Inscrire(KPgModule, PgRttiCharger);
        InscrireClasseComposantRapport(RptPgKind::Database, QStringLiteral("TfrxPgDatabase"));
        InscrireClasseComposantRapport(RptPgKind::Query, QStringLiteral("TfrxPgQuery"));
    },
    [] {
        RetirerClasseComposantRapport(RptPgKind::Query);
        RetirerClasseComposantRapport(RptPgKind::Database);
        PascalModules::Retirer(KPgModule);
    });

} // namespace
