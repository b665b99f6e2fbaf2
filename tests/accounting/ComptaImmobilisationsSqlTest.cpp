// The fixed assets and inventory functions of the dossier on a real server: the depreciation
// plans (straight-line with prorata, declining balance switching to straight-line), the year's
// annuities posted once, disposals and scrappings written as balanced pieces, cut-off entries
// and their reversal in the next exercise, the stock variation, the opening take-over, and what
// every generation refuses.

#include "tests/accounting/ComptaImmobilisationsFixture.h"

#include <gtest/gtest.h>

namespace {

// Calls the server functions as SQL text, reads the JSON they answer, then reads the tables to
// check what was really written. A refused call is compared by its whole message, so a changed
// wording fails here as much as a changed rule. SetUp empties the assets, pieces and numbering
// counters before each test, which is why piece numbers, counts and asset codes can be fixed
// texts. Inside a test the steps build on each other: a recorded code stays taken, a posted
// annuity stays posted and the counters move on.
class ComptaImmoSql : public ComptaImmoDossierTest {};

// Recording an asset is enough to write its plan: the rows are read back straight after Immo, with
// no generation call in between.
TEST_F(ComptaImmoSql, PlansStraightLineWithProrataAndDecliningBalance) {
    struct Cas {
        const char *quoi;
        const char *compte, *service, *valeur;
        // In years. Straight-line over 5 years gives 100000 / 5 = 20000 a year. From 1 July that
        // is 20000 * 184 / 365 = 10082.19 for 2026, and the missing 9917.81 falls in a sixth
        // calendar year.
        int duree;
        const char *mode;
        // One text per calendar year in the format of Plan(). The annuities must add up to the
        // value exactly, so rounding is made good in the last year: 33333.33 twice, then 33333.34.
        QStringList plan;
        // The depreciation account expected when none is given: an 8 is put after the leading 2 of
        // the asset account, so 2154 gives 28154.
        const char *amort;
    };
    const Cas cas[] = {
        {"straight-line from July: 184 days the first year, the rest at the end",
         "215",
         "2026-07-01",
         "100000",
         5,
         "lineaire",
         {"2026 10082.19 20.00", "2027 20000.00 20.00", "2028 20000.00 20.00", "2029 20000.00 20.00",
          "2030 20000.00 20.00", "2031 9917.81 20.00"},
         "2815"},
        {"straight-line from 1 January: the cents on the last year",
         "2154",
         "2026-01-01",
         "100000",
         3,
         "lineaire",
         {"2026 33333.33 33.33", "2027 33333.33 33.33", "2028 33333.34 33.33"},
         "28154"},
        {"declining by months from April, switching when straight-line over the rest is more",
         "218",
         "2025-04-15",
         "1000000",
         5,
         "degressif",
         {"2025 300000.00 40.00", "2026 280000.00 40.00", "2027 168000.00 40.00", "2028 112000.00 44.44",
          "2029 112000.00 80.00", "2030 28000.00 100.00"},
         "2818"},
    };
    // Numbers the codes P1, P2 and P3. The duplicate-code refusal further down needs P1 to have
    // been recorded here.
    int n = 0;
    for (const Cas &c : cas) {
        // The pointer from constData() lives only until the end of this statement. That is long
        // enough because Immo builds its SQL text before it returns.
        const QString id = Immo(QStringLiteral("P%1").arg(++n).toLatin1().constData(), c.compte, c.service,
                                c.valeur, c.duree, c.mode);
        // The rate shown is that of a full year even when the annuity is prorated: 2026 reads
        // 20.00 beside 10082.19.
        EXPECT_EQ(Plan(id), c.plan) << c.quoi;
        // Immo passes NULL for the depreciation account and 681 for the charge account, so the
        // first is derived by the server and the second is stored as given.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT compte_amort || ' ' || compte_dotation FROM "
                                        "comptaimmobilisations WHERE id = '%1'")
                             .arg(id)),
                  QLatin1String(c.amort) + QStringLiteral(" 681"))
            << c.quoi;
    }
    // An explicit coefficient.
    EXPECT_EQ(Plan(Immo("P9", "215", "2026-01-01", "10000", 4, "degressif", "3")).first(),
              QStringLiteral("2026 7500.00 75.00"));

    // What a record refuses.
    const struct {
        // The argument list in SQL, in the order of compta_immo_enregistrer, and the message it
        // must give. Each row breaks one rule and keeps the other arguments acceptable, since the
        // first failed check decides the message. The row for 2183 gives 2818 explicitly so that
        // only the inactive asset account can be refused. The row for 2157 shows that a missing
        // 28157 does not fall back on the existing 2815.
        const char *appel, *message;
    } refus[] = {
        {"NULL, 'X', 'x', '601', NULL, NULL, '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le compte d'immobilisation « 601 » n'est pas un compte 20x ou 21x du SCF."},
        {"NULL, 'X', 'x', '215', NULL, NULL, '', '2026-01-01', 10, 0, 5, 'Dégressif', NULL, NULL",
         "Mode d'amortissement inconnu : « Dégressif » (lineaire ou degressif)."},
        {"NULL, 'X', 'x', '215', NULL, NULL, '', '2026-13-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "La date de mise en service « 2026-13-01 » n'est pas une date correcte (AAAA-MM-JJ)."},
        {"NULL, 'P1', 'x', '215', NULL, NULL, '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le code d'immobilisation « P1 » est déjà utilisé."},
        {"NULL, 'X', 'x', '215', NULL, NULL, '', '2026-01-01', 0, 0, 5, 'lineaire', NULL, NULL",
         "La valeur d'acquisition doit être strictement positive."},
        // Accounts the annuities and the disposal would post on must be active accounts of the chart,
        // the derived depreciation account too.
        {"NULL, 'X', 'x', '2188', NULL, NULL, '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le compte d'immobilisation « 2188 » est absent du plan comptable ou inactif : créez-le dans le "
         "plan "
         "comptable ou choisissez-en un autre."},
        {"NULL, 'X', 'x', '2183', '2818', NULL, '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le compte d'immobilisation « 2183 » est absent du plan comptable ou inactif : créez-le dans le "
         "plan "
         "comptable ou choisissez-en un autre."},
        {"NULL, 'X', 'x', '2157', NULL, NULL, '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le compte d'amortissement « 28157 » est absent du plan comptable ou inactif : créez-le dans le "
         "plan "
         "comptable ou choisissez-en un autre."},
        {"NULL, 'X', 'x', '215', NULL, '6812', '', '2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL",
         "Le compte de dotation « 6812 » est absent du plan comptable ou inactif : créez-le dans le plan "
         "comptable ou choisissez-en un autre."},
    };
    // The texts are decoded as UTF-8 because they hold accents and French quotes; read as Latin-1,
    // neither the calls nor the messages would match.
    for (const auto &r : refus)
        EXPECT_EQ(
            Refus(
                QStringLiteral("SELECT public.compta_immo_enregistrer(%1)").arg(QString::fromUtf8(r.appel))),
            QString::fromUtf8(r.message));
}

// Follows one run of annuities from posting to deletion: the piece, the refusal of a second run,
// the register and schedule, then a new run once the draft is gone.
TEST_F(ComptaImmoSql, AnnuitiesOfTheYearArePostedOnce) {
    const QString lineaire = Immo("L1", "215", "2026-07-01", "100000", 5);
    // In service since 2025, so its 2026 annuity is the second of its plan, 280000. The 300000 of
    // 2025 was not posted, and the run for 2026 does not add it.
    Immo("D1", "218", "2025-04-15", "1000000", 5, "degressif");
    Immo("F1", "218", "2027-02-01", "5000", 5); // not yet in service
    // The run takes the plan rows of the date's year: 10082.19 for L1 and 280000.00 for D1,
    // 290082.19 together. F1 has no row for 2026 and is not counted in nb_immo.
    const TJsonValue r = Json(Dotations("2026-12-31"));
    EXPECT_EQ(ComptaJson::Texte(r, "numero"), QStringLiteral("IM-26/0001"));
    EXPECT_EQ(ComptaJson::Texte(r, "nb_immo"), QStringLiteral("2"));
    EXPECT_EQ(ComptaJson::Texte(r, "total_dotation"), QStringLiteral("290082.19"));
    const QString piece = ComptaJson::Texte(r, "piece_id");
    // Both assets share the charge account 681, so it gets one debit for the total, while each
    // depreciation account gets its own credit.
    EXPECT_EQ(Lignes(piece),
              (QStringList{QStringLiteral("681 D 290082.19"), QStringLiteral("2815 C 10082.19"),
                           QStringLiteral("2818 C 280000.00")}));
    // The generated piece is a draft, yet its annuities already count as posted, as the next call
    // shows.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT statut || ' ' || saisie FROM comptapieces WHERE id = '%1'").arg(piece)),
        QStringLiteral("brouillon true"));
    EXPECT_EQ(Refus(Dotations("2026-12-31")),
              QStringLiteral("Aucune dotation aux amortissements de l'année 2026 ne reste à comptabiliser."));

    // The register and the schedule know what is posted.
    const TJsonValue registre = Json(QStringLiteral("SELECT public.compta_immo_lister('active')::text"));
    // F1 is listed although it has no annuity posted: the register holds the active assets, not
    // just those of the last run.
    EXPECT_EQ(ComptaJson::Texte(registre, "nombre"), QStringLiteral("3"));
    // The index depends on the sort by code; the code is checked first so that a change of order
    // shows up before the amounts.
    const TJsonValue l1 = registre["lignes"][2]; // by code: D1, F1, L1
    EXPECT_EQ(ComptaJson::Texte(l1, "code"), QStringLiteral("L1"));
    // The accumulated depreciation counts what is posted, not what is planned. The net book value
    // follows from it: 100000 - 10082.19 = 89917.81.
    EXPECT_EQ(ComptaJson::Texte(l1, "cumul_amort"), QStringLiteral("10082.19"));
    EXPECT_EQ(ComptaJson::Texte(l1, "vnc"), QStringLiteral("89917.81"));
    EXPECT_EQ(ComptaJson::Texte(l1, "prochaine_annee"), QStringLiteral("2027"));
    EXPECT_EQ(ComptaJson::Texte(l1, "prochaine_dotation"), QStringLiteral("20000.00"));
    // The same figure as the piece: the unposted 2025 annuity of D1 is not in the accumulated
    // total.
    EXPECT_EQ(ComptaJson::Texte(registre, "total_amort"), QStringLiteral("290082.19"));
    const TJsonValue tableau =
        Json(QStringLiteral("SELECT public.compta_immo_tableau('%1')::text").arg(lineaire));
    // The first row is 2026, now tied to its piece by number; the second is 2027 and still to be
    // posted.
    EXPECT_EQ(ComptaJson::Texte(tableau["lignes"][0], "comptabilise"), QStringLiteral("true"));
    EXPECT_EQ(ComptaJson::Texte(tableau["lignes"][0], "piece_numero"), QStringLiteral("IM-26/0001"));
    EXPECT_EQ(ComptaJson::Texte(tableau["lignes"][1], "comptabilise"), QStringLiteral("false"));

    // A deleted draft gives its annuities back.
    db->ExecuteDirect(QStringLiteral("DELETE FROM comptaecritures WHERE piece_id = '%1'; "
                                     "DELETE FROM comptapieces WHERE id = '%1'")
                          .arg(piece));
    // Getting the full total again proves that both annuities became available, where the same
    // call was refused while the draft existed.
    EXPECT_EQ(ComptaJson::Texte(Json(Dotations("2026-12-31")), "total_dotation"),
              QStringLiteral("290082.19"));
}

// Takes four assets through a sale at a loss, a sale at a gain, a scrapping and a refused sale. No
// annuity is posted beforehand, so each piece that is written must first catch up the depreciation
// due.
TEST_F(ComptaImmoSql, DisposalsAreBalancedPiecesThatEndThePlan) {
    const QString vendu = Immo("V1", "215", "2026-01-01", "100000", 5);
    const TJsonValue r =
        Json(QStringLiteral(
                 "SELECT public.compta_immo_ceder('%1', NULL, '2026-06-30', 90000, '462', NULL, false)::text")
                 .arg(vendu));
    // 181 days of 2026 at 20,000 a year; the net book value above the price is a loss.
    EXPECT_EQ(ComptaJson::Texte(r, "dotation_complementaire"), QStringLiteral("9917.81"));
    // 100000 - 9917.81 = 90082.19. Sold for 90000, the asset leaves a result of -82.19, which the
    // piece debits to 652.
    EXPECT_EQ(ComptaJson::Texte(r, "vnc"), QStringLiteral("90082.19"));
    EXPECT_EQ(ComptaJson::Texte(r, "plus_moins_value"), QStringLiteral("-82.19"));
    const QString piece = ComptaJson::Texte(r, "piece_id");
    // The order matters to the comparison: the catch-up annuity first, then the depreciation
    // cleared, the price, the loss and last the asset at its full value. Each side adds up to
    // 109917.81.
    EXPECT_EQ(Lignes(piece), (QStringList{QStringLiteral("681 D 9917.81"), QStringLiteral("2815 C 9917.81"),
                                          QStringLiteral("2815 D 9917.81"), QStringLiteral("462 D 90000.00"),
                                          QStringLiteral("652 D 82.19"), QStringLiteral("215 C 100000.00")}));
    EXPECT_TRUE(Equilibree(piece));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut || ' ' || piece_cession_id FROM comptaimmobilisations "
                                    "WHERE id = '%1'")
                         .arg(vendu)),
              QStringLiteral("cedee ") + piece);
    // The 2026 row drops from 20000 to the part that was posted and the rows of 2027 to 2030 are
    // gone, so nothing is left to post later.
    EXPECT_EQ(Plan(vendu), QStringList{QStringLiteral("2026 9917.81 20.00")});

    // A gain on 752.
    const QString gain = Immo("V2", "218", "2026-01-01", "10000", 5);
    const QString pieceGain = ComptaJson::Texte(
        Json(QStringLiteral(
                 "SELECT public.compta_immo_ceder('%1', NULL, '2026-12-31', 12000, '512', NULL, false)::text")
                 .arg(gain)),
        "piece_id");
    EXPECT_EQ(Lignes(pieceGain).last(), QStringLiteral("752 C 4000.00"));
    EXPECT_TRUE(Equilibree(pieceGain));

    // Scrapping: the years not posted before, and this one whole at its last day; no receivable.
    const QString rebut = Immo("R1", "218", "2024-01-01", "50000", 5);
    const TJsonValue s =
        Json(QStringLiteral(
                 "SELECT public.compta_immo_ceder('%1', NULL, '2026-12-31', 0, '462', NULL, true)::text")
                 .arg(rebut));
    // The 2024 and 2025 annuities go into the 2026 piece, although a run of annuities takes one
    // year only.
    EXPECT_EQ(ComptaJson::Texte(s, "dotation_complementaire"), QStringLiteral("30000.00"));
    // Account 462 was passed but has no line, as a scrapping has no price to receive.
    EXPECT_EQ(Lignes(ComptaJson::Texte(s, "piece_id")),
              (QStringList{QStringLiteral("681 D 30000.00"), QStringLiteral("2818 C 30000.00"),
                           QStringLiteral("2818 D 30000.00"), QStringLiteral("652 D 20000.00"),
                           QStringLiteral("218 C 50000.00")}));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut FROM comptaimmobilisations WHERE id = '%1'").arg(rebut)),
              QStringLiteral("rebut"));
    EXPECT_EQ(Refus(QStringLiteral(
                        "SELECT public.compta_immo_ceder('%1', NULL, '2026-12-31', 0, '462', NULL, true)")
                        .arg(rebut)),
              QStringLiteral("L'immobilisation R1 est déjà sortie du registre."));
    // V2 is already sold and the price is negative too: the message shows that the asset's status
    // is checked before the price.
    EXPECT_EQ(Refus(QStringLiteral(
                        "SELECT public.compta_immo_ceder('%1', NULL, '2026-12-31', -5, '462', NULL, false)")
                        .arg(gain)),
              QStringLiteral("L'immobilisation V2 est déjà sortie du registre."));
    // The price check can only be reached with an asset still in the register, hence a new one.
    const QString autre = Immo("V3", "218", "2026-01-01", "10000", 5);
    EXPECT_EQ(Refus(QStringLiteral(
                        "SELECT public.compta_immo_ceder('%1', NULL, '2026-12-31', -5, '462', NULL, false)")
                        .arg(autre)),
              QStringLiteral("Le prix de cession ne peut pas être négatif."));
    // The register lists by status.
    EXPECT_EQ(
        ComptaJson::Texte(Json(QStringLiteral("SELECT public.compta_immo_lister('cedee')::text")), "nombre"),
        QStringLiteral("2"));
}

// Writes one closing piece for each type and checks that its reversal is the exact mirror, dated
// in the next exercise.
TEST_F(ComptaImmoSql, CutOffEntriesByTypeWithTheirReversalNextExercise) {
    // The expected closing lines have the debit first; the reversal is worked out from them. The
    // lower-case "pca" checks that the type is accepted in either case.
    const struct {
        const char *type, *compte;
        QStringList cloture;
    } cas[] = {
        {"CCA", "616", {QStringLiteral("486 D 1500.75"), QStringLiteral("616 C 1500.75")}},
        {"pca", "706", {QStringLiteral("706 D 1500.75"), QStringLiteral("487 C 1500.75")}},
        {"FNP", "616", {QStringLiteral("616 D 1500.75"), QStringLiteral("408 C 1500.75")}},
        {"FAE", "706", {QStringLiteral("418 D 1500.75"), QStringLiteral("706 C 1500.75")}},
    };
    for (const auto &c : cas) {
        const TJsonValue r = Json(QStringLiteral("SELECT public.compta_inventaire_generer_cutoff(NULL, '%1', "
                                                 "'2026-12-31', '%2', 1500.75, 'Régul', NULL, NULL, "
                                                 "'2027-01-01')::text")
                                      .arg(QLatin1String(c.type), QLatin1String(c.compte)));
        EXPECT_EQ(Lignes(ComptaJson::Texte(r, "piece_cloture_id")), c.cloture) << c.type;
        // The reversal is a separate piece with its own id, returned by the same call.
        const QString extourne = ComptaJson::Texte(r, "piece_extourne_id");
        // Swaps the sides while keeping the accounts. left(3) is the whole account because the
        // accounts in this table have three digits; a longer one would be cut.
        QStringList inverse = {c.cloture[0].left(3) + QStringLiteral(" C 1500.75"),
                               c.cloture[1].left(3) + QStringLiteral(" D 1500.75")};
        // Puts the debit first again, as the server does. For CCA the result is "616 D 1500.75",
        // then "486 C 1500.75".
        std::swap(inverse[0], inverse[1]);
        EXPECT_EQ(Lignes(extourne), inverse) << c.type;
        // The call names no period, so the reversal's exercise is found from its date: 1 January
        // 2027 falls in Exercice 2027.
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT periode_id || ' ' || date_comptable FROM comptapieces WHERE id = "
                                  "'%1'")
                       .arg(extourne)),
            QLatin1String(PSuivant) + QStringLiteral(" 2027-01-01"))
            << c.type;
    }
    // Without a reversal date: one piece only.
    const TJsonValue seul = Json(QStringLiteral("SELECT public.compta_inventaire_generer_cutoff(NULL, 'CCA', "
                                                "'2026-12-31', '616', 10, '', NULL, NULL, '')::text"));
    // The four pieces counted next in the following exercise are the reversals of the loop above;
    // a fifth would mean that the empty date had still produced one.
    EXPECT_EQ(ComptaJson::Texte(seul, "piece_extourne_numero"), QString());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE periode_id = '%1'")
                         .arg(QLatin1String(PSuivant))),
              QStringLiteral("4"));
    // An empty extourne asks for no reversal, which leaves the type and the account as the only
    // things to refuse. The last row uses the inventory date itself: the reversal must come
    // strictly later, even though that day belongs to an existing exercise.
    const struct {
        const char *type, *compte, *extourne, *message;
    } refus[] = {
        {"XYZ", "616", "", "Type de régularisation inconnu : « XYZ » (CCA, PCA, FNP ou FAE)."},
        {"CCA", "706", "",
         "Une régularisation CCA se passe sur un compte de charges (classe 6) : « 706 » ne convient pas."},
        {"CCA", "616", "2028-01-01",
         "Aucun exercice ne contient la date d'extourne du 01/01/2028 : créez l'exercice suivant ou laissez "
         "la "
         "date vide."},
        {"CCA", "616", "2026-12-31",
         "La date d'extourne du 31/12/2026 doit suivre la date d'inventaire du 31/12/2026."},
    };
    for (const auto &r : refus)
        EXPECT_EQ(
            Refus(QStringLiteral("SELECT public.compta_inventaire_generer_cutoff(NULL, '%1', '2026-12-31', "
                                 "'%2', 10, '', NULL, NULL, '%3')")
                      .arg(QLatin1String(r.type), QLatin1String(r.compte), QLatin1String(r.extourne))),
            QString::fromUtf8(r.message))
            << r.type;
}

// The steps share the numbering: the two stock variations take the first two numbers of the OD
// journal, so the opening piece gets the third. The opening stock is inserted with its own number,
// AN-1, and does not move the counter.
TEST_F(ComptaImmoSql, StockVariationAndOpeningTakeOver) {
    // An opening stock of 50,000 on 300 and 30.
    db->ExecuteDirect(QStringLiteral("WITH p AS (INSERT INTO comptapieces (periode_id, journal_id, numero, "
                                     "date_comptable, statut) VALUES "
                                     "('%1', '%2', 'AN-1', '2026-01-01', 'validee') RETURNING id) INSERT "
                                     "INTO comptaecritures (piece_id, "
                                     "ordre, compte, debit, credit) SELECT p.id, v.o, v.c, v.d, v.k FROM p, "
                                     "(VALUES (1, '300', 30000, 0), "
                                     "(2, '30', 20000, 0), (3, '101', 0, 50000)) v(o, c, d, k)")
                          .arg(QLatin1String(POuvert), QLatin1String(JOd)));
    // Account 30 stands for itself and its sub-accounts, so the opening stock is 20000 + 30000 =
    // 50000, and the net variation is 65000 - 50000 = 15000.
    const TJsonValue r =
        Json(QStringLiteral("SELECT public.compta_inventaire_variation_stocks(NULL, '2026-12-31', "
                            "'30', NULL, 65000, NULL, NULL)::text"));
    EXPECT_EQ(ComptaJson::Texte(r, "compte_variation"), QStringLiteral("603"));
    EXPECT_EQ(ComptaJson::Texte(r, "stock_initial"), QStringLiteral("50000.00"));
    EXPECT_EQ(ComptaJson::Texte(r, "variation_nette"), QStringLiteral("15000.00"));
    // The opening stock is cancelled account by account, whereas the counted stock goes entirely
    // on the account that was asked for, 30.
    EXPECT_EQ(Lignes(ComptaJson::Texte(r, "piece_id")),
              (QStringList{QStringLiteral("603 D 20000.00"), QStringLiteral("30 C 20000.00"),
                           QStringLiteral("603 D 30000.00"), QStringLiteral("300 C 30000.00"),
                           QStringLiteral("30 D 65000.00"), QStringLiteral("603 C 65000.00")}));
    // The account then stands at the count; a product stock varies on 724.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT sum(debit - credit)::text FROM comptaecritures WHERE compte LIKE '30%'")),
              QStringLiteral("65000.00"));
    // There is no opening stock on 355, but one cent of final stock is enough for a piece. Only
    // when both are zero is the call refused, as for 31 below.
    EXPECT_EQ(ComptaJson::Texte(Json(QStringLiteral("SELECT public.compta_inventaire_variation_stocks(NULL, "
                                                    "'2026-12-31', '355', NULL, 0.01, NULL, NULL)::text")),
                                "compte_variation"),
              QStringLiteral("724"));
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT public.compta_inventaire_variation_stocks(NULL, '2026-12-31', '31', "
                             "NULL, 0, NULL, NULL)")),
        QStringLiteral("Stock initial et stock final nuls sur le compte 31 : aucune écriture à passer."));

    // Passes NULL for the arguments before the lines, so the server picks the date and the
    // journal. The JSON goes inside an SQL literal unescaped and must hold no single quote.
    const auto reprise = [this](const char *ALignes) {
        return QStringLiteral(
                   "SELECT public.compta_inventaire_reprise_ouverture(NULL, NULL, NULL, '%1')::text")
            .arg(QLatin1String(ALignes));
    };
    const TJsonValue o =
        Json(reprise(R"([{"compte":"512","auxiliaire":"","debit":"100000.00","credit":"0.00",)"
                     R"("libelle":"Banque"},{"compte":"101","auxiliaire":"","debit":"0.00",)"
                     R"("credit":"100000.00","libelle":"Capital"}])"));
    EXPECT_EQ(ComptaJson::Texte(o, "nb_lignes"), QStringLiteral("2"));
    EXPECT_EQ(ComptaJson::Texte(o, "total_debit"), QStringLiteral("100000.00"));
    // With no date given, the piece falls on the first day of the open exercise.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT date_comptable || ' ' || numero FROM comptapieces WHERE id = '%1'")
                   .arg(ComptaJson::Texte(o, "piece_id"))),
        QStringLiteral("2026-01-01 OD-26/0003"));
    // The balance is checked to the cent: 100.00 against 99.99 is refused, with the gap stated.
    EXPECT_EQ(Refus(reprise(R"([{"compte":"512","debit":"100.00","credit":"0.00"},)"
                            R"({"compte":"101","debit":"0.00","credit":"99.99"}])")),
              QStringLiteral("La reprise n'est pas équilibrée : débit 100.00, crédit 99.99 (écart 0.01)."));
    // The amounts balance here, so the account's class is the only reason to refuse. Lines are
    // counted from 1 in the message.
    EXPECT_EQ(Refus(reprise(R"([{"compte":"512","debit":"100.00","credit":"0.00"},)"
                            R"({"compte":"601","debit":"0.00","credit":"100.00"}])")),
              QStringLiteral("Ligne 2 : le compte « 601 » n'est pas un compte de bilan (classes 1 à 5)."));
}

// Runs the same five generations against three barriers in turn. Their other arguments are
// acceptable, so the message can only come from the barrier under test.
TEST_F(ComptaImmoSql, EveryGenerationRefusesAClosedExerciseALockedMonthAndAMissingRight) {
    // In service from 2025, so it has an annuity both in the closed exercise and in the open one.
    // It must be recorded before the right is withdrawn, since recording needs that right too.
    const QString immo = Immo("A1", "215", "2025-01-01", "10000", 5);
    // Builds the five calls for a period and a date. The period is passed explicitly, so the
    // closed exercise can be aimed at while the context stays on the open one.
    const auto appels = [&](const char *APeriode, const char *ADate) {
        const QString p = QLatin1String(APeriode), d = QLatin1String(ADate);
        return QStringList{
            QStringLiteral("SELECT public.compta_immo_generer_dotations('%1', '%2', NULL)").arg(p, d),
            QStringLiteral("SELECT public.compta_immo_ceder('%3', '%1', '%2', 0, '462', NULL, true)")
                .arg(p, d, immo),
            QStringLiteral(
                "SELECT public.compta_inventaire_generer_cutoff('%1', 'CCA', '%2', '616', 10, '', NULL, "
                "NULL, '')")
                .arg(p, d),
            QStringLiteral(
                "SELECT public.compta_inventaire_variation_stocks('%1', '%2', '30', NULL, 10, NULL, NULL)")
                .arg(p, d),
            QStringLiteral("SELECT public.compta_inventaire_reprise_ouverture('%1', '%2', NULL, "
                           "'[{\"compte\":\"512\",\"debit\":\"1\"},{\"compte\":\"101\",\"credit\":\"1\"}]')")
                .arg(p, d),
        };
    };
    for (const QString &appel : appels(PClos, "2025-12-31"))
        EXPECT_EQ(Refus(appel),
                  QStringLiteral("L'exercice « Exercice 2025 » est clôturé : aucune pièce ne peut y "
                                 "être écrite."))
            << appel.toStdString();
    db->ExecuteDirect(
        QStringLiteral("UPDATE periodeclotures SET compta_verrou_mois = '2026-06-30' WHERE id = '%1'")
            .arg(QLatin1String(POuvert)));
    // The date is the lock date itself: the lock includes its last day.
    for (const QString &appel : appels(POuvert, "2026-06-30"))
        EXPECT_EQ(Refus(appel),
                  QStringLiteral("Le mois du 30/06/2026 est verrouillé : datez la pièce après le "
                                 "30/06/2026."))
            << appel.toStdString();
    // Rewrites the group's whole rights document, with this one action set to false.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // The June lock is still in place, so the date moves to December; otherwise the lock could be
    // what refuses.
    for (const QString &appel : appels(POuvert, "2026-12-31"))
        EXPECT_EQ(Refus(appel), QStringLiteral("Génération comptable non autorisée pour ce groupe."))
            << appel.toStdString();
    // Recording an asset posts nothing by itself but is held to the same right as the generations.
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT public.compta_immo_enregistrer(NULL, 'B', 'b', '215', NULL, NULL, '', "
                             "'2026-01-01', 10, 0, 5, 'lineaire', NULL, NULL)")),
        QStringLiteral("Génération comptable non autorisée pour ce groupe."));
    // Nothing was written by any of them.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("0"));
}

} // namespace
