/*
 * Edits one row of racdocuments, a document shortcut, through the dataset FRaccDoc. The
 * constructor builds the controls and handlers, InitComponent supplies the database and SQL, and
 * CreateFrame installs the hooks of the third-party list before loading. The name, description and
 * switches are bound to the dataset through FSrc; the three pickers, the hot key and the colour
 * are not, so Actualiser copies them from the record and their handlers write them back.
 * InfoParams()->TypeX() holds the third-party family of the chosen category, which filters the
 * third-party list. While a TDataChgGuard is alive the handlers return at once, so values set by
 * code do not count as user edits.
 */
#include "settings/FicheRaccDoc.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/HotKeyEdit.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QPushButton>

namespace {

// The third-party family of a category's kind: the one of the kind's own row of typeoperdoc when
// it names one, else that of the kind's most specific family naming one (a family other than the
// general 100 when it has one): a kind's own row may carry none, nor may a family of kinds.
QString FamilleTiersRacc(const char *ATyd, const char *ACategorie) {
    // The arguments are table aliases pasted into the SQL, not values. NULLIF turns a 0 in the
    // kind's own row into NULL, so COALESCE moves on to the families, and ends at 0 when none
    // names one. False sorts before true, so "fam.typeoper = 100" puts the general family last:
    // with family 100 naming 2 and family 130 naming 5, the result is 5.
    return QStringLiteral(
               "COALESCE(NULLIF(%1.typeopercli, 0), (SELECT fam.typeopercli FROM typeoperdoc fam WHERE "
               "fam.typex = %2.typex AND fam.typeoper BETWEEN 100 AND 199 AND fam.typeopercli <> 0 ORDER BY "
               "fam.typeoper = 100, fam.typeoper LIMIT 1), 0)")
        .arg(QLatin1String(ATyd), QLatin1String(ACategorie));
}

// The documents of this kind are the models of the shortcuts.
constexpr int kTypeModele = 23;

// One column of a picker's list. A hidden column still has a use: TYPECLI is not shown, yet the
// category handler looks it up by field name.
struct TColonneRacc {
    const char *Nom;
    const char *Titre;
    bool Visible;
    TGridAlign Alignement = TGridAlign::Left;
};

// Builds a picker whose key is the id of the row and whose text is the field AChamp. AEffacer
// decides whether the user can empty the choice. The widget is returned without a parent, and
// Construire then places it in the layout.
Tkv7ComboGrid *ComboRacc(const char *ANom, const char *AChamp, const char *AStockage,
                         std::initializer_list<TColonneRacc> AColonnes, bool AEffacer) {
    auto *c = new Tkv7ComboGrid;
    c->setObjectName(QLatin1String(ANom));
    Tkv7CustomComboGridProperties &p = c->Properties();
    p.KeyField = QStringLiteral("id");
    p.EditField = QLatin1String(AChamp);
    p.StoringName = QLatin1String(AStockage);
    p.SetButtonClear(AEffacer);
    p.SetButtonAddElem(false);
    for (const TColonneRacc &col : AColonnes) {
        TGridColItem &g = p.GridCols.Add();
        g.Name = QLatin1String(col.Nom);
        // Titles hold accented letters, such as "N° Pièce", and so are decoded as UTF-8; the
        // column names are plain ASCII, for which Latin-1 is enough.
        g.Title = QString::fromUtf8(col.Titre);
        g.Visible = col.Visible;
        g.Alignment = col.Alignement;
    }
    return c;
}

// The key of a picker's choice: the empty GUID when nothing was chosen (the clear button).
TGUID CleChoisie(Tkv7ComboGrid *ACombo, const TSelectedRecords &AChoisis) {
    // The selection is tested first, so the combo's key is not consulted when no record was
    // chosen. Text that is no GUID also gives the empty GUID.
    return AChoisis.empty() ? TGUID() : TextToGuidDef(ACombo->KeyFieldValue().toString(), TGUID());
}

} // namespace

// No query is set at this point: Construire only makes widgets and handlers, and the database
// arrives in InitComponent.
TFrKvFicheRaccDoc::TFrKvFicheRaccDoc(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheRaccDocInfoParams>()), FSrc(&FRaccDoc) {
    FRaccDoc.SetName(QStringLiteral("RaccDoc"));
    FRaccDoc.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheRaccDoc::~TFrKvFicheRaccDoc() = default;

void TFrKvFicheRaccDoc::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *fiche =
        root->AddGroup(QStringLiteral("grpRaccDoc"), QStringLiteral("Fiche raccourcis documents"));

    FNom = new Tkv7MruEdit;
    FNom->setObjectName(QStringLiteral("Nom"));
    FNom->SetMajuscules(true);
    FNom->SetMaxLength(60);
    FNom->setToolTip(QStringLiteral("Nom du raccourcis"));
    FNom->SetDataBinding(&FSrc, QStringLiteral("NOM"));
    fiche->AddItem(QStringLiteral("itmNom"), FNom, QStringLiteral("Nom"));
    FHint = new TKvTextEdit;
    FHint->setObjectName(QStringLiteral("Hint"));
    FHint->setMaxLength(255);
    FHint->setToolTip(QStringLiteral("Description du raccourcis"));
    FHint->SetDataBinding(&FSrc, QStringLiteral("HINT"));
    fiche->AddItem(QStringLiteral("itmHint"), FHint, QStringLiteral("Description"));

    // The category has no clear button: it can be replaced but not emptied, which agrees with
    // CategorieChoisie ignoring an empty key. The third party and the model below can both be
    // cleared.
    FCategorie = ComboRacc(
        "Categorie", "CATEGORIE", "CATEGORIECATEGORIE",
        {{"CATEGORIE", "Catégories", true}, {"TYPEDOC", "Type", true}, {"TYPECLI", "TypeCli", false}}, false);
    FCategorie->setToolTip(QStringLiteral("Catégorie des documents"));
    FCategorie->SetTextHint(QStringLiteral("Choisir un document"));
    fiche->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Document"));
    FCodeCli = ComboRacc("CodeCli", "RAISONSOCIALE", "CODECLIRAISONSOCIALE",
                         {{"CODECLIENT", "Code", true},
                          {"RAISONSOCIALE", "Raison sociale", true},
                          {"ADRESSE", "Adresse", false}},
                         true);
    FCodeCli->setToolTip(QStringLiteral("Choisir un tiers"));
    FCodeCli->SetTextHint(QStringLiteral("Choisir un tiers"));
    fiche->AddItem(QStringLiteral("itmCodeCli"), FCodeCli, QStringLiteral("Tiers"));

    TLayoutGroup *modele = fiche->AddLigne(QStringLiteral("grpModele"));
    FCodefact = ComboRacc("Codefact", "NUMFACT", "CODEFACTNUMFACT",
                          {{"id", "Code", false},
                           {"DATEFACT", "Date", true},
                           {"NUMFACT", "N° Pièce", true},
                           {"DESIGNATION", "Désignation", true},
                           {"TTC", "TTC", true, TGridAlign::Right}},
                          true);
    FCodefact->setToolTip(QStringLiteral("Choisir un modèle du document"));
    FCodefact->SetTextHint(QStringLiteral("Choisir un modèle"));
    modele->AddItem(QStringLiteral("itmCodefact"), FCodefact, QStringLiteral("Modèle document"))
        ->SetAlignHorz(ahClient);
    FAddTemplate = new QPushButton(QStringLiteral("Ajouter"));
    FAddTemplate->setObjectName(QStringLiteral("btAddTemplate"));
    // In a dialog, an auto-default button can be pressed by Enter typed in another field; this
    // keeps Enter from opening the document list.
    FAddTemplate->setAutoDefault(false);
    modele->AddItem(QStringLiteral("itmAddTemplate"), FAddTemplate)->SetShowCaption(false);

    // The hot key and the colour have no data binding. A new control of this sort needs both a
    // line in Actualiser to show its value and a handler to store it.
    FHotKey = new TKvHotKeyEdit;
    FHotKey->setObjectName(QStringLiteral("HotKey"));
    fiche->AddItem(QStringLiteral("itmHotKey"), FHotKey, QStringLiteral("HotKey"));
    FCouleur = new TKvColorComboBox;
    FCouleur->setObjectName(QStringLiteral("Couleur"));
    fiche->AddItem(QStringLiteral("itmCouleur"), FCouleur, QStringLiteral("Couleur"));

    // Makes a switch bound to its field and stores it in the member passed by reference. The text
    // is on the check box itself, so the layout item hides its own caption. The lambda captures
    // locals by reference and must not outlive Construire.
    auto bascule = [&](TKvCheckBox *&AB, const char *ANom, const char *AChamp, const char *ACaption) {
        AB = new TKvCheckBox;
        AB->setObjectName(QLatin1String(ANom));
        AB->setText(QString::fromUtf8(ACaption));
        AB->SetDataBinding(&FSrc, QLatin1String(AChamp));
        fiche->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AB)->SetShowCaption(false);
    };
    bascule(FCodeBarres, "FlgCodeBarres", "FLGCODEBARRES", "Activer le document par code à barres");
    bascule(FCaisse, "DocCaissier", "FLGCAISSIER", "Caisse");
    bascule(FDemarrage, "Derrage", "FLGDEMARRAGE", "Démarrage");

    FEditModele = new QPushButton(QStringLiteral("Editer la liste des modèles"));
    FEditModele->setObjectName(QStringLiteral("btEditModele"));
    FEditModele->setAutoDefault(false);
    root->AddItem(QStringLiteral("itmEditModele"), FEditModele)->SetShowCaption(false);

    // Runs a handler's action and passes any std::exception to ErrorSink, because Qt does not
    // support exceptions leaving a slot or event handler. It captures nothing, so the handlers can
    // keep copies of it after Construire has returned.
    auto garde = [](auto &&AAction) {
        try {
            AAction();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    FCategorie->Properties().OnSelectRecord = [this, garde](TKv7PgSqlGridView *AView,
                                                            const TSelectedRecords &AChoisis) {
        if (AChoisis.empty())
            return;
        int typeCli = 0;
        // Finds the family by field name rather than by position, so reordering the columns does
        // no harm. It is read from the first selected record and stays 0 when there is no view or
        // no such column.
        for (int i = 0; AView && i < AView->ColumnCount(); ++i)
            if (AView->NomChampColonne(AView->Columns(i))
                    .compare(QLatin1String("typecli"), Qt::CaseInsensitive) == 0)
                typeCli =
                    AView->DataController()->Value(AChoisis.front(), AView->Columns(i)->Index()).toInt();
        garde([&] { CategorieChoisie(CleChoisie(FCategorie, AChoisis), typeCli); });
    };
    FCodeCli->Properties().OnSelectRecord = [this, garde](TKv7PgSqlGridView *,
                                                          const TSelectedRecords &AChoisis) {
        garde([&] { TiersChoisi(CleChoisie(FCodeCli, AChoisis)); });
    };
    FCodefact->Properties().OnSelectRecord = [this, garde](TKv7PgSqlGridView *,
                                                           const TSelectedRecords &AChoisis) {
        garde([&] { ModeleChoisi(CleChoisie(FCodefact, AChoisis)); });
    };
    // A new shortcut starts with every switch off and no key, as the table's defaults.
    FRaccDoc.AfterInsert = [this](TDataSet *) {
        // Append in Actualiser triggers this; the guard keeps the defaults from being taken for
        // changes by the user.
        const TDataChgGuard g(CompteurDataChg());
        for (const char *champ : {"FLGCODEBARRES", "FLGCAISSIER", "FLGDEMARRAGE"})
            FRaccDoc.FieldByName(QLatin1String(champ))->SetAsBoolean(false);
        FRaccDoc.FieldByName(QStringLiteral("HOTKEY"))->SetAsInteger(0);
    };
    FHotKey->OnChange = [this, garde] { garde([this] { HotKeyChange(); }); };
    FCouleur->OnChange = [this, garde] { garde([this] { CouleurChange(); }); };
    connect(FEditModele, &QPushButton::clicked, this,
            [this, garde] { garde([this] { btEditModeleClick(); }); });
    connect(FAddTemplate, &QPushButton::clicked, this,
            [this, garde] { garde([this] { btAddTemplateClick(); }); });
}

void TFrKvFicheRaccDoc::InitComponent() {
    FRaccDoc.SetDatabase(GetFactDatabase());
    // The kind's own row of typeoperdoc gives the third-party family: a left join, so that a
    // shortcut whose kind has no such row still opens with its own data (an inner join would open
    // it as a new record, which a save would duplicate).
    FRaccDoc.SetSQL(
        QStringLiteral(
            "SELECT r.id, r.nom, r.codecli_id, r.catfact_id, r.codefact_id, r.flgcodebarres, r.hint, "
            "r.couleur, "
            "r.hotkey, r.flgcaissier, r.flgdemarrage, %1 AS typeopercli\r\nFROM racdocuments r\r\nLEFT JOIN "
            "catfacture c ON c.id = r.catfact_id\r\nLEFT JOIN typeoperdoc tyd ON tyd.typeoper = c.typex AND "
            "tyd.typex = c.typex\r\nWHERE r.id = :id\r\n")
            .arg(FamilleTiersRacc("tyd", "c")));
    // The id is not among the inserted columns: it comes back through RETURNING. iduser_id is
    // written here only, and the update leaves it as it is.
    FRaccDoc.SetSQLInsert(QStringLiteral(
        "INSERT INTO racdocuments (iduser_id, nom, codecli_id, catfact_id, codefact_id, flgcodebarres, hint, "
        "couleur, hotkey, flgcaissier, flgdemarrage)\r\nVALUES (COALESCE(public.get_current_user_id(), "
        "'00000000-0000-0000-0000-000000000000'::UUID), :nom, :codecli_id, :catfact_id, :codefact_id, "
        ":flgcodebarres, :hint, :couleur, :hotkey, :flgcaissier, :flgdemarrage)\r\nRETURNING id\r\n"));
    // An editable column has to appear in the select, the insert and this update alike.
    // typeopercli is computed by the select and therefore belongs in neither write.
    FRaccDoc.SetSQLUpdate(QStringLiteral(
        "UPDATE racdocuments SET\r\n   nom = :nom,\r\n   codecli_id = :codecli_id,\r\n   catfact_id = "
        ":catfact_id,\r\n   codefact_id = :codefact_id,\r\n   flgcodebarres = :flgcodebarres,\r\n   hint = "
        ":hint,\r\n   couleur = :couleur,\r\n   hotkey = :hotkey,\r\n   flgcaissier = :flgcaissier,\r\n   "
        "flgdemarrage = :flgdemarrage\r\nWHERE (id = :id)\r\n"));
    FRaccDoc.SetSQLDelete(QStringLiteral("DELETE FROM racdocuments WHERE (id = :id)\r\n"));
    FNom->SetSql(QStringLiteral(
        "SELECT DISTINCT nom FROM racdocuments WHERE nom IS NOT NULL AND nom <> '' ORDER BY nom"));
    // The category query keeps its %1 until after the loop. Its condition typeoper < 100 leaves
    // out the family rows, which lie between 100 and 199. The :typ of the third-party query is
    // filled at each run by the hook set in CreateFrame. The 23 in the model query is the same
    // number as kTypeModele, so the two must change together.
    for (const auto &[combo, sql] :
         {std::pair{FCategorie,
                    "SELECT cf.id, cf.categorie, tyd.categorie AS typedoc, cf.typex, %1 AS "
                    "typecli FROM catfacture cf\r\nJOIN typeoperdoc tyd ON tyd.typex = cf.typex AND "
                    "tyd.typeoper < 100 ORDER BY cf.categorie\r\n"},
          std::pair{FCodeCli, "SELECT c.id, c.codeclient, c.raisonsociale, c.adresse FROM client c\r\nJOIN "
                              "typeopercli tyc ON tyc.typex = c.typex AND tyc.typeoper = :typ\r\nWHERE "
                              "c.datesuppression IS NULL ORDER BY c.raisonsociale\r\n"},
          std::pair{FCodefact,
                    "SELECT f.id, f.datefact, f.numfact, f.designation, f.ttc FROM facture f\r\nWHERE "
                    "f.typex = 23 AND f.datesuppression IS NULL ORDER BY f.datefact DESC\r\n"}}) {
        combo->Properties().SetDatabase(GetFactDatabase());
        combo->Properties().SetKvPropStore(kvSt());
        combo->Properties().SQL = QStringList{QString::fromLatin1(sql)};
    }
    // Has to follow the loop, which stores the query as a single list entry; first() is thus the
    // whole text, and its %1 receives the family expression.
    FCategorie->Properties().SQL =
        QStringList{FCategorie->Properties().SQL.first().arg(FamilleTiersRacc("tyd", "cf"))};
}

void TFrKvFicheRaccDoc::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The third parties of the family of the chosen category's kind, as it stands at each run.
    FCodeCli->Properties().ProcSqlParametres = [this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("typ"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
    };
    // Tells the list whether its parameter has changed since the last check, and remembers the new
    // value. When the family goes from 1 to 2, the first call returns true and the next false, so
    // each change is reported once.
    FCodeCli->Properties().ProcCheckParamsChanged = [this] {
        const int famille = InfoParams()->TypeX().value_or(0);
        if (famille == FFamilleLue)
            return false;
        FFamilleLue = famille;
        return true;
    };
    TFrBaseFiche::Actualiser();
}

// Gives an empty caption while the dataset is closed, when there is no record to read the name
// from.
QString TFrKvFicheRaccDoc::GetTitleNode() {
    return FRaccDoc.Active() ? FRaccDoc.FieldByName(QStringLiteral("NOM"))->AsString() : QString();
}

// Reloads the whole page, including after reuse for another row, so each unbound control is set
// even when its field is empty; otherwise the previous record's value would stay on screen.
void TFrKvFicheRaccDoc::Actualiser(const TGUID &AId) {
    // Declared before the guard, so destroyed after it: the modified flag is cleared as the very
    // last step, also when the load throws.
    struct TFinChargementRacc {
        TFrKvFicheRaccDoc *f;
        ~TFinChargementRacc() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    FRaccDoc.Close();
    // The key passed in wins, then the one in the parameters; if both are empty, the dataset is
    // opened and a new record appended.
    const TGUID id = !AId.IsEmpty() ? AId : InfoParams()->Id();
    FRaccDoc.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FRaccDoc.Open();
    if (id.IsEmpty())
        FRaccDoc.Append();
    FNom->RemplirListe();
    const TGUID cat = FRaccDoc.FieldByName(QStringLiteral("catfact_id"))->AsGuid();
    if (!cat.IsEmpty()) {
        FCategorie->SetKeyFieldValue(GUIDToString(cat));
        // The family comes from the select's computed column, so the third-party list is already
        // filtered correctly for a stored shortcut, before any category is picked.
        InfoParams()->SetTypeX(FRaccDoc.FieldByName(QStringLiteral("TYPEOPERCLI"))->AsInteger());
    } else {
        FCategorie->SetKeyFieldValue(QVariant());
        InfoParams()->SetTypeX(0);
    }
    for (const auto &[combo, champ] :
         {std::pair{FCodeCli, "codecli_id"}, std::pair{FCodefact, "codefact_id"}}) {
        const TGUID cle = FRaccDoc.FieldByName(QLatin1String(champ))->AsGuid();
        combo->SetKeyFieldValue(cle.IsEmpty() ? QVariant() : QVariant(GUIDToString(cle)));
    }
    FHotKey->SetKeyCode(FRaccDoc.FieldByName(QStringLiteral("HOTKEY"))->AsInteger());
    // NULL means no colour and is kept apart from 0, which is a colour value of its own.
    TField *couleur = FRaccDoc.FieldByName(QStringLiteral("COULEUR"));
    FCouleur->SetValeur(couleur->IsNull() ? QVariant() : QVariant(couleur->AsInteger()));
}

// Puts the record into edit state once. A record being inserted stays an insert, and repeated
// calls do nothing. Callers check first that the dataset is active.
void TFrKvFicheRaccDoc::Modifier() {
    if (FRaccDoc.State() != dsEdit && FRaccDoc.State() != dsInsert)
        FRaccDoc.Edit();
}

void TFrKvFicheRaccDoc::CategorieChoisie(const TGUID &ACategorie, int ATypeCli) {
    if (flgDataChg() || !FRaccDoc.Active() || ACategorie.IsEmpty())
        return;
    {
        // The guard covers only the write to the field. SetModifiedByUser is called outside any
        // guard of the handler, here after the block and in HotKeyChange before the guard is made.
        const TDataChgGuard g(CompteurDataChg());
        Modifier();
        FRaccDoc.FieldByName(QStringLiteral("catfact_id"))->SetAsGuid(ACategorie);
    }
    // The third parties are those of the new family from the list's next run; the one chosen
    // stays until the user clears it.
    InfoParams()->SetTypeX(ATypeCli);
    SetModifiedByUser(true);
}

// Shared by the third-party and model pickers: stores the key in the named field, or NULL for an
// empty key. Clearing a field that is already empty returns before Modifier, so the page is not
// marked as changed and no edit is started.
void TFrKvFicheRaccDoc::ChoisirCle(const char *AChamp, const TGUID &ACle) {
    if (flgDataChg() || !FRaccDoc.Active())
        return;
    TField *f = FRaccDoc.FieldByName(QLatin1String(AChamp));
    if (ACle.IsEmpty() && f->AsGuid().IsEmpty())
        return; // clearing what is empty changes nothing
    {
        const TDataChgGuard g(CompteurDataChg());
        Modifier();
        if (ACle.IsEmpty())
            f->Clear();
        else
            f->SetAsGuid(ACle);
    }
    SetModifiedByUser(true);
}

void TFrKvFicheRaccDoc::TiersChoisi(const TGUID &ATiers) {
    ChoisirCle("codecli_id", ATiers);
}

// Called by the picker and also by btAddTemplateClick, so both ways of choosing a model store it
// alike.
void TFrKvFicheRaccDoc::ModeleChoisi(const TGUID &AModele) {
    ChoisirCle("codefact_id", AModele);
}

void TFrKvFicheRaccDoc::HotKeyChange() {
    if (flgDataChg() || !FRaccDoc.Active())
        return;
    SetModifiedByUser(true);
    const TDataChgGuard g(CompteurDataChg());
    Modifier();
    FRaccDoc.FieldByName(QStringLiteral("HOTKEY"))->SetAsInteger(FHotKey->KeyCode());
}

void TFrKvFicheRaccDoc::CouleurChange() {
    if (flgDataChg() || !FRaccDoc.Active())
        return;
    SetModifiedByUser(true);
    const TDataChgGuard g(CompteurDataChg());
    Modifier();
    TField *f = FRaccDoc.FieldByName(QStringLiteral("COULEUR"));
    const QVariant v = FCouleur->Valeur();
    // The colour is read as unsigned but stored as a signed integer, so values above 2147483647
    // become negative: 4294901760 is stored as -65536. An invalid variant means no colour and
    // clears the field.
    if (v.isValid())
        f->SetAsInteger(int(v.toUInt()));
    else
        f->Clear();
}

namespace {
// Never returns null: when the document list is not registered it throws, and the garde around
// both button handlers reports the error.
TFormeItem *ListeDocumentsRacc() {
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeFactures"));
    if (!item)
        throw Exception(TexteClasseNonTrouvee(QStringLiteral("TFoKvListeFactures")));
    return item;
}
} // namespace

// Opens the list on the model documents only to maintain them; nothing is taken back from it.
void TFrKvFicheRaccDoc::btEditModeleClick() {
    ListeDocumentsRacc()->execute([](TCustomInfoParams &p) { p.SetTypeOper(kTypeModele); }, {}, false);
}

void TFrKvFicheRaccDoc::btAddTemplateClick() {
    // Stays empty unless the list hands back an id, in which case the current model is left alone.
    TGUID choisi;
    ListeDocumentsRacc()->execute([](TCustomInfoParams &p) { p.SetTypeOper(kTypeModele); },
                                  [&](TCustomInfoParams &p) { choisi = p.Id(); }, false);
    if (choisi.IsEmpty())
        return;
    // Must come before the guard, since ChoisirCle returns at once while one is alive and the
    // model would not be stored. The picker is then updated under the guard, so that showing the
    // key does not count as a second edit.
    ModeleChoisi(choisi);
    const TDataChgGuard g(CompteurDataChg());
    FCodefact->SetKeyFieldValue(GUIDToString(choisi));
}

namespace {
// Registers the page during static initialisation, before main runs, for the kind TSD_RaccDoc and
// with no sub-kind. The settings window finds the page through this registration and needs no
// reference to the class.
const TInscription gInscriptionRaccDoc([] { InscrirePage(PageClasseOf<TFrKvFicheRaccDoc>(), TSD_RaccDoc); });
} // namespace
