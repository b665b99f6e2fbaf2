/*
 * Connects the rental commands to the windows they open, which are named by class name rather than
 * included. The registration block gives each action key its execution, with Liste building those
 * that open a list. The sub-menu handler NouveauContrat is stored in the same block and later
 * reads the category from the clicked button.
 */
#include "partners/CommandesBail.h"

#include "data/KvCoreTypes.h"
#include "framework/Formes.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "shell/ActionsRegistry.h"
#include "shell/MainRibbon.h"
#include "shell/actions/CommandesFenetres.h"

#include <any>

namespace {

// An ATypeOper of 0 means that no operation type is set. AEnPlus runs after the type, so it can
// add to or override it; left empty, it is not called.
TVelmorExecution Liste(const char *AClasse, int32_t ATypeOper, TFenetreMulti AMulti,
                       TFillInfoParamsProc AEnPlus = {}) {
    return CommandeFenetre(
        QString::fromLatin1(AClasse),
        [ATypeOper, AEnPlus = std::move(AEnPlus)](TCustomInfoParams &p) {
            if (ATypeOper)
                p.SetTypeOper(ATypeOper);
            if (AEnPlus)
                AEnPlus(p);
        },
        AMulti);
}

const TInscription gInscription([] {
    TVelmorRegistreActions &r = RegistreActions();
    // The rental articles of every store: the store filter is emptied.
    r.Ajouter(QStringLiteral("location.articles"), Liste("TFoKvListeArticle", 9, TFenetreMulti::Non,
                                                         [](TCustomInfoParams &p) { p.Setmag(TGUID()); }));
    r.Ajouter(QStringLiteral("location.locataires"), Liste("TFoKvListeClient", 301, TFenetreMulti::Non));
    r.Ajouter(QStringLiteral("location.comptes-locataires"),
              Liste("TFoKvListeComptesTiers", 301, TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("location.reglements-locataires"),
              Liste("TFoKvListeRegl", 1, TFenetreMulti::Ctrl, [](TCustomInfoParams &p) {
                  p.SetChamp(QStringLiteral("title"), QStringLiteral("Règlement locataires"));
              }));
    r.Ajouter(QStringLiteral("location.documents"), Liste("TFoKvListeFactures", 109, TFenetreMulti::Ctrl));
    r.Ajouter(QStringLiteral("location.contrats"),
              Liste("TFoKvListeContratLocation", 0, TFenetreMulti::Ctrl));
    // No window of this program lists these yet: the catalogue's notice says so.
    r.Ajouter(QStringLiteral("location.rapports"), ExecutionNonMigree);
    r.Ajouter(QStringLiteral("location.documents-charges"), ExecutionNonMigree);
    MenusCategoriesHandlers().NouveauContrat = TVelmorMenusLocation::NouveauContrat;
});

} // namespace

void TVelmorMenusLocation::NouveauContrat(QObject *Sender) {
    const auto *bouton = qobject_cast<TBarButton *>(Sender);
    // The pointer form of any_cast gives null when the button holds another type, where the
    // reference form would throw.
    const auto *item = bouton ? std::any_cast<TGUIDItem>(&bouton->Data()) : nullptr;
    if (!item || item->Id.IsEmpty())
        return;
    TFormeItem *fiche = Formes().ActionByClassName(QStringLiteral("TFoKvFicheContratLocation"));
    // A class that is not registered raises instead of doing nothing, so the click does not pass
    // without a word.
    if (!fiche)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvFicheContratLocation")));
    // Copied because item points into the button's own data; the lambda then holds its own value.
    const TGUID categorie = item->Id;
    fiche->execute([categorie](TCustomInfoParams &p) { p.SetCodeCat(categorie); }, {}, false);
}
