#pragma once
// Import scripts kept in the dossier table KVIMPORTERCSV or in ".pim" files: the importer with
// its title, fields and own statement in the text form of the component streaming (the binary
// form, which begins with "TPF0", is read too), and the chooser of a stored script.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class Tkv7ImporterCsv;
class TKvPgDataBase;
class QWidget;

// The file kinds of the file choosers.
extern const char *const FiltreFichiersPim;

// The text form of the importer (ASCII, CR LF).
QByteArray ImporterCsvVersTexte(const Tkv7ImporterCsv &AImporter);
// Reads a script in the text or binary form into the importer: the properties it holds replace
// the importer's, the fields are replaced by its fields (their values become constants), and
// the importer takes the name it carries, followed by "_1", "_2"... when another component of
// its owner bears it. A script that cannot be read raises, the importer unchanged.
void LireImporterCsv(Tkv7ImporterCsv &AImporter, const QByteArray &AContenu);

void SauverImporterCsvFichier(const Tkv7ImporterCsv &AImporter, const QString &AFichier);
void ChargerImporterCsvFichier(Tkv7ImporterCsv &AImporter, const QString &AFichier);

// Saves the script under its title in KVIMPORTERCSV of the importer's connection (the dossier
// connection when it has none): a title already stored gets the new content and its DATEMODIF,
// keeping its author.
void SauverImporterCsvBase(const Tkv7ImporterCsv &AImporter);
// Reads the stored script of that title into the importer, whose Titre becomes the title;
// false when the title is not stored or its content is empty.
bool ChargerImporterCsvBase(Tkv7ImporterCsv &AImporter, const QString &ATitre);

// The chooser "Choix d'script de paramètres" over the stored titles: true when closed with "Ok"
// (the chosen script read into the importer); false without a dialog when none is stored.
bool ChoisirScriptImporterCsv(Tkv7ImporterCsv &AImporter, QWidget *AOwner = nullptr);
