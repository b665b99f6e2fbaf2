#pragma once
// The data of the home page's widgets: the user's recent and favourite documents, third parties
// and articles (kept by the dossier database), and the lists of work to handle (client and
// supplier due dates, dashboards shared with the group, alerts of dashboard cards). Record
// windows note here the item they open. The dashboards come from subsystem 11 through the
// interface IAccueilTableaux, which that subsystem installs; without it their lists fail and the
// widget says the list is unavailable. Main thread only.

#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

enum TAccueilNature { anAucune, anDocument, anTiers, anArticle, anTableauBord };

// The colour of a dashboard card's value.
enum TTdbCouleur { tcoAucune, tcoVert, tcoOrange, tcoRouge };

// The name of a nature in the database ("document", "tiers", "article"), empty for the others.
QString NomNature(TAccueilNature ANature);
QString LibelleNature(TAccueilNature ANature);
// The nature whose name equals the text (any case), anAucune otherwise.
TAccueilNature NatureDepuisTexte(const QString &ATexte);

struct TAccueilLigne {
    TAccueilNature Nature = anAucune;
    TGUID Id;
    QString Libelle;
    QString Detail;
    bool Favori = false;
    TTdbCouleur Couleur = tcoAucune;
};

// Loads at most AMax lines of a list; ATotal: the size of the whole list when known, else 0.
using TAccueilChargementATraiter = std::function<QList<TAccueilLigne>(int32_t AMax, int32_t &ATotal)>;

struct TAccueilListeATraiter {
    QString Id;
    QString Titre;
    QString Description;
    QString Action; // the catalogue action that opens the full list
    TAccueilChargementATraiter Charger;
    QString Vide; // text of an empty list; empty: the widget's own
};

// ---- what the dashboards subsystem offers the home page
struct TTdbTableau {
    TGUID Id;
    QString Code, Titre, Description, Domaine;
    bool Modele = false;            // delivered with the program: shared and duplicated, never changed
    QString Groupes = QString();    // the groups that see it, as the list shows them
    QString ConfigJson = QString(); // the definition; read with one dashboard only
    QString DateModif = QString();  // the stamp of the version read, sent back when saving over it
};
struct TTdbAlerte {
    TGUID TableauId;
    QString Tableau, Titre, Valeur, Detail;
    TTdbCouleur Couleur = tcoAucune;
};
// The state of the alert computation.
enum TTdbEtatAlertes { teaRien = 0, teaEnCours = 1, teaCalculees = 2 };

class IAccueilTableaux {
public:
    virtual ~IAccueilTableaux() = default;
    // The dashboards the user may see, in the database's order. Raises when no dashboard
    // subsystem is installed.
    virtual QList<TTdbTableau> LireListeTableaux();
    // The alerts kept (a computation starts when due) and the state of the computation.
    virtual QList<TTdbAlerte> LireAlertes(TTdbEtatAlertes &AEtat);
    // How many cards flagged for the home page the last computation found.
    virtual int NombreCartesSignalees() { return 0; }
    // The next LireAlertes computes again.
    virtual void InvaliderAlertes() {}
};
// Installs the dashboards' implementation (nullptr: the default); answers the one it replaced.
IAccueilTableaux *InstallerAccueilTableaux(IAccueilTableaux *AImpl);
IAccueilTableaux &AccueilTableaux();

// ---- recent and favourite items
// Set when noting or reading the recent items failed: for the rest of the run nothing is noted
// and the reading gives nothing (an older dossier without the home-page functions).
bool ElementsIndisponibles();
void SetElementsIndisponibles(bool AValeur);
// Called, after the current event, when the items changed; installed by the home windows.
void SetSurElementsModifies(std::function<void()> AProc);
// Called, after the current event, when the dashboards' alerts were computed again.
void SetSurAlertesCalculees(std::function<void()> AProc);
// The dashboards subsystem calls it (from any thread) when a computation of the alerts ended.
void AlertesCalculees();

// Notes the object as opened now (nothing for an empty id or a nature without name); a failure
// is logged, latches ElementsIndisponibles and never stops the opening of the window.
void NoterElementRecent(TAccueilNature ANature, const TGUID &AId);
void MarquerFavori(TAccueilNature ANature, const TGUID &AId, bool AFavori);
void RetirerElementAccueil(TAccueilNature ANature, const TGUID &AId);
// The user's items, most recent first; on a failure the lines read so far.
QList<TAccueilLigne> LireRecentsFavoris();

// ---- lists to handle
// Due dates of the family 301 (clients) or 302 (suppliers): overdue or due within 7 days.
QList<TAccueilLigne> LireEcheancesATraiter(int32_t ATypeOper, int32_t AMax, int32_t &ATotal);
QList<TAccueilLigne> LireTableauxPartages(int32_t AMax, int32_t &ATotal);
QList<TAccueilLigne> LireAlertesAccueil(int32_t AMax, int32_t &ATotal);
void InvaliderAlertes();
const QList<TAccueilListeATraiter> &ListesATraiter();
bool TrouverListeATraiter(const QString &ACle, TAccueilListeATraiter &AListe);
// Queues a call of the change procedure after the current event.
void Signaler();
