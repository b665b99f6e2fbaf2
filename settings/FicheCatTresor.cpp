#include "settings/FicheCatTresor.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/IndiceCompte.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

namespace {

const char *const kSqlSoldesTresor = "SELECT * FROM afftresorinit(:codeperiode, :codetres)\r\n";

// A cell of the opening-balance grid read as a number: what cannot be read is 0.
double NombreCelluleTresor(const QVariant &AValeur) {
    bool ok = false;
    const double d = AValeur.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        return d;
    const double v = AValeur.toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

TFrKvFicheCatTresor::TFrKvFicheCatTresor(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatTresorInfoParams>()), FSrc(&FCatTresor) {
    FCatTresor.SetName(QStringLiteral("CatTresor"));
    FCatTresor.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheCatTresor::~TFrKvFicheCatTresor() = default;

QString TFrKvFicheCatTresor::NomType(int ATypeX) {
    switch (ATypeX) {
    case 1:
        return QStringLiteral("Caisse");
    case 2:
        return QStringLiteral("Compte d'attente");
    case 3:
        return QStringLiteral("Compte bancaire");
    default:
        return QStringLiteral("Trésorerie");
    }
}

void TFrKvFicheCatTresor::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FGroupe = root->AddGroup(QStringLiteral("grpTresor"), NomType(0));
    auto lier = [&](TCustomEdit *AEdit, QWidget *AWidget, const char *ANom, const char *AChamp,
                    const char *ACaption, const char *AHint) {
        AWidget->setObjectName(QLatin1String(ANom));
        if (AHint)
            AWidget->setToolTip(QString::fromUtf8(AHint));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
        TLayoutItem *i = FGroupe->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AWidget,
                                          QString::fromUtf8(ACaption));
        if (!ACaption)
            i->SetShowCaption(false);
    };
    FNomBanque = new Tkv7MruEdit;
    FNomBanque->SetMajuscules(true);
    FNomBanque->SetMaxLength(60);
    lier(FNomBanque, FNomBanque, "NomBanque", "NOMBANQUE", "Nom", "Nom de la banque");
    FNoCompte = new Tkv7MruEdit;
    FNoCompte->SetMajuscules(true);
    FNoCompte->SetMaxLength(60);
    lier(FNoCompte, FNoCompte, "NoCompte", "NOCOMPTE", "N° Compte", "Numéro de compte");
    FObservation = new Tkv7MruEdit;
    lier(FObservation, FObservation, "Observation", "OBSERVATION", "Observations", nullptr);
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    lier(FFlag, FFlag, "Flag", "FLAG", "Identité", "Filtre pour des requêtes SQL");
    FCpNoComptable = new Tkv7DBPopupEditComptable;
    FCpNoComptable->setMaxLength(50);
    lier(FCpNoComptable, FCpNoComptable, "CpNoComptable", "CPNUMERO", "Compta Compte",
         "Numéro du code comptable associé à ce compte de trésorerie");
    FflgEscompte = new TKvCheckBox;
    FflgEscompte->setText(QStringLiteral("Opérations de pointage autorisées"));
    lier(FflgEscompte, FflgEscompte, "flgEscompte", "FLGESC", nullptr, nullptr);

    // The opening balance of the session's exercise.
    FView = new TKv7PgSqlGridView;
    FView->setObjectName(QStringLiteral("view"));
    FView->SetSQL({QString::fromLatin1(kSqlSoldesTresor)});
    FView->SetKeyFieldName(QStringLiteral("id"));
    FView->setToolTip(QStringLiteral("Liste des soldes initiaux"));
    struct TColonneTresor {
        const char *Champ, *Legende;
        int Visible; // 0 never, 1 hidden (offered), 2 shown
        TGridEditorKind Genre;
        const char *Format;
    };
    for (const TColonneTresor &c : std::initializer_list<TColonneTresor>{
             {"id", "id", 0, TGridEditorKind::Text, ""},
             {"CATEGORIE", "Catégorie", 1, TGridEditorKind::Text, ""},
             {"NUMFACT", "N°", 1, TGridEditorKind::Text, ""},
             {"DATEINIT", "Date init", 2, TGridEditorKind::Date, ""},
             {"DESIGNATION", "Désignation", 1, TGridEditorKind::Text, ""},
             {"SOLDEINIT", "Solde init", 2, TGridEditorKind::Calc, "#,0.00"},
             {"DATEACTUELLE", "Date Actuelle", 1, TGridEditorKind::Date, ""},
             {"SOLDEACTUEL", "Solde Actuel", 1, TGridEditorKind::Calc, "#,0.00"},
             {"ATTRIB", "Attrib", 1, TGridEditorKind::Calc, "#,0"},
             {"CODETRESOR", "CODETRESOR", 0, TGridEditorKind::Text, ""},
             {"CPERIODE", "CPERIODE", 0, TGridEditorKind::Text, ""},
             {"CPNUMERO", "Compta compte", 1, TGridEditorKind::Text, ""},
         }) {
        TGridColumn *col = FView->CreateColumn();
        // The grid reads a column by the view's name followed by the result column's name.
        col->SetName(QStringLiteral("view") + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetVisible(c.Visible == 2);
        col->SetVisibleForCustomization(c.Visible > 0);
        col->SetEditorKind(c.Genre);
        // Only the opening balance is recorded: the other cells are the dossier's.
        col->SetEditing(qstrcmp(c.Champ, "SOLDEINIT") == 0);
        if (*c.Format) {
            col->SetDisplayFormat(QLatin1String(c.Format));
            if (qstrcmp(c.Champ, "SOLDEINIT") == 0)
                col->SetAlignment(TGridAlign::Right);
        }
    }
    TGridOptionsData &d = FView->OptionsData();
    d.Editing = true;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    FView->OptionsSelection().MultiSelect = true;
    FView->OptionsSelection().MultiSelectMode = TGridMultiSelectMode::Persistent;
    FView->OptionsSelection().CheckBoxIndicator = true;
    FView->FindPanel().InfoText = QStringLiteral("Chercher");
    FView->Navigator().Visible = true;
    FView->Navigator().InfoPanelVisible = true;
    FView->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    FView->OptionsChanged();
    FView->ShowFindPanel();
    FView->setMinimumHeight(140);
    TLayoutItem *itmGrille = root->AddItem(QStringLiteral("itmGrille"), FView);
    itmGrille->SetShowCaption(false);
    itmGrille->SetAlignHorz(ahClient);
    itmGrille->SetAlignVert(avClient);

    FCatTresor.AfterInsert = [this](TDataSet *) { CatTresorAfterInsert(); };
    FNomBanque->OnEditValueChanged = [this](QObject *) { NomBanquePropertiesChange(); };
    FNoCompte->OnEditValueChanged = [this](QObject *) { NoComptePropertiesChange(); };
}

void TFrKvFicheCatTresor::InitComponent() {
    FCatTresor.SetDatabase(GetFactDatabase());
    FCatTresor.SetSQL(QStringLiteral(
        "SELECT id, typex, catfactinit_id, catfact_id, catregul_id, nocompte, nombanque, cpnumero, flgesc, "
        "flag, observation\r\nFROM tresorerie\r\nWHERE id = :id\r\n"));
    FCatTresor.SetSQLInsert(QStringLiteral(
        "INSERT INTO tresorerie (typex, catfactinit_id, catfact_id, catregul_id, nocompte, nombanque, "
        "cpnumero, flgesc, flag, observation)\r\nVALUES (:typex, :catfactinit_id, :catfact_id, :catregul_id, "
        ":nocompte, :nombanque, :cpnumero, :flgesc, :flag, :observation)\r\nRETURNING id\r\n"));
    FCatTresor.SetSQLUpdate(QStringLiteral(
        "UPDATE tresorerie SET\r\n   typex = :typex,\r\n   catfactinit_id = :catfactinit_id,\r\n   "
        "catfact_id = :catfact_id,\r\n   catregul_id = :catregul_id,\r\n   nocompte = :nocompte,\r\n   "
        "nombanque = :nombanque,\r\n   cpnumero = :cpnumero,\r\n   flgesc = :flgesc,\r\n   flag = "
        ":flag,\r\n   observation = :observation\r\nWHERE (id = :id)\r\n"));
    FCatTresor.SetSQLDelete(QStringLiteral("DELETE FROM tresorerie WHERE (id = :id)\r\n"));
    FCpNoComptable->Properties().SetDatabase(GetFactDatabase());
    FNomBanque->SetSql(
        QStringLiteral("SELECT DISTINCT nombanque FROM tresorerie WHERE nombanque IS NOT NULL AND "
                       "nombanque <> '' ORDER BY nombanque"));
    FObservation->SetSql(
        QStringLiteral("SELECT DISTINCT observation FROM tresorerie WHERE observation IS NOT "
                       "NULL AND observation <> '' ORDER BY observation"));
    FView->SetDatabase(GetFactDatabase());
}

void TFrKvFicheCatTresor::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    IndiceCompte().Brancher({FView->FindColumn(QStringLiteral("viewCPNUMERO"))});
    Actualiser(InfoParams()->Id());
}

TGridTableView *TFrKvFicheCatTresor::VueGrille() {
    return FView;
}

QString TFrKvFicheCatTresor::GetTitleNode() {
    if (!FCatTresor.Active())
        return QString();
    const QString nom = FCatTresor.FieldByName(QStringLiteral("NOMBANQUE"))->AsString().trimmed();
    return nom.isEmpty() ? FCatTresor.FieldByName(QStringLiteral("NOCOMPTE"))->AsString().trimmed() : nom;
}

bool TFrKvFicheCatTresor::isEmpty() const {
    // The defaults of a new account are the program's, never the user's.
    return FCatTresor.Active() && FCatTresor.State() == dsInsert && !ModifiedByUser();
}

bool TFrKvFicheCatTresor::EnCours() const {
    return FCatTresor.State() == dsEdit || FCatTresor.State() == dsInsert;
}

void TFrKvFicheCatTresor::CatTresorAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    FCatTresor.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
    // The table keeps these as empty texts and false, never null.
    for (const char *champ : {"NOCOMPTE", "NOMBANQUE", "CPNUMERO"})
        FCatTresor.FieldByName(QLatin1String(champ))->SetAsString(QString());
    FCatTresor.FieldByName(QStringLiteral("FLGESC"))->SetAsBoolean(false);
}

void TFrKvFicheCatTresor::TypeXChange() {
    if (!FCatTresor.Active())
        return;
    const int type = InfoParams()->TypeX().value_or(0);
    if (FCatTresor.FieldByName(QStringLiteral("TYPEX"))->AsInteger() == type)
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (!EnCours())
            FCatTresor.Edit();
        FCatTresor.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(type);
    }
    SetModifiedByUser(true);
}

void TFrKvFicheCatTresor::NomBanquePropertiesChange() {
    if (flgDataChg() || !flgvid || !FCatTresor.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    if (!EnCours())
        FCatTresor.Edit();
    FCatTresor.FieldByName(QStringLiteral("NOCOMPTE"))->SetAsString(FNomBanque->Text());
    FNoCompte->SetEditValue(FNomBanque->Text());
}

void TFrKvFicheCatTresor::NoComptePropertiesChange() {
    if (flgDataChg() || !FCatTresor.Active())
        return;
    // Typing a number of one's own ends the copying of the name into it.
    flgvid = FNoCompte->Text().trimmed().isEmpty();
}

void TFrKvFicheCatTresor::Actualiser(const TGUID &AId) {
    struct TFinChargementTresor {
        TFrKvFicheCatTresor *f;
        ~TFinChargementTresor() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    FView->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(InfoParams()->CodePeriode());
        q.ParamByName(QStringLiteral("codetres"))->SetAsGuid(InfoParams()->Id());
    });
    FCatTresor.Close();
    FCatTresor.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FCatTresor.Open();
    if (AId.IsEmpty() || FCatTresor.IsEmpty())
        FCatTresor.Append();
    FView->FillGrid(true);
    if (InfoParams()->Id().IsEmpty()) {
        TGridDataController *dc = FView->DataController();
        const TGridColumn *init = FView->FindColumn(QStringLiteral("viewSOLDEINIT"));
        const TGridColumn *actuel = FView->FindColumn(QStringLiteral("viewSOLDEACTUEL"));
        for (int r = 0; r < dc->RecordCount(); ++r)
            for (const TGridColumn *c : {init, actuel})
                if (c)
                    dc->SetValue(r, c->Index(), 0.0);
    }
    flgvid = FCatTresor.FieldByName(QStringLiteral("NOCOMPTE"))->AsString().isEmpty();
    FGroupe->SetCaption(NomType(InfoParams()->TypeX().value_or(0)));
    const int type = FCatTresor.FieldByName(QStringLiteral("TYPEX"))->AsInteger();
    if (type > 0 && InfoParams()->TypeX().value_or(0) != type)
        InfoParams()->SetTypeX(type);
}

bool TFrKvFicheCatTresor::SauverFiche() {
    if (isEmpty()) {
        {
            const TDataChgGuard g(CompteurDataChg());
            FCatTresor.Cancel();
        }
        SetModifiedByUser(false);
        return false;
    }
    if (!ModifiedByUser() && FCatTresor.ChangeCount() == 0 && !EnCours())
        return false;
    bool ecrit = false;
    const TDataChgGuard g(CompteurDataChg());
    try {
        FCatTresor.CheckBrowseMode();
        if (FCatTresor.ChangeCount() > 0) {
            FCatTresor.ApplyUpdates();
            ecrit = true;
        }
        TGUID id = FCatTresor.FieldByName(QStringLiteral("id"))->AsGuid();
        if (id.IsEmpty() && !FCatTresor.CleAppliquee().IsEmpty()) {
            // A new account: the statement read its rows by the empty key; it is read again by
            // the key the dossier gave it.
            id = FCatTresor.CleAppliquee();
            FCatTresor.Close();
            FCatTresor.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            FCatTresor.Open();
        }
        InfoParams()->SetId(id);
        TGridDataController *dc = FView->DataController();
        const TGridColumn *init = FView->FindColumn(QStringLiteral("viewSOLDEINIT"));
        if (dc->RecordCount() > 0 && init) {
            const double solde = NombreCelluleTresor(dc->Value(0, init->Index()));
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("SELECT addtresorinit(:codeperiode, :codetresor, :soldeinit)"), true);
            q->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(InfoParams()->CodePeriode());
            q->ParamByName(QStringLiteral("codetresor"))->SetAsGuid(id);
            q->ParamByName(QStringLiteral("soldeinit"))->SetAsDouble(solde);
            q->Execute();
            ecrit = true;
        }
    } catch (const EAbort &) {
        FInfo->flgError = true;
        return false;
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheCatTresor.SauverFiche"));
        return false;
    }
    SetModifiedByUser(false);
    return ecrit;
}

namespace {
const TInscription gInscriptionCatTresor([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatTresor>(), TSD_TRESOR, {1, 2, 3});
});
} // namespace
