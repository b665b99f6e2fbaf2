// The settings window's tree built as the window builds it (every branch read and its nodes
// made, inside a tree update), from nothing as when the window opens and again over the tree
// shown as "Actualiser" does, against reading the same rows with TKvPgSql alone (the same
// statements, every key and caption read), in the same run. Best of 3 rounds, the sides
// alternating. Target: processor time ratio <= 2 for both builds. Case: 20,000 rows spread over the branches
// (VAT and price categories, brands, article categories of four kinds, third-party categories of
// two kinds, document categories, stores, stock categories, treasury accounts of three kinds).
//
// With --demo DATABASE [tva|prix|reglement|magasin|flux|marque|taxe|rayonnage|remise|raccourci|bail|stock|
// comptes|liens|tresor|entreprise|exercice|remises|affichepub|ecranclient] it opens
// the settings window on a dossier holding the demo rows, with the page of the first row of that kind (a VAT
// category by default), for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables
// (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/layout/LayoutControl.h"
#include "settings/FicheAffichePub.h"
#include "settings/FicheEntreprise.h"
#include "settings/FicheParametres.h"
#include "settings/MediaPlayer.h"

#include <QtCore/QHash>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <cstdio>

namespace {

QStringList RemplissageParametres() {
    const char *g = "from generate_series(1, %1) g";
    return {
        QStringLiteral("insert into cattva (categorie, tva) select 'TVA ' || g, g %% 20 %1;"
                       "insert into catprix (categorie, margebenef, modecalcul) select 'TARIF ' || g, g %% "
                       "50, g %% 4 %1;"
                       "insert into marque (nom) select 'Marque ' || g %2;"
                       "insert into catarticle (categorie, typex) select 'Famille ' || g, (array[1, 2, 4, "
                       "7])[1 + g %% 4] "
                       "%3;"
                       "insert into catclient (categorie, typex) select 'Clients ' || g, 1 + g %% 2 %1;"
                       "insert into catfacture (categorie, typex) select 'Documents ' || g, 1 + g %% 2 %4;"
                       "insert into magazin (nom) select 'Magasin ' || g %4;"
                       "insert into catstock (categorie) select 'Stock ' || g %4;"
                       "insert into tresorerie (typex, nombanque, nocompte) select 1 + g %% 3, "
                       "'Banque ' || (g %% 700), lpad(g::text, 10, '0') %4;"
                       "analyze;")
            .replace(QStringLiteral("%%"), QStringLiteral("%"))
            .arg(QString::fromLatin1(g).arg(2000), QString::fromLatin1(g).arg(3000),
                 QString::fromLatin1(g).arg(6000), QString::fromLatin1(g).arg(1000))};
}

// The list statements of the tree's branches, each with the sub-kind its parameter takes.
struct TBrancheLue {
    QString Sql;
    int Typex = 0;
};

// A branch whose table this dossier lacks (its subsystem still to come) stays empty in the tree
// and is left out here.
std::vector<TBrancheLue> Branches(TKvPgDataBase &ADb, TFrKvFicheParametres *f) {
    std::vector<TBrancheLue> b;
    f->nav()->ForEachNode([&](TKvTreeNode *n) {
        const std::optional<TNodeInfo> i = TFrKvFicheParametres::NodeInfo(n);
        if (!i || !i->FCodecat.IsEmpty() || i->FSql.isEmpty())
            return;
        auto q = TKvPgSql::CreateRead(&ADb, QStringLiteral("SELECT to_regclass(:t) IS NOT NULL"));
        q->Params()[0]->SetAsString(TFrKvFicheParametres::TableDeSuppression(i->FSql));
        q->Execute();
        if (q->AsBoolean(0))
            b.push_back({i->FSql, i->FTypeCat});
    });
    return b;
}

int Lignes(TFrKvFicheParametres *f) {
    int n = 0;
    f->nav()->ForEachNode([&](TKvTreeNode *node) {
        const std::optional<TNodeInfo> i = TFrKvFicheParametres::NodeInfo(node);
        n += i && !i->FCodecat.IsEmpty() ? 1 : 0;
    });
    return n;
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(
        ABase, true,
        [] {
            // As the opening of a dossier does: the stock page's kinds come from it, and the
            // session works in the dossier's active exercise (the treasury page shows its
            // opening balances).
            TMetadataRegistry::GetInstance()->LoadFromDatabase();
            auto exercice = TKvPgSql::CreateRead(
                QStringLiteral("SELECT id FROM periodeclotures ORDER BY actif DESC, datedeb DESC LIMIT 1"),
                true);
            exercice->Execute();
            if (!exercice->Eof())
                InfoUserDossier()->ExerciceDatePeriode().Init(exercice->AsUuid(0), false);
            return TFoBase::Create<TFoKvFicheParametres>(nullptr, nullptr, false,
                                                         InfoParamsClassOf<TFicheParametresInfoParams>());
        },
        true,
        [AQuoi](TFoBase *w) {
            auto *f = static_cast<TFoKvFicheParametres *>(w)->FicheFrame();
            static const QHash<QString, TSettingDialogBox> genres = {
                {QStringLiteral("prix"), TSD_TARIF},
                {QStringLiteral("reglement"), TSD_MODEREGLEMENT},
                {QStringLiteral("magasin"), TSD_MAGASIN},
                {QStringLiteral("flux"), TSD_FLUXTRESOR},
                {QStringLiteral("marque"), TSD_MARQUE},
                {QStringLiteral("taxe"), TSD_TAXE},
                {QStringLiteral("rayonnage"), TSD_RAYONNAGE},
                {QStringLiteral("remise"), TSD_REMISEART},
                {QStringLiteral("raccourci"), TSD_RaccDoc},
                {QStringLiteral("bail"), TSD_BAIL},
                {QStringLiteral("stock"), TSD_CATSTOCK},
                {QStringLiteral("comptes"), TSD_CATCOMPTETIERS},
                {QStringLiteral("liens"), TSD_LIAISONDOC},
                {QStringLiteral("tresor"), TSD_TRESOR},
                {QStringLiteral("entreprise"), TSD_INFOENTREPRISE},
                {QStringLiteral("exercice"), TSD_EXERCICE},
                {QStringLiteral("remises"), TSD_LISTEREMISEART},
                {QStringLiteral("affichepub"), TSD_AFFICHEPUB},
                {QStringLiteral("ecranclient"), TSD_AFFICHEPUB}};
            // "entreprise1" to "entreprise3": the company page on its second to fourth tab.
            const bool ongletEntreprise =
                AQuoi.size() == 11 && AQuoi.startsWith(QStringLiteral("entreprise"));
            const TSettingDialogBox genre =
                ongletEntreprise ? TSD_INFOENTREPRISE : genres.value(AQuoi, TSD_CATTVA);
            TKvTreeNode *cible = nullptr;
            f->nav()->ForEachNode([&](TKvTreeNode *n) {
                const std::optional<TNodeInfo> i = TFrKvFicheParametres::NodeInfo(n);
                // The company page and the discounts list stand alone, without rows under them.
                if (!cible && i && i->FSettingType == genre &&
                    (!i->FCodecat.IsEmpty() || genre == TSD_INFOENTREPRISE || genre == TSD_LISTEREMISEART ||
                     genre == TSD_AFFICHEPUB))
                    cible = n;
            });
            f->nav()->expandAll();
            if (cible) {
                f->nav()->ShowNode(cible);
                f->navClick(cible);
            }
            if (ongletEntreprise)
                if (auto *page = f->findChild<TFrKvFicheEntreprise *>())
                    page->Onglets()->SetItemIndex(AQuoi.right(1).toInt());
            // The playlist page on its first item (the playlist of the configuration folder),
            // and the customer display it opens.
            if (auto *page = f->findChild<TFrKvFicheAffichePub *>()) {
                std::printf("Liste de lecture : %s\n", qPrintable(TMediaplayer::MediaPath()));
                if (page->ListeEcranPub()->count() > 0)
                    page->ListeEcranPub()->setCurrentRow(0);
                if (AQuoi == QLatin1String("ecranclient"))
                    page->BtEcranClient()->click();
            }
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_parametres"), true,
        [](TKvPgDataBase &db) {
            QPointer<TFoKvFicheParametres> w = TFoBase::Create<TFoKvFicheParametres>(
                nullptr, nullptr, false, InfoParamsClassOf<TFicheParametresInfoParams>());
            TFrKvFicheParametres *f = w->FicheFrame();
            const std::vector<TBrancheLue> branches = Branches(db, f);
            const int attendu = Lignes(f);
            Timing arbre, rafraichi, nu;
            int lus = 0;
            const bool ok = EnAlternance(
                3,
                [&] {
                    // As the window opens: the tree made from nothing.
                    f->nav()->Clear();
                    Chronometrer(arbre, [&] { f->ConstruireArbre(); });
                    if (Lignes(f) != attendu)
                        return false;
                    // As "Actualiser" does: the tree made again over the one shown.
                    Chronometrer(rafraichi, [&] { f->ConstruireArbre(); });
                    return Lignes(f) == attendu;
                },
                [&] {
                    int n = 0;
                    Chronometrer(nu, [&] {
                        QString texte;
                        for (const TBrancheLue &b : branches) {
                            auto q = TKvPgSql::CreateRead(&db, b.Sql);
                            if (q->Params().Count() == 1)
                                q->Params()[0]->SetAsInteger(b.Typex);
                            q->Execute();
                            for (int r = 0; r < q->RecordCount(); ++r) {
                                const TGUID id = q->AsUuid(0, r);
                                texte = q->AsString(1, r);
                                n += id.IsEmpty() ? 0 : 1;
                            }
                        }
                    });
                    lus = n;
                    return n == attendu;
                });
            delete w.data();
            std::printf("settings tree, %d rows in %zu branches:\n", attendu, branches.size());
            std::printf("  bare reads     cpu %8.1f ms  wall %8.1f ms\n", nu.cpu, nu.wall);
            std::printf("  tree built     cpu %8.1f ms  wall %8.1f ms\n", arbre.cpu, arbre.wall);
            std::printf("  tree refreshed cpu %8.1f ms  wall %8.1f ms\n", rafraichi.cpu, rafraichi.wall);
            if (!ok || lus != attendu) {
                std::printf("  FAILED: the tree holds %d rows, the reads %d\n", attendu, lus);
                return 1;
            }
            const double ratio = arbre.cpu / std::max(nu.cpu, 0.001);
            const double ratioRafraichi = rafraichi.cpu / std::max(nu.cpu, 0.001);
            std::printf("  ratio (cpu)    built %.2f, refreshed %.2f (target <= 2) %s\n", ratio,
                        ratioRafraichi, ratio <= 2 && ratioRafraichi <= 2 ? "met" : "MISSED");
            return ratio <= 2 && ratioRafraichi <= 2 ? 0 : 1;
        },
        RemplissageParametres());
}
