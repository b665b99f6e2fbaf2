// The wizard centre refreshed as a user refreshes it: the five audits of the dossier's domains and
// the employer count, then the gauge and the cards rebuilt, on a dossier of 200,000 documents
// (sales, purchases and production) of 2,000 third parties with three employers. Best of 5
// rounds. Target: one refresh <= 1 s. The states the centre shows are checked against the audits
// run on their own; a difference fails the bench.
//
// With --demo DATABASE it opens the centre on that dossier for a look (VELMOR_DEMO_MS, 60 s by
// default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvSession.h"
#include "wizards/FrAssistantsHub.h"

#include <QtWidgets/QApplication>
#include <cstdio>

namespace {

// Fills a dossier sized by two constants, opens the centre once and refreshes that same window in
// five rounds. After each timed refresh the audits held by the centre's descriptors are run one by
// one, and their states are compared by position with those the centre has kept. The administrator
// flag lives in the shared session object and is set before the window is created, in the bench
// and in the demo alike.
constexpr int kDocumentsAssistants = 200000;
// Used twice in the fill, to create the clients and to spread the documents over them, so that 1 +
// g % 2000 stays within clients 1 to 2000.
constexpr int kTiersAssistants = 2000;

QStringList RemplissageAssistants() {
    // Document 12345 shows the pattern: its last digit, 5, makes it a sale; it goes to client 346,
    // is dated 95 days after 1 January and carries 2345 before tax, 445.55 of tax and 2790.55 in
    // all. Last digits 0 to 6 give sales, 7 and 8 purchases, 9 production. Day offsets stop at
    // 349, inside the exercise. Keep the space after each modulo sign, as arg() would read %10 as
    // a place marker. The journal trigger is off for the bulk insert and on again before the
    // measure.
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
            "true, false);"
            "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
            "insert into catfacture (id, categorie, typex) values "
            "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1),"
            "('00000000-0000-7000-8003-000000000002', 'Facture d''achat', 3),"
            "('00000000-0000-7000-8003-000000000003', 'Production', 9);"
            "insert into catclient (id, categorie, typex) values "
            "('00000000-0000-7000-8008-000000000001', 'Clients', 1);"
            "insert into client (id, typex, codeclient, raisonsociale, codecat_id, ville) "
            "select ('00000000-0000-7000-8004-' || lpad(g::text, 12, '0'))::uuid, 1, 'C' || g, "
            "'Tiers ' || g, '00000000-0000-7000-8008-000000000001', 'Blida' from generate_series(1, %1) g;"
            "insert into employeur (raisonsociale) values ('Atelier Nord'), ('Atelier Sud'), ('Siège');")
            .arg(kTiersAssistants),
        QStringLiteral(
            "alter table facture disable trigger facture_journal_i;"
            "insert into facture (typex, codecat_id, numfact, datefact, codecli_id, mag_id, montantht, "
            "tva, ttc, montantpaye, designation, codeperiode_id) "
            "select k.typex, k.cat, 'D' || lpad(g::text, 7, '0'), "
            "timestamp '2026-01-01' + (g % 350) * interval '1 day', "
            "('00000000-0000-7000-8004-' || lpad((1 + g % %2)::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8001-000000000001', g % 10000, (g % 10000) * 0.19, (g % 10000) * 1.19, "
            "0, 'Document ' || g, '00000000-0000-7000-8000-000000002026' "
            "from generate_series(1, %1) g, lateral (select case when g % 10 < 7 then 1 when g % 10 < 9 "
            "then 3 else 9 end as typex, case when g % 10 < 7 then "
            "'00000000-0000-7000-8003-000000000001'::uuid when g % 10 < 9 then "
            "'00000000-0000-7000-8003-000000000002'::uuid else '00000000-0000-7000-8003-000000000003'::uuid "
            "end as cat) k;"
            "alter table facture enable trigger facture_journal_i; analyze facture; analyze client;")
            .arg(kDocumentsAssistants)
            .arg(kTiersAssistants)};
}

// These four fields are what counts as the same state; the score must be equal, with no tolerance.
bool MemesEtats(const TAssistantEtat &a, const TAssistantEtat &b) {
    return a.Disponible == b.Disponible && a.Score == b.Score && a.Niveau == b.Niveau && a.Resume == b.Resume;
}

int DemoAssistants(const QString &ABase, const QString &) {
    return MontrerDemo(ABase, true, [] {
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        InfoUserDossier()->SetNomDossier(QStringLiteral("Démonstration"));
        return TFoBase::Create<TFoAssistantsHub>(nullptr, nullptr, false);
    });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoAssistants, QStringLiteral("bench_assistants"), true,
        [](TKvPgDataBase &) {
            InfoUserDossier()->InfoUser().FAdministrateur = true;
            // One window serves all the rounds, so its creation stays out of the refresh times.
            std::unique_ptr<TFoAssistantsHub> w(TFoBase::Create<TFoAssistantsHub>(nullptr, nullptr, false));
            w->resize(1040, 680);
            // Handles the events left by creation and resizing now; otherwise the first timed
            // refresh would pay for them.
            QApplication::processEvents();
            TFrAssistantsHub *f = w->Cadre();
            Timing rafraichir, audits;
            bool memes = true;
            for (int round = 0; round < 5; ++round) {
                Chronometrer(rafraichir, [&] {
                    f->Rafraichir();
                    // Kept inside the timing so that work the refresh leaves to the event loop is
                    // counted too.
                    QApplication::processEvents();
                });
                std::vector<TAssistantEtat> seuls;
                Chronometrer(audits, [&] {
                    // States are added in descriptor order, which lets the check below match them
                    // to Etats() by index.
                    for (const TAssistantDescripteur &d : f->Descripteurs())
                        seuls.push_back(d.Auditer());
                });
                // One difference in any round is enough, since memes is never set back to true.
                // The rounds still go on, so the same row may be named more than once.
                for (size_t i = 0; i < seuls.size(); ++i)
                    if (!MemesEtats(seuls[i], f->Etats()[i])) {
                        std::printf("row %s: the centre shows another state than its audit\n",
                                    qPrintable(f->Descripteurs()[i].Id));
                        memes = false;
                    }
            }
            // Shows the states left by the last refresh, whether or not they matched.
            for (size_t i = 0; i < f->Etats().size(); ++i)
                std::printf("  %-13s %4d  %s\n", qPrintable(f->Descripteurs()[i].Id), f->Etats()[i].Score,
                            qPrintable(f->Etats()[i].Resume));
            std::printf("wizard centre, %d documents:\n", kDocumentsAssistants);
            std::printf("  the five audits and the employer count: %.0f ms wall, %.0f ms cpu\n", audits.wall,
                        audits.cpu);
            std::printf(
                "  one refresh (audits, gauge, cards):     %.0f ms wall, %.0f ms cpu (target <= 1000 ms)\n",
                rafraichir.wall, rafraichir.cpu);
            const bool atteint = rafraichir.wall <= 1000;
            if (!atteint)
                std::printf("  TARGET MISSED\n");
            // The && binds before the conditional: 0 needs both matching states and the target
            // met. A refresh of 900 ms with one differing state still returns 1.
            return memes && atteint ? 0 : 1;
        },
        RemplissageAssistants());
}
