#pragma once
// The actions that the lists of documents (the document list, the links list) share on their
// rows: open the documents, hand them to a print, an export, a transfer or a payment, rebuild the
// links of the exercise, and the panel of the lines of the focused document. Each list names the
// columns its dossier function answers.

#include "data/KvCoreTypes.h"
#include "framework/FrBaseFiche.h"
#include "framework/RemplirGrilleCode.h"
#include "framework/documents/ImpressionDocs.h"

#include <QtCore/QString>
#include <functional>

class QObject;
class TBarPopupMenu;
class TBarSubItem;
class Tkv7ComboGrid;
class TBasekvSqlGridInfoParams;
class TKv7PgSqlGridView;
class TKvPgDataBase;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;

// The result columns a list's rows carry their document in.
struct TColonnesDocuments {
    QString Id;        // the document
    QString Cat;       // its category
    QString Cli;       // its third party
    QString Categorie; // the category's name
};

// Document, category and third party of each row that holds a document.
TRemplirGrilleT<TInfoDocTransfert> LecteurDocuments(TKv7PgSqlGridView *AView,
                                                    const TColonnesDocuments &ACols);

// Opens the checked documents (the focused one when none is checked) one by one through AOuvrir,
// asking first when there are more than two; answers whether documents were collected.
bool OuvrirDocumentsListe(TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols,
                          const std::function<void(const TGUID &)> &AOuvrir);

// The entries of the "Transférer" sub-menu: the link categories whose receiving category accepts
// every category of the rows.
void RemplirMenuTransfert(TBarSubItem *AMenu, TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols,
                          const std::function<void(QObject *)> &AClick);
// The receiving document category of a link category (empty when it has none).
TGUID CategorieCibleLien(const TGUID &ACatLien);
// The rows a payment is made from: those holding a document that is not the null GUID.
QList<TInfoDocTransfert> DocumentsAReglementer(TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols);

// The readers of the print and the export.
TRemplirGrilleT<TPrnCodeRap> LecteurImpression(TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols);
TRemplirGrilleT<TCodeExp> LecteurExport(TKv7PgSqlGridView *AView, const TColonnesDocuments &ACols);

// What the treasury lists set up alike.
// The grid shows and ticks rows, never edits them; APied shows the footer of sums.
void GrilleEnConsultation(TKv7PgSqlGridView *AView, bool APied = true);
// AMenu pops up on a right click in AView's rows (AContexte owns the connection).
void MenuContextuelGrille(QObject *AContexte, TKv7PgSqlGridView *AView, TBarPopupMenu *AMenu);
// Ctrl+D in AChoix clears it (before the bar's own Ctrl+D sees the key).
void ViderParCtrlD(Tkv7ComboGrid *AChoix);

// Rebuilds the link groups of the list's exercise; refused without an exercise or in a closed one.
void RecalculerLiaisonsExercice(TBasekvSqlGridInfoParams &AParams);

// The panel of the lines of one document under a list, hidden until the user shows it. Its grid
// is made when first needed (shown, loaded or asked for): most openings of a list never show it.
class TPanneauLignesDocument {
public:
    TPanneauLignesDocument(QWidget *AOwner, TLayoutGroup *ARoot);
    ~TPanneauLignesDocument();
    // The grid of the lines, made on this first call.
    TKv7PgSqlGridView *Vue();
    // The grid when it is made, null before.
    TKv7PgSqlGridView *VueFaite() const { return FVue; }
    TLayoutItem *Item() const { return FItem; }
    bool Visible() const;
    // Shows or hides the panel with its splitter; answers whether it is now shown.
    bool Basculer();
    // The connection of the grid, now or when it is made.
    void SetDatabase(TKvPgDataBase *ADb);
    // Keeps the statement text the panel starts from (once the frame is created).
    void MemoriserSql();
    // Closes the panel's statement (nothing to close before the grid is made).
    void Fermer();
    // Runs the lines of ADoc (closes the panel's statement for the empty GUID), restricted to the
    // articles of ADepot when set. A failure closes the statement and goes on.
    void Charger(const TGUID &ADoc, const TGUID &ADepot);
    static QString SqlLignes();

private:
    void Construire();

    QWidget *FOwner = nullptr;
    TKv7PgSqlGridView *FVue = nullptr;
    // Holds the grid's place (and name, which the saved layout is checked against) until it is made.
    QWidget *FPlace = nullptr;
    TLayoutItem *FItem = nullptr;
    TLayoutSplitterItem *FSplitter = nullptr;
    TKvPgDataBase *FDatabase = nullptr;
    bool FMemoriser = false;
    QString FSqlInitial;
};
