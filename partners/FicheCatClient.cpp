#include "partners/FicheCatClient.h"

#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvSession.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/FenetreCategories.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace CC = CompteurCategorie;

namespace {

const QString TitreDefaut = QStringLiteral("Catégorie des tiers");
const QString CaptionCompteur = QStringLiteral("Utiliser le compteur pour le prochain numéro du tiers");
const QString CaptionRecherche = QStringLiteral("Recherche du dernier numéro et mise à jour du compteur");
const QString QuestionRecodage = QStringLiteral("Vous êtes sur le point de modifier l'ensemble des Codes "
                                                "tiers pour cette catégorie Client\rConfirmer svp");

} // namespace

// ---------------------------------------------------------------------------------------------
// Design

TFrKvFicheCatClient::TFrKvFicheCatClient(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheCatClientInfoParams>()), FSrc(&FCatClient) {
    FCatClient.SetName(QStringLiteral("CatClient"));
    FCatClient.SetKeyFieldName(QStringLiteral("id"));
    Construire();
}

TFrKvFicheCatClient::~TFrKvFicheCatClient() = default;

void TFrKvFicheCatClient::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
    };

    FGroupe = root->AddGroup(QStringLiteral("grpCategorie"), TitreDefaut);
    FCategorie = new Tkv7MruEdit;
    FCategorie->SetMajuscules(true);
    FCategorie->SetMaxLength(80);
    lier(FCategorie, FCategorie, "CATEGORIE");
    FGroupe->AddItem(QStringLiteral("itmCategorie"), FCategorie, QStringLiteral("Catégorie"));

    TLayoutGroup *compteur = FGroupe->AddGroup(QStringLiteral("grpCompteur"), QStringLiteral("Compteur"));
    FUseCompteur = new TKvCheckBox;
    FUseCompteur->setObjectName(QStringLiteral("cbUseCompteur"));
    FUseCompteur->SetDataBinding(&FSrc, QStringLiteral("USECOMPTEUR"));
    compteur->AddItem(QStringLiteral("itmUseCompteur"), FUseCompteur)->SetShowCaption(false);
    TLayoutGroup *l1 = compteur->AddLigne(QStringLiteral("grpValeur"));
    FValeur = new TKvSpinEdit;
    FValeur->setDecimals(0);
    FValeur->setRange(-999999999, 999999999);
    lier(FValeur, FValeur, "COUNTCODE");
    l1->AddItem(QStringLiteral("itmValeur"), FValeur, QStringLiteral("Valeur"));
    FFormat = new TKvTextEdit;
    FFormat->setObjectName(QStringLiteral("Format"));
    FFormat->setMaxLength(35);
    l1->AddItem(QStringLiteral("itmFormat"), FFormat, QStringLiteral("Format"));
    TLayoutGroup *l2 = compteur->AddLigne(QStringLiteral("grpBoutons"));
    FUniformiser = new QPushButton(QStringLiteral("Uniformiser le code"));
    FUniformiser->setObjectName(QStringLiteral("btUniformiser"));
    FUniformiser->setToolTip(
        QStringLiteral("Faire suivre le format aux codes tiers sans changer leur numéro"));
    FUniformiser->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmUniformiser"), FUniformiser)->SetShowCaption(false);
    FRenumeroter = new QPushButton(QStringLiteral("Renuméroter code tiers"));
    FRenumeroter->setObjectName(QStringLiteral("btRenumeroter"));
    FRenumeroter->setToolTip(QStringLiteral("Réorganiser les codes tiers avec le format modifié"));
    FRenumeroter->setAutoDefault(false);
    l2->AddItem(QStringLiteral("itmRenumeroter"), FRenumeroter)->SetShowCaption(false);

    FCompte = new Tkv7DBPopupEditComptable;
    FCompte->setMaxLength(50);
    lier(FCompte, FCompte, "CPNUMERO");
    FGroupe->AddItem(QStringLiteral("itmCpNumero"), FCompte, QStringLiteral("Compta compte"));
    FObservation = new Tkv7MruEdit;
    lier(FObservation, FObservation, "OBSERVATION");
    FGroupe->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Obs."));
    TLayoutGroup *l3 = FGroupe->AddLigne(QStringLiteral("grpIdent"));
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    lier(FFlag, FFlag, "FLAG");
    l3->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));
    FDefaut = new QCheckBox(QStringLiteral("Catégorie par défaut"));
    FDefaut->setObjectName(QStringLiteral("Default"));
    l3->AddItem(QStringLiteral("itmDefaut"), FDefaut)->SetShowCaption(false);

    TLayoutGroup *magasin = FGroupe->AddGroup(QStringLiteral("grpMagasin"), QStringLiteral("Magasin"));
    FMagasin = new TKvComboBox;
    FMagasin->setObjectName(QStringLiteral("Magasin"));
    FMagasin->SetTextHint(QStringLiteral("Choisir un magasin"));
    magasin->AddItem(QStringLiteral("itmMagasin"), FMagasin)->SetShowCaption(false);

    FCatClient.AfterInsert = [this](TDataSet *) { NouvelleLigne(); };
    FCatClient.AfterScroll = [this](TDataSet *) {
        if (!flgDataChg())
            AfficherDefaut();
    };
    FFormat->OnEditValueChanged = [this](QObject *) { FormatChange(); };
    FUseCompteur->OnEditValueChanged = [this](QObject *) { UseCompteurChange(); };
    FValeur->OnEditValueChanged = [this](QObject *) {
        if (!flgDataChg())
            FValeurModifiee = true;
    };
    FMagasin->OnEditValueChanged = [this](QObject *) { MagasinChange(); };
    connect(FDefaut, &QCheckBox::clicked, this, [this] {
        try {
            DefautClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FRenumeroter, &QPushButton::clicked, this, [this] {
        try {
            Renumeroter();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FUniformiser, &QPushButton::clicked, this, [this] {
        try {
            Uniformiser();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

void TFrKvFicheCatClient::InitComponent() {
    FCatClient.SetDatabase(GetFactDatabase());
    FCatClient.SetSQL(QStringLiteral(
        "SELECT c.id, c.NOEUD, c.TYPEX, c.CATEGORIE, "
        "compteur_lire(COALESCE(NULLIF(TRIM(c.FMTCODE), ''), 'CL#####')) AS COUNTCODE, "
        "c.FMTCODE, c.OBSERVATION, c.FLGPONTBASCULE, c.FLAG, c.mag_id, c.USECOMPTEUR, c.CPNUMERO "
        "FROM CATCLIENT c WHERE c.id = :id"));
    // The account column holds no null: an account left empty is stored as an empty text.
    FCatClient.SetSQLInsert(
        QStringLiteral("INSERT INTO CATCLIENT (id, NOEUD, TYPEX, CATEGORIE, FMTCODE, OBSERVATION, "
                       "FLGPONTBASCULE, FLAG, mag_id, "
                       "USECOMPTEUR, CPNUMERO) VALUES (COALESCE(:id, uuidv7()), :NOEUD, :TYPEX, :CATEGORIE, "
                       ":FMTCODE, :OBSERVATION, :FLGPONTBASCULE, "
                       ":FLAG, :mag_id, :USECOMPTEUR, COALESCE(:CPNUMERO, '')) RETURNING id"));
    FCatClient.SetSQLUpdate(QStringLiteral(
        "UPDATE CATCLIENT SET TYPEX = :TYPEX, CATEGORIE = :CATEGORIE, FMTCODE = :FMTCODE, "
        "OBSERVATION = :OBSERVATION, FLGPONTBASCULE = :FLGPONTBASCULE, FLAG = :FLAG, mag_id = :mag_id, "
        "USECOMPTEUR = :USECOMPTEUR, CPNUMERO = COALESCE(:CPNUMERO, ''), DATEMODIF = CURRENT_TIMESTAMP "
        "WHERE (id = :id)"));
    FCatClient.SetSQLDelete(QStringLiteral("DELETE FROM CATCLIENT WHERE (id = :id)"));
    FCategorie->SetSql(QStringLiteral(
        "SELECT DISTINCT categorie FROM catclient WHERE categorie IS NOT NULL ORDER BY categorie"));
    FObservation->SetSql(QStringLiteral(
        "SELECT DISTINCT observation FROM catclient WHERE observation IS NOT NULL ORDER BY observation"));
    FCompte->Properties().SetDatabase(GetFactDatabase());
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFrKvFicheCatClient::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    AvecDataChg([this] {
        TCustomInfoParams *p = InfoParams();
        const TGUID defaut = p->mag().IsEmpty() ? InfoUserDossier()->Mag() : p->mag();
        const TGUID choisi = infostock.remplissage_Magasin(FMagasin, -1, defaut, false);
        p->Setmag(choisi);
        SetMag(choisi);
    });
    Actualiser(InfoParams()->Id());
}

QString TFrKvFicheCatClient::GetTitleNode() {
    return FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("CATEGORIE"))->AsString() : QString();
}

void TFrKvFicheCatClient::Actualiser(const TGUID &AId) {
    {
        const TDataChgGuard g(CompteurDataChg());
        FCatClient.Close();
        FCatClient.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        FCatClient.Open();
        FCatClient.FieldByName(QStringLiteral("CATEGORIE"))->SetRequired(true);
        FCatClient.FieldByName(QStringLiteral("TYPEX"))->SetRequired(true);
        if (AId.IsEmpty() || FCatClient.IsEmpty())
            FCatClient.Append();
        const int genre = FCatClient.FieldByName(QStringLiteral("TYPEX"))->AsInteger();
        if (genre > 0)
            InfoParams()->SetTypeX(genre);
        const QString titre =
            TMetadataRegistry::GetInstance()->GetCliTitle(InfoParams()->TypeX().value_or(0));
        FGroupe->SetCaption(titre.isEmpty() ? TitreDefaut : titre);
        AfficherMagasin();
        AfficherDefaut();
        AfficherModeCompteur();
        AfficherFormat();
    }
    FValeurModifiee = false;
    SetModifiedByUser(false);
}

void TFrKvFicheCatClient::NouvelleLigne() {
    const TDataChgGuard g(CompteurDataChg());
    TCustomInfoParams *p = InfoParams();
    const int genre = p->TypeX().value_or(0);
    FCatClient.FieldByName(QStringLiteral("NOEUD"))
        ->SetAsString(CC::NoeudEffectif({}, InfoUserDossier()->noeud()));
    FCatClient.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(genre);
    const QString format = FormatCategorie(TMetadataRegistry::GetCliCodeMask(genre));
    FCatClient.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(format);
    FCatClient.FieldByName(QStringLiteral("COUNTCODE"))->SetAsInteger(CC::LireCompteur(format));
    FCatClient.FieldByName(QStringLiteral("USECOMPTEUR"))->SetAsBoolean(true);
    FCatClient.FieldByName(QStringLiteral("FLGPONTBASCULE"))->SetAsBoolean(false);
    if (!p->mag().IsEmpty())
        FCatClient.FieldByName(QStringLiteral("mag_id"))->SetAsGuid(p->mag());
    else
        FCatClient.FieldByName(QStringLiteral("mag_id"))->Clear();
    AfficherFormat();
    AfficherModeCompteur();
    AfficherDefaut();
}

bool TFrKvFicheCatClient::isEmpty() const {
    // The defaults of a new row are the program's, never the user's.
    return FCatClient.Active() && FCatClient.State() == dsInsert && !ModifiedByUser();
}

QString TFrKvFicheCatClient::FormatCategorie(const QString &AProposition) const {
    const QString ligne =
        FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("FMTCODE"))->AsString() : QString();
    return CC::FormatEffectif(AProposition, ligne,
                              TMetadataRegistry::GetCliCodeMask(InfoParams()->TypeX().value_or(0)),
                              QStringLiteral("CL#####"));
}

QString TFrKvFicheCatClient::NoeudCategorie() const {
    const QString ligne =
        FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("NOEUD"))->AsString() : QString();
    return CC::NoeudEffectif(ligne, InfoUserDossier()->noeud());
}

bool TFrKvFicheCatClient::EnCours() const {
    return FCatClient.State() == dsEdit || FCatClient.State() == dsInsert;
}

void TFrKvFicheCatClient::PasserEnEdition() {
    if (!EnCours())
        FCatClient.Edit();
}

void TFrKvFicheCatClient::TypeXChange() {
    if (!FCatClient.Active() || !InfoParams()->TypeX().has_value())
        return;
    const int genre = *InfoParams()->TypeX();
    if (genre == FCatClient.FieldByName(QStringLiteral("TYPEX"))->AsInteger())
        return;
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    FCatClient.FieldByName(QStringLiteral("TYPEX"))->SetAsInteger(genre);
}

// ---------------------------------------------------------------------------------------------
// What the page shows

void TFrKvFicheCatClient::AfficherModeCompteur() {
    const bool compteur = FUseCompteur->isChecked();
    const QString texte = compteur ? CaptionCompteur : CaptionRecherche;
    FUseCompteur->setText(texte);
    FUseCompteur->setToolTip(texte);
    FValeur->setEnabled(compteur);
}

void TFrKvFicheCatClient::AfficherDefaut() {
    const TGUID id = FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    const QSignalBlocker b(FDefaut);
    FDefaut->setChecked(!id.IsEmpty() && id == CC::LireDefaut(QLatin1String(CleDefaut)));
}

void TFrKvFicheCatClient::AfficherMagasin() {
    const TGUID mag = FCatClient.FieldByName(QStringLiteral("mag_id"))->AsGuid();
    int index = mag.IsEmpty() && FMagasin->ItemCount() > 0 ? 0 : -1;
    for (int i = 0; i < FMagasin->ItemCount() && !mag.IsEmpty(); ++i)
        if (GetComboItemGuid(FMagasin, i) == mag)
            index = i;
    FMagasin->SetItemIndex(index);
}

void TFrKvFicheCatClient::AfficherFormat() {
    FFormat->SetEditValue(FCatClient.FieldByName(QStringLiteral("FMTCODE"))->AsString());
}

// ---------------------------------------------------------------------------------------------
// What the user does

void TFrKvFicheCatClient::FormatChange() {
    if (flgDataChg() || !FCatClient.Active())
        return;
    const QString format = FFormat->text().trimmed();
    if (format.isEmpty())
        return; // a blank format keeps the one before
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    FCatClient.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(format);
    FCatClient.FieldByName(QStringLiteral("COUNTCODE"))
        ->SetAsInteger(CC::LireCompteur(FormatCategorie(format)));
}

void TFrKvFicheCatClient::UseCompteurChange() {
    if (flgDataChg())
        return;
    AfficherModeCompteur();
    if (!FUseCompteur->isChecked() && FCatClient.Active()) {
        const TDataChgGuard g(CompteurDataChg());
        PasserEnEdition();
        FCatClient.FieldByName(QStringLiteral("COUNTCODE"))
            ->SetAsInteger(CC::LireCompteur(FormatCategorie()));
    }
}

void TFrKvFicheCatClient::MagasinChange() {
    if (flgDataChg() || !FCatClient.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    const TGUID mag = GetComboGuid(FMagasin);
    if (mag.IsEmpty())
        FCatClient.FieldByName(QStringLiteral("mag_id"))->Clear();
    else
        FCatClient.FieldByName(QStringLiteral("mag_id"))->SetAsGuid(mag);
}

void TFrKvFicheCatClient::DefautClick() {
    if (flgDataChg() || !FCatClient.Active())
        return;
    const TGUID id = FCatClient.FieldByName(QStringLiteral("id"))->AsGuid();
    if (id.IsEmpty())
        return; // a new category becomes the default when it is first saved
    if (FDefaut->isChecked())
        CC::EcrireDefaut(QLatin1String(CleDefaut), id);
    else if (CC::LireDefaut(QLatin1String(CleDefaut)) == id)
        CC::EcrireDefaut(QLatin1String(CleDefaut), TGUID::Empty());
}

bool TFrKvFicheCatClient::SauverFiche() {
    if (FCatClient.Active() && EnCours() && !isEmpty()) {
        const TDataChgGuard g(CompteurDataChg());
        FCatClient.UpdateRecord();
        CC::ViderNomBlanc(FCatClient.FieldByName(QStringLiteral("CATEGORIE")));
        if (FCatClient.State() == dsInsert &&
            FCatClient.FieldByName(QStringLiteral("id"))->AsGuid().IsEmpty()) {
            const TGUID cle = CC::NouvelleCle();
            FCatClient.FieldByName(QStringLiteral("id"))->SetAsGuid(cle);
            FCatClient.ParamByName(QStringLiteral("id"))->SetAsGuid(cle);
        }
        if (FCatClient.FieldByName(QStringLiteral("NOEUD"))->AsString().trimmed().isEmpty())
            FCatClient.FieldByName(QStringLiteral("NOEUD"))->SetAsString(NoeudCategorie());
        if (FCatClient.FieldByName(QStringLiteral("FMTCODE"))->AsString().trimmed().isEmpty())
            FCatClient.FieldByName(QStringLiteral("FMTCODE"))->SetAsString(FormatCategorie());
    }
    // The value typed, before the row is read back with the counter as it stands.
    const int valeur =
        FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("COUNTCODE"))->AsInteger() : 0;
    if (!TFrBaseFiche::SauverFiche() || FInfo->flgError)
        return false;
    const TGUID id = FCatClient.FieldByName(QStringLiteral("id"))->AsGuid();
    if (id.IsEmpty())
        return true;
    try {
        FInfo->SetId(id);
        // The counter is set only when the user asked for a value: writing back the value read
        // at opening would take back the numbers drawn since and repeat codes.
        const QString format = FormatCategorie();
        if (FCatClient.FieldByName(QStringLiteral("USECOMPTEUR"))->AsBoolean()) {
            if (FValeurModifiee)
                CC::FixerCompteur(format, valeur);
        } else {
            CC::SynchroniserCodes(CC::TCodesCategorie::Tiers, format, id);
        }
        if (FDefaut->isChecked())
            CC::EcrireDefaut(QLatin1String(CleDefaut), id);
        Actualiser(id);
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheCatClient.SauverFiche"));
        return false;
    }
    return true;
}

bool TFrKvFicheCatClient::Recoder(const QString &ASql) {
    CC::TRecodage r;
    r.LectureSeule = Getreadonly();
    r.ModificationsEnCours = [this] { return ModifiedByUser() || FCatClient.ChangeCount() > 0 || EnCours(); };
    r.Sauver = [this] { return SauverFiche(); };
    r.Categorie = [this] {
        return FCatClient.Active() ? FCatClient.FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    };
    r.Question = QuestionRecodage;
    r.Sql = ASql;
    r.ParamCategorie = QStringLiteral("CATCLI");
    r.Actualiser = [this](const TGUID &AId) { Actualiser(AId); };
    return CC::Recoder(r);
}

bool TFrKvFicheCatClient::Renumeroter() {
    return Recoder(QStringLiteral("SELECT RECALCULCODECLIENT(:CATCLI)"));
}

bool TFrKvFicheCatClient::Uniformiser() {
    return Recoder(QStringLiteral("SELECT AJUSTCODECLI(:CATCLI)"));
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheCatClient::TFoKvFicheCatClient(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(TitreDefaut);
    resize(860, 520);
    SetFormStyle(fsNormal);
}

TFoKvFicheCatClient::~TFoKvFicheCatClient() = default;

TFrBaseFicheClass TFoKvFicheCatClient::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheCatClient>();
}

void TFoKvFicheCatClient::Loaded() {
    TFoBase::Loaded();
    DisposerFenetreCategories(
        *this, FicheFrame()->Source(),
        {{"CATEGORIE", "Catégorie", true}, {"OBSERVATION", "Observation", false}, {"FLAG", "Ident", false}},
        false, QString(), FDisposition);
    connect(FDisposition.Ajouter, &QPushButton::clicked, this, [this] {
        try {
            AjouterClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FDisposition.Supprimer, &QPushButton::clicked, this, [this] {
        try {
            SupprimerClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

void TFoKvFicheCatClient::AjouterClick() {
    FicheFrame()->AjouterFiche();
}

void TFoKvFicheCatClient::SupprimerClick() {
    FicheFrame()->SupprimerFiche();
}

namespace {
const TInscription gInscription([] {
    InscrirePage(PageClasseOf<TFrKvFicheCatClient>(), TSD_TIERS, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    InscrireFenetre("{7CD53381-C748-4D7A-A861-F2A326A4BDEA}", FormeClasseOf<TFoKvFicheCatClient>(),
                    InfoParamsClassOf<TFicheCatClientInfoParams>(), true);
});
} // namespace
