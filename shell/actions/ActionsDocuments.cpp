// The general access commands (documents, articles, third parties, their accounts and payments)
// and the handlers of the ribbon's sub-menus of new records and reports. A new document goes
// through the document-editor registry, which checks the category's rights and the exercise; the
// article and third-party records belong to their own areas, which install their entry points.

#include "data/KvCoreTypes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/Docs.h"
#include "kit/KvRapportMoteur.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "shell/actions/CommandesFenetres.h"
#include "shell/actions/MenusDocuments.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtGui/QAction>

#include <any>

namespace {

// The id a ribbon button of a sub-menu carries as its data; empty for anything else.
TGUID IdDuBouton(QObject *Sender) {
    const auto *bouton = qobject_cast<TBarButton *>(Sender);
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    return item ? item->Id : TGUID();
}

// A record of another area on a new record of a category, or the notice that it is coming.
void NouvelleFiche(const std::function<TGUID(const TGUID &)> &AFiche, const TGUID &ACategorie,
                   const QString &AFonction) {
    if (AFiche)
        AFiche(ACategorie);
    else
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(AFonction));
}

TVelmorExecution Liste(const char *AClasse, int32_t ATypeOper, TFillInfoParamsProc AEnPlus = {}) {
    return CommandeFenetre(
        QString::fromLatin1(AClasse),
        [ATypeOper, AEnPlus = std::move(AEnPlus)](TCustomInfoParams &p) {
            p.SetTypeOper(ATypeOper);
            if (AEnPlus)
                AEnPlus(p);
        },
        TFenetreMulti::Ctrl);
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("acces.documents"), Liste("TFoKvListeFactures", 100));
    // Every store: new parameters start on the user's current store.
    r.Ajouter(QStringLiteral("acces.articles"), Liste("TFoKvListeArticle", 200, [](TCustomInfoParams &p) {
                  p.Setmag(TGUID());
                  p.SetChamp(QStringLiteral("Listmags"), false);
              }));
    r.Ajouter(QStringLiteral("acces.tiers"), Liste("TFoKvListeClient", 300));
    r.Ajouter(QStringLiteral("acces.comptes-tiers"), Liste("TFoKvListeComptesTiers", 303));
    r.Ajouter(QStringLiteral("acces.reglement-tiers"), Liste("TFoKvListeRegl", 0));
    r.Ajouter(QStringLiteral("acces.reception"), ExecutionNonMigree);

    TMenusCategoriesHandlers &menus = MenusCategoriesHandlers();
    menus.NouveauDocument = TVelmorMenusDocuments::NouveauDocument;
    menus.NouvelArticle = TVelmorMenusDocuments::NouvelArticle;
    menus.NouveauTiers = TVelmorMenusDocuments::NouveauTiers;
    menus.OuvrirRapport = TVelmorMenusDocuments::OuvrirRapport;
});

} // namespace

void TVelmorMenusDocuments::NouveauDocument(QObject *Sender) {
    TGUID categorie = IdDuBouton(Sender);
    if (categorie.IsEmpty()) {
        // An entry of a pop-up menu carries the category's id as its hint.
        if (const auto *entree = qobject_cast<QAction *>(Sender))
            categorie = TextToGuidDef(entree->toolTip(), TGUID());
    }
    if (categorie.IsEmpty())
        return;
    GetNewDocument(categorie, {}, {}, false);
}

void TVelmorMenusDocuments::NouvelArticle(QObject *Sender) {
    NouvelleFiche(ServicesCommandes().FicheArticleNouveau, IdDuBouton(Sender),
                  QStringLiteral("Nouvel article"));
}

void TVelmorMenusDocuments::NouveauTiers(QObject *Sender) {
    NouvelleFiche(ServicesCommandes().FicheTiersNouveau, IdDuBouton(Sender), QStringLiteral("Nouveau tiers"));
}

void TVelmorMenusDocuments::OuvrirRapport(QObject *Sender) {
    if (!Sender)
        return;
    const auto *bouton = qobject_cast<TBarButton *>(Sender);
    if (!bouton)
        throw EInvalidCast(QStringLiteral("Transtypage de classe incorrect."));
    if (const auto *item = std::any_cast<TGUIDItem>(&bouton->Data()))
        ExecuterRapport(item->Id, {});
}
