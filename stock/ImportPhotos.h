#pragma once
// The work of the picture import, apart from its window: which files are pictures, the walk of
// a folder tree, the mapping of picture names to article codes read from a sheet, the scaling
// and JPEG encoding of a picture, and the run that writes the pictures into media_article.

#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TFeuilleCalcul;
class TKvPgDataBase;
class TKvPgSql;

// Whether the file is one the import takes, by its extension (".jpeg" and ".tiff" are not).
bool EstFichierImage(const QString &ANomFichier);
// The article key of a picture file: its name without folder and extension.
QString CleArticle(const QString &AChemin);

// Walks ADossier (empty: the current folder) and its sub-folders in name order and hands each
// picture file to AFichier until it answers false. Hidden entries and names beginning with "."
// are skipped; folders reached through a symbolic link are not entered, since a link back up the
// tree would make the walk endless. Answers false when AFichier stopped it.
bool ParcourirDossierImages(const QString &ADossier,
                            const std::function<bool(const QString &AChemin)> &AFichier);
int CompterFichiersImages(const QString &ADossier);

// The size a picture of ATaille is written at when it may hold at most APixels pixels: scaled by
// √(APixels / (W × H)), each side taken to the nearest integer, halves to the even one; kept when
// it is small enough.
QSize TailleImageCible(const QSize &ATaille, qint64 APixels);

// Where the codes and names are in a mapping sheet (-1: no mapping).
struct TCorrespondanceImages {
    int FIdeb = -1;
    int FIcodeart = -1;
    int FInom = -1;

    bool Active() const { return FIdeb >= 0; }
    // Reads the layout from the first row: a header when a cell begins with "CODE" or holds
    // "ART" (the first cell is tried first), else data from the first row, codes first.
    static TCorrespondanceImages Depuis(const TFeuilleCalcul *AFeuille);
    // The codes of every row whose name equals AKey (case ignored).
    QStringList Codes(const TFeuilleCalcul &AFeuille, const QString &ACle) const;
};

// Decodes, scales and encodes pictures, keeping the last one: the same file asked again (its
// path compared without case) is not decoded a second time.
class TConvertisseurImages {
public:
    // AMaxPixels: the largest number of pixels a written picture keeps.
    explicit TConvertisseurImages(qint64 AMaxPixels) : FMaxPixels(AMaxPixels) {}
    // The JPEG bytes of the file; raises Exception when it cannot be read or written.
    const QByteArray &Convertir(const QString &AChemin);
    void Oublier();
    int Decodages() const { return FDecodages; }

private:
    qint64 FMaxPixels;
    QByteArray Fstream;
    QString FstreamFile;
    int FDecodages = 0;
};

// One run of the import over a folder, on the dossier connection.
class TImportPhotos {
public:
    struct TOptions {
        QString Dossier;
        bool Remplacer = true;
        int TailleImage = 40; // in units of 1024 pixels
    };
    // ADatabase: nullptr for the dossier connection.
    TImportPhotos(TKvPgDataBase *ADatabase, const TOptions &AOptions, const TFeuilleCalcul *AFeuille);
    ~TImportPhotos();

    // Walks the folder; after each picture file nbFichier grows and AApresFichier runs (the window
    // shows the progress there and processes its events); the walk stops once AArret answers true.
    void Executer(const std::function<void()> &AApresFichier, const std::function<bool()> &AArret);
    // Handles one picture file (its path as found by the walk).
    void TraiterFichier(const QString &AChemin);

    int nbImage = 0;
    int nbFichier = 0;
    QStringList FOutErreur;
    const TConvertisseurImages &Convertisseur() const { return FConvertisseur; }

private:
    void Importer(const QString &AChemin, const QString &ACode);

    TKvPgDataBase *FDatabase;
    QString FSynchronousCommit;
    TOptions FOptions;
    const TFeuilleCalcul *FTable;
    TCorrespondanceImages FCorrespondance;
    TConvertisseurImages FConvertisseur;
    std::unique_ptr<TKvPgSql> pgSearch;
    std::unique_ptr<TKvPgSql> pgUpdate;
};

// The summary of a run: "Temps 1,234s Images enregistrées : 3".
QString ResumeImportPhotos(qint64 AMillisecondes, int ANbImage);
// Writes the error lines in UTF-8 with a byte-order mark, CR LF after each, replacing the file.
void EcrireFichierErreurs(const QString &AFichier, const QStringList &ALignes);
