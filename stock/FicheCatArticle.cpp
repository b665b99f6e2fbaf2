/*
 * Builds and runs the page that edits one article category with its sub-categories, code counter,
 * VAT and accounts, and the window that holds this page. Construire creates the editors,
 * InitComponent gives the datasets their SQL, and Actualiser loads a category or starts a new one.
 * Change handlers test the data-change guard to tell program writes from user input. SauverFiche
 * completes and checks both datasets, writes category, counter, accounts and sub-categories in one
 * transaction, then loads the page again. Recoding article codes is delegated to the
 * CompteurCategorie helpers.
 */
#include "stock/FicheCatArticle.h"

#include "data/KvDomainTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

namespace CC = CompteurCategorie;

namespace {

const QString TitreDefaut = QStringLiteral("Catégorie des articles");
const QString CaptionCompteur = QStringLiteral("Utiliser le compteur pour le prochain numéro de l'article");
const QString CaptionRecherche = QStringLiteral("Recherche du dernier numéro et mise à jour du compteur");
// Recoder passes this same question for both buttons, renumbering and uniformising.
const QString QuestionRecodage =
    QStringLiteral("Vous êtes sur le point de modifier l'ensemble des Codes articles pour cette catégorie "
                   "Article\rConfirmer svp");
// Both VAT pickers share this query. The id is what the category stores; TvaChoisie later looks
// the rate up again by that id.
const QString SqlTva =
    QStringLiteral("select id, CATEGORIE, OBSERVATION, TVA, FLAG from cattva order by CATEGORIE");

// Colonne serves as SQL column, query parameter and editor object name at once, so renaming it
// touches all three.
struct TCompteDetail {
    const char *Colonne, *Legende, *Bulle; // UTF-8
};
// The order is a contract: entry i, editor i and column i of the SELECT in ChargerComptesDetailles
// belong together. Moving an entry means moving its column there too. The list must also fill
// NbComptesDetail entries, since an entry left out would hold null pointers.
const TCompteDetail ComptesDetail[TFrKvFicheCatArticle::NbComptesDetail] = {
    {"cp_stock", "Compte de stock (3x)",
     "Compte de stock SCF par défaut pour cette catégorie (ex. 355, 351, 31)"},
    {"cp_achat", "Compte d'achat (38/60)",
     "Compte d'achat SCF par défaut pour cette catégorie (ex. 380, 381, 607)"},
    {"cp_vente", "Compte de vente (70)",
     "Compte de vente SCF par défaut pour cette catégorie (ex. 701, 700, 706)"},
    {"cp_variation", "Compte de variation (72)", "Compte de variation de stock SCF (ex. 724, 723)"},
    {"cp_consommation", "Compte de consommation (601/602)",
     "Compte de consommation en production (ex. 601, 602)"},
};

// The wheel over the sub-categories moves the focused row, as the arrow keys do.
class TMoletteLignes : public QObject {
public:
    // The view is both the parent and the target, so Qt destroys the filter together with the view
    // it points to.
    explicit TMoletteLignes(TGridTableView *AVue) : QObject(AVue), FVue(AVue) {}
    bool eventFilter(QObject *AObjet, QEvent *AEvent) override {
        if (AEvent->type() != QEvent::Wheel)
            return QObject::eventFilter(AObjet, AEvent);
        const auto *w = static_cast<QWheelEvent *>(AEvent);
        // A purely horizontal movement is left to the table, which can still scroll sideways.
        if (w->angleDelta().y() == 0)
            return false;
        TGridDataController *dc = FVue->DataController();
        // One event moves one row whatever the size of the delta: from row 3, a delta of -120 or
        // -240 leads to row 4, and a positive one to row 2.
        const int cible = dc->RecordToRow(FVue->FocusedRecordIndex()) + (w->angleDelta().y() < 0 ? 1 : -1);
        if (cible >= 0 && cible < dc->RowCount())
            if (const int r = dc->RowToRecord(cible); r >= 0)
                FVue->SetFocusedRecordIndex(r);
        // The event is consumed even at the first or last row, where no move is possible, so the
        // table does not scroll instead.
        AEvent->accept();
        return true;
    }

private:
    TGridTableView *FVue;
};

// True while a row is open for editing or insertion, which means it holds values not yet posted.
// Callers test it before completing a row or deciding whether there is work to save.
bool EnCours(const TKvPgDataSet &ADataSet) {
    return ADataSet.State() == dsEdit || ADataSet.State() == dsInsert;
}

// The values of a row, to put back into the page when a save is undone.
struct TLigneSauvee {
    // Field names with their values, in field order. The id is left out by De, so Remettre can
    // fill a freshly appended row without giving it the key of the failed attempt.
    QList<QPair<QString, QVariant>> Valeurs;
    static TLigneSauvee De(const TKvPgDataSet &ADataSet) {
        TLigneSauvee l;
        for (int i = 0; i < ADataSet.FieldCount(); ++i)
            if (ADataSet.Fields(i)->FieldName().compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                l.Valeurs.append({ADataSet.Fields(i)->FieldName(), ADataSet.Fields(i)->Value()});
        return l;
    }
    // The dataset must already be in edit or insert state, and must have the same fields as the
    // one the values were taken from.
    void Remettre(TKvPgDataSet &ADataSet) const {
        for (const auto &[nom, valeur] : Valeurs)
            ADataSet.FieldByName(nom)->SetValue(valeur);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TFrKvFicheCatArticle::TFrKvFicheCatArticle(QWidget *aOwner)
    : TFrBaseFiche(aOwner), FSrcCat(&FCatArticles), FSrcSousCat(&FSousCat) {
    FCatArticles.SetName(QStringLiteral("catarticles"));
    FCatArticles.SetKeyFieldName(QStringLiteral("id"));
    FSousCat.SetName(QStringLiteral("SousCatArticles"));
    FSousCat.SetKeyFieldName(QStringLiteral("id"));
    // Comes last because the editors it creates are bound to the two data sources, and its
    // handlers are attached to the datasets named just above.
    Construire();
}

TFrKvFicheCatArticle::~TFrKvFicheCatArticle() {
    // The grid's source goes before the dataset it reads.
    FSourceVue.reset();
}

void TFrKvFicheCatArticle::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    // AEdit and AWidget are two base-class views of the same editor, hence callers pass it twice.
    // The object name is the column name as well.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrcCat, QLatin1String(AChamp));
    };
    // Builds a VAT picker that is not bound to the dataset. AfficherTva fills it from the row, and
    // TvaChoisie writes the choice back along with its rate.
    auto tva = [&](const QString &ANom, const QString &AStockage) {
        auto *c = new Tkv7ComboGrid;
        c->setObjectName(ANom);
        Tkv7CustomComboGridProperties &p = c->Properties();
        p.KeyField = QStringLiteral("id");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = AStockage;
        p.SetButtonClear(true);
        p.SetButtonAddElem(false);
        for (const auto &[nom, titre, largeur] :
             {std::tuple{"CATEGORIE", "Cat TVA vente", 200}, std::tuple{"TVA", "Taux TVA", 90}}) {
            TGridColItem &col = p.GridCols.Add();
            col.Name = QLatin1String(nom);
            col.Title = QString::fromUtf8(titre);
            col.Visible = true;
            col.Width = largeur;
        }
        return c;
    };
    auto taux = [&](const char *AChamp) {
        auto *e = new TKvCalcEdit;
        e->SetDisplayFormat(QStringLiteral("#0.00"));
        lier(e, e, AChamp);
        // The rate follows the chosen VAT category through TvaChoisie. If it could be typed here,
        // it might disagree with the category stored beside it.
        e->SetReadOnly(true);
        e->setMaximumWidth(90);
        return e;
    };

    FGroupe = root->AddGroup(QStringLiteral("grpCategorie"), TitreDefaut);
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(80);
    FCategorie->setToolTip(QStringLiteral("Nom de la catégorie de l'article"));
    lier(FCategorie, FCategorie, "categorie");
    FGroupe->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));

    TLayoutGroup *compteur = FGroupe->AddGroup(QStringLiteral("grpCompteur"), QStringLiteral("Compteur"));
    FUseCompteur = new TKvCheckBox;
    FUseCompteur->setObjectName(QStringLiteral("cbUseCompteur"));
    FUseCompteur->SetDataBinding(&FSrcCat, QStringLiteral("usecompteur"));
    compteur->AddItem(QStringLiteral("itmUseCompteur"), FUseCompteur)->SetShowCaption(false);
    TLayoutGroup *l1 = compteur->AddLigne(QStringLiteral("grpValeur"));
    FValeur = new TKvSpinEdit;
    FValeur->setDecimals(0);
    // Keeps the number within a 32-bit integer, since countcode is read and written with
    // AsInteger: 999999999 is below the limit of 2147483647.
    FValeur->setRange(-999999999, 999999999);
    lier(FValeur, FValeur, "countcode");
    l1->AddItem(QStringLiteral("itmValeur"), FValeur, QStringLiteral("Valeur"));
    // Unlike its neighbours this editor is not bound to a column. FormatChange copies its text to
    // fmtcode, which lets it ignore a blank text rather than erase the format.
    FFormat = new TKvTextEdit;
    FFormat->setObjectName(QStringLiteral("Format"));
    FFormat->setMaxLength(35);
    l1->AddItem(QStringLiteral("itmFormat"), FFormat, QStringLiteral("Format"));
    TLayoutGroup *l2 = compteur->AddLigne(QStringLiteral("grpBoutons"));
    FUniformiser = new QPushButton(QStringLiteral("Uniformiser le code"));
    FUniformiser->setObjectName(QStringLiteral("cxButton2"));
    FUniformiser->setToolTip(QStringLiteral(
        "Uniformiser le code article en utilisant le format sans modifier le numéro d'origine\npour cette "
        "catégorie"));
    // In a dialog, an auto-default button can be triggered by the Enter key. These two buttons
    // start a change to a whole category's article codes, so they need an explicit click.
    FUniformiser->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmUniformiser"), FUniformiser)->SetShowCaption(false);
    FRenumeroter = new QPushButton(QStringLiteral("Renuméroter le code"));
    FRenumeroter->setObjectName(QStringLiteral("cxButton1"));
    FRenumeroter->setToolTip(
        QStringLiteral("Réorganiser le champs code article avec le nouveau format modifié"));
    FRenumeroter->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmRenumeroter"), FRenumeroter)->SetShowCaption(false);

    TLayoutGroup *grpTva = FGroupe->AddGroup(QStringLiteral("grpTva"), QStringLiteral("TVA (%)"));
    TLayoutGroup *lv = grpTva->AddLigne(QStringLiteral("grpTvaVente"));
    FCodeTvaVente = tva(QStringLiteral("Codetvavente"), QStringLiteral("CodetvaventeCATEGORIE"));
    lv->AddItem(QStringLiteral("itmTvaVente"), FCodeTvaVente, QStringLiteral("TVA vente"));
    FTvaVente = taux("tvavente");
    lv->AddItem(QStringLiteral("itmTvaVenteTaux"), FTvaVente)->SetShowCaption(false);
    TLayoutGroup *la = grpTva->AddLigne(QStringLiteral("grpTvaAchat"));
    FCodeTvaAchat = tva(QStringLiteral("CodeTvaAchat"), QStringLiteral("CodeTvaAchatCATEGORIE"));
    la->AddItem(QStringLiteral("itmTvaAchat"), FCodeTvaAchat, QStringLiteral("Tva achat"));
    FTvaAchat = taux("tvaachat");
    la->AddItem(QStringLiteral("itmTvaAchatTaux"), FTvaAchat)->SetShowCaption(false);

    TLayoutGroup *l3 = FGroupe->AddLigne(QStringLiteral("grpIdent"));
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    FFlag->setToolTip(QStringLiteral("Filtre pour des requettes SQL"));
    lier(FFlag, FFlag, "flag");
    l3->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));
    FDefaut = new QCheckBox(QStringLiteral("Catégorie par défaut"));
    FDefaut->setObjectName(QStringLiteral("Default"));
    l3->AddItem(QStringLiteral("itmDefaut"), FDefaut)->SetShowCaption(false);

    // The pointer is kept because CreerComptesDetailles adds its own group inside this one later,
    // from CreateFrame.
    FGrpComptes = FGroupe->AddGroup(QStringLiteral("grpComptes"));
    FGrpComptes->SetShowCaption(false);
    FGrpComptes->SetShowBorder(false);
    FObservation = new Tkv7MruEdit;
    lier(FObservation, FObservation, "observation");
    FGrpComptes->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observ"));
    TLayoutGroup *l4 = FGrpComptes->AddLigne(QStringLiteral("grpCode"));
    FCatArt = new Tkv7MruEdit;
    FCatArt->SetMajuscules(true);
    FCatArt->SetMaxLength(15);
    FCatArt->setToolTip(QStringLiteral("Code de la catégorie article"));
    lier(FCatArt, FCatArt, "catart");
    l4->AddItem(QStringLiteral("itmCatArt"), FCatArt, QStringLiteral("Code"));
    FCpNoComptable = new Tkv7DBPopupEditComptable;
    FCpNoComptable->setMaxLength(20);
    FCpNoComptable->setToolTip(QStringLiteral("Numéro du code comptable associé à cette catégorie"));
    lier(FCpNoComptable, FCpNoComptable, "cpnumero");
    l4->AddItem(QStringLiteral("itmCpNumero"), FCpNoComptable, QStringLiteral("Compta compte"));

    // Sub-categories, edited in place.
    FVue = new TGridTableView(this);
    FVue->setObjectName(QStringLiteral("view"));
    // The two flags are separate: id and codecat_id are hidden and not offered to the user, while
    // OBSERVATION and FLAG start hidden but can be brought back by customising the grid.
    for (const auto &[champ, titre, visible, offert] :
         {std::tuple{"id", "id", false, false}, std::tuple{"codecat_id", "codecat_id", false, false},
          std::tuple{"SOUSCATART", "Code", true, true}, std::tuple{"NOM", "Sous catégorie", true, true},
          std::tuple{"OBSERVATION", "Observation", false, true}, std::tuple{"FLAG", "Ident", false, true}}) {
        TGridColumn *c = FVue->CreateColumn();
        c->SetName(QStringLiteral("view") + QLatin1String(champ));
        c->SetFieldName(QLatin1String(champ));
        c->SetCaption(QString::fromUtf8(titre));
        c->SetVisible(visible);
        c->SetVisibleForCustomization(offert);
        c->SetWidth(180);
    }
    // New sub-categories are appended at the end, not inserted between rows. Rows edited or
    // deleted here stay in the dataset until SauverFiche applies them.
    FVue->OptionsData().Appending = true;
    FVue->OptionsData().Inserting = false;
    FVue->OptionsData().Deleting = true;
    FVue->OptionsData().Editing = true;
    FVue->OptionsView().GroupByBox = false;
    FVue->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    FVue->OptionsSelection().MultiSelect = true;
    FVue->OptionsSelection().CheckBoxIndicator = true;
    FVue->OptionsSelection().ShowCheckBoxesDynamically = true;
    FVue->FindPanel().InfoText = QStringLiteral("Chercher");
    FVue->FilterRow().Visible = true;
    FVue->FilterRow().InfoText = QStringLiteral("Cliquer ici pour appliquer un filtre");
    TGridNavigatorOptions &nav = FVue->Navigator();
    nav.Visible = true;
    for (int b : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12})
        nav.ButtonVisible[b] = false;
    FVue->OptionsChanged();
    FVue->ShowFindPanel();
    FVue->setMinimumHeight(140);
    auto *molette = new TMoletteLignes(FVue);
    // Wheel events of a scroll area arrive at its viewport, so a filter on the table itself would
    // not see them first.
    FVue->Table()->viewport()->installEventFilter(molette);
    FSourceVue = std::make_unique<TGridDataSetSource>(FVue->DataController(), &FSrcSousCat);
    TLayoutItem *itmGrille = FGroupe->AddItem(QStringLiteral("itmGrille"), FVue);
    itmGrille->SetShowCaption(false);
    itmGrille->SetAlignVert(avClient);

    // Defaults are filled from this event so that the Append in Actualiser and the one in the
    // recovery of SauverFiche both get them.
    FCatArticles.AfterInsert = [this](TDataSet *) { NouvelleCategorie(); };
    // Skipped under the guard. SauverFiche holds it while the dataset is posted and applied, so a
    // tick on a new category is still there when it is read after the commit.
    FCatArticles.AfterScroll = [this](TDataSet *) {
        if (!flgDataChg())
            AfficherDefaut();
    };
    FSousCat.BeforePost = [this](TDataSet *) { SousCatAvantPost(); };
    FFormat->OnEditValueChanged = [this](QObject *) { FormatChange(); };
    FUseCompteur->OnEditValueChanged = [this](QObject *) { UseCompteurChange(); };
    // Records that the user typed a counter value. SynchroniserCompteur relies on it, so values
    // shown by the program, which are set under the guard, must not raise it.
    FValeur->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            FValeurModifiee = true;
    };
    auto choixTva = [this](bool AVente, Tkv7ComboGrid *ACombo) {
        // An empty selection, as left by the clear button, becomes an empty identifier. TvaChoisie
        // then clears the category and sets the rate to 0.
        ACombo->Properties().OnSelectRecord = [this, AVente, ACombo](TKv7PgSqlGridView *,
                                                                     const TSelectedRecords &AChoix) {
            if (flgDataChg())
                return;
            try {
                TvaChoisie(AVente, AChoix.empty()
                                       ? TGUID()
                                       : TextToGuidDef(ACombo->KeyFieldValue().toString(), TGUID()));
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        };
    };
    choixTva(true, FCodeTvaVente);
    choixTva(false, FCodeTvaAchat);
    // Wraps an action of the page in a click handler. Exceptions are caught here because they must
    // not travel through Qt's event loop.
    auto bouton = [this](QPushButton *AB, bool (TFrKvFicheCatArticle::*AAction)()) {
        connect(AB, &QPushButton::clicked, this, [this, AAction] {
            try {
                (this->*AAction)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
    };
    bouton(FRenumeroter, &TFrKvFicheCatArticle::Renumeroter);
    bouton(FUniformiser, &TFrKvFicheCatArticle::Uniformiser);
    // Qt emits clicked for a user action but not for setChecked, so AfficherDefaut can update the
    // box without changing the stored default.
    connect(FDefaut, &QCheckBox::clicked, this, [this] {
        try {
            DefautClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

// Safe to call again, since an existing group ends it at once. It needs FGrpComptes from
// Construire, and must run before ChargerComptesDetailles, which gives up when there are no
// editors.
void TFrKvFicheCatArticle::CreerComptesDetailles() {
    if (FGrpComptesDetail)
        return;
    FGrpComptesDetail = FGrpComptes->AddGroup(
        QStringLiteral("grpComptesDetail"),
        QStringLiteral("Comptes comptables détaillés (production / inventaire permanent)"));
    FGrpComptesDetail->SetButtonsVisible(true);
    FGrpComptesDetail->SetExpanded(false);
    for (int i = 0; i < NbComptesDetail; ++i) {
        auto *e = new Tkv7PopupEditComptable;
        e->setObjectName(QLatin1String(ComptesDetail[i].Colonne));
        e->Properties().SetDatabase(GetFactDatabase());
        e->setMaxLength(20);
        e->setToolTip(QString::fromUtf8(ComptesDetail[i].Bulle));
        // These editors are not bound to a dataset, so this flag is the trace of their changes.
        // Without it EnregistrerComptesDetailles would write nothing.
        e->OnEditValueChanged = [this](QObject *) {
            if (!flgDataChg())
                FComptesDetailModifies = true;
        };
        FComptes[size_t(i)] = e;
        FGrpComptesDetail->AddItem(QStringLiteral("itm") + QLatin1String(ComptesDetail[i].Colonne), e,
                                   QString::fromUtf8(ComptesDetail[i].Legende));
    }
}

void TFrKvFicheCatArticle::InitComponent() {
    FCatArticles.SetDatabase(GetFactDatabase());
    // COUNTCODE is computed, not stored: it is the counter of the row's format, or of PR##### when
    // the format is null or blank. The insert and update statements therefore leave it out, and a
    // typed value reaches the counter through SynchroniserCompteur.
    FCatArticles.SetSQL(
        QStringLiteral("SELECT c.id, c.iduser_id, c.NOEUD, c.CATART, c.TYPEX, c.CATEGORIE,"
                       "compteur_lire(COALESCE(NULLIF(TRIM(c.FMTCODE), ''), 'PR#####')) AS COUNTCODE,"
                       "c.FMTCODE, c.OBSERVATION, c.TVAVENTE, c.TVAACHAT, c.FLAG, c.USECOMPTEUR, c.CPNUMERO, "
                       "c.codetvavente_id, "
                       "c.codetvaachat_id FROM CATARTICLE c WHERE c.id = :id"));
    // The key normally comes from Completer, which draws it before the insert; the COALESCE lets
    // the database make one when :id is null.
    FCatArticles.SetSQLInsert(
        QStringLiteral("INSERT INTO catarticle (id, iduser_id, noeud, catart, typex, categorie, fmtcode, "
                       "observation, tvavente, "
                       "tvaachat, flag, usecompteur, cpnumero, codetvavente_id, codetvaachat_id) VALUES "
                       "(COALESCE(:id, uuidv7()), "
                       ":iduser_id, :noeud, :catart, :typex, :categorie, :fmtcode, :observation, :tvavente, "
                       ":tvaachat, :flag, "
                       ":usecompteur, :cpnumero, :codetvavente_id, :codetvaachat_id) RETURNING id"));
    // The user and the node are absent from this list, so later edits do not change who created
    // the category or where.
    FCatArticles.SetSQLUpdate(QStringLiteral(
        "UPDATE catarticle SET catart = :catart, typex = :typex, categorie = :categorie, fmtcode = :fmtcode, "
        "observation = :observation, tvavente = :tvavente, tvaachat = :tvaachat, flag = :flag, "
        "usecompteur = :usecompteur, cpnumero = :cpnumero, codetvavente_id = :codetvavente_id, "
        "codetvaachat_id = :codetvaachat_id, datemodif = CURRENT_TIMESTAMP WHERE (id = :id)"));
    FCatArticles.SetSQLDelete(QStringLiteral("DELETE FROM catarticle WHERE (id = :id)"));
    FSousCat.SetDatabase(GetFactDatabase());
    FSousCat.SetSQL(QStringLiteral("SELECT S.id, S.iduser_id, S.NOEUD, S.codecat_id, S.SOUSCATART, S.NOM, "
                                   "S.OBSERVATION, S.FLAG FROM SOUSCATARTICLE S WHERE S.codecat_id = :id"));
    // No id is sent for a sub-category: the database supplies it and RETURNING brings it back.
    // Until then the id is empty, which is how NouvellesLignes recognises a new row.
    FSousCat.SetSQLInsert(QStringLiteral(
        "INSERT INTO SOUSCATARTICLE (iduser_id, NOEUD, codecat_id, SOUSCATART, NOM, OBSERVATION, FLAG) "
        "VALUES "
        "(:iduser_id, :NOEUD, :codecat_id, :SOUSCATART, :NOM, :OBSERVATION, :FLAG) RETURNING id"));
    FSousCat.SetSQLUpdate(QStringLiteral(
        "UPDATE SOUSCATARTICLE SET codecat_id = :codecat_id, SOUSCATART = :SOUSCATART, NOM = :NOM, "
        "OBSERVATION = :OBSERVATION, FLAG = :FLAG, DATEMODIF = CURRENT_TIMESTAMP WHERE (id = :id)"));
    FSousCat.SetSQLDelete(QStringLiteral("DELETE FROM SOUSCATARTICLE WHERE (id = :id)"));
    for (Tkv7ComboGrid *c : {FCodeTvaVente, FCodeTvaAchat}) {
        c->Properties().SetDatabase(GetFactDatabase());
        c->Properties().SetKvPropStore(kvSt());
        c->Properties().SQL = QStringList{SqlTva};
    }
    FCategorie->SetSql(QStringLiteral(
        "SELECT DISTINCT categorie FROM catarticle WHERE categorie IS NOT NULL ORDER BY categorie"));
    FCatArt->SetSql(
        QStringLiteral("SELECT DISTINCT catart FROM catarticle WHERE typex = :typex AND catart IS NOT NULL "
                       "ORDER BY catart"),
        [this](TKvPgSql &q) {
            // The suggestions depend on the article kind, which is read when the query is prepared
            // through this callback rather than fixed here, before the kind of the loaded category
            // is known.
            q.ParamByName(QStringLiteral("typex"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
        });
    FObservation->SetSql(QStringLiteral(
        "SELECT DISTINCT observation FROM catarticle WHERE observation IS NOT NULL ORDER BY observation"));
    FCpNoComptable->Properties().SetDatabase(GetFactDatabase());
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFrKvFicheCatArticle::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The account editors must exist before Actualiser, because it ends by loading their contents.
    CreerComptesDetailles();
    Actualiser(InfoParams()->Id());
}

QString TFrKvFicheCatArticle::GetTitleNode() {
    return FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("categorie"))->AsString()
                                 : QString();
}

bool TFrKvFicheCatArticle::isEmpty() const {
    // The defaults of a new category are the program's, never the user's.
    return FCatArticles.Active() && FCatArticles.State() == dsInsert && !ModifiedByUser() &&
           FSousCat.ChangeCount() == 0 && !EnCours(FSousCat);
}

void TFrKvFicheCatArticle::Actualiser(const TGUID &AId) {
    {
        // Everything shown below is the program's doing. Without the guard, the handlers would
        // take it for typing, put the row in edit state and mark the counter value as requested.
        const TDataChgGuard g(CompteurDataChg());
        FSousCat.Close();
        FCatArticles.Close();
        FCatArticles.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FCatArticles.Open();
        // Set after each Open, as the field objects are looked up on the opened dataset.
        // SauverFiche repeats it when it reopens the category.
        FCatArticles.FieldByName(QStringLiteral("categorie"))->SetRequired(true);
        FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FSousCat.Open();
        FSousCat.FieldByName(QStringLiteral("NOM"))->SetRequired(true);
        // An empty identifier, or one that no longer finds a row, leads to a new category. Append
        // fires AfterInsert, so NouvelleCategorie has filled the row before the next line reads
        // it.
        if (AId.IsEmpty() || FCatArticles.IsEmpty())
            FCatArticles.Append();
        const int genre = FCatArticles.FieldByName(QStringLiteral("typex"))->AsInteger();
        // The kind stored in the category takes over from the one the page was opened with. A
        // stored kind of 0 leaves the parameter as it was. This has to precede AfficherVisibilite
        // and the title, which read the parameter.
        if (genre > 0)
            InfoParams()->SetTypeX(genre);
        AfficherVisibilite();
        const QString titre =
            TMetadataRegistry::GetInstance()->GetArtTitle(InfoParams()->TypeX().value_or(0));
        FGroupe->SetCaption(titre.isEmpty() ? TitreDefaut : titre);
        AfficherDefaut();
        AfficherModeCompteur();
        AfficherFormat();
        AfficherTva();
        // A new category has an empty id at this point, so its account editors are simply blanked.
        ChargerComptesDetailles(FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid());
    }
    // Cleared once the loading is over: from here on, these marks stand for what the user does to
    // the record now displayed.
    FValeurModifiee = false;
    SetModifiedByUser(false);
}

void TFrKvFicheCatArticle::NouvelleCategorie() {
    // Holds its own guard because the insert can also come from outside Actualiser. Guards may
    // nest, as they do when Actualiser is the caller.
    const TDataChgGuard g(CompteurDataChg());
    const int genre = InfoParams()->TypeX().value_or(0);
    const TGUID utilisateur = InfoUserDossier()->IDUser();
    if (!utilisateur.IsEmpty())
        FCatArticles.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
    // The empty first argument stands for a row that has no node yet, leaving the session's node
    // as the candidate.
    FCatArticles.FieldByName(QStringLiteral("noeud"))
        ->SetAsString(CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
    FCatArticles.FieldByName(QStringLiteral("typex"))->SetAsInteger(genre);
    // The mask of the kind is the first proposal. The resulting format must be known before the
    // counter is read, since the counter is looked up by format.
    const QString format = FormatEffectif(TMetadataRegistry::GetArtCodeMask(genre));
    FCatArticles.FieldByName(QStringLiteral("fmtcode"))->SetAsString(format);
    FCatArticles.FieldByName(QStringLiteral("countcode"))->SetAsInteger(CC::LireCompteur(format));
    FCatArticles.FieldByName(QStringLiteral("usecompteur"))->SetAsBoolean(true);
    // The proposed code is the number of categories of this kind plus one: with 4 on record, the
    // proposal is 5.
    FCatArticles.FieldByName(QStringLiteral("catart"))->SetAsString(QString::number(NombreCategories() + 1));
    // The displays come after the fields because they read them back from the row, or from the box
    // bound to it.
    AfficherFormat();
    AfficherModeCompteur();
    AfficherDefaut();
    AfficherTva();
}

int TFrKvFicheCatArticle::NombreCategories() const {
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT count(*) FROM CATARTICLE WHERE TYPEX = :TYPEX"), true);
    q->ParamByName(QStringLiteral("TYPEX"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
    q->Execute();
    return q->Eof() ? 0 : q->AsInt32(0);
}

QString TFrKvFicheCatArticle::NoeudEffectif() const {
    // Tolerates a closed dataset by passing an empty node, which matters as reading a field needs
    // an open one.
    const QString ligne =
        FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("noeud"))->AsString() : QString();
    return CC::NoeudEffectif(ligne, InfoUserDossier()->noeud());
}

QString TFrKvFicheCatArticle::FormatEffectif(const QString &AProposition) const {
    // Gathers the candidates in the order proposal, format of the row, mask of the kind, and
    // PR##### as last resort. Callers without a proposal thus start from the row itself.
    const QString ligne =
        FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("fmtcode"))->AsString() : QString();
    return CC::FormatEffectif(AProposition, ligne,
                              TMetadataRegistry::GetArtCodeMask(InfoParams()->TypeX().value_or(0)),
                              QStringLiteral("PR#####"));
}

TGUID TFrKvFicheCatArticle::IdDefaut() const {
    // The key does not vary with the article kind, so the same stored default is consulted
    // whatever kind the page shows.
    return CC::LireDefaut(QLatin1String(CleDefaut));
}

void TFrKvFicheCatArticle::SetIdDefaut(const TGUID &AId) {
    CC::EcrireDefaut(QLatin1String(CleDefaut), AId);
}

void TFrKvFicheCatArticle::PasserEnEdition() {
    // A row being inserted must stay in insert state, so Edit is called only when no change is
    // under way. Callers can use this before any field write.
    if (!EnCours(FCatArticles))
        FCatArticles.Edit();
}

void TFrKvFicheCatArticle::TypeXChange() {
    if (!FCatArticles.Active() || !InfoParams()->TypeX().has_value())
        return;
    const int genre = *InfoParams()->TypeX();
    // Setting the same kind again must not open the row for editing or mark the page as modified.
    if (genre == FCatArticles.FieldByName(QStringLiteral("typex"))->AsInteger())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        FCatArticles.FieldByName(QStringLiteral("typex"))->SetAsInteger(genre);
    }
    // The field was written by the program under the guard, so the page is marked explicitly to
    // have the new kind saved.
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------
// What the page shows

void TFrKvFicheCatArticle::AfficherVisibilite() {
    const int genre = InfoParams()->TypeX().value_or(0);
    // A kind may be in both lists or in neither: 8 shows sale and purchase VAT but no
    // sub-categories, 4 shows purchase VAT and the grid, and 11 to 15 show none of the three.
    const bool vente = KindIn(genre, {1, 2, 3, 7, 8, 9, 10, 16});
    const bool achat = KindIn(genre, {2, 3, 4, 5, 6, 8});
    // FindItem's result is used directly, so these names must match the ones given to the items in
    // Construire.
    for (const char *itm : {"itmTvaVente", "itmTvaVenteTaux"})
        LayoutBase()->FindItem(QLatin1String(itm))->SetVisible(vente);
    for (const char *itm : {"itmTvaAchat", "itmTvaAchatTaux"})
        LayoutBase()->FindItem(QLatin1String(itm))->SetVisible(achat);
    LayoutBase()->FindItem(QStringLiteral("itmGrille"))->SetVisible(KindIn(genre, {1, 2, 3, 4}));
}

void TFrKvFicheCatArticle::AfficherModeCompteur() {
    const bool compteur = FUseCompteur->isChecked();
    const QString texte = compteur ? CaptionCompteur : CaptionRecherche;
    FUseCompteur->setText(texte);
    FUseCompteur->setToolTip(texte);
    // The value can be typed only in counter mode. In the other mode a save looks for the last
    // number instead and ignores this editor.
    FValeur->setEnabled(compteur);
}

void TFrKvFicheCatArticle::AfficherDefaut() {
    const TGUID id =
        FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    const QSignalBlocker b(FDefaut);
    // The test for an empty id matters: with no default stored, a new category would otherwise
    // equal the empty default and appear ticked.
    FDefaut->setChecked(!id.IsEmpty() && id == IdDefaut());
}

void TFrKvFicheCatArticle::AfficherFormat() {
    // Takes no guard itself. Its callers hold one, otherwise FormatChange would treat this text as
    // typed and open the row for editing.
    FFormat->SetEditValue(FCatArticles.FieldByName(QStringLiteral("fmtcode"))->AsString());
}

void TFrKvFicheCatArticle::AfficherTva() {
    // The pickers are set from the row here; the guard keeps OnSelectRecord from writing the same
    // choice back through TvaChoisie.
    const TDataChgGuard g(CompteurDataChg());
    for (const auto &[combo, champ] :
         {std::pair{FCodeTvaVente, "codetvavente_id"}, std::pair{FCodeTvaAchat, "codetvaachat_id"}}) {
        const TGUID tva = FCatArticles.FieldByName(QLatin1String(champ))->AsGuid();
        if (tva.IsEmpty())
            combo->Clear();
        else
            combo->SetKeyFieldValue(GUIDToString(tva));
    }
}

// ---------------------------------------------------------------------------------------------
// What the user does

void TFrKvFicheCatArticle::FormatChange() {
    if (flgDataChg() || !FCatArticles.Active())
        return;
    const QString format = FFormat->text().trimmed();
    if (format.isEmpty())
        return; // a blank format keeps the one before
    // Writing countcode below also changes the bound value editor. Under the guard this is not
    // mistaken for a value asked for by the user, which a save would then impose on the counter.
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    FCatArticles.FieldByName(QStringLiteral("fmtcode"))->SetAsString(format);
    // Each format has its own counter, so a new format brings a new current value. The typed text
    // is the first proposal; FormatEffectif keeps the fallbacks if it cannot be used.
    FCatArticles.FieldByName(QStringLiteral("countcode"))
        ->SetAsInteger(CC::LireCompteur(FormatEffectif(format)));
}

void TFrKvFicheCatArticle::UseCompteurChange() {
    if (flgDataChg())
        return;
    AfficherModeCompteur();
    // Leaving counter mode replaces a number that may have been typed with the counter's present
    // value. Returning to counter mode only changes the caption and enables the editor.
    if (!FUseCompteur->isChecked() && FCatArticles.Active()) {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        FCatArticles.FieldByName(QStringLiteral("countcode"))
            ->SetAsInteger(CC::LireCompteur(FormatEffectif()));
    }
}

void TFrKvFicheCatArticle::TvaChoisie(bool AVente, const TGUID &ACategorieTva) {
    if (!FCatArticles.Active())
        return;
    // Stays 0 when the choice was cleared or the VAT category is no longer found.
    double taux = 0;
    if (!ACategorieTva.IsEmpty()) {
        // The rate is read before the row is put in edit state, so a failing query leaves the
        // category untouched.
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT TVA FROM cattva WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACategorieTva);
        q->Execute();
        if (!q->Eof())
            taux = q->AsFloat64(0);
    }
    {
        const TDataChgGuard g(CompteurDataChg());
        // Category and rate are written together, on the sale or the purchase side according to
        // AVente, so that the two stay consistent.
        PasserEnEdition();
        TField *code = FCatArticles.FieldByName(AVente ? QStringLiteral("codetvavente_id")
                                                       : QStringLiteral("codetvaachat_id"));
        if (ACategorieTva.IsEmpty())
            code->Clear();
        else
            code->SetAsGuid(ACategorieTva);
        FCatArticles.FieldByName(AVente ? QStringLiteral("tvavente") : QStringLiteral("tvaachat"))
            ->SetAsFloat(taux);
    }
    // Called outside the guarded block, since the choice came from the user even though the fields
    // were written by the program.
    SetModifiedByUser(true);
}

void TFrKvFicheCatArticle::DefautClick() {
    if (flgDataChg() || !FCatArticles.Active())
        return;
    const TGUID id = FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid();
    if (id.IsEmpty())
        return; // a new category becomes the default when it is first saved
    // Takes effect at once, without waiting for a save. Unticking erases the stored default only
    // if it is this category, so another category's default is not lost.
    if (FDefaut->isChecked())
        SetIdDefaut(id);
    else if (IdDefaut() == id)
        SetIdDefaut(TGUID::Empty());
}

void TFrKvFicheCatArticle::SousCatAvantPost() {
    const TGUID utilisateur = InfoUserDossier()->IDUser();
    // User and node are filled only when blank, so editing an existing sub-category keeps its
    // original owner and place.
    if (FSousCat.FieldByName(QStringLiteral("iduser_id"))->AsGuid().IsEmpty() && !utilisateur.IsEmpty())
        FSousCat.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
    if (FSousCat.FieldByName(QStringLiteral("NOEUD"))->AsString().trimmed().isEmpty())
        FSousCat.FieldByName(QStringLiteral("NOEUD"))->SetAsString(NoeudEffectif());
    const TGUID categorie =
        FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    // A new category has no key yet. Its sub-categories are then posted without a parent, and
    // SauverFiche gives them one once the category is applied.
    if (!categorie.IsEmpty())
        FSousCat.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(categorie);
}

// ---------------------------------------------------------------------------------------------
// Detailed accounts

void TFrKvFicheCatArticle::ChargerComptesDetailles(const TGUID &AId) {
    const TDataChgGuard g(CompteurDataChg());
    // Blanked first, because a category without a row in catarticle_compta returns early and would
    // otherwise keep showing the accounts of the previous one.
    for (Tkv7PopupEditComptable *e : FComptes)
        if (e)
            e->SetEditValue(QString());
    FComptesDetailModifies = false;
    // The first editor stands for all of them: CreerComptesDetailles creates them together, so a
    // null here means that none exists yet.
    if (AId.IsEmpty() || !FComptes[0])
        return;
    // Columns are read back by position and must follow the order of ComptesDetail. COALESCE turns
    // a null account into the empty text the editors expect.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT COALESCE(cp_stock, ''), COALESCE(cp_achat, ''), COALESCE(cp_vente, ''),"
                       "COALESCE(cp_variation, ''), COALESCE(cp_consommation, '') "
                       "FROM catarticle_compta WHERE catarticle_id = :catarticle_id"),
        true);
    q->ParamByName(QStringLiteral("catarticle_id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        return;
    for (int i = 0; i < NbComptesDetail; ++i)
        FComptes[size_t(i)]->SetEditValue(q->AsString(i));
}

void TFrKvFicheCatArticle::EnregistrerComptesDetailles(const TGUID &AId) {
    // Without a category key there is nothing to attach the accounts to, and untouched accounts
    // need no write. The flag is not cleared here but after the commit, so a failed save tries
    // them again.
    if (AId.IsEmpty() || !FComptesDetailModifies)
        return;
    QStringList colonnes, valeurs, maj;
    for (const TCompteDetail &c : ComptesDetail) {
        const QString nom = QLatin1String(c.Colonne);
        colonnes << nom;
        // A blank account is stored as null. For cp_stock this line yields
        // NULLIF(btrim(CAST(:cp_stock AS text)), '') and the next one cp_stock =
        // EXCLUDED.cp_stock.
        valeurs << QStringLiteral("NULLIF(btrim(CAST(:%1 AS text)), '')").arg(nom);
        maj << QStringLiteral("%1 = EXCLUDED.%1").arg(nom);
    }
    // One statement covers both cases, as a category may or may not have its accounts row already.
    // All the account columns are written even if a single one changed. Only names from the fixed
    // table enter the text; the typed accounts go through parameters.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO catarticle_compta (catarticle_id, %1) VALUES (:catarticle_id, %2) "
                       "ON CONFLICT (catarticle_id) DO UPDATE SET %3, datemodif = CURRENT_TIMESTAMP")
            .arg(colonnes.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")),
                 maj.join(QStringLiteral(", "))),
        true);
    q->ParamByName(QStringLiteral("catarticle_id"))->SetAsGuid(AId);
    for (int i = 0; i < NbComptesDetail; ++i)
        q->ParamByName(QLatin1String(ComptesDetail[i].Colonne))
            ->SetAsString(FComptes[size_t(i)]->text().trimmed());
    q->Execute();
}

// ---------------------------------------------------------------------------------------------
// Saving

void TFrKvFicheCatArticle::SynchroniserCompteur(int AValeur) {
    if (!FCatArticles.Active())
        return;
    // The format is taken from the saved row, so the counter touched is the one that the category
    // will use from now on.
    const QString format = FormatEffectif();
    if (FCatArticles.FieldByName(QStringLiteral("usecompteur"))->AsBoolean()) {
        // The counter is set only when the user asked for a value: writing back the value read
        // at opening would take back the numbers drawn since and repeat codes.
        if (FValeurModifiee)
            CC::FixerCompteur(format, AValeur);
        return;
    }
    // Without the counter mode, the value typed is not used: the counter is brought in line with
    // the article codes of this category, which therefore needs its key.
    const TGUID id = FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid();
    if (!id.IsEmpty())
        CC::SynchroniserCodes(CC::TCodesCategorie::Articles, format, id);
}

bool TFrKvFicheCatArticle::ModificationsEnCours() const {
    // Looks at posted changes still to be applied as well as at rows still being typed. The
    // detailed accounts are tracked by their own flag, which SauverFiche tests beside this.
    return ModifiedByUser() || FCatArticles.ChangeCount() > 0 || FSousCat.ChangeCount() > 0 ||
           EnCours(FCatArticles) || EnCours(FSousCat);
}

void TFrKvFicheCatArticle::Completer() {
    // Comes first so that what is still in the editors reaches the record before blank fields are
    // looked for. The row must be in edit or insert state, as the caller checks.
    FCatArticles.UpdateRecord();
    CC::ViderNomBlanc(FCatArticles.FieldByName(QStringLiteral("categorie")));
    if (FCatArticles.State() == dsInsert &&
        FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty()) {
        // The key is drawn before the insert and also put in the :id parameter, so that reading
        // the row again finds the new category. An id already present is kept.
        const TGUID cle = CC::NouvelleCle();
        FCatArticles.FieldByName(QStringLiteral("id"))->SetAsGuid(cle);
        FCatArticles.ParamByName(QStringLiteral("id"))->SetAsGuid(cle);
    }
    const TGUID utilisateur = InfoUserDossier()->IDUser();
    if (FCatArticles.FieldByName(QStringLiteral("iduser_id"))->AsGuid().IsEmpty() && !utilisateur.IsEmpty())
        FCatArticles.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
    if (FCatArticles.FieldByName(QStringLiteral("noeud"))->AsString().trimmed().isEmpty())
        FCatArticles.FieldByName(QStringLiteral("noeud"))->SetAsString(NoeudEffectif());
    // A blank format is replaced before the row is written, since the counter is looked up by it.
    if (FCatArticles.FieldByName(QStringLiteral("fmtcode"))->AsString().trimmed().isEmpty())
        FCatArticles.FieldByName(QStringLiteral("fmtcode"))->SetAsString(FormatEffectif());
    if (FCatArticles.FieldByName(QStringLiteral("catart"))->AsString().trimmed().isEmpty())
        FCatArticles.FieldByName(QStringLiteral("catart"))
            ->SetAsString(QString::number(NombreCategories() + 1));
}

bool TFrKvFicheCatArticle::NouvellesLignes() const {
    // A row still being inserted answers the question at once, without a scan.
    if (FCatArticles.State() == dsInsert || FSousCat.State() == dsInsert)
        return true;
    bool nouvelle = false;
    // ScanRecords is not a const operation, but the callback only reads the id, so no record is
    // changed.
    auto &sousCat = const_cast<TKvPgDataSet &>(FSousCat);
    if (sousCat.Active())
        sousCat.ScanRecords([&] {
            // The database assigns the id of a sub-category when it is inserted, so an empty one
            // means a row added since and not yet saved.
            if (sousCat.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty())
                nouvelle = true;
        });
    return nouvelle;
}

bool TFrKvFicheCatArticle::SauverFiche() {
    // False is returned when there was nothing to save as well as after a failure; flgError tells
    // a failure apart.
    if (isEmpty()) {
        {
            const TDataChgGuard g(CompteurDataChg());
            FCatArticles.Cancel();
            FSousCat.CancelUpdates();
        }
        SetModifiedByUser(false);
        return false;
    }
    // The accounts need their own test, as they belong to neither dataset and leave no change
    // count behind.
    if (!ModificationsEnCours() && !FComptesDetailModifies)
        return false;
    // A new row names the user who made it: without a user the session cannot say who did.
    if (InfoUserDossier()->IDUser().IsEmpty() && NouvellesLignes()) {
        FInfo->flgError = true;
        Prompts::ShowError(QStringLiteral("Enregistrement impossible : aucun utilisateur n'est associé à la "
                                          "session."));
        return false;
    }
    // Kept because the identifier in the parameters is replaced inside the transaction, and must
    // come back if that transaction fails.
    const TGUID idAvant = InfoParams()->Id();
    // Read now, as posting the row below ends the insert state. The recovery uses it to choose
    // between Append and Edit.
    const bool nouvelle = FCatArticles.State() == dsInsert;
    std::optional<TLigneSauvee> ligne;
    bool applique = false;
    try {
        // Lives until the end of the try block. On an exception it is released before the handlers
        // run, which is why the recovery steps take guards of their own.
        const TDataChgGuard g(CompteurDataChg());
        // Missing fields must be filled while the row is still open, so before CheckBrowseMode
        // closes the edit.
        if (EnCours(FCatArticles))
            Completer();
        FCatArticles.CheckBrowseMode();
        // Sub-categories are checked (a name each) before anything is written.
        if (EnCours(FSousCat))
            CC::ViderNomBlanc(FSousCat.FieldByName(QStringLiteral("NOM")));
        FSousCat.CheckBrowseMode();
        // Covers the rows posted earlier as well as the one just closed. A failure here comes
        // before the copy of the row is taken, so neither recovery step runs and the datasets stay
        // as they are.
        bool sansNom = false;
        if (FSousCat.Active())
            FSousCat.ScanRecords([&] {
                if (FSousCat.FieldByName(QStringLiteral("NOM"))->AsString().trimmed().isEmpty())
                    sansNom = true;
            });
        if (sansNom)
            throw Exception(QStringLiteral("Le champ 'NOM' doit avoir une valeur."));
        // Taken after completion and posting, so it includes the defaults added by Completer, and
        // before ApplyUpdates, which may replace values with those read back.
        ligne = TLigneSauvee::De(FCatArticles);
        // The value typed, before the row is read back with the counter as it stands.
        const int valeur = FCatArticles.FieldByName(QStringLiteral("countcode"))->AsInteger();
        // Opened only after the checks. If an exception leaves the block before Commit, this
        // object is destroyed first and the handlers then work with the transaction already ended.
        TKvPgTransaction tr(*GetFactDatabase());
        if (FCatArticles.ChangeCount() > 0) {
            // The category goes first because the counter, the accounts and the sub-categories all
            // need its id.
            FCatArticles.ApplyUpdates();
            applique = true;
        }
        const TGUID id = FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid();
        if (!id.IsEmpty()) {
            InfoParams()->SetId(id);
            // The sub-categories are read back under their category.
            FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            SynchroniserCompteur(valeur);
            EnregistrerComptesDetailles(id);
            // Set even if the category row itself did not change: a save may concern just the
            // counter, the accounts or the sub-categories.
            applique = true;
            const QString noeud = NoeudEffectif();
            const TGUID utilisateur = InfoUserDossier()->IDUser();
            if (FSousCat.RecordCount() > 0)
                FSousCat.ScanRecords(true, [&] {
                    if (FSousCat.FieldByName(QStringLiteral("codecat_id"))->AsGuid() != id)
                        FSousCat.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(id);
                    if (FSousCat.FieldByName(QStringLiteral("iduser_id"))->AsGuid().IsEmpty())
                        FSousCat.FieldByName(QStringLiteral("iduser_id"))->SetAsGuid(utilisateur);
                    if (FSousCat.FieldByName(QStringLiteral("NOEUD"))->AsString().trimmed().isEmpty())
                        FSousCat.FieldByName(QStringLiteral("NOEUD"))->SetAsString(noeud);
                });
        }
        // Tested after the scan, since the scan itself may have added changes.
        if (FSousCat.ChangeCount() > 0) {
            FSousCat.ApplyUpdates();
            applique = true;
        }
        tr.Commit();
    } catch (const EAbort &) {
        // An abort ends the save without a message; the flag is what tells the caller that it did
        // not go through.
        FInfo->flgError = true;
        return false;
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        // Nothing was written. The datasets kept what the user had entered, still to save, when
        // the transaction was rolled back; the page only goes back to the record it showed.
        if (FCatArticles.ChangeCount() > 0 && InfoParams()->Id() != idAvant)
            JournaliserEchec(QStringLiteral("TFrKvFicheCatArticle.SauverFiche"), [&] {
                const TDataChgGuard g(CompteurDataChg());
                InfoParams()->SetId(idAvant);
                FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(idAvant);
            });
        // Otherwise the page shows again what the user had entered.
        if (ligne && FCatArticles.ChangeCount() == 0)
            JournaliserEchec(QStringLiteral("TFrKvFicheCatArticle.SauverFiche"), [&] {
                // The parameters go back to the earlier identifier before the reopening, so that
                // the row read is the one shown before the save and not the one that was never
                // committed.
                const TDataChgGuard g(CompteurDataChg());
                InfoParams()->SetId(idAvant);
                FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(idAvant);
                FCatArticles.Close();
                FCatArticles.ParamByName(QStringLiteral("id"))->SetAsGuid(idAvant);
                FCatArticles.Open();
                FCatArticles.FieldByName(QStringLiteral("categorie"))->SetRequired(true);
                // A new category has no stored row to edit, so it is inserted again. Its id stays
                // empty, and Completer draws another key at the next attempt.
                if (nouvelle || FCatArticles.IsEmpty())
                    FCatArticles.Append();
                else
                    FCatArticles.Edit();
                // Runs after Append so that the user's values replace the defaults just filled by
                // NouvelleCategorie.
                ligne->Remettre(FCatArticles);
            });
        // The entry is still unsaved, so the page must go on asking for a save. FValeurModifiee
        // and the accounts flag are also still set, and the next attempt takes them up.
        SetModifiedByUser(true);
        ShowError(e, QStringLiteral("TFrKvFicheCatArticle.SauverFiche"));
        return false;
    }
    // Done after the commit, so the default cannot point to a category that was rolled back. It is
    // here that a category ticked while still new becomes the default.
    const TGUID id = FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid();
    if (!id.IsEmpty() && FDefaut->isChecked())
        SetIdDefaut(id);
    FComptesDetailModifies = false;
    // Reads everything again, which shows the counter as it now stands and clears the mark on its
    // value, so that the next save does not set it a second time.
    if (!id.IsEmpty())
        Actualiser(id);
    SetModifiedByUser(false);
    return applique;
}

bool TFrKvFicheCatArticle::Recoder(const QString &ASql) {
    // Collects what the shared recoding routine needs. The callbacks capture this page and the
    // structure is local to the call, which gives the answer back to the button.
    CC::TRecodage r;
    r.LectureSeule = Getreadonly();
    r.ModificationsEnCours = [this] { return ModificationsEnCours(); };
    r.Sauver = [this] { return SauverFiche(); };
    // A function rather than a value, because a new category receives its id only when it is saved
    // through Sauver.
    r.Categorie = [this] {
        return FCatArticles.Active() ? FCatArticles.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    };
    r.Question = QuestionRecodage;
    r.Sql = ASql;
    // Must match the :CATART parameter in both statements below. Despite its name it receives the
    // id of the category, not the catart code.
    r.ParamCategorie = QStringLiteral("CATART");
    r.Actualiser = [this](const TGUID &AId) { Actualiser(AId); };
    return CC::Recoder(r);
}

bool TFrKvFicheCatArticle::Renumeroter() {
    // The work is done by a database function that takes the category. This method adds nothing
    // but the statement, and Uniformiser differs from it in that alone.
    return Recoder(QStringLiteral("SELECT RECALCULCODEARTICLE(:CATART)"));
}

bool TFrKvFicheCatArticle::Uniformiser() {
    return Recoder(QStringLiteral("SELECT AJUSTCODEART(:CATART)"));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheCatArticle::TFoKvFicheCatArticle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Catégorie des articles "));
    resize(1000, 640);
    SetFormStyle(fsNormal);
}

TFoKvFicheCatArticle::~TFoKvFicheCatArticle() = default;

TFrBaseFicheClass TFoKvFicheCatArticle::GetFrameClass(const TCustomInfoParams *) {
    // Ties the window to its page class; the parameters do not influence the choice.
    return FrameClassOf<TFrKvFicheCatArticle>();
}

void TFoKvFicheCatArticle::Loaded() {
    // The base part comes first, as the page returned by FicheFrame is needed for the layout.
    // DisposerFenetreCategories then fills FDisposition, whose buttons are used right after.
    TFoBase::Loaded();
    // The grid lists the categories the page holds (the one shown and those added since).
    DisposerFenetreCategories(*this, FicheFrame()->Source(),
                              {{"categorie", "Catégorie", true},
                               {"observation", "Observation", false},
                               {"tvaachat", "Tva achat", false},
                               {"tvavente", "Tva vente", false},
                               {"flag", "Ident", false}},
                              false, QString(), FDisposition);
    FDisposition.Ajouter->setToolTip(QStringLiteral("Ajouter une nouvelle catégorie des articles"));
    FDisposition.Supprimer->setToolTip(QStringLiteral("Supprimer cette catégorie des articles"));
    // Adding and deleting are left to the page. As in the page's own buttons, exceptions stop here
    // instead of crossing the event loop.
    connect(FDisposition.Ajouter, &QPushButton::clicked, this, [this] {
        try {
            FicheFrame()->AjouterFiche();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FDisposition.Supprimer, &QPushButton::clicked, this, [this] {
        try {
            FicheFrame()->SupprimerFiche();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

namespace {
// Declares the page and its window to the application through a file-level object, so no other
// code here has to name them.
const TInscription gInscription([] {
    // The page answers for article kinds 1 to 16. A kind outside this list would need adding here,
    // and in AfficherVisibilite if it is to show VAT or sub-categories.
    InscrirePage(PageClasseOf<TFrKvFicheCatArticle>(), TSD_ARTICLE,
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    InscrireFenetre("{5CC5219E-8F0C-417C-A93E-6778A94C9EED}", FormeClasseOf<TFoKvFicheCatArticle>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
