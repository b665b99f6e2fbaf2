#pragma once
// What the payroll set-up wizard decides without widgets: the columns of its four grids (one
// table that the grids are built from and the reader, the checks and the payload read back by
// index), the rows those grids keep, the lenient reading of the state the database describes the
// payroll set-up with, the checks of the grid steps, and the payload sent to the database.

#include "platform/JsonFull.h"
#include "platform/grid/GridDataSource.h"
#include "wizards/CommercialAssistantTables.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

namespace PaieAssistant {

// ---- grid columns

enum class TGenreColPaie {
    Texte,  // text
    Nombre, // decimal number: header centred, right-aligned
    Date,
    Coche,  // check box, posted at once
    Liste,  // fixed list
    Entier, // integer spin
    Cache   // hidden
};

// Who may edit a column's cells.
enum class TEditionCol {
    Toujours,
    Jamais,    // nor focus it
    SiNouvelle // only on rows the dossier does not have yet ("existe" false)
};

struct TColonnePaie {
    const char *Titre; // empty for hidden columns
    TGenreColPaie Genre;
    int Largeur;
    const char *Format; // display format of numbers, nullptr for none
    TEditionCol Edition;
};

namespace ColConst {
enum : int { Code, Libelle, Valeur, Depuis, Nouvelle, APartir, Existe, Nombre };
}
namespace ColTranche {
enum : int { Borne, Taux, Nombre };
}
namespace ColRub {
enum : int { Creer, Code, Libelle, Nature, Cotisable, Imposable, Ordre, Compte, Id, Existe, Nombre };
}
namespace ColCat {
enum : int { Categorie, Modele, Id, Nombre };
}

const std::vector<TColonnePaie> &ColonnesConstantes();
const std::vector<TColonnePaie> &ColonnesBareme();
const std::vector<TColonnePaie> &ColonnesRubriques();
const std::vector<TColonnePaie> &ColonnesCategories();

// "Gain", "Retenue", "Information".
const QStringList &TextesNature();
// The text of a nature number (Gain for anything but 2 and 3), and the number of a text (its
// position among the texts without regard to case, 1 when none).
QString TexteNature(int ANature);
int NatureDuTexte(const QString &ATexte);

// ---- the rows of a grid

using TLigne = std::vector<QVariant>;
using TLignes = std::vector<TLigne>;

// The rows of one of the wizard's grids, kept in memory. Rows added from the grid get their
// defaults from OnNouvelleLigne; a row just added and not yet touched is not followed by another.
class TSourceLignes : public TGridDataSource {
public:
    explicit TSourceLignes(int AColonnes) : FColonnes(AColonnes) {}

    int GetRecordCount() override { return int(FLignes.size()); }
    QVariant GetValue(int recordIndex, int itemIndex) override { return Valeur(recordIndex, itemIndex); }
    void SetValue(int recordIndex, int itemIndex, const QVariant &value) override;
    bool CanAppendDelete() const override { return true; }
    bool CanAppendAnother() const override { return !FNouvelleIntacte; }
    void AppendRecord() override;
    void DeleteRecord(int recordIndex) override;

    // Replaces every row (the grid reads them again).
    void Remplacer(TLignes ALignes);
    // Adds a row with its defaults, as the grid's new-row line does; answers its index.
    int Ajouter();
    int Lignes() const { return int(FLignes.size()); }
    QVariant Valeur(int ARow, int ACol) const;
    QString Texte(int ARow, int ACol) const { return Valeur(ARow, ACol).toString(); }
    bool Coche(int ARow, int ACol) const;
    // A cell that holds something other than blanks.
    bool Rempli(int ARow, int ACol) const;
    // The number of a cell (a typed text in the application's or the C notation); false when it
    // holds none.
    bool Nombre(int ARow, int ACol, double &AValeur) const;
    // The date of a cell (date cells hold a TDateTime, as the grid's date editor writes them);
    // invalid when it holds none.
    QDate Date(int ARow, int ACol) const;

    // Fills a new row's defaults (the row exists, with empty cells).
    std::function<void(int ARow)> OnNouvelleLigne;

private:
    int FColonnes;
    TLignes FLignes;
    bool FNouvelleIntacte = false;
};

// The value a date cell holds.
QVariant CelluleDate(const QDate &ADate);

// Whether a cell may be edited: its column's rule, with the row's "existe" cell.
bool CelluleModifiable(const std::vector<TColonnePaie> &AColonnes, int AColExiste,
                       const TSourceLignes &ASource, int ARow, int ACol);

// ---- reading the state (a missing or mistyped value never fails, a malformed date does)

// Texts ('' when missing or null; a number as its text), Booleans (true only for JSON true),
// integers (the text read as one, else the default) and arrays (else the empty one): the readers
// every wizard reads its state with.
using CommercialAssistant::BooleenEtat;
using CommercialAssistant::EntierEtat;
using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;
// A JSON number, else an invalid variant (an empty cell).
QVariant NombreEtat(const TJsonValue &AObjet, const char *ACle);
// A text of at least 10 characters read as yyyy-mm-dd; a shorter one is no date (invalid); a
// longer one that is no date raises EConvertError.
QDate DateEtat(const TJsonValue &AObjet, const char *ACle);

class TLecteurEtat {
public:
    // Raises when the reference month is malformed. AMoisDefaut: the month when the state has none.
    TLecteurEtat(const TJsonValue &AEtat, const QDate &AMoisDefaut);

    QDate Mois() const { return FMois; }
    const TJsonValue &Tableau(const char *ACle) const;
    TLignes Constantes() const;
    // The scale's date of effect (invalid when the state has none) and its rows.
    QDate DateBareme() const;
    TLignes Tranches() const;
    TLignes Rubriques() const;
    // Whether a model coded ALGERIE exists, and whether the dossier has no model at all.
    bool ModeleTypeExiste() const;
    bool SansModele() const;
    QStringList CodesModeles() const;
    TLignes Categories() const;

private:
    const TJsonValue &FEtat;
    TJsonValue FVide;
    QDate FMois;
};

// ---- checks (each raises its message)

QString CodeNormalise(const QString &ACode);
// Letters, digits and underscore, 20 characters at most, no digit first (on a normalised code).
bool CodeValide(const QString &ACodeNormalise);
// A bound as the duplicate check writes it: four decimals, the application's decimal separator.
QString BorneEcrite(double ABorne);
void ValiderConstantes(const TSourceLignes &AConstantes);
void ValiderBareme(const TSourceLignes &ATranches, bool ADateRemplie);
void ValiderRubriques(const TSourceLignes &ARubriques);
// The order a new pay item gets: the greatest order among the other rows (0 when none) plus 10.
int OrdreSuivant(const TSourceLignes &ARubriques, int AExclue);

// ---- the payload

struct TEntreesPayload {
    // The employer's step: the chosen employer's id ('' for a new one) and its eight texts.
    QString IdEmployeur, Raison, Adresse, NoAdherent, RegCom, MatFiscal, ArtImpos, CpNumero, CpAuxilier;
    const TSourceLignes *Constantes = nullptr;
    QDate DateBareme;
    const TSourceLignes *Tranches = nullptr;
    const TSourceLignes *Rubriques = nullptr;
    bool ModeleType = false; // offered and ticked
    const TSourceLignes *Categories = nullptr;
    // Ids of the chosen categories and journal; empty for their creation entries.
    QString CatFiche, CatRegl, CatCompte, Journal;
    bool Liaison = false;       // offered and ticked
    bool ModelesCompta = false; // offered and ticked
    QString ComptePatronal;
};

TJsonValue ConstruirePayload(const TEntreesPayload &AEntrees);

} // namespace PaieAssistant
