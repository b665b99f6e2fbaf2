#pragma once
// The rules of the dashboard element editor, as plain functions over a source of the catalogue
// and the element being edited: the indicator tree and its search, the first and later choices
// of an indicator, what the editor offers for a source (measures, visuals, axes, table columns,
// double-click actions), how it shows an element (selected items, captions, hints, threshold
// values), which controls are shown, how the controls are read back into the element and what
// each change does to it. The frame only moves these values between its widgets and the element.
// No widgets.

#include "dashboards/definition/TdbConfig.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// ---- the indicator tree

// One top node of the tree: a domain (or "Autres indicateurs") and the catalogue indexes of the
// sources under it, in catalogue order.
struct TTdbDomaineArbre {
    QString Titre;
    QList<int> Sources;
};

// The search words: accents made plain, trimmed, lower case, split at blanks.
QStringList MotsRechercheTdb(const QString &ATexte);
// Whether every word occurs in the source's domain, title, description and code.
bool SourceCorrespondTdb(const TTdbSource &ASource, const QStringList &AMots);
// The tree of the matching sources: one node per domain, in the order domains first come.
QList<TTdbDomaineArbre> ArbreIndicateursTdb(const QList<TTdbSource> &ASources, const QString &ARecherche);
// The text of a source's node: its title, and its module when it has one.
QString TexteNoeudSourceTdb(const TTdbSource &ASource);

// ---- choosing an indicator

// The element once ASource is chosen: a later choice (ADejaChoisi) resets only what depends on
// the source; the first one starts from the source's default element, keeping the element's
// Json, and, when the element is not new, its width and height.
void ChoisirIndicateurTdb(TTdbElement &AElement, const TTdbSource &ASource, bool ADejaChoisi, bool ANouveau);

// ---- what a source offers

// The visuals offered for the source and the measure, the card first.
QList<TTdbVisuel> VisuelsOffertsTdb(const TTdbSource &ASource, const QString &AMesure);
// The axes of "Détail par" for a visual (none for the card), in the source's order.
QStringList AxesOffertsTdb(const TTdbSource &ASource, TTdbVisuel AVisuel);
// The axes of "Puis par": the source's axes but "total" and the first axis.
QStringList AxesSecondsOffertsTdb(const TTdbSource &ASource, const QString &AAxe);
// The axis a visual prefers once chosen ("mois", "famille", "magasin" or "client").
QString AxePrefereTdb(TTdbVisuel AVisuel);

struct TTdbChoixOffert {
    QString Nom;
    QString Libelle;
};
// The columns a table may show: every column but the keys, then "variation" when the source has
// a comparison column.
QList<TTdbChoixOffert> ColonnesOffertesTdb(const TTdbSource &ASource);
// The columns of a table without a choice of its own: the label, the measure and, when the
// measure has one, its comparison column and the variation.
QStringList ColonnesDefautTdb(const TTdbSource &ASource, const QString &AMesure);
// The double-click actions the source accepts, then always "aucune".
QList<TTdbChoixOffert> ActionsOffertesTdb(const TTdbSource &ASource);

// ---- thresholds

// The objective applies: asked for, and accepted by the source for the measure.
bool ObjectifActifTdb(const TTdbSource &ASource, const TTdbElement &AElement);
// What the threshold spins show stored values multiplied by: 100 for ratios (an active objective
// or a rate measure), else 1.
double EchelleSeuilsTdb(const TTdbSource &ASource, const TTdbElement &AElement);

// The index of a width among the width items; the half width for any other value.
int IndexLargeurTdb(int ALargeur);

// ---- showing and reading the element

// The lists of the controls for a source, parallel to their items.
struct TTdbOffresElement {
    QList<TTdbChoixOffert> Mesures;
    QList<TTdbVisuel> Visuels;
    QStringList Axes;
    QStringList Axes2;
    QList<TTdbChoixOffert> Colonnes;
    QList<TTdbChoixOffert> Actions;
};

// What the controls hold: selected items (-1: none), texts, values and ticks.
struct TTdbSaisieElement {
    int Mesure = -1;
    int Visuel = -1;
    int Axe = -1;
    int Axe2 = -1;
    QString Top;
    bool Autres = false;
    int Ca = 0;
    int Periode = 0;
    int Comparaison = 0;
    QString Titre;
    int Largeur = 2;
    int Hauteur = thNormale;
    bool Objectif = false;
    bool Seuils = false;
    double Seuil1 = 0;
    double Seuil2 = 0;
    bool Tendance = false;
    bool Alerte = false;
    int Explorer = 0;
    QList<bool> Colonnes; // parallel to the offered columns
};

// The element shown for its source: lists, control values, captions and hints.
struct TTdbPresentationElement {
    TTdbOffresElement Offres;
    TTdbSaisieElement Saisie;
    QString Description;
    QString HintMesure;
    QString TitreSource; // the title's grey hint
    QString HintColonnes;
    QString LegendeSeuil1;
    QString LegendeSeuil2;
    QString HintSeuils;
};

// Shows the element for its source; values that no longer fit the source (measure, visual,
// axes) are replaced in the element on the way.
TTdbPresentationElement PresenterElementTdb(TTdbElement &AElement, const TTdbSource &ASource,
                                            bool AColonnesPerso);
// Reads the controls into the element.
void LireSaisieTdb(TTdbElement &AElement, const TTdbSource &ASource, const TTdbOffresElement &AOffres,
                   const TTdbSaisieElement &ASaisie, bool AColonnesPerso);

// Which controls are shown and enabled.
struct TTdbVisibiliteElement {
    bool Mesure = false;
    bool Axe = false;
    bool Axe2 = false;
    bool Periode = false;
    bool Top = false; // "Premiers" and ChkAutres
    bool AutresActif = false;
    bool Ca = false;
    bool Comparaison = false;
    bool Hauteur = false;
    bool Colonnes = false;
    bool Objectif = false;
    bool SeuilsActifs = false;
    bool Tendance = false;
    bool Alerte = false;
    bool AlerteActive = false;
    bool Explorer = false;
};
TTdbVisibiliteElement VisibiliteElementTdb(const TTdbSource &ASource, const TTdbElement &AElement,
                                           const TTdbOffresElement &AOffres, bool ASeuilsCoches,
                                           bool AObjectifCoche);

// ---- changes (each after the controls were read)

// When the first axis is a time axis: no top, and "12 mois glissants" for "mois" without a period
// of its own; otherwise a top of 0 becomes the visual's (15, 6 or 10, "Autres" by visual).
void RegleTopTdb(TTdbElement &AElement);
// The visual was changed (AAncienneCarte: it was the card before): width, preferred axis, top.
void ChangementVisuelTdb(TTdbElement &AElement, const TTdbSource &ASource, bool AAncienneCarte);
// The measure was changed from AAncienne (its column; empty when none) with the objective active
// or not: thresholds that no longer mean the same are unset.
void ChangementMesureTdb(TTdbElement &AElement, const TTdbSource &ASource, const TTdbColonne &AAncienne,
                         bool AAncienObjectif);
void EffacerSeuilsTdb(TTdbElement &AElement);
