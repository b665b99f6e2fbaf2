// What a user waits for when a large result reaches a dashboard's table or cross table, in one
// run, best of 5 rounds, the sides alternating:
// - a cross table of 100,000 rows (1,000 row keys x 50 column keys, each cell given twice) filled
//   by the renderer, against summing the same cells in a plain loop over the result (keys looked
//   up in hashes): target <= 2 x;
// - a table element of 10,000 rows (variation, objective and realisation, colours, footer sum)
//   filled by the renderer, against the engine converting the same rows from the server's answer:
//   target <= 1.3 x.
// Fails when a sum or a row differs. Needs the private cluster's variables (scripts/pg-local env
// DIR) for the table's side; processor times of the main thread.
//
// With --montrer it shows every form of chart, a table and a cross table on small results in a
// window of the screen's size, for a look (VELMOR_DEMO_MS, 60 s by default).

#include "bench/BenchSupport.h"
#include "dashboards/render/TdbRendu.h"
#include "data/KvPgSql.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPivot.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgTest.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The cross table's result holds 1,000 x 50 x 2 = 100,000 records. The factor 2 gives each cell
// two records, so that filling a cell needs an addition and not just a copy.
constexpr int kLignesCroise = 1000;
constexpr int kColonnesCroise = 50;
constexpr int kEnregistrementsCroise = kLignesCroise * kColonnesCroise * 2;
// Must stay equal to the upper bound of generate_series in SqlTableauBanc: both sides of the
// table's measure check their row count against it.
constexpr int kLignesTableau = 10000;

// The products modulo 9973 spread the amounts without random numbers, so that each run gets the
// same rows: row 1 gives ca 13, comparaison 7 and objectif 12. The + 1 keeps the objective at 1 or
// more, even at i = 9973 where the product's remainder is 0.
const char *const SqlTableauBanc =
    "SELECT 'c' || i AS cle, 'Client ' || i AS libelle, (i * 13 % 9973)::numeric(14,2) AS ca, "
    "(i * 7 % 9973)::numeric(14,2) AS comparaison, (i * 11 % 9973 + 1)::numeric(14,2) AS objectif "
    "FROM generate_series(1, 10000) i";

// One source; calculations answered when the bench says.
class TServicesBancVisuels final : public ITdbServicesRendu {
public:
    // Any code finds the same source, so an element's Source text has no effect on what is drawn
    // here.
    bool TrouverSource(const QString &, TTdbSource &ASource) override {
        ASource = Source;
        return true;
    }
    // Keeps the renderer's callback instead of computing anything; the bench then calls Fin with a
    // ready result, which separates the request from the answer. There is room for one callback
    // only: a second launch replaces the first, so each Calculer must be answered before the next
    // one.
    ITdbCalculPtr LancerCalcul(const TTdbSource &, const TTdbParametres &, TTdbFinCalcul AFin) override {
        Fin = std::move(AFin);
        return std::make_shared<TTdbCalcul>();
    }
    TTdbSource Source;
    TTdbFinCalcul Fin;
};

// Describes the columns the bench results use, through the same JSON readers as a real source. The
// two axes and "croise" allow the client x month table, and "objectifs" names ca as the measure
// that takes an objective.
TTdbSource SourceBancVisuels() {
    TTdbSource s;
    s.Code = QStringLiteral("banc");
    s.Fonction = QStringLiteral("tdb_banc");
    s.Titre = QStringLiteral("Banc");
    s.Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"cle","role":"cle"},{"nom":"libelle"},{"nom":"cle2","role":"cle"},{"nom":"libelle2","role":"cle"},)"
        R"({"nom":"ca","role":"mesure","format":"montant","plusMieux":true},)"
        R"({"nom":"comparaison","role":"comparaison","format":"montant"}])"));
    LireParametresSource(QStringLiteral(R"({"axes":["client","mois"],"croise":true,"objectifs":["ca"]})"), s);
    return s;
}

// Typed columns, as the engine makes them from the server's rows.
TTdbResultatPtr ResultatCroiseBanc() {
    // Five parallel columns: four of text (both keys and their labels), then the amount as a real
    // number. Genre tells which vector of a column holds its values, so it must agree with the
    // push_back calls below.
    std::vector<TTdbResultat::TColonne> colonnes(5);
    for (int k = 0; k < 4; ++k)
        colonnes[std::size_t(k)].Genre = TTdbResultat::gTexte;
    colonnes[4].Genre = TTdbResultat::gReel;
    for (int i = 0; i < kEnregistrementsCroise; ++i) {
        // The client changes on each record and the month every 1,000 records; after 50,000
        // records the same cells come round again. Record 51,003 gives l = 3 and c = 51 % 50 = 1,
        // the cell already filled by record 1,003.
        const int l = i % kLignesCroise, c = (i / kLignesCroise) % kColonnesCroise;
        // Keys are padded with zeros (c0003, 2026-01) so that sorting them as text gives their
        // numeric order, which is also their order of first appearance.
        colonnes[0].Textes.push_back(QStringLiteral("c%1").arg(l, 4, 10, QLatin1Char('0')));
        colonnes[1].Textes.push_back(QStringLiteral("Client %1").arg(l));
        colonnes[2].Textes.push_back(QStringLiteral("2026-%1").arg(c, 2, 10, QLatin1Char('0')));
        colonnes[3].Textes.push_back(QStringLiteral("Mois %1").arg(c));
        // Cell (0, 0) receives 0.25 from record 0 and 503.25 from record 50,000, so 503.5 in all.
        // Quarters are exact in binary, so the sums carry no rounding of their own.
        colonnes[4].Reels.push_back(double((i * 37) % 1009) + 0.25);
    }
    // One null flag per record in each column, all false: the flags have to be as long as the
    // values.
    for (auto &c : colonnes)
        c.Nuls.assign(std::size_t(kEnregistrementsCroise), false);
    return std::make_shared<const TTdbResultat>(QStringList{QStringLiteral("cle"), QStringLiteral("libelle"),
                                                            QStringLiteral("cle2"),
                                                            QStringLiteral("libelle2"), QStringLiteral("ca")},
                                                std::move(colonnes), kEnregistrementsCroise);
}

// The cells summed by hand: rows and columns in order of first appearance.
std::vector<double> SommesSimples(const TTdbResultat &R, int &ALignes, int &AColonnes) {
    // Column indexes are looked up once, outside the loop, so that the plain side is charged for
    // reading and summing only.
    const int cle = R.IndexColonne(QStringLiteral("cle")), cle2 = R.IndexColonne(QStringLiteral("cle2")),
              ca = R.IndexColonne(QStringLiteral("ca"));
    // Works in two passes. The first gives each key its index and keeps every record's place and
    // value; the second adds them up. The sums cannot be made in the first pass because a cell's
    // position depends on the number of columns, known only once all records are read.
    QHash<QString, int> lignes, colonnes;
    std::vector<std::pair<int, int>> places;
    std::vector<double> valeurs;
    places.reserve(std::size_t(R.NombreLignes()));
    valeurs.reserve(std::size_t(R.NombreLignes()));
    for (int i = 0; i < R.NombreLignes(); ++i) {
        auto place = [](QHash<QString, int> &AIndex, const QString &ACle) {
            auto it = AIndex.constFind(ACle);
            // A new key takes the hash's size before insertion as its index, so the first key gets
            // 0, the second 1, and so on without gaps.
            return it != AIndex.cend() ? it.value() : AIndex.insert(ACle, int(AIndex.size())).value();
        };
        const int l = place(lignes, R.Texte(i, cle));
        const int c = place(colonnes, R.Texte(i, cle2));
        places.emplace_back(l, c);
        valeurs.push_back(R.Nombre(i, ca));
    }
    ALignes = int(lignes.size());
    AColonnes = int(colonnes.size());
    // Row-major layout: cell (l, c) lies at l * AColonnes + c. With 50 columns, cell (3, 1) is at
    // 151. The caller must index the returned vector the same way.
    std::vector<double> sommes(std::size_t(ALignes) * std::size_t(AColonnes), 0);
    for (std::size_t i = 0; i < places.size(); ++i)
        sommes[std::size_t(places[i].first) * std::size_t(AColonnes) + std::size_t(places[i].second)] +=
            valeurs[i];
    return sommes;
}

// Twelve months by three clients, with comparison and objective.
TTdbResultatPtr ResultatMontrer(bool ASecondAxe) {
    // Builds a small result of four clients: one record each without the second axis, or one for
    // each of four months with it, 16 in all. The last client uses the key "~autres", so the
    // grouped remainder can be seen beside ordinary clients.
    const QStringList clients = {QStringLiteral("Sarl Atlas"), QStringLiteral("Eurl Tassili"),
                                 QStringLiteral("Ets Hoggar"), QStringLiteral("Autres")};
    const QStringList mois = {QStringLiteral("Janv."), QStringLiteral("Févr."), QStringLiteral("Mars"),
                              QStringLiteral("Avr.")};
    std::vector<QVariant> c;
    if (!ASecondAxe) {
        // The comparison is 0.8, 0.9, 1.0 then 1.1 times the amount, which shows a rise, no change
        // and a fall. The "~autres" record has no objective, which shows how an empty one is
        // drawn.
        const double ca[] = {1850000, 1240000, 760000, 310000};
        for (int i = 0; i < 4; ++i)
            c.insert(c.end(), {i == 3 ? QStringLiteral("~autres") : QStringLiteral("c%1").arg(i), clients[i],
                               QVariant(), QVariant(), ca[i], ca[i] * (0.8 + 0.1 * i),
                               i == 3 ? QVariant() : QVariant(ca[i] * 1.05)});
    } else
        for (int i = 0; i < 4; ++i)
            for (int m = 0; m < 4; ++m)
                c.insert(c.end(), {i == 3 ? QStringLiteral("~autres") : QStringLiteral("c%1").arg(i),
                                   clients[i], QStringLiteral("2026-0%1").arg(m + 1), mois[m],
                                   100000.0 * (4 - i) + 35000.0 * m, QVariant(), QVariant()});
    // The values lie record after record in the order of these seven names. A column added here
    // needs a value in both insertions above, or every later value shifts to the wrong column.
    return std::make_shared<const TTdbResultat>(
        QStringList{QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("cle2"),
                    QStringLiteral("libelle2"), QStringLiteral("ca"), QStringLiteral("comparaison"),
                    QStringLiteral("objectif")},
        std::move(c));
}

// Draws each form of chart, a table and a cross table through the same renderer as the measured
// run, but on a visible window, and returns when the timer ends the event loop.
int Montrer(QApplication &AApp) {
    TServicesBancVisuels services;
    services.Source = SourceBancVisuels();
    QScrollArea zone;
    zone.setWidgetResizable(true);
    auto *layout = new TLayoutControl;
    zone.setWidget(layout);
    TTdbRendu rendu(nullptr, layout, &services);
    struct TVu {
        TTdbTypeElement Type;
        TTdbForme Forme;
        int Largeur;
        const char *Titre;
    };
    // Each line is a row of the layout with exactly three places. A place without a title is
    // filler and is skipped, so the type and form given there do not matter.
    const TVu vus[][3] = {
        {{teGraphique, tgBarres, 6, "Barres avec comparaison et objectif"},
         {teGraphique, tgBarresHorizontales, 6, "Barres horizontales"},
         {teKpi, tgBarres, 0, nullptr}},
        {{teGraphique, tgCourbe, 4, "Courbe"},
         {teGraphique, tgAires, 4, "Aires"},
         {teGraphique, tgAnneau, 4, "Anneau"}},
        {{teGraphique, tgSecteurs, 4, "Secteurs"},
         {teGraphique, tgCombine, 4, "Barres et courbe"},
         {teGraphique, tgPareto, 4, "Pareto"}},
        {{teGraphique, tgBarresEmpilees, 6, "Barres empilées par mois"},
         {teTableau, tgBarres, 6, "Tableau par client"},
         {teKpi, tgBarres, 0, nullptr}},
        {{teCroise, tgBarres, 12, "Tableau croisé client × mois"},
         {teKpi, tgBarres, 0, nullptr},
         {teKpi, tgBarres, 0, nullptr}},
    };
    // VELMOR_DEMO_BAS: the rows from the last (the table and the cross table first)
    std::vector<const TVu *> lignes;
    // Only pointers to the rows of vus are kept, so reversing the order moves no description; vus
    // must live as long as this vector.
    for (const auto &ligne : vus)
        lignes.push_back(ligne);
    if (qEnvironmentVariableIsSet("VELMOR_DEMO_BAS"))
        std::reverse(lignes.begin(), lignes.end());
    int n = 0;
    for (const TVu *ligne : lignes) {
        TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee%1").arg(n++));
        for (int k = 0; k < 3; ++k) {
            const TVu &v = ligne[k];
            if (!v.Titre)
                continue;
            TTdbElement d;
            d.TypeElement = v.Type;
            d.Forme = v.Forme;
            d.Source = QStringLiteral("banc");
            d.Titre = QString::fromUtf8(v.Titre);
            d.Mesure = QStringLiteral("ca");
            d.Axe = QStringLiteral("client");
            d.Largeur = v.Largeur;
            d.Objectif = true;
            // The thresholds fall between the sample amounts: 1,850,000 and 1,240,000 lie above
            // both, 760,000 between them and 310,000 below both.
            d.SeuilVert = 1000000;
            d.SeuilRouge = 500000;
            // The element and the result given to it must agree on the second axis: the same flag
            // sets Axe2 here and picks the 16-record result below.
            const bool secondAxe = v.Type == teCroise || v.Forme == tgBarresEmpilees;
            if (secondAxe)
                d.Axe2 = QStringLiteral("mois");
            TTdbElementAffiche *A = rendu.CreerElement(rangee, d, tcN1);
            rendu.Calculer(A, TTdbParametres());
            // Answered at once, before the next turn of the loop launches another calculation and
            // replaces the kept callback.
            services.Fin(ResultatMontrer(secondAxe), QString());
        }
    }
    zone.resize(AApp.primaryScreen()->availableSize());
    zone.show();
    // An unset, unreadable, zero or negative VELMOR_DEMO_MS reads as 0 or less, so the window then
    // stays for 60,000 ms.
    QTimer::singleShot(qEnvironmentVariableIntValue("VELMOR_DEMO_MS") > 0
                           ? qEnvironmentVariableIntValue("VELMOR_DEMO_MS")
                           : 60000,
                       &AApp, &QCoreApplication::quit);
    return AApp.exec();
}

} // namespace

int main(int argc, char **argv) {
    // Handled before the platform is forced to offscreen, since the demonstration needs a real
    // screen.
    if (argc > 1 && QByteArray(argv[1]) == "--montrer") {
        QApplication app(argc, argv);
        return Montrer(app);
    }
    // Qt reads this variable when the application object is built, so it must be set before the
    // next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool atteint = true;

    TServicesBancVisuels services;
    services.Source = SourceBancVisuels();
    QWidget fenetre;
    fenetre.resize(1200, 900);
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee0"));
    TTdbRendu rendu(nullptr, layout, &services);
    // Shows R on the element: the request, then its answer (the part timed).
    auto montrer = [&](TTdbElementAffiche *A, const TTdbResultatPtr &R, Timing &ATemps) {
        // The cache is emptied first so that the renderer asks the service again in each round
        // instead of reusing an earlier answer. Only the call of Fin is timed: converting the
        // result and launching the request stay outside.
        rendu.ViderCache();
        rendu.Calculer(A, TTdbParametres());
        Chronometrer(ATemps, [&] { services.Fin(R, QString()); });
    };

    // ---- the cross table
    {
        TTdbElement d;
        d.TypeElement = teCroise;
        d.Source = QStringLiteral("banc");
        d.Mesure = QStringLiteral("ca");
        d.Axe = QStringLiteral("client");
        d.Axe2 = QStringLiteral("mois");
        TTdbElementAffiche *A = rendu.CreerElement(rangee, d, tcN1);
        // Built once, outside the timings, and given to both sides, so that they sum the very same
        // records.
        const TTdbResultatPtr R = ResultatCroiseBanc();
        Timing croise, simple;
        std::vector<double> sommes;
        int nl = 0, nc = 0;
        const bool ok = EnAlternance(
            5,
            [&] {
                montrer(A, R, croise);
                // The size is checked in every round, so a fast but incomplete fill cannot count
                // as a good time.
                return int(A->Croise->RowKeys().size()) == kLignesCroise;
            },
            [&] {
                Chronometrer(simple, [&] { sommes = SommesSimples(*R, nl, nc); });
                return nl == kLignesCroise && nc == kColonnesCroise;
            });
        // month keys sort as their text, which is their order of appearance here
        bool memes = ok && int(A->Croise->ColumnKeys().size()) == kColonnesCroise;
        // Index l names the same client on both sides because the padded row keys sort in their
        // order of appearance. The comparison stops at the first cell that differs.
        for (int l = 0; memes && l < nl; ++l)
            for (int c = 0; memes && c < nc; ++c)
                memes = std::abs(A->Croise->CellValue(l, c).toDouble() -
                                 sommes[std::size_t(l) * std::size_t(nc) + std::size_t(c)]) < 1e-6;
        // Processor time is compared rather than elapsed time, so that other work on the machine
        // weighs less on the ratio.
        const double ratio = croise.cpu / simple.cpu;
        std::printf(
            "cross table of %d rows (%d x %d): plain loop %.1f ms, renderer %.1f ms (cpu), ratio %.2f "
            "(target <= 2)\n",
            kEnregistrementsCroise, kLignesCroise, kColonnesCroise, simple.cpu, croise.cpu, ratio);
        if (!memes) {
            std::printf("FAILED: the cross table's cells differ from the plain sums\n");
            atteint = false;
        }
        // Keeps an earlier failure: a good ratio cannot turn atteint back to true.
        atteint = ratio <= 2 && atteint;
    }

    // ---- the table
    VelmorTest::ServerParams serveur;
    QString why;
    // Only the table's side needs the server, so the cross table has already been measured and
    // printed. Exit code 2 tells a missing server from a missed target, which gives 1.
    if (!VelmorTest::Server(serveur, why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    {
        auto db = Connect(QStringLiteral("postgres"));
        auto q = TKvPgSql::CreateRead(db.get(), QString::fromLatin1(SqlTableauBanc));
        // Executed once: both the timed conversions and R are made from this same answer, so the
        // server's time enters neither side.
        q->Execute();
        TTdbElement d;
        d.TypeElement = teTableau;
        d.Source = QStringLiteral("banc");
        d.Mesure = QStringLiteral("ca");
        d.Axe = QStringLiteral("client");
        d.Objectif = true;
        d.SeuilVert = 1000;
        d.SeuilRouge = 100;
        TTdbElementAffiche *A = rendu.CreerElement(rangee, d, tcN1);
        const TTdbResultatPtr R = ResultatDepuisRequete(*q);
        Timing conversion, tableau;
        const bool ok = EnAlternance(
            5,
            [&] {
                TTdbResultatPtr r;
                Chronometrer(conversion, [&] { r = ResultatDepuisRequete(*q); });
                return r->NombreLignes() == kLignesTableau;
            },
            [&] {
                montrer(A, R, tableau);
                return A->Grille->DataController()->RecordCount() == kLignesTableau;
            });
        // The expected footer is summed from the result itself, not from a constant, so it follows
        // any change of the query.
        double attendu = 0;
        for (int i = 0; i < R->NombreLignes(); ++i)
            attendu += R->Nombre(i, QStringLiteral("ca"));
        const TGridSummaryItem *somme =
            A->Grille->DataController()->SummaryItem(A->Grille->Columns(1), TGridSummaryPosition::Footer);
        // A pointer to a missing footer summary is caught before it is read. The first cell's text
        // is checked too, because a correct total would not show that labels or row order are
        // wrong.
        const bool memes =
            ok && somme &&
            std::abs(A->Grille->DataController()->FooterSummaryValue(*somme).toDouble() - attendu) < 1e-4 &&
            A->Grille->CellText(0, A->Grille->Columns(0)) == QStringLiteral("Client 1");
        const double ratio = tableau.cpu / conversion.cpu;
        std::printf("table of %d rows: engine conversion %.1f ms, table filled %.1f ms (cpu), ratio %.2f "
                    "(target <= 1.3)\n",
                    kLignesTableau, conversion.cpu, tableau.cpu, ratio);
        if (!memes) {
            std::printf("FAILED: the table's rows or sum differ from the result\n");
            atteint = false;
        }
        atteint = ratio <= 1.3 && atteint;
    }
    std::printf(atteint ? "targets met\n" : "TARGETS MISSED\n");
    return atteint ? 0 : 1;
}
