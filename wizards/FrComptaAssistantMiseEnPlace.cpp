#include "wizards/FrComptaAssistantMiseEnPlace.h"

#include "accounting/ComptaModelesTypes.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/AssistantComptable.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "wizards/AssistantsFenetre.h"
#include "wizards/CommercialAssistantTables.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace ComptaAssistant;
using CommercialAssistant::BooleenEtat;
using CommercialAssistant::EntierEtat;
using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;

namespace {

QString CmU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

const char *const CmSqlEtat = "SELECT public.compta_assistant_etat()::text";
const char *const CmSqlAppliquer = "SELECT public.compta_assistant_appliquer(CAST(:p AS jsonb))::text";
const char *const CmSqlSimuler = "SELECT public.compta_assistant_simuler(CAST(:p AS jsonb))::text";

struct TCmEtape {
    const char *Liste;
    const char *Titre;
    const char *Groupe;
    const char *Aide;
};

const TCmEtape CmEtapes[7] = {
    {"1. Profil et diagnostic", "Profil d'activité et diagnostic", "grpProfil",
     "Cet assistant analyse la configuration comptable du dossier et vous guide pour mettre en place une "
     "comptabilité SCF solide. Cochez les activités exercées par l'entreprise et votre mode de suivi des "
     "stocks : les étapes suivantes s'adaptent automatiquement."},
    {"2. Plan comptable SCF", "Plan comptable SCF", "grpPlan",
     "Vérifiez les comptes clés du SCF (résultat 120/129, crédit de TVA 44567, tiers auxiliaires et "
     "lettrables "
     "411/401, banques rapprochables 512/5121). Les comptes existants sont conservés sans perte "
     "d'historique."},
    {"3. Journaux comptables", "Journaux comptables", "grpJournaux",
     "Cochez les journaux à créer. Le journal des à-nouveaux (JAN, type 6) est indispensable pour la clôture "
     "annuelle ; les journaux de paie, stocks, immobilisations et clôture sont proposés selon votre profil."},
    {"4. Imputations des fiches", "Imputations des fiches sources", "grpImputations",
     "Un modèle comptable ne devine jamais un compte absent : complétez les comptes des catégories de TVA, "
     "trésoreries, catégories de tiers et catégories d'articles afin d'éviter tout blocage lors de la "
     "génération."},
    {"5. Modèles d'écritures", "Modèles d'écritures", "grpModeles",
     "Associez un modèle type SCF aux catégories de documents à comptabiliser. Les proformas et bons de "
     "livraison sont décochés par défaut pour éviter les doubles écritures. Par prudence, les modèles sont "
     "créés "
     "inactifs sauf si vous cochez leur activation immédiate."},
    {"6. Analytique et droits", "Analytique et droits d'accès", "grpAnalytDroits",
     "Activez si besoin les axes analytiques préconfigurés (synchronisés avec vos magasins ou productions) "
     "et "
     "vérifiez la séparation des tâches entre génération et validation sur vos groupes d'utilisateurs."},
    {"7. Synthèse et application", "Synthèse et application", "grpRecap",
     "Vérifiez le résumé puis cliquez sur « Appliquer le paramétrage ». Tout est enregistré en une seule "
     "transaction atomique et idempotente : vous pourrez relancer cet assistant à tout moment pour compléter "
     "votre dossier."},
};

QVariant CmValeur(TGridTableView *AView, int ARow, int ACol) {
    return AView->DataController()->Value(ARow, ACol);
}

QString CmTexte(TGridTableView *AView, int ARow, int ACol) {
    return CmValeur(AView, ARow, ACol).toString();
}

bool CmCoche(TGridTableView *AView, int ARow, int ACol) {
    const QVariant v = CmValeur(AView, ARow, ACol);
    return v.isValid() && !v.isNull() && v.toBool();
}

int CmLignes(TGridTableView *AView) {
    return AView->DataController()->RecordCount();
}

// Writes cells of existing rows (the proposal buttons).
void CmEcrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
    TGridMemorySource *s = SourceAssistant(AView);
    s->SetValue(ARow, ACol, AValeur);
}

QCheckBox *CmCase(const char *ATexte, const char *ANom) {
    auto *c = new QCheckBox(CmU(ATexte));
    c->setObjectName(QLatin1String(ANom));
    return c;
}

QPushButton *CmBouton(const char *ATexte, const char *ANom, const char *AHint) {
    auto *b = new QPushButton(CmU(ATexte));
    b->setObjectName(QLatin1String(ANom));
    b->setToolTip(CmU(AHint));
    b->setAutoDefault(false);
    return b;
}

QLabel *CmLigneInfo(const char *ANom) {
    auto *l = new QLabel;
    l->setObjectName(QLatin1String(ANom));
    l->setWordWrap(true);
    return l;
}

QLabel *CmLegende(const char *ATexte) {
    auto *l = new QLabel(CmU(ATexte));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPlainTextEdit *CmMemo(const char *ANom) {
    auto *m = new QPlainTextEdit;
    m->setObjectName(QLatin1String(ANom));
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

QString CmOuiNon(bool AValeur) {
    return AValeur ? CmU("Oui") : CmU("Non");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame

TFrComptaAssistantMiseEnPlace::TFrComptaAssistantMiseEnPlace(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TComptaAssistantMiseEnPlaceInfoParams>()),
      FVide(std::make_unique<TJsonValue>(TJsonValue::array())) {
    setObjectName(QStringLiteral("FrComptaAssistantMiseEnPlace"));
    ChargerBibliotheque();
    ConstruireDesign();
}

TFrComptaAssistantMiseEnPlace::~TFrComptaAssistantMiseEnPlace() = default;

QString TFrComptaAssistantMiseEnPlace::GetTitleNode() {
    return CmU("Assistant de mise en place comptable");
}

void TFrComptaAssistantMiseEnPlace::AppliquerLectureSeule(bool) {
    FmemoDiagnostic->setReadOnly(true);
    FmemoRecap->setReadOnly(true);
}

void TFrComptaAssistantMiseEnPlace::BoutonCancel(TCloseAction &Action) {
    Action = caHide;
}

void TFrComptaAssistantMiseEnPlace::Actualiser(const TGUID &) {
    if (FInitialise && !FApplique)
        ChargerEtat();
}

template <typename F> void TFrComptaAssistantMiseEnPlace::Traiter(F &&AProc) {
    try {
        AProc();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

void TFrComptaAssistantMiseEnPlace::ChargerBibliotheque() {
    FBiblio = std::make_unique<TJsonValue>(ComptaModelesTypes::Charger());
}

void TFrComptaAssistantMiseEnPlace::ConstruireDesign() {
    QStringList etapes, groupes;
    for (const TCmEtape &e : CmEtapes) {
        etapes << CmU(e.Liste);
        groupes << QLatin1String(e.Groupe);
    }
    FVue = CreerSqueletteAssistant(etapes, groupes, 170, 220, CmU("Appliquer le paramétrage"));
    FEtapes = FVue.Etapes;
    FlbTitre = FVue.Titre;
    FlbAide = FVue.Aide;
    FlbTitre->setText(CmU("Assistant de mise en place comptable"));
    for (int i = 0; i < 7; ++i)
        FGroupes[i] = FVue.Groupes[size_t(i)];
    FbtPrecedent = FVue.Precedent;
    FbtSuivant = FVue.Suivant;
    FbtTerminer = FVue.Terminer;
    FbtFermer = FVue.Fermer;
    FbtPrecedent->setToolTip(CmU("Revenir à l'étape précédente sans perdre vos choix"));
    FbtSuivant->setToolTip(CmU("Contrôler cette étape et passer à la suivante"));
    FbtTerminer->setToolTip(
        CmU("Enregistrer tout le paramétrage comptable en une seule transaction atomique"));
    FbtFermer->setToolTip(CmU("Fermer l'assistant de mise en place comptable"));
    const auto groupe = [this](int AEtape) { return new QVBoxLayout(FGroupes[AEtape]); };
    const auto profil = [this] { Traiter([this] { ProfilModifie(); }); };

    // Step 1
    {
        QVBoxLayout *v = groupe(0);
        v->addWidget(CmLegende("Diagnostic initial du dossier"));
        FmemoDiagnostic = CmMemo("memoDiagnostic");
        v->addWidget(FmemoDiagnostic, 1);
        auto *activites = new QGroupBox(CmU("Activités de l'entreprise"));
        activites->setObjectName(QStringLiteral("grpActivites"));
        auto *ga = new QGridLayout(activites);
        FchkVentes = CmCase("Ventes et avoirs clients", "chkVentes");
        FchkAchats = CmCase("Achats et avoirs fournisseurs", "chkAchats");
        FchkImport = CmCase("Importations et frais D3", "chkImport");
        FchkProduction = CmCase("Production / Industrie", "chkProduction");
        FchkLocation = CmCase("Location", "chkLocation");
        FchkPaie = CmCase("Paie intégrée", "chkPaie");
        FchkCharges = CmCase("Charges générales", "chkCharges");
        FchkAnalytique = CmCase("Suivi analytique (axes et budgets)", "chkAnalytique");
        int i = 0;
        for (QCheckBox *c : {FchkVentes, FchkAchats, FchkImport, FchkProduction, FchkLocation, FchkPaie,
                             FchkCharges, FchkAnalytique}) {
            ga->addWidget(c, i / 3, i % 3);
            ++i;
            connect(c, &QCheckBox::toggled, this, profil);
        }
        v->addWidget(activites);
        v->addWidget(CmLegende("Méthode comptable de suivi des stocks"));
        FcbInventaire = new QComboBox;
        FcbInventaire->setObjectName(QStringLiteral("cbInventaire"));
        FcbInventaire->addItem(
            CmU("Inventaire intermittent (achats en 38x, stocks constatés en fin d'exercice)"));
        FcbInventaire->addItem(
            CmU("Inventaire permanent (entrées 30/31 et déstockage CUMP 600/724 à chaque facture)"));
        FcbInventaire->setCurrentIndex(0);
        FcbInventaire->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        FcbInventaire->setMinimumContentsLength(40);
        v->addWidget(FcbInventaire);
        connect(FcbInventaire, &QComboBox::currentIndexChanged, this, profil);
    }
    // Step 2
    {
        QVBoxLayout *v = groupe(1);
        FlbInfoPlan = CmLigneInfo("lbInfoPlan");
        v->addWidget(FlbInfoPlan);
        QPushButton *b =
            CmBouton("Appliquer les réglages SCF recommandés", "btPreselectionPlan",
                     "Appliquer les propriétés SCF recommandées (auxiliaire, lettrable sur 411/401, "
                     "rapprochable sur 512/5121)");
        auto *h = new QHBoxLayout;
        h->addWidget(b);
        h->addStretch(1);
        v->addLayout(h);
        FViewPlan = GrilleAssistant("ViewPlan", ColonnesPlan());
        v->addWidget(FViewPlan, 1);
        FchkAnalytClasses67 = CmCase("Activer le suivi analytique sur tous les comptes actifs des classes 6 "
                                     "(charges) et 7 (produits)",
                                     "chkAnalytClasses67");
        v->addWidget(FchkAnalytClasses67);
        connect(b, &QPushButton::clicked, this, [this] { Traiter([this] { PreselectionPlanClick(); }); });
    }
    // Step 3
    {
        QVBoxLayout *v = groupe(2);
        FlbInfoJournaux = CmLigneInfo("lbInfoJournaux");
        v->addWidget(FlbInfoJournaux);
        FViewJournaux = GrilleAssistant("ViewJournaux", ColonnesJournaux());
        v->addWidget(FViewJournaux, 1);
    }
    // Step 4
    {
        QVBoxLayout *v = groupe(3);
        FlbInfoImputations = CmLigneInfo("lbInfoImputations");
        v->addWidget(FlbInfoImputations);
        QPushButton *b =
            CmBouton("Proposer les comptes SCF par défaut", "btPreselectionImputations",
                     "Pré-remplir les fiches sans compte avec les comptes SCF standards (411, 401, "
                     "4457, 44566, 5121, 531, 700)");
        auto *h = new QHBoxLayout;
        h->addWidget(b);
        h->addStretch(1);
        v->addLayout(h);
        FViewImputations = GrilleAssistant("ViewImputations", ColonnesImputations());
        v->addWidget(FViewImputations, 1);
        auto *hc = new QHBoxLayout;
        // The three long captions of one row break in two lines, so that the row fits a small screen.
        FchkPropagerTiers =
            CmCase("Recopier le compte de la catégorie\nsur les fiches tiers vides", "chkPropagerTiers");
        FchkRemplirAuxiliaires = CmCase("Renseigner automatiquement les codes\nauxiliaires vides des tiers",
                                        "chkRemplirAuxiliaires");
        FchkPropagerArticles = CmCase("Recopier le compte de la catégorie\nsur les fiches articles vides",
                                      "chkPropagerArticles");
        hc->addWidget(FchkPropagerTiers);
        hc->addWidget(FchkRemplirAuxiliaires);
        hc->addWidget(FchkPropagerArticles);
        hc->addStretch(1);
        v->addLayout(hc);
        connect(b, &QPushButton::clicked, this,
                [this] { Traiter([this] { PreselectionImputationsClick(); }); });
    }
    // Step 5
    {
        QVBoxLayout *v = groupe(4);
        FlbInfoModeles = CmLigneInfo("lbInfoModeles");
        v->addWidget(FlbInfoModeles);
        FViewModeles = GrilleAssistant("ViewModeles", ColonnesModeles());
        v->addWidget(FViewModeles, 1);
        FchkActiverModeles = CmCase("Activer immédiatement les modèles créés (décoché par défaut pour vous "
                                    "permettre de les tester d'abord)",
                                    "chkActiverModeles");
        v->addWidget(FchkActiverModeles);
    }
    // Step 6
    {
        QVBoxLayout *v = groupe(5);
        FlbInfoAnalyt = CmLigneInfo("lbInfoAnalyt");
        v->addWidget(FlbInfoAnalyt);
        auto *axes = new QGroupBox(CmU("Axes analytiques à initialiser"));
        axes->setObjectName(QStringLiteral("grpAxes"));
        auto *ga = new QGridLayout(axes);
        FchkAxeMagasin = CmCase("Créer l'axe MAGASIN (synchronisé avec les magasins)", "chkAxeMagasin");
        FchkAxeProd = CmCase("Créer l'axe PRODUCTION (synchronisé avec les productions)", "chkAxeProd");
        FchkAxeCentre = CmCase("Créer l'axe libre CENTRE (centres de coûts et profits)", "chkAxeCentre");
        FchkAxeBloquant = CmCase("Rendre les axes créés obligatoires avec contrôle bloquant à la validation",
                                 "chkAxeBloquant");
        ga->addWidget(FchkAxeMagasin, 0, 0);
        ga->addWidget(FchkAxeProd, 1, 0);
        ga->addWidget(FchkAxeCentre, 2, 0);
        ga->addWidget(FchkAxeBloquant, 3, 0);
        v->addWidget(axes);
        v->addWidget(CmLegende("Audit des droits comptables par groupe d'utilisateurs"));
        FViewGroupes = GrilleAssistant("ViewGroupes", ColonnesGroupes());
        FViewGroupes->OptionsData().Editing = false;
        v->addWidget(FViewGroupes, 1);
    }
    // Step 7
    {
        QVBoxLayout *v = groupe(6);
        v->addWidget(CmLegende("Récapitulatif et compte rendu"));
        FmemoRecap = CmMemo("memoRecap");
        v->addWidget(FmemoRecap, 1);
    }

    connect(FEtapes, &QListWidget::currentRowChanged, this, [this] { Traiter([this] { EtapesClick(); }); });
    connect(FbtPrecedent, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(false); }); });
    connect(FbtSuivant, &QPushButton::clicked, this, [this] { Traiter([this] { Naviguer(true); }); });
    connect(FbtTerminer, &QPushButton::clicked, this, [this] { Traiter([this] { TerminerClick(); }); });
    connect(FbtFermer, &QPushButton::clicked, this, [this] { Traiter([this] { FermerClick(); }); });

    TLayoutItem *item = GrpRoot()->AddItem(QStringLiteral("itmAssistant"), FVue.Racine);
    item->SetShowCaption(false);
    item->SetAlignHorz(ahClient);
    item->SetAlignVert(avClient);
}

void TFrComptaAssistantMiseEnPlace::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // The editing rules of the rows: a journal that exists, or a category that has its model
    // already, stays as it is.
    FViewJournaux->OnEditing = [](TGridTableView *AView, int ARow, TGridColumn *, bool &AAllow) {
        if (CmCoche(AView, ARow, ColJournal::Existe))
            AAllow = false;
    };
    FViewModeles->OnEditing = [](TGridTableView *AView, int ARow, TGridColumn *, bool &AAllow) {
        if (CmCoche(AView, ARow, ColModele::AModele))
            AAllow = false;
    };
}

// ---- loading

void TFrComptaAssistantMiseEnPlace::Initialiser() {
    FInitialise = true;
    FApplique = false;
    ChargerEtat();
    FEtape = 0;
    AfficherEtape();
}

void TFrComptaAssistantMiseEnPlace::ChargerEtat() {
    FEtat.reset();
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(QLatin1String(CmSqlEtat), true);
    q->Execute();
    if (q->RecordCount() > 0) {
        const QString texte = q->AsString(0);
        try {
            TJsonValue v = Json::Parse(texte);
            if (v.is_object())
                FEtat = std::make_unique<TJsonValue>(std::move(v));
        } catch (const EJsonError &e) {
            // Reported below as an unreadable audit.
            ErrorSink::Journaliser(e, QStringLiteral("compta_assistant_etat"));
        }
    }
    q->Close();
    if (!FEtat)
        throw Exception(CmU("État du paramétrage comptable illisible."));
    TDrapeauAssistant chargement(FChargement);
    RemplirProfil();
    RemplirPlan();
    RemplirJournaux();
    RemplirImputations();
    RemplirModeles();
    RemplirAnalytique();
}

ComptaAssistant::TActivites TFrComptaAssistantMiseEnPlace::Activites() const {
    TActivites a;
    a.Ventes = FchkVentes->isChecked();
    a.Achats = FchkAchats->isChecked();
    a.Import = FchkImport->isChecked();
    a.Production = FchkProduction->isChecked();
    a.Location = FchkLocation->isChecked();
    a.Paie = FchkPaie->isChecked();
    a.Charges = FchkCharges->isChecked();
    return a;
}

bool TFrComptaAssistantMiseEnPlace::InventairePermanent() const {
    return FcbInventaire->currentIndex() == 1;
}

// ---- navigation

void TFrComptaAssistantMiseEnPlace::AfficherEtape() {
    const TCmEtape &e = CmEtapes[FEtape];
    AssistantAfficherEtape(FVue, FEtape, FApplique, CmU(e.Titre),
                           FApplique ? CmU("Paramétrage enregistré avec succès. Compte rendu ci-dessous.")
                                     : CmU(e.Aide),
                           FChargement);
    if (FEtape == 6 && !FApplique)
        ConstruireRecapitulatif();
}

void TFrComptaAssistantMiseEnPlace::AllerAEtape(int AEtape) {
    AssistantAllerAEtape(
        FEtape, AEtape, 6, [this](int AEtape) { ValiderEtape(AEtape); }, [this] { AfficherEtape(); });
}

void TFrComptaAssistantMiseEnPlace::Naviguer(bool ASuivant) {
    try {
        AllerAEtape(ASuivant ? FEtape + 1 : FEtape - 1);
    } catch (const Exception &e) {
        Prompts::ShowWarning(e.Message());
    }
}

void TFrComptaAssistantMiseEnPlace::EtapesClick() {
    if (FChargement || FApplique || FEtapes->currentRow() < 0)
        return;
    try {
        AllerAEtape(FEtapes->currentRow());
    } catch (const Exception &e) {
        Prompts::ShowWarning(e.Message());
    }
    TDrapeauAssistant chargement(FChargement);
    FEtapes->setCurrentRow(FEtape);
}

void TFrComptaAssistantMiseEnPlace::ValiderEtape(int AEtape) {
    switch (AEtape) {
    case 1:
        FViewPlan->CommitEdit();
        return;
    case 2: {
        FViewJournaux->CommitEdit();
        struct TRetenu {
            int Ligne;
            QString Code;
            bool Existe;
        };
        std::vector<TRetenu> retenus;
        for (int r = 0; r < CmLignes(FViewJournaux); ++r) {
            if (!CmCoche(FViewJournaux, r, ColJournal::Creer))
                continue;
            retenus.push_back({r, CmTexte(FViewJournaux, r, ColJournal::Code).trimmed().toUpper(),
                               CmCoche(FViewJournaux, r, ColJournal::Existe)});
        }
        for (const TRetenu &j : retenus) {
            if (j.Code.isEmpty() || CmTexte(FViewJournaux, j.Ligne, ColJournal::Libelle).trimmed().isEmpty())
                throw Exception(CmU("Chaque journal retenu doit avoir un code et un libellé."));
            if (j.Existe)
                continue;
            for (const TRetenu &autre : retenus)
                if (autre.Ligne != j.Ligne && autre.Code == j.Code)
                    throw Exception(CmU("Le code journal %1 est utilisé deux fois.").arg(j.Code));
        }
        return;
    }
    case 3: {
        FViewImputations->CommitEdit();
        static const QRegularExpression compte(QStringLiteral("^[0-9]{2,20}$"));
        for (int r = 0; r < CmLignes(FViewImputations); ++r) {
            const QString c = CmTexte(FViewImputations, r, ColImput::Compte).trimmed();
            if (!c.isEmpty() && !compte.match(c).hasMatch())
                throw Exception(
                    CmU("Fiche « %1 » : numéro de compte invalide (%2). Utilisez 2 à 20 chiffres.")
                        .arg(CmTexte(FViewImputations, r, ColImput::Fiche), c));
        }
        return;
    }
    case 4:
        FViewModeles->CommitEdit();
        for (int r = 0; r < CmLignes(FViewModeles); ++r) {
            if (!CmCoche(FViewModeles, r, ColModele::Creer) || CmCoche(FViewModeles, r, ColModele::AModele))
                continue;
            const QString categorie = CmTexte(FViewModeles, r, ColModele::Categorie);
            if (CmTexte(FViewModeles, r, ColModele::ModeleType).trimmed().isEmpty())
                throw Exception(
                    CmU("Catégorie « %1 » : choisissez un modèle type SCF ou décochez sa création.")
                        .arg(categorie));
            if (CmTexte(FViewModeles, r, ColModele::Journal).trimmed().isEmpty())
                throw Exception(CmU("Catégorie « %1 » : choisissez un journal destinataire.").arg(categorie));
        }
        return;
    default:
        return;
    }
}

void TFrComptaAssistantMiseEnPlace::ConstruireRecapitulatif() {
    int aCreer = 0, existants = 0;
    for (int r = 0; r < CmLignes(FViewPlan); ++r)
        (CmCoche(FViewPlan, r, ColPlan::Existe) ? existants : aCreer) += 1;
    // The apply creates more than the plan's missing rows (their parents, the accounts that the
    // records and the models name): the server rehearses the apply and rolls it back, so that the
    // count announced is the count made. A set-up the apply would refuse keeps the plan's count;
    // the apply says why.
    try {
        const QString texte =
            AssistantAppliquer(QLatin1String(CmSqlSimuler), Json::Dump(ConstruirePayload(), -1, true));
        const int crees = EntierEtat(Json::Parse(texte), "comptes_crees", -1);
        if (crees >= 0)
            aCreer = crees;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("compta_assistant_simuler"));
    }
    QStringList codes;
    for (int r = 0; r < CmLignes(FViewJournaux); ++r)
        if (CmCoche(FViewJournaux, r, ColJournal::Creer) && !CmCoche(FViewJournaux, r, ColJournal::Existe))
            codes << CmTexte(FViewJournaux, r, ColJournal::Code).trimmed().toUpper();
    int renseignees = 0;
    for (int r = 0; r < CmLignes(FViewImputations); ++r)
        renseignees += CmTexte(FViewImputations, r, ColImput::Compte).trimmed().isEmpty() ? 0 : 1;
    int modeles = 0;
    for (int r = 0; r < CmLignes(FViewModeles); ++r)
        modeles +=
            CmCoche(FViewModeles, r, ColModele::Creer) && !CmCoche(FViewModeles, r, ColModele::AModele);
    int axes = 0;
    for (QCheckBox *c : {FchkAxeMagasin, FchkAxeProd, FchkAxeCentre})
        axes += c->isEnabled() && c->isChecked();
    QStringList l;
    l << CmU("- Plan comptable SCF : %1 compte(s) à créer, %2 compte(s) clés vérifiés%3.")
             .arg(aCreer)
             .arg(existants)
             .arg(FchkAnalytClasses67->isChecked() ? CmU(" + suivi analytique classes 6 et 7") : QString());
    l << CmU("- Journaux comptables : %1 nouveau(x) journal(aux)%2.")
             .arg(codes.size())
             .arg(codes.isEmpty()
                      ? QString()
                      : QStringLiteral(" (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')'));
    l << CmU("- Imputations des fiches : %1 fiche(s) avec compte renseigné%2%3.")
             .arg(renseignees)
             .arg(FchkPropagerTiers->isChecked() ? CmU(", propagation aux tiers vides") : QString(),
                  FchkRemplirAuxiliaires->isChecked() ? CmU(", remplissage automatique des auxiliaires vides")
                                                      : QString());
    l << CmU("- Modèles d'écritures : %1 modèle(s) à créer (%2).")
             .arg(modeles)
             .arg(FchkActiverModeles->isChecked() ? CmU("activés immédiatement")
                                                  : CmU("inactifs à tester avant activation"));
    l << CmU("- Comptabilité analytique : %1 axe(s) à créer%2.")
             .arg(axes)
             .arg(axes >= 1 && FchkAxeBloquant->isChecked() ? CmU(" (contrôle bloquant à la validation)")
                                                            : QString());
    l << QString();
    l << CmU("Aucune donnée n'a encore été modifiée. Cliquez sur « Appliquer le paramétrage » pour tout "
             "enregistrer en une seule transaction.");
    FmemoRecap->setPlainText(l.join(QLatin1Char('\n')));
}

void TFrComptaAssistantMiseEnPlace::FermerClick() {
    AssistantFermer(this, FApplique, FEtape, CmU("Quitter l'assistant sans enregistrer le paramétrage ?"));
}

// ---- proposals

void TFrComptaAssistantMiseEnPlace::RemplirProfil() {
    const TJsonValue &etat = *FEtat;
    FmemoDiagnostic->setPlainText(LignesDiagnostic(etat).join(QLatin1Char('\n')));
    static const TJsonValue aucun = TJsonValue::object();
    const auto it = etat.find("activite_detectee");
    const TJsonValue &activite = it != etat.end() ? *it : aucun;
    FchkVentes->setChecked(true);
    FchkAchats->setChecked(true);
    FchkImport->setChecked(BooleenEtat(activite, "importations"));
    FchkProduction->setChecked(BooleenEtat(activite, "production"));
    FchkLocation->setChecked(BooleenEtat(activite, "location"));
    FchkPaie->setChecked(BooleenEtat(activite, "paie"));
    FchkCharges->setChecked(BooleenEtat(activite, "charges"));
    const auto an = etat.find("analytique");
    FchkAnalytique->setChecked(an != etat.end() && !TableauEtat(*an, "axes", *FVide).empty());
    if (FcbInventaire->currentIndex() < 0)
        FcbInventaire->setCurrentIndex(0);
}

void TFrComptaAssistantMiseEnPlace::RemplirPlan() {
    static const TJsonValue aucun = TJsonValue::object();
    const auto it = FEtat->find("plan");
    const TJsonValue &plan = it != FEtat->end() ? *it : aucun;
    FlbInfoPlan->setText(
        CmU("Plan actif : %1 comptes actifs | %2 auxiliaires | %3 lettrables | %4 rapprochables | "
            "%5 analytiques.")
            .arg(TexteEtat(plan, "nb_comptes_actifs"), TexteEtat(plan, "nb_auxiliaires"),
                 TexteEtat(plan, "nb_lettrables"), TexteEtat(plan, "nb_rapprochables"),
                 TexteEtat(plan, "nb_analytiques")));
    std::vector<std::vector<QVariant>> lignes;
    for (const TJsonValue &c : TableauEtat(plan, "comptes_cles", *FVide)) {
        const bool existe = BooleenEtat(c, "existe");
        std::vector<QVariant> l(ColPlan::Nombre);
        l[ColPlan::Compte] = TexteEtat(c, "cpnumero");
        l[ColPlan::Libelle] = TexteEtat(c, "libcompte");
        l[ColPlan::Etat] =
            existe ? (BooleenEtat(c, "actif") ? CmU("Actif") : CmU("Inactif")) : CmU("À créer");
        l[ColPlan::Auxiliaire] = BooleenEtat(c, "estauxiliaire") || (!existe && BooleenEtat(c, "rec_aux"));
        l[ColPlan::Lettrable] = BooleenEtat(c, "estlettrable") || (!existe && BooleenEtat(c, "rec_let"));
        l[ColPlan::Rapprochable] =
            BooleenEtat(c, "estrapprochable") || (!existe && BooleenEtat(c, "rec_rap"));
        l[ColPlan::Analytique] = BooleenEtat(c, "estanalytique");
        l[ColPlan::Existe] = existe;
        l[ColPlan::Nature] = TexteEtat(c, "nature");
        l[ColPlan::Parent] = TexteEtat(c, "parentcp");
        l[ColPlan::RecAux] = BooleenEtat(c, "rec_aux");
        l[ColPlan::RecLet] = BooleenEtat(c, "rec_let");
        l[ColPlan::RecRap] = BooleenEtat(c, "rec_rap");
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewPlan, lignes);
    FchkAnalytClasses67->setChecked(FchkAnalytique->isChecked());
}

void TFrComptaAssistantMiseEnPlace::PreselectionPlanClick() {
    FViewPlan->CommitEdit();
    FViewPlan->BeginUpdate();
    for (int r = 0; r < CmLignes(FViewPlan); ++r) {
        CmEcrire(FViewPlan, r, ColPlan::Auxiliaire, CmCoche(FViewPlan, r, ColPlan::RecAux));
        CmEcrire(FViewPlan, r, ColPlan::Lettrable, CmCoche(FViewPlan, r, ColPlan::RecLet));
        CmEcrire(FViewPlan, r, ColPlan::Rapprochable, CmCoche(FViewPlan, r, ColPlan::RecRap));
    }
    SourceAssistant(FViewPlan)->DataChanged();
    FViewPlan->EndUpdate();
}

void TFrComptaAssistantMiseEnPlace::RemplirJournaux() {
    const TJsonValue &journaux = TableauEtat(*FEtat, "journaux", *FVide);
    FlbInfoJournaux->setText(
        CmU("%1 journal(aux) déjà présent(s) dans le dossier. Cochez les journaux "
            "complémentaires à créer (le journal JAN type 6 est requis pour la clôture).")
            .arg(journaux.size()));
    const TActivites a = Activites();
    std::vector<std::vector<QVariant>> lignes;
    for (const TJsonValue &t : TableauEtat(*FEtat, "types_journaux", *FVide)) {
        const int typex = EntierEtat(t, "typex");
        const bool existe = BooleenEtat(t, "existe");
        std::vector<QVariant> l(ColJournal::Nombre);
        l[ColJournal::Creer] =
            JournalRetenuParDefaut(typex, existe, BooleenEtat(t, "essentiel"), a, InventairePermanent());
        l[ColJournal::Type] = LibelleTypeJournal(typex);
        l[ColJournal::Code] = TexteEtat(t, "codejournal");
        l[ColJournal::Libelle] = TexteEtat(t, "categorie");
        l[ColJournal::Format] = TexteEtat(t, "fmtpiece");
        l[ColJournal::Etat] = existe ? CmU("Existe déjà") : CmU("À créer");
        l[ColJournal::Typex] = typex;
        l[ColJournal::Existe] = existe;
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewJournaux, lignes);
}

void TFrComptaAssistantMiseEnPlace::RemplirImputations() {
    std::vector<std::vector<QVariant>> lignes;
    int sansCompte = 0;
    const auto ajouter = [&](const TJsonValue &AFiche, const char *ATypeFiche, const QString &AFiche2,
                             const QString &ADetail, const QString &AStatut, const char *AGenre, int AType) {
        std::vector<QVariant> l(ColImput::Nombre);
        const QString compte = TexteEtat(AFiche, "cpnumero");
        sansCompte += compte.isEmpty() ? 1 : 0;
        l[ColImput::TypeFiche] = CmU(ATypeFiche);
        l[ColImput::Fiche] = AFiche2;
        l[ColImput::Detail] = ADetail;
        l[ColImput::Compte] = compte;
        l[ColImput::Statut] = AStatut;
        l[ColImput::Genre] = QLatin1String(AGenre);
        l[ColImput::Cle] = TexteEtat(AFiche, "id");
        l[ColImput::Type] = AType;
        lignes.push_back(std::move(l));
    };
    const auto statutValide = [](const TJsonValue &AFiche) {
        return BooleenEtat(AFiche, "compte_valide")       ? CmU("Valide")
               : !TexteEtat(AFiche, "cpnumero").isEmpty() ? CmU("À vérifier")
                                                          : CmU("Manquant");
    };
    const auto statutRenseigne = [](const TJsonValue &AFiche) {
        return TexteEtat(AFiche, "cpnumero").isEmpty() ? CmU("Manquant") : CmU("Renseigné");
    };
    for (const TJsonValue &f : TableauEtat(*FEtat, "tva", *FVide))
        ajouter(f, "TVA", TexteEtat(f, "categorie"), CmU("Taux ") + TexteEtat(f, "tva") + CmU(" %"),
                statutValide(f), "tva", 0);
    for (const TJsonValue &f : TableauEtat(*FEtat, "tresoreries", *FVide)) {
        const int typex = EntierEtat(f, "typex");
        QString detail = typex == 1 ? CmU("Caisse") : CmU("Banque");
        if (!TexteEtat(f, "nombanque").isEmpty())
            detail += CmU(" — ") + TexteEtat(f, "nombanque");
        ajouter(f, "Trésorerie", TexteEtat(f, "nocompte"), detail, statutValide(f), "tresorerie", typex);
    }
    for (const TJsonValue &f : TableauEtat(*FEtat, "catclients", *FVide))
        ajouter(f, "Catégorie tiers", TexteEtat(f, "categorie"),
                CmU("%1 tiers (%2 sans compte, %3 sans aux.)")
                    .arg(TexteEtat(f, "nb_tiers"), TexteEtat(f, "nb_sans_compte"),
                         TexteEtat(f, "nb_sans_auxiliaire")),
                statutRenseigne(f), "catclient", EntierEtat(f, "typex"));
    for (const TJsonValue &f : TableauEtat(*FEtat, "catarticles", *FVide))
        ajouter(f, "Catégorie articles", TexteEtat(f, "categorie"),
                TexteEtat(f, "nb_articles") + CmU(" article(s)"), statutRenseigne(f), "catarticle",
                EntierEtat(f, "typex"));
    RemplirGrilleAssistant(FViewImputations, lignes);
    FlbInfoImputations->setText(
        CmU("%1 fiche(s) recensée(s) dont %2 sans compte comptable. Cliquez sur « Proposer "
            "les comptes SCF par défaut » pour pré-remplir les lignes vides.")
            .arg(lignes.size())
            .arg(sansCompte));
    FchkPropagerTiers->setChecked(true);
    FchkRemplirAuxiliaires->setChecked(true);
    FchkPropagerArticles->setChecked(false);
}

void TFrComptaAssistantMiseEnPlace::PreselectionImputationsClick() {
    FViewImputations->CommitEdit();
    FViewImputations->BeginUpdate();
    for (int r = 0; r < CmLignes(FViewImputations); ++r) {
        if (!CmTexte(FViewImputations, r, ColImput::Compte).trimmed().isEmpty())
            continue;
        const QString compte = CompteParDefaut(CmTexte(FViewImputations, r, ColImput::Genre),
                                               CmTexte(FViewImputations, r, ColImput::Fiche).toUpper(),
                                               CmValeur(FViewImputations, r, ColImput::Type).toInt());
        CmEcrire(FViewImputations, r, ColImput::Compte, compte);
        CmEcrire(FViewImputations, r, ColImput::Statut, CmU("Proposé"));
    }
    SourceAssistant(FViewImputations)->DataChanged();
    FViewImputations->EndUpdate();
}

QString TFrComptaAssistantMiseEnPlace::ModeleTypeParDefaut(int ATypex, bool AFlgTva) const {
    return ComptaAssistant::ModeleTypeParDefaut(ATypex, AFlgTva, InventairePermanent());
}

QString TFrComptaAssistantMiseEnPlace::JournalParDefaut(int ATypex) const {
    return ComptaAssistant::JournalParDefaut(ATypex,
                                             FEtat ? TableauEtat(*FEtat, "journaux", *FVide) : *FVide);
}

bool TFrComptaAssistantMiseEnPlace::ProfilConcerne(int ATypex) const {
    return ComptaAssistant::ProfilConcerne(ATypex, Activites());
}

bool TFrComptaAssistantMiseEnPlace::EstCategorieNonComptable(const QString &ACategorie) {
    return ComptaAssistant::EstCategorieNonComptable(ACategorie);
}

void TFrComptaAssistantMiseEnPlace::RemplirModeles() {
    // The two lists of choices.
    QStringList modeles{QString()};
    for (const TJsonValue &m : TableauEtat(*FBiblio, "modeles", *FVide))
        modeles << TexteEtat(m, "libelle");
    QStringList journaux;
    const auto ajouterJournal = [&journaux](const QString &ACode) {
        if (!ACode.isEmpty() && !journaux.contains(ACode))
            journaux << ACode;
    };
    for (const TJsonValue &j : TableauEtat(*FEtat, "journaux", *FVide))
        ajouterJournal(TexteEtat(j, "codejournal"));
    for (int r = 0; r < CmLignes(FViewJournaux); ++r)
        if (CmCoche(FViewJournaux, r, ColJournal::Creer))
            ajouterJournal(CmTexte(FViewJournaux, r, ColJournal::Code).trimmed().toUpper());
    FViewModeles->Columns(ColModele::ModeleType)->Properties().Items = modeles;
    FViewModeles->Columns(ColModele::Journal)->Properties().Items = journaux;

    std::vector<std::vector<QVariant>> lignes;
    int sansModele = 0;
    for (const TJsonValue &c : TableauEtat(*FEtat, "catfactures", *FVide)) {
        const int typex = EntierEtat(c, "typex");
        const bool aModele = !TexteEtat(c, "modele_id").isEmpty();
        sansModele += aModele ? 0 : 1;
        const TJsonValue *type = ModeleParId(*FBiblio, ModeleTypeParDefaut(typex, BooleenEtat(c, "flgtva")));
        const QString libelleType = type ? TexteEtat(*type, "libelle") : QString();
        QString journal = JournalParDefaut(typex);
        if (!journal.isEmpty() && !journaux.contains(journal))
            journal = journaux.isEmpty() ? QString() : journaux.front();
        std::vector<QVariant> l(ColModele::Nombre);
        l[ColModele::Creer] = !aModele && !libelleType.isEmpty() && ProfilConcerne(typex) &&
                              !EstCategorieNonComptable(TexteEtat(c, "categorie"));
        l[ColModele::Categorie] = TexteEtat(c, "categorie");
        l[ColModele::Docs] = EntierEtat(c, "nb_docs");
        l[ColModele::Existant] =
            aModele ? TexteEtat(c, "modele_libelle") +
                          (BooleenEtat(c, "modele_actif") ? CmU(" [Actif]") : CmU(" [Inactif]"))
                    : CmU("(aucun)");
        l[ColModele::ModeleType] = aModele ? QString() : libelleType;
        l[ColModele::Journal] = aModele ? QString() : journal;
        l[ColModele::Cle] = TexteEtat(c, "id");
        l[ColModele::AModele] = aModele;
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewModeles, lignes);
    FlbInfoModeles->setText(
        CmU("%1 catégorie(s) de documents éligibles (%2 sans modèle comptable). Seules les "
            "catégories cochées recevront un nouveau modèle.")
            .arg(lignes.size())
            .arg(sansModele));
    FchkActiverModeles->setChecked(false);
}

void TFrComptaAssistantMiseEnPlace::RemplirAnalytique() {
    static const TJsonValue aucun = TJsonValue::object();
    const auto it = FEtat->find("analytique");
    const TJsonValue &analytique = it != FEtat->end() ? *it : aucun;
    const TJsonValue &axes = TableauEtat(analytique, "axes", *FVide);
    bool magasin = false, production = false, centre = false;
    for (const TJsonValue &a : axes) {
        const QString code = TexteEtat(a, "code").toUpper();
        const QString source = TexteEtat(a, "source_metier");
        magasin |= code == QLatin1String("MAGASIN") ||
                   source.compare(QLatin1String("magasin"), Qt::CaseInsensitive) == 0;
        production |= code == QLatin1String("PRODUCTION") ||
                      source.compare(QLatin1String("production"), Qt::CaseInsensitive) == 0;
        centre |= code == QLatin1String("CENTRE");
    }
    const bool analyt = FchkAnalytique->isChecked();
    FchkAxeMagasin->setEnabled(!magasin);
    FchkAxeMagasin->setChecked(analyt && !magasin && EntierEtat(analytique, "nb_magasins") > 0);
    FchkAxeProd->setEnabled(!production);
    FchkAxeProd->setChecked(analyt && FchkProduction->isChecked() && !production);
    FchkAxeCentre->setEnabled(!centre);
    FchkAxeCentre->setChecked(analyt && !centre);
    FchkAxeBloquant->setChecked(false);
    FlbInfoAnalyt->setText(
        CmU("%1 axe(s) analytique(s) déjà configuré(s) | %2 magasin(s) | %3 fiche(s) de "
            "production.")
            .arg(axes.size())
            .arg(TexteEtat(analytique, "nb_magasins"), TexteEtat(analytique, "nb_productions")));
    std::vector<std::vector<QVariant>> lignes;
    for (const TJsonValue &g : TableauEtat(*FEtat, "groupes", *FVide)) {
        std::vector<QVariant> l(ColGroupe::Nombre);
        l[ColGroupe::Groupe] = TexteEtat(g, "nom");
        l[ColGroupe::Utilisateurs] = EntierEtat(g, "nb_utilisateurs");
        l[ColGroupe::Consulter] = CmOuiNon(BooleenEtat(g, "peut_consulter"));
        l[ColGroupe::Generer] = CmOuiNon(BooleenEtat(g, "peut_generer"));
        l[ColGroupe::Valider] = CmOuiNon(BooleenEtat(g, "peut_valider"));
        l[ColGroupe::Lettrer] = CmOuiNon(BooleenEtat(g, "peut_lettrer"));
        l[ColGroupe::Recommandation] =
            RecommandationGroupe(BooleenEtat(g, "est_admin"), BooleenEtat(g, "peut_consulter"),
                                 BooleenEtat(g, "peut_generer"), BooleenEtat(g, "peut_valider"));
        lignes.push_back(std::move(l));
    }
    RemplirGrilleAssistant(FViewGroupes, lignes);
}

void TFrComptaAssistantMiseEnPlace::ProfilModifie() {
    AppliquerProfil();
}

void TFrComptaAssistantMiseEnPlace::AppliquerProfil() {
    if (FChargement || !FEtat)
        return;
    TDrapeauAssistant chargement(FChargement);
    FchkAnalytClasses67->setChecked(FchkAnalytique->isChecked());
    RemplirJournaux();
    RemplirModeles();
    RemplirAnalytique();
}

// ---- the apply

TJsonValue TFrComptaAssistantMiseEnPlace::ConstruirePayload() const {
    const auto texte = [](TGridTableView *AView, int ARow, int ACol) {
        return Json::ToStd(CmTexte(AView, ARow, ACol).trimmed());
    };
    TJsonValue p = TJsonValue::object();
    p["comptes_creer"] = TJsonValue::array();
    p["comptes_proprietes"] = TJsonValue::array();
    for (int r = 0; r < CmLignes(FViewPlan); ++r) {
        TJsonValue e = TJsonValue::object();
        e["cpnumero"] = texte(FViewPlan, r, ColPlan::Compte);
        e["estauxiliaire"] = CmCoche(FViewPlan, r, ColPlan::Auxiliaire);
        e["estlettrable"] = CmCoche(FViewPlan, r, ColPlan::Lettrable);
        e["estrapprochable"] = CmCoche(FViewPlan, r, ColPlan::Rapprochable);
        e["estanalytique"] = CmCoche(FViewPlan, r, ColPlan::Analytique);
        if (CmCoche(FViewPlan, r, ColPlan::Existe)) {
            e["actif"] = true;
            p["comptes_proprietes"].push_back(std::move(e));
        } else {
            e["libcompte"] = texte(FViewPlan, r, ColPlan::Libelle);
            e["nature"] = texte(FViewPlan, r, ColPlan::Nature);
            e["parentcp"] = texte(FViewPlan, r, ColPlan::Parent);
            p["comptes_creer"].push_back(std::move(e));
        }
    }
    if (FchkAnalytClasses67->isChecked())
        p["activer_analytique_classes"] = TJsonValue::array({"6", "7"});

    p["journaux_creer"] = TJsonValue::array();
    for (int r = 0; r < CmLignes(FViewJournaux); ++r) {
        if (!CmCoche(FViewJournaux, r, ColJournal::Creer) || CmCoche(FViewJournaux, r, ColJournal::Existe))
            continue;
        TJsonValue e = TJsonValue::object();
        e["typex"] = CmValeur(FViewJournaux, r, ColJournal::Typex).toInt();
        e["codejournal"] = Json::ToStd(CmTexte(FViewJournaux, r, ColJournal::Code).trimmed().toUpper());
        e["categorie"] = texte(FViewJournaux, r, ColJournal::Libelle);
        e["fmtpiece"] = texte(FViewJournaux, r, ColJournal::Format);
        p["journaux_creer"].push_back(std::move(e));
    }

    for (const char *cle : {"tva", "tresoreries", "catclients", "catarticles"})
        p[cle] = TJsonValue::array();
    p["remplir_auxiliaires_vides"] = FchkRemplirAuxiliaires->isChecked();
    for (int r = 0; r < CmLignes(FViewImputations); ++r) {
        const std::string compte = texte(FViewImputations, r, ColImput::Compte);
        if (compte.empty())
            continue;
        const QString genre = CmTexte(FViewImputations, r, ColImput::Genre);
        TJsonValue e = TJsonValue::object();
        e["id"] = Json::ToStd(CmTexte(FViewImputations, r, ColImput::Cle));
        e["cpnumero"] = compte;
        const char *tableau = "tva";
        if (genre == QLatin1String("tresorerie")) {
            tableau = "tresoreries";
        } else if (genre == QLatin1String("catclient")) {
            tableau = "catclients";
            e["propager_tiers_vides"] = FchkPropagerTiers->isChecked();
        } else if (genre == QLatin1String("catarticle")) {
            tableau = "catarticles";
            e["propager_articles_vides"] = FchkPropagerArticles->isChecked();
        }
        p[tableau].push_back(std::move(e));
    }

    p["modeles_creer"] = TJsonValue::array();
    for (int r = 0; r < CmLignes(FViewModeles); ++r) {
        if (!CmCoche(FViewModeles, r, ColModele::Creer) || CmCoche(FViewModeles, r, ColModele::AModele))
            continue;
        const TJsonValue *type = ModeleParLibelle(*FBiblio, CmTexte(FViewModeles, r, ColModele::ModeleType));
        if (!type)
            continue;
        TJsonValue e = TJsonValue::object();
        e["libelle"] = Json::ToStd(CmTexte(FViewModeles, r, ColModele::Categorie) + CmU(" — ") +
                                   TexteEtat(*type, "libelle"));
        e["categorie_id"] = Json::ToStd(CmTexte(FViewModeles, r, ColModele::Cle));
        e["journal_code"] = Json::ToStd(CmTexte(FViewModeles, r, ColModele::Journal).trimmed().toUpper());
        e["actif"] = FchkActiverModeles->isChecked();
        e["lignes"] = LignesPourPayload(*type);
        p["modeles_creer"].push_back(std::move(e));
    }

    p["axes_analytiques"] = TJsonValue::array();
    const bool bloquant = FchkAxeBloquant->isChecked();
    const auto ajouterAxe = [&p, bloquant](const char *ACode, const char *ALibelle, const char *ASource,
                                           int AOrdre, bool ASynchroniser) {
        TJsonValue e = TJsonValue::object();
        e["code"] = ACode;
        e["libelle"] = Json::ToStd(CmU(ALibelle));
        e["ordre"] = AOrdre;
        e["obligatoire"] = bloquant;
        e["mode_controle"] = bloquant ? "bloquer" : "avertir";
        e["source_metier"] = ASource;
        e["synchroniser"] = ASynchroniser;
        p["axes_analytiques"].push_back(std::move(e));
    };
    if (FchkAxeMagasin->isEnabled() && FchkAxeMagasin->isChecked())
        ajouterAxe("MAGASIN", "Magasins / Points de vente", "magasin", 1, true);
    if (FchkAxeProd->isEnabled() && FchkAxeProd->isChecked())
        ajouterAxe("PRODUCTION", "Fiches de production", "production", 2, true);
    if (FchkAxeCentre->isEnabled() && FchkAxeCentre->isChecked())
        ajouterAxe("CENTRE", "Centres de coûts et profits", "manuel", 3, false);
    return p;
}

void TFrComptaAssistantMiseEnPlace::TerminerClick() {
    for (int i = 0; i <= 5; ++i) {
        try {
            ValiderEtape(i);
        } catch (const Exception &e) {
            FEtape = i;
            AfficherEtape();
            Prompts::ShowError(e.Message());
            return;
        }
    }
    QString retour;
    try {
        retour = AssistantAppliquer(QLatin1String(CmSqlAppliquer), Json::Dump(ConstruirePayload(), -1, true));
    } catch (const Exception &e) {
        Prompts::ShowError(e.Message());
        return;
    }
    QString rapport, score;
    if (!retour.trimmed().isEmpty()) {
        try {
            const TJsonValue r = Json::Parse(retour);
            if (r.is_object()) {
                rapport = TexteEtat(r, "resume").replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                const auto it = r.find("etat_apres");
                if (it != r.end() && it->is_object()) {
                    static const TJsonValue aucun = TJsonValue::object();
                    const auto s = it->find("score");
                    const TJsonValue &sc = s != it->end() ? *s : aucun;
                    score =
                        CmU("Nouveau score de solidité comptable : %1 / %2 (%3)")
                            .arg(TexteEtat(sc, "points"), TexteEtat(sc, "total"), TexteEtat(sc, "niveau"));
                }
            }
        } catch (const EJsonError &e) {
            // The set-up is applied; only its report could not be read.
            ErrorSink::Journaliser(e, QStringLiteral("compta_assistant_appliquer"));
        }
    }
    FApplique = true;
    const QStringList parties{rapport,
                              QString(),
                              score,
                              QString(),
                              CmU("Étapes recommandées ensuite :"),
                              CmU("1. Testez chaque nouveau modèle sur un document réel (Paramètres > "
                                  "Comptabilité > Modèles d'écritures "
                                  "> Tester un document) puis activez-le."),
                              CmU("2. Si vous reprenez une activité en cours, saisissez votre balance "
                                  "d'ouverture en OD sur le journal "
                                  "JAN."),
                              CmU("3. Ouvrez Comptabilité > Diagnostic comptable pour suivre la santé de "
                                  "votre exercice au quotidien.")};
    FmemoRecap->setPlainText(parties.join(QStringLiteral("\r\n")));
    AfficherEtape();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoComptaAssistantMiseEnPlace::TFoComptaAssistantMiseEnPlace(QWidget *AOwner)
    : TFoAssistant(AOwner, QStringLiteral("FoComptaAssistantMiseEnPlace"),
                   CmU("Comptabilité — assistant de mise en place"), 1160, 720) {}

TFrBaseFicheClass TFoComptaAssistantMiseEnPlace::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrComptaAssistantMiseEnPlace>();
}

TFrComptaAssistantMiseEnPlace *TFoComptaAssistantMiseEnPlace::Cadre() const {
    return dynamic_cast<TFrComptaAssistantMiseEnPlace *>(FFrame);
}

bool TFoComptaAssistantMiseEnPlace::Executer(QWidget *AOwner) {
    return ExecuterAssistant<TFoComptaAssistantMiseEnPlace>(AOwner);
}

namespace {
// The accounting screens reach the wizard through the framework's hook.
class TCmAssistantComptable : public IAssistantComptable {
public:
    bool Executer(QWidget *AOwner) override { return TFoComptaAssistantMiseEnPlace::Executer(AOwner); }
};

TCmAssistantComptable gCmAssistantComptable;
const TInscription gInscriptionAssistantComptable([] {
    InstallerAssistantComptable(&gCmAssistantComptable);
});
} // namespace
