#pragma once
// What the session control window reads of one field-sales session: the session parameter its
// statements share, the statements of its grids (documents and charges, articles, clients,
// journal) and the thirteen totals of its "Résultats" panel.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <array>

namespace SessionControle {

// The filters of the window that every statement but the journal's receives.
struct TFiltresSession {
    TGUID CodePeriode; // empty: the current exercise
    TGUID Session;
    TGUID Utilisateur;
    TGUID Magasin;
    TGUID CatStock;
    TGUID CatCompte;
    TDateTime Debut = 0, Fin = 0; // 0 or less: no bound
};

// Kinds of documents: 1 the sales and other documents, 2 the charges.
constexpr int TypeDocuments = 1;
constexpr int TypeCharges = 2;

// The JSON parameter ":param" of the documents, charges, articles, clients, totals and map.
QString ParametreSession(const TFiltresSession &AFiltres, int ATypeDoc);
// The JSON parameter ":param" of the journal (no table or operation filter).
QString ParametreJournal(const TFiltresSession &AFiltres);

// The statements, each with the one parameter ":param".
QString SqlDocuments();
QString SqlArticles();
QString SqlClients();
QString SqlJournal();
QString SqlTotaux();

// The totals panel: label and value of each of its thirteen rows.
struct TTotauxSession {
    double Ca = 0, Credit = 0, Reglements = 0, Balance = 0, Recette = 0, Charges = 0, Creance = 0;
    double Pieces = 0, Visites = 0, ClientsAjoutes = 0, Ventes = 0, Operations = 0;
};
// Reads the totals of the session of AParam; all 0 without a session. ANbOperations is the
// session's count of documents not deleted. Raises on a failing query.
TTotauxSession CalculerTotaux(const TGUID &ASession, const QString &AParam, int ANbOperations);
// The thirteen rows as shown ("Net à reverser" = recette - charges), values formatted.
QList<QPair<QString, QString>> LignesResultats(const TTotauxSession &ATotaux);

} // namespace SessionControle
