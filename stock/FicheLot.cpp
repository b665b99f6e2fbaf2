/*
 * Edits the lots of one article, optionally narrowed to a mark, together with each lot's price per
 * price category, and offers a side list to move between them. FkvLot holds the lots, FkvTarifs
 * the prices of the current one, and FkvLots feeds the list, whose scroll leads to ChoisirLot and
 * then ApresDeplacement. InfoParams()->Id() is the shared notion of the current lot, empty while a
 * new one is being entered, and must be set before prices are read or written. TDataChgGuard
 * raises a counter that the handlers test through flgDataChg(), so that loading is not taken for
 * typing. Edits stay cached until SauverFiche writes them in one transaction.
 */
#include "stock/FicheLot.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/FenetreCategories.h"
#include "framework/Formes.h"
#include "kit/Kv7MruEdit.h"
#include "kit/KvSearchCodeBarre.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QHash>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace {

// IS NOT DISTINCT FROM treats two NULLs as equal, so a NULL :mark finds the lots that have no
// mark, where a plain "=" would return no row. Lots stamped with datesuppression stay in the table
// but are left out here.
const char *const SqlLots =
    "SELECT id, codeart_id, codemark_id, NOM, CODEABARRE, DATELOT, DATEPEREMPT, NOMAUTO, "
    "QUANTITE FROM LOT WHERE codeart_id = :art AND codemark_id IS NOT DISTINCT FROM :mark "
    "AND datesuppression IS NULL ORDER BY NOM";
// RETURNING id hands the new key back to SauverFiche, which needs it to attach the prices to the
// lot.
const char *const SqlInsertLot =
    "INSERT INTO LOT (codeart_id, codemark_id, NOM, CODEABARRE, DATELOT, DATEPEREMPT, NOMAUTO, QUANTITE) "
    "VALUES (:codeart_id, :codemark_id, :NOM, :CODEABARRE, :DATELOT, :DATEPEREMPT, :NOMAUTO, :QUANTITE) "
    "RETURNING id";
const char *const SqlUpdateLot = "UPDATE LOT SET codeart_id = :codeart_id, codemark_id = :codemark_id, NOM = "
                                 ":NOM, CODEABARRE = :CODEABARRE, "
                                 "DATELOT = :DATELOT, DATEPEREMPT = :DATEPEREMPT, NOMAUTO = :NOMAUTO, "
                                 "QUANTITE = :QUANTITE WHERE (id = :id)";
// Deleting only stamps the row. The second condition keeps the first deletion time if the same lot
// is deleted again.
const char *const SqlDeleteLot =
    "UPDATE LOT SET datesuppression = CURRENT_TIMESTAMP WHERE (id = :id) AND datesuppression IS NULL";
// The LEFT JOIN gives one row for each category even when the lot has no price in it. In that case
// listprix_id is NULL, which is how EcrirePrix knows that it must insert rather than update.
// CP.id, not LP.id, is the dataset's key.
const char *const SqlTarifs =
    "SELECT CP.id, CP.CATEGORIE, CP.PRIX AS DEFPRIX, CP.MARGEBENEF AS DEFMARGE, CP.MODECALCUL AS DEFMODECAL, "
    "LP.id AS listprix_id, LP.PRIX, LP.MARGEBENEF, LP.QUANTITE, LP.MODECALCUL FROM CATPRIX CP LEFT JOIN "
    "LISTPRIXLOT LP ON LP.codecat_id = CP.id AND LP.lot_id = :lot ORDER BY CP.CATEGORIE";
// The prices are written by the frame itself; this statement is never applied.
const char *const SqlUpdateTarif = "SELECT 1 WHERE :id IS NULL";
const char *const SqlInsertPrix = "INSERT INTO LISTPRIXLOT (lot_id, codecat_id, prix, margebenef, quantite, "
                                  "modecalcul) VALUES (:lot, :cat, :prix, :marge, :quant, :mode)";
const char *const SqlUpdatePrix =
    "UPDATE LISTPRIXLOT SET prix = :prix, margebenef = :marge, quantite = :quant, "
    "modecalcul = :mode WHERE id = :id";
// The position in this array is the number stored in MODECALCUL, so the order must not change:
// index 2 is the mode computed from PUA.
const char *const ModesCalcul[] = {"0.- Saisie manuelle", "1.- CUMP * (1+ MARGE/100)",
                                   "2.- PUA * (1+MARGE/100)", "3.- CUA * (1+ MARGE/100)"};

// Guards the calls to Edit, Post and Cancel, which depend on whether the record is already being
// edited or inserted.
bool EnSaisie(const TDataSet &ADataSet) {
    return ADataSet.State() == dsEdit || ADataSet.State() == dsInsert;
}

// A field's value into a statement parameter, null when the field is.
void Lier(TKvPgSql &q, const QString &AParam, const TField *AField, TFieldType AType) {
    // The null test comes before any conversion, so a lot without DATEPEREMPT writes NULL and not
    // a date made from zero.
    TKvPgParam *p = q.ParamByName(AParam);
    if (AField->IsNull()) {
        p->SetNull();
        return;
    }
    // The type comes from the caller's list, not from the field. A type without its own case is
    // sent as text, which is how NOM and CODEABARRE go through.
    switch (AType) {
    case ftGuid:
        p->SetAsGuid(AField->AsGuid());
        break;
    case ftDateTime:
        p->SetAsDateTime(AField->AsDateTime());
        break;
    case ftBoolean:
        p->SetAsBoolean(AField->AsBoolean());
        break;
    case ftFloat:
        p->SetAsDouble(AField->AsFloat());
        break;
    case ftInteger:
        p->SetAsInteger(AField->AsInteger());
        break;
    default:
        p->SetAsString(AField->AsString());
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters and date rules

void TFicheLotInfoParams::assign(const TCustomInfoParams &info) {
    // The base part is copied for any kind of parameters. The article and the mark are copied only
    // when the source really is a TFicheLotInfoParams, otherwise they keep their present values.
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TFicheLotInfoParams *>(&info)) {
        codeart = p->codeart;
        CodeMark = p->CodeMark;
    }
}

// Field names are matched without regard to case, and a name not known here is passed on to the
// base class.
void TFicheLotInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    if (ANom.compare(QLatin1String("codeart"), Qt::CaseInsensitive) == 0)
        codeart = VarVersGuid(AValeur);
    else if (ANom.compare(QLatin1String("codemark"), Qt::CaseInsensitive) == 0)
        CodeMark = VarVersGuid(AValeur);
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

int JoursEntre(TDateTime ADateLot, TDateTime ADatePeremption) {
    if (ADateLot <= 0 || ADatePeremption <= 0)
        return 0;
    return int(std::floor(ADatePeremption) - std::floor(ADateLot));
}

// The inverse of JoursEntre, keeping the time of day: 45000.75 plus 30 days gives 45030.75. It
// returns 0, meaning no date, when the lot date is missing or the day count is not positive, and
// NbJoursChange then leaves the expiry alone.
TDateTime PeremptionApres(TDateTime ADateLot, int AJours) {
    if (ADateLot <= 0 || AJours <= 0)
        return 0;
    return ADateLot + AJours;
}

// ---------------------------------------------------------------------------------------------
// Design

TfrKvFicheLot::TfrKvFicheLot(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheLotInfoParams>()), FdsLot(&FkvLot), FdsTarifs(&FkvTarifs),
      FdsLots(&FkvLots) {
    FkvLot.SetName(QStringLiteral("kvLot"));
    FkvTarifs.SetName(QStringLiteral("kvTarifs"));
    FkvLots.SetName(QStringLiteral("kvLots"));
    // All three sets are keyed on id, the field that the Locate calls search.
    for (TKvPgDataSet *d : {&FkvLot, &FkvTarifs, &FkvLots})
        d->SetKeyFieldName(QStringLiteral("id"));

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche = root->AddGroup(QStringLiteral("grpLot"));
    fiche->SetShowCaption(false);
    fiche->SetDirection(ldVertical);
    auto texte = [](const char *AName, const char *AHint, const char *ATextHint) {
        auto *e = new TKvTextEdit;
        e->setObjectName(QLatin1String(AName));
        e->setToolTip(QString::fromUtf8(AHint));
        e->SetTextHint(QString::fromUtf8(ATextHint));
        return e;
    };
    FChoixArticle = texte("ChoixArticle", "Chosir un article pour ce nouveau lot", "Article");
    // The article and the mark come from the parameters and are only displayed: Actualiser fills
    // both texts, and AfterInsert copies the ids into a new lot.
    FChoixArticle->SetReadOnly(true);
    fiche->AddItem(QStringLiteral("itmChoixArticle"), FChoixArticle, QStringLiteral("Article"));
    FChoixMarque = texte("ChoixMarque", "Choisir une marque ou formt pour ce lot", "Marque");
    FChoixMarque->SetReadOnly(true);
    // The layout item is kept because Actualiser hides it when no mark name is found.
    FItmMarque = fiche->AddItem(QStringLiteral("itmChoixMarque"), FChoixMarque, QStringLiteral("Marque"));

    FedLot = new Tkv7MruEdit;
    FedLot->setObjectName(QStringLiteral("edLot"));
    FedLot->setToolTip(
        QStringLiteral("Entrer le nom du lot ou laiiser vide pour une numérotaion automatique"));
    FedLot->SetMaxLength(60);
    FedLot->SetDataBinding(&FdsLot, QStringLiteral("NOM"));
    fiche->AddItem(QStringLiteral("itmedLot"), FedLot, QStringLiteral("Nom lot"));
    FEdNomAuto = new TKvCheckBox;
    FEdNomAuto->setObjectName(QStringLiteral("EdNomAuto"));
    FEdNomAuto->setText(QStringLiteral("Nom lot automatique"));
    FEdNomAuto->setToolTip(QStringLiteral("Activer la génération du nom du lot automatique"));
    FEdNomAuto->SetDataBinding(&FdsLot, QStringLiteral("NOMAUTO"));
    fiche->AddItem(QStringLiteral("itmEdNomAuto"), FEdNomAuto)->SetShowCaption(false);
    FedQuantite = new TKvSpinEdit;
    FedQuantite->setObjectName(QStringLiteral("edQuantite"));
    FedQuantite->setDecimals(3);
    FedQuantite->setMaximum(1e12);
    FedQuantite->setToolTip(QStringLiteral("Quantite par lot"));
    FedQuantite->SetDisplayFormat(QStringLiteral("#,0.0##"));
    FedQuantite->SetDataBinding(&FdsLot, QStringLiteral("QUANTITE"));
    fiche->AddItem(QStringLiteral("itmedQuantite"), FedQuantite, QStringLiteral("Quantité"));
    FedCodeabarre = texte("edCodeabarre",
                          "Choisir un code à barres associe au lot (utilser le lecteur code à barress)", "");
    FedCodeabarre->setMaxLength(60);
    FedCodeabarre->SetDataBinding(&FdsLot, QStringLiteral("CODEABARRE"));
    fiche->AddItem(QStringLiteral("itmedCodeabarre"), FedCodeabarre, QStringLiteral("Code à barres"));
    TLayoutGroup *dates = fiche->AddGroup(QStringLiteral("grpDates"));
    dates->SetShowCaption(false);
    dates->SetShowBorder(false);
    dates->SetDirection(ldHorizontal);
    FedDateLot = new TKvDateEdit;
    FedDateLot->setObjectName(QStringLiteral("edDateLot"));
    FedDateLot->setToolTip(QStringLiteral("Entrer la date de fabrication du lot"));
    FedDateLot->SetDataBinding(&FdsLot, QStringLiteral("DATELOT"));
    dates->AddItem(QStringLiteral("itmedDateLot"), FedDateLot, QStringLiteral("Fabric"));
    // This editor has no data binding because the day count is not stored. DatesChange derives it
    // from the two dates, and NbJoursChange turns a typed count back into an expiry date.
    FEdNbJours = new TKvSpinEdit;
    FEdNbJours->setObjectName(QStringLiteral("EdNbJours"));
    FEdNbJours->setDecimals(0);
    FEdNbJours->setRange(0, 100000);
    FEdNbJours->setToolTip(QStringLiteral("Nombre de jous avant date de péremption"));
    dates->AddItem(QStringLiteral("itmEdNbJours"), FEdNbJours, QStringLiteral("Jours"));
    FedDatePermp = new TKvDateEdit;
    FedDatePermp->setObjectName(QStringLiteral("edDatePermp"));
    FedDatePermp->setToolTip(QStringLiteral("Entrer la date de péremption"));
    FedDatePermp->SetDataBinding(&FdsLot, QStringLiteral("DATEPEREMPT"));
    dates->AddItem(QStringLiteral("itmedDatePermp"), FedDatePermp, QStringLiteral("Péremp"));

    // The prices of the lot in each price category.
    FView = new TGridTableView(this);
    FView->setObjectName(QStringLiteral("View"));
    struct TCol {
        const char *Champ, *Titre;
        bool Visible;
        int Largeur;
        const char *Format;
    };
    QHash<QString, TGridColumn *> colonnes;
    // The columns with an empty title carry keys or values that are not displayed. They are also
    // withheld from column customization, so the user cannot bring them up.
    for (const TCol &c :
         {TCol{"id", "", false, 0, nullptr}, TCol{"listprix_id", "", false, 0, nullptr},
          TCol{"CATEGORIE", "Catégorie", true, 140, nullptr}, TCol{"PRIX", "PRIX", true, 114, "#,0.00"},
          TCol{"MARGEBENEF", "Marge %", true, 107, "#,0.###"}, TCol{"QUANTITE", "", false, 0, "#,0.###"},
          TCol{"MODECALCUL", "Mode calcul", true, 145, nullptr}}) {
        TGridColumn *g = FView->CreateColumn();
        colonnes.insert(QLatin1String(c.Champ), g);
        g->SetName(QStringLiteral("View") + QLatin1String(c.Champ));
        g->SetFieldName(QLatin1String(c.Champ));
        g->SetCaption(QString::fromUtf8(c.Titre));
        g->SetVisible(c.Visible);
        g->SetVisibleForCustomization(c.Visible);
        if (c.Largeur)
            g->SetWidth(c.Largeur);
        if (c.Format) {
            g->SetDisplayFormat(QLatin1String(c.Format));
            g->SetAlignment(TGridAlign::Right);
        }
    }
    // The category names belong to CATPRIX and are shared by the lots, so they cannot be edited
    // from here.
    colonnes.value(QStringLiteral("CATEGORIE"))->Properties().ReadOnly = true;
    TGridColumn *mode = colonnes.value(QStringLiteral("MODECALCUL"));
    mode->SetEditorKind(TGridEditorKind::ComboBox);
    // The cell holds the mode's number and shows its text.
    for (int i = 0; i < 4; ++i) {
        // Items and ItemObjects are filled in step, so that the text at a given position belongs
        // to the number at the same position.
        mode->Properties().Items.append(QString::fromUtf8(ModesCalcul[i]));
        mode->Properties().ItemObjects.append(i);
    }
    // The rows are the categories themselves, and one without a price already has its row. Rows
    // can therefore be edited but not added or removed.
    FView->OptionsData().Inserting = false;
    FView->OptionsData().Deleting = false;
    FView->OptionsData().Appending = false;
    FView->OptionsData().Editing = true;
    FView->OptionsBehavior().AlwaysShowEditor = true;
    FView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Aucune donées à afficher");
    FView->OptionsView().GroupByBox = false;
    FView->OptionsChanged();
    FSourcePrix = std::make_unique<TGridDataSetSource>(FView->DataController(), &FdsTarifs);
    TLayoutItem *grille = root->AddItem(QStringLiteral("itmView"), FView);
    grille->SetShowCaption(false);
    grille->SetAlignVert(avClient);
    FView->setMinimumHeight(140);

    FedLot->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { edLotChange(); }); };
    FedDateLot->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { DatesChange(); }); };
    // Both date editors lead to the same recalculation, while the day count below works in the
    // other direction. The guards inside the two methods stop them from triggering each other
    // endlessly.
    FedDatePermp->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { DatesChange(); }); };
    FEdNbJours->OnEditValueChanged = [this](QObject *) { TraiterAction([this] { NbJoursChange(); }); };
    // A lot with automatic naming never reaches the cache with a null NOM: the word "Auto" takes
    // its place, the same word that edLotChange recognizes as automatic.
    FkvLot.BeforePost = [this](TDataSet *) {
        if (FkvLot.FieldByName(QStringLiteral("NOMAUTO"))->AsBoolean() &&
            FkvLot.FieldByName(QStringLiteral("NOM"))->IsNull())
            FkvLot.FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Auto"));
    };
    FkvLot.AfterInsert = [this](TDataSet *) {
        // The defaults are set under the guard so that the editors' handlers ignore them. The new
        // lot thus stays unmodified, which NouveauNonTouche relies on to drop it without asking.
        const TDataChgGuard g(CompteurDataChg());
        FkvLot.FieldByName(QStringLiteral("codeart_id"))->SetAsGuid(InfoParams()->codeart);
        // A lot without a mark stores NULL rather than an empty GUID.
        if (InfoParams()->CodeMark.IsEmpty())
            FkvLot.FieldByName(QStringLiteral("codemark_id"))->Clear();
        else
            FkvLot.FieldByName(QStringLiteral("codemark_id"))->SetAsGuid(InfoParams()->CodeMark);
        FkvLot.FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Auto"));
        FkvLot.FieldByName(QStringLiteral("NOMAUTO"))->SetAsBoolean(true);
        FkvLot.FieldByName(QStringLiteral("QUANTITE"))->SetAsFloat(0);
    };
    // Records which categories were edited, once each, because EcrirePrix writes only those. The
    // id read here is the category's, not that of the price row.
    FkvTarifs.AfterPost = [this](TDataSet *) {
        const TGUID cat = FkvTarifs.FieldByName(QStringLiteral("id"))->AsGuid();
        if (!cat.IsEmpty() && !FDirtyTarifs.contains(cat))
            FDirtyTarifs.append(cat);
        // A post made by the code itself, such as the one in SauverFiche, runs under a guard. It
        // still records the category but does not mark the page as modified again.
        if (!flgDataChg())
            SetModifiedByUser(true);
    };
    // Moving in the side list opens the chosen lot. Scrolls caused by reloading or repositioning
    // the list are ignored through the guard, otherwise RelireLots would call back into
    // ChoisirLot.
    FkvLots.AfterScroll = [this](TDataSet *) {
        if (flgDataChg() || !FkvLots.Active() || FkvLots.IsEmpty())
            return;
        // The id is copied before the call because ChoisirLot may save, and saving closes and
        // reopens this very dataset.
        const TGUID lot = FkvLots.FieldByName(QStringLiteral("id"))->AsGuid();
        TraiterAction([this, lot] { ChoisirLot(lot); });
    };
}

TfrKvFicheLot::~TfrKvFicheLot() {
    // The handlers capture this frame and use several of its members. They are detached first so
    // that no scroll or post raised during destruction can reach members already gone.
    FkvLots.AfterScroll = nullptr;
    FkvTarifs.AfterPost = nullptr;
}

// Only prepares the connection and the statements. Nothing is opened until Actualiser supplies the
// article and the mark.
void TfrKvFicheLot::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FkvLot.SetDatabase(db);
    FkvLot.SetSQL(QString::fromLatin1(SqlLots));
    FkvLot.SetSQLInsert(QString::fromLatin1(SqlInsertLot));
    FkvLot.SetSQLUpdate(QString::fromLatin1(SqlUpdateLot));
    FkvLot.SetSQLDelete(QString::fromLatin1(SqlDeleteLot));
    FkvTarifs.SetDatabase(db);
    FkvTarifs.SetSQL(QString::fromLatin1(SqlTarifs));
    FkvTarifs.SetSQLUpdate(QString::fromLatin1(SqlUpdateTarif));
    FkvLots.SetDatabase(db);
    FkvLots.SetSQL(QStringLiteral("SELECT id, NOM FROM LOT WHERE codeart_id = :art AND codemark_id IS NOT "
                                  "DISTINCT FROM :mark AND datesuppression IS NULL ORDER BY NOM"));
    // The suggested names are drawn from the lots of all articles, not just the current one.
    FedLot->SetSql(QStringLiteral(
        "SELECT DISTINCT nom FROM lot WHERE nom IS NOT NULL AND datesuppression IS NULL ORDER BY nom"));
}

// The base frame is created first, then the lot named in the parameters is loaded.
void TfrKvFicheLot::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser(InfoParams()->Id());
}

// ---------------------------------------------------------------------------------------------
// Reading

void TfrKvFicheLot::Actualiser(const TGUID &AId) {
    {
        // The guard's block ends before the modified flag is cleared. Everything inside it, from
        // opening the sets to filling the editors, would otherwise look like user input to the
        // handlers.
        const TDataChgGuard g(CompteurDataChg());
        FkvLot.Close();
        FkvTarifs.Close();
        TFicheLotInfoParams *p = InfoParams();
        // An article is required. Without one the call throws, and the lot and price sets are
        // already closed by then.
        if (p->codeart.IsEmpty())
            throw Exception(QStringLiteral("Code article non assigné"));
        FkvLot.ParamByName(QStringLiteral("art"))->SetAsGuid(p->codeart);
        FkvLot.ParamByName(QStringLiteral("mark"))->SetAsGuid(p->CodeMark);
        FkvLot.Open();
        // An empty AId means staying on the lot already named in the parameters, which makes
        // Actualiser(TGUID()) a plain reload.
        const TGUID voulu = AId.IsEmpty() ? p->Id() : AId;
        if (!voulu.IsEmpty())
            FkvLot.Locate(QStringLiteral("id"), GUIDToString(voulu));
        // The parameters take the id of the record really reached, or an empty one when the
        // article has no lot. This has to come before LirePrix and RelireLots, which both read it.
        p->SetId(FkvLot.IsEmpty() ? TGUID() : FkvLot.FieldByName(QStringLiteral("id"))->AsGuid());
        LirePrix();
        // The article drives the query and the mark is optional: a missing mark gives an empty
        // name and hides its line, while a missing article gives no row and throws.
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT A.designation, COALESCE(M.nom, '') FROM ARTICLE A "
                                                "LEFT JOIN MARQUE M ON M.id = :mark WHERE A.id = :art"),
                                 true);
        q->ParamByName(QStringLiteral("mark"))->SetAsGuid(p->CodeMark);
        q->ParamByName(QStringLiteral("art"))->SetAsGuid(p->codeart);
        q->Execute();
        if (q->Eof())
            throw Exception(QStringLiteral("Article Introuvable"));
        FChoixArticle->SetEditValue(q->AsString(0));
        FChoixMarque->SetEditValue(q->AsString(1));
        FItmMarque->SetVisible(!q->AsString(1).isEmpty());
        RelireLots();
        // This works under the guard because DatesChange, unlike the two other change methods,
        // does not test flgDataChg().
        DatesChange();
    }
    SetModifiedByUser(false);
}

// Reads the prices of the lot in InfoParams()->Id() and forgets the list of edited categories.
// Price edits must therefore be saved or abandoned before the call.
void TfrKvFicheLot::LirePrix() {
    const TDataChgGuard g(CompteurDataChg());
    FkvTarifs.Close();
    FkvTarifs.ParamByName(QStringLiteral("lot"))->SetAsGuid(InfoParams()->Id());
    FkvTarifs.Open();
    FDirtyTarifs.clear();
}

// Rereads the side list and puts it back on the current lot. The guard silences AfterScroll, which
// opening and locating would otherwise fire. With an empty id, as for a new lot, the list is not
// repositioned.
void TfrKvFicheLot::RelireLots() {
    const TDataChgGuard g(CompteurDataChg());
    FkvLots.Close();
    FkvLots.ParamByName(QStringLiteral("art"))->SetAsGuid(InfoParams()->codeart);
    FkvLots.ParamByName(QStringLiteral("mark"))->SetAsGuid(InfoParams()->CodeMark);
    FkvLots.Open();
    if (!InfoParams()->Id().IsEmpty())
        FkvLots.Locate(QStringLiteral("id"), GUIDToString(InfoParams()->Id()));
}

// Must follow each move of FkvLot to another record, since it brings the shared id, the prices and
// the day count into line with it. The id is set before LirePrix, which uses it as its parameter.
// A record being inserted has no key yet and gives an empty id. Pending price edits are lost here,
// so callers deal with them first.
void TfrKvFicheLot::ApresDeplacement() {
    const TDataChgGuard g(CompteurDataChg());
    InfoParams()->SetId(FkvLot.State() == dsInsert || FkvLot.IsEmpty()
                            ? TGUID()
                            : FkvLot.FieldByName(QStringLiteral("id"))->AsGuid());
    LirePrix();
    FedLot->SetSql(QStringLiteral(
        "SELECT DISTINCT nom FROM lot WHERE nom IS NOT NULL AND datesuppression IS NULL ORDER BY nom"));
    DatesChange();
    SetModifiedByUser(false);
}

// True for a new lot that holds only the defaults from AfterInsert. Such a lot can be dropped
// without a question, and asking for another one is pointless.
bool TfrKvFicheLot::NouveauNonTouche() const {
    return FkvLot.State() == dsInsert && !ModifiedByUser();
}

bool TfrKvFicheLot::ChoisirLot(const TGUID &ALot) {
    // Choosing the lot already shown does nothing, unless an insertion is pending, which must
    // still be resolved below.
    if (ALot == InfoParams()->Id() && FkvLot.State() != dsInsert)
        return true;
    // Yes saves, No abandons the edits, and any other answer stays. A failed save also stays, so
    // that the user's input is not lost.
    if (ModifiedByUser()) {
        const TPromptResult r = Prompts::Confirm(
            QStringLiteral("Le lot a été modifié.\rVoulez-vous enregistrer les modifications ?"),
            pbYesNoCancel);
        bool rester = r != TPromptResult::Yes && r != TPromptResult::No;
        if (r == TPromptResult::Yes)
            rester = !SauverFiche();
        if (rester) {
            // The list goes back to the lot still shown.
            const TDataChgGuard g(CompteurDataChg());
            if (!InfoParams()->Id().IsEmpty())
                FkvLots.Locate(QStringLiteral("id"), GUIDToString(InfoParams()->Id()));
            return false;
        }
    }
    {
        // The open edit is cancelled before the cached updates, for the lot and then for its
        // prices, so that nothing from the old lot follows to the next. After a successful save
        // there is nothing left to discard.
        const TDataChgGuard g(CompteurDataChg());
        if (EnSaisie(FkvLot))
            FkvLot.Cancel();
        FkvLot.CancelUpdates();
        if (EnSaisie(FkvTarifs))
            FkvTarifs.Cancel();
        FkvTarifs.CancelUpdates();
        FkvLot.Locate(QStringLiteral("id"), GUIDToString(ALot));
    }
    ApresDeplacement();
    // The result tells whether the requested lot was really reached. It is false if, for instance,
    // the lot is no longer in FkvLot.
    return InfoParams()->Id() == ALot;
}

// ---------------------------------------------------------------------------------------------
// Editing rules

void TfrKvFicheLot::edLotChange() {
    if (flgDataChg() || !FkvLot.Active())
        return;
    // The text is read before the edit starts: starting it shows the record's values again.
    const QString texte = FedLot->EditValue().toString();
    // Trimming serves only to decide whether the name is automatic; the field receives the text as
    // typed. Blank text and " Auto " both set NOMAUTO, while "L-204" clears it. The comparison is
    // case-sensitive, so "auto" counts as a chosen name.
    const QString nom = texte.trimmed();
    const TDataChgGuard g(CompteurDataChg());
    if (!EnSaisie(FkvLot))
        FkvLot.Edit();
    FkvLot.FieldByName(QStringLiteral("NOMAUTO"))
        ->SetAsBoolean(nom.isEmpty() || nom == QLatin1String("Auto"));
    if (FkvLot.FieldByName(QStringLiteral("NOM"))->AsString() != texte)
        FkvLot.FieldByName(QStringLiteral("NOM"))->SetAsString(texte);
    // The check box is refreshed by hand so that it shows the NOMAUTO value just derived from the
    // name.
    FEdNomAuto->RefreshBinding();
    SetModifiedByUser(true);
}

// Recomputes the day count from the dataset's fields, not from the editors' text. A missing date
// counts as 0 and gives 0 days.
void TfrKvFicheLot::DatesChange() {
    if (!FkvLot.Active() || (FkvLot.IsEmpty() && FkvLot.State() != dsInsert))
        return;
    // Without the guard, setting the count would run NbJoursChange, which would write the expiry
    // date again and mark the lot as modified merely because it was displayed.
    const TDataChgGuard g(CompteurDataChg());
    const TField *lot = FkvLot.FieldByName(QStringLiteral("DATELOT"));
    const TField *per = FkvLot.FieldByName(QStringLiteral("DATEPEREMPT"));
    const int jours =
        JoursEntre(lot->IsNull() ? 0 : lot->AsDateTime(), per->IsNull() ? 0 : per->AsDateTime());
    FEdNbJours->SetEditValue(jours);
}

// A typed count moves the expiry date: 30 days with a lot dated 1 March gives 31 March. With no
// lot date or a count of 0, the existing expiry is kept and the lot is not marked as modified.
void TfrKvFicheLot::NbJoursChange() {
    if (flgDataChg() || !FkvLot.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    const TField *lot = FkvLot.FieldByName(QStringLiteral("DATELOT"));
    const TDateTime per =
        PeremptionApres(lot->IsNull() ? 0 : lot->AsDateTime(), int(FEdNbJours->EditValue().toDouble()));
    if (per <= 0)
        return;
    if (!EnSaisie(FkvLot))
        FkvLot.Edit();
    FkvLot.FieldByName(QStringLiteral("DATEPEREMPT"))->SetAsDateTime(per);
    FedDatePermp->RefreshBinding();
    SetModifiedByUser(true);
}

void TfrKvFicheLot::CodeBarresLu(const QString &ACode) {
    if (!FkvLot.Active())
        return;
    QString code = ACode;
    TSearchCodeBarre recherche(code, GetFactDatabase());
    const TCodeBarresInfo &info = recherche.Info();
    // Scanning the code that this lot already carries is accepted without a further check. A lot
    // not yet saved has an empty id and can never match here, so its code is always checked.
    const bool ceLot = info.itm == TTypeCodeABarres::TCA_LOT && !InfoParams()->Id().IsEmpty() &&
                       info.ArtlotCode == InfoParams()->Id();
    // The check comes before Edit, so an exception from it leaves the record as it was.
    if (!ceLot)
        recherche.CheckCodeBarresExist();
    const TDataChgGuard g(CompteurDataChg());
    if (!EnSaisie(FkvLot))
        FkvLot.Edit();
    FkvLot.FieldByName(QStringLiteral("CODEABARRE"))->SetAsString(code);
    FedCodeabarre->RefreshBinding();
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// New lot, saving, deleting

bool TfrKvFicheLot::AjouterFiche() {
    // A second request while the new lot is still untouched does nothing, so empty lots do not
    // pile up.
    if (!FkvLot.Active() || NouveauNonTouche())
        return false;
    // The empty id matches no lot: ChoisirLot is called only for its save, abandon or stay
    // question. It can return false even after a successful save, because it then lands on an
    // existing lot. Testing the modified flag again separates that case from a refusal, where the
    // edits are still pending.
    if (ModifiedByUser() && !ChoisirLot(TGUID()) && ModifiedByUser())
        return false;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (EnSaisie(FkvLot))
            FkvLot.Cancel();
        FkvLot.CancelUpdates();
        FkvLot.Append();
    }
    // Sees the insertion in progress, so it empties the current id, reloads the prices for it and
    // clears the modified flag.
    ApresDeplacement();
    return true;
}

// Writes the edited categories through two statements prepared by the caller, which also holds the
// transaction. The lot's id must already be in the parameters, even for a lot inserted a moment
// before.
void TfrKvFicheLot::EcrirePrix(TKvPgSql *AInsert, TKvPgSql *AUpdate) {
    const TGUID lot = InfoParams()->Id();
    for (const TGUID &cat : std::as_const(FDirtyTarifs)) {
        bool trouve = false;
        TGUID listprix;
        QVariant prix, marge, quant, mode;
        // Looks for the category's row and copies its values out while the cursor is on it.
        // Returning true ends the scan, and the values are used only after it.
        FkvTarifs.ScanRecordsExit([&] {
            if (FkvTarifs.FieldByName(QStringLiteral("id"))->AsGuid() != cat)
                return false;
            trouve = true;
            listprix = FkvTarifs.FieldByName(QStringLiteral("listprix_id"))->AsGuid();
            prix = FkvTarifs.FieldByName(QStringLiteral("PRIX"))->Value();
            marge = FkvTarifs.FieldByName(QStringLiteral("MARGEBENEF"))->Value();
            quant = FkvTarifs.FieldByName(QStringLiteral("QUANTITE"))->Value();
            mode = FkvTarifs.FieldByName(QStringLiteral("MODECALCUL"))->Value();
            return true;
        });
        if (!trouve)
            continue;
        // No listprix_id means that this lot had no price in the category yet, so a row is
        // inserted; otherwise the existing row is updated by its id.
        TKvPgSql *q = listprix.IsEmpty() ? AInsert : AUpdate;
        // A cleared cell is written as NULL and not as 0, so "no price" stays distinct from a
        // price of zero.
        auto nombre = [q](const char *AParam, const QVariant &v) {
            TKvPgParam *p = q->ParamByName(QLatin1String(AParam));
            if (!v.isValid() || v.isNull())
                p->SetNull();
            else
                p->SetAsDouble(v.toDouble());
        };
        nombre("prix", prix);
        nombre("marge", marge);
        nombre("quant", quant);
        if (!mode.isValid() || mode.isNull())
            q->ParamByName(QStringLiteral("mode"))->SetNull();
        else
            q->ParamByName(QStringLiteral("mode"))->SetAsInteger(mode.toInt());
        // The two statements have different parameters: the insert names the lot and the category,
        // the update only the price row.
        if (listprix.IsEmpty()) {
            q->ParamByName(QStringLiteral("lot"))->SetAsGuid(lot);
            q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        } else {
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(listprix);
        }
        q->Execute();
        // Closed after each category because the same statement serves again for the next one.
        q->Close();
    }
}

bool TfrKvFicheLot::SauverFiche() {
    if (!FkvLot.Active())
        return true;
    // With nothing modified, the save succeeds without writing. Any open edit is dropped,
    // including a new lot that still holds only its defaults.
    if (!ModifiedByUser()) {
        const TDataChgGuard g(CompteurDataChg());
        if (EnSaisie(FkvLot))
            FkvLot.Cancel();
        FkvLot.CancelUpdates();
        if (EnSaisie(FkvTarifs))
            FkvTarifs.Cancel();
        FkvTarifs.CancelUpdates();
        return true;
    }
    try {
        const TDataChgGuard g(CompteurDataChg());
        // UpdateRecord collects what is still in the bound editors before the record is posted to
        // the cache.
        if (EnSaisie(FkvLot)) {
            FkvLot.UpdateRecord();
            FkvLot.Post();
        }
        // This post fires AfterPost, which adds the row's category to the list, so it must come
        // before EcrirePrix or the last price typed would not be written.
        if (EnSaisie(FkvTarifs))
            FkvTarifs.Post();
        TKvPgDataBase *db = GetFactDatabase();
        // The lot and its prices are written together or not at all: the cached edits of both
        // datasets stay as they are until the transaction is committed, so a failure loses nothing.
        TGUID id = FkvLot.IsEmpty() ? TGUID() : FkvLot.FieldByName(QStringLiteral("id"))->AsGuid();
        {
            TKvPgTransaction t(*db);
            // When only prices changed, the lot already has an id and no cached change, so its own
            // statement is skipped and just the prices are written.
            if (!FkvLot.IsEmpty() && (FkvLot.ChangeCount() > 0 || id.IsEmpty())) {
                auto q = TKvPgSql::CreateWrite(db, id.IsEmpty() ? FkvLot.SQLInsert() : FkvLot.SQLUpdate());
                // Each name serves both as field and as statement parameter, so it must exist
                // under that name in SqlLots, SqlInsertLot and SqlUpdateLot.
                const std::pair<const char *, TFieldType> champs[] = {
                    {"codeart_id", ftGuid},   {"codemark_id", ftGuid}, {"NOM", ftString},
                    {"CODEABARRE", ftString}, {"DATELOT", ftDateTime}, {"DATEPEREMPT", ftDateTime},
                    {"NOMAUTO", ftBoolean},   {"QUANTITE", ftFloat}};
                for (const auto &[champ, type] : champs)
                    Lier(*q, QLatin1String(champ), FkvLot.FieldByName(QLatin1String(champ)), type);
                // Only the update has an :id parameter; for an insert the key comes back as the
                // first column of the result.
                if (!id.IsEmpty())
                    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
                q->Execute();
                if (id.IsEmpty())
                    id = q->Eof() ? TGUID() : q->AsUuid(0);
                q->Close();
            }
            // Prices cannot be attached without a lot id, so throwing here skips the commit.
            if (id.IsEmpty())
                throw Exception(QStringLiteral(
                    "Identifiant du lot non retourné par l'enregistrement : tarifs non enregistrés"));
            // Set before EcrirePrix, which takes the lot's id from the parameters.
            InfoParams()->SetId(id);
            auto insert = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlInsertPrix));
            auto update = TKvPgSql::CreateWrite(db, QString::fromLatin1(SqlUpdatePrix));
            EcrirePrix(insert.get(), update.get());
            t.Commit();
        }
        // The cached edits are dropped only after the commit, then the lots are read again and the
        // saved one is located, since a new name can change its place in the order.
        FkvTarifs.CancelUpdates();
        FkvLot.CancelUpdates();
        FkvLot.Close();
        FkvLot.Open();
        FkvLot.Locate(QStringLiteral("id"), GUIDToString(id));
        // Rereading the prices brings in the listprix_id of the rows just inserted. Without it,
        // the next save would insert them a second time.
        LirePrix();
        RelireLots();
        DatesChange();
    } catch (const std::exception &e) {
        // The id of a new lot may already be in the parameters when a price fails. The record in
        // the cache still has no key, so the id is emptied again and the next attempt inserts the
        // lot once more.
        if (InfoParams()->Id().IsEmpty() || FkvLot.IsEmpty() ||
            FkvLot.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty())
            InfoParams()->SetId(TGUID());
        InfoParams()->flgError = true;
        ErrorSink::Journaliser(e, QStringLiteral("TfrKvFicheLot.SauverFiche"));
        Prompts::ShowError(MessageUtilisateur(e));
        return false;
    }
    SetModifiedByUser(false);
    return true;
}

// Handles three cases: an untouched new lot is dropped without a question, a modified new lot is
// dropped after confirmation, and a stored lot is deleted in the database after confirmation.
bool TfrKvFicheLot::SupprimerFiche() {
    InfoParams()->flgError = false;
    if (readonly()) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche"));
        return false;
    }
    if (!FkvLot.Active() || (FkvLot.IsEmpty() && FkvLot.State() != dsInsert))
        return false;
    if (NouveauNonTouche()) {
        const TDataChgGuard g(CompteurDataChg());
        FkvLot.Cancel();
        FkvTarifs.CancelUpdates();
        ApresDeplacement();
        return true;
    }
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer cette fiche ?"), pbYesNo) !=
        TPromptResult::Yes)
        return false;
    try {
        const TDataChgGuard g(CompteurDataChg());
        if (EnSaisie(FkvTarifs))
            FkvTarifs.Cancel();
        FkvTarifs.CancelUpdates();
        if (FkvLot.State() == dsInsert) {
            FkvLot.Cancel();
        } else {
            // Pending edits are abandoned first, otherwise ApplyUpdates would have them to write
            // along with the deletion.
            if (FkvLot.State() == dsEdit)
                FkvLot.Cancel();
            FkvLot.CancelUpdates();
            const TGUID lot = FkvLot.FieldByName(QStringLiteral("id"))->AsGuid();
            TKvPgDataBase *db = GetFactDatabase();
            TKvPgTransaction t(*db);
            // The price rows are really removed, while the lot itself is only stamped by
            // SqlDeleteLot. Both steps come before the commit.
            auto prix =
                TKvPgSql::CreateWrite(db, QStringLiteral("DELETE FROM LISTPRIXLOT WHERE lot_id = :lot"));
            prix->ParamByName(QStringLiteral("lot"))->SetAsGuid(lot);
            prix->Execute();
            prix->Close();
            // Delete only records the removal in the cache; ApplyUpdates sends it.
            FkvLot.Delete();
            FkvLot.ApplyUpdates();
            t.Commit();
        }
    } catch (const std::exception &e) {
        {
            const TDataChgGuard g(CompteurDataChg());
            // Puts the lot back in the cache when its deletion failed, before the page is
            // reloaded.
            FkvLot.CancelUpdates();
        }
        ErrorSink::Journaliser(e, QStringLiteral("TfrKvFicheLot.SupprimerFiche"));
        Prompts::ShowError(QStringLiteral("Cette Fiche ne peut être supprimée : \r") + MessageException(e));
        // The empty id makes this reload the lot named in the parameters, the one that could not
        // be deleted.
        Actualiser(TGUID());
        return false;
    }
    {
        const TDataChgGuard g(CompteurDataChg());
        FkvLot.Close();
        FkvLot.Open();
    }
    // Adopts the record on which the reopened set stands, or an empty id if no lot remains. It has
    // to precede RelireLots, which positions the list on that id.
    ApresDeplacement();
    RelireLots();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheLot::TFoKvFicheLot(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Edition des lots"));
    resize(900, 560);
    SetFormStyle(fsNormal);
}

TFoKvFicheLot::~TFoKvFicheLot() = default;

// FormCreate casts the frame to this class without a check, so the two must change together.
TFrBaseFicheClass TFoKvFicheLot::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TfrKvFicheLot>();
}

void TFoKvFicheLot::FormCreate() {
    auto *fiche = static_cast<TfrKvFicheLot *>(Frame());
    TDispositionCategories disposition;
    // The list is fed from dsLots, so moving in it scrolls FkvLots and opens the chosen lot
    // through AfterScroll. No click handler is needed for that.
    DisposerFenetreCategories(*this, fiche->dsLots(), {{"NOM", "Lot", true}}, false, QString(), disposition);
    FViewLots = disposition.Grille;
    FViewLots->setObjectName(QStringLiteral("ViewLots"));
    FViewLots->setMinimumWidth(250);
    // The source is moved into the window because the local disposition ends with this method
    // while the list goes on using it.
    FSourceLots = std::move(disposition.Source);
    disposition.Ajouter->setToolTip(QStringLiteral("Ajouter un nouveau lot"));
    connect(disposition.Ajouter, &QPushButton::clicked, this,
            [fiche] { TraiterAction([fiche] { fiche->AjouterFiche(); }); });
    connect(disposition.Supprimer, &QPushButton::clicked, this,
            [fiche] { TraiterAction([fiche] { fiche->SupprimerFiche(); }); });
    TFoBase::FormCreate();
}

namespace {
// This object exists only for its constructor, which registers the window and its parameter class
// under the identifier during static initialization.
const TInscription gInscription([] {
    InscrireFenetre("{5DA8EB10-A318-40F4-A162-60F0E2800D8D}", FormeClasseOf<TFoKvFicheLot>(),
                    InfoParamsClassOf<TFicheLotInfoParams>(), true);
});
} // namespace
