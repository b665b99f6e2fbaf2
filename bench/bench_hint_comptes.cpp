// The account cards a user hovers over, at the size of a full chart: 100,000 cards over a cache
// of 20,000 accounts (target <= 1 s), and the load of that cache against reading the same rows
// with TKvPgSql (target: time ratio <= 1.5). Best of 5 rounds, the two sides of the load taken in
// turn. Fails when a target is missed or when the cards differ from what the rows say.
// Needs the private cluster's variables (scripts/pg-local env DIR).

#include "accounting/HintComptes.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"

#include <cstdio>

namespace {

constexpr int kComptes = 20000;
constexpr int kCartes = 100000;

// 20,000 accounts under 7 classes and 70 two-digit accounts, one in ten documented at length,
// one in twenty inactive, a parent for every one.
void RemplirComptes(TKvPgDataBase &db) {
    db.ExecuteDirect(
        QStringLiteral(
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, actif, estauxiliaire, "
            " estlettrable, estrapprochable, estanalytique, documentation) "
            "SELECT c::text, 'Classe ' || c, c, 'A', NULL, true, false, false, false, false, NULL "
            "FROM generate_series(1, 7) c;"
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp) "
            "SELECT c::text || d::text, 'Compte ' || c || d, c, 'P', c::text "
            "FROM generate_series(1, 7) c, generate_series(0, 9) d;"
            "INSERT INTO comptacomptes (cpnumero, libcompte, classe, nature, parentcp, actif, estauxiliaire, "
            " estlettrable, estrapprochable, estanalytique, documentation) "
            "SELECT p || lpad(g::text, 5, '0'), 'Sous-compte ' || g || ' du compte ' || p, left(p, 1)::int, "
            " (ARRAY['A','P','C','R','T'])[1 + g % 5], p, g % 20 <> 0, g % 3 = 0, g % 4 = 0, g % 7 = 0, g % "
            "2 = 0, "
            " CASE WHEN g % 10 = 0 THEN repeat('Ce compte enregistre les opérations courantes de la section. "
            "', 4) "
            "      || E'\\n\\nVoir la procédure de clôture.' END "
            "FROM generate_series(1, %1) g, LATERAL (SELECT ((1 + g % 7) * 10 + g % 10)::text AS p) x;"
            "ANALYZE comptacomptes;")
            .arg(kComptes - 77));
}

const QString SqlComptes = QStringLiteral(
    "SELECT cpnumero, libcompte, classe, nature, COALESCE(parentcp, ''), actif IS TRUE, estauxiliaire IS "
    "TRUE, "
    "estlettrable IS TRUE, estrapprochable IS TRUE, COALESCE(documentation, ''), estanalytique IS TRUE "
    "FROM comptacomptes ORDER BY cpnumero");

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, {}, QStringLiteral("bench_hint_comptes"), true, [](TKvPgDataBase &db) {
        std::printf("making %d accounts...\n", kComptes);
        RemplirComptes(db);
        int64_t temps = 0;
        TComptaHintComptes::DefinirHorloge([&temps] { return temps; });

        // The bare read: every column of every row as the cache reads them.
        QStringList numeros;
        Timing nu, chargement;
        auto lireNu = [&] {
            Chronometrer(nu, [&] {
                auto q = TKvPgSql::CreateRead(&db, SqlComptes);
                q->Execute();
                QStringList lus;
                lus.reserve(q->RecordCount());
                for (; !q->Eof(); q->Next()) {
                    lus << q->AsString(0).trimmed();
                    (void)q->AsString(1);
                    (void)(q->AsIsNull(2) ? 0 : q->AsInt32(2));
                    (void)q->AsString(3).trimmed();
                    (void)q->AsString(4).trimmed();
                    for (int b : {5, 6, 7, 8, 10})
                        (void)q->AsBoolean(b);
                    (void)q->AsString(9).trimmed();
                }
                numeros = lus;
            });
            return true;
        };
        auto charger = [&] {
            TComptaHintComptes::Invalider();
            Chronometrer(chargement, [&] { TComptaHintComptes::Texte(QStringLiteral("1")); });
            return true;
        };
        EnAlternance(5, lireNu, charger);
        if (numeros.size() != kComptes) {
            std::printf("FAIL: %d accounts read, %d expected\n", int(numeros.size()), kComptes);
            return 1;
        }

        // 100,000 cards, every account in turn, each checked against its own number.
        Timing cartes;
        qsizetype caracteres = 0;
        bool justes = true;
        for (int round = 0; round < 5; ++round) {
            caracteres = 0;
            Chronometrer(cartes, [&] {
                for (int i = 0; i < kCartes; ++i) {
                    const QString &numero = numeros[i % numeros.size()];
                    const QString carte = TComptaHintComptes::Texte(numero);
                    caracteres += carte.size();
                    if (!carte.startsWith(numero + QStringLiteral(" — ")) ||
                        carte.contains(QStringLiteral("absent")))
                        justes = false;
                }
            });
        }
        const QString exemple = TComptaHintComptes::Texte(QStringLiteral("4000010"));
        std::printf("card of 4000010:\n%s\n\n",
                    qPrintable(QString(exemple).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));

        const double ratio = chargement.wall / std::max(nu.wall, 1e-9);
        std::printf(
            "load of %d accounts: %.1f ms wall, %.1f ms cpu; bare TKvPgSql read: %.1f ms wall, %.1f ms cpu; "
            "ratio %.2f (target <= 1.5)\n",
            kComptes, chargement.wall, chargement.cpu, nu.wall, nu.cpu, ratio);
        std::printf("%d cards: %.1f ms wall, %.1f ms cpu, %lld characters (target <= 1000 ms)\n", kCartes,
                    cartes.wall, cartes.cpu, static_cast<long long>(caracteres));
        bool atteint = justes;
        if (!justes)
            std::printf("FAIL: a card does not name its account\n");
        if (ratio > 1.5) {
            std::printf("FAIL: the load is %.2f times the bare read\n", ratio);
            atteint = false;
        }
        if (cartes.wall > 1000) {
            std::printf("FAIL: %d cards take %.1f ms\n", kCartes, cartes.wall);
            atteint = false;
        }
        TComptaHintComptes::DefinirHorloge({});
        return atteint ? 0 : 1;
    });
}
