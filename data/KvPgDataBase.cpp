#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"

#include "data/KvPgLib.h"
#include "data/KvPgSql.h"
#include "data/KvPgStatementCache.h"
#include "platform/ErrorSink.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <algorithm>
#include <atomic>

namespace {
const char *const kNoHandle = "Handle de connexion PostgreSQL non alloué.";

QString Tr(const char *utf8) {
    return QString::fromUtf8(utf8);
}

PGTransactionStatusType ServerState(PGconn *conn) {
    return conn ? Pq.PQtransactionStatus(conn) : PQTRANS_UNKNOWN;
}

std::atomic<quint64> gDerniereConnexion{0};
} // namespace

// ---------------------------------------------------------------------------------------------
namespace {
// A not-null or check violation's DETAIL is the whole failing row ("Failing row contains (…)"),
// values the user never sees on that screen, a password among them in a users row: it is left
// out of the message, which still names the column or the constraint; the SQLSTATE stays.
QString SansLigneEnEchec(const PGresult *res, const QString &sqlState, const QString &message) {
    if (sqlState != QLatin1String("23502") && sqlState != QLatin1String("23514"))
        return message;
    const QString detail = TKvPgDataBase::PgErrorToString(Pq.PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
    if (detail.isEmpty())
        return message;
    const qsizetype at = message.indexOf(detail);
    if (at < 0) // not found as sent: the primary line only, rather than a row
        return message.section(QLatin1Char('\n'), 0, 0);
    const qsizetype debut = message.lastIndexOf(QLatin1Char('\n'), at) + 1; // the "DETAIL:" label
    qsizetype fin = at + detail.size();
    if (fin < message.size() && message[fin] == QLatin1Char('\n'))
        ++fin;
    return QString(message).remove(debut, fin - debut);
}
} // namespace

namespace {
// The rubric a table of the dossier belongs to, as the groups' rights name it: the sentence that
// tells a user his group is refused it. AEcriture: a row the user wanted to write.
QString PhraseRubriqueRefusee(const QString &ATable, bool AEcriture) {
    const QString t = ATable.toLower();
    static const QStringList paie = {QStringLiteral("employe"),         QStringLiteral("mvtemploye"),
                                     QStringLiteral("enfantemploye"),   QStringLiteral("congeajust"),
                                     QStringLiteral("pointage"),        QStringLiteral("facture_paie"),
                                     QStringLiteral("listfacture_paie")};
    if (t == QLatin1String("utilisateurs") || t == QLatin1String("usergroups"))
        return Tr("Seul un administrateur du dossier peut modifier les utilisateurs, les groupes et leurs "
                  "droits.");
    if (t.startsWith(QLatin1String("compta")))
        return AEcriture ? Tr("Votre groupe d'utilisateurs n'a pas le droit de modifier la comptabilité.")
                         : Tr("Votre groupe d'utilisateurs n'a pas accès à la comptabilité.");
    if (paie.contains(t) || t.startsWith(QLatin1String("paie_")) || t.startsWith(QLatin1String("rh_")))
        return Tr("Votre groupe d'utilisateurs n'a pas accès à la paie ni aux dossiers des salariés.");
    if (t == QLatin1String("facture") || t == QLatin1String("listfacture"))
        return Tr("Votre groupe d'utilisateurs n'a pas accès à ces documents.");
    return Tr("Votre compte n'a pas le droit d'accéder à « %1 ».").arg(ATable);
}

// A refused right (insufficient_privilege) in one French sentence. The dossier's own rules raise
// theirs already; the server's texts of a missing grant ("permission denied for table x") and of
// a row refused by row security ("new row violates row-level security policy … for table "x"")
// name the table, whose rubric makes the sentence. Anything else keeps the server's sentence.
QString PhraseDroitRefuse(const QString &APrimaire) {
    static const QRegularExpression grant(
        QStringLiteral("^permission denied for (?:table|view|materialized view|sequence|function|procedure|"
                       "schema|relation|column) \\\"?([^\\s\\\"]+)\\\"?"));
    static const QRegularExpression rls(
        QStringLiteral("^new row violates row-level security policy.* for table \\\"([^\\\"]+)\\\""));
    if (const auto m = grant.match(APrimaire); m.hasMatch()) {
        QString nom = m.captured(1);
        nom = nom.section(QLatin1Char('.'), -1); // a schema-qualified name keeps the object's own
        return PhraseRubriqueRefusee(nom, false);
    }
    if (const auto m = rls.match(APrimaire); m.hasMatch())
        return PhraseRubriqueRefusee(m.captured(1), true);
    return APrimaire;
}
} // namespace

EKvPostgreSQLError EKvPostgreSQLError::CreateResultat(const PGresult *res, const QString &message) {
    QString sqlState;
    if (res && Pq.PQresultErrorField) {
        const char *state = Pq.PQresultErrorField(res, PG_DIAG_SQLSTATE);
        if (state)
            sqlState = QString::fromLatin1(state);
    }
    EKvPostgreSQLError e(res ? SansLigneEnEchec(res, sqlState, message) : message);
    e.FSqlState = sqlState;
    if (res && sqlState == QLatin1String("42501")) {
        // The user reads the sentence; the error log keeps the server's whole text.
        const QString primaire =
            TKvPgDataBase::PgErrorToString(Pq.PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)).trimmed();
        if (!primaire.isEmpty()) {
            e.FTexteServeur = e.Message();
            e.SetMessage(PhraseDroitRefuse(primaire));
        }
    }
    e.ExpliquerConnexionPerdue();
    return e;
}

QString EKvPostgreSQLError::TexteConnexionPerdue() {
    return QStringLiteral("La connexion au serveur de données a été perdue. Votre saisie est conservée.");
}

void EKvPostgreSQLError::ExpliquerConnexionPerdue() {
    if (Kind() != TKvPgErrorKind::ConnectionLost || !FTexteServeur.isEmpty())
        return;
    FTexteServeur = Message();
    SetMessage(TexteConnexionPerdue());
}

EKvPostgreSQLError EKvPostgreSQLError::CreateResultat(const PGresult *res, const QString &message,
                                                      PGconn *conn) {
    EKvPostgreSQLError e = CreateResultat(res, message);
    e.FConnexionRompue = conn && Pq.PQstatus(conn) == CONNECTION_BAD;
    e.ExpliquerConnexionPerdue();
    return e;
}

TKvPgErrorKind EKvPostgreSQLError::Kind() const {
    return FConnexionRompue ? TKvPgErrorKind::ConnectionLost : KindOfSqlState(FSqlState);
}

TKvPgErrorKind EKvPostgreSQLError::KindOfSqlState(const QString &s) {
    using K = TKvPgErrorKind;
    if (s.isEmpty())
        return K::None;
    static const QHash<QString, TKvPgErrorKind> cases = {
        {QStringLiteral("23505"), K::UniqueViolation},
        {QStringLiteral("23503"), K::ForeignKeyViolation},
        {QStringLiteral("23502"), K::NotNullViolation},
        {QStringLiteral("23514"), K::CheckViolation},
        {QStringLiteral("40001"), K::SerializationFailure},
        {QStringLiteral("40P01"), K::DeadlockDetected},
        {QStringLiteral("57P01"), K::ConnectionLost}, // admin shutdown, backend terminated
        {QStringLiteral("57P02"), K::ConnectionLost}, // crash shutdown
        {QStringLiteral("57P03"), K::ConnectionLost}, // cannot connect now
        {QStringLiteral("25006"), K::ReadOnlyTransaction},
        {QStringLiteral("55006"), K::ObjectInUse},
        {QStringLiteral("57014"), K::QueryCanceled},
        {QStringLiteral("42501"), K::InsufficientPrivilege},
        {QStringLiteral("28P01"), K::InvalidPassword},
        {QStringLiteral("28000"), K::InvalidPassword},
        {QStringLiteral("3D000"), K::UndefinedDatabase},
        {QStringLiteral("42P01"), K::UndefinedTable},
        {QStringLiteral("42601"), K::SyntaxError},
        {QStringLiteral("22P02"), K::InvalidTextRepresentation},
        {QStringLiteral("22012"), K::DivisionByZero},
        {QStringLiteral("22008"), K::DatetimeOverflow},
    };
    const auto it = cases.constFind(s);
    if (it != cases.cend())
        return *it;
    if (s.startsWith(QLatin1String("08"))) // connection exception
        return K::ConnectionLost;
    return K::Other;
}

// ---------------------------------------------------------------------------------------------
TKvPgDataBase::TKvPgDataBase(QObject *owner) : TCustomConnection(owner) {}

TKvPgStatementCache &TKvPgDataBase::StatementCache() {
    if (!FStatementCache)
        FStatementCache = std::make_unique<TKvPgStatementCache>();
    if (FStatementCache->Connexion != FNumeroConnexion) {
        // A new session holds none of the former one's statements.
        FStatementCache->Entries.clear();
        FStatementCache->Connexion = FNumeroConnexion;
    }
    return *FStatementCache;
}

TKvPgDataBase::~TKvPgDataBase() {
    try {
        if (GetConnected())
            SetConnected(false);
        else if (FConn)
            DoDisconnect();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Déconnexion de ") + FDatabaseName);
    }
}

QString TKvPgDataBase::QuoteConnValue(const QString &value) {
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QByteArray TKvPgDataBase::BuildConnString() const {
    QStringList parts;
    if (!FHost.isEmpty())
        parts << QStringLiteral("host=") + QuoteConnValue(FHost);
    if (FPort > 0)
        parts << QStringLiteral("port=") + QString::number(FPort);
    if (!FDatabaseName.isEmpty())
        parts << QStringLiteral("dbname=") + QuoteConnValue(FDatabaseName);
    if (!FUserName.isEmpty())
        parts << QStringLiteral("user=") + QuoteConnValue(FUserName);
    if (!FPassword.isEmpty())
        parts << QStringLiteral("password=") + QuoteConnValue(FPassword);
    parts << QStringLiteral("client_encoding='UTF8'");
    for (const QString &raw : FParametres) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            parts << line;
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            parts << key + QLatin1Char('=') + value;
        else
            parts << key + QLatin1Char('=') + QuoteConnValue(value);
    }
    return parts.join(QLatin1Char(' ')).trimmed().toUtf8();
}

void TKvPgDataBase::DoConnect() {
    if (FConn && Pq.PQstatus(FConn) == CONNECTION_OK)
        return;
    // A link that broke is released first: its server session, with the transaction it had
    // open, is gone, and the new connection starts from nothing.
    if (FConn)
        DoDisconnect();
    LoadLibpq();
    FConn = Pq.PQconnectdb(BuildConnString().constData());
    auto fail = [this] {
        Pq.PQfinish(FConn);
        FConn = nullptr;
    };
    if (!FConn)
        throw EKvPostgreSQLError(Tr(kNoHandle));
    if (Pq.PQstatus(FConn) != CONNECTION_OK) {
        const QString text = PgErrorToString(Pq.PQerrorMessage(FConn));
        fail();
        throw EKvPostgreSQLError(text.isEmpty() ? Tr(kNoHandle) : text);
    }
    if (Pq.PQsetClientEncoding(FConn, "UTF8") != 0) {
        const QString text = PgErrorToString(Pq.PQerrorMessage(FConn));
        fail();
        throw EKvPostgreSQLError(text.isEmpty() ? Tr(kNoHandle) : text);
    }
    FNumeroConnexion = ++gDerniereConnexion;
}

void TKvPgDataBase::CollectPending() const {
    while (FPending)
        ReceivePending();
}

void TKvPgDataBase::ReceivePending() const {
    if (TKvPgSql *s = std::exchange(FPending, nullptr))
        s->ReceiveSent();
}

void TKvPgDataBase::DoDisconnect() {
    CollectPending();
    FTableOidCache.clear();
    FNumeroConnexion = 0;
    if (FConn) {
        Pq.PQfinish(FConn);
        FConn = nullptr;
    }
    // A transaction still counted goes with the server session.
    TransactionTerminee(false);
}

void TKvPgDataBase::SurFinTransaction(const void *AProprietaire, std::function<void(bool)> AQuoi) {
    if (FCompteurTransaction == 0 || !AQuoi)
        return;
    for (auto &f : FFinTransaction)
        if (f.first == AProprietaire) {
            f.second = std::move(AQuoi);
            return;
        }
    FFinTransaction.emplace_back(AProprietaire, std::move(AQuoi));
}

void TKvPgDataBase::OublierFinTransaction(const void *AProprietaire) {
    std::erase_if(FFinTransaction, [AProprietaire](const auto &f) { return f.first == AProprietaire; });
}

bool TKvPgDataBase::FinTransactionAttendue(const void *AProprietaire) const {
    return std::any_of(FFinTransaction.begin(), FFinTransaction.end(),
                       [AProprietaire](const auto &f) { return f.first == AProprietaire; });
}

void TKvPgDataBase::TransactionTerminee(bool AValidee) {
    FCompteurTransaction = 0;
    // Taken out first: an owner told may register again for a transaction of its own.
    auto enAttente = std::exchange(FFinTransaction, {});
    for (auto &f : enAttente) {
        try {
            f.second(AValidee);
        } catch (const std::exception &e) {
            ErrorSink::Journaliser(e, QStringLiteral("Fin de transaction"));
        }
    }
}

bool TKvPgDataBase::Idle() const {
    return ServerState(Handle()) == PQTRANS_IDLE;
}

bool TKvPgDataBase::Occupee() const {
    return Handle() && ServerState(Handle()) == PQTRANS_ACTIVE;
}

bool TKvPgDataBase::EnTransactionSaine() const {
    return ServerState(Handle()) == PQTRANS_INTRANS;
}

bool TKvPgDataBase::GetConnected() {
    return FConn && Pq.PQstatus(FConn) == CONNECTION_OK;
}

QString TKvPgDataBase::UsedPassword() const {
    if (!FConn || Pq.PQstatus(FConn) != CONNECTION_OK || !Pq.PQpass)
        return QString();
    const char *used = Pq.PQpass(FConn);
    return used ? QString::fromUtf8(used) : QString();
}

bool TKvPgDataBase::ConnectionLost() const {
    return FConn && Pq.PQstatus(FConn) == CONNECTION_BAD;
}

bool TKvPgDataBase::ConnectionShutDown() const {
    return !FConn || Pq.PQstatus(FConn) == CONNECTION_BAD;
}

// ---------------------------------------------------------------------------------------------
bool TKvPgDataBase::ExecCommand(PGconn *conn, const QByteArray &sql) {
    if (!conn || !Pq.PQexec)
        return false;
    PGresult *res = Pq.PQexec(conn, sql.constData());
    if (!res)
        return false;
    const ExecStatusType st = Pq.PQresultStatus(res);
    Pq.PQclear(res);
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

void TKvPgDataBase::ExecuteDirect(const QString &sql) {
    // Only a missing handle connects: a link that broke is reported, not silently replaced by a
    // session without the settings the lost one carried.
    if (!FConn)
        SetConnected(true);
    CollectPending();
    PGresult *res = Pq.PQexec(FConn, sql.toUtf8().constData());
    if (!res) {
        CheckError();
        return;
    }
    const ExecStatusType st = Pq.PQresultStatus(res);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        Pq.PQclear(res);
        return;
    }
    EKvPostgreSQLError e =
        EKvPostgreSQLError::CreateResultat(res, PgErrorToString(Pq.PQresultErrorMessage(res)), FConn);
    Pq.PQclear(res);
    CheckIntransactionError();
    throw e;
}

QString TKvPgDataBase::PgErrorToString(const char *err) {
    if (!err || !*err)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(err));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(err);
}

void TKvPgDataBase::CheckError() {
    if (!FConn)
        throw EKvPostgreSQLError(Tr(kNoHandle));
    const QString text = PgErrorToString(Pq.PQerrorMessage(FConn));
    if (!text.isEmpty())
        throw EKvPostgreSQLError::CreateResultat(nullptr, text, FConn);
}

void TKvPgDataBase::CheckError(const TpgProc &proc) {
    if (!FConn)
        throw EKvPostgreSQLError(Tr(kNoHandle));
    const QString text = PgErrorToString(Pq.PQerrorMessage(FConn));
    if (proc)
        proc();
    if (!text.isEmpty())
        throw EKvPostgreSQLError::CreateResultat(nullptr, text, FConn);
}

void TKvPgDataBase::CheckIntransactionError() {
    CollectPending();
    if (FConn && Pq.PQtransactionStatus(FConn) == PQTRANS_INERROR && FCompteurTransaction == 0)
        ExecCommand(FConn, "ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
void TKvPgDataBase::BeginTransaction() {
    if (!FConn) // a broken link raises below (state UNKNOWN), as in ExecuteDirect
        SetConnected(true);
    CollectPending();
    const PGTransactionStatusType st = ServerState(FConn);
    if (st == PQTRANS_IDLE && FCompteurTransaction == 0) {
        if (!ExecCommand(FConn, "BEGIN"))
            CheckError();
        ++FCompteurTransaction;
        return;
    }
    if (st == PQTRANS_INTRANS && FCompteurTransaction >= 1) {
        ++FCompteurTransaction;
        return;
    }
    if (st == PQTRANS_INERROR)
        throw EKvPostgreSQLError(Tr("Transaction en erreur dans PostgreSQL (nécessite un ROLLBACK)."));
    if (st == PQTRANS_UNKNOWN)
        throw EKvPostgreSQLError::CreateResultat(
            nullptr, Tr("État de la transaction indéterminé ou connexion rompue."), FConn);
    throw EKvPostgreSQLError(
        Tr("État de transaction inattendu (%1) avec compteur=%2").arg(int(st)).arg(FCompteurTransaction));
}

void TKvPgDataBase::EndTransaction() {
    if (FCompteurTransaction < 1)
        throw EKvPostgreSQLError(Tr("EndTransaction appelé sans BeginTransaction correspondant."));
    CollectPending();
    switch (ServerState(FConn)) {
    case PQTRANS_ACTIVE:
    case PQTRANS_INTRANS:
        if (FCompteurTransaction > 1) {
            --FCompteurTransaction;
            return;
        }
        if (!ExecCommand(FConn, "COMMIT")) {
            try {
                CheckError([this] { ExecCommand(FConn, "ROLLBACK"); });
            } catch (...) {
                TransactionTerminee(false);
                throw;
            }
            TransactionTerminee(false);
            return;
        }
        TransactionTerminee(true);
        return;
    case PQTRANS_IDLE:
        TransactionTerminee(false);
        throw EKvPostgreSQLError(Tr("Aucune transaction active sur le serveur."));
    case PQTRANS_INERROR:
        ExecCommand(FConn, "ROLLBACK");
        TransactionTerminee(false);
        throw EKvPostgreSQLError(
            Tr("Transaction en échec sur le serveur : validation impossible (ROLLBACK effectué)."));
    default:
        TransactionTerminee(false);
        throw EKvPostgreSQLError::CreateResultat(
            nullptr, Tr("Connexion rompue ou état de transaction inconnu."), FConn);
    }
}

void TKvPgDataBase::RollBackTransaction() {
    if (!FConn)
        return;
    CollectPending();
    if (ConnectionLost()) {
        // The transaction ended with the server session: nothing to send, nothing left to count.
        TransactionTerminee(false);
        return;
    }
    if (!Connected())
        return;
    const PGTransactionStatusType st = Pq.PQtransactionStatus(FConn);
    if (st == PQTRANS_ACTIVE || st == PQTRANS_INTRANS || st == PQTRANS_INERROR) {
        ExecCommand(FConn, "ROLLBACK");
        TransactionTerminee(false);
    }
}

// ---------------------------------------------------------------------------------------------
void TKvPgDataBase::SendOrCheck(const QByteArray &sql) {
    CollectPending();
    if (!ExecCommand(FConn, sql))
        CheckError();
}

void TKvPgDataBase::CheckSavePointName(const QByteArray &name) {
    auto lettre = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    bool ok = !name.isEmpty() && lettre(name.front());
    for (char c : name)
        ok = ok && (lettre(c) || (c >= '0' && c <= '9'));
    if (!ok)
        throw EKvPostgreSQLError(
            Tr("Nom de point de sauvegarde non valide : « %1 ».").arg(QString::fromUtf8(name)));
}

void TKvPgDataBase::SavePoint(const QByteArray &name) {
    CheckSavePointName(name);
    SendOrCheck("SAVEPOINT " + name);
}
void TKvPgDataBase::ReleaseSavePoint(const QByteArray &name) {
    CheckSavePointName(name);
    SendOrCheck("RELEASE SAVEPOINT " + name);
}
void TKvPgDataBase::RollBackToSavePoint(const QByteArray &name) {
    CheckSavePointName(name);
    SendOrCheck("ROLLBACK TO SAVEPOINT " + name);
}

QString TKvPgDataBase::GetTableName(Oid oid) {
    if (oid == 0 || !Connected())
        return QString();
    const auto it = FTableOidCache.constFind(oid);
    if (it != FTableOidCache.constEnd())
        return it.value();
    CollectPending();
    PGresult *res = Pq.PQexec(FConn, QByteArray("SELECT relname FROM pg_class WHERE oid = ") +
                                         QByteArray::number(oid) + ";");
    QString name;
    bool ok = false;
    if (res) {
        if (Pq.PQresultStatus(res) == PGRES_TUPLES_OK && Pq.PQntuples(res) > 0) {
            name = QString::fromUtf8(Pq.PQgetvalue(res, 0, 0));
            ok = true;
        }
        Pq.PQclear(res);
    }
    if (ok)
        FTableOidCache.insert(oid, name);
    return name;
}

// ---------------------------------------------------------------------------------------------
// The user's text of an error

QString MessageUtilisateur(const std::exception &E) {
    const auto *pg = dynamic_cast<const EKvPostgreSQLError *>(&E);
    // raise_exception, and the payroll formulas' own refusals (class VF: a formula that does not
    // parse, one that cannot be computed for a slip).
    if (!pg || (pg->SqlState() != QLatin1String("P0001") && !pg->SqlState().startsWith(QLatin1String("VF"))))
        return MessageException(E);
    // libpq writes "SEVERITY:  primary sentence" on the first line, then DETAIL, CONTEXT…
    const QString premiere = pg->Message().section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression etiquette(QStringLiteral("^\\s*\\w+:\\s+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    const QString phrase = QString(premiere).remove(etiquette).trimmed();
    return phrase.isEmpty() ? MessageException(E) : phrase;
}
