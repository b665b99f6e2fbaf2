#pragma once
// Saving what a dashboard shows: a picture of the whole dashboard as a PNG file, its elements
// drawn (their texts kept as texts) printed or saved as PDF through the report layer, and the
// data of every element as a workbook with a synthesis sheet and one sheet per element. After a
// file is saved the user is offered to open it. Failures of writing, printing or PDF export raise
// to the caller.

#include "dashboards/engine/TdbSources.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <functional>

class QWidget;
class TRptPreview;
class TTdbRendu;
class TTdbResultat;
struct TTdbElementAffiche;

struct TColonneExport {
    QString Nom;   // the result column read; the measure for the variation
    QString Titre; // its header
    TTdbFormat Format = tfNombre;
    bool Variation = false; // the variation of the measure against its comparison column
};

// The whole dashboard as a picture: what lies below the visible part too (the layout, or the
// scroll area it sits in, is scrolled back where it was).
void ExporterImage(QWidget *ALayout, const QString &ATitre);
// The content drawn in landscape pages one page wide, the title and period on the first page, the
// date, time and page number in the footer: its preview (APercu) or a PDF file the user chooses.
void ImprimerTableau(QWidget *ALayout, const QString &ATitre, const QString &APeriode, bool AApercu);
// The elements' data: a synthesis sheet, then one sheet per element.
void ExporterClasseur(TTdbRendu &ARendu, const QString &ATitre, const QString &APeriode,
                      const QString &ACalcul);

// "Tableau de bord " + title + " " + the day as "yyyy-mm-dd", characters file names may not hold
// replaced by "-", then the extension.
QString NomFichierExport(const QString &ATitre, const QString &AExtension,
                         const QDate &AJour = QDate::currentDate());
// The save dialog with the proposed name, in the folder of the last export of this session, or
// else the user's Documents folder; false when cancelled.
bool ChoisirFichierExport(const QString &ATitreDialogue, const QString &ATitre, const QString &AFiltre,
                          const QString &AExtension, QString &AFichier);
// The folder of the last file exported in this session (empty before the first).
QString &DernierDossierExport();
// Where the save dialog opens: that folder while it exists, else the Documents folder (made when
// missing), else the home folder.
QString DossierInitialExport();
// Offers to open a saved file with its program.
void ProposerOuverture(const QString &AFichier);
// The content of the layout, all of it, in one picture at least as high as what shows.
QImage CapturerTableau(QWidget *ALayout);

// Columns never exported: "cle", "cle2", "ordre", "avertissement", "rang".
bool ColonneTechnique(const QString &ANom);
QList<TColonneExport> ColonnesExport(const TTdbElementAffiche &AElement, const TTdbResultat &AResultat);
// The number format of a workbook cell; empty for text.
QString FormatCellule(TTdbFormat AFormat);
// A sheet name a workbook accepts, not among AUtilises (upper case), which receives it.
QString NomFeuille(const QString &ANom, QStringList &AUtilises);

// How the print preview is shown (modally by default); tests look at its pages instead.
std::function<void(TRptPreview &)> &AfficherApercuTableauBord();
// How a saved file is opened (the desktop's program for it by default).
std::function<void(const QString &)> &OuvrirFichierTableauBord();
