// What the dossier's saving rules (account movements, settlement, supplier links, operations log,
// change notifications, and whatever else the dossier keeps in the saving transaction) cost, at
// realistic sizes, in a new dossier database:
// - saving a 1,000-line purchase invoice (header, then one statement per line, in one
//   transaction) on a dossier of 2,000 third parties, 5,000 articles and 200,000 lines, against
//   the same save with every rule of the dossier's tables switched off. Target: ratio <= 1.5.
// - the full rebuild of what the rules keep (recalcul_compte, recalcul_tresorerie,
//   recalculartfour) over 1,000,000 document lines, against one INSERT ... SELECT of those lines
//   into a table of the same shape. Target: ratio <= 2.
// Each figure is the best wall time of 3 rounds; the bench fails when a target is missed or when
// the rebuild changes a figure the rules kept. Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"

#include <cstdio>

namespace {

constexpr int kTiers = 2000;
constexpr int kArticles = 5000;
constexpr int kLignesFond = 200000;
constexpr int kLignesDocument = 1000;
constexpr int kLignesReconstruction = 1000000;
constexpr int kLignesParDocument = 10;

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

// Every rule of the dossier's tables on or off (the triggers the dossier made, not the system's).
void Regles(TKvPgDataBase &ADb, bool AActives) {
    ADb.ExecuteDirect(
        QStringLiteral("do $$ declare t regclass; begin for t in select distinct tgrelid::regclass "
                       "from pg_trigger where not tgisinternal loop execute format('alter table %s "
                       "%s trigger user', t, '%1'); end loop; end $$")
            .arg(AActives ? QStringLiteral("enable") : QStringLiteral("disable")));
    if (AActives) // the notifications also report replicated changes
        ADb.ExecuteDirect(
            QStringLiteral("do $$ declare t record; begin for t in select tgrelid::regclass as r, "
                           "tgname from pg_trigger where tgname like '%\\_maj\\__' loop "
                           "execute format('alter table %s enable always trigger %I', t.r, t.tgname); "
                           "end loop; end $$"));
}

// One purchase invoice of kLignesDocument lines saved as the program saves it: the header, then
// each line, in one transaction; answers its id.
TGUID Enregistrer(TKvPgDataBase &ADb, int ARang) {
    const TGUID id = TGUID::New();
    ADb.ExecuteDirect(QStringLiteral("begin"));
    auto h = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("insert into facture (id, typex, codecat_id, codeperiode_id, numfact, "
                             "datefact, codecli_id, ttc) values (:id, 3, "
                             "'00000000-0000-7000-8003-000000000301', "
                             "'00000000-0000-7000-8000-000000002026', :num, localtimestamp, "
                             "'00000000-0000-7000-8004-000000000004', 0)"));
    h->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    h->ParamByName(QStringLiteral("num"))->SetAsString(QStringLiteral("BENCH-%1").arg(ARang));
    h->Execute();
    auto l = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("insert into listfacture (codefact_id, codeart_id, quantite, "
                             "prixuht, typex, codeperiode_id) values (:doc, :art, :q, "
                             ":pu, 3, '00000000-0000-7000-8000-000000002026')"));
    for (int i = 0; i < kLignesDocument; ++i) {
        l->ParamByName(QStringLiteral("doc"))->SetAsGuid(id);
        l->ParamByName(QStringLiteral("art"))
            ->SetAsGuid(TextToGuid(QStringLiteral("00000000-0000-7000-8002-%1")
                                       .arg(1 + i % kArticles, 12, 10, QLatin1Char('0'))));
        l->ParamByName(QStringLiteral("q"))->SetAsDouble(1 + i % 5);
        l->ParamByName(QStringLiteral("pu"))->SetAsDouble(100 + i % 50);
        l->Execute();
    }
    auto t = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("update facture set ttc = (select sum(quantite * prixuht) "
                             "from listfacture where codefact_id = :id) where id = :id"));
    t->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    t->Execute();
    ADb.ExecuteDirect(QStringLiteral("commit"));
    return id;
}

QString Valeur(TKvPgDataBase &ADb, const QString &ASql) {
    auto q = TKvPgSql::CreateRead(&ADb, ASql);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

// What the rules keep, as one text: the account movements and balances, the supplier links.
QString Figures(TKvPgDataBase &ADb) {
    return Valeur(ADb,
                  QStringLiteral("select md5(string_agg(x, ',' order by x)) from ("
                                 "select concat_ws(' ', codefact_id, codecli_id, catcompte_id, isrep, debit, "
                                 "credit, montantpaye) x from comptemvt union all "
                                 "select concat_ws(' ', codecli_id, codeperiode_id, catcompte_id, isrep, "
                                 "round(solde::numeric, 2)) from soldeactuel union all "
                                 "select concat_ws(' ', codeart_id, codecli_id, puachat, datepuachat) "
                                 "from artfour where datesuppression is null) s"));
}

bool Rapporter(const char *AQuoi, const Timing &ARegles, const Timing &ARef, double ACible) {
    const double r = ARegles.wall / ARef.wall;
    const bool ok = r <= ACible;
    std::printf("  %-58s %9.1f ms  against %9.1f ms  ratio %.2f (target <= %.1f) %s\n", AQuoi, ARegles.wall,
                ARef.wall, r, ACible, ok ? "met" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(argc, argv, {}, QStringLiteral("bench_regles"), true, [](TKvPgDataBase &db) {
        bool atteint = true;
        std::printf("making %d third parties, %d articles and %d lines...\n", kTiers, kArticles, kLignesFond);
        db.ExecuteDirect(QString::fromUtf8(Schema).arg(kTiers).arg(kArticles));
        db.ExecuteDirect(Documents(kLignesFond, QStringLiteral("8005")));

        Timing avec, sans;
        for (int round = 0; round < 3; ++round) {
            Regles(db, false);
            Chronometrer(sans, [&] { Enregistrer(db, 2 * round); });
            Regles(db, true);
            Chronometrer(avec, [&] { Enregistrer(db, 2 * round + 1); });
        }
        std::printf("saving a purchase invoice of %d lines:\n", kLignesDocument);
        atteint = Rapporter("with every rule / with the rules off", avec, sans, 1.5) && atteint;

        std::printf("making %d more lines...\n", kLignesReconstruction - kLignesFond);
        db.ExecuteDirect(Documents(kLignesReconstruction - kLignesFond, QStringLiteral("8006")));
        const int lignes = Valeur(db, QStringLiteral("select count(*) from listfacture")).toInt();
        const QString gardees = Figures(db);
        db.ExecuteDirect(QStringLiteral("create table copie_lignes (like listfacture)"));
        Timing reconstruction, copie;
        for (int round = 0; round < 3; ++round) {
            db.ExecuteDirect(QStringLiteral("truncate copie_lignes"));
            Chronometrer(copie, [&] {
                db.ExecuteDirect(QStringLiteral("insert into copie_lignes select * from listfacture"));
            });
            Chronometrer(reconstruction, [&] {
                db.ExecuteDirect(QStringLiteral("call recalcul_compte(null); call recalcul_tresorerie(null); "
                                                "select recalculartfour()"));
            });
        }
        const bool memes = Figures(db) == gardees;
        std::printf("full rebuild over %d lines:\n", lignes);
        atteint =
            Rapporter("rebuild / INSERT ... SELECT of the lines", reconstruction, copie, 2.0) && atteint;
        std::printf("  the rebuild gives what the rules kept: %s\n", memes ? "yes" : "NO");
        return atteint && memes ? 0 : 1;
    });
}
