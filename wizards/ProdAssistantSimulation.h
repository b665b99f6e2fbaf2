#pragma once
// The worked example of full costing shown by the production set-up wizard, computed without
// widgets and written nowhere: a test batch of two finished products costed under both ways of
// spreading the global production charges (by value, by quantity), the cascade of the indirect
// costs over the cost centres by the distribution keys, and the entries a production and a
// production-charges document would post. Also the columns of its three grids and the colours
// of their rows.

#include "wizards/ProdAssistantTables.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <vector>

namespace ProdSimulation {

// ---- inputs

struct TEntrees {
    double Qte1 = 10, Mat1 = 30000, ChgDir1 = 2000;
    double Qte2 = 30, Mat2 = 10000, ChgDir2 = 1000;
    double ChgGlob = 12000; // global production charges (type 15 documents)
    double ChgAux = 16000;  // indirect costs of the auxiliary and overhead sections
};

// A key line with its codes trimmed and upper-cased and its label trimmed (the order and the
// part as they are).
ProdAssistant::TLigneCle Normaliser(const ProdAssistant::TLigneCle &ALigne);
// The cells of a key grid line as the simulator and the payload read them: the order an integer
// (10 when blank or not a number), the part a decimal (0 when blank or not a number), the texts
// normalised.
ProdAssistant::TLigneCle LireLigneCle(const QVariant &AOrdre, const QVariant &ASource, const QVariant &ACode,
                                      const QVariant &ALibelle, const QVariant &ACible,
                                      const QVariant &APart);

// ---- results

// One row of a grid: its cells in column order (an empty amount is a null value) and its style.
struct TLigneSimulee {
    std::vector<QVariant> Cellules;
    int Style = 0;
};

struct TResultat {
    QString Synthese;
    std::vector<TLigneSimulee> Couts, Cascade, Ecritures;
};

// Mode 0: the global charges spread by value; any other: by quantity.
TResultat Simuler(const TEntrees &AEntrees, int AModeActif,
                  const std::vector<ProdAssistant::TLigneCle> &ACles);

// A number as the wizard's texts write it: fixed decimals, the application's decimal mark.
QString TexteDecimales(double AValeur, int ADecimales);

// ---- the three grids

namespace ColCout {
enum : int { Mode, Produit, Qte, Matieres, ChgDir, ChgGlob, CoutStock, Cump, Impact, Style, Nombre };
}
namespace ColCascade {
enum : int { Etape, Source, Cede, Cle, Cible, Recu, Statut, Style, Nombre };
}
namespace ColEcriture {
enum : int { Journal, Compte, Libelle, Debit, Credit, Ventilation, Style, Nombre };
}

struct TColonne {
    const char *Titre; // empty for the hidden style column
    int Largeur;
    const char *Format; // number mask of a decimal column, else empty
    bool EnteteDroite;  // header right-aligned
};

enum class TGrille { Couts, Cascade, Ecritures };

const std::vector<TColonne> &Colonnes(TGrille AGrille);

// ---- colours

// The colours of one cell; invalid colours keep the grid's own.
struct TCouleurs {
    QColor Fond, Texte;
    bool Gras = false;
};

// Dark display: the content colour's luminance R × 299 + G × 587 + B × 114 is below 128000.
bool AffichageSombre(const QColor &AContenu);
// The colours of a cell that is not drawn selected, by its row's style, its column and text.
TCouleurs CouleursCellule(TGrille AGrille, int AStyle, int AColonne, const QString &ATexte, bool ASombre);

} // namespace ProdSimulation
