#pragma once
// The editor of an import script: its title, its fields with their roles, titles, references
// and lookup statements in a grid paired with a detail pane, and the importer's own statement
// for the procedure role. Tables and columns are picked from the dossier; scripts are stored in
// KVIMPORTERCSV or in ".pim" files and loaded back. The grid is written into the importer only
// when the script is saved or "Ok" is pressed.

#include "shell/actions/ImporterCsvChamps.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>
#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TGridTableView;
class TGridMemorySource;
class Tkv7ImporterCsv;
class Tkv7SynEdit;

namespace ImporterCsvEditeur {
// The roles as digits, one per role in role order ("1" set): insert and key read 100010.
QString ModeDepuisRoles(TUpdateKInds AKinds);
// The roles of the first six digits; a grey ("2") or missing digit is no role.
TUpdateKInds RolesDepuisMode(const QString &AMode);
// The short forms of the roles set, separated by ",".
QString TexteMode(const QString &AMode);
// The lookup a field with a reference gets: "select id from T where C = :ref" when its mode,
// table and column are set and it has no locate role; empty otherwise.
QString SqlDeReference(const QString &AMode, const QString &ARefTable, const QString &ARefChamp);
// The dialog that offers a choice among options: the index of the option checked on "Ok", -1
// otherwise.
int ChoisirOption(QWidget *AOwner, const QString &ACaption, const QString &ATexte,
                  const QStringList &AOptions);
} // namespace ImporterCsvEditeur

class TFoKv7ImporterCsvEditor : public QDialog {
public:
    // The grid's columns.
    enum {
        colMode,
        colTable,
        colChamps,
        colTitre,
        colRefTable,
        colRefChamps,
        colCategorie,
        colSql,
        colCount
    };

    explicit TFoKv7ImporterCsvEditor(QWidget *AOwner = nullptr);
    ~TFoKv7ImporterCsvEditor() override;

    Tkv7ImporterCsv *ImporterCsv() const { return FAImporterCsv; }
    // Gives the window its importer and loads it.
    void SetImporterCsv(Tkv7ImporterCsv *AImporter);
    // The component a designer opened the window for: the importer's connection is then opened
    // for each reading of tables or columns and closed again.
    void SetOwnerComponent(QObject *v) { FOwnerComponent = v; }
    void SetStartPopup(bool v) { FStartPopup = v; }

    // The grid's rows, read and written as the user does (a change to a reference rewrites the
    // row's lookup, the focused row is copied to the detail pane).
    int RowCount() const;
    QVariant Cellule(int ARow, int ACol) const;
    void SetCellule(int ARow, int ACol, const QVariant &AValue);
    TGridTableView *Grille() const { return FGrille; }
    // Rows selected in the grid (the focused one when none).
    void SelectionnerLignes(const std::vector<int> &ARows);

    // The detail pane's mode check list: one state per item (0 unchecked, 1 checked, 2 grey).
    QString EtatsMode() const;
    // As the user clicks an item (unchecked → checked → unchecked; grey → checked).
    void BasculerMode(int AItem);

    // The commands.
    void Ajouter();
    void AjouterColonnes(const QString &ATable);
    void Effacer();
    void GenererColonnes();
    // Writes the grid into the importer; raises with the Part's messages, the fields written
    // before the faulty row kept.
    void EcrireImporter();
    // True when the script was saved.
    bool Enregistrer();
    void Charger();
    void Ok();

    // The text of the window's content, to compare with the one at the last load or save.
    QString Snapshot() const;
    bool Modifie() const;

    // The table names and a table's columns, as the choices show them.
    const QStringList &TablesConnues();
    const QStringList &ColonnesDe(const QString &ATable);

    // For tests and screenshots.
    QLineEdit *EdTitre() const { return FedTitre; }
    Tkv7SynEdit *EdProcSql() const { return FedProcSql; }
    QComboBox *CbTables() const { return FcbTables; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    class TInfoTable;
    void Charge();
    void ChargerDetail();
    void DetailVersLigne(int ACol);
    void ModeVersLignes();
    void LigneModifiee(int ARow, int ACol);
    void AppliquerSelection();
    void AjouterLigne(const QString &AMode, const QString &ATable, const QString &AChamp);
    void Ouvrir(const std::function<void()> &ALecture);
    int FocusedRow() const;
    std::vector<int> LignesChoisies() const;

    Tkv7ImporterCsv *FAImporterCsv = nullptr;
    QObject *FOwnerComponent = nullptr;
    QString FEtatInitial;
    int FCountDataChg = 0;
    bool FlgLoadInfoTable = false;
    bool FStartPopup = false;
    QStringList FTables;
    std::map<QString, std::unique_ptr<TInfoTable>> FInfoTables;

    QLineEdit *FedTitre;
    QComboBox *FcbTables;
    QPushButton *FbtAjouter;
    QPushButton *FbtEffacer;
    Tkv7SynEdit *FedProcSql;
    QPushButton *FbtGenerer;
    QPushButton *FbtOk;
    QPushButton *FbtEnregistrer;
    QPushButton *FbtCharger;
    TGridTableView *FGrille;
    TGridMemorySource *FSource;
    // Detail pane.
    QLineEdit *FedTable;
    QLineEdit *FedChamps;
    QLineEdit *FedTitreChamp;
    QListWidget *FclMode;
    QCheckBox *FckCategorie;
    QComboBox *FcbRefTable;
    QComboBox *FcbRefChamp;
    QPlainTextEdit *FmmSql;
};
