#include "partners/FicheClient.h"

#include "data/KvCoreTypes.h"
#include "data/KvDomainTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/ServicesDocuments.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/Kv7PopupMenuImages.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/accueil/AccueilWidgets.h"
#include "shell/actions/OuvrirFenetreParClasse.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtGui/QValidator>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <cmath>
#include <initializer_list>

namespace {

const QString MessageRaisonSociale = QStringLiteral("La raison sociale ne peut être nulle, corriger S.V.P");

// The columns of CLIENT the record writes, in the order of its statements; a column whose
// table default is not null keeps it when the record leaves it empty.
enum class TGenre { Uuid, Entier, Texte, Booleen, Reel, Date };
struct TColonne {
    const char *Nom;
    TGenre Genre;
};
const TColonne Colonnes[] = {
    {"id", TGenre::Uuid},
    {"iduser_id", TGenre::Uuid},
    {"codecat_id", TGenre::Uuid},
    {"TYPEX", TGenre::Entier},
    {"mag_id", TGenre::Uuid},
    {"codecatprix_id", TGenre::Uuid},
    {"codereglement_id", TGenre::Uuid},
    {"CODECLIENT", TGenre::Texte},
    {"RAISONSOCIALE", TGenre::Texte},
    {"ADRESSE", TGenre::Texte},
    {"VILLE", TGenre::Texte},
    {"COMMUNE", TGenre::Texte},
    {"PAYS", TGenre::Texte},
    {"CODEPOSTAL", TGenre::Texte},
    {"REGCOM", TGenre::Texte},
    {"MATFISCAL", TGenre::Texte},
    {"ARTIMPOS", TGenre::Texte},
    {"NIS", TGenre::Texte},
    {"RIB", TGenre::Texte},
    {"LIEU", TGenre::Texte},
    {"TEL", TGenre::Texte},
    {"CONTACTER", TGenre::Texte},
    {"TAIC", TGenre::Booleen},
    {"SOLDEMAX", TGenre::Reel},
    {"REMISEMAX", TGenre::Reel},
    {"RECHERCHE1", TGenre::Texte},
    {"RECHERCHE2", TGenre::Texte},
    {"CPAUXILIER", TGenre::Texte},
    {"CPNUMERO", TGenre::Texte},
    {"ACTIVITE", TGenre::Texte},
    {"SEGMENTATION", TGenre::Texte},
    {"EMAIL", TGenre::Texte},
    {"SITEWEB", TGenre::Texte},
    {"FLAG", TGenre::Texte},
    {"DATEVALID", TGenre::Date},
    {"DATEDEBVALID", TGenre::Date},
    {"GPSLATITUDE", TGenre::Reel},
    {"GPSLONGITUDE", TGenre::Reel},
    {"FLGUPDCMPTCLI", TGenre::Booleen},
    {"CODEABARRES", TGenre::Texte},
    {"MONNAIE", TGenre::Texte},
    {"IDENTITE", TGenre::Texte},
    {"VEHICULE", TGenre::Texte},
    {"PTAC", TGenre::Reel},
    {"TARE", TGenre::Reel},
    {"MATRICULE_TRACTEUR", TGenre::Texte},
    {"MATRICULE_REMORQUE", TGenre::Texte},
    {"MATRICULE_PORTEUR", TGenre::Texte},
    {"BANNI", TGenre::Texte},
    {"OBSERVATION", TGenre::Texte},
    {"ISCOMMERCIAL", TGenre::Booleen},
};

QString ValeurParametre(const TColonne &c) {
    const QString p = QStringLiteral(":") + QLatin1String(c.Nom);
    switch (c.Genre) {
    case TGenre::Texte:
        return QStringLiteral("COALESCE(%1, '')").arg(p);
    case TGenre::Booleen:
        return QStringLiteral("COALESCE(%1, false)").arg(p);
    case TGenre::Reel:
    case TGenre::Entier:
        return QStringLiteral("COALESCE(%1, 0)").arg(p);
    default:
        return p;
    }
}

QString SqlInsertClient() {
    QStringList noms, valeurs;
    for (const TColonne &c : Colonnes) {
        noms << QLatin1String(c.Nom);
        valeurs << ValeurParametre(c);
    }
    return QStringLiteral("INSERT INTO CLIENT (%1)\r\nVALUES (%2)\r\nRETURNING id")
        .arg(noms.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")));
}

QString SqlUpdateClient() {
    QStringList affectations;
    for (const TColonne &c : Colonnes)
        if (qstrcmp(c.Nom, "id") != 0)
            affectations << QLatin1String(c.Nom) + QStringLiteral(" = ") + ValeurParametre(c);
    return QStringLiteral("UPDATE CLIENT SET %1\r\nWHERE (id = :id)")
        .arg(affectations.join(QStringLiteral(", ")));
}

const char *const SqlProposition = "SELECT fn_format_code(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'CL#####'), "
                                   "compteur_lire(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'CL#####')) + 1, '', "
                                   "CURRENT_TIMESTAMP) AS next_code "
                                   "FROM CATCLIENT c WHERE c.id = :id";
const char *const SqlConsommation =
    "SELECT fn_format_code(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'CL#####'), "
    "next_code_format(public.get_current_noeud(), CAST(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'CL#####') AS "
    "varchar), 1, '', CURRENT_TIMESTAMP), '', CURRENT_TIMESTAMP) AS next_code "
    "FROM CATCLIENT c WHERE c.id = :id";

// Keeps what is typed in one case (the identity fields are written in capitals, addresses of
// the web in small letters).
class TValidateurCasse : public QValidator {
public:
    TValidateurCasse(QObject *AOwner, bool AMajuscules) : QValidator(AOwner), FMajuscules(AMajuscules) {}
    State validate(QString &AInput, int &) const override {
        AInput = FMajuscules ? AInput.toUpper() : AInput.toLower();
        return Acceptable;
    }

private:
    bool FMajuscules;
};

// The balance grid: its keys are the grid's own while it has the focus, and the wheel moves
// from row to row as the arrow keys do.
class TFiltreGrilleSoldes : public QObject {
public:
    TFiltreGrilleSoldes(TKv7PgSqlGridView *AView) : QObject(AView), FView(AView) {}
    bool eventFilter(QObject *AObjet, QEvent *AEvent) override {
        switch (AEvent->type()) {
        case QEvent::FocusIn:
            DesactiverRaccourcis();
            break;
        case QEvent::FocusOut:
            ActiverRaccourcis();
            break;
        case QEvent::Wheel: {
            const auto *w = static_cast<QWheelEvent *>(AEvent);
            if (w->angleDelta().y() == 0)
                break;
            TGridDataController *dc = FView->DataController();
            const int rangee = dc->RecordToRow(FView->FocusedRecordIndex());
            const int cible = rangee + (w->angleDelta().y() < 0 ? 1 : -1);
            if (cible >= 0 && cible < dc->RowCount()) {
                const int r = dc->RowToRecord(cible);
                if (r >= 0)
                    FView->SetFocusedRecordIndex(r);
            }
            AEvent->accept();
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(AObjet, AEvent);
    }

private:
    TKv7PgSqlGridView *FView;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheClientInfoParams::TFicheClientInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    FCompoType = TCT_CLIENT;
}

void TFicheClientInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (auto *p = dynamic_cast<const TFicheClientInfoParams *>(&info)) {
        FFormatCode = p->FFormatCode;
        datedeb = p->datedeb;
        datefin = p->datefin;
        nbjours = p->nbjours;
        cpnumero = p->cpnumero;
        Codereglement_id = p->Codereglement_id;
        Catprix = p->Catprix;
    }
}

bool TFicheClientInfoParams::GetIsNewDoc() const {
    return !IsEditedFromJournal() && !isPeriodeReadOnly() && !(Autorisation().Attrib & 8) && FId.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Frame: design

TFrKvFicheClient::TFrKvFicheClient(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheClientInfoParams>()), FSrcClients(&FClients),
      FSrcMedia(&FMedia) {
    FClients.SetName(QStringLiteral("Clients"));
    FMedia.SetName(QStringLiteral("media_client"));
    Construire();
}

TFrKvFicheClient::~TFrKvFicheClient() = default;

void TFrKvFicheClient::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);

    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrcClients, QLatin1String(AChamp));
    };
    auto texte = [&](const char *AChamp, int ALongueur, int ACasse = 0) {
        auto *e = new TKvTextEdit;
        e->setMaxLength(ALongueur);
        if (ACasse != 0)
            e->setValidator(new TValidateurCasse(e, ACasse > 0));
        lier(e, e, AChamp);
        return e;
    };
    auto memo = [&](const char *AChamp) {
        auto *e = new TKvMemo;
        e->setFixedHeight(48);
        lier(e, e, AChamp);
        return e;
    };
    auto nombre = [&](const char *AChamp, const QString &AFormat) {
        auto *e = new TKvCalcEdit;
        e->SetDisplayFormat(AFormat);
        lier(e, e, AChamp);
        return e;
    };
    auto item = [](TLayoutGroup *AGroupe, const QString &ANom, QWidget *AControle, const QString &ALegende) {
        TLayoutItem *i = AGroupe->AddItem(ANom, AControle, ALegende);
        i->SetAlignHorz(ahClient);
        return i;
    };

    // Header: category and the article-supplier links, then the identity.
    TLayoutGroup *entete = root->AddGroup(QStringLiteral("grpInfoTiers"), QStringLiteral("Info tièrs"));
    TLayoutGroup *l1 = entete->AddLigne(QStringLiteral("grpCategorie"));
    FCategorie = new TKvComboBox;
    FCategorie->setObjectName(QStringLiteral("Categorie"));
    item(l1, QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));
    FFourArt = new QPushButton(QStringLiteral("Four<->Art"));
    FFourArt->setObjectName(QStringLiteral("btFourArt"));
    FFourArt->setToolTip(QStringLiteral("Articles de ce fournisseur"));
    FFourArt->setAutoDefault(false);
    l1->AddItem(QStringLiteral("itmFourArt"), FFourArt)->SetShowCaption(false);
    TLayoutGroup *l2 = entete->AddLigne(QStringLiteral("grpIdentite"));
    FRaisonSociale = texte("RAISONSOCIALE", 80, 1);
    item(l2, QStringLiteral("itmRaisonSociale"), FRaisonSociale, QStringLiteral("Raison sociale"));
    FCode = new TKvButtonEdit;
    FCode->setMaxLength(35);
    FCode->AddButton(QStringLiteral("Code automatique"));
    lier(FCode, FCode, "CODECLIENT");
    TLayoutItem *itmCode = l2->AddItem(QStringLiteral("itmCode"), FCode, QStringLiteral("Code"));
    itmCode->Widget()->setMaximumWidth(260);

    FTabs = root->AddGroup(QStringLiteral("TabFiche"));
    FTabs->SetShowCaption(false);
    FTabs->SetDirection(ldTabbed);
    FTabs->SetAlignVert(avClient);
    FTabs->SetAlignHorz(ahClient);

    // Civil and tax information.
    TLayoutGroup *civil =
        FTabs->AddGroup(QStringLiteral("tabCivil"), QStringLiteral("Informations civiles et fiscales"));
    TLayoutGroup *a1 = civil->AddLigne(QStringLiteral("grpAdresse"));
    item(a1, QStringLiteral("itmAdresse"), texte("ADRESSE", 80, 1), QStringLiteral("Adresse"));
    item(a1, QStringLiteral("itmVille"), texte("VILLE", 80, 1), QStringLiteral("Ville"));
    TLayoutGroup *a2 = civil->AddLigne(QStringLiteral("grpCommune"));
    item(a2, QStringLiteral("itmCommune"), texte("COMMUNE", 80), QStringLiteral("Com."));
    item(a2, QStringLiteral("itmCodePostal"), texte("CODEPOSTAL", 25), QStringLiteral("Code postal"));
    item(a2, QStringLiteral("itmActivite"), texte("ACTIVITE", 80), QStringLiteral("Activité"));
    TLayoutGroup *a3 = civil->AddLigne(QStringLiteral("grpContacts"));
    item(a3, QStringLiteral("itmTel"), memo("TEL"), QStringLiteral("Télephone"));
    item(a3, QStringLiteral("itmContacter"), memo("CONTACTER"), QStringLiteral("Contacts"));

    FCommerciale = new Tkv7ComboGrid;
    FCommerciale->setObjectName(QStringLiteral("Commerciale"));
    FCommerciale->setToolTip(QStringLiteral("Choisir un commercial associé aux clients"));
    FCommerciale->SetTextHint(QStringLiteral("Choisir un commercial associé au client"));
    {
        Tkv7CustomComboGridProperties &p = FCommerciale->Properties();
        p.KeyField = QStringLiteral("id");
        p.EditField = QStringLiteral("RAISONSOCIALE");
        p.StoringName = QStringLiteral("CommercialeRAISONSOCIALE");
        p.SetButtonClear(true);
        p.SetButtonAddElem(false);
        for (const auto &[nom, titre, visible, largeur] :
             {std::tuple{"CODECLIENT", "Code employe", false, 150},
              std::tuple{"RAISONSOCIALE", "Nom ", true, 250},
              std::tuple{"OBSERVATION", "Observation", false, 350}}) {
            TGridColItem &c = p.GridCols.Add();
            c.Name = QLatin1String(nom);
            c.Title = QString::fromUtf8(titre);
            c.Visible = visible;
            c.Width = largeur;
        }
    }
    item(civil, QStringLiteral("itmCommerciale"), FCommerciale, QStringLiteral("Commercial"));
    auto *isCom = new TKvCheckBox;
    isCom->setText(QStringLiteral("Est ce que l'employé est un commercial ?"));
    lier(isCom, isCom, "ISCOMMERCIAL");
    civil->AddItem(QStringLiteral("itmIsCommercial"), isCom)->SetShowCaption(false);

    TLayoutGroup *fiscal =
        civil->AddGroup(QStringLiteral("grpFiscal"), QStringLiteral("Identifiants fiscaux"));
    TLayoutGroup *f1 = fiscal->AddLigne(QStringLiteral("grpFiscal1"));
    item(f1, QStringLiteral("itmRib"), texte("RIB", 45), QStringLiteral("R.I.B"));
    item(f1, QStringLiteral("itmRegCom"), texte("REGCOM", 45), QStringLiteral("Reg/Com"));
    TLayoutGroup *f2 = fiscal->AddLigne(QStringLiteral("grpFiscal2"));
    item(f2, QStringLiteral("itmMatFiscal"), texte("MATFISCAL", 45), QStringLiteral("Nif"));
    item(f2, QStringLiteral("itmArtImpos"), texte("ARTIMPOS", 45), QStringLiteral("N° Article"));
    item(f2, QStringLiteral("itmNis"), texte("NIS", 45), QStringLiteral("Nis"));

    FView = new TKv7PgSqlGridView;
    FView->setObjectName(QStringLiteral("View"));
    FView->SetSQL({QStringLiteral("select * from AFFSOLDEINIT(:CODEPERIODE, :CODECLI)")});
    FView->SetKeyFieldName(QStringLiteral("CODE"));
    struct TColonneSolde {
        const char *Nom, *Legende, *Bulle;
        bool Visible, Personnalisable, Modifiable;
        TGridEditorKind Genre;
        const char *Format;
        int Largeur = 0;
    };
    for (const TColonneSolde &c : std::initializer_list<TColonneSolde>{
             {"CODE", "CODE", "", false, false, false, TGridEditorKind::Text, ""},
             {"CATCOMPTE", "CATCOMPTE", "", false, false, false, TGridEditorKind::Text, ""},
             {"CATEGORIE", "Catégorie Compte", "", true, true, false, TGridEditorKind::Text, "", 240},
             {"NUMFACT", "No Doc", "Numéro document solde initial", true, true, false, TGridEditorKind::Text,
              ""},
             {"DATEINIT", "Date Initiale", "Date du solde initial", true, true, false, TGridEditorKind::Date,
              ""},
             {"SOLDEINIT", "Solde initial", "", true, true, true, TGridEditorKind::Calc, "#,0.00", 140},
             {"DATEACTUELLE", "Date Actuelle", "Date du solde actuelle", false, true, false,
              TGridEditorKind::Date, ""},
             {"SOLDEACTUEL", "Solde Actuel", "Dernier solde du du compte", false, true, false,
              TGridEditorKind::Calc, "#,0.00"},
             {"CODECLI", "CODECLI", "", false, false, false, TGridEditorKind::Text, ""},
             {"ATTRIB", "Autorisation", "", false, true, false, TGridEditorKind::Text, ""},
         }) {
        TGridColumn *col = FView->CreateColumn();
        col->SetName(QStringLiteral("View") + QLatin1String(c.Nom));
        col->SetCaption(QString::fromUtf8(c.Legende));
        col->SetHeaderHint(QString::fromUtf8(c.Bulle));
        col->SetVisible(c.Visible);
        col->SetVisibleForCustomization(c.Personnalisable);
        col->SetEditing(c.Modifiable);
        col->SetEditorKind(c.Genre);
        if (c.Largeur > 0)
            col->SetWidth(c.Largeur);
        if (*c.Format) {
            col->SetDisplayFormat(QLatin1String(c.Format));
            col->SetAlignment(TGridAlign::Right);
        }
    }
    FView->OptionsData().Deleting = false;
    FView->OptionsData().Inserting = false;
    FView->OptionsData().Appending = true;
    FView->SetDontChangeWidthCol(true);
    FView->OptionsView().GroupByBox = false;
    FView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    FView->OptionsSelection().CellSelect = true;
    FView->OptionsSelection().MultiSelect = true;
    FView->OptionsSelection().CheckBoxIndicator = true;
    FView->FindPanel().InfoText = QStringLiteral("Chercher");
    TGridNavigatorOptions &nav = FView->Navigator();
    nav.Visible = true;
    for (int b : {6, 8, 9, 10, 11, 12})
        nav.ButtonVisible[b] = false;
    nav.ButtonVisible[7] = true;
    nav.InfoPanelVisible = true;
    nav.InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    FView->OptionsChanged();
    FView->ShowFindPanel();
    FView->setMinimumHeight(120);
    auto *filtre = new TFiltreGrilleSoldes(FView);
    FView->installEventFilter(filtre);
    FView->Table()->installEventFilter(filtre);
    FView->Table()->viewport()->installEventFilter(filtre);
    item(civil, QStringLiteral("itmSoldeInit"), FView, QString())->SetShowCaption(false);
    item(civil, QStringLiteral("itmSoldeMax"), nombre("SOLDEMAX", QStringLiteral("#,0.00")),
         QStringLiteral("Solde max"))
        ->Widget()
        ->setMaximumWidth(300);

    // Carrier.
    TLayoutGroup *transport =
        FTabs->AddGroup(QStringLiteral("tabTransporteur"), QStringLiteral("Transporteur"));
    TLayoutGroup *t1 = transport->AddLigne(QStringLiteral("grpTransport1"));
    item(t1, QStringLiteral("itmIdentite"), texte("IDENTITE", 80), QStringLiteral("Identité"));
    item(t1, QStringLiteral("itmVehicule"), texte("VEHICULE", 80), QStringLiteral("Véhicule"));
    TLayoutGroup *t2 = transport->AddLigne(QStringLiteral("grpTransport2"));
    item(t2, QStringLiteral("itmPtac"), nombre("PTAC", QStringLiteral("#,0.00")), QStringLiteral("PTAC"));
    item(t2, QStringLiteral("itmTare"), nombre("TARE", QStringLiteral("#,0.00")), QStringLiteral("Tare"));
    TLayoutGroup *t3 = transport->AddLigne(QStringLiteral("grpTransport3"));
    item(t3, QStringLiteral("itmTracteur"), texte("MATRICULE_TRACTEUR", 30),
         QStringLiteral("Matricule tracteur"));
    item(t3, QStringLiteral("itmRemorque"), texte("MATRICULE_REMORQUE", 30),
         QStringLiteral("Matricule remorque"));
    item(t3, QStringLiteral("itmPorteur"), texte("MATRICULE_PORTEUR", 30),
         QStringLiteral("Matricule porteur"));
    TKvMemo *obs = memo("OBSERVATION");
    obs->setFixedHeight(90);
    item(transport, QStringLiteral("itmObservation"), obs, QStringLiteral("Observation"));

    // Other settings.
    TLayoutGroup *autre = FTabs->AddGroup(QStringLiteral("tabAutre"), QStringLiteral("Autre"));
    TLayoutGroup *o1 = autre->AddLigne(QStringLiteral("grpListes"));
    FTarif = new TKvComboBox;
    FTarif->setObjectName(QStringLiteral("Tarif"));
    item(o1, QStringLiteral("itmTarif"), FTarif, QStringLiteral("Tarif"));
    FReglement = new TKvComboBox;
    FReglement->setObjectName(QStringLiteral("Reglement"));
    item(o1, QStringLiteral("itmReglement"), FReglement, QStringLiteral("Règlement"));
    FMagasin = new TKvComboBox;
    FMagasin->setObjectName(QStringLiteral("Magasin"));
    item(o1, QStringLiteral("itmMagasin"), FMagasin, QStringLiteral("Magasin"));
    TLayoutGroup *o2 = autre->AddLigne(QStringLiteral("grpValidite"));
    FDateDeb = new TKvDateEdit;
    lier(FDateDeb, FDateDeb, "DATEDEBVALID");
    item(o2, QStringLiteral("itmDateDeb"), FDateDeb, QStringLiteral("date début"));
    FNbJours = new TKvSpinEdit;
    FNbJours->setObjectName(QStringLiteral("NbJours"));
    FNbJours->setDecimals(0);
    FNbJours->setRange(0, 99999);
    FNbJours->setSpecialValueText(QStringLiteral(" "));
    item(o2, QStringLiteral("itmNbJours"), FNbJours, QStringLiteral("Jours"));
    FDateFin = new TKvDateEdit;
    lier(FDateFin, FDateFin, "DATEVALID");
    item(o2, QStringLiteral("itmDateFin"), FDateFin, QStringLiteral("Date fin"));
    TLayoutGroup *o3 = autre->AddLigne(QStringLiteral("grpRemise"));
    item(o3, QStringLiteral("itmRemiseMax"), nombre("REMISEMAX", QStringLiteral("#0.00%")),
         QStringLiteral("Rem. max"));
    auto *taic = new TKvCheckBox;
    taic->setText(QStringLiteral("TAP réfaction ?"));
    lier(taic, taic, "TAIC");
    o3->AddItem(QStringLiteral("itmTaic"), taic)->SetShowCaption(false);
    TLayoutGroup *o4 = autre->AddLigne(QStringLiteral("grpCompte"));
    FCompte = new Tkv7DBPopupEditComptable;
    FCompte->setMaxLength(20);
    FCompte->setValidator(new TValidateurCasse(FCompte, true));
    lier(FCompte, FCompte, "CPNUMERO");
    item(o4, QStringLiteral("itmCpNumero"), FCompte, QStringLiteral("N° Compte"));
    item(o4, QStringLiteral("itmCpAuxilier"), texte("CPAUXILIER", 20, 1), QStringLiteral("Auxiliaire"));
    TLayoutGroup *o5 = autre->AddLigne(QStringLiteral("grpRecherche"));
    item(o5, QStringLiteral("itmRecherche1"), texte("RECHERCHE1", 50), QStringLiteral("Recherche"));
    o5->AddItem(QStringLiteral("itmRecherche2"), texte("RECHERCHE2", 50))->SetShowCaption(false);
    item(o5, QStringLiteral("itmFlag"), texte("FLAG", 20), QStringLiteral("Ident"));
    TLayoutGroup *o6 = autre->AddLigne(QStringLiteral("grpWeb"));
    item(o6, QStringLiteral("itmSiteWeb"), texte("SITEWEB", 80, -1), QStringLiteral("Site web"));
    item(o6, QStringLiteral("itmEmail"), texte("EMAIL", 80, -1), QStringLiteral("E-mail"));
    TLayoutGroup *o7 = autre->AddLigne(QStringLiteral("grpMonnaie"));
    item(o7, QStringLiteral("itmMonnaie"), texte("MONNAIE", 30), QStringLiteral("Monnaie"));
    item(o7, QStringLiteral("itmCodeBarres"), memo("CODEABARRES"), QStringLiteral("Code à barres"));

    // Photo.
    TLayoutGroup *photo = FTabs->AddGroup(QStringLiteral("tabImage"), QStringLiteral("Image"));
    FImage = new TKvImageEdit;
    FImage->setObjectName(QStringLiteral("image"));
    FImage->SetCustomMenuCaption(QStringLiteral("Choisir une image"));
    FImage->SetDataBinding(&FSrcMedia, QStringLiteral("image"));
    FImage->setMinimumSize(200, 200);
    FMenuImage = new Tkv7PopupMenuImage(this);
    FMenuImage->SetImage(FImage);
    FImage->OnCustomClick = [this](QObject *) { FMenuImage->ChargerImage(); };
    TLayoutItem *itmImage = photo->AddItem(QStringLiteral("itmImage"), FImage);
    itmImage->SetShowCaption(false);
    itmImage->SetAlignHorz(ahClient);
    itmImage->SetAlignVert(avClient);
    FTabs->SetItemIndex(0);

    // What the user does.
    FCategorie->OnEditValueChanged = [this](QObject *) { CategorieChange(); };
    FTarif->OnEditValueChanged = [this](QObject *) { ComboChange(FTarif, QStringLiteral("codecatprix_id")); };
    FReglement->OnEditValueChanged = [this](QObject *) {
        ComboChange(FReglement, QStringLiteral("codereglement_id"));
    };
    FMagasin->OnEditValueChanged = [this](QObject *) { ComboChange(FMagasin, QStringLiteral("mag_id")); };
    FDateDeb->OnEditValueChanged = [this](QObject *s) { ValiditeChange(s); };
    FDateFin->OnEditValueChanged = [this](QObject *s) { ValiditeChange(s); };
    FNbJours->OnEditValueChanged = [this](QObject *s) { ValiditeChange(s); };
    FCode->OnButtonClick = [this](QObject *, int) { ProposerCode(); };
    // A code is checked once the user has typed one and left the editor.
    connect(FCode, &QLineEdit::textEdited, this, [this] { FCode->setProperty("saisi", true); });
    connect(FCode, &QLineEdit::editingFinished, this, [this] {
        if (!FCode->property("saisi").toBool())
            return;
        FCode->setProperty("saisi", false);
        try {
            VerifierCode();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    FRaisonSociale->OnValidate = [](QObject *, QVariant &AValue, QString &AErrorText, bool &AError) {
        if (AValue.toString().trimmed().isEmpty()) {
            AError = true;
            AErrorText = MessageRaisonSociale;
        }
    };
    connect(FFourArt, &QPushButton::clicked, this, [this] {
        try {
            const QString classe = QStringLiteral("TFoKvListeArtFour");
            if (TFormeItem *fenetre = Formes().ActionByClassName(classe)) {
                // The links of this supplier, grouped by supplier.
                const TGUID tiers = InfoParams()->Id();
                fenetre->execute(
                    [tiers](TCustomInfoParams &p) {
                        p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(tiers));
                        p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(TGUID::Empty()));
                        p.SetChamp(QStringLiteral("typeaff"), 1);
                    },
                    {}, false);
            } else if (FenetreAVenir(classe)) {
                AfficherFonctionnaliteEnMigration(FFourArt);
            } else {
                OuvrirFenetreParClasse(classe);
            }
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

TLayoutItem *TFrKvFicheClient::Item(const QString &AName) const {
    return LayoutBase()->FindItem(AName);
}

TLayoutGroup *TFrKvFicheClient::Groupe(const QString &AName) const {
    return LayoutBase()->FindGroup(AName);
}

void TFrKvFicheClient::InitComponent() {
    FClients.SetDatabase(GetFactDatabase());
    FClients.SetSQL(QStringLiteral("SELECT * FROM CLIENT WHERE id = :id"));
    FClients.SetSQLInsert(SqlInsertClient());
    FClients.SetSQLUpdate(SqlUpdateClient());
    FClients.SetSQLDelete(QStringLiteral("UPDATE CLIENT SET datesuppression = CURRENT_TIMESTAMP WHERE (id = "
                                         ":id) AND datesuppression IS NULL"));
    FClients.AfterInsert = [this](TDataSet *) { ValeursNouvelleLigne(); };
    FMedia.SetDatabase(GetFactDatabase());
    FMedia.SetSQL(QStringLiteral(
        "SELECT id, client_id, image FROM media_client WHERE client_id = :id AND datesuppression IS NULL"));
    FMedia.SetSQLInsert(QStringLiteral(
        "INSERT INTO media_client (client_id, image) VALUES (:client_id, :image) RETURNING id"));
    FMedia.SetSQLUpdate(
        QStringLiteral("UPDATE media_client SET client_id = :client_id, image = :image WHERE (id = :id)"));
    FMedia.SetSQLDelete(QStringLiteral("UPDATE media_client SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                       "(id = :id) AND datesuppression IS NULL"));
    FView->SetDatabase(GetFactDatabase());
    FCommerciale->Properties().SetDatabase(GetFactDatabase());
    FCommerciale->Properties().SetKvPropStore(kvSt());
    FCommerciale->Properties().SQL = QStringList{QStringLiteral(
        "SELECT c.id, c.CODECLIENT, C.RAISONSOCIALE, C.OBSERVATION FROM CLIENT c WHERE c.typex = 7 AND "
        "c.ISCOMMERCIAL = true AND c.datesuppression IS NULL ORDER BY 3")};
    FCompte->Properties().SetDatabase(GetFactDatabase());
}

void TFrKvFicheClient::LectureSeuleChange(bool Value) {
    TFrBaseFiche::LectureSeuleChange(Value);
    if (FCode->ButtonCount() > 0)
        FCode->Button(0)->setVisible(!Value);
}

// ---------------------------------------------------------------------------------------------
// Frame: life cycle

void TFrKvFicheClient::CreateFrame() {
    FTabs->SetItemIndex(0);
    LireCategorie();
    TFrBaseFiche::CreateFrame();
    const TGUID id = InfoParams()->Id();
    AvecDataChg([&] { OuvrirDonnees(id, id.IsEmpty()); });
    FView->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(InfoParams()->CodePeriode());
        q.ParamByName(QStringLiteral("CODECLI"))->SetAsGuid(InfoParams()->Id());
    });
    Actualiser(id);
    SetModifiedByUser(false);
}

void TFrKvFicheClient::OuvrirDonnees(const TGUID &AId, bool ANouveau) {
    FClients.Close();
    FClients.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FClients.Open();
    FMedia.Close();
    FMedia.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FMedia.Open();
    if (ANouveau)
        FClients.Append();
    // The photo editor always has a row to write into; an untouched one is never saved.
    if (ANouveau || FMedia.RecordCount() == 0)
        FMedia.Append();
}

void TFrKvFicheClient::ValeursNouvelleLigne() {
    AvecDataChg([this] {
        TFicheClientInfoParams *p = InfoParams();
        FClients.FieldByName(QStringLiteral("id"))->SetAsGuid(TGUID::New());
        SetGuidField(QStringLiteral("iduser_id"), InfoUserDossier()->IDUser());
        FClients.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(p->TypeX().value_or(0));
        if (!p->CodeCat().IsEmpty())
            SetGuidField(QStringLiteral("codecat_id"), p->CodeCat());
        if (!p->mag().IsEmpty())
            SetGuidField(QStringLiteral("mag_id"), p->mag());
        FClients.FieldByName(QStringLiteral("CODECLIENT"))->SetAsString(ProchainCode(false));
        FAutoCodeClient = true;
        FClients.FieldByName(QStringLiteral("CPNUMERO"))->SetAsString(p->cpnumero);
        FClients.FieldByName(QStringLiteral("TAIC"))->SetAsBoolean(false);
        FClients.FieldByName(QStringLiteral("ISCOMMERCIAL"))->SetAsBoolean(false);
        FClients.FieldByName(QStringLiteral("SOLDEMAX"))->SetAsFloat(0);
        FClients.FieldByName(QStringLiteral("REMISEMAX"))->SetAsFloat(0);
    });
}

bool TFrKvFicheClient::isEmpty() const {
    // The defaults of a new row are the program's, never the user's.
    return FClients.Active() && FClients.State() == dsInsert && !ModifiedByUser();
}

void TFrKvFicheClient::Actualiser(const TGUID &AId) {
    AvecDataChg([&] {
        if (FClients.State() != dsEdit && FClients.State() != dsInsert) {
            if (!AId.IsEmpty()) {
                OuvrirDonnees(AId, false);
            } else {
                FClients.Close();
                FClients.Open();
                if (FMedia.State() != dsEdit && FMedia.State() != dsInsert) {
                    FMedia.Close();
                    FMedia.Open();
                    if (FMedia.RecordCount() == 0)
                        FMedia.Append();
                }
            }
        }
        LireCategorie();
        RafraichirAffichage();
    });
}

void TFrKvFicheClient::LireCategorie() {
    TFicheClientInfoParams *p = InfoParams();
    std::unique_ptr<TKvPgSql> q;
    if (!p->CodeCat().IsEmpty()) {
        q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, typex, fmtcode, cpnumero FROM CATCLIENT WHERE id = :catcli"), true);
        q->ParamByName(QStringLiteral("catcli"))->SetAsGuid(p->CodeCat());
    } else {
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT cc.id, cc.typex, cc.fmtcode, cc.cpnumero FROM CLIENT c JOIN CATCLIENT cc ON "
                "cc.id = c.codecat_id WHERE c.id = :codecli"),
            true);
        q->ParamByName(QStringLiteral("codecli"))->SetAsGuid(p->Id());
    }
    q->Execute();
    if (q->Eof())
        return;
    p->SetCodeCat(q->AsUuid(QStringLiteral("id")));
    p->SetTypeX(q->AsInt32(QStringLiteral("typex")));
    p->FFormatCode = q->AsString(QStringLiteral("fmtcode"));
    p->cpnumero = q->AsString(QStringLiteral("cpnumero"));
}

void TFrKvFicheClient::RemplirCategories() {
    TFicheClientInfoParams *p = InfoParams();
    const int kind = p->TypeX().value_or(0);
    TGUID choisie;
    if (kind > 0) {
        // The categories of the record's own kind.
        FCategorie->BeginUpdate();
        FCategorie->ClearItems();
        try {
            auto q = TKvPgSql::CreateRead(
                QStringLiteral(
                    "SELECT id, CATEGORIE AS NOM FROM CATCLIENT WHERE typex = :typex ORDER BY CATEGORIE"),
                true);
            q->ParamByName(QStringLiteral("typex"))->SetAsInteger(kind);
            for (q->Execute(); !q->Eof(); q->Next())
                FCategorie->AddItem(q->AsString(QStringLiteral("NOM")),
                                    TGUIDItem(q->AsUuid(QStringLiteral("id"))));
        } catch (...) {
            FCategorie->EndUpdate();
            throw;
        }
        int index = FCategorie->ItemCount() > 0 ? 0 : -1;
        for (int i = 0; i < FCategorie->ItemCount(); ++i)
            if (GetComboItemGuid(FCategorie, i) == p->CodeCat())
                index = i;
        FCategorie->SetItemIndex(index);
        FCategorie->EndUpdate();
        choisie = GetComboGuid(FCategorie);
    } else {
        choisie =
            infostock.remplissage_CatCli(FCategorie, -1, p->CodeCat(), p->TypeOper().value_or(0), false);
    }
    if (!choisie.IsEmpty() && choisie != p->CodeCat())
        p->SetCodeCat(choisie);
}

void TFrKvFicheClient::RafraichirAffichage() {
    AvecDataChg([this] {
        TFicheClientInfoParams *p = InfoParams();
        const int kind = p->TypeX().value_or(0);
        const bool fiscal = KindIn(kind, {1, 2, 3, 5, 10});
        Groupe(QStringLiteral("grpFiscal"))->SetVisible(fiscal);
        const bool commercial = fiscal && infostock.CheckCommercial();
        Item(QStringLiteral("itmCommerciale"))->SetVisible(commercial);
        Groupe(QStringLiteral("tabTransporteur"))->SetVisible(kind == 10);
        Item(QStringLiteral("itmIsCommercial"))->SetVisible(kind == 7);
        Item(QStringLiteral("itmTarif"))->SetVisible(KindIn(kind, {1, 3}));
        Item(QStringLiteral("itmReglement"))->SetVisible(KindIn(kind, {1, 2, 3, 5, 8, 10}));

        if (commercial && (!ModifiedByUser() || FCommerciale->KeyFieldValue().toString().isEmpty())) {
            const TGUID lien = LireCommercial();
            if (!lien.IsEmpty())
                // (the picker's grid shows keys in the platform's text form)
                FCommerciale->SetKeyFieldValue(GUIDToString(lien));
            else
                FCommerciale->Clear();
        }

        RemplirCategories();

        if (FClients.Active() && (FClients.RecordCount() > 0 || FClients.State() == dsInsert)) {
            p->Catprix = GuidField(QStringLiteral("codecatprix_id"));
            p->Codereglement_id = GuidField(QStringLiteral("codereglement_id"));
            p->Setmag(GuidField(QStringLiteral("mag_id")));
        }
        // The first entry stands for no value when it carries none.
        auto renommer = [](TKvComboBox *c, const QString &ATexte) {
            if (c->ItemCount() > 0 && GetComboItemGuid(c, 0).IsEmpty()) {
                const int index = c->ItemIndex();
                c->setItemText(0, ATexte);
                c->SetItemIndex(index);
            }
        };
        if (Item(QStringLiteral("itmTarif"))->Visible()) {
            p->Catprix = infostock.remplissage_catprix(FTarif, -1, p->Catprix, true);
            renommer(FTarif, QStringLiteral("Aucun tarif"));
        }
        if (Item(QStringLiteral("itmReglement"))->Visible()) {
            p->Codereglement_id =
                infostock.remplissage_modereglement(FReglement, -1, p->Codereglement_id, true);
            renommer(FReglement, QStringLiteral("Aucun règlement"));
        }
        p->Setmag(infostock.remplissage_Magasin(FMagasin, -1, p->mag(), true));
        renommer(FMagasin, QStringLiteral("Aucun magasin"));

        if (!SoldesInitModifies())
            ChargerSoldesInit();

        if (p->datedeb > 0 || p->datefin > 0) {
            MettreEnEdition();
            if (p->datedeb > 0)
                FClients.FieldByName(QStringLiteral("DATEDEBVALID"))->SetAsDateTime(p->datedeb);
            if (p->datefin > 0)
                FClients.FieldByName(QStringLiteral("DATEVALID"))->SetAsDateTime(p->datefin);
        }
        AfficherNbJours();
    });
}

void TFrKvFicheClient::AfficherNbJours() {
    const TDateTime deb = FDateDeb->Date(), fin = FDateFin->Date();
    int jours = 0;
    if (deb != NullDate && fin != NullDate)
        jours = int(std::lround(fin - deb));
    AvecDataChg([&] { FNbJours->SetEditValue(std::max(jours, 0)); });
}

// ---------------------------------------------------------------------------------------------
// Frame: code, category, combos, validity

QString TFrKvFicheClient::ProchainCode(bool AConsommer) {
    if (InfoParams()->CodeCat().IsEmpty())
        return QString();
    auto q = AConsommer ? TKvPgSql::CreateWrite(QLatin1String(SqlConsommation), true)
                        : TKvPgSql::CreateRead(QLatin1String(SqlProposition), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(InfoParams()->CodeCat());
    q->Execute();
    return q->AsString(0);
}

void TFrKvFicheClient::MettreEnEdition() {
    if (FClients.State() != dsEdit && FClients.State() != dsInsert)
        FClients.Edit();
}

void TFrKvFicheClient::VerifierCode() {
    if (flgDataChg())
        return;
    MettreEnEdition();
    FAutoCodeClient = false;
    const QString saisi = FCode->Text().trimmed();
    QString code = saisi;
    bool double_ = false;
    if (saisi.isEmpty()) {
        code = ProchainCode(false);
        FAutoCodeClient = true;
    } else if (CodeDejaPris(saisi)) {
        // A code already used is never kept: the proposal takes its place, and the user is told.
        code = ProchainCode(false);
        FAutoCodeClient = true;
        double_ = true;
    }
    AvecDataChg([&] { FClients.FieldByName(QStringLiteral("CODECLIENT"))->SetAsString(code); });
    if (double_)
        Prompts::ShowWarning(QStringLiteral("Le code « %1 » est déjà pris par un autre tiers de ce type : "
                                            "le code proposé « %2 » le remplace.")
                                 .arg(saisi, code));
}

bool TFrKvFicheClient::CodeDejaPris(const QString &ACode) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT id FROM CLIENT WHERE CODECLIENT = :val AND id <> :id AND TYPEX = :typex AND NOEUD = "
            "public.get_current_noeud() AND datesuppression IS NULL"),
        true);
    q->ParamByName(QStringLiteral("val"))->SetAsString(ACode);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(GuidField(QStringLiteral("id")));
    q->ParamByName(QStringLiteral("typex"))->SetAsInteger(InfoParams()->TypeX().value_or(0));
    q->Execute();
    return !q->Eof();
}

void TFrKvFicheClient::ProposerCode() {
    MettreEnEdition();
    const QString code = ProchainCode(false);
    AvecDataChg([&] { FClients.FieldByName(QStringLiteral("CODECLIENT"))->SetAsString(code); });
    FAutoCodeClient = true;
    SetModifiedByUser(true);
}

void TFrKvFicheClient::CategorieChange() {
    if (flgDataChg())
        return;
    const TGUID cat = GetComboGuid(FCategorie);
    if (!cat.IsEmpty())
        InfoParams()->SetCodeCat(cat);
    LireCategorie();
    AvecDataChg([&] {
        MettreEnEdition();
        SetGuidField(QStringLiteral("codecat_id"), InfoParams()->CodeCat());
        if (FAutoCodeClient)
            FClients.FieldByName(QStringLiteral("CODECLIENT"))->SetAsString(ProchainCode(false));
    });
    Actualiser(InfoParams()->Id());
}

void TFrKvFicheClient::ComboChange(TKvComboBox *ACombo, const QString &AChamp) {
    if (flgDataChg() || ACombo->ItemIndex() < 0)
        return;
    MettreEnEdition();
    SetGuidField(AChamp, GetComboGuid(ACombo));
}

void TFrKvFicheClient::ValiditeChange(QObject *ASender) {
    if (flgDataChg())
        return;
    const TDateTime deb = FDateDeb->Date();
    if (deb == NullDate)
        return;
    AvecDataChg([&] {
        if (ASender == FDateFin) {
            // An end date typed by the user gives the number of days.
            AfficherNbJours();
            return;
        }
        MettreEnEdition();
        const double jours = FNbJours->EditValue().toDouble();
        FClients.FieldByName(QStringLiteral("DATEVALID"))->SetAsDateTime(deb + jours);
    });
}

void TFrKvFicheClient::SetGuidField(const QString &AChamp, const TGUID &AValeur) {
    TField *f = FClients.FieldByName(AChamp);
    if (AValeur.IsEmpty())
        f->Clear();
    else
        f->SetAsGuid(AValeur);
}

TGUID TFrKvFicheClient::GuidField(const QString &AChamp) const {
    if (!FClients.Active())
        return TGUID::Empty();
    TField *f = FClients.FindField(AChamp);
    return f && !f->IsNull() ? f->AsGuid() : TGUID::Empty();
}

// ---------------------------------------------------------------------------------------------
// Frame: opening balances, commercial, photo

void TFrKvFicheClient::ChargerSoldesInit() {
    TLayoutItem *itm = Item(QStringLiteral("itmSoldeInit"));
    if (!itm || !itm->Visible())
        return;
    FView->FillGrid();
    if (!InfoParams()->Id().IsEmpty())
        return;
    // A new third party starts at 0 in every account: the first save writes each of them.
    AvecDataChg([this] {
        TGridDataController *dc = FView->DataController();
        const int solde = dc->IndexOfColumn(FView->ColByName(QStringLiteral("SOLDEINIT")));
        const int actuel = dc->IndexOfColumn(FView->ColByName(QStringLiteral("SOLDEACTUEL")));
        for (int r = 0; r < dc->RecordCount(); ++r) {
            dc->SetValue(r, solde, 0.0);
            dc->SetValue(r, actuel, 0.0);
        }
    });
}

bool TFrKvFicheClient::SoldesInitModifies() const {
    TGridColumn *col = FView->ColByName(QStringLiteral("SOLDEINIT"));
    const int n = FView->DataController()->RecordCount();
    for (int r = 0; r < n; ++r)
        if (FView->IsValueEdited(r, col))
            return true;
    return false;
}

void TFrKvFicheClient::EnregistrerSoldesInit() {
    TLayoutItem *itm = Item(QStringLiteral("itmSoldeInit"));
    const TGUID cli = InfoParams()->Id();
    if (!itm || !itm->Visible() || cli.IsEmpty())
        return;
    TGridColumn *solde = FView->ColByName(QStringLiteral("SOLDEINIT"));
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("SELECT addcomptecliinit(:CODEPERIODE, :CODECLI, :SOLDEINIT, :CATCOMPTE)"), true);
    TKvPgTransaction tr(*q->Database());
    const int n = FView->DataController()->RecordCount();
    for (int r = 0; r < n; ++r) {
        if (!FView->IsValueEdited(r, solde))
            continue;
        const QVariant v = FView->GetValueAtRecordIndex(solde, r);
        const QString catTexte = FView->GetValueByColName(QStringLiteral("CATCOMPTE"), r).toString();
        TGUID cat;
        if (!TryTextToGuid(catTexte, cat))
            throw Exception(
                QStringLiteral("'%1' n'est pas un identifiant de catégorie de compte valide.").arg(catTexte));
        q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(InfoParams()->CodePeriode());
        q->ParamByName(QStringLiteral("CODECLI"))->SetAsGuid(cli);
        q->ParamByName(QStringLiteral("SOLDEINIT"))
            ->SetAsDouble(!v.isValid() || v.isNull() || v.toString().isEmpty() ? 0.0 : v.toDouble());
        q->ParamByName(QStringLiteral("CATCOMPTE"))->SetAsGuid(cat);
        q->Execute();
    }
    tr.Commit();
}

TGUID TFrKvFicheClient::LireCommercial() {
    const TGUID id = GuidField(QStringLiteral("id"));
    if (id.IsEmpty())
        return TGUID::Empty();
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT lc.commercial_id FROM LIENCLICOM lc WHERE lc.codecli_id = "
                       ":codecli AND lc.datesuppression IS NULL"),
        true);
    q->ParamByName(QStringLiteral("codecli"))->SetAsGuid(id);
    q->Execute();
    return q->Eof() ? TGUID::Empty() : q->AsUuid(0);
}

void TFrKvFicheClient::EnregistrerCommercial(const TGUID &ACommercial) {
    const TGUID id = GuidField(QStringLiteral("id"));
    if (id.IsEmpty())
        return;
    auto fermer =
        TKvPgSql::CreateWrite(QStringLiteral("UPDATE LIENCLICOM SET datesuppression = CURRENT_TIMESTAMP "
                                             "WHERE codecli_id = :codecli AND datesuppression IS NULL"),
                              true);
    fermer->ParamByName(QStringLiteral("codecli"))->SetAsGuid(id);
    fermer->Execute();
    if (ACommercial.IsEmpty())
        return;
    auto lien = TKvPgSql::CreateWrite(
        QStringLiteral("INSERT INTO LIENCLICOM (codecli_id, commercial_id) VALUES (:codecli, :commercial)"),
        true);
    lien->ParamByName(QStringLiteral("codecli"))->SetAsGuid(id);
    lien->ParamByName(QStringLiteral("commercial"))->SetAsGuid(ACommercial);
    lien->Execute();
}

bool TFrKvFicheClient::EnregistrerPhoto() {
    const TGUID id = InfoParams()->Id();
    if (!FMedia.Active())
        return false;
    if (id.IsEmpty()) {
        if (FMedia.State() == dsEdit || FMedia.State() == dsInsert)
            AvecDataChg([this] { FMedia.Cancel(); });
        return false;
    }
    const bool enCours = FMedia.State() == dsEdit || FMedia.State() == dsInsert;
    if (!enCours && FMedia.ChangeCount() == 0)
        return false;
    bool sauve = false;
    AvecDataChg([&] {
        if (enCours) {
            FMedia.UpdateRecord();
            TField *image = FMedia.FieldByName(QStringLiteral("image"));
            if (image->IsNull()) {
                const bool existante = FMedia.State() == dsEdit;
                FMedia.Cancel();
                // A photo cleared by the user goes; an empty new row was never one.
                if (existante)
                    FMedia.Delete();
            } else {
                FMedia.FieldByName(QStringLiteral("client_id"))->SetAsGuid(id);
            }
        }
        if (FMedia.State() == dsEdit || FMedia.State() == dsInsert)
            FMedia.Post();
        if (FMedia.ChangeCount() > 0) {
            FMedia.ApplyUpdates();
            sauve = true;
        }
        if (FMedia.RecordCount() == 0)
            FMedia.Append();
    });
    return sauve;
}

// ---------------------------------------------------------------------------------------------
// Frame: save, add

// After a rolled-back save the dataset says its row was written: it is opened again as it was
// before the save (a new row, or the stored one in edit) and takes the values the user typed.
void TFrKvFicheClient::RetablirSaisie(const TGUID &AIdAvant, const QList<QVariant> &AValeurs) {
    if (AValeurs.isEmpty())
        return;
    AvecDataChg([&] {
        FClients.Close();
        FClients.ParamByName(QStringLiteral("id"))->SetAsGuid(AIdAvant);
        FClients.Open();
        if (AIdAvant.IsEmpty() || FClients.IsEmpty())
            FClients.Append();
        else
            FClients.Edit();
        for (int i = 0; i < FClients.FieldCount() && i < AValeurs.size(); ++i) {
            TField *f = FClients.Fields(i);
            if (f->Value() != AValeurs[i])
                f->SetValue(AValeurs[i]);
        }
    });
}

bool TFrKvFicheClient::VerifierCreateur() {
    if (FClients.State() != dsInsert)
        return true;
    if (GuidField(QStringLiteral("iduser_id")).IsEmpty() && !InfoUserDossier()->IDUser().IsEmpty())
        AvecDataChg([this] { SetGuidField(QStringLiteral("iduser_id"), InfoUserDossier()->IDUser()); });
    if (!GuidField(QStringLiteral("iduser_id")).IsEmpty())
        return true;
    InfoParams()->flgError = true;
    Prompts::ShowError(
        QStringLiteral("Le tiers ne peut pas être enregistré : aucun utilisateur n'est associé à la "
                       "session. Reconnectez-vous au dossier puis recommencez."));
    return false;
}

bool TFrKvFicheClient::SauverFiche() {
    TFicheClientInfoParams *p = InfoParams();
    // 1. The balance typed in the grid's editor is posted.
    // (the cell editor commits its value when it loses the focus)
    if (QTableView *t = FView->Table())
        if (QWidget *focus = QApplication::focusWidget(); focus && focus != t && t->isAncestorOf(focus))
            t->setFocus();
    // 2.
    const bool modifieParUtilisateur = ModifiedByUser();
    const bool vide = isEmpty();
    // 3. The identity is checked before anything is written.
    if (!vide && (FClients.State() == dsEdit || FClients.State() == dsInsert)) {
        FClients.UpdateRecord();
        if (FClients.FieldByName(QStringLiteral("RAISONSOCIALE"))->AsString().trimmed().isEmpty()) {
            p->flgError = true;
            Prompts::ShowError(MessageRaisonSociale);
            return false;
        }
        if (!VerifierCreateur())
            return false;
    }
    // 4 to 8 are one unit of work: the CLIENT row, the code drawn from the counter, the
    // commercial and the balances are written together or not at all. After a failure the input
    // stays as typed (the row, the code proposal and the balances) and a later save writes it.
    TKvPgDataBase *db = GetFactDatabase();
    const TGUID idAvant = p->Id();
    const bool codeAutoAvant = FAutoCodeClient;
    QList<QVariant> saisie;
    if (FClients.Active())
        for (int i = 0; i < FClients.FieldCount(); ++i)
            saisie << FClients.Fields(i)->Value();
    bool applique = false;
    {
        std::unique_ptr<TKvPgTransaction> tr;
        if (db && !vide)
            tr = std::make_unique<TKvPgTransaction>(*db);
        auto echec = [&] {
            p->flgError = true;
            tr.reset(); // rolled back
            JournaliserEchec(QStringLiteral("TFrKvFicheClient.RetablirSaisie"),
                             [&] { RetablirSaisie(idAvant, saisie); });
            p->SetId(idAvant);
            FAutoCodeClient = codeAutoAvant;
            SetModifiedByUser(true);
        };
        // 4. A proposed code becomes a number drawn from the counter only now.
        if (FAutoCodeClient && !vide) {
            try {
                // The counter may be behind codes typed by hand: the numbers they hold are passed
                // over (a format without a number gives one code, refused below when taken).
                QString code = ProchainCode(true);
                for (int essai = 1; essai < 1000 && CodeDejaPris(code); ++essai) {
                    const QString suivant = ProchainCode(true);
                    if (suivant == code)
                        break;
                    code = suivant;
                }
                AvecDataChg([&] {
                    MettreEnEdition();
                    FClients.FieldByName(QStringLiteral("CODECLIENT"))->SetAsString(code);
                });
                FAutoCodeClient = false;
            } catch (const std::exception &e) {
                echec();
                ShowError(e, QStringLiteral("TFrKvFicheClient.SauverFiche"));
                return false;
            }
        }
        // Another user may have taken the code since it was typed (or typed the number the
        // counter gave): the record is refused in French before the server refuses the double.
        if (!vide && (FClients.State() == dsEdit || FClients.State() == dsInsert)) {
            const QString code = FClients.FieldByName(QStringLiteral("CODECLIENT"))->AsString().trimmed();
            if (!code.isEmpty() && CodeDejaPris(code)) {
                echec();
                Prompts::ShowError(
                    QStringLiteral("Le code « %1 » est déjà pris par un autre tiers de ce type : "
                                   "le tiers n'est pas enregistré. Choisissez un autre code.")
                        .arg(code));
                return false;
            }
        }
        // 5. (a failure is shown there)
        const TGUID id = GuidField(QStringLiteral("id"));
        applique = TFrBaseFiche::SauverFiche();
        // 6.
        if (p->flgError) {
            echec();
            return false;
        }
        if (applique)
            p->SetId(id);
        // 8. Commercial and balances.
        if (applique || modifieParUtilisateur) {
            try {
                if (Item(QStringLiteral("itmCommerciale"))->Visible()) {
                    TGUID commercial;
                    const QString cle = FCommerciale->KeyFieldValue().toString();
                    if (!cle.isEmpty())
                        commercial = TextToGuid(cle);
                    EnregistrerCommercial(commercial);
                }
                EnregistrerSoldesInit();
                if (tr)
                    tr->Commit();
            } catch (const std::exception &e) {
                echec();
                ShowError(e, QStringLiteral("TFrKvFicheClient.SauverFiche"));
                return false;
            }
        } else if (tr) {
            tr->Commit();
        }
        // 7. The saved row is read again.
        if (applique && id != idAvant)
            AvecDataChg([&] {
                FClients.Close();
                FClients.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
                FClients.Open();
            });
        if (applique || modifieParUtilisateur)
            AvecDataChg([this] { ChargerSoldesInit(); });
    }
    // 9.
    bool photo = false;
    try {
        photo = EnregistrerPhoto();
    } catch (const std::exception &e) {
        p->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheClient.SauverFiche (photo)"));
        return false;
    }
    // 10.
    return applique || photo || modifieParUtilisateur;
}

void TFrKvFicheClient::AjoutClient() {
    TFicheClientInfoParams *p = InfoParams();
    if (!p->CanAdd()) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation d'ajouter un nouveau tiers."));
        return;
    }
    p->flgError = false;
    SauverFiche();
    if (p->flgError)
        return;
    p->SetId(TGUID::Empty());
    Setreadonly(false);
    p->Setmag(InfoUserDossier()->Mag());
    AvecDataChg([this] {
        if (FMedia.State() == dsEdit || FMedia.State() == dsInsert)
            FMedia.Cancel();
        FMedia.Close();
        FMedia.ParamByName(QStringLiteral("id"))->SetAsGuid(TGUID::Empty());
        FMedia.Open();
        FMedia.Append();
        if (FClients.State() == dsEdit || FClients.State() == dsInsert)
            FClients.Cancel();
        FClients.Append();
    });
    FCommerciale->Clear();
    RafraichirAffichage();
    SetModifiedByUser(false);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheClient::TFoKvFicheClient(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Fiche Tiers"));
    resize(900, 640);
    SetFormStyle(fsNormal);
    TLayoutGroup *boutons = GrpRoot()->AddLigne(QStringLiteral("grpBoutons"));
    boutons->SetAlignHorz(ahRight);
    boutons->SetAlignVert(avBottom);
    auto bouton = [&](const QString &ANom, const QString &ATexte, const QString &ABulle) {
        auto *b = new QPushButton(ATexte);
        b->setObjectName(ANom);
        b->setToolTip(ABulle);
        b->setAutoDefault(false);
        b->setFixedWidth(141);
        boutons->AddItem(QStringLiteral("itm") + ANom, b)->SetShowCaption(false);
        return b;
    };
    FbtAjouter = bouton(QStringLiteral("btAjouter"), QStringLiteral("Ajouter"),
                        QStringLiteral("Ajouter un nouveau tièrs"));
    FbtSupprimer = bouton(QStringLiteral("btSupprimer"), QStringLiteral("Supprimer"),
                          QStringLiteral("supprimer ce tièrs"));
    GrpRoot()->MoveTo(ItmValider(), boutons);
    ItmValider()->SetVisible(true);
    btValider()->setToolTip(QStringLiteral("Enregistrer les modifications"));
    btValider()->setDefault(false);
    btValider()->setAutoDefault(false);
    connect(FbtAjouter, &QPushButton::clicked, this, [this] {
        try {
            FicheFrame()->AjoutClient();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FbtSupprimer, &QPushButton::clicked, this, [this] { SupprimerClick(); });
}

TFrBaseFicheClass TFoKvFicheClient::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheClient>();
}

void TFoKvFicheClient::SupprimerClick() {
    TFrKvFicheClient *f = FicheFrame();
    if (!f->SupprimerFiche())
        return;
    f->FCloseForm = true;
    SetModalResult(mrCancel);
}

void TFoKvFicheClient::FormShow() {
    TFoBase::FormShow();
    if (TFrKvFicheClient *f = FicheFrame())
        f->RaisonSociale()->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Entry procedures

bool FicheClientEdit(const TGUID &AId, const TGUID &catId) {
    TGUID cat = catId;
    if (cat.IsEmpty() && !AId.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT codecat_id FROM CLIENT WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        q->Execute();
        if (!q->Eof())
            cat = q->AsUuid(QStringLiteral("codecat_id"));
    }
    if (AId.IsEmpty() || cat.IsEmpty())
        throw Exception(
            QStringLiteral("FicheClientEdit ne peut pas être appelée avec des identifiants vides."));
    NoterElementRecent(anTiers, AId);
    bool ok = false;
    Formes().execute(
        FormeClasseOf<TFoKvFicheClient>(),
        [&](TCustomInfoParams &p) {
            p.SetId(AId);
            p.SetCodeCat(cat);
        },
        [&](TCustomInfoParams &) { ok = true; });
    return ok;
}

bool FicheClientEdit(const TGUID &AId) {
    return FicheClientEdit(AId, TGUID::Empty());
}

TGUID FicheClientNew(const TGUID &ACatClientId) {
    TGUID nouveau;
    Formes().execute(
        FormeClasseOf<TFoKvFicheClient>(),
        [&](TCustomInfoParams &p) {
            p.SetId(TGUID::Empty());
            p.SetCodeCat(ACatClientId);
        },
        [&](TCustomInfoParams &p) { nouveau = p.Id(); });
    return nouveau;
}

namespace {
const TInscription gInscription([] {
    InscrireFenetre("{65797597-3E54-4108-AC28-043409C1920B}", FormeClasseOf<TFoKvFicheClient>(),
                    InfoParamsClassOf<TFicheClientInfoParams>(), true);
    ServicesCommandes().FicheTiersNouveau = FicheClientNew;
    // The document editors' "Fiche tièrs" command opens this record.
    ServicesDocuments().FicheClientEdit = [](const TGUID &AId) { return FicheClientEdit(AId); };
});
} // namespace
