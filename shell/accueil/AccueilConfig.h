#pragma once
// The model of a home page: the built-in default home, the JSON document in which a user group's
// model is stored (only its differences from the default), the palette of tile colours and the
// statements that read and write the models in the dossier database. No widgets here: the frame
// (FrKvAccueil) shows what these records describe.

#include "platform/Exception.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

enum TAccueilTaille { atDefaut, atPetite, atNormale, atLarge, atTresLarge };
enum TAccueilOrigine { aoDefaut, aoGroupe };

class EAccueilConfig : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EAccueilConfig"); }
};

// The size of a text ("petite", "normale", "large", "tres-large", trimmed, any case); any other
// text gives atDefaut.
TAccueilTaille TailleDepuisTexte(const QString &ATexte);
// The name a size is written under; empty for atDefaut.
QString NomTaille(TAccueilTaille ATaille);

struct TAccueilTuile {
    QString Id; // the catalogue action it launches
    TAccueilTaille Taille = atDefaut;
    QString Couleur; // a palette name or "#RRGGBB"; empty: the section's
};

struct TAccueilSection {
    QString Titre;
    QString TypeSection; // "actions", or a widget: "recents", "favoris", "atraiter"
    TAccueilTaille Taille = atDefaut;
    QString Couleur;
    QList<TAccueilTuile> Tuiles;
    int32_t Max = 0; // lines of a widget, 0: the default
    QString Liste;   // the list to handle of an "atraiter" widget

    void Nouvelle(const QString &ATitre, const QString &ATypeSection);
    bool EstWidget() const;
    bool MemeWidget(const TAccueilSection &AAutre) const;
    TAccueilTaille TailleTuile(const TAccueilTuile &ATuile) const;
    QString CouleurTuile(const TAccueilTuile &ATuile) const;
};

TAccueilSection SectionActions(const QString &ATitre, const QString &ACouleur, const QStringList &AIds);
TAccueilSection SectionWidget(const QString &ATitre, const QString &ATypeSection, const QString &AListe);

struct TAccueilConfig {
    int32_t Version = 1;
    bool OuvrirAuDemarrage = false; // members start on the home page, ribbon hidden
    bool InterfaceComplete = true;  // members may show the full ribbon interface
    QString Message;
    QList<TAccueilSection> Sections;
    TAccueilOrigine Origine = aoDefaut;

    static TAccueilConfig ParDefaut();
    // Overlays a stored document: a blank text changes nothing; a text that is not a JSON object
    // raises EAccueilConfig.
    void Appliquer(const QString &AJson, TAccueilOrigine AOrigine);
    QString VersJson() const;
    // What differs from ABase, as a document to store; empty when nothing differs.
    QString DifferencesJson(const TAccueilConfig &ABase, bool AAvecMessage) const;
};

struct TAccueilGroupe {
    TGUID Id;
    QString Nom;
};

struct TAccueilTeinte {
    QString Nom;
    uint32_t Bord; // 0xRRGGBB
};

const QList<TAccueilTeinte> &Teintes();
QStringList NomsTeintes();

// The colours of a tile from a colour name or "#RRGGBB" (0xRRGGBB each): false when the name is
// blank, not in the palette or not six hexadecimal digits; the caller then keeps its own colours.
bool ResoudreCouleur(const QString &ANom, uint32_t &AFond, uint32_t &ABord, uint32_t &ATexte);

// The statements, on the dossier connection.
// The home of the current user's group; never fails (failures are logged, the default comes back).
TAccueilConfig LireAccueilUtilisateur();
// One group's name and home; an unreadable stored model is logged and gives the default.
TAccueilConfig LireAccueilGroupe(const TGUID &AGroupe, QString &ANom);
// Stores the differences from the default home (message included); the default stores NULL.
void EnregistrerAccueilGroupe(const TGUID &AGroupe, const TAccueilConfig &AConfig);
void EcrireAccueilGroupe(const TGUID &AGroupe, const QString &ATexte);
QList<TAccueilGroupe> ListerGroupesAccueil();
