// The lists of documents opened as a user opens them: the window made through its class, filled
// by its frame and shown, to its first painted page, against the bare call of the list's function
// with the same parameter, in the same run; memory held by the open window against the libpq
// result of the bare call. Best of 3 rounds, the two sides alternating, and the first page's best
// of 33 (30 more rounds of it alone, the window closed once its first page is painted: its
// server time swings with the planner and the machine from one round to the next, more than the
// window adds to it, so that a best of a few says more about luck than about the window). Targets: the first
// page under a second and within 1.5 times the bare call of the statement the window sends for it (the list's
// statement LIMIT 200), the whole list within 1.3 times the bare call, the bare call within 2 times one plain
// hash-joined SELECT of the same columns, memory <= 1.5 x the libpq result. Case: the sales list with its
// default filters over 1,000,000 documents of 20,000 clients.
//
// With --demo DATABASE it opens the sales list on that dossier for a look (VELMOR_DEMO_MS, 60 s
// by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "treasury/ListeFactures.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <optional>

namespace {

// The documents of the dossier: 1,000,000 unless the first argument says otherwise.
int gDocuments = 1000000;
constexpr int kClients = 20000;

// One exercise, one sales category, the clients and the documents of the exercise. The history of
// the documents' creation (the dossier's journal, which no list reads) is left out: written row by
// row, it would take most of the filling.
QStringList Remplissage() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, "
            "false);"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1),"
            "('00000000-0000-7000-8003-000000000002', 'Bon de livraison', 1);"
            "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', "
            "'Clients', "
            "1);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, 'Client ' || "
            "g, "
            "'00000000-0000-7000-8008-000000000001', 'Blida' from generate_series(1, %1) g;")
            .arg(kClients),
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, "
            "tva, ttc, montantpaye, designation, codeperiode_id) "
            "select 1, case when g % 3 = 0 then '00000000-0000-7000-8003-000000000002'::uuid else "
            "'00000000-0000-7000-8003-000000000001'::uuid end, 'FV' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', g % 10000, (g % 10000) * 0.19, (g % 10000) * 1.19, "
            "0, 'Document ' || g, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g;"
            "alter table facture enable trigger facture_journal_i; analyze facture; analyze client;")
            .arg(gDocuments)
            .arg(kClients)};
}

// The physical limit of the bare call: one plain SELECT of the same columns from the base tables,
// hash-joined, for the sales documents in the same order, without any parameter.
const char *const SqlSimple =
    "SELECT f.id, f.typex, f.codecat_id, td.categorie, c.categorie, f.codecli_id, f.coderep_id, "
    "cl.codeclient, cl.raisonsociale, cl.adresse, cl.ville, cl.commune, cl.regcom, cl.matfiscal, "
    "cl.artimpos, "
    "cl.recherche1, cl.recherche2, f.numfact, f.numfactcompteur, f.datefact, f.designation, "
    "rg.modereglement, "
    "f.modereglement, f.datefournis, m.nom, md.nom, cp.categorie, f.remise::double precision, "
    "f.montantht::double precision, f.tva::double precision, f.taxe::double precision, "
    "f.timbre::double precision, f.ttc::double precision, f.montantpaye::double precision, f.verrou, "
    "CASE WHEN f.taic THEN 'O' ELSE 'N' END, f.ref1, f.ref2, f.ref3, f.ref4, f.ref5, f.nomgen, "
    "CASE WHEN f.accuserecept THEN 'O' ELSE 'N' END, rep.raisonsociale, com.raisonsociale, "
    "coalesce(f.metadata ->> 'transporteur', ''), sc.nocession, u.nom, f.datecreation::timestamp, "
    "f.datemodif::timestamp, f.noeud, "
    "CASE WHEN coalesce(f.metadata ->> 'annulreserv', '') IN ('O', 'true', '1') THEN 'O' ELSE 'N' END, "
    "f.bondecommande, f.dated3, coalesce(sv.nb, 0), "
    "CASE WHEN f.typex = 33 THEN CASE coalesce(ofab.statut, 0) WHEN 0 THEN 'Brouillon' WHEN 1 THEN "
    "'Planifié' "
    "WHEN 2 THEN 'En cours' WHEN 3 THEN 'Clôturé' WHEN 4 THEN 'Annulé' END END "
    "FROM facture f "
    "LEFT JOIN catfacture c ON c.id = f.codecat_id "
    "LEFT JOIN (SELECT DISTINCT ON (t.typex) t.typex, t.categorie FROM typeoperdoc t ORDER BY t.typex, "
    "t.typeoper) td ON td.typex = f.typex "
    "LEFT JOIN (SELECT lc.codecli_id, count(*)::integer AS nb FROM lienclicom lc WHERE lc.datesuppression IS "
    "NULL GROUP BY lc.codecli_id) sv ON sv.codecli_id = f.codecli_id "
    "LEFT JOIN client cl ON cl.id = f.codecli_id LEFT JOIN client rep ON rep.id = f.coderep_id "
    "LEFT JOIN client com ON com.id = f.commercial_id LEFT JOIN reglement rg ON rg.id = f.codereglement_id "
    "LEFT JOIN magazin m ON m.id = f.mag_id LEFT JOIN magazin md ON md.id = f.magdest_id "
    "LEFT JOIN catprix cp ON cp.id = f.codecatprix_id LEFT JOIN sessioncontrol sc ON sc.id = f.idcession_id "
    "LEFT JOIN utilisateurs u ON u.id = f.iduser_id LEFT JOIN facture_ordre_fab ofab ON ofab.facture_id = "
    "f.id "
    "WHERE f.datesuppression IS NULL AND f.typex IN (SELECT t.typex FROM typeoperdoc t WHERE t.typeoper = "
    "101) "
    "ORDER BY f.datefact, f.numfact, f.id";

// The sales list as the ribbon opens it.
void Ventes(TListeFacturesInfoParams &p) {
    p.SetTypeOper(101);
}

int Demo(const QString &ABase, const QString &) {
    return MontrerDemo(
        ABase, false,
        []() -> TFoBase * {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            TListeFacturesInfoParams p;
            Ventes(p);
            return TFoBase::Create<TFoKvListeFactures>(nullptr, &p, false,
                                                       InfoParamsClassOf<TListeFacturesInfoParams>());
        },
        true,
        [](TFoBase *w) {
            if (!qEnvironmentVariableIsSet("VELMOR_DEMO_DETAIL"))
                return;
            auto *f = static_cast<TFrKvListeFactures *>(w->GetFrame());
            f->btDetailClick();
            f->view()->DataController()->SetFocusedRecordIndex(f->view()->DataController()->RecordCount() -
                                                               1);
        });
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && QByteArray(argv[1]) != "--demo")
        gDocuments = std::max(1, QByteArray(argv[1]).toInt());
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_listes"), false,
        [](TKvPgDataBase &db) {
            TMetadataRegistry::GetInstance()->LoadFromDatabase();

            // The parameter the window sends, made once as the window makes it.
            TListeFacturesInfoParams pj;
            Ventes(pj);
            const QString json = ParametreDeFenetre<TFoKvListeFactures>(
                pj, [](const TListeFacturesInfoParams &p) { return ParametreDocLight(p)->ToJson(); });
            Timing bare, page, liste, tout, simple;
            TAppelNu nuSimple;
            double memBare = 1e300, memListe = 1e300;
            TAppelNu nu;
            const QString sql = QStringLiteral("SELECT * FROM DOCLIGHT(:param)");
            const auto parametre = [&json](TKvPgSql &q) {
                q.ParamByName(QStringLiteral("param"))->SetAsString(json);
            };
            // The first page's bare side is the statement the window sends for it, read whole.
            const QString premierePage = QStringLiteral("SELECT * FROM (\n%1\n) premiere_page LIMIT %2")
                                             .arg(sql)
                                             .arg(TKv7PgSqlGridView::PremierePage);
            // Its rows sampled as the whole call's are (the first and both sides of the page's end
            // among them), to be compared with those.
            TAppelNu nuPage;
            const auto pageNue = [&] { MesurerAppelNu(db, premierePage, page, parametre, &nuPage, true); };
            const auto nus = [&] {
                pageNue();
                MesurerAppelNu(db, QString::fromUtf8(SqlSimple), simple, {}, &nuSimple, true);
                // The result is measured while it lives.
                const double heap0 = HeapMb();
                std::optional<TKvPgSql> q;
                Chronometrer(bare, [&] {
                    q.emplace(&db);
                    q->SQL().SetText(sql);
                    q->Prepare();
                    parametre(*q);
                    q->Execute();
                });
                memBare = std::min(memBare, HeapMb() - heap0);
                nu = EchantillonDe(*q, true);
            };
            const auto fenetre = [&] {
                TListeFacturesInfoParams p;
                Ventes(p);
                const double heap0 = HeapMb();
                MesurerPremierePage<TFoKvListeFactures, TFrKvListeFactures>(
                    p, liste, nu.Lignes,
                    [&](TFrKvListeFactures *) { memListe = std::min(memListe, HeapMb() - heap0); }, &nu,
                    &tout);
            };
            // The sides alternate, so that neither always meets the server's caches as the other
            // left them; the window is checked against the bare call of the round before when it
            // goes first (the dossier does not change between rounds).
            for (int round = 0; round < 3; ++round) {
                if (round % 2 == 0) {
                    nus();
                    fenetre();
                } else {
                    fenetre();
                    nus();
                }
            }
            // The first page alone, both sides in turn as above.
            const auto pageSeule = [&] {
                TListeFacturesInfoParams p;
                Ventes(p);
                MesurerPremierePage<TFoKvListeFactures, TFrKvListeFactures>(p, liste, nu.Lignes, {}, &nu,
                                                                            nullptr, true);
            };
            for (int round = 0; round < 30; ++round) {
                if (round % 2 == 0) {
                    pageSeule();
                    pageNue();
                } else {
                    pageNue();
                    pageSeule();
                }
            }
            if (nuPage.Lignes != std::min(nu.Lignes, TKv7PgSqlGridView::PremierePage)) {
                std::printf("  the first page's bare call read %d rows of %d: FAILED\n", nuPage.Lignes,
                            nu.Lignes);
                ++EcartsListes();
            }
            int communes = 0;
            for (const auto &[r, cells] : nuPage.Echantillon)
                for (const auto &[rTout, cellsTout] : nu.Echantillon) {
                    if (r != rTout)
                        continue;
                    ++communes;
                    if (cells != cellsTout) {
                        std::printf(
                            "  row %d of the first page's bare call differs from the whole call's: FAILED\n",
                            r);
                        ++EcartsListes();
                    }
                }
            if (nu.Lignes > 0 && communes == 0) {
                std::printf(
                    "  no row of the first page's bare call to compare with the whole call: FAILED\n");
                ++EcartsListes();
            }
            const double memoire = memListe / memBare;
            std::printf("sales list, default filters, %d documents:\n", nu.Lignes);
            bool temps = RapporterPremierePage("DOCLIGHT LIMIT 200", page, liste, 1.5, &tout, &bare, 1.3);
            std::printf("  %-35s %9.1f ms   (target < 1000: %s)\n", "first painted page", liste.wall,
                        liste.wall < 1000 ? "met" : "MISSED");
            std::printf("  %-35s %9.1f ms   (median %.1f ms, for information)\n",
                        "window closed while filling", FermetureEnCours().wall, FermetureEnCours().Mediane());
            temps = temps && liste.wall < 1000;
            // The bare call against the plain SELECT: the same rows, at most twice its time.
            const double parSimple = bare.wall / simple.wall;
            std::printf("  %-35s %9.1f ms (%.1f cpu)\n", "plain hash-joined SELECT", simple.wall, simple.cpu);
            std::printf("  %-35s %9.3f   (target <= 2: %s)\n", "bare call / plain SELECT", parSimple,
                        parSimple <= 2 ? "met" : "MISSED");
            bool memes = nuSimple.Lignes == nu.Lignes && nuSimple.Echantillon.size() == nu.Echantillon.size();
            for (size_t k = 0; memes && k < nu.Echantillon.size(); ++k)
                memes = nuSimple.Echantillon[k].second == nu.Echantillon[k].second;
            if (!memes)
                std::printf("  the plain SELECT (%d rows) and the bare call (%d rows) differ: FAILED\n",
                            nuSimple.Lignes, nu.Lignes);
            std::printf("  result %.1f MB, window %.1f MB\n", memBare, memListe);
            std::printf("  %-35s %9.3f   (target <= 1.5: %s)\n", "memory ratio window / result", memoire,
                        memoire <= 1.5 ? "met" : "MISSED");
            return temps && memoire <= 1.5 && parSimple <= 2 && memes ? 0 : 1;
        },
        Remplissage());
}
