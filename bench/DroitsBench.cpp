// The rights tree of the user groups editor built from 20,000 categories spread over the
// rubrics, against the same statements run alone (every row read), in the same run, the two
// sides alternating. Best of 3 rounds. Target: time ratio <= 2. The tree must hold one category
// node per row read. Needs the private cluster's variables (scripts/pg-local env DIR).

#include "admin/EditAccessGroup.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FoBase.h"

#include <QtCore/QCoreApplication>
#include <cstdio>

namespace {

// 8,000 article categories over the article kinds, 4,000 third-party categories, 4,000 document
// categories over ten kinds, 1,000 treasury accounts, 1,000 each of depots, stock categories and
// price categories.
QStringList DroitsRemplissage() {
    // Since g % n runs from 0 to n - 1, the kinds start at 1: articles take 1 to 9 (g = 8000 gives
    // 1 + 8 = 9), third parties and treasury accounts 1 to 3, documents 1 to 10. No document
    // category inserted here has a kind from 13 to 16. The closing analyze gives the planner
    // statistics on the rows just inserted.
    return {QStringLiteral(
        "insert into catarticle (categorie, typex) select 'Catégorie article ' || g, 1 + g % 9 "
        "from generate_series(1, 8000) g;"
        "insert into catclient (categorie, typex) select 'Catégorie tiers ' || g, 1 + g % 3 "
        "from generate_series(1, 4000) g;"
        "insert into catfacture (categorie, typex) select 'Catégorie document ' || g, 1 + g % 10 "
        "from generate_series(1, 4000) g;"
        "insert into tresorerie (typex, nocompte, nombanque) select 1 + g % 3, 'CPT' || lpad(g::text, 6, "
        "'0'), "
        "'Banque ' || g from generate_series(1, 1000) g;"
        "insert into artdepot (nom) select 'Dépôt ' || g from generate_series(1, 1000) g;"
        "insert into catstock (categorie) select 'Stock ' || g from generate_series(1, 1000) g;"
        "insert into catprix (categorie) select 'Prix ' || g from generate_series(1, 1000) g;"
        "analyze;")};
}

// The tree's statements alone: each group statement, then its detail statement once per group
// row, every cell read as text. Answers the number of category rows.
int DroitsRequetesSeules(TKvPgDataBase &ADb) {
    // Both lambdas share this total: lire adds one per row it reads, and the group rows read by
    // groupes are left out, as they stand for headings and not categories.
    int lignes = 0;
    auto lire = [&](const QString &ASql, const QVariant &AParam) {
        auto q = TKvPgSql::CreateRead(&ADb, ASql);
        // An invalid QVariant, which {} gives, means the statement has no parameter to bind.
        if (AParam.isValid())
            q->Params().Items(0)->SetValue(AParam);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            // The text is thrown away; reading it makes this side pay for converting each cell,
            // not just for receiving the rows.
            for (int c = 0; c < q->FieldCount(); ++c)
                (void)q->AsString(c);
            ++lignes;
        }
    };
    // Only the first column of a group row matters here: it becomes the single parameter of
    // ADetail, whatever name the parameter bears in the text.
    auto groupes = [&](const QString &ASql, const QString &ADetail) {
        auto q = TKvPgSql::CreateRead(&ADb, ASql);
        q->Execute();
        // The keys are gathered first, so the group statement is read to its end before the first
        // detail statement starts.
        std::vector<QVariant> cles;
        // The key keeps a form that suits its column: text for type 2950, a 32-bit integer for the
        // others.
        for (; !q->Eof(); q->Next())
            cles.push_back(q->FieldInfo(0).FieldType == 2950 ? QVariant(q->AsString(0))
                                                             : QVariant(q->AsInt32(0)));
        for (const QVariant &k : cles)
            lire(ADetail, k);
    };
    // A category is read once under each typeoper that its typex is tied to, so the rows counted
    // can outnumber the rows of catarticle.
    groupes(QStringLiteral(
                "select distinct t.typeoper, t.famille from typeoperArt t join catarticle c on c.typex = "
                "t.typex order by t.typeoper"),
            QStringLiteral("select c.id, c.categorie from catarticle c where c.typex in (select t.typex from "
                           "typeoperart t where t.typeoper = :typex) order by c.categorie"));
    groupes(QStringLiteral(
                "select distinct t.typeoper, t.famille from typeopercli t join catclient c on c.typex = "
                "t.typex order by t.typeoper"),
            QStringLiteral("select c.id, c.categorie from catclient c where c.typex in (select t.typex from "
                           "typeopercli t where t.typeoper = :typex) order by c.categorie"));
    const QString fact = QStringLiteral(
        "select c.id, c.categorie from catfacture c where c.typex = :typex order by c.categorie");
    const QString sortes = QStringLiteral(
        "select distinct c.typex from catfacture c where c.typex not in (13, 14, 15, 16) order by c.typex");
    groupes(sortes, fact);
    // This list and the previous one split the kinds between them: a non-null typex falls in
    // exactly one.
    groupes(
        QStringLiteral("select distinct c.typex from catfacture c where c.typex in (13, 14, 15, 16) order by "
                       "c.typex"),
        fact);
    // The same groups are read a second time and counted again: the 4,000 document categories
    // inserted above add 8,000 rows to the total.
    groupes(sortes, fact);
    groupes(QStringLiteral("select distinct t.typex from tresorerie t order by t.typex"),
            QStringLiteral(
                "select t.id, coalesce(t.nocompte, '') || ' ' || coalesce(t.nombanque, '') as nom from "
                "tresorerie t where t.typex = :typex order by t.nocompte"));
    const QString classes = QStringLiteral("select id, CATEGORIE from CATCLASSE order by CATEGORIE");
    // A table name cannot be a bound parameter, so it is put into the text from this fixed list;
    // the class id is still bound.
    for (const char *t : {"rapport", "userliste", "exportdata"})
        groupes(classes, QStringLiteral("select id, titre from %1 where codeclass_id = :class order by titre")
                             .arg(QLatin1String(t)));
    // These lists have no groups: each statement runs once, and each of its rows counts as a
    // category.
    for (const char *sql : {"select r.id, r.modereglement from reglement r order by r.modereglement",
                            "select r.id, r.categorie from catpayrem r order by r.categorie",
                            "select r.id, r.nom from artdepot r order by r.nom",
                            "select r.id, r.nom from magazin r order by r.nom",
                            "select r.id, r.categorie from catstock r order by r.categorie",
                            "select r.id, r.categorie from catcomptecli r order by r.categorie",
                            "select r.id, r.categorie from catprix r order by r.categorie",
                            "select id, nom, coalesce(cloture,false) from PERIODECLOTURES order by nom"})
        lire(QString::fromUtf8(sql), {});
    return lignes;
}

// The total must equal what DroitsRequetesSeules answers, so nodes without data and those whose
// FCodeCat is below 1000 are passed over.
int DroitsNoeudsCategories(TFrKvEditAccess *AEditeur) {
    int n = 0;
    AEditeur->nav()->ForEachNode([&](TKvTreeNode *x) {
        const TNodeInfo *d = DonneesNoeudDroits(x);
        if (d && d->FCodeCat >= 1000)
            ++n;
    });
    return n;
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, {}, QStringLiteral("bench_droits"), true,
        [](TKvPgDataBase &ADb) {
            GetRegistry()->LoadFromDatabase();
            TCustomInfoParams p;
            // p is handed over by address and outlives the window, which is deleted before the
            // lambda returns.
            auto *w = TFoBase::Create<TFoKvEditAccessGroup>(nullptr, &p, false);
            // Events left pending by the creation are handled now, so that their work does not
            // fall into the first timed round.
            QCoreApplication::processEvents();
            TFrKvEditAccess *ed = w->Editeur();
            Timing arbre, requetes;
            int noeuds = 0, lignes = 0;
            // Rounds 0 and 2 build the tree first, round 1 runs the statements first.
            const bool ok = EnAlternance(
                3,
                [&] {
                    // The window builds its tree once, in an empty tree list.
                    ed->nav()->Clear();
                    // Emptying the old tree and counting the nodes stay outside the timed call.
                    Chronometrer(arbre, [&] { ed->ConstruireArbreDroits(); });
                    noeuds = DroitsNoeudsCategories(ed);
                    // An empty tree stops the rounds, as there would be nothing to compare.
                    return noeuds > 0;
                },
                [&] {
                    Chronometrer(requetes, [&] { lignes = DroitsRequetesSeules(ADb); });
                    return lignes > 0;
                });
            delete w;
            // Wall times are compared because the processor time of this thread leaves out what
            // the server spends on the statements.
            const double ratio = arbre.wall / requetes.wall;
            std::printf("Arbre des droits : %d catégories (%d lignes lues)\n", noeuds, lignes);
            std::printf("  arbre construit     : %8.1f ms (processeur %8.1f ms)\n", arbre.wall, arbre.cpu);
            std::printf("  requêtes seules     : %8.1f ms (processeur %8.1f ms)\n", requetes.wall,
                        requetes.cpu);
            std::printf("  rapport             : %.2f (cible <= 2)\n", ratio);
            // This test comes before the target: if the first tree is empty, the statements never
            // run, requetes.wall stays at 1e300 and the ratio falls to nearly 0, which would pass.
            // The counts compared are those of the last round.
            if (!ok || noeuds != lignes) {
                std::printf("ÉCHEC : l'arbre ne tient pas une catégorie par ligne lue\n");
                return 1;
            }
            return ratio <= 2.0 ? 0 : 1;
        },
        DroitsRemplissage());
}
