#pragma once
// The action search of the home page: the actions the user may run whose texts hold every word
// typed, accents and case ignored; those whose name holds every word come first. No widgets.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class TVelmorRegistreActions;

// The text with its accented letters made plain (œ and Œ become one letter), trimmed and in
// lower case.
QString Normaliser(const QString &ATexte);

struct TTrouvee {
    QString Id;
    QString Titre;
    int32_t Rang = 0; // 0: every word is in the name; 1: some word only in the description or category
};

// The ids of the actions of ACatalogue that pass ADisponible and hold every word of ARecherche
// (already normalised), by rank then title, at most AMax of them.
QStringList RechercherActions(const QString &ARecherche, const TVelmorRegistreActions &ACatalogue,
                              const std::function<bool(const QString &AId)> &ADisponible, int AMax = 30);
