/*
 * Adds to the text manager the settings of a user list: its key field, its result columns and its
 * row actions. Two in-memory TUserListeGrille stores stand between the grids and the model:
 * AfficherParametres fills them from the model, the grids edit them, and LireEditeurs turns them
 * back into the model's vectors when they differ. The cell order of a row follows the ColChamp and
 * ActChamp enums throughout. The picker reuses the whole frame with its editors locked and opens
 * the chosen list.
 */
#include "reports/FrKvEditUserListe.h"

#include "framework/Formes.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "reports/DataScriptListes.h"
#include "reports/FrKvUserListeData.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

// The rows of the columns and actions grids, held in memory until the list is saved.
class TUserListeGrille : public TGridDataSource {
public:
    explicit TUserListeGrille(int AColonnes) : FColonnes(AColonnes) {}
    int GetRecordCount() override { return int(FLignes.size()); }
    // An index outside the rows or columns yields an invalid QVariant rather than an error.
    QVariant GetValue(int r, int i) override {
        return Valide(r, i) ? FLignes[size_t(r)][size_t(i)] : QVariant();
    }
    void SetValue(int r, int i, const QVariant &v) override {
        if (Valide(r, i))
            FLignes[size_t(r)][size_t(i)] = v;
    }
    bool CanAppendDelete() const override { return FModifiable; }
    void AppendRecord() override {
        // The new row gets FColonnes null cells, two for an action.
        FLignes.emplace_back(size_t(FColonnes));
        DataChanged();
        // The view learns of the row before it is asked to focus it. With three rows already
        // there, the new one has index 3. A store not attached to a grid skips this step.
        if (DataController())
            DataController()->SetFocusedRecordIndex(int(FLignes.size()) - 1);
    }
    void DeleteRecord(int r) override {
        if (r < 0 || r >= int(FLignes.size()))
            return;
        FLignes.erase(FLignes.begin() + r);
        DataChanged();
    }
    // Replaces all the rows. Each row must hold at least FColonnes cells, since Valide checks the
    // column against FColonnes and not against the row's own length.
    void Remplir(std::vector<std::vector<QVariant>> ALignes) {
        FLignes = std::move(ALignes);
        DataChanged();
    }
    const std::vector<std::vector<QVariant>> &Lignes() const { return FLignes; }
    // Answers CanAppendDelete: cleared for the columns store, left true for the actions.
    bool FModifiable = true;

private:
    bool Valide(int r, int i) const { return r >= 0 && r < int(FLignes.size()) && i >= 0 && i < FColonnes; }
    int FColonnes;
    std::vector<std::vector<QVariant>> FLignes;
};

namespace {

struct TUserListeColonne {
    const char *Nom;
    const char *Legende;
    int Largeur;
    TGridEditorKind Editeur;
};

// Columns are created in the order of the list, which must match the enum used with Columns() and
// the cell order of the store. The grid merely refers to ASource: the frame keeps ownership and
// deletes it.
TGridTableView *UserListeGrille(const char *ANom, std::initializer_list<TUserListeColonne> AColonnes,
                                TUserListeGrille *ASource) {
    auto *g = new TGridTableView;
    g->setObjectName(QLatin1String(ANom));
    for (const TUserListeColonne &c : AColonnes) {
        TGridColumn *col = g->CreateColumn();
        col->SetName(QLatin1String(c.Nom));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetWidth(c.Largeur);
        col->SetEditorKind(c.Editeur);
        col->SetFiltering(false);
    }
    g->DataController()->SetCustomDataSource(ASource);
    g->OptionsView().GroupByBox = false;
    return g;
}

QWidget *UserListeCadre(const QString &ALegende, TGridTableView *AGrille) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(ALegende));
    // The stretch of 1 gives the spare height to the grid, not to the caption.
    l->addWidget(AGrille, 1);
    return w;
}

} // namespace

QString TFrKvEditUserListe::AucuneAction() {
    // Both a caption and a marker: LireEditeurs recognises rows without an action by this very
    // text.
    return QStringLiteral("Aucune action");
}

TFrKvEditUserListe::TFrKvEditUserListe(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvEditTexte(AOwner, std::move(AInfoClass)) {
    FcbCle = new QComboBox;
    FcbCle->setObjectName(QStringLiteral("cbCle"));
    FcbCle->setEditable(true);
    // A key field may be typed freely; NoInsert keeps what is typed from being added to the
    // proposed fields.
    FcbCle->setInsertPolicy(QComboBox::NoInsert);
    FormeEditeurs()->insertRow(LigneFichier() + 1, QStringLiteral("Champ clé"), FcbCle);

    // Four cells, ColChamp to ColVisible.
    FColonnes = new TUserListeGrille(4);
    FViewCol = UserListeGrille("ViewCol",
                               {{"ColChamp", "Champ", 130, TGridEditorKind::Text},
                                {"ColTitre", "Titre", 160, TGridEditorKind::Text},
                                {"ColFormat", "Format", 80, TGridEditorKind::Text},
                                {"ColVisible", "Visible", 55, TGridEditorKind::CheckBox}},
                               FColonnes);
    // The field name ties a row to its result column, so it is shown but not edited; title, format
    // and visibility can be.
    FViewCol->Columns(ColChamp)->SetEditing(false);
    FViewCol->Columns(ColVisible)->SetValueType(TGridValueType::Boolean);
    FViewCol->OptionsData().Appending = false;
    FViewCol->OptionsData().Inserting = false;
    FViewCol->OptionsData().Deleting = false;
    // Rows mirror the model's columns, so adding and deleting are closed in the store as well as
    // in the view's options.
    FColonnes->FModifiable = false;
    FViewCol->OptionsChanged();

    FActions = new TUserListeGrille(2);
    FViewAction = UserListeGrille("ViewAction",
                                  {{"ActChamp", "Champ", 130, TGridEditorKind::ComboBox},
                                   {"ActAction", "Action", 220, TGridEditorKind::ComboBox}},
                                  FActions);
    QStringList actions{AucuneAction()};
    UserListeActions().fillListActions(actions);
    FViewAction->Columns(ActAction)->Properties().Items = actions;
    FViewAction->OptionsData().Appending = true;
    FViewAction->Navigator().Visible = true;
    FViewAction->OptionsChanged();

    auto *grilles = new QWidget;
    grilles->setObjectName(QStringLiteral("grpGrilles"));
    auto *lg = new QHBoxLayout(grilles);
    lg->setContentsMargins(0, 0, 0, 0);
    // Stretches 3 and 2 share the width: of 1000 pixels, the columns get about 600 and the actions
    // about 400.
    lg->addWidget(UserListeCadre(QStringLiteral("Colonnes"), FViewCol), 3);
    lg->addWidget(UserListeCadre(QStringLiteral("Actions"), FViewAction), 2);
    // The cast is needed because addWidget with a stretch factor belongs to box layouts.
    if (auto *ld = qobject_cast<QBoxLayout *>(GrpInfoRap()->layout()))
        ld->addWidget(grilles, 2);

    FmnOuvrir = new QAction(QStringLiteral("Ouvrir la liste"), PopupActions());
    FmnOuvrir->setObjectName(QStringLiteral("mnOuvrir"));
    PopupActions()->insertAction(Action(2), FmnOuvrir);
    connect(FmnOuvrir, &QAction::triggered, this, [this] { TraiterAction([this] { OuvrirListe(); }); });
}

TFrKvEditUserListe::~TFrKvEditUserListe() {
    // The views are children destroyed later, by the base destructors. Detaching them first keeps
    // them from holding pointers to the stores deleted below.
    FViewCol->DataController()->SetCustomDataSource(nullptr);
    FViewAction->DataController()->SetCustomDataSource(nullptr);
    delete FColonnes;
    delete FActions;
}

std::unique_ptr<TDataScript> TFrKvEditUserListe::GetDataScriptClass() const {
    return std::make_unique<TDataScriptUserList>();
}

void TFrKvEditUserListe::ActualiserMenu() {
    TFrKvEditTexte::ActualiserMenu();
    // Opening follows the state of the edit action, which the inherited call has just brought up
    // to date.
    FmnOuvrir->setEnabled(Action(1)->isEnabled());
}

void TFrKvEditUserListe::OuvrirListe() {
    const TDataScript *m = ModeleCourant();
    // The window is opened from the id alone, so the editors' values are saved first; a refused
    // save opens nothing.
    if (!m || m->Id.IsEmpty() || !EnregistrerCourant())
        return;
    OuvrirUserListe(m->Id);
}

void TFrKvEditUserListe::AfficherModele(TDataScript &AModele) {
    TFrKvEditTexte::AfficherModele(AModele);
    auto *l = dynamic_cast<TDataScriptUserList *>(&AModele);
    if (!l)
        return;
    QStringList champs;
    for (const TInfoUserGridCol &c : l->InfoGridCol)
        champs << c.FieldName;
    FcbCle->clear();
    FcbCle->addItems(champs);
    // Must follow addItems: filling an empty combo box selects its first entry. With fields ID and
    // NOM and the key NOM, the box would otherwise show ID. A key missing from the fields is shown
    // as well.
    FcbCle->setEditText(l->KeyFieldName);
    // The actions grid proposes the same fields as the key.
    FViewAction->Columns(ActChamp)->Properties().Items = champs;
}

void TFrKvEditUserListe::AfficherParametres(TDataScript &AModele) {
    TFrKvEditTexte::AfficherParametres(AModele);
    auto *l = dynamic_cast<TDataScriptUserList *>(&AModele);
    if (!l)
        return;
    std::vector<std::vector<QVariant>> colonnes;
    for (const TInfoUserGridCol &c : l->InfoGridCol)
        colonnes.push_back({c.FieldName, c.Titre, c.Format, c.Visible});
    FColonnes->Remplir(std::move(colonnes));
    std::vector<std::vector<QVariant>> actions;
    for (const TInfoUsertypeAction &a : l->InfotypeAction) {
        const TUserListeActionItem *item = UserListeActions().UserActionByGuid(a.TypeAction);
        // The model stores an action's GUID and the grid shows its title; a GUID with no
        // registered action is shown as AucuneAction().
        actions.push_back({a.FieldName, item ? item->Titre() : AucuneAction()});
    }
    FActions->Remplir(std::move(actions));
}

void TFrKvEditUserListe::LireEditeurs(TDataScript &AModele) {
    TFrKvEditTexte::LireEditeurs(AModele);
    auto *l = dynamic_cast<TDataScriptUserList *>(&AModele);
    if (!l)
        return;
    // A cell still being edited reaches its store at this point; without the commits its new value
    // would be missed below.
    FViewCol->CommitEdit();
    FViewAction->CommitEdit();
    std::vector<TInfoUserGridCol> colonnes;
    for (const auto &r : FColonnes->Lignes())
        colonnes.push_back(TInfoUserGridCol{r[ColTitre].toString(), r[ColChamp].toString(),
                                            !r[ColVisible].isNull() && r[ColVisible].toBool(),
                                            r[ColFormat].toString()});
    std::vector<TInfoUsertypeAction> actions;
    for (const auto &r : FActions->Lignes()) {
        const QString titre = r[ActAction].toString();
        // The case is ignored, so "aucune action" is skipped too. A title that UserActionByTitle
        // does not find adds nothing either.
        if (titre.compare(AucuneAction(), Qt::CaseInsensitive) == 0)
            continue;
        if (const TUserListeActionItem *item = UserListeActions().UserActionByTitle(titre))
            actions.push_back(TInfoUsertypeAction{r[ActChamp].toString(), item->Guid()});
    }
    const QString cle = FcbCle->currentText();
    const auto memesColonnes = [&] {
        // Sizes are compared first, which keeps the index loop within both vectors. Order counts:
        // the same columns in another sequence are a change.
        if (colonnes.size() != l->InfoGridCol.size())
            return false;
        for (size_t i = 0; i < colonnes.size(); ++i) {
            const TInfoUserGridCol &a = colonnes[i], &b = l->InfoGridCol[i];
            if (a.FieldName != b.FieldName || a.Titre != b.Titre || a.Format != b.Format ||
                a.Visible != b.Visible)
                return false;
        }
        return true;
    };
    const auto memesActions = [&] {
        if (actions.size() != l->InfotypeAction.size())
            return false;
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i].FieldName != l->InfotypeAction[i].FieldName ||
                actions[i].TypeAction != l->InfotypeAction[i].TypeAction)
                return false;
        return true;
    };
    // Without a difference the model is left alone, and flgModifie keeps whatever value it had on
    // arrival, so merely showing a list does not mark it as changed.
    if (cle == l->KeyFieldName && memesColonnes() && memesActions())
        return;
    l->KeyFieldName = cle;
    // The comparisons above capture these vectors by reference, so they must not be called once
    // the contents are moved.
    l->InfoGridCol = std::move(colonnes);
    l->InfotypeAction = std::move(actions);
    l->flgModifie = true;
}

// ---------------------------------------------------------------------------------------------

TFrKvChoixUserListe::TFrKvChoixUserListe(QWidget *AOwner, TCustomInfoParamsClass AInfoClass)
    : TFrKvEditUserListe(AOwner, std::move(AInfoClass)) {}

void TFrKvChoixUserListe::CreateFrame() {
    TFrKvEditUserListe::CreateFrame();
    ModeChoix();
    // Locks what this frame adds to the inherited picker mode. The actions store still accepts new
    // rows, so it is the view's options that forbid them, and OptionsChanged comes after the last
    // change to each view.
    cbCle()->setEnabled(false);
    ViewCol()->OptionsData().Editing = false;
    ViewCol()->OptionsChanged();
    ViewAction()->OptionsData().Editing = false;
    ViewAction()->OptionsData().Appending = false;
    ViewAction()->OptionsData().Inserting = false;
    ViewAction()->OptionsData().Deleting = false;
    ViewAction()->Navigator().Visible = false;
    ViewAction()->OptionsChanged();
}

void TFrKvChoixUserListe::EditerModele() {
    // Opens directly, with no save beforehand: the key and both grids cannot be edited here.
    if (const TDataScript *m = ModeleCourant())
        OuvrirUserListe(m->Id);
}

// ---------------------------------------------------------------------------------------------

TFoKvEditUserListeData::TFoKvEditUserListeData(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvEditUserListeData"));
    setWindowTitle(QStringLiteral("Construction des listes"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvEditUserListeData::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvEditUserListe>();
}

TFoKvChoixUserListe::TFoKvChoixUserListe(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvChoixUserListe"));
    setWindowTitle(QStringLiteral("Choix d'une liste"));
    resize(1200, 720);
}

TFrBaseFicheClass TFoKvChoixUserListe::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvChoixUserListe>();
}

namespace {
// Each window has its own GUID, while the frame class returned by GetFrameClass makes one the
// manager and the other the picker.
const TInscription gInscriptionEditUserListe([] {
    InscrireFenetre("{729B16E6-38D0-418A-94BA-4DE48BBD6FCF}", FormeClasseOf<TFoKvEditUserListeData>(),
                    InfoParamsClassOf<TCustomInfoParams>());
    InscrireFenetre("{CA7EE846-31BA-4463-B2F5-8EB6758C9E39}", FormeClasseOf<TFoKvChoixUserListe>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
