#include "kit/KvRptPg.h"

#include "data/KvPgBinary.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgResultCells.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <algorithm>
#include <cmath>

namespace {
TRptPgComposants *gCourant = nullptr;

const QString KPassword = QStringLiteral("password");

// The node that holds the whole report (the top of the query's parents).
const TRptObject &Racine(const TRptObject &AObj) {
    const TRptObject *o = &AObj;
    while (o->Parent())
        o = o->Parent();
    return *o;
}

// True when no band reading the query has a detail band under it: the rows are then read one at
// a time. A master with details must keep its rows, because a detail query runs on the same
// connection between two of them.
bool LectureUnique(const TRptObject &AQuery) {
    bool unique = true;
    // A script of the report may run SQL on the connection between two rows: the rows are then
    // read whole, so that the connection is free.
    const_cast<TRptObject &>(Racine(AQuery)).Walk([&](TRptObject &o) {
        if (!o.Prop(QStringLiteral("OnBeforePrint")).trimmed().isEmpty())
            unique = false;
    });
    const_cast<TRptObject &>(Racine(AQuery)).Walk([&](TRptObject &o) {
        if (!RptKind::IsDataBand(o.Kind()) ||
            o.Prop(QStringLiteral("DataSet")).compare(AQuery.Name(), Qt::CaseInsensitive) != 0)
            return;
        for (const auto &c : o.Children())
            if (c->Kind() == RptKind::DetailData)
                unique = false;
    });
    return unique;
}

// A report parameter's value as the statement takes it: nothing is null, a date, time or
// date-time parameter is a date whatever form the expression gave, any other value is passed as
// it is (the statement converts it to the server's type of the placeholder).
QVariant ValeurParametre(const TRptParam &AParam, const QVariant &AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return {};
    const QString type = AParam.DataType.trimmed().toLower();
    const bool date = type == QLatin1String("date");
    const bool heure = type == QLatin1String("time");
    if (!date && !heure && type != QLatin1String("datetime"))
        return AValue;
    TDateTime d = 0;
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        d = DateTime::FromQDate(AValue.toDate());
        break;
    case QMetaType::QDateTime:
        d = DateTime::FromQDateTime(AValue.toDateTime());
        break;
    case QMetaType::QString: {
        const QString s = AValue.toString().trimmed();
        if (s.isEmpty())
            return {};
        // A text the server would read as another date than the one meant is refused here.
        if (!PgText::TryStrToDateTime(s, d))
            throw EConvertError(
                QStringLiteral("Paramètre « %1 » : « %2 » n'est pas une date valide.").arg(AParam.Name, s));
        break;
    }
    default: {
        bool ok = false;
        d = AValue.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Paramètre « %1 » : « %2 » n'est pas une date valide.")
                                    .arg(AParam.Name, AValue.toString()));
    }
    }
    if (date)
        return DateTime::ToQDate(d);
    if (heure)
        return DateTime::ToQDateTime(d - std::floor(d));
    return DateTime::ToQDateTime(d);
}

// A report reads, it never writes: its queries run in a read-only transaction of their own, or,
// inside a caller's transaction, in a read-only savepoint rolled back afterwards, so that a
// report file cannot change the dossier whatever its SQL says.
class TLectureSeule {
public:
    explicit TLectureSeule(TKvPgDataBase &ADb) : FDb(ADb) {
        const bool propre = FDb.TransactionLevel() == 0;
        FDb.BeginTransaction();
        try {
            if (propre) {
                FDb.ExecuteDirect(QStringLiteral("SET TRANSACTION READ ONLY"));
            } else {
                static int compteur = 0;
                FPoint = "velmor_rapport_" + QByteArray::number(++compteur);
                FDb.SavePoint(FPoint);
                FDb.ExecuteDirect(QStringLiteral("SET LOCAL transaction_read_only = on"));
            }
        } catch (...) {
            Terminer();
            throw;
        }
        FPropre = propre;
    }
    ~TLectureSeule() { Terminer(); }
    TLectureSeule(const TLectureSeule &) = delete;
    TLectureSeule &operator=(const TLectureSeule &) = delete;

private:
    void Terminer() noexcept {
        try {
            if (FPropre || FPoint.isEmpty()) {
                // nothing was written: the transaction is simply dropped
                if (FDb.TransactionLevel() == 1)
                    FDb.RollBackTransaction();
                else if (FDb.TransactionLevel() > 1)
                    FDb.EndTransaction();
            } else {
                FDb.RollBackToSavePoint(FPoint);
                FDb.ReleaseSavePoint(FPoint);
                FDb.EndTransaction();
            }
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Fin de lecture du rapport"));
        }
        FPoint.clear();
        FPropre = false;
    }

    TKvPgDataBase &FDb;
    QByteArray FPoint;
    bool FPropre = false;
};

// The rows of one query component. The statement is prepared and its parameters bound when the
// component opens, so that a query the server refuses fails before any band prints.
class TRptPgDataSet : public IRptDataSet {
public:
    TRptPgDataSet(TKvPgDataBase &ADb, const TRptObject &AQuery,
                  const std::vector<std::pair<TRptParam, QVariant>> &AParams)
        : FLecture(ADb), FSql(TKvPgSql::CreateRead(&ADb, AQuery.Prop(QStringLiteral("SQL")))) {
        if (AQuery.Prop(QStringLiteral("SQL")).trimmed().isEmpty())
            throw Exception(QStringLiteral("La requête n'a pas de texte SQL."));
        FSql->SetForwardOnly(LectureUnique(AQuery));
        for (const auto &[param, value] : AParams) {
            // a parameter the SQL text does not use is left aside
            TKvPgParam *p = FSql->Params().FindParam(param.Name);
            if (p)
                p->SetValue(ValeurParametre(param, value));
        }
        const int n = FSql->FieldCount();
        for (int i = 0; i < n; ++i) {
            const TPGField_Info f = FSql->FieldInfo(i);
            FNoms << f.FieldName;
            FColonnes.insert(f.FieldName.toUpper(), i);
        }
    }

    void First() override {
        FSql->Execute();
        FTypes.clear();
        for (int i = 0; i < FNoms.size(); ++i)
            FTypes.push_back(PgResultColumnType(FSql->ResultHandle(), i));
    }
    void Next() override { FSql->Next(); }
    bool Eof() const override { return FSql->Eof(); }
    QStringList Fields() const override { return FNoms; }

    QVariant Value(const QString &AField) const override {
        const int col = Colonne(AField);
        const QVariant v = PgCellVariant(FSql->ResultHandle(), FSql->CurrentRecord(), col);
        if (!v.isValid() || size_t(col) >= FTypes.size())
            return v;
        // dates keep their kind, so that they print as dates and not as day counts
        switch (FTypes[size_t(col)]) {
        case PgOid::Date:
            return DateTime::ToQDate(v.toDouble());
        case PgOid::Time:
        case PgOid::TimeTz:
            return DateTime::ToQDateTime(v.toDouble()).time();
        case PgOid::Timestamp:
        case PgOid::TimestampTz:
            return DateTime::ToQDateTime(v.toDouble());
        default:
            return v;
        }
    }

private:
    // Every printed field asks its column: the few columns of a report query are compared in
    // place, without building an upper-case copy of the name for each value.
    int Colonne(const QString &AField) const {
        if (FNoms.size() <= 16) {
            for (qsizetype i = 0; i < FNoms.size(); ++i)
                if (FNoms[i].compare(AField, Qt::CaseInsensitive) == 0)
                    return int(i);
        } else if (const auto it = FColonnes.constFind(AField.toUpper()); it != FColonnes.constEnd())
            return it.value();
        throw Exception(QStringLiteral("Champ « %1 » absent du résultat de la requête.").arg(AField));
    }

    TLectureSeule FLecture; // declared first: it outlives the statement
    std::unique_ptr<TKvPgSql> FSql;
    QStringList FNoms;
    QHash<QString, int> FColonnes;
    std::vector<Oid> FTypes;
};

std::unique_ptr<IRptDataSet> OuvrirRequete(const TRptObject &AQuery,
                                           const std::vector<std::pair<TRptParam, QVariant>> &AParams) {
    TRptPgComposants *pg = TRptPgComposants::Courant();
    if (!pg)
        throw Exception(QStringLiteral("Les requêtes PostgreSQL des rapports ne sont pas disponibles ici."));
    return std::make_unique<TRptPgDataSet>(pg->ConnexionDe(AQuery), AQuery, AParams);
}

const TInscription gInscription([] { InscrireComposantRapport(RptPgKind::Query, OuvrirRequete); },
                                [] { RetirerComposantRapport(RptPgKind::Query); });
} // namespace

TRptPgComposants::TRptPgComposants() : FPrecedent(gCourant) {
    gCourant = this;
}

TRptPgComposants::~TRptPgComposants() {
    if (gCourant == this)
        gCourant = FPrecedent;
}

TRptPgComposants *TRptPgComposants::Courant() {
    return gCourant;
}

void TRptPgComposants::SetLogin(const QString &AComposant, const QString &ALogin, const QString &APassword) {
    FLogins[AComposant.toUpper()] = {ALogin, APassword};
    // the next query opens the connection again under the new login
    FConnexions.erase(AComposant.toUpper());
}

TKvPgDataBase &TRptPgComposants::ConnexionDe(const TRptObject &AQuery) {
    const QString nom = AQuery.Prop(QStringLiteral("Database")).trimmed();
    if (nom.isEmpty()) {
        if (!FDefaultDatabase)
            throw Exception(QStringLiteral("Aucune base de données n'est associée aux requêtes du rapport."));
        return *FDefaultDatabase;
    }
    const TRptObject *composant = nullptr;
    const_cast<TRptObject &>(Racine(AQuery)).Walk([&](TRptObject &o) {
        if (!composant && o.Kind() == RptPgKind::Database && o.Name().compare(nom, Qt::CaseInsensitive) == 0)
            composant = &o;
    });
    if (!composant)
        throw Exception(QStringLiteral("Connexion « %1 » introuvable dans le rapport.").arg(nom));
    return Ouvrir(*composant);
}

TKvPgDataBase &TRptPgComposants::Ouvrir(const TRptObject &AComposant) {
    const QString cle = AComposant.Name().toUpper();
    QStringList params;
    for (const QString &l :
         AComposant.Prop(QStringLiteral("Params")).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.trimmed().isEmpty())
            params << l.trimmed();
    // A password written in a report would be readable by anyone who can read the model.
    const bool motDePasse =
        !AComposant.Prop(QStringLiteral("Password")).isEmpty() ||
        std::any_of(params.cbegin(), params.cend(), [](const QString &l) {
            return l.section(QLatin1Char('='), 0, 0).trimmed().compare(KPassword, Qt::CaseInsensitive) == 0;
        });
    if (motDePasse)
        throw Exception(QStringLiteral("La connexion « %1 » contient un mot de passe : un rapport n'en "
                                       "enregistre aucun, il est lu dans le fichier de mots de passe "
                                       "PostgreSQL.")
                            .arg(AComposant.Name()));
    const auto login = FLogins.find(cle);
    const QString user =
        login != FLogins.end() ? login->second.first : AComposant.Prop(QStringLiteral("UserName"));
    const int port = int(AComposant.Num(QStringLiteral("Port"), 5432));
    const QString signature =
        QStringList{AComposant.Prop(QStringLiteral("Host")), QString::number(port),
                    AComposant.Prop(QStringLiteral("DatabaseName")), user, params.join(QLatin1Char('\n'))}
            .join(QChar(0));
    TConnexion &c = FConnexions[cle];
    if (c.Db && c.Signature == signature && c.Db->Connected())
        return *c.Db;
    auto db = std::make_unique<TKvPgDataBase>();
    db->SetHost(AComposant.Prop(QStringLiteral("Host")));
    db->SetPort(port);
    db->SetDatabaseName(AComposant.Prop(QStringLiteral("DatabaseName")));
    db->SetUserName(user);
    if (login != FLogins.end())
        db->SetPassword(login->second.second);
    db->SetParametres(params);
    db->SetConnected(true);
    c.Signature = signature;
    c.Db = std::move(db);
    return *c.Db;
}

TRptObject &RptAjouterConnexionPg(TRptObject &ADataPage, const QString &AName) {
    TRptObject &o = ADataPage.Add(RptPgKind::Database, AName);
    o.SetNum(QStringLiteral("Port"), 5432);
    return o;
}

TRptObject &RptAjouterRequetePg(TRptObject &ADataPage, const QString &AName, const QString &ASQL,
                                const QString &ADatabase) {
    TRptObject &q = ADataPage.Add(RptPgKind::Query, AName);
    q.SetProp(QStringLiteral("SQL"), ASQL);
    if (!ADatabase.isEmpty())
        q.SetProp(QStringLiteral("Database"), ADatabase);
    return q;
}

TKvPgDataSet &TRptPgComposants::DataSetDe(const TRptObject &AQuery) {
    std::unique_ptr<TKvPgDataSet> &ds = FDataSets[&AQuery];
    if (!ds) {
        ds = std::make_unique<TKvPgDataSet>();
        // no key column: the query's rows are read, never written back by key
        ds->SetKeyFieldName(AQuery.Prop(QStringLiteral("KeyFieldName")));
    }
    TKvPgDataBase *db = &ConnexionDe(AQuery);
    if (ds->Database() != db)
        ds->SetDatabase(db);
    const QString sql = AQuery.Prop(QStringLiteral("SQL"));
    if (ds->SQL() != sql)
        ds->SetSQL(sql);
    RptPgUpdateParams(AQuery, *ds);
    return *ds;
}

namespace {
// The value of one parameter of a query component now (step of its opening or execution).
QVariant RptPgValeurParametre(const TRptObject &AQuery, const TRptParam &AParam) {
    QVariant v;
    if (!AParam.Expression.trimmed().isEmpty() && RptEnCours())
        v = RptEvaluerEnCours(AParam.Expression, AQuery);
    return ValeurParametre(AParam, v);
}
} // namespace

void RptPgParametres(const TRptObject &AQuery, TKvPgSql &ASql) {
    for (const TRptParam &p : TRptReport::Params(AQuery))
        if (TKvPgParam *sp = ASql.Params().FindParam(p.Name))
            sp->SetValue(RptPgValeurParametre(AQuery, p));
}

void RptPgUpdateParams(const TRptObject &AQuery, TKvPgDataSet &ADataSet) {
    if (!ADataSet.Database() || ADataSet.SQL().trimmed().isEmpty())
        return;
    for (const TRptParam &p : TRptReport::Params(AQuery))
        if (TKvPgParam *sp = ADataSet.ParamByName(p.Name))
            sp->SetValue(RptPgValeurParametre(AQuery, p));
}

void RptPgExecSQL(const TRptObject &AQuery) {
    TRptPgComposants *pg = TRptPgComposants::Courant();
    if (!pg)
        throw Exception(QStringLiteral("Les requêtes PostgreSQL des rapports ne sont pas disponibles ici."));
    TKvPgDataBase &db = pg->ConnexionDe(AQuery);
    RptPgVerifierConnexionLibre(db);
    // freed on every way out, the error going on to the script
    const std::unique_ptr<TKvPgSql> sql = TKvPgSql::CreateWrite(&db, AQuery.Prop(QStringLiteral("SQL")));
    RptPgParametres(AQuery, *sql);
    sql->Execute();
}

void RptPgDesignCreate(TRptObject &AQuery) {
    const TRptObject *premier = nullptr;
    const_cast<TRptObject &>(Racine(AQuery)).Walk([&](TRptObject &o) {
        if (!premier && o.Kind() == RptPgKind::Database)
            premier = &o;
    });
    if (premier)
        AQuery.SetProp(QStringLiteral("Database"), premier->Name());
}

void RptPgConnexionRetiree(TRptObject &ARoot, const QString &AName) {
    ARoot.Walk([&](TRptObject &o) {
        if (o.Kind() == RptPgKind::Query &&
            o.Prop(QStringLiteral("Database")).trimmed().compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            o.SetProp(QStringLiteral("Database"), QString());
    });
}

QString RptPgTexteDatabase(const TRptObject &AQuery) {
    const QString nom = AQuery.Prop(QStringLiteral("Database")).trimmed();
    if (!nom.isEmpty())
        return nom;
    if (const TRptPgComposants *pg = TRptPgComposants::Courant())
        if (const TKvPgDataBase *db = pg->DefaultDatabase())
            if (!db->objectName().isEmpty())
                return db->objectName();
    return QStringLiteral("Non affecté");
}

void RptPgVerifierConnexionLibre(TKvPgDataBase &ADb) {
    if (ADb.Occupee())
        throw Exception(
            QStringLiteral("Une requête du rapport lit encore ses lignes sur cette connexion : "
                           "l'instruction SQL ne peut y être envoyée qu'une fois sa lecture finie."));
}

// ---- query builder

TfrxEnginePg::TfrxEnginePg(TKvPgDataBase *ADatabase)
    : FDatabase(ADatabase), FQuery(std::make_unique<TKvPgDataSet>()) {
    FQuery->SetKeyFieldName(QString());
    FQuery->SetDatabase(ADatabase);
}

TfrxEnginePg::~TfrxEnginePg() = default;

void TfrxEnginePg::SetSQL(const QString &AValue) {
    FQuery->SetSQL(AValue);
}

void TfrxEnginePg::ReadTableList(QStringList &ATableList, bool ASystemTables) {
    ATableList.clear();
    if (!FDatabase)
        return;
    QString sql = QStringLiteral("select table_schema::varchar(128) as sch, table_name::varchar(128) as tbl "
                                 "from information_schema.tables where table_type in ('BASE TABLE', 'VIEW')");
    if (!ASystemTables)
        sql += QStringLiteral("\nand table_schema not in ('pg_catalog', 'information_schema')");
    sql += QStringLiteral("\norder by 1, 2");
    const std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(FDatabase, sql);
    q->Execute();
    for (; !q->Eof(); q->Next()) {
        const QString sch = q->AsString(0);
        const QString tbl = q->AsString(1);
        ATableList << (sch.compare(QLatin1String("public"), Qt::CaseInsensitive) == 0
                           ? tbl
                           : sch + QLatin1Char('.') + tbl);
    }
}

namespace {
QString RptPgIdentifiant(const QString &AName) {
    QString n = AName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace

void TfrxEnginePg::ReadFieldList(const QString &ATableName, std::vector<TChamp> &AFieldList) {
    AFieldList.clear();
    AFieldList.push_back({QStringLiteral("*"), 0});
    if (!FDatabase)
        return;
    // The name goes into the text as an identifier (schema and table apart), never as SQL.
    const int point = ATableName.indexOf(QLatin1Char('.'));
    const QString table = point < 0 ? RptPgIdentifiant(ATableName)
                                    : RptPgIdentifiant(ATableName.left(point)) + QLatin1Char('.') +
                                          RptPgIdentifiant(ATableName.mid(point + 1));
    try {
        const std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
            FDatabase, QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 0"));
        q->Prepare();
        const int n = q->FieldCount();
        for (int i = 0; i < n; ++i) {
            const TPGField_Info f = q->FieldInfo(i);
            AFieldList.push_back({f.FieldName, f.FieldType});
        }
    } catch (const std::exception &e) {
        // the builder shows the columns read so far; the table may simply be gone
        ErrorSink::Journaliser(e, QStringLiteral("Colonnes de la table ") + ATableName);
    }
}
