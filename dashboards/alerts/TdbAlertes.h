#pragma once
// The alerts of the home page: the cards flagged "Signaler sur l'accueil" of the dashboards the
// user sees (tdb_alertes()), each computed through the dashboard engine as a total and coloured
// as the dashboards colour it; those in orange or red, and those that could not be evaluated, make
// the list. The outcome is kept five minutes for the dossier and user it was computed for; while a
// new computation runs, the previous list stays visible. Main thread only, the engine's callbacks
// included. The shell's records TTdbAlerte and TTdbEtatAlertes are the ones used here.

#include "dashboards/definition/TdbConfig.h"
#include "dashboards/engine/TdbMoteur.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "shell/accueil/AccueilWidgets.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class ITdbServicesRendu;

// One flagged card ready to compute.
struct TCarteAlerte {
    TGUID TableauId;
    QString Tableau;
    TTdbElement Element;
    TTdbSource Source;
    TTdbColonne Mesure;
    bool AvecObjectif = false;
    TTdbParametres Parametres;
};

// What the alerts run on: the time of day (the age of the list kept) and the catalogue and engine
// (null: the open dossier's). Tests put their own in place.
struct TTdbEnvironnementAlertes {
    std::function<TDateTime()> Maintenant;
    ITdbServicesRendu *Services = nullptr;
};
TTdbEnvironnementAlertes &EnvironnementAlertesTdb();
void ReinitialiserEnvironnementAlertesTdb();

// The list to show, and the state of its computation, which starts when none was made for the
// open dossier and user or the last is five minutes old. Raises the failure of tdb_alertes().
QList<TTdbAlerte> LireAlertes(TTdbEtatAlertes &AEtat);
// A computed list is recomputed by the next LireAlertes; nothing otherwise.
void ExpirerAlertes();
// The rows tdb_alertes() returned in the last computation (0 before any).
int NombreCartesSignalees();

// The steps of a computation, in their order of use.
void RecalculerAlertes();
// False when the card is left out: with a reason, it is listed as not evaluated; without, it has
// nothing to signal (not a card, no threshold nor objective).
bool PreparerCarte(const TGUID &ATableauId, const QString &ATableau, const QString &AFiltres,
                   const QString &AElement, TCarteAlerte &ACarte, QString &ARaison);
void LancerCarte(const TCarteAlerte &ACarte, int ALot);
// The engine's callback of one card.
void FinCarteAlerte(const TCarteAlerte &ACarte, int ALot, TTdbResultatPtr AResultat, const QString &AErreur);
void EvaluerCarte(const TCarteAlerte &ACarte, const TTdbResultat &AResultat);
void TerminerLot(int ALot);

// Forgets every list, handle and key (the library's unloading; a test starting afresh).
void OublierAlertes();
