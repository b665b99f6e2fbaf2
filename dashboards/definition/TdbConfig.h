#pragma once
// A dashboard's definition, the JSON document the dossier keeps: its filters (period and
// comparison), its automatic refresh and its rows of elements (cards, charts, tables, cross
// tables), each naming a source and how to compute and show it. The reader absorbs every
// irregularity into defaults; the writer starts from the document as read, so that keys this
// version does not know survive a save. Also the helpers on elements that the windows, editors
// and alerts share, and the name and label tables of the element settings.

#include "dashboards/engine/TdbSources.h"
#include "platform/Json.h"
#include "shell/accueil/AccueilWidgets.h" // TTdbCouleur

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cmath>
#include <limits>

enum TTdbTypeElement { teKpi, teGraphique, teTableau, teCroise };
enum TTdbForme {
    tgBarres,
    tgBarresHorizontales,
    tgCourbe,
    tgAires,
    tgAnneau,
    tgSecteurs,
    tgCombine,
    tgPareto,
    tgBarresEmpilees
};
enum TTdbHauteur { thPetite, thNormale, thGrande };
enum TTdbVisuel {
    tvCarte,
    tvBarres,
    tvCourbe,
    tvAires,
    tvBarresHorizontales,
    tvAnneau,
    tvSecteurs,
    tvTableau,
    tvCombine,
    tvPareto,
    tvBarresEmpilees,
    tvCroise
};

// The definition version this program reads and writes.
constexpr int TdbVersionConfig = 1;

const QStringList &TdbTypeNoms();
const QStringList &TdbFormeNoms();
const QStringList &TdbHauteurNoms();
const QStringList &TdbHauteurLibelles();
const QStringList &TdbVisuelLibelles();
const QList<int> &TdbLargeurs();
const QStringList &TdbLargeurLibelles();
const QList<int> &TdbMinutesChoix();
const QStringList &TdbAxeNoms();
const QStringList &TdbAxeLibelles();

struct TTdbElement {
    TTdbTypeElement TypeElement = teKpi;
    QString Source;
    QString Titre;
    int Largeur = 6;
    TTdbHauteur Hauteur = thNormale;
    QString Mesure;
    QString Axe;
    QString Axe2;
    int Top = 0;
    bool Autres = false;
    QString Tri;
    TTdbCa Ca = tcaDefaut;
    bool AvecPeriode = false;
    TTdbPeriodeNommee Periode = tpMoisEnCours;
    bool AvecComparaison = false;
    TTdbComparaison Comparaison = tcN1;
    TTdbForme Forme = tgBarres;
    QStringList Colonnes;
    QString Json;
    bool Inconnu = false;
    bool Objectif = false;
    double SeuilVert = std::numeric_limits<double>::quiet_NaN();
    double SeuilOrange = std::numeric_limits<double>::quiet_NaN();
    double SeuilRouge = std::numeric_limits<double>::quiet_NaN();
    bool Tendance = false;
    QString Explorer;
    bool Alerte = false;

    bool AvecSeuils() const {
        return !std::isnan(SeuilVert) || !std::isnan(SeuilOrange) || !std::isnan(SeuilRouge);
    }
};

struct TTdbLigne {
    QList<TTdbElement> Elements;
    QString Json;
};

struct TTdbConfig {
    int Version = TdbVersionConfig;
    QString Code;
    QString Titre;
    TTdbPeriodeNommee Periode = tpMoisEnCours;
    TTdbComparaison Comparaison = tcN1;
    int Minutes = 0;
    bool SurModification = true;
    QList<TTdbLigne> Lignes;
    QString Json;
};

// Raises "Configuration du tableau de bord illisible" on a text that is not a JSON object.
TTdbConfig LireConfig(const QString &AJson);
// Raises the version message on a definition newer than this program's.
QString EcrireConfig(const TTdbConfig &AConfig);
TTdbElement LireElement(const TJsonValue &AObjet);
TJsonValue EcrireElement(const TTdbElement &AElement);

TTdbElement ElementDefaut(const TTdbSource &ASource);
TTdbVisuel VisuelElement(const TTdbElement &AElement);
void DefinirVisuel(TTdbElement &AElement, TTdbVisuel AVisuel);
bool AvecSecondAxe(const TTdbElement &AElement);
bool AxeTemporel(const QString &AAxe);
QString LibelleAxe(const QString &AAxe);
QString TitreElement(const TTdbElement &AElement);
// AValeur: the value, or with an objective the ratio value ÷ objective.
TTdbCouleur CouleurValeur(const TTdbElement &AElement, bool APlusMieux, bool AAvecObjectif, double AValeur);
