#pragma once
// The base of the category pages whose category takes rules by document category (stock
// categories, third-party account categories, document link categories): the category's own
// dataset and editors are the page's; the base holds the rules dataset with its grid, the list
// "Liste des documents disponibles" of the document categories that may still get a rule, and
// the way a rule is made: a document category dragged from the list onto the grid (the drag
// starts once the pointer moved 10 pixels and shows the dragged names), or double-clicked. A
// rule removed from the grid gives its document category back to the list once the deletion is
// over (a private message, posted once however many rows went).

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "kit/KvDeferredClick.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/ComboTexteChamp.h"
#include "platform/editors/Editors.h"

#include <QtWidgets/QListWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class TGridColumn;
class TGridDataSetSource;
class TGridTableView;
class TKvPgSql;
class TLayoutGroup;

// One document category the list offers: its key and its kind.
struct TInfocatfact {
    TGUID id;
    int32_t typex = 0;
};

// The list of the available document categories: a drag source whose drag carries the frame's
// text drag object (the names of the selected items, each with its entry's index).
class TListeDocumentsDisponibles : public QListWidget {
public:
    explicit TListeDocumentsDisponibles(QWidget *AParent = nullptr);
    // Builds the drag object of a drag about to start; none: no drag.
    std::function<std::unique_ptr<TTextDragObject>()> OnStartDrag;
    // The drag is over, dropped or not.
    std::function<void()> OnEndDrag;
    // The type of the drag's data, which only the rules grid of a page accepts.
    static const QString &TypeDonnees();

protected:
    void startDrag(Qt::DropActions ASupportedActions) override;
};

class TFrFicheDocumentsRegles : public TFrBaseFiche {
public:
    // The private message that refills the list after a rule was deleted.
    static constexpr int WM_REMPLIRDOCUMENTS = 0x8006;

    TFrFicheDocumentsRegles(QWidget *aOwner, TCustomInfoParamsClass aInfoClass, const QString &ANomRegles);
    ~TFrFicheDocumentsRegles() override;

    // The base creation, then the drag settings of the application and of the list.
    void CreateFrame() override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;

    // Refills the list with the document categories the page's statement offers that no rule
    // names yet.
    virtual void RemplirDocumentsDisponibles();
    // The drag object of the selected items of the list (none when nothing is selected).
    std::unique_ptr<TTextDragObject> Liste_docsStartDrag();
    // A double click: the selected items, as if dropped on the grid.
    void Liste_docsDblClick();
    // The grid takes any text drag object.
    bool viewDragOver(const TTextDragObject *ASource) const;
    // One rule per dragged item, in their order; then the page is modified and the list refilled.
    void GridDragDrop(const TTextDragObject &ASource);
    // Removes the focused rule (Ctrl+Del): the cell editor closed, a pending edit cancelled.
    void RetirerDocument();

    TKvPgDataSet &Regles() { return FRegles; }
    TDataSource *SourceRegles() { return &FSrcRegles; }
    TGridTableView *view() const { return Fview; }
    TListeDocumentsDisponibles *Liste_docs() const { return FListe_docs; }
    const std::vector<TInfocatfact> &Infocat() const { return FInfocat; }

protected:
    // The statement of the available document categories (columns id, categorie and, when the
    // entries carry a kind, typex), its parameters set; none: the list stays empty.
    virtual std::unique_ptr<TKvPgSql> RequeteDocumentsDisponibles() = 0;
    // Appends and posts one rule for a dragged entry (AEntree null: the item carries none).
    virtual void AjouterRegle(const QString &ACategorie, const TInfocatfact *AEntree) = 0;
    // Places the list and the grid side by side in AGroupe.
    void PlacerListeEtGrille(TLayoutGroup *AGroupe, const QString &ACaptionGrille);
    // A grid column over a field of the rules.
    TGridColumn *AjouterColonne(const char *AChamp, const char *ACaption, bool AVisible, bool AOffert);
    // Sets a rule's field by name.
    void Fixer(const char *AChamp, const QVariant &AValeur);
    // With the counter raised: an untouched new category goes (nothing written, the page not
    // modified); true when it did.
    bool AnnulerNouvelleVide();
    // Something to write: the user's changes, cached changes or an edit in progress.
    bool ModificationsEnCours(TKvPgDataSet &ACategorie);
    // The rules dataset's state after a delete.
    void ReglesAfterDelete();
    // Writes the category, then its rules, in one transaction: a new category's key goes into
    // its rules (and the parameters' id) first. Nothing stays written when a step fails: the
    // parameters' id and the rules' parameter AParamRegles are put back, the datasets keep their
    // cached changes, and the error goes on to the caller. True when something was written.
    bool EnregistrerCategorieEtRegles(TKvPgDataSet &ACategorie, const QString &AParamRegles);

private:
    TKvPgDataSet FRegles;
    TDataSource FSrcRegles;
    std::unique_ptr<TGridDataSetSource> FSourceVue;
    TGridTableView *Fview = nullptr;
    TListeDocumentsDisponibles *FListe_docs = nullptr;
    std::vector<TInfocatfact> FInfocat;
    std::unique_ptr<TTextDragObject> FDrag; // the drag in progress

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
};
