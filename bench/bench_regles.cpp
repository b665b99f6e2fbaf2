// What the dossier's saving rules (account movements, settlement, supplier links, stock, operations
// log, change notifications, and whatever else the dossier keeps in the saving transaction) cost,
// at realistic sizes, in a new dossier database:
// - saving a 1,000-line purchase invoice on a dossier of 2,000 third parties, 5,000 articles and
//   200,000 lines, in one transaction: the header, the lines in one statement (as the document
//   editor writes them), the header's total; against the same save with every rule of the
//   dossier's tables switched off. Target: ratio <= 1.5. The same save with one statement a line
//   (as a writer through the lines' view makes it) is printed beside, not judged.
// - the same save with every rule for a supplier with 1,000 earlier lines of the invoice's
//   articles and for one with 300,000: what the rules do must not grow with the supplier's
//   history. Target: ratio <= 1.2.
// - the full rebuild of what the rules keep (recalcul_compte, recalcul_tresorerie,
//   recalculartfour) over 1,000,000 document lines, against one INSERT ... SELECT of those lines
//   into a table of the same shape. Target: ratio <= 2.
// The dossier's rows are made by set-based statements with the rules off, then what the rules
// keep is built once by the full rebuild (and the stock by recalcul_stock): a bulk load through
// the rules would take long on a loaded machine and measure nothing of interest. A save timed with
// the rules off is removed, rules still off, before the next one. Each figure is the best wall
// time of 3 rounds, the two sides taking turns; the bench fails when a target is missed, when
// what the rules kept for the invoices saved with them (account movements and balances, supplier
// links, stock movements and current stock) differs from what the full rebuilds give, or when a
// second rebuild changes a figure. Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"

#include <QtCore/QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTiers = 2000;
constexpr int kArticles = 5000;
constexpr int kLignesFond = 200000;
constexpr int kLignesDocument = 1000;
constexpr int kLignesReconstruction = 1000000;
constexpr int kLignesParDocument = 10;
constexpr int kPetitHistorique = 1000;
constexpr int kGrandHistorique = 300000;

const char *const Schema =
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
    "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "insert into catfacture (id, categorie, typex) values "
    "('00000000-0000-7000-8003-000000000101', 'Facture', 1),"
    "('00000000-0000-7000-8003-000000000103', 'Règlement', 13),"
    "('00000000-0000-7000-8003-000000000301', 'Achat', 3);"
    "insert into catcomptecli (id, categorie) values ('00000000-0000-7000-800c-000000000001', 'Principal');"
    "insert into doccomptecli (codecat_id, catfact_id) values "
    "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000101'),"
    "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000103'),"
    "('00000000-0000-7000-800c-000000000001', '00000000-0000-7000-8003-000000000301');"
    "insert into client (id, typex, codeclient, raisonsociale) select "
    "('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, case when g % 4 = 0 then 2 else 1 end, "
    "'T' || g, 'Tiers ' || g from generate_series(1, %1) g;"
    "insert into article (id, typex, codearticle, designation) select "
    "('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, 1, 'A' || g, 'Article ' || g "
    "from generate_series(1, %2) g;";

// Documents of kLignesParDocument lines each: sales, purchases (from suppliers) and payments,
// every one of them through the rules as a bulk write.
QString Documents(int ALignes, const QString &APrefixe) {
    const int docs = ALignes / kLignesParDocument;
    return QStringLiteral(
               "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, "
               "ttc, "
               "montantpaye) select ('00000000-0000-7000-%1-' || lpad(g::text, 12, '0'))::uuid, "
               "case when g % 5 = 0 then 3 when g % 7 = 0 then 13 else 1 end, "
               "case when g % 5 = 0 then '00000000-0000-7000-8003-000000000301'::uuid when g % 7 = 0 then "
               "'00000000-0000-7000-8003-000000000103'::uuid else "
               "'00000000-0000-7000-8003-000000000101'::uuid end, "
               "'00000000-0000-7000-8000-000000002026', 'D%1-' || g, timestamp '2026-01-01' + (g % 360) * "
               "interval '1 day', ('00000000-0000-7000-8004-' || lpad((case when g % 5 = 0 then 4 * (1 + g % "
               "%3) "
               "else 1 + g % %4 end)::text, 12, '0'))::uuid, 1000 + g % 900, g % 300 from generate_series(1, "
               "%2) g;"
               "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, typex, codeperiode_id) "
               "select ('00000000-0000-7000-%1-' || lpad((1 + (g - 1) / %5)::text, 12, '0'))::uuid, "
               "('00000000-0000-7000-8002-' || lpad((1 + g % %6)::text, 12, '0'))::uuid, 1 + g % 9, 100 + g "
               "% 700, "
               "1, '00000000-0000-7000-8000-000000002026' from generate_series(1, %7) g;"
               "analyze facture; analyze listfacture; analyze comptemvt; analyze artfour;")
        .arg(APrefixe)
        .arg(docs)
        .arg(kTiers / 4 - 1)
        .arg(kTiers)
        .arg(kLignesParDocument)
        .arg(kArticles)
        .arg(ALignes);
}

// Purchases of ALignes lines of the supplier AFournisseur, 1,000 lines a document over the first
// kLignesDocument articles (those the saved invoices buy), dated before them.
QString Historique(const QString &AFournisseur, int ALignes, const QString &APrefixe) {
    const int docs = (ALignes + kLignesDocument - 1) / kLignesDocument;
    return QStringLiteral(
               "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, codecli_id, "
               "ttc) "
               "select ('00000000-0000-7000-%1-' || lpad(g::text, 12, '0'))::uuid, 3, "
               "'00000000-0000-7000-8003-000000000301', '00000000-0000-7000-8000-000000002026', 'H%1-' || g, "
               "timestamp '2026-01-01' + (g % 300) * interval '1 day', '%2', 1000 from generate_series(1, "
               "%3) g;"
               "insert into listfacture (codefact_id, codeart_id, quantite, prixuht, typex, codeperiode_id) "
               "select ('00000000-0000-7000-%1-' || lpad((1 + (g - 1) / %4)::text, 12, '0'))::uuid, "
               "('00000000-0000-7000-8002-' || lpad((1 + (g - 1) % %4)::text, 12, '0'))::uuid, 1 + g % 9, "
               "100 + g % 700, 3, '00000000-0000-7000-8000-000000002026' from generate_series(1, %5) g;"
               "analyze facture; analyze listfacture;")
        .arg(APrefixe, AFournisseur)
        .arg(docs)
        .arg(kLignesDocument)
        .arg(ALignes);
}

// Every rule of the dossier's tables on or off (the triggers the dossier made, not the system's).
void Regles(TKvPgDataBase &ADb, bool AActives) {
    ADb.ExecuteDirect(
        QStringLiteral("do $$ declare t regclass; begin for t in select distinct g.tgrelid::regclass "
                       "from pg_trigger g join pg_class c on c.oid = g.tgrelid where not tgisinternal and "
                       "c.relkind in ('r', 'p') loop execute format('alter table %s "
                       "%s trigger user', t, '%1'); end loop; end $$")
            .arg(AActives ? QStringLiteral("enable") : QStringLiteral("disable")));
    if (AActives) // the notifications also report replicated changes
        ADb.ExecuteDirect(QStringLiteral(
            "do $$ declare t record; begin for t in select g.tgrelid::regclass as r, "
            "tgname from pg_trigger g join pg_class c on c.oid = g.tgrelid where tgname like '%\\_maj\\__' "
            "and c.relkind in ('r', 'p') loop "
            "execute format('alter table %s enable always trigger %I', t.r, t.tgname); "
            "end loop; end $$"));
}

// One purchase invoice of kLignesDocument lines saved in one transaction: the header, the lines
// (in one statement when AEnUne, else one statement a line), the header's total; answers its id.
TGUID Enregistrer(TKvPgDataBase &ADb, int ARang, bool AEnUne,
                  const QString &AFournisseur = QStringLiteral("00000000-0000-7000-8004-000000000004")) {
    const TGUID id = TGUID::New();
    ADb.ExecuteDirect(QStringLiteral("begin"));
    auto h = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("insert into facture (id, typex, codecat_id, codeperiode_id, numfact, "
                             "datefact, codecli_id, ttc) values (:id, 3, "
                             "'00000000-0000-7000-8003-000000000301', "
                             "'00000000-0000-7000-8000-000000002026', :num, localtimestamp, "
                             ":fourn, 0)"));
    h->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    h->ParamByName(QStringLiteral("fourn"))->SetAsGuid(TextToGuid(AFournisseur));
    h->ParamByName(QStringLiteral("num"))->SetAsString(QStringLiteral("BENCH-%1").arg(ARang));
    h->Execute();
    if (AEnUne) {
        auto l = TKvPgSql::CreateWrite(
            &ADb,
            QStringLiteral("insert into listfacture (codefact_id, codeart_id, quantite, prixuht, typex, "
                           "codeperiode_id, datecreation) select :doc, ('00000000-0000-7000-8002-' || "
                           "lpad((1 + i % %1)::text, 12, '0'))::uuid, 1 + i % 5, 100 + i % 50, 3, "
                           "'00000000-0000-7000-8000-000000002026', now() "
                           "from generate_series(0, %2) i")
                .arg(kArticles)
                .arg(kLignesDocument - 1));
        l->ParamByName(QStringLiteral("doc"))->SetAsGuid(id);
        l->Execute();
    } else {
        auto l = TKvPgSql::CreateWrite(
            &ADb, QStringLiteral("insert into listfacture (codefact_id, codeart_id, quantite, "
                                 "prixuht, typex, codeperiode_id, datecreation) values (:doc, :art, :q, "
                                 ":pu, 3, '00000000-0000-7000-8000-000000002026', now())"));
        for (int i = 0; i < kLignesDocument; ++i) {
            l->ParamByName(QStringLiteral("doc"))->SetAsGuid(id);
            l->ParamByName(QStringLiteral("art"))
                ->SetAsGuid(TextToGuid(QStringLiteral("00000000-0000-7000-8002-%1")
                                           .arg(1 + i % kArticles, 12, 10, QLatin1Char('0'))));
            l->ParamByName(QStringLiteral("q"))->SetAsDouble(1 + i % 5);
            l->ParamByName(QStringLiteral("pu"))->SetAsDouble(100 + i % 50);
            l->Execute();
        }
    }
    auto t = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("update facture set ttc = (select sum(quantite * prixuht) "
                             "from listfacture where codefact_id = :id) where id = :id"));
    t->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    t->Execute();
    ADb.ExecuteDirect(QStringLiteral("commit"));
    return id;
}

// Removes a document and its lines, whatever the rules would do of it (they are off).
void Retirer(TKvPgDataBase &ADb, const TGUID &ADoc) {
    for (const char *sql :
         {"delete from listfacture where codefact_id = :id", "delete from facture where id = :id"}) {
        auto q = TKvPgSql::CreateWrite(&ADb, QString::fromLatin1(sql));
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(ADoc);
        q->Execute();
    }
}

QString Valeur(TKvPgDataBase &ADb, const QString &ASql) {
    auto q = TKvPgSql::CreateRead(&ADb, ASql);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

// What the rules keep, as one text: the account movements and balances, the supplier links, the
// stock movements of the lines and the current stock.
QString Figures(TKvPgDataBase &ADb) {
    return Valeur(
        ADb,
        QStringLiteral("select md5(string_agg(x, ',' order by x)) from ("
                       "select concat_ws(' ', codefact_id, codecli_id, catcompte_id, isrep, debit, "
                       "credit, montantpaye) x from comptemvt union all "
                       "select concat_ws(' ', codecli_id, codeperiode_id, catcompte_id, isrep, "
                       "round(solde::numeric, 2)) from soldeactuel union all "
                       "select concat_ws(' ', codeart_id, codecli_id, puachat, datepuachat) "
                       "from artfour where datesuppression is null union all "
                       "select concat_ws(' ', codelistfact_id, catstock_id, mag_id, codeart_id, datemvt, "
                       "quantite, prixunit, round(coutunit::numeric, 6)) from mvtstockart union all "
                       "select concat_ws(' ', codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, "
                       "mag_id, derdate, round(stfinal::numeric, 6), round(cump::numeric, 6), puachat, "
                       "round(cuachat::numeric, 6), nbmvt) from stockactuel) s"));
}

bool Rapporter(const char *AQuoi, const Timing &ARegles, const Timing &ARef, double ACible) {
    const double r = ARegles.wall / ARef.wall;
    const bool ok = r <= ACible;
    std::printf("  %-58s %9.1f ms  against %9.1f ms  ratio %.2f (target <= %.1f) %s\n", AQuoi, ARegles.wall,
                ARef.wall, r, ACible, ok ? "met" : "MISSED");
    return ok;
}

// What the rules keep, built from the documents by the full rebuild (the stock by its own).
void Reconstruire(TKvPgDataBase &ADb) {
    ADb.ExecuteDirect(QStringLiteral("call recalcul_compte(null); call recalcul_tresorerie(null); "
                                     "select recalculartfour()"));
}

double Secondes(const std::function<void()> &AEtape) {
    QElapsedTimer t;
    t.start();
    AEtape();
    return double(t.elapsed()) / 1000;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, {}, QStringLiteral("bench_regles"), true, [](TKvPgDataBase &db) {
        bool atteint = true;
        std::setvbuf(stdout, nullptr, _IOLBF, 0); // each step shows as it ends
        std::printf("making %d third parties, %d articles and %d lines, rules off...", kTiers, kArticles,
                    kLignesFond);
        std::fflush(stdout);
        Regles(db, false);
        double s = Secondes([&] {
            db.ExecuteDirect(QString::fromUtf8(Schema).arg(kTiers).arg(kArticles));
            db.ExecuteDirect(Documents(kLignesFond, QStringLiteral("8005")));
        });
        std::printf(" %.1f s\n", s);
        Regles(db, true);
        s = Secondes([&] {
            Reconstruire(db);
            db.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
        });
        std::printf("what the rules keep, built by the full rebuild: %.1f s\n", s);

        const char *const formes[] = {"the lines in one statement (the editor)", "one statement a line"};
        Timing avec[2], sans[2];
        int rang = 0;
        for (int round = 0; round < 3; ++round)
            for (int forme = 0; forme < 2; ++forme) {
                const bool enUne = forme == 0;
                auto horsRegles = [&] {
                    Regles(db, false);
                    TGUID doc;
                    Chronometrer(sans[forme], [&] { doc = Enregistrer(db, rang++, enUne); });
                    Retirer(db, doc);
                    Regles(db, true);
                };
                auto avecRegles = [&] { Chronometrer(avec[forme], [&] { Enregistrer(db, rang++, enUne); }); };
                if (round % 2 == 0) {
                    horsRegles();
                    avecRegles();
                } else {
                    avecRegles();
                    horsRegles();
                }
            }
        std::printf("saving a purchase invoice of %d lines:\n", kLignesDocument);
        for (int forme = 0; forme < 2; ++forme) {
            const double r = avec[forme].wall / sans[forme].wall;
            std::printf("  %-42s with every rule %9.1f ms, rules off %9.1f ms, ratio %.2f%s\n", formes[forme],
                        avec[forme].wall, sans[forme].wall, r,
                        forme == 0 ? (r <= 1.5 ? " (target <= 1.5) met" : " (target <= 1.5) MISSED") : "");
        }
        atteint = avec[0].wall / sans[0].wall <= 1.5 && atteint;

        // The same save for a supplier of kPetitHistorique earlier lines and for one of
        // kGrandHistorique (purchases of the invoice's articles, written with the rules off and
        // followed by the rebuild), in turn: what the rules do must not grow with the history.
        std::printf("making the histories of two suppliers (%d and %d lines), rules off...", kPetitHistorique,
                    kGrandHistorique);
        std::fflush(stdout);
        const QString petit = QStringLiteral("00000000-0000-7000-8004-000000000008"),
                      grand = QStringLiteral("00000000-0000-7000-8004-000000000012");
        Regles(db, false);
        s = Secondes([&] {
            db.ExecuteDirect(Historique(petit, kPetitHistorique, QStringLiteral("8007")) +
                             Historique(grand, kGrandHistorique, QStringLiteral("8008")));
        });
        Regles(db, true);
        s += Secondes([&] {
            Reconstruire(db);
            db.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
        });
        std::printf(" %.1f s with the rebuild\n", s);
        Timing petitHist, grandHist;
        for (int round = 0; round < 3; ++round) {
            auto chez = [&](const QString &AFournisseur, Timing &ATemps) {
                Chronometrer(ATemps, [&] { Enregistrer(db, rang++, true, AFournisseur); });
            };
            if (round % 2 == 0) {
                chez(petit, petitHist);
                chez(grand, grandHist);
            } else {
                chez(grand, grandHist);
                chez(petit, petitHist);
            }
        }
        atteint =
            Rapporter("with every rule: long history / short history", grandHist, petitHist, 1.2) && atteint;

        const QString parLesRegles = Figures(db);
        Reconstruire(db);
        db.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
        const bool accord = Figures(db) == parLesRegles;
        std::printf("  what the rules kept for the saved invoices is what the full rebuild gives: %s\n",
                    accord ? "yes" : "NO");

        std::printf("making %d more lines, rules off...", kLignesReconstruction - kLignesFond);
        std::fflush(stdout);
        Regles(db, false);
        s = Secondes([&] {
            db.ExecuteDirect(Documents(kLignesReconstruction - kLignesFond, QStringLiteral("8006")));
        });
        Regles(db, true);
        s += Secondes([&] { Reconstruire(db); });
        std::printf(" %.1f s with their first rebuild\n", s);
        const int lignes = Valeur(db, QStringLiteral("select count(*) from listfacture")).toInt();
        const QString gardees = Figures(db);
        db.ExecuteDirect(QStringLiteral("create table copie_lignes (like listfacture)"));
        Timing reconstruction, copie;
        for (int round = 0; round < 3; ++round) {
            auto copier = [&] {
                db.ExecuteDirect(QStringLiteral("truncate copie_lignes"));
                Chronometrer(copie, [&] {
                    db.ExecuteDirect(QStringLiteral("insert into copie_lignes select * from listfacture"));
                });
            };
            auto reconstruire = [&] { Chronometrer(reconstruction, [&] { Reconstruire(db); }); };
            if (round % 2 == 0) {
                copier();
                reconstruire();
            } else {
                reconstruire();
                copier();
            }
        }
        const bool memes = Figures(db) == gardees;
        std::printf("full rebuild over %d lines:\n", lignes);
        atteint =
            Rapporter("rebuild / INSERT ... SELECT of the lines", reconstruction, copie, 2.0) && atteint;
        std::printf("  a second rebuild changes no figure: %s\n", memes ? "yes" : "NO");
        return atteint && accord && memes ? 0 : 1;
    });
}
