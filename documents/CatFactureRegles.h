#pragma once
// What the document category page decides without widgets: which of its groups a document kind
// shows, the lists it stores as numbers or Booleans, and the checks of the counter and the mask.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace CatFactureRegles {

// The groups and items of the page shown for a kind and the current switches.
struct TAffichage {
    bool Production = false;        // tab "Production"
    bool Fiscalite = false;         // "Fiscalité"
    bool Control = false;           // tab "Control"
    bool ProductionAuto = false;    // "Production auto"
    bool RemiseArticles = false;    // "Remise articles"
    bool MajPrixAchat = false;      // "Mise à jour des prix d'achat"
    bool Marge = false;             // margin display with its base
    bool Reservation = false;       // "Réservation"
    bool Vehicules = false;         // "Véhicules"
    bool Marques = false;           // "Marques"
    bool ClientDivers = false;      // "Client divers"
    bool StockNegatif = false;      // "Stock négatif autorisé"
    bool MontantEcheancier = false; // "Montant échéancier"
    bool ChoixRemise = false;       // the imposed discount category
    bool IntervalleVerrou = false;  // the lock interval with "Jours"
    bool Verrou = false;            // "Document Verrouillé après validation"
};
TAffichage Affichage(int AGenre, int AModeRemise, bool AFlgVerrou, int AIntervalVerrou);

// The base of the margin, stored as its index in this list.
QStringList TypesMarge();
// The entry of an index; an index outside the list shows the first entry.
QString TexteTypeMarge(int AIndex);
// The index of an entry; a text not in the list is 0.
int IndexTypeMarge(const QString &ATexte);

// The brand management, a Boolean column: the first entry is false, the two others true; true
// shows as the second.
QStringList Marques();
int IndexMarque(bool AValeur);
bool ValeurMarque(int AIndex);

// The production types, stored as 1, 2, 3.
QStringList TypesProduction();

// A counter value typed by the user: rounded, never below 0.
int ValeurCompteur(double ASaisie);

// A mask the numbering can count with: it holds at least one "#".
bool MasqueValide(const QString &AMasque);
QString MessageMasqueInvalide();
QString MessageRemiseImposee();

} // namespace CatFactureRegles
