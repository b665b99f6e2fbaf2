#pragma once
// Dashboards and custom sources as the dossier keeps them, reached only through its tdb_…
// functions: listing, reading, saving, duplicating, deleting and sharing dashboards with user
// groups; listing, reading, saving and deleting custom sources (a delivered source with a fixed
// turnover kind, number of days and filters, which the dossier then lists in the source
// catalogue). Main thread, dossier connection; the server's refusals reach the caller.

#include "dashboards/definition/TdbConfig.h"
#include "platform/Guid.h"
#include "shell/accueil/AccueilWidgets.h" // TTdbTableau

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TTdbGroupe {
    TGUID Id;
    QString Nom;
    bool Autorise = false;
};

struct TTdbFiltreVariante {
    QString Cle;
    QList<TGUID> Valeurs;
};

struct TTdbVariante {
    TGUID Id;
    QString Code;
    QString Source;
    QString SourceTitre;
    QString Titre;
    QString Domaine;
    QString Description;
    TTdbCa Ca = tcaDefaut;
    int Jours = 0;
    QList<TTdbFiltreVariante> Filtres;
    QString Resume;

    // The values of the first filter of that key (any case); none when absent.
    QList<TGUID> Valeurs(const QString &ACle) const;
};

struct TTdbChoixFiltre {
    QString Filtre;
    TGUID Id;
    QString Libelle;
};

const QStringList &TdbDomaines();
const QStringList &TdbFiltreCles();
const QStringList &TdbFiltreLibelles();

QList<TTdbTableau> LireListeTableaux();
// Raises "Tableau de bord introuvable" when the dossier gives no row.
TTdbTableau LireTableau(const TGUID &AId);
// An empty Id creates the dashboard; ADuplication makes a new one from a copy. Answers its id.
TGUID EnregistrerTableau(const TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication);
void SupprimerTableau(const TGUID &AId);
QList<TTdbGroupe> LireGroupesTableau(const TGUID &AId);
// AGroupes: the groups that see the dashboard afterwards.
void PartagerTableau(const TGUID &AId, const QList<TGUID> &AGroupes);

QList<TTdbVariante> LireVariantes();
bool LireVariante(const TGUID &AId, TTdbVariante &AVariante);
QList<TTdbChoixFiltre> LireChoixFiltres(const QString &ASource);
TGUID EnregistrerVariante(const TTdbVariante &AVariante);
void SupprimerVariante(const TGUID &AId);

// The JSON texts sent by EnregistrerTableau and EnregistrerVariante, and the uuid array of
// PartagerTableau.
QString JsonEnregistrementTableau(const TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication);
QString JsonEnregistrementVariante(const TTdbVariante &AVariante);
QString TableauUuidGroupes(const QList<TGUID> &AGroupes);
// The custom source's fields that its "parametres" JSON gives (turnover kind, days, filters).
void LireParametresVariante(const QString &AJson, TTdbVariante &AVariante);
