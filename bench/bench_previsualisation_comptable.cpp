// The posting-model preview at the size of a long invoice. First what the server makes the user
// wait for: the draft's preview of a 2,000-line invoice (a sales model of five rules: third party,
// HT net of the global discount per line, VAT per rate, taxes, stamp) against one SELECT that only
// reads the same lines with their VAT breakdown (target <= 3 times); the sides alternate, best of
// 11 rounds each (their medians printed beside, with the load average). Then the grid filled from a kept
// 4,000-line preview, as a refresh does it (target <= 100 ms). Fails when a target is missed or when the
// preview is not the expected one (line count, balance, no error). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "accounting/ComptaJson.h"
#include "accounting/ComptaPrevisualisation.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The fill script and the measurements share these ids, so a row and its lookup cannot drift
// apart. kFacture is the 2,000-line invoice timed on the server, kGrande the 4,000-line one that
// fills the grid.
constexpr const char *kPeriode = "0190a1b2-0c04-7000-8000-0000000000b1";
constexpr const char *kCategorie = "0190a1b2-0c04-7000-8000-0000000000b2";
constexpr const char *kModele = "0190a1b2-0c04-7000-8000-0000000000b3";
constexpr const char *kFacture = "0190a1b2-0c04-7000-8000-0000000000b4";
constexpr const char *kGrande = "0190a1b2-0c04-7000-8000-0000000000b5";

// An exercise, a sales journal, a client, two VAT rates, 4,000 articles, an invoice of 2,000 lines
// (rates alternating, a 5 % global discount, taxes and stamp) and one of 4,000, and the model.
QStringList PrevRemplissage() {
    // The three scripts depend on each other in this order: invoices use the period, client, rates
    // and articles, and the model uses the category and journal. The blank after each modulo sign
    // matters: "g %2" would be replaced by the second argument. Worked totals of the first
    // invoice: HT 399,000, less 5 % gives 379,050; VAT is 199,000 at 19 % plus 200,000 at 9 %,
    // 55,810, or 53,019.50 after discount; with 120 of taxes and 50 of stamp the total is
    // 432,239.50. The second invoice has neither VAT, taxes nor stamp.
    return {
        QStringLiteral(
            "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
            "('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true);"
            "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES "
            "('0190a1b2-0c04-7000-8000-0000000000b6', 'VT', 'Ventes', 1, 'Ventes', 'VT-@yy/#####');"
            "INSERT INTO catfacture (id, categorie, typex) VALUES ('%2', 'Factures', 1);"
            "INSERT INTO cattva (id, categorie, tva, cp_tva_collectee) VALUES "
            "('0190a1b2-0c04-7000-8000-0000000000c1', 'Normal', 19, '4457'),"
            "('0190a1b2-0c04-7000-8000-0000000000c2', 'Réduit', 9, '4457');"
            "INSERT INTO client (id, typex, codeclient, raisonsociale, cpauxilier) VALUES "
            "('0190a1b2-0c04-7000-8000-0000000000c3', 1, 'C001', 'SARL Grand Compte', 'C001');"
            "INSERT INTO article (codearticle, designation) "
            "SELECT 'A' || lpad(g::text, 5, '0'), 'Article ' || g FROM generate_series(1, 4000) g;")
            .arg(QLatin1String(kPeriode), QLatin1String(kCategorie)),
        // 2,000 lines of 100 to 299 DA: HT 399,000, discount 5 %.
        QStringLiteral(
            "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
            "montantht, remise, tva, taxe, timbre, ttc) "
            "SELECT '%1', 1, '%2', 'FV-2000', '2026-06-01', '0190a1b2-0c04-7000-8000-0000000000c3', '%3', "
            "s.ht, s.ht * 0.05, round((s.tva * 0.95)::numeric, 2), 120, 50, "
            "s.ht * 0.95 + round((s.tva * 0.95)::numeric, 2) + 170 "
            "FROM (SELECT sum(100 + g % 200) AS ht, sum((100 + g % 200) * CASE WHEN g % 2 = 0 THEN 0.19 "
            "ELSE 0.09 END) AS tva FROM generate_series(1, 2000) g) s;"
            "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id, "
            "montantht, ttc) VALUES ('%4', 1, '%2', 'FV-4000', '2026-06-02', "
            "'0190a1b2-0c04-7000-8000-0000000000c3', '%3', 400000, 400000);"
            "INSERT INTO listfacture (typex, codefact_id, codeart_id, nordre, quantite, montantht, tva, "
            "totaltva, codetva_id) "
            "SELECT 1, '%1', a.id, g, 1, 100 + g % 200, CASE WHEN g % 2 = 0 THEN 19 ELSE 9 END, "
            "(100 + g % 200) * CASE WHEN g % 2 = 0 THEN 0.19 ELSE 0.09 END, "
            "CASE WHEN g % 2 = 0 THEN '0190a1b2-0c04-7000-8000-0000000000c1'::uuid "
            "ELSE '0190a1b2-0c04-7000-8000-0000000000c2'::uuid END "
            "FROM generate_series(1, 2000) g JOIN article a ON a.codearticle = 'A' || lpad(g::text, 5, '0');"
            "INSERT INTO listfacture (typex, codefact_id, codeart_id, nordre, quantite, montantht, tva) "
            "SELECT 1, '%4', a.id, g, 1, 100, 0 "
            "FROM generate_series(1, 4000) g JOIN article a ON a.codearticle = 'A' || lpad(g::text, 5, '0');"
            "ANALYZE listfacture; ANALYZE article; ANALYZE facture;")
            .arg(QLatin1String(kFacture), QLatin1String(kCategorie), QLatin1String(kPeriode),
                 QLatin1String(kGrande)),
        QStringLiteral(
            "INSERT INTO comptapiecesmodel (id, libelle, catfact_id, codejournal_id, actif) VALUES "
            "('%1', 'Ventes', '%2', '0190a1b2-0c04-7000-8000-0000000000b6', true);"
            "INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture, "
            "source_compte, "
            "cpnumero, source_auxiliaire, sens, script) VALUES "
            "('%1', 1, 'Tiers', 1, 'fixe', '411', 'client', 'D', 'DOCUMENT.TTC'),"
            "('%1', 2, 'Base HT', 2, 'fixe', '700', 'aucun', 'C', 'LIGNE.HT * (1 - LIGNE.REMISE_GLOBALE)'),"
            "('%1', 3, 'TVA', 3, 'tva', '', 'aucun', 'C', 'TVA.MONTANT'),"
            "('%1', 4, 'Taxes', 1, 'fixe', '4471', 'aucun', 'C', 'DOCUMENT.TAXE'),"
            "('%1', 5, 'Timbre', 1, 'fixe', '4421', 'aucun', 'C', 'DOCUMENT.TIMBRE');")
            .arg(QLatin1String(kModele), QLatin1String(kCategorie))};
}

// The ORDER BY stands outside the window, so each sum covers the whole rate and is not a running
// total: every 19 % line shows a base of 199,000 and a VAT of 37,810. The left joins keep lines
// that have no article or rate, so the row count remains that of the invoice.
const QString PrevBancLecture = QStringLiteral(
    "SELECT l.id, l.nordre, a.codearticle, a.designation, l.quantite, l.montantht, l.tva, l.totaltva, "
    "tv.cp_tva_collectee, sum(l.montantht) OVER w AS base_taux, sum(l.totaltva) OVER w AS tva_taux "
    "FROM listfacture l LEFT JOIN article a ON a.id = l.codeart_id LEFT JOIN cattva tv ON tv.id = "
    "l.codetva_id "
    "WHERE l.codefact_id = :document AND l.datesuppression IS NULL "
    "WINDOW w AS (PARTITION BY l.codetva_id, l.tva) ORDER BY l.nordre");

// "--demo DATABASE [apercu|brouillon|test]": the window on the demo sales model and its invoice
// FV26/00041, previewed, turned into a draft, or as the model's read-only test.
int PrevDemo(const QString &ABase, const QString &AQuoi) {
    // Any word other than "test" or "brouillon" leaves the window on the plain preview.
    return MontrerDemo(
        ABase, true,
        [&]() -> TFoBase * {
            auto *w = TFoBase::Create<TFoComptaPrevisualisation>(nullptr, nullptr, true);
            // The window deletes itself when closed, so the raw pointer returned needs no other
            // owner.
            w->setAttribute(Qt::WA_DeleteOnClose);
            const TGUID modele = TextToGuid(QStringLiteral("0190a1b2-0300-7000-8002-000000000001"));
            // xmin is the id of the transaction that wrote the row, so it changes with each update
            // of the model. Initialiser receives it as text to identify the model version being
            // previewed.
            auto version = TKvPgSql::CreateRead(
                QStringLiteral("SELECT xmin::text FROM comptapiecesmodel WHERE id = :modele"), true);
            version->ParamByName(QStringLiteral("modele"))->SetAsGuid(modele);
            version->Execute();
            TFrComptaPrevisualisation *f = w->Previsualisation();
            f->Initialiser(modele, TextToGuid(QStringLiteral("0190a1b2-0060-7000-8000-000000000001")),
                           version->AsString(0), AQuoi == QLatin1String("test"), TGUID::Empty(),
                           TGUID::Empty());
            // Done after Initialiser, which receives the model and period. The position in
            // Documents() is used directly as the item index, so the two lists must keep the same
            // order; indexOf gives -1 for an invoice that is not listed.
            f->ChoixDocument()->SetItemIndex(int(
                f->Documents().indexOf(TextToGuid(QStringLiteral("0190a1b2-0175-7000-8003-000000000001")))));
            f->Previsualiser();
            // Follows Previsualiser, so the draft is saved from a preview already on screen.
            if (AQuoi == QLatin1String("brouillon"))
                f->Enregistrer(false);
            return w;
        },
        false);
}

} // namespace

int main(int argc, char **argv) {
    // Line buffering makes each result appear as soon as its line ends, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return ExecuterBanc(
        argc, argv, PrevDemo, QStringLiteral("bench_previsualisation_comptable"), true,
        [](TKvPgDataBase &db) {
            // The last argument, false, keeps the setting for the whole session instead of the
            // current transaction only.
            db.ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false);")
                                 .arg(QLatin1String(kPeriode)));
            const TGUID facture = TextToGuid(QLatin1String(kFacture));
            // Both statements are created once, outside the timers, and run again each round with
            // their parameters set anew.
            auto lecture = TKvPgSql::CreateRead(PrevBancLecture, true);
            auto apercu = TKvPgSql::CreateRead(
                QStringLiteral("SELECT public.compta_preparer_brouillon(:document,:modele,:periode)::text"),
                true);
            Timing tLecture, tApercu;
            // every round's wall time too, for the medians printed beside the best
            std::vector<double> mLecture, mApercu;
            // Chronometrer keeps the best time, which would hide the time of a slower round. The
            // best is therefore put aside and replaced by a huge value, so that what comes back is
            // this round alone. With a best of 12 ms and a round of 15, 15 goes into the list and
            // 12 is put back. Only the wall time is treated this way.
            auto mesurer = [](Timing &ATemps, std::vector<double> &ARounds, auto &&f) {
                const double avant = ATemps.wall;
                ATemps.wall = 1e300;
                Chronometrer(ATemps, f);
                ARounds.push_back(ATemps.wall);
                ATemps.wall = std::min(avant, ATemps.wall);
            };
            int lignesLues = 0;
            QString texte;
            const bool juste = EnAlternance(
                11,
                [&] {
                    mesurer(tLecture, mLecture, [&] {
                        lecture->ParamByName(QStringLiteral("document"))->SetAsGuid(facture);
                        lecture->Execute();
                        // Restarted inside the round, since the statement runs 11 times and the
                        // check wants the lines of a single pass.
                        lignesLues = 0;
                        for (; !lecture->Eof(); lecture->Next())
                            ++lignesLues;
                    });
                    return lignesLues == 2000;
                },
                [&] {
                    mesurer(tApercu, mApercu, [&] {
                        apercu->ParamByName(QStringLiteral("document"))->SetAsGuid(facture);
                        apercu->ParamByName(QStringLiteral("modele"))
                            ->SetAsGuid(TextToGuid(QLatin1String(kModele)));
                        apercu->ParamByName(QStringLiteral("periode"))
                            ->SetAsGuid(TextToGuid(QLatin1String(kPeriode)));
                        apercu->Execute();
                        // Fetching the text belongs to the measure: the user waits for the whole
                        // preview, not just for its computation.
                        texte = apercu->AsString(0);
                    });
                    // Only emptiness is checked during the rounds; the content is parsed once
                    // afterwards, from the last text received, so parsing weighs on no timing.
                    return !texte.isEmpty();
                });
            const TJsonValue a = ComptaJson::Lire(texte);
            const TJsonValue &m = a.at("modeles").at(0);
            // The preview's debit is the third party's line: the invoice's total as the document holds it.
            auto ttc = TKvPgSql::CreateRead(
                QStringLiteral("SELECT to_char(ttc, 'FM9999999999990.00') FROM facture WHERE id = :document"),
                true);
            ttc->ParamByName(QStringLiteral("document"))->SetAsGuid(facture);
            ttc->Execute();
            // 2,005 lines are one for the third party, 2,000 for HT, one for each of the two VAT
            // rates, one for taxes and one for the stamp. Both rates post to account 4457, so
            // merging them by account would fail this check. Amounts are compared as text, without
            // floating-point rounding, which is why the query above forces two decimals: 432239.50
            // must match to the character.
            const bool attendu = juste && m.at("lignes").size() == 2005 &&
                                 ComptaJson::Texte(m, "erreurs") == "0" &&
                                 ComptaJson::Texte(m, "ecart") == "0.00" &&
                                 ComptaJson::Texte(m, "total_debit") == ttc->AsString(0);
            std::printf("the invoice's total as the document holds it: %s\n", qPrintable(ttc->AsString(0)));
            const double ratio = tApercu.wall / tLecture.wall;
            std::printf(
                "preview of a 2000-line invoice: %.1f ms wall; reading its lines and VAT breakdown: %.1f "
                "ms wall; ratio %.2f (target <= 3)\n",
                tApercu.wall, tLecture.wall, ratio);
            // Takes a copy, because sorting would disturb the order of the rounds. With 11 values
            // it returns the sixth smallest; with an even number it would take the upper of the
            // two middle ones.
            auto mediane = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v.empty() ? 0.0 : v[v.size() / 2];
            };
            // This file exists on Linux only; elsewhere the load average is simply printed empty.
            QFile charge(QStringLiteral("/proc/loadavg"));
            const QByteArray uptime =
                charge.open(QIODevice::ReadOnly) ? charge.readLine().trimmed() : QByteArray();
            // For information only: the verdict below uses the ratio of the best times, which a
            // loaded machine disturbs less.
            std::printf("medians: preview %.1f ms, reading %.1f ms, ratio %.2f (load average %s)\n",
                        mediane(mApercu), mediane(mLecture), mediane(mApercu) / mediane(mLecture),
                        uptime.constData());
            std::printf("preview totals: debit %s, credit %s, %zu lines\n",
                        qPrintable(ComptaJson::Texte(m, "total_debit")),
                        qPrintable(ComptaJson::Texte(m, "total_credit")), m.at("lignes").size());

            // The grid from a kept 4,000-line preview.
            std::unique_ptr<TFoComptaPrevisualisation> fenetre(
                TFoBase::Create<TFoComptaPrevisualisation>(nullptr, nullptr, true));
            TFrComptaPrevisualisation *f = fenetre->Previsualisation();
            auto version = TKvPgSql::CreateRead(
                QStringLiteral("SELECT xmin::text FROM comptapiecesmodel WHERE id = :modele"), true);
            version->ParamByName(QStringLiteral("modele"))->SetAsGuid(TextToGuid(QLatin1String(kModele)));
            version->Execute();
            // The same sequence as in PrevDemo, on the bench's own model and period: initialise,
            // choose the document, then preview.
            f->Initialiser(TextToGuid(QLatin1String(kModele)), TextToGuid(QLatin1String(kPeriode)),
                           version->AsString(0), false, TGUID::Empty(), TGUID::Empty());
            f->ChoixDocument()->SetItemIndex(int(f->Documents().indexOf(TextToGuid(QLatin1String(kGrande)))));
            // Previewed once, before the timer, so the rounds below measure the filling of the
            // grid and not the server's work.
            f->Previsualiser();
            Timing grille;
            bool grilleJuste = true;
            for (int round = 0; round < 11; ++round) {
                Chronometrer(grille, [&] { f->Actualiser(TGUID::Empty()); });
                // 4,000 HT lines plus the third party's. This invoice has no VAT, taxes or stamp,
                // so those three rules must add no row. The count is checked after every round, so
                // a refresh that piled rows upon the previous ones would be caught.
                grilleJuste = grilleJuste && f->view()->DataController()->RecordCount() == 4001;
            }
            std::printf(
                "grid filled from a 4000-line preview: %.1f ms wall, %.1f ms cpu (target <= 100 ms)\n",
                grille.wall, grille.cpu);
            // Checked before the targets, since the speed of a wrong result means nothing.
            if (!attendu || !grilleJuste) {
                std::printf("FAIL: the preview or the grid is not the expected one\n");
                return 1;
            }
            // Both targets are tested before returning, so one run reports both misses.
            int code = 0;
            if (ratio > 3) {
                std::printf("FAIL: the preview takes %.2f times the reading\n", ratio);
                code = 1;
            }
            if (grille.wall > 100) {
                std::printf("FAIL: filling the grid takes %.1f ms\n", grille.wall);
                code = 1;
            }
            return code;
        },
        PrevRemplissage());
}
