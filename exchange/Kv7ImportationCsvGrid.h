#pragma once
// The import window "Importation à partir d'un fichier excel": a ribbon above the import sheet
// in which the user opens a spreadsheet or delimited text file, maps its columns to the fields
// of an importer and runs the import. Made by Tkv7ImporterCsv::ShowGrid for one importer.

#include <QtWidgets/QDialog>

class QPrinter;
class TBarButton;
class TBarItem;
class TBarManager;
class TMessenger;
class TRibbon;
class Tkv7ImporterCsv;
class Tkv7SpreadSheet;

class TFokv7ImportationCsvGrid : public QDialog {
public:
    // The message that offers the stored scripts once the window shows.
    static constexpr int MsgChoixScript = 0x8001;

    // ASetupVisible: offer the stored scripts (or the editor) as soon as the window shows.
    TFokv7ImportationCsvGrid(QWidget *AOwner, Tkv7ImporterCsv *AImporterCsv, bool ASetupVisible);
    ~TFokv7ImportationCsvGrid() override;

    Tkv7SpreadSheet *Classeur() const { return classeur; }
    TRibbon *Ribbon() const { return FRibbon; }
    // A program or sheet command of the bars, by its name (tests and screenshots).
    TBarItem *Commande(const QString &AName) const;

    // The commands.
    void Ouvrir();
    void OuvrirFichier(const QString &AFileName);
    void Parametres();
    void Executer();
    void Nouveau();
    void EnregistrerSous();
    void Imprimer();
    void Apercu();
    // The offer of the stored scripts, then the editor when none was chosen.
    void ChoixScript();

private:
    void Construire();
    void Rendre(QPrinter *APrinter);
    void EtatExecution(bool AEnCours);

    Tkv7ImporterCsv *FImporterCsv;
    TMessenger *FMessenger;
    TBarManager *FBarManager;
    TRibbon *FRibbon;
    Tkv7SpreadSheet *classeur;
};
