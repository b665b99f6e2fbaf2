#pragma once
// The report designer: a window over one report (not owned) with the structure tree of its
// pages, bands and objects, a palette that adds bands, objects and PostgreSQL components, the
// property table of the selected node, a page view drawing bands and objects to scale (a click
// selects), the SQL text and the parameters of a query with the dossier's tables and fields, the
// report script and the scripts of events, the variables, the report options and the XML source.
// Open, save and save as; saving goes to the owner's save handler when one is set.
//
//   TKvRptConcepteur c;
//   c.OnEnregistrer = [](TRptReport &r, bool saveAs) { ...; return true; };
//   c.Ouvrir(report, false);

#include <QtWidgets/QMainWindow>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QTableWidget;
class QTabWidget;
class QPlainTextEdit;
class QListWidget;
class QAction;
class Tkv7SynEdit;
class TRptReport;
class TRptEngine;
class TRptObject;
class TKvRptVuePage;
class QEventLoop;

class TKvRptConcepteur : public QMainWindow {
public:
    explicit TKvRptConcepteur(QWidget *AOwner = nullptr);
    ~TKvRptConcepteur() override;

    // Shows the designer on AReport: returns at once, or once the window closes when AModal.
    void Ouvrir(TRptReport &AReport, bool AModal);
    bool EstOuvert() const;
    // Maximised and brought to the front.
    void AuPremierPlan();
    TRptReport *Report() const { return FReport; }

    // The owner's save (the report, whether the user asked for another name); answers whether
    // the report was saved. Without it the designer saves to the report's file itself.
    std::function<bool(TRptReport &AReport, bool ASaveAs)> OnEnregistrer;
    // Called before the preview prepares the report, to give it the owner's datasets.
    std::function<void(TRptEngine &AEngine)> AvantApercu;
    // Saves through the owner's handler, or into the report's file (asked when it has none).
    bool Enregistrer();
    bool EnregistrerSousDemande();
    // The designer's own saving under another name: the user chooses a file (prompts service);
    // false when cancelled. The report's file name becomes the chosen one.
    bool EnregistrerSous();
    // Loads a report file chosen by the user into the report.
    bool OuvrirFichier();
    // The text of every view from the report, after the report changed outside the designer.
    void Actualiser();

    // Palette: adds a node of that kind under the selected node (a band under the current
    // page, an object under the selected band, a component on the first data page, made when
    // missing) and selects it; answers it.
    TRptObject &Ajouter(const QString &AKind);
    TRptObject *Selection() const { return FSelection; }
    void Selectionner(TRptObject *AObjet);
    // Writes a property of the selected node as the table does (geometry included).
    void SetPropriete(const QString &ANom, const QString &AValeur);
    // Whether the report changed since it was opened or last saved.
    bool Modifie() const { return FModifie; }

    QTreeWidget *Structure() const { return FArbre; }
    QTableWidget *Proprietes() const { return FProps; }
    QPlainTextEdit *Source() const { return FSource; }
    Tkv7SynEdit *Script() const { return FScript; }
    TKvRptVuePage *VuePage() const { return FVue; }

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void RemplirArbre();
    void RemplirProprietes();
    void RemplirVariables();
    void RemplirRequete();
    void RemplirSource();
    void LireVariables();
    void LireScripts();
    void Changer();
    TRptObject *PageCourante() const;
    QString NomLibre(const QString &AKind) const;

    TRptReport *FReport = nullptr;
    TRptObject *FSelection = nullptr; // null: the report itself (its options)
    bool FModifie = false;
    int FRemplissage = 0;
    QTreeWidget *FArbre;
    QTableWidget *FProps;
    QTabWidget *FOnglets;
    TKvRptVuePage *FVue;
    Tkv7SynEdit *FScript;
    Tkv7SynEdit *FEvenement;
    Tkv7SynEdit *FSql;
    QTableWidget *FParams;
    QListWidget *FTables;
    QListWidget *FChamps;
    QTableWidget *FVariables;
    QPlainTextEdit *FSource;
    QEventLoop *FBoucle = nullptr;
};
