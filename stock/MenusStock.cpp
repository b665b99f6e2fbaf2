/*
 * Registers the actions that open the stock and production lists, and puts two click handlers in
 * the shared table of category menus. The list actions name a window class, and some first write
 * an operation type or more into the window's parameters. The click handlers take an id from the
 * button that was clicked, and open the stock state for that store or a new production record in
 * that category.
 */
#include "stock/MenusStock.h"

#include "data/KvCoreTypes.h"
#include "framework/Formes.h"
#include "framework/documents/FenetresDocuments.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "shell/actions/CommandesFenetres.h"
#include "stock/ListeStock.h"

#include <any>

namespace {

// The id a ribbon button carries as its data; empty for anything else.
TGUID IdDuBouton(QObject *Sender) {
    const auto *bouton = qobject_cast<TBarButton *>(Sender);
    // The pointer form of any_cast gives null instead of throwing when the data holds another
    // type, so a button with no id and a sender that is no button both end in an empty id.
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    return item ? item->Id : TGUID();
}

TVelmorExecution Liste(const char *AClasse, int32_t ATypeOper, TFillInfoParamsProc AEnPlus = {}) {
    return CommandeFenetre(
        QString::fromLatin1(AClasse),
        [ATypeOper, AEnPlus = std::move(AEnPlus)](TCustomInfoParams &p) {
            // The type is set before AEnPlus runs, so the extra step sees it and could still
            // change it. Actions that need only the type pass no AEnPlus, hence the test.
            p.SetTypeOper(ATypeOper);
            if (AEnPlus)
                AEnPlus(p);
        },
        TFenetreMulti::Ctrl);
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    r.Ajouter(QStringLiteral("production.compositions"), Liste("TFoKvListeFactures", 11));
    r.Ajouter(QStringLiteral("production.productions"),
              CommandeFenetre(QStringLiteral("TFoKvListeProduction"), {}, TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("production.documents"),
              CommandeFenetre(QStringLiteral("TFoKvListeDocProduction"), {}, TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("production.ordres"), Liste("TFoKvListeFactures", 33));
    r.Ajouter(QStringLiteral("stock.etat"),
              CommandeFenetre(QStringLiteral("TFoTaListeStock"), {}, TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("stock.stock-cessions"),
              CommandeFenetre(QStringLiteral("TFoTaListeStock"), {}, TFenetreMulti::Ctrl));
    // Every store, with the stock of each store in its own columns.
    r.Ajouter(QStringLiteral("stock.articles-magasins"),
              Liste("TFoKvListeArticle", 200, [](TCustomInfoParams &p) {
                  p.Setmag(TGUID());
                  p.SetChamp(QStringLiteral("Listmags"), true);
              }));
    r.Ajouter(QStringLiteral("stock.ajustements"), Liste("TFoKvListeFactures", 108));
    r.Ajouter(QStringLiteral("stock.cessions"), Liste("TFoKvListeFactures", 103));

    TMenusCategoriesHandlers &menus = MenusCategoriesHandlers();
    menus.StockMagasin = TVelmorMenusStock::StockMagasin;
    menus.NouvelleProduction = TVelmorMenusProduction::NouvelleFiche;
});

} // namespace

void TVelmorMenusStock::StockMagasin(QObject *Sender) {
    const TGUID mag = IdDuBouton(Sender);
    if (mag.IsEmpty())
        return;
    // The window is looked up by class name. When no entry comes back, the click does nothing.
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoTaListeStock"));
    if (!item)
        return;
    // The lambda keeps its own copy of the store id, so it does not depend on the button. The Ctrl
    // key is read at the moment of the click.
    item->execute([mag](TCustomInfoParams &p) { p.Setmag(mag); }, {}, ToucheCtrlEnfoncee());
}

void TVelmorMenusProduction::NouvelleFiche(QObject *Sender) {
    const TGUID categorie = IdDuBouton(Sender);
    if (categorie.IsEmpty())
        return;
    OuvrirFenetreDocument(QStringLiteral("TFoKvFicheProduction"), QStringLiteral("Nouvelle production"),
                          [categorie](TCustomInfoParams &p) {
                              // The category goes with an empty id, which is what makes this a new
                              // record rather than an existing one.
                              p.SetCodeCat(categorie);
                              p.SetId(TGUID());
                          });
}
