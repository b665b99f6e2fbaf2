#pragma once
// The sources of dashboard figures: SQL functions of the dossier (named tdb_…, one jsonb
// argument) described by the catalogue tdb_sources(), loaded once per dossier and user and kept
// for the run; the parameters every figure is computed with and their request JSON; the named
// periods, comparisons and turnover kinds; the dates of a period, asked of the dossier; the text
// of a result value. Main thread only: the workers receive the request JSON as text.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

enum TTdbRole { trCle, trAxe, trMesure, trComparaison, trInfo };
enum TTdbFormat { tfTexte, tfMontant, tfNombre, tfTaux, tfDate };
enum TTdbAgregation { taSomme, taMoyenne, taAucune };
enum TTdbPeriodeNommee {
    tpJour,
    tpSemaine,
    tpMoisEnCours,
    tpMoisPrecedent,
    tpTrimestre,
    tpAnnee,
    tpExercice,
    tp12MoisGlissants,
    tpPersonnalisee
};
enum TTdbComparaison { tcN1, tcPrecedente, tcAucune };
enum TTdbCa { tcaDefaut, tcaComptable, tcaLivre };

// JSON names (what requests, definitions and custom sources store) and labels (what lists and
// combo boxes show), indexed by the enumerations above.
const QStringList &TdbPeriodeNoms();
const QStringList &TdbPeriodeLibelles();
const QStringList &TdbComparaisonNoms();
const QStringList &TdbComparaisonLibelles();
const QStringList &TdbCaNoms(); // tcaDefaut: empty, never written
const QStringList &TdbCaLibelles();

// The index of a name in a table, ignoring case; ADefaut when absent or empty.
int TdbIndexNom(const QStringList &ANoms, const QString &ANom, int ADefaut);
// The turnover kind of a text among "comptable" and "livre" (any case); tcaDefaut otherwise.
TTdbCa TdbCaDepuisTexte(const QString &ATexte);

struct TTdbColonne {
    QString Nom;
    QString Titre;
    TTdbRole Role = trAxe;
    TTdbFormat Format = tfTexte;
    TTdbAgregation Agregation = taSomme;
    bool PlusMieux = false;
};

struct TTdbSource {
    QString Code;
    QString Fonction;
    QString Domaine;
    QString Titre;
    QString Description;
    QString Module;
    QList<TTdbColonne> Colonnes;
    QStringList Axes;
    bool AvecCa = false;
    bool AvecTop = false;
    bool AvecComparaison = false;
    bool AvecCroise = false;
    bool Etat = false;
    QString Parametres;
    double SeuilCouverture = 0;
    QStringList Objectifs;
    QStringList Explorations;
    bool Perso = false;
    QString Base;
    QString Fixes;
    QStringList Filtres;
    int Jours = 0;

    // Names are compared ignoring case.
    bool Colonne(const QString &ANom, TTdbColonne &AColonne) const;
    bool AccepteObjectif(const QString &AMesure) const;
    bool AccepteExploration(const QString &ACible) const;
    // An empty axis and "total" are always accepted.
    bool AccepteAxe(const QString &AAxe) const;
    QString PremiereMesure() const;
    // The column holding the comparison value of a measure; empty when none.
    QString ColonneComparaison(const QString &AMesure) const;
};

// The columns of a source from the catalogue's JSON text (anything but an array: none), and the
// fields of a source that its "parametres" text gives.
QList<TTdbColonne> LireColonnes(const QString &AJson);
void LireParametresSource(const QString &AJson, TTdbSource &ASource);

// The key of the open dossier and user: the dossier path, "|", the user name.
QString CleMoteur();
// The catalogue, read again when ARecharger, when the key changed or on first use.
QList<TTdbSource> ChargerSources(bool ARecharger = false);
// The source of that code (any case); false and an empty record when none.
bool TrouverSource(const QString &ACode, TTdbSource &ASource);
// Empties the catalogue cache (the program's end; a test that changes the catalogue).
void ViderCacheSources();

struct TTdbParametres {
    TTdbPeriodeNommee Periode = tpMoisEnCours;
    TDateTime Debut = 0;
    TDateTime Fin = 0;
    TDateTime Reference = 0;
    TTdbComparaison Comparaison = tcN1;
    QList<TGUID> Magasins;
    TTdbCa Ca = tcaDefaut;
    QString Axe;
    QString Axe2;
    int Top = 0;
    bool Autres = false;
    QString Tri;
    QString Supplements; // a JSON object of further request keys; never overrides a key
    QString ObjectifSource;
    QString ObjectifMesure;

    static TTdbParametres Defaut();
    // The request JSON, with every character outside 32..127 written as a \u escape.
    QString VersJson() const;
};

struct TTdbBornes {
    TDateTime Debut = 0;
    TDateTime Fin = 0;
    TDateTime DebutComparaison = 0; // 0: no comparison period
    TDateTime FinComparaison = 0;
};

// The request with the source's fixed keys put in place of the request's own.
QString AppliquerFixes(const QString &AJson, const QString &AFixes);
// The dates of the parameters' period and of its comparison period, asked of the dossier.
TTdbBornes CalculerPeriode(const TTdbParametres &AParams);
QString FormaterValeur(TTdbFormat AFormat, const QVariant &AValeur);
// (AValeur − AReference) / |AReference|; NaN when |AReference| < 0.005.
double Variation(double AValeur, double AReference);
