/*
 * Builds the shared layout of a category window: the existing frame and a read-only grid of
 * categories on either side of a splitter, with a row of buttons added after them. The grid shows
 * ASource through a TGridDataSetSource kept in D, along with pointers to the grid and the two new
 * buttons. No click handler is connected here; that is left to the caller.
 */
#include "framework/FenetreCategories.h"

#include "framework/FoBase.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QPushButton>

TDispositionCategories::TDispositionCategories() = default;
TDispositionCategories::~TDispositionCategories() = default;

void DisposerFenetreCategories(TFoBase &AFenetre, TDataSource *ASource,
                               std::initializer_list<TColonneCategories> AColonnes, bool AVertical,
                               const QString &ATitreGrille, TDispositionCategories &D) {
    TLayoutGroup *root = AFenetre.GrpRoot();
    TLayoutGroup *corps = root->AddGroup(QStringLiteral("grpCorps"), QString(), 0);
    corps->SetShowCaption(false);
    corps->SetShowBorder(false);
    corps->SetDirection(AVertical ? ldVertical : ldHorizontal);
    corps->SetAlignVert(avClient);
    corps->SetAlignHorz(ahClient);
    // The order of these calls sets the order in the body: frame, splitter, then grid. A window
    // without an ItmFrame item simply gets no frame there.
    if (TLayoutItem *cadre = AFenetre.Layout()->FindItem(QStringLiteral("ItmFrame")))
        root->MoveTo(cadre, corps);
    corps->AddSplitter(QStringLiteral("Splitter"));

    D.Grille = new TGridTableView(&AFenetre);
    D.Grille->setObjectName(QStringLiteral("Grille"));
    TGridOptionsData &donnees = D.Grille->OptionsData();
    donnees.Editing = donnees.Appending = donnees.Deleting = donnees.Inserting = false;
    D.Grille->OptionsView().GroupByBox = false;
    for (const TColonneCategories &c : AColonnes) {
        TGridColumn *col = D.Grille->CreateColumn();
        col->SetName(QStringLiteral("Grille") + QLatin1String(c.Champ));
        col->SetFieldName(QLatin1String(c.Champ));
        // Field names are taken as Latin-1, but titles as UTF-8 so that accented captions come out
        // right.
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetVisible(c.Visible);
        col->SetWidth(200);
    }
    // Moving from row to row and filtering; the page's own buttons add and delete.
    TGridNavigatorOptions &nav = D.Grille->Navigator();
    nav.Visible = true;
    for (int b : {0, 1, 4, 6, 7, 8, 9, 10, 11, 12})
        nav.ButtonVisible[b] = false;
    // The options were changed through references, so the grid is told explicitly once they are
    // all set.
    D.Grille->OptionsChanged();
    D.Grille->setMinimumSize(200, 120);
    D.Source = std::make_unique<TGridDataSetSource>(D.Grille->DataController(), ASource);
    TLayoutItem *itm = corps->AddItem(QStringLiteral("itmGrille"), D.Grille, ATitreGrille);
    itm->SetShowCaption(!ATitreGrille.isEmpty());
    itm->SetAlignVert(avClient);
    itm->SetAlignHorz(ahClient);

    TLayoutGroup *boutons = root->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    auto bouton = [&](const QString &ANom, const QString &ATexte) {
        auto *b = new QPushButton(ATexte);
        b->setObjectName(ANom);
        // Keeps Enter in a dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        b->setFixedWidth(120);
        boutons->AddItem(QStringLiteral("itm") + ANom, b)->SetShowCaption(false);
        return b;
    };
    D.Ajouter = bouton(QStringLiteral("btAjouter"), QStringLiteral("Ajouter"));
    D.Supprimer = bouton(QStringLiteral("btSupprimer"), QStringLiteral("Supprimer"));
    // The window's own validation item is moved into the row, not created anew, and shown
    // explicitly in case it was hidden.
    root->MoveTo(AFenetre.ItmValider(), boutons);
    AFenetre.ItmValider()->SetVisible(true);
}
