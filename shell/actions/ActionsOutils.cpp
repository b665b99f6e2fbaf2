// Commands of the tools: the regenerations run as background tasks (one at a time with the other
// SQL tasks of the dossier), the operations log, the text and script editors, the active flags,
// document models, locking and recycle bin, the spreadsheet import, merges and the article grid.

#include "data/KvSession.h"
#include "platform/Inscription.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/ServicesCommandes.h"
#include "shell/tasks/ProgresTaches.h"

namespace {

TVelmorExecution Recalcul(const char *ACaption, const char *ATitre, int AIndexProc) {
    return [ACaption, ATitre, AIndexProc](const TVelmorDefinitionAction &) {
        LancerRecalcul(QString::fromUtf8(ACaption), QString::fromUtf8(ATitre), AIndexProc);
    };
}

void ArticlesFournisseurs(const TVelmorDefinitionAction &) {
    LancerMiseAjourSql(QStringLiteral("MISE A JOUR ARTICLES FOURNISSEURS"),
                       QStringLiteral("Regénération de la table articles fournisseurs"),
                       QStringLiteral("SELECT recalculartfour()"), {});
}

void EditeurTexte(const TVelmorDefinitionAction &) {
    if (const auto &ouvrir = ServicesCommandes().OuvrirEditeurTexte)
        ouvrir(QString());
}

void ImportCsv(const TVelmorDefinitionAction &ADefinition) {
    if (const auto &importer = ServicesCommandes().ImporterCsv)
        importer(TInfoUserDossier::IbFacturation());
    else
        ExecutionNonMigree(ADefinition);
}

TFillInfoParamsProc Verrouillage(bool ACorbeille) {
    return [ACorbeille](TCustomInfoParams &p) {
        p.SetTypeOper(100);
        p.SetChamp(QStringLiteral("Corbeille"), ACorbeille);
    };
}

TFillInfoParamsProc Fusion(bool AArticles) {
    return [AArticles](TCustomInfoParams &p) { p.SetChamp(QStringLiteral("Articles"), AArticles); };
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("outils.maj-stock"),
              Recalcul("MISE A JOUR STOCK", "Regénération de tous les mouvements de stocks", 1));
    r.Ajouter(
        QStringLiteral("outils.maj-comptes-tiers"),
        Recalcul("MISE A JOUR COMPTE TIERS", "Regénération de tous les mouvements de comptes tiers", 2));
    r.Ajouter(QStringLiteral("outils.maj-tresorerie"),
              Recalcul("MISE A JOUR TRESORERIE", "Regénération de tous les mouvements de trésoreries", 3));
    r.Ajouter(QStringLiteral("outils.maj-articles-fournisseurs"), ArticlesFournisseurs);
    r.Ajouter(QStringLiteral("outils.journal"), CommandeFenetre(QStringLiteral("TFoKvListJournal")));
    r.Ajouter(QStringLiteral("outils.editeur-texte"), EditeurTexte);
    r.Ajouter(QStringLiteral("outils.articles-actifs"),
              CommandeFenetre(QStringLiteral("TFoKvListeActifArticle"), RemplirTypeOper(200)));
    r.Ajouter(QStringLiteral("outils.tiers-actifs"),
              CommandeFenetre(QStringLiteral("TFoKvListeActifClient"), RemplirTypeOper(300)));
    r.Ajouter(QStringLiteral("outils.modeles-documents"),
              CommandeFenetre(QStringLiteral("TFoKvListeFactures"), RemplirTypeOper(23)));
    r.Ajouter(QStringLiteral("outils.verrouillage-documents"),
              CommandeFenetre(QStringLiteral("TFoKvListeDocVerrCalc"), Verrouillage(false)));
    r.Ajouter(QStringLiteral("outils.corbeille"),
              CommandeFenetre(QStringLiteral("TFoKvListeDocVerrCalc"), Verrouillage(true)));
    r.Ajouter(QStringLiteral("outils.import-csv"), ImportCsv);
    r.Ajouter(QStringLiteral("outils.fusion-tiers"),
              CommandeFenetre(QStringLiteral("TfoKvFusion"), Fusion(false)));
    r.Ajouter(QStringLiteral("outils.fusion-articles"),
              CommandeFenetre(QStringLiteral("TfoKvFusion"), Fusion(true)));
    r.Ajouter(QStringLiteral("outils.edition-articles"),
              CommandeFenetre(QStringLiteral("TFoKvListeEditArticle")));
    r.Ajouter(QStringLiteral("outils.editeur-pascal"), CommandeFenetre(QStringLiteral("TFoScriptPascal")));
    r.Ajouter(QStringLiteral("outils.recalcul-documents"), ExecutionNonMigree);
});

} // namespace
