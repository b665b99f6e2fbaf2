// What the dossier's saving rules (account movements, settlement, supplier links, stock, operations
// log, change notifications, and whatever else the dossier keeps in the saving transaction) cost,
// at realistic sizes, in a new dossier database, the saves made as the dossier's user:
// - saving a 1,000-line purchase invoice on a dossier of 2,000 third parties, 5,000 articles and
//   200,000 lines, in one transaction: the header, the lines in one statement (as the document
//   editor writes them), the header's total; against a hand-written set-based save of the same
//   rows with every rule switched off: the same three statements, then one statement each for
//   the stock movements with the current stock, the supplier prices, and the account movement
//   with the balance. Target: ratio <= 1.5. The same save with the rules off (the lines alone)
//   and with one statement a line (as a writer through the lines' view makes it) are printed
//   beside, not judged. Both sides start from the same dossier (each save is taken back, off the
//   clock, and the figures it changed put back as they were) and save the same document with the
//   same line keys: the bench fails when their lines, stock movements, current stock, supplier
//   prices, account movement or balance differ.
// - the same save with every rule for a supplier with 1,000 earlier lines of the invoice's
//   articles and for one with 300,000: what the rules do must not grow with the supplier's
//   history. Target: ratio <= 1.2.
// - the full rebuild of what the rules keep (recalcul_compte, recalcul_tresorerie,
//   recalculartfour) over 1,000,000 document lines, against one INSERT ... SELECT of those lines
//   into a table of the same shape. Target: ratio <= 2.
// The dossier's rows are made by set-based statements with the rules off, then what the rules
// keep is built once by the full rebuild (and the stock by recalcul_stock): a bulk load through
// the rules would take long on a loaded machine and measure nothing of interest. Switching the
// rules makes the server plan the tables' statements again: after each switch, a 10-line save
// of the side that follows makes its plans, as a user's earlier saves have them made. Each figure
// is the best wall time of the rounds, the two sides taking turns at going first; the bench also
// fails when what the rules kept for the invoices saved with them (account movements and
// balances, supplier links, stock movements and current stock) differs from what the full
// rebuilds give, or when a second rebuild changes a figure.
// Usage: bench_regles [ROUNDS] [LONG_HISTORY_LINES] [REBUILD_LINES] (5, 300000 and 1000000 by
// default), with the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"

#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

// The user triggers that fire always (the notifications, the lines' checks), put back so once
// every rule is switched on again.
QString Toujours(TKvPgDataBase &ADb);

// Every rule of the dossier's tables on or off (the triggers the dossier made, not the system's).
void Regles(TKvPgDataBase &ADb, bool AActives, const QString &AToujours) {
    ADb.ExecuteDirect(
        QStringLiteral("do $$ declare t regclass; begin for t in select distinct g.tgrelid::regclass "
                       "from pg_trigger g join pg_class c on c.oid = g.tgrelid where not tgisinternal and "
                       "c.relkind in ('r', 'p') loop execute format('alter table %s "
                       "%s trigger user', t, '%1'); end loop; end $$")
            .arg(AActives ? QStringLiteral("enable") : QStringLiteral("disable")));
    if (AActives && !AToujours.isEmpty())
        ADb.ExecuteDirect(AToujours);
}

// How a save writes its lines and what the rules would keep.
enum class TForme {
    EnUne,    // the lines in one statement (the editor)
    ParLigne, // one statement a line
    Ecrite,   // the lines in one statement, then what the rules keep written by hand, set-based
};

// One purchase invoice: its key, number, supplier, date and number of lines.
struct TPiece {
    TGUID Id = TGUID::New();
    QString Numero;
    QString Fournisseur = QStringLiteral("00000000-0000-7000-8004-000000000004");
    QString Date = QStringLiteral("2026-12-28 10:00:00");
    int Lignes = kLignesDocument;
};

// What the rules keep for a purchase, written by hand for this one, set-based, the rules off:
// the stock movements of its lines with the current stock of their keys (the store's and all
// stores'), the supplier's prices of its articles, its account movement with the balance.
QString EcritureManuelle(const QString &ADoc) {
    return QStringLiteral(
               "with k as ("
               "select f.id, f.codeperiode_id, f.mag_id, f.datefact, coalesce("
               "(select d.codecat_id from docstock d where d.catfact_id = f.codecat_id order by d.id limit "
               "1), "
               "(select c.id from catstock c order by c.categorie, c.id limit 1)) as catstock_id "
               "from facture f where f.id = '%1'), "
               "mv as (insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, "
               "codemark_id, "
               "lot_id, codelistfact_id, datemvt, quantite, prixunit, coutunit, achat) "
               "select k.catstock_id, k.codeperiode_id, coalesce(l.mag_id, k.mag_id), l.codeart_id, "
               "l.codemark_id, l.lot_id, l.id, k.datefact, q.q, coalesce(l.prixuht, 0), "
               "coalesce(nullif(l.cuadinar, 0), (coalesce(l.montantht, 0) + coalesce(l.montantcharge, 0) "
               "+ coalesce(l.chargeglobale, 0)) / nullif(q.q, 0), 0), true "
               "from k join listfacture l on l.codefact_id = k.id and l.datesuppression is null "
               "join article a on a.id = l.codeart_id "
               "cross join lateral (select coalesce(l.quantite, 0) + coalesce(l.quantgratuite, 0) as q) q "
               "where q.q <> 0 and a.typex = any (array(select t.typex from typeoperart t where "
               "t.stockable)) "
               "returning *), "
               "m as (select mv.codeperiode_id, mv.catstock_id, mv.codeart_id, "
               "coalesce(mv.codemark_id, '00000000-0000-0000-0000-000000000000') as codemark_id, "
               "coalesce(mv.lot_id, '00000000-0000-0000-0000-000000000000') as lot_id, s.mag_id, "
               "max(mv.datemvt) as derdate, sum(mv.quantite) as dq, "
               "coalesce(sum(mv.quantite) filter (where mv.quantite > 0), 0) as dqe, "
               "coalesce(sum(mv.quantite * mv.coutunit) filter (where mv.quantite > 0), 0) as dve, "
               "count(*)::integer as dn, "
               "(array_agg(mv.prixunit order by mv.codelistfact_id desc) filter (where mv.quantite > 0))[1] "
               "as pu, "
               "(array_agg(mv.coutunit order by mv.codelistfact_id desc) filter (where mv.quantite > 0))[1] "
               "as cu "
               "from mv cross join lateral (select mv.mag_id where mv.mag_id is not null union all "
               "select '00000000-0000-0000-0000-000000000000'::uuid) s(mag_id) "
               "group by 1, 2, 3, 4, 5, 6), "
               "maj as (update stockactuel s set stfinal = s.stfinal + m.dq, qentree = s.qentree + m.dqe, "
               "ventree = s.ventree + m.dve, nbmvt = s.nbmvt + m.dn, "
               "cump = coalesce((s.ventree + m.dve) / nullif(s.qentree + m.dqe, 0), 0), "
               "valfinal = (s.stfinal + m.dq) * coalesce((s.ventree + m.dve) / nullif(s.qentree + m.dqe, 0), "
               "0), "
               "puachat = coalesce(m.pu, s.puachat), cuachat = coalesce(m.cu, s.cuachat), "
               "derdate = greatest(s.derdate, m.derdate) from m "
               "where s.codeart_id = m.codeart_id and s.codeperiode_id is not distinct from m.codeperiode_id "
               "and s.codecat_id is not distinct from m.catstock_id and s.codemark_id = m.codemark_id "
               "and s.lot_id = m.lot_id and s.mag_id = m.mag_id "
               "returning s.codeart_id, s.mag_id, s.codemark_id, s.lot_id) "
               "insert into stockactuel (codeperiode_id, codecat_id, codeart_id, codemark_id, lot_id, "
               "mag_id, "
               "derdate, stfinal, qentree, ventree, nbmvt, cump, valfinal, puachat, cuachat) "
               "select m.codeperiode_id, m.catstock_id, m.codeart_id, m.codemark_id, m.lot_id, m.mag_id, "
               "m.derdate, m.dq, m.dqe, m.dve, m.dn, coalesce(m.dve / nullif(m.dqe, 0), 0), "
               "m.dq * coalesce(m.dve / nullif(m.dqe, 0), 0), coalesce(m.pu, 0), coalesce(m.cu, 0) from m "
               "where not exists (select 1 from maj x where x.codeart_id = m.codeart_id and x.mag_id = "
               "m.mag_id "
               "and x.codemark_id = m.codemark_id and x.lot_id = m.lot_id);"
               "with d as (select distinct on (l.codeart_id) l.codeart_id, f.codecli_id, "
               "l.prixuht::double precision as pu, f.datefact "
               "from facture f join listfacture l on l.codefact_id = f.id and l.datesuppression is null "
               "where f.id = '%1' and l.codeart_id is not null order by l.codeart_id, l.id desc), "
               "maj as (update artfour a set puachat = d.pu, datepuachat = d.datefact, datemodif = now() "
               "from d "
               "where a.codeart_id = d.codeart_id and a.codecli_id = d.codecli_id and a.datesuppression is "
               "null "
               "and (a.puachat, a.datepuachat) is distinct from (d.pu, d.datefact) returning a.id) "
               "insert into artfour (codeart_id, codecli_id, puachat, datepuachat) "
               "select d.codeart_id, d.codecli_id, d.pu, d.datefact from d where not exists (select 1 from "
               "artfour a where a.codeart_id = d.codeart_id and a.codecli_id = d.codecli_id "
               "and a.datesuppression is null);"
               "with m as (insert into comptemvt (codefact_id, codecli_id, codeperiode_id, catcompte_id, "
               "isrep, "
               "datemvt, debit, credit, montantpaye) "
               "select f.id, f.codecli_id, f.codeperiode_id, r.catcompte_id, false, f.datefact, "
               "greatest(f.montantpaye - f.ttc, 0), greatest(f.ttc - f.montantpaye, 0), -f.montantpaye "
               "from facture f join velmor_runtime.regles_compte r on r.catfact_id = f.codecat_id "
               "where f.id = '%1' returning *) "
               "insert into soldeactuel as s (codecli_id, codeperiode_id, catcompte_id, isrep, solde, "
               "datemvt) "
               "select m.codecli_id, m.codeperiode_id, m.catcompte_id, m.isrep, m.debit - m.credit, "
               "m.datemvt "
               "from m on conflict (codecli_id, codeperiode_id, catcompte_id, isrep) do update "
               "set solde = s.solde + excluded.solde, datemvt = greatest(s.datemvt, excluded.datemvt)")
        .arg(ADoc);
}

// One purchase invoice saved in one transaction: the header, the lines (in one statement, keyed
// from the document's key, or one statement a line), the header's total, and for TForme::Ecrite
// what the rules keep, written by hand.
void Enregistrer(TKvPgDataBase &ADb, const TPiece &APiece, TForme AForme) {
    ADb.ExecuteDirect(QStringLiteral("begin"));
    auto h = TKvPgSql::CreateWrite(
        &ADb, QStringLiteral("insert into facture (id, typex, codecat_id, codeperiode_id, numfact, "
                             "datefact, codecli_id, ttc) values (:id, 3, "
                             "'00000000-0000-7000-8003-000000000301', "
                             "'00000000-0000-7000-8000-000000002026', :num, timestamp '%1', "
                             ":fourn, 0)")
                  .arg(APiece.Date));
    h->ParamByName(QStringLiteral("id"))->SetAsGuid(APiece.Id);
    h->ParamByName(QStringLiteral("fourn"))->SetAsGuid(TextToGuid(APiece.Fournisseur));
    h->ParamByName(QStringLiteral("num"))->SetAsString(APiece.Numero);
    h->Execute();
    if (AForme != TForme::ParLigne) {
        auto l = TKvPgSql::CreateWrite(
            &ADb, QStringLiteral(
                      "insert into listfacture (id, codefact_id, codeart_id, quantite, prixuht, typex, "
                      "codeperiode_id, datecreation) select md5(CAST(:doc AS uuid)::text || '-' || i)::uuid, "
                      "CAST(:doc AS uuid), "
                      "('00000000-0000-7000-8002-' || lpad((1 + i % %1)::text, 12, '0'))::uuid, 1 + i % 5, "
                      "100 + i % 50, 3, '00000000-0000-7000-8000-000000002026', now() "
                      "from generate_series(0, %2) i")
                      .arg(kArticles)
                      .arg(APiece.Lignes - 1));
        l->ParamByName(QStringLiteral("doc"))->SetAsGuid(APiece.Id);
        l->Execute();
    } else {
        auto l = TKvPgSql::CreateWrite(
            &ADb, QStringLiteral("insert into listfacture (codefact_id, codeart_id, quantite, "
                                 "prixuht, typex, codeperiode_id, datecreation) values (:doc, :art, :q, "
                                 ":pu, 3, '00000000-0000-7000-8000-000000002026', now())"));
        for (int i = 0; i < APiece.Lignes; ++i) {
            l->ParamByName(QStringLiteral("doc"))->SetAsGuid(APiece.Id);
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
    t->ParamByName(QStringLiteral("id"))->SetAsGuid(APiece.Id);
    t->Execute();
    if (AForme == TForme::Ecrite)
        ADb.ExecuteDirect(EcritureManuelle(GuidToText(APiece.Id)));
    ADb.ExecuteDirect(QStringLiteral("commit"));
}

QString Valeur(TKvPgDataBase &ADb, const QString &ASql) {
    auto q = TKvPgSql::CreateRead(&ADb, ASql);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

QString Toujours(TKvPgDataBase &ADb) {
    return Valeur(ADb,
                  QStringLiteral("select string_agg(format('alter table %s enable always trigger %I', "
                                 "g.tgrelid::regclass, g.tgname), '; ') from pg_trigger g "
                                 "join pg_class c on c.oid = g.tgrelid where not g.tgisinternal "
                                 "and g.tgenabled = 'A' and g.tgparentid = 0 and c.relkind in ('r', 'p')"));
}

// The figures the invoice's own save keeps, as one digest each: its lines (with the header's
// total), their stock movements, the current stock of the invoice's articles, the supplier's
// prices, the invoice's account movement and the supplier's balances. Keys the rows get from
// their table's default, and the times of day of the writes, are left out.
struct TResultats {
    static constexpr int N = 6;
    static constexpr const char *Noms[N] = {"lines",           "stock movements",  "current stock",
                                            "supplier prices", "account movement", "balance"};
    QString Parties[N];
};

TResultats Resultats(TKvPgDataBase &ADb, const TPiece &APiece) {
    const QString doc = GuidToText(APiece.Id), fourn = APiece.Fournisseur;
    const QString sql[TResultats::N] = {
        QStringLiteral(
            "select md5(string_agg(concat_ws(' ', l.id, l.codeart_id, l.quantite, l.prixuht, "
            "f.ttc), ',' order by l.id)) from listfacture l join facture f on f.id = l.codefact_id "
            "where l.codefact_id = '%1'")
            .arg(doc),
        QStringLiteral("select md5(string_agg(concat_ws(' ', mv.codelistfact_id, mv.catstock_id, "
                       "mv.codeperiode_id, mv.mag_id, mv.codeart_id, mv.codemark_id, mv.lot_id, mv.datemvt, "
                       "mv.quantite, mv.prixunit, round(mv.coutunit::numeric, 6), mv.achat), ',' order by "
                       "mv.codelistfact_id, mv.mag_id)) from mvtstockart mv join listfacture l on l.id = "
                       "mv.codelistfact_id where l.codefact_id = '%1'")
            .arg(doc),
        QStringLiteral(
            "select md5(string_agg(concat_ws(' ', s.codeperiode_id, s.codecat_id, s.codeart_id, "
            "s.codemark_id, s.lot_id, s.mag_id, s.derdate, round(s.stfinal::numeric, 6), "
            "round(s.valfinal::numeric, 4), round(s.cump::numeric, 6), s.puachat, "
            "round(s.cuachat::numeric, 6), round(s.qentree::numeric, 6), round(s.ventree::numeric, 4), "
            "s.nbmvt), ',' order by s.codeart_id, s.mag_id, s.codecat_id, s.codemark_id, s.lot_id)) "
            "from stockactuel s where s.codeart_id in (select b.id from banc_articles b)"),
        QStringLiteral(
            "select md5(string_agg(concat_ws(' ', a.codeart_id, a.puachat, a.datepuachat, "
            "a.reference, a.designation, a.codemark_id, a.delai), ',' order by a.codeart_id, a.puachat)) "
            "from artfour a where a.codecli_id = '%1' and a.datesuppression is null")
            .arg(fourn),
        QStringLiteral(
            "select md5(string_agg(concat_ws(' ', m.codecli_id, m.codeperiode_id, m.catcompte_id, "
            "m.isrep, m.datemvt, m.debit + 0, m.credit + 0, m.montantpaye + 0), ',' order by m.isrep)) "
            "from comptemvt m where m.codefact_id = '%1'")
            .arg(doc),
        QStringLiteral(
            "select md5(string_agg(concat_ws(' ', s.codeperiode_id, s.catcompte_id, s.isrep, "
            "round(s.solde::numeric, 2), s.datemvt), ',' order by s.codeperiode_id, s.catcompte_id, "
            "s.isrep)) from soldeactuel s where s.codecli_id = '%1'")
            .arg(fourn)};
    TResultats r;
    for (int i = 0; i < TResultats::N; ++i)
        r.Parties[i] = Valeur(ADb, sql[i]);
    return r;
}

// The parts of two results that differ, named; empty when none does.
QString Ecarts(const TResultats &A, const TResultats &B) {
    QStringList e;
    for (int i = 0; i < TResultats::N; ++i)
        if (A.Parties[i] != B.Parties[i])
            e << QString::fromLatin1(TResultats::Noms[i]);
    return e.join(QStringLiteral(", "));
}

// What a save of the supplier AFournisseur's invoices changes beyond its own rows, kept to be put
// back: the current stock of the invoice's articles, the supplier's links and its balances.
void Garder(TKvPgDataBase &ADb, const QString &AFournisseur) {
    ADb.ExecuteDirect(
        QStringLiteral(
            "create table banc_articles as select ('00000000-0000-7000-8002-' || "
            "lpad(g::text, 12, '0'))::uuid as id from generate_series(1, %1) g;"
            "create table banc_stock as select * from stockactuel where codeart_id in "
            "(select id from banc_articles);"
            "create table banc_artfour as select * from artfour where codecli_id = '%2';"
            "create table banc_solde as select id, codecli_id, codeperiode_id, catcompte_id, isrep, "
            "solde, datemvt from soldeactuel where codecli_id = '%2'")
            .arg(std::min(kLignesDocument, kArticles))
            .arg(AFournisseur));
}

// Takes a save back, off the clock: its document and lines (through the rules when they are on,
// by hand with what it wrote else), then the kept figures put back as they were.
void Defaire(TKvPgDataBase &ADb, const TPiece &APiece, bool AReglesActives) {
    const QString doc = GuidToText(APiece.Id);
    if (!AReglesActives)
        ADb.ExecuteDirect(QStringLiteral("delete from mvtstockart where codelistfact_id in (select id from "
                                         "listfacture where codefact_id = '%1');"
                                         "delete from comptemvt where codefact_id = '%1'")
                              .arg(doc));
    ADb.ExecuteDirect(
        QStringLiteral(
            "delete from listfacture where codefact_id = '%1'; delete from facture where id = '%1';"
            "delete from stockactuel where codeart_id in (select id from banc_articles);"
            "insert into stockactuel select * from banc_stock;"
            "delete from artfour where codecli_id = '%2'; insert into artfour select * from banc_artfour;"
            "delete from soldeactuel where codecli_id = '%2';"
            "insert into soldeactuel (id, codecli_id, codeperiode_id, catcompte_id, isrep, solde, "
            "datemvt) select * from banc_solde")
            .arg(doc, APiece.Fournisseur));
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int grandHistorique = argc > 2 ? std::max(kPetitHistorique, std::atoi(argv[2])) : kGrandHistorique;
    const int lignesReconstruction =
        argc > 3 ? std::max(kLignesFond, std::atoi(argv[3])) : kLignesReconstruction;
    return ExecuterBanc(argc, argv, {}, QStringLiteral("bench_regles"), true, [&](TKvPgDataBase &db) {
        // The set-up, the rules' switches and the checks on the superuser's connection; the saves
        // on the user's (db).
        const auto admin = Connect(db.DatabaseName());
        TKvPgDataBase &adm = *admin;
        bool atteint = true;
        std::setvbuf(stdout, nullptr, _IOLBF, 0); // each step shows as it ends
        std::printf("making %d third parties, %d articles and %d lines, rules off...", kTiers, kArticles,
                    kLignesFond);
        std::fflush(stdout);
        const QString toujours = Toujours(adm);
        Regles(adm, false, toujours);
        double s = Secondes([&] {
            adm.ExecuteDirect(QString::fromUtf8(Schema).arg(kTiers).arg(kArticles));
            adm.ExecuteDirect(Documents(kLignesFond, QStringLiteral("8005")));
        });
        std::printf(" %.1f s\n", s);
        Regles(adm, true, toujours);
        s = Secondes([&] {
            Reconstruire(adm);
            adm.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
            adm.ExecuteDirect(QStringLiteral("vacuum analyze"));
        });
        std::printf("what the rules keep, built by the full rebuild: %.1f s\n", s);

        // Every side saves the same invoice from the same dossier: each save is taken back after it.
        const TPiece piece{TGUID::New(), QStringLiteral("BENCH-1")};
        Garder(adm, piece.Fournisseur);
        int rang = 0;
        const auto petite = [&] {
            TPiece p;
            p.Numero = QStringLiteral("AMORCE-%1").arg(++rang);
            p.Lignes = 10;
            return p;
        };
        // After a switch, a small save of the side that follows makes its plans.
        const auto amorcer = [&](TForme AForme, bool AReglesActives) {
            const TPiece p = petite();
            Enregistrer(db, p, AForme);
            Defaire(adm, p, AReglesActives);
        };
        amorcer(TForme::EnUne, true);
        Timing avec, ecrite, sans, parLigne;
        std::vector<TResultats> resAvec, resEcrite;
        const bool tours = EnAlternance(
            rounds,
            [&] {
                Chronometrer(avec, [&] { Enregistrer(db, piece, TForme::EnUne); });
                resAvec.push_back(Resultats(adm, piece));
                Defaire(adm, piece, true);
                TPiece p = petite();
                p.Lignes = kLignesDocument;
                Chronometrer(parLigne, [&] { Enregistrer(db, p, TForme::ParLigne); });
                Defaire(adm, p, true);
                return true;
            },
            [&] {
                Regles(adm, false, toujours);
                amorcer(TForme::Ecrite, false);
                Chronometrer(ecrite, [&] { Enregistrer(db, piece, TForme::Ecrite); });
                resEcrite.push_back(Resultats(adm, piece));
                Defaire(adm, piece, false);
                TPiece p = petite();
                p.Lignes = kLignesDocument;
                Chronometrer(sans, [&] { Enregistrer(db, p, TForme::EnUne); });
                Defaire(adm, p, false);
                Regles(adm, true, toujours);
                amorcer(TForme::EnUne, true);
                return true;
            });
        QString ecarts;
        for (const TResultats &r : resAvec)
            if (ecarts.isEmpty())
                ecarts = Ecarts(resAvec.front(), r);
        for (const TResultats &r : resEcrite)
            if (ecarts.isEmpty())
                ecarts = Ecarts(resAvec.front(), r);
        const bool pareils = tours && ecarts.isEmpty();
        std::printf("saving a purchase invoice of %d lines (best of %d rounds):\n", kLignesDocument, rounds);
        atteint = Rapporter("every rule / the hand-written set-based save", avec, ecrite, 1.5) && atteint;
        std::printf("  %-58s %9.1f ms  (every rule: %.2f times, for information)\n",
                    "the lines alone, rules off", sans.wall, avec.wall / sans.wall);
        std::printf("  %-58s %9.1f ms  (for information)\n", "one statement a line, every rule",
                    parLigne.wall);
        std::printf(
            "  the two sides' lines, stock movements, current stock, supplier prices, account movement "
            "and balance are the same: %s\n",
            pareils ? "yes" : qPrintable(QStringLiteral("NO (%1)").arg(ecarts)));

        // The same save for a supplier of kPetitHistorique earlier lines and for one of
        // grandHistorique (purchases of the invoice's articles, written with the rules off and
        // followed by the rebuild), in turn: what the rules do must not grow with the history.
        std::printf("making the histories of two suppliers (%d and %d lines), rules off...", kPetitHistorique,
                    grandHistorique);
        std::fflush(stdout);
        const QString petit = QStringLiteral("00000000-0000-7000-8004-000000000008"),
                      grand = QStringLiteral("00000000-0000-7000-8004-000000000012");
        Regles(adm, false, toujours);
        s = Secondes([&] {
            adm.ExecuteDirect(Historique(petit, kPetitHistorique, QStringLiteral("8007")) +
                              Historique(grand, grandHistorique, QStringLiteral("8008")));
        });
        Regles(adm, true, toujours);
        s += Secondes([&] {
            Reconstruire(adm);
            adm.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
            adm.ExecuteDirect(QStringLiteral("vacuum analyze"));
        });
        std::printf(" %.1f s with the rebuild\n", s);
        // what a small save changes is put back as the rebuild left it
        adm.ExecuteDirect(QStringLiteral("drop table banc_articles, banc_stock, banc_artfour, banc_solde"));
        Garder(adm, piece.Fournisseur);
        amorcer(TForme::EnUne, true);
        Timing petitHist, grandHist;
        int minute = 0;
        const auto chez = [&](const QString &AFournisseur, Timing &ATemps) {
            TPiece p;
            p.Numero = QStringLiteral("HIST-%1").arg(++rang);
            p.Fournisseur = AFournisseur;
            // each a minute after the last, after every earlier purchase, as a user's new invoices
            p.Date = QStringLiteral("2026-12-28 10:%1:00").arg(++minute, 2, 10, QLatin1Char('0'));
            Chronometrer(ATemps, [&] { Enregistrer(db, p, TForme::EnUne); });
            return true;
        };
        EnAlternance(
            rounds, [&] { return chez(petit, petitHist); }, [&] { return chez(grand, grandHist); });
        std::printf("saving a purchase invoice of %d lines with every rule (best of %d rounds):\n",
                    kLignesDocument, rounds);
        atteint = Rapporter(qPrintable(QStringLiteral("a supplier of %1 earlier lines / one of %2")
                                           .arg(grandHistorique)
                                           .arg(kPetitHistorique)),
                            grandHist, petitHist, 1.2) &&
                  atteint;

        const QString parLesRegles = Figures(adm);
        Reconstruire(adm);
        adm.ExecuteDirect(QStringLiteral("call recalcul_stock('00000000-0000-7000-8000-000000002026')"));
        const bool accord = Figures(adm) == parLesRegles;
        std::printf("  what the rules kept for the saved invoices is what the full rebuild gives: %s\n",
                    accord ? "yes" : "NO");

        std::printf("making %d more lines, rules off...", lignesReconstruction - kLignesFond);
        std::fflush(stdout);
        Regles(adm, false, toujours);
        s = Secondes([&] {
            if (lignesReconstruction > kLignesFond)
                adm.ExecuteDirect(Documents(lignesReconstruction - kLignesFond, QStringLiteral("8006")));
        });
        Regles(adm, true, toujours);
        s += Secondes([&] { Reconstruire(adm); });
        std::printf(" %.1f s with their first rebuild\n", s);
        const int lignes = Valeur(adm, QStringLiteral("select count(*) from listfacture")).toInt();
        const QString gardees = Figures(adm);
        adm.ExecuteDirect(QStringLiteral("create table copie_lignes (like listfacture)"));
        Timing reconstruction, copie;
        EnAlternance(
            std::min(rounds, 3),
            [&] {
                adm.ExecuteDirect(QStringLiteral("truncate copie_lignes"));
                Chronometrer(copie, [&] {
                    adm.ExecuteDirect(QStringLiteral("insert into copie_lignes select * from listfacture"));
                });
                return true;
            },
            [&] {
                Chronometrer(reconstruction, [&] { Reconstruire(adm); });
                return true;
            });
        const bool memes = Figures(adm) == gardees;
        std::printf("full rebuild over %d lines:\n", lignes);
        atteint =
            Rapporter("rebuild / INSERT ... SELECT of the lines", reconstruction, copie, 2.0) && atteint;
        std::printf("  a second rebuild changes no figure: %s\n", memes ? "yes" : "NO");
        return atteint && pareils && accord && memes ? 0 : 1;
    });
}
