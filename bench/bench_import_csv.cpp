// A spreadsheet import as a user runs one: 100,000 rows of three text cells written by the import
// engine with one insert request, against the same inserts by one prepared TKvPgSql in a plain
// loop in one transaction (target: time ratio <= 1.3). Best of 3 rounds, the sides taken in turn.
// Fails when a target is missed or when the two sides wrote different rows.
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"

#include <cstdio>

namespace {

constexpr int kLignes = 100000;
constexpr int kTours = 3;

// The sheet's cells, as text the way a sheet hands them over.
std::vector<std::vector<QVariant>> FeuilleBanc() {
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(kLignes);
    for (int i = 0; i < kLignes; ++i)
        rows.push_back({QString::number(i), QStringLiteral("Article numéro %1").arg(i),
                        QString::number(double(i % 1000) / 4, 'f', 2)});
    return rows;
}

QString EmpreinteBanc(TKvPgDataBase &db) {
    auto q = TKvPgSql::CreateRead(
        &db, QStringLiteral("SELECT count(*) || ' ' || sum(cle) || ' ' || sum(quantite) || "
                            "' ' || md5(string_agg(libelle, ',' ORDER BY cle)) FROM imp_banc"));
    q->Execute();
    return q->AsString(0, 0);
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, {}, QStringLiteral("bench_import_csv"), true, [](TKvPgDataBase &db) {
        db.ExecuteDirect(
            QStringLiteral("CREATE TABLE imp_banc (code serial PRIMARY KEY, cle integer, libelle text, "
                           "quantite double precision)"));
        const auto rows = FeuilleBanc();
        const QString insert =
            QStringLiteral("INSERT INTO imp_banc(cle, libelle, quantite) VALUES (:cle, :libelle, :quantite)");
        Timing moteur, boucle;
        QString empreinteMoteur, empreinteBoucle;
        auto vider = [&] { db.ExecuteDirect(QStringLiteral("TRUNCATE imp_banc")); };

        Tkv7ImporterCsv imp;
        imp.SetDatabase(&db);
        for (const char *champ : {"cle", "libelle", "quantite"})
            imp.Add(QStringLiteral("imp_banc"), QLatin1String(champ), UpdKinds({Upd_Insert}));

        const bool ok = EnAlternance(
            kTours,
            [&] {
                vider();
                int ecrites = 0;
                Chronometrer(moteur, [&] {
                    size_t next = 0;
                    ecrites = imp.ExecuterImport({0, 1, 2}, [&](std::vector<QVariant> &v) {
                        if (next >= rows.size())
                            return false;
                        v = rows[next++];
                        return true;
                    });
                });
                empreinteMoteur = EmpreinteBanc(db);
                return ecrites == kLignes;
            },
            [&] {
                vider();
                Chronometrer(boucle, [&] {
                    auto q = TKvPgSql::CreateWrite(&db, insert);
                    TKvPgTransaction tr(db);
                    for (const auto &r : rows) {
                        TKvPgParams &p = q->Params();
                        for (int i = 0; i < 3; ++i)
                            p[i]->SetValue(r[size_t(i)]);
                        q->Execute();
                    }
                    tr.Commit();
                });
                empreinteBoucle = EmpreinteBanc(db);
                return true;
            });
        const double ratio = moteur.wall / boucle.wall;
        std::printf("import of %d rows, one insert request (best of %d rounds; the machine may be loaded):\n"
                    "  engine      %8.0f ms wall  %8.0f ms cpu\n"
                    "  plain loop  %8.0f ms wall  %8.0f ms cpu\n"
                    "  ratio       %8.2f (target <= 1.3)\n",
                    kLignes, kTours, moteur.wall, moteur.cpu, boucle.wall, boucle.cpu, ratio);
        if (!ok || empreinteMoteur != empreinteBoucle) {
            std::printf("FAIL: the two sides wrote different rows (%s / %s)\n", qPrintable(empreinteMoteur),
                        qPrintable(empreinteBoucle));
            return 1;
        }
        if (ratio > 1.3) {
            std::printf("FAIL: ratio above 1.3\n");
            return 1;
        }
        std::printf("OK\n");
        return 0;
    });
}
