// The replication panel's refresh (the tool's status, then the dossier's replication state) on a
// dossier whose replication schema keeps a busy site's history: 200,000 outgoing and 50,000
// incoming batches over 40 nodes. The follow-up after an activation refreshes every 3 seconds,
// so one refresh must stay well inside that: best of 5, target <= 1 s. The batches field must
// show the counts a direct count of the tables gives. The management tool is the tests' stand-in.
//
//   bench_synchronisation --demo DOSSIER [moteur]   shows the panel on a dossier (with "moteur",
//                                                   as the tool reports an engine for it)

#include "admin/FrSynchronisation.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/editors/Editors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>

namespace {

const QStringList kBancSymRemplissage = {QStringLiteral(
    "CREATE SCHEMA sym;"
    "CREATE TABLE sym.sym_node (node_id varchar(50) PRIMARY KEY, node_group_id varchar(50), "
    "  external_id varchar(255), sync_enabled smallint DEFAULT 0, sync_url varchar(255));"
    "CREATE TABLE sym.sym_node_identity (node_id varchar(50) PRIMARY KEY);"
    "CREATE TABLE sym.sym_node_host (node_id varchar(50), host_name varchar(60), heartbeat_time timestamp,"
    "  PRIMARY KEY (node_id, host_name));"
    "CREATE TABLE sym.sym_outgoing_batch (batch_id bigint, node_id varchar(50), status char(2),"
    "  sql_message text, last_update_time timestamp, PRIMARY KEY (batch_id, node_id));"
    "CREATE TABLE sym.sym_incoming_batch (batch_id bigint, node_id varchar(50), status char(2),"
    "  sql_message text, last_update_time timestamp, PRIMARY KEY (batch_id, node_id));"
    "INSERT INTO sym.sym_node SELECT lpad(g::text, 3, '0'), CASE WHEN g = 0 THEN 'server' ELSE 'store' END,"
    "  'mag' || g, CASE WHEN g % 7 = 3 THEN 0 ELSE 1 END, 'https://sync.exemple.dz/sync/mag' || g"
    "  FROM generate_series(0, 39) g;"
    "INSERT INTO sym.sym_node_identity VALUES ('001');"
    "INSERT INTO sym.sym_node_host SELECT node_id, 'srv', now() - interval '1 minute' FROM sym.sym_node;"
    "INSERT INTO sym.sym_outgoing_batch SELECT g, lpad((g % 40)::text, 3, '0'),"
    "  CASE WHEN g % 997 = 0 THEN 'ER' WHEN g > 199500 THEN 'NE' ELSE 'OK' END,"
    "  CASE WHEN g % 997 = 0 THEN 'erreur du lot ' || g END, now() - (200000 - g) * interval '1 second'"
    "  FROM generate_series(1, 200000) g;"
    "INSERT INTO sym.sym_incoming_batch SELECT g, '000', CASE WHEN g % 1999 = 0 THEN 'ER' ELSE 'OK' END,"
    "  CASE WHEN g % 1999 = 0 THEN 'rejet ' || g END, now() - (50000 - g) * interval '1 second'"
    "  FROM generate_series(1, 50000) g;"
    "ANALYZE;")};

// A tools folder with the stand-in tool answering a status that lists an engine for ABase (when
// asked), and the session pointed at it and at the dossier.
class TBancOutil {
public:
    // Builds the tool's folder and its canned reply first and changes the session last, so the
    // session never names a half-made folder. The object must outlive the windows that use the
    // session: the folder goes with it, while the settings stay.
    TBancOutil(const QString &ABase, bool AMoteur) {
        const QString bin = FDossier.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin + QStringLiteral("/reponses"));
        const QString outil = bin + QStringLiteral("/pgwarden");
        QFile::copy(QStringLiteral(VELMOR_SOURCE_DIR "/tests/admin/outils/pgwarden-factice"), outil);
        // setPermissions replaces the whole set of rights, so the execute right needed to start
        // the tool is given together with read and write.
        QFile::setPermissions(outil, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both %1 markers take the same lower-cased name: a dossier BANC gives the engine
        // "banc-main" on the database "banc".
        const QString moteur =
            QStringLiteral(
                "{\"engine\": \"%1-main\", \"dbName\": \"%1\", \"dbHost\": \"127.0.0.1\", \"dbPort\": "
                "5432, \"groupId\": \"server\", \"externalId\": \"main\", \"registrationUrl\": "
                "\"https://sync.exemple.dz/sync/main\", \"encryptedPassword\": true, "
                "\"securityDefiner\": true}")
                .arg(ABase.toLower());
        QFile f(bin + QStringLiteral("/reponses/sym_status"));
        f.open(QIODevice::WriteOnly);
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the
        // engine's text would not be taken for a marker. Without an engine, %2 becomes empty and
        // the list reads [], which is still valid JSON.
        f.write(QStringLiteral(
                    "0\n{\"delivered\": true, \"service\": \"VELMOR7-SymmetricDS\", \"state\": \"%1\", "
                    "\"owned\": true, \"hardened\": false, \"javaOk\": true, \"clientMode\": true, "
                    "\"disableAttach\": true, \"virtualAccountOk\": true, \"engines\": [%2]}\n")
                    .arg(AMoteur ? QStringLiteral("démarré") : QStringLiteral("non installé"),
                         AMoteur ? moteur : QString())
                    .toUtf8());
        // Flushes the buffered reply to disk before the session points at the folder.
        f.close();
        TInfoUserDossier *s = InfoUserDossier();
        s->SetBinPath(bin);
        s->SetLogPath(FDossier.filePath(QStringLiteral("Logs")));
        s->SetDossierDbPath(
            QStringLiteral("127.0.0.1:%1/%2").arg(qEnvironmentVariable("VELMOR_PGPORT"), ABase));
        s->SetNomDossier(ABase);
    }

private:
    // Deletes the folder and its contents when the object is destroyed.
    QTemporaryDir FDossier;
};

// Reads the first column of a count query as 32 bits. The callers cast count(*) to int because
// PostgreSQL returns it as a bigint.
int BancSymCompter(TKvPgDataBase &ADb, const QString &ASql) {
    auto q = TKvPgSql::CreateRead(&ADb, ASql);
    q->Execute();
    return q->AsInt32(0);
}

} // namespace

int main(int argc, char **argv) {
    const TDemoBanc demo = [](const QString &ABase, const QString &AQuoi) {
        const TBancOutil outil(ABase, AQuoi == QLatin1String("moteur"));
        return MontrerDemo(ABase, true,
                           [] { return TFoBase::Create<TFoKvSynchronisation>(nullptr, nullptr, false); });
    };
    return ExecuterBanc(
        argc, argv, demo, QStringLiteral("bench_synchronisation"), true,
        [](TKvPgDataBase &ADb) {
            // Declared before the window, so it is destroyed after it and the tool's folder exists
            // as long as the panel does.
            const TBancOutil outil(ADb.DatabaseName(), true);
            std::unique_ptr<TFoKvSynchronisation> w(
                TFoBase::Create<TFoKvSynchronisation>(nullptr, nullptr, false));
            TFrKvSynchronisation *f = w->Synchronisation();
            Timing rafraichir;
            // The same window is refreshed each time, so its construction stays out of the
            // measured time.
            for (int i = 0; i < 5; ++i)
                Chronometrer(rafraichir, [&] { f->btActualiserClick(); });
            // Must match the panel's wording to the character, since the texts are compared whole.
            // With this fill it ends up as 500, 200 and 25. Pending means any status but 'OK',
            // 'IG' and 'ER', so the 'NE' rows count here.
            const QString attendu =
                QStringLiteral("Sortants en attente : %1 | Erreurs sortantes : %2 | Erreurs entrantes : %3")
                    .arg(
                        BancSymCompter(ADb, QStringLiteral("select count(*)::int from sym.sym_outgoing_batch "
                                                           "where status not in ('OK', 'IG', 'ER')")))
                    .arg(
                        BancSymCompter(ADb, QStringLiteral("select count(*)::int from sym.sym_outgoing_batch "
                                                           "where status = 'ER'")))
                    .arg(
                        BancSymCompter(ADb, QStringLiteral("select count(*)::int from sym.sym_incoming_batch "
                                                           "where status = 'ER'")));
            // These sizes are literal text: change them along with the fill.
            std::printf("Panneau de synchronisation : 200 000 lots sortants, 50 000 entrants, 40 nœuds\n");
            std::printf("  actualisation       : %8.1f ms (processeur %8.1f ms, cible <= 1000 ms)\n",
                        rafraichir.wall, rafraichir.cpu);
            std::printf("  lots                : %s\n", qPrintable(f->edLots()->text()));
            // Checked before the time, so a fast refresh that shows wrong counts still fails.
            if (f->edLots()->text() != attendu) {
                std::printf("ÉCHEC : attendu %s\n", qPrintable(attendu));
                return 1;
            }
            // Only the wall time decides; the processor time is printed for information.
            return rafraichir.wall <= 1000.0 ? 0 : 1;
        },
        kBancSymRemplissage);
}
