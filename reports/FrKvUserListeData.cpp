/*
 * Shows the rows of one user-defined list in a grid and runs the list's actions on the focused
 * row. CreateFrame loads the list, hands its query to the view, then builds the columns, the
 * action buttons and the parameter inputs, and ends with the first Actualiser. A change of
 * parameter leads back to Actualiser, which prepares the columns if there are none yet and then
 * fills the grid. Failures on that path end in SignalerEchec, whose flgError flag makes Actualiser
 * return at once until a parameter change clears it.
 */
#include "reports/FrKvUserListeData.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"
#include "reports/RapportParametres.h"

#include <QtWidgets/QTableView>
#include <set>

void OuvrirUserListe(const TGUID &AId) {
    // AId is captured by copy, so the callback does not depend on how long the caller's GUID
    // lives.
    Formes().execute(FormeClasseOf<TFoKvUserListeData>(), [AId](TCustomInfoParams &p) {
        p.SetId(AId);
        // The group's rights on the list apply to its window.
        p.SetCodeCat(AId);
    });
}

// ---------------------------------------------------------------------------------------------

TUserListeDataInfoParams::TUserListeDataInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_LIST;
}

void TUserListeDataInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    // A source of another info class still gets its base part copied; Filters then stay as they
    // were.
    if (const auto *p = dynamic_cast<const TUserListeDataInfoParams *>(&info))
        Filters = p->Filters;
}

bool TUserListeDataInfoParams::Compare(const TCustomInfoParams &info) const {
    // Filters play no part: two infos on the same list are equal even when their imposed values
    // differ.
    const auto *p = dynamic_cast<const TUserListeDataInfoParams *>(&info);
    return p && p->Id() == Id();
}

// ---------------------------------------------------------------------------------------------

TFrKvUserListeData::TFrKvUserListeData(QWidget *AOwner)
    : TFrBasekvSqlGrid(AOwner, InfoParamsClassOf<TUserListeDataInfoParams>()) {
    setObjectName(QStringLiteral("FrKvUserListeData"));
    // A user list's query takes no exercise, session nor dates.
    FSansPeriode = true;
    const TLayoutItem *grille = LayoutBase()->FindItem(QStringLiteral("Grid"));
    FGParams = GrpRoot()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"),
                                   grille ? grille->Index() : -1);
    FGParams->SetAlignHorz(ahClient);
    // Stays hidden until CreateFrame knows whether the list has parameters.
    FGParams->SetVisible(false);
    FPopup = new TBarPopupMenu(dxBarManager(), QStringLiteral("dxBarPopupMenu"));
    // Sorting by creation or modification date needs the date columns of the system's own lists.
    for (const char *n : {"tridatecreation", "trierdatemodif"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

// FParams was filled from FListe->Param, so it goes first, and both go before the base frame is
// destroyed.
TFrKvUserListeData::~TFrKvUserListeData() {
    FParams.reset();
    FListe.reset();
}

void TFrKvUserListeData::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    FirstActualise = true;
    // Loaded into a local and moved once CreateFromId has returned: if it throws, FListe stays
    // null and the methods that test it do nothing.
    auto liste = std::make_unique<TDataScriptUserList>();
    liste->CreateFromId(InfoParams()->Id());
    FListe = std::move(liste);

    TKv7PgSqlGridView *v = view();
    v->SetSQL({RequeteSansPointVirgule(FListe->LireTexte())});
    v->NeedParam([this](TKvPgSql &q) { RemplirParametres(q); });
    // The result is not tested: after a refused query the buttons and inputs are still built, and
    // the Actualiser at the end returns at once because flgError is set.
    PreparerColonnes();

    // One button per registered window, the first action of each.
    std::set<TGUID> vues;
    for (int i = 0; i < int(FListe->InfotypeAction.size()); ++i) {
        const TGUID &g = FListe->InfotypeAction[size_t(i)].TypeAction;
        TUserListeActionItem *item = UserListeActions().UserActionByGuid(g);
        // A type that is not registered gets no button, and a repeated one gets a single button
        // for its first position. With types A, B, A, positions 0 and 1 have buttons and position
        // 2 has none.
        if (!item || !vues.insert(g).second)
            continue;
        // The name, the tag and the click carry the action's position in the list, not the
        // button's rank: if position 0 is skipped, the first button is btAction1.
        auto *b = new TBarButton(dxBarManager(), QStringLiteral("btAction%1").arg(i));
        b->SetCaption(item->Titre());
        b->SetHint(item->Titre());
        b->SetTag(i);
        b->OnClick = [this, i](QObject *) { TraiterAction([this, i] { ExecuterAction(i); }); };
        // FBoutons grows after both calls, so the second argument is true for the first button
        // alone, in the bar and in the popup.
        mainbar()->AddItem(b, FBoutons.isEmpty());
        FPopup->AddItem(b, FBoutons.isEmpty());
        FBoutons << b;
    }
    if (!FBoutons.isEmpty()) {
        QTableView *table = v->Table();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [this, table](const QPoint &p) { FPopup->Popup(table->viewport()->mapToGlobal(p)); });
    }

    FParams = std::make_unique<TRapportParametres>(FGParams, this, kvSt(),
                                                   QStringLiteral("ListFilters.") + GUIDToString(FListe->Id),
                                                   &InfoParams()->Filters);
    FParams->AjouterTout(FListe->Param);
    // Assigned after AjouterTout, so adding the inputs cannot run the query through this handler.
    FParams->OnChange = [this](TRapportParametres *) {
        TraiterAction([this] {
            InfoParams()->flgError = false;
            Actualiser(TGUID());
        });
    };
    FGParams->SetVisible(FParams->Count() > 0);
    v->setFocus(Qt::OtherFocusReason);
    Actualiser(TGUID());
}

// The flag is set before the message is shown, so a refresh that arrives while the message is open
// returns at once.
void TFrKvUserListeData::SignalerEchec(const std::exception &AErreur) {
    InfoParams()->flgError = true;
    ErrorSink::Journaliser(AErreur, QStringLiteral("TFrKvUserListeData.Actualiser"));
    Prompts::ShowError(MessageException(AErreur) + QLatin1Char('\n') +
                       QStringLiteral("Corriger la requête de la liste ou effacer la sauvegarde des "
                                      "paramètres de la grille"));
}

bool TFrKvUserListeData::PreparerColonnes() {
    // Existing columns are kept. As long as there are none, each call tries again, so a query
    // refused with one parameter value can get its columns on a later refresh.
    if (view()->ColumnCount() > 0)
        return true;
    try {
        view()->FillColwWithSqlField();
    } catch (const std::exception &e) {
        SignalerEchec(e);
        return false;
    }
    AppliquerColonnes();
    return true;
}

// Case is ignored because PostgreSQL folds unquoted names to lower case: CODEART finds the column
// codeart. Null when no column matches.
TGridColumn *TFrKvUserListeData::ColonneDuChamp(const QString &AChamp) const {
    TKv7PgSqlGridView *v = view();
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->NomChampColonne(v->Columns(i)).compare(AChamp, Qt::CaseInsensitive) == 0)
            return v->Columns(i);
    return nullptr;
}

void TFrKvUserListeData::AppliquerColonnes() {
    TKv7PgSqlGridView *v = view();
    TGridColumn *cle = ColonneDuChamp(FListe->KeyFieldName.trimmed());
    for (int i = 0; i < v->ColumnCount(); ++i) {
        TGridColumn *c = v->Columns(i);
        c->SetVisibleForCustomization(true);
        const int d = FListe->IndexofGridCol(v->NomChampColonne(c));
        // A column the list does not describe is shown as it came from the query.
        if (d < 0) {
            c->SetVisible(true);
            continue;
        }
        const TInfoUserGridCol &desc = FListe->InfoGridCol[size_t(d)];
        // A title left empty keeps the field's name: a column without caption cannot be told apart.
        if (!desc.Titre.trimmed().isEmpty())
            c->SetCaption(desc.Titre);
        c->SetVisible(desc.Visible);
        const TGridEditorKind k = c->EditorKind();
        if (!desc.Format.isEmpty() && (k == TGridEditorKind::Calc || k == TGridEditorKind::Spin)) {
            c->SetDisplayFormat(desc.Format);
            c->SetFooterFormat(desc.Format);
            c->SetGroupFooterFormat(desc.Format);
            c->SetGroupFormat(desc.Format);
        }
    }
    // Without a matching key field the first column serves as key; with no column at all the key
    // name is empty.
    if (!cle && v->ColumnCount() > 0)
        cle = v->Columns(0);
    FitemKey = cle;
    v->SetKeyFieldName(cle ? v->NomChampColonne(cle) : QString());
}

void TFrKvUserListeData::RemplirParametres(TKvPgSql &AStatement) {
    // The view holds this callback before FParams exists, hence the test.
    if (!FParams)
        return;
    TKvPgParams &params = AStatement.Params();
    for (int i = 0; i < params.Count(); ++i) {
        TKvPgParam *p = params.Items(i);
        QVariant valeur;
        // A query parameter without an input of that name is left as it is.
        if (!FParams->TrouverValeur(p->Name(), valeur))
            continue;
        // An input left empty is sent as NULL, not as an empty text.
        if (valeur.isNull() || (valeur.typeId() == QMetaType::QString && valeur.toString().isEmpty()))
            p->SetNull();
        else
            p->SetValue(valeur);
    }
}

void TFrKvUserListeData::Actualiser(const TGUID &AId) {
    if (!FListe || InfoParams()->flgError)
        return;
    if (FormParent())
        SetTitleForm(FListe->Titre);
    // The failure has already been reported by PreparerColonnes.
    if (!PreparerColonnes())
        return;
    TEtapesRemplissage etapes;
    etapes.Echec = [this](const std::exception &e) { SignalerEchec(e); };
    RemplirGrille(AId, QStringLiteral("TFrKvUserListeData"), etapes);
    FirstActualise = false;
}

bool TFrKvUserListeData::ExecuterAction(int APosition) {
    if (!FListe || APosition < 0 || APosition >= int(FListe->InfotypeAction.size()))
        return false;
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    if (r < 0)
        return false;
    const TInfoUsertypeAction &action = FListe->InfotypeAction[size_t(APosition)];
    TUserListeActionItem *item = UserListeActions().UserActionByGuid(action.TypeAction);
    if (!item)
        return false;
    // Stays an invalid QVariant unless the list describes CODEART and the result has that column.
    QVariant code;
    if (FListe->IndexofGridCol(QStringLiteral("CODEART")) >= 0)
        if (TGridColumn *c = ColonneDuChamp(QStringLiteral("CODEART")))
            code = GUIDToString(VarVersGuid(v->GetValueAtRecordIndex(c, r)));
    // When the action's field is not in the result, the action still runs, with a
    // default-constructed id.
    TGUID id;
    if (TGridColumn *c = ColonneDuChamp(action.FieldName.trimmed()))
        id = VarVersGuid(v->GetValueAtRecordIndex(c, r));
    item->execute(id, code);
    return true;
}

// Tries one action at most: if the first registered one cannot run, for instance without a focused
// row, the later ones are not tried.
bool TFrKvUserListeData::OuvrirEnregistrement(int) {
    if (!FListe)
        return false;
    for (int i = 0; i < int(FListe->InfotypeAction.size()); ++i)
        if (UserListeActions().UserActionByGuid(FListe->InfotypeAction[size_t(i)].TypeAction))
            return ExecuterAction(i);
    return false;
}

void TFrKvUserListeData::StockerFiltres(bool ARestore) {
    TFrBasekvSqlGrid::StockerFiltres(ARestore);
    if (!ARestore && FParams)
        FParams->SaveWindowFilters();
}

// ---------------------------------------------------------------------------------------------

TFoKvUserListeData::TFoKvUserListeData(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvUserListeData"));
    setWindowTitle(QStringLiteral("Liste"));
    resize(1018, 659);
}

TFrBaseFicheClass TFoKvUserListeData::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvUserListeData>();
}

namespace {
// Built during static initialisation; it ties the GUID to the window class and to the info class
// that carries the list's id.
const TInscription gInscriptionUserListeData([] {
    InscrireFenetre("{6C4DC576-A12F-4014-A648-413D80136E90}", FormeClasseOf<TFoKvUserListeData>(),
                    InfoParamsClassOf<TUserListeDataInfoParams>());
});
} // namespace
